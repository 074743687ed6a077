/*
 * Checks how single shapes, shape lists, height samples and physics bodies become triangle sources
 * of a tile build input. Each test sets up a tile request, passes it with an empty input to one or
 * more DetourGather functions, then reads back the sources' count, meshes, transforms and areas.
 * The request supplies the tile box and, through its mesh pointer, the cell width and walkable
 * radius that widen it. Expected triangle counts come from meshes built locally with a known
 * detail, so the tests pin the chosen detail and not a triangle formula.
 */
#include "navigation/navmesh/DetourShapeGather.h"

#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/ShapeList.h"
#include "partitioning/TriangleMesh.h"
#include "physics/BulletShapeList.h"
#include "physics/BulletWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A tile of 0..8 on x and z, -1..2 in height; walkable radius 0.5 and 0.25 m cells widen it by
// 0.75 m every way.
struct CTileRequest
{
    // The request points at this member, so both live and die together; a copied CTileRequest
    // would still point at the mesh of the one it was copied from.
    qCDetourNavMeshByTiles mesh;
    qSDetourTileBuildRequest request;

    CTileRequest()
    {
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        mesh.m_oConfig.SetWalkableRadius(0.5f);
        request.m_pNavMesh = &mesh;
        request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(8.0f, 2.0f, 8.0f));
    }
};

// The translation sits in the fourth row, the same cells the physics test reads back to tell its
// bodies apart.
qCMatrix4 At(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    m.m_af[3][0] = x;
    m.m_af[3][1] = y;
    m.m_af[3][2] = z;
    return m;
}

// The one number serves as both segments and rings, which is why the sphere table needs a single
// expected value per radius.
u32 SphereTriangles(f32 radius, u32 n)
{
    qSTriangleMesh mesh;
    mesh.AddSphere(radius, n, n);
    return mesh.GetNbTriangles();
}

u32 CylinderTriangles(u32 segments)
{
    qSTriangleMesh mesh;
    mesh.AddCylinder(qCCylinder(qCVec3(0, 0, 0), 1.0f, 1.0f, -1.0f), qCMatrix4::Identity, qCColor(1, 1, 1, 1), segments);
    return mesh.GetNbTriangles();
}
} // namespace

TEST(DetourShapeGather, SphereAndCylinderDetailFollowsTheirSize)
{
    // Detail grows more slowly than size: a sphere of 5.5 gets 11 segments, one of 20 only 25. The
    // cylinder results 8, 20 and 48 stay within the 8 and 50 passed to AddCylinder.
    const struct
    {
        f32 radius;
        u32 expected; // sphere segments and rings; cylinder segments
    } spheres[] = {{3.0f, 8}, {5.5f, 11}, {20.0f, 25}}, cylinders[] = {{1.0f, 8}, {10.0f, 20}, {40.0f, 48}};
    for (const auto& c : spheres)
    {
        CTileRequest t;
        qCDetourTileBuildInput input;
        DetourGather::AddSphere(t.request, input, c.radius, At(4, 0, 4), 5);
        // An assertion that stops the test, since the lines below index source 0.
        ASSERT_EQ(input.GetSources().GetCount(), 1u) << c.radius;
        EXPECT_EQ(input.GetTriangleCount(), SphereTriangles(c.radius, c.expected)) << c.radius;
        EXPECT_EQ(input.GetSources()[0].m_u8Area, 5);
        // The matrix given to AddSphere is a temporary that is gone after that statement, and the
        // sphere's mesh is generated during the call, so the source has to own both.
        EXPECT_TRUE(input.GetSources()[0].m_bOwnsMesh && input.GetSources()[0].m_bOwnsTransform);
    }
    for (const auto& c : cylinders)
    {
        CTileRequest t;
        qCDetourTileBuildInput input;
        DetourGather::AddCylinder(t.request, input, c.radius, 1.0f, At(4, 0, 4), 5, 8, 50);
        ASSERT_EQ(input.GetSources().GetCount(), 1u) << c.radius;
        EXPECT_EQ(input.GetTriangleCount(), CylinderTriangles(c.expected)) << c.radius;
    }
}

TEST(DetourShapeGather, ShapesTouchTheTileWidenedByRadiusAndCellOnEveryAxis)
{
    // The widened tile spans -0.75..8.75 on x and z and -1.75..2.75 in height. A box centred at x
    // 9.1 starts at 8.1, outside the tile but inside the margin; one at z 9.8 starts at 8.8 and
    // misses by 0.05. In height, 3.8 starts at 2.8 and misses by the same amount.
    const struct
    {
        const char* what;
        qCVec3 centre;
        bool added;
    } cases[] = {
        {"inside", {4.0f, 0.0f, 4.0f}, true},
        {"0.1 beyond the x side", {9.1f, 0.0f, 4.0f}, true},
        {"0.1 below the tile", {4.0f, -2.1f, 4.0f}, true},
        {"0.8 beyond the z side", {4.0f, 0.0f, 9.8f}, false},
        {"0.8 above the tile", {4.0f, 3.8f, 4.0f}, false},
    };
    for (const auto& c : cases)
    {
        CTileRequest t;
        qCDetourTileBuildInput input;
        const qCMatrix4 at = At(c.centre.m_fX, c.centre.m_fY, c.centre.m_fZ);
        DetourGather::AddBox(t.request, input, {-1, -1, -1}, {1, 1, 1}, at, 4);
        DetourGather::AddSphere(t.request, input, 1.0f, at, 4);
        DetourGather::AddCylinder(t.request, input, 1.0f, 1.0f, at, 4, 8, 50);
        // Only 3 or 0 passes, so box, sphere and cylinder must agree on every case.
        EXPECT_EQ(input.GetSources().GetCount(), c.added ? 3u : 0u) << c.what;
    }
}

TEST(DetourShapeGather, ShapeListPlacesEachShapeUnderItsOwnTransformThenTheBase)
{
    qC3dShapeList list;
    list.AddBoxShape(At(1, 0, 0), qCBox3(qCVec3(10, 10, 10), qCVec3(12, 14, 16))); // centred on its origin
    list.AddSphereShape()->m_oSphere.m_fRadius = 3.0f;
    qCCylinder3dShape* cylinder = list.AddCylinderShape();
    cylinder->m_oCylinder = qCCylinder(qCVec3(0, 0, 0), 1.0f, 3.0f, -1.0f);
    qSTriangleMesh triangle;
    triangle.AddTriangle(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 0, 1));
    qCMesh3dShape* mesh = list.AddMeshShape(At(0, 0, 0), triangle);
    list.AddBoxShape(At(100, 0, 0), qCBox3(qCVec3(0, 0, 0), qCVec3(1, 1, 1))); // far from the tile

    CTileRequest t;
    qCDetourTileBuildInput input;
    DetourGather::AddShapeList(t.request, input, list, At(3, 0, 3), 4);
    const auto& sources = input.GetSources();
    ASSERT_EQ(sources.GetCount(), 4u); // newest first: mesh, cylinder, sphere, box
    // Comparing addresses shows that no copy was made; the list therefore has to outlive the input
    // that refers to its mesh.
    EXPECT_EQ(sources[0].m_pMesh, &mesh->m_oMesh) << "a mesh shape is referred to";
    EXPECT_FALSE(sources[0].m_bOwnsMesh);
    EXPECT_EQ(sources[1].m_pMesh->GetNbTriangles(), CylinderTriangles(8));
    EXPECT_EQ(sources[2].m_pMesh->GetNbTriangles(), SphereTriangles(3.0f, 8));
    qCBox3 placed;
    qCBox3 local;
    sources[3].m_pMesh->ComputeBox(local);
    placed.SetTransformed(*sources[3].m_pTransform, local);
    // The box's sides of 2, 4 and 6 become half sizes 1, 2 and 3 around its origin, dropping the
    // 10..16 offsets. Its own x of 1 plus the base (3, 0, 3) puts the centre at (4, 0, 3), hence
    // 3..5, -2..2 and 0..6.
    EXPECT_EQ(placed.m_v3Min, qCVec3(3.0f, -2.0f, 0.0f));
    EXPECT_EQ(placed.m_v3Max, qCVec3(5.0f, 2.0f, 6.0f));
    for (const auto& s : sources)
        EXPECT_EQ(s.m_u8Area, 4);
}

// 256 x 256 samples over 512 x 512 m (2 m apart), a tile of 0..32 at the map's origin, cell size
// plus walkable radius 1: a margin of 3 takes columns and rows 0..18.
TEST(DetourShapeGather, HeightSamplesUnderTheWidenedTileByResolutionStep)
{
    // Columns and rows weigh differently, so swapped axes show up: column 1 of row 18 holds 0.028,
    // column 18 of row 1 holds 0.181.
    std::vector<f32> heights(256 * 256);
    for (u32 i = 0; i < heights.size(); ++i)
        heights[i] = f32(i % 256) * 0.01f + f32(i / 256) * 0.001f;
    qSDetourHeightSamples map;
    map.m_v3Position = qCVec3(0.0f, 10.0f, 0.0f);
    map.m_fSizeX = map.m_fSizeZ = 512.0f;
    map.m_uColumns = map.m_uRows = 256;
    map.m_pHeights = heights.data();
    map.m_uHeightCount = u32(heights.size());
    // At step 1, 19 x 19 vertices make 18 x 18 quads, or 648 triangles; step 2 keeps columns 0,
    // 2..18, so 10 x 10 vertices and 162 triangles. With maxX -1 the margin reaches x 2, which is
    // columns 0 and 1; with -4 it ends at -1, short of the map. The samples start at height 10,
    // above the first tiles' top of 2, and are still gathered.
    const struct
    {
        const char* what;
        f32 minX, maxX, minY;
        u32 stepX, stepZ;
        u32 vertices, triangles; // 0: nothing added
        f32 lastX;                // the last vertex's x
    } cases[] = {
        {"native resolution", 0.0f, 32.0f, -1.0f, 1, 1, 19 * 19, 648, 36.0f},
        {"every second sample", 0.0f, 32.0f, -1.0f, 2, 2, 10 * 10, 162, 36.0f},
        {"a step below 1 counts as 1", 0.0f, 32.0f, -1.0f, 0, 0, 19 * 19, 648, 36.0f},
        {"left of the map, within the margin", -10.0f, -1.0f, -1.0f, 1, 1, 2 * 19, 36, 2.0f},
        {"left of the map, beyond the margin", -10.0f, -4.0f, -1.0f, 1, 1, 0, 0, 0.0f},
        {"more than 1000 above the map's origin", 0.0f, 32.0f, 1011.0f, 1, 1, 0, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        qCDetourNavMeshByTiles mesh;
        mesh.m_oConfig.SetProbeCellWidth(0.5f);
        mesh.m_oConfig.SetWalkableRadius(0.5f);
        qSDetourTileBuildRequest request;
        request.m_pNavMesh = &mesh;
        request.m_oTileBox = qCBox3(qCVec3(c.minX, c.minY, 0.0f), qCVec3(c.maxX, c.minY + 3.0f, 32.0f));
        qCDetourTileBuildInput input;
        DetourGather::AddHeightSamples(request, input, map, c.stepX, c.stepZ, 0x21);
        if (!c.vertices)
        {
            EXPECT_FALSE(input.HasTriangles()) << c.what;
            continue;
        }
        ASSERT_EQ(input.GetSources().GetCount(), 1u) << c.what;
        const qSDetourTriangleSource& source = input.GetSources()[0];
        // No transform means the vertices already include the map's position, as the 10 in the
        // height check below confirms.
        EXPECT_EQ(source.m_pTransform, nullptr) << c.what;
        EXPECT_EQ(source.m_u8Area, 0x21) << c.what;
        EXPECT_EQ(source.m_pMesh->GetNbVertices(), c.vertices) << c.what;
        EXPECT_EQ(source.m_pMesh->GetNbTriangles(), c.triangles) << c.what;
        const qCVec3& last = source.m_pMesh->m_vVertices[c.vertices - 1].m_v3Position;
        EXPECT_EQ(last.m_fX, c.lastX) << c.what;
        EXPECT_EQ(last.m_fZ, 36.0f) << c.what;
        const u32 column = u32(c.lastX / 2.0f);
        EXPECT_FLOAT_EQ(last.m_fY, 10.0f + heights[18 * 256 + column]) << c.what;
        // The first quad's two triangles, as the grid's rows run.
        const u32 nx = c.stepX == 2 ? 9 : u32(c.lastX / 2.0f);
        // A row holds nx + 1 vertices, so nx + 1 is the vertex one row on from 0 and nx + 2 the
        // one diagonally across. At step 1 over the full width nx is 18: the first triangle is 0,
        // 20, 1 and the second has 19 in the middle.
        const auto& t = source.m_pMesh->m_vTriangles;
        EXPECT_EQ(t[0].m_auIndex[0], 0u);
        EXPECT_EQ(t[0].m_auIndex[1], nx + 2);
        EXPECT_EQ(t[0].m_auIndex[2], 1u);
        EXPECT_EQ(t[1].m_auIndex[1], nx + 1);
    }
}

TEST(DetourShapeGather, PhysicsGatheringTakesEveryBodyButTheSkippedOnesWithItsLayersArea)
{
    // The game builder's masks: skip 1024, hole 512, special 256 with area 3.
    const struct
    {
        u64 group;
        f32 x, z;
        int area; // -1: not gathered
    } bodies[] = {
        {1, 1.0f, 2.0f, 0},           // in no listed layer: solid ground
        {512, 3.0f, 2.0f, 0},         // hole
        {256, 5.0f, 2.0f, 3},         // special
        {1024 | 256, 7.0f, 2.0f, -1}, // skipped before any other layer
        {1, 20.0f, 20.0f, -1},        // outside the widened tile
    };
    qCBulletWorld world;
    for (const auto& b : bodies)
    {
        qSPhysicPlacement at;
        at.m_mTransform = At(b.x, 0.0f, b.z);
        world.CreateStaticBox(qCPhysicFilter(-1, b.group, ~u64(0)), {0.5f, 0.5f, 0.5f}, at)->SetActive(true);
    }
    CTileRequest t;
    qCDetourTileBuildInput input;
    DetourGather::AddPhysicObjects(world, t.request, input, 1024, 512, 256, 3);
    // Bodies are matched to sources by x and z, so the order of gathering doesn't matter; an entry
    // left at -1 had no source.
    std::vector<int> areas(std::size(bodies), -1);
    for (const qSDetourTriangleSource& source : input.GetSources())
    {
        ASSERT_NE(source.m_pTransform, nullptr);
        for (u32 i = 0; i < std::size(bodies); ++i)
            if (source.m_pTransform->m_af[3][0] == bodies[i].x && source.m_pTransform->m_af[3][2] == bodies[i].z)
                areas[i] = source.m_u8Area;
    }
    // Catches a duplicate source or one at an unknown place, which the matching by position would
    // let through.
    EXPECT_EQ(input.GetSources().GetCount(), 3u);
    for (u32 i = 0; i < std::size(bodies); ++i)
        EXPECT_EQ(areas[i], bodies[i].area) << "body in group " << bodies[i].group;
}

TEST(DetourShapeGather, ACompoundGivesOnlyItsShapeList)
{
    // A box compound (kind 4) inside the tile carries no 3D shape list: nothing is gathered, its
    // boxes are not queried for triangles.
    CTileRequest t;
    qCBulletStaticShapeList compound;
    qCBulletStaticShapeList::SBox box;
    box.m_mTransform = At(4.0f, 0.0f, 4.0f);
    box.m_v3Corner0 = qCVec3(-1, -1, -1);
    box.m_v3Corner1 = qCVec3(1, 1, 1);
    compound.AddBox(box);
    // Pins the premise: with another kind, an empty result would say nothing about compounds.
    ASSERT_EQ(compound.GetKind(), qSPhysicObjectKind::StaticShapeList);
    qCDetourTileBuildInput input;
    DetourGather::AddPhysicObject(t.request, input, compound, 4);
    EXPECT_EQ(input.GetSources().GetCount(), 0u);
}
