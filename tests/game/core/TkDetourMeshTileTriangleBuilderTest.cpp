/*
 * Checks what the triangle builder collects for one navigation tile from a live scene: static
 * collision, height maps and area marks. Most tests put objects into a CPhysicScene, run its
 * Gather for the tile from 0 to 8 m, and inspect the sources, triangle counts, area values or
 * marks that arrive in the build input. The rebuild test instead goes through BuildTile, which
 * reaches the same builder by way of the mesh. Each test starts the meta system before it creates
 * a scene.
 */
#include "game/core/TkDetourMeshTileTriangleBuilder.h"

#include "game_framework/GameScene.h"
#include "maths/Cone.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourHmGenerator.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourShapeGather.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"
#include "physics/BulletWorld.h"
#include "world/BasicHeightMapGo.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A scene whose physics world holds static boxes, and a mesh of 8 m tiles (0.25 m cells, radius
// 0.5: the query box grows 0.75 m sideways).
struct CPhysicScene
{
    // The order of these members matters: the scene points to the world, the builder to the scene
    // and the mesh to the builder, so each is destroyed before what it points to.
    qCBulletWorld world;
    qCGameScene scene;
    qCTkDetourMeshTileTriangleBuilder builder;
    qCDetourNavMeshByTiles mesh;
    // Boxes made by AddBox; the world creates them and must also destroy them, which the
    // destructor does while the world still exists.
    std::vector<qIStaticBox*> boxes;

    CPhysicScene()
    {
        scene.SetPhysicWorld(&world);
        builder.m_pScene = &scene;
        mesh.m_oLocalBounds = qCBox3(qCVec3(0.0f, -2.0f, 0.0f), qCVec3(16.0f, 4.0f, 16.0f));
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        mesh.m_oConfig.SetWalkableRadius(0.5f);
        // 32 cells of 0.25 m make the 8 m tile, so the 16 m bounds hold two tiles along x and two
        // along z.
        mesh.m_oConfig.m_oRecast.tileSize = 32;
        mesh.m_pTriangleBuilder = &builder;
    }
    ~CPhysicScene()
    {
        for (qIStaticBox* box : boxes)
            world.DestroyStaticBox(box);
    }
    // Takes half extents, so {0.5, 0.5, 0.5} is a cube of 1 m. The centre goes into the
    // translation row of the matrix. The box must be switched on, because the builder passes over
    // inactive objects.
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
    // Calls the builder directly, without a tile or a grid. The box spans y from -1 to 2, narrower
    // than the mesh's own bounds of -2 to 4, and the height cases depend on that.
    void Gather(qCDetourTileBuildInput& input)
    {
        qSDetourTileBuildRequest request;
        request.m_pNavMesh = &mesh;
        request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(8.0f, 2.0f, 8.0f));
        builder.BuildTriangles(request, input);
    }
};

// One bit each, so a case can put an object in several layers at once; the plain layer 1 used
// below meets none of them.
constexpr u64 kCreate = 0x100, kHole = 0x200, kIgnore = 0x400;
} // namespace

TEST(TkDetourMeshTileTriangleBuilder, TakesCollisionByPathfindingLayersInTheSidewaysGrownTileBox)
{
    EnsureMetaStarted();
    // The tile box ends at x = 8, or 8.75 once grown. A cube centred at 9.0 starts at 8.5 and is
    // taken; one at 10.5 starts at 10.0 and is not. The cube at y = 3 starts at 2.5, above the top
    // at 2; had the height grown by 0.75 as well, to 2.75, it would have been taken.
    const struct
    {
        const char* what;
        u64 layers;
        qCVec3 centre;
        bool added;
        // Read only when the object is added; the 0 in the other rows carries no meaning, unlike
        // the 0 of the hole case.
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
        // Stops the test on a wrong count, since the first source is indexed just below.
        ASSERT_EQ(input.GetSources().GetCount(), c.added ? 1u : 0u) << c.what;
        if (c.added)
        {
            EXPECT_EQ(input.GetSources()[0].m_u8Area, c.area) << c.what;
            // Six faces of two triangles each.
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
    // The grid has to exist before a tile can be attached to it.
    ASSERT_TRUE(s.mesh.InitGrid());
    qCDetourMeshTile bare;
    bare.SetCoordinates(0, 0);
    s.mesh.AttachTile(bare);
    BuildTile(bare, s.mesh, nullptr);
    EXPECT_FALSE(bare.m_bBuilt) << "nothing in the physics world: nothing to build";
    // The empty tile gives up its place first, because the second one is attached at the same
    // coordinates.
    bare.RemoveFromNavMesh(s.mesh);
    s.mesh.UnregisterTileFromGrid(bare);

    // Spans -1 to 17 m in x and z, past the mesh bounds on every side, with its top face at y = 0.
    s.AddBox(kCreate, {8.0f, -0.25f, 8.0f}, {9.0f, 0.25f, 9.0f});
    qCDetourMeshTile tile;
    tile.SetCoordinates(0, 0);
    s.mesh.AttachTile(tile);
    BuildTile(tile, s.mesh, nullptr);
    EXPECT_TRUE(tile.m_bBuilt);
    EXPECT_GT(tile.GetDataSize(), 0);
    // The tile is a local that is destroyed before the mesh, so it is taken out of both the mesh
    // and its grid first.
    tile.RemoveFromNavMesh(s.mesh);
    s.mesh.UnregisterTileFromGrid(tile);
}

// Spheres and cylinders reach the tile as meshes of their own, each object once however often it
// is met; capsules, triangle meshes and convex hulls are no kind the tiles take.
TEST(TkDetourMeshTileTriangleBuilder, GathersTheListedCollisionKindsOnce)
{
    EnsureMetaStarted();
    CPhysicScene s;
    const qCPhysicFilter walkable(-1, kCreate, ~u64(0));
    qSPhysicPlacement at;
    // The middle of the tile in x and z. Every object overlaps the tile, so a count of zero can
    // only come from its kind, not from its place.
    at.m_mTransform.m_af[3][0] = 4.0f;
    at.m_mTransform.m_af[3][2] = 4.0f;

    // A floor of two triangles under the tile and two 50 m away.
    qSTriangleMesh floor;
    floor.AddTriangle({-4, 0, -4}, {4, 0, 4}, {4, 0, -4});
    floor.AddTriangle({-4, 0, -4}, {-4, 0, 4}, {4, 0, 4});
    floor.AddTriangle({50, 0, 50}, {51, 0, 51}, {51, 0, 50});
    floor.AddTriangle({50, 0, 50}, {50, 0, 51}, {51, 0, 51});
    qSTriangleMesh cube;
    cube.SetBox({-1, -1, -1}, {1, 1, 1});
    // The expected counts are taken from meshes built with the same helpers and 8 segments instead
    // of being written out. A builder that divides its spheres or cylinders differently makes
    // these cases fail.
    qSTriangleMesh sphere;
    sphere.AddSphere(1.0f, 8, 8);
    qSTriangleMesh cylinder;
    cylinder.AddCylinder(qCCylinder(qCVec3(0, 0, 0), 1.0f, 0.5f, -0.5f), qCMatrix4::Identity, qCColor(1, 1, 1, 1), 8);
    // All five objects exist in the world together but are not gathered until the loop activates
    // them, one at a time.
    const struct
    {
        const char* what;
        qIRigidObject* object;
        u32 triangles; // 0: not gathered at all
    } cases[] = {
        {"sphere", s.world.CreateStaticSphere(walkable, 1.0f, at), sphere.GetNbTriangles()},
        {"cylinder", s.world.CreateStaticCylinder(walkable, 1.0f, 0.5f, at), cylinder.GetNbTriangles()},
        {"capsule", s.world.CreateStaticCapsule(walkable, 0.5f, 1.0f, at), 0},
        {"triangle mesh", s.world.CreateStaticTriangleMesh(walkable, floor, at), 0},
        {"convex hull", s.world.CreateStaticConvex(walkable, cube, at), 0},
    };
    for (const auto& c : cases)
    {
        c.object->SetActive(true);
        qCDetourTileBuildInput input;
        s.Gather(input);
        qSDetourTileBuildRequest request;
        request.m_pNavMesh = &s.mesh;
        request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(8.0f, 2.0f, 8.0f));
        // Gather has already met the object if its kind is taken, so this direct call must add
        // nothing. For the other kinds it shows that they are also refused when handed over
        // without the world query.
        DetourGather::AddPhysicObject(request, input, *c.object, 3); // met a second time
        EXPECT_EQ(input.GetSources().GetCount(), c.triangles ? 1u : 0u) << c.what;
        EXPECT_EQ(input.GetTriangleCount(), c.triangles) << c.what;
        if (c.triangles && input.GetSources().GetCount() == 1)
        {
            EXPECT_EQ(input.GetSources()[0].m_pTransform->m_af[3][0], 4.0f) << c.what;
        }
        // Switched off again, or the next case would gather this object too.
        c.object->SetActive(false);
    }
    // Each kind has its own destroy call and the casts rely on the row order above, so reordering
    // the table means changing these lines. The fixture's destructor covers only what AddBox made.
    s.world.DestroyStaticSphere(static_cast<qIStaticSphere*>(cases[0].object));
    s.world.DestroyStaticCylinder(static_cast<qIStaticCylinder*>(cases[1].object));
    s.world.DestroyStaticCapsule(static_cast<qIStaticCapsule*>(cases[2].object));
    s.world.DestroyStaticTriangleMesh(static_cast<qIStaticTriangleMesh*>(cases[3].object));
    s.world.DestroyStaticConvex(static_cast<qIStaticConvex*>(cases[4].object));
}

TEST(TkDetourMeshTileTriangleBuilder, TakesTheEnabledHeightMapsOfTheDetourContext)
{
    EnsureMetaStarted();
    CPhysicScene t;
    // Created before the generators are attached, as the builder looks for terrains in this
    // context.
    t.scene.CreateContext<qCDetourSceneContext>();
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(16.0f, 16.0f));
    map.SetCounts(16, 16);
    // One height for each of the 16 by 16 points set above.
    map.GetOwnHeights().Resize(16 * 16);
    auto* terrain = new qCDetourHmGenerator();
    auto* off = new qCDetourHmGenerator();
    for (qCDetourHmGenerator* g : {terrain, off})
    {
        map.AddGenerator(g);
        g->Attach(&t.scene);
    }
    // Chosen to differ from the 3 that walkable collision gets, so the area value shows where a
    // source came from.
    terrain->m_oFlags.Set(0x09);
    // Attached like the other one, so only the disabled state can keep it out of the count.
    off->SetEnabled(false);
    qCDetourTileBuildInput input;
    t.Gather(input);
    ASSERT_EQ(input.GetSources().GetCount(), 1u);
    EXPECT_EQ(input.GetSources()[0].m_u8Area, 0x09);
    EXPECT_TRUE(input.GetSources()[0].m_pMesh->GetNbTriangles() > 0u);
    // Collision is gathered before the terrains.
    t.AddBox(kCreate, {4.0f, 0.0f, 4.0f}, {0.5f, 0.5f, 0.5f});
    qCDetourTileBuildInput both;
    t.Gather(both);
    ASSERT_EQ(both.GetSources().GetCount(), 2u);
    EXPECT_EQ(both.GetSources()[0].m_u8Area, 3);
    EXPECT_EQ(both.GetSources()[1].m_u8Area, 0x09);
    // Both are detached while the scene and its context still exist.
    terrain->Detach(&t.scene);
    off->Detach(&t.scene);
}

// The world's marks reach a tile when their boxes, grown sideways by cell size plus radius (0.75 m
// here) when they grow, overlap it; a copy keeps the flags but neither the name nor the owner.
TEST(TkDetourMeshTileTriangleBuilder, TakesTheWorldsMarksGrownByCellAndRadius)
{
    EnsureMetaStarted();
    // The mark is 1 m wide in x and is tested against the tile's own edge at 8. Grown by 0.75, a
    // mark from 8.5 starts at 7.75 and overlaps; one from 9.0 starts at 8.25 and does not. The
    // ungrown mark at 8.5 stays out, which also shows that the tile box is not widened for marks
    // as it is for collision.
    const struct
    {
        const char* what;
        f32 minX;
        bool grows;
        bool added;
    } cases[] = {
        {"over the tile", 4.0f, false, true},
        {"0.5 m beside the tile, grown", 8.5f, true, true},
        {"0.5 m beside the tile, not grown", 8.5f, false, false},
        {"1 m beside the tile, grown", 9.0f, true, false},
    };
    for (const auto& c : cases)
    {
        CPhysicScene s;
        qCDetourSceneContext* context = s.scene.CreateContext<qCDetourSceneContext>();
        qSDetourAreaMark mark;
        mark.m_oBox = qCBox3(qCVec3(c.minX, 0.0f, 2.0f), qCVec3(c.minX + 1.0f, 1.0f, 3.0f));
        mark.m_bGrowByAgentRadius = c.grows;
        mark.m_oValue.Set(0x41);
        mark.m_oMask.Set(0x01);
        // Set to something so that the empty name found in the copy proves it was dropped.
        mark.m_sName = "Mark";
        context->m_oWorld.AddAreaMark(mark);
        qCDetourTileBuildInput input;
        s.Gather(input);
        // Must hold before the first mark is indexed below.
        ASSERT_EQ(input.GetAreaMarks().size(), c.added ? 1u : 0u) << c.what;
        if (c.added)
        {
            EXPECT_EQ(input.GetAreaMarks()[0].m_oValue.m_u8Flags, 0x41) << c.what;
            EXPECT_TRUE(input.GetAreaMarks()[0].m_sName.IsEmpty()) << c.what;
        }
    }
}
