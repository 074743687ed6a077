/*
 * Feeds small ini files to the reader of the scheduled effects' default loop setting and checks
 * both its return value and the process-wide flag it may change.
 */
#include "world/WorldStartHooks.h"

#include "effects/scheduled/ScheduledVfx.h"
#include "kernel/files/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

TEST(WorldStartHooks, DefaultLoopFromTheEngineSettings)
{
    // The process id keeps test processes running at once from sharing a file.
    const std::string path = std::string(::testing::TempDir()) + "/loop_" + std::to_string(::getpid()) + ".ini";
    const qCTString<qChar> enginePath = FromPosixPath(path.c_str());
    struct SCase
    {
        const char* m_pText;
        bool m_bBefore;
        bool m_bRead;
        bool m_bAfter;
    };
    // The starting flag differs from a successful result, so a change is visible: 2 turns false
    // into true, while "yes" is rejected and leaves true alone.
    for (const SCase& c : {SCase{"[Other]\r\nDefaultLoop=1\r\n", false, false, false},
                           SCase{"[ScheduledVfxSettings]\r\nDefaultLoop=2\r\n", false, true, true},
                           SCase{"[ScheduledVfxSettings]\r\nDefaultLoop=0\r\n", true, true, false},
                           SCase{"[ScheduledVfxSettings]\r\nDefaultLoop=yes\r\n", true, false, true}})
    {
        SCOPED_TRACE(c.m_pText);
        std::ofstream(path, std::ios::binary) << c.m_pText;
        SetScheduledVfxDefaultLoop(c.m_bBefore);
        EXPECT_EQ(ReadScheduledVfxDefaultLoop(enginePath), c.m_bRead);
        EXPECT_EQ(GetScheduledVfxDefaultLoop(), c.m_bAfter);
    }
    std::remove(path.c_str());
    SetScheduledVfxDefaultLoop(true);
    EXPECT_FALSE(ReadScheduledVfxDefaultLoop(enginePath)) << "no file";
    EXPECT_TRUE(GetScheduledVfxDefaultLoop());
    // The flag outlives the test, so it is left at false.
    SetScheduledVfxDefaultLoop(false);
}
