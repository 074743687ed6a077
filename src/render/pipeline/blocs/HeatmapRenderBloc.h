// Heat map: every draw of the frame added up, with one accumulator material, into an off-screen
// float target, then shown as colours by a post effect.
#pragma once

#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderPipeline.h"

class qCCamera;
class qCViewRenderLayer;

// Draws whatever reaches it with the render module's heat accumulator material, unlit, without
// the draw's material override.
class qCHeatmapRenderPass : public qCMaterialRenderPass
{
public:
    // Takes the module's accumulator material (none without a module or when the resources lack it).
    qCHeatmapRenderPass();

    // Refused while the layer is inactive, and when there is no accumulator to draw with.
    qSRenderDraw* AddDraw(const qSRenderDraw& draw, u32 mode) override;

    qCMaterial* m_pAccumulatorMaterial = nullptr; // the module's
};

class qCHeatmapRenderBloc : public qIRenderPipelineBloc
{
public:
    static constexpr u32 kPassId = 0x140CE808u;

    // The "Heat data" pass in the pipeline's "Main" family (when it has one), the data layer
    // "HeatData_Layer" with the heat pass, and the display layer "HeatDisplay_Layer".
    void BuildChain(qCRenderView& view, qCRenderPipeline& pipeline);
    // Both layers' size scale; the targets follow at the next frame's preparation.
    void SetLayerScale(f32 scale);
    void SetRenderCamera(qCCamera* camera);
    void SetCullCamera(qCCamera* camera);

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pDisplayLayer; }
    void ApplySettings(qIRenderPipelineSettings*) override {}
    void OnEnable() override { SetLayersActive(true); }
    void OnDisable() override { SetLayersActive(false); }

    qCHeatmapRenderPass* m_pHeatPass = nullptr;
    qCViewRenderLayer* m_pDataLayer = nullptr;
    qCPostFxRenderLayer* m_pDisplayLayer = nullptr;

private:
    void SetLayersActive(bool active);
};
