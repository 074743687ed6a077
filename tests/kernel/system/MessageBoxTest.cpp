/*
 * These tests follow message boxes and questions from the kernel calls to the presenter, which the
 * fixtures replace with recorders. A box that can be shown makes the cursor visible, reaches the
 * presenter and hides the cursor again, and nothing is logged. A box that nobody can see becomes
 * one log line at the level of its icon. Unseen questions also need an answer: yes when headless,
 * no when there is no working presenter.
 */
#include "kernel/system/MessageBox.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/MessageBoxQuestionTestSupport.h"
#include "kernel/system/PlatformCallsTestSupport.h"

#include <gtest/gtest.h>

using MessageBoxTest = PlatformCallsTest;

TEST_F(MessageBoxTest, ShowsTheCursorMeanwhile)
{
    SetHeadless(false);
    SetCursorHidden(1);
    // Hiding the cursor can itself add a call to the record, so the record is emptied before the
    // boxes are shown.
    gPlatformCalls.m_aCalls.clear();
    CLogCapture capture;
    // Type 9 stands for an unknown type, and it reaches the presenter as icon 0.
    for (u32 type : {0u, 1u, 2u, 3u, 9u})
        ShowMessageBox("text", "caption", type);
    EXPECT_EQ(gPlatformCalls.m_aCalls,
              (std::vector<std::string>{
                  "show", "box caption:text:0 cursor", "hide", "show", "box caption:text:1 cursor", "hide",
                  "show", "box caption:text:2 cursor", "hide", "show", "box caption:text:3 cursor", "hide",
                  "show", "box caption:text:0 cursor", "hide"}));
    // The hidden state the caller had set is back after five boxes.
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
        // The headless rows keep a working presenter, so an empty record there proves that the box
        // was held back on purpose.
        SetMessageBoxPresenter(c.headless ? &RecordBox : nullptr);
        gPlatformCalls.m_aCalls.clear();
        // A fresh capture for each row keeps the count of exactly one line meaningful.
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

using MessageBoxQuestionTest = PlatformQuestionsTest;

TEST(MessageBoxIcon, StylesOfTheIconTypes)
{
    EXPECT_EQ(GetMessageBoxIcon(qMessageBoxWarning), 0x30u);
    EXPECT_EQ(GetMessageBoxIcon(qMessageBoxError), 0x10u);
    EXPECT_EQ(GetMessageBoxIcon(qMessageBoxQuestion), 0x20u);
    EXPECT_EQ(GetMessageBoxIcon(qMessageBoxInformation), 0x40u);
    // An unknown type gets the same style as the information type.
    EXPECT_EQ(GetMessageBoxIcon(77), 0x40u);
}

TEST_F(MessageBoxQuestionTest, HeadlessQuestionsAreLoggedAndAnswerYes)
{
    SetHeadless(true);
    SetCursorHidden(1);
    gPlatformCalls.m_aCalls.clear();
    CLogCapture capture;
    EXPECT_TRUE(AskYesNo("Write a crash report?", "Assertion failed", "Generate dump", "Skip dump", qMessageBoxError));
    // Null labels fall back to default ones, so the log line below names the answer "Yes".
    EXPECT_EQ(AskYesNoCancel("Save changes?", "Editor", nullptr, nullptr, nullptr, qMessageBoxQuestion), qAnswerYes);
    // Nothing shown, the cursor left alone.
    EXPECT_TRUE(gPlatformCalls.m_aCalls.empty());
    ASSERT_EQ(capture.Lines().size(), 2u) << capture.Text();
    EXPECT_EQ(capture.Lines()[0].m_eLevel, qSLogLevel::Error);
    // The line gives the caption in quotes, the question, and then the label of the button taken
    // as pressed, not a fixed yes or no.
    EXPECT_EQ(capture.Lines()[0].m_sText,
              "Message box \"Assertion failed\": Write a crash report? (answered \"Generate dump\")");
    EXPECT_EQ(capture.Lines()[1].m_eLevel, qSLogLevel::Info);
    EXPECT_EQ(capture.Lines()[1].m_sText, "Message box \"Editor\": Save changes? (answered \"Yes\")");
}

TEST_F(MessageBoxQuestionTest, QuestionsShowTheCursorAndAnswerWithTheButton)
{
    SetHeadless(false);
    SetCursorHidden(1);
    gPlatformCalls.m_aCalls.clear();
    CLogCapture capture;

    s_iAnswer = qMessageBoxAnswerYes;
    EXPECT_TRUE(AskYesNo("Overwrite?", "Files", "Overwrite", "Keep", qMessageBoxWarning));
    // The record reads caption, text, labels, icon and cursor state. Only two labels appear
    // because a yes/no question has no cancel button.
    EXPECT_EQ(gPlatformCalls.m_aCalls,
              (std::vector<std::string>{"show", "ask Files:Overwrite?:Overwrite/Keep:1 cursor", "hide"}));
    EXPECT_EQ(IsCursorHidden(), 1);

    // A kit's "remembered answer" bit does not change the answer.
    s_iAnswer = qMessageBoxAnswerYes | 0x1000000;
    EXPECT_TRUE(AskYesNo("Overwrite?", "Files", "Overwrite", "Keep", qMessageBoxWarning));
    s_iAnswer = qMessageBoxAnswerNo;
    // The recorder builds strings from the labels without checking for null, so the defaults must
    // be filled in before the presenter is called.
    EXPECT_FALSE(AskYesNo("Overwrite?", "Files", nullptr, nullptr, qMessageBoxWarning));

    gPlatformCalls.m_aCalls.clear();
    // The extra bit is ignored for the three-way question as well, here together with the cancel
    // answer.
    s_iAnswer = qMessageBoxAnswerCancel | 0x1000000;
    EXPECT_EQ(AskYesNoCancel("Save?", "Editor", "Save", "Discard", "Back", 9), qAnswerCancel);
    EXPECT_EQ(gPlatformCalls.m_aCalls,
              (std::vector<std::string>{"show", "ask Editor:Save?:Save/Discard/Back:0 cursor", "hide"}));
    s_iAnswer = qMessageBoxAnswerYes;
    EXPECT_EQ(AskYesNoCancel("Save?", "Editor", "Save", "Discard", "Back", 9), qAnswerYes);
    s_iAnswer = qMessageBoxAnswerNo;
    EXPECT_EQ(AskYesNoCancel("Save?", "Editor", "Save", "Discard", "Back", 9), qAnswerNo);
    // An answer that matches none of the three buttons counts as no.
    s_iAnswer = qMessageBoxAnswerOk;
    EXPECT_EQ(AskYesNoCancel("Save?", "Editor", "Save", "Discard", "Back", 9), qAnswerNo);
    // Boxes someone saw are not reported again.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Text();
}

TEST_F(MessageBoxQuestionTest, UnseenQuestionsAreLoggedAndAnswerNo)
{
    SetHeadless(false);
    CLogCapture capture;
    // The fixture has saved the earlier presenter and puts it back in TearDown, so the test may
    // replace it freely.
    SetMessageBoxQuestionPresenter(nullptr);
    EXPECT_FALSE(AskYesNo("Write a crash report?", "Assertion failed", "Generate dump", "Skip dump", qMessageBoxError));
    // Even with a cancel button available, a question nobody saw is answered no.
    EXPECT_EQ(AskYesNoCancel("Save?", "Editor", nullptr, nullptr, nullptr, qMessageBoxWarning), qAnswerNo);
    ASSERT_EQ(capture.Lines().size(), 2u) << capture.Text();
    // The logged label follows the answer: the same question logs "Generate dump" when headless
    // and "Skip dump" here.
    EXPECT_EQ(capture.Lines()[0].m_sText,
              "Message box \"Assertion failed\": Write a crash report? (answered \"Skip dump\")");
    EXPECT_EQ(capture.Lines()[1].m_eLevel, qSLogLevel::Warn);
    EXPECT_EQ(capture.Lines()[1].m_sText, "Message box \"Editor\": Save? (answered \"No\")");

    // A presenter that cannot show the box counts the same.
    s_iAnswer = -1;
    SetMessageBoxQuestionPresenter(&RecordQuestion);
    // The line logged for "Editor" also ends in (answered "No"), so it has to go or the last check
    // would pass without a new line.
    capture.Clear();
    EXPECT_FALSE(AskYesNo("Continue?", "Run", nullptr, nullptr, qMessageBoxQuestion));
    EXPECT_TRUE(capture.Contains("(answered \"No\")")) << capture.Text();
}
