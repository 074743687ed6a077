// The splash video state before video playback exists: black for its minimum time, which the
// entering frame does not shorten, then closed, with the video named at Warning.
#include "audio_video/VideoGs.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

TEST(VideoGs, AVideoThatCannotPlayShowsItsMinimumTimeThenCloses)
{
    EnsureMetaStarted();
    CLogCapture log;
    qCVideoGs video(qSResourcePath("Videos"_qs, "Farrowgate.ogv"_qs), qSResourcePath("Videos"_qs, "Farrowgate.ogg"_qs));
    video.m_fMinimumTime = 1.0f;
    qSTime time;
    time.m_fElapsed = 0.25f;
    video.Enter(time);
    EXPECT_TRUE(log.Contains({"Videos\\Farrowgate.ogv", "cannot play"}, qSLogLevel::Warn));
    // The entering frame's 0.25 s does not count: four more frames reach the second.
    for (int frame = 0; frame < 4; ++frame)
    {
        video.Update(time);
        EXPECT_FALSE(video.IsClosing()) << frame;
    }
    video.Update(time);
    EXPECT_TRUE(video.IsClosing());
    EXPECT_TRUE(video.IsDone());
    video.Leave(time);
}
