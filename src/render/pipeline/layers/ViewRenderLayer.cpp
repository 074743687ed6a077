/*
 * Turns a camera and a list of material passes into one rendered view. PrepareFrame derives the
 * matrices and culling planes and copies them, with the fog and flags, into the passes; Render
 * then binds the target, clears it, sends the stored matrices and runs the passes in list order.
 * Render computes no matrices itself, so PrepareFrame has to come first in a frame or the previous
 * values are drawn with. CreateTarget and UseTextures are two ways to fill the same m_oTarget, and
 * the later call replaces the earlier result.
 */
#include "render/pipeline/layers/ViewRenderLayer.h"

#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "render/RenderModule.h"
#include "render/RenderView.h"

Q_META_CLASS_REGISTER(qCViewRenderLayer, qCDependantRenderLayer, MetaClassOption_NoCopy, nullptr)

qCViewRenderLayer::qCViewRenderLayer()
{
    m_fSizeScale = 1.0f;
}

qCViewRenderLayer::~qCViewRenderLayer()
{
    // The vector holds raw pointers made by AddPass, so the passes have to be deleted one by one.
    for (qCMaterialRenderPass* pass : m_vpPasses)
        delete pass;
    m_vpPasses.Clear();
}

namespace
{
// A new framebuffer target of that size, locked for its textures.
qCRenderTargetPtr NewLockedTarget(u32 width, u32 height)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    if (target)
    {
        target->Lock();
        target->m_uWidth = width;
        target->m_uHeight = height;
        target->m_bUsesFramebuffer = true;
    }
    // The target is handed back still locked: the caller attaches its textures and unlocks it. A
    // null result is passed on as it is.
    return target;
}
} // namespace

void qCViewRenderLayer::CreateTarget(const qCRenderView& view, const u32* formats, u32 count)
{
    u32 width = view.m_pTarget ? view.m_pTarget->m_uWidth : view.m_oViewport.m_uWidth;
    u32 height = view.m_pTarget ? view.m_pTarget->m_uHeight : view.m_oViewport.m_uHeight;
    // The scaled size is cut down to whole pixels: 1366 x 768 at 0.75 is 1024.5 x 576 and becomes
    // 1024 x 576.
    if (m_fSizeScale > 0.0f)
    {
        width = u32(f32(width) * m_fSizeScale);
        height = u32(f32(height) * m_fSizeScale);
    }
    qCRenderTargetPtr target = NewLockedTarget(width, height);
    if (target)
    {
        // Null formats give a target with depth alone, and entries past kColorSlots are ignored.
        for (u32 slot = 0; formats && slot < count && slot < qCRenderTarget::kColorSlots; ++slot)
            target->CreateColorTexture(formats[slot], slot);
        target->CreateDepthTexture(TextureFormat_Depth);
        target->Unlock();
    }
    // Stored even when null, so a failed creation also drops the target used before.
    m_oTarget = target;
}

void qCViewRenderLayer::UseTextures(const qCTexturePtr& colour, const qCTexturePtr& depth)
{
    const qCTexture* sized = colour ? colour.Get() : depth.Get();
    // With neither texture the former target stays in place.
    if (!sized)
        return;
    qCRenderTargetPtr target = NewLockedTarget(sized->GetWidth(), sized->GetHeight());
    if (target)
    {
        // The slots refer to the caller's textures, nothing is copied; the two flags have to agree
        // with which of the pointers are set.
        target->m_aColorTextures[0] = colour;
        target->m_bHasColor = bool(colour);
        target->m_pDepthTexture = depth;
        target->m_bHasDepth = bool(depth);
        target->Unlock();
    }
    m_oTarget = target;
}

qCMaterialRenderPass* qCViewRenderLayer::AddPass(const qSRenderPassDesc* desc, bool depthWrite, i32 blendMode,
                                                 i32 sortMode)
{
    auto* pass = new qCMaterialRenderPass;
    pass->m_pLayer = this;
    // The description is kept by pointer and has to outlive the pass.
    pass->m_pPassDesc = desc;
    pass->m_oRenderState.m_iDepthTest = 1;
    pass->m_oRenderState.m_bDepthWrite = depthWrite;
    pass->SetBlendMode(blendMode);
    pass->m_eSortMode = sortMode;
    // Render walks this list from the front, so passes that blend over opaque surfaces have to be
    // added after the opaque one.
    m_vpPasses.Append(pass);
    return pass;
}

qCMaterialRenderPass* qCViewRenderLayer::AddOpaquePass(const qSRenderPassDesc* desc)
{
    return AddPass(desc, true, 0, 0);
}

qCMaterialRenderPass* qCViewRenderLayer::AddTransparentPass(const qSRenderPassDesc* desc)
{
    // Without depth writes a transparent surface does not hide those drawn after it, and the sort
    // by distance gives the blending its order.
    return AddPass(desc, false, 1, 2);
}

qCMaterialRenderPass* qCViewRenderLayer::AddAdditivePass(const qSRenderPassDesc* desc)
{
    return AddPass(desc, false, 2, 0);
}

void qCViewRenderLayer::ComputeProjection(const qCCamera& camera, u32 outputWidth, u32 outputHeight, qCMatrix4& out)
{
    // An aspect of 0 means "take it from the output": 1920 x 1080 gives about 1.78. An output of
    // height 0 falls back to 1 instead of dividing by zero.
    f32 aspect = camera.m_fAspect;
    if (aspect == 0.0f)
        aspect = outputHeight ? f32(outputWidth) / f32(outputHeight) : 1.0f;
    const f32 n = camera.m_fNear, f = camera.m_fFar;
    if (!camera.m_bOrthographic)
    {
        // The field of view is stored in degrees; the factor is pi / 180, so 60 becomes about
        // 1.047.
        out.SetPerspective(camera.m_fFov * 0.017453292f, aspect, n, f);
        return;
    }
    // Kept exactly: depth 0 at the near plane, 1 at the far one.
    const f32 h = camera.m_fOrthoHeight;
    out = qCMatrix4();
    // The height is the full visible one: with height 10 and aspect 2, x = 10 and y = 5 both land
    // on 1.
    out.m_af[0][0] = 2.0f / (h * aspect);
    out.m_af[1][1] = 2.0f / h;
    // The camera looks down negative z. With near 1 and far 101 both depth entries are -0.01, so z
    // = -1 gives 0.01 - 0.01 = 0 and z = -101 gives 1.01 - 0.01 = 1. Near and far must differ.
    out.m_af[2][2] = 1.0f / (n - f);
    out.m_af[3][2] = n / (n - f);
    out.m_af[3][3] = 1.0f;
}

void qCViewRenderLayer::PrepareFrame(qCRenderPipeline& pipeline, qCRenderView& view)
{
    qIRenderLayer::PrepareFrame(pipeline, view);
    // Without a camera the matrices, frustum and view data stay as they were.
    if (!m_bActive || !m_pCamera)
        return;
    // The unscaled output size is used, as the size scale changes the resolution and not the
    // aspect.
    const u32 width = view.m_pTarget ? view.m_pTarget->m_uWidth : view.m_oViewport.m_uWidth;
    const u32 height = view.m_pTarget ? view.m_pTarget->m_uHeight : view.m_oViewport.m_uHeight;
    m_fCameraNear = m_pCamera->m_fNear;
    m_fCameraFar = m_pCamera->m_fFar;
    // The camera's own view matrix (its explicit one in matrix mode), as lighting and culling use.
    m_pCamera->GetViewMatrix(m_mView);
    ComputeProjection(*m_pCamera, width, height, m_mProjection);

    qCMatrix4 cullViewProjection;
    // A cull camera replaces the planes alone; the picture is still drawn with the matrices of
    // m_pCamera.
    const qCCamera& cull = m_pCullCamera ? *m_pCullCamera : *m_pCamera;
    cull.GetViewProjMatrix(qCUInt2(width, height), cullViewProjection);
    // The product already contains the view, hence the identity in its place; this temporary
    // object serves just to get the six planes.
    const qSRenderViewData culling(qCMatrix4::Identity, cullViewProjection);
    for (u32 i = 0; i < 6; ++i)
        m_av4Frustum[i] = culling.m_av4Planes[i];

    qSRenderViewData data(m_mView, m_mProjection);
    // Overwrites the planes of the drawing camera with those of the culling camera, which may be
    // another one.
    for (u32 i = 0; i < 6; ++i)
        data.m_av4Planes[i] = m_av4Frustum[i];
    data.m_uPlaneCount = 6;
    data.m_oFog = m_oFog;
    data.m_uVariantFlags = m_uVariantFlags;
    data.m_bLighting = m_bForwardLighting;
    data.m_bSceneParams = m_bSceneParams;
    // Each pass gets its own copy, so a fog or flag changed after this point, or a pass added
    // later, has to wait for the next PrepareFrame.
    for (qCMaterialRenderPass* pass : m_vpPasses)
        pass->m_oViewData = data;
}

bool qCViewRenderLayer::GetClear(const qCRenderView& view, qCColor& colour, bool& clearColour, bool& clearDepth) const
{
    // The camera's fog colour while its fog is on, else its clear colour; the view's without a camera.
    if (m_bUseOwnClearColor)
        colour = m_cClearColorOwn;
    else if (!m_pCamera)
        colour = view.m_oClearColour;
    else
        colour = m_pCamera->m_oFog.m_bEnabled ? m_pCamera->m_oFog.m_oColor : m_pCamera->m_oClear.m_cClearColor;
    // The colour is filled in even when it is not going to be cleared. With colour kept and depth
    // not, the result is true with clearDepth alone set.
    clearColour = !m_bKeepColor;
    clearDepth = !m_bKeepDepth;
    return clearColour || clearDepth;
}

void qCViewRenderLayer::Render(qCRenderPipeline&, qCRenderView& view)
{
    // Without a render module the passes still run and drop their draws; just the device steps are
    // left out.
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    if (!m_pCamera)
    {
        // An inactive layer without a camera leaves black behind on whatever is bound.
        if (!m_bActive && module)
            module->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
        return;
    }
    if (module)
    {
        // Bound before the clear and the passes, which act on the bound target.
        module->BindTarget(m_oTarget.Get());
        module->BeginLayer(*this, view);
        qCColor colour;
        bool clearColour = false, clearDepth = false;
        if (GetClear(view, colour, clearColour, clearDepth))
            module->Clear(colour, clearColour, clearDepth);
        module->SetProjectionMatrix(m_mProjection);
        module->SetViewMatrix(m_mView);
    }
    for (qCMaterialRenderPass* pass : m_vpPasses)
    {
        pass->Render();
        // Draws are dropped right after use, or they would be drawn again in the next frame.
        pass->Clear();
    }
    if (module)
        module->EndLayer(*this, view);
    // Comes after EndLayer, once the passes have finished writing the depth texture.
    if (module && m_bFinishDepth && m_oTarget)
        module->FinishDepth(m_oTarget->m_pDepthTexture.Get());
}

void qCViewRenderLayer::EndFrame(qCRenderPipeline&, qCRenderView&)
{
    for (qCMaterialRenderPass* pass : m_vpPasses)
        pass->Clear();
}
