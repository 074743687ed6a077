// Combat per frame. "Aggro": enemies around one target each choose it (assigned once, then kept),
// ask for a place, the engaged ones give theirs back (the next waiting one takes it) and one in
// fifty is released and chooses again the next frame; reported per enemy, which should stay within
// 1.2x from 200 to 2,000 enemies. The collision bodies' benchmark is with the point networks'
// (bench/navigation/CollisionGpnBench.cpp).
#include "app/Scheduler.h"
#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "game/core/TkAggro.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <benchmark/benchmark.h>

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

void Aggro(benchmark::State& state)
{
    EnsureMetaStarted();
    const i32 count = i32(state.range(0));
    qIGameScene scene;
    CHost host;
    auto* context = scene.CreateContext<qCTkAggroSceneContext>();
    qCTkEntityCpntAggroTargetSettings targetSettings;
    std::unique_ptr<qCEntity> target = MakeEntity(scene, host, targetSettings, qCVec3(0.0f, 0.0f, 0.0f));
    qCTkEntityCpntAggroAttackerSettings attackerSettings[2];
    attackerSettings[0].m_eAggroType = 1; // "Chaos"
    attackerSettings[1].m_eAggroType = 2; // "Melee"
    std::vector<std::unique_ptr<qCEntity>> enemies;
    std::vector<qCTkEntityCpntAggroAttacker*> attackers;
    for (i32 i = 0; i < count; ++i)
    {
        const f32 angle = f32(i) * 0.37f;
        enemies.push_back(MakeEntity(scene, host, attackerSettings[i % 2],
                                     qCVec3(std::cos(angle) * 5.0f, 0.0f, std::sin(angle) * (5.0f + f32(i % 7)))));
        attackers.push_back(static_cast<qCTkEntityCpntAggroAttacker*>(enemies.back()->GetCpnts()[0]));
        attackers.back()->SetCanEngage(true);
    }
    qCTVector<qCEntity*> candidates;
    candidates.Append(target.get());
    u32 frame = 0;
    for (auto _ : state)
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
    state.SetItemsProcessed(i64(state.iterations()) * count);
    state.counters["enemy"] = benchmark::Counter(f64(state.iterations()) * count,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    enemies.clear();
    target.reset();
}
// A frame takes 10 to 100 us: a second a run and the median of five keep the rate steady on a
// shared machine.
BENCHMARK(Aggro)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
