/*
 * Builds a glow from a chain of ever smaller post-effect layers: the input is downsampled level by
 * level, each level is blurred horizontally then vertically, and the blurred levels are summed by
 * combine passes from the largest down. BuildChain must run first, because InitParams attaches
 * blur parameters to the layers it stored, and ApplySettings and UpdateScreenSizeInfo then only
 * change values on them. Level and side share one index throughout, 2 * level + side, with side 0
 * horizontal and side 1 vertical. The settings class carries the tap count, threshold and mix that
 * are saved and blended.
 */
#include "render/pipeline/blocs/BloomRenderBloc.h"

#include "app/ApplicationSettings.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/RenderSettings.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/pipeline/blocs/GlowChain.h"
#include "resources/GlobalResourceRef.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The bloom's own references; the horizontal and vertical blurs hold one each.
qCTGlobalResourceRef<qCShader> g_oBloomDownSampleShader("shaders"_qs, "16bBloomDownSample.px.ot"_qs);
// Both blur references name the same shader; the passes differ only in the v2Direction value
// InitParams gives them.
qCTGlobalResourceRef<qCShader> g_oBloomHorizontalBlurShader("shaders"_qs, "Directional_Gaussian_Blur.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oBloomVerticalBlurShader("shaders"_qs, "Directional_Gaussian_Blur.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oBloomCombineShader("shaders"_qs, "IbCombinePass16.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oBloomFinalCombineShader("shaders"_qs, "IbFinalCombine16.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oBloomFinalCombineAlphaShader("shaders"_qs, "IbFinalCombine16Alpha.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oBloomDirectCopyShader("shaders"_qs, "DirectCopy.px.ot"_qs);
// Has to stay below the references it is built from, since globals in one source file are
// initialised in order of definition.
const qSGlowChainShaders kBloomShaders{g_oBloomDownSampleShader, g_oBloomHorizontalBlurShader,
                                       g_oBloomVerticalBlurShader,  g_oBloomCombineShader,
                                       g_oBloomFinalCombineShader,  g_oBloomFinalCombineAlphaShader};
} // namespace

Q_META_CLASS_REGISTER(qCBloomRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Bloom Settings"_qs);
    metaClass->SetVersion(1, 0);
})

bool qCBloomRenderBlocSettings::Serialize(qISerializer& s)
{
    // This order is the stored layout: base fields, tap count, glow mix, threshold. Reordering it
    // would misread existing data. The first failing step stops the rest.
    return qIRenderPipelineSettings::Serialize(s) && s.SerializeUInt(m_uTapCount, nullptr) &&
           s.SerializeFloat(m_fGlowMix, nullptr) && s.SerializeFloat(m_fThreshold, nullptr);
}

void qCBloomRenderBlocSettings::ResetToDefaults()
{
    m_uTapCount = kDefaultTapCount;
    m_fThreshold = kDefaultThreshold;
    m_fGlowMix = kDefaultGlowMix;
}

// The cast is unchecked, so other must be a qCBloomRenderBlocSettings.
void qCBloomRenderBlocSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    const auto& o = static_cast<const qCBloomRenderBlocSettings&>(other);
    m_uTapCount = qLerpSettingsValue(m_uTapCount, o.m_uTapCount, t);
    m_fThreshold = qLerpSettingsValue(m_fThreshold, o.m_fThreshold, t);
    m_fGlowMix = qLerpSettingsValue(m_fGlowMix, o.m_fGlowMix, t);
}

void qCBloomRenderBlocSettings::Check(u32 pass, const qCTStringRef<>& objectName,
                                      qCTVector<qCTString<>>& warnings) const
{
    // Warns once per object, on pass 0, and only for active settings. A threshold of exactly 1 is
    // accepted, and the negated comparison also lets NaN through without a warning.
    if (pass != 0 || !GetActive() || !(m_fThreshold > 1.0f))
        return;
    qCTString<> text;
    text.Append("BloomRenderBlocSettings "_qs);
    text.Append(objectName);
    char value[32];
    std::snprintf(value, sizeof(value), "%g", double(m_fThreshold));
    text.Append(" have an extract threshold of "_qs);
    text.Append(qCTStringRef<>(value));
    text.Append(", it should not be superior to 1, or it shoud be disabled"_qs);
    warnings.Append(text);
}

// Fills one side of a Gaussian, centre first, with neighbouring taps merged in pairs so that one
// filtered fetch between two texels can stand for both. An odd n gives (n + 1) / 2 entries; an
// even n loses its last tap, which has no partner. For n = 5 the entries are the centre, taps 1
// and 2, and taps 3 and 4. Zero leaves both arrays empty.
void ComputeBloomKernel(u32 n, qCTVector<f32>& weights, qCTVector<f32>& offsets)
{
    weights.Clear();
    offsets.Clear();
    if (n == 0)
        return;
    // The last tap lies just under six sigma out, so the exponent stays above -18 and no weight
    // underflows to zero. The division by c below relies on that.
    const f32 sigma = f32(n) / 6.0f;
    const f32 d = 2.0f * sigma * sigma;
    const f32 norm = 1.0f / std::sqrt(3.14159265f * d);
    qCTVector<f32> w;
    for (u32 t = 0; t < n; ++t)
        w.Append(std::exp(-f32(t * t) / d) * norm);
    weights.Append(w[0]);
    offsets.Append(0.0f);
    for (u32 t = 1; t + 1 < n; t += 2)
    {
        const f32 c = w[t] + w[t + 1];
        weights.Append(c);
        // The offset is the weighted mean of the two positions. With n = 5, taps 1 and 2 weigh
        // about 0.233 and 0.027, giving one entry of weight 0.26 at offset 1.10.
        offsets.Append((f32(t) * w[t] + f32(t + 1) * w[t + 1]) / c);
    }
}

namespace
{
void ClearBlack(qCPostFxRenderLayer* layer)
{
    layer->m_bClearWithColor = true;
    layer->m_cLayerClearColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
}
} // namespace

qCBloomRenderBloc::qCBloomRenderBloc()
    : m_pRenderSettings(qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>())
{
}

// Returns the layer holding the finished glow, also kept in m_pOutputLayer. The result is null
// when no level fits and no final combine is requested.
qCPostFxRenderLayer* qCBloomRenderBloc::BuildChain(qCRenderPipeline& pipeline, qIRenderLayer* input,
                                                   const qCResourceRef& brightPass, qCRenderView& view,
                                                   u32 targetFormat, bool finalCombineShader)
{
    m_bKernelDirty = false;
    m_pPipeline = &pipeline;
    const u32 vw = view.m_pTarget ? view.m_pTarget->m_uWidth : 0;
    const u32 vh = view.m_pTarget ? view.m_pTarget->m_uHeight : 0;
    const u32 maxLevels = std::min(m_uMaxLevels, kMaxLevels);
    // Level i is at the bloc's scale halved i times.
    const qSGlowChainBuilder chain{pipeline, targetFormat,
                                   [&](qCPostFxRenderLayer& layer, u32 level, const qCResourceRef& shader) {
                                       SetupScaledPostFx(layer, view, std::ldexp(m_fScale, -i32(level)), shader);
                                   },
                                   kBloomShaders};
    f32 s = m_fScale;
    qIRenderLayer* previous = input;
    u32 level = 0;
    // Stops before a level would be under 4 pixels on either side. A 1920x1080 view at scale 0.5
    // starts at 540 rows and reaches 4.2 at the eighth level, so eight levels fit if maxLevels
    // allows. A view without a target counts as 0x0 and gets none.
    while (s * f32(vw) >= 4.0f && s * f32(vh) >= 4.0f && level < maxLevels)
    {
        qCPostFxRenderLayer* layer = chain.AddDownSample(level, previous, brightPass, m_fThreshold, m_pThresholdParam);
        ClearBlack(layer);
        m_apDownSampleLayers[level] = layer;
        previous = layer;
        s *= 0.5f;
        ++level;
    }
    m_uLevelCount = level;

    qCPostFxRenderLayer* output = nullptr;
    // Runs after all downsamples exist, since AddBlurs receives the whole array. Level 0 has
    // nothing to add to, so its vertical blur is the first output; from level 1 on, a combine adds
    // the level's blur to the running output. m_apCombineLayers[0] is therefore not written here.
    for (u32 j = 0; j < m_uLevelCount; ++j)
    {
        chain.AddBlurs(j, m_apDownSampleLayers, m_uLevelCount, true, m_apHorizontalBlurLayers[j],
                       m_apVerticalBlurLayers[j]);
        if (output)
            output = m_apCombineLayers[j] = chain.AddCombine(j, output, m_apVerticalBlurLayers[j], m_apPassWeightParams[j]);
        else
            output = m_apVerticalBlurLayers[j];
        ClearBlack(output);
    }

    // The final combine takes the chain's original input together with the summed glow and becomes
    // the output layer, which SetScale and SetAlphaOutput then act on.
    if (m_bFinalCombine)
        output = m_pFinalCombineLayer =
            chain.AddFinalCombine("Bloom/FinalCombine16", input, output, finalCombineShader, m_bAlphaOutput);
    m_pOutputLayer = output;
    if (output)
        ClearBlack(output);
    return output;
}

void qCBloomRenderBloc::InitParams()
{
    for (u32 level = 0; level < m_uLevelCount; ++level)
        for (u32 side = 0; side < 2; ++side)
        {
            const u32 index = 2 * level + side;
            qCPostFxRenderLayer* layer = BlurOf(index);
            if (!layer)
                continue;
            qCShaderParamSet& set = layer->m_oPixelParamSet;
            m_aoDirectionParams[index].AddTo(set, qCHashId("v2Direction"_qs));
            m_aoDirectionParams[index].Set(side ? qCVec2(0.0f, 1.0f) : qCVec2(1.0f, 0.0f));
            m_aoScreenSizeInfoParams[index].AddTo(set, qCHashId("v2ScreenSizeInfo"_qs));
            // Placeholder until UpdateScreenSizeInfo writes the real texel size.
            m_aoScreenSizeInfoParams[index].Set(qCVec2(1.0f, 1.0f));
            m_aoKernelCountParams[index].AddTo(set, qCHashId("uBlurKernelCount"_qs));
            m_aoKernelCountParams[index].Set(1);
            m_apBlurWeightsParams[index] = set.AddFloatArrayParam(qCHashId("avBlurWeights"_qs), kKernelCapacity);
            m_apBlurOffsetsParams[index] = set.AddFloatArrayParam(qCHashId("avBlurOffsets"_qs), kKernelCapacity);
        }
    // Gives the arrays a small starting kernel: 2 taps at level 0, then 3, 5 and 9, until
    // ApplySettings supplies the real count. Has no effect while the bloc is disabled.
    RebuildKernel(2);
}

// Must run while the layers are still alive, as the parameters are taken out of their sets. It
// walks all kMaxLevels slots and skips empty ones, so it does not depend on m_uLevelCount.
void qCBloomRenderBloc::ReleaseParams()
{
    for (u32 level = 0; level < kMaxLevels; ++level)
    {
        for (u32 side = 0; side < 2; ++side)
        {
            const u32 index = 2 * level + side;
            qCPostFxRenderLayer* layer = BlurOf(index);
            if (!layer)
                continue;
            m_aoDirectionParams[index].RemoveFrom(layer->m_oPixelParamSet);
            m_aoScreenSizeInfoParams[index].RemoveFrom(layer->m_oPixelParamSet);
            m_aoKernelCountParams[index].RemoveFrom(layer->m_oPixelParamSet);
        }
        for (u32 side = 0; side < 2; ++side)
        {
            const u32 index = 2 * level + side;
            qCPostFxRenderLayer* layer = BlurOf(index);
            if (layer && m_apBlurOffsetsParams[index])
                layer->m_oPixelParamSet.RemoveParam(m_apBlurOffsetsParams[index]);
            if (layer && m_apBlurWeightsParams[index])
                layer->m_oPixelParamSet.RemoveParam(m_apBlurWeightsParams[index]);
            // Cleared even without a layer, so that RebuildKernel's null tests skip these arrays
            // afterwards.
            m_apBlurOffsetsParams[index] = nullptr;
            m_apBlurWeightsParams[index] = nullptr;
        }
    }
}

// Writes the kernel of n taps at level 0 and a wider one at each smaller level, the same for both
// directions.
void qCBloomRenderBloc::RebuildKernel(u32 n)
{
    if (!m_bEnabled)
        return;
    for (u32 level = 0; level < m_uLevelCount; ++level)
    {
        qCTVector<f32> weights, offsets;
        // The arrays hold 128 paired taps: more taps than fill them are never computed.
        ComputeBloomKernel(std::min(n, 2 * kKernelCapacity - 1), weights, offsets);
        const u32 m = std::min(weights.GetCount(), kKernelCapacity);
        for (u32 side = 0; side < 2; ++side)
        {
            const u32 index = 2 * level + side;
            for (u32 i = 0; i < m; ++i)
            {
                if (m_apBlurWeightsParams[index])
                    m_apBlurWeightsParams[index]->SetAt(i, weights[i]);
                if (m_apBlurOffsetsParams[index])
                    m_apBlurOffsetsParams[index]->SetAt(i, offsets[i]);
            }
            // The shader count is the number of merged entries, not of taps: 9 taps give 5.
            m_aoKernelCountParams[index].Set(i32(m));
        }
        // Grows from the unclamped count and truncates: 9 taps become 16, then 28, then 50.
        n = u32(i64(f32(n) * 1.8f));
    }
}

// Every blur level receives the texel size of level 0, for example 1/960 and 1/540 for a 960x540
// target. The values are copies, so this has to run again after that target changes size. A zero
// dimension yields 0 instead of a division by zero.
void qCBloomRenderBloc::UpdateScreenSizeInfo()
{
    if (!m_bEnabled || m_uLevelCount == 0 || !m_apDownSampleLayers[0] || !m_apDownSampleLayers[0]->m_oTarget)
        return;
    const qCRenderTarget& target = *m_apDownSampleLayers[0]->m_oTarget;
    const qCVec2 info(target.m_uWidth ? 1.0f / f32(target.m_uWidth) : 0.0f,
                      target.m_uHeight ? 1.0f / f32(target.m_uHeight) : 0.0f);
    for (u32 index = 0; index < 2 * m_uLevelCount; ++index)
        m_aoScreenSizeInfoParams[index].Set(info);
}

// x multiplies the unchanged m_fScale, so repeated calls do not accumulate. With m_fScale and x
// both 0.5, the output and level 0 get 0.25 and level 1 gets 0.125.
void qCBloomRenderBloc::SetScale(f32 x)
{
    // Only the output follows: the other combines keep their own scale.
    if (m_pOutputLayer)
        m_pOutputLayer->m_fSizeScale = x * m_fScale;
    f32 level = m_fScale;
    for (u32 i = 0; i < m_uLevelCount; ++i)
    {
        for (qCPostFxRenderLayer* layer : {m_apDownSampleLayers[i], BlurOf(2 * i), BlurOf(2 * i + 1)})
            if (layer)
                layer->m_fSizeScale = level * x;
        level *= 0.5f;
    }
}

void qCBloomRenderBloc::SetAlphaOutput(bool on)
{
    SetGlowAlphaOutput(m_bAlphaOutput, on, m_pOutputLayer, m_apCombineLayers, m_apPassWeightParams, kMaxLevels,
                       kBloomShaders);
}

qCPostFxRenderLayer* qCBloomRenderBloc::BuildChainWithCopy(qCRenderPipeline& pipeline, qIRenderLayer* input,
                                                           qCRenderView& view)
{
    // The direct copy shader takes the place of a caller's bright-pass shader.
    return BuildChain(pipeline, input, g_oBloomDirectCopyShader, view, TextureFormat_RGBA16F, true);
}

// Null or settings of another class are ignored.
void qCBloomRenderBloc::ApplySettings(qIRenderPipelineSettings* settings)
{
    auto* s = dynamic_cast<qCBloomRenderBlocSettings*>(settings);
    if (!s)
        return;
    // Comes before the kernel update because RebuildKernel returns at once while the bloc is
    // disabled.
    if (m_bFollowSettings && m_bEnabled != s->GetActive())
        SetEnabled(s->GetActive());
    for (qCFloatShaderParam* weight : m_apPassWeightParams)
        if (weight)
            weight->SetValue(1.0f);
    const qCIntShaderParam* count = m_aoKernelCountParams[0].Get() ? static_cast<qCIntShaderParam*>(m_aoKernelCountParams[0].Get()) : nullptr;
    m_bKernelDirty = s->m_uTapCount != u32(count ? count->GetValue() : 0);
    u32 n = s->m_uTapCount;
    // The cap is raised to at least 0 before the unsigned conversion; a negative one would
    // otherwise wrap to a huge limit.
    if (m_pRenderSettings)
        n = std::min(n, u32(std::max(0, i32(m_pRenderSettings->m_oBloomTapCap.Get()))));
    // An odd count leaves every tap beside the centre with a partner in ComputeBloomKernel. A cap
    // of 8 thus ends as 9 taps, and a cap of 0 as 1.
    if (n % 2 == 0)
        ++n;
    if (m_bKernelDirty)
        RebuildKernel(n);
    if (m_pThresholdParam)
        m_pThresholdParam->SetValue(s->m_fThreshold);
}

// Covers all slots, so unused levels are skipped by the null test. m_pFinalCombineLayer is not in
// the list and keeps its state.
void qCBloomRenderBloc::SetLayersActive(bool active)
{
    for (u32 i = 0; i < kMaxLevels; ++i)
        for (qCPostFxRenderLayer* layer :
             {m_apDownSampleLayers[i], m_apCombineLayers[i], BlurOf(2 * i), BlurOf(2 * i + 1)})
            if (layer)
                layer->m_bActive = active;
}
