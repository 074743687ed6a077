// Render layers: the steps of a render pipeline's frame. A layer owns (or borrows) one render
// target and fills it; a dependant layer also lists the layers whose results it reads, which
// orders the pipeline; a post-effect layer draws one full-screen quad with a material of its own.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"
#include "render/Material.h"
#include "render/RenderTarget.h"

class qCRenderPipeline;
class qCRenderView;

// What a layer's sizing hook is asked: the reference size in, the wanted size out.
struct qSLayerSizeRequest
{
    u32 m_uReferenceWidth;
    u32 m_uReferenceHeight;
    u32 m_uWantedWidth;
    u32 m_uWantedHeight;
};
using qTLayerSizeHook = void (*)(void* user, qSLayerSizeRequest& request, qCRenderView& view);

// The size of a layer scaled from the output size: with roundUp, trunc(1 / factor - 1) is added
// first so that the scaled size rounds up; a factor other than 1 then scales and truncates.
void qComputeScaledLayerSize(u32 width, u32 height, f32 factor, bool roundUp, u32& outWidth, u32& outHeight);
// Nothing when the size is unchanged; else the target and its textures take the new size.
bool qResizeLayerTarget(qCRenderTarget& target, u32 width, u32 height);

class qIRenderLayer : public qCTNodeListNode<qIRenderLayer>
{
    Q_META_CLASS(qIRenderLayer, 0x048278CBu)

public:
    qIRenderLayer() = default;
    // Layers hold pipeline links and targets: never copied.
    qIRenderLayer(const qIRenderLayer&) = delete;
    qIRenderLayer& operator=(const qIRenderLayer&) = delete;
    virtual ~qIRenderLayer();

    // Lowers order[] of the layers this one reads (one entry per entry of layers).
    virtual void AddDependencies(const qCTVector<qIRenderLayer*>& layers, qCTVector<u32>& order);
    // Null detaches.
    virtual void SetPipeline(qCRenderPipeline* pipeline) { m_pPipeline = pipeline; }
    virtual void PrepareFrame(qCRenderPipeline& pipeline, qCRenderView& view);
    virtual void Render(qCRenderPipeline& pipeline, qCRenderView& view) = 0;
    virtual void EndFrame(qCRenderPipeline& pipeline, qCRenderView& view);

    qCRenderPipeline* GetPipeline() const { return m_pPipeline; }
    const qCTString<>& GetName() const { return m_sName; }
    void SetName(const qCTStringRef<>& name) { m_sName = name; }

    qCRenderTargetPtr m_oTarget;
    // 0 switches automatic sizing off.
    f32 m_fSizeScale = 0.0f;
    // What view layers clear to unless told otherwise (also the preview camera's clear colour).
    static constexpr qCColor kDefaultClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    qCColor m_cLayerClearColor = kDefaultClearColor;
    bool m_bClearWithColor = false;
    bool m_bRoundUpSize = false;
    bool m_bEnabled = false;
    bool m_bActive = true;
    u32 m_uVariantFlags = 0;
    qCTString<> m_sName;
    // When either is set, PrepareFrame asks the hook for the target size.
    void* m_pSizeHookUser = nullptr;
    qTLayerSizeHook m_pfnSizeHook = nullptr;

protected:
    qCRenderPipeline* m_pPipeline = nullptr; // not owned
};

class qCDependantRenderLayer : public qIRenderLayer
{
    Q_META_CLASS(qCDependantRenderLayer, 0x0507F533u)

public:
    qCDependantRenderLayer();
    ~qCDependantRenderLayer() override = default;

    void AddDependencies(const qCTVector<qIRenderLayer*>& layers, qCTVector<u32>& order) override;
    // A plain dependant layer draws nothing.
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;

    // The layers whose results this one reads, in the order added (not owned).
    qCTVector<qIRenderLayer*> m_vpInputs;

private:
    // Set while this layer's inputs are walked: reaching it again means a cycle.
    bool m_bVisiting = false;
};

// The reflected interface of a layer's frame: no fields and no subclass; nothing makes one.
class qIRenderLayerFrame
{
    Q_META_CLASS(qIRenderLayerFrame, 0x14586A78u)

public:
    virtual ~qIRenderLayerFrame() = default;
};

// Post-effect layers (qCPostFxRenderLayer) are in render/pipeline/blocs/PostFxRenderLayer.h.

// The plain deferred lights layer (qCDeferredLightsRenderLayer) is in
// render/pipeline/deferred/DeferredLightsLayer.h.
