#include "kernel/memory/MemoryStats.h"

#include "platform/SystemInfo.h"

namespace
{
// Constant-initialised, so counting before this file's initialiser ran sees a disabled table.
constinit qSMemoryCategoryTable gTable;
constinit bool gEnabled = false;
constinit thread_local u32 tCurrentCategory = 0;

void ClearEntries()
{
    gTable.m_uCount = 0;
    for (qSMemoryCategory& entry : gTable.m_aEntries)
        entry = qSMemoryCategory();
}

qSMemoryCategory* Entry(u32 index)
{
    return gEnabled && index < gTable.m_uCount ? &gTable.m_aEntries[index] : nullptr;
}

u64 SubtractOrZero(u64 value, u64 amount)
{
    return amount > value ? 0 : value - amount;
}

struct StartUp
{
    StartUp() { qCMemoryStats::Init(); }
    ~StartUp() { qCMemoryStats::Shutdown(); }
};
StartUp gStartUp;
} // namespace

void qCMemoryStats::Init()
{
    ClearEntries();
    gEnabled = true;
    Register(0, "<default>"_qs, -1);
}

void qCMemoryStats::Shutdown()
{
    gEnabled = false;
    ClearEntries();
}

bool qCMemoryStats::IsEnabled()
{
    return gEnabled;
}

u32 qCMemoryStats::Register(i32 id, const qCTStringRef<qChar>& name, i64 userData)
{
    if (!gEnabled || gTable.m_uCount >= kMaxRegistered || !name.IsShared() || Find(id) != kNotFound)
        return kNotFound;
    const u32 index = gTable.m_uCount++;
    qSMemoryCategory& entry = gTable.m_aEntries[index];
    entry = qSMemoryCategory();
    entry.m_iId = id;
    entry.m_iUserData = userData;
    entry.m_sName = name;
    return index;
}

u32 qCMemoryStats::Find(i32 id)
{
    for (u32 i = 0; i < gTable.m_uCount; ++i)
        if (gTable.m_aEntries[i].m_iId == id)
            return i;
    return kNotFound;
}

void qCMemoryStats::SetUserData(u32 index, i64 value)
{
    if (index < gTable.m_uCount)
        gTable.m_aEntries[index].m_iUserData = value;
}

void qCMemoryStats::SetState(u32 index, u64 bytes, u32 live)
{
    if (index < gTable.m_uCount)
    {
        gTable.m_aEntries[index].m_uBytes = bytes;
        gTable.m_aEntries[index].m_uLive = live;
    }
}

void qCMemoryStats::EndPeriod(u32 frames)
{
    if (frames == 0)
        return;
    for (u32 i = 0; i < gTable.m_uCount; ++i)
    {
        qSMemoryCategory& entry = gTable.m_aEntries[i];
        entry.m_uAllocsPerPeriod = entry.m_uAllocs / frames;
        entry.m_uReallocsPerPeriod = entry.m_uReallocs / frames;
        entry.m_uFreesPerPeriod = entry.m_uFrees / frames;
        entry.m_uAllocs = 0;
        entry.m_uReallocs = 0;
        entry.m_uFrees = 0;
    }
}

const qSMemoryCategoryTable& qCMemoryStats::GetTable()
{
    return gTable;
}

void CountAlloc(u32 index, u64 size)
{
    if (qSMemoryCategory* entry = Entry(index))
    {
        ++entry->m_uLive;
        ++entry->m_uAllocs;
        entry->m_uBytes += size;
    }
}

void CountAlloc(u64 size)
{
    CountAlloc(tCurrentCategory, size);
}

void CountRealloc(u32 index, u64 oldSize, u64 newSize)
{
    if (qSMemoryCategory* entry = Entry(index))
    {
        ++entry->m_uReallocs;
        entry->m_uBytes = SubtractOrZero(entry->m_uBytes + newSize, oldSize);
    }
}

void CountRealloc(u64 oldSize, u64 newSize)
{
    CountRealloc(tCurrentCategory, oldSize, newSize);
}

void CountFree(u32 index, u64 size)
{
    if (qSMemoryCategory* entry = Entry(index))
    {
        ++entry->m_uFrees;
        if (entry->m_uLive)
            --entry->m_uLive;
        entry->m_uBytes = SubtractOrZero(entry->m_uBytes, size);
    }
}

void CountFree(u64 size)
{
    CountFree(tCurrentCategory, size);
}

u32 GetCurrentMemoryCategory()
{
    return tCurrentCategory;
}

void SetCurrentMemoryCategory(u32 index)
{
    tCurrentCategory = index;
}

qCTStringRef<qChar> GetAllocatorKindName(u32 index)
{
    switch (index)
    {
    case 0: return "Allocator"_qs;
    case 1: return "Basic"_qs;
    case 2: return "Stack"_qs;
    default: return qCTStringRef<qChar>();
    }
}

qCTStringRef<qChar> GetContainerKindName(u32 kind)
{
    switch (kind)
    {
    case 0: return "Vector"_qs;
    case 1: return "Map"_qs;
    case 2: return "Free-list"_qs;
    default: return "String"_qs;
    }
}

u64 GetTotalPhysicalMemory()
{
    return GetPlatformPhysicalMemory();
}
