// Drawing a window tree: each window draws its content, then its children back to front, each
// under the parent's client origin and, for clipping parents, the parent's clip rectangle.
#include "app/MainWindow.h"
#include "kernel/color/ColorConvert.h"
#include "render/ImRenderModule.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// r = a after b: a point goes through b first.
qS2dTransform Compose(const qS2dTransform& a, const f32* b)
{
    // Both hold the columns (a, b), (c, d), (e, f). With a moving by (10, 0) and b scaling by 2,
    // the result is scale 2 and move 10, so the point (1, 0) lands on (12, 0).
    const f32* m = a.m_aValues;
    qS2dTransform r;
    r.m_aValues[0] = m[0] * b[0] + m[2] * b[1];
    r.m_aValues[1] = m[1] * b[0] + m[3] * b[1];
    r.m_aValues[2] = m[0] * b[2] + m[2] * b[3];
    r.m_aValues[3] = m[1] * b[2] + m[3] * b[3];
    r.m_aValues[4] = m[0] * b[4] + m[2] * b[5] + m[4];
    r.m_aValues[5] = m[1] * b[4] + m[3] * b[5] + m[5];
    return r;
}

// Compares exactly: a matrix that is off by a rounding error still counts as a transform.
bool IsIdentity(const f32* t)
{
    return t[0] == 1.0f && t[1] == 0.0f && t[2] == 0.0f && t[3] == 1.0f && t[4] == 0.0f && t[5] == 0.0f;
}

qCColor WithAlpha(qCColor colour, f32 alpha)
{
    colour.m_fA = alpha;
    return colour;
}
} // namespace

// The caller sets the drawer's origin to this window's outer corner, the content origin to its
// client corner, and the clip. Origin and transform are back at their entry values on return,
// which the loop over siblings relies on.
void qCUIWindow::Render(qCUiDrawer& drawer)
{
    // An empty clip drops the whole subtree, not just this window.
    if (drawer.m_rClip.m_iWidth < 1 || drawer.m_rClip.m_iHeight < 1)
        return;
    // A bound window is drawn by its deferred render window only.
    if (m_pRenderTarget && m_pRenderTarget != drawer.m_pRenderOwner)
        return;
    drawer.ApplyClip();
    // A copy, because the changes below stay on the drawer while the children draw, so they turn
    // and move with this window.
    const qS2dTransform saved = drawer.m_oUiTransform;
    const bool rotated = m_fRotation != 0.0f;
    if (rotated)
    {
        // The pivot is the middle of the client rectangle: width 110 with side margins of 5 and a
        // content origin at x = 25 gives 100 / 2 + 25 = 75.
        const f32 cx = f32((m_iWidth - m_iMarginRight - m_iMarginLeft) / 2 + drawer.m_oContentOrigin.m_iX);
        const f32 cy = f32((m_iHeight - m_iMarginBottom - m_iMarginTop) / 2 + drawer.m_oContentOrigin.m_iY);
        const f32 c = std::cos(m_fRotation);
        const f32 s = std::sin(m_fRotation);
        // The last two values keep the pivot in place. A quarter turn (c = 0, s = 1) about (75,
        // 40) gives the offsets 115 and -35, and (75, 40) maps to (115 - 40, 75 - 35), itself
        // again.
        const f32 rotation[6] = {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
        drawer.m_oUiTransform = Compose(drawer.m_oUiTransform, rotation);
    }
    const bool transformed = rotated || !IsIdentity(m_aTransform);
    if (transformed)
    {
        // Composed last, so a point goes through the window's own matrix first, then its rotation,
        // then the transforms of its ancestors.
        drawer.m_oUiTransform = Compose(drawer.m_oUiTransform, m_aTransform);
        drawer.ApplyTransform();
    }
    // A bound draw delegate replaces DrawContent, and blending stays as it is because nothing
    // tells whether the delegate draws opaquely. The children are drawn either way.
    if (m_dDraw.IsBound())
        m_dDraw(drawer);
    else if (drawer.m_bUnblendOpaque && DrawsOpaqueClient() && GetGlobalAlpha() == 1.0f)
    {
        // Opaque: blending would give the same picture at a higher cost.
        const bool blending = drawer.IsBlending();
        drawer.SetBlending(false);
        DrawContent(drawer);
        // Restored before the children, which may need blending even when this window does not.
        drawer.SetBlending(blending);
    }
    else
        DrawContent(drawer);

    const qSUIPoint clientOrigin = {drawer.m_oOrigin.m_iX + m_iMarginLeft, drawer.m_oOrigin.m_iY + m_iMarginTop};
    // The scroll moves only the children. Their clip below starts from the unscrolled client
    // origin, so scrolled content slides under a fixed frame.
    drawer.m_oOrigin.m_iX = clientOrigin.m_iX + m_iScrollX;
    drawer.m_oOrigin.m_iY = clientOrigin.m_iY + m_iScrollY;
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
    {
        // Tests the current alpha, not the visible flag: a child whose flag is cleared is still
        // drawn while its alpha is above 0.
        if (child->m_fAlpha <= 0.0f)
            continue;
        // Uses the full window size from the client corner, so the left and top margins are cut
        // off here, while on the right and bottom the incoming clip sets the limit.
        const qSUIRect parentClip =
            qCUiDrawer::Intersect({clientOrigin.m_iX, clientOrigin.m_iY, m_iWidth, m_iHeight}, drawer.m_rClip);
        const qSUIPoint origin = drawer.m_oOrigin;
        const qSUIPoint contentOrigin = drawer.m_oContentOrigin;
        const qSUIRect clip = drawer.m_rClip;
        drawer.m_oOrigin = {origin.m_iX + child->m_iX, origin.m_iY + child->m_iY};
        drawer.m_oContentOrigin = {drawer.m_oOrigin.m_iX + child->m_iMarginLeft,
                                   drawer.m_oOrigin.m_iY + child->m_iMarginTop};
        if (HasFlag(Flag_ClipChildren))
        {
            const qSUIRect childRect = {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, child->m_iWidth,
                                        child->m_iHeight};
            const qSUIRect meet = qCUiDrawer::Intersect(parentClip, childRect);
            // A child wholly outside the clip is skipped with its subtree, even if a descendant
            // would reach back inside.
            if (meet.m_iWidth > 0 && meet.m_iHeight > 0)
            {
                // A child that does not clip gets the parent's clip instead of its own rectangle,
                // so its descendants may draw beyond its edges.
                drawer.m_rClip = child->HasFlag(Flag_ClipChildren) ? meet : parentClip;
                child->Render(drawer);
            }
        }
        else
            child->Render(drawer);
        drawer.m_rClip = clip;
        drawer.m_oOrigin = origin;
        drawer.m_oContentOrigin = contentOrigin;
    }
    // Takes back both margin and scroll, which leaves the origin the caller passed in.
    drawer.m_oOrigin = {clientOrigin.m_iX - m_iMarginLeft, clientOrigin.m_iY - m_iMarginTop};
    if (transformed)
    {
        drawer.m_oUiTransform = saved;
        drawer.ApplyTransform();
    }
}

// Looks at this window alone. CollectOpaqueRects stops at the first window that fails, so a
// rectangle is counted only when the windows above it in the walk passed too.
bool qCUIWindow::IsDrawnSteadily() const
{
    return IsVisible() && m_fAlpha == 1.0f && !m_bFadeRunning && !m_pAnim && m_fRotation == 0.0f &&
           IsIdentity(m_aTransform) && !m_pRenderTarget;
}

// Collects the opaque rectangles, then tests the grid made by their edges. For a target 100 wide,
// rectangles spanning 0 to 60 and 60 to 100 at full height cover it; if the second starts at 61,
// the cell at x = 60 is in neither and the answer is false.
bool qCUIWindow::IsCoveredOpaquely() const
{
    const qCUIManager* manager = GetUIManager();
    if (!manager || !manager->IsInitialised())
        return false;
    const qSUIPoint at = GetPositionInRoot();
    const qSUIRect target = {at.m_iX, at.m_iY, m_iWidth, m_iHeight};
    if (target.m_iWidth < 1 || target.m_iHeight < 1)
        return false;
    std::vector<qSUIRect> opaque;
    CollectOpaqueRects(at, target, target, opaque);
    if (opaque.empty())
        return false;
    // The union covers the target when every cell between the rectangles' edges lies in one.
    std::vector<i32> xs = {target.m_iX, target.m_iX + target.m_iWidth};
    std::vector<i32> ys = {target.m_iY, target.m_iY + target.m_iHeight};
    for (const qSUIRect& r : opaque)
    {
        xs.push_back(r.m_iX);
        xs.push_back(r.m_iX + r.m_iWidth);
        ys.push_back(r.m_iY);
        ys.push_back(r.m_iY + r.m_iHeight);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j)
        {
            // No edge runs through a cell, so its top left corner stands for all of it.
            const i32 x = xs[i], y = ys[j];
            if (x < target.m_iX || x >= target.m_iX + target.m_iWidth || y < target.m_iY ||
                y >= target.m_iY + target.m_iHeight)
                continue;
            bool inside = false;
            for (const qSUIRect& r : opaque)
                if (x >= r.m_iX && x < r.m_iX + r.m_iWidth && y >= r.m_iY && y < r.m_iY + r.m_iHeight)
                {
                    inside = true;
                    break;
                }
            if (!inside)
                return false;
        }
    return true;
}

// Must follow the same geometry and skips as Render. A rectangle reported here but not drawn there
// could make IsCoveredOpaquely answer true over a gap; one left out can only make it answer false.
void qCUIWindow::CollectOpaqueRects(qSUIPoint origin, const qSUIRect& clip, const qSUIRect& target,
                                    std::vector<qSUIRect>& opaque) const
{
    // Render's geometry: the client rectangle under the clip, children under the client origin
    // moved by the scroll, clipped by clipping parents.
    if (clip.m_iWidth < 1 || clip.m_iHeight < 1 || !IsDrawnSteadily())
        return;
    // What a draw delegate paints is unknown, so such a window adds no rectangle, but its children
    // are still walked.
    if (!m_dDraw.IsBound() && DrawsOpaqueClient())
    {
        // Leaves out all four margins, since DrawsOpaqueClient promises nothing about the frame
        // around the client area.
        const qSUIRect client = {origin.m_iX + m_iMarginLeft, origin.m_iY + m_iMarginTop,
                                 m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom};
        const qSUIRect drawn = qCUiDrawer::Intersect(qCUiDrawer::Intersect(client, clip), target);
        // A cell count that stays small: a tree of many opaque windows is simply not a cover.
        constexpr size_t kMaxRects = 32;
        // 32 rectangles give at most 66 distinct edges per axis, so 65 x 65 = 4225 cells. Further
        // rectangles are dropped, which can only turn a true answer into false.
        if (drawn.m_iWidth > 0 && drawn.m_iHeight > 0 && opaque.size() < kMaxRects)
            opaque.push_back(drawn);
    }
    const qSUIPoint clientOrigin = {origin.m_iX + m_iMarginLeft, origin.m_iY + m_iMarginTop};
    const qSUIPoint childBase = {clientOrigin.m_iX + m_iScrollX, clientOrigin.m_iY + m_iScrollY};
    const qSUIRect parentClip = qCUiDrawer::Intersect({clientOrigin.m_iX, clientOrigin.m_iY, m_iWidth, m_iHeight}, clip);
    for (const qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
    {
        if (child->m_fAlpha <= 0.0f)
            continue;
        const qSUIPoint at = {childBase.m_iX + child->m_iX, childBase.m_iY + child->m_iY};
        qSUIRect childClip = clip;
        if (HasFlag(Flag_ClipChildren))
        {
            const qSUIRect meet = qCUiDrawer::Intersect(parentClip, {at.m_iX, at.m_iY, child->m_iWidth, child->m_iHeight});
            if (meet.m_iWidth < 1 || meet.m_iHeight < 1)
                continue;
            // The same choice as in Render: the narrowed clip only for a child that clips its own
            // children.
            childClip = child->HasFlag(Flag_ClipChildren) ? meet : parentClip;
        }
        child->CollectOpaqueRects(at, childClip, target, opaque);
    }
}

void qCUIWindow::DrawContent(qCUiDrawer& drawer)
{
    DrawFrame(drawer, m_iFrameStyle, 0.0f);
}

void qCUIWindow::DrawFrame(qCUiDrawer& drawer, i32 style, f32 alpha)
{
    // An explicit 0 therefore cannot be used to draw an invisible frame.
    if (alpha == 0.0f)
        alpha = GetGlobalAlpha();
    const qSUIPoint o = drawer.m_oOrigin;
    // Only style 0 applies the alpha. The others take their scheme colours without it, and a style
    // not listed draws nothing.
    switch (style)
    {
    case 0:
    {
        qCColor colour = GetSchemeColor(0);
        colour.m_fA *= alpha;
        drawer.UiFillRect({o.m_iX, o.m_iY, m_iWidth, m_iHeight}, colour);
        break;
    }
    case 3:
    case 4:
    {
        const u32 fill = style == 3 ? 26 : 0;
        const u32 line = style == 3 ? 27 : 1;
        drawer.UiFillRect({o.m_iX, o.m_iY, m_iWidth, m_iHeight}, WithAlpha(GetSchemeColor(fill), 1.0f));
        drawer.UiOutlineRect({o.m_iX, o.m_iY, m_iWidth, m_iHeight}, 2.0f, GetSchemeColor(line));
        break;
    }
    case 5:
        // Fill and outline end on the same right and bottom edges: at width 100 the fill spans 0
        // to 99 and the outline 1 to 99.
        drawer.UiFillRect({o.m_iX, o.m_iY, m_iWidth - 1, m_iHeight - 1}, GetSchemeColor(4));
        drawer.UiOutlineRect({o.m_iX + 1, o.m_iY, m_iWidth - 2, m_iHeight - 1}, 0.5f, GetSchemeColor(1));
        break;
    case 6:
        // Starts two pixels lower than style 5. At height 20 the fill spans 2 to 19 and the
        // outline 2 to 18.
        drawer.UiFillRect({o.m_iX, o.m_iY + 2, m_iWidth - 1, m_iHeight - 3}, GetSchemeColor(3));
        drawer.UiOutlineRect({o.m_iX + 1, o.m_iY + 2, m_iWidth - 2, m_iHeight - 4}, 0.5f, GetSchemeColor(1));
        break;
    default:
        break;
    }
}

void qCUIWindow::RenderRootWith(qCUiDrawer& drawer, const qCRenderTarget* target, const qIRenderWindow* renderWindow)
{
    const qCUIManager* manager = GetUIManager();
    if (!manager || !manager->IsInitialised() || m_fAlpha <= 0.0f)
        return;
    // The root's own position is the starting origin, and its rectangle is the outermost clip for
    // the tree.
    const qSUIPoint at = GetPositionInRoot();
    drawer.m_oOrigin = at;
    drawer.m_oContentOrigin = {at.m_iX + m_iMarginLeft, at.m_iY + m_iMarginTop};
    drawer.m_rClip = {at.m_iX, at.m_iY, m_iWidth, m_iHeight};
    drawer.m_pTarget = target;
    // Only a window's picture: drawing into a command list or a texture keeps every blend.
    drawer.m_bUnblendOpaque = renderWindow && !target;
    Render(drawer);
    // The drawer may be the caller's, and the overlays below use it too, so the setting must not
    // outlast the tree.
    drawer.m_bUnblendOpaque = false;
    // The last window's quads are drawn under its clip before it goes.
    drawer.Flush();
    drawer.ResetClipRect();
    drawer.m_rClip = {0, 0, m_iWidth, m_iHeight};
    // Overlays belong to the first desktop only; the comparison is also what makes the cast to a
    // desktop valid.
    if (manager->GetDesktop(0) == this)
    {
        static_cast<qCUIDesktop*>(this)->m_vOverlays.Invoke(drawer);
        if (qCImRenderModule* immediate = qCImRenderModule::GetInstance())
            immediate->CallOverlayCallbacks(drawer);
    }
    // With several render windows, only the focused one shows the drag box, at its own cursor.
    if (renderWindow && renderWindow->HasFocus() && !manager->m_oDrag.IsEmpty())
    {
        // The overlays had the same drawer, so the clip is reset again to keep it from cutting the
        // box.
        drawer.ResetClipRect();
        DrawDragFeedback(drawer, manager->m_oDrag, {renderWindow->m_iCursorX, renderWindow->m_iCursorY},
                         manager->m_bDropAccepted, manager->GetDefaultFont());
    }
    // Sends out what the overlays and the drag box added since the first flush.
    drawer.Flush();
}

void qCUIWindow::RenderRoot(const qCRenderTarget* target, const qIRenderWindow* renderWindow,
                            qCRenderCommandBuffer* commandList)
{
    qCUiDrawer drawer;
    drawer.SetCommandBuffer(commandList);
    RenderRootWith(drawer, target, renderWindow);
}

// The box stands on the pointer, its lower left corner at the pointer position. Without a font
// both sizes stay 0 and the box is 20 by 20.
void DrawDragFeedback(qCUiDrawer& drawer, const qSUIDragData& drag, qSUIPoint pointer, bool accepted,
                      const qCFontPtr& font)
{
    qCVec2 label(0.0f, 0.0f);
    qCVec2 detail(0.0f, 0.0f);
    if (font)
    {
        if (!drag.m_sLabel.IsEmpty())
            label = qCFont::MeasureText(*font, drag.m_sLabel.CStr(), 1.0f);
        if (!drag.m_sDetail.IsEmpty())
            detail = qCFont::MeasureText(*font, drag.m_sDetail.CStr(), 1.0f);
    }
    const i32 w = i32(label.m_fX > detail.m_fX ? label.m_fX : detail.m_fX);
    const i32 h2 = i32(detail.m_fY);
    // For a pointer at (100, 200), a label 60 wide and a detail 80 wide and 14 high, the box is
    // 100 by 34 with its top at 166 and its bottom at 200. The fixed 20 in the height is the row
    // for icon and label.
    const qSUIRect box = {pointer.m_iX, pointer.m_iY - h2 - 20, w + 20, h2 + 20};
    drawer.UiFillRect(box, {1.0f, 1.0f, 1.0f, 1.0f});
    drawer.UiOutlineRect(box, 2.0f, accepted ? qCColor(0.0f, 0.5f, 0.0f, 1.0f) : qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    if (drag.m_oIcon)
    {
        static constexpr f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        drawer.UiDrawPicture(drag.m_oIcon, kWhole, {pointer.m_iX + 2, pointer.m_iY - h2 - 18, 16, 16}, {1.0f, 1.0f, 1.0f, 1.0f});
    }
    // The text starts 18 to the right, past the 2 pixel inset and the 16 pixel icon, whether or
    // not there is an icon.
    const qCVec2 text(f32(pointer.m_iX + 18), f32(pointer.m_iY - h2 - 18));
    drawer.DrawTextWithFont(drag.m_sLabel, text, {0.0f, 0.0f, 0.0f, 1.0f}, font, 1.0f);
    // The detail goes one label height lower; an empty label measures 0, so the detail then takes
    // the first row.
    if (!drag.m_sDetail.IsEmpty())
        drawer.DrawTextWithFont(drag.m_sDetail, qCVec2(text.m_fX, text.m_fY + label.m_fY), {0.25f, 0.25f, 0.25f, 1.0f}, font, 1.0f);
}
