/*
 * Reads, tests and changes environment variables, reporting an unset variable or an unusable name
 * as false.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <cstring>

bool GetPlatformEnvironment(const char* name, std::string& out)
{
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value)
        return false;
    out = value;
    return true;
}

bool HasPlatformDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool SetPlatformEnvironment(const char* name, const char* value)
{
    if (!name || !*name || std::strchr(name, '='))
        return false;
    // The 1 lets setenv replace an existing value; removing an unset variable also succeeds.
    return (value ? setenv(name, value, 1) : unsetenv(name)) == 0;
}
