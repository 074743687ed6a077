// Merged-mesh clustering: MergeClusters/1000 and /10000 cluster that many static meshes spread at
// the same density (ten k-means passes, the movement limit out of reach), so the time per mesh
// should stay flat: the 10,000 run within 12x the 1,000 one (measured: 5.7 ms and 53 ms, 9.3x).
#include "meta/MetaTestSupport.h"
#include "world/MergeMeshCookConfigGo.h"
#include "world/StaticMeshGo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
void BM_MergeClusters(benchmark::State& state)
{
    EnsureMetaStarted();
    const u32 count = u32(state.range(0));
    // One mesh per 25 square units, whatever the count.
    const f32 side = std::sqrt(f32(count) * 25.0f);
    std::vector<std::unique_ptr<qCStaticMeshGO>> objects;
    qCMergeMeshCookConfigGo config;
    config.m_uMaxVertexCluster = 4000;
    config.m_fRadiusMaxCluster = 20.0f;
    config.m_fMinKMeanMovement = -1.0f;
    config.m_iMaxKMeanIteration = 10;
    qCMergeMeshCookConfigGo::SGroup source;
    u32 seed = 1;
    for (u32 i = 0; i < count; ++i)
    {
        seed = seed * 214013u + 2531011u;
        const f32 x = f32((seed >> 16) & 0x7FFF) / 32767.0f * side;
        seed = seed * 214013u + 2531011u;
        const f32 z = f32((seed >> 16) & 0x7FFF) / 32767.0f * side;
        objects.push_back(std::make_unique<qCStaticMeshGO>());
        objects.back()->SetPosition(qCVec3(x, 0.0f, z));
        qSMergeMeshEntry* member = &source.m_vMembers.emplace_back();
        member->m_pObject = objects.back().get();
        member->m_v3Position = qCVec3(x, 0.5f, z);
        member->m_uVertexCount = 24 + (seed >> 28);
    }
    u32 clusters = 0;
    for (auto _ : state)
    {
        qCMergeMeshCookConfigGo::SGroup group;
        group.m_vMembers = source.m_vMembers;
        config.ClusterGroup(group);
        clusters = u32(group.m_vClusters.size());
        benchmark::DoNotOptimize(clusters);
    }
    state.counters["clusters"] = f64(clusters);
    state.counters["per_mesh_us"] = benchmark::Counter(f64(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_MergeClusters)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
