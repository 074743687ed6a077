#include "render/pipeline/blocs/BloomRenderBloc.h"

#include "app/ApplicationSettings.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/RenderSettings.h"
#include "render/RenderView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

Q_META_CLASS_REGISTER(qCBloomRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Bloom Settings"_qs);
    metaClass->SetVersion(1, 0);
})

bool qCBloomRenderBlocSettings::Serialize(qISerializer& s)
{
    return qIRenderPipelineSettings::Serialize(s) && s.SerializeUInt(m_uTapCount, nullptr) &&
           s.SerializeFloat(m_fGlowMix, nullptr) && s.SerializeFloat(m_fThreshold, nullptr);
}

void qCBloomRenderBlocSettings::ResetToDefaults()
{
    m_uTapCount = kDefaultTapCount;
    m_fThreshold = kDefaultThreshold;
    m_fGlowMix = kDefaultGlowMix;
}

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

void ComputeBloomKernel(u32 n, qCTVector<f32>& weights, qCTVector<f32>& offsets)
{
    weights.Clear();
    offsets.Clear();
    if (n == 0)
        return;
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
        offsets.Append((f32(t) * w[t] + f32(t + 1) * w[t + 1]) / c);
    }
}

namespace
{
qCPostFxRenderLayer* AddNamed(qCRenderPipeline& pipeline, qCPostFxRenderLayer* layer, const char* format, u32 index)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, index);
    pipeline.AddLayer(layer);
    layer->SetName(qCTStringRef<>(name));
    return layer;
}

void ClearBlack(qCPostFxRenderLayer* layer)
{
    layer->m_bClearWithColor = true;
    layer->m_cLayerClearColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void SetOutputFilter(qCPostFxRenderLayer* layer, u32 filter)
{
    if (qCTexture* texture = layer->GetOutputTexture())
    {
        texture->Lock();
        texture->SetFilters(filter, filter);
        texture->Unlock();
    }
}

qCFloatShaderParam* AddPassWeight(qCPostFxRenderLayer* layer, f32 value)
{
    if (!layer->m_oMaterial)
        return nullptr;
    qCFloatShaderParam* param = layer->m_oMaterial->m_oParams.AddFloatParam(qCHashId("_passWeight"_qs));
    param->SetValue(value);
    return param;
}
} // namespace

qCBloomRenderBloc::qCBloomRenderBloc()
    : m_pRenderSettings(qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>())
{
}

qCPostFxRenderLayer* qCBloomRenderBloc::BuildChain(qCRenderPipeline& pipeline, qIRenderLayer* input,
                                                   const qCResourceRef& brightPass, qCRenderView& view,
                                                   u32 targetFormat, bool finalCombineShader)
{
    m_bKernelDirty = false;
    m_pPipeline = &pipeline;
    const u32 vw = view.m_pTarget ? view.m_pTarget->m_uWidth : 0;
    const u32 vh = view.m_pTarget ? view.m_pTarget->m_uHeight : 0;
    const u32 maxLevels = std::min(m_uMaxLevels, kMaxLevels);
    f32 s = m_fScale;
    qIRenderLayer* previous = input;
    u32 level = 0;
    while (s * f32(vw) >= 4.0f && s * f32(vh) >= 4.0f && level < maxLevels)
    {
        qCPostFxRenderLayer* layer;
        if (level == 0)
        {
            layer = AddNamed(pipeline, new qCPostFxRenderLayer, "Ib/NormalizeSize_%u", 0);
            SetupScaledPostFx(*layer, view, s, brightPass);
            m_pThresholdParam = layer->m_oPixelParamSet.AddFloatParam(qCHashId("_threshold"_qs));
            m_pThresholdParam->SetValue(m_fThreshold);
        }
        else
        {
            layer = AddNamed(pipeline, new qCHalfSize, "Ib/DownSample16_%u", level);
            layer->m_uTargetFormat = targetFormat;
            SetupScaledPostFx(*layer, view, s, MakeShaderRef("16bBloomDownSample.px.ot"));
        }
        if (previous)
            layer->m_vpInputs.Append(previous);
        ClearBlack(layer);
        m_apDownSampleLayers[level] = layer;
        previous = layer;
        s *= 0.5f;
        ++level;
    }
    m_uLevelCount = level;

    f32 g = m_fScale;
    qCPostFxRenderLayer* output = nullptr;
    for (u32 j = 0; j < m_uLevelCount; ++j)
    {
        auto* hblur = static_cast<qCHorizontalBlurPostFx*>(AddNamed(pipeline, new qCHorizontalBlurPostFx, "glowHBlur%u", j));
        hblur->m_uTargetFormat = targetFormat;
        SetupScaledPostFx(*hblur, view, g, MakeShaderRef("Directional_Gaussian_Blur.px.ot"));
        SetOutputFilter(hblur, TextureFilter_Nearest);
        hblur->m_vpInputs.Append(m_apDownSampleLayers[j]);
        if (j + 1 < m_uLevelCount)
            hblur->m_vpInputs.Append(m_apDownSampleLayers[m_uLevelCount - 1]);
        m_apHorizontalBlurLayers[j] = hblur;

        auto* vblur = static_cast<qCVerticalBlurPostFx*>(AddNamed(pipeline, new qCVerticalBlurPostFx, "glowVBlur%u", j));
        vblur->m_uTargetFormat = targetFormat;
        SetupScaledPostFx(*vblur, view, g, MakeShaderRef("Directional_Gaussian_Blur.px.ot"));
        SetOutputFilter(vblur, TextureFilter_Nearest);
        vblur->m_vpInputs.Append(hblur);
        m_apVerticalBlurLayers[j] = vblur;

        if (output)
        {
            qCPostFxRenderLayer* combine = AddNamed(pipeline, new qCPostFxRenderLayer, "Ib/CombinePass16_%u", j);
            combine->m_uTargetFormat = targetFormat;
            SetupScaledPostFx(*combine, view, m_fScale, MakeShaderRef("IbCombinePass16.px.ot"));
            const f32 weight = f32(j + 1) * f32(j + 1) * f32(j + 1) * 0.2f;
            m_apPassWeightParams[j] = AddPassWeight(combine, weight);
            combine->m_vpInputs.Append(output);
            combine->m_vpInputs.Append(vblur);
            m_apCombineLayers[j] = combine;
            output = combine;
        }
        else
            output = vblur;
        ClearBlack(output);
        g *= 0.5f;
    }

    if (m_bFinalCombine)
    {
        qCPostFxRenderLayer* combine = AddNamed(pipeline, new qCPostFxRenderLayer, "Bloom/FinalCombine16", 0);
        combine->m_uTargetFormat = targetFormat;
        const char* shader = finalCombineShader
                                 ? (m_bAlphaOutput ? "IbFinalCombine16Alpha.px.ot" : "IbFinalCombine16.px.ot")
                                 : "IbCombinePass16.px.ot";
        SetupScaledPostFx(*combine, view, m_fScale, MakeShaderRef(shader));
        AddPassWeight(combine, 1.0f);
        if (input)
            combine->m_vpInputs.Append(input);
        if (output)
            combine->m_vpInputs.Append(output);
        m_pFinalCombineLayer = combine;
        output = combine;
    }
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
            m_aoScreenSizeInfoParams[index].Set(qCVec2(1.0f, 1.0f));
            m_aoKernelCountParams[index].AddTo(set, qCHashId("uBlurKernelCount"_qs));
            m_aoKernelCountParams[index].Set(1);
            m_apBlurWeightsParams[index] = set.AddFloatArrayParam(qCHashId("avBlurWeights"_qs), kKernelCapacity);
            m_apBlurOffsetsParams[index] = set.AddFloatArrayParam(qCHashId("avBlurOffsets"_qs), kKernelCapacity);
        }
    RebuildKernel(2);
}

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
            m_apBlurOffsetsParams[index] = nullptr;
            m_apBlurWeightsParams[index] = nullptr;
        }
    }
}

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
            m_aoKernelCountParams[index].Set(i32(m));
        }
        n = u32(i64(f32(n) * 1.8f));
    }
}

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

void qCBloomRenderBloc::SetScale(f32 x)
{
    if (m_pOutputLayer)
        m_pOutputLayer->m_fSizeScale = x * m_fScale;
    f32 level = m_fScale;
    for (u32 i = 0; i < m_uLevelCount; ++i)
    {
        for (qCPostFxRenderLayer* layer : {m_apDownSampleLayers[i], m_apHorizontalBlurLayers[i], m_apVerticalBlurLayers[i]})
            if (layer)
                layer->m_fSizeScale = level * x;
        level *= 0.5f;
    }
}

void qCBloomRenderBloc::SetAlphaOutput(bool on)
{
    if (on == m_bAlphaOutput)
        return;
    m_bAlphaOutput = on;
    if (!m_pOutputLayer)
        return;
    // The new shader comes with a new material: move the output's pass weight over to it, so the
    // glow stays and no pointer to the old material's parameter is kept.
    qCFloatShaderParam* old = m_pOutputLayer->m_oMaterial ? dynamic_cast<qCFloatShaderParam*>(
                                                                 m_pOutputLayer->m_oMaterial->m_oParams.FindParam(qCHashId("_passWeight"_qs)))
                                                           : nullptr;
    const bool hadWeight = old != nullptr;
    const f32 weight = old ? old->GetValue() : 0.0f;
    m_pOutputLayer->SetShader(MakeShaderRef(on ? "IbFinalCombine16Alpha.px.ot" : "IbFinalCombine16.px.ot"));
    qCFloatShaderParam* moved = hadWeight ? AddPassWeight(m_pOutputLayer, weight) : nullptr;
    for (u32 j = 0; j < kMaxLevels; ++j)
        if (m_apCombineLayers[j] == m_pOutputLayer)
            m_apPassWeightParams[j] = moved;
}

void qCBloomRenderBloc::ApplySettings(qIRenderPipelineSettings* settings)
{
    auto* s = dynamic_cast<qCBloomRenderBlocSettings*>(settings);
    if (!s)
        return;
    if (m_bFollowSettings && m_bEnabled != s->GetActive())
        SetEnabled(s->GetActive());
    for (qCFloatShaderParam* weight : m_apPassWeightParams)
        if (weight)
            weight->SetValue(1.0f);
    const qCIntShaderParam* count = m_aoKernelCountParams[0].Get() ? static_cast<qCIntShaderParam*>(m_aoKernelCountParams[0].Get()) : nullptr;
    m_bKernelDirty = s->m_uTapCount != u32(count ? count->GetValue() : 0);
    u32 n = s->m_uTapCount;
    if (m_pRenderSettings)
        n = std::min(n, u32(std::max(0, i32(m_pRenderSettings->m_oBloomTapCap.Get()))));
    if (n % 2 == 0)
        ++n;
    if (m_bKernelDirty)
        RebuildKernel(n);
    if (m_pThresholdParam)
        m_pThresholdParam->SetValue(s->m_fThreshold);
}

void qCBloomRenderBloc::SetLayersActive(bool active)
{
    for (u32 i = 0; i < kMaxLevels; ++i)
        for (qCPostFxRenderLayer* layer :
             {m_apDownSampleLayers[i], m_apCombineLayers[i], m_apHorizontalBlurLayers[i], m_apVerticalBlurLayers[i]})
            if (layer)
                layer->m_bActive = active;
}
