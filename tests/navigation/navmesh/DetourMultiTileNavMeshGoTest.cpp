// The all-in-one tiled mesh object: its grid of tiles joins the scene's Detour world with the mesh
// and leaves it; the bounds check; the tool operations; the stored form.
#include "navigation/navmesh/DetourMultiTileNavMeshGo.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourWorld.h"
#include "navigation/navmesh/NavFloorTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace DetourMultiTileNavMeshGoTest
{
// 3 x 2 tiles of 8 m over a 24 x 16 m floor.
void Configure(qCDetourNavMeshByTiles& mesh)
{
    mesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 24.0f, 4.0f, 16.0f);
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    // 32 cells of 0.25 make a tile of 8, so 24 x 16 splits into 3 x 2. The fixture uses the same
    // settings for the mesh that builds the tiles and the one that keeps them, so the tiles fit
    // both.
    mesh.m_oConfig.m_oRecast.tileSize = 32;
}

class DetourMultiTileGo : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Four of the six tiles built (all but (1, 0) and (2, 1)).
    void SetUp() override
    {
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        // The floor runs to 25, past the mesh bound at 24, so it doesn't end inside the last
        // column of tiles.
        m_oBuilder.m_fFloorEndX = 25.0f;
        m_pContext->SetTileTriangleBuilder(&m_oBuilder);
        m_pGo = new qCBasicDetourMultiTileNavMeshGo();
        m_pGo->SetName("Plain"_qs);
        Configure(m_pGo->GetMesh());
        ASSERT_TRUE(m_pGo->GetMesh().InitGrid());
        m_pGo->ResizeGrid(3, 2);

        // A mesh used only in this function builds the tiles; the object then gets copies, as if
        // they had been built earlier and stored.
        qCDetourNavMeshByTiles built;
        Configure(built);
        built.m_bBuildEnabled = true;
        built.m_pTriangleBuilder = &m_oBuilder;
        ASSERT_TRUE(built.InitGrid());
        qCDetourMeshTile tiles[6];
        for (i32 n = 0; n < 6; ++n)
        {
            // Runs along X first: n = 1 is tile (1, 0) and n = 5 is tile (2, 1), the two that are
            // left unbuilt below.
            tiles[n].SetCoordinates(n % 3, n / 3);
            built.AttachTile(tiles[n]);
        }
        built.BuildAllTiles();
        for (i32 n = 0; n < 6; ++n)
        {
            // Each tile is cut loose from the helper mesh before that mesh is destroyed: out of
            // Detour, out of the grid, then without an owner.
            tiles[n].RemoveFromNavMesh(built);
            built.UnregisterTileFromGrid(tiles[n]);
            tiles[n].m_pOwner = nullptr;
            qCDetourMeshTile& kept = m_pGo->GetTile(u32(n % 3), u32(n / 3));
            // These two get only their coordinates, so they have a place in the grid but no data
            // to add to Detour.
            if (n == 1 || n == 5)
                kept.SetCoordinates(n % 3, n / 3);
            else
                kept = tiles[n];
        }
        m_oLevel.AddGameObject(m_pGo);
    }
    void TearDown() override
    {
        // A test may never have entered the level or may have left it already, so it is removed
        // only while it is in the scene.
        if (m_bIn)
            m_oScene.RemoveLevel(&m_oLevel);
    }
    void Enter()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bIn = true;
    }
    void Leave()
    {
        m_oScene.RemoveLevel(&m_oLevel);
        m_bIn = false;
    }

    CNavFloorBuilder m_oBuilder;
    qCGameScene m_oScene;
    qCDetourSceneContext* m_pContext = nullptr;
    qCGameLevel m_oLevel;
    qCBasicDetourMultiTileNavMeshGo* m_pGo = nullptr;
    bool m_bIn = false;
};

TEST_F(DetourMultiTileGo, TheGridJoinsTheWorldWithTheMeshAndLeavesWithIt)
{
    Enter();
    qCDetourNavMeshByTiles& mesh = m_pGo->GetMesh();
    ASSERT_EQ(m_pContext->m_oWorld.GetNavMeshes().GetCount(), 1u);
    EXPECT_EQ(m_pContext->m_oWorld.GetNavMeshes()[0], &mesh);
    EXPECT_EQ(mesh.m_iTilesInDetourCount, 4);
    // All six tiles get an owner and a place in the grid, also the two without data; only the four
    // built ones count as being in Detour.
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 2; ++j)
        {
            EXPECT_EQ(m_pGo->GetTile(i, j).m_pOwner, &mesh) << i << "," << j;
            EXPECT_TRUE(m_pGo->GetTile(i, j).m_bInsideGrid) << i << "," << j;
        }
    u32 ref = 0;
    qCVec3 nearest;
    // The point lies in the middle of tile (0, 0), which is one of the built ones.
    EXPECT_TRUE(mesh.FindNearestPoly(qCVec3(4, 0, 4), qCVec3(0.1f, 0.5f, 0.1f), ref, nearest) && ref != 0);

    Leave();
    EXPECT_EQ(mesh.m_iTilesInDetourCount, 0);
    EXPECT_TRUE(m_pContext->m_oWorld.GetNavMeshes().IsEmpty());
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(m_pGo->GetTile(i, 0).m_pOwner, nullptr);
    EXPECT_TRUE(m_pGo->GetTile(0, 0).m_bBuilt) << "the tiles keep their data";
}

TEST_F(DetourMultiTileGo, TheCheckReportsTheFirstTileOutsideTheMeshBounds)
{
    const struct
    {
        // How far the tiles reach past the bound at 16. The check allows a little: 16.005 passes
        // and 16.02 is reported.
        f32 out;
        u32 errors;
    } cases[] = {{0.0f, 0}, {0.005f, 0}, {0.02f, 1}};
    for (const auto& c : cases)
    {
        // Sets the edge afresh from 16 in each case, so the cases don't add up. All three tiles
        // are out in the last case, yet one error is expected, as the check stops at the first.
        for (u32 i = 0; i < 3; ++i)
            m_pGo->GetTile(i, 1).m_oTileBox.m_v3Max.m_fZ = 16.0f + c.out; // three tiles at the far edge
        qCCheckReport report;
        m_pGo->Check(0, report);
        ASSERT_EQ(report.GetCount(qSCheckSeverity::Error), c.errors) << c.out;
        if (c.errors)
        {
            EXPECT_EQ(ToStdString(report.GetEntry(0)->m_sMessage),
                      "The bounds of the navMesh 'Plain' must contain all the tiles of this navMesh!");
            EXPECT_EQ(report.GetEntry(0)->m_pSubject, m_pGo);
        }
    }
}

TEST_F(DetourMultiTileGo, ToolOperationsUnloadBuildAndScale)
{
    Enter();
    qCDetourNavMeshByTiles& mesh = m_pGo->GetMesh();
    m_pGo->UnloadAllTiles();
    EXPECT_EQ(mesh.m_iTilesInDetourCount, 0);
    EXPECT_FALSE(m_pGo->GetTile(0, 0).m_bBuilt);

    // The fixture turned building on only for its helper mesh, so the object's own mesh needs it
    // before the tiles can be built.
    mesh.m_bBuildEnabled = true;
    m_pGo->BuildAllTiles();
    // Six and not four: the build also fills the two tiles that the fixture left without data.
    EXPECT_EQ(mesh.m_iTilesInDetourCount, 6);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_TRUE(m_pGo->GetTile(i, 1).m_bBuilt);

    Leave();
    m_pGo->ScaleBounds(qCVec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(mesh.m_oLocalBounds.m_v3Max, qCVec3(24.0f, 4.0f, 16.0f));
    // Scales about the centre. X has centre 12 and half size 12, doubled to 24, so -12 to 36. Z
    // has centre 8 and half size 8, times 1.5 is 12, so -4 to 20. Y keeps its range.
    m_pGo->ScaleBounds(qCVec3(2.0f, 1.0f, 1.5f));
    EXPECT_EQ(mesh.m_oLocalBounds.m_v3Min, qCVec3(-12.0f, -2.0f, -4.0f));
    EXPECT_EQ(mesh.m_oLocalBounds.m_v3Max, qCVec3(36.0f, 4.0f, 20.0f));
}

TEST_F(DetourMultiTileGo, RoundTripsWithItsGridAndJoinsAgain)
{
    m_pGo->m_v3Stored = qCVec3(1.0f, 2.0f, 3.0f);
    // The object that was read gets a level of its own; the fixture's level stays out of the scene
    // in this test.
    qCGameLevel level;
    auto* read = new qCBasicDetourMultiTileNavMeshGo();
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(*m_pGo), *read));
    EXPECT_EQ(read->m_v3Stored, qCVec3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(read->GetWidth(), 3u);
    ASSERT_EQ(read->GetHeight(), 2u);
    EXPECT_EQ(read->GetTile(2, 0).GetDataSize(), m_pGo->GetTile(2, 0).GetDataSize());
    EXPECT_FALSE(read->GetTile(1, 0).m_bBuilt);
    EXPECT_EQ(read->GetMesh().m_oLocalBounds.m_v3Max, qCVec3(24.0f, 4.0f, 16.0f));

    level.AddGameObject(read);
    m_oScene.AddLevel(&level, true);
    // The same four tiles as in the source join Detour, so the stored data is enough and nothing
    // has to be built again.
    EXPECT_EQ(read->GetMesh().m_iTilesInDetourCount, 4);
    m_oScene.RemoveLevel(&level);
}
} // namespace DetourMultiTileNavMeshGoTest
