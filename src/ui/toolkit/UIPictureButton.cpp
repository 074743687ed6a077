/*
 * Turns pointer input into clicks and draws a tinted picture with a caption. OnMouse feeds each
 * pointer state to the press helper and reports a click when the helper says one is complete,
 * while OnActivate clicks without the pointer through ClickAtCentre. IsHighlighted picks the
 * picture and the colours in DrawContent.
 */
#include "ui/toolkit/UIPictureButton.h"

#include "platform/Display.h"
#include "render/RenderDefaults.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

qCUIPictureButton::qCUIPictureButton()
{
    SetMargins(0, 0, 0, 0);
    SetFlag(Flag_TabStop, true);
}

qCUIPictureButton::~qCUIPictureButton() = default;

void qCUIPictureButton::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    qCUIWindow::OnMouse(point, state);
    qCUIManager* manager = GetUIManager();
    if (!manager || !IsEnabledInTree() || !IsMouseTarget())
        return;
    // The window holding the capture comes before the hovered one, so while another window has it
    // this button ignores the pointer.
    const qCUIWindow* owner = manager->GetCapture() ? manager->GetCapture() : manager->GetHover();
    if (owner != this)
        return;
    if (m_bHandCursor)
        SetPlatformCursorShape(qEPlatformCursorShape::Hand);
    // Focus is taken only when the pointer has moved, so a resting pointer does not pull it back
    // after it went elsewhere.
    if (m_bHighlightOnFocus && (point.m_iX != m_oLastPointer.m_iX || point.m_iY != m_oLastPointer.m_iY))
        SetFocus();
    if (m_oPress.Update(point, state))
        ReportClick(*this, m_dClick, point, state);
    m_oLastPointer = point;
}

void qCUIPictureButton::OnMouseLeave()
{
    qCUIWindow::OnMouseLeave();
    // Drops a half-made press, so it cannot become a click when the pointer returns.
    m_oPress.Reset();
}

void qCUIPictureButton::ClickAtCentre()
{
    qSUIMouseEvent event;
    event.m_pWindow = this;
    event.m_iX = m_iWidth / 2;
    event.m_iY = m_iHeight / 2;
    m_dClick(event);
}

bool qCUIPictureButton::OnActivate(qSUIPoint)
{
    ClickAtCentre();
    return true;
}

bool qCUIPictureButton::IsHighlighted() const
{
    return m_bHighlightOnFocus ? HasFocus() : HasFlag(Flag_Hovered);
}

void qCUIPictureButton::DrawContent(qCUiDrawer& drawer)
{
    const bool highlighted = IsHighlighted();
    const bool useHighlight = highlighted && m_oHighlightPicture;
    // The highlight tint applies even without a highlight picture; the normal picture is then
    // drawn in it.
    qCColor colour = highlighted ? m_cHighlight : m_cPicture;
    colour.m_fA *= GetGlobalAlpha();
    const qSUIRect client = {drawer.m_oContentOrigin.m_iX, drawer.m_oContentOrigin.m_iY,
                             m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom};
    drawer.UiDrawPicture(useHighlight ? m_oHighlightPicture : m_oPicture, useHighlight ? m_aHighlightRect : m_aPictureRect,
                         client, colour);
    // The caption, centred both ways, even while the picture still loads.
    if (m_sText.IsEmpty())
        return;
    const qCColor& text = highlighted ? m_cHighlightText : m_cTextColor;
    qSTextDrawStyle style;
    // The caption's own alpha is replaced by the global one, while the picture's is multiplied: at
    // 0.5 each, the picture gets 0.25 and the caption 0.5.
    style.m_cColor = qCColor(text.m_fR, text.m_fG, text.m_fB, GetGlobalAlpha());
    style.m_fSize = drawer.GetScale() * m_fTextScale;
    style.m_fBoxWidth = f32(client.m_iWidth);
    style.m_eHorizontalAlign = 1;
    style.m_eVerticalAlign = 1;
    qCFontPtr font = GetFontSettings();
    if (!font)
        font = qCFontPtr(GetRenderSystemFont());
    drawer.UiDrawText(m_sText, client, font, style);
}

Q_META_CLASS_REGISTER(qCUIPictureButton, qCUIWindow, MetaClassOption_NoCopy, nullptr)
