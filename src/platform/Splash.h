// The splash window: a borderless window over the others, without a taskbar entry, showing one
// bitmap (BMP file) at its size in the middle of the primary display.
#pragma once

#include "platform/Types.h"

struct qSPlatformBitmap;
struct qSPlatformSplash;

// Null when the file cannot be read as a bitmap; otherwise its size.
qSPlatformBitmap* LoadPlatformBitmap(const char* path, u32& outWidth, u32& outHeight);
// Null is ignored.
void FreePlatformBitmap(qSPlatformBitmap* bitmap);

// Starts the video system when needed (with the class name) and shows the window, painted with
// the bitmap when there is one; null when the window cannot be made.
qSPlatformSplash* ShowPlatformSplash(const char* className, const char* title, u32 width, u32 height,
                                     const qSPlatformBitmap* bitmap);
// The bitmap painted from now on (null: none); the window keeps what it shows until painted.
void SetPlatformSplashBitmap(qSPlatformSplash* splash, const qSPlatformBitmap* bitmap);
// Paints the bitmap again (the desktop lost what was shown).
void PaintPlatformSplash(qSPlatformSplash* splash);
// Null is ignored.
void ClosePlatformSplash(qSPlatformSplash* splash);
// The window layer's pump hands over the repaint requests of windows that are not its own; true
// when the window was an open splash window (then painted again).
bool RepaintPlatformSplashWindow(u32 windowId);
// The splash window's position and size on the desktop; false for null.
bool GetPlatformSplashArea(const qSPlatformSplash* splash, i32& outX, i32& outY, u32& outWidth, u32& outHeight);
// The colour of the splash window's pixel (0xRRGGBB) as last painted; false outside it.
bool ReadPlatformSplashPixel(const qSPlatformSplash* splash, u32 x, u32 y, u32& outColour);
