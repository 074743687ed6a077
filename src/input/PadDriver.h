// The least of the pad driver that pad detection needs: it hears device changes, marks its pads
// for detection again when a device came or went, and keeps the table of HID pad descriptions read
// at detection.
#pragma once

#include "kernel/containers/Relocatable.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

// Device-change event codes of the window's notifications.
constexpr u32 kDeviceNodesChanged = 0x0007;
constexpr u32 kDeviceArrival = 0x8000;
constexpr u32 kDeviceRemoveComplete = 0x8004;

// One HID pad model the driver recognises.
struct qSHidPadDescription
{
    u16 m_uVendorId = 0;
    u16 m_uProductId = 0;
    qCTString<qChar> m_sName;
};

template <>
struct qSIsRelocatable<qSHidPadDescription> : std::true_type
{
};

class qCPadDriver
{
public:
    // Marks the pads for detection again on codes 7, 0x8000 and 0x8004; other codes are ignored.
    static void OnDeviceChange(u32 code, u64 data);
    static bool NeedsDetection() { return s_bNeedsDetection; }
    // Detection ran: nothing to do until the next change.
    static void ClearNeedsDetection() { s_bNeedsDetection = false; }
    static qCTVector<qSHidPadDescription>& GetHidDescriptions() { return s_vHidDescriptions; }
    // Destroys every description and frees the table's storage; an empty table is left alone.
    static void ReleaseHidDescriptions();

private:
    static inline bool s_bNeedsDetection = true;
    static inline qCTVector<qSHidPadDescription> s_vHidDescriptions;
};
