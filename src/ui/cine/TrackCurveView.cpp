// The curve view of ui/cine/TrackEditorWnd.h: the float curves in a value-over-time graph, point and
// tangent drags, the rubber band and the shared ruler and cursor.
#include "ui/cine/TrackEditorWnd.h"

#include "cinematics/SequencerTrack.h"
#include "cinematics/SequencerTrackVec3.h"
#include "cinematics/TrackEditor.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "maths/ControlPoint.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UISlider.h"

#include <algorithm>
#include <cmath>

namespace
{
// Fixed colours and pixel sizes of the graph. kPointSize is odd so that a square has a true middle
// pixel: 7 / 2 is 3, so a point at pixel 100 covers 97 to 103.
const qCColor kCurveRange(1.0f, 0.0f, 0.0f, 1.0f);
const qCColor kFloatCurve(0.0f, 0.0f, 0.5f, 1.0f);
const qCColor kAxisColours[3] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
const qCColor kBand(0.5f, 1.0f, 0.5f, 0.5f);
const qCColor kSelectedPointColour(1.0f, 0.55f, 0.0f, 1.0f);
const qCColor kHandleColour(0.55f, 0.55f, 0.55f, 1.0f);
const qCColor kTangentColour(0.5f, 1.0f, 0.5f, 1.0f);
constexpr i32 kPointSize = 7;
// Reach of a press around a point or handle, to each side. HitPart turns it into value units, so
// the reach on screen stays the same at any zoom.
constexpr i32 kHitPixels = 8;

qCVec2 Offset(const qCVec2& a, f32 dx, f32 dy)
{
    return qCVec2(a.m_fX + dx, a.m_fY + dy);
}
} // namespace

// The owner's pointer is cleared only if it still names this view. The window's destructor counts
// on this: after deleting the view without a parent it tests m_pCurveView again and must find
// null.
qCTrackCurvesEditionWnd::~qCTrackCurvesEditionWnd()
{
    if (m_pOwner && m_pOwner->m_pCurveView == this)
        m_pOwner->m_pCurveView = nullptr;
    m_oPictures.Release();
}

// Maps a value on the graph's x axis to a pixel. The value is a frame number, except while
// m_bSecondsAxis is set, when it is seconds. The frame branch drops the fraction, so 12.7 lands on
// the pixel of frame 12. m_iDrawX is nonzero only inside DrawContent.
i32 qCTrackCurvesEditionWnd::FrameToGraphX(qCTrackCurvesEditionWnd* self, f32 value)
{
    const qSTrackView& view = self->m_oView;
    return self->m_iDrawX + (self->m_bSecondsAxis ? view.TimeToPixel(value) : view.FrameToPixel(i32(value)));
}

// Inverse of FrameToGraphX: it takes m_iDrawX off before converting. On the frame axis the result
// is a whole frame number held in a float.
f32 qCTrackCurvesEditionWnd::GraphXToFrame(qCTrackCurvesEditionWnd* self, i32 x)
{
    const qSTrackView& view = self->m_oView;
    return self->m_bSecondsAxis ? view.PixelToTime(x - self->m_iDrawX) : f32(view.PixelToFrame(x - self->m_iDrawX));
}

// Also called with nulls to let go: DetachDocument keeps the owner and drops the document, and the
// window's destructor drops both. Without a document the view keeps its last frame rate. The
// delegates carry this view as their context and are simply set again on a repeated call.
void qCTrackCurvesEditionWnd::Connect(qCTrackEditorWnd* owner, qCTrackEditor* document)
{
    m_pOwner = owner;
    m_pDocument = document;
    if (document)
        m_oView.m_uFramerate = document->GetFramerate();
    // The graph's x is the time axis.
    m_oGraph.m_dValueXToPixel = qCTDelegate<i32(f32)>::FromFunction<&FrameToGraphX>(this);
    m_oGraph.m_dPixelXToValue = qCTDelegate<f32(i32)>::FromFunction<&GraphXToFrame>(this);
}

// Needs Connect first, since ApplyFrameRange goes through the document. The ruler and pictures are
// made once; a second call just resets the origin, refits the graph and applies the range again.
void qCTrackCurvesEditionWnd::Init()
{
    m_oGraph.SetOrigin(0, 0);
    UpdateGraph();
    if (!m_pRuler)
    {
        m_oPictures.Load(false);
        m_pRuler = BuildTrackRuler(*this);
        m_pRuler->m_dDraw = qCTDelegate<void(qCUiDrawer&)>::FromFunction<&DrawRulerStrip>(this);
    }
    if (m_pDocument)
        m_pDocument->ApplyFrameRange();
}

// Runs from the ruler strip's m_dDraw, with the view passed as self. The strip has no time of its
// own, so it reads the document's, or 0 when none is connected.
void qCTrackCurvesEditionWnd::DrawRulerStrip(qCTrackCurvesEditionWnd* self, qCUiDrawer& drawer)
{
    const qCUIWindow& strip = *self->m_pRuler;
    const f32 time = self->m_pDocument ? self->m_pDocument->GetTime() : 0.0f;
    DrawTrackRuler(drawer, self->m_oView, self->GetFontSettings(), drawer.m_oContentOrigin,
                   strip.m_iWidth - strip.m_iMarginLeft - strip.m_iMarginRight,
                   strip.m_iHeight - strip.m_iMarginTop - strip.m_iMarginBottom, time, self->m_oPictures);
}

// Linear map from the view's zoom to the graph's: zoom 1 gives 0.03 and zoom 101 gives about 0.13,
// before the clamp. Time and value zoom both pass through it, so equal zooms give equal graph
// scales.
f32 qCTrackCurvesEditionWnd::GraphZoom(f32 zoom)
{
    return std::clamp(0.03f + (zoom - 1.0f) * 0.0009970998f, kMinGraphZoom, kMaxGraphZoom);
}

// Carries the window's size and both zooms into the graph, so it must run after any of them
// changes. The size is held at 1 or more because margins can use up a small window.
void qCTrackCurvesEditionWnd::UpdateGraph()
{
    m_oGraph.SetSize(std::max(1, m_iWidth - m_iMarginLeft - m_iMarginRight),
                     std::max(1, m_iHeight - m_iMarginTop - m_iMarginBottom));
    m_oGraph.SetZoom(qCVec2(GraphZoom(m_oView.m_fScale), GraphZoom(m_fVerticalZoom)));
}

// The selected tracks, or the document's top-level tracks when no track is selected; selected keys
// alone do not narrow the view. The list is a copy, so callers may change the selection while they
// walk it.
qCTVector<qCSequencerTrack*> qCTrackCurvesEditionWnd::GetShownTracks() const
{
    qCTVector<qCSequencerTrack*> tracks;
    if (m_pOwner)
        tracks = m_pOwner->GetSelectedTracks();
    if (tracks.IsEmpty() && m_pDocument)
        tracks = m_pDocument->m_vTracks;
    return tracks;
}

// Returns 1 for a point, 2 for its in handle, 3 for its out handle and 0 for a miss, which leaves
// track and point untouched. The first hit in track, curve and point order wins. The returned
// point lies inside the curve, so use it before the curve's keys change. Handles are hit even when
// they are not drawn; OnMouseEvent sorts that out.
u32 qCTrackCurvesEditionWnd::HitPart(i32 x, i32 y, qCSequencerTrack*& track, qCControlPoint*& point) const
{
    const f32 px = XToValue(x);
    const f32 py = YToValue(y);
    // The difference of two conversions is a pure distance, free of the view's start. fabs keeps
    // it positive whichever way the axis runs.
    const f32 tx = std::fabs(XToValue(kHitPixels) - XToValue(0));
    const f32 ty = std::fabs(YToValue(kHitPixels) - YToValue(0));
    auto near = [&](const qCVec2& p) { return std::fabs(p.m_fX - px) < tx && std::fabs(p.m_fY - py) < ty; };
    for (qCSequencerTrack* shown : GetShownTracks())
    {
        if (!shown->HasCurves())
            continue;
        qCTVector<qCControlPointCurve*> curves;
        shown->GetCurves(curves);
        for (qCControlPointCurve* curve : curves)
        {
            for (u32 i = 0; i < curve->GetPointCount(); ++i)
            {
                qCControlPoint& p = curve->GetControlPoint(i);
                // The point is tested before its handles, so a handle lying on its own point
                // cannot be picked up in its place.
                const u32 part = near(p.m_v2Position) ? 1u : near(p.m_v2InHandle) ? 2u : near(p.m_v2OutHandle) ? 3u : 0u;
                if (part)
                {
                    track = shown;
                    point = &p;
                    return part;
                }
            }
        }
    }
    return 0;
}

// Records the choice twice: as a flag on the key, which makes DrawCurve show the handles, and as
// an entry in the window's shared selection. A key already in the shared selection returns early
// and its flag is left alone.
void qCTrackCurvesEditionWnd::SelectPoint(qCControlPoint* point, qCSequencerTrack* track)
{
    if (!point || !track || !m_pOwner)
        return;
    qCSequencerKeyframe* key = track->FindKeyByControlPoint(point);
    if (!key || m_pOwner->IsObjectSelected(key))
        return;
    key->SetSelected(true);
    m_pOwner->Select(qSTrackEditorSelection{key, key->GetMetaClass(), {0, 0}});
}

// Adds to the selection and never removes from it; clearing is done at the press. The corners are
// handed on in drag order, not sorted here.
void qCTrackCurvesEditionWnd::SelectPointsInRect(i32 x0, i32 y0, i32 x1, i32 y1)
{
    const qCVec2 a(XToValue(x0), YToValue(y0));
    const qCVec2 b(XToValue(x1), YToValue(y1));
    for (qCSequencerTrack* track : GetShownTracks())
    {
        if (!track->HasCurves())
            continue;
        qCTVector<qCControlPointCurve*> curves;
        track->GetCurves(curves);
        for (qCControlPointCurve* curve : curves)
            for (qCControlPoint* point : curve->SelectPointsInRect(a, b))
                SelectPoint(point, track);
    }
}

// Moves the selected float keys by a pixel distance. The value changes by the exact amount, the
// time by whole frames only, because keys sit on frame numbers.
void qCTrackCurvesEditionWnd::DragPoints(i32 dx, i32 dy)
{
    if (!m_pOwner || !m_pDocument)
        return;
    const f32 frames = XToValue(dx) - XToValue(0);
    const f32 value = YToValue(dy) - YToValue(0);
    const i32 whole = i32(frames - std::trunc(frames) > 0.5f ? std::ceil(frames) : std::floor(frames));
    for (qCSequencerKeyframeDefault* key : m_pOwner->GetSelectedFloatKeys())
    {
        qCSequencerTrack* track = key->m_pTrack;
        if (!track)
            continue;
        // Read before the move, since MoveKey finds the key by its old frame.
        const i32 frame = track->GetKeyTime(key);
        key->SetValue(key->GetValue() + value);
        // Edited tangents travel with their point.
        key->m_vInHandle = Offset(key->m_vInHandle, f32(whole), value);
        key->m_vOutHandle = Offset(key->m_vOutHandle, f32(whole), value);
        // A purely vertical drag leaves the key's frame alone and skips the move.
        if (whole != 0)
            track->MoveKey(frame, frame + whole);
        m_pDocument->AdoptDefaultTrack(track);
    }
    m_pOwner->RefreshValueEdits();
}

// Shifts one side's tangent of the selected float keys. Unlike DragPoints, the time part is not
// rounded here. With broken tangents just the dragged side is written, straight into the key;
// otherwise the change goes through the key's setter.
void qCTrackCurvesEditionWnd::DragHandles(i32 dx, i32 dy, bool inHandles)
{
    if (!m_pOwner || !m_pDocument)
        return;
    const f32 fx = XToValue(dx) - XToValue(0);
    const f32 fy = YToValue(dy) - YToValue(0);
    for (qCSequencerKeyframeDefault* key : m_pOwner->GetSelectedFloatKeys())
    {
        qCSequencerTrack* track = key->m_pTrack;
        if (!track)
            continue;
        if (key->m_bBrokenTangents)
        {
            qCVec2& own = inHandles ? key->m_vInHandle : key->m_vOutHandle;
            own = Offset(own, fx, fy);
        }
        else if (inHandles)
            key->SetInHandle(Offset(key->m_vInHandle, fx, fy));
        else
            key->SetOutHandle(Offset(key->m_vOutHandle, fx, fy));
        // Marks the tangents as edited by hand. Notify follows because a broken key's handle was
        // written directly into the key.
        key->m_bCustomTangents = true;
        track->Notify();
        m_pDocument->AdoptDefaultTrack(track);
    }
    m_pOwner->RefreshValueEdits();
}

void qCTrackCurvesEditionWnd::DeleteSelectedKeys()
{
    // The window must not delete tracks on the same key, whether or not a key was selected.
    if (m_pOwner)
        m_pOwner->DeleteSelectedKeys();
    // qCTrackEditorWnd::OnKey reads this flag: finding it false, it sets it back to true and
    // returns before its own track deletion.
    m_bDeleteNotConsumed = false;
}

// One event passes through fixed stages: zoom, press, drag step, release, rubber band, time
// cursor, pan. The drag step comes before the release so that the last movement still counts.
void qCTrackCurvesEditionWnd::OnMouseEvent(qSUIMouseEvent& event)
{
    if (!m_pOwner || !m_pDocument)
        return;
    m_oView.m_uFramerate = m_pDocument->GetFramerate();
    const auto& left = event.m_oState.m_aButtons[qSUIMouseState::Left];
    const i32 x = event.m_iX;
    const i32 y = event.m_iY;
    const bool shift = m_bShiftHeld || GetInputKeyState(qSInputKeyCode::Shift).IsDown();
    if (event.m_oState.m_iWheel != 0)
    {
        // Shift sends the wheel to the value axis; otherwise the time axis zooms about the
        // pointer.
        if (shift)
            m_fVerticalZoom = qSTrackView::ZoomByWheel(m_fVerticalZoom, event.m_oState.m_iWheel);
        else
            m_oView.ZoomAt(event.m_oState.m_iWheel, x);
        UpdateGraph();
    }

    if (left.m_uPressed)
    {
        // The time cursor gets the press first. Points and handles are tested only when it does
        // not take it.
        if (!PressTrackCursor(m_oView, *m_pDocument, *this, x, y, m_oPictures.CursorWidth(),
                              m_oPictures.CursorHeight()))
        {
            m_oView.m_iLastX = x;
            m_oView.m_iLastY = y;
            qCSequencerTrack* track = nullptr;
            qCControlPoint* point = nullptr;
            const u32 part = HitPart(x, y, track, point);
            const qCSequencerKeyframe* key = part ? track->FindKeyByControlPoint(point) : nullptr;
            // DrawCurve draws handles just for keys with this flag, so an unflagged key's handle
            // cannot be dragged.
            const bool shown = key && key->m_bSelected;
            if (part == 1)
            {
                // Pressing a point adds its key without clearing the others, so a whole group can
                // be dragged by any of its points.
                SelectPoint(point, track);
                m_bDraggingPoints = true;
            }
            else if (part && shown)
            {
                SelectPoint(point, track);
                (part == 2 ? m_bDraggingInHandles : m_bDraggingOutHandles) = true;
            }
            else if (!part && !(m_bCtrlHeld || GetInputKeyState(qSInputKeyCode::Ctrl).IsDown()))
            {
                // A press on nothing without Ctrl drops the keys but keeps the selected tracks, so
                // the curves on show do not change.
                m_pOwner->DeselectKeys();
                m_pDocument->ClearCurveSelections();
            }
            if (part)
                SetCapture();
        }
    }

    const i32 dx = x - m_oView.m_iLastX;
    const i32 dy = y - m_oView.m_iLastY;
    if ((m_bDraggingPoints || m_bDraggingInHandles || m_bDraggingOutHandles) && (dx || dy))
    {
        // Only whole frames are taken: the rest of the move waits for the next step.
        const i32 usedX = std::fabs(XToValue(dx) - XToValue(0)) >= 1.0f ? dx : 0;
        if (m_bDraggingPoints)
            DragPoints(usedX, dy);
        else
            DragHandles(usedX, dy, m_bDraggingInHandles);
        // Advances by the part used. With frames 10 pixels wide, a first move of 4 leaves m_iLastX
        // where it was, and 6 more are then measured together with it as 10. The vertical move is
        // always used up.
        m_oView.m_iLastX += usedX;
        m_oView.m_iLastY = y;
    }
    if (left.m_uReleased && (m_bDraggingPoints || m_bDraggingInHandles || m_bDraggingOutHandles))
    {
        m_bDraggingPoints = m_bDraggingInHandles = m_bDraggingOutHandles = false;
        ReleaseCapture();
    }

    const bool dragging = m_bDraggingPoints || m_bDraggingInHandles || m_bDraggingOutHandles;
    if (left.m_uHeld && !dragging && !m_bRubberBand)
    {
        m_bRubberBand = true;
        m_aiBand[0] = m_aiBand[2] = x;
        m_aiBand[1] = m_aiBand[3] = y;
        SetCapture();
    }
    else if (m_bRubberBand)
    {
        m_aiBand[2] = x;
        m_aiBand[3] = y;
        // The band also ends when the button is no longer held, so a release that went unseen
        // cannot leave it open.
        if (left.m_uReleased || !left.m_uHeld)
        {
            SelectPointsInRect(m_aiBand[0], m_aiBand[1], m_aiBand[2], m_aiBand[3]);
            m_bRubberBand = false;
            ReleaseCapture();
        }
    }

    DragTrackCursor(m_oView, *m_pDocument, *this, x, left.m_uReleased);
    i32 panY = 0;
    // Taken before PanTrackView, so that the difference afterwards is the distance panned in this
    // event. The graph is shifted by those pixels and the view start by the matching seconds.
    const i32 panX = m_oView.m_iPanX;
    const f32 seconds = PanTrackView(m_oView, *this, event, &panY);
    if (seconds != 0.0f || panY != 0)
    {
        m_oView.m_fViewStart += seconds;
        m_oGraph.Pan(m_oView.m_iPanX - panX, panY);
    }
}

void qCTrackCurvesEditionWnd::OnKey(qSUIKeyEvent& event)
{
    if (!event.m_bReleased && event.m_uKeyCode == kTrackEditorDeleteKey)
        DeleteSelectedKeys();
}

void qCTrackCurvesEditionWnd::OnResize(const qSUIRect& old)
{
    qCUIWindow::OnResize(old);
    UpdateGraph();
    if (m_pRuler)
        m_pRuler->SetWidth(std::max(1, m_iWidth - m_iMarginLeft - m_iMarginRight));
}

// The centre is set at the first showing, after UpdateGraph has given the graph its size: x is
// half the width, 400 for a width of 800, and y is 0. Later showings keep the user's pan.
void qCTrackCurvesEditionWnd::OnVisibilityChanged(qCUIWindow* origin)
{
    qCUIWindow::OnVisibilityChanged(origin);
    if (!IsVisible())
        return;
    UpdateGraph();
    if (!m_bPanSet)
    {
        m_oGraph.SetCentre(qCVec2(f32(m_oGraph.m_oSize.m_iX) * 0.5f, 0.0f));
        m_bPanSet = true;
    }
}

// Expects m_pOwner to be set, which DrawContent checks. A curve with fewer than two points is
// skipped whole, so a lone key shows no square either.
void qCTrackCurvesEditionWnd::DrawCurve(qCUiDrawer& drawer, qCSequencerTrack* track, const qCColor& colour)
{
    qCTVector<qCControlPointCurve*> curves;
    track->GetCurves(curves);
    for (qCControlPointCurve* curve : curves)
    {
        if (curve->GetPointCount() < 2)
            continue;
        // Samples are rebuilt at each draw, so a curve edited since the last one shows its present
        // shape.
        curve->_RebuildSamples();
        DrawCurveViewCurve(drawer, m_oGraph, *curve, colour, false, false);
        for (u32 i = 0; i < curve->GetPointCount(); ++i)
        {
            const qCControlPoint& p = curve->GetControlPoint(i);
            const qCSequencerKeyframe* key = track->FindKeyByControlPoint(&p);
            // Selected in either view: marked; the handles show for points the curve view selected.
            const bool selected = key && (key->m_bSelected || m_pOwner->IsObjectSelected(key));
            auto pixel = [&](const qCVec2& at) {
                return qCVec2(f32(m_oGraph.ValueXToPixel(at.m_fX)), f32(m_oGraph.ValueYToPixel(at.m_fY)));
            };
            auto square = [&](const qCVec2& at, const qCColor& c) {
                const qCVec2 q = pixel(at);
                drawer.UiFillRect({i32(q.m_fX) - kPointSize / 2, i32(q.m_fY) - kPointSize / 2, kPointSize, kPointSize}, c);
            };
            if (key && key->m_bSelected)
            {
                // Handles and their lines go down before the point's square, which therefore stays
                // on top where they overlap.
                for (const qCVec2* handle : {&p.m_v2InHandle, &p.m_v2OutHandle})
                {
                    drawer.DrawLine(pixel(p.m_v2Position), pixel(*handle), 1.0f, kTangentColour);
                    square(*handle, kHandleColour);
                }
            }
            if (selected)
                square(p.m_v2Position, kSelectedPointColour);
        }
    }
}

// Puts the graph into drawing coordinates for the length of the call and restores it afterwards.
// An early return between the two would leave mouse positions converted with the drawing offset.
void qCTrackCurvesEditionWnd::DrawContent(qCUiDrawer& drawer)
{
    qCUIWindow::DrawContent(drawer);
    if (!m_pOwner || !m_pDocument)
        return;
    m_oView.m_uFramerate = m_pDocument->GetFramerate();
    const qSUIPoint o = {drawer.m_oOrigin.m_iX + m_iMarginLeft, drawer.m_oOrigin.m_iY + m_iMarginTop};
    const i32 width = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 height = m_iHeight - m_iMarginTop - m_iMarginBottom;
    const i32 top = qSTrackViewLayout::kRulerY + qSTrackViewLayout::kRulerHeight;
    const qSUIRect area = {o.m_iX, o.m_iY, width, height};
    // The graph draws in the drawer's units while drawing, in client pixels otherwise.
    UpdateGraph();
    const qSUIPoint graphOrigin = m_oGraph.m_oOrigin;
    // Only y is moved through the graph's origin. The x offset goes through m_iDrawX, which the
    // two axis delegates apply.
    m_oGraph.SetOrigin(graphOrigin.m_iX, graphOrigin.m_iY + o.m_iY);
    m_iDrawX = o.m_iX;
    // Seconds are used for the grid alone. Markers and curves hold frame numbers, so the flag must
    // be off again before they are drawn.
    m_bSecondsAxis = m_oView.m_bContinuous;
    DrawCurveViewGrid(drawer, {area.m_iX, area.m_iY + top, area.m_iWidth, area.m_iHeight - top}, m_oGraph);
    m_bSecondsAxis = false;
    DrawCurveViewMarkers(drawer, m_oGraph, area, f32(m_pDocument->TimeToFrame(m_pDocument->m_fStartTime)),
                         f32(m_pDocument->TimeToFrame(m_pDocument->m_fEndTime)), top, kCurveRange);
    for (qCSequencerTrack* track : GetShownTracks())
    {
        if (track->GetMetaClass()->IsKindOf(qCSequencerTrackVec3::s_pMetaClass))
        {
            // The x, y and z children take red, green and blue by index. The count test covers a
            // vector track with fewer than three children.
            for (u32 i = 0; i < 3 && i < track->m_vpChildren.GetCount(); ++i)
                DrawCurve(drawer, track->m_vpChildren[i], kAxisColours[i]);
        }
        else if (track->GetMetaClass()->IsKindOf(qCSequencerTrackDefault::s_pMetaClass))
            DrawCurve(drawer, track, kFloatCurve);
    }
    // Back to client coordinates before the band and cursor, which add the offset themselves.
    m_iDrawX = 0;
    m_oGraph.SetOrigin(graphOrigin.m_iX, graphOrigin.m_iY);
    if (m_bRubberBand)
        DrawSelectionRect(drawer, {o.m_iX + m_aiBand[0], o.m_iY + m_aiBand[1]},
                          {o.m_iX + m_aiBand[2], o.m_iY + m_aiBand[3]}, kBand);
    DrawTrackCursor(drawer, m_oView, o, m_pDocument->GetTime(), height, m_oPictures);
}
