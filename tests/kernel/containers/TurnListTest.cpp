#include "kernel/containers/TurnList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The active nodes' numbers (1-based) from first to last.
std::string Active(const qCTurnList& list, const std::vector<qSTurnNode>& nodes)
{
    std::string out;
    for (const qSTurnNode* n = list.GetFirst(); n; n = n->m_pNext)
        if (n->m_bActive)
            out += std::to_string(n - nodes.data() + 1) + " ";
    return out;
}

std::string Range(int from, int to)
{
    std::string out;
    for (int i = from; i <= to; ++i)
        out += std::to_string(i) + " ";
    return out;
}
} // namespace

TEST(TurnList, TwentyNodesShareSixteenTurnsForFourRotations)
{
    qCTurnList list(16, 3);
    std::vector<qSTurnNode> nodes(20);
    for (qSTurnNode& n : nodes)
        list.Append(n);
    for (int r = 1; r <= 4; ++r)
    {
        list.RotateBudgeted();
        EXPECT_EQ(Active(list, nodes), Range(1, 16)) << "rotation " << r;
        EXPECT_EQ(nodes[0].m_uCounter, u32(r));
    }
    // Turns kept too long go to the back with a fresh counter; the same walk then reaches them
    // behind 17 to 20 and grants 12 of them.
    list.RotateBudgeted();
    EXPECT_EQ(Active(list, nodes), Range(17, 20) + Range(1, 12));
    EXPECT_EQ(list.GetFirst(), &nodes[16]);
    EXPECT_EQ(list.GetLast(), &nodes[15]);
    EXPECT_EQ(nodes[0].m_uCounter, 1u);
    EXPECT_EQ(nodes[12].m_uCounter, 0u);
    EXPECT_FALSE(nodes[12].m_bActive);
    EXPECT_EQ(nodes[16].m_uCounter, 1u);
    EXPECT_EQ(list.GetCount(), 20u);
    // The next rotation grants the same sixteen again.
    list.RotateBudgeted();
    EXPECT_EQ(Active(list, nodes), Range(17, 20) + Range(1, 12));
    EXPECT_EQ(nodes[0].m_uCounter, 2u);
}

TEST(TurnList, AUsedTurnGoesToTheBackAndASingleNodeKeepsItsTurn)
{
    qCTurnList list(2, 3);
    std::vector<qSTurnNode> nodes(3);
    for (qSTurnNode& n : nodes)
        list.Append(n);
    EXPECT_FALSE(nodes[0].TryUse()); // no turn yet: nothing changes
    EXPECT_FALSE(nodes[0].m_bExpire);
    list.RotateBudgeted();
    EXPECT_EQ(Active(list, nodes), "1 2 ");
    EXPECT_TRUE(nodes[0].TryUse());
    EXPECT_EQ(list.GetUsed(), 1u);
    list.RotateBudgeted();
    EXPECT_EQ(Active(list, nodes), "2 3 ");
    EXPECT_EQ(list.GetLast(), &nodes[0]);
    EXPECT_EQ(nodes[0].m_uCounter, 0u);
    EXPECT_EQ(list.GetUsed(), 0u);

    // Removing keeps the counter and clears the links; the destructor unlinks too.
    nodes[1].Remove();
    EXPECT_EQ(nodes[1].m_uCounter, 2u);
    EXPECT_FALSE(nodes[1].m_bLinked);
    EXPECT_EQ(nodes[1].m_pList, nullptr);
    EXPECT_EQ(list.GetCount(), 2u);
    {
        qSTurnNode temporary;
        list.Append(temporary);
        EXPECT_EQ(list.GetCount(), 3u);
    }
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetLast(), &nodes[0]);

    qCTurnList single(16, 3);
    qSTurnNode alone;
    single.Append(alone);
    for (int r = 0; r < 10; ++r)
        single.RotateBudgeted();
    EXPECT_TRUE(alone.m_bActive);
    EXPECT_EQ(alone.m_uCounter, 10u);

    // A lone node's new turn clears the mark of the turn it used: when a second node joins, the
    // first keeps its place and its turn.
    qCTurnList pair(2, 3);
    qSTurnNode first, second;
    pair.Append(first);
    pair.RotateBudgeted();
    EXPECT_TRUE(first.TryUse());
    pair.RotateBudgeted();
    EXPECT_FALSE(first.m_bExpire);
    EXPECT_EQ(first.m_uCounter, 2u);
    pair.Append(second);
    pair.RotateBudgeted();
    EXPECT_EQ(pair.GetFirst(), &first);
    EXPECT_TRUE(first.m_bActive);
    EXPECT_EQ(first.m_uCounter, 3u);
    EXPECT_TRUE(second.m_bActive);

    // A budget of 0 gives every node a turn; Clear empties the list.
    qCTurnList all;
    std::vector<qSTurnNode> many(5);
    for (qSTurnNode& n : many)
        all.Append(n);
    all.RotateBudgeted();
    EXPECT_EQ(Active(all, many), Range(1, 5));
    all.Clear();
    EXPECT_EQ(all.GetCount(), 0u);
    EXPECT_EQ(all.GetFirst(), nullptr);
    EXPECT_FALSE(many[2].m_bLinked);
}

namespace
{
// The rotation walked node by node over a plain order: the model the list must agree with.
struct STurnModel
{
    struct SNode
    {
        u32 m_uCounter = 0;
        bool m_bActive = false;
        bool m_bExpire = false;
    };
    std::vector<SNode> m_vNodes;
    std::vector<u32> m_vOrder;
    u32 m_uLimit = 0;

    void MoveToBack(u32 i)
    {
        m_vOrder.erase(std::find(m_vOrder.begin(), m_vOrder.end(), i));
        m_vOrder.push_back(i);
        m_vNodes[i] = SNode();
    }
    void Rotate(u32 n)
    {
        if (m_vOrder.size() == 1)
        {
            SNode& only = m_vNodes[m_vOrder[0]];
            only.m_bActive = true;
            only.m_bExpire = false;
            ++only.m_uCounter;
            return;
        }
        u32 granted = 0;
        for (size_t at = 0; n && at < m_vOrder.size();)
        {
            const u32 i = m_vOrder[at];
            const bool wasLast = i == m_vOrder.back();
            SNode& node = m_vNodes[i];
            if (node.m_uCounter <= m_uLimit && !node.m_bExpire)
            {
                node.m_bActive = true;
                ++node.m_uCounter;
                ++granted;
                ++at;
            }
            else
            {
                MoveToBack(i); // the successor is now at the same place
            }
            if (wasLast || granted >= n)
                break;
        }
    }
};
} // namespace

TEST(TurnList, RotationsAgreeWithNodeByNodeMoves)
{
    u32 seed = 77;
    const auto next = [&seed](u32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (u32 run = 0; run < 60; ++run)
    {
        const u32 count = 1 + next(12);
        const u32 budget = next(count + 3);
        const u32 limit = next(4);
        qCTurnList list(budget, limit);
        std::vector<qSTurnNode> nodes(count);
        STurnModel model;
        model.m_uLimit = limit;
        model.m_vNodes.resize(count);
        for (u32 i = 0; i < count; ++i)
        {
            list.Append(nodes[i]);
            model.m_vOrder.push_back(i);
        }
        for (u32 step = 0; step < 40; ++step)
        {
            // Some nodes use their turn, one may go to the back, then one rotation of any width.
            for (u32 uses = next(count + 1); uses; --uses)
            {
                const u32 i = next(count);
                if (nodes[i].TryUse())
                    model.m_vNodes[i].m_bExpire = true;
            }
            if (next(4) == 0)
            {
                const u32 i = next(count);
                nodes[i].MoveToBack();
                model.MoveToBack(i);
            }
            const u32 n = next(3) ? std::min(count, budget ? budget : count) : next(count + 2);
            list.Rotate(n);
            model.Rotate(n);

            std::vector<u32> order;
            const qSTurnNode* previous = nullptr;
            for (const qSTurnNode* node = list.GetFirst(); node && order.size() <= count; node = node->m_pNext)
            {
                ASSERT_EQ(node->m_pPrevious, previous) << "run " << run << " step " << step;
                order.push_back(u32(node - nodes.data()));
                previous = node;
            }
            ASSERT_EQ(list.GetLast(), previous);
            ASSERT_EQ(order, model.m_vOrder) << "run " << run << " step " << step << " n " << n;
            for (u32 i = 0; i < count; ++i)
            {
                ASSERT_EQ(nodes[i].m_uCounter, model.m_vNodes[i].m_uCounter) << "node " << i << " run " << run;
                ASSERT_EQ(nodes[i].m_bActive, model.m_vNodes[i].m_bActive) << "node " << i << " run " << run;
                ASSERT_EQ(nodes[i].m_bExpire, model.m_vNodes[i].m_bExpire) << "node " << i << " run " << run;
            }
            if (count > 1)
            {
                ASSERT_EQ(list.GetUsed(), 0u);
            }
        }
        list.Clear();
    }
}
