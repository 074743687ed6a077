// Named locks that one process holds for its whole life: the first to take a name keeps it, every
// later attempt (from this process too) fails until the holder ends. A lock is a file
// "<name>.lock" in $XDG_RUNTIME_DIR (the user's own runtime folder), else in the user's private
// temporary folder, locked with flock.
#pragma once

#include "platform/Types.h"

// 0 when the lock was taken; otherwise the system's error code (EWOULDBLOCK: another holder has
// it; EINVAL: the name is empty, too long or holds "/").
i32 AcquirePlatformInstanceLock(const char* name);
