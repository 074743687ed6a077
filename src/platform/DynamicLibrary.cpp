/*
 * Loads shared libraries by absolute path or bare name and keeps the text of the latest failure.
 * SetPlatformLibraryFolder stores a folder that later loads of bare names try first. Both the
 * folder and the error text are plain globals with no locking.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

namespace
{
std::string gLibraryFolder;
std::string gError;

void* Open(const std::string& path)
{
    // RTLD_NOW resolves all functions here, so a missing symbol fails the load instead of a later
    // call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* text = dlerror();
        gError = text ? text : path + ": cannot be loaded";
    }
    return handle;
}
} // namespace

qEPlatformLibraryResult LoadPlatformLibrary(const char* name, void*& outHandle)
{
    outHandle = nullptr;
    if (!name || !*name)
    {
        gError = "no library name";
        return qEPlatformLibraryResult::NotFound;
    }
    if (std::strchr(name, '/'))
    {
        if (name[0] != '/')
        {
            gError = std::string(name) + ": a library path must be absolute";
            return qEPlatformLibraryResult::Refused;
        }
        outHandle = Open(name);
    }
    else
    {
        if (!gLibraryFolder.empty())
        {
            struct stat info{};
            const std::string inFolder = gLibraryFolder + "/" + name;
            // Only a regular file is tried here; otherwise, or when it fails to load, the bare
            // name goes to the loader's own search.
            if (stat(inFolder.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                outHandle = Open(inFolder);
        }
        if (!outHandle)
            outHandle = Open(name);
    }
    return outHandle ? qEPlatformLibraryResult::Loaded : qEPlatformLibraryResult::NotFound;
}

void FreePlatformLibrary(void* handle)
{
    if (handle)
        dlclose(handle);
}

std::string GetPlatformLibraryError()
{
    return gError;
}

bool SetPlatformLibraryFolder(const char* folder)
{
    if (!folder || !*folder)
    {
        gLibraryFolder.clear();
        return true;
    }
    struct stat info{};
    if (folder[0] != '/' || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    gLibraryFolder = folder;
    // "/opt/libs//" is stored as "/opt/libs", while a lone "/" is kept.
    while (gLibraryFolder.size() > 1 && gLibraryFolder.back() == '/')
        gLibraryFolder.pop_back();
    return true;
}
