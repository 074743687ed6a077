/*
 * Answers queries over the stored argument list and drives the start and stop of a run. The
 * switches that carry a number find their text through FindArgumentValue, so the first matching
 * argument decides, and a refused value is either replaced or logged. ParseCommandLine fixes the
 * start order, and RunWithCommandLine adds a callback and the stop pass around it. The two switch
 * tables serve only the report of unread arguments and are separate from the queries, so a new
 * switch has to be entered there as well or it is logged as ignored.
 */
#include "app/CommandLine.h"

#include "app/Thread.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"
#include "platform/ProcessControl.h"
#include "platform/Window.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// A null list counts as empty, which lets the loops below index the list without a null check of
// their own. The clamp keeps them inside the kept slots when the count is larger.
u32 ArgumentCount(const qSApplicationArgs* args)
{
    if (!args)
        return 0;
    return args->m_uCount < qSApplicationArgs::kMaxArgs ? args->m_uCount : qSApplicationArgs::kMaxArgs;
}

bool BeginsWith(const char* text, const char* prefix, size_t length)
{
    // A text shorter than the prefix differs at its terminator, so strncmp does not read past it.
    return text && std::strncmp(text, prefix, length) == 0;
}
} // namespace

const char* FindArgumentValue(const qSApplicationArgs* args, const char* prefix)
{
    if (!prefix)
        return nullptr;
    const size_t length = std::strlen(prefix);
    for (u32 i = 0; i < ArgumentCount(args); ++i)
    {
        // The result points into the argument and is no copy. With nothing after the prefix it is
        // an empty string, not null, so the switch still counts as given.
        if (BeginsWith(args->m_apArgs[i], prefix, length))
            return args->m_apArgs[i] + length;
    }
    return nullptr;
}

const char* GetArgument(const qSApplicationArgs* args, u32 index)
{
    return args ? args->GetArgument(index) : "";
}

bool GetCommandLineBool(const qSApplicationArgs* args, const char* name, bool defaultValue)
{
    if (!name)
        return defaultValue;
    const size_t length = std::strlen(name);
    for (u32 i = 0; i < ArgumentCount(args); ++i)
    {
        const char* arg = args->m_apArgs[i];
        if (!BeginsWith(arg, name, length))
            continue;
        if (arg[length] == '\0')
            return true;
        // Only the first letter of the value is looked at: "=No" gives false, while "=0", "=false"
        // and an empty value give true.
        if (arg[length] == '=')
            return arg[length + 1] != 'N' && arg[length + 1] != 'n';
    }
    return defaultValue;
}

void CollectCommandLineValues(const qSApplicationArgs* args, const char* name, qCTVector<const char*>& out)
{
    if (!name)
        return;
    const size_t length = std::strlen(name);
    for (u32 i = 0; i < ArgumentCount(args); ++i)
    {
        // The name is a bare prefix, so the separator belongs in it: "-ord=" takes "3" from
        // "-ord=3", where "-ord" would take "=3".
        if (BeginsWith(args->m_apArgs[i], name, length))
            out.Append(args->m_apArgs[i] + length);
    }
}

u32 ParseAffinityMask(const char* text)
{
    if (!text)
        return 1;
    // strtoull reports overflow through errno and does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // No digits leave end at text. "4294967296" parses but does not fit the mask, and "-3" wraps
    // to a huge value; both end as 1.
    if (end == text || errno == ERANGE || value < 1 || value > 0xFFFFFFFFull)
        return 1;
    return static_cast<u32>(value);
}

bool GetMainThreadAffinityMask(const qSApplicationArgs* args, u32& mask)
{
    bool given = false;
    if (const char* value = FindArgumentValue(args, "-tam="))
    {
        mask = ParseAffinityMask(value);
        given = true;
    }
    // Checked second so that it overrides the mask above. Its value is not read: "-pt=0" sets 1
    // too.
    if (FindArgumentValue(args, "-pt="))
    {
        mask = 1;
        given = true;
    }
    return given;
}

bool ParseSecondsList(const char* text, qCTVector<f64>& out)
{
    out.Clear();
    if (!text || !*text)
        return false;
    const char* at = text;
    for (;;)
    {
        // strtod would take blanks, signs, exponents, hexadecimal and "inf": plain decimals only.
        const char* digits = at;
        u32 points = 0;
        while (std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')
            points += *digits++ == '.';
        char* end = nullptr;
        const f64 value = points <= 1 ? std::strtod(at, &end) : 0.0;
        // The scan and strtod must stop at the same character. For "1e5" the scan stops at the "e"
        // but strtod takes the exponent, so the text is refused; a second point leaves end null,
        // which fails as well. The last condition refuses "2,2", since times must rise.
        if (end != digits || digits == at || !std::isfinite(value) ||
            (!out.IsEmpty() && value <= out[out.GetCount() - 1]))
            break;
        out.Append(value);
        if (*end == '\0')
            return true;
        if (*end != ',')
            break;
        // After a trailing comma the next round starts at the terminator, finds no digits and
        // refuses the list.
        at = end + 1;
    }
    // Values accepted before the bad one are dropped, so a failure leaves no partial list.
    out.Clear();
    return false;
}

namespace
{
// One step in seconds after prefix, rounded to the microsecond, above 0 and at most maxMicroseconds.
bool GetSecondsSwitch(const qSApplicationArgs* args, const char* prefix, i64 maxMicroseconds, i64& microseconds)
{
    const char* text = FindArgumentValue(args, prefix);
    if (!text)
        return false;
    qCTVector<f64> seconds;
    if (ParseSecondsList(text, seconds) && seconds.GetCount() == 1)
    {
        // Rounding comes before the range check: 0.0166667 becomes 16667, while 0.0000004 becomes
        // 0 and is refused.
        const i64 step = std::llround(seconds[0] * 1e6);
        if (step > 0 && step <= maxMicroseconds)
        {
            microseconds = step;
            return true;
        }
    }
    qLogError("%s%s is refused: give one step in seconds, above 0 and at most %g", prefix, text,
              f64(maxMicroseconds) * 1e-6);
    return false;
}
}

bool GetFixedFrameTimeSwitch(const qSApplicationArgs* args, i64 maxMicroseconds, i64& microseconds)
{
    return GetSecondsSwitch(args, "-fixedframetime=", maxMicroseconds, microseconds);
}

bool GetFrameDelaySwitch(const qSApplicationArgs* args, i64& microseconds)
{
    return GetSecondsSwitch(args, "-framedelay=", 2000000, microseconds);
}

bool GetLowFpsSwitch(const qSApplicationArgs* args, u32& framesPerSecond)
{
    const char* text = FindArgumentValue(args, "-lowfps=");
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    // strtol would skip blanks and accept a sign. Without a leading digit it is not called, end
    // stays null and the check below fails, for an empty text too.
    const long value = std::isdigit(static_cast<unsigned char>(text[0])) ? std::strtol(text, &end, 10) : 0;
    if (end && *end == '\0' && errno == 0 && value >= 1 && value <= 1000)
    {
        framesPerSecond = u32(value);
        return true;
    }
    qLogError("-lowfps=%s is refused: give a whole number of frames a second from 1 to 1000", text);
    return false;
}

void ReadProcessSwitches(const qSApplicationArgs* args)
{
    if (HasCommandLineSwitch(args, "-dev"))
        SetRunMode(qRunModeDeveloper);
    else if (HasCommandLineSwitch(args, "-demo"))
        SetRunMode(qRunModeDemo);

    // Set before IsHeadless is asked below.
    SetHeadless(HasCommandLineSwitch(args, "-cmdline"));
    // A headless run on a machine without a desktop still gets its (hidden) windows.
    if (IsHeadless())
        PreferOffscreenVideo();

    u32 mask = 0;
    // Best effort: a mask naming no usable processor is refused and changes nothing.
    if (GetMainThreadAffinityMask(args, mask))
        SetCurrentThreadAffinity(mask);
    // High-DPI awareness is the window layer's business here: nothing to ask the system for.
}

void RunCrashSwitch(const qSApplicationArgs* args)
{
    if (HasCommandLineSwitch(args, "-crash"))
        RaisePlatformArithmeticFault();
}

namespace
{
// Every switch the program reads: those that stand alone (or take "=" and a value), and those
// named by their prefix, a value after it.
constexpr const char* kSwitches[] = {
    "-assertfail", "-cmdline", "-crash", "-demo", "-dev", "-disablecookedvariants", "-disablehid", "-DoNotLoadNotCooked",
    "-enablecookedvariants", "-gputiming", "-loc", "-nosound", "-passtimes", "-skipmenus", "-usecache", "-UseCookEntries",
    "-usenocache", "-UseNoCookEntries", "-warnfail", "-windowed", "-withmenus"};
constexpr const char* kValueSwitches[] = {
    "-debugdraw=", "-ed=", "-fasttravel=", "-fixedframetime=", "-framedelay=", "-loc=", "-loc:", "-logtimeat=",
    "-lowfps=", "-ord=", "-override@", "-perfprof=", "-pt=", "-respawnat=", "-screenshotat=", "-screenshoton=", "-tam=", "-virtualpad=", "-withlevel="};

bool IsKnownArgument(const char* arg)
{
    for (const char* name : kSwitches)
    {
        // The name must end the argument or be followed by "=", so "-development" does not pass as
        // "-dev".
        const size_t length = std::strlen(name);
        if (std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '='))
            return true;
    }
    for (const char* prefix : kValueSwitches)
        if (std::strncmp(arg, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}
} // namespace

u32 ReportUnreadArguments(const qSApplicationArgs* args)
{
    if (!args)
        return 0;
    u32 logged = 0;
    // The first slot holds the program itself.
    for (u32 i = 1; i < ArgumentCount(args); ++i)
        if (!IsKnownArgument(args->m_apArgs[i]))
        {
            qLogWarn("Command line: \"%s\" is no switch this program reads; it is ignored", args->m_apArgs[i]);
            ++logged;
        }
    return logged;
}

void ParseCommandLine()
{
    // Comes before the start pass, so the hooks already find the run mode, headless flag and
    // affinity in place.
    ReadProcessSwitches(qSApplicationArgs::GetInstance());
    InstallStopSignalHandlers();
    SortInitHooks();
    RunInitHooks(true);
    // After the start pass, so that the crash filter is in place and the crash leaves its report.
    RunCrashSwitch(qSApplicationArgs::GetInstance());
    // "-assertfail" and "-warnfail" are accepted and change nothing.
    ReportUnreadArguments(qSApplicationArgs::GetInstance());
}

u32 RunWithCommandLine(const qSCommandLineCallback& callback)
{
    ParseCommandLine();
    u32 result = 0;
    if (callback.m_pCallback)
        result = callback.m_pCallback(callback.m_pUser);
    // The handlers are restored after the stop pass, so they stay installed while the stop hooks
    // run.
    RunInitHooks(false);
    RestoreStopSignalHandlers();
    return result;
}

u32 RunInitHooksPass(bool start)
{
    return RunInitHooks(start);
}

u32 StopInitHooks()
{
    return RunInitHooks(false);
}

bool RunInitHook(qSInitHook* hook, bool start)
{
    if (!hook || !hook->m_pCallback)
        return false;
    // A repeated start or stop calls nothing yet still returns true. The flag changes after the
    // callback, which therefore still sees the old state.
    if (hook->m_bStarted != start)
    {
        hook->m_pCallback(start);
        hook->m_bStarted = start;
    }
    return true;
}
