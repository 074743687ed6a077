/*
 * Counts the entities it follows and asks a spawner component for another while the count is below
 * the maximum. While active and below it, PostUpdate runs a timer and activates the spawner; the
 * spawn callbacks add to the list and stop the updates once it is full. A despawn shortens the
 * list and either restarts the timer or, with no delay, activates the spawner directly. Links must
 * be resolved before activation, and losses are replaced only between binding and unbinding of the
 * persistent data.
 */
#include "game/level_mechanics/TkDispenser.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillDispenserSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Dispenser"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntDispenserSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

using SpawnedListener = qCEntityCpntEntitySpawner::SpawnedListener;
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntDispenserSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDispenserSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntDispenser, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntDispenserSettings::qCTkEntityCpntDispenserSettings()
    : m_oDelay(this, qCEntityValueUnion(1.0f), true), m_oMaxCount(this, qCEntityValueUnion(i32(1)), true),
      m_oKeepOnUnbind(this, qCEntityValueUnion(false), true)
{
    m_oSpawnerCpnt.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::GetStaticMetaClass();
}

bool qCTkEntityCpntDispenserSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Each later minor version adds one picker at the end. Data of minor 1 holds the delay but
    // neither the maximum nor the keep option, which then stay at 1 and false on new settings.
    return m_oSpawnerGo.Serialize(s) && s.SerializeObject(m_oSpawnerCpnt, "") &&
           (v < 1 || s.SerializeObject(m_oDelay, "")) && (v < 2 || s.SerializeObject(m_oMaxCount, "")) &&
           (v < 3 || s.SerializeObject(m_oKeepOnUnbind, ""));
}

const qIMetaClass* qCTkEntityCpntDispenserSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntDispenser::s_pMetaClass;
}

void qCTkEntityCpntDispenserSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oSpawnerGo.Get(GoPtrReason_Other);
    for (qCEntityCpntValuePicker* picker : {&m_oDelay, &m_oMaxCount, &m_oKeepOnUnbind})
        picker->AcquireValueResources();
}

void qCTkEntityCpntDispenserSettings::UnloadResources()
{
    m_oSpawnerGo.Unresolve();
    for (qCEntityCpntValuePicker* picker : {&m_oDelay, &m_oMaxCount, &m_oKeepOnUnbind})
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCEntitySpawnerGo* qCTkEntityCpntDispenser::SpawnerGo() const
{
    const qCTkEntityCpntDispenserSettings* settings = GetDispenserSettings();
    return settings ? static_cast<qCEntitySpawnerGo*>(settings->m_oSpawnerGo.GetTarget()) : nullptr;
}

void qCTkEntityCpntDispenser::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntDispenserSettings* settings = GetDispenserSettings();
    if (!settings || !m_pEntity)
        return;
    m_pSpawnerCpnt = static_cast<qCEntityCpntEntitySpawner*>(
        settings->m_oSpawnerCpnt.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::GetStaticMetaClass()));
    // Connected for as long as the links are resolved, so an entity of the spawner object is
    // counted even while the dispenser is inactive. The spawner component is listened to only
    // between OnActivate and OnDeactivate.
    if (qCEntitySpawnerGo* spawner = SpawnerGo())
        spawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntDispenser::OnSpawnerGoSpawned>(this);
    m_oDelay.Bind(m_pEntity, settings->m_oDelay);
    m_oMaxCount.Bind(m_pEntity, settings->m_oMaxCount);
    m_oKeepOnUnbind.Bind(m_pEntity, settings->m_oKeepOnUnbind);
}

void qCTkEntityCpntDispenser::UnresolveLinks()
{
    if (qCEntitySpawnerGo* spawner = SpawnerGo())
        spawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntDispenser::OnSpawnerGoSpawned>(this);
    // Disconnects this component from every followed entity, so that no later despawn calls back
    // into it.
    RemoveAllDispensed();
    m_pSpawnerCpnt = nullptr;
    for (qCEntityCpntValuePickerRt* rt : {&m_oDelay, &m_oMaxCount, &m_oKeepOnUnbind})
        rt->Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntDispenser::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_bUnbound = false;
}

void qCTkEntityCpntDispenser::UnbindPersistentData()
{
    // Set before the list is dealt with, so an entity that goes away from now on is not replaced.
    // With the keep option the entities stay followed and still count after the next binding.
    m_bUnbound = true;
    if (!m_oKeepOnUnbind.GetValue().GetBool())
        RemoveAllDispensed();
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntDispenser::Register()
{
    if (!IsRegistered())
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntDispenser::Unregister()
{
    if (IsRegistered())
        UnregisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntDispenser::OnActivate()
{
    if (!m_pSpawnerCpnt)
    {
        // Nothing to dispense with: the activation is refused.
        Deactivate();
        return;
    }
    m_pSpawnerCpnt->m_vSpawnedListeners.Append(SpawnedListener::FromMember<&qCTkEntityCpntDispenser::OnSpawnerCpntSpawned>(this));
    // Picks up an entity the spawner object already has, whose spawn was perhaps reported earlier;
    // the duplicate test there keeps it from counting twice. It must come before the BelowMax
    // test, or a full dispenser would start its updates.
    OnSpawnerGoSpawned(SpawnerGo());
    if (BelowMax())
        Register();
}

void qCTkEntityCpntDispenser::OnDeactivate()
{
    // The list is left alone: dispensed entities stay followed, and their despawns still shorten
    // it, so the next activation starts from the right count.
    Unregister();
    if (m_pSpawnerCpnt)
        m_pSpawnerCpnt->m_vSpawnedListeners.Remove(
            SpawnedListener::FromMember<&qCTkEntityCpntDispenser::OnSpawnerCpntSpawned>(this));
}

void qCTkEntityCpntDispenser::PostUpdate(const qSTime& time)
{
    // The timer starts at 0, so the first update after the first activation spawns without
    // waiting.
    m_fTimer -= time.m_fElapsed;
    if (m_fTimer > 0.0f)
        return;
    if (BelowMax() && m_pSpawnerCpnt)
        m_pSpawnerCpnt->Activate();
    // Tested again because the spawn may have filled the list. With a maximum of 2 and a delay of
    // 1.0, a spawn that brings the count to 1 sets the timer to 1.0; one that brings it to 2
    // leaves the timer, which OnDispensedEntityGone sets before updates resume.
    if (BelowMax())
        m_fTimer = Delay();
}

void qCTkEntityCpntDispenser::AddDispensedEntity(qCEntity* entity)
{
    entity->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntDispenser::OnDispensedEntityGone>(this);
    m_vpDispensed.push_back(entity);
}

void qCTkEntityCpntDispenser::RemoveDispensedEntity(qCEntity* entity)
{
    entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntDispenser::OnDispensedEntityGone>(this);
    const auto it = std::find(m_vpDispensed.begin(), m_vpDispensed.end(), entity);
    if (it != m_vpDispensed.end())
        m_vpDispensed.erase(it);
}

// Only stops following the entities; it does not despawn them.
void qCTkEntityCpntDispenser::RemoveAllDispensed()
{
    while (!m_vpDispensed.empty())
        RemoveDispensedEntity(m_vpDispensed.back());
}

void qCTkEntityCpntDispenser::OnSpawnerCpntSpawned(qCEntity* entity)
{
    if (!entity)
        return;
    AddDispensedEntity(entity);
    if (!BelowMax())
        Unregister();
}

void qCTkEntityCpntDispenser::OnSpawnerGoSpawned(qCEntitySpawnerGo* spawner)
{
    (void)spawner;
    // The argument is ignored in favour of the object named in the settings, which may be absent;
    // OnActivate can therefore pass a null result along.
    qCEntitySpawnerGo* go = SpawnerGo();
    qCEntity* entity = go ? go->GetEntity() : nullptr;
    if (!entity || !entity->IsSpawned())
        return;
    if (std::find(m_vpDispensed.begin(), m_vpDispensed.end(), entity) != m_vpDispensed.end())
        return;
    AddDispensedEntity(entity);
    if (!BelowMax())
        Unregister();
}

void qCTkEntityCpntDispenser::OnDispensedEntityGone(qCEntity* entity)
{
    // Removed first, so that BelowMax sees the free place.
    RemoveDispensedEntity(entity);
    if (m_bUnbound || !IsActive() || !BelowMax())
        return;
    if (Delay() > 0.0f)
    {
        // If updates are already running, the current wait goes on; a second loss does not restart
        // it.
        if (!IsRegistered())
        {
            m_fTimer = Delay();
            Register();
        }
    }
    else if (m_pSpawnerCpnt)
        m_pSpawnerCpnt->Activate();
}
