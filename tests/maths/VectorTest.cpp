/*
 * Checks the arithmetic of the float vectors with two, three and four components, and of the
 * double vector, against values worked out by hand. Much of it pins down edge behaviour: which
 * length limit makes an operation refuse, whether the output is then left as it was, and what NaN,
 * signed zero and parallel input do. The tests share no changing state, but within a test later
 * steps often work on the result of earlier ones.
 */
#include "maths/BitHelpers.h"
#include "maths/Scalar.h"
#include "maths/Vector.h"

#include "maths/MathsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

TEST(Vec3Test, ValueTypesArePlainAndDefaultToZero)
{
    static_assert(std::is_trivially_copyable_v<qCVec2> && std::is_trivially_copyable_v<qCVec3> &&
                  std::is_trivially_copyable_v<qCVec4> && std::is_trivially_copyable_v<qCVec3d>);
    static_assert(sizeof(qCVec2) == 8 && sizeof(qCVec3) == 12 && sizeof(qCVec4) == 16);
    EXPECT_EQ(qCVec2(), qCVec2(0.0f, 0.0f));
    EXPECT_EQ(qCVec3(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(qCVec4(), qCVec4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(qCVec3(2.0f), qCVec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(qCVec3::Down, qCVec3(0.0f, -1.0f, 0.0f));
}

TEST(Vec3Test, EqualityIsExactFloatComparison)
{
    EXPECT_TRUE(qCVec3(0.0f, -0.0f, 0.0f) == qCVec3(0.0f, 0.0f, 0.0f));
    const qCVec3 withNaN(1.0f, kNaN, 0.0f);
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_FALSE(qCVec2(kNaN, 0.0f) == qCVec2(kNaN, 0.0f));
    // The next float after 3 already counts as different, so no tolerance is involved.
    EXPECT_FALSE(qCVec3(1.0f, 2.0f, 3.0f) == qCVec3(1.0f, 2.0f, std::nextafter(3.0f, 4.0f)));
}

// Comparing bits catches a change in the last place of a constant, which a printed decimal could
// hide.
TEST(Vec3Test, ThresholdConstantsHaveTheirBitPatterns)
{
    EXPECT_EQ(qFloatBits(kVec3NormalizeLimit), 0x3649539Cu);
    EXPECT_EQ(qFloatBits(kVec2NormalizeLimit), 0x38D1B717u);
    EXPECT_EQ(qFloatBits(kFloatLowest), 0xFF7FFFFFu);
    EXPECT_EQ(qFloatBits(kFloatHighest), 0x7F7FFFFFu);
}

// The limit applies to the squared length and lies between the refused 2e-6 and the accepted 1e-4.
// Refusal leaves the vector as it was, and NormalizeGetLength then reports 0 instead of the true
// length, about 0.0014.
TEST(Vec3Test, NormalizeRefusesShortVectorsAndLeavesThem)
{
    qCVec3 tiny(0.001f, 0.001f, 0.0f); // squared length 2e-6
    EXPECT_FALSE(tiny.Normalize());
    ExpectVec3Eq(qCVec3(0.001f, 0.001f, 0.0f), tiny);
    EXPECT_EQ(tiny.NormalizeGetLength(), 0.0f);
    ExpectVec3Eq(qCVec3(0.001f, 0.001f, 0.0f), tiny);

    qCVec3 small(0.01f, 0.0f, 0.0f); // squared length 1e-4
    EXPECT_TRUE(small.Normalize());
    ExpectVec3Eq(qCVec3(1.0f, 0.0f, 0.0f), small);

    qCVec3 v(3.0f, 0.0f, 4.0f);
    EXPECT_EQ(v.NormalizeGetLength(), 5.0f);
    EXPECT_FLOAT_EQ(v.m_fX, 0.6f);
    EXPECT_FLOAT_EQ(v.m_fZ, 0.8f);

    qCVec3 nan(kNaN, 0.0f, 0.0f);
    EXPECT_FALSE(nan.Normalize());
}

// The vector that Normalize refuses is accepted here: its length 0.0014 is above the limit though
// its square 2e-6 is not. Below the limit the return value is 0 and out keeps its old content, so
// callers must test the result before using out.
TEST(Vec3Test, GetNormalizedTestsTheLengthNotItsSquare)
{
    const qCVec3 tiny(0.001f, 0.001f, 0.0f);
    qCVec3 out(9.0f, 9.0f, 9.0f);
    EXPECT_NEAR(tiny.GetNormalized(out), 0.0014142f, 1e-7f);
    EXPECT_NEAR(out.m_fX, 0.7071068f, 1e-6f);
    EXPECT_NEAR(out.m_fY, 0.7071068f, 1e-6f);
    EXPECT_EQ(out.m_fZ, 0.0f);

    const qCVec3 tinier(1e-6f, 0.0f, 0.0f);
    out.Set(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(tinier.GetNormalized(out), 0.0f);
    ExpectVec3Eq(qCVec3(9.0f, 9.0f, 9.0f), out);
}

TEST(Vec3Test, ScaledToAndLengthOfTwoVectors)
{
    qCVec3 out(7.0f, 7.0f, 7.0f);
    EXPECT_TRUE(qCVec3::SetScaledTo(out, qCVec3(0.0f, 3.0f, 4.0f), 10.0f));
    ExpectVec3Eq(qCVec3(0.0f, 6.0f, 8.0f), out);
    EXPECT_FALSE(qCVec3::SetScaledTo(out, qCVec3(0.001f, 0.0f, 0.0f), 10.0f));
    ExpectVec3Eq(qCVec3(0.0f, 6.0f, 8.0f), out);

    qCVec2 out2(7.0f, 7.0f);
    // SetLength returns the source's own length even when it declines to write, so a nonzero
    // result does not prove that the output was set.
    EXPECT_EQ(qCVec2::SetLength(out2, qCVec2(0.00005f, 0.0f), 1.0f), 0.00005f);
    EXPECT_EQ(out2, qCVec2(7.0f, 7.0f));
    EXPECT_EQ(qCVec2::SetLength(out2, qCVec2(3.0f, 4.0f), 10.0f), 5.0f);
    EXPECT_EQ(out2, qCVec2(6.0f, 8.0f));
}

TEST(Vec3Test, IsNearCountsTheBoundaryAsNear)
{
    struct Case
    {
        qCVec3 a, b;
        f32 d;
        bool near;
    };
    // The diagonal (1, 1, 0) is about 1.414 long: above 1.2 though each axis is within it, and
    // below 1.5.
    const Case cases[] = {
        {{0, 0, 0}, {0.5f, 0, 0}, 0.5f, true},         // exactly d apart on one axis
        {{0, 0, 0}, {0.5f, 0, 0}, 0.49f, false},       // per-axis rejection
        {{0, 0, 0}, {1, 1, 0}, 1.2f, false},           // per-axis tests pass, distance does not
        {{0, 0, 0}, {1, 1, 0}, 1.5f, true},
        {{0, 0, 0}, {0, kNaN, 0}, 1.0f, false},        // NaN fails the final comparison
        {{1, 2, 3}, {1, 2, 3}, 0.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.IsNear(c.b, c.d), c.near) << c.b.m_fX << "," << c.b.m_fY << " d=" << c.d;
}

TEST(Vec3Test, UnitOneAndFinitePredicates)
{
    EXPECT_TRUE(qCVec3(0.0f, 1.0005f, 0.0f).IsUnit(0.002f));
    EXPECT_FALSE(qCVec3(0.0f, 1.1f, 0.0f).IsUnit(0.002f));
    EXPECT_TRUE(qCVec3(1.0f, 1.0f, 1.0f).IsOne());
    EXPECT_FALSE(qCVec3(1.0f, kNaN, 1.0f).IsOne());
    EXPECT_TRUE(qCVec3(1.0f, -2.0f, 3.0f).IsFinite());
    EXPECT_FALSE(qCVec3(1.0f, std::numeric_limits<f32>::infinity(), 3.0f).IsFinite());
    EXPECT_FALSE(qCVec3(1.0f, 2.0f, kNaN).IsFinite());
}

TEST(Vec3Test, CrossProductsAndTheirNormalisedForms)
{
    ExpectVec3Eq(qCVec3::UnitZ, qCVec3::UnitX.Cross(qCVec3::UnitY));
    // By hand: x = 2*6 - 3*5 = -3, y = 3*4 - 1*6 = 6, z = 1*5 - 2*4 = -3.
    ExpectVec3Eq(qCVec3(-3.0f, 6.0f, -3.0f), qCVec3(1, 2, 3).Cross(qCVec3(4, 5, 6)));
    EXPECT_EQ(qCVec3(1, 2, 3).Dot(qCVec3(4, 5, 6)), 32.0f);

    qCVec3 out;
    qCVec3(2.0f, 0.0f, 0.0f).GetNormalizedCross(qCVec3(0.0f, 0.0f, 3.0f), out);
    ExpectVec3Eq(qCVec3(0.0f, -1.0f, 0.0f), out);
    // Parallel vectors have a zero cross product, and dividing it by its zero length leaves
    // non-finite components; input that may be parallel needs the form with a fallback below.
    out.SetNormalizedCross(qCVec3(1, 1, 1), qCVec3(2, 2, 2)); // parallel: no zero test
    EXPECT_FALSE(out.IsFinite());

    // The output sits between the two operands here, while CrossNormalized takes it first; the
    // last argument is the fallback for parallel input.
    CrossNormalizedOr(qCVec3(1, 1, 1), out, qCVec3(2, 2, 2), qCVec3::UnitY);
    ExpectVec3Eq(qCVec3::UnitY, out);
    CrossNormalizedOr(qCVec3(0, 0, 5), out, qCVec3(3, 0, 0), qCVec3::UnitY);
    ExpectVec3Eq(qCVec3::UnitY, out); // (0,0,5) x (3,0,0) = (0,15,0)
    CrossNormalized(out, qCVec3(0, 0, 5), qCVec3(0, 3, 0));
    ExpectVec3Eq(qCVec3(-1.0f, 0.0f, 0.0f), out);
}

TEST(Vec3Test, ComponentWiseOperations)
{
    qCVec3 v(1.0f, -5.0f, 3.0f);
    v.Min(qCVec3(0.0f, 0.0f, 3.0f));
    ExpectVec3Eq(qCVec3(0.0f, -5.0f, 3.0f), v);
    v.Max(qCVec3(2.0f, -6.0f, 4.0f));
    ExpectVec3Eq(qCVec3(2.0f, -5.0f, 4.0f), v);
    EXPECT_EQ(v.GetMinComponent(), -5.0f);
    EXPECT_EQ(v.GetMaxComponent(), 4.0f);

    qCVec3 n(0.0f, -2.0f, 3.0f);
    n.NegAbs();
    EXPECT_EQ(qFloatBits(n.m_fX), 0x80000000u); // every sign bit set, also on zero
    ExpectVec3Eq(qCVec3(-0.0f, -2.0f, -3.0f), n);
    n.Abs();
    EXPECT_EQ(qFloatBits(n.m_fX), 0u);

    EXPECT_TRUE(qCVec3(1, 2, 3) >= qCVec3(1, 2, 3));
    // All components have to pass: y fails with 2 against 3, although x and z are larger.
    EXPECT_FALSE(qCVec3(1, 2, 3) >= qCVec3(0, 3, 0));

    qCVec3 s(1, 1, 1);
    s += 2.0f;
    s -= 0.5f;
    ExpectVec3Eq(qCVec3(2.5f, 2.5f, 2.5f), s);
    s.SubtractScaled(qCVec3(1, 2, 3), 0.5f);
    ExpectVec3Eq(qCVec3(2.0f, 1.5f, 1.0f), s);
    qCVec3::SetSumScaled(s, qCVec3(1, 1, 1), qCVec3(1, 2, 3), 2.0f);
    ExpectVec3Eq(qCVec3(3, 5, 7), s);
    qCVec3::SetDifferenceScaled(s, qCVec3(1, 1, 1), qCVec3(1, 2, 3), 2.0f);
    ExpectVec3Eq(qCVec3(-1, -3, -5), s);

    ExpectVec3Eq(qCVec3(2.5f, 7.5f, -1.0f), qCVec3::GetLerp(qCVec3(0, 10, -2), qCVec3(10, 0, 2), 0.25f));

    qCVec3 dir;
    EXPECT_EQ(qCVec3(0.0f, 0.0f, -4.0f).GetDirectionUnchecked(dir), 4.0f);
    ExpectVec3Eq(qCVec3(0.0f, 0.0f, -1.0f), dir);

    qCVec3 low;
    low.SetLowest();
    EXPECT_EQ(qFloatBits(low.m_fY), 0xFF7FFFFFu);
}

TEST(Vec3Test, YawDeltaFollowsHeadingsFromZTowardX)
{
    struct Case
    {
        qCVec3 from, to;
        f32 expected;
        f32 tolerance;
    };
    // The heading is atan2(x, z), so +z is 0 and +x is pi/2, and the delta is the target's heading
    // minus the start's. From (0,0,-1), taken as -pi, to (0.01,0,-1) at about pi - 0.01 gives 2 pi
    // - 0.01, which wraps to -0.01; to (-0.01,0,-1) the difference is 0.01 at once. Tolerance 0
    // asks for exact equality.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 1.5707964f, 0.0f},
        {{1, 0, 0}, {0, 0, 1}, -1.5707964f, 0.0f},
        // z below 1e-6: heading exactly -pi/2; the difference -pi stays (only values below -pi wrap)
        {{1, 0, 0}, {-1, 0, -0.0000001f}, -kPi, 0.0f},
        // atan2 gives pi for (0, 0, -1), wrapped to -pi; the raw difference near 2 pi wraps back
        {{0, 0, -1}, {0.01f, 0, -1}, -0.01f, 1e-4f},
        {{0, 0, -1}, {-0.01f, 0, -1}, 0.01f, 1e-4f},
        {{0, 5, 1}, {0, -3, 1}, 0.0f, 0.0f}, // the vertical component does not count
    };
    for (const Case& c : cases)
    {
        const f32 d = ComputeYawDelta(c.from, c.to);
        if (c.tolerance == 0.0f)
            EXPECT_EQ(d, c.expected);
        else
            EXPECT_NEAR(d, c.expected, c.tolerance);
        // The range is half open: -pi is a valid result, +pi is not.
        EXPECT_GE(d, -kPi);
        EXPECT_LT(d, kPi);
    }
}

TEST(Vec2Test, ArithmeticComparisonsAndClamp)
{
    EXPECT_TRUE(qCVec2(0, 0) < qCVec2(1, 1));
    // Less-than needs both components strictly smaller, so the equal y decides; a false result
    // does not imply the reverse order.
    EXPECT_FALSE(qCVec2(0, 1) < qCVec2(1, 1));
    EXPECT_TRUE(qCVec2(0, 1) <= qCVec2(1, 1));
    EXPECT_EQ(qCVec2(3, 4) - qCVec2(1, 1), qCVec2(2, 3));
    EXPECT_EQ(qCVec2(3, 4) / 2.0f, qCVec2(1.5f, 2.0f));
    EXPECT_EQ(qCVec2::GetMax(qCVec2(1, 5), qCVec2(2, 4)), qCVec2(2, 5));
    qCVec2 a(1, 1);
    a.AddScaled(qCVec2(2, 3), 2.0f);
    EXPECT_EQ(a, qCVec2(5, 7));
    qCVec2 s;
    qCVec2::SetScaled(s, qCVec2(1, -2), 3.0f);
    EXPECT_EQ(s, qCVec2(3, -6));
    EXPECT_EQ(2.0f * qCVec2(1, -2), qCVec2(2, -4));

    EXPECT_EQ(qCVec2(3, 4).GetSquaredLength(), 25.0f);
    EXPECT_EQ(qCVec2(1, 1).GetDistance(qCVec2(4, 5)), 5.0f);
    EXPECT_EQ(qCVec2(1, 1).GetSquaredDistance(qCVec2(4, 5)), 25.0f);

    qCVec2 c;
    // Arguments are output, minimum, value, maximum: -1 rises to 0 and 5 drops to 2.
    qCVec2::Clamp(c, qCVec2(0, 0), qCVec2(-1, 5), qCVec2(2, 2));
    EXPECT_EQ(c, qCVec2(0, 2));
    qCVec2::Clamp(c, qCVec2(2, 2), qCVec2(1, 1), qCVec2(0, 0)); // min wins over max
    EXPECT_EQ(c, qCVec2(2, 2));

    qCVec2 lo;
    // The lowest value is the starting point for collecting a maximum, since an ordinary first
    // input replaces it.
    lo.SetLowest();
    lo.Max(qCVec2(-3, 7));
    EXPECT_EQ(lo, qCVec2(-3, 7));
    qCVec2 hi;
    hi.SetHighest();
    EXPECT_EQ(qFloatBits(hi.m_fY), 0x7F7FFFFFu);
    // The comparison with NaN is false, so x stays at the highest float.
    hi.Min(qCVec2(kNaN, 1.0f)); // only strictly smaller values replace
    EXPECT_EQ(hi.m_fX, kFloatHighest);
    EXPECT_EQ(hi.m_fY, 1.0f);

    qCVec2 p;
    // Angle first, then radius; x is only near 0 because a float cannot hold pi/2 exactly.
    p.SetPolar(kHalfPi, 2.0f);
    EXPECT_NEAR(p.m_fX, 0.0f, 1e-6f);
    EXPECT_EQ(p.m_fY, 2.0f);

    EXPECT_GT(Orient2d(qCVec2(0, 0), qCVec2(1, 0), qCVec2(0, 1)), 0.0f); // counter-clockwise
    // The result is twice the signed area and is not halved: legs 2 and 3 give 6.
    EXPECT_EQ(Orient2d(qCVec2(0, 0), qCVec2(2, 0), qCVec2(0, 3)), 6.0f);
    EXPECT_LT(Orient2d(qCVec2(0, 0), qCVec2(0, 1), qCVec2(1, 0)), 0.0f);
}

TEST(Vec4Test, FourLaneOperations)
{
    const qCVec4 a(1, 2, 3, 4);
    const qCVec4 b(5, 6, 7, 8);
    EXPECT_EQ(a.Dot(b), 70.0f);
    qCVec4 out;
    qCVec4::Lerp(out, a, b, 0.5f);
    EXPECT_EQ(out, qCVec4(3, 4, 5, 6));
    qCVec4::SetComponentProduct(out, a, b);
    EXPECT_EQ(out, qCVec4(5, 12, 21, 32));
    EXPECT_EQ(a * 2.0f + b, qCVec4(7, 10, 13, 16));
    qCVec4 m = a;
    m *= -1.0f;
    EXPECT_EQ(m, qCVec4(-1, -2, -3, -4));

    // Negation flips the sign bit; subtracting from zero would leave +0 as +0.
    qCVec4::SetNegated(out, qCVec4(0.0f, -1.0f, kNaN, 2.0f));
    EXPECT_EQ(qFloatBits(out.m_fX), 0x80000000u); // +0 becomes -0
    EXPECT_EQ(out.m_fY, 1.0f);
    EXPECT_NE(qFloatBits(out.m_fZ) & 0x80000000u, qFloatBits(kNaN) & 0x80000000u); // NaN sign flips
    EXPECT_EQ(out.m_fW, -2.0f);

    EXPECT_EQ(qCVec4(1, 9, -3, 4).GetMaxComponent(), 9.0f);
    EXPECT_EQ(qCVec4(1, 9, -3, 4).GetMinComponent(), -3.0f);
    EXPECT_EQ(qCVec4(qCVec3(1, 2, 3), 4).GetXYZ(), qCVec3(1, 2, 3));
}

TEST(Vec3dTest, DoublePrecisionOperations)
{
    qCVec3d a;
    a.Set(1.0, 2.0, 3.0);
    const qCVec3d b(4.0, 5.0, 6.0);
    qCVec3d c;
    const qCVec3d r = c.SetCross(a, b);
    EXPECT_EQ(c, qCVec3d(-3.0, 6.0, -3.0));
    EXPECT_EQ(r, c);
    EXPECT_EQ(a.Dot(b), 32.0);
    qCVec3d s;
    qCVec3d::SetSum(s, a, b);
    EXPECT_EQ(s, qCVec3d(5.0, 7.0, 9.0));
    qCVec3d::SetDifference(s, a, b);
    EXPECT_EQ(s, qCVec3d(-3.0, -3.0, -3.0));
    EXPECT_EQ(b / 2.0, qCVec3d(2.0, 2.5, 3.0));
    EXPECT_EQ(b * 2.0, qCVec3d(8.0, 10.0, 12.0));
    // Holds what a float cannot.
    const qCVec3d big(16777217.0, 0.0, 0.0);
    // 16777217 is 2^24 + 1, which a float rounds to 16777216; widening the float back lets the
    // comparison see the lost 1.
    EXPECT_NE(static_cast<f64>(big.ToFloat().m_fX), big.m_dX);
}
