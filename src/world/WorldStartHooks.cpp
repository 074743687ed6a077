/*
 * Reads the scheduled effects' loop default from the engine's settings file at start-up. The hook
 * acts on the start call only, and only with a resource root to build the path from; it ignores
 * the result, so a failed read does not stop the start.
 */
#include "world/WorldStartHooks.h"

#include "app/Application.h"
#include "effects/scheduled/ScheduledVfx.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/StartHook.h"
#include "resources/ResourceDatabase.h"

#include <cstdio>

bool ReadScheduledVfxDefaultLoop(const qCTStringRef<qChar>& path)
{
    qCIniFile settings;
    if (path.IsEmpty() || !settings.Open(path))
        return false;
    qChar buffer[128];
    int value = 0;
    // Text after the number is ignored: "1x" reads as 1.
    if (!settings.GetString("ScheduledVfxSettings", "DefaultLoop", buffer, 128) || std::sscanf(buffer, "%d", &value) != 1)
        return false;
    SetScheduledVfxDefaultLoop(value != 0);
    return true;
}

namespace
{
void DefaultLoopHook(bool start)
{
    if (start && HasResourceRoot())
        ReadScheduledVfxDefaultLoop(BuildEngineSettingsPath(GetResourceRoot()));
}

// Kept for its place in the start order; it has nothing to do.
void WorldLateHook(bool) {}

qSInitHook gDefaultLoopHook(&DefaultLoopHook, 0);
qSInitHook gWorldLateHook(&WorldLateHook, 4001);
} // namespace
