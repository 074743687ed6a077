/*
 * Turns an element's pixel rectangle into a box in the editor's world units and draws textured
 * quads over it. A caller makes the box first, then derives the draw parameters and the corner
 * coordinates, and passes all three to DrawUiPreviewQuad.
 */
#include "ui/elements/EditorPreview.h"

#include <cmath>

qSUiPreviewBox UiPreviewBox(const qSUIRect& rect, const qSUIRect& parent)
{
    return UiPreviewBoxOfPixels(f32(rect.m_iX + parent.m_iX), f32(rect.m_iY + parent.m_iY), f32(rect.m_iWidth),
                                f32(rect.m_iHeight));
}

qSUiPreviewBox UiPreviewBoxOfPixels(f32 x, f32 y, f32 width, f32 height)
{
    qSUiPreviewBox box;
    box.m_fLeft = x * kUiPreviewUnitsPerPixel;
    box.m_fRight = (x + width) * kUiPreviewUnitsPerPixel;
    // Pixels count downward and the view counts upward, so y changes sign: x 100, y 50, width 200,
    // height 100 gives left 2, right 6, top -1, bottom -3.
    box.m_fTop = -(y * kUiPreviewUnitsPerPixel);
    box.m_fBottom = -((y + height) * kUiPreviewUnitsPerPixel);
    return box;
}

qSImDrawParams UiPreviewParams(const qSUiPreviewBox& box, f32 rotation, const qCColor& colour)
{
    qSImDrawParams params(qSImDrawParams::GetDefault(), colour);
    params.m_m4Transform.SetIdentity();
    if (rotation != 0.0f)
    {
        const f32 c = std::cos(-rotation), s = std::sin(-rotation);
        const f32 cx = (box.m_fLeft + box.m_fRight) * 0.5f, cy = (box.m_fTop + box.m_fBottom) * 0.5f;
        params.m_m4Transform.SetRow(0, qCVec3(c, s, 0.0f));
        params.m_m4Transform.SetRow(1, qCVec3(-s, c, 0.0f));
        // The centre stays where it is.
        params.m_m4Transform.SetTranslation(qCVec3(cx - (cx * c - cy * s), cy - (cx * s + cy * c), 0.0f));
    }
    return params;
}

void UiPreviewRegion(f32 u0, f32 v0, f32 u1, f32 v1, qCVec2 (&uv)[4])
{
    uv[0] = qCVec2(u0, v0);
    uv[1] = qCVec2(u1, v0);
    uv[2] = qCVec2(u1, v1);
    uv[3] = qCVec2(u0, v1);
}

void DrawUiPreviewQuad(qCImRenderer& renderer, const qSUiPreviewBox& box, qCTexture* texture, const qCVec2* uv,
                       const qSImDrawParams& params)
{
    renderer.DrawTexturedRect2dUv(box.TopLeft(), box.BottomRight(), texture, uv, params);
}
