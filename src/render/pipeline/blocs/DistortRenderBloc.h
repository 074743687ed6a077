// Distortion: materials drawn into a target of their own bend the finished image in a post effect.
#pragma once

#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderPipeline.h"

class qCCamera;
class qCMaterialRenderPass;
class qCViewRenderLayer;

// No values of its own: it lets a pipeline list the distortion with the other blocs' settings.
class qCDistortRenderBlocSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCDistortRenderBlocSettings, 0x1146876Cu)

public:
    void ResetToDefaults() override {}
    void Lerp(const qIRenderPipelineSettings&, f32) override {}
};

// A view layer "Distortions" draws the materials of the "Distortion" pass over the scene's depth
// into a float target cleared to (0, 0, 0, 1); the post layer "Distort Post Fx" reads the scene
// colour (input 0) at positions moved by that target (input 1). Distortion materials write their
// offset in pixels to red and green, weighted by their alpha. No pipeline of the engine builds it.
class qCDistortRenderBloc : public qIRenderPipelineBloc
{
public:
    static constexpr u32 kPassId = 0x140CE858u;

    qCDistortRenderBloc() = default;
    // Shares the layers, the pass and the parameters.
    qCDistortRenderBloc(const qCDistortRenderBloc&) = default;
    qCDistortRenderBloc& operator=(const qCDistortRenderBloc&) = default;
    // The parameters belong to the post layer's set: only the holders are emptied.
    ~qCDistortRenderBloc() override;

    // Registers the "Distortion" pass in the pipeline's "Main" family (none without that family)
    // and appends both layers to the pipeline; viewLayer's colour is the one distorted and its depth
    // is shared.
    void CreateLayers(qCRenderView& view, qCRenderPipeline& pipeline, qCViewRenderLayer* viewLayer);
    // "v2ScreenSize" = (1, 1) and "v2NearFar" = (1, 100) in the post layer's set.
    void CreateShaderParams();
    void ReleaseShaderParams();
    // Every frame, enabled or not: the camera's near and far, and 1 / the post target's size.
    void UpdateView(const qCCamera& camera);

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pPostLayer; }
    // The distortion runs whatever the settings say.
    void ApplySettings(qIRenderPipelineSettings*) override {}
    void OnEnable() override {}
    void OnDisable() override {}

    qCMaterialRenderPass* m_pDistortionPass = nullptr;
    qCViewRenderLayer* m_pDistortionLayer = nullptr;
    qCPostFxRenderLayer* m_pPostLayer = nullptr;
    qCVec2ShaderParamHolder m_oScreenSizeParam;
    qCVec2ShaderParamHolder m_oNearFarParam;
};
