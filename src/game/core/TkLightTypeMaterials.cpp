#include "game/core/TkLightTypeMaterials.h"

#include "game/core/TkRenderPipeline.h"
#include "meta/MetaClass.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/ViewUtils.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/layers/LightParamValues.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qITkLightTypeMaterial, qILightTypeMaterial, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCTkDirLightTypeMaterial, qITkLightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkOmniLightTypeMaterial, qITkLightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkSpotLightTypeMaterial, qITkLightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkAmbLightTypeMaterial, qITkLightTypeMaterial, MetaClassOption_NoCopy, nullptr)

namespace
{
qCVec3 AgainstAxis(const qCMatrix4& world)
{
    qCVec3 v = LtmRow(world, 2) * -1.0f;
    v.Normalize();
    return v;
}

qCTexturePtr DefaultShadowTexture()
{
    if (!qIRenderModule::HasInstance())
        return qCTexturePtr();
    const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults();
    return defaults ? defaults->m_pDefaultTexture : qCTexturePtr();
}

const qSShadowInfo* ShadowOf(const qSLightDescription& light)
{
    return light.m_pForward ? light.m_pForward->m_pShadowData : nullptr;
}
} // namespace

void qITkLightTypeMaterial::Init()
{
    m_oMaterial = CreateDynamicMaterial();
    m_pInvViewProj = Add(&qCShaderParamSet::AddMatrix4Param, "InvViewProj");
    m_pInvProj = Add(&qCShaderParamSet::AddMatrix4Param, "InvProj");
    m_pInvView = Add(&qCShaderParamSet::AddMatrix4Param, "InvView");
    m_pEyePos = Add(&qCShaderParamSet::AddVec3Param, "EyePos");
    m_pMaterialAlbedo = Add(&qCShaderParamSet::AddTextureParam, "MaterialAlbedo");
    m_pMaterialSpec = Add(&qCShaderParamSet::AddTextureParam, "MaterialSpec");
    m_pMaterialNormals = Add(&qCShaderParamSet::AddTextureParam, "MaterialNormals");
    m_pRawDepth = Add(&qCShaderParamSet::AddTextureParam, "RawDepth");
    CreateParams();
    SetShader();
}

i32 qITkLightTypeMaterial::GetMainShadowFilteringLevel()
{
    if (const auto* pipeline = dynamic_cast<const qCTkRenderPipeline*>(GetMainViewPipeline()))
        return i32(pipeline->GetShadowFilteringLevel());
    return 3;
}

// ---------------------------------------------------------------------------------------------
// Directional

void qCTkDirLightTypeMaterial::CreateParams()
{
    m_pLightDirection = Add(&qCShaderParamSet::AddVec3Param, "p_lightDirection");
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "p_lightIntensity");
    m_pLightMatrix = Add(&qCShaderParamSet::AddMatrix4Param, "p_lightMatrix");
    m_pPcfPreCompute = Add(&qCShaderParamSet::AddTextureParam, "PCFPreCompute");
    m_pNearFar = Add(&qCShaderParamSet::AddVec2Param, "p_nearFar");
    m_pRange = Add(&qCShaderParamSet::AddFloatParam, "range");
    m_pComputeShadow = Add(&qCShaderParamSet::AddBoolParam, "p_computeShadow");
    m_pShadowMap = Add(&qCShaderParamSet::AddTextureParam, "shadowMap");
    static const char* const kMatrices[4] = {"shadowMatrix", "shadowMatrix2", "shadowMatrix3", "shadowMatrix4"};
    for (u32 i = 0; i < 4; ++i)
        m_apShadowMatrices[i] = Add(&qCShaderParamSet::AddMatrix4Param, kMatrices[i]);
    m_pCascadeNumber = Add(&qCShaderParamSet::AddIntParam, "cascadeNumber");
    m_pShadowFilteringLevel = Add(&qCShaderParamSet::AddIntParam, "p_shadowFilteringLevel");
    m_pLightOnlyInExtent = Add(&qCShaderParamSet::AddBoolParam, "p_lightOnlyInExtent");
}

bool qCTkDirLightTypeMaterial::ComputesShadow(const qSLightDescription& light) const
{
    return light.m_oData.m_bCastShadows && AreShadowsEnabled() && ShadowOf(light);
}

void qCTkDirLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightDirection, AgainstAxis(data.m_mWorld));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
    const bool shadow = ComputesShadow(light);
    const f32 nearDistance = data.m_afDirectionalBox[2], farDistance = data.m_afDirectionalBox[3];
    LtmWrite(m_pNearFar, qCVec2(nearDistance, farDistance));
    LtmWrite(m_pRange, data.m_fRange);
    f32 w = data.m_afDirectionalBox[0], h = data.m_afDirectionalBox[1];
    if (!(w > 0.1f && h > 0.1f))
        w = h = 0.1f;
    // Equal near and far would divide by zero: such a light gets a unit depth.
    const f32 depth = nearDistance != farDistance ? nearDistance - farDistance : -1.0f;
    qCMatrix4 ortho;
    for (auto& row : ortho.m_af)
        for (f32& value : row)
            value = 0.0f;
    ortho.m_af[0][0] = 2.0f / w;
    ortho.m_af[1][1] = 2.0f / h;
    ortho.m_af[2][2] = 1.0f / depth;
    ortho.m_af[3][2] = nearDistance / depth;
    ortho.m_af[3][3] = 1.0f;
    qCMatrix4 matrix;
    matrix.SetProduct(ortho, LtmLookAlong(data.m_mWorld));
    LtmWrite(m_pLightMatrix, matrix);
    LtmWrite(m_pLightOnlyInExtent, data.m_bFlagG);
    // A shadowed light without a map this frame keeps its shadow parameters but is lit unshadowed:
    // they may name no map at all.
    const qSShadowInfo* info = shadow ? ShadowOf(light) : nullptr;
    LtmWrite(m_pComputeShadow, info != nullptr);
    if (info)
    {
        for (u32 i = 0; i < 4; ++i)
            LtmWrite(m_apShadowMatrices[i], info->m_amMatrices[i]);
        // Only cascades split the map into quadrants; a single shadow reads it whole.
        const bool cascaded = light.m_pForward->m_uKindCode == ForwardLightCode_Cascaded;
        LtmWrite(m_pCascadeNumber, cascaded ? i32(std::min(info->m_uCascadeCount, qSShadowInfo::kMaxMatrices)) : 0);
        LtmWrite(m_pShadowMap, info->m_pShadowMap);
        LtmWrite(m_pShadowFilteringLevel, GetMainShadowFilteringLevel());
    }
    else if (!shadow && !data.m_bFlagH)
    {
        for (qCMatrix4ShaderParam* param : m_apShadowMatrices)
            LtmWrite(param, qCMatrix4::Identity);
        LtmWrite(m_pCascadeNumber, 0);
        LtmWrite(m_pShadowMap, DefaultShadowTexture());
    }
}

// ---------------------------------------------------------------------------------------------
// Omni, spot, ambient

void qCTkOmniLightTypeMaterial::CreateParams()
{
    m_pLightMatrix = Add(&qCShaderParamSet::AddMatrix4Param, "lightMatrix");
    m_pLightPosition = Add(&qCShaderParamSet::AddVec3Param, "p_lightPosition");
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "p_lightIntensity");
    m_pLightRadius = Add(&qCShaderParamSet::AddFloatParam, "p_lightRadius");
    m_pLightFlatRadius = Add(&qCShaderParamSet::AddFloatParam, "p_lightFlatRadius");
    m_pLightControl = Add(&qCShaderParamSet::AddFloatParam, "p_lightControl");
}

void qCTkOmniLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightPosition, LtmRow(data.m_mWorld, 3));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightMatrix, LtmLookAlong(data.m_mWorld));
    LtmWrite(m_pLightRadius, data.m_fRange);
    LtmWrite(m_pLightFlatRadius, data.m_fDistMin);
    LtmWrite(m_pLightControl, data.m_fFalloff);
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
}

void qCTkSpotLightTypeMaterial::CreateParams()
{
    m_pLightPosition = Add(&qCShaderParamSet::AddVec3Param, "p_LightPosition");
    m_pLightDirection = Add(&qCShaderParamSet::AddVec3Param, "p_LightDirection");
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "p_LightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "p_LightIntensity");
    m_pLightConeRadius = Add(&qCShaderParamSet::AddFloatParam, "p_LightConeRadius");
    m_pLightMaxDist = Add(&qCShaderParamSet::AddFloatParam, "p_LightMaxDist");
    m_pComputeShadow = Add(&qCShaderParamSet::AddBoolParam, "p_computeShadow");
    m_pShadowMap = Add(&qCShaderParamSet::AddTextureParam, "ShadowMap");
    m_pShadowMatrix = Add(&qCShaderParamSet::AddMatrix4Param, "ShadowMatrix");
    m_pShadowFilteringLevel = Add(&qCShaderParamSet::AddIntParam, "p_shadowFilteringLevel");
}

bool qCTkSpotLightTypeMaterial::ComputesShadow(const qSLightDescription& light) const
{
    return light.m_oData.m_bCastShadows && ShadowOf(light);
}

void qCTkSpotLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightPosition, LtmRow(data.m_mWorld, 3));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightConeRadius, data.m_fSpotAngle);
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
    LtmWrite(m_pLightDirection, AgainstAxis(data.m_mWorld));
    LtmWrite(m_pLightMaxDist, data.m_fDistMax);
    const qSShadowInfo* info = ComputesShadow(light) ? ShadowOf(light) : nullptr;
    LtmWrite(m_pComputeShadow, info != nullptr);
    if (info)
    {
        LtmWrite(m_pShadowMatrix, info->m_amMatrices[0]);
        LtmWrite(m_pShadowMap, info->m_pShadowMap);
        LtmWrite(m_pShadowFilteringLevel, GetMainShadowFilteringLevel());
    }
    else if (!data.m_bCastShadows)
    {
        LtmWrite(m_pShadowMatrix, qCMatrix4::Identity);
        LtmWrite(m_pShadowMap, DefaultShadowTexture());
    }
}

void qCTkAmbLightTypeMaterial::CreateParams()
{
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "p_lightIntensity");
}

void qCTkAmbLightTypeMaterial::Apply(const qSLightDescription& light)
{
    LtmWrite(m_pLightColor, LtmColour(light.m_oData));
    LtmWrite(m_pLightIntensity, light.m_oData.m_fSecondIntensity);
}
