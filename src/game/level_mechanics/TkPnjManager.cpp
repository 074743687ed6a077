/*
 * Spawns a group of villagers when activated, hands them to interest points and patrol paths, and
 * starts conversations between villagers standing close together. Binding watches the configured
 * spawners, and the interest points and patrol paths on their entities are collected once those
 * entities are in the scene. Activation spawns villagers into a list of all of them plus a list of
 * those without a place. The first post-update after that shares out the unplaced ones, and places
 * that turn up later take from what is left. Each post-update then corrects character types and
 * runs the dialog timers, which share their index with the dialog items and their conditions.
 */
#include "game/level_mechanics/TkPnjManager.h"

#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkPathCommon.h"
#include "game/combat/TkPatrolPath.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/level_mechanics/TkPnjController.h"
#include "game/level_mechanics/TkPnjInterestPoint.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
// The minor version set here goes with the version checks in Serialize: a field added there needs
// a higher minor, so that older data skips it.
void FillPnjManagerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Pnj Manager"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntPnjManagerSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntPnjManagerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPnjManagerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPnjManager, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCTkEntityCpntPnjManagerSettings::qCTkEntityCpntPnjManagerSettings()
    : m_oPnjCountPicker(this, qCEntityValueUnion(i32(3)), true)
{
    m_oInterestPointSpawners.SetOwner(this);
    m_oPatrolPathSpawners.SetOwner(this);
}

// The settings own their dialog items, while the manager's bound conditions are separate objects
// that it deletes itself.
qCTkEntityCpntPnjManagerSettings::~qCTkEntityCpntPnjManagerSettings()
{
    for (qCTkDialogItem* item : m_vpDialogItems)
        delete item;
}

bool qCTkEntityCpntPnjManagerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The fields are read in their stored order and the later ones depend on the minor version.
    // Minor 0 ends after the count picker, minor 1 adds the dialog items and minor 2 the dialog
    // distance, so data of minor 1 keeps the distance's default.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oInterestPointSpawners, "") || !s.SerializeObject(m_oPatrolPathSpawners, "") ||
        !m_oPnjSettings.Serialize(s) || !s.SerializeObject(m_oPnjCountPicker, ""))
        return false;
    if (minor >= 1 && !TkSerializeOwnedPoints(s, m_vpDialogItems, "a villager manager's dialog items"))
        return false;
    return minor < 2 || s.SerializeFloat(m_fDialogDistance, "");
}

const qIMetaClass* qCTkEntityCpntPnjManagerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPnjManager::s_pMetaClass;
}

void qCTkEntityCpntPnjManagerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oInterestPointSpawners.ResolveAll();
    m_oPatrolPathSpawners.ResolveAll();
    m_oPnjSettings.Get(GoPtrReason_Other);
    m_oPnjCountPicker.AcquireValueResources();
    for (qCTkDialogItem* item : m_vpDialogItems)
        item->LoadResources(this);
}

void qCTkEntityCpntPnjManagerSettings::Reresolve()
{
    m_oInterestPointSpawners.ReresolveAll();
    m_oPatrolPathSpawners.ReresolveAll();
    m_oPnjSettings._Reresolve();
}

void qCTkEntityCpntPnjManagerSettings::UnloadResources()
{
    m_oInterestPointSpawners.UnresolveAll();
    m_oPatrolPathSpawners.UnresolveAll();
    m_oPnjSettings.Unresolve();
    m_oPnjCountPicker.ReleaseValueResources();
    for (qCTkDialogItem* item : m_vpDialogItems)
        item->UnloadResources();
    // The base class goes last here and first in LoadResources, so the resources are given back in
    // the reverse order around it.
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Manager

template <class T>
void qCTkEntityCpntPnjManager::Shuffle(qCTVector<T>& vector)
{
    // Makes as many random swaps as there are elements, so some may stay where they were. An empty
    // vector never enters the loop, which keeps the modulo from dividing by zero.
    const u32 n = vector.GetCount();
    for (u32 attempt = 0; attempt < n; ++attempt)
    {
        const u32 a = qRand() % n;
        const u32 b = qRand() % n;
        if (a != b)
            std::swap(vector[a], vector[b]);
    }
}

qCTkEntityCpntPnjManager::~qCTkEntityCpntPnjManager()
{
    // Spawners, place entities and villagers hold listeners that point at this object, so they
    // must be taken off before it is gone. Forget covers the watched source, the spawners and the
    // places, but not the villagers, hence the loop below.
    Forget();
    UnbindDialogConditions();
    for (qCTkEntityCpntPnjController* npc : m_vpPnjs)
        if (npc && npc->GetEntity())
            npc->GetEntity()->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntPnjManager::OnPnjDespawned>(this);
}

// Gives null without an entity or outside a game scene. IsCharacterAvailable then refuses all
// types except the ordinary villager.
qCTkProgressionSceneContext* qCTkEntityCpntPnjManager::Progression() const
{
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    return scene ? scene->GetProgressionSceneContext() : nullptr;
}

bool qCTkEntityCpntPnjManager::IsCharacterAvailable(u32 type, const qCTkProgressionSceneContext* progression)
{
    // Tested before the range and the progression, so ordinary villagers are available even
    // without a progression context.
    if (type == kOrdinaryVillager)
        return true;
    // Leaves types 4 to 18 for the progression checks below.
    if (type < 4 || type == 19 || type >= 20)
        return false;
    // The character being played must not also walk around as a villager. Types 15 to 18 stand for
    // characters 0 to 3, so current character 2 rules out type 17. The signed 64-bit subtraction
    // keeps lower types from wrapping: type 4 gives -11.
    if (!progression || i64(type) - 15 == i64(progression->GetCurrentCharacter()))
        return false;
    return progression->IsNpcUnlocked(i32(type));
}

void qCTkEntityCpntPnjManager::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntPnjManagerSettings* settings = ManagerSettings();
    if (!m_pEntity || !settings)
        return;
    m_oPnjCount.Bind(m_pEntity, settings->m_oPnjCountPicker);
    m_oSpawner.SetScene(m_pEntity->GetScene());
    // The flag keeps a repeated ResolveLinks from adding the spawner to the context twice.
    if (auto* context = dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()); context && !m_bSpawnerRegistered)
    {
        context->AddSpawner(&m_oSpawner);
        m_bSpawnerRegistered = true;
    }
    // Drops conditions from an earlier resolve, since appending to them would shift the indices
    // that ScheduleDialogs uses.
    UnbindDialogConditions();
    for (const qCTkDialogItem* item : settings->m_vpDialogItems)
    {
        // One condition is made for each item, in item order, so condition i belongs to dialog
        // item i.
        auto* condition = new qCEntityCpntValuePickerRt();
        condition->Bind(m_pEntity, item->m_oValuePicker);
        m_vpDialogConditions.Append(condition);
    }
}

void qCTkEntityCpntPnjManager::UnbindDialogConditions()
{
    for (qCEntityCpntValuePickerRt* condition : m_vpDialogConditions)
        delete condition;
    m_vpDialogConditions.Clear();
}

void qCTkEntityCpntPnjManager::UnresolveLinks()
{
    // The spawner leaves the context before its scene is cleared. The flag is reset even when no
    // context is found, so that the next ResolveLinks can register again.
    if (m_bSpawnerRegistered)
        if (auto* context = m_pEntity ? dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()) : nullptr)
            context->RemoveSpawner(&m_oSpawner);
    m_bSpawnerRegistered = false;
    m_oSpawner.SetScene(nullptr);
    UnbindDialogConditions();
    m_oPnjCount.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntPnjManager::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Clears what an earlier bind left, so listeners are not connected twice and the timers start
    // again at index 0.
    Forget();
    if (const qCTkEntityCpntPnjManagerSettings* settings = ManagerSettings())
    {
        if (auto* source = dynamic_cast<qCEntitySettingsGo*>(settings->m_oPnjSettings.GetTarget()))
        {
            // Villagers are spawned from this object's settings, so they are despawned when it is
            // released.
            source->GetReleaseListeners().ConnectMember<&qCTkEntityCpntPnjManager::DespawnAll>(this);
            m_pWatchedSource = source;
        }
        WatchSpawners(settings->m_oInterestPointSpawners, true);
        WatchSpawners(settings->m_oPatrolPathSpawners, false);
        // Each item first comes up after a random part of its interval.
        for (const qCTkDialogItem* item : settings->m_vpDialogItems)
            m_vfDialogTimers.Append(qRandFraction1000() * item->m_fInterval);
    }
    // Makes the next PostUpdate hand out places to all villagers still unplaced.
    m_bPlaced = false;
}

void qCTkEntityCpntPnjManager::UnbindPersistentData()
{
    Forget();
    qIEntityCpnt::UnbindPersistentData();
}

// Undoes BindPersistentData and everything collected since. It empties each list it walks, so it
// can run again without effect, as it does when unbinding is followed by destruction. Villagers
// and dialog conditions are left alone.
void qCTkEntityCpntPnjManager::Forget()
{
    // Only while the settings still point at it: a destroyed object unresolves the pointer first.
    const qCTkEntityCpntPnjManagerSettings* settings = ManagerSettings();
    if (m_pWatchedSource && settings && settings->m_oPnjSettings.GetTarget() == m_pWatchedSource)
        m_pWatchedSource->GetReleaseListeners().RemoveMember<&qCTkEntityCpntPnjManager::DespawnAll>(this);
    m_pWatchedSource = nullptr;
    for (qCEntitySpawnerGo* spawner : m_vpWatchedSpawners)
    {
        // Both listeners are removed because the list does not record whether a spawner was
        // watched for interest points, patrol paths or both.
        spawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntPnjManager::OnInterestSpawnerSpawned>(this);
        spawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntPnjManager::OnPatrolSpawnerSpawned>(this);
    }
    m_vpWatchedSpawners.Clear();
    for (u32 kind = 0; kind < 2; ++kind)
    {
        // Index 0 holds entities awaited for interest points and index 1 those awaited for patrol
        // paths, as in Await. The listener removed has to match the one added there.
        for (qCEntity* entity : m_avpAwaited[kind])
            entity->m_vEnteredSceneListeners.Remove(
                kind == 0 ? qCEntity::EntityListener::FromMember<&qCTkEntityCpntPnjManager::OnInterestEntityEntered>(this)
                          : qCEntity::EntityListener::FromMember<&qCTkEntityCpntPnjManager::OnPatrolEntityEntered>(this));
        m_avpAwaited[kind].Clear();
    }
    for (qCEntity* entity : m_vpPlaceEntities)
        entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntPnjManager::OnPlaceEntityDespawned>(this);
    m_vpPlaceEntities.Clear();
    m_vpInterestPoints.Clear();
    m_vpPatrolPaths.Clear();
    m_vfDialogTimers.Clear();
}

void qCTkEntityCpntPnjManager::WatchSpawners(const qCTGoPtrList<qCEntitySpawnerGo>& spawners, bool interest)
{
    for (u32 i = 0; i < spawners.GetCount(); ++i)
    {
        qCEntitySpawnerGo* spawner = spawners.Get(i);
        if (!spawner)
            continue;
        // A spawner named in both settings lists is stored once but receives both listeners.
        if (!m_vpWatchedSpawners.Contains(spawner))
            m_vpWatchedSpawners.Append(spawner);
        if (interest)
            spawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntPnjManager::OnInterestSpawnerSpawned>(this);
        else
            spawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntPnjManager::OnPatrolSpawnerSpawned>(this);
        // An entity spawned before the listener was connected would otherwise be missed, because
        // the listener only hears of later spawns.
        if (spawner->GetEntity())
            Await(spawner->GetEntity(), interest);
    }
}

void qCTkEntityCpntPnjManager::OnInterestSpawnerSpawned(qCEntitySpawnerGo* spawner)
{
    if (spawner && spawner->GetEntity())
        Await(spawner->GetEntity(), true);
}

void qCTkEntityCpntPnjManager::OnPatrolSpawnerSpawned(qCEntitySpawnerGo* spawner)
{
    if (spawner && spawner->GetEntity())
        Await(spawner->GetEntity(), false);
}

// Places are collected only from an entity that is in the scene. One that has spawned but not yet
// entered is put on a waiting list until its entered-scene listener fires.
void qCTkEntityCpntPnjManager::Await(qCEntity* entity, bool interest)
{
    if (entity->IsInScene())
    {
        CollectPlaces(entity, interest);
        return;
    }
    qCTVector<qCEntity*>& awaited = m_avpAwaited[interest ? 0 : 1];
    // A second request for the same entity and kind must not add a second listener.
    if (awaited.Contains(entity))
        return;
    awaited.Append(entity);
    entity->m_vEnteredSceneListeners.Append(
        interest ? qCEntity::EntityListener::FromMember<&qCTkEntityCpntPnjManager::OnInterestEntityEntered>(this)
                 : qCEntity::EntityListener::FromMember<&qCTkEntityCpntPnjManager::OnPatrolEntityEntered>(this));
}

void qCTkEntityCpntPnjManager::OnInterestEntityEntered(qCEntity* entity)
{
    // Removed after the call: the entity's list is being walked.
    m_avpAwaited[0].Remove(entity);
    CollectPlaces(entity, true);
}

void qCTkEntityCpntPnjManager::OnPatrolEntityEntered(qCEntity* entity)
{
    m_avpAwaited[1].Remove(entity);
    CollectPlaces(entity, false);
}

void qCTkEntityCpntPnjManager::CollectPlaces(qCEntity* entity, bool interest)
{
    qCTVector<qIEntityCpnt*> found;
    entity->GetCpntsOfType(found, interest ? qCTkEntityCpntPnjInterestPoint::s_pMetaClass
                                           : qCTkEntityCpntPatrolPath::s_pMetaClass);
    bool added = false;
    for (qIEntityCpnt* cpnt : found)
    {
        if (interest)
        {
            auto* point = static_cast<qCTkEntityCpntPnjInterestPoint*>(cpnt);
            // An entity can be reported more than once, so known points are skipped and neither
            // listed nor filled twice.
            if (m_vpInterestPoints.Contains(point))
                continue;
            m_vpInterestPoints.Append(point);
            // Before the first placement the point is only listed, so that PostUpdate can shuffle
            // it in with the others. Afterwards no general placement follows, so a late arrival is
            // offered the unplaced villagers at once.
            if (m_bActive && m_bPlaced)
                PlaceAtInterestPoint(point);
        }
        else
        {
            auto* path = static_cast<qCTkEntityCpntPatrolPath*>(cpnt);
            if (m_vpPatrolPaths.Contains(path))
                continue;
            m_vpPatrolPaths.Append(path);
            if (m_bActive && m_bPlaced)
                PlaceOnPatrolPath(path);
        }
        added = true;
    }
    // An entity may carry several places, or both kinds, but needs only one despawn listener.
    if (added && !m_vpPlaceEntities.Contains(entity))
    {
        m_vpPlaceEntities.Append(entity);
        entity->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntPnjManager::OnPlaceEntityDespawned>(this);
    }
}

// Drops all places of the entity before their pointers go stale. Both lists are searched, since
// one entity can carry both kinds. Villagers that were placed there do not return to the unplaced
// list.
void qCTkEntityCpntPnjManager::OnPlaceEntityDespawned(qCEntity* entity)
{
    entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntPnjManager::OnPlaceEntityDespawned>(this);
    m_vpPlaceEntities.Remove(entity);
    // The index moves on only when nothing was removed, because a removal shifts the next element
    // into the current position.
    for (u32 i = 0; i < m_vpInterestPoints.GetCount();)
        if (m_vpInterestPoints[i]->GetEntity() == entity)
            m_vpInterestPoints.RemoveAt(i);
        else
            ++i;
    for (u32 i = 0; i < m_vpPatrolPaths.GetCount();)
        if (m_vpPatrolPaths[i]->GetEntity() == entity)
            m_vpPatrolPaths.RemoveAt(i);
        else
            ++i;
}

void qCTkEntityCpntPnjManager::OnActivate()
{
    const qCTkProgressionSceneContext* progression = Progression();
    qCTVector<u32> candidates;
    for (u32 type = 4; type <= 19; ++type)
        if (IsCharacterAvailable(type, progression))
            candidates.Append(type);
    const i32 wanted = m_oPnjCount.GetValue().GetInt();
    // A negative count becomes zero, since converting it straight to unsigned would give a huge
    // number to spawn.
    const u32 count = wanted < 0 ? 0u : u32(wanted);
    // Each special character is drawn at most once in this loop, while the ordinary type stays in
    // the list and fills the rest. With a count of 5 and two special types available, at least
    // three villagers are ordinary.
    while (m_vpPnjs.GetCount() < count)
    {
        const u32 index = qRand() % candidates.GetCount();
        const u32 type = candidates[index];
        // Nothing to spawn from (no settings, no scene context, no controller on the entity): the
        // count can never be reached, and it is no failure to report.
        if (!SpawnPnj(type))
            break;
        if (type != kOrdinaryVillager)
            candidates.RemoveAt(index);
    }
    // Every villager starts without a place, and this copy shrinks as places take them. The full
    // list keeps them all for type checks and dialogs.
    m_vpUnplacedPnjs = m_vpPnjs;
    if (!m_bRegistered)
        RegisterPostUpdate(kPostUpdatePriority);
    m_bRegistered = true;
}

void qCTkEntityCpntPnjManager::OnDeactivate()
{
    DespawnAll();
    // The next activation spawns a new group, which the first PostUpdate after it must place
    // again.
    m_bPlaced = false;
    if (m_bRegistered)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bRegistered = false;
}

// Returns false when no villager could be added, which ends the spawn loop in OnActivate. A new
// villager starts at the manager's own position and rotation until a place takes it.
bool qCTkEntityCpntPnjManager::SpawnPnj(u32 type)
{
    const qCTkEntityCpntPnjManagerSettings* settings = ManagerSettings();
    auto* source = settings ? dynamic_cast<qCEntitySettingsGo*>(settings->m_oPnjSettings.GetTarget()) : nullptr;
    if (!source || !m_pEntity || !GetEntitySceneContext(m_pEntity->GetScene()))
        return false;
    qCEntitySpawnData data;
    data.m_v3Position = m_pEntity->GetPosition();
    data.m_qRotation = m_pEntity->GetRotation();
    auto* entity = dynamic_cast<qCEntity*>(m_oSpawner.Spawn(source->GetSettings(), data));
    if (!entity)
        return false;
    auto* npc = static_cast<qCTkEntityCpntPnjController*>(entity->FindCpnt(qCTkEntityCpntPnjController::s_pMetaClass));
    if (!npc)
        return false;
    // Every villager in the list carries this listener, which keeps both lists free of pointers to
    // despawned ones. The destructor relies on that when it removes them.
    entity->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntPnjManager::OnPnjDespawned>(this);
    m_vpPnjs.Append(npc);
    npc->SetCharacterType(type);
    return true;
}

void qCTkEntityCpntPnjManager::OnPnjDespawned(qCEntity* entity)
{
    entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntPnjManager::OnPnjDespawned>(this);
    // A villager appears at most once in each list, so the search stops at the first match. One
    // that already has a place is found only in the full list.
    for (Pnjs* list : {&m_vpPnjs, &m_vpUnplacedPnjs})
        for (u32 i = 0; i < list->GetCount(); ++i)
            if ((*list)[i]->GetEntity() == entity)
            {
                list->RemoveAt(i);
                break;
            }
}

void qCTkEntityCpntPnjManager::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    // Only the spawnables' own debug slot, which a plain entity leaves empty.
    (void)renderer, (void)params;
    for (qCSpawnable* spawned : m_oSpawner.GetSpawned())
        spawned->SpawnableDebugDraw();
}

void qCTkEntityCpntPnjManager::DespawnAll()
{
    // The lists are cleared after the despawn, so a despawn listener that fires meanwhile still
    // finds its villager in them.
    m_oSpawner.DespawnAll();
    m_vpPnjs.Clear();
    m_vpUnplacedPnjs.Clear();
}

void qCTkEntityCpntPnjManager::PlaceAtInterestPoint(qCTkEntityCpntPnjInterestPoint* point)
{
    // Place returns the villagers it had no spot for, and they become the new unplaced list. With
    // 6 unplaced and 4 taken, 2 remain for the next place. They are teleported, so nobody is seen
    // walking over from the spawn position.
    if (point && point->CanAccept(m_vpUnplacedPnjs))
        m_vpUnplacedPnjs = point->Place(m_vpUnplacedPnjs, true);
}

void qCTkEntityCpntPnjManager::PlaceOnPatrolPath(qCTkEntityCpntPatrolPath* path)
{
    const auto* settings = path ? static_cast<const qCTkEntityCpntPatrolPathSettings*>(path->GetSettings()) : nullptr;
    // Only paths marked as fed by the manager take villagers from it.
    if (!settings || !settings->m_bFedByNpcManager || m_vpUnplacedPnjs.IsEmpty())
        return;
    const u32 capacity = path->GetWantedFollowerCount();
    // With fewer villagers than the path wants, it gets them all: 2 unplaced for a path wanting 3
    // go together and leave none.
    if (m_vpUnplacedPnjs.GetCount() < capacity)
    {
        path->AssignFollowers(m_vpUnplacedPnjs);
        m_vpUnplacedPnjs.Clear();
        return;
    }
    // Otherwise the path takes its number from the front and the rest keep their order. With 5
    // unplaced and a path wanting 3, the first three go and two remain. The handed list is filled
    // before the removals, which always take index 0 because the list moves up each time.
    Pnjs handed;
    for (u32 i = 0; i < capacity; ++i)
        handed.Append(m_vpUnplacedPnjs[i]);
    for (u32 i = 0; i < capacity; ++i)
        m_vpUnplacedPnjs.RemoveAt(0);
    path->AssignFollowers(handed);
}

// A special character can stop being available during play, for instance when the player switches
// to it. Its villager then stays in the scene but becomes an ordinary one, and its dialog actor,
// if it has one, is set to state 0.
void qCTkEntityCpntPnjManager::CheckTypes()
{
    const qCTkProgressionSceneContext* progression = Progression();
    for (qCTkEntityCpntPnjController* npc : m_vpPnjs)
    {
        const u32 type = npc->GetCharacterType();
        if (type == kOrdinaryVillager || IsCharacterAvailable(type, progression))
            continue;
        npc->SetCharacterType(kOrdinaryVillager);
        if (qCEntity* entity = npc->GetEntity())
            if (auto* actor = static_cast<qCTkEntityCpntDialogActor*>(
                    entity->FindCpnt(qCTkEntityCpntDialogActor::s_pMetaClass)))
                actor->SetDialogState(0);
    }
}

namespace
{
qCTkEntityCpntDialogActor* DialogActorOf(const qCTkEntityCpntPnjController* npc)
{
    qCEntity* entity = npc ? npc->GetEntity() : nullptr;
    return entity ? static_cast<qCTkEntityCpntDialogActor*>(entity->FindCpnt(qCTkEntityCpntDialogActor::s_pMetaClass))
                  : nullptr;
}

bool SpeakerTypeMatches(i32 wanted, const qCTkEntityCpntPnjController* npc)
{
    // A wanted type of -1 matches any villager. Comparing as 64-bit values keeps other negative
    // numbers from equalling a large unsigned type.
    return wanted == -1 || i64(wanted) == i64(npc->GetCharacterType());
}
} // namespace

bool qCTkEntityCpntPnjManager::TryStartDialog(qCTkEntityCpntPnjController* first, qCTkEntityCpntPnjController* second,
                                              const qCTkDialogItem* item)
{
    qCTkEntityCpntDialogActor* a = DialogActorOf(first);
    qCTkEntityCpntDialogActor* b = DialogActorOf(second);
    // A villager without a dialog actor cannot talk. False only rejects this pair, and
    // FindDialogPair goes on to the next.
    if (!a || !b)
        return false;
    // The context refuses actors already talking and a world in its cutscene state.
    qCTkDialogSceneContext* context = m_pEntity ? qCTkDialogSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    return context && context->TryStartConversation(a, b, item);
}

// Tries ordered pairs, because the item sets a type for each speaker: a villager can fail as the
// first speaker and still fit as the second. It stops at the first pair whose conversation really
// starts. The settings must exist, which ScheduleDialogs has checked.
bool qCTkEntityCpntPnjManager::FindDialogPair(const qCTkDialogItem* item)
{
    const f32 distance = ManagerSettings()->m_fDialogDistance;
    // Squared distances are compared to avoid a square root. The test is strict, so with a
    // distance of 5 the limit is 25 and two villagers exactly 5 apart are too far.
    const f32 reach = distance * distance;
    // Walked over a copy: starting a conversation may reach back into the villagers.
    const Pnjs pnjs = m_vpPnjs;
    for (qCTkEntityCpntPnjController* a : pnjs)
    {
        if (!a->GetEntity() || !SpeakerTypeMatches(item->m_iFirstSpeakerType, a))
            continue;
        for (qCTkEntityCpntPnjController* b : pnjs)
        {
            if (b == a || !b->GetEntity() || !SpeakerTypeMatches(item->m_iSecondSpeakerType, b))
                continue;
            if (a->GetEntity()->GetPosition().GetSquaredDistance(b->GetEntity()->GetPosition()) < reach &&
                TryStartDialog(a, b, item))
                return true;
        }
    }
    return false;
}

void qCTkEntityCpntPnjManager::ScheduleDialogs(f32 dt)
{
    const qCTkEntityCpntPnjManagerSettings* settings = ManagerSettings();
    if (!settings)
        return;
    // Timers are made when persistent data is bound, so the smaller count keeps the index inside
    // both lists.
    const u32 count = std::min(settings->m_vpDialogItems.GetCount(), m_vfDialogTimers.GetCount());
    bool started = false;
    for (u32 i = 0; i < count; ++i)
    {
        const qCTkDialogItem* item = settings->m_vpDialogItems[i];
        f32& timer = m_vfDialogTimers[i];
        timer -= dt;
        if (timer >= 0.0f)
            continue;
        const qCEntityCpntValuePickerRt* condition = i < m_vpDialogConditions.GetCount() ? m_vpDialogConditions[i] : nullptr;
        // A missing condition, or one whose value is not a bool, counts as not allowed.
        const bool allowed = condition && condition->GetValue().GetType() == qCEntityValueUnion::Type_Bool &&
                             condition->GetValue().GetBool();
        // The roll runs from 0 to 0.999 in steps of 0.001. A probability of 0.25 passes for 250 of
        // the 1000 values, 0 never passes and 1 always does. A failed roll or condition costs the
        // item a full interval.
        if (!allowed || !(item->m_fProbability > f32(qRand() % 1000u) * 0.001f))
        {
            timer = item->m_fInterval;
            continue;
        }
        if (FindDialogPair(item))
        {
            started = true;
            timer = item->m_fInterval;
        }
        else
            timer = started ? item->m_fInterval : kDialogRetryDelay;
    }
    // Other pairs come first next time.
    if (started)
        Shuffle(m_vpPnjs);
}

void qCTkEntityCpntPnjManager::PostUpdate(const qSTime& time)
{
    // Runs once per activation or bind, after the villagers exist. Interest points choose first
    // and patrol paths share what is left.
    if (!m_bPlaced)
    {
        // When there are too few villagers for all places, the shuffle changes which ones go
        // without.
        Shuffle(m_vpInterestPoints);
        Shuffle(m_vpPatrolPaths);
        // The loops walk copies, so a change to the member lists during placement cannot disturb
        // them.
        for (qCTkEntityCpntPnjInterestPoint* point : qCTVector<qCTkEntityCpntPnjInterestPoint*>(m_vpInterestPoints))
            PlaceAtInterestPoint(point);
        for (qCTkEntityCpntPatrolPath* path : qCTVector<qCTkEntityCpntPatrolPath*>(m_vpPatrolPaths))
            PlaceOnPatrolPath(path);
        m_bPlaced = true;
    }
    // Types are corrected before the dialogs, so speakers are matched by the type they have now.
    CheckTypes();
    ScheduleDialogs(time.m_fElapsed);
}
