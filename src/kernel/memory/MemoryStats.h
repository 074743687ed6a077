// Book-keeping for memory statistics: up to 128 named memory categories with allocation,
// reallocation and free counters, per-period averages and the bytes currently held; the calling
// thread's current category; the names of allocator and container kinds; the machine's physical
// memory. Counting does nothing while the table is disabled (before start-up initialisation and
// after shutdown). The table has no lock: callers that count from several threads serialise.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSMemoryCategory
{
    i32 m_iId = 0;                 // the caller's identifier
    u32 m_uLive = 0;               // allocations not yet freed
    u32 m_uAllocs = 0;             // counts since the last period end
    u32 m_uReallocs = 0;
    u32 m_uFrees = 0;
    u32 m_uAllocsPerPeriod = 0;    // results of the last period end
    u32 m_uReallocsPerPeriod = 0;
    u32 m_uFreesPerPeriod = 0;
    u64 m_uBytes = 0;              // bytes currently held
    i64 m_iUserData = -1;
    qCTStringRef<qChar> m_sName;   // a literal
};

struct qSMemoryCategoryTable
{
    static constexpr u32 kEntryCount = 128;
    u32 m_uCount = 0;
    qSMemoryCategory m_aEntries[kEntryCount];
};

class qCMemoryStats
{
public:
    static constexpr u32 kNotFound = 0xFFFFFFFFu;
    // Entry 0 ("<default>") included.
    static constexpr u32 kMaxRegistered = 127;

    // Clears the table, enables it and registers "<default>" with id 0 (done at start-up).
    static void Init();
    // Disables the table and clears its entries.
    static void Shutdown();
    static bool IsEnabled();

    // The new entry's index, or kNotFound when the table is disabled or full, the id is already
    // registered, or the name is not a literal ("name"_qs): entries keep only a view of it.
    static u32 Register(i32 id, const qCTStringRef<qChar>& name, i64 userData = -1);
    // The index of the entry with that id, or kNotFound.
    static u32 Find(i32 id);
    // Both ignore an index not below the count.
    static void SetUserData(u32 index, i64 value);
    static void SetState(u32 index, u64 bytes, u32 live);
    // Per entry: the per-period values become the counts / frames and the counts return to 0.
    // 0 frames changes nothing.
    static void EndPeriod(u32 frames);

    static const qSMemoryCategoryTable& GetTable();
};

// Counting, with an explicit entry index or with the calling thread's current category. Nothing
// happens while the table is disabled or for an index not below the count. Byte totals stop at 0.
void CountAlloc(u32 index, u64 size);
void CountAlloc(u64 size);
void CountRealloc(u32 index, u64 oldSize, u64 newSize);
void CountRealloc(u64 oldSize, u64 newSize);
void CountFree(u32 index, u64 size);
void CountFree(u64 size);

// The calling thread's current category (0 at thread start).
u32 GetCurrentMemoryCategory();
void SetCurrentMemoryCategory(u32 index);

// Sets the thread's current category for the scope's lifetime.
class qCMemoryCategoryScope
{
public:
    explicit qCMemoryCategoryScope(u32 index) : m_uPrevious(GetCurrentMemoryCategory())
    {
        SetCurrentMemoryCategory(index);
    }
    ~qCMemoryCategoryScope() { SetCurrentMemoryCategory(m_uPrevious); }
    qCMemoryCategoryScope(const qCMemoryCategoryScope&) = delete;
    qCMemoryCategoryScope& operator=(const qCMemoryCategoryScope&) = delete;

private:
    u32 m_uPrevious;
};

// 0 "Allocator", 1 "Basic", 2 "Stack"; other indices give the empty text.
qCTStringRef<qChar> GetAllocatorKindName(u32 index);
// 0 "Vector", 1 "Map", 2 "Free-list", any other "String".
qCTStringRef<qChar> GetContainerKindName(u32 kind);

// Total physical memory in bytes, 0 when the system does not say.
u64 GetTotalPhysicalMemory();
