#include "effects/particles/VisualEffectParticle.h"
#include "effects/LevelSeedsTestSupport.h"
#include "effects/trails/TrailParticleRenderer.h"
#include "effects/particles/BasicParticleHolderGo.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "effects/ParticleEffector.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace
{
qSTime ElapsedTime(f32 dt)
{
    qSTime t;
    t.m_fElapsed = dt;
    return t;
}

// A particle visual effect with one emitter (a burst of 5, 10 a second, 1 s of life) on a node.
struct CVfxFixture
{
    CVfxFixture()
    {
        EnsureMetaStarted();
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_oGraph.GetRoot().AddChild(&m_oNode);
        auto* emitter = static_cast<qC3dParticleEmitterSettings*>(
            qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance());
        emitter->m_uEmissionBurst = 5;
        emitter->m_fEmissionRate = 10.0f;
        emitter->m_v2LifeTime = qCVec2(1.0f, 1.0f);
        m_oSettings.m_oEffectSetting.m_oEmitters.AddSettings(emitter);
        m_oEffect.SetSettings(&m_oSettings);
        m_oEffect.Attach(&m_oNode);
    }
    ~CVfxFixture()
    {
        m_oEffect.Detach();
        m_oEffect.SetSettings(nullptr);
        m_oNode.RemoveFromParent();
    }
    u32 Count() { return m_oEffect.GetEffect().GetTank().GetCount(); }
    void Step(f32 dt) { m_oEffect.GetEffect()._UpdateStep(ElapsedTime(dt)); }

    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode m_oNode;
    qCVisualEffectParticleSetting m_oSettings;
    qCVisualEffectParticle m_oEffect;
};
} // namespace

TEST(VisualEffectParticle, PlaysPausesAndStopsItsParticleEffect)
{
    CVfxFixture f;
    EXPECT_EQ(f.m_oSettings.GetRuntimeMetaClass(), qCVisualEffectParticle::GetStaticMetaClass());
    EXPECT_FALSE(f.m_oEffect.IsAlive());
    f.m_oEffect.Start(ElapsedTime(0.0f));
    EXPECT_TRUE(f.m_oEffect.GetEffect().IsEmitting());
    EXPECT_TRUE(f.m_oEffect.IsAlive());
    EXPECT_EQ(f.Count(), 5u);
    // Playing an emitting effect again only starts it again: a new burst.
    f.m_oEffect.Start(ElapsedTime(0.0f));
    EXPECT_EQ(f.Count(), 10u);

    // Paused: no emission, no ageing; resumed: emission as before.
    f.m_oEffect.SetPaused(true);
    EXPECT_FALSE(f.m_oEffect.GetEffect().IsEmitting());
    f.Step(2.0f);
    EXPECT_EQ(f.Count(), 10u);
    f.m_oEffect.SetPaused(false);
    EXPECT_TRUE(f.m_oEffect.GetEffect().IsEmitting());

    // A stop that lets the particles live on: alive until the last one died.
    f.m_oEffect.Stop(false);
    EXPECT_TRUE(f.m_oEffect.IsAlive());
    for (u32 i = 0; i < 30 && f.m_oEffect.IsAlive(); ++i)
        f.Step(0.1f);
    EXPECT_FALSE(f.m_oEffect.IsAlive());
    EXPECT_EQ(f.Count(), 0u);
}

TEST(VisualEffectParticleSetting, BoundsAreTheUnionOfAllItsEmitters)
{
    EnsureMetaStarted();
    qCVisualEffectParticleSetting setting;
    auto addBox = [&](const qCVec3& min, const qCVec3& max) {
        auto* emitter = static_cast<qC3dParticleEmitterSettings*>(
            qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance());
        emitter->m_eShapeType = EmitterShape_Box;
        emitter->m_oBox = qCBox3(min, max);
        setting.m_oEffectSetting.m_oEmitters.AddSettings(emitter);
    };
    qCMatrix4 caller = qCMatrix4::Identity;
    caller.SetTranslation(qCVec3(10, 0, 0));
    addBox(qCVec3(-1, -1, -1), qCVec3(1, 1, 1));
    qCOBox3 one;
    setting.ComputeBounds(caller, one);
    EXPECT_EQ(one.m_m4Transform.GetTranslation(), qCVec3(10, 0, 0));
    EXPECT_EQ(one.m_b3Box.m_v3Min, qCVec3(-1, -1, -1));
    EXPECT_EQ(one.m_b3Box.m_v3Max, qCVec3(1, 1, 1));

    addBox(qCVec3(2, 0, 0), qCVec3(3, 4, 5));
    // Several: each box carried by the caller's matrix, united, with the identity beside it.
    qCOBox3 both;
    setting.ComputeBounds(caller, both);
    EXPECT_EQ(both.m_m4Transform.GetTranslation(), qCVec3(0, 0, 0));
    EXPECT_EQ(both.m_b3Box.m_v3Min, qCVec3(9, -1, -1));
    EXPECT_EQ(both.m_b3Box.m_v3Max, qCVec3(13, 4, 5));
}

TEST(VisualEffectParticleSetting, StoresItsNameAndEffect)
{
    EnsureMetaStarted();
    qCVisualEffectParticleSetting s;
    s.m_sName = "Fountain"_qs;
    s.m_oEffectSetting.m_uRandomSeed = 114;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeObject(s, nullptr));
    qCVisualEffectParticleSetting back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeObject(back, nullptr));
    EXPECT_EQ(loader.GetPosition(), records.size());
    EXPECT_TRUE(back.m_sName == qCTString<qChar>("Fountain"));
    EXPECT_EQ(back.m_oEffectSetting.m_uRandomSeed, 114u);
}

namespace ParticleSeeds
{
// Settings live in memory-manager blocks, as their groups free them.
template <class T>
T* Make()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

// A VFX settings object playing a particle fountain (a general point emitter, the four older
// emitters, one billboard renderer, the effector given), and an instance of it.
void AddSeedObjects(qCGameLevel& level, qIRsSettings* effector = nullptr, qIRsSettings* renderer = nullptr)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("Settings"_qs);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    auto* particles = Make<qCVisualEffectParticleSetting>();
    particles->m_sName = "VFX Fountain"_qs;
    qC3dParticleEffectSetting& effect = particles->m_oEffectSetting;
    effect.m_bPreWarm = true;
    effect.m_uRandomSeed = 7;
    effect.m_eSimulationSpace = ParticleSpace_World;
    auto* emitter = Make<qC3dParticleEmitterSettings>();
    emitter->m_uEmissionBurst = 20;
    emitter->m_fEmissionRate = 60.0f;
    effect.m_oEmitters.AddSettings(emitter);
    auto* point = Make<qC3dParticleEmitterPointSettings>();
    point->m_fRandomRadius = 0.5f;
    point->m_bInterpolateBetweenFrames = true;
    effect.m_oEmitters.AddSettings(point);
    auto* sphere = Make<qC3dParticleEmitterSphereSettings>();
    sphere->m_v3Speed = qCVec3(2.0f, 0.0f, 1.0f);
    effect.m_oEmitters.AddSettings(sphere);
    effect.m_oEmitters.AddSettings(Make<qC3dParticleEmitterBoxSettings>());
    auto* cylinder = Make<qC3dParticleEmitterCylinderSettings>();
    cylinder->m_bCorrolarPosition = true;
    effect.m_oEmitters.AddSettings(cylinder);
    auto* billboard = Make<qI3dBillboardParticleRendererSettings>();
    billboard->m_bMaxDistanceEnabled = true;
    billboard->m_fMaxDistance = 40.0f;
    billboard->m_eOrientType = qSParticleOrientType::UpFaceCamera;
    effect.m_oRenderers.AddSettings(billboard);
    if (effector)
        effect.m_oEffectors.AddSettings(effector);
    if (renderer)
        effect.m_oRenderers.AddSettings(renderer);
    settings.m_oSetting.AddSettings(particles);
    auto* control = new qCVfxControlCineBloc;
    control->m_sVfxName = "VFX Fountain"_qs;
    settings.m_oCine.AddBloc(control);
    level.AddGameObject(settingsGo);
    auto* instance = new qCVFxGo;
    instance->SetName("Instance"_qs);
    instance->m_pSettings.SetPath("level:Settings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
    // A particle holder whose tank keeps three particles in the file.
    auto* holder = new qCBasicParticleHolderGo;
    holder->m_oHolder.AddParticle(qCVec3(0.0f, 1.0f, 0.0f), 0.25f);
    holder->m_oHolder.AddParticle(qCVec3(0.5f, 2.0f, 0.0f), 0.25f);
    holder->m_oHolder.AddParticle(qCVec3(-0.5f, 3.0f, 1.0f), 0.5f);
    holder->m_oHolder.SetParticleMargin(0.5f);
    holder->m_oNode.SetPosition(qCVec3(2.0f, 0.0f, -3.0f));
    level.AddGameObject(holder);
}

// Writes the level text and binary seeds of every stored version of the particle effect settings,
// the renderer settings, the emitter settings (base and general) and the older point and sphere
// emitters (the box and the cylinder have one) (Q_SEED_DIR: the fuzz corpus folder), each read
// back. Every seed holds a particle holder with its tank, whose two versions share one layout and
// whose version the file does not carry.
TEST(ParticleSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const std::pair<const qIMetaClass*, const char*> classes[] = {
        {qC3dParticleEffectSetting::GetStaticMetaClass(), "ParticleEffectSetting"},
        {qI3dParticleRendererSetting::GetStaticMetaClass(), "ParticleRendererSetting"},
        {qI3dBillboardParticleRendererSettings::GetStaticMetaClass(), "BillboardRendererSettings"},
        {qC3dParticleEmitterPointSettings::GetStaticMetaClass(), "PointEmitterSettings"},
        {qC3dParticleEmitterSphereSettings::GetStaticMetaClass(), "SphereEmitterSettings"},
        {qI3dParticleEmitterSetting::GetStaticMetaClass(), "ParticleEmitterSetting"},
        {qC3dParticleEmitterSettings::GetStaticMetaClass(), "GeneralEmitterSettings"},
    };
    for (const auto& [meta, label] : classes)
        WriteLevelSeedVersions(dir, meta, std::string("Scene_Particles_") + label,
                               [](qCGameLevel& level) { AddSeedObjects(level); });
}

// Writes the level text and binary seeds of every particle effector settings class at each of its
// stored versions (Q_SEED_DIR: the fuzz corpus folder), its defaults in the fountain of the
// particle seeds, each read back.
TEST(ParticleSeeds, DISABLED_WriteEffectorFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCTVector<qIMetaClass*> classes;
    CollectMetaClassesOfKind(qI3dParticleEffectorSetting::GetStaticMetaClass(), classes, false);
    ASSERT_GE(classes.GetCount(), 30u);
    for (qIMetaClass* cmeta : classes)
    {
        const qIMetaClass* meta = cmeta;
        std::string label = meta->GetName().CStr();
        for (const char* prefix : {"qC3dParticleEffector", "qC3dParticle"})
            if (label.rfind(prefix, 0) == 0)
            {
                label = label.substr(std::string(prefix).size());
                break;
            }
        WriteLevelSeedVersions(dir, meta, "Scene_Particles_Effector_" + label, [meta](qCGameLevel& level) {
            AddSeedObjects(level, static_cast<qIRsSettings*>(meta->CreateInstance()));
        });
    }
}
// Writes the level text and binary seeds of the particle trail renderer settings at each stored
// version (Q_SEED_DIR), each read back. The simple trail renderer settings it embeds from 1.2 have
// one version: the 1.2 seed holds it.
TEST(ParticleSeeds, DISABLED_WriteTrailRendererFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    WriteLevelSeedVersions(dir, qC3dTrailParticleRendererSettings::GetStaticMetaClass(),
                           "Scene_Particles_TrailParticleRenderer", [](qCGameLevel& level) {
                               auto* trails = Make<qC3dTrailParticleRendererSettings>();
                               trails->m_fSegmentLengthMax = 0.1f;
                               trails->m_fPersistence = 0.5f;
                               trails->m_fSizeFactor = 2.0f;
                               trails->m_oTrailSettings.m_bCameraFacing = false;
                               trails->m_oTrailSettings.m_v3Axis = qCVec3(0.0f, 0.0f, 1.0f);
                               AddSeedObjects(level, nullptr, trails);
                           });
}
} // namespace ParticleSeeds

// Writes a level of many particle holders whose tanks keep two particles each, in both level
// forms (Q_SEED_DIR: the fuzz corpus folder), read back: mutated counts then claim particles the
// rest of the file cannot hold, in many tanks at once.
TEST(ParticleSeeds, DISABLED_WriteManyTanksFuzzSeed)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    for (u32 i = 0; i < 64; ++i)
    {
        auto* holder = new qCBasicParticleHolderGo;
        holder->m_oHolder.AddParticle(qCVec3(f32(i), 1.0f, 0.0f), 0.25f);
        holder->m_oHolder.AddParticle(qCVec3(f32(i), 2.0f, 0.0f), 0.25f);
        level.AddGameObject(holder);
    }
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const std::string text = std::string(dir) + "/LevelTextFuzz/ParticleTank_ManySmallTanks";
    const std::string binary = std::string(dir) + "/LevelBinaryFuzz/ParticleTank_ManySmallTanks";
    ASSERT_TRUE(WriteLevelTextFile(&level, text.c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, binary.c_str(), false, &identifier, &links));
    qCGameLevel fromText, fromBinary;
    EXPECT_TRUE(ReadLevelTextFile(&fromText, text.c_str(), nullptr, nullptr));
    EXPECT_TRUE(ReadLevelBinaryFile(&fromBinary, binary.c_str(), nullptr, nullptr));
}
