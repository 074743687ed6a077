#include "kernel/files/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "kernel/text/Unicode.h"

namespace
{
// Indexed by 6 x creation + 2 x access + position; "" where the combination cannot be opened.
const char* const kModeText[18] = {
    "", "", "wt", "at", "wt+", "wt+",  // New
    "rt", "", "wt", "at", "rt+", "",   // Existing
    "", "", "wt", "at", "wt+", "at+",  // Any
};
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

u32 ModeIndex(const qSFileOpenMode& mode)
{
    if (mode.m_eCreation > 2 || mode.m_eAccess > 2 || mode.m_ePosition > 1)
        return ~0u;
    return 6 * mode.m_eCreation + 2 * mode.m_eAccess + mode.m_ePosition;
}

// open(2) flags per mode; -1 where the combination is refused.
int OpenFlags(const qSFileOpenMode& mode)
{
    const bool end = mode.m_ePosition == qSFileOpenMode::End;
    int access = 0;
    switch (mode.m_eAccess)
    {
    case qSFileOpenMode::Read: access = O_RDONLY; break;
    case qSFileOpenMode::Write: access = O_WRONLY; break;
    case qSFileOpenMode::Both: access = O_RDWR; break;
    default: return -1;
    }
    const int append = end ? O_APPEND : 0;
    switch (mode.m_eCreation)
    {
    case qSFileOpenMode::New:
        if (mode.m_eAccess == qSFileOpenMode::Read)
            return -1;
        return access | O_CREAT | O_EXCL | (mode.m_eAccess == qSFileOpenMode::Write ? append : 0);
    case qSFileOpenMode::Existing:
        if (mode.m_eAccess == qSFileOpenMode::Read)
            return end ? -1 : access;
        if (mode.m_eAccess == qSFileOpenMode::Write)
            return end ? (access | O_APPEND) : (access | O_CREAT | O_TRUNC);
        // Read and write on an existing file keeps its content.
        return end ? -1 : access;
    case qSFileOpenMode::Any:
        if (mode.m_eAccess == qSFileOpenMode::Read)
            return -1;
        return end ? (access | O_CREAT | O_APPEND) : (access | O_CREAT | O_TRUNC);
    default:
        return -1;
    }
}

// The stdio mode for fdopen: the table's text without the text-mode letter (no translation
// here), and "r+" for read and write on an existing file so that nothing is truncated.
void StdioMode(const qSFileOpenMode& mode, char out[4])
{
    const char* text = mode.GetModeText();
    if (mode.m_eCreation == qSFileOpenMode::Existing && mode.m_eAccess == qSFileOpenMode::Both)
        text = "r+";
    u32 n = 0;
    for (; *text && n < 3; ++text)
        if (*text != 't' && *text != 'b')
            out[n++] = *text;
    out[n] = 0;
}

bool StatPath(const std::string& path, struct stat& st)
{
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsSymlink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool WriteAll(int fd, const u8* data, u64 size)
{
    while (size)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= u64(n);
    }
    return true;
}

bool CopyRegularFile(const std::string& from, const std::string& to, bool overwrite)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(in);
        return false;
    }
    // Copying a file onto itself would truncate it.
    struct stat target;
    if (::stat(to.c_str(), &target) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino)
    {
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL),
                           st.st_mode & 07777);
    if (out < 0)
    {
        ::close(in);
        return false;
    }
    bool ok = true;
    u8 buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, buffer, u64(n)))
        {
            ok = false;
            break;
        }
    }
    if (ok)
    {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
    }
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

// Never replaces the target; across file systems a file is copied and the source deleted.
bool MovePosix(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty())
        return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int error = errno;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    if (error == EINVAL || error == ENOSYS)
    {
        // The file system cannot refuse a replacement itself: a hard link can.
        if (!S_ISREG(st.st_mode) || ::link(from.c_str(), to.c_str()) != 0)
            return false;
        if (::unlink(from.c_str()) == 0)
            return true;
        ::unlink(to.c_str());
        return false;
    }
    if (error != EXDEV || !S_ISREG(st.st_mode))
        return false;
    if (!CopyRegularFile(from, to, false))
        return false;
    if (::unlink(from.c_str()) == 0)
        return true;
    ::unlink(to.c_str());
    return false;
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
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir))
    {
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            struct stat st;
            const std::string full = (folder.empty() ? std::string() : folder + "/") + entry->d_name;
            isFolder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (!visit(entry->d_name, isFolder))
            break;
    }
    ::closedir(dir);
    return true;
}

bool WriteWhole(const qCFilePath& path, const void* data, u64 size, bool binary)
{
    FILE* file = nullptr;
    if (!OpenFile(file, path, qSFileOpenMode(qSFileOpenMode::Any, qSFileOpenMode::Write, binary)))
        return false;
    const bool written = size == 0 || (data && std::fwrite(data, size, 1, file) == 1);
    const bool closed = CloseFile(file);
    return written && closed;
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

void qSFileOpenMode::AppendTo(qCTString<qCharW>& out) const
{
    qCTString<qChar> narrow;
    AppendTo(narrow);
    out.AppendNarrow(narrow);
}

// ---- tests and attributes

bool FileExists(const qCFilePath& path)
{
    struct stat st;
    return StatPath(ToPosixPath(path), st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const qCFilePath& path)
{
    struct stat st;
    return StatPath(ToPosixPath(path), st) && S_ISDIR(st.st_mode);
}

bool IsReadOnly(const qCFilePath& path)
{
    struct stat st;
    return !StatPath(ToPosixPath(path), st) || (st.st_mode & S_IWUSR) == 0;
}

bool ClearReadOnly(const qCFilePath& path)
{
    const std::string posix = ToPosixPath(path);
    struct stat st;
    return StatPath(posix, st) && ::chmod(posix.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool FolderHasEntries(const qCFilePath& folder, bool folders)
{
    bool found = false;
    VisitFolder(ToPosixPath(folder), [&](const char*, bool isFolder) {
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
    struct stat st;
    if (!StatPath(ToPosixPathPlain(path), st))
        return false;
    outSeconds = i64(st.st_mtim.tv_sec);
    return true;
}

bool GetFileSize(const qCFilePath& path, u64& outSize)
{
    struct stat st;
    if (!StatPath(ToPosixPath(path), st))
        return false;
    outSize = u64(st.st_size);
    return true;
}

bool SetFileModificationTime(const qCFilePath& path, i64 seconds)
{
    const std::string posix = ToPosixPath(path);
    if (posix.empty())
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, posix.c_str(), times, 0) == 0;
}

bool TouchFile(const qCFilePath& path)
{
    return SetFileModificationTime(path, i64(std::time(nullptr)));
}

i64 GetLatestFileTime(const qCTVector<qCTString<qChar>>& paths)
{
    i64 latest = 0;
    for (const qCTString<qChar>& path : paths)
    {
        struct stat st;
        if (!StatPath(ToPosixPathPlain(path), st))
            continue;
        const i64 t = std::max<i64>(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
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

bool CreateFolderSingle(const qCFilePath& path, bool skipCheck)
{
    if (!skipCheck && FolderExists(path))
        return true;
    const std::string posix = ToPosixPath(path);
    return !posix.empty() && ::mkdir(posix.c_str(), 0777) == 0;
}

bool CreateFolderWithParents(const qCFilePath& path, bool skipCheck)
{
    const u32 length = path.GetLength();
    if (length == 0)
        return false;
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
    return !posix.empty() && ::rmdir(posix.c_str()) == 0;
}

bool DeleteFolderContents(const qCFilePath& folder)
{
    qCFileList folders;
    ListFolder(folder, folders, "*"_qs, true, true);
    for (const qSFileListEntry& entry : folders)
    {
        // A link to a folder is removed, never followed.
        const std::string posix = ToPosixPath(entry.m_Path);
        if (IsSymlink(posix.substr(0, posix.size() - (posix.size() > 1 && posix.back() == '/'))))
        {
            qCTString<qChar> link(entry.m_Path);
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
    if (source.empty() || target.empty())
        return false;
    std::error_code error;
    std::filesystem::copy(source, target,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    return !error;
}

void ListFolder(const qCFilePath& folder, qCFileList& out, const qCFilePath& pattern, bool folders, bool withPath)
{
    qCTString<qChar> search(folder);
    search.Append(pattern);
    NormalisePath(search, true);
    i32 cut = search.LastIndexOf('\\');
    cut = std::max(cut, search.LastIndexOf('/'));
    std::string wildcard(search.GetData() + (cut + 1), search.GetLength() - u32(cut + 1));
    if (wildcard == "*.*")
        wildcard = "*";
    const std::string dir = cut < 0 ? std::string() : ToPosixPathPlain(qCFilePath(search.GetData(), u32(cut) + 1));
    VisitFolder(dir, [&](const char* name, bool isFolder) {
        if (isFolder != folders || IsDotName(name) ||
            ::fnmatch(wildcard.c_str(), name, FNM_CASEFOLD | FNM_NOESCAPE) != 0)
            return true;
        qSFileListEntry* entry = out.AppendDefault();
        entry->m_Name = name;
        if (withPath)
        {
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

void ListFolderRecursive(const qCFilePath& folder, qCFileList& out, const qCFilePath& pattern, bool withPath)
{
    ListFolder(folder, out, pattern, false, withPath);
    qCFileList folders;
    ListFolder(folder, folders, "*"_qs, true, true);
    for (const qSFileListEntry& entry : folders)
        ListFolderRecursive(entry.m_Path, out, pattern, withPath);
}

// ---- files

bool OpenFile(FILE*& outFile, const qCFilePath& path, const qSFileOpenMode& mode)
{
    const int flags = OpenFlags(mode);
    if (flags < 0)
        return false;
    const std::string posix = ToPosixPath(path);
    if (posix.empty())
        return false;
    const int fd = ::open(posix.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // A folder is not a file, even where the system lets it be opened for reading.
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        ::close(fd);
        return false;
    }
    char stdioMode[4];
    StdioMode(mode, stdioMode);
    FILE* file = ::fdopen(fd, stdioMode);
    if (!file)
    {
        ::close(fd);
        return false;
    }
    outFile = file;
    return true;
}

bool DeleteFile(const qCFilePath& path, bool waitGone)
{
    const std::string posix = ToPosixPath(path);
    if (posix.empty() || ::unlink(posix.c_str()) != 0)
        return false;
    if (!waitGone)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (FileExists(path))
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool CopyFile(const qCFilePath& from, const qCFilePath& to, bool overwrite)
{
    const std::string source = ToPosixPath(from);
    const std::string target = ToPosixPath(to);
    return !source.empty() && !target.empty() && CopyRegularFile(source, target, overwrite);
}

bool MoveFile(const qCFilePath& from, const qCFilePath& to)
{
    return MovePosix(ToPosixPath(from), ToPosixPath(to));
}

bool MoveFileNarrow(const qCFilePath& from, const qCFilePath& to)
{
    return MovePosix(ToPosixPathPlain(from), ToPosixPathPlain(to));
}

bool ReadTextFile(const qCFilePath& path, qCTString<qChar>& outText)
{
    FILE* file = nullptr;
    if (!OpenFile(file, path, qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, true)))
        return false;
    bool ok = ::fseeko(file, 0, SEEK_END) == 0;
    const off_t size = ok ? ::ftello(file) : -1;
    // Engine strings hold at most 2^30 - 1 characters.
    ok = size >= 0 && size < (off_t(1) << 30) && ::fseeko(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        outText.Clear();
        if (size > 0)
        {
            qChar* data = outText.PrepareBuffer(u32(size));
            const size_t got = std::fread(data, 1, size_t(size), file);
            outText.SetLength(u32(::strnlen(data, got)));
        }
    }
    CloseFile(file);
    return ok;
}

bool ReadBinaryFile(const qCFilePath& path, qCTVector<u8>& outData)
{
    FILE* file = nullptr;
    if (!OpenFile(file, path, qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, true)))
        return false;
    u64 size = 0;
    bool ok = GetOpenFileSize(file, size) && size < 0xFFFFFFFFull;
    if (ok && size > 0)
    {
        outData.Resize(u32(size));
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
    return WriteWhole(path, data, size, true);
}

bool WriteTextFile(const qCFilePath& path, const qCTStringRef<qChar>& text)
{
    return WriteWhole(path, text.GetData(), text.GetLength(), false);
}

bool WriteWideTextFile(const qCFilePath& path, const qCTStringRef<qCharW>& text)
{
    // Written as UTF-8; surrogate pairs are joined, a lone surrogate fails the write.
    qCTString<qChar> utf8;
    const u32 length = text.GetLength();
    for (u32 i = 0; i < length; ++i)
    {
        u32 c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (u32(text[++i]) - 0xDC00);
        if (!qSUnicode::AppendCodePointUtf8(utf8, c))
            return false;
    }
    return WriteWhole(path, utf8.GetData(), utf8.GetLength(), false);
}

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
        const qCFilePath rest = old.Mid(u32(start) + startMarker.GetLength());
        const i32 end = endMarker.IsEmpty() ? -1 : rest.IndexOf(endMarker);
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
    if (outAtEnd && std::feof(file))
        *outAtEnd = true;
    return false;
}

bool WriteFileBytes(FILE* file, const void* data, u64 n)
{
    if (n == 0)
        return true;
    return file && data && std::fwrite(data, n, 1, file) == 1;
}

bool RewindFile(FILE* file)
{
    return file && ::fseeko(file, 0, SEEK_SET) == 0;
}

bool SeekFile(FILE* file, u64 position)
{
    return file && position <= u64(INT64_MAX) && ::fseeko(file, off_t(position), SEEK_SET) == 0;
}

bool TellFile(FILE* file, u64& outPosition)
{
    if (!file)
        return false;
    const off_t at = ::ftello(file);
    if (at < 0)
        return false;
    outPosition = u64(at);
    return true;
}

bool IsFileAtEnd(FILE* file)
{
    return !file || std::feof(file) != 0;
}

bool GetOpenFileSize(FILE* file, u64& outSize)
{
    if (!file)
        return false;
    struct stat st;
    if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode))
    {
        outSize = u64(st.st_size);
        return true;
    }
    const off_t at = ::ftello(file);
    if (at < 0 || ::fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t end = ::ftello(file);
    const bool back = ::fseeko(file, at, SEEK_SET) == 0;
    if (end < 0 || !back)
        return false;
    outSize = u64(end);
    return true;
}

bool CloseFile(FILE* file)
{
    if (!file)
        return false;
    const bool flushed = std::fflush(file) == 0;
    return (std::fclose(file) == 0) && flushed;
}
