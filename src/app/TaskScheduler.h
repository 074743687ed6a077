// Task sets and task schedulers. A task set is an item count and a Run over a range of item
// indices; a scheduler cuts a submitted set into jobs of consecutive indices, queues them, and
// lets its worker threads (and the thread waiting for the set) take them, newest first.
#pragma once

#include "app/Thread.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

#include <atomic>

class qITaskSet
{
public:
    qITaskSet() : m_uCount(1) {}
    explicit qITaskSet(u32 count) : m_uCount(count) {}
    qITaskSet(u32 count, u32 value) : m_uCount(count), m_uValue(value) {}
    qITaskSet(const qITaskSet&) = delete;
    qITaskSet& operator=(const qITaskSet&) = delete;
    virtual ~qITaskSet() = default;

    // Runs items first to end - 1 (first < end). threadIndex is 1..n for a scheduler's workers
    // and 0 for the thread that submitted the set and helps.
    virtual void Run(u32 first, u32 end, u32 threadIndex) = 0;

    u32 GetCount() const { return m_uCount; }
    void SetCount(u32 count) { m_uCount = count; }
    // The creator's value (1 by default; array steps pass their parallel threshold).
    u32 GetValue() const { return m_uValue; }
    // Jobs of the last submission that have not finished; 0 once the set is done.
    u32 GetPendingJobCount() const { return m_uPendingJobs.load(std::memory_order_acquire); }
    bool IsDone() const { return GetPendingJobCount() == 0; }

protected:
    u32 m_uCount;
    u32 m_uValue = 1;
    u32 m_uWord = 1;
    std::atomic<u32> m_uPendingJobs{0};

    friend class qCTaskScheduler;
};

// One queued job: a set and a range of its items.
struct qSTaskJob
{
    qITaskSet* m_pSet;
    u32 m_uFirst;
    u32 m_uEnd;
};

// Cuts the first min(n, remaining) items off source into out.
void SplitTaskJob(qSTaskJob& out, qSTaskJob& source, u32 n);

class qCTaskScheduler;

class qCTaskSchedulerThread : public qIThread
{
public:
    // The worker loop: wait for a queued job, run it, until the scheduler stops.
    void Run() override;
    // Takes the record's name, stack, affinity, priority and flags, forces the run notification
    // on and starts the worker with its index.
    bool StartWorker(qCTaskScheduler* scheduler, i32 index, const qSThreadParams& record);

    qCTaskScheduler* m_pScheduler = nullptr;
    i32 m_iIndex = -1;
};

class qCTaskScheduler
{
public:
    // The most jobs the queue holds at once (the job semaphore's maximum count).
    static constexpr u32 kMaxQueuedJobs = 0x100000;

    explicit qCTaskScheduler(u32 maxQueuedJobs = kMaxQueuedJobs);
    qCTaskScheduler(const qCTaskScheduler&) = delete;
    qCTaskScheduler& operator=(const qCTaskScheduler&) = delete;
    // Stops workers still running; jobs still queued are dropped with the queue.
    ~qCTaskScheduler();

    // Starts one worker per record (run notification forced on), indices 1..n, without waiting
    // for them. False, with nothing started, when the scheduler already has workers.
    bool Start(const qCTVector<qSThreadParams>& records);
    // max(1, processors - 1) workers, each with a copy of the record.
    bool StartUniform(const qSThreadParams& record);
    // Ends every worker and waits for them. Jobs still queued are not run: they wait, with their
    // semaphore counts, for a WaitAndHelp on their set.
    void Stop();

    // Queues the set's jobs and wakes as many workers; returns at once.
    void Submit(qITaskSet* set);
    // Takes the newest queued job and runs it on the calling thread. The caller holds one count
    // of the job semaphore. False when the queue was empty.
    bool RunOneJob(u32 threadIndex);
    // Takes a semaphore count without waiting and, when it got one, runs one job.
    bool TryRunOneJob(u32 threadIndex);
    // Runs queued jobs (of any set) until the set is done.
    void WaitAndHelp(qITaskSet* set);

    u32 GetThreadCount() const { return m_vpThreads.GetCount(); }
    u32 GetQueuedJobCount() const;
    qCSemaphore& GetJobSemaphore() { return m_oJobSemaphore; }

private:
    // The semaphore's count and the queue with its lock are touched by every thread for every
    // job: each keeps a cache line of its own.
    alignas(64) qCSemaphore m_oJobSemaphore;
    alignas(64) mutable qCCriticalSection m_oQueueLock;
    alignas(64) qCTVector<qSTaskJob> m_vQueue; // the last job is taken first
    alignas(64) qCTVector<qCTaskSchedulerThread*> m_vpThreads;

    bool PopJob(qSTaskJob& job);
    static void RunJob(const qSTaskJob& job, u32 threadIndex);
};

// The two process-wide schedulers: the main one for work the current frame waits for (one
// worker per processor, highest priority), the long-term one for work that may span frames
// (one worker fewer, below-normal priority).
extern qCTaskScheduler qMainTaskScheduler;
extern qCTaskScheduler qLongTermTaskScheduler;

// Start and stop both schedulers (the start-up hook of priority 3000 calls these).
void StartTaskSchedulers();
void StopTaskSchedulers();
void TaskSchedulersHook(bool start);
