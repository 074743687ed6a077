/*
 * Maps curve values to pixels and back under zoom, pan and origin, and draws grids, polylines,
 * control point curves and markers through that mapping. The conversions run through four
 * delegates, bound to the view itself by the constructor, so the drawing and picking functions
 * work with whatever mapping is installed. Zoom, centre and origin feed a cached pixel offset,
 * which UpdateOffsets must renew after a change to one of them. The centre is kept in pixels at
 * zoom 1, that is, value times view size, so the size has to be set before Frame is called.
 */
#include "ui/toolkit/UICurveView.h"

#include "maths/ControlPoint.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIToolGlobals.h"

#include <cfloat>
#include <cmath>

// A fraction of exactly one half goes down: 2.5 gives 2 and 2.6 gives 3. For negative input the
// difference is not positive, so the result is the floor: -2.3 gives -3.
f32 CurveViewRound(f32 v)
{
    return v - std::trunc(v) > 0.5f ? std::ceil(v) : std::floor(v);
}

namespace
{
// One unit of value covers width times zoom pixels, and with a zero offset the value 0 lies in the
// middle. With width 200 and zoom 1, x = 0.25 gives 100 + 50 = 150.
i32 ViewXToPixel(qCUICurveView* view, f32 x)
{
    const f32 w = f32(view->m_oSize.m_iX);
    return i32(CurveViewRound(w / 2.0f) + CurveViewRound(w * x * view->m_v2Zoom.m_fX)) - view->m_oOffset.m_iX;
}

// Undoes ViewXToPixel up to rounding: pixel 150 with width 200, zoom 1 and no offset gives (150 -
// 100) / 200 = 0.25. The zoom must not be zero.
f32 ViewPixelToX(qCUICurveView* view, i32 px)
{
    const f32 w = f32(view->m_oSize.m_iX);
    return (f32(view->m_oOffset.m_iX + px) - CurveViewRound(w / 2.0f)) * view->m_v2InvSize.m_fX / view->m_v2Zoom.m_fX;
}

// Values grow upwards while pixels grow downwards, hence the subtraction: height 100, zoom 1 and
// no offset put y = 0.25 at 50 - 25 = 25.
i32 ViewYToPixel(qCUICurveView* view, f32 y)
{
    const f32 h = f32(view->m_oSize.m_iY);
    return view->m_oOffset.m_iY + i32(CurveViewRound(h / 2.0f)) - i32(CurveViewRound(h * y * view->m_v2Zoom.m_fY));
}

f32 ViewPixelToY(qCUICurveView* view, i32 py)
{
    const f32 h = f32(view->m_oSize.m_iY);
    return (f32(view->m_oOffset.m_iY - view->m_oOrigin.m_iY) + CurveViewRound(h / 2.0f) - f32(py) + 15.0f) *
           view->m_v2InvSize.m_fY / view->m_v2Zoom.m_fY;
}

const qCColor kGridGrey(0.75f, 0.75f, 0.75f, 1.0f);
} // namespace

qCUICurveView::qCUICurveView()
{
    m_dValueXToPixel = qCTDelegate<i32(f32)>::FromFunction<&ViewXToPixel>(this);
    m_dPixelXToValue = qCTDelegate<f32(i32)>::FromFunction<&ViewPixelToX>(this);
    m_dValueYToPixel = qCTDelegate<i32(f32)>::FromFunction<&ViewYToPixel>(this);
    m_dPixelYToValue = qCTDelegate<f32(i32)>::FromFunction<&ViewPixelToY>(this);
    UpdateOffsets();
}

qCUICurveView& qCUICurveView::operator=(const qCUICurveView& o)
{
    if (this == &o)
        return *this;
    m_fMinZoom = o.m_fMinZoom;
    m_fMaxZoom = o.m_fMaxZoom;
    m_oOrigin = o.m_oOrigin;
    m_oSize = o.m_oSize;
    m_v2Centre = o.m_v2Centre;
    m_oOffset = o.m_oOffset;
    m_v2Zoom = o.m_v2Zoom;
    m_v2InvSize = o.m_v2InvSize;
    // Pointers to the common base let one loop handle both delegate signatures. The two arrays
    // must list the delegates in the same order.
    qSDelegate* mine[] = {&m_dValueXToPixel, &m_dPixelXToValue, &m_dValueYToPixel, &m_dPixelYToValue};
    const qSDelegate* theirs[] = {&o.m_dValueXToPixel, &o.m_dPixelXToValue, &o.m_dValueYToPixel, &o.m_dPixelYToValue};
    for (u32 i = 0; i < 4; ++i)
    {
        *mine[i] = *theirs[i];
        // A delegate bound to the source view has to be bound to this one, or the copy would
        // convert with the source's zoom and keep pointing at it after its end. Delegates bound to
        // other objects are kept as they are.
        if (mine[i]->m_pObject == &o)
            mine[i]->m_pObject = this;
    }
    return *this;
}

i32 qCUICurveView::ValueXToPixel(f32 x) const
{
    return m_dValueXToPixel(x);
}

f32 qCUICurveView::PixelXToValue(i32 px) const
{
    return m_dPixelXToValue(px);
}

i32 qCUICurveView::ValueYToPixel(f32 y) const
{
    return m_dValueYToPixel(y);
}

f32 qCUICurveView::PixelYToValue(i32 py) const
{
    return m_dPixelYToValue(py);
}

// The origin has opposite signs because ViewXToPixel subtracts the offset and ViewYToPixel adds
// it; both ways a larger origin moves the picture right or down. Centre 50, zoom 2 and origin 10
// give 90 for X and 110 for Y.
void qCUICurveView::UpdateOffsets()
{
    m_oOffset.m_iX = i32(CurveViewRound(m_v2Zoom.m_fX * m_v2Centre.m_fX)) - m_oOrigin.m_iX;
    m_oOffset.m_iY = i32(CurveViewRound(m_v2Zoom.m_fY * m_v2Centre.m_fY)) + m_oOrigin.m_iY;
}

// Fits the rectangle between two corners, given in any order, to the view. With width 200 and x
// from 1 to 3 the centre is 200 * 4 / 2 = 400 and the zoom 1 / 2, which puts 1 at the left edge
// and 3 at the right. The lower bound of 1e-7 avoids dividing by zero when both corners share a
// coordinate.
void qCUICurveView::Frame(const qCVec2& a, const qCVec2& b)
{
    m_v2Centre = qCVec2(f32(m_oSize.m_iX) * (a.m_fX + b.m_fX) / 2.0f, f32(m_oSize.m_iY) * (a.m_fY + b.m_fY) / 2.0f);
    m_v2Zoom = qCVec2(ClampZoom(1.0f / std::fmax(1e-7f, std::fabs(a.m_fX - b.m_fX))),
                      ClampZoom(1.0f / std::fmax(1e-7f, std::fabs(a.m_fY - b.m_fY))));
    UpdateOffsets();
}

void qCUICurveView::ZoomBy(f32 d)
{
    // Y grows by the same factor as X, so the proportion of the axes holds until a clamp steps in:
    // zoom (2, 4) with d = 1 has the ratio 0.5 and becomes (3, 6).
    const f32 ratio = d / m_v2Zoom.m_fX;
    m_v2Zoom = qCVec2(ClampZoom(m_v2Zoom.m_fX + d), ClampZoom(m_v2Zoom.m_fY + m_v2Zoom.m_fY * ratio));
    UpdateOffsets();
}

void qCUICurveView::ZoomBy(const qCVec2& d)
{
    m_v2Zoom = qCVec2(ClampZoom(m_v2Zoom.m_fX + d.m_fX), ClampZoom(m_v2Zoom.m_fY + d.m_fY));
    UpdateOffsets();
}

void qCUICurveView::SetZoom(const qCVec2& zoom)
{
    m_v2Zoom = qCVec2(ClampZoom(zoom.m_fX), ClampZoom(zoom.m_fY));
    UpdateOffsets();
}

void qCUICurveView::Pan(i32 dx, i32 dy)
{
    // Dividing by the zoom cancels the multiplication in UpdateOffsets, so a pan of 10 pixels
    // moves the picture by 10 at any zoom. Positive dx shifts the content left, positive dy shifts
    // it down.
    m_v2Centre = qCVec2(m_v2Centre.m_fX + f32(dx) / m_v2Zoom.m_fX, m_v2Centre.m_fY + f32(dy) / m_v2Zoom.m_fY);
    UpdateOffsets();
}

void qCUICurveView::SetCentre(const qCVec2& centre)
{
    m_v2Centre = centre;
    UpdateOffsets();
}

// The centre isn't rescaled, so the value in the middle changes with the size: centre 50 means
// 0.25 at width 200 and 0.125 at width 400. A zero size gets the inverse 1 instead of a division
// by zero.
void qCUICurveView::SetSize(i32 width, i32 height)
{
    m_oSize = {width, height};
    m_v2InvSize = qCVec2(width != 0 ? 1.0f / f32(width) : 1.0f, height != 0 ? 1.0f / f32(height) : 1.0f);
    UpdateOffsets();
}

void qCUICurveView::SetOrigin(i32 x, i32 y)
{
    m_oOrigin = {x, y};
    UpdateOffsets();
}

// Doubles or halves 0.1 until a step spans about 50 to 500 pixels, measured through the delegates.
// At width 200 and zoom 1, the steps 0.1, 0.2 and 0.4 span 20, 40 and 80 pixels, so 0.4 is taken.
f32 qCUICurveView::GridStep(bool yAxis, u32* decimals) const
{
    auto span = [&](f32 step) {
        return yAxis ? std::abs(ValueYToPixel(step) - ValueYToPixel(0.0f)) : std::abs(ValueXToPixel(step) - ValueXToPixel(0.0f));
    };
    f32 step = 0.1f;
    // Bounded: a view without a size spans nothing at any step.
    for (u32 guard = 0; guard < 64 && span(step) < 50; ++guard)
        step *= 2.0f;
    for (u32 guard = 0; guard < 64 && span(step) > 500; ++guard)
        step *= 0.5f;
    u32 d = 0;
    // Counts the decimals the step needs, then rounds the step to them so that labels match their
    // lines: 0.4 needs one, while 0.025 needs two and becomes 0.03.
    for (f32 v = 1.0f; v > step && d < 9; v /= 10.0f)
        ++d;
    const f32 scale = std::pow(10.0f, f32(d));
    step = std::round(step * scale) / scale;
    if (decimals)
        *decimals = d;
    return step;
}

void DrawCurveViewGrid(qCUiDrawer& drawer, const qSUIRect& area, const qCUICurveView& view)
{
    const qCUIManager* manager = GetUIManager();
    const qCFontPtr font = manager ? manager->GetDefaultFont() : qCFontPtr();
    const f32 lineHeight = font ? f32(font->GetLineHeight()) * drawer.GetScale() : 0.0f;
    qSTextDrawStyle style;
    style.m_cColor = kGridGrey;
    style.m_fSize = drawer.GetScale();
    for (u32 axis = 0; axis < 2; ++axis)
    {
        const bool y = axis == 1;
        u32 decimals = 0;
        const f32 step = view.GridStep(y, &decimals);
        // Written as a negation so that NaN is skipped too.
        if (!(step > 0.0f))
            continue;
        f32 from = y ? view.PixelYToValue(area.m_iY + area.m_iHeight) : view.PixelXToValue(area.m_iX);
        f32 to = y ? view.PixelYToValue(area.m_iY) : view.PixelXToValue(area.m_iX + area.m_iWidth);
        // Keeps the loop running upwards even if an installed delegate maps the axis the other way
        // round.
        if (from > to)
            std::swap(from, to);
        // At most a few hundred lines, whatever the view says.
        u32 lines = 0;
        // Starting at a multiple of the step ties the lines to values, so they move with the
        // content when panning: from 0.5 with step 0.4 the first is 0.8. The cap also ends the
        // loop when v is so large that adding the step no longer changes it.
        for (f32 v = std::ceil(from / step) * step; v < to && lines < 512; v += step, ++lines)
        {
            const qCTString<> label = qCTString<>::FromFormat("%.*f", i32(decimals), double(v));
            if (!y)
            {
                const f32 px = f32(view.ValueXToPixel(v));
                drawer.DrawLine(qCVec2(px, f32(area.m_iY)), qCVec2(px, f32(area.m_iY + area.m_iHeight)), 1.0f, kGridGrey);
                style.m_eHorizontalAlign = 1;
                drawer.UiDrawText(label, {i32(px) - 50, area.m_iY - i32(lineHeight / 2.0f), 100, i32(lineHeight)}, font,
                                  style);
            }
            else
            {
                const f32 py = f32(view.ValueYToPixel(v));
                drawer.DrawLine(qCVec2(f32(area.m_iX), py), qCVec2(f32(area.m_iX + area.m_iWidth), py), 1.0f, kGridGrey);
                style.m_eHorizontalAlign = 0;
                drawer.UiDrawText(label, {area.m_iX, i32(py - lineHeight / 2.0f), 100, i32(lineHeight)}, font, style);
            }
        }
    }
}

void DrawCurveViewPoints(qCUiDrawer& drawer, const qCUICurveView& view, const qCTVector<qCVec2>& points,
                         bool showPoints, const qCTVector<f32>& selected)
{
    for (u32 i = 0; i < points.GetCount(); ++i)
    {
        const qCVec2 p(f32(view.ValueXToPixel(points[i].m_fX)), f32(view.ValueYToPixel(points[i].m_fY)));
        if (i + 1 < points.GetCount())
            drawer.DrawLine(p,
                            qCVec2(f32(view.ValueXToPixel(points[i + 1].m_fX)), f32(view.ValueYToPixel(points[i + 1].m_fY))),
                            1.0f, g_cCurvePolyline);
        if (showPoints)
        {
            // Selection goes by exact X value, so points with the same X light up together and the
            // list must hold unaltered coordinates.
            const bool hit = selected.Contains(points[i].m_fX);
            drawer.UiFillRect({i32(p.m_fX) - 4, i32(p.m_fY) - 4, 8, 8},
                              hit ? qCColor(1.0f, 0.0f, 0.0f, 1.0f) : qCColor(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
}

// Without points min stays at FLT_MAX and max at -FLT_MAX, an inverted box that callers must rule
// out before framing it.
void GetPointBounds(const qCTVector<qCVec2>& points, qCVec2& min, qCVec2& max)
{
    min = qCVec2(FLT_MAX, FLT_MAX);
    max = qCVec2(-FLT_MAX, -FLT_MAX);
    for (const qCVec2& p : points)
    {
        min = qCVec2(std::fmin(min.m_fX, p.m_fX), std::fmin(min.m_fY, p.m_fY));
        max = qCVec2(std::fmax(max.m_fX, p.m_fX), std::fmax(max.m_fY, p.m_fY));
    }
}

void DrawSelectionRect(qCUiDrawer& drawer, qSUIPoint a, qSUIPoint b, const qCColor& colour)
{
    // The corners may come from a drag in any direction: (30, 10) and (10, 40) give x 10, y 10,
    // width 20, height 30.
    const qSUIRect rect = {std::min(a.m_iX, b.m_iX), std::min(a.m_iY, b.m_iY), std::abs(a.m_iX - b.m_iX),
                           std::abs(a.m_iY - b.m_iY)};
    // The given alpha is ignored; fill and outline are both half transparent.
    const qCColor half(colour.m_fR, colour.m_fG, colour.m_fB, 0.5f);
    drawer.UiFillRect(rect, half);
    drawer.UiOutlineRect(rect, 2.0f, half);
}

void DrawCurveViewMarkers(qCUiDrawer& drawer, const qCUICurveView& view, const qSUIRect& area, f32 a, f32 b,
                          i32 topOffset, const qCColor& colour)
{
    for (f32 v : {a, b})
    {
        const f32 x = f32(view.ValueXToPixel(v));
        drawer.DrawLine(qCVec2(x, f32(area.m_iY + topOffset)), qCVec2(x, f32(area.m_iY + area.m_iHeight)), 1.0f, colour);
    }
}

namespace
{
qCVec2 ToPixels(const qCUICurveView& view, const qCVec2& v)
{
    return qCVec2(f32(view.ValueXToPixel(v.m_fX)), f32(view.ValueYToPixel(v.m_fY)));
}
} // namespace

void DrawCurveViewCurve(qCUiDrawer& drawer, const qCUICurveView& view, const qCControlPointCurve& curve,
                        const qCColor& colour, bool showTangents, bool showExtensions)
{
    // The early return for an empty curve protects the first Next call and count - 1 below, which
    // would wrap around for an unsigned zero.
    const u32 count = curve.GetPointCount();
    if (count == 0)
        return;
    qCControlPointCurvePointIterator it(curve.m_aPoints);
    qCVec2 previous = ToPixels(view, it.Next());
    while (it.HasNext())
    {
        const qCVec2 next = ToPixels(view, it.Next());
        drawer.DrawLine(previous, next, 1.0f, colour);
        previous = next;
    }
    if (showTangents)
    {
        static const qCColor kTangent(0.5f, 1.0f, 0.5f, 1.0f);
        for (u32 i = 0; i < count; ++i)
        {
            // Every segment between two keys has a tangent at each end; the ends have no outer side.
            const qCControlPoint& p = curve.GetControlPoint(i);
            const qCVec2 at = ToPixels(view, p.m_v2Position);
            if (i > 0)
                drawer.DrawLine(at, ToPixels(view, p.m_v2InHandle), 0.5f, kTangent);
            if (i + 1 < count)
                drawer.DrawLine(at, ToPixels(view, p.m_v2OutHandle), 0.5f, kTangent);
        }
    }
    if (showExtensions)
    {
        const qCVec2 first = ToPixels(view, curve.GetControlPoint(0).m_v2Position);
        const qCVec2 last = ToPixels(view, curve.GetControlPoint(count - 1).m_v2Position);
        // Extensions are level in pixels and run from pixel 0 to 10000, regardless of the size of
        // the view.
        drawer.DrawLine(qCVec2(0.0f, first.m_fY), first, 1.0f, colour);
        drawer.DrawLine(last, qCVec2(10000.0f, last.m_fY), 1.0f, colour);
    }
    // Keys are drawn last so that their squares cover the curve and tangent lines.
    for (u32 i = 0; i < count; ++i)
    {
        const qCVec2 at = ToPixels(view, curve.GetControlPoint(i).m_v2Position);
        drawer.UiFillRect({i32(at.m_fX) - 4, i32(at.m_fY) - 4, 8, 8}, qCColor(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

bool PickCurveViewKey(const qCUICurveView& view, const qCControlPointCurve& curve, qSUIPoint pointer,
                      qSCurveViewPick& pick)
{
    const qCVec2 at(view.PixelXToValue(pointer.m_iX), view.PixelYToValue(pointer.m_iY));
    // Eight pixels are turned into value units, so the reach on screen stays the same at any zoom:
    // width 200 and zoom 2 give 8 / 400 = 0.02. The absolute value is needed since Y values fall
    // as pixels grow.
    const f32 toleranceX = std::fabs(view.PixelXToValue(pointer.m_iX + 8) - at.m_fX);
    const f32 toleranceY = std::fabs(view.PixelYToValue(pointer.m_iY + 8) - at.m_fY);
    // Reset first so that nothing from an earlier pick survives a miss.
    pick = qSCurveViewPick();
    return curve.HitTest(at, toleranceX, toleranceY, &pick.m_uIndex, &pick.m_bOnKey, &pick.m_bInHandle);
}
