// The program's place on the desktop: its main window, the screen saver, recent documents.
#pragma once

#include "kernel/text/String.h"

struct qSPlatformWindow;

// The class name the desktop groups the program's windows by.
inline constexpr const char* kDesktopWindowClassName = "LumethWndClass";

// The first of the program's windows that is shown; null when none is.
qSPlatformWindow* FindMainWindow();
// True when the screen saver may start (the video system runs and the display is not kept
// awake); false when that cannot be asked.
bool IsScreenSaverActive();
// The desktop's list of recent documents is left to the desktop's own programs here: nothing is
// added.
void AddToRecentDocuments(const qCTStringRef<qChar>& path);
