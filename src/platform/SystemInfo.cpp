#include "platform/SystemInfo.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <pwd.h>
#include <sched.h>
#include <unistd.h>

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

bool GetPlatformWorkingFolder(std::string& out)
{
    std::vector<char> buffer(256);
    for (;;)
    {
        if (::getcwd(buffer.data(), buffer.size()))
        {
            out.assign(buffer.data());
            return true;
        }
        if (errno != ERANGE || buffer.size() >= (1u << 20))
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

u64 GetPlatformPageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? u64(size) : 4096;
}

u64 GetPlatformPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? u64(pages) * u64(pageSize) : 0;
}

u32 GetPlatformProcessorCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return u32(count);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? u32(online) : 1;
}

const char* GetPlatformErrorText(i32 code, char (&buffer)[256])
{
    // The GNU strerror_r: the text is either in buffer or a static one.
    const char* text = strerror_r(code, buffer, sizeof(buffer));
    return text ? text : "";
}
