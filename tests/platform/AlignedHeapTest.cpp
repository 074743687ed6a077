/*
 * Checks the aligned heap at its edges: alignment of the returned address, the remembered size,
 * contents kept across a reallocation, and the results for null, zero, bad or overflowing
 * requests.
 */
#include "platform/AlignedHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(AlignedHeap, HonoursEveryAlignment)
{
    for (u64 alignment : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 4096u})
    {
        void* block = qAlignedAlloc(13, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << alignment;
        // The size reported is the 13 bytes asked for, not one rounded up to the alignment.
        EXPECT_EQ(qAlignedSize(block), 13u);
        qAlignedFree(block);
    }
}

TEST(AlignedHeap, ReallocKeepsContentsAndAlignment)
{
    auto* block = static_cast<u8*>(qAlignedAlloc(8, 32));
    std::memcpy(block, "abcdefgh", 8);
    block = static_cast<u8*>(qAlignedRealloc(block, 4096, 32));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
    EXPECT_EQ(std::memcmp(block, "abcdefgh", 8), 0);
    // Shrinking keeps only the bytes that still fit, here the first three.
    block = static_cast<u8*>(qAlignedRealloc(block, 3, 32));
    EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
    EXPECT_EQ(qAlignedSize(block), 3u);
    qAlignedFree(block);
}

TEST(AlignedHeap, NullAndZeroEdges)
{
    qAlignedFree(nullptr);
    void* block = qAlignedRealloc(nullptr, 16, 16);
    ASSERT_NE(block, nullptr);
    // Resizing to zero frees the block and returns null, so no free follows.
    EXPECT_EQ(qAlignedRealloc(block, 0, 16), nullptr);
    EXPECT_EQ(qAlignedAlloc(8, 3), nullptr); // not a power of two
    // The request is so near the largest u64 that adding 16 would wrap to a small size; it must
    // fail instead.
    EXPECT_EQ(qAlignedAlloc(~u64(0) - 4, 16), nullptr);
}
