// Shared libraries loaded at run time. A bare name is looked for in the library search folder
// first, then where the system's loader looks; a path (engine or POSIX form) must be absolute: a
// relative one is refused and reported, since what it names would depend on the working folder.
#pragma once

#include "platform/Types.h"

// False (null handle) when the library cannot be loaded.
bool LoadDynamicLibrary(const char* name, void*& outHandle);
// Null is ignored.
void FreeDynamicLibrary(void* handle);
// Loads the library and keeps it loaded; true when it loaded.
bool CanLoadLibrary(const char* name);
// The folder bare names are looked for in first; null or empty: none. False for a folder that
// does not exist or is relative.
bool SetLibrarySearchFolder(const char* folder);
// Windows are always sized in the desktop's own pixels here: there is no process switch to turn,
// so the answer is false.
bool MakeProcessDpiAware();
