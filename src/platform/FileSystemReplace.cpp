#include "platform/FileSystem.h"

// Whole-file writing: the atomic replacement, and the file copy and move built on it. The one
// write loop of the platform layer lives here.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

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

// Keeps errno: the caller may still ask why the replacement failed.
void Abandon(qSReplacement& r)
{
    const int error = errno;
    if (r.m_iFd >= 0)
        ::close(r.m_iFd);
    r.m_iFd = -1;
    if (!r.m_sTemp.empty())
        ::unlink(r.m_sTemp.c_str());
    r.m_sTemp.clear();
    errno = error;
}

// A hexadecimal number of at least one digit at text, up to end; false when anything else is there.
bool ParseHex(const char* text, const char* end, u64& out)
{
    out = 0;
    if (text == end || end - text > 16)
        return false;
    for (; text != end; ++text)
    {
        const char c = *text;
        const u64 digit = c >= '0' && c <= '9' ? u64(c - '0') : c >= 'a' && c <= 'f' ? u64(c - 'a' + 10) : 16;
        if (digit == 16)
            return false;
        out = out * 16 + digit;
    }
    return true;
}

// The process id of a temporary name "<name>~<pid>.<n>.<time>" (hexadecimal), 0 when entry is no
// such name.
pid_t TemporaryOwner(const char* entry, const std::string& name)
{
    if (std::strncmp(entry, name.c_str(), name.size()) != 0 || entry[name.size()] != '~')
        return 0;
    const char* at = entry + name.size() + 1;
    const char* dot1 = std::strchr(at, '.');
    const char* dot2 = dot1 ? std::strchr(dot1 + 1, '.') : nullptr;
    u64 pid = 0, counter = 0, ticks = 0;
    if (!dot2 || !ParseHex(at, dot1, pid) || !ParseHex(dot1 + 1, dot2, counter) ||
        !ParseHex(dot2 + 1, dot2 + std::strlen(dot2), ticks) || pid == 0 || pid > 0x7FFFFFFF)
        return 0;
    return pid_t(pid);
}

// Removes the temporary files that replacements of the same target left when their process was
// killed: those of a process that no longer runs. A running one's may still be committed.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir))
    {
        const pid_t owner = TemporaryOwner(entry->d_name, name);
        if (owner == 0 || owner == self || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder + entry->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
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
    if (exists && !S_ISREG(st.st_mode))
    {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (exists && ::faccessat(AT_FDCWD, r.m_sTarget.c_str(), W_OK, AT_EACCESS) != 0)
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
    IgnorePlatformFileSizeSignal();
    RemoveStaleTemporaries(folder, name);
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

qEPlatformCreateResult CreateFileAtomically(const char* path, const void* data, u64 size)
{
    struct stat st;
    if ((size && !data) || !path || !*path)
        return qEPlatformCreateResult::Failed;
    if (::lstat(path, &st) == 0)
        return qEPlatformCreateResult::Exists;
    qSReplacement r;
    if (!Begin(path, r))
        return qEPlatformCreateResult::Failed;
    if (!WriteAll(r.m_iFd, data, size))
    {
        Abandon(r);
        return qEPlatformCreateResult::Failed;
    }
    if (Commit(r, false))
        return qEPlatformCreateResult::Created;
    return errno == EEXIST ? qEPlatformCreateResult::Exists : qEPlatformCreateResult::Failed;
}

bool CopyPlatformFile(const char* from, const char* to, bool overwrite)
{
    if (!from || !*from || !to || !*to)
        return false;
    // A FIFO in place of the source must not stop the copy waiting for a writer.
    const int in = ::open(from, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

void IgnorePlatformFileSizeSignal()
{
    // Only the default (ending the process) is replaced: a handler someone installed stays.
    struct sigaction current;
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

bool qCPlatformFileReplacement::Begin(const char* path, const char* stdioMode)
{
    Abandon();
    qSReplacement r;
    if (!stdioMode || !::Begin(path, r))
        return false;
    m_pFile = ::fdopen(r.m_iFd, stdioMode);
    if (!m_pFile)
    {
        ::Abandon(r);
        return false;
    }
    m_sTarget = r.m_sTarget;
    m_sTemp = r.m_sTemp;
    return true;
}

bool qCPlatformFileReplacement::Commit()
{
    if (!m_pFile)
        return false;
    FILE* file = m_pFile;
    m_pFile = nullptr;
    // Any failed write (a full disk, a size limit) leaves the old file in place.
    bool ok = std::ferror(file) == 0 && std::fflush(file) == 0 && SyncFd(::fileno(file));
    qSReplacement r;
    r.m_sTarget = m_sTarget;
    r.m_sTemp = m_sTemp;
    r.m_iFd = ::dup(::fileno(file));
    ok = std::fclose(file) == 0 && ok && r.m_iFd >= 0;
    m_sTemp.clear();
    if (!ok)
    {
        ::Abandon(r);
        return false;
    }
    return ::Commit(r, true);
}

void qCPlatformFileReplacement::Abandon()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    if (!m_sTemp.empty())
        ::unlink(m_sTemp.c_str());
    m_sTemp.clear();
}
