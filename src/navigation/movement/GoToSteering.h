// Go-to steering: publishes, every step, the steering vector that takes its entity softly to a
// target and whether it arrived. With a named pathfinding profile the way goes along a path that
// is computed anew every pre-update on the profile's mesh (except while it crosses an off-mesh
// connection, which it follows to its end); without one, or while no path is known, straight at
// the target (or nowhere, by a setting).
#pragma once

#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "navigation/movement/PathFollower.h"

class qCEntityCpntGoToSteeringSettings : public qCEntityCpntPathFollowerSettings
{
    Q_META_CLASS(qCEntityCpntGoToSteeringSettings, 0x10185282u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // Profile picker, speed, slowing distance, target, arrival distance; the deactivate flag from
    // minor 1, the move-without-path flag from minor 2.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCTEntityCpntValuePicker<f32> m_oSpeed{this, 5.0f};
    // Below this distance to the steering point the wanted speed falls linearly; 0: no slowing.
    f32 m_fSlowingDistance = 0.0f;
    f32 m_fArrivalDistance = 0.2f;
    bool m_bDeactivateOnArrival = false;
};

class qCEntityCpntGoToSteering : public qCEntityCpntPathFollower
{
    Q_META_CLASS(qCEntityCpntGoToSteering, 0x10185285u)

public:
    static constexpr u32 kSteeringValueId = 0x10184F70u;
    static constexpr u32 kArrivedValueId = 0x10184F71u;

    qCEntityCpntGoToSteering() = default;
    qCEntityCpntGoToSteering(const qCEntityCpntGoToSteering& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The path from the entity to the target anew, or a mesh search while the request has none.
    void PreUpdate(const qSTime& time) override;
    // Steering relative to the speed, then whether the entity arrived.
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // The velocity the entity should have at pos: toward the next path corner or the target.
    qCVec3 ComputeDesiredVelocity(const qCVec3& pos, f32 speed, f32 slowingDistance) const;

    // Over an off-mesh connection: the path is kept, heading for the connection's end.
    bool IsCrossing() const { return m_bCrossing; }
    const qCVec3& GetSteering() const { return m_v3Steering; }

    qCEntityCpntValuePickerRt m_oSpeedRt;
    qCEntityValueListeners m_vpSteeringListeners;
    qCEntityValueListeners m_vpArrivedListeners;

private:
    const qCEntityCpntGoToSteeringSettings* Settings() const
    {
        return static_cast<const qCEntityCpntGoToSteeringSettings*>(m_pSettings);
    }
    void OnStarted() override;
    void OnStopped() override;
    const qCVec3& GetHeading() const override { return m_v3Steering; }
    // The arrival and slowing circles around the target.
    void DrawGoal(qCImRenderer& renderer, const qCVec3& pos, qSImDrawParams& params) const override;
    // Also ends a crossing.
    void _OnProfileNavMeshChanged(qIDetourRequestMesh* mesh) override;

    // Within this horizontal distance of an off-mesh connection's start the walker takes it, and of
    // its end it is across.
    f32 GetCrossingReach() const;

    qCVec3 m_v3Steering{0.0f, 0.0f, 0.0f};
    // Off the mesh between a connection's two ends a path made from the walker's place would lead
    // back to the near side: the crossing keeps to the connection's end instead.
    bool m_bCrossing = false;
    qCVec3 m_v3CrossingEnd{0.0f, 0.0f, 0.0f};
};
