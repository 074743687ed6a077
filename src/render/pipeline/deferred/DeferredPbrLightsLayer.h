// The deferred lights layer: every deferred light of the harvester adds its light into two HDR
// buffers (additive blending), reading the G-buffer of the geometry layer through its light type
// material. A light is drawn as its volume (sphere, cone, box; an omni light its sphere's far side)
// or, when the camera's near plane cuts the volume or it has none, as a full-screen quad. Lights of
// one material form one batch.
#pragma once

#include "render/MeshBuffer.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/layers/LightTypeMaterial.h"

#include <vector>

class qCCamera;
class qCLightHarvester;
struct qSLightDescription;

class qCDeferredPbrLightsRenderLayer : public qCDependantRenderLayer
{
    Q_META_CLASS(qCDeferredPbrLightsRenderLayer, 0x10628B27u)

public:
    // Volume meshes and one generic material per kind; scale 1.
    qCDeferredPbrLightsRenderLayer();
    ~qCDeferredPbrLightsRenderLayer() override;

    // A new target: two RGBA16F colour textures at the view's size times the layer's scale,
    // sharing depth (the geometry layer's depth texture, never cleared here).
    void CreateTarget(const qCRenderView& view, const qCTexturePtr& depthTexture);
    // Replaces entry 0 of kind's list (0 ambient, 1 directional, 2 spot, other omni); owned.
    void SetLightTypeMaterial(qILightTypeMaterial* material, i32 kind);
    qILightTypeMaterial* GetLightTypeMaterial(i32 kind, u32 index = 0) const;
    // The default deferred PBR material of kind, made, initialised and installed.
    void InstallDefaultPbrMaterial(i32 kind);

    // Clear, then the kinds in the order ambient, directional, omni, spot.
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;

    qCLightHarvester* m_pHarvester = nullptr;
    qCCamera* m_pCamera = nullptr;

    // What one light was drawn as (for tests and debugging): volume or full-screen quad.
    struct SDrawn
    {
        i32 m_iKind = 0;
        bool m_bVolume = false;
        bool m_bDepthTest = false;
    };
    const std::vector<SDrawn>& GetLastFrameDraws() const { return m_vDrawn; }
    u32 GetLastFrameBatches() const { return m_uBatches; }
    const qCMeshBufferPtr& GetVolumeMesh(i32 kind) const;

    // The frame's matrices, eye, view direction and near distance from camera.
    void PrepareCameraFrame(const qCCamera& camera, u32 width, u32 height);
    // Whether light draws as its volume (else a full-screen quad) and the volume's world matrix.
    bool GetVolume(i32 kind, const qSLightDescription& light, qCMatrix4& world) const;

private:
    void RenderLightKind(i32 kind, const qCTVector<qSLightDescription>& lights);
    void DrawLight(i32 kind, const qSLightDescription& light, qILightTypeMaterial& type, qCMaterial& material);

    qCMeshBufferPtr m_pSphere;
    qCMeshBufferPtr m_pBox;
    qCMeshBufferPtr m_pCone;
    std::vector<qILightTypeMaterial*> m_avMaterials[4]; // owned
    // Per frame.
    qSRenderViewData m_oCameraView;
    qSRenderViewData m_oIdentityView;
    qSRenderState m_oRenderState;
    qCMatrix4 m_mInvViewProj = qCMatrix4::Identity;
    qCMatrix4 m_mInverseView = qCMatrix4::Identity;
    qCVec3 m_vEye{0.0f, 0.0f, 0.0f};
    qCVec3 m_vForward{0.0f, 0.0f, 1.0f};
    f32 m_fNear = 0.0f;
    qCShaderVariant* m_pBatchVariant = nullptr;
    std::vector<SDrawn> m_vDrawn;
    u32 m_uBatches = 0;
};

// The volume meshes: a radius-1 sphere (16 segments, 12 rings), the box (-0.5, -0.5, 0) to
// (0.5, 0.5, 1), and the cone from the origin along +z to its radius-1 base centred on (0, 0, 0.5).
qCMeshBufferPtr CreateLightVolumeMesh(i32 kind);
