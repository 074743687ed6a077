/*
 * Runs real child processes through the launch, wait and kill calls, then through
 * RunPlatformChild, which does all of it and collects the output. A child is reaped by the wait
 * that sees its end or by the kill, and its id is not valid after that.
 */
#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

TEST(ProcessRunnerTest, ChildrenAreWaitedForOnce)
{
    qSPlatformChildSetup setup;
    setup.m_Argv = {"/bin/sh", "-c", "read x; exit 5"};
    // An empty file ends the shell's read at once, so the child exits with 5 without waiting for
    // input.
    FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    setup.m_aStreams[0] = {qEPlatformChildStream::File, input};
    qTPlatformChild child = 0;
    i32 error = 0;
    ASSERT_TRUE(LaunchPlatformChild(setup, child, error));
    i32 exitCode = -1;
    EXPECT_EQ(WaitPlatformChild(child, -1, exitCode), qEPlatformChildWait::Ended);
    EXPECT_EQ(exitCode, 5);
    // Reaped: the id is no child of ours any more.
    EXPECT_EQ(WaitPlatformChild(child, 0, exitCode), qEPlatformChildWait::Failed);
    EXPECT_FALSE(KillPlatformChild(child, exitCode));
    std::fclose(input);

    // Only looking, then a short wait, then the kill.
    setup.m_Argv = {"/bin/sleep", "30"};
    // The input file is closed by now, so the reused setup must not refer to it any longer.
    setup.m_aStreams[0] = {};
    ASSERT_TRUE(LaunchPlatformChild(setup, child, error));
    EXPECT_EQ(WaitPlatformChild(child, 0, exitCode), qEPlatformChildWait::Running);
    EXPECT_EQ(WaitPlatformChild(child, 20000, exitCode), qEPlatformChildWait::Running);
    EXPECT_TRUE(KillPlatformChild(child, exitCode));
    // A child ended by a signal reports 128 plus its number, and SIGKILL is 9.
    EXPECT_EQ(exitCode, 128 + 9);

    EXPECT_EQ(WaitPlatformChild(0, 0, exitCode), qEPlatformChildWait::Failed);
    setup.m_Argv = {"/no/such/program"};
    EXPECT_FALSE(LaunchPlatformChild(setup, child, error));
    // 2 is ENOENT: the failed start is reported to the parent, not as a child's exit code.
    EXPECT_EQ(error, 2);
    setup.m_Argv.clear();
    EXPECT_FALSE(LaunchPlatformChild(setup, child, error));
}

TEST(ProcessRunnerTest, CapturedRunKeepsSetupInput)
{
    FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    std::fputs("typed\n", input);
    // The child reads from the file's current position, which is at the end after writing.
    std::rewind(input);
    qSPlatformChildSetup setup;
    setup.m_Argv = {"/bin/cat"};
    setup.m_aStreams[0] = {qEPlatformChildStream::File, input};
    i32 exitCode = -1;
    i32 error = 0;
    std::string out, err;
    EXPECT_EQ(RunPlatformChild(setup, 0, exitCode, error, out, err), qEPlatformRunResult::Ended);
    EXPECT_EQ(out, "typed\n");
    EXPECT_EQ(exitCode, 0);
    std::fclose(input);

    setup.m_aStreams[0] = {};
    setup.m_Argv = {"/bin/sleep", "30"};
    out.clear();
    EXPECT_EQ(RunPlatformChild(setup, 50000, exitCode, error, out, err), qEPlatformRunResult::TimedOut);
    setup.m_Argv = {"/no/such/program"};
    EXPECT_EQ(RunPlatformChild(setup, 0, exitCode, error, out, err), qEPlatformRunResult::NotStarted);
    EXPECT_EQ(error, 2);
}
