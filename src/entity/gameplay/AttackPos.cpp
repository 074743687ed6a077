/*
 * Works out where an entity should stand to attack a target, whether it is in range and whether a
 * path exists, and publishes the three results to value listeners. ResolveLinks binds the pickers
 * and the profile that the computation reads. Activation computes once, follows the profile's
 * navigation and registers the step update, which computes again at each step; a change to another
 * navigation world also computes. Deactivation undoes the registrations and detaches the path
 * request.
 */
#include "entity/gameplay/AttackPos.h"

#include "entity/Entity.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// Compared with squared lengths, so it stands for a distance of about 0.0017. Below it a direction
// is not normalised, which avoids dividing by zero or nearly zero.
constexpr f32 kAttackPosSmall = 3e-6f;

void FillAttackPosSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Attack Pos Computer"_qs);
    metaClass->SetVersion(qCEntityCpntAttackPosComputerSettings::kVersionMajor,
                          qCEntityCpntAttackPosComputerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntAttackPosComputerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillAttackPosSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAttackPosComputer, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntAttackPosComputerSettings::qCEntityCpntAttackPosComputerSettings()
{
    m_oPathfindingProfilePicker.m_pRequiredClass = qCEntityCpntPathfindingProfile::s_pMetaClass;
}

bool qCEntityCpntAttackPosComputerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The fields are stored without names, so their order and these version conditions are the
    // format itself: moving a line breaks existing files. A minor 3 file, for example, holds the
    // obsolete picker, target position, target radius, three distances and the profile picker.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor <= 4)
    {
        // Read into a local and thrown away, only to move the stream to the field after it.
        qCEntityCpntPicker obsolete;
        if (!s.SerializeObject(obsolete, ""))
            return false;
    }
    if (minor >= 2 && (!s.SerializeObject(m_oTargetPosPicker, "") || !s.SerializeObject(m_oTargetRadiusPicker, "")))
        return false;
    if (minor >= 4 && !s.SerializeObject(m_oKeepPositionPicker, ""))
        return false;
    if (!s.SerializeFloat(m_fMinDistance, "") || !s.SerializeFloat(m_fIdealDistance, "") ||
        !s.SerializeFloat(m_fMaxDistance, ""))
        return false;
    // A minor 0 file ends at the distances, and that counts as success.
    return minor < 1 || s.SerializeObject(m_oPathfindingProfilePicker, "");
}

const qIMetaClass* qCEntityCpntAttackPosComputerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAttackPosComputer::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntAttackPosComputer::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntAttackPosComputerSettings* settings = GetComputerSettings();
    if (!settings)
        return;
    // The cast depends on the class passed to PickOfType. The pointer may stay null, in which case
    // the computation skips the path query.
    m_pPathfindingProfile = static_cast<qCEntityCpntPathfindingProfile*>(
        settings->m_oPathfindingProfilePicker.PickOfType(m_pEntity, qCEntityCpntPathfindingProfile::s_pMetaClass));
    m_oTargetPos.Bind(m_pEntity, settings->m_oTargetPosPicker);
    m_oTargetRadius.Bind(m_pEntity, settings->m_oTargetRadiusPicker);
    m_oKeepPosition.Bind(m_pEntity, settings->m_oKeepPositionPicker);
}

void qCEntityCpntAttackPosComputer::UnresolveLinks()
{
    m_pPathfindingProfile = nullptr;
    m_oTargetPos.Unbind();
    m_oTargetRadius.Unbind();
    m_oKeepPosition.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntAttackPosComputer::GetValueListeners(u32 valueId)
{
    // The base class answers first, so an id it knows takes precedence over the three below.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kAttackPositionValueId:
        return &m_vAttackPositionListeners;
    case kInRangeValueId:
        return &m_vInRangeListeners;
    case kReachableValueId:
        return &m_vReachableListeners;
    default:
        return nullptr;
    }
}

// Height is ignored and a position inside the rim gives 0. From (0, 0, 0) to a target at (3, 9, 4)
// with radius 1, the squared length is 25 and the result 5 - 1 = 4.
f32 qCEntityCpntAttackPosComputer::RimDistance(const qCVec3& position, const qCVec3& target, f32 radius) const
{
    const f32 dx = target.m_fX - position.m_fX;
    const f32 dz = target.m_fZ - position.m_fZ;
    const f32 squared = dx * dx + dz * dz;
    return std::max(0.0f, (squared > kAttackPosSmall ? std::sqrt(squared) : 0.0f) - radius);
}

void qCEntityCpntAttackPosComputer::_Compute()
{
    const qCEntityCpntAttackPosComputerSettings* settings = GetComputerSettings();
    if (!settings || !m_pEntity)
        return;
    const qCVec3 position = m_pEntity->GetPosition();
    const qCVec3 target = m_oTargetPos.GetValue().GetVec3();
    const f32 radius = m_oTargetRadius.GetFloat();
    // From here dx and dz become the unit direction from the entity to the target. When the two
    // nearly coincide, distance stays 0 and the tiny raw offsets are kept.
    f32 dx = target.m_fX - position.m_fX;
    f32 dz = target.m_fZ - position.m_fZ;
    f32 distance = 0.0f;
    if (dx * dx + dz * dz > kAttackPosSmall)
    {
        distance = std::sqrt(dx * dx + dz * dz);
        dx /= distance;
        dz /= distance;
    }
    // Clamped so that an entity inside the target's radius has rim distance 0, which is in range
    // only if the minimum distance is 0 or less.
    const f32 rim = std::max(0.0f, distance - radius);
    const bool inRange = settings->m_fMinDistance <= rim && rim <= settings->m_fMaxDistance;
    qCVec3 attack = position;
    // Keeping the position needs both the picked flag and being in range; otherwise the point lies
    // back from the target along the direction. With the entity at x = 0, the target at x = 10,
    // radius 1 and ideal distance 1, k is 2 and the attack x is 8. The height is the target's.
    if (!(m_oKeepPosition.GetValue().GetBool() && inRange))
    {
        const f32 k = radius + settings->m_fIdealDistance;
        attack = qCVec3(target.m_fX - dx * k, target.m_fY, target.m_fZ - dz * k);
    }
    // Without navigation or a profile the target counts as reachable. The query runs to the target
    // itself, not to the attack position, so a path that stops near the end node is accepted too.
    bool reachable = true;
    if (m_oPathRequest.GetStatus() != qSDetourRequestStatus::NotAvailable && m_pPathfindingProfile)
    {
        const u32 status = m_oPathRequest.ComputePath(position, target, m_pPathfindingProfile->GetQueryProfile(), false);
        reachable = status == qSDetourRequestStatus::PathFound || status == qSDetourRequestStatus::PathFoundNearEndNode;
    }
    PublishEntityValue(m_vAttackPositionListeners, qCEntityValueUnionArg(attack));
    PublishEntityValue(m_vInRangeListeners, qCEntityValueUnionArg(inRange));
    PublishEntityValue(m_vReachableListeners, qCEntityValueUnionArg(reachable));
}

void qCEntityCpntAttackPosComputer::StepUpdate(const qSTime& time)
{
    (void)time;
    _Compute();
}

void qCEntityCpntAttackPosComputer::OnActivate()
{
    // The same member function must be passed to UnfollowNavigation in OnDeactivate, since the
    // pair is what ties this component to the profile.
    if (m_pPathfindingProfile)
        m_pPathfindingProfile->FollowNavigation(qCEntityCpntPathfindingProfile::NavigationChanged::FromMember<
                                                &qCEntityCpntAttackPosComputer::_OnNavigationChanged>(this));
    // Publishes results at once instead of leaving listeners to wait for the first step.
    _Compute();
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntAttackPosComputer::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    if (m_pPathfindingProfile)
        m_pPathfindingProfile->UnfollowNavigation(qCEntityCpntPathfindingProfile::NavigationChanged::FromMember<
                                                  &qCEntityCpntAttackPosComputer::_OnNavigationChanged>(this));
    // Detached after unfollowing, so that no navigation change can move the request to a world
    // again.
    m_oPathRequest.Detach();
}

void qCEntityCpntAttackPosComputer::_OnNavigationChanged(qIDetourRequestMesh* world)
{
    // The request moves even to a null world, so it does not stay with the old one. Nothing is
    // computed in that case, and the published values stand until the next computation.
    m_oPathRequest.MoveTo(world);
    if (world)
        _Compute();
}

void qCEntityCpntAttackPosComputer::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCEntityCpntAttackPosComputerSettings* settings = GetComputerSettings();
    if (!renderer || !settings || !settings->m_bDebugDraw || !m_pEntity)
        return;
    const qCVec3 target = m_oTargetPos.GetValue().GetVec3();
    const f32 radius = m_oTargetRadius.GetFloat();
    // Worked out afresh from the pickers, with the same band test as the computation, so drawing
    // does not depend on a step having run.
    const f32 rim = RimDistance(m_pEntity->GetPosition(), target, radius);
    const bool inRange = settings->m_fMinDistance <= rim && rim <= settings->m_fMaxDistance;
    const qSImDrawParams band(inRange ? qCColor(1.0f, 0.5f, 0.5f, 1.0f) : qCColor(0.5f, 0.0f, 0.0f, 1.0f));
    const qCVec3 x(1.0f, 0.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    // The distances start at the rim while the circles are centred on the target, hence the added
    // radius: a maximum of 2 around a target of radius 1 draws a circle of radius 3.
    renderer->DrawCircleAxes(target, radius + settings->m_fMinDistance, x, z, band);
    renderer->DrawCircleAxes(target, radius + settings->m_fMaxDistance, x, z, band);
    renderer->DrawCircleAxes(target, radius + settings->m_fIdealDistance, x, z,
                             qSImDrawParams(qCColor(1.0f, 0.0f, 0.0f, 1.0f)));
}
