/*
 * Draws lens flare quads in batches that share a material, a texture and an occlusion flag. Quads
 * join through AddQuad, which finds or makes the batch, and change batch whenever their resources
 * change; a batch that loses its last quad is freed. Render first lets the quads refresh their
 * resources, then opens the target pass and has each batch rebuild its mesh and issue one draw.
 * Quad and layer point at each other, so whichever dies first clears the link. IsOccluded is the
 * depth lookup by which a flare can test its visibility.
 */
#include "effects/LensRenderLayer.h"

#include "kernel/hashing/HashId.h"
#include "partitioning/TriangleMesh.h"
#include "render/DrawItem.h"
#include "render/RenderModule.h"
#include "render/RenderState.h"
#include "render/RenderView.h"
#include "render/Camera.h"
#include "render/ShaderVariant.h"
#include "render/shadergraph/ShaderVariantKey.h"
#include "render/pipeline/RenderPipeline.h"

#include <new>

Q_META_CLASS_REGISTER(qCLensRenderLayer, qCDependantRenderLayer, MetaClassOption_NoCopy, nullptr)

namespace
{
// Hashed once for the whole run.
const qCHashId& TextureParamName()
{
    static const qCHashId s_Name("u_texture"_qs);
    return s_Name;
}
} // namespace

qILensRenderQuad::~qILensRenderQuad()
{
    if (m_pLayer)
        m_pLayer->RemoveQuad(*this);
}

// Both references change before the single move. Two separate moves could create a batch for the
// new material with the old texture, only to free it again at once.
void qILensRenderQuad::SetResources(qCMaterial* material, qCTexture* texture)
{
    m_pMaterial = material;
    m_pTexture = texture;
    if (m_pLayer)
        m_pLayer->MoveQuad(*this);
}

void qILensRenderQuad::SetMaterial(qCMaterial* material)
{
    m_pMaterial = material;
    if (m_pLayer)
        m_pLayer->MoveQuad(*this);
}

void qILensRenderQuad::SetTexture(qCTexture* texture)
{
    m_pTexture = texture;
    if (m_pLayer)
        m_pLayer->MoveQuad(*this);
}

void qILensRenderQuad::FillMesh(qSTriangleMesh&, const qCMatrix4&, qCCamera*, f32, const qCRenderTargetPtr&, bool) {}

u64 qSLensQuadBatch::GetVariantKey()
{
    u64 key = 0;
    qShaderVariantKey::SetField(key, ShaderVariantField_ShadowQuality, GetEngineShadowQuality() & 7u);
    qShaderVariantKey::SetField(key, ShaderVariantField_NoVertexTransform, 1);
    qShaderVariantKey::SetField(key, ShaderVariantField_LightCount, 6);
    return key;
}

void qSLensQuadBatch::Draw(qIRenderModule& renderModule, const qCMatrix4& viewProj, qCCamera* camera, f32 aspectRatio,
                           const qCRenderTargetPtr& depthTarget)
{
    // Created at the first draw that gets here and kept for later ones. If creation fails, the
    // next draw tries again.
    if (!m_pMeshBuffer)
    {
        const u32 flags = 5; // GPU object at once, CPU data kept
        GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pMeshBuffer);
        if (!m_pMeshBuffer)
            return;
    }
    qCMeshBuffer& buffer = *m_pMeshBuffer;
    buffer.Lock();
    buffer.m_uChannelMask = 0x2D;
    buffer.m_uDirtyChannels |= 0x1FF;
    qSTriangleMesh* mesh = buffer.m_oMeshSet.GetFirstMesh();
    if (!mesh)
        return buffer.Unlock();
    // The old geometry goes first because the quads append, and what they append can depend on
    // this draw's camera, matrix and depth image.
    mesh->m_vTriangles.Clear();
    mesh->m_vVertices.Clear();
    mesh->DeleteVertexLayers();
    for (qILensRenderQuad* quad : m_lQuads)
        quad->FillMesh(*mesh, viewProj, camera, aspectRatio, depthTarget, m_bOcclusion);
    buffer.Unlock();

    // Tested after the unlock and before any binding, so this return leaves neither a locked
    // buffer nor a bound program behind.
    if (mesh->m_vTriangles.IsEmpty() || !m_pMaterial)
        return;
    qCMaterial& material = *m_pMaterial;
    qSDrawContext context;
    context.m_uVariantKey = GetVariantKey();
    // The value has to be in place before ApplyShaderParams below sends the set that owns this
    // parameter.
    if (m_pTextureParam)
        m_pTextureParam->SetValue(m_pTexture);
    qCShader* shader = material.UiGetShader();
    if (!shader)
        return;
    // A variant that has no GPU object yet skips this draw only; the lookup is repeated at the
    // next one.
    const qCShaderVariantPtr* slot = shader->GetVariant(context.m_uVariantKey, nullptr);
    if (!slot || !*slot || !(*slot)->GetGpuObject())
        return;
    qCShaderVariant& variant = *slot->Get();
    context.m_pVariant = &variant;
    renderModule.BindShaderProgram(variant);
    context.m_bProgramBound = true;
    renderModule.ApplyMaterialPass(material, context);
    if (!m_oParams.IsEmpty())
        renderModule.ApplyShaderParams(variant, m_oParams, qSShaderParamsOptions{0, true});

    // Additive: source alpha, one.
    qSBlendDescription blend;
    // Since the colours are summed, the order of batches and of quads within them, both newest
    // first, does not matter to the picture.
    blend.m_aSlots[0].m_iBlendMode = 2;
    qSRenderState state;
    state.m_iDepthTest = 0;
    state.m_bDepthWrite = false;
    state.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    renderModule.ApplyRenderState(state);

    qSDrawItem item;
    item.m_pMeshBuffer = &buffer;
    item.m_pMaterial = &material;
    renderModule.Draw(item);
    renderModule.QueueDrawnGpuObject(item);

    renderModule.UnbindShaderProgram();
    context.m_bProgramBound = false;
    renderModule.ResetRasterState();
}

qCLensRenderLayer::qCLensRenderLayer()
{
    m_sName = "Lens render layer"_qs;
    m_bEnabled = true;
}

qCLensRenderLayer::~qCLensRenderLayer()
{
    while (qSLensQuadBatchNode* node = m_lBatches.PopFirst())
    {
        while (qILensRenderQuad* quad = node->m_oBatch.m_lQuads.PopFirst())
        {
            // The quads outlive the layer here. With their links cleared, their destructors and
            // setters no longer call into it.
            quad->m_pLayer = nullptr;
            quad->m_pBatch = nullptr;
        }
        FreeBatch(node);
    }
    m_pDepthTarget.Release();
}

qSLensQuadBatch& qCLensRenderLayer::FindOrCreateBatch(const qCMaterialPtr& material, const qCTexturePtr& texture,
                                                      bool occlusionFlag)
{
    for (qSLensQuadBatchNode* node : m_lBatches)
    {
        // Null matches null, so quads without a texture share a batch too. Three quads with equal
        // resources, two with the flag off and one with it on, end up in two batches and so in at
        // most two draw calls.
        qSLensQuadBatch& batch = node->m_oBatch;
        if (batch.m_pMaterial.Get() == material.Get() && batch.m_pTexture.Get() == texture.Get() &&
            batch.m_bOcclusion == occlusionFlag)
            return batch;
    }
    const qCHashId& name = TextureParamName();
    if (!m_pNodePool)
        m_pNodePool = GetFixedSizePool(m_uNodeSize);
    void* item = m_pNodePool ? m_pNodePool->Alloc() : nullptr;
    // The pool table is full only when 64 item sizes are in use: fall back to the heap.
    auto* node = item ? ::new (item) qSLensQuadBatchNode() : new qSLensQuadBatchNode();
    m_lBatches.Prepend(node);
    qSLensQuadBatch& batch = node->m_oBatch;
    batch.m_pMaterial = material;
    batch.m_pTexture = texture;
    batch.m_bOcclusion = occlusionFlag;
    batch.m_pTextureParam = batch.m_oParams.AddTextureParam(name);
    batch.m_pTextureParam->SetSet(false);
    return batch;
}

void qCLensRenderLayer::AddQuad(qILensRenderQuad& quad, const qCMaterialPtr& material, const qCTexturePtr& texture,
                                bool occlusionFlag)
{
    qSLensQuadBatch& batch = FindOrCreateBatch(material, texture, occlusionFlag);
    // A quad already in the right batch keeps its place in the list, which makes repeated calls
    // with an unchanged key harmless.
    if (quad.m_pBatch == &batch)
        return;
    // The call goes to the quad's own layer, which may be another one: the old batch has to be
    // looked up and freed in the list that holds it.
    if (quad.m_pLayer)
        quad.m_pLayer->UnlinkFromBatch(quad);
    batch.m_lQuads.Prepend(&quad);
    quad.m_pBatch = &batch;
    quad.m_pLayer = this;
}

void qCLensRenderLayer::AddQuad(qILensRenderQuad& quad, bool occlusionFlag)
{
    // Copies: the quad's references stay valid whatever the batch does with its own.
    const qCMaterialPtr material = quad.m_pMaterial;
    const qCTexturePtr texture = quad.m_pTexture;
    AddQuad(quad, material, texture, occlusionFlag);
}

void qCLensRenderLayer::MoveQuad(qILensRenderQuad& quad)
{
    // The flag is part of the key but is stored only in the batch, so it is read before the move
    // can free that batch. A quad without a batch gets false.
    const bool flag = quad.m_pBatch ? quad.m_pBatch->m_bOcclusion : false;
    AddQuad(quad, flag);
}

void qCLensRenderLayer::RemoveQuad(qILensRenderQuad& quad)
{
    if (quad.m_pLayer != this)
        return;
    UnlinkFromBatch(quad);
}

void qCLensRenderLayer::UnlinkFromBatch(qILensRenderQuad& quad)
{
    // Taken before the links are cleared, since it is still needed to see whether the batch became
    // empty.
    qSLensQuadBatch* batch = quad.m_pBatch;
    quad.m_pLayer = nullptr;
    quad.m_pBatch = nullptr;
    qCTNodeList<qILensRenderQuad>::Unlink(&quad);
    if (!batch || !batch->m_lQuads.IsEmpty())
        return;
    // A batch has no link to the node around it, so the node is found by address. The loop must
    // end once the node is freed, because stepping on would read its links.
    for (qSLensQuadBatchNode* node : m_lBatches)
    {
        if (&node->m_oBatch != batch)
            continue;
        qCTNodeList<qSLensQuadBatchNode>::Unlink(node);
        FreeBatch(node);
        return;
    }
}

void qCLensRenderLayer::FreeBatch(qSLensQuadBatchNode* node)
{
    // The destructor runs by hand, releasing the batch's references and mesh buffer, because both
    // branches below return raw memory only.
    node->~qSLensQuadBatchNode();
    if (m_pNodePool)
        m_pNodePool->Free(node);
    else
        ::operator delete(node);
}

bool qCLensRenderLayer::IsOccluded(const qCVec3& point, const qCCamera& camera, const qCRenderTargetPtr& depthTarget)
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    qCRenderTarget* target = depthTarget.Get();
    if (!module || !target || target->m_uWidth == 0 || target->m_uHeight == 0)
        return false;
    qCMatrix4 viewProj;
    camera.GetViewProjMatrix(qCUInt2(target->m_uWidth, target->m_uHeight), viewProj);
    const auto& a = viewProj.m_af;
    // The point is multiplied as a row vector with an implied fourth component of 1, so row 3 is
    // simply added. Clip z is not needed and is left out.
    const f32 x = point.m_fX * a[0][0] + point.m_fY * a[1][0] + point.m_fZ * a[2][0] + a[3][0];
    const f32 y = point.m_fX * a[0][1] + point.m_fY * a[1][1] + point.m_fZ * a[2][1] + a[3][1];
    const f32 w = point.m_fX * a[0][3] + point.m_fY * a[1][3] + point.m_fZ * a[2][3] + a[3][3];
    // At or behind the camera plane the division below would be meaningless. Written as a
    // negation, the test also catches a w that is not a number.
    if (!(w > 0.0f))
        return false;
    // Maps -1 to 1 onto the image's pixels: x / w = 0.5 at a width of 1920 gives (0.25 + 0.5) *
    // 1920 = 1440.
    const f32 px = ((x / w) * 0.5f + 0.5f) * f32(target->m_uWidth);
    const f32 py = ((y / w) * 0.5f + 0.5f) * f32(target->m_uHeight);
    // Off the image (or not a number): nothing there to hide it.
    if (!(px >= 0.0f && py >= 0.0f && px < f32(target->m_uWidth) && py < f32(target->m_uHeight)))
        return false;
    const f32 depth = module->ReadLinearDepthAt(target, qCUInt2(u32(px), u32(py)), camera.m_fNear, camera.m_fFar);
    // With w = 20, a stored depth of 50 leaves the point visible, while 20 or less hides it.
    // Equality counts as hidden, and so does a depth that is not a number.
    return !(depth > w);
}

void qCLensRenderLayer::Render(qCRenderPipeline&, qCRenderView& view)
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    if (m_lBatches.IsEmpty() || !module)
        return;
    // Has to come before the batches are drawn: a refreshed quad may move, which can add batches
    // to the list or free them.
    RefreshQuadResources();
    // The picture drawn into: the layer's own target, else the frame's, else the window's viewport.
    const qCRenderTarget* picture = m_oTarget ? m_oTarget.Get() : view.m_pTarget.Get();
    const qCUInt2 size = picture ? qCUInt2(picture->m_uWidth, picture->m_uHeight)
                                 : qCUInt2(view.m_oViewport.m_uWidth, view.m_oViewport.m_uHeight);
    // The layer's own target when it has one, else the frame's, at the frame's size.
    module->BeginViewTargetPass(*this, view);
    // Flares belong to perspective views only.
    if (m_pCamera && !m_pCamera->m_bOrthographic && size.m_uX > 0 && size.m_uY > 0)
    {
        qCMatrix4 viewProj;
        m_pCamera->GetViewProjMatrix(size, viewProj);
        // The size gives both the projection and the aspect ratio, 1920 by 1080 being about 1.78;
        // the check above keeps the divisor from being zero.
        DrawBatches(*module, viewProj, f32(size.m_uX) / f32(size.m_uY));
    }
    module->EndTargetPass(*this, view);
}

void qCLensRenderLayer::RefreshQuadResources()
{
    // Collected first: a quad whose resources changed moves to another batch.
    qCTVector<qILensRenderQuad*> quads;
    for (qSLensQuadBatchNode* node : m_lBatches)
        for (qILensRenderQuad* quad : node->m_oBatch.m_lQuads)
            quads.Append(quad);
    // The collected pointers are plain, so a RefreshResources override must not destroy other
    // quads of this layer.
    for (qILensRenderQuad* quad : quads)
        quad->RefreshResources();
}

void qCLensRenderLayer::DrawBatches(qIRenderModule& module, const qCMatrix4& viewProj, f32 aspectRatio)
{
    for (qSLensQuadBatchNode* node : m_lBatches)
        node->m_oBatch.Draw(module, viewProj, m_pCamera, aspectRatio, m_pDepthTarget);
}

qCLensRenderLayer* qCPipelineLensLayers::CreateLensLayer()
{
    auto* layer = new qCLensRenderLayer;
    layer->m_pCamera = m_pCamera;
    m_rPipeline.AddOverlayLayer(layer);
    if (!m_sLayerName.IsEmpty())
        layer->SetName(m_sLayerName);
    return layer;
}

void qCPipelineLensLayers::RemoveLensLayer(qCLensRenderLayer* layer)
{
    // Deleted only when the pipeline really gave it up, so a layer it does not hold is left alone.
    // Quads still registered are unlinked by the layer's destructor.
    if (m_rPipeline.RemoveOverlayLayer(layer))
        delete layer;
}
