#include "ui/elements/ElementDesc.h"
#include "meta/GoPtr.h"

#include <gtest/gtest.h>

namespace
{
struct Owner : qIGoPtrOwner
{
    qSGoPtrContext GetContext(const qCTStringRef<qChar>&) override { return {}; }
    qCGameObject* FindGo(const qCTStringRef<qChar>&, const qCTStringRef<qChar>&) override { return nullptr; }
    void EnumerateContexts(qIGoPtrOwnerContextLister&) override {}
};
} // namespace

TEST(ElementDesc, SetDescOwnerReachesTheWholeSubtreeAndNothingAbove)
{
    Owner rootOwner;
    Owner other;
    auto* root = new qC2dElementDesc;
    SetDescOwner(root, &rootOwner);

    // A deep chain under root, and a branch beside it.
    qC2dElementDesc* deepest = root;
    constexpr int kDepth = 2000;
    for (int i = 0; i < kDepth; ++i)
    {
        auto* child = new qC2dElementDesc;
        ASSERT_TRUE(deepest->AddChild(child));
        deepest = child;
    }
    auto* leaf = new qC2dElementDesc;
    ASSERT_TRUE(root->AddChild(leaf));
    EXPECT_EQ(root->GetChildren()[1], leaf);
    EXPECT_EQ(leaf->GetParent(), root);
    EXPECT_EQ(deepest->GetGoPtrOwner(), &rootOwner); // adding passes the owner down

    // On a leaf: only that description.
    SetDescOwner(leaf, &other);
    EXPECT_EQ(leaf->GetGoPtrOwner(), &other);
    EXPECT_EQ(root->GetGoPtrOwner(), &rootOwner);
    EXPECT_EQ(deepest->GetGoPtrOwner(), &rootOwner);

    // On the root: every description, however deep.
    SetDescOwner(root, &other);
    int reached = 0;
    for (const qC2dElementDesc* d = root->GetChildren()[0]; d;
         d = d->GetChildren().IsEmpty() ? nullptr : d->GetChildren()[0])
        reached += d->GetGoPtrOwner() == &other;
    EXPECT_EQ(reached, kDepth);

    // A description with a parent, itself or an ancestor is refused as a child.
    EXPECT_FALSE(root->AddChild(leaf));
    EXPECT_FALSE(deepest->AddChild(root));
    EXPECT_FALSE(root->AddChild(root));
    EXPECT_FALSE(root->AddChild(nullptr));
    delete root;
}
