#include "kernel/memory/MemoryManager.h"

#include "kernel/system/Log.h"

#include "platform/AlignedHeap.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

void* qCBasicMemoryManager::Alloc(u64 size, u64 alignment)
{
    return qAlignedAlloc(size, alignment);
}

void* qCBasicMemoryManager::Realloc(void* block, u64 oldSize, u64 newSize, u64 alignment)
{
    (void)oldSize;
    return qAlignedRealloc(block, newSize, alignment);
}

void qCBasicMemoryManager::Free(void* block)
{
    qAlignedFree(block);
}

void qCBasicMemoryManager::FreeBlock(void* block)
{
    qAlignedFree(block);
}

void qCBasicMemoryManager::_Free(void* block)
{
    qAlignedFree(block);
}

qIMemoryManager* GetMemoryManager()
{
    // Built in place and never destroyed, so static destructors of any translation unit may
    // still use it; it holds no state, so nothing leaks.
    alignas(qCBasicMemoryManager) static unsigned char storage[sizeof(qCBasicMemoryManager)];
    static qIMemoryManager* const manager = ::new (storage) qCBasicMemoryManager();
    return manager;
}

namespace
{
// Build the manager during static initialisation, before any thread exists.
[[maybe_unused]] qIMemoryManager* const gBuiltAtStart = GetMemoryManager();
} // namespace

void* qCBasicVectorAllocator::Alloc(u64 size, u64 alignment)
{
    return qAlignedAlloc(size, alignment);
}

void* qCBasicVectorAllocator::Realloc(void* block, u64 oldSize, u64 newSize, u64 alignment)
{
    (void)oldSize;
    return qAlignedRealloc(block, newSize, alignment);
}

void qCBasicVectorAllocator::Free(void* block)
{
    qAlignedFree(block);
}

void qFatalOutOfMemory(u64 size, u64 alignment)
{
    qLog(qSLogLevel::Fatal, "Out of memory: %" PRIu64 " bytes at alignment %" PRIu64, size, alignment);
    std::abort();
}
