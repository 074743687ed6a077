#include "kernel/system/SingleInstance.h"

#include "kernel/system/LogTestSupport.h"
#include "platform/EnvironmentTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>

TEST(SingleInstanceTest, SecondAcquireOfANameFails)
{
    char pattern[] = "/tmp/qInstanceXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", pattern);
    CLogCapture capture;

    EXPECT_TRUE(AcquireSingleInstance("qSingleInstanceTest"));
    EXPECT_EQ(GetSingleInstanceError(), 0);
    EXPECT_FALSE(AcquireSingleInstance("qSingleInstanceTest"));
    EXPECT_EQ(GetSingleInstanceError(), EWOULDBLOCK);
    // Held elsewhere is an answer, not a fault.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();

    // A name no lock can be made for is reported, and counts as no other instance.
    EXPECT_TRUE(AcquireSingleInstance("Global/qTest"));
    EXPECT_EQ(GetSingleInstanceError(), EINVAL);
    EXPECT_TRUE(capture.Contains("Global/qTest")) << capture.Text();
    // No name: nothing to hold.
    EXPECT_TRUE(AcquireSingleInstance(""));
    EXPECT_EQ(GetSingleInstanceError(), 0);
    std::filesystem::remove_all(pattern);
}
