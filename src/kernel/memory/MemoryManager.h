// The engine's memory manager: every engine block comes from the aligned heap with an explicit
// alignment. The manager object only exists for code that wants an allocator object; containers
// call the heap directly through qCBasicVectorAllocator.
#pragma once

#include "platform/Types.h"

class _qIMemoryManager
{
public:
    virtual ~_qIMemoryManager() = default;
    virtual void* Alloc(u64 size, u64 alignment) = 0;
    // The old size is a hint; the heap knows the real one.
    virtual void* Realloc(void* block, u64 oldSize, u64 newSize, u64 alignment) = 0;
    // Free and FreeBlock exist so that a manager need only implement _Free.
    virtual void Free(void* block) { _Free(block); }
    virtual void FreeBlock(void* block) { _Free(block); }
    virtual void _Free(void* block) = 0;
};

template <class TBase, int N>
class qCTObjectAllocator : public TBase
{
};

class qIMemoryManager : public qCTObjectAllocator<_qIMemoryManager, 0>
{
};

class qCBasicMemoryManager final : public qIMemoryManager
{
public:
    void* Alloc(u64 size, u64 alignment) override;
    void* Realloc(void* block, u64 oldSize, u64 newSize, u64 alignment) override;
    void Free(void* block) override;
    void FreeBlock(void* block) override;
    void _Free(void* block) override;
};

// The one global manager; usable from static initialisation until the very end of the process.
qIMemoryManager* GetMemoryManager();

// value rounded up to a multiple of alignment (a power of two).
constexpr u64 AlignUp(u64 value, u64 alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

constexpr u32 BitsToBytes(u32 bits)
{
    return static_cast<u32>((u64(bits) + 7) / 8);
}

// The allocator parameter of qCTVector: the aligned heap itself.
struct qCBasicVectorAllocator
{
    static void* Alloc(u64 size, u64 alignment);
    static void* Realloc(void* block, u64 oldSize, u64 newSize, u64 alignment);
    static void Free(void* block);
};

// Containers never test their allocations: an exhausted heap ends the program with a message.
[[noreturn]] void qFatalOutOfMemory(u64 size, u64 alignment);
