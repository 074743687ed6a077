/*
 * Renders charts and a curve board into recorders instead of a screen and checks the rectangles,
 * texts and lines they ask for. The chart tests build numbered entries, so sums, bar lengths and
 * percentages can be worked out by hand. The board test pushes samples into curves, reads them
 * back by index and then counts the segments drawn.
 */
#include "UiDrawTestSupport.h"

#include "ui/toolkit/UIChart.h"

#include <gtest/gtest.h>

namespace
{
// Adds line segments to what DrawRecorder keeps; thickness and colour are dropped.
struct ChartLineRecorder : DrawRecorder
{
    std::vector<std::pair<qCVec2, qCVec2>> lines;
    void DrawLine(const qCVec2& from, const qCVec2& to, f32, const qCColor&) override { lines.push_back({from, to}); }
};

// Entry i has the value i + 1 and the label "e" plus i, so "e11" is worth 12.
qSUIChartData MakeChart(u32 entries, u32 maxRows)
{
    qSUIChartData data;
    data.m_sTitle = "Memory";
    data.m_uMaxRows = maxRows;
    for (u32 i = 0; i < entries; ++i)
        data.m_vEntries.Append({f32(i + 1), qCTString<>::FromFormat("e%u", i)});
    return data;
}

bool HasText(const DrawRecorder& drawer, const std::string& text)
{
    for (const auto& t : drawer.texts)
        if (t.text == text)
            return true;
    return false;
}
} // namespace

TEST(UiChart, RowsBeyondTheMaximumAreSummedUnderOthers)
{
    const qSUIChartData data = MakeChart(12, 5);
    EXPECT_EQ(data.GetSum(), 78.0f);
    EXPECT_EQ(data.GetMin(), 1.0f);
    EXPECT_EQ(data.GetMax(), 12.0f);
    DrawRecorder drawer;
    drawer.m_rClip = {0, 0, 1000, 1000};
    DrawUiChart(drawer, {0, 0, 800, 400}, data);
    // Sorted: 12, 11, 10, 9, then the last 8 entries (36) as "Others".
    EXPECT_TRUE(HasText(drawer, "Memory"));
    EXPECT_TRUE(HasText(drawer, "e11"));
    EXPECT_TRUE(HasText(drawer, "e8"));
    // "e7" is worth 8 and is the largest entry folded into "Others": 1 to 8 add up to 36.
    EXPECT_FALSE(HasText(drawer, "e7"));
    EXPECT_TRUE(HasText(drawer, "Others"));
    ASSERT_EQ(drawer.fills.size(), 5u);
    // Bars: 800 - 200 - 8 = 592 long at most; Others = 592 * 36 / 78.
    EXPECT_EQ(drawer.fills[4].rect.m_iWidth, i32(592.0f * 36.0f / 78.0f));
    EXPECT_TRUE(HasText(drawer, "(46.15%)"));
    EXPECT_EQ(drawer.fills[0].rect.m_iX, 208);
    EXPECT_EQ(drawer.fills[0].rect.m_iY, 40);

    // Row height (100 - 40 - 64) / 5 is below 8: the title only.
    DrawRecorder small;
    small.m_rClip = {0, 0, 1000, 1000};
    DrawUiChart(small, {0, 0, 800, 100}, data);
    EXPECT_TRUE(small.fills.empty());
    EXPECT_EQ(small.texts.size(), 1u);

    DrawRecorder title;
    // A height of 63 is one short of the room a title needs.
    DrawUiChartTitle(title, {0, 0, 800, 63}, data);
    EXPECT_TRUE(title.texts.empty());
    DrawUiChartTitle(title, {0, 0, 800, 64}, data);
    EXPECT_EQ(title.texts.size(), 1u);

    qSUIChartData empty;
    DrawRecorder none;
    DrawUiChart(none, {0, 0, 800, 400}, empty);
    EXPECT_TRUE(none.fills.empty());
}

TEST(UiChart, BoardRingsKeepTheNewestSamples)
{
    qCUI2DBoard board;
    qCUI2DBoard::qSCurve* delta = board.AddCurve({1, 0, 0, 1}, true, 50);
    // The first sample has nothing before it and stays 10; then 15 - 10 gives 5 and 12 - 15 gives
    // -3.
    for (i32 v : {10, 15, 12})
        qCUI2DBoard::PushSample(*delta, v);
    EXPECT_EQ(qCUI2DBoard::GetSample(*delta, 0), 10);
    EXPECT_EQ(qCUI2DBoard::GetSample(*delta, 1), 5);
    EXPECT_EQ(qCUI2DBoard::GetSample(*delta, 2), -3);

    qCUI2DBoard::qSCurve* plain = board.AddCurve({0, 1, 0, 1}, false, 50);
    for (i32 v = 1; v <= 60; ++v)
        qCUI2DBoard::PushSample(*plain, v);
    EXPECT_EQ(plain->m_vSamples.GetCount(), 50u);
    // Index 0 is the oldest sample kept: 60 pushed into room for 50 drops 1 to 10.
    EXPECT_EQ(qCUI2DBoard::GetSample(*plain, 0), 11) << "the oldest drawn sample is the 11th pushed";
    EXPECT_EQ(qCUI2DBoard::GetSample(*plain, 49), 60);

    board.SetMargins(0, 0, 0, 0);
    board.SetSize(100, 80);
    ChartLineRecorder drawer;
    board.DrawContent(drawer);
    EXPECT_TRUE(drawer.fills.empty()) << "the board draws its curves alone, no frame";
    ASSERT_EQ(drawer.lines.size(), 2u + 49u);
    EXPECT_EQ(drawer.lines[2].first.m_fY, 11.0f);
    // Fifty samples across 100 pixels are 2 apart, which puts index 49 at 98.
    EXPECT_EQ(drawer.lines.back().second.m_fX, 98.0f) << "the newest sits one step short of the edge";
}
