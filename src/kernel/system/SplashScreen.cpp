/*
 * Manages the splash bitmap and window held in a qSSplashScreen record. The usual order is
 * LoadSplashBitmap, then ShowSplashScreen, which takes its size and picture from the record.
 * Loading does not hand the new bitmap to a window already open, so it has to be shown again.
 */
#include "kernel/system/SplashScreen.h"

#include "kernel/files/File.h"
#include "kernel/system/Desktop.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "platform/Splash.h"

namespace
{
struct qSSplashHolder
{
    // The destructor frees the bitmap but does not close the window.
    qSSplashScreen m_oSplash;
    ~qSSplashHolder() { DeleteSplashBitmap(m_oSplash); }
};
} // namespace

qSSplashScreen& GetSplashScreen()
{
    static qSSplashHolder s_Holder;
    return s_Holder.m_oSplash;
}

bool LoadSplashBitmap(qSSplashScreen& splash, const qCTStringRef<qChar>& path)
{
    DeleteSplashBitmap(splash);
    const std::string file = ToPosixPath(path);
    splash.m_pBitmap = LoadPlatformBitmap(file.c_str(), splash.m_uWidth, splash.m_uHeight);
    if (!splash.m_pBitmap)
        qLogWarn("Splash screen: \"%s\" cannot be read as a bitmap", file.c_str());
    return true;
}

qSPlatformSplash* ShowSplashScreen(qSSplashScreen& splash)
{
    // Runs before the headless test, so an earlier window is closed in either case.
    CloseSplashScreen(splash);
    if (IsHeadless())
        return nullptr;
    splash.m_pWindow = ShowPlatformSplash(kDesktopWindowClassName, kSplashTitle, splash.m_uWidth, splash.m_uHeight,
                                          splash.m_pBitmap);
    return splash.m_pWindow;
}

void PaintSplashScreen(qSSplashScreen& splash)
{
    PaintPlatformSplash(splash.m_pWindow);
}

void CloseSplashScreen(qSSplashScreen& splash)
{
    ClosePlatformSplash(splash.m_pWindow);
    // Cleared so that later calls on the record do not use the closed window.
    splash.m_pWindow = nullptr;
}

void DeleteSplashBitmap(qSSplashScreen& splash)
{
    // A window still open keeps what it shows but paints no bitmap from now on.
    SetPlatformSplashBitmap(splash.m_pWindow, nullptr);
    // Freed only after the window has let go of it, or a repaint could read freed memory.
    FreePlatformBitmap(splash.m_pBitmap);
    splash.m_pBitmap = nullptr;
    splash.m_uWidth = 0;
    splash.m_uHeight = 0;
}
