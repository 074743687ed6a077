#include "platform/FileSystem.h"

// The user's private temporary folder and the unique files made in it.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
// Made when missing; then it must be a real folder of the effective user that no one else may use.
bool PrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}
} // namespace

bool GetPlatformPrivateTempFolder(const char* prefix, const char* refusedChars, std::string& out)
{
    const char* base = std::getenv("TMPDIR");
    const bool usable = base && base[0] == '/' && !(refusedChars && std::strpbrk(base, refusedChars));
    std::string folder = usable ? base : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.back() != '/')
        folder += '/';
    folder += prefix ? prefix : "";
    folder += std::to_string(unsigned(::geteuid()));
    if (!PrivateFolder(folder))
        return false;
    out = folder + '/';
    return true;
}

bool CreatePlatformUniqueFile(const char* folder, const char* prefix, std::string& outPath)
{
    return CreatePlatformUniqueFile(folder, prefix, nullptr, outPath);
}

bool CreatePlatformUniqueFile(const char* folder, const char* prefix, const char* suffix, std::string& outPath)
{
    const std::string tail = suffix ? suffix : "";
    std::string name = folder ? folder : "";
    name += prefix ? prefix : "";
    name += "XXXXXX";
    name += tail;
    const int fd = ::mkstemps(name.data(), int(tail.size()));
    if (fd < 0)
        return false;
    ::close(fd);
    outPath = name;
    return true;
}
