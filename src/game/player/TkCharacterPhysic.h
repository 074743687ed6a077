// The character physic: the component that carries the player character (and the companion)
// through the physics world, with its ground, wall and ceiling records and the slope queries the
// controller and the slide read. The movement itself comes with the character's sweep.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "physics/PhysicProbeInfo.h"

class qCEntityCpntCollisionVolume;
class qCGameNamedEvent;
class qIPhysicObject;
class qIPhysicWorld;

struct qETkCharacterPhysicMode
{
    enum EType : u32
    {
        Ray = 0,  // ray-cast ground following
        None = 1, // no collision resolution
        Sweep = 2 // shape sweeps with sliding, steps and ceilings
    };
};

class qCTkEntityCpntCharacterPhysicSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCharacterPhysicSettings, 0x1067BE38u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 26;

    qCTkEntityCpntCharacterPhysicSettings();

    // Every field from the stored minor version that brought it; retired fields of old data are
    // read and dropped.
    bool Serialize(qISerializer& s) override;
    // Older data named these settings without the game's prefix.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return 999; }

    u32 m_eMode = qETkCharacterPhysicMode::Ray;
    qCPhysicFilter m_oPhysicFilter;
    f32 m_fGravity = -9.81f;
    f32 m_fMaxFallSpeed = -54.17f;
    f32 m_fStepHeight = 0.45f;
    f32 m_fStepDownDistance = 0.1f;
    f32 m_fGroundDetectionDistance = 200.0f;
    f32 m_fProbeHeight = 1.5f;
    f32 m_fMaxSlopeAngle = 1.0471976f;
    f32 m_fMaxGroundSlopeAngle = 1.3962634f;
    f32 m_fStepProbeDecrement = 0.4f;
    f32 m_fStepProbeDistance = 1.0f;
    f32 m_fEdgeProbeMinHeight = 0.03f;
    f32 m_fCeilingFlatAngle = 0.5235988f;
    f32 m_fCeilingSlideAngle = 0.8726646f;
    bool m_bBlockOnSteepGround = true;
    qCEntityCpntPicker m_oCollisionVolumePicker;
};

// The settings' former name: old files record the class under it and load as these settings.
using qCEntityCpntCharacterPhysicSettings = qCTkEntityCpntCharacterPhysicSettings;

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
    // The four movement switches that the states turn off and on, in m_abInitialFlags.
    enum ESwitch : u32
    {
        Switch_Gravity = 0,
        Switch_StepDown = 1,
        Switch_StepUp = 2,
        Switch_MoveAlongSlope = 3,
    };
    // Bits of a collider's physic flag word.
    static constexpr u32 kGroundSurfaceBit = 0;
    static constexpr u32 kWallSurfaceBit = 1;
    static constexpr u32 kNotWalkableBit = 3;

    static constexpr u32 kIsOnGroundValueId = 0x13C495A1u;
    static constexpr u32 kIsGroundInRangeValueId = 0x13C495A2u;
    static constexpr u32 kGroundDistanceValueId = 0x13C495A3u;
    static constexpr u32 kGroundPointValueId = 0x13C495A4u;
    static constexpr u32 kImpulseSpeedValueId = 0x13C495A5u;
    static constexpr u32 kHeightAboveGroundValueId = 0x13C495A6u;
    static constexpr f32 kNoDistance = 3.4028235e38f;
    static constexpr u32 kHistoryCapacity = 10;

    qCTkEntityCpntCharacterPhysic() = default;
    qCTkEntityCpntCharacterPhysic(const qCTkEntityCpntCharacterPhysic& other);

    const qCTkEntityCpntCharacterPhysicSettings* GetPhysicSettings() const
    {
        return static_cast<const qCTkEntityCpntCharacterPhysicSettings*>(m_pSettings);
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // One physic step of dt seconds at scene time total: gravity, impulse, the move resolved in
    // the settings' mode, the velocity history and the published values. filter overrides the
    // settings' filter when given.
    virtual void Step(const qCPhysicFilter* filter, f32 dt, f32 total);

    bool IsWalkableNormal(const qCVec3& n) const;
    bool IsWalkableNormalAlt(const qCVec3& n) const;
    static bool IsWallNormal(const qCVec3& n) { return n.m_fY <= 0.001f; }
    static bool IsCeilingNormal(const qCVec3& n) { return n.m_fY < 0.0f; }
    // The highest rise that counts as a step: step height less 0.02 while step up is on, else 0.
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
    // A wall surface, or a normal below the slope limit of the surface's class.
    bool IsTooSteep(u64 flags, const qCVec3& normal) const;
    // The vertical speed leaving a slide: (1 - n.m_fY^2) x when the slide has ended and x < 0, else
    // max(x, 0).
    void SetVerticalSpeedAfterSlide(f32 x);
    void SetVerticalSpeed(f32 speed, const qCVec3& groundNormal);
    void SetVerticalSpeedNonNegative(f32 speed) { m_fVerticalSpeed = speed > 0.0f ? speed : 0.0f; }
    void SetVerticalSpeedClamped(const qCVec3& velocity);
    f32 GetVerticalSpeed() const { return m_fVerticalSpeed; }
    // As given (carriers hand a speed back whatever its sign).
    void SetVerticalSpeedRaw(f32 speed) { m_fVerticalSpeed = speed; }
    // Adds acceleration x dt to the vertical speed (never below the fall limit); the displacement.
    f32 IntegrateGravity(f32 acceleration, f32 dt);
    // An extra motion along direction, decaying to nothing over duration; refused for a zero
    // direction or duration.
    void AddImpulse(const qCVec3& direction, f32 speed, f32 duration);
    void ClearImpulse();
    void SetImpulseDeceleration(f32 value);
    const qCVec3& GetImpulseVelocity() const { return m_v3ImpulseVelocity; }
    void SetWallKeepDistance(f32 distance, bool secondPass, f32 secondDistance);
    void ClearWallKeepDistance();
    bool IsWallKeepDistanceOn() const { return m_bKeepDistance; }
    f32 GetWallKeepDistance() const { return m_fKeepDistance; }
    bool IsWallKeepSecondPassOn() const { return m_bKeepSecondPass; }
    f32 GetWallKeepSecondDistance() const { return m_fKeepSecondDistance; }
    void SetLastPosition(const qCVec3& position) { m_v3LastPosition = position; }
    const qCVec3& GetLastPosition() const { return m_v3LastPosition; }
    bool IsGroundInRange() const;
    // The sweep's move under a ceiling of normal n that is not flat: rising under a ceiling within
    // the slide angle of straight up, the rise is turned along its plane (its length kept) and the
    // level part projected on it and flattened; otherwise the move loses its part along n.
    static qCVec3 ProjectMoveOnCeiling(const qCVec3& move, const qCVec3& n, f32 slideAngle);
    // Motion stopped, the entity lifted 0.02 and the ground probed again below it.
    void ResetToGround(bool keepContactTime);
    void _OnNamedEvent(const qCGameNamedEvent& event);
    // A teleport stops the motion and probes the ground again, keeping the contact times.
    void _OnTeleported(qCEntity* entity);
    // The gravity the step applies while its switch is on (the settings' after activation).
    f32 GetGravity() const { return m_fGravity; }
    void SetGravity(f32 gravity) { m_fGravity = gravity; }
    bool GetSwitch(ESwitch which) const { return m_abInitialFlags[which]; }
    void SetSwitch(ESwitch which, bool on) { m_abInitialFlags[which] = on; }
    // The four movement switches at once (the rising states turn them off while they move).
    void SetMovementSwitches(bool on);
    const qCEntityCpntPhysicGroundInfo& GetGround() const { return m_oGround; }
    const qCEntityCpntPhysicWallInfo& GetWall() const { return m_oWall; }
    const qCEntityCpntPhysicCeilingInfo& GetCeiling() const { return m_oCeiling; }
    qCEntityCpntCollisionVolume* GetCollisionVolume() const { return m_pCollisionVolume; }
    i32 GetPhasePriority() const;
    // Scene time at which the current ground contact began.
    f32 GetLandingTime() const { return m_oGround.m_fFirstHeight; }
    f32 GetLastGroundHeight() const { return m_fLastGroundHeight; }
    // The time step of the latest step.
    f32 GetLastStepTime() const { return m_fLastStepTime; }

    // The mean of the velocity history; zero without entries.
    qCVec3 GetAverageVelocity() const;
    void AddVelocitySample(const qCVec3& velocity);
    bool HasGroundContact() const { return m_oGround.m_bFound; }
    const qCVec3& GetGroundNormal() const { return m_oGround.m_v3Normal; }
    // Records a sweep request made from outside the step (moves by other components); the step
    // resolves the entity's position against the world itself.
    virtual void Sweep(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to);
    // The sweep after a move made outside the physic (teleport-free moves, animation root
    // motion): only while active, in sweep mode, for a move of at least 1e-5 m, with the
    // settings' filter less its bit 0x40000.
    bool SweepMove(const qCVec3& from, const qCVec3& to);
    u32 GetSweepCount() const { return m_uSweepCount; }
    const qCVec3& GetLastSweepTo() const { return m_v3LastSweepTo; }
    static constexpr u64 kSweepClearedFilterBit = 0x40000u;

    // Keeps the frame's contact as the previous one before the next probe.
    void StorePreviousGround() { m_oPreviousGround = m_oGround; }

    // The ground record keeps its contact times in m_fHeight (latest) and m_fFirstHeight (start),
    // the collider's flag word in m_uUserFlags and its steep, stepped-up and stepped-up-last-step
    // flags in m_abFlags.
    u32 m_uFlags = 0;
    qCEntityCpntPhysicGroundInfo m_oGround;
    qCEntityCpntPhysicGroundInfo m_oSecondGround; // the ground below
    qCEntityCpntPhysicGroundInfo m_oPreviousGround;
    qCEntityCpntPhysicWallInfo m_oWall;
    qCEntityCpntPhysicCeilingInfo m_oCeiling;
    bool m_abInitialFlags[4] = {true, true, true, true};
    bool m_bSecondFlag = true;
    // Set while no steep-slope slide of the controller is in progress.
    bool m_bSlideEnded = true;
    bool m_bCeilingSlide = true;
    bool m_bSlopeSlide = true;
    bool m_abSlideExemptions[2] = {false, false};
    f32 m_fVerticalSpeed = 0.0f;
    f32 m_fGroundDistance = 0.0f;
    qCTVector<qCVec3> m_vVelocitySamples;
    u32 m_uSweepCount = 0;
    qCVec3 m_v3LastSweepFrom{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LastSweepTo{0.0f, 0.0f, 0.0f};
    qCPhysicFilter m_oLastSweepFilter;

private:
    struct SHit
    {
        bool m_bHit = false;
        qCVec3 m_v3Point{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3Normal{0.0f, 1.0f, 0.0f};
        qIPhysicObject* m_pObject = nullptr;
        f32 m_fFraction = 1.0f;
    };

    qIPhysicWorld* GetWorld() const;
    SHit RayCast(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to) const;
    // The volume's shape swept from from to to (entity positions): the reached position in
    // m_v3Point of the result is the entity position, the contact point kept apart.
    SHit SweepShape(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qCVec3& contact) const;
    // The normal of the face at a sweep's contact, by a short ray along the sweep shifted by
    // 0.0001 x lateral; the sweep's normal when the ray finds nothing. rayPoint, when given,
    // receives the point the ray met (unchanged without a hit).
    qCVec3 RefineNormal(const qCPhysicFilter& filter, const SHit& hit, const qCVec3& from, const qCVec3& to,
                        const qCVec3 contact, const qCVec3& lateral, qCVec3* rayPoint = nullptr) const;
    void SetGroundContact(f32 total, const qCVec3& normal, qIPhysicObject* collider, bool steep);
    void ProbeGround(f32 total, bool withVolume, const qCPhysicFilter& filter, const qCVec3& from);
    // The ground-below record from a downward probe: touching at the hit since the given time.
    void RecordGroundBelow(f32 total, const SHit& hit);
    // The entity scene's total time (the given one without a scene).
    f32 SceneTime(f32 fallback = 0.0f) const;
    void RecordCeiling(const qCVec3& normal, qIPhysicObject* collider);
    void RecordWall(const qCVec3& point, const qCVec3& normal, const qCVec3& direction, qIPhysicObject* collider);
    void ApplyImpulse(f32 dt);
    void MoveRay(const qCPhysicFilter& filter, f32 dy, f32 snap, f32 total);
    void MoveSweep(const qCPhysicFilter& filter, f32 dy, f32 snap, f32 total);
    // The sweep mode's queries, given the step's filter, last position, step rise, snap and drop.
    struct SSweepContext;
    bool CheckLanding(const SSweepContext& c, const qCVec3& from, const qCVec3& to, const qCVec3& moveDir,
                      qCVec3& normal) const;
    bool ProbeStepAhead(const SSweepContext& c, const qCVec3& start, const qCVec3& end, const qCVec3& landingNormal,
                        f32 raise) const;
    bool SampleEdge(const SSweepContext& c, const qCVec3& reached, const qCVec3& normal, u64 flags,
                    const qCVec3& contact, qCVec3& slideNormal) const;
    // from and to: the last sweep's ends once the slides are done.
    bool ResolveSteepGround(const SSweepContext& c, qCVec3& from, qCVec3& to, SHit& hit, qCVec3& contact,
                            bool& unsupported) const;
    bool Walkable(u64 flags, const qCVec3& normal) const;
    void Publish(qCEntityValueListeners& listeners, const qCEntityValueUnion& value);
    void MoveEntity(const qCVec3& position);

    f32 m_fGravity = -9.81f;
    qCVec3 m_v3ImpulseVelocity{0.0f, 0.0f, 0.0f};
    f32 m_fImpulseDeceleration = 0.0f;
    qCVec3 m_v3LastPosition{0.0f, 0.0f, 0.0f};
    qCEntityCpntCollisionVolume* m_pCollisionVolume = nullptr;
    bool m_bKeepDistance = false;
    f32 m_fKeepDistance = 1.0f;
    bool m_bKeepSecondPass = false;
    f32 m_fKeepSecondDistance = 0.05f;
    f32 m_fLastGroundHeight = 0.0f;
    u32 m_uHistoryIndex = 0;
    f32 m_fLastStepTime = 0.0f;
    bool m_bMoving = false;
    qCEntityValueListeners m_avValueListeners[6];
};
