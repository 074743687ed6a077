// What the components that follow a path request (move-to steering, pathfinding to direction)
// hold and do alike: their settings' profile picker, target and no-path choice; the picked
// pathfinding profile, the request on its mesh, the target bound to its picker, activation
// (following the profile's mesh changes, the first values published, the update phases joined)
// with its reverse, and the debug drawing of path and heading.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_framework/navigation/DetourRequest.h"

class qCEntityCpntPathfindingProfile;
struct qSImDrawParams;

class qCEntityCpntPathFollowerSettings : public qIEntityCpntSettings
{
public:
    i32 GetOrderPriority() const override { return 350; }

    qCEntityCpntPicker m_oProfilePicker{this};
    qCTEntityCpntValuePicker<qCVec3> m_oTarget{this, qCVec3(0.0f, 0.0f, 0.0f)};
    // Without a usable path: straight at the target, else stay where the entity is.
    bool m_bMoveWithoutPath = true;

protected:
    // The profile picker takes pathfinding profiles only.
    qCEntityCpntPathFollowerSettings();
};

class qCEntityCpntPathFollower : public qIEntityCpnt
{
public:
    static constexpr i32 kStepPriority = 1000;

    // The target bound to its picker, and unbound.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    // The phases left, the request off its mesh, the profile's changes no longer followed.
    void OnDeactivate() override;
    // The path and, with the settings' debug flag, the heading and the follower's own marks.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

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
    // The direction drawn from the entity, and what the follower draws past it in params.
    virtual const qCVec3& GetHeading() const = 0;
    virtual void DrawGoal(qCImRenderer& renderer, const qCVec3& pos, qSImDrawParams& params) const = 0;
    const qCEntityCpntPathFollowerSettings* FollowerSettings() const
    {
        return static_cast<const qCEntityCpntPathFollowerSettings*>(m_pSettings);
    }
    bool IsAttached() const { return m_oRequest.GetStatus() != qSDetourRequestStatus::NotAvailable; }

    qCEntityCpntPathfindingProfile* m_pProfile = nullptr;
    qCDetourRequest m_oRequest;
};
