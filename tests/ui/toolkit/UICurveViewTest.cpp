#include "UiDrawTestSupport.h"

#include "ui/toolkit/UICurveView.h"

#include <gtest/gtest.h>

TEST(UiCurveView, MappingRoundsAndRoundTrips)
{
    EXPECT_EQ(CurveViewRound(2.5f), 2.0f);
    EXPECT_EQ(CurveViewRound(2.51f), 3.0f);
    EXPECT_EQ(CurveViewRound(-2.2f), -3.0f) << "negative values always go down";
    qCUICurveView view;
    view.SetSize(200, 100);
    view.SetOrigin(10, 20);
    EXPECT_EQ(view.ValueXToPixel(0.0f), 110);
    EXPECT_EQ(view.ValueXToPixel(0.5f), 210);
    EXPECT_FLOAT_EQ(view.PixelXToValue(210), 0.5f);
    EXPECT_EQ(view.ValueYToPixel(0.0f), 70);
    EXPECT_EQ(view.ValueYToPixel(0.5f), 20) << "y grows upward";
    // The y inverse counts from the view's top edge and 15 pixels lower.
    EXPECT_FLOAT_EQ(view.PixelYToValue(55), 0.1f);

    view.Frame({0.0f, 0.0f}, {0.0f, 2.0f});
    EXPECT_EQ(view.m_v2Zoom.m_fX, 10.0f) << "a zero extent zooms in the most";
    EXPECT_EQ(view.m_v2Zoom.m_fY, 0.5f);
    EXPECT_EQ(view.m_v2Centre.m_fY, 100.0f);
    view.SetZoom({2.0f, 1.0f});
    view.ZoomBy(1.0f);
    EXPECT_EQ(view.m_v2Zoom.m_fX, 3.0f);
    EXPECT_EQ(view.m_v2Zoom.m_fY, 1.5f);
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
        EXPECT_FLOAT_EQ(view.GridStep(false), c.step) << c.width;
    }
    qCUICurveView flat;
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
    qCTVector<f32> selected;
    selected.Append(0.25f);
    DrawRecorder squares;
    DrawCurveViewPoints(squares, view, points, true, selected);
    ASSERT_EQ(squares.fills.size(), 2u);
    EXPECT_EQ(squares.fills[1].colour, qCColor(1, 0, 0, 1));
    DrawRecorder selection;
    DrawSelectionRect(selection, {50, 40}, {10, 60}, {0, 1, 0, 1});
    EXPECT_EQ(selection.fills[0].rect, (qSUIRect{10, 40, 40, 20}));
    EXPECT_EQ(selection.fills[0].colour.m_fA, 0.5f);
}
