/*
 * Turns one light's frame record into shader parameter values for a full-screen light draw, with
 * one material class per light kind in two families. InitWith must run first: it creates the
 * dynamic material, the common parameters, the class's own ones and then the shader, and it stores
 * the parameter pointers that Apply later writes through. The deferred classes hand most of that
 * work to shared parameter groups, while the generic ones do it themselves and have no shadow
 * inputs. Parameters keep their values between Apply calls, so a value skipped for one light is
 * still the one written for an earlier light.
 */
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

// Each entry names its class's direct base, so the hierarchy here has to follow the C++ one. The
// eight concrete classes are NoCopy, in line with the deleted copy constructor of
// qILightTypeMaterial.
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
    // Row 2 is the direction the light shines in, so the shaders get the opposite one: a light
    // pointing straight down, (0, -1, 0), yields (0, 1, 0). A scaled world matrix does no harm,
    // because the length is normalised away.
    qCVec3 v = LtmRow(world, 2) * -1.0f;
    v.Normalize();
    return v;
}
} // namespace

// Null when the light has no forward record this frame, and also when the record carries no shadow
// data. Callers treat both alike, as no map to sample.
const qSShadowInfo* LtmShadowOf(const qSLightDescription& light)
{
    return light.m_pForward ? light.m_pForward->m_pShadowData : nullptr;
}

// The result is an empty pointer while there is no render module or the module has no defaults.
// The shadow reset paths below pass it on without a check.
qCTexturePtr LtmDefaultTexture()
{
    // GetInstance is reached only once an instance is known to exist.
    if (!qIRenderModule::HasInstance())
        return qCTexturePtr();
    const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults();
    return defaults ? defaults->m_pDefaultTexture : qCTexturePtr();
}

// Only the material reference is given up here; the parameter pointers are not deleted by this
// class.
qILightTypeMaterial::~qILightTypeMaterial()
{
    m_oMaterial.Release();
}

// Called from Init and not from the constructor, because CreateParams is virtual and a base
// constructor would run the empty base version. A deferred class passes itself as gbuffer, so the
// four texture pointers land in its own inherited members; the generic family passes null and
// creates its textures in CreateParams. Until this has run the parameter pointers are null and
// Apply's writes are skipped.
void qILightTypeMaterial::InitWith(qSLightGBufferParams* gbuffer)
{
    m_oMaterial = CreateDynamicMaterial();
    m_pInvViewProj = Add(&qCShaderParamSet::AddMatrix4Param, "InvViewProj");
    m_pInvProj = Add(&qCShaderParamSet::AddMatrix4Param, "InvProj");
    m_pInvView = Add(&qCShaderParamSet::AddMatrix4Param, "InvView");
    m_pEyePos = Add(&qCShaderParamSet::AddVec3Param, "EyePos");
    if (gbuffer)
    {
        gbuffer->m_pMaterialAlbedo = Add(&qCShaderParamSet::AddTextureParam, "MaterialAlbedo");
        gbuffer->m_pMaterialSpec = Add(&qCShaderParamSet::AddTextureParam, "MaterialSpec");
        gbuffer->m_pMaterialNormals = Add(&qCShaderParamSet::AddTextureParam, "MaterialNormals");
        gbuffer->m_pRawDepth = Add(&qCShaderParamSet::AddTextureParam, "RawDepth");
    }
    CreateParams();
    // Last, and dependent on the first step: without a material SetShader returns having done
    // nothing.
    SetShader();
}

void qILightTypeMaterial::SetShader()
{
    if (!m_oMaterial)
        return;
    // Shader and fog flag change under one lock. The null check stands before it, so no path
    // leaves with the lock held.
    m_oMaterial->Lock();
    m_oMaterial->SetShader(qCTStringRef<>(m_pShader));
    m_oMaterial->m_bFog = false;
    m_oMaterial->Unlock();
}

// ---------------------------------------------------------------------------------------------
// Parameter groups of the deferred PBR light shaders

void qSPbrDirLightParams::CreateLeading(qCShaderParamSet& params)
{
    // The names become hash ids, so a renamed shader parameter must be renamed here too.
    // WriteLight fills only part of this group: the shadow switch and the shadow map are left to
    // the owning material's Apply, which knows whether a map exists.
    m_pLightDirection = LtmAdd(params, &qCShaderParamSet::AddVec3Param, "p_lightDirection");
    m_pLightColor = LtmAdd(params, &qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_lightIntensity");
    m_pLightMatrix = LtmAdd(params, &qCShaderParamSet::AddMatrix4Param, "p_lightMatrix");
    m_pPcfPreCompute = LtmAdd(params, &qCShaderParamSet::AddTextureParam, "PCFPreCompute");
    m_pNearFar = LtmAdd(params, &qCShaderParamSet::AddVec2Param, "p_nearFar");
    m_pRange = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "range");
    m_pComputeShadow = LtmAdd(params, &qCShaderParamSet::AddBoolParam, "p_computeShadow");
    m_pShadowMap = LtmAdd(params, &qCShaderParamSet::AddTextureParam, "shadowMap");
}

// Of m_afDirectionalBox, entries 0 and 1 are the width and height, 2 and 3 the near and far
// distances. The light matrix combines an orthographic projection of that box with a view from the
// light's position along its axis.
void qSPbrDirLightParams::WriteLight(const qSLightRenderData& data)
{
    // Equal near and far would divide by zero: such a light gets a unit depth.
    const f32 farDistance = data.m_afDirectionalBox[3];
    // Negative for a normal box: near 1 and far 101 give -100. With near and far both 5 it is -1,
    // which acts as a box from 5 to 6.
    const f32 depth = data.m_afDirectionalBox[2] != farDistance ? data.m_afDirectionalBox[2] - farDistance : -1.0f;
    LtmWrite(m_pLightDirection, LtmTowardsLight(data.m_mWorld));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
    const f32 nearDistance = data.m_afDirectionalBox[2];
    LtmWrite(m_pNearFar, qCVec2(nearDistance, data.m_afDirectionalBox[3]));
    LtmWrite(m_pRange, data.m_fRange);
    f32 w = data.m_afDirectionalBox[0], h = data.m_afDirectionalBox[1];
    // Both sides fall back together: a box 50 wide and 0 high becomes 0.1 by 0.1, not 50 by 0.1.
    // Written as a negated test so that a NaN size takes the fallback too, which keeps the
    // divisions below finite.
    if (!(w > 0.1f && h > 0.1f))
        w = h = 0.1f;
    qCMatrix4 ortho;
    // Only five entries are set below; the other eleven have to be zero.
    for (auto& row : ortho.m_af)
        for (f32& value : row)
            value = 0.0f;
    // A width of 20 gives a scale of 0.1, so x from -10 to 10 covers -1 to 1.
    ortho.m_af[0][0] = 2.0f / w;
    ortho.m_af[1][1] = 2.0f / h;
    // Together with the next entry this maps view depth z to (z + near) / depth. For near 1 and
    // far 101, z = -1 gives 0 and z = -101 gives 1, so depth runs from 0 to 1 and not from -1 to
    // 1.
    ortho.m_af[2][2] = 1.0f / depth;
    ortho.m_af[3][2] = nearDistance / depth;
    ortho.m_af[3][3] = 1.0f;
    qCMatrix4 matrix;
    // The projection is the first operand and the view the second; matrix products do not commute,
    // so the order must stay.
    matrix.SetProduct(ortho, LtmLookAlong(data.m_mWorld));
    LtmWrite(m_pLightMatrix, matrix);
}

void qSPbrOmniLightParams::Create(qCShaderParamSet& params)
{
    m_pLightMatrix = LtmAdd(params, &qCShaderParamSet::AddMatrix4Param, "lightMatrix");
    m_pLightPosition = LtmAdd(params, &qCShaderParamSet::AddVec3Param, "p_lightPosition");
    m_pLightColor = LtmAdd(params, &qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_lightIntensity");
    m_pLightRadius = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_lightRadius");
    m_pLightFlatRadius = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_lightFlatRadius");
    m_pLightControl = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_lightControl");
}

// The light matrix is the bare view along the light's axis, with no projection, unlike the
// directional one. The flat radius comes from the record's minimum distance and the control value
// from its falloff.
void qSPbrOmniLightParams::Write(const qSLightDescription& light)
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

void qSPbrSpotLightParams::Create(qCShaderParamSet& params)
{
    // The spelling differs from the directional and omni groups: p_LightColor here against
    // p_lightColor there, ShadowMap against shadowMap. Names cannot be copied from one group to
    // another.
    m_pLightPosition = LtmAdd(params, &qCShaderParamSet::AddVec3Param, "p_LightPosition");
    m_pLightDirection = LtmAdd(params, &qCShaderParamSet::AddVec3Param, "p_LightDirection");
    m_pLightColor = LtmAdd(params, &qCShaderParamSet::AddVec4Param, "p_LightColor");
    m_pLightIntensity = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_LightIntensity");
    m_pLightConeRadius = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_LightConeRadius");
    m_pLightMaxDist = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_LightMaxDist");
    m_pComputeShadow = LtmAdd(params, &qCShaderParamSet::AddBoolParam, "p_computeShadow");
    m_pShadowMap = LtmAdd(params, &qCShaderParamSet::AddTextureParam, "ShadowMap");
    m_pShadowMatrix = LtmAdd(params, &qCShaderParamSet::AddMatrix4Param, "ShadowMatrix");
    m_pShadowFilteringLevel = LtmAdd(params, &qCShaderParamSet::AddIntParam, "p_shadowFilteringLevel");
}

void qSPbrSpotLightParams::Write(const qSLightDescription& light, i32 shadowFilteringLevel)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightPosition, LtmRow(data.m_mWorld, 3));
    LtmWrite(m_pLightColor, LtmColour(data));
    // The angle is passed on as the record holds it, without conversion.
    LtmWrite(m_pLightConeRadius, data.m_fSpotAngle);
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
    LtmWrite(m_pLightDirection, LtmTowardsLight(data.m_mWorld));
    LtmWrite(m_pLightMaxDist, data.m_fDistMax);
    // The light's own flag is tested first, so shadow data on the forward record of a light that
    // casts none is ignored.
    const qSShadowInfo* info = data.m_bCastShadows ? LtmShadowOf(light) : nullptr;
    LtmWrite(m_pComputeShadow, info != nullptr);
    if (info)
    {
        // A spot light uses a single projection, the first matrix of the record. The filtering
        // level is written only in this branch and otherwise keeps its last value.
        LtmWrite(m_pShadowMatrix, info->m_amMatrices[0]);
        LtmWrite(m_pShadowMap, info->m_pShadowMap);
        LtmWrite(m_pShadowFilteringLevel, shadowFilteringLevel);
    }
    else if (!data.m_bCastShadows)
    {
        LtmWrite(m_pShadowMatrix, qCMatrix4::Identity);
        LtmWrite(m_pShadowMap, LtmDefaultTexture());
    }
}

void qSPbrAmbLightParams::Create(qCShaderParamSet& params)
{
    m_pLightColor = LtmAdd(params, &qCShaderParamSet::AddVec4Param, "p_lightColor");
    m_pLightIntensity = LtmAdd(params, &qCShaderParamSet::AddFloatParam, "p_lightIntensity");
}

void qSPbrAmbLightParams::Write(const qSLightDescription& light)
{
    LtmWrite(m_pLightColor, LtmColour(light.m_oData));
    LtmWrite(m_pLightIntensity, light.m_oData.m_fSecondIntensity);
}

// ---------------------------------------------------------------------------------------------
// Default deferred PBR family

void qCDefaultDeferredPBRDirLightTypeMaterial::CreateParams()
{
    CreateLeading(m_oParams);
    m_pShadowMatrix = Add(&qCShaderParamSet::AddMatrix4Param, "shadowMatrix");
    m_pShadowFilteringLevel = Add(&qCShaderParamSet::AddIntParam, "p_shadowFilteringLevel");
    m_pLightOnlyInExtent = Add(&qCShaderParamSet::AddBoolParam, "p_lightOnlyInExtent");
    // Created directly on the set, since an array parameter also needs its capacity and Add only
    // takes functions with a name alone.
    m_pCascadeMatrices = m_oParams.AddMatrix4ArrayParam(qCHashId("gDirectShadowMatrixs"_qs), qSShadowInfo::kMaxMatrices);
    m_pCascadeCount = Add(&qCShaderParamSet::AddIntParam, "gCascadeCount");
}

// The light's own flag and the process-wide shadow switch must both be on for a shadow. With the
// switch off, a casting light is handled like one that casts none, so its matrix and map are reset
// unless m_bFlagH is set; with m_bFlagH set they keep their previous values.
void qCDefaultDeferredPBRDirLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    WriteLight(data);
    const bool shadowed = data.m_bCastShadows && AreShadowsEnabled();
    LtmWrite(m_pLightOnlyInExtent, data.m_bFlagG);
    // A shadow-casting light that got no map this frame (no forward record, or no layer left for
    // it) keeps its previous shadow parameters but is lit unshadowed: those parameters may name no
    // map at all, and the shader would compare against whatever texture its unit holds.
    const qSShadowInfo* info = shadowed ? LtmShadowOf(light) : nullptr;
    LtmWrite(m_pComputeShadow, info != nullptr);
    if (info)
    {
        LtmWrite(m_pShadowMatrix, info->m_amMatrices[0]);
        LtmWrite(m_pShadowMap, info->m_pShadowMap);
        LtmWrite(m_pShadowFilteringLevel, 3);
    }
    else if (!shadowed && !data.m_bFlagH)
    {
        LtmWrite(m_pShadowMatrix, qCMatrix4::Identity);
        LtmWrite(m_pShadowMap, LtmDefaultTexture());
    }
    // Cascades pack several projections into one map: the shader picks the quadrant that holds
    // each point (one matrix alone would read the other quadrants as shadow).
    const bool cascaded = info && light.m_pForward->m_uKindCode == ForwardLightCode_Cascaded;
    // A non-null info came through m_pForward, so reading the kind code above needs no null check.
    // The count is capped at the capacity the array parameter was created with, and a light that
    // is not cascaded gets 0 whatever its record's count says.
    const u32 cascades = cascaded ? std::min(info->m_uCascadeCount, qSShadowInfo::kMaxMatrices) : 0u;
    if (cascades != 0 && m_pCascadeMatrices)
    {
        qCTVector<qCMatrix4> matrices;
        for (u32 i = 0; i < cascades; ++i)
            matrices.Append(info->m_amMatrices[i]);
        // Skipped at a count of 0, which leaves an earlier light's matrices in the array; the
        // count written next keeps them from being used.
        m_pCascadeMatrices->SetValues(matrices);
    }
    // Written for every light: after one with 4 cascades, an unshadowed light has to bring the
    // count back to 0.
    LtmWrite(m_pCascadeCount, i32(cascades));
}

// ---------------------------------------------------------------------------------------------
// Generic family

namespace
{
// Taking the array by reference to exactly three pointers makes any other size a compile error. It
// goes through the public m_oParams because Add is protected and out of reach for a free function.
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

// Only the light's values are written, not the texture parameters. With no shadow parameter in
// this class, a casting light is drawn like any other.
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
    // The record's intensity is not used here, so changing it has no effect on this material. A
    // range of 10 writes 100 and a range of 20 writes 400: doubling the range quadruples the
    // intensity.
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

// The radius is the record's range, where the deferred spot light sends its maximum distance. No
// cone angle is passed on.
void qCGenPbrSpotLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    LtmWrite(m_pLightPosition, LtmRow(data.m_mWorld, 3));
    LtmWrite(m_pLightColor, LtmColour(data));
    LtmWrite(m_pLightRadius, data.m_fRange);
    LtmWrite(m_pLightIntensity, data.m_fSecondIntensity);
    LtmWrite(m_pLightDirection, LtmTowardsLight(data.m_mWorld));
}

// No raw depth parameter, unlike the other three generic kinds; nor does an ambient light write a
// position or direction.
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
