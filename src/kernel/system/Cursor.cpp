#include "kernel/system/Cursor.h"

#include "platform/Display.h"

namespace
{
struct qSCursorState
{
    i32 m_bCursorHiddenWanted = 0;
    bool m_bCursorShown = true;
};
qSCursorState gCursor;
} // namespace

void SetCursorHidden(i32 hidden)
{
    gCursor.m_bCursorHiddenWanted = hidden;
    const bool show = hidden == 0;
    if (gCursor.m_bCursorShown != show)
    {
        ShowPlatformCursor(show);
        gCursor.m_bCursorShown = show;
    }
}

i32 IsCursorHidden()
{
    return gCursor.m_bCursorHiddenWanted;
}
