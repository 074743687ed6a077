/*
 * Drives one navigable zone window from entity data and reports its focus back to entity logic.
 * ResolveLinks finds the zone and binds the pickers, BindPersistentData then starts listening to
 * the zone's focus, and OnActivate starts forwarding the enabling value. Focus changes run the
 * other way, through OnFocusChanged to a component, four direction values and a signal. Links must
 * be resolved before binding, since without a zone no listener is connected. LeaveZone ends the
 * listening at unbinding, unresolving and destruction.
 */
#include "ui/entity_ui/EntityCpntNavigableZoneUi.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillNavigableZoneUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("NavigableZone Ui"_qs);
    metaClass->SetVersion(qCEntityCpntNavigableZoneUiSettings::kVersionMajor,
                          qCEntityCpntNavigableZoneUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntNavigableZoneUiSettings, qCEntityCpntWindowUiSettings, MetaClassOption_NoCopy,
                      &FillNavigableZoneUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntNavigableZoneUi, qCEntityCpntWindowUi, MetaClassOption_None, nullptr)

qCEntityCpntNavigableZoneUiSettings::qCEntityCpntNavigableZoneUiSettings()
    : m_oFocusChangedCpnt(this), m_oZoneEnabled(this, qCEntityValueUnion(true), true)
{
}

const qIMetaClass* qCEntityCpntNavigableZoneUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntNavigableZoneUi::s_pMetaClass;
}

bool qCEntityCpntNavigableZoneUiSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntWindowUiSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oFocusChangedCpnt, ""))
        return false;
    // Data with stored minor 4 ends after the picker, so loading succeeds here and the value keeps
    // the constructor's true. From 5 on the value must follow.
    return v < 5 || s.SerializeObject(m_oZoneEnabled, "");
}

void qCEntityCpntNavigableZoneUiSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntWindowUiSettings::LoadResources(owner);
    m_oZoneEnabled.AcquireValueResources();
}

void qCEntityCpntNavigableZoneUiSettings::UnloadResources()
{
    m_oZoneEnabled.ReleaseValueResources();
    qCEntityCpntWindowUiSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntNavigableZoneUi::~qCEntityCpntNavigableZoneUi()
{
    // The zone's delegate list holds this object's address, so the entry has to go before the
    // object does.
    LeaveZone();
}

void qCEntityCpntNavigableZoneUi::ResolveLinks()
{
    qCEntityCpntWindowUi::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntNavigableZoneUiSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_pZone = static_cast<qCUINavigableZone*>(FindElementWindow(qCUINavigableZone::GetStaticMetaClass()));
    m_oZoneEnabled.Bind(m_pEntity, settings->m_oZoneEnabled);
    m_pFocusChangedCpnt = settings->m_oFocusChangedCpnt.Pick(m_pEntity);
}

void qCEntityCpntNavigableZoneUi::UnresolveLinks()
{
    m_pFocusChangedCpnt = nullptr;
    m_oZoneEnabled.Unbind();
    LeaveZone();
    m_pZone = nullptr;
    qCEntityCpntWindowUi::UnresolveLinks();
}

void qCEntityCpntNavigableZoneUi::BindPersistentData()
{
    qCEntityCpntWindowUi::BindPersistentData();
    // A second call while already listening must not connect again, or one focus change could be
    // handled twice.
    if (!m_pZone || m_pListened)
        return;
    // Records the zone really connected to. m_pZone cannot serve for this, because the copy
    // constructor copies it although the copy has connected nothing.
    m_pListened = m_pZone;
    m_pZone->m_dFocusChanged.ConnectMember<&qCEntityCpntNavigableZoneUi::OnFocusChanged>(this);
    PublishNavigationState();
}

void qCEntityCpntNavigableZoneUi::UnbindPersistentData()
{
    LeaveZone();
    qCEntityCpntWindowUi::UnbindPersistentData();
}

void qCEntityCpntNavigableZoneUi::LeaveZone()
{
    if (m_pListened)
        m_pListened->m_dFocusChanged.RemoveMember<&qCEntityCpntNavigableZoneUi::OnFocusChanged>(this);
    // Null makes a repeated call do nothing, as when unbinding, unresolving and destruction follow
    // one another.
    m_pListened = nullptr;
}

qCEntityValueListeners* qCEntityCpntNavigableZoneUi::GetValueListeners(u32 valueId)
{
    // The four ids are consecutive, so the offset is the listener index: 309888029 - 309888027 = 2
    // gives the left listeners. PublishNavigationState indexes the same array by EDirection, so
    // ids and enum must keep the same order.
    if (valueId >= kCanMoveUpValueId && valueId <= kCanMoveRightValueId)
        return &m_aoMoveListeners[valueId - kCanMoveUpValueId];
    return qCEntityCpntWindowUi::GetValueListeners(valueId);
}

void qCEntityCpntNavigableZoneUi::OnActivate()
{
    qCEntityCpntWindowUi::OnActivate();
    using Callback = qCEntityCpntValuePickerRt::ChangeCallback;
    m_oZoneEnabled.SetChangeCallback(Callback::FromMember<&qCEntityCpntNavigableZoneUi::OnZoneEnabled>(this));
    // The callback reports later changes only, so the current value is applied once by hand.
    if (m_pZone)
        OnZoneEnabled(m_oZoneEnabled.GetValue());
}

void qCEntityCpntNavigableZoneUi::OnDeactivate()
{
    // Later changes no longer reach the zone, which this method leaves as it was last set.
    m_oZoneEnabled.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    qCEntityCpntWindowUi::OnDeactivate();
}

void qCEntityCpntNavigableZoneUi::OnZoneEnabled(const qCEntityValueUnion& value)
{
    if (m_pZone)
        m_pZone->SetEnabled(value.GetBool());
}

void qCEntityCpntNavigableZoneUi::PublishNavigationState()
{
    for (u32 d = 0; d < qCUINavigable::DirectionCount; ++d)
    {
        const bool can = m_pZone && m_pZone->CanMove(qCUINavigable::EDirection(d));
        PublishEntityValue(m_aoMoveListeners[d], qCEntityValueUnionArg(can));
    }
}

void qCEntityCpntNavigableZoneUi::OnFocusChanged(qCUINavigable* navigable)
{
    // The component is activated before the new direction values go out, and the signal comes
    // last, when they have been published.
    if (m_pFocusChangedCpnt)
        m_pFocusChangedCpnt->Activate();
    PublishNavigationState();
    m_oFocusChangedSignal.Invoke(navigable);
}

void qCEntityCpntNavigableZoneUi::ResetNavigation(bool clickToFocus, qCUINavigable* navigable)
{
    if (!m_pZone)
        return;
    m_pZone->ResolveLinks();
    // With no navigables the focus is left alone, but the click setting below still applies.
    if (!m_pZone->GetNavigables().IsEmpty())
        m_pZone->FocusFirst(navigable);
    m_pZone->m_bClickToFocus = clickToFocus;
}
