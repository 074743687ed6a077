// The game's third-person camera: a level object that follows one target from behind and above.
// This file holds its settings, their stored layout in every version the levels were written in,
// and the warnings on lens values outside what the game's framing expects.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "render/Camera.h"
#include "cameras/ThirdPersonCamera.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/ControlPoint.h"
#include "maths/Vector.h"
#include "meta/EnumMetaClass.h"
#include "meta/GoPtr.h"

#include <string>
#include <utility>
#include <vector>

class qCEntity;

class qCPosRotGo;
class qIPhysicWorld;
class qIStaticSphere;

// How the camera answers a moving target.
struct qSTkCameraTpsAtBehavior
{
    enum EType : u32
    {
        DraggedAlways = 0,
        DraggedWithoutSideInput = 1,
        FixedAtXZ = 2,
        Count = 3,
    };
    static constexpr u32 kValueIdBase = 0x1472B15Cu;
    static const char* Label(u32 value);
    static const char* Help(u32 value);
};

// Value ids follow the type id: kValueIdBase + value.
Q_META_ENUM(qSTkCameraTpsAtBehavior::EType, qSTkCameraTpsAtBehavior::kValueIdBase - 1)

// The engine camera's critically damped spring, whose updates integrate in steps short enough to
// stay stable at low frame rates (1/60 s, shorter for stiffness of 1000 and more), snap to rest
// near the goal and may clamp the speed.
struct qSTkCameraSpring : qSCameraSpring
{
    bool m_bClampSpeed = false;
    f32 m_fMaxSpeed = 0.0f;
    f32 m_fMaxStep = 1.0f / 60.0f;
    qCVec3 m_v3Goal{0.0f, 0.0f, 0.0f};

    // With the step that keeps it stable.
    void SetStiffness(f32 k);
    void ResetTo(const qCVec3& point);
    const qCVec3& Update(const qCVec3& goal, f32 time);
};

// The states the camera tells apart in its target, by type id.
struct qSTkCameraTargetState
{
    static constexpr u32 kSprint = 0x13A8B87Cu;
    static constexpr u32 kJump = 0x132E0E76u;
    static constexpr u32 kSplashJump = 0x13B387D6u;
    static constexpr u32 kBump = 0x13B77840u;
    static constexpr u32 kSpinBump = 0x13B9CBC0u;
    static constexpr u32 kAutoBump = 0x141CDF9Eu;
    static constexpr u32 kFly = 0x13A51363u;
    static constexpr u32 kFall = 0x132FA8A8u;
};

// What blocked the view from the target to the eye, and how the eye avoided it.
struct qSTkCameraObstruction
{
    enum EType : u32
    {
        None = 0,
        LeftRight = 1,
        Down = 2,
        Up = 3,
        PlayerInput = 4,
    };
    static const char* Label(u32 value);
};

struct qSTkCameraAvoidance
{
    enum EType : u32
    {
        None = 0,
        LeftRight = 1,
        Ceiling = 2,
        Intersection = 3,
    };
    static const char* Label(u32 value);
};

// The special-move framing in progress.
struct qSTkCameraSpecialMove
{
    enum EType : u32
    {
        None = 0,
        KilledByInput = 1,
        Bumper = 2,
        SprintJump = 3,
        SplashJump0 = 4,
        SplashJump1 = 5,
        SplashJump2 = 6,
        SplashJump3 = 7,
        Count = 8,
    };
    static const char* Label(u32 value);
};

// The run-time kinds, reflected for the debug tools with their labels.
Q_META_ENUM(qSTkCameraObstruction::EType, 0x7A3C5F20u)
Q_META_ENUM(qSTkCameraAvoidance::EType, 0x7A3C5F30u)
Q_META_ENUM(qSTkCameraSpecialMove::EType, 0x7A3C5F40u)

// The player's camera controls of one frame: the camera stick (before the response curve), the
// mouse-look delta (fractions of the window, only with keyboard and mouse), the reset button and
// the player's camera options.
struct qSTkCameraInput
{
    qCVec2 m_v2Stick{0.0f, 0.0f};
    qCVec2 m_v2Mouse{0.0f, 0.0f};
    bool m_bMouseMode = false;
    bool m_bResetPressed = false;
    f32 m_fSensitivity = 0.5f;
    bool m_bInvertHorizontal = false;
    bool m_bInvertVertical = false;
};

// What the input step found in one frame.
struct qSTkCameraInputFlags
{
    bool m_bAny = false;
    bool m_bMouse = false;
    bool m_bVertical = false;
    bool m_bHorizontal = false;
    bool m_bReset = false;
};

// The camera's settings, defaults as constructed; a copy of the camera copies them whole.
struct qSTkCameraTpsSettings
{
    static constexpr u32 kFarOverrideCount = 15;

    qCVec3 m_v3PivotOffset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LookAtOffsetHigh{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LookAtOffsetLow{0.0f, 0.0f, 0.0f};
    qCControlPointCurve m_oLookAtOffsetCurve;
    f32 m_fMinElevation = 0.349066f;
    f32 m_fMaxElevation = 2.007129f;
    f32 m_fMinDistance = 2.4f;
    f32 m_fMaxDistance = 8.0f;
    qCControlPointCurve m_oDistanceCurve;
    u32 m_eAtBehavior = qSTkCameraTpsAtBehavior::DraggedAlways;
    bool m_bDragSwitch = true;
    f32 m_fDragSwitchSpeed = 5.05f;
    bool m_bDragSwitchNeedsInput = true;
    f32 m_fDragReturnDistance = 10.0f;
    bool m_bDragReturnWhenStill = true;
    f32 m_fDragInputHoldTime = 2.0f;
    f32 m_fFov = 45.0f;
    f32 m_fNear = 0.3f;
    qCFloatPerformanceProfileValue m_oFar{150.0f};
    bool m_abFarOverride[kFarOverrideCount] = {};
    qCFloatPerformanceProfileValue m_aoFarOverride[kFarOverrideCount];
    f32 m_fStickYawSpeed = -2.827433f;
    f32 m_fStickPitchSpeed = 1.884956f;
    qCControlPointCurve m_oStickResponseCurve;
    f32 m_fMouseYawSpeedMin = 0.261799f;
    f32 m_fMouseYawSpeedMax = 6.283185f;
    f32 m_fMousePitchSpeedMin = 0.261799f;
    f32 m_fMousePitchSpeedMax = 6.283185f;
    f32 m_fEyeStiffness = 100.0f;
    f32 m_fInputEyeStiffness = 500.0f;
    bool m_bMouseEyeSmoothing = true;
    f32 m_fMouseEyeStiffness = 600.0f;
    f32 m_fLookAtStiffness = 200.0f;
    f32 m_fHeightStiffness = 70.0f;
    f32 m_fHeightFastStiffness = 350.0f;
    bool m_bKeepHeightOnLanding = true;
    bool m_bObstructionAvoidance = true;
    qCPhysicFilter m_oAvoidanceFilter;
    qCPhysicFilter m_oCollisionFilter;
    f32 m_fPivotHeight = 1.2f;
    f32 m_fCameraRadius = 0.4f;
    f32 m_fDownObstructionHeight = 0.4f;
    f32 m_fCeilingNormalY = -0.939693f;
    bool m_bKeepTargetInView = true;
    f32 m_fKeepInViewRadius = 1.5f;
    f32 m_fDistanceRecoverySpeedMin = 5.0f;
    f32 m_fDistanceRecoverySpeedMax = 7.0f;
    f32 m_fElevationRecoverySpeedMin = 2.199115f;
    f32 m_fElevationRecoverySpeedMax = 3.141593f;
    f32 m_fYawRecoverySpeedMin = 2.199115f;
    f32 m_fYawRecoverySpeedMax = 3.141593f;
    f32 m_fAvoidanceRearmDistance = 10.0f;
    f32 m_fObstructionRearmDistance = 3.0f;
    f32 m_fSideAvoidanceRearmDistance = 1.5f;
    f32 m_fStuckMaxTime = 4.0f;
    f32 m_fStuckNearFactor = 1.3f;
    f32 m_fStuckVerticalDot = 0.01f;
    f32 m_fStuckVerticalTime = 0.5f;
    f32 m_fStuckHorizontalDot = 0.2f;
    f32 m_fStuckHorizontalTime = 0.5f;
    f32 m_fStuckHeightRatio = 0.2f;
    f32 m_fStuckHeightTime = 0.5f;
    f32 m_fStuckHeightMaxSide = 0.05f;
    f32 m_fStuckFarFactor = 1.7f;
    bool m_bAutoAlign = true;
    f32 m_fAutoAlignMaxAngle = 2.268928f;
    f32 m_fAutoAlignRearmDistance = 3.0f;
    f32 m_fAutoAlignMinAngle = 0.523599f;
    f32 m_fAutoAlignSpeedMin = 0.314159f;
    f32 m_fAutoAlignSpeedMax = 0.942478f;
    f32 m_fSprintAutoAlignSpeedMin = 0.314159f;
    f32 m_fSprintAutoAlignSpeedMax = 0.942478f;
    bool m_bSprintAutoAlignDelay = true;
    f32 m_fSprintAutoAlignDelay = 0.8f;
    bool m_bAutoPitch = true;
    f32 m_fAutoPitchMinSpeed = 5.0f;
    f32 m_fAutoPitchRearmDistance = 3.0f;
    f32 m_fAutoPitchMinElevation = 0.436332f;
    f32 m_fAutoPitchMaxElevation = 1.396263f;
    f32 m_fAutoPitchSpeedMin = 0.314159f;
    f32 m_fAutoPitchSpeedMax = 0.942478f;
    bool m_bAutoPitchSkipOnVerticalInput = true;
    bool m_bFlyAutoPitch = true;
    f32 m_fFlyAutoPitchMinElevation = 0.610865f;
    f32 m_fFlyAutoPitchMaxElevation = 1.221730f;
    bool m_bExtraDistanceAllowed = true;
    f32 m_fExtraDistance = 2.0f;
    f32 m_fExtraDistanceMinElevation = 0.436332f;
    f32 m_fExtraDistanceMaxElevation = 1.396263f;
    bool m_bSpecialMoves = true;
    f32 m_fBumperMaxElevation = 0.785398f;
    f32 m_fBumperSpeedMin = 3.141593f;
    f32 m_fBumperSpeedMax = 5.026548f;
    f32 m_fSprintJumpMaxElevation = 1.047198f;
    f32 m_fSprintJumpSpeedMin = 3.141593f;
    f32 m_fSprintJumpSpeedMax = 4.398230f;
    f32 m_fSprintJumpLockReleaseHeight = 2.5f;
    f32 m_fSplashJump0MaxElevation = 0.977384f;
    f32 m_fSplashJump1MaxElevation = 0.907571f;
    f32 m_fSplashJump2MaxElevation = 0.837758f;
    f32 m_fSplashJumpSpeedMin = 3.141593f;
    f32 m_fSplashJumpSpeedMax = 4.398230f;
    bool m_bBumpFastHeightCatchUp = true;
    bool m_bSprintJumpFastHeightCatchUp = true;
    bool m_bFocusIgnoredWithExtraDistance = true;
    f32 m_fFocusStickDeadZone = 0.5f;
    bool m_bFocusNeedsObjectInReach = true;
    f32 m_fFocusDistance = 2.5f;
    f32 m_fFocusFacingAngle = 1.570796f;
    f32 m_fFocusMinAngle = 0.523599f;
    f32 m_fFocusYawSpeedMin = 0.314159f;
    f32 m_fFocusYawSpeedMax = 0.942478f;
    bool m_bSpeedPullBack = false;
    f32 m_fSpeedPullBackMax = 4.0f;
    f32 m_fSpeedPullBackMargin = 2.5f;
    bool m_bSpeedPullBackRaise = false;
    f32 m_fOnScreenLowHeight = 0.1f;
    f32 m_fOnScreenHighHeight = 1.5f;
    bool m_bFollowTeleports = true;
    f32 m_fSpareHeight = 1.5f;
    f32 m_fSpareAngle = 60.0f;
    f32 m_fSpareFactor = 1.0f;

    // Swaps the distances when the maximum is below the minimum (9 and 3 give 3 to 9).
    void OrderDistances()
    {
        if (m_fMaxDistance < m_fMinDistance)
            std::swap(m_fMinDistance, m_fMaxDistance);
    }
};

class qIGameScene;

class qCTkCameraTpsGo : public qCBasicCameraGo, public qSTkCameraTpsSettings
{
    Q_META_CLASS(qCTkCameraTpsGo, 0x13FA7C2Au)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 74;
    static constexpr i32 kAvoidancePreset = 0x13CE1E2D;
    static constexpr i32 kCollisionPreset = 0x14E1392B;

    qCTkCameraTpsGo();
    // The other's settings, name, flags and transform; its pointers resolve through this camera,
    // the distances are ordered and the run-time state starts afresh.
    qCTkCameraTpsGo(const qCTkCameraTpsGo& other);
    qCTkCameraTpsGo& operator=(const qCTkCameraTpsGo&) = delete;
    ~qCTkCameraTpsGo() override;

    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    // Activation places the camera behind the target; a frame follows it (dragged or fixed, at
    // the distance of its elevation) and smooths eye and look-at point. Without a target the
    // view is left as it was.
    void SetCameraActive(bool active) override;
    void ComputeCamera(qCCamera& out) override;
    // One frame of dt; ComputeCamera takes dt from the scene.
    void ComputeFrame(qCCamera& out, f32 dt);

    qCVec3 GetPivot() const;
    qCVec3 GetLookAtPoint(const qCVec3& eye) const;
    // The look-at point without the speed pull-back's raise.
    qCVec3 GetPlainLookAtPoint(const qCVec3& eye) const;
    // How far the pull-back raises the look-at point for an eye (before the view-keeping factor).
    f32 SpeedPullBackRaise(const qCVec3& eye) const;
    void ShiftByTeleport(const qCVec3& delta);
    void Reset(bool snap, const qCVec3* direction);
    void PlaceBehind(bool snap, const qCVec3* direction);
    // Warns about each lens value out of the game's range; never changes one. Returns the
    // warnings written, for callers that show them.
    std::vector<std::string> CheckLensLimits(bool log = true) const;

    // The followed object (the other settings are in qSTkCameraTpsSettings).
    qCTGoPtrImpl<qCPosRotGo> m_oTarget{this, 3};

    // Framing from the settings. Elevations are angles from the world up axis.
    static f32 ElevationOf(const qCVec3& v) { return qCCameraThirdPersonGo::GetArmPitch(v); }
    f32 DistanceForElevation(f32 elevation) const;
    qCVec3 GetLookAtOffsetForElevation(f32 elevation) const;
    // Turns offset about its horizontal axis into [a, b], keeping its length and yaw.
    static void ClampElevation(qCVec3& offset, f32 a, f32 b);
    // Scales offset to the distance of its elevation.
    void ApplyDistance(qCVec3& offset) const;
    // The offset behind a target facing forward, at the middle of the automatic elevation band.
    qCVec3 OffsetBehind(const qCVec3& forward) const;

    // Automatic turning, in sub-steps of at most 1/60 s with a 0.1 degree dead zone. The first
    // moves the offset's elevation into [min, max] (whether its goal is still away); the second
    // turns its yaw to angle a off directly behind the target (forward: its horizontal +z, side
    // axis: its +x), on the side the camera is on, faster the further the goal up to b.
    bool BringElevationIntoRange(qCVec3& offset, f32 min, f32 max, f32 s0, f32 s1, f32 dt) const;
    bool TurnBehindTarget(qCVec3& offset, const qCVec3& forward, const qCVec3& right, f32 a, f32 b, f32 s0, f32 s1,
                          f32 dt) const;

    // The target's height through jumps: while the lock holds, the camera frames the height the
    // jump started from instead of following every bounce. Called by the player's code.
    void OnTargetStateChanged(u32 previousState, u32 newState, bool grounded, f32 targetY, f32 groundY,
                              bool forceRelease, f32 maxRise);
    void UpdateTargetHeight(bool grounded, f32 targetY, f32 groundY, bool stateRelease, bool forceRelease,
                            f32 maxRise);
    // Whether the target's bump is a free bump that keeps the bumper framing (neither targeted
    // nor skipping it); the player's code tells it every frame.
    void SetStandardBump(bool standard) { m_bStandardBump = standard; }
    // The move of what the target stands on, from its follow linker; the player's code hands it.
    void SetFollowLinkerVector(const qCVec3& move) { m_v3FollowLinkerMove = move; }
    const qCVec3& GetFollowLinkerVector() const { return m_v3FollowLinkerMove; }
    // A held height must not lose the target: once its feet leave the top of the view, or its
    // head the bottom, the lock and the fast catch-up end. The vertical clip position depends on
    // the field of view only, so any view size serves.
    void ReleaseHeightLockOffScreen(const qCCamera& view, const qCVec3& target);
    // The speed pull-back: slack the camera gives a target that runs at it while it is dragged
    // (or slides along a wall), so the eye holds its place instead of being pushed; the offset
    // is that much shorter horizontally than its distance. Grown on each re-derivation of the
    // offset from an eye, within the margin and the maximum; decays while the feature is off, in
    // focus or under vertical input.
    void UpdateSpeedPullBack(const qCVec3& pivot);
    void DecaySpeedPullBack(f32 dt);
    // Elevation clamping with the pull-back put back on first and taken off again after.
    void ClampOffsetElevation(qCVec3& offset, f32 a, f32 b) const;
    // BringElevationIntoRange on the offset measured with the speed pull-back added.
    void BringOffsetElevationIntoRange(f32 min, f32 max, f32 s0, f32 s1, f32 dt);
    f32 GetSpeedPullBack() const { return m_fSpeedPullBack; }
    // The far plane for a world state value: its override when one is set for it, else the far
    // plane of the settings.
    f32 FarPlaneFor(u32 worldStateValue) const;
    // The game scene's notice to its cameras: true makes an active camera ignore the player's
    // camera input on its next frame.
    void _OnSkipInputNotice(bool skip);
    bool IsSkippingNextInput() const { return m_bSkipInputNextFrame; }
    // The height the camera frames for a target at targetY, after dt of smoothing.
    f32 SmoothTargetHeight(f32 targetY, f32 dt, bool intersectionAvoidance);

    // The orientation update before the input step: the at-behaviour switch, dragging, then
    // the automatic turn behind the target, the special-move framing and the automatic
    // elevation; then the offset is clamped to the elevation range at its distance.
    void UpdateOrientation(f32 dt);
    void SwitchAtBehavior();
    void AutoAlign(f32 dt);
    void UpdateSpecialMove(f32 dt);
    void AutoPitch(f32 dt);
    static const qCVec3 kClearedReference;

    // Focus on an object: the camera holds still (or turns behind the target when the object
    // need not be in reach) until the player turns it, the object goes out of reach or away,
    // or focus is no longer allowed. False when it does not start.
    bool StartFocus(qCGameObject* object, bool playerRequested);
    void EndFocus();
    // The scene's active camera when it is a third-person camera, else null.
    static qCTkCameraTpsGo* FindActive(const qIGameScene* scene);
    // A lock on an entity that the player's shots found, an enemy or not: kept until another
    // lock, the entity's leaving its scene or the end of play. Refused without an entity or
    // while the camera is not in use.
    bool RequestLock(qCEntity* entity, bool enemy);
    void ReleaseLock();
    qCEntity* GetLockTarget() const { return m_pLockTarget; }
    bool IsLockOnEnemy() const { return m_bLockOnEnemy; }
    void _OnLockTargetLeft(qCEntity* entity);
    qCEntity* m_pLockTarget = nullptr;
    bool m_bLockOnEnemy = false;
    void UpdateFocus(f32 dt);
    void CheckFocusEnd();
    bool IsFocusAllowed(bool playerRequested) const;
    bool IsFocusInReach() const;
    bool IsFocusObjectThere() const;
    qCGameObject* GetFocusObject() const { return m_bFocus ? m_pFocusObject : nullptr; }
    // Any game object with a world position, held while focused; its removal ends the focus.
    qCGameObject* m_pFocusObject = nullptr;
    void _OnFocusObjectRemoved(qCGameObject* object);
    bool m_bFocusRequested = false;
    bool m_bAllowPlayerFocus = true;
    static f32 HorizontalDistance(const qCVec3& a, const qCVec3& b);

    // The input step: the player's camera input of this frame (from the scene's input context and
    // the game's options) turns the offset; ApplyInput does the turning for given controls.
    void ReadInput(f32 dt);
    // When set, the input step reads these controls instead of the scene's (scripted runs).
    const qSTkCameraInput* m_pInputSource = nullptr;
    void ApplyInput(const qSTkCameraInput& input, f32 dt, f32 time);
    // Turns offset about the up axis by angle (radians), its elevation and length kept.
    static void TurnYaw(qCVec3& offset, f32 angle);
    // Turns offset about its horizontal axis to the elevation, yaw and length kept.
    static void SetElevation(qCVec3& offset, f32 elevation);

    // Input state: this frame's flags and the previous frame's.
    qSTkCameraInputFlags m_oInput;
    qSTkCameraInputFlags m_oEarlierInput;
    f32 m_fLastHorizontalInputTime = 0.0f;
    bool m_bSkipInputNextFrame = false;
    // Logged once per activation, when the eye has come to rest.
    bool m_bFollowLogPending = false;
    f32 m_fStillTime = 0.0f; // seconds the target has stood still on the ground

    // Obstruction and collision: the view from the target's head to the eye is tested against
    // the level with the avoidance filter and the eye moved in front of what blocks it; then the
    // eye's way from last frame's eye is swept with the collision filter, so the eye never enters
    // collision (given last frame's eye was outside). Recoveries let the eye follow what avoidance
    // did at bounded speeds; release tests free a camera held back too long.
    void CreateCollisionSphere(qIPhysicWorld* world);
    void DestroyCollisionSphere();
    bool TestObstruction(qCVec3& eye, f32 dt, bool snap);
    void CollideOnMove(qCVec3& eye, f32 dt);
    void ReleaseIfStuck(qCVec3& eye, const qCVec3& wished, f32 dt);
    void Reposition(qCVec3& eye);
    // Where the eye may go on its way from to the wished point: the sweep's stop, or wished.
    qCVec3 GuardMove(const qCVec3& from, const qCVec3& wished) const;

    struct SSweepHit
    {
        qCVec3 m_v3Stop{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3Normal{0.0f, 1.0f, 0.0f};
        qCVec3 m_v3Contact{0.0f, 0.0f, 0.0f};
    };
    // The collision sphere swept from one point to another (the stop pulled back by 2 cm, the
    // normal refined by a short ray); false without a hit or a sphere.
    bool Sweep(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, SSweepHit& hit) const;
    // The eye moved along the contact plane of a side (type 1) or ceiling (type 2) hit, as far from
    // the pivot as the way there allows.
    qCVec3 Slide(u32 type, const qCVec3& pivot, const SSweepHit& hit, const qCVec3& eye) const;
    bool RayWithBackOff(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qCVec3* point,
                        qCVec3* normal) const;
    // Whether the ray from just above the target's head to the eye is clear.
    bool SightClear(const qCVec3& eye) const;
    qCVec3 AvoidancePivot() const;

    // Target history: the last ten frames' displacement and speed.
    static constexpr u32 kHistorySize = 10;
    void PushHistory(const qCVec3& target, f32 dt);
    void ClearHistory();
    bool TargetMovedHorizontally() const { return m_fMaxHorizontalDisplacement2 > 0.0f; }
    qCVec3 m_av3Displacements[kHistorySize];
    qCVec3 m_av3Velocities[kHistorySize];
    u32 m_uHistoryCount = 0;
    u32 m_uHistoryNext = 0;
    f32 m_fMaxDisplacement2 = 0.0f;
    f32 m_fMaxHorizontalDisplacement2 = 0.0f;
    f32 m_fTargetSpeed2 = 0.0f;
    f32 m_fTargetHorizontalSpeed2 = 0.0f;
    qCVec3 m_v3LastGroundedTarget{0.0f, 0.0f, 0.0f};

    // Obstruction state.
    qIPhysicWorld* m_pPhysicWorld = nullptr;
    qIStaticSphere* m_pSphere = nullptr;
    u32 m_eObstruction = qSTkCameraObstruction::None;
    u32 m_eAvoidance = qSTkCameraAvoidance::None;
    u32 m_ePreviousObstruction = qSTkCameraObstruction::None;
    u32 m_ePreviousAvoidance = qSTkCameraAvoidance::None;
    u32 m_eLastAvoidance = qSTkCameraAvoidance::None;
    qCVec3 m_v3AvoidedEye{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreviousAvoidedEye{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreviousAvoidedOffset{0.0f, 1.0f, 0.0f};
    bool m_bSightHold = false;
    qCVec3 m_v3SightHoldReference{0.0f, 0.0f, 0.0f};
    bool m_bKindHold = false;
    qCVec3 m_v3KindHoldReference{0.0f, 0.0f, 0.0f};
    bool m_bSideHold = false;
    qCVec3 m_v3SideHoldReference{0.0f, 0.0f, 0.0f};
    bool m_bTestedThisFrame = false;
    bool m_bSnapPending = false;
    bool m_bHeldBack = false;
    f32 m_fHeldBackTime = 0.0f;
    bool m_bCeilingContact = false;
    mutable i32 m_iSightCache = -1; // -1 not tested this frame, 0 blocked, 1 clear
    f32 m_afReleaseTimers[4] = {};
    bool m_bYawRecovery = false;
    bool m_bElevationRecovery = false;
    bool m_bDistanceRecovery = false;
    qCVec3 m_v3RecoveryOffset{0.0f, 1.0f, 0.0f};
    f32 m_fRecoveryDistance = 0.0f;
    bool m_bRecoveryFinished = false;
    f32 m_fRecoveryFinishedTime = -1.0f;
    f32 m_fViewKeepFactor = 1.0f;
    bool m_bHeldVertical = false;
    f32 m_fHeldVertical = 0.0f;
    f32 m_fSceneTime = 0.0f;
    // Special move in progress (qSTkCameraSpecialMove).
    u32 m_eSpecialMove = qSTkCameraSpecialMove::None;
    bool m_bFocus = false;

    // While the world state raises its flag 0 or 8 the active camera hands out its last view
    // unchanged; both flags are read from the scene's world state each frame when there is one.
    bool m_bWorldFreeze = false;
    void ReadWorldState();
    // World-state camera flag (extra distance), copied in by the player's code every frame.
    bool m_bWorldCameraFlag = false;
    qCVec3 m_v3FollowLinkerMove{0.0f, 0.0f, 0.0f};

    // Height state.
    bool m_bHeightLock = false;
    f32 m_fLockHeight = 0.0f;
    bool m_bFastCatchUp = false;
    bool m_bHeightSmoothing = false;
    f32 m_fSmoothedHeight = 0.0f;
    bool m_bGrounded = false;
    // Set once the target's controller reports its ground (targets without one count as grounded).
    bool m_bGroundReported = false;
    f32 m_fHeightAboveGround = 0.0f;
    u32 m_uPreviousState = 0;
    u32 m_uCurrentState = 0;
    bool m_bStandardBump = true;
    f32 m_fSpeedPullBack = 0.0f;
    bool m_bInputLocked = false;
    u32 m_uWorldStateValue = 0;
    bool m_bNoticesJoined = false;
    f32 m_fSprintJumpStartHeight = 0.0f;
    f32 m_fSprintDelayTimer = 0.0f;
    // References of the automatic turn and elevation: target positions, far away when cleared.
    qCVec3 m_v3AutoAlignReference{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3AutoPitchReference{0.0f, 0.0f, 0.0f};
    // The splash jump's level (its settings' variant, 0 when unknown), set by the player's code.
    u32 m_uSplashJumpVariant = 0;
    qSTkCameraSpring m_oHeightSpring;

    // Frame state.
    qCGameObject* m_pTargetObject = nullptr;
    bool m_bActive = false;
    bool m_bRestorePending = false;
    u32 m_eEffectiveAtBehavior = qSTkCameraTpsAtBehavior::DraggedAlways;
    bool m_bDragSwitched = false;
    bool m_bDragReturnPending = false;
    qCVec3 m_v3DragReference{0.0f, 0.0f, 0.0f};
    // The player's options for the automatic steps (the game's, when there is one).
    bool m_bAllowAutoTurn = true;
    bool m_bAllowAutoElevation = true;
    qCVec3 m_v3Offset{0.0f, 1.0f, 0.0f};
    qCVec3 m_v3PreviousPivot{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreviousTarget{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreviousEye{0.0f, 0.0f, 0.0f};
    qSTkCameraSpring m_oEyeSpring;
    qSTkCameraSpring m_oLookAtSpring;
    qCCamera m_oStoredCamera;
    std::vector<std::string> m_vLensWarnings;

private:
    bool CameraInputOrReset() const { return m_oInput.m_bAny || m_oInput.m_bReset; }
    void ChangeFocusMode(bool focus);
    void ResetObstruction(const qCVec3& at);
    void StartRecoveries(const qCVec3& eye, const qCVec3& from, const qCVec3& offset, bool distanceOnly);
    void ApplyRecoveries(qCVec3& eye, f32 dt);
    void SetCeilingElevation(const qCVec3& eye);
    void KeepTargetInView(const qCVec3& incoming, const qCVec3& moved);
    f32 LookAtHeight() const;
    // The target's position with the framed height in place of its own.
    qCVec3 FramedTarget() const;
    void SetCameraPose(const qCVec3& eye, const qCVec3& lookAt, qCCamera& out);
    void InitialiseSettings();
    void ApplyFilterPresets();
    void ResetFarOverrides();
};
