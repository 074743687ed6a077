/*
 * Keeps listener entries in an ordered array that resizes itself, and passes events to them
 * through their invokers. Add and Remove leave the sizing to Reallocate, and DispatchDeviceChange
 * sends a pad event to the one shared list.
 */
#include "app/DeviceChange.h"

void qCDeviceChangeListeners::Reallocate(u32 capacity)
{
    if (capacity == 0)
    {
        m_pStorage.reset();
        m_uCapacity = 0;
        return;
    }
    // The capacity must be at least the count, since every held entry is copied over.
    auto storage = std::make_unique<qSDeviceChangeListener[]>(capacity);
    for (u32 i = 0; i < m_uCount; ++i)
        storage[i] = m_pStorage[i];
    m_pStorage = std::move(storage);
    m_uCapacity = capacity;
}

void qCDeviceChangeListeners::Add(const qSDeviceChangeListener& entry)
{
    if (m_uCount == m_uCapacity)
        Reallocate(m_uCapacity < kMinCapacity ? kMinCapacity : m_uCapacity * 2);
    m_pStorage[m_uCount++] = entry;
}

bool qCDeviceChangeListeners::Remove(const qSDeviceChangeListener& entry)
{
    for (u32 i = 0; i < m_uCount; ++i)
    {
        if (!(m_pStorage[i] == entry))
            continue;
        for (u32 j = i + 1; j < m_uCount; ++j)
            m_pStorage[j - 1] = m_pStorage[j];
        --m_uCount;
        // Removing one of 17 entries from a capacity of 32 leaves 16, so the storage shrinks to 16
        // and the next Add doubles it again.
        if (m_uCount == 0)
            Reallocate(0);
        else if (m_uCount <= m_uCapacity / 2)
            Reallocate(m_uCount > kMinCapacity ? m_uCount : kMinCapacity);
        return true;
    }
    return false;
}

void qCDeviceChangeListeners::Notify(u32 code, u64 data) const
{
    // A listener may change the list: walk by index, re-reading the count.
    for (u32 i = 0; i < m_uCount; ++i)
    {
        // Copied because a listener that adds or removes entries can replace the storage during
        // the call.
        const qSDeviceChangeListener entry = m_pStorage[i];
        if (entry.m_pInvoker)
            entry.m_pInvoker(entry.m_pListener, code, data);
    }
}

qCDeviceChangeListeners& GetDeviceChangeListeners()
{
    static qCDeviceChangeListeners s_Listeners;
    return s_Listeners;
}

u32 DeviceChangeCode(bool arrived)
{
    // The device arrival and removal-complete codes.
    return arrived ? 0x8000u : 0x8004u;
}

void DispatchDeviceChange(bool arrived)
{
    GetDeviceChangeListeners().Notify(DeviceChangeCode(arrived), 0);
}
