/*
 * Passes the state of a navigable on to entity values, target components and program callbacks.
 * ResolveLinks picks the four target components, and BindPersistentData registers this object with
 * a navigable and with the window's refresh list. Notifications then arrive through the On...
 * methods, which publish to value listeners, switch the matching target and invoke delegates.
 * Activation replays focus and enabled state through the same methods.
 */
#include "ui/entity_ui/EntityCpntNavigableListenerUi.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillNavigableListenerUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("NavigableListener Ui"_qs);
    metaClass->SetVersion(qCEntityCpntNavigableListenerUiSettings::kVersionMajor,
                          qCEntityCpntNavigableListenerUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntNavigableListenerUiSettings, qCEntityCpntWindowUiSettings, MetaClassOption_NoCopy,
                      &FillNavigableListenerUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntNavigableListenerUi, qCEntityCpntWindowUi, MetaClassOption_None, nullptr)

qCEntityCpntNavigableListenerUiSettings::qCEntityCpntNavigableListenerUiSettings()
    : m_oEnabledCpnt(this), m_oHoverCpnt(this), m_oFocusCpnt(this), m_oValidateCpnt(this)
{
}

const qIMetaClass* qCEntityCpntNavigableListenerUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntNavigableListenerUi::s_pMetaClass;
}

bool qCEntityCpntNavigableListenerUiSettings::Serialize(qISerializer& s)
{
    return qCEntityCpntWindowUiSettings::Serialize(s) && s.SerializeObject(m_oEnabledCpnt, "") &&
           s.SerializeObject(m_oHoverCpnt, "") && s.SerializeObject(m_oFocusCpnt, "") &&
           s.SerializeObject(m_oValidateCpnt, "");
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntNavigableListenerUi::qCEntityCpntNavigableListenerUi(const qCEntityCpntNavigableListenerUi& other)
    : qCEntityCpntWindowUi(other), qINavigableListener()
{
    // The target pointers are copied as they are; ResolveLinks replaces them with picks from the
    // entity the copy belongs to.
    for (u32 i = 0; i < 4; ++i)
        m_apTargets[i] = other.m_apTargets[i];
}

qCEntityCpntNavigableListenerUi::~qCEntityCpntNavigableListenerUi()
{
    // The navigable holds a pointer to this object, so it has to be removed before the object goes
    // away.
    Detach();
}

void qCEntityCpntNavigableListenerUi::ResolveLinks()
{
    qCEntityCpntWindowUi::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntNavigableListenerUiSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // The order must match ETarget, because the handlers index m_apTargets with those constants.
    const qCEntityCpntPicker* pickers[4] = {&settings->m_oEnabledCpnt, &settings->m_oHoverCpnt,
                                            &settings->m_oFocusCpnt, &settings->m_oValidateCpnt};
    for (u32 i = 0; i < 4; ++i)
        m_apTargets[i] = pickers[i]->Pick(m_pEntity);
}

void qCEntityCpntNavigableListenerUi::UnresolveLinks()
{
    for (qIEntityCpnt*& target : m_apTargets)
        target = nullptr;
    qCEntityCpntWindowUi::UnresolveLinks();
}

void qCEntityCpntNavigableListenerUi::BindPersistentData()
{
    qCEntityCpntWindowUi::BindPersistentData();
    Attach();
    // The null test keeps a repeated bind from connecting the handler twice.
    if (m_pWindow && !m_pRefreshedWindow)
    {
        // Remembered separately from m_pWindow, so that unbinding removes the handler from the
        // very window it was added to.
        m_pRefreshedWindow = m_pWindow;
        m_pRefreshedWindow->m_vSiblingListeners.ConnectMember<&qCEntityCpntNavigableListenerUi::OnWindowRefreshed>(this);
    }
}

void qCEntityCpntNavigableListenerUi::UnbindPersistentData()
{
    if (m_pRefreshedWindow)
        m_pRefreshedWindow->m_vSiblingListeners.RemoveMember<&qCEntityCpntNavigableListenerUi::OnWindowRefreshed>(this);
    m_pRefreshedWindow = nullptr;
    // By now no refresh of that window can attach again, so this detach is final until the next
    // bind.
    Detach();
    qCEntityCpntWindowUi::UnbindPersistentData();
}

void qCEntityCpntNavigableListenerUi::Attach()
{
    // Also called on each window refresh, so the old registration goes first; the listener is
    // registered with at most one navigable at a time.
    Detach();
    // The walk starts at the window itself. If neither the window nor its parent is a navigable
    // but the grandparent is, the third step attaches there and stops.
    for (qCUIWindow* window = m_pWindow; window; window = window->GetParent())
        if (window->IsKindOf(qCUINavigable::GetStaticMetaClass()))
        {
            static_cast<qCUINavigable*>(window)->AddListener(this);
            m_pNavigable = static_cast<qCUINavigable*>(window);
            return;
        }
}

void qCEntityCpntNavigableListenerUi::Detach()
{
    if (m_pNavigable)
        m_pNavigable->RemoveListener(this);
    m_pNavigable = nullptr;
}

qCEntityValueListeners* qCEntityCpntNavigableListenerUi::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kEnabledValueId:
        return &m_oEnabledListeners;
    case kDisabledValueId:
        return &m_oDisabledListeners;
    case kHoveredValueId:
        return &m_oHoveredListeners;
    case kFocusedValueId:
        return &m_oFocusedListeners;
    // Other ids belong to the base.
    default:
        return qCEntityCpntWindowUi::GetValueListeners(valueId);
    }
}

void qCEntityCpntNavigableListenerUi::OnActivate()
{
    qCEntityCpntWindowUi::OnActivate();
    // Without a navigable there is no state to report, so values and targets stay untouched.
    if (!m_pNavigable)
        return;
    // A navigable without a zone counts as not focused. Hover is not replayed here and arrives
    // only by notification.
    OnFocusChanged(m_pNavigable->m_pZone && m_pNavigable->m_pZone->IsFocused(m_pNavigable), true);
    OnEnabledChanged(m_pNavigable->IsEffectivelyEnabled());
}

void qCEntityCpntNavigableListenerUi::OnEnabledChanged(bool enabled)
{
    // Both values are published at each change and stay opposites: disabling sends false to the
    // enabled listeners and true to the disabled ones, then deactivates the target.
    PublishEntityValue(m_oEnabledListeners, qCEntityValueUnionArg(enabled));
    PublishEntityValue(m_oDisabledListeners, qCEntityValueUnionArg(!enabled));
    qIEntityCpnt::SetActivated(nullptr, m_apTargets[Target_Enabled], enabled);
}

void qCEntityCpntNavigableListenerUi::OnHoverChanged(bool hovered)
{
    PublishEntityValue(m_oHoveredListeners, qCEntityValueUnionArg(hovered));
    qIEntityCpnt::SetActivated(nullptr, m_apTargets[Target_Hover], hovered);
    // Delegates run last, when the value is already published and the target switched.
    m_oHoverDelegates.Invoke(this, hovered);
}

// The second argument, whether code moved the focus, makes no difference here.
void qCEntityCpntNavigableListenerUi::OnFocusChanged(bool focused, bool)
{
    PublishEntityValue(m_oFocusedListeners, qCEntityValueUnionArg(focused));
    qIEntityCpnt::SetActivated(nullptr, m_apTargets[Target_Focus], focused);
    m_oFocusDelegates.Invoke(this, focused);
}

void qCEntityCpntNavigableListenerUi::OnValidate()
{
    // Validation is a single event, not a state: the target is activated and never deactivated
    // from here, and no value is published. Delegates run even without a target.
    if (qIEntityCpnt* target = m_apTargets[Target_Validate])
        target->Activate();
    m_oValidateDelegates.Invoke(this);
}
