// The splash window shown while the program starts: one bitmap in a borderless window over the
// others, in the middle of the primary display. Nothing is shown in headless runs.
#pragma once

#include "kernel/text/String.h"

struct qSPlatformBitmap;
struct qSPlatformSplash;

inline constexpr const char* kSplashTitle = "Banner";

struct qSSplashScreen
{
    // The bitmap's size.
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    qSPlatformBitmap* m_pBitmap = nullptr;
    qSPlatformSplash* m_pWindow = nullptr;
};

// The program's splash record: no window at first; its bitmap is deleted when the program ends.
qSSplashScreen& GetSplashScreen();

// Loads the bitmap file (engine path), replacing the record's bitmap. A file that cannot be read
// is reported and leaves no bitmap; the answer is still true (the window then shows no picture).
bool LoadSplashBitmap(qSSplashScreen& splash, const qCTStringRef<qChar>& path);
// Replaces the record's window by a new one of the bitmap's size, showing it; null when the window
// cannot be made, and in headless runs.
qSPlatformSplash* ShowSplashScreen(qSSplashScreen& splash);
// Paints the window again.
void PaintSplashScreen(qSSplashScreen& splash);
void CloseSplashScreen(qSSplashScreen& splash);
void DeleteSplashBitmap(qSSplashScreen& splash);
