/*
 * Turns a light's render data into shader parameter values for the directional and spot materials,
 * and registers the light material classes. CreateParams makes the directional parameters and
 * keeps their pointers; Apply then writes through them for the light it is given. ComputesShadow
 * answers separately whether that light has a shadow to compute, which depends on a shadow map
 * entry existing for it. Parameter values persist between Apply calls, so what one light leaves
 * unwritten is what an earlier one set.
 */
#include "game/core/TkLightTypeMaterials.h"

#include "game/core/TkRenderPipeline.h"
#include "meta/MetaClass.h"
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

i32 qITkLightTypeMaterial::GetMainShadowFilteringLevel()
{
    // The cast also yields null when there is no main view pipeline, so that case falls through to
    // 3 as well.
    if (const auto* pipeline = dynamic_cast<const qCTkRenderPipeline*>(GetMainViewPipeline()))
        return i32(pipeline->GetShadowFilteringLevel());
    return 3;
}

// ---------------------------------------------------------------------------------------------
// Directional

void qCTkDirLightTypeMaterial::CreateParams()
{
    CreateLeading(m_oParams);
    static const char* const kMatrices[4] = {"shadowMatrix", "shadowMatrix2", "shadowMatrix3", "shadowMatrix4"};
    // Array order is cascade order: index 0 is "shadowMatrix", index 3 is "shadowMatrix4", and
    // Apply copies the shadow info's matrices by the same index.
    for (u32 i = 0; i < 4; ++i)
        m_apShadowMatrices[i] = Add(&qCShaderParamSet::AddMatrix4Param, kMatrices[i]);
    m_pCascadeNumber = Add(&qCShaderParamSet::AddIntParam, "cascadeNumber");
    m_pShadowFilteringLevel = Add(&qCShaderParamSet::AddIntParam, "p_shadowFilteringLevel");
    m_pLightOnlyInExtent = Add(&qCShaderParamSet::AddBoolParam, "p_lightOnlyInExtent");
}

bool qCTkDirLightTypeMaterial::ComputesShadow(const qSLightDescription& light) const
{
    return light.m_oData.m_bCastShadows && AreShadowsEnabled() && LtmShadowOf(light);
}

void qCTkDirLightTypeMaterial::Apply(const qSLightDescription& light)
{
    const qSLightRenderData& data = light.m_oData;
    const bool shadow = data.m_bCastShadows && AreShadowsEnabled();
    WriteLight(data);
    LtmWrite(m_pLightOnlyInExtent, data.m_bFlagG);
    // Follows the switches alone, so it can be true while ComputesShadow returns false for want of
    // a map.
    LtmWrite(m_pComputeShadow, shadow);
    if (shadow)
    {
        // A shadowed light without a map this frame keeps the parameters of its last one.
        if (const qSShadowInfo* info = LtmShadowOf(light))
        {
            // All four matrices are copied whatever the count: with two cascades, the last two are
            // still written and "cascadeNumber" is 2.
            for (u32 i = 0; i < 4; ++i)
                LtmWrite(m_apShadowMatrices[i], info->m_amMatrices[i]);
            LtmWrite(m_pCascadeNumber, i32(info->m_uCascadeCount));
            LtmWrite(m_pShadowMap, info->m_pShadowMap);
            LtmWrite(m_pShadowFilteringLevel, GetMainShadowFilteringLevel());
        }
    }
    else if (!data.m_bFlagH)
    {
        // Clears what an earlier shadowed light left behind; with m_bFlagH set, those values stay.
        for (qCMatrix4ShaderParam* param : m_apShadowMatrices)
            LtmWrite(param, qCMatrix4::Identity);
        LtmWrite(m_pCascadeNumber, 0);
        LtmWrite(m_pShadowMap, LtmDefaultTexture());
    }
}

void qCTkSpotLightTypeMaterial::Apply(const qSLightDescription& light)
{
    Write(light, GetMainShadowFilteringLevel());
    // "p_computeShadow" is the light's own switch: a light without a map this frame is drawn with
    // the program that has no shadow code (ComputesShadow), so the old map is never sampled.
    LtmWrite(m_pComputeShadow, light.m_oData.m_bCastShadows);
}

bool qCTkSpotLightTypeMaterial::ComputesShadow(const qSLightDescription& light) const
{
    return light.m_oData.m_bCastShadows && LtmShadowOf(light);
}
