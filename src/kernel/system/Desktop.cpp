/*
 * Thin wrappers over the platform layer's window, screen saver and recent-document calls. Adding a
 * recent document is the one with work of its own: it filters, converts the path and logs a
 * failure.
 */
#include "kernel/system/Desktop.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "platform/RecentDocuments.h"
#include "platform/Window.h"

#include <string>

qSPlatformWindow* FindMainWindow()
{
    return FindPlatformMainWindow();
}

bool IsScreenSaverActive()
{
    return IsPlatformScreenSaverAllowed();
}

void AddToRecentDocuments(const qCTStringRef<qChar>& path)
{
    if (IsHeadless() || path.IsEmpty())
        return;
    const qCTString<qChar> name(path);
    const qCTString<qChar> application(GetApplicationName());
    std::string list;
    std::string error;
    // The platform call gets the path in POSIX form, while the warning prints it as the caller
    // gave it.
    if (!AddPlatformRecentDocument(ToPosixPath(name).c_str(), application.CStr(), list, error))
        qLogWarn("\"%s\" was not added to the recently-used list \"%s\": %s", name.CStr(), list.c_str(),
                 error.c_str());
}
