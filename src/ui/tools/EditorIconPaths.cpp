/*
 * Maps plain numbers to constant picture paths through switches, range tests and one table. The
 * returned pointers refer to string literals, so they stay valid for the whole run and callers
 * never free them.
 */
#include "ui/tools/EditorIconPaths.h"

const char* GetStoreIconPath(u32 store)
{
    switch (store)
    {
    case 0:
        return "Editor\\Icon\\icon_steam_32.png";
    case 1:
        return "Editor\\Icon\\gear.png";
    case 2:
        return "Editor\\Icon\\icon_Dovel_32.png";
    default:
        return "Editor\\Icon\\icon_Eos_32.png";
    }
}

const char* GetTargetIconPath(u32 target)
{
    // The tests rely on their ascending order: 4 fails the first and matches the second.
    if (target <= 3)
        return "Editor\\Icon\\win64-32.png";
    if (target <= 5)
        return "Editor\\Icon\\ps4-32.png";
    if (target <= 7)
        return "Editor\\Icon\\xOne-32.png";
    return "Editor\\Icon\\nSwitch-32.png";
}

const char* GetPlatformIconPath(u32 platform)
{
    // The position in the table is the platform number, so index 4 gives the ps4 picture.
    // Reordering entries would change the icons, while an appended one extends the accepted range
    // by itself.
    static const char* const kIcons[] = {
        "Editor\\Icon\\win32-32.png",   "Editor\\Icon\\win64-32.png",   "Editor\\Icon\\macOs-32.png",
        "Editor\\Icon\\linux-32.png",   "Editor\\Icon\\ps4-32.png",     "Editor\\Icon\\xOne-32.png",
        "Editor\\Icon\\nSwitch-32.png", "Editor\\Icon\\android-32.png", "Editor\\Icon\\iPhone-32.png",
        "Editor\\Icon\\ps5-32.png",     "Editor\\Icon\\xseries-32.png", "Editor\\Icon\\icon_winstore_32.png",
    };
    // Callers pass a platform; anything else must not read past the table.
    return platform < sizeof(kIcons) / sizeof(kIcons[0]) ? kIcons[platform] : "";
}

const char* GetSeverityIconPath(u32 severity)
{
    if (severity <= 2)
        return "Editor\\Icon\\icon_info_32.png";
    if (severity == 3)
        return "Editor\\Icon\\icon_warn_32.png";
    return "Editor\\Icon\\icon_error_32.png";
}
