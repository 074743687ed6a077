/*
 * Implements scrolling in two separate ways. A scroll panel moves a content window inside a
 * clipping mask and keeps a scroll bar child in step: the bar holds a position from 0 to 1, and
 * ApplyPosition turns that into a pixel offset, which is 0 or negative. UpdateBar has to refresh
 * the visible fraction and the speeds when content or view change size, as the offset is computed
 * from them. A scroll window instead shifts its own scroll offset, measures its children on each
 * render and draws its bar itself.
 */
#include "ui/toolkit/UIScrollPanel.h"

#include "kernel/color/ColorConvert.h"
#include "platform/Display.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCUIScrollBar, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIScrollPanel, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIScrollWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)

qCUIScrollBar* qCUIWindow::AddScrollBar()
{
    auto* bar = new qCUIScrollBar();
    AddChild(bar);
    return bar;
}

namespace
{
f32 Clamp01(f32 x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// Towards the target by at most step, never past it.
f32 MoveTowards(f32 current, f32 target, f32 step)
{
    // Returning the target itself, not a sum close to it, is what lets Animate detect the end by
    // an exact comparison.
    if (std::fabs(target - current) <= step)
        return target;
    return current + (target > current ? step : -step);
}
} // namespace

// ------------------------------------------------------------------------------------- scroll bar

qCUIScrollBar::qCUIScrollBar()
{
    SetMargins(0, 0, 0, 0);
}

void qCUIScrollBar::SetSkin(i32 mode, u32 part, const qCTexturePtr& texture, const i32 (&a)[2], const i32 (&b)[2],
                            const i32 (&border)[2], const i32 (&tiles)[2], const qCColor& colour)
{
    // The mode applies to the whole bar and is stored even when part is out of range. Part 0 is
    // the track, 1 the idle thumb and 2 the thumb while hot or dragged.
    m_eSkinMode = mode;
    if (part >= 3)
        return;
    m_aSkinTextures[part] = texture;
    for (u32 i = 0; i < 2; ++i)
    {
        m_aSkinSourceA[part][i] = a[i];
        m_aSkinSourceB[part][i] = b[i];
        m_aSkinBorder[part][i] = border[i];
        m_aSkinTiles[part][i] = tiles[i];
    }
    m_aSkinColors[part] = colour;
}

qSUIRect qCUIScrollBar::GetThumbRect() const
{
    const i32 W = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 H = m_iHeight - m_iMarginTop - m_iMarginBottom;
    // The result is relative to the client area. A track of 200 with a fraction of 0.25 gives a
    // thumb of 50, which leaves 150 to travel, so position 0.5 puts it at 75. With a fraction of 1
    // it fills the track and cannot move.
    const f32 s = GetThumbFraction();
    if (m_bVertical)
    {
        const i32 T = i32(f32(H) * s);
        return {0, i32(f32(H - T) * m_fPosition), W, T};
    }
    const i32 T = i32(f32(W) * s);
    return {i32(f32(W - T) * m_fPosition), 0, T, H};
}

void qCUIScrollBar::DrawContent(qCUiDrawer& drawer)
{
    // A bar with nothing to scroll draws nothing. The negated comparisons make a NaN fraction
    // count as fitting too.
    const bool fits = m_bFixedThumb ? !(m_fVisibleFraction < 1.0f && m_fFixedThumb < 1.0f) : !(m_fVisibleFraction < 1.0f);
    const u32 thumbPart = (m_bThumbHot || m_bDragging) ? 2 : 1;
    if (fits || (!m_aSkinTextures[0] && !m_aSkinTextures[thumbPart]))
        return;
    const qSUIRect thumb = GetThumbRect();
    const qSUIPoint c = drawer.m_oContentOrigin;
    const qSUIRect client = {c.m_iX, c.m_iY, m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom};
    const qSUIRect thumbOnScreen = {c.m_iX + thumb.m_iX, c.m_iY + thumb.m_iY, thumb.m_iWidth, thumb.m_iHeight};
    const f32 alpha = GetGlobalAlpha();
    // Mode 0 stretches one whole picture over the client area and another over the thumb, tinted
    // with the global alpha only. The other modes use the split drawing with the source, border,
    // tile and colour values from SetSkin.
    if (m_eSkinMode == 0)
    {
        static constexpr f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const qCColor white = {1.0f, 1.0f, 1.0f, alpha};
        if (m_bVertical)
        {
            drawer.UiDrawPicture(m_aSkinTextures[0], kWhole, client, white);
            drawer.UiDrawPicture(m_aSkinTextures[thumbPart], kWhole, thumbOnScreen, white);
            return;
        }
        // A horizontal bar turns its vertical artwork a quarter turn (1.5707964 radians): the
        // texture's left edge runs along the bar's top (corners top-left, top-right, bottom-right,
        // bottom-left).
        static constexpr f32 kQuarterTurn[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
        drawer.UiDrawQuad(m_aSkinTextures[0], kQuarterTurn, client, white);
        drawer.UiDrawQuad(m_aSkinTextures[thumbPart], kQuarterTurn, thumbOnScreen, white);
        return;
    }
    // The split track covers the whole window including its margins, while the thumb stays inside
    // the client area.
    const qSUIRect whole = {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth, m_iHeight};
    drawer.UiDrawSplit(m_aSkinTextures[0], m_aSkinSourceA[0], m_aSkinSourceB[0], m_aSkinBorder[0], m_aSkinTiles[0], whole,
                       qUiFaded(m_aSkinColors[0], alpha));
    drawer.UiDrawSplit(m_aSkinTextures[thumbPart], m_aSkinSourceA[thumbPart], m_aSkinSourceB[thumbPart],
                       m_aSkinBorder[thumbPart], m_aSkinTiles[thumbPart], thumbOnScreen, qUiFaded(m_aSkinColors[thumbPart], alpha));
}

void qCUIScrollBar::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    qCUIWindow::OnMouse(point, state);
    if (!IsEnabledInTree())
        return;
    const qSUIRect thumb = GetThumbRect();
    m_bThumbHot = point.m_iX > thumb.m_iX && point.m_iX <= thumb.m_iX + thumb.m_iWidth && point.m_iY > thumb.m_iY &&
                  point.m_iY <= thumb.m_iY + thumb.m_iHeight;
    const qSUIMouseState::Button& left = state.m_aButtons[qSUIMouseState::Left];
    if (left.m_uPressed && m_bThumbHot)
    {
        // Drag moves are measured from this press point and start position, not from the previous
        // event. Rounding therefore does not add up, and a pointer that ran past the end finds the
        // thumb under it again on the way back.
        m_aDragStart[0] = point.m_iX;
        m_aDragStart[1] = point.m_iY;
        m_fDragStartPosition = m_fPosition;
        m_bDragging = true;
        // With the capture the drag goes on when the pointer leaves the narrow bar.
        SetCapture();
    }
    // Handled before the move below, so the releasing event no longer changes the position.
    if (left.m_uReleased)
    {
        if (m_bDragging)
            ReleaseCapture();
        m_bDragging = false;
    }
    if (m_bDragging && left.m_uHeld)
    {
        const i32 d = m_bVertical ? point.m_iY - m_aDragStart[1] : point.m_iX - m_aDragStart[0];
        const i32 track = m_bVertical ? m_iHeight - m_iMarginTop - m_iMarginBottom : m_iWidth - m_iMarginLeft - m_iMarginRight;
        const i32 length = m_bVertical ? thumb.m_iHeight : thumb.m_iWidth;
        // A thumb as long as its track has no travel, and the division below would be by zero.
        if (d != 0 && length < track)
        {
            // On a track of 200 with a thumb of 50, a pull of 30 pixels adds 30 / 150 = 0.2 to the
            // start position.
            m_fPosition = Clamp01(m_fDragStartPosition + f32(d) / f32(track - length));
            OnChange({this, true});
        }
    }
}

void qCUIScrollBar::OnMouseLeave()
{
    qCUIWindow::OnMouseLeave();
    m_bThumbHot = false;
}

// ----------------------------------------------------------------------------------- scroll panel

qCUIScrollPanel::qCUIScrollPanel()
{
    SetMargins(0, 0, 0, 0);
}

qCUIScrollPanel::~qCUIScrollPanel()
{
    // The root's update list holds a connection to this panel, which must not outlive it.
    LeaveRootUpdates();
}

void qCUIScrollPanel::Setup(bool vertical, f32 speed, bool alignEnd, bool barHidden)
{
    m_bVerticalPanel = vertical;
    m_fScrollSpeed = speed;
    m_bAlignEnd = alignEnd;
    m_bBarHidden = barHidden;
    // The windows are made once; a second call only changes the four settings above.
    if (m_pBar)
        return;
    m_pBar = new qCUIScrollBar();
    m_pBar->SetText("ScrollBarScrollLayer");
    m_pBar->m_bVertical = vertical;
    m_pBar->m_fPosition = alignEnd ? 1.0f : 0.0f;
    // Everything counts as visible until UpdateBar has measured the content, which makes the
    // offset in ApplyPosition 0 until then.
    m_pBar->m_fVisibleFraction = 1.0f;
    m_pBar->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnBarChange>(this);
    AddChild(m_pBar);
    if (barHidden)
        m_pBar->HideNow();
    m_pMask = AddLayoutWindow();
    m_pMask->SetText("ScrollPanelMaskLayer");
    m_pMask->SetFlag(Flag_ClipChildren, true);
    m_pContent = m_pMask->AddLayoutWindow();
    m_pContent->SetText("ScrollPanelScrollingLayer");
    ArrangeChildren();
    // The panel may already be visible in a root when it is set up. Joining twice does no harm,
    // since JoinRootUpdates returns early.
    if (IsVisibleInTree())
        JoinRootUpdates();
}

qCUIWindow* qCUIScrollPanel::OnBarChange(qCUIScrollPanel* self, const qSUIChangeEvent&)
{
    self->ApplyPosition();
    return self;
}

void qCUIScrollPanel::ArrangeChildren()
{
    if (!m_pBar)
        return;
    const i32 w = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 h = m_iHeight - m_iMarginTop - m_iMarginBottom;
    // The bar takes a strip at the right or the bottom, and that strip stays reserved while the
    // bar is hidden. The content gets only its size across the scroll direction here; its length
    // is left alone, because that is what determines the scroll range.
    if (m_bVerticalPanel)
    {
        m_pBar->SetPosition(w - m_iBarThickness, 0);
        m_pBar->SetSize(m_iBarThickness, h);
        m_pMask->SetSize(w - m_iBarThickness, h);
        m_pContent->SetWidth(w - m_iBarThickness);
    }
    else
    {
        m_pBar->SetPosition(0, h - m_iBarThickness);
        m_pBar->SetSize(w, m_iBarThickness);
        m_pMask->SetSize(w, h - m_iBarThickness);
        m_pContent->SetHeight(h - m_iBarThickness);
    }
    m_pMask->SetPosition(0, 0);
}

void qCUIScrollPanel::OnResize(const qSUIRect& old)
{
    qCUIWindow::OnResize(old);
    ArrangeChildren();
}

void qCUIScrollPanel::SetThumbMode(bool fixed, u8 unit, f32 value)
{
    // Unit and value are only stored; the thumb fraction follows with the next UpdateBar.
    m_bFixedThumb = fixed;
    m_uThumbUnit = unit;
    m_fThumbValue = value;
    if (m_pBar)
        m_pBar->m_bFixedThumb = fixed;
}

f32 qCUIScrollPanel::GetContentLength() const
{
    if (!m_pContent)
        return 0.0f;
    return f32(m_bVerticalPanel ? m_pContent->m_iHeight : m_pContent->m_iWidth);
}

f32 qCUIScrollPanel::GetViewLength() const
{
    if (!m_pMask)
        return 0.0f;
    return f32(m_bVerticalPanel ? m_pMask->m_iHeight : m_pMask->m_iWidth);
}

void qCUIScrollPanel::UpdateBar()
{
    if (!m_pBar)
        return;
    const f32 content = GetContentLength();
    const f32 view = GetViewLength();
    m_oBarTween.m_fSpeed = m_fScrollSpeed;
    // The speed is scaled by the content length so that both tweens need the same time for their
    // full range: with a scroll speed of 2, a content of 1000 moves 2000 pixels per unit of dt.
    m_oContentTween.m_fSpeed = content * m_fScrollSpeed;
    // An empty content is all visible.
    const f32 visible = content > 0.0f ? view / content : 1.0f;
    f32 thumb = 0.5f;
    if (m_bFixedThumb)
        thumb = m_uThumbUnit == 1 ? (view > 0.0f ? m_fThumbValue / view : 1.0f) : view * m_fThumbValue / 100.0f;
    thumb = std::min(thumb, 1.0f);
    m_pBar->m_fFixedThumb = thumb;
    m_pBar->m_fVisibleFraction = std::min(visible, 1.0f);
    m_pBar->m_fThumbShown = m_bFixedThumb ? thumb : m_pBar->m_fVisibleFraction;
    if (!m_bAlignEnd)
        return;
    // Content that fits is pushed against the far edge: 50 in a mask of 200 starts at 150. Longer
    // content is placed again from the bar, so at position 1 its end stays in view as it grows.
    if (visible >= 1.0f)
    {
        if (m_bVerticalPanel)
            m_pContent->SetPosition(0, m_pMask->m_iHeight - m_pContent->m_iHeight);
        else
            m_pContent->SetPosition(m_pMask->m_iWidth - m_pContent->m_iWidth, 0);
    }
    else
        ApplyPosition();
}

void qCUIScrollPanel::ApplyPosition()
{
    if (!m_pBar)
        return;
    // Equals -(content - view) * position. For a view of 200 and a content of 1000 the fraction is
    // 0.2, and position 0.5 gives -400. A stale fraction gives a wrong offset, so UpdateBar has to
    // run first after a size change.
    const f32 offset = (m_pBar->m_fVisibleFraction - 1.0f) * GetContentLength() * m_pBar->m_fPosition;
    if (m_bVerticalPanel)
        m_pContent->SetPosition(0, i32(offset));
    else
        m_pContent->SetPosition(i32(offset), 0);
    OnChange({this, true});
    OnRefresh();
    NotifyMoved();
}

void qCUIScrollPanel::SetPosition(f32 x)
{
    if (!m_pBar)
        return;
    m_pBar->SetPosition(x);
    ApplyPosition();
}

void qCUIScrollPanel::ShowBar(bool shown)
{
    m_bBarHidden = !shown;
    if (m_pBar)
        m_pBar->Show(shown);
}

void qCUIScrollPanel::ScrollIntoView(f32 top, f32 bottom)
{
    if (!m_pBar)
        return;
    // top and bottom are content coordinates, and the view shows -d to V - d. With V = 200 and d =
    // -100 that is 100 to 300: a bottom of 350 needs the offset -150, a top of 50 needs -50. The
    // top is tested first, so it wins when a range sticks out on both sides. A range already in
    // view changes nothing.
    const f32 d = f32(m_bVerticalPanel ? m_pContent->m_iY : m_pContent->m_iX);
    const f32 V = GetViewLength();
    f32 offset = d;
    if (top < -d)
        offset = -top;
    else if (bottom > V - d)
        offset = V - bottom;
    else
        return;
    // A speed of 0 means jumping at once; otherwise only the tween is set up here and Animate does
    // the moving.
    if (m_oContentTween.m_fSpeed == 0.0f)
    {
        if (m_bVerticalPanel)
            m_pContent->SetPosition(0, i32(offset));
        else
            m_pContent->SetPosition(i32(offset), 0);
    }
    else
    {
        m_oContentTween.m_fCurrent = d;
        m_oContentTween.m_fTarget = offset;
    }
    const f32 range = GetContentLength() - V;
    // The bar position that belongs to the new offset: -150 in a range of 800 gives 0.1875.
    // Content no longer than the view has no range and yields 0.
    const f32 position = range > 0.0f ? std::min(-offset / range, 1.0f) : 0.0f;
    if (m_oBarTween.m_fSpeed == 0.0f)
        m_pBar->m_fPosition = position;
    else
    {
        m_oBarTween.m_fCurrent = m_pBar->m_fPosition;
        m_oBarTween.m_fTarget = position;
    }
    if (m_oContentTween.m_fSpeed != 0.0f || m_oBarTween.m_fSpeed != 0.0f)
        m_bAnimating = true;
}

void qCUIScrollPanel::Animate(f32 dt)
{
    if (!m_bAnimating || !m_pBar)
        return;
    Tween& content = m_oContentTween;
    const f32 before = std::fabs(content.m_fTarget - content.m_fCurrent);
    content.m_fCurrent = MoveTowards(content.m_fCurrent, content.m_fTarget, dt * content.m_fSpeed);
    const f32 after = std::fabs(content.m_fTarget - content.m_fCurrent);
    if (m_bVerticalPanel)
        m_pContent->SetPosition(m_pContent->m_iX, i32(content.m_fCurrent));
    else
        m_pContent->SetPosition(i32(content.m_fCurrent), m_pContent->m_iY);
    // The bar covers the same share of its remaining way.
    const f32 share = before > 0.0f ? (before - after) / before : 1.0f;
    m_oBarTween.m_fCurrent += (m_oBarTween.m_fTarget - m_oBarTween.m_fCurrent) * share;
    // Written directly, without OnChange: that would lead to ApplyPosition, which would place the
    // content from the bar while the tween is moving it.
    m_pBar->m_fPosition = m_oBarTween.m_fCurrent;
    if (content.m_fCurrent == content.m_fTarget)
        m_bAnimating = false;
}

void qCUIScrollPanel::OnMouseEvent(qSUIMouseEvent& event)
{
    qCUIWindow::OnMouseEvent(event);
    if (!m_pBar || event.m_oState.m_iWheel == 0)
        return;
    const f32 content = GetContentLength();
    if (content <= 0.0f)
        return;
    // Only the wheel's direction counts, not its amount. A step of 40 in a content of 1000 moves
    // the bar by 0.04, which in a view of 200 shifts the content by 0.04 * 800 = 32 pixels.
    const f32 step = f32(m_iWheelStep) / content;
    m_pBar->m_fPosition = Clamp01(m_pBar->m_fPosition + (event.m_oState.m_iWheel < 0 ? step : -step));
    ApplyPosition();
}

void qCUIScrollPanel::JoinRootUpdates()
{
    if (m_pUpdateRoot || !GetRoot())
        return;
    // The joined root is remembered, because GetRoot may return another one by the time the panel
    // has to disconnect.
    m_pUpdateRoot = GetRoot();
    m_pUpdateRoot->m_vUpdates.ConnectMember<&qCUIScrollPanel::Animate>(this);
}

void qCUIScrollPanel::LeaveRootUpdates()
{
    if (!m_pUpdateRoot)
        return;
    m_pUpdateRoot->m_vUpdates.RemoveMember<&qCUIScrollPanel::Animate>(this);
    m_pUpdateRoot = nullptr;
}

void qCUIScrollPanel::OnVisibilityChanged(qCUIWindow* origin)
{
    qCUIWindow::OnVisibilityChanged(origin);
    if (IsVisibleInTree())
        JoinRootUpdates();
    else
        LeaveRootUpdates();
}

void qCUIScrollPanel::OnRootChanged(qCUIDesktop* oldRoot)
{
    qCUIWindow::OnRootChanged(oldRoot);
    // Leaving comes first: JoinRootUpdates does nothing while a root is still recorded.
    LeaveRootUpdates();
    if (IsVisibleInTree())
        JoinRootUpdates();
}

// ---------------------------------------------------------------------------------- scroll window

qCUIScrollWindow::qCUIScrollWindow()
{
    // The right margin of 16 is the strip in which Render draws the bar.
    SetMargins(0, 0, 16, 16);
    SetLayouter(&qCUILayouterNull::Instance());
    m_oScroller.m_pOwner = this;
}

void qCUIScrollWindow::UpdateContentExtent()
{
    bool first = true;
    qSUIRect box = {0, 0, 0, 0};
    for (qCUIWindow* child = GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const qSUIRect r = child->GetRect();
        // The first visible child starts the box even when it has no size; later ones without a
        // size are skipped.
        if (first)
        {
            box = r;
            first = false;
            continue;
        }
        if (r.m_iWidth == 0 && r.m_iHeight == 0)
            continue;
        // Both far edges are computed before the origin moves, since they need the old origin
        // together with the old size.
        const i32 right = std::max(box.m_iX + box.m_iWidth, r.m_iX + r.m_iWidth);
        const i32 bottom = std::max(box.m_iY + box.m_iHeight, r.m_iY + r.m_iHeight);
        box.m_iX = std::min(box.m_iX, r.m_iX);
        box.m_iY = std::min(box.m_iY, r.m_iY);
        box.m_iWidth = right - box.m_iX;
        box.m_iHeight = bottom - box.m_iY;
    }
    // The extent is the far edge, not the box size, so the space before the first child counts:
    // children spanning x = 10 to 100 give a width of 100.
    m_oScroller.m_iContentWidth = box.m_iX + box.m_iWidth;
    m_oScroller.m_iContentHeight = box.m_iY + box.m_iHeight;
}

void qCUIScrollWindow::ClampScroll()
{
    const i32 cw = GetClientWidth();
    const i32 ch = GetClientHeight();
    const i32 ow = m_oScroller.m_iContentWidth;
    const i32 oh = m_oScroller.m_iContentHeight;
    // Scroll offsets are 0 or negative. A content of 500 in a client of 200 allows -300 to 0, and
    // one that fits allows only 0. The lower limit is never above 0, as std::clamp requires.
    const i32 lowX = ow > cw ? cw - ow : 0;
    const i32 lowY = oh > ch ? ch - oh : 0;
    m_iScrollX = std::clamp(m_iScrollX, lowX, 0);
    m_iScrollY = std::clamp(m_iScrollY, lowY, 0);
}

void qCUIScrollWindow::ScrollToEnd()
{
    UpdateContentExtent();
    // Deliberately too far: the clamp brings it back to the last valid offset, or to 0 when the
    // content fits.
    m_iScrollY = -m_oScroller.m_iContentHeight;
    ClampScroll();
}

namespace
{
// The thumb's size fraction of a content of height a in a client of height b (b < a).
f64 ScrollWindowThumbFraction(i32 a, i32 b)
{
    // For a = 300 and b = 200 this is 300 / 400 = 0.75. It falls towards one half as the content
    // grows, so the thumb stays longer than half of the bar. The factor 2.0 moves the sum to
    // floating point, where it cannot overflow an integer.
    return f64(a) / (2.0 * a - b);
}
} // namespace

qSUIRect qCUIScrollWindow::GetThumbRect() const
{
    const i32 a = m_oScroller.m_iContentHeight;
    const i32 b = GetClientHeight();
    if (!(b < a) || b <= 0)
        return {0, 0, 0, 0};
    const f64 f = ScrollWindowThumbFraction(a, b);
    // p is the thumb's start as a share of the bar. With a = 300, b = 200 and a scroll of -50, the
    // thumb takes 150 of 200, half of the remaining 50 is 25, and p = 0.125. In a window 216 high
    // that gives y = 27 + 2 and a height of 162 - 2.
    const f64 p = (b - std::floor(b * f)) * m_iScrollY / f64(b - a) / b;
    return {m_iWidth - 12, i32(std::floor(m_iHeight * p)) + 2, 8, i32(std::floor(m_iHeight * f)) - 2};
}

void qCUIScrollWindow::Render(qCUiDrawer& drawer)
{
    // The children are drawn first, and the bar then goes on top of them. Measuring on each render
    // lets the scroll range follow children that were moved, hidden or removed.
    qCUIWindow::Render(drawer);
    UpdateContentExtent();
    ClampScroll();
    drawer.ApplyClip();
    if (m_oScroller.m_iContentHeight > GetClientHeight())
    {
        const qSUIPoint o = drawer.m_oOrigin;
        drawer.UiFillRect({o.m_iX + m_iWidth - 16, o.m_iY, 16, m_iHeight}, GetSchemeColor(11));
        qCColor thumbColour = GetSchemeColor(12);
        if (m_oScroller.m_bGrabbed)
        {
            f32 h = 0.0f, s = 0.0f, l = 0.0f;
            RgbToHsl(thumbColour, h, s, l);
            // The colour is overwritten by the conversion back from HSL, so its alpha is saved and
            // restored around it.
            const f32 alpha = thumbColour.m_fA;
            HslToRgb(thumbColour, h, s, std::min(l + 0.1f, 1.0f));
            thumbColour.m_fA = alpha;
        }
        const qSUIRect thumb = GetThumbRect();
        drawer.UiFillRect({o.m_iX + thumb.m_iX, o.m_iY + thumb.m_iY, thumb.m_iWidth, thumb.m_iHeight}, thumbColour);
    }
    // The highlight lasts for one render; OnMouse has to set it again while the pointer is over
    // the bar or dragging.
    m_oScroller.m_bGrabbed = false;
}

void qCUIScrollWindow::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    Scroller& s = m_oScroller;
    const i32 a = s.m_iContentHeight;
    const i32 b = GetClientHeight();
    const bool taller = a > m_iHeight;
    const bool overBar = taller && point.m_iX > GetClientWidth();
    if (overBar || (taller && s.m_bDragging))
    {
        SetPlatformCursorShape(qEPlatformCursorShape::Hand);
        s.m_bGrabbed = true;
    }
    const qSUIMouseState::Button& left = state.m_aButtons[qSUIMouseState::Left];
    // Anything but a fresh press comes here, including the moves of a running drag, so the wheel
    // also works during one.
    if (!(left.m_uPressed && !s.m_bDragging))
    {
        if (state.m_iWheel != 0)
        {
            const i32 rootHeight = GetRoot() ? GetRoot()->m_iHeight : m_iHeight;
            // One wheel unit scrolls a tenth of the root's height but at most half of this window:
            // with a root of 1080 and a window of 300 that is 108 pixels. Small windows thus never
            // skip content in a single step.
            m_iScrollY += std::min(rootHeight / 10, m_iHeight / 2) * state.m_iWheel;
            s.m_bWheelUsed = true;
        }
        else
            s.m_bWheelUsed = false;
    }
    else if (overBar)
    {
        SetFocus();
        s.m_bDragging = true;
        SetCapture();
    }
    // Unlike the scroll bar control, this drag adds up the root's mouse movement event by event.
    // For a = 300, b = 200 and a window 216 high the thumb can travel 54 pixels, so a movement of
    // 10 scrolls by 10 * 100 / 54 = 18. The product is taken in 64 bits to keep it from
    // overflowing.
    if (s.m_bDragging && a > b && b > 0)
    {
        const f64 f = ScrollWindowThumbFraction(a, b);
        const i32 travel = i32(std::floor((1.0 - f) * m_iHeight));
        const i32 delta = GetRoot() ? i32(GetRoot()->m_fMouseDeltaY) : 0;
        // A window too short for the thumb to move has nothing to drag.
        if (travel > 0)
            m_iScrollY -= i32(i64(delta) * (a - b) / travel);
    }
    ClampScroll();
    // Recorded before the release ends the drag, so the releasing event still counts as used and
    // is not passed to the base class.
    const bool handled = s.m_bDragging || s.m_bWheelUsed;
    if (s.m_bDragging && left.m_uReleased)
    {
        SetPlatformCursorShape(qEPlatformCursorShape::Arrow);
        s.m_bDragging = false;
        ReleaseCapture();
    }
    if (!handled)
        qCUIWindow::OnMouse(point, state);
}
