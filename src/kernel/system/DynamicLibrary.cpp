/*
 * Turns engine library names into the form the platform loader takes and passes loading, freeing
 * and the search folder on to it. Names and folders share one conversion, so both may be written
 * with backslashes.
 */
#include "kernel/system/DynamicLibrary.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "platform/DynamicLibrary.h"

#include <cstring>
#include <string>

namespace
{
// Engine paths name folders with backslashes; a bare name stays as it is.
std::string ToLoaderName(const char* name)
{
    // Null becomes the empty string, so the text handed to the platform is never null;
    // SetLibrarySearchFolder needs this for a null folder.
    if (!name)
        return std::string();
    if (!std::strchr(name, '\\'))
        return name;
    return ToPosixPath(qCFilePath(name));
}
} // namespace

bool LoadDynamicLibrary(const char* name, void*& outHandle)
{
    const std::string loaderName = ToLoaderName(name);
    if (LoadPlatformLibrary(loaderName.c_str(), outHandle) == qEPlatformLibraryResult::Refused)
    {
        qLogWarn("Library \"%s\" not loaded: a relative path depends on the working folder", name);
        return false;
    }
    // Only a refusal is logged here; other failures show just as a null handle.
    return outHandle != nullptr;
}

void FreeDynamicLibrary(void* handle)
{
    FreePlatformLibrary(handle);
}

bool CanLoadLibrary(const char* name)
{
    void* handle = nullptr;
    return LoadDynamicLibrary(name, handle);
}

bool SetLibrarySearchFolder(const char* folder)
{
    return SetPlatformLibraryFolder(ToLoaderName(folder).c_str());
}

bool MakeProcessDpiAware()
{
    return false;
}
