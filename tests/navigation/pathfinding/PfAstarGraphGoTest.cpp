/*
 * Checks the A* grid object, its graph component and the request component, from grid generation
 * through moving, saving and loading to following a found path. Each test calls EnsureMetaStarted
 * first. A grid comes into being either when an object with size 0 enters a scene or when
 * _UiSetCreateGraph is called, and the tests then inspect it through LinkCount and NodeAt. Scene
 * tests use SScene, whose level is handed pointers to objects on the test's stack, so they take
 * each object out again before it is destroyed.
 */
#include "navigation/pathfinding/PfAstarGraphGo.h"

#include "navigation/pathfinding/PathFindingAstarGraph.h"
#include "navigation/pathfinding/PathFindingAstarWorld.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// An object whose debug box is a thin slab along the x = -z diagonal, 6 long and 0.4 thick.
class CSlabGo : public qCGameObject
{
public:
    void GetDebugBox(qCOBox3& out) const override
    {
        // c makes the rows unit vectors, so the box keeps its size when turned. Point (1, 0, -1)
        // lies 1.41 along the slab and 0 across it, hence inside; (1, 0, 0) lies 0.71 across,
        // beyond the 0.2 half thickness.
        const f32 c = std::sqrt(0.5f);
        out.m_m4Transform = qCMatrix4();
        out.m_m4Transform.SetRow(0, qCVec3(c, 0.0f, -c));
        out.m_m4Transform.SetRow(1, qCVec3(0.0f, 1.0f, 0.0f));
        out.m_m4Transform.SetRow(2, qCVec3(c, 0.0f, c));
        out.m_b3Box = qCBox3(-3.0f, -1.0f, -0.2f, 3.0f, 1.0f, 0.2f);
    }
};

// A scene with one level in it; objects join the level and so the scene.
struct SScene
{
    SScene() { m_oScene.AddLevel(&m_oLevel, true); }
    // The level is declared after the scene and so is destroyed first; it has to leave the scene
    // before that happens.
    ~SScene() { m_oScene.RemoveLevel(&m_oLevel); }
    void Add(qCGameObject& object) { m_oLevel.AddGameObject(&object); }
    void Remove(qCGameObject& object) { m_oLevel.RemoveGameObject(&object); }
    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
};

u32 LinkCount(const qCPathFindingAstarGraph& graph)
{
    // Each link shows up in the neighbour lists of both its nodes, so the sum is halved: a 3 x 3
    // grid gives 4 x 2 + 4 x 3 + 4 = 24 ends, or 12 links.
    u32 ends = 0;
    for (const qCPathFindingAstarNode* node : graph.GetNodes())
        ends += node->GetNeighbours().GetCount();
    return ends / 2;
}

// Compares floats exactly, which works because the tests use coordinates that binary floats hold
// without rounding, such as -8.75. Height is ignored, and the result is null when no node matches.
const qCPathFindingAstarNode* NodeAt(const qCPathFindingAstarGraph& graph, f32 x, f32 z)
{
    for (const qCPathFindingAstarNode* node : graph.GetNodes())
        if (node->GetPosition().m_fX == x && node->GetPosition().m_fZ == z)
            return node;
    return nullptr;
}
} // namespace

TEST(PfAstarGraphGoTest, ClassesAreReflectedAsTheEditorShowsThem)
{
    EnsureMetaStarted();
    struct SRow
    {
        const qIMetaClass* m_pMeta;
        u32 m_uTypeId;
        const qIMetaClass* m_pBase;
        const char* m_pLabel;
    };
    const SRow rows[] = {
        {qCPfAstarGraphGO::GetStaticMetaClass(), 0x0000174Bu, qCGameObject::GetStaticMetaClass(), "Engine A* graph"},
        {qCGoCptPfAstarGraph::GetStaticMetaClass(), 0x0163A113u, qCGoComponent::GetStaticMetaClass(),
         "Pathfinding A* graph component"},
        {qCGoCptPfAstarRequest::GetStaticMetaClass(), 0x0163A112u, qCGoComponent::GetStaticMetaClass(),
         "Pathfinding A* request component"},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.m_pLabel);
        const auto* meta = static_cast<const qCMetaClass*>(row.m_pMeta);
        ASSERT_TRUE(IsMetaClassReady(meta));
        EXPECT_EQ(meta->GetTypeId(), row.m_uTypeId);
        EXPECT_EQ(meta->GetBaseClass(), row.m_pBase);
        EXPECT_TRUE(meta->GetLabel() == qCTStringRef<qChar>(row.m_pLabel));
        void* made = meta->CreateInstance();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(meta->CloneInstance(made), nullptr); // atoms are not copied
        meta->DeleteInstance(made);
    }
    // An object outside a scene has no grid yet. Size 0 marks it as never set up, which is what
    // lets scene entry choose a size later.
    qCPfAstarGraphGO object;
    EXPECT_FALSE(object._UiGetCreateGraph());
    EXPECT_EQ(object.m_fGridSpace, 2.5f);
    EXPECT_EQ(object.m_uGridSize, 0u);
    EXPECT_EQ(object.GetComponentCount(), 1u);
    EXPECT_EQ(object.GetComponent(0), object.GetGraphCpt());
}

TEST(PfAstarGraphGoTest, ANewObjectGeneratesASixteenGridWhenItEntersAScene)
{
    EnsureMetaStarted();
    SScene scene;
    qCPfAstarGraphGO object;
    object.SetPosition(qCVec3(10.0f, 0.0f, 10.0f));
    scene.Add(object);
    const qCPathFindingAstarGraph& graph = object.GetGraph();
    // Entry replaces the 0 with 16. With the default spacing of 2.5 the grid spans 15 x 2.5 =
    // 37.5, centred on the object: 10 - 18.75 = -8.75 to 10 + 18.75 = 28.75. Links number 2 x 16 x
    // 15 = 480.
    EXPECT_EQ(object.m_uGridSize, 16u);
    ASSERT_EQ(graph.GetNodeCount(), 256u);
    EXPECT_EQ(LinkCount(graph), 480u);
    EXPECT_EQ(graph.GetBounds().m_v3Min, qCVec3(-8.75f, 0.0f, -8.75f));
    EXPECT_EQ(graph.GetBounds().m_v3Max, qCVec3(28.75f, 0.0f, 28.75f));
    EXPECT_NE(NodeAt(graph, -6.25f, 26.25f), nullptr);
    // Corners have two neighbours, edges three, the inside four.
    EXPECT_EQ(NodeAt(graph, -8.75f, -8.75f)->GetNeighbours().GetCount(), 2u);
    EXPECT_EQ(NodeAt(graph, -8.75f, 1.25f)->GetNeighbours().GetCount(), 3u);
    EXPECT_EQ(NodeAt(graph, 1.25f, 1.25f)->GetNeighbours().GetCount(), 4u);
    qCOBox3 box;
    object.GetDebugBox(box);
    // The debug box passes on the graph's bounds in node coordinates, not relative to the object's
    // position.
    EXPECT_EQ(box.m_b3Box.m_v3Max, graph.GetBounds().m_v3Max);

    // Entering again keeps the stored grid.
    scene.Remove(object);
    // The size is 16 by now, no longer 0, so entry has no reason to generate.
    scene.Add(object);
    EXPECT_EQ(graph.GetNodeCount(), 256u);
    scene.Remove(object);
}

TEST(PfAstarGraphGoTest, GridSizesAndPointsInsideOtherObjects)
{
    EnsureMetaStarted();
    struct SCase
    {
        u32 m_uSize;
        u32 m_uNodes;
        u32 m_uLinks;
    };
    // A side of n points gives n x n nodes and 2n(n - 1) links, so 3 gives 9 and 12. A single
    // point has no neighbour, and a side over the limit gives an empty graph instead of a clipped
    // one.
    for (const SCase& c : {SCase{0, 0, 0}, SCase{1, 1, 0}, SCase{2, 4, 4}, SCase{3, 9, 12},
                          SCase{1025, 0, 0}}) // one past the 1024 points per side a grid may have
    {
        qCGoCptPfAstarGraph cpt;
        cpt.GenerateGrid(qCVec3(0.0f, 0.0f, 0.0f), 1.0f, c.m_uSize);
        EXPECT_EQ(cpt.GetGraph().GetNodeCount(), c.m_uNodes) << c.m_uSize;
        EXPECT_EQ(LinkCount(cpt.GetGraph()), c.m_uLinks) << c.m_uSize;
    }

    // The slab's frame leaves out the five diagonal points, though (1, 0, 0) and (2, 0, 0) lie
    // within its world-aligned extent.
    SScene scene;
    CSlabGo slab;
    // The slab has to be in the scene before the grid is generated, since points are tested
    // against the other objects at that moment.
    scene.Add(slab);
    qCPfAstarGraphGO object;
    object.m_fGridSpace = 1.0f;
    object.m_uGridSize = 5;
    scene.Add(object);
    EXPECT_EQ(object.GetGraph().GetNodeCount(), 0u); // a stored size: nothing generated on entry
    // The argument does not matter: false generates just as true does further down. Five points
    // per side at spacing 1 cover -2 to 2, and 25 less the five on the diagonal leaves 20.
    object._UiSetCreateGraph(false);
    const qCPathFindingAstarGraph& graph = object.GetGraph();
    EXPECT_EQ(graph.GetNodeCount(), 20u);
    EXPECT_EQ(NodeAt(graph, 1.0f, -1.0f), nullptr);
    EXPECT_EQ(NodeAt(graph, -2.0f, 2.0f), nullptr);
    EXPECT_NE(NodeAt(graph, 1.0f, 0.0f), nullptr);
    EXPECT_NE(NodeAt(graph, 2.0f, 0.0f), nullptr);
    // Regenerating replaces the grid rather than adding a second one.
    object._UiSetCreateGraph(true);
    EXPECT_EQ(graph.GetNodeCount(), 20u);

    CLogCapture log;
    // Far above 1024 per side; the square of this number would not even fit in 32 bits. The
    // refusal also empties the graph, so the 20 earlier nodes do not survive it, and the log names
    // the size.
    object.m_uGridSize = 100000;
    object._UiSetCreateGraph(true);
    EXPECT_EQ(graph.GetNodeCount(), 0u);
    EXPECT_TRUE(log.Contains({"A* graph object", "100000"}));
    scene.Remove(object);
    scene.Remove(slab);
}

TEST(PfAstarGraphGoTest, TheGraphFollowsTheObject)
{
    EnsureMetaStarted();
    qCPfAstarGraphGO object;
    object.m_uGridSize = 2;
    object.m_fGridSpace = 2.0f;
    object._UiSetCreateGraph(true);
    // The pointer is kept across all the moves below, so they must shift the existing nodes in
    // place; generating anew would leave it dangling.
    const qCPathFindingAstarNode* first = object.GetGraph().GetNodes()[0];
    EXPECT_EQ(first->GetPosition(), qCVec3(-1.0f, 0.0f, -1.0f));
    // Setting the position the object already has is a zero shift and must not move the nodes.
    object.SetPosition(qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(first->GetPosition(), qCVec3(-1.0f, 0.0f, -1.0f));
    object.SetPosition(qCVec3(3.0f, 1.0f, 0.0f));
    // Nodes shift by the change in position: (-1, 0, -1) plus (3, 1, 0). The bounds follow, their
    // maximum going from (1, 0, 1) to (4, 1, 1).
    EXPECT_EQ(first->GetPosition(), qCVec3(2.0f, 1.0f, -1.0f));
    EXPECT_EQ(object.GetGraph().GetBounds().m_v3Max, qCVec3(4.0f, 1.0f, 1.0f));
    object.MoveBy(qCVec3(-3.0f, -1.0f, 0.0f), false);
    EXPECT_EQ(first->GetPosition(), qCVec3(-1.0f, 0.0f, -1.0f));
    object.SetRotation(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    // Rotation is ignored, so the grid stays aligned with the world axes.
    EXPECT_EQ(object.GetRotation(), qCQuaternion());
}

TEST(PfAstarGraphGoTest, SavedWithTheLevelAndLoadedWithoutRegenerating)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCPfAstarGraphGO>([](qCPfAstarGraphGO& object) {
        // Size, spacing and crosses are set before the call that generates, because the grid is
        // built from the values held at that time.
        object.m_uGridSize = 3;
        object.m_fGridSpace = 1.5f;
        object.m_bCrosses = true;
        object._UiSetCreateGraph(true);
    });
    qCPfAstarGraphGO original;
    original.m_uGridSize = 3;
    original._UiSetCreateGraph(true);
    qCPfAstarGraphGO loaded;
    ASSERT_TRUE(LoadFromBinary(loaded, SaveAsBinary(original)));
    EXPECT_EQ(loaded.m_uGridSize, 3u);
    ASSERT_EQ(loaded.GetGraph().GetNodeCount(), 9u);
    EXPECT_EQ(LinkCount(loaded.GetGraph()), 12u);
    // Loaded nodes must point back to the graph that now owns them, not to the one they were saved
    // from.
    EXPECT_EQ(loaded.GetGraph().GetNodes()[0]->GetGraph(), &loaded.GetGraph());
    SScene scene;
    // The stored size of 3 keeps scene entry from generating a default grid over the loaded one.
    scene.Add(loaded);
    EXPECT_EQ(loaded.GetGraph().GetNodeCount(), 9u);
    scene.Remove(loaded);
}

TEST(PfAstarGraphGoTest, RequestComponentWaypointsAndSceneExit)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCGoCptPfAstarRequest>([](qCGoCptPfAstarRequest& cpt) {
        cpt.m_fLimit = 12.5f;
        cpt.m_sName = "walkers"_qs;
    });

    qCPathFindingAstarGraph graph;
    qCPathFindingAstarNode* a = graph.CreateNode(qCVec3(1.0f, 0.0f, 0.0f));
    qCPathFindingAstarNode* b = graph.CreateNode(qCVec3(2.0f, 0.0f, 0.0f));
    qCGoCptPfAstarRequest cpt;
    EXPECT_EQ(cpt.m_fLimit, std::numeric_limits<f32>::max());
    // Without a profile the request fails, the points are kept.
    cpt.FindPath(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(cpt.GetRequest().m_uState, 3u);
    qCTVector<qCPathFindingAstarNode*> path;
    path.Append(a);
    path.Append(b);
    // The path is put in by hand, so no search is needed. The waypoints are the start kept from
    // the failed FindPath, the two nodes and the end: x = 0, 1, 2, 3.
    cpt.GetRequest().SetPath(path);
    EXPECT_EQ(cpt.GetWaypointCount(), 4u);
    struct SStep
    {
        u32 m_uCursor;
        f32 m_fCurrentX;
        f32 m_fPreviousX;
        bool m_bLast;
    };
    // The previous waypoint is the one at the cursor and the current one comes after it, both held
    // at the end point once the cursor runs past. The last-waypoint flag is true while the path's
    // final node is current, at cursor 1, and false again when the end point is.
    const SStep steps[] = {{0, 1.0f, 0.0f, false}, {1, 2.0f, 1.0f, true}, {2, 3.0f, 2.0f, false},
                           {3, 3.0f, 3.0f, false}, {4, 3.0f, 3.0f, false}};
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.m_uCursor);
        ASSERT_EQ(cpt.GetWaypointIndex(), step.m_uCursor);
        EXPECT_EQ(cpt.GetCurrentWaypoint().m_fX, step.m_fCurrentX);
        EXPECT_EQ(cpt.GetPreviousWaypoint().m_fX, step.m_fPreviousX);
        EXPECT_EQ(cpt.IsAtLastWaypoint(), step.m_bLast);
        // Advances once per row, so the rows must stay in cursor order.
        cpt.NextWaypoint();
    }

    // Leaving the scene unbinds without cancelling.
    qIPathFindingAstarProfile profile;
    profile.AddRequest(cpt.GetRequest());
    cpt.GetRequest().Start(a, b);
    // Called directly, as this component belongs to no object. The request leaves the profile's
    // list but its state stays 1, not the 3 of a failed request.
    cpt.OnExitScene();
    EXPECT_FALSE(cpt.GetRequest().IsBound());
    EXPECT_EQ(profile.GetRequests().GetCount(), 0u);
    EXPECT_EQ(cpt.GetRequest().m_uState, 1u);
}
