// The ranged draw: the bounds are reached exactly at both ends of the generator's range, reversed
// bounds are ordered, and equal states give equal sequences.
#include "entity/EntityCpntRandom.h"
#include "maths/Random.h"

#include <gtest/gtest.h>

namespace
{
// A generator state whose next step gives r.
u32 StateBefore(u32 r)
{
    for (u32 state = 0;; ++state)
    {
        u32 probe = state;
        if (RandomStep(probe) == r)
            return state;
    }
}

TEST(RangedRandomDraw, BoundsAtBothEndsOfTheRange)
{
    const struct
    {
        f32 a, b;
    } kBounds[] = {{0.1f, 0.7f}, {4.0f, -4.0f}, {-1e-3f, 3e5f}, {2.5f, 2.5f}};
    const u32 top = StateBefore(32767);
    const u32 bottom = StateBefore(0);
    for (const auto& c : kBounds)
    {
        SCOPED_TRACE(c.a);
        u32 state = top;
        EXPECT_EQ(qCEntityCpntRangedRandom::DrawFloat(state, c.a, c.b), std::max(c.a, c.b));
        state = bottom;
        EXPECT_EQ(qCEntityCpntRangedRandom::DrawFloat(state, c.a, c.b), std::min(c.a, c.b));
    }
    u32 state = top;
    EXPECT_EQ(qCEntityCpntRangedRandom::DrawInt(state, 10, 3), 3 + 32767 % 8) << "reversed: as if swapped";
    state = top;
    EXPECT_EQ(qCEntityCpntRangedRandom::DrawInt(state, -7, -7), -7);
}

TEST(RangedRandomDraw, EqualStatesGiveEqualSequences)
{
    u32 first = 1234u;
    u32 second = 1234u;
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(qCEntityCpntRangedRandom::DrawFloat(first, -1.0f, 1.0f),
                  qCEntityCpntRangedRandom::DrawFloat(second, -1.0f, 1.0f));
}
} // namespace
