// Aligned heap: the allocation primitive under every engine block.
// Each block carries a small header so that realloc knows the old size and free finds the raw
// pointer; alignment is any power of two.
#pragma once

#include "platform/Types.h"

// Returns null when the heap cannot satisfy the request. A size of 0 gives a valid unique block.
void* qAlignedAlloc(u64 size, u64 alignment);
// Null block: acts as qAlignedAlloc. New size 0: frees the block and returns null.
// On failure returns null and leaves the old block intact.
void* qAlignedRealloc(void* block, u64 size, u64 alignment);
// Freeing null does nothing.
void qAlignedFree(void* block);
// The size the block was last allocated with (0 for null).
u64 qAlignedSize(const void* block);

// Pages straight from the system, aligned on their own size (a power of two), so the kernel can back
// them with huge pages, which they are marked for where the system offers them (ordinary pages
// otherwise). Null when the system refuses. Given back with qUnmapAlignedPages and the same size.
void* qMapAlignedPages(u64 size);
void qUnmapAlignedPages(void* pages, u64 size);
