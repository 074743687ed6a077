#include "navigation/movement/PathFollower.h"

#include "entity/gameplay/PathfindingProfile.h"

void qCEntityCpntPathFollower::OnActivate()
{
    using MeshChanged = qCEntityCpntPathfindingProfile::NavigationChanged;
    if (m_pProfile)
        m_pProfile->FollowNavigation(MeshChanged::FromMember<&qCEntityCpntPathFollower::_OnProfileNavMeshChanged>(this));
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
    if (m_pProfile)
        m_pProfile->UnfollowNavigation(MeshChanged::FromMember<&qCEntityCpntPathFollower::_OnProfileNavMeshChanged>(this));
    OnStopped();
}

void qCEntityCpntPathFollower::_OnProfileNavMeshChanged(qIDetourRequestMesh* mesh)
{
    m_oRequest.MoveTo(mesh);
}
