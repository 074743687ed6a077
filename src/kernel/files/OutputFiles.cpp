/*
 * Names text reports, fills them through a callback and hands the result to the desktop on
 * request. The two text overloads wrap their text in a writer and, like the timestamped form, end
 * in WriteTextFileWith, which keeps the order folder, callback, write, open in one place. The
 * timestamped form first joins folder and name into one path, then splits it again for that common
 * step. OpenTextInEditor goes its own way through a temporary file. Without a desktop, reports are
 * still written but nothing is opened.
 */
#include "kernel/files/OutputFiles.h"

#include <cinttypes>

#include "kernel/files/DocumentOpening.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/system/DateTime.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"

namespace
{
// Hands a written file to the desktop's handler. Headless runs open nothing, by design, and say
// nothing about it.
bool OpenWithDesktop(const qCTString<qChar>& path)
{
    if (IsHeadless())
        return false;
    if (ShellOpen(path, nullptr))
        return true;
    qLogWarn("Could not open \"%s\": the desktop's handler (xdg-open) could not be started.", path.CStr());
    return false;
}

// The context is the address of the caller's string view, so it is valid only while that call
// runs.
bool AppendTextCallback(void* context, qCTString<qChar>& text)
{
    text.Append(*static_cast<const qCTStringRef<qChar>*>(context));
    return true;
}
} // namespace

bool GetExeOutputFolder(qCTString<qChar>& out, const qCTStringRef<qChar>& name)
{
    qCTString<qChar> program;
    GetExecutablePath(program);
    out.Clear();
    // Without the program's path the folder would land in whatever the current folder is.
    if (program.IsEmpty())
        return false;
    // The cut is at the first dot of the file name: "\opt\app.v2.exe" with the name "Logs" gives
    // "\opt\app_Logs\".
    RemoveExtension(out, program);
    out.AppendChar('_');
    out.Append(name.IsEmpty() ? "Out"_qs : name);
    out.AppendChar('\\');
    return true;
}

bool WriteTextFileWith(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& name,
                       const qSTextFileWriter& writer, bool openAfter)
{
    // A writer without a callback has nothing to write (with a context alone there is no one to
    // call).
    if (!writer.m_pfnCallback)
        return true;
    // A folder that cannot be made shows as the write failing below.
    CreateFolder(folder, false);
    qCTString<qChar> path(folder);
    path.Append(name);
    qCTString<qChar> text;
    // The callback runs before the file is touched, so giving up keeps an earlier file. The folder
    // may already have been made by then.
    if (!writer.m_pfnCallback(writer.m_pContext, text))
        return false;
    if (!WriteTextFile(path, text))
    {
        qLogError("Could not write the text file \"%s\".", path.CStr());
        return false;
    }
    // The result of opening is dropped: true means the file was written, even if no handler
    // started.
    if (openAfter)
        OpenWithDesktop(path);
    return true;
}

bool WriteTextFileWithCallback(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& name,
                               const qCTStringRef<qChar>& text, bool openAfter)
{
    qSTextFileWriter writer;
    // The cast only fits the view into the untyped context; the callback reads it as const again.
    writer.m_pContext = const_cast<qCTStringRef<qChar>*>(&text);
    writer.m_pfnCallback = &AppendTextCallback;
    return WriteTextFileWith(folder, name, writer, openAfter);
}

bool WriteTextFileWithCallback(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& name,
                               const qCTStringRef<qCharW>& text, bool openAfter)
{
    // Converting comes before any folder or file is made. The buffer must live until the narrow
    // overload returns, since that one gets a view into it.
    qCTString<qChar> utf8;
    if (!AppendWideAsUtf8(utf8, text))
    {
        qCTString<qChar> path(folder);
        path.Append(name);
        qLogError("Could not write the text file \"%s\": the text is not valid UTF-16.", path.CStr());
        return false;
    }
    return WriteTextFileWithCallback(folder, name, qCTStringRef<qChar>(utf8), openAfter);
}

bool BuildOutputFileName(qCTString<qChar>& out, const qCTStringRef<qChar>& folderName,
                         const qCTStringRef<qChar>& baseName, const qSTextOutputOptions& options)
{
    if (!GetExeOutputFolder(out, folderName))
        return false;
    out.Append(baseName);
    // With the base name "stats" and 1700000000 seconds, the name becomes "stats_", the formatted
    // local time, "_1700000000" and the extension.
    if (options.m_bTimestamp)
    {
        // One reading of the clock for both forms; the date form "f" holds no character a file
        // name may not.
        const i64 seconds = MicrosecondsNow() / 1000000;
        out.AppendChar('_');
        qSDateTime::FromSecondsLocal(seconds).AppendDateTime(out, GetDateTimeFormat("f"_qs));
        out.AppendFormat("_%" PRId64, seconds);
    }
    out.Append(options.m_sExtension);
    return true;
}

bool WriteTimestampedTextFile(const qCTStringRef<qChar>& folderName, const qCTStringRef<qChar>& baseName,
                              const qSTextFileWriter& writer, const qSTextOutputOptions& options,
                              qCTString<qChar>* outPath)
{
    qCTString<qChar> path;
    if (!BuildOutputFileName(path, folderName, baseName, options))
    {
        qLogError("Could not write the text file \"%s\": the program's own path is unknown, so it has no "
                  "output folder.",
                  qCTString<qChar>(baseName).CStr());
        return false;
    }
    // Set before writing, so the caller has the name even when the write fails. It is left alone
    // when no name could be built.
    if (outPath)
        *outPath = path;
    return WriteTextFileWith(GetFolder(path), GetFileNameRef(path), writer, options.m_bOpenAfter);
}

bool OpenTextInEditor(const qCTStringRef<qChar>& text)
{
    if (IsHeadless())
        return false;
    const qCTString<qChar> path = MakeTempFileName(".txt"_qs);
    if (path.IsEmpty())
    {
        qLogError("Could not open the text in an editor: no file could be made in the private temporary "
                  "folder.");
        return false;
    }
    // The unique file already exists and is empty. A failed write deletes it, so that no stray
    // file stays behind.
    if (!WriteTextFile(path, text))
    {
        qLogError("Could not write the text file \"%s\" for the editor.", path.CStr());
        DeleteFile(path, false);
        return false;
    }
    // The file is kept, because the editor may read it after this call has returned.
    return OpenWithDesktop(path);
}
