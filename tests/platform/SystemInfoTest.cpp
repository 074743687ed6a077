/*
 * Holds the reported machine facts to fixed floors, to each other and to the scheduler's own
 * answer, and checks error texts for a known and an unknown code.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cerrno>
#include <string>

TEST(PlatformSystemInfo, MachineFacts)
{
    const u64 page = GetPlatformPageSize();
    EXPECT_GE(page, 4096u);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0.
    EXPECT_EQ(page & (page - 1), 0u);
    EXPECT_GE(GetPlatformPhysicalMemory(), 64ull << 20);
    EXPECT_EQ(GetPlatformPhysicalMemory() % page, 0u);

    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    EXPECT_EQ(GetPlatformProcessorCount(), u32(CPU_COUNT(&allowed)));
}

TEST(PlatformSystemInfo, ErrorTexts)
{
    char buffer[256];
    EXPECT_EQ(std::string(GetPlatformErrorText(ENOENT, buffer)), "No such file or directory");
    EXPECT_FALSE(std::string(GetPlatformErrorText(99999, buffer)).empty());
}
