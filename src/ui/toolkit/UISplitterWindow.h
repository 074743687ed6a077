// A splitter dividing its area between two panes with a draggable 4-pixel bar, a sizeable window
// docked to a side of its parent with a grip on the opposite edge, and the short highlight flash.
#pragma once

#include "render/Texture.h"
#include "ui/toolkit/UILayoutWindow.h"

class qCUISplitterWindow : public qCUILayoutWindow
{
    Q_META_CLASS(qCUISplitterWindow, 0x6EE1722u)

public:
    // 0 side by side, first pane sized; 1 side by side, second sized; 2 stacked, second sized;
    // 3 stacked, first sized.
    qCUISplitterWindow();

    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnDragDrop(qSUIDragEvent& event) override;
    void OnResize(const qSUIRect& old) override;
    // The panes, then the bar in "Background Borders".
    void Render(qCUiDrawer& drawer) override;

    // Back to mode 0 with the first pane at max(200, its layouter's minimum width).
    void Reset();
    void SetMode(u32 mode);
    void LayoutPanes();
    void ToggleCollapse();
    bool IsOnBar(qSUIPoint point) const;
    bool IsCollapsed() const;
    bool IsHorizontal() const { return m_uMode < 2; }
    qCUILayoutWindow* GetSizedPane() const { return (m_uMode == 1 || m_uMode == 2) ? m_pSecond : m_pFirst; }

    u32 m_uMode = 0;
    qCUILayoutWindow* m_pFirst = nullptr;
    qCUILayoutWindow* m_pSecond = nullptr;
    qCTexturePtr m_pBarTexture; // "Ui\border_resize_x.png", held for the bar
    qSUIPoint m_oLast;
    i32 m_iRemembered = 200;
    bool m_bDragging = false;
};

class qCUISizeableWindow : public qCUILayoutWindow
{
    Q_META_CLASS(qCUISizeableWindow, 0x5AD9459u)

public:
    enum : u32
    {
        Grip_Left = 0,
        Grip_Right = 1,
        Grip_Top = 2,
        Grip_Bottom = 3,
    };
    qCUISizeableWindow();

    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnDragDrop(qSUIDragEvent& event) override;
    // The content, then the grip in "Background Borders".
    void Render(qCUiDrawer& drawer) override;

    void SetGrip(u32 side);
    void Dock(u32 side, i32 length, i32 offset);
    void ToggleCollapse();
    bool IsOnGrip(qSUIPoint point) const;
    bool IsCollapsed() const;
    bool IsHorizontal() const { return m_uGrip < 2; }

    i32 m_iRemembered = 0;
    qCTexturePtr m_pResizeX; // "Ui\border_resize_x.png" and "Ui\border_resize_y.png", held
    qCTexturePtr m_pResizeY;
    qSUIPoint m_oLast;
    bool m_bDragging = false;
    u32 m_uGrip = Grip_Right;
};

class qCUIHighlightWindow : public qCUILayoutWindow
{
public:
    qCUIHighlightWindow();
    ~qCUIHighlightWindow() override { Unregister(); }

    void OnParentChanged() override;
    void OnRootChanged(qCUIDesktop* oldRoot) override;
    void OnClose() override;
    // Its colour at the flash alpha over its rectangle within the clip; nothing else is drawn.
    void Render(qCUiDrawer& drawer) override;
    // The largest float means 0.2 s.
    void Start(f32 duration);
    // Start for the base duration plus up to the extra one, from the engine's generator.
    void StartRandom();
    // The alpha the flash is drawn with now.
    f32 GetFlashAlpha() const;
    // A flash over the window's client area, under root.
    static qCUIHighlightWindow* Over(qCUIWindow* root, const qCUIWindow& window, f32 duration);
    // A flash over rect, given relative to the window's client area, under root.
    static qCUIHighlightWindow* OverRect(qCUIWindow* root, const qCUIWindow& window, const qSUIRect& rect,
                                         f32 duration);
    // A flash at a position and size inside parent.
    static qCUIHighlightWindow* At(qCUIWindow* parent, const qSUIRect& rect, f32 duration);

    qCColor m_cColour = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fBase = 0.2f;
    f32 m_fExtra = 0.2f;
    f32 m_fRemaining = 0.0f;
    f32 m_fTotal = 0.0f;

private:
    void Tick(f32 dt);
    void Unregister();
    qCUIDesktop* m_pRegistered = nullptr;
};
