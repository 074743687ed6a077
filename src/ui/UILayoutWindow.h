// The layout window that only holds children. The graph panel of
// the shader graph editor sizes itself to its parent when it is added.
#pragma once

#include "meta/ClassRegistration.h"
#include "ui/toolkit/UIWindow.h"

class qC2dGraph;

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
    // Placed at (0, 0) of a new parent, taking the parent's size less its margins.
    void OnParentChanged() override;

    qC2dGraph* m_pGraph = nullptr;
};
