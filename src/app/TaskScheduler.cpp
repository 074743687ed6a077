#include "app/TaskScheduler.h"

#include "kernel/system/StartHook.h"
#include "kernel/memory/MemoryManager.h"

#include <new>
#include <thread>

namespace
{
// Polls before a worker sleeps: a frame submits its sets back to back, and a worker still
// spinning takes the next job without a wake-up. After the short pause loop the worker yields,
// so that an idle worker does not keep busy ones off a shared processor.
constexpr u32 kWorkerSpinCount = 2000;
constexpr u32 kWorkerYieldCount = 200;
// Empty polls of a waiting thread before it starts yielding between polls.
constexpr u32 kHelperSpinCount = 2000;
} // namespace

void SplitTaskJob(qSTaskJob& out, qSTaskJob& source, u32 n)
{
    out = source;
    const u32 remaining = source.m_uEnd > source.m_uFirst ? source.m_uEnd - source.m_uFirst : 0;
    out.m_uEnd = source.m_uFirst + (n < remaining ? n : remaining);
    source.m_uFirst = out.m_uEnd;
}

// ---------------------------------------------------------------------------------------------

void qCTaskSchedulerThread::Run()
{
    qCSemaphore& semaphore = m_pScheduler->GetJobSemaphore();
    while (!IsStopRequested())
    {
        semaphore.Wait();
        if (IsStopRequested())
            return;
        m_pScheduler->RunOneJob(static_cast<u32>(m_iIndex));
    }
}

bool qCTaskSchedulerThread::StartWorker(qCTaskScheduler* scheduler, i32 index, const qSThreadParams& record)
{
    m_oParams.m_sName = record.m_sName;
    m_oParams.m_uStackSize = record.m_uStackSize;
    m_oParams.m_uAffinityMask = record.m_uAffinityMask;
    m_oParams.m_uPriority = record.m_uPriority;
    m_oParams.m_bCreateSuspended = record.m_bCreateSuspended;
    m_oParams.m_bSecondFlag = record.m_bSecondFlag;
    m_oParams.m_bRunNotification = true;
    m_pScheduler = scheduler;
    m_iIndex = index;
    return StartWithOwnParams();
}

// ---------------------------------------------------------------------------------------------

qCTaskScheduler qMainTaskScheduler;
qCTaskScheduler qLongTermTaskScheduler;

qCTaskScheduler::qCTaskScheduler(u32 maxQueuedJobs) : m_oJobSemaphore(maxQueuedJobs ? maxQueuedJobs : 1)
{
    m_oJobSemaphore.SetSpinCount(kWorkerSpinCount, kWorkerYieldCount);
}

qCTaskScheduler::~qCTaskScheduler()
{
    // Workers left running would outlive the object they read.
    Stop();
}

bool qCTaskScheduler::Start(const qCTVector<qSThreadParams>& records)
{
    if (m_vpThreads.GetCount() != 0)
        return false;
    const u32 count = records.GetCount();
    for (u32 i = 0; i < count; ++i)
    {
        void* block = GetMemoryManager()->Alloc(sizeof(qCTaskSchedulerThread), alignof(qCTaskSchedulerThread));
        if (!block)
            qFatalOutOfMemory(sizeof(qCTaskSchedulerThread), alignof(qCTaskSchedulerThread));
        m_vpThreads.Append(::new (block) qCTaskSchedulerThread);
    }
    for (u32 i = 0; i < count; ++i)
        m_vpThreads[i]->StartWorker(this, static_cast<i32>(i + 1), records[i]);
    return true;
}

bool qCTaskScheduler::StartUniform(const qSThreadParams& record)
{
    const u32 processors = GetProcessorCount();
    const u32 count = processors > 1 ? processors - 1 : 1;
    qCTVector<qSThreadParams> records;
    for (u32 i = 0; i < count; ++i)
        records.Append(record);
    return Start(records);
}

void qCTaskScheduler::Stop()
{
    const u32 count = m_vpThreads.GetCount();
    for (qCTaskSchedulerThread* thread : m_vpThreads)
    {
        if (thread->IsStarted())
        {
            thread->RequestStop();
            // A worker created suspended would otherwise never see the request.
            ResumeThread(thread->GetHandle());
        }
    }
    if (count != 0 && !m_oJobSemaphore.Release(10 * count))
        m_oJobSemaphore.Release(count);
    for (qCTaskSchedulerThread* thread : m_vpThreads)
    {
        if (thread->IsStarted())
            thread->JoinForever();
    }
    for (qCTaskSchedulerThread* thread : m_vpThreads)
    {
        thread->~qCTaskSchedulerThread();
        GetMemoryManager()->FreeBlock(thread);
    }
    m_vpThreads.Clear();
    // Jobs still queued stay queued, with their counts in the semaphore: a later WaitAndHelp on
    // their set runs them on its own thread.
}

void qCTaskScheduler::Submit(qITaskSet* set)
{
    const u32 threads = m_vpThreads.GetCount();
    // Without workers this wraps to 0xFFFFFFFF: every item becomes its own job.
    const u32 divisor = threads == 1 ? 1u : threads * threads - 1u;
    const u32 count = set->m_uCount;
    if (count == 0)
    {
        // Nothing to queue and nobody to wake.
        set->m_uPendingJobs.store(0, std::memory_order_release);
        return;
    }
    u32 jobs = 0;
    bool runHere = false;
    {
        qCCriticalSectionLock lock(m_oQueueLock);
        u64 chunk = count / divisor;
        if (chunk == 0)
            chunk = 1;
        // Never queue more jobs than the semaphore can count; with no room at all the set runs
        // here at once.
        const u32 queued = m_vQueue.GetCount();
        const u32 maximum = m_oJobSemaphore.GetMaximum();
        const u64 room = queued < maximum ? maximum - queued : 0;
        if (room == 0)
            runHere = true;
        else
        {
            if ((u64(count) + chunk - 1) / chunk > room)
                chunk = (u64(count) + room - 1) / room;
            jobs = static_cast<u32>((u64(count) + chunk - 1) / chunk);
            qSTaskJob* slot = m_vQueue.InsertRangeAt(queued, jobs);
            for (u64 first = 0; first < count; first += chunk, ++slot)
            {
                const u64 end = first + chunk < count ? first + chunk : count;
                *slot = qSTaskJob{set, static_cast<u32>(first), static_cast<u32>(end)};
            }
        }
        set->m_uPendingJobs.store(jobs, std::memory_order_release);
    }
    if (runHere)
        set->Run(0, count, 0);
    else if (jobs != 0)
        m_oJobSemaphore.Release(jobs);
}

bool qCTaskScheduler::PopJob(qSTaskJob& job)
{
    qCCriticalSectionLock lock(m_oQueueLock);
    const u32 count = m_vQueue.GetCount();
    if (count == 0)
        return false;
    job = m_vQueue[count - 1];
    m_vQueue.RemoveAt(count - 1);
    return true;
}

void qCTaskScheduler::RunJob(const qSTaskJob& job, u32 threadIndex)
{
    job.m_pSet->Run(job.m_uFirst, job.m_uEnd, threadIndex);
    // The set may be gone as soon as its count reaches 0: touch nothing of it afterwards.
    job.m_pSet->m_uPendingJobs.fetch_sub(1, std::memory_order_acq_rel);
}

bool qCTaskScheduler::RunOneJob(u32 threadIndex)
{
    qSTaskJob job{};
    if (!PopJob(job))
        return false;
    RunJob(job, threadIndex);
    return true;
}

bool qCTaskScheduler::TryRunOneJob(u32 threadIndex)
{
    return m_oJobSemaphore.TryWait() && RunOneJob(threadIndex);
}

void qCTaskScheduler::WaitAndHelp(qITaskSet* set)
{
    u32 idle = 0;
    while (!set->IsDone())
    {
        if (TryRunOneJob(0))
            idle = 0;
        else if (++idle < kHelperSpinCount)
            CpuPause();
        else
            std::this_thread::yield();
    }
}

u32 qCTaskScheduler::GetQueuedJobCount() const
{
    qCCriticalSectionLock lock(m_oQueueLock);
    return m_vQueue.GetCount();
}

// ---------------------------------------------------------------------------------------------

void StartTaskSchedulers()
{
    const u32 processors = GetProcessorCount();
    qCTVector<qSThreadParams> mainRecords;
    qCTVector<qSThreadParams> longTermRecords;
    for (u32 i = 0; i < processors; ++i)
    {
        mainRecords.Append(MakeThreadParams("qMainTaskScheduler"_qs, qThreadPriorityHighest));
        if (i + 1 < processors)
            longTermRecords.Append(
                MakeThreadParams("qLongTermTaskScheduler"_qs, qThreadPriorityBelowNormal));
    }
    qMainTaskScheduler.Start(mainRecords);
    qLongTermTaskScheduler.Start(longTermRecords);
}

void StopTaskSchedulers()
{
    qLongTermTaskScheduler.Stop();
    qMainTaskScheduler.Stop();
}

void TaskSchedulersHook(bool start)
{
    if (start)
        StartTaskSchedulers();
    else
        StopTaskSchedulers();
}

namespace
{
qSInitHook gTaskSchedulersHook(&TaskSchedulersHook, 3000);
} // namespace
