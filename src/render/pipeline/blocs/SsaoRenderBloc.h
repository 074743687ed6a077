// Screen-space ambient occlusion: an occlusion pass and a blur pass (and optionally a full-size
// copy) as post-effect layers, fed a hemisphere sample kernel, a 4 x 4 texture of random unit
// vectors and camera values. The kernel and noise come from the engine's seeded generator, so a
// seed always gives the same samples.
#pragma once

#include "kernel/color/Color.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderPipeline.h"

class qCCamera;
class qCRenderApplicationSettingsSection;

struct qSSsaoBlocDesc
{
    qSSsaoBlocDesc();
    explicit qSSsaoBlocDesc(const qCTexturePtr& firstInput);

    qCResourceRef m_oAoShader;
    qCResourceRef m_oBlurShader;
    bool m_bHasSecondInput = false;
    qCTexturePtr m_oFirstInput;
    qCTexturePtr m_oSecondInput;
    u32 m_uTargetFormat = 0;
    f32 m_fScale = 1.0f;
    bool m_bWithCopyLayer = false;
};

class qCSsaoRenderBlocSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCSsaoRenderBlocSettings, 0x0F4D9174u)

public:
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kDefaultKernelSeed = 0;
    static constexpr u32 kDefaultNoiseSeed = 0;
    static constexpr f32 kDefaultPower = 1.0f;
    static constexpr f32 kDefaultRadius = 1.0f;
    static constexpr f32 kDefaultMinAngle = 0.08726646f;
    static constexpr i32 kDefaultKernelCount = 16;
    static constexpr f32 kDefaultBlurRadius = 1.0f;
    static constexpr f32 kDefaultMix = 1.0f;
    static constexpr f32 kDefaultCullDistance = 50.0f;

    qCSsaoRenderBlocSettings() { ResetToDefaults(); }

    // Header; kernel seed, noise seed, power, radius, kernel count, minimum angle; cull distance
    // from 1.3; blur radius; mix from 1.1. The colour is never stored.
    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;

    u32 m_uKernelSeed;
    u32 m_uNoiseSeed;
    f32 m_fPower;
    f32 m_fRadius;
    f32 m_fMinAngle;
    i32 m_iKernelCount;
    f32 m_fBlurRadius;
    f32 m_fMix;
    f32 m_fCullDistance;
    qCColor m_oColor;
};

class qCSsaoRenderBloc : public qIRenderPipelineBloc
{
public:
    static constexpr u32 kMaxKernel = 32;
    static constexpr u32 kNoiseSize = 4;

    qCSsaoRenderBloc();
    // Shares the layers, parameters and noise texture.
    qCSsaoRenderBloc(const qCSsaoRenderBloc&) = default;
    qCSsaoRenderBloc& operator=(const qCSsaoRenderBloc&) = default;
    ~qCSsaoRenderBloc() override;

    void CreateLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* viewLayer,
                      const qSSsaoBlocDesc& desc);
    void CreateShaderParams();
    void ReleaseShaderParams();
    void UpdateView(const qCCamera& camera);
    // Nothing while disabled. count is capped at 32; below 1 gives an empty kernel.
    void GenerateKernel(u32 seed, i32 count, f32 minAngle);
    void GenerateNoise(u32 seed);
    // The samples GenerateKernel writes, without the bloc.
    static void ComputeKernel(u32 seed, u32 count, f32 minAngle, qCTVector<qCVec3>& out);
    // The 16 RGBA8 texels of a seed.
    static void ComputeNoise(u32 seed, u8 (&texels)[kNoiseSize * kNoiseSize * 4]);

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pCopyLayer ? m_pCopyLayer : m_pBlurLayer; }
    void ApplySettings(qIRenderPipelineSettings* settings) override;
    void OnEnable() override { SetLayersActive(true); }
    void OnDisable() override { SetLayersActive(false); }

    u32 m_uTargetWidth = 16;
    u32 m_uTargetHeight = 9;
    u32 m_uNoiseSeed = 0;
    qCPostFxRenderLayer* m_pAoLayer = nullptr;
    qCPostFxRenderLayer* m_pBlurLayer = nullptr;
    qCPostFxRenderLayer* m_pCopyLayer = nullptr;
    qCMatrix4ShaderParamHolder m_oViewParam;
    qCVec2ShaderParamHolder m_oNearFarParam;
    qCVec3ArrayShaderParam* m_pKernelParam = nullptr;
    qCIntShaderParamHolder m_oKernelCountParam;
    qCFloatShaderParamHolder m_oRadiusParam;
    qCFloatShaderParamHolder m_oPowerParam;
    qCFloatShaderParamHolder m_oTanHalfFovParam;
    qCFloatShaderParamHolder m_oAspectRatioParam;
    qCTextureShaderParamHolder m_oNoiseTextureParam;
    qCVec2ShaderParamHolder m_oNoiseScaleParam;
    qCFloatShaderParamHolder m_oCullDistanceParam;
    qCTexturePtr m_oNoiseTexture;
    qCFloatShaderParamHolder m_oBlurRadiusParam;
    qCVec2ShaderParamHolder m_oBlurNearFarParam;
    qCRenderApplicationSettingsSection* m_pRenderSection = nullptr;

private:
    void SetLayersActive(bool active);
};
