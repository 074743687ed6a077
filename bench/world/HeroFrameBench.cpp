// A scene frame beside 10,000 and 100,000 inert objects: one hero walks (no physics body, so
// nothing it gathers is ever found) while the dummies only sit in the scene. The frame is the
// scene's update (objects, calls, the hero's step), without rendering. Microseconds per frame for
// each size, and HeroFrameRatio: the larger frame over the smaller one, timed in alternating pairs
// (1.0: the frame does not grow with the objects that do nothing). Times are the processor time
// of the benchmark's thread.
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/DummyGo.h"
#include "meta/MetaTestSupport.h"
#include "world/BasicHeroGo.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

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

// A started scene of one walking hero beside count dummies.
struct SHeroScene
{
    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;

    explicit SHeroScene(u32 count)
    {
        auto* hero = new qCBasicHeroGo();
        hero->SetName("hero"_qs);
        hero->m_oStick.m_oBinding.SetOverride(true, qCVec2(0.0f, -1.0f));
        m_oLevel.AddGameObject(hero);
        for (u32 i = 0; i < count; ++i)
        {
            auto* dummy = new qCDummyGo();
            dummy->SetPosition(qCVec3(f32(i % 1000), 0.0f, f32(i / 1000)));
            m_oLevel.AddGameObject(dummy);
        }
        m_oScene.AddLevel(&m_oLevel, true);
        m_oScene.StartGame();
        // The first frames settle what is gathered once.
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    ~SHeroScene()
    {
        m_oScene.StopGame();
        m_oScene.RemoveLevel(&m_oLevel);
    }
    // One frame's processor seconds.
    double Frame()
    {
        m_oTime.Advance(1.0f / 60.0f);
        const double start = ThreadSeconds();
        m_oScene.Update(m_oTime);
        return ThreadSeconds() - start;
    }
};

void HeroFrameBesideInertObjects(benchmark::State& state)
{
    EnsureMetaStarted();
    SHeroScene scene(u32(state.range(0)));
    double seconds = 0;
    for (auto _ : state)
        seconds += scene.Frame();
    if (state.iterations() != 0)
        state.counters["us_per_frame"] = seconds * 1e6 / double(state.iterations());
}

// The frame beside 100,000 over the frame beside 10,000 (goal at most 1.2): blocks of frames of the
// two scenes in alternating pairs, medians.
void HeroFrameRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    SHeroScene small(10000), large(100000);
    constexpr u32 kFrames = 20;
    auto frames = [](SHeroScene& scene) {
        double seconds = 0.0;
        for (u32 i = 0; i < kFrames; ++i)
            seconds += scene.Frame();
        return seconds;
    };
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(51, [&] { return frames(small); }, [&] { return frames(large); });
    state.counters["x_10k_per_frame"] = medians.Ratio();
    state.counters["us_per_frame_10k"] = medians.m_fFirst * 1e6 / kFrames;
    state.counters["us_per_frame_100k"] = medians.m_fSecond * 1e6 / kFrames;
}
} // namespace

BENCHMARK(HeroFrameRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HeroFrameBesideInertObjects)->ArgName("objects")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
