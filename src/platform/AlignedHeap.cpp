#include "platform/AlignedHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace
{
// Stored immediately before the user block.
struct BlockHeader
{
    u64 size;
    u64 offset; // from the raw allocation to the user block
};

constexpr u64 kHeaderSize = sizeof(BlockHeader);
// What malloc guarantees on x86-64 glibc.
constexpr u64 kMallocAlignment = 16;
static_assert(kHeaderSize == kMallocAlignment, "the header keeps malloc blocks aligned");

BlockHeader* HeaderOf(const void* block)
{
    return reinterpret_cast<BlockHeader*>(const_cast<u8*>(static_cast<const u8*>(block)) - kHeaderSize);
}
} // namespace

void* qAlignedAlloc(u64 size, u64 alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (alignment <= kMallocAlignment)
    {
        // malloc's own alignment suffices: the header keeps the block at a fixed offset, so
        // realloc can later move or grow it in place.
        if (size > ~u64(0) - kHeaderSize)
            return nullptr;
        void* raw = std::malloc(kHeaderSize + size);
        if (!raw)
            return nullptr;
        BlockHeader* header = static_cast<BlockHeader*>(raw);
        header->size = size;
        header->offset = kHeaderSize;
        return header + 1;
    }
    // The header must fit before the aligned block: reserve a whole alignment unit for it.
    const u64 lead = alignment;
    if (size > ~u64(0) - lead)
        return nullptr;
    void* raw = nullptr;
    if (posix_memalign(&raw, alignment, lead + size) != 0)
        return nullptr;
    u8* block = static_cast<u8*>(raw) + lead;
    BlockHeader* header = HeaderOf(block);
    header->size = size;
    header->offset = lead;
    return block;
}

void* qAlignedRealloc(void* block, u64 size, u64 alignment)
{
    if (!block)
        return qAlignedAlloc(size, alignment);
    if (size == 0)
    {
        qAlignedFree(block);
        return nullptr;
    }
    BlockHeader* header = HeaderOf(block);
    if (alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment <= kMallocAlignment &&
        header->offset == kHeaderSize && size <= ~u64(0) - kHeaderSize)
    {
        // Any glibc block may be realloc'ed; the header moves with it.
        void* raw = std::realloc(reinterpret_cast<u8*>(block) - kHeaderSize, kHeaderSize + size);
        if (!raw)
            return nullptr;
        u8* moved = static_cast<u8*>(raw) + kHeaderSize;
        HeaderOf(moved)->size = size;
        return moved;
    }
    void* fresh = qAlignedAlloc(size, alignment);
    if (!fresh)
        return nullptr;
    const u64 old = header->size;
    std::memcpy(fresh, block, old < size ? old : size);
    qAlignedFree(block);
    return fresh;
}

void qAlignedFree(void* block)
{
    if (!block)
        return;
    BlockHeader* header = HeaderOf(block);
    std::free(reinterpret_cast<u8*>(block) - header->offset);
}

u64 qAlignedSize(const void* block)
{
    return block ? HeaderOf(block)->size : 0;
}

void* qMapAlignedPages(u64 size)
{
    if (size == 0 || (size & (size - 1)) != 0)
        return nullptr;
    // Twice the size, then the unaligned ends given back.
    const u64 span = size * 2;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t base = (start + size - 1) & ~uintptr_t(size - 1);
    if (base > start)
        munmap(raw, base - start);
    const uintptr_t tail = base + size;
    if (start + span > tail)
        munmap(reinterpret_cast<void*>(tail), start + span - tail);
    // Refused where huge pages are off: the pages then stay ordinary ones.
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(base), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(base);
}

void qUnmapAlignedPages(void* pages, u64 size)
{
    if (pages)
        munmap(pages, size);
}
