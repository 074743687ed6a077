/*
 * Draws post effects: a layer covers its target, or the view's when it has none, with one
 * full-screen quad shaded by its material. Setup calls give the layer a target, a shader and
 * inputs, which are either textures or other layers whose targets are read. Each frame Render
 * binds the target, copies inputs and constants into the layer's parameter sets, picks the shader
 * variant and draws. The derived layers fill their constant vectors first and then call the base
 * Render, which uploads them. AddGlowChain links such layers into a complete glow behind the scene
 * layer.
 */
#include "render/pipeline/blocs/PostFxRenderLayer.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/DrawItem.h"
#include "render/RenderModule.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/RenderPipeline.h"
#include "resources/GlobalResourceRef.h"

#include <cmath>
#include <cstdio>

Q_META_CLASS_REGISTER(qCPostFxRenderLayer, qCDependantRenderLayer, MetaClassOption_NoCopy, nullptr)

namespace
{
// Fills the gap with null textures, so slots can be set in any order. Setting slot 2 of an empty
// list leaves 0 and 1 null, and binding then falls back to the input layers for those two.
void StoreTexture(qCTVector<qCTexturePtr>& slots, u32 index, const qCTexturePtr& texture)
{
    while (slots.GetCount() <= index)
        slots.Append(qCTexturePtr());
    slots[index] = texture;
}

// The texture parameter of a slot, made on first use; it takes a counted reference to texture.
void BindSlot(qCShaderParamSet& set, qCTextureShaderParam*& param, const qCHashId& name, const qCTexturePtr& texture)
{
    if (!param)
        param = set.AddTextureParam(name);
    param->SetValue(texture);
}

// Copies the vectors into the array parameter, made with the count of its first frame.
void CopyConstants(qCShaderParamSet& set, qCVec4ArrayShaderParam*& param, const char* name,
                   const qCTVector<qCVec4>& values)
{
    // An emptied vector does not clear the parameter: the shader goes on seeing the values of the
    // last frame that had some.
    if (values.IsEmpty())
        return;
    if (!param)
        param = set.AddVec4ArrayParam(qCHashId(qCTStringRef<>(name)), values.GetCount());
    // More vectors than the array was made with are dropped (and logged once by the parameter).
    param->SetValues(values);
}

qCUInt2 TargetSize(const qCRenderTargetPtr& target)
{
    return target ? qCUInt2(target->m_uWidth, target->m_uHeight) : qCUInt2(0, 0);
}

// A view with a target is measured by that target, even if its viewport is smaller; the viewport
// counts only without one.
qCUInt2 ViewSize(const qCRenderView& view)
{
    return view.m_pTarget ? TargetSize(view.m_pTarget) : qCUInt2(view.m_oViewport.m_uWidth, view.m_oViewport.m_uHeight);
}

// Makes a target with a size but no textures; callers create or attach them. The result can be
// null, so callers test it before use.
qCRenderTargetPtr NewTarget(u32 width, u32 height)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    if (target)
    {
        target->m_uWidth = width;
        target->m_uHeight = height;
        target->m_bUsesFramebuffer = true;
    }
    return target;
}
} // namespace

qCResourceRef MakeShaderRef(const char* file)
{
    qCResourceRef ref;
    ref.Set(qCTStringRef<>("shaders"), qCTStringRef<>(file));
    return ref;
}

qCPostFxRenderLayer::~qCPostFxRenderLayer()
{
    for (qCTexturePtr& texture : m_vInputColorTextures)
        texture.Release();
    for (qCTexturePtr& texture : m_vInputDepthTextures)
        texture.Release();
    m_oMaterial.Release();
}

// Hands the texture over: the slot takes its own reference first, then the caller's pointer is
// released, so the texture cannot die in between.
void qCPostFxRenderLayer::SetInput(u32 index, qCTexturePtr& texture)
{
    SetInputColorTexture(index, texture);
    texture.Release();
}

void qCPostFxRenderLayer::SetInputColorTexture(u32 index, const qCTexturePtr& texture)
{
    StoreTexture(m_vInputColorTextures, index, texture);
}

void qCPostFxRenderLayer::SetInputDepthTexture(u32 index, const qCTexturePtr& texture)
{
    StoreTexture(m_vInputDepthTextures, index, texture);
}

// Replaces the material with a new one holding only this shader, so settings made on the former
// material are lost. If no material can be made the layer has none, and Render leaves its target
// undrawn.
void qCPostFxRenderLayer::SetShader(const qCResourceRef& shader)
{
    qCMaterialPtr material = CreateDynamicMaterial();
    m_oMaterial = material;
    if (!material)
        return;
    material->Lock();
    material->SetShaderRef(shader);
    material->Unlock();
}

void qCPostFxRenderLayer::SetShaderOnViewTarget(qCRenderView& view, const qCResourceRef& shader)
{
    SetShader(shader);
    // Takes the target the view has now and does not follow a later change of it. If the view has
    // none, Render looks up the view's target at draw time.
    m_oTarget = view.m_pTarget;
}

void qCPostFxRenderLayer::CreateTargetWithShader(u32 width, u32 height, const qCResourceRef& shader)
{
    // A scale of 0 marks the target as fixed in size. Callers that want it to follow the view must
    // therefore set m_fSizeScale after this call, not before.
    m_fSizeScale = 0.0f;
    m_bRoundUpSize = false;
    qCRenderTargetPtr target = NewTarget(width, height);
    if (target)
    {
        target->Lock();
        target->CreateColorTexture(m_uTargetFormat, 0);
        target->Unlock();
    }
    m_oTarget = target;
    SetShader(shader);
}

void SetupScaledPostFx(qCPostFxRenderLayer& layer, qCRenderView& view, f32 scale, const qCResourceRef& shader)
{
    const qCUInt2 viewSize = ViewSize(view);
    const u32 width = u32(f32(viewSize.m_uX) * scale);
    const u32 height = u32(f32(viewSize.m_uY) * scale);
    layer.CreateTargetWithShader(width, height, shader);
    // The stored scale is worked out again from the truncated width. A view 1366 wide at 0.25
    // gives 341 pixels, so the scale becomes 341 / 1366, about 0.2496. The width's scale stands
    // for both axes.
    layer.m_bRoundUpSize = false;
    // A view without a size leaves automatic sizing off rather than dividing by it.
    layer.m_fSizeScale = viewSize.m_uX ? f32(width) / f32(viewSize.m_uX) : 0.0f;
    layer.m_fScaleRatio = layer.m_fSizeScale;
}

void qCPostFxRenderLayer::SetupTarget(qCRenderView& view, f32 scale, const qCResourceRef& shader)
{
    SetupScaledPostFx(*this, view, scale, shader);
}

// Unlike SetupScaledPostFx, this keeps the scale exactly as requested, although the first target's
// size is truncated, and takes a finished material instead of a shader.
void qCPostFxRenderLayer::CreateScaledTarget(qCRenderView& view, f32 scale, const qCMaterialPtr& material)
{
    m_fSizeScale = scale;
    const qCUInt2 viewSize = ViewSize(view);
    qCRenderTargetPtr target = NewTarget(u32(f32(viewSize.m_uX) * scale), u32(f32(viewSize.m_uY) * scale));
    if (target)
    {
        target->Lock();
        target->CreateColorTexture(m_uTargetFormat, 0);
        target->Unlock();
    }
    m_oTarget = target;
    SetMaterial(material);
}

void qCPostFxRenderLayer::CreateScaledTargetSharingColor(qCRenderView& view, f32 scale, const qCMaterialPtr& material,
                                                         const qCTexturePtr& texture)
{
    m_fSizeScale = scale;
    const qCUInt2 viewSize = ViewSize(view);
    qCRenderTargetPtr target = NewTarget(u32(f32(viewSize.m_uX) * scale), u32(f32(viewSize.m_uY) * scale));
    if (target)
    {
        // The layer draws into a texture it shares with its other holders. The target's size still
        // comes from the view and is not read from the texture. The colour flag is set by hand
        // because ShareTargetOf copies no colours from a target without it.
        target->m_aColorTextures[0] = texture;
        target->m_bHasColor = true;
    }
    m_oTarget = target;
    SetMaterial(material);
}

qCUInt2 qCPostFxRenderLayer::GetScaledViewSize(const qCRenderView& view) const
{
    const qCUInt2 size = ViewSize(view);
    // Here a scale of 0 or less means the full view size.
    if (m_fSizeScale <= 0.0f)
        return size;
    return qCUInt2(u32(f32(size.m_uX) * m_fSizeScale), u32(f32(size.m_uY) * m_fSizeScale));
}

void qCPostFxRenderLayer::CreateTargetWithColors(const qCUInt2& size, u32 format, u32 count, bool withDepth)
{
    qCRenderTargetPtr target = NewTarget(size.m_uX, size.m_uY);
    if (target)
    {
        target->Lock();
        // Requests beyond the available colour slots are ignored. The colour textures share one
        // format and size.
        for (u32 slot = 0; slot < count && slot < qCRenderTarget::kColorSlots; ++slot)
            target->CreateColorTexture(format, slot);
        if (withDepth)
            target->CreateDepthTexture(TextureFormat_Depth);
        target->Unlock();
    }
    m_oTarget = target;
}

void qCPostFxRenderLayer::CreateViewSizedTarget(const qCRenderView& view, u32 format, u32 count)
{
    CreateTargetWithColors(GetScaledViewSize(view), format, count, false);
}

// Makes a separate target that points to the other layer's textures, so both layers draw into the
// same images. The pointers are copied once: if the other layer gets a new target later, this one
// keeps the old textures until it is called again. A source without a target gives a 0x0 target
// with no textures.
void qCPostFxRenderLayer::ShareTargetOf(const qIRenderLayer& other)
{
    const qCRenderTargetPtr& source = other.m_oTarget;
    qCRenderTargetPtr target = NewTarget(source ? source->m_uWidth : 0, source ? source->m_uHeight : 0);
    if (target && source)
    {
        if (source->m_bHasColor)
        {
            for (u32 slot = 0; slot < qCRenderTarget::kColorSlots; ++slot)
                target->m_aColorTextures[slot] = source->m_aColorTextures[slot];
            target->m_bHasColor = true;
        }
        if (source->m_bHasDepth)
        {
            target->m_pDepthTexture = source->m_pDepthTexture;
            target->m_bHasDepth = true;
        }
    }
    m_oTarget = target;
}

void qCPostFxRenderLayer::CreateTargetFromTextures(const qCTVector<qCTexturePtr>& textures, const qCTexturePtr& depth)
{
    // The first texture sets the size for the whole target. An empty list or a null first entry
    // gives 0x0, even when a depth texture is passed.
    const qCTexture* first = textures.IsEmpty() ? nullptr : textures[0].Get();
    qCRenderTargetPtr target = NewTarget(first ? first->GetWidth() : 0, first ? first->GetHeight() : 0);
    if (target)
    {
        for (u32 slot = 0; slot < textures.GetCount() && slot < qCRenderTarget::kColorSlots; ++slot)
            target->m_aColorTextures[slot] = textures[slot];
        target->m_bHasColor = !textures.IsEmpty();
        target->m_pDepthTexture = depth;
        target->m_bHasDepth = bool(depth);
    }
    m_oTarget = target;
}

// Only the size is set up; the caller still has to attach textures before the target has an output
// to read.
void qCPostFxRenderLayer::CreateTargetOfSize(const qCUInt2& size)
{
    if (m_fSizeScale > 0.0f)
        m_oTarget = NewTarget(u32(f32(size.m_uX) * m_fSizeScale), u32(f32(size.m_uY) * m_fSizeScale));
    else
        m_oTarget = NewTarget(size.m_uX, size.m_uY);
}

qCTexture* qCPostFxRenderLayer::GetOutputTexture() const
{
    return m_oTarget ? m_oTarget->m_aColorTextures[0].Get() : nullptr;
}

qCTexturePtr qCPostFxRenderLayer::GetOutputTexturePtr() const
{
    return m_oTarget ? m_oTarget->m_aColorTextures[0] : qCTexturePtr();
}

u64 qCPostFxRenderLayer::GetVariantKey() const
{
    // Bits 0 to 3 stay zero, bits 4 to 6 hold the shadow quality and bits 15 to 18 the variant
    // flags; the masks keep either from spilling into its neighbours. Flags 1 and quality 2 give
    // 0x1A1 << 11 = 0xD0800, then 0xD0802, then 0xD08020.
    return u64(((0x1A0u | (m_uVariantFlags & 0xFu)) << 11 | (GetEngineShadowQuality() & 7u)) << 4);
}

void qCPostFxRenderLayer::BindInputsAndConstants(const qCRenderView& view)
{
    for (u32 i = 0; i < kMaxInputs; ++i)
    {
        qCTexturePtr texture;
        // A texture set directly on the slot wins over the input layer of the same index. Input
        // layers are asked for their target every frame, so a target recreated after a resize is
        // picked up without rewiring.
        if (i < m_vInputColorTextures.GetCount() && m_vInputColorTextures[i])
            texture = m_vInputColorTextures[i];
        else if (i < m_vpInputs.GetCount() && m_vpInputs[i] && m_vpInputs[i]->m_oTarget)
            texture = m_vpInputs[i]->m_oTarget->m_aColorTextures[0];
        // Slots without a texture keep what they were given last.
        if (texture)
            BindSlot(m_oPixelParamSet, m_apColorTextureParams[i], GetFxTextureHashId(i), texture);
    }
    if (m_bBindInputDepths)
    {
        // The loop runs over the input layers, so a depth texture set directly takes effect only
        // in a slot that has an entry in m_vpInputs, which may be null.
        for (u32 i = 0; i < m_vpInputs.GetCount() && i < kMaxInputs; ++i)
        {
            qCTexturePtr texture;
            if (i < m_vInputDepthTextures.GetCount() && m_vInputDepthTextures[i])
                texture = m_vInputDepthTextures[i];
            else if (m_vpInputs[i] && m_vpInputs[i]->m_oTarget)
                texture = m_vpInputs[i]->m_oTarget->m_pDepthTexture;
            if (texture)
                BindSlot(m_oPixelParamSet, m_apDepthTextureParams[i], GetFxTextureDepthHashId(i), texture);
        }
    }
    // The quad's corners are already in clip space: the shared vertex stage gets no transform.
    if (!m_pQuadTransformParam)
    {
        m_pQuadTransformParam = m_oVertexParamSet.AddMatrix4Param(qCHashId("modelViewProj"_qs));
        m_pQuadTransformParam->SetValue(qCMatrix4::Identity);
    }
    CopyConstants(m_oVertexParamSet, m_pVertexParamsParam, "VertexParams", m_av4VertexConstants);
    CopyConstants(m_oPixelParamSet, m_pPixelParamsParam, "PixelParams", m_av4PixelConstants);
    if (!m_pScreenSizeParam)
        m_pScreenSizeParam = m_oPixelParamSet.AddVec2Param(qCHashId("ScreenSize"_qs));
    // ScreenSize carries the size of one texel, not the size in pixels: a 480x270 target gives
    // about 0.00208 and 0.0037. The layer's own target counts before the view, so scaled layers
    // step by their own texels.
    const qCUInt2 size = m_oTarget ? TargetSize(m_oTarget) : ViewSize(view);
    // A target without a size gives 0 rather than an infinite texel.
    m_pScreenSizeParam->SetValue(qCVec2(size.m_uX ? 1.0f / f32(size.m_uX) : 0.0f,
                                        size.m_uY ? 1.0f / f32(size.m_uY) : 0.0f));
}

void qCPostFxRenderLayer::Render(qCRenderPipeline&, qCRenderView& view)
{
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    qCRenderTarget* target = m_oTarget ? m_oTarget.Get() : view.m_pTarget.Get();
    const qCUInt2 size = m_oTarget ? TargetSize(m_oTarget) : ViewSize(view);
    if (module)
    {
        // Bound before the activity test because a skipped layer still clears its target.
        module->BindTarget(target);
        module->BeginTargetPass(*this, size);
    }
    // Clearing keeps layers that read this target from seeing an older frame's picture.
    if (!m_bActive || m_oRenderState.m_bSkipDraw)
    {
        if (module)
            module->Clear(m_cLayerClearColor, true, true);
        // The skip request lasts for one frame and is used up here.
        m_oRenderState.m_bSkipDraw = false;
        // Both ways out of Render end the layer, to match the BeginTargetPass above.
        if (module)
            module->EndLayer(*this, view);
        return;
    }
    if (module)
        module->ApplyRenderState(m_oRenderState);
    BindInputsAndConstants(view);

    qCShader* shader = m_oMaterial ? m_oMaterial->UiGetShader() : nullptr;
    const u64 key = GetVariantKey();
    // The lookup gives a pointer to a shared pointer, and either can be null, as can the program
    // inside; the test below goes through them in that order.
    const qCShaderVariantPtr* slot = shader ? shader->GetVariant(key, nullptr) : nullptr;
    // Without a compiled program the target keeps what it held.
    if (module && slot && *slot && (*slot)->GetGpuObject())
    {
        qCShaderVariant& variant = *slot->Get();
        module->BindProgram(variant);
        qSDrawContext context;
        // Tells BindMaterial that the program is bound already, which holds only because
        // BindProgram comes first.
        context.m_bProgramBound = true;
        context.m_pVariant = &variant;
        context.m_uVariantKey = key;
        // The material's set, then the global sets.
        module->BindMaterial(*m_oMaterial, context);
        // The executing pipeline's parameters reach post effects too; the layer's own come last.
        if (qCShaderParamSetEx* pipelineParams = qIRenderModule::GetCurrentParamSet())
            pipelineParams->ApplyTo(variant);
        if (!m_oVertexParamSet.IsEmpty())
            module->ApplyParamSet(variant, m_oVertexParamSet, 1);
        if (!m_oPixelParamSet.IsEmpty())
            module->ApplyParamSet(variant, m_oPixelParamSet, 2);
        module->DrawFullScreenQuad();
        module->UnbindProgram(variant);
    }
    if (module)
        module->EndLayer(*this, view);
}

// ---------------------------------------------------------------------------------------------
// Layers computing their constants

void qCHalfSize::Render(qCRenderPipeline& pipeline, qCRenderView& view)
{
    // Only the first four entries are written here. The size must be nine from the first frame on,
    // since the shader array is made with the count it sees then.
    m_av4VertexConstants.Resize(9);
    const qCUInt2 size = TargetSize(m_oTarget);
    const qCUInt2 input =
        !m_vpInputs.IsEmpty() && m_vpInputs[0] ? TargetSize(m_vpInputs[0]->m_oTarget) : qCUInt2(0, 0);
    const f32 w = f32(size.m_uX), h = f32(size.m_uY);
    // A quarter of a target texel on each axis; a target 960 wide gives 1 / 3840. Missing sizes
    // give 0 instead of a division by zero.
    m_av4VertexConstants[0] = qCVec4(w > 0.0f ? 1.0f / (4.0f * w) : 0.0f, h > 0.0f ? 1.0f / (4.0f * h) : 0.0f, 0.0f, 0.0f);
    m_av4VertexConstants[1] = qCVec4(w, h, 0.0f, 0.0f);
    m_av4VertexConstants[2] = qCVec4(f32(input.m_uX), f32(input.m_uY), 0.0f, 0.0f);
    m_av4VertexConstants[3] = qCVec4(m_fDownScale, m_fDownScale, 0.0f, 0.0f);
    qCPostFxRenderLayer::Render(pipeline, view);
}

// Lays out a 4x4 grid of sample offsets, column by column, in steps of a quarter target texel,
// running from -2.5 to 0.5 steps on each axis. For a width of 480 a step is 1 / 1920, so x goes
// from about -0.0013 to 0.00026. A side of 0 collapses the offsets on that axis to 0.
void qCDownFilterPostFx::ComputeOffsets(u32 width, u32 height, qCTVector<qCVec4>& out)
{
    out.Resize(16);
    const f32 ux = width ? 1.0f / (4.0f * f32(width)) : 0.0f;
    const f32 uy = height ? 1.0f / (4.0f * f32(height)) : 0.0f;
    for (u32 c = 0; c < 4; ++c)
        for (u32 r = 0; r < 4; ++r)
            out[4 * c + r] = qCVec4((f32(c) - 2.5f) * ux, (f32(r) - 2.5f) * uy, 0.0f, 0.0f);
}

void qCDownFilterPostFx::Render(qCRenderPipeline& pipeline, qCRenderView& view)
{
    const qCUInt2 size = TargetSize(m_oTarget);
    ComputeOffsets(size.m_uX, size.m_uY, m_av4VertexConstants);
    qCPostFxRenderLayer::Render(pipeline, view);
}

// Works out nine taps along one axis: x is the offset in texture coordinates, y the weight. The
// view gives the aspect ratio, the target the texel size. At 1920x1080 and spread 1 the outermost
// horizontal tap lies 4 x 1.78 = 7.1 texels away, the vertical one 4 x 0.5625 = 2.25. Both blur
// layers use this function, so a change here affects both directions.
void qCHorizontalBlurPostFx::ComputeTaps(const qCUInt2& viewSize, const qCUInt2& targetSize, f32 intensity, f32 spread,
                                         bool vertical, qCTVector<qCVec4>& out)
{
    const f32 vw = f32(viewSize.m_uX), vh = f32(viewSize.m_uY);
    f32 aspect;
    f32 texel;
    if (vertical)
    {
        aspect = vw != 0.0f ? vh / vw : 0.0f;
        texel = targetSize.m_uY ? 1.0f / f32(targetSize.m_uY) : 0.0f;
    }
    else
    {
        // The horizontal factor never drops below 1, so a portrait view does not narrow the blur;
        // the vertical factor has no such limit.
        aspect = vh != 0.0f ? std::max(1.0f, vw / vh) : 1.0f;
        texel = targetSize.m_uX ? 1.0f / f32(targetSize.m_uX) : 0.0f;
    }
    out.Resize(9);
    const f32 k = 1.0f / std::sqrt(1.5707964f);
    f32 sum = 0.0f;
    for (u32 i = 0; i < 9; ++i)
    {
        const f32 t = f32(i) - 4.0f;
        // Spread widens the distance between taps and steepens the fall-off together. At spread 1,
        // g runs from -1 to 1 and the outer taps have exp(-2), about 0.135, of the centre's
        // weight.
        const f32 g = t * 0.25f * spread;
        const f32 weight = std::exp(-2.0f * g * g) * k * 0.5f;
        sum += weight;
        out[i] = qCVec4(texel * t * aspect * spread, weight, 0.0f, 0.0f);
    }
    // Scales the weights so that they add up to the intensity, which also cancels the constant
    // factor k * 0.5. With spread 1 and intensity 1 the centre ends at about 0.204 and each outer
    // tap at about 0.028.
    const f32 scale = intensity / sum;
    for (qCVec4& tap : out)
        tap.m_fY *= scale;
}

void qCHorizontalBlurPostFx::Render(qCRenderPipeline& pipeline, qCRenderView& view)
{
    ComputeTaps(ViewSize(view), TargetSize(m_oTarget), m_fIntensity, m_fSpread, false, m_av4PixelConstants);
    qCPostFxRenderLayer::Render(pipeline, view);
}

void qCVerticalBlurPostFx::Render(qCRenderPipeline& pipeline, qCRenderView& view)
{
    qCHorizontalBlurPostFx::ComputeTaps(ViewSize(view), TargetSize(m_oTarget), m_fIntensity, m_fSpread, true,
                                        m_av4PixelConstants);
    qCPostFxRenderLayer::Render(pipeline, view);
}

// ---------------------------------------------------------------------------------------------
// Glow chain

namespace
{
qCTGlobalResourceRef<qCShader> g_oGlowDownFilterShader("shaders"_qs, "DownFilterFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oGlowBrightPassShader("shaders"_qs, "BrightPassFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oGlowHorizontalBlurShader("shaders"_qs, "HorizontalBlurFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oGlowVerticalBlurShader("shaders"_qs, "VerticalBlurFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oGlowCombineShader("shaders"_qs, "CombineFx.px.ot"_qs);
} // namespace

// Needs a layer named "scene" in the pipeline and changes nothing without one. The scene is
// redirected into a texture, six quarter-size steps filter and blur it, and a last layer combines
// the result with the scene in the view's target.
void AddGlowChain(qCRenderPipeline& pipeline, qCRenderView& view)
{
    qIRenderLayer* scene = nullptr;
    for (qIRenderLayer* layer : pipeline.GetLayers())
        if (layer->GetName() == "scene"_qs)
        {
            scene = layer;
            break;
        }
    if (!scene)
        return;
    const qCUInt2 viewSize = ViewSize(view);
    scene->m_bEnabled = false;
    // The scene needs its own colour texture because the first step and the combine read it as an
    // input, and its own depth because it no longer draws into the view's target.
    qCRenderTargetPtr target = NewTarget(viewSize.m_uX, viewSize.m_uY);
    if (target)
    {
        target->Lock();
        target->CreateColorTexture(TextureFormat_RGBA8, 0);
        target->CreateDepthTexture(TextureFormat_Depth);
        target->Unlock();
    }
    scene->m_oTarget = target;

    // A 1920x1080 view gives steps of 480x270; fractions are dropped.
    const u32 width = u32(f32(viewSize.m_uX) * 0.25f);
    const u32 height = u32(f32(viewSize.m_uY) * 0.25f);
    struct qSStep
    {
        qCPostFxRenderLayer* m_pLayer;
        const char* m_pName;
        const qCResourceRef& m_oShader;
    };
    const qSStep steps[] = {
        {new qCDownFilterPostFx, "DownFilterFx", g_oGlowDownFilterShader},
        {new qCPostFxRenderLayer, "DownFilterFx", g_oGlowBrightPassShader},
        {new qCHorizontalBlurPostFx, "HorizontalBlurFx1", g_oGlowHorizontalBlurShader},
        {new qCVerticalBlurPostFx, "VerticalBlurFx1", g_oGlowVerticalBlurShader},
        {new qCHorizontalBlurPostFx, "HorizontalBlurFx2", g_oGlowHorizontalBlurShader},
        {new qCVerticalBlurPostFx, "VerticalBlurFx2", g_oGlowVerticalBlurShader},
    };
    qIRenderLayer* previous = scene;
    for (const qSStep& step : steps)
    {
        pipeline.AddLayer(step.m_pLayer);
        step.m_pLayer->SetName(qCTStringRef<>(step.m_pName));
        step.m_pLayer->CreateTargetWithShader(width, height, step.m_oShader);
        // Must follow CreateTargetWithShader, which resets the scale to 0. The value comes from
        // the truncated width, and a view without a width keeps the step at a fixed size.
        step.m_pLayer->m_fSizeScale = viewSize.m_uX ? f32(width) / f32(viewSize.m_uX) : 0.0f;
        step.m_pLayer->m_bRoundUpSize = false;
        // Links the step to the one before it, the first to the scene, so the order of the table
        // is the order of the effect.
        step.m_pLayer->m_vpInputs.Append(previous);
        previous = step.m_pLayer;
    }
    auto* combine = new qCPostFxRenderLayer;
    pipeline.AddLayer(combine);
    combine->SetName("CombineFx"_qs);
    combine->SetShaderOnViewTarget(view, g_oGlowCombineShader);
    // The order of the inputs is the order of the texture slots: the sharp scene goes to slot 0,
    // the blurred result to slot 1.
    combine->m_vpInputs.Append(scene);
    combine->m_vpInputs.Append(previous);
    combine->m_bEnabled = true;
    // One vector makes PixelParams an array of one at the first draw. Its value can be changed
    // later, but vectors added after that draw would be dropped.
    combine->m_av4PixelConstants.Append(qCVec4(1.0f, 1.0f, 1.0f, 0.0f));
}
