// Fading near the camera: inside, between and beyond the two distances, the degenerate intervals,
// and nothing without a scene camera.
#include "effects/particles/ParticleEffectorFadeNearCam.h"
#include "effects/particles/ParticleEffectorTestSupport.h"

#include "cameras/CameraSceneContext.h"
#include "effects/PartHolder3dObject.h"
#include "game_framework/GameScene.h"
#include "partitioning/NullPartitioner.h"
#include "render/Camera.h"
#include "render/scenegraph/SceneGraph.h"

#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace ParticleEffectorFadeNearCamTest
{
using namespace ParticleEffectorTestSupport;

bool EyeAtOrigin(const qSParticleUpdateContext&, qCVec3& eye)
{
    eye = qCVec3(0, 0, 0);
    return true;
}

TEST(ParticleEffectorFadeNearCam, AlphaByDistanceToTheEye)
{
    EnsureMetaStarted();
    struct Case
    {
        f32 inner, outer, distance, alpha;
    };
    // Alpha starts at 0.8 for every particle.
    for (const Case& c : {Case{1, 3, 0.5f, 0}, Case{1, 3, 1, 0}, Case{1, 3, 2, 0.4f}, Case{1, 3, 2.5f, 0.6f},
                          Case{1, 3, 3, 0.8f}, Case{1, 3, 10, 0.8f}, Case{3, 1, 2.9f, 0}, Case{3, 1, 3, 0.8f},
                          Case{2, 2, 1.9f, 0}, Case{2, 2, 2, 0.8f}})
    {
        qCParticleTank tank;
        qSParticle& p = tank.m_vParticles[tank.Allocate()];
        p.m_v3Position = qCVec3(0, 0, c.distance) + qCVec3(4, 5, 6);
        p.m_afColor[3] = 0.8f;
        qC3dParticleEffectorFadeNearCam::Fade(tank, qCVec3(4, 5, 6), c.inner, c.outer);
        EXPECT_NEAR(p.m_afColor[3], c.alpha, 1e-6f) << c.inner << ".." << c.outer << " at " << c.distance;
    }

    // Through Update: nothing without a source, the settings' interval with one.
    qC3dParticleEffectorFadeNearCamSettings settings;
    EXPECT_EQ(settings.m_oFadeInterval.m_fMin, 1.0f);
    EXPECT_EQ(settings.m_oFadeInterval.m_fMax, 3.0f);
    qC3dParticleEffectorFadeNearCam fade;
    fade.SetSettings(&settings);
    qCParticleTank tank;
    qSParticle& p = tank.m_vParticles[tank.Allocate()];
    p.m_v3Position = qCVec3(2, 0, 0);
    qSParticleUpdateContext context;
    context.m_pTank = &tank;
    qSTime time;
    const auto previous = qC3dParticleEffectorFadeNearCam::GetEyeSource();
    qC3dParticleEffectorFadeNearCam::SetEyeSource(nullptr);
    fade.Update(context, time);
    EXPECT_EQ(p.m_afColor[3], 1.0f);
    qC3dParticleEffectorFadeNearCam::SetEyeSource(&EyeAtOrigin);
    fade.Update(context, time);
    EXPECT_NEAR(p.m_afColor[3], 0.5f, 1e-6f);
    qC3dParticleEffectorFadeNearCam::SetEyeSource(previous);
    fade.SetSettings(nullptr);
}

// The eye the effector uses by default: the camera the scene's camera context writes, in the
// holder's frame; nothing without a scene or without a camera context.
TEST(ParticleEffectorFadeNearCam, DefaultEyeIsTheSceneCamera)
{
    EnsureMetaStarted();
    qC3dParticleEffectorFadeNearCamSettings settings;
    qC3dParticleEffectorFadeNearCam fade;
    fade.SetSettings(&settings);
    const auto source = qC3dParticleEffectorFadeNearCam::GetEyeSource();
    ASSERT_NE(source, nullptr);
    qSParticleUpdateContext context;
    qCVec3 eye;
    EXPECT_FALSE(source(context, eye));
    qCGameScene scene;
    context.m_pScene = &scene;
    EXPECT_FALSE(source(context, eye));
    auto* cameras = scene.CreateContext<qCCameraSceneContext>();
    ASSERT_EQ(scene.GetCameraContext(), cameras);
    qCCamera camera;
    camera.SetEye(qCVec3(0, 0, 5));
    camera.SetTarget(qCVec3(0, 0, 0));
    cameras->SetOutputCamera(&camera);
    ASSERT_TRUE(source(context, eye));
    EXPECT_NEAR(eye.m_fZ, 5.0f, 1e-5f);

    // Through Update: a particle 2 m from the eye halfway between 1 and 3 m.
    qCParticleTank tank;
    qSParticle& p = tank.m_vParticles[tank.Allocate()];
    p.m_v3Position = qCVec3(0, 0, 3);
    context.m_pTank = &tank;
    fade.Update(context, qSTime{});
    EXPECT_NEAR(p.m_afColor[3], 0.5f, 1e-5f);
    cameras->SetOutputCamera(nullptr);
    fade.SetSettings(nullptr);
}

// On a node at (10, 0, 0) with the camera at (0, 0, 5): local particles see the eye in the node's
// frame, (-10, 0, 5); world-space ones (simulation matrix = the node's world matrix) see the world
// eye (0, 0, 5), not the eye with the node's matrix taken out twice, (-20, 0, 5).
TEST(ParticleEffectorFadeNearCam, TheEyeIsInTheParticlesSpace)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    auto* node = new qCBasic3dGraphNode;
    graph.GetRoot().AddChild(node);
    node->SetTranslation(qCVec3(10, 0, 0));
    node->UpdateTransformNow();
    auto* holder = new qCPartHolder3dObject;
    node->Attach3dObject(holder);
    // The scene's output camera at (0, 0, 5), for as long as the scope lasts.
    struct SSceneCamera
    {
        SSceneCamera()
        {
            m_oCamera.SetEye(qCVec3(0, 0, 5));
            m_pCameras->SetOutputCamera(&m_oCamera);
        }
        ~SSceneCamera() { m_pCameras->SetOutputCamera(nullptr); }
        qCGameScene m_oScene;
        qCCameraSceneContext* m_pCameras = m_oScene.CreateContext<qCCameraSceneContext>();
        qCCamera m_oCamera;
    } camera;
    qSParticleUpdateContext context;
    context.m_pScene = &camera.m_oScene;
    context.m_pHolder = holder;
    const auto source = qC3dParticleEffectorFadeNearCam::GetEyeSource();
    qCVec3 eye;
    ASSERT_TRUE(source(context, eye));
    EXPECT_NEAR((eye - qCVec3(-10, 0, 5)).GetNorm(), 0.0f, 1e-5f);
    context.m_mSimulation = node->GetWorldMatrix();
    ASSERT_TRUE(source(context, eye));
    EXPECT_NEAR((eye - qCVec3(0, 0, 5)).GetNorm(), 0.0f, 1e-5f);
}

TEST(ParticleEffectorFadeNearCam, StoredFormAndRegistration)
{
    EnsureMetaStarted();
    qC3dParticleEffectorFadeNearCamSettings settings;
    settings.m_oFadeInterval.Set(0.5f, 4.0f);
    settings.m_bActive = false;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeObject(settings, nullptr));
    qC3dParticleEffectorFadeNearCamSettings back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeObject(back, nullptr));
    EXPECT_FALSE(back.m_bActive);
    EXPECT_EQ(back.m_oFadeInterval.m_fMax, 4.0f);

    qIMetaClass* meta = FindMetaClassById(0x0C16074Du);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Fade Near Cam");
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 0u);
    EXPECT_EQ(back.GetRuntimeMetaClass()->GetTypeId(), 0x0C16074Cu);
}
} // namespace ParticleEffectorFadeNearCamTest
