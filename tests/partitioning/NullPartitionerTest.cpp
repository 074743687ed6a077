#include "partitioning/NullPartitioner.h"
#include "partitioning/PartitionHandle.h"
#include "PartitioningTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct SNull
{
    qCNullPartitioner m_oPartition;
    qIPartitioningTraverser* m_pTraverser = m_oPartition.CreateTraverser();

    ~SNull() { m_oPartition.DestroyTraverser(m_pTraverser); }

    qIPartitioningAgent* Add(const qCBox3& box)
    {
        qIPartitioningAgent* a = m_oPartition.CreateAgent();
        a->SetBox(box);
        m_oPartition.AddAgent(a);
        return a;
    }
    std::vector<qIPartitioningAgent*> Box(const qCBox3& box)
    {
        CCollect c;
        m_pTraverser->TraverseBox(&m_oPartition, &c.m_oVisitor, box);
        return c.m_vFound;
    }
    std::vector<qIPartitioningAgent*> Planes(std::vector<qCVec4> planes)
    {
        CCollect c;
        m_pTraverser->TraversePlanes(&m_oPartition, &c.m_oVisitor, {planes.data(), u32(planes.size())});
        return c.m_vFound;
    }
};

using AgentList = std::vector<qIPartitioningAgent*>;
const qCBox3 kUnit(0, 0, 0, 1, 1, 1);
} // namespace

TEST(NullPartitioner, AgentLifecycleAndOrder)
{
    SNull n;
    qIPartitioningAgent* a = n.m_oPartition.CreateAgent();
    a->SetBox(kUnit);
    EXPECT_EQ(a->m_pUser, nullptr);
    EXPECT_EQ(n.m_oPartition.GetAgentCount(), 0u);
    EXPECT_TRUE(n.Box(kUnit).empty()); // not added yet

    n.m_oPartition.AddAgent(a);
    qIPartitioningAgent* b = n.Add(kUnit);
    qIPartitioningAgent* c = n.Add(kUnit);
    EXPECT_EQ(n.m_oPartition.GetAgentCount(), 3u);
    EXPECT_EQ(n.Box(kUnit), (AgentList{c, b, a})); // most recently added first

    n.m_oPartition.RemoveAgent(b);
    EXPECT_EQ(n.Box(kUnit), (AgentList{c, a}));
    n.m_oPartition.AddAgent(b); // added again: at the head
    EXPECT_EQ(n.Box(kUnit), (AgentList{b, c, a}));

    // A bounds change is seen by the next query without telling the partition.
    c->SetSphere({10, 10, 10}, 1.0f);
    EXPECT_EQ(n.Box(kUnit), (AgentList{b, a}));

    n.m_oPartition.DestroyAgent(b); // still added: removed first
    EXPECT_EQ(n.m_oPartition.GetAgentCount(), 2u);
    EXPECT_EQ(n.Box(kUnit), (AgentList{a}));
    n.m_oPartition.DestroyAgent(a);
    n.m_oPartition.DestroyAgent(c);
    EXPECT_EQ(n.m_oPartition.GetAgentCount(), 0u);
    EXPECT_EQ(n.m_oPartition.GetTraversalCount(), 0);
}

TEST(NullPartitioner, RegistrationHandles)
{
    SNull n;
    int thing = 0;
    qSPartitionHandle h;
    h.Register(&n.m_oPartition, &thing);
    EXPECT_EQ(h.m_pOwner, &n.m_oPartition);
    ASSERT_NE(h.m_pHandle, nullptr);
    EXPECT_EQ(h.m_pHandle->m_pUser, &thing);
    EXPECT_EQ(n.m_oPartition.GetAgentCount(), 0u); // created, not added

    n.m_oPartition.AddAgent(h.m_pHandle);
    bool pending = true;
    h.UpdateRect(qCVec4(0, 0, 2, 2), pending);
    EXPECT_FALSE(pending);
    EXPECT_EQ(n.Box(qCBox3(1.5f, 0, 1.5f, 3, 0, 3)), AgentList{h.m_pHandle});
    EXPECT_TRUE(n.Box(qCBox3(2.5f, 0, 0, 3, 0, 1)).empty());

    h.Unregister(); // the added agent is removed and destroyed
    EXPECT_EQ(h.m_pOwner, nullptr);
    EXPECT_EQ(h.m_pHandle, nullptr);
    EXPECT_EQ(n.m_oPartition.GetAgentCount(), 0u);
    EXPECT_TRUE(n.Box(qCBox3(0, -1, 0, 2, 1, 2)).empty());

    qSPartitionHandle plain;
    plain.Register(&n.m_oPartition);
    ASSERT_NE(plain.m_pHandle, nullptr);
    EXPECT_EQ(plain.m_pHandle->m_pUser, nullptr);
    plain.Unregister();
    plain.Unregister(); // twice: nothing more
    EXPECT_EQ(plain.m_pHandle, nullptr);
}

TEST(NullPartitioner, QueryTests)
{
    SNull n;
    qIPartitioningAgent* unit = n.Add(kUnit);
    qIPartitioningAgent* fresh = n.m_oPartition.CreateAgent(); // the empty box
    n.m_oPartition.AddAgent(fresh);
    EXPECT_FALSE(static_cast<qCNullPartitionerAgent*>(fresh)->IsValid());
    EXPECT_TRUE(static_cast<qCNullPartitionerAgent*>(unit)->IsValid());

    // Touching boxes overlap; a gap does not.
    EXPECT_EQ(n.Box({1, 1, 1, 2, 2, 2}), AgentList{unit});
    EXPECT_EQ(n.Box({-1, -1, -1, 0, 0, 0}), AgentList{unit});
    EXPECT_TRUE(n.Box({1.001f, 0, 0, 2, 1, 1}).empty());
    // An inverted query box reports nothing, though it passes the overlap test.
    EXPECT_TRUE(n.Box({1, 1, 1, 0, 0, 0}).empty());
    // Everything: still not the empty box.
    EXPECT_EQ(n.Box({-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f}), AgentList{unit});

    // A sphere query reports a box in the corner of its bounding box, outside the sphere.
    CCollect sphere;
    n.m_pTraverser->TraverseSphere(&n.m_oPartition, &sphere.m_oVisitor, {2, 2, 2}, 1.0f);
    EXPECT_EQ(sphere.m_vFound, AgentList{unit});

    // Planes: an empty list reports every added agent, the empty box too; the 0.001 tolerance.
    EXPECT_EQ(n.Planes({}), (AgentList{fresh, unit}));
    // Nearest corners x = 1 (normal -x) and x = 0 (normal +x), 0.0005 and 0.002 outside.
    EXPECT_EQ(n.Planes({{-1, 0, 0, -1.0005f}}), AgentList{unit});
    EXPECT_TRUE(n.Planes({{-1, 0, 0, -1.002f}}).empty());
    EXPECT_EQ(n.Planes({{1, 0, 0, -0.0005f}}), AgentList{unit});
    EXPECT_TRUE(n.Planes({{1, 0, 0, -0.002f}}).empty());
    // Every plane must pass.
    EXPECT_TRUE(n.Planes({{1, 0, 0, 5}, {0, 0, 1, -0.5f}, {0, 1, 0, 5}}).empty());

    // Segments: touching counts.
    const struct
    {
        qCVec3 m_v3From, m_v3To;
        bool m_bHit;
    } segments[] = {
        {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},   // through
        {{-1, 1, 1}, {2, 1, 1}, true},               // along an edge
        {{-1, 0.5f, 0.5f}, {-0.1f, 0.5f, 0.5f}, false}, // ends short
        {{2, 2, 2}, {3, 3, 3}, false},
    };
    for (const auto& s : segments)
    {
        CCollect c;
        n.m_pTraverser->TraverseSegment(&n.m_oPartition, &c.m_oVisitor, s.m_v3From, s.m_v3To);
        EXPECT_EQ(c.m_vFound.size(), s.m_bHit ? 1u : 0u) << s.m_v3From.m_fX << " " << s.m_v3To.m_fX;
    }

    // An agent query: the agent itself is reported.
    CCollect self;
    n.m_pTraverser->TraverseAgent(&n.m_oPartition, &self.m_oVisitor, *unit);
    EXPECT_EQ(self.m_vFound, AgentList{unit});
}

TEST(NullPartitioner, BoundsAndNodeSizeIgnored)
{
    qCNullPartitioner p;
    p.SetBounds({-10, -10, -10, 10, 10, 10});
    p.SetMinNodeSize(5.0f);
    EXPECT_EQ(p.GetMinNodeSize(), 0.0f);
    p.Update();
    p.Idle();
}

TEST(NullPartitioner, BrokenCallsRefused)
{
    SNull n;
    SNull other;
    qIPartitioningAgent* a = n.Add(kUnit);
    qIPartitioningAgent* foreign = other.Add(kUnit);
    {
        CLogCapture log;
        n.m_oPartition.AddAgent(a);
        EXPECT_TRUE(log.Contains({"qCNullPartitioner::AddAgent", "already added"}));
    }
    EXPECT_EQ(n.Box(kUnit), AgentList{a});
    {
        CLogCapture log;
        n.m_oPartition.AddAgent(foreign);
        n.m_oPartition.RemoveAgent(foreign);
        n.m_oPartition.DestroyAgent(foreign);
        EXPECT_EQ(log.Lines().size(), 3u);
        EXPECT_TRUE(log.Contains({"not created by this partitioner"}));
    }
    EXPECT_EQ(other.Box(kUnit), AgentList{foreign});
    n.m_oPartition.RemoveAgent(a);
    {
        CLogCapture log;
        n.m_oPartition.RemoveAgent(a);
        EXPECT_TRUE(log.Contains({"qCNullPartitioner::RemoveAgent", "not added"}));
    }
    n.m_oPartition.AddAgent(a);
    {
        // A traverser of another partitioner, and a query without a visitor, report nothing.
        CLogCapture log;
        CCollect c;
        other.m_pTraverser->TraverseBox(&n.m_oPartition, &c.m_oVisitor, kUnit);
        n.m_pTraverser->TraverseBox(&n.m_oPartition, nullptr, kUnit);
        EXPECT_TRUE(c.m_vFound.empty());
        EXPECT_EQ(log.Lines().size(), 2u);
        n.m_oPartition.DestroyTraverser(other.m_pTraverser);
        EXPECT_TRUE(log.Contains({"DestroyTraverser", "not created by this partitioner"}));
    }
    {
        // Removing agents from inside a query callback is refused; the walk stays sound.
        qIPartitioningAgent* b = n.Add(kUnit);
        struct SCtx
        {
            qCNullPartitioner* m_pPartition;
            u32 m_uCalls;
        } ctx{&n.m_oPartition, 0};
        qSPartitioningVisitor v{&ctx, [](void* c, qIPartitioningTraverser*, qIPartitioningAgent* agent) {
                                    auto* x = static_cast<SCtx*>(c);
                                    ++x->m_uCalls;
                                    x->m_pPartition->DestroyAgent(agent);
                                }};
        CLogCapture log;
        n.m_pTraverser->TraverseBox(&n.m_oPartition, &v, kUnit);
        EXPECT_EQ(ctx.m_uCalls, 2u);
        EXPECT_TRUE(log.Contains({"inside a query"}));
        EXPECT_EQ(n.Box(kUnit), (AgentList{b, a}));
    }
}

TEST(NullPartitioner, DebugDrawsCornerMarks)
{
    SNull n;
    qIPartitioningAgent* a = n.Add(kUnit);
    CRecordingRenderer r;
    qSPartitioningDrawStyle style;
    style.m_oColor = qCColor(1, 0, 0, 1);
    a->DebugDraw(r, style);
    ASSERT_EQ(r.m_vBoxes.size(), 1u);
    const auto& box = r.m_vBoxes[0];
    EXPECT_EQ(box.m_oDesc.m_v3Min, kUnit.m_v3Min);
    EXPECT_EQ(box.m_oDesc.m_v3Max, kUnit.m_v3Max);
    EXPECT_EQ(box.m_oDesc.m_fSize, 0.25f);
    EXPECT_EQ(box.m_oDesc.m_uFlag, 1u);
    EXPECT_EQ(box.m_oParams.m_oColor, style.m_oColor); // added or not: the null agent is never dimmed
    EXPECT_EQ(box.m_oParams.m_bWireframe, qSImDrawParams::GetDefault().m_bWireframe);
}
