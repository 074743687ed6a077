/*
 * Steps floats, angles and points towards a target by the elapsed time, landing exactly on it once
 * the step exceeds the remaining gap. qCApproachFloat holds its own value, while the accelerating
 * classes keep just their speed between calls, so the caller passes the returned value back in as
 * current. The free functions keep no state.
 */
#include "maths/Follower.h"

#include "maths/Scalar.h"
#include "maths/Vector.h"

#include <cmath>

namespace
{
f32 ClampSym(f32 v, f32 limit)
{
    if (v < -limit)
        return -limit;
    if (v > limit)
        return limit;
    return v;
}
} // namespace

f32 qCApproachFloat::Update(f32 dt)
{
    if (m_fCurrent == m_fTarget)
        return m_fCurrent;
    const f32 step = dt * m_fSpeed;
    const f32 gap = m_fTarget - m_fCurrent;
    if (step >= std::fabs(gap))
        m_fCurrent = m_fTarget;
    else
        m_fCurrent = gap > 0.0f ? m_fCurrent + step : m_fCurrent - step;
    return m_fCurrent;
}

void qCAccelApproachFloat::SetMaxSpeed(f32 maxSpeed)
{
    m_fMaxSpeed = maxSpeed;
    if (m_fSpeed > maxSpeed)
        m_fSpeed = maxSpeed;
}

f32 qCAccelApproachFloat::Update(f32 target, f32 current, f32 dt)
{
    if (current == target)
        return current;
    // The acceleration is added with its own sign, so falling needs a negative
    // m_fFallingAcceleration: with -2, speed 0 and dt 0.5 the speed becomes -1 and the value drops
    // by 0.5.
    const f32 a = target > current ? m_fRisingAcceleration : m_fFallingAcceleration;
    const f32 v = ClampSym(m_fSpeed + a * dt, m_fMaxSpeed);
    m_fSpeed = v;
    const f32 step = v * dt;
    if (std::fabs(step) > std::fabs(target - current))
        return target;
    return current + step;
}

f32 qCAccelApproachAngle::Update(f32 target, f32 current, f32 dt)
{
    if (current == target)
        return current;
    const f32 d = WrapAngleOnce(target - current);
    f32 a = m_fAcceleration * dt;
    // The sign is turned to match the arc, so a speed still pointing the other way is braked
    // first.
    if ((a >= 0.0f) != (d >= 0.0f))
        a = -a;
    const f32 v = ClampSym(m_fSpeed + a, m_fMaxSpeed);
    const f32 step = v * dt;
    if (std::fabs(step) >= std::fabs(d))
    {
        m_fSpeed = 0.0f;
        return target;
    }
    m_fSpeed = v;
    return WrapAngleOnce(current + step);
}

qCVec3 MoveTowardsAtSpeed(const f32& maxSpeed, const qCVec3& target, const qCVec3& current, f32 dt)
{
    if (current == target)
        return current;
    const f32 step = maxSpeed * dt;
    const qCVec3 d = target - current;
    const f32 d2 = d.GetSquaredNorm();
    // A d2 of 0 also returns here, which keeps the division below from dividing by zero.
    if (step * step >= d2)
        return target;
    return current + d * (step / std::sqrt(d2));
}

f32 StepTowards(f32 current, f32 target, f32 dt, f32 risingRate, f32 fallingRate)
{
    if (target > current)
    {
        const f32 v = current + dt * risingRate;
        return v < target ? v : target;
    }
    if (target < current)
    {
        const f32 v = current - dt * fallingRate;
        return v > target ? v : target;
    }
    return target;
}

f32 RotateTowards(const f32& maxSpeed, f32 target, f32 current, f32 dt)
{
    if (current == target)
        return current;
    const f32 d = WrapAngleOnce(target - current);
    f32 step = maxSpeed * dt;
    // At most half a turn, so a single kTwoPi correction is enough for a current within [-kPi,
    // kPi]: from 3.0 towards -3.0, a step of 0.2 gives 3.2, returned as about -3.083.
    if (step < -kPi)
        step = -kPi;
    else if (step > kPi)
        step = kPi;
    if (step >= std::fabs(d))
        return target;
    if (d >= 0.0f)
    {
        const f32 r = current + step;
        return r > kPi ? r - kTwoPi : r;
    }
    const f32 r = current - step;
    return r < -kPi ? r + kTwoPi : r;
}

f32 TanHalfFov(f32 fovDegrees)
{
    return std::tan(fovDegrees * 0.5f * 0.017453292f);
}

f32 GetViewDistance(f32 size, f32 fovDegrees, bool orthographic)
{
    // At 90 degrees the tangent is 1, so the perspective distance equals size; orthographic
    // ignores the angle.
    return orthographic ? 2.0f * size : size / TanHalfFov(fovDegrees);
}

f32 GetOrthoViewDistance(f32 size)
{
    return 2.0f * size;
}
