// The steps the deferred PBR pipelines (the engine's ready-made one and the game's) take alike:
// the main point of view with its occlusion culler, harvester and shadow manager; view-sized
// targets; the G-buffer and deferred lights layers, the compositing layer's inputs and a view
// layer drawing over another's picture; the SSAO, SSGI, bloom and depth-of-field blocs' shader
// parameters; a camera's view matrix and frustum culling.
#pragma once

#include "maths/Matrix.h"
#include "render/Material.h"
#include "render/RenderTarget.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/SsgiRenderBloc.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"

class qCBloomRenderBloc;
class qCCamera;
class qCDeferredPbrLightsRenderLayer;
class qCDefaultShadowManager;
class qCDof2RenderBloc;
class qCLightHarvester;
class qCOcclusionRenderCuller;
class qCPostFxRenderLayer;
class qCSceneGraph;
class qCViewRenderLayer;
struct qSLightGBufferParams;

// The main family's point of view, culled by culler (which the harvester culls lights with) and
// joined to the pipeline with the harvester and the shadow manager. Detaching deletes the culler.
void AttachMainPov(qCRenderPipeline& pipeline, qCRenderPov& pov, qCOcclusionRenderCuller* culler,
                   qCLightHarvester& harvester, qCDefaultShadowManager& shadows);
void DetachMainPov(qCRenderPipeline& pipeline, qCRenderPov& pov, qCOcclusionRenderCuller*& culler,
                   qCLightHarvester& harvester, qCDefaultShadowManager& shadows);
// The scene's partitions for the point of view and the harvester's lights (none without a graph).
void SetPovScene(qCRenderPov& pov, qCLightHarvester& harvester, qCSceneGraph* sceneGraph);
// The settings classes of the blocs and the compositing: bloom, SSAO, SSGI, the two fogs (the
// pipeline's own classes), depth of field and colour grading, in that order.
void AppendPbrSettingsClasses(qCTVector<qIMetaClass*>& list, qIMetaClass* depthFog, qIMetaClass* heightFog);
qIRenderCuller* NewCameraCuller(qCRenderPipeline& pipeline);
qIRenderCuller* NewShadowCuller(qCRenderPipeline& pipeline);

// A frame-buffer target of the view's target size (the viewport's without one).
qCRenderTargetPtr NewViewSizedTarget(const qCRenderView& view);
// One of that size over shared textures (either may be null), made at once when a render module
// runs.
qCRenderTargetPtr NewViewTargetOver(const qCRenderView& view, const qCTexturePtr& colour, const qCTexturePtr& depth);
// The size of a layer's target (0 x 0 without one).
qCUInt2 LayerTargetSize(const qIRenderLayer* layer);
// A layer's colour texture in slot, or its depth texture; null without a layer or target.
qCTexturePtr LayerColorTexture(const qIRenderLayer* layer, u32 slot);
qCTexturePtr LayerDepthTexture(const qIRenderLayer* layer);
// The render module's default texture (null without one).
qCTexturePtr PipelineDefaultTexture();

// The G-buffer: three RGBA8 colours (with floatColour a fourth, RGBA16F) and its own depth.
void MakeGBufferTarget(qCViewRenderLayer& layer, const qCRenderView& view, bool floatColour);
// The deferred lights layer over the G-buffer's depth, lighting the harvester's lights.
qCDeferredPbrLightsRenderLayer* AddDeferredLightsLayer(qCRenderPipeline& pipeline, const qCRenderView& view,
                                                       qCLightHarvester& harvester, const qCTexturePtr& depth);
// A light material's G-buffer textures: specular and normals of the geometry layer, and depth
// ("MaterialAlbedo" stays unbound).
void BindLightGBuffer(qSLightGBufferParams& params, const qIRenderLayer* geometry, const qCTexturePtr& depth);
// SSAO over the G-buffer's depth and normals with its two shaders, at scale of the view, in
// RGBA8 and without a copy layer.
qSSsaoBlocDesc PbrSsaoDesc(const qCTexturePtr& depth, const qIRenderLayer* geometry, const qCResourceRef& aoShader,
                           const qCResourceRef& blurShader, f32 scale);
// SSGI with its four shaders at half resolution, tracing depth, normals, the lit picture and the
// albedo.
qSSsgiBlocDesc PbrSsgiDesc(const qCResourceRef& rayShader, const qCResourceRef& temporalShader,
                           const qCResourceRef& blurShader, const qCResourceRef& historyShader,
                           const qIRenderLayer* geometry, const qIRenderLayer* lights, const qCTexturePtr& depth);
// The compositing of lights, albedo and occlusion (ssao's output, when it has one) into an HDR
// picture with shader; the default texture is bound in slot 5.
qCPostFxRenderLayer* AddCompositingLayer(qCRenderPipeline& pipeline, qCRenderView& view, const qCResourceRef& shader,
                                         qCDeferredPbrLightsRenderLayer* lights, const qIRenderLayer* geometry,
                                         qCPostFxRenderLayer* ssao);
// A view layer drawing over colour with depth, at the view's size, clearing nothing, lit by the
// forward lights.
void DrawOverLayer(qCViewRenderLayer& layer, const qCRenderView& view, const qCTexturePtr& colour,
                   const qCTexturePtr& depth);
// The forward layer so drawing over colour with depth, lit by the harvester's forward lights.
qCViewRenderLayer* AddForwardLayer(qCRenderPipeline& pipeline, const qCRenderView& view, qCLightHarvester& harvester,
                                   const qCTexturePtr& colour, const qCTexturePtr& depth);

// The final compositing (glow, gamma and colour table) at the view's size in RGBA8, through
// material when it is there and not missing, else through shader; it reads dof's output (picture
// without one) and bloom's, with their depths.
qCPostFxRenderLayer* AddFinalCompositingLayer(qCRenderPipeline& pipeline, qCRenderView& view,
                                              const qCMaterialPtr& material, const qCResourceRef& shader,
                                              qCPostFxRenderLayer* dof, qIRenderLayer* picture,
                                              qCPostFxRenderLayer* bloom);
// The copy to the view's own target with shader, reading input: the only enabled layer, the one
// everything it depends on is activated from.
qCPostFxRenderLayer* AddCopyLayer(qCRenderPipeline& pipeline, qCRenderView& view, const qCResourceRef& shader,
                                  qIRenderLayer* input);
// The final compositing's gamma ("s_GammaFactor"), glow mix (0, "s_GlowMix") and colour table
// (the neutral one, "s_ColorGrading") in set; the removal takes them out.
void AddFinalParams(qCShaderParamSet& set, qCFloatShaderParamHolder& gammaParam, f32 gamma,
                    qCFloatShaderParamHolder& glowMix, qCTextureShaderParamHolder& colorGrading);
void RemoveFinalParams(qCShaderParamSet& set, qCFloatShaderParamHolder& gammaParam,
                       qCFloatShaderParamHolder& glowMix, qCTextureShaderParamHolder& colorGrading);
// At a glow mix of 0 the final compositing does not use the bloom's picture: its layers skip
// their draw (their cleared targets are black).
void SkipBloomLayers(const qCFloatShaderParamHolder& glowMix, const qCTVector<qCPostFxRenderLayer*>& bloomLayers);

// The compositing's camera range ("l_CameraNearFar"), SSGI and SSAO mixes (0) and SSAO colour
// (opaque black) in set; the removal takes them out.
void AddCompositingMixParams(qCShaderParamSet& set, qCVec2ShaderParamHolder& nearFar, qCFloatShaderParamHolder& ssgiMix,
                             qCFloatShaderParamHolder& ssaoMix, qCVec4ShaderParamHolder& ssaoColor);
void RemoveCompositingMixParams(qCShaderParamSet& set, qCVec2ShaderParamHolder& nearFar,
                                qCFloatShaderParamHolder& ssgiMix, qCFloatShaderParamHolder& ssaoMix,
                                qCVec4ShaderParamHolder& ssaoColor);

// The shader parameters of the SSAO, SSGI, bloom and depth-of-field blocs, and the blocs joined
// to the pipeline; the release leaves both.
void AddPbrBlocs(qCRenderPipeline& pipeline, qCSsaoRenderBloc& ssao, qCSsgiRenderBloc& ssgi, qCBloomRenderBloc& bloom,
                 qCDof2RenderBloc& dof);
void RemovePbrBlocs(qCRenderPipeline& pipeline, qCSsaoRenderBloc& ssao, qCSsgiRenderBloc& ssgi,
                    qCBloomRenderBloc& bloom, qCDof2RenderBloc& dof);

// The pipeline's own parameters for the colour grading, bloom, SSAO and SSGI settings (the blocs
// take theirs through the base); false for any other settings.
bool ApplyPbrMixSettings(qIRenderPipelineSettings& settings, qCTextureShaderParamHolder& colorGrading,
                         qCFloatShaderParamHolder& glowMix, qCFloatShaderParamHolder& ssaoMix,
                         qCVec4ShaderParamHolder& ssaoColor, qCFloatShaderParamHolder& ssgiMix);

// The blocs follow camera (bloom the G-buffer's size).
void UpdatePbrBlocs(const qCCamera& camera, qCSsaoRenderBloc& ssao, qCSsgiRenderBloc& ssgi, qCBloomRenderBloc& bloom,
                    qCDof2RenderBloc& dof);

// The view matrix and the view-projection matrix for the size of target's target (returned), also
// set in their global parameters.
qCUInt2 SetCameraMatrixParams(const qCCamera& camera, const qIRenderLayer* target, qCMatrix4ShaderParamHolder& viewParam,
                              qCMatrix4ShaderParamHolder& viewProjectionParam, qCMatrix4& view,
                              qCMatrix4& viewProjection);
// The global view and view-projection matrices ("g_ViewMat", "g_ViewProjMat"), identity until a
// camera sets them.
void AddViewMatrixParams(qCShaderParamSet& globals, qCMatrix4ShaderParamHolder& view,
                         qCMatrix4ShaderParamHolder& viewProjection);
// The camera's view matrix: its own, else the inverse of its world matrix (identity for a singular
// one rather than infinities).
qCMatrix4 CameraViewMatrix(const qCCamera& camera);
// The culler prepared for the frustum of viewProjection seen from camera.
void PrepareFrustumCuller(qCOcclusionRenderCuller& culler, const qCMatrix4& view, const qCMatrix4& viewProjection,
                          const qCCamera& camera);
