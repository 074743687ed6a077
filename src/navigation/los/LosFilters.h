// The line-of-sight filters: a candidate node is kept only when nothing lies between it and the
// filter's viewing point: no occluder outline of the scene on the ground plane, or, for the physic
// filter, no object of the scene's physics world that its collision filter admits.
#pragma once

#include "entity/Entity3dLocator.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/EdgeMesh2d.h"
#include "navigation/gpn/EntityGpnFilters.h"

class qCEntityGpnLosFilterSettings : public qIEntityGpnFilterSettings
{
    Q_META_CLASS(qCEntityGpnLosFilterSettings, 0x124B6217u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityGpnLosFilterSettings() = default;
    // The enable picker, then the viewing point.
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    void SetOwner(qIEntityCpntSettings* owner) override;
    void LoadResources() override;
    void UnloadResources() override;
    qIEntityGpnFilter* CreateFilter(qCEntity* entity) const override;

    qCEntity3dLocatorSettings m_oLocator;
};

class qCEntityGpnLosFilter : public qIEntityGpnFilter
{
public:
    ~qCEntityGpnLosFilter() override;
    void Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings) override;
    void Unbind() override;
    void Reset() override;
    // Accepted without a line-of-sight context; rejected when an outline crosses the ground
    // segment from the node to the viewing point.
    bool Accept(const qCEntityCpntGpn& gpn) override;
    // The viewing point's icon.
    void DebugDraw(qCImRenderer* renderer, const qCColor& colour, const qCVec3& offset) override;

private:
    void Attach();
    void Detach();

    qCEntity3dLocator m_oLocator;
    qC2dEdgeMeshRayQuery m_oRay;
};

class qCEntityGpnPhysicLosFilterSettings : public qIEntityGpnFilterSettings
{
    Q_META_CLASS(qCEntityGpnPhysicLosFilterSettings, 0x141E1016u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityGpnPhysicLosFilterSettings() = default;
    // The enable picker, the ray's start, then the collision filter.
    bool Serialize(qISerializer& s) override;
    void SetOwner(qIEntityCpntSettings* owner) override;
    void LoadResources() override;
    void UnloadResources() override;
    qIEntityGpnFilter* CreateFilter(qCEntity* entity) const override;

    qCEntity3dLocatorSettings m_oLocator;
    // Both masks 0 by default: the ray meets nothing and every candidate is kept.
    qCPhysicFilter m_oPhysicFilter;
};

class qCEntityGpnPhysicLosFilter : public qIEntityGpnFilter
{
public:
    void Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings) override;
    void Unbind() override;
    // Rejected when the ray from the viewing point to the node hits any admitted object, one at
    // the node's own place included; accepted in a scene without a physics world.
    bool Accept(const qCEntityCpntGpn& gpn) override;
    void DebugDraw(qCImRenderer* renderer, const qCColor& colour, const qCVec3& offset) override;

private:
    qCEntity3dLocator m_oLocator;
    qCPhysicFilter m_oFilter;
};
