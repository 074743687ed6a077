/*
 * Checks that the nanosecond, microsecond and millisecond reads come from one steady clock, and
 * that both kinds of sleep last long enough.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(PlatformClock, ReadsShareOneSteadyClock)
{
    const u64 ns = GetMonotonicNanoseconds();
    const u64 us = GetMonotonicMicroseconds();
    const u32 ms = GetTimerMilliseconds();
    const u64 laterNs = GetMonotonicNanoseconds();
    EXPECT_GE(laterNs, ns);
    // The microsecond read happens between two nanosecond reads, so after the rounding down it
    // must lie between both, ends included.
    EXPECT_GE(us, ns / 1000);
    EXPECT_LE(us, laterNs / 1000);
    // The timer is the same clock in milliseconds, cut to 32 bits.
    EXPECT_LE(u32(ms - u32(us / 1000)), u32(laterNs / 1000000 - us / 1000));
    // The cast comes first so that the product is computed in 64 bits.
    EXPECT_GT(GetWallClockMicroseconds(), i64(1600000000) * 1000000);
}

TEST(PlatformClock, SleepLastsAtLeastItsTime)
{
    for (const u32 ms : {0u, 1u, 25u})
    {
        const u64 start = GetMonotonicMicroseconds();
        SleepPlatformMilliseconds(ms);
        const u64 slept = GetMonotonicMicroseconds() - start;
        EXPECT_GE(slept, u64(ms) * 1000) << ms;
        // The two extra seconds leave room for a busy machine.
        EXPECT_LT(slept, u64(ms) * 1000 + 2000000) << ms;
    }
    // A deadline: reached exactly or after; one already past returns at once.
    for (const i64 ahead : {-5000, 0, 300, 12500})
    {
        const u64 start = GetMonotonicMicroseconds();
        // The sum is signed so that -5000 gives a deadline in the past.
        const u64 deadline = u64(i64(start) + ahead);
        SleepPlatformUntilMicroseconds(deadline);
        const u64 end = GetMonotonicMicroseconds();
        EXPECT_GE(end, deadline) << ahead;
        EXPECT_LT(end - start, u64(ahead > 0 ? ahead : 0) + 2000000) << ahead;
    }
}
