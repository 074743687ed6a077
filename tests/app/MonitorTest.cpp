/*
 * Most of these tests work on hand-made data: display records go through BuildMonitorList, and the
 * descriptions it makes are handed to ComputeWindowPlacement, whose size, position, rate and
 * colour results are compared with a table. Mode filtering and pixel depth are checked on plain
 * values in the same way. TwoMonitors builds a new list at each call, so no test sees another's
 * changes to it. The last test alone also enumerates the machine's real displays, so its final
 * expectations depend on how many are found.
 */
#include "app/Monitor.h"

#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The desktop height is copied from the mode height, so a test can only scale the width here. A
// display made this way has a desktop rectangle in every case; a test that needs one without it
// starts from a default qSPlatformMonitor instead.
qSPlatformMonitor Display(const char* name, u32 width, u32 height, u32 bits, u32 refresh, i32 x, i32 y,
                          u32 desktopWidth)
{
    qSPlatformMonitor display;
    display.m_sName = name;
    display.m_uWidth = width;
    display.m_uHeight = height;
    display.m_uBitsPerPixel = bits;
    display.m_uRefreshRate = refresh;
    display.m_iDesktopX = x;
    display.m_iDesktopY = y;
    display.m_uDesktopWidth = desktopWidth;
    display.m_uDesktopHeight = height;
    display.m_bHasDesktopRect = true;
    return display;
}

// A 2560 x 1440 primary monitor at 144 Hz and a 1920 x 1080 one right of it that reports no rate.
qCTVector<qSMonitorInfo> TwoMonitors()
{
    qCTVector<qSMonitorInfo> monitors;
    // Side starts at x 2560, exactly where Wide ends. The tests index the result as 0 for Wide and
    // 1 for Side, so the order of this list matters.
    BuildMonitorList({Display("Wide", 2560, 1440, 32, 144, 0, 0, 2560), Display("Side", 1920, 1080, 16, 0, 2560, 0, 1920)},
                     monitors);
    return monitors;
}
} // namespace

TEST(Monitors, OneDescriptionPerDisplayWithItsModeAndPlace)
{
    const qCTVector<qSMonitorInfo> monitors = TwoMonitors();
    ASSERT_EQ(monitors.GetCount(), 2u);
    const qSMonitorInfo& wide = monitors[0];
    EXPECT_TRUE(wide.m_bPrimary);
    EXPECT_TRUE(wide.m_bAttached);
    // The platform reports a single name, and both the adapter name and the device name are filled
    // from it.
    EXPECT_STREQ(wide.m_sAdapterName.CStr(), "Wide");
    EXPECT_STREQ(wide.m_sDeviceName.CStr(), "Wide");
    EXPECT_EQ(wide.m_uWidth, 2560u);
    EXPECT_EQ(wide.m_uModeHeight, 1440u);
    EXPECT_EQ(wide.m_uBitsPerPixel, 32u);
    EXPECT_EQ(wide.m_uRefreshRate, 144u);
    EXPECT_EQ(wide.m_fScale, 1.0f);
    const qSMonitorInfo& side = monitors[1];
    EXPECT_FALSE(side.m_bPrimary);
    EXPECT_EQ(side.m_iDesktopX, 2560);
    EXPECT_EQ(side.m_uRefreshRate, 0u) << "not reported";

    // A desktop scaled twice over its mode; displays without a desktop rectangle: the first is
    // the primary one.
    qCTVector<qSMonitorInfo> scaled;
    // The scale is desktop width over mode width, here 2560 / 1280 = 2. This display is the first
    // and only one, yet it is not primary: it has a desktop rectangle, and that starts at x 100.
    BuildMonitorList({Display("Dense", 1280, 720, 32, 60, 100, 0, 2560)}, scaled);
    EXPECT_EQ(scaled[0].m_fScale, 2.0f);
    EXPECT_FALSE(scaled[0].m_bPrimary);
    qSPlatformMonitor bare;
    bare.m_sName = "Bare";
    qCTVector<qSMonitorInfo> bareList;
    // The same record passed twice gives two entries, so displays of equal name are not merged.
    BuildMonitorList({bare, bare}, bareList);
    ASSERT_EQ(bareList.GetCount(), 2u);
    EXPECT_TRUE(bareList[0].m_bPrimary);
    EXPECT_FALSE(bareList[1].m_bPrimary);

    qCTVector<qSMonitorInfo> none;
    BuildMonitorList({}, none);
    EXPECT_TRUE(none.IsEmpty()) << "no video system, no monitor";
}

TEST(Monitors, FourBytePixelsAreThirtyTwoBitModes)
{
    struct qSCase
    {
        u32 m_uBytes, m_uBits, m_uExpected;
    };
    // Only the four-byte size overrides the reported depth: 4 bytes with 24 bits becomes 32, while
    // 3 bytes with 24 bits stays 24 and 2 bytes with 15 bits stays 15.
    for (const qSCase& c : {qSCase{4, 24, 32}, qSCase{4, 32, 32}, qSCase{3, 24, 24}, qSCase{2, 16, 16}, qSCase{2, 15, 15}})
        EXPECT_EQ(GetPlatformModeBits(c.m_uBytes, c.m_uBits), c.m_uExpected) << c.m_uBytes << " " << c.m_uBits;
}

TEST(Monitors, ModeListsKeepThirtyTwoBitSizesAtTheirHighestRateLargestFirst)
{
    qCTVector<qSDisplayMode> modes;
    // 1920 x 1080 comes in at 60, 144 and 120 Hz, with the best rate in the middle, so taking the
    // first or the last would fail. 1920 x 1200 drops out for its 16 bits. Sizes with rate 0 are
    // kept, and 1920 x 1440 sorts before 1920 x 1080 because equal widths are ordered by height.
    for (const qSDisplayMode& mode : {qSDisplayMode{1280, 720, 60, 32}, qSDisplayMode{1920, 1080, 60, 32},
                                      qSDisplayMode{1920, 1200, 60, 16}, qSDisplayMode{1920, 1080, 144, 32},
                                      qSDisplayMode{1920, 1080, 120, 32}, qSDisplayMode{1920, 1440, 0, 32},
                                      qSDisplayMode{2560, 1440, 0, 32}})
        modes.Append(mode);
    qCTVector<qSDisplayMode> selected;
    SelectDisplayModes(modes, selected);
    const qSDisplayMode expected[] = {
        {2560, 1440, 0, 32}, {1920, 1440, 0, 32}, {1920, 1080, 144, 32}, {1280, 720, 60, 32}};
    ASSERT_EQ(selected.GetCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(selected[i].m_uWidth, expected[i].m_uWidth) << i;
        EXPECT_EQ(selected[i].m_uHeight, expected[i].m_uHeight) << i;
        EXPECT_EQ(selected[i].m_uRefreshRate, expected[i].m_uRefreshRate) << i;
    }
}

TEST(Monitors, PlacementOnA2560By1440Monitor)
{
    const qCTVector<qSMonitorInfo> monitors = TwoMonitors();
    struct qSCase
    {
        const char* m_pMonitor;
        bool m_bFullScreen;
        qCUInt2 m_oRequested;
        // Expected return value. Where it is false, the expected results after it repeat the start
        // values set in the loop.
        bool m_bFound;
        qCUInt2 m_oSize;
        qCInt2 m_oPosition;
        u32 m_uRefresh;
        bool m_bTrueColour;
    };
    // On Wide, 90 % is 2304 x 1296, and centring leaves (2560 - 2304) / 2 = 128 and (1440 - 1296)
    // / 2 = 72. A request of 3000 x 1000 is cut to 2560 wide, giving x 0 and y (1440 - 1000) / 2 =
    // 220. One zero side, as in 0 x 500, counts as no size at all. Side adds its desktop origin:
    // 2560 + (1920 - 1728) / 2 = 2656. Its full-screen case keeps rate 77 because it reports none.
    const qSCase cases[] = {
        // Windowed: no size is 90 % of the monitor, centred; too large is cut; the rate is untouched.
        {"", false, {0, 0}, true, {2304, 1296}, {128, 72}, 77, false},
        {"Wide", false, {0, 0}, true, {2304, 1296}, {128, 72}, 77, false},
        {"", false, {1280, 720}, true, {1280, 720}, {640, 360}, 77, false},
        {"", false, {3000, 1000}, true, {2560, 1000}, {0, 220}, 77, false},
        {"", false, {0, 500}, true, {2304, 1296}, {128, 72}, 77, false},
        {"Side", false, {0, 0}, true, {1728, 972}, {2560 + 96, 54}, 77, false},
        // Full screen: no size or the monitor's own takes its mode; another size is kept.
        {"", true, {0, 0}, true, {2560, 1440}, {0, 0}, 144, true},
        {"", true, {2560, 1440}, true, {2560, 1440}, {0, 0}, 144, true},
        {"", true, {1280, 720}, true, {1280, 720}, {0, 0}, 144, false},
        {"Side", true, {0, 0}, true, {1920, 1080}, {2560, 0}, 77, false},
        // No such monitor: nothing changes.
        {"Elsewhere", false, {640, 480}, false, {1, 1}, {-5, -5}, 77, false},
    };
    for (const qSCase& c : cases)
    {
        const std::string at = std::string(c.m_pMonitor) + (c.m_bFullScreen ? " full " : " windowed ") +
                               std::to_string(c.m_oRequested.m_uX) + "x" + std::to_string(c.m_oRequested.m_uY);
        // These start values match no computed result in the table, so an output that still holds
        // -5, 1 or 77 was left alone by the call.
        qCInt2 position(-5, -5);
        qCUInt2 size(1, 1);
        u32 refresh = 77;
        bool trueColour = false;
        EXPECT_EQ(ComputeWindowPlacement(monitors, position, size, refresh, trueColour, qCTStringRef<>(c.m_pMonitor),
                                         c.m_bFullScreen, c.m_oRequested),
                  c.m_bFound)
            << at;
        EXPECT_EQ(size.m_uX, c.m_oSize.m_uX) << at;
        EXPECT_EQ(size.m_uY, c.m_oSize.m_uY) << at;
        EXPECT_EQ(position.m_iX, c.m_oPosition.m_iX) << at;
        EXPECT_EQ(position.m_iY, c.m_oPosition.m_iY) << at;
        EXPECT_EQ(refresh, c.m_uRefresh) << at;
        EXPECT_EQ(trueColour, c.m_bTrueColour) << at;
    }
    // Full screen only sets true colour for a 32-bit monitor: at 16 bits the caller's value stays.
    qCInt2 position;
    qCUInt2 size;
    u32 refresh = 0;
    bool trueColour = true;
    ASSERT_TRUE(ComputeWindowPlacement(monitors, position, size, refresh, trueColour, qCTStringRef<>("Side"), true, qCUInt2(0, 0)));
    EXPECT_EQ(size.m_uX, 1920u);
    EXPECT_TRUE(trueColour);
}

// No display found: one default monitor is listed; at an unknown size (no video system) it places
// no window, at a known one it does.
TEST(Monitors, NoDisplayListsTheDefaultMonitor)
{
    qCTVector<qSMonitorInfo> monitors;
    AppendDefaultMonitor(0, 0, monitors);
    ASSERT_EQ(monitors.GetCount(), 1u);
    const qSMonitorInfo& monitor = monitors[0];
    EXPECT_STREQ(monitor.m_sDescription.CStr(), "Default monitor");
    EXPECT_TRUE(monitor.m_sAdapterName.IsEmpty()) << "windows on it go to the primary display";
    EXPECT_TRUE(monitor.m_bAttached);
    EXPECT_TRUE(monitor.m_bPrimary);
    EXPECT_EQ(monitor.m_uBitsPerPixel, 32u);
    EXPECT_EQ(monitor.m_uRefreshRate, 70u);

    qCInt2 position(-5, -5);
    qCUInt2 size(640, 480);
    u32 refresh = 0;
    bool trueColour = false;
    // The monitor is found but its size is 0 x 0, so the call fails and the caller's 640 x 480
    // stays.
    EXPECT_FALSE(ComputeWindowPlacement(monitors, position, size, refresh, trueColour, qCTStringRef<>(""), false,
                                        qCUInt2(0, 0)));
    EXPECT_EQ(size.m_uX, 640u);

    qCTVector<qSMonitorInfo> known;
    AppendDefaultMonitor(1024, 768, known);
    // Size and position still hold what the refused call left. The request of 0 x 0 takes the
    // monitor's own mode, so the default's 70 Hz and 32 bits arrive too.
    EXPECT_TRUE(ComputeWindowPlacement(known, position, size, refresh, trueColour, qCTStringRef<>(""), true,
                                       qCUInt2(0, 0)));
    EXPECT_EQ(size.m_uX, 1024u);
    EXPECT_EQ(refresh, 70u);
    EXPECT_TRUE(trueColour);

    // The desktop's list: its displays when the video system runs (an earlier test may have
    // started it), else the default monitor alone.
    qCTVector<qSMonitorInfo> desktop;
    EnumerateMonitors(desktop);
    const size_t displays = EnumeratePlatformMonitors().size();
    if (displays == 0)
    {
        ASSERT_EQ(desktop.GetCount(), 1u);
        EXPECT_STREQ(desktop[0].m_sDescription.CStr(), "Default monitor");
    }
    else
        EXPECT_EQ(desktop.GetCount(), displays);
}
