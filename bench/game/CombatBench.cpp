// Combat per frame. "Aggro": enemies around one target each choose it (assigned once, then kept),
// ask for a place, the engaged ones give theirs back (the next waiting one takes it) and one in
// fifty is released and chooses again the next frame; reported per enemy, which should stay within
// 1.2x from 200 to 2,000 enemies. "AggroRatio" gives that ratio measured in pairs: fifty frames
// of 200 enemies and five of 2,000 (the same number of enemy steps, long enough that neither side's
// first frame after the other's counts for much) timed one after the other, 2,000 first on every
// other pair, and the ratio of the two medians of the per-enemy times ("ratio",
// goal within 1.2), so a slow stretch of a shared machine hits both sides alike. The collision
// bodies' benchmark is with the point networks' (bench/navigation/CollisionGpnBench.cpp).
#include "app/Scheduler.h"
#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "game/core/TkAggro.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// One enemy in this many is released each frame.
constexpr u32 kReleaseEvery = 50;

class CHost : public qIEntitySceneHost
{
public:
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return 0.0f; }
    void QueueDeferredCall(const DeferredCall& call) override { m_vCalls.push_back(call); }
    void RemoveDeferredCalls(const void*) override {}
    qCScheduler m_aoSchedulers[EntityPhase_Count];
    std::vector<DeferredCall> m_vCalls;
};

std::unique_ptr<qCEntity> MakeEntity(qIGameScene& scene, CHost& host, qIEntityCpntSettings& settings, const qCVec3& at)
{
    auto entity = std::make_unique<qCEntity>(&scene);
    entity->SetSceneHost(&host);
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    entity->Build(list);
    entity->SetPositionRaw(at, "");
    entity->EnterScene();
    entity->GetCpnts()[0]->Activate();
    return entity;
}

// One target and count enemies around it, half "Chaos", half "Melee".
struct SAggroWorld
{
    explicit SAggroWorld(i32 count)
    {
        context = scene.CreateContext<qCTkAggroSceneContext>();
        target = MakeEntity(scene, host, targetSettings, qCVec3(0.0f, 0.0f, 0.0f));
        attackerSettings[0].m_eAggroType = 1; // "Chaos"
        attackerSettings[1].m_eAggroType = 2; // "Melee"
        for (i32 i = 0; i < count; ++i)
        {
            const f32 angle = f32(i) * 0.37f;
            enemies.push_back(MakeEntity(scene, host, attackerSettings[i % 2],
                                         qCVec3(std::cos(angle) * 5.0f, 0.0f, std::sin(angle) * (5.0f + f32(i % 7)))));
            attackers.push_back(static_cast<qCTkEntityCpntAggroAttacker*>(enemies.back()->GetCpnts()[0]));
            attackers.back()->SetCanEngage(true);
        }
        candidates.Append(target.get());
    }
    ~SAggroWorld()
    {
        enemies.clear();
        target.reset();
    }

    void Frame()
    {
        for (u32 i = 0; i < attackers.size(); ++i)
        {
            qCTkEntityCpntAggroAttacker& attacker = *attackers[i];
            context->ChooseTarget(candidates, attacker);
            context->TryEngage(attacker);
        }
        for (u32 i = 0; i < attackers.size(); ++i)
        {
            qCTkEntityCpntAggroAttacker& attacker = *attackers[i];
            if (attacker.IsEngaged())
                context->FreeEngagement(attacker);
            if (kReleaseEvery > 0 && i % kReleaseEvery == frame % kReleaseEvery)
                context->ReleaseAttacker(attacker);
        }
        ++frame;
    }

    qIGameScene scene;
    CHost host;
    qCTkAggroSceneContext* context = nullptr;
    qCTkEntityCpntAggroTargetSettings targetSettings;
    qCTkEntityCpntAggroAttackerSettings attackerSettings[2];
    std::unique_ptr<qCEntity> target;
    std::vector<std::unique_ptr<qCEntity>> enemies;
    std::vector<qCTkEntityCpntAggroAttacker*> attackers;
    qCTVector<qCEntity*> candidates;
    u32 frame = 0;
};

void Aggro(benchmark::State& state)
{
    EnsureMetaStarted();
    const i32 count = i32(state.range(0));
    SAggroWorld world(count);
    for (auto _ : state)
        world.Frame();
    state.SetItemsProcessed(i64(state.iterations()) * count);
    state.counters["enemy"] = benchmark::Counter(f64(state.iterations()) * count,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// A frame takes 10 to 100 us: a second a run and the median of five keep the rate steady on a
// shared machine.
BENCHMARK(Aggro)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

// Seconds per enemy step of frames frames of world.
f64 TimeFrames(SAggroWorld& world, u32 frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (u32 f = 0; f < frames; ++f)
        world.Frame();
    const f64 seconds = std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
    return seconds / (f64(frames) * f64(world.attackers.size()));
}

void AggroRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    constexpr u32 kPairs = 400;
    SAggroWorld small(200), large(2000);
    // Warm both worlds past their first assignments.
    TimeFrames(small, 50);
    TimeFrames(large, 5);
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(kPairs, [&] { return TimeFrames(small, 50); }, [&] { return TimeFrames(large, 5); });
    state.counters["ratio"] = medians.Ratio();
    state.counters["ns200"] = medians.m_fFirst * 1e9;
    state.counters["ns2000"] = medians.m_fSecond * 1e9;
}
BENCHMARK(AggroRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
