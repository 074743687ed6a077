/*
 * Reads the system clocks and sleeps on them. Both sleeps wait for an absolute time on the same
 * monotonic clock the timer reads, so a deadline can be computed from GetMonotonicMicroseconds,
 * and wall clock changes do not shift it.
 */
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

#include <sched.h>

namespace
{
timespec ReadMonotonic()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}
} // namespace

u32 GetTimerMilliseconds()
{
    const timespec now = ReadMonotonic();
    return u32(u64(now.tv_sec) * 1000u + u64(now.tv_nsec) / 1000000u);
}

u64 GetMonotonicNanoseconds()
{
    const timespec now = ReadMonotonic();
    return u64(now.tv_sec) * 1000000000u + u64(now.tv_nsec);
}

u64 GetMonotonicMicroseconds()
{
    const timespec now = ReadMonotonic();
    return u64(now.tv_sec) * 1000000u + u64(now.tv_nsec) / 1000u;
}

i64 GetWallClockMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return i64(now.tv_sec) * 1000000 + i64(now.tv_nsec) / 1000;
}

void SleepPlatformMilliseconds(u32 ms)
{
    if (ms == 0)
    {
        sched_yield();
        return;
    }
    // An absolute deadline: a sleep resumed after a signal does not start over.
    timespec until = ReadMonotonic();
    until.tv_sec += time_t(ms / 1000);
    until.tv_nsec += long(ms % 1000) * 1000000L;
    // clock_nanosleep rejects a nanosecond part of a full second or more. Sleeping 1500 ms from
    // 0.7 s gives 1 s and 1200000000 ns, carried to 2 s and 200000000 ns.
    if (until.tv_nsec >= 1000000000L)
    {
        until.tv_nsec -= 1000000000L;
        ++until.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
}

void SleepPlatformUntilMicroseconds(u64 deadline)
{
    timespec until{};
    until.tv_sec = time_t(deadline / 1000000u);
    until.tv_nsec = long(deadline % 1000000u) * 1000L;
    // The error comes back as the return value, not in errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
}
