// Process-wide facts of the application shell: the main thread, the command-line argument list,
// the headless flag ("-cmdline": no message boxes, no cursor clipping), the application name, the
// engine settings path, the process priority and the stop request that SIGINT and SIGTERM raise.
#pragma once

#include "kernel/containers/Singleton.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

#include <thread>

// The main thread is the one that ran static initialisation, unless SetMainThreadId says otherwise.
bool IsMainThread();
std::thread::id GetMainThreadId();
void SetMainThreadId(std::thread::id id);

// The application's argument list: a count and twelve argument texts, each "" until set.
// Constructing it publishes it as the current list; destroying it withdraws it. The texts are
// not copied: they must outlive the list.
struct qSApplicationArgs : public qCTSingleton<qSApplicationArgs>
{
    static constexpr u32 kMaxArgs = 12;

    u32 m_uCount = 0;
    const char* m_apArgs[kMaxArgs];

    qSApplicationArgs();
    qSApplicationArgs(const qSApplicationArgs&) = delete;
    qSApplicationArgs& operator=(const qSApplicationArgs&) = delete;

    // Copies at most twelve argument pointers; null arguments read as "". Each argument left out
    // is logged by name.
    void Set(u32 argc, const char* const* argv);
    // The argument at index, "" beyond the count.
    const char* GetArgument(u32 index) const;
};

// True when some argument begins with name and either name ends with "=" or the argument ends
// right after name or continues there with "=". A null list holds no switch.
bool HasCommandLineSwitch(const qSApplicationArgs* args, const char* name);

// Run modes: developer ("-dev") or demo ("-demo", the initial mode).
enum : u32
{
    qRunModeDeveloper = 0,
    qRunModeDemo = 1,
};

u32 GetRunMode();
void SetRunMode(u32 mode);

bool IsHeadless();
void SetHeadless(bool headless);

// Stops the program at once: a programming error that must not go unnoticed.
[[noreturn]] void qDebugTrap();

// The exit status of ExitNow. Exit statuses keep 8 bits here, so a larger code would be read
// modulo 256 anyway: 232 is what 1000, the code other systems end with, reads as, and the status
// of the fatal assertion path too. It stays clear of 0, 1, 2, the shells' 126 and 127 and the
// 128 + signal statuses of the common signals.
inline constexpr i32 kExitNowStatus = 232;
// Ends the process at once with kExitNowStatus: buffered output is flushed, nothing else runs (no
// stop hooks, no destructors).
[[noreturn]] void ExitNow();

// The application name: "Lumeth application" by default and for an empty name. A shared literal
// is kept without a copy; any other name is copied, cut to 64 bytes at a character boundary.
void SetApplicationName(const qCTStringRef<>& name);
const qCTStringRef<>& GetApplicationName();
inline constexpr u32 kMaxApplicationNameLength = 64;

// The path of "EngineSettings.ini" once start-up has built it; empty before.
void SetEngineSettingsPath(const qCTStringRef<>& path);
const qCTString<>& GetEngineSettingsPath();
bool HasNoSettingsPath();

// Raises the scheduling priority of the calling process a little; without the privilege to do
// so the priority is left as it is. True when the priority is now at least that high.
bool RaiseProcessPriority();

// The stop request: set by SIGINT and SIGTERM once the handlers are installed (the program then
// ends as when its main window closes), or by RequestProcessStop.
void RequestProcessStop();
bool IsProcessStopRequested();
// Clears the request and installs the handlers (the previous ones are kept for the restore).
void InstallStopSignalHandlers();
// Puts the previous handlers back; nothing when none are installed.
void RestoreStopSignalHandlers();
