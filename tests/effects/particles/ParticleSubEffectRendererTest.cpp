// The sub-effect particle renderer: a child effect per particle slot, placed at its particle and
// given its colour, rebound by particle id when a slot is reused, stopped when its particle dies,
// handed the settings again when they are applied again, released by a clearing reset; its
// settings' stored versions; the level seeds of the point-light, sub-effect and mesh settings.
#include "effects/particles/ParticleSubEffectRenderer.h"

#include "effects/LevelSeedsTestSupport.h"
#include "effects/PartHolder3dObject.h"
#include "effects/StoredVersionsTestSupport.h"
#include "effects/particles/ParticleEmitter.h"
#include "effects/particles/ParticleLightRenderer.h"
#include "effects/particles/ParticleMeshRenderer.h"
#include "effects/particles/VisualEffectParticle.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "partitioning/NullPartitioner.h"
#include "render/particles/ParticleTank.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct CSubScene
{
    CSubScene()
    {
        EnsureMetaStarted();
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_pNode = new qCBasic3dGraphNode;
        m_oGraph.GetRoot().AddChild(m_pNode);
        m_pNode->Attach3dObject(&m_oHolder);
        auto* emitter = static_cast<qC3dParticleEmitterSettings*>(
            qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance());
        emitter->m_uEmissionBurst = 3;
        emitter->m_fEmissionRate = 0.0f;
        m_oSettings.m_oSubEffect.m_oEmitters.AddSettings(emitter);
        m_oRenderer.SetSettings(&m_oSettings);
        m_oContext.m_pTank = m_oHolder.GetTank();
        m_oContext.m_pHolder = &m_oHolder;
    }
    ~CSubScene()
    {
        m_oRenderer.ReleaseChildren();
        m_pNode->Detach3dObject(&m_oHolder);
        m_oRenderer.SetSettings(nullptr);
    }
    qSParticle& AddParticle(const qCVec3& at)
    {
        qSParticle& p = *m_oHolder.GetParticle(u32(m_oHolder.AddParticle(at, 0.5f)));
        p.m_fLife = 1.0f;
        p.m_v3At = qCVec3(0, 1, 0);
        p.m_v3Up = qCVec3(0, 0, 1);
        return p;
    }
    void Update() { m_oRenderer.Update(m_oContext, qSTime{}); }
    qCSubParticleEmitter& Child(u32 i) { return *m_oRenderer.m_vpChildren[i]; }

    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qCPartHolder3dObject m_oHolder;
    qC3dSubParticleRendererSettings m_oSettings;
    qC3dSubParticleRenderer m_oRenderer;
    qSParticleUpdateContext m_oContext;
};
} // namespace

TEST(ParticleSubEffectRenderer, ChildEffectsFollowTheirParticles)
{
    CSubScene scene;
    qSParticle& first = scene.AddParticle(qCVec3(1, 2, 3));
    first.m_afColor[1] = 0.0f;
    scene.AddParticle(qCVec3(-1, 0, 0));
    scene.Update();
    ASSERT_EQ(scene.m_oRenderer.m_vpChildren.GetCount(), 2u);
    qCSubParticleEmitter& child = scene.Child(0);
    EXPECT_EQ(child.m_uParticleId, first.m_uId);
    EXPECT_EQ(child.m_oNode.GetParent(), &scene.m_oGraph.GetRoot());
    EXPECT_EQ(child.m_oNode.GetTranslation(), qCVec3(1, 2, 3));
    EXPECT_EQ(child.m_oNode.GetScale(), qCVec3(1, 1, 1)); // twice the half size 0.5
    EXPECT_EQ(child.m_oEffect.m_oParentColor, qCColor(1, 0, 1, 1));
    EXPECT_TRUE(child.m_oEffect.IsEmitting());
    EXPECT_TRUE(child.m_oEffect.IsRegistered());
    EXPECT_EQ(child.m_oEffect.GetSettings(), &scene.m_oSettings.m_oSubEffect);
    EXPECT_EQ(child.m_oEffect.GetTank().GetCount(), 3u); // the child's burst
    EXPECT_FALSE(scene.m_oRenderer.DrawsParticles());

    // Applying the same settings again hands them to every child and makes none.
    scene.m_oRenderer.SetSettings(&scene.m_oSettings);
    EXPECT_EQ(scene.m_oRenderer.m_vpChildren.GetCount(), 2u);
    EXPECT_EQ(child.m_oEffect.GetSettings(), &scene.m_oSettings.m_oSubEffect);

    // A dead particle's child stops emitting and keeps its particles (no clear on death) ...
    first.m_fLife = 0.0f;
    scene.Update();
    EXPECT_FALSE(scene.Child(0).m_oEffect.IsEmitting());
    EXPECT_EQ(scene.Child(0).m_oEffect.GetTank().GetCount(), 3u);
    // ... and a new particle in its slot gets a new child, the old one still running its
    // particles: it moves past the slots and follows nothing.
    const qCSubParticleEmitter* old = &scene.Child(0);
    first.m_fLife = 1.0f;
    first.m_uId += 1000;
    scene.Update();
    ASSERT_EQ(scene.m_oRenderer.m_vpChildren.GetCount(), 3u);
    EXPECT_EQ(scene.Child(0).m_uParticleId, first.m_uId);
    EXPECT_TRUE(scene.Child(0).m_oEffect.IsEmitting());
    EXPECT_EQ(&scene.Child(2), old);
    EXPECT_EQ(scene.Child(2).m_uParticleId, 0u);

    // With clear on death the child drops its particles.
    scene.m_oSettings.m_bClearOnDeath = true;
    first.m_fLife = 0.0f;
    scene.Update();
    EXPECT_EQ(scene.Child(0).m_oEffect.GetTank().GetCount(), 0u);

    // A clearing reset leaves no children; the next update builds them again.
    scene.m_oRenderer.Reset(false);
    EXPECT_EQ(scene.m_oRenderer.m_vpChildren.GetCount(), 3u);
    scene.m_oRenderer.Reset(true);
    EXPECT_TRUE(scene.m_oRenderer.m_vpChildren.IsEmpty());
    scene.Update();
    EXPECT_EQ(scene.m_oRenderer.m_vpChildren.GetCount(), 2u);
    qC3dSubParticleRenderer copy(scene.m_oRenderer);
    EXPECT_TRUE(copy.m_vpChildren.IsEmpty());
    copy.SetSettings(nullptr);
}

// A pre-warmed child ages its tank once more after its own last refresh: the renderer gives the
// child holder the tank's box again, in the world where the child's node stands.
TEST(ParticleSubEffectRenderer, PreWarmedChildHolderTakesItsTanksBox)
{
    CSubScene scene;
    auto* emitter =
        static_cast<qC3dParticleEmitterSettings*>(scene.m_oSettings.m_oSubEffect.m_oEmitters.m_vpSettings[0]);
    emitter->m_v2LifeTime = qCVec2(1.0f, 1.0f);
    emitter->m_fEmissionRate = 30.0f;
    emitter->m_v3SpeedMean = qCVec3(0.0f, 2.0f, 0.0f);
    emitter->m_v3SpeedBias = qCVec3(0.0f, 0.0f, 0.0f);
    scene.m_oSettings.m_oSubEffect.m_bPreWarm = true;
    scene.AddParticle(qCVec3(4, 0, 0));
    scene.Update();
    ASSERT_EQ(scene.m_oRenderer.m_vpChildren.GetCount(), 1u);
    qC3dParticleEffect& effect = scene.Child(0).m_oEffect;
    ASSERT_NE(effect.GetTank().GetCount(), 0u);
    qCParticleTank& tank = effect.GetTank();
    tank.RecomputeBox();
    const qCBox3& local = effect.GetHolder().GetLocalBox();
    EXPECT_EQ(local.m_v3Min, tank.m_oBox.m_v3Min);
    EXPECT_EQ(local.m_v3Max, tank.m_oBox.m_v3Max);
    // The child's node stands at its particle, 4 m along x: so does its world box.
    EXPECT_GE(effect.GetHolder().GetWorldBox().m_v3Min.m_fX, 3.0f);
}

TEST(ParticleSubEffectRendererSettings, StoredVersions)
{
    EnsureMetaStarted();
    qC3dSubParticleRendererSettings written;
    written.m_bClearOnDeath = true;
    written.m_oSubEffect.m_uRandomSeed = 5;
    for (u32 minor : {0u, 1u, 2u, 3u})
    {
        qC3dSubParticleRendererSettings read;
        ASSERT_TRUE(ReadBackAtVersion(written, read, minor, minor)) << minor;
        EXPECT_EQ(read.m_oSubEffect.m_uRandomSeed, 5u) << minor;
        EXPECT_EQ(read.m_bClearOnDeath, minor == 3) << minor;
    }
}

// Writes the level text and binary seeds of the point-light, sub-effect and mesh renderer settings
// at each stored version (Q_SEED_DIR: the fuzz corpus folder): a VFX object whose particle entry
// holds all three, the sub-effect's child with an emitter of its own, each read back.
TEST(ParticleRendererSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const auto fill = [](qCGameLevel& level) {
        auto* settingsGo = new qCVFxSettingsGo;
        settingsGo->SetName("Settings"_qs);
        auto* particles = static_cast<qCVisualEffectParticleSetting*>(
            qCVisualEffectParticleSetting::GetStaticMetaClass()->CreateInstance());
        particles->m_sName = "VFX Sparks"_qs;
        qC3dParticleEffectSetting& effect = particles->m_oEffectSetting;
        effect.m_oEmitters.AddSettings(static_cast<qIRsSettings*>(
            qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance()));
        auto* lights = static_cast<qC3dLightParticleRendererSettings*>(
            qC3dLightParticleRendererSettings::GetStaticMetaClass()->CreateInstance());
        lights->m_iMaxLights = 4;
        lights->m_fRadiusScale = 3.0f;
        effect.m_oRenderers.AddSettings(lights);
        auto* sub = static_cast<qC3dSubParticleRendererSettings*>(
            qC3dSubParticleRendererSettings::GetStaticMetaClass()->CreateInstance());
        sub->m_bClearOnDeath = true;
        sub->m_oSubEffect.m_oEmitters.AddSettings(static_cast<qIRsSettings*>(
            qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance()));
        effect.m_oRenderers.AddSettings(sub);
        auto* meshes = static_cast<qI3dMeshParticleRendererSettings*>(
            qI3dMeshParticleRendererSettings::GetStaticMetaClass()->CreateInstance());
        meshes->m_v3RotationAxis = qCVec3(0.0f, 1.0f, 0.0f);
        meshes->m_v3Scale = qCVec3(1.0f, 2.0f, 1.0f);
        meshes->m_oColorParam.SetNameString(qCTString<qChar>("u_tint"));
        meshes->m_aiOverrideModes[1] = 1;
        effect.m_oRenderers.AddSettings(meshes);
        qCScheduledVfxSettings& settings = settingsGo->GetSettings();
        settings.m_oSetting.AddSettings(particles);
        auto* control = new qCVfxControlCineBloc;
        control->m_sVfxName = "VFX Sparks"_qs;
        settings.m_oCine.AddBloc(control);
        level.AddGameObject(settingsGo);
        auto* instance = new qCVFxGo;
        instance->SetName("Instance"_qs);
        instance->m_pSettings.SetPath("level:Settings"_qs);
        instance->m_bPlayOnStart = true;
        level.AddGameObject(instance);
    };
    WriteLevelSeedVersions(dir, qC3dLightParticleRendererSettings::GetStaticMetaClass(),
                           "Scene_Particles_LightRenderer", fill);
    WriteLevelSeedVersions(dir, qC3dSubParticleRendererSettings::GetStaticMetaClass(),
                           "Scene_Particles_SubEffectRenderer", fill);
    WriteLevelSeedVersions(dir, qI3dMeshParticleRendererSettings::GetStaticMetaClass(),
                           "Scene_Particles_MeshRenderer", fill);
}
