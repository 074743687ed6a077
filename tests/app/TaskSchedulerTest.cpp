/*
 * Checks how the scheduler cuts task sets into jobs, who runs those jobs and what starting,
 * stopping and a full queue do to them. Two task sets act as probes: one logs each range it is
 * given, the other counts hits per item and notes mismatched ranges, marks and thread names. A
 * typical test submits a set, lets the calling thread help until the set is done, and only then
 * reads the probe's fields. Workers that are created suspended, or not started at all, make the
 * job counts predictable, while running workers are used to look for lost or doubled items.
 */
#include "app/TaskScheduler.h"

#include "kernel/system/StartHook.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// One call of Run: the half-open range [first, end), the index of the thread that ran it and
// whether that thread carried the worker mark.
struct qSRanRange
{
    u32 m_uFirst;
    u32 m_uEnd;
    u32 m_uThread;
    bool m_bMarked;
};

// Records every range it runs.
class qCRecordingSet : public qITaskSet
{
public:
    explicit qCRecordingSet(u32 count) : qITaskSet(count) {}

    void Run(u32 first, u32 end, u32 threadIndex) override
    {
        // Workers and the waiting thread may call Run at the same time, so the vector is guarded.
        std::lock_guard<std::mutex> lock(m_oMutex);
        m_vRanges.push_back({first, end, threadIndex, IsWorkerMarked()});
    }

    std::mutex m_oMutex;
    std::vector<qSRanRange> m_vRanges;
};

// Counts each item it runs, with the names of the threads that ran jobs.
class qCCountingSet : public qITaskSet
{
public:
    // The hit vector gets its full size here because atomics can be neither copied nor moved,
    // which rules out growing it later.
    explicit qCCountingSet(u32 count) : qITaskSet(count), m_vHits(count) {}

    void Run(u32 first, u32 end, u32 threadIndex) override
    {
        // A range must hold at least one item and end within the set.
        if (first >= end || end > GetCount())
            m_uBadRanges.fetch_add(1);
        // The second bound keeps the index inside m_vHits even for a range just counted as bad.
        // Relaxed order is enough, as the hits are read after the set has been waited for.
        for (u32 i = first; i < end && i < GetCount(); ++i)
            m_vHits[i].fetch_add(1, std::memory_order_relaxed);
        if (threadIndex > m_uMaxThread.load())
            m_uMaxThread.store(threadIndex);
        // Index 0 stands for the helping thread, which must be unmarked; every other index must
        // come with the mark.
        if ((threadIndex != 0) != IsWorkerMarked())
            m_uBadMarks.fetch_add(1);
        // The helping thread is skipped since it keeps its own name, which would fail the name
        // checks.
        if (threadIndex != 0)
        {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            std::lock_guard<std::mutex> lock(m_oMutex);
            m_vNames.push_back(name);
        }
    }

    bool EachItemOnce() const
    {
        // Comparing with exactly 1 catches items left out as well as items run twice.
        return std::all_of(m_vHits.begin(), m_vHits.end(), [](const std::atomic<u32>& hits) { return hits.load() == 1; });
    }

    std::vector<std::atomic<u32>> m_vHits;
    std::atomic<u32> m_uBadRanges{0};
    std::atomic<u32> m_uBadMarks{0};
    std::atomic<u32> m_uMaxThread{0};
    std::mutex m_oMutex;
    std::vector<std::string> m_vNames;
};

// Builds one start record for each worker wanted; an empty result starts a scheduler with no
// workers.
qCTVector<qSThreadParams> Records(u32 count, bool suspended)
{
    qCTVector<qSThreadParams> records;
    for (u32 i = 0; i < count; ++i)
    {
        qSThreadParams* record = records.Append(MakeThreadParams("qTestScheduler"_qs, qThreadPriorityNormal));
        record->m_bCreateSuspended = suspended;
    }
    return records;
}
} // namespace

// A new set counts as done before it is submitted. SplitTaskJob moves up to n items from the front
// of source into cut: from [4, 10) with n = 100 the cut is clamped to [4, 10) and source is left
// as the empty [10, 10), while n = 0 gives an empty cut and leaves source whole.
TEST(TaskSet, ConstructorsAndSplitTaskJob)
{
    qCRecordingSet set(7);
    EXPECT_EQ(set.GetCount(), 7u);
    EXPECT_EQ(set.GetValue(), 1u);
    EXPECT_TRUE(set.IsDone());

    struct Case
    {
        u32 m_uFirst, m_uEnd, m_uN;
        u32 m_uCutEnd, m_uRestFirst;
    } cases[] = {{0, 10, 4, 4, 4}, {4, 10, 6, 10, 10}, {4, 10, 100, 10, 10}, {3, 3, 2, 3, 3}, {0, 10, 0, 0, 0}};
    for (const Case& c : cases)
    {
        qSTaskJob source{&set, c.m_uFirst, c.m_uEnd};
        qSTaskJob cut{};
        SplitTaskJob(cut, source, c.m_uN);
        EXPECT_EQ(cut.m_pSet, &set);
        EXPECT_EQ(cut.m_uFirst, c.m_uFirst);
        EXPECT_EQ(cut.m_uEnd, c.m_uCutEnd);
        EXPECT_EQ(source.m_uFirst, c.m_uRestFirst);
        EXPECT_EQ(source.m_uEnd, c.m_uEnd);
    }
}

// Workers created suspended never take a job, so the queue can be inspected and then emptied
// by the waiting thread alone, newest job first.
TEST(TaskScheduler, SubmitCutsSetsByWorkerCount)
{
    // The expected chunks fit count / (threads * threads - 1), with at least 1 item. Eight workers
    // and 1000 items give 1000 / 63 = 15, so 66 full jobs and a last one of 10 items: 67 jobs.
    struct Case
    {
        u32 m_uThreads;
        u32 m_uCount;
        u32 m_uJobs;
        u32 m_uChunk;
    } cases[] = {
        {4, 10, 10, 1},  {4, 30, 15, 2}, {4, 31, 16, 2}, {1, 1000, 1, 1000},
        {8, 1000, 67, 15}, {0, 5, 5, 1}, {4, 0, 0, 0},
        // Two workers: divisor 3; three: divisor 8.
        {2, 1000, 4, 333}, {2, 10, 4, 3}, {3, 1000, 8, 125}, {3, 17, 9, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_uThreads << " threads, " << c.m_uCount << " items");
        qCTaskScheduler scheduler;
        ASSERT_TRUE(scheduler.Start(Records(c.m_uThreads, true)));
        EXPECT_EQ(scheduler.GetThreadCount(), c.m_uThreads);

        qCRecordingSet set(c.m_uCount);
        scheduler.Submit(&set);
        // The set's own count, the queue length and the semaphore must agree, or workers would
        // wake for missing jobs or sleep past queued ones.
        EXPECT_EQ(set.GetPendingJobCount(), c.m_uJobs);
        EXPECT_EQ(scheduler.GetQueuedJobCount(), c.m_uJobs);
        EXPECT_EQ(scheduler.GetJobSemaphore().GetCount(), c.m_uJobs);
        scheduler.WaitAndHelp(&set);
        EXPECT_TRUE(set.IsDone());
        EXPECT_EQ(scheduler.GetQueuedJobCount(), 0u);

        ASSERT_EQ(set.m_vRanges.size(), c.m_uJobs);
        // Newest first: the highest range runs first, and the ranges tile [0, count).
        u32 end = c.m_uCount;
        // Walks down from the end of the set: each range must end where the one before it began,
        // so a gap or an overlap fails here.
        for (const qSRanRange& range : set.m_vRanges)
        {
            EXPECT_EQ(range.m_uEnd, end);
            EXPECT_LT(range.m_uFirst, range.m_uEnd);
            EXPECT_EQ(range.m_uThread, 0u);
            EXPECT_FALSE(range.m_bMarked);
            end = range.m_uFirst;
        }
        EXPECT_EQ(end, 0u);
        if (c.m_uJobs != 0)
        {
            // The job run last is the oldest one, [0, chunk), so its end is the chunk size.
            EXPECT_EQ(set.m_vRanges.back().m_uEnd, c.m_uChunk);
        }
        scheduler.Stop();
        EXPECT_EQ(scheduler.GetThreadCount(), 0u);
    }
}

TEST(TaskScheduler, WorkersAndHelperCoverEveryItemOnce)
{
    qCTaskScheduler scheduler;
    ASSERT_TRUE(scheduler.Start(Records(4, false)));
    // A scheduler that is already running refuses a second start and keeps its four workers.
    EXPECT_FALSE(scheduler.Start(Records(2, false)));
    EXPECT_EQ(scheduler.GetThreadCount(), 4u);

    // Repeated so that workers and helper meet in different orders.
    for (u32 round = 0; round < 20; ++round)
    {
        qCCountingSet first(10000);
        qCCountingSet second(37);
        scheduler.Submit(&first);
        scheduler.Submit(&second);
        // The set submitted last is waited for first, so a wait must work whatever else is queued.
        // Both waits must return before the sets go out of scope.
        scheduler.WaitAndHelp(&second);
        scheduler.WaitAndHelp(&first);
        ASSERT_TRUE(first.EachItemOnce());
        ASSERT_TRUE(second.EachItemOnce());
        EXPECT_EQ(first.m_uBadRanges.load() + second.m_uBadRanges.load(), 0u);
        EXPECT_EQ(first.m_uBadMarks.load() + second.m_uBadMarks.load(), 0u);
        EXPECT_LE(first.m_uMaxThread.load(), 4u);
        for (const std::string& name : first.m_vNames)
            EXPECT_EQ(name, "qTestScheduler");
    }
    scheduler.Stop();
    EXPECT_EQ(scheduler.GetThreadCount(), 0u);
    scheduler.Stop();
    EXPECT_EQ(scheduler.GetThreadCount(), 0u);
}

TEST(TaskScheduler, EmptySetAndSubmitWithoutWorkers)
{
    qCTaskScheduler scheduler;
    qCRecordingSet empty(0);
    scheduler.Submit(&empty);
    EXPECT_TRUE(empty.IsDone());
    EXPECT_EQ(scheduler.GetQueuedJobCount(), 0u);
    EXPECT_EQ(scheduler.GetJobSemaphore().GetCount(), 0u);
    scheduler.WaitAndHelp(&empty);
    EXPECT_TRUE(empty.m_vRanges.empty());

    // Never started: the waiting thread runs every item as its own job.
    qCRecordingSet set(6);
    scheduler.Submit(&set);
    EXPECT_EQ(set.GetPendingJobCount(), 6u);
    scheduler.WaitAndHelp(&set);
    ASSERT_EQ(set.m_vRanges.size(), 6u);
    for (const qSRanRange& range : set.m_vRanges)
        EXPECT_EQ(range.m_uEnd - range.m_uFirst, 1u);

    // Stopped: the same.
    ASSERT_TRUE(scheduler.StartUniform(qSThreadParams()));
    // A uniform start leaves one processor for the calling thread but still creates at least one
    // worker.
    EXPECT_EQ(scheduler.GetThreadCount(), std::max(1u, GetProcessorCount() - 1));
    scheduler.Stop();
    qCCountingSet after(50);
    scheduler.Submit(&after);
    scheduler.WaitAndHelp(&after);
    EXPECT_TRUE(after.EachItemOnce());
    EXPECT_EQ(after.m_uMaxThread.load(), 0u);
}

TEST(TaskScheduler, StopLeavesQueuedJobsToTheirWaiter)
{
    qCTaskScheduler scheduler;
    // Suspended workers cannot take a job between the submit and the stop, which keeps the count
    // at three.
    ASSERT_TRUE(scheduler.Start(Records(2, true)));
    qCCountingSet set(9);
    scheduler.Submit(&set);
    EXPECT_EQ(set.GetPendingJobCount(), 3u); // two workers: three jobs of three
    scheduler.Stop();
    EXPECT_EQ(scheduler.GetThreadCount(), 0u);
    // Not run by the stop: still queued, their counts still in the semaphore.
    EXPECT_EQ(set.GetPendingJobCount(), 3u);
    EXPECT_EQ(scheduler.GetQueuedJobCount(), 3u);
    EXPECT_GE(scheduler.GetJobSemaphore().GetCount(), 3u);
    // The waiter runs them itself.
    scheduler.WaitAndHelp(&set);
    EXPECT_TRUE(set.EachItemOnce());
    EXPECT_EQ(set.m_uMaxThread.load(), 0u);
    EXPECT_EQ(scheduler.GetQueuedJobCount(), 0u);
}

TEST(TaskScheduler, QueueNeverOutgrowsTheSemaphore)
{
    // The argument limits the queue to 8 jobs. Chunks of 2 would cut 20 items into 10 jobs, so the
    // chunk grows to 3 and gives 7.
    qCTaskScheduler scheduler(8);
    qCCountingSet first(20);
    scheduler.Submit(&first);
    EXPECT_EQ(first.GetPendingJobCount(), 7u); // chunks of 3
    qCCountingSet second(5);
    scheduler.Submit(&second);
    EXPECT_EQ(second.GetPendingJobCount(), 1u); // one slot left
    qCCountingSet third(4);
    scheduler.Submit(&third); // no room at all: run at once
    EXPECT_TRUE(third.IsDone());
    EXPECT_TRUE(third.EachItemOnce());
    // The first two sets fill all 8 places; the third ran inside Submit and added no count.
    EXPECT_EQ(scheduler.GetJobSemaphore().GetCount(), 8u);
    scheduler.WaitAndHelp(&first);
    scheduler.WaitAndHelp(&second);
    EXPECT_TRUE(first.EachItemOnce());
    EXPECT_TRUE(second.EachItemOnce());
}

TEST(TaskScheduler, GlobalSchedulersStartAndStopThroughTheirHook)
{
    bool registered = false;
    if (qSInitHookList* list = GetInitHookList())
    {
        // The walk stops at a null link as well as at the list's end marker.
        for (qSInitHook* hook = list->m_pFirst; hook && hook != InitHookEnd(); hook = hook->m_pNext)
            registered |= hook->m_pCallback == &TaskSchedulersHook && hook->m_uPriority == 3000;
    }
    EXPECT_TRUE(registered);

    const u32 processors = GetProcessorCount();
    // Calls the hook directly, true to start and false to stop, so the global schedulers are
    // running only within this test's middle part.
    TaskSchedulersHook(true);
    EXPECT_EQ(qMainTaskScheduler.GetThreadCount(), processors);
    EXPECT_EQ(qLongTermTaskScheduler.GetThreadCount(), processors - 1);

    qCCountingSet set(5000);
    qMainTaskScheduler.Submit(&set);
    qMainTaskScheduler.WaitAndHelp(&set);
    EXPECT_TRUE(set.EachItemOnce());
    // Linux keeps 15 bytes of a thread name, so the scheduler's longer name is compared in its cut
    // form.
    for (const std::string& name : set.m_vNames)
        EXPECT_EQ(name, "qMainTaskSchedu");

    qCCountingSet longTerm(300);
    qLongTermTaskScheduler.Submit(&longTerm);
    qLongTermTaskScheduler.WaitAndHelp(&longTerm);
    EXPECT_TRUE(longTerm.EachItemOnce());
    for (const std::string& name : longTerm.m_vNames)
        EXPECT_EQ(name, "qLongTermTaskSc");

    TaskSchedulersHook(false);
    EXPECT_EQ(qMainTaskScheduler.GetThreadCount(), 0u);
    EXPECT_EQ(qLongTermTaskScheduler.GetThreadCount(), 0u);
}
