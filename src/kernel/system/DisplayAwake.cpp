/*
 * One flag remembers whether the request stands, so the platform is told only on a change.
 * Requests are not counted: two KeepDisplayAwake calls and one AllowDisplaySleep leave the display
 * free to sleep.
 */
#include "kernel/system/DisplayAwake.h"

#include "platform/Display.h"

namespace
{
bool gDisplayKeptAwake = false;
} // namespace

void KeepDisplayAwake()
{
    if (gDisplayKeptAwake)
        return;
    gDisplayKeptAwake = true;
    SetPlatformDisplayAwake(true);
}

void AllowDisplaySleep()
{
    if (!gDisplayKeptAwake)
        return;
    gDisplayKeptAwake = false;
    SetPlatformDisplayAwake(false);
}

bool IsDisplayKeptAwake()
{
    return gDisplayKeptAwake;
}
