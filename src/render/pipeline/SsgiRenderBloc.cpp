/*
 * Builds a chain of five post-effect layers (ray, temporal filter, history, horizontal and
 * vertical blur) and keeps their shader parameters up to date. SetupLayers has to run before
 * CreateShaderParams, which takes its parameter sets from the layers. After that UpdateView
 * supplies the camera's matrices and sizes, and ApplySettings the tuned values. The temporal layer
 * reads the previous results of the blur and the history, so textures and one matrix carry over
 * from frame to frame. Ray directions and blur weights are costlier to compute, so caches record
 * the values they were last built from.
 */
#include "render/pipeline/SsgiRenderBloc.h"
#include "maths/Scalar.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "resources/GlobalResourceRef.h"
#include "render/RenderView.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCSsgiRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Ssgi Settings"_qs);
    // Serialize picks its fields by this minor version, so a new field needs a higher
    // kVersionMinor and a version test of its own there.
    metaClass->SetVersion(1, qCSsgiRenderBlocSettings::kVersionMinor);
})

namespace
{
qCPostFxRenderLayer* NewLayer(qCRenderPipeline& pipeline, const char* name)
{
    auto* layer = new qCPostFxRenderLayer;
    pipeline.AddLayer(layer);
    layer->SetName(qCTStringRef<>(name));
    return layer;
}

// A new reference for an input slot to take over.
qCTexturePtr Ref(const qCTexturePtr& texture)
{
    return texture;
}

qCTexturePtr OutputOf(const qCPostFxRenderLayer* layer)
{
    // Empty until the layer has a target, so SetupTarget must have run before the result is used
    // as an input.
    return layer->m_oTarget ? layer->m_oTarget->m_aColorTextures[0] : qCTexturePtr();
}

void SetOutputFilters(qCPostFxRenderLayer* layer, u32 filter)
{
    if (qCTexture* texture = layer->GetOutputTexture())
        texture->EditFilters(filter, filter);
}

void Input(qCPostFxRenderLayer* layer, u32 index, const qCTexturePtr& texture)
{
    qCTexturePtr reference = Ref(texture);
    layer->SetInput(index, reference);
}
} // namespace

void qSSsgiSetup::SetStandardShaders()
{
    const qCTStringRef<> folder("shaders");
    m_oRayShader.Set(folder, qCTStringRef<>("ZIDAZ\\PostProcess\\ZIDAZ_SsgiRayFx_RawN.px.ot"));
    m_oTemporalShader.Set(folder, qCTStringRef<>("ZIDAZ\\PostProcess\\ZIDAZ_SsgiTemporalFilteringFx_RawN.px.ot"));
    m_oHistoryShader.Set(folder, qCTStringRef<>("ZIDAZ\\PostProcess\\ZIDAZ_SsgiHistory.px.ot"));
    m_oBlurShader.Set(folder, qCTStringRef<>("ZIDAZ\\PostProcess\\ZIDAZ_EdgeAware_Directional_Gaussian_Blur.px.ot"));
}

void qCSsgiRenderBloc::SetupLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* lightLayer,
                                   const qSSsgiSetup& setup)
{
    // All five layers exist before any wiring starts, because they refer to each other in a loop.
    qCPostFxRenderLayer* ray = NewLayer(pipeline, "Ssgi PostFx");
    qCPostFxRenderLayer* temporal = NewLayer(pipeline, "Ssgi TF PostFx");
    qCPostFxRenderLayer* hblur = NewLayer(pipeline, "Ssgi Horizontal Blur");
    qCPostFxRenderLayer* vblur = NewLayer(pipeline, "Ssgi Vertical Blur");
    qCPostFxRenderLayer* history = NewLayer(pipeline, "Ssgi History");

    const f32 scale = setup.m_fResolutionScale;
    const qCTexturePtr* scene = setup.m_apSceneTextures;
    // The format is not an argument of SetupTarget, so it has to be on the layer before the
    // targets are set up.
    for (qCPostFxRenderLayer* layer : {ray, temporal, hblur, vblur, history})
        layer->m_uTargetFormat = kTargetFormat;
    // All targets are set up before the wiring below, which reads output textures of layers that
    // come later in the chain.
    ray->SetupTarget(view, scale, setup.m_oRayShader);
    hblur->SetupTarget(view, scale, setup.m_oBlurShader);
    vblur->SetupTarget(view, scale, setup.m_oBlurShader);
    temporal->SetupTarget(view, scale, setup.m_oTemporalShader);
    history->SetupTarget(view, scale, setup.m_oHistoryShader);

    if (lightLayer)
        ray->m_vpInputs.Append(lightLayer);
    // The ray and temporal layers read all four scene textures, the blurs the first two and the
    // history only the first.
    for (u32 i = 0; i < 4; ++i)
        Input(ray, i, scene[i]);
    m_pRayLayer = ray;
    SetOutputFilters(ray, TextureFilter_Bilinear);

    // The chain runs ray, temporal, history, horizontal blur, vertical blur. Slot 0 is left unset
    // here, as it is for the vertical blur.
    history->m_vpInputs.Append(temporal);
    Input(history, 1, scene[0]);
    m_pHistoryLayer = history;
    SetOutputFilters(history, TextureFilter_Bilinear);

    // The history layer is the predecessor, yet slot 0 is given the temporal layer's output: the
    // blur works on the filtered result and merely comes after the history.
    hblur->m_vpInputs.Append(history);
    Input(hblur, 0, OutputOf(temporal));
    Input(hblur, 1, scene[0]);
    Input(hblur, 2, scene[1]);
    m_pHBlurLayer = hblur;
    SetOutputFilters(hblur, TextureFilter_Bilinear);

    // Input 0 is the horizontal blur's result, bound by the layer chain.
    vblur->m_vpInputs.Append(hblur);
    Input(vblur, 1, scene[0]);
    Input(vblur, 2, scene[1]);
    m_pVBlurLayer = vblur;
    SetOutputFilters(vblur, TextureFilter_Nearest);

    // Inputs 5 and 6 come after it in the chain: they hold the previous frame's results.
    temporal->m_vpInputs.Append(ray);
    // Slots 0 to 3 hold the scene and slot 4 this frame's rays. The blur and history are bound as
    // plain textures and not added to m_vpInputs, since that would close the chain into a cycle.
    for (u32 i = 0; i < 4; ++i)
        Input(temporal, i, scene[i]);
    Input(temporal, 4, OutputOf(ray));
    Input(temporal, 5, OutputOf(vblur));
    Input(temporal, 6, OutputOf(history));
    m_pTemporalLayer = temporal;
    SetOutputFilters(temporal, TextureFilter_Bilinear);

    for (qCPostFxRenderLayer* layer : {ray, temporal, hblur, vblur, history})
    {
        layer->m_bClearWithColor = true;
        layer->m_cLayerClearColor = qCColor::Black;
    }
}

void qCSsgiRenderBloc::SetLayersActive(bool active)
{
    // Layers that are not set up are skipped, so a partly built chain can be switched too.
    for (qCPostFxRenderLayer* layer : {m_pRayLayer, m_pHistoryLayer, m_pTemporalLayer, m_pHBlurLayer, m_pVBlurLayer})
        if (layer)
            layer->m_bActive = active;
}

// ---------------------------------------------------------------------------------------------
// Settings

bool qCSsgiRenderBlocSettings::Serialize(qISerializer& s)
{
    if (!qIRenderPipelineSettings::Serialize(s))
        return false;
    // Saving writes every field; loading reads only those the file's version has. The values are
    // unnamed, so their order is the format. A file of minor version 2, for example, supplies the
    // mix, bias and noise scale factor, while the blur count, sigma and legacy flag keep their
    // present values.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // The integers travel as unsigned values through temporaries, which are copied back only once
    // the whole group has succeeded. A failure leaves these two untouched, although fields read
    // before it may already have changed.
    u32 rays = u32(m_iRayCount), taps = u32(m_iTapsPerRay);
    if (!s.SerializeUInt(m_uLegacySeed, nullptr) || !s.SerializeUInt(m_uNoiseSeed, nullptr) ||
        !s.SerializeFloat(m_fPower, nullptr) || !s.SerializeFloat(m_fRadiusMin, nullptr) ||
        !s.SerializeFloat(m_fRadiusMax, nullptr) || !s.SerializeUInt(rays, nullptr) || !s.SerializeUInt(taps, nullptr))
        return false;
    m_iRayCount = i32(rays);
    m_iTapsPerRay = i32(taps);
    if (!s.SerializeFloat(m_fLegacyAngle, nullptr) || !s.SerializeFloat(m_fLegacyDistance, nullptr))
        return false;
    if (minor >= 1 && (!s.SerializeFloat(m_fMix, nullptr) || !s.SerializeFloat(m_fIntersectionBias, nullptr)))
        return false;
    if (minor >= 2 && !s.SerializeFloat(m_fNoiseScaleFactor, nullptr))
        return false;
    if (minor >= 3)
    {
        u32 blur = u32(m_iBlurKernelCount);
        if (!s.SerializeUInt(blur, nullptr) || !s.SerializeFloat(m_fBlurSigma, nullptr))
            return false;
        m_iBlurKernelCount = i32(blur);
    }
    if (minor >= 4 && !s.SerializeBool(m_bLegacyFlag, nullptr))
        return false;
    // Has to follow the base class's Serialize, which may have loaded the flag. With it off, such
    // an object contributes only its Active flag to a stack.
    if (!s.IsSaving() && minor == 0)
        SetOverrideDefaultValues(false);
    return true;
}

bool qCSsgiRenderBlocSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    const bool renamed = RenameLoadedClass(record, "qCSsdoRenderBlocSettings"_qs, "qCSsgiRenderBlocSettings"_qs);
    // The base call stands on the left of the || so that it runs even when the rename has already
    // succeeded.
    return qIRenderPipelineSettings::UpgradeClassInfo(record) || renamed;
}

void qCSsgiRenderBlocSettings::ResetToDefaults()
{
    // A new field has to be added here as well as in Lerp and Serialize. Left out here, its
    // blended value would survive the stack's reset and leak into the next rebuild.
    m_uLegacySeed = kDefaultLegacySeed;
    m_uNoiseSeed = kDefaultNoiseSeed;
    m_fPower = kDefaultPower;
    m_fRadiusMin = kDefaultRadiusMin;
    m_fRadiusMax = kDefaultRadiusMax;
    m_fLegacyAngle = kDefaultLegacyAngle;
    m_iRayCount = kDefaultRayCount;
    m_iTapsPerRay = kDefaultTapsPerRay;
    m_fMix = kDefaultMix;
    m_fLegacyDistance = kDefaultLegacyDistance;
    m_fIntersectionBias = kDefaultIntersectionBias;
    m_fNoiseScaleFactor = kDefaultNoiseScaleFactor;
    m_iBlurKernelCount = kDefaultBlurKernelCount;
    m_fBlurSigma = kDefaultBlurSigma;
    m_bLegacyFlag = kDefaultLegacyFlag;
}

void qCSsgiRenderBlocSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    // Unchecked cast: the caller must pass an object of this same class.
    const auto& o = static_cast<const qCSsgiRenderBlocSettings&>(other);
    // Integer fields are stored unsigned: they blend as such.
    const auto lerpInt = [t](i32 own, i32 theirs) { return i32(qLerpSettingsValue(u32(own), u32(theirs), t)); };
    // The seeds are blended as numbers in single precision, which is exact only up to 16777216: a
    // seed of 16777217 becomes 16777216 even at t = 0.
    m_uLegacySeed = qLerpSettingsValue(m_uLegacySeed, o.m_uLegacySeed, t);
    m_uNoiseSeed = qLerpSettingsValue(m_uNoiseSeed, o.m_uNoiseSeed, t);
    m_fPower = qLerpSettingsValue(m_fPower, o.m_fPower, t);
    m_fRadiusMin = qLerpSettingsValue(m_fRadiusMin, o.m_fRadiusMin, t);
    m_fRadiusMax = qLerpSettingsValue(m_fRadiusMax, o.m_fRadiusMax, t);
    m_fLegacyAngle = qLerpSettingsValue(m_fLegacyAngle, o.m_fLegacyAngle, t);
    // Results are truncated: 4 and 9 rays at t = 0.5 give 6.5, hence 6.
    m_iRayCount = lerpInt(m_iRayCount, o.m_iRayCount);
    m_iTapsPerRay = lerpInt(m_iTapsPerRay, o.m_iTapsPerRay);
    m_fMix = qLerpSettingsValue(m_fMix, o.m_fMix, t);
    m_fLegacyDistance = qLerpSettingsValue(m_fLegacyDistance, o.m_fLegacyDistance, t);
    m_fIntersectionBias = qLerpSettingsValue(m_fIntersectionBias, o.m_fIntersectionBias, t);
    m_fNoiseScaleFactor = qLerpSettingsValue(m_fNoiseScaleFactor, o.m_fNoiseScaleFactor, t);
    m_iBlurKernelCount = lerpInt(m_iBlurKernelCount, o.m_iBlurKernelCount);
    m_fBlurSigma = qLerpSettingsValue(m_fBlurSigma, o.m_fBlurSigma, t);
    m_bLegacyFlag = qLerpSettingsValue(m_bLegacyFlag, o.m_bLegacyFlag, t);
}

// ---------------------------------------------------------------------------------------------
// Parameters

namespace
{

// Null for a missing layer; Add, Remove and RemoveArray accept that, so callers need no test of
// their own.
qCShaderParamSet* SetOf(qCPostFxRenderLayer* layer)
{
    return layer ? &layer->m_oPixelParamSet : nullptr;
}

// The holder is attached to the set before its value is set, so that the value has a parameter to
// go to. Without a set nothing happens and the holder stays as it was.
template <class THolder, class TValue>
void Add(qCShaderParamSet* set, THolder& holder, const char* name, const TValue& value)
{
    if (!set)
        return;
    holder.AddTo(*set, qCHashId(qCTStringRef<>(name)));
    holder.Set(value);
}

// The holder forgets its parameter even when there is no set to remove it from, so no stale
// pointer is left behind.
template <class THolder>
void Remove(qCShaderParamSet* set, THolder& holder)
{
    if (set)
        holder.RemoveFrom(*set);
    holder.m_pParam = nullptr;
}

// Takes the pointer by reference and nulls it, which makes GenerateRayDirections and
// WriteBlurKernel skip that array from then on.
template <class TParam>
void RemoveArray(qCShaderParamSet* set, TParam*& param)
{
    if (set && param)
        set->RemoveParam(param);
    param = nullptr;
}

const u32 kBlueNoiseFlags = 0x25u;
// 128 x 128 texels: the noise scale assumes that size.
qCTGlobalResourceRef<qCTexture> g_oBlueNoise("shaders"_qs, "HDR_L_0.png"_qs, &kBlueNoiseFlags);
} // namespace

// Spreads count unit vectors over the hemisphere with z above 0 along a golden-angle spiral. The
// heights are evenly spaced, and each vector is turned about 137.5 degrees from the one before,
// which avoids visible rows.
void qCSsgiRenderBloc::ComputeRayDirections(u32 count, qCTVector<qCVec3>& out)
{
    out.Clear();
    out.Resize(count);
    // Must come before the division by count below.
    if (count == 0)
        return;
    const f32 step = 1.0f / f32(count);
    const f32 golden = (3.0f - std::sqrt(5.0f)) * kPi;
    // Heights start half a step below the pole: a count of 4 gives 0.875, 0.625, 0.375 and 0.125,
    // so neither the pole nor the horizon itself is hit.
    f32 d = 1.0f - step * 0.5f;
    f32 longitude = 0.0f;
    for (u32 i = 0; i < count; ++i)
    {
        const f32 latitude = std::clamp(std::asin(d), -kPi * 0.5f, kPi * 0.5f);
        // Brings the growing angle into the range from -pi up to but not including pi. The fmod
        // limits the loop to two subtractions. The third vector's 4.80, for example, becomes 4.80
        // - 6.28 = -1.48.
        f32 wrapped = std::fmod(longitude, 4.0f * kPi);
        while (wrapped >= kPi)
            wrapped -= 2.0f * kPi;
        while (wrapped < -kPi)
            wrapped += 2.0f * kPi;
        // Filled from the back, so the result runs from the lowest height to the highest: with a
        // count of 4, out[0] has z = 0.125 and out[3] has z = 0.875.
        out[count - 1 - i] = qCVec3(std::cos(latitude) * std::sin(wrapped), std::cos(latitude) * std::cos(wrapped),
                                    std::sin(latitude));
        d -= step;
        longitude += golden;
    }
}

void qCSsgiRenderBloc::GenerateRayDirections(i32 count)
{
    // Values below 1 are caught before the unsigned conversion, which would turn -1 into a huge
    // number and thus into kMaxRays.
    const u32 n = count < 1 ? 0u : std::min(u32(count), kMaxRays);
    qCTVector<qCVec3> directions;
    ComputeRayDirections(n, directions);
    m_oKernelCountParam.Set(i32(n));
    if (m_pKernelParam)
    {
        // Entries from n on keep their old contents; the count parameter set above tells how many
        // are current.
        for (u32 i = 0; i < n; ++i)
            m_pKernelParam->SetAt(i, directions[i]);
        m_pKernelParam->SetSet(true);
    }
}

void qCSsgiRenderBloc::UpdateNoiseScale()
{
    const qCRenderTarget* target = m_pRayLayer ? m_pRayLayer->m_oTarget.Get() : nullptr;
    // The factor 0.0078125 is 1 / 128, so the scale is the number of noise tiles across the
    // target: 960 x 540 gives 7.5 x 4.21875. Without a target the previous scale stays.
    if (target)
        m_oNoiseScaleParam.Set(qCVec2(f32(target->m_uWidth) * 0.0078125f, f32(target->m_uHeight) * 0.0078125f));
}

// Fills the weights and offsets of both blurs with a Gaussian sampled at 0, 1, 2 and so on. A
// sigma of 6 gives about 0.0665 at offset 0 and 0.047 at offset 5; the weights are not normalised
// to a sum of 1. The caller keeps count within kMaxBlurTaps, the size of the arrays.
void qCSsgiRenderBloc::WriteBlurKernel(u32 count, f32 sigma)
{
    for (u32 i = 0; i < count; ++i)
    {
        const f32 x = f32(i);
        const f32 weight = std::exp(-(x * x) / (2.0f * sigma * sigma)) / std::sqrt(2.0f * sigma * sigma * kPi);
        for (qCFloatArrayShaderParam* weights : {m_pHBlurWeights, m_pVBlurWeights})
            if (weights)
                weights->SetAt(i, weight);
        for (qCFloatArrayShaderParam* offsets : {m_pHBlurOffsets, m_pVBlurOffsets})
            if (offsets)
                offsets->SetAt(i, x);
    }
}

void qCSsgiRenderBloc::CreateShaderParams()
{
    // The values given here are starting values; UpdateView and ApplySettings replace many of them
    // later.
    qCShaderParamSet* ray = SetOf(m_pRayLayer);
    Add(ray, m_oInvViewParam, "mInvView", qCMatrix4::Identity);
    Add(ray, m_oInvViewProjParam, "mInvViewProj", qCMatrix4::Identity);
    Add(ray, m_oViewProjParam, "mViewProj", qCMatrix4::Identity);
    Add(ray, m_oKernelCountParam, "iKernelCount", 2);
    Add(ray, m_oTapsPerRayParam, "iTapsPerRay", 2);
    Add(ray, m_oPowerParam, "fPower", 50.0f);
    Add(ray, m_oRadiusMinMaxParam, "fRadiusMinMax", qCVec2(0.01f, 3.0f));
    Add(ray, m_oIntersectionBiasParam, "fIntersectionBias", 0.1f);
    // The array has to exist before GenerateRayDirections is called further down, which fills it.
    if (ray)
        m_pKernelParam = ray->AddVec3ArrayParam(qCHashId("av3Kernel"_qs), kMaxRays);
    // The texture is shared by all instances, so only the first one to get here loads it. It has
    // to be loaded before the next line binds it.
    if (!g_oBlueNoise.Get())
        g_oBlueNoise.LoadOwn();
    Add(ray, m_oBlueNoiseParam, "uTexBlueNoise", qCTexturePtr(g_oBlueNoise.Get()));
    Add(ray, m_oNoiseScaleParam, "v2NoiseScale", qCVec2(1.0f, 1.0f));
    Add(ray, m_oNoiseScaleFactorParam, "fNoiseScaleFactor", 1.0f);
    Add(ray, m_oScreenSizeInfoParam, "v4ScreenSizeInfo", qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    qCShaderParamSet* temporal = SetOf(m_pTemporalLayer);
    Add(temporal, m_oTfInvViewParam, "mInvView", qCMatrix4::Identity);
    Add(temporal, m_oTfInvViewProjParam, "mInvViewProj", qCMatrix4::Identity);
    Add(temporal, m_oTfPreviousInvViewProjParam, "mPreviousInvViewProj", qCMatrix4::Identity);
    // The directions and the cache must agree: ApplySettings skips the rebuild when the settings
    // also ask for 2 rays.
    GenerateRayDirections(2);
    m_iRayCountCache = 2;
    UpdateNoiseScale();
    m_uNoiseSeedCache = 0;

    qCShaderParamSet* hblur = SetOf(m_pHBlurLayer);
    qCShaderParamSet* vblur = SetOf(m_pVBlurLayer);
    if (hblur)
    {
        m_pHBlurWeights = hblur->AddFloatArrayParam(qCHashId("avBlurWeights"_qs), kMaxBlurTaps);
        m_pHBlurOffsets = hblur->AddFloatArrayParam(qCHashId("avBlurOffsets"_qs), kMaxBlurTaps);
    }
    if (vblur)
    {
        m_pVBlurWeights = vblur->AddFloatArrayParam(qCHashId("avBlurWeights"_qs), kMaxBlurTaps);
        m_pVBlurOffsets = vblur->AddFloatArrayParam(qCHashId("avBlurOffsets"_qs), kMaxBlurTaps);
    }
    // Runs after both pairs of arrays are created, since missing arrays are skipped. Its count and
    // sigma must match the count parameters and the sigma cache set below, which ApplySettings
    // compares against.
    WriteBlurKernel(6, 6.0f);
    Add(hblur, m_oHBlurCountParam, "uBlurKernelCount", 6);
    Add(vblur, m_oVBlurCountParam, "uBlurKernelCount", 6);
    m_bBlurDirty = false;
    m_fBlurSigmaCache = 6.0f;
    Add(hblur, m_oHBlurRadiusParam, "fRadius", 3.0f);
    Add(hblur, m_oHBlurNearFarParam, "v2NearFar", qCVec2(1.0f, 100.0f));
    Add(hblur, m_oHBlurScreenSizeInfoParam, "v4ScreenSizeInfo", qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    // The direction is what tells the two blurs apart, as they share one shader: (1, 0) here and
    // (0, 1) for the vertical one.
    Add(hblur, m_oHBlurDirectionParam, "direction", qCVec2(1.0f, 0.0f));
    Add(vblur, m_oVBlurRadiusParam, "fRadius", 3.0f);
    Add(vblur, m_oVBlurNearFarParam, "v2NearFar", qCVec2(1.0f, 100.0f));
    Add(vblur, m_oVBlurScreenSizeInfoParam, "v4ScreenSizeInfo", qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    Add(vblur, m_oVBlurDirectionParam, "direction", qCVec2(0.0f, 1.0f));
    qCShaderParamSet* history = SetOf(m_pHistoryLayer);
    Add(history, m_oHistoryNearFarParam, "v2NearFar", qCVec2(1.0f, 100.0f));
    Add(history, m_oHistoryInvViewProjParam, "mInvViewProj", qCMatrix4::Identity);
}

void qCSsgiRenderBloc::ReleaseShaderParams()
{
    // Undoes CreateShaderParams and needs the layers to be still alive, because the parameters are
    // removed from the layers' own sets. A parameter added there must be removed here too.
    qCShaderParamSet* ray = SetOf(m_pRayLayer);
    Remove(ray, m_oInvViewParam);
    Remove(ray, m_oInvViewProjParam);
    Remove(ray, m_oViewProjParam);
    Remove(ray, m_oKernelCountParam);
    Remove(ray, m_oTapsPerRayParam);
    Remove(ray, m_oPowerParam);
    Remove(ray, m_oRadiusMinMaxParam);
    Remove(ray, m_oIntersectionBiasParam);
    RemoveArray(ray, m_pKernelParam);
    Remove(ray, m_oBlueNoiseParam);
    Remove(ray, m_oNoiseScaleParam);
    Remove(ray, m_oNoiseScaleFactorParam);
    Remove(ray, m_oScreenSizeInfoParam);
    qCShaderParamSet* temporal = SetOf(m_pTemporalLayer);
    Remove(temporal, m_oTfInvViewParam);
    Remove(temporal, m_oTfInvViewProjParam);
    Remove(temporal, m_oTfPreviousInvViewProjParam);
    qCShaderParamSet* hblur = SetOf(m_pHBlurLayer);
    qCShaderParamSet* vblur = SetOf(m_pVBlurLayer);
    RemoveArray(hblur, m_pHBlurWeights);
    RemoveArray(hblur, m_pHBlurOffsets);
    RemoveArray(vblur, m_pVBlurWeights);
    RemoveArray(vblur, m_pVBlurOffsets);
    Remove(hblur, m_oHBlurCountParam);
    Remove(vblur, m_oVBlurCountParam);
    Remove(hblur, m_oHBlurRadiusParam);
    Remove(hblur, m_oHBlurNearFarParam);
    Remove(hblur, m_oHBlurScreenSizeInfoParam);
    Remove(hblur, m_oHBlurDirectionParam);
    Remove(vblur, m_oVBlurRadiusParam);
    Remove(vblur, m_oVBlurNearFarParam);
    Remove(vblur, m_oVBlurScreenSizeInfoParam);
    Remove(vblur, m_oVBlurDirectionParam);
    qCShaderParamSet* history = SetOf(m_pHistoryLayer);
    Remove(history, m_oHistoryNearFarParam);
    Remove(history, m_oHistoryInvViewProjParam);
}

void qCSsgiRenderBloc::UpdateView(const qCCamera& camera)
{
    // While disabled, the stored matrix is not advanced either, so the first update after enabling
    // passes on the one from the last enabled update.
    if (!m_bEnabled)
        return;
    const qCRenderTarget* target = m_pRayLayer ? m_pRayLayer->m_oTarget.Get() : nullptr;
    const u32 w = target ? target->m_uWidth : 0, h = target ? target->m_uHeight : 0;
    // Holds width, height and their reciprocals, for 960 x 540 about (960, 540, 0.00104, 0.00185).
    // A missing or empty target gives zeros instead of a division by zero.
    const qCVec4 info(f32(w), f32(h), w ? 1.0f / f32(w) : 0.0f, h ? 1.0f / f32(h) : 0.0f);
    m_oScreenSizeInfoParam.Set(info);
    m_oHBlurScreenSizeInfoParam.Set(info);
    m_oVBlurScreenSizeInfoParam.Set(info);
    qCMatrix4 view;
    camera.GetViewMatrix(view);
    // The projection ends at the fog when the camera's fog is on.
    qCMatrix4 projection;
    camera.GetProjMatrix(qCUInt2(w, h), projection, true);
    qCMatrix4 viewProj;
    viewProj.SetProduct(projection, view);
    m_oViewProjParam.Set(viewProj);
    // Must come before the next line, which overwrites the member with this frame's matrix. From
    // there on, despite its name, the member holds the current matrix, which the calls below pass
    // on; it becomes the previous one at the next update.
    m_oTfPreviousInvViewProjParam.Set(m_mPreviousInvViewProj);
    camera.GetInvViewProjMatrix(qCUInt2(w, h), m_mPreviousInvViewProj);
    qCMatrix4 invView;
    const f32 determinant = view.GetDeterminant();
    // A matrix with determinant 0 has no inverse; invView then stays as constructed.
    if (determinant != 0.0f)
        invView.SetInverse(view, determinant);
    m_oInvViewParam.Set(invView);
    m_oTfInvViewParam.Set(invView);
    m_oInvViewProjParam.Set(m_mPreviousInvViewProj);
    m_oTfInvViewProjParam.Set(m_mPreviousInvViewProj);
    m_oHistoryInvViewProjParam.Set(m_mPreviousInvViewProj);
    const qCVec2 nearFar(camera.m_fNear, camera.m_fFar);
    m_oHBlurNearFarParam.Set(nearFar);
    m_oVBlurNearFarParam.Set(nearFar);
    m_oHistoryNearFarParam.Set(nearFar);
}

void qCSsgiRenderBloc::ApplySettings(qIRenderPipelineSettings* settings)
{
    // The pipeline is handed settings of various classes; other classes and null are ignored here.
    auto* s = dynamic_cast<qCSsgiRenderBlocSettings*>(settings);
    if (!s)
        return;
    m_oPowerParam.Set(s->m_fPower);
    m_oRadiusMinMaxParam.Set(qCVec2(s->m_fRadiusMin, s->m_fRadiusMax));
    m_oIntersectionBiasParam.Set(s->m_fIntersectionBias);
    m_oTapsPerRayParam.Set(s->m_iTapsPerRay);
    m_oNoiseScaleFactorParam.Set(s->m_fNoiseScaleFactor);
    // The larger ray radius also serves as the radius of both blurs.
    m_oHBlurRadiusParam.Set(s->m_fRadiusMax);
    m_oVBlurRadiusParam.Set(s->m_fRadiusMax);
    if (s->m_iRayCount != m_iRayCountCache)
    {
        GenerateRayDirections(s->m_iRayCount);
        // Keeps the requested count rather than the clamped one, so a request above kMaxRays does
        // not rebuild the directions on each call.
        m_iRayCountCache = s->m_iRayCount;
    }
    if (s->m_uNoiseSeed != m_uNoiseSeedCache)
    {
        UpdateNoiseScale();
        m_uNoiseSeedCache = s->m_uNoiseSeed;
    }
    // Even counts are raised to the next odd one: 6 becomes 7 and 0 becomes 1. The cap comes after
    // that, so the count cannot run past the arrays, and a count still negative ends up as 0.
    i32 taps = s->m_iBlurKernelCount;
    if (taps % 2 == 0)
        ++taps;
    taps = std::min(taps, i32(kMaxBlurTaps));
    const u32 count = taps < 0 ? 0u : u32(taps);
    // The count has no cache of its own: the parameter's present value serves as one, so it must
    // be read before the new count is set below.
    const i32 current = m_oHBlurCountParam.m_pParam ? m_oHBlurCountParam.m_pParam->GetValue() : 0;
    // A NaN sigma never equals the cache: it counts as a change.
    m_bBlurDirty = i32(count) != current || !(s->m_fBlurSigma == m_fBlurSigmaCache);
    m_oHBlurCountParam.Set(i32(count));
    m_oVBlurCountParam.Set(i32(count));
    if (m_bBlurDirty)
    {
        // Count and sigma are checked together because a larger count needs entries that were not
        // written before, even when sigma is unchanged.
        WriteBlurKernel(count, s->m_fBlurSigma);
        m_fBlurSigmaCache = s->m_fBlurSigma;
    }
    // As the two differ here, the negation equals the settings' Active flag. With
    // m_bFollowSettings off, the settings leave the enabled state alone.
    if (m_bEnabled != s->GetActive() && m_bFollowSettings)
        SetEnabled(!m_bEnabled);
}
