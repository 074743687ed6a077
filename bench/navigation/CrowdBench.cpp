// A crowd of 100 walkers on a single 40 m floor mesh, each crossing it to the far side: one
// iteration is one crowd step of 0.1 s, through qCDetourCrowd and straight through dtCrowd::update
// on the same mesh and agents (the wrapper should stay within 1.05x). Every 60 steps the agents go
// back to their starts, off the clock, so that they are always under way.
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourCrowd.h"
#include "navigation/navmesh/DetourNavMesh.h"
#include "navigation/navmesh/DetourWorld.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr u32 kWalkers = 100;
constexpr f32 kStep = 0.1f;
constexpr i32 kStepsPerRun = 60;

struct SCrowdScene
{
    qCDetourWorld world;
    qCDetourNavMesh mesh;
    qCDetourCrowdAgentSettings settings;
    qCDetourCrowd* crowd = nullptr;
    std::vector<qSDetourCrowdAgentHandle> walkers;

    SCrowdScene()
    {
        EnsureMetaStarted();
        if (!BuildSingleFloor(mesh, 40.0f))
            return;
        world.m_pCurrentNavMesh = &mesh;
        settings.SetRadius(0.4f);
        crowd = world.CreateCrowd(&settings);
        Reset();
    }
    ~SCrowdScene()
    {
        world.DestroyCrowd(crowd);
        world.m_pCurrentNavMesh = nullptr;
    }
    // Ten rows of ten, each walker bound for the far side.
    void Reset()
    {
        for (qSDetourCrowdAgentHandle& w : walkers)
            w.RemoveAgent();
        walkers.clear();
        for (u32 i = 0; i < kWalkers; ++i)
        {
            const qCVec3 start(2.0f + 0.9f * f32(i % 10), 0.0f, 2.0f + 3.6f * f32(i / 10));
            walkers.push_back(crowd->AddAgent(start));
            walkers.back().RequestMoveTarget(qCVec3(38.0f - 0.9f * f32(i % 10), 0.0f, start.m_fZ));
        }
    }
};

template <bool Wrapped>
void CrowdStep(benchmark::State& state)
{
    SCrowdScene scene;
    if (!scene.crowd || !scene.crowd->IsInitialised())
    {
        state.SkipWithError("the floor mesh did not build");
        return;
    }
    dtCrowd& library = scene.crowd->GetDetourCrowd();
    i32 steps = 0;
    for (auto _ : state)
    {
        if (Wrapped)
            scene.crowd->Update(kStep);
        else
            library.update(kStep, nullptr);
        if (++steps == kStepsPerRun)
        {
            state.PauseTiming();
            scene.Reset();
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.counters["walker"] = benchmark::Counter(f64(state.iterations()) * kWalkers,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_TEMPLATE(CrowdStep, true)->Name("CrowdStep/qCDetourCrowd");
BENCHMARK_TEMPLATE(CrowdStep, false)->Name("CrowdStep/dtCrowd");
