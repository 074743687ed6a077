/*
 * Builds the occlusion and blur post-effect layers, plus an optional copy layer, feeds their
 * shaders, and stores and blends the settings that drive them. CreateLayers has to come first,
 * since CreateShaderParams hangs its parameters on the two layers' pixel sets and returns at once
 * without them. After that ApplySettings pushes the tunable values and regenerates kernel and
 * noise, while UpdateView pushes the camera values and follows changes of target size. The target
 * size kept in the bloc ties the two together, because the noise scale and the aspect ratio both
 * derive from it.
 */
#include "render/pipeline/blocs/SsaoRenderBloc.h"
#include "maths/Scalar.h"

#include "app/ApplicationSettings.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "render/RenderSettings.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "resources/GlobalResourceRef.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCSsaoRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Ssao Settings"_qs);
    // The minor registered here is the one Serialize compares when loading, so a change of the
    // stored layout needs a new kVersionMinor and a matching test there.
    metaClass->SetVersion(1, qCSsaoRenderBlocSettings::kVersionMinor);
})

namespace
{
// The two default shaders of a description and the copy layer's.
qCTGlobalResourceRef<qCShader> g_oSsaoShader("shaders"_qs, "SsaoFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oSsaoBlurShader("shaders"_qs, "SsaoBlurFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oSsaoDirectCopyShader("shaders"_qs, "DirectCopy.px.ot"_qs);

qCPostFxRenderLayer* NewSsaoLayer(qCRenderPipeline& pipeline, qCRenderView& view, const char* name,
                                  const qSSsaoBlocDesc& desc, f32 scale, const qCResourceRef& shader,
                                  qIRenderLayer* input)
{
    auto* layer = new qCPostFxRenderLayer;
    pipeline.AddLayer(layer);
    layer->SetName(qCTStringRef<>(name));
    // The format goes in before SetupScaledPostFx, which creates the target's colour texture from
    // m_uTargetFormat.
    layer->m_uTargetFormat = desc.m_uTargetFormat;
    SetupScaledPostFx(*layer, view, scale, shader);
    if (input)
        layer->m_vpInputs.Append(input);
    return layer;
}

// Callers must cope with null: ApplySettings applies the section's caps only when one was found.
qCRenderApplicationSettingsSection* FindRenderSection()
{
    return qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>();
}
} // namespace

qSSsaoBlocDesc::qSSsaoBlocDesc() : m_oAoShader(g_oSsaoShader), m_oBlurShader(g_oSsaoBlurShader)
{
}

qSSsaoBlocDesc::qSSsaoBlocDesc(const qCTexturePtr& firstInput) : qSSsaoBlocDesc()
{
    m_oFirstInput = firstInput;
}

// ---------------------------------------------------------------------------------------------
// Settings

bool qCSsaoRenderBlocSettings::Serialize(qISerializer& s)
{
    if (!qIRenderPipelineSettings::Serialize(s))
        return false;
    // Saving writes the newest layout; loading follows the minor found in the data. A 1.2 stream,
    // for example, holds the mix but no cull distance, and m_fCullDistance then keeps the value it
    // had before the call.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // The count travels as an unsigned word. A count of -1 is written as 4294967295 and turns back
    // into -1 in the cast after reading.
    u32 count = u32(m_iKernelCount);
    if (!s.SerializeUInt(m_uKernelSeed, nullptr) || !s.SerializeUInt(m_uNoiseSeed, nullptr) ||
        !s.SerializeFloat(m_fPower, nullptr) || !s.SerializeFloat(m_fRadius, nullptr) ||
        !s.SerializeUInt(count, nullptr))
        return false;
    m_iKernelCount = i32(count);
    if (!s.SerializeFloat(m_fMinAngle, nullptr))
        return false;
    // The cull distance sits between the minimum angle and the blur radius in the stream, so this
    // test cannot be moved to the end with the mix.
    if (minor >= 3 && !s.SerializeFloat(m_fCullDistance, nullptr))
        return false;
    if (!s.SerializeFloat(m_fBlurRadius, nullptr))
        return false;
    return minor < 1 || s.SerializeFloat(m_fMix, nullptr);
}

void qCSsaoRenderBlocSettings::ResetToDefaults()
{
    // The constructor relies on this method for the first value of the members, as none has an
    // initialiser in the class; a new member needs a line here too.
    m_uKernelSeed = kDefaultKernelSeed;
    m_uNoiseSeed = kDefaultNoiseSeed;
    m_fPower = kDefaultPower;
    m_fRadius = kDefaultRadius;
    m_fMinAngle = kDefaultMinAngle;
    m_iKernelCount = kDefaultKernelCount;
    m_fBlurRadius = kDefaultBlurRadius;
    m_fMix = kDefaultMix;
    m_fCullDistance = kDefaultCullDistance;
    m_oColor = qCColor::Black;
}

void qCSsaoRenderBlocSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    // The cast is unchecked: other has to be a qCSsaoRenderBlocSettings.
    const auto& o = static_cast<const qCSsaoRenderBlocSettings&>(other);
    m_uKernelSeed = qLerpSettingsValue(m_uKernelSeed, o.m_uKernelSeed, t);
    m_uNoiseSeed = qLerpSettingsValue(m_uNoiseSeed, o.m_uNoiseSeed, t);
    // The count is stored unsigned: it blends as one.
    m_iKernelCount = i32(qLerpSettingsValue(u32(m_iKernelCount), u32(o.m_iKernelCount), t));
    m_fPower = qLerpSettingsValue(m_fPower, o.m_fPower, t);
    m_fRadius = qLerpSettingsValue(m_fRadius, o.m_fRadius, t);
    m_fMinAngle = qLerpSettingsValue(m_fMinAngle, o.m_fMinAngle, t);
    m_fBlurRadius = qLerpSettingsValue(m_fBlurRadius, o.m_fBlurRadius, t);
    m_fMix = qLerpSettingsValue(m_fMix, o.m_fMix, t);
    m_fCullDistance = qLerpSettingsValue(m_fCullDistance, o.m_fCullDistance, t);
    m_oColor.m_fR = qLerpSettingsValue(m_oColor.m_fR, o.m_oColor.m_fR, t);
    m_oColor.m_fG = qLerpSettingsValue(m_oColor.m_fG, o.m_oColor.m_fG, t);
    m_oColor.m_fB = qLerpSettingsValue(m_oColor.m_fB, o.m_oColor.m_fB, t);
    m_oColor.m_fA = qLerpSettingsValue(m_oColor.m_fA, o.m_oColor.m_fA, t);
}

// ---------------------------------------------------------------------------------------------
// Bloc

qCSsaoRenderBloc::qCSsaoRenderBloc() : m_pRenderSection(FindRenderSection()) {}

qCSsaoRenderBloc::~qCSsaoRenderBloc()
{
    m_oNoiseTexture.Release();
}

void qCSsaoRenderBloc::CreateLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* viewLayer,
                                    const qSSsaoBlocDesc& desc)
{
    // The layers form a chain in which each one lists the previous as its input: viewLayer,
    // occlusion, blur, then the copy when asked for.
    m_pAoLayer = NewSsaoLayer(pipeline, view, "Ssao PostFx", desc, desc.m_fScale, desc.m_oAoShader, viewLayer);
    m_pAoLayer->SetInputColorTexture(0, desc.m_oFirstInput);
    if (desc.m_bHasSecondInput)
        m_pAoLayer->SetInputColorTexture(1, desc.m_oSecondInput);
    m_pBlurLayer =
        NewSsaoLayer(pipeline, view, "Ssao Blur PostFx", desc, desc.m_fScale, desc.m_oBlurShader, m_pAoLayer);
    // The first input goes to slot 1 here, while the occlusion layer has it in slot 0.
    m_pBlurLayer->SetInputColorTexture(1, desc.m_oFirstInput);
    // Scale 1 brings the result back to the view's size: with m_fScale 0.5 and a 1920 x 1080 view,
    // occlusion and blur run at 960 x 540 and the copy at 1920 x 1080.
    if (desc.m_bWithCopyLayer)
        m_pCopyLayer = NewSsaoLayer(pipeline, view, "Ssao Copy PostFx", desc, 1.0f, g_oSsaoDirectCopyShader, m_pBlurLayer);
    for (qCPostFxRenderLayer* layer : {m_pAoLayer, m_pBlurLayer, m_pCopyLayer})
        if (layer)
        {
            layer->m_bClearWithColor = true;
            layer->m_cLayerClearColor = qCColor::White;
        }
}

void qCSsaoRenderBloc::CreateShaderParams()
{
    if (!m_pAoLayer || !m_pBlurLayer)
        return;
    // The values set below are starting points that hold until the first ApplySettings and
    // UpdateView replace them.
    qCShaderParamSet& ao = m_pAoLayer->m_oPixelParamSet;
    m_oViewParam.AddTo(ao, qCHashId("mView"_qs));
    m_oViewParam.Set(qCMatrix4::Identity);
    m_oNearFarParam.AddTo(ao, qCHashId("v2NearFar"_qs));
    m_oNearFarParam.Set(qCVec2(1.0f, 100.0f));
    m_oKernelCountParam.AddTo(ao, qCHashId("iKernelCount"_qs));
    m_oKernelCountParam.Set(16);
    m_oTanHalfFovParam.AddTo(ao, qCHashId("fTanHalfFov"_qs));
    m_oTanHalfFovParam.Set(1.0f);
    m_oPowerParam.AddTo(ao, qCHashId("fPower"_qs));
    m_oPowerParam.Set(1.0f);
    m_oRadiusParam.AddTo(ao, qCHashId("fRadius"_qs));
    m_oRadiusParam.Set(1.0f);
    m_oAspectRatioParam.AddTo(ao, qCHashId("fAspectRatio"_qs));
    m_oAspectRatioParam.Set(1.0f);
    // Room for kMaxKernel entries, the same limit GenerateKernel caps its count to, so its SetAt
    // calls stay within the array.
    m_pKernelParam = ao.AddVec3ArrayParam(qCHashId("av3Kernel"_qs), kMaxKernel);

    m_oNoiseTexture.Release();
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, m_oNoiseTexture);
    if (m_oNoiseTexture)
    {
        m_oNoiseTexture->Lock();
        m_oNoiseTexture->SetFormat(TextureFormat_RGBA8);
        m_oNoiseTexture->SetSize(qCUInt2(kNoiseSize, kNoiseSize));
        // Exact texel values, repeated across the target.
        m_oNoiseTexture->SetFilters(TextureFilter_Nearest, TextureFilter_Nearest);
        m_oNoiseTexture->DisableMips();
        m_oNoiseTexture->Unlock();
    }
    m_oNoiseTextureParam.AddTo(ao, qCHashId("uTexNoise"_qs));
    m_oNoiseTextureParam.Set(m_oNoiseTexture);
    m_oNoiseScaleParam.AddTo(ao, qCHashId("v2NoiseScale"_qs));
    m_oNoiseScaleParam.Set(qCVec2(1.0f, 1.0f));
    m_oCullDistanceParam.AddTo(ao, qCHashId("fCullDist"_qs));
    m_oCullDistanceParam.Set(50.0f);
    // The size has to be known before GenerateNoise, which derives the noise scale from it.
    if (m_pAoLayer->m_oTarget)
    {
        m_uTargetWidth = m_pAoLayer->m_oTarget->m_uWidth;
        m_uTargetHeight = m_pAoLayer->m_oTarget->m_uHeight;
    }
    GenerateNoise(0);
    // A full kernel with a minimum angle of 30 degrees (pi / 6). While the bloc is enabled this
    // also raises iKernelCount from the 16 set above to 32.
    GenerateKernel(0, 32, 0.5235988f);
    qCShaderParamSet& blur = m_pBlurLayer->m_oPixelParamSet;
    m_oBlurNearFarParam.AddTo(blur, qCHashId("v2NearFar"_qs));
    m_oBlurNearFarParam.Set(qCVec2(1.0f, 100.0f));
    m_oBlurRadiusParam.AddTo(blur, qCHashId("fRadius"_qs));
    m_oBlurRadiusParam.Set(1.0f);
}

void qCSsaoRenderBloc::ReleaseShaderParams()
{
    // The sets belong to the layers, so this has to run while the layers still exist.
    if (m_pAoLayer)
    {
        qCShaderParamSet& ao = m_pAoLayer->m_oPixelParamSet;
        m_oViewParam.RemoveFrom(ao);
        m_oNearFarParam.RemoveFrom(ao);
        m_oKernelCountParam.RemoveFrom(ao);
        m_oTanHalfFovParam.RemoveFrom(ao);
        m_oPowerParam.RemoveFrom(ao);
        m_oRadiusParam.RemoveFrom(ao);
        m_oAspectRatioParam.RemoveFrom(ao);
        if (m_pKernelParam)
            ao.RemoveParam(m_pKernelParam);
        // GenerateKernel tests this pointer, so clearing it keeps a later call from writing to the
        // removed parameter.
        m_pKernelParam = nullptr;
        m_oNoiseTextureParam.RemoveFrom(ao);
        m_oNoiseScaleParam.RemoveFrom(ao);
        m_oCullDistanceParam.RemoveFrom(ao);
    }
    if (m_pBlurLayer)
    {
        m_oBlurNearFarParam.RemoveFrom(m_pBlurLayer->m_oPixelParamSet);
        m_oBlurRadiusParam.RemoveFrom(m_pBlurLayer->m_oPixelParamSet);
    }
    m_oNoiseTexture.Release();
}

void qCSsaoRenderBloc::ComputeKernel(u32 seed, u32 count, f32 minAngle, qCTVector<qCVec3>& out)
{
    out.Clear();
    // The unsigned product wraps on overflow, so any seed is valid. The two draws per sample come
    // in a fixed order, angle phi before theta; swapping them would change the kernel of a given
    // seed.
    u32 state = seed * kRandomMultiplier + kRandomIncrement;
    for (u32 i = 0; i < count; ++i)
    {
        const f32 phi = f32(RandomStep(state)) * (1.0f / 32767.0f) * 2.0f * kPi;
        // Theta runs from minAngle to pi - minAngle, so z is at least s x sin(minAngle) and
        // samples keep off the surface plane. At 30 degrees, z is at least half the sample's
        // length.
        const f32 theta = f32(RandomStep(state)) * (1.0f / 32767.0f) * (kPi - 2.0f * minAngle) + minAngle;
        const f32 t = f32(i) / f32(count);
        // The length grows with the square of t from 0.1 towards 1, which crowds samples near the
        // centre. With 32 samples, number 0 gets 0.1, number 16 (t = 0.5) gets 0.325 and number 31
        // about 0.945.
        const f32 s = (1.0f - t * t) * 0.1f + t * t;
        out.Append(qCVec3(s * std::sin(phi) * std::cos(theta), s * std::cos(phi) * std::cos(theta), s * std::sin(theta)));
    }
}

void qCSsaoRenderBloc::GenerateKernel(u32 seed, i32 count, f32 minAngle)
{
    if (!m_bEnabled)
        return;
    // The sign is tested before the cast, since -1 as u32 would be 4294967295 and end up as 32
    // samples. Sample lengths depend on i / n, so the kernel is computed for the capped count, not
    // cut from a longer one.
    const u32 n = count < 1 ? 0u : std::min(u32(count), kMaxKernel);
    qCTVector<qCVec3> samples;
    ComputeKernel(seed, n, minAngle, samples);
    m_oKernelCountParam.Set(i32(n));
    if (m_pKernelParam)
    {
        // The used count never shrinks: SetAt keeps the larger one.
        for (u32 i = 0; i < n; ++i)
            m_pKernelParam->SetAt(i, samples[i]);
        m_pKernelParam->SetSet(true);
    }
}

void qCSsaoRenderBloc::ComputeNoise(u32 seed, u8 (&texels)[kNoiseSize * kNoiseSize * 4])
{
    u32 state = seed * kRandomMultiplier + kRandomIncrement;
    for (u32 i = 0; i < kNoiseSize * kNoiseSize; ++i)
    {
        f32 x = f32(RandomStep(state)) * (1.0f / 32767.0f) * 2.0f - 1.0f;
        f32 y = f32(RandomStep(state)) * (1.0f / 32767.0f) * 2.0f - 1.0f;
        const f32 squared = x * x + y * y;
        // A vector too short to normalise reliably is replaced by the x axis, which also avoids a
        // division by zero.
        if (squared > 3.0e-6f)
        {
            const f32 length = std::sqrt(squared);
            x /= length;
            y /= length;
        }
        else
        {
            x = 1.0f;
            y = 0.0f;
        }
        // Maps -1..1 to 0..255 and truncates: -1 gives 0, 0 gives 127 (from 127.5) and 1 gives
        // 255. The third component is a constant 0, hence 127.
        texels[4 * i + 0] = u8((x + 1.0f) * 0.5f * 255.0f);
        texels[4 * i + 1] = u8((y + 1.0f) * 0.5f * 255.0f);
        texels[4 * i + 2] = u8((0.0f + 1.0f) * 0.5f * 255.0f);
        texels[4 * i + 3] = 255;
    }
}

void qCSsaoRenderBloc::GenerateNoise(u32 seed)
{
    if (!m_bEnabled || !m_oNoiseTexture)
        return;
    u8 texels[kNoiseSize * kNoiseSize * 4];
    ComputeNoise(seed, texels);
    qCTexture& noise = *m_oNoiseTexture;
    noise.Lock();
    noise.SetSize(qCUInt2(kNoiseSize, kNoiseSize));
    if (u8* pixels = noise.GetPixelsForWrite(sizeof(texels), 4))
        std::copy(std::begin(texels), std::end(texels), pixels);
    noise.MarkDirty(2);
    noise.Unlock();
    m_oNoiseTextureParam.Set(m_oNoiseTexture);
    // The factor is 1 / kNoiseSize, so the pattern repeats every four pixels and one noise texel
    // covers one target pixel: a 960 x 540 target gives 240 x 135 repeats. A different kNoiseSize
    // needs a different factor.
    m_oNoiseScaleParam.Set(qCVec2(f32(m_uTargetWidth) * 0.25f, f32(m_uTargetHeight) * 0.25f));
}

void qCSsaoRenderBloc::UpdateView(const qCCamera& camera)
{
    if (!m_bEnabled)
        return;
    // The layer's target can be resized after creation. The noise scale has to follow, so the
    // noise is made again with the seed of the last ApplySettings.
    if (m_pAoLayer && m_pAoLayer->m_oTarget &&
        (m_pAoLayer->m_oTarget->m_uWidth != m_uTargetWidth || m_pAoLayer->m_oTarget->m_uHeight != m_uTargetHeight))
    {
        m_uTargetWidth = m_pAoLayer->m_oTarget->m_uWidth;
        m_uTargetHeight = m_pAoLayer->m_oTarget->m_uHeight;
        GenerateNoise(m_uNoiseSeed);
    }
    qCMatrix4 view;
    camera.GetViewMatrix(view);
    // The rotation only.
    view.m_af[3][0] = view.m_af[3][1] = view.m_af[3][2] = 0.0f;
    m_oViewParam.Set(view);
    const qCVec2 nearFar(camera.m_fNear, camera.m_fFar);
    m_oNearFarParam.Set(nearFar);
    m_oBlurNearFarParam.Set(nearFar);
    // The field of view is in degrees and the shader gets the tangent of half of it: 60 degrees
    // gives tan(30), about 0.577.
    m_oTanHalfFovParam.Set(std::tan(camera.m_fFov * 0.017453292f * 0.5f));
    // A target height of 0 gives a ratio of 1 instead of a division by zero.
    m_oAspectRatioParam.Set(m_uTargetHeight ? f32(m_uTargetWidth) / f32(m_uTargetHeight) : 1.0f);
}

void qCSsaoRenderBloc::ApplySettings(qIRenderPipelineSettings* settings)
{
    // Null and settings of another class are ignored, as the cast gives null for both.
    auto* s = dynamic_cast<qCSsaoRenderBlocSettings*>(settings);
    if (!s)
        return;
    f32 radius = s->m_fRadius;
    i32 count = s->m_iKernelCount;
    if (m_pRenderSection)
    {
        // The section's caps can lower a setting but not raise it: 16 samples under a cap of 8
        // become 8, under a cap of 24 they stay 16.
        radius = std::min(radius, m_pRenderSection->m_oSsaoDistanceCap.Get());
        count = std::min(count, i32(m_pRenderSection->m_oSsaoSampleCap.Get()));
    }
    m_oPowerParam.Set(s->m_fPower);
    m_oRadiusParam.Set(radius);
    m_oBlurRadiusParam.Set(s->m_fBlurRadius);
    m_oCullDistanceParam.Set(s->m_fCullDistance);
    GenerateKernel(s->m_uKernelSeed, count, s->m_fMinAngle);
    m_uNoiseSeed = s->m_uNoiseSeed;
    GenerateNoise(m_uNoiseSeed);
    // With m_bFollowSettings off, the bloc keeps its own enabled state whatever the settings say.
    if (m_bEnabled != s->GetActive() && m_bFollowSettings)
        SetEnabled(!m_bEnabled);
}

void qCSsaoRenderBloc::SetLayersActive(bool active)
{
    // Both pointers are null until CreateLayers has run, so an earlier call changes nothing.
    for (qCPostFxRenderLayer* layer : {m_pAoLayer, m_pBlurLayer})
        if (layer)
            layer->m_bActive = active;
}
