/*
 * Checks that keeping the display awake is a switch and not a counter: repeated requests reach the
 * desktop once, and one AllowDisplaySleep ends them.
 */
#include "kernel/system/DisplayAwake.h"

#include "kernel/system/PlatformCallsTestSupport.h"

#include <gtest/gtest.h>

using DisplayAwakeTest = PlatformCallsTest;

TEST_F(DisplayAwakeTest, IsAskedOnce)
{
    KeepDisplayAwake();
    KeepDisplayAwake();
    EXPECT_TRUE(IsDisplayKeptAwake());
    AllowDisplaySleep();
    AllowDisplaySleep();
    EXPECT_FALSE(IsDisplayKeptAwake());
    EXPECT_EQ(gPlatformCalls.m_aCalls, (std::vector<std::string>{"awake", "sleep"}));
}
