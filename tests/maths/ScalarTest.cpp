/*
 * Fixes the results of the scalar helpers for angles, periodic values, rounding, smoothing,
 * envelopes and interpolation, mostly at the points where a range closes or a step would
 * overshoot. Angles are in radians. Similar helpers differ on purpose-relevant details, such as
 * which end of the range belongs to it or what a zero rate does, so one cannot simply stand in for
 * another. Exact comparisons also fix the order of the float operations.
 */
#include "maths/Scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Scalar, WrapAngleIsClosedBelowOpenAbove)
{
    EXPECT_EQ(WrapAngle(kPi), -kPi);
    EXPECT_EQ(WrapAngle(-kPi), -kPi);
    EXPECT_EQ(WrapAngle(7.0f), 7.0f - kTwoPi);
    EXPECT_EQ(WrapAngle(-7.0f), -7.0f + kTwoPi);
    // 3 pi in single precision lands just below pi.
    const f32 w = WrapAngle(3.0f * kPi);
    // The result may sit next to either end of the range, so the closeness check uses its
    // magnitude.
    EXPECT_TRUE(w >= -kPi && w < kPi);
    EXPECT_NEAR(std::fabs(w), kPi, 1e-6f);
    // A single turn is removed, so 5 pi stays out of range at 3 pi. This form suits inputs at most
    // one turn away.
    EXPECT_EQ(WrapAngleOnce(5.0f * kPi), 3.0f * kPi);
    EXPECT_EQ(WrapAngleOnce(-kPi), -kPi);
}

// Near 1e9 neighbouring floats are 64 apart, so subtracting 2 pi rounds back to the same number
// and a loop of subtractions would never end. Infinity has no remainder and gives NaN.
TEST(Scalar, WrapAngleNeverHangs)
{
    for (f32 a : {1e9f, -3e20f, std::numeric_limits<f32>::max()})
    {
        const f32 w = WrapAngle(a);
        EXPECT_TRUE(w >= -kPi && w < kPi) << a;
    }
    EXPECT_TRUE(std::isnan(WrapAngle(std::numeric_limits<f32>::infinity())));
    EXPECT_TRUE(std::isnan(WrapAngle(std::numeric_limits<f32>::quiet_NaN())));
}

TEST(Scalar, AngleDifferences)
{
    EXPECT_EQ(AngleDelta(3.0f, -3.0f), 6.0f - kTwoPi);
    EXPECT_EQ(AngleDelta(1.0f, 0.5f), 0.5f);
    EXPECT_EQ(AbsAngleDelta(3.0f, -3.0f), kTwoPi - 6.0f);
    EXPECT_EQ(AbsAngleDelta(0.5f, 1.0f), 0.5f);
    // The direct difference is 6.2, but across pi the gap is 2 pi - 6.2, about 0.083, which is
    // within 0.1.
    EXPECT_TRUE(AnglesNear(3.1f, -3.1f, 0.1f));
    EXPECT_FALSE(AnglesNear(1.0f, 1.5f, 0.1f));
    EXPECT_TRUE(AnglesNear(1.0f, 1.05f, 0.1f));
}

TEST(Scalar, LerpAngleTakesTheShortWay)
{
    const f32 m = LerpAngle(3.0f, -3.0f, 0.5f);
    EXPECT_NEAR(std::fabs(m), kPi, 1e-6f);
    EXPECT_TRUE(m >= -kPi && m <= kPi);
    // The start is lifted by a turn to 3.283, and the blend 2.462 + 0.75 = 3.212 passes pi, so one
    // wrap brings it to about -3.071.
    EXPECT_EQ(LerpAngle(-3.0f, 3.0f, 0.25f), WrapAngleOnce((-3.0f + kTwoPi) * 0.75f + 3.0f * 0.25f));
    EXPECT_EQ(LerpAngle(0.0f, 1.0f, 0.25f), 0.25f);
}

TEST(Scalar, WrapPeriodicCountsPeriods)
{
    struct Case
    {
        f32 x, period, min, expected;
        // Number of periods added to x, negative when they were taken away: -7 + 2 x 5 = 3 gives
        // 2, and 7 - 5 = 2 gives -1.
        i32 count;
    };
    const Case cases[] = {
        {7.0f, 5.0f, 0.0f, 2.0f, -1},
        {-7.0f, 5.0f, 0.0f, 3.0f, 2},
        {5.0f, 5.0f, 0.0f, 5.0f, 0}, // x = min + period stays
        {2.0f, 5.0f, 0.0f, 2.0f, 0},
        {3.0f, 0.0f, 0.0f, 3.0f, 0},  // no period: unchanged, no endless loop
        {-3.0f, -1.0f, 0.0f, -3.0f, 0},
    };
    for (const Case& c : cases)
    {
        i32 count = 0;
        EXPECT_EQ(WrapPeriodicCounted(c.x, c.period, c.min, count), c.expected) << c.x << " " << c.period;
        EXPECT_EQ(count, c.count) << c.x << " " << c.period;
        EXPECT_EQ(WrapPeriodic(c.x, c.period, c.min), c.expected);
    }
    // A period too small to move x ends the loop instead of spinning.
    i32 count = 0;
    // Floats near 1e9 are 64 apart, so adding 0.001 changes nothing and x comes back as it was,
    // still below the minimum.
    EXPECT_EQ(WrapPeriodicCounted(-1e9f, 1e-3f, 0.0f, count), -1e9f);
}

TEST(Scalar, Rounding)
{
    struct Case
    {
        f32 x;
        i32 expected;
    };
    // Above zero an exact half goes down and anything more goes up. Below zero both -2.5 and -2.3
    // give -3, so the two signs do not mirror each other.
    for (const Case& c : {Case{2.5f, 2}, Case{2.51f, 3}, Case{2.0f, 2}, Case{-2.5f, -3}, Case{-2.3f, -3}, Case{0.4f, 0}})
    {
        EXPECT_EQ(RoundHalfDown(c.x), c.expected) << c.x;
        EXPECT_EQ(RoundHalfDownF(c.x), static_cast<f32>(c.expected)) << c.x;
    }
    // NaN and values beyond the i32 range have no defined conversion in C++, so a fixed answer is
    // expected for them.
    EXPECT_EQ(RoundHalfDown(std::numeric_limits<f32>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ(RoundHalfDown(3e9f), INT32_MIN);

    EXPECT_EQ(RoundToMultiple(7.0f, 5.0f), 5.0f);
    EXPECT_EQ(RoundToMultiple(7.5f, 5.0f), 10.0f);
    // Halves go towards positive infinity: -7.5 / 5 = -1.5 becomes -1, while 1.5 becomes 2.
    EXPECT_EQ(RoundToMultiple(-7.5f, 5.0f), -5.0f);

    // The exact product of the f32 values is 100.4999995: rounds down.
    EXPECT_EQ(RoundToDecimals(1.005f, 2), 1.0f);
    EXPECT_EQ(RoundToDecimals(2.345f, 1), 2.3f);
    EXPECT_EQ(RoundToDecimals(2.5f, 0), 3.0f);
    // Asking for 9 decimals answers as 5 does, and a negative count rounds to a whole number.
    EXPECT_EQ(RoundToDecimals(1.234567f, 9), RoundToDecimals(1.234567f, 5));
    EXPECT_EQ(RoundToDecimals(1.6f, -2), 2.0f);
}

TEST(Scalar, SmoothTowards)
{
    // A zero third argument jumps to the target instead of standing still. Otherwise the third and
    // fourth multiply to the share of the gap covered, 2 x 0.25 = 0.5, and a gap within the last
    // argument snaps shut.
    EXPECT_EQ(SmoothTowards(0.0f, 10.0f, 0.0f, 0.1f, 0.0f), 10.0f);
    EXPECT_EQ(SmoothTowards(9.99f, 10.0f, 1.0f, 0.1f, 0.1f), 10.0f);
    EXPECT_EQ(SmoothTowards(0.0f, 10.0f, 2.0f, 0.25f, 0.001f), 5.0f);
    EXPECT_EQ(ApproachValue(0.0f, 10.0f, 2.0f, 0.25f, 0.001f), 5.0f);
}

TEST(Scalar, TrapezoidEnvelope)
{
    struct Case
    {
        f32 x, expected;
    };
    // Ramps 0..2 up and 6..10 down between outside 1 and inside 3.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{1.0f, 2.0f}, Case{2.0f, 3.0f}, Case{4.0f, 3.0f}, Case{8.0f, 2.0f},
                          Case{10.0f, 1.0f}, Case{-1.0f, 1.0f}})
        EXPECT_EQ(TrapezoidEnvelope(c.x, 0.0f, 2.0f, 6.0f, 10.0f, 1.0f, 3.0f), c.expected) << c.x;
    // Overlapping ramps (full start after full end): the smaller of the two.
    EXPECT_EQ(TrapezoidEnvelope(5.0f, 0.0f, 8.0f, 2.0f, 10.0f, 0.0f, 8.0f), 5.0f);
    // At 1 the rising ramp gives 1 and the falling one is still at 8, so the smaller wins; at 5
    // both give 5.
    EXPECT_EQ(TrapezoidEnvelope(1.0f, 0.0f, 8.0f, 2.0f, 10.0f, 0.0f, 8.0f), 1.0f);
}

TEST(Scalar, WindowsAndInterpolation)
{
    EXPECT_EQ(Bilerp(1, 2, 3, 4, 0, 0), 1.0f);
    EXPECT_EQ(Bilerp(1, 2, 3, 4, 1, 0), 2.0f);
    EXPECT_EQ(Bilerp(1, 2, 3, 4, 0, 1), 3.0f);
    EXPECT_EQ(Bilerp(1, 2, 3, 4, 0.5f, 0.5f), 2.5f);
    EXPECT_NEAR(Gaussian(2.0f, 2.0f, 1.0f), 0.39894228f, 1e-7f);
    EXPECT_NEAR(Gaussian(3.0f, 2.0f, 1.0f), 0.24197072f, 1e-7f);
    EXPECT_EQ(CosineWindow(0.0f, 4.0f, 2.0f), 2.0f);
    // The window spans one full cosine period, so its middle is the negative peak and a quarter of
    // the way is zero. Outside 0 to 4 the result is 0.
    EXPECT_NEAR(CosineWindow(2.0f, 4.0f, 2.0f), -2.0f, 1e-6f);
    EXPECT_EQ(CosineWindow(-0.1f, 4.0f, 2.0f), 0.0f);
    EXPECT_EQ(CosineWindow(4.1f, 4.0f), 0.0f);
    EXPECT_NEAR(CosineWindow(1.0f, 4.0f), 0.0f, 1e-6f);
}

TEST(ScalarTest, StepAngleTowardsTakesTheShorterArcAndWrapsAcrossPi)
{
    struct Case
    {
        f32 rate, target, current, elapsed, expected;
    };
    // From 3 to -3 the short way is 0.283 upward: a step of 0.2 reaches 3.2, past pi, and wraps to
    // 3.2 - 2 pi.
    const Case cases[] = {
        {1.0f, 0.5f, 0.5f, 1.0f, 0.5f},            // already there
        {1.0f, 1.0f, 0.0f, 0.25f, 0.25f},          // plain step
        {1.0f, -1.0f, 0.0f, 0.25f, -0.25f},        // step down
        {1.0f, 1.0f, 0.0f, 2.0f, 1.0f},            // step reaches the target
        {1.0f, -3.0f, 3.0f, 0.2f, 3.2f - kTwoPi},  // across pi: upward, wrapped back
        {1.0f, 3.0f, -3.0f, 0.2f, -3.2f + kTwoPi}, // across -pi: downward, wrapped back
        {100.0f, 3.0f, -3.0f, 1.0f, 3.0f},         // step clamped to pi still exceeds the gap
    };
    for (const Case& c : cases)
        EXPECT_NEAR(StepAngleTowards(c.rate, c.target, c.current, c.elapsed), c.expected, 1e-5f)
            << c.target << " from " << c.current;
}

TEST(ScalarTest, StepValueTowardsStoresTheMovedValue)
{
    qSValueTowards v{1.0f, 0.0f, 2.0f};
    EXPECT_FLOAT_EQ(StepValueTowards(v, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(v.m_fCurrent, 0.5f);
    // The step of 2 x 1 exceeds the remaining 0.5, so the value stops at the target. Each call
    // continues from the value stored by the previous one.
    EXPECT_FLOAT_EQ(StepValueTowards(v, 1.0f), 1.0f);
    v.m_fTarget = -1.0f;
    EXPECT_FLOAT_EQ(StepValueTowards(v, 0.5f), 0.0f);
    // Here a zero rate holds the value, unlike SmoothTowards, where zero jumps to the target.
    v.m_fRate = 0.0f;
    EXPECT_FLOAT_EQ(StepValueTowards(v, 10.0f), 0.0f);
}
