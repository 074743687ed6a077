#include "game/core/TkDetourMeshTileTriangleBuilder.h"

#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "physics/BulletWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A scene whose physics world holds static boxes, and a mesh of 8 m tiles (0.25 m cells, radius
// 0.5: the query box grows 0.75 m sideways).
struct CPhysicScene
{
    qCBulletWorld world;
    qCGameScene scene;
    qCTkDetourMeshTileTriangleBuilder builder;
    qCDetourNavMeshByTiles mesh;
    std::vector<qIStaticBox*> boxes;

    CPhysicScene()
    {
        scene.SetPhysicWorld(&world);
        builder.m_pScene = &scene;
        mesh.m_oLocalBounds = qCBox3(qCVec3(0.0f, -2.0f, 0.0f), qCVec3(16.0f, 4.0f, 16.0f));
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        mesh.m_oConfig.SetWalkableRadius(0.5f);
        mesh.m_oConfig.m_oRecast.tileSize = 32;
        mesh.m_pTriangleBuilder = &builder;
    }
    ~CPhysicScene()
    {
        for (qIStaticBox* box : boxes)
            world.DestroyStaticBox(box);
    }
    void AddBox(u64 layers, const qCVec3& centre, const qCVec3& half)
    {
        qSPhysicPlacement at;
        at.m_mTransform.m_af[3][0] = centre.m_fX;
        at.m_mTransform.m_af[3][1] = centre.m_fY;
        at.m_mTransform.m_af[3][2] = centre.m_fZ;
        qIStaticBox* box = world.CreateStaticBox(qCPhysicFilter(-1, layers, ~u64(0)), half, at);
        box->SetActive(true);
        boxes.push_back(box);
    }
    void Gather(qCDetourTileBuildInput& input)
    {
        qSDetourTileBuildRequest request;
        request.m_pNavMesh = &mesh;
        request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(8.0f, 2.0f, 8.0f));
        builder.BuildTriangles(request, input);
    }
};

constexpr u64 kCreate = 0x100, kHole = 0x200, kIgnore = 0x400;
} // namespace

TEST(TkDetourMeshTileTriangleBuilder, TakesCollisionByPathfindingLayersInTheSidewaysGrownTileBox)
{
    EnsureMetaStarted();
    const struct
    {
        const char* what;
        u64 layers;
        qCVec3 centre;
        bool added;
        u8 area;
    } cases[] = {
        {"walkable layer", kCreate, {4.0f, 0.0f, 4.0f}, true, 3},
        {"a hole wins over walkable", kCreate | kHole, {4.0f, 0.0f, 4.0f}, true, 0},
        {"ignored even when walkable", kCreate | kIgnore, {4.0f, 0.0f, 4.0f}, false, 0},
        {"in no path-finding layer", 1, {4.0f, 0.0f, 4.0f}, false, 0},
        {"0.5 m beside the tile, inside the growth", kCreate, {9.0f, 0.0f, 4.0f}, true, 3},
        {"2 m beside the tile", kCreate, {10.5f, 0.0f, 4.0f}, false, 0},
        {"above the tile, whose height is not grown", kCreate, {4.0f, 3.0f, 4.0f}, false, 0},
    };
    for (const auto& c : cases)
    {
        CPhysicScene s;
        s.AddBox(c.layers, c.centre, {0.5f, 0.5f, 0.5f});
        qCDetourTileBuildInput input;
        s.Gather(input);
        ASSERT_EQ(input.GetSources().GetCount(), c.added ? 1u : 0u) << c.what;
        if (c.added)
        {
            EXPECT_EQ(input.GetSources()[0].m_u8Area, c.area) << c.what;
            EXPECT_EQ(input.GetTriangleCount(), 12u) << c.what;
        }
    }
}

// A tile rebuilt in the running game has only the scene to build from: its floor comes from the
// physics world.
TEST(TkDetourMeshTileTriangleBuilder, RebuiltTileFindsItsFloorInThePhysicsWorld)
{
    EnsureMetaStarted();
    CPhysicScene s;
    ASSERT_TRUE(s.mesh.InitGrid());
    qCDetourMeshTile bare;
    bare.SetCoordinates(0, 0);
    s.mesh.AttachTile(bare);
    BuildTile(bare, s.mesh, nullptr);
    EXPECT_FALSE(bare.m_bBuilt) << "nothing in the physics world: nothing to build";
    bare.RemoveFromNavMesh(s.mesh);
    s.mesh.UnregisterTileFromGrid(bare);

    s.AddBox(kCreate, {8.0f, -0.25f, 8.0f}, {9.0f, 0.25f, 9.0f});
    qCDetourMeshTile tile;
    tile.SetCoordinates(0, 0);
    s.mesh.AttachTile(tile);
    BuildTile(tile, s.mesh, nullptr);
    EXPECT_TRUE(tile.m_bBuilt);
    EXPECT_GT(tile.GetDataSize(), 0);
    tile.RemoveFromNavMesh(s.mesh);
    s.mesh.UnregisterTileFromGrid(tile);
}
