/*
 * Shows one colour as a swatch and edits it through a modal picker window. A click creates the
 * picker and links it by two delegates: its changes come back into SetColor, which stores and
 * reports them, and its closing clears the pointer held here. That pointer is also the sign that a
 * picker is open, so it must be set and cleared together with the links.
 */
#include "ui/toolkit/UIColorCtrl.h"

#include "ui/toolkit/UIColorPickWindow.h"
#include "ui/toolkit/UIColorZoneWindow.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

Q_META_CLASS_REGISTER(qCUIColorCtrl, qCUIWindow, MetaClassOption_NoCopy, nullptr)

qCUIColorCtrl::qCUIColorCtrl()
{
    SetMargins(0, 0, 0, 0);
    m_iAnchorLeft = m_iAnchorTop = m_iAnchorRight = m_iAnchorBottom = 1;
    SetFlag(Flag_ClipChildren, false);
    const qCFontPtr& font = GetFontSettings();
    SetContentSize(0, font ? i32(font->GetLineHeight()) : 0);
    ApplyContentSize();
}

qCUIColorCtrl::~qCUIColorCtrl()
{
    if (qCColorPickWindow* picker = m_pPicker)
    {
        // Unlinks first, so that closing the picker cannot call back into a control that is being
        // destroyed. The picker is then queued with the manager, or deleted directly when there is
        // none.
        UnlinkPicker();
        picker->Close();
        if (qCUIManager* manager = GetUIManager())
            manager->QueueForDeletion(picker);
        else
            delete picker;
    }
}

void qCUIColorCtrl::OnMouseEvent(qSUIMouseEvent& event)
{
    qCUIWindow::OnMouseEvent(event);
    const auto& buttons = event.m_oState.m_aButtons;
    if (!m_bOpensPicker || !(buttons[qSUIMouseState::Left].m_uPressed || buttons[qSUIMouseState::Right].m_uPressed))
        return;
    // A picker that is already linked blocks a second one.
    if (!IsEnabled() || !IsEnabledInTree() || m_pPicker)
        return;
    qCUIManager* manager = GetUIManager();
    if (!manager || !GetRoot())
        return;
    auto* picker = new qCColorPickWindow();
    LinkPicker(picker);
    manager->ShowModal(picker, false, true, GetRoot());
}

void qCUIColorCtrl::DrawContent(qCUiDrawer& drawer)
{
    const qSUIRect rect = {drawer.m_oContentOrigin.m_iX, drawer.m_oContentOrigin.m_iY,
                           m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom};
    DrawColorSwatch(drawer, rect, m_cColor, IsEnabled() && !HasState(State_Blocked));
}

void qCUIColorCtrl::SetColor(const qCColor& colour, bool final)
{
    // A final change is reported even for an equal colour: live changes have usually stored it
    // already, and listeners still need the final event.
    if (!final && colour == m_cColor)
        return;
    m_cColor = colour;
    qSUIChangeEvent event;
    event.m_pSender = this;
    event.m_bFinal = final;
    OnChange(event);
}

void qCUIColorCtrl::SetPickerValue(u64 value)
{
    m_uPickerValue = value;
    if (m_pPicker)
        m_pPicker->SetUserValue(value);
}

void qCUIColorCtrl::OnPickerChange(const qSColorPickEvent& event)
{
    qCColor colour;
    event.m_pPicker->GetColor(&colour);
    SetColor(colour, event.m_bFinal);
}

void qCUIColorCtrl::OnPickerClosed(qSUIMouseEvent&)
{
    m_pPicker = nullptr;
}

void qCUIColorCtrl::LinkPicker(qCColorPickWindow* picker)
{
    // The colour is set before the listener is attached, so loading it into a new picker is not
    // reported back as a change.
    picker->SetColor(m_cColor);
    picker->m_dListener = qCTDelegate<void(const qSColorPickEvent&)>::FromMember<&qCUIColorCtrl::OnPickerChange>(this);
    picker->m_dClose = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCUIColorCtrl::OnPickerClosed>(this);
    picker->SetUserValue(m_uPickerValue);
    m_pPicker = picker;
}

void qCUIColorCtrl::UnlinkPicker()
{
    if (!m_pPicker)
        return;
    m_pPicker->m_dListener.Clear();
    m_pPicker->m_dClose.Clear();
    m_pPicker = nullptr;
}
