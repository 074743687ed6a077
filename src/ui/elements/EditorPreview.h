// Drawing a description in the editor's 2D view: the element's pixel rectangle, moved by its
// parent's position, in world units of 0.02 a pixel with y up, drawn by the immediate renderer.
#pragma once

#include "kernel/color/Color.h"
#include "maths/ImRenderer.h"
#include "ui/toolkit/UIWindow.h"

inline constexpr f32 kUiPreviewUnitsPerPixel = 0.02f;

// A rectangle of the editor's view, in world units (top above bottom).
struct qSUiPreviewBox
{
    f32 m_fLeft = 0.0f;
    f32 m_fTop = 0.0f;
    f32 m_fRight = 0.0f;
    f32 m_fBottom = 0.0f;

    qCVec2 TopLeft() const { return qCVec2(m_fLeft, m_fTop); }
    qCVec2 BottomRight() const { return qCVec2(m_fRight, m_fBottom); }
    f32 GetWidth() const { return m_fRight - m_fLeft; }
    f32 GetHeight() const { return m_fTop - m_fBottom; }
};

// rect (relative to parent) moved by the parent's position and mapped to world units.
qSUiPreviewBox UiPreviewBox(const qSUIRect& rect, const qSUIRect& parent);
// A box of the view given in pixels (x, y, width, height), already absolute.
qSUiPreviewBox UiPreviewBoxOfPixels(f32 x, f32 y, f32 width, f32 height);
// Parameters in the colour, turned by -rotation about the box's centre (the y axis is flipped, so
// the element turns the way its window does on screen).
qSImDrawParams UiPreviewParams(const qSUiPreviewBox& box, f32 rotation, const qCColor& colour);
// Texture coordinates of the corners top-left, top-right, bottom-right, bottom-left for the region
// [u0, u1] x [v0, v1], v0 at the top.
void UiPreviewRegion(f32 u0, f32 v0, f32 u1, f32 v1, qCVec2 (&uv)[4]);
// A quad over the box, the whole texture when uv is null; null texture: the colour alone.
void DrawUiPreviewQuad(qCImRenderer& renderer, const qSUiPreviewBox& box, qCTexture* texture, const qCVec2* uv,
                       const qSImDrawParams& params);
