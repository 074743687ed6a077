/*
 * Puts the window toolkit's integer rectangles onto the float-based 2D drawer underneath. The
 * picture, quad and split calls scale or pass source corners in texels, while the material quad
 * keeps fractions and goes straight to the command buffer or the render module. Styled text is
 * first fitted by FitTextStyle, which returns the scale and the final string, and is then laid out
 * by UiDrawText. Skin parts are nine-slices whose inner corners are derived from one stored
 * border.
 */
#include "ui/toolkit/UIDrawer.h"

#include "kernel/text/Unicode.h"
#include "render/Material.h"
#include "render/RenderCommand.h"
#include "render/TextLayout.h"
#include "ui/elements/ElementStyle.h"

#include <algorithm>

void qCUiDrawer::UiFillRect(const qSUIRect& rect, const qCColor& colour)
{
    if (rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    FillRect(qCVec2(f32(rect.m_iX), f32(rect.m_iY)), qCVec2(f32(rect.m_iWidth), f32(rect.m_iHeight)), colour);
}

void qCUiDrawer::UiOutlineRect(const qSUIRect& rect, f32 width, const qCColor& colour)
{
    if (rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    DrawRectOutline(qCVec2(f32(rect.m_iX), f32(rect.m_iY)), qCVec2(f32(rect.m_iWidth), f32(rect.m_iHeight)), width,
                    colour);
}

void qCUiDrawer::UiFillGradient(const qSUIRect& rect, const qCColor& left, const qCColor& right)
{
    if (rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    // The colours go by corner, two for the left edge and two for the right, which makes the blend
    // horizontal.
    const qCColor colours[4] = {left, left, right, right};
    FillRectGradient(qCVec2(f32(rect.m_iX), f32(rect.m_iY)), qCVec2(f32(rect.m_iWidth), f32(rect.m_iHeight)), colours);
}

void qCUiDrawer::UiDrawPicture(const qCTexturePtr& texture, const f32 part[4], const qSUIRect& rect,
                               const qCColor& colour)
{
    if (!texture || !texture->HasSize() || rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    const f32 w = f32(texture->GetWidth());
    const f32 h = f32(texture->GetHeight());
    // part holds an origin and a size in fractions, but DrawQuad wants two corners in texels. On a
    // 256 x 128 texture {0.5, 0, 0.25, 1} becomes (128, 0) to (192, 128).
    DrawQuad(texture, qCVec2(part[0] * w, part[1] * h), qCVec2((part[0] + part[2]) * w, (part[1] + part[3]) * h),
             qCVec2(f32(rect.m_iX), f32(rect.m_iY)),
             qCVec2(f32(rect.m_iX + rect.m_iWidth), f32(rect.m_iY + rect.m_iHeight)), colour);
}

void qCUiDrawer::UiDrawQuad(const qCTexturePtr& texture, const f32 (&uv)[4][2], const qSUIRect& rect,
                            const qCColor& colour)
{
    if (!texture || !texture->HasSize() || rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    const f32 w = f32(texture->GetWidth());
    const f32 h = f32(texture->GetHeight());
    // The four corners are scaled separately, so the picture can be turned or mirrored within the
    // upright rectangle by reordering uv.
    DrawQuad(texture, qCVec2(uv[0][0] * w, uv[0][1] * h), qCVec2(uv[1][0] * w, uv[1][1] * h),
             qCVec2(uv[2][0] * w, uv[2][1] * h), qCVec2(uv[3][0] * w, uv[3][1] * h), qCVec2(f32(rect.m_iX), f32(rect.m_iY)),
             qCVec2(f32(rect.m_iX + rect.m_iWidth), f32(rect.m_iY + rect.m_iHeight)), colour);
}

void qCUiDrawer::UiDrawQuadWithMaterial(const qCTexturePtr& texture, const f32 (&uv)[4][2], const qSUIRect& rect,
                                        const qCColor& colour, qCMaterial* material)
{
    if (!material || !texture || !texture->HasSize() || rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    // What was batched before it is drawn first, so the order stays.
    Flush();
    qS2dSimpleQuad quad;
    // The coordinates stay fractions here, unlike in UiDrawQuad, which scales them to texels.
    for (u32 i = 0; i < 4; ++i)
        quad.m_avTexCoords[i] = qCVec2(uv[i][0], uv[i][1]);
    // This quad does not pass through DrawQuad, so the drawer's transform is applied to its
    // corners by hand.
    quad.m_vPosition0 = Transform(qCVec2(f32(rect.m_iX), f32(rect.m_iY)));
    quad.m_vPosition1 = Transform(qCVec2(f32(rect.m_iX + rect.m_iWidth), f32(rect.m_iY + rect.m_iHeight)));
    quad.m_cColor = colour;
    // With a command buffer the quad is recorded for later; otherwise it is drawn at once through
    // the module. With neither, nothing is drawn.
    if (qCRenderCommandBuffer* buffer = GetCommandBuffer())
    {
        qCDraw2dMaterialQuadCommand* command = buffer->AddDraw2dMaterialQuadCommand();
        command->m_pTexture = texture;
        command->m_oQuad = quad;
        command->m_pMaterial = material;
    }
    else if (qI2dRenderModule* module = Get2dModule())
        module->DrawMaterialQuad(texture, quad, material);
}

void qCUiDrawer::UiDrawSplit(const qCTexturePtr& texture, const i32 (&a)[2], const i32 (&b)[2], const i32 (&border)[2],
                             const i32 (&tiles)[2], const qSUIRect& rect, const qCColor& colour)
{
    if (!texture || !texture->HasSize() || rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    // The source spans the whole texture, from (0, 0) to its full size, with a and b as the inner
    // split points.
    const qCInt2 outer1(i32(texture->GetWidth()), i32(texture->GetHeight()));
    const qCVec2 d0(f32(rect.m_iX), f32(rect.m_iY));
    const qCVec2 d3(f32(rect.m_iX + rect.m_iWidth), f32(rect.m_iY + rect.m_iHeight));
    // The same border is used on opposite sides. A rectangle at (10, 20) of 100 x 50 with border
    // {8, 6} has its inner corners at (18, 26) and (102, 64).
    const qCVec2 d1(d0.m_fX + f32(border[0]), d0.m_fY + f32(border[1]));
    const qCVec2 d2(d3.m_fX - f32(border[0]), d3.m_fY - f32(border[1]));
    // Negative tile counts become 0 before the unsigned cast, which would otherwise turn them into
    // huge numbers.
    const qCUInt2 count(u32(tiles[0] > 0 ? tiles[0] : 0), u32(tiles[1] > 0 ? tiles[1] : 0));
    DrawNineSliceTiled(texture, qCInt2(0, 0), qCInt2(a[0], a[1]), qCInt2(b[0], b[1]), outer1, d0, d1, d2, d3, count, colour);
}

void qCUiDrawer::UiDrawText(const qCTString<>& text, const qSUIRect& box, const qCFontPtr& font,
                            const qSTextDrawStyle& style)
{
    DrawTextInBox(text, qCVec2(f32(box.m_iX), f32(box.m_iY)), qCVec2(f32(box.m_iX + box.m_iWidth), f32(box.m_iY + box.m_iHeight)),
                  font, style);
}

f32 qCUiDrawer::FitTextStyle(const qCTString<>& text, const qSUIRect& box, const qCTextStyle& style,
                             f32 referenceHeight, qCTString<>& out)
{
    // out is filled before the font check, so the caller gets the text even when the returned
    // scale is 0.
    out = text;
    const qCFont* font = style.GetFont();
    if (!font || font->GetLineHeight() == 0)
        return 0.0f;
    // Upper-casing comes before measuring, because capitals can have other widths than the letters
    // they replace.
    if (style.m_bUpperCase)
        MakeUpper(out);
    // The scale makes one line as high as the style asks: a relative height of 0.05 on a 1080
    // screen is 54 pixels, and with a line height of 36 the scale is 1.5.
    f32 scale = style.m_fRelativeHeight * referenceHeight / f32(font->GetLineHeight());
    const f32 width = MeasureTextWidth(*font, out.CStr(), scale);
    const f32 boxWidth = f32(box.m_iWidth);
    const bool wider = boxWidth > width, narrower = boxWidth < width;
    switch (style.m_eFitMode)
    {
    case TextFit_GrowToWidth:
    case TextFit_ShrinkToWidth:
    case TextFit_ScaleToWidth:
        // Growing acts just on text narrower than the box and shrinking just on wider text;
        // ScaleToWidth does both. Text 160 wide in a box of 200 is scaled by 1.25 when growing and
        // left alone when shrinking. The width test keeps empty text out of the division.
        if (width > 0.0f && (style.m_eFitMode == TextFit_ScaleToWidth ||
                             (style.m_eFitMode == TextFit_GrowToWidth ? wider : narrower)))
            scale *= boxWidth / width;
        break;
    case TextFit_WrapToBox:
    {
        // The largest size, from the style's down, at which the wrapped text fits the box.
        qCTString<> wrapped;
        qCTString<qCharW> work;
        // Wrapping restarts from this untouched copy at each size, since out is overwritten with
        // the breaks of the previous attempt.
        const qCTString<> source = out;
        // The tries are limited so that a box nothing fits, such as one of zero height, still ends
        // the loop. After 32 misses the scale is down to about 3.4 % of the start (0.9 to the
        // 32nd) and is used as it is.
        for (u32 step = 0; step < 32; ++step)
        {
            out = qCFont::WrapText(wrapped, *font, source, work, boxWidth, scale);
            const qCVec2 size = qCFont::MeasureText(*font, out.CStr(), scale);
            if (size.m_fY <= f32(box.m_iHeight) && size.m_fX <= boxWidth)
                break;
            scale *= 0.9f;
        }
        break;
    }
    default:
        break;
    }
    return scale;
}

void qCUiDrawer::UiDrawStyledText(const qCTString<>& text, const qSUIRect& box, const qCTextStyle& style,
                            f32 referenceHeight, f32 alpha)
{
    qCTString<> shown;
    const f32 scale = FitTextStyle(text, box, style, referenceHeight, shown);
    // A scale of 0 is FitTextStyle's sign that there is no usable font.
    if (scale <= 0.0f || shown.IsEmpty())
        return;
    qSTextDrawStyle draw;
    draw.m_cColor = style.m_cColor;
    // Fading multiplies the style's own opacity, so half-transparent text at alpha 0.5 ends at a
    // quarter.
    draw.m_cColor.m_fA *= alpha;
    draw.m_fSize = scale;
    draw.m_fBoxWidth = f32(box.m_iWidth);
    draw.m_eHorizontalAlign = style.m_uHorizontalAlign;
    draw.m_eVerticalAlign = style.m_uVerticalAlign;
    draw.m_bJustify = style.m_bJustify;
    UiDrawText(shown, box, qCFontPtr(const_cast<qCFont*>(style.GetFont())), draw);
}

void qCUiDrawer::ApplyClip()
{
    qS2dClipRect clip;
    clip.m_iX = m_rClip.m_iX;
    clip.m_iY = m_rClip.m_iY;
    clip.m_iWidth = m_rClip.m_iWidth;
    clip.m_iHeight = m_rClip.m_iHeight;
    SetClipRect(m_pTarget, clip);
}

void qCUiDrawer::ApplyTransform()
{
    SetMatrix(m_oUiTransform);
}

qSUIRect qCUiDrawer::Intersect(const qSUIRect& a, const qSUIRect& b)
{
    const i32 x0 = std::max(a.m_iX, b.m_iX);
    const i32 y0 = std::max(a.m_iY, b.m_iY);
    const i32 x1 = std::min(a.m_iX + a.m_iWidth, b.m_iX + b.m_iWidth);
    const i32 y1 = std::min(a.m_iY + a.m_iHeight, b.m_iY + b.m_iHeight);
    // Rectangles that merely share an edge count as not meeting. {0, 0, 100, 50} and {80, 10, 50,
    // 100} give {80, 10, 20, 40}.
    if (x1 <= x0 || y1 <= y0)
        return {a.m_iX, a.m_iY, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

qCInt2 qSUISkinPart::GetInner1() const
{
    // The near border is measured from the outer corner and taken off the far one: outer (0, 0),
    // inner (4, 6) and far outer (32, 32) give (28, 26).
    return qCInt2(m_oOuter1.m_iX - (m_oInner0.m_iX - m_oOuter0.m_iX), m_oOuter1.m_iY - (m_oInner0.m_iY - m_oOuter0.m_iY));
}

void GetSkinPartCorners(const qSUISkinPart& part, const qSUIRect& rect, qCVec2 (&corners)[4])
{
    // Borders never cross: on a rectangle narrower than both borders each takes half.
    const auto border = [](i32 b, i32 size) { return f32(std::clamp(b, 0, std::max(size, 0) / 2)); };
    // A border of 8 on a width of 10 is cut to 5, and a negative one becomes 0. Raising a negative
    // size to 0 keeps the clamp's upper limit from falling below its lower one, which std::clamp
    // requires.
    const f32 bx = border(part.m_oInner0.m_iX - part.m_oOuter0.m_iX, rect.m_iWidth);
    const f32 by = border(part.m_oInner0.m_iY - part.m_oOuter0.m_iY, rect.m_iHeight);
    corners[0] = qCVec2(f32(rect.m_iX), f32(rect.m_iY));
    corners[3] = qCVec2(f32(rect.m_iX + rect.m_iWidth), f32(rect.m_iY + rect.m_iHeight));
    corners[1] = qCVec2(corners[0].m_fX + bx, corners[0].m_fY + by);
    corners[2] = qCVec2(corners[3].m_fX - bx, corners[3].m_fY - by);
}

void DrawSkinPart(qCUiDrawer& drawer, const qCTexturePtr& skin, const qSUISkinPart& part, const qSUIRect& rect,
                  const qCColor& colour)
{
    if (!skin || !skin->HasSize() || rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    qCVec2 d[4];
    GetSkinPartCorners(part, rect, d);
    // The source corners stay at full size even when the destination borders were cut, so on a
    // small rectangle the border art is squeezed, not cropped. Tile counts of 0 leave the number
    // of middle tiles to be computed.
    drawer.DrawNineSliceTiled(skin, part.m_oOuter0, part.m_oInner0, part.GetInner1(), part.m_oOuter1, d[0], d[1], d[2],
                              d[3], qCUInt2(0, 0), colour);
}
