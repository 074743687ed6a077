// The cycle counter: a fast, steady tick count for measuring short stretches of code, its
// frequency, conversions of cycle counts, and stopwatches built on it.
//
// The counter is the platform's monotonic clock in nanoseconds, so its frequency is known exactly
// and never has to be measured at start-up.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// The counter's frequency in cycles per second.
f64 MeasureCycleFrequency();
// The process-wide frequency that timers point at (the value MeasureCycleFrequency gives).
const f64& GetCycleFrequency();
u64 ReadCycleCounter();
// Busy-waits until the counter has advanced by ticks and returns the cycles that passed.
u64 MeasureCyclesOver(u64 ticks);

// Conversions with a frequency in cycles per second. A frequency of 0 or less, or a result beyond
// the range of the type, gives 0 (negative seconds) or the largest count.
f64 CyclesToSeconds(f64 frequency, u64 cycles);
u64 CyclesToMicroseconds(f64 frequency, u64 cycles);
u64 SecondsToCycles(f64 frequency, f64 seconds);

// A stopwatch: the counter value at its start, 0 while stopped.
struct qSCycleStopwatch
{
    u64 m_uStart = 0;
};

// Starts (or restarts) the stopwatch; a stopped one joins the running count.
void StartCycleStopwatch(qSCycleStopwatch& stopwatch);
// The cycles since the start, and the stopwatch stops. A stopped stopwatch gives 0 and leaves the
// running count alone.
u64 StopCycleStopwatch(qSCycleStopwatch& stopwatch);
bool IsCycleStopwatchRunning(const qSCycleStopwatch& stopwatch);
// The stopwatches running now, over the whole process.
u32 GetRunningCycleStopwatchCount();

// A stopwatch with a name; stopped when it dies.
class qCNamedCycleStopwatch
{
public:
    qCNamedCycleStopwatch(const qCTStringRef<qChar>& name, bool start);
    ~qCNamedCycleStopwatch();
    qCNamedCycleStopwatch(const qCNamedCycleStopwatch&) = delete;
    qCNamedCycleStopwatch& operator=(const qCNamedCycleStopwatch&) = delete;

    void Start() { StartCycleStopwatch(m_Stopwatch); }
    u64 Stop() { return StopCycleStopwatch(m_Stopwatch); }
    bool IsRunning() const { return IsCycleStopwatchRunning(m_Stopwatch); }
    const qCTString<qChar>& GetName() const { return m_sName; }

private:
    qSCycleStopwatch m_Stopwatch;
    qCTString<qChar> m_sName;
};
