#include "kernel/system/Cursor.h"

#include "kernel/system/PlatformCallsTestSupport.h"

#include <gtest/gtest.h>

using CursorTest = PlatformCallsTest;

TEST_F(CursorTest, CallsOnlyOnChange)
{
    SetCursorHidden(1);
    SetCursorHidden(5);
    EXPECT_EQ(IsCursorHidden(), 5);
    SetCursorHidden(0);
    SetCursorHidden(0);
    EXPECT_EQ(gPlatformCalls.m_aCalls, (std::vector<std::string>{"hide", "show"}));
}
