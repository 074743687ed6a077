#include "navigation/navmesh/DetourContext.h"

#include "kernel/system/StartHook.h"

#include <DetourAlloc.h>
#include <RecastAlloc.h>

#include <cstdlib>

namespace
{
// Detour asks for blocks of size 0 (empty tile parts): every block is at least one byte so that
// a null answer always means out of memory.
void* DetourHeapAlloc(size_t size, dtAllocHint)
{
    return std::malloc(size > 0 ? size : 1);
}

void* RecastHeapAlloc(size_t size, rcAllocHint)
{
    return std::malloc(size);
}

void HeapFree(void* block)
{
    if (block)
        std::free(block);
}

// Before anything builds or loads a tile; tile data from levels and builds is then freed with
// dtFree from any thread.
qSInitHook gNavigationAllocatorsHook(&InstallNavigationAllocators, 10000);
} // namespace

void InstallNavigationAllocators(bool start)
{
    if (!start)
        return;
    dtAllocSetCustom(&DetourHeapAlloc, &HeapFree);
    rcAllocSetCustom(&RecastHeapAlloc, &HeapFree);
}
