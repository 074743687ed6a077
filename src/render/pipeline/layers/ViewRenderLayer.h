// The view layer: draws the scene from a camera through an ordered list of material passes into
// its own target (sized from the view's output).
#pragma once

#include "kernel/containers/NodeList.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/culling/RenderCuller.h"

class qCCamera;
struct qSForwardLightPools;

class qCViewRenderLayer : public qCDependantRenderLayer, public qCTNodeListNode<qCViewRenderLayer>
{
    Q_META_CLASS(qCViewRenderLayer, 0x04827AAEu)

public:
    qCViewRenderLayer();
    ~qCViewRenderLayer() override;

    // New material passes owned by this layer: depth test less for all three; depth writes for the
    // opaque pass only; blend mode 0, 1 (sorted farthest first) and 2.
    qCMaterialRenderPass* AddOpaquePass(const qSRenderPassDesc* desc);
    qCMaterialRenderPass* AddTransparentPass(const qSRenderPassDesc* desc);
    qCMaterialRenderPass* AddAdditivePass(const qSRenderPassDesc* desc);

    // Sizing, then (active, with a camera) matrices, frustum and the passes' view data.
    void PrepareFrame(qCRenderPipeline& pipeline, qCRenderView& view) override;
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;
    // Passes of a layer that did not render keep no draws.
    void EndFrame(qCRenderPipeline& pipeline, qCRenderView& view) override;

    // A new target of the view's output size times the size scale (the unscaled size when the
    // scale is not above 0): count colour textures of formats[slot] and a depth texture.
    void CreateTarget(const qCRenderView& view, const u32* formats, u32 count);
    // A new target on given textures: colour slot 0 and the depth texture, sized as the colour
    // texture (the depth texture without one). Nothing when neither is given.
    void UseTextures(const qCTexturePtr& colour, const qCTexturePtr& depth);

    void SetFog(const qCFogSettings& fog) { m_oFog = fog; }
    void SetCamera(qCCamera* camera) { m_pCamera = camera; }
    void SetCullCamera(qCCamera* camera) { m_pCullCamera = camera; }

    // What Render clears: false when nothing is cleared.
    bool GetClear(const qCRenderView& view, qCColor& colour, bool& clearColour, bool& clearDepth) const;
    // The projection of camera over an output of that size.
    static void ComputeProjection(const qCCamera& camera, u32 outputWidth, u32 outputHeight, qCMatrix4& out);

    qCTVector<qCMaterialRenderPass*> m_vpPasses; // owned, in rendering order
    const qSForwardLightPools* m_pLightHarvester = nullptr;
    qCCamera* m_pCamera = nullptr;
    qCCamera* m_pCullCamera = nullptr;
    qCMatrix4 m_mView = qCMatrix4::Identity;
    qCMatrix4 m_mProjection = qCMatrix4::Identity;
    qCVec4 m_av4Frustum[6] = {};
    // Kept with its default state for the layer's owners; the layer's own steps do not call it.
    qCFrustumRenderCuller m_oCuller;
    qCColor m_cClearColorOwn{1.0f, 1.0f, 1.0f, 1.0f};
    qCFogSettings m_oFog;
    f32 m_fCameraNear = 0.0f;
    f32 m_fCameraFar = 0.0f;
    bool m_bGBufferLayer = false;
    bool m_bKeepDepth = false;
    bool m_bKeepColor = false;
    bool m_bUseOwnClearColor = false;
    bool m_bFinishDepth = false;
    bool m_bForwardLighting = false;
    bool m_bSceneParams = true;

private:
    qCMaterialRenderPass* AddPass(const qSRenderPassDesc* desc, bool depthWrite, i32 blendMode, i32 sortMode);
};
