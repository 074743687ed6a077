/*
 * Keeps one global progress state and passes begin, step and end records to the installed
 * callback. A load calls BeginProgress, then StepProgress repeatedly, then EndProgress; only the
 * step hands the callback's answer back, so that is where a cancel reaches the loader. Suspension
 * nests by count and silences steps only.
 */
#include "kernel/system/Progress.h"

#include "kernel/system/Process.h"

#include <cmath>

namespace
{
struct qSProgressState
{
    qTProgressCallback m_pCallback = nullptr;
    qTProgressDisplay m_pDisplay = nullptr;
    f32 m_fTotal = 0.0f;
    f32 m_fAccumulated = 0.0f;
    i32 m_iSuspended = 0;
};
qSProgressState gProgress;

// The record is a temporary of the caller, so a callback must copy what it wants to keep.
i32 Report(u32 code, const qSProgressRecord& record)
{
    return gProgress.m_pCallback ? gProgress.m_pCallback(code, &record) : qProgressContinue;
}

i32 EngineProgressCallback(u32, const qSProgressRecord* record)
{
    // Tested before the display is called, so a stopping program draws no further progress.
    if (IsProcessStopRequested())
        return qProgressCancel;
    if (gProgress.m_pDisplay && record)
        gProgress.m_pDisplay(*record);
    return qProgressContinue;
}
} // namespace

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
    Report(qProgressBegin, {total, 0.0f, 0.0f});
}

i32 StepProgress(f32 amount)
{
    gProgress.m_fAccumulated += amount;
    // With total 10 and 8 accumulated, a step of 5 gives 13, which wraps to 3; landing exactly on
    // 10 gives 0. The threshold keeps fmod away from a zero divisor, which would yield NaN.
    if (gProgress.m_fTotal > 1e-7f)
        gProgress.m_fAccumulated = std::fmod(gProgress.m_fAccumulated, gProgress.m_fTotal);
    // Comes after the addition, so suspended steps still count and show up in the next report.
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
