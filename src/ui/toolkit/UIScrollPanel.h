// Content larger than its window: a skinnable scroll bar whose thumb position is a fraction in
// [0, 1], and a scroll panel made of a bar, a clipping mask and a content layout window, with wheel
// steps and smooth scrolling towards a target.
#pragma once

#include "render/Texture.h"
#include "ui/toolkit/UILayoutWindow.h"

class qCUIScrollBar : public qCUIWindow
{
    Q_META_CLASS(qCUIScrollBar, 0xA114E7u)

public:
    qCUIScrollBar();

    using qCUIWindow::SetPosition;
    // The thumb position, stored unclamped, without notification.
    void SetPosition(f32 x) { m_fPosition = x; }
    void SetSkin(i32 mode, u32 part, const qCTexturePtr& texture, const i32 (&a)[2], const i32 (&b)[2], const i32 (&border)[2],
                 const i32 (&tiles)[2], const qCColor& colour);
    // The thumb size as a fraction of the track.
    f32 GetThumbFraction() const { return m_bFixedThumb ? m_fFixedThumb : m_fVisibleFraction; }
    // The thumb in client coordinates.
    qSUIRect GetThumbRect() const;
    void DrawContent(qCUiDrawer& drawer) override;
    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnMouseLeave() override;

    f32 m_fPosition = 0.0f;
    bool m_bFixedThumb = false;
    f32 m_fVisibleFraction = 0.0f;
    f32 m_fFixedThumb = 0.0f;
    f32 m_fThumbShown = 0.0f;
    bool m_bThumbHot = false;
    bool m_bDragging = false;
    i32 m_aDragStart[2] = {0, 0};
    f32 m_fDragStartPosition = 0.0f;
    bool m_bVertical = true;
    qCTexturePtr m_aSkinTextures[3];
    qCColor m_aSkinColors[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    i32 m_eSkinMode = 0;
    i32 m_aSkinSourceA[3][2] = {};
    i32 m_aSkinSourceB[3][2] = {};
    i32 m_aSkinBorder[3][2] = {};
    i32 m_aSkinTiles[3][2] = {};
};

class qCUIScrollPanel : public qCUIWindow
{
    Q_META_CLASS(qCUIScrollPanel, 0xA589EBu)

public:
    struct Tween
    {
        f32 m_fTarget = 0.0f;
        f32 m_fCurrent = 0.0f;
        f32 m_fSpeed = 1.0f;
    };

    qCUIScrollPanel();
    ~qCUIScrollPanel() override;

    // Makes the bar, the mask and the content (once) and stores the four values.
    void Setup(bool vertical, f32 speed, bool alignEnd, bool barHidden);
    // The bar along the far edge, the mask and the content over the rest.
    void ArrangeChildren();
    void SetThumbMode(bool fixed, u8 unit, f32 value);
    // After the content or the view changed size: the bar's thumb and speeds.
    void UpdateBar();
    // The content's offset from the bar position; then OnChange and OnRefresh.
    void ApplyPosition();
    // Makes the content range [top, bottom] visible, at once or as a smooth scroll.
    void ScrollIntoView(f32 top, f32 bottom);
    using qCUIWindow::SetPosition;
    // The bar position, then ApplyPosition.
    void SetPosition(f32 x);
    void ShowBar(bool shown);
    // One frame of the smooth scroll.
    void Animate(f32 dt);

    void OnMouseEvent(qSUIMouseEvent& event) override;
    void OnVisibilityChanged(qCUIWindow* origin) override;
    void OnRootChanged(qCUIDesktop* oldRoot) override;
    void OnResize(const qSUIRect& old) override;
    void DrawContent(qCUiDrawer&) override {}

    // The content length along the scrolling axis, and the view's.
    f32 GetContentLength() const;
    f32 GetViewLength() const;

    bool m_bBarHidden = false;
    bool m_bVerticalPanel = true;
    i32 m_iBarThickness = 10;
    i32 m_iWheelStep = 10;
    bool m_bFixedThumb = false;
    u8 m_uThumbUnit = 0;
    f32 m_fThumbValue = 0.0f;
    bool m_bAlignEnd = false;
    qCUIScrollBar* m_pBar = nullptr;
    qCUILayoutWindow* m_pMask = nullptr;
    qCUILayoutWindow* m_pContent = nullptr;
    bool m_bAnimating = false;
    f32 m_fScrollSpeed = 0.0f;
    Tween m_oBarTween;
    Tween m_oContentTween;

private:
    void JoinRootUpdates();
    void LeaveRootUpdates();
    static qCUIWindow* OnBarChange(qCUIScrollPanel* self, const qSUIChangeEvent& event);
    qCUIDesktop* m_pUpdateRoot = nullptr;
};

// A plain window that scrolls its own children through the window's scroll offsets (0 or
// negative) and draws a simple 16-pixel vertical bar along its right edge; for tool windows.
class qCUIScrollWindow : public qCUIWindow
{
    Q_META_CLASS(qCUIScrollWindow, 0x1465FC0u)

public:
    qCUIScrollWindow();

    void Render(qCUiDrawer& drawer) override;
    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;

    // The bounding box of the visible children, kept as its right and bottom edges.
    void UpdateContentExtent();
    // Holds the offsets between the client size less the content size and 0.
    void ClampScroll();
    void ScrollToEnd();
    void ScrollToTop() { m_iScrollY = 0; }
    // The bar's thumb in window coordinates; empty while the content fits the client height.
    qSUIRect GetThumbRect() const;
    i32 GetClientWidth() const { return m_iWidth - m_iMarginLeft - m_iMarginRight; }
    i32 GetClientHeight() const { return m_iHeight - m_iMarginTop - m_iMarginBottom; }

    struct Scroller
    {
        bool m_bDragging = false;
        qCUIWindow* m_pOwner = nullptr;
        i32 m_iContentWidth = 0;
        i32 m_iContentHeight = 0;
        bool m_bGrabbed = false;
        bool m_bWheelUsed = false;
    };
    Scroller m_oScroller;
};
