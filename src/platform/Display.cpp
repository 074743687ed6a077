/*
 * Forwards display and cursor requests through a table of function pointers, and reports false
 * when the pointer needed is null. Keep-awake, cursor visibility and system shape are also stored
 * before the call, so ApplyRecordedDisplayState can replay them to calls installed later. Image
 * cursors, clipping and position queries are not stored.
 */
#include "platform/Display.h"

namespace
{
qSDisplayCalls gCalls;

// The last requests, whether a desktop took them or not.
struct qSDisplayRequests
{
    bool m_bAwake = false;
    bool m_bCursorShown = true;
    u32 m_uShape = u32(qEPlatformCursorShape::Arrow);
};
qSDisplayRequests gRequests;
} // namespace

void SetDisplayCalls(const qSDisplayCalls* calls)
{
    // Null resets every pointer, so later requests report false. The stored requests are left
    // alone and can still be replayed to the next set of calls.
    gCalls = calls ? *calls : qSDisplayCalls{};
}

void ApplyRecordedDisplayState()
{
    // Only values that differ from the initial ones are sent. The flag is inverted on the way:
    // awake true means screen saver enabled false.
    if (gRequests.m_bAwake && gCalls.m_pSetScreenSaverEnabled)
        gCalls.m_pSetScreenSaverEnabled(false);
    if (!gRequests.m_bCursorShown && gCalls.m_pShowCursor)
        gCalls.m_pShowCursor(false);
    if (gRequests.m_uShape != u32(qEPlatformCursorShape::Arrow) && gCalls.m_pSetSystemCursor)
        gCalls.m_pSetSystemCursor(gRequests.m_uShape);
}

bool SetPlatformDisplayAwake(bool awake)
{
    gRequests.m_bAwake = awake;
    return gCalls.m_pSetScreenSaverEnabled && gCalls.m_pSetScreenSaverEnabled(!awake);
}

bool ShowPlatformCursor(bool show)
{
    gRequests.m_bCursorShown = show;
    return gCalls.m_pShowCursor && gCalls.m_pShowCursor(show);
}

bool SetPlatformCursorShape(qEPlatformCursorShape shape)
{
    // Checked before storing, so a rejected shape never replaces the last valid one.
    if (shape >= qEPlatformCursorShape::Count)
        return false;
    gRequests.m_uShape = u32(shape);
    return gCalls.m_pSetSystemCursor && gCalls.m_pSetSystemCursor(u32(shape));
}

qSPlatformCursor* LoadPlatformCursorFile(const char* path)
{
    return path && gCalls.m_pLoadCursorFile ? gCalls.m_pLoadCursorFile(path) : nullptr;
}

bool SetPlatformImageCursor(qSPlatformCursor* cursor)
{
    return cursor && gCalls.m_pSetImageCursor && gCalls.m_pSetImageCursor(cursor);
}

void DestroyPlatformCursor(qSPlatformCursor* cursor)
{
    if (cursor && gCalls.m_pDestroyCursor)
        gCalls.m_pDestroyCursor(cursor);
}

bool ClipPlatformCursor(i32 left, i32 top, i32 right, i32 bottom)
{
    // This array lives only for the duration of the call.
    const i32 rect[4] = {left, top, right, bottom};
    return gCalls.m_pClipCursor && gCalls.m_pClipCursor(rect);
}

bool ReleasePlatformCursorClip()
{
    return gCalls.m_pClipCursor && gCalls.m_pClipCursor(nullptr);
}

bool GetPlatformCursorDesktopPosition(i32& outX, i32& outY)
{
    outX = 0;
    outY = 0;
    return gCalls.m_pGetCursorPosition && gCalls.m_pGetCursorPosition(outX, outY);
}
