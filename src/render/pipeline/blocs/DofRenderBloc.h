// Depth of field: what lies in front of and behind an in-focus zone of view depth is blurred. The
// focus is four planes along view depth (near blurry, near sharp, back sharp, back blurry); the
// lengths of the two transitions reach the shaders as reciprocals ("normalize" parameters).
#pragma once

#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderPipeline.h"

class qCCamera;

class qCDof2RenderBlocSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCDof2RenderBlocSettings, 0x113FA844u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCDof2RenderBlocSettings() { ResetToDefaults(); }

    // Header; the four planes, max blur size, speed; working scale and debug from 1.1; the near
    // factor from 1.2.
    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;
    // In pass 0: a working scale other than 0.5, a speed below 0.5, the debug flag.
    void Check(u32 pass, const qCTStringRef<>& ownerName, qCTVector<qCTString<>>& warnings) const override;

    f32 m_fNearFactor;
    f32 m_fNearBlurryPlane;
    f32 m_fNearSharpPlane;
    f32 m_fFarSharpPlane;
    f32 m_fFarBlurryPlane;
    f32 m_fMaxBlurSize;
    f32 m_fSpeed;
    f32 m_fWorkingScale;
    bool m_bDebug;
};

class qCDofRenderBlocSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCDofRenderBlocSettings, 0x0F5BE785u)

public:
    static constexpr u16 kVersionMinor = 1;

    qCDofRenderBlocSettings() { ResetToDefaults(); }

    // Header; the four planes and the largest circle of confusion; the far mix factor from 1.1.
    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;

    f32 m_fNearBlurryPlane;
    f32 m_fNearSharpPlane;
    f32 m_fFarSharpPlane;
    f32 m_fFarBlurryPlane;
    f32 m_fMaxCoCRadius;
    f32 m_fFarMixFactor;
};

// Five layers: an information pass, a copy of the scene depth, a mask at a sixteenth of the view,
// a one-pass blur and the composite.
class qCDof2RenderBloc : public qIRenderPipelineBloc
{
public:
    void BuildLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* input,
                     const qCTexturePtr& sceneDepth, u32 colorFormat);
    void BindParams();
    void UnbindParams();
    void UpdateFromCamera(const qCCamera& camera);

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pCompositeLayer; }
    void ApplySettings(qIRenderPipelineSettings* settings) override;
    void OnEnable() override { SetLayersActive(true); }
    void OnDisable() override { SetLayersActive(false); }

    qCPostFxRenderLayer* m_pDepthLayer = nullptr;
    qCPostFxRenderLayer* m_pInfoLayer = nullptr;
    qCFloatShaderParamHolder m_oNearBlurryPlaneParam;
    qCFloatShaderParamHolder m_oNearSharpPlaneParam;
    qCFloatShaderParamHolder m_oFarSharpPlaneParam;
    qCFloatShaderParamHolder m_oFarBlurryPlaneParam;
    qCFloatShaderParamHolder m_oNearNormalizeParam;
    qCFloatShaderParamHolder m_oFarNormalizeParam;
    qCVec2ShaderParamHolder m_oNearFarParam;
    qCPostFxRenderLayer* m_pMaskLayer = nullptr;
    qCVec2ShaderParamHolder m_oMaskScreenSizeParam;
    f32 m_fMaskScale = 0.0f;
    qCPostFxRenderLayer* m_pOnePassLayer = nullptr;
    qCVec2ShaderParamHolder m_oOnePassScreenSizeParam;
    qCFloatShaderParamHolder m_oMaxBlurSizeParam;
    qCFloatShaderParamHolder m_oSpeedParam;
    qCBoolShaderParamHolder m_oDebugParam;
    qCPostFxRenderLayer* m_pCompositeLayer = nullptr;
    // As the last settings gave them: with a blur under half a texel (and no debug view) the
    // composite passes the sharp scene through, which a pipeline may use to leave the bloc out.
    f32 m_fMaxBlurSize = 0.0f;
    bool m_bDebug = false;

    bool BlursNothing() const { return !(m_fMaxBlurSize >= 0.5f) && !m_bDebug; }

private:
    void SetLayersActive(bool active);
};

// Four layers: depth to circle of confusion, horizontal and vertical blur, composite.
class qCDofRenderBloc : public qIRenderPipelineBloc
{
public:
    void BuildLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* input, bool twoTargets,
                     u32 colorFormat);
    void BindParams();
    void UnbindParams();
    void SetNearFar(const qCCamera& camera);
    void SetWorkingScale(f32 scale);

    qCPostFxRenderLayer* GetOutputLayer() override { return m_pCompositeLayer; }
    void ApplySettings(qIRenderPipelineSettings* settings) override;
    void OnEnable() override {}
    void OnDisable() override {}

    qCPostFxRenderLayer* m_pCocLayer = nullptr;
    qCPostFxRenderLayer* m_pFirstBlurLayer = nullptr;
    qCPostFxRenderLayer* m_pSecondBlurLayer = nullptr;
    qCPostFxRenderLayer* m_pCompositeLayer = nullptr;
    qCVec2ShaderParamHolder m_oNearFarParam;
    qCFloatShaderParamHolder m_oNearBlurryPlaneParam;
    qCFloatShaderParamHolder m_oNearSharpPlaneParam;
    qCFloatShaderParamHolder m_oFarSharpPlaneParam;
    qCFloatShaderParamHolder m_oFarBlurryPlaneParam;
    qCFloatShaderParamHolder m_oNearNormalizeParam;
    qCFloatShaderParamHolder m_oFarNormalizeParam;
    qCIntShaderParamHolder m_aoMaxCoCRadiusParams[2];
    qCFloatShaderParamHolder m_oFarMixFactorParam;

private:
    u32 FirstBlurHeight() const;
};
