// The drawer a window tree is walked with: a 2D drawer that also carries where the window being
// drawn sits (origin, client origin), the clip rectangle, the render target and the 2D transform.
// Rectangles go through UiFillRect / UiOutlineRect, where a size below 1 draws nothing.
#pragma once

#include "render/2dDrawer.h"
#include "ui/toolkit/UIWindow.h"

class qCRenderTarget;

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
    // The part {u, v, width, height} (texture units) of a loaded texture over rect.
    virtual void UiDrawPicture(const qCTexturePtr& texture, const f32 part[4], const qSUIRect& rect,
                               const qCColor& colour);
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
};
