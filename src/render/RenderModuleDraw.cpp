// qIRenderModule (render/RenderModule.h): the layer and per-draw operations the render pipeline
// calls by its own names.
#include "render/RenderModule.h"

#include "render/ForwardLight.h"
#include "render/LightShaderParams.h"
#include "render/RenderDefaults.h"
#include "render/RenderTarget.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/layers/RenderPass.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"
#include "render/shadergraph/ShaderVariantKey.h"

#include <algorithm>

struct qSDrawSetupParams
{
    qCStandardShaderParams m_oStandard;
    qCShaderParamSet m_oLights;
    qCLightShaderParams m_oLightFill;
};

void qIRenderModule::ReleaseDrawSetup()
{
    delete m_pDrawSetup;
    m_pDrawSetup = nullptr;
}

void qIRenderModule::BeginLayer(qIRenderLayer& layer, qCRenderView&)
{
    const qCRenderTarget* target = layer.m_oTarget.Get();
    BeginTargetPass(layer, target ? qCUInt2(target->m_uWidth, target->m_uHeight) : qCUInt2(0, 0));
}

namespace
{
// The render module's record of one selected light: colour scaled by the diffuse intensity (the
// ambient intensity in alpha), range, the two factors, direction and cone, and the shadow when
// the light casts one this frame.
void FillForwardLight(const qSForwardLightData& from, qSForwardLight& light, qSForwardShadowData& shadow)
{
    light.m_v4Colour = qCVec4(from.m_cColor.m_fR * from.m_fDiffuseIntensity, from.m_cColor.m_fG * from.m_fDiffuseIntensity,
                              from.m_cColor.m_fB * from.m_fDiffuseIntensity, from.m_fAmbientIntensity);
    light.m_fParamA = from.m_afFactors[0];
    light.m_fParamB = from.m_afFactors[1];
    light.m_fScaled1 = from.m_afFactors[0];
    light.m_fScaled2 = from.m_afFactors[1];
    light.m_v3Position = from.m_vPosition;
    light.m_eKind = from.m_uKindCode == ForwardLightCode_Cascaded ? ForwardLightKind_Cascaded : from.m_uKindCode;
    light.m_fRangeStart = from.m_fMinDistance;
    light.m_fRangeEnd = from.m_fMaxDistance;
    light.m_v3Direction = from.m_vDirection;
    light.m_fConeAngle = from.m_fHalfAngle;
    light.m_uShadowCaster = 0;
    light.m_pShadow = nullptr;
    const qSShadowInfo* info = from.m_bHasShadow ? from.m_pShadowData : nullptr;
    if (!info || !info->m_pShadowMap)
        return;
    shadow.m_pShadowMap = info->m_pShadowMap.Get();
    shadow.m_uCascadeCount = std::min(info->m_uCascadeCount, qSForwardShadowData::kMaxCascades);
    for (u32 i = 0; i < qSForwardShadowData::kMaxCascades && i < qSShadowInfo::kMaxMatrices; ++i)
        shadow.m_amMatrices[i] = info->m_amMatrices[i];
    light.m_uShadowCaster = 1;
    light.m_pShadow = &shadow;
}

void ClearSetFlags(qCShaderParamSet& set)
{
    for (qIShaderParam* param : set.GetParams())
        if (param)
            param->SetSet(false);
}

} // namespace

void qIRenderModule::SetupDraw(qCMaterial&, const qSRenderDraw& draw, const qSRenderViewData& view, qSRenderState*)
{
    if (!draw.m_pVariant)
        return;
    qCShaderVariant& variant = *draw.m_pVariant;
    if (!m_pDrawSetup)
        m_pDrawSetup = new qSDrawSetupParams;
    qSDrawSetupParams& params = *m_pDrawSetup;
    qCStandardShaderParams& standard = params.m_oStandard;
    // "world", "viewProj", "modelViewProj" and "normalWorld" (inverse transpose of world).
    standard.SetTransform(draw.m_pWorldMatrix ? *draw.m_pWorldMatrix : qCMatrix4::Identity, view.m_mViewProjection);
    ApplyShaderParams(variant, standard.m_oTransformSet, {1, true});
    // A program with a geometry stage ("_GS" shaders) gets the view for it too.
    if (qShaderVariantKey::GetField(variant.m_uKey, ShaderVariantField_UseGeometryShader) != 0)
    {
        standard.SetGeometryShaderView(view.GetCameraPosition(), view.m_mViewProjection);
        ApplyShaderParams(variant, standard.m_oGeometrySet, {2, true});
    }
    // The forward lights the selection gave the draw, refilled for none too, so that no earlier
    // draw's lights stay on the program.
    const u32 lightCount = draw.m_uLightMode & DrawLightMode_CountMask;
    if (view.m_bSceneParams && lightCount <= 4)
    {
        qSForwardLight lights[4];
        qSForwardShadowData shadows[4];
        qSForwardLightList list;
        u32 filled = 0;
        for (u32 i = 0; i < lightCount; ++i)
            if (const qSForwardLightData* light = draw.m_apLights[i])
            {
                FillForwardLight(*light, lights[filled], shadows[filled]);
                list.m_apLights[filled] = &lights[filled];
                ++filled;
            }
        list.m_uHeader = filled | ForwardLights_Config2 | ForwardLights_Directions |
                         ((draw.m_uLightMode & DrawLightMode_Shadows) ? ForwardLights_Shadows : 0u);
        ClearSetFlags(params.m_oLights);
        params.m_oLightFill.FillLightParams(list, params.m_oLights, 1.0f, 1.0f);
        if (!params.m_oLights.IsEmpty())
            ApplyShaderParams(variant, params.m_oLights, {0, true});
    }
    // With the view's scene parameters: the view position and, with the global fog switch on and
    // a fogged view, the view's fog range and colour.
    if (!view.m_bSceneParams)
        return;
    standard.SetViewPosition(view.GetCameraPosition());
    const qCFogSettings& fog = view.m_oFog;
    standard.SetFog(GetMaterialPassSwitches().m_bFog && fog.m_bEnabled, fog.m_fStart, fog.m_fEnd,
                    qCVec4(fog.m_oColor.m_fR, fog.m_oColor.m_fG, fog.m_oColor.m_fB, fog.m_oColor.m_fA));
    ApplyShaderParams(variant, standard.m_oViewSet, {0, true});
}
