// Shared libraries loaded at run time (dlopen). A bare name (no "/") is looked for in the library
// folder set here first, then where the system's loader looks (never the working folder); a path
// must be absolute.
#pragma once

#include <string>

enum class qEPlatformLibraryResult
{
    Loaded,
    NotFound,   // or not loadable: the loader's text tells why
    Refused,    // a relative path: what it names would depend on the working folder
};

// The handle stays valid until FreePlatformLibrary.
qEPlatformLibraryResult LoadPlatformLibrary(const char* name, void*& outHandle);
// Null is ignored.
void FreePlatformLibrary(void* handle);
// The loader's text of the last failure.
std::string GetPlatformLibraryError();
// The folder bare names are looked for in first (absolute; empty: none). False for a relative
// folder or one that does not exist.
bool SetPlatformLibraryFolder(const char* folder);
