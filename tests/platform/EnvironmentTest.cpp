/*
 * Checks the search for a program along PATH and the reading of environment variables. The lookup
 * tests build a throwaway folder tree, point PATH at parts of it through ScopedEnv and compare the
 * path that comes back. Each ScopedEnv holds its value only for its own scope, so the blocks
 * decide which settings are in force at a check.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/Environment.h"
#include "platform/ProcessRunner.h"
#include "platform/EnvironmentTestSupport.h"

namespace
{
class ProgramLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qProgramLookupXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    std::string Make(const char* relative, mode_t mode) const
    {
        const std::string path = m_Folder + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        ::chmod(path.c_str(), mode);
        return path;
    }

    std::string m_Folder;
};

TEST_F(ProgramLookupTest, FirstExecutableFileOnThePath)
{
    Make("a/tool", 0644);                                         // not executable
    std::filesystem::create_directories(m_Folder + "/b/tool");    // a folder
    const std::string wanted = Make("c/tool", 0755);
    Make("d/tool", 0755);
    // Three entries must be passed over before c: one that does not exist, one with a plain file
    // and one with a folder of that name. The match in d loses by order. The slash after c must
    // not be doubled in the result.
    const std::string search = m_Folder + "/missing:" + m_Folder + "/a:" + m_Folder + "/b/:" + m_Folder + "/c/:" +
                               m_Folder + "/d";
    ScopedEnv path("PATH", search.c_str());
    std::string found;
    ASSERT_TRUE(FindPlatformProgram("tool", found));
    EXPECT_EQ(found, wanted);
    EXPECT_FALSE(FindPlatformProgram("other", found));
    EXPECT_FALSE(FindPlatformProgram("c/tool", found)) << "a name with a slash is no search";
    EXPECT_FALSE(FindPlatformProgram("", found));
}

TEST_F(ProgramLookupTest, NothingIsTakenFromTheCurrentFolder)
{
    Make("tool", 0755);
    Make("rel/tool", 0755);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder);
    std::string found;
    bool foundAny = false;
    {
        // This splits into two empty entries, the dot and rel. Each depends on the current folder
        // and would reach a tool made above.
        ScopedEnv path("PATH", "::.:rel");
        foundAny = FindPlatformProgram("tool", found);
    }
    // The working folder belongs to the whole process, so it is put back before TearDown removes
    // m_Folder.
    std::filesystem::current_path(before);
    EXPECT_FALSE(foundAny) << found;
}

TEST(PlatformEnvironment, DisplayAndVariables)
{
    ScopedEnv x11("DISPLAY", "");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(HasPlatformDisplay()) << "an empty name is no display";
    {
        ScopedEnv named("WAYLAND_DISPLAY", "wayland-0");
        EXPECT_TRUE(HasPlatformDisplay());
    }
    ScopedEnv named("DISPLAY", ":0");
    EXPECT_TRUE(HasPlatformDisplay());

    std::string value = "old";
    EXPECT_TRUE(GetPlatformEnvironment("DISPLAY", value));
    EXPECT_EQ(value, ":0");
    // A missing variable leaves the output alone: value still holds the :0 read before.
    EXPECT_FALSE(GetPlatformEnvironment("WAYLAND_DISPLAY", value));
    EXPECT_EQ(value, ":0");
}
} // namespace
