/*
 * Implements a push button and a check box on top of the toolkit windows. The button derives its
 * content size from its text, font and icon, draws itself directly, and passes mouse states to a
 * press helper whose positive answer becomes a click report. The check box draws nothing itself:
 * it owns a picture and a label as children, and forwards colours and text to them. Its state is a
 * small number, and a change of that number must be followed by a refresh of the picture, which
 * picks the texture and its coordinates.
 */
#include "ui/toolkit/UIButton.h"

#include "kernel/color/ColorConvert.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UiSkin.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCUIButton, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUICheckBox, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
constexpr i32 kBoxSide = 15;
} // namespace

// ----------------------------------------------------------------------------------------- button

qCUIButton::qCUIButton()
{
    SetMargins(4, 2, 4, 2);
    SetFlag(Flag_TabStop, true);
}

// Must run again after a change of text or icon, as both setters do. The icon is counted as a
// square as high as the text: a text of 40 x 14 with an icon gives 58 x 14. Without a font the
// text counts as 0 x 0.
void qCUIButton::UpdateContent()
{
    const qCFontPtr& font = GetFontSettings();
    i32 width = 0;
    i32 height = 0;
    if (font)
    {
        if (m_sText.IsEmpty())
            height = i32(font->GetLineHeight());
        else
        {
            const qCVec2 size = qCFont::MeasureText(*font, m_sText.CStr(), 1.0f);
            width = i32(size.m_fX);
            height = i32(size.m_fY);
        }
    }
    if (m_oIcon)
        width += height + 4;
    SetContentSize(width, height);
}

void qCUIButton::SetText(const qCTString<>& text)
{
    qCUIWindow::SetText(text);
    UpdateContent();
}

void qCUIButton::SetIcon(const qCTexturePtr& icon)
{
    m_oIcon = icon;
    UpdateContent();
}

void qCUIButton::DrawContent(qCUiDrawer& drawer)
{
    const qSUIPoint o = drawer.m_oOrigin;
    if (HasFlag(Flag_Hovered))
        drawer.UiFillRect({o.m_iX, o.m_iY, m_iWidth - 1, m_iHeight - 1}, GetSchemeColor(13));
    else
    {
        drawer.UiFillRect({o.m_iX, o.m_iY, m_iWidth, m_iHeight}, GetSchemeColor(0));
        drawer.UiOutlineRect({o.m_iX + 1, o.m_iY, m_iWidth - 1, m_iHeight - 1}, 1.0f, GetSchemeColor(13));
    }
    const f32 alpha = GetGlobalAlpha();
    qSUIRect box = {drawer.m_oContentOrigin.m_iX, drawer.m_oContentOrigin.m_iY, m_iWidth - m_iMarginLeft - m_iMarginRight,
                    m_iHeight - m_iMarginTop - m_iMarginBottom};
    if (m_oIcon)
    {
        const i32 side = box.m_iHeight;
        static constexpr f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        qCColor colour = m_cIconColor;
        // The icon's own alpha is scaled by the window's, so a translucent icon stays translucent
        // as the window fades.
        colour.m_fA *= alpha;
        drawer.UiDrawPicture(m_oIcon, kWhole, {box.m_iX + 2, box.m_iY, side, side}, colour);
        // The icon sits 2 in from the left and the text starts 2 after it. A box 60 wide and 14
        // high puts the icon at 2 to 16 and leaves the text 42 from 18 on.
        box.m_iX += side + 4;
        box.m_iWidth -= side + 4;
    }
    if (m_sText.IsEmpty())
        return;
    qCFontPtr font = GetFontSettings();
    if (!font)
        font = qCFontPtr(GetRenderSystemFont());
    qSTextDrawStyle style;
    style.m_cColor = qCColor(m_cTextColor.m_fR, m_cTextColor.m_fG, m_cTextColor.m_fB, alpha);
    style.m_fSize = drawer.GetScale();
    // The style holds unsigned alignments, so a negative setting is mapped to 0 before the cast.
    style.m_eHorizontalAlign = u32(m_iTextAlignH < 0 ? 0 : m_iTextAlignH);
    style.m_eVerticalAlign = u32(m_iTextAlignV < 0 ? 0 : m_iTextAlignV);
    style.m_fBoxWidth = f32(box.m_iWidth);
    drawer.UiDrawText(m_sText, box, font, style);
}

void qCUIButton::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    qCUIWindow::OnMouse(point, state);
    // A disabled button, or one under a disabled parent, leaves before the press helper sees the
    // state, so no click can come from it.
    if (!IsEnabledInTree())
        return;
    if (m_oPressable.Update(point, state))
        ReportClick(*this, m_dClick, point, state);
}

void qCUIButton::OnMouseLeave()
{
    qCUIWindow::OnMouseLeave();
    m_oPressable.Reset();
}

// -------------------------------------------------------------------------------------- check box

qCUICheckBox::qCUICheckBox()
{
    SetFlag(Flag_MouseTarget, false);
    SetLayouter(&qCUILayouterHorzMini::Instance(0));
    // Both children must exist before the last two calls of the constructor: SetTextColor writes
    // through m_pLabel and UpdateBox through m_pBox.
    m_pBox = new qCUIPicture();
    m_pBox->SetFlag(Flag_MouseTarget, false);
    m_pBox->m_iMinWidth = kBoxSide;
    m_pBox->m_iMinHeight = kBoxSide;
    m_pBox->SetSize(kBoxSide, kBoxSide);
    AddChild(m_pBox);
    m_pLabel = new qCUILabel();
    m_pLabel->SetFlag(Flag_MouseTarget, false);
    m_pLabel->m_iAlignV = 1;
    AddChild(m_pLabel);
    // The scheme's normal text: the window's white would not show on the light scheme's pale panels.
    SetTextColor(GetSchemeColor(18));
    UpdateBox();
}

void qCUICheckBox::OnMouseEvent(qSUIMouseEvent& event)
{
    qCUILayoutWindow::OnMouseEvent(event);
    if (event.m_oState.m_aButtons[qSUIMouseState::Left].m_uPressed)
        Toggle(&event);
}

void qCUICheckBox::Toggle(const qSUIMouseEvent* event)
{
    if (!IsEnabledInTree())
        return;
    // With m_bToggleOnClick off the state stays as it is, but the delegate and OnChange are still
    // told, so a listener can decide the state itself through SetChecked.
    if (m_bToggleOnClick)
    {
        m_uChecked = m_uChecked == 1 ? 0 : 1;
        UpdateBox();
    }
    // Works on a copy, so the caller's event keeps its own window and first flag. The state is
    // already updated here, so listeners that ask IsChecked get the new value.
    qSUIMouseEvent toggled;
    if (event)
        toggled = *event;
    toggled.m_pWindow = this;
    toggled.m_bFirst = true;
    m_dToggle(toggled);
    OnChange({this, true});
}

void qCUICheckBox::SetChecked(bool checked)
{
    m_uChecked = checked ? 1 : 0;
    UpdateBox();
}

void qCUICheckBox::SetBoxColor(const qCColor& colour)
{
    m_pBox->m_cColor = colour;
}

void qCUICheckBox::SetTextColor(const qCColor& colour)
{
    qCUILayoutWindow::SetTextColor(colour);
    m_pLabel->SetTextColor(colour);
}

void qCUICheckBox::SetText(const qCTString<>& text)
{
    // The label alone receives the text; the base's SetText is not called. The new text can change
    // the label's size, hence the layout request.
    m_pLabel->SetText(text);
    RequestLayout();
}

void qCUICheckBox::UpdateBox()
{
    const qCUIManager* manager = GetUIManager();
    const qCTexturePtr skin = manager ? manager->GetSkinTexture() : qCTexturePtr();
    // The size check also guards the divisions by the skin's width and height further down.
    if (m_uChecked > 1 || !skin || !skin->HasSize())
    {
        // Without a skin the box shows plain, as the third state does.
        m_pBox->SetTexture(qIRenderModule::HasInstance() ? qIRenderModule::GetInstance()->GetWhiteTexture() : qCTexturePtr());
        // The coordinates are reset to the whole texture because an earlier call may have left
        // those of a skin cell.
        const f32 whole[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        std::copy(&whole[0][0], &whole[0][0] + 8, &m_pBox->m_aUV[0][0]);
        return;
    }
    m_pBox->SetTexture(skin);
    // Cell positions are in texels and are divided by the skin's size to get texture coordinates.
    // The corners run from top left by top right and bottom right to bottom left, the same order
    // as for the white texture.
    const f32 x0 = f32(m_uChecked == 1 ? qUiSkin::kCheckedX : qUiSkin::kUncheckedX) / f32(skin->GetWidth());
    const f32 x1 = x0 + f32(qUiSkin::kCheckSize) / f32(skin->GetWidth());
    const f32 y0 = f32(qUiSkin::kCheckY) / f32(skin->GetHeight());
    const f32 y1 = y0 + f32(qUiSkin::kCheckSize) / f32(skin->GetHeight());
    const f32 corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &m_pBox->m_aUV[0][0]);
}
