// Cascaded shadows of one directional light: up to four orthographic shadow maps, each fitted to
// one slice of the cull camera's view, packed as the quadrants of one square depth texture. The
// owning controller sets the manager up, enables it and feeds each cascade's far distance and
// update period every frame; the pipeline drives it through the shadow manager operations.
#pragma once

#include "render/GpuTimer.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/shadows/ShadowManager.h"

#include <memory>
#include <vector>

class qCCamera;

class qCCascadedShadowManager : public qIShadowManager
{
public:
    static constexpr u32 kMaxCascades = 4;
    static constexpr f32 kDefaultFarDistance = 50.0f;
    // The light camera stands this far behind the slice, beyond its radius.
    static constexpr f32 kBackOffset = 300.0f;
    static constexpr f32 kNearPlane = 0.001f;

    struct SCascade
    {
        f32 m_fFarDistance = kDefaultFarDistance;
        // Frames between two renders; 0 is used as 1.
        u32 m_uUpdatePeriod = 1;
    };

    qCCascadedShadowManager();
    // Releases whatever Setup built.
    ~qCCascadedShadowManager() override;

    // key {size factor, cascade count (0..4), depth format}: the layer, one pass, point of view
    // and culler per cascade, then registration with pipeline (the main view's by default). A
    // manager set up before is released first.
    void Setup(const qSShadowLayerKey& key, qCRenderPipeline* pipeline = GetMainViewPipeline());
    // Undoes Setup: unregistered, passes, points of view, cullers and the layer gone.
    void Release();
    // The layer leaves the pipeline's extra layers; the manager is disabled.
    void Deactivate();

    // Last frame's GPU time is taken (its queries freed); then, with exactly one request: the
    // request gets the layer's shadow data and, enabled, each cascade is fitted and its due point
    // of view joins the pipeline.
    void Prepare() override;
    // Frame counters advance (with exactly one request), this frame's points of view leave the
    // pipeline, the requests are emptied.
    void EndFrame() override;
    void SetSceneData(qSScenePartitionSet* data) override;

    // The view and projection of the cascade from nearDistance to farDistance seen along the
    // light direction d (unit length): a box 2R wide around the slice's bounding sphere, snapped
    // across d to whole cascade texels. False (outputs unchanged) without a usable camera.
    bool Fit(const qCVec3& d, qCMatrix4& outView, qCMatrix4& outProjection, f32 nearDistance, f32 farDistance) const;
    // Every cascade renders again in the next frame.
    void RefreshAll();

    bool m_bEnabled = false;
    SCascade m_aCascades[kMaxCascades];
    // The camera the cascades follow (the game's cull camera); not owned.
    const qCCamera* m_pCamera = nullptr;

    u32 GetCascadeCount() const { return m_uCascadeCount; }
    const qSShadowLayerKey& GetKey() const { return m_oKey; }
    qCShadowRenderLayer* GetLayer() const { return m_pLayer; }
    const std::vector<qCShadowRenderPass*>& GetPasses() const { return m_vpPasses; }
    const std::vector<std::unique_ptr<qCRenderPov>>& GetPovs() const { return m_vPovs; }
    const qCTVector<qCRenderPov*>& GetAddedPovs() const { return m_vpAddedPovs; }
    // The split distances of the last Prepare: entry 0 the camera's near distance, entry i + 1
    // the end of cascade i.
    const f32* GetSplits() const { return m_afSplits; }
    // Width of the layer's target (0 without one).
    u32 GetMapSize() const;
    // Times the layer's render while the render module measures GPU time; a child of the
    // renderer's "Shadows" timer.
    qCGpuTimer& GetGpuTimer() { return m_oGpuTimer; }
    // Microseconds the GPU spent on the cascades in the frame before the last Prepare (0 when
    // nothing was measured).
    f64 GetLastGpuMicroseconds() const { return m_fLastGpuMicroseconds; }

private:
    qSShadowLayerKey m_oKey{1, 1, 0};
    qCShadowRenderLayer* m_pLayer = nullptr; // owned, made by its meta class
    u32 m_uCascadeCount = 0;
    std::vector<qCShadowRenderPass*> m_vpPasses; // the layer's
    std::vector<std::unique_ptr<qCRenderPov>> m_vPovs;
    qCTVector<qCRenderPov*> m_vpAddedPovs;
    std::vector<std::unique_ptr<qIRenderCuller>> m_vpCullers;
    f32 m_afSplits[kMaxCascades + 1] = {};
    qCGpuTimer m_oGpuTimer;
    f64 m_fLastGpuMicroseconds = 0.0;
};
