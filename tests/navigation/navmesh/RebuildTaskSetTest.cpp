#include "navigation/navmesh/RebuildTaskSet.h"

#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/NavFloorTestSupport.h"
#include "partitioning/TriangleMesh.h"

#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <vector>

namespace RebuildTaskSetTest
{
// A 16 m floor over 2 x 2 tiles; with the wall on, a wall across its middle.
using CFloor = CNavFloorBuilder;

class RebuildTaskSet : public testing::Test
{
protected:
    qCDetourNavMeshByTiles m_oMesh;
    qCDetourMeshTile m_aTiles[4];
    CFloor m_oBuilder;

    void SetUp() override
    {
        m_oMesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
        m_oMesh.m_oConfig.SetProbeCellWidth(0.25f);
        m_oMesh.m_oConfig.m_oRecast.tileSize = 32;
        m_oMesh.m_bBuildEnabled = true;
        m_oMesh.m_pTriangleBuilder = &m_oBuilder;
        ASSERT_TRUE(m_oMesh.InitGrid());
        for (i32 i = 0; i < 4; ++i)
        {
            m_aTiles[i].SetCoordinates(i % 2, i / 2);
            ASSERT_TRUE(m_oMesh.AttachTile(m_aTiles[i]));
        }
        m_oMesh.BuildAllTiles();
        ASSERT_EQ(m_oMesh.m_iTilesInDetourCount, 4);
    }

    // A polygon under the point, within a few centimetres sideways.
    bool HasPolyAt(f32 x, f32 z) const
    {
        u32 ref = 0;
        qCVec3 nearest;
        return m_oMesh.FindNearestPoly(qCVec3(x, 0.0f, z), qCVec3(0.05f, 0.5f, 0.05f), ref, nearest) && ref != 0;
    }

    static std::vector<u8> Bytes(const qCDetourMeshTile& tile)
    {
        return std::vector<u8>(tile.GetData(), tile.GetData() + tile.GetDataSize());
    }
};

TEST_F(RebuildTaskSet, ResultsBuiltOnWorkersReplaceTheTilesInTheirDetourMesh)
{
    EXPECT_TRUE(HasPolyAt(8.0f, 4.0f));
    m_oBuilder.m_bWall = true;
    qCRebuildTaskSet set(4);
    // Links a little above the floor: Recast's surface lies a cell or so over the triangles, and
    // Detour drops a link that starts below it.
    qCDetourOffMeshLink link, later;
    link.SetEnds(qCVec3(2.0f, 0.2f, 2.0f), qCVec3(3.0f, 0.2f, 2.0f));
    later.SetEnds(qCVec3(2.0f, 0.2f, 5.0f), qCVec3(3.0f, 0.2f, 5.0f));
    ASSERT_TRUE(m_oMesh.AddOffMeshLink(link));
    for (u32 i = 0; i < 4; ++i)
        set.SetTile(i, m_aTiles[i]);
    // Links come and go on the main thread while the jobs run: the jobs build from the batch's
    // copy, without the one that came after.
    ASSERT_TRUE(m_oMesh.AddOffMeshLink(later));

    qCTaskScheduler scheduler;
    qSThreadParams worker;
    worker.m_sName = "Rebuild test";
    worker.m_uStackSize = 1u << 20;
    ASSERT_TRUE(scheduler.StartUniform(worker));
    scheduler.Submit(&set);
    scheduler.WaitAndHelp(&set);
    scheduler.Stop();
    ASSERT_TRUE(set.IsDone());
    for (u32 i = 0; i < 4; ++i)
        EXPECT_GT(set.GetResult(i).m_iDataSize, 0) << "tile " << i;

    m_oMesh.m_bDebugMeshDirty = false;
    set.Apply();
    EXPECT_EQ(set.GetTile(0), nullptr) << "the tile list is freed";
    EXPECT_EQ(m_oMesh.m_iTilesInDetourCount, 4);
    EXPECT_EQ(m_oMesh.m_iBuiltTileCount, 4);
    EXPECT_TRUE(m_oMesh.m_bDebugMeshDirty);
    EXPECT_FALSE(HasPolyAt(8.0f, 4.0f)) << "the wall is in the rebuilt tiles";
    EXPECT_TRUE(HasPolyAt(4.0f, 4.0f));
    for (const qCDetourMeshTile& tile : m_aTiles)
        EXPECT_TRUE(tile.m_bAddedToDetour && tile.GetDataSize() > 0);
    const auto* header = reinterpret_cast<const dtMeshHeader*>(m_aTiles[0].GetData());
    EXPECT_EQ(header->offMeshConCount, 1) << "the links held at submission";
}

TEST_F(RebuildTaskSet, AnEmptyInputTakesTheTilesPolygonsOut)
{
    qCRebuildTaskSet set(1);
    set.SetTile(0, m_aTiles[1], false);
    set.Run(0, 1, 0);
    EXPECT_EQ(set.GetResult(0).m_iDataSize, 0);
    m_aTiles[1].m_bDebugMeshDirty = false;
    m_oMesh.m_bDebugMeshDirty = false;
    set.Apply();
    EXPECT_EQ(m_aTiles[1].GetDataSize(), 0);
    EXPECT_FALSE(m_aTiles[1].m_bAddedToDetour);
    EXPECT_TRUE(m_aTiles[1].m_bDebugMeshDirty);
    EXPECT_TRUE(m_oMesh.m_bDebugMeshDirty);
    EXPECT_EQ(m_oMesh.m_iTilesInDetourCount, 3);
    EXPECT_FALSE(HasPolyAt(12.0f, 4.0f)) << "tile (1, 0) is empty";
    EXPECT_TRUE(HasPolyAt(4.0f, 4.0f));
}

// Leaving the mesh before the batch is applied, and dropping the batch, change no tile; every
// built result is freed (the leak checker sees the rest).
TEST_F(RebuildTaskSet, DroppedResultsAndTilesThatLeftTheirMeshChangeNothing)
{
    m_oBuilder.m_bWall = true;
    const std::vector<u8> bytes = Bytes(m_aTiles[0]);
    {
        qCRebuildTaskSet set(2);
        set.SetTile(0, m_aTiles[0]);
        set.SetTile(1, m_aTiles[1]);
        set.Run(0, 2, 0);
        ASSERT_GT(set.GetResult(0).m_iDataSize, 0);
        set.ReleaseResults();
        EXPECT_EQ(set.GetResult(0).m_pData, nullptr);
        set.Apply();
    }
    EXPECT_EQ(Bytes(m_aTiles[0]), bytes);
    EXPECT_TRUE(HasPolyAt(8.0f, 4.0f));

    qCRebuildTaskSet set(1);
    set.SetTile(0, m_aTiles[0]);
    set.Run(0, 1, 0);
    ASSERT_GT(set.GetResult(0).m_iDataSize, 0);
    qCDetourNavMeshByTiles* owner = m_aTiles[0].m_pOwner;
    m_aTiles[0].m_pOwner = nullptr;
    set.Apply();
    m_aTiles[0].m_pOwner = owner;
    EXPECT_EQ(set.GetResult(0).m_pData, nullptr);
    EXPECT_EQ(Bytes(m_aTiles[0]), bytes);
    EXPECT_EQ(m_oMesh.m_iTilesInDetourCount, 4);
}
} // namespace RebuildTaskSetTest
