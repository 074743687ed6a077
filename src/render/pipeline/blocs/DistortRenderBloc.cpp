/*
 * Builds a two-step distortion: materials write offsets into a float target, then a post effect
 * reads the scene colour through them. CreateLayers comes first, because CreateShaderParams puts
 * its parameters in the post layer's set and does nothing without that layer. UpdateView then
 * refreshes the values from the camera and the target size. ReleaseShaderParams needs the post
 * layer to be still alive.
 */
#include "render/pipeline/blocs/DistortRenderBloc.h"

#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "resources/GlobalResourceRef.h"

namespace
{
qCTGlobalResourceRef<qCShader> g_oDistortPassShader("shaders"_qs, "DistortPass.px.ot"_qs);
} // namespace

Q_META_CLASS_REGISTER(qCDistortRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Distort Settings"_qs);
    metaClass->SetVersion(1, 0);
})

qCDistortRenderBloc::~qCDistortRenderBloc()
{
    // The post layer is not touched here, so its pointer need not be valid any more.
    m_oScreenSizeParam.Hold(nullptr);
    m_oNearFarParam.Hold(nullptr);
}

void qCDistortRenderBloc::CreateLayers(qCRenderView& view, qCRenderPipeline& pipeline, qCViewRenderLayer* viewLayer)
{
    // Without the "Main" family no material can select the pass; the layers still draw nothing.
    qSRenderPassDesc* desc = nullptr;
    if (qSRenderPassFamily* main = pipeline.FindPassFamily(kRenderPassFamilyMain))
        desc = main->AddPass(kPassId, "Distortion"_qs);

    m_pDistortionLayer = new qCViewRenderLayer;
    pipeline.AddLayer(m_pDistortionLayer);
    m_pDistortionLayer->SetName("Distortions"_qs);
    // The depth attached below belongs to the scene; clearing it would lose what the distortions
    // are tested against.
    m_pDistortionLayer->m_bKeepDepth = true;
    m_pDistortionPass = m_pDistortionLayer->AddTransparentPass(desc);

    const u32 width = view.m_pTarget ? view.m_pTarget->m_uWidth : view.m_oViewport.m_uWidth;
    const u32 height = view.m_pTarget ? view.m_pTarget->m_uHeight : view.m_oViewport.m_uHeight;
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    if (target)
    {
        target->Lock();
        target->m_uWidth = width;
        target->m_uHeight = height;
        target->m_bUsesFramebuffer = true;
        target->CreateColorTexture(TextureFormat_RGBA16F, 0);
        // The scene's depth itself, so that distortions hide behind what the scene drew.
        if (viewLayer && viewLayer->m_oTarget)
            target->m_pDepthTexture = viewLayer->m_oTarget->m_pDepthTexture;
        // Stays false without a view layer, or when that layer has no depth texture.
        target->m_bHasDepth = target->m_pDepthTexture.Get() != nullptr;
        target->Unlock();
    }
    m_pDistortionLayer->m_oTarget = target;
    if (viewLayer)
        m_pDistortionLayer->m_vpInputs.Append(viewLayer);
    m_pDistortionLayer->m_bUseOwnClearColor = true;
    // Red and green carry the offset, so a pixel that no material covers reads zero and is not
    // moved.
    m_pDistortionLayer->m_cClearColorOwn = qCColor(0.0f, 0.0f, 0.0f, 1.0f);

    m_pPostLayer = new qCPostFxRenderLayer;
    pipeline.AddLayer(m_pPostLayer);
    m_pPostLayer->SetName("Distort Post Fx"_qs);
    m_pPostLayer->m_uTargetFormat = TextureFormat_RGBA16F;
    SetupScaledPostFx(*m_pPostLayer, view, 1.0f, g_oDistortPassShader);
    m_pPostLayer->m_vpInputs.Append(m_pDistortionLayer);
    qCTexturePtr sceneColour;
    if (viewLayer && viewLayer->m_oTarget)
        sceneColour = viewLayer->m_oTarget->m_aColorTextures[0];
    // The only listed input is the distortion layer, so the scene colour has to be put in slot 0
    // explicitly. Either slot may receive an empty pointer when its target is absent.
    m_pPostLayer->SetInputColorTexture(0, sceneColour);
    m_pPostLayer->SetInputColorTexture(1, target ? target->m_aColorTextures[0] : qCTexturePtr());
}

void qCDistortRenderBloc::CreateShaderParams()
{
    if (!m_pPostLayer)
        return;
    qCShaderParamSet& set = m_pPostLayer->m_oPixelParamSet;
    m_oScreenSizeParam.AddTo(set, qCHashId("v2ScreenSize"_qs));
    // Both values are placeholders until UpdateView supplies real ones.
    m_oScreenSizeParam.Set(qCVec2(1.0f, 1.0f));
    m_oNearFarParam.AddTo(set, qCHashId("v2NearFar"_qs));
    m_oNearFarParam.Set(qCVec2(1.0f, 100.0f));
}

void qCDistortRenderBloc::ReleaseShaderParams()
{
    if (!m_pPostLayer)
        return;
    m_oNearFarParam.RemoveFrom(m_pPostLayer->m_oPixelParamSet);
    m_oScreenSizeParam.RemoveFrom(m_pPostLayer->m_oPixelParamSet);
}

void qCDistortRenderBloc::UpdateView(const qCCamera& camera)
{
    // Set ahead of the size test, so the camera range is updated even when there is no target.
    m_oNearFarParam.Set(qCVec2(camera.m_fNear, camera.m_fFar));
    const qCRenderTarget* target = m_pPostLayer ? m_pPostLayer->m_oTarget.Get() : nullptr;
    // A 1920 x 1080 target gives about (0.00052, 0.00093), one texel in texture coordinates. A
    // zero size would divide by zero, so the previous value is kept.
    if (target && target->m_uWidth && target->m_uHeight)
        m_oScreenSizeParam.Set(qCVec2(1.0f / f32(target->m_uWidth), 1.0f / f32(target->m_uHeight)));
}
