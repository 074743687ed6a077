/*
 * Turns a press or drag of the left button into a value between 0 and the maximum and paints it as
 * a green fill over the background. The mouse path reads the pointer's x as a share of the client
 * width, lets an optional filter change it, then clamps, stores and reports it. Painting clamps
 * again, because the value and the maximum are public fields that can be set directly.
 */
#include "ui/toolkit/UISlider.h"

#include "resources/Library.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIKeyState.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include <cmath>

// Its meta class names the plain window as its base.
Q_META_CLASS_REGISTER(qCUISlider, qCUIWindow, MetaClassOption_NoCopy, nullptr)

qCUISlider::qCUISlider()
{
    SetLayouter(&qCUILayouterBoundChildren::Instance());
    SetMargins(0, 0, 0, 0);
    GetTextureLibrary().GetResourceByPath(m_oBackground, qCTStringRef<>("Editor\\Ui\\SliderBg.png"), nullptr);
}

qCUISlider::~qCUISlider()
{
    m_oBackground.Release();
}

f32 qCUISlider::Clamp(f32 v) const
{
    // A negative maximum, or one that is NaN, makes the upper bound 0. The next test is written as
    // a negation so that NaN, which fails the comparison, also ends at 0.
    const f32 top = m_fMaximum > 0.0f ? m_fMaximum : 0.0f;
    if (!(v > 0.0f))
        return 0.0f;
    return v < top ? v : top;
}

void qCUISlider::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    qCUILayoutWindow::OnMouse(point, state);
    qCUIManager* manager = GetUIManager();
    const qSUIMouseState::Button& left = state.m_aButtons[qSUIMouseState::Left];
    if (left.m_uPressed && manager)
        manager->SetCapture(this);
    if (left.m_uHeld)
    {
        // Without width there is no position to read: 0.
        const i32 w = m_iWidth - m_iMarginLeft - m_iMarginRight;
        // With a client width of 200 and a maximum of 100, x = 101 gives 100 * 100 / 200 = 50.
        f32 v = w > 0 ? f32(point.m_iX - 1) * m_fMaximum / f32(w) : 0.0f;
        if (IsUiShiftHeld() && m_dValueFilter.IsBound())
            m_dValueFilter(&v);
        // Clamping follows the filter, so neither the filter nor a pointer dragged outside the
        // window can push the value out of range.
        m_fValue = Clamp(v);
        OnChange({this, true});
    }
    if (left.m_uReleased && manager && manager->GetCapture() == this)
        manager->ReleaseCapture();
}

void qCUISlider::UpdateContent()
{
    SetContentSize(50, 20);
}

void qCUISlider::DrawContent(qCUiDrawer& drawer)
{
    DrawFrame(drawer, m_iFrameStyle, 0.0f);
    if (!m_oBackground || !m_oBackground->IsLoaded())
        return;
    const qSUIPoint o = drawer.m_oContentOrigin;
    const i32 w = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 h = m_iHeight - m_iMarginTop - m_iMarginBottom;
    const i32 a[2] = {3, 3};
    const i32 b[2] = {12, 12};
    const i32 border[2] = {3, 3};
    const i32 tiles[2] = {1, 1};
    drawer.UiDrawSplit(m_oBackground, a, b, border, tiles, {o.m_iX, o.m_iY, w, h}, qCColor{1.0f, 1.0f, 1.0f, 1.0f});
    // A maximum of 0 (or one that is not a number) fills nothing.
    const f32 fraction = m_fMaximum > 0.0f && std::isfinite(m_fMaximum) ? Clamp(m_fValue) / m_fMaximum : 0.0f;
    const i32 filled = i32(fraction * f32(w));
    if (filled > 0)
        drawer.UiDrawSplit(m_oBackground, a, b, border, tiles, {o.m_iX, o.m_iY, filled, h}, qCColor{0.0f, 1.0f, 0.0f, 1.0f});
}
