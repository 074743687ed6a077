/*
 * Keeps the main thread's id and the headless flag in atomics and matches switches against the
 * argument list. The atomics use relaxed order, so setting one publishes no other data to its
 * readers.
 */
#include "app/Process.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<std::thread::id>& MainThreadSlot()
{
    // Built on the first call, so an initialiser in another source file can ask before this file's
    // own have run.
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
    // Every slot is rewritten, so a shorter list leaves no texts of a longer one behind.
    for (u32 i = 0; i < kMaxArgs; ++i)
        m_apArgs[i] = (i < m_uCount && argv && argv[i]) ? argv[i] : "";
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
        if (std::strncmp(arg, name, length) != 0)
            continue;
        // "-w=" accepts "-w=800"; "-log" accepts "-log" and "-log=2" but not "-logs". The prefix
        // matched in full, so arg[length] is at furthest the terminator.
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
