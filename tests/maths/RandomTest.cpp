/*
 * Checks the random draws against fixed numbers: the single step on a u32 state, the integer,
 * float, bool and vector forms, and the process-wide generator behind qSRand and qRand. A draw
 * advances the state it is given, so the tests look at the state left behind as well as at the
 * value, and expectations depend on call order. State 0 gives 38 as its first 15-bit draw, a
 * figure that several tests reuse.
 */
#include "maths/Random.h"
#include "maths/RandomVector.h"

#include <gtest/gtest.h>

#include <bit>
#include <thread>
#include <vector>

TEST(Random, StepFollowsTheRuntimeConstants)
{
    struct Case
    {
        u32 state, next, r;
    };
    // State 0 becomes 2531011, and 2531011 >> 16 is 38. State 1 lands 214013 higher, the
    // multiplier. State 0xFFFFFFFF acts as -1: 2531011 - 214013 = 2316998, so the product must
    // wrap at 32 bits.
    for (const Case& c : {Case{0, 2531011u, 38}, Case{1, 2745024u, 41}, Case{0xFFFFFFFFu, 2316998u, 35}})
    {
        u32 s = c.state;
        EXPECT_EQ(RandomStep(s), c.r) << c.state;
        EXPECT_EQ(s, c.next) << c.state;
    }
    // 1/32767 as the float whose bits the engine uses; the largest draw gives exactly 1.
    EXPECT_EQ(std::bit_cast<u32>(kRandomUnitScale), 0x38000100u);
    EXPECT_EQ(32767.0f * kRandomUnitScale, 1.0f);
    u32 s = 0;
    EXPECT_EQ(qCRandom::NextRandomUnit(&s), 38.0f * kRandomUnitScale);
    const f32 scaled = qCRandom::NextRandomScaled(&s, 2.0f);
    EXPECT_EQ(scaled, static_cast<f32>((s >> 16) & 0x7FFF) * kRandomUnitScale * 2.0f);
    const u32 r = qCRandom::NextRandom15(&s);
    EXPECT_EQ(r, (s >> 16) & 0x7FFF);
}

TEST(Random, ThreeStepConstantsComposeThreeSteps)
{
    for (u32 state : {0u, 1u, 12345u, 0xDEADBEEFu})
    {
        u32 s = state;
        RandomStep(s);
        RandomStep(s);
        RandomStep(s);
        EXPECT_EQ(s, state * kRandomMultiplier3 + kRandomIncrement3) << state;
    }
}

TEST(Random, IntegerRangesStayInsideAndReachBothEnds)
{
    u32 s = 7;
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 2000; ++i)
    {
        const i32 v = RandomInt(s, -2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        sawLo |= v == -2;
        sawHi |= v == 3;
    }
    EXPECT_TRUE(sawLo && sawHi);

    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(RandomInt(s, 9, 9), 9);
        EXPECT_EQ(RandomIntTo(s, 0), 0);
    }
    // Empty or inverted ranges answer their lower bound (no division by zero) and still step.
    u32 before = s;
    EXPECT_EQ(RandomInt(s, 5, 4), 5);
    EXPECT_NE(s, before);
    EXPECT_EQ(RandomIntTo(s, -1), 0);
    // This range holds 2^32 values, a count that wraps to 0 in a u32. Any i32 meets the bound
    // below, so the point is that the draw completes.
    const i32 full = RandomInt(s, INT32_MIN, INT32_MAX);
    EXPECT_GE(full, INT32_MIN);
}

TEST(Random, FloatForms)
{
    // State 0 draws r = 38 first.
    const f32 u = 38.0f * kRandomUnitScale;
    struct Case
    {
        f32 (*draw)(u32&);
        f32 expected;
    };
    const Case cases[] = {
        {[](u32& s) { return RandomRange(s, 2.0f, 4.0f); }, 2.0f + u * 2.0f},
        {[](u32& s) { return RandomSymmetric(s, 3.0f); }, -3.0f + u * 6.0f},
        {[](u32& s) { return RandomAround(s, 10.0f, 1.0f); }, 9.0f + u * 2.0f},
        {[](u32& s) { return RandomSigned(s); }, u * 2.0f - 1.0f},
    };
    for (const Case& c : cases)
    {
        // Restarting at 0 gives each form the same first draw u; a shared state would move on
        // between cases.
        u32 s = 0;
        EXPECT_EQ(c.draw(s), c.expected);
    }
    // RandomBool reads bit 16 of the new state: 2531011 = 0x269EC3 has it clear, the next set.
    u32 s = 0;
    EXPECT_FALSE(RandomBool(s));
    // Works out the following state without storing it, so s is unchanged for the second
    // RandomBool.
    EXPECT_EQ((s * kRandomMultiplier + kRandomIncrement) & 0x10000u, 0x10000u);
    EXPECT_TRUE(RandomBool(s));
}

TEST(Random, ProcessGeneratorMatchesTheRuntimeSequence)
{
    qSRand(1);
    for (u32 expected : {41u, 18467u, 6334u, 26500u, 19169u})
        EXPECT_EQ(qRand(), expected);
    qSRand(1);
    EXPECT_EQ(qRandFraction1000(), 41.0f * 0.001f);
}

TEST(Random, ProcessGeneratorLosesNoStepAcrossThreads)
{
    qSRand(99);
    constexpr int kThreads = 4, kDraws = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kDraws; ++i)
                qRand();
        });
    for (std::thread& t : threads)
        t.join();
    // The order in which threads draw does not matter, only the number of steps: 4 x 5000 = 20000
    // from seed 99. One lost update would leave the shared state behind this replay, and the next
    // draws would differ.
    u32 s = 99;
    for (int i = 0; i < kThreads * kDraws; ++i)
        RandomStep(s);
    EXPECT_EQ(qRand(), RandomStep(s));
}

TEST(RandomVector, DrawsZThenYThenX)
{
    const f32 r1 = 38.0f * kRandomUnitScale; // first draw from state 0
    u32 s = 0;
    const qCVec3 p = RandomPointBetween(s, qCVec3(0, 0, 0), qCVec3(4, 4, 4));
    EXPECT_EQ(p.m_fZ, r1 * 4.0f);
    EXPECT_EQ(s, 0u * kRandomMultiplier3 + kRandomIncrement3);

    s = 0;
    const qCVec3 centre(1, 2, 3);
    EXPECT_EQ(RandomPointInBox(s, centre, qCVec3::Zero), centre);
    EXPECT_EQ(s, kRandomIncrement3); // three steps even for an empty box

    // Equal ends give 2 for any draw, so the result does not depend on the seed.
    qSRandomRange flat(2.0f, 2.0f);
    EXPECT_EQ(flat.NextVec3(), qCVec3(2, 2, 2));
    qSRandomRange unit(5u);
    for (int i = 0; i < 100; ++i)
    {
        const qCVec3 v = unit.NextVec3();
        for (f32 c : {v.m_fX, v.m_fY, v.m_fZ})
            ASSERT_TRUE(c >= 0.0f && c <= 1.0f);
    }
    // Seeded with 0, the first draw goes to y, so the two-component form also fills its last
    // component first.
    qSRandomRange zero(0u);
    EXPECT_EQ(zero.NextVec2().m_fY, r1);
}
