// Followers: a float, an angle or a point moving towards a target at a bounded speed, optionally
// with acceleration; and the camera distance of a view size.
#pragma once

#include "platform/Types.h"

class qCVec3;

// Moves current towards target at a constant speed (units per second).
class qCApproachFloat
{
public:
    f32 m_fTarget = 0.0f;
    f32 m_fCurrent = 0.0f;
    f32 m_fSpeed = 0.0f;

    qCApproachFloat() = default;
    qCApproachFloat(f32 target, f32 current, f32 speed) : m_fTarget(target), m_fCurrent(current), m_fSpeed(speed) {}

    void SetTarget(f32 target) { m_fTarget = target; }
    void SetCurrent(f32 current) { m_fCurrent = current; }
    // Snaps to the target on the step that would reach or pass it; returns the new current value.
    f32 Update(f32 dt);
};

// Accelerates towards the target, with separate accelerations for rising and falling.
class qCAccelApproachFloat
{
public:
    f32 m_fRisingAcceleration = 0.0f;  // while the target is above the current value
    f32 m_fFallingAcceleration = 0.0f; // otherwise
    f32 m_fMaxSpeed = 0.0f;
    f32 m_fSpeed = 0.0f; // signed

    qCAccelApproachFloat() = default;
    qCAccelApproachFloat(f32 risingAcceleration, f32 fallingAcceleration, f32 maxSpeed)
        : m_fRisingAcceleration(risingAcceleration), m_fFallingAcceleration(fallingAcceleration), m_fMaxSpeed(maxSpeed)
    {
    }

    // Lowers a speed above the new maximum to it (a negative speed is left alone).
    void SetMaxSpeed(f32 maxSpeed);
    // The new value; the speed is kept when the value snaps to the target.
    f32 Update(f32 target, f32 current, f32 dt);
};

// Accelerates an angle (radians) along the shorter arc; the speed drops to 0 on arrival.
class qCAccelApproachAngle
{
public:
    f32 m_fAcceleration = 0.0f;
    f32 m_fMaxSpeed = 0.0f;
    f32 m_fSpeed = 0.0f; // signed, radians per second

    qCAccelApproachAngle() = default;
    qCAccelApproachAngle(f32 acceleration, f32 maxSpeed) : m_fAcceleration(acceleration), m_fMaxSpeed(maxSpeed) {}

    f32 Update(f32 target, f32 current, f32 dt);
};

// The point reached moving from current towards target at maxSpeed for dt (never past the target).
qCVec3 MoveTowardsAtSpeed(const f32& maxSpeed, const qCVec3& target, const qCVec3& current, f32 dt);
// Rises at risingRate or falls at fallingRate towards the target, never past it.
f32 StepTowards(f32 current, f32 target, f32 dt, f32 risingRate, f32 fallingRate);
// Turns an angle towards the target along the shorter arc at maxSpeed (radians per second).
f32 RotateTowards(const f32& maxSpeed, f32 target, f32 current, f32 dt);

// Camera distance from a view size and a field of view in degrees.
f32 TanHalfFov(f32 fovDegrees);
f32 GetViewDistance(f32 size, f32 fovDegrees, bool orthographic);
f32 GetOrthoViewDistance(f32 size);
