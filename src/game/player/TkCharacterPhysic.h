// The character physic: the component that carries the player character (and the companion)
// through the physics world, with its ground, wall and ceiling records and the slope queries the
// controller and the slide read. The movement itself comes with the character's sweep.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "physics/PhysicProbeInfo.h"

class qCTkEntityCpntCharacterPhysicSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCharacterPhysicSettings, 0x1067BE38u)

public:
    qCTkEntityCpntCharacterPhysicSettings();

    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 999; }

    f32 m_fGravity = -9.81f;
    f32 m_fMaxFallSpeed = -54.17f;
    f32 m_fMaxGroundDistance = 200.0f;
    f32 m_fWalkableSlopeLimit = 1.0472f;    // radians
    f32 m_fWalkableSlopeLimitAlt = 1.3963f; // radians
    f32 m_fGroundOffset = 0.45f;
    u32 m_uCollisionMode = 0;
    qCPhysicFilter m_oCollisionFilter;
};

class qCTkEntityCpntCharacterPhysic : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCharacterPhysic, 0x1067BE5Au)

public:
    enum EFlag : u32
    {
        Flag_AltWalkableLimit = 1u << 0, // the alternative walkable limit applies
        Flag_Unwalkable = 1u << 1,       // unwalkable and steep whatever the slope
        Flag_NotWalkable = 1u << 3,      // the walkable-ground test fails
    };

    qCTkEntityCpntCharacterPhysic() = default;
    qCTkEntityCpntCharacterPhysic(const qCTkEntityCpntCharacterPhysic&) = default;

    const qCTkEntityCpntCharacterPhysicSettings* GetPhysicSettings() const
    {
        return static_cast<const qCTkEntityCpntCharacterPhysicSettings*>(m_pSettings);
    }

    bool IsWalkableNormal(const qCVec3& n) const;
    bool IsWalkableNormalAlt(const qCVec3& n) const;
    static bool IsWallNormal(const qCVec3& n) { return n.m_fY <= 0.001f; }
    static bool IsCeilingNormal(const qCVec3& n) { return n.m_fY < 0.0f; }
    f32 GetGroundOffset() const;
    bool HasSlideExemption() const { return m_abSlideExemptions[0] || m_abSlideExemptions[1]; }
    // The cosine of the walkable limit in force (the alternative one under its flag).
    f32 GetWalkableCosine() const;
    // Ground contact, not flagged unwalkable or not-walkable, normal y at least the cosine.
    bool IsOnWalkableGround() const;
    // The previous frame's contact was walkable by the same test.
    bool WasOnWalkableGround() const;
    // Ground contact, normal y below the cosine (unless flagged unwalkable), normal not exactly up
    // and no slide exemption.
    bool IsOnTooSteepSlope() const;
    // The vertical speed leaving a slide: (1 - n.m_fY^2) x when the slide has ended and x < 0, else
    // max(x, 0).
    void SetVerticalSpeedAfterSlide(f32 x);
    // The mean of the recent velocity samples; zero without samples.
    qCVec3 GetAverageVelocity() const;
    void AddVelocitySample(const qCVec3& velocity);
    bool HasGroundContact() const { return m_oGround.m_bFound; }
    const qCVec3& GetGroundNormal() const { return m_oGround.m_v3Normal; }
    // Sweeps the body from one position to another against the world with filter. The physics
    // world's sweep comes with the character's movement; here the request is counted and kept.
    virtual void Sweep(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to);
    // The sweep after a move made outside the physic (teleport-free moves, animation root
    // motion): only while active, in collision mode 2, for a move of at least 1e-5 m, with the
    // settings' filter less its bit 0x40000.
    bool SweepMove(const qCVec3& from, const qCVec3& to);
    u32 GetSweepCount() const { return m_uSweepCount; }
    const qCVec3& GetLastSweepTo() const { return m_v3LastSweepTo; }
    static constexpr u64 kSweepClearedFilterBit = 0x40000u;

    // Keeps the frame's contact as the previous one before the next probe.
    void StorePreviousGround() { m_oPreviousGround = m_oGround; }

    u32 m_uFlags = 0;
    qCEntityCpntPhysicGroundInfo m_oGround;
    qCEntityCpntPhysicGroundInfo m_oSecondGround;
    qCEntityCpntPhysicGroundInfo m_oPreviousGround;
    qCEntityCpntPhysicWallInfo m_oWall;
    qCEntityCpntPhysicCeilingInfo m_oCeiling;
    bool m_abInitialFlags[4] = {true, true, true, true};
    bool m_bSecondFlag = true;
    bool m_bSlideEnded = true;
    bool m_abSlideExemptions[2] = {false, false};
    f32 m_fVerticalSpeed = 0.0f;
    f32 m_fGroundDistance = 0.0f;
    qCTVector<qCVec3> m_vVelocitySamples;
    // Samples kept for the average.
    static constexpr u32 kVelocitySampleCount = 8;
    u32 m_uSweepCount = 0;
    qCVec3 m_v3LastSweepFrom{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LastSweepTo{0.0f, 0.0f, 0.0f};
    qCPhysicFilter m_oLastSweepFilter;
};
