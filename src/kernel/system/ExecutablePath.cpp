/*
 * Builds the program's path, folder and settings base from the platform's path, turned into
 * backslash form. GetExecutablePath feeds the folder, editor and settings functions; when it fails
 * they work on an empty path.
 */
#include "kernel/system/ExecutablePath.h"

#include "kernel/system/Process.h"
#include "platform/SystemInfo.h"

#include <algorithm>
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
    // The backslash itself is kept: in "\opt\game\run" the last one is at index 9, so ten
    // characters are appended.
    if (slash >= 0)
        out.AppendSub(path, 0, u32(slash) + 1);
}

bool IsEditorExecutable()
{
    qCTString<qChar> path;
    GetExecutablePath(path);
    return path.IndexOfNoCase("Editor"_qs) >= 0;
}

void AppendPathWithoutExtension(qCTString<qChar>& out, const qCTStringRef<qChar>& path)
{
    const i32 dot = path.LastIndexOf('.');
    const i32 separator = std::max(path.LastIndexOf('\\'), path.LastIndexOf('/'));
    // A dot counts only after the last separator of either kind: "\a.b\run" has its dot at 2 and
    // its separator at 4, so all 8 characters stay.
    out.AppendSub(path, 0, dot > separator ? u32(dot) : path.GetLength());
}

void AppendSettingsBase(qCTString<qChar>& out)
{
    if (!HasNoSettingsPath())
    {
        out.Append(GetEngineSettingsPath());
        return;
    }
    qCTString<qChar> path;
    GetExecutablePath(path);
    AppendPathWithoutExtension(out, path);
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
    // A root folder already ends in a backslash and must not get a second one.
    if (!out.EndsWith('\\'))
        out.AppendChar('\\');
    return true;
}
