/*
 * Tests the message box layer, which passes each box or question to a replaceable presenter
 * function and reports whether it was shown. The fake presenters write what they received into
 * gShown and return a chosen answer; a negative answer means the box could not be shown, and the
 * caller then gets the default. Presenters are global state, so each test puts back the ones it
 * found. The last test checks the SDL presenters without a usable display.
 */
#include "platform/MessageBox.h"

#include "platform/SdlMessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
std::string gShown;

i32 Present(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer)
{
    // std::string cannot be built from a null pointer, so ShowPlatformMessageBox has to turn null
    // texts into empty ones before it calls a presenter. Adding 10 to the default tells a
    // presenter's answer from the fallback: 7 comes back as 17.
    gShown = std::string(caption) + "|" + text + "|" + std::to_string(u32(icon));
    return defaultAnswer + 10;
}

i32 Unable(const char*, const char*, qEMessageBoxIcon, i32)
{
    return -1;
}

// Set by the test before each question; -1 makes Ask act like a presenter that cannot show
// anything.
i32 gQuestionAnswer = qMessageBoxAnswerYes;
i32 Ask(const qSMessageBoxQuestion& question)
{
    // A question without a cancel button records "-", so its cancel caption is left out of the
    // comparison.
    gShown = std::string(question.m_pCaption) + "|" + question.m_pText + "|" + question.m_pYes + "|" +
             question.m_pNo + "|" + (question.m_bCancel ? question.m_pCancel : "-") + "|" +
             std::to_string(u32(question.m_eIcon));
    return gQuestionAnswer;
}

// Sets an environment variable for one scope.
class CEnvironment
{
public:
    CEnvironment(const char* name, const char* value) : m_sName(name)
    {
        // The old value is copied into a string because setenv may invalidate the pointer getenv
        // returned.
        const char* previous = std::getenv(name);
        m_bHad = previous != nullptr;
        if (previous)
            m_sPrevious = previous;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~CEnvironment()
    {
        // A variable that was unset is removed again, since an empty value is not the same as
        // none.
        if (m_bHad)
            setenv(m_sName.c_str(), m_sPrevious.c_str(), 1);
        else
            unsetenv(m_sName.c_str());
    }

private:
    std::string m_sName;
    std::string m_sPrevious;
    bool m_bHad = false;
};
} // namespace

TEST(PlatformMessageBox, OnlyAnInstalledPresenterShowsAndAnswers)
{
    const qTMessageBoxPresenter previous = SetMessageBoxPresenter(nullptr);
    i32 answer = -1;
    EXPECT_FALSE(ShowPlatformMessageBox("text", "caption", qEMessageBoxIcon::Error, 7, answer));
    // The answer is written even when nothing is shown, so the -1 it held before is gone.
    EXPECT_EQ(answer, 7);

    // The setter returns the presenter it replaces, here the null set above.
    EXPECT_EQ(SetMessageBoxPresenter(&Present), nullptr);
    EXPECT_TRUE(ShowPlatformMessageBox("text", "caption", qEMessageBoxIcon::Error, 7, answer));
    EXPECT_EQ(answer, 17);
    EXPECT_EQ(gShown, "caption|text|2");
    EXPECT_TRUE(ShowPlatformMessageBox(nullptr, nullptr, qEMessageBoxIcon::Question, 0, answer));
    EXPECT_EQ(gShown, "||3");

    // A presenter that could not show the box: not shown, default answer.
    SetMessageBoxPresenter(&Unable);
    EXPECT_FALSE(ShowPlatformMessageBox("text", "caption", qEMessageBoxIcon::Error, 7, answer));
    EXPECT_EQ(answer, 7);

    EXPECT_EQ(SetMessageBoxPresenter(previous), &Unable);
}

TEST(PlatformMessageBox, QuestionsGetTheirCaptionsFilledIn)
{
    const qTMessageBoxQuestionPresenter previous = SetMessageBoxQuestionPresenter(nullptr);
    qSMessageBoxQuestion question;
    question.m_pText = "Save?";
    question.m_pCaption = "Editor";
    question.m_eIcon = qEMessageBoxIcon::Warning;
    i32 answer = -1;
    EXPECT_FALSE(AskPlatformQuestion(question, answer));
    EXPECT_EQ(answer, qMessageBoxAnswerNone);

    SetMessageBoxQuestionPresenter(&Ask);
    gQuestionAnswer = qMessageBoxAnswerNo;
    EXPECT_TRUE(AskPlatformQuestion(question, answer));
    EXPECT_EQ(answer, qMessageBoxAnswerNo);
    // Captions that were not set arrive as "Yes" and "No".
    EXPECT_EQ(gShown, "Editor|Save?|Yes|No|-|1");

    question.m_pYes = "Save";
    question.m_pNo = "Discard";
    question.m_bCancel = true;
    question.m_pText = nullptr;
    gQuestionAnswer = qMessageBoxAnswerCancel;
    EXPECT_TRUE(AskPlatformQuestion(question, answer));
    EXPECT_EQ(answer, qMessageBoxAnswerCancel);
    // The null text arrives as an empty field, and Cancel, enabled without a caption of its own,
    // gets the default one.
    EXPECT_EQ(gShown, "Editor||Save|Discard|Cancel|1");

    gQuestionAnswer = -1;
    EXPECT_FALSE(AskPlatformQuestion(question, answer));
    // A failed question does not keep the Cancel of the previous one: the answer is reset to none.
    EXPECT_EQ(answer, qMessageBoxAnswerNone);
    SetMessageBoxQuestionPresenter(previous);
}

TEST(PlatformMessageBox, SdlPresentsNothingWithoutADisplay)
{
    // The presenters in place from the start are SDL's.
    const qTMessageBoxPresenter box = SetMessageBoxPresenter(nullptr);
    const qTMessageBoxQuestionPresenter question = SetMessageBoxQuestionPresenter(nullptr);
    EXPECT_EQ(box, &PresentSdlMessageBox);
    EXPECT_EQ(question, &PresentSdlQuestion);
    SetMessageBoxPresenter(box);
    SetMessageBoxQuestionPresenter(question);

    qSMessageBoxQuestion ask;
    ask.m_pText = "Overwrite?";
    ask.m_bCancel = true;
    {
        // The offscreen driver has no screen to show a box on, so it must win over a DISPLAY that
        // is set.
        CEnvironment driver("SDL_VIDEODRIVER", "offscreen");
        CEnvironment display("DISPLAY", ":0");
        EXPECT_FALSE(HasSdlMessageBoxDisplay());
        EXPECT_EQ(PresentSdlMessageBox("text", "caption", qEMessageBoxIcon::Error, 0), -1);
        EXPECT_EQ(PresentSdlQuestion(ask), -1);
        i32 answer = 5;
        EXPECT_FALSE(ShowPlatformMessageBox("text", "caption", qEMessageBoxIcon::Error, 0, answer));
        EXPECT_FALSE(AskPlatformQuestion(ask, answer));
    }
    {
        CEnvironment driver("SDL_VIDEODRIVER", nullptr);
        CEnvironment display("DISPLAY", nullptr);
        CEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_FALSE(HasSdlMessageBoxDisplay());
        EXPECT_EQ(PresentSdlQuestion(ask), -1);
    }
}
