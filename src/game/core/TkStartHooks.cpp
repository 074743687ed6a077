/*
 * Hooks the game's set-up into the engine's start and stop sequence. Each hook is a plain function
 * called with start true or false; it passes that to Announce, which logs it, and those with work
 * to do act only on a start. Nothing set up here is undone at stop. The qSInitHook objects below
 * tie the functions to their priorities, and two flags record that certain hooks have run.
 */
#include "game/core/TkStartHooks.h"

#include "audio_video/fmod/FModModule.h"
#include "game/player/TkPhysicLayers.h"
#include "game_framework/navigation/DetourFlags.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "render/DebugDrawFlags.h"

namespace
{
// Both flags are set at start and not cleared at stop: they tell that the start has run, not that
// the game is still running.
bool s_bStudioHookStarted = false;
bool s_bLastHookStarted = false;

// Hands start back so that a hook can log and test it in one expression.
bool Announce(u32 priority, bool start, const char* what)
{
    if (start)
        qLogInfo("Game: start hook %u: %s", priority, what);
    else
        qLogInfo("Game: stop hook %u", priority);
    return start;
}

void FirstHook(bool start)
{
    Announce(20001, start, "nothing");
}

// No credentials are built in: the engine's own hook of this priority hands the store empty ones,
// which the offline local store needs no more than.
void StoreCredentialsHook(bool start)
{
    Announce(9999, start, "store credentials (none built in)");
}

void StoreSideHook(bool start)
{
    Announce(3001, start, "nothing");
}

// Also the navigation flag sets' serialisation hook: the game stores one more i32 with them.
void NavigationTestHook(bool start)
{
    if (Announce(3000, start, "extra navigation test"))
    {
        qCDetourFlagsMgr::GetInstance().SetExtraTest(&qSTkStartHooks::IsNavigationObjectUsable);
        qCDetourFlagsMgr::GetInstance().SetSerializeHook(&qSTkStartHooks::SerializeDetourFlagsExtra);
    }
}

// Before the engine starts its modules: the audio module builds the event system the game's bank
// set loads into.
void StudioFlagHook(bool start)
{
    if (!Announce(3000, start, "sound event system"))
        return;
    // Set ahead of the call, so the flag records that the hook ran even when there is no audio
    // module to enable.
    s_bStudioHookStarted = true;
    qSTkStartHooks::EnableStudioAudio();
}

void DetourFlagNamesHook(bool start)
{
    if (!Announce(1750, start, "Detour flag names"))
        return;
    qCDetourFlagsMgr& flags = qCDetourFlagsMgr::GetInstance();
    // The position is the flag's number: 0 for Hero, 1 for Enemies, 2 for Forbidden for everybody.
    // Reordering the names gives existing flag numbers another meaning.
    const char* const names[3] = {"Hero", "Enemies", "Forbidden for everybody"};
    for (u32 i = 0; i < 3; ++i)
    {
        flags.SetFlagName(i, names[i]);
        flags.SetFlagUsed(i, true);
    }
}

void DebugDrawFlagHook(bool start)
{
    if (!Announce(1750, start, "debug-draw flag Activable/Activator"))
        return;
    if (qCDebugDrawFlagsMgr* flags = qCDebugDrawFlagsMgr::GetInstance())
        flags->RegisterFlag(qSTkStartHooks::kActivatorDebugFlagId, "Activable/Activator"_qs,
                            "Editor\\Icon\\icon_power_green_32.png"_qs);
}

void PhysicLayersHook(bool start)
{
    if (Announce(1750, start, "physic layers and flags"))
        qSTkPhysicLayers::DefineGamePhysicLayersAndFlags();
}

void LastHook(bool start)
{
    if (Announce(0, start, "last flag"))
        s_bLastHookStarted = true;
}

// Registration order decides between equal priorities.
qSInitHook gFirstHook(&FirstHook, 20001);
qSInitHook gStoreCredentialsHook(&StoreCredentialsHook, 9999);
qSInitHook gStoreSideHook(&StoreSideHook, 3001);
// Within this file static objects are built in order of definition, so at 3000 the navigation test
// registers before the sound event system, and at 1750 the flag names come before the debug-draw
// flag and the physic layers. Keep each priority equal to the number its function passes to
// Announce, or the log misreports it.
qSInitHook gNavigationTestHook(&NavigationTestHook, 3000);
qSInitHook gStudioFlagHook(&StudioFlagHook, 3000);
qSInitHook gDetourFlagNamesHook(&DetourFlagNamesHook, 1750);
qSInitHook gDebugDrawFlagHook(&DebugDrawFlagHook, 1750);
qSInitHook gPhysicLayersHook(&PhysicLayersHook, 1750);
qSInitHook gLastHook(&LastHook, 0);
} // namespace

bool qSTkStartHooks::SerializeDetourFlagsExtra(qISerializer& s, qCDetourFlagSet&, u32)
{
    // The flag set itself is untouched, but the call must be made both when writing and when
    // reading: without it, whatever follows would be read one i32 out of step.
    i32 spare = 0;
    return s.SerializeInt(spare, nullptr);
}

bool qSTkStartHooks::IsNavigationObjectUsable(const qIDetourUsability& object)
{
    // Exactly 1 counts as usable; any other answer, non-zero ones included, does not.
    return object.QueryUsability() == 1;
}

void qSTkStartHooks::EnableStudioAudio()
{
    if (qCFModModule* module = qCFModModule::GetInstance())
        module->EnableStudio();
}

bool qSTkStartHooks::HasStudioHookStarted()
{
    return s_bStudioHookStarted;
}

bool qSTkStartHooks::HasLastHookStarted()
{
    return s_bLastHookStarted;
}
