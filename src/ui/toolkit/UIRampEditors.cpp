// The three ramp editors' drawing, display ranges and the colour key editor.
#include "ui/toolkit/UIColorPickWindow.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIRamp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The registered base is qCUIWindow, because the template in between declares no meta class of its
// own.
Q_META_CLASS_REGISTER(qCUIFloatRamp, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIVec2Ramp, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIColorRamp, qCUIWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
const qCColor kCurveBlack(0.0f, 0.0f, 0.0f, 1.0f);
const qCColor kCurveLineX(0.0f, 0.0f, 0.5f, 1.0f);
const qCColor kCurveLineY(0.0f, 0.5f, 0.0f, 1.0f);

// y of a value in the graph; false when the range is empty (nothing can be placed).
struct CValueMap
{
    i32 bottom;
    i32 height;
    f32 min;
    f32 max;
    // Rejects equal, inverted and NaN limits, and also a span that overflows to infinity. Y
    // divides by the span, so it may be called only when this holds.
    bool Valid() const { return max > min && std::isfinite(max - min); }
    // With bottom 29, height 19 and a range of 0 to 1, the value 0.5 gives floor(9.5) = 9 and
    // lands on row 20; the maximum lands on row 10, the top.
    i32 Y(f32 v) const { return bottom - i32(std::floor(f32(height) * (v - min) / (max - min))); }
};

void DrawRampText(qCUiDrawer& drawer, const qCUIWindow& window, const qCTString<>& text, const qSUIRect& box, u32 align)
{
    qSTextDrawStyle style;
    style.m_cColor = kCurveBlack;
    style.m_fSize = drawer.GetScale();
    style.m_fBoxWidth = f32(box.m_iWidth);
    style.m_eHorizontalAlign = align;
    drawer.UiDrawText(text, box, window.GetFontSettings(), style);
}

i32 RampLineHeight(const qCUIWindow& window)
{
    const qCFontPtr& font = window.GetFontSettings();
    // Without a font the text boxes get height 0 instead of a null access.
    return font ? i32(font->GetLineHeight()) : 0;
}

// One polyline with its key squares.
template <class TKeys, class TValue>
void DrawCurve(qCUiDrawer& drawer, const TKeys& keys, i32 x, i32 w, const CValueMap& map, const qCColor& colour,
               TValue value)
{
    // A component that has the same value in all keys has no span, and its curve is left out.
    if (!map.Valid())
        return;
    for (u32 i = 0; i < keys.GetCount(); ++i)
    {
        const qCVec2 p(f32(x + i32(std::floor(keys[i].m_fPosition * f32(w)))), f32(map.Y(value(keys[i]))));
        if (i + 1 < keys.GetCount())
        {
            const qCVec2 q(f32(x + i32(std::floor(keys[i + 1].m_fPosition * f32(w)))), f32(map.Y(value(keys[i + 1]))));
            drawer.DrawLine(p, q, 1.0f, colour);
        }
        // Drawn after the line leaving this key, and the line arriving was drawn one round
        // earlier, so the square covers both line ends.
        drawer.UiFillRect({i32(p.m_fX) - 2, i32(p.m_fY) - 2, 4, 4}, kCurveBlack);
    }
}
} // namespace

// ---- float ramp

qCUIFloatRamp::qCUIFloatRamp() = default;

void qCUIFloatRamp::UpdateBounds()
{
    f32 maximum = -FLT_MAX;
    f32 minimum = FLT_MAX;
    for (const auto& key : m_oRamp.GetKeys())
    {
        maximum = std::max(maximum, key.m_Value);
        minimum = std::min(minimum, key.m_Value);
    }
    if (m_oRamp.GetKeyCount() == 0)
        minimum = 0.0f;
    m_fMax = maximum;
    // The range reaches down to at least 0, so height reads as distance from zero for positive
    // keys: values 2 to 5 show as 0 to 5, while -3 to 4 keeps -3.
    m_fMin = minimum > 0.0f ? 0.0f : minimum;
}

void qCUIFloatRamp::DrawContent(qCUiDrawer& drawer)
{
    i32 x, w, top, bottom;
    // For a client height of 40 the graph runs from row 10 to row 29, the first and last rows of
    // the white area that DrawBackground fills. The background has to come first, as its fill
    // would cover the rest.
    GraphBox(drawer, 10, 21, x, w, top, bottom);
    DrawBackground(drawer, false);
    DrawKeyMarkers(drawer, bottom, false);
    const CValueMap map{bottom, bottom - top, m_fMin, m_fMax};
    DrawCurve(drawer, m_oRamp.GetKeys(), x, w, map, kCurveLineX, [](const auto& key) { return key.m_Value; });
    const i32 line = RampLineHeight(*this);
    DrawRampText(drawer, *this, qCTString<>::FromFormat("%g", double(m_fMax)), {x, top, w, line}, 0);
    DrawRampText(drawer, *this, qCTString<>::FromFormat("%g", double(m_fMin)), {x, bottom - line, w, line}, 0);
    if (HasSelectedKey())
        DrawRampText(drawer, *this,
                 qCTString<>::FromFormat("x=%g y=%g", double(m_fSelectedKey), double(m_oRamp.Evaluate(m_fSelectedKey))),
                 {x, top, w, line}, 2);
}

// ---- 2D-vector ramp

qCUIVec2Ramp::qCUIVec2Ramp() = default;

void qCUIVec2Ramp::UpdateBounds()
{
    // Each component gets its own range, with no pull towards 0 as in the float editor. The two
    // curves therefore have separate scales: x from 0 to 1 and y from 0 to 100 both use the full
    // height.
    qCVec2 maximum(-FLT_MAX, -FLT_MAX);
    qCVec2 minimum(FLT_MAX, FLT_MAX);
    for (const auto& key : m_oRamp.GetKeys())
    {
        maximum = qCVec2(std::max(maximum.m_fX, key.m_Value.m_fX), std::max(maximum.m_fY, key.m_Value.m_fY));
        minimum = qCVec2(std::min(minimum.m_fX, key.m_Value.m_fX), std::min(minimum.m_fY, key.m_Value.m_fY));
    }
    m_v2Max = maximum;
    m_v2Min = minimum;
}

void qCUIVec2Ramp::DrawContent(qCUiDrawer& drawer)
{
    // Both curves share the box and the key markers and differ only in value range and colour, so
    // their heights cannot be compared with each other directly.
    i32 x, w, top, bottom;
    GraphBox(drawer, 10, 21, x, w, top, bottom);
    DrawBackground(drawer, false);
    DrawKeyMarkers(drawer, bottom, false);
    const CValueMap mapX{bottom, bottom - top, m_v2Min.m_fX, m_v2Max.m_fX};
    const CValueMap mapY{bottom, bottom - top, m_v2Min.m_fY, m_v2Max.m_fY};
    DrawCurve(drawer, m_oRamp.GetKeys(), x, w, mapX, kCurveLineX, [](const auto& key) { return key.m_Value.m_fX; });
    DrawCurve(drawer, m_oRamp.GetKeys(), x, w, mapY, kCurveLineY, [](const auto& key) { return key.m_Value.m_fY; });
    const i32 line = RampLineHeight(*this);
    DrawRampText(drawer, *this, qCTString<>::FromFormat("[%g|%g]", double(m_v2Max.m_fX), double(m_v2Max.m_fY)),
             {x, top, w, line}, 0);
    DrawRampText(drawer, *this, qCTString<>::FromFormat("[%g|%g]", double(m_v2Min.m_fX), double(m_v2Min.m_fY)),
             {x, bottom - line, w, line}, 0);
    if (HasSelectedKey())
    {
        const qCVec2 v = m_oRamp.Evaluate(m_fSelectedKey);
        DrawRampText(drawer, *this,
                 qCTString<>::FromFormat("%s%g %s%g", m_sLabelX.CStr(), double(v.m_fX), m_sLabelY.CStr(), double(v.m_fY)),
                 {x, top, w, line}, 2);
    }
}

// ---- colour ramp

namespace
{
// Opaque, normalised when brighter than 1.
qCColor BarColour(const qCColor& c)
{
    // Dividing by the largest channel keeps the ratio between the channels: (2, 1, 0) becomes (1,
    // 0.5, 0). Clamping each channel would shift the hue. The alpha is dropped here because it has
    // a strip of its own.
    const f32 m = std::max(c.m_fR, std::max(c.m_fG, c.m_fB));
    if (m > 1.0f)
        return qCColor(c.m_fR / m, c.m_fG / m, c.m_fB / m, 1.0f);
    return qCColor(c.m_fR, c.m_fG, c.m_fB, 1.0f);
}

qCColor Grey(f32 alpha)
{
    // Alpha 0 shows as black and alpha 1 as white.
    return qCColor(alpha, alpha, alpha, 1.0f);
}
} // namespace

qCUIColorRamp::qCUIColorRamp() = default;

qCUIColorRamp::~qCUIColorRamp()
{
    DetachPicker();
}

void qCUIColorRamp::DetachPicker()
{
    if (!m_pPicker)
        return;
    // The picker's deletion is only queued, so it can outlive this control. Both delegates hold a
    // pointer to the ramp and have to be cleared before that.
    m_pPicker->m_dListener.Clear();
    m_pPicker->m_dClose.Clear();
    if (qCUIManager* manager = GetUIManager())
        manager->QueueForDeletion(m_pPicker);
    m_pPicker = nullptr;
}

void qCUIColorRamp::OnClose()
{
    qCTUiRamp<qCColorRamp>::OnClose();
    DetachPicker();
}

void qCUIColorRamp::DrawContent(qCUiDrawer& drawer)
{
    i32 x, w, top, bottom;
    // The top inset is one less than in the curve editors, but the height inset is too, so the
    // markers sit at the same height in the three editors.
    GraphBox(drawer, 9, 20, x, w, top, bottom);
    DrawBackground(drawer, true);
    DrawKeyMarkers(drawer, bottom, true);
    const i32 h = bottom - top;
    const i32 third = h / 3;
    const auto& keys = m_oRamp.GetKeys();
    auto keyX = [&](u32 i) { return x + i32(std::floor(keys[i].m_fPosition * f32(w))); };
    // Paints one stretch between two keys: the upper third shows the alpha as grey, the rest the
    // opaque colour. The lower part takes h - third, so the remainder of the division leaves no
    // gap: a height of 20 splits into 6 and 14.
    auto fill = [&](i32 x0, i32 x1, const qCColor& a, const qCColor& b) {
        drawer.UiFillGradient({x0, top, x1 - x0, third}, Grey(a.m_fA), Grey(b.m_fA));
        drawer.UiFillGradient({x0, top + third, x1 - x0, h - third}, BarColour(a), BarColour(b));
    };
    // An empty ramp shows as opaque white. This and the single key return early, since the loop
    // below needs a pair of keys.
    if (keys.IsEmpty())
    {
        const qCColor white(1.0f, 1.0f, 1.0f, 1.0f);
        fill(x, x + w, white, white);
        return;
    }
    if (keys.GetCount() == 1)
    {
        fill(x, x + w, keys[0].m_Value, keys[0].m_Value);
        return;
    }
    for (u32 i = 0; i + 1 < keys.GetCount(); ++i)
        fill(keyX(i), keyX(i + 1), keys[i].m_Value, keys[i + 1].m_Value);
    const auto& last = keys[keys.GetCount() - 1];
    // Past the last key its value holds up to the right edge.
    if (last.m_fPosition != 1.0f)
        fill(keyX(keys.GetCount() - 1), x + w, last.m_Value, last.m_Value);
}

namespace
{
void OnColorRampPick(qCUIColorRamp* ramp, const qSColorPickEvent& event)
{
    if (!ramp->HasSelectedKey())
        return;
    qCColor colour;
    event.m_pPicker->GetColor(&colour);
    ramp->SetSelectedValue(colour, event.m_bFinal);
    // Interim picks leave the focus with the picker so that choosing can go on; the final one
    // hands it back to the ramp.
    if (event.m_bFinal)
        ramp->SetFocus();
}

void OnColorRampPickerClosed(qCUIColorRamp* ramp, qSUIMouseEvent&)
{
    // Clearing the pointer is what lets OpenValueEditor open a picker again.
    ramp->m_pPicker = nullptr;
}
} // namespace

void qCUIColorRamp::OpenValueEditor()
{
    if (m_pPicker || !HasSelectedKey())
        return;
    auto* picker = new qCColorPickWindow();
    // Set before the listener is connected, so the starting colour cannot come back as a pick and
    // change the ramp.
    picker->SetColor(m_oRamp.Evaluate(m_fSelectedKey));
    picker->m_dListener = qCTDelegate<void(const qSColorPickEvent&)>::FromFunction<&OnColorRampPick>(this);
    picker->m_dClose = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnColorRampPickerClosed>(this);
    // Stored only on success, because ShowEditor has deleted the picker otherwise.
    if (ShowEditor(picker))
        m_pPicker = picker;
}
