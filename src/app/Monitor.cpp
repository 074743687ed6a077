/*
 * Turns the platform's displays and modes into monitor descriptions and mode lists, and works out
 * from them where a window goes. Enumeration appends to the caller's vector, so entries already
 * there stay in front of the new ones. Placement reads a monitor list, picks one entry by adapter
 * name or primary flag, and writes its results through reference parameters. The work on plain
 * data is kept apart from the platform queries: the enumerating functions fetch the data and pass
 * it on. No state is kept between calls.
 */
#include "app/Monitor.h"

#include "platform/Window.h"

#include <algorithm>

void BuildMonitorList(const std::vector<qSPlatformMonitor>& displays, qCTVector<qSMonitorInfo>& out)
{
    // Marks where this call's entries begin, so the fallback below never flags an entry the caller
    // already had.
    const u32 first = out.GetCount();
    bool anyRect = false;
    for (const qSPlatformMonitor& display : displays)
    {
        qSMonitorInfo* info = out.AppendDefault();
        const qCTStringRef<> name(display.m_sName.c_str(), u32(display.m_sName.size()));
        info->m_sAdapterName.Assign(name);
        info->m_sDeviceName.Assign(name);
        info->m_sDescription.Assign(name);
        info->m_bAttached = true;
        info->m_uWidth = display.m_uWidth;
        info->m_uHeight = display.m_uHeight;
        info->m_uBitsPerPixel = display.m_uBitsPerPixel;
        info->m_uRefreshRate = display.m_uRefreshRate;
        info->m_uModeWidth = display.m_uWidth;
        info->m_uModeHeight = display.m_uHeight;
        if (display.m_bHasDesktopRect)
        {
            anyRect = true;
            info->m_bPrimary = display.m_iDesktopX == 0 && display.m_iDesktopY == 0;
            // A desktop 1280 wide on a 2560 wide mode gives 0.5. The zero check avoids a division
            // by zero.
            info->m_fScale = display.m_uWidth ? f32(display.m_uDesktopWidth) / f32(display.m_uWidth) : 1.0f;
            info->m_iDesktopX = display.m_iDesktopX;
            info->m_iDesktopY = display.m_iDesktopY;
        }
    }
    // Applies only when no display reported a desktop rectangle; a single rectangle leaves the
    // choice to the (0, 0) test.
    if (!anyRect && out.GetCount() > first)
        out[first].m_bPrimary = true;
}

void AppendDefaultMonitor(u32 screenWidth, u32 screenHeight, qCTVector<qSMonitorInfo>& out)
{
    qSMonitorInfo* info = out.AppendDefault();
    // No adapter name: a window made on it goes to the primary display.
    info->m_sDescription.Assign(qCTStringRef<>("Default monitor"));
    info->m_bPrimary = true;
    info->m_bAttached = true;
    info->m_uWidth = screenWidth;
    info->m_uHeight = screenHeight;
    info->m_uBitsPerPixel = 32;
    info->m_uRefreshRate = 70;
    info->m_uModeWidth = screenWidth;
    info->m_uModeHeight = screenHeight;
}

void EnumerateMonitors(qCTVector<qSMonitorInfo>& out)
{
    // The count is compared, not tested for zero, because out may already hold entries.
    const u32 before = out.GetCount();
    BuildMonitorList(EnumeratePlatformMonitors(), out);
    if (out.GetCount() != before)
        return;
    u32 width = 0, height = 0;
    GetPlatformDisplaySize(nullptr, width, height);
    AppendDefaultMonitor(width, height, out);
}

void SelectDisplayModes(const qCTVector<qSDisplayMode>& modes, qCTVector<qSDisplayMode>& out)
{
    std::vector<qSDisplayMode> kept;
    for (const qSDisplayMode& mode : modes)
    {
        if (mode.m_uBitsPerPixel != 32)
            continue;
        // Matching ignores the refresh rate: 1920x1080 at 60 and then at 144 leaves one entry, at
        // 144.
        auto same = std::find_if(kept.begin(), kept.end(), [&](const qSDisplayMode& k) {
            return k.m_uWidth == mode.m_uWidth && k.m_uHeight == mode.m_uHeight;
        });
        if (same == kept.end())
            kept.push_back(mode);
        else if (mode.m_uRefreshRate > same->m_uRefreshRate)
            *same = mode;
    }
    // Sorting the local list leaves earlier entries of out unsorted and in place.
    std::stable_sort(kept.begin(), kept.end(), [](const qSDisplayMode& a, const qSDisplayMode& b) {
        return a.m_uWidth != b.m_uWidth ? a.m_uWidth > b.m_uWidth : a.m_uHeight > b.m_uHeight;
    });
    for (const qSDisplayMode& mode : kept)
        out.Append(mode);
}

void EnumerateDisplayModes(const qSMonitorInfo& monitor, qCTVector<qSDisplayMode>& out)
{
    qCTVector<qSDisplayMode> all;
    for (const qSPlatformDisplayMode& mode : EnumeratePlatformDisplayModes(monitor.m_sAdapterName.CStr()))
        all.Append(qSDisplayMode{mode.m_uWidth, mode.m_uHeight, mode.m_uRefreshRate, mode.m_uBitsPerPixel});
    SelectDisplayModes(all, out);
}

namespace
{
// The result points into monitors, so it holds only while that vector is unchanged; null when
// nothing matches.
const qSMonitorInfo* FindPlacementMonitor(const qCTVector<qSMonitorInfo>& monitors, const qCTStringRef<>& name)
{
    for (const qSMonitorInfo& monitor : monitors)
    {
        // A monitor of unknown size (the default one without a video system) places nothing.
        if (monitor.m_uWidth == 0 || monitor.m_uHeight == 0)
            continue;
        if (name.IsEmpty() ? monitor.m_bPrimary : monitor.m_sAdapterName == name)
            return &monitor;
    }
    return nullptr;
}
} // namespace

bool ComputeWindowPlacement(const qCTVector<qSMonitorInfo>& monitors, qCInt2& position, qCUInt2& size,
                            u32& refreshRate, bool& trueColour, const qCTStringRef<>& monitorName, bool fullScreen,
                            const qCUInt2& requestedSize)
{
    const qSMonitorInfo* monitor = FindPlacementMonitor(monitors, monitorName);
    if (!monitor)
        return false;
    const qCUInt2 resolution(monitor->m_uWidth, monitor->m_uHeight);
    if (fullScreen)
    {
        if (requestedSize == qCUInt2(0, 0) || requestedSize == resolution)
        {
            size = resolution;
            // The flag is only ever raised here; in every other case the caller's value stays.
            if (monitor->m_uBitsPerPixel == 32)
                trueColour = true;
        }
        else
            size = requestedSize;
        // An unreported rate keeps what the caller passed in.
        if (monitor->m_uRefreshRate != 0)
            refreshRate = monitor->m_uRefreshRate;
        position = qCInt2(monitor->m_iDesktopX, monitor->m_iDesktopY);
        return true;
    }
    size = requestedSize;
    // One zero side replaces both: 800x0 on a 1920x1080 monitor becomes 1728x972. The 64-bit
    // product keeps the multiplication by 90 from overflowing.
    if (size.m_uX == 0 || size.m_uY == 0)
        size = qCUInt2(u32(u64(resolution.m_uX) * 90 / 100), u32(u64(resolution.m_uY) * 90 / 100));
    // Must come before the centring, whose unsigned subtraction would wrap for a size larger than
    // the monitor.
    size.Min(resolution);
    // A 1280x720 window on a 1920x1080 monitor at desktop (1920, 0) lands at (2240, 180).
    position = qCInt2(monitor->m_iDesktopX + i32((resolution.m_uX - size.m_uX) / 2),
                      monitor->m_iDesktopY + i32((resolution.m_uY - size.m_uY) / 2));
    return true;
}

i32 ChooseScreenFrequency(i32 maxFrequency, u32 monitorRate)
{
    // The cap keeps a huge rate from turning negative in the cast and passing for an unreported
    // one.
    const i32 monitor = i32(std::min<u32>(monitorRate, 0x7FFFFFFFu));
    if (maxFrequency <= 0)
        return monitor > 0 ? monitor : -1;
    // With a limit of 60, a monitor rate of 144 gives 60 and an unreported one also gives 60.
    return monitor > 0 ? std::min(monitor, maxFrequency) : maxFrequency;
}

// Lists the monitors afresh on each call, so a changed desktop is picked up.
bool ComputeWindowPlacement(qCInt2& position, qCUInt2& size, u32& refreshRate, bool& trueColour,
                            const qCTStringRef<>& monitorName, bool fullScreen, const qCUInt2& requestedSize)
{
    qCTVector<qSMonitorInfo> monitors;
    EnumerateMonitors(monitors);
    return ComputeWindowPlacement(monitors, position, size, refreshRate, trueColour, monitorName, fullScreen,
                                  requestedSize);
}
