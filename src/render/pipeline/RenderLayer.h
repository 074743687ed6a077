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
    qCColor m_cLayerClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_bClearWithColor = false;
    bool m_bRoundUpSize = false;
    bool m_bEnabled = false;
    bool m_bActive = true;
    u32 m_uVariantFlags = 0;
    qCTString<> m_sName;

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
};

// A layer drawing one full-screen quad with its own material, reading input textures.
class qCPostFxRenderLayer : public qCDependantRenderLayer
{
    Q_META_CLASS(qCPostFxRenderLayer, 0x04827AA7u)

public:
    qCPostFxRenderLayer() = default;
    ~qCPostFxRenderLayer() override;

    // Drawing belongs to the full pipeline; this form draws nothing yet.
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;

    // The slot index takes over texture (texture is left empty); the vector grows to index + 1.
    void SetInput(u32 index, qCTexturePtr& texture);
    // The slot index takes a reference to texture.
    void SetInputColorTexture(u32 index, const qCTexturePtr& texture);
    // A new dynamic material drawing with shader.
    void SetShader(const qCResourceRef& shader);
    // A new target of the view's target size times scale (truncated) with one colour texture of
    // m_uTargetFormat, and a new material drawing with shader.
    void SetupTarget(qCRenderView& view, f32 scale, const qCResourceRef& shader);

    // Colour texture 0 of the layer's target; null without one.
    qCTexture* GetOutputTexture() const;

    qCMaterialPtr m_oMaterial;
    qCTVector<qCTexturePtr> m_vInputColorTextures;
    u32 m_uTargetFormat = 0;
    // Scaled target width over the view's target width, set by SetupTarget.
    f32 m_fScaleRatio = 0.0f;
};

// The deferred lights' layer: only its meta class so far (copies are refused).
class qCDeferredLightsRenderLayer : public qCDependantRenderLayer
{
    Q_META_CLASS(qCDeferredLightsRenderLayer, 0x0D33A1B4u)

public:
    qCDeferredLightsRenderLayer() = default;
    ~qCDeferredLightsRenderLayer() override = default;

    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;
};
