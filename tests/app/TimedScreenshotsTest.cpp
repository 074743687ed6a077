#include "app/TimedScreenshots.h"

#include "EngineTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Process.h"

#include <gtest/gtest.h>

#include <thread>

#include <vector>

namespace
{
qCTVector<f64> Times(std::initializer_list<f64> times)
{
    qCTVector<f64> out;
    for (f64 t : times)
        out.Append(t);
    return out;
}

// Runs frames of step seconds, summed in single precision as a scene sums them, and returns the
// frames (counted from 1) in which a screenshot was asked for.
std::vector<u32> FramesWithShots(qCTimedScreenshots& shots, qIEngine& engine, f32 step, u32 frames)
{
    std::vector<u32> taken;
    f32 time = 0.0f;
    for (u32 frame = 1; frame <= frames; ++frame)
    {
        time += step;
        const bool asked = shots.Update(time, "Scene");
        EXPECT_EQ(asked, engine.IsScreenshotRequested()) << frame;
        if (engine.IsScreenshotRequested())
            taken.push_back(frame);
        engine.ClearScreenshotRequest();
    }
    return taken;
}
} // namespace

TEST(TimedScreenshots, EachNamedTimeGivesOneScreenshotInTheFrameThatReachesIt)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    struct Case
    {
        std::initializer_list<f64> times;
        std::vector<u32> frames;
    };
    const Case cases[] = {
        // A sum of twenty steps of 0.05 lands a hair below 1: it counts as 1.
        {{1.0, 1.5, 1.6}, {20, 30, 32}},
        {{0.0, 0.01}, {1, 2}},          // one a frame: the second comes a frame late
        {{1.02, 1.04, 1.06}, {21, 22, 23}},
        {{0.07, 100.0}, {2}},           // a time the run does not reach takes nothing
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        qCTimedScreenshots shots;
        shots.SetTimes(Times(c.times));
        EXPECT_EQ(FramesWithShots(shots, engine, 0.05f, 40), c.frames);
        EXPECT_EQ(shots.GetTaken(), u32(c.frames.size()));
    }
}

TEST(TimedScreenshots, TheSwitchNamesTheTimesAndEachShotIsLogged)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    qSApplicationArgs* programList = qSApplicationArgs::GetInstance();
    CLogCapture log;
    qCTimedScreenshots shots;
    {
        const char* arguments[] = {"game", "-x", "-screenshotat=0.5,2"};
        qSApplicationArgs args;
        args.Set(3, arguments);
        shots.ReadSwitch(&args);
    }
    ASSERT_EQ(shots.GetTimes().GetCount(), 2u);
    EXPECT_EQ(FramesWithShots(shots, engine, 0.05f, 40), (std::vector<u32>{10, 40}));
    EXPECT_TRUE(log.Contains("Scene: screenshot at 0.500 s of game time (asked for 0.500 s)", qSLogLevel::Info))
        << log.Text();
    EXPECT_TRUE(log.Contains("Scene: screenshot at 2.000 s", qSLogLevel::Info)) << log.Text();

    // A refused list names nothing and says why; reading again starts over.
    for (const char* refused : {"-screenshotat=2,1", "-screenshotat="})
    {
        log.Clear();
        const char* arguments[] = {"game", refused};
        qSApplicationArgs args;
        args.Set(2, arguments);
        shots.ReadSwitch(&args);
        EXPECT_TRUE(shots.GetTimes().IsEmpty()) << refused;
        EXPECT_EQ(shots.GetTaken(), 0u) << refused;
        EXPECT_TRUE(log.Contains({refused, "is refused"}, qSLogLevel::Error)) << log.Text();
    }
    if (programList)
        programList->SetInstance();

    // Without an engine nothing can be taken: the time stays due.
    qIEngine::ResetInstance();
    shots.SetTimes(Times({0.0}));
    EXPECT_FALSE(shots.Update(1.0, "Scene"));
    EXPECT_EQ(shots.GetTaken(), 0u);
}

TEST(TimedScreenshots, LoggedTimesReadTheirOwnSwitchAndTakeNoPicture)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    qSApplicationArgs* programList = qSApplicationArgs::GetInstance();
    CLogCapture log;
    qCNamedGameTimes marks("-logtimeat=", "time mark");
    qCTimedScreenshots shots;
    {
        const char* arguments[] = {"game", "-screenshotat=9", "-logtimeat=0.5,1"};
        qSApplicationArgs args;
        args.Set(3, arguments);
        marks.ReadSwitch(&args);
        shots.ReadSwitch(&args);
    }
    ASSERT_EQ(marks.GetTimes().GetCount(), 2u);
    ASSERT_EQ(shots.GetTimes().GetCount(), 1u);
    EXPECT_EQ(shots.GetTimes()[0], 9.0);
    std::vector<u32> reached;
    f32 time = 0.0f;
    for (u32 frame = 1; frame <= 30; ++frame)
    {
        time += 0.05f;
        if (marks.Update(time, "Scene"))
            reached.push_back(frame);
        EXPECT_FALSE(engine.IsScreenshotRequested()) << frame;
    }
    EXPECT_EQ(reached, (std::vector<u32>{10, 20}));
    EXPECT_EQ(marks.GetTaken(), 2u);
    EXPECT_TRUE(log.Contains("Scene: time mark at 0.500 s of game time (asked for 0.500 s)", qSLogLevel::Info))
        << log.Text();

    log.Clear();
    {
        const char* arguments[] = {"game", "-logtimeat=1,x"};
        qSApplicationArgs args;
        args.Set(2, arguments);
        marks.ReadSwitch(&args);
    }
    EXPECT_TRUE(marks.GetTimes().IsEmpty());
    EXPECT_TRUE(log.Contains("-logtimeat=1,x is refused", qSLogLevel::Error)) << log.Text();
    if (programList)
        programList->SetInstance();

    // Logging needs no engine.
    qIEngine::ResetInstance();
    marks.SetTimes(Times({0.0}));
    EXPECT_TRUE(marks.Update(1.0, "Scene"));
}

TEST(TimedScreenshots, TheFirstLineHoldingTheTextAsksForAPictureOfItsFrame)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    qSApplicationArgs* programList = qSApplicationArgs::GetInstance();
    CLogCapture log;
    {
        qCLoggedLineScreenshot watch;
        {
            const char* arguments[] = {"game", "-screenshoton=HUD shown"};
            qSApplicationArgs args;
            args.Set(2, arguments);
            watch.ReadSwitch(&args);
        }
        qLogInfo("HUD hidden");
        EXPECT_FALSE(engine.IsScreenshotRequested());
        // A line of another thread has no frame of the main loop's: it asks for nothing.
        std::thread([] { qLogInfo("HUD shown"); }).join();
        EXPECT_FALSE(engine.IsScreenshotRequested());
        EXPECT_FALSE(watch.IsTaken());
        qLogInfo("Play: HUD shown over the level");
        EXPECT_TRUE(engine.IsScreenshotRequested());
        EXPECT_TRUE(watch.IsTaken());
        engine.ClearScreenshotRequest();
        // Once: a later line holding the text is only logged.
        qLogInfo("HUD shown");
        EXPECT_FALSE(engine.IsScreenshotRequested());
        ASSERT_GE(log.Lines().size(), 5u);
        EXPECT_EQ(log.Lines()[2].m_sText, "Play: HUD shown over the level");
        EXPECT_EQ(log.Lines()[3].m_sText, "Screenshot: asked for by the line \"Play: HUD shown over the level\"");
        EXPECT_EQ(log.Lines().back().m_sText, "HUD shown");

        // Without the switch nothing is watched.
        const char* arguments[] = {"game", "-screenshotat=1"};
        qSApplicationArgs args;
        args.Set(2, arguments);
        watch.ReadSwitch(&args);
        if (programList)
            programList->SetInstance();
        qLogInfo("HUD shown");
        EXPECT_FALSE(engine.IsScreenshotRequested());
        watch.SetText("HUD");
        qLogInfo("HUD shown");
        EXPECT_TRUE(engine.IsScreenshotRequested());
    }
    // The watch gone, the lines reach the sink it found.
    log.Clear();
    qLogInfo("HUD shown");
    EXPECT_EQ(log.Lines().size(), 1u);
}
