// Screen-space global illumination: five post-effect layers that trace indirect light at reduced
// resolution (ray), filter it over time (temporal filter, history) and blur it (horizontal, then
// vertical). SetupLayers builds and wires them when a pipeline is assembled; the bloc then keeps
// their shader parameters: ray directions, the blur kernel, this and last frame's camera matrices.
#pragma once

#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderPipeline.h"

class qCCamera;
class qCRenderView;

class qCSsgiRenderBlocSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCSsgiRenderBlocSettings, 0x109F7B70u)

public:
    static constexpr u16 kVersionMinor = 4;
    static constexpr u32 kDefaultLegacySeed = 0;
    static constexpr u32 kDefaultNoiseSeed = 0;
    static constexpr f32 kDefaultPower = 50.0f;
    static constexpr f32 kDefaultRadiusMin = 0.01f;
    static constexpr f32 kDefaultRadiusMax = 3.0f;
    static constexpr f32 kDefaultLegacyAngle = 0.08726646f;
    static constexpr i32 kDefaultRayCount = 2;
    static constexpr i32 kDefaultTapsPerRay = 2;
    static constexpr f32 kDefaultMix = 0.0f;
    static constexpr f32 kDefaultLegacyDistance = 50.0f;
    static constexpr f32 kDefaultIntersectionBias = 0.1f;
    static constexpr f32 kDefaultNoiseScaleFactor = 1.0f;
    static constexpr i32 kDefaultBlurKernelCount = 6;
    static constexpr f32 kDefaultBlurSigma = 6.0f;
    static constexpr bool kDefaultLegacyFlag = true;

    qCSsgiRenderBlocSettings() { ResetToDefaults(); }

    // Header; legacy seed, noise seed, power, radius min and max, ray count, taps per ray, legacy
    // angle and distance; mix and bias from 1.1; noise scale factor from 1.2; blur kernel count and
    // sigma from 1.3; the legacy flag from 1.4. A 1.0 file clears the override-defaults flag.
    bool Serialize(qISerializer& s) override;
    // Files that name the class "qCSsdoRenderBlocSettings" load into this one.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    void ResetToDefaults() override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;

    u32 m_uLegacySeed;
    u32 m_uNoiseSeed;
    f32 m_fPower;
    f32 m_fRadiusMin;
    f32 m_fRadiusMax;
    f32 m_fLegacyAngle;
    i32 m_iRayCount;
    i32 m_iTapsPerRay;
    f32 m_fMix;
    f32 m_fLegacyDistance;
    f32 m_fIntersectionBias;
    f32 m_fNoiseScaleFactor;
    i32 m_iBlurKernelCount;
    f32 m_fBlurSigma;
    bool m_bLegacyFlag;
};

// What the pipeline hands the bloc's set-up.
struct qSSsgiSetup
{
    qSSsgiSetup() = default;
    // The depth input alone.
    explicit qSSsgiSetup(const qCTexturePtr& input0) { m_apSceneTextures[0] = input0; }

    qCResourceRef m_oRayShader{qCTStringRef<>("shaders"), qCTStringRef<>("SsgiFx.px.ot")};
    qCResourceRef m_oTemporalShader;
    qCResourceRef m_oHistoryShader;
    // Both blur passes.
    qCResourceRef m_oBlurShader;
    // 0: depth of the geometry layer; 1: its colour texture 2; 2: colour texture 0 of the deferred
    // light layer; 3: colour texture 0 of the geometry layer.
    qCTexturePtr m_apSceneTextures[4];
    // Size of every target relative to the view's target.
    f32 m_fResolutionScale = 0.5f;

    // The four shaders both pipelines use.
    void SetStandardShaders();
};
// The same record under the name pipelines fill.
using qSSsgiBlocDesc = qSSsgiSetup;

class qCSsgiRenderBloc : public qIRenderPipelineBloc
{
public:
    static constexpr u32 kTargetFormat = TextureFormat_RGBA16F;

    qCSsgiRenderBloc() = default;
    // Copies share the layers.
    qCSsgiRenderBloc(const qCSsgiRenderBloc&) = default;
    qCSsgiRenderBloc& operator=(const qCSsgiRenderBloc&) = default;
    ~qCSsgiRenderBloc() override = default;

    // Creates the five layers at the end of the pipeline's layers (the pipeline owns them), gives
    // each its target and shader, its dependencies and inputs, and keeps them. lightLayer is the
    // layer the ray pass reads after.
    void SetupLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* lightLayer,
                     const qSSsgiSetup& setup);

    void CreateLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* lightLayer,
                      const qSSsgiBlocDesc& desc)
    {
        SetupLayers(view, pipeline, lightLayer, desc);
    }
    void CreateShaderParams();
    void ReleaseShaderParams();
    void UpdateView(const qCCamera& camera);
    // A golden-angle spiral over the upper hemisphere; at most 8, none below 1. Runs enabled or not.
    void GenerateRayDirections(i32 count);
    static void ComputeRayDirections(u32 count, qCTVector<qCVec3>& out);
    // The ray target's size in units of 128 pixels (one repetition of the noise image).
    void UpdateNoiseScale();

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pVBlurLayer; }
    void ApplySettings(qIRenderPipelineSettings* settings) override;
    void OnEnable() override { SetLayersActive(true); }
    void OnDisable() override { SetLayersActive(false); }

    static constexpr u32 kMaxRays = 8;
    static constexpr u32 kMaxBlurTaps = 15;

    qCPostFxRenderLayer* m_pRayLayer = nullptr;
    qCPostFxRenderLayer* m_pHistoryLayer = nullptr;
    qCPostFxRenderLayer* m_pTemporalLayer = nullptr;
    qCPostFxRenderLayer* m_pHBlurLayer = nullptr;
    qCPostFxRenderLayer* m_pVBlurLayer = nullptr;
    qCMatrix4ShaderParamHolder m_oInvViewParam;
    qCMatrix4ShaderParamHolder m_oInvViewProjParam;
    qCMatrix4ShaderParamHolder m_oViewProjParam;
    qCVec3ArrayShaderParam* m_pKernelParam = nullptr;
    qCIntShaderParamHolder m_oKernelCountParam;
    qCVec2ShaderParamHolder m_oRadiusMinMaxParam;
    qCFloatShaderParamHolder m_oIntersectionBiasParam;
    qCFloatShaderParamHolder m_oNoiseScaleFactorParam;
    qCIntShaderParamHolder m_oTapsPerRayParam;
    qCFloatShaderParamHolder m_oPowerParam;
    qCTextureShaderParamHolder m_oBlueNoiseParam;
    qCVec2ShaderParamHolder m_oNoiseScaleParam;
    qCVec4ShaderParamHolder m_oScreenSizeInfoParam;
    i32 m_iRayCountCache = 0;
    u32 m_uNoiseSeedCache = 0;
    qCMatrix4 m_mPreviousInvViewProj;
    qCMatrix4ShaderParamHolder m_oTfInvViewParam;
    qCMatrix4ShaderParamHolder m_oTfInvViewProjParam;
    qCMatrix4ShaderParamHolder m_oTfPreviousInvViewProjParam;
    bool m_bBlurDirty = false;
    f32 m_fBlurSigmaCache = 0.0f;
    qCIntShaderParamHolder m_oHBlurCountParam;
    qCIntShaderParamHolder m_oVBlurCountParam;
    qCFloatArrayShaderParam* m_pHBlurWeights = nullptr;
    qCFloatArrayShaderParam* m_pVBlurWeights = nullptr;
    qCFloatArrayShaderParam* m_pHBlurOffsets = nullptr;
    qCFloatArrayShaderParam* m_pVBlurOffsets = nullptr;
    qCFloatShaderParamHolder m_oHBlurRadiusParam;
    qCFloatShaderParamHolder m_oVBlurRadiusParam;
    qCVec2ShaderParamHolder m_oHBlurNearFarParam;
    qCVec2ShaderParamHolder m_oVBlurNearFarParam;
    qCVec4ShaderParamHolder m_oHBlurScreenSizeInfoParam;
    qCVec4ShaderParamHolder m_oVBlurScreenSizeInfoParam;
    qCVec2ShaderParamHolder m_oHBlurDirectionParam;
    qCVec2ShaderParamHolder m_oVBlurDirectionParam;
    qCMatrix4ShaderParamHolder m_oHistoryInvViewProjParam;
    qCVec2ShaderParamHolder m_oHistoryNearFarParam;

private:
    // Taps 0..count-1 of the Gaussian density of sigma into both blurs.
    void WriteBlurKernel(u32 count, f32 sigma);

    void SetLayersActive(bool active);
};
