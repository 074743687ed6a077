#include "kernel/system/SingleInstance.h"

#include "kernel/system/Log.h"
#include "platform/InstanceLock.h"

#include <cerrno>

namespace
{
i32 gLastError = 0;
} // namespace

bool AcquireSingleInstance(const char* name)
{
    if (!name || !*name)
    {
        gLastError = 0;
        return true;
    }
    gLastError = AcquirePlatformInstanceLock(name);
    // Held elsewhere is the answer asked for; any other failure is the system's and worth a line.
    if (gLastError != 0 && gLastError != EWOULDBLOCK)
        qLogWarn("Single instance \"%s\": the lock cannot be taken (error %d)", name, gLastError);
    return gLastError != EWOULDBLOCK;
}

i32 GetSingleInstanceError()
{
    return gLastError;
}
