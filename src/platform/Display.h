// Display and cursor requests of the platform layer. The window layer installs the calls its
// desktop offers when its video system starts; without them a request is only recorded and
// reported as not applied, and the window layer applies the recorded state once it starts.
#pragma once

#include "platform/Types.h"

// Cursor shapes of the system's set.
enum class qEPlatformCursorShape : u32
{
    Arrow,
    Hand,
    SizeAll,
    SizeWestEast,
    SizeNorthSouth,
    Help,
    Wait,
    NotAllowed,
    SizeNorthWestSouthEast,
    SizeNorthEastSouthWest,
    Count,
};

// A cursor made from an image file.
struct qSPlatformCursor;

struct qSDisplayCalls
{
    // Enables or disables the screen saver and display sleep; true when the desktop took it.
    bool (*m_pSetScreenSaverEnabled)(bool enabled) = nullptr;
    // Shows or hides the system cursor; true when the desktop took it.
    bool (*m_pShowCursor)(bool show) = nullptr;
    // Shows the cursor of the system's set (a qEPlatformCursorShape).
    bool (*m_pSetSystemCursor)(u32 shape) = nullptr;
    // Image cursors: made from a file (null when it cannot be read), shown, destroyed.
    qSPlatformCursor* (*m_pLoadCursorFile)(const char* path) = nullptr;
    bool (*m_pSetImageCursor)(qSPlatformCursor* cursor) = nullptr;
    void (*m_pDestroyCursor)(qSPlatformCursor* cursor) = nullptr;
    // Keeps the cursor inside a desktop rectangle (left, top, right, bottom; right and bottom
    // outside it); null lets it go anywhere again.
    bool (*m_pClipCursor)(const i32* rect) = nullptr;
    // The cursor's position on the desktop.
    bool (*m_pGetCursorPosition)(i32& outX, i32& outY) = nullptr;
};

// Copies the calls (null removes them).
void SetDisplayCalls(const qSDisplayCalls* calls);
// Hands the recorded state that differs from the desktop's own (display kept awake, cursor
// hidden, a cursor shape other than the arrow) to the installed calls.
void ApplyRecordedDisplayState();

// Keeps the display on (true) or lets it sleep again (false).
bool SetPlatformDisplayAwake(bool awake);
// Shows or hides the system cursor.
bool ShowPlatformCursor(bool show);
// Shows a cursor of the system's set; false for a shape beyond the set.
bool SetPlatformCursorShape(qEPlatformCursorShape shape);
// Null when the file cannot be read or no desktop runs.
qSPlatformCursor* LoadPlatformCursorFile(const char* path);
bool SetPlatformImageCursor(qSPlatformCursor* cursor);
// Null is ignored.
void DestroyPlatformCursor(qSPlatformCursor* cursor);
// Keeps the cursor inside the desktop rectangle; false when the desktop refused or runs no window.
bool ClipPlatformCursor(i32 left, i32 top, i32 right, i32 bottom);
bool ReleasePlatformCursorClip();
// The cursor's desktop position; false (and 0, 0) when no desktop runs.
bool GetPlatformCursorDesktopPosition(i32& outX, i32& outY);
