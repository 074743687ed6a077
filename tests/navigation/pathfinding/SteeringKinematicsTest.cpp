#include "navigation/pathfinding/SteeringKinematics.h"

#include "game_framework/navigation/Gpn.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SteeringKinematicsTest
{
struct SApproachCase
{
    const char* m_pName;
    f32 m_fValue, m_fSpeed, m_fTarget, m_fDesired, m_fBrake, m_fLimit, m_fAccel, m_fRatio, m_fElapsed;
    f32 m_fSpeedAfter;
};

TEST(SteeringKinematics, ApproachValueSteps)
{
    const SApproachCase cases[] = {
        // Far from the target: the speed grows towards the desired speed at the ratio.
        {"accelerates", 0.0f, 0.0f, 10.0f, 2.0f, 1.0f, 5.0f, 100.0f, 0.5f, 0.5f, 0.5f},
        // The change is clamped to the maximum acceleration.
        {"acceleration clamp", 0.0f, 0.0f, 10.0f, 2.0f, 1.0f, 5.0f, 0.4f, 10.0f, 0.5f, 0.2f},
        // Inside the brake distance the desired speed is |desired| h / brake.
        {"brakes", 9.5f, 2.0f, 10.0f, 2.0f, 2.0f, 5.0f, 100.0f, 1.0f, 1.0f, 0.5f},
        // A target below takes a negative desired speed, whatever sign was given.
        {"target below", 0.0f, 0.0f, -10.0f, 2.0f, 1.0f, 5.0f, 100.0f, 1.0f, 0.25f, -0.5f},
        {"negative desired", 0.0f, 0.0f, 10.0f, -2.0f, 1.0f, 5.0f, 100.0f, 1.0f, 0.25f, 0.5f},
        // The speed limit holds.
        {"speed limit", 0.0f, 0.0f, 10.0f, 8.0f, 1.0f, 3.0f, 100.0f, 10.0f, 1.0f, 3.0f},
        // On the target the desired speed is 0: the speed decays at most at the acceleration.
        {"on target", 4.0f, 1.0f, 4.0f, 2.0f, 1.0f, 5.0f, 0.5f, 10.0f, 1.0f, 0.5f},
    };
    for (const SApproachCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        f32 value = c.m_fValue, speed = c.m_fSpeed;
        ApproachValue(value, speed, c.m_fTarget, c.m_fDesired, c.m_fBrake, c.m_fLimit, c.m_fAccel, c.m_fRatio,
                      c.m_fElapsed);
        EXPECT_FLOAT_EQ(speed, c.m_fSpeedAfter);
        // No snapping: the value moves by exactly speed times time.
        EXPECT_FLOAT_EQ(value, c.m_fValue + c.m_fSpeedAfter * c.m_fElapsed);
    }
    // Without a brake distance nothing divides by zero.
    f32 value = 1.0f, speed = 0.0f;
    ApproachValue(value, speed, 1.0f, 2.0f, 0.0f, 5.0f, 1.0f, 1.0f, 0.1f);
    EXPECT_TRUE(std::isfinite(value) && std::isfinite(speed));
}

TEST(SteeringKinematics, InterceptMeetsTheTarget)
{
    // Target crossing in front of the pursuer: after the time both stand on the meeting point.
    const qCVec3 pursuer{0.0f, 0.0f, 0.0f};
    const qCVec3 target{10.0f, 0.0f, 0.0f};
    const qCVec3 velocity{0.0f, 0.0f, 3.0f};
    const f32 speed = 5.0f;
    const f32 t = PredictInterceptTime(pursuer, speed, target, velocity);
    // 3-4-5 triangle: |meet - pursuer| = 5 t and |meet - target| = 3 t with a right angle at the target.
    EXPECT_NEAR(t, 2.5f, 1e-4f);
    const qCVec3 meet = PredictInterceptPoint(pursuer, speed, target, velocity);
    EXPECT_NEAR((meet - pursuer).GetNorm(), speed * t, 1e-3f);
    EXPECT_NEAR(meet.m_fZ, 7.5f, 1e-3f);

    // A standing target, a pursuer on the target, a target out of reach: 0.
    EXPECT_EQ(PredictInterceptTime(pursuer, speed, target, {0.0f, 0.0f, 0.0f}), 0.0f);
    EXPECT_EQ(PredictInterceptTime(target, speed, target, velocity), 0.0f);
    EXPECT_EQ(PredictInterceptTime(pursuer, speed, target, {0.0f, 0.0f, 10.0f}), 0.0f);

    // A node's velocity counts only while it moves.
    qCGpn node;
    node.SetPosition(target);
    node.m_v3Velocity = velocity;
    EXPECT_EQ(PredictInterceptPoint(pursuer, speed, node), target);
    node.SetVelocity(velocity);
    EXPECT_EQ(PredictInterceptPoint(pursuer, speed, node), meet);
}

TEST(SteeringKinematics, IntegrateForceClampsForceAndSpeed)
{
    // A force longer than the maximum applies exactly the maximum along it.
    qCVec3 position{1.0f, 0.0f, 0.0f}, velocity{0.0f, 0.0f, 0.0f};
    IntegrateForce(position, velocity, {30.0f, 0.0f, 40.0f}, 2.0f, 10.0f, 100.0f, 0.5f);
    EXPECT_FLOAT_EQ(velocity.m_fX, 6.0f / 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(velocity.m_fZ, 8.0f / 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(position.m_fX, 1.0f + 0.5f * velocity.m_fX);
    EXPECT_FLOAT_EQ(position.m_fZ, 0.5f * velocity.m_fZ);
    // A weaker force is applied as it is; the speed is then clamped to its maximum.
    position = {0.0f, 0.0f, 0.0f};
    velocity = {0.0f, 3.0f, 0.0f};
    IntegrateForce(position, velocity, {0.0f, 4.0f, 0.0f}, 1.0f, 10.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(velocity.m_fY, 2.0f);
    EXPECT_FLOAT_EQ(position.m_fY, 2.0f);
    // No mass: no acceleration, never an infinite velocity.
    velocity = {1.0f, 0.0f, 0.0f};
    IntegrateForce(position, velocity, {5.0f, 0.0f, 0.0f}, 0.0f, 10.0f, 20.0f, 1.0f);
    EXPECT_EQ(velocity, (qCVec3{1.0f, 0.0f, 0.0f}));
}
} // namespace SteeringKinematicsTest
