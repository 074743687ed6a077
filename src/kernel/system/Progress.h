// Load progress: long loads report their progress to one callback, which may also ask them to
// purge unused resources first or to cancel.
#pragma once

#include "platform/Types.h"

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
