/*
 * Measures windows from their children and places those children, with one strategy per class.
 * GetLayoutSize asks a child's own layouter for its content, and the stack, row, column and flow
 * layouters call it for their children in turn, so measuring runs down the tree. The vertical
 * stack and the rows position through Place, which carries the layout further down by way of
 * Recurse; equal columns and flows set their children directly. Layouters hold no window data, so
 * one instance serves many windows, while m_rPrevRect on the window brings the old bounds to the
 * anchor layout.
 */
#include "ui/toolkit/UILayouters.h"

#include <algorithm>
#include <cstdint>

namespace
{
// A maximum of 0 or below means no limit: Limit(120, 0) is 120, Limit(120, 100) is 100.
i32 Limit(i32 value, i32 maximum)
{
    return maximum > 0 ? std::min(value, maximum) : value;
}

// Sizes a child placed by a layouter: its auto flags stay, its own children follow.
void Place(qCUIWindow& child, i32 x, i32 y, i32 width, i32 height)
{
    child.SetPosition(x, y);
    // The old size is stored before the new one is written because the anchor layout, reached
    // through Recurse, works from the difference: growing from 100 to 130 wide shifts the right
    // edge by 30.
    child.m_rPrevRect.m_iWidth = child.m_iWidth;
    child.m_rPrevRect.m_iHeight = child.m_iHeight;
    child.m_iWidth = width;
    child.m_iHeight = height;
    qIUILayouter::Recurse(child);
    // Once the children have followed, old and current bounds are made equal, so a later anchor
    // layout does not apply the same change again.
    child.m_rPrevRect = child.GetRect();
}

// Not held at 0: margins of 30 and 30 in a window 50 wide give -10.
i32 ClientWidth(const qCUIWindow& w)
{
    return w.m_iWidth - w.m_iMarginRight - w.m_iMarginLeft;
}

i32 ClientHeight(const qCUIWindow& w)
{
    return w.m_iHeight - w.m_iMarginBottom - w.m_iMarginTop;
}
} // namespace

// An auto axis takes the measured content plus the child's margins, and the own clamp can then
// only raise it: content 80 with margins 5 and 5 gives 90, and a clamp of 100 makes it 100. A
// child already 300 wide without auto width stays 300.
qSUIPoint qIUILayouter::GetLayoutSize(qCUIWindow& child)
{
    qSUIPoint size = {child.m_iWidth, child.m_iHeight};
    if (child.HasFlag(qCUIWindow::Flag_AutoWidth | qCUIWindow::Flag_AutoHeight))
    {
        const qSUIPoint content = child.GetLayouter()->ComputeMinSize(child);
        if (child.HasFlag(qCUIWindow::Flag_AutoWidth))
            size.m_iX = content.m_iX + child.m_iMarginLeft + child.m_iMarginRight;
        if (child.HasFlag(qCUIWindow::Flag_AutoHeight))
            size.m_iY = content.m_iY + child.m_iMarginTop + child.m_iMarginBottom;
    }
    const qSUIPoint own = GetOwnClamp(child);
    size.m_iX = std::max(size.m_iX, own.m_iX);
    size.m_iY = std::max(size.m_iY, own.m_iY);
    return size;
}

// The maximum is applied last and so beats the minimum: content 120, minimum 50 and maximum 100
// give 100, and a minimum of 150 would still give 100.
qSUIPoint qIUILayouter::GetOwnClamp(qCUIWindow& window)
{
    const i32 preferredW = std::max(window.m_iContentWidth, window.m_iMinWidth);
    const i32 preferredH = std::max(window.m_iContentHeight, window.m_iMinHeight);
    return {Limit(std::max(window.m_iMinWidth, preferredW), window.m_iMaxWidth),
            Limit(std::max(window.m_iMinHeight, preferredH), window.m_iMaxHeight)};
}

void qIUILayouter::Recurse(qCUIWindow& child)
{
    if (child.HasState(qCUIWindow::State_Closing | qCUIWindow::State_LayoutSuspended))
        return;
    // Called before the child's layouter runs, so an override sees the grandchildren where they
    // stood before this pass.
    child.OnLayoutDone();
    child.GetLayouter()->Layout(child);
}

// ------------------------------------------------------------------------------------- anchors

qCUILayouterNull& qCUILayouterNull::Instance()
{
    static qCUILayouterNull instance;
    return instance;
}

// Hands back the current client area, so an auto-sized window keeps its size unless its clamp
// raises it: 100 wide with margins 5 and 5 reports 90, and GetLayoutSize adds the 10 back.
qSUIPoint qCUILayouterNull::ComputeMinSize(qCUIWindow& window) const
{
    return {ClientWidth(window), ClientHeight(window)};
}

namespace
{
// Sums of pixel coordinates, held to the i32 range: data may place windows anywhere.
i32 SaturatedSum(i64 value)
{
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : i32(value));
}
} // namespace

void qCUILayouterNull::Layout(qCUIWindow& window) const
{
    const qSUIRect& prev = window.m_rPrevRect;
    // Far edges are compared, not sizes: x 10 and width 100 against an old x 10 and width 80 give
    // 20, and so does a pure move by 20 while the old rectangle holds the former position. The i64
    // sums cannot overflow before they are clamped.
    const i32 a = SaturatedSum((i64(window.m_iX) + window.m_iWidth) - (i64(prev.m_iX) + prev.m_iWidth));
    const i32 b = SaturatedSum((i64(window.m_iY) + window.m_iHeight) - (i64(prev.m_iY) + prev.m_iHeight));
    if (a == 0 && b == 0)
        return;
    // Hidden children are adjusted too: the change is applied as a difference, so a child skipped
    // now would be out of place when shown.
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        const u32 anchor = child->m_uAnchor;
        if (!anchor)
            continue;
        const bool right = anchor & qCUIWindow::Anchor_Right;
        const bool left = anchor & qCUIWindow::Anchor_Left;
        // With a = 20 and b = 0, a child at x 50 and 30 wide moves to x 70 when anchored right
        // only, and grows to 50 wide when anchored left and right.
        const bool stretchW = a != 0 && right && left;
        const bool moveX = a != 0 && right && !left;
        i32 width = child->m_iWidth;
        i32 height = child->m_iHeight;
        i32 x = child->m_iX;
        if (stretchW)
            width = SaturatedSum(i64(width) + a);
        if (moveX)
            x = SaturatedSum(i64(x) + a);
        if ((anchor & qCUIWindow::Anchor_Bottom) && b != 0)
        {
            if (anchor & qCUIWindow::Anchor_Top)
                height = SaturatedSum(i64(height) + b);
            else
                child->SetPosition(x, SaturatedSum(i64(child->m_iY) + b));
        }
        else if (moveX)
            child->SetPosition(x, child->m_iY);
        if (width != child->m_iWidth || height != child->m_iHeight)
            child->SetSize(width, height);
    }
}

qCUILayouterBoundChildren& qCUILayouterBoundChildren::Instance()
{
    static qCUILayouterBoundChildren instance;
    return instance;
}

// Takes the children's current positions and sizes without measuring them; the inherited anchor
// Layout does not rearrange them either.
qSUIPoint qCUILayouterBoundChildren::ComputeMinSize(qCUIWindow& window) const
{
    const qSUIPoint own = GetOwnClamp(window);
    qSUIPoint size = {std::max(own.m_iX, 0), std::max(own.m_iY, 0)};
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        // A child at x 10, 50 wide, with side spacings 2 and 3 reaches to 65. One lying wholly
        // left of 0 adds nothing, as the size starts at 0 or above.
        size.m_iX = std::max(size.m_iX, child->m_iX + child->m_iWidth + child->m_iSpacingLeft + child->m_iSpacingRight);
        size.m_iY = std::max(size.m_iY, child->m_iY + child->m_iHeight + child->m_iSpacingTop + child->m_iSpacingBottom);
    }
    return size;
}

// -------------------------------------------------------------------------------- vertical stack

qCUILayouterVertMini& qCUILayouterVertMini::Instance()
{
    static qCUILayouterVertMini instance;
    return instance;
}

// Heights add up while the widest child sets the width: children 20 and 30 high with spacings of 2
// above and below give 24 + 34 = 58.
qSUIPoint qCUILayouterVertMini::ComputeMinSize(qCUIWindow& window) const
{
    qSUIPoint size;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const qSUIPoint s = GetLayoutSize(*child);
        size.m_iX = std::max(size.m_iX, child->m_iSpacingLeft + child->m_iSpacingRight + s.m_iX);
        size.m_iY += child->m_iSpacingTop + child->m_iSpacingBottom + s.m_iY;
    }
    const qSUIPoint own = GetOwnClamp(window);
    size.m_iX = std::max(size.m_iX, window.m_iMarginLeft + window.m_iMarginRight + own.m_iX);
    size.m_iY = std::max(size.m_iY, window.m_iMarginTop + window.m_iMarginBottom + own.m_iY);
    return size;
}

// The window's height is not consulted, so a stack taller than the window runs past its bottom
// instead of shrinking.
void qCUILayouterVertMini::Layout(qCUIWindow& window) const
{
    i32 y = 0;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const i32 height = GetLayoutSize(*child).m_iY;
        const i32 width = ClientWidth(window) - child->m_iSpacingRight - child->m_iSpacingLeft;
        Place(*child, child->m_iSpacingLeft, y + child->m_iSpacingTop, width, height);
        // Spacings of neighbours add up: a first child 20 high with 2 above and below moves y to
        // 24, and the next one, also with 2 above, starts at 26.
        y += child->m_iSpacingTop + height + child->m_iSpacingBottom;
    }
}

// ------------------------------------------------------------------------------------------ rows

qCUILayouterHorzMini& qCUILayouterHorzMini::Instance(u32 which)
{
    // A first value of -1 matches no child index, so those rows run from the left throughout. The
    // entries are shared and their fields public: changing one changes it for every window that
    // uses it.
    static qCUILayouterHorzMini instances[] = {
        {-1, INT_MAX}, {-1, -1}, {-1, -2}, {-1, 0}, {-1, 1}, {-1, 2}, {1, 0},
    };
    // Numbers past the table, including a negative one wrapped to u32, fall back to the plain row.
    return instances[which < 7 ? which : 0];
}

qSUIPoint qCUILayouterHorzMini::ComputeMinSize(qCUIWindow& window) const
{
    qSUIPoint size;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const qSUIPoint s = GetLayoutSize(*child);
        size.m_iX += child->m_iSpacingLeft + child->m_iSpacingRight + s.m_iX;
        size.m_iY = std::max(size.m_iY, child->m_iSpacingTop + child->m_iSpacingBottom + s.m_iY);
    }
    const qSUIPoint own = GetOwnClamp(window);
    size.m_iX = std::max(size.m_iX, window.m_iMarginLeft + window.m_iMarginRight + own.m_iX);
    size.m_iY = std::max(size.m_iY, window.m_iMarginTop + window.m_iMarginBottom + own.m_iY);
    return size;
}

void qCUILayouterHorzMini::Layout(qCUIWindow& window) const
{
    const i32 availableH = ClientHeight(window);
    i32 extra = 0;
    // The free width, held at 0 when the children need more than there is: 200 available against
    // 150 needed gives 50.
    if (m_iFillIndex != INT_MAX)
        extra = std::max(ClientWidth(window) - ComputeMinSize(window).m_iX, 0);
    const i32 count = i32(window.GetChildCount());
    i32 x = 0;
    bool forward = true;
    i32 i = 0;
    // The index counts hidden children as well, so the configured positions stay on the same child
    // whatever is hidden before it.
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext(), ++i)
    {
        if (!child->IsVisible())
            continue;
        qSUIPoint s = GetLayoutSize(*child);
        if (i == m_iRightAlignedFrom)
        {
            // From here the row runs leftwards, so this child ends up rightmost. In a width of 200
            // with spacings of 1, a child 30 wide lands at 200 - 31 = 169, and one 40 wide after
            // it at 168 - 41 = 127.
            x = ClientWidth(window) - (child->m_iSpacingRight + s.m_iX);
            forward = false;
        }
        else if (forward)
            x += child->m_iSpacingLeft;
        else
            x -= child->m_iSpacingRight + s.m_iX;
        // A negative index counts from the end: -2 with 5 children is index 3. The width is added
        // after x is settled, so the child grows to the right; it has to be one laid from the
        // left, as in every shared row.
        if (m_iFillIndex != INT_MAX &&
            ((m_iFillIndex >= 0 && i == m_iFillIndex) || (m_iFillIndex < 0 && i == m_iFillIndex + count)))
            s.m_iX += extra;
        const i32 half = (availableH - s.m_iY) / 2;
        Place(*child, x, child->m_iSpacingTop + half, s.m_iX, s.m_iY - child->m_iSpacingTop - child->m_iSpacingBottom);
        if (forward)
            x += child->m_iSpacingRight + s.m_iX;
        else
            x -= child->m_iSpacingLeft;
    }
}

// ------------------------------------------------------------------------------- equal columns

qCUILayouterHorzEqual& qCUILayouterHorzEqual::Instance()
{
    static qCUILayouterHorzEqual instance;
    return instance;
}

// Sized for cells as wide as the widest child: three visible children, the widest 40, need 120.
qSUIPoint qCUILayouterHorzEqual::ComputeMinSize(qCUIWindow& window) const
{
    qSUIPoint size;
    i32 widest = 0;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const qSUIPoint s = GetLayoutSize(*child);
        widest = std::max(widest, s.m_iX);
        size.m_iY = std::max(size.m_iY, child->m_iSpacingTop + child->m_iSpacingBottom + s.m_iY);
    }
    size.m_iX = widest * i32(window.GetChildCount());
    const qSUIPoint own = GetOwnClamp(window);
    size.m_iX = std::max(size.m_iX, window.m_iMarginLeft + window.m_iMarginRight + own.m_iX);
    size.m_iY = std::max(size.m_iY, window.m_iMarginTop + window.m_iMarginBottom + own.m_iY);
    return size;
}

void qCUILayouterHorzEqual::Layout(qCUIWindow& window) const
{
    const i32 count = i32(window.GetChildCount());
    // Without this an empty window would divide by zero below.
    if (count == 0)
        return;
    // Integer division leaves the remainder unused at the right: 100 over 3 children gives cells
    // of 33 and 1 pixel over.
    const i32 cell = ClientWidth(window) / count;
    i32 x = 0;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        child->SetPosition(x + child->m_iSpacingLeft, child->m_iSpacingTop);
        // The size goes straight into the fields rather than through Place, so the child's own
        // layouter is not run from here.
        child->m_iHeight = ClientHeight(window) - child->m_iSpacingBottom - child->m_iSpacingTop;
        child->m_iWidth = cell - child->m_iSpacingRight - child->m_iSpacingLeft;
        x += cell;
    }
}

// ------------------------------------------------------------------------------------- flows

qCUILayouterHorzFlow& qCUILayouterHorzFlow::Instance()
{
    static qCUILayouterHorzFlow instance;
    return instance;
}

// Plays the wrapping through without moving anything: with 100 available, three children of 40 x
// 20 form rows 80 and 40 wide, so the result is 80 x 40 unless the own clamp is larger.
qSUIPoint qCUILayouterHorzFlow::ComputeMinSize(qCUIWindow& window) const
{
    // The area the wrapped rows cover.
    const i32 available = ClientWidth(window);
    i32 rowY = 0, rowH = 0, x = 0, widest = 0;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const qSUIPoint s = GetLayoutSize(*child);
        const i32 d = child->m_iSpacingLeft + child->m_iSpacingRight + s.m_iX;
        const i32 e = child->m_iSpacingTop + child->m_iSpacingBottom + s.m_iY;
        // The x > 0 test keeps a child wider than the whole area on the still empty row instead of
        // opening another.
        if (x > 0 && x + d > available)
        {
            rowY += rowH;
            rowH = 0;
            x = 0;
        }
        rowH = std::max(rowH, e);
        x += d;
        widest = std::max(widest, x);
    }
    const qSUIPoint own = GetOwnClamp(window);
    return {std::max(widest, own.m_iX), std::max(rowY + rowH, own.m_iY)};
}

// Sets positions only: children keep the size they have, even where GetLayoutSize measured a
// larger one.
void qCUILayouterHorzFlow::Layout(qCUIWindow& window) const
{
    const i32 available = ClientWidth(window);
    i32 rowY = 0, rowH = 0, x = 0;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const qSUIPoint s = GetLayoutSize(*child);
        const i32 d = child->m_iSpacingLeft + child->m_iSpacingRight + s.m_iX;
        const i32 e = child->m_iSpacingTop + child->m_iSpacingBottom + s.m_iY;
        rowH = std::max(rowH, e);
        if (x + d > available)
        {
            rowY += rowH;
            // The wrapping child is the first of the new row, so the row height restarts at its
            // height rather than at 0.
            rowH = e;
            x = 0;
        }
        child->SetPosition(x + child->m_iSpacingLeft, rowY + child->m_iSpacingTop);
        x += d;
    }
}

qCUILayouterVertFlow& qCUILayouterVertFlow::Instance()
{
    static qCUILayouterVertFlow instance;
    return instance;
}

// Fills columns downwards: in a window 100 high, three children 30 wide and 40 high stack two to
// 80, the third opens a second column, and the result is 60 x 80 unless the own clamp with margins
// is larger.
qSUIPoint qCUILayouterVertFlow::ComputeMinSize(qCUIWindow& window) const
{
    const i32 available = window.m_iHeight;
    i32 colX = 0, colW = 0, y = 0, tallest = 0;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const qSUIPoint s = GetLayoutSize(*child);
        const i32 d = child->m_iSpacingTop + child->m_iSpacingBottom + s.m_iY;
        const i32 e = child->m_iSpacingLeft + child->m_iSpacingRight + s.m_iX;
        if (y > 0 && y + d > available)
        {
            colX += colW;
            colW = 0;
            y = 0;
        }
        colW = std::max(colW, e);
        y += d;
        // Kept apart from y, which restarts at 0 with each column.
        tallest = std::max(tallest, y);
    }
    const qSUIPoint own = GetOwnClamp(window);
    return {std::max(colX + colW, window.m_iMarginLeft + window.m_iMarginRight + own.m_iX),
            std::max(tallest, window.m_iMarginTop + window.m_iMarginBottom + own.m_iY)};
}

// In the example of ComputeMinSize the children land at (0, 0), (0, 40) and (30, 0), their sizes
// untouched.
void qCUILayouterVertFlow::Layout(qCUIWindow& window) const
{
    i32 colX = 0, colW = 0, y = 0;
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
    {
        if (!child->IsVisible())
            continue;
        const qSUIPoint s = GetLayoutSize(*child);
        const i32 d = child->m_iSpacingTop + child->m_iSpacingBottom + s.m_iY;
        const i32 e = child->m_iSpacingLeft + child->m_iSpacingRight + s.m_iX;
        colW = std::max(colW, e);
        if (y + d > window.m_iHeight)
        {
            colX += colW;
            // The new column already holds this child, so its width starts there.
            colW = e;
            y = 0;
        }
        child->SetPosition(colX + child->m_iSpacingLeft, y + child->m_iSpacingTop);
        y += d;
    }
}
