/*
 * Checks the scalar helpers for bit counts, tolerances built from a float's exponent, clamping,
 * rounding and damping. Tables and exact comparisons pin the edges: zero, exact powers of two,
 * saturated exponents and inputs equal to a limit. The epsilon tests compare raw float bits, as
 * the results are assembled from an exponent field.
 */
#include "maths/BitHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

TEST(MathsBitHelpersTest, CountLeadingZerosAndCeilLog2)
{
    // Exact powers return their exponent and anything above rounds up: 4 gives 2, 5 gives 3, and
    // 0x80000001 gives 32, which is no valid bit index. Zero gives 0.
    const u32 inputs[] = {0, 1, 2, 3, 4, 5, 0x80000000u, 0x80000001u};
    const u32 ceilLog2[] = {0, 0, 1, 2, 2, 3, 31, 32};
    for (u32 i = 0; i < std::size(inputs); ++i)
        EXPECT_EQ(qCeilLog2(inputs[i]), ceilLog2[i]) << inputs[i];
    EXPECT_EQ(qCountLeadingZeros(0), 32u);
    EXPECT_EQ(qCountLeadingZeros(1), 31u);
    EXPECT_EQ(qCountLeadingZeros(0xFFFFFFFFu), 0u);
}

TEST(MathsBitHelpersTest, ExponentBasedEpsilons)
{
    // (clamp(e + 113, 0, 255) << 23) + 1
    EXPECT_EQ(qFloatBits(qPowerOfTwoEpsilon(0)), (113u << 23) + 1u);
    // Field 113 means 2^(113 - 127) = 2^-14, and the added 1 sets the last mantissa bit.
    EXPECT_EQ(qPowerOfTwoEpsilon(0), std::ldexp(1.0f, -14) * (1.0f + std::ldexp(1.0f, -23)));
    EXPECT_EQ(qFloatBits(qPowerOfTwoEpsilon(-113)), 1u); // smallest subnormal
    EXPECT_EQ(qFloatBits(qPowerOfTwoEpsilon(-500)), 1u);
    EXPECT_EQ(qFloatBits(qPowerOfTwoEpsilon(14)), (127u << 23) + 1u);

    // (clamp(E - 14, 0, 255) << 23) + 1 from x's exponent field
    EXPECT_EQ(qFloatBits(qRelativeEpsilon(1.0f)), (113u << 23) + 1u);
    // 5 has exponent field 129; 129 - 14 = 115, which means 2^-12.
    EXPECT_EQ(qRelativeEpsilon(5.0f), std::ldexp(1.0f, -12) * (1.0f + std::ldexp(1.0f, -23)));
    EXPECT_EQ(qRelativeEpsilon(4.0f), qRelativeEpsilon(7.99f)); // same exponent field, same tolerance
    EXPECT_EQ(qRelativeEpsilon(-5.0f), qRelativeEpsilon(5.0f));
    // The field clamps to 0, but the added 1 keeps the tolerance above zero, so a strict "less
    // than" test still accepts equal values.
    EXPECT_EQ(qFloatBits(qRelativeEpsilon(0.0f)), 1u);
    EXPECT_GT(qRelativeEpsilon(0.0f), 0.0f);
    EXPECT_EQ(RelativeTolerance(1.0f), qRelativeEpsilon(1.0f));
}

TEST(MathsBitHelpersTest, SetBitWrapsTheIndexAndReturnsTheWord)
{
    u32 flags = 0;
    EXPECT_EQ(qSetBit(flags, 3, true), 8u);
    EXPECT_EQ(qSetBit(flags, 33, true), 10u); // index mod 32
    EXPECT_EQ(flags, 10u);
    EXPECT_EQ(qSetBit(flags, 3, false), 2u);
    EXPECT_EQ(qSetBit(flags, 31, true), 0x80000002u);
}

TEST(MathsBitHelpersTest, ScalarHelpers)
{
    // The order is min, value, max. With min above max, as here, min is returned.
    EXPECT_EQ(qClamp(2.0f, 1.0f, 0.0f), 2.0f); // min wins
    EXPECT_EQ(qClamp(0.0f, 5.0f, 3.0f), 3.0f);
    EXPECT_EQ(qClamp(0.0f, 0.5f, 3.0f), 0.5f);
    EXPECT_EQ(qSquare(-3.0f), 9.0f);
    EXPECT_EQ(qLerp(2.0f, 4.0f, 0.25f), 2.5f);
    // The amount acts as amount / (1 + amount): 1 covers half the way, and 0 does not move.
    EXPECT_EQ(qDampTowards(0.0f, 10.0f, 1.0f), 5.0f);
    EXPECT_EQ(qDampTowards(0.0f, 10.0f, 0.0f), 0.0f);
    // A value equal to the threshold is still zeroed; one beyond it passes unchanged, without the
    // threshold being subtracted.
    EXPECT_EQ(qDeadZone(0.1f, 0.1f), 0.0f);
    EXPECT_EQ(qDeadZone(-0.2f, 0.1f), -0.2f);
    // Halves round away from zero on both sides.
    EXPECT_EQ(qRound(2.5f), 3.0f);
    EXPECT_EQ(qRound(-2.5f), -3.0f);
    EXPECT_EQ(qRound(2.49f), 2.0f);
    EXPECT_FALSE(qIsFinite(std::numeric_limits<f32>::infinity()));
    EXPECT_FALSE(qIsFinite(std::numeric_limits<f32>::quiet_NaN()));
    EXPECT_TRUE(qIsFinite(std::numeric_limits<f32>::max()));
}

TEST(MathsBitHelpersTest, CountClamps)
{
    const u32 inputs[] = {0, 1, 3, 40, 64, 65, 0xFFFFFFFFu};
    const u32 to64[] = {3, 3, 3, 40, 64, 64, 64};
    const u32 to32[] = {1, 1, 3, 32, 32, 32, 32};
    for (u32 i = 0; i < std::size(inputs); ++i)
    {
        EXPECT_EQ(ClampCount3To64(inputs[i]), to64[i]);
        EXPECT_EQ(ClampCount1To32(inputs[i]), to32[i]);
    }
}
