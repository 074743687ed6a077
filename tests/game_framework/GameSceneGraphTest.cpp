/*
 * Builds a node tree with one cube deep inside it, runs frames of a game scene and asks the octree
 * where the cube is. FindGraphics collects the hits of a box query through a visitor callback, and
 * Around makes the small box to search. The fixture opens the sample resources before the test and
 * gives them back after it. The test sets a translation, then runs Frame, then queries, and that
 * order has to be kept.
 */
#include "game_framework/GameScene.h"

#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/Geometry.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The graphic objects of partition 1 overlapping box.
std::vector<qI3dObject*> FindGraphics(qCSceneGraph& graph, const qCBox3& box)
{
    struct SFound
    {
        std::vector<qI3dObject*> m_vObjects;
        static void Visit(void* context, qIPartitioningTraverser*, qIPartitioningAgent* agent)
        {
            // The cast is unchecked: it holds only while the agents of this partition carry a
            // qI3dObject in m_pUser.
            static_cast<SFound*>(context)->m_vObjects.push_back(static_cast<qI3dObject*>(agent->m_pUser));
        }
    } found;
    qIPartitioning* octree = graph.GetPartitioner(1);
    qSPartitioningVisitor visitor{&found, &SFound::Visit};
    // The partitioner that creates the traverser also destroys it; the hits live in found, so they
    // outlast it.
    qIPartitioningTraverser* traverser = octree->CreateTraverser();
    traverser->TraverseBox(octree, &visitor, box);
    octree->DestroyTraverser(traverser);
    return found.m_vObjects;
}

qCBox3 Around(const qCVec3& centre)
{
    // Reaches 0.1 to each side, so a centre at x 14 gives 13.9 to 14.1. That leaves room for
    // rounding and is far smaller than the distance between the two places searched.
    return qCBox3(centre.m_fX - 0.1f, centre.m_fY - 0.1f, centre.m_fZ - 0.1f, centre.m_fX + 0.1f,
                  centre.m_fY + 0.1f, centre.m_fZ + 0.1f);
}

class GameSceneGraph : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
    }
    void TearDown() override
    {
        // The fixture object is destroyed only after TearDown, so its reference is given up here,
        // before the resources are unloaded and the database is closed.
        m_pCube.Release();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    static qSTime Time(f32 total)
    {
        qSTime time;
        time.m_fElapsed = 0.02f;
        time.m_fTotal = total;
        return time;
    }

    qCGeometryPtr m_pCube;
};

// The sample cube hangs at the bottom of a three-level tree of 100 nodes; moving the top node
// moves it in the octree once the frame has run.
TEST_F(GameSceneGraph, MovingAnAncestorMovesTheCubeInTheOctree)
{
    GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), nullptr, m_pCube);
    ASSERT_TRUE(m_pCube && !m_pCube->IsMissing());

    qCGameScene scene;
    ASSERT_TRUE(scene.InstallScenePartitions());
    qCSceneGraph& graph = scene.GetSceneGraph();
    // Tools find the graph through the scene's reflected member.
    const auto* member = static_cast<const qIMetaAttribute*>(qCGameScene::GetStaticMetaClass()->FindMemberByName(
        EMetaMemberList::Attributes, "m_oSceneGraph"_qs, false));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetMemberAddress(&scene), &graph);
    EXPECT_EQ(graph.GetPartitioner(0)->GetMetaClass(), qCNullPartitioner::GetStaticMetaClass());
    EXPECT_EQ(graph.GetPartitioner(1)->GetMetaClass(), qCBasicOctree::GetStaticMetaClass());
    EXPECT_EQ(graph.GetPartitioner(1)->GetMinNodeSize(), 5.0f);

    // 1 top node, 9 below it, 90 below those.
    auto* top = new qCBasic3dGraphNode;
    qCBasic3dGraphNode* leaf = nullptr;
    u32 nodes = 1;
    for (u32 i = 0; i < 9; ++i)
    {
        auto* middle = new qCBasic3dGraphNode;
        middle->SetTranslation(qCVec3(f32(i), 0.0f, 0.0f));
        top->AddChild(middle);
        ++nodes;
        for (u32 j = 0; j < 10; ++j)
        {
            auto* bottom = new qCBasic3dGraphNode;
            bottom->SetTranslation(qCVec3(0.0f, f32(j), 0.0f));
            middle->AddChild(bottom);
            ++nodes;
            // The node at i 4, j 7 lies at x 4 from the top node and y 7 from its parent, so its
            // offset from the top is (4, 7, 0).
            if (i == 4 && j == 7)
                leaf = bottom;
        }
    }
    ASSERT_EQ(nodes, 100u);
    auto* cube = new qCGraphic3dObject;
    cube->SetGeometry(m_pCube);
    leaf->Attach3dObject(cube);
    graph.GetRoot().AddChild(top);
    // Set after the whole tree is in the graph, so the change has to reach the leaf through the
    // middle node.
    top->SetTranslation(qCVec3(10.0f, 20.0f, 30.0f));

    const bool noFlags[2] = {false, false};
    scene.StartGame();
    scene.Frame(Time(1.0f), noFlags);
    // (10, 20, 30) + (4, 0, 0) + (0, 7, 0); the nodes are only translated, so the offsets simply
    // add up.
    const qCVec3 before(14.0f, 27.0f, 30.0f);
    EXPECT_EQ(leaf->GetWorldPosition(), before);
    EXPECT_EQ(FindGraphics(graph, Around(before)), std::vector<qI3dObject*>{cube});

    top->SetTranslation(qCVec3(-200.0f, 5.0f, 100.0f));
    scene.Frame(Time(1.02f), noFlags);
    // The same offset from the new top position: -200 + 4, 5 + 7, 100.
    const qCVec3 after(-196.0f, 12.0f, 100.0f);
    EXPECT_EQ(FindGraphics(graph, Around(after)), std::vector<qI3dObject*>{cube});
    // An empty old place shows that the cube's entry moved and was not just added a second time.
    EXPECT_TRUE(FindGraphics(graph, Around(before)).empty());
    scene.StopGame();
    // The scene's graph deletes the tree and the cube.
}
} // namespace
