// Screen-space global illumination: five post-effect layers that trace indirect light at reduced
// resolution (ray), filter it over time (temporal filter, history) and blur it (horizontal, then
// vertical). SetupLayers builds and wires them when a pipeline is assembled; the per-frame work and
// shader parameters come with the full pipeline.
#pragma once

#include "render/pipeline/RenderPipeline.h"

class qCRenderView;

// What the pipeline hands the bloc's set-up.
struct qSSsgiSetup
{
    qCResourceRef m_oRayShader;
    qCResourceRef m_oTemporalShader;
    qCResourceRef m_oHistoryShader;
    // Both blur passes.
    qCResourceRef m_oBlurShader;
    // 0: depth of the geometry layer; 1: its colour texture 2; 2: colour texture 0 of the deferred
    // light layer; 3: colour texture 0 of the geometry layer.
    qCTexturePtr m_apSceneTextures[4];
    // Size of every target relative to the view's target.
    f32 m_fResolutionScale = 0.5f;

    // The four shaders both pipelines use.
    void SetStandardShaders();
};

class qCSsgiRenderBloc : public qIRenderPipelineBloc
{
public:
    static constexpr u32 kTargetFormat = TextureFormat_RGBA16F;

    qCSsgiRenderBloc() = default;
    // Copies share the layers.
    qCSsgiRenderBloc(const qCSsgiRenderBloc&) = default;
    qCSsgiRenderBloc& operator=(const qCSsgiRenderBloc&) = default;
    ~qCSsgiRenderBloc() override = default;

    // Creates the five layers at the end of the pipeline's layers (the pipeline owns them), gives
    // each its target and shader, its dependencies and inputs, and keeps them. lightLayer is the
    // layer the ray pass reads after.
    void SetupLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* lightLayer,
                     const qSSsgiSetup& setup);

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pVBlurLayer; }
    void OnEnable() override { SetLayersActive(true); }
    void OnDisable() override { SetLayersActive(false); }

    qCPostFxRenderLayer* m_pRayLayer = nullptr;
    qCPostFxRenderLayer* m_pHistoryLayer = nullptr;
    qCPostFxRenderLayer* m_pTemporalLayer = nullptr;
    qCPostFxRenderLayer* m_pHBlurLayer = nullptr;
    qCPostFxRenderLayer* m_pVBlurLayer = nullptr;

private:
    void SetLayersActive(bool active);
};
