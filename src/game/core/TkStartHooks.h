// The game's start hooks, registered at static initialisation into the engine's priority-ordered
// hook list: store credentials (9999), the extra navigation test and the sound event system's flag
// of the audio module (3000 each), the Detour flag names, the "Activable/Activator" debug-draw flag
// and the physic layers and flags (1750 each), and three that act on nothing the engine reads
// (20001, 3001, 0). Every hook logs "Game: start hook N: ..."
// at start and "Game: stop hook N" at stop, so a run's log shows their order.
#pragma once

#include "platform/Types.h"

struct qSTkStartHooks
{
    static constexpr u32 kActivatorDebugFlagId = 0x13B22D8Cu;
    static constexpr u32 kHookCount = 9;

    // The extra navigation test: the object answers 1 to its usability query.
    static bool IsNavigationObjectUsable(const class qIDetourUsability& object);
    // The game's navigation flag sets carry one more i32 (written as 0, ignored when read).
    static bool SerializeDetourFlagsExtra(class qISerializer& s, class qCDetourFlagSet& flags, u32 version);
    // The audio module starts with its event system (before the engine starts its modules).
    static void EnableStudioAudio();
    // Whether the second hook of priority 3000 and the hook of 0 ran their start.
    static bool HasStudioHookStarted();
    static bool HasLastHookStarted();
};
