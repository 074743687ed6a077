/*
 * Follows a path to a target and publishes the direction to the next corner and the distance left.
 * PreUpdate requests a path when one is due, and _RequestPath sets the corner to head for, or a
 * fallback without a path. StepUpdate then steers at that corner, moves on to the next once it is
 * passed, and publishes both values. The two phases share m_v3Corner and m_iCorner, the index of
 * the path point before the corner. A target change can bring the next request forward.
 */
#include "navigation/movement/PathfindingToDirection.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/navigation/DetourMeshWorld.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/movement/PathFollowerSteps.h"

#include <cfloat>
#include <cmath>

namespace
{
void FillPathfindingToDirectionSettings(qIMetaClass* meta)
{
    using C = qCEntityCpntPathfindingToDirectionSettings;
    FillMoveCpntSettings(meta, "Pathfinding To Direction"_qs, C::kVersionMajor, C::kVersionMinor);
}

using TargetChanged = qCEntityCpntValuePickerRt::ChangeCallback;

// Horizontal distance; a difference in height does not count.
f32 Distance2d(const qCVec3& a, const qCVec3& b)
{
    const f32 dx = b.m_fX - a.m_fX, dz = b.m_fZ - a.m_fZ;
    return std::sqrt(dx * dx + dz * dz);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPathfindingToDirectionSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPathfindingToDirectionSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPathfindingToDirection, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntPathfindingToDirectionSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Files before minor 1 keep the default request interval, and files before minor 2 the default
    // for requesting on a target change.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oProfilePicker, nullptr) || !s.SerializeObject(m_oTarget, nullptr) ||
        !s.SerializeBool(m_bMoveWithoutPath, nullptr))
        return false;
    if (minor >= 1 && !s.SerializeFloat(m_fRequestInterval, nullptr))
        return false;
    return minor < 2 || s.SerializeObject(m_oRequestOnTargetChange, nullptr);
}

const qIMetaClass* qCEntityCpntPathfindingToDirectionSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPathfindingToDirection::s_pMetaClass;
}

void qCEntityCpntPathfindingToDirectionSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oRequestOnTargetChange.AcquireValueResources();
    m_oTarget.AcquireValueResources();
}

void qCEntityCpntPathfindingToDirectionSettings::UnloadResources()
{
    m_oRequestOnTargetChange.ReleaseValueResources();
    m_oTarget.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// The two listener lists are not copied, so listeners of the original don't hear the copy.
qCEntityCpntPathfindingToDirection::qCEntityCpntPathfindingToDirection(
    const qCEntityCpntPathfindingToDirection& other)
    : qCEntityCpntPathFollower(other), m_oRequestOnTargetChangeRt(other.m_oRequestOnTargetChangeRt),
      m_iCorner(other.m_iCorner), m_v3Corner(other.m_v3Corner), m_v3Direction(other.m_v3Direction),
      m_fLastRequestTime(other.m_fLastRequestTime), m_uToldPoints(other.m_uToldPoints)
{
}

void qCEntityCpntPathfindingToDirection::ResolveLinks()
{
    qCEntityCpntPathFollower::ResolveLinks();
    if (const qCEntityCpntPathfindingToDirectionSettings* settings = Settings())
        m_oRequestOnTargetChangeRt.Bind(m_pEntity, settings->m_oRequestOnTargetChange);
}

void qCEntityCpntPathfindingToDirection::UnresolveLinks()
{
    m_oRequestOnTargetChangeRt.Unbind();
    qCEntityCpntPathFollower::UnresolveLinks();
}

void qCEntityCpntPathfindingToDirection::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // -1 stands for no path yet; the corner after it would then be point 0.
    m_iCorner = -1;
    // A zero direction makes the first dot product in StepUpdate zero, so no corner counts as
    // passed before there is a heading.
    m_v3Corner = m_v3Direction = qCVec3(0.0f, 0.0f, 0.0f);
    m_fLastRequestTime = 0.0f;
    const qCEntityCpntPathfindingToDirectionSettings* settings = Settings();
    m_pProfile = settings ? static_cast<qCEntityCpntPathfindingProfile*>(settings->m_oProfilePicker.PickOfType(
                                m_pEntity, qCEntityCpntPathfindingProfile::s_pMetaClass))
                          : nullptr;
    m_oTargetRt.SetChangeCallback(
        TargetChanged::FromMember<&qCEntityCpntPathfindingToDirection::_OnTargetChanged>(this));
}

void qCEntityCpntPathfindingToDirection::UnbindPersistentData()
{
    m_pProfile = nullptr;
    // An empty callback stops the target picker from calling into this component once it is
    // unbound.
    m_oTargetRt.SetChangeCallback(TargetChanged());
    qIEntityCpnt::UnbindPersistentData();
}

qCEntityValueListeners* qCEntityCpntPathfindingToDirection::GetValueListeners(u32 valueId)
{
    return PickValueListeners(*this, valueId, kDirectionValueId, m_vpDirectionListeners, kDistanceValueId,
                              m_vpDistanceListeners);
}

void qCEntityCpntPathfindingToDirection::OnStarted()
{
    // Forgets the count last logged, so a path found after a new activation is logged again.
    m_uToldPoints = 0;
    PublishEntityValue(m_vpDirectionListeners, qCEntityValueUnionArg(qCVec3(0.0f, 0.0f, 0.0f)));
    PublishEntityValue(m_vpDistanceListeners, qCEntityValueUnionArg(0.0f));
}

void qCEntityCpntPathfindingToDirection::OnStopped()
{
    // Only the direction is reset; listeners of the distance keep the last value published.
    PublishEntityValue(m_vpDirectionListeners, qCEntityValueUnionArg(qCVec3(0.0f, 0.0f, 0.0f)));
}

void qCEntityCpntPathfindingToDirection::_OnTargetChanged(const qCEntityValueUnion&)
{
    // Makes the interval test in PreUpdate pass the next time it runs. The request is not made
    // here, so several changes before that update cost one request.
    if (m_oRequestOnTargetChangeRt.GetValue().GetBool())
        m_fLastRequestTime = -FLT_MAX;
}

void qCEntityCpntPathfindingToDirection::PreUpdate(const qSTime& time)
{
    const qCEntityCpntPathfindingToDirectionSettings* settings = Settings();
    if (!m_pEntity || !settings)
        return;
    const qCVec3 start = m_pEntity->GetPosition();
    const qCVec3 goal = m_oTargetRt.GetValue().GetVec3();
    // An empty path with a profile is asked for again at each pre-update, whatever the interval.
    // Otherwise, with an interval of 0.5 and a last request at 10.0, the next one comes once the
    // time is past 10.5.
    const bool due = (m_pProfile && m_oRequest.GetPointCount() == 0) ||
                     time.m_fTotal - m_fLastRequestTime > settings->m_fRequestInterval;
    if (!due)
        return;
    // Without a profile there is no mesh to ask: the fallback corner (the target) is taken.
    bool found = _RequestPath(start, goal);
    if (!found && m_pProfile)
    {
        // First the profile is asked for a mesh at the start, then the request is repeated, since
        // a new mesh reaches it through _OnProfileNavMeshChanged.
        m_pProfile->EnsureNavMesh(start);
        found = _RequestPath(start, goal);
        if (!found)
        {
            // Still no path: if there is no mesh, or it does not reach the box around the goal, a
            // mesh is looked up at the goal before the last try.
            const qCVec3& half = m_pProfile->GetQueryProfile().m_v3ExtendMaxStartPoint;
            qIDetourRequestMesh* mesh = m_pProfile->GetNavigationWorld();
            const qIDetourMeshWorld* world = FindDetourMeshWorld(m_pEntity->GetScene());
            if (!mesh || !world || !world->MeshOverlapsBox(*mesh, goal, half))
                m_pProfile->FindNavMesh(m_pProfile->GetAgentRadius(), goal, half);
            found = _RequestPath(start, goal);
        }
    }
    // Set after failures too, so the interval runs from the last attempt, not the last success.
    m_fLastRequestTime = time.m_fTotal;
    TellPath(found);
}

void qCEntityCpntPathfindingToDirection::TellPath(bool found)
{
    // Logs only when the number of points changes. A new path with as many points as the one
    // before is not reported.
    const u32 points = found ? m_oRequest.GetPointCount() : 0u;
    if (points == m_uToldPoints)
        return;
    // The entity is named by the object that holds its settings (its spawner).
    const qCEntitySettings* entity = m_pEntity ? m_pEntity->GetEntitySettings() : nullptr;
    const qCGameObject* owner = entity ? entity->GetOwnerGo() : nullptr;
    const char* name = owner ? owner->GetName().CStr() : "";
    if (points)
        qLogInfo("Path finding: '%s' follows a path of %u points, its first corner at (%.2f, %.2f, %.2f)", name, points,
                 m_v3Corner.m_fX, m_v3Corner.m_fY, m_v3Corner.m_fZ);
    else
        qLogInfo("Path finding: '%s' has lost its path", name);
    m_uToldPoints = points;
}

bool qCEntityCpntPathfindingToDirection::_RequestPath(const qCVec3& start, const qCVec3& goal)
{
    // The old points go first, so that those read below come from this request.
    if (IsAttached())
        m_oRequest.ClearPath();
    const qCEntityCpntPathfindingToDirectionSettings* settings = Settings();
    bool found = false;
    if (m_pProfile && IsAttached())
    {
        // Taller search boxes, so that a path is found from and to points a little off the mesh.
        qCDetourRequestProfile profile = m_pProfile->GetQueryProfile();
        // Only this local copy grows; the profile's own extents, which PreUpdate uses for the goal
        // box, stay as they are.
        profile.m_v3ExtendMaxStartPoint.m_fY += 1.0f;
        profile.m_v3ExtendMaxEndPoint.m_fY += 2.0f;
        m_oRequest.ComputePath(start, goal, profile, false);
        if (m_oRequest.GetPointCount() >= 1)
        {
            const qCVec3& first = m_oRequest.GetPoint(0);
            const f32 dx = first.m_fX - start.m_fX, dz = first.m_fZ - start.m_fZ;
            // The path must begin within 0.5 of the entity, measured horizontally: an offset of
            // (0.3, 0.3) gives 0.18 and passes, (0.4, 0.4) gives 0.32 and fails.
            found = dx * dx + dz * dz < 0.25f;
        }
    }
    if (found)
    {
        // Point 0 is where the entity starts, so the corner to head for is point 1.
        m_iCorner = 0;
        // A one-point path ends where it starts.
        m_v3Corner = m_oRequest.GetPoint(m_oRequest.GetPointCount() >= 2 ? 1u : 0u);
        return true;
    }
    // Missing settings count as moving without a path. Otherwise the corner is the entity's
    // position at the time of the request, which holds it there.
    m_v3Corner = !settings || settings->m_bMoveWithoutPath ? goal : m_pEntity->GetPosition();
    return false;
}

bool qCEntityCpntPathfindingToDirection::_NextCorner()
{
    const u32 count = m_oRequest.GetPointCount();
    if (count == 0 || !m_pProfile)
        return false;
    // At the last point, or past the points of a shorter path left by a failed request.
    if (i32(count) <= m_iCorner + 2)
        return false;
    // With 4 points, the index goes from 0 to 2 and the corner from point 1 to point 3; a further
    // call returns false and the last point stays the corner.
    ++m_iCorner;
    m_v3Corner = m_oRequest.GetPoint(u32(m_iCorner + 1));
    return true;
}

f32 qCEntityCpntPathfindingToDirection::_GetRemainingDistance() const
{
    const qCVec3 pos = m_pEntity->GetPosition();
    const u32 count = m_oRequest.GetPointCount();
    const u32 next = u32(m_iCorner + 1);
    // A shorter path left by a failed request has no point at the corner index.
    if (!IsAttached() || count == 0 || next >= count)
        return Distance2d(pos, m_v3Corner);
    // The leg from the entity to its corner, then the path's remaining legs: 2 to the corner and
    // legs of 3 and 4 after it give 9.
    f32 distance = Distance2d(pos, m_oRequest.GetPoint(next));
    for (u32 i = next; i + 1 < count; ++i)
        distance += m_oRequest.GetPoint(i).GetDistance(m_oRequest.GetPoint(i + 1));
    return distance;
}

void qCEntityCpntPathfindingToDirection::StepUpdate(const qSTime&)
{
    if (!m_pEntity)
        return;
    const qCVec3 pos = m_pEntity->GetPosition();
    // Heading along (1, 0, 0) to a corner at x = 5, an entity at x = 5.2 gets d = (-0.2, 0, 0);
    // the dot product is negative, so the corner is passed.
    qCVec3 d(m_v3Corner.m_fX - pos.m_fX, 0.0f, m_v3Corner.m_fZ - pos.m_fZ);
    // The corner is behind the last direction: it has been passed.
    if (d.Dot(m_v3Direction) < 0.0f)
    {
        // Moves on by at most one corner per step. At the last one nothing changes, and the
        // direction turns back towards it.
        _NextCorner();
        d = m_v3Corner - pos;
    }
    // Kept for the next step, which tests its corner against this heading.
    m_v3Direction = d;
    m_v3Direction.Normalize();
    PublishEntityValue(m_vpDirectionListeners, qCEntityValueUnionArg(m_v3Direction));
    PublishEntityValue(m_vpDistanceListeners, qCEntityValueUnionArg(_GetRemainingDistance()));
}

void qCEntityCpntPathfindingToDirection::DrawGoal(qCImRenderer& renderer, const qCVec3& pos,
                                                  qSImDrawParams& params) const
{
    params.m_oColor = qCColor(1.0f, 0.5f, 0.5f, 1.0f);
    // Points at the target itself, not at the current corner, so it can differ from the heading
    // arrow.
    renderer.DrawArrow(pos, m_oTargetRt.GetValue().GetVec3(), 0.3f, params);
}
