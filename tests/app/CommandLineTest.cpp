/*
 * Runs the command-line readers against small argument lists and checks the value returned, the
 * log and the process-wide state that results. qSArgs builds such a list and publishes the
 * program's own list again when it goes out of scope. SelectPerformanceProfileHook and
 * RunWithCommandLine take no list, so their tests publish one with SetInstance first. Run mode,
 * headless flag and performance profile outlast a test, so the tests that change them set them
 * again at the end. The hook tests share one log and clear it before use.
 */
#include "app/CommandLine.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sched.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// An argument list of its own (the program's application keeps the published one).
struct qSArgs
{
    // Declared before m_oArgs, so the published list is noted before the new one is constructed.
    qSApplicationArgs* m_pProgramList = qSApplicationArgs::GetInstance();
    qSApplicationArgs m_oArgs;

    explicit qSArgs(std::vector<const char*> arguments)
    {
        // Slot 0 is the program's name, so the first switch a test passes sits at index 1. The
        // vector is a copy, and the insertion does not reach the caller's table.
        arguments.insert(arguments.begin(), "game");
        m_oArgs.Set(u32(arguments.size()), arguments.data());
    }
    ~qSArgs()
    {
        if (m_pProgramList)
            m_pProgramList->SetInstance();
    }
    const qSApplicationArgs* Get() const { return &m_oArgs; }
};
} // namespace

TEST(CommandLine, RunModeAndHeadlessFromSwitches)
{
    struct Case
    {
        std::vector<const char*> arguments;
        u32 previousMode;
        u32 expectedMode;
        bool headless;
    };
    // With -demo before -dev the result is still developer mode. Rows with neither mode switch
    // expect the mode set beforehand, whereas the headless flag becomes false when -cmdline is
    // absent.
    const Case cases[] = {
        {{"-dev"}, qRunModeDemo, qRunModeDeveloper, false},
        {{"-dev=0"}, qRunModeDemo, qRunModeDeveloper, false}, // the value is not read
        {{"-devx"}, qRunModeDemo, qRunModeDemo, false},
        {{"-demo", "-dev"}, qRunModeDemo, qRunModeDeveloper, false},
        {{"-demo"}, qRunModeDeveloper, qRunModeDemo, false},
        {{}, qRunModeDeveloper, qRunModeDeveloper, false}, // neither: unchanged
        {{"-cmdline"}, qRunModeDemo, qRunModeDemo, true},
        {{"-cmdline=1", "-cmdlinex"}, qRunModeDemo, qRunModeDemo, true},
        {{"-cmdlinex"}, qRunModeDemo, qRunModeDemo, false},
    };
    for (const Case& c : cases)
    {
        qSArgs args(c.arguments);
        SetRunMode(c.previousMode);
        // Starting from the opposite of the expected flag exposes a reader that writes nothing,
        // for true and false alike.
        SetHeadless(!c.headless);
        ReadProcessSwitches(args.Get());
        EXPECT_EQ(GetRunMode(), c.expectedMode) << (c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(IsHeadless(), c.headless) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
    SetRunMode(qRunModeDemo);
    SetHeadless(false);
}

TEST(CommandLine, BoolSwitches)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool defaultValue;
        bool expected;
    };
    // The default counts when no argument decides: -flagx alone returns the default true, an empty
    // list the default false.
    const Case cases[] = {
        {{"-flag"}, false, true},
        {{"-flag=No"}, true, false},
        {{"-flag=no"}, true, false},
        {{"-flag=0"}, false, true}, // only N or n says no
        {{"-flag="}, false, true},
        {{"-flagx", "-flag=n"}, true, false}, // a longer name is passed over
        {{"-flagx"}, true, true},
        {{}, false, false},
        {{"-flag=yes", "-flag=no"}, false, true}, // the first deciding argument wins
    };
    for (const Case& c : cases)
    {
        qSArgs args(c.arguments);
        EXPECT_EQ(GetCommandLineBool(args.Get(), "-flag", c.defaultValue), c.expected)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    }
    EXPECT_TRUE(GetCommandLineBool(nullptr, "-flag", true));
}

TEST(CommandLine, AffinityMask)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool given;
        u32 mask;
    };
    // Zero, unreadable text and numbers above 32 bits give mask 1 and still count as given:
    // 4294967295 fits, 4294967296 is one too many. -pt= forces 1 even after a valid -tam=6.
    const Case cases[] = {
        {{"-tam=6"}, true, 6},
        {{"-tam=4294967295"}, true, 0xFFFFFFFFu},
        {{"-tam=0"}, true, 1},
        {{"-tam=abc"}, true, 1},
        {{"-tam="}, true, 1},
        {{"-tam=4294967296"}, true, 1},
        {{"-tam=99999999999999999999999"}, true, 1},
        {{"-tam=12abc"}, true, 12}, // the digits read count
        {{"-tam=3", "-tam=5"}, true, 3},
        {{"-tam=6", "-pt=4"}, true, 1},
        {{"-pt="}, true, 1},
        {{"-pt"}, false, 0},
        {{"-tamx=6"}, false, 0},
        {{}, false, 0},
    };
    for (const Case& c : cases)
    {
        qSArgs args(c.arguments);
        u32 mask = 0;
        EXPECT_EQ(GetMainThreadAffinityMask(args.Get(), mask), c.given) << (c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(mask, c.mask) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

TEST(CommandLine, AffinitySwitchPinsTheCallingThread)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    u32 cpu = 0;
    // The mask has 32 bits, so a processor below 32 is needed that this thread may run on. If
    // processors 4 to 7 are allowed, the search stops at 4 and the switch value becomes 16.
    while (cpu < 32 && !CPU_ISSET(cpu, &allowed))
        ++cpu;
    if (cpu == 32)
        GTEST_SKIP() << "no processor below 32 available";
    // ReadProcessSwitches sets more than the affinity: it also writes the headless flag and may
    // change the run mode. Both are put back after the join.
    const bool headless = IsHeadless();
    const u32 mode = GetRunMode();
    // On a thread of its own, so that the test program keeps its processors.
    std::thread pinned([cpu] {
        const std::string value = "-tam=" + std::to_string(1u << cpu);
        qSArgs args({value.c_str()});
        ReadProcessSwitches(args.Get());
        cpu_set_t set;
        // Process id 0 means the calling thread, so this reads back the set of the pinned thread.
        // A failed ASSERT leaves the lambda, not the test, and the join still runs.
        ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
        EXPECT_EQ(CPU_COUNT(&set), 1);
        EXPECT_TRUE(CPU_ISSET(cpu, &set));
    });
    pinned.join();
    SetHeadless(headless);
    SetRunMode(mode);
}

TEST(CommandLine, PerformanceProfileSwitch)
{
    struct Case
    {
        std::vector<const char*> arguments;
        u32 profile;
    };
    // Names must match in full and in case; otherwise the profile is 1, as it is without the
    // switch. An unknown first name does not let a later valid one count.
    const Case cases[] = {
        {{"-perfprof=PC_Low"}, 0},
        {{"-perfprof=XSeries_X"}, 12},
        {{"-perfprof=Switch_Docked"}, 9},
        {{"-perfprof=pc_high"}, 1}, // case matters
        {{"-perfprof=PC_High", "-perfprof=PC_Low"}, 2},
        {{"-perfprof=Nothing", "-perfprof=PC_Low"}, 1}, // only the first one counts
        {{"-perfprof=PC_Hig"}, 1},
        {{"-perfprof="}, 1},
        {{}, 1},
    };
    for (const Case& c : cases)
    {
        qSArgs args(c.arguments);
        // No row expects 7, so a result of 1 was written by the hook and is not left over.
        StorePerformanceProfile(7);
        args.m_oArgs.SetInstance(); // the hook reads the published list
        SelectPerformanceProfileHook(true);
        EXPECT_EQ(GetPerformanceProfile(), c.profile) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
    StorePerformanceProfile(kDefaultPerformanceProfile);
}

TEST(CommandLine, ValuesAndArguments)
{
    // With the program's name in slot 0 these take slots 1 to 4. Matching is by prefix, so "-loc"
    // also catches "-locale", and what follows its four characters is returned: "=fr", "ale" and
    // "=de".
    qSArgs args({"-loc=fr", "-x", "-locale", "-loc=de"});
    qCTVector<const char*> values;
    CollectCommandLineValues(args.Get(), "-loc", values);
    ASSERT_EQ(values.GetCount(), 3u);
    EXPECT_STREQ(values[0], "=fr");
    EXPECT_STREQ(values[1], "ale");
    EXPECT_EQ(values[2], args.m_oArgs.m_apArgs[4] + 4); // points into the argument, no copy

    EXPECT_STREQ(FindArgumentValue(args.Get(), "-loc="), "fr");
    EXPECT_STREQ(FindArgumentValue(args.Get(), "gam"), "e"); // the program's path is scanned too
    EXPECT_EQ(FindArgumentValue(args.Get(), "-ord="), nullptr);
    EXPECT_EQ(FindArgumentValue(nullptr, "-x"), nullptr);
    EXPECT_STREQ(GetArgument(args.Get(), 2), "-x");
    // Five slots are filled, so index 5 is the first past the end; it gives an empty text, not
    // null.
    EXPECT_STREQ(GetArgument(args.Get(), 5), "");
    EXPECT_STREQ(GetArgument(args.Get(), 1000), "");
    EXPECT_STREQ(GetArgument(nullptr, 0), "");
}

TEST(CommandLine, ArgumentsNotReadAreNamed)
{
    // Twelve slots, the program's own name in the first: the thirteenth and fourteenth are left out.
    CLogCapture log;
    // The capture is already open when the list is filled, so a message from that step is seen
    // too. With the program's name there are fourteen entries for twelve slots: -override@A@B is
    // the last one kept, at index 11.
    qSArgs args({"-skipmenu", "-nosuchswitch", "--help", "-loc=ZZ", "-cmdline", "-dev=1", "-ord=x\\", "-usecache",
                 "-withlevel=A", "-respawnat=2", "-override@A@B", "-lowfps=2", "-windowed"});
    EXPECT_EQ(args.m_oArgs.m_uCount, 12u);
    // The count covers the three unknown names among the arguments kept; the two left out are
    // reported but not counted.
    EXPECT_EQ(ReportUnreadArguments(args.Get()), 3u) << log.Text();
    for (const char* name : {"\"-skipmenu\"", "\"-nosuchswitch\"", "\"--help\""})
        EXPECT_TRUE(log.Contains({name, "is no switch this program reads"}, qSLogLevel::Warn)) << name << log.Text();
    EXPECT_TRUE(log.Contains({"argument 12 \"-lowfps=2\"", "left out", "first 11 arguments"}, qSLogLevel::Warn))
        << log.Text();
    EXPECT_TRUE(log.Contains({"argument 13 \"-windowed\"", "left out"}, qSLogLevel::Warn)) << log.Text();
    // The known ones, a value after "=" or a prefix, say nothing.
    for (const char* known : {"-loc=ZZ", "-cmdline", "-dev=1", "-ord=", "-usecache", "-withlevel=", "-respawnat=", "-override@"})
        EXPECT_FALSE(log.Contains({known, "no switch"})) << known;
}

TEST(CommandLine, SecondsLists)
{
    struct Case
    {
        const char* text;
        std::vector<f64> seconds; // empty: refused
    };
    const Case cases[] = {
        {"2.5", {2.5}},
        {"0,0.05,3,12.25", {0.0, 0.05, 3.0, 12.25}},
        {".5,1.", {0.5, 1.0}},
        {"3,3", {}},    // each above the one before
        {"3,2", {}},
        {"-1", {}},     // no signs
        {"+1", {}},
        {" 1", {}},     // no blanks
        {"1, 2", {}},
        {"1,", {}},     // no empty entries
        {",1", {}},
        {"", {}},
        {"0x10", {}},   // decimals only
        {"inf", {}},
        {"nan", {}},
        {"1e2", {}},    // no exponents
        {"1.2.3", {}},
        {".", {}},
        {"1s", {}},
    };
    for (const Case& c : cases)
    {
        qCTVector<f64> out;
        // A value already in the list shows that both outcomes replace the contents: accepted rows
        // expect just their own numbers, refused ones none.
        out.Append(99.0); // emptied when refused
        EXPECT_EQ(ParseSecondsList(c.text, out), !c.seconds.empty()) << c.text;
        ASSERT_EQ(out.GetCount(), c.seconds.size()) << c.text;
        for (u32 i = 0; i < out.GetCount(); ++i)
            EXPECT_DOUBLE_EQ(out[i], c.seconds[i]) << c.text;
    }
    qCTVector<f64> out;
    EXPECT_FALSE(ParseSecondsList(nullptr, out));
}

TEST(CommandLine, FixedFrameTimeSwitch)
{
    struct Case
    {
        std::vector<const char*> arguments;
        i64 microseconds; // 0: absent or refused
        bool refused;
    };
    // Rounding to whole microseconds comes before the range check: 0.1000004 s is 100000.4,
    // becomes 100000 and passes, while 0.0000004 s is 0.4, becomes 0 and is refused.
    const Case cases[] = {
        {{"-fixedframetime=0.05"}, 50000, false},
        {{"-fixedframetime=0.1"}, 100000, false},    // the longest step a frame may take
        {{"-fixedframetime=0.0000006"}, 1, false},   // rounded to the microsecond
        {{"-fixedframetime=0.1000004"}, 100000, false},
        {{"-fixedframetime=0.0000004"}, 0, true},    // rounds to nothing
        {{"-fixedframetime=0.11"}, 0, true},
        {{"-fixedframetime=0"}, 0, true},
        {{"-fixedframetime=0.02,0.03"}, 0, true},    // one step only
        {{"-fixedframetime=fast"}, 0, true},
        {{"-fixedframetime="}, 0, true},
        {{"-fixedframetime"}, 0, false},             // not the switch
        {{}, 0, false},
        {{"-fixedframetime=0.02", "-fixedframetime=0.03"}, 20000, false},
    };
    for (const Case& c : cases)
    {
        const std::string name = c.arguments.empty() ? "" : c.arguments[0];
        CLogCapture log;
        qSArgs args(c.arguments);
        i64 microseconds = 0;
        EXPECT_EQ(GetFixedFrameTimeSwitch(args.Get(), 100000, microseconds), c.microseconds != 0) << name;
        EXPECT_EQ(microseconds, c.microseconds) << name;
        // Absent and refused both leave 0; the error in the log tells them apart.
        EXPECT_EQ(log.Contains({"-fixedframetime=", "refused"}, qSLogLevel::Error), c.refused) << name << log.Text();
    }
    // The frame delay shares the rule, up to two seconds.
    const Case delays[] = {
        {{"-framedelay=0.3"}, 300000, false},
        {{"-framedelay=2"}, 2000000, false},
        {{"-framedelay=2.5"}, 0, true},
        {{"-framedelay=slow"}, 0, true},
        {{}, 0, false},
    };
    for (const Case& c : delays)
    {
        const std::string name = c.arguments.empty() ? "" : c.arguments[0];
        CLogCapture log;
        qSArgs args(c.arguments);
        i64 microseconds = 0;
        EXPECT_EQ(GetFrameDelaySwitch(args.Get(), microseconds), c.microseconds != 0) << name;
        EXPECT_EQ(microseconds, c.microseconds) << name;
        EXPECT_EQ(log.Contains({"-framedelay=", "refused"}, qSLogLevel::Error), c.refused) << name << log.Text();
    }
}

TEST(CommandLine, LowFpsSwitchTakesAWholeRate)
{
    struct Case
    {
        std::vector<const char*> arguments;
        u32 fps; // 0: absent or refused
        bool refused;
    };
    // Whole numbers from 1 to 1000 pass. The long row of nines is far more than 32 bits hold and
    // must be refused, not wrapped into range. Trailing text refuses the value as well, whereas
    // -tam=12abc above counts as 12.
    const Case cases[] = {
        {{"-lowfps=20"}, 20, false},
        {{"-lowfps=1"}, 1, false},
        {{"-lowfps=1000"}, 1000, false},
        {{"-lowfps=0"}, 0, true},
        {{"-lowfps=1001"}, 0, true},
        {{"-lowfps=99999999999999999999"}, 0, true},
        {{"-lowfps=-5"}, 0, true},
        {{"-lowfps=+5"}, 0, true},
        {{"-lowfps=20.5"}, 0, true},
        {{"-lowfps=20x"}, 0, true},
        {{"-lowfps="}, 0, true},
        {{"-lowfps"}, 0, false},
        {{}, 0, false},
    };
    for (const Case& c : cases)
    {
        const std::string name = c.arguments.empty() ? "" : c.arguments[0];
        CLogCapture log;
        qSArgs args(c.arguments);
        u32 fps = 0;
        EXPECT_EQ(GetLowFpsSwitch(args.Get(), fps), c.fps != 0) << name;
        EXPECT_EQ(fps, c.fps) << name;
        EXPECT_EQ(log.Contains({"-lowfps=", "refused"}, qSLogLevel::Error), c.refused) << name << log.Text();
    }
}

namespace
{
std::vector<std::string> gHookLog;
void LoggingHook(bool start)
{
    gHookLog.push_back(start ? "start" : "stop");
}
// The user pointer must point to a u32. Returning its value shows that the pointer came through
// and that the result went back to the caller.
u32 CountingCallback(void* user)
{
    gHookLog.push_back("callback");
    return *static_cast<u32*>(user);
}
} // namespace

TEST(CommandLine, RunWithCommandLineWrapsTheCallbackInBothPasses)
{
    qSArgs args({"-cmdline"});
    // RunWithCommandLine has no parameter for arguments, so -cmdline reaches it through the
    // published list.
    args.m_oArgs.SetInstance();
    gHookLog.clear();
    {
        qSInitHook hook(&LoggingHook, 123);
        u32 value = 42;
        EXPECT_EQ(RunWithCommandLine({&CountingCallback, &value}), 42u);
        EXPECT_EQ(gHookLog, (std::vector<std::string>{"start", "callback", "stop"}));
        EXPECT_TRUE(IsHeadless());
        EXPECT_FALSE(hook.m_bStarted);

        gHookLog.clear();
        // A missing function gives 0, but the start and stop passes still run.
        EXPECT_EQ(RunWithCommandLine({nullptr, &value}), 0u); // user data alone calls nothing
        EXPECT_EQ(gHookLog, (std::vector<std::string>{"start", "stop"}));
    }
    SetHeadless(false);
}

TEST(CommandLine, RunInitHookCallsOnlyOnChange)
{
    gHookLog.clear();
    qSInitHook hook;
    qSInitHook placeholder;
    hook.m_pCallback = &LoggingHook;
    // The result tells whether the hook has a callback, not whether it was called now: the second
    // start returns true and logs nothing.
    EXPECT_TRUE(RunInitHook(&hook, true));
    EXPECT_TRUE(RunInitHook(&hook, true)); // already started: not called again
    EXPECT_TRUE(hook.m_bStarted);
    EXPECT_TRUE(RunInitHook(&hook, false));
    EXPECT_FALSE(hook.m_bStarted);
    EXPECT_EQ(gHookLog, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(RunInitHook(&placeholder, true));
    EXPECT_FALSE(RunInitHook(nullptr, true));
    EXPECT_FALSE(placeholder.m_bStarted);
}

// "-crash" ends the process as an arithmetic fault does (under the sanitizers their SIGFPE report
// ends it instead).
TEST(CommandLineDeathTest, CrashSwitchEndsTheProcessWithAnArithmeticFault)
{
    // The threadsafe style runs the test binary again for the child instead of relying on a plain
    // fork, which is risky once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Receives the raw wait status. Exit code 0 is not accepted, which is why the child calls
    // std::exit(0) if it gets past the switch.
    const auto crashed = [](int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGFPE) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    };
    EXPECT_EXIT(
        {
            qSArgs args({"-crash"});
            RunCrashSwitch(args.Get());
            std::exit(0);
        },
        crashed, "");
    // A longer name must not match. This call runs in the test process itself, so returning from
    // it is the check.
    qSArgs quiet({"-crashx"});
    RunCrashSwitch(quiet.Get());
}
