#include "kernel/system/MessageBox.h"

#include "kernel/system/Cursor.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "platform/MessageBox.h"

namespace
{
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

// The box nobody saw, at the level its icon says.
void LogUnseenBox(const char* text, const char* caption, qEMessageBoxIcon icon)
{
    qSLogLevel::EType level = qSLogLevel::Info;
    if (icon == qEMessageBoxIcon::Error)
        level = qSLogLevel::Error;
    else if (icon == qEMessageBoxIcon::Warning)
        level = qSLogLevel::Warn;
    qLog(level, "Message box \"%s\": %s", caption ? caption : "", text ? text : "");
}
} // namespace

void ShowMessageBox(const char* text, const char* caption, u32 type)
{
    const qEMessageBoxIcon icon = IconOf(type);
    if (AreMessageBoxesSuppressed())
    {
        LogUnseenBox(text, caption, icon);
        return;
    }
    const i32 wish = IsCursorHidden();
    SetCursorHidden(0);
    i32 answer = 0;
    const bool shown = ShowPlatformMessageBox(text, caption, icon, 0, answer);
    SetCursorHidden(wish);
    if (!shown)
        LogUnseenBox(text, caption, icon);
}

bool AreMessageBoxesSuppressed()
{
    return IsHeadless();
}
