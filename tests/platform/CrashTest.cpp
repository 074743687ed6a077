/*
 * Exercises crash reporting both inside the test process and in children that really crash. Tests
 * that write a report first set a root folder, a folder prefix and an info text, all of them
 * process-wide. Some call the report writer directly with an invented cause; others fork a child
 * that installs the handlers and faults, and the parent then reads what the child left in the
 * shared temporary root. The rest cover the naming of signals, the silent handlers, restoring the
 * previous signal actions and core limit, and ending the process at once.
 */
#include "platform/Crash.h"

#include "platform/CrashReportTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The report's files are named after the executable, so the tests need its bare name. readlink
// adds no terminator, which is why one byte of the buffer is held back. If the link cannot be read
// the result is empty, and a path without a slash comes back whole because npos + 1 is 0.
std::string ExecutableName()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    path[n > 0 ? n : 0] = 0;
    const std::string full(path);
    return full.substr(full.rfind('/') + 1);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Prepares a report into root as a crashing program would.
void PrepareReports(const CCrashReportRoot& root, const char* info)
{
    ASSERT_TRUE(SetPlatformCrashReportRoot(root.Path().c_str()));
    SetPlatformCrashFolderPrefix("Minidump-host-user-");
    SetPlatformCrashInfo(info, std::strlen(info));
}

// Kept out of line so that the function has a frame of its own, which a test looks for by name in
// the backtrace.
[[gnu::noinline]] void CrashByInvalidWrite()
{
    // A page mapped without any access rights makes the write fault for certain, without relying
    // on some address being unmapped.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Volatile, so the compiler cannot assume the value and must treat the recursion as one that may
// end.
volatile bool gKeepRecursing = true;

// Uses up the stack for the overflow tests. Each level holds at least 1024 bytes, so a stack of 8
// MiB is gone within 8192 calls. Reading frame[0] after the inner call returns keeps that call
// from being turned into a loop that needs no stack.
[[gnu::noinline]] int OverflowTheStack(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return (gKeepRecursing ? OverflowTheStack(depth + 1) : 0) + frame[0];
}

// Clears the process-wide root and info when a test ends, also when an ASSERT leaves it early, so
// later tests do not inherit them. The tests declare it before the temporary root, so it is
// destroyed after the folder has been removed.
struct CReportsOff
{
    ~CReportsOff()
    {
        SetPlatformCrashReportRoot("");
        SetPlatformCrashInfo(nullptr, 0);
    }
};
} // namespace

TEST(PlatformCrash, SignalsReadAsExceptionCodes)
{
    // The signal number alone does not decide the name. SIGFPE, for example, reads as an integer
    // or a floating point division depending on the code that comes with it.
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGSEGV, SEGV_MAPERR)),
                 "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGFPE, FPE_INTDIV)),
                 "EXCEPTION_INT_DIVIDE_BY_ZERO");
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGFPE, FPE_FLTDIV)),
                 "EXCEPTION_FLT_DIVIDE_BY_ZERO");
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGBUS, BUS_ADRALN)),
                 "EXCEPTION_DATATYPE_MISALIGNMENT");
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGBUS, BUS_ADRERR)),
                 "EXCEPTION_IN_PAGE_ERROR");
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGILL, ILL_ILLOPC)),
                 "EXCEPTION_ILLEGAL_INSTRUCTION");
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGILL, ILL_PRVOPC)),
                 "EXCEPTION_PRIV_INSTRUCTION");
    // SI_TKILL is the code of a signal that a thread sends with tgkill, as raise does.
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGTRAP, SI_TKILL)), "EXCEPTION_BREAKPOINT");
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGTRAP, TRAP_TRACE)),
                 "EXCEPTION_SINGLE_STEP");
    // An abort has no exception of its own.
    EXPECT_STREQ(GetPlatformExceptionName(GetPlatformSignalExceptionCode(SIGABRT, SI_TKILL)), "Unknown exception");
    EXPECT_STREQ(GetPlatformSignalName(SIGBUS), "SIGBUS");
    // A signal outside the named ones still gets a printable word instead of null.
    EXPECT_STREQ(GetPlatformSignalName(SIGUSR1), "signal");
}

TEST(PlatformCrash, NoReportWithoutAnExistingRootFolder)
{
    CReportsOff off;
    CCrashReportRoot root;
    const qSPlatformCrashCause cause{SIGSEGV, SEGV_MAPERR, nullptr};
    // The buffer starts with text so that the check below proves a refused report empties it.
    char folder[256] = "unchanged";

    ASSERT_TRUE(SetPlatformCrashReportRoot(""));
    EXPECT_FALSE(WritePlatformCrashReport(cause, folder, sizeof(folder)));
    EXPECT_STREQ(folder, "");

    // Setting a folder that does not exist succeeds. Its existence matters only when a report is
    // written.
    ASSERT_TRUE(SetPlatformCrashReportRoot((root.Path() + "/missing").c_str()));
    EXPECT_FALSE(WritePlatformCrashReport(cause, nullptr, 0));
    // A file is no root either.
    { std::ofstream(root.Path() + "/file") << "x"; }
    ASSERT_TRUE(SetPlatformCrashReportRoot((root.Path() + "/file").c_str()));
    EXPECT_FALSE(WritePlatformCrashReport(cause, nullptr, 0));
    EXPECT_EQ(root.Reports(), std::vector<std::string>{"file"});

    // A root longer than the reserved buffer is refused and leaves no root at all.
    const std::string tooLong(8000, 'a');
    // The refusal must also drop the root set before it, otherwise the next report would land in a
    // folder the caller no longer meant.
    EXPECT_FALSE(SetPlatformCrashReportRoot(tooLong.c_str()));
    EXPECT_FALSE(WritePlatformCrashReport(cause, nullptr, 0));
}

TEST(PlatformCrash, ReportFolderHoldsExecutableInfoAndBacktrace)
{
    CReportsOff off;
    CCrashReportRoot root;
    PrepareReports(root, "first info");
    // A slash in a name must not make a folder of its own.
    SetPlatformCrashFolderPrefix("Minidump-host/a-us\\er-");

    // The cause is made up and nothing faults here. The address 0x10 is only there to be found
    // again in the backtrace text.
    const qSPlatformCrashCause cause{SIGSEGV, SEGV_MAPERR, reinterpret_cast<void*>(0x10)};
    char folder[4096];
    testing::internal::CaptureStdout();
    ASSERT_TRUE(WritePlatformCrashReport(cause, folder, sizeof(folder)));
    const std::string banner = testing::internal::GetCapturedStdout();
    // Changing the info between the two reports shows that each one holds the text that was
    // current when it was written.
    SetPlatformCrashInfo("second info", 11);
    char second[4096];
    ASSERT_TRUE(WritePlatformCrashReport(cause, second, sizeof(second)));

    const std::vector<std::string> reports = root.Reports();
    ASSERT_EQ(reports.size(), 2u);
    const std::string pid = std::to_string(getpid());
    // Both kinds of slash in the prefix become underscores, so "host/a-us\er" reads
    // "host_a-us_er". The time and the process id follow, and a second report within the same
    // second gets "-2".
    const std::regex name("Minidump-host_a-us_er-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}h-[0-9]{2}m-[0-9]{2}s-" + pid +
                          "(-2)?");
    for (const std::string& report : reports)
        EXPECT_TRUE(std::regex_match(report, name)) << report;
    // The names are sorted, and the earlier report comes first either by its time or because the
    // name without "-2" is the shorter one.
    EXPECT_EQ(std::string(folder), root.Path() + "/" + reports[0]);
    EXPECT_NE(std::string(folder), std::string(second));
    EXPECT_EQ(banner, "\n***********************\n** GENERATING MINIDUMP TO " + std::string(folder) +
                          "\n***********************\n\n");

    // Private folder; the second report did not touch the first.
    struct stat info;
    ASSERT_EQ(stat(folder, &info), 0);
    // Only the owner may enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string first = std::string(folder).substr(root.Path().size() + 1);
    const std::string later = std::string(second).substr(root.Path().size() + 1);
    const std::string exe = ExecutableName();
    EXPECT_EQ(root.Read(first, exe + "_info.txt"), "first info");
    EXPECT_EQ(root.Read(later, exe + "_info.txt"), "second info");
    ASSERT_EQ(stat((std::string(folder) + "/" + exe + "_info.txt").c_str(), &info), 0);
    // The mask picks the group and other bits, all of which must be clear.
    EXPECT_EQ(info.st_mode & 0077, 0u);

    // The executable itself, whole.
    struct stat original;
    ASSERT_EQ(stat("/proc/self/exe", &original), 0);
    ASSERT_EQ(stat((std::string(folder) + "/" + exe).c_str(), &info), 0);
    EXPECT_EQ(info.st_size, original.st_size);

    const std::string backtrace = root.Read(first, exe + "_backtrace.txt");
    // 11 is the number of SIGSEGV on Linux and 1 is the value of SEGV_MAPERR.
    EXPECT_TRUE(Contains(backtrace, "Signal: 11 (SIGSEGV), code 1\n")) << backtrace;
    EXPECT_TRUE(Contains(backtrace, "Exception: EXCEPTION_ACCESS_VIOLATION\n")) << backtrace;
    EXPECT_TRUE(Contains(backtrace, "Address: 0x0000000000000010\n")) << backtrace;
    EXPECT_TRUE(Contains(backtrace, "Process: " + pid + "\n")) << backtrace;
    EXPECT_TRUE(Contains(backtrace, "Frames (module, offset):\n")) << backtrace;
    // The report was written from this very test, so the test's own function must be among the
    // frames.
    EXPECT_TRUE(Contains(backtrace, "ReportFolderHoldsExecutableInfoAndBacktrace")) << backtrace;
    // No symbol file lies beside a test binary.
    EXPECT_EQ(root.Read(first, exe + ".debug"), "<missing>");
}

TEST(PlatformCrash, AFolderThatCannotBeMadeIsAnnouncedAndTheStepsStillRun)
{
    CReportsOff off;
    // A folder of the process file system: it exists, and nothing can be made below it, for root
    // too.
    ASSERT_TRUE(SetPlatformCrashReportRoot("/proc/self"));
    SetPlatformCrashFolderPrefix("Minidump-host-user-");
    const qSPlatformCrashCause cause{SIGSEGV, SEGV_MAPERR, nullptr};
    char folder[4096];
    testing::internal::CaptureStdout();
    EXPECT_FALSE(WritePlatformCrashReport(cause, folder, sizeof(folder)));
    const std::string banner = testing::internal::GetCapturedStdout();
    // The call fails, yet the caller still learns which folder was tried, and the banner names the
    // same one.
    EXPECT_TRUE(Contains(std::string(folder), "/proc/self/Minidump-host-user-")) << folder;
    EXPECT_EQ(banner, "\n***********************\n** GENERATING MINIDUMP TO " + std::string(folder) +
                          "\n***********************\n\n");
}

TEST(PlatformCrash, FaultWritesReportAndEndsTheProcess)
{
    CReportsOff off;
    // The child must be a plain fork. It then inherits the root path chosen by the parent, which
    // reads the report there afterwards.
    CForkedDeathTests forked;
    CCrashReportRoot root;
    PrepareReports(root, "Info feeds:\n\n");
    // The exit with 0 is reached only if the write does not fault, and EndedAbnormally rejects
    // that status.
    EXPECT_EXIT(
        {
            InstallPlatformCrashHandlers();
            CrashByInvalidWrite();
            std::exit(0);
        },
        EndedAbnormally, "");
    const std::vector<std::string> reports = root.Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string exe = ExecutableName();
    EXPECT_EQ(root.Read(reports[0], exe + "_info.txt"), "Info feeds:\n\n");
    const std::string backtrace = root.Read(reports[0], exe + "_backtrace.txt");
    EXPECT_TRUE(Contains(backtrace, "(SIGSEGV)")) << backtrace;
    EXPECT_TRUE(Contains(backtrace, "EXCEPTION_ACCESS_VIOLATION")) << backtrace;
    // The faulting function, named from the debug information.
    const std::string source = backtrace.substr(backtrace.find("Frames (source):"));
    // The search begins at the source section, so a name in the module list above it does not
    // count.
    EXPECT_TRUE(Contains(source, "CrashByInvalidWrite")) << backtrace;
    EXPECT_TRUE(Contains(source, "CrashTest.cpp:")) << backtrace;
}

TEST(PlatformCrash, AbortAndStackOverflowAreReported)
{
    CReportsOff off;
    CForkedDeathTests forked;
    const std::string exe = ExecutableName();
    {
        CCrashReportRoot root;
        PrepareReports(root, "abort");
        // After the report the process must still die of SIGABRT itself, so that its parent sees
        // the real cause.
        EXPECT_EXIT(
            {
                InstallPlatformCrashHandlers();
                std::abort();
            },
            testing::KilledBySignal(SIGABRT), "");
        const std::vector<std::string> reports = root.Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(Contains(root.Read(reports[0], exe + "_backtrace.txt"), "Signal: 6 (SIGABRT)"));
    }
    {
        // The handler runs on a stack of its own.
        CCrashReportRoot root;
        // Each half has its own root, which is why exactly one report is expected in both.
        PrepareReports(root, "overflow");
        EXPECT_EXIT(
            {
                InstallPlatformCrashHandlers();
                std::exit(OverflowTheStack(0));
            },
            EndedAbnormally, "");
        const std::vector<std::string> reports = root.Reports();
        ASSERT_EQ(reports.size(), 1u);
        const std::string backtrace = root.Read(reports[0], exe + "_backtrace.txt");
        // Running out of stack reaches the handler as an ordinary SIGSEGV.
        EXPECT_TRUE(Contains(backtrace, "(SIGSEGV)")) << backtrace;
        EXPECT_TRUE(Contains(backtrace, "OverflowTheStack")) << backtrace;
    }
}

TEST(PlatformCrash, WorkerThreadFaultIsReportedOnItsOwnSignalStack)
{
    CReportsOff off;
    CForkedDeathTests forked;
    CCrashReportRoot root;
    PrepareReports(root, "worker");
    EXPECT_EXIT(
        {
            InstallPlatformCrashHandlers();
            std::thread worker([] {
                // An alternate signal stack belongs to one thread, so the worker has to set up its
                // own. Without it the handler would have no room to run once the worker's stack is
                // used up.
                PreparePlatformCrashStack();
                std::exit(OverflowTheStack(0));
            });
            worker.join();
        },
        EndedAbnormally, "");
    const std::vector<std::string> reports = root.Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string backtrace = root.Read(reports[0], ExecutableName() + "_backtrace.txt");
    EXPECT_TRUE(Contains(backtrace, "OverflowTheStack")) << backtrace;
    // The worker faulted, not the main thread (whose id is the process id).
    const auto field = [&](const std::string& name) {
        // Returns the rest of the line after the label, so "Process: 1234" gives "1234", and an
        // empty string if the label is not there.
        const size_t at = backtrace.find(name);
        if (at == std::string::npos)
            return std::string();
        const size_t start = at + name.size();
        return backtrace.substr(start, backtrace.find('\n', start) - start);
    };
    // Checked first, so that the comparison below is made against a real process id.
    EXPECT_FALSE(field("Process: ").empty()) << backtrace;
    EXPECT_NE(field("Thread: "), field("Process: ")) << backtrace;
}

TEST(PlatformCrash, SilentHandlersEndAtOnceWithoutReport)
{
    CReportsOff off;
    CForkedDeathTests forked;
    CCrashReportRoot root;
    PrepareReports(root, "silent");
    // The silent handler turns the signal into a normal exit with 128 plus its number, as shells
    // report it. For SIGFPE, number 8, that is 136.
    EXPECT_EXIT(
        {
            InstallPlatformSilentCrashHandlers();
            std::raise(SIGFPE);
        },
        testing::ExitedWithCode(128 + SIGFPE), "");
    // A usable root was set, so the empty folder shows that this handler writes nothing.
    EXPECT_TRUE(root.Reports().empty());
}

TEST(PlatformCrash, RestorePutsBackActionsAndCoreLimit)
{
    struct sigaction before;
    // A null new action only reads the current one.
    sigaction(SIGBUS, nullptr, &before);
    rlimit limitBefore;
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &limitBefore), 0);

    EXPECT_FALSE(ArePlatformCrashCoreDumpsAllowed());
    InstallPlatformCrashHandlers();
    // If the second call kept the actions it finds, it would keep the crash handlers themselves,
    // and restoring would put those back instead of the original ones.
    InstallPlatformCrashHandlers(); // keeps the first kept actions
    EXPECT_TRUE(ArePlatformCrashHandlersInstalled());
    struct sigaction during;
    sigaction(SIGBUS, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    // Without this flag the handler would run on the faulting thread's own stack, which is full
    // after an overflow.
    EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
    // No full-memory dump unless asked for.
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &limit), 0);
    // A soft limit of 0 keeps the kernel from writing a core file.
    EXPECT_EQ(limit.rlim_cur, 0u);

    RestorePlatformCrashHandlers();
    EXPECT_FALSE(ArePlatformCrashHandlersInstalled());
    struct sigaction after;
    sigaction(SIGBUS, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, limitBefore.rlim_cur);
    RestorePlatformCrashHandlers(); // nothing installed: nothing happens

    // Asked for: the limit goes as high as allowed while installed.
    SetPlatformCrashCoreDumps(true);
    InstallPlatformCrashHandlers();
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &limit), 0);
    // A process may raise its soft limit up to the hard limit, so that is the highest value to
    // expect.
    EXPECT_EQ(limit.rlim_cur, limitBefore.rlim_max);
    RestorePlatformCrashHandlers();
    // The setting outlives the handlers, so it is turned off again for the tests that follow.
    SetPlatformCrashCoreDumps(false);
}

TEST(PlatformCrash, EndNowExitsWithTheLowBitsOfTheCode)
{
    CForkedDeathTests forked;
    // Only the low eight bits of an exit code reach the parent: 1000 - 3 * 256 = 232.
    EXPECT_EXIT(EndPlatformProcessNow(1000), testing::ExitedWithCode(1000 & 0xFF), "");
}
