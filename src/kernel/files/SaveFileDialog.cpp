/*
 * Asks the user where to save a file and returns a cleaned path, or the empty text. SaveFileDialog
 * builds the filter list from a text, picks the installed presenter or the built-in zenity one,
 * and shows it with the cursor made visible. The presenter works on one path in place: it receives
 * the initial name and leaves the chosen one. That path then goes through the extension fix, the
 * normalising and the character check, in this order, so that the check sees exactly what the
 * caller would get.
 */
#include "kernel/files/SaveFileDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/system/Process.h"
#include "kernel/system/Cursor.h"
#include "kernel/system/Log.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "platform/Environment.h"
#include "platform/ProcessRunner.h"

namespace
{
// Null selects PresentWithZenity. SaveFileDialog reads it at each call, so a change takes effect
// with the next dialog.
qTSaveFileDialogPresenter gSaveDialogPresenter = nullptr;

// Copies by length rather than up to a terminator, so the text need not be null-terminated.
std::string ToText(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

// The desktop's own dialog: zenity, started from an argument list (never through a shell), so the
// initial name and the filters reach it as they are.
bool PresentWithZenity(const char* title, const qCTVector<qSFileDialogFilter>& filters, qCTString<qChar>& inOutPath)
{
    // Each failing return below leaves inOutPath as it came in; it is written just before the
    // successful return.
    std::string zenity;
    if (!FindPlatformProgram("zenity", zenity))
    {
        qLogWarn("The save dialog \"%s\" cannot be shown: zenity was not found on PATH.", title);
        return false;
    }
    std::vector<std::string> argv{zenity, "--file-selection", "--save", std::string("--title=") + title};
    if (!inOutPath.IsEmpty())
    {
        // Paths here use backslashes while zenity expects the system's slashes, so the copy is
        // converted and inOutPath itself stays unchanged.
        std::string initial = ToText(inOutPath);
        for (char& c : initial)
            if (c == '\\')
                c = '/';
        argv.push_back("--filename=" + initial);
    }
    for (const qSFileDialogFilter& filter : filters)
    {
        // zenity's form is "Name | *.a *.b"; "*.*" means every file.
        std::string patterns;
        // For example "*.png;*.jpg" becomes "*.png *.jpg". A lone "*" replaces "*.*" because, as a
        // glob, "*.*" would hide names without a dot.
        qCTVector<qCTString<qChar>> split;
        filter.m_sPattern.Split(';', split, false);
        for (const qCTString<qChar>& pattern : split)
        {
            if (pattern.IsEmpty())
                continue;
            patterns += patterns.empty() ? "" : " ";
            patterns += pattern == "*.*"_qs ? std::string("*") : ToText(pattern);
        }
        // A filter whose patterns are all empty is left out rather than passed on with nothing
        // after the bar.
        if (!patterns.empty())
            argv.push_back("--file-filter=" + ToText(filter.m_sDescription) + " | " + patterns);
    }
    // The exit code has a meaning only once the process has run, so a failed start is handled
    // first.
    i32 exitCode = -1;
    std::string chosen;
    std::string errors;
    if (!RunPlatformProcess(argv, nullptr, 0, exitCode, chosen, errors))
    {
        qLogWarn("The save dialog \"%s\" cannot be shown: %s could not be run.", title, zenity.c_str());
        return false;
    }
    // 1 is the user's cancel; anything else but 0 is zenity failing.
    if (exitCode != 0)
    {
        if (exitCode != 1)
        {
            // Its first error line says why (no display that answers, a bad option...).
            const std::string reason = errors.substr(0, std::min(errors.find('\n'), size_t(200)));
            // The reason is cut to 200 bytes even when the errors hold no line feed, since find
            // then gives the largest size_t and the minimum picks 200.
            qLogWarn("The save dialog \"%s\" failed: zenity ended with code %d%s%s", title, int(exitCode),
                     reason.empty() ? "." : ": ", reason.c_str());
        }
        return false;
    }
    // The path and one line feed; a path may hold line feeds of its own (the cleaning refuses them).
    if (!chosen.empty() && chosen.back() == '\n')
        chosen.pop_back();
    // A null byte would end the C string passed on below and silently shorten the path, so such an
    // answer counts as no choice.
    if (chosen.empty() || chosen.find('\0') != std::string::npos)
        return false;
    inOutPath = FromPosixPath(chosen.c_str());
    return true;
}

// Control and reserved characters make a path unusable; UTF-8 bytes of other scripts do not.
bool HasForbiddenChar(const qCTStringRef<qChar>& path)
{
    for (u32 i = 0; i < path.GetLength(); ++i)
    {
        const u8 c = u8(path[i]);
        // The range test comes first, so bytes from 0x80 up are not looked up: "é" is C3 A9 in
        // UTF-8 and passes.
        if (c < 0x80 && GetPathCharClass(c) == 2)
            return true;
    }
    return false;
}

// A typed extension that matches a filter's extension over its length takes the filter's spelling.
void ApplyFilterExtension(qCTString<qChar>& path, const qCTVector<qSFileDialogFilter>& filters)
{
    // With ".png" among the extensions, "shot.pn" has its dot at 4 and a typed length of 3; ".pn"
    // equals the first three characters of ".png", so the path becomes "shot.png". A name without
    // a dot, or with nothing after it, stays as it is.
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
        // The first match in filter order wins. The loop must end here, because dot and length
        // describe the path before the cut.
        path.TruncateTo(u32(dot));
        path.Append(extension);
        return;
    }
}
} // namespace

// Handing back the previous presenter lets a caller install its own for a while and restore the
// old one afterwards.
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
    // The last part has no slash after it to close it, so it is added here.
    parts.Append(part);
    // Parts are taken in pairs; a description left without a pattern at the end is dropped.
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
            // The shortest accepted pattern has one character after the dot: "*.c" gives ".c",
            // while "*." and "readme.txt" give nothing.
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
    if (IsHeadless() || !HasPlatformDisplay())
        return qCTString<qChar>();
    // The display test above applies to an installed presenter as well.
    const qTSaveFileDialogPresenter presenter = gSaveDialogPresenter ? gSaveDialogPresenter : &PresentWithZenity;
    qCTVector<qSFileDialogFilter> filters;
    ParseFileDialogFilter("All Files/*.*"_qs, filters);
    qCTString<qChar> path(initialFileName);
    // The earlier setting is kept and put back before the result is looked at, so that a cancelled
    // dialog restores it too.
    const i32 cursorWish = IsCursorHidden();
    SetCursorHidden(0);
    const bool confirmed = presenter("Export to file", filters, path);
    SetCursorHidden(cursorWish);
    if (!confirmed)
        return qCTString<qChar>();
    // The "*.*" filter yields no extension, so with this list the typed ending is kept.
    ApplyFilterExtension(path, filters);
    NormalisePath(path, false);
    if (HasForbiddenChar(path))
        return qCTString<qChar>();
    return path;
}
