// What the components that follow a path request (move-to steering, pathfinding to direction)
// hold and do alike: the picked pathfinding profile, the request on its mesh, the target's picker,
// and activation (following the profile's mesh changes, the first values published, the update
// phases joined) with its reverse.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_framework/navigation/DetourRequest.h"

class qCEntityCpntPathfindingProfile;

class qCEntityCpntPathFollower : public qIEntityCpnt
{
public:
    static constexpr i32 kStepPriority = 1000;

    void OnActivate() override;
    // The phases left, the request off its mesh, the profile's changes no longer followed.
    void OnDeactivate() override;

    const qCDetourRequest& GetRequest() const { return m_oRequest; }
    qCEntityCpntPathfindingProfile* GetProfile() const { return m_pProfile; }

    qCEntityCpntValuePickerRt m_oTargetRt;

protected:
    qCEntityCpntPathFollower() = default;
    // The copy keeps its own request (in no mesh's list) and no listeners of the original.
    qCEntityCpntPathFollower(const qCEntityCpntPathFollower& other) = default;

    // What each follower does once active (its first values published), and once deactivated
    // (its resting values).
    virtual void OnStarted() = 0;
    virtual void OnStopped() = 0;
    // The request follows the profile onto its new mesh (null: none).
    virtual void _OnProfileNavMeshChanged(qIDetourRequestMesh* mesh);
    bool IsAttached() const { return m_oRequest.GetStatus() != qSDetourRequestStatus::NotAvailable; }

    qCEntityCpntPathfindingProfile* m_pProfile = nullptr;
    qCDetourRequest m_oRequest;
};
