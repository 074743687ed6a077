// Task schedulers against oneTBB's parallel_for, side by side in one run:
// - an array step over 1M trivial items, cut into task sets the way a multithreaded array step
//   does (submit to the main scheduler, then help until the set is done);
// - a task set of 1000 small items on all workers;
// - fork/join of an empty task set (no items) and of one empty item per processor.
// The *Ratio rows time the two sides in alternating pairs of blocks and compare their medians:
// TaskSet1000Ratio gives the engine's throughput over oneTBB's (goal at least 0.9), EmptyForkJoinRatio
// the engine's time over oneTBB's (goal at most 3).
#include "app/TaskScheduler.h"

#include <benchmark/benchmark.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "../PairedRatio.h"

#include <chrono>
#include <vector>

namespace
{
// Puts the same loads through the engine's main scheduler and through tbb::parallel_for, first in
// separate benchmarks and then in paired ones that report a ratio. The engine side builds a task
// set on the stack, submits it and helps until it is done; the wait has to finish before the set
// goes out of scope, since the scheduler was given its address. EnsureSchedulers must run before
// the first Submit: its static initialiser starts the schedulers on the first call, and later
// calls do nothing. Both sides share StepItem and ItemWork, so the difference between them lies in
// the scheduling.
void EnsureSchedulers()
{
    static const bool started = (StartTaskSchedulers(), true);
    (void)started;
}

inline void StepItem(float& value)
{
    value = value * 1.0001f + 0.5f;
}

// A small fixed amount of work per item.
inline u32 ItemWork(u32 item)
{
    // Each round needs the result of the one before, so the 200 rounds can't be run side by side
    // or skipped. Unsigned arithmetic wraps by definition, so the overflowing products are well
    // defined.
    u32 h = item * 2654435761u;
    for (int i = 0; i < 200; ++i)
        h = (h ^ (h >> 13)) * 0x5bd1e995u + 7u;
    return h;
}

// Run covers the half-open range from first up to but not including end and touches only those
// elements, so runs over separate ranges need no lock.
class qCArraySet : public qITaskSet
{
public:
    qCArraySet(float* values, u32 count) : qITaskSet(count), m_pValues(values) {}
    void Run(u32 first, u32 end, u32) override
    {
        for (u32 i = first; i < end; ++i)
            StepItem(m_pValues[i]);
    }
    // Not owned: the benchmark's vector must outlive the set.
    float* m_pValues;
};

// Element i depends on i alone, so the output is the same however the range is cut and whichever
// thread runs it.
class qCWorkSet : public qITaskSet
{
public:
    qCWorkSet(u32* out, u32 count) : qITaskSet(count), m_pOut(out) {}
    void Run(u32 first, u32 end, u32) override
    {
        for (u32 i = first; i < end; ++i)
            m_pOut[i] = ItemWork(i);
    }
    u32* m_pOut;
};

// With no work in Run, the time measured is that of submitting, waking and waiting.
class qCEmptySet : public qITaskSet
{
public:
    explicit qCEmptySet(u32 count) : qITaskSet(count) {}
    void Run(u32, u32, u32) override {}
};

constexpr u32 kArrayItems = 1000000;
constexpr u32 kSetItems = 1000;

void ArrayStep_Engine(benchmark::State& state)
{
    EnsureSchedulers();
    std::vector<float> values(kArrayItems, 1.0f);
    for (auto _ : state)
    {
        // A fresh set for each iteration, so its construction is part of the measured time, while
        // the values live on from one iteration to the next.
        qCArraySet set(values.data(), kArrayItems);
        qMainTaskScheduler.Submit(&set);
        qMainTaskScheduler.WaitAndHelp(&set);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kArrayItems);
}

void ArrayStep_Tbb(benchmark::State& state)
{
    std::vector<float> values(kArrayItems, 1.0f);
    float* data = values.data();
    for (auto _ : state)
    {
        // No grain size is given, so oneTBB's default partitioner decides how finely to cut the
        // range.
        tbb::parallel_for(tbb::blocked_range<u32>(0, kArrayItems), [data](const tbb::blocked_range<u32>& range) {
            for (u32 i = range.begin(); i != range.end(); ++i)
                StepItem(data[i]);
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kArrayItems);
}

void TaskSet1000_Engine(benchmark::State& state)
{
    EnsureSchedulers();
    std::vector<u32> out(kSetItems);
    for (auto _ : state)
    {
        qCWorkSet set(out.data(), kSetItems);
        qMainTaskScheduler.Submit(&set);
        qMainTaskScheduler.WaitAndHelp(&set);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSetItems);
}

void TaskSet1000_Tbb(benchmark::State& state)
{
    std::vector<u32> out(kSetItems);
    u32* data = out.data();
    for (auto _ : state)
    {
        tbb::parallel_for(tbb::blocked_range<u32>(0, kSetItems), [data](const tbb::blocked_range<u32>& range) {
            for (u32 i = range.begin(); i != range.end(); ++i)
                data[i] = ItemWork(i);
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSetItems);
}

// Items: 0 (nothing to fork) or one per processor (every worker woken once).
void EmptyForkJoin_Engine(benchmark::State& state)
{
    EnsureSchedulers();
    // The benchmark argument is a switch, not a count: 1 on an 8-processor machine gives 8 items,
    // 0 gives none.
    const u32 items = state.range(0) ? GetProcessorCount() : 0;
    for (auto _ : state)
    {
        qCEmptySet set(items);
        qMainTaskScheduler.Submit(&set);
        qMainTaskScheduler.WaitAndHelp(&set);
    }
}

void EmptyForkJoin_Tbb(benchmark::State& state)
{
    const u32 items = state.range(0) ? GetProcessorCount() : 0;
    for (auto _ : state)
    {
        // A grain size of 1 lets the range split down to single items. With 0 items the range is
        // empty and the body never runs.
        tbb::parallel_for(tbb::blocked_range<u32>(0, items, 1), [](const tbb::blocked_range<u32>& range) {
            benchmark::DoNotOptimize(range.begin());
        });
    }
}
// Returns the seconds taken by all rounds together; callers divide by their round count. Timing a
// block of rounds keeps the clock's own cost and resolution small against the work.
template <class TRound>
f64 TimeRounds(u32 rounds, TRound round)
{
    const auto start = std::chrono::steady_clock::now();
    for (u32 r = 0; r < rounds; ++r)
        round();
    return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
}

void TaskSet1000Ratio(benchmark::State& state)
{
    EnsureSchedulers();
    std::vector<u32> out(kSetItems);
    u32* data = out.data();
    constexpr u32 kRounds = 200;
    SPairedMedians medians;
    // Registered with a single iteration, because the repetition is inside: 101 pairs of 200
    // rounds a side. A further iteration would overwrite the medians, not add to them.
    for (auto _ : state)
        medians = TimePairs(
            101,
            [&] {
                return TimeRounds(kRounds, [&] {
                    tbb::parallel_for(tbb::blocked_range<u32>(0, kSetItems), [data](const tbb::blocked_range<u32>& range) {
                        for (u32 i = range.begin(); i != range.end(); ++i)
                            data[i] = ItemWork(i);
                    });
                    benchmark::ClobberMemory();
                });
            },
            [&] {
                return TimeRounds(kRounds, [&] {
                    qCWorkSet set(data, kSetItems);
                    qMainTaskScheduler.Submit(&set);
                    qMainTaskScheduler.WaitAndHelp(&set);
                    benchmark::ClobberMemory();
                });
            });
    // Throughput is the inverse of time: TBB's time over the engine's.
    state.counters["throughput_ratio"] = medians.m_fSecond > 0.0 ? medians.m_fFirst / medians.m_fSecond : 0.0;
    // From seconds per block to microseconds per set: a median of 0.004 s over 200 rounds is 20
    // us.
    state.counters["us_tbb"] = medians.m_fFirst * 1e6 / kRounds;
    state.counters["us_engine"] = medians.m_fSecond * 1e6 / kRounds;
    state.counters["workers"] = GetProcessorCount();
}

void EmptyForkJoinRatio(benchmark::State& state)
{
    EnsureSchedulers();
    const u32 items = state.range(0) ? GetProcessorCount() : 0;
    // More rounds than in TaskSet1000Ratio, since an empty set is over much sooner.
    constexpr u32 kRounds = 2000;
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(
            101,
            [&] {
                return TimeRounds(kRounds, [&] {
                    tbb::parallel_for(tbb::blocked_range<u32>(0, items, 1), [](const tbb::blocked_range<u32>& range) {
                        benchmark::DoNotOptimize(range.begin());
                    });
                });
            },
            [&] {
                return TimeRounds(kRounds, [&] {
                    qCEmptySet set(items);
                    qMainTaskScheduler.Submit(&set);
                    qMainTaskScheduler.WaitAndHelp(&set);
                });
            });
    // Engine over TBB, the other way up from throughput_ratio: blocks of 0.001 s for TBB and 0.002
    // s for the engine give 2 here, where the throughput would be 0.5.
    state.counters["ratio"] = medians.Ratio();
    state.counters["ns_tbb"] = medians.m_fFirst * 1e9 / kRounds;
    state.counters["ns_engine"] = medians.m_fSecond * 1e9 / kRounds;
}
} // namespace

// Real time is used because much of the work runs on other threads, which the calling thread's CPU
// time would leave out.
BENCHMARK(TaskSet1000Ratio)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyForkJoinRatio)->ArgName("per_processor")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayStep_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ArrayStep_Tbb)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TaskSet1000_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TaskSet1000_Tbb)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyForkJoin_Engine)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(EmptyForkJoin_Tbb)->Arg(0)->Arg(1)->UseRealTime();
