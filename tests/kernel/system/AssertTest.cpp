/*
 * Checks two ways of reporting a broken assertion. RaiseAssertion passes a report along a list of
 * handlers ordered by priority until one deals with it, while RaiseFatalAssertion calls one
 * replaceable function whose false result makes FailAssertion end the process. The platform
 * fixture records message boxes and cursor calls, so the tests can compare what a user would see.
 * Cases that really stop the program run in a forked child.
 */
#include "kernel/system/Assert.h"

#include "kernel/system/AssertionHandlerTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/PlatformCallsTestSupport.h"
#include "platform/CrashReportTestSupport.h"

#include <gtest/gtest.h>

TEST(AssertionReport, NotesAreCopiedNewestFirst)
{
    int context = 0;
    qSAssertionReport report("x > 0", "x must be positive", qAssertionKindWarning, 42);
    EXPECT_EQ(report.m_pNotes, nullptr);
    EXPECT_EQ(report.m_uValue, 42u);
    EXPECT_EQ(report.m_iKind, qAssertionKindWarning);
    {
        // The string is changed and then destroyed before the note is read, so the note must hold
        // its own copy.
        std::string text = "first";
        AttachAssertionNote(report, &context, text.c_str());
        text = "changed";
    }
    // Null text is stored as an empty string, so readers of the notes need no null check.
    AttachAssertionNote(report, nullptr, nullptr);
    ASSERT_NE(report.m_pNotes, nullptr);
    EXPECT_STREQ(report.m_pNotes->m_pText, "");
    ASSERT_NE(report.m_pNotes->m_pNext, nullptr);
    EXPECT_STREQ(report.m_pNotes->m_pNext->m_pText, "first");
    EXPECT_EQ(report.m_pNotes->m_pNext->m_pContext, &context);
    EXPECT_EQ(report.m_pNotes->m_pNext->m_pNext, nullptr);
    // The report frees its notes (the leak checker watches).
}

TEST_F(AssertionHandlersTest, HandlersStandInDescendingPriority)
{
    CRecordingHandler crashDump("dump", 0, true);
    CRecordingHandler fallback("default", -100000, true);
    CRecordingHandler high("high", 500, true);
    CRecordingHandler secondZero("zero", 0, true);

    RegisterAssertionHandler(&fallback);
    RegisterAssertionHandler(&crashDump);
    EXPECT_EQ(Priorities(), (std::vector<i32>{0, -100000}));
    // A second handler of the head's priority follows the head.
    RegisterAssertionHandler(&secondZero);
    EXPECT_EQ(GetAssertionHandlers().GetFirst(), &crashDump);
    EXPECT_EQ(qCAssertionHandlerList::Next(&crashDump), &secondZero);
    UnregisterAssertionHandler(&secondZero);

    RegisterAssertionHandler(&high);
    EXPECT_EQ(Priorities(), (std::vector<i32>{500, 0, -100000}));
    // Below the head, a new handler goes before those of equal priority.
    RegisterAssertionHandler(&secondZero);
    EXPECT_EQ(qCAssertionHandlerList::Next(&high), &secondZero);
    EXPECT_EQ(qCAssertionHandlerList::Next(&secondZero), &crashDump);
    EXPECT_EQ(GetAssertionHandlers().GetCount(), 4u);

    // Leaving fixes the head and the tail and clears the links.
    UnregisterAssertionHandler(&high);
    UnregisterAssertionHandler(&fallback);
    EXPECT_EQ(GetAssertionHandlers().GetFirst(), &secondZero);
    EXPECT_EQ(GetAssertionHandlers().GetLast(), &crashDump);
    EXPECT_FALSE(high.IsLinked());
    EXPECT_EQ(high.GetList(), nullptr);
    EXPECT_EQ(GetAssertionHandlers().GetCount(), 2u);
    // Unregistering twice is harmless, so the count must stay at 2.
    UnregisterAssertionHandler(&high); // not linked: nothing happens
    EXPECT_EQ(GetAssertionHandlers().GetCount(), 2u);
}

TEST_F(AssertionHandlersTest, ReportsGoFromTheHeadUntilAHandlerDealsWithThem)
{
    CRecordingHandler first("first", 10, true);
    CRecordingHandler stopper("stopper", 5, false);
    CRecordingHandler last("last", 1, true);
    qSAssertionReport empty("", "");
    // True means that nobody stopped the report, and so it is also the answer for an empty list.
    EXPECT_TRUE(RaiseAssertion(empty)); // no handler: passes

    // Registered in reverse, so the order of the calls can come only from the priorities 10, 5 and
    // 1.
    RegisterAssertionHandler(&last);
    RegisterAssertionHandler(&stopper);
    RegisterAssertionHandler(&first);
    qSAssertionReport report("count < 8", "Too many ids");
    AttachAssertionNote(report, nullptr, "in the type key");
    // The second handler returns false, which ends the walk: the result is false and the third is
    // not called.
    EXPECT_FALSE(RaiseAssertion(report));
    EXPECT_EQ(gHandled, (std::vector<std::string>{"first 0 Assertion failed:Too many ids",
                                                  "stopper 0 Assertion failed:Too many ids"}));
    // One line each for expression, message and note, in this order.
    EXPECT_EQ(first.m_sDetails, "Expression: count < 8\nMessage: Too many ids\nNote: in the type key\n");

    // With the stopper gone, the report reaches both remaining handlers.
    UnregisterAssertionHandler(&stopper);
    gHandled.clear();
    // A warning without a message shows its expression.
    qSAssertionReport warning("size != 0", nullptr, qAssertionKindWarning);
    EXPECT_TRUE(RaiseAssertion(warning));
    EXPECT_EQ(gHandled, (std::vector<std::string>{"first 1 Warning:size != 0", "last 1 Warning:size != 0"}));
}

using DefaultAssertionHandlerTest = PlatformCallsTest;

TEST_F(DefaultAssertionHandlerTest, WarningsShowABoxAndPass)
{
    // The very low priority keeps the default handler behind the others, so it acts only on what
    // they let pass.
    EXPECT_EQ(gDefaultAssertionHandler.m_iPriority, -100000);
    EXPECT_EQ(gWebhooksAssertionHandler.m_iPriority, 2000);
    EXPECT_FALSE(gWebhooksAssertionHandler.IsLinked());

    SetHeadless(false);
    qSAssertionReport warning("fps > 10", "Frame rate low", qAssertionKindWarning);
    // The handler is called directly, without the list, so the title and message it shows are the
    // ones given here.
    EXPECT_TRUE(gDefaultAssertionHandler.HandleAssertion(warning, nullptr, "Warning"_qs, "Frame rate low"_qs, ""_qs));
    EXPECT_EQ(gPlatformCalls.m_aCalls, (std::vector<std::string>{"box Warning:Frame rate low:1 cursor"}));

    // Headless: nobody sees it, so it is logged as a warning.
    SetHeadless(true);
    CLogCapture capture;
    // The same warning without a screen must still return true, so only the way of telling
    // differs.
    EXPECT_TRUE(gDefaultAssertionHandler.HandleAssertion(warning, nullptr, "Warning"_qs, "Frame rate low"_qs, ""_qs));
    EXPECT_TRUE(capture.Contains({"Warning", "Frame rate low"}, qSLogLevel::Warn)) << capture.Text();

    EXPECT_TRUE(
        gWebhooksAssertionHandler.HandleAssertion(warning, nullptr, "Warning"_qs, "Frame rate low"_qs, ""_qs));
}

TEST_F(DefaultAssertionHandlerTest, AssertionsStopTheProgram)
{
    qSAssertionReport report("ptr != nullptr", "No mesh", 7);
    {
        // Should a debugger let the program go on, the report passes on.
        CIgnoredDebugTrap ignored;
        CLogCapture capture;
        EXPECT_TRUE(
            gDefaultAssertionHandler.HandleAssertion(report, nullptr, "Assertion failed"_qs, "No mesh"_qs, ""_qs));
        EXPECT_TRUE(capture.Contains("Assertion failed: No mesh (ptr != nullptr)", qSLogLevel::Error))
            << capture.Text();
        // A failed assertion is logged and traps, but shows no box.
        EXPECT_TRUE(gPlatformCalls.m_aCalls.empty());
    }
    CForkedDeathTests forked;
    // The child must die from the trap signal itself and not through an ordinary exit.
    EXPECT_EXIT(gDefaultAssertionHandler.HandleAssertion(report, nullptr, "Assertion failed"_qs, "No mesh"_qs, ""_qs),
                testing::KilledBySignal(SIGTRAP), "");
}

// ---------------------------------------------------------------------------------------------

namespace
{
std::vector<std::string> gFailures;
bool gFailureResult = true;

// Stands in for the failure function and notes whether the raising flag was set during the call.
// Its result comes from gFailureResult, so a test can choose between going on and failing.
bool RecordFailure(const qSAssertionReport& report)
{
    gFailures.push_back(std::string(report.m_pMessage) + (IsRaisingAssertion() ? " raising" : ""));
    return gFailureResult;
}

// Raises a second failure from inside the first. The inner result is written down before the outer
// report, so the order in gFailures shows the nesting.
bool RaiseAgain(const qSAssertionReport& report)
{
    const qSAssertionReport inner("inner", "inner");
    gFailures.push_back(std::string("inner ") + (RaiseFatalAssertion(inner) ? "true" : "false"));
    return RecordFailure(report);
}
} // namespace

class FatalAssertionTest : public PlatformCallsTest
{
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so its recording of platform calls
        // surrounds the whole test.
        PlatformCallsTest::SetUp();
        gFailures.clear();
        gFailureResult = true;
        // The failure function is global. It is saved here and put back in TearDown, so a test may
        // replace it freely.
        m_pPrevious = GetAssertionFailureFunction();
    }
    void TearDown() override
    {
        SetAssertionFailureFunction(m_pPrevious);
        PlatformCallsTest::TearDown();
    }
    qTAssertionFailureFunction m_pPrevious = nullptr;
};

TEST_F(FatalAssertionTest, DefaultFailureShowsTheFatalBox)
{
    EXPECT_EQ(GetAssertionFailureFunction(), &DefaultAssertionFailure);
    const qSAssertionReport warning("a", "b", qAssertionKindWarning);
    const qSAssertionReport other("a", "b", 5);
    const qSAssertionReport fatal("file != nullptr", "Cannot open the settings");
    CLogCapture capture;
    // The warning and the report of kind 5 pass without a box or a log line; only the report with
    // the default kind is treated as fatal.
    EXPECT_TRUE(DefaultAssertionFailure(warning));
    EXPECT_TRUE(DefaultAssertionFailure(other));
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();

    SetHeadless(false);
    // Starts with a hidden cursor, which must be shown for the box and hidden again afterwards.
    SetCursorHidden(1);
    // Removes whatever the setup itself recorded, as the list is compared as a whole.
    gPlatformCalls.m_aCalls.clear();
    EXPECT_FALSE(DefaultAssertionFailure(fatal));
    EXPECT_EQ(gPlatformCalls.m_aCalls,
              (std::vector<std::string>{"show", "box Fatal error:A fatal error occurred:0 cursor", "hide"}));
    // The box carries only a general text; the message and the expression go to the log.
    EXPECT_TRUE(capture.Contains("Fatal error: Cannot open the settings (file != nullptr)", qSLogLevel::Error))
        << capture.Text();

    // Headless: no box, still false.
    SetHeadless(true);
    gPlatformCalls.m_aCalls.clear();
    EXPECT_FALSE(DefaultAssertionFailure(fatal));
    EXPECT_TRUE(gPlatformCalls.m_aCalls.empty());
}

TEST_F(FatalAssertionTest, NullFailureFunctionIsRefused)
{
    SetAssertionFailureFunction(&RecordFailure);
    SetHeadless(false);
    CLogCapture capture;
    // A null function is itself reported as a fatal error, through the default box. The function
    // already set stays in place and is not called for it, which is why gFailures is empty.
    SetAssertionFailureFunction(nullptr);
    EXPECT_EQ(GetAssertionFailureFunction(), &RecordFailure);
    EXPECT_EQ(gPlatformCalls.m_aCalls, (std::vector<std::string>{"box Fatal error:A fatal error occurred:0 cursor"}));
    EXPECT_TRUE(capture.Contains("Given assertion failure function pointer is null (a_pfVal == 0)")) << capture.Text();
    EXPECT_TRUE(gFailures.empty());
}

TEST_F(FatalAssertionTest, RaisingCallsTheFunctionOnceAtATime)
{
    SetAssertionFailureFunction(&RecordFailure);
    const qSAssertionReport report("a", "outer");
    EXPECT_FALSE(IsRaisingAssertion());
    // The function's own result is handed back: true first, then false once gFailureResult is
    // changed.
    EXPECT_TRUE(RaiseFatalAssertion(report));
    gFailureResult = false;
    EXPECT_FALSE(RaiseFatalAssertion(report));
    EXPECT_EQ(gFailures, (std::vector<std::string>{"outer raising", "outer raising"}));
    EXPECT_FALSE(IsRaisingAssertion());

    // A fatal failure raised while one is being raised traps instead of recursing.
    gFailures.clear();
    gFailureResult = true;
    SetAssertionFailureFunction(&RaiseAgain);
    // Without this the nested raise would trap and end the test program.
    CIgnoredDebugTrap ignored;
    EXPECT_TRUE(RaiseFatalAssertion(report));
    // The inner raise returns false without calling the function, so there is no entry for its
    // message. The outer one still sees the raising flag set, so the inner attempt did not clear
    // it.
    EXPECT_EQ(gFailures, (std::vector<std::string>{"inner false", "outer raising"}));
    EXPECT_FALSE(IsRaisingAssertion());

    // A failure the function lets go on goes on.
    SetAssertionFailureFunction(&RecordFailure);
    // Returns only because the function answers true; the default function answers false for such
    // a report and the process would end.
    EXPECT_TRUE(FailAssertion(report));
}

TEST_F(FatalAssertionTest, FailingEndsTheProcess)
{
    CForkedDeathTests forked;
    const qSAssertionReport report("device", "No graphics device");
    // The statement runs in the child, so headless mode, which prevents a box there, does not leak
    // into this process. The mask is needed because a parent sees only the low eight bits of an
    // exit code.
    EXPECT_EXIT(
        {
            SetHeadless(true);
            FailAssertion(report);
        },
        testing::ExitedWithCode(kFatalAssertionExitCode & 0xFF), "");
}
