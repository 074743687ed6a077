#include "effects/particles/ParticleEffect.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
qSTime At(f32 dt, f32 total = 0.0f)
{
    qSTime t;
    t.m_fElapsed = dt;
    t.m_fTotal = total;
    return t;
}

qC3dParticleEmitterSettings* AddEmitter(qC3dParticleEffectSetting& settings)
{
    auto* emitter =
        static_cast<qC3dParticleEmitterSettings*>(qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance());
    settings.m_oEmitters.AddSettings(emitter);
    return emitter;
}

// An effect on a node of a graph, with one point emitter.
struct CEffectFixture
{
    CEffectFixture()
    {
        EnsureMetaStarted();
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_pNode = new qCBasic3dGraphNode;
        m_oGraph.GetRoot().AddChild(m_pNode);
        m_pEmitter = AddEmitter(m_oSettings);
        m_pEmitter->m_uEmissionBurst = 20;
        m_pEmitter->m_fEmissionRate = 60.0f;
        m_pEmitter->m_v2LifeTime = qCVec2(1.5f, 1.5f);
        m_pEmitter->m_v3SpeedMean = qCVec3(0, 3, 0);
    }
    ~CEffectFixture()
    {
        m_oEffect.Detach();
        m_oEffect.SetSettings(nullptr);
        m_pNode->RemoveFromParent();
        delete m_pNode;
    }
    void Play()
    {
        m_oEffect.Attach(m_pNode);
        m_oEffect.SetSettings(&m_oSettings);
        m_oEffect.SetEmitting(true);
        m_oEffect.Start(At(0.0f));
    }

    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qC3dParticleEffectSetting m_oSettings;
    qC3dParticleEmitterSettings* m_pEmitter = nullptr;
    qC3dParticleEffect m_oEffect;
};
} // namespace

TEST(ParticleEffect, PlaysAFountainAndLeavesItsStepWhenTheLastParticleDied)
{
    CEffectFixture f;
    f.Play();
    EXPECT_TRUE(f.m_oEffect.IsRegistered());
    EXPECT_EQ(f.m_oGraph.GetLocalSteps().GetStepCount(), 1u);
    EXPECT_EQ(f.m_oEffect.GetTank().GetCount(), 20u);
    EXPECT_EQ(f.m_oEffect.GetHolder().GetNode(), f.m_pNode); // local space: under the node
    EXPECT_EQ(f.m_oEffect.GetTank().m_fMargin, 1.0f);

    f.m_oGraph.Execute(At(0.5f, 0.5f));
    EXPECT_EQ(f.m_oEffect.GetTank().GetCount(), 50u); // 30 more at 60 per second
    const qCBox3& box = f.m_oEffect.GetHolder().GetLocalBox();
    EXPECT_GT(box.m_v3Max.m_fY, 1.4f); // risen at 3 m/s
    // Paused: nothing moves or ages.
    f.m_oEffect.SetPaused(true);
    const f32 life = f.m_oEffect.GetTank().m_vParticles[0].m_fLife;
    f.m_oGraph.Execute(At(0.5f, 1.0f));
    EXPECT_EQ(f.m_oEffect.GetTank().m_vParticles[0].m_fLife, life);
    f.m_oEffect.SetPaused(false);

    // Stopping emission keeps it registered until the last particle died.
    f.m_oEffect.Stop(false);
    EXPECT_TRUE(f.m_oEffect.IsRegistered());
    f.m_oGraph.Execute(At(0.4f, 1.4f));
    EXPECT_TRUE(f.m_oEffect.IsRegistered());
    EXPECT_GT(f.m_oEffect.GetTank().GetCount(), 0u);
    f.m_oGraph.Execute(At(1.0f, 2.4f));
    EXPECT_EQ(f.m_oEffect.GetTank().GetCount(), 0u);
    EXPECT_FALSE(f.m_oEffect.IsRegistered());
    EXPECT_EQ(f.m_oGraph.GetLocalSteps().GetStepCount(), 0u);
}

// While attached the effect keeps one entry in its holder's list of renderers that drew, also
// across the settings' detach and attach; detached, none.
TEST(ParticleEffect, AnAttachedEffectHoldsOneEntryInItsHoldersList)
{
    CEffectFixture f;
    EXPECT_EQ(f.m_oEffect.GetHolder().GetListenerCount(), 0u);
    f.Play();
    EXPECT_EQ(f.m_oEffect.GetHolder().GetListenerCount(), 1u);
    f.m_oEffect.Detach();
    EXPECT_EQ(f.m_oEffect.GetHolder().GetListenerCount(), 0u);
}

TEST(ParticleEffect, HolderNamesItsEffectAndApplyToReachesAnUnchangedSettingsEntries)
{
    CEffectFixture f;
    EXPECT_EQ(f.m_oEffect.GetHolder().GetOwner(), &f.m_oEffect);
    EXPECT_EQ(f.m_oEffect.GetHolder().GetOwnerClass(), FindMetaClassById(0x04DD7318u));

    f.m_oSettings.ApplyTo(f.m_oEffect);
    EXPECT_EQ(f.m_oEffect.GetSettings(), &f.m_oSettings);
    ASSERT_EQ(f.m_oEffect.m_oEmitterPool.GetCount(), 1u);
    // The same settings again: SetSettings alone runs nothing, the pools still follow the groups.
    AddEmitter(f.m_oSettings);
    f.m_oSettings.ApplyTo(f.m_oEffect);
    EXPECT_EQ(f.m_oEffect.m_oEmitterPool.GetCount(), 2u);
}

TEST(ParticleEffect, PreWarmSeedAndWorldSpace)
{
    {
        // A mean life of 1 s: 15 steps of 1/15 s (one more from rounding at most), particles
        // aged twice per step.
        CEffectFixture f;
        f.m_oSettings.m_bPreWarm = true;
        f.m_pEmitter->m_v2LifeTime = qCVec2(1.0f, 1.0f);
        f.m_pEmitter->m_fEmissionRate = 15.0f;
        f.m_pEmitter->m_uEmissionBurst = 0;
        f.Play();
        const u32 count = f.m_oEffect.GetTank().GetCount();
        // Each step emits one particle that lives 1 s but ages 2/15 s per step: about 7 live.
        EXPECT_GE(count, 7u);
        EXPECT_LE(count, 8u);
    }
    {
        // No emitter counting for pre-warm: nothing runs ahead.
        CEffectFixture f;
        f.m_oSettings.m_bPreWarm = true;
        f.m_pEmitter->m_bCountsForPreWarm = false;
        f.Play();
        EXPECT_EQ(f.m_oEffect.GetTank().GetCount(), 20u);
    }
    {
        // A seed makes every start draw the same values.
        CEffectFixture f;
        f.m_oSettings.m_uRandomSeed = 5;
        f.m_pEmitter->m_fRandomRadius = 1.0f;
        f.Play();
        const qCVec3 first = f.m_oEffect.GetTank().m_vParticles[0].m_v3Position;
        EXPECT_EQ(f.m_oEffect.m_uSeed != 5u * 214013u + 2531011u, true); // advanced by the draws
        f.m_oEffect.Stop(true);
        f.m_oEffect.Start(At(0.0f));
        EXPECT_EQ(f.m_oEffect.GetTank().m_vParticles[0].m_v3Position, first);
    }
    {
        // World space: the holder hangs under the root; moving the node moves only the emission.
        CEffectFixture f;
        f.m_oSettings.m_eSimulationSpace = ParticleSpace_World;
        f.m_pNode->SetPosition(qCVec3(10, 0, 0));
        f.m_oGraph.UpdateDirtyNodes();
        f.Play();
        EXPECT_EQ(f.m_oEffect.GetHolder().GetNode(), &f.m_oGraph.GetRoot());
        EXPECT_EQ(f.m_oEffect.GetTank().m_vParticles[0].m_v3Position.m_fX, 10.0f);
        qCBox3 bounds;
        f.m_oEffect.GetBounds(bounds);
        EXPECT_EQ(bounds.m_v3Min.m_fX, 20.0f); // emitter bounds in world space, then the node's matrix
    }
}

TEST(ParticleEffectSetting, StoredOptionsByVersion)
{
    EnsureMetaStarted();
    qC3dParticleEffectSetting s;
    AddEmitter(s)->m_uEmissionBurst = 7;
    s.m_bPreWarm = true;
    s.m_uRandomSeed = 9;
    s.m_eSimulationSpace = ParticleSpace_World;
    s.m_bBatchable = false;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&s, "Settings"));
    {
        qC3dParticleEffectSetting back;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&back, "Settings"));
        EXPECT_EQ(loader.GetPosition(), records.size());
        ASSERT_EQ(back.m_oEmitters.GetCount(), 1u);
        EXPECT_EQ(static_cast<qC3dParticleEmitterSettings*>(back.m_oEmitters.GetSettings(0))->m_uEmissionBurst, 7u);
        EXPECT_TRUE(back.m_bPreWarm);
        EXPECT_EQ(back.m_uRandomSeed, 9u);
        EXPECT_EQ(back.m_eSimulationSpace, u32(ParticleSpace_World));
        EXPECT_FALSE(back.m_bBatchable);
        EXPECT_EQ(back.GetMaxParticleSize(), 1.0f);
    }

    // Hand-made option tails after three empty groups (as saved: all but the last four values).
    qC3dParticleEffectSetting empty;
    CRecords groups;
    CRecordingSaver groupSaver(groups);
    ASSERT_TRUE(groupSaver.SerializeRoot(&empty, "Settings"));
    groups.resize(groups.size() - 4);
    struct Case
    {
        u32 minor;
        std::vector<CRecord> tail;
        bool ok;
        u32 space;
        bool batchable;
        const char* root = ""; // the resource root while reading
        u32 before = ParticleSpace_Local; // the space the object held before the read
    };
    const auto b = [](bool v) { return MakeRecordU('B', v); };
    const auto i = [](i64 v) { CRecord r; r.m_cKind = 'I'; r.m_iValue = v; return r; };
    const Case cases[] = {
        {3, {b(false), MakeRecordU('U', 0)}, true, ParticleSpace_Local, true},
        {3, {b(false), MakeRecordU('U', 0)}, true, ParticleSpace_Local, true, "", ParticleSpace_World},
        {4, {b(false), MakeRecordU('U', 0), b(false)}, true, ParticleSpace_World, true},
        {5, {b(false), MakeRecordU('U', 0), i(2)}, false, ParticleSpace_Local, true},
        {6, {b(false), MakeRecordU('U', 0), i(0)}, true, ParticleSpace_World, true},
        {6, {b(false), MakeRecordU('U', 0), i(0)}, true, ParticleSpace_World, true, "/data/OtherResources/"},
        {6, {b(false), MakeRecordU('U', 0), i(0), b(false)}, true, ParticleSpace_World, false, "/data/Vantor3Resources/"},
        {6, {b(false), MakeRecordU('U', 0), i(1), b(false)}, true, ParticleSpace_Local, false, "D:\\Vantor1Resources\\"},
        {8, {b(false), MakeRecordU('U', 0), i(1), b(false)}, true, ParticleSpace_Local, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minor);
        CRecords file = groups;
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        qC3dParticleEffectSetting read;
        read.m_eSimulationSpace = c.before;
        CRecordingLoader loader(file);
        loader.m_FileVersions[qC3dParticleEffectSetting::GetStaticMetaClass()->GetTypeId()] = qSClassInfo{1, c.minor};
        CLogCapture log;
        const qCTString<> root = GetResourceRoot();
        SetResourceRoots(qCTStringRef<>(c.root));
        EXPECT_EQ(loader.SerializeRoot(&read, "Settings"), c.ok);
        SetResourceRoots(root);
        if (!c.ok)
        {
            EXPECT_TRUE(log.Contains({"simulation space 2"}));
            continue;
        }
        EXPECT_EQ(loader.GetPosition(), file.size());
        EXPECT_EQ(read.m_eSimulationSpace, c.space);
        EXPECT_EQ(read.m_bBatchable, c.batchable);
    }
}
