/*
 * Runs a Detour crowd on the mesh that the world holds when Init is called, and keeps the agent
 * parameters new agents start from. Init has to succeed before Update or AddAgent reach the
 * library. AddAgent answers with a handle of crowd and index, and the handle's methods test that
 * index against the crowd before using it. Move targets are looked up on the world's current mesh,
 * with a query built for that one request.
 */
#include "navigation/navmesh/DetourCrowd.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "navigation/navmesh/DetourNavMesh.h"
#include "navigation/navmesh/DetourWorld.h"

#include <DetourNavMeshQuery.h>

#include <cstring>

namespace
{
// Height, update flags and avoidance type are serialized but not registered here, so these
// properties do not offer them for editing.
void FillCrowdAgentSettings(qIMetaClass* meta)
{
    using C = qCDetourCrowdAgentSettings;
    static_cast<qCMetaClass*>(meta)->SetLabel("Detour crowd agent settings"_qs);
    // An upper limit of 0 means no upper limit: radius (0.01, 10) is held at both ends, collision
    // query range (0.01, 0) only from below.
    const auto clamp = [](qIMetaField* field, const char* label, f32 lo, f32 hi) {
        if (!field)
            return;
        field->SetLabel(qCTStringRef<qChar>(label));
        if (hi > 0.0f)
            field->AddConstraint(new qCTClampMetaConstraint<f32>(lo, hi));
        else
            field->AddConstraint(new qCTMinMetaConstraint<f32>(lo));
    };
    clamp(RegisterMetaProperty<C>(meta, 0x17B40001u, "GetAccelerationMax/SetAccelerationMax"_qs, &C::GetAccelerationMax,
                                  &C::SetAccelerationMax),
          "Maximum acceleration", 0.01f, 100.0f);
    clamp(RegisterMetaProperty<C>(meta, 0x17B40002u, "GetSpeedMax/SetSpeedMax"_qs, &C::GetSpeedMax, &C::SetSpeedMax),
          "Maximum speed", 0.01f, 50.0f);
    clamp(RegisterMetaProperty<C>(meta, 0x17B40003u, "GetRadius/SetRadius"_qs, &C::GetRadius, &C::SetRadius), "Radius",
          0.01f, 10.0f);
    clamp(RegisterMetaProperty<C>(meta, 0x17B40004u, "GetCollisionQueryRange/SetCollisionQueryRange"_qs,
                                  &C::GetCollisionQueryRange, &C::SetCollisionQueryRange),
          "Collision query range", 0.01f, 0.0f);
    clamp(RegisterMetaProperty<C>(meta, 0x17B40005u, "GetPathOptimizationRange/SetPathOptimizationRange"_qs,
                                  &C::GetPathOptimizationRange, &C::SetPathOptimizationRange),
          "Path optimization range", 0.01f, 100.0f);
    clamp(RegisterMetaProperty<C>(meta, 0x17B40006u, "GetSeparationWeight/SetSeparationWeight"_qs,
                                  &C::GetSeparationWeight, &C::SetSeparationWeight),
          "Separation weight", 0.0f, 0.0f);
}

struct SAvoidancePreset
{
    u8 m_uDivisions, m_uRings, m_uDepth;
};
// The position in this table is the avoidance type an agent names: type 3 takes {7, 3, 3}.
constexpr SAvoidancePreset kAvoidancePresets[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
} // namespace

Q_META_CLASS_REGISTER(qCDetourCrowdAgentSettings, qISerializable, MetaClassOption_None, &FillCrowdAgentSettings)

qCDetourCrowdAgentSettings::qCDetourCrowdAgentSettings()
{
    // Clears the whole library struct first, so a field that is not assigned below still starts at
    // zero.
    std::memset(&m_oParams, 0, sizeof(m_oParams));
    m_oParams.radius = 1.0f;
    m_oParams.height = 2.0f;
    m_oParams.maxAcceleration = 8.0f;
    m_oParams.maxSpeed = 3.5f;
    m_oParams.collisionQueryRange = 5.0f;
    m_oParams.pathOptimizationRange = 30.0f;
    m_oParams.separationWeight = 2.0f;
    m_oParams.updateFlags = 0;
    // Selects the last row of kAvoidancePresets, which Init copies into the crowd's slot 3.
    m_oParams.obstacleAvoidanceType = 3;
    m_oParams.queryFilterType = 0;
    m_oParams.userData = nullptr;
}

// The order of the calls is the stored layout. The chain stops at the first failure, so fields
// read before it keep their new values. The filter type and the user pointer are not stored and
// stay as they were.
bool qCDetourCrowdAgentSettings::Serialize(qISerializer& s)
{
    dtCrowdAgentParams& p = m_oParams;
    return s.SerializeFloat(p.radius, "radius") && s.SerializeFloat(p.height, "height") &&
           s.SerializeFloat(p.maxAcceleration, "maxAcceleration") && s.SerializeFloat(p.maxSpeed, "maxSpeed") &&
           s.SerializeFloat(p.collisionQueryRange, "collisionQueryRange") &&
           s.SerializeFloat(p.pathOptimizationRange, "pathOptimizationRange") &&
           s.SerializeFloat(p.separationWeight, "separationWeight") && s.SerializeUChar(p.updateFlags, "updateFlags") &&
           s.SerializeUChar(p.obstacleAvoidanceType, "obstacleAvoidanceType");
}

// Keeps the pointer, not a copy: the settings must live as long as agents are added through the
// one-argument AddAgent. Pointer and capacity are set even when the crowd cannot be started.
void qCDetourCrowd::Init(qCDetourCrowdAgentSettings* settings)
{
    m_pSettings = settings;
    m_uAgentCapacity = kCapacity;
    if (!m_pWorld || !m_pWorld->m_pCurrentNavMesh || !settings)
        return;
    // The library derives its proximity grid and its polygon search box from this radius, so a
    // later edit of the settings does not resize them.
    if (!m_oCrowd.init(i32(kCapacity), settings->m_oParams.radius, &m_pWorld->m_pCurrentNavMesh->GetDetourMesh()))
        return;
    // Copied before slot 0 is overwritten in the loop; fields not assigned here keep the library's
    // defaults in all four slots.
    dtObstacleAvoidanceParams params = *m_oCrowd.getObstacleAvoidanceParams(0);
    params.velBias = 0.5f;
    for (u32 i = 0; i < 4; ++i)
    {
        params.adaptiveDivs = kAvoidancePresets[i].m_uDivisions;
        params.adaptiveRings = kAvoidancePresets[i].m_uRings;
        params.adaptiveDepth = kAvoidancePresets[i].m_uDepth;
        m_oCrowd.setObstacleAvoidanceParams(i32(i), &params);
    }
    m_bInitialised = true;
}

void qCDetourCrowd::Update(f32 elapsed, dtCrowdAgentDebugInfo* debug)
{
    if (m_bInitialised)
        m_oCrowd.update(elapsed, debug);
}

qSDetourCrowdAgentHandle qCDetourCrowd::AddAgent(const qCVec3& position)
{
    // Without settings there are no parameters to pass; the handle names the crowd but holds no
    // agent.
    if (!m_pSettings)
        return {this, -1, false};
    return AddAgent(position, m_pSettings->m_oParams);
}

// The library copies the parameters into the agent, so later changes to the settings do not reach
// it. It also answers -1 once all 128 places are taken.
qSDetourCrowdAgentHandle qCDetourCrowd::AddAgent(const qCVec3& position, const dtCrowdAgentParams& params)
{
    const f32 p[3] = {position.m_fX, position.m_fY, position.m_fZ};
    // An uninitialised crowd has no room: the library answers -1.
    return {this, m_bInitialised ? m_oCrowd.addAgent(p, &params) : -1, false};
}

const dtCrowdAgent* qSDetourCrowdAgentHandle::GetAgent() const
{
    // getAgentCount is the size of the agent pool, not the number in use, so the agent returned
    // may be inactive. Before a successful Init the pool is empty and the answer is null.
    if (!m_pCrowd || m_iIndex < 0 || m_iIndex >= m_pCrowd->GetDetourCrowd().getAgentCount())
        return nullptr;
    return m_pCrowd->GetDetourCrowd().getAgent(m_iIndex);
}

void qSDetourCrowdAgentHandle::RemoveAgent()
{
    if (m_pCrowd && m_iIndex >= 0 && m_iIndex < m_pCrowd->GetDetourCrowd().getAgentCount())
        m_pCrowd->GetDetourCrowd().removeAgent(m_iIndex);
    // Only this handle is reset; copies of it still carry the old index.
    m_pCrowd = nullptr;
    m_iIndex = -1;
}

bool qSDetourCrowdAgentHandle::RequestMoveTarget(const qCVec3& position)
{
    // GetAgent comes first because it also proves m_pCrowd non-null for the tests after it.
    if (!GetAgent() || !m_pCrowd->m_pWorld || !m_pCrowd->m_pWorld->m_pCurrentNavMesh)
        return false;
    // The largest node pool the library takes (its node indices are 16 bits, 0xFFFF meaning none).
    dtNavMeshQuery query;
    // Allocates the node pool on every request and frees it when the query leaves scope.
    if (dtStatusFailed(query.init(&m_pCrowd->m_pWorld->m_pCurrentNavMesh->GetDetourMesh(), 65535)))
        return false;
    dtQueryFilter filter;
    for (i32 i = 0; i < DT_MAX_AREAS; ++i)
        filter.setAreaCost(i, 1.0f);
    // A polygon passes when it shares at least one bit with the include flags, so one whose flags
    // are 0 is never found.
    filter.setIncludeFlags(0xFFFF);
    filter.setExcludeFlags(0);
    const f32 centre[3] = {position.m_fX, position.m_fY, position.m_fZ};
    const f32 half[3] = {5.0f, 5.0f, 5.0f};
    dtPolyRef ref = 0;
    f32 nearest[3];
    // The search also succeeds when the box holds no polygon and then leaves ref at 0, hence both
    // tests.
    if (dtStatusFailed(query.findNearestPoly(centre, half, &filter, &ref, nearest)) || ref == 0)
        return false;
    // Three requests in a row at good positions thus give true, false, true, if the library
    // accepts them. The refused one leaves the target already held by the library in place.
    if (m_bTargetRequested)
    {
        m_bTargetRequested = false;
        return false;
    }
    m_bTargetRequested = m_pCrowd->GetDetourCrowd().requestMoveTarget(m_iIndex, ref, nearest);
    return m_bTargetRequested;
}
