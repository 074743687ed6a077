// Shadow managers decide each frame which lights get a shadow map and give each a shadow layer
// in the pipeline's extra layers. The default manager serves every shadow-casting light from a
// pool of at most 16 layers, reused across frames by key.
#pragma once

#include "kernel/containers/Vector.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"

class qCCamera;
class qCRenderPipeline;
struct qSForwardLightData;
struct qSScenePartitionSet;

class qIShadowManager
{
public:
    qIShadowManager() = default;
    qIShadowManager(const qIShadowManager&) = delete;
    qIShadowManager& operator=(const qIShadowManager&) = delete;
    virtual ~qIShadowManager() = default;

    // This frame's requests into shadow layers.
    virtual void Prepare() = 0;
    // The requests are emptied.
    virtual void EndFrame() { m_vpRequests.Clear(); }
    virtual void SetSceneData(qSScenePartitionSet* data) { m_pSceneData = data; }
    virtual void SetPipeline(qCRenderPipeline* pipeline) { m_pPipeline = pipeline; }
    // The names the shadow controllers use for the frame's preparation and the scene data.
    void SetupFrame() { Prepare(); }
    void SetRenderTarget(qSScenePartitionSet* data) { SetSceneData(data); }

    void AddRequest(qSForwardLightData* light) { m_vpRequests.Append(light); }
    const qCTVector<qSForwardLightData*>& GetRequests() const { return m_vpRequests; }
    qCRenderPipeline* GetPipeline() const { return m_pPipeline; }

protected:
    qCRenderPipeline* m_pPipeline = nullptr;
    qSScenePartitionSet* m_pSceneData = nullptr;
    qCTVector<qSForwardLightData*> m_vpRequests; // not owned
};

// The shadow layers of a default manager: active ones serve a light this frame, free ones wait
// for a light of their key.
class qSShadowLayerPool
{
public:
    static constexpr u32 kMaxLayers = 16;

    // Listens to performance-profile changes: the next Prepare rebuilds every free layer.
    qSShadowLayerPool();
    qSShadowLayerPool(const qSShadowLayerPool&) = delete;
    qSShadowLayerPool& operator=(const qSShadowLayerPool&) = delete;
    ~qSShadowLayerPool();

    // Each request gets a layer (into the pipeline's extra layers) or, past 16, no shadow.
    void Prepare(const qCTVector<qSForwardLightData*>& requests, qCRenderPipeline& pipeline, qCCamera* camera);
    // Due points of view leave the pipeline, frame counters advance; every layer becomes free.
    void EndFrame(qCRenderPipeline* pipeline);
    // A free layer of key (moved to the active ones), a new one while fewer than 16 exist, else
    // the free ones are rebuilt; null when 16 are active.
    qCShadowRenderLayer* AcquireLayer(const qSShadowLayerKey& key);
    void ReleaseFreeLayers();
    // Every layer, active ones too, leaves the pipeline and is destroyed.
    void ReleaseAllLayers();
    void SetSceneData(qSScenePartitionSet* data);
    void SetPipeline(qCRenderPipeline* pipeline) { m_pPipeline = pipeline; }

    u32 GetCreatedCount() const { return m_uCreated; }
    const qCTVector<qCShadowRenderLayer*>& GetActiveLayers() const { return m_vpActive; }
    const qCTVector<qCShadowRenderLayer*>& GetFreeLayers() const { return m_vpFree; }
    void RequestPurge() { m_bPurge = true; }

    void* m_pContext = nullptr;
    u32 m_uMaximum = kMaxLayers;
    // -1: each layer sizes itself from its key.
    i32 m_iFixedSize = -1;

private:
    static void OnProfileChanged(void* pool, u32 profile);

    qSScenePartitionSet* m_pSceneData = nullptr;
    // The pipeline of the last Prepare: a released layer's points of view leave it.
    qCRenderPipeline* m_pPipeline = nullptr;
    qCTVector<qCShadowRenderLayer*> m_vpActive; // head first
    qCTVector<qCShadowRenderLayer*> m_vpFree;   // head first
    u32 m_uCreated = 0;
    bool m_bPurge = false;
};

class qCDefaultShadowManager : public qIShadowManager
{
public:
    qCDefaultShadowManager() = default;
    ~qCDefaultShadowManager() override;

    // Nothing while shadows are off (the requests stay without shadow).
    void Prepare() override;
    void EndFrame() override;
    void SetSceneData(qSScenePartitionSet* data) override;
    void SetPipeline(qCRenderPipeline* pipeline) override
    {
        qIShadowManager::SetPipeline(pipeline);
        m_oPool.SetPipeline(pipeline);
    }

    qSShadowLayerPool& GetPool() { return m_oPool; }

    qCCamera* m_pCullCamera = nullptr;

private:
    qSShadowLayerPool m_oPool;
    u32 m_uLastSizeOverride = 0;
};
