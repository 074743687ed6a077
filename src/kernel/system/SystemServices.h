// Small process-wide services: the program's path and folder, the user name, keeping the display
// awake, cursor visibility around message boxes, message boxes, load progress, build
// identification, errno texts, the approval callback and the worker-mark listeners.
//
// The command-line switch test is HasCommandLineSwitch (app/Process.h); the worker mark itself is
// SetWorkerMark / IsWorkerMarked (app/Thread.h), which tells the listeners declared here.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

// Process and user

// The program's path in engine form (UTF-8, backslashes); empty when it cannot be read.
void GetExecutablePath(qCTString<qChar>& out);
// Appends the program's folder: its path up to and including the last backslash.
void AppendExecutableFolder(qCTString<qChar>& out);
// Appends the user's login name; nothing when it cannot be read.
void AppendUserName(qCTString<qChar>& out);

// Asks once for the display to stay on; AllowDisplaySleep withdraws the request.
void KeepDisplayAwake();
void AllowDisplaySleep();
bool IsDisplayKeptAwake();

// Cursor and message boxes

// Records the wish and shows or hides the system cursor when its state differs from the wish.
void SetCursorHidden(i32 hidden);
i32 IsCursorHidden();

// Message-box icon types.
enum : u32
{
    qMessageBoxInformation = 0,
    qMessageBoxWarning = 1,
    qMessageBoxError = 2,
    qMessageBoxQuestion = 3,
};
// Shows an OK box with the icon of type (1 warning, 2 error, 3 question, others information),
// the cursor visible meanwhile. Nothing while message boxes are suppressed.
void ShowMessageBox(const char* text, const char* caption, u32 type);
// True in headless runs ("-cmdline").
bool AreMessageBoxesSuppressed();

// Load progress

struct qSProgressRecord
{
    f32 m_fTotal = 0.0f;
    f32 m_fStep = 0.0f;
    f32 m_fAccumulated = 0.0f;
};
// Progress codes: 0 begin, 1 step, 2 end. Answers: 0 go on, 1 purge unused resources first,
// 2 cancel the load.
enum : u32
{
    qProgressBegin = 0,
    qProgressStep = 1,
    qProgressEnd = 2,
};
enum : i32
{
    qProgressContinue = 0,
    qProgressPurge = 1,
    qProgressCancel = 2,
};
using qTProgressCallback = i32 (*)(u32 code, const qSProgressRecord* record);
using qTProgressDisplay = void (*)(const qSProgressRecord& record);

// The callback that progress reports go to (null: none).
void SetProgressCallback(qTProgressCallback callback);
qTProgressCallback GetProgressCallback();
// Installs the engine's callback: 2 once the program is stopping, otherwise the record goes to the
// loading display (when one is set) and the answer is 0.
void SetDefaultProgressCallback();
void SetProgressDisplay(qTProgressDisplay display);

void BeginProgress(f32 total);
// Adds amount (wrapped modulo a total above 1e-7) and returns the callback's answer; 0 without a
// call while reports are suspended.
i32 StepProgress(f32 amount);
void EndProgress();
void SuspendProgress();
void ResumeProgress();
f32 GetProgressAccumulated();
f32 GetProgressTotal();

// Build identification

// "Dev.0  Master" at start: the branch (when set), ".", the build number, " ", " Master", then
// " <label> <label build>" when a label is set.
void AppendBuildText(qCTString<qChar>& out);
// The branch, "." and the build number.
void AppendBuildVersion(qCTString<qChar>& out);
void SetBuildBranch(const qCTStringRef<qChar>& name);
void SetBuildNumber(u32 build);
void SetBuildLabel(const qCTStringRef<qChar>& label, u32 labelBuild);

// Errors and approval

// "Errno = <code> : <text of the C library>" for errno or for code.
void AppendErrnoText(qCTString<qChar>& out);
void AppendErrnoText(qCTString<qChar>& out, i32 code);
i32 GetErrno();

using qTApprovalCallback = bool (*)(void* context, const void* a, const void* b, const void* c);
void SetApprovalCallback(qTApprovalCallback callback);
// True unless a callback is set and refuses.
bool AskApproval(void* context, const void* a, const void* b, const void* c);

// Worker-mark listeners: every listener is told each change of a thread's worker mark, on that
// thread. Listeners are made and destroyed while no marked thread runs.
class qCWorkerMarkListener : public qCTGlobalListNode<qCWorkerMarkListener>
{
public:
    using Callback = void (*)(bool marked);

    explicit qCWorkerMarkListener(Callback callback = nullptr) : m_pCallback(callback) {}

    Callback m_pCallback;
};
// Calls every listener that has a callback; returns how many were called.
u32 NotifyWorkerMarkListeners(bool marked);
