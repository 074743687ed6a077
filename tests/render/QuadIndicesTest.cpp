/*
 * Checks the index lists that FillQuadIndices16 and FillQuadIndices32 write for a run of quads,
 * and the number of indices they return.
 */
#include "render/QuadIndices.h"

#include <gtest/gtest.h>

#include <vector>

TEST(QuadIndices, TrianglesTakeSixIndicesAQuadAndListsFour)
{
    std::vector<u16> tri16(12, 0xFFFF);
    EXPECT_EQ(FillQuadIndices16(tri16.data(), 2, true), 12u);
    EXPECT_EQ(tri16, (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    std::vector<u32> tri32(6, 0xFFFFFFFFu);
    EXPECT_EQ(FillQuadIndices32(tri32.data(), 1, true), 6u);
    EXPECT_EQ(tri32, (std::vector<u32>{0, 1, 2, 0, 2, 3}));

    // The ninth slot must keep its marker: nothing may be written past the eight indices.
    std::vector<u32> list32(9, 0xFFFFFFFFu);
    EXPECT_EQ(FillQuadIndices32(list32.data(), 2, false), 8u);
    EXPECT_EQ(list32, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu}));

    // The last 16-bit quad below 65536 vertices.
    std::vector<u16> big(6 * 16384);
    // 16384 quads use 65536 vertices, so the last index is 65535, the largest a u16 holds.
    EXPECT_EQ(FillQuadIndices16(big.data(), 16384, true), 98304u);
    EXPECT_EQ(big[98303], 65535);
    EXPECT_EQ(FillQuadIndices16(big.data(), 0, false), 0u);
}
