/*
 * Works out the per-user data, config and cache folders, creates folder chains and reduces a
 * folder to one spelling. The three getters each hand GetBase a variable and a fallback; GetBase
 * takes the variable's value if UsableFolder accepts it, else appends the fallback to what GetHome
 * finds. The lookups write their output string only on success and create nothing, so a caller
 * still has to make the folder.
 */
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// An absolute path that is more than the root itself; the trailing slashes are cut.
bool UsableFolder(const char* value, std::string& out)
{
    if (!value || value[0] != '/')
        return false;
    std::string folder(value);
    // "/data//" becomes "/data", while "///" shrinks to "/" and is refused below.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == "/")
        return false;
    out = folder;
    return true;
}

bool GetHome(std::string& out)
{
    if (UsableFolder(std::getenv("HOME"), out))
        return true;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    // pw_dir points into the local buffer, so it must be copied out before this returns.
    return UsableFolder(found->pw_dir, out);
}

bool GetBase(const char* variable, const char* fallback, std::string& out)
{
    if (UsableFolder(std::getenv(variable), out))
        return true;
    std::string home;
    if (!GetHome(home))
        return false;
    out = home + fallback;
    return true;
}
} // namespace

bool GetPlatformDataHome(std::string& out)
{
    return GetBase("XDG_DATA_HOME", "/.local/share", out);
}

bool GetPlatformConfigHome(std::string& out)
{
    return GetBase("XDG_CONFIG_HOME", "/.config", out);
}

bool GetPlatformCacheHome(std::string& out)
{
    return GetBase("XDG_CACHE_HOME", "/.cache", out);
}

bool CreatePlatformUserFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return false;
    // Parents come first: "/a/b" makes "/a", then "/a/b", where at is npos and substr takes the
    // whole path.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1))
    {
        const std::string part = folder.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            break;
    }
    struct stat st;
    // EEXIST is also what mkdir reports for a plain file in that place, so the final check
    // decides.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetPlatformFolderIdentity(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return folder;
    // The part that exists is resolved (links, "." and ".."); the names below it that do not exist
    // yet follow as written, so that the answer stays the same once they are made.
    std::vector<std::string> missing;
    std::string existing = folder;
    for (;;)
    {
        while (existing.size() > 1 && existing.back() == '/')
            existing.pop_back();
        if (char* real = ::realpath(existing.c_str(), nullptr))
        {
            std::string out(real);
            std::free(real);
            // Names were collected from the end of the path, so they are put back in reverse. With
            // only "/a" existing, "/a/new/../b" grows to "/a/new", falls back to "/a" and ends as
            // "/a/b".
            for (auto name = missing.rbegin(); name != missing.rend(); ++name)
            {
                if (name->empty() || *name == ".")
                    continue;
                if (*name == "..")
                {
                    const size_t slash = out.rfind('/');
                    // The parent of "/a" is "/", and ".." at the root stays there.
                    out.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
                    continue;
                }
                if (out.back() != '/')
                    out += '/';
                out += *name;
            }
            return out;
        }
        const size_t slash = existing.rfind('/');
        // This reads the errno realpath left, so no call that may change it can go between. Only a
        // missing name moves the search up a level; other failures return the input as given.
        if (errno != ENOENT || slash == std::string::npos || existing.size() <= 1)
            return folder;
        missing.push_back(existing.substr(slash + 1));
        existing.resize(slash == 0 ? 1 : slash);
    }
}
