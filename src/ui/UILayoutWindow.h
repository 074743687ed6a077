// The least of the tool UI's window tree: windows with a position, a size and four margins,
// children added to a parent, and the layout window that only holds children. The graph panel of
// the shader graph editor sizes itself to its parent when it is added.
#pragma once

#include "meta/ClassRegistration.h"
#include "platform/Types.h"

#include <cstddef>
#include <memory>
#include <vector>

class qC2dGraph;

class qCUIWindow
{
    Q_META_CLASS(qCUIWindow, 5771u)

public:
    qCUIWindow() = default;
    virtual ~qCUIWindow();
    // Made and freed through the engine's memory manager, as their meta classes make them.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    qCUIWindow(const qCUIWindow&) = delete;
    qCUIWindow& operator=(const qCUIWindow&) = delete;

    // Takes child (owned from then on); OnAdded is the last step.
    void AddChild(qCUIWindow* child);
    // Sets the size and calls OnResize; nothing when unchanged.
    void SetSize(i32 width, i32 height);
    void SetPosition(i32 x, i32 y)
    {
        m_iX = x;
        m_iY = y;
    }
    // Called on a window once it has been added to a parent.
    virtual void OnAdded() {}
    virtual void OnResize() {}

    qCUIWindow* GetParent() const { return m_pParent; }
    const std::vector<std::unique_ptr<qCUIWindow>>& GetChildren() const { return m_vChildren; }

    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
    i32 m_iMarginLeft = 4;
    i32 m_iMarginTop = 4;
    i32 m_iMarginRight = 4;
    i32 m_iMarginBottom = 4;

private:
    qCUIWindow* m_pParent = nullptr;
    std::vector<std::unique_ptr<qCUIWindow>> m_vChildren;
};

class qCUILayoutWindow : public qCUIWindow
{
    Q_META_CLASS(qCUILayoutWindow, 0x1668u)

public:
    qCUILayoutWindow();
};

// The graph editor's panel: shows one graph (drawing and mouse handling come with the toolkit).
class qC2dGraphPanel : public qCUILayoutWindow
{
    Q_META_CLASS(qC2dGraphPanel, 0x06CA56D1u)

public:
    qC2dGraphPanel() = default;
    // Placed at (0, 0) of the parent, taking the parent's size less its margins.
    void OnAdded() override;

    qC2dGraph* m_pGraph = nullptr;
};
