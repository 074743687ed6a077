// The path-finding profile of an entity: its agent radius, the request profile its path searches
// use, and the navigation mesh it stands on, found in the scene's navigation world for the
// smallest agent radius not below its own. Other components of the entity link to it and hear
// when the mesh changes. No per-frame work.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_framework/navigation/DetourFlags.h"
#include "game_framework/navigation/DetourRequest.h"

class qCEntityCpntPathfindingProfileSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntPathfindingProfileSettings, 0x10171CDEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr u32 kAreaCostCount = 6;

    // The base part, the radius picker, the search size, include then exclude flags, the six area
    // costs as a fixed array (fewer stored: the rest 0).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 200; }
    // Data pass: visible flags both included and excluded, and flag sets that let no path through.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    qCTEntityCpntValuePicker<f32> m_oAgentRadius{this, 0.5f};
    // Edge length of the boxes the ends of a path are searched in.
    f32 m_fSearchSize = 25.0f;
    qCDetourFlagSet m_oIncludeFlags{qCDetourFlagSet::kAll};
    qCDetourFlagSet m_oExcludeFlags{0};
    f32 m_afAreaCosts[kAreaCostCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

class qCEntityCpntPathfindingProfile : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntPathfindingProfile, 0x10171CE0u)

public:
    using NavigationChanged = qCTDelegate<void(qIDetourRequestMesh*)>;

    qCEntityCpntPathfindingProfile() = default;
    // The copy keeps the mesh and the request profile; the listeners are components of the
    // original's entity, so the copy starts without any.
    qCEntityCpntPathfindingProfile(const qCEntityCpntPathfindingProfile& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Follows the scene's meshes: listens to the world's mesh list, fills the request profile from
    // the settings and finds the mesh at the entity's position.
    void BindPersistentData() override;
    // The mesh cleared (listeners told), the world's lists left.
    void UnbindPersistentData() override;
    // With "Path finders" on, the settings' or the view's request: a circle of the agent radius.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // The mesh for the radius at the point (unchanged without a navigation world in the scene).
    void FindNavMesh(f32 radius, const qCVec3& point, const qCVec3& halfExtents);
    // True, searching nothing, while the point's start box still overlaps the current mesh.
    bool EnsureNavMesh(const qCVec3& point);
    f32 GetAgentRadius() const;

    // Stores the mesh and, when it changed, tells the listeners (in order).
    void SetNavigationWorld(qIDetourRequestMesh* mesh);
    qIDetourRequestMesh* GetNavigationWorld() const { return m_pNavMesh; }
    // Tells the listener the current mesh now (when there is one) and every later change, until
    // it unfollows.
    void FollowNavigation(const qSDelegate& listener);
    void UnfollowNavigation(const qSDelegate& listener);
    const qCDetourRequestProfile& GetQueryProfile() const { return m_oRequestProfile; }

    qCEntityCpntValuePickerRt m_oAgentRadiusRt;
    qCDetourRequestProfile m_oRequestProfile;
    qCTVector<qSDelegate> m_vNavigationChangedListeners;

private:
    qIDetourRequestMesh* m_pNavMesh = nullptr;

    static void _OnNavMeshListChanged(void* self, qIDetourRequestMesh* mesh);
    void _OnAgentRadiusChanged(const qCEntityValueUnion& value);
    void FillRequestProfile();
};
