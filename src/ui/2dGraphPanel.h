// The graph panel of the shader graph editor: a layout window that sizes itself to its parent
// when it is added.
#pragma once

#include "meta/ClassRegistration.h"
#include "ui/toolkit/UILayoutWindow.h"

class qC2dGraph;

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
