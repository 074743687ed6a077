// Collision point-network bodies per body: movable bodies of radius 0.5 on a grid of pitch 0.9
// (each overlapping its four neighbours) pushed apart by one post-update phase, then the
// network's update, once the tree has settled. The cost per body should stay within 1.2x from
// 1,000 to 10,000 bodies. Every 20 frames the bodies go back to the grid, off the clock.
// Q_ENTITY_ARENA=heap puts the bodies' entities and components on the heap instead of the
// entity arena, to compare.
#include "app/Scheduler.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "meta/MetaTestSupport.h"
#include "navigation/gpn/EntityCpntCollisionGpn.h"
#include "partitioning/Partitioning.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<qCEntity> MakeCollisionBody(qIGameScene& scene, CTestEntityHost& host,
                                            qIEntityCpntSettings& settings, const qCVec3& at)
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

void CollisionGpn(benchmark::State& state)
{
    EnsureMetaStarted();
    const i32 count = i32(state.range(0));
    const i32 side = i32(std::ceil(std::sqrt(f32(count))));
    qIGameScene scene;
    CTestEntityHost host;
    auto* gpn = scene.CreateContext<qCGpnSceneContext>();
    gpn->SetBounds(qCVec4(-2.0f, -2.0f, f32(side) + 2.0f, f32(side) + 2.0f));
    gpn->AddCollisionWorld(nullptr, 1.0f);
    qCEntityCpntCollisionGpnSettings settings;
    settings.m_bImmovable = false;
    settings.m_oRadius.m_oDefault.SetFloat(0.5f);
    std::vector<std::unique_ptr<qCEntity>> bodies;
    std::vector<qCVec3> starts;
    for (i32 i = 0; i < count; ++i)
    {
        starts.emplace_back(f32(i % side) * 0.9f, 0.0f, f32(i / side) * 0.9f);
        bodies.push_back(MakeCollisionBody(scene, host, settings, starts.back()));
    }
    qIPartitioning* world = gpn->GetPartitioning(qCGpnSceneContext::kCollisionId);
    // The tree splits one level per update: let it reach its depth first, as a level does in its
    // first frames, so that the frames measured are steady ones.
    for (i32 i = 0; i < 16; ++i)
        world->Update();
    qSTime time;
    i32 frame = 0;
    for (auto _ : state)
    {
        time.Advance(0.1f);
        host.m_aoSchedulers[EntityPhase_PostUpdate].Update(time);
        // What the point-network context's step does each frame.
        world->Update();
        if (++frame % 20 == 0)
        {
            state.PauseTiming();
            for (size_t i = 0; i < bodies.size(); ++i)
                bodies[i]->SetPosition(starts[i], "");
            world->Update();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(i64(state.iterations()) * count);
    state.counters["body"] = benchmark::Counter(f64(state.iterations()) * count,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bodies.clear();
}
BENCHMARK(CollisionGpn)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
