#include "platform/AlignedHeap.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Stored immediately before the user block.
struct BlockHeader
{
    u64 size;
    u64 offset; // from the raw allocation to the user block
};

constexpr u64 kHeaderSize = sizeof(BlockHeader);

BlockHeader* HeaderOf(const void* block)
{
    return reinterpret_cast<BlockHeader*>(const_cast<u8*>(static_cast<const u8*>(block)) - kHeaderSize);
}
} // namespace

void* qAlignedAlloc(u64 size, u64 alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (alignment < alignof(BlockHeader))
        alignment = alignof(BlockHeader);
    // The header must fit before the aligned block: reserve a whole alignment unit for it.
    const u64 lead = alignment >= kHeaderSize ? alignment : ((kHeaderSize + alignment - 1) & ~(alignment - 1));
    if (size > ~u64(0) - lead)
        return nullptr;
    void* raw = nullptr;
    if (posix_memalign(&raw, alignment < sizeof(void*) ? sizeof(void*) : alignment, lead + size) != 0)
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
    void* fresh = qAlignedAlloc(size, alignment);
    if (!fresh)
        return nullptr;
    const u64 old = HeaderOf(block)->size;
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
