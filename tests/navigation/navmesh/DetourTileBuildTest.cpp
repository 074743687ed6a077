#include "navigation/navmesh/DetourTileBuild.h"

#include "maths/Matrix.h"
#include "navigation/navmesh/DetourContext.h"
#include "kernel/system/StartHook.h"
#include "kernel/system/LogTestSupport.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileCheck.h"
#include "navigation/navmesh/DetourWorld.h"
#include "partitioning/TriangleMesh.h"

#include <DetourAlloc.h>
#include <RecastAlloc.h>
#include <DetourNavMesh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace DetourTileBuildTest
{
// A horizontal square at height y, or a vertical one along x at z.
qSTriangleMesh* Quad(f32 x0, f32 z0, f32 x1, f32 z1, f32 y, bool vertical = false)
{
    auto* mesh = new qSTriangleMesh();
    const qCVec3 corners[4] = {vertical ? qCVec3(x0, y, z0) : qCVec3(x0, y, z0),
                               vertical ? qCVec3(x1, y, z0) : qCVec3(x0, y, z1),
                               vertical ? qCVec3(x1, y + 4.0f, z0) : qCVec3(x1, y, z1),
                               vertical ? qCVec3(x0, y + 4.0f, z0) : qCVec3(x1, y, z0)};
    for (const qCVec3& c : corners)
    {
        qSVertex v;
        v.m_v3Position = c;
        mesh->m_vVertices.Append(v);
    }
    mesh->m_vTriangles.Append(qSTriangle{{0, 1, 2}});
    mesh->m_vTriangles.Append(qSTriangle{{0, 2, 3}});
    return mesh;
}

// An 8 m tile at the origin of a 16 m x 16 m grid.
struct SMesh
{
    qCDetourNavMeshByTiles mesh;
    SMesh()
    {
        mesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 6.0f, 16.0f);
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        mesh.m_oConfig.m_oRecast.tileSize = 32;
        mesh.m_bBuildEnabled = true;
        EXPECT_TRUE(mesh.InitGrid());
    }
};

// The areas of every polygon the build gave, or none.
std::multiset<int> BuildAreas(const qCDetourNavMeshConfig& config, const qCDetourTileBuildInput& input)
{
    const qCBox3 box = ComputeDetourTileBox(config, 0, 0);
    qSDetourTileBuildParams params;
    params.m_iTileX = 0;
    params.m_iTileZ = 0;
    params.m_pTileMin = &box.m_v3Min;
    params.m_pTileMax = &box.m_v3Max;
    const qSDetourTileBuildResult result = BuildTileData(config, params, input);
    std::multiset<int> areas;
    if (!result.m_pData)
        return areas;
    EXPECT_EQ(CheckDetourTileData(result.m_pData, result.m_iDataSize), nullptr);
    dtNavMesh detour;
    dtNavMeshParams np{};
    np.tileWidth = np.tileHeight = 8.0f;
    np.maxTiles = 1;
    np.maxPolys = 1024;
    EXPECT_TRUE(dtStatusSucceed(detour.init(&np)));
    dtTileRef ref = 0;
    EXPECT_TRUE(dtStatusSucceed(detour.addTile(result.m_pData, result.m_iDataSize, DT_TILE_FREE_DATA, 0, &ref)));
    const dtMeshTile* tile = static_cast<const dtNavMesh&>(detour).getTileByRef(ref);
    for (int i = 0; tile && i < tile->header->polyCount; ++i)
    {
        areas.insert(tile->polys[i].getArea());
        EXPECT_EQ(tile->polys[i].flags, tile->polys[i].getArea());
    }
    return areas;
}

TEST(DetourTileBuild, FloorWallHoleAndMaskedMarks)
{
    SMesh m;
    const qCDetourNavMeshConfig& config = m.mesh.m_oConfig;
    {
        qCDetourTileBuildInput floor;
        floor.AddMesh(Quad(-2.0f, -2.0f, 10.0f, 10.0f, 0.0f), 0x05);
        const std::multiset<int> areas = BuildAreas(config, floor);
        ASSERT_FALSE(areas.empty());
        EXPECT_EQ(areas.count(0x05), areas.size());
    }
    {
        qCDetourTileBuildInput wall;
        wall.AddMesh(Quad(1.0f, 4.0f, 7.0f, 4.0f, 0.0f, true), 0x3F);
        EXPECT_TRUE(BuildAreas(config, wall).empty());
    }
    {
        // Bit 1 cleared under the mark, the other bits kept; the rest of the floor untouched.
        qCDetourTileBuildInput marked;
        marked.AddMesh(Quad(-2.0f, -2.0f, 10.0f, 10.0f, 0.0f), 0x07);
        marked.AddAreaMark(qCBox3(0.0f, -1.0f, 0.0f, 3.0f, 1.0f, 8.0f), 0x00, 0x02);
        const std::multiset<int> areas = BuildAreas(config, marked);
        EXPECT_GT(areas.count(0x05), 0u);
        EXPECT_GT(areas.count(0x07), 0u);
        EXPECT_EQ(areas.count(0x05) + areas.count(0x07), areas.size());
    }
    {
        // A yawed mark with all bits masked out makes a hole; no polygon carries its value.
        qCDetourTileBuildInput holed;
        holed.AddMesh(Quad(-2.0f, -2.0f, 10.0f, 10.0f, 0.0f), 0x3F);
        qSDetourAreaMark hole;
        hole.m_oBox = qCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
        qCMatrix4 frame;
        const f32 c = std::cos(0.7f), sn = std::sin(0.7f);
        frame.SetAxesAndTranslation(qCVec3(c, 0.0f, -sn), qCVec3(0.0f, 1.0f, 0.0f), qCVec3(sn, 0.0f, c),
                                    qCVec3(4.0f, 0.0f, 4.0f));
        hole.m_pTransform = &frame;
        hole.m_oValue.Set(0);
        hole.m_oMask.Set(0x3F);
        holed.AddAreaMark(hole);
        const std::multiset<int> areas = BuildAreas(config, holed);
        ASSERT_FALSE(areas.empty());
        EXPECT_EQ(areas.count(0x3F), areas.size());
        // The hole leaves more polygons than the plain floor's.
        qCDetourTileBuildInput plain;
        plain.AddMesh(Quad(-2.0f, -2.0f, 10.0f, 10.0f, 0.0f), 0x3F);
        EXPECT_GT(areas.size(), BuildAreas(config, plain).size());
    }
}

TEST(DetourTileBuild, CheckerMarksAndGathering)
{
    qCDetourTileBuildInput input;
    input.AddCheckerMarks(qCBox3(0.0f, 0.0f, 0.0f, 100.0f, 1.0f, 60.0f), 25.0f, 25.0f, 1, 2, 3, 4);
    ASSERT_EQ(input.GetAreaMarks().size(), 12u);
    EXPECT_EQ(input.GetAreaMarks()[0].m_oValue.m_u8Flags, 1);
    EXPECT_EQ(input.GetAreaMarks()[1].m_oMask.m_u8Flags, 4) << "square (0, 1) is odd";
    EXPECT_TRUE(input.GetAreaMarks()[0].m_bGrowByAgentRadius);
    int a = 0, b = 0;
    EXPECT_TRUE(input.MarkGathered(&b));
    EXPECT_TRUE(input.MarkGathered(&a));
    EXPECT_FALSE(input.MarkGathered(&b));
    EXPECT_TRUE(input.IsEmpty());
    input.AddMesh(Quad(0, 0, 1, 1, 0), 1);
    EXPECT_FALSE(input.IsEmpty());
    input.SetAllAreas(9);
    EXPECT_EQ(input.GetSources()[0].m_u8Area, 9);
    EXPECT_EQ(input.GetTriangleCount(), 2u);
}

// A source known by its count alone is counted but never rasterised: the mesh after it keeps its
// own area on every polygon.
TEST(DetourTileBuild, CountedSourcesCountAndDrawNothing)
{
    struct CCounted : qIDetourCountedTriangleSource
    {
        u32 GetTriangleCount() const override { return 7; }
    } counted;
    SMesh m;
    qCDetourTileBuildInput input;
    input.AddCountedSource(&counted, 0x09);
    EXPECT_FALSE(input.IsEmpty());
    EXPECT_EQ(input.GetTriangleCount(), 7u);
    input.AddMesh(Quad(-2.0f, -2.0f, 10.0f, 10.0f, 0.0f), 0x05);
    EXPECT_EQ(input.GetTriangleCount(), 9u);
    EXPECT_EQ(input.GetSources()[0].m_pCountedSource, &counted);
    EXPECT_EQ(input.GetSources()[0].m_pMesh, nullptr);
    const std::multiset<int> areas = BuildAreas(m.mesh.m_oConfig, input);
    ASSERT_FALSE(areas.empty());
    EXPECT_EQ(areas.count(0x05), areas.size());
}

TEST(DetourTileBuild, BuildTileStatesAndGridLimits)
{
    SMesh m;
    qCDetourMeshTile empty;
    m.mesh.m_iBuildGeneration = 3;
    BuildTile(empty, m.mesh, nullptr);
    EXPECT_FALSE(empty.m_bBuilt);
    EXPECT_TRUE(empty.m_bBuiltEmpty);
    EXPECT_EQ(empty.m_iBuildGeneration, 3);

    for (const i32 x : {-1, 3})
    {
        qCDetourMeshTile outside;
        outside.SetCoordinates(x, 0);
        qCDetourTileBuildInput input;
        input.AddMesh(Quad(-20.0f, -2.0f, 40.0f, 10.0f, 0.0f), 0x3F);
        BuildTile(outside, m.mesh, &input);
        EXPECT_FALSE(outside.m_bBuilt) << x;
        EXPECT_FALSE(outside.m_bInsideGrid) << x;
    }

    qCDetourMeshTile tile;
    tile.SetCoordinates(1, 1);
    ASSERT_TRUE(m.mesh.AttachTile(tile));
    qCDetourTileBuildInput input;
    input.AddMesh(Quad(6.0f, 6.0f, 18.0f, 18.0f, 0.0f), 0x3F);
    BuildTile(tile, m.mesh, &input);
    ASSERT_TRUE(tile.m_bBuilt);
    EXPECT_EQ(m.mesh.m_iBuiltTileCount, 1);
    EXPECT_EQ(tile.m_oTileBox.m_v3Min[0], 8.0f);
    ASSERT_TRUE(tile.AddToNavMesh(m.mesh));
    u32 ref = 0;
    qCVec3 nearest;
    EXPECT_TRUE(m.mesh.FindNearestPoly(qCVec3(12.0f, 0.5f, 12.0f), qCVec3(1.0f, 2.0f, 1.0f), ref, nearest));
    EXPECT_NE(ref, 0u);
}
} // namespace DetourTileBuildTest

namespace DetourTileBuildTest
{
// The build's Recast context is silent: no message reaches the log, and it keeps no timings.
TEST(DetourContext, LogsNothingAndTimesNothing)
{
    CLogCapture log;
    qCDetourContext context;
    context.log(RC_LOG_PROGRESS, "step");
    context.log(RC_LOG_ERROR, "first %d", 1);
    context.startTimer(RC_TIMER_TOTAL);
    context.stopTimer(RC_TIMER_TOTAL);
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
    EXPECT_EQ(context.getAccumulatedTime(RC_TIMER_TOTAL), -1);
}

// Tile data is made and freed on the C heap from any thread: the hook that says so runs before
// every other start-up hook of the navigation, and a block of size 0 is still a block.
TEST(DetourContext, AllocatorHookPutsBothLibrariesOnTheHeap)
{
    const qSInitHook* found = nullptr;
    if (const qSInitHookList* list = GetInitHookList())
        for (const qSInitHook* h = list->m_pFirst; h && h != InitHookEnd(); h = h->m_pNext)
            if (h->m_pCallback == &InstallNavigationAllocators)
                found = h;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_uPriority, 10000u);
    InstallNavigationAllocators(true);
    void* empty = dtAlloc(0, DT_ALLOC_PERM);
    EXPECT_NE(empty, nullptr);
    dtFree(empty);
    dtFree(nullptr);
    void* block = rcAlloc(64, RC_ALLOC_TEMP);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 64);
    rcFree(block);
    rcFree(nullptr);
    InstallNavigationAllocators(false); // stopping changes nothing
}
} // namespace DetourTileBuildTest

namespace DetourTileBuildTest
{
// A floor under every tile it is asked for, counting the requests.
class CFloorBuilder : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) override
    {
        ++m_iRequests;
        const qCBox3& b = request.m_oTileBox;
        input.AddMesh(Quad(b.m_v3Min[0] - 1.0f, b.m_v3Min[2] - 1.0f, b.m_v3Max[0] + 1.0f, b.m_v3Max[2] + 1.0f, 0.0f), 0x3F);
    }
    i32 m_iRequests = 0;
};

// The mesh's 2 x 2 grid over that floor, every tile attached and built.
struct SFloorGrid
{
    SMesh m;
    CFloorBuilder builder;
    qCDetourMeshTile tiles[4];
    SFloorGrid()
    {
        m.mesh.m_pTriangleBuilder = &builder;
        for (i32 i = 0; i < 4; ++i)
        {
            tiles[i].SetCoordinates(i % 2, i / 2);
            EXPECT_TRUE(m.mesh.AttachTile(tiles[i]));
        }
        m.mesh.BuildAllTiles();
    }
    ~SFloorGrid() { m.mesh.m_pTriangleBuilder = nullptr; }
};

// A mesh in a world fills its tiles through the world's builder as it stands, not its own.
TEST(DetourTileBuild, AMeshInAWorldBuildsThroughTheWorldsBuilderAsItStands)
{
    SMesh m;
    CFloorBuilder own, worlds;
    m.mesh.m_pTriangleBuilder = &own;
    qCDetourWorld world;
    world.AddNavMesh(m.mesh);
    // A world without a builder gives the shared one that adds nothing.
    qCDetourMeshTile first;
    BuildTile(first, m.mesh, nullptr);
    EXPECT_TRUE(first.m_bBuiltEmpty);
    EXPECT_FALSE(first.m_bBuilt);
    EXPECT_EQ(own.m_iRequests, 0);
    // A builder the world takes afterwards fills the next tile.
    world.SetTileTriangleBuilder(&worlds);
    qCDetourMeshTile second;
    BuildTile(second, m.mesh, nullptr);
    EXPECT_TRUE(second.m_bBuilt);
    EXPECT_EQ(worlds.m_iRequests, 1);
    EXPECT_EQ(own.m_iRequests, 0);
    world.RemoveNavMesh(m.mesh);
    m.mesh.m_pTriangleBuilder = nullptr;
}

TEST(DetourTileBuild, GridBuildsAndRebuildsThroughItsBuilder)
{
    SFloorGrid grid;
    SMesh& m = grid.m;
    CFloorBuilder& builder = grid.builder;
    qCDetourMeshTile (&tiles)[4] = grid.tiles;
    EXPECT_EQ(builder.m_iRequests, 4);
    EXPECT_EQ(m.mesh.m_iTilesInDetourCount, 4);
    EXPECT_EQ(m.mesh.m_iBuiltTileCount, 4);

    // A point in tile (0, 0): the box grown by a tile reaches all four.
    EXPECT_EQ(m.mesh.RebuildTilesInBox(qCVec3(1.0f, 0.0f, 1.0f), qCVec3(1.0f, 0.0f, 1.0f)), 4);
    EXPECT_EQ(builder.m_iRequests, 8);
    EXPECT_EQ(m.mesh.m_iTilesInDetourCount, 4);

    qCTVector<qCDetourMeshTile*> list;
    list.Append(&tiles[3]);
    EXPECT_EQ(m.mesh.RebuildTiles(list), 0) << "a built tile is taken out";
    EXPECT_FALSE(tiles[3].m_bBuilt);
    EXPECT_EQ(m.mesh.RebuildTiles(list), 1) << "an unbuilt one is built and added";
    EXPECT_EQ(m.mesh.m_iTilesInDetourCount, 4);
}

bool HasPolyAt(const qCDetourNavMeshByTiles& mesh, f32 x, f32 z)
{
    u32 ref = 0;
    qCVec3 nearest;
    return mesh.FindNearestPoly(qCVec3(x, 0.0f, z), qCVec3(0.05f, 0.5f, 0.05f), ref, nearest) && ref != 0;
}

TEST(DetourTileBuild, NewBoundsOrPositionRebuildEveryTile)
{
    SFloorGrid grid;
    SMesh& m = grid.m;
    CFloorBuilder& builder = grid.builder;
    qCDetourMeshTile (&tiles)[4] = grid.tiles;
    ASSERT_EQ(m.mesh.m_iTilesInDetourCount, 4);

    // The same box or place again: every tile is built anew, none is lost.
    const i32 generation = m.mesh.m_iBuildGeneration;
    m.mesh.SetLocalBounds(m.mesh.m_oLocalBounds);
    EXPECT_EQ(m.mesh.m_iTilesInDetourCount, 4);
    EXPECT_EQ(builder.m_iRequests, 8);
    m.mesh.SetPosition(m.mesh.m_v3Position);
    EXPECT_EQ(m.mesh.m_iTilesInDetourCount, 4);
    EXPECT_EQ(m.mesh.m_iBuildGeneration, generation + 2);
    EXPECT_TRUE(HasPolyAt(m.mesh, 12.0f, 12.0f));

    // Moved by one tile along x: the grid and its polygons move with it.
    m.mesh.SetPosition(qCVec3(8.0f, 0.0f, 0.0f));
    EXPECT_EQ(m.mesh.m_iTilesInDetourCount, 4);
    EXPECT_TRUE(HasPolyAt(m.mesh, 20.0f, 4.0f));
    EXPECT_FALSE(HasPolyAt(m.mesh, 4.0f, 4.0f));
    m.mesh.SetPosition(qCVec3(0.0f, 0.0f, 0.0f));

    // One corner moved, the other kept: a grid of 3 x 2 with the four tiles in their new slots.
    m.mesh.SetLocalBoundsMax(qCVec3(24.0f, 6.0f, 16.0f));
    EXPECT_EQ(m.mesh.m_oLocalBounds.m_v3Min, qCVec3(0.0f, -2.0f, 0.0f));
    EXPECT_EQ(m.mesh.m_iTilesX, 3);
    EXPECT_EQ(m.mesh.m_vTileGrid.GetCount(), 6u);
    EXPECT_EQ(m.mesh.m_vTileGrid[4], &tiles[3]);
    EXPECT_EQ(m.mesh.m_iTilesInDetourCount, 4);
    EXPECT_TRUE(HasPolyAt(m.mesh, 12.0f, 12.0f));
    m.mesh.SetLocalBoundsMin(qCVec3(8.0f, -2.0f, 0.0f));
    EXPECT_EQ(m.mesh.m_oLocalBounds.m_v3Max, qCVec3(24.0f, 6.0f, 16.0f));
    EXPECT_EQ(m.mesh.m_iTilesX, 2);
    EXPECT_EQ(m.mesh.m_iTilesInDetourCount, 4);
}

TEST(DetourTileBuild, AFreshMeshMakesItsGridWhenItsBoundsAreSet)
{
    qCDetourNavMeshByTiles mesh;
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.m_oRecast.tileSize = 32;
    mesh.m_bBuildEnabled = true;
    CFloorBuilder builder;
    mesh.m_pTriangleBuilder = &builder;
    mesh.SetLocalBounds(qCBox3(0.0f, -2.0f, 0.0f, 24.0f, 6.0f, 24.0f));
    ASSERT_NE(mesh.m_pDetourMesh, nullptr);
    ASSERT_EQ(mesh.m_vTileGrid.GetCount(), 9u);
    qCDetourMeshTile tiles[9];
    for (i32 i = 0; i < 9; ++i)
    {
        tiles[i].SetCoordinates(i % 3, i / 3);
        ASSERT_TRUE(mesh.AttachTile(tiles[i]));
    }
    // A point in the corner tile: it and its three neighbours inside the grid.
    EXPECT_EQ(mesh.RebuildTilesAt(qCVec3(1.0f, 0.0f, 1.0f)), 4);
    EXPECT_TRUE(HasPolyAt(mesh, 12.0f, 12.0f));
    EXPECT_FALSE(tiles[8].m_bBuilt);
    mesh.m_pTriangleBuilder = nullptr;
}

TEST(DetourTileBuild, FlagsFromObjectNames)
{
    qCDetourFlagsMgr& flags = qCDetourFlagsMgr::GetInstance();
    flags.Reset();
    flags.SetFlagName(0, "Hero");
    flags.SetFlagName(3, "Water");
    const qCNullDetourMeshTileTriangleBuilder& builder = qCNullDetourMeshTileTriangleBuilder::GetShared();
    u8 found = 0x80;
    EXPECT_FALSE(builder.GetFlagsFromName("Floor_Hero"_qs, found));
    EXPECT_EQ(found, 0x80);
    EXPECT_TRUE(builder.GetFlagsFromName("Detour_WaterHero"_qs, found));
    EXPECT_EQ(found, 0x09);
    flags.Reset();
}
} // namespace DetourTileBuildTest
