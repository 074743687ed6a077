// What the deferred PBR pipelines (the engine's ready-made one and the game's) both hold: the main
// point of view with its occlusion culler, harvester and shadow manager, the G-buffer, lights,
// compositing, forward, final compositing and copy layers, and the SSAO, SSGI, bloom and
// depth-of-field blocs. Each pipeline sets them up and clears them; the layers are its own.
#pragma once

#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/SsgiRenderBloc.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/DofRenderBloc.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/shadows/ShadowManager.h"

class qCDeferredPbrLightsRenderLayer;
class qCOcclusionRenderCuller;
class qCPostFxRenderLayer;
class qCViewRenderLayer;

class qCDeferredPbrPipelineBase : public qCRenderPipeline
{
public:
    qCRenderPov& GetPov() { return m_oPov; }
    qCLightHarvester& GetHarvester() { return m_oHarvester; }
    qCDefaultShadowManager& GetShadowManager() { return m_oShadowManager; }
    qCOcclusionRenderCuller* GetCuller() const { return m_pCuller; }
    qCViewRenderLayer* GetGeometryLayer() const { return m_pGeometryLayer; }
    qCDeferredPbrLightsRenderLayer* GetLightsLayer() const { return m_pLightsLayer; }
    qCPostFxRenderLayer* GetCompositingLayer() const { return m_pCompositingLayer; }
    qCViewRenderLayer* GetForwardLayer() const { return m_pForwardLayer; }
    qCPostFxRenderLayer* GetFinalCompositingLayer() const { return m_pFinalLayer; }
    qCPostFxRenderLayer* GetCopyLayer() const { return m_pCopyLayer; }
    qCSsaoRenderBloc& GetSsaoBloc() { return m_oSsao; }
    qCSsgiRenderBloc& GetSsgiBloc() { return m_oSsgi; }
    qCBloomRenderBloc& GetBloomBloc() { return m_oBloom; }
    qCDof2RenderBloc& GetDofBloc() { return m_oDof; }

protected:
    qCDeferredPbrPipelineBase() = default;

    qCRenderPov m_oPov;
    qCOcclusionRenderCuller* m_pCuller = nullptr; // owned
    qCLightHarvester m_oHarvester;
    qCDefaultShadowManager m_oShadowManager;
    qCViewRenderLayer* m_pGeometryLayer = nullptr;
    qCDeferredPbrLightsRenderLayer* m_pLightsLayer = nullptr;
    qCSsaoRenderBloc m_oSsao;
    qCSsgiRenderBloc m_oSsgi;
    qCPostFxRenderLayer* m_pCompositingLayer = nullptr;
    qCViewRenderLayer* m_pForwardLayer = nullptr;
    qCBloomRenderBloc m_oBloom;
    qCDof2RenderBloc m_oDof;
    qCPostFxRenderLayer* m_pFinalLayer = nullptr;
    qCPostFxRenderLayer* m_pCopyLayer = nullptr;
    // The layers the bloom bloc added.
    qCTVector<qCPostFxRenderLayer*> m_vpBloomLayers;
    bool m_bParamsCreated = false;
};
