/*
 * Steps a value or a body through time and predicts where a moving target can be met. No state is
 * kept here: callers own value, speed, position and velocity and pass them in again for the next
 * step. Both stepping functions update the speed first and move with the new one.
 */
#include "navigation/pathfinding/SteeringKinematics.h"

#include "game_framework/navigation/Gpn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void ApproachValue(f32& value, f32& speed, f32 target, f32 desiredSpeed, f32 brakeDistance, f32 speedLimit,
                   f32 maxAcceleration, f32 steeringRatio, f32 elapsed)
{
    const f32 d = target - value;
    const f32 h = std::fabs(d);
    // A brake distance of 0 would divide by zero: without one there is no braking.
    if (brakeDistance > 0.0f && brakeDistance >= h)
        desiredSpeed = std::fabs(desiredSpeed) * h / brakeDistance;
    // The sign follows the direction to the target, so the caller's sign does not matter.
    if ((d >= 0.0f) != (desiredSpeed >= 0.0f))
        desiredSpeed = -desiredSpeed;
    // The limit applies to the rate, before elapsed time is multiplied in.
    const f32 change = std::clamp((desiredSpeed - speed) * steeringRatio, -maxAcceleration, maxAcceleration);
    speed = std::clamp(speed + change * elapsed, -speedLimit, speedLimit);
    value += speed * elapsed;
}

f32 PredictInterceptTime(const qCVec3& pursuer, f32 pursuerSpeed, const qCVec3& target, const qCVec3& targetVelocity)
{
    const f32 v = targetVelocity.GetNorm();
    // The floor keeps a standing pursuer from dividing by zero.
    const f32 s = std::max(0.01f, pursuerSpeed);
    qCVec3 o = pursuer - target;
    // Taken before Normalize overwrites o.
    const f32 l = o.GetNorm();
    qCVec3 heading = targetVelocity;
    if (!o.Normalize() || !heading.Normalize())
        return 0.0f;
    const f32 u = std::acos(std::clamp(heading.Dot(o), -1.0f, 1.0f));
    // Lead angle at the pursuer. With v = 3, s = 5, a gap of 4 and a target crossing at 90
    // degrees, its sine is 0.6, b is 0.8 and the result is 1 / 0.8 * 4 / 5 = 1 second.
    const f32 a = std::asin(std::clamp(v / s * std::sin(u), -1.0f, 1.0f));
    const f32 b = std::sin(std::numbers::pi_v<f32> - (a + u));
    if (b < 1e-7f)
        return 0.0f;
    return std::sin(u) / b * l / s;
}

qCVec3 PredictInterceptPoint(const qCVec3& pursuer, f32 pursuerSpeed, const qCVec3& target,
                             const qCVec3& targetVelocity)
{
    // A time of 0 yields the target's present position.
    return target + targetVelocity * PredictInterceptTime(pursuer, pursuerSpeed, target, targetVelocity);
}

qCVec3 PredictInterceptPoint(const qCVec3& pursuer, f32 pursuerSpeed, const qCGpn& node)
{
    const qCVec3 velocity = node.m_bHasVelocity ? node.m_v3Velocity : qCVec3{0.0f, 0.0f, 0.0f};
    return PredictInterceptPoint(pursuer, pursuerSpeed, node.m_v3Position, velocity);
}

void IntegrateForce(qCVec3& position, qCVec3& velocity, const qCVec3& force, f32 mass, f32 maxForce, f32 maxSpeed,
                    f32 elapsed)
{
    const f32 f = force.GetNorm();
    const qCVec3 applied = f > maxForce ? force * (maxForce / f) : force;
    // A massless body would take an infinite acceleration: it keeps its velocity.
    if (mass > 0.0f)
    {
        velocity.m_fX += applied.m_fX / mass * elapsed;
        velocity.m_fY += applied.m_fY / mass * elapsed;
        velocity.m_fZ += applied.m_fZ / mass * elapsed;
    }
    // Checked after the force and for massless bodies too, so the position never moves faster than
    // maxSpeed.
    const f32 length = velocity.GetNorm();
    if (length > maxSpeed)
        velocity = velocity * (maxSpeed / length);
    position = position + velocity * elapsed;
}
