// The 2D drawer: the one object through which UI, 2D screens and overlays draw rectangles, textured
// quads, nine-slice frames, lines and text. Quads of one texture are batched (1024 at most) and
// handed to the 2D render module in one call; anything that changes state (texture, clip, transform,
// a line) flushes the batch first, so drawing order is kept. With a command buffer attached the
// drawer records commands instead of drawing. Main thread only.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/IntVector.h"
#include "maths/Vector.h"
#include "render/2dQuad.h"
#include "render/Font.h"
#include "render/RenderModule.h"
#include "render/Texture.h"

class qCMaterial;
struct qSTextDrawStyle;
class qITextDrawRectModifier;
class qCRenderCommandBuffer;
class qCRenderTarget;
struct qS2dSimpleQuad;

// The smallest drawing surface: a line of text at a pixel position, and the size drawn into.
class qI2dDrawer
{
public:
    qI2dDrawer() = default;
    qI2dDrawer(const qI2dDrawer&) = delete;
    qI2dDrawer& operator=(const qI2dDrawer&) = delete;
    virtual ~qI2dDrawer() = default;

    virtual void DrawText(const qCTString<>& text, const qCInt2& position, const qCColor& colour) = 0;
    // The line in a text style (its colour and scale); a drawer that cannot scale draws it in
    // the style's colour.
    virtual void DrawStyledText(const qCTString<>& text, const qCInt2& position, const qSTextDrawStyle& style);
    // Drawers that know their target answer its size; the interface knows none: (0, 0).
    virtual qCUInt2 GetTargetSize() const { return qCUInt2(); }
};

class qC2dDrawer : public qI2dDrawer
{
public:
    static constexpr u32 kBatchSize = 1024;
    // The clip rectangle meaning "no clipping".
    static constexpr qS2dClipRect kNoClip = {0x7FFFFFFF, 0x7FFFFFFF, i32(-2147483647 - 1), i32(-2147483647 - 1)};

    // module: the 2D module to draw with; null uses the 2D module singleton.
    explicit qC2dDrawer(qI2dRenderModule* module = nullptr);
    // Releases the batch texture without drawing the batch.
    ~qC2dDrawer() override;

    // Draws (or records) quads as they are.
    virtual void DrawBatch(const qCTexturePtr& texture, const qS2dQuad* quads, u32 count, bool blend);
    // Flushes, then draws (or records) the line; no transform is applied.
    virtual void DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor& colour);
    // The system font at the transformed position, sized by the drawer's scale.
    void DrawText(const qCTString<>& text, const qCInt2& position, const qCColor& colour) override;
    // The system font in the style's colour, sized by the style's scale times the drawer's.
    void DrawStyledText(const qCTString<>& text, const qCInt2& position, const qSTextDrawStyle& style) override;

    // ---- batching core
    // uv0..uv3 in texels (corners (x0, y0), (x1, y0), (x1, y1), (x0, y1)); p0, p1 transformed.
    void DrawQuad(const qCTexturePtr& texture, const qCVec2& uv0, const qCVec2& uv1, const qCVec2& uv2,
                  const qCVec2& uv3, const qCVec2& p0, const qCVec2& p1, const qCColor& colour);
    void DrawQuad(const qCTexturePtr& texture, const qCInt2& uv0, const qCInt2& uv1, const qCInt2& uv2,
                  const qCInt2& uv3, const qCInt2& p0, const qCInt2& p1, const qCColor& colour);
    // A texel rectangle (left, top) - (right, bottom).
    void DrawQuad(const qCTexturePtr& texture, const qCInt2& texelTopLeft, const qCInt2& texelBottomRight,
                  const qCVec2& p0, const qCVec2& p1, const qCColor& colour);
    void DrawQuad(const qCTexturePtr& texture, const qCVec2& texelTopLeft, const qCVec2& texelBottomRight,
                  const qCVec2& p0, const qCVec2& p1, const qCColor& colour);
    // The whole texture between two positions, or at a position with a size.
    void DrawQuad(const qCTexturePtr& texture, const qCVec2& p0, const qCVec2& p1, const qCColor& colour);
    void DrawQuad(const qCTexturePtr& texture, const qCInt2& position, const qCInt2& size, const qCColor& colour);
    // The texture turned by angle (radians) and zoomed, between two positions.
    void DrawQuad(const qCTexturePtr& texture, const qCVec2& p0, const qCVec2& p1, f32 angle, f32 zoom,
                  const qCColor& colour);
    // Prepared quads; more than a batch go straight to DrawBatch (blended) without flushing.
    void DrawQuads(const qCTexturePtr& texture, const qS2dQuad* quads, u32 count);
    void FillRect(const qCVec2& position, const qCVec2& size, const qCColor& colour);
    // Colours top-left, bottom-left, bottom-right, top-right.
    void FillRectGradient(const qCVec2& position, const qCVec2& size, const qCColor colours[4]);
    void Flush();
    void DrawTexturedQuadWithMaterial(const qCTexturePtr& texture, const qS2dSimpleQuad& quad, qCMaterial* material);

    // ---- nine-slice: source rectangles in texels (outer0-outer1 around inner0-inner1)
    void DrawNineSlice(const qCTexturePtr& texture, const qCInt2& outer0, const qCInt2& inner0, const qCInt2& inner1,
                       const qCInt2& outer1, const qCVec2& p0, const qCVec2& p1, const qCColor& colour);
    // Edges and centre repeat the source cell; a tile count of 0 is computed from the proportions.
    void DrawNineSliceTiled(const qCTexturePtr& texture, const qCInt2& outer0, const qCInt2& inner0,
                            const qCInt2& inner1, const qCInt2& outer1, const qCVec2& destOuter0,
                            const qCVec2& destInner0, const qCVec2& destInner1, const qCVec2& destOuter1,
                            const qCUInt2& tiles, const qCColor& colour);
    void DrawNineSliceStretched(const qCTexturePtr& texture, const qCInt2& outer0, const qCInt2& inner0,
                                const qCInt2& inner1, const qCInt2& outer1, const qCVec2& destOuter0,
                                const qCVec2& destInner0, const qCVec2& destInner1, const qCVec2& destOuter1,
                                const qCColor& colour);
    // The tile count of one axis for a requested count of 0.
    static u32 ComputeTileCount(f32 sourceOuter0, f32 sourceInner0, f32 sourceInner1, f32 destOuter0, f32 destInner0,
                                f32 destInner1);

    // ---- state
    // target: what the clip applies to (its size goes with the rectangle); null: size (0, 0).
    void SetClipRect(const qCRenderTarget* target, const qS2dClipRect& rectangle);
    // Draws what was batched under the clip, then stops clipping; nothing when no clip is active.
    void ResetClipRect();
    void SetMatrix(const qS2dTransform& transform);
    void SetCommandBuffer(qCRenderCommandBuffer* buffer) { m_pCommandBuffer = buffer; }
    void SetScale(f32 scale) { m_fScale = scale; }
    // Off: the quads batched from now on replace what lies under them (only for content known to
    // be opaque, where blending would give the same picture at a higher cost). On by default.
    void SetBlending(bool on) { m_bBlending = on; }
    bool IsBlending() const { return m_bBlending; }
    void SetOffset(const qCVec2& offset) { m_vOffset = offset; }

    // ---- text (an empty font reference means the render module's system font)
    // Lays text out at (x, y) and queues the glyph quads with the font's page; answers the quads.
    u32 DrawText(const qCTString<>& text, f32 x, f32 y, const qCFontPtr& font, const qSTextDrawStyle& style);
    u32 DrawTextW(const qCTString<qCharW>& text, f32 x, f32 y, const qCFontPtr& font, const qSTextDrawStyle& style);
    // At the transformed position, in colour, at size x the drawer's scale.
    void DrawTextWithFont(const qCTString<>& text, const qCVec2& position, const qCColor& colour, const qCFontPtr& font,
                          f32 size);
    void DrawTextAt(const qCTString<>& text, const qCInt2& position, const qCColor& colour, const qCFontPtr& font,
                    f32 size);
    // Placed in the box (boxMin = left, top; boxMax = right, bottom) by the style's vertical alignment.
    void DrawTextInBox(const qCTString<>& text, const qCVec2& boxMin, const qCVec2& boxMax, const qCFontPtr& font,
                       const qSTextDrawStyle& style);
    void DrawTextInBoxW(const qCTString<qCharW>& text, const qCVec2& boxMin, const qCVec2& boxMax,
                        const qCFontPtr& font, const qSTextDrawStyle& style);
    // The box at position with size, both in the drawer's units (scale and offset applied); the
    // style made of the alignments, colour, text size x scale, the box width and the wrap flag.
    void DrawTextInBox(const qCTString<>& text, const qCVec2& position, const qCVec2& size, i32 horizontalAlign,
                       i32 verticalAlign, const qCColor& colour, const qCFontPtr& font, f32 textSize, bool wrap,
                       qITextDrawRectModifier* filter);

    // ---- lines
    void DrawRectOutline(const qCVec2& position, const qCVec2& size, f32 width, const qCColor& colour);
    void DrawArrow(const qCVec2& from, const qCVec2& to, f32 headSize, f32 width, const qCColor& colour);
    void DrawPolyline(const qCVec2* points, u32 count, f32 width, const qCColor& colour);
    void DrawNinePointOutline(const qCVec2 points[9], f32 width, const qCColor& colour);
    void DrawLineInt(const qCInt2& from, const qCInt2& to, f32 width, const qCColor& colour);
    void DrawRectOutlineInt(const qCInt2& position, const qCInt2& size, f32 width, const qCColor& colour);

    qCVec2 Transform(const qCVec2& p) const
    {
        return qCVec2(m_fScale * p.m_fX + m_vOffset.m_fX, m_fScale * p.m_fY + m_vOffset.m_fY);
    }
    qI2dRenderModule* Get2dModule() const;
    qCRenderCommandBuffer* GetCommandBuffer() const { return m_pCommandBuffer; }
    f32 GetScale() const { return m_fScale; }
    const qCVec2& GetOffset() const { return m_vOffset; }
    const qS2dClipRect& GetClipRect() const { return m_oClipRect; }
    const qS2dTransform& GetMatrix() const { return m_oTransform; }
    u32 GetBatchCount() const { return m_uBatchCount; }
    const qCTexturePtr& GetBatchTexture() const { return m_pBatchTexture; }
    const qS2dQuad* GetBatch() const { return m_aBatch; }

    qCRenderCommandBuffer* m_pCommandBuffer = nullptr;
    // Scratch for text layout, reused from call to call.
    qCTVector<qS2dQuad> m_vGlyphQuads;

protected:
    // Adds quads to the batch, flushing first when texture or blend differ or they would not fit.
    void Batch(const qCTexturePtr& texture, const qS2dQuad* quads, u32 count);

    qI2dRenderModule* m_p2dModule = nullptr;
    f32 m_fScale = 1.0f;
    qCVec2 m_vOffset;
    qS2dClipRect m_oClipRect = kNoClip;
    qS2dTransform m_oTransform;
    qS2dQuad m_aBatch[kBatchSize];
    u32 m_uBatchCount = 0;
    qCTexturePtr m_pBatchTexture;
    bool m_bBatchBlend = false;
    bool m_bBlending = true;
};

// Two bytes in a 16-bit value (first byte high), four in a 32-bit value (first byte highest).
constexpr u16 Pack2dBytes(u8 first, u8 second)
{
    return u16((u32(first) << 8) | second);
}
constexpr u32 Pack2dBytes(u8 b0, u8 b1, u8 b2, u8 b3)
{
    return (u32(b0) << 24) | (u32(b1) << 16) | (u32(b2) << 8) | u32(b3);
}
