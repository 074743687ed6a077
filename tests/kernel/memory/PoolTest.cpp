/*
 * Checks pools that cut blocks into items of one size and keep the free ones in a linked list.
 * Tests that look at exact counts use a private pool, while those for slot lookup, threads and
 * shutdown go through the process-wide table and ask for unusual sizes, so that other users of the
 * table do not disturb them. The last tests cover the typed handle that finds or claims a pool for
 * its node type.
 */
#include "kernel/memory/Pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace
{
std::uintptr_t Address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// A pool of its own, outside the global table, emptied at the end of the test.
struct LocalPool : qSFixedSizePool
{
    explicit LocalPool(u32 itemSize) { m_uItemSize = itemSize; }
    // Purge gives back whole blocks even with items still out, so a test may end without freeing
    // each item.
    ~LocalPool() { Purge(); }
};
} // namespace

TEST(FixedSizePoolTest, BlockGeometry)
{
    struct Case
    {
        u32 itemSize, items;
        u64 bytes;
    };
    // The counts fit 1024 / size held between 16 and 256: 8 gives 128, 2 would give 512 and gets
    // 256, 100 would give 10 and gets 16. The bytes are items times size plus 56, as in 16 * 100 +
    // 56 = 1656.
    for (const Case& c : {Case{8, 128, 1080}, Case{100, 16, 1656}, Case{2, 256, 568}, Case{1024, 16, 16440},
                          Case{4, 256, 1080}, Case{64, 16, 1080}, Case{63, 16, 1064}, Case{5000, 16, 80056}})
    {
        EXPECT_EQ(qSFixedSizePool::ItemsPerBlock(c.itemSize), c.items) << c.itemSize;
        EXPECT_EQ(qSFixedSizePool::BlockBytes(c.itemSize), c.bytes) << c.itemSize;
    }
}

// Items per block for size 8 are 128, so the loop uses up exactly one block and the next request
// must add a second.
TEST(FixedSizePoolTest, NewBlockHandsOutItemsFromTheTopAndGrowsWhenEmpty)
{
    LocalPool pool(8);
    std::vector<void*> items;
    for (int i = 0; i < 128; ++i)
        items.push_back(pool.Alloc());
    EXPECT_EQ(pool.m_uBlockCount, 1u);
    EXPECT_EQ(pool.m_uFreeCount, 0u);
    EXPECT_EQ(pool.m_uTotalCount, 128u);

    // The first item is the block + 16 rounded up to 32; items come from the highest address down.
    void* block = pool.m_pBlocks;
    u8* first = qSFixedSizePool::FirstItem(block);
    EXPECT_EQ(Address(first) % 32, 0u);
    EXPECT_GE(Address(first), Address(block) + 16);
    // The start is at most 47 bytes into the block, which the 56 extra bytes of BlockBytes cover.
    EXPECT_LT(Address(first), Address(block) + 48);
    for (u32 i = 0; i < 128; ++i)
        EXPECT_EQ(items[i], pool.ItemAddress(block, 127 - i)) << i;

    void* extra = pool.Alloc();
    EXPECT_EQ(pool.m_uBlockCount, 2u);
    // The new block brings 128 items and one is handed out at once.
    EXPECT_EQ(pool.m_uFreeCount, 127u);
    EXPECT_EQ(pool.m_uTotalCount, 256u);
    // The newest block stands at the head of the block list.
    EXPECT_NE(pool.m_pBlocks, block);

    pool.Free(extra);
    EXPECT_EQ(pool.m_uFreeCount, 128u);
    EXPECT_EQ(pool.Alloc(), extra); // freed and taken again at once: the same item
}

TEST(FixedSizePoolTest, ItemsOfOddSizesDoNotOverlapAndSurviveReuse)
{
    // Sizes that are not multiples of 8 keep their free-list links at unaligned addresses.
    for (u32 itemSize : {8u, 12u, 13u, 100u, 1024u})
    {
        LocalPool pool(itemSize);
        std::vector<u8*> items;
        // Three full blocks and one item more, which forces a fourth block.
        for (u32 i = 0; i < 3 * qSFixedSizePool::ItemsPerBlock(itemSize) + 1; ++i)
        {
            u8* item = static_cast<u8*>(pool.Alloc());
            // Each item is filled over its whole size with its own number, so an overlap with a
            // neighbour changes a byte.
            std::memset(item, static_cast<int>(i & 0xFF), itemSize);
            items.push_back(item);
        }
        EXPECT_EQ(pool.m_uBlockCount, 4u);
        // Every second item is freed. The list links now written into those must not spill into
        // the odd ones, which are still held and checked next.
        for (size_t i = 0; i < items.size(); i += 2)
            pool.Free(items[i]);
        for (size_t i = 1; i < items.size(); i += 2)
            for (u32 b = 0; b < itemSize; ++b)
                ASSERT_EQ(items[i][b], static_cast<u8>(i & 0xFF)) << itemSize << " item " << i;
        std::set<u8*> distinct(items.begin(), items.end());
        EXPECT_EQ(distinct.size(), items.size());
    }
}

TEST(FixedSizePoolTest, PurgeKeepsTheItemSize)
{
    LocalPool pool(24);
    // The item is left out on purpose: Purge does not wait for items to come back.
    pool.Alloc();
    pool.Purge();
    EXPECT_EQ(pool.m_pBlocks, nullptr);
    EXPECT_EQ(pool.m_pFree, nullptr);
    EXPECT_EQ(pool.m_uFreeCount + pool.m_uTotalCount + pool.m_uBlockCount, 0u);
    EXPECT_EQ(pool.m_uItemSize, 24u);
    EXPECT_NE(pool.Alloc(), nullptr); // usable again
}

TEST(FixedSizePoolTest, TableKeepsOneSlotPerSize)
{
    // Sizes that no other code of the engine asks for.
    qSFixedSizePool* a = GetFixedSizePool(4011);
    qSFixedSizePool* b = GetFixedSizePool(4012);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Holds only while both sizes are first requested here, one right after the other. Another
    // test using 4011 or 4012 would break it.
    EXPECT_EQ(b, a + 1); // slots are claimed in order of first request
    EXPECT_EQ(GetFixedSizePool(4011), a);
    EXPECT_EQ(a->m_uItemSize, 4011u);
    EXPECT_TRUE(a->m_bThreadSafe);
    // A free item holds a pointer: smaller sizes share the 8-byte pool.
    EXPECT_EQ(GetFixedSizePool(2), GetFixedSizePool(8));
    EXPECT_EQ(GetFixedSizePool(2)->m_uItemSize, 8u);
}

TEST(FixedSizePoolTest, UnclaimedSlotHandsOutNothing)
{
    // An item size of 0 marks a slot nobody has claimed, and Alloc must return null without making
    // a block.
    LocalPool pool(0);
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.m_uBlockCount, 0u);
}

// Each thread marks its items with its own number and checks the marks before giving them back. If
// two threads ever held the same item, one would find the other's mark.
TEST(FixedSizePoolTest, ConcurrentAllocAndFreeNeverShareAnItem)
{
    qSFixedSizePool* pool = GetFixedSizePool(4013);
    ASSERT_NE(pool, nullptr);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([pool, t, &failures] {
            std::vector<u8*> held;
            for (int round = 0; round < kRounds; ++round)
            {
                u8* item = static_cast<u8*>(pool->Alloc());
                // Skips the first 8 bytes, where a free item keeps its list link, and marks bytes
                // 8 to 71.
                std::memset(item + 8, t + 1, 64);
                held.push_back(item);
                if (held.size() == 16)
                {
                    for (u8* h : held)
                    {
                        // Looks at both ends of the marked range, before the Free below, since
                        // after it another thread may own the item.
                        if (h[8] != t + 1 || h[71] != t + 1)
                            ++failures[t];
                        pool->Free(h);
                    }
                    held.clear();
                }
            }
            // 2,000 rounds are 125 full batches of 16, so items remain here only if the constants
            // change.
            for (u8* h : held)
                pool->Free(h);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << t;
    EXPECT_EQ(pool->m_uFreeCount, pool->m_uTotalCount);
}

TEST(FixedSizePoolTest, StopFreesOnlyPoolsWhoseItemsAreAllBack)
{
    // The switch is global. It is noted here and turned on again at the end, so later tests find
    // the pools as they were.
    const bool wasActive = ArePoolsActive();
    qSFixedSizePool* held = GetFixedSizePool(4014);
    qSFixedSizePool* returned = GetFixedSizePool(4015);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(returned, nullptr);
    // One item stays out across the stop, while the other pool has its only item back before it.
    u8* kept = static_cast<u8*>(held->Alloc());
    returned->Free(returned->Alloc());

    EnableSmallObjectPools();
    EXPECT_TRUE(ArePoolsActive());
    DisableSmallObjectPools();
    EXPECT_FALSE(ArePoolsActive());

    // All items back: blocks freed, the slot keeps its size for the handles that point at it.
    EXPECT_EQ(returned->m_uBlockCount, 0u);
    EXPECT_EQ(returned->m_uTotalCount, 0u);
    EXPECT_EQ(returned->m_uItemSize, 4015u);
    EXPECT_EQ(GetFixedSizePool(4015), returned);
    // An item still out (a static container at exit): its block stays, so giving it back is safe.
    EXPECT_EQ(held->m_uBlockCount, 1u);
    // Writes the whole item to show that its memory is still there after the stop.
    std::memset(kept, 0x5A, 4014);
    held->Free(kept);
    EXPECT_EQ(held->m_uFreeCount, held->m_uTotalCount);
    // Pools still serve after the stop.
    void* again = returned->Alloc();
    EXPECT_NE(again, nullptr);
    returned->Free(again);

    if (wasActive)
        EnableSmallObjectPools();
}

namespace
{
struct PooledNode
{
    PooledNode* next;
    PooledNode* previous;
    u64 payload[3];
};
} // namespace

// A default handle knows its item size at once but looks up its pool only on the first Alloc.
TEST(NodePoolTest, FindsItsPoolOnFirstUseAndClearsNodes)
{
    qCTNodePool<PooledNode> handle;
    EXPECT_EQ(handle.GetPool(), nullptr);
    EXPECT_EQ(handle.GetItemSize(), sizeof(PooledNode));

    void* raw = handle.Alloc();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(handle.GetPool(), GetFixedSizePool(sizeof(PooledNode)));
    // Dirties the item before it is freed. AllocNode then gets the same memory back, so zero
    // fields prove that it clears the node.
    std::memset(raw, 0xFF, sizeof(PooledNode));
    handle.Free(raw);

    PooledNode* node = handle.AllocNode();
    EXPECT_EQ(static_cast<void*>(node), raw); // the freed item comes back first
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->previous, nullptr);
    EXPECT_EQ(node->payload[0] | node->payload[1] | node->payload[2], 0u);
    handle.Free(node);
}

TEST(NodePoolTest, BoundHandleUsesItsPoolAndClaimsAnEmptySize)
{
    qSFixedSizePool* pool = GetFixedSizePool(4016);
    qCTNodePool<PooledNode> bound(pool);
    // A handle bound to a claimed pool takes that pool's item size and not the size of its node
    // type.
    EXPECT_EQ(bound.GetItemSize(), 4016u);
    void* item = bound.Alloc();
    EXPECT_EQ(bound.GetPool(), pool);
    bound.Free(item);

    qSFixedSizePool empty{};
    // The zeroed pool has no item size yet, so binding the handle gives it that of the node.
    qCTNodePool<PooledNode> claiming(&empty);
    EXPECT_EQ(empty.m_uItemSize, sizeof(PooledNode));
    claiming.Free(claiming.Alloc());
    // This is the plain struct, so it is purged by hand, where LocalPool does it in its
    // destructor.
    empty.Purge();
}
