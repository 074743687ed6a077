/*
 * Holds the cursor's state in one process-wide record, so that visibility and application-cursor
 * requests that change nothing stop here. Shapes and the application cursor exclude each other:
 * while the latter is set, shape requests are dropped, and clearing it leads through
 * SetCursorShape back to the arrow. The record has no lock, so calls must not overlap.
 */
#include "kernel/system/Cursor.h"

#include "kernel/files/File.h"
#include "kernel/system/Process.h"
#include "platform/Display.h"

namespace
{
struct qSCursorState
{
    // Kept as given, so IsCursorHidden returns the caller's own value and not just 0 or 1.
    i32 m_bCursorHiddenWanted = 0;
    bool m_bCursorShown = true;
    u32 m_uShape = qCursorShapeNone;
    qSPlatformCursor* m_pApplicationCursor = nullptr;
};
qSCursorState gCursor;
} // namespace

void SetCursorHidden(i32 hidden)
{
    gCursor.m_bCursorHiddenWanted = hidden;
    SetCursorVisible(hidden == 0);
}

i32 IsCursorHidden()
{
    return gCursor.m_bCursorHiddenWanted;
}

void SetCursorVisible(bool visible)
{
    if (gCursor.m_bCursorShown == visible)
        return;
    ShowPlatformCursor(visible);
    gCursor.m_bCursorShown = visible;
}

bool IsCursorVisible()
{
    return gCursor.m_bCursorShown;
}

void SetCursorShape(u32 index)
{
    if (gCursor.m_pApplicationCursor || index >= qCursorShapeNone)
        return;
    SetPlatformCursorShape(qEPlatformCursorShape(index));
    gCursor.m_uShape = index;
}

u32 GetCursorShape()
{
    return gCursor.m_uShape;
}

// Nothing changes while an application cursor shows: SetCursorShape ignores shapes then.
qCScopedArrowCursor::qCScopedArrowCursor()
    : m_uSavedShape(GetCursorShape())
{
    SetCursorShape(qCursorShapeArrow);
}

qCScopedArrowCursor::~qCScopedArrowCursor()
{
    // With no shape set before the guard there is nothing to go back to, and the arrow stays.
    if (m_uSavedShape != qCursorShapeNone)
        SetCursorShape(m_uSavedShape);
}

void SetApplicationCursor(qSPlatformCursor* cursor)
{
    if (cursor == gCursor.m_pApplicationCursor)
        return;
    // Stored before the shape call: SetCursorShape returns early while it finds a cursor here, so
    // the arrow would not show.
    gCursor.m_pApplicationCursor = cursor;
    if (cursor)
        SetPlatformImageCursor(cursor);
    else
        SetCursorShape(qCursorShapeArrow);
}

qSPlatformCursor* GetApplicationCursor()
{
    return gCursor.m_pApplicationCursor;
}

void DestroyApplicationCursor(qSPlatformCursor* cursor)
{
    if (cursor && cursor == gCursor.m_pApplicationCursor)
    {
        // Cleared first so that the arrow gets through, which takes the cursor out of use before
        // it is destroyed.
        gCursor.m_pApplicationCursor = nullptr;
        SetCursorShape(qCursorShapeArrow);
    }
    DestroyPlatformCursor(cursor);
}

qSPlatformCursor* LoadCursorFile(const qCTStringRef<qChar>& path)
{
    return LoadPlatformCursorFile(ToPosixPath(path).c_str());
}

void ClipCursorToRect(i32 left, i32 top, i32 right, i32 bottom)
{
    if (IsHeadless())
        return;
    ClipPlatformCursor(left, top, right, bottom);
}

void ReleaseCursorClip()
{
    ReleasePlatformCursorClip();
}

void GetCursorPosition(i32& outX, i32& outY)
{
    GetPlatformCursorDesktopPosition(outX, outY);
}
