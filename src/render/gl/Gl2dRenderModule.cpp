/*
 * Draws 2D quads, lines and polygons with immediate-mode OpenGL through one global module object.
 * Set2dTransform loads the modelview matrix and SetClipRect the scissor, and later draws run under
 * both until they are changed. Switches for texturing, culling, blending and clipping go through
 * the current window's state record when there is one, and straight to GL otherwise. Material
 * quads are passed to the general render module in clip space, so this module keeps its own copies
 * of the transform and the clip.
 */
#include "render/gl/Gl2dRenderModule.h"

#include "kernel/color/Color.h"
#include "render/2dQuad.h"
#include "render/Texture.h"
#include "render/gl/GlTexture.h"

#include <epoxy/gl.h>

// Not made through its meta class: the one instance is the global below, and another would take
// over the 2D module's singleton and the engine's module list.
Q_META_CLASS_REGISTER(qCGl2dRenderModule, qI2dRenderModule, MetaClassOption_Abstract, nullptr)

namespace
{
// Built during static initialisation, so the constructor cannot count on a GL context and must
// make no GL call.
qCGl2dRenderModule gGl2dRenderModule;

// Texturing on or off, through the current window's record when there is one.
void EnableTexturing(bool on)
{
    if (qSGlContextState* state = GetCurrentGlState())
        state->EnableTexture2D(on);
    else if (on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void DrawUntextured(GLenum mode, const qCVec2* points, u32 count, f32 width, const qCColor& colour)
{
    glLineWidth(width);
    glColor4fv(&colour.m_fR);
    // Texturing has to be switched outside glBegin and glEnd, where GL rejects state changes. It
    // is on afterwards whatever it was before, so a caller that wants it off must switch it off
    // again.
    EnableTexturing(false);
    glBegin(mode);
    for (u32 i = 0; i < count; ++i)
        glVertex2f(points[i].m_fX, points[i].m_fY);
    glEnd();
    EnableTexturing(true);
}
} // namespace

qCGl2dRenderModule& GetGl2dRenderModule()
{
    return gGl2dRenderModule;
}

qCGl2dRenderModule::qCGl2dRenderModule()
{
    SetInstance();
}

qCGl2dRenderModule::~qCGl2dRenderModule()
{
    if (HasInstance() && GetInstance() == this)
        ResetInstance();
}

void qCGl2dRenderModule::DrawQuads(const qCTResourcePtr<qCTexture>& texture, const qS2dQuad* quads, u32 count,
                                   bool alphaBlend)
{
    if (!quads || count == 0)
        return;
    if (qSGlContextState* state = GetCurrentGlState())
    {
        state->SetCullMode(0);
        state->EnableBlend(alphaBlend);
        if (alphaBlend)
            state->SetBlendAlpha(0);
        state->EnableTexture2D(true);
    }
    else
    {
        glDisable(GL_CULL_FACE);
        if (alphaBlend)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        else
            glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
    }
    // glBindTexture acts on the active unit and glTexCoord2f feeds unit 0, so unit 0 is selected
    // first.
    glActiveTexture(GL_TEXTURE0);
    // Without a GPU object the quads take whatever unit 0 holds.
    if (texture)
    {
        // A name of ~0u is not bound, and the quads then draw as if there were no GPU object. The
        // cast relies on the object being a qCGlTexture.
        if (const auto* object = static_cast<const qCGlTexture*>(texture->GetGpuObject()); object && object->m_uName != ~0u)
            glBindTexture(GL_TEXTURE_2D, object->m_uName);
    }
    // Render-target textures are stored bottom row first.
    const bool flipV = texture && texture->m_eTargetKind != 0;
    auto vertex = [flipV](const qCVec2& uv, const qCColor& colour, f32 x, f32 y) {
        glTexCoord2f(uv.m_fX, flipV ? 1.0f - uv.m_fY : uv.m_fY);
        glColor4fv(&colour.m_fR);
        glVertex2f(x, y);
    };
    glBegin(GL_QUADS);
    for (u32 i = 0; i < count; ++i)
    {
        const qS2dQuad& q = quads[i];
        // Colours run 0, 1, 2, 3 around the quad from corner (x0, y0) by way of (x0, y1), while
        // texture coordinates run the other way, 0, 3, 2, 1.
        vertex(q.m_avTexCoords[0], q.m_aColors[0], q.m_vPosition0.m_fX, q.m_vPosition0.m_fY);
        vertex(q.m_avTexCoords[3], q.m_aColors[1], q.m_vPosition0.m_fX, q.m_vPosition1.m_fY);
        vertex(q.m_avTexCoords[2], q.m_aColors[2], q.m_vPosition1.m_fX, q.m_vPosition1.m_fY);
        vertex(q.m_avTexCoords[1], q.m_aColors[3], q.m_vPosition1.m_fX, q.m_vPosition0.m_fY);
    }
    glEnd();
}

qS2dSimpleQuad qCGl2dRenderModule::ToClipSpace(const qS2dSimpleQuad& quad, const qS2dTransform& transform, i32 width,
                                               i32 height)
{
    qS2dSimpleQuad out = quad;
    if (width <= 0 || height <= 0)
        return out;
    const f32* t = transform.m_aValues;
    // On an 800 x 600 target with the identity transform, (400, 150) maps to (0, 0.5). Just two
    // opposite corners are placed, so the result is an axis-aligned box whatever the transform.
    const auto place = [&](const qCVec2& p) {
        const f32 x = t[0] * p.m_fX + t[2] * p.m_fY + t[4];
        const f32 y = t[1] * p.m_fX + t[3] * p.m_fY + t[5];
        return qCVec2(2.0f * x / f32(width) - 1.0f, 1.0f - 2.0f * y / f32(height));
    };
    out.m_vPosition0 = place(quad.m_vPosition0);
    out.m_vPosition1 = place(quad.m_vPosition1);
    return out;
}

void qCGl2dRenderModule::DrawMaterialQuad(const qCTResourcePtr<qCTexture>& texture, const qS2dSimpleQuad& quad,
                                          qCMaterial* material)
{
    if (!material || !qIRenderModule::HasInstance())
        return;
    qIRenderModule::GetInstance()->DrawTexturedQuad(texture, ToClipSpace(quad, m_oTransform, m_iTargetWidth, m_iTargetHeight),
                                                    material);
    // The quad's render state turns the scissor off: the clip of the quads after it comes back.
    if (!m_bClipping)
        return;
    if (qSGlContextState* state = GetCurrentGlState())
        state->SetScissor(m_oScissor.m_iX, m_oScissor.m_iY, m_oScissor.m_iWidth, m_oScissor.m_iHeight);
    else
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(m_oScissor.m_iX, m_oScissor.m_iY, m_oScissor.m_iWidth, m_oScissor.m_iHeight);
    }
}

void qCGl2dRenderModule::DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor& colour)
{
    const qCVec2 points[2] = {from, to};
    DrawUntextured(GL_LINES, points, 2, width, colour);
}

void qCGl2dRenderModule::DrawPolygon(const qCVec2* points, u32 count, f32 width, const qCColor& colour)
{
    if (!points || count == 0)
        return;
    // A fan from points[0] fills a convex outline; fewer than three points draw nothing.
    DrawUntextured(GL_TRIANGLE_FAN, points, count, width, colour);
}

qSGlRect qCGl2dRenderModule::ComputeScissorBox(u32 targetHeight, const qS2dClipRect& r)
{
    qSGlRect box;
    // GL counts y from the bottom. For a height of 600 and a rectangle at (10, 20) of 100 x 50,
    // the box is x 9, y 529, 101 x 51: one pixel more on the left and below, with the right and
    // top edges unchanged.
    box.m_iX = r.m_iX - 1;
    box.m_iY = i32(targetHeight) - r.m_iY - r.m_iHeight - 1;
    box.m_iWidth = r.m_iWidth + 1;
    box.m_iHeight = r.m_iHeight + 1;
    return box;
}

void qCGl2dRenderModule::SetClipRect(const qCUInt2& targetSize, const qS2dClipRect& rectangle)
{
    // Without a target (size 0) the clip is on what Begin2d draws to.
    const u32 targetHeight = targetSize.m_uY != 0 ? targetSize.m_uY : u32(m_iTargetHeight > 0 ? m_iTargetHeight : 0);
    const qSGlRect box = ComputeScissorBox(targetHeight, rectangle);
    // GL refuses negative sizes; an empty rectangle clips everything.
    const i32 width = box.m_iWidth < 0 ? 0 : box.m_iWidth;
    const i32 height = box.m_iHeight < 0 ? 0 : box.m_iHeight;
    // DrawMaterialQuad puts this box back after a material quad, so it is kept in its clamped
    // form, ready for glScissor.
    m_bClipping = true;
    m_oScissor = {box.m_iX, box.m_iY, width, height};
    if (qSGlContextState* state = GetCurrentGlState())
        state->SetScissor(box.m_iX, box.m_iY, width, height);
    else
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.m_iX, box.m_iY, width, height);
    }
}

void qCGl2dRenderModule::ClearClipRect()
{
    // Left set, the flag would make the next DrawMaterialQuad turn the clip on again.
    m_bClipping = false;
    if (qSGlContextState* state = GetCurrentGlState())
        state->DisableScissor();
    else
        glDisable(GL_SCISSOR_TEST);
}

void qCGl2dRenderModule::Set2dTransform(const qS2dTransform& transform)
{
    // The copy feeds ToClipSpace and the GL matrix feeds the other draws, so both must change
    // together.
    m_oTransform = transform;
    const f32* t = transform.m_aValues;
    // Column-major: column 0 is (a, b), so x' = a x + c y + tx, y' = b x + d y + ty.
    const GLfloat matrix[16] = {t[0], t[1], 0.0f, 0.0f, t[2], t[3], 0.0f, 0.0f,
                                0.0f, 0.0f, 1.0f, 0.0f, t[4], t[5], 0.0f, 1.0f};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix);
}
