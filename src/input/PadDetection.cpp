#include "input/PadDetection.h"

#include "app/MainWindow.h"
#include "input/PadDriver.h"
#include "kernel/system/StartHook.h"

#include <memory>

namespace
{
constexpr u32 kMinCapacity = 8;

std::unique_ptr<qSDeviceChangeListener[]> gpListeners;
u32 guListenerCount = 0;
u32 guListenerCapacity = 0;

void Reallocate(u32 capacity)
{
    if (capacity == 0)
    {
        gpListeners.reset();
        guListenerCapacity = 0;
        return;
    }
    auto listeners = std::make_unique<qSDeviceChangeListener[]>(capacity);
    for (u32 i = 0; i < guListenerCount; ++i)
        listeners[i] = gpListeners[i];
    gpListeners = std::move(listeners);
    guListenerCapacity = capacity;
}

void InvokeListener(qFnDeviceChangeListener listener, u32 code, u64 data)
{
    if (listener)
        listener(code, data);
}

// The main window reports arrivals and removals of pads.
void ForwardWindowDeviceChange(void*, bool arrived)
{
    NotifyDeviceChange(DeviceChangeCode(arrived), 0);
}
} // namespace

void AddDeviceChangeListener(const qSDeviceChangeListener& entry)
{
    if (guListenerCount == guListenerCapacity)
        Reallocate(guListenerCapacity < kMinCapacity ? kMinCapacity : guListenerCapacity * 2);
    gpListeners[guListenerCount++] = entry;
}

bool RemoveDeviceChangeListener(const qSDeviceChangeListener& entry)
{
    for (u32 i = 0; i < guListenerCount; ++i)
    {
        if (!(gpListeners[i] == entry))
            continue;
        for (u32 j = i + 1; j < guListenerCount; ++j)
            gpListeners[j - 1] = gpListeners[j];
        --guListenerCount;
        if (guListenerCount == 0)
            Reallocate(0);
        else if (guListenerCount <= guListenerCapacity / 2)
            Reallocate(guListenerCount > kMinCapacity ? guListenerCount : kMinCapacity);
        return true;
    }
    return false;
}

u32 GetDeviceChangeListenerCount()
{
    return guListenerCount;
}

u32 GetDeviceChangeListenerCapacity()
{
    return guListenerCapacity;
}

const qSDeviceChangeListener* GetDeviceChangeListener(u32 index)
{
    return index < guListenerCount ? &gpListeners[index] : nullptr;
}

void NotifyDeviceChange(u32 code, u64 data)
{
    // A listener may change the list: walk by index, re-reading the count.
    for (u32 i = 0; i < guListenerCount; ++i)
    {
        const qSDeviceChangeListener entry = gpListeners[i];
        if (entry.m_pInvoker)
            entry.m_pInvoker(entry.m_pListener, code, data);
    }
}

u32 DeviceChangeCode(bool arrived)
{
    return arrived ? kDeviceArrival : kDeviceRemoveComplete;
}

qSDeviceChangeListener GetPadDetectionListener()
{
    return {&qCPadDriver::OnDeviceChange, &InvokeListener};
}

void PadDetectionHook(bool start)
{
    if (start)
    {
        AddDeviceChangeListener(GetPadDetectionListener());
        GetDeviceChangeListeners().ConnectFunction<&ForwardWindowDeviceChange>(static_cast<void*>(nullptr));
        return;
    }
    GetDeviceChangeListeners().Remove(
        qCDelegateList<void(bool)>::Delegate::FromFunction<&ForwardWindowDeviceChange>(static_cast<void*>(nullptr)));
    RemoveDeviceChangeListener(GetPadDetectionListener());
    qCPadDriver::ReleaseHidDescriptions();
}

namespace
{
qSInitHook gPadDetectionHook(&PadDetectionHook, 700);
} // namespace
