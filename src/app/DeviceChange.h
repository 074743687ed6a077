// The process-wide list of device-change listeners. The main window hands every device change it
// is told of to each entry in order: the entry's invoker calls its listener with the event code and
// the event data. Here the window learns of pads arriving and leaving, which it reports as the
// codes 0x8000 (arrival) and 0x8004 (removal complete) with no data.
#pragma once

#include "platform/Types.h"

#include <memory>

using qFnDeviceChangeListener = void (*)(u32 code, u64 data);
using qFnDeviceChangeInvoker = void (*)(qFnDeviceChangeListener listener, u32 code, u64 data);

struct qSDeviceChangeListener
{
    qFnDeviceChangeListener m_pListener = nullptr;
    qFnDeviceChangeInvoker m_pInvoker = nullptr;

    friend bool operator==(const qSDeviceChangeListener&, const qSDeviceChangeListener&) = default;
};

class qCDeviceChangeListeners
{
public:
    static constexpr u32 kMinCapacity = 8;

    // Appended; the storage doubles when full, starting at 8 entries.
    void Add(const qSDeviceChangeListener& entry);
    // Removes the first equal entry; the others keep their order. The storage is freed when the
    // list empties, else shrinks to max(8, count) once the count is at most half the capacity.
    // False when none is listed.
    bool Remove(const qSDeviceChangeListener& entry);
    u32 GetCount() const { return m_uCount; }
    u32 GetCapacity() const { return m_uCapacity; }
    const qSDeviceChangeListener* Get(u32 index) const { return index < m_uCount ? &m_pStorage[index] : nullptr; }
    // Every entry in order: its invoker with its listener, the code and the data.
    void Notify(u32 code, u64 data) const;

private:
    void Reallocate(u32 capacity);

    u32 m_uCount = 0;
    std::unique_ptr<qSDeviceChangeListener[]> m_pStorage;
    u32 m_uCapacity = 0;
};

qCDeviceChangeListeners& GetDeviceChangeListeners();

// A pad arriving or leaving, as the main window reports it: 0x8000 or 0x8004.
u32 DeviceChangeCode(bool arrived);
// What the main window does when a pad arrives or leaves.
void DispatchDeviceChange(bool arrived);
