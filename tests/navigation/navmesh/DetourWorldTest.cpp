/*
 * Exercises qCDetourWorld, the list of navigation meshes that answers queries, applies area marks
 * and rebuilds tiles. SMesh builds a small real mesh from the triangles of CFloor, and a test adds
 * it to a world, acts through the world and looks at the mesh again. Rebuilds pass through three
 * stages: tiles are queued, StartRebuild builds them, and collecting puts the results into the
 * mesh. The builder is held by pointer and so is declared before the meshes that use it. Listener
 * calls are logged in order by SCounter.
 */
#include "navigation/navmesh/DetourWorld.h"

#include "game_framework/CheckReport.h"
#include "game_framework/navigation/DetourRequest.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/NavFloorTestSupport.h"
#include "partitioning/TriangleMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DetourWorldTest
{
// A floor under the whole mesh; with the wall on, a wall across its middle.
// The floor reaches the meshes laid beside the first one.
struct CFloor : CNavFloorBuilder
{
    // The farthest mesh starts at x = 100 and ends at 116, so a floor up to 120 lies under all of
    // it.
    CFloor() { m_fFloorEndX = 120.0f; }
};

// One 16 m mesh of 2 x 2 tiles at x0, built, for an agent of the given radius.
struct SMesh
{
    // The tiles are attached by reference and stay in this object, so an SMesh must not be moved
    // once constructed.
    qCDetourNavMeshByTiles mesh;
    qCDetourMeshTile tiles[4];

    // Bounds and settings must be complete before InitGrid lays out the grid, and tiles can be
    // attached only to a grid that exists. Each step is checked, so a test starts from four built
    // tiles.
    SMesh(CFloor& builder, f32 radius, f32 x0 = 0.0f)
    {
        mesh.m_oLocalBounds = qCBox3(x0, -2.0f, 0.0f, x0 + 16.0f, 4.0f, 16.0f);
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        // Exact radii: the setter rounds to whole cells.
        mesh.m_oConfig.SetWalkableRadius(radius);
        // Must come after the setter: 0.6 m is 2.4 cells of 0.25 m, which rounding would change.
        mesh.m_oConfig.m_fWalkableRadius = radius;
        // 32 cells of 0.25 m make a tile 8 m wide, so the 16 m mesh has two tiles each way.
        mesh.m_oConfig.m_oRecast.tileSize = 32;
        mesh.m_bBuildEnabled = true;
        mesh.m_bActive = true;
        mesh.m_pTriangleBuilder = &builder;
        EXPECT_TRUE(mesh.InitGrid());
        for (i32 i = 0; i < 4; ++i)
        {
            // Index 1 is the tile at x 8 to 16, and index 2 the one at z 8 to 16; later tests rely
            // on this order.
            tiles[i].SetCoordinates(i % 2, i / 2);
            EXPECT_TRUE(mesh.AttachTile(tiles[i]));
        }
        mesh.BuildAllTiles();
        EXPECT_EQ(mesh.m_iTilesInDetourCount, 4);
    }

    // The box reaches only 5 cm sideways, so a polygon counts only if it lies practically under
    // the point. A successful call may still find nothing, hence the test of ref.
    bool HasPolyAt(f32 x, f32 z) const
    {
        u32 ref = 0;
        qCVec3 nearest;
        return mesh.FindNearestPoly(qCVec3(x, 0.0f, z), qCVec3(0.05f, 0.5f, 0.05f), ref, nearest) && ref != 0;
    }
};

// Listeners are plain functions with a self pointer, so static functions stand in for methods. The
// log keeps the order of the calls but drops their arguments.
struct SCounter
{
    std::vector<std::string> calls;
    static void Added(void* self, qIDetourRequestMesh*) { static_cast<SCounter*>(self)->calls.push_back("added"); }
    static void Removed(void* self, qIDetourRequestMesh*) { static_cast<SCounter*>(self)->calls.push_back("removed"); }
    static void Finished(void* self, bool) { static_cast<SCounter*>(self)->calls.push_back("finished"); }
};

// Checks the reflected class data, then that a request made by the world points back to it.
TEST(DetourWorld, IsReflectedAndHandsOutRequestsBoundToItself)
{
    EnsureMetaStarted();
    const auto* meta = static_cast<const qCMetaClass*>(qCDetourWorld::GetStaticMetaClass());
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->GetName() == "qCDetourWorld"_qs);
    EXPECT_EQ(meta->GetTypeId(), 0x015FA332u);
    EXPECT_TRUE(meta->IsKindOf(qIPathFindingWorld::GetStaticMetaClass()));
    qCDetourWorld world;
    EXPECT_EQ(world.m_oDebugTransform.GetTranslation(), qCVec3(0.0f, 0.2f, 0.0f));
    auto* request = static_cast<qCDetourRequest*>(world.CreateRequest());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_pWorld, &world);
    // The request came from the world and goes back through it, not through delete.
    world.ReleaseRequest(request);
}

// A mesh fits an agent when its radius is at least the agent's, it is active and it overlaps the
// box. The radii 0.4, 0.6, 0.6 and 0.5 cover an exact fit, a larger fit, a tie and no fit.
TEST(DetourWorld, FindsTheMeshForAnAgentRadiusAmongTheActiveMeshesAtAPlace)
{
    CFloor builder;
    SMesh small(builder, 0.4f), first(builder, 0.6f), second(builder, 0.6f), away(builder, 0.5f, 100.0f);
    qCDetourWorld world;
    // The list holds the newest first: second, then first.
    world.AddNavMesh(small.mesh);
    world.AddNavMesh(second.mesh);
    world.AddNavMesh(first.mesh);
    world.AddNavMesh(away.mesh);
    const qCVec3 at(4.0f, 0.0f, 4.0f), half(1.0f, 1.0f, 1.0f);
    // The 0.4 mesh is too narrow for 0.5. Both 0.6 meshes fit, and first wins because it was added
    // later and so stands ahead of second.
    EXPECT_EQ(world.FindNavMeshForRadius(0.5f, at, half), &first.mesh);
    EXPECT_EQ(world.FindNavMeshForRadius(0.4f, at, half), &small.mesh);
    EXPECT_EQ(world.FindNavMeshForRadius(0.7f, at, half), nullptr);
    // At x = 108 only the mesh laid from 100 to 116 is in reach.
    EXPECT_EQ(world.FindNavMeshForRadius(0.5f, qCVec3(108.0f, 0.0f, 4.0f), half), &away.mesh);
    EXPECT_EQ(world.FindMeshForRadius(0.5f, at, half), static_cast<qIDetourRequestMesh*>(&first.mesh));
    EXPECT_TRUE(world.MeshOverlapsBox(first.mesh, at, half));
    EXPECT_FALSE(world.MeshOverlapsBox(away.mesh, at, half));

    first.mesh.m_bActive = false;
    // With first inactive, the search falls through to the other mesh of the same radius.
    EXPECT_EQ(world.FindNavMeshForRadius(0.5f, at, half), &second.mesh);
    EXPECT_EQ(world.FindActiveNavMesh(at, half), &second.mesh);
    qCTVector<qCDetourNavMeshByTiles*> collected;
    // Collecting works the other way round from finding: it takes the radii up to 0.5, here 0.5
    // and 0.4, and leaves out the active mesh of 0.6. The newest still comes first.
    world.CollectNavMeshesForRadius(0.5f, collected);
    ASSERT_EQ(collected.GetCount(), 2u);
    EXPECT_EQ(collected[0], &away.mesh);
    EXPECT_EQ(collected[1], &small.mesh);
    for (SMesh* m : {&small, &first, &second, &away})
        world.RemoveNavMesh(m->mesh);
    EXPECT_EQ(world.FindActiveNavMesh(at, half), nullptr);
}

// Follows one mesh through the world's queries, then marks part of it and reads the changed flags
// back.
TEST(DetourWorld, AnswersNearMeshAreaAndPolygonQueries)
{
    CFloor builder;
    SMesh floor(builder, 0.5f);
    qCDetourWorld world;
    world.AddNavMesh(floor.mesh);
    const qCVec3 half(2.0f, 2.0f, 2.0f);
    // The last two arguments limit the horizontal and the vertical distance to the nearest point;
    // here the point is 0.2 above the floor.
    EXPECT_TRUE(world.IsNearNavMesh(qCVec3(4.0f, 0.2f, 4.0f), half, 0.1f, 1.0f));
    // Beside the mesh: the nearest point is farther than the horizontal limit.
    EXPECT_FALSE(world.IsNearNavMesh(qCVec3(-1.0f, 0.2f, 4.0f), half, 0.5f, 1.0f));
    // Above it by more than the vertical limit.
    EXPECT_FALSE(world.IsNearNavMesh(qCVec3(4.0f, 1.9f, 4.0f), half, 0.1f, 0.5f));
    // The search box ends at x = 58, far from the mesh, so the wide limits do not help.
    EXPECT_FALSE(world.IsNearNavMesh(qCVec3(60.0f, 0.0f, 4.0f), half, 10.0f, 10.0f));

    u8 area = 0;
    u32 ref = 0;
    ASSERT_TRUE(world.GetAreaAt(qCVec3(4.0f, 0.0f, 4.0f), half, area, ref));
    EXPECT_NE(ref, 0u);
    // An unmarked polygon carries all six low bits.
    EXPECT_EQ(area, 0x3F);
    EXPECT_FALSE(world.GetAreaAt(qCVec3(60.0f, 0.0f, 4.0f), half, area, ref));

    // A mark clearing bit 2 in a box over the first tile: counted, applied, and its requests told.
    qCDetourRequest request;
    // Attached to the mesh and not through the world, so it shows that marking and removal reach
    // requests by way of their mesh.
    request.Attach(&floor.mesh);
    const qCBox3 box(0.0f, -1.0f, 0.0f, 8.0f, 1.0f, 8.0f);
    qSDetourMarkOptions options(qCDetourFlagSet{0x00}, qCDetourFlagSet{0x04});
    // Polygons that only cross the edge of the box count as well; otherwise a polygon larger than
    // the box would be missed.
    options.m_bFullyInside = false;
    u32 count = 0;
    ASSERT_TRUE(world.CountPolysInBox(box, options, count));
    EXPECT_GT(count, 0u);
    world.MarkAreaBox(box, options);
    EXPECT_TRUE(request.IsNavMeshChanged());
    ASSERT_TRUE(world.GetAreaAt(qCVec3(4.0f, 0.0f, 4.0f), half, area, ref));
    // (0x3F & ~0x04) | 0x00 = 0x3B.
    EXPECT_EQ(area, 0x3B);
    // A full mask without bit 0x40 takes no part at run time.
    qSDetourMarkOptions inert(qCDetourFlagSet{0x00}, qCDetourFlagSet{0x3F});
    world.MarkAreaBox(box, inert);
    ASSERT_TRUE(world.GetAreaAt(qCVec3(4.0f, 0.0f, 4.0f), half, area, ref));
    // Had the mark been applied, the area would now be 0.
    EXPECT_EQ(area, 0x3B);
    // Inactive meshes take marks only when asked.
    floor.mesh.m_bActive = false;
    EXPECT_FALSE(world.CountPolysInBox(box, options, count));
    // The flag is part of the options, so the same box and mask find the inactive mesh again.
    options.m_bIncludeInactive = true;
    EXPECT_TRUE(world.CountPolysInBox(box, options, count));
    world.RemoveNavMesh(floor.mesh);
    EXPECT_EQ(request.GetNavMesh(), nullptr) << "a mesh leaving the world detaches its requests";
}

// Compares the world's count with the sum of the tiles' own polygon counts. The wall changes the
// layout of the polygons, so the rule is tried on two different meshes.
TEST(DetourWorld, EachPolygonIsCountedOnce)
{
    // A box reaching the tiles' minimum corners, where the library returns a tile's first polygon
    // twice: over the whole mesh, every polygon once.
    for (const bool wall : {false, true})
    {
        CFloor builder;
        builder.m_bWall = wall;
        SMesh floor(builder, 0.5f);
        qCDetourWorld world;
        world.AddNavMesh(floor.mesh);
        u32 all = 0;
        for (const qCDetourMeshTile& tile : floor.tiles)
            all += tile.GetPolyCount();
        qSDetourMarkOptions options(qCDetourFlagSet{0x00}, qCDetourFlagSet{0x04});
        options.m_bFullyInside = false;
        u32 count = 0;
        // The box equals the mesh's bounds, and with the inside test off no polygon can fall out
        // of the count.
        ASSERT_TRUE(world.CountPolysInBox(qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f), options, count));
        EXPECT_EQ(count, all) << "wall " << wall;
        EXPECT_GT(all, 0u);
        world.RemoveNavMesh(floor.mesh);
    }
}

// Queuing returns the number of tiles newly added, so a repeated box gives 0.
TEST(DetourWorld, QueuesEachTileOnceAndCountsOverTwoMeshes)
{
    CFloor builder;
    SMesh left(builder, 0.5f), right(builder, 0.5f, 16.0f);
    qCDetourWorld world;
    world.AddNavMesh(left.mesh);
    world.AddNavMesh(right.mesh);
    // A box at the meshes' shared edge, grown by the agent radius, touches a column of each.
    const qCBox3 box(15.8f, 0.0f, 1.0f, 16.2f, 1.0f, 2.0f);
    // Grown by 0.5, the box covers x 15.3 to 16.7 and z 0.5 to 2.5: the last column of the left
    // mesh and the first of the right, both in the lower row of tiles.
    EXPECT_EQ(world.QueueRebuildInBox(box), 2u);
    EXPECT_EQ(world.QueueRebuildInBox(box), 0u);
    EXPECT_TRUE(world.IsQueued(left.tiles[1]));
    EXPECT_TRUE(world.IsQueued(right.tiles[0]));
    EXPECT_TRUE(world.OwnsTile(right.tiles[0]));
    // Takes the tile off the queue only; unregistering, further down, also cuts it off from its
    // mesh.
    world.UnqueueTile(left.tiles[1]);
    EXPECT_FALSE(world.IsQueued(left.tiles[1]));
    EXPECT_EQ(world.QueueRebuildInBox(qCBox3(60.0f, 0.0f, 0.0f, 61.0f, 1.0f, 1.0f)), 0u);
    world.UnregisterTile(right.tiles[0]);
    EXPECT_FALSE(world.IsQueued(right.tiles[0]));
    EXPECT_FALSE(world.OwnsTile(right.tiles[0]));
    // The tile's back pointer is cleared as well, so it no longer leads to the mesh it left.
    EXPECT_EQ(right.tiles[0].m_pOwner, nullptr);
    world.RemoveNavMesh(left.mesh);
    world.RemoveNavMesh(right.mesh);
}

// The polygon at (8, 4) serves as the probe: it is there without the wall and gone with it, so it
// shows which build the mesh holds.
TEST(DetourWorld, RebuildsSynchronouslyFirstThenThroughTheSchedulerAndTellsTheListeners)
{
    CFloor builder;
    SMesh floor(builder, 0.6f);
    qCDetourWorld world;
    // The world gets the builder too, besides the mesh that already has it.
    world.SetTileTriangleBuilder(&builder);
    world.AddNavMesh(floor.mesh);
    SCounter counter;
    world.m_vRebuildFinishedListeners.Append({&counter, &SCounter::Finished});
    EXPECT_TRUE(floor.HasPolyAt(8.0f, 4.0f));

    // Nothing queued: nothing happens.
    world.StartRebuild(false);
    EXPECT_FALSE(world.HasRebuild());

    builder.m_bWall = true;
    // The box crosses both tile borders, at x = 8 and at z = 8, and so touches all four tiles.
    ASSERT_EQ(world.QueueRebuildInBox(qCBox3(7.5f, 0.0f, 0.0f, 8.5f, 3.0f, 12.0f)), 4u);
    const u32 before = builder.m_uCalls;
    // False builds the tiles before returning, yet the results are held back until they are
    // collected.
    world.StartRebuild(false);
    EXPECT_EQ(builder.m_uCalls - before, 4u) << "each tile's triangles gathered on this thread";
    EXPECT_TRUE(world.GetQueuedTiles().IsEmpty());
    ASSERT_TRUE(world.HasRebuild());
    // The listener is called once when the build is done and once more when the results are
    // applied.
    EXPECT_EQ(counter.calls.size(), 1u);
    EXPECT_TRUE(floor.HasPolyAt(8.0f, 4.0f)) << "built but not applied yet";
    world.CollectRebuild();
    EXPECT_FALSE(world.HasRebuild());
    EXPECT_EQ(counter.calls.size(), 2u);
    EXPECT_FALSE(floor.HasPolyAt(8.0f, 4.0f)) << "the wall is in the mesh";
    // Past z = 12 the floor is still open, so the rebuild changed only the part around the wall.
    EXPECT_TRUE(floor.HasPolyAt(8.0f, 14.0f));

    // Running: submitted; a new queue waits while the rebuild is held.
    builder.m_bWall = false;
    world.QueueRebuildInBox(qCBox3(7.5f, 0.0f, 0.0f, 8.5f, 3.0f, 12.0f));
    // True hands the work to the scheduler. The rebuild counts as present until it is collected,
    // even if its tasks are already done.
    world.StartRebuild(true);
    ASSERT_TRUE(world.HasRebuild());
    world.QueueRebuildInBox(qCBox3(1.0f, 0.0f, 1.0f, 2.0f, 1.0f, 2.0f));
    world.StartRebuild(true);
    EXPECT_FALSE(world.GetQueuedTiles().IsEmpty()) << "the queue waits for the next update";
    // Removing the mesh finishes the rebuild first: its results are in before the mesh leaves.
    world.RemoveNavMesh(floor.mesh);
    EXPECT_FALSE(world.HasRebuild());
    // The wall was off for the second build, so the polygon is back. The mesh is asked directly,
    // as it no longer belongs to a world.
    EXPECT_TRUE(floor.HasPolyAt(8.0f, 4.0f));
    EXPECT_EQ(counter.calls.size(), 3u);
    EXPECT_EQ(floor.mesh.GetWorld(), nullptr);
    EXPECT_TRUE(world.GetQueuedTiles().IsEmpty()) << "the mesh's queued tiles leave with it";
}

// Discarding drops the results of a submitted rebuild without applying them, in contrast to
// removing a mesh, which finishes it.
TEST(DetourWorld, DiscardingARebuildKeepsTheTilesAsTheyWere)
{
    CFloor builder;
    SMesh floor(builder, 0.25f);
    qCDetourWorld world;
    world.SetTileTriangleBuilder(&builder);
    world.AddNavMesh(floor.mesh);
    // A copy of the bytes, since the tile could replace its buffer. Comparing bytes would also
    // reveal a rebuilt tile of the same size.
    const std::vector<u8> data(floor.tiles[0].GetData(), floor.tiles[0].GetData() + floor.tiles[0].GetDataSize());
    builder.m_bWall = true;
    world.QueueRebuildInBox(qCBox3(7.5f, 0.0f, 0.0f, 8.5f, 3.0f, 12.0f));
    world.StartRebuild(true);
    world.DiscardRebuild();
    EXPECT_FALSE(world.HasRebuild());
    EXPECT_EQ(std::vector<u8>(floor.tiles[0].GetData(), floor.tiles[0].GetData() + floor.tiles[0].GetDataSize()),
              data);
    EXPECT_TRUE(floor.HasPolyAt(8.0f, 4.0f));
    world.RemoveNavMesh(floor.mesh);
}

// Both listeners write into one log, so their order is checked together with their number.
TEST(DetourWorld, MeshListenersHearMeshesJoinAndLeave)
{
    CFloor builder;
    SMesh floor(builder, 0.5f);
    qCDetourWorld world;
    SCounter counter;
    world.m_vNavMeshAddedListeners.Append({&counter, &SCounter::Added});
    world.m_vNavMeshRemovedListeners.Append({&counter, &SCounter::Removed});
    world.AddNavMesh(floor.mesh);
    EXPECT_EQ(floor.mesh.GetWorld(), &world);
    world.RemoveNavMesh(floor.mesh);
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"added", "removed"}));
}

// The list holds pointers to the marks, so later changes to a box or mask here are what the check
// sees. Priorities are left alone after insertion, as the order depends on them.
TEST(DetourWorld, KeepsAreaMarksInPriorityOrderAndReportsOverlaps)
{
    qCDetourWorld world;
    qSDetourAreaMark marks[5];
    const i32 priorities[5] = {5, 1, 5, 3, 0};
    const char* names[5] = {"a", "b", "c", "d", "e"};
    for (i32 i = 0; i < 5; ++i)
    {
        marks[i].m_iPriority = priorities[i];
        marks[i].m_sName = names[i];
        marks[i].m_oMask = qCDetourFlagSet{0x01};
        // The boxes start 10 apart and are 1 wide, so none overlap until the test moves them.
        marks[i].m_oBox = qCBox3(f32(i) * 10.0f, 0.0f, 0.0f, f32(i) * 10.0f + 1.0f, 1.0f, 1.0f);
        world.AddAreaMark(marks[i]);
    }
    std::string order;
    for (const qSDetourAreaMark* mark : world.GetAreaMarks())
        order += mark->m_sName.CStr();
    // Equal priorities: a later record goes before the listed ones, except beside a lone record.
    EXPECT_EQ(order, "ebdca");

    // No meshes: boxes grow by nothing; touching boxes still overlap. Equal boxes: one entry, the
    // earlier record (lower priority) first; a mark inert at run time is left out.
    marks[1].m_oBox = marks[3].m_oBox;
    // The box of e covers 40 to 41, so this one touches it at exactly 41.
    marks[2].m_oBox = qCBox3(41.0f, 0.0f, 0.0f, 42.0f, 1.0f, 1.0f);
    marks[0].m_oBox = marks[2].m_oBox;
    // Value and mask are both full and without bit 0x40, so a takes no part although its box
    // equals that of c.
    marks[0].m_oMask = qCDetourFlagSet{0x3F};
    marks[0].m_oValue = qCDetourFlagSet{0x3F};
    qCCheckReport report;
    world.CheckAreaMarks(1, report);
    EXPECT_EQ(report.GetEntryCount(), 0u) << "only the data check looks";
    world.CheckAreaMarks(0, report);
    ASSERT_EQ(report.GetEntryCount(), 2u);
    // The pairs follow the list order: e comes first with priority 0, then b with 1.
    EXPECT_NE(std::string(report.GetEntry(0)->m_sMessage.CStr()).find("'e' <---> MarkArea of 'c'"), std::string::npos)
        << "touching boxes overlap";
    EXPECT_EQ(std::string(report.GetEntry(1)->m_sMessage.CStr()),
              "Mark Areas intersection (please check the navMesh at the intersection) : MarkArea of 'b' <---> "
              "MarkArea of 'd'.");
    EXPECT_EQ(report.GetEntry(1)->m_uSeverity, 2u);
    // With value 0x7F the same mark is checked.
    marks[0].m_oValue = qCDetourFlagSet{0x7F};
    qCCheckReport again;
    world.CheckAreaMarks(0, again);
    // The two earlier pairs remain, and a now adds one with e, which it touches, and one with c,
    // whose box it shares.
    EXPECT_EQ(again.GetEntryCount(), 4u);
}
} // namespace DetourWorldTest
