/*
 * Lends shadow layers from a pool to the lights that ask for a shadow in a frame. The default
 * manager passes its requests to the pool's Prepare, which finds or makes a layer with a matching
 * key, adds it to the pipeline and points the request at its shadow data. EndFrame moves the lent
 * layers back to the free list, where they wait to be reused under the same key. The pool owns the
 * layers in both lists, and they have to leave the pipeline before they are deleted.
 */
#include "render/pipeline/shadows/ShadowManager.h"

#include "app/PerformanceProfile.h"
#include "meta/MetaClass.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include "render/pipeline/RenderPipeline.h"

qSShadowLayerPool::qSShadowLayerPool()
{
    AddPerformanceProfileListener(this, &qSShadowLayerPool::OnProfileChanged);
}

qSShadowLayerPool::~qSShadowLayerPool()
{
    // The listener was registered with this object's address, so it has to go before the pool
    // does.
    RemovePerformanceProfileListener(this, &qSShadowLayerPool::OnProfileChanged);
    ReleaseAllLayers();
}

void qSShadowLayerPool::ReleaseAllLayers()
{
    // Outside a frame every layer is free; inside one the active ones go too.
    for (qCShadowRenderLayer* layer : m_vpActive)
        m_vpFree.Append(layer);
    m_vpActive.Clear();
    ReleaseFreeLayers();
}

void qSShadowLayerPool::OnProfileChanged(void* pool, u32)
{
    // Just marks the pool: a profile change may arrive while layers are lent out, so the release
    // waits for the start of the next Prepare.
    static_cast<qSShadowLayerPool*>(pool)->m_bPurge = true;
}

void qSShadowLayerPool::ReleaseFreeLayers()
{
    // Unsigned, so the subtraction is capped to keep the count from wrapping below 0.
    m_uCreated -= std::min(m_uCreated, m_vpFree.GetCount());
    for (qCShadowRenderLayer* layer : m_vpFree)
    {
        // The pipeline that still lists the layer (as an extra layer of this frame) or its
        // points of view lets go of them first.
        qCRenderPipeline* pipelines[2] = {m_pPipeline, layer->GetPipeline()};
        // The pool's latest pipeline and the layer's own may differ, so both are asked; when they
        // are the same one, the removals are simply requested twice.
        for (qCRenderPipeline* pipeline : pipelines)
        {
            if (!pipeline)
                continue;
            for (auto& pov : layer->GetPovs())
                pipeline->RemovePov(pov.get());
            pipeline->RemoveExtraLayer(layer);
        }
        for (auto& pov : layer->GetPovs())
            pov->SetSceneData(nullptr);
        // Made by the meta class: freed by it.
        qCShadowRenderLayer::GetStaticMetaClass()->DeleteInstance(layer);
    }
    m_vpFree.Clear();
}

qCShadowRenderLayer* qSShadowLayerPool::AcquireLayer(const qSShadowLayerKey& key)
{
    // The second round is for a full pool whose free layers have other keys. With a maximum of 4,
    // one layer lent and three free, the release brings the count from 4 to 1 and the next round
    // can create a layer.
    for (u32 attempt = 0; attempt < 2; ++attempt)
    {
        for (u32 i = 0; i < m_vpFree.GetCount(); ++i)
            if (m_vpFree[i]->GetShadowInfo().m_oKey == key)
            {
                qCShadowRenderLayer* layer = m_vpFree[i];
                // A layer is in exactly one of the two lists, so it leaves the free one before it
                // joins the active one.
                m_vpFree.RemoveAt(i);
                *m_vpActive.InsertAt(0) = layer;
                return layer;
            }
        if (m_uCreated < m_uMaximum)
        {
            auto* layer =
                static_cast<qCShadowRenderLayer*>(qCShadowRenderLayer::GetStaticMetaClass()->CreateInstance());
            if (!layer)
                return nullptr;
            ++m_uCreated;
            layer->m_bEnabled = true;
            layer->SetName("Shadow Layer"_qs);
            layer->Setup(m_iFixedSize == -1 ? 0u : u32(m_iFixedSize), key);
            *m_vpActive.InsertAt(0) = layer;
            return layer;
        }
        // At the limit with everything lent out nothing can be released, and the light goes
        // without a shadow.
        if (m_vpFree.IsEmpty())
            return nullptr;
        ReleaseFreeLayers();
    }
    return nullptr;
}

void qSShadowLayerPool::Prepare(const qCTVector<qSForwardLightData*>& requests, qCRenderPipeline& pipeline,
                                qCCamera* camera)
{
    // Kept for ReleaseFreeLayers, which may run when no pipeline is at hand.
    m_pPipeline = &pipeline;
    if (m_bPurge)
    {
        ReleaseFreeLayers();
        m_bPurge = false;
    }
    for (qSForwardLightData* request : requests)
    {
        if (!request)
            continue;
        // An omni light needs six passes and other kinds one, so a layer made for one cannot be
        // reused for the other.
        const qSShadowLayerKey key{request->m_uShadowSizeFactor,
                                   request->m_uKindCode == ForwardLightCode_Omni ? 6u : 1u, TextureFormat_Depth};
        qCShadowRenderLayer* layer = AcquireLayer(key);
        if (!layer)
        {
            // This light loses its shadow for the frame; the loop goes on, as a later request may
            // match a free layer.
            request->m_pShadowData = nullptr;
            request->m_bHasShadow = false;
            continue;
        }
        pipeline.AddExtraLayer(layer);
        layer->OnAssigned(m_pContext);
        layer->SetupForLight(pipeline, *request, m_pSceneData, camera);
        layer->m_bEnabled = true;
        request->m_pShadowData = &layer->GetShadowInfo();
        request->m_bHasShadow = true;
    }
}

void qSShadowLayerPool::EndFrame(qCRenderPipeline* pipeline)
{
    for (qCShadowRenderLayer* layer : m_vpActive)
    {
        const auto& passes = layer->GetPasses();
        auto& povs = layer->GetPovs();
        for (u32 i = 0; i < povs.size() && i < passes.size(); ++i)
        {
            qCShadowRenderPass& pass = *passes[i];
            // IsDue is asked before the counter moves on, so the test sees this frame's count.
            if (pipeline && pass.IsDue())
                pipeline->RemovePov(povs[i].get());
            // A period of 0 would make the remainder undefined, hence the test.
            pass.m_uFrameCounter = pass.m_uUpdatePeriod ? (pass.m_uFrameCounter + 1) % pass.m_uUpdatePeriod : 0;
        }
    }
    for (qCShadowRenderLayer* layer : m_vpActive)
        m_vpFree.Append(layer);
    m_vpActive.Clear();
}

void qSShadowLayerPool::SetSceneData(qSScenePartitionSet* data)
{
    m_pSceneData = data;
    // Free layers are updated too, or a reused one could still point to the old scene data.
    for (const qCTVector<qCShadowRenderLayer*>* list : {&m_vpActive, &m_vpFree})
        for (qCShadowRenderLayer* layer : *list)
            for (auto& pov : layer->GetPovs())
                pov->SetSceneData(data);
}

qCDefaultShadowManager::~qCDefaultShadowManager()
{
    // The layers go first, while the manager is still registered with its pipeline.
    m_oPool.ReleaseAllLayers();
    if (m_pPipeline)
        m_pPipeline->RemoveShadowManager(this);
}

void qCDefaultShadowManager::Prepare()
{
    if (!AreShadowsEnabled() || !m_pPipeline)
        return;
    m_oPool.Prepare(m_vpRequests, *m_pPipeline, m_pCullCamera);
}

void qCDefaultShadowManager::EndFrame()
{
    // Returns the lent layers to the free list first, so that the release below reaches them as
    // well.
    m_oPool.EndFrame(m_pPipeline);
    const u32 sizeOverride = GetShadowRenderSwitches().m_uSizeOverride;
    if (sizeOverride != m_uLastSizeOverride)
    {
        // Going from 0 to 512 keeps the free layers; going from 512 to 1024 or back to 0 deletes
        // them, and they are made anew on demand.
        if (m_uLastSizeOverride != 0)
            m_oPool.ReleaseFreeLayers();
        m_uLastSizeOverride = sizeOverride;
    }
    qIShadowManager::EndFrame();
}

void qCDefaultShadowManager::SetSceneData(qSScenePartitionSet* data)
{
    // The pool has its own copy of the pointer, which it gives to the layers, so both have to be
    // set.
    m_oPool.SetSceneData(data);
    qIShadowManager::SetSceneData(data);
}
