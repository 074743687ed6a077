/*
 * Drives the window, display and icon functions against the active SDL video driver, and checks
 * monitor geometry and icon decoding on data built by hand. Display queries need the video system,
 * which runs while a window exists, so these tests open a hidden probe window first and destroy it
 * last. Events are collected by Pump into a vector that the tests then search. The window count is
 * shared by the whole process: a window left open by one test would upset the counts another
 * expects.
 */
#include "platform/Window.h"

#include "platform/Display.h"
#include "platform/Keyboard.h"
#include "platform/PngImage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The common start for test windows: the tests change the returned copy where they need an owner
// or full screen.
qSPlatformWindowParams HiddenWindow(u32 width, u32 height)
{
    qSPlatformWindowParams params;
    params.m_pCaption = "Window test";
    params.m_pClassName = "LumethWndClass";
    params.m_uWidth = width;
    params.m_uHeight = height;
    params.m_bHidden = true;
    return params;
}

// The vector reaches the callback through the user pointer. Events are copied into it and so
// outlive the callback, but the window in them stays a bare pointer, to be compared while that
// window exists.
std::vector<qSPlatformWindowEvent> Pump()
{
    std::vector<qSPlatformWindowEvent> events;
    PumpPlatformWindowEvents([](void* user, const qSPlatformWindowEvent& event) {
        static_cast<std::vector<qSPlatformWindowEvent>*>(user)->push_back(event);
    }, &events);
    return events;
}

// Type and window must match in the same event, so a close request of one window is not taken for
// another's.
bool HasEvent(const std::vector<qSPlatformWindowEvent>& events, qEPlatformWindowEvent type, qSPlatformWindow* window)
{
    for (const qSPlatformWindowEvent& event : events)
    {
        if (event.m_eType == type && event.m_pWindow == window)
            return true;
    }
    return false;
}
} // namespace

// Follows the shared context through its life: made with the first window, usable with both, still
// there after the first is destroyed, and gone with the last.
TEST(PlatformWindow, HiddenWindowsShareOneCompatibilityContext)
{
    // Starts as Failed, so that Created below must have been written by the call.
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    qSPlatformWindow* window = CreatePlatformWindow(HiddenWindow(320, 200), result);
    ASSERT_NE(window, nullptr) << GetPlatformWindowError();
    EXPECT_EQ(result, qEPlatformWindowResult::Created);
    EXPECT_EQ(GetPlatformWindowCount(), 1u);
    EXPECT_FALSE(IsPlatformWindowShown(window));
    u32 width = 0;
    u32 height = 0;
    GetPlatformWindowClientSize(window, width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 200u);

    i32 major = 0;
    i32 minor = 0;
    bool compatibility = false;
    ASSERT_TRUE(GetPlatformGlVersion(major, minor, compatibility));
    // Joins the version into one number for the comparison: 3.0 gives 30, 4.6 gives 46.
    EXPECT_GE(major * 10 + minor, 30);
    EXPECT_TRUE(compatibility);
    // Nothing is checked after these two calls; they must simply run on a window that was never
    // shown.
    ClearPlatformWindow(window, 0.0f, 0.0f, 1.0f, 1.0f);
    SwapPlatformWindow(window);

    qSPlatformWindow* second = CreatePlatformWindow(HiddenWindow(64, 64), result);
    ASSERT_NE(second, nullptr) << GetPlatformWindowError();
    EXPECT_EQ(GetPlatformWindowCount(), 2u);
    EXPECT_TRUE(MakePlatformGlContextCurrent(second));
    EXPECT_TRUE(MakePlatformGlContextCurrent(window));

    // A close request comes back as an event of its window, with the owner's pointer.
    int owner = 0;
    SetPlatformWindowUserData(window, &owner);
    EXPECT_EQ(GetPlatformWindowUserData(window), &owner);
    ASSERT_TRUE(PostPlatformWindowClose(window));
    // The close request does not destroy the window: it arrives as an event, and the window stays
    // usable until the test destroys it below.
    const std::vector<qSPlatformWindowEvent> events = Pump();
    EXPECT_TRUE(HasEvent(events, qEPlatformWindowEvent::Close, window));
    EXPECT_FALSE(HasEvent(events, qEPlatformWindowEvent::Close, second));

    // The screen saver is refused only while the display is kept awake.
    EXPECT_TRUE(IsPlatformScreenSaverAllowed());
    EXPECT_TRUE(SetPlatformDisplayAwake(true));
    EXPECT_FALSE(IsPlatformScreenSaverAllowed());
    EXPECT_TRUE(SetPlatformDisplayAwake(false));
    EXPECT_TRUE(IsPlatformScreenSaverAllowed());

    // The context outlives the window it was made with.
    DestroyPlatformWindow(window);
    EXPECT_TRUE(MakePlatformGlContextCurrent(second));
    EXPECT_TRUE(GetPlatformGlVersion(major, minor, compatibility));
    DestroyPlatformWindow(second);
    EXPECT_EQ(GetPlatformWindowCount(), 0u);
    // With the last window gone no context is left to ask, so the query has to report failure.
    EXPECT_FALSE(GetPlatformGlVersion(major, minor, compatibility));
    EXPECT_EQ(PumpPlatformWindowEvents([](void*, const qSPlatformWindowEvent&) {}, nullptr), 0u);
    // Null must be accepted as well.
    DestroyPlatformWindow(nullptr);
}

TEST(PlatformWindow, KeysWithAltAndF10AreSystemKeysOfTheirWindow)
{
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    qSPlatformWindow* window = CreatePlatformWindow(HiddenWindow(64, 64), result);
    ASSERT_NE(window, nullptr) << GetPlatformWindowError();
    // SDL's scancodes of A, F4 and F10.
    constexpr i32 kA = 4, kF4 = 61, kF10 = 67;
    // Four press and release pairs: Alt+F4, plain A, plain F10 and Alt+A. Plain A must give no
    // system key, while F10 gives one even without Alt.
    const struct
    {
        i32 scancode;
        bool down, alt;
    } keys[] = {{kF4, true, true}, {kF4, false, true}, {kA, true, false}, {kA, false, false},
                {kF10, true, false}, {kF10, false, false}, {kA, true, true}, {kA, false, true}};
    for (const auto& key : keys)
        ASSERT_TRUE(PostPlatformWindowKey(window, key.scancode, key.down, key.alt));
    std::vector<std::pair<i32, i32>> systemKeys; // virtual key, pressed
    for (const qSPlatformWindowEvent& event : Pump())
        if (event.m_eType == qEPlatformWindowEvent::SystemKey)
        {
            EXPECT_EQ(event.m_pWindow, window);
            systemKeys.emplace_back(event.m_iValue, event.m_iX);
        }
    // Six events remain of the eight keys, in the order posted. The numbers are virtual key codes
    // and no longer scancodes: F4 goes in as 61 and comes out as 115, F10 as 67 and 121, A as 4
    // and 65.
    EXPECT_EQ(systemKeys, (std::vector<std::pair<i32, i32>>{{115, 1}, {115, 0}, {121, 1}, {121, 0}, {65, 1}, {65, 0}}));
    ReleasePlatformKeys();
    DestroyPlatformWindow(window);
}

TEST(PlatformWindow, AnOwnedWindowKnowsItsOwnerUntilTheOwnerGoes)
{
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    qSPlatformWindow* primary = CreatePlatformWindow(HiddenWindow(64, 64), result);
    ASSERT_NE(primary, nullptr) << GetPlatformWindowError();
    qSPlatformWindowParams params = HiddenWindow(32, 32);
    params.m_pOwner = primary;
    qSPlatformWindow* tool = CreatePlatformWindow(params, result);
    ASSERT_NE(tool, nullptr) << GetPlatformWindowError();
    // The owner set above is still in params, so the null owner expected of this window must come
    // from the full-screen flag.
    params.m_bFullScreen = true;
    params.m_bSwitchDisplayMode = false;
    qSPlatformWindow* fullScreen = CreatePlatformWindow(params, result);
    ASSERT_NE(fullScreen, nullptr) << GetPlatformWindowError();
    EXPECT_EQ(GetPlatformWindowOwner(tool), primary);
    EXPECT_EQ(GetPlatformWindowOwner(primary), nullptr);
    EXPECT_EQ(GetPlatformWindowOwner(fullScreen), nullptr) << "a full-screen window belongs to none";
    // The owner goes first on purpose: the tool window lives on, and a pointer it kept would lead
    // to a destroyed window.
    DestroyPlatformWindow(primary);
    EXPECT_EQ(GetPlatformWindowOwner(tool), nullptr);
    DestroyPlatformWindow(tool);
    DestroyPlatformWindow(fullScreen);
}

TEST(PlatformWindow, WorkAreaLiesInsideTheDisplay)
{
    // Starts non-zero, so that zeros after a failed query must have been written.
    i32 x = 1, y = 1;
    u32 width = 1, height = 1;
    // Without the video system nothing is known, and nothing is left over from before.
    if (GetPlatformWindowCount() == 0 && !GetPlatformDisplaySize(nullptr, width, height))
    {
        EXPECT_FALSE(GetPlatformDisplayWorkArea(nullptr, x, y, width, height));
        EXPECT_EQ(width, 0u);
        EXPECT_EQ(height, 0u);
    }
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    qSPlatformWindow* probe = CreatePlatformWindow(HiddenWindow(64, 64), result);
    ASSERT_NE(probe, nullptr) << GetPlatformWindowError();
    u32 displayWidth = 0, displayHeight = 0;
    ASSERT_TRUE(GetPlatformDisplaySize(nullptr, displayWidth, displayHeight));
    ASSERT_TRUE(GetPlatformDisplayWorkArea(nullptr, x, y, width, height));
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
    EXPECT_LE(width, displayWidth);
    EXPECT_LE(height, displayHeight);
    EXPECT_TRUE(GetPlatformDisplayWorkArea("", x, y, width, height));
    // Width still holds the work area from the call before, so the zero below shows that an
    // unknown name clears the result.
    EXPECT_FALSE(GetPlatformDisplayWorkArea("no such display", x, y, width, height));
    EXPECT_EQ(width, 0u);
    DestroyPlatformWindow(probe);
}

TEST(PlatformWindow, FullScreenTakesOnlyModesTheDisplayHas)
{
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    // The video system runs while a window exists; the display's own mode is always offered.
    qSPlatformWindow* probe = CreatePlatformWindow(HiddenWindow(64, 64), result);
    ASSERT_NE(probe, nullptr) << GetPlatformWindowError();
    u32 displayWidth = 0;
    u32 displayHeight = 0;
    ASSERT_TRUE(GetPlatformDisplaySize(nullptr, displayWidth, displayHeight));
    EXPECT_FALSE(GetPlatformDisplaySize("no such display", displayWidth, displayHeight));
    // The failed query above may have overwritten both sizes, so they are fetched again before the
    // windows below are sized by them.
    ASSERT_TRUE(GetPlatformDisplaySize("", displayWidth, displayHeight));

    // A size that is not the display's own mode: on a 1920 x 1080 display this asks for 1927 x
    // 1083.
    qSPlatformWindowParams params = HiddenWindow(displayWidth + 7, displayHeight + 3);
    params.m_bHidden = false;
    params.m_bFullScreen = true;
    // The offscreen driver takes full-screen modes of any size; a real display (the test's run
    // under Xvfb) has a list of them.
    if (std::strcmp(GetPlatformVideoDriver(), "offscreen") != 0)
    {
        // An unavailable mode is not an error. A window still comes back, so callers have to look
        // at the result to learn that it is windowed.
        qSPlatformWindow* refused = CreatePlatformWindow(params, result);
        ASSERT_NE(refused, nullptr) << GetPlatformWindowError();
        EXPECT_EQ(result, qEPlatformWindowResult::CreatedWindowed);
        EXPECT_FALSE(IsPlatformWindowFullScreen(refused));
        DestroyPlatformWindow(refused);
    }

    params.m_uWidth = displayWidth;
    params.m_uHeight = displayHeight;
    qSPlatformWindow* full = CreatePlatformWindow(params, result);
    ASSERT_NE(full, nullptr) << GetPlatformWindowError();
    EXPECT_EQ(result, qEPlatformWindowResult::Created);
    EXPECT_TRUE(IsPlatformWindowFullScreen(full));
    DestroyPlatformWindow(full);

    // A hidden window never switches the display.
    params.m_bHidden = true;
    // The width is wrong again, yet the result is Created and not CreatedWindowed: for a hidden
    // window full screen is not tried, so nothing counts as refused.
    params.m_uWidth = displayWidth + 7;
    qSPlatformWindow* hidden = CreatePlatformWindow(params, result);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(result, qEPlatformWindowResult::Created);
    EXPECT_FALSE(IsPlatformWindowFullScreen(hidden));
    DestroyPlatformWindow(hidden);

    u32 after = 0;
    u32 afterHeight = 0;
    // Catches a mode left switched by the windows above. The probe is still open at this point,
    // because without the video system this query would fail.
    ASSERT_TRUE(GetPlatformDisplaySize(nullptr, after, afterHeight));
    EXPECT_EQ(after, displayWidth);
    EXPECT_EQ(afterHeight, displayHeight);
    DestroyPlatformWindow(probe);
}

TEST(PlatformWindow, TheDisplayListNamesEveryDisplayWithItsModeAndPlace)
{
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    qSPlatformWindow* probe = CreatePlatformWindow(HiddenWindow(64, 64), result);
    ASSERT_NE(probe, nullptr) << GetPlatformWindowError();
    const std::vector<qSPlatformMonitor> monitors = EnumeratePlatformMonitors();
    ASSERT_FALSE(monitors.empty());
    u32 width = 0;
    u32 height = 0;
    ASSERT_TRUE(GetPlatformDisplaySize(nullptr, width, height));
    // Index 0 must be the display that a null name stands for, so both ways of asking have to
    // agree.
    EXPECT_EQ(monitors[0].m_uWidth, width);
    EXPECT_EQ(monitors[0].m_uHeight, height);
    EXPECT_TRUE(monitors[0].m_bHasDesktopRect);
    EXPECT_GT(monitors[0].m_uDesktopWidth, 0u);
    // Xvfb's 24-bit screen and the offscreen driver both run 4-byte pixels.
    EXPECT_EQ(monitors[0].m_uBitsPerPixel, 32u);

    // Uses the name exactly as the enumeration gave it, which shows that the names listed there
    // can be used for lookups.
    const std::vector<qSPlatformDisplayMode> modes = EnumeratePlatformDisplayModes(monitors[0].m_sName.c_str());
    EXPECT_FALSE(modes.empty());
    bool current = false;
    for (const qSPlatformDisplayMode& mode : modes)
        current = current || (mode.m_uWidth == width && mode.m_uHeight == height);
    // The offscreen driver lists a mode list of its own, apart from its current size.
    if (std::strcmp(GetPlatformVideoDriver(), "offscreen") != 0)
    {
        EXPECT_TRUE(current) << "the current mode is listed";
    }
    EXPECT_TRUE(EnumeratePlatformDisplayModes("no such display").empty());
    DestroyPlatformWindow(probe);
}

TEST(PlatformMonitor, PointsAndRectanglesAreHalfOpen)
{
    qSPlatformMonitor monitor;
    monitor.m_iDesktopX = 10;
    monitor.m_iDesktopY = 20;
    monitor.m_uDesktopWidth = 100;
    monitor.m_uDesktopHeight = 50;
    monitor.m_bHasDesktopRect = true;
    // The rectangle covers x from 10 to 109 and y from 20 to 69: 10 + 100 = 110 and 20 + 50 = 70
    // are the first coordinates outside. Each edge is probed on both sides.
    const struct
    {
        i32 x, y;
        bool inside;
    } points[] = {{10, 20, true}, {109, 69, true}, {110, 20, false}, {10, 70, false}, {9, 20, false}, {10, 19, false}};
    for (const auto& p : points)
        EXPECT_EQ(IsPointInPlatformMonitor(monitor, p.x, p.y), p.inside) << p.x << ", " << p.y;
    // The last two arguments are width and height, and the far corner must itself be a point
    // inside: 10 + 99 = 109 and 20 + 49 = 69 are, while a width of 100 reaches 110.
    EXPECT_TRUE(IsRectInPlatformMonitor(monitor, 10, 20, 99, 49));
    EXPECT_FALSE(IsRectInPlatformMonitor(monitor, 10, 20, 100, 49)); // its right edge is the display's
    EXPECT_FALSE(IsRectInPlatformMonitor(monitor, 0, 20, 50, 10));   // its left edge outside
    // In 32 signed bits 100 + 0x7FFFFFFF would wrap round to a negative edge, which must not pass
    // for one inside the display.
    EXPECT_FALSE(IsRectInPlatformMonitor(monitor, 100, 60, 0x7FFFFFFF, 0x7FFFFFFF));
    // Without a desktop rectangle no point is inside, even though the position and size fields
    // still hold their numbers.
    monitor.m_bHasDesktopRect = false;
    EXPECT_FALSE(IsPointInPlatformMonitor(monitor, 10, 20));

    // The search step stops at the display of its name, counting the ones it passes.
    qSPlatformMonitorSearch search;
    search.m_sName = "second";
    qSPlatformMonitor first;
    first.m_sName = "first";
    qSPlatformMonitor second = monitor;
    second.m_sName = "second";
    // The copy was taken after monitor's flag had been cleared, so it has to be set again.
    second.m_bHasDesktopRect = true;
    // True asks for the next display, false ends the walk.
    EXPECT_TRUE(VisitPlatformMonitor(first, 0, search));
    EXPECT_FALSE(VisitPlatformMonitor(second, 1, search));
    // The match itself is not counted as passed. The index is the one handed to the matching call,
    // and the display's data is copied into the search.
    EXPECT_EQ(search.m_uPassed, 1u);
    EXPECT_EQ(search.m_iDisplay, 1);
    EXPECT_EQ(search.m_oMonitor.m_iDesktopX, 10);
    EXPECT_EQ(search.m_oMonitor.m_uDesktopHeight, 50u);
}

TEST(PlatformWindow, TheDesktopsDisplaysAnswerPointsSearchesAndThePrimary)
{
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    qSPlatformWindow* probe = CreatePlatformWindow(HiddenWindow(64, 64), result);
    ASSERT_NE(probe, nullptr) << GetPlatformWindowError();
    const std::vector<qSPlatformMonitor> monitors = EnumeratePlatformMonitors();
    ASSERT_FALSE(monitors.empty());

    qSPlatformMonitor primary;
    ASSERT_TRUE(GetPrimaryPlatformMonitor(primary));
    // The desktop's coordinates start at the primary display, so the origin must lie on it.
    EXPECT_TRUE(IsPointInPlatformMonitor(primary, 0, 0));
    EXPECT_TRUE(IsPointOnPlatformMonitor(0, 0));
    // The last pixel of the primary display: at 1920 x 1080 this is (1919, 1079), because its far
    // edges are outside.
    EXPECT_TRUE(IsPointOnPlatformMonitor(i32(primary.m_uDesktopWidth) - 1, i32(primary.m_uDesktopHeight) - 1));
    EXPECT_FALSE(IsPointOnPlatformMonitor(-100000, -100000));

    qSPlatformMonitorSearch search;
    search.m_sName = monitors.back().m_sName;
    ASSERT_TRUE(FindPlatformMonitor(search));
    // The last of n displays has index n - 1 and n - 1 displays before it; with a single display
    // both are 0.
    EXPECT_EQ(search.m_iDisplay, i32(monitors.size()) - 1);
    EXPECT_EQ(search.m_uPassed, u32(monitors.size()) - 1);
    EXPECT_EQ(search.m_oMonitor.m_uDesktopWidth, monitors.back().m_uDesktopWidth);
    // The same search object is used again after a hit. A miss must put the index back to -1 and
    // count afresh, ending at the full number of displays instead of adding to the earlier count.
    search.m_sName = "no such display";
    EXPECT_FALSE(FindPlatformMonitor(search));
    EXPECT_EQ(search.m_iDisplay, -1);
    EXPECT_EQ(search.m_uPassed, u32(monitors.size()));
    DestroyPlatformWindow(probe);
}

namespace
{
// Writes the lowest byte first, the order of icon and bitmap headers: Put(out, 40, 4) appends 40,
// 0, 0, 0. With fewer bytes the high part of the value is dropped.
void Put(std::vector<u8>& out, u32 value, u32 bytes)
{
    for (u32 i = 0; i < bytes; ++i)
        out.push_back(u8(value >> (8 * i)));
}

// An icon file: each image given with its directory width and bit count.
struct qSIcoImage
{
    // Also written as the height, so the directory describes square images.
    u8 m_uWidth;
    u32 m_uBits;
    std::vector<u8> m_vData;
};
// Lays out a 6-byte header, one 16-byte directory entry per image and then the image data in the
// same order. Width and bit count go into the directory as given, without a look at the data.
std::vector<u8> IcoFile(const std::vector<qSIcoImage>& images)
{
    std::vector<u8> out;
    Put(out, 0, 2);
    // Type 1 marks an icon.
    Put(out, 1, 2);
    Put(out, u32(images.size()), 2);
    // The data starts behind the directory, for two images at 6 + 2 x 16 = 38. Each entry then
    // moves the offset on by its own size, so the data must follow in directory order.
    u32 offset = u32(6 + 16 * images.size());
    for (const qSIcoImage& image : images)
    {
        out.push_back(image.m_uWidth);
        out.push_back(image.m_uWidth);
        // Two single-byte fields at once, the colour count and a reserved byte.
        Put(out, 0, 2);
        Put(out, 1, 2);
        Put(out, image.m_uBits, 2);
        Put(out, u32(image.m_vData.size()), 4);
        Put(out, offset, 4);
        offset += u32(image.m_vData.size());
    }
    for (const qSIcoImage& image : images)
        out.insert(out.end(), image.m_vData.begin(), image.m_vData.end());
    return out;
}

// A 2 x 2 bitmap entry of bits bits: bottom row blue then green, top row red then white (BGRA).
std::vector<u8> DibEntry(u32 bits = 32)
{
    std::vector<u8> out;
    Put(out, 40, 4);
    Put(out, 2, 4);
    Put(out, 4, 4); // colour rows and mask rows
    Put(out, 1, 2);
    Put(out, bits, 2);
    Put(out, 0, 4);
    // The fields above fill 20 bytes; the rest of the 40-byte header stays zero.
    out.resize(40, 0);
    // Four bytes per pixel whatever bits says, so the 24-bit entry differs from the 32-bit one in
    // its header alone.
    const u8 rows[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    out.insert(out.end(), rows, rows + sizeof(rows));
    // One bit per pixel, each row padded to 4 bytes: two rows make 8.
    out.resize(out.size() + 8, 0); // the mask
    return out;
}
} // namespace

TEST(PlatformIcon, IconFilesGiveTheirLargestImageTopRowFirst)
{
    std::vector<u8> pixels;
    u32 width = 0;
    u32 height = 0;
    const std::vector<u8> dib = IcoFile({{2, 32, DibEntry()}});
    ASSERT_TRUE(DecodeIcoRgba8(dib.data(), dib.size(), pixels, width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 2u);
    // Two things are turned round: BGRA becomes RGBA, and the bottom row stored first comes out
    // last. The half-transparent white at the end of the file is therefore the second pixel here.
    EXPECT_EQ(pixels, (std::vector<u8>{255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 255, 255, 0, 255, 0, 255}));

    // The widest entry wins: a 4 x 4 PNG over the 2 x 2 bitmap.
    const std::vector<u8> square(4 * 4 * 4, 200);
    std::vector<u8> png;
    ASSERT_TRUE(EncodePngRgba8(square.data(), 4, 4, png));
    const std::vector<u8> both = IcoFile({{2, 32, DibEntry()}, {4, 32, png}});
    ASSERT_TRUE(DecodeIcoRgba8(both.data(), both.size(), pixels, width, height));
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(pixels, square);

    // Anything else is refused, never read past its end.
    std::vector<u8> truncated = dib;
    // One byte more than the 8-byte mask, so the cut reaches into the colour data.
    truncated.resize(truncated.size() - 9);
    std::vector<u8> badOffset = dib;
    // Byte 18 is the lowest byte of the first entry's data offset, 6 + 12. 0xF0 makes it 240, past
    // the end of the 86-byte file.
    badOffset[18] = 0xF0;
    std::vector<u8> cursor = dib;
    // Bytes 2 and 3 hold the file type, and 2 marks a cursor.
    cursor[2] = 2;
    const std::vector<u8> deep24 = IcoFile({{2, 24, DibEntry(24)}});
    const std::vector<u8> empty = IcoFile({});
    const std::vector<u8>* bads[] = {&truncated, &badOffset, &cursor, &deep24, &empty};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_FALSE(DecodeIcoRgba8(bads[i]->data(), bads[i]->size(), pixels, width, height)) << i;
    // Five bytes end inside the 6-byte header.
    EXPECT_FALSE(DecodeIcoRgba8(dib.data(), 5, pixels, width, height));

    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    qSPlatformWindow* window = CreatePlatformWindow(HiddenWindow(64, 64), result);
    ASSERT_NE(window, nullptr) << GetPlatformWindowError();
    const std::string path = testing::TempDir() + "/icon.ico";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(both.data(), 1, both.size(), file);
    std::fclose(file);
    EXPECT_TRUE(SetPlatformWindowIconFile(window, path.c_str(), true));
    EXPECT_FALSE(SetPlatformWindowIconFile(window, (path + ".missing").c_str(), true));
    EXPECT_FALSE(SetPlatformWindowIconFile(window, (path + ".missing").c_str(), false));
    // A folder or a FIFO in the icon's place is refused at once, saying why.
    const std::string folder = testing::TempDir() + "/folder.ico", pipe = testing::TempDir() + "/pipe.ico";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (bool ico : {true, false})
    {
        EXPECT_FALSE(SetPlatformWindowIconFile(window, folder.c_str(), ico));
        // The text tells of the latest failure, so it is read right after the call it belongs to.
        EXPECT_STREQ(GetPlatformWindowError(), std::strerror(EISDIR));
        // Nothing ever opens the other end of this FIFO, so an ordinary blocking open for reading
        // would hang the test here.
        EXPECT_FALSE(SetPlatformWindowIconFile(window, pipe.c_str(), ico));
        EXPECT_STREQ(GetPlatformWindowError(), "not a regular file");
    }
    // mkdir and mkfifo above fail on a path that already exists, so a later run in the same folder
    // depends on these removals.
    rmdir(folder.c_str());
    std::remove(pipe.c_str());
    std::remove(path.c_str());
    DestroyPlatformWindow(window);
}
