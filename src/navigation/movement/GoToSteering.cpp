/*
 * Steers an entity towards a target along a navigation path. PreUpdate keeps the path in
 * m_oRequest up to date; StepUpdate asks ComputeDesiredVelocity for a velocity towards the next
 * point, then publishes its difference from the entity's velocity, along with an arrived flag. The
 * two phases share the path and the crossing state, which holds the goal on the far end of an
 * off-mesh connection. ResolveLinks must find a profile first, since PreUpdate does nothing
 * without one.
 */
#include "navigation/movement/GoToSteering.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/movement/PathFollowerSteps.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillGoToSettings(qIMetaClass* meta)
{
    FillMoveCpntSettings(meta, "Move To Steering"_qs, qCEntityCpntGoToSteeringSettings::kVersionMajor,
                         qCEntityCpntGoToSteeringSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGoToSteeringSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGoToSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGoToSteering, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntGoToSteeringSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oProfilePicker, nullptr) || !s.SerializeObject(m_oSpeed, nullptr) ||
        !s.SerializeFloat(m_fSlowingDistance, nullptr) || !s.SerializeObject(m_oTarget, nullptr) ||
        !s.SerializeFloat(m_fArrivalDistance, nullptr))
        return false;
    // Minor 0 ends before this flag, and minor 1 before the next one; a flag that is not stored
    // keeps the value it had.
    if (minor >= 1 && !s.SerializeBool(m_bDeactivateOnArrival, nullptr))
        return false;
    return minor < 2 || s.SerializeBool(m_bMoveWithoutPath, nullptr);
}

const qIMetaClass* qCEntityCpntGoToSteeringSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGoToSteering::s_pMetaClass;
}

qCEntityCpntGoToSteering::qCEntityCpntGoToSteering(const qCEntityCpntGoToSteering& other)
    : qCEntityCpntPathFollower(other), m_oSpeedRt(other.m_oSpeedRt), m_v3Steering(other.m_v3Steering),
      m_bCrossing(other.m_bCrossing), m_v3CrossingEnd(other.m_v3CrossingEnd)
{
}

void qCEntityCpntGoToSteering::ResolveLinks()
{
    qCEntityCpntPathFollower::ResolveLinks();
    const qCEntityCpntGoToSteeringSettings* settings = Settings();
    if (!settings)
        return;
    // The static_cast relies on PickOfType being given this same class.
    m_pProfile = static_cast<qCEntityCpntPathfindingProfile*>(
        settings->m_oProfilePicker.PickOfType(m_pEntity, qCEntityCpntPathfindingProfile::s_pMetaClass));
    m_oSpeedRt.Bind(m_pEntity, settings->m_oSpeed);
}

void qCEntityCpntGoToSteering::UnresolveLinks()
{
    m_pProfile = nullptr;
    m_oSpeedRt.Unbind();
    qCEntityCpntPathFollower::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntGoToSteering::GetValueListeners(u32 valueId)
{
    return PickValueListeners(*this, valueId, kSteeringValueId, m_vpSteeringListeners, kArrivedValueId,
                              m_vpArrivedListeners);
}

// Resets both outputs so that listeners do not act on values from an earlier run.
void qCEntityCpntGoToSteering::OnStarted()
{
    PublishEntityValue(m_vpSteeringListeners, qCEntityValueUnionArg(qCVec3(0.0f, 0.0f, 0.0f)));
    PublishEntityValue(m_vpArrivedListeners, qCEntityValueUnionArg(false));
}

void qCEntityCpntGoToSteering::OnStopped()
{
    // The arrived value is not published here, so listeners keep the last one they got.
    m_bCrossing = false;
    PublishEntityValue(m_vpSteeringListeners, qCEntityValueUnionArg(qCVec3(0.0f, 0.0f, 0.0f)));
}

void qCEntityCpntGoToSteering::_OnProfileNavMeshChanged(qIDetourRequestMesh* mesh)
{
    qCEntityCpntPathFollower::_OnProfileNavMeshChanged(mesh);
    // The crossing end was taken from a path on the previous mesh, so it is dropped with it.
    m_bCrossing = false;
}

// The larger of agent radius and arrival distance, each counted as 0 when its source is absent: a
// radius of 0.4 and an arrival distance of 0.25 give 0.4.
f32 qCEntityCpntGoToSteering::GetCrossingReach() const
{
    const qCEntityCpntGoToSteeringSettings* settings = Settings();
    const f32 radius = m_pProfile ? m_pProfile->GetAgentRadius() : 0.0f;
    return std::max(radius, settings ? settings->m_fArrivalDistance : 0.0f);
}

void qCEntityCpntGoToSteering::PreUpdate(const qSTime&)
{
    if (!m_pEntity || !m_pProfile)
        return;
    const qCVec3 start = m_pEntity->GetPosition();
    const qCVec3 end = m_oTargetRt.GetValue().GetVec3();
    if (m_oRequest.GetStatus() != qSDetourRequestStatus::NotAvailable)
    {
        const f32 reach = GetCrossingReach();
        // Height is ignored, so a connection point a little above or below the entity still counts
        // as reached.
        const auto near = [&](const qCVec3& point) {
            const f32 dx = point[0] - start[0], dz = point[2] - start[2];
            return dx * dx + dz * dz <= reach * reach;
        };
        // Until the far end is near, no new path is computed: one computed halfway across could
        // pull the entity back.
        if (m_bCrossing && !near(m_v3CrossingEnd))
            return;
        m_bCrossing = false;
        m_oRequest.ClearPath();
        m_oRequest.ComputePath(start, end, m_pProfile->GetQueryProfile(), false);
        // At the start of an off-mesh connection: across to its end, whatever the mesh says meanwhile.
        if (m_oRequest.GetPointCount() >= 3 &&
            m_oRequest.GetPointFlags(1) == qCDetourRequest::kOffMeshConnectionPoint && near(m_oRequest.GetPoint(1)))
        {
            m_bCrossing = true;
            m_v3CrossingEnd = m_oRequest.GetPoint(2);
        }
        return;
    }
    // Without a usable request there is no path to compute, so this update only looks for a mesh
    // around the entity.
    m_pProfile->FindNavMesh(m_pProfile->GetAgentRadius(), start, m_pProfile->GetQueryProfile().m_v3ExtendMaxStartPoint);
}

// The goal is chosen in order: the crossing end, the path, then the target itself if moving
// without a path is allowed. Otherwise the desired velocity is zero, which makes StepUpdate brake.
qCVec3 qCEntityCpntGoToSteering::ComputeDesiredVelocity(const qCVec3& pos, f32 speed, f32 slowingDistance) const
{
    const qCEntityCpntGoToSteeringSettings* settings = Settings();
    const u32 points = m_oRequest.GetPointCount();
    qCVec3 point;
    if (m_bCrossing)
        point = m_v3CrossingEnd;
    else if (points >= 1)
        point = m_oRequest.GetPoint(1);
    else if (!settings || settings->m_bMoveWithoutPath)
        point = m_oTargetRt.GetValue().GetVec3();
    else
        return qCVec3(0.0f, 0.0f, 0.0f);
    const qCVec3 d(point[0] - pos[0], 0.0f, point[2] - pos[2]);
    const f32 d2 = d[0] * d[0] + d[2] * d[2];
    // Slowing down belongs to the last leg only, a path of two points or a direct move to the
    // target. Intermediate points and crossings are taken at full speed. A slowing distance of 0
    // also goes this way, which avoids the division below.
    const bool seek = m_bCrossing || (m_pProfile && points != 0 && points != 2) || slowingDistance <= 0.0f;
    if (seek)
        return d2 > 3e-6f ? d * (speed / std::sqrt(d2)) : qCVec3(0.0f, 0.0f, speed);
    const f32 r = std::sqrt(d2);
    const qCVec3 direction = d2 > 3e-6f ? d * (1.0f / r) : qCVec3(0.0f, 0.0f, 1.0f);
    // Speed falls in proportion to the distance left: at speed 4 with a slowing distance of 2,
    // being 1 away gives 2, and beyond 2 the full 4 applies.
    return direction * std::min(speed, r / slowingDistance * speed);
}

void qCEntityCpntGoToSteering::StepUpdate(const qSTime&)
{
    const qCEntityCpntGoToSteeringSettings* settings = Settings();
    if (!m_pEntity || !settings)
        return;
    const qCVec3 pos = m_pEntity->GetPosition();
    const f32 speed = m_oSpeedRt.GetFloat();
    // Steering is the change of velocity still wanted, as a fraction of the speed. With speed 2,
    // desired (0, 0, 2) and current (0, 0, 1), the result is (0, 0, 0.5); at the desired velocity
    // it is zero.
    m_v3Steering = ComputeDesiredVelocity(pos, speed, settings->m_fSlowingDistance) - m_pEntity->GetVelocity();
    // A speed near 0 cannot be divided by; the steering then stays as the plain difference.
    if (speed >= 1e-7f)
        m_v3Steering = m_v3Steering * (1.0f / speed);
    PublishEntityValue(m_vpSteeringListeners, qCEntityValueUnionArg(m_v3Steering));
    const bool arrived = pos.IsNear(m_oTargetRt.GetValue().GetVec3(), settings->m_fArrivalDistance);
    PublishEntityValue(m_vpArrivedListeners, qCEntityValueUnionArg(arrived));
    // Deactivation comes last so that listeners receive the arrived value first.
    if (arrived && settings->m_bDeactivateOnArrival)
        Deactivate();
}

void qCEntityCpntGoToSteering::DrawGoal(qCImRenderer& renderer, const qCVec3&, qSImDrawParams& params) const
{
    const qCEntityCpntGoToSteeringSettings* settings = Settings();
    const qCVec3 target = m_oTargetRt.GetValue().GetVec3();
    // These two axes lay the circles flat on the ground plane at the target's height.
    const qCVec3 x(1.0f, 0.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    params.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    if (settings->m_fArrivalDistance > 0.0f)
        renderer.DrawCircleAxes(target, settings->m_fArrivalDistance, x, z, params);
    // The slowing circle is a darker green than the arrival circle, and a distance of 0 draws no
    // circle.
    params.m_oColor = qCColor(0.0f, 0.5f, 0.0f, 1.0f);
    if (settings->m_fSlowingDistance > 0.0f)
        renderer.DrawCircleAxes(target, settings->m_fSlowingDistance, x, z, params);
}
