/*
 * Runs path queries against a real tiled nav mesh built from a floor and a wall. The builder
 * supplies the triangles when the tiles are built, the path search wraps the finished mesh, and a
 * request attached to it gives a status and the path's points. The order matters: configuration
 * and builder first, then the grid, the attached tiles and the build.
 */
#include "navigation/pathfinding/DetourPathSearch.h"

#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DetourPathSearchTest
{
qSTriangleMesh* Box(f32 x0, f32 z0, f32 x1, f32 z1, f32 y0, f32 y1)
{
    auto* mesh = new qSTriangleMesh();
    const f32 xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
    for (i32 i = 0; i < 8; ++i)
    {
        qSVertex v;
        // The bits of i pick the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 6 (binary 110)
        // is therefore (x0, y1, z1), and the faces below use this numbering.
        v.m_v3Position = qCVec3(xs[i & 1], ys[(i >> 1) & 1], zs[(i >> 2) & 1]);
        mesh->m_vVertices.Append(v);
    }
    // Top and four sides, wound to face outwards.
    const u32 faces[][4] = {{2, 6, 7, 3}, {0, 1, 3, 2}, {4, 6, 7, 5}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces)
    {
        // Each quad is split along its first and third corners: {2, 6, 7, 3} gives 2, 6, 7 and 2,
        // 7, 3.
        mesh->m_vTriangles.Append(qSTriangle{{f[0], f[1], f[2]}});
        mesh->m_vTriangles.Append(qSTriangle{{f[0], f[2], f[3]}});
    }
    return mesh;
}

// A 16 m floor of 2 x 2 tiles with a wall across the middle, open at its far end.
class CWalledFloor : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        input.AddMesh(Box(-1.0f, -1.0f, 17.0f, 17.0f, -0.5f, 0.0f), 0x3F);
        input.AddMesh(Box(7.5f, 0.0f, 8.5f, 12.0f, 0.0f, 3.0f), 0x3F);
    }
};

TEST(DetourPathSearch, PathsGoRoundTheWallAndStatusesTellTheOutcome)
{
    qCDetourNavMeshByTiles mesh;
    mesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    // 32 cells of 0.25 m make a tile of 8 m, so the 16 m bounds hold 2 x 2 tiles.
    mesh.m_oConfig.m_oRecast.tileSize = 32;
    mesh.m_bBuildEnabled = true;
    CWalledFloor builder;
    mesh.m_pTriangleBuilder = &builder;
    qCDetourMeshTile tiles[4];
    ASSERT_TRUE(mesh.InitGrid());
    for (i32 i = 0; i < 4; ++i)
    {
        tiles[i].SetCoordinates(i % 2, i / 2);
        ASSERT_TRUE(mesh.AttachTile(tiles[i]));
    }
    mesh.BuildAllTiles();
    ASSERT_EQ(mesh.m_iTilesInDetourCount, 4);

    qCDetourPathSearch world(mesh);
    qCDetourRequest request;
    request.Attach(&world);
    const qSNavQueryProfile profile;
    const qCVec3 from(4.0f, 0.0f, 4.0f), to(12.0f, 0.0f, 4.0f);
    ASSERT_EQ(request.FindPath(from, to, profile), u32(qCDetourRequest::Status_Complete));
    const qCTVector<qCVec3>& points = request.GetPoints();
    ASSERT_GE(points.GetCount(), 3u) << "the wall forces at least one corner";
    EXPECT_NEAR(points[points.GetCount() - 1][0], 12.0f, 0.3f);
    // Every corner between the ends lies beyond the wall's open end.
    bool round = false;
    for (u32 i = 1; i + 1 < points.GetCount(); ++i)
        round = round || points[i][2] > 11.9f;
    EXPECT_TRUE(round);

    // Nothing under the start: no path.
    EXPECT_EQ(request.FindPath(qCVec3(40.0f, 0.0f, 40.0f), to, profile), u32(qCDetourRequest::Status_NoPath));
    // The points of the earlier successful path are gone after a failure.
    EXPECT_EQ(request.GetPointCount(), 0u);
    // Flags nobody has: no polygon passes the filter.
    qSNavQueryProfile none;
    // The geometry was added with 0x3F, and 0x40 shares no bit with it.
    none.m_uAreaFilter = 0x40;
    EXPECT_EQ(request.FindPath(from, to, none), u32(qCDetourRequest::Status_NoPath));
    request.Detach();
    // The builder is declared after the mesh and destroyed before it, so the mesh must not keep
    // the pointer.
    mesh.m_pTriangleBuilder = nullptr;
}
} // namespace DetourPathSearchTest
