/*
 * Checks the node tree of a scene graph: entering and leaving, activity, ownership, dirty
 * counting, world matrices and the choice of partitions. A changed node marks itself dirty and
 * adds to the counter of its top-level ancestor, the child of the root it hangs under, and only
 * that ancestor is entered in the graph's dirty list. Execute works through the list, recomputes
 * the world matrices and leaves counters and list empty, so most tests run it once to start from a
 * clean graph. UpdateTransformNow does the same for a single node between passes.
 */
#include "render/scenegraph/SceneGraph.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"

#include "render/scenegraph/SceneGraphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

class SceneGraph : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Nodes declared in a test body are destroyed before this member, so they leave a graph that
    // still exists.
    qCSceneGraph m_oGraph;
};

TEST_F(SceneGraph, SubtreesJoinTheGraphAndTakeTheParentsActivity)
{
    // The three are linked before they meet the graph, so that a single AddChild has to bring in
    // the whole subtree.
    CHeldNode parent, child, grandChild;
    parent.AddChild(&child);
    child.AddChild(&grandChild);
    // Outside a graph: no counting, nothing dirty.
    EXPECT_EQ(grandChild.GetCountingMode(), qI3dGraphNode::Counting_None);
    EXPECT_FALSE(grandChild.IsDirty());
    EXPECT_FALSE(grandChild.IsActive());

    m_oGraph.GetRoot().AddChild(&parent);
    EXPECT_EQ(grandChild.GetSceneGraph(), &m_oGraph);
    EXPECT_TRUE(grandChild.IsActive());
    EXPECT_EQ(parent.GetCountingMode(), qI3dGraphNode::Counting_TopLevel);
    // A child of the root counts for itself and for all nodes below it; deeper nodes refer to it
    // as their counting node.
    EXPECT_EQ(grandChild.GetCountingMode(), qI3dGraphNode::Counting_Deep);
    EXPECT_EQ(grandChild.GetCountingNode(), &parent);
    // Every entered node is dirty, counted against its top-level node: one list entry.
    EXPECT_EQ(parent.GetDirtyCounter(), 3u);
    EXPECT_EQ(m_oGraph.GetDirtyList().GetCount(), 1u);

    // Enabled is a node's own switch, active also depends on its ancestors: the grandchild goes
    // inactive while its own switch stays on.
    child.SetEnabled(false);
    EXPECT_FALSE(grandChild.IsActive());
    EXPECT_TRUE(grandChild.IsEnabled());
    child.SetEnabled(true);
    EXPECT_TRUE(grandChild.IsActive());

    // A loop is refused: nothing changes.
    EXPECT_FALSE(grandChild.AddChild(&parent));
    EXPECT_FALSE(child.AddChild(&child));
    EXPECT_EQ(parent.GetParent(), &m_oGraph.GetRoot());

    m_oGraph.GetRoot().RemoveChild(&parent);
    EXPECT_FALSE(grandChild.IsInSceneGraph());
    EXPECT_FALSE(grandChild.IsActive());
    // Only the link to the root is cut; the subtree keeps its own structure.
    EXPECT_EQ(grandChild.GetParent(), &child);
    EXPECT_EQ(grandChild.GetCountingMode(), qI3dGraphNode::Counting_None);
    // The list entry is set to null and not removed, so the indices held by other listed nodes
    // stay valid until the next pass.
    EXPECT_EQ(m_oGraph.GetDirtyList()[0], nullptr);
}

TEST_F(SceneGraph, ANodeDeletesItsSubtreeButNotHeldNodes)
{
    CHeldNode held;
    {
        // The unique_ptr deletes this node at the end of the block while it still hangs in the
        // graph, so its destructor has to detach it from the root.
        auto top = std::make_unique<qCBasic3dGraphNode>();
        auto* owned = new qCBasic3dGraphNode;
        top->AddChild(owned);
        owned->AddChild(&held);
        m_oGraph.GetRoot().AddChild(top.get());
    }
    // The owned node went with its parent (ASan would see a leak otherwise); the held one is out.
    EXPECT_EQ(held.GetParent(), nullptr);
    EXPECT_FALSE(held.IsInSceneGraph());
    EXPECT_TRUE(m_oGraph.GetRoot().GetChildren().IsEmpty());

    // A graph that goes takes held nodes out and deletes the others.
    CHeldNode outlives, child;
    outlives.AddChild(&child);
    outlives.AddChild(new qCBasic3dGraphNode);
    {
        qCSceneGraph graph;
        graph.GetRoot().AddChild(&outlives);
    }
    // Only the held node directly under the root is cut off. Its held child stays attached to it,
    // and the node added with new is deleted later by its parent.
    EXPECT_EQ(outlives.GetParent(), nullptr);
    EXPECT_FALSE(child.IsInSceneGraph());
    EXPECT_EQ(child.GetParent(), &outlives);
}

TEST_F(SceneGraph, DirtyNodesCountOncePerTopLevelSubtree)
{
    CHeldNode top, middle, deep;
    top.AddChild(&middle);
    middle.AddChild(&deep);
    m_oGraph.GetRoot().AddChild(&top);
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(top.GetDirtyCounter(), 0u);
    EXPECT_FALSE(top.IsListed());
    EXPECT_EQ(m_oGraph.GetDirtyList().GetCount(), 0u);

    // A clean graph: the pass touches nothing.
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(m_oGraph.GetDirtyList().GetCount(), 0u);

    deep.SetTranslation(qCVec3(1.0f, 0.0f, 0.0f));
    deep.SetTranslation(qCVec3(2.0f, 0.0f, 0.0f)); // counted once
    top.SetTranslation(qCVec3(0.0f, 5.0f, 0.0f));
    // Two dirty nodes, the deep one and the top one; the second move of the deep node adds
    // nothing. The middle node was not touched and does not count.
    EXPECT_EQ(top.GetDirtyCounter(), 2u);
    ASSERT_EQ(m_oGraph.GetDirtyList().GetCount(), 1u);
    EXPECT_EQ(m_oGraph.GetDirtyList()[0], &top);
    EXPECT_EQ(top.GetListIndex(), 0u);

    // Unchanged values mark nothing.
    middle.SetRotation(qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    // Equal values are recognised by comparison, so setting a default again costs no update.
    middle.SetUniformScale(1.0f);
    EXPECT_FALSE(middle.IsDirty());

    m_oGraph.Execute(qSTime());
    EXPECT_EQ(top.GetDirtyCounter(), 0u);
    EXPECT_FALSE(top.IsListed());
    EXPECT_EQ(top.GetListIndex(), qI3dGraphNode::kNotListed);
    EXPECT_FALSE(deep.IsDirty());
    // The deep node's own 2 along x plus the top node's 5 along y. The clean node between them
    // passes the change on.
    EXPECT_EQ(deep.GetWorldMatrix().GetTranslation(), qCVec3(2.0f, 5.0f, 0.0f));

    // Removing a subtree that holds dirty nodes gives their counts back.
    deep.SetTranslation(qCVec3(3.0f, 0.0f, 0.0f));
    middle.SetTranslation(qCVec3(0.0f, 0.0f, 1.0f));
    top.SetTranslation(qCVec3(0.0f, 6.0f, 0.0f));
    EXPECT_EQ(top.GetDirtyCounter(), 3u);
    top.RemoveChild(&middle);
    // Two of the three marks leave with the middle node and the deep node. Had they stayed in the
    // counter, it could not return to zero in the next pass.
    EXPECT_EQ(top.GetDirtyCounter(), 1u);
    EXPECT_FALSE(deep.IsDirty());
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(top.GetDirtyCounter(), 0u);
}

TEST_F(SceneGraph, UpdateTransformNowGoesThroughADirtyGrandparent)
{
    CHeldNode top, parent, node, other;
    top.AddChild(&parent);
    parent.AddChild(&node);
    m_oGraph.GetRoot().AddChild(&top);
    m_oGraph.GetRoot().AddChild(&other);
    m_oGraph.Execute(qSTime());

    // Only the grandparent is marked; the node asked below is clean itself but its matrix is out
    // of date.
    top.SetTranslation(qCVec3(0.0f, 0.0f, 7.0f));
    // The grandparent's recomputation covers the node: false for the node itself.
    EXPECT_FALSE(node.UpdateTransformNow());
    EXPECT_EQ(node.GetWorldMatrix().GetTranslation(), qCVec3(0.0f, 0.0f, 7.0f));
    // The update on demand settles the count as well, so the next pass has nothing left to do
    // here.
    EXPECT_EQ(top.GetDirtyCounter(), 0u);
    EXPECT_EQ(m_oGraph.GetDirtyList()[0], nullptr);
    node.SetTranslation(qCVec3(1.0f, 0.0f, 0.0f));
    // Now the node itself is the highest dirty one on its chain, and the result is true.
    EXPECT_TRUE(node.UpdateTransformNow());
    EXPECT_FALSE(m_oGraph.GetRoot().UpdateTransformNow());

    // A top-level node brought up to date before the pass leaves a null entry that is skipped.
    other.SetTranslation(qCVec3(1.0f, 1.0f, 1.0f));
    // Read before the update, because the node gives up its list index when it becomes clean.
    const u32 index = other.GetListIndex();
    EXPECT_TRUE(other.UpdateTransformNow());
    EXPECT_EQ(m_oGraph.GetDirtyList()[index], nullptr);
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(m_oGraph.GetDirtyList().GetCount(), 0u);
}

TEST_F(SceneGraph, UpdateTransformNowOutsideAGraphComputesTheChain)
{
    // Nothing marks nodes outside a graph: asked for its place, a free node computes its chain.
    CHeldNode parent, node;
    parent.AddChild(&node);
    parent.SetTranslation(qCVec3(0.0f, 0.0f, 5.0f));
    node.SetTranslation(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(node.IsDirty());
    // The result is true although the node is not dirty: without a graph there are no marks to
    // consult, so the chain is computed on each call.
    EXPECT_TRUE(node.UpdateTransformNow());
    EXPECT_EQ(node.GetWorldMatrix().GetTranslation(), qCVec3(1.0f, 0.0f, 5.0f));
    parent.SetTranslation(qCVec3(0.0f, 2.0f, 0.0f));
    EXPECT_TRUE(node.UpdateTransformNow());
    // The parent moved and nothing recorded it; the second call finds the new place because it
    // starts again from the parent.
    EXPECT_EQ(node.GetWorldMatrix().GetTranslation(), qCVec3(1.0f, 2.0f, 0.0f));
    parent.RemoveChild(&node);
}

TEST_F(SceneGraph, LocalMatrixIsRowVectorScaleRotateTranslate)
{
    CHeldNode parent, node;
    parent.AddChild(&node);
    m_oGraph.GetRoot().AddChild(&parent);
    // The squares of 0.1, 0.2 and 0.3 add up to 0.14, so this w gives a unit quaternion, which the
    // formula below relies on.
    const qCQuaternion q(0.1f, 0.2f, 0.3f, std::sqrt(1.0f - 0.14f));
    node.SetRotation(q);
    node.SetScale(qCVec3(2.0f, 3.0f, 4.0f));
    node.SetTranslation(qCVec3(5.0f, 6.0f, 7.0f));
    parent.SetTranslation(qCVec3(100.0f, 0.0f, 0.0f));
    m_oGraph.Execute(qSTime());

    const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ, w = q.m_fW;
    // Rotation matrix of a unit quaternion for row vectors: row r is the image of axis r. With
    // column vectors it would be the transpose.
    const f32 rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                            {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                            {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    const f32 scale[3] = {2.0f, 3.0f, 4.0f};
    const qCMatrix4& world = node.GetWorldMatrix();
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 3; ++c)
            EXPECT_NEAR(world.m_af[r][c], rows[r][c] * scale[r], 1e-5f) << r << "," << c;
    // The translation is applied last and is neither scaled nor turned by the node itself: 5 + 100
    // along x.
    EXPECT_EQ(world.GetTranslation(), qCVec3(105.0f, 6.0f, 7.0f));
}

TEST_F(SceneGraph, LocalRotationNodesFollowOnlyTheParentsPosition)
{
    CHeldNode parent;
    qCLocalRotation3dGraphNode node;
    node.SetHeldByOwner(true);
    parent.AddChild(&node);
    m_oGraph.GetRoot().AddChild(&parent);
    parent.SetRotation(qCQuaternion(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    parent.SetUniformScale(3.0f);
    parent.SetTranslation(qCVec3(10.0f, 0.0f, 0.0f));
    node.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(node.GetWorldMatrix().GetRow(0), qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(node.GetWorldMatrix().GetRow(1), qCVec3(0.0f, 1.0f, 0.0f));
    // The parent's quarter turn and its scale of 3 have no effect on the offset: (10, 0, 0) plus
    // (1, 2, 3).
    EXPECT_EQ(node.GetWorldMatrix().GetTranslation(), qCVec3(11.0f, 2.0f, 3.0f));
    parent.RemoveChild(&node);
}

TEST_F(SceneGraph, EnablingBelowAnInactiveParentLeavesTheNodeInactive)
{
    CHeldNode parent, node;
    parent.AddChild(&node);
    m_oGraph.GetRoot().AddChild(&parent);
    parent.SetEnabled(false);
    node.SetEnabled(false);
    EXPECT_FALSE(node.IsEnabled());
    // The switch is on again, but activity has to wait for the parent, whose enabling then reaches
    // the node without another call on it.
    node.SetEnabled(true);
    EXPECT_FALSE(node.IsActive());
    parent.SetEnabled(true);
    EXPECT_TRUE(node.IsActive());
}

// A node whose recomputation moves another node: the other waits for the next pass.
struct CMoverNode : CHeldNode
{
    // Null until a test sets it; the node then behaves like any other.
    qCBasic3dGraphNode* m_pTarget = nullptr;
    f32 m_fNext = 1.0f;
    void _ComputeWorldMatrix() override
    {
        // The base class computes the mover's own matrix first; the other node is moved after
        // that, still inside the running pass.
        qCBasic3dGraphNode::_ComputeWorldMatrix();
        if (m_pTarget)
            m_pTarget->SetTranslation(qCVec3(m_fNext, 0.0f, 0.0f));
    }
};

TEST_F(SceneGraph, ANodeMarkedDuringAPassIsUpdatedInTheNextPass)
{
    CMoverNode mover;
    CHeldNode target, deepTarget;
    m_oGraph.GetRoot().AddChild(&target);
    target.AddChild(&deepTarget);
    m_oGraph.GetRoot().AddChild(&mover);
    // Cleans all three nodes, so that later marks come from the mover alone.
    m_oGraph.Execute(qSTime());

    // The mover is listed after the target: the target is clean when the mover marks it.
    mover.m_pTarget = &deepTarget;
    mover.SetTranslation(qCVec3(0.0f, 1.0f, 0.0f));
    // The pass is run by hand, with the updating state set around it, so that the test can look at
    // the marks before another pass clears them.
    m_oGraph.SetUpdating(true);
    m_oGraph.UpdateDirtyNodes();
    m_oGraph.SetUpdating(false);
    EXPECT_TRUE(deepTarget.IsDirty());
    EXPECT_TRUE(target.IsListed());
    // The mark made during the pass must survive its end: the target stays listed with a count of
    // one and is not lost when the list is emptied.
    EXPECT_EQ(target.GetDirtyCounter(), 1u);

    mover.m_pTarget = nullptr;
    m_oGraph.SetUpdating(true);
    m_oGraph.UpdateDirtyNodes();
    m_oGraph.SetUpdating(false);
    EXPECT_FALSE(deepTarget.IsDirty());
    // The mover set x to 1 in the first pass; only the second one brings it into the world matrix.
    EXPECT_EQ(deepTarget.GetWorldMatrix().GetTranslation(), qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(target.GetDirtyCounter(), 0u);
    EXPECT_FALSE(target.IsListed());
}

TEST_F(SceneGraph, ReparentingWithinTheGraphLeavesAndEnters)
{
    CHeldNode a, b, node;
    m_oGraph.GetRoot().AddChild(&a);
    m_oGraph.GetRoot().AddChild(&b);
    a.AddChild(&node);
    m_oGraph.Execute(qSTime());
    node.SetTranslation(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(a.GetDirtyCounter(), 1u);

    EXPECT_TRUE(b.ReparentChild(&node));
    // The pending mark leaves with the node and is counted at the new top-level ancestor, so
    // neither counter is left with a mark it cannot clear.
    EXPECT_EQ(a.GetDirtyCounter(), 0u);
    EXPECT_EQ(node.GetCountingNode(), &b);
    // Taking in a child marks the new parent as well.
    EXPECT_TRUE(b.IsDirty());
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(b.GetDirtyCounter(), 0u);
    EXPECT_FALSE(node.IsDirty());

    // To the root: the node becomes top-level and counts for itself.
    EXPECT_TRUE(m_oGraph.GetRoot().ReparentChild(&node));
    // A child of the root has no other node to count for it, so it gets its own entry in the dirty
    // list.
    EXPECT_EQ(node.GetCountingMode(), qI3dGraphNode::Counting_TopLevel);
    EXPECT_TRUE(node.IsListed());
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(node.GetDirtyCounter(), 0u);
}

TEST_F(SceneGraph, NonFiniteTransformsNeverBreakAPass)
{
    m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    m_oGraph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
    CHeldNode top, node;
    top.AddChild(&node);
    m_oGraph.GetRoot().AddChild(&top);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    // The non-finite values sit on both levels, so the child's matrix combines bad values from the
    // parent with its own.
    top.SetTranslation(qCVec3(nan, 0.0f, inf));
    node.SetScale(qCVec3(inf, -inf, nan));
    m_oGraph.Execute(qSTime());
    EXPECT_FALSE(node.IsDirty());
    // A NaN always differs: setting it again marks again, and the pass cleans it again.
    top.SetTranslation(qCVec3(nan, 0.0f, inf));
    EXPECT_TRUE(top.IsDirty());
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(top.GetDirtyCounter(), 0u);
}

TEST_F(SceneGraph, PriorityPartitionsAndNoMetaCopy)
{
    EXPECT_EQ(m_oGraph.GetPriority(), -20000);
    EXPECT_EQ(m_oGraph.GetRoot().GetFlags(), 0x80 | 0x20 | 0x10 | 0x04 | 0x02);
    EXPECT_EQ(qCBasic3dGraphNode().GetFlags(), 0x20 | 0x10 | 0x02);
    const qCBox3& bounds = m_oGraph.GetBounds();
    EXPECT_EQ(bounds.m_v3Min, qCVec3(-1000.0f, -1000.0f, -1000.0f));
    EXPECT_EQ(bounds.m_v3Max, qCVec3(1000.0f, 1000.0f, 1000.0f));
    // A new graph has no partitions until they are installed.
    EXPECT_EQ(m_oGraph.GetPartitioner(0), nullptr);

    m_oGraph.InstallNullPartitioners();
    ASSERT_NE(m_oGraph.GetPartitioner(0), nullptr);
    EXPECT_EQ(m_oGraph.GetPartitioner(1)->GetMetaClass(), qCNullPartitioner::GetStaticMetaClass());
    // An empty graph may change its partitions; the parameter reaches the octree.
    ASSERT_TRUE(m_oGraph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass()));
    EXPECT_EQ(m_oGraph.GetPartitioner(1)->GetMinNodeSize(), 5.0f);
    // Changes the partition that is already installed; no new installation is needed.
    m_oGraph.SetPartitionerParameter(1, 7.0f);
    EXPECT_EQ(m_oGraph.GetPartitioner(1)->GetMinNodeSize(), 7.0f);
    // Not while nodes hang in the graph, nor a class that is no partition.
    CHeldNode node;
    m_oGraph.GetRoot().AddChild(&node);
    {
        CLogCapture log;
        // Each of the two refusals returns false and writes one log line. The capture takes them
        // and is limited to this block.
        EXPECT_FALSE(m_oGraph.InstallPartitioner(1, qCNullPartitioner::GetStaticMetaClass()));
        EXPECT_FALSE(m_oGraph.InstallPartitioner(0, qCBasic3dGraphNode::GetStaticMetaClass()));
        EXPECT_EQ(log.Lines().size(), 2u);
    }
    // A refused installation leaves the earlier partition in place.
    EXPECT_EQ(m_oGraph.GetPartitioner(1)->GetMetaClass(), qCBasicOctree::GetStaticMetaClass());
    m_oGraph.GetRoot().RemoveChild(&node);

    for (const char* name : {"qCSceneGraph", "qI3dGraphNode", "qC3dRootNode", "qCBasic3dGraphNode",
                             "qCMatrix3dGraphNode", "qCLocalRotation3dGraphNode", "qI3dObject"})
    {
        SCOPED_TRACE(name);
        const qIMetaClass* meta = FindMetaClassByName(name);
        ASSERT_NE(meta, nullptr);
        // The cast follows the ASSERT, so the pointer is known to be valid here.
        EXPECT_FALSE(static_cast<const qCMetaClass*>(meta)->CanCopy());
    }
    EXPECT_EQ(FindMetaClassByName("qCSceneGraph")->GetTypeId(), 0x140F8887u);
    EXPECT_EQ(FindMetaClassByName("qCLocalRotation3dGraphNode")->GetTypeId(), 0x111863AEu);
}

TEST_F(SceneGraph, MatrixNodesComposeTheirLocalMatrix)
{
    CHeldNode parent;
    qCMatrix3dGraphNode node;
    node.SetHeldByOwner(true);
    parent.AddChild(&node);
    m_oGraph.GetRoot().AddChild(&parent);
    parent.SetUniformScale(2.0f);
    qCMatrix4 local;
    local.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
    node.SetLocalMatrix(local);
    m_oGraph.Execute(qSTime());
    // The parent's scale of 2 applies to the child's offset: (1, 2, 3) becomes (2, 4, 6).
    EXPECT_EQ(node.GetWorldMatrix().GetTranslation(), qCVec3(2.0f, 4.0f, 6.0f));
    node.SetLocalMatrix(local);
    EXPECT_FALSE(node.IsDirty());
    parent.RemoveChild(&node);
}

TEST_F(SceneGraph, BasicNodeTakesItsPartsFromALocalMatrix)
{
    CHeldNode node;
    m_oGraph.GetRoot().AddChild(&node);
    // Axes of lengths 2, 3, 4 turned a quarter about y.
    node.SetLocalMatrix(qCMatrix4(qCVec3(0.0f, 0.0f, -2.0f), qCVec3(0.0f, 3.0f, 0.0f), qCVec3(4.0f, 0.0f, 0.0f),
                                  qCVec3(5.0f, 6.0f, 7.0f)));
    EXPECT_EQ(node.GetTranslation(), qCVec3(5.0f, 6.0f, 7.0f));
    EXPECT_NEAR(node.GetScale().m_fX, 2.0f, 1e-6f);
    EXPECT_NEAR(node.GetScale().m_fY, 3.0f, 1e-6f);
    EXPECT_NEAR(node.GetScale().m_fZ, 4.0f, 1e-6f);
    // A quaternion and its negative describe the same rotation, so only the size of the y part is
    // checked: the sine of 45 degrees.
    EXPECT_NEAR(std::fabs(node.GetRotation().m_fY), 0.70710678f, 1e-6f);
    m_oGraph.Execute(qSTime());
    // A squared axis length of 3e-6 or less is degenerate: no rotation and a zero scale.
    const f32 a = 0.001f;
    // The first axis has a squared length of 1e-6, below the limit. One such axis is enough: the
    // scale becomes zero on all three axes, although the other two have length 1.
    node.SetLocalMatrix(qCMatrix4(qCVec3(a, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f),
                                  qCVec3(5.0f, 6.0f, 7.0f)));
    EXPECT_EQ(node.GetScale(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(node.GetRotation(), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(node.IsDirty());
    m_oGraph.Execute(qSTime());
    node.SetLocalMatrix(qCMatrix4(qCVec3(a, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f),
                                  qCVec3(5.0f, 6.0f, 7.0f)));
    // The comparison is made on the parts taken from the matrix. The same degenerate matrix gives
    // the same parts again, and the node stays clean.
    EXPECT_FALSE(node.IsDirty());
    m_oGraph.GetRoot().RemoveChild(&node);
}
} // namespace

namespace
{
// Counts how often its world matrix is computed.
struct CCountingNode : CHeldNode
{
    u32 m_uComputed = 0;
    void _ComputeWorldMatrix() override
    {
        // Counts calls and leaves the result alone, so the node can stand in for a normal one.
        ++m_uComputed;
        CHeldNode::_ComputeWorldMatrix();
    }
};
} // namespace

TEST_F(SceneGraph, AListedCleanNodeIsNotRecomputedButItsDirtyChildAndAllBelowItAre)
{
    CCountingNode top, dirty, below, clean;
    m_oGraph.GetRoot().AddChild(&top);
    top.AddChild(&dirty);
    dirty.AddChild(&below);
    top.AddChild(&clean);
    m_oGraph.Execute(qSTime());
    // The first pass has computed each node already; the counts start again from zero.
    for (CCountingNode* node : {&top, &dirty, &below, &clean})
        node->m_uComputed = 0;

    dirty.SetTranslation(qCVec3(0.0f, 2.0f, 0.0f));
    // The top node is in the list only on behalf of its child. Being listed must not be taken for
    // being dirty, or the whole subtree would be computed for one moved child.
    ASSERT_TRUE(top.IsListed());
    ASSERT_FALSE(top.IsDirty());
    m_oGraph.UpdateDirtyNodes();
    EXPECT_EQ(top.m_uComputed, 0u);
    EXPECT_EQ(dirty.m_uComputed, 1u);
    // This node has no mark of its own, but its matrix is built on that of its parent and has to
    // follow.
    EXPECT_EQ(below.m_uComputed, 1u) << "below an updated node";
    EXPECT_EQ(clean.m_uComputed, 0u);
    EXPECT_EQ(below.GetWorldMatrix().GetTranslation(), qCVec3(0.0f, 2.0f, 0.0f));
    EXPECT_FALSE(top.IsListed());
}

namespace
{
TEST_F(SceneGraph, SetTransformMarksOnlyAChangeAndTakesScaleFromTheMatrixAxes)
{
    CHeldNode node;
    m_oGraph.GetRoot().AddChild(&node);
    m_oGraph.Execute(qSTime());
    // These are the values a new node starts with: three for position, four for rotation and three
    // for scale.
    node.SetTransform(qCVec3(0.0f, 0.0f, 0.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f), qCVec3(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(node.IsDirty()) << "all ten components equal";
    node.SetTransform(qCVec3(0.0f, 0.0f, 0.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f), qCVec3(1.0f, 1.0f, 2.0f));
    EXPECT_TRUE(node.IsDirty()) << "only the scale's z changed";
    m_oGraph.Execute(qSTime());

    struct SCase
    {
        qCVec3 m_aRows[3];
        qCVec3 m_vScale;
        // Left empty in both cases, since neither matrix contains a rotation.
        qCQuaternion m_qRotation;
    };
    // The first matrix only scales, so its axis lengths are the scale. The second has an axis of
    // length zero and counts as degenerate, which gives a zero scale on all axes and not (0, 3,
    // 4).
    for (const SCase& c : {SCase{{{2.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 4.0f}}, {2.0f, 3.0f, 4.0f}, {}},
                           SCase{{{0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 4.0f}}, {0.0f, 0.0f, 0.0f}, {}}})
    {
        qCMatrix4 m = qCMatrix4::Identity;
        for (u32 i = 0; i < 3; ++i)
            m.SetRow(i, c.m_aRows[i]);
        m.SetTranslation(qCVec3(5.0f, 6.0f, 7.0f));
        node.SetTransformFromMatrix(m);
        EXPECT_EQ(node.GetScale(), c.m_vScale);
        EXPECT_EQ(node.GetRotation(), c.m_qRotation);
        // The position is taken over even when the axes are degenerate.
        EXPECT_EQ(node.GetTranslation(), qCVec3(5.0f, 6.0f, 7.0f));
    }
    m_oGraph.GetRoot().RemoveChild(&node);
}
} // namespace
