/*
 * Turns 2D draw calls into quads, gathers them by texture and blend mode, and hands them to the
 * attached command buffer or else to the 2D module. The plain quad overloads funnel into the
 * four-corner DrawQuad, which scales texels to texture coordinates, applies scale and offset and
 * calls Batch; nine-slices and text build their own quads and join at Batch or DrawQuads. Flush
 * empties the batch through DrawBatch, and lines, new clip rectangles and new matrices call it
 * first so that earlier quads go out under the earlier state. The last quads of a picture stay in
 * the batch until someone calls Flush.
 */
#include "render/2dDrawer.h"

#include "kernel/system/StartHook.h"
#include "kernel/text/Unicode.h"
#include "render/RenderCommand.h"
#include "render/RenderTarget.h"
#include "render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
// Tiled nine-slices build their quads here; freed at shutdown.
qCTVector<qS2dQuad> gTiledNineSliceQuads;

void TiledNineSliceHook(bool start)
{
    // Nothing to prepare at start: DrawNineSliceTiled sizes the vector at each use.
    if (!start)
        gTiledNineSliceQuads.Clear();
}
qSInitHook gTiledNineSliceHook(&TiledNineSliceHook, 3000);

// Texture corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1). The position is held as two opposite
// corners only, so a quad's edges stay parallel to the axes and a turned picture has to come from
// turned texture coordinates.
void SetQuad(qS2dQuad& quad, f32 u0, f32 v0, f32 u1, f32 v1, f32 x0, f32 y0, f32 x1, f32 y1, const qCColor& colour)
{
    quad.m_avTexCoords[0] = qCVec2(u0, v0);
    quad.m_avTexCoords[1] = qCVec2(u1, v0);
    quad.m_avTexCoords[2] = qCVec2(u1, v1);
    quad.m_avTexCoords[3] = qCVec2(u0, v1);
    quad.m_vPosition0 = qCVec2(x0, y0);
    quad.m_vPosition1 = qCVec2(x1, y1);
    for (qCColor& c : quad.m_aColors)
        c = colour;
}

qCVec2 ToVec2(const qCInt2& p)
{
    return qCVec2(f32(p.m_iX), f32(p.m_iY));
}

bool SameClip(const qS2dClipRect& a, const qS2dClipRect& b)
{
    return a.m_iX == b.m_iX && a.m_iY == b.m_iY && a.m_iWidth == b.m_iWidth && a.m_iHeight == b.m_iHeight;
}

// Texel to texture-coordinate factors; a texture without size maps texels as they are.
void TexelScale(const qCTexturePtr& texture, f32& su, f32& sv)
{
    su = 1.0f;
    sv = 1.0f;
    // The inverse sizes are tested too, since a factor of 0 would fold all texels onto one
    // coordinate. With an inverse width of 1/256, texel 64 becomes 0.25.
    if (texture && texture->HasSize() && texture->m_fInvWidth != 0.0f && texture->m_fInvHeight != 0.0f)
    {
        su = texture->m_fInvWidth;
        sv = texture->m_fInvHeight;
    }
}

// The size in texels. For a missing or sizeless texture it is (0, 0), so a whole-texture quad then
// has all four corners at texel (0, 0).
qCVec2 TextureSize(const qCTexturePtr& texture)
{
    if (!texture || !texture->HasSize())
        return qCVec2(0.0f, 0.0f);
    return qCVec2(f32(texture->GetWidth()), f32(texture->GetHeight()));
}
} // namespace

qC2dDrawer::qC2dDrawer(qI2dRenderModule* module) : m_p2dModule(module)
{
}

qC2dDrawer::~qC2dDrawer()
{
    m_pBatchTexture.Release();
}

qI2dRenderModule* qC2dDrawer::Get2dModule() const
{
    // The module given at construction wins. The singleton is looked up at each call, so it may
    // come into being after the drawer; callers have to expect null and then draw nothing.
    if (m_p2dModule)
        return m_p2dModule;
    return qI2dRenderModule::HasInstance() ? qI2dRenderModule::GetInstance() : nullptr;
}

void qC2dDrawer::DrawBatch(const qCTexturePtr& texture, const qS2dQuad* quads, u32 count, bool blend)
{
    // An attached command buffer takes precedence over the module. With neither of them the quads
    // are dropped.
    if (m_pCommandBuffer)
        m_pCommandBuffer->AddDraw2dRectCommand(texture, quads, count, blend);
    else if (qI2dRenderModule* module = Get2dModule())
        module->DrawQuads(texture, quads, count, blend);
}

void qC2dDrawer::DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor& colour)
{
    // Quads batched earlier must lie under the line. When recording, this puts their command ahead
    // of the line's.
    Flush();
    if (m_pCommandBuffer)
    {
        qCDraw2dLineCommand* command = m_pCommandBuffer->AddDraw2dLineCommand();
        command->m_vFrom = from;
        command->m_vTo = to;
        command->m_fWidth = width;
        command->m_oColor = colour;
    }
    else if (qI2dRenderModule* module = Get2dModule())
        module->DrawLine(from, to, width, colour);
}

void qC2dDrawer::Batch(const qCTexturePtr& texture, const qS2dQuad* quads, u32 count)
{
    // The blend mode is compared as well, because one batch goes out with a single blend flag.
    // With 1020 quads waiting, 9 more would make 1029, over 1024, so the 1020 go out first and the
    // 9 start a new batch. A count above kBatchSize would not fit even after the flush; callers
    // must keep to that limit.
    if (!(texture == m_pBatchTexture) || m_bBatchBlend != m_bBlending || m_uBatchCount + count > kBatchSize)
    {
        Flush();
        m_pBatchTexture = texture;
        // The mode is taken when the quads are added, so a later SetBlending does not change those
        // already waiting.
        m_bBatchBlend = m_bBlending;
    }
    std::copy(quads, quads + count, m_aBatch + m_uBatchCount);
    m_uBatchCount += count;
}

void qC2dDrawer::Flush()
{
    if (m_uBatchCount == 0)
        return;
    // A texture that never reached the GPU has nothing to draw with.
    if (m_pBatchTexture && m_pBatchTexture->GetGpuObject())
        DrawBatch(m_pBatchTexture, m_aBatch, m_uBatchCount, m_bBatchBlend);
    // Reset whether or not anything was drawn: quads whose texture has no GPU object are dropped
    // here, not kept for a later flush.
    m_uBatchCount = 0;
    m_pBatchTexture.Release();
}

// The overload the others end in. It applies Transform to the positions, so the overloads leading
// here pass them on untransformed; otherwise scale and offset would count twice.
void qC2dDrawer::DrawQuad(const qCTexturePtr& texture, const qCVec2& uv0, const qCVec2& uv1, const qCVec2& uv2,
                          const qCVec2& uv3, const qCVec2& p0, const qCVec2& p1, const qCColor& colour)
{
    f32 su, sv;
    TexelScale(texture, su, sv);
    qS2dQuad quad;
    const qCVec2 uv[4] = {uv0, uv1, uv2, uv3};
    for (u32 i = 0; i < 4; ++i)
        quad.m_avTexCoords[i] = qCVec2(uv[i].m_fX * su, uv[i].m_fY * sv);
    quad.m_vPosition0 = Transform(p0);
    quad.m_vPosition1 = Transform(p1);
    for (qCColor& c : quad.m_aColors)
        c = colour;
    Batch(texture, &quad, 1);
}

void qC2dDrawer::DrawQuad(const qCTexturePtr& texture, const qCInt2& uv0, const qCInt2& uv1, const qCInt2& uv2,
                          const qCInt2& uv3, const qCInt2& p0, const qCInt2& p1, const qCColor& colour)
{
    DrawQuad(texture, ToVec2(uv0), ToVec2(uv1), ToVec2(uv2), ToVec2(uv3), ToVec2(p0), ToVec2(p1), colour);
}

void qC2dDrawer::DrawQuad(const qCTexturePtr& texture, const qCInt2& texelTopLeft, const qCInt2& texelBottomRight,
                          const qCVec2& p0, const qCVec2& p1, const qCColor& colour)
{
    DrawQuad(texture, ToVec2(texelTopLeft), ToVec2(texelBottomRight), p0, p1, colour);
}

void qC2dDrawer::DrawQuad(const qCTexturePtr& texture, const qCVec2& tl, const qCVec2& br, const qCVec2& p0,
                          const qCVec2& p1, const qCColor& colour)
{
    // Widens two corners to four in the order the quad expects: texels (0, 0) - (32, 16) become
    // (0, 0), (32, 0), (32, 16), (0, 16).
    DrawQuad(texture, tl, qCVec2(br.m_fX, tl.m_fY), br, qCVec2(tl.m_fX, br.m_fY), p0, p1, colour);
}

void qC2dDrawer::DrawQuad(const qCTexturePtr& texture, const qCVec2& p0, const qCVec2& p1, const qCColor& colour)
{
    const qCVec2 size = TextureSize(texture);
    DrawQuad(texture, qCVec2(0.0f, 0.0f), size, p0, p1, colour);
}

void qC2dDrawer::DrawQuad(const qCTexturePtr& texture, const qCInt2& position, const qCInt2& size,
                          const qCColor& colour)
{
    const qCVec2 p0 = ToVec2(position);
    // The size is added before the transform, so the scale reaches it as well: position 10 and
    // size 20 at scale 2 without offset span 20 to 60.
    DrawQuad(texture, p0, qCVec2(p0.m_fX + f32(size.m_iX), p0.m_fY + f32(size.m_iY)), colour);
}

// Turns the picture by moving the sampled corners around the texture's centre while the drawn
// rectangle stays put. The corners lie 90 degrees apart on a circle, so the sampled area is a
// square whatever the texture's proportions. They may fall outside the texture.
void qC2dDrawer::DrawQuad(const qCTexturePtr& texture, const qCVec2& p0, const qCVec2& p1, f32 angle, f32 zoom,
                          const qCColor& colour)
{
    const qCVec2 size = TextureSize(texture);
    const f32 hw = size.m_fX * 0.5f;
    const f32 hh = size.m_fY * 0.5f;
    // Half the diagonal, divided by the zoom, which must not be 0. For a 64 x 64 texture at angle
    // 0, zoom 1 samples (0, 0) to (64, 64); zoom 2 halves the radius and samples (16, 16) to (48,
    // 48), shown twice as large.
    const f32 radius = std::sqrt(hw * hw + hh * hh) / zoom;
    qCVec2 uv[4];
    // Minus 135 degrees points to the top-left corner with y running down; steps of 90 degrees
    // then reach top right, bottom right and bottom left, the corner order of DrawQuad.
    f32 a = angle - 3.0f * 3.14159265358979f / 4.0f;
    for (qCVec2& corner : uv)
    {
        corner = qCVec2(hw + std::cos(a) * radius, hh + std::sin(a) * radius);
        a += 3.14159265358979f / 2.0f;
    }
    DrawQuad(texture, uv[0], uv[1], uv[2], uv[3], p0, p1, colour);
}

// Takes positions as they are, without Transform: text and tiled nine-slices arrive here already
// transformed.
void qC2dDrawer::DrawQuads(const qCTexturePtr& texture, const qS2dQuad* quads, u32 count)
{
    if (!quads || count == 0)
        return;
    // The batch array cannot hold a longer run even when empty: 1024 quads still batch, 1025 do
    // not.
    if (count > kBatchSize)
    {
        DrawBatch(texture, quads, count, true);
        return;
    }
    Batch(texture, quads, count);
}

void qC2dDrawer::FillRect(const qCVec2& position, const qCVec2& size, const qCColor& colour)
{
    const qCColor colours[4] = {colour, colour, colour, colour};
    FillRectGradient(position, size, colours);
}

void qC2dDrawer::FillRectGradient(const qCVec2& position, const qCVec2& size, const qCColor colours[4])
{
    qS2dQuad quad;
    quad.m_vPosition0 = Transform(position);
    quad.m_vPosition1 = Transform(qCVec2(position.m_fX + size.m_fX, position.m_fY + size.m_fY));
    for (u32 i = 0; i < 4; ++i)
        quad.m_aColors[i] = colours[i];
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    static const qCTexturePtr kNone;
    // Plain rectangles share one texture, so a run of them batches together. Without a render
    // module the texture is empty and Flush drops the quads.
    Batch(module ? module->GetWhiteTexture() : kNone, &quad, 1);
}

void qC2dDrawer::DrawTexturedQuadWithMaterial(const qCTexturePtr& texture, const qS2dSimpleQuad& quad,
                                              qCMaterial* material)
{
    // The material draw bypasses the batch, so what was batched before it has to leave first.
    Flush();
    if (qIRenderModule::HasInstance())
        qIRenderModule::GetInstance()->DrawTexturedQuad(texture, quad, material);
}

// ---- nine-slice

void qC2dDrawer::DrawNineSlice(const qCTexturePtr& texture, const qCInt2& outer0, const qCInt2& inner0,
                               const qCInt2& inner1, const qCInt2& outer1, const qCVec2& p0, const qCVec2& p1,
                               const qCColor& colour)
{
    f32 su, sv;
    TexelScale(texture, su, sv);
    // Four cut lines on each axis bound three cells: cell i reaches from line i to line i + 1.
    const f32 u[4] = {f32(outer0.m_iX) * su, f32(inner0.m_iX) * su, f32(inner1.m_iX) * su, f32(outer1.m_iX) * su};
    const f32 v[4] = {f32(outer0.m_iY) * sv, f32(inner0.m_iY) * sv, f32(inner1.m_iY) * sv, f32(outer1.m_iY) * sv};
    const qCVec2 d0 = Transform(p0);
    const qCVec2 d1 = Transform(p1);
    // Outer edges are cut to whole pixels, toward zero: 10.7 becomes 10. The border sizes below
    // are cut as well, so the inner edges are whole too.
    const f32 x0 = std::trunc(d0.m_fX);
    const f32 y0 = std::trunc(d0.m_fY);
    const f32 x3 = std::trunc(d1.m_fX);
    const f32 y3 = std::trunc(d1.m_fY);
    // Borders keep their source size at the drawer's scale; the middle takes what remains.
    const f32 x1 = x0 + std::trunc(f32(inner0.m_iX - outer0.m_iX) * m_fScale);
    // An 8 texel border at scale 1.5 takes 12 pixels on each side. The box must be at least as
    // large as both borders together, 24 pixels here, or the inner edges cross.
    const f32 y1 = y0 + std::trunc(f32(inner0.m_iY - outer0.m_iY) * m_fScale);
    const f32 x2 = x3 - std::trunc(f32(outer1.m_iX - inner1.m_iX) * m_fScale);
    const f32 y2 = y3 - std::trunc(f32(outer1.m_iY - inner1.m_iY) * m_fScale);
    const f32 x[4] = {x0, x1, x2, x3};
    const f32 y[4] = {y0, y1, y2, y3};
    qS2dQuad quads[9];
    for (u32 row = 0; row < 3; ++row)
        for (u32 col = 0; col < 3; ++col)
            SetQuad(quads[row * 3 + col], u[col], v[row], u[col + 1], v[row + 1], x[col], y[row], x[col + 1],
                    y[row + 1], colour);
    Batch(texture, quads, 9);
}

// Chooses the count that keeps the middle's proportion to the border close to that of the source.
// Only the leading border enters the sum.
u32 qC2dDrawer::ComputeTileCount(f32 sourceOuter0, f32 sourceInner0, f32 sourceInner1, f32 destOuter0,
                                 f32 destInner0, f32 destInner1)
{
    // (middle / border) of the destination over that of the source: how many source middles fit.
    const f32 sourceStart = sourceInner0 - sourceOuter0;
    const f32 sourceMiddle = sourceInner1 - sourceInner0;
    const f32 destStart = destInner0 - destOuter0;
    const f32 destMiddle = destInner1 - destInner0;
    // Without borders or without a source middle there is no proportion to keep: one tile.
    if (sourceStart == 0.0f || destStart == 0.0f || sourceMiddle == 0.0f)
        return 1;
    // With a source border of 8 and middle of 16 the source gives 2; a destination border of 8 and
    // middle of 56 gives 7. The ratio is 3.5, which rounds to 3 tiles.
    f32 ratio = (destMiddle / destStart) / (sourceMiddle / sourceStart);
    // Written as a negation so that NaN, which fails every comparison, ends here too, along with
    // negative ratios from crossed edges.
    if (!(ratio >= 0.0f))
        return 1;
    // Bounds the number of quads and keeps the conversion to u32 in range, even for an infinite
    // ratio.
    ratio = std::min(ratio, 4096.0f);
    const f32 whole = std::floor(ratio);
    // An exact half rounds down: 2.5 gives 2, 2.6 gives 3.
    const f32 rounded = ratio - whole > 0.5f ? whole + 1.0f : whole;
    // At least 1, because DrawNineSliceTiled divides by the count.
    return rounded < 2.0f ? 1u : u32(rounded);
}

void qC2dDrawer::DrawNineSliceTiled(const qCTexturePtr& texture, const qCInt2& outer0, const qCInt2& inner0,
                                    const qCInt2& inner1, const qCInt2& outer1, const qCVec2& destOuter0,
                                    const qCVec2& destInner0, const qCVec2& destInner1, const qCVec2& destOuter1,
                                    const qCUInt2& tiles, const qCColor& colour)
{
    f32 su, sv;
    TexelScale(texture, su, sv);
    const f32 u[4] = {f32(outer0.m_iX) * su, f32(inner0.m_iX) * su, f32(inner1.m_iX) * su, f32(outer1.m_iX) * su};
    const f32 v[4] = {f32(outer0.m_iY) * sv, f32(inner0.m_iY) * sv, f32(inner1.m_iY) * sv, f32(outer1.m_iY) * sv};
    // The untransformed edges serve here: the offset drops out of the differences and the scale
    // out of the ratio. Each axis is decided by itself, so one count may be given and the other
    // computed.
    const u32 nx = tiles.m_uX ? tiles.m_uX
                              : ComputeTileCount(f32(outer0.m_iX), f32(inner0.m_iX), f32(inner1.m_iX), destOuter0.m_fX,
                                                 destInner0.m_fX, destInner1.m_fX);
    const u32 ny = tiles.m_uY ? tiles.m_uY
                              : ComputeTileCount(f32(outer0.m_iY), f32(inner0.m_iY), f32(inner1.m_iY), destOuter0.m_fY,
                                                 destInner0.m_fY, destInner1.m_fY);
    const qCVec2 o0 = Transform(destOuter0);
    const qCVec2 i0 = Transform(destInner0);
    const qCVec2 i1 = Transform(destInner1);
    const qCVec2 o1 = Transform(destOuter1);
    // Cell edges of each axis: border, the tiles, border.
    qCTVector<f32> xs, ys;
    xs.Append(o0.m_fX);
    // nx tiles need nx + 1 edges, both inner edges included: from 10 to 70 with 3 tiles they are
    // 10, 30, 50, 70. With the two outer edges that makes one edge more than there are columns,
    // which the col + 1 below relies on.
    for (u32 i = 0; i <= nx; ++i)
        xs.Append(i0.m_fX + (i1.m_fX - i0.m_fX) * f32(i) / f32(nx));
    xs.Append(o1.m_fX);
    ys.Append(o0.m_fY);
    for (u32 i = 0; i <= ny; ++i)
        ys.Append(i0.m_fY + (i1.m_fY - i0.m_fY) * f32(i) / f32(ny));
    ys.Append(o1.m_fY);
    // The source cell of a destination column / row: 0 border, 1 middle, 2 border.
    auto sourceCell = [](u32 index, u32 count) { return index == 0 ? 0u : (index <= count ? 1u : 2u); };
    // The tiles plus a border on either side. With 3 tiles, columns 0 to 4 take source cells 0, 1,
    // 1, 1, 2.
    const u32 columns = nx + 2;
    const u32 rows = ny + 2;
    // The vector is shared by all drawers and the loops below write every quad, so nothing of the
    // previous frame remains. DrawQuads copies the quads or passes them on before this function
    // returns.
    gTiledNineSliceQuads.Resize(columns * rows);
    for (u32 row = 0; row < rows; ++row)
    {
        const u32 sr = sourceCell(row, ny);
        for (u32 col = 0; col < columns; ++col)
        {
            const u32 sc = sourceCell(col, nx);
            SetQuad(gTiledNineSliceQuads[row * columns + col], u[sc], v[sr], u[sc + 1], v[sr + 1], xs[col], ys[row],
                    xs[col + 1], ys[row + 1], colour);
        }
    }
    // Goes through DrawQuads, not Batch, as the count may pass the batch size: 30 x 30 tiles make
    // 32 * 32 = 1024 quads, 31 x 31 make 1089.
    DrawQuads(texture, gTiledNineSliceQuads.GetData(), gTiledNineSliceQuads.GetCount());
}

// One tile on each axis leaves a grid of nine quads with the middle stretched. Unlike
// DrawNineSlice, the caller sets the inner edges and nothing is cut to whole pixels.
void qC2dDrawer::DrawNineSliceStretched(const qCTexturePtr& texture, const qCInt2& outer0, const qCInt2& inner0,
                                        const qCInt2& inner1, const qCInt2& outer1, const qCVec2& destOuter0,
                                        const qCVec2& destInner0, const qCVec2& destInner1, const qCVec2& destOuter1,
                                        const qCColor& colour)
{
    DrawNineSliceTiled(texture, outer0, inner0, inner1, outer1, destOuter0, destInner0, destInner1, destOuter1,
                       qCUInt2(1, 1), colour);
}

// ---- state

void qC2dDrawer::SetClipRect(const qCRenderTarget* target, const qS2dClipRect& rectangle)
{
    if (SameClip(rectangle, m_oClipRect))
        return;
    // Waiting quads belong to the previous clip, so they go out before the new one is set.
    Flush();
    m_oClipRect = rectangle;
    const qCUInt2 size = target ? qCUInt2(target->m_uWidth, target->m_uHeight) : qCUInt2();
    if (m_pCommandBuffer)
    {
        qCEnable2dClippingCommand* command = m_pCommandBuffer->AddEnable2dClippingCommand();
        command->m_oRect = rectangle;
        command->m_vTargetSize = size;
    }
    else if (qI2dRenderModule* module = Get2dModule())
        module->EnableClipping(size, rectangle);
}

void qC2dDrawer::ResetClipRect()
{
    // kNoClip has a negative width and height, so this holds only while a clip is set; a second
    // reset in a row sends nothing.
    if (m_oClipRect.m_iWidth >= 0 && m_oClipRect.m_iHeight >= 0)
    {
        // No flush: what is still batched is drawn unclipped; a caller wanting it clipped flushes first.
        if (m_pCommandBuffer)
            m_pCommandBuffer->AddDisable2dClippingCommand();
        else if (qI2dRenderModule* module = Get2dModule())
            module->DisableClipping();
    }
    // Also makes the next SetClipRect with the former rectangle count as a change, so clipping is
    // switched on again.
    m_oClipRect = kNoClip;
}

void qC2dDrawer::SetMatrix(const qS2dTransform& transform)
{
    // Setting the same matrix again costs nothing and keeps the batch together.
    if (std::equal(transform.m_aValues, transform.m_aValues + 6, m_oTransform.m_aValues))
        return;
    m_oTransform = transform;
    // The module or command stream still has the old matrix at this point, so the waiting quads
    // are drawn with it; the new one follows below. Transform does not use this matrix: scale and
    // offset are applied apart from it.
    Flush();
    if (m_pCommandBuffer)
    {
        m_pCommandBuffer->AddSetMatrixCommand()->m_oTransform = transform;
    }
    else if (qI2dRenderModule* module = Get2dModule())
        module->SetMatrix(transform);
}

// ---- lines

void qC2dDrawer::DrawRectOutline(const qCVec2& position, const qCVec2& size, f32 width, const qCColor& colour)
{
    // DrawLine takes target positions, so corners and width are brought to the drawer's scale
    // here. The opposite corner is added up first, so the size is scaled as well.
    const qCVec2 tl = Transform(position);
    const qCVec2 br = Transform(qCVec2(position.m_fX + size.m_fX, position.m_fY + size.m_fY));
    const qCVec2 tr(br.m_fX, tl.m_fY);
    const qCVec2 bl(tl.m_fX, br.m_fY);
    const f32 w = width * m_fScale;
    DrawLine(tl, tr, w, colour);
    DrawLine(tr, br, w, colour);
    DrawLine(br, bl, w, colour);
    DrawLine(bl, tl, w, colour);
}

void qC2dDrawer::DrawArrow(const qCVec2& from, const qCVec2& to, f32 headSize, f32 width, const qCColor& colour)
{
    const qCVec2 a = Transform(from);
    const qCVec2 b = Transform(to);
    const f32 w = width * m_fScale;
    DrawLine(a, b, w, colour);
    f32 dx = to.m_fX - from.m_fX;
    f32 dy = to.m_fY - from.m_fY;
    const f32 length = std::sqrt(dx * dx + dy * dy);
    // Skips the division for a line of almost no length. When both ends are equal, dx and dy stay
    // 0 and the head shrinks to a point.
    if (length > 0.0001f)
    {
        // Gives (dx, dy) a length of twice the scaled head size. For (0, 0) to (10, 0) with head
        // size 4 at scale 1, k is 0.8 and (dx, dy) is (8, 0), so the head lines end 8 behind the
        // tip and 4 to either side.
        const f32 k = 2.0f * m_fScale * headSize / length;
        dx *= k;
        dy *= k;
    }
    DrawLine(b, qCVec2(b.m_fX - dx + dy * 0.5f, b.m_fY - dy - dx * 0.5f), w, colour);
    DrawLine(b, qCVec2(b.m_fX - dx - dy * 0.5f, b.m_fY - dy + dx * 0.5f), w, colour);
}

void qC2dDrawer::DrawPolyline(const qCVec2* points, u32 count, f32 width, const qCColor& colour)
{
    // Points are target positions, with no transform applied. Writing i + 1 < count keeps a count
    // of 0 from wrapping round; null or fewer than two points draw nothing, and the last point is
    // not joined to the first.
    for (u32 i = 0; points && i + 1 < count; ++i)
        DrawLine(points[i], points[i + 1], width, colour);
}

void qC2dDrawer::DrawNinePointOutline(const qCVec2 points[9], f32 width, const qCColor& colour)
{
    const f32 w = width * m_fScale;
    // With scale 1 and no offset the points already are target positions and can go on as they
    // are. Either way nine points make eight lines, so the outline closes only if the last point
    // repeats the first.
    if (m_fScale == 1.0f && m_vOffset.m_fX == 0.0f && m_vOffset.m_fY == 0.0f)
    {
        DrawPolyline(points, 9, w, colour);
        return;
    }
    for (u32 i = 0; i < 8; ++i)
        DrawLine(Transform(points[i]), Transform(points[i + 1]), w, colour);
}

void qC2dDrawer::DrawLineInt(const qCInt2& from, const qCInt2& to, f32 width, const qCColor& colour)
{
    DrawLine(Transform(ToVec2(from)), Transform(ToVec2(to)), width, colour);
}

void qC2dDrawer::DrawRectOutlineInt(const qCInt2& position, const qCInt2& size, f32 width, const qCColor& colour)
{
    DrawRectOutline(ToVec2(position), ToVec2(size), width, colour);
}

// ---- text

namespace
{
// The font to draw with: the given one, else the system font; null when neither is usable.
const qCFont* ResolveFont(const qCFontPtr& font)
{
    if (font)
        return font.Get();
    if (qIRenderModule::HasInstance())
        return qIRenderModule::GetInstance()->GetSystemFont(font).Get();
    return nullptr;
}
} // namespace

u32 qC2dDrawer::DrawText(const qCTString<>& text, f32 x, f32 y, const qCFontPtr& font, const qSTextDrawStyle& style)
{
    // A given font is used as it is; the system font steps in only for an empty reference. Without
    // any font the answer is 0 quads.
    const qCFont* used = ResolveFont(font);
    if (!used || text.IsEmpty())
        return 0;
    u32 count = 0;
    // x and y are target positions; DrawTextWithFont transforms them before it calls. count, not
    // the vector's length, tells how many quads belong to this text.
    qCFont::LayoutText(*used, m_vGlyphQuads, count, text, x, y, style);
    if (count)
        DrawQuads(used->GetPageTexture(), m_vGlyphQuads.GetData(), count);
    return count;
}

u32 qC2dDrawer::DrawTextW(const qCTString<qCharW>& text, f32 x, f32 y, const qCFontPtr& font,
                          const qSTextDrawStyle& style)
{
    const qCFont* used = ResolveFont(font);
    if (!used || text.IsEmpty())
        return 0;
    // Makes room for one quad per character. The vector only grows here, so after a longer text it
    // holds stale quads beyond count, which are not drawn.
    if (m_vGlyphQuads.GetCount() < text.GetLength())
        m_vGlyphQuads.Resize(text.GetLength());
    u32 count = 0;
    qCFont::LayoutText(*used, m_vGlyphQuads.GetData(), m_vGlyphQuads.GetCount(), count, text, x, y, style);
    if (count)
        DrawQuads(used->GetPageTexture(), m_vGlyphQuads.GetData(), count);
    return count;
}

void qI2dDrawer::DrawStyledText(const qCTString<>& text, const qCInt2& position, const qSTextDrawStyle& style)
{
    DrawText(text, position, style.m_cColor);
}

void qC2dDrawer::DrawStyledText(const qCTString<>& text, const qCInt2& position, const qSTextDrawStyle& style)
{
    // Only the colour and size of the style carry over; DrawTextWithFont builds a new style, so
    // its other settings keep their defaults.
    DrawTextAt(text, position, style.m_cColor, qCFontPtr(), style.m_fSize);
}

void qC2dDrawer::DrawText(const qCTString<>& text, const qCInt2& position, const qCColor& colour)
{
    DrawTextAt(text, position, colour, qCFontPtr(), 1.0f);
}

void qC2dDrawer::DrawTextWithFont(const qCTString<>& text, const qCVec2& position, const qCColor& colour,
                                  const qCFontPtr& font, f32 size)
{
    if (text.IsEmpty())
        return;
    // The one place where the drawer's scale and offset enter for this path. Size 1.5 at scale 2
    // is laid out at 3.
    const qCVec2 p = Transform(position);
    qSTextDrawStyle style;
    style.m_cColor = colour;
    style.m_fSize = m_fScale * size;
    DrawText(text, p.m_fX, p.m_fY, font, style);
}

void qC2dDrawer::DrawTextAt(const qCTString<>& text, const qCInt2& position, const qCColor& colour,
                            const qCFontPtr& font, f32 size)
{
    DrawTextWithFont(text, ToVec2(position), colour, font, size);
}

void qC2dDrawer::DrawTextInBox(const qCTString<>& text, const qCVec2& boxMin, const qCVec2& boxMax,
                               const qCFontPtr& font, const qSTextDrawStyle& style)
{
    // The font is needed here to measure the text. DrawText gets the original reference and
    // resolves it again by the same rule.
    const qCFont* used = ResolveFont(font);
    if (!used || text.IsEmpty())
        return;
    qCVec2 position;
    qCFont::ComputeTextPosition(text, boxMin.m_fX, boxMin.m_fY, boxMax.m_fX, boxMax.m_fY, *used, style, position);
    DrawText(text, position.m_fX, position.m_fY, font, style);
}

void qC2dDrawer::DrawTextInBox(const qCTString<>& text, const qCVec2& position, const qCVec2& size,
                               i32 horizontalAlign, i32 verticalAlign, const qCColor& colour, const qCFontPtr& font,
                               f32 textSize, bool wrap, qITextDrawRectModifier* filter)
{
    if (text.IsEmpty())
        return;
    const qCVec2 topLeft = Transform(position);
    // The offset is already part of topLeft, so the size takes the scale alone: position 10, size
    // 100, scale 2 and offset 5 give 25 to 225.
    const qCVec2 bottomRight(topLeft.m_fX + size.m_fX * m_fScale, topLeft.m_fY + size.m_fY * m_fScale);
    qSTextDrawStyle style;
    style.m_cColor = colour;
    style.m_fSize = textSize * m_fScale;
    // In target units like the text size, so that line width and glyphs are measured on the same
    // scale.
    style.m_fBoxWidth = size.m_fX * m_fScale;
    style.m_eHorizontalAlign = u32(horizontalAlign);
    style.m_eVerticalAlign = u32(verticalAlign);
    style.m_bJustify = wrap;
    style.m_bExactHeight = false;
    style.m_pFilter = filter;
    // The box is in target units by now, and the overload called here applies no further
    // transform.
    DrawTextInBox(text, topLeft, bottomRight, font, style);
}

void qC2dDrawer::DrawTextInBoxW(const qCTString<qCharW>& text, const qCVec2& boxMin, const qCVec2& boxMax,
                                const qCFontPtr& font, const qSTextDrawStyle& style)
{
    const qCFont* used = ResolveFont(font);
    if (!used || text.IsEmpty())
        return;
    qCVec2 position(boxMin.m_fX, boxMin.m_fY);
    qCTString<> utf8;
    // The position is computed from UTF-8 text, so the wide text is converted for measuring only;
    // the drawing below uses the original.
    qSUnicode::WideToUtf8(utf8, text);
    qCFont::ComputeTextPosition(utf8, boxMin.m_fX, boxMin.m_fY, boxMax.m_fX, boxMax.m_fY, *used, style, position);
    DrawTextW(text, position.m_fX, position.m_fY, font, style);
}
