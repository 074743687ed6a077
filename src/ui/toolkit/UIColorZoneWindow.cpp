/*
 * Draws a colour as a small framed rectangle that also hints at translucency and at brightness
 * above 1. The window's Render works out the rectangle and the live state and leaves the drawing
 * to DrawColorSwatch.
 */
#include "ui/toolkit/UIColorZoneWindow.h"

#include "ui/toolkit/UIDrawer.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCUIColorZoneWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)

void DrawColorSwatch(qCUiDrawer& drawer, const qSUIRect& rect, const qCColor& colour, bool live)
{
    // Dividing by the largest channel keeps the hue visible: (2, 1, 0) is shown as (1, 0.5, 0),
    // with alpha unchanged.
    const f32 m = std::max(colour.m_fR, std::max(colour.m_fG, colour.m_fB));
    const bool hdr = m > 1.0f;
    qCColor shown = colour;
    if (hdr)
        shown = qCColor(colour.m_fR / m, colour.m_fG / m, colour.m_fB / m, colour.m_fA);
    const qCColor white(1.0f, 1.0f, 1.0f, 1.0f);
    const qCColor black(0.0f, 0.0f, 0.0f, 1.0f);
    if (shown.m_fA < 1.0f)
    {
        // White with two black quarters on the diagonal makes the checker; a 14 by 14 swatch gets
        // quarters of 7 by 7. It has to be filled before the colour that goes over it.
        const i32 hw = rect.m_iWidth / 2;
        const i32 hh = rect.m_iHeight / 2;
        drawer.UiFillRect(rect, white);
        drawer.UiFillRect({rect.m_iX, rect.m_iY, hw, hh}, black);
        drawer.UiFillRect({rect.m_iX + hw, rect.m_iY + hh, hw, hh}, black);
    }
    drawer.UiFillRect(rect, shown);
    const qSUIRect inner = {rect.m_iX + 1, rect.m_iY + 1, rect.m_iWidth - 2, rect.m_iHeight - 2};
    if (live)
    {
        drawer.UiOutlineRect(rect, 1.0f, black);
        if (hdr)
            drawer.UiOutlineRect(inner, 1.0f, white);
        return;
    }
    const qCColor grey(0.5f, 0.5f, 0.5f, 1.0f);
    drawer.UiOutlineRect(rect, 1.0f, grey);
    drawer.UiOutlineRect(inner, 1.0f, grey);
}

qCUIColorZoneWindow::qCUIColorZoneWindow()
{
    SetMargins(0, 0, 0, 0);
    SetFlag(Flag_ClipChildren, false);
}

void qCUIColorZoneWindow::Render(qCUiDrawer& drawer)
{
    const qSUIRect rect = {drawer.m_oContentOrigin.m_iX, drawer.m_oContentOrigin.m_iY,
                           m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom};
    DrawColorSwatch(drawer, rect, m_cColor, IsEnabled() && !HasState(State_Blocked));
}

qCUIColorZoneWindow* qCUIWindow::AddColorZone()
{
    auto* swatch = new qCUIColorZoneWindow();
    AddChild(swatch);
    return swatch;
}
