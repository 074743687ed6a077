// The least point-network traverser the hero's tools need until the point networks are placed in
// levels: each query looks at every entity of the scene and finds those carrying a component of the
// chosen kind (targetable or aspirable) within its range and within its half angle (a yaw, about the
// vertical axis) of the entity's forward axis, nearest first, one node per found component at its entity's position.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/gameplay/GpnQueries.h"
#include "maths/Vector.h"

#include <memory>
#include <vector>

class qCTkEntityCpntNearbyTraverserSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntNearbyTraverserSettings, 0x7A3C5E01u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    enum EKind : u32
    {
        Kind_Targetable = 0,
        Kind_Aspirable = 1,
        Kind_Count
    };

    // Read back, a kind out of range, a negative range or an angle out of [0, pi] is refused.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    u32 m_eKind = Kind_Targetable;
    f32 m_fRange = 5.0f;
    // Radians either side of the forward axis.
    f32 m_fHalfAngle = 0.5235988f;
    // Height of the query's origin above the entity's position.
    f32 m_fHeight = 0.5f;
};

class qCTkEntityCpntNearbyTraverser : public qIEntityCpnt, public qIEntityGpnTraverserCpnt
{
    Q_META_CLASS(qCTkEntityCpntNearbyTraverser, 0x7A3C5E02u)

public:
    qCTkEntityCpntNearbyTraverser();
    // A copy finds nothing until its first query.
    qCTkEntityCpntNearbyTraverser(const qCTkEntityCpntNearbyTraverser& other);
    ~qCTkEntityCpntNearbyTraverser() override;

    // The nodes stay valid until the next query or the component's end.
    void TraverseGpn(qCTVector<qCGpn*>& out) override;
    bool IsFramedByLocator() const override { return false; }
    qCMatrix4 GetLocatorMatrix() const override;
    u32 GetDebugDrawFlagId() const override { return 0; }
    void DebugDrawTraversals(qCImRenderer* renderer, const qCColor& color) override;
    void UnbindPersistentData() override;

    // Whether an entity at point is found from origin looking along forward.
    static bool IsWithin(const qCVec3& origin, const qCVec3& forward, const qCVec3& point, f32 range, f32 halfAngle);

private:
    const qCTkEntityCpntNearbyTraverserSettings* GetTraverserSettings() const
    {
        return static_cast<const qCTkEntityCpntNearbyTraverserSettings*>(m_pSettings);
    }
    // Adds a node for entity when it carries the query's kind within reach.
    void Consider(qCEntity* entity);

    std::vector<std::unique_ptr<qCGpn>> m_vNodes;
    // The query under way.
    const qIMetaClass* m_pKind = nullptr;
    qCVec3 m_v3Origin{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Forward{0.0f, 0.0f, 1.0f};
};
