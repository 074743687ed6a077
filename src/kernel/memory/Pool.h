// Fixed-size pools: a table of 64 global pools, one per item size. A pool hands out items from
// blocks it allocates on demand and keeps freed items on a free list; blocks are only given back
// by the pools' stop hook at shutdown. One shared lock guards every pool.
#pragma once

#include "platform/Types.h"

#include <new>

struct qSFixedSizePool
{
    static constexpr u32 kPoolCount = 64;
    static constexpr u32 kBlockOverhead = 56;

    void* m_pBlocks = nullptr;  // most recent block first, linked through each block's first word
    void* m_pFree = nullptr;    // free items, linked through their first 8 bytes
    u32 m_uFreeCount = 0;
    u32 m_uTotalCount = 0;
    u32 m_uBlockCount = 0;
    u32 m_uItemSize = 0;        // 0 marks a free table slot
    bool m_bThreadSafe = true;  // Alloc and Free take the shared lock

    // One item, contents undefined; null only for an unclaimed slot (item size below 8). An
    // exhausted heap ends the program.
    void* Alloc();
    // Puts an item of this pool back on the free list (null is ignored).
    void Free(void* item);
    // Frees every block and empties the lists and counts; the item size stays.
    void Purge();

    // Items per block: 1024 / item size clamped to 16..256.
    static u32 ItemsPerBlock(u32 itemSize);
    // n x item size + 56.
    static u64 BlockBytes(u32 itemSize);
    u32 ItemsPerBlock() const { return ItemsPerBlock(m_uItemSize); }
    u64 BlockBytes() const { return BlockBytes(m_uItemSize); }
    // The first item sits at the block address + 16 rounded up to a multiple of 32.
    static u8* FirstItem(void* block);
    u8* ItemAddress(void* block, u32 index) const { return FirstItem(block) + u64(index) * m_uItemSize; }
    bool IsUsed() const { return m_uItemSize != 0; }

private:
    void AddBlock();
};

// The pool for that item size, claiming a free slot for a size asked for the first time. Sizes
// below 8 share the 8-byte pool (a free item holds a pointer). Null only when all 64 slots are
// taken by other sizes.
qSFixedSizePool* GetFixedSizePool(u32 itemSize);

// True between the pools' start and stop hooks.
bool ArePoolsActive();

// The pools' start and stop work (the callbacks of their hook at priority 10000). Disabling only
// frees the blocks of pools whose items are all back: static containers may still give items
// back during static destruction.
void EnableSmallObjectPools();
void DisableSmallObjectPools();

// A container's handle on its pool: found on the first allocation.
template <class T>
class qCTNodePool
{
    // Items sit at item-size steps from a 32-byte aligned first item.
    static_assert(alignof(T) <= 32, "pooled items are at most 32-byte aligned");

public:
    explicit qCTNodePool(u32 itemSize = sizeof(T)) : m_uItemSize(itemSize) {}
    // Bound to a given pool; a pool whose item size is still 0 takes the handle's.
    explicit qCTNodePool(qSFixedSizePool* pool) : m_pPool(pool), m_uItemSize(pool ? pool->m_uItemSize : u32(sizeof(T)))
    {
        if (pool && pool->m_uItemSize == 0)
        {
            m_uItemSize = sizeof(T);
            pool->m_uItemSize = m_uItemSize;
        }
    }

    // An uninitialised item; null only when the pool table is full.
    void* Alloc()
    {
        if (!m_pPool)
            m_pPool = GetFixedSizePool(m_uItemSize);
        return m_pPool ? m_pPool->Alloc() : nullptr;
    }

    // An item holding a value-initialised T (links and fields cleared).
    T* AllocNode()
    {
        void* item = Alloc();
        return item ? ::new (item) T() : nullptr;
    }

    void Free(void* item)
    {
        if (item && m_pPool)
            m_pPool->Free(item);
    }

    qSFixedSizePool* GetPool() const { return m_pPool; }
    u32 GetItemSize() const { return m_uItemSize; }

private:
    qSFixedSizePool* m_pPool = nullptr;
    u32 m_uItemSize;
};
