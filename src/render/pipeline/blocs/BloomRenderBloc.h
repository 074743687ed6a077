// Bloom: the bright parts of an image, blurred at up to three successively halved sizes with a
// separable Gaussian whose taps are paired for bilinear sampling, added back together.
#pragma once

#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"

class qCRenderApplicationSettingsSection;

class qCBloomRenderBlocSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCBloomRenderBlocSettings, 0x113BB573u)

public:
    static constexpr u32 kDefaultTapCount = 2;
    static constexpr f32 kDefaultThreshold = 1.0f;
    static constexpr f32 kDefaultGlowMix = 0.0f;

    // Header, then tap count, glow mix, threshold.
    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;
    // In pass 0 and when active: a threshold above 1 adds a warning naming objectName.
    void Check(u32 pass, const qCTStringRef<>& objectName, qCTVector<qCTString<>>& warnings) const override;

    u32 m_uTapCount = kDefaultTapCount;
    f32 m_fThreshold = kDefaultThreshold;
    f32 m_fGlowMix = kDefaultGlowMix;
};

// The paired kernel of n taps: weights c and offsets o (m entries each).
void ComputeBloomKernel(u32 n, qCTVector<f32>& weights, qCTVector<f32>& offsets);

class qCBloomRenderBloc : public qIRenderPipelineBloc
{
public:
    static constexpr u32 kMaxLevels = 3;
    static constexpr u32 kKernelCapacity = 128;

    qCBloomRenderBloc();
    qCBloomRenderBloc(const qCBloomRenderBloc&) = default;
    qCBloomRenderBloc& operator=(const qCBloomRenderBloc&) = default;

    // The chain behind input; returns the output layer (null when the view is too small and there
    // is no final combine).
    qCPostFxRenderLayer* BuildChain(qCRenderPipeline& pipeline, qIRenderLayer* input, const qCResourceRef& brightPass,
                                    qCRenderView& view, u32 targetFormat, bool finalCombineShader);
    // Target format 8, no final-combine shader.
    qCPostFxRenderLayer* BuildChain(qCRenderPipeline& pipeline, qIRenderLayer* input, const qCResourceRef& brightPass,
                                    qCRenderView& view)
    {
        return BuildChain(pipeline, input, brightPass, view, TextureFormat_RGBA16F, false);
    }
    // A plain copy as the bright pass, with the final-combine shader.
    qCPostFxRenderLayer* BuildChainWithCopy(qCRenderPipeline& pipeline, qIRenderLayer* input, qCRenderView& view);
    void InitParams();
    void ReleaseParams();
    void RebuildKernel(u32 n);
    void UpdateScreenSizeInfo();
    void SetScale(f32 x);
    void SetAlphaOutput(bool on);

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pOutputLayer; }
    void ApplySettings(qIRenderPipelineSettings* settings) override;
    void OnEnable() override { SetLayersActive(true); }
    void OnDisable() override { SetLayersActive(false); }

    f32 m_fThreshold = 1.0f;
    qCFloatShaderParam* m_pThresholdParam = nullptr;
    f32 m_fScale = 1.0f;
    bool m_bAlphaOutput = false;
    bool m_bFinalCombine = false;
    u32 m_uMaxLevels = 3;
    u32 m_uLevelCount = 0;
    qCPostFxRenderLayer* m_apDownSampleLayers[kMaxLevels] = {};
    qCPostFxRenderLayer* m_apCombineLayers[kMaxLevels] = {};
    qCHorizontalBlurPostFx* m_apHorizontalBlurLayers[kMaxLevels] = {};
    qCVerticalBlurPostFx* m_apVerticalBlurLayers[kMaxLevels] = {};
    qCFloatShaderParam* m_apPassWeightParams[kMaxLevels] = {};
    bool m_bKernelDirty = false;
    // 2 x level: horizontal blur; 2 x level + 1: vertical.
    qCIntShaderParamHolder m_aoKernelCountParams[2 * kMaxLevels];
    qCFloatArrayShaderParam* m_apBlurWeightsParams[2 * kMaxLevels] = {};
    qCFloatArrayShaderParam* m_apBlurOffsetsParams[2 * kMaxLevels] = {};
    qCVec2ShaderParamHolder m_aoScreenSizeInfoParams[2 * kMaxLevels];
    qCVec2ShaderParamHolder m_aoDirectionParams[2 * kMaxLevels];
    qCPostFxRenderLayer* m_pOutputLayer = nullptr;
    qCPostFxRenderLayer* m_pFinalCombineLayer = nullptr;
    qCRenderPipeline* m_pPipeline = nullptr;
    qCRenderApplicationSettingsSection* m_pRenderSettings = nullptr;

private:
    void SetLayersActive(bool active);
    qCPostFxRenderLayer* BlurOf(u32 index) const
    {
        if (index % 2)
            return m_apVerticalBlurLayers[index / 2];
        return m_apHorizontalBlurLayers[index / 2];
    }
};
