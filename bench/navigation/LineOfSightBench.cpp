// 100 line-of-sight components recomputing their visible area among 50 and among 500 box
// occluders scattered over the same ground: the cost per occluder met should stay within 1.2x
// from the small scene to the large one (the occluders collected around each point dominate).
#include "entity/Entity.h"
#include "entity/LosSceneContext.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "navigation/los/LineOfSight.h"
#include "navigation/los/LosOccluder.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr u32 kWatchers = 100;
constexpr f32 kGround = 200.0f;

struct SHost : qIEntitySceneHost
{
    qCScheduler m_aoSchedulers[EntityPhase_Count];
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return 0.0f; }
    void QueueDeferredCall(const DeferredCall&) override {}
    void RemoveDeferredCalls(const void*) override {}
    void OnEntitySpawnStateChanged(qCEntity*, bool) override {}
};

// A scene of occluder boxes of 2 × 0.5 on a grid-like scatter, and the watchers between them.
struct SScene
{
    qIGameScene scene;
    SHost host;
    qCEntityCpntLosOccluderSettings box;
    qCEntityCpntLineOfSightSettings sight;
    std::vector<std::unique_ptr<qCEntity>> entities;
    std::vector<qCEntityCpntLineOfSight*> watchers;
    u64 met = 0;

    explicit SScene(u32 occluders)
    {
        EnsureMetaStarted();
        scene.CreateContext<qCLosSceneContext>();
        box.m_eShape = qSLosOccluderShape::Rectangle;
        box.m_v2RectangleSize = qCVec2(2.0f, 0.5f);
        box.BuildShape();
        sight.m_oRadius.m_oDefault.SetFloat(10.0f);
        u32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 214013u + 2531011u;
            return f32((seed >> 16) & 0x7FFF) / 32767.0f;
        };
        for (u32 i = 0; i < occluders; ++i)
            Add(box, qCVec3(next() * kGround, 0.0f, next() * kGround));
        for (u32 i = 0; i < kWatchers; ++i)
            watchers.push_back(static_cast<qCEntityCpntLineOfSight*>(
                Add(sight, qCVec3(next() * kGround, 0.0f, next() * kGround))
                    ->FindCpnt(qCEntityCpntLineOfSight::s_pMetaClass)));
        // The tree as the context's step leaves it, frame after frame (a level per Update).
        for (int i = 0; i < 12; ++i)
            FindLosSceneContext(&scene)->GetPartitioning().Update();
        for (qCEntityCpntLineOfSight* watcher : watchers)
            met += watcher->GetOccluders().GetCount();
    }
    // Seconds per occluder met over rounds of every watcher's recompute.
    f64 TimePerOccluder(u32 rounds)
    {
        const auto start = std::chrono::steady_clock::now();
        for (u32 r = 0; r < rounds; ++r)
            for (qCEntityCpntLineOfSight* watcher : watchers)
                watcher->UpdateVisibleArea();
        return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count() /
               (f64(rounds) * f64(met ? met : 1));
    }
    qCEntity* Add(qIEntityCpntSettings& settings, const qCVec3& at)
    {
        auto entity = std::make_unique<qCEntity>(&scene);
        entity->SetSceneHost(&host);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        entity->Build(list);
        entity->SetPositionRaw(at, "");
        entity->EnterScene();
        entity->GetCpnts()[0]->Activate();
        entities.push_back(std::move(entity));
        return entities.back().get();
    }
};

void RecomputeAmongOccluders(benchmark::State& state)
{
    SScene scene(u32(state.range(0)));
    for (auto _ : state)
        for (qCEntityCpntLineOfSight* watcher : scene.watchers)
            watcher->UpdateVisibleArea();
    state.counters["occluder"] = benchmark::Counter(f64(state.iterations()) * f64(scene.met ? scene.met : 1),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(RecomputeAmongOccluders)->Arg(50)->Arg(500);

namespace
{
// The time per occluder met among 500 over that among 50, in alternating pairs (goal at most 1.2).
void OccluderScaleRatio(benchmark::State& state)
{
    SScene few(50), many(500);
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(31, [&] { return few.TimePerOccluder(40); }, [&] { return many.TimePerOccluder(4); });
    state.counters["ratio"] = medians.Ratio();
    state.counters["ns_50"] = medians.m_fFirst * 1e9;
    state.counters["ns_500"] = medians.m_fSecond * 1e9;
}
} // namespace

BENCHMARK(OccluderScaleRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
