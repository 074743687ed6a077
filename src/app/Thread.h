// Threads and synchronisation objects: a thread object whose body is a virtual Run, its start
// record, a manual-reset event, a counting semaphore and a re-entrant critical section, plus the
// small process-wide thread services (processor count, sleeping, the worker mark).
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// Thread priorities, given as an index from idle to time-critical.
enum : u32
{
    qThreadPriorityIdle = 0,
    qThreadPriorityLowest = 1,
    qThreadPriorityBelowNormal = 2,
    qThreadPriorityNormal = 3,
    qThreadPriorityAboveNormal = 4,
    qThreadPriorityHighest = 5,
    qThreadPriorityTimeCritical = 6,
    qThreadPriorityCount = 7,
};

// The nice value a priority index maps to (indices past the table read as normal).
i32 GetThreadPriorityNice(u32 priority);

using qThreadEntry = u32 (*)(void* argument);

// The thread start record.
struct qSThreadParams
{
    qCTStringRef<> m_sName;          // published as the thread's name; empty: none
    u64 m_uStackSize = 0x10000;      // requested stack; see GetThreadStackSize
    u32 m_uAffinityMask = 0;         // processors 0..31 the thread may use; 0: any
    u32 m_uPriority = qThreadPriorityNormal;
    bool m_bCreateSuspended = false; // the thread waits for ResumeThread before its body
    bool m_bSecondFlag = true;       // copied with the record, read by nothing
    bool m_bRunNotification = false; // worker mark set around the body
    bool m_bRunHooks = false;        // the thread hooks run with 1 before the body and 0 after
    qThreadEntry m_pEntry = nullptr;
    void* m_pArgument = nullptr;

    qSThreadParams();
};

// Defaults with the given name and priority. The name is kept as a view: its text must live as
// long as the thread (the names in use are literals).
qSThreadParams MakeThreadParams(const qCTStringRef<>& name, u32 priority);

// The stack a thread really gets for a requested size: the engine keeps 65,000-byte line buffers
// on the stack, so small requests are raised to a floor that holds them comfortably.
u64 GetThreadStackSize(u64 requested);

// Opaque handle of a started thread. It stays valid until CloseThreadHandle, which may be called
// while the thread still runs (the thread then cleans up after itself).
struct qSThreadControl;
using qHThread = qSThreadControl*;

// Starts a thread in ThreadEntry on a copy of the record: name, affinity, worker mark, then the
// entry function. Writes the new thread's id when id is not null. Null when creation failed.
qHThread StartThread(const qSThreadParams& params, u64* id);
// The same in ThreadEntryWithResult: neither name nor affinity is applied, and the thread's exit
// code is the entry function's result, or with the run notification the number of worker-mark
// listeners told at its end.
qHThread StartThreadWithResult(const qSThreadParams& params, u64* id);
// The exit code of an ended thread (0 for one started by StartThread). False while it runs.
bool GetThreadExitCode(qHThread thread, u32& code);
// Lets a thread created suspended run its body. False for null or a thread already running.
bool ResumeThread(qHThread thread);
// Waits at most timeoutMs milliseconds for the thread to end (true when it has ended).
bool WaitForThreadFor(qHThread thread, u32 timeoutMs);
// Waits without limit. Waiting for the calling thread itself returns false at once.
bool WaitForThread(qHThread thread);
void WaitForThreads(const qHThread* threads, u32 count);
void CloseThreadHandle(qHThread thread);
u64 GetThreadIdOf(qHThread thread);
// Best effort: raising a priority needs privileges; a refusal is logged once and ignored.
bool SetThreadPriorityIndex(qHThread thread, u32 priority);
// Lets the thread run only on processors 0..31 of mask; a mask naming no usable processor is
// refused and changes nothing.
bool SetThreadAffinity(qHThread thread, u32 mask);
bool SetCurrentThreadAffinity(u32 mask);
// Names are cut to the 15 bytes the system keeps (never inside a UTF-8 sequence). By id: a
// thread of this process (GetCurrentThreadId, GetThreadIdOf); false when there is none.
bool SetThreadName(u64 threadId, const qCTStringRef<>& name);
bool SetThreadNameOf(qHThread thread, const qCTStringRef<>& name);
void SetCurrentThreadName(const qCTStringRef<>& name);
// Cuts a thread name into a 16-byte buffer; returns the kept length.
u32 CutThreadName(const qCTStringRef<>& name, char (&out)[16]);

u64 GetCurrentThreadId();
// Processor hint for spin loops.
inline void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A thread object: Start runs Run on a new thread. The object must outlive its thread; owners
// join before destroying it.
class qIThread
{
public:
    qIThread();
    qIThread(const qIThread&) = delete;
    qIThread& operator=(const qIThread&) = delete;
    // Does not stop the thread; a handle still held is closed.
    virtual ~qIThread();

    // The body, run on the new thread.
    virtual void Run() = 0;

    // Copies the record (name, stack, affinity, priority, flags) and starts the thread. False
    // when creation failed or the thread is already started.
    bool Start(const qSThreadParams& params);
    // Waits at most timeoutUs / 1000 + 1 ms. True once the thread has ended: the handle and id
    // are then cleared. A wait that times out returns false and keeps them.
    bool Join(i64 timeoutUs);
    bool TryJoin();
    void JoinForever();

    bool IsCurrentThread() const;
    qHThread GetHandle() const { return m_hThread; }
    u64 GetId() const { return m_uId; }
    bool IsStarted() const { return m_hThread != nullptr; }
    const qSThreadParams& GetParams() const { return m_oParams; }

    void RequestStop() { m_bStopRequested.store(true, std::memory_order_release); }
    bool IsStopRequested() const { return m_bStopRequested.load(std::memory_order_acquire); }

protected:
    // Starts the thread on the record already held (entry function and argument set).
    bool StartWithOwnParams();
    static u32 RunThreadBody(void* thread);

    qHThread m_hThread = nullptr;
    u64 m_uId = 0;
    std::atomic<bool> m_bStopRequested{false};
    qSThreadParams m_oParams;

private:
    bool FinishJoin(bool ended);
};

using qThreadProc = void (*)(void* userData);

// A thread whose body is a plain function with a user-data pointer.
class qCProcThread : public qIThread
{
public:
    qCProcThread() = default;
    qCProcThread(qThreadProc proc, void* userData);
    // Takes the other's function and user data; the new object is not started.
    qCProcThread(const qCProcThread& other);

    void Run() override;

    qThreadProc m_pProc = nullptr;
    void* m_pUserData = nullptr;
};

// Manual-reset event: Set releases every thread waiting at that moment, and the event stays set
// until the last of them has left its wait.
class qCEvent
{
public:
    static constexpr i64 kForever = 0x7FFFFFFFFFFFFFFFll;

    qCEvent() = default;
    qCEvent(const qCEvent&) = delete;
    qCEvent& operator=(const qCEvent&) = delete;

    void Set();
    // Waits timeoutUs / 1000 ms (kForever: no limit). True when the event was set.
    bool Wait(i64 timeoutUs);

    u32 GetWaiterCount() const { return m_uWaiters.load(std::memory_order_acquire); }
    bool IsSet() const;

private:
    mutable std::mutex m_oMutex;
    std::condition_variable m_oCondition;
    std::atomic<u32> m_uWaiters{0};
    bool m_bSignalled = false;
};

// Counting semaphore with a maximum count. Taking a count is lock-free; only a thread that must
// block (after its optional spin) goes through the condition variable.
class qCSemaphore
{
public:
    explicit qCSemaphore(u32 maximum);
    qCSemaphore(const qCSemaphore&) = delete;
    qCSemaphore& operator=(const qCSemaphore&) = delete;

    // Adds count (nothing for 0). False, with nothing added, when the maximum would be passed.
    bool Release(u32 count);
    // Takes one count without waiting.
    bool TryWait();
    // Takes one count, waiting without limit.
    bool Wait();

    u32 GetCount() const { return m_uCount.load(std::memory_order_acquire); }
    u32 GetMaximum() const { return m_uMaximum; }
    // Wait spins for spins of the processor's pause hints, polling the count between them (less
    // often as it goes on), then yields times giving way to other threads, before it blocks
    // (both 0: block at once).
    void SetSpinCount(u32 spins, u32 yields = 0)
    {
        m_uSpinCount = spins;
        m_uYieldCount = yields;
    }

private:
    std::atomic<u32> m_uCount{0};
    std::atomic<u32> m_uWaiters{0};
    u32 m_uMaximum;
    u32 m_uSpinCount = 0;
    u32 m_uYieldCount = 0;
    std::mutex m_oMutex;
    std::condition_variable m_oCondition;
};

// Re-entrant lock: the owning thread may enter again, and leaves as often as it entered.
class qCCriticalSection
{
public:
    static constexpr u32 kSpinCount = 4000;

    qCCriticalSection() = default;
    qCCriticalSection(const qCCriticalSection&) = delete;
    qCCriticalSection& operator=(const qCCriticalSection&) = delete;

    // Spins up to kSpinCount polls before it blocks: the sections guard short stretches, and a
    // thread put to sleep on a busy section wakes long after the holder has left.
    void Enter();
    // Leaving a section the calling thread does not hold does nothing.
    void Leave();
    // True when entered at once (always for the owner).
    bool TryEnter();
    // Tries, then sleeps 5 ms between tries, until timeoutUs microseconds have passed.
    bool TryEnterFor(i64 timeoutUs);

    bool IsHeldByCurrentThread() const;

private:
    std::mutex m_oMutex;
    std::atomic<u32> m_uOwner{0}; // thread id of the holder (ids fit 32 bits here), 0 when free
    u32 m_uRecursion = 0;
};

// Holds a critical section for its scope.
class qCCriticalSectionLock
{
public:
    explicit qCCriticalSectionLock(qCCriticalSection& section) : m_pSection(&section) { section.Enter(); }
    ~qCCriticalSectionLock()
    {
        if (m_pSection)
            m_pSection->Leave();
    }
    qCCriticalSectionLock(const qCCriticalSectionLock&) = delete;
    qCCriticalSectionLock& operator=(const qCCriticalSectionLock&) = delete;

private:
    qCCriticalSection* m_pSection;
};

// Logical processors this process may run on: the first answer is kept for the whole run.
u32 GetProcessorCount();
u32 GetProcessorCountNow();

// Sleeps us / 1000 ms, rounded to the nearest millisecond with halves rounded down (2500 us
// sleeps 2 ms, 2600 us 3 ms); 0 ms only yields.
void SleepMicroseconds(i64 us);
u32 GetSleepMilliseconds(i64 us);

void SetMainWindowHandle(void* window);
void* GetMainWindowHandle();

// The worker mark: a per-thread flag that threads started with the run notification carry while
// their body runs. Returns the number of listeners told (none are registered yet).
u32 SetWorkerMark(bool on);
bool IsWorkerMarked();

// COM has no counterpart here: the start-up hook only records that start-up reached it.
void ComHook(bool start);
bool IsComInitialized();
