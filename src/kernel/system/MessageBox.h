// Message boxes: an OK box and Yes/No(/Cancel) questions with an icon, the cursor visible while
// they show. A box nobody can see (headless runs, or no desktop to present it) is reported
// through the log instead, with the answer taken in its place. Answers are never remembered:
// nothing is stored for message boxes.
#pragma once

#include "platform/Types.h"

// Message-box icon types.
enum : u32
{
    qMessageBoxInformation = 0,
    qMessageBoxWarning = 1,
    qMessageBoxError = 2,
    qMessageBoxQuestion = 3,
};

// The answers of AskYesNoCancel.
enum : u32
{
    qAnswerCancel = 1,
    qAnswerYes = 2,
    qAnswerNo = 3,
};

// The icon style of a type: 0x30 exclamation (1), 0x10 error (2), 0x20 question (3), 0x40
// information (any other).
u32 GetMessageBoxIcon(u32 type);

// Shows an OK box with the icon of type (1 warning, 2 error, 3 question, others information).
// While message boxes are suppressed, or when no presenter can show it, the caption and text are
// logged at the icon's level (error, warning, otherwise information) and nothing is shown.
void ShowMessageBox(const char* text, const char* caption, u32 type);

// Asks a question with Yes and No buttons under the given captions (null: "Yes", "No"); true for
// Yes. Headless, nothing is shown and the answer is Yes; a box that cannot be shown answers No.
// Either way the question and the answer taken are logged.
bool AskYesNo(const char* text, const char* caption, const char* yesCaption, const char* noCaption, u32 type);

// The same with a Cancel button: qAnswerCancel, qAnswerYes or qAnswerNo. Headless the answer is
// Yes; a box that cannot be shown answers No.
u32 AskYesNoCancel(const char* text, const char* caption, const char* yesCaption, const char* noCaption,
                   const char* cancelCaption, u32 type);

// True in headless runs ("-cmdline").
bool AreMessageBoxesSuppressed();
