// Levels of 1,000, 10,000 and 100,000 dummies (written by "qrsc mkscalelevels" at build time), in
// the text and the binary form, each read and joined into a scene: microseconds per object for
// each size; LevelScaleRatio times a 100,000 load against ten 10,000 loads in alternating pairs and
// gives the ratio of their medians: the figure per object at 100,000 over the one at 10,000 (1.0 is
// linear growth; goal at most 1.5). Times are the processor time of the benchmark's thread.
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "kernel/files/File.h"
#include "meta/MetaTestSupport.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <time.h>

namespace
{
std::string LevelPath(u32 count, bool binary)
{
    const char* env = std::getenv("Q_BENCH_LEVELS_DIR");
    const std::string folder = env && *env ? env : Q_BENCH_LEVELS_DIR;
    return folder + "/Dummies_" + std::to_string(count) + (binary ? ".level.ob" : ".level.ot");
}

// The figures count the processor time of the thread: on a shared machine the wall clock
// mostly measures the other processes.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One load of the level at path joined into scene, then left and freed (not counted): its processor
// seconds, or a negative time when the level did not load whole.
double TimedLoad(qCGameScene& scene, const qCTString<qChar>& path, u32 count)
{
    auto level = std::make_unique<qCGameLevel>();
    const double start = ThreadSeconds();
    const bool ok = ReadLevelFileAtPath(&scene, nullptr, level.get(), path.CStr(), true, nullptr, nullptr);
    const double seconds = ThreadSeconds() - start;
    const bool whole = ok && level->GetGameObjects().GetCount() == count && scene.GetGameObjects().GetCount() == count;
    scene.RemoveLevel(level.get());
    return whole ? seconds : -1.0;
}

void LevelLoadAndJoin(benchmark::State& state)
{
    EnsureMetaStarted();
    const u32 count = u32(state.range(0));
    const bool binary = state.range(1) != 0;
    const qCTString<qChar> path = FromPosixPath(LevelPath(count, binary).c_str());
    qCGameScene scene;
    double seconds = 0;
    for (auto _ : state)
    {
        const double once = TimedLoad(scene, path, count);
        if (once < 0.0)
        {
            state.SkipWithError("the level did not load whole (run qrsc mkscalelevels)");
            break;
        }
        seconds += once;
    }
    if (state.iterations() == 0)
        return;
    state.counters["us_per_object"] = seconds * 1e6 / (double(state.iterations()) * count);
}

// Per object at 100,000 over per object at 10,000: a 100,000 load against ten 10,000 loads, in
// alternating pairs, medians.
void LevelScaleRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    const bool binary = state.range(0) != 0;
    const qCTString<qChar> small = FromPosixPath(LevelPath(10000, binary).c_str());
    const qCTString<qChar> large = FromPosixPath(LevelPath(100000, binary).c_str());
    qCGameScene scene;
    bool whole = true;
    auto load = [&](const qCTString<qChar>& path, u32 count, u32 times) {
        double seconds = 0.0;
        for (u32 i = 0; i < times; ++i)
        {
            const double once = TimedLoad(scene, path, count);
            whole = whole && once >= 0.0;
            seconds += once;
        }
        return seconds;
    };
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(7, [&] { return load(small, 10000, 10); }, [&] { return load(large, 100000, 1); });
    if (!whole)
    {
        state.SkipWithError("a level did not load whole (run qrsc mkscalelevels)");
        return;
    }
    state.counters["x_10k_per_object"] = medians.Ratio();
    state.counters["us_per_object_10k"] = medians.m_fFirst * 1e6 / 100000.0;
    state.counters["us_per_object_100k"] = medians.m_fSecond * 1e6 / 100000.0;
}
} // namespace

BENCHMARK(LevelScaleRatio)->ArgName("binary")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelLoadAndJoin)
    ->ArgNames({"objects", "binary"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
