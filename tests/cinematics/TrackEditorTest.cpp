/*
 * Drives a qCTrackEditor directly, without any window, and checks how it moves its time, plays,
 * accepts frame rates and manages its tracks. A listener added by the fixture counts
 * notifications, which lets the tests tell a move from a request that changed nothing. The
 * expected numbers rest on the default document, which runs from 0 to 10 seconds at 60 frames a
 * second.
 */
#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrackVec3.h"
#include "cinematics/TrackEditor.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class TrackEditorModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The counter's address serves as the listener's data and also as the key by which
        // RemoveTimeListeners finds it again.
        m_oDocument.AddTimeListener(&m_iCalls, [](void* calls, qCTrackEditor*) { ++*static_cast<int*>(calls); });
    }

    qCTrackEditor m_oDocument;
    int m_iCalls = 0;
};

TEST_F(TrackEditorModelTest, SteppingStopsAtTheRangeButMayPassTheEndByLessThanAFrame)
{
    // SetTime does not notify, so the single call counted below comes from the step: 9.99 + 1/60 =
    // 10.00667. The next step starts beyond the end and is refused without a call.
    m_oDocument.SetTime(9.99f);
    m_oDocument.StepForward();
    EXPECT_NEAR(m_oDocument.GetTime(), 10.00667f, 1e-5f);
    EXPECT_EQ(m_iCalls, 1);
    m_oDocument.StepForward();
    EXPECT_EQ(m_iCalls, 1);
    m_oDocument.SetTime(0.0f);
    m_oDocument.StepBack();
    EXPECT_EQ(m_oDocument.GetTime(), 0.0f);
    EXPECT_EQ(m_iCalls, 1);
    m_oDocument.GoToEnd();
    EXPECT_EQ(m_oDocument.GetTime(), 10.0f);
    // The end is frame 10 x 60 = 600, so one step back gives 599. GoToEnd, this step and GoToStart
    // notify once each, taking the count from 1 to 4.
    m_oDocument.StepBack();
    EXPECT_EQ(m_oDocument.GetCurrentFrame(), 599);
    m_oDocument.GoToStart();
    EXPECT_EQ(m_oDocument.GetTime(), 0.0f);
    EXPECT_EQ(m_iCalls, 4);
}

TEST_F(TrackEditorModelTest, PlaybackLoopsToTheStartAndDoesNothingWhenStopped)
{
    m_oDocument.SetTime(9.8f);
    m_oDocument.AdvancePlayback(0.5f);
    EXPECT_EQ(m_oDocument.GetTime(), 9.8f);
    EXPECT_EQ(m_iCalls, 0);
    m_oDocument.TogglePlaying();
    // 9.8 + 0.5 = 10.3 passes the end, and the time goes to the start exactly; the 0.3 left over
    // is not carried into the next loop.
    m_oDocument.AdvancePlayback(0.5f);
    EXPECT_EQ(m_oDocument.GetTime(), 0.0f);
    EXPECT_EQ(m_iCalls, 1);
    m_oDocument.m_fStartTime = 2.0f;
    m_oDocument.SetTime(9.9f);
    m_oDocument.AdvancePlayback(0.2f);
    EXPECT_EQ(m_oDocument.GetTime(), 2.0f);
    m_oDocument.RemoveTimeListeners(&m_iCalls);
    m_oDocument.AdvancePlayback(0.1f);
    EXPECT_EQ(m_iCalls, 2);
}

TEST_F(TrackEditorModelTest, FramerateRefusesZeroAndAbove120)
{
    for (u32 bad : {0u, 121u, 1000u})
    {
        m_oDocument.SetFramerate(bad);
        EXPECT_EQ(m_oDocument.GetFramerate(), 60u) << bad;
    }
    m_oDocument.SetFramerate(120);
    EXPECT_EQ(m_oDocument.GetFramerate(), 120u);
}

TEST_F(TrackEditorModelTest, TrackQueriesCountExactClassesAndFindTreeItems)
{
    qCSequencerTrack* first = m_oDocument.AddDefaultTrack();
    qCSequencerTrack* vector = m_oDocument.AddVec3Track();
    m_oDocument.AddActivateCpntTrack();
    ASSERT_EQ(vector->m_vpChildren.GetCount(), 3u);

    // The vector track's x, y and z children are float tracks too.
    EXPECT_EQ(m_oDocument.CountTracksOfClass(qCSequencerTrackDefault::s_pMetaClass), 4u);
    // Counting wants the exact class, so the base class gives 0, while collecting by kind takes
    // derived classes too: one float track, the vector track with its three children, and the
    // activation track make 6.
    EXPECT_EQ(m_oDocument.CountTracksOfClass(qCSequencerTrack::s_pMetaClass), 0u);
    const auto all = m_oDocument.CollectTracksOfKind(qCSequencerTrack::s_pMetaClass);
    ASSERT_EQ(all.GetCount(), 6u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(all[1], vector); // a track before its children
    EXPECT_EQ(all[2], vector->m_vpChildren[0]);

    int itemA = 0, itemB = 0, itemC = 0;
    first->m_pTreeItem = &itemA;
    vector->m_vpChildren[1]->m_pTreeItem = &itemB;
    EXPECT_EQ(m_oDocument.FindTrackByItem(&itemA), first);
    EXPECT_EQ(m_oDocument.FindTrackByItem(&itemB), vector->m_vpChildren[1]);
    EXPECT_EQ(m_oDocument.FindTrackByItem(&itemC), nullptr);
    EXPECT_EQ(m_oDocument.FindTrackByItem(nullptr), nullptr);
}

TEST_F(TrackEditorModelTest, FrameRangeGivesEmptiedFloatTracksTheirDefaultKeys)
{
    auto* floatTrack = static_cast<qCSequencerTrackDefault*>(m_oDocument.AddDefaultTrack());
    // An emptied track takes default keys at the document's ends again.
    floatTrack->m_oKeys.DeleteAll();
    // Keys and their frame numbers are held in two containers, so both are emptied. With the end
    // at 2 seconds, the last default key then falls on frame 2 x 60 = 120.
    floatTrack->m_viFrames.Clear();
    m_oDocument.m_fEndTime = 2.0f;
    m_oDocument.ApplyFrameRange();
    EXPECT_EQ(floatTrack->m_viFrames.GetCount(), 2u);
    EXPECT_EQ(*floatTrack->m_viFrames.Last(), 120);

    qCSequencerKeyframe* key = floatTrack->GetKeyAt(120);
    ASSERT_NE(key, nullptr);
    key->SetSelected(true);
    m_oDocument.ClearCurveSelections();
    EXPECT_FALSE(key->m_bSelected);
}
} // namespace
