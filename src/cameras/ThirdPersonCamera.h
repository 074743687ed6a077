// Camera objects moved by code: the basic camera base (an editable initial pose, a current pose
// reset at each scene and game transition) and the third-person camera, which orbits its target on
// an arm turned by a stick or the arrow keys, dragged along by the target, drifting back behind it
// and to a preferred pitch, at a distance that depends on the pitch, and pushed in front of
// obstacles by ray or sphere casts.
#pragma once

#include "cameras/CameraInterface.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/ControlPoint.h"
#include "maths/Quaternion.h"

class qCPosRotGo;
class qIPhysicWorld;
class qIStaticSphere;

class qCBasicCameraGo : public qICameraInterfaceGo
{
    Q_META_CLASS(qCBasicCameraGo, 0x10A18F07u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The game-object part, then the initial position (3 floats) and rotation (4 floats).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void ComputeCamera(qCCamera&) override {}
    void SetCameraActive(bool) override {}

    qCVec3 GetPosition() const override { return m_v3InitialPosition; }
    void SetPosition(const qCVec3& position) override { m_v3InitialPosition = position; }
    qCQuaternion GetRotation() const override { return m_qInitialRotation; }
    void SetRotation(const qCQuaternion& rotation) override { m_qInitialRotation = rotation; }
    qCVec3 GetWorldPosition() const override { return m_v3CurrentPosition; }
    void SetWorldPosition(const qCVec3& position) override { m_v3CurrentPosition = position; }
    qCQuaternion GetWorldRotation() const override { return m_qCurrentRotation; }
    void SetWorldRotation(const qCQuaternion& rotation) override { m_qCurrentRotation = rotation; }

    qCVec3 m_v3InitialPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qInitialRotation;
    qCVec3 m_v3CurrentPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qCurrentRotation;

protected:
    void ResetCurrentPose()
    {
        m_v3CurrentPosition = m_v3InitialPosition;
        m_qCurrentRotation = m_qInitialRotation;
    }
};

// A critically damped spring integrated in steps of at most 1/60 s.
struct qSCameraSpring
{
    f32 m_fStiffness = 70.0f;
    f32 m_fDamping = 16.733201f;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};

    // The stiffness, with its critical damping.
    void SetStiffness(f32 stiffness);
    void Restart(f32 stiffness, const qCVec3& position);
    void Follow(const qCVec3& goal, f32 time);
};

class qCCameraThirdPersonGo : public qCBasicCameraGo
{
    Q_META_CLASS(qCCameraThirdPersonGo, 0x13311ABFu)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 12;
    enum : u32
    {
        kAvoidNone = 0,
        kAvoidSlide = 1,
        kAvoidPlace = 2,
        kAvoidSlideTwice = 3,
        kAvoidPlaceAfterInput = 4,
    };

    qCCameraThirdPersonGo();
    ~qCCameraThirdPersonGo() override;

    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void ComputeCamera(qCCamera& out) override;
    // Active: behind the target at the mean distance and pitch. Either way the state is reset.
    void SetCameraActive(bool active) override;

    void LockHeight(f32 height);
    void RaiseHeightLock(f32 height);
    void UnlockHeight();

    // The pitch (angle from the world up axis) and the distance band's centre for it.
    static f32 GetArmPitch(const qCVec3& arm);
    f32 GetDistanceForPitch(f32 pitch) const;
    // The stick value after the input response curve (signs kept).
    qCVec2 ReadStick() const;

    static void _RegisterMembers(qIMetaClass* meta);

    // Settings.
    qCTGoPtrImpl<qCPosRotGo> m_oTarget{this, 3};
    qCVec3 m_v3PivotOffset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LookAtOffset{0.0f, 0.0f, 0.0f};
    f32 m_fDistanceMin = 2.0f;
    f32 m_fDistanceMax = 3.0f;
    f32 m_fRotationLag = 0.15f;
    f32 m_fPositionSmoothing = 0.5f;
    f32 m_fYawSpeed = 3.1415927f;
    f32 m_fPitchSpeed = 3.1415927f;
    bool m_bInputAtStart = false;
    f32 m_fPitchMin = 0.39269909f;
    f32 m_fPitchMax = 2.0943952f;
    f32 m_fDragPitchFactor = 0.5f;
    bool m_bUseAlternateDrag = false;
    f32 m_fAlternateDragFactor = 0.5f;
    bool m_bAutoAlign = false;
    bool m_bAutoPitch = false;
    f32 m_fPreferredPitch = 1.0471976f;
    f32 m_fAlignTime = 3.0f;
    bool m_bAlignAfterIdle = true;
    f32 m_fAlignIdleTime = 2.0f;
    bool m_bAlignAfterMotion = false;
    bool m_bAlignAfterMotionOnly = false;
    bool m_bCollision = false;
    f32 m_fCollisionSmoothing = 0.05f;
    qCPhysicFilter m_oCollisionFilter{-1, 16u, 2048u};
    f32 m_fFov = 90.0f;
    qCControlPointCurve m_oInputResponse;
    qCControlPointCurve m_oDistanceByPitch;
    f32 m_fPitchTolerance = 0.0f;
    f32 m_fPitchTime = 3.0f;
    bool m_bPitchAfterIdle = true;
    f32 m_fPitchIdleTime = 2.0f;
    bool m_bPitchAfterMotion = false;
    f32 m_fPitchMotionTime = 0.2f;
    f32 m_fLookLagTime = 0.15f;
    f32 m_fDistanceTolerance = 0.2f;
    f32 m_fAlignAngle = 1.5707964f;
    f32 m_fAlignMotionTime = 0.2f;
    f32 m_fTargetHeight = 1.2f;
    bool m_bReserved = false;
    bool m_bAvoidance = true;
    f32 m_fHeightStiffness = 70.0f;
    f32 m_fFastHeightStiffness = 350.0f;
    f32 m_fAvoidanceStiffness = 70.0f;
    f32 m_fFallThreshold = 0.4f;
    f32 m_fCeilingNormalLimit = -0.5f;
    f32 m_fCollisionRadius = 0.4f;

    // Runtime.
    qCGameObject* m_pTargetObject = nullptr;
    qCVec3 m_v3TargetPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreviousTargetPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3ReferenceTargetPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Arm{0.0f, 1.0f, 0.0f};
    qCQuaternion m_qLook;
    qCQuaternion m_qLag;
    qCVec3 m_v3PreviousPivot{0.0f, 0.0f, 0.0f};
    f32 m_fIdleTime = 0.0f;
    f32 m_fMotionTime = 0.0f;
    bool m_bInputEnabled = false;
    i32 m_iPad = qSInputStickBinding::kPadMain;
    qSInputStickBinding m_oStick;
    bool m_bAligned = false;
    bool m_bPitched = false;
    bool m_bHeightLocked = false;
    f32 m_fHeightLockValue = 0.0f;
    bool m_bHeightTransition = false;
    f32 m_fLockedHeight = 0.0f;
    qSCameraSpring m_oHeightSpring;
    u32 m_uAvoidanceState = kAvoidNone;
    bool m_bAvoidanceMove = false;
    qSCameraSpring m_oAvoidanceSpring;
    bool m_bInputUsed = false;
    f32 m_fCloseLook = 1.0f;
    qIStaticSphere* m_pSphere = nullptr;

private:
    void Reset();
    void DestroySphere();
    qIPhysicWorld* GetWorld() const;
    // The pivot for the target at position (its height possibly locked).
    qCVec3 ComputePivot(const qCVec3& targetPosition, f32 pivotHeight) const;
    // The look-at point seen from eye with the close-look factor f.
    qCVec3 ComputeLookPoint(const qCVec3& eye, const qCVec3& pivot, const qCVec3& lockedTarget, f32 f) const;
    // The avoidance step: desired is moved out of obstacles; true when something was hit.
    bool Avoid(const qCVec3& origin, const qCVec3& pivot, qCVec3& desired, f32 dt);
    // A sphere sweep with the normal refined and the centre pulled back; false without a hit.
    bool SweepSphere(const qCVec3& from, const qCVec3& to, qCVec3& centre, qCVec3& normal);

    // The physics world the sphere was made in.
    qIPhysicWorld* m_pSphereWorld = nullptr;
};
