// The drawer a window tree is walked with: a 2D drawer that also carries where the window being
// drawn sits (origin, client origin), the clip rectangle, the render target and the 2D transform.
// Rectangles go through UiFillRect / UiOutlineRect, where a size below 1 draws nothing.
#pragma once

#include "render/2dDrawer.h"
#include "render/Font.h"
#include "ui/toolkit/UIWindow.h"

class qCRenderTarget;
class qCTextStyle;
struct qSUIDragData;

// The colour with its opacity scaled, for fading windows.
inline qCColor qUiFaded(qCColor colour, f32 alpha)
{
    colour.m_fA *= alpha;
    return colour;
}

// The texture corners of cell (column, row) of an atlas of 8 columns by 4 rows, in the order
// UiDrawQuad takes them: top-left, top-right, bottom-right, bottom-left.
inline void qUiAtlasCellUv(u32 column, u32 row, f32 (&uv)[4][2])
{
    const f32 left = f32(column) / 8.0f;
    const f32 top = f32(row) / 4.0f;
    const f32 right = left + 1.0f / 8.0f;
    const f32 bottom = top + 1.0f / 4.0f;
    const f32 corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (u32 i = 0; i < 4; ++i)
    {
        uv[i][0] = corners[i][0];
        uv[i][1] = corners[i][1];
    }
}

class qCUiDrawer : public qC2dDrawer
{
public:
    explicit qCUiDrawer(qI2dRenderModule* module = nullptr) : qC2dDrawer(module) {}

    qCUInt2 GetTargetSize() const override
    {
        return qCUInt2(u32(m_rClip.m_iWidth > 0 ? m_rClip.m_iWidth : 0), u32(m_rClip.m_iHeight > 0 ? m_rClip.m_iHeight : 0));
    }

    virtual void UiFillRect(const qSUIRect& rect, const qCColor& colour);
    virtual void UiOutlineRect(const qSUIRect& rect, f32 width, const qCColor& colour);
    // A left-to-right gradient over rect.
    virtual void UiFillGradient(const qSUIRect& rect, const qCColor& left, const qCColor& right);
    // The part {u, v, width, height} (texture units) of a loaded texture over rect.
    virtual void UiDrawPicture(const qCTexturePtr& texture, const f32 part[4], const qSUIRect& rect,
                               const qCColor& colour);
    // A quad over rect with four texture coordinates (fractions: top-left, top-right, bottom-right,
    // bottom-left).
    virtual void UiDrawQuad(const qCTexturePtr& texture, const f32 (&uv)[4][2], const qSUIRect& rect, const qCColor& colour);
    // The same quad drawn with the material's shader (recorded when a command buffer is set).
    void UiDrawQuadWithMaterial(const qCTexturePtr& texture, const f32 (&uv)[4][2], const qSUIRect& rect,
                                const qCColor& colour, qCMaterial* material);
    // A nine-slice of the texture over rect: source split points a and b (texels), the left/top
    // border on the window (the right/bottom ends as far from the far edges), middle tiles (0:
    // computed from the proportions).
    virtual void UiDrawSplit(const qCTexturePtr& texture, const i32 (&a)[2], const i32 (&b)[2], const i32 (&border)[2],
                             const i32 (&tiles)[2], const qSUIRect& rect, const qCColor& colour);
    // A text laid out in the box by the style.
    virtual void UiDrawText(const qCTString<>& text, const qSUIRect& box, const qCFontPtr& font,
                            const qSTextDrawStyle& style);
    // A text set by a text style in the box: its font (else the default font), its colour faded by
    // alpha, a glyph height of its relative height times referenceHeight (the screen's height),
    // fitted to the box by its fit mode, upper-cased when it says so, aligned and justified.
    void UiDrawStyledText(const qCTString<>& text, const qSUIRect& box, const qCTextStyle& style, f32 referenceHeight,
                    f32 alpha = 1.0f);
    // The glyph scale and the text as the style sets them in the box (wrapped for WrapToBox); 0
    // without a font.
    static f32 FitTextStyle(const qCTString<>& text, const qSUIRect& box, const qCTextStyle& style, f32 referenceHeight,
                            qCTString<>& out);
    // Makes the drawer's clip rectangle the active clip.
    virtual void ApplyClip();
    // Makes the 2D transform current.
    virtual void ApplyTransform();

    // Intersection of two rectangles; empty (0 size at a's corner) when they do not meet.
    static qSUIRect Intersect(const qSUIRect& a, const qSUIRect& b);

    qSUIPoint m_oOrigin;
    qSUIPoint m_oContentOrigin;
    qSUIRect m_rClip;
    const qCRenderTarget* m_pTarget = nullptr;
    qS2dTransform m_oUiTransform;
    const void* m_pRenderOwner = nullptr;
    // Drawing a window's picture: windows whose content is opaque draw without blending.
    bool m_bUnblendOpaque = false;
};

// A control's skin part: three corners in its skin texture (texels): the outer top-left, the
// inner corner and the outer bottom-right; the far inner corner mirrors the near one's border.
struct qSUISkinPart
{
    qCInt2 m_oOuter0;
    qCInt2 m_oInner0;
    qCInt2 m_oOuter1;

    qCInt2 GetInner1() const;
};
// The part as a nine-slice over rect (borders kept at their texel size, shrunk to fit a small
// rectangle), tinted; nothing without a texture.
void DrawSkinPart(qCUiDrawer& drawer, const qCTexturePtr& skin, const qSUISkinPart& part, const qSUIRect& rect,
                  const qCColor& colour);
// The destination corners DrawSkinPart uses: outer top-left, inner top-left, inner bottom-right,
// outer bottom-right.
void GetSkinPartCorners(const qSUISkinPart& part, const qSUIRect& rect, qCVec2 (&corners)[4]);

// The drag feedback box above the pointer: the record's label and detail line on white, outlined
// dark green when the drop target under the pointer accepted the drag, else red; the record's icon
// left of the texts. Texts are measured with the font (no font measures nothing).
void DrawDragFeedback(qCUiDrawer& drawer, const qSUIDragData& drag, qSUIPoint pointer, bool accepted,
                      const qCFontPtr& font);
