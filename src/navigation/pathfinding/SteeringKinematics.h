// Stateless steering helpers: a value that approaches a target under speed and acceleration
// limits, where a moving target can be met, and one integration step of a steering force.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qCGpn;

// One step of value and speed towards target; the speed slows linearly inside the brake distance
// (which must be positive). No wrap and no snapping onto the target.
void ApproachValue(f32& value, f32& speed, f32 target, f32 desiredSpeed, f32 brakeDistance, f32 speedLimit,
                   f32 maxAcceleration, f32 steeringRatio, f32 elapsed);

// Seconds until a pursuer at that speed can meet the target (law of sines); 0 when the target stands,
// sits on the pursuer or cannot be caught.
f32 PredictInterceptTime(const qCVec3& pursuer, f32 pursuerSpeed, const qCVec3& target, const qCVec3& targetVelocity);
qCVec3 PredictInterceptPoint(const qCVec3& pursuer, f32 pursuerSpeed, const qCVec3& target,
                             const qCVec3& targetVelocity);
// The node's velocity counts only while it moves.
qCVec3 PredictInterceptPoint(const qCVec3& pursuer, f32 pursuerSpeed, const qCGpn& node);

// The force is clamped to maxForce, the velocity to maxSpeed; then the position moves.
void IntegrateForce(qCVec3& position, qCVec3& velocity, const qCVec3& force, f32 mass, f32 maxForce, f32 maxSpeed,
                    f32 elapsed);
