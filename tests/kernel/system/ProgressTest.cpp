/*
 * These tests follow progress reports from the begin, step and end calls to the installed
 * callback, whose answer decides whether a step returns continue or cancel. The running sum, the
 * suspension and the callback are shared state, so the earlier callback is saved first and
 * restored last.
 */
#include "kernel/system/Progress.h"

#include "kernel/system/Process.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<u32, qSProgressRecord>> gReports;
i32 gAnswer = 0;

i32 RecordProgress(u32 code, const qSProgressRecord* record)
{
    // Stores a copy of the record, so each report keeps the values it had at the time of the call.
    gReports.push_back({code, *record});
    return gAnswer;
}

std::vector<f32> gDisplayed;
void RecordDisplay(const qSProgressRecord& record)
{
    gDisplayed.push_back(record.m_fAccumulated);
}
} // namespace

TEST(ProgressTest, ReportsWrapsAndSuspends)
{
    const qTProgressCallback previous = GetProgressCallback();
    SetProgressCallback(&RecordProgress);
    gReports.clear();
    gAnswer = qProgressContinue;

    // Total 0: no wrapping.
    BeginProgress(0.0f);
    StepProgress(0.5f);
    StepProgress(0.75f);
    EXPECT_EQ(GetProgressAccumulated(), 1.25f);

    // Total 1: 1.25 becomes 0.25.
    BeginProgress(1.0f);
    StepProgress(1.0f);
    EXPECT_EQ(StepProgress(0.25f), qProgressContinue);
    EXPECT_EQ(GetProgressAccumulated(), 0.25f);

    SuspendProgress();
    gAnswer = qProgressCancel;
    // The callback would cancel now, but it is not asked while reports are suspended, so the step
    // returns continue.
    EXPECT_EQ(StepProgress(0.5f), qProgressContinue);
    ResumeProgress();
    EXPECT_EQ(StepProgress(0.5f), qProgressCancel);
    // One resume too many leaves reports on.
    ResumeProgress();
    EXPECT_EQ(StepProgress(0.0f), qProgressCancel);
    EndProgress();

    // Three reports come from the first run and six from the second. The suspended step adds none.
    ASSERT_EQ(gReports.size(), 9u);
    EXPECT_EQ(gReports[0].first, qProgressBegin);
    EXPECT_EQ(gReports[2].first, qProgressStep);
    EXPECT_EQ(gReports[2].second.m_fStep, 0.75f);
    EXPECT_EQ(gReports[2].second.m_fAccumulated, 1.25f);
    EXPECT_EQ(gReports[3].first, qProgressBegin);
    EXPECT_EQ(gReports[3].second.m_fTotal, 1.0f);
    EXPECT_EQ(gReports[3].second.m_fAccumulated, 0.0f);
    EXPECT_EQ(gReports[5].second.m_fAccumulated, 0.25f);
    EXPECT_EQ(gReports[6].second.m_fAccumulated, 0.25f); // 0.25 + 0.5 (unreported) + 0.5 wraps
    EXPECT_EQ(gReports[8].first, qProgressEnd);
    EXPECT_EQ(gReports[8].second.m_fTotal, 1.0f);

    // The engine's callback: the display sees each record; a stopping program cancels.
    SetDefaultProgressCallback();
    SetProgressDisplay(&RecordDisplay);
    gDisplayed.clear();
    BeginProgress(4.0f);
    EXPECT_EQ(StepProgress(1.0f), qProgressContinue);
    // The first entry comes from BeginProgress, which reports a sum of 0 before any step.
    EXPECT_EQ(gDisplayed, (std::vector<f32>{0.0f, 1.0f}));
    RequestProcessStop();
    EXPECT_EQ(StepProgress(1.0f), qProgressCancel);
    InstallStopSignalHandlers(); // clears the request
    RestoreStopSignalHandlers();
    SetProgressDisplay(nullptr);
    SetProgressCallback(previous);
}
