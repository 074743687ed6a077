/*
 * Checks that a named lock in the runtime folder goes to the first caller, and that a second claim
 * gets EWOULDBLOCK both from the same process and from a forked child. Names that cannot be a file
 * there give EINVAL.
 */
#include "platform/InstanceLock.h"

#include "platform/EnvironmentTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

TEST(PlatformInstanceLock, FirstHolderKeepsTheName)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/qRuntimeXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder.c_str());

    EXPECT_EQ(AcquirePlatformInstanceLock("qLockTest"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/qLockTest.lock"));
    // Held already, by this very process too.
    EXPECT_EQ(AcquirePlatformInstanceLock("qLockTest"), EWOULDBLOCK);
    EXPECT_EQ(AcquirePlatformInstanceLock("qOtherLock"), 0);

    // Another process finds the name held.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit with its verdict as the exit code, so it never runs the rest
    // of the test or removes the folder the parent still uses.
    if (child == 0)
        _exit(AcquirePlatformInstanceLock("qLockTest") == EWOULDBLOCK && AcquirePlatformInstanceLock("qThird") == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Names that cannot be a file of the folder.
    EXPECT_EQ(AcquirePlatformInstanceLock(""), EINVAL);
    EXPECT_EQ(AcquirePlatformInstanceLock(nullptr), EINVAL);
    EXPECT_EQ(AcquirePlatformInstanceLock("../escape"), EINVAL);
    EXPECT_EQ(AcquirePlatformInstanceLock(std::string(300, 'n').c_str()), EINVAL);
    EXPECT_FALSE(std::filesystem::exists(folder + "/../escape.lock"));
    std::filesystem::remove_all(folder);
}
