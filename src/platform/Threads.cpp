#include "platform/Threads.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

static_assert(sizeof(pthread_t) <= sizeof(qTPlatformThread), "a thread handle must fit the platform handle");

namespace
{
pthread_t ToPthread(qTPlatformThread thread)
{
    pthread_t handle{};
    std::memcpy(&handle, &thread, sizeof(handle));
    return handle;
}

qTPlatformThread FromPthread(pthread_t handle)
{
    qTPlatformThread thread = 0;
    std::memcpy(&thread, &handle, sizeof(handle));
    return thread;
}
} // namespace

u64 GetPlatformThreadStackMinimum()
{
    return static_cast<u64>(PTHREAD_STACK_MIN);
}

bool StartPlatformThread(qTPlatformThread& out, u64 stackSize, qTPlatformThreadEntry entry, void* argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, static_cast<size_t>(stackSize));
    pthread_t handle{};
    const bool created = pthread_create(&handle, &attributes, entry, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (created)
        out = FromPthread(handle);
    return created;
}

bool JoinPlatformThread(qTPlatformThread thread)
{
    return pthread_join(ToPthread(thread), nullptr) == 0;
}

bool DetachPlatformThread(qTPlatformThread thread)
{
    return pthread_detach(ToPthread(thread)) == 0;
}

qTPlatformThread GetCurrentPlatformThread()
{
    return FromPthread(pthread_self());
}

u64 GetPlatformThreadId()
{
    return static_cast<u64>(gettid());
}

u32 CutPlatformThreadName(const char* name, u32 length, char (&out)[kPlatformThreadNameMax + 1])
{
    if (!name)
        length = 0;
    u32 kept = length < kPlatformThreadNameMax ? length : kPlatformThreadNameMax;
    if (kept < length)
    {
        // Never keep half of a UTF-8 sequence.
        while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
            --kept;
    }
    if (kept)
        std::memcpy(out, name, kept);
    out[kept] = '\0';
    return kept;
}

bool SetPlatformThreadName(qTPlatformThread thread, const char* name, u32 length)
{
    char cut[kPlatformThreadNameMax + 1];
    CutPlatformThreadName(name, length, cut);
    return pthread_setname_np(ToPthread(thread), cut) == 0;
}

bool SetPlatformThreadNameById(u64 threadId, const char* name, u32 length)
{
    if (threadId == 0 || threadId > static_cast<u64>(INT_MAX))
        return false;
    char cut[kPlatformThreadNameMax + 1];
    const u32 kept = CutPlatformThreadName(name, length, cut);
    // Only a thread handle names a thread through pthreads; by id the name goes to the task's
    // own entry.
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%llu/comm", static_cast<unsigned long long>(threadId));
    const int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool written = write(file, cut, kept) == static_cast<ssize_t>(kept);
    close(file);
    return written;
}

bool SetPlatformThreadAffinity(qTPlatformThread thread, u32 mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (u32 cpu = 0; cpu < 32; ++cpu)
    {
        if (mask & (1u << cpu))
            CPU_SET(cpu, &set);
    }
    return pthread_setaffinity_np(ToPthread(thread), sizeof(set), &set) == 0;
}

bool GetPlatformThreadNice(u64 threadId, i32& out)
{
    // -1 is also a valid answer: only errno tells a failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (errno != 0)
        return false;
    out = nice;
    return true;
}

qEPlatformNiceResult SetPlatformThreadNice(u64 threadId, i32 nice)
{
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0)
        return qEPlatformNiceResult::Applied;
    return errno == EPERM || errno == EACCES ? qEPlatformNiceResult::Refused : qEPlatformNiceResult::Failed;
}
