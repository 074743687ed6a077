/*
 * Gives windows their storage, links children to parents and keeps sizes current, with OnAdded and
 * OnResize as the hooks subclasses react through.
 */
#include "ui/UILayoutWindow.h"

#include "kernel/memory/MemoryManager.h"

qCUIWindow::~qCUIWindow() = default;

// Blocks are 16-byte aligned and come from the engine's memory manager, so they must go back
// through the matching operator delete.
void* qCUIWindow::operator new(std::size_t size)
{
    void* block = GetMemoryManager()->Alloc(size, 16);
    if (!block)
        qFatalOutOfMemory(size, 16);
    return block;
}

void qCUIWindow::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

void qCUIWindow::AddChild(qCUIWindow* child)
{
    // A child that already has a parent stays where it is.
    if (!child || child->m_pParent)
        return;
    // Linked before OnAdded, which reads the parent's size.
    child->m_pParent = this;
    m_vChildren.emplace_back(child);
    child->OnAdded();
}

void qCUIWindow::SetSize(i32 width, i32 height)
{
    if (width == m_iWidth && height == m_iHeight)
        return;
    m_iWidth = width;
    m_iHeight = height;
    OnResize();
}

qCUILayoutWindow::qCUILayoutWindow()
{
    m_iMarginLeft = m_iMarginTop = m_iMarginRight = m_iMarginBottom = 0;
}

void qC2dGraphPanel::OnAdded()
{
    const qCUIWindow* parent = GetParent();
    if (!parent)
        return;
    SetPosition(0, 0);
    // In an 800 by 600 parent with margins of 10 the panel becomes 780 by 580.
    SetSize(parent->m_iWidth - parent->m_iMarginLeft - parent->m_iMarginRight,
            parent->m_iHeight - parent->m_iMarginTop - parent->m_iMarginBottom);
}

Q_META_CLASS_REGISTER(qCUIWindow, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUILayoutWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qC2dGraphPanel, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)
