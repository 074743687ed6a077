#include "ui/toolkit/UIDrawer.h"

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

void qCUiDrawer::UiDrawPicture(const qCTexturePtr& texture, const f32 part[4], const qSUIRect& rect,
                               const qCColor& colour)
{
    if (!texture || !texture->HasSize() || rect.m_iWidth < 1 || rect.m_iHeight < 1)
        return;
    const f32 w = f32(texture->GetWidth());
    const f32 h = f32(texture->GetHeight());
    DrawQuad(texture, qCVec2(part[0] * w, part[1] * h), qCVec2((part[0] + part[2]) * w, (part[1] + part[3]) * h),
             qCVec2(f32(rect.m_iX), f32(rect.m_iY)),
             qCVec2(f32(rect.m_iX + rect.m_iWidth), f32(rect.m_iY + rect.m_iHeight)), colour);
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
    if (x1 <= x0 || y1 <= y0)
        return {a.m_iX, a.m_iY, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}
