#include "kernel/files/SaveFileDialog.h"

#include <cstdlib>

#include "kernel/system/Process.h"
#include "kernel/system/Cursor.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"

namespace
{
qTSaveFileDialogPresenter gSaveDialogPresenter = nullptr;

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Control and reserved characters make a path unusable; UTF-8 bytes of other scripts do not.
bool HasForbiddenChar(const qCTStringRef<qChar>& path)
{
    for (u32 i = 0; i < path.GetLength(); ++i)
    {
        const u8 c = u8(path[i]);
        if (c < 0x80 && GetPathCharClass(c) == 2)
            return true;
    }
    return false;
}

// A typed extension that matches a filter's extension over its length takes the filter's spelling.
void ApplyFilterExtension(qCTString<qChar>& path, const qCTVector<qSFileDialogFilter>& filters)
{
    const i32 dot = path.LastIndexOf('.');
    if (dot < 0 || path.GetLength() - u32(dot) <= 1)
        return;
    const u32 length = path.GetLength() - u32(dot);
    qCTVector<qCTString<qChar>> extensions;
    GetFilterExtensions(filters, extensions);
    for (const qCTString<qChar>& extension : extensions)
    {
        if (extension.GetLength() < length ||
            !(qCTStringRef<qChar>(extension.GetData(), length) == qCTStringRef<qChar>(path.GetData() + dot, length)))
            continue;
        path.TruncateTo(u32(dot));
        path.Append(extension);
        return;
    }
}
} // namespace

qTSaveFileDialogPresenter SetSaveFileDialogPresenter(qTSaveFileDialogPresenter presenter)
{
    const qTSaveFileDialogPresenter previous = gSaveDialogPresenter;
    gSaveDialogPresenter = presenter;
    return previous;
}

void ParseFileDialogFilter(const qCTStringRef<qChar>& text, qCTVector<qSFileDialogFilter>& out)
{
    qCTVector<qCTString<qChar>> parts;
    qCTString<qChar> part;
    const u32 length = text.GetLength();
    for (u32 i = 0; i < length; ++i)
    {
        if (text[i] != '/')
            part.AppendChar(text[i]);
        else if (i + 1 < length && text[i + 1] == '/')
            part.AppendChar(text[i++]); // a doubled slash stands for itself
        else
        {
            parts.Append(part);
            part.Clear();
        }
    }
    parts.Append(part);
    for (u32 i = 0; i + 1 < parts.GetCount(); i += 2)
    {
        qSFileDialogFilter* filter = out.AppendDefault();
        filter->m_sDescription = parts[i];
        filter->m_sPattern = parts[i + 1];
    }
}

void GetFilterExtensions(const qCTVector<qSFileDialogFilter>& filters, qCTVector<qCTString<qChar>>& out)
{
    for (const qSFileDialogFilter& filter : filters)
    {
        qCTVector<qCTString<qChar>> patterns;
        filter.m_sPattern.Split(';', patterns, false);
        for (const qCTString<qChar>& pattern : patterns)
        {
            if (pattern.GetLength() < 3 || pattern[0] != '*' || pattern[1] != '.')
                continue;
            const qCTStringRef<qChar> extension = pattern.Mid(1);
            if (extension == ".*"_qs)
                continue;
            out.Append(qCTString<qChar>(extension));
        }
    }
}

qCTString<qChar> SaveFileDialog(const qCTStringRef<qChar>& initialFileName)
{
    if (IsHeadless() || !HasDisplay() || !gSaveDialogPresenter)
        return qCTString<qChar>();
    qCTVector<qSFileDialogFilter> filters;
    ParseFileDialogFilter("All Files/*.*"_qs, filters);
    qCTString<qChar> path(initialFileName);
    const i32 cursorWish = IsCursorHidden();
    SetCursorHidden(0);
    const bool confirmed = gSaveDialogPresenter("Export to file", filters, path);
    SetCursorHidden(cursorWish);
    if (!confirmed)
        return qCTString<qChar>();
    ApplyFilterExtension(path, filters);
    NormalisePath(path, false);
    if (HasForbiddenChar(path))
        return qCTString<qChar>();
    return path;
}
