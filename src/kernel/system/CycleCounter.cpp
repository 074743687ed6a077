/*
 * Wraps the monotonic clock as a cycle counter, with conversions and stopwatches on top. A
 * stopwatch's start value doubles as its running flag, and the shared running count changes only
 * when that flag flips. Only the count is atomic: one stopwatch used from several threads needs
 * locking by its callers.
 */
#include "kernel/system/CycleCounter.h"

#include "platform/Clock.h"

#include <atomic>

namespace
{
// The counter counts nanoseconds.
constexpr f64 kCyclesPerSecond = 1e9;

constinit std::atomic<u32> gRunningStopwatches{0};

// A double turned into a count without the undefined conversions of values out of range.
u64 ToCount(f64 value)
{
    // Written as a negation so that NaN, which fails every ordered comparison, gives 0 too.
    if (!(value > 0.0))
        return 0;
    // This is 2^64, the first double beyond the range; the largest u64 itself has no exact double.
    if (value >= 18446744073709551616.0)
        return ~u64(0);
    return u64(value);
}
} // namespace

f64 MeasureCycleFrequency()
{
    return kCyclesPerSecond;
}

const f64& GetCycleFrequency()
{
    static const f64 s_fFrequency = MeasureCycleFrequency();
    return s_fFrequency;
}

u64 ReadCycleCounter()
{
    return GetMonotonicNanoseconds();
}

u64 MeasureCyclesOver(u64 ticks)
{
    const u64 start = ReadCycleCounter();
    u64 now = start;
    while (now - start < ticks)
        now = ReadCycleCounter();
    return now - start;
}

f64 CyclesToSeconds(f64 frequency, u64 cycles)
{
    return frequency > 0.0 ? f64(cycles) / frequency : 0.0;
}

u64 CyclesToMicroseconds(f64 frequency, u64 cycles)
{
    // 2500 cycles at 1e9 per second make 2.5, cut to 2.
    return frequency > 0.0 ? ToCount(f64(cycles) * 1000000.0 / frequency) : 0;
}

u64 SecondsToCycles(f64 frequency, f64 seconds)
{
    return frequency > 0.0 ? ToCount(seconds * frequency) : 0;
}

void StartCycleStopwatch(qSCycleStopwatch& stopwatch)
{
    // A restart is already counted; adding it again would leave the count too high after the one
    // stop.
    if (stopwatch.m_uStart == 0)
        gRunningStopwatches.fetch_add(1, std::memory_order_relaxed);
    // 0 means stopped, so a start that reads 0 keeps the next tick.
    const u64 now = ReadCycleCounter();
    stopwatch.m_uStart = now ? now : 1;
}

u64 StopCycleStopwatch(qSCycleStopwatch& stopwatch)
{
    if (stopwatch.m_uStart == 0)
        return 0;
    const u64 cycles = ReadCycleCounter() - stopwatch.m_uStart;
    stopwatch.m_uStart = 0;
    gRunningStopwatches.fetch_sub(1, std::memory_order_relaxed);
    return cycles;
}

bool IsCycleStopwatchRunning(const qSCycleStopwatch& stopwatch)
{
    return stopwatch.m_uStart != 0;
}

u32 GetRunningCycleStopwatchCount()
{
    return gRunningStopwatches.load(std::memory_order_relaxed);
}

qCNamedCycleStopwatch::qCNamedCycleStopwatch(const qCTStringRef<qChar>& name, bool start) : m_sName(name)
{
    if (start)
        Start();
}

qCNamedCycleStopwatch::~qCNamedCycleStopwatch()
{
    Stop();
}
