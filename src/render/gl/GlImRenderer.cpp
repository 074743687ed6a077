/*
 * Turns the batches of the immediate renderer into fixed-function GL calls, and their mesh
 * instances into draws with shader programs. A flush clears the program and buffer bindings once,
 * then takes each non-empty batch along one path: set its state, draw lines, triangles, points and
 * mesh instances, empty it, put texturing and alpha testing back. The mesh instances come last in
 * a batch because each one binds a program and resets the raster state that the other primitives
 * rely on.
 */
#include "render/gl/GlImRenderer.h"

#include "render/DrawItem.h"
#include "render/Material.h"
#include "render/RenderModule.h"
#include "render/RenderStatics.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/Texture.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlTexture.h"

#include <epoxy/gl.h>

#include <cstring>

namespace
{
// The state record of the current window, or a scratch one when there is none (tests, tools).
qSGlContextState& CurrentState()
{
    static qSGlContextState s_Scratch;
    qSGlContextState* state = GetCurrentGlState();
    return state ? *state : s_Scratch;
}
} // namespace

void qCGlImRenderer::ApplyBatchState(const qSImBatch& batch)
{
    const qSImDrawParams& s = batch.m_oState;
    qSGlContextState& state = CurrentState();
    // Additive blending wins when both flags are set.
    if (s.m_bAdditive)
    {
        state.EnableBlend(true);
        state.SetBlendAlphaAdditive(0);
    }
    else if (s.m_bAlphaBlend)
    {
        state.EnableBlend(true);
        state.SetBlendAlpha(0);
    }
    else
        state.EnableBlend(false);
    if (s.m_bAlphaTest)
    {
        glEnable(GL_ALPHA_TEST);
        // A fragment passes only with alpha above 0.5; exactly 0.5 is dropped.
        glAlphaFunc(GL_GREATER, 0.5f);
    }
    else
        glDisable(GL_ALPHA_TEST);
    state.SetAlphaTestFlag(s.m_bAlphaTest);
    state.SetPolygonMode(s.m_bWireframe ? 1 : 0);
    state.SetCullMode(s.m_uCullMode);
    state.SetDepthMode(s.m_bDepthTest ? 2 : 0);
    state.SetDepthWrite(s.m_bDepthWrite);
    glLineWidth(s.m_fSize);
    glPointSize(s.m_fSize);
    if (!s.m_pTexture)
        state.EnableTexture2D(false);
    else if (const auto* object = static_cast<const qCGlTexture*>(s.m_pTexture->GetGpuObject());
             object && object->m_uName != ~0u)
    {
        state.EnableTexture2D(true);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, object->m_uName);
    }
    // A texture not yet on the GPU leaves texturing as the previous batch had it.
    glColor4fv(&s.m_oColor.m_fR);
    glMatrixMode(GL_MODELVIEW);
    // The comparison is by bytes, so a matrix that differs from the identity only by a -0.0 takes
    // the longer path and ends with the same transform.
    if (std::memcmp(&s.m_m4Transform, &qCMatrix4::Identity, sizeof(qCMatrix4)) == 0)
        glLoadMatrixf(&m_rModule.GetViewMatrix().m_af[0][0]);
    else
    {
        qCMatrix4 modelView;
        // The view stands on the left, so a vertex goes through the batch's transform first and
        // the view second.
        modelView.SetProduct(m_rModule.GetViewMatrix(), s.m_m4Transform);
        glLoadMatrixf(&modelView.m_af[0][0]);
    }
}

void qCGlImRenderer::RestoreAfterBatch(const qSImBatch& batch)
{
    qSGlContextState& state = CurrentState();
    state.EnableTexture2D(true);
    if (batch.m_oState.m_bAlphaTest)
    {
        glDisable(GL_ALPHA_TEST);
        state.SetAlphaTestFlag(false);
    }
}

void qCGlImRenderer::DrawBatch(qSImBatch& batch)
{
    // An empty batch changes no GL state.
    if (batch.IsEmpty())
        return;
    ApplyBatchState(batch);
    const qCTVector<qSVertex>& lines = batch.m_oLines.m_vVertices;
    if (!lines.IsEmpty())
    {
        // Each pair of vertices makes one segment, and the vertex colours replace the batch colour
        // that ApplyBatchState set.
        glBegin(GL_LINES);
        for (const qSVertex& v : lines)
        {
            glColor4fv(&v.m_cColor.m_fR);
            glVertex3fv(&v.m_v3Position.m_fX);
        }
        glEnd();
    }
    // The batch's triangles carry their colours in their vertices.
    if (batch.m_oTriangles.GetNbTriangles() != 0)
        m_rModule.DrawTriangleMeshImmediate(batch.m_oTriangles, 1.0f, nullptr, nullptr, nullptr, nullptr);
    // Wireframe ends here, so the mesh instances further down do not inherit it from the batch.
    CurrentState().SetPolygonMode(0);
    if (!batch.m_vPoints.IsEmpty())
    {
        glBegin(GL_POINTS);
        for (const qSVertex& v : batch.m_vPoints)
        {
            // Points of every colour share a batch: each keeps its own.
            glColor4fv(&v.m_cColor.m_fR);
            glVertex3fv(&v.m_v3Position.m_fX);
        }
        glEnd();
    }
    DrawMeshInstances(batch);
    batch.Empty();
    RestoreAfterBatch(batch);
}

void qCGlImRenderer::DrawMeshInstances(qSImBatch& batch)
{
    if (batch.m_vMeshInstances.IsEmpty())
        return;
    // m_pWorld stands for all four parameters: they are made together once, and later instances
    // only write new values into them.
    if (!m_pWorld)
    {
        const qSRenderParamNames& names = GetRenderParamNames();
        m_pWorld = m_oObjectParams.AddMatrix4Param(names.m_oWorld);
        m_pNormalWorld = m_oObjectParams.AddMatrix4Param(names.m_oNormalWorld);
        m_pModelViewProj = m_oObjectParams.AddMatrix4Param(names.m_oModelViewProj);
        m_pViewProj = m_oObjectParams.AddMatrix4Param(names.m_oViewProj);
    }
    qCMatrix4 viewProj;
    viewProj.SetProduct(m_rModule.GetProjectionMatrix(), m_rModule.GetViewMatrix());
    for (qSImMeshInstance& instance : batch.m_vMeshInstances)
    {
        qCMaterial* material = instance.m_pMaterial.Get();
        qCShader* shader = material ? material->UiGetShader() : nullptr;
        if (!shader)
            continue;
        // Unlit: no light in the key, the material's own fields, no fog.
        u64 key = 0;
        AddMaterialVariantFields(*material, key, false, false);
        // The lookup can come back with no slot, an empty slot or a variant without its GPU
        // object. The instance is then dropped rather than kept for the next flush, because the
        // list is emptied after the loop.
        const qCShaderVariantPtr* slot = shader->GetVariant(key, nullptr);
        if (!slot || !*slot || !(*slot)->GetGpuObject())
            continue;
        qCShaderVariant& variant = *slot->Get();
        // The program is bound before the material and the parameters are applied, and the context
        // passes that on through m_bProgramBound.
        m_rModule.BindShaderProgram(variant);
        qSDrawContext context;
        context.m_bProgramBound = true;
        context.m_pVariant = &variant;
        context.m_uVariantKey = key;
        m_rModule.ApplyMaterialPass(*material, context);
        qCMatrix4 modelViewProj, normal;
        modelViewProj.SetProduct(viewProj, instance.m_m4World);
        normal.SetNormalMatrix(instance.m_m4World);
        m_pWorld->SetValue(instance.m_m4World);
        m_pNormalWorld->SetValue(normal);
        m_pModelViewProj->SetValue(modelViewProj);
        m_pViewProj->SetValue(viewProj);
        m_rModule.ApplyShaderParams(variant, m_oObjectParams, qSShaderParamsOptions{});
        qSDrawItem item;
        item.m_pMeshBuffer = instance.m_pMeshBuffer.Get();
        item.m_pMaterial = material;
        m_rModule.Draw(item);
        m_rModule.QueueDrawnGpuObject(item);
        m_rModule.ResetRasterState();
        // FlushBatches unbinds the program just once, ahead of all batches. Each instance
        // therefore has to leave none bound, or the begin/end drawing of the next batch would run
        // through it.
        m_rModule.UnbindShaderProgram();
    }
    batch.m_vMeshInstances.SetCountGrow(0);
}

qCImRenderer* qIGlRenderModule::CreateImRenderer()
{
    // The new object keeps a reference to this module, so the module has to outlive it.
    return new qCGlImRenderer(*this);
}

void qCGlImRenderer::FlushBatches()
{
    bool anything = false;
    for (const qCTVector<qSImBatch*>* list : {&GetFrameBatches(), &GetSharedBatches()})
        for (const qSImBatch* batch : *list)
            anything = anything || !batch->IsEmpty();
    if (anything)
    {
        // Fixed-function drawing from client memory: no program, no bound buffers.
        glUseProgram(0);
        // The vertex array goes first: the element-array binding belongs to the bound vertex
        // array, so in the other order the unbinding below would alter whichever array was still
        // bound.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    for (qSImBatch* batch : GetFrameBatches())
        DrawBatch(*batch);
    for (qSImBatch* batch : GetSharedBatches())
        DrawBatch(*batch);
    EndFlush();
}
