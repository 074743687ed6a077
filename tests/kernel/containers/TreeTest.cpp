#include "kernel/containers/Tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
struct IntNode : qSRbNode
{
    int value = 0;
};

// Inserts like a multiset: equal values go to the right of their equals.
void Insert(qCRbTree& tree, IntNode* node)
{
    qSRbNode* parent = tree.GetHeader();
    qSRbNode* at = tree.GetRoot();
    bool left = true;
    while (!at->m_bNil)
    {
        parent = at;
        left = node->value < static_cast<IntNode*>(at)->value;
        at = left ? at->m_pLeft : at->m_pRight;
    }
    tree.InsertFixup(node, parent, left);
}

// Black height of the subtree, checking the red-black rules and the parent links on the way.
int CheckSubtree(const qCRbTree& tree, const qSRbNode* node)
{
    if (node->m_bNil)
    {
        EXPECT_EQ(node, tree.GetHeader());
        return 1;
    }
    for (const qSRbNode* child : {node->m_pLeft, node->m_pRight})
    {
        if (!child->m_bNil)
        {
            EXPECT_EQ(child->m_pParent, node);
            if (node->m_uColor == qCRbTree::kRed)
            {
                EXPECT_EQ(child->m_uColor, qCRbTree::kBlack) << "red node with a red child";
            }
        }
    }
    const int left = CheckSubtree(tree, node->m_pLeft);
    const int right = CheckSubtree(tree, node->m_pRight);
    EXPECT_EQ(left, right) << "unequal black heights";
    return left + (node->m_uColor == qCRbTree::kBlack ? 1 : 0);
}

// The rules, the header links and both in-order walks against the sorted model.
void CheckTree(const qCRbTree& tree, std::vector<int> model)
{
    std::sort(model.begin(), model.end());
    const qSRbNode* header = tree.GetHeader();
    ASSERT_EQ(tree.GetCount(), model.size());
    if (model.empty())
    {
        EXPECT_TRUE(tree.IsEmpty());
        EXPECT_EQ(tree.GetRoot(), header);
        EXPECT_EQ(tree.GetLeftmost(), header);
        EXPECT_EQ(tree.GetRightmost(), header);
        return;
    }
    EXPECT_EQ(tree.GetRoot()->m_uColor, qCRbTree::kBlack);
    EXPECT_EQ(tree.GetRoot()->m_pParent, header);
    CheckSubtree(tree, tree.GetRoot());

    std::vector<int> forward;
    for (qSRbNode* n = tree.GetLeftmost(); n; n = tree.Next(n))
        forward.push_back(static_cast<IntNode*>(n)->value);
    EXPECT_EQ(forward, model);
    std::vector<int> backward;
    for (qSRbNode* n = tree.GetRightmost(); n; n = tree.Prev(n))
        backward.push_back(static_cast<IntNode*>(n)->value);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, model);
}
} // namespace

TEST(TreeTest, EmptyTreeLinksToItsHeader)
{
    qCRbTree tree;
    CheckTree(tree, {});
    EXPECT_EQ(tree.Next(tree.GetHeader()), nullptr);
}

TEST(TreeTest, ErasingTheOnlyNodeRestoresTheHeaderLinks)
{
    qCRbTree tree;
    IntNode node;
    node.value = 4;
    Insert(tree, &node);
    CheckTree(tree, {4});
    EXPECT_EQ(tree.GetLeftmost(), &node);
    EXPECT_EQ(tree.GetRightmost(), &node);
    EXPECT_EQ(tree.Next(&node), nullptr);
    EXPECT_EQ(tree.Prev(&node), nullptr);

    tree.Erase(&node);
    CheckTree(tree, {});
    EXPECT_EQ(node.m_pLeft, nullptr);
    EXPECT_EQ(node.m_pRight, nullptr);
    EXPECT_EQ(node.m_pParent, nullptr);
}

// Ascending, descending and random insertions with duplicates, then erasures in random order
// (nodes with two children, leaves, the ends), checking every rule after each step.
TEST(TreeTest, StaysBalancedThroughInsertsAndErases)
{
    std::mt19937 random(11);
    for (int order = 0; order < 3; ++order)
    {
        const int n = 200;
        std::vector<IntNode> nodes(n);
        for (int i = 0; i < n; ++i)
            nodes[i].value = order == 0 ? i : order == 1 ? n - i : int(random() % 50);

        qCRbTree tree;
        std::vector<int> model;
        for (int i = 0; i < n; ++i)
        {
            Insert(tree, &nodes[i]);
            model.push_back(nodes[i].value);
            if (i % 17 == 0)
                CheckTree(tree, model);
        }
        CheckTree(tree, model);

        std::vector<int> erase(n);
        for (int i = 0; i < n; ++i)
            erase[i] = i;
        std::shuffle(erase.begin(), erase.end(), random);
        for (int i : erase)
        {
            tree.Erase(&nodes[i]);
            model.erase(std::find(model.begin(), model.end(), nodes[i].value));
            CheckTree(tree, model);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(TreeTest, CountedKeyNodesShareOneNodePerKey)
{
    qCRbTree tree;
    const u32 values[3] = {10, 20, 30};
    qSKeyNode* a = FindOrCreateKeyNode(tree, 0x1234567890ull, values, 3, sizeof(u32), false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_uRefCount, 1u);
    EXPECT_EQ(a->m_uCount, 3u);
    EXPECT_EQ(a->m_bInternal, 1);
    // Copied in, with one more element of zeros behind.
    ASSERT_NE(a->m_pData, values);
    const u32* copy = static_cast<const u32*>(a->m_pData);
    EXPECT_EQ(copy[0], 10u);
    EXPECT_EQ(copy[2], 30u);
    EXPECT_EQ(copy[3], 0u);
    EXPECT_GE(a->m_uAllocSize, sizeof(qSKeyNode) + 4 * sizeof(u32));

    // The same key finds the same node and adds a reference; the payload is not replaced.
    const u32 other[1] = {99};
    EXPECT_EQ(FindOrCreateKeyNode(tree, 0x1234567890ull, other, 1, sizeof(u32), false), a);
    EXPECT_EQ(a->m_uRefCount, 2u);
    EXPECT_EQ(copy[0], 10u);

    // External payloads are not copied.
    qSKeyNode* b = FindOrCreateKeyNode(tree, 5, values, 3, sizeof(u32), true);
    EXPECT_EQ(b->m_pData, values);
    EXPECT_EQ(b->m_bInternal, 0);
    qSKeyNode* c = FindOrCreateKeyNode(tree, ~0ull, nullptr, 2, 8, false);
    EXPECT_EQ(static_cast<const u64*>(c->m_pData)[1], 0u);
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree.GetLeftmost(), b);
    EXPECT_EQ(tree.GetRightmost(), c);
    EXPECT_EQ(FindKeyNode(tree, 5), b);
    EXPECT_EQ(FindKeyNode(tree, 6), nullptr);

    // The release that reaches 0 takes the node out and frees it (ASan checks the free).
    EXPECT_FALSE(ReleaseKeyNode(tree, a));
    AddKeyNodeRef(a);
    EXPECT_FALSE(ReleaseKeyNode(tree, a));
    EXPECT_TRUE(ReleaseKeyNode(tree, a));
    EXPECT_EQ(FindKeyNode(tree, 0x1234567890ull), nullptr);
    EXPECT_EQ(tree.GetCount(), 2u);

    FreeKeyNodes(tree);
    EXPECT_TRUE(tree.IsEmpty());
}
