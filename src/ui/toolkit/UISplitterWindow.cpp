/*
 * Lets the user resize areas by dragging a thin bar, and flashes a fading rectangle over other
 * windows. The splitter keeps the size of one pane and gives the other the rest, so a change of
 * size or mode has to end in LayoutPanes; the sizeable window changes its own rectangle instead.
 * In both, a press on the bar captures the mouse, later moves apply the difference from the last
 * point, and letting go ends the drag, while a double click collapses or restores. The flash joins
 * its desktop's update list, counts down there and deletes itself.
 */
#include "ui/toolkit/UISplitterWindow.h"

#include "kernel/color/ColorConvert.h"
#include "maths/Random.h"
#include "platform/Display.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIToolGlobals.h"

#include <algorithm>
#include <limits>

namespace
{
// Thickness in pixels of the splitter bar and of the sizeable window's grip. It is also the size a
// sizeable window collapses to and the least it can be dragged to. It must stay below the 5 tested
// in qCUISizeableWindow::IsCollapsed, or a collapsed window would no longer count as collapsed.
constexpr i32 kBar = 4;

bool LeftDoubleClicked(const qSUIMouseState& state)
{
    return state.m_aButtons[qSUIMouseState::Left].m_uDoubleClicked != 0;
}

bool LeftPressed(const qSUIMouseState& state)
{
    return state.m_aButtons[qSUIMouseState::Left].m_uPressed != 0;
}

bool LeftHeld(const qSUIMouseState& state)
{
    return state.m_aButtons[qSUIMouseState::Left].m_uHeld != 0;
}

void ResizeShape(bool horizontal)
{
    SetPlatformCursorShape(horizontal ? qEPlatformCursorShape::SizeWestEast : qEPlatformCursorShape::SizeNorthSouth);
}

// The scheme entry bars and grips are filled with.
constexpr u32 kBackgroundBorders = 1;

qCTexturePtr TakeResizeX()
{
    static bool asked = false;
    return TakeEditorTexture(g_oEditorResizeX, asked);
}

qCTexturePtr TakeResizeY()
{
    static bool asked = false;
    return TakeEditorTexture(g_oEditorResizeY, asked);
}

} // namespace

// ------------------------------------------------------------------------------------ splitter

qCUISplitterWindow::qCUISplitterWindow()
{
    SetMargins(0, 0, 0, 0);
    m_pBarTexture = TakeResizeX();
    for (qCUILayoutWindow** pane : {&m_pFirst, &m_pSecond})
    {
        *pane = new qCUILayoutWindow();
        AddChild(*pane);
        (*pane)->SetWidth(200);
    }
    LayoutPanes();
}

// Goes back to mode 0 with a first pane of 200 pixels, or its layouter's minimum width if that is
// larger. The mode is written directly, so the panes are laid out once, after the width is known.
void qCUISplitterWindow::Reset()
{
    m_uMode = 0;
    m_pBarTexture = TakeResizeX();
    const qIUILayouter* layouter = m_pFirst->GetLayouter();
    const i32 minimum = layouter ? layouter->ComputeMinSize(*m_pFirst).m_iX : 0;
    m_pFirst->SetWidth(std::max(200, minimum));
    LayoutPanes();
}

void qCUISplitterWindow::Render(qCUiDrawer& drawer)
{
    // The base class renders first, so the bar lies on top of what it paints.
    qCUILayoutWindow::Render(drawer);
    drawer.ApplyClip();
    const qSUIPoint o = drawer.m_oOrigin;
    if (IsHorizontal())
        drawer.UiFillRect({o.m_iX + m_pFirst->m_iWidth, o.m_iY, kBar, m_iHeight}, GetSchemeColor(kBackgroundBorders));
    else
        drawer.UiFillRect({o.m_iX, o.m_iY + m_pFirst->m_iHeight, m_iWidth, kBar}, GetSchemeColor(kBackgroundBorders));
}

void qCUISplitterWindow::SetMode(u32 mode)
{
    m_uMode = mode;
    LayoutPanes();
}

void qCUISplitterWindow::OnResize(const qSUIRect& old)
{
    qCUILayoutWindow::OnResize(old);
    LayoutPanes();
}

// Modes 0 and 1 put the panes side by side, the others stack them. Modes 0 and 3 keep the first
// pane's size and stretch the second; modes 1 and 2 do the reverse. In mode 1, with a client width
// of 500 and a second pane of 200, the first becomes 500 - 200 - 4 = 296 wide and the second
// starts at 300.
void qCUISplitterWindow::LayoutPanes()
{
    const i32 w = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 h = m_iHeight - m_iMarginTop - m_iMarginBottom;
    qCUIWindow& a = *m_pFirst;
    qCUIWindow& b = *m_pSecond;
    switch (m_uMode)
    {
    case 0:
        a.SetHeight(h);
        b.SetHeight(h);
        a.SetPosition(0, 0);
        b.SetPosition(a.m_iX + a.m_iWidth + kBar, 0);
        b.SetWidth(w - a.m_iWidth - kBar);
        break;
    case 1:
        a.SetHeight(h);
        b.SetHeight(h);
        a.SetPosition(0, 0);
        // The first pane gets its width before the second is placed, because the second's position
        // is computed from it.
        a.SetWidth(w - b.m_iWidth - kBar);
        b.SetPosition(a.m_iX + a.m_iWidth + kBar, 0);
        break;
    case 2:
        a.SetWidth(w);
        b.SetWidth(w);
        a.SetPosition(0, 0);
        a.SetHeight(h - b.m_iHeight - kBar);
        b.SetPosition(0, a.m_iY + a.m_iHeight + kBar);
        break;
    default:
        a.SetWidth(w);
        b.SetWidth(w);
        a.SetPosition(0, 0);
        b.SetPosition(0, a.m_iY + a.m_iHeight + kBar);
        b.SetHeight(h - a.m_iHeight - kBar);
        break;
    }
}

// The hit zone is wider than the painted bar. With a first pane 200 wide the bar covers x 200 to
// 203, while 201 to 207 count as a hit.
bool qCUISplitterWindow::IsOnBar(qSUIPoint point) const
{
    if (IsHorizontal())
        return m_pFirst->m_iWidth < point.m_iX && point.m_iX < m_pFirst->m_iWidth + 8;
    return m_pFirst->m_iHeight < point.m_iY && point.m_iY < m_pFirst->m_iHeight + 8;
}

bool qCUISplitterWindow::IsCollapsed() const
{
    const qCUIWindow* pane = GetSizedPane();
    return (IsHorizontal() ? pane->m_iWidth : pane->m_iHeight) < 5;
}

// Switches the sized pane between 0 and its remembered size: a pane of 250 is remembered and set
// to 0, and the next call brings back 250. The other pane takes up the difference in LayoutPanes.
void qCUISplitterWindow::ToggleCollapse()
{
    qCUIWindow* pane = GetSizedPane();
    const i32 size = IsHorizontal() ? pane->m_iWidth : pane->m_iHeight;
    const i32 next = size < 1 ? m_iRemembered : 0;
    if (size >= 1)
        m_iRemembered = size;
    if (IsHorizontal())
        pane->SetWidth(next);
    else
        pane->SetHeight(next);
    LayoutPanes();
}

void qCUISplitterWindow::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    if (IsOnBar(point))
    {
        if (LeftDoubleClicked(state))
        {
            ToggleCollapse();
            // The first click of the double click may have started a drag, so the drag and its
            // capture end here; otherwise the next move would resize the pane again.
            if (m_bDragging)
            {
                m_bDragging = false;
                ReleaseCapture();
            }
            SetPlatformCursorShape(qEPlatformCursorShape::Arrow);
            return;
        }
        ResizeShape(IsHorizontal());
        if (LeftPressed(state))
        {
            SetFocus();
            SetCapture();
            m_oLast = point;
            m_bDragging = true;
        }
    }
    // A running drag continues below even when the pointer has left the bar; without one the event
    // goes to the base class.
    if (!m_bDragging)
    {
        qCUILayoutWindow::OnMouse(point, state);
        return;
    }
    if (!LeftHeld(state))
    {
        ReleaseCapture();
        m_bDragging = false;
        return;
    }
    qCUIWindow* pane = GetSizedPane();
    // The sign depends on which side of the bar the sized pane lies. Moving right by 10 adds 10 to
    // the first pane's width in mode 0, but takes 10 from the second pane's width in mode 1. Modes
    // 3 and 2 do the same with heights.
    if (IsHorizontal() && point.m_iX != m_oLast.m_iX)
        pane->SetWidth(m_uMode == 0 ? pane->m_iWidth + point.m_iX - m_oLast.m_iX
                                    : pane->m_iWidth + m_oLast.m_iX - point.m_iX);
    else if (!IsHorizontal() && point.m_iY != m_oLast.m_iY)
        pane->SetHeight(m_uMode == 3 ? pane->m_iHeight + point.m_iY - m_oLast.m_iY
                                     : pane->m_iHeight + m_oLast.m_iY - point.m_iY);
    LayoutPanes();
    m_oLast = point;
}

void qCUISplitterWindow::OnDragDrop(qSUIDragEvent& event)
{
    qCUILayoutWindow::OnDragDrop(event);
    qCUIManager* manager = GetUIManager();
    if (manager && !manager->m_oDrag.IsEmpty() && IsCollapsed() && IsOnBar({event.m_iX, event.m_iY}))
        ToggleCollapse();
}

Q_META_CLASS_REGISTER(qCUISplitterWindow, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)

// ------------------------------------------------------------------------------------ sizeable

qCUISizeableWindow::qCUISizeableWindow()
{
    m_pResizeX = TakeResizeX();
    m_pResizeY = TakeResizeY();
    SetLayouter(&qCUILayouterNull::Instance());
    SetGrip(Grip_Right);
}

void qCUISizeableWindow::Render(qCUiDrawer& drawer)
{
    qCUILayoutWindow::Render(drawer);
    drawer.ApplyClip();
    const qSUIPoint o = drawer.m_oOrigin;
    qSUIRect grip = {o.m_iX, o.m_iY, kBar, m_iHeight};
    if (m_uGrip == Grip_Right)
        grip.m_iX = o.m_iX + m_iWidth - kBar;
    else if (m_uGrip == Grip_Top)
        grip = {o.m_iX, o.m_iY, m_iWidth, kBar};
    else if (m_uGrip == Grip_Bottom)
        grip = {o.m_iX, o.m_iY + m_iHeight - kBar, m_iWidth, kBar};
    drawer.UiFillRect(grip, GetSchemeColor(kBackgroundBorders));
}

// The grip's side gets a margin as thick as the grip and the other three get 0, which keeps the
// client area off the strip that Render fills. Margins set earlier are overwritten.
void qCUISizeableWindow::SetGrip(u32 side)
{
    m_uGrip = side;
    SetMargins(side == Grip_Left ? kBar : 0, side == Grip_Top ? kBar : 0, side == Grip_Right ? kBar : 0,
               side == Grip_Bottom ? kBar : 0);
}

bool qCUISizeableWindow::IsOnGrip(qSUIPoint p) const
{
    switch (m_uGrip)
    {
    case Grip_Right:
        return m_iWidth - 8 < p.m_iX && p.m_iX < m_iWidth;
    case Grip_Left:
        return -4 <= p.m_iX && p.m_iX <= 4;
    case Grip_Top:
        return -4 <= p.m_iY && p.m_iY <= 4;
    default:
        return m_iHeight - 8 < p.m_iY && p.m_iY < m_iHeight;
    }
}

bool qCUISizeableWindow::IsCollapsed() const
{
    return (IsHorizontal() ? m_iWidth : m_iHeight) < 5;
}

// Collapsing remembers the size and shrinks to kBar; restoring takes the largest of the remembered
// size, the layouter's minimum and 25. With a left or top grip the window is then moved so that
// its far edge stays put: x = 300 and width 200 collapse to x = 496 and width 4, with the right
// edge still at 500.
void qCUISizeableWindow::ToggleCollapse()
{
    const qSUIRect old = GetRect();
    const i32 size = IsHorizontal() ? m_iWidth : m_iHeight;
    i32 next;
    if (size < 5)
    {
        const qSUIPoint content = GetLayouter()->ComputeMinSize(*this);
        next = std::max(std::max(m_iRemembered, IsHorizontal() ? content.m_iX : content.m_iY), 25);
    }
    else
    {
        m_iRemembered = size;
        next = kBar;
    }
    if (IsHorizontal())
        SetWidth(next);
    else
        SetHeight(next);
    // The docked edge stays where it was.
    if (m_uGrip == Grip_Left)
        SetPosition(m_iX + old.m_iWidth - m_iWidth, m_iY);
    else if (m_uGrip == Grip_Top)
        SetPosition(m_iX, m_iY + old.m_iHeight - m_iHeight);
}

void qCUISizeableWindow::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    if (IsOnGrip(point))
    {
        if (LeftDoubleClicked(state))
        {
            ToggleCollapse();
            if (m_bDragging)
            {
                m_bDragging = false;
                ReleaseCapture();
            }
            SetPlatformCursorShape(qEPlatformCursorShape::Arrow);
            return;
        }
        ResizeShape(IsHorizontal());
        if (LeftPressed(state))
        {
            SetFocus();
            SetCapture();
            m_oLast = point;
            m_bDragging = true;
        }
    }
    if (!m_bDragging)
    {
        qCUILayoutWindow::OnMouse(point, state);
        return;
    }
    if (!LeftHeld(state))
    {
        ReleaseCapture();
        m_bDragging = false;
        return;
    }
    // Each difference is limited so that the window keeps at least kBar pixels. At a width of 100,
    // a right grip moved by -150 is held to -96, and a left grip moved by 150 is held to 96. Left
    // and top grips move the window by the same amount they shrink it, so the opposite edge stays.
    i32 dx = point.m_iX - m_oLast.m_iX;
    i32 dy = point.m_iY - m_oLast.m_iY;
    switch (m_uGrip)
    {
    case Grip_Right:
        if (dx != 0)
        {
            dx = std::max(dx, kBar - m_iWidth);
            SetWidth(m_iWidth + dx);
        }
        break;
    case Grip_Left:
        if (dx != 0)
        {
            dx = std::min(dx, m_iWidth - kBar);
            SetPosition(m_iX + dx, m_iY);
            SetWidth(m_iWidth - dx);
        }
        break;
    case Grip_Top:
        if (dy != 0)
        {
            dy = std::min(dy, m_iHeight - kBar);
            SetPosition(m_iX, m_iY + dy);
            SetHeight(m_iHeight - dy);
        }
        break;
    default:
        if (dy != 0)
        {
            dy = std::max(dy, kBar - m_iHeight);
            SetHeight(m_iHeight + dy);
        }
        break;
    }
    // The window moved under the pointer with a left or top grip.
    m_oLast = point;
    // Points are relative to the window, so after it moved by dx the same pointer place reads dx
    // less. Without this correction the next event would count the window's own move as pointer
    // movement.
    if (m_uGrip == Grip_Left)
        m_oLast.m_iX = point.m_iX - dx;
    else if (m_uGrip == Grip_Top)
        m_oLast.m_iY = point.m_iY - dy;
}

void qCUISizeableWindow::OnDragDrop(qSUIDragEvent& event)
{
    qCUILayoutWindow::OnDragDrop(event);
    qCUIManager* manager = GetUIManager();
    // Dragging something over a collapsed window opens it. The collapsed test keeps further drag
    // events from closing it again.
    if (manager && !manager->m_oDrag.IsEmpty() && IsCollapsed())
        ToggleCollapse();
}

// Attaches the window to a side of its parent: 0 left, 1 right, 2 top, anything else bottom. The
// length is the thickness away from that side, and the offset is left free at the start of the
// other axis. The grip goes on the inner edge, facing the rest of the parent. Without a parent
// nothing changes.
void qCUISizeableWindow::Dock(u32 side, i32 length, i32 offset)
{
    const qCUIWindow* parent = GetParent();
    if (!parent)
        return;
    if (side <= 1)
    {
        SetPosition(m_iX, offset);
        // The size is set before the final position, since docking right or bottom subtracts the
        // window's own size. In a parent 800 wide without margins or spacing, a length of 200
        // docked right gives x = 600.
        SetSize(length, parent->m_iHeight - offset);
        if (side == 0)
        {
            SetPosition(parent->m_iMarginLeft + m_iSpacingLeft, m_iY);
            SetGrip(Grip_Right);
            m_uAnchor = Anchor_Top | Anchor_Bottom | Anchor_Left;
        }
        else
        {
            SetPosition(parent->m_iWidth - m_iWidth - parent->m_iMarginRight - m_iSpacingRight, m_iY);
            SetGrip(Grip_Left);
            m_uAnchor = Anchor_Top | Anchor_Bottom | Anchor_Right;
        }
        SetFlag(Flag_AutoHeight, false);
    }
    else
    {
        SetPosition(offset, m_iY);
        SetSize(parent->m_iWidth - offset, length);
        if (side == 2)
        {
            SetPosition(m_iX, parent->m_iMarginTop + m_iSpacingTop);
            SetGrip(Grip_Bottom);
            m_uAnchor = Anchor_Top | Anchor_Left | Anchor_Right;
        }
        else
        {
            SetPosition(m_iX, parent->m_iHeight - m_iHeight - parent->m_iMarginBottom - m_iSpacingBottom);
            SetGrip(Grip_Top);
            m_uAnchor = Anchor_Bottom | Anchor_Left | Anchor_Right;
        }
        SetFlag(Flag_AutoWidth, false);
    }
}

Q_META_CLASS_REGISTER(qCUISizeableWindow, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)

// ----------------------------------------------------------------------------------- highlight

qCUIHighlightWindow::qCUIHighlightWindow()
{
    SetMargins(0, 0, 0, 0);
    SetFlag(Flag_ClipChildren, false);
}

void qCUIHighlightWindow::Start(f32 duration)
{
    // The largest float stands for "no duration given" and becomes 0.2 seconds.
    if (duration == std::numeric_limits<f32>::max())
        duration = 0.2f;
    m_fOpacity = 0.6f;
    if (IsVisible())
        m_fAlpha = 0.6f;
    Show(true, true);
    // The flash lies over other windows, so it must not take the mouse from them.
    SetFlag(Flag_MouseTarget, false);
    m_fRemaining = m_fTotal = duration;
}

void qCUIHighlightWindow::StartRandom()
{
    Start(qRandFraction1000() * m_fExtra + m_fBase);
}

// Fades in a straight line from m_fOpacity to 0: with 0.1 of 0.2 seconds left and an opacity of
// 0.6, the result is 0.3. A total of 0 gives 0 instead of a division by zero.
f32 qCUIHighlightWindow::GetFlashAlpha() const
{
    return m_fTotal > 0.0f ? m_fRemaining / m_fTotal * m_fOpacity : 0.0f;
}

void qCUIHighlightWindow::Render(qCUiDrawer& drawer)
{
    // The flash alone: no face and no children.
    drawer.ApplyClip();
    const qSUIRect rect = {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth, m_iHeight};
    if (rect.m_iWidth < 1 || rect.m_iHeight < 1 || drawer.m_rClip.m_iWidth < 1 || drawer.m_rClip.m_iHeight < 1)
        return;
    const qSUIRect meet = qCUiDrawer::Intersect(rect, drawer.m_rClip);
    if (meet.m_iWidth < 1 || meet.m_iHeight < 1)
        return;
    qCColor colour = m_cColour;
    colour.m_fA = GetFlashAlpha();
    drawer.UiFillRect(meet, colour);
}

// Covers the window's client area. The rectangle starts at 0, 0 because OverRect adds the margins
// itself.
qCUIHighlightWindow* qCUIHighlightWindow::Over(qCUIWindow* root, const qCUIWindow& window, f32 duration)
{
    if (!root)
        return nullptr;
    return OverRect(root, window,
                    {0, 0, window.m_iWidth - window.m_iMarginLeft - window.m_iMarginRight,
                     window.m_iHeight - window.m_iMarginTop - window.m_iMarginBottom},
                    duration);
}

qCUIHighlightWindow* qCUIDesktop::Highlight(const qCUIWindow& window, f32 seconds)
{
    return qCUIHighlightWindow::Over(this, window, seconds);
}

qCUIHighlightWindow* qCUIHighlightWindow::OverRect(qCUIWindow* root, const qCUIWindow& window, const qSUIRect& rect,
                                                   f32 duration)
{
    // The position is relative to the window's root, so the root passed in has to be that same one
    // for the flash to land on the window.
    const qSUIPoint at = window.GetPositionInRoot();
    return At(root, {at.m_iX + window.m_iMarginLeft + rect.m_iX, at.m_iY + window.m_iMarginTop + rect.m_iY,
                     rect.m_iWidth, rect.m_iHeight},
              duration);
}

// The flash deletes itself when its time is up, so callers must not keep the returned pointer
// beyond that. A null parent gives null.
qCUIHighlightWindow* qCUIHighlightWindow::At(qCUIWindow* parent, const qSUIRect& rect, f32 duration)
{
    if (!parent)
        return nullptr;
    auto* flash = new qCUIHighlightWindow();
    parent->AddChild(flash);
    flash->SetPosition(rect.m_iX, rect.m_iY);
    flash->SetSize(rect.m_iWidth, rect.m_iHeight);
    flash->Start(duration);
    return flash;
}

// Tick must be connected exactly once, and to the current root. If the root is unchanged the
// connection stays; otherwise the old one is removed before a new one is made. A flash without a
// parent or a root is left unconnected and does not count down.
void qCUIHighlightWindow::OnParentChanged()
{
    qCUILayoutWindow::OnParentChanged();
    if (m_pRegistered && m_pRegistered == GetRoot() && GetParent())
        return;
    Unregister();
    if (GetParent() && GetRoot())
    {
        m_pRegistered = GetRoot();
        m_pRegistered->m_vUpdates.ConnectMember<&qCUIHighlightWindow::Tick>(this);
    }
}

void qCUIHighlightWindow::OnRootChanged(qCUIDesktop* oldRoot)
{
    qCUILayoutWindow::OnRootChanged(oldRoot);
    OnParentChanged();
}

void qCUIHighlightWindow::OnClose()
{
    // The update list must not go on calling a window that is closing.
    Unregister();
    qCUILayoutWindow::OnClose();
}

// Can be called repeatedly: the pointer is cleared, so a second call, such as closing after the
// last Tick, does nothing.
void qCUIHighlightWindow::Unregister()
{
    if (m_pRegistered)
        m_pRegistered->m_vUpdates.RemoveMember<&qCUIHighlightWindow::Tick>(this);
    m_pRegistered = nullptr;
}

// While time remains, the flash is raised at each update to stay above its siblings. At the end it
// leaves the update list before asking for deletion, so no later update can queue it a second
// time.
void qCUIHighlightWindow::Tick(f32 dt)
{
    m_fRemaining -= dt;
    if (m_fRemaining > 0.0f)
        BringToFront();
    else
    {
        Unregister();
        QueueDelete();
    }
}
