#include "app/FreeCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr f32 kPi = 3.14159265358979f;

void ExpectNear(const qCVec3& actual, const qCVec3& expected, const char* where)
{
    EXPECT_NEAR(actual.m_fX, expected.m_fX, 1e-4f) << where;
    EXPECT_NEAR(actual.m_fY, expected.m_fY, 1e-4f) << where;
    EXPECT_NEAR(actual.m_fZ, expected.m_fZ, 1e-4f) << where;
}

// An orbit 1 unit out at 90 degrees of view, looking down -z from the target (1, 2, 3).
qSFreeCamera Orbit()
{
    qSFreeCamera camera;
    camera.m_fFov = 90.0f;
    camera.m_oInterpolation.m_v3EndTarget = qCVec3(1.0f, 2.0f, 3.0f);
    camera.m_oInterpolation.m_fEndDistance = -1.0f;
    return camera;
}
} // namespace

TEST(FreeCamera, TheOrbitEyeStandsBehindTheTargetAndOnlyANegativeDistanceOrbits)
{
    qSFreeCamera camera = Orbit();
    f32 distance = 0.0f;
    qCVec3 eye;
    ASSERT_TRUE(camera.ComputeOrbitEye(distance, eye));
    EXPECT_FLOAT_EQ(distance, 1.0f);
    ExpectNear(eye, qCVec3(1.0f, 2.0f, 5.0f), "2 |d| / tan(45) behind");

    // Yaw wraps (a full turn more changes nothing) and pitch stops at straight down.
    camera.m_oInterpolation.m_fEndYaw = 2.0f * kPi;
    camera.m_oInterpolation.m_fEndPitch = 3.0f;
    ASSERT_TRUE(camera.ComputeOrbitEye(distance, eye));
    ExpectNear(eye, qCVec3(1.0f, 4.0f, 3.0f), "from above");

    // Halfway through a glide from distance -3 to -1: the interpolated -2.
    camera = Orbit();
    camera.m_oInterpolation.m_fStartDistance = -3.0f;
    camera.m_oInterpolation.m_v3StartTarget = qCVec3(1.0f, 2.0f, 3.0f);
    camera.m_oInterpolation.m_bInterpolating = true;
    camera.m_oInterpolation.m_fProgress = 0.5f;
    ASSERT_TRUE(camera.ComputeOrbitEye(distance, eye));
    EXPECT_FLOAT_EQ(distance, 2.0f);

    for (f32 d : {0.0f, 4.0f, std::nanf("")})
    {
        camera = Orbit();
        camera.m_oInterpolation.m_fEndDistance = d;
        EXPECT_FALSE(camera.ComputeOrbitEye(distance, eye)) << d;
        camera.FreezeOrbit(); // nothing to freeze
        EXPECT_EQ(camera.m_oInterpolation.m_v3EndTarget, qCVec3(1.0f, 2.0f, 3.0f)) << d;
    }
}

TEST(FreeCamera, FreezingAnOrbitKeepsThePose)
{
    qSFreeCamera camera = Orbit();
    camera.m_oInterpolation.m_fEndYaw = 0.5f;
    camera.m_oInterpolation.m_fEndPitch = -0.25f;
    qCVec3 lookAt, position, up;
    camera.ComputeCameraPose(0.0f, lookAt, position, up);
    camera.FreezeOrbit();
    EXPECT_EQ(camera.m_oInterpolation.m_fStartDistance, 1.0f);
    EXPECT_EQ(camera.m_oInterpolation.m_fEndDistance, 1.0f);
    EXPECT_EQ(camera.m_oInterpolation.m_v3StartTarget, position);
    EXPECT_EQ(camera.m_oInterpolation.m_v3EndTarget, position);
    qCVec3 frozenLookAt, frozenPosition, frozenUp;
    camera.ComputeCameraPose(0.0f, frozenLookAt, frozenPosition, frozenUp);
    ExpectNear(frozenPosition, position, "position");
    ExpectNear(frozenLookAt, lookAt, "look-at");
    ExpectNear(frozenUp, up, "up");
}

TEST(FreeCamera, ThePoseLooksAheadByTheFieldOfView)
{
    const struct
    {
        f32 fov;
        f32 distance; // stood at the target
        f32 ahead;    // how far along -z the look-at point lies
    } cases[] = {
        {0.0f, 1.0f, 1.0f},       // the record's 90 degrees: tan(45) = 1
        {60.0f, 1.0f, 1.7320508f}, // 1 / tan(30)
        {2.0f, 1.0f, 2.0f},       // a narrow view doubles it
        {90.0f, 0.001f, 0.01f},   // never nearer than 0.01
    };
    for (const auto& c : cases)
    {
        qSFreeCamera camera = Orbit();
        camera.m_oInterpolation.m_fEndDistance = c.distance;
        qCVec3 lookAt, position, up;
        camera.ComputeCameraPose(c.fov, lookAt, position, up);
        ExpectNear(position, qCVec3(1.0f, 2.0f, 3.0f), "at the target");
        ExpectNear(lookAt, qCVec3(1.0f, 2.0f, 3.0f - c.ahead), "ahead");
        ExpectNear(up, qCVec3(0.0f, 1.0f, 0.0f), "up");
    }
    // Looking a quarter turn down, the up vector leans forward.
    qSFreeCamera camera = Orbit();
    camera.m_oInterpolation.m_fEndPitch = 0.5f * kPi;
    qCVec3 lookAt, position, up;
    camera.ComputeCameraPose(0.0f, lookAt, position, up);
    ExpectNear(up, qCVec3(0.0f, 0.0f, -1.0f), "up when looking down");
}
