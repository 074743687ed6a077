/*
 * Checks the easing functions by value, from the raw curves and their clamped form to the curve
 * objects that map them onto a start and end value. The later tests cover the sine remaps, the
 * normalised position and the small random helpers. Tables of cases drive most checks, and
 * failures in the curve tables print the kind's name. The random helpers draw from one
 * process-wide generator, so their test seeds it first and depends on the order of its calls.
 */
#include "maths/Ease.h"
#include "maths/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
f32 E(qSEase::EType kind, f32 t)
{
    return Ease(kind, t);
}
} // namespace

TEST(Ease, EndPoints)
{
    // The exponential kinds stop short of 1: OutExpo follows 1 - 2^(-8t) and ends at 255/256,
    // while InOutExpo ends at 511/512 because its second half is scaled by one half.
    for (u32 k = 0; k < qSEase::Count; ++k)
    {
        const auto kind = static_cast<qSEase::EType>(k);
        EXPECT_NEAR(E(kind, 0.0f), 0.0f, 1e-6f) << qSEase::GetNameText(k);
        if (kind == qSEase::OutExpo)
            EXPECT_EQ(E(kind, 1.0f), 0.99609375f);
        else if (kind == qSEase::InOutExpo)
            EXPECT_EQ(E(kind, 1.0f), 0.998046875f);
        else
            EXPECT_NEAR(E(kind, 1.0f), 1.0f, 2e-6f) << qSEase::GetNameText(k);
    }
}

TEST(Ease, TheEnginesOwnFormulas)
{
    struct Case
    {
        qSEase::EType kind;
        f32 t, expected;
    };
    // Several kinds differ from the commonly published curves (sine, expo, circ): these values
    // tell them apart.
    const Case cases[] = {
        {qSEase::InSine, 0.5f, 0.70710677f},     {qSEase::OutSine, 0.5f, 0.29289323f},
        {qSEase::InQuad, 0.5f, 0.25f},           {qSEase::OutQuad, 0.5f, 0.75f},
        {qSEase::InOutQuad, 0.25f, 0.125f},      {qSEase::InCubic, 0.5f, 0.125f},
        {qSEase::OutCubic, 0.5f, 0.875f},        {qSEase::InOutCubic, 0.75f, 0.9375f},
        {qSEase::InQuart, 0.5f, 0.0625f},        {qSEase::OutQuart, 0.5f, 0.9375f},
        {qSEase::InOutQuart, 0.25f, 0.03125f},   {qSEase::InQuint, 0.5f, 0.03125f},
        {qSEase::OutQuint, 0.5f, 0.96875f},      {qSEase::InOutQuint, 0.75f, 0.984375f},
        {qSEase::InExpo, 0.5f, 15.0f / 255.0f},  {qSEase::OutExpo, 0.5f, 0.9375f},
        {qSEase::InOutExpo, 0.25f, 15.0f / 510.0f}, {qSEase::InCirc, 0.75f, 0.5f},
        {qSEase::OutCirc, 0.25f, 0.5f},          {qSEase::InOutCirc, 0.375f, 0.25f},
        {qSEase::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {qSEase::InOutBack, 0.25f, 2.0f * 0.0625f * (7.0f * 0.25f - 2.5f)},
        {qSEase::InElastic, 1.0f / 9.0f, std::sin(4.5f * 3.1415927f / 9.0f) * std::pow(1.0f / 9.0f, 4.0f)},
        {qSEase::InBounce, 0.5f, std::fabs(std::sin(1.75f * 3.1415927f)) * 0.125f},
        {qSEase::OutBounce, 0.5f, 1.0f - std::fabs(std::cos(1.75f * 3.1415927f)) * 0.125f},
        {qSEase::Linear, 0.3f, 0.3f},
    };
    // The expected values follow from the formulas. InExpo at 0.5 is (2^4 - 1) / 255, and InCirc
    // is 1 - sqrt(1 - t), which at 0.75 gives exactly 0.5. InSine at 0.5 is sin(pi/4). The elastic
    // input of 1/9 puts the sine at its peak, leaving only the fourth power.
    for (const Case& c : cases)
        EXPECT_NEAR(E(c.kind, c.t), c.expected, 2e-7f) << qSEase::GetNameText(c.kind) << " at " << c.t;
}

TEST(Ease, InOutKindsMeetAtTheMiddle)
{
    for (qSEase::EType kind : {qSEase::InOutSine, qSEase::InOutQuad, qSEase::InOutCubic, qSEase::InOutQuart,
                               qSEase::InOutQuint, qSEase::InOutExpo, qSEase::InOutCirc, qSEase::InOutBack,
                               qSEase::InOutElastic, qSEase::InOutBounce})
    {
        EXPECT_NEAR(E(kind, 0.5f), 0.5f, 1e-6f) << qSEase::GetNameText(kind);
        // A step between the two halves would show here, as the inputs differ by only 0.00001.
        EXPECT_NEAR(E(kind, 0.49999f), E(kind, 0.5f), 5e-3f) << qSEase::GetNameText(kind);
    }
    // The elastic kind switches branches at 0.45 and 0.55.
    EXPECT_NEAR(E(qSEase::InOutElastic, 0.45f), 0.75f * std::sin(1.8f * 3.1415927f) + 0.5f, 1e-6f);
}

TEST(Ease, ClampedAndOutOfRange)
{
    // InBack dips below zero: 0.42^2 x (2.70158 x 0.42 - 1.70158) is about -0.1. The clamped form
    // holds such overshoot to the range 0 to 1.
    EXPECT_LT(E(qSEase::InBack, 0.42f), -0.09f);
    EXPECT_EQ(EaseClamped(qSEase::InBack, 0.42f), 0.0f);
    EXPECT_GT(E(qSEase::OutBack, 0.6f), 1.0f);
    EXPECT_EQ(EaseClamped(qSEase::OutBack, 0.6f), 1.0f);
    EXPECT_EQ(EaseClamped(qSEase::InQuad, 0.5f), 0.25f);
    // Kinds outside the enumeration ease as InSine.
    EXPECT_NEAR(E(static_cast<qSEase::EType>(31), 0.5f), 0.70710677f, 2e-7f);
    // The largest unsigned value must also take the fallback; read as signed it would be -1 and
    // could slip under an upper-bound check.
    EXPECT_NEAR(E(static_cast<qSEase::EType>(0xFFFFFFFFu), 0.5f), 0.70710677f, 2e-7f);
}

TEST(Ease, Names)
{
    EXPECT_STREQ(qSEase::GetNameText(0), "InSine");
    // Names follow the enumeration in groups of three, in, out and in-out, so index 10 = 3 x 3 + 1
    // is the out kind of the fourth group.
    EXPECT_STREQ(qSEase::GetNameText(10), "OutQuart");
    EXPECT_STREQ(qSEase::GetNameText(26), "InOutElastic");
    EXPECT_STREQ(qSEase::GetNameText(30), "Linear");
    EXPECT_STREQ(qSEase::GetNameText(31), "");
}

TEST(Ease, Curves)
{
    qCFloatEaseCurve curve;
    // A default curve starts and ends at 0, so it yields 0 whatever the time.
    for (f32 t : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(curve.Evaluate(t), 0.0f);
    curve.m_fStart = 2.0f;
    curve.m_fEnd = 4.0f;
    // The default kind gives 0.5 at the middle; InSine would give 2 + 2 x 0.7071, about 3.41.
    EXPECT_EQ(curve.Evaluate(0.5f), 3.0f);

    qCVec2EaseCurve curve2;
    curve2.m_oX = qCFloatEaseCurve(qSEase::InQuad, 0.0f, 8.0f);
    curve2.m_oY = qCFloatEaseCurve(qSEase::Linear, 1.0f, -1.0f);
    // Each axis eases by its own kind: x is 8 x 0.25 = 2 and y is 1 - 2 x 0.5 = 0.
    EXPECT_EQ(curve2.Evaluate(0.5f), qCVec2(2.0f, 0.0f));
}

TEST(SineRemaps, CurvePointsAndClamping)
{
    struct Case
    {
        f32 x, x0, x1, y0, y1, expected;
    };
    // The curve is (1 - cos(pi u)) / 2 between the two output values, where u is the position in
    // the input range. At u = 0.25 that is (1 - 0.7071) / 2, about 0.1464.
    const Case inOut[] = {
        {0.5f, 0.0f, 1.0f, 10.0f, 20.0f, 15.0f},
        {0.25f, 0.0f, 1.0f, 0.0f, 1.0f, 0.1464466f},
        {-1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f}, // the curve repeats outside the range
        {2.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 3.0f, 7.0f, 3.0f},
        {1.0f, 0.0f, 1.0f, 3.0f, 7.0f, 7.0f},
        {0.3f, 0.5f, 0.5f, 4.0f, 9.0f, 4.0f}, // empty range: the start value
    };
    for (const Case& c : inOut)
        EXPECT_NEAR(SineInOutRemap(c.x, c.x0, c.x1, c.y0, c.y1), c.expected, 1e-5f) << c.x;
    EXPECT_NEAR(SineOutRemap(0.5f, 0.0f, 1.0f), 0.7071068f, 1e-5f);
    EXPECT_EQ(SineOutRemap(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_NEAR(SineOutRemap(1.0f, 0.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_EQ(SineOutRemap(3.0f, 0.0f, 1.0f), 0.0f); // past the end the sine falls below a
    // The input 1 lies below the range's start, so the result is held at that start, 2.
    EXPECT_NEAR(SineOutRemap(1.0f, 2.0f, 4.0f), 2.0f, 1e-6f);
}

TEST(EaseHelpers, NormalisedPositionIsHeldAndZeroWhenNotPositive)
{
    struct Case
    {
        f32 a, b, c, expected;
    };
    // The position is (a - b) / (c - b), held to 0 to 1: (2 - 1) / (5 - 1) = 0.25. With b equal to
    // c the division gives an infinity or NaN; infinities go to the nearer end, and NaN must come
    // out as 0.
    const Case cases[] = {
        {2.0f, 1.0f, 5.0f, 0.25f},  {5.0f, 1.0f, 5.0f, 1.0f}, {9.0f, 1.0f, 5.0f, 1.0f},
        {0.0f, 1.0f, 5.0f, 0.0f},   {1.0f, 1.0f, 5.0f, 0.0f}, {3.0f, 5.0f, 1.0f, 0.5f}, // c below b
        {5.0f, 5.0f, 5.0f, 0.0f},                                                       // 0/0
        {6.0f, 5.0f, 5.0f, 1.0f},   {4.0f, 5.0f, 5.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalisedPosition(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(EaseHelpers, RandomBelowAndBitTakeTheProcessGenerator)
{
    // Seed 1 draws 41, 18467, 6334, 26500, 19169.
    qSRand(1);
    // Each call takes the next draw and reduces it: 41 % 10 = 1, 18467 % 100 = 67, then 6334 is
    // even, 26500 % 7 = 5 and 19169 is odd. Reordering these lines changes the expected values.
    EXPECT_EQ(RandBelow(10), 1);
    EXPECT_EQ(RandBelow(100), 67);
    EXPECT_FALSE(RandBit());
    EXPECT_EQ(RandBelow(7), 5);
    EXPECT_TRUE(RandBit());
    // A limit of zero or less yields 0, where a plain remainder by zero would be undefined.
    EXPECT_EQ(RandBelow(0), 0);
    EXPECT_EQ(RandBelow(-3), 0);
    // Seeding again keeps the draws made here from shifting the sequence for later users of the
    // shared generator.
    qSRand(1);
}
