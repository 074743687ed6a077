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
// Adds path to the desktop's recently-used list ($XDG_DATA_HOME/recently-used.xbel), or updates
// its entry; nothing when headless. A list that cannot be read is left as it is (logged).
void AddToRecentDocuments(const qCTStringRef<qChar>& path);
