/*
 * Checks a 16-byte vector of four float lanes, whose operations mostly write to an output argument
 * and treat the lanes as floats, integers or raw bit masks. Float results go through ExpectLanes,
 * while masks, integers and signed zeros are read with GetLaneBits, because float comparison can't
 * tell them apart reliably. Many inputs carry a distinct value in lane 3, which shows whether an
 * operation uses, keeps or ignores it.
 */
#include "maths/BitHelpers.h"
#include "maths/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace
{
// Compares as floats: -0 passes for 0 and a NaN never matches, so bit patterns need GetLaneBits
// instead.
void ExpectLanes(const qCVec3f& v, f32 x, f32 y, f32 z, f32 w)
{
    EXPECT_EQ(v.GetLane(0), x);
    EXPECT_EQ(v.GetLane(1), y);
    EXPECT_EQ(v.GetLane(2), z);
    EXPECT_EQ(v.GetLane(3), w);
}
} // namespace

TEST(Vec3fTest, LayoutDefaultAndConstants)
{
    static_assert(sizeof(qCVec3f) == 16 && alignof(qCVec3f) == 16);
    static_assert(std::is_trivially_copyable_v<qCVec3f>);
    ExpectLanes(qCVec3f(), 0, 0, 0, 0);
    ExpectLanes(qCVec3f::UnitX, 1, 0, 0, 0);
    ExpectLanes(qCVec3f::UnitY, 0, 1, 0, 0);
    ExpectLanes(qCVec3f::UnitZ, 0, 0, 1, 0);
    // One fills only x, y and z; lane 3 stays 0, unlike Lowest and Highest, which fill all four
    // lanes.
    ExpectLanes(qCVec3f::One, 1, 1, 1, 0);
    for (u32 lane = 0; lane < 4; ++lane)
    {
        // These are the bit patterns of the largest finite float, negative here and positive
        // below.
        EXPECT_EQ(qCVec3f::Lowest.GetLaneBits(lane), 0xFF7FFFFFu);
        EXPECT_EQ(qCVec3f::Highest.GetLaneBits(lane), 0x7F7FFFFFu);
    }
    qCVec3f array[3];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&array[1]) % 16, 0u);
}

TEST(Vec3fTest, LaneSettersLeaveTheOtherLanes)
{
    // The 7 in lane 3 marks the lane that no setter here may touch.
    qCVec3f v(1, 2, 3, 7);
    v._SetX(10);
    ExpectLanes(v, 10, 2, 3, 7);
    v._SetY(20);
    v._SetZ(30);
    ExpectLanes(v, 10, 20, 30, 7);
    EXPECT_EQ(v._GetX(), 10.0f);
    EXPECT_EQ(v._GetY(), 20.0f);
    EXPECT_EQ(v._GetZ(), 30.0f);
    v.SetXZ(qCVec2(-1, -2));
    ExpectLanes(v, -1, 20, -2, 7);
    EXPECT_EQ(v.ToVec3(), qCVec3(-1, 20, -2));
    ExpectLanes(qCVec3f(qCVec3(4, 5, 6)), 4, 5, 6, 0);
}

TEST(Vec3fTest, ArithmeticLanes)
{
    const qCVec3f a(1, 2, 3, 4), b(5, 6, 7, 8), c(1, 1, 1, 1);
    qCVec3f out;
    // Computes a * b + c per lane: 1 * 5 + 1 = 6 in lane 0 and 4 * 8 + 1 = 33 in lane 3.
    qCVec3f::MulAdd(out, a, b, c);
    ExpectLanes(out, 6, 13, 22, 33);
    // Computes c - a * b, not a * b - c: 1 - 1 * 5 = -4.
    qCVec3f::NegMulSub(out, a, b, c);
    ExpectLanes(out, -4, -11, -20, -31);
    qCVec3f::Sum4(out, a, b, c, a);
    ExpectLanes(out, 8, 11, 14, 17);
    qCVec3f::Product3(out, a, b, c);
    ExpectLanes(out, 5, 12, 21, 32);
    qCVec3f::Clamp(out, qCVec3f(-5, 0.5f, 9, 2), qCVec3f(0, 0, 0, 0), qCVec3f(1, 1, 1, 1));
    ExpectLanes(out, 0, 0.5f, 1, 1);
    qCVec3f::Abs(out, qCVec3f(-0.0f, -2, 3, -4));
    // The bits are checked because -0 equals 0 as a float, which would hide a sign bit left set.
    EXPECT_EQ(out.GetLaneBits(0), 0u);
    ExpectLanes(out, 0, 2, 3, 4);

    qCVec3f sum;
    qCVec3f::HorizontalSum4(sum, a);
    ExpectLanes(sum, 10, 10, 10, 10);
    qCVec3f::HorizontalSum3(sum, a); // lane 3 is masked away
    ExpectLanes(sum, 6, 6, 6, 6);
    ExpectLanes(qCVec3f::SplatHalf(), 0.5f, 0.5f, 0.5f, 0.5f);
    ExpectLanes(qCVec3f::SplatTwo(), 2, 2, 2, 2);
}

TEST(Vec3fTest, NormalizeRefinesTheEstimateAndKeepsLane3)
{
    qCVec3f out;
    // The length comes from x, y and z only, sqrt(9 + 16) = 5; counting the 7 would give sqrt(74)
    // and wrong lanes.
    qCVec3f::Normalize(out, qCVec3f(3, 0, 4, 7));
    EXPECT_NEAR(out.GetLane(0), 0.6f, 1e-6f);
    EXPECT_EQ(out.GetLane(1), 0.0f);
    EXPECT_NEAR(out.GetLane(2), 0.8f, 1e-6f);
    EXPECT_EQ(out.GetLane(3), 7.0f);
    qCVec3f::Normalize(out, qCVec3f(0, -1e-3f, 0, 0));
    EXPECT_NEAR(out.GetLane(1), -1.0f, 1e-6f);
    qCVec3f::Normalize(out, qCVec3f::Zero); // no zero check
    // Callers must rule out a zero vector themselves, since the result is not finite.
    EXPECT_FALSE(std::isfinite(out.GetLane(0)));
}

TEST(Vec3fTest, MasksSelectsAndBitwiseLanes)
{
    const qCVec3f a(1, 5, 3, -1), b(2, 5, 1, -1);
    qCVec3f m;
    // A mask lane is all ones when the test holds and all zeros when not. Lane 1 holds equal
    // values, 5 and 5, which separates less from less-or-equal.
    qCVec3f::MaskLess(m, a, b);
    EXPECT_EQ(m.GetLaneBits(0), 0xFFFFFFFFu);
    EXPECT_EQ(m.GetLaneBits(1), 0u);
    qCVec3f::MaskLessEqual(m, a, b);
    EXPECT_EQ(m.GetLaneBits(1), 0xFFFFFFFFu);
    EXPECT_EQ(m.GetLaneBits(2), 0u);
    qCVec3f::MaskGreater(m, a, b);
    EXPECT_EQ(m.GetLaneBits(2), 0xFFFFFFFFu);
    EXPECT_EQ(m.GetLaneBits(3), 0u);
    qCVec3f::MaskEqualInt(m, qCVec3f::FromBits(1, 2, 3, 4), qCVec3f::FromBits(1, 0, 3, 0));
    EXPECT_EQ(m.GetLaneBits(0), 0xFFFFFFFFu);
    EXPECT_EQ(m.GetLaneBits(1), 0u);

    qCVec3f out;
    // The compared values come last and the selected one first: 4 < 5 keeps 10, 5 < 5 gives 0, 6 <
    // 5 gives 0 and 0 < 5 keeps 40.
    qCVec3f::SelectLess(out, qCVec3f(10, 20, 30, 40), qCVec3f(5, 5, 5, 5), qCVec3f(4, 5, 6, 0));
    ExpectLanes(out, 10, 0, 0, 40); // c < b ? a : 0

    const qCVec3f mask = qCVec3f::FromBits(0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu);
    // A set mask lane takes the second input and a clear one the first.
    qCVec3f::Blend(out, qCVec3f(1, 2, 3, 4), qCVec3f(5, 6, 7, 8), mask);
    ExpectLanes(out, 1, 6, 3, 8);

    const qCVec3f x = qCVec3f::FromBits(0xF0F0F0F0u, 0xFFFF0000u, 0, 0xFFFFFFFFu);
    const qCVec3f y = qCVec3f::FromBits(0xFF00FF00u, 0x0000FFFFu, 0xFFFFFFFFu, 0x12345678u);
    // The second operand is the one inverted, the reverse of the x86 andnot instruction, so
    // swapping the arguments changes the result.
    qCVec3f::AndNot(out, x, y); // x & ~y
    EXPECT_EQ(out.GetLaneBits(0), 0x00F000F0u);
    EXPECT_EQ(out.GetLaneBits(3), 0xEDCBA987u);
    qCVec3f::And(out, x, y);
    EXPECT_EQ(out.GetLaneBits(0), 0xF000F000u);
    qCVec3f::Or(out, x, y);
    EXPECT_EQ(out.GetLaneBits(1), 0xFFFFFFFFu);
    qCVec3f::Xor(out, x, y);
    EXPECT_EQ(out.GetLaneBits(0), 0x0FF00FF0u);
    qCVec3f::Not(out, x);
    EXPECT_EQ(out.GetLaneBits(2), 0xFFFFFFFFu);
}

TEST(Vec3fTest, IntegerLanesConversionsAndShuffles)
{
    qCVec3f out;
    // Lanes wrap on their own: 0xFFFFFFFF + 1 gives 0 in lane 1, and no carry reaches lane 2,
    // where 5 + (-1) = 4.
    qCVec3f::AddInt(out, qCVec3f::FromBits(1, 0xFFFFFFFFu, 5, 0), qCVec3f::FromBits(2, 1, 0xFFFFFFFFu, 0));
    EXPECT_EQ(out.GetLaneBits(0), 3u);
    EXPECT_EQ(out.GetLaneBits(1), 0u);
    EXPECT_EQ(out.GetLaneBits(2), 4u);
    qCVec3f::SubInt(out, qCVec3f::FromBits(1, 0, 0, 0), qCVec3f::FromBits(2, 0, 0, 0));
    EXPECT_EQ(out.GetLaneBits(0), 0xFFFFFFFFu);
    // The top and bottom bits are set to tell the shifts apart: left drops the top bit, logical
    // right fills with zeros and arithmetic right copies the sign.
    const qCVec3f bits = qCVec3f::FromBits(0x80000001u, 1, 0, 0);
    qCVec3f::ShiftLeft(out, bits, 4);
    EXPECT_EQ(out.GetLaneBits(0), 0x10u);
    qCVec3f::ShiftRightLogical(out, bits, 4);
    EXPECT_EQ(out.GetLaneBits(0), 0x08000000u);
    qCVec3f::ShiftRightArithmetic(out, bits, 4);
    EXPECT_EQ(out.GetLaneBits(0), 0xF8000000u);

    // 3e9 lies above the largest signed 32-bit value, 2147483647, so it can't be converted.
    qCVec3f::FloatToInt(out, qCVec3f(-1.7f, 2.9f, std::numeric_limits<f32>::quiet_NaN(), 3e9f));
    EXPECT_EQ(out.GetLaneBits(0), static_cast<u32>(-1)); // truncates
    EXPECT_EQ(out.GetLaneBits(1), 2u);
    EXPECT_EQ(out.GetLaneBits(2), 0x80000000u); // NaN and out of range: the integer indefinite
    EXPECT_EQ(out.GetLaneBits(3), 0x80000000u);
    qCVec3f::IntToFloat(out, qCVec3f::FromBits(static_cast<u32>(-3), 7, 0, 1));
    ExpectLanes(out, -3, 7, 0, 1);

    const qCVec3f v(1, 2, 3, 4);
    qCVec3f::SwapHalves(out, v);
    ExpectLanes(out, 3, 4, 1, 2);
    qCVec3f::SwapPairs(out, v);
    ExpectLanes(out, 2, 1, 4, 3);
    // Only lane 3 comes from the second input; the 9s would show up if another lane did.
    qCVec3f::MergeW(out, v, qCVec3f(9, 9, 9, 8));
    ExpectLanes(out, 1, 2, 3, 8);
    qCVec3f::Broadcast<2>(out, v);
    ExpectLanes(out, 3, 3, 3, 3);
}
