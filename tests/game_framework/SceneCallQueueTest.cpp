/*
 * Queues member calls with arguments, and delegates, in a message queue and checks what Flush
 * runs. The targets write to a shared log, and some queue or remove calls while they run, which
 * covers changes to the queue in the middle of a flush. Removal goes by the object, whichever base
 * pointer names it, and must hand the nodes back to the pool. The queue holds plain pointers to
 * targets that live on the test's stack, so these have to outlive the flush.
 */
#include "game_framework/SceneCallQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct CBase
{
    virtual ~CBase() = default;
    i64 m_iPadding = 0;
};

// A target whose calls record themselves; it may queue or drop calls while it runs.
struct CTarget : CBase
{
    CTarget(const char* name, std::vector<std::string>* log) : m_pName(name), m_pLog(log) {}
    virtual ~CTarget() = default;

    void Say(i32 value, f32 scale)
    {
        // The scale is cut to an integer: value 1 with scale 2.0 on target "a" gives "a1x2".
        m_pLog->push_back(std::string(m_pName) + std::to_string(value) + "x" + std::to_string(int(scale)));
        // Only value 1 queues another call, with value 3, so a flush that also runs the added
        // calls comes to an end.
        if (m_pQueue && value == 1)
            m_pQueue->Queue<&CTarget::Say>(this, 3, 1.0f);
        // Removal from inside a running call; the target dropped may be this very object.
        if (m_pQueue && value == 2 && m_pDropOnTwo)
            m_pQueue->RemoveTarget(m_pDropOnTwo);
    }

    const char* m_pName;
    std::vector<std::string>* m_pLog;
    qCMessageQueue* m_pQueue = nullptr;
    CTarget* m_pDropOnTwo = nullptr;
};

// A second base before the target part, so that a CTarget pointer is not the object's address.
struct CFirst
{
    virtual ~CFirst() = default;
    i64 m_iFirst = 0;
};

// CFirst takes the start of the object, so the CTarget part lies at a higher address than the
// CMixed itself.
struct CMixed : CFirst, CTarget
{
    CMixed(const char* name, std::vector<std::string>* log) : CTarget(name, log) {}
};

TEST(SceneCallQueue, RunsInOrderWithTheCallsQueuedMeanwhile)
{
    std::vector<std::string> log;
    qCMessageQueue queue;
    CTarget a("a", &log), b("b", &log);
    a.m_pQueue = &queue;
    EXPECT_TRUE(queue.Queue<&CTarget::Say>(&a, 1, 2.0f));
    queue.Queue<&CTarget::Say>(&b, 2, 1.0f);
    // A null target is refused with false and adds nothing, so the count stays at 2.
    EXPECT_FALSE(queue.Queue<&CTarget::Say>(static_cast<CTarget*>(nullptr), 9, 1.0f));
    EXPECT_EQ(queue.GetCount(), 2u);
    queue.Flush();
    // The call a1 queues value 3 behind b2, which was already waiting, and the same flush still
    // reaches it.
    EXPECT_EQ(log, (std::vector<std::string>{"a1x2", "b2x1", "a3x1"}));
    EXPECT_TRUE(queue.IsEmpty());
    queue.Flush();
    EXPECT_EQ(log.size(), 3u);
}

TEST(SceneCallQueue, DropsTheCallsOfAnObjectWhateverBaseNamesIt)
{
    std::vector<std::string> log;
    qCMessageQueue queue;
    CMixed mixed("m", &log);
    CTarget other("o", &log);
    // Queued under the address of the CTarget part; the removals below name the object by other
    // types.
    queue.Queue<&CTarget::Say>(static_cast<CTarget*>(&mixed), 5, 1.0f);
    queue.Queue<&CTarget::Say>(&other, 6, 1.0f);
    queue.Queue<&CTarget::Say>(static_cast<CTarget*>(&mixed), 7, 1.0f);
    EXPECT_EQ(queue.RemoveTarget(static_cast<CBase*>(static_cast<CTarget*>(&mixed))), 2u);
    // Nothing is left to remove here: calls 5 and 7 went with the line above.
    EXPECT_EQ(queue.RemoveTarget(&mixed), 0u);
    queue.Flush();
    EXPECT_EQ(log, (std::vector<std::string>{"o6x1"}));
}

TEST(SceneCallQueue, ARunningCallMayDropItsOwnTargetsCalls)
{
    std::vector<std::string> log;
    qCMessageQueue queue;
    CTarget a("a", &log);
    a.m_pQueue = &queue;
    a.m_pDropOnTwo = &a;
    queue.Queue<&CTarget::Say>(&a, 2, 1.0f);
    queue.Queue<&CTarget::Say>(&a, 4, 1.0f);
    queue.Flush();
    // While a2 runs it drops a4, which was still waiting.
    EXPECT_EQ(log, (std::vector<std::string>{"a2x1"}));
    // Every node is free again, including that of the call that did the removing.
    EXPECT_EQ(queue.GetFreeNodeCount(), queue.GetPoolNodeCount());
}

TEST(SceneCallQueue, NodesComeBackToThePool)
{
    std::vector<std::string> log;
    qCMessageQueue queue;
    queue.SetThreadSafe(true);
    CTarget a("a", &log);
    for (i32 i = 0; i < 70; ++i)
        queue.Queue<&CTarget::Say>(&a, i, 1.0f);
    // 70 calls do not fit in one block but fit in two, so the pool grows exactly twice.
    EXPECT_EQ(queue.GetPoolNodeCount(), 2 * qCMessageQueue::kBlockNodes);
    queue.Clear();
    EXPECT_TRUE(log.empty()) << "cleared calls do not run";
    EXPECT_EQ(queue.GetFreeNodeCount(), queue.GetPoolNodeCount());
    for (i32 i = 0; i < 70; ++i)
        queue.Queue<&CTarget::Say>(&a, i, 1.0f);
    EXPECT_EQ(queue.GetPoolNodeCount(), 2 * qCMessageQueue::kBlockNodes) << "freed nodes are reused";
    queue.Flush();
    // This target has no m_pQueue, so values 1 and 2 only log and 70 calls give 70 lines.
    EXPECT_EQ(log.size(), 70u);
    EXPECT_EQ(log.back(), "a69x1");
}
} // namespace

namespace
{
struct CDelegateTarget
{
    void Tick() { m_pLog->push_back(m_pName); }
    const char* m_pName;
    std::vector<std::string>* m_pLog;
};

TEST(SceneCallQueue, DelegatesQueueWithCallsAndLeaveWithTheirObject)
{
    std::vector<std::string> log;
    qCMessageQueue queue;
    CDelegateTarget a{"a", &log}, b{"b", &log};
    using Call = qCTDelegate<void()>;
    // Bound delegates share the queue and its removal rules with the typed calls.
    EXPECT_TRUE(queue.QueueDelegate(Call::FromMember<&CDelegateTarget::Tick>(&a)));
    EXPECT_TRUE(queue.QueueDelegate(Call::FromMember<&CDelegateTarget::Tick>(&b)));
    EXPECT_TRUE(queue.QueueDelegate(Call::FromMember<&CDelegateTarget::Tick>(&a)));
    // An empty delegate has nothing to call and is refused, like a null target.
    EXPECT_FALSE(queue.QueueDelegate(Call()));
    // The plain address of the object is enough to match the first and third delegates.
    EXPECT_EQ(queue.RemoveTarget(static_cast<const void*>(&a)), 2u);
    queue.Flush();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(queue.IsEmpty());
}
} // namespace
