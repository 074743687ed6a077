// Tool statistics displays: the chart data record (a titled list of named values) with its bar
// chart drawing, the chart graph window showing one, and the curve board plotting rolling integer
// series as polylines.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "ui/toolkit/UIWindow.h"

struct qSUIChartEntry
{
    f32 m_fValue = 0.0f;
    qCTString<> m_sLabel;
};

template <>
struct qSIsRelocatable<qSUIChartEntry> : std::true_type
{
};

struct qSUIChartData
{
    qCTString<> m_sTitle;
    qCTString<> m_sSubtitle;
    // 0: no limit.
    u32 m_uMaxRows = 0;
    bool m_bSorted = true;
    qCTVector<qSUIChartEntry> m_vEntries;

    // 0 for an empty record.
    f32 GetSum() const;
    f32 GetMin() const;
    f32 GetMax() const;
};

// A horizontal bar chart of the record in the box (x, y, width, height) in drawing units: the
// title, then one labelled bar per row with its share of the sum; rows beyond the maximum are
// summed up in an "Others" row.
void DrawUiChart(qCUiDrawer& drawer, const qSUIRect& box, const qSUIChartData& data);
// The title alone, when the box is at least 64 high.
void DrawUiChartTitle(qCUiDrawer& drawer, const qSUIRect& box, const qSUIChartData& data);

class qCUIChartGraph : public qCUIWindow
{
    Q_META_CLASS(qCUIChartGraph, 0x14362976u)

public:
    enum : i32
    {
        Mode_Chart = 0,
        Mode_Title = 1,
    };

    void DrawContent(qCUiDrawer& drawer) override;

    i32 m_iMode = Mode_Chart;
    // Owned by the caller.
    const qSUIChartData* m_pData = nullptr;
};

class qCUI2DBoard : public qCUIWindow
{
    Q_META_CLASS(qCUI2DBoard, 0x167Du)

public:
    struct qSCurve
    {
        // The ring of samples, pixels down from the top of the client area.
        qCTVector<i32> m_vSamples;
        qCColor m_cColor = {1.0f, 1.0f, 1.0f, 1.0f};
        i32 m_iRingSize = 50;
        i32 m_iLastRaw = 0;
        i32 m_iPushed = 0;
        // Stores the difference to the previous raw value.
        bool m_bDelta = true;
    };

    qCUI2DBoard() = default;
    ~qCUI2DBoard() override;

    // A ring size below 1 keeps one sample.
    qSCurve* AddCurve(const qCColor& colour = {1.0f, 1.0f, 1.0f, 1.0f}, bool delta = true, i32 ringSize = 50);
    qSCurve* AddSeries(const qCColor& colour, bool delta, i32 ringSize) { return AddCurve(colour, delta, ringSize); }
    static void PushSample(qSCurve& curve, i32 value);
    // The stored sample at position j counted from the oldest.
    static i32 GetSample(const qSCurve& curve, i32 j);
    void DrawContent(qCUiDrawer& drawer) override;

    qCTVector<qSCurve*> m_vCurves;
};
