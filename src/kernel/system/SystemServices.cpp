/*
 * Holds small pieces of process-wide state in file-local variables and passes the remaining
 * requests on to the platform layer. A load reports its progress as BeginProgress, a run of
 * StepProgress calls and EndProgress; the three share one helper, which answers with continue when
 * no callback is installed. Message boxes borrow the cursor state and put it back afterwards. The
 * build setters change what the two build texts show from then on.
 */
#include "kernel/system/SystemServices.h"

#include "kernel/system/Process.h"
#include "kernel/text/ValueWriters.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "platform/SystemInfo.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
struct qSCursorState
{
    // The caller's own value is kept, so IsCursorHidden hands back exactly what was set; nonzero
    // means hidden.
    i32 m_bCursorHiddenWanted = 0;
    // What the platform was last told, which lets SetCursorHidden skip calls that would change
    // nothing.
    bool m_bCursorShown = true;
};
qSCursorState gCursor;

bool gDisplayKeptAwake = false;

struct qSProgressState
{
    qTProgressCallback m_pCallback = nullptr;
    qTProgressDisplay m_pDisplay = nullptr;
    f32 m_fTotal = 0.0f;
    f32 m_fAccumulated = 0.0f;
    // Nesting depth of SuspendProgress calls. Only steps look at it; begin and end are reported
    // even while it is above zero.
    i32 m_iSuspended = 0;
};
qSProgressState gProgress;

struct qSBuildInfo
{
    qCTString<qChar> m_sBranch = "Dev"_qs;
    u32 m_uBuild = 0;
    qCTString<qChar> m_sLabel;
    u32 m_uLabelBuild = 0;
};
// Built at the first call, so a setter that runs in another unit's static initialiser still finds
// the strings constructed.
qSBuildInfo& Build()
{
    static qSBuildInfo s_Info;
    return s_Info;
}

qTApprovalCallback gApproval = nullptr;

i32 Report(u32 code, const qSProgressRecord& record)
{
    return gProgress.m_pCallback ? gProgress.m_pCallback(code, &record) : qProgressContinue;
}

// A stop request wins over the display: cancel is answered without the record being shown.
i32 EngineProgressCallback(u32, const qSProgressRecord* record)
{
    if (IsProcessStopRequested())
        return qProgressCancel;
    if (gProgress.m_pDisplay && record)
        gProgress.m_pDisplay(*record);
    return qProgressContinue;
}
} // namespace

void GetExecutablePath(qCTString<qChar>& out)
{
    std::string path;
    if (!GetPlatformExecutablePath(path))
    {
        out.Clear();
        return;
    }
    out = qCTStringRef<qChar>(path);
    out.ReplaceChar('/', '\\');
}

void AppendExecutableFolder(qCTString<qChar>& out)
{
    qCTString<qChar> path;
    GetExecutablePath(path);
    // For \opt\app\run the last backslash is at index 8, so the first 9 characters, \opt\app\, are
    // appended. A path that could not be read is empty, has no backslash and appends nothing.
    const i32 slash = path.LastIndexOf('\\');
    if (slash >= 0)
        out.AppendSub(path, 0, u32(slash) + 1);
}

void AppendUserName(qCTString<qChar>& out)
{
    std::string name;
    if (GetPlatformUserName(name))
        out.Append(qCTStringRef<qChar>(name));
}

void KeepDisplayAwake()
{
    // Requests are not counted: repeated calls reach the platform once, and a single
    // AllowDisplaySleep ends them all.
    if (gDisplayKeptAwake)
        return;
    gDisplayKeptAwake = true;
    SetPlatformDisplayAwake(true);
}

void AllowDisplaySleep()
{
    if (!gDisplayKeptAwake)
        return;
    gDisplayKeptAwake = false;
    SetPlatformDisplayAwake(false);
}

bool IsDisplayKeptAwake()
{
    return gDisplayKeptAwake;
}

void SetCursorHidden(i32 hidden)
{
    gCursor.m_bCursorHiddenWanted = hidden;
    const bool show = hidden == 0;
    if (gCursor.m_bCursorShown != show)
    {
        ShowPlatformCursor(show);
        gCursor.m_bCursorShown = show;
    }
}

i32 IsCursorHidden()
{
    return gCursor.m_bCursorHiddenWanted;
}

void ShowMessageBox(const char* text, const char* caption, u32 type)
{
    if (AreMessageBoxesSuppressed())
        return;
    qEMessageBoxIcon icon = qEMessageBoxIcon::Information;
    if (type == qMessageBoxWarning)
        icon = qEMessageBoxIcon::Warning;
    else if (type == qMessageBoxError)
        icon = qEMessageBoxIcon::Error;
    else if (type == qMessageBoxQuestion)
        icon = qEMessageBoxIcon::Question;
    // Saved before the next call overwrites it with 0. Passing it back afterwards hides the cursor
    // again only if it was meant to be hidden.
    const i32 wish = gCursor.m_bCursorHiddenWanted;
    SetCursorHidden(0);
    ShowPlatformMessageBox(text, caption, icon, 0);
    SetCursorHidden(wish);
}

bool AreMessageBoxesSuppressed()
{
    return IsHeadless();
}

void SetProgressCallback(qTProgressCallback callback)
{
    gProgress.m_pCallback = callback;
}

qTProgressCallback GetProgressCallback()
{
    return gProgress.m_pCallback;
}

void SetDefaultProgressCallback()
{
    gProgress.m_pCallback = &EngineProgressCallback;
}

void SetProgressDisplay(qTProgressDisplay display)
{
    gProgress.m_pDisplay = display;
}

void BeginProgress(f32 total)
{
    gProgress.m_fTotal = total;
    gProgress.m_fAccumulated = 0.0f;
    // The callback's answer is dropped here and in EndProgress; only StepProgress passes a cancel
    // or purge back to its caller.
    Report(qProgressBegin, {total, 0.0f, 0.0f});
}

i32 StepProgress(f32 amount)
{
    // Added before the suspension test, so steps made while suspended still count in the next
    // report. With a total of 100 and 95 accumulated, a step of 10 wraps to 5, and a step landing
    // exactly on the total gives 0. A total near zero skips the wrap, since fmod by zero yields
    // NaN.
    gProgress.m_fAccumulated += amount;
    if (gProgress.m_fTotal > 1e-7f)
        gProgress.m_fAccumulated = std::fmod(gProgress.m_fAccumulated, gProgress.m_fTotal);
    if (gProgress.m_iSuspended != 0)
        return qProgressContinue;
    return Report(qProgressStep, {gProgress.m_fTotal, amount, gProgress.m_fAccumulated});
}

void EndProgress()
{
    Report(qProgressEnd, {gProgress.m_fTotal, 0.0f, gProgress.m_fAccumulated});
}

void SuspendProgress()
{
    ++gProgress.m_iSuspended;
}

void ResumeProgress()
{
    // An unbalanced resume must not leave reports suspended for good.
    if (gProgress.m_iSuspended > 0)
        --gProgress.m_iSuspended;
}

f32 GetProgressAccumulated()
{
    return gProgress.m_fAccumulated;
}

f32 GetProgressTotal()
{
    return gProgress.m_fTotal;
}

void AppendBuildText(qCTString<qChar>& out)
{
    const qSBuildInfo& info = Build();
    AppendBuildVersion(out);
    out.Append(" "_qs);
    // This literal brings its own blank, which together with the one before it makes the double
    // blank in the text.
    out.Append(" Master"_qs);
    if (!info.m_sLabel.IsEmpty())
    {
        out.AppendChar(' ');
        out.Append(info.m_sLabel);
        out.AppendChar(' ');
        AppendNumber(out, info.m_uLabelBuild);
    }
}

void AppendBuildVersion(qCTString<qChar>& out)
{
    const qSBuildInfo& info = Build();
    out.Append(info.m_sBranch);
    out.AppendChar('.');
    AppendNumber(out, info.m_uBuild);
}

void SetBuildBranch(const qCTStringRef<qChar>& name)
{
    Build().m_sBranch = name;
}

void SetBuildNumber(u32 build)
{
    Build().m_uBuild = build;
}

void SetBuildLabel(const qCTStringRef<qChar>& label, u32 labelBuild)
{
    Build().m_sLabel = label;
    Build().m_uLabelBuild = labelBuild;
}

void AppendErrnoText(qCTString<qChar>& out)
{
    AppendErrnoText(out, errno);
}

void AppendErrnoText(qCTString<qChar>& out, i32 code)
{
    char buffer[256];
    // The form of strerror_r used here returns a pointer to the text, which need not lie in
    // buffer, so the result is read and not the buffer.
    const char* text = strerror_r(code, buffer, sizeof(buffer));
    out.AppendFormat("Errno = %d : %s", int(code), text ? text : "");
}

i32 GetErrno()
{
    return errno;
}

void SetApprovalCallback(qTApprovalCallback callback)
{
    gApproval = callback;
}

bool AskApproval(void* context, const void* a, const void* b, const void* c)
{
    // Without a callback the answer is yes and the arguments are not looked at.
    return !gApproval || gApproval(context, a, b, c);
}

u32 NotifyWorkerMarkListeners(bool marked)
{
    auto* list = qCWorkerMarkListener::GetGlobalList();
    if (!list)
        return 0;
    u32 called = 0;
    for (qCWorkerMarkListener* listener : *list)
    {
        // Listeners may be constructed without a callback; they stay in the list but are left out
        // of the count.
        if (listener->m_pCallback)
        {
            listener->m_pCallback(marked);
            ++called;
        }
    }
    return called;
}
