/*
 * Walks a group of NPC controllers along a list of points as a loose flock. The settings own the
 * points and list the spawners; entities from those spawners, or handed to AssignFollowers, pass
 * through Listen and AdoptEntity into the follower list. RebuildSlots then copies that list into
 * slots, pairing each controller with its LOD component, and must run before StartAtTarget, which
 * sends orders through the slots. Once per update the path finds the group's centre, moves on to
 * the next point when the centre is near the target, and steers slot by slot. An interest point
 * met on the way can take the group over, and steering pauses until it lets go.
 */
#include "game/combat/TkPatrolPath.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkEntityCpntLod.h"
#include "game/core/TkGameScene.h"
#include "game/level_mechanics/TkPnjController.h"
#include "game/level_mechanics/TkPnjInterestPoint.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillPathPoint(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Path Point"_qs);
    metaClass->SetVersion(qCTkPathPoint::kVersionMajor, qCTkPathPoint::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillPatrolPathSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Patrol Path"_qs);
    metaClass->SetVersion(qCTkEntityCpntPatrolPathSettings::kVersionMajor,
                          qCTkEntityCpntPatrolPathSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Divides by the length only when the squared length exceeds 3e-6.
qCVec3 PatrolNormalised(qCVec3 v)
{
    v.Normalize();
    return v;
}

// Null when the entity is null, its scene is not a qCTkGameScene or there is no player; PostUpdate
// then steers without player avoidance.
qCEntity* PatrolPlayerEntity(const qCEntity* entity)
{
    auto* scene = entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
    return scene ? scene->GetPlayerEntity() : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkPathPoint, qISerializable, MetaClassOption_NoCopy, &FillPathPoint)
Q_META_CLASS_REGISTER(qCTkEntityCpntPatrolPathSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPatrolPathSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPatrolPath, qIEntityCpnt, MetaClassOption_None, nullptr)

bool TkSerializePose(qISerializer& s, qCQuaternion& rotation, qCVec3& position)
{
    return s.SerializeFloat(rotation.m_fX, "") && s.SerializeFloat(rotation.m_fY, "") &&
           s.SerializeFloat(rotation.m_fZ, "") && s.SerializeFloat(rotation.m_fW, "") &&
           s.SerializeFloat(position.m_fX, "") && s.SerializeFloat(position.m_fY, "") &&
           s.SerializeFloat(position.m_fZ, "");
}

// With 3 points and no loop, going forwards from 2 flips the direction and gives (2 - 1 + 3) % 3 =
// 1; with loop it gives (2 + 1) % 3 = 0. A backward walk turns round at 0 even when looping, so it
// does not wrap to the last point. The index must already be below count.
void TkAdvancePathIndex(u32& index, bool& forward, u32 count, bool loop)
{
    if (count == 0)
        return;
    if (!forward && index == 0)
        forward = true;
    else if (forward && index == count - 1 && !loop)
        forward = false;
    index = forward ? (index + 1) % count : (index - 1 + count) % count;
}

// qCTkPathPoint

bool qCTkPathPoint::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Width exists from minor 1, the interest spawner and its chance from minor 2. For older data
    // the function returns early with success and those members keep the values they had.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!TkSerializePose(s, m_qRotation, m_v3Position))
        return false;
    if (minor >= 1 && !s.SerializeFloat(m_fWidth, ""))
        return false;
    return minor < 2 || (m_oInterestSpawner.Serialize(s) && s.SerializeFloat(m_fInterestChance, ""));
}

// The path is copied out before Reinit and set again after it, so the reference names the same
// spawner under its new owner. It is needed whenever a point joins a settings object, by AddPoint
// or by reading.
void qCTkPathPoint::RebindSpawner(qIGoPtrOwner* owner)
{
    const qCTString<qChar> path = m_oInterestSpawner.GetPath();
    m_oInterestSpawner.Reinit(owner);
    m_oInterestSpawner.SetPath(path);
}

// qCTkEntityCpntPatrolPathSettings

qCTkEntityCpntPatrolPathSettings::qCTkEntityCpntPatrolPathSettings()
{
    m_oSpawners.SetOwner(this);
}

qCTkEntityCpntPatrolPathSettings::~qCTkEntityCpntPatrolPathSettings()
{
    DestroyPoints();
}

// Deletes the points, so a pointer to one kept elsewhere dangles afterwards. The list is cleared
// as well because the destructor comes through here again and would otherwise delete them twice.
void qCTkEntityCpntPatrolPathSettings::DestroyPoints()
{
    for (qCTkPathPoint* point : m_vpPoints)
        delete point;
    m_vpPoints.Clear();
}

// Takes ownership: the point must come from new and be added once, since DestroyPoints deletes
// every entry. Nulls are refused here and dropped on reading, and PostUpdate and SteerSlot rely on
// that when they dereference points unchecked.
void qCTkEntityCpntPatrolPathSettings::AddPoint(qCTkPathPoint* point)
{
    if (!point)
        return;
    point->RebindSpawner(this);
    m_vpPoints.Append(point);
}

void qCTkEntityCpntPatrolPathSettings::ClearPoints()
{
    DestroyPoints();
}

bool qCTkEntityCpntPatrolPathSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Fields are gated by the minor version that introduced them, and their order is the stored
    // layout. A new field goes at the end behind a higher minor; inserting one earlier would shift
    // what existing data is read into.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!TkSerializeOwnedPoints(s, m_vpPoints, "a patrol path's points"))
        return false;
    // Points that were just read have not been through AddPoint, so their spawner references are
    // bound to these settings here.
    if (!s.IsSaving())
        for (qCTkPathPoint* point : m_vpPoints)
            if (point)
                point->RebindSpawner(this);
    if (minor >= 1 && (!s.SerializeFloat(m_fSpeed, "") || !s.SerializeBool(m_bLoop, "")))
        return false;
    if (minor >= 2 && !s.SerializeObject(m_oSpawners, ""))
        return false;
    if (minor >= 4 && (!s.SerializeObject(m_oFollowerCount, "") || !s.SerializeBool(m_bFedByNpcManager, "")))
        return false;
    if (minor >= 5)
    {
        // The order of this array is the order in storage, so it must not be rearranged to match
        // the class or for tidiness.
        f32* floats[] = {&m_fArrivalRadius,           &m_fCohesion, &m_fSeparation,           &m_fPlayerAvoidance,
                         &m_v2SeparationRange.m_fX, &m_v2SeparationRange.m_fY, &m_fPlayerAvoidanceRadius,
                         &m_fSpeedVariation};
        for (f32* value : floats)
            if (!s.SerializeFloat(*value, ""))
                return false;
    }
    return minor < 6 || s.SerializeObject(m_oSteeringEnabled, "");
}

const qIMetaClass* qCTkEntityCpntPatrolPathSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPatrolPath::s_pMetaClass;
}

// The base class loads first here and unloads last in UnloadResources. Get is called on the
// interest spawners for its effect alone; TryInterestPoint later reads the same references through
// GetTarget.
void qCTkEntityCpntPatrolPathSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oSpawners.ResolveAll();
    m_oFollowerCount.AcquireValueResources();
    m_oSteeringEnabled.AcquireValueResources();
    for (qCTkPathPoint* point : m_vpPoints)
        if (point)
            point->m_oInterestSpawner.Get(GoPtrReason_Other);
}

void qCTkEntityCpntPatrolPathSettings::Reresolve()
{
    m_oSpawners.ReresolveAll();
    for (qCTkPathPoint* point : m_vpPoints)
        if (point)
            point->m_oInterestSpawner._Reresolve();
}

void qCTkEntityCpntPatrolPathSettings::UnloadResources()
{
    m_oSpawners.UnresolveAll();
    m_oFollowerCount.ReleaseValueResources();
    m_oSteeringEnabled.ReleaseValueResources();
    for (qCTkPathPoint* point : m_vpPoints)
        if (point)
            point->m_oInterestSpawner.Unresolve();
    qIEntityCpntSettings::UnloadResources();
}

// qCTkEntityCpntPatrolPath

qCTkEntityCpntPatrolPath::~qCTkEntityCpntPatrolPath()
{
    ForgetFollowers();
}

void qCTkEntityCpntPatrolPath::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const qCTkEntityCpntPatrolPathSettings* settings = GetPathSettings())
    {
        m_oFollowerCountValue.Bind(m_pEntity, settings->m_oFollowerCount);
        m_oSteeringValue.Bind(m_pEntity, settings->m_oSteeringEnabled);
    }
    // SnapToGround casts its rays with this filter. It is set even when there are no settings.
    m_oGroundFilter = qCPhysicFilter(-1, ~u64(0), 0x100u);
}

void qCTkEntityCpntPatrolPath::UnresolveLinks()
{
    m_oFollowerCountValue.Unbind();
    m_oSteeringValue.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Starts by forgetting the previous followers, so binding again does not connect a second set of
// listeners. A path fed by the NPC manager ignores its own spawner list and gets its group through
// AssignFollowers.
void qCTkEntityCpntPatrolPath::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    ForgetFollowers();
    const qCTkEntityCpntPatrolPathSettings* settings = GetPathSettings();
    if (!settings || settings->m_bFedByNpcManager)
        return;
    for (u32 i = 0; i < settings->m_oSpawners.GetCount(); ++i)
    {
        qCEntitySpawnerGo* spawner = settings->m_oSpawners.Get(i);
        // A spawner listed twice is connected once; otherwise its entity would be adopted twice
        // from a single spawn.
        if (!spawner || m_vpSpawners.Contains(spawner))
            continue;
        m_vpSpawners.Append(spawner);
        spawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntPatrolPath::_OnSpawned>(this);
        // A spawner that already has its entity sent its signal before the connection was made, so
        // that entity is handed over directly.
        if (spawner->GetEntity())
            OnSpawnerSpawned(spawner);
    }
}

void qCTkEntityCpntPatrolPath::UnbindPersistentData()
{
    ForgetFollowers();
    qIEntityCpnt::UnbindPersistentData();
}

// Takes this object back out of the listeners it joined, which would otherwise call a destroyed
// path; hence the call from the destructor. The spawner and awaited lists hold one entry per
// connection, so walking them undoes the same number. The listeners must be removed before the
// lists are cleared, as the lists are the record of where they are.
void qCTkEntityCpntPatrolPath::ForgetFollowers()
{
    for (qCEntitySpawnerGo* spawner : m_vpSpawners)
        spawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntPatrolPath::_OnSpawned>(this);
    m_vpSpawners.Clear();
    for (qCEntity* entity : m_vpAwaited)
        entity->m_vEnteredSceneListeners.Remove(
            qCEntity::EntityListener::FromMember<&qCTkEntityCpntPatrolPath::_OnEntityEntered>(this));
    m_vpAwaited.Clear();
    for (qCTkEntityCpntPnjController* follower : m_vpFollowers)
        if (qCEntity* entity = follower->GetEntity())
            entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntPatrolPath::_OnEntityLeft>(this);
    m_vpFollowers.Clear();
    m_vSlots.Clear();
    m_pBusySpawner = nullptr;
    m_pBusyPoint = nullptr;
}

// A negative value counts as none: -3 gives 0, where a bare cast to u32 would give 4294967293.
u32 qCTkEntityCpntPatrolPath::GetWantedFollowerCount() const
{
    const i32 count = m_oFollowerCountValue.GetValue().GetInt();
    return count < 0 ? 0u : u32(count);
}

void qCTkEntityCpntPatrolPath::Listen(qCEntity* entity)
{
    if (!entity)
        return;
    // One listener per call: an entity handed over with two controllers is listened to twice.
    m_vpAwaited.Append(entity);
    entity->m_vEnteredSceneListeners.Append(
        qCEntity::EntityListener::FromMember<&qCTkEntityCpntPatrolPath::_OnEntityEntered>(this));
    // An entity already in the scene will not announce its entry, so it is adopted at once. This
    // must follow the two appends, because AdoptEntity takes the awaited entry and its listener
    // back out.
    if (entity->IsInScene())
        AdoptEntity(entity);
}

void qCTkEntityCpntPatrolPath::OnSpawnerSpawned(qCEntitySpawnerGo* spawner)
{
    if (spawner)
        Listen(spawner->GetEntity());
}

// Entities already in the scene become followers inside this call; the others join when they enter
// and are not placed on the circle below.
void qCTkEntityCpntPatrolPath::AssignFollowers(Followers controllers)
{
    for (qCTkEntityCpntPnjController* controller : controllers)
        if (controller)
            Listen(controller->GetEntity());
    const qCTkEntityCpntPatrolPathSettings* settings = GetPathSettings();
    if (!settings || settings->m_vpPoints.IsEmpty())
        return;
    const qCVec3 first = settings->m_vpPoints[0]->m_v3Position;
    const u32 n = m_vpFollowers.GetCount();
    for (u32 i = 0; i < n; ++i)
    {
        // Spreads the followers on a circle of radius 1 round the first point. With 4 followers,
        // number 0 lands at offset (1, 0, 0) and number 1, at a quarter turn, at (0, 0, 1). With
        // no followers the loop does not run, so there is no division by zero.
        const f32 angle = 6.2831855f * f32(i) / f32(n);
        if (qCEntity* entity = m_vpFollowers[i]->GetEntity())
            entity->Teleport(first + qCVec3(std::cos(angle), 0.0f, std::sin(angle)), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    }
    RebuildSlots();
    // The group already stands at point 0, so it heads for point 1, unless the path has a single
    // point.
    m_uCurrentIndex = settings->m_vpPoints.GetCount() > 1 ? 1u : 0u;
    StartAtTarget();
}

// Ends the wait for the entity, then appends its controllers to the followers. An entity without a
// controller is dropped here and gets no leaving listener. Slots are not touched: new followers
// are steered from the next RebuildSlots on.
void qCTkEntityCpntPatrolPath::AdoptEntity(qCEntity* entity)
{
    if (!entity)
        return;
    if (m_vpAwaited.Remove(entity))
        entity->m_vEnteredSceneListeners.Remove(
            qCEntity::EntityListener::FromMember<&qCTkEntityCpntPatrolPath::_OnEntityEntered>(this));
    qCTVector<qIEntityCpnt*> controllers;
    entity->GetCpntsOfType(controllers, qCTkEntityCpntPnjController::s_pMetaClass);
    bool found = false;
    for (qIEntityCpnt* cpnt : controllers)
        if (cpnt)
        {
            m_vpFollowers.Append(static_cast<qCTkEntityCpntPnjController*>(cpnt));
            found = true;
        }
    // One leaving listener per adoption: each release takes back one occurrence of every
    // controller, so an entity adopted twice is dropped whole when it leaves.
    if (found)
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntPatrolPath::_OnEntityLeft>(this);
}

// Slots hold bare controller pointers that PostUpdate dereferences unchecked, so the slots of a
// leaving entity have to go together with its follower entries.
void qCTkEntityCpntPatrolPath::ReleaseEntity(qCEntity* entity)
{
    if (!entity)
        return;
    entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntPatrolPath::_OnEntityLeft>(this);
    qCTVector<qIEntityCpnt*> controllers;
    entity->GetCpntsOfType(controllers, qCTkEntityCpntPnjController::s_pMetaClass);
    for (qIEntityCpnt* cpnt : controllers)
    {
        auto* controller = static_cast<qCTkEntityCpntPnjController*>(cpnt);
        m_vpFollowers.Remove(controller);
        // Counting down keeps the indices still to be visited valid after RemoveAt.
        for (u32 i = m_vSlots.GetCount(); i-- > 0;)
            if (m_vSlots[i].m_pController == controller)
                m_vSlots.RemoveAt(i);
    }
}

// The remembered component may have been destroyed with its entity, so its pointer is compared
// with what the spawner's entity carries now and is not dereferenced. A despawned or replaced
// entity gives null.
qCTkEntityCpntPnjInterestPoint* qCTkEntityCpntPatrolPath::GetBusyInterestPoint() const
{
    const qCEntity* entity = m_pBusySpawner ? m_pBusySpawner->GetEntity() : nullptr;
    if (!entity || entity->FindCpnt(qCTkEntityCpntPnjInterestPoint::s_pMetaClass) != m_pBusyPoint)
        return nullptr;
    return m_pBusyPoint;
}

// Follows the point's reference to a spawner, its entity and the interest component; if a link is
// missing or the interest point does not accept the group, nothing changes and the walk goes on.
void qCTkEntityCpntPatrolPath::TryInterestPoint(qCTkPathPoint* point)
{
    auto* spawner = point ? dynamic_cast<qCEntitySpawnerGo*>(point->m_oInterestSpawner.GetTarget()) : nullptr;
    qCEntity* entity = spawner ? spawner->GetEntity() : nullptr;
    auto* interest = entity ? static_cast<qCTkEntityCpntPnjInterestPoint*>(
                                  entity->FindCpnt(qCTkEntityCpntPnjInterestPoint::s_pMetaClass))
                            : nullptr;
    if (!interest || !interest->CanAccept(m_vpFollowers))
        return;
    const qCTkEntityCpntPatrolPathSettings* settings = GetPathSettings();
    for (qCTkEntityCpntPnjController* follower : m_vpFollowers)
        if (qCEntity* own = follower->GetEntity())
        {
            // Replaces the walking target left by the last steering with the follower's own
            // position. This comes before Place, so whatever Place sets on the controllers is not
            // overwritten.
            follower->SetTargetPosition(own->GetPosition());
            follower->SetSpeed(settings ? settings->m_fSpeed : 0.0f);
        }
    interest->Place(m_vpFollowers, false);
    m_pBusySpawner = spawner;
    m_pBusyPoint = interest;
}

// The LOD component is looked up once here rather than in each update. Slots are a snapshot of the
// follower list, so this must run again for additions to be steered.
void qCTkEntityCpntPatrolPath::RebuildSlots()
{
    m_vSlots.Clear();
    for (qCTkEntityCpntPnjController* follower : m_vpFollowers)
    {
        SSlot slot;
        slot.m_pController = follower;
        if (qCEntity* entity = follower->GetEntity())
            slot.m_pLod = static_cast<qCTkEntityCpntLod*>(entity->FindCpnt(qCTkEntityCpntLod::s_pMetaClass));
        m_vSlots.Append(slot);
    }
}

// Does nothing when the path has no points or the index lies outside them. Otherwise it gives the
// slots their first target and speed, before the first PostUpdate.
void qCTkEntityCpntPatrolPath::StartAtTarget()
{
    const qCTkEntityCpntPatrolPathSettings* settings = GetPathSettings();
    if (!settings || m_uCurrentIndex >= settings->m_vpPoints.GetCount())
        return;
    m_v3Target = settings->m_vpPoints[m_uCurrentIndex]->m_v3Position;
    for (const SSlot& slot : m_vSlots)
    {
        slot.m_pController->SetTargetPosition(m_v3Target);
        slot.m_pController->SetSpeed(settings->m_fSpeed);
    }
}

void qCTkEntityCpntPatrolPath::OnActivate()
{
    RebuildSlots();
    m_uCurrentIndex = 0;
    StartAtTarget();
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntPatrolPath::OnDeactivate()
{
    m_vSlots.Clear();
    UnregisterPostUpdate(kPostUpdatePriority);
}

// Looks for ground from 2 above to 2 below the position: for a height of 10 the ray runs from 12
// down to 8. With no hit, or no physics world, the position comes back unchanged.
qCVec3 qCTkEntityCpntPatrolPath::SnapToGround(const qCVec3& q) const
{
    qIPhysicWorld* world = m_pEntity && m_pEntity->GetScene() ? m_pEntity->GetScene()->GetPhysicWorld() : nullptr;
    const qCVec3 up(0.0f, 2.0f, 0.0f);
    qCVec3 point;
    if (world && world->RayCastClosest(m_oGroundFilter, q + up, q - up, &point, nullptr, nullptr))
        return point;
    return q;
}

f32 qCTkEntityCpntPatrolPath::SeparationRadius(const qCVec3& p, const qCTkPathPoint& previous,
                                               const qCTkPathPoint& current) const
{
    const qCTkEntityCpntPatrolPathSettings* settings = GetPathSettings();
    const f32 a = std::sqrt(TkHorizontalSquaredDistance(previous.m_v3Position, p));
    const f32 b = std::sqrt(TkHorizontalSquaredDistance(previous.m_v3Position, current.m_v3Position));
    // Two points at one horizontal place: the current point's width alone.
    const f32 t = b > 0.0f ? a / b : 1.0f;
    const f32 w = ((1.0f - t) * previous.m_fWidth + t * current.m_fWidth) * 0.5f;
    const qCVec2& range = settings->m_v2SeparationRange;
    return range.m_fX >= w ? range.m_fX : std::min(range.m_fY, w);
}

void qCTkEntityCpntPatrolPath::PostUpdate(const qSTime& time)
{
    (void)time;
    const qCTkEntityCpntPatrolPathSettings* settings = GetPathSettings();
    const u32 n = m_vpFollowers.GetCount();
    const u32 m = settings ? settings->m_vpPoints.GetCount() : 0u;
    if (n == 0 || m == 0)
        return;
    qCVec3 centroid(0.0f, 0.0f, 0.0f);
    for (const SSlot& slot : m_vSlots)
        if (qCEntity* entity = slot.m_pController->GetEntity())
            centroid = centroid + entity->GetPosition();
    centroid = centroid * (1.0f / f32(n));
    // Squared horizontal distance of the furthest follower from the centre, at least 1. Above 9,
    // meaning more than 3 units away, the group counts as straggling.
    f32 spread = 1.0f;
    for (const SSlot& slot : m_vSlots)
        if (qCEntity* entity = slot.m_pController->GetEntity())
            spread = std::max(spread, TkHorizontalSquaredDistance(centroid, entity->GetPosition()));
    const bool straggles = spread > 9.0f;
    // A point that let the group go (or left the scene) no longer holds it.
    if (m_pBusyPoint)
    {
        const qCTkEntityCpntPnjInterestPoint* busy = GetBusyInterestPoint();
        if (!busy || busy->GetState() == qCTkEntityCpntPnjInterestPoint::State_CoolingDown ||
            busy->GetState() == qCTkEntityCpntPnjInterestPoint::State_Free)
        {
            m_pBusySpawner = nullptr;
            m_pBusyPoint = nullptr;
        }
    }
    // The centre has arrived when it is closer to the target than both the group's spread and the
    // arrival radius. With a radius of 2 and the furthest follower 1.5 away, min(2.25, 4) requires
    // the centre to be within 1.5. The floor of 1 on the spread lets a tight group or a lone
    // follower arrive too.
    if (std::min(spread, settings->m_fArrivalRadius * settings->m_fArrivalRadius) >
        TkHorizontalSquaredDistance(centroid, m_v3Target))
    {
        qCTkPathPoint* arrived = settings->m_vpPoints[m_uCurrentIndex];
        if (arrived->m_fInterestChance > qRandFraction1000())
            TryInterestPoint(arrived);
        TkAdvancePathIndex(m_uCurrentIndex, m_bForward, m, settings->m_bLoop);
    }
    // Read again on each update, after a possible advance, so the direction below already points
    // at the new target.
    m_v3Target = settings->m_vpPoints[m_uCurrentIndex]->m_v3Position;
    const qCVec3 d = PatrolNormalised(m_v3Target - centroid);
    qCVec3 player;
    const qCEntity* playerEntity = PatrolPlayerEntity(m_pEntity);
    if (playerEntity)
        player = playerEntity->GetPosition();
    // Also covers a point that took the group earlier in this same update, so the steering below
    // cannot overwrite the orders Place may have given.
    if (m_pBusyPoint)
        return;
    for (const SSlot& slot : m_vSlots)
        SteerSlot(slot, centroid, d, straggles, playerEntity ? &player : nullptr);
}

void qCTkEntityCpntPatrolPath::SteerSlot(const SSlot& slot, const qCVec3& c, const qCVec3& d, bool straggles,
                                         const qCVec3* player)
{
    const qCTkEntityCpntPatrolPathSettings* settings = GetPathSettings();
    qCTkEntityCpntPnjController* k = slot.m_pController;
    qCEntity* entity = k->GetEntity();
    if (!entity)
        return;
    const qCVec3 p = entity->GetPosition();
    const qCVec3 o = c - p;
    // In a straggling group, a follower more than 1 unit ahead of the centre along the walking
    // direction stops and waits. Standing 2 ahead, o is -2d and the dot product is -2, so it
    // halts, facing as it does now.
    if (straggles && o.Dot(d) < -1.0f)
    {
        k->SetSpeed(0.0f);
        k->SetTargetPosition(p);
        k->SetTargetDirection(qCTkEntityCpntPnjController::Facing(entity->GetRotation()));
        return;
    }
    const f32 speed = settings->m_fSpeed;
    // With steering switched off, no LOD component or an LOD level other than 0, the follower just
    // heads for a spot 4 units along the common direction, without the neighbour loop.
    if (!m_oSteeringValue.GetValue().GetBool() || !slot.m_pLod || slot.m_pLod->GetLevel() != 0)
    {
        k->SetSpeed(speed);
        k->SetTargetPosition(SnapToGround(p + d * 4.0f));
        k->SetTargetDirection(d);
        return;
    }
    // Followers behind the centre hurry and those ahead slow down. With speed 2, variation 0.25
    // and a lag of 0.4, the speed is 2 + 2 * 0.25 * 0.4 = 2.2; the clamp keeps it between 1.5 and
    // 2.5.
    if (o.GetSquaredNorm() > 3e-6f)
        k->SetSpeed(speed + speed * settings->m_fSpeedVariation * std::clamp(d.Dot(o), -1.0f, 1.0f));
    else
        k->SetSpeed(speed);

    qCVec3 v = d;
    const u32 n = m_vpFollowers.GetCount();
    // The pull towards the centre grows with the distance, since o is not normalised. A follower
    // exactly at the centre has no such direction and gets a random horizontal nudge instead,
    // except when it is alone: it is then its own centre and should walk straight.
    if (o.m_fX != 0.0f || o.m_fY != 0.0f || o.m_fZ != 0.0f)
        v = v + o * (settings->m_fCohesion * (0.95f + qRandFraction1000() * 0.09999996f));
    else if (n != 1)
    {
        const f32 u1 = qRandFraction1000();
        const f32 u2 = qRandFraction1000();
        v.m_fX += settings->m_fCohesion * (2.0f * u2 - 1.0f);
        v.m_fZ += settings->m_fCohesion * (2.0f * u1 - 1.0f);
    }

    const u32 m = settings->m_vpPoints.GetCount();
    const qCTkPathPoint& current = *settings->m_vpPoints[m_uCurrentIndex];
    // The point before the current one in list order, whichever way the group walks. Adding m
    // makes index 0 give the last point: (0 - 1 + 4) % 4 = 3, the unsigned wrap cancelling out.
    const qCTkPathPoint& previous = *settings->m_vpPoints[(m_uCurrentIndex - 1 + m) % m];
    const f32 r = SeparationRadius(p, previous, current);
    for (const SSlot& other : m_vSlots)
    {
        qCEntity* otherEntity = other.m_pController->GetEntity();
        // A slot recognises itself by address, so SteerSlot must be given a reference into
        // m_vSlots, not a copy.
        if (&other == &slot || !otherEntity)
            continue;
        const qCVec3 p2 = otherEntity->GetPosition();
        const f32 e = (p - p2).GetSquaredNorm();
        // The push fades linearly from full strength at distance 0 to nothing at r: with r = 2 and
        // a neighbour 0.5 away it is 0.75 of the separation setting. The test also rules out r = 0
        // before the division.
        if (r * r > e)
            v = v + PatrolNormalised(p - p2) * (settings->m_fSeparation * (1.0f - std::sqrt(e) / r));
    }
    if (player)
    {
        // The player is given at least as much room as a fellow follower.
        const f32 ra = std::max(settings->m_fPlayerAvoidanceRadius, r);
        const f32 e = (p - *player).GetSquaredNorm();
        if (ra * ra > e)
            v = v + PatrolNormalised(p - *player) * (settings->m_fPlayerAvoidance * (1.0f - std::sqrt(e) / ra));
    }
    // When the forces cancel out there is no usable direction, so the follower is told to stay
    // where it is and keep its facing. Otherwise the sum sets the direction alone: the target is 1
    // unit away however strong the forces are.
    if (v.GetSquaredNorm() > 3e-6f)
    {
        v.Normalize();
        k->SetTargetPosition(SnapToGround(p + v));
        k->SetTargetDirection(v);
    }
    else
    {
        k->SetTargetPosition(p);
        k->SetTargetDirection(qCTkEntityCpntPnjController::Facing(entity->GetRotation()));
    }
}
