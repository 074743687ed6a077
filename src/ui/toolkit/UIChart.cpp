/*
 * Draws tool statistics in two ways. The bar chart works from a caller's record on each draw: it
 * lays out rows from the box height, scales the bars by the sum of the values, and looks up its
 * colours by name; the graph window only picks between this and the title. The board keeps its own
 * curves, each a ring buffer that PushSample fills and GetSample reads back in order of age, and
 * joins neighbouring samples with lines.
 */
#include "ui/toolkit/UIChart.h"

#include "kernel/color/ColorConvert.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Q_META_CLASS_REGISTER(qCUIChartGraph, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUI2DBoard, qCUIWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
// Searches the scheme by name and falls back to white for an unknown one. The chart looks its
// colours up before the row loop, so the search is not repeated for each bar.
qCColor ChartScheme(const char* name)
{
    for (u32 i = 0; i < kSchemeColorCount; ++i)
        if (std::strcmp(GetSchemeColorName(i), name) == 0)
            return GetSchemeColor(i);
    return qCColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void ChartText(qCUiDrawer& drawer, const qCTString<>& text, const qSUIRect& box, const qCColor& colour, bool clip)
{
    // The old clip rectangle is kept and put back at the end. Each change of m_rClip needs its own
    // ApplyClip, and intersecting keeps the text inside the clip already in force.
    const qSUIRect saved = drawer.m_rClip;
    if (clip)
    {
        drawer.m_rClip = qCUiDrawer::Intersect(saved, box);
        drawer.ApplyClip();
    }
    qSTextDrawStyle style;
    style.m_cColor = colour;
    style.m_fSize = drawer.GetScale();
    style.m_fBoxWidth = f32(box.m_iWidth);
    const qCUIManager* manager = GetUIManager();
    drawer.UiDrawText(text, box, manager ? manager->GetDefaultFont() : qCFontPtr(), style);
    if (clip)
    {
        drawer.m_rClip = saved;
        drawer.ApplyClip();
    }
}
} // namespace

f32 qSUIChartData::GetSum() const
{
    f32 sum = 0.0f;
    for (const qSUIChartEntry& e : m_vEntries)
        sum += e.m_fValue;
    return sum;
}

f32 qSUIChartData::GetMin() const
{
    if (m_vEntries.IsEmpty())
        return 0.0f;
    f32 v = m_vEntries[0].m_fValue;
    for (const qSUIChartEntry& e : m_vEntries)
        v = std::min(v, e.m_fValue);
    return v;
}

f32 qSUIChartData::GetMax() const
{
    if (m_vEntries.IsEmpty())
        return 0.0f;
    // Starts from the first entry and not from 0, so a record with only negative values gives its
    // true maximum.
    f32 v = m_vEntries[0].m_fValue;
    for (const qSUIChartEntry& e : m_vEntries)
        v = std::max(v, e.m_fValue);
    return v;
}

void DrawUiChartTitle(qCUiDrawer& drawer, const qSUIRect& box, const qSUIChartData& data)
{
    if (box.m_iHeight >= 64 && !data.m_sTitle.IsEmpty())
        ChartText(drawer, data.m_sTitle, {box.m_iX, box.m_iY, box.m_iWidth, 32}, ChartScheme("Text Important"), false);
}

void DrawUiChart(qCUiDrawer& drawer, const qSUIRect& box, const qSUIChartData& data)
{
    if (!data.m_sTitle.IsEmpty())
        ChartText(drawer, data.m_sTitle, {box.m_iX, box.m_iY, box.m_iWidth, 32}, ChartScheme("Text Important"), false);
    const u32 count = data.m_vEntries.GetCount();
    const u32 rows = data.m_uMaxRows != 0 ? std::min(count, data.m_uMaxRows) : count;
    if (rows == 0)
        return;
    // Each row takes its height plus a gap of 8, and 64 is kept free, of which 40 lie above the
    // first row. A box 264 high with 5 rows gives (264 - 40 - 64) / 5 = 32.
    const i32 rowHeight = (box.m_iHeight - 8 * i32(rows) - 64) / i32(rows);
    const f32 sum = data.GetSum();
    // The sum is a divisor below, so a sum near zero or negative draws no bars; nor do rows of 7
    // or less. The title has been drawn by then.
    if (rowHeight <= 7 || sum < 1e-7f)
        return;
    i32 y = box.m_iY + 40;
    // Labels get a quarter of the width but at least 150. A box 400 wide leaves 400 - 150 - 8 =
    // 242 for the longest bar; below 64 nothing more is drawn.
    const i32 labelWidth = std::max(150, i32(f32(box.m_iWidth) * 0.25f));
    const i32 barX = box.m_iX + labelWidth + 8;
    const i32 maxBar = box.m_iWidth - labelWidth - 8;
    if (maxBar < 64)
        return;
    // Sorts a copy, because the record belongs to the caller and is const. The stable sort keeps
    // entries of equal value in their given order.
    qCTVector<qSUIChartEntry> entries = data.m_vEntries;
    if (data.m_bSorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const qSUIChartEntry& a, const qSUIChartEntry& b) { return a.m_fValue > b.m_fValue; });
    const qCColor labelColour = ChartScheme("Text Normal");
    const qCColor barColour = ChartScheme("Selection Background");
    const qCColor shareColour = ChartScheme("Text Selected");
    static const qCTString<> kOthers("Others");
    for (u32 i = 0; i < rows; ++i)
    {
        const qCTString<>* label = &entries[i].m_sLabel;
        f32 value = entries[i].m_fValue;
        // When rows are cut off, the last one stands for itself and the whole tail, so the shares
        // still cover the sum. Values 50, 30, 15 and 5 with a maximum of 3 rows show 50, 30 and
        // Others with 20.
        if (i + 1 == rows && rows < count)
        {
            label = &kOthers;
            value = 0.0f;
            for (u32 j = i; j < count; ++j)
                value += entries[j].m_fValue;
        }
        ChartText(drawer, *label, {box.m_iX, y, labelWidth, rowHeight}, labelColour, true);
        // A bar's length is its share of the full width, not of the largest value: 50 out of 100
        // with 242 available gives 121. The percentage is written only into bars longer than 64.
        const i32 bar = i32(f32(maxBar) * value / sum);
        const qSUIRect barBox = {barX, y, bar, rowHeight};
        drawer.UiFillRect(barBox, barColour);
        if (bar > 64)
            ChartText(drawer, qCTString<>::FromFormat("(%3.2f%%)", double(value / sum * 100.0f)), barBox, shareColour,
                      true);
        y += rowHeight + 8;
    }
}

void qCUIChartGraph::DrawContent(qCUiDrawer& drawer)
{
    DrawFrame(drawer, 0, 0.0f);
    if (!m_pData)
        return;
    const qSUIRect client = {drawer.m_oContentOrigin.m_iX, drawer.m_oContentOrigin.m_iY,
                             m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom};
    if (m_iMode == Mode_Chart)
        DrawUiChart(drawer, client, *m_pData);
    else if (m_iMode == Mode_Title)
        DrawUiChartTitle(drawer, client, *m_pData);
}

qCUI2DBoard::~qCUI2DBoard()
{
    // The board owns the curves, so a pointer returned by AddCurve must not be used after the
    // board is gone.
    for (qSCurve* curve : m_vCurves)
        delete curve;
}

qCUI2DBoard::qSCurve* qCUI2DBoard::AddCurve(const qCColor& colour, bool delta, i32 ringSize)
{
    auto* curve = new qSCurve();
    curve->m_cColor = colour;
    curve->m_bDelta = delta;
    // At least 1, because the ring size is a divisor when samples are stored, read and drawn.
    curve->m_iRingSize = ringSize < 1 ? 1 : ringSize;
    m_vCurves.Append(curve);
    return curve;
}

// Appends until the ring is full, then overwrites the oldest slot. The first difference is taken
// against 0. With a ring of 3 storing differences, pushing 10, 12, 15 and 15 stores 10, 2 and 3,
// then puts 0 over the 10.
void qCUI2DBoard::PushSample(qSCurve& curve, i32 value)
{
    const i32 stored = curve.m_bDelta ? value - curve.m_iLastRaw : value;
    if (i32(curve.m_vSamples.GetCount()) < curve.m_iRingSize)
        curve.m_vSamples.Append(stored);
    else
        curve.m_vSamples[u32(curve.m_iPushed % curve.m_iRingSize)] = stored;
    ++curve.m_iPushed;
    curve.m_iLastRaw = value;
}

i32 qCUI2DBoard::GetSample(const qSCurve& curve, i32 j)
{
    const i32 r = curve.m_iRingSize;
    // Once the ring is full, the slot to be written next holds the oldest sample. After 4 pushes
    // into a ring of 3 reading starts at slot 1. j must be below the number of stored samples.
    const i32 start = curve.m_iPushed < r ? 0 : curve.m_iPushed % r;
    return curve.m_vSamples[u32((start + j) % r)];
}

void qCUI2DBoard::DrawContent(qCUiDrawer& drawer)
{
    // The curves alone: no frame.
    const i32 w = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const qSUIPoint o = drawer.m_oContentOrigin;
    for (const qSCurve* curve : m_vCurves)
    {
        const i32 n = i32(curve->m_vSamples.GetCount());
        const i32 r = curve->m_iRingSize;
        auto point = [&](i32 j) {
            // The x step comes from the ring size, not the sample count, so a curve grows from the
            // left until the ring is full. With a width of 200 and a ring of 50, samples lie 4
            // apart.
            return qCVec2(f32(o.m_iX + i32(std::floor(f32(w) * f32(j) / f32(r)))), f32(o.m_iY + GetSample(*curve, j)));
        };
        for (i32 k = 1; k < n; ++k)
            drawer.DrawLine(point(k - 1), point(k), 1.0f, curve->m_cColor);
    }
}
