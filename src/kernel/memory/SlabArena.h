// An arena for objects a frame walks one after the other (entities and their components). Blocks
// are cut in request order from 2 MiB slabs mapped on their own and offered to the kernel as huge
// pages, so what is made together lies together and a walk over thousands of objects touches few
// pages (each object a page of its own would miss the TLB at every object). Freed blocks go on a
// free list per 16-byte size class and serve the next request of their class; slabs are only
// unmapped with the arena.
//
// Each slab block is preceded by a 16-byte header giving its size. Blocks above 64 KiB, alignments above 16 and requests the system refuses a slab for go to the
// aligned heap; Free tells the two apart by address, so a heap block given to Free is released
// correctly too. Thread-safe (one lock).
//
// Under the address sanitizer each block is followed by a 16-byte red zone and free space is
// poisoned, so overflows and uses after release are still reported.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <mutex>
#include <new>

class qCSlabArena
{
public:
    static constexpr u64 kSlabSize = u64(2) << 20;
    static constexpr u64 kGranule = 16;
    static constexpr u64 kLargestBlock = u64(64) << 10;

    // useSlabs false: every block comes from the aligned heap (what the sanitized builds' entity
    // arena does, so the sanitizers keep their full view of those objects).
    explicit qCSlabArena(bool useSlabs = true);
    ~qCSlabArena();
    qCSlabArena(const qCSlabArena&) = delete;
    qCSlabArena& operator=(const qCSlabArena&) = delete;

    // Null only when the heap too is exhausted.
    void* Alloc(u64 size, u64 alignment);
    // Any block of Alloc (null is ignored).
    void Free(void* block);
    bool Owns(const void* block) const;

    u32 GetSlabCount() const;
    // Bytes handed out from slabs and not freed.
    u64 GetLiveBytes() const;

private:
    struct SFreeBlock
    {
        SFreeBlock* m_pNext;
    };
    // A slab block starts with a granule holding its size in bytes, header included.
    static constexpr u32 kClassCount = u32(kLargestBlock / kGranule) + 2;

    static u64 BlockBytes(u64 size);
    bool OwnsLocked(const void* block) const;
    bool AddSlab();

    mutable std::mutex m_oLock;
    bool m_bUseSlabs;
    // Slab bases, sorted by address.
    u8** m_ppSlabs = nullptr;
    u32 m_uSlabCount = 0;
    u32 m_uSlabCapacity = 0;
    u8* m_pCursor = nullptr;
    u8* m_pEnd = nullptr;
    u64 m_uLiveBytes = 0;
    SFreeBlock* m_apFree[kClassCount] = {};
};

// The arena of entities and their components, for the whole process (never destroyed).
qCSlabArena& GetEntityArena();

// A base for the runtime parts components make for themselves (value pickers, queries): they
// join the entity arena next to the parts made just before them.
struct qSEntityArenaObject
{
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* block);
    static void operator delete(void* block, std::align_val_t alignment);
};
