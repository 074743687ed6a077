/*
 * Pins down the integer vectors: how floats turn into signed and unsigned components, how blending
 * and comparison treat large values, and what converting back to floats loses.
 */
#include "maths/IntVector.h"
#include "maths/Vector.h"

#include <gtest/gtest.h>

#include <limits>

TEST(IntVector, Conversions)
{
    qCInt2 i;
    i.FromVec2(qCVec2(-1.7f, 2.9f));
    EXPECT_EQ(i, qCInt2(-1, 2));
    // Through 64 bits: 3e9 keeps its low 32 bits; values no conversion can hold give 0.
    i.FromVec2(qCVec2(3e9f, std::numeric_limits<f32>::quiet_NaN()));
    EXPECT_EQ(i, qCInt2(static_cast<i32>(3000000000u), 0));

    qCUInt2 u;
    u.FromVec2(qCVec2(3e9f, -1.5f));
    // -1.5 truncates to -1, whose low 32 bits are 0xFFFFFFFF.
    EXPECT_EQ(u, qCUInt2(3000000000u, 0xFFFFFFFFu));
    u.FromVec2(qCVec2(1e30f, -std::numeric_limits<f32>::infinity()));
    EXPECT_EQ(u, qCUInt2(0, 0));

    qCInt3 i3;
    i3.FromVec3(qCVec3(-0.9f, 7.99f, -3.5f));
    EXPECT_EQ(i3, qCInt3(0, 7, -3));
}

TEST(IntVector, Lerp)
{
    // The unsigned value converts exactly before the float arithmetic.
    qCUInt2 u;
    // Read as signed, 4000000000 would turn negative. It is also exactly representable as a float,
    // so blending it with itself can be compared for equality.
    qCUInt2::Lerp(u, qCUInt2(4000000000u, 0), qCUInt2(4000000000u, 10), 0.5f);
    EXPECT_EQ(u, qCUInt2(4000000000u, 5));

    qCInt2 i;
    qCInt2::Lerp(i, qCInt2(0, 0), qCInt2(3, -3), 0.5f);
    EXPECT_EQ(i, qCInt2(1, -1)); // truncated toward zero
}

TEST(IntVector, ComparisonsAndBounds)
{
    qCInt2 i(-1, 5);
    i.Min(qCInt2(2, -3));
    EXPECT_EQ(i, qCInt2(-1, -3)); // signed
    i.Max(qCInt2(0, -4));
    EXPECT_EQ(i, qCInt2(0, -3));

    qCUInt2 u(1, 5);
    // As a signed number 0xFFFFFFFF would be -1 and lose against 1.
    u.Max(qCUInt2(0xFFFFFFFFu, 2));
    EXPECT_EQ(u, qCUInt2(0xFFFFFFFFu, 5)); // unsigned

    EXPECT_TRUE(qCUInt2(1, 2) < qCUInt2(2, 3));
    // Both components must be smaller: 1 < 2 holds but 3 < 3 does not. This is not a total order,
    // so it does not suit sorted containers.
    EXPECT_FALSE(qCUInt2(1, 3) < qCUInt2(2, 3));
    EXPECT_TRUE(qCUInt2(1, 3) <= qCUInt2(2, 3));
    // Only the zero is raised; 7 stays, whereas GetPlusOne changes both.
    EXPECT_EQ(qCUInt2(0, 7).GetAtLeastOne(), qCUInt2(1, 7));
    EXPECT_EQ(qCUInt2(0, 7).GetPlusOne(), qCUInt2(1, 8));
}

TEST(IntVector, Int3)
{
    qCInt3 a(1, 2, 3), b(4, 5, 6);
    a.Swap(b);
    EXPECT_EQ(a, qCInt3(4, 5, 6));
    EXPECT_EQ(b, qCInt3(1, 2, 3));
    EXPECT_EQ(b.GetXZ(), qCInt2(1, 3));
    EXPECT_EQ(qCInt3(), qCInt3(0, 0, 0));
}

TEST(IntVector, ConversionsToAndFromFloatPairs)
{
    EXPECT_EQ(qCInt2(qCVec2(-1.7f, 2.9f)), qCInt2(-1, 2));
    const qCVec2 big(qCUInt2(4294967295u, 7u));
    // A float has 24 significant bits, so 4294967295 rounds up to 2^32.
    EXPECT_EQ(big.m_fX, 4294967296.0f);
    EXPECT_EQ(big.m_fY, 7.0f);
    const qCVec2 negative(qCInt2(-3, 5));
    EXPECT_EQ(negative.m_fX, -3.0f);
    EXPECT_EQ(qCVec3(qCVec2(1.0f, 2.0f)), qCVec3(1.0f, 2.0f, 0.0f));
}
