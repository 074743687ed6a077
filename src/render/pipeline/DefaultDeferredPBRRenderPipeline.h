// The engine's ready-made pipeline: opaque PBR geometry into a G-buffer, deferred lights into two
// HDR buffers, SSAO and SSGI at half size, a compositing pass, forward materials on top, bloom and
// depth of field, then a final compositing pass (glow, gamma, colour table) copied to the view.
#pragma once

#include "render/ShaderParamSet.h"
#include "render/pipeline/DeferredPbrPipelineBase.h"
#include "render/pipeline/blocs/FogSettings.h"

class qCDefaultDeferredPBRRenderPipeline : public qCDeferredPbrPipelineBase
{
    Q_META_CLASS(qCDefaultDeferredPBRRenderPipeline, 0x13FBFA43u)

public:
    // Material pass ids of the "Main" family.
    static constexpr u32 kPassPbrOpaque = 265454300u;
    static constexpr u32 kPassForwardOpaque = 336326510u;
    static constexpr u32 kPassForwardTransparent = 336326520u;
    static constexpr u32 kPassForwardAdditive = 336326530u;
    static constexpr u32 kPassDebugDraw = 336326540u;
    static constexpr u32 kPassHeatData = 336390152u;
    static constexpr f32 kGammaFactor = 0.4545f;

    // Pass families, point of view, harvester and shadow manager; the layers come with Setup.
    qCDefaultDeferredPBRRenderPipeline();
    ~qCDefaultDeferredPBRRenderPipeline() override;

    // Builds the layer chain for view; once per view.
    void Setup(qCRenderView* view) override;
    // The parameters kept in the layers' sets go first, then the layers and every pointer to
    // them (a view clears its pipeline before deleting it).
    void Clear() override;
    void CreateGlobalParams() override;
    void ReleaseGlobalParams() override;
    // The blocs apply settings first, then the pipeline's own parameters follow.
    void ApplySettings(qIRenderPipelineSettings* settings) override;
    void UpdateCameraParams(qCCamera* camera) override;
    void SetRenderCamera(qCCamera* camera) override;
    void SetCullCamera(qCCamera* camera) override;
    void SetupCamera(qCCamera* camera) override;
    void SetScene(u64 scene, qCSceneGraph* sceneGraph) override;
    void GetSettingsClasses(qCTVector<qIMetaClass*>& list) const override;
    qIRenderCuller* CreateCameraCuller() override;
    qIRenderCuller* CreateShadowCuller() override;
    // The HDR scene after forward rendering, before bloom, depth of field and final compositing.
    qCTexture* GetOutputTexture() const override;

    // The parameter set the global values live in; current while the pipeline executes, so every
    // material draw of the frame receives the "g_" values.
    qCShaderParamSetEx& GetGlobalParams() { return m_oGlobalParams; }
    qCShaderParamSetEx& GetParamSet() override { return m_oGlobalParams; }

    qCMatrix4ShaderParamHolder m_oViewMatParam;
    qCMatrix4ShaderParamHolder m_oViewProjParam;
    qCVec2ShaderParamHolder m_oNearFarParam;
    qCMatrix4ShaderParamHolder m_oInvViewProjParam;
    qCVec2ShaderParamHolder m_oCompositingNearFarParam;
    qCFloatShaderParamHolder m_oSsaoMixParam;
    qCVec4ShaderParamHolder m_oSsaoColorParam;
    qCFloatShaderParamHolder m_oSsgiMixParam;
    qCDepthFogShaderParamHolder m_oDepthFog;
    qCHeightFogShaderParamHolder m_oHeightFog;
    qCTextureShaderParamHolder m_oGeometryDepthParam;
    qCFloatShaderParamHolder m_oGammaParam;
    qCFloatShaderParamHolder m_oGlowMixParam;
    qCTextureShaderParamHolder m_oColorGradingParam;

private:
    qCShaderParamSetEx m_oGlobalParams;
    qCMaterialRenderPass* m_apPovPasses[4] = {};
};
