// The test objects' sample level ("Game\Sample_Tests.level.ot", written by qrsc mktests): one
// object of each test class, an avoidance scene where eight agents standing on a circle cross to
// the opposite side (the scene logs once when all have arrived, and whether two ever overlapped),
// and an animation tester showing the skinned capsule on the sample skeleton, its walk frozen
// half-way with the tip bone twisted. The localisation object keeps no position, so its sentence
// stands above the world origin: the level is centred there, its agents' circle and test objects
// round the sample player's floor, and a camera high above the avoidance scene, made current by a
// staging zone round a dummy at the scene's centre, outranks the sample cameras, so pictures of
// this level show the agents' debug circles and the sentence between them. The agents' objects stay
// where they were placed; the crossing sample draws each agent where the avoidance moves it.
#include "cameras/CameraGameObject.h"
#include "cameras/CameraInterface.h"
#include "game_framework/GameLevel.h"
#include "game_objects/DummyGo.h"
#include "samples/AnimTesterGo.h"
#include "samples/GpnTestGo.h"
#include "samples/RvoCrossingSampleGo.h"
#include "samples/RvoTestObjects.h"
#include "samples/ShapeTestObjects.h"
#include "samples/TestObjects.h"
#include "ui/video/VideoTestGo.h"
#include "SampleEntities.h"
#include "SampleView.h"

#include <cmath>

void AddTestsSampleObjects(qCGameLevel& level);

namespace
{
constexpr u32 kAgentCount = 8;
constexpr f32 kCircleRadius = 8.0f;
// Everything is placed round this point: the world origin, where the localisation object stands.
const qCVec3 kOrigin(0.0f, 0.0f, 0.0f);
const qCVec3 kSceneCentre = kOrigin;
const qCVec3 kCameraEye = kOrigin + qCVec3(0.0f, 18.0f, -8.0f);

} // namespace

void AddTestsSampleObjects(qCGameLevel& level)
{
    AddObject<qCColorRampTestGo>(level, "TestColorRamp");
    AddObject<qCFloatRampTestGo>(level, "TestFloatRamp");
    AddObject<qCGoReaderTestGo>(level, "TestGoReader");
    AddObject<qCInputTestGo>(level, "TestInput");
    // A translated sentence, so the translation check shows a text of the sample's texts.
    AddObject<qCLocalTestGo>(level, "TestLocal")->m_oSentence.Set("Texts"_qs, "Common~GAM.csv"_qs, "MenuText_Respawn"_qs);
    // A dark plate just under the sentence, wider than its letters: white on the checker floor
    // does not read.
    AddSampleBlock(level, "TestLocalPlate", kOrigin + qCVec3(-4.0f, 0.85f, -0.8f), kOrigin + qCVec3(4.0f, 0.9f, 0.8f),
                   "SampleTextPlate.mat.ot");
    AddObject<qCAudioListenerTestGo>(level, "TestAudioListener")->SetPosition(kOrigin + qCVec3(0.0f, 1.0f, -12.0f));
    AddObject<qCLine3dTestGo>(level, "TestLine")->SetPosition(kOrigin + qCVec3(12.0f, 0.0f, 0.0f));
    AddObject<qCSphericalTestGo>(level, "TestSpherical")->SetPosition(kOrigin + qCVec3(12.0f, 1.0f, 4.0f));
    auto* frustum = AddObject<qCFrustumTestGo>(level, "TestFrustum");
    frustum->m_v3QuadPos = kOrigin + qCVec3(-12.0f, 1.0f, 0.0f);
    frustum->m_v3EyePos = kOrigin + qCVec3(-11.0f, 2.0f, 1.0f);
    frustum->m_v3InsideTestedPoint = kOrigin + qCVec3(-12.5f, 0.5f, -1.0f);
    frustum->m_b3InsideTestedBox = qCBox3(kOrigin + qCVec3(-12.4f, 0.6f, -2.0f), kOrigin + qCVec3(-11.6f, 1.4f, -1.2f));
    auto* shapes = AddObject<qCGeomtryIntersectTestGo>(level, "TestGeometry");
    shapes->m_oCone1.m_v3Apex = kOrigin + qCVec3(-12.0f, 0.0f, 5.0f);
    shapes->m_oSphere2 = qCSphere(kOrigin + qCVec3(-12.0f, 0.0f, 5.6f), 0.3f);
    AddObject<qCSteeringTestGo>(level, "TestSteering")->SetPosition(kOrigin + qCVec3(12.0f, 0.0f, -4.0f));
    auto* finder = AddObject<qCGpnTestGo>(level, "TestGpnFinder");
    finder->SetPosition(kOrigin + qCVec3(0.0f, 0.0f, 20.0f));
    finder->m_uGpnCount = 12;
    auto* rvo = AddObject<qCRVOTestGo>(level, "TestRvo");
    rvo->SetPosition(kOrigin + qCVec3(0.0f, 0.0f, -20.0f));
    rvo->m_uGpnCount = 6;
    // Below the HUD's top band (a fifth of a 720-line screen), clear of the hearts.
    AddObject<qCVideoTestGo>(level, "TestVideo")->m_i2Pos = qCInt2(20, 160);

    auto* scene = AddObject<qCRVOTestSceneGo>(level, "TestRvoScene");
    scene->SetPosition(kSceneCentre);
    // The default steering gain (1 per second) turns too slowly for agents crossing head-on.
    scene->m_oTargetSteering.m_fWeight = 5.0f;
    for (u32 i = 0; i < kAgentCount; ++i)
    {
        const f32 angle = f32(i) * 6.2831855f / f32(kAgentCount);
        const qCVec3 offset(std::sin(angle) * kCircleRadius, 0.0f, std::cos(angle) * kCircleRadius);
        char name[32];
        std::snprintf(name, sizeof(name), "TestRvoAgent%u", i);
        auto* agent = AddObject<qCRVOTestAgentGo>(level, name);
        agent->SetPosition(kSceneCentre + offset);
        agent->m_v3Target = kSceneCentre - offset;
    }
    AddObject<qCRvoCrossingSampleGo>(level, "TestRvoCrossing");

    AddObject<qCDummyGo>(level, "TestCameraActivator")->SetPosition(kSceneCentre);
    auto* camera = AddObject<qCCameraGameObject>(level, "TestCamera");
    camera->m_v3Position = kCameraEye;
    camera->m_v3FixedLookAt = kSceneCentre;
    auto* staging = AddObject<qCCameraStagingGO>(level, "TestCameraStaging");
    staging->SetPosition(kSceneCentre);
    staging->m_oActivatorPtr.SetPath("TestCameraActivator"_qs);
    staging->m_oCameraPtr.SetPath("TestCamera"_qs);
    staging->m_v3BoxMin = qCVec3(-2.0f, -2.0f, -2.0f);
    staging->m_v3BoxMax = qCVec3(2.0f, 2.0f, 2.0f);
    staging->m_iPriority = 10;
    staging->m_bDetectionAtStart = true;

    auto* tester = AddObject<qCAnimTesterGO>(level, "TestAnimTester");
    tester->SetPosition(kOrigin + qCVec3(6.0f, 0.0f, 12.0f));
    tester->GetGeometry().m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
    tester->m_rrAnim.Set("Animations"_qs, "Walk.anim.ot"_qs);
    tester->m_bUseFixedTime = true;
    tester->m_fFixedTime = 0.5f;
    tester->m_sBone1.Assign("Tip"_qs);
    tester->m_fBone1Angle = 0.5f;
    tester->m_bDrawPose = true;
}
