/*
 * Connects the pad driver's device-change handler to the process-wide listener list.
 */
#include "input/PadDetection.h"

#include "input/PadDriver.h"
#include "kernel/system/StartHook.h"


namespace
{
void InvokeListener(qFnDeviceChangeListener listener, u32 code, u64 data)
{
    if (listener)
        listener(code, data);
}
} // namespace

qSDeviceChangeListener GetPadDetectionListener()
{
    return {&qCPadDriver::OnDeviceChange, &InvokeListener};
}

void PadDetectionHook(bool start)
{
    if (start)
    {
        GetDeviceChangeListeners().Add(GetPadDetectionListener());
        return;
    }
    // Add and Remove take the entry from the same getter, so both pass the same pair of pointers.
    GetDeviceChangeListeners().Remove(GetPadDetectionListener());
    qCPadDriver::ReleaseHidDescriptions();
}

namespace
{
qSInitHook gPadDetectionHook(&PadDetectionHook, 700);
} // namespace
