// One frame of the avoidance test scene (every agent moves, then every agent publishes), measured
// in the crossing, with 50 and 200 moving agents.
//
// RvoSceneFrame keeps the density of the sample: agents cross in groups of ten on their own circle,
// the circles far enough apart that no agent sees another group. Each agent then avoids the same
// number of neighbours at both counts, so the frame should cost about the agent count more
// (the goal: 200 agents at most 4.5 times 50).
//
// RvoSceneOneCrossing puts every agent on one circle: all of them meet in its middle, so density
// grows with the count and each agent avoids up to the 100 neighbours it is bounded by. It shows
// what the bound costs; it is not the per-agent figure.
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "meta/MetaRegistry.h"
#include "samples/RvoTestObjects.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr f32 kTwoPiBench = 6.2831855f;
// Agents three metres apart on their circle: none starts overlapping another.
constexpr f32 kSpacing = 3.0f;

f32 CircleRadius(u32 agents)
{
    return std::max(8.0f, f32(agents) * kSpacing / kTwoPiBench);
}

// Runs the scene with the given circles of agents, each crossing to the opposite side.
void RunCrossings(benchmark::State& state, u32 count, u32 perCircle)
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    qCGameScene scene;
    qCGameLevel level;
    auto* holder = new qCRVOTestSceneGo();
    // The sample's gain.
    holder->m_oTargetSteering.m_fWeight = 5.0f;
    level.AddGameObject(holder);
    const f32 radius = CircleRadius(perCircle);
    // Circles on a square grid, each its diameter plus twice the query radius from the next.
    const u32 circles = (count + perCircle - 1) / perCircle;
    const u32 columns = u32(std::ceil(std::sqrt(f32(circles))));
    const f32 pitch = 2.0f * radius + 2.0f * qCRVOTestAgentGo::kQueryRadius + 4.0f;
    std::vector<qCRVOTestAgentGo*> agents;
    for (u32 i = 0; i < count; ++i)
    {
        const u32 circle = i / perCircle;
        const u32 inCircle = std::min(perCircle, count - circle * perCircle);
        const qCVec3 centre(f32(circle % columns) * pitch, 0.0f, f32(circle / columns) * pitch);
        const f32 angle = f32(i % perCircle) * kTwoPiBench / f32(inCircle);
        const qCVec3 offset(std::sin(angle) * radius, 0.0f, std::cos(angle) * radius);
        auto* agent = new qCRVOTestAgentGo();
        agent->SetPosition(centre + offset);
        agent->m_v3Target = centre - offset;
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
    // query radius of its circle's centre after this long; a second more for getting up to speed.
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

void RvoSceneFrame(benchmark::State& state)
{
    RunCrossings(state, u32(state.range(0)), 10);
}

void RvoSceneOneCrossing(benchmark::State& state)
{
    const u32 count = u32(state.range(0));
    RunCrossings(state, count, count);
}
} // namespace

// A second of frames: the measured ones stay in the crossing.
BENCHMARK(RvoSceneFrame)->Arg(50)->Arg(200)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(RvoSceneOneCrossing)->Arg(50)->Arg(200)->Iterations(30)->Unit(benchmark::kMillisecond);
