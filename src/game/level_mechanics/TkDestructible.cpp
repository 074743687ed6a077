/*
 * Turns a contact into a recorded destruction when the touching entity is in a move the settings
 * allow. OnInteract finds the interactor's entity, asks LetsThrough, sets the flag in the
 * persistent data, publishes it to the destroyed listeners and then hands over to the base
 * interactible. BindPersistentData publishes the same flag once a record is bound, so listeners
 * follow the saved state without a new contact. The settings create that record and force the
 * option that keeps it.
 */
#include "game/level_mechanics/TkDestructible.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkLadybugController.h"
#include "game/player/states/TkSplashJumpState.h"
#include "game/player/states/TkSprintState.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillDestructibleSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Interactible Filter"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntDestructibleSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillDestructibleData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Interactible Filter Persistent Data"_qs);
    metaClass->SetVersion(1, 0);
}

// Accepts null and a component without a meta class, so callers can pass a machine's current state
// unchecked before a static_cast.
bool IsKind(const qIEntityCpnt* cpnt, const qIMetaClass* meta)
{
    return cpnt && cpnt->GetMetaClass() && cpnt->GetMetaClass()->IsKindOf(meta);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntDestructibleSettings, qCTkEntityCpntInteractibleSettings, MetaClassOption_NoCopy,
                      &FillDestructibleSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntDestructiblePersistentData, qCEntityCpntPersistentData, MetaClassOption_None,
                      &FillDestructibleData)
Q_META_CLASS_REGISTER(qCTkEntityCpntDestructible, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)

bool qCTkEntityCpntDestructibleSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntInteractibleSettings::Serialize(s))
        return false;
    // Set after the base has read its own fields, so stored data that had the option off cannot
    // switch it off here.
    m_bKeepsPersistentData = true;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // The order is the stored layout, not the level order: 1, 2, sprint, then 0 from minor 1 and 3
    // from minor 2. Data of minor 0 therefore leaves m_bSplashJump0 as it was, false on new
    // settings.
    if (!s.SerializeBool(m_bSplashJump1, "") || !s.SerializeBool(m_bSplashJump2, "") || !s.SerializeBool(m_bSprint, "") ||
        (v >= 1 && !s.SerializeBool(m_bSplashJump0, "")))
        return false;
    if (v >= 2)
        return s.SerializeBool(m_bSplashJump3, "");
    // Older data let the highest levels through together.
    if (!s.IsSaving())
        m_bSplashJump3 = m_bSplashJump2;
    return true;
}

const qIMetaClass* qCTkEntityCpntDestructibleSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntDestructible::s_pMetaClass;
}

qCEntityCpntPersistentData* qCTkEntityCpntDestructibleSettings::CreatePersistentData() const
{
    auto* data = new qCTkEntityCpntDestructiblePersistentData();
    data->SetActive(true);
    return data;
}

bool qCTkEntityCpntDestructiblePersistentData::Serialize(qISerializer& s)
{
    return qCEntityCpntPersistentData::Serialize(s) && s.SerializeBool(m_bDestroyed, "");
}

void qCTkEntityCpntDestructiblePersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    // The other record may be of another class; its flag is then not read and this one keeps its
    // value.
    if (other.GetMetaClass() && other.GetMetaClass()->IsKindOf(s_pMetaClass))
        m_bDestroyed = static_cast<const qCTkEntityCpntDestructiblePersistentData&>(other).m_bDestroyed;
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntDestructible::BindPersistentData()
{
    // The base binds first, because the record is fetched and its flag published right after. A
    // false flag is published too, which tells listeners that the object is whole.
    qCTkEntityCpntInteractible::BindPersistentData();
    qCEntityCpntPersistentData* data = GetPersistentData();
    if (data && data->GetMetaClass() && data->GetMetaClass()->IsKindOf(qCTkEntityCpntDestructiblePersistentData::s_pMetaClass))
        PublishEntityValue(m_oDestroyedListeners,
                           qCEntityValueUnionArg(qCEntityValueUnion(
                               static_cast<qCTkEntityCpntDestructiblePersistentData*>(data)->m_bDestroyed)));
}

qCEntityValueListeners* qCTkEntityCpntDestructible::GetValueListeners(u32 valueId)
{
    return valueId == kDestroyedValueId ? &m_oDestroyedListeners : qCTkEntityCpntInteractible::GetValueListeners(valueId);
}

bool qCTkEntityCpntDestructible::IsDestroyed() const
{
    qCEntityCpntPersistentData* data = GetPersistentData();
    return data && data->GetMetaClass() && data->GetMetaClass()->IsKindOf(qCTkEntityCpntDestructiblePersistentData::s_pMetaClass) &&
           static_cast<qCTkEntityCpntDestructiblePersistentData*>(data)->m_bDestroyed;
}

// One matching state machine is enough. The companion, known by its ladybug controller, gets
// through on the level 0 option, but only if the entity has no state machine at all; a machine in
// some other state rules that out.
bool qCTkEntityCpntDestructible::LetsThrough(const qCEntity& entity) const
{
    const auto* settings = static_cast<const qCTkEntityCpntDestructibleSettings*>(m_pSettings);
    if (!settings)
        return false;
    bool anyMachine = false;
    bool companion = false;
    for (const qIEntityCpnt* cpnt : entity.GetCpnts())
    {
        // Accumulated over the whole loop, so the order of the entity's components does not
        // matter.
        companion = companion || IsKind(cpnt, qCTkEntityCpntLadybugController::s_pMetaClass);
        if (!IsKind(cpnt, qCEntityCpntEnhancedStateMachine::s_pMetaClass))
            continue;
        anyMachine = true;
        const qCEntityCpntEnhancedState* state = static_cast<const qCEntityCpntEnhancedStateMachine*>(cpnt)->GetCurrentState();
        if (IsKind(state, qCTkEntityCpntEnhancedStateSplashJump::s_pMetaClass))
        {
            const auto* jump = static_cast<const qCTkEntityCpntEnhancedStateSplashJumpSettings*>(state->GetSettings());
            // Indexed by the jump's variant: variant 2 reads m_bSplashJump2. The test below keeps
            // a variant of 4 or more from reading past the array, and such a jump is not let
            // through.
            const bool levels[4] = {settings->m_bSplashJump0, settings->m_bSplashJump1, settings->m_bSplashJump2,
                                    settings->m_bSplashJump3};
            if (jump && jump->m_uVariant < 4 && levels[jump->m_uVariant])
                return true;
        }
        else if (IsKind(state, qCTkEntityCpntEnhancedStateSprint::s_pMetaClass) && settings->m_bSprint)
            return true;
    }
    return !anyMachine && companion && settings->m_bSplashJump0;
}

bool qCTkEntityCpntDestructible::OnInteract(qITkInteractor& interactor)
{
    // A cross cast from the interactor interface to the component that implements it; an
    // interactor that is no component yields null and is refused.
    const auto* cpnt = dynamic_cast<const qIEntityCpnt*>(&interactor);
    const qCEntity* entity = cpnt ? cpnt->GetEntity() : nullptr;
    if (!entity || !LetsThrough(*entity))
        return false;
    qCEntityCpntPersistentData* data = GetPersistentData();
    if (data && data->GetMetaClass() && data->GetMetaClass()->IsKindOf(qCTkEntityCpntDestructiblePersistentData::s_pMetaClass))
    {
        static_cast<qCTkEntityCpntDestructiblePersistentData*>(data)->m_bDestroyed = true;
        PublishEntityValue(m_oDestroyedListeners, qCEntityValueUnionArg(qCEntityValueUnion(true)));
    }
    // Reached with the flag already set, so a false result from the base does not undo the
    // destruction. Without a matching record nothing is marked, yet the base still runs.
    return qCTkEntityCpntInteractible::OnInteract(interactor);
}
