// One frame of the avoidance test scene (every agent moves, then every agent publishes) with N
// agents on a circle crossing to the opposite side, measured in the crossing. Neighbours are
// bounded by 100 per agent, so the cost grows with agents times the "neighbours" counter (the mean
// each agent avoided), never with the square of the agents.
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "meta/MetaRegistry.h"
#include "samples/RvoTestObjects.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
void RvoSceneFrame(benchmark::State& state)
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    const u32 count = u32(state.range(0));
    qCGameScene scene;
    qCGameLevel level;
    auto* holder = new qCRVOTestSceneGo();
    // The sample's gain.
    holder->m_oTargetSteering.m_fWeight = 5.0f;
    level.AddGameObject(holder);
    // Three metres apart on the circle: no agent starts overlapping another.
    const f32 radius = std::max(8.0f, f32(count) * 3.0f / 6.2831855f);
    std::vector<qCRVOTestAgentGo*> agents;
    for (u32 i = 0; i < count; ++i)
    {
        const f32 angle = f32(i) * 6.2831855f / f32(count);
        const qCVec3 offset(std::sin(angle) * radius, 0.0f, std::cos(angle) * radius);
        auto* agent = new qCRVOTestAgentGo();
        agent->SetPosition(offset);
        agent->m_v3Target = offset * -1.0f;
        level.AddGameObject(agent);
        agents.push_back(agent);
    }
    scene.AddLevel(&level, true);
    scene.StartGame();
    qSTime time;
    const bool flags[2] = {false, false};
    const auto meanNeighbours = [&agents] {
        u64 sum = 0;
        for (const qCRVOTestAgentGo* agent : agents)
            sum += agent->GetResult() ? agent->GetResult()->m_uObstacleCount : 0u;
        return f64(sum) / f64(agents.size());
    };
    // Into the crossing, where the neighbour counts peak: at full speed an agent comes within a
    // query radius of the centre after this long; a second more for getting up to speed.
    const f32 approach = (radius - qCRVOTestAgentGo::kQueryRadius) / holder->m_fVelocityMax + 1.0f;
    const u32 warmUp = u32(std::ceil(std::max(approach, 1.0f) * 30.0f));
    for (u32 i = 0; i < warmUp; ++i)
    {
        time.Advance(1.0f / 30.0f);
        scene.Frame(time, flags);
    }
    f64 neighbours = 0.0;
    u64 frames = 0;
    for (auto _ : state)
    {
        time.Advance(1.0f / 30.0f);
        scene.Frame(time, flags);
        state.PauseTiming();
        neighbours += meanNeighbours();
        ++frames;
        state.ResumeTiming();
    }
    // What each agent avoided on average during the measured frames.
    state.counters["neighbours"] = frames ? neighbours / f64(frames) : 0.0;
    state.counters["agents"] = f64(count);
    scene.StopGame();
    scene.RemoveLevel(&level);
}
} // namespace

// A second of frames: the measured ones stay in the crossing.
BENCHMARK(RvoSceneFrame)->Arg(50)->Arg(200)->Iterations(30)->Unit(benchmark::kMillisecond);
