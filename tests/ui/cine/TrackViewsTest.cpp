#include "ui/cine/TrackEditorWnd.h"

#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrack.h"
#include "cinematics/SequencerTrackVec3.h"
#include "cinematics/TrackEditor.h"
#include "maths/ControlPoint.h"
#include "meta/MetaTestSupport.h"
#include "platform/Display.h"
#include "render/Texture.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UITreeView.h"

#include "../toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::string Text(const qCTString<>& text)
{
    return std::string(text.GetData() ? text.GetData() : "", text.GetLength());
}

std::string Frames(const qCSequencerTrack& track)
{
    std::string out;
    for (i32 frame : track.m_viFrames)
        out += (out.empty() ? "" : " ") + std::to_string(frame);
    return out;
}

TEST(TrackTimelineTest, RulerStepsAndLabels)
{
    const struct
    {
        f32 zoom;
        i32 frames;
        f32 seconds;
    } cases[] = {{1.0f, 5000, 30.0f}, {3.5f, 1000, 10.0f}, {7.0f, 500, 5.0f},  {15.0f, 500, 2.0f},
                 {50.0f, 50, 1.0f},   {150.0f, 10, 1.0f}, {151.0f, 10, 0.5f}, {300.0f, 5, 0.1f},
                 {1400.0f, 1, 0.1f},  {4000.0f, 1, 0.01f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(qSTrackView::DiscreteRulerStep(c.zoom), c.frames) << c.zoom;
        EXPECT_FLOAT_EQ(qSTrackView::ContinuousRulerStep(c.zoom), c.seconds) << c.zoom;
    }
    EXPECT_EQ(Text(qSTrackView::ContinuousLabel(1.234f, 0.01f)), "1.23s");
    EXPECT_EQ(Text(qSTrackView::ContinuousLabel(2.55f, 0.5f)), "2.6s");
    EXPECT_EQ(Text(qSTrackView::ContinuousLabel(7.9f, 2.0f)), "7s");

    qSTrackView view;
    view.m_fViewStart = 2.7f;
    EXPECT_FLOAT_EQ(view.FirstContinuousLabel(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(view.FirstContinuousLabel(2.0f), 2.0f);
}

// Each label is laid out from its tick's x, in both rulers: frames 0, 50, 100 at 50 pixels a
// second and 60 frames a second; seconds 0, 1, 2, 3 when continuous.
TEST(TrackTimelineTest, RulerLabelsStartAtTheirTicks)
{
    qCFont font;
    MakeTestUiFont(font);
    for (bool continuous : {false, true})
    {
        SCOPED_TRACE(continuous);
        qSTrackView view;
        view.m_uFramerate = 60;
        view.m_bContinuous = continuous;
        DrawRecorder drawer;
        DrawTrackRuler(drawer, view, qCFontPtr(&font), {10, 20}, 190, 16, 0.0f, qSTrackViewPictures());
        std::vector<i32> ticks;
        for (const DrawRecorder::Fill& f : drawer.fills)
            if (f.rect.m_iWidth == 1 && f.rect.m_iHeight == 8 && f.colour == qCColor::Black)
                ticks.push_back(f.rect.m_iX);
        const std::vector<i32> expected = continuous ? std::vector<i32>{10, 60, 110, 160} : std::vector<i32>{10, 51, 93, 135, 176};
        ASSERT_EQ(ticks, expected);
        ASSERT_EQ(drawer.texts.size(), ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i)
        {
            EXPECT_EQ(drawer.texts[i].box.m_iX, ticks[i]) << drawer.texts[i].text;
            EXPECT_EQ(drawer.texts[i].box.m_iY, 20);
        }
        EXPECT_EQ(drawer.texts[1].text, continuous ? "1s" : "50");
    }
}

// The zoom's step is drawn as it is, however close its labels come: at 1400 pixels a second and
// 240 frames a second every frame is labelled; at 300 pixels a second every tenth of a second.
TEST(TrackTimelineTest, RulerLabelsEveryStepOfTheTable)
{
    qCFont font;
    MakeTestUiFont(font);
    const struct
    {
        bool continuous;
        f32 start;
        f32 zoom;
        const char* second;
    } cases[] = {{false, 0.0f, 1400.0f, "1"}, {true, 10.0f, 300.0f, "10.1s"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second);
        qSTrackView view;
        view.m_uFramerate = 240;
        view.m_fScale = c.zoom;
        view.m_fViewStart = c.start;
        view.m_bContinuous = c.continuous;
        DrawRecorder drawer;
        DrawTrackRuler(drawer, view, qCFontPtr(&font), {0, 0}, 190, 16, c.start, qSTrackViewPictures());
        ASSERT_GE(drawer.texts.size(), 2u);
        EXPECT_EQ(drawer.texts[1].text, c.second);
        EXPECT_EQ(drawer.texts.size(), c.continuous ? 7u : 33u);
    }
}

TEST(TrackTimelineTest, ZoomKeepsThePointerTimeAndStaysInRange)
{
    EXPECT_FLOAT_EQ(qSTrackView::ZoomByWheel(1.2f, -1), 1.0f);
    EXPECT_FLOAT_EQ(qSTrackView::ZoomByWheel(9000.0f, 1), 10000.0f);
    qSTrackView view;
    view.m_fViewStart = 1.0f;
    const f32 before = view.PixelToTime(100);
    EXPECT_TRUE(view.ZoomAt(1, 100));
    EXPECT_FLOAT_EQ(view.m_fScale, 75.0f);
    EXPECT_NEAR(view.PixelToTime(100), before, 1e-5f);
    EXPECT_FALSE(view.ZoomAt(0, 100));
}

TEST(TrackTimelineTest, CursorAndKeyDragsMoveInWholeFrames)
{
    qSTrackView view; // 60 frames per second, 50 pixels per second
    f32 time = view.StartCursorDrag(100, 0);
    EXPECT_FLOAT_EQ(time, 2.0f);
    EXPECT_FALSE(view.DragCursor(100, time)); // 0.8 pixels a frame: nothing yet
    EXPECT_TRUE(view.DragCursor(110, time));
    EXPECT_NEAR(time, 2.0f + 12.0f / 60.0f, 1e-5f);
    EXPECT_EQ(view.m_iLastX, 110);
    view.m_bContinuous = true;
    EXPECT_EQ(view.CursorX(0.0125f), 0);
    view.m_bContinuous = false;
    EXPECT_EQ(view.CursorX(0.0125f), 0); // frame 1 is at 0.83 pixels

    view.m_iLastX = 0;
    EXPECT_EQ(view.KeyDragFrames(0), 0);
    EXPECT_EQ(view.KeyDragFrames(1), 1);
    EXPECT_EQ(view.KeyDragFrames(10), 12);
    EXPECT_EQ(view.KeyDragFrames(-10), -12);

    // A press on the ruler strip grabs the cursor wherever it is; below it only near the cursor.
    EXPECT_TRUE(view.IsCursorGrab(300, 60, 55, 71, 11, 21, 0));
    EXPECT_TRUE(view.IsCursorGrab(3, 74, 55, 71, 11, 21, 0));
    EXPECT_FALSE(view.IsCursorGrab(30, 74, 55, 71, 11, 21, 0));
    EXPECT_FALSE(view.IsCursorGrab(0, 55, 55, 71, 11, 21, 0));
}

class TrackViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pTrack = static_cast<qCSequencerTrackDefault*>(m_oDocument.AddDefaultTrack());
        for (i32 frame : {10, 20, 30})
            m_pTrack->SetKey(frame, frame == 20 ? 1.0f : 0.0f);
        for (i32 frame : {0, 600})
            m_pTrack->RemoveKey(frame);
        m_oDocument.ApplyFrameRange();
        m_pWindow = new qCTrackEditorWnd();
        m_pWindow->SetSize(800, 400);
        m_pWindow->Build(&m_oDocument);
        m_pKeys = m_pWindow->m_pKeyView;
        m_pCurves = m_pWindow->m_pCurveView;
        // Without the data's key pictures the library's larger placeholder would stand in: the
        // views fall back to the pictures' own 9-pixel size.
        m_pKeys->m_oPictures.Release();
    }
    void TearDown() override { delete m_pWindow; }

    static qSUIMouseEvent Event(i32 x, i32 y, bool press = false, bool release = false, bool held = false)
    {
        qSUIMouseEvent event;
        event.m_iX = x;
        event.m_iY = y;
        event.m_oState.m_aButtons[qSUIMouseState::Left].m_uPressed = press;
        event.m_oState.m_aButtons[qSUIMouseState::Left].m_uReleased = release;
        event.m_oState.m_aButtons[qSUIMouseState::Left].m_uHeld = held || press;
        return event;
    }
    template <class W>
    static void Send(W* window, qSUIMouseEvent event)
    {
        window->OnMouseEvent(event);
    }

    qCTrackEditor m_oDocument;
    qCSequencerTrackDefault* m_pTrack = nullptr;
    qCTrackEditorWnd* m_pWindow = nullptr;
    qCKeyframeEditionWnd* m_pKeys = nullptr;
    qCTrackCurvesEditionWnd* m_pCurves = nullptr;
};

TEST_F(TrackViewsTest, PreviousAndNextKeysWrapRound)
{
    const struct
    {
        i32 at;
        i32 next;
        i32 previous;
    } cases[] = {{30, 10, 20}, {5, 10, 30}, {20, 30, 10}, {35, 10, 30}};
    for (const auto& c : cases)
    {
        m_oDocument.SetTime(m_oDocument.FrameToTime(c.at));
        m_pWindow->GoToNextKey(m_pTrack);
        EXPECT_EQ(m_oDocument.GetCurrentFrame(), c.next) << c.at;
        m_oDocument.SetTime(m_oDocument.FrameToTime(c.at));
        m_pWindow->GoToPreviousKey(m_pTrack);
        EXPECT_EQ(m_oDocument.GetCurrentFrame(), c.previous) << c.at;
    }
    qCSequencerTrack* empty = m_oDocument.AddActivateCpntTrack();
    empty->m_oKeys.DeleteAll();
    empty->m_viFrames.Clear();
    m_pWindow->GoToNextKey(empty);
    EXPECT_EQ(m_oDocument.GetCurrentFrame(), 30);
}

TEST_F(TrackViewsTest, ValueFieldsRoundAndRefuseBadText)
{
    EXPECT_EQ(Text(qCTrackEditorWnd::FormatValue(1.234f)), "1.23");
    EXPECT_EQ(Text(qCTrackEditorWnd::FormatValue(1.235f)), "1.24");
    m_oDocument.SetTime(m_oDocument.FrameToTime(15));
    EXPECT_EQ(Text(m_pWindow->ApplyValueText(m_pTrack, qCTString<>("1.234"))), "1.234");
    EXPECT_EQ(Frames(*m_pTrack), "10 15 20 30");
    EXPECT_EQ(Text(m_pWindow->GetValueText(m_pTrack)), "1.23");
    for (const char* bad : {"abc", "inf", "-1e99", ""})
    {
        EXPECT_EQ(Text(m_pWindow->ApplyValueText(m_pTrack, qCTString<>(bad))), "0") << bad;
        EXPECT_EQ(Frames(*m_pTrack), "10 15 20 30") << bad;
    }
}

TEST_F(TrackViewsTest, KeyViewMarkersSelectDragAndMenu)
{
    m_pKeys->RebuildMarkers();
    ASSERT_EQ(m_pKeys->GetMarkers().size(), 3u);
    const qCKeyframeEditionWnd::qSMarker middle = m_pKeys->GetMarkers()[1];
    EXPECT_EQ(middle.m_iX, m_pKeys->m_oView.FrameToPixel(20));
    EXPECT_EQ(middle.m_iY, qSTrackViewLayout::RowLineY(1, m_pWindow->GetLineHeight()));

    // Press on the middle key, release 10 pixels to the right with no move between: the release's
    // own move counts, 12 frames at 50 pixels per second, then the drag ends.
    Send(m_pKeys, Event(middle.m_iX, middle.m_iY, true));
    ASSERT_EQ(m_pWindow->m_vSelection.GetCount(), 1u);
    EXPECT_TRUE(m_pKeys->m_bDraggingKeys);
    Send(m_pKeys, Event(middle.m_iX + 10, middle.m_iY, false, true));
    EXPECT_EQ(Frames(*m_pTrack), "10 30 32");
    EXPECT_FALSE(m_pKeys->m_bDraggingKeys);
    // The press box is the drawn picture's (9 pixels, centred): 3 pixels below the line still hit.
    m_pKeys->RebuildMarkers();
    const qCKeyframeEditionWnd::qSMarker first = m_pKeys->GetMarkers()[0];
    EXPECT_EQ(m_pKeys->HitMarker(first.m_iX, first.m_iY + 3), 0);
    EXPECT_EQ(m_pKeys->HitMarker(first.m_iX, first.m_iY - 6), -1);
    // Dragged onto a taken frame, the key stays (5 pixels a frame now).
    m_pKeys->m_oView.m_fScale = 300.0f;
    m_pKeys->RebuildMarkers();
    Send(m_pKeys, Event(m_pKeys->m_oView.FrameToPixel(32), middle.m_iY, true));
    Send(m_pKeys, Event(m_pKeys->m_oView.FrameToPixel(32) - 12, middle.m_iY, false, false, true));
    Send(m_pKeys, Event(m_pKeys->m_oView.FrameToPixel(32) - 12, middle.m_iY, false, true));
    EXPECT_EQ(Frames(*m_pTrack), "10 30 32");

    // Ctrl + click on a selected key deselects it; a plain click selects it alone.
    m_pKeys->RebuildMarkers();
    const qCKeyframeEditionWnd::qSMarker last = m_pKeys->GetMarkers()[2];
    m_pKeys->m_bCtrlHeld = true;
    Send(m_pKeys, Event(last.m_iX, last.m_iY, true, true));
    EXPECT_TRUE(m_pWindow->m_vSelection.IsEmpty());
    Send(m_pKeys, Event(last.m_iX, last.m_iY, true, true));
    m_pKeys->m_bCtrlHeld = false;
    EXPECT_EQ(m_pWindow->m_vSelection.GetCount(), 1u);

    qCTVector<qCTString<>> entries;
    m_pKeys->GetContextMenuEntries(entries);
    ASSERT_EQ(entries.GetCount(), 3u);
    EXPECT_EQ(Text(entries[2]), "Interpolation type");
    m_pKeys->OnInterpolationChosen("Constant");
    EXPECT_EQ(m_pTrack->GetKeyAt(32)->m_eInterpolation, i32(qSSequencerInterpolation::Constant));
    m_pKeys->OnInterpolationChosen("Other");
    EXPECT_EQ(m_pTrack->GetKeyAt(32)->m_eInterpolation, i32(qSSequencerInterpolation::Constant));

    // A mixed selection offers no menu; tracks of one class Copy and Paste alone; of two, none.
    m_pWindow->ToggleSelected(m_pTrack);
    m_pKeys->GetContextMenuEntries(entries);
    EXPECT_TRUE(entries.IsEmpty());
    m_pWindow->DeselectKeys();
    m_pKeys->GetContextMenuEntries(entries);
    EXPECT_EQ(entries.GetCount(), 2u);
    m_pWindow->ToggleSelected(m_oDocument.AddActivateCpntTrack());
    m_pKeys->GetContextMenuEntries(entries);
    EXPECT_TRUE(entries.IsEmpty());
}

// The start and end lines run down from under the ruler by the track editor window's height.
TEST_F(TrackViewsTest, RangeLinesRunDownByTheWindowsHeight)
{
    DrawRecorder drawer;
    m_pKeys->DrawContent(drawer);
    std::vector<i32> heights;
    for (const DrawRecorder::Fill& f : drawer.fills)
        if (f.rect.m_iWidth == 1 && f.colour == qCColor(1.0f, 0.0f, 0.0f, 1.0f))
            heights.push_back(f.rect.m_iHeight);
    EXPECT_EQ(heights, (std::vector<i32>{400, 400}));
    EXPECT_NE(m_pKeys->m_iHeight, 400);
}

TEST_F(TrackViewsTest, KeysOnOnePixelFormOneMarkerAndCollapsedRowsShowNone)
{
    m_pKeys->m_oView.m_fScale = 1.0f; // 60 frames in one pixel
    m_pKeys->RebuildMarkers();
    ASSERT_EQ(m_pKeys->GetMarkers().size(), 1u);
    EXPECT_EQ(m_pKeys->GetMarkers()[0].m_vKeys.GetCount(), 3u);
    Send(m_pKeys, Event(m_pKeys->GetMarkers()[0].m_iX, m_pKeys->GetMarkers()[0].m_iY, true, true));
    EXPECT_EQ(m_pWindow->GetSelectedFloatKeys().GetCount(), 3u);

    m_pWindow->AddTrack(2);
    qCSequencerTrack* vector = m_oDocument.m_vTracks[1];
    m_pKeys->RebuildMarkers();
    const size_t expanded = m_pKeys->GetMarkers().size();
    m_pWindow->SetExpanded(vector, false);
    m_pKeys->RebuildMarkers();
    EXPECT_LT(m_pKeys->GetMarkers().size(), expanded);
}

TEST_F(TrackViewsTest, CurvePressReadsTheValueTwentyPixelsBelowThePointer)
{
    m_pWindow->ShowCurveView();
    const qCControlPoint& point = m_pTrack->m_oCurve.GetControlPoint(1);
    const i32 x = m_pCurves->ValueToX(point.m_v2Position.m_fX);
    const i32 y = m_pCurves->ValueToY(point.m_v2Position.m_fY);
    // The tolerance is 8 pixels around the value read at the pointer y + 20.
    const struct
    {
        i32 dy;
        u32 part;
    } cases[] = {{0, 1}, {-11, 1}, {5, 0}, {-15, 0}};
    for (const auto& c : cases)
    {
        qCSequencerTrack* track = nullptr;
        qCControlPoint* hit = nullptr;
        EXPECT_EQ(m_pCurves->HitPart(x, y + c.dy, track, hit), c.part) << "pointer " << c.dy << " pixels off";
    }
}

TEST_F(TrackViewsTest, DeleteInTheCurveViewRemovesKeysOnly)
{
    m_pWindow->ShowCurveView();
    m_pWindow->ToggleSelected(m_pTrack);
    qSUIKeyEvent event;
    event.m_uKeyCode = 68; // Delete
    // The curve view takes the key even with no key selected: the selected track stays.
    m_pCurves->OnKey(event);
    m_pWindow->OnKey(event);
    ASSERT_EQ(m_oDocument.m_vTracks.GetCount(), 1u);
    EXPECT_EQ(Frames(*m_pTrack), "10 20 30");
    m_pCurves->SelectPoint(&m_pTrack->m_oCurve.GetControlPoint(1), m_pTrack);
    m_pCurves->OnKey(event);
    m_pWindow->OnKey(event);
    EXPECT_EQ(Frames(*m_pTrack), "10 30");
    ASSERT_EQ(m_oDocument.m_vTracks.GetCount(), 1u);
    // The next Delete is the window's again: the selected track goes.
    m_pWindow->OnKey(event);
    EXPECT_TRUE(m_oDocument.m_vTracks.IsEmpty());
}

// A press on the ruler strip drags the cursor and starts a band too: on the release the points
// it spans are selected.
TEST_F(TrackViewsTest, ABandRunsBesideACursorDrag)
{
    m_pWindow->ShowCurveView();
    const i32 x10 = m_pCurves->ValueToX(10.0f);
    const i32 x20 = m_pCurves->ValueToX(20.0f);
    const i32 x30 = m_pCurves->ValueToX(30.0f);
    const i32 lowest = std::max(m_pCurves->ValueToY(0.0f), m_pCurves->ValueToY(1.0f));
    ASSERT_GT(std::min(m_pCurves->ValueToY(0.0f), m_pCurves->ValueToY(1.0f)), 60);
    const i32 x = x10 - 3;
    Send(m_pCurves, Event(x, 60, true)); // on the strip
    EXPECT_TRUE(m_pCurves->m_oView.m_bDraggingCursor);
    EXPECT_TRUE(m_pCurves->m_bRubberBand);
    const i32 end = (x20 + x30) / 2;
    Send(m_pCurves, Event(end, lowest + 5, false, false, true));
    Send(m_pCurves, Event(end, lowest + 5, false, true));
    EXPECT_FALSE(m_pCurves->m_bRubberBand);
    EXPECT_FALSE(m_pCurves->m_oView.m_bDraggingCursor);
    EXPECT_EQ(m_pWindow->GetSelectedFloatKeys().GetCount(), 2u);
}

TEST_F(TrackViewsTest, CurvePointsAndHandlesDrag)
{
    EXPECT_FLOAT_EQ(qCTrackCurvesEditionWnd::GraphZoom(1.0f), 0.03f);
    EXPECT_NEAR(qCTrackCurvesEditionWnd::GraphZoom(10000.0f), 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(qCTrackCurvesEditionWnd::GraphZoom(0.0f), 0.03f);
    m_pWindow->ShowCurveView();

    // A press on the middle point selects it and starts a point drag.
    const qCControlPoint& point = m_pTrack->m_oCurve.GetControlPoint(1);
    const i32 x = m_pCurves->ValueToX(point.m_v2Position.m_fX);
    const i32 y = m_pCurves->ValueToY(point.m_v2Position.m_fY);
    Send(m_pCurves, Event(x, y, true));
    ASSERT_EQ(m_pWindow->GetSelectedFloatKeys().GetCount(), 1u);
    EXPECT_TRUE(m_pCurves->m_bDraggingPoints);
    // Up by 25 pixels and less than a frame across: the value only, by what 25 pixels are worth.
    const f32 up = m_pCurves->YToValue(y - 25) - m_pCurves->YToValue(y);
    EXPECT_GT(up, 0.0f);
    Send(m_pCurves, Event(x, y - 25, false, false, true));
    EXPECT_EQ(Frames(*m_pTrack), "10 20 30");
    EXPECT_NEAR(static_cast<qCSequencerKeyframeDefault*>(m_pTrack->GetKeyAt(20))->GetValue(), 1.0f + up, 1e-5f);
    // Five pixels across are six frames.
    Send(m_pCurves, Event(x + 5, y - 25, false, true, false));
    EXPECT_EQ(Frames(*m_pTrack), "10 26 30");
    EXPECT_FALSE(m_pCurves->m_bDraggingPoints);

    // A click on nothing clears the selection, unless Ctrl is held.
    m_pCurves->m_bCtrlHeld = true;
    Send(m_pCurves, Event(5, 300, true, true));
    EXPECT_EQ(m_pWindow->GetSelectedFloatKeys().GetCount(), 1u);
    m_pCurves->m_bCtrlHeld = false;
    Send(m_pCurves, Event(5, 300, true, true));
    EXPECT_TRUE(m_pWindow->GetSelectedFloatKeys().IsEmpty());

    // A linked out-handle drag mirrors the in-handle through the point.
    auto* key = static_cast<qCSequencerKeyframeDefault*>(m_pTrack->GetKeyAt(26));
    key->ChangeInterpolation(qSSequencerInterpolation::Manual);
    m_oDocument.ApplyFrameRange();
    m_pCurves->SelectPoint(key->GetControlPoint(), m_pTrack);
    m_pCurves->DragHandles(0, -50, false);
    const qCControlPoint* moved = key->GetControlPoint();
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(key->m_bCustomTangents);
    EXPECT_NEAR(moved->m_v2InHandle.m_fY + moved->m_v2OutHandle.m_fY, 2.0f * moved->m_v2Position.m_fY, 1e-4f);
}
} // namespace

#include "ui/toolkit/UIManager.h"

namespace
{
TEST_F(TrackViewsTest, ValueFieldsFollowTheRowsAndCommitOnceTheFocusLeaves)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Track");
    desktop->SetSize(800, 400);
    manager.Init();
    desktop->AddChild(m_pWindow);
    qCUIEdit* edit = m_pWindow->GetValueEdit(m_pTrack);
    ASSERT_NE(edit, nullptr);
    m_oDocument.SetTime(m_oDocument.FrameToTime(20));
    m_oDocument.CallTimeListeners();
    EXPECT_EQ(Text(edit->GetText()), "1");

    // While the field holds the focus, no change is read, final or not; the time listeners
    // still write the value into it.
    edit->SetFocus();
    ASSERT_TRUE(edit->HasFocus());
    edit->SetText(qCTString<>("2.5"));
    edit->OnChange(qSUIChangeEvent{edit, false});
    edit->OnChange(qSUIChangeEvent{edit, true});
    EXPECT_FLOAT_EQ(m_pTrack->GetValueAt(20), 1.0f);
    m_oDocument.CallTimeListeners();
    EXPECT_EQ(Text(edit->GetText()), "1");
    // Without the focus, any change is read.
    edit->SetText(qCTString<>("2.5"));
    manager.SetFocus(nullptr);
    edit->OnChange(qSUIChangeEvent{edit, false});
    EXPECT_FLOAT_EQ(m_pTrack->GetValueAt(20), 2.5f);
    edit->SetText(qCTString<>("x"));
    edit->OnChange(qSUIChangeEvent{edit, true});
    EXPECT_EQ(Text(edit->GetText()), "0");
    desktop->RemoveChild(m_pWindow);

    // A vector track adds rows: its three float children get fields; collapsed, they go.
    qCSequencerTrack* vector = nullptr;
    m_pWindow->AddTrack(2);
    vector = m_oDocument.m_vTracks[1];
    EXPECT_NE(m_pWindow->GetValueEdit(vector->m_vpChildren[0]), nullptr);
    m_pWindow->SetExpanded(vector, false);
    m_pWindow->SyncValueEdits();
    EXPECT_EQ(m_pWindow->GetValueEdit(vector->m_vpChildren[0]), nullptr);
}
} // namespace


namespace
{
TEST(TrackEditorPlaybackTest, PlaysFromTheDesktopUpdatesWhileOnTheDesktop)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Track");
    desktop->SetSize(800, 400);
    manager.Init();
    qCTrackEditor document;
    auto* window = new qCTrackEditorWnd();
    desktop->AddChild(window);
    window->Build(&document);
    desktop->RunUpdates(0.5f);
    EXPECT_EQ(document.GetTime(), 0.0f); // not playing
    window->TogglePlaying();
    desktop->RunUpdates(0.5f);
    EXPECT_FLOAT_EQ(document.GetTime(), 0.5f);
    desktop->RemoveChild(window);
    desktop->RunUpdates(0.5f);
    EXPECT_FLOAT_EQ(document.GetTime(), 0.5f); // off the desktop: no more updates
    delete window;
    EXPECT_EQ(document.m_pWindow, nullptr);
    EXPECT_FALSE(document.HasTimeListeners());
}

TEST(TrackEditorPlaybackTest, ADocumentThatGoesClosesItsWindow)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Track");
    desktop->SetSize(800, 400);
    manager.Init();
    auto* document = new qCTrackEditor;
    document->AddDefaultTrack();
    auto* window = new qCTrackEditorWnd();
    desktop->AddChild(window);
    window->Build(document);
    delete document;
    EXPECT_EQ(window->GetDocument(), nullptr);
    EXPECT_TRUE(window->HasState(qCUIWindow::State_Closed));
    EXPECT_EQ(window->GetParent(), nullptr);
    desktop->RunUpdates(0.5f);
    delete window;
}

void CountSeconds(f32* total, f32 dt)
{
    *total += dt;
}

TEST(TrackEditorPlaybackTest, TheDocumentsUpdateMovesToTheWindowsDesktopAndItsOwnerWindowClosesWithIt)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Track");
    desktop->SetSize(800, 400);
    manager.Init();
    auto* document = new qCTrackEditor;
    auto* window = new qCTrackEditorWnd();
    desktop->AddChild(window);
    window->Build(document);
    f32 seconds = 0.0f;
    document->m_dUpdate = qCTDelegate<void(f32)>::FromFunction<&CountSeconds>(&seconds);
    qCDelegateList<void(f32)> elsewhere;
    document->m_pUpdateList = &elsewhere;
    elsewhere.Connect(document->m_dUpdate);
    document->AttachToWindow();
    EXPECT_EQ(document->m_pUpdateList, &desktop->m_vUpdates);
    EXPECT_FALSE(elsewhere.Contains(document->m_dUpdate));
    desktop->RunUpdates(0.25f);
    EXPECT_FLOAT_EQ(seconds, 0.25f);
    document->Detach();
    EXPECT_EQ(document->m_pUpdateList, nullptr);
    EXPECT_EQ(document->m_pWindow, nullptr);
    desktop->RunUpdates(0.25f);
    EXPECT_FLOAT_EQ(seconds, 0.25f);

    // Attached again, the document's going takes its update off the desktop and closes its owner.
    document->m_pWindow = window;
    document->AttachToWindow();
    auto* owner = desktop->AddWindow();
    document->m_pOwnerWindow = owner;
    delete document;
    EXPECT_TRUE(owner->HasState(qCUIWindow::State_Closed));
    desktop->RunUpdates(0.25f);
    EXPECT_FLOAT_EQ(seconds, 0.25f);
    delete owner;
    delete window;
}

TEST_F(TrackViewsTest, ShiftWheelZoomsTheValuesOnly)
{
    m_pWindow->ShowCurveView();
    qSUIMouseEvent event = Event(100, 200);
    event.m_oState.m_iWheel = 1;
    m_pCurves->m_bShiftHeld = true;
    m_pCurves->OnMouseEvent(event);
    EXPECT_FLOAT_EQ(m_pCurves->m_fVerticalZoom, 75.0f);
    EXPECT_FLOAT_EQ(m_pCurves->m_oView.m_fScale, 50.0f);
    m_pCurves->m_bShiftHeld = false;
    m_pCurves->OnMouseEvent(event);
    EXPECT_FLOAT_EQ(m_pCurves->m_oView.m_fScale, 75.0f);
}
} // namespace

#include "ui/toolkit/UIMenu.h"

namespace
{
TEST_F(TrackViewsTest, RightReleaseOpensTheInterpolationMenu)
{
    qSUIMouseEvent event = Event(5, 300);
    event.m_oState.m_aButtons[qSUIMouseState::Right].m_uReleased = 1;
    m_pKeys->OnMouseEvent(event);
    EXPECT_EQ(m_pWindow->m_pContextMenu, nullptr); // nothing selected: no menu
    m_pWindow->ToggleSelected(m_pTrack->GetKeyAt(20));
    qCUIMenu* menu = m_pKeys->OpenContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 3u);
    const char* const icons[][2] = {{"Copy", "Editor\\Icon\\icon-copy.png"},
                                    {"Paste", "Editor\\Icon\\icon-paste.png"},
                                    {"Interpolation type", "Editor\\Icon\\icon_geometry.png"}};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Text(menu->GetItem(i)->m_sLabel), icons[i][0]);
        EXPECT_STREQ(qCKeyframeEditionWnd::GetContextMenuIconPath(icons[i][0]), icons[i][1]);
        qCTexturePtr expected;
        GetTextureLibrary().GetResourceByPath(expected, qCTStringRef<>(icons[i][1]), nullptr);
        EXPECT_EQ(menu->GetItem(i)->m_oIcon.Get(), expected.Get()) << icons[i][1];
        EXPECT_NE(menu->GetItem(i)->m_oIcon.Get(), nullptr);
    }
    qCUIMenu* modes = menu->GetItem(2)->m_pSubmenu;
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->GetItemCount(), 3u);
    qSUIMenuEvent chosen{modes, true, modes->GetItem(0)};
    for (const auto& select : modes->GetItem(0)->m_vSelection)
        select(chosen);
    EXPECT_EQ(m_pTrack->GetKeyAt(20)->m_eInterpolation, i32(qSSequencerInterpolation::Constant));
    delete menu;
}
} // namespace

TEST_F(TrackViewsTest, CommandBarHoldsTheWindowCommandsAndRunsThem)
{
    const char* const expected[][2] = {
        {"Tracks", "Add Track"},           {"Tracks", "Add VFX Track"},
        {"Tracks", "Add 3D Vector Track"}, {"View", "Key View"},
        {"View", "Curve View"},            {"View", "Continuous Time View"},
        {"View", "Discrete Time View"},    {"TimeControl", "Back to first frame"},
        {"TimeControl", "Back one frame"}, {"TimeControl", "Play/Pause"},
        {"TimeControl", "Forward one frame"}, {"TimeControl", "Forward to last frame"},
        {"Keyframes", "Add Keyframe"}};
    std::vector<std::string> names;
    for (const qCUICommandCategory* category : m_pWindow->m_oCommandBar.m_vCategories)
        for (const qIUiCommand* command : category->m_vCommands)
        {
            names.push_back(Text(category->m_sName) + "/" + Text(command->GetName()));
            EXPECT_TRUE(command->m_bInToolbar);
            EXPECT_FALSE(command->HasValidKey());
        }
    ASSERT_EQ(names.size(), std::size(expected));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], std::string(expected[i][0]) + "/" + expected[i][1]);
    EXPECT_EQ(m_pWindow->m_pCommandBar, &m_pWindow->m_oCommandBar);
    ASSERT_NE(m_pWindow->m_pCommandBarWnd, nullptr);
    EXPECT_EQ(m_pWindow->m_pCommandBarWnd->GetParent(), reinterpret_cast<qCUIWindow*>(m_pWindow->m_pSplitter));
    EXPECT_EQ(m_pWindow->m_pCommandBarWnd->m_iX, qCTrackEditorWnd::kFirstPaneWidth);
    EXPECT_EQ(m_pWindow->m_pCommandBarWnd->m_iHeight, qCTrackEditorWnd::kCommandBarHeight);

    auto run = [&](const char*, const char* name) { EXPECT_TRUE(m_pWindow->RunCommand(name)) << name; };
    EXPECT_EQ(m_pWindow->FindCommand("Play"), nullptr);
    run("Tracks", "Add VFX Track");
    run("Tracks", "Add 3D Vector Track");
    ASSERT_EQ(m_oDocument.m_vTracks.GetCount(), 3u);
    EXPECT_EQ(m_oDocument.m_vTracks[1]->GetMetaClass(), qCSequencerTrackActivateCpnt::s_pMetaClass);
    EXPECT_EQ(m_oDocument.m_vTracks[2]->GetMetaClass(), qCSequencerTrackVec3::s_pMetaClass);

    // Each view keeps its own time axis.
    m_pKeys->m_oView.m_fScale = 300.0f;
    m_pKeys->m_oView.m_fViewStart = 2.0f;
    run("View", "Curve View");
    EXPECT_FALSE(m_pWindow->m_bKeyView);
    EXPECT_FLOAT_EQ(m_pCurves->m_oView.m_fScale, 50.0f);
    EXPECT_FLOAT_EQ(m_pCurves->m_oView.m_fViewStart, 0.0f);
    EXPECT_EQ(m_pCurves->GetParent(), m_pWindow->m_pViewContainer);
    run("View", "Continuous Time View");
    EXPECT_TRUE(m_pKeys->m_oView.m_bContinuous && m_pCurves->m_oView.m_bContinuous);
    run("View", "Key View");
    EXPECT_TRUE(m_pWindow->m_bKeyView);

    m_oDocument.SetTime(m_oDocument.FrameToTime(20));
    run("TimeControl", "Forward one frame");
    EXPECT_EQ(m_oDocument.GetCurrentFrame(), 21);
    run("TimeControl", "Back to first frame");
    EXPECT_FLOAT_EQ(m_oDocument.m_fTime, m_oDocument.m_fStartTime);
    run("TimeControl", "Play/Pause");
    EXPECT_TRUE(m_oDocument.m_bPlaying);
    run("TimeControl", "Play/Pause");
    EXPECT_FALSE(m_oDocument.m_bPlaying);

    // A key at the current frame for the track of each selected tree item; nothing while the
    // shared selection is empty, even with the item selected.
    m_oDocument.SetTime(m_oDocument.FrameToTime(15));
    qCTVector<qCUITreeViewItem*> items;
    items.Append(static_cast<qCUITreeViewItem*>(m_pTrack->m_pTreeItem));
    m_pWindow->m_pTrackTree->SetSelectionFrom(items, false);
    run("Keyframes", "Add Keyframe");
    EXPECT_EQ(Frames(*m_pTrack), "10 20 30");
    // A click on one of the track's keys replaced the shared selection: the tree still names it.
    m_pWindow->ToggleSelected(m_pTrack->GetKeyAt(10));
    run("Keyframes", "Add Keyframe");
    EXPECT_EQ(Frames(*m_pTrack), "10 15 20 30");

    // Closing the window empties its bar.
    m_pWindow->Close();
    EXPECT_TRUE(m_pWindow->m_oCommandBar.m_vCategories.IsEmpty());
    EXPECT_EQ(m_pWindow->m_pCommandBarWnd, nullptr);
}

#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UISlider.h"
#include "ui/toolkit/UISplitterWindow.h"
#include "ui/toolkit/UITreeView.h"

namespace
{
TEST_F(TrackViewsTest, BuildMakesTheTreeRowPanelRulerAndBarInTheirPanes)
{
    ASSERT_NE(m_pWindow->m_pSplitter, nullptr);
    qCUISplitterWindow& splitter = *m_pWindow->m_pSplitter;
    EXPECT_EQ(splitter.GetParent(), m_pWindow);
    EXPECT_EQ(splitter.m_pFirst->m_iWidth, qCTrackEditorWnd::kFirstPaneWidth);
    EXPECT_EQ(splitter.m_iWidth, 790);
    qCUITreeView* tree = m_pWindow->m_pTrackTree;
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetParent(), splitter.m_pFirst);
    EXPECT_EQ(tree->m_iY, qCTrackEditorWnd::kCommandBarHeight + 16);
    EXPECT_EQ(tree->m_iWidth, qCTrackEditorWnd::kTreeWidth);
    EXPECT_EQ(m_pWindow->m_pRowPanel->GetParent(), splitter.m_pFirst);
    EXPECT_EQ(m_pWindow->m_pRowPanel->m_iX, qCTrackEditorWnd::kTreeWidth);
    EXPECT_EQ(m_pWindow->m_pRowPanel->m_iY, 16);
    // Fitted to the pane before it was moved: the pane's size.
    EXPECT_EQ(m_pWindow->m_pRowPanel->m_iWidth, 350);
    EXPECT_TRUE(m_pWindow->m_pViewContainer->IsDescendantOf(splitter.m_pSecond));
    EXPECT_EQ(m_pKeys->GetParent(), m_pWindow->m_pViewContainer);

    // "Root" holds an item per track, linked both ways.
    ASSERT_NE(m_pWindow->m_pRootItem, nullptr);
    EXPECT_EQ(Text(m_pWindow->m_pRootItem->m_sLabel), "Root");
    ASSERT_EQ(m_pWindow->m_pRootItem->m_vChildren.GetCount(), 1u);
    qCUITreeViewItem* item = m_pWindow->m_pRootItem->m_vChildren[0];
    EXPECT_EQ(m_pTrack->m_pTreeItem, item);
    EXPECT_EQ(Text(item->m_sLabel), Text(m_pTrack->m_sName));
    EXPECT_EQ(m_oDocument.FindTrackByItem(item), m_pTrack);

    // The float track's row: a value field and the two key buttons, in the row panel.
    const i32 line = m_pWindow->GetLineHeight();
    qCUIEdit* edit = m_pWindow->GetValueEdit(m_pTrack);
    qCUIButton* previous = m_pWindow->GetKeyButton(m_pTrack, false);
    qCUIButton* next = m_pWindow->GetKeyButton(m_pTrack, true);
    ASSERT_TRUE(edit && previous && next);
    for (qCUIWindow* control : {static_cast<qCUIWindow*>(edit), static_cast<qCUIWindow*>(previous),
                                static_cast<qCUIWindow*>(next)})
    {
        EXPECT_EQ(control->GetParent(), m_pWindow->m_pRowPanel);
        EXPECT_EQ(control->m_iY, qCTrackEditorWnd::kCommandBarHeight + 24);
        EXPECT_EQ(control->m_iHeight, line);
    }
    EXPECT_EQ(edit->m_iX, 0);
    EXPECT_EQ(previous->m_iX, qCTrackEditorWnd::kValueWidth);
    EXPECT_EQ(next->m_iX, previous->m_iX + previous->m_iWidth);
    // The hover rectangle of row 0 starts 5 above the tree's client origin and spans the views.
    const qSUIRect row = m_pWindow->GetRowRect(0);
    EXPECT_EQ(row.m_iX, tree->m_iMarginLeft);
    EXPECT_EQ(row.m_iY, tree->m_iY + tree->m_iMarginTop - 5);
    EXPECT_EQ(row.m_iHeight, line);
    EXPECT_EQ(row.m_iWidth, 800 - tree->m_iMarginLeft);
    // With the curve view shown the band is the row panel's width.
    EXPECT_TRUE(m_pWindow->RunCommand("Curve View"));
    EXPECT_EQ(m_pWindow->GetRowRect(0).m_iWidth, 350);
    EXPECT_TRUE(m_pWindow->RunCommand("Key View"));

    // Each view has its ruler strip below the command bar, as wide as the view.
    for (qCUIWindow* view : {static_cast<qCUIWindow*>(m_pKeys), static_cast<qCUIWindow*>(m_pCurves)})
    {
        qCUISlider* ruler = view == m_pKeys ? m_pKeys->m_pRuler : m_pCurves->m_pRuler;
        ASSERT_NE(ruler, nullptr);
        EXPECT_EQ(ruler->GetParent(), view);
        EXPECT_EQ(ruler->m_iY, qSTrackViewLayout::kRulerY);
        EXPECT_EQ(ruler->m_iHeight, qSTrackViewLayout::kRulerHeight);
    }
    EXPECT_EQ(m_pKeys->m_pRuler->m_iWidth, m_pKeys->m_iWidth - m_pKeys->m_iMarginLeft - m_pKeys->m_iMarginRight);
    EXPECT_EQ(m_pWindow->m_pCommandBarWnd->m_iX, splitter.m_pFirst->m_iWidth);

    // The inner splitter sizes its first pane: the view container keeps 200 and the tool pane
    // takes the rest, on a wider window too (a 1000-wide window: 990 of splitter, 350 and a 4-wide
    // bar, then 200, a bar and 432).
    qCUISplitterWindow& inner = *m_pWindow->m_pInnerSplitter;
    m_pWindow->SetSize(1000, 400);
    EXPECT_EQ(inner.m_pFirst->m_iWidth, 200);
    EXPECT_EQ(m_pWindow->m_pViewContainer->m_iWidth, 200);
    EXPECT_EQ(inner.m_pSecond->m_iWidth, 432);
    EXPECT_EQ(m_pKeys->m_pRuler->m_iWidth, m_pKeys->m_iWidth - m_pKeys->m_iMarginLeft - m_pKeys->m_iMarginRight);
    // The outer bar moved left gives the tool pane the room; the command bar follows the bar.
    splitter.m_pFirst->SetWidth(250);
    splitter.LayoutPanes();
    EXPECT_EQ(m_pWindow->m_pViewContainer->m_iWidth, 200);
    EXPECT_EQ(inner.m_pSecond->m_iWidth, 532);
    EXPECT_EQ(m_pWindow->m_pCommandBarWnd->m_iX, 250);
}

TEST_F(TrackViewsTest, TreeSelectionHoverKeyButtonsAndCollapsedRoot)
{
    qCUITreeView& tree = *m_pWindow->m_pTrackTree;
    qCUITreeViewItem* item = static_cast<qCUITreeViewItem*>(m_pTrack->m_pTreeItem);
    // Selecting the track's item selects the track; the "Root" item shows no track.
    qCTVector<qCUITreeViewItem*> items;
    items.Append(m_pWindow->m_pRootItem);
    items.Append(item);
    tree.SetSelectionFrom(items, false);
    tree.OnChange({&tree, true});
    ASSERT_EQ(m_pWindow->GetSelectedTracks().GetCount(), 1u);
    EXPECT_EQ(m_pWindow->GetSelectedTracks()[0], m_pTrack);
    m_oDocument.SetTime(m_oDocument.FrameToTime(15));
    EXPECT_TRUE(m_pWindow->RunCommand("Add Keyframe"));
    EXPECT_EQ(Frames(*m_pTrack), "10 15 20 30");

    // Hovering the row greys its item; leaving it gives the selected track's grey back.
    const qSUIRect row = m_pWindow->GetRowRect(0);
    qSUIMouseEvent over = Event(row.m_iX + 300, row.m_iY + 2);
    m_pWindow->OnMouseEvent(over);
    EXPECT_EQ(m_pWindow->m_pHoveredTrack, m_pTrack);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fA, 1.0f);
    qSUIMouseEvent away = Event(row.m_iX + 300, row.m_iY + row.m_iHeight);
    m_pWindow->OnMouseEvent(away);
    EXPECT_EQ(m_pWindow->m_pHoveredTrack, nullptr);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fR, 0.75f);
    m_pWindow->DeselectTracks();
    m_pWindow->OnMouseEvent(away);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fA, 0.0f);

    // The key buttons jump between keys.
    qSUIMouseEvent click;
    click.m_pWindow = m_pWindow->GetKeyButton(m_pTrack, true);
    m_pWindow->GetKeyButton(m_pTrack, true)->m_dClick(click);
    EXPECT_EQ(m_oDocument.GetCurrentFrame(), 20);
    click.m_pWindow = m_pWindow->GetKeyButton(m_pTrack, false);
    m_pWindow->GetKeyButton(m_pTrack, false)->m_dClick(click);
    EXPECT_EQ(m_oDocument.GetCurrentFrame(), 15);

    // "Root" collapsed: no rows, no markers, no fields.
    tree.SetExpanded(m_pWindow->m_pRootItem, false, false);
    m_pWindow->SyncValueEdits();
    EXPECT_EQ(m_pWindow->GetValueEdit(m_pTrack), nullptr);
    m_pKeys->RebuildMarkers();
    EXPECT_TRUE(m_pKeys->GetMarkers().empty());
    tree.SetExpanded(m_pWindow->m_pRootItem, true, false);
    m_pWindow->SyncValueEdits();
    EXPECT_NE(m_pWindow->GetValueEdit(m_pTrack), nullptr);
}

qCUIWindow* RecordChange(std::vector<qSUIChangeEvent>* told, const qSUIChangeEvent& event)
{
    told->push_back(event);
    return nullptr;
}

TEST_F(TrackViewsTest, KeyViewRowLinesMarkTheSelectedItemAndPressesReportTheSelection)
{
    qCUITreeViewItem* item = static_cast<qCUITreeViewItem*>(m_pTrack->m_pTreeItem);
    ASSERT_NE(item, nullptr);
    item->m_cBackground = qCColor(1.0f, 1.0f, 1.0f, 0.0f);
    qCTVector<qCSequencerTrack*> selected;
    EXPECT_FLOAT_EQ(m_pKeys->MarkRow(m_pTrack, selected).m_fR, 0.0f);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fA, 0.0f);
    // Hovered: a white line, the item left as the window's hover made it.
    selected.Append(m_pTrack);
    m_pWindow->m_pHoveredTrack = m_pTrack;
    EXPECT_FLOAT_EQ(m_pKeys->MarkRow(m_pTrack, selected).m_fR, 1.0f);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fA, 0.0f);
    // Selected, not hovered: a white line and the item dark grey.
    m_pWindow->m_pHoveredTrack = nullptr;
    EXPECT_FLOAT_EQ(m_pKeys->MarkRow(m_pTrack, selected).m_fR, 1.0f);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fR, 0.25f);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fG, 0.25f);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fB, 0.25f);
    EXPECT_FLOAT_EQ(item->m_cBackground.m_fA, 1.0f);

    // The window listens to the view's selection changes; a press on a marker or on empty space
    // tells them with the view and final 0.
    EXPECT_TRUE(m_pKeys->m_dSelectionChanged.IsBound());
    std::vector<qSUIChangeEvent> told;
    m_pKeys->m_dSelectionChanged =
        qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&RecordChange>(&told);
    m_pKeys->RebuildMarkers();
    const qCKeyframeEditionWnd::qSMarker middle = m_pKeys->GetMarkers()[1];
    Send(m_pKeys, Event(middle.m_iX, middle.m_iY, true, true));
    Send(m_pKeys, Event(5, 300, true, true));
    Send(m_pKeys, Event(5, 300));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(m_pWindow->m_vSelection.IsEmpty());
    // A press off the markers toggles the track the window hovers, wherever the pointer is.
    m_pWindow->m_pHoveredTrack = m_pTrack;
    Send(m_pKeys, Event(5, 300, true, true));
    ASSERT_EQ(m_pWindow->GetSelectedTracks().GetCount(), 1u);
    EXPECT_EQ(m_pWindow->GetSelectedTracks()[0], m_pTrack);
    m_pKeys->m_bCtrlHeld = true;
    Send(m_pKeys, Event(5, 300, true, true));
    m_pKeys->m_bCtrlHeld = false;
    EXPECT_TRUE(m_pWindow->m_vSelection.IsEmpty());
    for (const qSUIChangeEvent& event : told)
    {
        EXPECT_EQ(event.m_pSender, m_pKeys);
        EXPECT_FALSE(event.m_bFinal);
    }
}

TEST_F(TrackViewsTest, DeletingTracksWithTheirChildrenAndKeysSelected)
{
    m_pWindow->AddTrack(2);
    qCSequencerTrack* vector = m_oDocument.m_vTracks[1];
    qCSequencerTrack* x = vector->m_vpChildren[0];
    ASSERT_EQ(m_pWindow->m_pRootItem->m_vChildren.GetCount(), 2u);
    // The parent first: its child and the child's key go with it, and are not touched again.
    m_pWindow->ToggleSelected(vector);
    m_pWindow->ToggleSelected(x);
    m_pWindow->ToggleSelected(x->m_oKeys.begin()->m_Value);
    qSUIKeyEvent event;
    event.m_uKeyCode = 68; // Delete
    m_pWindow->OnKey(event);
    ASSERT_EQ(m_oDocument.m_vTracks.GetCount(), 1u);
    EXPECT_TRUE(m_pWindow->m_vSelection.IsEmpty());
    ASSERT_EQ(m_pWindow->m_pRootItem->m_vChildren.GetCount(), 1u);
    EXPECT_EQ(m_pTrack->m_pTreeItem, m_pWindow->m_pRootItem->m_vChildren[0]);
    qCTVector<qSTrackRow> rows;
    m_pWindow->CollectRows(rows);
    EXPECT_EQ(rows.GetCount(), 1u);
}
} // namespace

namespace
{
TEST(TrackEditorRulerTest, APressOnTheRulerMovesTheTimeAndItsDragFollowsInWholeFrames)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Ruler");
    desktop->SetSize(800, 400);
    manager.Init();
    qCTrackEditor document;
    document.AddDefaultTrack();
    auto* window = new qCTrackEditorWnd();
    desktop->AddChild(window);
    window->SetAutoWidth(false);
    window->SetAutoHeight(false);
    window->SetSize(800, 400);
    window->Build(&document);
    qCKeyframeEditionWnd& view = *window->m_pKeyView;
    view.m_oPictures.Release();
    const qSUIPoint strip = view.m_pRuler->GetPositionInRoot();
    // 50 pixels a second at 60 frames a second: 100 pixels right of the view start is frame 120.
    manager.SendCursor(desktop, strip.m_iX + 100, strip.m_iY + 8, 1);
    EXPECT_EQ(document.GetCurrentFrame(), 120);
    EXPECT_TRUE(view.m_oView.m_bDraggingCursor);
    // The strip holds the capture now; its moves reach the view: 10 pixels are 12 frames.
    EXPECT_EQ(manager.GetCapture(), view.m_pRuler);
    manager.SendCursor(desktop, strip.m_iX + 110, strip.m_iY + 8, 1);
    EXPECT_EQ(document.GetCurrentFrame(), 132);
    manager.SendCursor(desktop, strip.m_iX + 110, strip.m_iY + 8, 0);
    EXPECT_FALSE(view.m_oView.m_bDraggingCursor);
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_EQ(document.GetCurrentFrame(), 132);
    desktop->RemoveChild(window);
    delete window;
}
} // namespace

namespace
{
std::vector<u32> gPanShapes;
}

// While the middle button pans, the pointer shows the west-east sizing arrow (shape 3).
TEST(TrackTimelineTest, PanningShowsTheWestEastArrow)
{
    qSDisplayCalls calls;
    calls.m_pSetSystemCursor = [](u32 shape) {
        gPanShapes.push_back(shape);
        return true;
    };
    SetDisplayCalls(&calls);
    gPanShapes.clear();
    qSTrackView view;
    qCUIWindow window;
    qSUIMouseEvent press;
    press.m_iX = 100;
    press.m_oState.m_aButtons[qSUIMouseState::Middle] = {1, 1, 0, 0};
    EXPECT_EQ(PanTrackView(view, window, press, nullptr), 0.0f);
    EXPECT_TRUE(gPanShapes.empty());
    qSUIMouseEvent move;
    move.m_iX = 150;
    move.m_oState.m_aButtons[qSUIMouseState::Middle] = {1, 0, 0, 0};
    EXPECT_EQ(PanTrackView(view, window, move, nullptr), 1.0f);
    SetDisplayCalls(nullptr);
    SetPlatformCursorShape(qEPlatformCursorShape::Arrow);
    ASSERT_FALSE(gPanShapes.empty());
    EXPECT_EQ(gPanShapes.back(), 3u);
}
