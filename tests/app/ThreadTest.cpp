/*
 * Exercises the thread layer from start records and raw handles up to thread objects, together
 * with the events, semaphores, critical sections and small system services used beside them.
 * Thread bodies write what they observe into locals of the test, which reads them after a join or
 * through atomics. Where timing matters, a test first spins until the other thread has reached a
 * known point, then acts and checks. Tests that change process-wide or per-thread state, such as a
 * name, a mark or the main window handle, put it back before they end.
 */
#include "app/Thread.h"
#include "kernel/system/ThreadHook.h"
#include "kernel/system/WorkerMarkListener.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Runs a callable as the thread body.
template <class F>
class qCLambdaThread : public qIThread
{
public:
    explicit qCLambdaThread(F body) : m_oBody(std::move(body)) {}
    // Hands the thread object to the body, because a lambda cannot capture the variable that is
    // still being initialised from it.
    void Run() override { m_oBody(this); }

private:
    F m_oBody;
};

// Deduces F, as the type of a lambda cannot be written out.
template <class F>
qCLambdaThread<F> MakeThread(F body)
{
    return qCLambdaThread<F>(std::move(body));
}

std::string CurrentThreadName()
{
    // Linux names need at most 16 bytes with the terminating zero, so 32 always fit.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

void SpinUntil(const std::atomic<bool>& flag)
{
    // Yields on each pass so that the thread expected to set the flag can run even on a single
    // processor.
    while (!flag.load())
        std::this_thread::yield();
}

// What a thread saw of itself while its body ran.
struct qSSeen
{
    // The fields are plain, not atomic: the thread writes them and the test reads them after
    // joining it, which orders the two.
    std::string m_sName;
    u64 m_uId = 0;
    bool m_bCurrent = false;
    bool m_bMarked = false;
    int m_iNice = 0;
    int m_iProcessors = 0;
    // Whether the processor asked for is in the thread's affinity set; the count alone would not
    // tell which one was kept.
    bool m_bCpuKept = false;
};
} // namespace

// Pins the defaults that the other tests rely on when they pass an untouched record, and that
// MakeThreadParams changes name and priority while the stack size stays at its default.
TEST(ThreadParams, DefaultsAndMakeThreadParams)
{
    const qSThreadParams params;
    EXPECT_EQ(std::string(params.m_sName.GetData(), params.m_sName.GetLength()), "qThread");
    EXPECT_EQ(params.m_uStackSize, 65536u);
    EXPECT_EQ(params.m_uAffinityMask, 0u);
    EXPECT_EQ(params.m_uPriority, qThreadPriorityNormal);
    EXPECT_FALSE(params.m_bCreateSuspended);
    EXPECT_TRUE(params.m_bSecondFlag);
    EXPECT_FALSE(params.m_bRunNotification);
    EXPECT_EQ(params.m_pEntry, nullptr);

    const qSThreadParams made = MakeThreadParams("worker"_qs, qThreadPriorityHighest);
    EXPECT_EQ(std::string(made.m_sName.GetData()), "worker");
    EXPECT_EQ(made.m_uPriority, qThreadPriorityHighest);
    EXPECT_EQ(made.m_uStackSize, 65536u);
}

TEST(ThreadParams, PriorityTableAndStackFloor)
{
    // Indexed by priority, from the lowest to the highest: nice 19 yields most and -20 least. An
    // index past the table, such as 7, gives the normal 0.
    const i32 nice[] = {19, 10, 5, 0, -5, -10, -20};
    for (u32 i = 0; i < qThreadPriorityCount; ++i)
        EXPECT_EQ(GetThreadPriorityNice(i), nice[i]) << i;
    EXPECT_EQ(GetThreadPriorityNice(7), 0);
    EXPECT_EQ(GetThreadPriorityNice(0xFFFFFFFFu), 0);

    // The requested 64 KB cannot hold a 65,000-byte line buffer plus its callers.
    EXPECT_GE(GetThreadStackSize(65536), 1u << 20);
    // A request above the floor is kept. One byte more is no longer a whole number of 4096-byte
    // pages and must be rounded to one, since thread creation may reject an uneven stack size.
    EXPECT_EQ(GetThreadStackSize(64u << 20), 64u << 20);
    EXPECT_EQ(GetThreadStackSize((64u << 20) + 1) % 4096, 0u);
}

// In the first accented case 14 letters leave one byte, too little for the two-byte character, so
// 14 bytes are kept. In the second, 13 letters and the character make exactly 15.
TEST(ThreadName, CutToFifteenBytes)
{
    struct Case
    {
        const char* m_pName;
        const char* m_pKept;
    } cases[] = {
        {"qMainTaskScheduler", "qMainTaskSchedu"},
        {"qLongTermTaskScheduler", "qLongTermTaskSc"},
        {"qThread", "qThread"},
        {"", ""},
        {"exactly15chars!", "exactly15chars!"},
        // A two-byte character across the cut is dropped whole.
        {"abcdefghijklmn\xC3\xA9xyz", "abcdefghijklmn"},
        {"abcdefghijklm\xC3\xA9xyz", "abcdefghijklm\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        // Fifteen bytes of name and the terminating zero.
        char out[16];
        const u32 kept = CutThreadName(qCTStringRef<>(c.m_pName), out);
        EXPECT_STREQ(out, c.m_pKept) << c.m_pName;
        EXPECT_EQ(kept, std::strlen(c.m_pKept));
    }
}

TEST(Thread, DefaultRecordNamesThreadAndRunsDeepStack)
{
    qSSeen seen;
    auto thread = MakeThread([&](qIThread* self) {
        seen.m_sName = CurrentThreadName();
        seen.m_uId = GetCurrentThreadId();
        seen.m_bCurrent = self->IsCurrentThread();
        seen.m_bMarked = IsWorkerMarked();
        // A 65,000-byte line buffer and more, as the text readers keep on their stacks.
        volatile char buffer[200000];
        // Touches the buffer once per 4096 bytes, so its pages are really used; volatile keeps the
        // writes from being removed. At 200,000 bytes it is larger than the 65,536 the default
        // record asks for, so the body survives only on the raised stack size.
        for (u32 i = 0; i < sizeof(buffer); i += 4096)
            buffer[i] = static_cast<char>(i);
        (void)buffer[0];
    });
    ASSERT_TRUE(thread.Start(qSThreadParams()));
    EXPECT_TRUE(thread.IsStarted());
    // Read before the join, which sets the object's id back to 0.
    const u64 id = thread.GetId();
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(thread.IsCurrentThread());
    thread.JoinForever();

    EXPECT_EQ(seen.m_sName, "qThread");
    // The id seen from inside the thread must be the one the starter was given.
    EXPECT_EQ(seen.m_uId, id);
    EXPECT_TRUE(seen.m_bCurrent);
    EXPECT_FALSE(seen.m_bMarked);
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(thread.GetId(), 0u);
    EXPECT_EQ(thread.GetHandle(), nullptr);
}

TEST(Thread, RecordFieldsReachTheNewThread)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    u32 cpu = 0;
    // The affinity mask has 32 bits, and the process may be barred from some processors, so the
    // first permitted one below 32 is used.
    while (cpu < 32 && !CPU_ISSET(cpu, &allowed))
        ++cpu;
    if (cpu == 32)
        GTEST_SKIP() << "no processor below 32 available";

    errno = 0;
    // On Linux the nice value belongs to each thread, so it is asked for by thread id and not for
    // the whole process.
    const int callerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    qSSeen seen;
    auto thread = MakeThread([&](qIThread*) {
        seen.m_sName = CurrentThreadName();
        seen.m_bMarked = IsWorkerMarked();
        seen.m_iNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        cpu_set_t set;
        sched_getaffinity(0, sizeof(set), &set);
        seen.m_iProcessors = CPU_COUNT(&set);
        seen.m_bCpuKept = CPU_ISSET(cpu, &set);
    });
    qSThreadParams params = MakeThreadParams("qLongTermTaskScheduler"_qs, qThreadPriorityBelowNormal);
    params.m_uAffinityMask = 1u << cpu;
    // The run notification is what marks the thread as a worker while its body runs.
    params.m_bRunNotification = true;
    ASSERT_TRUE(thread.Start(params));
    thread.JoinForever();

    EXPECT_EQ(seen.m_sName, "qLongTermTaskSc");
    EXPECT_TRUE(seen.m_bMarked);
    // The mark belongs to the new thread alone; the starter stays unmarked.
    EXPECT_FALSE(IsWorkerMarked());
    EXPECT_EQ(seen.m_iProcessors, 1);
    EXPECT_TRUE(seen.m_bCpuKept);
    // Lowering a priority needs no privilege.
    if (callerNice <= 5)
    {
        // 5 is the nice value of the below-normal priority. It is checked only when the caller was
        // at 5 or lower, since going from, say, 10 down to 5 would need privilege.
        EXPECT_EQ(seen.m_iNice, 5);
    }
}

TEST(Thread, TimedJoinKeepsRunningThreadAndStartRefusesSecondStart)
{
    std::atomic<bool> release{false};
    std::atomic<bool> running{false};
    auto thread = MakeThread([&](qIThread*) {
        running = true;
        SpinUntil(release);
    });
    ASSERT_TRUE(thread.Start(qSThreadParams()));
    // Without this wait the join attempts below might meet a thread that has not reached its body
    // yet.
    SpinUntil(running);
    const qHThread handle = thread.GetHandle();
    const u64 id = thread.GetId();

    // A refused start and three joins that run out of time must all leave the running thread's
    // handle and id as they were.
    EXPECT_FALSE(thread.Start(qSThreadParams()));
    EXPECT_FALSE(thread.TryJoin());
    EXPECT_FALSE(thread.Join(0));
    EXPECT_FALSE(thread.Join(1500));
    EXPECT_TRUE(thread.IsStarted());
    EXPECT_EQ(thread.GetHandle(), handle);
    EXPECT_EQ(thread.GetId(), id);

    // Must come before the endless join, because the body spins until it sees this flag.
    release = true;
    EXPECT_TRUE(thread.Join(qCEvent::kForever));
    EXPECT_FALSE(thread.IsStarted());
    // Nothing left to join.
    EXPECT_TRUE(thread.Join(0));
    EXPECT_TRUE(thread.TryJoin());
}

TEST(Thread, StopRequestEndsPollingBody)
{
    std::atomic<u32> loops{0};
    auto thread = MakeThread([&](qIThread* self) {
        while (!self->IsStopRequested())
        {
            loops.fetch_add(1);
            std::this_thread::yield();
        }
    });
    ASSERT_TRUE(thread.Start(qSThreadParams()));
    // Waits for one full pass, so the request is shown to end a loop in progress and not merely to
    // keep it from starting.
    while (loops.load() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(thread.IsStopRequested());
    thread.RequestStop();
    thread.JoinForever();
    EXPECT_FALSE(thread.IsStarted());
    // The request outlives the join and can still be read from the ended thread's object.
    EXPECT_TRUE(thread.IsStopRequested());
}

namespace
{
// userData must point to a std::atomic<u32>; the function is used both as a thread procedure and
// from the raw entries below.
void CountCall(void* userData)
{
    static_cast<std::atomic<u32>*>(userData)->fetch_add(1);
}
} // namespace

TEST(Thread, ProcThreadCopiesFunctionNotState)
{
    std::atomic<u32> calls{0};
    qCProcThread first(&CountCall, &calls);
    ASSERT_TRUE(first.Start(qSThreadParams()));
    first.JoinForever();
    // Sets the stop request on the source so that the copy can be seen not to take it over.
    first.RequestStop();

    qCProcThread second(first);
    EXPECT_EQ(second.m_pProc, &CountCall);
    EXPECT_EQ(second.m_pUserData, &calls);
    EXPECT_FALSE(second.IsStarted());
    EXPECT_FALSE(second.IsStopRequested());
    ASSERT_TRUE(second.Start(qSThreadParams()));
    second.JoinForever();
    // One call from each of the two threads.
    EXPECT_EQ(calls.load(), 2u);

    // With no procedure set the thread still starts and ends normally.
    qCProcThread empty;
    ASSERT_TRUE(empty.Start(qSThreadParams()));
    empty.JoinForever();
}

TEST(Thread, SuspendedThreadWaitsForResumeAndClosedOneNeverRuns)
{
    std::atomic<u32> calls{0};
    qSThreadParams params;
    params.m_bCreateSuspended = true;
    {
        qCProcThread thread(&CountCall, &calls);
        ASSERT_TRUE(thread.Start(params));
        // The thread exists but is held before its body, so it cannot be joined and nothing has
        // been counted.
        EXPECT_FALSE(thread.TryJoin());
        EXPECT_EQ(calls.load(), 0u);
        // Only the first resume has something to release; the second finds the thread already let
        // go.
        EXPECT_TRUE(ResumeThread(thread.GetHandle()));
        EXPECT_FALSE(ResumeThread(thread.GetHandle()));
        thread.JoinForever();
        EXPECT_EQ(calls.load(), 1u);
    }
    {
        // Destroyed while still suspended: the body must not run on the dead object.
        qCProcThread thread(&CountCall, &calls);
        ASSERT_TRUE(thread.Start(params));
    }
    u64 id = 0;
    // A lambda without captures converts to the plain function pointer the record needs, so its
    // data has to come through m_pArgument.
    params.m_pEntry = [](void* data) -> u32 {
        CountCall(data);
        return 0;
    };
    params.m_pArgument = &calls;
    qHThread handle = StartThread(params, &id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetThreadIdOf(handle), id);
    // Closed while suspended: the thread ends at its gate without running the body.
    CloseThreadHandle(handle);
    // Still the single call of the resumed thread: neither of the two suspended ones added to it.
    EXPECT_EQ(calls.load(), 1u);
}

TEST(Thread, RawHandlesWaitAndJoinAll)
{
    std::atomic<u32> calls{0};
    qSThreadParams params;
    params.m_pEntry = [](void* data) -> u32 {
        CountCall(data);
        return 0;
    };
    params.m_pArgument = &calls;
    qHThread handles[3];
    for (qHThread& handle : handles)
    {
        // The id is optional, so null may be passed for it.
        handle = StartThread(params, nullptr);
        ASSERT_NE(handle, nullptr);
    }
    // Waiting does not give up the handles; each one is still used below and has to be closed on
    // its own.
    WaitForThreads(handles, 3);
    EXPECT_EQ(calls.load(), 3u);
    for (qHThread handle : handles)
    {
        // An ended thread stays ended for every later wait.
        EXPECT_TRUE(WaitForThreadFor(handle, 0));
        // A thread that has ended can no longer be renamed.
        EXPECT_FALSE(SetThreadNameOf(handle, "late"_qs));
        CloseThreadHandle(handle);
    }
    // Null handles are answered with failure or 0, not with a crash.
    EXPECT_FALSE(WaitForThread(nullptr));
    EXPECT_FALSE(ResumeThread(nullptr));
    EXPECT_EQ(GetThreadIdOf(nullptr), 0u);
}

TEST(Thread, ResultEntryEndsWithTheBodysResultAndAppliesNoNameOrAffinity)
{
    struct qSResultRun
    {
        std::string m_sName;
        bool m_bMarked = false;
    } seen;
    qSThreadParams params = MakeThreadParams("qResultThread"_qs, qThreadPriorityNormal);
    params.m_pEntry = [](void* data) -> u32 {
        auto* run = static_cast<qSResultRun*>(data);
        run->m_sName = CurrentThreadName();
        run->m_bMarked = IsWorkerMarked();
        return 42;
    };
    params.m_pArgument = &seen;
    // Starts at a value that no entry here returns, so a stale code cannot pass for a result.
    u32 code = 7;
    qHThread handle = StartThreadWithResult(params, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(WaitForThread(handle));
    EXPECT_TRUE(GetThreadExitCode(handle, code));
    EXPECT_EQ(code, 42u);
    // This way of starting skips the name in the record, while the plain start further down
    // applies the same one.
    EXPECT_NE(seen.m_sName, "qResultThread");
    EXPECT_FALSE(seen.m_bMarked);
    CloseThreadHandle(handle);

    // With the run notification the exit code is what the closing mark told: two listeners with
    // a callback, the silent one not counted.
    qCWorkerMarkListener first([](bool) {});
    qCWorkerMarkListener second([](bool) {});
    qCWorkerMarkListener silent;
    params.m_bRunNotification = true;
    handle = StartThreadWithResult(params, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(WaitForThread(handle));
    EXPECT_TRUE(seen.m_bMarked);
    // The body still returns 42, yet with the notification on the code is replaced by the number
    // of listeners told.
    EXPECT_TRUE(GetThreadExitCode(handle, code));
    EXPECT_EQ(code, 2u);
    CloseThreadHandle(handle);

    // The plain entry ends with 0 whatever its body answers.
    handle = StartThread(params, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(WaitForThread(handle));
    EXPECT_EQ(seen.m_sName, "qResultThread");
    EXPECT_TRUE(GetThreadExitCode(handle, code));
    EXPECT_EQ(code, 0u);
    CloseThreadHandle(handle);
    EXPECT_FALSE(GetThreadExitCode(nullptr, code));
}

TEST(ThreadName, ByIdNamesAThreadOfTheProcess)
{
    struct qSNaming
    {
        // Holds the body back until the test has named the thread.
        std::atomic<bool> m_bNamed{false};
        std::string m_sName;
    } naming;
    qSThreadParams params;
    params.m_sName = qCTStringRef<>(); // the thread does not name itself
    params.m_pEntry = [](void* data) -> u32 {
        auto* n = static_cast<qSNaming*>(data);
        SpinUntil(n->m_bNamed);
        n->m_sName = CurrentThreadName();
        return 0;
    };
    params.m_pArgument = &naming;
    u64 id = 0;
    qHThread handle = StartThread(params, &id);
    ASSERT_NE(handle, nullptr);
    // The name is set before the flag. In the other order the body could read its name too early,
    // or end before the call finds it.
    EXPECT_TRUE(SetThreadName(id, "qNamedByIdThread"_qs));
    naming.m_bNamed = true;
    ASSERT_TRUE(WaitForThread(handle));
    EXPECT_EQ(naming.m_sName, "qNamedByIdThrea");
    CloseThreadHandle(handle);

    // The calling thread by its own id; ids that name no thread of the process.
    const std::string before = CurrentThreadName();
    EXPECT_TRUE(SetThreadName(GetCurrentThreadId(), "qTestMain"_qs));
    EXPECT_EQ(CurrentThreadName(), "qTestMain");
    // Gives the calling thread its earlier name back for the tests that follow.
    SetCurrentThreadName(qCTStringRef<>(before.c_str()));
    EXPECT_FALSE(SetThreadName(0, "none"_qs));
    EXPECT_FALSE(SetThreadName(~u64(0), "none"_qs));
}

TEST(Event, OneSetReleasesEveryWaiterAndLastLeaverResets)
{
    qCEvent event;
    std::atomic<u32> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(qCEvent::kForever))
                released.fetch_add(1);
        });
    // Both threads must be waiting before the single Set; a late one could find the event already
    // reset and wait forever.
    while (event.GetWaiterCount() != 2)
        std::this_thread::yield();
    event.Set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 2u);
    // The last waiter to leave clears the event, so one Set serves this group and nobody after it.
    EXPECT_EQ(event.GetWaiterCount(), 0u);
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, SetWithoutWaitersStaysSetForOneWait)
{
    qCEvent event;
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(999)); // 0 ms
    event.Set();
    EXPECT_TRUE(event.IsSet());
    // With nobody waiting the signal is kept, and the first later wait uses it up.
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.IsSet());
    // A negative time does not mean forever: the wait ends at once and fails.
    EXPECT_FALSE(event.Wait(-5));
    EXPECT_EQ(event.GetWaiterCount(), 0u);
}

TEST(Semaphore, CountsUpToItsMaximum)
{
    qCSemaphore semaphore(5);
    EXPECT_FALSE(semaphore.TryWait());
    // Releasing nothing succeeds and leaves the count at 0.
    EXPECT_TRUE(semaphore.Release(0));
    EXPECT_TRUE(semaphore.Release(3));
    EXPECT_FALSE(semaphore.Release(3)); // 6 > 5: nothing added
    EXPECT_EQ(semaphore.GetCount(), 3u);
    EXPECT_TRUE(semaphore.Release(2));
    EXPECT_FALSE(semaphore.Release(1));
    // The count is 5 here. In 32 bits 5 + 0xFFFFFFFF wraps round to 4, which would look as if it
    // fitted below the maximum, so the limit has to hold without that sum.
    EXPECT_FALSE(semaphore.Release(0xFFFFFFFFu));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_EQ(semaphore.GetCount(), 0u);
}

TEST(Semaphore, ReleaseWakesExactlyThatManyBlockedWaiters)
{
    qCSemaphore semaphore(0x100000);
    std::atomic<u32> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            semaphore.Wait();
            through.fetch_add(1);
        });
    semaphore.Release(2);
    // Two of the three threads get through and the count is back at 0, which leaves the third
    // blocked until the next release.
    while (through.load() != 2)
        std::this_thread::yield();
    EXPECT_EQ(semaphore.GetCount(), 0u);
    semaphore.Release(1);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(through.load(), 3u);
    EXPECT_EQ(semaphore.GetCount(), 0u);
}

// Waiters that spin (or spin, yield and block) before a count arrives take each count once.
TEST(Semaphore, SpinningWaitersTakeEachCountOnce)
{
    struct SCase
    {
        // How long a waiter spins and then yields before it blocks; the cases run from hardly any
        // spinning to long spinning with yields.
        u32 spins, yields;
    };
    for (const SCase& c : {SCase{1, 0}, SCase{7, 3}, SCase{1000, 0}, SCase{2000, 200}})
    {
        SCOPED_TRACE(testing::Message() << c.spins << " spins, " << c.yields << " yields");
        qCSemaphore semaphore(0x100000);
        semaphore.SetSpinCount(c.spins, c.yields);
        std::atomic<u32> taken{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                // The count is taken first and stop is looked at afterwards, so the counts
                // released for shutdown wake the waiters without being added to taken.
                while (semaphore.Wait() && !stop.load())
                    taken.fetch_add(1);
            });
        for (u32 round = 1; round <= 300; ++round)
        {
            semaphore.Release(1);
            // Each round waits for its own count to be taken. A total above the round number then
            // means that one count let two waiters through.
            while (taken.load() < round)
                std::this_thread::yield();
            if (taken.load() != round || semaphore.GetCount() != 0)
            {
                // Breaks out instead of using a fatal assertion: that would return at once and
                // destroy threads not yet joined, which ends the whole program.
                ADD_FAILURE() << "round " << round << ": " << taken.load() << " taken, count " << semaphore.GetCount();
                break;
            }
        }
        // Set before the last release, so that each of the three waiters wakes, sees it and
        // leaves.
        stop.store(true);
        semaphore.Release(3);
        for (std::thread& waiter : waiters)
            waiter.join();
        EXPECT_EQ(taken.load(), 300u);
        EXPECT_EQ(semaphore.GetCount(), 0u);
    }
}

TEST(CriticalSection, ReentersAndExcludesOtherThreads)
{
    qCCriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    {
        // The third level of entry by this thread, after Enter and TryEnter.
        qCCriticalSectionLock lock(section);
        std::thread other([&] {
            EXPECT_FALSE(section.TryEnter());
            // Tries once, sleeps 5 ms, gives up.
            EXPECT_FALSE(section.TryEnterFor(0));
            // Leaving a section held by another thread changes nothing.
            section.Leave();
            EXPECT_FALSE(section.IsHeldByCurrentThread());
            EXPECT_FALSE(section.TryEnter());
        });
        // Joined inside the block, so the section is held during all of the other thread's
        // attempts.
        other.join();
    }
    // The lock has given back one level and two remain, hence the two calls of Leave.
    EXPECT_TRUE(section.IsHeldByCurrentThread());
    section.Leave();
    section.Leave();
    EXPECT_FALSE(section.IsHeldByCurrentThread());
    std::thread other([&] {
        // Only now that every level has been left can another thread enter.
        EXPECT_TRUE(section.TryEnterFor(0));
        section.Leave();
    });
    other.join();
}

TEST(Services, SleepRoundsHalvesDown)
{
    // Times are rounded to the nearest millisecond with exact halves going down: 1500 gives 1 and
    // 1501 gives 2. Negative times give 0, and a value too large for 32 bits is held at the
    // maximum.
    struct Case
    {
        i64 m_iUs;
        u32 m_uMs;
    } cases[] = {{2500, 2}, {2600, 3}, {400, 0}, {500, 0}, {501, 1}, {0, 0},
                 {-2600, 0}, {1000, 1}, {1499, 1}, {1500, 1}, {1501, 2}, {0x7FFFFFFFFFFFFFFFll, 0xFFFFFFFFu}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSleepMilliseconds(c.m_iUs), c.m_uMs) << c.m_iUs;
    SleepMicroseconds(0);
    SleepMicroseconds(1000);
}

TEST(Services, ProcessorCountIsKeptAfterAffinityChange)
{
    const u32 count = GetProcessorCount();
    EXPECT_GE(count, 1u);
    // A thread of its own takes the affinity change, so the test's thread keeps its processors.
    std::thread narrowed([&] {
        cpu_set_t allowed;
        ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        // Picks the first processor the thread may use, since processor 0 need not be among them.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        {
            if (CPU_ISSET(cpu, &allowed))
            {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        // The fresh count follows the narrowed affinity, while the kept one still gives the number
        // read before.
        EXPECT_EQ(GetProcessorCountNow(), 1u);
        EXPECT_EQ(GetProcessorCount(), count);
    });
    narrowed.join();
}

TEST(Services, WorkerMarkMainWindowAndCom)
{
    EXPECT_FALSE(IsWorkerMarked());
    // The result is the number of listeners told, and none is registered at this point.
    EXPECT_EQ(SetWorkerMark(true), 0u);
    EXPECT_TRUE(IsWorkerMarked());
    // A new thread starts unmarked even while the one that created it is marked.
    std::thread other([] { EXPECT_FALSE(IsWorkerMarked()); });
    other.join();
    SetWorkerMark(false);
    EXPECT_FALSE(IsWorkerMarked());

    // Only the address matters, as the handle is stored and given back; it is cleared again before
    // the variable goes away.
    int window = 0;
    SetMainWindowHandle(&window);
    EXPECT_EQ(GetMainWindowHandle(), &window);
    SetMainWindowHandle(nullptr);

    // Remembered so that the last call can restore whatever state the process was in.
    const bool before = IsComInitialized();
    ComHook(true);
    EXPECT_TRUE(IsComInitialized());
    ComHook(false);
    EXPECT_FALSE(IsComInitialized());
    ComHook(before);
}

namespace
{
// A plain string is enough: the new thread appends to it while the test is waiting in the join.
std::string gHookCalls;
void RecordHook(u8 start)
{
    gHookCalls += start ? "start " : "stop ";
}
} // namespace

TEST(Thread, TheHookOptionRunsTheThreadHooksAroundTheBody)
{
    const qCThreadHook hook(&RecordHook);
    for (const bool withHooks : {true, false})
    {
        gHookCalls.clear();
        // Neither of the expected states 0 and 1, so a body that never ran would be noticed.
        u8 stateInBody = 9;
        auto thread = MakeThread([&](qIThread*) {
            gHookCalls += "body ";
            stateInBody = GetThreadHookState();
        });
        qSThreadParams params;
        params.m_bRunHooks = withHooks;
        ASSERT_TRUE(thread.Start(params));
        thread.JoinForever();
        // Comparing the whole text checks the order too: the start hook before the body, the stop
        // hook after it, and no hook when the option is off.
        EXPECT_EQ(gHookCalls, withHooks ? "start body stop " : "body ");
        EXPECT_EQ(stateInBody, withHooks ? 1u : 0u);
    }
}
