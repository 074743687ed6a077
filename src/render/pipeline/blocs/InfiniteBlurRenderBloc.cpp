#include "render/pipeline/blocs/InfiniteBlurRenderBloc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/RenderView.h"

#include <cmath>
#include <cstdio>

Q_META_CLASS_REGISTER(qCInfiniteBlurRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          auto* metaClass = static_cast<qCMetaClass*>(meta);
                          metaClass->SetLabel("Infinite Blur Settings"_qs);
                          metaClass->SetVersion(1, qCInfiniteBlurRenderBlocSettings::kVersionMinor);
                      })

bool qCInfiniteBlurRenderBlocSettings::Serialize(qISerializer& s)
{
    if (!qIRenderPipelineSettings::Serialize(s))
        return false;
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeFloat(m_fPassWeightOffset, nullptr) || !s.SerializeFloat(m_fPassWeightExponent, nullptr) ||
        !s.SerializeFloat(m_fPassWeightScale, nullptr))
        return false;
    if (minor >= 1 && !s.SerializeFloat(m_fExtra, nullptr))
        return false;
    return minor < 2 || s.SerializeFloat(m_fThreshold, nullptr);
}

void qCInfiniteBlurRenderBlocSettings::ResetToDefaults()
{
    m_fPassWeightOffset = kDefaultPassWeightOffset;
    m_fPassWeightExponent = kDefaultPassWeightExponent;
    m_fPassWeightScale = kDefaultPassWeightScale;
    m_fThreshold = kDefaultThreshold;
    m_fExtra = kDefaultExtra;
}

void qCInfiniteBlurRenderBlocSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    const auto& o = static_cast<const qCInfiniteBlurRenderBlocSettings&>(other);
    m_fPassWeightOffset = qLerpSettingsValue(m_fPassWeightOffset, o.m_fPassWeightOffset, t);
    m_fPassWeightExponent = qLerpSettingsValue(m_fPassWeightExponent, o.m_fPassWeightExponent, t);
    m_fPassWeightScale = qLerpSettingsValue(m_fPassWeightScale, o.m_fPassWeightScale, t);
    m_fThreshold = qLerpSettingsValue(m_fThreshold, o.m_fThreshold, t);
    m_fExtra = qLerpSettingsValue(m_fExtra, o.m_fExtra, t);
}

namespace
{
template <class T>
T* AddNamed(qCRenderPipeline& pipeline, T* layer, const char* format, u32 index)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, index);
    pipeline.AddLayer(layer);
    layer->SetName(qCTStringRef<>(name));
    return layer;
}

void SetIbOutputFilter(qCPostFxRenderLayer* layer, u32 filter)
{
    if (qCTexture* texture = layer->GetOutputTexture())
    {
        texture->Lock();
        texture->SetFilters(filter, filter);
        texture->Unlock();
    }
}

qCFloatShaderParam* AddIbPassWeight(qCPostFxRenderLayer* layer, f32 value)
{
    if (!layer->m_oMaterial)
        return nullptr;
    qCFloatShaderParam* param = layer->m_oMaterial->m_oParams.AddFloatParam(qCHashId("_passWeight"_qs));
    param->SetValue(value);
    return param;
}
} // namespace

qCPostFxRenderLayer* qCInfiniteBlurRenderBloc::BuildChain(qCRenderPipeline& pipeline, qIRenderLayer* input,
                                                          const qCResourceRef& brightPass, qCRenderView& view,
                                                          u32 targetFormat, bool finalCombineShader)
{
    m_pPipeline = &pipeline;
    const u32 vw = view.m_pTarget ? view.m_pTarget->m_uWidth : 0;
    const u32 vh = view.m_pTarget ? view.m_pTarget->m_uHeight : 0;
    if (vw == 0 || vh == 0)
        return m_pOutputLayer = nullptr;
    // Scales of the view size that give half the reference resolution whatever the view's size.
    f32 sx = f32(m_uReferenceWidth) / f32(vw) * 0.5f;
    f32 sy = f32(m_uReferenceHeight) / f32(vh) * 0.5f;
    const u32 maxLevels = m_uMaxLevels < kMaxLevels ? m_uMaxLevels : kMaxLevels;
    u32 sizes[kMaxLevels][2] = {};
    qIRenderLayer* previous = input;
    u32 level = 0;
    while (sx * f32(vw) >= 4.0f && sy * f32(vh) >= 4.0f && level < maxLevels)
    {
        const u32 w = u32(sx * f32(vw));
        const u32 h = u32(sy * f32(vh));
        sizes[level][0] = w;
        sizes[level][1] = h;
        qCPostFxRenderLayer* layer;
        if (level == 0)
        {
            layer = AddNamed(pipeline, new qCPostFxRenderLayer, "Ib/NormalizeSize_%u", 0);
            layer->CreateTargetWithShader(w, h, brightPass);
            m_pThresholdParam = layer->m_oPixelParamSet.AddFloatParam(qCHashId("_threshold"_qs));
            m_pThresholdParam->SetValue(m_fThreshold);
        }
        else
        {
            layer = AddNamed(pipeline, new qCHalfSize, "Ib/DownSample16_%u", level);
            layer->m_uTargetFormat = targetFormat;
            layer->CreateTargetWithShader(w, h, MakeShaderRef("IbDownSample16.px.ot"));
        }
        if (previous)
            layer->m_vpInputs.Append(previous);
        m_apDownSampleLayers[level] = layer;
        previous = layer;
        sx *= 0.5f;
        sy *= 0.5f;
        ++level;
    }
    m_uLevelCount = level;

    qCPostFxRenderLayer* output = nullptr;
    for (u32 j = 0; j < m_uLevelCount; ++j)
    {
        auto* hblur = AddNamed(pipeline, new qCHorizontalBlurPostFx, "glowHBlur%u", j);
        hblur->m_uTargetFormat = targetFormat;
        hblur->CreateTargetWithShader(sizes[j][0], sizes[j][1], MakeShaderRef("IbHorizontalBlurFx.px.ot"));
        hblur->m_vpInputs.Append(m_apDownSampleLayers[j]);
        if (j + 1 < m_uLevelCount)
            hblur->m_vpInputs.Append(m_apDownSampleLayers[m_uLevelCount - 1]);
        m_apHorizontalBlurLayers[j] = hblur;

        auto* vblur = AddNamed(pipeline, new qCVerticalBlurPostFx, "glowVBlur%u", j);
        vblur->m_uTargetFormat = targetFormat;
        vblur->CreateTargetWithShader(sizes[j][0], sizes[j][1], MakeShaderRef("IbVerticalBlurFx.px.ot"));
        vblur->m_vpInputs.Append(hblur);
        m_apVerticalBlurLayers[j] = vblur;
        if (j <= 5)
        {
            SetIbOutputFilter(hblur, TextureFilter_Nearest);
            SetIbOutputFilter(vblur, TextureFilter_Nearest);
        }

        if (output)
        {
            auto* combine = AddNamed(pipeline, new qCPostFxRenderLayer, "Ib/CombinePass16_%u", j);
            combine->m_uTargetFormat = targetFormat;
            combine->CreateTargetWithShader(sizes[0][0], sizes[0][1], MakeShaderRef("IbCombinePass16.px.ot"));
            const f32 n = f32(j + 1);
            m_apPassWeightParams[j] = AddIbPassWeight(combine, n * n * n * 0.2f);
            combine->m_vpInputs.Append(output);
            combine->m_vpInputs.Append(vblur);
            m_apCombineLayers[j] = combine;
            output = combine;
        }
        else
            output = vblur;
    }

    if (m_bFinalCombine)
    {
        auto* combine = AddNamed(pipeline, new qCPostFxRenderLayer, "Ib/FinalCombine16", 0);
        combine->m_uTargetFormat = targetFormat;
        const char* shader = finalCombineShader
                                 ? (m_bAlphaOutput ? "IbFinalCombine16Alpha.px.ot" : "IbFinalCombine16.px.ot")
                                 : "IbCombinePass16.px.ot";
        combine->CreateTargetWithShader(sizes[0][0], sizes[0][1], MakeShaderRef(shader));
        AddIbPassWeight(combine, 1.0f);
        if (input)
            combine->m_vpInputs.Append(input);
        if (output)
            combine->m_vpInputs.Append(output);
        output = combine;
    }
    m_pOutputLayer = output;
    return output;
}

void qCInfiniteBlurRenderBloc::SetAlphaOutput(bool on)
{
    if (on == m_bAlphaOutput)
        return;
    m_bAlphaOutput = on;
    if (!m_pOutputLayer)
        return;
    // The new shader comes with a new material: the output's pass weight moves over to it, so that
    // the glow stays and no pointer to the old material's parameter is kept.
    qCFloatShaderParam* old = m_pOutputLayer->m_oMaterial ? dynamic_cast<qCFloatShaderParam*>(
                                                                 m_pOutputLayer->m_oMaterial->m_oParams.FindParam(qCHashId("_passWeight"_qs)))
                                                           : nullptr;
    const bool hadWeight = old != nullptr;
    const f32 weight = old ? old->GetValue() : 0.0f;
    m_pOutputLayer->SetShader(MakeShaderRef(on ? "IbFinalCombine16Alpha.px.ot" : "IbFinalCombine16.px.ot"));
    qCFloatShaderParam* moved = hadWeight ? AddIbPassWeight(m_pOutputLayer, weight) : nullptr;
    for (u32 j = 0; j < kMaxLevels; ++j)
        if (m_apCombineLayers[j] == m_pOutputLayer)
            m_apPassWeightParams[j] = moved;
}

void qCInfiniteBlurRenderBloc::ApplySettings(qIRenderPipelineSettings* settings)
{
    auto* s = dynamic_cast<qCInfiniteBlurRenderBlocSettings*>(settings);
    if (!s)
        return;
    m_fPassWeightOffset = s->m_fPassWeightOffset;
    m_fPassWeightExponent = s->m_fPassWeightExponent;
    m_fPassWeightScale = s->m_fPassWeightScale;
    for (u32 i = 1; i < m_uLevelCount; ++i)
        if (m_apPassWeightParams[i])
            m_apPassWeightParams[i]->SetValue(std::pow(f32(i) + m_fPassWeightOffset, m_fPassWeightExponent) *
                                              m_fPassWeightScale);
    if (m_pThresholdParam)
        m_pThresholdParam->SetValue(s->m_fThreshold);
}
