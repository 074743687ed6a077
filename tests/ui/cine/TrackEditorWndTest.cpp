/*
 * Checks the track editor window's selection and the arithmetic that maps time, frames, pixels and
 * slider steps onto each other. Tracks and keys share one selection list, and the typed getters
 * pick their own kind out of it. The conversions need only a view's start, scale and frame rate,
 * so they run without a window.
 */
#include "ui/cine/TrackEditorWnd.h"

#include "cinematics/SequencerTrack.h"
#include "cinematics/TrackEditor.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// An entry is identified by its object together with the qualifier, which is why the same track
// with qualifier 1 counts as not selected below.
qSTrackEditorSelection Entry(qISerializable* object, u32 qualifier = 0)
{
    return {object, object->GetMetaClass(), {qualifier, 0}};
}
} // namespace

TEST(TrackEditorWndTest, SelectionByKind)
{
    EnsureMetaStarted();
    qCTrackEditor document;
    auto* track = static_cast<qCSequencerTrackDefault*>(document.AddDefaultTrack());
    qCSequencerTrack* other = document.AddDefaultTrack();
    qCTrackEditorWnd window;
    // Keys and tracks are added alternately to show that each getter skips the other kind and
    // keeps the order of selection.
    window.Select(Entry(track->GetKeyAt(0)));
    window.Select(Entry(track));
    window.Select(Entry(track->GetKeyAt(600)));
    window.Select(Entry(other));
    ASSERT_EQ(window.GetSelectedTracks().GetCount(), 2u);
    EXPECT_EQ(window.GetSelectedTracks()[0], track);
    ASSERT_EQ(window.GetSelectedFloatKeys().GetCount(), 2u);
    EXPECT_EQ(window.GetSelectedFloatKeys()[1], track->GetKeyAt(600));

    // Qualifiers tell entries of one object apart.
    EXPECT_FALSE(window.IsSelected(Entry(track, 1)));
    EXPECT_FALSE(window.Deselect(Entry(track, 1)));
    EXPECT_TRUE(window.Deselect(Entry(other)));
    EXPECT_FALSE(window.IsSelected(Entry(other)));

    window.DeselectKeys();
    EXPECT_TRUE(window.GetSelectedFloatKeys().IsEmpty());
    EXPECT_EQ(window.GetSelectedTracks().GetCount(), 1u);
    window.DeselectTracks();
    EXPECT_TRUE(window.m_vSelection.IsEmpty());
}

TEST(TrackEditorWndTest, ViewConversions)
{
    qSTrackView view;
    view.m_fViewStart = 1.0f;
    view.m_fScale = 50.0f;
    view.m_uFramerate = 60;
    // Pixels are (time - start) x scale: (3 - 1) x 50 = 100.
    EXPECT_EQ(view.TimeToPixel(3.0f), 100);
    EXPECT_EQ(view.TimeToPixel(1.019f), 0); // truncated toward zero
    EXPECT_EQ(view.TimeToPixel(0.97f), -1); // -1.5 toward zero
    EXPECT_FLOAT_EQ(view.PixelToTime(100), 3.0f);
    // Durations use the scale alone; the view's start does not shift them.
    EXPECT_EQ(view.DurationToPixels(0.5f), 25);
    EXPECT_FLOAT_EQ(view.PixelsToDuration(25), 0.5f);
    EXPECT_EQ(view.FrameToPixel(120), 50);
    EXPECT_FLOAT_EQ(view.FrameToTime(30), 0.5f);
    EXPECT_EQ(view.PixelToFrame(1), 61); // 60 x 1.02 = 61.2, rounded
    // 0.0125 x 60 = 0.75, which rounds to frame 1 where truncation would give 0.
    EXPECT_EQ(view.TimeToFrame(0.0125f), 1);
    EXPECT_EQ(qSTrackView::SliderToValue(1, -2.0f, 8.0f), -2.0f);
    EXPECT_EQ(qSTrackView::SliderToValue(10000, -2.0f, 8.0f), 8.0f);
    // Slider positions run from 1 to 10000, so the fraction is (position - 1) / 9999. At 5000 it
    // is 4999 / 9999: x becomes 4999, and y, falling from 10, keeps 5000 / 9999 of it.
    const qCVec2 pair = qSTrackView::SliderToValue(5000, qCVec2(0.0f, 10.0f), qCVec2(9999.0f, 0.0f));
    EXPECT_FLOAT_EQ(pair.m_fX, 4999.0f);
    EXPECT_NEAR(pair.m_fY, 10.0f * 5000.0f / 9999.0f, 1e-4f);
}
