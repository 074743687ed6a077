#include "maths/Quaternion.h"

#include "maths/Scalar.h"

#include "maths/MathsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// Rotation by angle about a unit axis, built independently of the class under test.
qCQuaternion AxisAngle(f32 angle, const qCVec3& axis)
{
    const f32 s = std::sin(angle * 0.5f);
    return {axis.m_fX * s, axis.m_fY * s, axis.m_fZ * s, std::cos(angle * 0.5f)};
}

void ExpectNear(const qCQuaternion& expected, const qCQuaternion& actual, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.m_fX, actual.m_fX, tolerance);
    EXPECT_NEAR(expected.m_fY, actual.m_fY, tolerance);
    EXPECT_NEAR(expected.m_fZ, actual.m_fZ, tolerance);
    EXPECT_NEAR(expected.m_fW, actual.m_fW, tolerance);
}

// q and -q are the same rotation: compare the rotations, not the signs.
void ExpectSameRotation(const qCQuaternion& expected, const qCQuaternion& actual, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(std::fabs(expected.Dot(actual)), 1.0f, tolerance);
}

const qCVec3 kAxisX(1.0f, 0.0f, 0.0f);
const qCVec3 kAxisY(0.0f, 1.0f, 0.0f);
const qCVec3 kAxisZ(0.0f, 0.0f, 1.0f);
} // namespace

TEST(QuaternionTest, DefaultAndSetIdentityAreIdentity)
{
    EXPECT_EQ(qCQuaternion(), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    qCQuaternion q(1.0f, 2.0f, 3.0f, 4.0f);
    q.SetIdentity();
    EXPECT_EQ(q, qCQuaternion());
}

TEST(QuaternionTest, ProductsPutTheSecondOperandOnTheLeft)
{
    // Integer components keep every term exact: b x a for a = (1,2,3,4), b = (5,6,7,8).
    const qCQuaternion a(1.0f, 2.0f, 3.0f, 4.0f), b(5.0f, 6.0f, 7.0f, 8.0f);
    qCQuaternion q;
    q.SetProduct(a, b);
    EXPECT_EQ(q, qCQuaternion(32.0f, 32.0f, 56.0f, -6.0f));
    q.SetConjugateProduct(a, b);
    EXPECT_EQ(q, qCQuaternion(-16.0f, 0.0f, -8.0f, 70.0f));

    // The output may be either operand.
    qCQuaternion left = a;
    left.SetProduct(left, b);
    EXPECT_EQ(left, qCQuaternion(32.0f, 32.0f, 56.0f, -6.0f));
    qCQuaternion right = b;
    right.SetProduct(a, right);
    EXPECT_EQ(right, qCQuaternion(32.0f, 32.0f, 56.0f, -6.0f));

    // As rotations: SetProduct(a, b) turns by a first, then by b; the other order differs.
    const qCQuaternion rx = AxisAngle(kHalfPi, kAxisX), ry = AxisAngle(kHalfPi, kAxisY);
    q.SetProduct(rx, ry);
    const qCVec3 v(0.3f, -0.5f, 0.8f);
    ExpectNear(ry.Rotate(rx.Rotate(v)), q.Rotate(v));
    qCQuaternion other;
    other.SetProduct(ry, rx);
    EXPECT_GT((other.Rotate(v) - q.Rotate(v)).GetNorm(), 0.1f);

    // Conjugate product of unit rotations: the rotation leading from b to a (b x q = a).
    q.SetConjugateProduct(rx, ry);
    qCQuaternion back;
    back.SetProduct(q, ry);
    ExpectSameRotation(rx, back);
}

TEST(QuaternionTest, NormalizeThresholds)
{
    struct Case
    {
        qCQuaternion in, out;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {{1e-7f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}, // squared length 1e-14: identity
        {{0.0f, 4.0f, 0.0f, 4.0f}, {0.0f, 0.70710677f, 0.0f, 0.70710677f}},
    };
    for (const Case& c : cases)
    {
        qCQuaternion q = c.in;
        q.Normalize();
        ExpectNear(c.out, q, 1e-7f);
    }
    // A squared length of exactly 1 is left bit for bit, even when a division would round.
    qCQuaternion unit(1.0f, 0.0f, 0.0f, 0.0f);
    unit.Normalize();
    EXPECT_EQ(std::bit_cast<u32>(unit.m_fX), 0x3F800000u);
}

TEST(QuaternionTest, AxisAngleRoundTrip)
{
    const qCVec3 axis = qCVec3(1.0f, 2.0f, -2.0f) / 3.0f;
    qCQuaternion q;
    q.SetFromAxisAngle(1.2f, axis);
    ExpectNear(AxisAngle(1.2f, axis), q, 1e-7f);

    f32 angle = 0.0f;
    qCVec3 back;
    EXPECT_TRUE(q.GetAxisAngle(angle, back));
    EXPECT_NEAR(angle, 1.2f, 1e-6f);
    ExpectNear(axis, back, 1e-6f);

    // The axis is used as given: a scaled axis scales the vector part.
    q.SetFromAxisAngle(1.2f, axis * 2.0f);
    EXPECT_NEAR(q.GetVector().GetNorm(), 2.0f * std::sin(0.6f), 1e-6f);

    // No rotation: the axis cannot be normalised and stays untouched; w above 1 is clamped.
    const qCVec3 marker(7.0f, 8.0f, 9.0f);
    back = marker;
    EXPECT_FALSE(qCQuaternion(0.0f, 0.0f, 0.0f, 1.5f).GetAxisAngle(angle, back));
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(back, marker);
}

TEST(QuaternionTest, EulerRoundTripAndAxisOrder)
{
    const qCVec3 angles[] = {{0.3f, -0.7f, 1.1f}, {-2.5f, 1.2f, 0.4f}, {3.0f, 0.0f, -3.0f}, {0.0f, -1.5f, 0.0f}};
    for (const qCVec3& a : angles)
    {
        qCQuaternion q;
        q.SetFromEuler(a);
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-6f);
        qCVec3 back;
        q.GetEuler(back);
        ExpectNear(a, back, 2e-5f);
        // x is applied first, then y, then z.
        qCQuaternion expected, tmp;
        tmp.SetProduct(AxisAngle(a.m_fX, kAxisX), AxisAngle(a.m_fY, kAxisY));
        expected.SetProduct(tmp, AxisAngle(a.m_fZ, kAxisZ));
        ExpectSameRotation(expected, q);
    }

    // One axis alone gives the plain half-angle form.
    qCQuaternion q;
    q.SetFromEuler({0.0f, 0.0f, 0.8f});
    ExpectNear(AxisAngle(0.8f, kAxisZ), q, 1e-7f);
}

TEST(QuaternionTest, EulerEdgeCases)
{
    // Half turn about X: GetEuler reports pi, the property getter wraps it to -pi.
    const qCQuaternion halfX(1.0f, 0.0f, 0.0f, 0.0f);
    qCVec3 raw;
    halfX.GetEuler(raw);
    EXPECT_EQ(raw.m_fX, kPi);
    const qCVec3 wrapped = halfX.Ui_ComputeEuler();
    EXPECT_EQ(wrapped.m_fX, -kPi);
    EXPECT_EQ(wrapped.m_fY, 0.0f);

    // Slightly denormalised at the pole: the asin argument is clamped, never NaN.
    const qCQuaternion pole(0.0f, 0.70710677f * 1.001f, 0.0f, 0.70710677f * 1.001f);
    pole.GetEuler(raw);
    EXPECT_EQ(raw.m_fY, std::asin(1.0f));
    EXPECT_TRUE(raw.IsFinite());
}

TEST(QuaternionTest, AxesAreTheRotatedUnitAxes)
{
    qCQuaternion q;
    q.SetFromEuler({0.4f, -1.1f, 2.3f});
    qCVec3 r0, r1, r2;
    q.GetAxes(r0, r1, r2);
    ExpectNear(q.Rotate(kAxisX), r0, 1e-6f);
    ExpectNear(q.Rotate(kAxisY), r1, 1e-6f);
    ExpectNear(q.Rotate(kAxisZ), r2, 1e-6f);
}

TEST(QuaternionTest, RotationRowsRoundTripInEveryBranch)
{
    const qCVec3 skew = qCVec3(1.0f, 1.0f, 0.0f) / std::sqrt(2.0f);
    // Small angles take the trace branch; half turns about X, Y, Z and a diagonal take the
    // largest-diagonal branches (the diagonal one ties m00 and m11).
    const qCQuaternion rotations[] = {
        AxisAngle(0.5f, qCVec3(0.0f, 0.6f, 0.8f)), AxisAngle(kPi, kAxisX), AxisAngle(kPi, kAxisY),
        AxisAngle(kPi, kAxisZ),                    AxisAngle(kPi, skew),   AxisAngle(3.0f, qCVec3(0.48f, 0.6f, 0.64f)),
    };
    for (const qCQuaternion& r : rotations)
    {
        qCVec3 r0, r1, r2;
        r.GetAxes(r0, r1, r2);
        qCQuaternion q;
        q.SetFromRotationRows(r0, r1, r2);
        ExpectSameRotation(r, q);
    }
}

TEST(QuaternionTest, LookRotation)
{
    qCQuaternion q(1.0f, 2.0f, 3.0f, 4.0f);
    q.SetLookRotation(kAxisZ, kAxisY);
    EXPECT_EQ(q, qCQuaternion());
    // A zero forward counts as +Z.
    q.SetLookRotation(qCVec3(), kAxisY);
    EXPECT_EQ(q, qCQuaternion());

    // The Z axis follows the forward, the Y axis the corrected up; lengths do not matter.
    q.SetLookRotation({3.0f, 0.0f, 3.0f}, {1.0f, 5.0f, 1.0f});
    ExpectNear(qCVec3(1.0f, 0.0f, 1.0f) / std::sqrt(2.0f), q.Rotate(kAxisZ));
    ExpectNear(kAxisY, q.Rotate(kAxisY));

    // A forward along the up hint keeps the X axis.
    q.SetLookRotation(kAxisY, kAxisY);
    ExpectNear(kAxisX, q.Rotate(kAxisX));
    ExpectNear(kAxisY, q.Rotate(kAxisZ));
}

TEST(QuaternionTest, SlerpTakesTheShortArc)
{
    const qCQuaternion a = AxisAngle(0.4f, kAxisY);
    const qCQuaternion b = AxisAngle(2.0f, kAxisY);
    qCQuaternion out;
    qCQuaternion::Slerp(out, a, b, 0.25f);
    ExpectNear(AxisAngle(0.8f, kAxisY), out);
    qCQuaternion::Slerp(out, a, b, 0.0f);
    ExpectNear(a, out);
    qCQuaternion::Slerp(out, a, b, 1.0f);
    ExpectNear(b, out);

    // b given with the other sign: the start is negated so that the short way is taken.
    qCQuaternion::Slerp(out, a, -b, 0.25f);
    ExpectNear(-AxisAngle(0.8f, kAxisY), out);

    // From a to -a: the same rotation, returned as -a for every t.
    for (f32 t : {0.0f, 0.3f, 1.0f})
    {
        qCQuaternion::Slerp(out, a, -a, t);
        ExpectNear(-a, out, 1e-6f);
    }
}

TEST(QuaternionTest, SlerpOfCloseRotationsIsLinear)
{
    // a.b = 0.96: linear weights, then normalised (a true slerp would give about 0.070888).
    const qCQuaternion a, b(0.0f, 0.0f, 0.28f, 0.96f);
    qCQuaternion out;
    qCQuaternion::Slerp(out, a, b, 0.25f);
    const f32 len = std::sqrt(0.07f * 0.07f + 0.99f * 0.99f);
    EXPECT_NEAR(out.m_fZ, 0.07f / len, 1e-6f);
    EXPECT_NEAR(out.m_fW, 0.99f / len, 1e-6f);
}

// The interpolation's own sines and arc cosine against the sine weights worked out in double
// precision: unit and scaled rotations, weights inside [0, 1] and beyond it (extrapolation leaves
// the polynomials' range), and every result normalised.
TEST(QuaternionTest, SlerpFollowsTheSineWeightsToFloatPrecision)
{
    u32 seed = 12345;
    auto next = [&seed](f32 lo, f32 hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * f32(seed >> 8) * (1.0f / 16777216.0f);
    };
    struct SRange
    {
        f32 tLow, tHigh, scale;
    };
    const SRange ranges[] = {{0.0f, 1.0f, 1.0f}, {-0.6f, 1.6f, 1.0f}, {0.0f, 1.0f, 3.0f}, {-2.0f, 3.0f, 0.5f}};
    for (const SRange& range : ranges)
    {
        double worst = 0.0;
        for (int i = 0; i < 4000; ++i)
        {
            qCQuaternion a(next(-1, 1), next(-1, 1), next(-1, 1), next(-1, 1));
            qCQuaternion b(next(-1, 1), next(-1, 1), next(-1, 1), next(-1, 1));
            a.Normalize();
            b.Normalize();
            if (i % 2)
            {
                a.Set(a.m_fX * range.scale, a.m_fY * range.scale, a.m_fZ * range.scale, a.m_fW * range.scale);
                b.Set(b.m_fX * range.scale, b.m_fY * range.scale, b.m_fZ * range.scale, b.m_fW * range.scale);
            }
            const f32 t = next(range.tLow, range.tHigh);
            qCQuaternion out;
            qCQuaternion::Slerp(out, a, b, t);

            // The same branch as the float code, then the weights in double.
            f32 fd = a.Dot(b);
            const double sign = fd < 0.0f ? -1.0 : 1.0;
            fd = std::fabs(fd);
            double wa = 1.0 - t, wb = t;
            if (1.0f - fd >= 0.05f)
            {
                const double theta = std::acos(double(fd));
                wa = std::sin((1.0 - t) * theta) / std::sin(theta);
                wb = std::sin(t * theta) / std::sin(theta);
            }
            const double e[4] = {sign * wa * a.m_fX + wb * b.m_fX, sign * wa * a.m_fY + wb * b.m_fY,
                                 sign * wa * a.m_fZ + wb * b.m_fZ, sign * wa * a.m_fW + wb * b.m_fW};
            const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
            const f32 got[4] = {out.m_fX, out.m_fY, out.m_fZ, out.m_fW};
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::fabs(got[k] - e[k] / n));
            EXPECT_NEAR(out.Dot(out), 1.0f, 5e-7f) << "t " << t;
        }
        EXPECT_LT(worst, 1e-6) << "t from " << range.tLow << " to " << range.tHigh << ", scale " << range.scale;
    }
}

TEST(QuaternionTest, NLerpNegatesTheEndForTheShortArc)
{
    const qCQuaternion a, b = -AxisAngle(kHalfPi, kAxisY);
    qCQuaternion out;
    qCQuaternion::NLerp(out, a, b, 0.5f);
    ExpectNear(AxisAngle(kHalfPi * 0.5f, kAxisY), out, 1e-6f);
    ExpectNear(out, qCQuaternion::Nlerp(a, b, 0.5f), 0.0f);
    EXPECT_NEAR(qCQuaternion::AngleTo(a, AxisAngle(1.0f, kAxisY)), 1.0f, 1e-5f);
}

TEST(QuaternionTest, YawIsTheHeadingOfTheZAxis)
{
    struct Case
    {
        qCQuaternion q;
        f32 yaw;
    };
    const Case cases[] = {
        {qCQuaternion(), 0.0f},
        {qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f), kPi},        // half turn: atan2(0, -1)
        {AxisAngle(0.5f, kAxisY), 0.5f},                    // +Z turns toward +X
        {AxisAngle(-2.0f, kAxisY), -2.0f},
        {AxisAngle(kHalfPi, kAxisX), kHalfPi},              // Z axis straight down: the fixed answer
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.q.GetYaw(), c.yaw, 1e-6f);
}

TEST(QuaternionTest, RotateAndInverseRotateOffset)
{
    const qCQuaternion q = AxisAngle(kHalfPi, kAxisZ);
    ExpectNear(kAxisY, q.Rotate(kAxisX), 1e-6f);
    const qCVec3 v(0.2f, -1.5f, 3.0f), origin(4.0f, 5.0f, 6.0f);
    qCVec3 back;
    q.InverseRotateOffset(back, q.Rotate(v) + origin, origin);
    ExpectNear(v, back);
    // In place.
    qCVec3 w = v;
    q.Rotate(w, w);
    ExpectNear(q.Rotate(v), w, 0.0f);
}

TEST(QuaternionTest, RotationBetweenDirections)
{
    struct Case
    {
        qCVec3 a, b;
    };
    const Case cases[] = {
        {kAxisX, kAxisY},
        {kAxisX * 2.0f, kAxisY * 3.0f},                     // lengths do not matter
        {kAxisX, {-1.0f, 1.0f, 0.0f}},                      // obtuse: angle from the cosine's sign
        {{1.0f, 2.0f, 3.0f}, {-3.0f, 0.5f, -2.0f}},
    };
    for (const Case& c : cases)
    {
        qCQuaternion q;
        q.SetRotationBetween(c.a, c.b, kAxisZ);
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
        ExpectNear(c.b / c.b.GetNorm(), q.Rotate(c.a / c.a.GetNorm()));
    }

    qCQuaternion q;
    q.SetRotationBetween(kAxisX, kAxisX * 5.0f, kAxisZ);
    EXPECT_EQ(q, qCQuaternion());
    // Opposite: a half turn about the fallback, passed through unnormalised.
    q.SetRotationBetween(kAxisX, -kAxisX, {0.0f, 2.0f, 0.0f});
    EXPECT_EQ(q, qCQuaternion(0.0f, 2.0f, 0.0f, 0.0f));
}
