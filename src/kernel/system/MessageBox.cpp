/*
 * Shows message boxes through the platform layer, or writes them to the log when nobody can see
 * them. Each of the three box functions turns the caller's type into an icon, then checks
 * AreMessageBoxesSuppressed, and only after that calls the platform. The two question functions
 * share PresentQuestion and differ in the buttons they fill in and in how they translate the
 * platform's answer. A question that is not shown still gets an answer, so callers need no error
 * path.
 */
#include "kernel/system/MessageBox.h"

#include "kernel/system/Cursor.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "platform/MessageBox.h"

namespace
{
// The bit a message-box kit may add to an answer for a ticked "don't ask again" box.
constexpr i32 kRememberedAnswerBit = 0x1000000;

qEMessageBoxIcon IconOf(u32 type)
{
    switch (type)
    {
    case qMessageBoxWarning:
        return qEMessageBoxIcon::Warning;
    case qMessageBoxError:
        return qEMessageBoxIcon::Error;
    case qMessageBoxQuestion:
        return qEMessageBoxIcon::Question;
    default:
        return qEMessageBoxIcon::Information;
    }
}

qSLogLevel::EType LevelOf(qEMessageBoxIcon icon)
{
    if (icon == qEMessageBoxIcon::Error)
        return qSLogLevel::Error;
    if (icon == qEMessageBoxIcon::Warning)
        return qSLogLevel::Warn;
    return qSLogLevel::Info;
}

// The box nobody saw, at the level its icon says.
void LogUnseenBox(const char* text, const char* caption, qEMessageBoxIcon icon)
{
    qLog(LevelOf(icon), "Message box \"%s\": %s", caption ? caption : "", text ? text : "");
}

// The question nobody saw, with the answer taken in its place.
void LogUnseenQuestion(const qSMessageBoxQuestion& question, const char* answer)
{
    qLog(LevelOf(question.m_eIcon), "Message box \"%s\": %s (answered \"%s\")",
         question.m_pCaption ? question.m_pCaption : "", question.m_pText ? question.m_pText : "", answer);
}

// The frame of every box that is shown: the cursor visible meanwhile, the program's wish restored
// afterwards. False when nobody could show the question.
bool PresentQuestion(const qSMessageBoxQuestion& question, i32& outAnswer)
{
    // The cursor setting is saved before it is changed, so that it can be put back whether or not
    // a box appeared.
    const i32 wish = IsCursorHidden();
    SetCursorHidden(0);
    const bool shown = AskPlatformQuestion(question, outAnswer);
    SetCursorHidden(wish);
    // Callers compare the answer for equality, so the extra bit has to go first: 0x1000006 becomes
    // 6, and an answer without the bit is unchanged.
    outAnswer &= ~kRememberedAnswerBit;
    return shown;
}
} // namespace

// Covers the same cases as IconOf but yields numbers instead of the enum. A new type needs a case
// in both, or it falls to information.
u32 GetMessageBoxIcon(u32 type)
{
    switch (type)
    {
    case qMessageBoxWarning:
        return 0x30;
    case qMessageBoxError:
        return 0x10;
    case qMessageBoxQuestion:
        return 0x20;
    default:
        return 0x40;
    }
}

void ShowMessageBox(const char* text, const char* caption, u32 type)
{
    const qEMessageBoxIcon icon = IconOf(type);
    if (AreMessageBoxesSuppressed())
    {
        LogUnseenBox(text, caption, icon);
        return;
    }
    // PresentQuestion is not used here because an OK box has no choice to report: answer only
    // fills the platform call's output parameter.
    const i32 wish = IsCursorHidden();
    SetCursorHidden(0);
    i32 answer = 0;
    const bool shown = ShowPlatformMessageBox(text, caption, icon, 0, answer);
    SetCursorHidden(wish);
    if (!shown)
        LogUnseenBox(text, caption, icon);
}

bool AskYesNo(const char* text, const char* caption, const char* yesCaption, const char* noCaption, u32 type)
{
    qSMessageBoxQuestion question;
    question.m_pText = text;
    question.m_pCaption = caption;
    question.m_eIcon = IconOf(type);
    question.m_pYes = yesCaption ? yesCaption : "Yes";
    question.m_pNo = noCaption ? noCaption : "No";
    // With nobody to ask, the answer is Yes, unlike the No given below when the platform fails to
    // show the box.
    if (AreMessageBoxesSuppressed())
    {
        LogUnseenQuestion(question, question.m_pYes);
        return true;
    }
    i32 answer = qMessageBoxAnswerNone;
    if (!PresentQuestion(question, answer))
    {
        LogUnseenQuestion(question, question.m_pNo);
        return false;
    }
    // Only an exact Yes gives true; any other value left in answer reads as No.
    return answer == qMessageBoxAnswerYes;
}


u32 AskYesNoCancel(const char* text, const char* caption, const char* yesCaption, const char* noCaption,
                   const char* cancelCaption, u32 type)
{
    // Stays in scope until the function returns, so it also spans the paths that only log.
    const qCScopedArrowCursor arrow;
    qSMessageBoxQuestion question;
    question.m_pText = text;
    question.m_pCaption = caption;
    question.m_eIcon = IconOf(type);
    question.m_pYes = yesCaption ? yesCaption : "Yes";
    question.m_pNo = noCaption ? noCaption : "No";
    question.m_pCancel = cancelCaption ? cancelCaption : "Cancel";
    question.m_bCancel = true;
    if (AreMessageBoxesSuppressed())
    {
        LogUnseenQuestion(question, question.m_pYes);
        return qAnswerYes;
    }
    i32 answer = qMessageBoxAnswerNone;
    if (!PresentQuestion(question, answer))
    {
        LogUnseenQuestion(question, question.m_pNo);
        return qAnswerNo;
    }
    // Cancel needs its own test because the last line turns every answer other than Yes into
    // qAnswerNo.
    if (answer == qMessageBoxAnswerCancel)
        return qAnswerCancel;
    return answer == qMessageBoxAnswerYes ? qAnswerYes : qAnswerNo;
}

bool AreMessageBoxesSuppressed()
{
    return IsHeadless();
}
