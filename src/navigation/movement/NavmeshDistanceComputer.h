// Whether a located point lies on the navigation mesh of the entity's pathfinding profile: the
// nearest polygon within a search box, accepted when its flags pass the profile's include and
// exclude flags. Publishes on mesh, the nearest mesh point and the distance to it. It measures a
// straight distance to the mesh, not a path.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"

class qCDetourNavMeshByTiles;
class qCEntityCpntPathfindingProfile;
class qIDetourRequestMesh;

class qCEntityCpntNavmeshDistanceComputerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntNavmeshDistanceComputerSettings, 0x144AD280u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntNavmeshDistanceComputerSettings();

    // The base part, then the profile picker, the extents and the locator.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 200; }
    // Files older than the instant flag compute once per activation.
    bool GetDefaultAutoDeactivate() const override { return true; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Half extents of the search box around the point.
    qCTEntityCpntValuePicker<qCVec3> m_oExtents{this, qCVec3(1.0f, 1.0f, 1.0f)};
    qCEntityCpntPicker m_oProfilePicker{this};
    qCEntity3dLocatorSettings m_oLocator;

private:
    bool m_bResourcesLoaded = false;
};

class qCEntityCpntNavmeshDistanceComputer : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntNavmeshDistanceComputer, 0x144AD27Fu)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr u32 kOnMeshValueId = 0x144ADA66u;
    static constexpr u32 kNearestPointValueId = 0x13A79C05u;
    static constexpr u32 kDistanceValueId = 0x13A79C06u;

    qCEntityCpntNavmeshDistanceComputer() = default;
    // The copy is linked to nothing: its links resolve on its own entity.
    qCEntityCpntNavmeshDistanceComputer(const qCEntityCpntNavmeshDistanceComputer& other);
    ~qCEntityCpntNavmeshDistanceComputer() override;

    // Picks the profile and follows its mesh while the links are resolved.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // The search box at the located point, axis-aligned.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qCEntityCpntPathfindingProfile* GetProfile() const { return m_pProfile; }
    const qCDetourNavMeshByTiles* GetNavMesh() const { return m_pNavMesh; }

    qCEntityCpntValuePickerRt m_oExtentsRt;
    qCEntity3dLocator m_oLocatorRt;
    qCEntityValueListeners m_vpOnMeshListeners;
    qCEntityValueListeners m_vpNearestPointListeners;
    qCEntityValueListeners m_vpDistanceListeners;

private:
    const qCEntityCpntNavmeshDistanceComputerSettings* Settings() const
    {
        return static_cast<const qCEntityCpntNavmeshDistanceComputerSettings*>(m_pSettings);
    }
    void _Compute();
    void _OnProfileNavMeshChanged(qIDetourRequestMesh* mesh);
    void Unfollow();

    qCEntityCpntPathfindingProfile* m_pProfile = nullptr;
    qCDetourNavMeshByTiles* m_pNavMesh = nullptr;
    bool m_bInPostUpdate = false;
};
