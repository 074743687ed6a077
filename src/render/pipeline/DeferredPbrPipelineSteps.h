// The steps the deferred PBR pipelines (the engine's ready-made one and the game's) take alike:
// the main point of view with its occlusion culler, harvester and shadow manager; view-sized
// targets; the G-buffer and deferred lights layers, the compositing layer's inputs and a view
// layer drawing over another's picture; the SSAO, SSGI, bloom and depth-of-field blocs' shader
// parameters; a camera's view matrix and frustum culling.
#pragma once

#include "maths/Matrix.h"
#include "render/RenderTarget.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/SsgiRenderBloc.h"

class qCBloomRenderBloc;
class qCCamera;
class qCDeferredPbrLightsRenderLayer;
class qCDefaultShadowManager;
class qCDof2RenderBloc;
class qCLightHarvester;
class qCOcclusionRenderCuller;
class qCPostFxRenderLayer;
class qCSceneGraph;
class qCSsaoRenderBloc;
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
qIRenderCuller* NewCameraCuller(qCRenderPipeline& pipeline);
qIRenderCuller* NewShadowCuller(qCRenderPipeline& pipeline);

// A frame-buffer target of the view's target size (the viewport's without one).
qCRenderTargetPtr NewViewSizedTarget(const qCRenderView& view);
// One of that size over shared textures (either may be null), made at once when a render module
// runs.
qCRenderTargetPtr NewViewTargetOver(const qCRenderView& view, const qCTexturePtr& colour, const qCTexturePtr& depth);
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
// The scene textures SSGI traces: depth, normals, the lit picture and the albedo.
void SetSsgiSceneTextures(qSSsgiBlocDesc& desc, const qIRenderLayer* geometry, const qIRenderLayer* lights,
                          const qCTexturePtr& depth);
// The compositing of lights, albedo and occlusion (ssao's output, when it has one) into an HDR
// picture with shader; the default texture is bound in slot 5.
qCPostFxRenderLayer* AddCompositingLayer(qCRenderPipeline& pipeline, qCRenderView& view, const qCResourceRef& shader,
                                         qCDeferredPbrLightsRenderLayer* lights, const qIRenderLayer* geometry,
                                         qCPostFxRenderLayer* ssao);
// A view layer drawing over colour with depth, at the view's size, clearing nothing, lit by the
// forward lights.
void DrawOverLayer(qCViewRenderLayer& layer, const qCRenderView& view, const qCTexturePtr& colour,
                   const qCTexturePtr& depth);

// The shader parameters of the SSAO, SSGI, bloom and depth-of-field blocs, and the blocs joined
// to the pipeline; the release leaves both.
void AddPbrBlocs(qCRenderPipeline& pipeline, qCSsaoRenderBloc& ssao, qCSsgiRenderBloc& ssgi, qCBloomRenderBloc& bloom,
                 qCDof2RenderBloc& dof);
void RemovePbrBlocs(qCRenderPipeline& pipeline, qCSsaoRenderBloc& ssao, qCSsgiRenderBloc& ssgi,
                    qCBloomRenderBloc& bloom, qCDof2RenderBloc& dof);

// The camera's view matrix: its own, else the inverse of its world matrix (identity for a singular
// one rather than infinities).
qCMatrix4 CameraViewMatrix(const qCCamera& camera);
// The culler prepared for the frustum of viewProjection seen from camera.
void PrepareFrustumCuller(qCOcclusionRenderCuller& culler, const qCMatrix4& view, const qCMatrix4& viewProjection,
                          const qCCamera& camera);
