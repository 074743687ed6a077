/*
 * Tests a scene object that samples camera, frame rate and render counters at intervals while the
 * game plays, autosaves the samples as text and draws them. The fixture swaps in a capture source
 * with known values and a label factory, points the resource root at a temporary folder, and puts
 * the previous settings back afterwards. Frame advances the scene and then moves the camera, so
 * the distance between two samples tells how many frames lay between them. Labels report to
 * gpLabelLog, which has to be set before the first label is made and stay set until the last is
 * deleted.
 */
#include "game_objects/StatisticsCollectGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

namespace
{
// A camera that moves two units along x per frame, and fixed counters.
class CMovingSource : public qIStatisticsCaptureSource
{
public:
    // Lies within the FPS limit; the drawing test has to lower a sample to 19.9 to get over it.
    f32 GetFrameRate() override { return 45.0f; }
    u64 GetVideoMemoryInUse() override { return 0; }
    bool GetCamera(qCVec3& position, qCVec3& target, f32& nearClip, f32& farClip, f32& fov) override
    {
        position = m_Position;
        // Five units straight ahead along z, so the unit direction is (0, 0, 1). The arrow test
        // and the version 1.1 test compute their expected values from it.
        target = m_Position + qCVec3(0, 0, 5);
        nearClip = 0.5f;
        farClip = 500.0f;
        fov = 60.0f;
        return true;
    }
    void CollectResources(qCTVector<qSStatisticsResourceRecord>&) override {}
    void GetRenderCounters(u32 (&counters)[11]) override
    {
        // Slots 3 and 4 add up to 400 + 350 = 750 instances, slots 7 and 8 to 12000 + 345 = 12345
        // triangles, which the label shows as 12K. The other slots are left as the caller passed
        // them.
        counters[3] = 400;
        counters[4] = 350;
        counters[7] = 12000;
        counters[8] = 345;
    }
    qCVec3 m_Position;
};

// Outlives the labels, which the collector deletes, so that a test can still read what they were
// told. Closing and deleting are counted apart because each must happen once.
struct SLabelLog
{
    std::vector<std::string> m_Texts;
    qCColor m_LastColour;
    int m_iMade = 0;
    int m_iClosed = 0;
    int m_iDeleted = 0;
    qCGameScene* m_pScene = nullptr;
};
// The factory is a plain function pointer and cannot carry the fixture, so labels reach the log of
// the running test through this global.
SLabelLog* gpLabelLog = nullptr;

class CRecordingLabel : public qIStatisticsLabel
{
public:
    // Writes through the global, so a label still alive after TearDown has cleared the pointer
    // would dereference null when deleted. Tests that start the game stop it before they end.
    ~CRecordingLabel() override { ++gpLabelLog->m_iDeleted; }
    void SetText(const qCTStringRef<qChar>& text) override { gpLabelLog->m_Texts.emplace_back(text.GetData(), text.GetLength()); }
    void SetColor(const qCColor& colour) override { gpLabelLog->m_LastColour = colour; }
    void Close() override { ++gpLabelLog->m_iClosed; }
};

// Gives a new label to the caller, which has to delete it.
qIStatisticsLabel* MakeLabel(qCGameScene* scene)
{
    ++gpLabelLog->m_iMade;
    gpLabelLog->m_pScene = scene;
    return new CRecordingLabel;
}

// Changes the first occurrence only. If there is none the test fails, but the assertion returns
// from this helper alone and the caller carries on with the text unchanged.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
    text.replace(at, from.size(), to);
}

void EraseLineWith(std::string& text, const std::string& part)
{
    const size_t at = text.find(part);
    ASSERT_NE(at, std::string::npos) << part << " in\n" << text;
    // For a match in the first line rfind gives npos, and adding 1 wraps to 0. Example: in
    // "a\nbc\nd" with part "c" the match is at 3, start is 2 and three characters go, which leaves
    // "a\nd".
    const size_t start = text.rfind('\n', at) + 1;
    text.erase(start, text.find('\n', at) + 1 - start);
}

class StatisticsCollectGoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pPreviousSource = SetStatisticsCaptureSource(&m_Source);
        // Set before the factory is installed, so MakeLabel never meets a null log.
        gpLabelLog = &m_Labels;
        m_pfnPreviousFactory = SetStatisticsLabelFactory(&MakeLabel);
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char pattern[] = "/tmp/qStatisticsTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sTemp = pattern;
        std::filesystem::create_directories(m_sTemp + "/Root");
        // Has to be read before the next line replaces it; TearDown puts it back.
        m_sPreviousRoot = GetResourceRoot();
        SetResourceRoots(FromPosixPath((m_sTemp + "/Root/").c_str()));
    }
    // The read-only test takes the write permission from Root, and without it the folder's
    // contents could not be deleted, so the permission is given back first. The error code keeps a
    // failed cleanup from throwing.
    void TearDown() override
    {
        ::chmod((m_sTemp + "/Root").c_str(), 0700);
        SetResourceRoots(m_sPreviousRoot);
        std::error_code error;
        std::filesystem::remove_all(m_sTemp, error);
        SetStatisticsLabelFactory(m_pfnPreviousFactory);
        gpLabelLog = nullptr;
        SetStatisticsCaptureSource(m_pPreviousSource);
    }

    // One frame of dt seconds; the camera moves on afterwards.
    void Frame(qCGameScene& scene, f32 dt)
    {
        const bool flags[2] = {false, false};
        qSTime time;
        time.m_fElapsed = dt;
        scene.Frame(time, flags);
        m_Source.m_Position.m_fX += 2.0f;
    }
    // A collector in a level of the scene (the level owns it).
    qCStatisticsCollectGo* AddCollector(qCGameScene& scene, qCGameLevel& level)
    {
        auto* collector = new qCStatisticsCollectGo();
        level.AddGameObject(collector);
        scene.AddLevel(&level, false);
        return collector;
    }
    // SetUp creates Root alone. The folders below it have to come from the autosave itself, so
    // their absence shows that nothing was written.
    std::string AutosaveFile() const { return m_sTemp + "/Root/_EdData/Autosave/StatisticsCollectGo-AutoSave.ot"; }

    CMovingSource m_Source;
    SLabelLog m_Labels;
    qIStatisticsCaptureSource* m_pPreviousSource = nullptr;
    qFnCreateStatisticsLabel m_pfnPreviousFactory = nullptr;
    std::string m_sTemp;
    qCTString<> m_sPreviousRoot;
};

TEST_F(StatisticsCollectGoTest, SamplesOncePerIntervalWhilePlayingAndAutosaves)
{
    qCGameScene scene;
    qCGameLevel level;
    qCStatisticsCollectGo& collector = *AddCollector(scene, level);
    collector.m_uAutosavePeriod = 2;

    // Not playing: no samples.
    for (int i = 0; i < 8; ++i)
        Frame(scene, 0.25f);
    // Eight frames of 0.25 s make 2 s, long enough for a sample had the game been running.
    EXPECT_EQ(collector.GetCollection().GetCount(), 0u);
    EXPECT_EQ(m_Labels.m_iMade, 0);

    scene.StartGame();
    ASSERT_NE(collector.GetLabel(), nullptr);
    EXPECT_EQ(m_Labels.m_pScene, &scene);
    // Game time 0.25 .. 2.5: samples once the time passes 1.0, then 1.0 after the last one.
    for (int i = 0; i < 10; ++i)
        Frame(scene, 0.25f);
    ASSERT_EQ(collector.GetCollection().GetCount(), 2u);
    // The samples fall at 1.25 and 2.5: at 2.25 exactly 1.0 has passed since the first, which is
    // not yet enough. That is five frames apart, and 5 * 2 units give 10.
    EXPECT_FLOAT_EQ(collector.GetCollection().GetSample(1)->m_v3Position.m_fX -
                        collector.GetCollection().GetSample(0)->m_v3Position.m_fX,
                    10.0f);

    // The autosave ran when the play time passed 2 s (at 2.25, holding the first sample) and the
    // count restarted.
    EXPECT_FLOAT_EQ(collector.GetTimeSinceAutosave(), 0.25f);
    qCStatisticsCollection saved;
    ASSERT_TRUE(LoadObjectFromTextFile(&saved, AutosaveFile().c_str()));
    EXPECT_EQ(saved.GetCount(), 1u);

    // The label shows the counters in the draw mode, coloured by it.
    ASSERT_FALSE(m_Labels.m_Texts.empty());
    EXPECT_EQ(m_Labels.m_Texts.back(), "12K tri - 750 inst - 'Triangles' mode");
    collector.m_uDrawMode = qSStatisticsSampleDrawMode::Instances;
    // The short frame refreshes the label without reaching the next sample: only 0.01 s have
    // passed since the last one.
    Frame(scene, 0.01f);
    EXPECT_EQ(m_Labels.m_Texts.back(), "12K tri - 750 inst - 'Instances' mode");
    EXPECT_EQ(m_Labels.m_LastColour, qCColor(1, 1, 0, 1)); // over the warning of 500

    // Collecting off: no more samples; the label still follows.
    collector.m_bCollecting = false;
    // The eight frames below last 2 s, so sampling would have added to the two samples if the flag
    // were ignored, while the number of texts must still grow.
    const size_t texts = m_Labels.m_Texts.size();
    for (int i = 0; i < 8; ++i)
        Frame(scene, 0.25f);
    EXPECT_EQ(collector.GetCollection().GetCount(), 2u);
    EXPECT_GT(m_Labels.m_Texts.size(), texts);

    scene.StopGame();
    EXPECT_EQ(collector.GetLabel(), nullptr);
    EXPECT_EQ(m_Labels.m_iClosed, 1);
    EXPECT_EQ(m_Labels.m_iDeleted, 1);

    // A second play samples from the restarted scene clock.
    collector.m_bCollecting = true;
    scene.StartGame();
    for (int i = 0; i < 5; ++i)
        Frame(scene, 0.25f);
    // Five frames reach 1.25 on the new clock, which gives one sample on top of the two kept from
    // the first play. Had the last sample time of 2.5 been carried over, none would be due yet.
    EXPECT_EQ(collector.GetCollection().GetCount(), 3u);
    scene.StopGame();

    // Out of the scene the step is gone.
    const u32 steps = scene.GetScaledSteps().GetStepCount();
    scene.RemoveLevel(&level);
    EXPECT_EQ(scene.GetScaledSteps().GetStepCount(), steps - 1);
}

TEST_F(StatisticsCollectGoTest, AutosavePeriodZeroSavesNothing)
{
    qCGameScene scene;
    qCGameLevel level;
    qCStatisticsCollectGo& collector = *AddCollector(scene, level);
    collector.m_uAutosavePeriod = 0;
    scene.StartGame();
    // Runs for 4 s, so samples exist and a missing file can only mean that a period of zero turns
    // the autosave off.
    for (int i = 0; i < 40; ++i)
        Frame(scene, 0.1f);
    EXPECT_GT(collector.GetCollection().GetCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(AutosaveFile()));
    scene.StopGame();
    // The level is declared after the scene and so destroyed before it. It has to leave the scene
    // first, or the scene would be left with a dead level.
    scene.RemoveLevel(&level);
}

TEST_F(StatisticsCollectGoTest, ReadOnlyResourceRootWarnsOnceAndSavesNothing)
{
    // Read and enter but not write: the autosave cannot create its folders below Root.
    ASSERT_EQ(::chmod((m_sTemp + "/Root").c_str(), 0500), 0);
    qCGameScene scene;
    qCGameLevel level;
    qCStatisticsCollectGo& collector = *AddCollector(scene, level);
    collector.SetName("Stats"_qs);
    collector.m_uAutosavePeriod = 1;
    scene.StartGame();
    // Starts after StartGame, so the single line expected below belongs to the frames alone.
    CLogCapture log;
    // In 7.5 s with a period of 1 several autosaves would come due. One log line shows that the
    // first failure blocks the later attempts.
    for (int i = 0; i < 30; ++i)
        Frame(scene, 0.25f);
    EXPECT_TRUE(collector.IsAutosaveBlocked());
    EXPECT_FALSE(std::filesystem::exists(m_sTemp + "/Root/_EdData"));
    ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains({"Stats", "StatisticsCollectGo-AutoSave.ot", "read-only"}, qSLogLevel::Warn));
    scene.StopGame();
    scene.RemoveLevel(&level);
}

TEST_F(StatisticsCollectGoTest, SettingsAreStreamedAndBadDrawModesRefused)
{
    qCStatisticsCollectGo written;
    written.m_fSampleInterval = 0.5f;
    written.m_uAutosavePeriod = 12;
    written.m_uDrawMode = qSStatisticsSampleDrawMode::Fps;
    written.m_fMarkerSize = 2.5f;
    written.m_bDrawSamples = true;
    written.m_fFrustumFill = 0.25f;
    written.m_bDrawFrusta = true;
    written.m_bOnlyOverLimit = true;
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&written, text));

    qCStatisticsCollectGo read;
    ASSERT_TRUE(LoadObjectFromTextString(&read, text));
    // Exact comparison works because 0.5, 2.5 and 0.25 have exact binary values and lose nothing
    // on the way through text.
    EXPECT_EQ(read.m_fSampleInterval, 0.5f);
    EXPECT_EQ(read.m_uAutosavePeriod, 12u);
    EXPECT_EQ(read.m_uDrawMode, 2u);
    EXPECT_EQ(read.m_fMarkerSize, 2.5f);
    EXPECT_TRUE(read.m_bDrawSamples);
    EXPECT_EQ(read.m_fFrustumFill, 0.25f);
    EXPECT_TRUE(read.m_bDrawFrusta);
    EXPECT_TRUE(read.m_bOnlyOverLimit);

    // Data of class version 1.0 has neither frusta nor the over-limit flag: they keep their values.
    std::string old(text.CStr());
    // The version number and the two field lines have to change together, since the reader decides
    // by the version which fields to expect.
    Replace(old, "qCStatisticsCollectGo[340796731](1.1)", "qCStatisticsCollectGo[340796731](1.0)");
    EraseLineWith(old, "m_bDrawFrusta");
    EraseLineWith(old, "m_bOnlyOverLimit");
    qCStatisticsCollectGo older;
    ASSERT_TRUE(LoadObjectFromTextString(&older, qCTString<qChar>(old.c_str())));
    // The fill was already part of version 1.0 and is read. The two flags were written as true and
    // come back false, the value of a new object.
    EXPECT_EQ(older.m_fFrustumFill, 0.25f);
    EXPECT_FALSE(older.m_bDrawFrusta);
    EXPECT_FALSE(older.m_bOnlyOverLimit);

    // A stored draw mode of 3 fails the read.
    std::string bad(text.CStr());
    Replace(bad, "m_uDrawMode=2", "m_uDrawMode=3");
    qCStatisticsCollectGo refused;
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromTextString(&refused, qCTString<qChar>(bad.c_str())));
    EXPECT_TRUE(log.Contains("3 is no statistics sample draw mode"));
}

// Records what the collection draws.
class CDrawRecorder : public qCImRenderer
{
public:
    struct SArrow
    {
        qCVec3 m_From, m_To;
        f32 m_fHead[3];
    };
    // Keeps the size of the latest marker only, but a position and a colour for each one, so an
    // index stands for the sample in drawing order.
    void DrawMarker(const qCVec3& at, f32 size, f32, const qSImDrawParams& params) override
    {
        m_Markers.push_back(at);
        m_fMarkerSize = size;
        m_Colours.push_back(params.m_oColor);
    }
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 a, f32 b, f32 c, const qSImDrawParams&) override
    {
        m_Arrows.push_back({from, to, {a, b, c}});
    }
    void DrawFrustum(const qSImFrustum& frustum, f32 fill, const qSImDrawParams& params) override
    {
        // Fill and wireframe flag are pushed together, so the same index in both lists means the
        // same draw call.
        m_Fills.push_back(fill);
        m_Wires.push_back(params.m_bWireframe);
        m_fAspect = frustum.m_fAspect;
    }
    std::vector<qCVec3> m_Markers;
    std::vector<qCColor> m_Colours;
    std::vector<SArrow> m_Arrows;
    std::vector<f32> m_Fills;
    std::vector<u8> m_Wires;
    f32 m_fMarkerSize = 0;
    f32 m_fAspect = 0;
};

TEST_F(StatisticsCollectGoTest, DrawModesMarkersArrowsAndFrusta)
{
    qCStatisticsCollectGo collector;
    qCStatisticsCollection& collection = collector.GetCollection();
    // Samples are added straight to the collection, without scene or clock; the capture source
    // supplies their values.
    ASSERT_NE(collection.AddSample(0, false, false), nullptr);
    m_Source.m_Position = qCVec3(5, 0, 0);
    qCStatisticsSample* slow = collection.AddSample(0, false, false);
    ASSERT_NE(slow, nullptr);
    slow->m_fFrameRate = 19.9f; // over the FPS limit
    // With its instance counters at zero this sample is over the FPS limit and no other, so the
    // mode cases below stay distinct.
    slow->m_auRenderCounters[3] = slow->m_auRenderCounters[4] = 0;

    CDrawRecorder r;
    collector.m_fMarkerSize = 2.0f;
    collector.DebugDraw(&r, qSGoDebugDrawParams());
    EXPECT_TRUE(r.m_Markers.empty()); // drawing samples is off

    collector.m_bDrawSamples = true;
    collector.m_uDrawMode = qSStatisticsSampleDrawMode::Fps;
    collector.DebugDraw(&r, qSGoDebugDrawParams());
    ASSERT_EQ(r.m_Markers.size(), 2u);
    EXPECT_EQ(r.m_fMarkerSize, 2.0f);
    EXPECT_EQ(r.m_Colours[1], qCColor(1, 0, 0, 1));
    ASSERT_EQ(r.m_Arrows.size(), 2u);
    // The sample lies at z 0 and its direction is (0, 0, 1); times the marker size of 2 the arrow
    // ends at z 2.
    EXPECT_EQ(r.m_Arrows[1].m_To.m_fZ, 2.0f); // along the unit direction, marker-size long
    EXPECT_EQ(r.m_Arrows[1].m_fHead[0], 0.6f);
    EXPECT_EQ(r.m_Arrows[1].m_fHead[1], 1.0f);
    EXPECT_EQ(r.m_Arrows[1].m_fHead[2], 0.5f);
    EXPECT_TRUE(r.m_Fills.empty());

    // Only over the limit, by mode: in FPS the slow sample; 750 instances and 12345 triangles are
    // within their limits.
    struct SCase
    {
        u32 m_uMode;
        size_t m_uDrawn;
    };
    const SCase cases[] = {{qSStatisticsSampleDrawMode::Fps, 1}, {qSStatisticsSampleDrawMode::Instances, 0},
                           {qSStatisticsSampleDrawMode::Triangles, 0}};
    collector.m_bOnlyOverLimit = true;
    for (const SCase& c : cases)
    {
        // A fresh recorder for each mode, as its lists only grow and would add up the counts.
        CDrawRecorder only;
        collector.m_uDrawMode = c.m_uMode;
        collector.DebugDraw(&only, qSGoDebugDrawParams());
        EXPECT_EQ(only.m_Markers.size(), c.m_uDrawn) << c.m_uMode;
    }

    // Frusta: the outline, then the filled style carrying the fill value.
    CDrawRecorder frusta;
    // Both samples have to be drawn again: the lists below expect two frusta, not just that of the
    // slow sample.
    collector.m_bOnlyOverLimit = false;
    collector.m_bDrawFrusta = true;
    collector.DebugDraw(&frusta, qSGoDebugDrawParams());
    // With the fill at zero a sample gets its outline only, one call each. With 0.4 each sample
    // gets two calls, a wireframe with fill 0 and then a solid one with fill 0.4.
    EXPECT_EQ(frusta.m_Fills, (std::vector<f32>{0.0f, 0.0f}));
    EXPECT_EQ(frusta.m_fAspect, 1.7777777f);
    CDrawRecorder filled;
    collector.m_fFrustumFill = 0.4f;
    collector.DebugDraw(&filled, qSGoDebugDrawParams());
    EXPECT_EQ(filled.m_Fills, (std::vector<f32>{0.0f, 0.4f, 0.0f, 0.4f}));
    EXPECT_EQ(filled.m_Wires, (std::vector<u8>{1, 0, 1, 0}));
}

TEST_F(StatisticsCollectGoTest, SampleOfClassVersion11HasNoTarget)
{
    // The target becomes position + direction.
    qCStatisticsCollection collection;
    m_Source.m_Position = qCVec3(1, 2, 3);
    ASSERT_NE(collection.AddSample(0, false, false), nullptr);
    // A target that does not fit the direction, so a reader that took it over instead of computing
    // it would be caught. Expected is (1, 2, 3) + (0, 0, 1) = (1, 2, 4).
    collection.GetSample(0)->m_v3Target = qCVec3(9, 9, 9);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&collection, text));
    std::string old(text.CStr());
    Replace(old, "qCStatisticsSample[352572780](1.2)", "qCStatisticsSample[352572780](1.1)");
    // The last three float lines of the sample are the target.
    for (int i = 0; i < 3; ++i)
    {
        // The Fov line stays in place as an anchor. Each turn removes the line that follows it, so
        // three turns take out x, y and z of the target.
        const size_t fov = old.find("f|Fov=");
        ASSERT_NE(fov, std::string::npos);
        const size_t next = old.find('\n', fov) + 1;
        old.erase(next, old.find('\n', next) + 1 - next);
    }
    qCStatisticsCollection read;
    ASSERT_TRUE(LoadObjectFromTextString(&read, qCTString<qChar>(old.c_str())));
    ASSERT_EQ(read.GetCount(), 1u);
    const qCStatisticsSample& sample = *read.GetSample(0);
    EXPECT_EQ(sample.m_v3Target.m_fX, 1.0f);
    EXPECT_EQ(sample.m_v3Target.m_fY, 2.0f);
    EXPECT_EQ(sample.m_v3Target.m_fZ, 4.0f);
    // Fov is the last value before the missing target, so a match shows that the reader kept its
    // place in the text up to there.
    EXPECT_EQ(sample.m_fFov, collection.GetSample(0)->m_fFov);
}
} // namespace
