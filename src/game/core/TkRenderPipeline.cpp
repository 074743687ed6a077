#include "game/core/TkRenderPipeline.h"

#include "app/PerformanceProfile.h"
#include "effects/LensRenderLayer.h"
#include "game/core/TkGlobalResources.h"
#include "game/core/TkLightTypeMaterials.h"
#include "game/core/TkLoDSettings.h"
#include "game/core/TkSettingsValues.h"
#include "kernel/system/Log.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderSettings.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/pipeline/DeferredPbrPipelineSteps.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/culling/OcclusionCuller.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/layers/QueryRenderLayer.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/scenegraph/SceneGraph.h"
#include "world/WeatherSceneContext.h"

#include <cmath>
#include <cstring>

Q_META_CLASS_REGISTER(qCTkRenderPipeline, qCRenderPipeline, MetaClassOption_NoCopy, nullptr)

namespace
{
qCTexturePtr ColorOf(const qIRenderLayer* layer, u32 slot)
{
    return LayerColorTexture(layer, slot);
}

const qSRenderPassDesc* FindPass(const qSRenderPassFamily* family, u32 id)
{
    if (family)
        for (const qSRenderPassDesc* pass : family->m_vpPasses)
            if (pass->m_uPassId == id)
                return pass;
    return nullptr;
}

constexpr f32 kTwoPi = 6.2831855f;

// The path of one of the game's global references, which the layer then loads.
qCResourceRef ResourceOf(const qIGlobalResourceRef& reference)
{
    return static_cast<const qCResourceRef&>(reference);
}
} // namespace

qCTkRenderPipeline::qCTkRenderPipeline()
{
    if (m_pMaterialModule)
        m_pMaterialModule->AddMaterialLoadListener(this, &qCTkRenderPipeline::OnMaterialLoadedByName);
    AddPerformanceProfileListener(this, &qCTkRenderPipeline::OnPerformanceProfileChanged);
    m_oDepthFogSettings.ResetToDefaults();

    qSRenderPassFamily* main = AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
    main->AddPass(kPassDefOpaque, "Def Opaque"_qs, 0);
    main->AddPass(kPassDefHeightMapRender, "Def HeightMapRender"_qs);
    main->AddPass(kPassDefLargeObjects, "Def Large Objects"_qs);
    main->AddPass(kPassDefDetails, "Def Details"_qs);
    main->AddPass(kPassDefGrass, "Def Grass"_qs);
    main->AddPass(kPassDefCorruption, "Def Corruption"_qs);
    main->AddPass(kPassDefDistantObjets, "Def DistantObjets"_qs);
    main->AddPass(kPassDeferredTransparent, "Deferred Transparent"_qs);
    main->AddPass(kPassSilhouette, "Silhouette"_qs);
    main->AddPass(kPassPostSilhouette, "PostSilhouette"_qs);
    main->AddPass(kPassForwardOpaque, "Forward Opaque"_qs, 1);
    main->AddPass(kPassPreTransparent, "preTransparent"_qs);
    main->AddPass(kPassForwardTransparent, "Forward Transparent"_qs, 2);
    main->AddPass(kPassForwardAdditive, "Forward Additive"_qs, 4);
    main->AddPass(kPassDebugDraw, "Debug Draw"_qs);
    main->AddPass(kPassUi, "UI"_qs);
    AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)->AddPass(kPassBasicShadow, "Basic Shadow"_qs, 0);

    m_pCuller = new qCOcclusionRenderCuller(this);
    m_pCuller->SetNeedsCameraFlag(true);
    AttachMainPov(*this, m_oPov, m_pCuller, m_oHarvester, m_oShadowManager);
}

qCTkRenderPipeline::~qCTkRenderPipeline()
{
    if (m_pMaterialModule && qIRenderModule::HasInstance() && qIRenderModule::GetInstance() == m_pMaterialModule)
        m_pMaterialModule->RemoveMaterialLoadListener(this, &qCTkRenderPipeline::OnMaterialLoadedByName);
    RemovePerformanceProfileListener(this, &qCTkRenderPipeline::OnPerformanceProfileChanged);
    if (m_bParamsCreated)
        ReleaseGlobalParams();
    DetachMainPov(*this, m_oPov, m_pCuller, m_oHarvester, m_oShadowManager);
    Clear();
}

void qCTkRenderPipeline::Clear()
{
    if (m_bParamsCreated)
        ReleaseGlobalParams();
    m_oGeometryDepthParam.RemoveFrom(m_oGlobalParams);
    m_oPov.m_vpPasses.Clear();
    m_pGeometryLayer = m_pForwardLayer = m_pUiLayer = nullptr;
    m_pLightsLayer = nullptr;
    m_pCompositingLayer = m_pFinalLayer = m_pCopyLayer = nullptr;
    m_pQueryLayer = nullptr;
    m_pDistortedLayer = nullptr;
    m_vpBloomLayers.Clear();
    m_vScaledLayers.Clear();
    if (m_pOverlayLayer)
    {
        RemoveLayer(m_pOverlayLayer);
        m_pOverlayLayer->m_oTarget = qCRenderTargetPtr();
        if (auto* dependant = dynamic_cast<qCDependantRenderLayer*>(m_pOverlayLayer))
            dependant->m_vpInputs.Clear();
        if (auto* lens = dynamic_cast<qCLensRenderLayer*>(m_pOverlayLayer))
            lens->m_pDepthTarget = qCRenderTargetPtr();
    }
    m_oOverlayTarget = qCRenderTargetPtr();
    m_oUiTarget = qCRenderTargetPtr();
    m_oGeometryTarget = qCRenderTargetPtr();
    qCRenderPipeline::Clear();
}

bool qCTkRenderPipeline::ResolvePassByName(const qCRenderPipeline& pipeline, const qCTStringRef<>& name,
                                           qCTVector<qSMaterialPass>& table)
{
    const char* text = name.GetData();
    const u32 length = name.GetLength();
    u32 first = 0;
    while (first < length && text[first] != '.')
        ++first;
    if (first >= length)
        return false;
    const u32 start = first + 1;
    u32 end = start;
    while (end < length && text[end] != '.')
        ++end;
    if (end == start)
        return false;
    const auto& families = pipeline.GetPassFamilies();
    for (u32 i = 0; i < families.GetCount(); ++i)
        for (const qSRenderPassDesc* pass : families[i]->m_vpPasses)
            if (pass->m_sName.GetLength() == end - start &&
                std::memcmp(pass->m_sName.GetData(), text + start, end - start) == 0)
            {
                while (table.GetCount() <= i)
                    table.AppendDefault();
                table[i].m_bEnabled = true;
                table[i].m_iValue = i32(pass->m_uPassId);
                return true;
            }
    return false;
}

void qCTkRenderPipeline::OnMaterialLoadedByName(void* pipeline, qCMaterial* material)
{
    if (!pipeline || !material)
        return;
    const qCTString<> name = material->Ui_GetName();
    ResolvePassByName(*static_cast<qCTkRenderPipeline*>(pipeline), name, material->m_vPasses);
}

f32 qCTkRenderPipeline::GetResolutionFactor()
{
    const auto* section = qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>();
    if (!section)
        return 1.0f;
    const f32 factor = section->m_oResolutionFactor.Get();
    // A target of no size (or of a size that is not a number) cannot be made, and one larger than
    // the window only costs.
    if (!(factor > 0.0f && factor <= 1.0f))
    {
        qLogWarn("qCTkRenderPipeline: the \"Render\" settings' resolution factor %g is not in (0, 1]: 1 is used",
                 double(factor));
        return 1.0f;
    }
    return factor;
}

void qCTkRenderPipeline::SetRenderScale(f32 factor)
{
    m_fRenderScale = factor;
    for (const SScaledLayer& scaled : m_vScaledLayers)
        scaled.m_pLayer->m_fSizeScale = scaled.m_fBaseScale * factor;
    m_oBloom.SetScale(factor);
    // A texel of the smaller occlusion covers several window pixels: the narrower blur reaches
    // about as far on screen as the full-size one.
    if (qCPostFxRenderLayer* blur = m_oSsao.m_pBlurLayer)
        blur->m_uVariantFlags = factor < 1.0f ? (blur->m_uVariantFlags | kNarrowOcclusionBlurFlag)
                                              : (blur->m_uVariantFlags & ~kNarrowOcclusionBlurFlag);
    LinkOutputLayers();
}

bool qCTkRenderPipeline::UpscalesInCopy() const
{
    return m_fRenderScale < 1.0f && m_pFinalLayer && m_pUiLayer && m_pCopyLayer && m_oUiTarget;
}

void qCTkRenderPipeline::LinkOutputLayers()
{
    if (!m_pFinalLayer || !m_pUiLayer || !m_pCopyLayer)
        return;
    // Below full size every input of the final compositing has the internal size: it works at
    // that size too, the copy upscales its picture into the window, and the overlay and the UI
    // draw there at the window's size. At full size the UI draws over the final picture, which
    // the copy then brings to the window.
    const bool upscale = UpscalesInCopy();
    m_pFinalLayer->m_fSizeScale = upscale ? m_fRenderScale : 1.0f;
    m_pUiLayer->m_oTarget = upscale && m_pView ? m_pView->m_pTarget : m_oUiTarget;
    m_pUiLayer->m_vpInputs.Clear();
    m_pUiLayer->m_vpInputs.Append(upscale ? static_cast<qIRenderLayer*>(m_pCopyLayer) : m_pFinalLayer);
    m_pUiLayer->m_bEnabled = upscale;
    m_pCopyLayer->m_vpInputs.Clear();
    m_pCopyLayer->m_vpInputs.Append(upscale ? static_cast<qIRenderLayer*>(m_pFinalLayer) : m_pUiLayer);
    LinkOverlayLayer();
    SortLayers();
}

void qCTkRenderPipeline::OnPerformanceProfileChanged(void* pipeline, u32)
{
    if (!pipeline)
        return;
    auto* self = static_cast<qCTkRenderPipeline*>(pipeline);
    self->ApplySettingsStack();
    self->SetRenderScale(GetResolutionFactor());
}

void qCTkRenderPipeline::ApplySettingsStack()
{
    for (qIRenderPipelineSettings* settings : GetSettingsStack().GetSettings())
        ApplySettings(settings);
    GetSettingsStack().ClearDirty();
}

void qCTkRenderPipeline::Setup(qCRenderView* view)
{
    qCRenderPipeline::Setup(view);
    // Once per view: a second call would build a second chain.
    if (!view || m_pGeometryLayer)
        return;
    const qSRenderPassFamily* main = FindPassFamily(kRenderPassFamilyMain);
    auto pass = [main](u32 id) { return FindPass(main, id); };
    qCTVector<qCMaterialRenderPass*> povPasses;

    // G-buffer: albedo, specular, normals, a float colour and the raw depth.
    m_pGeometryLayer = new qCViewRenderLayer;
    AddLayer(m_pGeometryLayer);
    m_pGeometryLayer->SetName("Geometry Layer"_qs);
    qCMaterialRenderPass* large = m_pGeometryLayer->AddOpaquePass(pass(kPassDefLargeObjects));
    large->m_eSortMode = 1;
    povPasses.Append(large);
    for (u32 id : {kPassDefOpaque, kPassDefHeightMapRender, kPassDefDetails, kPassDefCorruption, kPassDefGrass,
                   kPassDefDistantObjets})
        povPasses.Append(m_pGeometryLayer->AddOpaquePass(pass(id)));
    qCMaterialRenderPass* transparent = m_pGeometryLayer->AddTransparentPass(pass(kPassDeferredTransparent));
    {
        qSBlendDescription blend = qCBlendStateTable::GetBlendState(transparent->m_oRenderState.m_uBlendState);
        for (qSBlendSlot& slot : blend.m_aSlots)
            slot.m_iBlendMode = 1;
        transparent->m_oRenderState.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    }
    povPasses.Append(transparent);
    // What lies behind drawn geometry, then on top of it.
    qCMaterialRenderPass* silhouette = m_pGeometryLayer->AddOpaquePass(pass(kPassSilhouette));
    silhouette->m_oRenderState.m_uBlendState = qCBlendStateTable::GetDefaultIndex();
    silhouette->m_oRenderState.m_iDepthTest = 3;
    silhouette->m_oRenderState.m_bDepthWrite = false;
    povPasses.Append(silhouette);
    qCMaterialRenderPass* post = m_pGeometryLayer->AddOpaquePass(pass(kPassPostSilhouette));
    post->m_oRenderState.m_uBlendState = qCBlendStateTable::GetDefaultIndex();
    povPasses.Append(post);

    MakeGBufferTarget(*m_pGeometryLayer, *view, true);
    // Normals are read texel for texel: a filtered normal between two surfaces points nowhere.
    if (qCRenderTarget* target = m_pGeometryLayer->m_oTarget.Get())
        if (qCTexture* normals = target->m_aColorTextures[2].Get())
            normals->EditFilters(TextureFilter_Nearest, TextureFilter_Nearest);
    const qCTexturePtr depth = LayerDepthTexture(m_pGeometryLayer);
    m_oGeometryDepthParam.AddTo(m_oGlobalParams, qTkNameId("g_GeometryDepth"));
    m_oGeometryDepthParam.Set(depth);

    // Deferred lights with the game's light materials.
    m_pLightsLayer = AddDeferredLightsLayer(*this, *view, m_oHarvester, depth);
    struct SKind
    {
        i32 m_iKind;
        qITkLightTypeMaterial* m_pMaterial;
    };
    for (const SKind& kind : {SKind{LightKind_Directional, new qCTkDirLightTypeMaterial},
                              SKind{LightKind_Omni, new qCTkOmniLightTypeMaterial},
                              SKind{LightKind_Spot, new qCTkSpotLightTypeMaterial},
                              SKind{LightKind_Ambient, new qCTkAmbLightTypeMaterial}})
    {
        kind.m_pMaterial->Init();
        BindLightGBuffer(*kind.m_pMaterial, m_pGeometryLayer, depth);
        m_pLightsLayer->SetLightTypeMaterial(kind.m_pMaterial, kind.m_iKind);
    }
    m_pLightsLayer->m_vpInputs.Append(m_pGeometryLayer);

    // Ambient occlusion from depth and normals.
    const qSSsaoBlocDesc ssao =
        PbrSsaoDesc(depth, m_pGeometryLayer, ResourceOf(g_oTkSsaoShader), ResourceOf(g_oTkSsaoBlurShader), 1.0f);
    m_oSsao.CreateLayers(*view, *this, m_pGeometryLayer, ssao);

    // Global illumination after the lights: built, though nothing reads it.
    const qSSsgiBlocDesc ssgi = PbrSsgiDesc(ResourceOf(g_oTkSsgiRayShader), ResourceOf(g_oTkSsgiTemporalShader),
                                            ResourceOf(g_oTkSsgiBlurShader), ResourceOf(g_oTkSsgiHistoryShader),
                                            m_pGeometryLayer, m_pLightsLayer, depth);
    m_oSsgi.CreateLayers(*view, *this, m_pLightsLayer, ssgi);

    // Lights, albedo, occlusion, depth fog and height fog into one HDR picture.
    m_pCompositingLayer = AddCompositingLayer(*this, *view, ResourceOf(g_oTkDeferredCompositingShader), m_pLightsLayer,
                                              m_pGeometryLayer, m_oSsao.GetOutputLayer());
    m_pCompositingLayer->SetInputColorTexture(6, ColorOf(m_pGeometryLayer, 3));

    // Forward materials over the composited picture.
    m_pForwardLayer = AddForwardLayer(*this, *view, m_oHarvester, ColorOf(m_pCompositingLayer, 0), depth);
    povPasses.Append(m_pForwardLayer->AddOpaquePass(pass(kPassForwardOpaque)));
    povPasses.Append(m_pForwardLayer->AddTransparentPass(pass(kPassPreTransparent)));
    povPasses.Append(m_pForwardLayer->AddTransparentPass(pass(kPassForwardTransparent)));
    povPasses.Append(m_pForwardLayer->AddAdditivePass(pass(kPassForwardAdditive)));
    m_pForwardLayer->m_vpInputs.Append(m_pCompositingLayer);

    // Distortion, bloom and depth of field behind the forward layer.
    m_oDistort.CreateLayers(*view, *this, m_pForwardLayer);
    if (m_oDistort.m_pDistortionPass)
        povPasses.Append(m_oDistort.m_pDistortionPass);
    qIRenderLayer* distorted = m_oDistort.GetOutputLayer();
    if (!distorted)
        distorted = m_pForwardLayer;
    m_pDistortedLayer = distorted;
    m_oBloom.m_fScale = 0.5f;
    m_oBloom.m_uMaxLevels = 3;
    const u32 beforeBloom = GetLayers().GetCount();
    m_oBloom.BuildChain(*this, distorted, ResourceOf(g_oTkBloomBrightPassShader), *view,
                        TextureFormat_RGBA16F, false);
    m_vpBloomLayers.Clear();
    m_vScaledLayers.Clear();
    for (u32 i = beforeBloom; i < GetLayers().GetCount(); ++i)
        if (auto* layer = dynamic_cast<qCPostFxRenderLayer*>(GetLayers()[i]))
            m_vpBloomLayers.Append(layer);
    m_oDof.BuildLayers(*view, *this, distorted, LayerDepthTexture(m_pForwardLayer), TextureFormat_RGBA16F);
    if (m_oDof.GetOutputLayer() && m_oBloom.GetOutputLayer())
        m_oDof.GetOutputLayer()->m_vpInputs.Append(m_oBloom.GetOutputLayer());

    // Glow, gamma and colour table through the game's final material.
    qCMaterialPtr finalMaterial;
    const u32 flags = 0;
    GetMaterialLibrary().GetResource(ResourceOf(g_oTkFinalCompositingMaterial), &flags,
                                     finalMaterial);
    m_pFinalLayer = AddFinalCompositingLayer(*this, *view, finalMaterial, ResourceOf(g_oTkFinalCompositingShader),
                                             m_oDof.GetOutputLayer(), distorted, m_oBloom.GetOutputLayer());

    // The UI over the final picture, without depth test.
    m_pUiLayer = new qCViewRenderLayer;
    AddLayer(m_pUiLayer);
    m_pUiLayer->SetName("UI rendering"_qs);
    // Without depth (it draws untested): the G-buffer's depth has the internal size.
    DrawOverLayer(*m_pUiLayer, *view, ColorOf(m_pFinalLayer, 0), qCTexturePtr());
    m_oUiTarget = m_pUiLayer->m_oTarget;
    qCMaterialRenderPass* ui = m_pUiLayer->AddTransparentPass(pass(kPassUi));
    ui->m_oRenderState.m_iDepthTest = 0;
    povPasses.Append(ui);
    m_pUiLayer->m_vpInputs.Append(m_pFinalLayer);

    // The only enabled layer: everything above runs because it reads it.
    m_pCopyLayer = AddCopyLayer(*this, *view, ResourceOf(g_oTkDirectCopyShader), m_pUiLayer);
    m_pCopyLayer->SetInputColorTexture(0, ColorOf(m_pFinalLayer, 0));

    // Occlusion queries of the lens flares against the G-buffer's depth, after everything else
    // has drawn; their results are read a frame later.
    m_pQueryLayer = new qCQueryRenderLayer;
    AddLayer(m_pQueryLayer);
    m_pQueryLayer->m_oTarget = NewViewTargetOver(*view, qCTexturePtr(), depth);
    m_pQueryLayer->m_bEnabled = true;
    m_oGeometryTarget = m_pGeometryLayer->m_oTarget;
    m_oOverlayTarget = NewViewTargetOver(*view, ColorOf(m_pFinalLayer, 0), qCTexturePtr());
    // An overlay added before Setup is in the list already; one kept through Clear comes back.
    if (m_pOverlayLayer && !GetLayers().Contains(m_pOverlayLayer))
        AddLayer(m_pOverlayLayer);

    m_oPov.m_vpPasses.Clear();
    for (qCMaterialRenderPass* p : povPasses)
        if (p)
            m_oPov.m_vpPasses.Append(p);
    LinkOverlayLayer();
    SortLayers();
    ApplySettingsStack();

    // Every pass up to the depth of field works at the render scale; the occlusion queries test
    // against the G-buffer's depth, so they take its size.
    m_pQueryLayer->m_fSizeScale = 1.0f;
    for (qIRenderLayer* layer : GetLayers())
    {
        bool bloom = false;
        for (const qCPostFxRenderLayer* b : m_vpBloomLayers)
            bloom = bloom || b == layer;
        if (!bloom && layer != m_pFinalLayer && layer != m_pUiLayer && layer != m_pCopyLayer &&
            layer != m_pOverlayLayer && layer->m_fSizeScale > 0.0f)
            m_vScaledLayers.Append(SScaledLayer{layer, layer->m_fSizeScale});
    }
    SetRenderScale(GetResolutionFactor());
}

void qCTkRenderPipeline::AddOverlayLayer(qIRenderLayer* layer)
{
    if (!layer)
        return;
    AddLayer(layer);
    if (m_pOverlayLayer)
        return;
    m_pOverlayLayer = layer;
    LinkOverlayLayer();
    SortLayers();
}

bool qCTkRenderPipeline::RemoveOverlayLayer(qIRenderLayer* layer)
{
    if (!layer || layer != m_pOverlayLayer)
        return RemoveLayer(layer);
    if (m_pUiLayer)
        m_pUiLayer->m_vpInputs.Remove(layer);
    m_pOverlayLayer = nullptr;
    // Taken out by Clear, it is still this pipeline's to give back.
    RemoveLayer(layer);
    SortLayers();
    return true;
}

void qCTkRenderPipeline::LinkOverlayLayer()
{
    if (!m_pOverlayLayer || !m_pUiLayer || !m_pFinalLayer)
        return;
    // Over the picture the UI draws on: the final one, or the window's once the copy upscales.
    const bool upscale = UpscalesInCopy();
    m_pOverlayLayer->m_oTarget = upscale && m_pView ? m_pView->m_pTarget : m_oOverlayTarget;
    if (auto* lens = dynamic_cast<qCLensRenderLayer*>(m_pOverlayLayer))
        lens->m_pDepthTarget = m_oGeometryTarget;
    if (auto* dependant = dynamic_cast<qCDependantRenderLayer*>(m_pOverlayLayer))
    {
        dependant->m_vpInputs.Clear();
        dependant->m_vpInputs.Append(upscale ? static_cast<qIRenderLayer*>(m_pCopyLayer) : m_pFinalLayer);
    }
    // The UI reads it, so the overlay comes after that picture and under the UI.
    if (!m_pUiLayer->m_vpInputs.Contains(m_pOverlayLayer))
        m_pUiLayer->m_vpInputs.Append(m_pOverlayLayer);
}

void qCTkRenderPipeline::CreateGlobalParams()
{
    if (m_bParamsCreated)
        return;
    m_bParamsCreated = true;
    AddViewMatrixParams(m_oGlobalParams, m_oViewMatParam, m_oViewProjParam);
    m_oInvViewProjParam.AddTo(m_oGlobalParams, qTkNameId("g_InvViewProjMat"));
    m_oInvViewProjParam.Set(qCMatrix4::Identity);
    m_oNearFarParam.AddTo(m_oGlobalParams, qTkNameId("g_cameraNearFar"));
    m_oNearFarParam.Set(qCVec2(0.1f, 500.0f));
    m_oDitheringScaleParam.AddTo(m_oGlobalParams, qTkNameId("g_DitheringScale"));
    m_oDitheringScaleParam.Set(1.0f);
    m_oWindDirectionParam.AddTo(m_oGlobalParams, qTkNameId("g_vxWindDirection"));
    m_oWindDirectionParam.Set(qCVec3(0.0f, 0.0f, 0.0f));
    m_oWindSpeedForceFreqParam.AddTo(m_oGlobalParams, qTkNameId("g_vxWindSpeedForceFreq"));
    m_oWindSpeedForceFreqParam.Set(qCVec3(0.0f, 0.0f, 0.0f));
    m_oWindHighFreqParam.AddTo(m_oGlobalParams, qTkNameId("g_vxWindHighFreqMultipliers"));
    m_oWindHighFreqParam.Set(qCVec2(0.0f, 0.0f));
    m_oLoDDistsParam.AddTo(m_oGlobalParams, qTkNameId("g_LoDDists"));
    m_oLoDDistsParam.Set(qCVec2(5.0f, 35.0f));
    m_oDepthFog.Bind(m_oGlobalParams);

    if (m_pCompositingLayer)
    {
        qCShaderParamSet& set = m_pCompositingLayer->m_oPixelParamSet;
        AddCompositingMixParams(set, m_oCompositingNearFarParam, m_oSsgiMixParam, m_oSsaoMixParam, m_oSsaoColorParam);
        m_oHeightFog.Bind(set);
        m_oCompositingEyeParam.AddTo(set, qTkNameId("l_EyePosition"));
        m_oCompositingEyeParam.Set(qCVec3(0.0f, 0.0f, 0.0f));
    }

    m_oDistort.CreateShaderParams();
    AddBloc(&m_oDistort);
    AddPbrBlocs(*this, m_oSsao, m_oSsgi, m_oBloom, m_oDof);

    if (m_pFinalLayer)
        AddFinalParams(m_pFinalLayer->m_oPixelParamSet, m_oGammaParam, 1.0f, m_oGlowMixParam, m_oColorGradingParam);
    // The current sections again: the parameters made here start from their defaults.
    ApplySettingsStack();
}

void qCTkRenderPipeline::ReleaseGlobalParams()
{
    if (m_pCompositingLayer)
    {
        qCShaderParamSet& set = m_pCompositingLayer->m_oPixelParamSet;
        RemoveCompositingMixParams(set, m_oCompositingNearFarParam, m_oSsgiMixParam, m_oSsaoMixParam, m_oSsaoColorParam);
        m_oHeightFog.Release(set);
        m_oCompositingEyeParam.RemoveFrom(set);
    }
    m_oGeometryDepthParam.RemoveFrom(m_oGlobalParams);
    for (auto* holder : {&m_oViewMatParam, &m_oViewProjParam, &m_oInvViewProjParam})
        holder->RemoveFrom(m_oGlobalParams);
    m_oNearFarParam.RemoveFrom(m_oGlobalParams);
    m_oDitheringScaleParam.RemoveFrom(m_oGlobalParams);
    m_oWindDirectionParam.RemoveFrom(m_oGlobalParams);
    m_oWindSpeedForceFreqParam.RemoveFrom(m_oGlobalParams);
    m_oWindHighFreqParam.RemoveFrom(m_oGlobalParams);
    m_oLoDDistsParam.RemoveFrom(m_oGlobalParams);
    m_oDepthFog.Release(m_oGlobalParams);

    if (m_bParamsCreated)
    {
        m_oDistort.ReleaseShaderParams();
        RemoveBloc(&m_oDistort);
        RemovePbrBlocs(*this, m_oSsao, m_oSsgi, m_oBloom, m_oDof);
    }
    m_bParamsCreated = false;

    if (m_pFinalLayer)
        RemoveFinalParams(m_pFinalLayer->m_oPixelParamSet, m_oGammaParam, m_oGlowMixParam, m_oColorGradingParam);
}

void qCTkRenderPipeline::ApplySettings(qIRenderPipelineSettings* settings)
{
    qCRenderPipeline::ApplySettings(settings);
    if (!settings)
        return;
    if (auto* lod = dynamic_cast<qCTkLoDSettings*>(settings))
        m_v2LoDDistances = lod->GetActive() ? qCVec2(lod->m_fNearDistance, lod->m_fFarDistance) : qCVec2(0.0f, 0.0f);
    ApplyPbrMixSettings(*settings, m_oColorGradingParam, m_oGlowMixParam, m_oSsaoMixParam, m_oSsaoColorParam,
                        m_oSsgiMixParam);
    if (auto* depthFog = dynamic_cast<qCTkDepthFogSettings*>(settings))
    {
        m_oDepthFogSettings = *depthFog;
        m_oDepthFog.Apply(*depthFog);
        m_oForwardFogColor = depthFog->m_oFogColor;
        m_uForwardFogEnabled = 1;
    }
    if (auto* heightFog = dynamic_cast<qCTkHeightFogSettings*>(settings))
        m_oHeightFog.Apply(*heightFog);
}

void qCTkRenderPipeline::UpdateCameraParams(qCCamera* camera)
{
    // The per-camera values only: the frame culls through Cull, from the cull camera.
    UpdateViewParams(camera);
}

bool qCTkRenderPipeline::PrepareView(qCCamera* camera)
{
    if (!camera)
        return false;
    SetRenderCamera(camera);
    SetCullCamera(camera);
    UpdateViewParams(camera);
    return CullView(camera);
}

void qCTkRenderPipeline::UpdateViewParams(qCCamera* camera)
{
    if (!camera)
        return;
    SetRenderCamera(camera);
    qCMatrix4 view, viewProjection;
    const qCUInt2 size =
        SetCameraMatrixParams(*camera, m_pGeometryLayer, m_oViewMatParam, m_oViewProjParam, view, viewProjection);
    // Where the view matrix puts the origin back: its inverse's translation row.
    qCVec3 eye(0.0f, 0.0f, 0.0f);
    const f32 viewDeterminant = view.GetDeterminant();
    if (std::fabs(viewDeterminant) > 1e-9f)
    {
        qCMatrix4 inverseView;
        inverseView.SetInverse(view, viewDeterminant);
        const f32 w = inverseView.m_af[3][3];
        if (std::fabs(w) > 1e-9f)
            eye = qCVec3(inverseView.m_af[3][0] / w, inverseView.m_af[3][1] / w, inverseView.m_af[3][2] / w);
    }
    m_oCompositingEyeParam.Set(eye);

    f32 start = 0.0f, end = 0.0f;
    GetFogRange(camera->m_fFar, start, end);
    m_fEffectiveFar = m_oDepthFogSettings.m_oFogColor.m_fA > 0.99f ? std::fmin(end, camera->m_fFar) : camera->m_fFar;
    const qCVec2 nearFar(camera->m_fNear, m_fEffectiveFar);
    m_oDepthFog.SetRange(start, end);

    m_fForwardFogStart = start;
    m_fForwardFogEnd = end;
    if (m_pForwardLayer)
    {
        qCFogSettings fog;
        fog.m_oColor = m_oForwardFogColor;
        fog.m_fStart = start;
        fog.m_fEnd = end;
        fog.m_bEnabled = m_uForwardFogEnabled != 0;
        m_pForwardLayer->SetFog(fog);
    }
    m_oLoDDistsParam.Set(m_bUseLoDDistances ? m_v2LoDDistances : nearFar);

    qCMatrix4 clipToWorld;
    camera->GetInvViewProjMatrix(size, clipToWorld);
    m_oInvViewProjParam.Set(clipToWorld);
    m_oCompositingNearFarParam.Set(nearFar);
    if (m_pGeometryLayer)
    {
        m_oDistort.UpdateView(*camera);
        UpdatePbrBlocs(*camera, m_oSsao, m_oSsgi, m_oBloom, m_oDof);
        SkipUnusedLayers();
    }
    m_oNearFarParam.Set(nearFar);

    qCVec3 direction(0.0f, 0.0f, 0.0f), speedForceFreq(0.0f, 0.0f, 0.0f);
    qCVec2 highFrequency(0.0f, 0.0f);
    if (m_pWind && m_pWind->m_bWindEnabled)
    {
        direction = m_pWind->m_v3WindDirection;
        direction.Normalize();
        speedForceFreq = qCVec3(m_pWind->m_fWindSpeed * kTwoPi, m_pWind->m_fWindForce * 0.01f, m_pWind->m_fWindFrequency);
        highFrequency = qCVec2(m_pWind->m_fWeatherValue2, m_pWind->m_fWeatherValue1);
    }
    m_oWindDirectionParam.Set(direction);
    m_oWindSpeedForceFreqParam.Set(speedForceFreq);
    m_oWindHighFreqParam.Set(highFrequency);
}

void qCTkRenderPipeline::SkipUnusedLayers()
{
    // The compositing scales the occlusion by the clamped mix, the final compositing the glow by
    // its mix: at 0 (or an occlusion mix below it) their layers' pictures are not used, and their
    // cleared targets (white occlusion, black glow) are what the shaders then read.
    const qCTShaderParam<f32>* ssaoMix = m_oSsaoMixParam.Get();
    if (ssaoMix && !(ssaoMix->GetValue() > 0.0f))
        for (qCPostFxRenderLayer* layer : {m_oSsao.m_pAoLayer, m_oSsao.m_pBlurLayer, m_oSsao.m_pCopyLayer})
            if (layer)
                layer->m_oRenderState.m_bSkipDraw = true;
    SkipBloomLayers(m_oGlowMixParam, m_vpBloomLayers);
    // Grading by the neutral table changes no colour: the final compositing's program variant
    // without the table reads then runs (its first user flag). A blend into another table's
    // zone changes the texels, so they are looked at every frame (4,096 texels).
    if (m_pFinalLayer)
    {
        const qCTShaderParam<qCTexturePtr>* table = m_oColorGradingParam.Get();
        const bool neutral = table && IsNeutralColorTable(table->GetValue().Get());
        m_pFinalLayer->m_uVariantFlags = neutral ? (m_pFinalLayer->m_uVariantFlags | kNeutralGradingFlag)
                                                 : (m_pFinalLayer->m_uVariantFlags & ~kNeutralGradingFlag);
    }
    // The one-pass blur keeps every pixel as it is below half a texel: this frame the passes
    // feeding it only clear (alpha 0, no circle of confusion), so the composite takes the sharp scene.
    const bool sharp = m_oDof.BlursNothing();
    if (sharp)
        for (qCPostFxRenderLayer* layer : {m_oDof.m_pInfoLayer, m_oDof.m_pDepthLayer, m_oDof.m_pMaskLayer, m_oDof.m_pOnePassLayer})
            if (layer)
                layer->m_oRenderState.m_bSkipDraw = true;
    // Without blur the depth-of-field composite would copy the picture it was given: the final
    // compositing then reads that picture itself, and the composite again once it blurs.
    qCPostFxRenderLayer* composite = m_oDof.GetOutputLayer();
    if (!m_pFinalLayer || !composite || !m_pDistortedLayer || m_pFinalLayer->m_vpInputs.IsEmpty() ||
        m_pFinalLayer->m_vpInputs[0] != composite)
        return;
    m_pFinalLayer->SetInputColorTexture(0, sharp ? ColorOf(m_pDistortedLayer, 0) : qCTexturePtr());
    if (sharp)
        composite->m_oRenderState.m_bSkipDraw = true;
}

void qCTkRenderPipeline::SkipEmptyDistortion()
{
    qCPostFxRenderLayer* post = m_oDistort.GetOutputLayer();
    const qCMaterialRenderPass* pass = m_oDistort.m_pDistortionPass;
    if (!post || !pass || !m_pForwardLayer || m_pDistortedLayer != post)
        return;
    const qCTexturePtr distorted = ColorOf(post, 0), forward = ColorOf(m_pForwardLayer, 0);
    // Draws filed into a bound command are not the pass's own to count.
    const bool empty = !pass->m_pCommand && pass->GetDrawCount() == 0;
    // Without a draw the distortion's post effect would copy the forward picture unmoved: its
    // readers (bloom, depth of field, final compositing) take that picture itself, and it only
    // clears. Readers through their input layer get it bound explicitly, and unbound again once a
    // draw brings the distortion back.
    const qCTexturePtr byInput = empty ? forward : qCTexturePtr();
    if (!m_vpBloomLayers.IsEmpty())
        m_vpBloomLayers[0]->SetInputColorTexture(0, byInput);
    if (m_oDof.m_pInfoLayer)
        m_oDof.m_pInfoLayer->SetInputColorTexture(0, byInput);
    if (qCPostFxRenderLayer* composite = m_oDof.GetOutputLayer())
        composite->SetInputColorTexture(1, empty ? forward : distorted);
    if (m_pFinalLayer && !m_pFinalLayer->m_vInputColorTextures.IsEmpty())
    {
        const qCTexture* read = m_pFinalLayer->m_vInputColorTextures[0].Get();
        // Only where this frame's skips chose the undistorted picture over the depth of field.
        if (read && (read == distorted.Get() || read == forward.Get()))
            m_pFinalLayer->SetInputColorTexture(0, empty ? forward : distorted);
    }
    if (empty)
        post->m_oRenderState.m_bSkipDraw = true;
}

bool qCTkRenderPipeline::CullView(qCCamera* camera)
{
    if (!camera)
        return false;
    SetCullCamera(camera);
    qCCamera copy = *camera;
    const qCUInt2 size = LayerTargetSize(m_pGeometryLayer);
    f32 start = 0.0f, end = 0.0f;
    GetFogRange(camera->m_fFar, start, end);
    if (m_oDepthFogSettings.m_oFogColor.m_fA > 0.99f)
        copy.SetFar(std::fmin(end, camera->m_fFar));
    m_fCullFar = copy.m_fFar;
    qCMatrix4 viewProjection;
    copy.GetViewProjMatrix(size, viewProjection);
    if (!m_pCuller)
        return false;
    PrepareFrustumCuller(*m_pCuller, CameraViewMatrix(copy), viewProjection, copy);
    return true;
}

void qCTkRenderPipeline::SetRenderCamera(qCCamera* camera)
{
    if (m_pQueryLayer)
        m_pQueryLayer->m_pCamera = camera;
    for (qCViewRenderLayer* layer : {m_pGeometryLayer, m_pForwardLayer, m_pUiLayer, m_oDistort.m_pDistortionLayer})
        if (layer)
            layer->SetCamera(camera);
    if (m_pLightsLayer)
        m_pLightsLayer->m_pCamera = camera;
}

void qCTkRenderPipeline::SetCullCamera(qCCamera* camera)
{
    m_pCullCamera = camera;
    for (qCViewRenderLayer* layer : {m_pGeometryLayer, m_pForwardLayer, m_pUiLayer, m_oDistort.m_pDistortionLayer})
        if (layer)
            layer->SetCullCamera(camera);
    m_oHarvester.m_pReferenceCamera = camera;
    m_oShadowManager.m_pCullCamera = camera;
}

void qCTkRenderPipeline::SetScene(u64 scene, qCSceneGraph* sceneGraph)
{
    qCRenderPipeline::SetScene(scene, sceneGraph);
    SetPovScene(m_oPov, m_oHarvester, sceneGraph);
    if (!sceneGraph)
        m_pWind = nullptr;
}

void qCTkRenderPipeline::GetSettingsClasses(qCTVector<qIMetaClass*>& list) const
{
    AppendPbrSettingsClasses(list, qCTkDepthFogSettings::GetStaticMetaClass(),
                             qCTkHeightFogSettings::GetStaticMetaClass());
    list.Append(qCTkLoDSettings::GetStaticMetaClass());
}

qIRenderCuller* qCTkRenderPipeline::CreateCameraCuller()
{
    return NewCameraCuller(*this);
}

qIRenderCuller* qCTkRenderPipeline::CreateShadowCuller()
{
    return NewShadowCuller(*this);
}

qCTexture* qCTkRenderPipeline::GetOutputTexture() const
{
    if (m_pFinalLayer && m_pFinalLayer->m_oTarget)
        return m_pFinalLayer->m_oTarget->m_aColorTextures[0].Get();
    return qCRenderPipeline::GetOutputTexture();
}

void qCTkRenderPipeline::SetBlocEnabled(qIRenderPipelineBloc& bloc, bool& wanted, bool on)
{
    if (on)
    {
        if (bloc.m_bEnabled)
            return;
        wanted = true;
        bloc.SetEnabled(true);
        return;
    }
    if (!bloc.m_bEnabled)
        return;
    bloc.SetEnabled(false);
    wanted = false;
}
