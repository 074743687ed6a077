#include "kernel/system/CycleCounter.h"

#include <gtest/gtest.h>

TEST(CycleCounterTest, FrequencyAndConversions)
{
    // The counter is the monotonic clock in nanoseconds: no start-up measurement.
    EXPECT_EQ(MeasureCycleFrequency(), 1e9);
    EXPECT_EQ(&GetCycleFrequency(), &GetCycleFrequency());
    EXPECT_EQ(GetCycleFrequency(), 1e9);
    const u64 first = ReadCycleCounter();
    EXPECT_GE(MeasureCyclesOver(20000), 20000u);
    EXPECT_GE(ReadCycleCounter() - first, 20000u);
    EXPECT_EQ(MeasureCyclesOver(0), 0u);

    EXPECT_DOUBLE_EQ(CyclesToSeconds(2e9, 3000000000ull), 1.5);
    EXPECT_EQ(CyclesToMicroseconds(1e9, 2500), 2u);
    EXPECT_EQ(CyclesToMicroseconds(3e9, 9000000000ull), 3000000u);
    EXPECT_EQ(SecondsToCycles(1e9, 0.25), 250000000u);

    // No division by zero and no undefined conversions of values out of range.
    EXPECT_EQ(CyclesToSeconds(0.0, 5), 0.0);
    EXPECT_EQ(CyclesToMicroseconds(0.0, 5), 0u);
    EXPECT_EQ(CyclesToMicroseconds(1e-9, ~u64(0)), ~u64(0));
    EXPECT_EQ(SecondsToCycles(1e9, -1.0), 0u);
    EXPECT_EQ(SecondsToCycles(1e9, 1e30), ~u64(0));
    EXPECT_EQ(SecondsToCycles(-1e9, 1.0), 0u);
}

TEST(CycleCounterTest, StopwatchesKeepTheRunningCount)
{
    const u32 before = GetRunningCycleStopwatchCount();
    qSCycleStopwatch a;
    EXPECT_FALSE(IsCycleStopwatchRunning(a));
    StartCycleStopwatch(a);
    EXPECT_TRUE(IsCycleStopwatchRunning(a));
    StartCycleStopwatch(a); // a restart is not a second stopwatch
    EXPECT_EQ(GetRunningCycleStopwatchCount(), before + 1);
    MeasureCyclesOver(1000);
    EXPECT_GE(StopCycleStopwatch(a), 1000u);
    EXPECT_FALSE(IsCycleStopwatchRunning(a));
    EXPECT_EQ(GetRunningCycleStopwatchCount(), before);

    // Stopping a stopped stopwatch measures nothing and cannot drive the count below zero.
    EXPECT_EQ(StopCycleStopwatch(a), 0u);
    EXPECT_EQ(GetRunningCycleStopwatchCount(), before);

    {
        qCNamedCycleStopwatch idle("idle"_qs, false);
        EXPECT_FALSE(idle.IsRunning());
        qCNamedCycleStopwatch busy("busy"_qs, true);
        EXPECT_TRUE(busy.IsRunning());
        EXPECT_TRUE(busy.GetName() == "busy"_qs);
        EXPECT_EQ(GetRunningCycleStopwatchCount(), before + 1);
    }
    EXPECT_EQ(GetRunningCycleStopwatchCount(), before);
}
