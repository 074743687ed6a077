#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"

#include "render/Camera.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/culling/OcclusionCuller.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/scenegraph/SceneGraph.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCDefaultDeferredPBRRenderPipeline, qCRenderPipeline, MetaClassOption_NoCopy, nullptr)

namespace
{
const char* const kDeferredCompositingShader = "ZIDAZ\\PostProcess\\ZIDAZ_DeferredCompositing.px.ot";
const char* const kFinalCompositingShader = "ZIDAZ\\PostProcess\\ZIDAZ_FinalCompositing.px.ot";

qCRenderTargetPtr NewSizedTarget(const qCRenderView& view)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    if (target)
    {
        target->m_uWidth = view.m_pTarget ? view.m_pTarget->m_uWidth : view.m_oViewport.m_uWidth;
        target->m_uHeight = view.m_pTarget ? view.m_pTarget->m_uHeight : view.m_oViewport.m_uHeight;
        target->m_bUsesFramebuffer = true;
    }
    return target;
}

qCTexturePtr ColorOf(const qIRenderLayer* layer, u32 slot)
{
    if (!layer || !layer->m_oTarget)
        return qCTexturePtr();
    return layer->m_oTarget->m_aColorTextures[slot];
}

qCTexturePtr DepthOf(const qIRenderLayer* layer)
{
    if (!layer || !layer->m_oTarget)
        return qCTexturePtr();
    return layer->m_oTarget->m_pDepthTexture;
}

qCVec4 ToVec4(const qCColor& c)
{
    return qCVec4(c.m_fR, c.m_fG, c.m_fB, c.m_fA);
}

qCHashId NameId(const char* name)
{
    return qCHashId(qCTStringRef<>(name));
}

// The post-effect layers appended to the pipeline's list from index first on.
void CollectPostFxLayers(const qCRenderPipeline& pipeline, u32 first, qCTVector<qCPostFxRenderLayer*>& out)
{
    const auto& layers = pipeline.GetLayers();
    for (u32 i = first; i < layers.GetCount(); ++i)
        if (auto* layer = dynamic_cast<qCPostFxRenderLayer*>(layers[i]))
            out.Append(layer);
}
} // namespace

qCDefaultDeferredPBRRenderPipeline::qCDefaultDeferredPBRRenderPipeline()
{
    m_pCuller = new qCOcclusionRenderCuller(this);

    qSRenderPassFamily* main = AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
    main->AddPass(kPassPbrOpaque, "PBR Opaque"_qs, 0);
    main->AddPass(kPassForwardOpaque, "Forward Opaque"_qs, 1);
    main->AddPass(kPassForwardTransparent, "Forward Transparent"_qs, 2);
    main->AddPass(kPassForwardAdditive, "Forward Additive"_qs, 4);
    main->AddPass(kPassDebugDraw, "Debug Draw"_qs, 5);
    main->AddPass(kPassHeatData, "Heat data"_qs, 5);
    AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);

    m_oPov.m_uPassFamilyId = kRenderPassFamilyMain;
    m_oPov.m_pCuller = m_pCuller;
    m_oPov.m_uMask = GetPovMask();
    AddPov(&m_oPov);
    AddShadowManager(&m_oShadowManager);
    m_oHarvester.m_pShadowManager = &m_oShadowManager;
    m_oHarvester.m_pCuller = m_pCuller;
    AddLightHarvester(&m_oHarvester);
}

qCDefaultDeferredPBRRenderPipeline::~qCDefaultDeferredPBRRenderPipeline()
{
    if (m_bParamsCreated)
        ReleaseGlobalParams();
    m_oPov.m_pCuller = nullptr;
    m_oHarvester.m_pCuller = nullptr;
    delete m_pCuller;
    m_pCuller = nullptr;
    RemovePov(&m_oPov);
    RemoveLightHarvester(&m_oHarvester);
    RemoveShadowManager(&m_oShadowManager);
    // The layers die with the base, which still reads the blocs' layers through its own list.
    Clear();
}

void qCDefaultDeferredPBRRenderPipeline::Clear()
{
    if (m_bParamsCreated)
        ReleaseGlobalParams();
    m_oPov.m_vpPasses.Clear();
    for (qCMaterialRenderPass*& pass : m_apPovPasses)
        pass = nullptr;
    m_pGeometryLayer = m_pForwardLayer = nullptr;
    m_pLightsLayer = nullptr;
    m_pCompositingLayer = m_pFinalLayer = m_pCopyLayer = nullptr;
    qCRenderPipeline::Clear();
}

void qCDefaultDeferredPBRRenderPipeline::Setup(qCRenderView* view)
{
    qCRenderPipeline::Setup(view);
    // Once per view: a second call would build a second chain.
    if (!view || m_pGeometryLayer)
        return;
    qSRenderPassFamily* main = FindPassFamily(kRenderPassFamilyMain);

    // 1. G-buffer: albedo, specular, normals and its own depth.
    m_pGeometryLayer = new qCViewRenderLayer;
    AddLayer(m_pGeometryLayer);
    m_pGeometryLayer->SetName("Geometry Layer"_qs);
    m_apPovPasses[0] = m_pGeometryLayer->AddOpaquePass(main->m_vpPasses[0]);
    m_pGeometryLayer->m_fSizeScale = 1.0f;
    m_pGeometryLayer->m_oTarget = NewSizedTarget(*view);
    if (qCRenderTarget* target = m_pGeometryLayer->m_oTarget.Get())
    {
        target->Lock();
        for (u32 slot = 0; slot < 3; ++slot)
            target->CreateColorTexture(TextureFormat_RGBA8, slot);
        target->CreateDepthTexture(TextureFormat_Depth);
        target->Unlock();
    }
    m_pGeometryLayer->m_bGBufferLayer = true;
    m_pGeometryLayer->m_bFinishDepth = true;
    const qCTexturePtr depth = DepthOf(m_pGeometryLayer);
    // Kept apart from the holders of CreateGlobalParams: released with them, never made again.
    m_oGeometryDepthParam.AddTo(m_oGlobalParams, NameId("g_GeometryDepth"));
    m_oGeometryDepthParam.Set(depth);

    // 2. Deferred lights over the G-buffer.
    m_pLightsLayer = new qCDeferredPbrLightsRenderLayer;
    AddLayer(m_pLightsLayer);
    m_pLightsLayer->SetName("Deferred Light Layer"_qs);
    m_pLightsLayer->m_pHarvester = &m_oHarvester;
    m_pLightsLayer->m_fSizeScale = 1.0f;
    m_pLightsLayer->CreateTarget(*view, depth);
    for (i32 kind : {LightKind_Directional, LightKind_Omni, LightKind_Spot, LightKind_Ambient})
    {
        m_pLightsLayer->InstallDefaultPbrMaterial(kind);
        auto* material = static_cast<qIDefaultDeferredPBRLightTypeMaterial*>(m_pLightsLayer->GetLightTypeMaterial(kind));
        if (material->m_pMaterialSpec)
            material->m_pMaterialSpec->SetValue(ColorOf(m_pGeometryLayer, 1));
        if (material->m_pMaterialNormals)
            material->m_pMaterialNormals->SetValue(ColorOf(m_pGeometryLayer, 2));
        if (material->m_pRawDepth)
            material->m_pRawDepth->SetValue(depth);
    }
    m_pLightsLayer->m_vpInputs.Append(m_pGeometryLayer);

    // 3. Ambient occlusion from depth and normals.
    qSSsaoBlocDesc ssao(depth);
    ssao.m_oAoShader = MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_SsaoFx_RawN.px.ot");
    ssao.m_oBlurShader = MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_SsaoBlurFx_RawN.px.ot");
    ssao.m_oSecondInput = ColorOf(m_pGeometryLayer, 2);
    ssao.m_bHasSecondInput = true;
    ssao.m_fScale = 0.5f;
    ssao.m_uTargetFormat = TextureFormat_RGBA8;
    ssao.m_bWithCopyLayer = false;
    const u32 beforeSsao = GetLayers().GetCount();
    m_oSsao.CreateLayers(*view, *this, m_pGeometryLayer, ssao);
    CollectPostFxLayers(*this, beforeSsao, m_vpSsaoLayers);

    // 4. Screen-space global illumination after the lights.
    qSSsgiBlocDesc ssgi;
    ssgi.m_oRayShader = MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_SsgiRayFx_RawN.px.ot");
    ssgi.m_oTemporalShader = MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_SsgiTemporalFilteringFx_RawN.px.ot");
    ssgi.m_oBlurShader = MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_EdgeAware_Directional_Gaussian_Blur.px.ot");
    ssgi.m_oHistoryShader = MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_SsgiHistory.px.ot");
    ssgi.m_apSceneTextures[0] = depth;
    ssgi.m_apSceneTextures[1] = ColorOf(m_pGeometryLayer, 2);
    ssgi.m_apSceneTextures[2] = ColorOf(m_pLightsLayer, 0);
    ssgi.m_apSceneTextures[3] = ColorOf(m_pGeometryLayer, 0);
    ssgi.m_fResolutionScale = 0.5f;
    m_oSsgi.CreateLayers(*view, *this, m_pLightsLayer, ssgi);

    // 5. Lights, albedo, occlusion and fog into one HDR picture.
    m_pCompositingLayer = new qCPostFxRenderLayer;
    AddLayer(m_pCompositingLayer);
    m_pCompositingLayer->SetName("Deferred Compositing"_qs);
    m_pCompositingLayer->m_uTargetFormat = TextureFormat_RGBA16F;
    SetupScaledPostFx(*m_pCompositingLayer, *view, 1.0f, MakeShaderRef(kDeferredCompositingShader));
    m_pCompositingLayer->m_bBindInputDepths = true;
    m_pCompositingLayer->m_vpInputs.Append(m_pLightsLayer);
    if (qCPostFxRenderLayer* ao = m_oSsao.GetOutputLayer())
        m_pCompositingLayer->m_vpInputs.Append(ao);
    m_pCompositingLayer->SetInputColorTexture(0, ColorOf(m_pLightsLayer, 0));
    m_pCompositingLayer->SetInputColorTexture(1, ColorOf(m_pLightsLayer, 1));
    m_pCompositingLayer->SetInputColorTexture(2, ColorOf(m_pGeometryLayer, 0));
    m_pCompositingLayer->SetInputColorTexture(4, ColorOf(m_oSsao.GetOutputLayer(), 0));
    qCTexturePtr fallback;
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        if (const qCRenderDefaults* defaults = module->GetDefaults())
            fallback = defaults->m_pDefaultTexture;
    m_pCompositingLayer->SetInputColorTexture(5, fallback);

    // 6. Forward materials over the composited picture, with the G-buffer's depth.
    m_pForwardLayer = new qCViewRenderLayer;
    AddLayer(m_pForwardLayer);
    m_pForwardLayer->SetName("Forward"_qs);
    m_pForwardLayer->m_pLightHarvester = &m_oHarvester.GetForwardPools();
    m_pForwardLayer->m_fSizeScale = 1.0f;
    m_pForwardLayer->m_oTarget = NewSizedTarget(*view);
    if (qCRenderTarget* target = m_pForwardLayer->m_oTarget.Get())
    {
        // Its own frame buffer over the shared textures: the forward passes draw into the
        // composited picture, never into the window.
        target->Lock();
        target->m_aColorTextures[0] = ColorOf(m_pCompositingLayer, 0);
        target->m_pDepthTexture = depth;
        target->m_bHasColor = target->m_aColorTextures[0].Get() != nullptr;
        target->m_bHasDepth = depth.Get() != nullptr;
        target->Unlock();
        if (target->m_iHasApiObject != 1 && qIRenderModule::HasInstance())
            target->Restore();
    }
    m_pForwardLayer->m_bKeepDepth = true;
    m_pForwardLayer->m_bKeepColor = true;
    m_pForwardLayer->m_bForwardLighting = true;
    m_apPovPasses[1] = m_pForwardLayer->AddOpaquePass(main->m_vpPasses[1]);
    m_apPovPasses[2] = m_pForwardLayer->AddTransparentPass(main->m_vpPasses[2]);
    m_apPovPasses[3] = m_pForwardLayer->AddAdditivePass(main->m_vpPasses[3]);
    m_pForwardLayer->m_vpInputs.Append(m_pCompositingLayer);

    // 7. Bloom and depth of field behind the forward layer.
    m_oBloom.m_uMaxLevels = 3;
    m_oBloom.m_fScale = 0.5f;
    const u32 beforeBloom = GetLayers().GetCount();
    m_oBloom.BuildChain(*this, m_pForwardLayer, MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_16bBloomBrightPass.px.ot"),
                        *view, TextureFormat_RGBA16F, false);
    CollectPostFxLayers(*this, beforeBloom, m_vpBloomLayers);
    m_oDof.BuildLayers(*view, *this, m_pForwardLayer, DepthOf(m_pForwardLayer), TextureFormat_RGBA12);
    if (m_oDof.GetOutputLayer() && m_oBloom.GetOutputLayer())
        m_oDof.GetOutputLayer()->m_vpInputs.Append(m_oBloom.GetOutputLayer());

    // 8. Glow, gamma and colour table.
    m_pFinalLayer = new qCPostFxRenderLayer;
    AddLayer(m_pFinalLayer);
    m_pFinalLayer->SetName("Final Compositing"_qs);
    m_pFinalLayer->m_uTargetFormat = TextureFormat_RGBA8;
    SetupScaledPostFx(*m_pFinalLayer, *view, 1.0f, MakeShaderRef(kFinalCompositingShader));
    m_pFinalLayer->m_bBindInputDepths = true;
    // Without a depth-of-field or bloom chain the forward picture is read directly.
    m_pFinalLayer->m_vpInputs.Append(m_oDof.GetOutputLayer() ? static_cast<qIRenderLayer*>(m_oDof.GetOutputLayer())
                                                             : m_pForwardLayer);
    if (m_oBloom.GetOutputLayer())
        m_pFinalLayer->m_vpInputs.Append(m_oBloom.GetOutputLayer());

    // 9. The only enabled layer: everything above is active because it reads it.
    m_pCopyLayer = new qCPostFxRenderLayer;
    AddLayer(m_pCopyLayer);
    m_pCopyLayer->SetName("Copy PostFx"_qs);
    m_pCopyLayer->SetShaderOnViewTarget(*view, MakeShaderRef("DirectCopy.px.ot"));
    m_pCopyLayer->m_vpInputs.Append(m_pFinalLayer);
    m_pCopyLayer->m_bEnabled = true;

    // 10. The point of view files every visible draw into the four material passes.
    m_oPov.m_vpPasses.Clear();
    for (qCMaterialRenderPass* pass : m_apPovPasses)
        if (pass)
            m_oPov.m_vpPasses.Append(pass);
    // The chain is complete: order and activate it from the copy layer's dependencies.
    SortLayers();
}

void qCDefaultDeferredPBRRenderPipeline::CreateGlobalParams()
{
    if (m_bParamsCreated)
        return;
    m_bParamsCreated = true;
    m_oViewMatParam.AddTo(m_oGlobalParams, NameId("g_ViewMat"));
    m_oViewMatParam.Set(qCMatrix4::Identity);
    m_oViewProjParam.AddTo(m_oGlobalParams, NameId("g_ViewProjMat"));
    m_oViewProjParam.Set(qCMatrix4::Identity);
    m_oNearFarParam.AddTo(m_oGlobalParams, NameId("g_cameraNearFar"));
    m_oNearFarParam.Set(qCVec2(0.1f, 500.0f));

    if (m_pCompositingLayer)
    {
        qCShaderParamSet& set = m_pCompositingLayer->m_oPixelParamSet;
        m_oInvViewProjParam.AddTo(set, NameId("l_InvViewProj"));
        m_oInvViewProjParam.Set(qCMatrix4::Identity);
        m_oCompositingNearFarParam.AddTo(set, NameId("l_CameraNearFar"));
        m_oCompositingNearFarParam.Set(qCVec2(1.0f, 1000.0f));
        m_oSsgiMixParam.AddTo(set, NameId("l_SsgiMix"));
        m_oSsgiMixParam.Set(0.0f);
        m_oSsaoMixParam.AddTo(set, NameId("l_SsaoMix"));
        m_oSsaoMixParam.Set(0.0f);
        m_oSsaoColorParam.AddTo(set, NameId("s_SsaoColor"));
        m_oSsaoColorParam.Set(qCVec4(0.0f, 0.0f, 0.0f, 1.0f));
        m_oDepthFog.BindParams(set);
        m_oHeightFog.BindParams(set);
    }

    m_oSsao.CreateShaderParams();
    AddBloc(&m_oSsao);
    m_oSsgi.CreateShaderParams();
    AddBloc(&m_oSsgi);
    m_oBloom.InitParams();
    AddBloc(&m_oBloom);
    m_oDof.BindParams();
    AddBloc(&m_oDof);

    if (m_pFinalLayer)
    {
        qCShaderParamSet& set = m_pFinalLayer->m_oPixelParamSet;
        m_oGammaParam.AddTo(set, NameId("s_GammaFactor"));
        m_oGammaParam.Set(kGammaFactor);
        m_oGlowMixParam.AddTo(set, NameId("s_GlowMix"));
        m_oGlowMixParam.Set(0.0f);
        m_oColorGradingParam.AddTo(set, NameId("s_ColorGrading"));
        m_oColorGradingParam.Set(GetNeutralColorTable());
    }
}

void qCDefaultDeferredPBRRenderPipeline::ReleaseGlobalParams()
{
    if (m_pCompositingLayer)
    {
        qCShaderParamSet& set = m_pCompositingLayer->m_oPixelParamSet;
        m_oInvViewProjParam.RemoveFrom(set);
        m_oCompositingNearFarParam.RemoveFrom(set);
        m_oSsgiMixParam.RemoveFrom(set);
        m_oSsaoMixParam.RemoveFrom(set);
        m_oSsaoColorParam.RemoveFrom(set);
        m_oDepthFog.UnbindParams(set);
        m_oHeightFog.UnbindParams(set);
    }
    m_oGeometryDepthParam.RemoveFrom(m_oGlobalParams);
    m_oViewMatParam.RemoveFrom(m_oGlobalParams);
    m_oViewProjParam.RemoveFrom(m_oGlobalParams);
    m_oNearFarParam.RemoveFrom(m_oGlobalParams);

    if (m_bParamsCreated)
    {
        m_oSsao.ReleaseShaderParams();
        RemoveBloc(&m_oSsao);
        m_oSsgi.ReleaseShaderParams();
        RemoveBloc(&m_oSsgi);
        m_oBloom.ReleaseParams();
        RemoveBloc(&m_oBloom);
        m_oDof.UnbindParams();
        RemoveBloc(&m_oDof);
    }
    m_bParamsCreated = false;

    if (m_pFinalLayer)
    {
        qCShaderParamSet& set = m_pFinalLayer->m_oPixelParamSet;
        m_oGammaParam.RemoveFrom(set);
        m_oGlowMixParam.RemoveFrom(set);
        m_oColorGradingParam.RemoveFrom(set);
    }
}

void qCDefaultDeferredPBRRenderPipeline::ApplySettings(qIRenderPipelineSettings* settings)
{
    qCRenderPipeline::ApplySettings(settings);
    if (!settings)
        return;
    if (auto* grading = dynamic_cast<qCColorGradingSettings*>(settings))
        m_oColorGradingParam.Set(grading->m_oTable);
    else if (auto* bloom = dynamic_cast<qCBloomRenderBlocSettings*>(settings))
        m_oGlowMixParam.Set(bloom->m_fGlowMix);
    else if (auto* ssao = dynamic_cast<qCSsaoRenderBlocSettings*>(settings))
    {
        m_oSsaoMixParam.Set(ssao->m_fMix);
        m_oSsaoColorParam.Set(ToVec4(ssao->m_oColor));
    }
    else if (auto* ssgi = dynamic_cast<qCSsgiRenderBlocSettings*>(settings))
        m_oSsgiMixParam.Set(ssgi->m_fMix);
    else if (auto* depthFog = dynamic_cast<qCDepthFogSettings*>(settings))
    {
        m_oDepthFog.SetFromSettings(*depthFog);
        if (m_pForwardLayer)
        {
            qCFogSettings fog;
            fog.m_oColor = depthFog->m_oColor;
            fog.m_fStart = depthFog->m_fRangeStart;
            fog.m_fEnd = depthFog->m_fRangeEnd;
            fog.m_bEnabled = true;
            m_pForwardLayer->SetFog(fog);
        }
    }
    else if (auto* heightFog = dynamic_cast<qCHeightFogSettings*>(settings))
        m_oHeightFog.SetFromSettings(*heightFog);
}

void qCDefaultDeferredPBRRenderPipeline::UpdateCameraParams(qCCamera* camera)
{
    if (!camera)
        return;
    SetRenderCamera(camera);
    qCUInt2 size(0, 0);
    if (m_pGeometryLayer && m_pGeometryLayer->m_oTarget)
        size = qCUInt2(m_pGeometryLayer->m_oTarget->m_uWidth, m_pGeometryLayer->m_oTarget->m_uHeight);

    qCMatrix4 view = qCMatrix4::Identity;
    if (camera->m_bUseViewMatrix)
        view = camera->m_mView;
    else
    {
        qCMatrix4 world;
        camera->GetWorldMatrix(world);
        const f32 determinant = world.GetDeterminant();
        // A singular camera gives no view rather than infinities.
        if (std::fabs(determinant) > 1e-9f)
            view.SetInverse(world, determinant);
    }
    qCMatrix4 viewProjection;
    camera->GetViewProjMatrix(size, viewProjection);
    m_oViewMatParam.Set(view);
    m_oViewProjParam.Set(viewProjection);

    qCMatrix4 clipToWorld;
    camera->GetInvViewProjMatrix(size, clipToWorld);
    m_oInvViewProjParam.Set(clipToWorld);
    const qCVec2 nearFar(camera->m_fNear, camera->m_fFar);
    m_oCompositingNearFarParam.Set(nearFar);
    m_oNearFarParam.Set(nearFar);

    // The blocs reach their layers: none after Clear until the next Setup.
    if (m_pGeometryLayer)
    {
        m_oSsao.UpdateView(*camera);
        m_oSsgi.UpdateView(*camera);
        m_oBloom.UpdateScreenSizeInfo();
        m_oDof.UpdateFromCamera(*camera);
        SkipUnusedLayers();
    }

    if (m_pCuller)
    {
        qSRenderViewData planes(qCMatrix4::Identity, viewProjection);
        qSPlaneList list;
        list.m_pPlanes = planes.m_av4Planes;
        list.m_uCount = 6;
        m_pCuller->Prepare(view, list, camera->m_v3Eye, camera->m_fNear, camera->m_fFar, camera->m_bOrthographic);
    }
}

void qCDefaultDeferredPBRRenderPipeline::SkipUnusedLayers()
{
    // The compositing scales the occlusion by the clamped mix, the final compositing the glow by
    // its mix: at 0 (or an SSAO mix below it) their layers' pictures are not used.
    const qCTShaderParam<f32>* ssaoMix = m_oSsaoMixParam.Get();
    if (ssaoMix && !(ssaoMix->GetValue() > 0.0f))
        for (qCPostFxRenderLayer* layer : m_vpSsaoLayers)
            layer->m_oRenderState.m_bSkipDraw = true;
    const qCTShaderParam<f32>* glowMix = m_oGlowMixParam.Get();
    if (glowMix && glowMix->GetValue() == 0.0f)
        for (qCPostFxRenderLayer* layer : m_vpBloomLayers)
            layer->m_oRenderState.m_bSkipDraw = true;
    // Without blur the depth-of-field composite would copy the forward picture: the final
    // compositing reads that picture itself, and reads the composite again once it blurs.
    qCPostFxRenderLayer* composite = m_oDof.GetOutputLayer();
    if (!m_pFinalLayer || !composite || m_pFinalLayer->m_vpInputs.IsEmpty() || m_pFinalLayer->m_vpInputs[0] != composite)
        return;
    const bool sharp = m_oDof.BlursNothing();
    m_pFinalLayer->SetInputColorTexture(0, sharp ? ColorOf(m_pForwardLayer, 0) : qCTexturePtr());
    if (sharp)
        composite->m_oRenderState.m_bSkipDraw = true;
}

void qCDefaultDeferredPBRRenderPipeline::SetRenderCamera(qCCamera* camera)
{
    if (m_pGeometryLayer)
        m_pGeometryLayer->SetCamera(camera);
    if (m_pForwardLayer)
        m_pForwardLayer->SetCamera(camera);
    if (m_pLightsLayer)
        m_pLightsLayer->m_pCamera = camera;
}

void qCDefaultDeferredPBRRenderPipeline::SetCullCamera(qCCamera* camera)
{
    if (m_pGeometryLayer)
        m_pGeometryLayer->SetCullCamera(camera);
    if (m_pForwardLayer)
        m_pForwardLayer->SetCullCamera(camera);
    if (m_pLightsLayer)
        m_pLightsLayer->m_pCamera = camera;
    m_oHarvester.m_pReferenceCamera = camera;
    m_oShadowManager.m_pCullCamera = camera;
}

void qCDefaultDeferredPBRRenderPipeline::SetupCamera(qCCamera* camera)
{
    SetRenderCamera(camera);
    SetCullCamera(camera);
    UpdateCameraParams(camera);
}

void qCDefaultDeferredPBRRenderPipeline::SetScene(u64 scene, qCSceneGraph* sceneGraph)
{
    qCRenderPipeline::SetScene(scene, sceneGraph);
    qSScenePartitionSet* data = sceneGraph ? &sceneGraph->GetPartitionSet() : nullptr;
    m_oPov.SetSceneData(data);
    m_oHarvester.m_pSceneLights = data;
}

void qCDefaultDeferredPBRRenderPipeline::GetSettingsClasses(qCTVector<qIMetaClass*>& list) const
{
    list.Append(qCBloomRenderBlocSettings::GetStaticMetaClass());
    list.Append(qCSsaoRenderBlocSettings::GetStaticMetaClass());
    list.Append(qCSsgiRenderBlocSettings::GetStaticMetaClass());
    list.Append(qCDepthFogSettings::GetStaticMetaClass());
    list.Append(qCHeightFogSettings::GetStaticMetaClass());
    list.Append(qCDof2RenderBlocSettings::GetStaticMetaClass());
    list.Append(qCColorGradingSettings::GetStaticMetaClass());
}

qIRenderCuller* qCDefaultDeferredPBRRenderPipeline::CreateCameraCuller()
{
    auto* culler = new qCOcclusionRenderCuller(this);
    culler->SetNeedsCameraFlag(true);
    return culler;
}

qIRenderCuller* qCDefaultDeferredPBRRenderPipeline::CreateShadowCuller()
{
    auto* culler = new qCOcclusionRenderCuller(this);
    culler->SetNeedsShadowFlag(true);
    return culler;
}

qCTexture* qCDefaultDeferredPBRRenderPipeline::GetOutputTexture() const
{
    if (m_pCompositingLayer && m_pCompositingLayer->m_oTarget)
        return m_pCompositingLayer->m_oTarget->m_aColorTextures[0].Get();
    return qCRenderPipeline::GetOutputTexture();
}
