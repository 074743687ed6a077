// Clocks of the platform layer: every time reading and timed sleep of the program goes through
// these. The timer and the monotonic reads share one steady clock.
#pragma once

#include "platform/Types.h"

// The millisecond timer: a steady clock in milliseconds, cut to 32 bits (it wraps after about
// 49.7 days, as callers expect).
u32 GetTimerMilliseconds();
// The steady clock in nanoseconds and microseconds from an unspecified start; never goes back.
u64 GetMonotonicNanoseconds();
u64 GetMonotonicMicroseconds();
// Microseconds since 1970-01-01 UTC by the system's wall clock.
i64 GetWallClockMicroseconds();

// Sleeps at least ms milliseconds, also when signals interrupt it; 0 only gives the processor to
// another thread that is ready to run.
void SleepPlatformMilliseconds(u32 ms);
// Sleeps until the monotonic clock reads at least deadline microseconds (returns at once when it
// already does), also when signals interrupt it.
void SleepPlatformUntilMicroseconds(u64 deadline);
