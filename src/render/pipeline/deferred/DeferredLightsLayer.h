// The plain deferred lights layer: accumulates only the scene's omni lights with one material
// ("PrepassLightsOmni" reading "u_NZ" and "u_AS"), culled against the camera frustum and faded
// with distance; each light is a sphere volume, or a screen-space disc when the sphere reaches the
// near plane. No pipeline of the engine builds it: a pipeline that uses it gives it a scene, a
// camera and its input textures.
#pragma once

#include "maths/Matrix.h"
#include "render/Camera.h"
#include "render/MeshBuffer.h"
#include "render/ShaderParam.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/layers/RenderPass.h"

#include <vector>

struct qSScenePartitionSet;
class qC3dOmniLight;

class qCDeferredLightsRenderLayer : public qCDependantRenderLayer
{
    Q_META_CLASS(qCDeferredLightsRenderLayer, 0x0D33A1B4u)

public:
    // One light as the layer draws it.
    struct SLightDraw
    {
        const qC3dOmniLight* m_pLight = nullptr;
        // Colour after the distance fade.
        qCColor m_cColor;
        qCVec3 m_vPosition;
        f32 m_fRadius = 0.0f;
        // False: a screen-space disc (the sphere flattened to z = 0, placed in device
        // coordinates) drawn with the disc view data.
        bool m_bVolume = true;
        qCMatrix4 m_mWorld;
    };

    // The parameters, the 16 x 12 unit sphere and the material.
    qCDeferredLightsRenderLayer();
    ~qCDeferredLightsRenderLayer() override;

    // Clears, then draws every light of CollectLights; nothing at all without scene lights and a
    // camera, only the clear when the material has no program.
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;

    // The lights drawn for camera at the output size, in the scene's omni-list order: render mode
    // deferred or both, node enabled, range above 0, some diffuse or ambient intensity, inside the
    // frustum and, with a fade end, not beyond it. Fills the camera's parameters too.
    void CollectLights(const qCCamera& camera, u32 width, u32 height, std::vector<SLightDraw>& out);

    void SetSceneLights(const qSScenePartitionSet* lights) { m_pSceneLights = lights; }
    void SetCamera(const qCCamera* camera) { m_pCamera = camera; }
    qCShaderParamSet& GetParams() { return m_oParams; }
    const qCMaterialPtr& GetMaterial() const { return m_oMaterial; }
    const qCMeshBufferPtr& GetSphereMesh() const { return m_oSphereMesh; }
    // The lights of the last Render.
    const std::vector<SLightDraw>& GetDrawnLights() const { return m_vDrawn; }
    const qSRenderViewData& GetCameraView() const { return m_oCameraView; }
    const qSRenderViewData& GetDiscView() const { return m_oDiscView; }

    qCTextureShaderParam* m_pUnnamedTexture = nullptr;
    qCTextureShaderParam* m_pNZ = nullptr;
    qCTextureShaderParam* m_pAS = nullptr;
    // Lights beyond the fade end are skipped; 0 switches the fade off.
    f32 m_fFadeStart = 0.0f;
    f32 m_fFadeEnd = 0.0f;
    qCMatrix4ShaderParam* m_pNormalInvView = nullptr;
    qCMatrix4ShaderParam* m_pInvViewProj = nullptr;
    qCVec4ShaderParam* m_pLightPos = nullptr;
    qCVec4ShaderParam* m_pLightCol = nullptr;
    qCVec4ShaderParam* m_pLightRad = nullptr;

private:
    void DrawLight(const SLightDraw& light);

    const qSScenePartitionSet* m_pSceneLights = nullptr;
    const qCCamera* m_pCamera = nullptr;
    qCMeshBufferPtr m_oSphereMesh;
    qCShaderParamSet m_oParams;
    qCMaterialPtr m_oMaterial;
    qSRenderViewData m_oCameraView;
    qSRenderViewData m_oDiscView;
    std::vector<SLightDraw> m_vDrawn;
    qCShaderVariant* m_pVariant = nullptr;
};
