/*
 * Holds the process-wide state that the rest of the program queries through small getters and
 * setters. The main thread id, the headless flag and the stop request are relaxed atomics: each
 * stands alone and publishes no other data, so no ordering is needed. The application name,
 * settings path and run mode are plain globals without locking. A stop request only sets a flag,
 * whether it comes from a signal or from RequestProcessStop; the program has to poll
 * IsProcessStopRequested to act on it.
 */
#include "kernel/system/Process.h"

#include "kernel/system/Log.h"

#include "platform/Crash.h"
#include "platform/ProcessControl.h"
#include "platform/Threads.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
// The id is a function-local static, so it is set on the first call, even one from another file's
// static initialiser. Later calls return the same slot.
std::atomic<std::thread::id>& MainThreadSlot()
{
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

// Touched during static initialisation so that the main thread is the one that ran it.
[[maybe_unused]] const bool gMainThreadRecorded = (MainThreadSlot(), true);

std::atomic<bool> gHeadless{false};
} // namespace

bool IsMainThread()
{
    return std::this_thread::get_id() == MainThreadSlot().load(std::memory_order_relaxed);
}

std::thread::id GetMainThreadId()
{
    return MainThreadSlot().load(std::memory_order_relaxed);
}

void SetMainThreadId(std::thread::id id)
{
    MainThreadSlot().store(id, std::memory_order_relaxed);
}

qSApplicationArgs::qSApplicationArgs()
{
    for (const char*& arg : m_apArgs)
        arg = "";
}

void qSApplicationArgs::Set(u32 argc, const char* const* argv)
{
    m_uCount = argc < kMaxArgs ? argc : kMaxArgs;
    // Every slot is rewritten, so a shorter second list leaves no old texts behind. With a null
    // argv the count still follows argc and all texts are "".
    for (u32 i = 0; i < kMaxArgs; ++i)
        m_apArgs[i] = (i < m_uCount && argv && argv[i]) ? argv[i] : "";
    // With argc 14, the count is 12 and arguments 12 and 13 are logged.
    for (u32 i = kMaxArgs; argv && i < argc; ++i)
        qLogWarn("Command line: argument %u \"%s\" is left out: only the first %u arguments are read", i,
                 argv[i] ? argv[i] : "", kMaxArgs - 1);
}

const char* qSApplicationArgs::GetArgument(u32 index) const
{
    return index < m_uCount ? m_apArgs[index] : "";
}

bool HasCommandLineSwitch(const qSApplicationArgs* args, const char* name)
{
    if (!args || !name)
        return false;
    const size_t length = std::strlen(name);
    const bool prefixSwitch = length > 0 && name[length - 1] == '=';
    for (u32 i = 0; i < args->m_uCount && i < qSApplicationArgs::kMaxArgs; ++i)
    {
        const char* arg = args->m_apArgs[i];
        // Equality over length characters also proves that arg is at least that long, so reading
        // arg[length] below stays within the string.
        if (std::strncmp(arg, name, length) != 0)
            continue;
        // "-dev" matches "-dev" and "-dev=1" but not "-developer"; "-map=" matches "-map=x"
        // whatever follows the sign.
        if (prefixSwitch || arg[length] == '\0' || arg[length] == '=')
            return true;
    }
    return false;
}

bool IsHeadless()
{
    return gHeadless.load(std::memory_order_relaxed);
}

void SetHeadless(bool headless)
{
    gHeadless.store(headless, std::memory_order_relaxed);
}

void qDebugTrap()
{
    RaisePlatformDebugTrap();
    // Reached only when the trap is ignored or a debugger lets the program go on.
    std::abort();
}

void ExitNow()
{
    EndPlatformProcessNow(kExitNowStatus);
}

namespace
{
constexpr qCTStringRef<> kDefaultApplicationName = "Lumeth application"_qs;

constinit char gApplicationNameBuffer[kMaxApplicationNameLength + 1] = {};
constinit qCTStringRef<> gApplicationName = kDefaultApplicationName;

constinit qCTString<> gEngineSettingsPath;
} // namespace

void SetApplicationName(const qCTStringRef<>& name)
{
    if (name.IsEmpty())
    {
        gApplicationName = kDefaultApplicationName;
        return;
    }
    if (name.IsShared())
    {
        gApplicationName = name;
        return;
    }
    // A longer name is cut, never inside a UTF-8 sequence.
    u32 length = name.GetLength();
    // The byte at length is the first one dropped. While it is a continuation byte (10xxxxxx), the
    // cut would split a character, so it moves back: a three-byte character at bytes 63 to 65
    // gives length 63.
    if (length > kMaxApplicationNameLength)
    {
        length = kMaxApplicationNameLength;
        while (length > 0 && (static_cast<u8>(name.GetData()[length]) & 0xC0) == 0x80)
            --length;
    }
    // The name passed in may itself point into this buffer, for instance when it came from
    // GetApplicationName, so the copy must allow overlap.
    std::memmove(gApplicationNameBuffer, name.GetData(), length);
    gApplicationNameBuffer[length] = '\0';
    gApplicationName = qCTStringRef<>(gApplicationNameBuffer, length);
}

const qCTStringRef<>& GetApplicationName()
{
    return gApplicationName;
}

void SetEngineSettingsPath(const qCTStringRef<>& path)
{
    gEngineSettingsPath.Assign(path);
}

const qCTString<>& GetEngineSettingsPath()
{
    return gEngineSettingsPath;
}

bool HasNoSettingsPath()
{
    return gEngineSettingsPath.IsEmpty();
}

bool RaiseProcessPriority()
{
    // A lower nice value means a higher priority: a process at -10 is left alone, one at 0 asks
    // for -5. If the current value cannot be read, the raise is still tried.
    constexpr i32 kRaisedNice = -5;
    i32 current = 0;
    if (GetPlatformThreadNice(0, current) && current <= kRaisedNice)
        return true; // already as high: never lower it
    // Without the privilege the program simply runs at its current priority.
    return SetPlatformThreadNice(0, kRaisedNice) == qEPlatformNiceResult::Applied;
}

namespace
{
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Runs inside the signal handler.
void OnStopSignal()
{
    gStopRequested.store(true, std::memory_order_relaxed);
}
} // namespace

void RequestProcessStop()
{
    gStopRequested.store(true, std::memory_order_relaxed);
}

bool IsProcessStopRequested()
{
    return gStopRequested.load(std::memory_order_relaxed);
}

void InstallStopSignalHandlers()
{
    // Cleared before the handlers go in, since clearing afterwards could erase a signal that had
    // just arrived. A RequestProcessStop made before this call is dropped.
    gStopRequested.store(false, std::memory_order_relaxed);
    InstallPlatformStopHandlers(&OnStopSignal);
}

void RestoreStopSignalHandlers()
{
    RestorePlatformStopHandlers();
}

namespace
{
u32 gRunMode = qRunModeDemo;
}

u32 GetRunMode()
{
    return gRunMode;
}

void SetRunMode(u32 mode)
{
    gRunMode = mode;
}
