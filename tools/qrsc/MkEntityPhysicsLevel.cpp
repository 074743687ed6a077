// The entity physics sample level's objects ("Game\Sample_EntityPhysics.level.ot", written by
// qrsc mklevels), away from the other samples round x = 80: a crate entity whose physic volume
// drops it from 3 m onto a plate entity, and a crate of 2000 kg that falls onto a plate of its own
// at x = 76. A plate is a solid collision volume with a detection volume over its top; the plate's
// detector switches on a game-call component, which logs a line, when its crate comes to lie in that
// volume. Beside them stands a ragdoll: the sample skinned
// capsule, idling, whose spine and tip are bodies hanging from its static root
// ("Collision\SampleRagdoll.ocol" names one box per bone).
#include "animation/EntityAnimatic.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"
#include "physics/PhysicSkeleton.h"
#include "physics/PhysicVolume.h"
#include "SampleTimeline.h"
#include "SampleEntities.h"
#include "SampleIds.h"

void AddEntityPhysicsSampleObjects(qCGameLevel& level);

namespace
{
constexpr u64 kPlateGroup = u64(1) << 1;
constexpr u64 kCrateGroup = u64(1) << 2;
constexpr u64 kSensorGroup = u64(1) << 3;
constexpr u64 kHeavyGroup = u64(1) << 5;

qCEntitySpawnerGo* AddSpawner(qCGameLevel& level, const char* name, const qCVec3& at)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTStringRef<qChar>(name));
    spawner->SetPosition(at);
    spawner->m_bMayBeOutsideSectors = true;
    level.AddGameObject(spawner);
    return spawner;
}

// A crate entity dropped from 3 m: a box physic volume of its own group.
qCEntitySpawnerGo* AddCrate(qCGameLevel& level, const char* name, f32 x, f32 halfSize, f32 mass, u64 group)
{
    qCEntitySpawnerGo* spawner = AddSpawner(level, name, qCVec3(x, 3.0f, 0.0f));
    qCEntitySettings& crate = spawner->GetSettings();
    auto* body = AddCpnt<qCEntityCpntPhysicVolumeSettings>(crate, "Body");
    body->m_bInitiallyActive = true;
    body->m_fMass = mass;
    body->m_oShape = qCExtentUnion(qCVec3(halfSize, halfSize, halfSize));
    body->m_oFilter = qCPhysicFilter(-1, group, ~u64(0));
    return spawner;
}

// A plate entity: a solid collision volume with a detection volume over its top that sees only
// the group seen; its detector switches on a game call, which logs message, while something lies
// there.
void AddPlate(qCGameLevel& level, const char* name, f32 x, u64 seen, const char* callName, const char* message)
{
    qCEntitySettings& plate = AddSpawner(level, name, qCVec3(x, 0.0f, 0.0f))->GetSettings();
    auto* solid = AddCpnt<qCEntityCpntCollisionVolumeSettings>(plate, "Plate");
    solid->m_bInitiallyActive = true;
    solid->m_oShape = qCExtentUnion(qCVec3(1.0f, 0.1f, 1.0f));
    solid->m_oFilter = qCPhysicFilter(-1, kPlateGroup, ~u64(0));
    // Reaches 0.15 above the plate's top.
    auto* sensor = AddCpnt<qCEntityCpntCollisionVolumeSettings>(plate, "Sensor");
    sensor->m_bInitiallyActive = true;
    sensor->m_bDetection = true;
    sensor->m_oShape = qCExtentUnion(qCVec3(0.8f, 0.25f, 0.8f));
    sensor->m_oFilter = qCPhysicFilter(-1, kSensorGroup, seen);
    auto* call = AddCpnt<qCEntityCpntGameCallSettings>(plate, callName);
    // Stays on while the crate lies there: the detector asks for it every step.
    call->m_bAutoDeactivate = false;
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(message);
    log->m_eLevel = qSLogLevel::Info;
    call->m_oSignal.AddCall(log, true);
    auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(plate, "Detector");
    detector->m_bInitiallyActive = true;
    detector->m_oCollisionVolume.m_oMainId.SetNameString(qCTString<qChar>("Sensor"));
    detector->m_oTarget.m_oMainId.SetNameString(qCTString<qChar>(callName));
}
} // namespace

void AddEntityPhysicsSampleObjects(qCGameLevel& level)
{
    AddCrate(level, "SampleCrate", 80.0f, 0.3f, 1.0f, kCrateGroup);
    AddPlate(level, "SamplePlate", 80.0f, kCrateGroup, "Touched", "Sample entity physics: the crate touched the plate");
    // 2000 kg, on a plate of its own, spawned late so that its landing has a time of its own.
    AddCrate(level, "SampleHeavyCrate", 76.0f, 0.4f, 2000.0f, kHeavyGroup)->m_bSpawnAtStart = false;
    AddTimedCall(level, "SampleHeavyCrateTimer", qSampleTimeline::kHeavyCrateDrop, "level:SampleHeavyCrate",
                 kSpawnMethod);
    AddPlate(level, "SampleHeavyPlate", 76.0f, kHeavyGroup, "Rests",
             "Sample entity physics: the heavy crate rests on its plate");

    qCEntitySettings& ragdoll = AddSpawner(level, "SampleRagdoll", qCVec3(84.0f, 0.0f, 0.0f))->GetSettings();
    auto* graphic = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(ragdoll, "Body");
    graphic->m_bInitiallyActive = true;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
    graphic->m_oProfile.SetAll(entry);
    graphic->m_oAnimation.m_oMainId.SetNameString(qCTString<qChar>("Idle"));
    auto* idle = AddCpnt<qCEntityCpntAnimaticSettings>(ragdoll, "Idle");
    idle->m_bInitiallyActive = true;
    idle->m_bLoop = true;
    idle->m_rAnimation.Set("Animations"_qs, "Idle.anim.ot"_qs);
    idle->m_oCinematic.m_fDuration = 2.0f;
    auto* bones = AddCpnt<qCEntityCpntPhysicSkeletonSettings>(ragdoll, "Ragdoll");
    bones->m_bInitiallyActive = true;
    bones->m_oCollisionMesh.Set("Collision"_qs, "SampleRagdoll.ocol"_qs, qCCollisionMesh::GetStaticMetaClass());
    bones->m_oGraphicObject.m_oMainId.SetNameString(qCTString<qChar>("Body"));
    bones->m_fGravityFactor = 1.0f;
    bones->m_fJointSoftnessDivisor = 1.0f;
    bones->m_oFilter = qCPhysicFilter(-1, u64(1) << 4, ~(kCrateGroup | kSensorGroup));
}
