/*
 * Exercises the global memory manager and the vector allocator through allocation, reallocation
 * and release, then the two rounding helpers. Blocks are filled with known bytes before they are
 * resized, so lost contents show. Each block is given back inside its test, which lets a leak
 * checker judge the run.
 */
#include "kernel/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
bool IsAligned(const void* p, u64 alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}
} // namespace

TEST(MemoryManagerTest, GlobalManagerIsOneObject)
{
    ASSERT_NE(GetMemoryManager(), nullptr);
    EXPECT_EQ(GetMemoryManager(), GetMemoryManager());
}

TEST(MemoryManagerTest, EveryFreeFormReleasesAnAlignedBlock)
{
    // ASan reports a leak or a bad free if any form does not give the block back properly.
    qIMemoryManager* manager = GetMemoryManager();
    for (int form = 0; form < 3; ++form)
    {
        for (u64 alignment : {u64(1), u64(4), u64(16), u64(64), u64(4096)})
        {
            void* block = manager->Alloc(100, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(IsAligned(block, alignment)) << alignment;
            // Writes the full requested size, so a block that is too short shows up under ASan.
            std::memset(block, 0xAB, 100);
            if (form == 0)
                manager->Free(block);
            else if (form == 1)
                manager->FreeBlock(block);
            else
                manager->_Free(block);
        }
    }
}

TEST(MemoryManagerTest, ReallocKeepsContentsAndHandlesNullAndZero)
{
    qIMemoryManager* manager = GetMemoryManager();
    void* block = manager->Realloc(nullptr, 0, 16, 16); // null block: an allocation
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 16));
    std::memcpy(block, "0123456789abcdef", 16);

    // 999 is far more than the 16 bytes held. The manager must find the true size itself, or the
    // copy would read past the old block.
    block = manager->Realloc(block, 999, 64, 32); // the old size is only a hint
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 32));
    EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);

    block = manager->Realloc(block, 64, 8, 8); // shrinking keeps the head
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "01234567", 8), 0);

    // The block is gone after this call, so the null result is not a failure and nothing is left
    // to free.
    EXPECT_EQ(manager->Realloc(block, 8, 0, 8), nullptr); // to 0 bytes: freed
}

TEST(MemoryManagerTest, VectorAllocatorIsTheAlignedHeap)
{
    void* block = qCBasicVectorAllocator::Alloc(24, 8);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcdefgh", 8);
    // An old size of 0 must not lose the contents: the first eight bytes are compared after the
    // move.
    block = qCBasicVectorAllocator::Realloc(block, 0, 4000, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 16));
    EXPECT_EQ(std::memcmp(block, "abcdefgh", 8), 0);
    qCBasicVectorAllocator::Free(block);
    // Freeing null is allowed and does nothing.
    qCBasicVectorAllocator::Free(nullptr);
}

TEST(MemoryManagerTest, AlignUpAndBitsToBytes)
{
    struct Case
    {
        u64 value, alignment, expected;
    };
    // A value already on the boundary stays: 16 to 8 gives 16, and 0 stays 0, while 17 to 32 goes
    // up to 32.
    for (const Case& c : {Case{13, 8, 16}, Case{16, 8, 16}, Case{0, 16, 0}, Case{1, 1, 1}, Case{17, 32, 32},
                          Case{0x1001, 0x1000, 0x2000}})
        EXPECT_EQ(AlignUp(c.value, c.alignment), c.expected) << c.value << " to " << c.alignment;

    struct BitsCase
    {
        u32 bits, bytes;
    };
    // The largest count guards against overflow: adding 7 to 0xFFFFFFFF in 32 bits wraps to 6,
    // which would give 0 bytes and not 0x20000000.
    for (const BitsCase& c : {BitsCase{0, 0}, BitsCase{1, 1}, BitsCase{8, 1}, BitsCase{9, 2}, BitsCase{64, 8},
                              BitsCase{0xFFFFFFFFu, 0x20000000u}})
        EXPECT_EQ(BitsToBytes(c.bits), c.bytes) << c.bits;
}
