#include "platform/SystemInfo.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

bool GetPlatformExecutablePath(std::string& out)
{
    // readlink does not say whether it cut the path: grow until the answer leaves room.
    std::vector<char> buffer(256);
    for (;;)
    {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0)
            return false;
        if (size_t(n) < buffer.size())
        {
            out.assign(buffer.data(), size_t(n));
            return true;
        }
        if (buffer.size() >= (1u << 20))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

bool GetPlatformUserName(std::string& out)
{
    const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? size_t(hint) : 1024);
    for (;;)
    {
        passwd entry;
        passwd* found = nullptr;
        const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20))
        {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_name || !found->pw_name[0])
            return false;
        out = found->pw_name;
        return true;
    }
}
