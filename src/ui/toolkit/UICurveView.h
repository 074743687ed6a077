// The 2D curve view of the track editors: a zoomable, pannable mapping between values and pixels
// (through four delegates that users may replace), an adaptive grid with value labels, point-list
// polylines, a selection rectangle and vertical markers.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "ui/toolkit/UIWindow.h"

class qCControlPointCurve;

// ceil(v) when its fraction is above 0.5, else floor(v): negative values always go down.
f32 CurveViewRound(f32 v);

class qCUICurveView
{
public:
    qCUICurveView();
    // A copy maps through itself: delegates bound to the source are bound to the copy.
    qCUICurveView(const qCUICurveView& o) { *this = o; }
    qCUICurveView& operator=(const qCUICurveView& o);

    i32 ValueXToPixel(f32 x) const;
    f32 PixelXToValue(i32 px) const;
    i32 ValueYToPixel(f32 y) const;
    f32 PixelYToValue(i32 py) const;

    // Centres on the range and zooms each axis to show it (a zero extent zooms in the most).
    void Frame(const qCVec2& a, const qCVec2& b);
    // Both axes keep their ratio.
    void ZoomBy(f32 d);
    void ZoomBy(const qCVec2& d);
    void SetZoom(const qCVec2& zoom);
    void Pan(i32 dx, i32 dy);
    void SetCentre(const qCVec2& centre);
    void SetSize(i32 width, i32 height);
    void SetOrigin(i32 x, i32 y);
    // The grid step of an axis: from 0.1, doubled below 50 pixels, halved above 500, rounded to
    // its decimals.
    f32 GridStep(bool yAxis, u32* decimals = nullptr) const;

    f32 m_fMinZoom = 0.03f;
    f32 m_fMaxZoom = 10.0f;
    qSUIPoint m_oOrigin;
    qSUIPoint m_oSize;
    qCVec2 m_v2Centre;
    qSUIPoint m_oOffset;
    qCVec2 m_v2Zoom = {1.0f, 1.0f};
    qCVec2 m_v2InvSize = {1.0f, 1.0f};
    qCTDelegate<i32(f32)> m_dValueXToPixel;
    qCTDelegate<f32(i32)> m_dPixelXToValue;
    qCTDelegate<i32(f32)> m_dValueYToPixel;
    qCTDelegate<f32(i32)> m_dPixelYToValue;

private:
    void UpdateOffsets();
    f32 ClampZoom(f32 z) const { return z < m_fMinZoom ? m_fMinZoom : (z > m_fMaxZoom ? m_fMaxZoom : z); }
};

// Light grey lines every grid step across the area (drawing units), labelled with their values.
void DrawCurveViewGrid(qCUiDrawer& drawer, const qSUIRect& area, const qCUICurveView& view);
// The points joined in dark blue; with showPoints an 8 x 8 square on each, red when its x is one
// of the selected values.
void DrawCurveViewPoints(qCUiDrawer& drawer, const qCUICurveView& view, const qCTVector<qCVec2>& points,
                         bool showPoints, const qCTVector<f32>& selected);
// Bounds of a point list: from the largest finite float and its negative.
void GetPointBounds(const qCTVector<qCVec2>& points, qCVec2& min, qCVec2& max);
// The corners ordered, filled and outlined 2 thick at alpha 0.5.
void DrawSelectionRect(qCUiDrawer& drawer, qSUIPoint a, qSUIPoint b, const qCColor& colour);
// A 1-pixel vertical line at each value's x from the area's top (plus offset) to its bottom.
void DrawCurveViewMarkers(qCUiDrawer& drawer, const qCUICurveView& view, const qSUIRect& area, f32 a, f32 b,
                          i32 topOffset, const qCColor& colour);

// A curve in the view: its vertices joined 1 thick in the colour (Bezier segments follow their
// tables when built, else key to key), with showTangents each handle segment 0.5 thick in light
// green, with showExtensions the first value held from x = 0 and the last one to x = 10000, and
// an 8 x 8 black square on every key.
void DrawCurveViewCurve(qCUiDrawer& drawer, const qCUICurveView& view, const qCControlPointCurve& curve,
                        const qCColor& colour, bool showTangents, bool showExtensions);

// What the pointer is over on a curve: the key, and whether it was one of its tangent handles.
struct qSCurveViewPick
{
    u32 m_uIndex = 0xFFFFFFFFu;
    bool m_bOnKey = false;
    bool m_bInHandle = false; // the incoming handle (else the outgoing one) when not on the key
};
// The key within the value distance 8 pixels make on each axis around the pointer.
bool PickCurveViewKey(const qCUICurveView& view, const qCControlPointCurve& curve, qSUIPoint pointer,
                      qSCurveViewPick& pick);
