#include "platform/FileSystem.h"

// Whole-file writing: the atomic replacement, and the file copy and move built on it. The one
// write loop of the platform layer lives here.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>

#include "platform/Clock.h"

namespace
{
// Writes every byte: short writes are continued and interrupted ones repeated.
bool WriteAll(int fd, const void* data, u64 size)
{
    const u8* at = static_cast<const u8*>(data);
    while (size)
    {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        at += n;
        size -= u64(n);
    }
    return true;
}

bool SyncFd(int fd)
{
    for (;;)
    {
        if (::fsync(fd) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// A rename that never replaces, for file systems that cannot refuse a replacement themselves: a
// hard link can. Regular files only.
bool RenameNoReplaceByLink(const char* from, const char* to)
{
    struct stat st;
    if (::lstat(from, &st) != 0 || !S_ISREG(st.st_mode) || ::link(from, to) != 0)
        return false;
    if (::unlink(from) == 0)
        return true;
    ::unlink(to);
    return false;
}

bool RenameNoReplace(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    return (errno == EINVAL || errno == ENOSYS) && RenameNoReplaceByLink(from, to);
}

// The folder part of a path, with its trailing slash ("" for a bare name).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A new content for a file, written beside it under a unique name until it is committed.
struct qSReplacement
{
    std::string m_sTarget;
    std::string m_sTemp;
    int m_iFd = -1;
};

void Abandon(qSReplacement& r)
{
    if (r.m_iFd >= 0)
        ::close(r.m_iFd);
    r.m_iFd = -1;
    if (!r.m_sTemp.empty())
        ::unlink(r.m_sTemp.c_str());
    r.m_sTemp.clear();
}

// Opens the temporary file for path. A link is followed to the file it names. An existing target
// must be a regular file the caller may write; the new file takes its permission bits.
bool Begin(const char* path, qSReplacement& r)
{
    if (!path || !*path)
        return false;
    r.m_sTarget = path;
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode))
    {
        // Replace what the link points at, not the link.
        char* real = ::realpath(path, nullptr);
        if (!real)
            return false;
        r.m_sTarget = real;
        std::free(real);
    }
    const bool exists = ::stat(r.m_sTarget.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, r.m_sTarget.c_str(), W_OK, AT_EACCESS) != 0))
        return false;

    // The temporary name: the target's name (cut so that the whole stays within the usual limit of
    // 255 bytes, at a character boundary) followed by "~" and a suffix unique to this call.
    const std::string folder = FolderOf(r.m_sTarget);
    std::string name = r.m_sTarget.substr(folder.size());
    constexpr size_t kNameKept = 200;
    if (name.size() > kNameKept)
    {
        size_t cut = kNameKept;
        while (cut > 0 && (u8(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    static std::atomic<u32> s_uCounter{0};
    for (u32 attempt = 0; attempt < 64; ++attempt)
    {
        const u64 ticks = u64(GetWallClockMicroseconds());
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, "~%x.%x.%" PRIx64, unsigned(::getpid()), unsigned(++s_uCounter), ticks);
        r.m_sTemp = folder + name + suffix;
        r.m_iFd = ::open(r.m_sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (r.m_iFd >= 0)
            break;
        const int error = errno;
        r.m_sTemp.clear();
        if (error != EEXIST)
            return false;
    }
    if (r.m_iFd < 0)
        return false;
    if (exists && ::fchmod(r.m_iFd, st.st_mode & 07777) != 0)
    {
        Abandon(r);
        return false;
    }
    return true;
}

// Syncs and closes the temporary file and renames it into the target's place (without replace:
// only when there is no target), then syncs the folder. On failure the temporary file is removed.
bool Commit(qSReplacement& r, bool replace)
{
    bool ok = SyncFd(r.m_iFd);
    ok = ::close(r.m_iFd) == 0 && ok;
    r.m_iFd = -1;
    if (ok)
        ok = replace ? ::rename(r.m_sTemp.c_str(), r.m_sTarget.c_str()) == 0
                     : RenameNoReplace(r.m_sTemp.c_str(), r.m_sTarget.c_str());
    if (!ok)
    {
        Abandon(r);
        return false;
    }
    r.m_sTemp.clear();
    // Make the rename itself durable; the file is already complete either way.
    const std::string folder = FolderOf(r.m_sTarget);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        SyncFd(dir);
        ::close(dir);
    }
    return true;
}
} // namespace

bool ReplaceFileAtomically(const char* path, const void* data, u64 size)
{
    if (size && !data)
        return false;
    qSReplacement r;
    if (!Begin(path, r))
        return false;
    if (!WriteAll(r.m_iFd, data, size))
    {
        Abandon(r);
        return false;
    }
    return Commit(r, true);
}

bool CopyPlatformFile(const char* from, const char* to, bool overwrite)
{
    if (!from || !*from || !to || !*to)
        return false;
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    struct stat target;
    // Copying a file onto itself would lose it; without overwrite any entry in the way (even a
    // dangling link) refuses the copy.
    const bool refused = ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) ||
                         (::stat(to, &target) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino) ||
                         (!overwrite && ::lstat(to, &target) == 0);
    qSReplacement r;
    if (refused || !Begin(to, r))
    {
        ::close(in);
        return false;
    }
    bool ok = ::fchmod(r.m_iFd, st.st_mode & 07777) == 0;
    u8 buffer[65536];
    while (ok)
    {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = n == 0;
            break;
        }
        ok = WriteAll(r.m_iFd, buffer, u64(n));
    }
    ::close(in);
    if (ok)
    {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::futimens(r.m_iFd, times) == 0;
    }
    if (!ok)
    {
        Abandon(r);
        return false;
    }
    return Commit(r, overwrite);
}

bool MovePlatformFile(const char* from, const char* to)
{
    if (!from || !*from || !to || !*to)
        return false;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    const int error = errno;
    struct stat st;
    if (::lstat(from, &st) != 0)
        return false;
    if (error == EINVAL || error == ENOSYS)
        return RenameNoReplaceByLink(from, to);
    if (error != EXDEV || !S_ISREG(st.st_mode))
        return false;
    if (!CopyPlatformFile(from, to, false))
        return false;
    if (::unlink(from) == 0)
        return true;
    ::unlink(to);
    return false;
}
