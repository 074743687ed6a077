// A fountain of 10,000 particles (one point emitter: 6,667 a second living 1.5 s, rising at 3 m/s
// with some spread, every one drawn as a billboard): the effect's update per frame (emission,
// ageing, bounds) and the billboard build of its tank for one camera (four corners a particle,
// sorted farthest first). Microseconds per frame; the particle count is printed with each.
// Read the CPU column: the benchmark thread's processor time, which other processes do not inflate.
#include "effects/particles/ParticleEffect.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/GpuObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr f32 kFrame = 1.0f / 60.0f;

class CBuffer : public qIParticleTankApiBuffer
{
public:
    void ReleaseApiObject() override {}
    void Upload() override {}
};

qSTime Frame()
{
    qSTime t;
    t.m_fElapsed = kFrame;
    return t;
}

// The effect on a node of a graph, run for two seconds: the tank holds its steady count.
struct CFountain
{
    CFountain()
    {
        EnsureMetaStarted();
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_oGraph.GetRoot().AddChild(&m_oNode);
        auto* emitter = static_cast<qC3dParticleEmitterSettings*>(
            qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance());
        emitter->m_uEmissionBurst = 0;
        emitter->m_fEmissionRate = 10000.0f / 1.5f;
        emitter->m_v2LifeTime = qCVec2(1.5f, 1.5f);
        emitter->m_v3SpeedMean = qCVec3(0.0f, 3.0f, 0.0f);
        emitter->m_v3SpeedBias = qCVec3(0.5f, 0.2f, 0.5f);
        m_oSettings.m_oEmitters.AddSettings(emitter);
        m_oSettings.m_uRandomSeed = 10000;
        m_oEffect.Attach(&m_oNode);
        m_oEffect.SetSettings(&m_oSettings);
        m_oEffect.SetEmitting(true);
        m_oEffect.Start(qSTime{});
        for (u32 i = 0; i < 120; ++i)
            m_oEffect._UpdateStep(Frame());
    }
    ~CFountain()
    {
        m_oEffect.Detach();
        m_oEffect.SetSettings(nullptr);
        m_oNode.RemoveFromParent();
    }

    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode m_oNode;
    qC3dParticleEffectSetting m_oSettings;
    qC3dParticleEffect m_oEffect;
};

void FountainUpdate(benchmark::State& state)
{
    CFountain fountain;
    for (auto _ : state)
        fountain.m_oEffect._UpdateStep(Frame());
    state.counters["particles"] = fountain.m_oEffect.GetTank().GetCount();
}
BENCHMARK(FountainUpdate)->Unit(benchmark::kMicrosecond);

void FountainBillboardBuild(benchmark::State& state)
{
    CFountain fountain;
    qCMatrix4 camera;
    camera.SetTranslation(qCVec3(8.0f, 3.0f, 0.0f));
    CBuffer buffer;
    for (auto _ : state)
    {
        buffer.BuildBillboards(fountain.m_oEffect.GetTank(), camera, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(buffer.m_vVertices.GetData());
    }
    state.counters["particles"] = fountain.m_oEffect.GetTank().GetCount();
}
BENCHMARK(FountainBillboardBuild)->Unit(benchmark::kMicrosecond);
} // namespace
