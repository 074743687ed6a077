/*
 * Serves entity memory by trying the free list of the block's size class, then the cursor in the
 * current slab, then a new slab, and last the aligned heap. Free decides from the address alone
 * whether a block came from a slab or the heap, so both kinds come back through one call. One
 * mutex covers the free lists, cursor, slab table and live count, while the heap calls run outside
 * it. The class operators at the end lead objects into a process-wide arena built on first use.
 */
#include "kernel/memory/SlabArena.h"

#include "kernel/memory/MemoryManager.h"
#include "platform/AlignedHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sanitizer/asan_interface.h>

#if defined(__SANITIZE_ADDRESS__)
#define Q_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested rather than joined with &&, because a preprocessor without __has_feature could not parse
// the call.
#define Q_ARENA_ASAN 1
#endif
#endif

namespace
{
#if defined(Q_ARENA_ASAN)
constexpr u64 kRedZone = 16;
constexpr bool kHeapOnlyEntityArena = true;
#else
constexpr u64 kRedZone = 0;
constexpr bool kHeapOnlyEntityArena = false;
#endif

// A slab aligned on its own size, so the kernel can back it with one huge page.
u8* MapSlab()
{
    return static_cast<u8*>(qMapAlignedPages(qCSlabArena::kSlabSize));
}
} // namespace

qCSlabArena::qCSlabArena(bool useSlabs) : m_bUseSlabs(useSlabs)
{
}

qCSlabArena::~qCSlabArena()
{
    for (u32 i = 0; i < m_uSlabCount; ++i)
    {
        // Poisoning outlives the mapping, so it is lifted first; otherwise later memory at the
        // same address would be reported.
        ASAN_UNPOISON_MEMORY_REGION(m_ppSlabs[i], kSlabSize);
        qUnmapAlignedPages(m_ppSlabs[i], kSlabSize);
    }
    std::free(m_ppSlabs);
}

// Whole footprint of a block: header, payload rounded up to 16, red zone. Without a red zone, 100
// bytes give 112 + 16 = 128, hence class 128 / 16 - 1 = 7. A zero size still takes one payload
// granule.
u64 qCSlabArena::BlockBytes(u64 size)
{
    const u64 bytes = size == 0 ? kGranule : (size + kGranule - 1) & ~(kGranule - 1);
    return kGranule + bytes + kRedZone;
}

// Expects m_oLock to be held. The table grows before the slab is mapped, so a failed realloc
// leaves no mapping without an entry to record it.
bool qCSlabArena::AddSlab()
{
    if (m_uSlabCount == m_uSlabCapacity)
    {
        const u32 capacity = m_uSlabCapacity ? m_uSlabCapacity * 2 : 16;
        void* grown = std::realloc(m_ppSlabs, sizeof(u8*) * capacity);
        if (!grown)
            return false;
        m_ppSlabs = static_cast<u8**>(grown);
        m_uSlabCapacity = capacity;
    }
    u8* slab = MapSlab();
    if (!slab)
        return false;
    ASAN_POISON_MEMORY_REGION(slab, kSlabSize);
    // What is left of the current slab serves its size class later.
    const u64 rest = u64(m_pEnd - m_pCursor);
    // Block sizes are multiples of 16, so the tail is one too and fits its class exactly: 96 bytes
    // go to class 5. It is shorter than the request that did not fit, which keeps the index inside
    // m_apFree.
    if (m_pCursor && rest >= BlockBytes(1))
    {
        auto* block = reinterpret_cast<SFreeBlock*>(m_pCursor);
        const u32 cls = u32(rest / kGranule) - 1;
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(SFreeBlock));
        block->m_pNext = m_apFree[cls];
        ASAN_POISON_MEMORY_REGION(block, sizeof(SFreeBlock));
        m_apFree[cls] = block;
    }
    // Insertion by address keeps the order that the binary search in OwnsLocked relies on.
    u32 at = m_uSlabCount;
    while (at > 0 && m_ppSlabs[at - 1] > slab)
    {
        m_ppSlabs[at] = m_ppSlabs[at - 1];
        --at;
    }
    m_ppSlabs[at] = slab;
    ++m_uSlabCount;
    m_pCursor = slab;
    m_pEnd = slab + kSlabSize;
    return true;
}

void* qCSlabArena::Alloc(u64 size, u64 alignment)
{
    if (m_bUseSlabs && alignment <= kGranule && size <= kLargestBlock)
    {
        const u64 bytes = BlockBytes(size);
        const u32 cls = u32(bytes / kGranule) - 1;
        std::lock_guard<std::mutex> lock(m_oLock);
        u8* block = nullptr;
        if (SFreeBlock* free = m_apFree[cls])
        {
            ASAN_UNPOISON_MEMORY_REGION(free, sizeof(SFreeBlock));
            m_apFree[cls] = free->m_pNext;
            block = reinterpret_cast<u8*>(free);
        }
        else if (u64(m_pEnd - m_pCursor) >= bytes || AddSlab())
        {
            block = m_pCursor;
            m_pCursor += bytes;
        }
        else
        {
            // The system gives no more slabs: the heap serves from now on.
            m_bUseSlabs = false;
        }
        if (block)
        {
            // The header stays poisoned but while Free reads it.
            ASAN_UNPOISON_MEMORY_REGION(block, kGranule);
            *reinterpret_cast<u64*>(block) = bytes;
            ASAN_POISON_MEMORY_REGION(block, kGranule);
            // Only the requested bytes open up: for 100, the 12 bytes of rounding stay poisoned
            // along with the red zone.
            ASAN_UNPOISON_MEMORY_REGION(block + kGranule, size);
            m_uLiveBytes += bytes;
            return block + kGranule;
        }
    }
    return qAlignedAlloc(size, alignment);
}

// Expects m_oLock to be held. Slabs are aligned on their 2 MiB size, so masking an address gives
// its only possible base: 0x40210010 gives 0x40200000, which is then looked up.
bool qCSlabArena::OwnsLocked(const void* block) const
{
    const auto* base = reinterpret_cast<const u8*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabSize - 1));
    u32 lo = 0, hi = m_uSlabCount;
    while (lo < hi)
    {
        const u32 mid = (lo + hi) / 2;
        if (m_ppSlabs[mid] < base)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < m_uSlabCount && m_ppSlabs[lo] == base;
}

bool qCSlabArena::Owns(const void* block) const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return OwnsLocked(block);
}

void qCSlabArena::Free(void* block)
{
    if (!block)
        return;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        if (OwnsLocked(block))
        {
            u8* start = static_cast<u8*>(block) - kGranule;
            ASAN_UNPOISON_MEMORY_REGION(start, kGranule);
            // Read before the link is stored, since m_pNext overwrites the header.
            const u64 bytes = *reinterpret_cast<const u64*>(start);
            const u32 cls = u32(bytes / kGranule) - 1;
            auto* free = reinterpret_cast<SFreeBlock*>(start);
            ASAN_POISON_MEMORY_REGION(start, bytes);
            ASAN_UNPOISON_MEMORY_REGION(free, sizeof(SFreeBlock));
            free->m_pNext = m_apFree[cls];
            ASAN_POISON_MEMORY_REGION(free, sizeof(SFreeBlock));
            m_apFree[cls] = free;
            m_uLiveBytes -= bytes;
            return;
        }
    }
    qAlignedFree(block);
}

u32 qCSlabArena::GetSlabCount() const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return m_uSlabCount;
}

// Counts whole blocks, so header, rounding and red zone are included.
u64 qCSlabArena::GetLiveBytes() const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return m_uLiveBytes;
}

qCSlabArena& GetEntityArena()
{
    // Built in place and never destroyed: entities may still be released by static destructors.
    // Q_ENTITY_ARENA=heap keeps entities on the heap (for heap tools, and to compare).
    alignas(qCSlabArena) static unsigned char storage[sizeof(qCSlabArena)];
    static qCSlabArena* const arena = [] {
        const char* mode = std::getenv("Q_ENTITY_ARENA");
        const bool heap = kHeapOnlyEntityArena || (mode && std::strcmp(mode, "heap") == 0);
        return ::new (storage) qCSlabArena(!heap);
    }();
    return *arena;
}

void* qSEntityArenaObject::operator new(std::size_t size)
{
    void* block = GetEntityArena().Alloc(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    if (!block)
        qFatalOutOfMemory(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return block;
}

void* qSEntityArenaObject::operator new(std::size_t size, std::align_val_t alignment)
{
    void* block = GetEntityArena().Alloc(size, u64(alignment));
    if (!block)
        qFatalOutOfMemory(size, u64(alignment));
    return block;
}

void qSEntityArenaObject::operator delete(void* block)
{
    GetEntityArena().Free(block);
}

// The alignment is not needed, as Free finds the block's origin from its address.
void qSEntityArenaObject::operator delete(void* block, std::align_val_t)
{
    GetEntityArena().Free(block);
}
