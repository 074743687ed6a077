#include "kernel/system/Desktop.h"

#include "platform/Window.h"

qSPlatformWindow* FindMainWindow()
{
    return FindPlatformMainWindow();
}

bool IsScreenSaverActive()
{
    return IsPlatformScreenSaverAllowed();
}

void AddToRecentDocuments(const qCTStringRef<qChar>&)
{
}
