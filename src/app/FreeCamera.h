// The engine's free camera record: the orbit it flies (a target, a distance, yaw and pitch), gliding
// from a start to an end state, and the three computations of its eye and pose. A negative distance
// orbits the target from that far; a positive one stands at the target and looks ahead.
#pragma once

#include "maths/Vector.h"
#include "platform/Types.h"

struct qSFreeCameraInterpolation
{
    qCVec3 m_v3StartTarget;
    qCVec3 m_v3EndTarget;
    f32 m_fStartDistance = -10.0f;
    f32 m_fEndDistance = -10.0f;
    f32 m_fStartYaw = 0.0f;
    f32 m_fEndYaw = 0.0f;
    f32 m_fStartPitch = 0.0f;
    f32 m_fEndPitch = 0.0f;
    bool m_bInterpolating = false;
    f32 m_fProgress = 0.0f; // 0 at the start state, 1 at the end

    // While interpolating the value at the progress, else the end value.
    qCVec3 GetTarget() const;
    f32 GetDistance() const;
    f32 GetYaw() const;
    f32 GetPitch() const;
};

struct qSFreeCamera
{
    f32 m_fFov = 70.0f; // degrees
    f32 m_fTurnSpeed = 1.0f;
    bool m_bEnabled = false;
    qSFreeCameraInterpolation m_oInterpolation;

    // Yaw wrapped into [-pi, pi), pitch clamped to [-pi/2, pi/2].
    void GetAngles(f32& yaw, f32& pitch) const;
    // (-sin yaw cos pitch, -sin pitch, -cos yaw cos pitch).
    qCVec3 GetViewDirection() const;
    // Only an orbit (a negative distance) has an eye: the target minus the direction times
    // 2 |d| / tan(fov / 2); distance is |d|.
    bool ComputeOrbitEye(f32& distance, qCVec3& eye) const;
    // An orbit becomes a stand at its eye: start and end take |d| and the eye as target.
    void FreezeOrbit();
    // The pose drawn: fov below 1e-7 means the record's own.
    void ComputeCameraPose(f32 fov, qCVec3& lookAt, qCVec3& position, qCVec3& up) const;
};
