/*
 * Drives a particle effect component without a running game: through a scene, through debug
 * drawing and through an older stored form. The component has an effect and a node only between
 * OnEnterScene and OnExitScene, so the tests fill its settings before entering and expect null
 * pointers outside. Emission is seen by counting particles in the effect's tank, drawing by a
 * renderer that records its calls, and loading by editing the saved records before they are read
 * back.
 */
#include "effects/particles/GoCptParticleEffect.h"
#include "game_framework/GameScene.h"
#include "game_framework/GoDebugDrawParams.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The settings list is handed the new emitter and no caller disposes of it; the returned pointer
// only serves to set more fields before the component enters a scene.
qC3dParticleEmitterSettings* AddBurstEmitter(qC3dParticleEffectSetting& settings, u32 burst)
{
    auto* emitter =
        static_cast<qC3dParticleEmitterSettings*>(qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance());
    emitter->m_uEmissionBurst = burst;
    settings.m_oEmitters.AddSettings(emitter);
    return emitter;
}
} // namespace

TEST(GoCptParticleEffect, LivesInTheSceneAndEmitsOnRequestOnly)
{
    EnsureMetaStarted();
    qCGameScene scene;
    scene.GetSceneGraph().InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    qCGoCptParticleEffect cpt;
    AddBurstEmitter(cpt.m_oParticleSetting, 20);
    cpt.Play(); // outside a scene: nothing
    cpt.UiTestEmitOneFrame();
    EXPECT_EQ(cpt.GetEffect(), nullptr);
    qCBox3 bounds;
    cpt.GetBounds(bounds);
    EXPECT_TRUE(bounds.IsInverted());

    // The component has a scene but no game object here; the effect still appears in OnEnterScene,
    // idle and unregistered until something is emitted.
    cpt.SetGameAndScene(nullptr, &scene);
    cpt.OnEnterScene();
    ASSERT_NE(cpt.GetEffect(), nullptr);
    EXPECT_EQ(cpt.GetNode()->GetParent(), &scene.GetSceneGraph().GetRoot());
    EXPECT_EQ(cpt.GetEffect()->m_pUser, &scene);
    EXPECT_FALSE(cpt.GetEffect()->IsEmitting());
    EXPECT_FALSE(cpt.GetEffect()->IsRegistered());
    EXPECT_EQ(cpt.GetEffect()->m_oEmitterPool.GetCount(), 1u);

    // "Emit one" twice: two start bursts.
    cpt.UiTestEmitOneFrame();
    cpt.UiTestEmitOneFrame();
    EXPECT_EQ(cpt.GetEffect()->GetTank().GetCount(), 40u);
    EXPECT_TRUE(cpt.GetEffect()->IsRegistered());

    // Play fires the start burst once more on top of the particles already there: 40 + 20 = 60.
    cpt.Play();
    EXPECT_TRUE(cpt.GetEffect()->IsEmitting());
    EXPECT_EQ(cpt.GetEffect()->GetTank().GetCount(), 60u);
    cpt.StopEmitting();
    EXPECT_FALSE(cpt.GetEffect()->IsEmitting());

    // A transform places the node by its translation and rotation; a scale in it is not taken.
    qCMatrix4 placed = qCMatrix4::Identity;
    // The rotation is the identity, so the checks see only the translation arriving and the node's
    // scale staying at 1 despite the 2 in the matrix.
    placed.SetRotationScale(qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f), qCVec3(2.0f, 2.0f, 2.0f));
    placed.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
    cpt.SetTransform(placed);
    EXPECT_EQ(cpt.GetNode()->GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(cpt.GetNode()->GetScale(), qCVec3(1.0f, 1.0f, 1.0f));

    cpt.OnExitScene();
    EXPECT_EQ(cpt.GetEffect(), nullptr);
    EXPECT_EQ(cpt.GetNode(), nullptr);
    // An effect that has left must not leave a step behind in the scene graph.
    EXPECT_EQ(scene.GetSceneGraph().GetLocalSteps().GetStepCount(), 0u);
}

namespace
{
// The emitter icons and spheres an editor view is given.
class CEmitterDrawRecorder : public qCImRenderer
{
public:
    void DrawIcon(const qCTStringRef<qChar>&, const qCVec3& at, const qSImDrawParams&) override { m_vIcons.push_back(at); }
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams&) override { m_vRadii.push_back(sphere.m_fRadius); }
    std::vector<qCVec3> m_vIcons;
    std::vector<f32> m_vRadii;
};
} // namespace

// Drawn by its owner, the component shows its effect's emitters (a point emitter of random radius
// 0.5: its icon at the node and its sphere); outside a scene there is no effect and nothing to draw.
TEST(GoCptParticleEffect, DebugDrawShowsTheEffectsEmitters)
{
    EnsureMetaStarted();
    qCGameScene scene;
    scene.GetSceneGraph().InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    qCGoCptParticleEffect cpt;
    // A burst of 0 is enough, since the drawing shows emitters and not particles.
    qC3dParticleEmitterSettings* emitter = AddBurstEmitter(cpt.m_oParticleSetting, 0);
    emitter->m_eShapeType = EmitterShape_Point;
    emitter->m_fRandomRadius = 0.5f;
    CEmitterDrawRecorder outside;
    cpt.DebugDraw(&outside, qSGoDebugDrawParams{});
    EXPECT_TRUE(outside.m_vIcons.empty());

    cpt.SetGameAndScene(nullptr, &scene);
    cpt.OnEnterScene();
    qCMatrix4 placed = qCMatrix4::Identity;
    placed.SetTranslation(qCVec3(4.0f, 0.0f, 0.0f));
    cpt.SetTransform(placed);
    // No frame runs in this test, so the node's transform is brought up to date by hand before the
    // drawing uses it.
    cpt.GetNode()->UpdateTransformNow();
    CEmitterDrawRecorder drawn;
    cpt.DebugDraw(&drawn, qSGoDebugDrawParams{});
    ASSERT_EQ(drawn.m_vIcons.size(), 1u);
    EXPECT_EQ(drawn.m_vIcons[0], qCVec3(4.0f, 0.0f, 0.0f));
    // The sphere is searched for among all recorded radii, so further spheres do not fail the
    // test; 0.5 is exact in a float, so plain equality works.
    EXPECT_NE(std::find(drawn.m_vRadii.begin(), drawn.m_vRadii.end(), 0.5f), drawn.m_vRadii.end());
    // With a null renderer the call only has to return; nothing is recorded to check.
    cpt.DebugDraw(nullptr, qSGoDebugDrawParams{});
    cpt.OnExitScene();
}

TEST(GoCptParticleEffect, MinorZeroFilesHoldAFlagAndAValueBeforeTheSettings)
{
    EnsureMetaStarted();
    qCGoCptParticleEffect cpt;
    AddBurstEmitter(cpt.m_oParticleSetting, 3);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&cpt, "Component"));
    const u64 settingsId = qC3dParticleEffectSetting::GetStaticMetaClass()->GetTypeId();
    // The settings object is found by its type id, because the two old records belong directly in
    // front of it. Inserting them there turns a current recording into the older layout.
    auto at = std::find_if(records.begin(), records.end(),
                           [&](const CRecord& r) { return r.m_cKind == 'O' && r.m_uValue == settingsId; });
    ASSERT_NE(at, records.end());
    CRecord value;
    value.m_cKind = 'F';
    value.m_fValue = 2.5f;
    records.insert(at, {MakeRecordU('B', 1), value});

    qCGoCptParticleEffect old;
    CRecordingLoader loader(records);
    // The loader takes the layout from this file version, here 1.0. Without the entry nothing
    // would tell it that two extra records come before the settings.
    loader.m_FileVersions[qCGoCptParticleEffect::GetStaticMetaClass()->GetTypeId()] = qSClassInfo{1, 0};
    ASSERT_TRUE(loader.SerializeRoot(&old, "Component"));
    // One emitter with its burst of 3 shows that the reader passed both extra records and stayed
    // in step.
    ASSERT_EQ(old.m_oParticleSetting.m_oEmitters.GetCount(), 1u);
    EXPECT_EQ(static_cast<qC3dParticleEmitterSettings*>(old.m_oParticleSetting.m_oEmitters.GetSettings(0))->m_uEmissionBurst,
              3u);
}
