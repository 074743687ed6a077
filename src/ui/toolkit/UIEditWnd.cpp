#include "ui/toolkit/UIEditWnd.h"

#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

void qCUIEditWnd::Open(qCUIWindow* target)
{
    qCUIManager* manager = GetUIManager();
    if (!target || !manager || !target->GetRoot())
    {
        delete this;
        return;
    }
    m_pTarget = target;
    manager->ShowModal(this, false, false, target->GetRoot());
    SetLayouter(&qCUILayouterVertMini::Instance());
    m_pEdit = new qCUIEdit();
    AddChild(m_pEdit);
    m_pEdit->m_iMinWidth = 400;
    m_pEdit->m_iMinHeight = 200;
    m_pEdit->ApplyContentSize();
    m_pEdit->SetMultiLine(true);
    qCUIButton* ok = AddButton("Ok");
    ok->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qCUIEditWnd::OnOk>(this);
    Layout(true);
    if (const qCUIWindow* parent = GetParent())
    {
        const i32 width = parent->m_iWidth - parent->m_iMarginLeft - parent->m_iMarginRight;
        const i32 height = parent->m_iHeight - parent->m_iMarginTop - parent->m_iMarginBottom;
        SetPosition((width - m_iWidth) / 2, (height - m_iHeight) / 2);
    }
    m_pEdit->SetText(target->GetText());
    m_pEdit->SetFocus();
}

void qCUIEditWnd::OnOk(qSUIMouseEvent&)
{
    qCUIManager* manager = GetUIManager();
    if (manager)
        manager->EndModal(this);
    if (m_pTarget && m_pEdit)
    {
        m_pTarget->SetText(m_pEdit->GetText());
        qSUIChangeEvent event;
        event.m_pSender = m_pTarget;
        event.m_bFinal = true;
        m_pTarget->OnChange(event);
        m_pTarget->SetFocus();
    }
    if (manager)
        manager->QueueForDeletion(this);
}
