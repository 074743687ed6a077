/*
 * These tests check the path of a log message: it is formatted, filtered by level and handed to
 * the current sink, or written to standard output when no capture is active. CLogCapture installs
 * itself as the sink and puts the previous one back when destroyed, so captures must end in
 * reverse order.
 */
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

TEST(Log, SinkReceivesLevelAndFormattedTextAndIsRestored)
{
    {
        CLogCapture capture;
        qLogError("cannot read \"%s\" at line %d", "Level.ot", 12);
        qLogWarn("%s", "careful");
        qLog(qSLogLevel::Debug, "dropped below the minimum level");
        ASSERT_EQ(capture.Lines().size(), 2u);
        EXPECT_EQ(capture.Lines()[0].m_eLevel, qSLogLevel::Error);
        EXPECT_EQ(capture.Lines()[0].m_sText, "cannot read \"Level.ot\" at line 12");
        EXPECT_TRUE(capture.Contains("careful", qSLogLevel::Warn));
        EXPECT_FALSE(capture.Contains("careful", qSLogLevel::Error));

        {
            // While the inner capture lives it alone receives lines, and the outer one resumes
            // when the scope closes.
            CLogCapture inner;
            qLogInfo("inner");
            EXPECT_TRUE(inner.Contains("inner"));
        }
        qLogInfo("outer again");
        EXPECT_TRUE(capture.Contains("outer again"));
        EXPECT_FALSE(capture.Contains("inner"));
    }
    testing::internal::CaptureStdout();
    qLogError("to standard output");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR ** to standard output\n");
}

TEST(Log, LongMessagesAreWrittenWholeAndLevelsOutOfRangeAreDropped)
{
    CLogCapture capture;
    const std::string longText(5000, 'x');
    // The closing "|" proves that the end of the 5000 characters was not cut off.
    qLogError("%s|", longText.c_str());
    qLogText(qSLogLevel::Count, "out of range");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].m_sText, longText + "|");

    SetLogMinimumLevel(qSLogLevel::Trace);
    qLogText(qSLogLevel::Trace, "trace now shown");
    // The minimum level outlives the capture, so it is set back for later tests.
    SetLogMinimumLevel(qSLogLevel::Info);
    EXPECT_TRUE(capture.Contains("trace now shown", qSLogLevel::Trace));
}
