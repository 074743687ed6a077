/*
 * Assembles one frame as a chain of render layers, each naming the layers it reads as inputs, and
 * keeps that chain supplied with camera, scene and settings values. The constructor registers what
 * outlives a chain: pass families, point of view, culler, harvester and shadow manager. Setup then
 * builds the layers, and CreateGlobalParams puts shader parameters into the global set and into
 * the sets of two of those layers, so it has to follow Setup. Camera, scene and settings calls
 * write into these parameters and layers. Clear undoes the chain but leaves the registered objects
 * in place for another Setup.
 */
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"

#include "render/Camera.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/pipeline/DeferredPbrPipelineSteps.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/culling/OcclusionCuller.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/scenegraph/SceneGraph.h"
#include "render/Shader.h"
#include "resources/GlobalResourceRef.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCDefaultDeferredPBRRenderPipeline, qCRenderPipeline, MetaClassOption_NoCopy, nullptr)

namespace
{
using qCPipelineShaderRef = qCTGlobalResourceRef<qCShader>;
// One reference for each shader in the chain, shared by all instances of the pipeline. Setup only
// hands them on: two go to the SSAO bloc, four to the SSGI bloc, and one each to bloom,
// compositing, final compositing and the copy.
qCPipelineShaderRef g_oPbrCopyShader("shaders"_qs, "DirectCopy.px.ot"_qs);
qCPipelineShaderRef g_oPbrSsaoShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_SsaoFx_RawN.px.ot"_qs);
qCPipelineShaderRef g_oPbrSsaoBlurShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_SsaoBlurFx_RawN.px.ot"_qs);
qCPipelineShaderRef g_oPbrSsgiRayShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_SsgiRayFx_RawN.px.ot"_qs);
qCPipelineShaderRef g_oPbrSsgiTemporalShader("shaders"_qs,
                                             "ZIDAZ\\PostProcess\\ZIDAZ_SsgiTemporalFilteringFx_RawN.px.ot"_qs);
qCPipelineShaderRef g_oPbrSsgiBlurShader("shaders"_qs,
                                         "ZIDAZ\\PostProcess\\ZIDAZ_EdgeAware_Directional_Gaussian_Blur.px.ot"_qs);
qCPipelineShaderRef g_oPbrSsgiHistoryShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_SsgiHistory.px.ot"_qs);
qCPipelineShaderRef g_oPbrBloomBrightPassShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_16bBloomBrightPass.px.ot"_qs);
qCPipelineShaderRef g_oPbrDeferredCompositingShader("shaders"_qs,
                                                    "ZIDAZ\\PostProcess\\ZIDAZ_DeferredCompositing.px.ot"_qs);
qCPipelineShaderRef g_oPbrFinalCompositingShader("shaders"_qs, "ZIDAZ\\PostProcess\\ZIDAZ_FinalCompositing.px.ot"_qs);

// Gives an empty pointer when the layer or its target is missing, so a failed target shows up as
// an empty texture and not as a null dereference.
qCTexturePtr ColorOf(const qIRenderLayer* layer, u32 slot)
{
    return LayerColorTexture(layer, slot);
}

qCHashId NameId(const char* name)
{
    return qCHashId(qCTStringRef<>(name));
}

} // namespace

qCDefaultDeferredPBRRenderPipeline::qCDefaultDeferredPBRRenderPipeline()
{
    // Owned by this object and lent to the point of view and the harvester; DetachMainPov deletes
    // it.
    m_pCuller = new qCOcclusionRenderCuller(this);

    // Setup fetches the first four passes by index, 0 to 3, as PBR opaque, forward opaque,
    // transparent and additive. A pass inserted among them would shift those indices and send
    // materials to the wrong layer pass.
    qSRenderPassFamily* main = AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
    main->AddPass(kPassPbrOpaque, "PBR Opaque"_qs, 0);
    main->AddPass(kPassForwardOpaque, "Forward Opaque"_qs, 1);
    main->AddPass(kPassForwardTransparent, "Forward Transparent"_qs, 2);
    main->AddPass(kPassForwardAdditive, "Forward Additive"_qs, 4);
    main->AddPass(kPassDebugDraw, "Debug Draw"_qs, 5);
    main->AddPass(kPassHeatData, "Heat data"_qs, 5);
    AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);

    AttachMainPov(*this, m_oPov, m_pCuller, m_oHarvester, m_oShadowManager);
}

qCDefaultDeferredPBRRenderPipeline::~qCDefaultDeferredPBRRenderPipeline()
{
    // The parameters sit in sets owned by the layers, so they are taken out while the layers still
    // exist. The flag is false afterwards, and the Clear below does not release them a second
    // time.
    if (m_bParamsCreated)
        ReleaseGlobalParams();
    DetachMainPov(*this, m_oPov, m_pCuller, m_oHarvester, m_oShadowManager);
    // The layers die with the base, which still reads the blocs' layers through its own list.
    Clear();
}

void qCDefaultDeferredPBRRenderPipeline::Clear()
{
    if (m_bParamsCreated)
        ReleaseGlobalParams();
    // These are bare pointers to passes that the layers created, so the point of view has to drop
    // them before the base clears the layers.
    m_oPov.m_vpPasses.Clear();
    for (qCMaterialRenderPass*& pass : m_apPovPasses)
        pass = nullptr;
    // The null pointers also act as state: Setup builds again only while m_pGeometryLayer is null,
    // and the camera setters skip a layer that is null.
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
    // The four entries of m_apPovPasses follow the family's order: the G-buffer pass here, then
    // the three forward passes once their layer exists.
    m_apPovPasses[0] = m_pGeometryLayer->AddOpaquePass(main->m_vpPasses[0]);
    // With false the target gets three RGBA8 colour textures and no fourth RGBA16F one.
    MakeGBufferTarget(*m_pGeometryLayer, *view, false);
    // One depth texture serves the whole chain: lights, SSAO, SSGI and the forward layer all
    // receive this same pointer.
    const qCTexturePtr depth = LayerDepthTexture(m_pGeometryLayer);
    // Kept apart from the holders of CreateGlobalParams: released with them, never made again.
    m_oGeometryDepthParam.AddTo(m_oGlobalParams, NameId("g_GeometryDepth"));
    m_oGeometryDepthParam.Set(depth);

    // 2. Deferred lights over the G-buffer.
    m_pLightsLayer = AddDeferredLightsLayer(*this, *view, m_oHarvester, depth);
    // The material has to be installed first, because the next call fetches it by kind and
    // dereferences it. Each of the four kinds has its own material and so needs its own G-buffer
    // binding.
    for (i32 kind : {LightKind_Directional, LightKind_Omni, LightKind_Spot, LightKind_Ambient})
    {
        m_pLightsLayer->InstallDefaultPbrMaterial(kind);
        BindLightGBuffer(*static_cast<qIDefaultDeferredPBRLightTypeMaterial*>(m_pLightsLayer->GetLightTypeMaterial(kind)),
                         m_pGeometryLayer, depth);
    }
    // Binding textures creates no ordering. This input entry is what tells the sort that the
    // geometry has to be drawn before the lights.
    m_pLightsLayer->m_vpInputs.Append(m_pGeometryLayer);

    // 3. Ambient occlusion from depth and normals.
    const qSSsaoBlocDesc ssao = PbrSsaoDesc(depth, m_pGeometryLayer, g_oPbrSsaoShader, g_oPbrSsaoBlurShader, 0.5f);
    m_oSsao.CreateLayers(*view, *this, m_pGeometryLayer, ssao);

    // 4. Screen-space global illumination after the lights.
    const qSSsgiBlocDesc ssgi =
        PbrSsgiDesc(g_oPbrSsgiRayShader, g_oPbrSsgiTemporalShader, g_oPbrSsgiBlurShader, g_oPbrSsgiHistoryShader,
                    m_pGeometryLayer, m_pLightsLayer, depth);
    m_oSsgi.CreateLayers(*view, *this, m_pLightsLayer, ssgi);

    // 5. Lights, albedo, occlusion and fog into one HDR picture.
    m_pCompositingLayer = AddCompositingLayer(*this, *view, g_oPbrDeferredCompositingShader, m_pLightsLayer,
                                              m_pGeometryLayer, m_oSsao.GetOutputLayer());

    // 6. Forward materials over the composited picture, with the G-buffer's depth.
    // The forward passes draw into the composited picture, never into the window.
    m_pForwardLayer = AddForwardLayer(*this, *view, m_oHarvester, ColorOf(m_pCompositingLayer, 0), depth);
    m_apPovPasses[1] = m_pForwardLayer->AddOpaquePass(main->m_vpPasses[1]);
    m_apPovPasses[2] = m_pForwardLayer->AddTransparentPass(main->m_vpPasses[2]);
    m_apPovPasses[3] = m_pForwardLayer->AddAdditivePass(main->m_vpPasses[3]);
    // The shared colour texture alone does not order the two layers; without this entry nothing
    // would place compositing before the forward draws.
    m_pForwardLayer->m_vpInputs.Append(m_pCompositingLayer);

    // 7. Bloom and depth of field behind the forward layer.
    m_oBloom.m_uMaxLevels = 3;
    m_oBloom.m_fScale = 0.5f;
    m_oBloom.BuildChain(*this, m_pForwardLayer, g_oPbrBloomBrightPassShader,
                        *view, TextureFormat_RGBA16F, false);
    m_oDof.BuildLayers(*view, *this, m_pForwardLayer, LayerDepthTexture(m_pForwardLayer), TextureFormat_RGBA12);
    // Makes depth of field depend on bloom, which sorts the bloom chain ahead of it. Either bloc
    // may have no output layer, and then there is nothing to link.
    if (m_oDof.GetOutputLayer() && m_oBloom.GetOutputLayer())
        m_oDof.GetOutputLayer()->m_vpInputs.Append(m_oBloom.GetOutputLayer());

    // 8. Glow, gamma and colour table.
    m_pFinalLayer = AddFinalCompositingLayer(*this, *view, qCMaterialPtr(), g_oPbrFinalCompositingShader,
                                             m_oDof.GetOutputLayer(), m_pForwardLayer, m_oBloom.GetOutputLayer());

    // 9. The only enabled layer: everything above is active because it reads it.
    m_pCopyLayer = AddCopyLayer(*this, *view, g_oPbrCopyShader, m_pFinalLayer);

    // 10. The point of view files every visible draw into the four material passes.
    m_oPov.m_vpPasses.Clear();
    for (qCMaterialRenderPass* pass : m_apPovPasses)
        if (pass)
            m_oPov.m_vpPasses.Append(pass);
    // The chain is complete: order and activate it from the copy layer's dependencies.
    SortLayers();
}

// Call after Setup. The compositing and final parameters are added only if those layers exist, and
// the flag turns later calls into no-ops until ReleaseGlobalParams resets it.
void qCDefaultDeferredPBRRenderPipeline::CreateGlobalParams()
{
    if (m_bParamsCreated)
        return;
    m_bParamsCreated = true;
    AddViewMatrixParams(m_oGlobalParams, m_oViewMatParam, m_oViewProjParam);
    m_oNearFarParam.AddTo(m_oGlobalParams, NameId("g_cameraNearFar"));
    // Start value only; UpdateCameraParams replaces it with the camera's own planes.
    m_oNearFarParam.Set(qCVec2(0.1f, 500.0f));

    if (m_pCompositingLayer)
    {
        qCShaderParamSet& set = m_pCompositingLayer->m_oPixelParamSet;
        m_oInvViewProjParam.AddTo(set, NameId("l_InvViewProj"));
        m_oInvViewProjParam.Set(qCMatrix4::Identity);
        AddCompositingMixParams(set, m_oCompositingNearFarParam, m_oSsgiMixParam, m_oSsaoMixParam, m_oSsaoColorParam);
        m_oDepthFog.BindParams(set);
        m_oHeightFog.BindParams(set);
    }

    // Registers the four blocs with the pipeline. The flag above keeps them from being registered
    // twice.
    AddPbrBlocs(*this, m_oSsao, m_oSsgi, m_oBloom, m_oDof);

    if (m_pFinalLayer)
        AddFinalParams(m_pFinalLayer->m_oPixelParamSet, m_oGammaParam, kGammaFactor, m_oGlowMixParam,
                       m_oColorGradingParam);
}

// Mirrors CreateGlobalParams and must run while the layers are alive, since it reaches into their
// parameter sets. Clear and the destructor both call it before the layers go.
void qCDefaultDeferredPBRRenderPipeline::ReleaseGlobalParams()
{
    if (m_pCompositingLayer)
    {
        qCShaderParamSet& set = m_pCompositingLayer->m_oPixelParamSet;
        m_oInvViewProjParam.RemoveFrom(set);
        RemoveCompositingMixParams(set, m_oCompositingNearFarParam, m_oSsgiMixParam, m_oSsaoMixParam, m_oSsaoColorParam);
        m_oDepthFog.UnbindParams(set);
        m_oHeightFog.UnbindParams(set);
    }
    m_oGeometryDepthParam.RemoveFrom(m_oGlobalParams);
    m_oViewMatParam.RemoveFrom(m_oGlobalParams);
    m_oViewProjParam.RemoveFrom(m_oGlobalParams);
    m_oNearFarParam.RemoveFrom(m_oGlobalParams);

    // Setup may have run without CreateGlobalParams, in which case the blocs were never registered
    // and must not be removed.
    if (m_bParamsCreated)
    {
        RemovePbrBlocs(*this, m_oSsao, m_oSsgi, m_oBloom, m_oDof);
    }
    m_bParamsCreated = false;

    if (m_pFinalLayer)
        RemoveFinalParams(m_pFinalLayer->m_oPixelParamSet, m_oGammaParam, m_oGlowMixParam, m_oColorGradingParam);
}

void qCDefaultDeferredPBRRenderPipeline::ApplySettings(qIRenderPipelineSettings* settings)
{
    qCRenderPipeline::ApplySettings(settings);
    if (!settings)
        return;
    // True means the settings object was one of the mix or colour table types and is finished
    // with. Fog types return false and are handled below.
    if (ApplyPbrMixSettings(*settings, m_oColorGradingParam, m_oGlowMixParam, m_oSsaoMixParam, m_oSsaoColorParam,
                            m_oSsgiMixParam))
        return;
    if (auto* depthFog = dynamic_cast<qCDepthFogSettings*>(settings))
    {
        m_oDepthFog.SetFromSettings(*depthFog);
        // The compositing pass fogs the deferred picture, but forward materials are drawn over it
        // later and need the same fog themselves. A range of 50 to 200 thus reaches both the
        // compositing parameters and the forward layer. Without a forward layer only the first is
        // updated.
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

// A null camera changes nothing here, so the last matrices stay in force.
void qCDefaultDeferredPBRRenderPipeline::UpdateCameraParams(qCCamera* camera)
{
    if (!camera)
        return;
    SetRenderCamera(camera);
    qCMatrix4 view, viewProjection;
    // Without a geometry layer the size comes back as (0, 0), and the matrices are still computed
    // from it.
    const qCUInt2 size =
        SetCameraMatrixParams(*camera, m_pGeometryLayer, m_oViewMatParam, m_oViewProjParam, view, viewProjection);

    qCMatrix4 clipToWorld;
    // Uses the same size as the forward matrix, so that the two stay inverses of each other.
    camera->GetInvViewProjMatrix(size, clipToWorld);
    m_oInvViewProjParam.Set(clipToWorld);
    // The same pair goes to two places: the compositing layer's own set and the global set seen by
    // material draws.
    const qCVec2 nearFar(camera->m_fNear, camera->m_fFar);
    m_oCompositingNearFarParam.Set(nearFar);
    m_oNearFarParam.Set(nearFar);

    // The blocs reach their layers: none after Clear until the next Setup.
    if (m_pGeometryLayer)
        UpdatePbrBlocs(*camera, m_oSsao, m_oSsgi, m_oBloom, m_oDof);

    // Runs last because it needs the view and view-projection matrices filled in above.
    if (m_pCuller)
        PrepareFrustumCuller(*m_pCuller, view, viewProjection, *camera);
}

// Accepts null, which detaches the camera. The lights layer has a single camera pointer that
// SetCullCamera writes too, so the later of the two calls decides it.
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
    // The harvester and shadow manager are members and not layers, so they take the camera even
    // when no chain is built.
    m_oHarvester.m_pReferenceCamera = camera;
    m_oShadowManager.m_pCullCamera = camera;
}

void qCDefaultDeferredPBRRenderPipeline::SetupCamera(qCCamera* camera)
{
    // Not redundant with UpdateCameraParams, which returns early on null: these two calls are what
    // clears the old camera from the layers.
    SetRenderCamera(camera);
    SetCullCamera(camera);
    UpdateCameraParams(camera);
}

void qCDefaultDeferredPBRRenderPipeline::SetScene(u64 scene, qCSceneGraph* sceneGraph)
{
    qCRenderPipeline::SetScene(scene, sceneGraph);
    SetPovScene(m_oPov, m_oHarvester, sceneGraph);
}

// The two fog classes passed in are the ones ApplySettings casts to; change both places together.
void qCDefaultDeferredPBRRenderPipeline::GetSettingsClasses(qCTVector<qIMetaClass*>& list) const
{
    AppendPbrSettingsClasses(list, qCDepthFogSettings::GetStaticMetaClass(), qCHeightFogSettings::GetStaticMetaClass());
}

// Each call makes a new culler, separate from m_pCuller, and the pipeline keeps no pointer to it.
qIRenderCuller* qCDefaultDeferredPBRRenderPipeline::CreateCameraCuller()
{
    return NewCameraCuller(*this);
}

qIRenderCuller* qCDefaultDeferredPBRRenderPipeline::CreateShadowCuller()
{
    return NewShadowCuller(*this);
}

// Before Setup or after Clear there is no compositing layer, and the base decides what to return.
qCTexture* qCDefaultDeferredPBRRenderPipeline::GetOutputTexture() const
{
    if (m_pCompositingLayer && m_pCompositingLayer->m_oTarget)
        return m_pCompositingLayer->m_oTarget->m_aColorTextures[0].Get();
    return qCRenderPipeline::GetOutputTexture();
}
