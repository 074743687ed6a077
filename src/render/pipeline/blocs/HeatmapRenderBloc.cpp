/*
 * Shows how heavily each pixel is drawn over: a view layer adds up all draws in a float target,
 * and a post-effect layer turns the sums into a picture. The pass swaps the accumulator material
 * into each draw it accepts. BuildChain creates and links both layers; until it has run, the
 * camera, scale and activity setters find null layers and do nothing.
 */
#include "render/pipeline/blocs/HeatmapRenderBloc.h"

#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/pipeline/layers/ViewRenderLayer.h"

qCHeatmapRenderPass::qCHeatmapRenderPass()
{
    // Looked up at construction, so the render module and its defaults should exist before the
    // bloc builds its chain.
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        if (const qCRenderDefaults* defaults = module->GetDefaults())
            m_pAccumulatorMaterial = defaults->m_pHeatMapMaterial.Get();
}

qSRenderDraw* qCHeatmapRenderPass::AddDraw(const qSRenderDraw& source, u32 mode)
{
    // Drawn with its own material the draw would show the scene, not its cost.
    if (!m_pAccumulatorMaterial)
        return nullptr;
    // Changes go into a copy, leaving the caller's draw with its own material and flags.
    qSRenderDraw draw = source;
    draw.m_pMaterial = m_pAccumulatorMaterial;
    draw.m_pOverride = nullptr;
    draw.m_bUnlit = true;
    draw.m_bWantsShadows = false;
    return qCMaterialRenderPass::AddDraw(draw, mode);
}

void qCHeatmapRenderBloc::BuildChain(qCRenderView& view, qCRenderPipeline& pipeline)
{
    // Stays null when the pipeline has no main family; the pass is still created, with no
    // description.
    qSRenderPassDesc* desc = nullptr;
    if (qSRenderPassFamily* main = pipeline.FindPassFamily(kRenderPassFamilyMain))
        desc = main->AddPass(kPassId, "Heat data"_qs);

    m_pDataLayer = new qCViewRenderLayer;
    pipeline.AddLayer(m_pDataLayer);
    m_pDataLayer->SetName("HeatData_Layer"_qs);
    m_pHeatPass = new qCHeatmapRenderPass;
    m_pHeatPass->m_pLayer = m_pDataLayer;
    m_pHeatPass->m_pPassDesc = desc;
    // Additive (source alpha, one) without depth writes: every draw over a pixel adds to it.
    m_pHeatPass->m_oRenderState.m_iDepthTest = 1;
    m_pHeatPass->m_oRenderState.m_bDepthWrite = false;
    m_pHeatPass->SetBlendMode(2);
    m_pDataLayer->m_vpPasses.Append(m_pHeatPass);
    // No draw means no heat: the camera's clear or fog colour would read as heat everywhere.
    m_pDataLayer->m_bUseOwnClearColor = true;
    m_pDataLayer->m_cClearColorOwn = qCColor(0.0f, 0.0f, 0.0f, 0.0f);

    // A view without a target is measured by its viewport instead.
    const u32 width = view.m_pTarget ? view.m_pTarget->m_uWidth : view.m_oViewport.m_uWidth;
    const u32 height = view.m_pTarget ? view.m_pTarget->m_uHeight : view.m_oViewport.m_uHeight;
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    if (target)
    {
        target->Lock();
        // The cast drops fractions: a width of 1365 at scale 0.5 gives 682.
        target->m_uWidth = u32(f32(width) * m_pDataLayer->m_fSizeScale);
        target->m_uHeight = u32(f32(height) * m_pDataLayer->m_fSizeScale);
        target->m_bUsesFramebuffer = true;
        // A float format keeps sums above 1, which an 8-bit target would clamp, so heavily
        // overdrawn pixels stay distinguishable.
        target->CreateColorTexture(TextureFormat_RGBA16F, 0);
        target->CreateDepthTexture(TextureFormat_Depth);
        target->Unlock();
    }
    m_pDataLayer->m_oTarget = target;

    m_pDisplayLayer = new qCPostFxRenderLayer;
    pipeline.AddLayer(m_pDisplayLayer);
    m_pDisplayLayer->SetName("HeatDisplay_Layer"_qs);
    m_pDisplayLayer->m_uTargetFormat = TextureFormat_RGBA8;
    qCMaterialPtr display;
    GetMaterial(qCResourceRef("shaders"_qs, "HeatMap\\Mat_HeatDisplay.mat.ot"_qs), display);
    m_pDisplayLayer->CreateScaledTarget(view, 1.0f, display);
    m_pDisplayLayer->m_bBindInputDepths = true;
    m_pDisplayLayer->m_vpInputs.Append(m_pDataLayer);
}

void qCHeatmapRenderBloc::SetLayerScale(f32 scale)
{
    // The layers have different pointer types, and the braced list needs one common type, hence
    // the casts.
    for (qIRenderLayer* layer : {static_cast<qIRenderLayer*>(m_pDataLayer), static_cast<qIRenderLayer*>(m_pDisplayLayer)})
        if (layer)
            layer->m_fSizeScale = scale;
}

void qCHeatmapRenderBloc::SetRenderCamera(qCCamera* camera)
{
    // Only the data layer draws the scene; the display layer works from its image and needs no
    // camera.
    if (m_pDataLayer)
        m_pDataLayer->SetCamera(camera);
}

void qCHeatmapRenderBloc::SetCullCamera(qCCamera* camera)
{
    if (m_pDataLayer)
        m_pDataLayer->SetCullCamera(camera);
}

void qCHeatmapRenderBloc::SetLayersActive(bool active)
{
    // Both layers switch together, because the display layer reads what the data layer draws.
    if (m_pDataLayer)
        m_pDataLayer->m_bActive = active;
    if (m_pDisplayLayer)
        m_pDisplayLayer->m_bActive = active;
}
