/*
 * Checks a four-float colour type: its default value in single objects and arrays, a saturating
 * add, and the arithmetic that runs over the four lanes. The operands are exactly representable in
 * binary, so results are compared without a tolerance.
 */
#include "kernel/color/Color.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

TEST(ColorTest, DefaultIsOpaqueWhiteAlsoInArrays)
{
    static_assert(sizeof(qCColor) == 16 && std::is_trivially_copyable_v<qCColor>);
    EXPECT_EQ(qCColor(), qCColor(1, 1, 1, 1));
    std::unique_ptr<qCColor[]> colours(new qCColor[5]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(colours[i], qCColor::White);
    EXPECT_EQ(qCColor::Black, qCColor(0, 0, 0, 1));
}

TEST(ColorTest, AddSaturateClampsOnlyAbove)
{
    qCColor c(0.5f, 0.75f, -2.0f, 1.0f);
    // Lane by lane: 0.5 + 0.75 = 1.25 is cut to 1, -2 + 0.5 = -1.5 stays.
    c.AddSaturate(qCColor(0.75f, 0.125f, 0.5f, 0.5f));
    EXPECT_EQ(c, qCColor(1.0f, 0.875f, -1.5f, 1.0f));
}

TEST(ColorTest, FourLaneArithmetic)
{
    qCColor out;
    qCColor::Lerp(out, qCColor(0, 0, 0, 0), qCColor(1, 0.5f, 2, 4), 0.5f);
    EXPECT_EQ(out, qCColor(0.5f, 0.25f, 1, 2));
    qCColor::SetComponentProduct(out, qCColor(1, 2, 3, 4), qCColor(0.5f, 0.5f, 2, 0));
    EXPECT_EQ(out, qCColor(0.5f, 1, 6, 0));
    EXPECT_EQ(qCColor(1, 2, 3, 4) * 2.0f + qCColor(1, 1, 1, 1), qCColor(3, 5, 7, 9));
}
