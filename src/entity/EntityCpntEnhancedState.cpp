/*
 * Turns the activation and deactivation of a state component into switching other components of
 * the same entity, and answers what a state machine asks before changing states. ResolveLinks
 * turns the settings' pickers into component pointers and binds the entry condition; entering and
 * leaving work on those pointers, so it has to run before the state is activated. The allowed mask
 * is not read from the settings but set from outside through SetAllowedMask, and stays 0, allowing
 * no transition, until then.
 */
#include "entity/EntityCpntEnhancedState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillEnhancedStateSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Enhanced State"_qs);
    metaClass->SetVersion(qCEntityCpntEnhancedStateSettings::kVersionMajor,
                          qCEntityCpntEnhancedStateSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryWipTiklins());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntEnhancedStateSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillEnhancedStateSettings)
Q_META_CLASS_REGISTER(qCEntityCpntEnhancedState, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntEnhancedStateSettings::qCEntityCpntEnhancedStateSettings()
    : m_oEntryCondition(this, qCEntityValueUnion(true), true)
{
}

bool qCEntityCpntEnhancedStateSettings::Serialize(qISerializer& s)
{
    // The order of these calls is the stored layout, for saving and loading alike; the first
    // failure ends the chain.
    if (!qIEntityCpntSettings::Serialize(s) || !qSEntityCpntStateLists::SerializeFirstSix(s, m_avLists) ||
        !SerializeVector(s, m_avLists[qSEntityCpntStateLists::InState]) ||
        !SerializeVector(s, m_avLists[List_OutOfState]) || !s.SerializeBool(m_bCanReenter, "") ||
        !s.SerializeInt(m_iFlagIndex, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Data older than minor version 3 has no entry condition; the picker then keeps the
    // constructor's default of true, so the state is willing to be entered.
    if (saving || minor >= 3)
        return s.SerializeObject(m_oEntryCondition, "");
    return true;
}

const qIMetaClass* qCEntityCpntEnhancedStateSettings::GetCpntMetaClass() const
{
    return qCEntityCpntEnhancedState::s_pMetaClass;
}

void qCEntityCpntEnhancedStateSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCTVector<qCEntityCpntPicker>& list : m_avLists)
        qSEntityCpntStateLists::SetOwner(list, this);
}

qCEntityCpntEnhancedState::qCEntityCpntEnhancedState(const qCEntityCpntEnhancedState& other)
    : qIEntityCpnt(other), m_uAllowedMask(other.m_uAllowedMask), m_oEntryCondition(other.m_oEntryCondition)
{
    // The pointers are copied as they are and still name the components the source resolved.
    for (u32 i = 0; i < kListCount; ++i)
        m_avpLists[i] = other.m_avpLists[i];
}

void qCEntityCpntEnhancedState::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntEnhancedStateSettings* settings = GetStateSettings();
    if (!settings)
        return;
    for (u32 i = 0; i < kListCount; ++i)
        PickCpnts(m_avpLists[i], settings->m_avLists[i], m_pEntity);
    m_oEntryCondition.Bind(m_pEntity, settings->m_oEntryCondition);
}

void qCEntityCpntEnhancedState::UnresolveLinks()
{
    m_oEntryCondition.Unbind();
    for (qCTVector<qIEntityCpnt*>& list : m_avpLists)
        list.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntEnhancedState::OnActivate()
{
    Lists::Enter(m_avpLists, m_pEntity);
    DeactivateCpnts(m_avpLists[qCEntityCpntEnhancedStateSettings::List_OutOfState]);
}

void qCEntityCpntEnhancedState::OnDeactivate()
{
    if (Lists::Leave(m_avpLists, m_pEntity))
        ActivateCpnts(m_avpLists[qCEntityCpntEnhancedStateSettings::List_OutOfState]);
}

i32 qCEntityCpntEnhancedState::UpdateState(const qSTime& time)
{
    (void)time;
    // Not 1, so a plain state does not finish by itself and stays until a transition or an outside
    // call ends it.
    return 0;
}

bool qCEntityCpntEnhancedState::CanReenter() const
{
    const qCEntityCpntEnhancedStateSettings* settings = GetStateSettings();
    return settings && settings->m_bCanReenter;
}

bool qCEntityCpntEnhancedState::CanEnter() const
{
    // Once bound the picker holds its default until a source publishes; before, the settings' default.
    if (m_oEntryCondition.GetSettings())
        return m_oEntryCondition.GetValue().GetBool();
    const qCEntityCpntEnhancedStateSettings* settings = GetStateSettings();
    // Without settings there is no condition to fail, so the state may be entered.
    return !settings || settings->m_oEntryCondition.m_oDefault.GetBool();
}

bool qCEntityCpntEnhancedState::CanTransitionTo(const qCEntityCpntEnhancedState* other) const
{
    // Null is not a permitted target, so a request for no state is turned down while this state is
    // current.
    if (!other)
        return false;
    // The low five bits: never a shift past bit 31, whatever the stored index.
    const u32 bit = static_cast<u32>(other->GetFlagIndex()) & 31u;
    // A mask of 6 (bits 1 and 2) lets indices 1 and 2 through and stops 0; index 33 wraps to bit
    // 1, and -1 to bit 31.
    return (m_uAllowedMask & (1u << bit)) != 0;
}

i32 qCEntityCpntEnhancedState::GetFlagIndex() const
{
    const qCEntityCpntEnhancedStateSettings* settings = GetStateSettings();
    return settings ? settings->m_iFlagIndex : 0;
}
