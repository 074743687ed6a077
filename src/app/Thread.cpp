/*
 * Runs threads behind a shared control block and supplies the event, semaphore and re-entrant lock
 * that other code waits on. A start allocates the block, launches the platform thread, waits until
 * that thread has published its id, and only then opens the gate in front of its body. The block's
 * mutex and single condition variable carry the later steps too: resume, finish, timed waits and
 * closing. Creator and thread each hold one reference, so the handle may be closed before or after
 * the thread ends. qIThread wraps such a handle, routes the entry function to its virtual Run, and
 * can be started again after a successful join.
 */
#include "app/Thread.h"

#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"
#include "platform/Crash.h"
#include "kernel/system/StartHook.h"
#include "kernel/system/ThreadHook.h"
#include "kernel/system/WorkerMarkListener.h"
#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "platform/Threads.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <new>
#include <thread>

// Shared between the creator's handle and the thread itself; the last of the two frees it.
struct qSThreadControl
{
    qTPlatformThread m_oThread = 0;
    qSThreadParams m_oParams;
    std::atomic<u32> m_uRefs{2};
    std::mutex m_oMutex;
    // Three kinds of waiter share this condition: the creator waiting for the id, the thread
    // waiting at its gate, and callers waiting for the end. Every change is therefore announced
    // with notify_all, since notify_one could wake a waiter whose predicate is still false.
    std::condition_variable m_oCondition;
    u64 m_uId = 0;             // published by the thread before anything else
    bool m_bStarted = false;   // the creator has stored the handle and id
    bool m_bResumed = true;    // false while a suspended thread waits at its gate
    bool m_bAbandoned = false; // the handle was closed: a thread still at its gate ends there
    bool m_bFinished = false;
    bool m_bReaped = false;    // joined or detached: m_oThread may no longer be used
    u32 m_uExitCode = 0;
};

namespace
{
// Indexed by the priority enum, so the order must match it: index 2 gives 5, index 3 gives 0,
// index 5 gives -10. A lower nice value means more processor time.
constexpr i32 kPriorityNice[qThreadPriorityCount] = {19, 10, 5, 0, -5, -10, -20};

#if defined(__SANITIZE_ADDRESS__)
// Sanitised frames are several times larger.
constexpr u64 kStackFloor = 4ull << 20;
#else
constexpr u64 kStackFloor = 1ull << 20;
#endif

thread_local bool tWorkerMark = false;
thread_local u64 tThreadId = 0;

std::atomic<void*> gMainWindow{nullptr};
// Relaxed access is enough for this flag because no other data is published through it.
std::atomic<bool> gComInitialized{false};
std::atomic<bool> gPriorityRefusalLogged{false};

// Drops one of the two references. The acquire-release decrement makes the other side's last
// writes to the block visible before the destructor runs. The block was built with placement new
// in memory from the memory manager, so it is destroyed and freed in two steps rather than with
// delete.
void ReleaseControl(qSThreadControl* control)
{
    if (control->m_uRefs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    control->~qSThreadControl();
    GetMemoryManager()->FreeBlock(control);
}

bool ApplyNice(u64 id, u32 priority)
{
    const i32 nice = GetThreadPriorityNice(priority);
    i32 current = 0;
    // A thread already at the wanted value needs no system call to change it, so a
    // default-priority start cannot run into a refusal here.
    if (GetPlatformThreadNice(id, current) && current == nice)
        return true;
    const qEPlatformNiceResult result = SetPlatformThreadNice(id, nice);
    if (result == qEPlatformNiceResult::Applied)
        return true;
    // The exchange is evaluated only for a refusal, so another kind of failure does not use up the
    // one warning.
    if (result == qEPlatformNiceResult::Refused && !gPriorityRefusalLogged.exchange(true))
        qLogWarn("Thread priority %" PRIu32 " needs privileges this process lacks: threads keep their current "
                 "priority", priority);
    return false;
}

// Name and affinity (unless withResult), worker mark and thread hooks around the entry function.
// Returns the entry's result, or the closing worker mark's count when the record asks for the mark.
u32 RunEntry(const qSThreadParams& params, bool withResult)
{
    // A stack overflow on a worker can then still be reported.
    PreparePlatformCrashStack();
    if (!withResult && params.m_sName.GetLength() != 0)
        SetCurrentThreadName(params.m_sName);
    if (!withResult && params.m_uAffinityMask != 0)
        SetCurrentThreadAffinity(params.m_uAffinityMask);
    if (params.m_bRunNotification)
        SetWorkerMark(true);
    // The steps nest: mark on, hooks with 1, entry, hooks with 0, mark off. The hooks therefore
    // see the worker mark on both calls when both flags are set. A null entry yields 0 but still
    // goes through the surrounding steps.
    if (params.m_bRunHooks)
        RunThreadHooks(1);
    u32 result = params.m_pEntry ? params.m_pEntry(params.m_pArgument) : 0;
    if (params.m_bRunHooks)
        RunThreadHooks(0);
    if (params.m_bRunNotification)
        result = SetWorkerMark(false);
    return result;
}

// The gate (id published, then a suspended thread waits for its resume), the body, the end.
void RunThread(qSThreadControl* control, bool withResult)
{
    bool run;
    {
        std::unique_lock<std::mutex> lock(control->m_oMutex);
        control->m_uId = GetCurrentThreadId();
        control->m_oCondition.notify_all();
        // Both conditions are needed. m_bStarted keeps the body from running before the creator
        // has stored handle and id, even for a thread that was not created suspended. m_bAbandoned
        // lets a suspended thread out once its handle is closed.
        control->m_oCondition.wait(lock, [control] {
            return control->m_bStarted && (control->m_bResumed || control->m_bAbandoned);
        });
        // Being resumed wins over being abandoned: a thread resumed first and closed afterwards
        // still runs its body, while one closed at the gate skips it and finishes with exit code
        // 0.
        run = control->m_bResumed;
    }
    const u32 result = run ? RunEntry(control->m_oParams, withResult) : 0;
    {
        std::lock_guard<std::mutex> lock(control->m_oMutex);
        control->m_uExitCode = withResult ? result : 0;
        control->m_bFinished = true;
        control->m_oCondition.notify_all();
    }
    // The mutex lives inside the control block, so the lock scope above must end before this call,
    // which may free the block.
    ReleaseControl(control);
}

void* ThreadEntry(void* argument)
{
    RunThread(static_cast<qSThreadControl*>(argument), false);
    return nullptr;
}

void* ThreadEntryWithResult(void* argument)
{
    RunThread(static_cast<qSThreadControl*>(argument), true);
    return nullptr;
}
} // namespace

i32 GetThreadPriorityNice(u32 priority)
{
    return priority < qThreadPriorityCount ? kPriorityNice[priority] : 0;
}

qSThreadParams::qSThreadParams() : m_sName("qThread"_qs)
{
}

qSThreadParams MakeThreadParams(const qCTStringRef<>& name, u32 priority)
{
    qSThreadParams params;
    params.m_sName = name;
    params.m_uPriority = priority;
    return params;
}

u64 GetThreadStackSize(u64 requested)
{
    // The default request of 0x10000 bytes (64 KiB) becomes 1 MiB in an ordinary build and 4 MiB
    // in a sanitised one. The platform minimum is applied next, and rounding to the page size
    // comes last so that the final value is a whole number of pages.
    u64 size = requested < kStackFloor ? kStackFloor : requested;
    const u64 minimum = GetPlatformThreadStackMinimum();
    if (size < minimum)
        size = minimum;
    return AlignUp(size, GetPlatformPageSize());
}

namespace
{
// Handle and id are stored through the out pointers before the body can run, so a body may read
// its own thread object's handle and id.
bool StartThreadInto(const qSThreadParams& params, qHThread* outHandle, u64* outId,
                     qTPlatformThreadEntry entry = ThreadEntry)
{
    void* block = GetMemoryManager()->Alloc(sizeof(qSThreadControl), alignof(qSThreadControl));
    if (!block)
        return false;
    qSThreadControl* control = ::new (block) qSThreadControl;
    control->m_oParams = params;
    control->m_bResumed = !params.m_bCreateSuspended;

    if (!StartPlatformThread(control->m_oThread, GetThreadStackSize(params.m_uStackSize), entry, control))
    {
        // No thread exists to give up the second reference, so the block is destroyed directly
        // instead of through ReleaseControl. The out pointers have not been written at this point.
        control->~qSThreadControl();
        GetMemoryManager()->FreeBlock(control);
        return false;
    }
    std::unique_lock<std::mutex> lock(control->m_oMutex);
    // A nonzero id is the signal that the new thread has reached its gate. The priority needs that
    // id, and applying it here, before m_bStarted is set, means the attempt is made before the
    // body begins.
    control->m_oCondition.wait(lock, [control] { return control->m_uId != 0; });
    ApplyNice(control->m_uId, params.m_uPriority);
    *outHandle = control;
    if (outId)
        *outId = control->m_uId;
    // This opens the gate, so it must stay after the writes to outHandle and outId. A suspended
    // thread still waits for ResumeThread.
    control->m_bStarted = true;
    control->m_oCondition.notify_all();
    return true;
}
} // namespace

namespace
{
qHThread StartRawThread(const qSThreadParams& params, u64* id, qTPlatformThreadEntry entry)
{
    // The id is cleared first because a failed start leaves it unwritten; the caller then reads 0.
    if (id)
        *id = 0;
    qHThread handle = nullptr;
    return StartThreadInto(params, &handle, id, entry) ? handle : nullptr;
}
} // namespace

qHThread StartThread(const qSThreadParams& params, u64* id)
{
    return StartRawThread(params, id, ThreadEntry);
}

qHThread StartThreadWithResult(const qSThreadParams& params, u64* id)
{
    return StartRawThread(params, id, ThreadEntryWithResult);
}

// Leaves code untouched when it returns false. The handle must still be open, but the thread need
// not have been joined.
bool GetThreadExitCode(qHThread thread, u32& code)
{
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->m_oMutex);
    if (!thread->m_bFinished)
        return false;
    code = thread->m_uExitCode;
    return true;
}

bool ResumeThread(qHThread thread)
{
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->m_oMutex);
    // A thread created without the suspend flag has m_bResumed set from the beginning, so this
    // call returns false for it, as does a second resume.
    if (thread->m_bResumed)
        return false;
    thread->m_bResumed = true;
    thread->m_oCondition.notify_all();
    return true;
}

namespace
{
// Reaps an ended thread once; later waits only see that it has ended.
void ReapEnded(std::unique_lock<std::mutex>& lock, qHThread thread)
{
    // m_bReaped is claimed under the lock, so exactly one caller joins, and CloseThreadHandle will
    // not detach afterwards. The lock is dropped before the join so that other users of the handle
    // are not held up while the thread finishes exiting. The caller's lock object is left
    // unlocked.
    const bool join = !thread->m_bReaped;
    thread->m_bReaped = true;
    lock.unlock();
    if (join)
        JoinPlatformThread(thread->m_oThread);
}
} // namespace

bool WaitForThreadFor(qHThread thread, u32 timeoutMs)
{
    // A thread waiting for itself would block the very code that sets m_bFinished, so that case is
    // turned away before the lock is taken.
    if (!thread || thread->m_uId == GetCurrentThreadId())
        return false;
    std::unique_lock<std::mutex> lock(thread->m_oMutex);
    if (!thread->m_oCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [thread] { return thread->m_bFinished; }))
        return false;
    ReapEnded(lock, thread);
    return true;
}

bool WaitForThread(qHThread thread)
{
    if (!thread || thread->m_uId == GetCurrentThreadId())
        return false;
    std::unique_lock<std::mutex> lock(thread->m_oMutex);
    thread->m_oCondition.wait(lock, [thread] { return thread->m_bFinished; });
    ReapEnded(lock, thread);
    return true;
}

void WaitForThreads(const qHThread* threads, u32 count)
{
    // Waiting one after another takes about as long as the slowest thread, whatever the order.
    // Null entries and the calling thread's own handle are passed over, because WaitForThread
    // returns at once for them.
    for (u32 i = 0; i < count; ++i)
        WaitForThread(threads[i]);
}

void CloseThreadHandle(qHThread thread)
{
    if (!thread)
        return;
    bool detach;
    {
        std::lock_guard<std::mutex> lock(thread->m_oMutex);
        // A platform thread must be either joined or detached, and only once. If a wait has
        // already joined it, closing only gives up the reference. The handle must not be used
        // after this function, since the block may be gone.
        detach = !thread->m_bReaped;
        thread->m_bReaped = true;
        // A suspended thread that nobody can resume any more ends without running its body.
        thread->m_bAbandoned = true;
        thread->m_oCondition.notify_all();
    }
    if (detach)
        DetachPlatformThread(thread->m_oThread);
    ReleaseControl(thread);
}

u64 GetThreadIdOf(qHThread thread)
{
    return thread ? thread->m_uId : 0;
}

bool SetThreadPriorityIndex(qHThread thread, u32 priority)
{
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->m_oMutex);
    // The system may reuse an ended thread's id, so a finished thread is refused. The thread needs
    // this same mutex to mark itself finished, so it cannot end while the priority is being
    // changed.
    if (thread->m_bFinished)
        return false;
    return ApplyNice(thread->m_uId, priority);
}

bool SetThreadAffinity(qHThread thread, u32 mask)
{
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->m_oMutex);
    // The check is on m_bReaped rather than m_bFinished because the platform handle stays valid
    // after the thread ends, up to the join or detach.
    if (thread->m_bReaped)
        return false;
    return SetPlatformThreadAffinity(thread->m_oThread, mask);
}

u32 CutThreadName(const qCTStringRef<>& name, char (&out)[16])
{
    return CutPlatformThreadName(name.GetData(), name.GetLength(), out);
}

bool SetThreadNameOf(qHThread thread, const qCTStringRef<>& name)
{
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->m_oMutex);
    if (thread->m_bReaped)
        return false;
    return SetPlatformThreadName(thread->m_oThread, name.GetData(), name.GetLength());
}

bool SetThreadName(u64 threadId, const qCTStringRef<>& name)
{
    if (threadId != 0 && threadId == GetCurrentThreadId())
    {
        SetCurrentThreadName(name);
        return true;
    }
    return SetPlatformThreadNameById(threadId, name.GetData(), name.GetLength());
}

void SetCurrentThreadName(const qCTStringRef<>& name)
{
    SetPlatformThreadName(GetCurrentPlatformThread(), name.GetData(), name.GetLength());
}

bool SetCurrentThreadAffinity(u32 mask)
{
    return SetPlatformThreadAffinity(GetCurrentPlatformThread(), mask);
}

u64 GetCurrentThreadId()
{
    // The id is fetched once per thread and kept in thread-local storage, with 0 meaning not
    // fetched yet. The critical section asks for it on every enter and leave, so the cached path
    // matters.
    if (tThreadId == 0)
        tThreadId = GetPlatformThreadId();
    return tThreadId;
}

// ---------------------------------------------------------------------------------------------
// qIThread

qIThread::qIThread() = default;

qIThread::~qIThread()
{
    // Closing lets a thread still suspended at its gate end without calling Run on this object.
    if (m_hThread)
        CloseThreadHandle(m_hThread);
}

bool qIThread::Start(const qSThreadParams& params)
{
    if (m_hThread)
        return false;
    // Entry and argument are deliberately not copied: StartWithOwnParams sets them to this
    // object's own trampoline, so whatever the caller's record holds there is ignored.
    m_oParams.m_sName = params.m_sName;
    m_oParams.m_uStackSize = params.m_uStackSize;
    m_oParams.m_uAffinityMask = params.m_uAffinityMask;
    m_oParams.m_uPriority = params.m_uPriority;
    m_oParams.m_bCreateSuspended = params.m_bCreateSuspended;
    m_oParams.m_bSecondFlag = params.m_bSecondFlag;
    m_oParams.m_bRunNotification = params.m_bRunNotification;
    m_oParams.m_bRunHooks = params.m_bRunHooks;
    return StartWithOwnParams();
}

bool qIThread::StartWithOwnParams()
{
    if (m_hThread)
        return false;
    m_oParams.m_pEntry = &qIThread::RunThreadBody;
    m_oParams.m_pArgument = this;
    // The members themselves are the out pointers, so Run can already use GetHandle, GetId and
    // IsCurrentThread. If the start fails they stay null and 0, and another start may be tried.
    return StartThreadInto(m_oParams, &m_hThread, &m_uId);
}

u32 qIThread::RunThreadBody(void* thread)
{
    static_cast<qIThread*>(thread)->Run();
    return 0;
}

bool qIThread::FinishJoin(bool ended)
{
    if (!ended)
        return false;
    // The wait has already joined the thread, so this only drops the creator's reference. Clearing
    // the handle and id afterwards is what allows a new Start.
    CloseThreadHandle(m_hThread);
    m_hThread = nullptr;
    m_uId = 0;
    return true;
}

bool qIThread::Join(i64 timeoutUs)
{
    if (!m_hThread)
        return true;
    // The added millisecond keeps the wait from being shorter than asked: 2500 us gives 3 ms, and
    // 0 or a negative value gives 1 ms. Results beyond 32 bits are capped at 0xFFFFFFFF ms. An
    // object with no thread counts as joined.
    const u64 ms = static_cast<u64>(timeoutUs < 0 ? 0 : timeoutUs) / 1000 + 1;
    return FinishJoin(WaitForThreadFor(m_hThread, ms > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(ms)));
}

bool qIThread::TryJoin()
{
    if (!m_hThread)
        return true;
    return FinishJoin(WaitForThreadFor(m_hThread, 0));
}

void qIThread::JoinForever()
{
    // Called from the thread's own Run, the wait returns false at once and the handle is kept.
    if (m_hThread)
        FinishJoin(WaitForThread(m_hThread));
}

bool qIThread::IsCurrentThread() const
{
    return m_uId != 0 && m_uId == GetCurrentThreadId();
}

qCProcThread::qCProcThread(qThreadProc proc, void* userData) : m_pProc(proc), m_pUserData(userData)
{
}

qCProcThread::qCProcThread(const qCProcThread& other)
    : qIThread(), m_pProc(other.m_pProc), m_pUserData(other.m_pUserData)
{
}

void qCProcThread::Run()
{
    if (m_pProc)
        m_pProc(m_pUserData);
}

// ---------------------------------------------------------------------------------------------
// Events, semaphores, critical sections

void qCEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_oMutex);
    m_bSignalled = true;
    m_oCondition.notify_all();
}

bool qCEvent::Wait(i64 timeoutUs)
{
    std::unique_lock<std::mutex> lock(m_oMutex);
    // Waiters are counted under the mutex, so the last one out is well defined. With two waiters,
    // Set releases both: the first takes the count from 2 to 1 and leaves the event set, the
    // second takes it to 0 and resets it. If nobody is waiting at Set, the event stays set and the
    // next lone Wait returns true and resets it.
    m_uWaiters.fetch_add(1, std::memory_order_acq_rel);
    const auto signalled = [this] { return m_bSignalled; };
    bool set = true;
    if (timeoutUs == kForever)
        m_oCondition.wait(lock, signalled);
    else
        set = m_oCondition.wait_for(lock, std::chrono::milliseconds(timeoutUs < 0 ? 0 : timeoutUs / 1000), signalled);
    // The last waiter to leave resets the event.
    if (m_uWaiters.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_bSignalled = false;
    return set;
}

bool qCEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_oMutex);
    return m_bSignalled;
}

qCSemaphore::qCSemaphore(u32 maximum) : m_uMaximum(maximum)
{
}

bool qCSemaphore::Release(u32 count)
{
    if (count == 0)
        return true;
    u32 current = m_uCount.load(std::memory_order_relaxed);
    do
    {
        // Written as a subtraction so that the sum cannot overflow. With a maximum of 5 and a
        // current count of 3, releasing 3 fails because 3 > 5 - 3, while releasing 2 succeeds. The
        // first test keeps the subtraction from going below zero.
        if (count > m_uMaximum || current > m_uMaximum - count)
            return false;
    } while (!m_uCount.compare_exchange_weak(current, current + count, std::memory_order_seq_cst));
    // Pairs with Wait, which registers itself and then looks at the count, while this adds to the
    // count and then looks for waiters. With sequentially consistent order at least one side sees
    // the other, so a count cannot be added while its waiter goes to sleep unnoticed.
    const u32 waiters = m_uWaiters.load(std::memory_order_seq_cst);
    if (waiters == 0)
        return true;
    {
        // A waiter between its last look at the count and its sleep holds the mutex.
        std::lock_guard<std::mutex> lock(m_oMutex);
    }
    // Waking more threads than there are new counts would only send the surplus back to sleep.
    if (count >= waiters)
        m_oCondition.notify_all();
    else
        for (u32 i = 0; i < count; ++i)
            m_oCondition.notify_one();
    return true;
}

bool qCSemaphore::TryWait()
{
    u32 current = m_uCount.load(std::memory_order_seq_cst);
    while (current != 0)
    {
        // A failed exchange reloads current, so the loop ends either with a count taken or on
        // seeing 0. The count never goes below zero.
        if (m_uCount.compare_exchange_weak(current, current - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

namespace
{
// The longest gap between two polls of a spinning waiter, in pauses: it bounds how late a
// spinning worker sees a count (16 pauses take well under a microsecond).
constexpr u32 kSpinGapLimit = 16;
} // namespace

bool qCSemaphore::Wait()
{
    // The gap between polls doubles up to kSpinGapLimit pauses: a waiter polling at every pause
    // keeps pulling the count's cache line away from the thread that releases counts and takes
    // them back (a submitter running its own small set), which then pays a transfer for each.
    u32 gap = 1;
    for (u32 spin = 0; spin < m_uSpinCount;)
    {
        if (m_uCount.load(std::memory_order_relaxed) != 0 && TryWait())
            return true;
        // The last gap is cut to what remains of the budget. With a spin count of 20 the gaps are
        // 1, 2, 4, 8 and then 5 instead of 16, and the count is polled after 0, 1, 3, 7 and 15
        // pauses.
        const u32 pauses = gap < m_uSpinCount - spin ? gap : m_uSpinCount - spin;
        for (u32 i = 0; i < pauses; ++i)
            CpuPause();
        spin += pauses;
        if (gap < kSpinGapLimit)
            gap *= 2;
    }
    for (u32 spin = 0; spin < m_uYieldCount; ++spin)
    {
        if (TryWait())
            return true;
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(m_oMutex);
    m_uWaiters.fetch_add(1, std::memory_order_seq_cst);
    // A wake-up is only a hint: a spinning thread or a TryWait may have taken the count first, and
    // the wait may wake spuriously. The thread leaves only after TryWait has really taken a count.
    while (!TryWait())
        m_oCondition.wait(lock);
    // Relaxed order is enough here, since a releaser that still sees the old number merely makes a
    // needless notification.
    m_uWaiters.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

void qCCriticalSection::Enter()
{
    const u32 self = static_cast<u32>(GetCurrentThreadId());
    // Only the calling thread ever stores its own id here, so a match proves ownership even with a
    // relaxed load. The mutex supplies the ordering for the guarded data.
    if (m_uOwner.load(std::memory_order_relaxed) == self)
    {
        ++m_uRecursion;
        return;
    }
    bool entered = false;
    for (u32 spin = 0; spin < kSpinCount && !entered; ++spin)
    {
        // Look before trying, so that spinning threads do not fight over the lock's line.
        if (m_uOwner.load(std::memory_order_relaxed) == 0)
            entered = m_oMutex.try_lock();
        if (!entered)
            CpuPause();
    }
    if (!entered)
        m_oMutex.lock();
    m_uOwner.store(self, std::memory_order_relaxed);
    m_uRecursion = 1;
}

void qCCriticalSection::Leave()
{
    if (m_uOwner.load(std::memory_order_relaxed) != static_cast<u32>(GetCurrentThreadId()))
        return;
    // Two enters followed by two leaves take the depth through 1, 2, 1, 0, and only the last leave
    // unlocks.
    if (--m_uRecursion != 0)
        return;
    // The owner must be cleared before the unlock; afterwards the store could wipe out the id of
    // the next holder.
    m_uOwner.store(0, std::memory_order_relaxed);
    m_oMutex.unlock();
}

bool qCCriticalSection::TryEnter()
{
    const u32 self = static_cast<u32>(GetCurrentThreadId());
    if (m_uOwner.load(std::memory_order_relaxed) == self)
    {
        ++m_uRecursion;
        return true;
    }
    if (!m_oMutex.try_lock())
        return false;
    m_uOwner.store(self, std::memory_order_relaxed);
    m_uRecursion = 1;
    return true;
}

bool qCCriticalSection::IsHeldByCurrentThread() const
{
    return m_uOwner.load(std::memory_order_relaxed) == static_cast<u32>(GetCurrentThreadId());
}

bool qCCriticalSection::TryEnterFor(i64 timeoutUs)
{
    const u64 start = GetMonotonicMicroseconds();
    for (;;)
    {
        if (TryEnter())
            return true;
        SleepPlatformMilliseconds(5);
        // The time is checked after the sleep, so there is at least one try, and a failed first
        // try costs a sleep even with a timeout of 0. With 12000 us and exact sleeps, tries happen
        // at 0, 5 and 10 ms, and the call gives up at 15 ms.
        if (static_cast<i64>(GetMonotonicMicroseconds() - start) >= timeoutUs)
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Process-wide services

u32 GetProcessorCountNow()
{
    return GetPlatformProcessorCount();
}

u32 GetProcessorCount()
{
    static const u32 count = GetProcessorCountNow();
    return count;
}

u32 GetSleepMilliseconds(i64 us)
{
    if (us <= 0)
        return 0;
    const f32 ms = static_cast<f32>(us) / 1000.0f;
    const f32 whole = std::floor(ms);
    const f32 rounded = ms - whole > 0.5f ? whole + 1.0f : whole;
    // The cap comes before the cast because converting a float too large for u32 is undefined.
    // Zero and negative times have already returned 0.
    return rounded >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<u32>(rounded);
}

void SleepMicroseconds(i64 us)
{
    SleepPlatformMilliseconds(GetSleepMilliseconds(us));
}

void SetMainWindowHandle(void* window)
{
    gMainWindow.store(window, std::memory_order_release);
}

void* GetMainWindowHandle()
{
    return gMainWindow.load(std::memory_order_acquire);
}

u32 SetWorkerMark(bool on)
{
    // The flag changes before the listeners are told, so one that calls IsWorkerMarked on this
    // thread sees the new state.
    tWorkerMark = on;
    return NotifyWorkerMarkListeners(on);
}

bool IsWorkerMarked()
{
    return tWorkerMark;
}

void ComHook(bool start)
{
    gComInitialized.store(start, std::memory_order_relaxed);
}

bool IsComInitialized()
{
    return gComInitialized.load(std::memory_order_relaxed);
}

namespace
{
qSInitHook gComHook(&ComHook, 30000);
} // namespace
