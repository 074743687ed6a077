// The line-of-sight filter: a candidate node is kept only when no occluder outline of the scene
// lies between it and the filter's viewing point on the ground plane.
#pragma once

#include "entity/Entity3dLocator.h"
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

private:
    void Attach();
    void Detach();

    qCEntity3dLocator m_oLocator;
    qC2dEdgeMeshRayQuery m_oRay;
};
