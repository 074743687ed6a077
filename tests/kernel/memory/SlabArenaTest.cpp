/*
 * Checks an arena that serves blocks from large slabs and passes very big or widely aligned
 * requests to the heap. Free takes both kinds, and Owns tells them apart. The tests fill blocks
 * with a byte value and look for it again before release, so an overlap shows as a changed byte,
 * and they end on zero live bytes to prove that every block was accounted for.
 */
#include "kernel/memory/SlabArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
std::uintptr_t ArenaAddress(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

struct SArenaBlock
{
    u8* m_pBytes;
    u64 m_uSize;
    u8 m_uFill;
};

void FillArenaBlock(const SArenaBlock& b)
{
    std::memset(b.m_pBytes, b.m_uFill, b.m_uSize);
}

bool ArenaBlockIntact(const SArenaBlock& b)
{
    for (u64 i = 0; i < b.m_uSize; ++i)
        if (b.m_pBytes[i] != b.m_uFill)
            return false;
    return true;
}

// A small generator with its state held by the caller, so a fixed seed repeats the same run and
// threads share nothing.
u32 NextArenaRandom(u32& state)
{
    state = state * 1664525u + 1013904223u;
    // Drops the low eight bits, which repeat after short cycles in this kind of generator, as the
    // callers take small remainders.
    return state >> 8;
}
} // namespace

TEST(SlabArenaTest, BlocksFollowInRequestOrderAndFreedOnesServeTheirSizeAgain)
{
    qCSlabArena arena;
    // Includes 0, which must still give a valid aligned pointer that the arena owns.
    const u64 sizes[] = {1984, 40, 2300, 7, 0, 1500};
    std::vector<u8*> blocks;
    for (u64 size : sizes)
    {
        auto* p = static_cast<u8*>(arena.Alloc(size, 16));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ArenaAddress(p) % 16, 0u);
        EXPECT_TRUE(arena.Owns(p));
        if (!blocks.empty())
        {
            // Forward, each after the whole of the one before.
            EXPECT_GE(p, blocks.back() + sizes[blocks.size() - 1]);
            // Alignment and bookkeeping may cost less than 64 bytes between two blocks.
            EXPECT_LT(p, blocks.back() + sizes[blocks.size() - 1] + 64);
        }
        blocks.push_back(p);
    }
    EXPECT_EQ(arena.GetSlabCount(), 1u);
    const u64 live = arena.GetLiveBytes();

    arena.Free(blocks[2]);
    EXPECT_LT(arena.GetLiveBytes(), live);
    // Another size class does not take the freed block; its own class does (2,300 and 2,290
    // round to the same 16 bytes).
    void* other = arena.Alloc(4000, 16);
    EXPECT_NE(other, blocks[2]);
    // 2300 and 2290 both round up to 2304. The block is in use again afterwards, so the loop below
    // frees it exactly once.
    EXPECT_EQ(arena.Alloc(2290, 16), blocks[2]);
    arena.Free(other);
    for (u8* p : blocks)
        arena.Free(p);
    EXPECT_EQ(arena.GetLiveBytes(), 0u);
    arena.Free(nullptr);
}

TEST(SlabArenaTest, MixedSizesOverManySlabsNeverOverlap)
{
    qCSlabArena arena;
    std::vector<SArenaBlock> live;
    u32 seed = 7;
    u64 handed = 0;
    for (u32 round = 0; round < 6000; ++round)
    {
        const u32 r = NextArenaRandom(seed);
        if (!live.empty() && r % 3 == 0)
        {
            const size_t at = NextArenaRandom(seed) % live.size();
            ASSERT_TRUE(ArenaBlockIntact(live[at])) << "block " << at;
            arena.Free(live[at].m_pBytes);
            // Fills the gap with the last entry, which avoids shifting the rest; order does not
            // matter here.
            live[at] = live.back();
            live.pop_back();
            continue;
        }
        // Mostly component sizes, some near the largest slab block, some for the heap.
        u64 size = 1 + NextArenaRandom(seed) % 3000;
        if (r % 17 == 0)
            size = qCSlabArena::kLargestBlock - NextArenaRandom(seed) % 64;
        // Comes after the test for 17, so a number divisible by both goes to the heap. The sizes
        // run from one byte over the limit to 100 over.
        if (r % 97 == 0)
            size = qCSlabArena::kLargestBlock + 1 + NextArenaRandom(seed) % 100;
        // The fill is the low byte of the round, so blocks from successive rounds carry different
        // values.
        SArenaBlock b{static_cast<u8*>(arena.Alloc(size, 16)), size, u8(round)};
        ASSERT_NE(b.m_pBytes, nullptr);
        // Clears the low address bits to find the slab start, which relies on slabs being aligned
        // to their own size and that size being a power of two.
        const std::uintptr_t slab = ArenaAddress(b.m_pBytes) & ~std::uintptr_t(qCSlabArena::kSlabSize - 1);
        if (size <= qCSlabArena::kLargestBlock)
        {
            ASSERT_TRUE(arena.Owns(b.m_pBytes));
            // Never across a slab's end.
            EXPECT_LE(ArenaAddress(b.m_pBytes) + size, slab + qCSlabArena::kSlabSize);
        }
        else
            EXPECT_FALSE(arena.Owns(b.m_pBytes));
        FillArenaBlock(b);
        live.push_back(b);
        handed += size;
    }
    EXPECT_GT(arena.GetSlabCount(), 3u);
    for (const SArenaBlock& b : live)
    {
        EXPECT_TRUE(ArenaBlockIntact(b));
        arena.Free(b.m_pBytes);
    }
    EXPECT_EQ(arena.GetLiveBytes(), 0u);
}

TEST(SlabArenaTest, WideAlignmentsAndTheHeapOnlyArenaUseTheHeap)
{
    qCSlabArena arena;
    // The size would fit a slab easily; the alignment of 64 alone sends it to the heap.
    void* wide = arena.Alloc(100, 64);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(ArenaAddress(wide) % 64, 0u);
    EXPECT_FALSE(arena.Owns(wide));
    arena.Free(wide);

    // With false the arena makes no slabs: 1984 bytes, served from a slab in the first test, now
    // come from the heap.
    qCSlabArena heapOnly(false);
    void* p = heapOnly.Alloc(1984, 16);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 1984);
    EXPECT_FALSE(heapOnly.Owns(p));
    EXPECT_EQ(heapOnly.GetSlabCount(), 0u);
    heapOnly.Free(p);
}

// Four threads share one arena but keep their own blocks, random state and failure count. Sizes of
// 8 to 2007 bytes make them compete for the same slabs.
TEST(SlabArenaTest, ThreadsAllocatingAndFreeingTogetherKeepTheirBlocks)
{
    qCSlabArena arena;
    std::vector<std::thread> threads;
    // Sized before the threads start, so the elements they refer to never move.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&arena, &failures, t] {
            u32 seed = 100u + u32(t);
            std::vector<SArenaBlock> mine;
            for (int i = 0; i < 3000; ++i)
            {
                if (!mine.empty() && NextArenaRandom(seed) % 2 == 0)
                {
                    failures[size_t(t)] += ArenaBlockIntact(mine.back()) ? 0 : 1;
                    arena.Free(mine.back().m_pBytes);
                    mine.pop_back();
                    continue;
                }
                const u64 size = 8 + NextArenaRandom(seed) % 2000;
                SArenaBlock b{static_cast<u8*>(arena.Alloc(size, 16)), size, u8(t * 50 + i)};
                FillArenaBlock(b);
                mine.push_back(b);
            }
            for (const SArenaBlock& b : mine)
            {
                failures[size_t(t)] += ArenaBlockIntact(b) ? 0 : 1;
                arena.Free(b.m_pBytes);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    EXPECT_EQ(arena.GetLiveBytes(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(SlabArenaDeathTest, TheAddressSanitizerSeesOverflowsAndUsesAfterRelease)
{
    qCSlabArena arena;
    // Volatile keeps the compiler from dropping writes whose result is never read.
    auto* p = static_cast<volatile u8*>(arena.Alloc(40, 16));
    p[39] = 1;
    // Byte 40 is the first past the request, yet it lies in memory the slab still holds. Only the
    // arena's own poisoning makes the write fatal, hence the expected message. The write runs in a
    // child process and leaves this arena unchanged.
    EXPECT_DEATH(p[40] = 1, "use-after-poison");
    arena.Free(const_cast<u8*>(p));
    EXPECT_DEATH(p[0] = 1, "use-after-poison");
}
#endif
