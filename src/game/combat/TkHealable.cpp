/*
 * Moves an entity through three linked stage components by interaction. The settings hold a picker
 * for each stage and a value that gates the third; ResolveLinks turns them into component pointers
 * and a bound value, and UnresolveLinks drops both again. OnInteract chooses its step from which
 * stage component is active at that moment, so no stage number is kept here: the progress lives in
 * the linked components.
 */
#include "game/combat/TkHealable.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillHealableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins healable"_qs);
    metaClass->SetVersion(qCTkEntityCpntHealableSettings::kVersionMajor, qCTkEntityCpntHealableSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntHealableSettings, qCTkEntityCpntInteractibleSettings, MetaClassOption_NoCopy,
                      &FillHealableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntHealable, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)

qCTkEntityCpntHealableSettings::qCTkEntityCpntHealableSettings()
{
    // The stage pickers are declared without an owner and get it here; the value picker already
    // takes it in its member initialiser.
    for (qCEntityCpntPicker* picker : {&m_oFirstStageCpnt, &m_oSecondStageCpnt, &m_oThirdStageCpnt})
        picker->m_pOwner = this;
}

bool qCTkEntityCpntHealableSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntInteractibleSettings::Serialize(s))
        return false;
    // The stored order differs from the declaration order and must stay as it is. Minor 3 data
    // holds second stage, dropped integer, third stage, first stage, allowing value; minor 4 holds
    // the same without the integer. Minor 0 data ends after the integer, and the remaining members
    // keep their defaults.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oSecondStageCpnt, ""))
        return false;
    // Dropped on reading; only an older registered layout (old-file seeds) writes it.
    if (v <= 3)
    {
        i32 dropped = 0;
        if (!s.SerializeInt(dropped, ""))
            return false;
    }
    return (v < 1 || s.SerializeObject(m_oThirdStageCpnt, "")) && (v < 2 || s.SerializeObject(m_oFirstStageCpnt, "")) &&
           (v < 3 || s.SerializeObject(m_oThirdStageAllowedValuePicker, ""));
}

bool qCTkEntityCpntHealableSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // A replaced record ends the upgrade here; any other is offered to the base class.
    if (ReplaceLoadedClass(record, qCTString<qChar>("qIEntityCpntSettings"_qs),
                           qCTString<qChar>("qCTkEntityCpntInteractibleSettings"_qs), false))
        return true;
    return qCTkEntityCpntInteractibleSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntHealableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntHealable::s_pMetaClass;
}

void qCTkEntityCpntHealableSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntInteractibleSettings::LoadResources(owner);
    m_oThirdStageAllowedValuePicker.AcquireValueResources();
}

void qCTkEntityCpntHealableSettings::UnloadResources()
{
    m_oThirdStageAllowedValuePicker.ReleaseValueResources();
    qCTkEntityCpntInteractibleSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntHealable::ResolveLinks()
{
    qCTkEntityCpntInteractible::ResolveLinks();
    const qCTkEntityCpntHealableSettings* settings = GetHealableSettings();
    if (!settings || !m_pEntity)
        return;
    m_pSecondStage = settings->m_oSecondStageCpnt.Pick(m_pEntity);
    m_pThirdStage = settings->m_oThirdStageCpnt.Pick(m_pEntity);
    m_pFirstStage = settings->m_oFirstStageCpnt.Pick(m_pEntity);
    m_oThirdStageAllowed.Bind(m_pEntity, settings->m_oThirdStageAllowedValuePicker);
}

void qCTkEntityCpntHealable::UnresolveLinks()
{
    m_pFirstStage = m_pSecondStage = m_pThirdStage = nullptr;
    m_oThirdStageAllowed.Unbind();
    qCTkEntityCpntInteractible::UnresolveLinks();
}

bool qCTkEntityCpntHealable::OnInteract(qITkInteractor& interactor)
{
    qCTkEntityCpntInteractible::OnInteract(interactor);
    if (!IsActive())
        return false;
    // One interaction takes at most one step, because the tests form a single chain. The first
    // stage wins if both are active, and with the second active but the value false nothing is
    // entered, yet the call still returns true.
    if (m_pFirstStage && m_pFirstStage->IsActive())
        EnterSecondStage();
    else if (m_pSecondStage && m_pSecondStage->IsActive() && m_oThirdStageAllowed.GetValue().GetBool())
        EnterThirdStage();
    return true;
}

void qCTkEntityCpntHealable::EnterSecondStage()
{
    if (m_pSecondStage)
        m_pSecondStage->Activate();
}

void qCTkEntityCpntHealable::EnterThirdStage()
{
    if (m_pThirdStage)
        m_pThirdStage->Activate();
}

void qCTkEntityCpntHealable::EnterFirstStage()
{
    if (IsActive() && m_pFirstStage)
        m_pFirstStage->Activate();
}
