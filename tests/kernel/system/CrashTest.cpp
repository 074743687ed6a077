/*
 * Checks crash handling from exception names and folder names up to the reports that a dying
 * process writes. Real crashes happen inside EXPECT_EXIT, in a child process, and the parent then
 * reads the report folder the child left. Report root, crash information, assertion handlers and
 * info feeds are shared by the whole process, so they are set up before the child starts and put
 * back afterwards. The fixture for the dump handler also empties the handler list, so that a test
 * sees only the handlers it registers.
 */
#include "kernel/system/Crash.h"

#include "kernel/files/File.h"
#include "kernel/system/AssertionHandlerTestSupport.h"
#include "kernel/system/InfoFeed.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/MessageBoxQuestionTestSupport.h"
#include "platform/Crash.h"
#include "platform/CrashReportTestSupport.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <thread>

#include <csignal>
#include <regex>
#include <set>
#include <string>

#include <unistd.h>

namespace
{
// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string ExecutableName()
{
    std::string path;
    GetPlatformExecutablePath(path);
    return path.substr(path.rfind('/') + 1);
}

std::string Text(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

// Reports into root for one test; everything back to "no reports" afterwards.
class CCrashReportsInto
{
public:
    // Create it before EXPECT_EXIT: the crashing child has to write below the same root that the
    // parent reads. Declared after the root object, it is destroyed first and gives up the path
    // while that object still exists.
    explicit CCrashReportsInto(const CCrashReportRoot& root)
    {
        SetCrashReportRoot(FromPosixPath((root.Path() + "/").c_str()));
    }
    ~CCrashReportsInto()
    {
        SetCrashReportRoot(qCTStringRef<qChar>());
        SetCrashInformation(qCTStringRef<qChar>());
    }
};
} // namespace

TEST(CrashHandling, ExceptionNamesAndDescriptions)
{
    EXPECT_EQ(Text(GetExceptionName(0)), "No exception");
    EXPECT_EQ(Text(GetExceptionDescription(0)), "No exception");
    EXPECT_EQ(Text(GetExceptionName(0x80000003u)), "EXCEPTION_BREAKPOINT");
    EXPECT_EQ(Text(GetExceptionDescription(0x80000003u)), "A breakpoint was encountered");
    EXPECT_EQ(Text(GetExceptionName(0xC00000FDu)), "EXCEPTION_STACK_OVERFLOW");
    // One past the listed run 0xC000008C to 0xC0000096, so a code next to known ones must not
    // borrow a name.
    EXPECT_EQ(Text(GetExceptionName(0xC0000097u)), "Unknown exception");
    EXPECT_EQ(Text(GetExceptionDescription(0x12345u)), "Unknown exception");

    // Every listed code has its own constant name and a sentence of its own.
    const u32 codes[] = {0x80000002u, 0x80000003u, 0x80000004u, 0xC0000005u, 0xC0000006u, 0xC000001Du, 0xC0000025u,
                         0xC0000026u, 0xC000008Cu, 0xC000008Du, 0xC000008Eu, 0xC000008Fu, 0xC0000090u, 0xC0000091u,
                         0xC0000092u, 0xC0000093u, 0xC0000094u, 0xC0000095u, 0xC0000096u, 0xC00000FDu};
    // Sets drop duplicates, so 20 entries from 20 codes prove that no two codes share a text.
    std::set<std::string> names;
    std::set<std::string> descriptions;
    for (u32 code : codes)
    {
        const std::string name = Text(GetExceptionName(code));
        // A match at position 0 also rules out "Unknown exception" for a listed code.
        EXPECT_EQ(name.rfind("EXCEPTION_", 0), 0u) << code;
        names.insert(name);
        descriptions.insert(Text(GetExceptionDescription(code)));
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(descriptions.size(), 20u);
    EXPECT_EQ(names.count("EXCEPTION_INT_DIVIDE_BY_ZERO"), 1u);
}

TEST(CrashHandling, MailAddresses)
{
    // At least one character is needed on each side of the at-sign, and one is enough.
    EXPECT_TRUE(IsMailAddress("a@b"_qs));
    EXPECT_TRUE(IsMailAddress("crash@example.org"_qs));
    EXPECT_FALSE(IsMailAddress("@b"_qs));
    EXPECT_FALSE(IsMailAddress("@bc"_qs));
    EXPECT_FALSE(IsMailAddress("ab@"_qs));
    EXPECT_FALSE(IsMailAddress("a@"_qs));
    EXPECT_FALSE(IsMailAddress(""_qs));
    // The first at-sign counts.
    EXPECT_FALSE(IsMailAddress("@a@b"_qs));
    // The first at-sign has "a" before it and "b@" after it, so the second one does no harm. In
    // the case above, the first stands at position 0 and decides against the address.
    EXPECT_TRUE(IsMailAddress("a@b@"_qs));
    // No at-sign at all is no address.
    EXPECT_FALSE(IsMailAddress("abc"_qs));
}

namespace
{
// The two translators are told apart by address and are not called here.
void TranslatorA(u32, void*) {}
void TranslatorB(u32, void*) {}
} // namespace

TEST(CrashHandling, StructuredExceptionTranslatorsArePerThreadAndHandBackThePrevious)
{
    EXPECT_EQ(SetStructuredExceptionTranslator(&TranslatorA), nullptr);
    EXPECT_EQ(SetStructuredExceptionTranslator(&TranslatorB), &TranslatorA);
    qTStructuredExceptionTranslator previous = nullptr;
    // This form hands the previous translator back through its second argument instead of the
    // return value.
    SetStructuredExceptionTranslator(nullptr, previous);
    EXPECT_EQ(previous, &TranslatorB);
    SetStructuredExceptionTranslator(&TranslatorA);
    // Starts as a translator the new thread cannot have had, so the null below must come from the
    // call. The join makes the result readable here.
    qTStructuredExceptionTranslator other = &TranslatorB;
    std::thread([&] { other = SetStructuredExceptionTranslator(&TranslatorB); }).join();
    EXPECT_EQ(other, nullptr);
    // The other thread's translator did not replace this thread's. Passing null also leaves none
    // behind for later tests.
    EXPECT_EQ(SetStructuredExceptionTranslator(nullptr), &TranslatorA);
}

TEST(CrashHandling, FolderNamesAndRoots)
{
    // The text in front shows that the folder name is appended to an existing path.
    qCTString<qChar> name("Root\\");
    AppendCrashFolderName(name);
    std::string computer; // empty when the machine has no name
    GetPlatformComputerName(computer);
    std::string user;
    GetPlatformUserName(user);
    // The whole name has to match: machine, user, time and process id, closed by a backslash. The
    // id keeps apart processes that crash in the same second. With no machine name the two hyphens
    // around it remain.
    const std::regex expected("Root\\\\Minidump-" + computer + "-" + user +
                              "-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}h-[0-9]{2}m-[0-9]{2}s-" + std::to_string(getpid()) +
                              "\\\\");
    EXPECT_TRUE(std::regex_match(Text(name), expected)) << Text(name);

    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied, because changing the variable may invalidate the pointer from getenv.
    const std::string kept = previous ? previous : "";
    setenv("XDG_DATA_HOME", "/var/tmp/data", 1);
    EXPECT_EQ(Text(GetDefaultCrashReportRoot()), "\\var\\tmp\\data\\LumethCrashReport\\");
    // The pointer tells an unset variable from an empty one; the copied text is empty in both
    // cases.
    if (previous)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    SetCrashReportRoot("\\tmp\\reports\\"_qs);
    EXPECT_EQ(Text(GetCrashReportRoot()), "\\tmp\\reports\\");
    SetCrashReportRoot(qCTStringRef<qChar>());
    EXPECT_TRUE(GetCrashReportRoot().IsEmpty());
}

TEST(CrashHandling, InstallAndRestore)
{
    // Needs a process without a filter. The crash tests in this group install theirs only inside
    // EXPECT_EXIT, so the parent stays without one.
    EXPECT_FALSE(IsCrashFilterInstalled());
    EXPECT_FALSE(AreCrashFullMemoryDumpsAllowed());
    InstallCrashFilter();
    EXPECT_TRUE(IsCrashFilterInstalled());
    RestoreCrashFilter();
    EXPECT_FALSE(IsCrashFilterInstalled());
    // A second restore has nothing to take back and must leave the state as it is.
    RestoreCrashFilter();
    EXPECT_FALSE(IsCrashFilterInstalled());
}

TEST(CrashHandling, FaultWritesTheInfoFeedsAndBacktrace)
{
    CCrashReportRoot root;
    CCrashReportsInto reports(root);
    CForkedDeathTests forked;
    qCBasicInfoFeed feed("Build number"_qs, "4711"_qs);
    // Registered in the parent before the child starts, so the child's crash finds the feed.
    ASSERT_TRUE(qIInfoFeed::Register(&feed));
    // raise delivers the signal without any faulty arithmetic. The empty pattern accepts whatever
    // the child writes to its error stream.
    EXPECT_EXIT(
        {
            InstallCrashFilter();
            std::raise(SIGFPE);
        },
        EndedAbnormally, "");
    // The feed is a local object and has to leave the list before it goes out of scope.
    qIInfoFeed::Unregister(&feed);

    const std::vector<std::string> folders = root.Reports();
    ASSERT_EQ(folders.size(), 1u);
    const std::string exe = ExecutableName();
    const std::string info = root.Read(folders[0], exe + "_info.txt");
    EXPECT_EQ(info.rfind("Info feeds:\n\n", 0), 0u) << info;
    EXPECT_NE(info.find("Build number ====\n * Value : 4711"), std::string::npos) << info;
    const std::string backtrace = root.Read(folders[0], exe + "_backtrace.txt");
    EXPECT_NE(backtrace.find("Signal: 8 (SIGFPE)"), std::string::npos) << backtrace;
    // The signal is translated to an exception name: any SIGFPE, even a raised one, is reported
    // under this one here.
    EXPECT_NE(backtrace.find("Exception: EXCEPTION_INT_DIVIDE_BY_ZERO"), std::string::npos) << backtrace;
}

// ---------------------------------------------------------------------------------------------

class CrashDumpHandlerTest : public PlatformQuestionsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so its state is in place while the
        // handlers are exchanged.
        PlatformQuestionsTest::SetUp();
        gHandled.clear();
        qCAssertionHandlerList& list = GetAssertionHandlers();
        // Takes the handlers from the head until the list is empty, so the saved order is the list
        // order and appending them in turn restores it.
        while (qIAssertionHandler* handler = list.PopFirst())
            m_aSaved.push_back(handler);
    }
    void TearDown() override
    {
        // What the test registered goes first; otherwise the saved handlers would be appended
        // behind it.
        GetAssertionHandlers().UnlinkAll();
        for (qIAssertionHandler* handler : m_aSaved)
            GetAssertionHandlers().Append(handler);
        SetCrashInformation(qCTStringRef<qChar>());
        PlatformQuestionsTest::TearDown();
    }

    std::vector<qIAssertionHandler*> m_aSaved;
};

TEST_F(CrashDumpHandlerTest, OffersADumpOncePerRun)
{
    _qCWinMiniDumpAssertionHandler dump;
    CRecordingHandler fallback("default", -100000, true);
    RegisterAssertionHandler(&fallback);
    RegisterAssertionHandler(&dump);
    // Registered second but first in the list: the order follows the priority, 0 before -100000.
    EXPECT_EQ(GetAssertionHandlers().GetFirst(), &dump);
    EXPECT_EQ(gMiniDumpAssertionHandler.m_iPriority, 0);

    // Warnings pass to the default handler without a question.
    SetHeadless(false);
    qSAssertionReport warning("a", "Slow frame", qAssertionKindWarning);
    EXPECT_TRUE(RaiseAssertion(warning));
    // The record reads handler name, kind, caption and message. The true returned above is the
    // answer of this last handler.
    EXPECT_EQ(gHandled, (std::vector<std::string>{"default 1 Warning:Slow frame"}));
    EXPECT_FALSE(dump.HasOffered());

    // "Skip dump": the assertion stops here, with its details kept for a later crash.
    gHandled.clear();
    s_iAnswer = qMessageBoxAnswerNo;
    qSAssertionReport report("index < count", "Index out of range");
    EXPECT_FALSE(RaiseAssertion(report));
    // The dump handler returned false, so the assertion did not travel on to the default handler.
    EXPECT_TRUE(gHandled.empty());
    EXPECT_EQ(gPlatformCalls.m_aCalls,
              (std::vector<std::string>{"ask Assertion failed:Index out of range:Generate dump/Skip dump:2 cursor"}));
    EXPECT_EQ(Text(GetCrashInformation()), "Expression: index < count\nMessage: Index out of range\n");
    EXPECT_TRUE(dump.HasOffered());

    // Asked once per run: later assertions stop at once.
    gPlatformCalls.m_aCalls.clear();
    // The remembered offer alone stops it: no question is asked, and the default handler still
    // sees nothing.
    EXPECT_FALSE(RaiseAssertion(report));
    EXPECT_TRUE(gPlatformCalls.m_aCalls.empty());
    EXPECT_TRUE(gHandled.empty());
}

TEST_F(CrashDumpHandlerTest, HeadlessGeneratesTheDump)
{
    _qCWinMiniDumpAssertionHandler dump;
    SetHeadless(true);
    // Generating the dump ends in a debugger trap. With SIGTRAP ignored, HandleAssertion returns
    // and its result can be checked.
    CIgnoredDebugTrap ignored;
    CLogCapture capture;
    qSAssertionReport report("mesh", "Mesh missing");
    EXPECT_FALSE(dump.HandleAssertion(report, nullptr, "Assertion failed"_qs, "Mesh missing"_qs, "details"_qs));
    // Headless, the question gets its answer without reaching the platform; the log line is the
    // only trace of it.
    EXPECT_TRUE(gPlatformCalls.m_aCalls.empty());
    EXPECT_TRUE(capture.Contains("(answered \"Generate dump\")", qSLogLevel::Error)) << capture.Text();
    // The handler is called directly here, so the details are the ones passed in, not a text built
    // from the report.
    EXPECT_EQ(Text(GetCrashInformation()), "details");
}

TEST_F(CrashDumpHandlerTest, GeneratingWritesTheReportWithTheAssertionsDetails)
{
    CCrashReportRoot root;
    CCrashReportsInto reports(root);
    CForkedDeathTests forked;
    _qCWinMiniDumpAssertionHandler dump;
    qSAssertionReport report("ready", "Not ready");
    AttachAssertionNote(report, nullptr, "while loading the level");
    // SIGTRAP is not ignored this time: it reaches the installed filter, which writes the report,
    // and the child still dies of it. The exit(0) is reached only if the assertion returns, and
    // would then fail the expected end.
    EXPECT_EXIT(
        {
            SetHeadless(true);
            InstallCrashFilter();
            RegisterAssertionHandler(&gDefaultAssertionHandler);
            RegisterAssertionHandler(&dump);
            RaiseAssertion(report);
            std::exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "");
    const std::vector<std::string> folders = root.Reports();
    ASSERT_EQ(folders.size(), 1u);
    const std::string exe = ExecutableName();
    // Compared as a whole, so the note has to follow the expression and message, and nothing may
    // come after it.
    EXPECT_EQ(root.Read(folders[0], exe + "_info.txt"),
              "Expression: ready\nMessage: Not ready\nNote: while loading the level\n");
    const std::string backtrace = root.Read(folders[0], exe + "_backtrace.txt");
    EXPECT_NE(backtrace.find("Exception: EXCEPTION_BREAKPOINT"), std::string::npos) << backtrace;
    // The trap is raised inside the handler, so its name has to show up among the frames.
    EXPECT_NE(backtrace.find("HandleAssertion"), std::string::npos) << backtrace;
}
