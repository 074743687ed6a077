#include "kernel/containers/TurnList.h"

#include <gtest/gtest.h>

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
    // Turns kept too long go to the back: 17 to 20 and then 1 to 12 get one.
    list.RotateBudgeted();
    EXPECT_EQ(Active(list, nodes), Range(17, 20) + Range(1, 12));
    EXPECT_EQ(list.GetFirst(), &nodes[16]);
    EXPECT_EQ(list.GetLast(), &nodes[15]);
    EXPECT_EQ(nodes[0].m_uCounter, 1u);
    EXPECT_EQ(nodes[13].m_uCounter, 0u);
    EXPECT_EQ(list.GetCount(), 20u);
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
