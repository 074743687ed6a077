/*
 * Checks the A* node graph, its worlds, profiles and requests without running a path search. A
 * graph owns its nodes, keeps their bounds and reports changes to the world it was added to; a
 * profile belongs to a world and lists its requests, which find their start and end nodes through
 * that world. Recording subclasses stand in for the world, the profile and the renderer, so the
 * tests can check which notices and draw calls arrive. Further tests cover saving, copying and the
 * nearest-node search, which is compared with a plain scan.
 */
#include "navigation/pathfinding/PathFindingAstarGraph.h"
#include "navigation/pathfinding/PathFindingAstarRequest.h"
#include "navigation/pathfinding/PathFindingAstarWorld.h"

#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/Aspect.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Records every notice a graph sends.
class CRecordingWorld : public qIPathFindingAstarWorld
{
public:
    // No test asks the world for a request; they construct their own.
    qIPathFindingRequest* CreateRequest() override { return nullptr; }
    void OnNodeAdded(qCPathFindingAstarNode&) override { m_vEvents.push_back("added"); }
    void OnNodeMoved(qCPathFindingAstarNode&, const qCVec3&) override { m_vEvents.push_back("moved"); }
    void OnNodesLinked(qCPathFindingAstarNode&, qCPathFindingAstarNode&) override { m_vEvents.push_back("linked"); }
    void OnNodesUnlinked(qCPathFindingAstarNode&, qCPathFindingAstarNode&) override
    {
        m_vEvents.push_back("unlinked");
    }
    // Compares whole strings, so "linked" does not count "unlinked".
    int Count(const char* what) const
    {
        int n = 0;
        for (const std::string& e : m_vEvents)
            n += e == what ? 1 : 0;
        return n;
    }
    std::vector<std::string> m_vEvents;
};

// Records starts and stops in one list, so tests can check their order as well as their number.
class CRecordingProfile : public qIPathFindingAstarProfile
{
public:
    void OnRequestStarted(qCPathFindingAstarRequest&) override { m_vEvents.push_back("started"); }
    void OnRequestStopped(qCPathFindingAstarRequest&) override { m_vEvents.push_back("stopped"); }
    std::vector<std::string> m_vEvents;
};

// Keeps the end points and colour of each line and the corners of each box, but only a count of
// the spheres.
class CLineCounter : public qCImRenderer
{
public:
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override
    {
        m_vFrom.push_back(a);
        m_vTo.push_back(b);
        m_vColours.push_back(params.m_oColor);
    }
    void DrawSphere(const qSImSphere&, const qSImDrawParams&) override { ++m_iSpheres; }
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4&, const qSImDrawParams&) override
    {
        m_vBoxes.push_back(qCBox3(min, max));
    }
    std::vector<qCBox3> m_vBoxes;
    std::vector<qCVec3> m_vFrom, m_vTo;
    std::vector<qCColor> m_vColours;
    int m_iSpheres = 0;
};

// Compares each component exactly, with no tolerance, so a failure names the axis. The bounds are
// expected to be copies of node coordinates, not rounded results.
void ExpectBox(const qCBox3& box, qCVec3 min, qCVec3 max)
{
    EXPECT_EQ(box.m_v3Min.m_fX, min.m_fX);
    EXPECT_EQ(box.m_v3Min.m_fY, min.m_fY);
    EXPECT_EQ(box.m_v3Min.m_fZ, min.m_fZ);
    EXPECT_EQ(box.m_v3Max.m_fX, max.m_fX);
    EXPECT_EQ(box.m_v3Max.m_fY, max.m_fY);
    EXPECT_EQ(box.m_v3Max.m_fZ, max.m_fZ);
}
} // namespace

TEST(PathFindingAstarGraphTest, ReflectsNodesGraphsProfilesAndTheAbstractWorld)
{
    EnsureMetaStarted();
    struct SRow
    {
        const char* m_pName;
        u32 m_uTypeId;
        bool m_bCreatable;
    };
    // The last column tells whether the class can be created through reflection; for the two
    // interfaces CreateInstance has to return null.
    const SRow rows[] = {{"qCPathFindingAstarNode", 0x015FA337u, true},
                         {"qCPathFindingAstarGraph", 0x015FA336u, true},
                         {"qIPathFindingAstarProfile", 0x015FA338u, false},
                         {"qIPathFindingAstarWorld", 0x015FA334u, false}};
    for (const SRow& row : rows)
    {
        const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassByName(row.m_pName));
        ASSERT_NE(meta, nullptr) << row.m_pName;
        EXPECT_EQ(meta->GetTypeId(), row.m_uTypeId) << row.m_pName;
        void* made = meta->CreateInstance();
        EXPECT_EQ(made != nullptr, row.m_bCreatable) << row.m_pName;
        if (made)
            meta->DeleteInstance(made);
    }
    EXPECT_EQ(qIPathFindingAstarWorld::GetStaticMetaClass()->GetBaseClass(), qIPathFindingWorld::GetStaticMetaClass());
    EXPECT_TRUE(qCPathFindingAstarGraph::GetStaticMetaClass()->GetLabel() == "Pathfinding A* graph"_qs);
}

TEST(PathFindingAstarGraphTest, LinksBothWaysAndKeepsBounds)
{
    EnsureMetaStarted();
    CRecordingWorld world;
    qCPathFindingAstarGraph graph;
    // The graph joins the world before it has nodes, so that each CreateNode reaches the recorder.
    world.AddGraph(graph);
    qCPathFindingAstarNode* a = graph.CreateNode(qCVec3(1.0f, 2.0f, 3.0f));
    // The first node makes a point box.
    ExpectBox(graph.GetBounds(), qCVec3(1.0f, 2.0f, 3.0f), qCVec3(1.0f, 2.0f, 3.0f));
    qCPathFindingAstarNode* b = graph.CreateNode(qCVec3(-1.0f, 0.0f, 5.0f));
    qCPathFindingAstarNode* c = graph.CreateNode(qCVec3(0.0f, 1.0f, 4.0f));
    ExpectBox(graph.GetBounds(), qCVec3(-1.0f, 0.0f, 3.0f), qCVec3(1.0f, 2.0f, 5.0f));
    EXPECT_EQ(world.Count("added"), 3);

    a->Link(b);
    a->Link(b);
    ASSERT_EQ(a->GetNeighbours().GetCount(), 2u); // linking twice stores it twice
    ASSERT_EQ(b->GetNeighbours().GetCount(), 2u);
    // An Unlink removes one entry on each side, so a pair linked twice needs two calls before the
    // lists are empty.
    a->Unlink(b);
    a->Unlink(b);
    EXPECT_EQ(a->GetNeighbours().GetCount(), 0u);
    EXPECT_EQ(b->GetNeighbours().GetCount(), 0u);
    // One notice for each call that links a pair, not one for each direction.
    EXPECT_EQ(world.Count("linked"), 2);
    EXPECT_EQ(world.Count("unlinked"), 2);
    a->RemoveNeighbour(c); // not a neighbour: nothing

    // Strictly inside: the bounds stay; on a face: recomputed.
    a->Link(c);
    // Node c at (0, 1, 4) touches no face of the box from (-1, 0, 3) to (1, 2, 5), so the box
    // stays as it is, while a's link to c is dropped.
    graph.RemoveNode(c);
    EXPECT_EQ(a->GetNeighbours().GetCount(), 0u);
    ExpectBox(graph.GetBounds(), qCVec3(-1.0f, 0.0f, 3.0f), qCVec3(1.0f, 2.0f, 5.0f));
    // Node b held the lowest x, the lowest y and the highest z. With it gone only a is left, and
    // the box shrinks to a point.
    graph.RemoveNode(b);
    ExpectBox(graph.GetBounds(), qCVec3(1.0f, 2.0f, 3.0f), qCVec3(1.0f, 2.0f, 3.0f));
    world.RemoveGraph(graph);
}

TEST(PathFindingAstarGraphTest, MovesNodesAndTheGraph)
{
    EnsureMetaStarted();
    CRecordingWorld world;
    qCPathFindingAstarGraph graph;
    world.AddGraph(graph);
    qCPathFindingAstarNode* a = graph.CreateNode(qCVec3(0.0f, 0.0f, 0.0f));
    graph.CreateNode(qCVec3(4.0f, 0.0f, 4.0f));
    qCPathFindingAstarNode* inner = graph.CreateNode(qCVec3(2.0f, 0.0f, 2.0f));
    // An inner node moved out grows the bounds; a face node moved in shrinks them.
    inner->SetPosition(qCVec3(6.0f, 0.0f, 2.0f));
    // Only the highest x grows, from 4 to 6; the node at (4, 0, 4) still holds the highest z.
    ExpectBox(graph.GetBounds(), qCVec3(0.0f, 0.0f, 0.0f), qCVec3(6.0f, 0.0f, 4.0f));
    a->SetPosition(qCVec3(1.0f, 0.0f, 1.0f));
    // Node a was the low corner. The lowest x and z over (1, 0, 1), (4, 0, 4) and (6, 0, 2) are
    // now both 1.
    ExpectBox(graph.GetBounds(), qCVec3(1.0f, 0.0f, 1.0f), qCVec3(6.0f, 0.0f, 4.0f));
    // Leaves only the notices that Translate sends to be counted.
    world.m_vEvents.clear();

    graph.Translate(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(world.Count("moved"), 3);
    EXPECT_EQ(a->GetPosition().m_fX, 2.0f);
    EXPECT_EQ(inner->GetPosition().m_fX, 7.0f);
    ExpectBox(graph.GetBounds(), qCVec3(2.0f, 0.0f, 1.0f), qCVec3(7.0f, 0.0f, 4.0f));
    // The graph no longer counts as moving once Translate has returned.
    EXPECT_FALSE(graph.IsMoving());
    world.RemoveGraph(graph);
}

TEST(PathFindingAstarGraphTest, FindsTheNearestNodeBelowTheLimit)
{
    EnsureMetaStarted();
    qCPathFindingAstarGraph graph;
    f32 sq = -1.0f;
    EXPECT_EQ(graph.FindNearestNode(qCVec3(0.0f, 0.0f, 0.0f), 100.0f, sq), nullptr);
    // A miss hands back the limit itself as the squared distance, not the -1 that was there
    // before.
    EXPECT_EQ(sq, 100.0f);
    qCPathFindingAstarNode* first = graph.CreateNode(qCVec3(1.0f, 0.0f, 0.0f));
    qCPathFindingAstarNode* tie = graph.CreateNode(qCVec3(-1.0f, 0.0f, 0.0f));
    qCPathFindingAstarNode* far = graph.CreateNode(qCVec3(0.0f, 5.0f, 0.0f));
    (void)tie;
    EXPECT_EQ(graph.FindNearestNode(qCVec3(0.0f, 0.0f, 0.0f), 100.0f, sq), first); // the earlier of a tie
    EXPECT_EQ(sq, 1.0f);
    // The limit is a squared distance and is exclusive: the nearest nodes lie at exactly 1, so a
    // limit of 1 rejects them.
    EXPECT_EQ(graph.FindNearestNode(qCVec3(0.0f, 0.0f, 0.0f), 1.0f, sq), nullptr); // strictly below
    EXPECT_EQ(graph.FindNearestNodeWithin(qCVec3(0.0f, 4.5f, 0.0f), 1.0f), far);

    // The world: the graph registered first wins a tie; a limit of 0 finds nothing.
    CRecordingWorld world;
    qCPathFindingAstarGraph other;
    qCPathFindingAstarNode* twin = other.CreateNode(qCVec3(1.0f, 0.0f, 0.0f));
    world.AddGraph(other);
    world.AddGraph(graph);
    // Both graphs have a node at (1, 0, 0). The graph "other" was added first, so its node wins
    // although it was created last.
    EXPECT_EQ(world.FindNearestNode(qCVec3(0.0f, 0.0f, 0.0f), 10.0f), twin);
    // The raised node is 1.1 away, while those at height 0 are about 4 away.
    EXPECT_EQ(world.FindNearestNode(qCVec3(0.0f, 3.9f, 0.0f), 10.0f), far);
    EXPECT_EQ(world.FindNearestNode(qCVec3(0.0f, 0.0f, 0.0f), 0.0f), nullptr);
    EXPECT_EQ(world.FindNearestNode(qCVec3(50.0f, 0.0f, 0.0f), 10.0f), nullptr);
    world.RemoveGraph(other);
    world.RemoveGraph(graph);
}

TEST(PathFindingAstarGraphTest, LinksToOtherGraphsOfItsWorldAndDropsThoseLinksWhenDestroyed)
{
    EnsureMetaStarted();
    CRecordingWorld world;
    qCPathFindingAstarGraph left;
    // On the heap, so that it can be destroyed while the graph it is linked to lives on.
    auto* right = new qCPathFindingAstarGraph;
    world.AddGraph(left);
    world.AddGraph(*right);
    qCPathFindingAstarNode* edge = left.CreateNode(qCVec3(0.0f, 0.0f, 0.0f));
    edge->SetConnectionRadius(1.5f);
    qCPathFindingAstarNode* near = right->CreateNode(qCVec3(1.0f, 0.0f, 1.0f)); // 1.41 away
    right->CreateNode(qCVec3(1.5f, 0.0f, 1.5f));                                 // within per axis, not by distance
    right->CreateNode(qCVec3(5.0f, 0.0f, 0.0f));
    edge->LinkToOtherGraphs();
    // Of the three candidates only the one at distance 1.41 is within the radius of 1.5; the one
    // at (1.5, 0, 1.5) is about 2.12 away. The link is made on both sides.
    ASSERT_EQ(edge->GetNeighbours().GetCount(), 1u);
    EXPECT_EQ(edge->GetNeighbours()[0], near);
    EXPECT_EQ(near->GetNeighbours()[0], edge);

    world.RemoveGraph(left);
    delete right; // still in the world: its links to the left graph go with it
    // Without this clean-up, edge would keep a pointer to a freed node.
    EXPECT_EQ(edge->GetNeighbours().GetCount(), 0u);
    EXPECT_EQ(world.Count("unlinked"), 1);
}

TEST(PathFindingAstarGraphTest, DrawsLinksApartAndTheBounds)
{
    EnsureMetaStarted();
    qCPathFindingAstarGraph graph;
    graph.SetColour(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    qCPathFindingAstarNode* a = graph.CreateNode(qCVec3(0.0f, 0.0f, 0.0f));
    qCPathFindingAstarNode* b = graph.CreateNode(qCVec3(2.0f, 0.0f, 0.0f));
    a->Link(b);
    CLineCounter drawn;
    graph.DebugDraw(drawn);
    EXPECT_EQ(drawn.m_iSpheres, 2);
    // Two link lines, one per direction at 0.1 and 0.2, then the bounds.
    ASSERT_EQ(drawn.m_vFrom.size(), 2u);
    ASSERT_EQ(drawn.m_vBoxes.size(), 1u);
    EXPECT_EQ(drawn.m_vBoxes[0].m_v3Max.m_fX, 2.0f);
    const f32 h0 = drawn.m_vFrom[0].m_fY, h1 = drawn.m_vFrom[1].m_fY;
    EXPECT_NE(h0, h1);
    // Which direction is drawn at which height is left open, so the test asks only that the
    // heights differ and add up to 0.1 + 0.2.
    EXPECT_FLOAT_EQ(h0 + h1, 0.3f);
    EXPECT_EQ(drawn.m_vColours[0], qCColor(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST(PathFindingAstarGraphTest, RoundTripsWithItsNodes)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCPathFindingAstarGraph>([](qCPathFindingAstarGraph& graph) {
        graph.SetColour(qCColor(0.25f, 0.5f, 0.75f, 1.0f));
        qCPathFindingAstarNode* a = graph.CreateNode(qCVec3(1.0f, 2.0f, 3.0f));
        qCPathFindingAstarNode* b = graph.CreateNode(qCVec3(4.0f, 5.0f, 6.0f));
        graph.CreateNode(qCVec3(-1.0f, 0.0f, 0.0f))->SetConnectionRadius(2.0f);
        a->Link(b);
    });
    qCPathFindingAstarGraph original;
    qCPathFindingAstarNode* a = original.CreateNode(qCVec3(1.0f, 2.0f, 3.0f));
    a->Link(original.CreateNode(qCVec3(4.0f, 5.0f, 6.0f)));
    qCPathFindingAstarGraph loaded;
    ASSERT_TRUE(LoadFromBinary(loaded, SaveAsBinary(original)));
    ASSERT_EQ(loaded.GetNodeCount(), 2u);
    const qCPathFindingAstarNode* la = loaded.GetNodes()[0];
    // A loaded node has to point back to the graph it was loaded into.
    EXPECT_EQ(la->GetGraph(), &loaded);
    ASSERT_EQ(la->GetNeighbours().GetCount(), 1u);
    // The link is resolved to the node in the loaded graph, not to the one in the original.
    EXPECT_EQ(la->GetNeighbours()[0], loaded.GetNodes()[1]);
    ExpectBox(loaded.GetBounds(), qCVec3(1.0f, 2.0f, 3.0f), qCVec3(4.0f, 5.0f, 6.0f));
}

TEST(PathFindingAstarGraphTest, DropsStoredLinksToNodesOutsideTheGraphAndOneSidedLinks)
{
    EnsureMetaStarted();
    qCPathFindingAstarGraph original;
    qCPathFindingAstarNode* a = original.CreateNode(qCVec3(0.0f, 0.0f, 0.0f));
    qCPathFindingAstarNode* b = original.CreateNode(qCVec3(1.0f, 0.0f, 0.0f));
    // Stands on its own on the stack and belongs to no graph, so a stored link to it has no target
    // among the graph's nodes.
    qCPathFindingAstarNode stray(qCVec3(9.0f, 0.0f, 0.0f));
    // AddNeighbour writes one side only, unlike Link, which is how these two broken links can be
    // set up.
    a->AddNeighbour(&stray); // a node no graph lists
    a->AddNeighbour(b);      // b does not list a
    const std::string bytes = SaveAsBinary(original);
    // The stray node is destroyed before the original graph, so a must not still point to it then.
    a->ClearNeighbours();
    CLogCapture log;
    qCPathFindingAstarGraph loaded;
    ASSERT_TRUE(LoadFromBinary(loaded, bytes));
    ASSERT_EQ(loaded.GetNodeCount(), 2u);
    // Both links are dropped on loading: the first has no target in the graph, the second has no
    // counterpart in b. The log reports the two together.
    EXPECT_EQ(loaded.GetNodes()[0]->GetNeighbours().GetCount(), 0u);
    EXPECT_TRUE(log.Contains({"A* graph of 2 nodes", "2 neighbour links"}));
}

TEST(PathFindingAstarGraphTest, CopiesShareTheirNodes)
{
    EnsureMetaStarted();
    qCPathFindingAstarGraph graph;
    graph.CreateNode(qCVec3(0.0f, 0.0f, 0.0f));
    const auto* meta = static_cast<const qCMetaClass*>(qCPathFindingAstarGraph::GetStaticMetaClass());
    void* copy = meta->CloneInstance(&graph);
    ASSERT_NE(copy, nullptr);
    auto* shared = static_cast<qCPathFindingAstarGraph*>(copy);
    // The clone holds the same node pointers, not copies of the nodes.
    EXPECT_EQ(shared->GetNodes()[0], graph.GetNodes()[0]);
    EXPECT_TRUE(shared->SharesNodes());
    // The copy goes without freeing the nodes it shares.
    meta->DeleteInstance(shared);
    // Reads through the node after the clone is gone: it is still alive and still names the first
    // graph as its owner.
    EXPECT_EQ(graph.GetNodes()[0]->GetGraph(), &graph);

    // The editor's "Node" aspect counts the nodes.
    graph.CreateNode(qCVec3(1.0f, 0.0f, 0.0f));
    const qIMetaAspect* aspect = nullptr;
    for (const qIMetaAspect* each : meta->GetAspects())
        if (each->GetName() == "Node"_qs)
            aspect = each;
    ASSERT_NE(aspect, nullptr);
    qCVariant value;
    // The variant refers to the graph in place, so the aspect sees the node that was just added.
    value.SetReference(&graph, meta);
    qCTVector<qCSubject> subjects;
    EXPECT_EQ(aspect->GetSubjectCount(value, subjects, 0), 2u);
}

TEST(PathFindingAstarRequestTest, WaitsFailsAndCancels)
{
    EnsureMetaStarted();
    CRecordingWorld world;
    qCPathFindingAstarGraph graph;
    world.AddGraph(graph);
    qCPathFindingAstarNode* a = graph.CreateNode(qCVec3(0.0f, 0.0f, 0.0f));
    qCPathFindingAstarNode* b = graph.CreateNode(qCVec3(10.0f, 0.0f, 0.0f));
    CRecordingProfile profile;
    world.AddProfile(profile);

    qCPathFindingAstarRequest request(profile);
    EXPECT_EQ(request.GetWorld(), &world);
    // The start lies 0.5 from a and the end 1 from b, both within the search distance of 2.
    request.SetEndpoints(qCVec3(0.5f, 0.0f, 0.0f), qCVec3(9.0f, 0.0f, 0.0f), 2.0f);
    // State 1 is a started request that waits for its path. Below, 3 follows a failed lookup and 0
    // a cancel; a path is drawn only in state 2.
    EXPECT_EQ(request.m_uState, 1u);
    EXPECT_EQ(request.GetStartNode(), a);
    EXPECT_EQ(request.GetEndNode(), b);
    request.SetEndpoints(qCVec3(0.5f, 0.0f, 0.0f), qCVec3(9.0f, 0.0f, 0.0f), 2.0f);
    // Setting the end points of a waiting request stops it before it starts again, so the profile
    // sees the calls in pairs.
    EXPECT_EQ(profile.m_vEvents, (std::vector<std::string>{"started", "stopped", "started"}));

    profile.m_vEvents.clear();
    // The new end is 5 from either node, beyond the distance of 2, so the request fails and the
    // profile hears nothing of it.
    request.SetEndpoints(qCVec3(0.5f, 0.0f, 0.0f), qCVec3(5.0f, 0.0f, 0.0f), 2.0f); // no end node
    EXPECT_EQ(request.m_uState, 3u);
    EXPECT_TRUE(profile.m_vEvents.empty());
    // Cancelling a failed request clears its nodes and state but sends no stop.
    request.Cancel();
    EXPECT_EQ(request.m_uState, 0u);
    EXPECT_EQ(request.GetStartNode(), nullptr);
    EXPECT_TRUE(profile.m_vEvents.empty());

    // Start takes the nodes directly, without a lookup by position. This request is running, so
    // its cancel does send a stop.
    request.Start(a, b);
    request.Cancel();
    EXPECT_EQ(profile.m_vEvents, (std::vector<std::string>{"started", "stopped"}));

    // Without a profile there is no world to search for nodes, so the request fails at once.
    qCPathFindingAstarRequest unbound;
    unbound.SetEndpoints(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(10.0f, 0.0f, 0.0f), 2.0f);
    EXPECT_EQ(unbound.m_uState, 3u);
    world.RemoveGraph(graph);
    world.RemoveProfile(profile);
}

TEST(PathFindingAstarRequestTest, ProfilesListRequestsAndWorldsListProfilesLastAddedFirst)
{
    EnsureMetaStarted();
    CRecordingWorld world;
    // On the heap because DeleteProfile below frees it as well as taking it off the list.
    auto* older = new CRecordingProfile;
    older->m_sName = "walk"_qs;
    CRecordingProfile newer;
    newer.m_sName = "walk"_qs;
    world.AddProfile(*older);
    world.AddProfile(newer);
    // Both profiles carry the same name. The one added last stands first in the list and is found
    // first; a part of a name matches nothing.
    EXPECT_EQ(world.FindProfile("walk"_qs), &newer);
    EXPECT_EQ(world.FindProfile("wal"_qs), nullptr);

    qCPathFindingAstarRequest first, second;
    newer.AddRequest(first);
    newer.AddRequest(second);
    ASSERT_EQ(newer.GetRequests().GetCount(), 2u);
    EXPECT_EQ(newer.GetRequests().GetFirst(), &second);
    newer.RemoveRequest(second);
    // Removing a request from the list also ends its tie to the profile.
    EXPECT_FALSE(second.IsBound());
    EXPECT_EQ(newer.GetRequests().GetCount(), 1u);

    world.DeleteProfile(older);
    EXPECT_EQ(world.GetProfiles().GetCount(), 1u);

    // A profile sits in one world's list at a time: adding it elsewhere, or again, moves it.
    CRecordingWorld other;
    other.AddProfile(newer);
    other.AddProfile(newer);
    EXPECT_EQ(world.GetProfiles().GetCount(), 0u);
    EXPECT_EQ(other.GetProfiles().GetCount(), 1u);
    EXPECT_EQ(newer.GetWorld(), &other);
    other.RemoveProfile(newer);
    EXPECT_EQ(newer.GetWorld(), nullptr);
}

TEST(PathFindingAstarRequestTest, DrawsFoundPathsOnlyAndCopiesStayOutOfTheList)
{
    EnsureMetaStarted();
    qCPathFindingAstarGraph graph;
    CRecordingProfile profile;
    qCPathFindingAstarRequest request(profile);
    qCTVector<qCPathFindingAstarNode*> path;
    for (int i = 0; i < 4; ++i)
        path.Append(graph.CreateNode(qCVec3(f32(i), 0.0f, 0.0f)));
    request.SetPath(path);
    // SetPath takes the contents over and leaves the caller's vector empty.
    EXPECT_TRUE(path.IsEmpty());
    struct SCase
    {
        u32 m_uState;
        size_t m_uLines;
    };
    // The four nodes give three segments, and they are drawn in state 2 alone. The state is set by
    // hand because no search runs here.
    for (const SCase& c : {SCase{0, 0}, SCase{1, 0}, SCase{2, 3}, SCase{3, 0}})
    {
        request.m_uState = c.m_uState;
        CLineCounter drawn;
        request.DebugDraw(drawn);
        EXPECT_EQ(drawn.m_vFrom.size(), c.m_uLines) << c.m_uState;
    }
    request.m_uState = 2;
    CLineCounter drawn;
    request.DebugDraw(drawn);
    ASSERT_EQ(drawn.m_vFrom.size(), 3u);
    // The path is drawn 1 above its nodes, which lie at height 0.
    EXPECT_EQ(drawn.m_vFrom[0].m_fY, 1.0f);
    EXPECT_EQ(drawn.m_vColours[0], qCColor(0.0f, 1.0f, 0.0f, 1.0f));

    qCPathFindingAstarRequest copy(request);
    EXPECT_EQ(copy.GetProfile(), &profile);
    // The copy knows the profile, but the profile lists only the first request; the copy still
    // draws, as it carries the state and the path.
    EXPECT_EQ(profile.GetRequests().GetCount(), 1u);
    CLineCounter copyDrawn;
    copy.DebugDraw(copyDrawn);
    EXPECT_EQ(copyDrawn.m_vFrom.size(), 3u);

    // One node: nothing.
    qCTVector<qCPathFindingAstarNode*> single;
    single.Append(graph.GetNodes()[0]);
    // The state is still 2, so the missing lines come from the path's length and not from the
    // state.
    request.SetPath(single);
    CLineCounter none;
    request.DebugDraw(none);
    EXPECT_TRUE(none.m_vFrom.empty());
}

TEST(PathFindingAstarGraphTest, TheBucketGridAnswersAsTheScanDoes)
{
    EnsureMetaStarted();
    // A 20 x 20 grid of spacing 1 with a few nodes raised and a duplicate: ties between grid
    // points are everywhere, so the earliest node must win in both forms.
    qCPathFindingAstarGraph graph;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            graph.CreateNode(qCVec3(f32(i), (i * 7 + j) % 5 == 0 ? 0.5f : 0.0f, f32(j)));
    graph.CreateNode(qCVec3(3.0f, 0.0f, 4.0f));
    // A fixed seed makes each run ask the same queries, so a failing k can be repeated.
    u32 state = 12345u;
    auto random = [&state](f32 lo, f32 hi) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which an f32 holds exactly, so the fraction runs from 0 to
        // just below 1.
        return lo + (hi - lo) * f32(state >> 8) / f32(1u << 24);
    };
    // An example of a tie is k = 3, which asks at (2, 0, 3.5): the nodes at z = 3 and z = 4 are
    // both 0.25 away squared, and the one created first, at z = 3, must win in both searches.
    for (int k = 0; k < 2000; ++k)
    {
        // Grid points and half-way points make exact ties; the rest fall anywhere, outside too.
        qCVec3 p = k % 3 == 0 ? qCVec3(f32(k % 23) - 1.0f, 0.0f, f32(k % 19) + 0.5f)
                              : qCVec3(random(-10.0f, 30.0f), random(-2.0f, 2.0f), random(-10.0f, 30.0f));
        // Every fifth query gets a small squared limit, so that misses and cut-off searches are
        // compared too.
        const f32 limitSq = k % 5 == 0 ? random(0.0f, 4.0f) : 1e30f;
        f32 fast = -1.0f, scan = -1.0f;
        const qCPathFindingAstarNode* a = graph.FindNearestNode(p, limitSq, fast);
        const qCPathFindingAstarNode* b = graph.FindNearestNodeByScan(p, limitSq, scan);
        // Compares the nodes themselves, since at a tie two different nodes would give the same
        // distance.
        ASSERT_EQ(a, b) << k << " at " << p.m_fX << ", " << p.m_fY << ", " << p.m_fZ;
        ASSERT_EQ(fast, scan) << k;
    }
    // A move is seen by the next query.
    qCPathFindingAstarNode* moved = graph.GetNodes()[0];
    moved->SetPosition(qCVec3(50.0f, 0.0f, 50.0f));
    f32 sq = 0.0f;
    // The moved node is at squared distance 2 and the rest of the grid is far off, so an answer
    // from buckets filled before the move would be wrong.
    EXPECT_EQ(graph.FindNearestNode(qCVec3(49.0f, 0.0f, 49.0f), 1e30f, sq), moved);
    // A NaN coordinate makes every distance NaN, which is never below the limit, so no node is
    // found.
    EXPECT_EQ(graph.FindNearestNode(qCVec3(f32(NAN), 0.0f, 0.0f), 1e30f, sq), nullptr);
}
