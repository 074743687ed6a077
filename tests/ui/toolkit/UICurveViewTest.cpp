/*
 * Checks how the curve view turns curve values into pixels and back, and what the drawing and
 * picking helpers make of that mapping. A view is given a size and an origin first, then a zoom
 * and centre through Frame, SetZoom or ZoomBy. The drawing helpers take such a view and write into
 * a DrawRecorder, whose recorded lines, fills and texts are compared in the order they were drawn.
 * Expected positions in the curve and picking tests come from the view's own forward mapping, so
 * they rest on the mapping test at the top.
 */
#include "UiDrawTestSupport.h"

#include "maths/ControlPoint.h"
#include "ui/toolkit/UICurveView.h"

#include <gtest/gtest.h>

TEST(UiCurveView, MappingRoundsAndRoundTrips)
{
    // A fraction of exactly one half goes down and anything above it goes up, so 2.5 and 2.51 end
    // on different integers.
    EXPECT_EQ(CurveViewRound(2.5f), 2.0f);
    EXPECT_EQ(CurveViewRound(2.51f), 3.0f);
    EXPECT_EQ(CurveViewRound(-2.2f), -3.0f) << "negative values always go down";
    qCUICurveView view;
    view.SetSize(200, 100);
    view.SetOrigin(10, 20);
    // Value 0 lies in the middle of the view, 10 + 200 / 2 = 110. At zoom 1 one unit spans the
    // full width, so 0.5 is 100 pixels further right.
    EXPECT_EQ(view.ValueXToPixel(0.0f), 110);
    EXPECT_EQ(view.ValueXToPixel(0.5f), 210);
    EXPECT_FLOAT_EQ(view.PixelXToValue(210), 0.5f);
    // The middle is 20 + 100 / 2 = 70, and 0.5 of the height is subtracted from it: 70 - 50 = 20.
    EXPECT_EQ(view.ValueYToPixel(0.0f), 70);
    EXPECT_EQ(view.ValueYToPixel(0.5f), 20) << "y grows upward";
    // The y inverse leaves the origin out of the offset and reads 15 pixels lower:
    // (20 - 20 + 50 - 55 + 15) / 100.
    EXPECT_FLOAT_EQ(view.PixelYToValue(55), 0.1f);

    // The zoom is one over the extent, 1 / 2 = 0.5 for y. An extent of 0 has no such quotient and
    // takes the upper zoom limit instead.
    view.Frame({0.0f, 0.0f}, {0.0f, 2.0f});
    EXPECT_EQ(view.m_v2Zoom.m_fX, 10.0f) << "a zero extent zooms in the most";
    EXPECT_EQ(view.m_v2Zoom.m_fY, 0.5f);
    EXPECT_EQ(view.m_v2Centre.m_fY, 100.0f);
    view.SetZoom({2.0f, 1.0f});
    // The step keeps the ratio of the axes instead of adding 1 to both: x goes from 2 to 3 and y
    // from 1 to 1.5, both times 1.5.
    view.ZoomBy(1.0f);
    EXPECT_EQ(view.m_v2Zoom.m_fX, 3.0f);
    EXPECT_EQ(view.m_v2Zoom.m_fY, 1.5f);
    // Both axes are clamped on their own to the range 0.03 to 10, so a zoom of 0 can't get into
    // the mapping.
    view.SetZoom({100.0f, 0.0f});
    EXPECT_EQ(view.m_v2Zoom.m_fX, 10.0f);
    EXPECT_EQ(view.m_v2Zoom.m_fY, 0.03f);
}

TEST(UiCurveView, GridStepsAdaptToThePixelsPerStep)
{
    struct Case
    {
        i32 width;
        f32 step;
    };
    // 0.1 spans width / 10 pixels at zoom 1.
    for (const Case& c : {Case{300, 0.2f}, Case{6000, 0.05f}, Case{1000, 0.1f}})
    {
        qCUICurveView view;
        view.SetSize(c.width, 100);
        // At 300 pixels 0.1 spans 30, too tight, and doubles to 0.2 with 60 pixels. At 6000 it
        // spans 600 and halves to 0.05 with 300 pixels. At 1000 it spans 100 and stays.
        EXPECT_FLOAT_EQ(view.GridStep(false), c.step) << c.width;
    }
    qCUICurveView flat;
    // With no width a step spans 0 pixels however large it grows, so the pixel distance alone
    // could never end the doubling.
    flat.SetSize(0, 0);
    EXPECT_GT(flat.GridStep(false), 0.0f) << "no size: the doubling stops";

    qCUICurveView view;
    view.SetSize(1000, 1000);
    view.SetOrigin(0, 0);
    DrawRecorder drawer;
    DrawCurveViewGrid(drawer, {0, 0, 1000, 1000}, view);
    EXPECT_FALSE(drawer.texts.empty());

    qCTVector<qCVec2> points;
    points.Append({0.0f, 0.0f});
    points.Append({0.25f, -1.0f});
    qCVec2 lo, hi;
    GetPointBounds(points, lo, hi);
    EXPECT_EQ(lo.m_fY, -1.0f);
    EXPECT_EQ(hi.m_fX, 0.25f);
    // The selection is a list of x values, not indices: 0.25 matches the second point's x and
    // turns its square red.
    qCTVector<f32> selected;
    selected.Append(0.25f);
    DrawRecorder squares;
    DrawCurveViewPoints(squares, view, points, true, selected);
    ASSERT_EQ(squares.fills.size(), 2u);
    EXPECT_EQ(squares.fills[1].colour, qCColor(1, 0, 0, 1));
    DrawRecorder selection;
    // The corners may come in any order: x runs from 10 to 50 and y from 40 to 60. The fill takes
    // half the given alpha.
    DrawSelectionRect(selection, {50, 40}, {10, 60}, {0, 1, 0, 1});
    EXPECT_EQ(selection.fills[0].rect, (qSUIRect{10, 40, 40, 20}));
    EXPECT_EQ(selection.fills[0].colour.m_fA, 0.5f);
}

namespace
{
// A two-key curve over (0, 1) rising from 0 to 1, its handles at the middle.
qCControlPointCurve MakeEaseCurve()
{
    qCControlPointCurve curve;
    curve.ResetToEaseInOut();
    return curve;
}

// A square view framing the unit square.
qCUICurveView MakeUnitView(i32 size)
{
    qCUICurveView view;
    view.SetSize(size, size);
    // The origin has to stay 0 for the picking test: its fixed shift of 15 pixels undoes the y
    // inverse only when the origin adds nothing.
    view.SetOrigin(0, 0);
    // An extent of 1 gives zoom 1, so the values 0 to 1 fill the view from edge to edge.
    view.Frame({0.0f, 0.0f}, {1.0f, 1.0f});
    return view;
}
} // namespace

TEST(UiCurveView, CurvesDrawTheirKeysTangentsAndExtensions)
{
    qCUICurveView view = MakeUnitView(100);
    const qCControlPointCurve curve = MakeEaseCurve();
    const qCColor blue(0.0f, 0.0f, 1.0f, 1.0f);

    DrawRecorder plain;
    DrawCurveViewCurve(plain, view, curve, blue, false, false);
    ASSERT_EQ(plain.drawnLines.size(), 1u) << "no segment tables: key to key";
    EXPECT_EQ(plain.drawnLines[0].from, qCVec2(f32(view.ValueXToPixel(0.0f)), f32(view.ValueYToPixel(0.0f))));
    EXPECT_EQ(plain.drawnLines[0].to, qCVec2(f32(view.ValueXToPixel(1.0f)), f32(view.ValueYToPixel(1.0f))));
    EXPECT_EQ(plain.drawnLines[0].colour, blue);
    ASSERT_EQ(plain.fills.size(), 2u);
    // A key is an 8 x 8 square centred on its pixel, so it starts 4 pixels to the left and above.
    EXPECT_EQ(plain.fills[1].rect, (qSUIRect{view.ValueXToPixel(1.0f) - 4, view.ValueYToPixel(1.0f) - 4, 8, 8}));
    EXPECT_EQ(plain.fills[1].colour, qCColor(0, 0, 0, 1));

    DrawRecorder full;
    // The first flag adds the tangents and the second the extensions, which are recorded last.
    DrawCurveViewCurve(full, view, curve, blue, true, true);
    // The curve, the first key's out handle, the last key's in handle, then both extensions.
    ASSERT_EQ(full.drawnLines.size(), 5u);
    EXPECT_EQ(full.drawnLines[1].width, 0.5f);
    EXPECT_EQ(full.drawnLines[1].colour, qCColor(0.5f, 1.0f, 0.5f, 1.0f));
    EXPECT_EQ(full.drawnLines[1].to.m_fX, f32(view.ValueXToPixel(0.5f)));
    EXPECT_EQ(full.drawnLines[2].to.m_fX, f32(view.ValueXToPixel(0.5f)));
    // The extensions are level: one starts at x 0 at the first key's height, the other ends at x
    // 10000 at the last key's height.
    EXPECT_EQ(full.drawnLines[3].from, qCVec2(0.0f, f32(view.ValueYToPixel(0.0f))));
    EXPECT_EQ(full.drawnLines[4].to, qCVec2(10000.0f, f32(view.ValueYToPixel(1.0f))));

    // A third key in the middle, Linear: its two tangent segments are drawn like the Manual ends'.
    qCControlPointCurve three = curve;
    qCControlPoint middle;
    middle.m_v2Position = qCVec2(0.5f, 0.5f);
    middle.m_v2InHandle = qCVec2(0.25f, 0.5f);
    middle.m_v2OutHandle = qCVec2(0.75f, 0.5f);
    three.InsertPoint(1, middle)->m_eType = qSControlPointControl::Linear;
    DrawRecorder tangents;
    DrawCurveViewCurve(tangents, view, three, blue, true, false);
    // Tangents are recognised by their green colour, as the curve itself is blue, so this count
    // doesn't depend on the drawing order.
    u32 green = 0;
    bool middleIn = false;
    bool middleOut = false;
    for (const auto& line : tangents.drawnLines)
        if (line.colour == qCColor(0.5f, 1.0f, 0.5f, 1.0f))
        {
            ++green;
            middleIn = middleIn || line.to == qCVec2(f32(view.ValueXToPixel(0.25f)), f32(view.ValueYToPixel(0.5f)));
            middleOut = middleOut || line.to == qCVec2(f32(view.ValueXToPixel(0.75f)), f32(view.ValueYToPixel(0.5f)));
        }
    EXPECT_EQ(green, 4u) << "one tangent at each end of both segments";
    EXPECT_TRUE(middleIn && middleOut);

    qCControlPointCurve shaped = curve;
    shaped.BuildSegmentTables();
    DrawRecorder smooth;
    DrawCurveViewCurve(smooth, view, shaped, blue, false, false);
    EXPECT_GT(smooth.drawnLines.size(), 2u) << "built tables give the segment's shape";

    // A copy maps through itself, not through the view it came from.
    qCUICurveView copy = view;
    view.Pan(50, 0);
    // The square recorded before the pan starts 4 pixels left of its key, so adding 4 gives back
    // the old pixel of value 1.
    EXPECT_EQ(copy.ValueXToPixel(1.0f), plain.fills[1].rect.m_iX + 4);
    EXPECT_NE(view.ValueXToPixel(1.0f), copy.ValueXToPixel(1.0f));

    // A curve without keys has no first or last key to extend from, so even with both flags set
    // nothing may be drawn.
    DrawRecorder empty;
    DrawCurveViewCurve(empty, view, qCControlPointCurve(), blue, true, true);
    EXPECT_TRUE(empty.drawnLines.empty() && empty.fills.empty());
}

TEST(UiCurveView, PickingFindsKeysAndHandlesWithinEightPixels)
{
    const qCUICurveView view = MakeUnitView(200);
    const qCControlPointCurve curve = MakeEaseCurve();
    const auto at = [&](f32 x, f32 y) {
        // The y inverse reads 15 pixels lower than the forward mapping.
        return qSUIPoint{view.ValueXToPixel(x), view.ValueYToPixel(y) + 15};
    };
    const struct
    {
        qSUIPoint pointer;
        bool hit;
        u32 index;
        bool onKey;
        bool inHandle;
    } cases[] = {
        {at(1.0f, 1.0f), true, 1, true, false},
        {at(0.5f, 0.0f), true, 0, false, false},
        {at(0.5f, 1.0f), true, 1, false, true},
        {{at(1.0f, 1.0f).m_iX - 6, at(1.0f, 1.0f).m_iY + 6}, true, 1, true, false},
        {{at(1.0f, 1.0f).m_iX - 10, at(1.0f, 1.0f).m_iY}, false, 0xFFFFFFFFu, false, false},
    };
    // The handles at x 0.5 belong to key 0 at y 0 and to key 1 at y 1. The pointer 6 pixels off on
    // both axes is about 8.5 pixels away and still hits, so the reach counts per axis. At 10
    // pixels it misses, and the index is 0xFFFFFFFF.
    for (const auto& c : cases)
    {
        qSCurveViewPick pick;
        EXPECT_EQ(PickCurveViewKey(view, curve, c.pointer, pick), c.hit) << c.pointer.m_iX << "," << c.pointer.m_iY;
        EXPECT_EQ(pick.m_uIndex, c.index) << c.pointer.m_iX;
        EXPECT_EQ(pick.m_bOnKey, c.onKey) << c.pointer.m_iX;
        // Which handle was hit matters only for a hit beside the key, so the flag isn't compared
        // for the other cases.
        if (c.hit && !c.onKey)
        {
            EXPECT_EQ(pick.m_bInHandle, c.inHandle) << c.pointer.m_iX;
        }
    }
}

TEST(UiCurveView, SkinPartsSliceTheirCornersOverTheRectangle)
{
    // The near border is 19 - 16 = 3 wide and 36 - 32 = 4 high. Taken off the far corner it gives
    // 32 - 3 = 29 and 48 - 4 = 44.
    const qSUISkinPart part{qCInt2(16, 32), qCInt2(19, 36), qCInt2(32, 48)};
    EXPECT_EQ(part.GetInner1(), qCInt2(29, 44)) << "the far border mirrors the near one";
    qCVec2 corners[4];
    // The borders keep their texel size while the middle stretches: x runs 10, 13, 107, 110 and y
    // runs 20, 24, 66, 70.
    GetSkinPartCorners(part, {10, 20, 100, 50}, corners);
    EXPECT_EQ(corners[0], qCVec2(10.0f, 20.0f));
    EXPECT_EQ(corners[1], qCVec2(13.0f, 24.0f));
    EXPECT_EQ(corners[2], qCVec2(107.0f, 66.0f));
    EXPECT_EQ(corners[3], qCVec2(110.0f, 70.0f));
    // Borders of 3 and 4 don't fit twice into 4 x 6, so they are cut to half the size, 2 and 3,
    // and both inner corners meet.
    GetSkinPartCorners(part, {0, 0, 4, 6}, corners);
    EXPECT_EQ(corners[1], qCVec2(2.0f, 3.0f)) << "borders never cross on a small rectangle";
    EXPECT_EQ(corners[2], qCVec2(2.0f, 3.0f));
    DrawRecorder drawer;
    DrawSkinPart(drawer, qCTexturePtr(), part, {0, 0, 10, 10}, qCColor(1, 1, 1, 1));
    EXPECT_TRUE(drawer.fills.empty() && drawer.pictures.empty()) << "nothing without a texture";
}
