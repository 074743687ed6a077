// The desktop services of the video system: cursors, the clipboard, the main-window lookup and
// the splash window. Run with the offscreen driver and, as PlatformWindow tests, under Xvfb.
#include "platform/Clipboard.h"
#include "platform/Display.h"
#include "platform/Splash.h"
#include "platform/Window.h"

#include "platform/BitmapTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
qSPlatformWindow* MakeWindow(bool hidden)
{
    qSPlatformWindowParams params;
    params.m_pCaption = "Desktop test";
    params.m_pClassName = "LumethWndClass";
    params.m_uWidth = 200;
    params.m_uHeight = 100;
    params.m_bHidden = hidden;
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    return CreatePlatformWindow(params, result);
}

// A 4x2 bitmap file: the left half red, the right half blue.
std::string WriteBitmap()
{
    return WriteTestBitmap(4, 2, [](u32 x, u32) { return x < 2 ? 0xFF0000u : 0x0000FFu; });
}
} // namespace

TEST(PlatformWindow, CursorsAndClipboardServedOnceVideoRuns)
{
    // The video system may already run for an earlier test: only a process without it shows the
    // recorded state.
    const bool fresh = *GetPlatformVideoDriver() == 0;
    if (fresh)
    {
        EXPECT_FALSE(SetPlatformClipboardText("early"));
        EXPECT_FALSE(HasPlatformClipboardText());
        EXPECT_FALSE(SetPlatformCursorShape(qEPlatformCursorShape::Wait));
        EXPECT_FALSE(ShowPlatformCursor(false));
        EXPECT_FALSE(SetPlatformDisplayAwake(true));
    }
    qSPlatformWindow* window = MakeWindow(false);
    ASSERT_NE(window, nullptr) << GetPlatformWindowError();
    // What was asked before the video system ran is in force now.
    if (fresh)
    {
        EXPECT_FALSE(IsPlatformCursorShown());
        EXPECT_FALSE(IsPlatformScreenSaverAllowed());
    }
    EXPECT_TRUE(SetPlatformDisplayAwake(false));
    EXPECT_TRUE(IsPlatformScreenSaverAllowed());
    EXPECT_TRUE(ShowPlatformCursor(true));
    EXPECT_TRUE(IsPlatformCursorShown());

    // On a real display every shape of the set is available (the arrow stands in for help); the
    // offscreen driver has no system cursors. None beyond the set.
    const bool realDisplay = std::strcmp(GetPlatformVideoDriver(), "x11") == 0;
    for (u32 shape = 0; shape < u32(qEPlatformCursorShape::Count); ++shape)
        EXPECT_EQ(SetPlatformCursorShape(qEPlatformCursorShape(shape)), realDisplay) << shape;
    EXPECT_FALSE(SetPlatformCursorShape(qEPlatformCursorShape::Count));

    // An image cursor from a bitmap, on a real display; a file that is no bitmap gives none.
    const std::string bitmap = WriteBitmap();
    ASSERT_FALSE(bitmap.empty());
    qSPlatformCursor* cursor = LoadPlatformCursorFile(bitmap.c_str());
    EXPECT_EQ(cursor != nullptr, realDisplay);
    if (cursor)
    {
        EXPECT_TRUE(SetPlatformImageCursor(cursor));
        EXPECT_TRUE(SetPlatformCursorShape(qEPlatformCursorShape::Arrow));
        DestroyPlatformCursor(cursor);
    }
    EXPECT_EQ(LoadPlatformCursorFile("/proc/self/status"), nullptr);
    std::remove(bitmap.c_str());

    // Clipping to a rectangle inside the window, then letting go; an empty rectangle is refused.
    i32 x = 0;
    i32 y = 0;
    GetPlatformWindowPosition(window, x, y);
    EXPECT_TRUE(ClipPlatformCursor(x + 10, y + 10, x + 50, y + 40));
    EXPECT_FALSE(ClipPlatformCursor(x + 10, y + 10, x + 10, y + 40));
    EXPECT_TRUE(ReleasePlatformCursorClip());
    EXPECT_TRUE(GetPlatformCursorDesktopPosition(x, y));

    // Text in and out, UTF-8 kept.
    const char* text = "Copied \xC3\xA9t\xC3\xA9 text";
    ASSERT_TRUE(SetPlatformClipboardText(text));
    EXPECT_TRUE(HasPlatformClipboardText());
    std::string read;
    ASSERT_TRUE(GetPlatformClipboardText(read));
    EXPECT_EQ(read, text);

    DestroyPlatformWindow(window);
}

TEST(PlatformWindow, MainWindowIsTheFirstShownWindow)
{
    qSPlatformWindow* hidden = MakeWindow(true);
    ASSERT_NE(hidden, nullptr) << GetPlatformWindowError();
    EXPECT_EQ(FindPlatformMainWindow(), nullptr);
    qSPlatformWindow* shown = MakeWindow(false);
    qSPlatformWindow* later = MakeWindow(false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(FindPlatformMainWindow(), shown);
    DestroyPlatformWindow(shown);
    EXPECT_EQ(FindPlatformMainWindow(), later);
    DestroyPlatformWindow(later);
    DestroyPlatformWindow(hidden);
    EXPECT_EQ(FindPlatformMainWindow(), nullptr);
}

TEST(PlatformWindow, SplashShowsItsBitmapCentred)
{
    u32 width = 0;
    u32 height = 0;
    EXPECT_EQ(LoadPlatformBitmap("/no/such/file.bmp", width, height), nullptr);
    const std::string path = WriteBitmap();
    ASSERT_FALSE(path.empty());
    qSPlatformBitmap* bitmap = LoadPlatformBitmap(path.c_str(), width, height);
    std::remove(path.c_str());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);

    qSPlatformSplash* splash = ShowPlatformSplash("LumethWndClass", "Banner", 64, 32, bitmap);
    ASSERT_NE(splash, nullptr);
    i32 x = 0;
    i32 y = 0;
    u32 w = 0;
    u32 h = 0;
    ASSERT_TRUE(GetPlatformSplashArea(splash, x, y, w, h));
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 32u);
    u32 displayWidth = 0;
    u32 displayHeight = 0;
    if (std::strcmp(GetPlatformVideoDriver(), "x11") == 0 && GetPlatformDisplaySize(nullptr, displayWidth, displayHeight))
    {
        EXPECT_EQ(x, i32(displayWidth - 64) / 2);
        EXPECT_EQ(y, i32(displayHeight - 32) / 2);
    }
    // The bitmap at the top left corner, grey around it.
    u32 colour = 0;
    ASSERT_TRUE(ReadPlatformSplashPixel(splash, 0, 0, colour));
    EXPECT_EQ(colour, 0xFF0000u);
    ASSERT_TRUE(ReadPlatformSplashPixel(splash, 3, 1, colour));
    EXPECT_EQ(colour, 0x0000FFu);
    ASSERT_TRUE(ReadPlatformSplashPixel(splash, 10, 10, colour));
    EXPECT_EQ(colour, 0xC0C0C0u);
    EXPECT_FALSE(ReadPlatformSplashPixel(splash, 64, 0, colour));

    // Without its bitmap the window paints grey only: when the desktop asks for it (on a real
    // display, the window's first showing did), or when told.
    SetPlatformSplashBitmap(splash, nullptr);
    FreePlatformBitmap(bitmap);
    qSPlatformWindow* window = MakeWindow(true);
    ASSERT_NE(window, nullptr);
    PumpPlatformWindowEvents([](void*, const qSPlatformWindowEvent&) {}, nullptr);
    DestroyPlatformWindow(window);
    ASSERT_TRUE(ReadPlatformSplashPixel(splash, 0, 0, colour));
    if (std::strcmp(GetPlatformVideoDriver(), "x11") == 0)
    {
        EXPECT_EQ(colour, 0xC0C0C0u) << "repainted for the desktop";
    }
    PaintPlatformSplash(splash);
    ASSERT_TRUE(ReadPlatformSplashPixel(splash, 0, 0, colour));
    EXPECT_EQ(colour, 0xC0C0C0u);
    // A splash window is none of the program's windows.
    EXPECT_EQ(FindPlatformMainWindow(), nullptr);
    ClosePlatformSplash(splash);
    ClosePlatformSplash(nullptr);
}
