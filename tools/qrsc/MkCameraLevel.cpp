// The camera sample level's objects ("Game\Sample_Cameras.level.ot", written by qrsc mklevels):
// two camera objects looking at a dummy and two staging zones around it. The first zone names
// camera A and detects from the start; the second names camera B with a one-second blend and a
// higher priority, and starts without detection until a timer forces it active through
// a delegate call. The log then shows the cut to A, the switch to B and the end of its blend.
// A spherical camera orbiting the dummy is watched by a detector that logs once its orbit comes
// within 4 m of the dummy: a static wall between them shortens it.
#include "cameras/CameraGameObject.h"
#include "cameras/CameraInterface.h"
#include "game_framework/GameLevel.h"
#include "cameras/SphericalCameraGo.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_objects/Detector.h"
#include "game_objects/DummyGo.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/Timer.h"
#include "physics/PhysicGameObjects.h"
#include "SampleTimeline.h"
#include "SampleEntities.h"

void AddCameraSampleObjects(qCGameLevel& level);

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
} // namespace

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
