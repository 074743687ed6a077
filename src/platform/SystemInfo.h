// Facts about the running program, its user and the machine, as the system gives them.
#pragma once

#include "platform/Types.h"

#include <string>

// The program file's absolute path ('/' separators); false when it cannot be read.
bool GetPlatformExecutablePath(std::string& out);
// The process's working folder ('/' separators, no trailing one but for the root); false when
// it cannot be read (removed, or longer than the system allows).
bool GetPlatformWorkingFolder(std::string& out);
// The login name of the effective user; false when the user database has no entry for it.
bool GetPlatformUserName(std::string& out);

// The size of a memory page in bytes (4096 when the system does not say).
u64 GetPlatformPageSize();
// The machine's physical memory in bytes; 0 when the system does not say.
u64 GetPlatformPhysicalMemory();
// Logical processors the calling thread may run on (at least 1).
u32 GetPlatformProcessorCount();

// The C library's text for an errno code, in buffer or a static text; never null.
const char* GetPlatformErrorText(i32 code, char (&buffer)[256]);
