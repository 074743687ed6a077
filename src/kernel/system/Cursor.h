// The mouse cursor: the program's wish to hide it and the cursor shown or hidden to match, the
// shape from the system's set or the application's own cursor, clipping and the position.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSPlatformCursor;

// Cursor shapes of the system's set, by index; qCursorShapeNone is "no shape chosen yet".
enum : u32
{
    qCursorShapeArrow = 0,
    qCursorShapeHand = 1,
    qCursorShapeMove = 2,
    qCursorShapeSizeWestEast = 3,
    qCursorShapeSizeNorthSouth = 4,
    qCursorShapeHelp = 5,
    qCursorShapeWait = 6,
    qCursorShapeNotAllowed = 7,
    qCursorShapeSizeNorthWestSouthEast = 8,
    qCursorShapeSizeNorthEastSouthWest = 9,
    qCursorShapeNone = 10,
};

// Records the wish (0: shown) and shows or hides the system cursor when its state differs.
void SetCursorHidden(i32 hidden);
i32 IsCursorHidden();

// Shows or hides the cursor when that differs from its current state.
void SetCursorVisible(bool visible);
bool IsCursorVisible();

// Nothing while an application cursor is set, or for an index beyond the set; otherwise shows the
// shape and remembers it.
void SetCursorShape(u32 index);
// The shape last set; qCursorShapeNone before the first.
u32 GetCursorShape();

// The arrow for the life of the guard (a dialog's), then the shape set before it, if one was.
class qCScopedArrowCursor
{
public:
    qCScopedArrowCursor();
    ~qCScopedArrowCursor();
    qCScopedArrowCursor(const qCScopedArrowCursor&) = delete;
    qCScopedArrowCursor& operator=(const qCScopedArrowCursor&) = delete;

private:
    u32 m_uSavedShape;
};

// Shows the application's own cursor in place of the shapes; null goes back to the arrow.
void SetApplicationCursor(qSPlatformCursor* cursor);
qSPlatformCursor* GetApplicationCursor();
// Back to the arrow when cursor is the application cursor; then the cursor is destroyed.
void DestroyApplicationCursor(qSPlatformCursor* cursor);
// A cursor from an image file (engine path); null when it cannot be read or no desktop runs.
qSPlatformCursor* LoadCursorFile(const qCTStringRef<qChar>& path);

// Keeps the cursor inside the desktop rectangle (right and bottom outside it); nothing in headless
// runs.
void ClipCursorToRect(i32 left, i32 top, i32 right, i32 bottom);
void ReleaseCursorClip();
// The cursor's position on the desktop; 0, 0 when no desktop runs.
void GetCursorPosition(i32& outX, i32& outY);
