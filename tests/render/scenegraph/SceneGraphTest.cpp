#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <memory>

TEST(SceneGraph, SubtreesJoinTheGraphAndTakeTheParentsActivity)
{
    qCSceneGraph graph;
    qCBasic3dGraphNode parent, child, grandChild;
    parent.AddChild(&child);
    child.AddChild(&grandChild);
    EXPECT_FALSE(grandChild.IsInSceneGraph());
    EXPECT_FALSE(grandChild.IsActive());

    graph.GetRoot().AddChild(&parent);
    EXPECT_EQ(graph.GetNodes().GetCount(), 4u);
    EXPECT_EQ(grandChild.GetSceneGraph(), &graph);
    EXPECT_TRUE(grandChild.IsActive());

    child.SetEnabled(false);
    EXPECT_TRUE(parent.IsActive());
    EXPECT_FALSE(grandChild.IsActive());
    EXPECT_TRUE(grandChild.IsEnabled());
    child.SetEnabled(true);
    EXPECT_TRUE(grandChild.IsActive());

    // A loop is refused: nothing changes.
    EXPECT_FALSE(grandChild.AddChild(&parent));
    EXPECT_FALSE(child.AddChild(&child));
    EXPECT_EQ(parent.GetParent(), &graph.GetRoot());

    graph.GetRoot().RemoveChild(&parent);
    EXPECT_EQ(graph.GetNodes().GetCount(), 1u);
    EXPECT_FALSE(grandChild.IsInSceneGraph());
    EXPECT_FALSE(grandChild.IsActive());
    EXPECT_EQ(grandChild.GetParent(), &child);

    // A node that goes leaves its parent and its graph; its children lose their parent.
    graph.GetRoot().AddChild(&parent);
    {
        auto middle = std::make_unique<qCBasic3dGraphNode>();
        parent.AddChild(middle.get());
        middle->AddChild(&grandChild);
    }
    EXPECT_EQ(grandChild.GetParent(), nullptr);
    EXPECT_FALSE(grandChild.IsInSceneGraph());
    EXPECT_EQ(graph.GetNodes().GetCount(), 3u);
}

TEST(SceneGraph, NodesMayOutliveTheirGraph)
{
    qCBasic3dGraphNode node, child;
    node.AddChild(&child);
    {
        qCSceneGraph graph;
        graph.GetRoot().AddChild(&node);
    }
    EXPECT_EQ(node.GetParent(), nullptr);
    EXPECT_FALSE(child.IsInSceneGraph());
    EXPECT_EQ(child.GetParent(), &node);
}

TEST(SceneGraph, WorldTransformsComposeDownTheTree)
{
    qCSceneGraph graph;
    qCBasic3dGraphNode parent, child;
    graph.GetRoot().AddChild(&parent);
    parent.AddChild(&child);
    parent.SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    parent.SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    child.SetPosition(qCVec3(0.0f, 1.0f, 0.0f));
    graph.Execute(qSTime());
    EXPECT_EQ(child.GetWorldMatrix().GetTranslation(), qCVec3(10.0f, 2.0f, 0.0f));
    EXPECT_FALSE(child.IsDirty());

    // Moving the parent alone recomputes the child with it; at once when asked.
    parent.SetPosition(qCVec3(0.0f, 0.0f, 5.0f));
    EXPECT_FALSE(child.IsDirty());
    child.UpdateTransformNow();
    EXPECT_EQ(child.GetWorldMatrix().GetTranslation(), qCVec3(0.0f, 2.0f, 5.0f));

    // A local matrix is taken apart into translation, rotation and scale.
    qCMatrix4 m;
    m.SetAxesAndTranslation(qCVec3(0, 0, -3), qCVec3(0, 3, 0), qCVec3(3, 0, 0), qCVec3(1, 2, 3));
    child.SetLocalMatrix(m);
    EXPECT_TRUE(child.IsDirty());
    qCMatrix4 back;
    child.GetLocalMatrix(back);
    for (u32 r = 0; r < 4; ++r)
        for (u32 col = 0; col < 3; ++col)
            EXPECT_NEAR(back.m_af[r][col], m.m_af[r][col], 1e-5f);
}
