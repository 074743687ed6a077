// The engine's temporary folder: one per user under $TMPDIR (or /tmp), mode 0700, refused when
// someone else owns it, when it is a link, or when others may write into it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/files/File.h"
#include "kernel/files/Path.h"

namespace
{
bool PrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string TempFolderPosix()
{
    const char* base = std::getenv("TMPDIR");
    // Engine paths use the backslash as separator, so a folder name holding one cannot be used.
    std::string folder = base && base[0] == '/' && !std::strchr(base, '\\') ? base : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.back() != '/')
        folder += '/';
    folder += "qProject-" + std::to_string(unsigned(::geteuid()));
    if (!PrivateFolder(folder))
        return std::string();
    return folder + '/';
}
} // namespace

qCTString<qChar> GetTempFolder()
{
    return FromPosixPath(TempFolderPosix().c_str());
}

qCTString<qChar> MakeTempFileName()
{
    std::string name = TempFolderPosix();
    if (name.empty())
        return qCTString<qChar>();
    name += "tmpXXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return qCTString<qChar>();
    ::close(fd);
    return FromPosixPath(name.c_str());
}
