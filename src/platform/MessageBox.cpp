#include "platform/MessageBox.h"

#include "platform/SdlMessageBox.h"

#include <atomic>

namespace
{
// Constant-initialised, so the presenters are in place before any static initialiser shows a box.
std::atomic<qTMessageBoxPresenter> gPresenter{&PresentSdlMessageBox};
std::atomic<qTMessageBoxQuestionPresenter> gQuestionPresenter{&PresentSdlQuestion};
} // namespace

qTMessageBoxPresenter SetMessageBoxPresenter(qTMessageBoxPresenter presenter)
{
    return gPresenter.exchange(presenter);
}

qTMessageBoxQuestionPresenter SetMessageBoxQuestionPresenter(qTMessageBoxQuestionPresenter presenter)
{
    return gQuestionPresenter.exchange(presenter);
}

bool ShowPlatformMessageBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer,
                            i32& outAnswer)
{
    outAnswer = defaultAnswer;
    const qTMessageBoxPresenter presenter = gPresenter.load();
    if (!presenter)
        return false;
    const i32 answer = presenter(text ? text : "", caption ? caption : "", icon, defaultAnswer);
    if (answer < 0)
        return false;
    outAnswer = answer;
    return true;
}

bool AskPlatformQuestion(const qSMessageBoxQuestion& question, i32& outAnswer)
{
    outAnswer = qMessageBoxAnswerNone;
    const qTMessageBoxQuestionPresenter presenter = gQuestionPresenter.load();
    if (!presenter)
        return false;
    qSMessageBoxQuestion filled = question;
    filled.m_pText = question.m_pText ? question.m_pText : "";
    filled.m_pCaption = question.m_pCaption ? question.m_pCaption : "";
    filled.m_pYes = question.m_pYes ? question.m_pYes : "Yes";
    filled.m_pNo = question.m_pNo ? question.m_pNo : "No";
    filled.m_pCancel = question.m_pCancel ? question.m_pCancel : "Cancel";
    const i32 answer = presenter(filled);
    if (answer < 0)
        return false;
    outAnswer = answer;
    return true;
}
