#include "kernel/system/ExecutablePath.h"

#include "platform/SystemInfo.h"

#include <string>

void GetExecutablePath(qCTString<qChar>& out)
{
    std::string path;
    if (!GetPlatformExecutablePath(path))
    {
        out.Clear();
        return;
    }
    out = qCTStringRef<qChar>(path);
    out.ReplaceChar('/', '\\');
}

void AppendExecutableFolder(qCTString<qChar>& out)
{
    qCTString<qChar> path;
    GetExecutablePath(path);
    const i32 slash = path.LastIndexOf('\\');
    if (slash >= 0)
        out.AppendSub(path, 0, u32(slash) + 1);
}

bool GetWorkingFolder(qCTString<qChar>& out)
{
    std::string path;
    if (!GetPlatformWorkingFolder(path))
    {
        out.Clear();
        return false;
    }
    out = qCTStringRef<qChar>(path);
    out.ReplaceChar('/', '\\');
    if (!out.EndsWith('\\'))
        out.AppendChar('\\');
    return true;
}
