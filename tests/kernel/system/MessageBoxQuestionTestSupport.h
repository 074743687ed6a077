// Records the questions that reach the platform layer, on top of the display calls and OK boxes
// that PlatformCallsTest records, and answers them as the test says.
#pragma once

#include "kernel/system/PlatformCallsTestSupport.h"
#include "platform/MessageBox.h"

#include <string>

class PlatformQuestionsTest : public PlatformCallsTest
{
protected:
    void SetUp() override
    {
        PlatformCallsTest::SetUp();
        s_iAnswer = qMessageBoxAnswerYes;
        m_pPreviousQuestion = SetMessageBoxQuestionPresenter(&RecordQuestion);
    }
    void TearDown() override
    {
        SetMessageBoxQuestionPresenter(m_pPreviousQuestion);
        PlatformCallsTest::TearDown();
    }

    static i32 RecordQuestion(const qSMessageBoxQuestion& question)
    {
        std::string buttons = std::string(question.m_pYes) + "/" + question.m_pNo;
        if (question.m_bCancel)
            buttons += std::string("/") + question.m_pCancel;
        gPlatformCalls.m_aCalls.push_back(std::string("ask ") + question.m_pCaption + ":" + question.m_pText + ":" +
                                          buttons + ":" + std::to_string(u32(question.m_eIcon)) +
                                          (gPlatformCalls.m_bCursorShown ? " cursor" : " no cursor"));
        return s_iAnswer;
    }

    static inline i32 s_iAnswer = qMessageBoxAnswerYes;
    qTMessageBoxQuestionPresenter m_pPreviousQuestion = nullptr;
};
