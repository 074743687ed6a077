#include "platform/Window.h"

#include "platform/Display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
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

std::vector<qSPlatformWindowEvent> Pump()
{
    std::vector<qSPlatformWindowEvent> events;
    PumpPlatformWindowEvents([](void* user, const qSPlatformWindowEvent& event) {
        static_cast<std::vector<qSPlatformWindowEvent>*>(user)->push_back(event);
    }, &events);
    return events;
}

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

TEST(PlatformWindow, HiddenWindowsShareOneCompatibilityContext)
{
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
    EXPECT_GE(major * 10 + minor, 30);
    EXPECT_TRUE(compatibility);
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
    EXPECT_FALSE(GetPlatformGlVersion(major, minor, compatibility));
    EXPECT_EQ(PumpPlatformWindowEvents([](void*, const qSPlatformWindowEvent&) {}, nullptr), 0u);
    DestroyPlatformWindow(nullptr);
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
    ASSERT_TRUE(GetPlatformDisplaySize("", displayWidth, displayHeight));

    qSPlatformWindowParams params = HiddenWindow(displayWidth + 7, displayHeight + 3);
    params.m_bHidden = false;
    params.m_bFullScreen = true;
    // The offscreen driver takes full-screen modes of any size; a real display (the test's run
    // under Xvfb) has a list of them.
    if (std::strcmp(GetPlatformVideoDriver(), "offscreen") != 0)
    {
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
    params.m_uWidth = displayWidth + 7;
    qSPlatformWindow* hidden = CreatePlatformWindow(params, result);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(result, qEPlatformWindowResult::Created);
    EXPECT_FALSE(IsPlatformWindowFullScreen(hidden));
    DestroyPlatformWindow(hidden);

    u32 after = 0;
    u32 afterHeight = 0;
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
    EXPECT_EQ(monitors[0].m_uWidth, width);
    EXPECT_EQ(monitors[0].m_uHeight, height);
    EXPECT_TRUE(monitors[0].m_bHasDesktopRect);
    EXPECT_GT(monitors[0].m_uDesktopWidth, 0u);
    // Xvfb's 24-bit screen and the offscreen driver both run 4-byte pixels.
    EXPECT_EQ(monitors[0].m_uBitsPerPixel, 32u);

    const std::vector<qSPlatformDisplayMode> modes = EnumeratePlatformDisplayModes(monitors[0].m_sName.c_str());
    EXPECT_FALSE(modes.empty());
    bool current = false;
    for (const qSPlatformDisplayMode& mode : modes)
        current = current || (mode.m_uWidth == width && mode.m_uHeight == height);
    // The offscreen driver lists a mode list of its own, apart from its current size.
    if (std::strcmp(GetPlatformVideoDriver(), "offscreen") != 0)
        EXPECT_TRUE(current) << "the current mode is listed";
    EXPECT_TRUE(EnumeratePlatformDisplayModes("no such display").empty());
    DestroyPlatformWindow(probe);
}
