#include "platform/ProcessControl.h"

#include "platform/FileSystem.h"

#include "platform/Types.h"

#include <atomic>
#include <csignal>
#include <cstring>

namespace
{
std::atomic<qTStopSignalCallback> gOnStop{nullptr};
static_assert(std::atomic<qTStopSignalCallback>::is_always_lock_free, "the signal handler needs a lock-free pointer");

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
struct sigaction gPreviousActions[2];
bool gInstalled = false;

extern "C" void OnStopSignal(int)
{
    if (const qTStopSignalCallback onStop = gOnStop.load(std::memory_order_relaxed))
        onStop();
}
} // namespace

void InstallPlatformStopHandlers(qTStopSignalCallback onStop)
{
    gOnStop.store(onStop, std::memory_order_relaxed);
    // A file-size limit then fails a write (reported by the writer) instead of ending the program.
    IgnorePlatformFileSizeSignal();
    if (gInstalled)
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (u32 i = 0; i < 2; ++i)
        sigaction(kStopSignals[i], &action, &gPreviousActions[i]);
    gInstalled = true;
}

void RestorePlatformStopHandlers()
{
    if (!gInstalled)
        return;
    for (u32 i = 0; i < 2; ++i)
        sigaction(kStopSignals[i], &gPreviousActions[i], nullptr);
    gInstalled = false;
}

bool ArePlatformStopHandlersInstalled()
{
    return gInstalled;
}

void RaisePlatformDebugTrap()
{
    std::raise(SIGTRAP);
}

void RaisePlatformArithmeticFault()
{
    std::raise(SIGFPE);
}
