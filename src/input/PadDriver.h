// The least of the pad driver that pad detection needs: it hears device changes, marks its pads
// for detection again when a device came or went, and frees the HID pad description list at
// shutdown.
#pragma once

#include "platform/Types.h"

// Device-change event codes of the window's notifications.
constexpr u32 kDeviceNodesChanged = 0x0007;
constexpr u32 kDeviceArrival = 0x8000;
constexpr u32 kDeviceRemoveComplete = 0x8004;

class qCPadDriver
{
public:
    // Marks the pads for detection again on codes 7, 0x8000 and 0x8004; other codes are ignored.
    static void OnDeviceChange(u32 code, u64 data);
    static bool NeedsDetection() { return s_bNeedsDetection; }
    // Detection ran: nothing to do until the next change.
    static void ClearNeedsDetection() { s_bNeedsDetection = false; }
    // Destroys every pad description of the list (input/PadDescription.h) and frees its storage; a
    // list that holds no storage is left alone.
    static void ReleaseHidDescriptions();

private:
    static inline bool s_bNeedsDetection = true;
};
