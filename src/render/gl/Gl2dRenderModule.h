// The OpenGL 2D render module: textured quads, lines and filled polygons drawn in immediate mode
// inside the screen-space state the 3D module's Begin2d sets up, with a scissor clip and a 2D
// transform on the model-view matrix. One exists for the whole run, made by a static
// initialiser; it is the 2D module singleton. Main thread, with the shared context current.
#pragma once

#include "render/2dQuad.h"
#include "render/RenderModule.h"
#include "render/gl/GlContextState.h"

class qCGl2dRenderModule : public qI2dRenderModule
{
    Q_META_CLASS(qCGl2dRenderModule, 0x019FD3EBu)

public:
    // Becomes the 2D module singleton.
    qCGl2dRenderModule();
    // Clears the singleton when it designates this module.
    ~qCGl2dRenderModule() override;

    const char* GetName() const override { return "GL 2D graphics engine"; }

    void DrawQuads(const qCTResourcePtr<qCTexture>& texture, const qS2dQuad* quads, u32 count, bool alphaBlend) override;
    void DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor& colour) override;
    void EnableClipping(const qCUInt2& targetSize, const qS2dClipRect& rectangle) override
    {
        SetClipRect(targetSize, rectangle);
    }
    void DisableClipping() override { ClearClipRect(); }
    void SetMatrix(const qS2dTransform& transform) override { Set2dTransform(transform); }
    // Scissor to the rectangle (x, y, w, h in pixels, y downwards) of a target of the given size
    // (size 0: the target Begin2d set).
    void SetClipRect(const qCUInt2& targetSize, const qS2dClipRect& rectangle);
    void ClearClipRect();
    // The six values stored and loaded as the model-view matrix.
    void Set2dTransform(const qS2dTransform& transform);
    void DrawPolygon(const qCVec2* points, u32 count, f32 width, const qCColor& colour) override;
    // Through the 2D transform, then to clip space of the target Begin2d set (y downwards).
    void DrawMaterialQuad(const qCTResourcePtr<qCTexture>& texture, const qS2dSimpleQuad& quad,
                          qCMaterial* material) override;
    // The quad's corners in clip space of a target of the given size, through the transform.
    static qS2dSimpleQuad ToClipSpace(const qS2dSimpleQuad& quad, const qS2dTransform& transform, i32 width,
                                      i32 height);

    // The scissor box of a clip rectangle on a target targetHeight pixels high.
    static qSGlRect ComputeScissorBox(u32 targetHeight, const qS2dClipRect& rectangle);

    // Set by the 3D module's Begin2d.
    void SetTargetSize(const qCUInt2& size)
    {
        m_iTargetWidth = i32(size.m_uX);
        m_iTargetHeight = i32(size.m_uY);
    }
    const qS2dTransform& GetTransform() const { return m_oTransform; }
    i32 GetTargetWidth() const { return m_iTargetWidth; }
    i32 GetTargetHeight() const { return m_iTargetHeight; }

private:
    qS2dTransform m_oTransform;
    // The scissor box of the clip set last, while one is on.
    qSGlRect m_oScissor;
    bool m_bClipping = false;
    i32 m_iTargetWidth = 0;
    i32 m_iTargetHeight = 0;
};

// The module of the run.
qCGl2dRenderModule& GetGl2dRenderModule();
