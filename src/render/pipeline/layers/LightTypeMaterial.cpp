#include "render/pipeline/layers/LightTypeMaterial.h"

#include "meta/MetaClass.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/ViewUtils.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/layers/LightParamValues.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qILightTypeMaterial, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDefaultDeferredPBRLightTypeMaterial, qILightTypeMaterial, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCDefaultDeferredPBRDirLightTypeMaterial, qIDefaultDeferredPBRLightTypeMaterial,
                      MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDefaultDeferredPBROmniLightTypeMaterial, qIDefaultDeferredPBRLightTypeMaterial,
                      MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDefaultDeferredPBRSpotLightTypeMaterial, qIDefaultDeferredPBRLightTypeMaterial,
                      MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDefaultDeferredPBRAmbLightTypeMaterial, qIDefaultDeferredPBRLightTypeMaterial,
                      MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCGenPbrDirLightTypeMaterial, qILightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCGenPbrOmniLightTypeMaterial, qILightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCGenPbrSpotLightTypeMaterial, qILightTypeMaterial, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCGenPbrAmbLightTypeMaterial, qILightTypeMaterial, MetaClassOption_NoCopy, nullptr)

namespace
{
// Negated and normalised; a vector too short to normalise stays as it is.
qCVec3 LtmTowardsLight(const qCMatrix4& world)
{
    qCVec3 v = LtmRow(world, 2) * -1.0f;
    const f32 length2 = v.m_fX * v.m_fX + v.m_fY * v.m_fY + v.m_fZ * v.m_fZ;
    return length2 > 3e-6f ? v * (1.0f / std::sqrt(length2)) : v;
}

qCTexture* LtmDefaultTexture()
{
    if (!qIRenderModule::HasInstance())
        return nullptr;
    const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults();
    return defaults ? defaults->m_pDefaultTexture.Get() : nullptr;
}

// Shadow parameters of a shadow-casting light with a map this frame: true when written.
bool LtmWriteShadow(const qSLightDescription& light, qCMatrix4ShaderParam* matrix, qCTextureShaderParam* map,
                 qCIntShaderParam* level)
{
    const qSShadowInfo* info = light.m_pForward ? light.m_pForward->m_pShadowData : nullptr;
    if (!info)
        return false;
    LtmWrite(matrix, info->m_amMatrices[0]);
    LtmWrite(map, info->m_pShadowMap);
    LtmWrite(level, 3);
    return true;
}

void LtmWriteNoShadow(qCMatrix4ShaderParam* matrix, qCTextureShaderParam* map)
{
    LtmWrite(matrix, qCMatrix4::Identity);
    LtmWrite(map, qCTexturePtr(LtmDefaultTexture()));
}
} // namespace

qILightTypeMaterial::~qILightTypeMaterial()
{
    m_oMaterial.Release();
}

void qILightTypeMaterial::Init()
{
    m_oMaterial = CreateDynamicMaterial();
    m_pInvViewProj = Add(&qCShaderParamSet::AddMatrix4Param, "InvViewProj");
    m_pInvProj = Add(&qCShaderParamSet::AddMatrix4Param, "InvProj");
    m_pInvView = Add(&qCShaderParamSet::AddMatrix4Param, "InvView");
    m_pEyePos = Add(&qCShaderParamSet::AddVec3Param, "EyePos");
    CreateParams();
    SetShader();
}

void qILightTypeMaterial::SetShader()
{
    if (!m_oMaterial)
        return;
    m_oMaterial->Lock();
    m_oMaterial->SetShader(qCTStringRef<>(m_pShader));
    m_oMaterial->m_bFog = false;
    // Volumes are drawn on both sides: the depth test keeps the side in front of the lit surface.
    m_oMaterial->m_eCullMode = 0;
    m_oMaterial->Unlock();
}

void qIDefaultDeferredPBRLightTypeMaterial::Init()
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

// ---------------------------------------------------------------------------------------------
// Default deferred PBR family

void qCDefaultDeferredPBRDirLightTypeMaterial::CreateParams()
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
    m_pShadowMatrix = Add(&qCShaderParamSet::AddMatrix4Param, "shadowMatrix");
    m_pShadowFilteringLevel = Add(&qCShaderParamSet::AddIntParam, "p_shadowFilteringLevel");
    m_pLightOnlyInExtent = Add(&qCShaderParamSet::AddBoolParam, "p_lightOnlyInExtent");
    m_pCascadeMatrices = m_oParams.AddMatrix4ArrayParam(qCHashId("gDirectShadowMatrixs"_qs), qSShadowInfo::kMaxMatrices);
    m_pCascadeCount = Add(&qCShaderParamSet::AddIntParam, "gCascadeCount");
}

void qCDefaultDeferredPBRDirLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightDirection, LtmTowardsLight(data.m_mWorld));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
    const bool shadowed = data.m_bCastShadows && AreShadowsEnabled();
    const f32 nearOffset = data.m_afDirectionalBox[2], depth = data.m_afDirectionalBox[3];
    LtmWrite(m_pNearFar, qCVec2(nearOffset, depth));
    LtmWrite(m_pRange, data.m_fRange);
    f32 w = data.m_afDirectionalBox[0], h = data.m_afDirectionalBox[1];
    if (!(w > 0.1f && h > 0.1f))
        w = h = 0.1f;
    qCMatrix4 ortho;
    for (auto& row : ortho.m_af)
        for (f32& value : row)
            value = 0.0f;
    ortho.m_af[0][0] = 2.0f / w;
    ortho.m_af[1][1] = 2.0f / h;
    ortho.m_af[2][2] = 1.0f / (nearOffset - depth);
    ortho.m_af[3][2] = nearOffset / (nearOffset - depth);
    ortho.m_af[3][3] = 1.0f;
    qCMatrix4 matrix;
    matrix.SetProduct(ortho, LtmLookAlong(data.m_mWorld));
    LtmWrite(m_pLightMatrix, matrix);
    LtmWrite(m_pLightOnlyInExtent, data.m_bFlagG);
    // A shadow-casting light that got no map this frame (no forward record, or no layer left for
    // it) keeps its previous shadow parameters but is lit unshadowed: those parameters may name no
    // map at all, and the shader would compare against whatever texture its unit holds.
    const bool mapped = shadowed && LtmWriteShadow(light, m_pShadowMatrix, m_pShadowMap, m_pShadowFilteringLevel);
    LtmWrite(m_pComputeShadow, mapped);
    if (!shadowed && !data.m_bFlagH)
        LtmWriteNoShadow(m_pShadowMatrix, m_pShadowMap);
    // Cascades pack several projections into one map: the shader picks the quadrant that holds
    // each point (one matrix alone would read the other quadrants as shadow).
    const qSShadowInfo* info = shadowed && light.m_pForward ? light.m_pForward->m_pShadowData : nullptr;
    const bool cascaded = info && light.m_pForward->m_uKindCode == ForwardLightCode_Cascaded;
    const u32 cascades = cascaded ? std::min(info->m_uCascadeCount, qSShadowInfo::kMaxMatrices) : 0u;
    if (cascades != 0 && m_pCascadeMatrices)
    {
        qCTVector<qCMatrix4> matrices;
        for (u32 i = 0; i < cascades; ++i)
            matrices.Append(info->m_amMatrices[i]);
        m_pCascadeMatrices->SetValues(matrices);
    }
    LtmWrite(m_pCascadeCount, i32(cascades));
}

void qCDefaultDeferredPBROmniLightTypeMaterial::CreateParams()
{
    m_pLightMatrix = Add(&qCShaderParamSet::AddMatrix4Param, "lightMatrix");
    m_pLightPosition = Add(&qCShaderParamSet::AddVec3Param, "p_lightPosition");
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "p_lightIntensity");
    m_pLightRadius = Add(&qCShaderParamSet::AddFloatParam, "p_lightRadius");
    m_pLightFlatRadius = Add(&qCShaderParamSet::AddFloatParam, "p_lightFlatRadius");
    m_pLightControl = Add(&qCShaderParamSet::AddFloatParam, "p_lightControl");
}

void qCDefaultDeferredPBROmniLightTypeMaterial::Apply(const qSLightDescription& light)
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

void qCDefaultDeferredPBRSpotLightTypeMaterial::CreateParams()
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

void qCDefaultDeferredPBRSpotLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightPosition, LtmRow(data.m_mWorld, 3));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightConeRadius, data.m_fSpotAngle);
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
    LtmWrite(m_pLightDirection, LtmTowardsLight(data.m_mWorld));
    LtmWrite(m_pLightMaxDist, data.m_fDistMax);
    // The spot light follows its own flag, not the process-wide switch.
    // As for the directional light: shadowed only with a map of this frame.
    const bool mapped = data.m_bCastShadows && LtmWriteShadow(light, m_pShadowMatrix, m_pShadowMap, m_pShadowFilteringLevel);
    LtmWrite(m_pComputeShadow, mapped);
    if (!data.m_bCastShadows)
        LtmWriteNoShadow(m_pShadowMatrix, m_pShadowMap);
}

void qCDefaultDeferredPBRAmbLightTypeMaterial::CreateParams()
{
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "p_lightIntensity");
}

void qCDefaultDeferredPBRAmbLightTypeMaterial::Apply(const qSLightDescription& light)
{
    LtmWrite(m_pLightColor, LtmColour(light.m_oData));
    LtmWrite(m_pLightIntensity, light.m_oData.m_fSecondIntensity);
}

// ---------------------------------------------------------------------------------------------
// Generic family

namespace
{
template <class T>
void LtmAddMrt(T& material, qCTextureShaderParam* (&mrt)[3])
{
    static const char* const kNames[3] = {"u_MRT1", "u_MRT2", "u_MRT3"};
    for (u32 i = 0; i < 3; ++i)
        mrt[i] = material.m_oParams.AddTextureParam(qCHashId(qCTStringRef<>(kNames[i])));
}
} // namespace

void qCGenPbrDirLightTypeMaterial::CreateParams()
{
    m_pLightDirection = Add(&qCShaderParamSet::AddVec3Param, "u_lightDirection");
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "u_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "u_lightIntensity");
    LtmAddMrt(*this, m_apMrt);
    m_pRawDepth = Add(&qCShaderParamSet::AddTextureParam, "u_RawDepth");
}

void qCGenPbrDirLightTypeMaterial::Apply(const qSLightDescription& light)
{
    LtmWrite(m_pLightDirection, LtmTowardsLight(light.m_oData.m_mWorld));
    LtmWrite(m_pLightColor, LtmColour(light.m_oData));
    LtmWrite(m_pLightIntensity, light.m_oData.m_fSecondIntensity);
}

void qCGenPbrOmniLightTypeMaterial::CreateParams()
{
    m_pLightPosition = Add(&qCShaderParamSet::AddVec3Param, "u_lightPosition");
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "u_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "u_lightIntensity");
    m_pLightRadius = Add(&qCShaderParamSet::AddFloatParam, "u_lightRadius");
    LtmAddMrt(*this, m_apMrt);
    m_pRawDepth = Add(&qCShaderParamSet::AddTextureParam, "u_RawDepth");
}

void qCGenPbrOmniLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightPosition, LtmRow(data.m_mWorld, 3));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightRadius, data.m_fRange);
    LtmWrite(m_pLightIntensity, data.m_fRange * data.m_fRange);
}

void qCGenPbrSpotLightTypeMaterial::CreateParams()
{
    LtmAddMrt(*this, m_apMrt);
    m_pRawDepth = Add(&qCShaderParamSet::AddTextureParam, "u_RawDepth");
    m_pLightPosition = Add(&qCShaderParamSet::AddVec3Param, "u_LightPosition");
    m_pLightDirection = Add(&qCShaderParamSet::AddVec3Param, "u_LightDirection");
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "u_LightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "u_LightIntensity");
    m_pLightRadius = Add(&qCShaderParamSet::AddFloatParam, "u_LightRadius");
}

void qCGenPbrSpotLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightPosition, LtmRow(data.m_mWorld, 3));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightRadius, data.m_fRange);
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
    LtmWrite(m_pLightDirection, LtmTowardsLight(data.m_mWorld));
}

void qCGenPbrAmbLightTypeMaterial::CreateParams()
{
    m_pLightColor = Add(&qCShaderParamSet::AddVec4Param, "u_lightColor");
    m_pLightIntensity = Add(&qCShaderParamSet::AddFloatParam, "u_lightIntensity");
    LtmAddMrt(*this, m_apMrt);
}

void qCGenPbrAmbLightTypeMaterial::Apply(const qSLightDescription& light)
{
    LtmWrite(m_pLightColor, LtmColour(light.m_oData));
    LtmWrite(m_pLightIntensity, light.m_oData.m_fSecondIntensity);
}
