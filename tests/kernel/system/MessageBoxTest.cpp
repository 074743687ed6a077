#include "kernel/system/MessageBox.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/PlatformCallsTestSupport.h"

#include <gtest/gtest.h>

using MessageBoxTest = PlatformCallsTest;

TEST_F(MessageBoxTest, ShowsTheCursorMeanwhile)
{
    SetHeadless(false);
    SetCursorHidden(1);
    gPlatformCalls.m_aCalls.clear();
    CLogCapture capture;
    for (u32 type : {0u, 1u, 2u, 3u, 9u})
        ShowMessageBox("text", "caption", type);
    EXPECT_EQ(gPlatformCalls.m_aCalls,
              (std::vector<std::string>{
                  "show", "box caption:text:0 cursor", "hide", "show", "box caption:text:1 cursor", "hide",
                  "show", "box caption:text:2 cursor", "hide", "show", "box caption:text:3 cursor", "hide",
                  "show", "box caption:text:0 cursor", "hide"}));
    EXPECT_EQ(IsCursorHidden(), 1);
    EXPECT_FALSE(AreMessageBoxesSuppressed());
    // A box someone saw is not reported again.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
}

TEST_F(MessageBoxTest, UnseenBoxesAreLoggedAtTheirIconsLevel)
{
    struct Case
    {
        bool headless;
        u32 type;
        qSLogLevel::EType level;
    };
    // Headless: suppressed. Not headless without a presenter: nobody to show them.
    const Case cases[] = {
        {true, qMessageBoxError, qSLogLevel::Error},          {true, qMessageBoxWarning, qSLogLevel::Warn},
        {true, qMessageBoxInformation, qSLogLevel::Info},     {true, qMessageBoxQuestion, qSLogLevel::Info},
        {false, qMessageBoxError, qSLogLevel::Error},         {false, qMessageBoxWarning, qSLogLevel::Warn},
        {false, 9u, qSLogLevel::Info},
    };
    SetCursorHidden(1);
    for (const Case& c : cases)
    {
        SetHeadless(c.headless);
        SetMessageBoxPresenter(c.headless ? &RecordBox : nullptr);
        gPlatformCalls.m_aCalls.clear();
        CLogCapture capture;
        ShowMessageBox("Disk full", "Saving", c.type);
        ASSERT_EQ(capture.Lines().size(), 1u) << c.headless << " " << c.type << "\n" << capture.Text();
        EXPECT_EQ(capture.Lines()[0].m_eLevel, c.level) << c.headless << " " << c.type;
        EXPECT_TRUE(capture.Contains({"Saving", "Disk full"})) << capture.Text();
        EXPECT_EQ(AreMessageBoxesSuppressed(), c.headless);
        if (c.headless)
        {
            // Suppressed: no box, and the cursor left alone.
            EXPECT_TRUE(gPlatformCalls.m_aCalls.empty()) << c.type;
        }
        EXPECT_EQ(IsCursorHidden(), 1);
    }

    // Null texts read as empty.
    SetHeadless(true);
    CLogCapture capture;
    ShowMessageBox(nullptr, nullptr, qMessageBoxWarning);
    EXPECT_EQ(capture.Lines().size(), 1u);
}
