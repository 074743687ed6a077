// The monitors of the desktop as screen-mode menus and window placement see them: one description
// per monitor (its adapter, its current mode, its place on the desktop), the 32-bit modes of its
// adapter, and where a window of a requested size goes. Without a running video system (headless
// runs) only the default monitor of unknown size is listed, and placement changes nothing.
#pragma once

#include "kernel/containers/Relocatable.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/IntVector.h"

#include <vector>

struct qSPlatformMonitor;

struct qSMonitorInfo
{
    bool m_bPrimary = false;
    bool m_bAttached = false;
    // Desktop rectangle width / current mode width.
    f32 m_fScale = 1.0f;
    qCTString<> m_sAdapterName;
    qCTString<> m_sDeviceName;
    qCTString<> m_sDescription;
    // The current mode.
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    u32 m_uBitsPerPixel = 0;
    u32 m_uRefreshRate = 0; // 0: not reported
    i32 m_iDesktopX = 0;
    i32 m_iDesktopY = 0;
    u32 m_uModeWidth = 0;
    u32 m_uModeHeight = 0;
};

template <>
struct qSIsRelocatable<qSMonitorInfo> : std::true_type
{
};

struct qSDisplayMode
{
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    u32 m_uRefreshRate = 0;
    u32 m_uBitsPerPixel = 0;

    friend bool operator==(const qSDisplayMode&, const qSDisplayMode&) = default;
};

// One description per display the platform lists (a display is an adapter with one monitor);
// primary is the one whose desktop rectangle starts at (0, 0), else the first.
void BuildMonitorList(const std::vector<qSPlatformMonitor>& displays, qCTVector<qSMonitorInfo>& out);
// The one description listed when the platform finds no display: "Default monitor", primary and
// attached, the screen size given (0 x 0 when unknown), 32 bits, 70 Hz.
void AppendDefaultMonitor(u32 screenWidth, u32 screenHeight, qCTVector<qSMonitorInfo>& out);
// Appends the descriptions of the desktop's monitors; the default one when there is none.
void EnumerateMonitors(qCTVector<qSMonitorInfo>& out);

// The 32-bit modes among modes; equal sizes merged keeping the highest refresh rate; by width,
// then height, both descending.
void SelectDisplayModes(const qCTVector<qSDisplayMode>& modes, qCTVector<qSDisplayMode>& out);
// The 32-bit modes of the monitor's adapter, as SelectDisplayModes gives them.
void EnumerateDisplayModes(const qSMonitorInfo& monitor, qCTVector<qSDisplayMode>& out);

// Where a window goes on the monitor whose adapter is monitorName (the first primary one when the
// name is empty). Full screen: a size of 0 x 0 or the monitor's own becomes its resolution (and
// trueColour tells whether it runs at 32 bits); its refresh rate when it reports one; its desktop
// position. Windowed: no size (a zero side) is 90 % of the monitor, each side cut to the
// monitor's, centred on it. Nothing changes when no monitor of known size matches; answers whether
// one did.
bool ComputeWindowPlacement(const qCTVector<qSMonitorInfo>& monitors, qCInt2& position, qCUInt2& size,
                            u32& refreshRate, bool& trueColour, const qCTStringRef<>& monitorName, bool fullScreen,
                            const qCUInt2& requestedSize);
// A full-screen mode's refresh rate: the monitor's (0: not reported), cut to maxFrequency when that
// is positive; -1 when neither gives one.
i32 ChooseScreenFrequency(i32 maxFrequency, u32 monitorRate);
// The same on the desktop's monitors.
bool ComputeWindowPlacement(qCInt2& position, qCUInt2& size, u32& refreshRate, bool& trueColour,
                            const qCTStringRef<>& monitorName, bool fullScreen, const qCUInt2& requestedSize);
