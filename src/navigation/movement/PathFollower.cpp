/*
 * Holds the part of a path follower's life that does not depend on what it publishes. Activation
 * subscribes to the profile's mesh changes, lets the derived class start, then joins the
 * pre-update and step phases; deactivation undoes this in reverse. Mesh changes move the request,
 * so it stays on the mesh its profile uses.
 */
#include "navigation/movement/PathFollower.h"

#include "entity/Entity.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "maths/ImRenderer.h"
#include "navigation/movement/PathFollowerSteps.h"

qCEntityCpntPathFollowerSettings::qCEntityCpntPathFollowerSettings()
{
    m_oProfilePicker.m_pRequiredClass = qCEntityCpntPathfindingProfileSettings::s_pMetaClass;
}

void qCEntityCpntPathFollower::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const qCEntityCpntPathFollowerSettings* settings = FollowerSettings())
        m_oTargetRt.Bind(m_pEntity, settings->m_oTarget);
}

void qCEntityCpntPathFollower::UnresolveLinks()
{
    m_oTargetRt.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntPathFollower::OnActivate()
{
    using MeshChanged = qCEntityCpntPathfindingProfile::NavigationChanged;
    // A follower without a profile still activates and updates; it just has no mesh changes to
    // follow.
    if (m_pProfile)
        m_pProfile->FollowNavigation(MeshChanged::FromMember<&qCEntityCpntPathFollower::_OnProfileNavMeshChanged>(this));
    // Runs before the phases are registered, so the starting values go out ahead of the first
    // update.
    OnStarted();
    if (!IsPhaseRegistered(EntityPhase_PreUpdate))
        RegisterPreUpdate(kStepPriority);
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntPathFollower::OnDeactivate()
{
    using MeshChanged = qCEntityCpntPathfindingProfile::NavigationChanged;
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    if (IsPhaseRegistered(EntityPhase_PreUpdate))
        UnregisterPreUpdate(kStepPriority);
    if (IsAttached())
        m_oRequest.Detach();
    // The callback is built from the same member and object as in OnActivate, so that it names the
    // same subscription.
    if (m_pProfile)
        m_pProfile->UnfollowNavigation(MeshChanged::FromMember<&qCEntityCpntPathFollower::_OnProfileNavMeshChanged>(this));
    OnStopped();
}

void qCEntityCpntPathFollower::_OnProfileNavMeshChanged(qIDetourRequestMesh* mesh)
{
    m_oRequest.MoveTo(mesh);
}

void qCEntityCpntPathFollower::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCEntityCpntPathFollowerSettings* settings = FollowerSettings();
    if (!renderer || !m_pEntity || !settings)
        return;
    const qCVec3 pos = m_pEntity->GetPosition();
    qSImDrawParams params;
    // False means the debug flag is off, and the goal is left out too.
    if (DrawPathAndHeading(*renderer, m_oRequest, settings->m_bDebugDraw, pos, GetHeading(), params))
        DrawGoal(*renderer, pos, params);
}
