// The message boxes of the platform layer: an OK box and questions with Yes, No and Cancel
// buttons under captions of the caller's choice. Presenters show them; the one installed at start
// is SDL's (platform/SdlMessageBox.h), and a program or a test may put another in its place. The
// platform only presents: reporting a box that nobody could see is the caller's business.
#pragma once

#include "platform/Types.h"

enum class qEMessageBoxIcon : u32
{
    Information,
    Warning,
    Error,
    Question,
};

// The answers: the ids of the buttons pressed (those of the Windows message boxes); 0 when no
// box could be shown.
enum : i32
{
    qMessageBoxAnswerNone = 0,
    qMessageBoxAnswerOk = 1,
    qMessageBoxAnswerCancel = 2,
    qMessageBoxAnswerYes = 6,
    qMessageBoxAnswerNo = 7,
};

// A question: Yes and No buttons, and Cancel when asked for. Null captions read as "Yes", "No"
// and "Cancel"; null texts as empty.
struct qSMessageBoxQuestion
{
    const char* m_pText = nullptr;
    const char* m_pCaption = nullptr;
    qEMessageBoxIcon m_eIcon = qEMessageBoxIcon::Question;
    const char* m_pYes = nullptr;
    const char* m_pNo = nullptr;
    const char* m_pCancel = nullptr;
    bool m_bCancel = false;
};

// Shows text under caption with an OK button and returns the answer; a negative answer means that
// no box could be shown.
using qTMessageBoxPresenter = i32 (*)(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer);
// Shows a question and returns the id of the button pressed; negative when no box could be shown.
using qTMessageBoxQuestionPresenter = i32 (*)(const qSMessageBoxQuestion& question);

// Installs presenter (null removes it); returns the previous one.
qTMessageBoxPresenter SetMessageBoxPresenter(qTMessageBoxPresenter presenter);
qTMessageBoxQuestionPresenter SetMessageBoxQuestionPresenter(qTMessageBoxQuestionPresenter presenter);

// Hands the box to the presenter (null texts read as empty) and stores its answer. False, with
// outAnswer set to defaultAnswer, when no presenter is installed or it could not show the box.
bool ShowPlatformMessageBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer,
                            i32& outAnswer);
// The same for a question (null texts and captions filled in). False, with outAnswer 0, when no
// presenter is installed or it could not show the box.
bool AskPlatformQuestion(const qSMessageBoxQuestion& question, i32& outAnswer);
