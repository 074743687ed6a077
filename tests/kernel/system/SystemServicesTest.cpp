#include "kernel/system/SystemServices.h"

#include "kernel/system/Process.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace
{
std::string Narrow(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}

// What reached the platform layer.
struct qSPlatformLog
{
    std::vector<std::string> m_aCalls;
    bool m_bCursorShown = true;
};
qSPlatformLog gLog;

bool LogCursor(bool show)
{
    gLog.m_aCalls.push_back(show ? "show" : "hide");
    gLog.m_bCursorShown = show;
    return true;
}

bool LogScreenSaver(bool enabled)
{
    gLog.m_aCalls.push_back(enabled ? "sleep" : "awake");
    return true;
}

i32 LogBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer)
{
    gLog.m_aCalls.push_back(std::string("box ") + caption + ":" + text + ":" + std::to_string(u32(icon)) +
                            (gLog.m_bCursorShown ? " cursor" : " no cursor"));
    return defaultAnswer;
}

// Routes the platform calls to the log for one test and puts everything back afterwards.
class SystemServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog = {};
        const qSDisplayCalls calls{&LogScreenSaver, &LogCursor};
        SetDisplayCalls(&calls);
        m_pPreviousBox = SetMessageBoxPresenter(&LogBox);
        m_bHeadless = IsHeadless();
    }
    void TearDown() override
    {
        SetCursorHidden(0);
        AllowDisplaySleep();
        SetDisplayCalls(nullptr);
        SetMessageBoxPresenter(m_pPreviousBox);
        SetHeadless(m_bHeadless);
    }

    qTMessageBoxPresenter m_pPreviousBox = nullptr;
    bool m_bHeadless = false;
};

std::vector<std::pair<u32, qSProgressRecord>> gReports;
i32 gAnswer = 0;

i32 RecordProgress(u32 code, const qSProgressRecord* record)
{
    gReports.push_back({code, *record});
    return gAnswer;
}

std::vector<f32> gDisplayed;
void RecordDisplay(const qSProgressRecord& record)
{
    gDisplayed.push_back(record.m_fAccumulated);
}
} // namespace

TEST_F(SystemServicesTest, CursorCallsOnlyOnChange)
{
    SetCursorHidden(1);
    SetCursorHidden(5);
    EXPECT_EQ(IsCursorHidden(), 5);
    SetCursorHidden(0);
    SetCursorHidden(0);
    EXPECT_EQ(gLog.m_aCalls, (std::vector<std::string>{"hide", "show"}));
}

TEST_F(SystemServicesTest, MessageBoxShowsTheCursorMeanwhile)
{
    SetHeadless(false);
    SetCursorHidden(1);
    gLog.m_aCalls.clear();
    for (u32 type : {0u, 1u, 2u, 3u, 9u})
        ShowMessageBox("text", "caption", type);
    EXPECT_EQ(gLog.m_aCalls, (std::vector<std::string>{
                                 "show", "box caption:text:0 cursor", "hide", "show", "box caption:text:1 cursor", "hide",
                                 "show", "box caption:text:2 cursor", "hide", "show", "box caption:text:3 cursor", "hide",
                                 "show", "box caption:text:0 cursor", "hide"}));
    EXPECT_EQ(IsCursorHidden(), 1);
    EXPECT_FALSE(AreMessageBoxesSuppressed());

    // Suppressed: nothing shown, the cursor left alone.
    SetHeadless(true);
    gLog.m_aCalls.clear();
    ShowMessageBox("text", "caption", 2);
    EXPECT_TRUE(AreMessageBoxesSuppressed());
    EXPECT_TRUE(gLog.m_aCalls.empty());
    EXPECT_EQ(IsCursorHidden(), 1);
}

TEST_F(SystemServicesTest, DisplayAwakeIsAskedOnce)
{
    KeepDisplayAwake();
    KeepDisplayAwake();
    EXPECT_TRUE(IsDisplayKeptAwake());
    AllowDisplaySleep();
    AllowDisplaySleep();
    EXPECT_FALSE(IsDisplayKeptAwake());
    EXPECT_EQ(gLog.m_aCalls, (std::vector<std::string>{"awake", "sleep"}));
}

TEST(SystemServicesProgressTest, ReportsWrapsAndSuspends)
{
    const qTProgressCallback previous = GetProgressCallback();
    SetProgressCallback(&RecordProgress);
    gReports.clear();
    gAnswer = qProgressContinue;

    // Total 0: no wrapping.
    BeginProgress(0.0f);
    StepProgress(0.5f);
    StepProgress(0.75f);
    EXPECT_EQ(GetProgressAccumulated(), 1.25f);

    // Total 1: 1.25 becomes 0.25.
    BeginProgress(1.0f);
    StepProgress(1.0f);
    EXPECT_EQ(StepProgress(0.25f), qProgressContinue);
    EXPECT_EQ(GetProgressAccumulated(), 0.25f);

    SuspendProgress();
    gAnswer = qProgressCancel;
    EXPECT_EQ(StepProgress(0.5f), qProgressContinue);
    ResumeProgress();
    EXPECT_EQ(StepProgress(0.5f), qProgressCancel);
    // One resume too many leaves reports on.
    ResumeProgress();
    EXPECT_EQ(StepProgress(0.0f), qProgressCancel);
    EndProgress();

    ASSERT_EQ(gReports.size(), 9u);
    EXPECT_EQ(gReports[0].first, qProgressBegin);
    EXPECT_EQ(gReports[2].first, qProgressStep);
    EXPECT_EQ(gReports[2].second.m_fStep, 0.75f);
    EXPECT_EQ(gReports[2].second.m_fAccumulated, 1.25f);
    EXPECT_EQ(gReports[3].first, qProgressBegin);
    EXPECT_EQ(gReports[3].second.m_fTotal, 1.0f);
    EXPECT_EQ(gReports[3].second.m_fAccumulated, 0.0f);
    EXPECT_EQ(gReports[5].second.m_fAccumulated, 0.25f);
    EXPECT_EQ(gReports[6].second.m_fAccumulated, 0.25f); // 0.25 + 0.5 (unreported) + 0.5 wraps
    EXPECT_EQ(gReports[8].first, qProgressEnd);
    EXPECT_EQ(gReports[8].second.m_fTotal, 1.0f);

    // The engine's callback: the display sees each record; a stopping program cancels.
    SetDefaultProgressCallback();
    SetProgressDisplay(&RecordDisplay);
    gDisplayed.clear();
    BeginProgress(4.0f);
    EXPECT_EQ(StepProgress(1.0f), qProgressContinue);
    EXPECT_EQ(gDisplayed, (std::vector<f32>{0.0f, 1.0f}));
    RequestProcessStop();
    EXPECT_EQ(StepProgress(1.0f), qProgressCancel);
    InstallStopSignalHandlers(); // clears the request
    RestoreStopSignalHandlers();
    SetProgressDisplay(nullptr);
    SetProgressCallback(previous);
}

TEST(SystemServicesBuildTest, BuildTexts)
{
    qCTString<qChar> start;
    AppendBuildText(start);
    EXPECT_EQ(Narrow(start), "Dev.0  Master");

    SetBuildNumber(1234);
    SetBuildLabel("RC"_qs, 7);
    qCTString<qChar> labelled("[");
    AppendBuildText(labelled);
    AppendBuildVersion(labelled);
    EXPECT_EQ(Narrow(labelled), "[Dev.1234  Master RC 7Dev.1234");
    SetBuildBranch(""_qs);
    qCTString<qChar> noBranch;
    AppendBuildVersion(noBranch);
    EXPECT_EQ(Narrow(noBranch), ".1234");

    SetBuildBranch("Dev"_qs);
    SetBuildNumber(0);
    SetBuildLabel(""_qs, 0);
}

TEST(SystemServicesMiscTest, ErrnoApprovalAndListeners)
{
    qCTString<qChar> text;
    AppendErrnoText(text, ENOENT);
    EXPECT_EQ(Narrow(text).rfind("Errno = 2 : ", 0), 0u);
    EXPECT_GT(text.GetLength(), 12u);
    errno = EACCES;
    EXPECT_EQ(GetErrno(), EACCES);
    qCTString<qChar> current;
    AppendErrnoText(current);
    EXPECT_EQ(Narrow(current).rfind("Errno = 13 : ", 0), 0u);

    EXPECT_TRUE(AskApproval(nullptr, nullptr, nullptr, nullptr));
    SetApprovalCallback([](void* context, const void*, const void*, const void*) { return context != nullptr; });
    int context = 0;
    EXPECT_FALSE(AskApproval(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(AskApproval(&context, nullptr, nullptr, nullptr));
    SetApprovalCallback(nullptr);

    static std::vector<bool> heard;
    heard.clear();
    EXPECT_EQ(NotifyWorkerMarkListeners(true), 0u);
    {
        qCWorkerMarkListener silent;
        qCWorkerMarkListener listener([](bool marked) { heard.push_back(marked); });
        EXPECT_EQ(NotifyWorkerMarkListeners(true), 1u);
        EXPECT_EQ(NotifyWorkerMarkListeners(false), 1u);
    }
    EXPECT_EQ(NotifyWorkerMarkListeners(true), 0u);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(SystemServicesMiscTest, ProgramAndUser)
{
    qCTString<qChar> path;
    GetExecutablePath(path);
    const std::string p = Narrow(path);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], '\\');
    EXPECT_EQ(p.find('/'), std::string::npos);
    EXPECT_NE(p.find("test_kernel"), std::string::npos);

    qCTString<qChar> folder("x");
    AppendExecutableFolder(folder);
    const std::string f = Narrow(folder);
    EXPECT_EQ(f.back(), '\\');
    EXPECT_EQ(p.rfind(f.substr(1), 0), 0u);
    EXPECT_EQ(p.find('\\', f.size() - 1), std::string::npos);

    qCTString<qChar> user("user=");
    AppendUserName(user);
    EXPECT_EQ(Narrow(user).rfind("user=", 0), 0u);
}
