/*
 * Checks that closing a timing scope yields its name followed by the elapsed time divided by 1000
 * and truncated.
 */
#include "kernel/system/TimingScope.h"

#include <gtest/gtest.h>

#include <string>

TEST(TimingScopeTest, ClosingGivesTheNameAndTheWholeMilliseconds)
{
    const qCTimingScope scope("Game scene start ", 1000000);
    EXPECT_EQ(scope.GetStart(), 1000000);
    const struct
    {
        i64 m_iElapsed;
        const char* m_pText;
    } cases[] = {
        {0, "Game scene start 0"},
        {999, "Game scene start 0"},
        {12999, "Game scene start 12"},
        {5000000000, "Game scene start 5000000"},
    };
    // Close takes the elapsed time, not an end time: 12999 gives 12.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(scope.Close(c.m_iElapsed).CStr()), c.m_pText) << c.m_iElapsed;
}
