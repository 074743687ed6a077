// Infinite blur: the bloom chain with up to seven levels sized from a fixed reference resolution,
// 9-tap blurs and combine weights that follow a power law.
#pragma once

#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"

class qCInfiniteBlurRenderBlocSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCInfiniteBlurRenderBlocSettings, 0x0F4DAD9Cu)

public:
    static constexpr u16 kVersionMinor = 2;
    static constexpr f32 kDefaultPassWeightOffset = 3.0f;
    static constexpr f32 kDefaultPassWeightExponent = 1.0f;
    static constexpr f32 kDefaultPassWeightScale = 1.0f;
    static constexpr f32 kDefaultThreshold = 10.0f;
    static constexpr f32 kDefaultExtra = 0.0f;

    // Header, offset, exponent, scale, then the extra value (1.1 on) and the threshold (1.2 on).
    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;

    f32 m_fPassWeightOffset = kDefaultPassWeightOffset;
    f32 m_fPassWeightExponent = kDefaultPassWeightExponent;
    f32 m_fPassWeightScale = kDefaultPassWeightScale;
    f32 m_fThreshold = kDefaultThreshold;
    // Stored and blended; nothing reads it.
    f32 m_fExtra = kDefaultExtra;
};

class qCInfiniteBlurRenderBloc : public qIRenderPipelineBloc
{
public:
    static constexpr u32 kMaxLevels = 7;

    // The chain behind input; returns the output layer (null when the reference size leaves no
    // level and there is no final combine).
    qCPostFxRenderLayer* BuildChain(qCRenderPipeline& pipeline, qIRenderLayer* input, const qCResourceRef& brightPass,
                                    qCRenderView& view, u32 targetFormat, bool finalCombineShader);
    qCPostFxRenderLayer* BuildChain(qCRenderPipeline& pipeline, qIRenderLayer* input, const qCResourceRef& brightPass,
                                    qCRenderView& view)
    {
        return BuildChain(pipeline, input, brightPass, view, TextureFormat_RGBA16F, false);
    }
    qCPostFxRenderLayer* BuildChainWithCopy(qCRenderPipeline& pipeline, qIRenderLayer* input, qCRenderView& view);
    void SetAlphaOutput(bool on);

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pOutputLayer; }
    // Combine i takes pow(i + offset, exponent) x scale; the threshold follows. Never switches the bloc.
    void ApplySettings(qIRenderPipelineSettings* settings) override;
    void OnEnable() override {}
    void OnDisable() override {}

    f32 m_fPassWeightOffset = 3.0f;
    f32 m_fPassWeightExponent = 1.0f;
    f32 m_fPassWeightScale = 1.0f;
    f32 m_fThreshold = 1.0f;
    qCFloatShaderParam* m_pThresholdParam = nullptr;
    u32 m_uReferenceWidth = 1920;
    u32 m_uReferenceHeight = 1080;
    bool m_bAlphaOutput = false;
    bool m_bFinalCombine = false;
    u32 m_uMaxLevels = kMaxLevels;
    u32 m_uLevelCount = 0;
    qCPostFxRenderLayer* m_apDownSampleLayers[kMaxLevels] = {};
    qCPostFxRenderLayer* m_apCombineLayers[kMaxLevels] = {};
    qCHorizontalBlurPostFx* m_apHorizontalBlurLayers[kMaxLevels] = {};
    qCVerticalBlurPostFx* m_apVerticalBlurLayers[kMaxLevels] = {};
    qCFloatShaderParam* m_apPassWeightParams[kMaxLevels] = {};
    qCPostFxRenderLayer* m_pOutputLayer = nullptr;
    qCRenderPipeline* m_pPipeline = nullptr;
};
