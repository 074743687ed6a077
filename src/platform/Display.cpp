#include "platform/Display.h"

namespace
{
qSDisplayCalls gCalls;
} // namespace

void SetDisplayCalls(const qSDisplayCalls* calls)
{
    gCalls = calls ? *calls : qSDisplayCalls{};
}

bool SetPlatformDisplayAwake(bool awake)
{
    return gCalls.m_pSetScreenSaverEnabled && gCalls.m_pSetScreenSaverEnabled(!awake);
}

bool ShowPlatformCursor(bool show)
{
    return gCalls.m_pShowCursor && gCalls.m_pShowCursor(show);
}
