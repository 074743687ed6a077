/*
 * Checks the random picks of the interval types, along with their ratio, centre and zero tests.
 * Exact expectations rely on seeding with qSRand just before drawing, since the picks consume one
 * shared sequence. Adding, removing or reordering a draw inside a pick therefore changes the
 * results asserted here.
 */
#include "maths/Interval.h"
#include "maths/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

TEST(Interval, IntegerPicks)
{
    // The fixed seed makes the 200 draws repeatable, so the set of values seen cannot vary between
    // runs.
    qSRand(3);
    std::set<i32> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(qCIntInterval(0, 2).GetRandom());
    EXPECT_EQ(seen, (std::set<i32>{0, 1})); // the maximum is excluded

    std::set<u32> useen;
    for (int i = 0; i < 200; ++i)
        useen.insert(qCUIntInterval(4, 6).GetRandom());
    EXPECT_EQ(useen, (std::set<u32>{4, 5, 6})); // included here

    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(qCUIntInterval(5, 5).GetRandom(), 5u);
        // Nothing to pick below an equal or lower maximum: the minimum, not a division by zero.
        EXPECT_EQ(qCIntInterval().GetRandom(), 0);
        EXPECT_EQ(qCIntInterval(3, 3).GetRandom(), 3);
        EXPECT_EQ(qCIntInterval(7, -2).GetRandom(), 7);
        EXPECT_EQ(qCUIntInterval(9, 2).GetRandom(), 9u);
    }
    // Widths beyond 32 bits.
    qSRand(1);
    // The inclusive width is 2^32, which wraps to 0 in 32 bits. In 64 bits the first draw, 41,
    // stays 41.
    EXPECT_EQ(qCUIntInterval(0, 0xFFFFFFFFu).GetRandom(), 41u);
    qSRand(1);
    // The difference of the ends does not fit a signed 32-bit value; the minimum plus 41 is right
    // only with wider arithmetic.
    EXPECT_EQ(qCIntInterval(INT32_MIN, INT32_MAX).GetRandom(), INT32_MIN + 41);
}

TEST(Interval, FloatPicksAndRatio)
{
    qSRand(5);
    f32 largest = 0.0f;
    for (int i = 0; i < 5000; ++i)
    {
        const f32 v = qCFloatInterval(0.0f, 1.0f).GetRandom();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        largest = std::max(largest, v);
    }
    // Picks move in steps of 0.001 with at most 999 steps, so 1.0 is never reached.
    EXPECT_EQ(largest, 999.0f * 0.001f);

    const qCFloatInterval f(2.0f, 4.0f);
    EXPECT_EQ(f.GetRatio(1.0f), 0.0f);
    // (3 - 2) / (4 - 2) = 0.5; values outside the interval clamp to 0 or 1.
    EXPECT_EQ(f.GetRatio(3.0f), 0.5f);
    EXPECT_EQ(f.GetRatio(9.0f), 1.0f);
    EXPECT_EQ(f.GetCenter(), 3.0f);
    // Without width: a step at the end, never NaN.
    const qCFloatInterval flat(2.0f, 2.0f);
    EXPECT_EQ(flat.GetRatio(1.0f), 0.0f);
    EXPECT_EQ(flat.GetRatio(2.0f), 1.0f);
    EXPECT_TRUE(qCFloatInterval().IsZero());
    EXPECT_FALSE(qCFloatInterval(0.0f, 1.0f).IsZero());
}

TEST(Interval, ColourDrawsAlphaBlueGreenRed)
{
    // From seed 1 the runtime sequence is 41, 18467, 6334, 26500.
    qSRand(1);
    const qCColor c = qCColorInterval().GetRandom(); // (0, 0, 0, 0) to (1, 1, 1, 1)
    // Each channel takes its draw modulo 1000: 18467 gives 467, 6334 gives 334 and 26500 gives
    // 500. The order of the draws decides which channel gets which.
    EXPECT_EQ(c.m_fA, 41.0f * 0.001f);
    EXPECT_EQ(c.m_fB, 467.0f * 0.001f);
    EXPECT_EQ(c.m_fG, 334.0f * 0.001f);
    EXPECT_EQ(c.m_fR, 500.0f * 0.001f);

    qSRand(1);
    const qCColorInterval ends(qCColor(1, 0, 0, 0), qCColor(0, 1, 0, 0));
    EXPECT_EQ(ends.GetRandomEnd(), ends.m_cMin); // 41 is odd
    EXPECT_EQ(ends.GetRandomEnd(), ends.m_cMin); // 18467
    EXPECT_EQ(ends.GetRandomEnd(), ends.m_cMax); // 6334 is even
}

TEST(Interval, ColourBlendStaysBetweenEitherOrder)
{
    const qCColor a(1, 0, 0, 1), b(0, 0, 1, 1);
    // Swapping the ends makes red and blue run the other way, so a channel whose minimum exceeds
    // its maximum is covered too.
    for (const qCColorInterval& interval : {qCColorInterval(a, b), qCColorInterval(b, a)})
        for (int i = 0; i < 200; ++i)
        {
            const qCColor c = interval.RandomBlend();
            // Green and alpha are equal at both ends and must come through the blend unchanged.
            EXPECT_EQ(c.m_fG, 0.0f);
            EXPECT_EQ(c.m_fA, 1.0f);
            EXPECT_TRUE(c.m_fR >= 0.0f && c.m_fR <= 999.0f * 0.001f);
            EXPECT_TRUE(c.m_fB >= 0.0f && c.m_fB <= 999.0f * 0.001f);
        }
}

TEST(Interval, VectorDrawsZThenYThenX)
{
    const qCVec3Interval v;
    EXPECT_EQ(v.m_v3Max, qCVec3(1, 1, 1));
    EXPECT_FALSE(v.IsZero());
    EXPECT_TRUE(qCVec3Interval(qCVec3::Zero, qCVec3::Zero).IsZero());
    qSRand(1);
    const qCVec3 r = qCVec3Interval(qCVec3(0, 0, 0), qCVec3(2, 2, 2)).GetRandom();
    // The product is grouped as draw times scale, then times width, because the comparison is
    // exact and float multiplication rounds differently when regrouped.
    EXPECT_EQ(r.m_fZ, 2.0f * (41.0f * kRandomUnitScale));
    EXPECT_EQ(r.m_fY, 2.0f * (18467.0f * kRandomUnitScale));
    EXPECT_EQ(r.m_fX, 2.0f * (6334.0f * kRandomUnitScale));
}
