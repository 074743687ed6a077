// Levels of 1,000, 10,000 and 100,000 dummies (written by "qrsc mkscalelevels" at build time), in
// the text and the binary form, each read and joined into a scene: microseconds per object for
// each size, and for the largest the ratio of its figure per object to the 10,000 one's in the
// same run (1.0 is linear growth). Times are the processor time of the benchmark's thread.
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "kernel/files/File.h"
#include "meta/MetaTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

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

// Microseconds per object of the runs so far, by (binary, count).
std::map<std::pair<bool, u32>, double>& PerObject()
{
    static std::map<std::pair<bool, u32>, double> s_Figures;
    return s_Figures;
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
        state.PauseTiming();
        auto level = std::make_unique<qCGameLevel>();
        state.ResumeTiming();
        const double start = ThreadSeconds();
        const bool ok = ReadLevelFileAtPath(&scene, nullptr, level.get(), path.CStr(), true, nullptr, nullptr);
        seconds += ThreadSeconds() - start;
        if (!ok || level->GetGameObjects().GetCount() != count || scene.GetGameObjects().GetCount() != count)
        {
            state.SkipWithError("the level did not load whole (run qrsc mkscalelevels)");
            break;
        }
        // Leaving and freeing the level are not what is measured.
        state.PauseTiming();
        scene.RemoveLevel(level.get());
        level.reset();
        state.ResumeTiming();
    }
    if (state.iterations() == 0)
        return;
    const double perObject = seconds * 1e6 / (double(state.iterations()) * count);
    PerObject()[{binary, count}] = perObject;
    state.counters["us_per_object"] = perObject;
    const auto base = PerObject().find({binary, 10000u});
    if (count > 10000 && base != PerObject().end())
        state.counters["x_10k_per_object"] = perObject / base->second;
}
} // namespace

// Smaller sizes first: the largest compares itself with the 10,000 figure of the same run.
BENCHMARK(LevelLoadAndJoin)
    ->ArgNames({"objects", "binary"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
