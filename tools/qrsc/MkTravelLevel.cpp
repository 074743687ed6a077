// The travel sample level ("Game\Sample_Travel.level.ot", written by qrsc mklevels): the second
// play level of the sample root settings ("Village2 - Village", level 1), which the player sample
// changes to when L is pressed. Its placement object puts the player arriving from level 0 on
// "Spawn_From_0", on a ground of its own far from the other samples; a timer grants the MegaHeal
// ability at once; three seconds after the level joins, the bumper under the spawn point switches on
// and throws the player in a free bump (bumpers throw in every level but the first), tilted so
// that the player lands beside it. Loaded with -withlevel=, the level finds the player still at its
// start on the first ground, where bumpers do not throw: it changes to itself as level 1, as L does,
// and puts the player on the spawn point.
// The player sample's side (AddTravelProbes): a key probe on L fires the change to level 1, and
// one on U progresses "ACH_FINISH_CHAPTER_1" (an unlock), which the local store logs once.
#include "SampleEntities.h"
#include "SampleView.h"
#include "cameras/CameraGameObject.h"
#include "cameras/CameraInterface.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "entity/EntityCpntTimer.h"
#include "game/core/TkGameCalls.h"
#include "game/core/TkPlayerPlacement.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/level_mechanics/TkBumpers.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameTest.h"
#include "game_framework/InputKeys.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/Detector.h"
#include "game_objects/DummyGo.h"
#include "game_objects/Timer.h"
#include "physics/CollisionVolume.h"
#include "SampleIds.h"
#include "SampleTimeline.h"

#include <cmath>

void AddTravelSampleObjects(qCGameLevel& level);
void AddTravelProbes(qCGameLevel& level);
void LinkTravelLevel(qCTkRootSettingsGo& root, const char* archive);
extern const char* const kSamplePlayerDummy;
extern const qCVec3 kSamplePlayerStart;

// Where the travel level sits, and its stream, for the level record and the tests.
extern const qCVec3 kTravelSpawnPoint;
const qCVec3 kTravelSpawnPoint(60.0f, 0.0f, -60.0f);

namespace
{
constexpr const char* kTravelLevelName = "Game\\Sample_Travel.level.ot";
constexpr u32 kTravelLevel = 1;
// Late enough for a player who arrives in the air to have come down.
constexpr f32 kTravelBumperOn = 3.0f;
constexpr f32 kAbilityGrant = 0.1f;
constexpr f32 kStartLook = 0.5f;
// The detector's script method "Sc_EnableDetection".
constexpr u32 kEnableDetectionMethod = 0x0646B0A1u;
// Turned 30 degrees about z: the launch's sideways speed is 8 × the up axis's x (4 m/s towards -x).
constexpr f32 kBumperTilt = 0.5235988f;
constexpr u32 kMegaHeal = 4;
// "Bumper": only the player's bumpable answers it (the player's own interactor looks for doors).
constexpr u32 kBumperInteraction = 5;

void AddTravelGround(qCGameLevel& level)
{
    qCEntitySettings& ground = AddEntity(level, "SampleTravelGround", kTravelSpawnPoint);
    auto* box = AddCpnt<qCEntityCpntCollisionVolumeSettings>(ground, "Ground", true);
    box->m_oShape = qCExtentUnion(qCVec3(8.0f, 0.5f, 8.0f));
    box->m_oFilter = qCPhysicFilter(-1, kGroundGroup, ~u64(0));
    box->m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(-0.5f);
    // The sample plane (4 m square) drawn across the middle of it, where the player arrives and lands.
    auto* floor = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(ground, "Floor", true);
    floor->m_fUniformScale = 3.0f;
    qC3dGraphicObjectSettings mesh;
    mesh.m_oGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    floor->m_oProfile.SetAll(mesh);
}

// A camera 9 m off the spawn point looking at it, current while the player's dummy is on this
// ground: the root's sample cameras look at the first level's ground, far from here. A camera of
// the same view is current from the level's start, outranked by this one.
void AddTravelCamera(qCGameLevel& level)
{
    auto* camera = new qCCameraGameObject();
    camera->SetName("SampleTravelCamera"_qs);
    camera->m_v3Position = kTravelSpawnPoint + qCVec3(0.0f, 4.0f, 9.0f);
    camera->m_v3FixedLookAt = kTravelSpawnPoint + qCVec3(0.0f, 1.0f, 0.0f);
    level.AddGameObject(camera);
    auto* staging = new qCCameraStagingGO();
    staging->SetName("SampleTravelStaging"_qs);
    staging->SetPosition(kTravelSpawnPoint);
    staging->m_oActivatorPtr.SetPath(qCTStringRef<qChar>(kSamplePlayerDummy));
    staging->m_oCameraPtr.SetPath("SampleTravelCamera"_qs);
    staging->m_v3BoxMin = qCVec3(-8.0f, -1.0f, -8.0f);
    staging->m_v3BoxMax = qCVec3(8.0f, 8.0f, 8.0f);
    staging->m_iPriority = 10;
    level.AddGameObject(staging);
    // The same view from the level's start, below the player's own: the level loaded with
    // -withlevel= shows its ground before any player arrives.
    AddSampleView(level, "SampleTravelStart", camera->m_v3Position, camera->m_v3FixedLookAt, 5);
}

void AddTravelPlacement(qCGameLevel& level)
{
    auto* spawn = new qCDummyGo();
    spawn->SetName("Spawn_From_0"_qs);
    spawn->SetPosition(kTravelSpawnPoint);
    level.AddGameObject(spawn);
    auto* placement = new qCTkTpPlayerOnStartDependingOnPreviousLevel();
    placement->SetName("SampleTravelPlacement"_qs);
    placement->m_aSpawnPoints[0].SetPath("level:Spawn_From_0"_qs);
    level.AddGameObject(placement);
}

void AddTravelBumper(qCGameLevel& level)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName("SampleTravelBumper"_qs);
    spawner->SetPosition(kTravelSpawnPoint);
    spawner->SetRotation(qCQuaternion(0.0f, 0.0f, std::sin(0.5f * kBumperTilt), std::cos(0.5f * kBumperTilt)));
    spawner->m_bMayBeOutsideSectors = true;
    level.AddGameObject(spawner);
    qCEntitySettings& pad = spawner->GetSettings();
    auto* bumper = AddCpnt<qCTkEntityCpntBumperSettings>(pad, "Bumper", false);
    bumper->m_eInteractionType = kBumperInteraction;
    bumper->m_oRadiusPicker.m_oDefault.SetFloat(1.0f);
    bumper->m_fHeight = 2.5f;
    bumper->m_fHorizontalFactorX = 8.0f;
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(pad, "BumperTimer", true);
    timer->m_oDuration.m_oDefault.SetFloat(kTravelBumperOn);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnLoop, "Bumper");
}

// Looking once the root's own request for level 0 has been served (it comes after the first frame);
// entered from level 0 the placement has taken the player away from its start before then. The
// level is loaded already, so no placement comes with the change: the player is put on the spawn
// point.
void AddStartArrival(qCGameLevel& level)
{
    auto* detector = new qCDetectorGo();
    detector->SetName("SampleTravelStartDetector"_qs);
    detector->SetPosition(kSamplePlayerStart);
    detector->m_oExtent = qCExtentUnion::MakeSphere(2.0f);
    detector->m_bDetectOnStart = false;
    detector->m_bAutoDeactivate = true;
    detector->m_oTargets.Append("SamplePlayer"_qs);
    level.AddGameObject(detector);
    auto* change = new qCTkChangeLevelGameCall();
    change->m_oLevelToMove = qSTkLevel::EType(kTravelLevel);
    detector->m_oTargetEntersSignal.AddCall(change, true);
    auto* arrive = new qCBasicTeleportCall();
    arrive->m_pObject.SetPath("SamplePlayer"_qs);
    arrive->m_pDestination.SetPath("level:Spawn_From_0"_qs);
    detector->m_oTargetEntersSignal.AddCall(arrive, true);
    AddTimedCall(level, "SampleTravelStartLook", kStartLook, "SampleTravelStartDetector", kEnableDetectionMethod);
}

void AddAbilityGrant(qCGameLevel& level)
{
    auto* timer = new qCTimerGo();
    timer->SetName("SampleTravelAbilityTimer"_qs);
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = kAbilityGrant;
    timer->m_uLoopsCount = 1;
    level.AddGameObject(timer);
    auto* grant = new qCTkAcquireAbilityGameCall();
    grant->m_eAbilityToAcquire = qSTkAbilities::EType(kMegaHeal);
    timer->m_oAllLoopsEndSignal.AddCall(grant, true);
}

// A fresh press of the letter fires call.
void AddKeyProbe(qCTimerGo& timer, char letter, qIGameCall* call)
{
    auto* onKey = new qCConditionalGameCall();
    auto* tester = new qCInputTesterGameTest();
    tester->m_uKey = qSInputKeyCode::A + u32(letter - 'A');
    tester->m_uMode = qCInputTesterGameTest::Mode_JustStroke;
    onKey->m_oProbe.SetTest(tester);
    onKey->m_oSignalSuccess.AddCall(call, true);
    timer.m_oOneLoopEndSignal.AddCall(onKey, true);
}
} // namespace

void AddTravelSampleObjects(qCGameLevel& level)
{
    AddTravelGround(level);
    AddTravelCamera(level);
    AddTravelPlacement(level);
    AddStartArrival(level);
    AddTravelBumper(level);
    AddAbilityGrant(level);
}

void AddTravelProbes(qCGameLevel& level)
{
    // Every frame the probes look at their keys.
    auto* timer = new qCTimerGo();
    timer->SetName("SampleTravelKeys"_qs);
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = 0.001f;
    timer->m_uLoopsCount = 1000000000u;
    level.AddGameObject(timer);
    auto* change = new qCTkChangeLevelGameCall();
    change->m_oLevelToMove = qSTkLevel::EType(kTravelLevel);
    AddKeyProbe(*timer, 'L', change);
    // The call's default achievement, "ACH_FINISH_CHAPTER_1", is of the unlock kind.
    AddKeyProbe(*timer, 'U', new qCTkProgressAchievementGameCall());
}

void LinkTravelLevel(qCTkRootSettingsGo& root, const char* archive)
{
    // Not offered on the map: only the probe goes there.
    root.GetLevel(kTravelLevel).m_oLevelRef.Set(qCTStringRef<>(archive), qCTStringRef<>(kTravelLevelName));
}
