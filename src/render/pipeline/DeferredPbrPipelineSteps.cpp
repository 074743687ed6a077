/*
 * Holds the building steps of a deferred PBR pipeline as free functions that keep no state of
 * their own: the caller passes in its pipeline, layers, blocs and parameter holders. Most steps
 * come in pairs that have to be matched, such as attach with detach and add with remove. The layer
 * steps create a layer, hand it to the pipeline and return the pointer so that the caller can wire
 * it up. Layers find each other's textures through fixed colour slots, which makes the slot order
 * of MakeGBufferTarget a contract for the steps after it. The remaining steps pass camera and
 * settings values into parameters that were added before.
 */
#include "render/pipeline/DeferredPbrPipelineSteps.h"

#include "render/Camera.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderView.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"
#include "render/pipeline/blocs/DofRenderBloc.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"
#include "render/pipeline/culling/OcclusionCuller.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/layers/LightTypeMaterial.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/pipeline/shadows/ShadowManager.h"
#include "render/scenegraph/SceneGraph.h"

#include <cmath>

// Registers the caller's objects by address, so they must stay alive and in place until
// DetachMainPov. The point of view and the harvester share one culler.
void AttachMainPov(qCRenderPipeline& pipeline, qCRenderPov& pov, qCOcclusionRenderCuller* culler,
                   qCLightHarvester& harvester, qCDefaultShadowManager& shadows)
{
    pov.m_uPassFamilyId = kRenderPassFamilyMain;
    pov.m_pCuller = culler;
    pov.m_uMask = pipeline.GetPovMask();
    pipeline.AddPov(&pov);
    pipeline.AddShadowManager(&shadows);
    // The harvester gets its shadow manager and culler before it is registered, so the pipeline
    // never holds a half-connected one.
    harvester.m_pShadowManager = &shadows;
    harvester.m_pCuller = culler;
    pipeline.AddLightHarvester(&harvester);
}

// Takes the culler pointer by reference to null the caller's copy as well. Calling it with a null
// culler is fine, because deleting null does nothing.
void DetachMainPov(qCRenderPipeline& pipeline, qCRenderPov& pov, qCOcclusionRenderCuller*& culler,
                   qCLightHarvester& harvester, qCDefaultShadowManager& shadows)
{
    // Both users let go of the culler before it is deleted; otherwise they would hold a dangling
    // pointer while being unregistered.
    pov.m_pCuller = nullptr;
    harvester.m_pCuller = nullptr;
    delete culler;
    culler = nullptr;
    pipeline.RemovePov(&pov);
    pipeline.RemoveLightHarvester(&harvester);
    pipeline.RemoveShadowManager(&shadows);
}

void SetPovScene(qCRenderPov& pov, qCLightHarvester& harvester, qCSceneGraph* sceneGraph)
{
    // Point of view and harvester receive the address of one partition set, so draws and lights
    // come from the same scene. A null graph detaches both. The set is not copied, so pass another
    // graph or null before it goes away.
    qSScenePartitionSet* data = sceneGraph ? &sceneGraph->GetPartitionSet() : nullptr;
    pov.SetSceneData(data);
    harvester.m_pSceneLights = data;
}

// Appends to whatever the list already holds. The fog classes are parameters, which lets each
// pipeline name its own fog types.
void AppendPbrSettingsClasses(qCTVector<qIMetaClass*>& list, qIMetaClass* depthFog, qIMetaClass* heightFog)
{
    list.Append(qCBloomRenderBlocSettings::GetStaticMetaClass());
    list.Append(qCSsaoRenderBlocSettings::GetStaticMetaClass());
    list.Append(qCSsgiRenderBlocSettings::GetStaticMetaClass());
    list.Append(depthFog);
    list.Append(heightFog);
    list.Append(qCDof2RenderBlocSettings::GetStaticMetaClass());
    list.Append(qCColorGradingSettings::GetStaticMetaClass());
}

// Returns a bare pointer to a new object that nothing here keeps; the same holds for
// NewShadowCuller, which differs only in the flag it sets.
qIRenderCuller* NewCameraCuller(qCRenderPipeline& pipeline)
{
    auto* culler = new qCOcclusionRenderCuller(&pipeline);
    culler->SetNeedsCameraFlag(true);
    return culler;
}

qIRenderCuller* NewShadowCuller(qCRenderPipeline& pipeline)
{
    auto* culler = new qCOcclusionRenderCuller(&pipeline);
    culler->SetNeedsShadowFlag(true);
    return culler;
}

// Sizes the target from the view's render target if it has one, else from its viewport. A view
// with a 1024 x 512 target and an 800 x 600 viewport gives 1024 x 512. No textures are created
// here, and the result is empty if the target could not be made.
qCRenderTargetPtr NewViewSizedTarget(const qCRenderView& view)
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

// Nothing is allocated for colour or depth: the new target points at textures that belong to
// another layer too, and drawing into it changes that layer's picture.
qCRenderTargetPtr NewViewTargetOver(const qCRenderView& view, const qCTexturePtr& colour, const qCTexturePtr& depth)
{
    qCRenderTargetPtr result = NewViewSizedTarget(view);
    if (qCRenderTarget* target = result.Get())
    {
        // Its own frame buffer over the shared textures: without one the layer would draw into
        // the window.
        target->Lock();
        target->m_aColorTextures[0] = colour;
        target->m_pDepthTexture = depth;
        // The flags follow the pointers, so an empty colour or depth texture gives a target
        // without that part.
        target->m_bHasColor = colour.Get() != nullptr;
        target->m_bHasDepth = depth.Get() != nullptr;
        target->Unlock();
        // Restore is skipped if the API object is already there, or if no render module exists to
        // create one.
        if (target->m_iHasApiObject != 1 && qIRenderModule::HasInstance())
            target->Restore();
    }
    return result;
}

// Size (0, 0) stands for a missing layer or target; callers get no other sign of it.
qCUInt2 LayerTargetSize(const qIRenderLayer* layer)
{
    if (!layer || !layer->m_oTarget)
        return qCUInt2(0, 0);
    return qCUInt2(layer->m_oTarget->m_uWidth, layer->m_oTarget->m_uHeight);
}

// Null layers are allowed, and AddCompositingLayer relies on that when there is no SSAO layer. The
// slot is not range-checked, so it must lie within the target's colour array.
qCTexturePtr LayerColorTexture(const qIRenderLayer* layer, u32 slot)
{
    if (!layer || !layer->m_oTarget)
        return qCTexturePtr();
    return layer->m_oTarget->m_aColorTextures[slot];
}

qCTexturePtr LayerDepthTexture(const qIRenderLayer* layer)
{
    if (!layer || !layer->m_oTarget)
        return qCTexturePtr();
    return layer->m_oTarget->m_pDepthTexture;
}

// Empty when there is no render module or it has no defaults yet.
qCTexturePtr PipelineDefaultTexture()
{
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        if (const qCRenderDefaults* defaults = module->GetDefaults())
            return defaults->m_pDefaultTexture;
    return qCTexturePtr();
}

// Fixes the slot order that the other steps read by number: 0 albedo, 1 specular, 2 normals. Slot
// 3 exists only with floatColour. Reordering them means changing BindLightGBuffer, PbrSsaoDesc,
// PbrSsgiDesc and AddCompositingLayer too.
void MakeGBufferTarget(qCViewRenderLayer& layer, const qCRenderView& view, bool floatColour)
{
    layer.m_fSizeScale = 1.0f;
    layer.m_oTarget = NewViewSizedTarget(view);
    if (qCRenderTarget* target = layer.m_oTarget.Get())
    {
        // All textures are created between Lock and Unlock, so the target takes them on as one
        // change.
        target->Lock();
        for (u32 slot = 0; slot < 3; ++slot)
            target->CreateColorTexture(TextureFormat_RGBA8, slot);
        if (floatColour)
            target->CreateColorTexture(TextureFormat_RGBA16F, 3);
        target->CreateDepthTexture(TextureFormat_Depth);
        target->Unlock();
    }
    // Set even if the target could not be created, since they describe the layer and not its
    // textures.
    layer.m_bGBufferLayer = true;
    layer.m_bFinishDepth = true;
}

// Harvester and scale are set before CreateTarget. The depth passed in is the G-buffer's, so the
// lights work against the geometry already drawn. The caller still has to install materials and
// add the geometry layer as an input.
qCDeferredPbrLightsRenderLayer* AddDeferredLightsLayer(qCRenderPipeline& pipeline, const qCRenderView& view,
                                                       qCLightHarvester& harvester, const qCTexturePtr& depth)
{
    auto* lights = new qCDeferredPbrLightsRenderLayer;
    pipeline.AddLayer(lights);
    lights->SetName("Deferred Light Layer"_qs);
    lights->m_pHarvester = &harvester;
    lights->m_fSizeScale = 1.0f;
    lights->CreateTarget(view, depth);
    return lights;
}

// A material without one of these parameters has a null pointer there, and that parameter is
// skipped. Albedo is not bound: it joins the light only in the compositing pass.
void BindLightGBuffer(qSLightGBufferParams& params, const qIRenderLayer* geometry, const qCTexturePtr& depth)
{
    if (params.m_pMaterialSpec)
        params.m_pMaterialSpec->SetValue(LayerColorTexture(geometry, 1));
    if (params.m_pMaterialNormals)
        params.m_pMaterialNormals->SetValue(LayerColorTexture(geometry, 2));
    if (params.m_pRawDepth)
        params.m_pRawDepth->SetValue(depth);
}

qSSsaoBlocDesc PbrSsaoDesc(const qCTexturePtr& depth, const qIRenderLayer* geometry, const qCResourceRef& aoShader,
                           const qCResourceRef& blurShader, f32 scale)
{
    qSSsaoBlocDesc desc(depth);
    desc.m_oAoShader = aoShader;
    desc.m_oBlurShader = blurShader;
    // The second input is the G-buffer's normals. The flag below goes with it and has to be set
    // whenever a texture is given.
    desc.m_oSecondInput = LayerColorTexture(geometry, 2);
    desc.m_bHasSecondInput = true;
    desc.m_fScale = scale;
    desc.m_uTargetFormat = TextureFormat_RGBA8;
    desc.m_bWithCopyLayer = false;
    return desc;
}

// Collects pointers only and creates nothing. The geometry and lights layers need their targets
// beforehand, or the entries stay empty without any error.
qSSsgiBlocDesc PbrSsgiDesc(const qCResourceRef& rayShader, const qCResourceRef& temporalShader,
                           const qCResourceRef& blurShader, const qCResourceRef& historyShader,
                           const qIRenderLayer* geometry, const qIRenderLayer* lights, const qCTexturePtr& depth)
{
    qSSsgiBlocDesc desc;
    desc.m_oRayShader = rayShader;
    desc.m_oTemporalShader = temporalShader;
    desc.m_oBlurShader = blurShader;
    desc.m_oHistoryShader = historyShader;
    // The order is fixed by index: depth, normals, first light buffer, albedo.
    desc.m_apSceneTextures[0] = depth;
    desc.m_apSceneTextures[1] = LayerColorTexture(geometry, 2);
    desc.m_apSceneTextures[2] = LayerColorTexture(lights, 0);
    desc.m_apSceneTextures[3] = LayerColorTexture(geometry, 0);
    desc.m_fResolutionScale = 0.5f;
    return desc;
}

qCPostFxRenderLayer* AddCompositingLayer(qCRenderPipeline& pipeline, qCRenderView& view, const qCResourceRef& shader,
                                         qCDeferredPbrLightsRenderLayer* lights, const qIRenderLayer* geometry,
                                         qCPostFxRenderLayer* ssao)
{
    auto* layer = new qCPostFxRenderLayer;
    pipeline.AddLayer(layer);
    layer->SetName("Deferred Compositing"_qs);
    // A 16-bit float format keeps light values above 1, which RGBA8 would clip. It is chosen
    // before the target is set up.
    layer->m_uTargetFormat = TextureFormat_RGBA16F;
    SetupScaledPostFx(*layer, view, 1.0f, shader);
    layer->m_bBindInputDepths = true;
    // The geometry layer is read below but not listed as an input. Its place in the order comes
    // through the lights layer, which has it as an input.
    layer->m_vpInputs.Append(lights);
    if (ssao)
        layer->m_vpInputs.Append(ssao);
    // The shader sees these by slot: 0 and 1 are the two light buffers, 2 the albedo, 4 the
    // occlusion and 5 the default texture. With no SSAO layer, slot 4 receives an empty texture.
    layer->SetInputColorTexture(0, LayerColorTexture(lights, 0));
    layer->SetInputColorTexture(1, LayerColorTexture(lights, 1));
    layer->SetInputColorTexture(2, LayerColorTexture(geometry, 0));
    layer->SetInputColorTexture(4, LayerColorTexture(ssao, 0));
    layer->SetInputColorTexture(5, PipelineDefaultTexture());
    return layer;
}

void DrawOverLayer(qCViewRenderLayer& layer, const qCRenderView& view, const qCTexturePtr& colour,
                   const qCTexturePtr& depth)
{
    layer.m_fSizeScale = 1.0f;
    layer.m_oTarget = NewViewTargetOver(view, colour, depth);
    // The target already holds the finished picture and the G-buffer depth. Both are kept, so that
    // new draws land on top and are still hidden by nearer geometry.
    layer.m_bKeepDepth = true;
    layer.m_bKeepColor = true;
    layer.m_bForwardLighting = true;
}

// The layer comes back without passes or inputs; the caller adds both. It points into the
// harvester's forward pools, so the harvester has to outlive it.
qCViewRenderLayer* AddForwardLayer(qCRenderPipeline& pipeline, const qCRenderView& view, qCLightHarvester& harvester,
                                   const qCTexturePtr& colour, const qCTexturePtr& depth)
{
    auto* layer = new qCViewRenderLayer;
    pipeline.AddLayer(layer);
    layer->SetName("Forward"_qs);
    layer->m_pLightHarvester = &harvester.GetForwardPools();
    DrawOverLayer(*layer, view, colour, depth);
    return layer;
}

// Each holder is added to the set before its value is set. Both mixes start at 0 and change only
// when matching settings are applied, while the near and far planes are replaced by the first
// camera update.
void AddCompositingMixParams(qCShaderParamSet& set, qCVec2ShaderParamHolder& nearFar, qCFloatShaderParamHolder& ssgiMix,
                             qCFloatShaderParamHolder& ssaoMix, qCVec4ShaderParamHolder& ssaoColor)
{
    nearFar.AddTo(set, qCHashId("l_CameraNearFar"_qs));
    nearFar.Set(qCVec2(1.0f, 1000.0f));
    ssgiMix.AddTo(set, qCHashId("l_SsgiMix"_qs));
    ssgiMix.Set(0.0f);
    ssaoMix.AddTo(set, qCHashId("l_SsaoMix"_qs));
    ssaoMix.Set(0.0f);
    ssaoColor.AddTo(set, qCHashId("s_SsaoColor"_qs));
    ssaoColor.Set(qCVec4(0.0f, 0.0f, 0.0f, 1.0f));
}

// Needs the same set that AddCompositingMixParams was given, while the layer owning it still
// exists.
void RemoveCompositingMixParams(qCShaderParamSet& set, qCVec2ShaderParamHolder& nearFar,
                                qCFloatShaderParamHolder& ssgiMix, qCFloatShaderParamHolder& ssaoMix,
                                qCVec4ShaderParamHolder& ssaoColor)
{
    nearFar.RemoveFrom(set);
    ssgiMix.RemoveFrom(set);
    ssaoMix.RemoveFrom(set);
    ssaoColor.RemoveFrom(set);
}

// Each bloc has its parameters before the pipeline learns of it. Call once per RemovePbrBlocs; the
// pipeline's m_bParamsCreated flag keeps the two matched.
void AddPbrBlocs(qCRenderPipeline& pipeline, qCSsaoRenderBloc& ssao, qCSsgiRenderBloc& ssgi, qCBloomRenderBloc& bloom,
                 qCDof2RenderBloc& dof)
{
    ssao.CreateShaderParams();
    pipeline.AddBloc(&ssao);
    ssgi.CreateShaderParams();
    pipeline.AddBloc(&ssgi);
    bloom.InitParams();
    pipeline.AddBloc(&bloom);
    dof.BindParams();
    pipeline.AddBloc(&dof);
}

// Has to run before the pipeline's layers are cleared, as the blocs' parameters belong to them.
void RemovePbrBlocs(qCRenderPipeline& pipeline, qCSsaoRenderBloc& ssao, qCSsgiRenderBloc& ssgi,
                    qCBloomRenderBloc& bloom, qCDof2RenderBloc& dof)
{
    ssao.ReleaseShaderParams();
    pipeline.RemoveBloc(&ssao);
    ssgi.ReleaseShaderParams();
    pipeline.RemoveBloc(&ssgi);
    bloom.ReleaseParams();
    pipeline.RemoveBloc(&bloom);
    dof.UnbindParams();
    pipeline.RemoveBloc(&dof);
}

// Bloom needs only the screen size, so it alone is updated without the camera. The caller checks
// that the layers exist, because the blocs reach into them.
void UpdatePbrBlocs(const qCCamera& camera, qCSsaoRenderBloc& ssao, qCSsgiRenderBloc& ssgi, qCBloomRenderBloc& bloom,
                    qCDof2RenderBloc& dof)
{
    ssao.UpdateView(camera);
    ssgi.UpdateView(camera);
    bloom.UpdateScreenSizeInfo();
    dof.UpdateFromCamera(camera);
}

// Uses the camera's explicit view matrix if it has one, else inverts its world matrix.
qCMatrix4 CameraViewMatrix(const qCCamera& camera)
{
    qCMatrix4 view = qCMatrix4::Identity;
    if (camera.m_bUseViewMatrix)
        view = camera.m_mView;
    else
    {
        qCMatrix4 world;
        camera.GetWorldMatrix(world);
        const f32 determinant = world.GetDeterminant();
        // A world matrix that is almost singular cannot be inverted usefully, so the view stays
        // identity. A uniform scale of 0.0005 has a determinant of 1.25e-10 and is rejected, while
        // 0.01 gives 1e-6 and is inverted. The absolute value lets mirrored matrices, with a
        // negative determinant, through.
        if (std::fabs(determinant) > 1e-9f)
            view.SetInverse(world, determinant);
    }
    return view;
}

// Fills the two parameters and also hands back both matrices and the size. The caller needs that
// same size for the inverse matrix and the matrices for the culler.
qCUInt2 SetCameraMatrixParams(const qCCamera& camera, const qIRenderLayer* target, qCMatrix4ShaderParamHolder& viewParam,
                              qCMatrix4ShaderParamHolder& viewProjectionParam, qCMatrix4& view,
                              qCMatrix4& viewProjection)
{
    const qCUInt2 size = LayerTargetSize(target);
    view = CameraViewMatrix(camera);
    camera.GetViewProjMatrix(size, viewProjection);
    viewParam.Set(view);
    viewProjectionParam.Set(viewProjection);
    return size;
}

// Identity keeps both matrices defined until the first camera update.
void AddViewMatrixParams(qCShaderParamSet& globals, qCMatrix4ShaderParamHolder& view,
                         qCMatrix4ShaderParamHolder& viewProjection)
{
    view.AddTo(globals, qCHashId("g_ViewMat"_qs));
    view.Set(qCMatrix4::Identity);
    viewProjection.AddTo(globals, qCHashId("g_ViewProjMat"_qs));
    viewProjection.Set(qCMatrix4::Identity);
}

void PrepareFrustumCuller(qCOcclusionRenderCuller& culler, const qCMatrix4& view, const qCMatrix4& viewProjection,
                          const qCCamera& camera)
{
    // With identity as the first matrix, the planes follow from viewProjection alone.
    qSRenderViewData planes(qCMatrix4::Identity, viewProjection);
    qSPlaneList list;
    // The list only borrows the six planes stored inside the local object above, which lives until
    // this function returns.
    list.m_pPlanes = planes.m_av4Planes;
    list.m_uCount = 6;
    culler.Prepare(view, list, camera.m_v3Eye, camera.m_fNear, camera.m_fFar, camera.m_bOrthographic);
}

qCPostFxRenderLayer* AddFinalCompositingLayer(qCRenderPipeline& pipeline, qCRenderView& view,
                                              const qCMaterialPtr& material, const qCResourceRef& shader,
                                              qCPostFxRenderLayer* dof, qIRenderLayer* picture,
                                              qCPostFxRenderLayer* bloom)
{
    auto* layer = new qCPostFxRenderLayer;
    pipeline.AddLayer(layer);
    layer->SetName("Final Compositing"_qs);
    layer->m_uTargetFormat = TextureFormat_RGBA8;
    // A usable material wins over the shader; an empty one, or one marked as missing, falls back
    // to it.
    if (material && !material->IsMissing())
        layer->CreateScaledTarget(view, 1.0f, material);
    else
        SetupScaledPostFx(*layer, view, 1.0f, shader);
    layer->m_bBindInputDepths = true;
    // Without a depth-of-field or bloom chain the picture is read directly.
    layer->m_vpInputs.Append(dof ? static_cast<qIRenderLayer*>(dof) : picture);
    if (bloom)
        layer->m_vpInputs.Append(bloom);
    return layer;
}

qCPostFxRenderLayer* AddCopyLayer(qCRenderPipeline& pipeline, qCRenderView& view, const qCResourceRef& shader,
                                  qIRenderLayer* input)
{
    auto* layer = new qCPostFxRenderLayer;
    pipeline.AddLayer(layer);
    layer->SetName("Copy PostFx"_qs);
    // Draws to the view's own target, so no texture is created for this layer.
    layer->SetShaderOnViewTarget(view, shader);
    // The input is added unchecked, so it must not be null. Enabling this layer pulls in
    // everything it depends on.
    layer->m_vpInputs.Append(input);
    layer->m_bEnabled = true;
    return layer;
}

// Glow starts at 0 and the colour table at the neutral one, so neither has an effect until
// ApplyPbrMixSettings stores other values. Only gamma comes from the caller.
void AddFinalParams(qCShaderParamSet& set, qCFloatShaderParamHolder& gammaParam, f32 gamma,
                    qCFloatShaderParamHolder& glowMix, qCTextureShaderParamHolder& colorGrading)
{
    gammaParam.AddTo(set, qCHashId("s_GammaFactor"_qs));
    gammaParam.Set(gamma);
    glowMix.AddTo(set, qCHashId("s_GlowMix"_qs));
    glowMix.Set(0.0f);
    colorGrading.AddTo(set, qCHashId("s_ColorGrading"_qs));
    colorGrading.Set(GetNeutralColorTable());
}

void RemoveFinalParams(qCShaderParamSet& set, qCFloatShaderParamHolder& gammaParam,
                       qCFloatShaderParamHolder& glowMix, qCTextureShaderParamHolder& colorGrading)
{
    gammaParam.RemoveFrom(set);
    glowMix.RemoveFrom(set);
    colorGrading.RemoveFrom(set);
}

// Saves the bloom draws when their result would be multiplied away. Only a mix of exactly 0
// counts: 0.01 still draws. If the parameter has not been created, nothing is skipped. The flag is
// only raised here, and a non-zero mix leaves it as it was.
void SkipBloomLayers(const qCFloatShaderParamHolder& glowMix, const qCTVector<qCPostFxRenderLayer*>& bloomLayers)
{
    const qCTShaderParam<f32>* mix = glowMix.Get();
    if (mix && mix->GetValue() == 0.0f)
        for (qCPostFxRenderLayer* layer : bloomLayers)
            layer->m_oRenderState.m_bSkipDraw = true;
}

// Tries the settings types one after another; a pointer dynamic_cast gives null on a mismatch, so
// the chain moves on. Bloom settings with a glow mix of 0.3 set glowMix to 0.3 and return true,
// and the caller stops there. Fog and depth-of-field settings match nothing and return false.
bool ApplyPbrMixSettings(qIRenderPipelineSettings& settings, qCTextureShaderParamHolder& colorGrading,
                         qCFloatShaderParamHolder& glowMix, qCFloatShaderParamHolder& ssaoMix,
                         qCVec4ShaderParamHolder& ssaoColor, qCFloatShaderParamHolder& ssgiMix)
{
    if (auto* grading = dynamic_cast<qCColorGradingSettings*>(&settings))
        colorGrading.Set(grading->m_oTable);
    else if (auto* bloom = dynamic_cast<qCBloomRenderBlocSettings*>(&settings))
        glowMix.Set(bloom->m_fGlowMix);
    else if (auto* ssao = dynamic_cast<qCSsaoRenderBlocSettings*>(&settings))
    {
        // Only the mix and colour are stored here, since they are read by the compositing pass and
        // not by the SSAO bloc's own shaders.
        ssaoMix.Set(ssao->m_fMix);
        const qCColor& c = ssao->m_oColor;
        ssaoColor.Set(qCVec4(c.m_fR, c.m_fG, c.m_fB, c.m_fA));
    }
    else if (auto* ssgi = dynamic_cast<qCSsgiRenderBlocSettings*>(&settings))
        ssgiMix.Set(ssgi->m_fMix);
    else
        return false;
    return true;
}
