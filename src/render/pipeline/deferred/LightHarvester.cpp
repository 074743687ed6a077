/*
 * Sorts the scene's lights into what the two render paths consume: fixed-size pools of forward
 * records, and one list of descriptions per kind for the deferred layers. Harvest empties both and
 * runs Gather for each kind, which drops lights that are unlit or culled, fills a forward record
 * and asks for its shadow, and appends a description for deferred lights. A description's
 * m_pForward points into m_oPools, so it holds good only until the next Harvest. Culler, shadow
 * manager and scene lights have to be set before Harvest is called.
 */
#include "render/pipeline/deferred/LightHarvester.h"

#include "kernel/hashing/HashId.h"
#include "maths/Box.h"
#include "meta/MetaClass.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "render/pipeline/shadows/ShadowManager.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCLightHarvester, qCNullClass, MetaClassOption_None, nullptr)

qSLightRenderData MakeDefaultLightRenderData()
{
    // Gather passes this record to the light's FillLightData, so a field that a light does not
    // write keeps the value set here.
    qSLightRenderData data;
    data.m_cColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    data.m_bUseRangeAsFar = true;
    data.m_fRange = 100.0f;
    data.m_fDiffuseIntensity = 1.0f;
    data.m_fSecondIntensity = 1.0f;
    data.m_bFlagG = true;
    // The four entries are width, height, near distance and depth, as FillForwardLightData and the
    // deferred layer read them.
    data.m_afDirectionalBox[0] = 0.0f;
    data.m_afDirectionalBox[1] = 0.0f;
    data.m_afDirectionalBox[2] = 1.0f;
    data.m_afDirectionalBox[3] = 100.0f;
    data.m_fDistMin = 0.0f;
    data.m_fDistMax = 20.0f;
    // In radians, about 56.25 degrees, measured from the axis to the cone's side.
    data.m_fSpotAngle = 0.9817477f;
    data.m_fFalloff = 2.0f;
    return data;
}

namespace
{
qCVec3 HarvestRow(const qCMatrix4& m, u32 r)
{
    return qCVec3(m.m_af[r][0], m.m_af[r][1], m.m_af[r][2]);
}

qCVec3 HarvestNormalised(qCVec3 v)
{
    const f32 length2 = v.m_fX * v.m_fX + v.m_fY * v.m_fY + v.m_fZ * v.m_fZ;
    // Vectors shorter than about 0.0017 come back unscaled, which avoids dividing by zero; a
    // caller cannot count on unit length for them.
    if (length2 > 3e-6f)
        v = v * (1.0f / std::sqrt(length2));
    return v;
}
} // namespace

// Copies intensities, colour and shadow settings from the node, but position, distances and
// directions from data, which must already be filled for this light. Fields belonging to other
// kinds are not touched, so a reader has to go by m_uKindCode.
void FillForwardLightData(const qC3dLightBase& light, const qSLightRenderData& data, qSForwardLightData& out)
{
    // What every kind copies; the shadow data stays for the shadow pass to set.
    out.m_pLightNode = &light;
    out.m_cColor = light.m_cColor;
    out.m_fDiffuseIntensity = light.m_fDiffuseIntensity;
    out.m_fAmbientIntensity = light.m_fAmbientIntensity;
    out.m_afFactors[0] = light.m_fSpecularPower;
    out.m_afFactors[1] = light.m_fSpecularIntensity;
    out.m_afBias[0] = light.m_fShadowParamA;
    out.m_afBias[1] = light.m_fShadowParamB;
    out.m_bInUse = true;
    // Stays false until a shadow is really there; FindShadowedDirectional depends on that.
    out.m_bHasShadow = false;
    // Settings 0 and 1 are the light's own choice; anything larger, such as 2, takes the global
    // default.
    out.m_uShadowQuality =
        light.m_uShadowParamC <= 1 ? u8(light.m_uShadowParamC) : GetShadowRenderSwitches().m_uDefaultShadowQuality;
    // Raised to at least 1, so a light that leaves the setting at 0 gets a factor of 1.
    out.m_uShadowSizeFactor = std::max<u32>(light.m_uShadowParamD, 1u);
    out.m_vPosition = HarvestRow(data.m_mWorld, 3);
    out.m_bAltProjection = light.m_oShadowMask.m_bActive;
    // The three alternative fields are written only when the mask is active, so m_bAltProjection
    // must be checked before they are read.
    if (out.m_bAltProjection)
    {
        out.m_fAltHalfAngle = light.m_oShadowMask.m_fExtent;
        out.m_vAltDirection = light.m_oShadowMask.m_v3Direction;
        out.m_vAltPosition = light.m_oShadowMask.m_v3Origin;
    }
    // Then each kind's own fields only.
    switch (light.GetLightKind())
    {
    case LightKind_Omni:
        out.m_uKindCode = ForwardLightCode_Omni;
        out.m_fMinDistance = data.m_fDistMin;
        out.m_fMaxDistance = data.m_fDistMax;
        break;
    case LightKind_Spot:
        // Mode 0 gives code 1, mode 1 gives code 4 and any other mode gives code 5.
        out.m_uKindCode = light.m_uSpotProjectionMode == 0 ? 1u : light.m_uSpotProjectionMode == 1 ? 4u : 5u;
        out.m_fMinDistance = data.m_fDistMin;
        out.m_fMaxDistance = data.m_fDistMax;
        out.m_vDirection = HarvestRow(data.m_mWorld, 2);
        out.m_fHalfAngle = data.m_fSpotAngle;
        break;
    case LightKind_Directional:
    {
        out.m_uKindCode = ForwardLightCode_Directional;
        out.m_bCastsShadow = light.m_bCastShadows;
        // The record has a single size for both sides, so the larger one is taken to cover the
        // whole box: 20 x 50 becomes 50.
        out.m_fBoxSize = std::max(data.m_afDirectionalBox[0], data.m_afDirectionalBox[1]);
        out.m_fBoxNear = data.m_afDirectionalBox[2];
        out.m_fBoxDepth = data.m_afDirectionalBox[3];
        out.m_vDirection = HarvestRow(data.m_mWorld, 2);
        out.m_vUp = HarvestRow(data.m_mWorld, 1);
        // The mode and the shadow box exist only on the directional node class. If the cast fails,
        // both fields keep what the record held before.
        const auto* directional = dynamic_cast<const qC3dDirectionalLight*>(&light);
        if (directional)
            out.m_uDirectionalMode = directional->m_uMode;
        if (directional && out.m_bCastsShadow)
        {
            // The light-space box turned by the light's own rotation, placed at its world position.
            qCMatrix4 placement;
            placement.SetRotationFromQuaternion(directional->GetRotation());
            placement.SetTranslation(out.m_vPosition);
            qCBox3 box;
            box.SetTransformed(placement, directional->GetShadowBox());
            // Stored as minimum x, y, z followed by maximum x, y, z.
            const f32 values[6] = {box.m_v3Min.m_fX, box.m_v3Min.m_fY, box.m_v3Min.m_fZ,
                                   box.m_v3Max.m_fX, box.m_v3Max.m_fY, box.m_v3Max.m_fZ};
            std::copy(values, values + 6, out.m_afBox);
        }
        break;
    }
    default:
        out.m_uKindCode = ForwardLightCode_Ambient;
        break;
    }
}

// Forward record store

namespace
{
// Returns null without filling anything when the pool has no record to give, so callers have to
// test the result.
qSForwardLightData* AddFilled(qSForwardLightPools& pools, u32 pool, const qC3dLightBase& light,
                              const qSLightRenderData& data)
{
    qSForwardLightData* record = pools.Take(pool);
    if (record)
        FillForwardLightData(light, data, *record);
    return record;
}

// Scans the used part of the pool and compares node addresses, so the first match wins when
// several records share a light.
const qSForwardLightData* FindInPool(const qSForwardLightPools& pools, u32 pool, const void* light)
{
    for (u32 i = 0; i < pools.m_auCounts[pool]; ++i)
        if (pools.m_aaLights[pool][i].m_pLightNode == light)
            return &pools.m_aaLights[pool][i];
    return nullptr;
}
} // namespace

qSForwardLightData* qSForwardLightPools::AddOmni(const qC3dLightBase& light, const qSLightRenderData& data)
{
    return AddFilled(*this, Pool_Omni, light, data);
}

qSForwardLightData* qSForwardLightPools::AddSpot(const qC3dLightBase& light, const qSLightRenderData& data)
{
    return AddFilled(*this, Pool_Spot, light, data);
}

qSForwardLightData* qSForwardLightPools::AddDirectional(const qC3dLightBase& light, const qSLightRenderData& data)
{
    return AddFilled(*this, Pool_Directional, light, data);
}

qSForwardLightData* qSForwardLightPools::AddAmbient(const qC3dLightBase& light, const qSLightRenderData& data)
{
    return AddFilled(*this, Pool_Ambient, light, data);
}

// The copy keeps the light node and shadow state of its source, so FindDirectional for that light
// returns whichever of the two has the lower index.
qSForwardLightData* qSForwardLightPools::AddDirectionalCopy(const qSForwardLightData& record)
{
    qSForwardLightData* copy = Take(Pool_Directional);
    if (copy)
        *copy = record;
    return copy;
}

const qSForwardLightData* qSForwardLightPools::FindSpot(const void* light) const
{
    return FindInPool(*this, Pool_Spot, light);
}

const qSForwardLightData* qSForwardLightPools::FindDirectional(const void* light) const
{
    return FindInPool(*this, Pool_Directional, light);
}

// Gives the first directional record with a shadow, or null. Directly after a harvest, before
// shadows are assigned, there is none, because filling a record clears the flag.
const qSForwardLightData* qSForwardLightPools::FindShadowedDirectional() const
{
    for (u32 i = 0; i < m_auCounts[Pool_Directional]; ++i)
        if (m_aaLights[Pool_Directional][i].m_bHasShadow)
            return &m_aaLights[Pool_Directional][i];
    return nullptr;
}

void qSForwardLightPools::CopyFrom(const qSForwardLightPools& other)
{
    // Copying a range onto itself is not allowed for std::copy, hence the early return.
    if (&other == this)
        return;
    for (u32 pool = 0; pool < 4; ++pool)
    {
        // Copies whole pools, not only the used records. Descriptions that point at the other
        // object's records keep pointing there.
        std::copy(other.m_aaLights[pool], other.m_aaLights[pool] + kPoolSize, m_aaLights[pool]);
        m_auCounts[pool] = other.m_auCounts[pool];
    }
    // The low 31 bits are a counter and are taken over; the top bit is this object's own and
    // stays. Own 0x80000003 and other 0x00000005 give 0x80000005.
    m_uRejected = (m_uRejected & 0x80000000u) | (other.m_uRejected & 0x7FFFFFFFu);
}

// ---------------------------------------------------------------------------------------------
// Culling tests and description sorts

bool qCLightHarvester::IsOmniCulled(const qC3dOmniLight& light) const
{
    // Without a culler nothing is culled, here and in the two tests below. The sphere reaches to
    // the light's maximum distance.
    return m_pCuller && m_pCuller->IsSphereCulled(light.GetWorldPosition(), light.m_fDistMax);
}

bool qCLightHarvester::IsSpotCulled(const qC3dSpotLight& light) const
{
    // The axis is normalised because a scaled node would give a longer or shorter one.
    return m_pCuller && m_pCuller->IsConeCulled(light.GetWorldPosition(),
                                                HarvestNormalised(HarvestRow(light.GetWorldMatrix(), 2)),
                                                light.m_fDistMax, light.m_fAngle);
}

bool qCLightHarvester::IsDirectionalShadowCulled(const qC3dDirectionalLight& light) const
{
    // Only a light lit in its extent is held to its box, and not in its other mode. The box is
    // placed by the parent's matrix: a light that carries its own placement (the light game
    // objects' suns) would be culled by a box unrelated to where it shines.
    if (!m_pCuller || !light.m_bFlagG || light.m_uMode != 0)
        return false;
    qCBox3 box;
    light.GetWorldBox(box);
    return m_pCuller->IsBoxCulled(box);
}

// Lowest draw order first. std::sort is not stable, so lights of equal order may end up in any
// sequence.
void qCLightHarvester::SortDescriptionsByOrder(qCTVector<qSLightDescription>& descriptions)
{
    std::sort(descriptions.begin(), descriptions.end(),
              [](const qSLightDescription& a, const qSLightDescription& b) { return a.m_iDrawOrder < b.m_iDrawOrder; });
}

// Strongest diffuse intensity first; equal intensities have no fixed sequence.
void qCLightHarvester::SortDescriptionsByIntensity(qCTVector<qSLightDescription>& descriptions)
{
    std::sort(descriptions.begin(), descriptions.end(), [](const qSLightDescription& a, const qSLightDescription& b) {
        return a.m_oData.m_fDiffuseIntensity > b.m_oData.m_fDiffuseIntensity;
    });
}

// True means the light is kept. Ambient lights have no bounds to test and pass, as does a node
// whose class does not match kind.
bool qCLightHarvester::PassesCulling(const qC3dLightBase& light, i32 kind) const
{
    switch (kind)
    {
    case LightKind_Directional:
        if (const auto* directional = dynamic_cast<const qC3dDirectionalLight*>(&light))
            return !IsDirectionalShadowCulled(*directional);
        return true;
    case LightKind_Spot:
        if (const auto* spot = dynamic_cast<const qC3dSpotLight*>(&light))
            return !IsSpotCulled(*spot);
        return true;
    case LightKind_Omni:
        if (const auto* omni = dynamic_cast<const qC3dOmniLight*>(&light))
            return !IsOmniCulled(*omni);
        return true;
    default:
        return true;
    }
}

// Handles one kind's scene list. Each light is filtered, filled, culled, then given a forward
// record, a deferred description or both, depending on its render path. Expects Harvest to have
// emptied the pools and the list.
template <class TLight>
void qCLightHarvester::Gather(const qCTNodeList<TLight, 0>& lights, i32 kind)
{
    // Pools: 0 omni, 1 spot, 2 directional, 3 ambient.
    static constexpr u32 kPoolOfKind[4] = {3, 2, 1, 0};
    qCTVector<qSLightDescription>& list = m_avLights[kind];
    bool appended = false;
    for (TLight* node : const_cast<qCTNodeList<TLight, 0>&>(lights))
    {
        const qC3dLightBase& light = *node;
        const bool forward = light.m_uRenderPath == LightRenderPath_Forward ||
                             light.m_uRenderPath == LightRenderPath_ForwardAndDeferred;
        const bool deferred = light.m_uRenderPath == LightRenderPath_Deferred ||
                              light.m_uRenderPath == LightRenderPath_ForwardAndDeferred;
        // A light with both intensities at exactly zero adds nothing and is dropped before its
        // data is computed.
        const bool candidate = (light.GetFlags() & 0x04) != 0 &&
                               (light.m_fDiffuseIntensity != 0.0f || light.m_fAmbientIntensity != 0.0f);
        qSLightDescription record;
        record.m_oData = MakeDefaultLightRenderData();
        if (candidate)
            light.FillLightData(record.m_oData);
        if (!candidate || !PassesCulling(light, kind))
        {
            // Counts the dropped forward lights in the low 31 bits and leaves the top bit as it
            // is: 0x80000004 becomes 0x80000005, and a full counter wraps to 0 instead of spilling
            // into that bit.
            if (forward)
                m_oPools.m_uRejected = (m_oPools.m_uRejected & 0x80000000u) | ((m_oPools.m_uRejected + 1) & 0x7FFFFFFFu);
            continue;
        }
        record.m_pLight = &light;
        record.m_uMaterialIndex = record.m_oData.m_uMaterialIndex;
        record.m_iDrawOrder = record.m_oData.m_iDrawOrder;
        // If the pool is full, the light gets no forward record and no shadow request, but can
        // still be appended for the deferred path below.
        if (forward)
            if (qSForwardLightData* data = AddFilled(m_oPools, kPoolOfKind[kind], light, record.m_oData))
            {
                record.m_pForward = data;
                if (light.m_bCastShadows)
                {
                    // The light's own shadow manager takes precedence over the harvester's; with
                    // neither, no shadow is requested. The cast is unchecked, so m_pShadowManager
                    // must hold a qIShadowManager or null.
                    auto* own = static_cast<qIShadowManager*>(light.m_pShadowManager);
                    if (qIShadowManager* manager = own ? own : m_pShadowManager)
                        manager->AddRequest(data);
                }
            }
        if (deferred)
        {
            // Appended after the forward step so that the stored description carries m_pForward.
            list.Append(record);
            appended = true;
        }
    }
    // Brings lights of equal material index and override material next to each other, which is
    // what lets the deferred layer draw them in one batch. The pointer comparison only groups; its
    // sequence has no meaning.
    if (appended)
        std::sort(list.begin(), list.end(), [](const qSLightDescription& a, const qSLightDescription& b) {
            if (a.m_uMaterialIndex != b.m_uMaterialIndex)
                return a.m_uMaterialIndex < b.m_uMaterialIndex;
            return a.m_oData.m_pMaterial < b.m_oData.m_pMaterial;
        });
}

void qCLightHarvester::Harvest()
{
    // Ends the life of the last harvest's results: forward records and descriptions kept from it
    // must not be used any more.
    m_oPools.Reset();
    for (qCTVector<qSLightDescription>& list : m_avLights)
        list.Clear();
    if (!m_pSceneLights)
    {
        m_bNoLights = true;
        return;
    }
    const qSScenePartitionSet& scene = *m_pSceneLights;
    // Tells whether the scene has any light nodes at all; it stays false when lights exist but
    // every one was culled or disabled.
    m_bNoLights = scene.m_lAmbientLights.IsEmpty() && scene.m_lDirectionalLights.IsEmpty() &&
                  scene.m_lSpotLights.IsEmpty() && scene.m_lOmniLights.IsEmpty();
    Gather(scene.m_lAmbientLights, LightKind_Ambient);
    Gather(scene.m_lDirectionalLights, LightKind_Directional);
    // Draw order replaces the material grouping made in Gather, so directional lights may need
    // more batches: materials 0, 1, 0 in draw order 1, 2, 3 stay in that sequence.
    SortDescriptionsByOrder(m_avLights[LightKind_Directional]);
    Gather(scene.m_lSpotLights, LightKind_Spot);
    Gather(scene.m_lOmniLights, LightKind_Omni);
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// pointer and must not free it. count receives the number of entries, 5.
const qSForwardLightArrayNames* GetForwardLightArrayNames(u32& count)
{
    static const qSForwardLightArrayNames names[5] = {
        {"lightsPosArray", qCHashId("lightsPosArray"_qs).GetId()},
        {"lightsColorArray", qCHashId("lightsColorArray"_qs).GetId()},
        {"lightsConfigArray", qCHashId("lightsConfigArray"_qs).GetId()},
        {"lightsConfig2Array", qCHashId("lightsConfig2Array"_qs).GetId()},
        {"lightsDirArray", qCHashId("lightsDirArray"_qs).GetId()},
    };
    count = 5;
    return names;
}
