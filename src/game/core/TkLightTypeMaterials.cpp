#include "game/core/TkLightTypeMaterials.h"

#include "game/core/TkRenderPipeline.h"
#include "meta/MetaClass.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/ViewUtils.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qITkLightTypeMaterial, qILightTypeMaterial, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCTkDirLightTypeMaterial, qITkLightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkOmniLightTypeMaterial, qITkLightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkSpotLightTypeMaterial, qITkLightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkAmbLightTypeMaterial, qITkLightTypeMaterial, MetaClassOption_NoCopy, nullptr)

namespace
{
// Row r of a light's world matrix: 1 the up vector, 2 the axis, 3 the position.
qCVec3 WorldRow(const qCMatrix4& m, u32 r)
{
    return qCVec3(m.m_af[r][0], m.m_af[r][1], m.m_af[r][2]);
}

qCVec3 AgainstAxis(const qCMatrix4& world)
{
    qCVec3 v = WorldRow(world, 2) * -1.0f;
    v.Normalize();
    return v;
}

qCVec4 ColourOf(const qSLightRenderData& data)
{
    return qCVec4(data.m_cColor.m_fR, data.m_cColor.m_fG, data.m_cColor.m_fB, data.m_cColor.m_fA);
}

qCMatrix4 LookAlongAxis(const qCMatrix4& world)
{
    qCMatrix4 view;
    const qCVec3 position = WorldRow(world, 3);
    SetLookAt(view, position, position + WorldRow(world, 2), WorldRow(world, 1));
    return view;
}

template <class TParam, class TValue>
void Write(TParam* param, const TValue& value)
{
    if (param)
        param->SetValue(value);
}

qCTexturePtr DefaultShadowTexture()
{
    if (!qIRenderModule::HasInstance())
        return qCTexturePtr();
    const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults();
    return defaults ? defaults->m_pDefaultTexture : qCTexturePtr();
}

const qSShadowInfo* ShadowOf(const qSHarvestedLight& light)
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

void qCTkDirLightTypeMaterial::Apply(const qSHarvestedLight& light)
{
    const qSLightRenderData& data = light.m_oData;
    Write(m_pLightDirection, AgainstAxis(data.m_mWorld));
    Write(m_pLightColor, ColourOf(data));
    Write(m_pLightIntensity, data.m_fSecondIntensity);
    const bool shadow = data.m_bCastShadows && AreShadowsEnabled();
    const f32 nearDistance = data.m_afDirectionalBox[2], farDistance = data.m_afDirectionalBox[3];
    Write(m_pNearFar, qCVec2(nearDistance, farDistance));
    Write(m_pRange, data.m_fRange);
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
    matrix.SetProduct(ortho, LookAlongAxis(data.m_mWorld));
    Write(m_pLightMatrix, matrix);
    Write(m_pLightOnlyInExtent, data.m_bFlagG);
    // A shadowed light without a map this frame keeps its shadow parameters but is lit unshadowed:
    // they may name no map at all.
    const qSShadowInfo* info = shadow ? ShadowOf(light) : nullptr;
    Write(m_pComputeShadow, info != nullptr);
    if (info)
    {
        for (u32 i = 0; i < 4; ++i)
            Write(m_apShadowMatrices[i], info->m_amMatrices[i]);
        // Only cascades split the map into quadrants; a single shadow reads it whole.
        const bool cascaded = light.m_pForward->m_uKindCode == ForwardLightCode_Cascaded;
        Write(m_pCascadeNumber, cascaded ? i32(std::min(info->m_uCascadeCount, qSShadowInfo::kMaxMatrices)) : 0);
        Write(m_pShadowMap, info->m_pShadowMap);
        Write(m_pShadowFilteringLevel, GetMainShadowFilteringLevel());
    }
    else if (!shadow && !data.m_bFlagH)
    {
        for (qCMatrix4ShaderParam* param : m_apShadowMatrices)
            Write(param, qCMatrix4::Identity);
        Write(m_pCascadeNumber, 0);
        Write(m_pShadowMap, DefaultShadowTexture());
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

void qCTkOmniLightTypeMaterial::Apply(const qSHarvestedLight& light)
{
    const qSLightRenderData& data = light.m_oData;
    Write(m_pLightPosition, WorldRow(data.m_mWorld, 3));
    Write(m_pLightColor, ColourOf(data));
    Write(m_pLightMatrix, LookAlongAxis(data.m_mWorld));
    Write(m_pLightRadius, data.m_fRange);
    Write(m_pLightFlatRadius, data.m_fDistMin);
    Write(m_pLightControl, data.m_fFalloff);
    Write(m_pLightIntensity, data.m_fSecondIntensity);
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

void qCTkSpotLightTypeMaterial::Apply(const qSHarvestedLight& light)
{
    const qSLightRenderData& data = light.m_oData;
    Write(m_pLightPosition, WorldRow(data.m_mWorld, 3));
    Write(m_pLightColor, ColourOf(data));
    Write(m_pLightConeRadius, data.m_fSpotAngle);
    Write(m_pLightIntensity, data.m_fSecondIntensity);
    Write(m_pLightDirection, AgainstAxis(data.m_mWorld));
    Write(m_pLightMaxDist, data.m_fDistMax);
    const qSShadowInfo* info = data.m_bCastShadows ? ShadowOf(light) : nullptr;
    Write(m_pComputeShadow, info != nullptr);
    if (info)
    {
        Write(m_pShadowMatrix, info->m_amMatrices[0]);
        Write(m_pShadowMap, info->m_pShadowMap);
        Write(m_pShadowFilteringLevel, GetMainShadowFilteringLevel());
    }
    else if (!data.m_bCastShadows)
    {
        Write(m_pShadowMatrix, qCMatrix4::Identity);
        Write(m_pShadowMap, DefaultShadowTexture());
    }
}

void qCTkAmbLightTypeMaterial::CreateParams()
{
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "p_lightIntensity");
}

void qCTkAmbLightTypeMaterial::Apply(const qSHarvestedLight& light)
{
    Write(m_pLightColor, ColourOf(light.m_oData));
    Write(m_pLightIntensity, light.m_oData.m_fSecondIntensity);
}
