/*
 * Checks the conversions between angles and Cartesian vectors: spherical and cylindrical points,
 * interpolation between spherical points, and the forward and up axes built from yaw and pitch.
 * The tests pin the conventions first, namely which axis an angle of zero faces and how
 * out-of-range angles are stored, then the arithmetic built on them. Most results are compared
 * within a small tolerance; exact comparison is kept for values that must match to the bit.
 */
#include "maths/Coordinates.h"
#include "maths/Scalar.h"
#include "maths/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Coordinates, SphericalWrapsAndClamps)
{
    // Longitude wraps while latitude clamps: 7 becomes 7 - 2pi, about 0.717, and 2 stops at pi/2,
    // about 1.571.
    const qCSpherical a(7.0f, 2.0f, 1.0f);
    EXPECT_EQ(a.m_fLongitude, 7.0f - kTwoPi);
    EXPECT_EQ(a.m_fLatitude, kHalfPi);
    EXPECT_EQ(qCSpherical(-kPi, 0.0f, 1.0f).m_fLongitude, -kPi);
    // The longitude range is half open, [-pi, pi), so pi itself is stored as -pi.
    EXPECT_EQ(qCSpherical(kPi, 0.0f, 1.0f).m_fLongitude, -kPi);
    EXPECT_EQ(qCSpherical(0.0f, -5.0f, 2.0f).m_fLatitude, -kHalfPi);
    EXPECT_EQ(qCSpherical(0.0f, 0.0f, -2.0f).m_fRadius, -2.0f);
}

TEST(Coordinates, Axes)
{
    struct Case
    {
        f32 longitude, latitude;
        qCVec3 expected;
    };
    // Longitude 0 faces +Z and grows towards +X; latitude lifts the point towards +Y.
    const Case cases[] = {
        {0.0f, 0.0f, {0, 0, 2}},
        {kHalfPi, 0.0f, {2, 0, 0}},
        {0.0f, kHalfPi, {0, 2, 0}},
        {kPi, 0.0f, {0, 0, -2}},
    };
    for (const Case& c : cases)
    {
        qCVec3 p, d;
        const qCSpherical s(c.longitude, c.latitude, 2.0f);
        s.ToCartesian(p);
        s.GetDirection(d);
        EXPECT_NEAR(p.m_fX, c.expected.m_fX, 1e-6f);
        EXPECT_NEAR(p.m_fY, c.expected.m_fY, 1e-6f);
        EXPECT_NEAR(p.m_fZ, c.expected.m_fZ, 1e-6f);
        // The direction ignores the radius, so scaling it by the radius of 2 must give the point
        // again.
        EXPECT_NEAR(d.m_fX * 2.0f, c.expected.m_fX, 1e-6f);
        EXPECT_NEAR(d.m_fZ * 2.0f, c.expected.m_fZ, 1e-6f);
    }
    // Measured from +Y: second field 0 points up, pi/2 (negated) lies in the XZ plane.
    qCVec3 polar;
    qCSpherical(0.0f, 0.0f, 1.0f).GetPolarDirection(polar);
    EXPECT_EQ(polar, qCVec3(0, 1, 0));
    qCSpherical(kHalfPi, -kHalfPi, 1.0f).GetPolarDirection(polar);
    EXPECT_NEAR(polar.m_fX, 1.0f, 1e-6f);
    EXPECT_NEAR(polar.m_fY, 0.0f, 1e-6f);

    qCVec3 c;
    qCCylindrical(kHalfPi, 3.0f, 2.0f).ToCartesian(c);
    EXPECT_NEAR(c.m_fX, 2.0f, 1e-6f);
    EXPECT_EQ(c.m_fY, 3.0f);
    EXPECT_NEAR(c.m_fZ, 0.0f, 1e-6f);
}

TEST(Coordinates, SphericalLerp)
{
    qCSpherical out;
    // From 3 to -3 the short way is 2pi - 6, about 0.283, so halfway lies at 3 + 0.142, on the
    // seam. Plain interpolation would give 0. Rounding may land on either side of the seam, hence
    // the absolute value in the check.
    qCSpherical::Lerp(out, qCSpherical(3.0f, -1.0f, 1.0f), qCSpherical(-3.0f, 1.0f, 3.0f), 0.5f);
    EXPECT_NEAR(std::fabs(out.m_fLongitude), kPi, 1e-5f); // the short way, through pi
    EXPECT_TRUE(out.m_fLongitude >= -kPi && out.m_fLongitude < kPi);
    EXPECT_EQ(out.m_fLatitude, 0.0f);
    EXPECT_EQ(out.m_fRadius, 2.0f);
}

TEST(Coordinates, SphericalFromCartesian)
{
    struct SCase
    {
        qCVec3 v;
        f32 longitude, latitude, radius;
    } const kCases[] = {
        {{1e-7f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f},
        {{1.0f, 0.0f, 0.0f}, kHalfPi, 0.0f, 1.0f},
        {{0.0f, 1.0f, 0.0f}, 0.0f, kHalfPi, 1.0f},
        {{0.0f, 0.0f, -1.0f}, -kPi, 0.0f, 1.0f},
        {{-1.0f, 0.0f, 0.0f}, -kHalfPi, 0.0f, 1.0f},
        {{0.0f, 0.0f, 2.0f}, 0.0f, 0.0f, 2.0f},
        {{1.0f, 0.0f, -1.0f}, 0.75f * kPi, 0.0f, std::sqrt(2.0f)},
        {{-1.0f, 0.0f, 1.0f}, -0.25f * kPi, 0.0f, std::sqrt(2.0f)},
    };
    for (const SCase& c : kCases)
    {
        // Non-zero starting fields show that the near-zero vector in the first row resets the
        // angles instead of leaving them as they were.
        qCSpherical s(0.3f, 0.3f, 5.0f);
        s.SetFromCartesian(c.v);
        EXPECT_NEAR(s.m_fLongitude, c.longitude, 1e-6f) << c.v.m_fX << "," << c.v.m_fY << "," << c.v.m_fZ;
        EXPECT_NEAR(s.m_fLatitude, c.latitude, 1e-6f);
        EXPECT_NEAR(s.m_fRadius, c.radius, 1e-6f);
    }
    qCVec3 out;
    qCSpherical(kHalfPi, 0.0f, 2.0f).ToCartesian(out);
    EXPECT_NEAR(out.m_fX, 2.0f, 1e-6f);
    EXPECT_NEAR(out.m_fZ, 0.0f, 1e-6f);
    // The horizontal length h = cos(latitude) x radius comes first, to the last bit.
    qCSpherical(0.003f, 0.0007f, 1.713f).ToCartesian(out);
    // Float products depend on grouping, so sin x (cos x radius) can differ in the last bit from
    // (sin x cos) x radius.
    const f32 h = std::cos(0.0007f) * 1.713f;
    EXPECT_EQ(out.m_fX, std::sin(0.003f) * h);
    EXPECT_EQ(out.m_fY, std::sin(0.0007f) * 1.713f);
    EXPECT_EQ(out.m_fZ, std::cos(0.003f) * h);
}

TEST(Coordinates, YawPitchAxes)
{
    qCVec3 forward, up, only;
    ComputeYawPitchAxes({0.0f, 0.0f}, forward, up);
    EXPECT_EQ(forward, qCVec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(up, qCVec3(0.0f, 1.0f, 0.0f));
    const qSYawPitch angles{0.7f, 0.4f};
    ComputeYawPitchAxes(angles, forward, up);
    // The forward-only function must agree exactly with the function that computes both axes.
    ComputeYawPitchForward(angles, only);
    EXPECT_EQ(only, forward);
    EXPECT_LT(forward.m_fY, 0.0f); // a positive pitch looks down
    EXPECT_NEAR(forward.Dot(up), 0.0f, 1e-6f);
    EXPECT_NEAR(forward.GetSquaredNorm(), 1.0f, 1e-6f);
    EXPECT_NEAR(up.GetSquaredNorm(), 1.0f, 1e-6f);
    EXPECT_NEAR(forward.m_fX, -std::sin(0.7f) * std::cos(0.4f), 1e-6f);
    EXPECT_NEAR(up.m_fZ, -std::cos(0.7f) * std::sin(0.4f), 1e-6f);
}
