/*
 * Connects the program's backslash paths with the desktop: the save dialog, the user's folders,
 * relative paths, and the starting of programs and documents. Folder queries get a system path
 * from the platform layer, convert it with FromPosixPath and append it to the caller's text; the
 * variants returning a string add the closing backslash. Going the other way, files and folders
 * pass through ToPosixPath before a process is started from an argument list. Two replaceable
 * hooks, the dialog presenter and the user data folder provider, are held as file-level state and
 * consulted at each call.
 */
#include "kernel/files/ShellFolders.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/system/Process.h"
#include "kernel/system/Cursor.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "platform/ProcessRunner.h"
#include "platform/UserFolders.h"

namespace
{
// While this is null, SaveFileDialog below returns the empty text without showing anything.
qTSaveFileDialogPresenter gSaveDialogPresenter = nullptr;
// When set, it replaces the saved games folder as the source of GetUserDataFolder.
qTUserDataFolderProvider gUserDataFolderProvider = nullptr;

// A variable that is set but empty counts as absent; either X11 or Wayland is enough.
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
        // Only ASCII bytes are classified, so the bytes of a multi-byte UTF-8 character cannot be
        // mistaken for a reserved one.
        if (c < 0x80 && GetPathCharClass(c) == 2)
            return true;
    }
    return false;
}

// A typed extension that matches a filter's extension over its length takes the filter's spelling.
void ApplyFilterExtension(qCTString<qChar>& path, const qCTVector<qSFileDialogFilter>& filters)
{
    // The typed ending may be a shortened form: with ".jpeg" on offer, "a.jp" has its dot at 1 and
    // a length of 3, and ".jp" matches the start of ".jpeg", giving "a.jpeg".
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

// Empty segments are dropped, so "\a\\b\" gives "a" and "b". The results point into text, which
// must outlive them.
void AppendSegments(const qCTStringRef<qChar>& text, std::vector<qCTStringRef<qChar>>& out)
{
    const u32 length = text.GetLength();
    u32 start = 0;
    // The loop runs one step past the last character so that the end of the text closes the final
    // segment like a backslash does.
    for (u32 i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != '\\')
            continue;
        if (i > start)
            out.emplace_back(text.GetData() + start, i - start);
        start = i + 1;
    }
}

// Base must not be empty, as its first character is read; MakeRelativePath ensures this by first
// requiring a closing backslash. The drive letters are compared exactly, so "C:" and "c:" count as
// different roots, and a drive path never shares a root with one without a drive.
bool SameRoot(const qCTStringRef<qChar>& base, const qCTStringRef<qChar>& path)
{
    const bool baseDrive = base.IndexOf(':') >= 0;
    const bool pathDrive = path.IndexOf(':') >= 0;
    if (baseDrive && pathDrive)
        return base[0] == path[0];
    // Paths of this system have one root: both must start there.
    return !baseDrive && !pathDrive && path.GetLength() > 0 && base[0] == '\\' && path[0] == '\\';
}

std::string ToText(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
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
        // On a doubled slash the index moves on twice, here and in the loop header, so "A//B"
        // yields "A/B" and no split.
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
    // An unpaired last part is ignored; an empty text makes one empty part and therefore no
    // filter.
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
            // The extension is copied into a string of its own because the split patterns go away
            // with this pass of the loop.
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
    // The cursor must be visible while the dialog is up; the caller's setting returns whether or
    // not the user confirms.
    const i32 cursorWish = IsCursorHidden();
    SetCursorHidden(0);
    const bool confirmed = gSaveDialogPresenter("Export to file", filters, path);
    SetCursorHidden(cursorWish);
    if (!confirmed)
        return qCTString<qChar>();
    ApplyFilterExtension(path, filters);
    NormalisePath(path, false);
    // Checked last, on the normalised path, as this is the form handed to the caller.
    if (HasForbiddenChar(path))
        return qCTString<qChar>();
    return path;
}

// The identifier Windows uses for its Saved Games folder. It is parsed once, on the first call,
// and the same object is returned afterwards.
const qCUniqueId& GetSavedGamesFolderId()
{
    static const qCUniqueId id = [] {
        qCUniqueId value;
        value.FromString("4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4");
        return value;
    }();
    return id;
}

// Knows the saved games identifier alone and answers false for others before asking the platform.
// The folder is created if the data home is known. On failure out is untouched, which lets
// GetSavedGamesFolder try another source with the same string.
bool GetKnownFolder(const qCUniqueId& id, qCTString<qChar>& out)
{
    std::string folder;
    if (!(id == GetSavedGamesFolderId()) || !GetPlatformDataHome(folder) || !CreatePlatformUserFolder(folder))
        return false;
    out.Append(FromPosixPath(folder.c_str()));
    return true;
}

// Unlike GetKnownFolder, this does not ask for the folder to be created. The path is appended
// without a closing backslash.
bool GetAppDataFolder(qCTString<qChar>& out)
{
    std::string folder;
    if (!GetPlatformConfigHome(folder))
        return false;
    out.Append(FromPosixPath(folder.c_str()));
    return true;
}

qCTString<qChar> GetAppDataFolder()
{
    qCTString<qChar> folder;
    // Without a folder the result stays empty; a lone backslash would read as the root.
    if (GetAppDataFolder(folder))
        folder.AppendChar('\\');
    return folder;
}

qCTString<qChar> GetSavedGamesFolder()
{
    qCTString<qChar> folder;
    // The configuration folder is the fallback when the data folder is unknown or cannot be
    // created.
    if (GetKnownFolder(GetSavedGamesFolderId(), folder) || GetAppDataFolder(folder))
        folder.AppendChar('\\');
    return folder;
}

qTUserDataFolderProvider GetUserDataFolderProvider()
{
    return gUserDataFolderProvider;
}

void SetUserDataFolderProvider(qTUserDataFolderProvider provider)
{
    gUserDataFolderProvider = provider;
}

// An empty answer from the provider is returned as it is, with no fall back to the saved games
// folder. The closing backslash is added only if missing, since the provider may or may not supply
// it.
qCTString<qChar> GetUserDataFolder()
{
    if (!gUserDataFolderProvider)
        return GetSavedGamesFolder();
    qCTString<qChar> folder;
    gUserDataFolderProvider(folder);
    if (!folder.IsEmpty() && !EndsWithBackslash(folder))
        folder.AppendChar('\\');
    return folder;
}

// Base is a folder and must end in a backslash. When it does not, or the roots differ, no relative
// form is made and path comes back unchanged.
qCTString<qChar> MakeRelativePath(const qCTStringRef<qChar>& base, const qCTStringRef<qChar>& path)
{
    if (!EndsWithBackslash(base) || !SameRoot(base, path))
        return qCTString<qChar>(path);
    const u32 baseLength = base.GetLength();
    // The closing backslash of base keeps this from matching half a name: "C:\ab\" is not a prefix
    // of "C:\abc\x". For "C:\a\" and "C:\a\x\y" the rest is "x\y".
    if (path.GetLength() >= baseLength && qCTStringRef<qChar>(path.GetData(), baseLength) == base)
    {
        if (path.GetLength() == baseLength)
            return qCTString<qChar>("."_qs);
        return qCTString<qChar>(path.Mid(baseLength));
    }
    std::vector<qCTStringRef<qChar>> baseParts;
    std::vector<qCTStringRef<qChar>> pathParts;
    AppendSegments(base, baseParts);
    AppendSegments(path, pathParts);
    // For base "C:\a\b\" and path "C:\a\c\f.txt" the first two segments agree, so common is 2. One
    // base segment is left, giving one "..\", followed by "c\f.txt": the result is "..\c\f.txt".
    size_t common = 0;
    while (common < baseParts.size() && common < pathParts.size() && baseParts[common] == pathParts[common])
        ++common;
    qCTString<qChar> result;
    for (size_t i = common; i < baseParts.size(); ++i)
        result.Append("..\\"_qs);
    for (size_t i = common; i < pathParts.size(); ++i)
    {
        if (i > common)
            result.AppendChar('\\');
        result.Append(pathParts[i]);
    }
    // Splitting lost the closing backslash of a folder path, so it is restored. When no path
    // segment was written, the text already ends with the one from "..\".
    if (common < pathParts.size() && EndsWithBackslash(path))
        result.AppendChar('\\');
    return result;
}

// Quotes group blanks and are removed, and they may open inside an argument: --x="a b" becomes the
// single argument --x=a b. A backslash has no special meaning, so a quote cannot be escaped. An
// unclosed quote runs to the end of the text.
void SplitArguments(const qCTStringRef<qChar>& text, qCTVector<qCTString<qChar>>& out)
{
    qCTString<qChar> current;
    // Tells an empty quoted argument from mere blanks: "" is kept as an empty argument, while
    // several spaces in a row add none.
    bool inArgument = false;
    bool quoted = false;
    for (u32 i = 0; i < text.GetLength(); ++i)
    {
        const qChar c = text[i];
        if (c == '"')
        {
            quoted = !quoted;
            inArgument = true;
        }
        else if (!quoted && (c == ' ' || c == '\t'))
        {
            if (inArgument)
                out.Append(current);
            current.Clear();
            inArgument = false;
        }
        else
        {
            current.AppendChar(c);
            inArgument = true;
        }
    }
    if (inArgument)
        out.Append(current);
}

// With run set, file is a program and true means it ran and ended with code 0. Otherwise file is a
// document and true means the opener was started; arguments, workingFolder and the time limit are
// then ignored and the output pointers are not written.
bool RunOrOpenDocument(const qCTStringRef<qChar>& file, const qCTStringRef<qChar>& arguments, bool run,
                       const qCTStringRef<qChar>& workingFolder, i64 timeLimitMicroseconds, i32* outExitCode,
                       qCTString<qChar>* outStdout, qCTString<qChar>* outStderr)
{
    if (file.IsEmpty())
        return false;
    const qCTString<qChar> fileFolder = GetFolder(file);
    if (!run)
    {
        // The desktop's opener takes the document alone; it runs in the document's folder.
        if (IsHeadless())
            return false;
        const std::string folder = fileFolder.IsEmpty() ? std::string() : ToPosixPath(fileFolder);
        return StartPlatformProcess({"xdg-open", ToPosixPath(file)}, folder.c_str());
    }
    std::vector<std::string> argv{ToPosixPath(file)};
    qCTVector<qCTString<qChar>> split;
    SplitArguments(arguments, split);
    // Arguments are passed on as written; only the program's path is converted, so a path among
    // them must already have the system's form.
    for (const qCTString<qChar>& argument : split)
        argv.push_back(ToText(argument));
    // Without a working folder the program runs in its own folder. fileFolder must stay alive
    // while this reference to it is used.
    const qCTStringRef<qChar> folderRef = workingFolder.IsEmpty() ? qCTStringRef<qChar>(fileFolder) : workingFolder;
    const std::string folder = folderRef.IsEmpty() ? std::string() : ToPosixPath(folderRef);
    i32 exitCode = -1;
    std::string out;
    std::string err;
    const bool ran = RunPlatformProcess(argv, folder.c_str(), timeLimitMicroseconds, exitCode, out, err);
    // The results are stored even when the run failed; the code starts at -1, so it does not look
    // like success if the process was not run.
    if (outExitCode)
        *outExitCode = exitCode;
    if (outStdout)
        outStdout->Assign(qCTStringRef<qChar>(out.data(), u32(out.size())));
    if (outStderr)
        outStderr->Assign(qCTStringRef<qChar>(err.data(), u32(err.size())));
    return ran && exitCode == 0;
}

// Opens the folder that holds path, without selecting the file in it. A bare file name has no
// folder part, so "." is opened.
bool ShowInExplorer(const qCTStringRef<qChar>& path)
{
    if (IsHeadless() || path.IsEmpty())
        return false;
    const qCTString<qChar> folder = GetFolder(path);
    return StartPlatformProcess({"xdg-open", folder.IsEmpty() ? std::string(".") : ToPosixPath(folder)}, nullptr);
}

// The name is the start of both marker texts, including any comment signs: "// Gen " gives "// Gen
// Start" and "// Gen End", each with its CR LF as part of the marker.
bool ReplaceNamedBlockInFile(const qCTStringRef<qChar>& path, const qCTStringRef<qChar>& name,
                             const qCTStringRef<qChar>& content, const qCTStringRef<qChar>& insertBefore,
                             bool clearReadOnly)
{
    qCTString<qChar> start(name);
    start.Append("Start\r\n"_qs);
    qCTString<qChar> end(name);
    end.Append("End\r\n"_qs);
    return ReplaceMarkedBlockInFile(path, start, end, content, insertBefore, clearReadOnly);
}

bool UpdateIdeHintFile(const qCTStringRef<qChar>&, const qCTStringRef<qChar>&)
{
    return false;
}
