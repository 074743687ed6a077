#include "ui/2dGraphPanel.h"

void qC2dGraphPanel::OnParentChanged()
{
    qCUILayoutWindow::OnParentChanged();
    const qCUIWindow* parent = GetParent();
    if (!parent)
        return;
    SetPosition(0, 0);
    SetSize(parent->m_iWidth - parent->m_iMarginLeft - parent->m_iMarginRight,
            parent->m_iHeight - parent->m_iMarginTop - parent->m_iMarginBottom);
}

Q_META_CLASS_REGISTER(qC2dGraphPanel, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)
