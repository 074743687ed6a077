/*
 * Copies up to four forward lights into a fixed group of shader parameters, one array slot per
 * light. The first fill for a set finds or makes the group there and caches the pointers, and
 * later fills of the same set only write values. A fill gathers the lights into local arrays,
 * writes the shadow parameters as it meets each shadowed light, and hands the arrays over at the
 * end. Which optional arrays are written depends on the flags in the list's header.
 */
#include "render/LightShaderParams.h"

#include "kernel/system/Log.h"
#include "render/DrawItem.h"
#include "render/Texture.h"

#include <cmath>
#include <type_traits>

namespace
{
const qCHashId kPositionsName("lightsPosArray"_qs);
const qCHashId kColoursName("lightsColorArray"_qs);
const qCHashId kConfigsName("lightsConfigArray"_qs);
const qCHashId kConfigs2Name("lightsConfig2Array"_qs);
const qCHashId kDirectionsName("lightsDirArray"_qs);
const qCHashId kShadowMapSizesName("shadowMapSizeArray"_qs);
const qCHashId kCascadeMatricesName("gDirectShadowMatrixs"_qs);
const qCHashId kCascadeCountName("gCascadeCount"_qs);
const qCHashId kShadowMatrixNames[4] = {qCHashId("shadowMatrix0"_qs), qCHashId("shadowMatrix1"_qs),
                                        qCHashId("shadowMatrix2"_qs), qCHashId("shadowMatrix3"_qs)};
const qCHashId kShadowTextureNames[4] = {qCHashId("shadowTexture0"_qs), qCHashId("shadowTexture1"_qs),
                                         qCHashId("shadowTexture2"_qs), qCHashId("shadowTexture3"_qs)};

const qCHashId kNearSplitsName("gDirectShadowNearSplits"_qs);
const qCHashId kFarSplitsName("gDirectShadowFarSplits"_qs);

constexpr u32 kSlots = qSForwardLightList::kMaxLights;

// The callers must keep n at or below kSlots, since the loop reads the array unchecked. A light's
// cascade matrices pass through here too, which is why their count is clamped first.
template <class T>
qCTVector<T> FirstValues(const T (&values)[kSlots], u32 n)
{
    qCTVector<T> out;
    out.Reserve(n);
    for (u32 i = 0; i < n; ++i)
        out.Append(values[i]);
    return out;
}
// The parameter of that name and kind the set holds, else a new one (an array of capacity 4).
template <class TKind>
TKind* FindOrAdd(qCShaderParamSet& set, const qCHashId& name)
{
    // A parameter of the right name but another kind fails the cast, and a new one is then added
    // beside it.
    if (auto* found = dynamic_cast<TKind*>(set.FindParam(name)))
        return found;
    TKind* param = nullptr;
    // The branch not taken is never instantiated, so a kind without a default constructor compiles
    // as well.
    if constexpr (std::is_constructible_v<TKind, u32>)
        param = new TKind(kSlots);
    else
        param = new TKind;
    param->SetName(name);
    set.AppendParam(param);
    return param;
}
} // namespace

const qCHashId& GetDirectShadowNearSplitsName()
{
    return kNearSplitsName;
}

const qCHashId& GetDirectShadowFarSplitsName()
{
    return kFarSplitsName;
}

// Leaves every cached pointer non-null, which the fill relies on. The pointers are only good while
// the set keeps these parameters.
void qCLightShaderParams::Create(qCShaderParamSet& set)
{
    m_pSet = &set;
    m_pPositions = FindOrAdd<qCVec3ArrayShaderParam>(set, kPositionsName);
    m_pColours = FindOrAdd<qCVec4ArrayShaderParam>(set, kColoursName);
    m_pConfigs = FindOrAdd<qCVec4ArrayShaderParam>(set, kConfigsName);
    m_pConfigs2 = FindOrAdd<qCVec4ArrayShaderParam>(set, kConfigs2Name);
    m_pDirections = FindOrAdd<qCVec4ArrayShaderParam>(set, kDirectionsName);
    m_pShadowMapSizes = FindOrAdd<qCVec4ArrayShaderParam>(set, kShadowMapSizesName);
    m_pCascadeMatrices = FindOrAdd<qCMatrix4ArrayShaderParam>(set, kCascadeMatricesName);
    m_pCascadeCount = FindOrAdd<qCIntShaderParam>(set, kCascadeCountName);
    for (u32 i = 0; i < kSlots; ++i)
    {
        m_apShadowMatrices[i] = FindOrAdd<qCMatrix4ShaderParam>(set, kShadowMatrixNames[i]);
        m_apShadowTextures[i] = FindOrAdd<qCTextureShaderParam>(set, kShadowTextureNames[i]);
    }
}

void qCLightShaderParams::FillLightParams(const qSForwardLightList& lights, qCShaderParamSet& set,
                                          const qSDrawContext& context)
{
    FillLightParams(lights, set, context.m_afLightScales[0], context.m_afLightScales[1]);
}

void qCLightShaderParams::FillLightParams(const qSForwardLightList& lights, qCShaderParamSet& set, f32 scale1,
                                          f32 scale2)
{
    const u32 count = lights.GetCount();
    // This comes before Create, so an empty or oversized list leaves the set wholly untouched.
    if (count == 0 || count > kSlots)
        return;
    if (m_pSet != &set)
        Create(set);

    // Slots keep these defaults when a light is null or has no shadow, so index i means the same
    // light in every array.
    qCVec3 positions[kSlots] = {};
    qCVec4 colours[kSlots] = {};
    qCVec4 configs[kSlots] = {};
    qCVec4 configs2[kSlots] = {};
    qCVec4 directions[kSlots] = {};
    qCVec4 sizes[kSlots] = {};
    bool hadShadows = false;
    const bool wantShadows = (lights.m_uHeader & ForwardLights_Shadows) != 0;
    for (u32 i = 0; i < count; ++i)
    {
        const qSForwardLight* light = lights.m_apLights[i];
        if (!light)
            continue;
        positions[i] = light->m_v3Position;
        colours[i] = light->m_v4Colour;
        // The end is forced above the start: start 5 and end 3 give 5.01.
        const f32 rangeEnd = light->m_fRangeStart >= light->m_fRangeEnd ? light->m_fRangeStart + 0.01f : light->m_fRangeEnd;
        configs[i] = qCVec4(light->m_fRangeStart, rangeEnd, light->m_fParamB, light->m_fParamA);
        configs2[i] = qCVec4(light->m_fScaled1 * scale1, light->m_fScaled2 * scale2, 0.0f, 0.0f);
        // The cosine goes into w, so a cone angle of 1.047 radians is passed as about 0.5.
        directions[i] = qCVec4(light->m_v3Direction.m_fX, light->m_v3Direction.m_fY, light->m_v3Direction.m_fZ,
                               std::cos(light->m_fConeAngle));
        const qSForwardShadowData* shadow = light->m_pShadow;
        // A shadow needs all three: the list's flag, a casting light and shadow data.
        if (!wantShadows || !light->m_uShadowCaster || !shadow)
            continue;
        hadShadows = true;
        // The cascade matrices and their count exist once for the whole list, not per slot, so the
        // values of the last cascaded light stay. Other kinds use the matrix of their own slot.
        if (light->m_eKind == ForwardLightKind_Cascaded)
        {
            u32 cascades = shadow->m_uCascadeCount;
            if (cascades > qSForwardShadowData::kMaxCascades)
            {
                if (!m_bCascadesReported)
                    qLogWarn("A light has %u shadow cascades; the first %u are used", cascades,
                                qSForwardShadowData::kMaxCascades);
                m_bCascadesReported = true;
                cascades = qSForwardShadowData::kMaxCascades;
            }
            m_pCascadeMatrices->SetValues(FirstValues(shadow->m_amMatrices, cascades));
            m_pCascadeCount->SetValue(i32(cascades));
        }
        else
            m_apShadowMatrices[i]->SetValue(shadow->m_amMatrices[0]);
        m_apShadowTextures[i]->SetValue(qCTexturePtr(shadow->m_pShadowMap));
        // Without a map the size entry stays at its default, while the texture slot is still
        // written.
        if (const qCTexture* map = shadow->m_pShadowMap)
            sizes[i] = qCVec4(map->m_fWidth, map->m_fHeight, map->m_fInvWidth, map->m_fInvHeight);
    }
    m_pPositions->SetValues(FirstValues(positions, count));
    m_pColours->SetValues(FirstValues(colours, count));
    m_pConfigs->SetValues(FirstValues(configs, count));
    // The arrays behind a flag are left alone without it, so their set flag stays as the caller
    // left it.
    if ((lights.m_uHeader & ForwardLights_Config2) != 0)
        m_pConfigs2->SetValues(FirstValues(configs2, count));
    if ((lights.m_uHeader & ForwardLights_Directions) != 0)
        m_pDirections->SetValues(FirstValues(directions, count));
    // One shadowed light is enough to send sizes for all count slots.
    if (hadShadows)
        m_pShadowMapSizes->SetValues(FirstValues(sizes, count));
}
