// The camera sample level's objects ("Game\Sample_Cameras.level.ot", written by qrsc mklevels):
// two camera objects looking at a dummy and two staging zones around it. The first zone names
// camera A and detects from the start; the second names camera B with a one-second blend and a
// higher priority, and starts without detection until a timer forces it active through
// a delegate call. The log then shows the cut to A, the switch to B and the end of its blend.
// A spherical camera orbiting the dummy is watched by a detector that logs once its orbit comes
// within 4 m of the dummy: a static wall between them shortens it.
// The navigation and combat samples stand far from these views: a level of its own beside this one
// ("Game\Sample_CameraCopies.level.ot") holds, on the left of camera B's view (+z), copies of their
// subjects that log nothing: a walker on a navigation mesh of its own
// that goes round a low wall, out of the wall's line-of-sight shadow into the fan of what a
// watcher sees, and an arena whose two waves (two enemies, then one) come and go.
#include "cameras/CameraGameObject.h"
#include "cameras/CameraInterface.h"
#include "game_framework/GameLevel.h"
#include "cameras/SphericalCameraGo.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_objects/Detector.h"
#include "game_objects/DummyGo.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/Timer.h"
#include "navigation/movement/GoToSteering.h"
#include "physics/PhysicGameObjects.h"
#include "SampleCombat.h"
#include "SampleEntities.h"
#include "SampleNavigation.h"
#include "SampleTimeline.h"
#include "SampleView.h"

#include <cstdio>

void AddCameraSampleObjects(qCGameLevel& level);
void AddCameraCopiesObjects(qCGameLevel& level);
bool CameraCopiesBuilt();

namespace
{
// The staging zone's script method "Sc_ForceActivated".
constexpr u32 kForceActivatedMethod = 0x02849210u;

qCCameraGameObject* AddCamera(qCGameLevel& level, const char* name, const qCVec3& position)
{
    auto* camera = AddObject<qCCameraGameObject>(level, name);
    camera->m_v3Position = position;
    camera->m_v3FixedLookAt = qCVec3(0.0f, 1.0f, 0.0f);
    return camera;
}

qCCameraStagingGO* AddStaging(qCGameLevel& level, const char* name, const char* camera, f32 blend, i32 priority,
                              bool detectAtStart)
{
    auto* staging = AddObject<qCCameraStagingGO>(level, name);
    staging->m_oActivatorPtr.SetPath(qCTStringRef<qChar>("SampleCameraDummy"));
    staging->m_oCameraPtr.SetPath(qCTStringRef<qChar>(camera));
    staging->m_fBlendTime = blend;
    staging->m_iPriority = priority;
    staging->m_bDetectionAtStart = detectAtStart;
    return staging;
}

// The copies' places, in camera B's picture once it has settled (2 s), between the sample
// character on the left and the lit prop in the middle, clear of the player's walkway (z below
// 0.5): the watcher, its fan of 4 m square, the wall across it and the walker behind the wall; the
// arena's two spawn points beyond, on a ground of their own past the lit sample's.
const qCVec3 kSeenMeshCorner(-12.0f, 0.0f, -4.0f);
const qCVec3 kSeenFloorMin(-10.0f, -0.5f, 0.6f), kSeenFloorMax(-2.5f, 0.0f, 4.8f);
const qCVec3 kSeenWallMin(-6.8f, 0.0f, 3.0f), kSeenWallMax(-4.6f, 1.0f, 3.3f);
const qCVec3 kSeenWatcher(-5.6f, 0.0f, 2.5f);
constexpr f32 kSeenFanRadius = 2.0f;
const qCVec3 kSeenWalkerStart(-5.7f, 0.0f, 4.1f), kSeenWalkerTarget(-5.0f, 0.0f, 1.6f);
const qCVec3 kSeenArena(-9.0f, 0.0f, 2.8f);
const qCVec3 kSeenWavePointA(-8.5f, 0.0f, 4.6f), kSeenWavePointB(-9.5f, 0.0f, 1.8f);
const qCVec3 kSeenGroundCentre(-8.25f, 0.0f, 2.75f);
constexpr f32 kSeenGroundSide = 4.5f;
// The walker sets off as camera B settles (about 2 s to its target); each enemy stands 1.5 s: two
// from 2 s, then one from 4 s.
constexpr f32 kSeenWalkerSetsOff = 2.0f;
constexpr f32 kSeenFirstWave = 2.0f;
constexpr f32 kSeenSecondWaveDelay = 0.5f;
constexpr f32 kSeenEnemyLife = 1.5f;

bool g_bCopiesBuilt = false;

bool AddSeenCopies(qCGameLevel& level)
{
    CSampleBoxTriangles triangles({{kSeenFloorMin, kSeenFloorMax}, {kSeenWallMin, kSeenWallMax}});
    if (!AddTiledMesh(level, &triangles, kSeenMeshCorner, "SampleSeenNavMesh", "SampleSeenNavTile", 1,
                      "camera sample's walker"))
        return false;
    AddSampleBlock(level, "SampleSeenWall", kSeenWallMin, kSeenWallMax);
    const qCVec3 wallCentre = (kSeenWallMin + kSeenWallMax) * 0.5f;
    AddLosWall(level, "SampleSeenLosWall", qCVec3(wallCentre.m_fX, 0.0f, wallCentre.m_fZ),
               qCVec2(kSeenWallMax.m_fX - kSeenWallMin.m_fX, kSeenWallMax.m_fZ - kSeenWallMin.m_fZ));
    qCEntitySettings& watcher = AddEntity(level, "SampleSeenWatcher", kSeenWatcher);
    AddStandingCapsule(watcher, 0.6f, "SampleCineBackdrop.mat.ot");
    AddSightFan(watcher, kSeenFanRadius, "SampleWatcherFan.mat.ot", 0.03f);
    // It keeps going to its target once there: a walker left without steering walks on.
    AddWalker(level, "SampleSeenWalker", kSeenWalkerStart, kSeenWalkerTarget, 0, nullptr, kSeenWalkerSetsOff)
        ->m_bDeactivateOnArrival = false;
    AddSampleGround(level, "SampleSeen", kSeenGroundCentre, kSeenGroundSide, nullptr);
    AddWaveArena(level, "SampleSeen", kSeenArena, kSeenWavePointA, kSeenWavePointB, kSeenFirstWave,
                 kSeenSecondWaveDelay, kSeenEnemyLife);
    return true;
}
} // namespace

bool CameraCopiesBuilt()
{
    return g_bCopiesBuilt;
}

void AddCameraCopiesObjects(qCGameLevel& level)
{
    g_bCopiesBuilt = AddSeenCopies(level);
}

void AddCameraSampleObjects(qCGameLevel& level)
{
    // Standing a metre up: the zones' default box starts at the ground.
    AddObject<qCDummyGo>(level, "SampleCameraDummy")->SetPosition(qCVec3(0.0f, 1.0f, 0.0f));
    AddCamera(level, "SampleCameraA", qCVec3(0.0f, 3.0f, -8.0f));
    AddCamera(level, "SampleCameraB", qCVec3(8.0f, 3.0f, 0.0f));
    AddStaging(level, "SampleStagingA", "SampleCameraA", 0.0f, 0, true);
    AddStaging(level, "SampleStagingB", "SampleCameraB", qSampleTimeline::kCameraBlend, 1, false);

    auto* timer = AddObject<qCTimerGo>(level, "SampleCameraTimer");
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = qSampleTimeline::kCameraSwitch;
    timer->m_uLoopsCount = 1;
    auto* force = new qCGoDelegateCall();
    force->m_oDelegate.m_uMethodId = kForceActivatedMethod;
    force->m_oDelegate.m_pTarget.SetPath(qCTStringRef<qChar>("SampleStagingB"));
    timer->m_oAllLoopsEndSignal.AddCall(force, true);

    // A spherical camera orbits the dummy at 6 m; a detector watches it within 4 m of the dummy, so
    // it logs once the orbit shortens in front of an obstacle between them.
    auto* orbit = AddObject<qCSphericalCameraGo>(level, "SampleOrbitCamera");
    orbit->m_oTarget.SetPath(qCTStringRef<qChar>("SampleCameraDummy"));
    orbit->m_v3Position = qCVec3(0.0f, 1.0f, 6.0f);
    orbit->m_fSphericalRadiusNormal = 6.0f;
    orbit->m_fSphericalRadiusMin = 2.0f;
    orbit->m_bActivateAtStart = true;
    auto* detector = AddObject<qCDetectorGo>(level, "SampleOrbitDetector");
    detector->SetPosition(qCVec3(0.0f, 1.0f, 0.0f));
    detector->m_oExtent = qCExtentUnion::MakeSphere(4.0f);
    detector->m_oTargets.Append(qCTStringRef<qChar>("SampleOrbitCamera"));
    auto* shortened = new qCLogGameCall();
    shortened->m_sMsg = qCTStringRef<qChar>("Sample camera: the orbit shortened in front of the wall");
    shortened->m_eLevel = qSLogLevel::Info;
    detector->m_oTargetEntersSignal.AddCall(shortened, true);
    // The wall stands between the orbit's rest point (z = 6) and the dummy.
    auto* wall = AddObject<qCPhysicStaticBoxGo>(level, "SampleCameraWall");
    wall->m_v3HalfExtent = qCVec3(3.0f, 3.0f, 0.25f);
    qCMatrix4 at;
    at.SetTranslation(qCVec3(0.0f, 1.0f, 3.0f));
    wall->SetMatrix(at);
}
