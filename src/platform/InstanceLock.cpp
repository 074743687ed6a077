#include "platform/InstanceLock.h"

#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr size_t kMaxNameLength = 200;

bool GetLockFolder(std::string& out)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
    {
        out = runtime;
        out += '/';
        return true;
    }
    return GetPlatformPrivateTempFolder("qProject-", nullptr, out);
}
} // namespace

i32 AcquirePlatformInstanceLock(const char* name)
{
    if (!name || !*name || std::strlen(name) > kMaxNameLength || std::strchr(name, '/'))
        return EINVAL;
    std::string path;
    if (!GetLockFolder(path))
        return errno ? errno : EACCES;
    path += name;
    path += ".lock";
    // Never follows a link someone put in the lock's place.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    // flock locks belong to the open file, so a second open in this process is refused too.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const i32 error = errno;
        close(fd);
        return error;
    }
    // Kept open (and locked) until the process ends.
    return 0;
}
