/*
 * Does file and folder work on engine paths by converting them to POSIX paths and calling the
 * platform layer, with failure reported mostly as a false result. OpenFile turns an open mode into
 * platform flags and a stdio text, and its FILE* goes through the stream functions until CloseFile
 * ends it. Whole-file writers meet in WriteWhole, which swaps the complete new content in. Folder
 * listing, recursive listing and tree deletion build on ListFolder, whose folder entries end in a
 * backslash so that they can be passed straight back in. Nothing is kept between calls: the tables
 * are constant, and the set of visited folders lives for one walk.
 */
#include "kernel/files/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <thread>
#include <utility>

#include "kernel/system/Log.h"
#include "kernel/text/Unicode.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace
{
// Indexed by 6 x creation + 2 x access + position; "" where the combination cannot be opened.
const char* const kModeText[18] = {
    "", "", "wt", "at", "wt+", "wt+",  // New
    "rt", "", "wt", "at", "rt+", "",   // Existing
    "", "", "wt", "at", "wt+", "at+",  // Any
};
// Same layout as kModeText, and the wide tables repeat both, so a change to one cell belongs in
// all four.
const char* const kModeBinary[18] = {
    "", "", "wb", "ab", "wb+", "wb+",
    "rb", "", "wb", "ab", "rb+", "",
    "", "", "wb", "ab", "wb+", "ab+",
};
const char16_t* const kModeTextW[18] = {
    u"", u"", u"wt", u"at", u"wt+", u"wt+",
    u"rt", u"", u"wt", u"at", u"rt+", u"",
    u"", u"", u"wt", u"at", u"wt+", u"at+",
};
const char16_t* const kModeBinaryW[18] = {
    u"", u"", u"wb", u"ab", u"wb+", u"wb+",
    u"rb", u"", u"wb", u"ab", u"rb+", u"",
    u"", u"", u"wb", u"ab", u"wb+", u"ab+",
};
const char* const kCreationNames[3] = {"New", "Existing", "Any"};
const char* const kAccessNames[3] = {"Read", "Write", "Both"};
const char* const kPositionNames[2] = {"Begin", "End"};

// Gives the cell in the mode tables, or ~0u when a field is out of range, which callers catch with
// their test against 18. Existing, Write, End is 6 x 1 + 2 x 1 + 1 = 9, the "at" of the second
// row.
u32 ModeIndex(const qSFileOpenMode& mode)
{
    if (mode.m_eCreation > 2 || mode.m_eAccess > 2 || mode.m_ePosition > 1)
        return ~0u;
    return 6 * mode.m_eCreation + 2 * mode.m_eAccess + mode.m_ePosition;
}

// Platform open flags per mode; 0 where the combination is refused.
u32 OpenFlags(const qSFileOpenMode& mode)
{
    const bool end = mode.m_ePosition == qSFileOpenMode::End;
    u32 access = 0;
    switch (mode.m_eAccess)
    {
    case qSFileOpenMode::Read: access = kPlatformOpenRead; break;
    case qSFileOpenMode::Write: access = kPlatformOpenWrite; break;
    case qSFileOpenMode::Both: access = kPlatformOpenRead | kPlatformOpenWrite; break;
    default: return 0;
    }
    const u32 append = end ? kPlatformOpenAppend : 0;
    switch (mode.m_eCreation)
    {
    case qSFileOpenMode::New:
        if (mode.m_eAccess == qSFileOpenMode::Read)
            return 0;
        // Append is passed on for Write alone. A new file starts empty, so for Both the start and
        // the end are the same place, and the tables have "w+" in both cells too.
        return access | kPlatformOpenCreate | kPlatformOpenExclusive |
               (mode.m_eAccess == qSFileOpenMode::Write ? append : 0);
    case qSFileOpenMode::Existing:
        if (mode.m_eAccess == qSFileOpenMode::Read)
            return end ? 0 : access;
        // Writing from the start creates the file or empties it, read and write included.
        if (mode.m_eAccess == qSFileOpenMode::Write && end)
            return access | kPlatformOpenAppend;
        return end ? 0 : (access | kPlatformOpenCreate | kPlatformOpenTruncate);
    case qSFileOpenMode::Any:
        if (mode.m_eAccess == qSFileOpenMode::Read)
            return 0;
        return end ? (access | kPlatformOpenCreate | kPlatformOpenAppend)
                   : (access | kPlatformOpenCreate | kPlatformOpenTruncate);
    default:
        return 0;
    }
}

// The stdio mode for fdopen: the table's text without the text-mode letter (no translation
// here). The open flags have created or truncated the file already; fdopen never does.
void StdioMode(const qSFileOpenMode& mode, char out[4])
{
    const char* text = mode.GetModeText();
    u32 n = 0;
    for (; *text && n < 3; ++text)
        if (*text != 't' && *text != 'b')
            out[n++] = *text;
    out[n] = 0;
}

bool GetInfo(const std::string& path, qSPlatformFileInfo& info)
{
    return !path.empty() && GetPlatformFileInfo(path.c_str(), info);
}

// Asks about the path itself, not about what it leads to. The path must come without a trailing
// slash: POSIX resolves "dir/" through the link, and the link would go unseen.
bool IsSymlink(const std::string& path)
{
    qSPlatformFileInfo info;
    return GetPlatformFileInfo(path.c_str(), info, false) && info.m_bLink;
}

bool IsDotName(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Calls visit(name, isFolder) for every entry of the folder, "." and ".." included; false when
// the folder cannot be read.
template <class F>
bool VisitFolder(const std::string& folder, F&& visit)
{
    // The platform takes a plain function pointer and a context, so the visitor travels as the
    // context's address and the lambda captures nothing. That address is needed only until this
    // call returns. The visitor's result is passed through: true asks for the next entry, false
    // ends the walk.
    return VisitPlatformFolder(
        folder.c_str(), true,
        [](void* context, const char* name, bool isFolder) {
            return (*static_cast<std::remove_reference_t<F>*>(context))(name, isFolder);
        },
        &visit);
}

// Every whole-file writer goes through the platform's atomic replacement: the file is either the
// old one or the whole new one.
bool WriteWhole(const qCFilePath& path, const void* data, u64 size)
{
    const std::string posix = ToPosixPath(path);
    // A null data pointer is accepted for size 0 only, which makes an empty file.
    return !posix.empty() && (size == 0 || data) && ReplaceFileAtomically(posix.c_str(), data, size);
}
} // namespace

// ---- open modes

const char* qSFileOpenMode::GetModeText() const
{
    const u32 index = ModeIndex(*this);
    if (index >= 18)
        return "";
    return m_bBinary ? kModeBinary[index] : kModeText[index];
}

const char16_t* qSFileOpenMode::GetModeTextW() const
{
    const u32 index = ModeIndex(*this);
    if (index >= 18)
        return u"";
    return m_bBinary ? kModeBinaryW[index] : kModeTextW[index];
}

const char* qSFileOpenMode::GetCreationName(u32 creation) { return creation < 3 ? kCreationNames[creation] : ""; }
const char* qSFileOpenMode::GetAccessName(u32 access) { return access < 3 ? kAccessNames[access] : ""; }
const char* qSFileOpenMode::GetPositionName(u32 position) { return position < 2 ? kPositionNames[position] : ""; }

// Writes the three names, such as [Existing|Read|Begin]. A field out of range leaves its place
// empty, and m_bBinary does not show.
void qSFileOpenMode::AppendTo(qCTString<qChar>& out) const
{
    out.AppendChar('[');
    out.AppendCStr(GetCreationName(m_eCreation));
    out.AppendChar('|');
    out.AppendCStr(GetAccessName(m_eAccess));
    out.AppendChar('|');
    out.AppendCStr(GetPositionName(m_ePosition));
    out.AppendChar(']');
}

// Built through the narrow form, so the two texts cannot drift apart.
void qSFileOpenMode::AppendTo(qCTString<qCharW>& out) const
{
    qCTString<qChar> narrow;
    AppendTo(narrow);
    out.AppendNarrow(narrow);
}

// ---- tests and attributes

bool FileExists(const qCFilePath& path)
{
    qSPlatformFileInfo info;
    return GetInfo(ToPosixPath(path), info) && !info.m_bFolder;
}

bool IsRegularFile(const qCFilePath& path)
{
    qSPlatformFileInfo info;
    return GetInfo(ToPosixPath(path), info) && info.m_bRegular;
}

qEOptionalFile CheckOptionalFile(const qCFilePath& path)
{
    const std::string posix = ToPosixPath(path);
    // The existence test looks at the path itself, without following a link. A link to nowhere
    // therefore ends up as Refused with a message, rather than passing silently as Absent.
    if (posix.empty() || !PlatformPathExists(posix.c_str(), false))
        return qEOptionalFile::Absent;
    qSPlatformFileInfo info;
    if (GetInfo(posix, info) && info.m_bRegular)
        return qEOptionalFile::Readable;
    const char* kind = !GetInfo(posix, info) ? "a link that leads nowhere or round in a loop"
                       : info.m_bFolder      ? "a folder"
                                             : "a pipe, device or socket";
    qLogError("%.*s is not a regular file (%s); it is not read", int(path.GetLength()), path.GetData(), kind);
    return qEOptionalFile::Refused;
}

bool FolderExists(const qCFilePath& path)
{
    qSPlatformFileInfo info;
    return GetInfo(ToPosixPath(path), info) && info.m_bFolder;
}

// A path whose information cannot be had, a missing file for one, counts as read-only. The answer
// comes from the owner's write permission, not from whether this process could write.
bool IsReadOnly(const qCFilePath& path)
{
    qSPlatformFileInfo info;
    return !GetInfo(ToPosixPath(path), info) || !info.m_bOwnerWritable;
}

bool ClearReadOnly(const qCFilePath& path)
{
    const std::string posix = ToPosixPath(path);
    return !posix.empty() && SetPlatformOwnerWritable(posix.c_str());
}

bool FolderHasEntries(const qCFilePath& folder, bool folders)
{
    bool found = false;
    VisitFolder(ToPosixPath(folder), [&](const char*, bool isFolder) {
        // Holds the verdict on the latest entry; the walk ends at the first match, so a later
        // entry cannot overwrite it.
        found = isFolder == folders;
        return !found;
    });
    return found;
}

bool FolderHasFiles(const qCFilePath& folder) { return FolderHasEntries(folder, false); }
bool FolderHasFolders(const qCFilePath& folder) { return FolderHasEntries(folder, true); }

bool FolderHasAnything(const qCFilePath& folder)
{
    bool found = false;
    VisitFolder(ToPosixPath(folder), [&](const char*, bool) {
        found = true;
        return false;
    });
    return found;
}

bool GetFileModificationTime(const qCFilePath& path, i64& outSeconds)
{
    qSPlatformFileInfo info;
    if (!GetInfo(ToPosixPathPlain(path), info))
        return false;
    outSeconds = info.m_iModificationSeconds;
    return true;
}

bool GetFileSize(const qCFilePath& path, u64& outSize)
{
    qSPlatformFileInfo info;
    if (!GetInfo(ToPosixPath(path), info))
        return false;
    outSize = info.m_uSize;
    return true;
}

bool SetFileModificationTime(const qCFilePath& path, i64 seconds)
{
    const std::string posix = ToPosixPath(path);
    return !posix.empty() && SetPlatformModificationTime(posix.c_str(), seconds);
}

bool TouchFile(const qCFilePath& path)
{
    // Whole seconds of the wall clock (the time is never before 1970 here).
    return SetFileModificationTime(path, GetWallClockMicroseconds() / 1000000);
}

i64 GetLatestFileTime(const qCTVector<qCTString<qChar>>& paths)
{
    if (paths.IsEmpty())
        return 0;
    // Signed: times before 1970 compare below later ones; a path that cannot be read counts as 0.
    i64 latest = std::numeric_limits<i64>::min();
    for (const qCTString<qChar>& path : paths)
    {
        qSPlatformFileInfo info;
        // The later of the two times counts, so a file put in place with an old modification time
        // still shows as new: modified at 100 and changed at 900 gives 900.
        const i64 t = GetInfo(ToPosixPathPlain(path), info)
                          ? std::max(info.m_iModificationSeconds, info.m_iChangeSeconds)
                          : 0;
        latest = std::max(latest, t);
    }
    return latest;
}

// ---- folders

bool CreateFolder(const qCFilePath& path, bool recursive)
{
    qCTString<qChar> normal(path);
    NormalisePath(normal, true);
    return recursive ? CreateFolderWithParents(normal, false) : CreateFolderSingle(normal, false);
}

// A folder that is there already is a success. With skipCheck the caller has found it missing, and
// the test is not repeated.
bool CreateFolderSingle(const qCFilePath& path, bool skipCheck)
{
    if (!skipCheck && FolderExists(path))
        return true;
    const std::string posix = ToPosixPath(path);
    return !posix.empty() && CreatePlatformFolder(posix.c_str());
}

// Makes the missing parents first, from the outermost inwards, by calling itself on the parent.
// Parents that were made stay in place when a later step fails.
bool CreateFolderWithParents(const qCFilePath& path, bool skipCheck)
{
    const u32 length = path.GetLength();
    if (length == 0)
        return false;
    // The last character is left out of the search, so that a closing backslash is not taken for
    // the one before the last name. For "a\b\c\" the search sees "a\b\c", finds index 3 and gives
    // the parent "a\b\".
    const qCFilePath trimmed(path.GetData(), length - 1);
    const i32 slash = trimmed.LastIndexOf('\\');
    if (slash >= 0)
    {
        const qCFilePath parent(path.GetData(), u32(slash) + 1);
        if (!FolderExists(parent) && !CreateFolderWithParents(parent, true))
            return false;
    }
    return CreateFolderSingle(path, skipCheck);
}

bool RemoveFolder(const qCFilePath& path)
{
    const std::string posix = ToPosixPath(path);
    return !posix.empty() && RemovePlatformFolder(posix.c_str());
}

// Empties the folder depth first, as a folder can be removed only when nothing is left in it. The
// first failure ends the work, and what was deleted up to then is gone. The folder path must end
// in a separator, as ListFolder needs it.
bool DeleteFolderContents(const qCFilePath& folder)
{
    // Subfolders are listed in full before the first one is removed, so the folder does not change
    // under its own walk; the files below are treated the same way.
    qCFileList folders;
    ListFolder(folder, folders, "*"_qs, true, true);
    for (const qSFileListEntry& entry : folders)
    {
        // A link to a folder is removed, never followed.
        const std::string posix = ToPosixPath(entry.m_Path);
        // The trailing slash is cut for the link test: the comparison counts as 1 or 0 characters
        // to drop, so "/x/a/" becomes "/x/a" and "/" stays whole.
        if (IsSymlink(posix.substr(0, posix.size() - (posix.size() > 1 && posix.back() == '/'))))
        {
            qCTString<qChar> link(entry.m_Path);
            // Drops the backslash that ListFolder put behind the name, so that the path names the
            // link and not the folder it leads to.
            link.TruncateBy(1);
            if (!DeleteFile(link, false))
                return false;
            continue;
        }
        if (!DeleteFolderContents(entry.m_Path) || !RemoveFolder(entry.m_Path))
            return false;
    }
    qCFileList files;
    ListFolder(folder, files, "*"_qs, false, true);
    for (const qSFileListEntry& entry : files)
        if (!DeleteFile(entry.m_Path, false))
            return false;
    return true;
}

bool DeleteFolderTree(const qCFilePath& folder)
{
    return DeleteFolderContents(folder) && RemoveFolder(folder);
}

bool CopyFolder(const qCFilePath& from, const qCFilePath& to)
{
    const std::string source = ToPosixPathPlain(from);
    const std::string target = ToPosixPathPlain(to);
    return !source.empty() && !target.empty() && CopyPlatformFolderTree(source.c_str(), target.c_str());
}

// Appends to out without clearing it, which lets the recursive listing gather many folders in one
// list. The folder is joined to the pattern as text and must end in a separator: "x\a\" with "*"
// lists what is in a, while "x\a" with "*" becomes "x\a*" and lists the entries of x that begin
// with a.
void ListFolder(const qCFilePath& folder, qCFileList& out, const qCFilePath& pattern, bool folders, bool withPath)
{
    qCTString<qChar> search(folder);
    search.Append(pattern);
    NormalisePath(search, true);
    i32 cut = search.LastIndexOf('\\');
    cut = std::max(cut, search.LastIndexOf('/'));
    // Everything behind the last separator is the wildcard, the rest the folder. "data\*.txt" has
    // its cut at 4 and gives "*.txt" and "data\"; without a separator the cut is -1 and the whole
    // text is the wildcard.
    std::string wildcard(search.GetData() + (cut + 1), search.GetLength() - u32(cut + 1));
    // Taken literally, "*.*" would ask for a dot and pass over a name such as README; here it
    // means every name.
    if (wildcard == "*.*")
        wildcard = "*";
    const std::string dir = cut < 0 ? std::string() : ToPosixPathPlain(qCFilePath(search.GetData(), u32(cut) + 1));
    VisitFolder(dir, [&](const char* name, bool isFolder) {
        if (isFolder != folders || IsDotName(name) || !MatchPlatformFileName(wildcard.c_str(), name))
            return true;
        qSFileListEntry* entry = out.AppendDefault();
        entry->m_Name = name;
        if (withPath)
        {
            // The path starts with the folder as the caller wrote it, not with the normalised form
            // used for the search.
            entry->m_Path = folder;
            entry->m_Path.AppendCStr(name);
            if (isFolder)
                entry->m_Path.AppendChar('\\');
        }
        return true;
    });
}

void ListSubFolders(const qCFilePath& folder, qCFileList& out)
{
    ListFolder(folder, out, "*"_qs, true, true);
}

namespace
{
// Deeper than this, a tree is taken for a loop the file system cannot show (a bind mount of a
// parent) and not walked further.
constexpr u32 kMaxFolderDepth = 64;

using qTFolderIds = std::set<std::pair<u64, u64>>;

// Adds the matches of this folder first, then those of each subfolder in turn, so parents come
// before their children in out. One visited set serves the whole walk, not just the current
// branch: of two links to the same folder, only the first is entered.
void ListFolderTree(const qCFilePath& folder, qCFileList& out, const qCFilePath& pattern, bool withPath,
                    qTFolderIds& visited, u32 depth, bool folderList = false)
{
    ListFolder(folder, out, pattern, folderList, withPath);
    // A second listing with "*" finds the folders to enter, since the pattern is for the results:
    // "*.txt" would hardly match the folders on the way.
    qCFileList folders;
    ListFolder(folder, folders, "*"_qs, true, true);
    for (const qSFileListEntry& entry : folders)
    {
        // Each real folder once: a link back up the tree ("loop -> .") would never end.
        std::string posix = ToPosixPath(entry.m_Path);
        if (posix.size() > 1 && posix.back() == '/')
            posix.pop_back();
        qSPlatformFileInfo info;
        // A link that leads nowhere, or a folder that vanished since the listing, is passed over
        // without a message.
        if (!GetInfo(posix, info))
            continue;
        // Device and inode together name the real folder whatever path led to it; an inode alone
        // is unique only within one file system. In a folder list the skipped link itself still
        // appears, as its parent's listing has added it already.
        if (!visited.insert({info.m_uDevice, info.m_uInode}).second)
        {
            // Named without the folder's trailing backslash: it is the link that is not followed.
            if (IsSymlink(posix))
                qLogWarn("Folder link %.*s leads to a folder listed already; not followed",
                         int(entry.m_Path.GetLength()) - 1, entry.m_Path.GetData());
            continue;
        }
        // The top folder has depth 0, so folders down to depth 63 are listed. One at depth 64 can
        // still appear as an entry of its parent, but is not entered.
        if (depth + 1 >= kMaxFolderDepth)
        {
            qLogWarn("Folder %s lies more than %u folders deep; not listed", entry.m_Path.CStr(), kMaxFolderDepth);
            continue;
        }
        ListFolderTree(entry.m_Path, out, pattern, withPath, visited, depth + 1, folderList);
    }
}

void ListTree(const qCFilePath& folder, qCFileList& out, const qCFilePath& pattern, bool withPath, bool folderList)
{
    qTFolderIds visited;
    qSPlatformFileInfo info;
    std::string posix = ToPosixPath(folder);
    if (posix.size() > 1 && posix.back() == '/')
        posix.pop_back();
    // The top folder goes into the set before the walk, or a link back to it would list it a
    // second time. An empty path stands for the current folder, which needs a name to be looked
    // up.
    if (GetInfo(posix.empty() ? std::string(".") : posix, info))
        visited.insert({info.m_uDevice, info.m_uInode});
    ListFolderTree(folder, out, pattern, withPath, visited, 0, folderList);
}
} // namespace

void ListFolderRecursive(const qCFilePath& folder, qCFileList& out, const qCFilePath& pattern, bool withPath)
{
    ListTree(folder, out, pattern, withPath, false);
}

void ListSubFoldersRecursive(const qCFilePath& folder, qCFileList& out)
{
    ListTree(folder, out, "*"_qs, true, true);
}

// ---- files

bool OpenFile(FILE*& outFile, const qCFilePath& path, const qSFileOpenMode& mode)
{
    const u32 flags = OpenFlags(mode);
    if (flags == 0)
        return false;
    const std::string posix = ToPosixPath(path);
    if (posix.empty())
        return false;
    char stdioMode[4];
    StdioMode(mode, stdioMode);
    FILE* file = OpenPlatformFile(posix.c_str(), flags, stdioMode);
    if (!file)
    {
        // errno is read directly after the failed open, before another call can change it.
        if (errno == kPlatformNotRegularError)
            qLogError("%.*s is not a regular file (a pipe, device or socket); it is not read", int(path.GetLength()),
                      path.GetData());
        return false;
    }
    outFile = file;
    return true;
}

bool DeleteFile(const qCFilePath& path, bool waitGone)
{
    const std::string posix = ToPosixPath(path);
    if (posix.empty() || !DeletePlatformFile(posix.c_str()))
        return false;
    if (!waitGone)
        return true;
    // Waits up to 500 milliseconds for the name to go. False after that does not mean the deletion
    // was refused, only that something is still found there. A start at 0xFFFFFFF0 and a reading
    // of 0x10 count as 32 milliseconds.
    const u32 start = GetTimerMilliseconds();
    while (FileExists(path))
    {
        // Unsigned differences stay right across the timer's wrap.
        if (GetTimerMilliseconds() - start >= 500)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool CopyFile(const qCFilePath& from, const qCFilePath& to, bool overwrite)
{
    const std::string source = ToPosixPath(from);
    const std::string target = ToPosixPath(to);
    return !source.empty() && !target.empty() && CopyPlatformFile(source.c_str(), target.c_str(), overwrite);
}

bool MoveFile(const qCFilePath& from, const qCFilePath& to)
{
    return MovePlatformFile(ToPosixPath(from).c_str(), ToPosixPath(to).c_str());
}

bool MoveFileNarrow(const qCFilePath& from, const qCFilePath& to)
{
    return MovePlatformFile(ToPosixPathPlain(from).c_str(), ToPosixPathPlain(to).c_str());
}

// Leaves outText as it was when the file cannot be opened or measured, or is too long. The size is
// found by seeking to the end, so the seek back to 0 must succeed before the read.
bool ReadTextFile(const qCFilePath& path, qCTString<qChar>& outText)
{
    FILE* file = nullptr;
    if (!OpenFile(file, path, qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, true)))
        return false;
    u64 size = 0;
    // Engine strings hold at most 2^30 - 1 characters.
    const bool ok = SeekPlatformFileToEnd(file) && TellPlatformFile(file, size) && size < (u64(1) << 30) &&
                    SeekPlatformFile(file, 0);
    if (ok)
    {
        outText.Clear();
        if (size > 0)
        {
            qChar* data = outText.PrepareBuffer(u32(size));
            const size_t got = std::fread(data, 1, size_t(size), file);
            // The text ends at its first zero byte.
            const void* zero = std::memchr(data, 0, got);
            // The length comes from what was really read, so a file that shrank after it was
            // measured gives a shorter text and still true.
            outText.SetLength(u32(zero ? static_cast<const qChar*>(zero) - data : got));
        }
    }
    CloseFile(file);
    return ok;
}

bool ReadBinaryFile(const qCFilePath& path, qCTVector<u8>& outData)
{
    FILE* file = nullptr;
    if (!OpenFile(file, path, qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, true)))
    {
        // A caller testing only the count must not read a previous file's bytes.
        outData.Clear();
        return false;
    }
    u64 size = 0;
    // The limit keeps the casts to u32 below from cutting the size.
    bool ok = GetOpenFileSize(file, size) && size < 0xFFFFFFFFull;
    if (ok && size > 0)
    {
        outData.Resize(u32(size));
        // Less than the measured size is a failure here, unlike in ReadTextFile, and the partial
        // bytes are dropped.
        if (std::fread(outData.GetData(), 1, size, file) != size)
        {
            outData.Clear();
            ok = false;
        }
    }
    CloseFile(file);
    return ok;
}

bool WriteBinaryFile(const qCFilePath& path, const void* data, u64 size)
{
    return WriteWhole(path, data, size);
}

bool BeginFileReplacement(qCPlatformFileReplacement& replacement, const qCFilePath& path, bool binary)
{
    const std::string posix = ToPosixPath(path);
    return !posix.empty() && replacement.Begin(posix.c_str(), binary ? "wb" : "w");
}

bool WriteTextFile(const qCFilePath& path, const qCTStringRef<qChar>& text)
{
    return WriteWhole(path, text.GetData(), text.GetLength());
}

// Appends to out, and on failure leaves there what was converted before the character that failed.
bool AppendWideAsUtf8(qCTString<qChar>& out, const qCTStringRef<qCharW>& wide)
{
    const u32 length = wide.GetLength();
    for (u32 i = 0; i < length; ++i)
    {
        u32 c = wide[i];
        // Joins a high and a low surrogate and steps over the second: 0xD83D 0xDE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600. The length is tested before the next unit is read. A
        // surrogate without its partner goes on unchanged, and AppendCodePointUtf8 decides about
        // it.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (u32(wide[++i]) - 0xDC00);
        if (!qSUnicode::AppendCodePointUtf8(out, c))
            return false;
    }
    return true;
}

bool WriteWideTextFile(const qCFilePath& path, const qCTStringRef<qCharW>& text)
{
    // The text is converted in full before the write, so a failed conversion leaves the file
    // untouched.
    qCTString<qChar> utf8;
    // An empty text still empties the file, but nothing was written: false.
    return AppendWideAsUtf8(utf8, text) && WriteWhole(path, utf8.GetData(), utf8.GetLength()) && !utf8.IsEmpty();
}

// Replaces the first marked block, or puts a new one before insertBefore, or at the end when
// neither is found. With markers S and E and content y, "aSxEb" becomes "aSyEb". The content goes
// between the markers as it is, so line breaks around it are the caller's to supply. The file must
// exist and be readable.
bool ReplaceMarkedBlockInFile(const qCFilePath& path, const qCTStringRef<qChar>& startMarker,
                              const qCTStringRef<qChar>& endMarker, const qCTStringRef<qChar>& content,
                              const qCTStringRef<qChar>& insertBefore, bool clearReadOnly)
{
    qCTString<qChar> old;
    if (!ReadTextFile(path, old))
        return false;
    qCTString<qChar> block(startMarker);
    block.Append(content);
    block.Append(endMarker);
    qCTString<qChar> updated;
    const i32 start = startMarker.IsEmpty() ? -1 : old.IndexOf(startMarker);
    const i32 before = insertBefore.IsEmpty() ? -1 : old.IndexOf(insertBefore);
    if (start >= 0)
    {
        updated.AssignSub(old, 0, u32(start));
        updated.Append(block);
        // The end marker is searched behind the start marker only, so an earlier one, or one
        // overlapping the start, does not count.
        const qCFilePath rest = old.Mid(u32(start) + startMarker.GetLength());
        const i32 end = endMarker.IsEmpty() ? -1 : rest.IndexOf(endMarker);
        // Without an end marker nothing behind the start marker is kept, and the new block closes
        // the file.
        if (end >= 0)
            updated.Append(rest.Mid(u32(end) + endMarker.GetLength()));
    }
    else if (before >= 0)
    {
        updated.AssignSub(old, 0, u32(before));
        updated.Append(block);
        updated.Append(old.Mid(u32(before)));
    }
    else
    {
        updated = old;
        updated.Append(block);
    }
    // Comes before the read-only test, so a file that is up to date already succeeds even when it
    // cannot be written, and keeps its modification time.
    if (updated == old)
        return true;
    if (IsReadOnly(path) && !(clearReadOnly && ClearReadOnly(path)))
        return false;
    return WriteTextFile(path, updated);
}

// ---- open streams

bool ReadFileLine(FILE* file, qChar* buffer, u64 size, bool* outAtEnd)
{
    if (outAtEnd)
        *outAtEnd = false;
    if (size == 0)
        return true;
    if (!file || !buffer)
        return false;
    u64 n = 0;
    while (n < size - 1)
    {
        // Kept as int until it is tested: as a character, the byte 0xFF could not be told from
        // EOF.
        const int c = std::fgetc(file);
        if (c == EOF)
        {
            buffer[n] = 0;
            if (std::ferror(file))
                return false;
            if (outAtEnd)
                *outAtEnd = true;
            return n > 0;
        }
        buffer[n++] = qChar(c);
        if (c == '\n')
        {
            buffer[n] = 0;
            return true;
        }
    }
    buffer[size - 1] = 0;
    return false;
}

// A short read is a success, with the number of bytes in outCount. At the end of the file the
// result is still true with a count of 0, so a reading loop must stop on the count and not on the
// result.
bool ReadFileBytes(FILE* file, void* data, u64 n, u64* outCount)
{
    if (!file || (n && !data))
        return false;
    const size_t got = n ? std::fread(data, 1, n, file) : 0;
    if (outCount)
        *outCount = got;
    return got > 0 || std::feof(file) != 0;
}

bool ReadFileExact(FILE* file, void* data, u64 n, bool* outAtEnd)
{
    if (outAtEnd)
        *outAtEnd = false;
    if (n == 0)
        return true;
    if (!file || !data)
        return false;
    if (std::fread(data, 1, n, file) == n)
        return true;
    // Tells a file that ended early from a read error. The bytes that did arrive are in data, and
    // the stream has moved past them.
    if (outAtEnd && std::feof(file))
        *outAtEnd = true;
    return false;
}

bool WriteFileBytes(FILE* file, const void* data, u64 n)
{
    if (n == 0)
        return true;
    // Written as one item of n bytes, so fwrite gives 1 only when the whole block was taken. It
    // may still sit in the stream's buffer, and a full disk may show only in CloseFile's result.
    return file && data && std::fwrite(data, n, 1, file) == 1;
}

bool RewindFile(FILE* file)
{
    return SeekPlatformFile(file, 0);
}

bool SeekFile(FILE* file, u64 position)
{
    return SeekPlatformFile(file, position);
}

bool TellFile(FILE* file, u64& outPosition)
{
    return TellPlatformFile(file, outPosition);
}

// The end flag is set by a read that ran into the end, not by having read the last byte. A null
// file counts as ended, so loops on this test stop.
bool IsFileAtEnd(FILE* file)
{
    return !file || std::feof(file) != 0;
}

bool GetOpenFileSize(FILE* file, u64& outSize)
{
    return GetPlatformOpenFileSize(file, outSize);
}

bool CloseFile(FILE* file)
{
    if (!file)
        return false;
    const bool flushed = std::fflush(file) == 0;
    // fclose stands first in the condition, so the file is closed even when the flush failed.
    // After this call the pointer must not be used again, whatever the result.
    return (std::fclose(file) == 0) && flushed;
}
