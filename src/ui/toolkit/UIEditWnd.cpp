/*
 * Copies a window's text into a modal popup and, on Ok, back again. Open attaches the popup to the
 * target's root, builds the field and button, and loads the text last. OnOk ends the modal state
 * before it writes the text back, and deletion goes through the manager's queue.
 */
#include "ui/toolkit/UIEditWnd.h"

#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

void qCUIEditWnd::Open(qCUIWindow* target)
{
    qCUIManager* manager = GetUIManager();
    qCUIDesktop* desktop = target ? target->GetRoot() : nullptr;
    if (!manager || !desktop)
    {
        // The window owns itself, so it must come from new, and the caller must not touch it after
        // Open.
        delete this;
        return;
    }
    m_pTarget = target;
    manager->ShowModal(this, false, false, desktop);
    SetLayouter(&qCUILayouterVertMini::Instance());
    m_pEdit = new qCUIEdit();
    AddChild(m_pEdit);
    m_pEdit->m_iMinWidth = 400;
    m_pEdit->m_iMinHeight = 200;
    m_pEdit->UpdateContent();
    m_pEdit->ApplyContentSize();
    m_pEdit->SetMultiLine(true);
    // No window opens from the window's own field.
    m_pEdit->m_bLongTextWindow = false;
    qCUIButton* ok = AddButton(qCTString<>("Ok"));
    ok->m_dClick = decltype(ok->m_dClick)::FromMember<&qCUIEditWnd::OnOk>(this);
    // Centring reads the size this layout sets: 420 wide in a client width of 1000 lands at x 290.
    Layout(true);
    if (qCUIWindow* parent = GetParent())
    {
        const i32 w = parent->m_iWidth - parent->m_iMarginLeft - parent->m_iMarginRight;
        const i32 h = parent->m_iHeight - parent->m_iMarginTop - parent->m_iMarginBottom;
        SetPosition((w - m_iWidth) / 2, (h - m_iHeight) / 2);
    }
    m_pEdit->SetText(target->GetText());
    m_pEdit->SetFocus();
}

void qCUIEditWnd::OnOk(qSUIMouseEvent&)
{
    qCUIManager* manager = GetUIManager();
    if (!manager)
        return;
    qCUIWindow* target = m_pTarget;
    m_pTarget = nullptr;
    manager->EndModal(this);
    if (target && m_pEdit)
    {
        target->SetText(m_pEdit->GetText());
        target->OnChange({target, true});
        target->SetFocus();
    }
    // Queued, not deleted here, because the click of this window's own button is still running.
    manager->QueueForDeletion(this);
}

void qCUIEditWnd::OnParentChanged()
{
    qCUIWindow::OnParentChanged();
    if (qCUIManager* manager = GetUIManager(); manager && !GetParent())
        manager->QueueForDeletion(this);
}
