// Pad detection follows the main window's device changes: a start hook (priority 700) joins the
// pad driver's listener to the process-wide device-change list, and at shutdown leaves it and
// frees the driver's HID description table. The window reports SDL2 device events as arrivals and
// removals; they reach the driver as the codes 0x8000 and 0x8004.
#pragma once

#include "platform/Types.h"

// A device-change listener: the function and the invoker that calls it with the event code and data.
using qFnDeviceChangeListener = void (*)(u32 code, u64 data);
using qFnDeviceChangeInvoker = void (*)(qFnDeviceChangeListener listener, u32 code, u64 data);

struct qSDeviceChangeListener
{
    qFnDeviceChangeListener m_pListener = nullptr;
    qFnDeviceChangeInvoker m_pInvoker = nullptr;

    friend bool operator==(const qSDeviceChangeListener&, const qSDeviceChangeListener&) = default;
};

// The process-wide list, in order of registration.
void AddDeviceChangeListener(const qSDeviceChangeListener& entry);
// Removes the first equal entry; the others keep their order. False when none is listed.
bool RemoveDeviceChangeListener(const qSDeviceChangeListener& entry);
u32 GetDeviceChangeListenerCount();
u32 GetDeviceChangeListenerCapacity();
const qSDeviceChangeListener* GetDeviceChangeListener(u32 index);
// Calls every listener with the code and data.
void NotifyDeviceChange(u32 code, u64 data);
// A pad arriving or leaving, as the main window reports it: 0x8000 or 0x8004.
u32 DeviceChangeCode(bool arrived);

void PadDetectionHook(bool start);
// The entry the hook manages.
qSDeviceChangeListener GetPadDetectionListener();
