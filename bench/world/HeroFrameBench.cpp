// A scene frame beside 10,000 and 100,000 inert objects: one hero walks (no physics body, so
// nothing it gathers is ever found) while the dummies only sit in the scene. The frame is the
// scene's update (objects, calls, the hero's step), without rendering. Microseconds per frame for
// each size, and for the largest the ratio of its frame to the 10,000 one's in the same run
// (1.0: the frame does not grow with the objects that do nothing). Times are the processor time
// of the benchmark's thread.
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/DummyGo.h"
#include "meta/MetaTestSupport.h"
#include "world/BasicHeroGo.h"

#include <benchmark/benchmark.h>

#include <map>

#include <time.h>

namespace
{
// On a shared machine the wall clock mostly measures the other processes.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Microseconds per frame of the runs so far, by object count.
std::map<u32, double>& PerFrame()
{
    static std::map<u32, double> s_Figures;
    return s_Figures;
}

void HeroFrameBesideInertObjects(benchmark::State& state)
{
    EnsureMetaStarted();
    const u32 count = u32(state.range(0));
    qCGameScene scene;
    qCGameLevel level;
    auto* hero = new qCBasicHeroGo();
    hero->SetName("hero"_qs);
    hero->m_oStick.m_oBinding.SetOverride(true, qCVec2(0.0f, -1.0f));
    level.AddGameObject(hero);
    for (u32 i = 0; i < count; ++i)
    {
        auto* dummy = new qCDummyGo();
        dummy->SetPosition(qCVec3(f32(i % 1000), 0.0f, f32(i / 1000)));
        level.AddGameObject(dummy);
    }
    scene.AddLevel(&level, true);
    scene.StartGame();
    qSTime time;
    // The first frames settle what is gathered once.
    for (int i = 0; i < 3; ++i)
    {
        time.Advance(1.0f / 60.0f);
        scene.Update(time);
    }
    double seconds = 0;
    for (auto _ : state)
    {
        time.Advance(1.0f / 60.0f);
        const double start = ThreadSeconds();
        scene.Update(time);
        seconds += ThreadSeconds() - start;
    }
    scene.StopGame();
    scene.RemoveLevel(&level);
    if (state.iterations() == 0)
        return;
    const double perFrame = seconds * 1e6 / double(state.iterations());
    PerFrame()[count] = perFrame;
    state.counters["us_per_frame"] = perFrame;
    const auto base = PerFrame().find(10000u);
    if (count > 10000 && base != PerFrame().end())
        state.counters["x_10k_per_frame"] = perFrame / base->second;
}
} // namespace

// The smaller size first: the larger compares itself with it in the same run.
BENCHMARK(HeroFrameBesideInertObjects)->ArgName("objects")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
