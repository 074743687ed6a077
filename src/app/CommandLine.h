// The command line: queries over the application's argument list and the start procedure that
// reads the shell's own switches, then runs the start pass of the start and stop hooks.
#pragma once

#include "platform/Types.h"
#include "kernel/system/Process.h"
#include "kernel/containers/Vector.h"
// The profile is a switch of the command line too; its users reach it from here.
#include "app/PerformanceProfile.h"

struct qSApplicationArgs;
struct qSInitHook;

// The text after prefix in the first argument that begins with it (case-sensitive); null when
// none does or the list is null.
const char* FindArgumentValue(const qSApplicationArgs* args, const char* prefix);
// The argument at index; "" beyond the stored arguments or for a null list.
const char* GetArgument(const qSApplicationArgs* args, u32 index);

// The first argument that begins with name decides: the bare name gives true, name followed by
// "=" gives false when the value starts with 'N' or 'n' and true otherwise; an argument that
// continues name with any other character is passed over. No deciding argument: defaultValue.
bool GetCommandLineBool(const qSApplicationArgs* args, const char* name, bool defaultValue);

// Appends, for every argument that begins with name, a pointer to the text after name inside it.
void CollectCommandLineValues(const qSApplicationArgs* args, const char* name, qCTVector<const char*>& out);

// The main thread's processor mask asked for by "-tam=" (first one only: a decimal value from 1 to
// 4294967295, anything else gives 1) and "-pt=" (mask 1, winning over "-tam="). False when neither
// is given: the affinity is then left alone.
bool GetMainThreadAffinityMask(const qSApplicationArgs* args, u32& mask);
// The "-tam=" value rule alone.
u32 ParseAffinityMask(const char* text);

// Decimal seconds separated by commas ("2.5,3,4.25"), each finite, at least 0 and above the one
// before. False, with out emptied, for anything else (a null or empty text too).
bool ParseSecondsList(const char* text, qCTVector<f64>& out);

// "-fixedframetime=<seconds>": every frame then advances the game by exactly this step, whatever
// the clock says, so a run goes through the same game times at any frame rate. The step, rounded
// to the microsecond, must lie above 0 and at most maxMicroseconds; a refused value is logged as
// an error naming the switch. False when the switch is absent or refused.
bool GetFixedFrameTimeSwitch(const qSApplicationArgs* args, i64 maxMicroseconds, i64& microseconds);
// "-framedelay=<seconds>": every frame then sleeps this long more, so a test sees the program as a
// slow machine runs it (the game follows the clock, unlike a fixed step). Same value rule as
// "-fixedframetime=", at most two seconds; false when absent or refused (logged).
bool GetFrameDelaySwitch(const qSApplicationArgs* args, i64& microseconds);
// "-lowfps=<frames a second>": the run is paced as the "Render" section's "SimulateLowFps" and
// "LowFPS" pace it, whatever the settings file says, so that a test's window takes no more of the
// processors than its checks need. A whole number from 1 to 1000; false when absent or refused
// (logged).
bool GetLowFpsSwitch(const qSApplicationArgs* args, u32& framesPerSecond);

// Logs each kept argument that is no switch of the program's (by its name, or by its name before
// "=" or its value); the count logged. Those past the kept slots are logged as they are left out.
u32 ReportUnreadArguments(const qSApplicationArgs* args);

// Steps before the hooks: run mode, headless flag, main-thread affinity.
void ReadProcessSwitches(const qSApplicationArgs* args);
// The developers' crash switch "-crash": ends the program as an arithmetic fault would.
void RunCrashSwitch(const qSApplicationArgs* args);

// The start procedure, run once by the application's Init: reads the switches of the current
// argument list, installs the stop-signal handlers, sorts the start and stop hooks, runs their
// start pass, then the crash switch.
void ParseCommandLine();

// A run without frames: the start procedure, then the callback (when set) with its user data,
// then the stop pass. Returns the callback's result, 0 without one.
struct qSCommandLineCallback
{
    u32 (*m_pCallback)(void* user) = nullptr;
    void* m_pUser = nullptr;
};
u32 RunWithCommandLine(const qSCommandLineCallback& callback);

// Conveniences over the start and stop hooks.
u32 RunInitHooksPass(bool start);
u32 StopInitHooks();
// Calls the hook's callback with start when its started flag differs and records the flag.
// False (nothing called) for a hook without a callback.
bool RunInitHook(qSInitHook* hook, bool start);
