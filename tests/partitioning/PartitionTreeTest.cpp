#include "partitioning/BasicOctree.h"
#include "partitioning/BasicQuadTree2.h"
#include "partitioning/NullPartitioner.h"
#include "PartitioningTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace
{
using AgentList = std::vector<qIPartitioningAgent*>;

template <class TTree>
struct STree
{
    using Node = typename TTree::Node;
    using Agent = typename TTree::Agent;

    TTree m_oTree;
    qIPartitioningTraverser* m_pTraverser = m_oTree.CreateTraverser();

    ~STree()
    {
        m_oTree.DestroyTraverser(m_pTraverser);
        while (m_oTree.GetAgentCount())
            m_oTree.DestroyAgent(m_oTree.GetAllAgents()[0]);
    }

    Agent* Add(const qCBox3& box)
    {
        auto* a = static_cast<Agent*>(m_oTree.CreateAgent());
        a->SetBox(box);
        m_oTree.AddAgent(a);
        return a;
    }
    // n small boxes around (x, y, z).
    void AddMany(u32 n, f32 x, f32 y, f32 z)
    {
        for (u32 i = 0; i < n; ++i)
            Add({x, y, z, x + 0.1f, y + 0.1f, z + 0.1f});
    }
    AgentList Box(const qCBox3& box)
    {
        CCollect c;
        m_pTraverser->TraverseBox(&m_oTree, &c.m_oVisitor, box);
        return c.Sorted();
    }
    // How many leaves list the agent.
    u32 Leaves(const qIPartitioningAgent* agent) const { return CountIn(m_oTree.GetRoot(), agent); }
    static u32 CountIn(const Node& node, const qIPartitioningAgent* agent)
    {
        if (node.IsLeaf())
        {
            u32 n = 0;
            for (const Agent* a : node.m_vpAgents)
                n += a == agent ? 1u : 0u;
            return n;
        }
        u32 n = 0;
        for (u32 i = 0; i < TTree::kChildren; ++i)
            n += CountIn(node.m_pChildren[i], agent);
        return n;
    }
    static u32 Depth(const Node& node)
    {
        u32 deepest = 0;
        for (u32 i = 0; !node.IsLeaf() && i < TTree::kChildren; ++i)
            deepest = std::max(deepest, 1 + Depth(node.m_pChildren[i]));
        return deepest;
    }
    bool IsOutside(const qIPartitioningAgent* agent) const
    {
        for (const Agent* a : m_oTree.GetOutside())
            if (a == agent)
                return true;
        return false;
    }
};

// A null partitioner holding one box.
struct SNullTwin
{
    qCNullPartitioner m_oPartition;
    qIPartitioningAgent* m_pAgent = m_oPartition.CreateAgent();
    qIPartitioningTraverser* m_pTraverser = m_oPartition.CreateTraverser();

    explicit SNullTwin(const qCBox3& box)
    {
        m_pAgent->SetBox(box);
        m_oPartition.AddAgent(m_pAgent);
    }
    ~SNullTwin()
    {
        m_oPartition.DestroyTraverser(m_pTraverser);
        m_oPartition.DestroyAgent(m_pAgent);
    }
    size_t Planes(const qSPlaneList& planes)
    {
        CCollect c;
        m_pTraverser->TraversePlanes(&m_oPartition, &c.m_oVisitor, planes);
        return c.m_vFound.size();
    }
};

// A random box for the tree's kind: heights -1 to 1 for a ground tree.
template <class TTree>
qCBox3 RandomBox(std::mt19937& rng, std::uniform_real_distribution<f32>& coord,
                 std::uniform_real_distribution<f32>& size)
{
    const f32 x = coord(rng), y = coord(rng), z = coord(rng);
    return TTree::kChildren == 4 ? qCBox3(x, -1, z, x + size(rng), 1, z + size(rng))
                                 : qCBox3(x, y, z, x + size(rng), y + size(rng), z + size(rng));
}

const qCBox3 kBounds(-8, -8, -8, 8, 8, 8);
const qCBox3 kAll(-100, -100, -100, 100, 100, 100);

template <class TTree>
class PartitionTree : public ::testing::Test
{
};
using TreeTypes = ::testing::Types<qCBasicOctree, qCBasicQuadTree2>;
TYPED_TEST_SUITE(PartitionTree, TreeTypes);
} // namespace

TYPED_TEST(PartitionTree, OutsideListBeforeBounds)
{
    STree<TypeParam> t;
    EXPECT_EQ(t.m_oTree.GetMinNodeSize(), 1.0f);
    auto* origin = t.Add({0, 0, 0, 0, 0, 0}); // the root cell is the point at the origin
    auto* away = t.Add({1, 1, 1, 2, 2, 2});
    auto* fresh = static_cast<typename TypeParam::Agent*>(t.m_oTree.CreateAgent());
    EXPECT_EQ(fresh->m_iIndex, 2);
    EXPECT_EQ(t.m_oTree.GetAgentCount(), 3u); // created agents, added or not
    EXPECT_EQ(t.Leaves(origin), 1u);
    EXPECT_TRUE(t.IsOutside(away));
    EXPECT_EQ(t.Box({1.5f, 1.5f, 1.5f, 3, 3, 3}), AgentList{away});
    EXPECT_EQ(t.Box(kAll).size(), 2u);
}

TYPED_TEST(PartitionTree, DepthLimit)
{
    const struct
    {
        qCBox3 m_oBounds;
        f32 m_fMinNodeSize;
        u32 m_uDepth;
    } cases[] = {
        {{-1000, -1, -1000, 1000, 1, 1000}, 50.0f, 5u}, // the y extent is not used
        {{-8, -8, -8, 8, 8, 8}, 1.0f, 3u},
        {{-8, -8, -8, 8, 8, 8}, 8.0f, 0u},
        {{0, 0, 0, 100, 100, 4}, 1.0f, 1u}, // the smaller of x and z
    };
    for (const auto& c : cases)
    {
        STree<TypeParam> t;
        t.m_oTree.SetBounds(c.m_oBounds);
        t.m_oTree.SetMinNodeSize(c.m_fMinNodeSize);
        const qCVec3 centre = (c.m_oBounds.m_v3Min + c.m_oBounds.m_v3Max) * 0.5f;
        t.AddMany(20, centre.m_fX - 0.5f, centre.m_fY - 0.5f, centre.m_fZ - 0.5f);
        for (int i = 0; i < 10; ++i)
            t.m_oTree.Update();
        EXPECT_EQ(t.m_oTree.GetMaxDepth(), c.m_uDepth);
        // The crowded leaf splits down to the limit and no further.
        EXPECT_EQ(t.Depth(t.m_oTree.GetRoot()), c.m_uDepth);
    }
}

TYPED_TEST(PartitionTree, SplitOneLevelPerUpdateAndCollapse)
{
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    t.AddMany(8, -6, -6, -6);
    t.m_oTree.Update();
    EXPECT_TRUE(t.m_oTree.GetRoot().IsLeaf()); // 8 entries: no split
    auto* ninth = t.Add({-6, -6, -6, -5.9f, -5.9f, -5.9f});
    EXPECT_TRUE(t.m_oTree.GetRoot().IsLeaf()); // adding never splits
    t.m_oTree.Update();
    const auto& root = t.m_oTree.GetRoot();
    ASSERT_FALSE(root.IsLeaf());
    EXPECT_EQ(root.m_vpAgents.GetCount(), 0u);
    EXPECT_EQ(root.m_pChildren[0].m_vpAgents.GetCount(), 9u);
    EXPECT_TRUE(root.m_pChildren[0].IsLeaf()); // one level per Update
    EXPECT_EQ(root.m_pChildren[3].m_uChildIndex, 3u);
    EXPECT_EQ(root.m_pChildren[3].m_pParent, &root);
    t.m_oTree.Update();
    EXPECT_FALSE(root.m_pChildren[0].IsLeaf());
    EXPECT_EQ(t.Box({-7, -7, -7, -5, -5, -5}).size(), 9u);

    // Down to 7 entries: the whole subtree collapses on the next Update.
    t.m_oTree.DestroyAgent(ninth);
    t.m_oTree.RemoveAgent(t.m_oTree.GetAllAgents()[0]);
    t.m_oTree.Update();
    EXPECT_TRUE(root.IsLeaf());
    EXPECT_EQ(root.m_vpAgents.GetCount(), 7u);
}

TYPED_TEST(PartitionTree, SharedAgentsAndCentrePlanes)
{
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    auto* straddle = t.Add({-1, -1, -1, 1, 1, 1});
    auto* belowCentre = t.Add({-2, -6, -6, 0, -5, -5}); // max x on the centre plane
    auto* atCentre = t.Add({0, -6, -6, 2, -5, -5});     // min x on the centre plane
    t.AddMany(7, 5, 5, 5);
    t.m_oTree.Update();
    ASSERT_FALSE(t.m_oTree.GetRoot().IsLeaf());
    EXPECT_EQ(t.Leaves(straddle), TypeParam::kChildren);
    EXPECT_EQ(t.Leaves(belowCentre), 2u);
    EXPECT_EQ(t.Leaves(atCentre), 1u);
    // Each reported once however many leaves list it.
    EXPECT_EQ(t.Box(kAll).size(), 10u);
    EXPECT_EQ(t.Box({-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}), AgentList{straddle});
    // Touching the centre plane from either side finds the agent on it.
    EXPECT_EQ(t.Box({-3, -7, -7, -2, -4, -4}), AgentList{belowCentre});
    auto touching = t.Box({2, -7, -7, 3, -4, -4});
    EXPECT_EQ(touching, AgentList{atCentre});
}

TYPED_TEST(PartitionTree, MovesAndRenumbering)
{
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    auto* a = t.Add({1, 1, 1, 2, 2, 2});
    auto* b = t.Add({1, 1, 1, 2, 2, 2});
    const auto& list = t.m_oTree.GetRoot().m_vpAgents;
    a->SetBox({1, 1, 1, 2, 2, 2}); // the same box: not removed and added again
    EXPECT_EQ(list[0], a);
    a->SetBox({1, 1, 1, 3, 3, 3});
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], a);
    a->SetSphere({20, 0, 20}, 1.0f); // leaves the root cell
    EXPECT_TRUE(t.IsOutside(a));
    EXPECT_EQ(list.GetCount(), 1u);
    a->SetBox({-3, -3, -3, -2, -2, -2}); // back in
    EXPECT_EQ(t.Box({-3, -3, -3, -3, -3, -3}), AgentList{a});

    // Destroying closes the gap in creation order and renumbers the agents behind; queries, moves
    // and removals between destroys still find each agent once.
    t.AddMany(10, 4, 4, 4);
    t.m_oTree.Update();
    std::vector<qIPartitioningAgent*> order(t.m_oTree.GetAllAgents().begin(), t.m_oTree.GetAllAgents().end());
    ASSERT_EQ(order.size(), 12u);
    t.m_oTree.DestroyAgent(order[3]);
    EXPECT_EQ(t.Box(kAll).size(), 11u);
    t.m_oTree.DestroyAgent(order[0]);
    t.m_oTree.DestroyAgent(order[11]);
    order[5]->SetBox({4, 4, 4, 4.5f, 4.5f, 4.5f});
    t.m_oTree.RemoveAgent(order[6]);
    EXPECT_EQ(t.Box({3.9f, 3.9f, 3.9f, 5, 5, 5}).size(), 7u);
    t.m_oTree.AddAgent(order[6]);
    t.m_oTree.DestroyAgent(order[10]);
    order.erase(order.begin() + 10, order.end());
    order.erase(order.begin() + 3);
    order.erase(order.begin());
    const auto& all = t.m_oTree.GetAllAgents();
    ASSERT_EQ(t.m_oTree.GetAgentCount(), 8u);
    ASSERT_EQ(all.GetCount(), 8u);
    for (u32 i = 0; i < all.GetCount(); ++i)
    {
        EXPECT_EQ(all[i], order[i]) << i;
        EXPECT_EQ(all[i]->m_iIndex, i32(i));
    }
    EXPECT_EQ(t.Box(kAll).size(), 8u);
    EXPECT_EQ(t.Box({3.9f, 3.9f, 3.9f, 5, 5, 5}).size(), 7u);
    // Destroyed the first of all, a new agent still comes last.
    t.m_oTree.DestroyAgent(order[0]);
    EXPECT_EQ(static_cast<qCPartitionTreeAgentBase*>(t.m_oTree.CreateAgent())->m_iIndex, 7);
    EXPECT_EQ(t.m_oTree.GetAllAgents()[0], order[1]);
    EXPECT_EQ(t.m_oTree.GetAllAgents()[0]->m_iIndex, 0);
}

// Destroying agents leaves the cells alone, even the last agent: only Update reshapes the tree.
TYPED_TEST(PartitionTree, DestroyingEveryAgentKeepsTheCells)
{
    constexpr u32 kLast = TypeParam::kChildren - 1;
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    AgentList crowd;
    for (int i = 0; i < 9; ++i)
        crowd.push_back(t.Add({5, 5, 5, 6, 6, 6}));
    t.m_oTree.Update();
    ASSERT_FALSE(t.m_oTree.GetRoot().IsLeaf());
    for (qIPartitioningAgent* agent : crowd)
        t.m_oTree.DestroyAgent(agent);
    auto* a = t.Add({5, 5, 5, 6, 6, 6});
    auto* b = t.Add({-6, -6, -6, -5, -5, -5});
    const auto& root = t.m_oTree.GetRoot();
    ASSERT_FALSE(root.IsLeaf());
    EXPECT_EQ(root.m_pChildren[kLast].m_vpAgents.GetCount(), 1u);
    EXPECT_EQ(root.m_pChildren[kLast].m_vpAgents[0], a);
    EXPECT_EQ(root.m_pChildren[0].m_vpAgents.GetCount(), 1u);
    EXPECT_EQ(root.m_pChildren[0].m_vpAgents[0], b);
    CCollect found;
    t.m_pTraverser->TraverseBox(&t.m_oTree, &found.m_oVisitor, kAll);
    EXPECT_EQ(found.m_vFound, (AgentList{b, a})) << "children in order";
    t.m_oTree.Update();
    ASSERT_TRUE(root.IsLeaf());
    EXPECT_EQ(root.m_vpAgents.GetCount(), 2u);
    EXPECT_EQ(root.m_vpAgents[0], b);
    EXPECT_EQ(root.m_vpAgents[1], a);
}

TYPED_TEST(PartitionTree, NewBounds)
{
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    auto* left = t.Add({-6, -6, -6, -5, -5, -5});
    auto* far = t.Add({10, 0, 10, 11, 1, 11});
    t.AddMany(9, 1, 1, 1);
    t.m_oTree.Update();
    ASSERT_FALSE(t.m_oTree.GetRoot().IsLeaf());
    EXPECT_TRUE(t.IsOutside(far));

    t.m_oTree.SetBounds({0, 0, 0, 16, 16, 16});
    EXPECT_TRUE(t.m_oTree.GetRoot().IsLeaf()); // rebuilt by the next Update
    EXPECT_TRUE(t.IsOutside(left));
    EXPECT_FALSE(t.IsOutside(far));
    EXPECT_EQ(t.Leaves(far), 1u);
    EXPECT_EQ(t.m_oTree.GetOutside().GetCount(), 1u);
    EXPECT_EQ(t.Box(kAll).size(), 11u);

    // Bounds that are not finite are refused.
    CLogCapture log;
    t.m_oTree.SetBounds({0, 0, 0, std::numeric_limits<f32>::infinity(), 16, 16});
    EXPECT_TRUE(log.Contains({"SetBounds", "NaN or infinite"}));
    EXPECT_EQ(t.Leaves(far), 1u);
}

TYPED_TEST(PartitionTree, BrokenBoxesStayOutside)
{
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    const qCBox3 broken[] = {
        {nan, 0, 0, 1, 1, 1}, {0, 0, 0, inf, 1, 1}, {-inf, 0, -inf, inf, 1, inf}, {2, 0, 0, 1, 1, 1}, // inverted
    };
    std::vector<qIPartitioningAgent*> agents;
    for (const qCBox3& b : broken)
    {
        agents.push_back(t.Add(b));
        EXPECT_TRUE(t.IsOutside(agents.back()));
    }
    // Nine of them at one place never split anything without end.
    for (int i = 0; i < 9; ++i)
        t.Add({nan, nan, nan, nan, nan, nan});
    for (int i = 0; i < 3; ++i)
        t.m_oTree.Update();
    EXPECT_TRUE(t.m_oTree.GetRoot().IsLeaf());
    // Queries test the outside list as they test the tree: open and inverted boxes that pass the
    // overlap test are reported, NaN ones never.
    auto sorted = [](AgentList list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    const AgentList overlapping = sorted({agents[1], agents[2], agents[3]});
    EXPECT_EQ(t.Box(kAll), overlapping);
    EXPECT_EQ(t.Box({-inf, -inf, -inf, inf, inf, inf}), overlapping);
    // An inverted query box reports nothing, though the open boxes pass the overlap test.
    EXPECT_TRUE(t.Box({100, 100, 100, -100, -100, -100}).empty());
    // A NaN box set again is never equal: it moves (out and in of the outside list) without harm.
    agents[0]->SetBox({nan, 0, 0, 1, 1, 1});
    agents[0]->SetBox({0, 0, 0, 1, 1, 1});
    EXPECT_EQ(t.Box(kAll), sorted({agents[1], agents[2], agents[3], agents[0]}));
    EXPECT_EQ(t.m_oTree.GetOutside().GetCount(), 12u);
}

TYPED_TEST(PartitionTree, AgentBoundsAreValidWhenOrdered)
{
    STree<TypeParam> t;
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    const struct
    {
        qCBox3 m_oBox;
        bool m_bValid;
    } cases[] = {
        {{0, 0, 0, 1, 1, 1}, true},       {{0, 0, 0, inf, 1, inf}, true}, {{-inf, 0, -inf, inf, 1, inf}, true},
        {{2, 0, 0, 1, 1, 1}, false},      {{0, 0, 2, 1, 1, 1}, false},    {{nan, 0, 0, 1, 1, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.Add(c.m_oBox)->IsValid(), c.m_bValid) << c.m_oBox.m_v3Min.m_fX << " " << c.m_oBox.m_v3Max.m_fX;
    // A new agent's bounds are the lowest float on every side: ordered.
    auto* fresh = static_cast<typename STree<TypeParam>::Agent*>(t.m_oTree.CreateAgent());
    EXPECT_TRUE(fresh->IsValid());
    t.m_oTree.DestroyAgent(fresh);
}

TYPED_TEST(PartitionTree, BrokenCallsRefused)
{
    STree<TypeParam> t;
    STree<TypeParam> other;
    qCNullPartitioner null;
    auto* a = t.Add({1, 1, 1, 2, 2, 2});
    auto* foreign = other.Add({1, 1, 1, 2, 2, 2});
    qIPartitioningAgent* nullAgent = null.CreateAgent();
    {
        CLogCapture log;
        t.m_oTree.AddAgent(a);
        EXPECT_TRUE(log.Contains({"AddAgent", "already added"}));
        t.m_oTree.AddAgent(foreign);
        t.m_oTree.RemoveAgent(nullAgent);
        t.m_oTree.DestroyAgent(foreign);
        EXPECT_EQ(log.Lines().size(), 4u);
    }
    EXPECT_EQ(t.Box(kAll), AgentList{a});
    EXPECT_EQ(other.Box(kAll), AgentList{foreign});
    t.m_oTree.RemoveAgent(a);
    {
        CLogCapture log;
        t.m_oTree.RemoveAgent(a);
        EXPECT_TRUE(log.Contains({"RemoveAgent", "not added"}));
        CCollect c;
        other.m_pTraverser->TraverseBox(&t.m_oTree, &c.m_oVisitor, kAll);
        EXPECT_TRUE(c.m_vFound.empty());
        t.m_oTree.DestroyTraverser(other.m_pTraverser);
        EXPECT_EQ(log.Lines().size(), 3u);
    }
    t.m_oTree.AddAgent(a);
    {
        // Moving or destroying agents from inside a query callback is refused.
        qSPartitioningVisitor v{&t.m_oTree, [](void* tree, qIPartitioningTraverser*, qIPartitioningAgent* agent) {
                                    agent->SetBox({5, 5, 5, 6, 6, 6});
                                    static_cast<TypeParam*>(tree)->DestroyAgent(agent);
                                }};
        CLogCapture log;
        t.m_pTraverser->TraverseBox(&t.m_oTree, &v, kAll);
        EXPECT_TRUE(log.Contains({"inside a query"}));
        EXPECT_EQ(t.Box({1, 1, 1, 1, 1, 1}), AgentList{a});
        EXPECT_EQ(t.m_oTree.GetTraversalCount(), 0);
    }
    null.DestroyAgent(nullAgent);
}

TYPED_TEST(PartitionTree, DebugDrawDimsAgentsNotAdded)
{
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    auto* a = t.Add({1, -1, 1, 2, 1, 2});
    CRecordingRenderer r;
    qSPartitioningDrawStyle style;
    style.m_oColor = qCColor(1, 0, 0, 1);
    a->DebugDraw(r, style);
    t.m_oTree.RemoveAgent(a);
    a->DebugDraw(r, style);
    ASSERT_EQ(r.m_vBoxes.size(), 2u);
    EXPECT_EQ(r.m_vBoxes[0].m_oDesc.m_v3Min, qCVec3(1, -1, 1));
    EXPECT_EQ(r.m_vBoxes[0].m_oDesc.m_v3Max, qCVec3(2, 1, 2));
    EXPECT_EQ(r.m_vBoxes[0].m_oDesc.m_fSize, 0.25f);
    EXPECT_EQ(r.m_vBoxes[0].m_oDesc.m_uFlag, 1u);
    EXPECT_EQ(r.m_vBoxes[0].m_oParams.m_oColor, style.m_oColor);
    const qCColor& dim = r.m_vBoxes[1].m_oParams.m_oColor; // lightness 0.5 -> 0.25
    EXPECT_NEAR(dim.m_fR, 0.5f, 1e-5f);
    EXPECT_NEAR(dim.m_fG, 0.0f, 1e-5f);
    EXPECT_EQ(dim.m_fA, 1.0f);
}

// Random adds, moves, removals and Updates: every box and sphere query answers as the null
// partitioner does with the same boxes (the quadtree with heights -1 to 1).
TYPED_TEST(PartitionTree, AgreesWithNullPartitioner)
{
    constexpr bool kGround = TypeParam::kChildren == 4;
    std::mt19937 rng(27);
    std::uniform_real_distribution<f32> coord(-12.0f, 12.0f), size(0.0f, 6.0f);
    auto randomBox = [&] { return RandomBox<TypeParam>(rng, coord, size); };
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    t.m_oTree.SetMinNodeSize(0.5f);
    qCNullPartitioner null;
    qIPartitioningTraverser* nullTraverser = null.CreateTraverser();
    std::vector<std::pair<qIPartitioningAgent*, qIPartitioningAgent*>> pairs; // tree, null
    std::vector<bool> added;
    for (int step = 0; step < 3000; ++step)
    {
        const u32 op = rng() % 8;
        if (op == 0 || pairs.empty())
        {
            pairs.emplace_back(t.m_oTree.CreateAgent(), null.CreateAgent());
            pairs.back().second->m_pUser = pairs.back().first;
            // The two kinds start from different boxes: give both the same one.
            const qCBox3 b = randomBox();
            pairs.back().first->SetBox(b);
            pairs.back().second->SetBox(b);
            added.push_back(false);
        }
        const u32 i = rng() % pairs.size();
        auto [tree, flat] = pairs[i];
        if (op <= 2)
        {
            const qCBox3 b = randomBox();
            tree->SetBox(b);
            flat->SetBox(b);
        }
        else if (op == 3)
        {
            if (added[i])
            {
                t.m_oTree.RemoveAgent(tree);
                null.RemoveAgent(flat);
            }
            else
            {
                t.m_oTree.AddAgent(tree);
                null.AddAgent(flat);
            }
            added[i] = !added[i];
        }
        else if (op == 4 && pairs.size() > 1)
        {
            t.m_oTree.DestroyAgent(tree);
            null.DestroyAgent(flat);
            pairs.erase(pairs.begin() + i);
            added.erase(added.begin() + i);
        }
        else if (op == 5)
            t.m_oTree.Update();
        else
        {
            const qCBox3 q = randomBox();
            CCollect fromTree, fromNull;
            if (op == 6)
            {
                t.m_pTraverser->TraverseBox(&t.m_oTree, &fromTree.m_oVisitor, q);
                nullTraverser->TraverseBox(&null, &fromNull.m_oVisitor, q);
            }
            else
            {
                const qCVec3 c = (q.m_v3Min + q.m_v3Max) * 0.5f;
                t.m_pTraverser->TraverseSphere(&t.m_oTree, &fromTree.m_oVisitor, c, 2.0f);
                nullTraverser->TraverseSphere(&null, &fromNull.m_oVisitor,
                                              kGround ? qCVec3(c.m_fX, 0, c.m_fZ) : c, 2.0f);
            }
            auto expected = [](const CCollect& c) {
                std::vector<qIPartitioningAgent*> v;
                for (qIPartitioningAgent* a : c.m_vFound)
                    v.push_back(static_cast<qIPartitioningAgent*>(a->m_pUser));
                std::sort(v.begin(), v.end());
                return v;
            };
            ASSERT_EQ(fromTree.Sorted(), expected(fromNull)) << "step " << step;
            if (!kGround && op == 6)
            {
                // The octree's plane and segment queries: a random wedge and the query box's diagonal.
                std::vector<qCVec4> planes;
                for (u32 k = rng() % 4; k-- > 0;)
                {
                    qCVec3 n(coord(rng), coord(rng), coord(rng));
                    n.Normalize();
                    planes.push_back({n.m_fX, n.m_fY, n.m_fZ, coord(rng) * 0.5f});
                }
                CCollect treePlanes, nullPlanes, treeSegment, nullSegment;
                const qSPlaneList list{planes.data(), u32(planes.size())};
                t.m_pTraverser->TraversePlanes(&t.m_oTree, &treePlanes.m_oVisitor, list);
                nullTraverser->TraversePlanes(&null, &nullPlanes.m_oVisitor, list);
                ASSERT_EQ(treePlanes.Sorted(), expected(nullPlanes)) << "step " << step;
                t.m_pTraverser->TraverseSegment(&t.m_oTree, &treeSegment.m_oVisitor, q.m_v3Min, q.m_v3Max);
                nullTraverser->TraverseSegment(&null, &nullSegment.m_oVisitor, q.m_v3Min, q.m_v3Max);
                ASSERT_EQ(treeSegment.Sorted(), expected(nullSegment)) << "step " << step;
            }
        }
    }
    null.DestroyTraverser(nullTraverser);
    for (auto& p : pairs)
        null.DestroyAgent(p.second);
}

// A move is one walk over the old and the new leaves: the tree must end as it would after removing
// the agent and adding it again (the agent last in every leaf that lists it), including moves out
// of the root cell and back, and through splits and merges.
TYPED_TEST(PartitionTree, MovesLeaveTheTreeAsRemovingAndAddingAgain)
{
    using Node = typename TypeParam::Node;
    std::mt19937 rng(5);
    std::uniform_real_distribution<f32> coord(-9.0f, 9.0f), size(0.0f, 3.0f), step(-1.0f, 1.0f);
    STree<TypeParam> moved, readded;
    for (STree<TypeParam>* t : {&moved, &readded})
    {
        t->m_oTree.SetBounds(kBounds);
        t->m_oTree.SetMinNodeSize(0.5f);
    }
    std::vector<qCBox3> boxes;
    for (int i = 0; i < 300; ++i)
    {
        const f32 x = coord(rng), y = coord(rng), z = coord(rng);
        boxes.push_back({x, y, z, x + size(rng), y + size(rng), z + size(rng)});
        moved.Add(boxes.back());
        readded.Add(boxes.back());
    }
    // Leaves depth first, each as its agents' indices in order, then the outside list.
    auto shape = [](const TypeParam& tree) {
        std::vector<std::vector<i32>> out;
        auto walk = [&](auto& self, const Node& node) -> void {
            if (node.IsLeaf())
            {
                out.emplace_back();
                for (const auto* a : node.m_vpAgents)
                    out.back().push_back(a->m_iIndex);
                return;
            }
            for (u32 i = 0; i < TypeParam::kChildren; ++i)
                self(self, node.m_pChildren[i]);
        };
        walk(walk, tree.GetRoot());
        out.emplace_back();
        for (const auto* a : tree.GetOutside())
            out.back().push_back(a->m_iIndex);
        return out;
    };
    for (int round = 0; round < 40; ++round)
    {
        for (int k = 0; k < 60; ++k)
        {
            const u32 i = rng() % boxes.size();
            const qCVec3 d(step(rng), step(rng), step(rng));
            boxes[i] = {boxes[i].m_v3Min + d, boxes[i].m_v3Max + d};
            moved.m_oTree.GetAllAgents()[i]->SetBox(boxes[i]);
            auto* agent = readded.m_oTree.GetAllAgents()[i];
            readded.m_oTree.RemoveAgent(agent);
            agent->SetBox(boxes[i]);
            readded.m_oTree.AddAgent(agent);
        }
        ASSERT_EQ(shape(moved.m_oTree), shape(readded.m_oTree)) << "round " << round;
        moved.m_oTree.Update();
        readded.m_oTree.Update();
    }
    ASSERT_FALSE(moved.m_oTree.GetRoot().IsLeaf());
    ASSERT_FALSE(moved.m_oTree.GetOutside().IsEmpty());
}

// A query marks the agents it meets with its own mark, taken from a small counter that wraps: an
// agent met 255 queries ago (by the query whose mark comes round again) must still be reported.
TYPED_TEST(PartitionTree, AgentsMetLongAgoAreFoundAgainWhenTheMarksWrap)
{
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    auto* lone = t.Add({-6, -6, -6, -5, -5, -5});
    t.AddMany(12, 5, 5, 5);
    for (int i = 0; i < 4; ++i)
        t.m_oTree.Update();
    ASSERT_FALSE(t.m_oTree.GetRoot().IsLeaf());
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(t.Box({-7, -7, -7, -4, -4, -4}), AgentList{lone}) << "round " << round;
        for (int k = 0; k < 254; ++k) // never reaching the lone agent's cell
            ASSERT_EQ(t.Box({4, 4, 4, 6, 6, 6}).size(), 12u);
    }
}

TEST(BasicQuadTree2, HeightsIgnoredAndNoPlaneOrSegmentQueries)
{
    STree<qCBasicQuadTree2> t;
    t.m_oTree.SetBounds({-1000, -1, -1000, 1000, 1, 1000});
    auto* low = t.Add({0, -500, 0, 2, -400, 2});
    auto* high = t.Add({1, 300, 1, 3, 400, 3});
    EXPECT_EQ(low->m_oRect, qCVec4(0, 0, 2, 2));
    CCollect c;
    t.m_pTraverser->TraverseAgent(&t.m_oTree, &c.m_oVisitor, *low);
    EXPECT_EQ(c.Sorted(), t.Box(kAll));
    EXPECT_EQ(c.m_vFound.size(), 2u);
    EXPECT_EQ(t.Box({2.5f, 5000, 2.5f, 2.5f, 5000, 2.5f}), AgentList{high});

    CLogCapture log;
    CCollect none;
    qCVec4 plane(0, 1, 0, 0);
    for (int i = 0; i < 2; ++i)
    {
        t.m_pTraverser->TraversePlanes(&t.m_oTree, &none.m_oVisitor, {&plane, 1});
        t.m_pTraverser->TraverseSegment(&t.m_oTree, &none.m_oVisitor, {-10, 0, -10}, {10, 0, 10});
    }
    EXPECT_TRUE(none.m_vFound.empty());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains({"qCBasicQuadTree2Traverser", "TraversePlanes"}, qSLogLevel::Warn));
}

TEST(BasicOctree, PlaneAndSegmentQueriesPruneCells)
{
    STree<qCBasicOctree> t;
    t.m_oTree.SetBounds(kBounds);
    t.AddMany(9, -6, -6, -6);
    auto* corner = t.Add({6, 6, 6, 7, 7, 7});
    auto* huge = t.Add({-50, -50, -50, 50, 50, 50}); // outside: scanned by every query
    t.m_oTree.Update();
    ASSERT_FALSE(t.m_oTree.GetRoot().IsLeaf());
    qCVec4 plane(-1, 0, 0, -5.0f); // keeps x >= 5
    CCollect c;
    t.m_pTraverser->TraversePlanes(&t.m_oTree, &c.m_oVisitor, {&plane, 1});
    EXPECT_EQ(c.Sorted(), (AgentList{std::min<qIPartitioningAgent*>(corner, huge), std::max<qIPartitioningAgent*>(corner, huge)}));
    CCollect s;
    t.m_pTraverser->TraverseSegment(&t.m_oTree, &s.m_oVisitor, {6.5f, 6.5f, 0}, {6.5f, 6.5f, 6});
    EXPECT_EQ(s.m_vFound, (AgentList{huge, corner})); // outside agents first, and touching counts
}

// The plane walk tests a node's eight children at once. It must report exactly what the rule
// does, in the same order: a cell beyond one active plane (near corner more than 0.001 outside) is
// skipped, a plane the cell lies within is dropped below it, and each leaf agent is tested against
// the planes still active there.
TEST(BasicOctree, PlaneWalkReportsWhatThePruningRuleDoesInOrder)
{
    using Bounds = qSTCellBounds<3>;
    constexpr f32 kTolerance = 0.001f;
    auto cornerDot = [](const qCVec4& p, const Bounds& b, bool nearCorner) {
        auto pick = [&](u32 a, f32 n) { return std::signbit(n) == nearCorner ? b.m_afMax[a] : b.m_afMin[a]; };
        return p.m_fX * pick(0, p.m_fX) + p.m_fY * pick(1, p.m_fY) + p.m_fZ * pick(2, p.m_fZ);
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<f32> coord(-60.0f, 60.0f), size(0.0f, 12.0f), unit(-1.0f, 1.0f);
    STree<qCBasicOctree> t;
    t.m_oTree.SetBounds({-64, -64, -64, 64, 64, 64});
    t.m_oTree.SetMinNodeSize(2.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const f32 x = coord(rng), y = coord(rng), z = coord(rng);
        t.Add({x, y, z, x + size(rng), y + size(rng), z + size(rng)});
    }
    t.Add({-100, 0, 0, -90, 1, 1}); // outside the root cell
    for (int i = 0; i < 8; ++i)
        t.m_oTree.Update();
    for (int query = 0; query < 200; ++query)
    {
        std::vector<qCVec4> planes;
        for (u32 k = 1 + rng() % 6; k-- > 0;)
        {
            qCVec3 n(unit(rng), unit(rng), unit(rng));
            n.Normalize();
            if (query % 5 == 0)
                n.m_fY = -0.0f; // a signed zero picks the maximum corner
            planes.push_back({n.m_fX, n.m_fY, n.m_fZ, coord(rng) * 0.5f});
        }
        const qSPlaneList list{planes.data(), u32(planes.size())};
        AgentList expected;
        std::vector<bool> seen(t.m_oTree.GetAgentCount());
        auto report = [&](qCBasicOctreeAgent* a, bool passes) {
            if (!seen[u32(a->m_iIndex)] && passes)
                expected.push_back(a);
            seen[u32(a->m_iIndex)] = true;
        };
        for (qCBasicOctreeAgent* a : t.m_oTree.GetOutside())
            report(a, BoxPassesPlanes(list, a->m_oBox));
        auto walk = [&](auto& self, const qSOctreeNode& node, u32 active) -> void {
            if (node.IsLeaf())
            {
                for (qCBasicOctreeAgent* a : node.m_vpAgents)
                {
                    bool passes = true;
                    for (u32 j = 0; j < planes.size(); ++j)
                        passes = passes && (!(active >> j & 1u) ||
                                            cornerDot(planes[j], qSOctreeTraits::BoundsOf(*a), true) <=
                                                planes[j].m_fW + kTolerance);
                    report(a, passes);
                }
                return;
            }
            for (u32 i = 0; i < 8; ++i)
            {
                const Bounds& cell = node.m_pChildren[i].m_oCell;
                u32 childActive = active;
                bool outside = false;
                for (u32 j = 0; j < planes.size() && !outside; ++j)
                {
                    if (!(active >> j & 1u))
                        continue;
                    if (cornerDot(planes[j], cell, true) > planes[j].m_fW + kTolerance)
                        outside = true;
                    else if (cornerDot(planes[j], cell, false) <= planes[j].m_fW + kTolerance)
                        childActive &= ~(1u << j);
                }
                if (!outside)
                    self(self, node.m_pChildren[i], childActive);
            }
        };
        walk(walk, t.m_oTree.GetRoot(), (1u << planes.size()) - 1);
        CCollect c;
        t.m_pTraverser->TraversePlanes(&t.m_oTree, &c.m_oVisitor, list);
        ASSERT_EQ(c.m_vFound, expected) << "query " << query;
    }
}

// Cells are pruned plane by plane: an agent that passes each plane only at a different corner
// (here x <= -1 and x >= 1, an empty volume) is dropped by the octree once each of its leaves is
// cut off by one of the planes, while the null partitioner, testing the agent alone, keeps it.
// Agents that really meet the volume are never dropped.
TEST(BasicOctree, PlaneQueryDropsAgentsOnlyWhereEachLeafIsCutOff)
{
    STree<qCBasicOctree> t;
    t.m_oTree.SetBounds(kBounds);
    auto* spanning = t.Add({-4, -4, -4, 4, 4, 4});
    t.AddMany(8, 5, 5, 5);
    t.m_oTree.Update();
    ASSERT_EQ(t.Leaves(spanning), 8u);
    qCVec4 apart[2] = {{1, 0, 0, -1}, {-1, 0, 0, -1}};
    CCollect fromTree;
    t.m_pTraverser->TraversePlanes(&t.m_oTree, &fromTree.m_oVisitor, {apart, 2});
    EXPECT_TRUE(fromTree.m_vFound.empty());

    SNullTwin twin(spanning->m_oBox);
    EXPECT_EQ(twin.Planes({apart, 2}), 1u);

    qCVec4 slab[2] = {{1, 0, 0, 1}, {-1, 0, 0, 1}}; // -1 <= x <= 1 meets the agent
    CCollect met;
    t.m_pTraverser->TraversePlanes(&t.m_oTree, &met.m_oVisitor, {slab, 2});
    EXPECT_EQ(met.m_vFound, AgentList{spanning});
}

// Each agent once per query, however the queries interleave: a query started from inside another's
// callback (on a second traverser) and fresh traversers between them must neither hide an agent
// from the outer query nor report one twice. Boxes span many leaves; expected sets come from a scan.
TYPED_TEST(PartitionTree, NestedAndFreshTraversersReportEachAgentOnce)
{
    constexpr bool kGround = TypeParam::kChildren == 4;
    std::mt19937 rng(11);
    std::uniform_real_distribution<f32> coord(-8.0f, 8.0f), size(0.0f, 5.0f);
    auto randomBox = [&] { return RandomBox<TypeParam>(rng, coord, size); };
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    t.m_oTree.SetMinNodeSize(0.5f);
    std::vector<qCBox3> boxes;
    for (int i = 0; i < 400; ++i)
    {
        boxes.push_back(randomBox());
        t.Add(boxes.back());
    }
    for (int i = 0; i < 8; ++i)
        t.m_oTree.Update();
    ASSERT_FALSE(t.m_oTree.GetRoot().IsLeaf());
    auto scan = [&](const qCBox3& q) {
        AgentList v;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const qCBox3& b = boxes[i];
            bool meets = q.m_v3Max.m_fX >= b.m_v3Min.m_fX && b.m_v3Max.m_fX >= q.m_v3Min.m_fX &&
                         q.m_v3Max.m_fZ >= b.m_v3Min.m_fZ && b.m_v3Max.m_fZ >= q.m_v3Min.m_fZ;
            if (!kGround)
                meets = meets && q.m_v3Max.m_fY >= b.m_v3Min.m_fY && b.m_v3Max.m_fY >= q.m_v3Min.m_fY;
            if (meets)
                v.push_back(t.m_oTree.GetAllAgents()[u32(i)]);
        }
        std::sort(v.begin(), v.end());
        return v;
    };
    struct SNested
    {
        STree<TypeParam>* m_pTree;
        qIPartitioningTraverser* m_pInner;
        qCBox3 m_oInnerBox;
        std::vector<qIPartitioningAgent*> m_vOuter;
        std::vector<AgentList> m_vInner;
        static void OnAgent(void* context, qIPartitioningTraverser*, qIPartitioningAgent* agent)
        {
            auto* self = static_cast<SNested*>(context);
            self->m_vOuter.push_back(agent);
            CCollect inner;
            self->m_pInner->TraverseBox(&self->m_pTree->m_oTree, &inner.m_oVisitor, self->m_oInnerBox);
            self->m_vInner.push_back(inner.Sorted());
        }
    };
    qIPartitioningTraverser* inner = t.m_oTree.CreateTraverser();
    for (int round = 0; round < 30; ++round)
    {
        SNested nested{&t, inner, randomBox(), {}, {}};
        const qCBox3 outerBox = randomBox();
        qSPartitioningVisitor visitor{&nested, &SNested::OnAgent};
        t.m_pTraverser->TraverseBox(&t.m_oTree, &visitor, outerBox);
        std::sort(nested.m_vOuter.begin(), nested.m_vOuter.end());
        ASSERT_EQ(nested.m_vOuter, scan(outerBox)) << "round " << round;
        const AgentList innerExpected = scan(nested.m_oInnerBox);
        for (const AgentList& found : nested.m_vInner)
            ASSERT_EQ(found, innerExpected) << "round " << round;
        // A traverser made for one query, as point-network queries do.
        qIPartitioningTraverser* fresh = t.m_oTree.CreateTraverser();
        CCollect once;
        const qCBox3 q = randomBox();
        fresh->TraverseBox(&t.m_oTree, &once.m_oVisitor, q);
        t.m_oTree.DestroyTraverser(fresh);
        ASSERT_EQ(once.Sorted(), scan(q)) << "round " << round;
    }
    t.m_oTree.DestroyTraverser(inner);
}

// Destroying an agent hands its index to the last one; queries through the agents' own marks and
// through a nested traverser's marks per index still report every remaining agent once, while
// thousands of agents are torn down in a random order.
TYPED_TEST(PartitionTree, AgentsDestroyedInAnyOrderLeaveTheRestFindable)
{
    constexpr bool kGround = TypeParam::kChildren == 4;
    std::mt19937 rng(29);
    std::uniform_real_distribution<f32> coord(-8.0f, 7.0f), size(0.0f, 1.0f);
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    t.m_oTree.SetMinNodeSize(0.5f);
    std::vector<std::pair<qIPartitioningAgent*, qCBox3>> live;
    for (int i = 0; i < 10000; ++i)
    {
        const qCBox3 b = RandomBox<TypeParam>(rng, coord, size);
        live.emplace_back(t.Add(b), b);
    }
    live.emplace_back(t.Add({20, 0, 20, 21, 1, 21}), qCBox3(20, 0, 20, 21, 1, 21)); // outside the root
    for (int i = 0; i < 8; ++i)
        t.m_oTree.Update();
    ASSERT_FALSE(t.m_oTree.GetRoot().IsLeaf());
    std::shuffle(live.begin(), live.end(), rng);

    qIPartitioningTraverser* inner = t.m_oTree.CreateTraverser();
    auto expected = [&](const qCBox3& q) {
        AgentList v;
        for (const auto& [agent, b] : live)
        {
            bool meets = q.m_v3Max.m_fX >= b.m_v3Min.m_fX && b.m_v3Max.m_fX >= q.m_v3Min.m_fX &&
                         q.m_v3Max.m_fZ >= b.m_v3Min.m_fZ && b.m_v3Max.m_fZ >= q.m_v3Min.m_fZ;
            if (!kGround)
                meets = meets && q.m_v3Max.m_fY >= b.m_v3Min.m_fY && b.m_v3Max.m_fY >= q.m_v3Min.m_fY;
            if (meets)
                v.push_back(agent);
        }
        std::sort(v.begin(), v.end());
        return v;
    };
    // One outer query over one agent whose callback runs the inner traverser over q.
    struct SNestedOnce
    {
        STree<TypeParam>* m_pTree;
        qIPartitioningTraverser* m_pInner;
        qCBox3 m_oBox;
        AgentList m_vFound;
        static void OnAgent(void* context, qIPartitioningTraverser*, qIPartitioningAgent*)
        {
            auto* self = static_cast<SNestedOnce*>(context);
            CCollect c;
            self->m_pInner->TraverseBox(&self->m_pTree->m_oTree, &c.m_oVisitor, self->m_oBox);
            self->m_vFound = c.Sorted();
        }
    };
    std::uniform_real_distribution<f32> corner(-9.0f, 6.0f);
    for (int round = 0; !live.empty(); ++round)
    {
        // A few destroys leave the tree one by one, a run of them in one pass.
        const size_t batch = round == 0 ? 100 : 1500;
        const size_t keep = live.size() > batch ? live.size() - batch : 0;
        for (size_t i = live.size(); i-- > keep;)
            t.m_oTree.DestroyAgent(live[i].first);
        live.resize(keep);
        // Every other round queries a tree whose destroys are not renumbered yet.
        if (round % 2 == 0)
        {
            ASSERT_EQ(t.m_oTree.GetAgentCount(), live.size());
            const auto& all = t.m_oTree.GetAllAgents();
            for (u32 i = 0; i < all.GetCount(); ++i)
                ASSERT_EQ(all[i]->m_iIndex, i32(i)) << "round " << round;
            t.m_oTree.Update();
        }
        for (int k = 0; k < 10; ++k)
        {
            const f32 x = corner(rng), y = corner(rng), z = corner(rng);
            const qCBox3 q(x, y, z, x + 3, y + 3, z + 3);
            ASSERT_EQ(t.Box(q), expected(q)) << "round " << round;
            if (live.empty())
                continue;
            SNestedOnce nested{&t, inner, q, {}};
            qSPartitioningVisitor visitor{&nested, &SNestedOnce::OnAgent};
            t.m_pTraverser->TraverseAgent(&t.m_oTree, &visitor, *live.front().first);
            ASSERT_EQ(nested.m_vFound, expected(q)) << "round " << round;
        }
        ASSERT_EQ(t.Box(kAll).size(), live.size());
    }
    t.m_oTree.DestroyTraverser(inner);
}

// A box query reports each agent once and in the order of the first leaf (depth first) that lists
// it and that the query reaches, through moves, splits, merges and a change of the root. Boxes and
// queries sit on a grid of cell sides, so that many of them start exactly on a cell's side or on
// the root's upper side.
TYPED_TEST(PartitionTree, BoxQueriesReportInFirstMetOrder)
{
    using Node = typename TypeParam::Node;
    using Agent = typename TypeParam::Agent;
    using Bounds = typename TypeParam::Bounds;
    std::mt19937 rng(41);
    auto onGrid = [&](i32 lo, i32 hi) { return f32(lo + i32(rng() % u32(hi - lo + 1))) * 0.5f; };
    auto gridBox = [&](i32 lo, i32 hi) {
        const f32 x = onGrid(lo, hi), y = onGrid(lo, hi), z = onGrid(lo, hi);
        const f32 w = onGrid(0, 6), h = onGrid(0, 6), d = onGrid(0, 6);
        return TypeParam::kChildren == 4 ? qCBox3(x, -1, z, x + w, 1, z + d) : qCBox3(x, y, z, x + w, y + h, z + d);
    };
    STree<TypeParam> t;
    t.m_oTree.SetBounds(kBounds);
    t.m_oTree.SetMinNodeSize(0.5f);
    for (int i = 0; i < 500; ++i)
        t.Add(gridBox(-18, 16));
    // What walking the leaves with a mark on each agent met reports.
    auto firstMet = [&](const qCBox3& box) {
        const Bounds q = TypeParam::Traits::BoundsOfBox(box);
        AgentList out;
        std::set<const Agent*> met;
        for (Agent* a : t.m_oTree.GetOutside())
            if (met.insert(a).second && TypeParam::IsUsable(TypeParam::Traits::BoundsOf(*a)) &&
                TypeParam::Overlap(q, TypeParam::Traits::BoundsOf(*a)))
                out.push_back(a);
        auto walk = [&](auto& self, const Node& node) -> void {
            if (node.IsLeaf())
            {
                for (Agent* a : node.m_vpAgents)
                    if (met.insert(a).second && TypeParam::Overlap(q, TypeParam::Traits::BoundsOf(*a)))
                        out.push_back(a);
                return;
            }
            for (u32 i = 0; i < TypeParam::kChildren; ++i)
                if (TypeParam::ReachesChild(node.m_oCell, i, q))
                    self(self, node.m_pChildren[i]);
        };
        walk(walk, t.m_oTree.GetRoot());
        return out;
    };
    for (int round = 0; round < 60; ++round)
    {
        for (int k = 0; k < 40; ++k)
            t.m_oTree.GetAllAgents()[rng() % t.m_oTree.GetAgentCount()]->SetBox(gridBox(-18, 16));
        if (round % 3 != 2)
            t.m_oTree.Update();
        if (round == 30)
            t.m_oTree.SetBounds(qCBox3(-6, -6, -6, 10, 10, 10));
        for (int k = 0; k < 20; ++k)
        {
            const qCBox3 q = gridBox(-20, 20);
            CCollect found;
            t.m_pTraverser->TraverseBox(&t.m_oTree, &found.m_oVisitor, q);
            ASSERT_EQ(found.m_vFound, firstMet(q)) << "round " << round << " query " << k;
        }
    }
    ASSERT_FALSE(t.m_oTree.GetRoot().IsLeaf());
}
