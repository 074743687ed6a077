/*
 * Wraps POSIX file calls so that a null or empty path is turned away before it reaches the system,
 * and results come back as bool, handle or stream. Opening a file checks the opened descriptor
 * rather than the path, so the kind that was tested is the kind that is used. Whole-file reading
 * runs in three steps, open, read and close, which ReadPlatformFileBytes combines. The stream
 * helpers work on files that are already open.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace
{
bool ValidPath(const char* path)
{
    return path && *path;
}

// The folder to open for a folder path: the caller's own one when it is empty.
const char* FolderOrCurrent(const char* folder)
{
    return folder && *folder ? folder : ".";
}
} // namespace

// ---- queries

bool GetPlatformFileInfo(const char* path, qSPlatformFileInfo& out, bool followLinks)
{
    if (!ValidPath(path))
        return false;
    struct stat st;
    if ((followLinks ? ::stat(path, &st) : ::lstat(path, &st)) != 0)
        return false;
    out.m_bFolder = S_ISDIR(st.st_mode);
    out.m_bRegular = S_ISREG(st.st_mode);
    out.m_bLink = S_ISLNK(st.st_mode);
    out.m_bOwnerWritable = (st.st_mode & S_IWUSR) != 0;
    out.m_uSize = u64(st.st_size);
    out.m_iModificationSeconds = i64(st.st_mtim.tv_sec);
    out.m_iChangeSeconds = i64(st.st_ctim.tv_sec);
    // Widened to i64 before multiplying: 2 s and 5 ns give 2000000005.
    out.m_iModificationNanoseconds = i64(st.st_mtim.tv_sec) * 1000000000 + i64(st.st_mtim.tv_nsec);
    out.m_iChangeNanoseconds = i64(st.st_ctim.tv_sec) * 1000000000 + i64(st.st_ctim.tv_nsec);
    out.m_uDevice = u64(st.st_dev);
    out.m_uInode = u64(st.st_ino);
    return true;
}

bool GetPlatformFileBirthTime(const char* path, i64& outSeconds)
{
    if (!ValidPath(path))
        return false;
    struct statx st;
    // statx can succeed on a file system that records no birth time, so the returned mask must be
    // checked too. On failure the output is left untouched.
    if (::statx(AT_FDCWD, path, 0, STATX_BTIME, &st) != 0 || (st.stx_mask & STATX_BTIME) == 0)
        return false;
    outSeconds = i64(st.stx_btime.tv_sec);
    return true;
}

bool GetPlatformFileBirthTimeNanoseconds(const char* path, i64& outNanoseconds)
{
    if (!ValidPath(path))
        return false;
    struct statx st;
    if (::statx(AT_FDCWD, path, 0, STATX_BTIME, &st) != 0 || (st.stx_mask & STATX_BTIME) == 0)
        return false;
    outNanoseconds = i64(st.stx_btime.tv_sec) * 1000000000 + i64(st.stx_btime.tv_nsec);
    return true;
}

bool PlatformPathExists(const char* path, bool followLinks)
{
    qSPlatformFileInfo info;
    return GetPlatformFileInfo(path, info, followLinks);
}

bool SetPlatformOwnerWritable(const char* path)
{
    struct stat st;
    // The mask drops the file-type bits and keeps the permission, set-id and sticky bits: 0100444
    // becomes 0444, then 0644 with the owner's write bit. ValidPath has to come first, since the
    // later calls use the path.
    return ValidPath(path) && ::stat(path, &st) == 0 && ::chmod(path, (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool SetPlatformModificationTime(const char* path, i64 seconds)
{
    if (!ValidPath(path))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Makes utimensat skip the access time, so the tv_sec above is ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, path, times, 0) == 0;
}

// ---- folders

bool VisitPlatformFolder(const char* folder, bool kinds, qTPlatformFolderVisitor visit, void* context)
{
    if (!visit)
        return false;
    DIR* dir = ::opendir(FolderOrCurrent(folder));
    if (!dir)
        return false;
    // Entry names come without their folder, so stat needs this prefix: folder "a" and entry "x"
    // give "a/x". For an empty folder the bare name already resolves in the current one.
    const std::string prefix = folder && *folder ? std::string(folder) + "/" : std::string();
    while (const dirent* entry = ::readdir(dir))
    {
        bool isFolder = false;
        if (kinds)
        {
            isFolder = entry->d_type == DT_DIR;
            // d_type normally saves a stat per entry. Some file systems report DT_UNKNOWN, and a
            // link must be followed to learn its kind; a dangling link counts as no folder.
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            {
                struct stat st;
                const std::string full = prefix + entry->d_name;
                isFolder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            }
        }
        // A visitor that stops early is not a failure: the walk still returns true. The name
        // belongs to the directory stream, so a visitor must copy it to keep it.
        if (!visit(context, entry->d_name, isFolder))
            break;
    }
    ::closedir(dir);
    return true;
}

bool CreatePlatformFolder(const char* path)
{
    return ValidPath(path) && ::mkdir(path, 0777) == 0;
}

bool RemovePlatformFolder(const char* path)
{
    return ValidPath(path) && ::rmdir(path) == 0;
}

bool CopyPlatformFolderTree(const char* from, const char* to)
{
    if (!ValidPath(from) || !ValidPath(to))
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(from, error))
        return false;
    // A target folder that already exists is no error, so the tree is merged into it.
    fs::create_directory(to, error);
    if (error)
        return false;
    // Links inside the tree are copied as links, never followed: one to a folder above would loop,
    // one to elsewhere would copy what lies outside the tree. Devices, pipes and sockets are skipped.
    const fs::path source(from);
    const fs::path target(to);
    fs::recursive_directory_iterator it(source, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
    {
        // Rebases the entry onto the target: with source "a" and target "d", "a/b/c.txt" becomes
        // "d/b/c.txt".
        const fs::path into = target / it->path().lexically_relative(source);
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        if (fs::is_symlink(status))
        {
            const fs::file_status existing = fs::symlink_status(into, error);
            // copy_symlink cannot replace an existing entry, so a file or link in the way is
            // removed first. A folder in the way is kept, and the copy then fails.
            if (fs::exists(existing) && !fs::is_directory(existing))
                fs::remove(into, error);
            // A missing target may have set a not-found error, which is no failure here. If the
            // removal failed, copy_symlink runs into the same entry and reports it.
            error.clear();
            fs::copy_symlink(it->path(), into, error);
        }
        else if (fs::is_directory(status))
            fs::create_directory(into, error);
        else if (fs::is_regular_file(status))
            fs::copy_file(it->path(), into, fs::copy_options::overwrite_existing, error);
    }
    // The first error ends the walk, and what was copied before it stays in the target.
    return !error;
}

bool MatchPlatformFileName(const char* pattern, const char* name)
{
    return pattern && name && ::fnmatch(pattern, name, FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

// ---- files

FILE* OpenPlatformFile(const char* path, u32 flags, const char* stdioMode)
{
    if (!ValidPath(path) || !stdioMode)
        return nullptr;
    const bool read = (flags & kPlatformOpenRead) != 0;
    const bool write = (flags & kPlatformOpenWrite) != 0;
    if (!read && !write)
        return nullptr;
    int openFlags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (flags & kPlatformOpenCreate)
        openFlags |= O_CREAT;
    if (flags & kPlatformOpenExclusive)
        openFlags |= O_EXCL;
    if (flags & kPlatformOpenTruncate)
        openFlags |= O_TRUNC;
    if (flags & kPlatformOpenAppend)
        openFlags |= O_APPEND;
    // Never waits: a FIFO without a writer would block the open for ever.
    const int fd = ::open(path, openFlags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return nullptr;
    // A folder is not a file, even where the system lets it be opened for reading; what is read
    // must be a regular file, or a read could wait for ever too.
    struct stat st;
    // The first matching test decides. A stream opened only for writing may be a device or a FIFO;
    // only reading demands a regular file.
    const int error = ::fstat(fd, &st) != 0          ? errno
                      : S_ISDIR(st.st_mode)           ? EISDIR
                      : read && !S_ISREG(st.st_mode) ? kPlatformNotRegularError
                                                      : 0;
    if (error)
    {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = error;
        return nullptr;
    }
    // O_NONBLOCK was wanted for the open alone. It is cleared so that the stream's later reads and
    // writes block as usual.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
    {
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return nullptr;
    }
    // fdopen does not truncate, even with "w", so truncation depends on kPlatformOpenTruncate. The
    // mode must also agree with the access flags, or fdopen fails.
    FILE* file = ::fdopen(fd, stdioMode);
    if (!file)
        ::close(fd);
    return file;
}

int OpenPlatformFileWhole(const char* path, u64& outSize)
{
    if (!ValidPath(path))
    {
        // No system call has run at this point, so errno is set by hand.
        errno = ENOENT;
        return -1;
    }
    // Non-blocking as OpenPlatformFile opens, so that a FIFO does not wait for a writer. The flag
    // stays: it has no effect on a regular file's reads, and the handle never leaves the reader.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    // The negative size is caught before the cast to u64, which would turn it into a huge number.
    const int error = ::fstat(fd, &st) != 0  ? errno
                      : S_ISDIR(st.st_mode)  ? EISDIR
                      : !S_ISREG(st.st_mode) ? kPlatformNotRegularError
                      : st.st_size < 0       ? EINVAL
                                             : 0;
    if (error)
    {
        ::close(fd);
        errno = error;
        return -1;
    }
    outSize = u64(st.st_size);
    return fd;
}

bool ReadPlatformFileWhole(int handle, void* data, u64 size)
{
    // A null buffer is accepted for size 0, which is what an empty vector may pass. The loop is
    // then skipped and the result is true.
    if (handle < 0 || (size && !data))
        return false;
    u8* at = static_cast<u8*>(data);
    while (size)
    {
        // Reads from the handle's current position. A request for 10 bytes may return 6, and the
        // next round asks for the remaining 4. A return of 0 means the file ended early, for
        // example because it shrank after its size was taken.
        const ssize_t n = ::read(handle, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= u64(n);
    }
    return true;
}

void ClosePlatformFileWhole(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

bool ReadPlatformFileBytes(const char* path, std::vector<u8>& out)
{
    out.clear();
    u64 size = 0;
    const int handle = OpenPlatformFileWhole(path, size);
    if (handle < 0)
        return false;
    // Files of 4 GiB and more are refused before any memory is reserved; 4294967295 bytes is the
    // largest size accepted.
    bool ok = size < (u64(1) << 32);
    if (ok)
    {
        out.resize(size_t(size));
        ok = ReadPlatformFileWhole(handle, out.data(), size);
    }
    const int error = ok ? 0 : size >= (u64(1) << 32) ? EFBIG : (errno ? errno : EIO);
    ClosePlatformFileWhole(handle);
    if (!ok)
    {
        // Drops a partly filled buffer, so a failed call leaves out empty.
        out.clear();
        errno = error;
    }
    return ok;
}

bool DeletePlatformFile(const char* path)
{
    return ValidPath(path) && ::unlink(path) == 0;
}

// ---- open streams

bool SeekPlatformFile(FILE* file, u64 position)
{
    // off_t is signed, so a position above INT64_MAX would turn negative in the cast.
    return file && position <= u64(INT64_MAX) && ::fseeko(file, off_t(position), SEEK_SET) == 0;
}

bool SeekPlatformFileToEnd(FILE* file)
{
    return file && ::fseeko(file, 0, SEEK_END) == 0;
}

bool TellPlatformFile(FILE* file, u64& outPosition)
{
    if (!file)
        return false;
    const off_t at = ::ftello(file);
    if (at < 0)
        return false;
    outPosition = u64(at);
    return true;
}

bool GetPlatformOpenFileSize(FILE* file, u64& outSize)
{
    if (!file)
        return false;
    struct stat st;
    if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode))
    {
        outSize = u64(st.st_size);
        return true;
    }
    // Other kinds of file are measured by seeking, which fails on streams that cannot seek, such
    // as pipes.
    const off_t at = ::ftello(file);
    if (at < 0 || ::fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t end = ::ftello(file);
    // The old position is restored before the end value is checked, so a failed ftello does not
    // leave the stream at its end. If restoring fails, no size is reported.
    const bool back = ::fseeko(file, at, SEEK_SET) == 0;
    if (end < 0 || !back)
        return false;
    outSize = u64(end);
    return true;
}
