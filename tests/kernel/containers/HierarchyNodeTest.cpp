/*
 * Builds small trees from nodes that know their parent and keep an ordered list of children.
 * Linking moves a node from its old parent to the new one, and a dying node detaches itself on
 * both sides. The links do not own: the tests hold the nodes on the stack or in unique pointers.
 */
#include "kernel/containers/HierarchyNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Names itself as the template argument, so parents and children come back as this type; Adopt and
// Drop forward to the base's link calls.
class qCTestTreeNode : public qCTHierarchyNode<qCTestTreeNode>
{
public:
    explicit qCTestTreeNode(int id = 0) : m_iId(id) {}
    void Adopt(qCTestTreeNode* child) { LinkChild(child); }
    void Drop(qCTestTreeNode* child) { UnlinkChild(child); }
    int m_iId;
};

std::vector<int> ChildIds(const qCTestTreeNode& node)
{
    std::vector<int> ids;
    for (const qCTestTreeNode* child : node.GetChildren())
        ids.push_back(child->m_iId);
    return ids;
}

TEST(HierarchyNodeTest, ChildrenMoveBetweenParentsInOrder)
{
    qCTestTreeNode a(1), b(2), c(3), d(4);
    a.Adopt(&b);
    a.Adopt(&c);
    b.Adopt(&d);
    EXPECT_EQ(ChildIds(a), (std::vector<int>{2, 3}));
    EXPECT_EQ(d.GetParent(), &b);
    // The walk goes from the node upwards, 4, 2, 1, and the node counts as its own ancestor.
    EXPECT_TRUE(d.IsSelfOrAncestor(&a));
    EXPECT_TRUE(d.IsSelfOrAncestor(&d));
    EXPECT_FALSE(a.IsSelfOrAncestor(&d));
    // Linking to a new parent takes the node from the old one.
    c.Adopt(&b);
    EXPECT_EQ(ChildIds(a), (std::vector<int>{3}));
    EXPECT_EQ(ChildIds(c), (std::vector<int>{2}));
    EXPECT_EQ(b.GetParent(), &c);
    c.Drop(&b);
    EXPECT_EQ(b.GetParent(), nullptr);
    EXPECT_EQ(c.GetChildCount(), 0u);
    EXPECT_FALSE(b.IsLinked());
}

TEST(HierarchyNodeTest, ANodeThatDiesLeavesItsParentAndFreesItsChildren)
{
    qCTestTreeNode top(1), last(4);
    auto middle = std::make_unique<qCTestTreeNode>(2);
    auto child = std::make_unique<qCTestTreeNode>(3);
    top.Adopt(middle.get());
    top.Adopt(&last);
    middle->Adopt(child.get());
    // The child is not passed on to the grandparent: it ends up without a parent, and its own
    // unique pointer keeps it alive.
    middle.reset();
    EXPECT_EQ(ChildIds(top), (std::vector<int>{4}));
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_FALSE(child->IsLinked());
    // A child that dies leaves the list of a live parent.
    {
        qCTestTreeNode temporary(5);
        top.Adopt(&temporary);
        EXPECT_EQ(top.GetChildCount(), 2u);
    }
    EXPECT_EQ(ChildIds(top), (std::vector<int>{4}));
}
} // namespace
