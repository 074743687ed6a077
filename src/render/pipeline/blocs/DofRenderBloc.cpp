/*
 * Blurs what lies outside a range of sharp distances, in two variants: a five-layer bloc with a
 * low-resolution mask, and a four-layer bloc with a horizontal and a vertical blur. In both,
 * BuildLayers chains post layers from the input to a composite, and BindParams then places
 * parameters in those layers' pixel sets. ApplySettings turns plane distances into shader values,
 * while the camera methods supply the near and far range. UnbindParams has to run while the layers
 * still exist. The settings classes serialize by minor version and fade field by field.
 */
#include "render/pipeline/blocs/DofRenderBloc.h"

#include "kernel/serialize/Serializer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "render/pipeline/DeferredPbrPipelineSteps.h"
#include "render/Camera.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "resources/GlobalResourceRef.h"

#include <cmath>
#include <cstdio>
#include <string>

Q_META_CLASS_REGISTER(qCDof2RenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Dof2 Settings"_qs);
    metaClass->SetVersion(1, qCDof2RenderBlocSettings::kVersionMinor);
})
Q_META_CLASS_REGISTER(qCDofRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Dof Settings"_qs);
    metaClass->SetVersion(1, qCDofRenderBlocSettings::kVersionMinor);
})

namespace
{
qCTString<> FormatWarning(const char* format, const qCTStringRef<>& name, f32 value)
{
    // The copy supplies the terminating zero that %s needs, since the reference carries an
    // explicit length. Text beyond 255 characters is cut. The format must take the name first and,
    // if it takes a second argument, a floating-point value.
    const std::string owner(name.GetData(), name.GetLength());
    char text[256];
    std::snprintf(text, sizeof(text), format, owner.c_str(), double(value));
    return qCTString<>(qCTStringRef<>(text));
}

qCTGlobalResourceRef<qCShader> g_oDofInfoShader("shaders"_qs, "DoFInfo.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oDofDirectCopyShader("shaders"_qs, "DirectCopy.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oDofMaskShader("shaders"_qs, "DoFMask.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oDofOnePassShader("shaders"_qs, "DoFOnePass.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oDofCompoShader("shaders"_qs, "DoFCompo.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oDofDepthToCocShader("shaders"_qs, "DepthToCoC.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oDofBlurHorizontalShader("shaders"_qs, "DoFBlurPassHorizontal.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oDofBlurVerticalShader("shaders"_qs, "DoFBlurPassVertical.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oDofCompositeShader("shaders"_qs, "DoFComposite.px.ot"_qs);

// Layers join the pipeline in the order of these calls, so the builders go from source to result.
// The pipeline receives the new layer at once; the returned pointer is for further wiring.
qCPostFxRenderLayer* NewLayer(qCRenderPipeline& pipeline, qCRenderView& view, const char* name, u32 format,
                              const qCResourceRef& shader, f32 scale, qIRenderLayer* input)
{
    auto* layer = new qCPostFxRenderLayer;
    pipeline.AddLayer(layer);
    layer->SetName(qCTStringRef<>(name));
    // Set before the setup call, which is passed the view, scale and shader but no format.
    layer->m_uTargetFormat = format;
    SetupScaledPostFx(*layer, view, scale, shader);
    if (input)
        layer->m_vpInputs.Append(input);
    return layer;
}

// Works on the layer's existing output texture, so it has to follow the setup; a layer without one
// is left as it is.
void Bilinear(qCPostFxRenderLayer* layer)
{
    if (qCTexture* texture = layer->GetOutputTexture())
        texture->EditFilters(TextureFilter_Bilinear, TextureFilter_Bilinear);
}

void ClearGrey(qCPostFxRenderLayer* layer)
{
    layer->m_bClearWithColor = true;
    layer->m_cLayerClearColor = qCColor(0.5f, 0.5f, 0.5f, 0.0f);
}

// Gives the parameter a defined value as soon as it joins the set, before any settings or camera
// arrive. A null layer leaves the holder alone.
template <class THolder, class TValue>
void Add(qCPostFxRenderLayer* layer, THolder& holder, const char* name, const TValue& value)
{
    if (!layer)
        return;
    holder.AddTo(layer->m_oPixelParamSet, qCHashId(qCTStringRef<>(name)));
    holder.Set(value);
}

template <class THolder>
void Remove(qCPostFxRenderLayer* layer, THolder& holder)
{
    if (layer)
        holder.RemoveFrom(layer->m_oPixelParamSet);
    // Cleared even without a layer, so the holder cannot keep pointing at a parameter that went
    // away with its set.
    holder.m_pParam = nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Settings

bool qCDof2RenderBlocSettings::Serialize(qISerializer& s)
{
    if (!qIRenderPipelineSettings::Serialize(s))
        return false;
    // Saving uses the current layout, while loading follows the minor version stored in the data.
    // A new field therefore goes at the end, behind a raised version and a test like those below.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeFloat(m_fNearBlurryPlane, nullptr) || !s.SerializeFloat(m_fNearSharpPlane, nullptr) ||
        !s.SerializeFloat(m_fFarSharpPlane, nullptr) || !s.SerializeFloat(m_fFarBlurryPlane, nullptr) ||
        !s.SerializeFloat(m_fMaxBlurSize, nullptr) || !s.SerializeFloat(m_fSpeed, nullptr))
        return false;
    if (minor >= 1 && (!s.SerializeFloat(m_fWorkingScale, nullptr) || !s.SerializeBool(m_bDebug, nullptr)))
        return false;
    // Data of minor version 1 ends after the debug flag: the call succeeds and m_fNearFactor keeps
    // the value it had.
    return minor < 2 || s.SerializeFloat(m_fNearFactor, nullptr);
}

void qCDof2RenderBlocSettings::ResetToDefaults()
{
    // At 0 the near planes below have no effect: ApplySettings then uses -10 and 0 whatever they
    // hold.
    m_fNearFactor = 0.0f;
    m_fNearBlurryPlane = -10.0f;
    m_fNearSharpPlane = 0.0f;
    m_fFarSharpPlane = 100.0f;
    m_fFarBlurryPlane = 200.0f;
    m_fMaxBlurSize = 0.0f;
    m_fSpeed = 3.0f;
    m_fWorkingScale = 1.0f;
    m_bDebug = false;
}

void qCDof2RenderBlocSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    // Unchecked cast: the caller must pair settings of the same class.
    const auto& o = static_cast<const qCDof2RenderBlocSettings&>(other);
    m_fNearFactor = qLerpSettingsValue(m_fNearFactor, o.m_fNearFactor, t);
    m_fNearBlurryPlane = qLerpSettingsValue(m_fNearBlurryPlane, o.m_fNearBlurryPlane, t);
    m_fNearSharpPlane = qLerpSettingsValue(m_fNearSharpPlane, o.m_fNearSharpPlane, t);
    m_fFarSharpPlane = qLerpSettingsValue(m_fFarSharpPlane, o.m_fFarSharpPlane, t);
    m_fFarBlurryPlane = qLerpSettingsValue(m_fFarBlurryPlane, o.m_fFarBlurryPlane, t);
    m_fMaxBlurSize = qLerpSettingsValue(m_fMaxBlurSize, o.m_fMaxBlurSize, t);
    m_fSpeed = qLerpSettingsValue(m_fSpeed, o.m_fSpeed, t);
    m_fWorkingScale = qLerpSettingsValue(m_fWorkingScale, o.m_fWorkingScale, t);
    // The flag switches only past the middle.
    m_bDebug = t > 0.5f ? o.m_bDebug : m_bDebug;
}

void qCDof2RenderBlocSettings::Check(u32 pass, const qCTStringRef<>& ownerName, qCTVector<qCTString<>>& warnings) const
{
    // Warnings come from the first pass only, so further passes do not repeat them.
    if (pass != 0)
        return;
    // An exact comparison works because 0.5 has an exact float form. Any other value is reported,
    // 1 included.
    if (m_fWorkingScale != 0.5f)
        warnings.Append(FormatWarning("DofRenderSettings %s has invalid working scale of %g, it should be 50%%",
                                      ownerName, m_fWorkingScale));
    if (m_fSpeed < 0.5f)
        warnings.Append(FormatWarning(
            "DofRenderSettings %s has dangerous speed value of %g, it should be as high as possible", ownerName, m_fSpeed));
    // This format has no place for a number; the 0 only fills the parameter and printf ignores it.
    if (m_bDebug)
        warnings.Append(FormatWarning("DofRenderSettings %s is in debug mod", ownerName, 0.0f));
}

bool qCDofRenderBlocSettings::Serialize(qISerializer& s)
{
    if (!qIRenderPipelineSettings::Serialize(s))
        return false;
    // Same scheme as the settings above: minor version 0 holds five floats, and m_fFarMixFactor
    // then keeps its present value.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeFloat(m_fNearBlurryPlane, nullptr) || !s.SerializeFloat(m_fNearSharpPlane, nullptr) ||
        !s.SerializeFloat(m_fFarSharpPlane, nullptr) || !s.SerializeFloat(m_fFarBlurryPlane, nullptr) ||
        !s.SerializeFloat(m_fMaxCoCRadius, nullptr))
        return false;
    return minor < 1 || s.SerializeFloat(m_fFarMixFactor, nullptr);
}

void qCDofRenderBlocSettings::ResetToDefaults()
{
    m_fNearBlurryPlane = 0.0f;
    m_fNearSharpPlane = 1.0f;
    m_fFarSharpPlane = 100.0f;
    m_fFarBlurryPlane = 200.0f;
    // A fraction of the first blur target's height, not pixels: at 1080 lines it gives 1.08,
    // rounded to 1.
    m_fMaxCoCRadius = 0.001f;
    m_fFarMixFactor = 10.0f;
}

void qCDofRenderBlocSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    const auto& o = static_cast<const qCDofRenderBlocSettings&>(other);
    m_fNearBlurryPlane = qLerpSettingsValue(m_fNearBlurryPlane, o.m_fNearBlurryPlane, t);
    m_fNearSharpPlane = qLerpSettingsValue(m_fNearSharpPlane, o.m_fNearSharpPlane, t);
    m_fFarSharpPlane = qLerpSettingsValue(m_fFarSharpPlane, o.m_fFarSharpPlane, t);
    m_fFarBlurryPlane = qLerpSettingsValue(m_fFarBlurryPlane, o.m_fFarBlurryPlane, t);
    m_fMaxCoCRadius = qLerpSettingsValue(m_fMaxCoCRadius, o.m_fMaxCoCRadius, t);
    m_fFarMixFactor = qLerpSettingsValue(m_fFarMixFactor, o.m_fFarMixFactor, t);
}

// ---------------------------------------------------------------------------------------------
// Five-layer bloc

void qCDof2RenderBloc::BuildLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* input,
                                   const qCTexturePtr& sceneDepth, u32 colorFormat)
{
    // The scene comes in as the listed input, and its depth is given separately in slot 1.
    m_pInfoLayer = NewLayer(pipeline, view, "Dof-InfoPass", colorFormat, g_oDofInfoShader, 1.0f, input);
    ClearGrey(m_pInfoLayer);
    m_pInfoLayer->SetInputColorTexture(1, sceneDepth);
    m_pInfoLayer->m_bBindInputDepths = true;
    Bilinear(m_pInfoLayer);

    m_pDepthLayer = NewLayer(pipeline, view, "Dof-Depth", TextureFormat_RGBA16F, g_oDofDirectCopyShader, 1.0f, input);
    // The listed input is the scene, but slot 0 is given the depth, so this layer copies depth
    // into a float colour texture that can be filtered.
    m_pDepthLayer->SetInputColorTexture(0, sceneDepth);
    Bilinear(m_pDepthLayer);

    // One sixteenth of the view in each direction: 1920 wide becomes 120. UpdateFromCamera repeats
    // this ratio as its factor 16, so the two must change together.
    m_pMaskLayer = NewLayer(pipeline, view, "Dof-MaskPass", colorFormat, g_oDofMaskShader, 0.0625f, m_pInfoLayer);
    ClearGrey(m_pMaskLayer);
    m_fMaskScale = 1.0f;
    Bilinear(m_pMaskLayer);

    m_pOnePassLayer = NewLayer(pipeline, view, "Dof Post Fx", colorFormat, g_oDofOnePassShader, 1.0f, m_pMaskLayer);
    ClearGrey(m_pOnePassLayer);
    // The texture is fetched now, not at draw time, so the info layer must already have been
    // built.
    m_pOnePassLayer->SetInputColorTexture(1, LayerColorTexture(m_pInfoLayer, 0));
    m_pOnePassLayer->SetInputColorTexture(2, sceneDepth);
    Bilinear(m_pOnePassLayer);

    m_pCompositeLayer = NewLayer(pipeline, view, "DoF composite", colorFormat, g_oDofCompoShader, 1.0f, m_pOnePassLayer);
    // The depth copy is read through slot 3 below, and is listed here so that the composite also
    // counts it among its inputs.
    m_pCompositeLayer->m_vpInputs.Append(m_pDepthLayer);
    // The unblurred scene goes in beside the blurred result, with the original depth in slot 2.
    m_pCompositeLayer->SetInputColorTexture(1, LayerColorTexture(input, 0));
    m_pCompositeLayer->SetInputColorTexture(2, sceneDepth);
    m_pCompositeLayer->SetInputColorTexture(3, LayerColorTexture(m_pDepthLayer, 0));
}

void qCDof2RenderBloc::BindParams()
{
    // These starting values match ResetToDefaults with a near factor of 0: planes -10 and 0 give 1
    // / 10 = 0.1, and planes 100 and 200 give 1 / 100 = 0.01.
    Add(m_pInfoLayer, m_oNearBlurryPlaneParam, "g_fNearBlurryPlaneZ", -10.0f);
    Add(m_pInfoLayer, m_oNearSharpPlaneParam, "g_fNearSharpPlaneZ", 0.0f);
    Add(m_pInfoLayer, m_oFarSharpPlaneParam, "g_fFarSharpPlaneZ", 100.0f);
    Add(m_pInfoLayer, m_oFarBlurryPlaneParam, "g_fFarBlurryPlaneZ", 200.0f);
    Add(m_pInfoLayer, m_oNearFarParam, "v2NearFar", qCVec2(1.0f, 100.0f));
    Add(m_pInfoLayer, m_oNearNormalizeParam, "g_fNearNormalize", 0.1f);
    Add(m_pInfoLayer, m_oFarNormalizeParam, "g_fFarNormalize", 0.01f);
    // The mask and the full-size pass use the same parameter name with different values, so each
    // has a holder and a set of its own.
    Add(m_pMaskLayer, m_oMaskScreenSizeParam, "v2ScreenSize", qCVec2(1.0f, 1.0f));
    Add(m_pOnePassLayer, m_oOnePassScreenSizeParam, "v2ScreenSize", qCVec2(1.0f, 1.0f));
    Add(m_pOnePassLayer, m_oMaxBlurSizeParam, "g_fMaxBlurSize", 0.0f);
    Add(m_pOnePassLayer, m_oSpeedParam, "g_fSpeed", 3.0f);
    Add(m_pOnePassLayer, m_oDebugParam, "g_bDebug", false);
}

void qCDof2RenderBloc::UnbindParams()
{
    // Each holder must be paired with the layer that BindParams used, because removal acts on that
    // layer's set.
    Remove(m_pInfoLayer, m_oNearBlurryPlaneParam);
    Remove(m_pInfoLayer, m_oNearSharpPlaneParam);
    Remove(m_pInfoLayer, m_oFarSharpPlaneParam);
    Remove(m_pInfoLayer, m_oFarBlurryPlaneParam);
    Remove(m_pInfoLayer, m_oNearFarParam);
    Remove(m_pInfoLayer, m_oNearNormalizeParam);
    Remove(m_pInfoLayer, m_oFarNormalizeParam);
    Remove(m_pMaskLayer, m_oMaskScreenSizeParam);
    Remove(m_pOnePassLayer, m_oOnePassScreenSizeParam);
    Remove(m_pOnePassLayer, m_oMaxBlurSizeParam);
    Remove(m_pOnePassLayer, m_oSpeedParam);
    Remove(m_pOnePassLayer, m_oDebugParam);
}

void qCDof2RenderBloc::UpdateFromCamera(const qCCamera& camera)
{
    m_oNearFarParam.Set(qCVec2(camera.m_fNear, camera.m_fFar));
    const qCRenderTarget* target = m_pOnePassLayer ? m_pOnePassLayer->m_oTarget.Get() : nullptr;
    // Without a usable size the two texel sizes keep their last values; the camera range above has
    // already been updated.
    if (!target || !target->m_uWidth || !target->m_uHeight)
        return;
    const f32 w = f32(target->m_uWidth), h = f32(target->m_uHeight);
    m_oOnePassScreenSizeParam.Set(qCVec2(1.0f / w, 1.0f / h));
    // One mask texel, derived from the full-size target: with a mask scale of 1 and a width of
    // 1920 it is 16 / 1920 = 1 / 120.
    m_oMaskScreenSizeParam.Set(qCVec2(16.0f * m_fMaskScale / w, 16.0f * m_fMaskScale / h));
}

void qCDof2RenderBloc::ApplySettings(qIRenderPipelineSettings* settings)
{
    // Null or settings of another class end the call here, leaving the parameters as they were.
    auto* s = dynamic_cast<qCDof2RenderBlocSettings*>(settings);
    if (!s)
        return;
    const f32 f = s->m_fNearFactor;
    // The factor fades the near planes from -10 and 0 towards the configured ones. Planes 2 and 6
    // at f = 0.5 become 1 - 5 = -4 and 3; at f = 1 they are used unchanged.
    const f32 nearBlurry = s->m_fNearBlurryPlane * f - 10.0f * (1.0f - f);
    const f32 nearSharp = s->m_fNearSharpPlane * f;
    m_oNearBlurryPlaneParam.Set(nearBlurry);
    m_oNearSharpPlaneParam.Set(nearSharp);
    m_oFarSharpPlaneParam.Set(s->m_fFarSharpPlane);
    m_oFarBlurryPlaneParam.Set(s->m_fFarBlurryPlane);
    // Uses the faded planes, so the ramp matches what the shader receives: -4 and 3 give 1 / 7.
    // The two planes of a pair must differ, here and for the far side.
    m_oNearNormalizeParam.Set(1.0f / (nearSharp - nearBlurry));
    m_oFarNormalizeParam.Set(1.0f / (s->m_fFarBlurryPlane - s->m_fFarSharpPlane));
    m_oMaxBlurSizeParam.Set(s->m_fMaxBlurSize);
    m_oSpeedParam.Set(s->m_fSpeed);
    m_oDebugParam.Set(s->m_bDebug);
    m_fMaxBlurSize = s->m_fMaxBlurSize;
    m_bDebug = s->m_bDebug;
    // SetEnabled is called only on a change of state, and only while the bloc follows its
    // settings; otherwise its enabled state is left to other callers.
    if (m_bEnabled != s->GetActive() && m_bFollowSettings)
        SetEnabled(s->GetActive());
}

void qCDof2RenderBloc::SetLayersActive(bool active)
{
    for (qCPostFxRenderLayer* layer : {m_pInfoLayer, m_pMaskLayer, m_pOnePassLayer})
        if (layer)
            layer->m_bActive = active;
}

// ---------------------------------------------------------------------------------------------
// Four-layer bloc

void qCDofRenderBloc::BuildLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* input,
                                  bool twoTargets, u32 colorFormat)
{
    m_pCocLayer = NewLayer(pipeline, view, "Dof-DepthToCoc PostFx", colorFormat, g_oDofDepthToCocShader, 1.0f, input);
    // The scene depth is taken from the input layer itself, so this builder needs no separate
    // depth texture.
    m_pCocLayer->m_bBindInputDepths = true;
    // Both blur layers use this count, so every colour texture of the first has a counterpart in
    // the second.
    const u32 count = twoTargets ? 2 : 1;

    // Built by hand because NewLayer takes no texture count. The blur targets also have a fixed
    // format instead of colorFormat.
    m_pFirstBlurLayer = new qCPostFxRenderLayer;
    pipeline.AddLayer(m_pFirstBlurLayer);
    m_pFirstBlurLayer->SetName("Dof-FirstPassBlur PostFx"_qs);
    m_pFirstBlurLayer->CreateTargetWithColors(m_pFirstBlurLayer->GetScaledViewSize(view), TextureFormat_RGBA12, count,
                                              false);
    m_pFirstBlurLayer->SetShader(g_oDofBlurHorizontalShader);
    m_pFirstBlurLayer->m_vpInputs.Append(m_pCocLayer);

    m_pSecondBlurLayer = new qCPostFxRenderLayer;
    pipeline.AddLayer(m_pSecondBlurLayer);
    m_pSecondBlurLayer->SetName("Dof-SecondPassBlur PostFx"_qs);
    m_pSecondBlurLayer->CreateTargetWithColors(m_pSecondBlurLayer->GetScaledViewSize(view), TextureFormat_RGBA12,
                                               count, false);
    m_pSecondBlurLayer->SetShader(g_oDofBlurVerticalShader);
    m_pSecondBlurLayer->m_vpInputs.Append(m_pFirstBlurLayer);
    // The vertical pass reads what the horizontal one wrote, which makes the two one-dimensional
    // blurs act as a two-dimensional one.
    m_pSecondBlurLayer->SetInputColorTexture(0, LayerColorTexture(m_pFirstBlurLayer, 0));
    if (twoTargets)
        m_pSecondBlurLayer->SetInputColorTexture(1, LayerColorTexture(m_pFirstBlurLayer, 1));

    // The layer ahead of the blurs is the first input, so the composite has the unblurred image as
    // well as the blurred textures in slots 1 and 2.
    m_pCompositeLayer =
        NewLayer(pipeline, view, "Dof-Composite PostFx", colorFormat, g_oDofCompositeShader, 1.0f, m_pCocLayer);
    m_pCompositeLayer->m_vpInputs.Append(m_pSecondBlurLayer);
    m_pCompositeLayer->SetInputColorTexture(1, LayerColorTexture(m_pSecondBlurLayer, 0));
    if (twoTargets)
        m_pCompositeLayer->SetInputColorTexture(2, LayerColorTexture(m_pSecondBlurLayer, 1));
}

// Returns 0 while the layer or its target is absent, which makes the pixel radius 0 too.
u32 qCDofRenderBloc::FirstBlurHeight() const
{
    return m_pFirstBlurLayer && m_pFirstBlurLayer->m_oTarget ? m_pFirstBlurLayer->m_oTarget->m_uHeight : 0;
}

void qCDofRenderBloc::BindParams()
{
    Add(m_pCocLayer, m_oNearFarParam, "v2NearFar", qCVec2(1.0f, 100.0f));
    Add(m_pCocLayer, m_oNearBlurryPlaneParam, "g_fNearBlurryPlaneZ", 0.0f);
    Add(m_pCocLayer, m_oNearSharpPlaneParam, "g_fNearSharpPlaneZ", 1.0f);
    Add(m_pCocLayer, m_oFarSharpPlaneParam, "g_fFarSharpPlaneZ", 100.0f);
    Add(m_pCocLayer, m_oFarBlurryPlaneParam, "g_fFarBlurryPlaneZ", 200.0f);
    // Agrees with the default planes: 1 / (1 - 0) = 1 here and 1 / (200 - 100) = 0.01 for the far
    // side.
    Add(m_pCocLayer, m_oNearNormalizeParam, "g_fNearNormalize", 1.0f);
    Add(m_pCocLayer, m_oFarNormalizeParam, "g_fFarNormalize", 0.01f);
    // The shader wants whole pixels, so the default fraction 0.001 is scaled by the target height.
    // BuildLayers must have run, or the radius starts at 0.
    const i32 radius = RoundHalfDown(f32(FirstBlurHeight()) * 0.001f);
    Add(m_pFirstBlurLayer, m_aoMaxCoCRadiusParams[0], "g_iMaxCoCRadiusPixels", radius);
    Add(m_pSecondBlurLayer, m_aoMaxCoCRadiusParams[1], "g_iMaxCoCRadiusPixels", radius);
    Add(m_pCompositeLayer, m_oFarMixFactorParam, "g_fFarMixFactor", 10.0f);
}

void qCDofRenderBloc::UnbindParams()
{
    Remove(m_pCocLayer, m_oNearFarParam);
    Remove(m_pCocLayer, m_oNearBlurryPlaneParam);
    Remove(m_pCocLayer, m_oNearSharpPlaneParam);
    Remove(m_pCocLayer, m_oFarSharpPlaneParam);
    Remove(m_pCocLayer, m_oFarBlurryPlaneParam);
    Remove(m_pCocLayer, m_oNearNormalizeParam);
    Remove(m_pCocLayer, m_oFarNormalizeParam);
    Remove(m_pFirstBlurLayer, m_aoMaxCoCRadiusParams[0]);
    Remove(m_pSecondBlurLayer, m_aoMaxCoCRadiusParams[1]);
    Remove(m_pCompositeLayer, m_oFarMixFactorParam);
}

void qCDofRenderBloc::SetNearFar(const qCCamera& camera)
{
    m_oNearFarParam.Set(qCVec2(camera.m_fNear, camera.m_fFar));
}

void qCDofRenderBloc::SetWorkingScale(f32 scale)
{
    // Only the factor is stored; no target is resized by this method.
    for (qCPostFxRenderLayer* layer : {m_pCocLayer, m_pFirstBlurLayer, m_pSecondBlurLayer, m_pCompositeLayer})
        if (layer)
            layer->m_fSizeScale = scale;
}

void qCDofRenderBloc::ApplySettings(qIRenderPipelineSettings* settings)
{
    auto* s = dynamic_cast<qCDofRenderBlocSettings*>(settings);
    if (!s)
        return;
    m_oNearBlurryPlaneParam.Set(s->m_fNearBlurryPlane);
    m_oNearSharpPlaneParam.Set(s->m_fNearSharpPlane);
    m_oFarSharpPlaneParam.Set(s->m_fFarSharpPlane);
    m_oFarBlurryPlaneParam.Set(s->m_fFarBlurryPlane);
    // The reciprocal of the ramp's length: near planes 0 and 1 give 1, far planes 100 and 200 give
    // 0.01. Each pair must hold two different distances.
    m_oNearNormalizeParam.Set(1.0f / (s->m_fNearSharpPlane - s->m_fNearBlurryPlane));
    m_oFarNormalizeParam.Set(1.0f / (s->m_fFarBlurryPlane - s->m_fFarSharpPlane));
    // Taken from the target's height at this moment, so a later resize counts only once settings
    // are applied again. A height of 540 and a fraction of 0.004 give 2.16, rounded to 2.
    const i32 radius = RoundHalfDown(f32(FirstBlurHeight()) * s->m_fMaxCoCRadius);
    // Both directions must get the same radius, or the blur would stretch along one axis.
    m_aoMaxCoCRadiusParams[0].Set(radius);
    m_aoMaxCoCRadiusParams[1].Set(radius);
    m_oFarMixFactorParam.Set(s->m_fFarMixFactor);
}
