// Two thin windows: the layout window, an invisible container for children arranged by a layouter
// that lets clicks through except on its children, and the deferred render window, which draws
// the windows bound to it (wherever they sit in the tree) during its own draw, over what was drawn
// before it.
#pragma once

#include "kernel/containers/Vector.h"
#include "ui/toolkit/UIWindow.h"

class qCUILayoutWindow : public qCUIWindow
{
    Q_META_CLASS(qCUILayoutWindow, 0x1668u)

public:
    qCUILayoutWindow();

    // No frame.
    void DrawContent(qCUiDrawer&) override {}
    // A mouse target hits its bounds; otherwise only its visible children inside them.
    bool HitTest(qSUIPoint point) const override;
};

class qCUIDeferredRenderWindow : public qCUIWindow
{
    Q_META_CLASS(qCUIDeferredRenderWindow, 0xC962A17u)

public:
    qCUIDeferredRenderWindow();
    // Bound windows keep no pointer to a deferred window that is gone.
    ~qCUIDeferredRenderWindow() override;

    // Each listed window that shows (alpha above 0, it and its ancestors visible), at its place
    // in root coordinates, in list order.
    void DrawContent(qCUiDrawer& drawer) override;
    // Its bounds, and there only its visible children.
    bool HitTest(qSUIPoint point) const override;

    const qCTVector<qCUIWindow*>& GetDeferredWindows() const { return m_vDeferredWindows; }
    // Kept by qCUIWindow: a bound window is listed exactly while it has a root.
    void List(qCUIWindow* window);
    void Unlist(qCUIWindow* window);
    // False once the deferred window is destroyed (or for any other address).
    static bool IsAlive(const qCUIDeferredRenderWindow* window);

private:
    qCTVector<qCUIWindow*> m_vDeferredWindows;
};
