/*
 * Runs real programs through the child process calls and checks their output, exit codes, time
 * limits, environment and log lines. Three ways of running are covered: capturing both streams,
 * running with a limit, and launching a setup object into a child handle that is then waited for,
 * polled or terminated. Failed starts must return false and leave a line in the log, which a
 * capture object collects. The last test covers the system error texts, which depend on errno at
 * the moment of the call.
 */
#include "kernel/system/ChildProcess.h"

#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
// Copies by length, so zero bytes inside the text are kept.
std::string Text(const qCTString<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

// Hands over pointer and length only; callers keep the string alive while they use the result.
qCTStringRef<qChar> Ref(const std::string& s)
{
    return qCTStringRef<qChar>(s.data(), u32(s.size()));
}

// Call it once the child has ended. The child wrote through the same open file, so the position
// stands behind its output and has to go back to the start first.
std::string ReadAll(FILE* file)
{
    std::string text;
    std::rewind(file);
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        text.append(chunk, n);
    return text;
}

// A fresh folder, removed again after the test.
class ChildProcessTest : public ::testing::Test
{
protected:
    std::string m_Folder;

    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/qChildProcessTest.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        char real[PATH_MAX];
        // /bin/pwd prints a path with its links resolved. Where /tmp is itself a link, the
        // unresolved name would not match that output.
        ASSERT_NE(::realpath(pattern, real), nullptr);
        m_Folder = real;
    }
    void TearDown() override
    {
        std::error_code error;
        // With an error code argument remove_all reports a failure there instead of throwing out
        // of the teardown.
        std::filesystem::remove_all(m_Folder, error);
    }
};
} // namespace

TEST_F(ChildProcessTest, CapturesBothStreamsAndTheExitCode)
{
    struct Case
    {
        const char* commandLine;
        i32 exitCode;
        const char* out;
        const char* err;
    };
    // In the second case the unquoted spaces only separate arguments while the quoted ones are
    // kept: echo gets "one" and "two  words" and joins them with one space. An end by signal 9
    // counts as 128 + 9 = 137.
    const Case cases[] = {
        {"/bin/sh -c \"echo to out; echo to err >&2; exit 3\"", 3, "to out\n", "to err\n"},
        {"/bin/echo  one   \"two  words\"", 0, "one two  words\n", ""},
        {"/bin/false", 1, "", ""},
        {"sh -c \"kill -9 $$\"", 128 + 9, "", ""}, // a program found in PATH, ended by a signal
        {"/bin/sh -c \"read line; echo [$line]\"", 0, "[]\n", ""}, // nothing on its input
    };
    for (const Case& k : cases)
    {
        // No case expects these start values, so an output left untouched is noticed, and so is
        // one that is appended to instead of replaced.
        i32 exitCode = -5;
        qCTString<qChar> out("old"), err("old");
        EXPECT_TRUE(RunCapturingOutput(qCTStringRef<qChar>(k.commandLine), exitCode, out, err, ""_qs, 0))
            << k.commandLine;
        EXPECT_EQ(exitCode, k.exitCode) << k.commandLine;
        EXPECT_EQ(Text(out), k.out) << k.commandLine;
        EXPECT_EQ(Text(err), k.err) << k.commandLine;
    }
}

TEST_F(ChildProcessTest, CapturingCopesWithMuchOutputAndLingeringChildren)
{
    // Far more than a pipe holds: read while the child runs, it never blocks.
    i32 exitCode = -1;
    qCTString<qChar> out, err;
    ASSERT_TRUE(RunCapturingOutput("/bin/sh -c \"head -c 3000000 /dev/zero; head -c 2000000 /dev/zero >&2\""_qs,
                                   exitCode, out, err, ""_qs, 60000000));
    // The output consists of zero bytes, so the full lengths also show that nothing is cut at the
    // first zero.
    EXPECT_EQ(out.GetLength(), 3000000u);
    EXPECT_EQ(err.GetLength(), 2000000u);

    // A background grandchild keeps the pipes open: the run ends with the child all the same.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunCapturingOutput("/bin/sh -c \"sleep 30 & echo done\""_qs, exitCode, out, err, ""_qs, 20000000));
    EXPECT_EQ(Text(out), "done\n");
    // The sleeper would hold the pipes for 30 s. Staying under 15 s shows that the call waited
    // neither for their end nor for its own limit of 20 s (limits are in microseconds).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(ChildProcessTest, CapturingFailuresAreReported)
{
    CLogCapture log;
    i32 exitCode = 5;
    qCTString<qChar> out, err;

    // Killed at its limit: a failure, never exit code 0; what it wrote so far is kept.
    EXPECT_FALSE(RunCapturingOutput("/bin/sh -c \"echo early; exec sleep 30\""_qs, exitCode, out, err, ""_qs, 300000));
    // The exec turned the shell into the sleep itself, so the kill after 0.3 s leaves no sleeper
    // behind. The -1 has to replace the 5 set above.
    EXPECT_EQ(exitCode, -1);
    EXPECT_EQ(Text(out), "early\n");
    EXPECT_TRUE(log.Contains({"/bin/sh", "still running"}, qSLogLevel::Error)) << log.Text();

    log.Clear();
    exitCode = 5;
    EXPECT_FALSE(RunCapturingOutput("/no/such/program --help"_qs, exitCode, out, err, ""_qs, 0));
    EXPECT_EQ(exitCode, -1);
    EXPECT_TRUE(log.Contains({"/no/such/program", "No such file or directory"}, qSLogLevel::Error)) << log.Text();

    log.Clear();
    EXPECT_FALSE(RunCapturingOutput("  "_qs, exitCode, out, err, ""_qs, 0));
    // A command line of blanks names no program: the call fails with exactly one log line.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(ChildProcessTest, WorkingFolderAndEngineProgramPaths)
{
    // The folder's final backslash is dropped; an engine path names the folder.
    const qCTString<qChar> folder = FromPosixPath(m_Folder.c_str()) + "\\"_qs;
    i32 exitCode = -1;
    qCTString<qChar> out, err;
    ASSERT_TRUE(RunCapturingOutput("/bin/pwd"_qs, exitCode, out, err, folder, 0));
    EXPECT_EQ(Text(out), m_Folder + "\n");

    // A program named by an engine path.
    ASSERT_TRUE(RunCapturingOutput("\\bin\\echo hi"_qs, exitCode, out, err, ""_qs, 0));
    EXPECT_EQ(Text(out), "hi\n");
}

TEST_F(ChildProcessTest, RunAndWaitAndRunProgram)
{
    EXPECT_TRUE(RunAndWait("/bin/true"_qs, ""_qs, 0));
    // Ended within the limit counts, whatever the exit code.
    EXPECT_TRUE(RunAndWait("/bin/sh"_qs, "-c \"exit 4\""_qs, 10000000));

    // A program that outlives its limit is left running.
    const std::string marker = m_Folder + "/marker";
    // The script writes the marker after a second, well past the limit of 0.1 s, so the file can
    // only appear if the shell was left alive.
    const std::string script = "-c \"sleep 1; echo > " + marker + "\"";
    EXPECT_FALSE(RunAndWait("/bin/sh"_qs, Ref(script), 100000));
    // A marker already present here would mean that the call waited for the script instead of
    // returning at its limit.
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Looks up to 200 times, 50 ms apart, so a slow machine gets about 10 s and a fast one stops
    // at the first sight of the file.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(marker));

    CLogCapture log;
    EXPECT_FALSE(RunAndWait("/no/such/program"_qs, ""_qs, 0));
    EXPECT_FALSE(RunProgram("/no/such/program"_qs));
    // One line for each of the two failed starts.
    EXPECT_EQ(log.Lines().size(), 2u) << log.Text();

    EXPECT_TRUE(RunProgram("/bin/true"_qs));
    EXPECT_FALSE(RunProgram(""_qs));
}

TEST_F(ChildProcessTest, LaunchWaitPollAndTerminate)
{
    FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);

    qSChildProcessSetup setup("/bin/sh -c \"echo $QCHILD_A-$QCHILD_B; exit 7\""_qs, ""_qs, true);
    setup.AddEnvironment("QCHILD_A"_qs, "one"_qs);
    setup.AddEnvironmentEntry("QCHILD_B=two"_qs);
    // An empty entry must neither stop the launch nor disturb the two real ones.
    setup.AddEnvironmentEntry(""_qs);
    setup.SetStandardHandles(output, nullptr, nullptr);
    // Setting handles of its own switches off inheriting the parent's, even though two of the
    // three are null.
    EXPECT_FALSE(setup.m_bInheritStandardHandles);
    qCChildProcess child;
    ASSERT_TRUE(setup.Launch(child));
    i32 exitCode = -1;
    EXPECT_TRUE(WaitForChild(child, &exitCode));
    EXPECT_EQ(exitCode, 7);
    EXPECT_TRUE(child.HasEnded());
    EXPECT_EQ(ReadAll(output), "one-two\n");
    // Waiting again gives the same answer; there is nothing left to terminate.
    exitCode = -1;
    EXPECT_TRUE(WaitForChild(child, &exitCode));
    EXPECT_EQ(exitCode, 7);
    EXPECT_FALSE(TerminateChild(child));

    qSChildProcessSetup sleeper("/bin/sleep 30"_qs, ""_qs, true);
    // The handle still holds the ended first child and is reused for the second.
    ASSERT_TRUE(sleeper.Launch(child));
    // Both start values are chosen against the expected result: the poll has to write false
    // itself, and has to leave the exit code alone while the child runs.
    bool finished = true;
    exitCode = -1;
    EXPECT_TRUE(PollChild(child, 50000, finished, &exitCode));
    EXPECT_FALSE(finished);
    EXPECT_EQ(exitCode, -1);
    // A terminated child never reads as a clean exit.
    EXPECT_TRUE(TerminateChild(child));
    EXPECT_EQ(child.GetExitCode(), 128 + 9);
    EXPECT_TRUE(PollChild(child, 50000, finished, &exitCode));
    EXPECT_TRUE(finished);
    EXPECT_EQ(exitCode, 128 + 9);
    EXPECT_FALSE(TerminateChild(child));

    // No child: nothing to wait for.
    qCChildProcess none;
    EXPECT_FALSE(WaitForChild(none, nullptr));
    EXPECT_FALSE(PollChild(none, 1000, finished, nullptr));
    EXPECT_FALSE(TerminateChild(none));
    std::fclose(output);
}

TEST_F(ChildProcessTest, ExtraEnvironmentComesLastAndOverrides)
{
    // Set in the parent, so the child would inherit the old value if the extra entry did not
    // replace it.
    ASSERT_EQ(::setenv("QCHILD_OVERRIDDEN", "old", 1), 0);
    FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    qSChildProcessSetup setup("/usr/bin/env"_qs, ""_qs, false);
    setup.AddEnvironment("QCHILD_OVERRIDDEN"_qs, "new"_qs);
    setup.AddEnvironment("QCHILD_EXTRA"_qs, "x"_qs);
    setup.SetStandardHandles(output, nullptr, nullptr);
    qCChildProcess child;
    ASSERT_TRUE(setup.Launch(child));
    i32 exitCode = -1;
    ASSERT_TRUE(WaitForChild(child, &exitCode));
    EXPECT_EQ(exitCode, 0);
    const std::string env = ReadAll(output);
    EXPECT_EQ(env.find("QCHILD_OVERRIDDEN=old"), std::string::npos) << env;
    const std::string last = "QCHILD_OVERRIDDEN=new\nQCHILD_EXTRA=x\n";
    ASSERT_GE(env.size(), last.size());
    // env prints its entries in order, so comparing the tail checks that the extras come last and
    // in the order they were added.
    EXPECT_EQ(env.substr(env.size() - last.size()), last) << env;
    EXPECT_NE(env.find("PATH="), std::string::npos);
    ::unsetenv("QCHILD_OVERRIDDEN");
    std::fclose(output);

    // A launch that cannot start is reported and leaves no child.
    CLogCapture log;
    qSChildProcessSetup missing("/no/such/program"_qs, ""_qs, true);
    // The handle still holds the ended env run, so the failed launch has to clear it.
    EXPECT_FALSE(missing.Launch(child));
    EXPECT_FALSE(child.IsValid());
    EXPECT_TRUE(log.Contains("/no/such/program", qSLogLevel::Error));
}

TEST(SystemErrorTextTest, Texts)
{
    qCTString<qChar> text("<");
    FormatErrorText(text, 2);
    EXPECT_EQ(Text(text), "<2 No such file or directory");

    // errno is set directly before each call, because other library calls in between may change
    // it.
    errno = ENOENT;
    EXPECT_EQ(Text(GetLastErrorText()), "2 No such file or directory");
    errno = EACCES;
    qCTString<qChar> appended("x ");
    AppendLastErrorText(appended);
    EXPECT_EQ(Text(appended), "x 13 Permission denied");
    errno = ENOENT;
    qCTString<qChar> code;
    FormatLastErrorCode(code);
    EXPECT_EQ(Text(code), "code 2 No such file or directory");

    // Codes are written unsigned; the system names even codes it does not know.
    qCTString<qChar> unknown;
    FormatErrorText(unknown, 0xFFFFFFFFu);
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix. A signed conversion would give -1 here.
    EXPECT_EQ(Text(unknown).rfind("4294967295 ", 0), 0u) << Text(unknown);
    // The ten digits and the space make 11 characters, so a greater length means that some text
    // follows the number.
    EXPECT_GT(unknown.GetLength(), 11u);
}
