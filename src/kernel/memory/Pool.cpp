#include "kernel/memory/Pool.h"

#include "kernel/system/StartHook.h"
#include "kernel/memory/MemoryManager.h"
#include "platform/AlignedHeap.h"

#include <cstring>
#include <mutex>

namespace
{
// Constant-initialised, so containers built by any static initialiser find them ready, and never
// destroyed, so static destructors can still give items back at exit.
constinit qSFixedSizePool gPools[qSFixedSizePool::kPoolCount] = {};
constinit std::mutex gPoolsLock;
constinit bool gPoolsActive = false;

void* LoadLink(const void* at)
{
    void* link;
    std::memcpy(&link, at, sizeof(link)); // items need not be pointer-aligned
    return link;
}

void StoreLink(void* at, void* link)
{
    std::memcpy(at, &link, sizeof(link));
}

// Takes the shared lock when the pool asks for it.
class PoolGuard
{
public:
    explicit PoolGuard(bool locked) : m_bLocked(locked)
    {
        if (m_bLocked)
            gPoolsLock.lock();
    }
    ~PoolGuard()
    {
        if (m_bLocked)
            gPoolsLock.unlock();
    }
    PoolGuard(const PoolGuard&) = delete;
    PoolGuard& operator=(const PoolGuard&) = delete;

private:
    bool m_bLocked;
};

void PoolsHook(bool start)
{
    if (start)
        EnableSmallObjectPools();
    else
        DisableSmallObjectPools();
}

qSInitHook gPoolsHook(PoolsHook, 10000);
} // namespace

void EnableSmallObjectPools()
{
    std::lock_guard<std::mutex> lock(gPoolsLock);
    for (qSFixedSizePool& pool : gPools)
        pool.m_bThreadSafe = true;
    gPoolsActive = true;
}

void DisableSmallObjectPools()
{
    std::lock_guard<std::mutex> lock(gPoolsLock);
    // Static containers may still hold items and give them back during static destruction, so
    // only pools whose items are all back lose their blocks; every slot keeps its size, so a
    // handle that still points at it stays valid.
    for (qSFixedSizePool& pool : gPools)
    {
        if (pool.IsUsed() && pool.m_uFreeCount == pool.m_uTotalCount)
            pool.Purge();
    }
    gPoolsActive = false;
}

u32 qSFixedSizePool::ItemsPerBlock(u32 itemSize)
{
    const u32 n = itemSize ? 1024 / itemSize : 256;
    return n <= 16 ? 16 : (n >= 256 ? 256 : n);
}

u64 qSFixedSizePool::BlockBytes(u32 itemSize)
{
    return u64(ItemsPerBlock(itemSize)) * itemSize + kBlockOverhead;
}

u8* qSFixedSizePool::FirstItem(void* block)
{
    return static_cast<u8*>(block) + (AlignUp(reinterpret_cast<std::uintptr_t>(block) + 16, 32) -
                                      reinterpret_cast<std::uintptr_t>(block));
}

void qSFixedSizePool::AddBlock()
{
    const u32 n = ItemsPerBlock();
    const u64 bytes = BlockBytes();
    void* block = qAlignedAlloc(bytes, 4);
    if (!block)
        qFatalOutOfMemory(bytes, 4);
    u8* first = FirstItem(block);
    StoreLink(block, m_pBlocks);
    StoreLink(static_cast<u8*>(block) + sizeof(void*), first);
    m_pBlocks = block;
    // Each item points at the one before it and the first at the old head, so a new block hands
    // out its items from the highest address down.
    void* previous = m_pFree;
    for (u32 i = 0; i < n; ++i)
    {
        u8* item = first + u64(i) * m_uItemSize;
        StoreLink(item, previous);
        previous = item;
    }
    m_pFree = previous;
    m_uFreeCount += n;
    m_uTotalCount += n;
    ++m_uBlockCount;
}

void* qSFixedSizePool::Alloc()
{
    if (m_uItemSize < sizeof(void*)) // an unclaimed slot: it has no item size to cut blocks by
        return nullptr;
    PoolGuard guard(m_bThreadSafe);
    if (m_uFreeCount == 0)
        AddBlock();
    void* item = m_pFree;
    m_pFree = LoadLink(item);
    --m_uFreeCount;
    return item;
}

void qSFixedSizePool::Free(void* item)
{
    if (!item)
        return;
    PoolGuard guard(m_bThreadSafe);
    StoreLink(item, m_pFree);
    m_pFree = item;
    ++m_uFreeCount;
}

void qSFixedSizePool::Purge()
{
    void* block = m_pBlocks;
    while (block)
    {
        void* next = LoadLink(block);
        qAlignedFree(block);
        block = next;
    }
    m_pBlocks = nullptr;
    m_pFree = nullptr;
    m_uFreeCount = 0;
    m_uTotalCount = 0;
    m_uBlockCount = 0;
}

qSFixedSizePool* GetFixedSizePool(u32 itemSize)
{
    if (itemSize < sizeof(void*))
        itemSize = sizeof(void*);
    std::lock_guard<std::mutex> lock(gPoolsLock);
    for (qSFixedSizePool& pool : gPools)
    {
        if (pool.m_uItemSize == itemSize)
            return &pool;
        if (pool.m_uItemSize == 0)
        {
            pool.m_uItemSize = itemSize;
            return &pool;
        }
    }
    return nullptr;
}

bool ArePoolsActive()
{
    std::lock_guard<std::mutex> lock(gPoolsLock);
    return gPoolsActive;
}
