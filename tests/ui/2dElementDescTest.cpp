#include "ui/2dElementDesc.h"

#include <gtest/gtest.h>

TEST(ElementDesc, SetDescOwnerReachesTheWholeSubtreeAndNothingAbove)
{
    int rootOwner = 0;
    int other = 0;
    auto* root = new qC2dElementDesc;
    SetDescOwner(root, &rootOwner);

    // A deep chain under root, and a branch beside it.
    qC2dElementDesc* deepest = root;
    constexpr int kDepth = 2000;
    for (int i = 0; i < kDepth; ++i)
    {
        auto* child = new qC2dElementDesc;
        ASSERT_TRUE(deepest->AppendChild(child));
        deepest = child;
    }
    auto* leaf = new qC2dElementDesc;
    ASSERT_TRUE(root->InsertChild(0, leaf));
    EXPECT_EQ(root->GetChildren()[0], leaf);
    EXPECT_EQ(leaf->GetParent(), root);
    EXPECT_EQ(deepest->GetOwner(), &rootOwner); // inserting passes the owner down

    // On a leaf: only that description.
    SetDescOwner(leaf, &other);
    EXPECT_EQ(leaf->GetOwner(), &other);
    EXPECT_EQ(root->GetOwner(), &rootOwner);
    EXPECT_EQ(deepest->GetOwner(), &rootOwner);

    // On the root: every description, however deep.
    SetDescOwner(root, &other);
    int reached = 0;
    for (const qC2dElementDesc* d = root->GetChildren()[1]; d;
         d = d->GetChildren().IsEmpty() ? nullptr : d->GetChildren()[0])
        reached += d->GetOwner() == &other;
    EXPECT_EQ(reached, kDepth);

    // A description with a parent, itself or an ancestor is refused as a child.
    EXPECT_FALSE(root->AppendChild(leaf));
    EXPECT_FALSE(deepest->AppendChild(root));
    EXPECT_FALSE(root->AppendChild(root));
    EXPECT_FALSE(root->AppendChild(nullptr));
    delete root;
}
