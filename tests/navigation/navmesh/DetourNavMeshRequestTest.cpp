/*
 * Runs path requests against a real mesh, built from a floor with a wall across it. SFloor
 * prepares that mesh through its triangle builder; a qCDetourRequest is then attached, computes a
 * path and reports the outcome by status, points and polygon corridor. The last test covers the
 * link between the two sides: the mesh lists its attached requests, tells them about changed areas
 * and takes them off when it is destroyed.
 */
#include "game_framework/navigation/DetourRequest.h"

#include "maths/ImRenderer.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace DetourNavMeshRequestTest
{
// Both corners in x and z come first and the height range last, unlike the x, y, z order of the
// vectors built from them.
qSTriangleMesh* Box(f32 x0, f32 z0, f32 x1, f32 z1, f32 y0, f32 y1)
{
    auto* mesh = new qSTriangleMesh();
    mesh->SetBox(qCVec3(x0, y0, z0), qCVec3(x1, y1, z1));
    return mesh;
}

// A 16 m floor of 2 x 2 tiles with a wall across the middle, open at its far end unless closed.
class CWalledFloor : public qIDetourMeshTileTriangleBuilder
{
public:
    bool m_bClosed = false;

    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        // The request is ignored, so each tile is given the whole scene. The floor's top is at y =
        // 0, and it reaches 1 m past the 0 to 16 bounds, which keeps its real edges outside the
        // mesh.
        input.AddMesh(Box(-1.0f, -1.0f, 17.0f, 17.0f, -0.5f, 0.0f), 0x3F);
        // Ending at z = 12 the wall leaves a gap up to the bound at 16; ending at 17 it cuts the
        // floor in two.
        input.AddMesh(Box(7.5f, -1.0f, 8.5f, m_bClosed ? 17.0f : 12.0f, 0.0f, 3.0f), 0x3F);
    }
};

// Owns a fully built 2 x 2 mesh together with its builder and tiles. The mesh is held by pointer
// so that a test can destroy it while the tiles and requests still exist.
struct SFloor
{
    CWalledFloor builder;
    std::unique_ptr<qCDetourNavMeshByTiles> mesh = std::make_unique<qCDetourNavMeshByTiles>();
    qCDetourMeshTile tiles[4];

    explicit SFloor(bool closed)
    {
        builder.m_bClosed = closed;
        mesh->m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
        mesh->m_oConfig.SetProbeCellWidth(0.25f);
        // 16 m / 0.25 m = 64 cells a side, and 32 cells a tile makes 2 tiles of 8 m.
        mesh->m_oConfig.m_oRecast.tileSize = 32;
        mesh->m_bBuildEnabled = true;
        mesh->m_pTriangleBuilder = &builder;
        EXPECT_TRUE(mesh->InitGrid());
        for (i32 i = 0; i < 4; ++i)
        {
            tiles[i].SetCoordinates(i % 2, i / 2);
            EXPECT_TRUE(mesh->AttachTile(tiles[i]));
        }
        // Building comes last: it needs the builder with its wall setting, the enabled flag, the
        // grid and the attached tiles.
        mesh->BuildAllTiles();
        EXPECT_EQ(mesh->m_iTilesInDetourCount, 4);
    }
    ~SFloor()
    {
        // One test resets the mesh itself, so the pointer can be empty by now.
        if (mesh)
            mesh->m_pTriangleBuilder = nullptr;
    }
};

TEST(DetourNavMeshRequest, PathsGoRoundTheWallAndStatusesTellTheOutcome)
{
    SFloor floor(false);
    qCDetourRequest request;
    EXPECT_EQ(request.GetQuery(), nullptr);
    EXPECT_TRUE(request.Attach(floor.mesh.get()));
    EXPECT_EQ(request.GetStatus(), qSDetourRequestStatus::Available);
    // The mesh's one query object.
    EXPECT_EQ(request.GetQuery(), &floor.mesh->m_oQuery);
    const qCDetourRequestProfile profile;
    // The straight line at z = 4 runs into the wall between x = 7.5 and 8.5, so the path has to go
    // round its end at z = 12.
    const qCVec3 from(4.0f, 0.0f, 4.0f), to(12.0f, 0.0f, 4.0f);
    ASSERT_EQ(request.ComputePath(from, to, profile, false), qSDetourRequestStatus::PathFound);
    ASSERT_GE(request.GetPointCount(), 3u) << "the wall forces at least one corner";
    EXPECT_EQ(request.GetLastPoint(), to);
    EXPECT_EQ(request.GetPolys()[0] != 0, true);
    // Every corner between the ends lies beyond the wall's open end.
    bool round = false;
    // The start and end are skipped, and one corner past 11.9 is enough. Writing i + 1 < count
    // also avoids the unsigned wrap that count - 1 would give for an empty path.
    for (u32 i = 1; i + 1 < request.GetPointCount(); ++i)
        round = round || request.GetPoint(i)[2] > 11.9f;
    EXPECT_TRUE(round);

    struct Case
    {
        const char* what;
        qCVec3 start, end;
        u16 include;
        qSDetourRequestStatus::EType status;
    };
    // A Detour filter passes a polygon when its flags share a bit with the include flags, so 0
    // excludes every polygon. The last row ends 0.8 m past the mesh's bound at z = 16, near enough
    // to be moved to the closest polygon.
    const Case cases[] = {
        {"nothing under the start", {40.0f, 0.0f, 40.0f}, to, 0xFFFF, qSDetourRequestStatus::PathNotFound},
        {"flags nobody has", from, to, 0x40, qSDetourRequestStatus::PathNotFound},
        {"no include flags", from, to, 0, qSDetourRequestStatus::PathNotFound},
        {"an end beside the mesh, in its box", from, {12.0f, 0.0f, 16.8f}, 0xFFFF, qSDetourRequestStatus::PathFoundNearEndNode},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qCDetourRequestProfile p;
        p.m_oFilter.setIncludeFlags(c.include);
        EXPECT_EQ(request.ComputePath(c.start, c.end, p, false), c.status);
        // PathNotFound must leave no points behind, even though the same request held a path
        // before; the other status must come with points.
        EXPECT_EQ(request.GetPointCount() == 0, c.status == qSDetourRequestStatus::PathNotFound);
    }
}

TEST(DetourNavMeshRequest, AnEndBehindAClosedWallLeadsToTheNearestReachablePoint)
{
    SFloor floor(true);
    qCDetourRequest request;
    request.Attach(floor.mesh.get());
    const qCVec3 to(12.0f, 0.0f, 4.0f);
    ASSERT_EQ(request.ComputePath(qCVec3(4.0f, 0.0f, 4.0f), to, qCDetourRequestProfile(), false),
              qSDetourRequestStatus::PathFoundCantReach);
    // 7.5 is the near face of the wall.
    EXPECT_LT(request.GetLastPoint()[0], 7.5f) << "the path stays on the start's side";
}

TEST(DetourNavMeshRequest, ResamplingPutsAProjectedPointEveryTwoMetres)
{
    SFloor floor(false);
    qCDetourRequest request;
    request.Attach(floor.mesh.get());
    ASSERT_EQ(request.ComputePath(qCVec3(1.0f, 0.0f, 2.0f), qCVec3(6.0f, 0.0f, 2.0f), qCDetourRequestProfile(), true),
              qSDetourRequestStatus::PathFound);
    ASSERT_EQ(request.GetPointCount(), 4u);
    // The path is 5 m long: steps of 2 m from x = 1 give 3 and 5, and the end at 6 is added
    // although just 1 m remains.
    const f32 xs[] = {1.0f, 3.0f, 5.0f, 6.0f};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(request.GetPoint(i)[0], xs[i], 1e-3f) << i;
        EXPECT_NEAR(request.GetPoint(i)[1], 0.0f, 0.3f) << i;
    }
    // A long path keeps within the 250 points.
    ASSERT_EQ(request.ComputePath(qCVec3(1.0f, 0.0f, 1.0f), qCVec3(15.0f, 0.0f, 1.0f), qCDetourRequestProfile(), true),
              qSDetourRequestStatus::PathFound);
    // The way round the wall's end and back is over 25 m, so a point every 2 m gives about 13,
    // well clear of both limits.
    EXPECT_LE(request.GetPointCount(), qCDetourRequest::kMaxPoints);
    EXPECT_GT(request.GetPointCount(), 6u);
}

// Records the corridor's outlines.
class CPolylines : public qCImRenderer
{
public:
    void DrawPolyline(const qSImPointView& points, bool closed, const qSImDrawParams&) override
    {
        // Closed lines are counted as polygons of the corridor, while for the open path line the
        // number of points is summed.
        m_uClosed += closed ? 1u : 0u;
        m_uOpenPoints += closed ? 0u : points.m_uCount;
    }
    u32 m_uClosed = 0;
    u32 m_uOpenPoints = 0;
};

TEST(DetourNavMeshRequest, TheMeshMarksDetachesAndDrawsItsRequests)
{
    SFloor floor(false);
    qCDetourRequest request, other;
    request.Attach(floor.mesh.get());
    other.Attach(floor.mesh.get());
    ASSERT_EQ(request.ComputePath(qCVec3(4.0f, 0.0f, 4.0f), qCVec3(12.0f, 0.0f, 4.0f), qCDetourRequestProfile(), false),
              qSDetourRequestStatus::PathFound);
    // The copy takes over status and mesh but is not registered with the mesh, so neither the
    // change mark nor the detaching below reaches it.
    const qCDetourRequest copy(request);
    EXPECT_EQ(copy.GetStatus(), qSDetourRequestStatus::PathFound);
    EXPECT_EQ(copy.GetNavMesh(), floor.mesh.get());
    EXPECT_EQ(floor.mesh->GetRequests().GetCount(), 2u) << "the copy is in no list";

    CPolylines lines;
    request.DebugDraw(lines, qSImDrawParams(), false, true, false);
    EXPECT_EQ(lines.m_uOpenPoints, request.GetPointCount());
    EXPECT_EQ(lines.m_uClosed, request.GetPolys().GetCount());

    const u32 ref = request.GetPolys()[0];
    // The second request has computed no path and is still told: the mark goes to the attached
    // requests without asking whether their corridor holds the polygon.
    floor.mesh->ApplyMarkToPolys(&ref, 1, 0x00, 0x04);
    EXPECT_TRUE(request.IsNavMeshChanged() && other.IsNavMeshChanged());
    EXPECT_FALSE(copy.IsNavMeshChanged());

    floor.mesh->DetachRequests();
    EXPECT_TRUE(floor.mesh->GetRequests().IsEmpty());
    EXPECT_EQ(request.GetStatus(), qSDetourRequestStatus::NotAvailable);
    EXPECT_EQ(request.GetPointCount(), 0u);
    EXPECT_FALSE(request.IsNavMeshChanged());
    EXPECT_FALSE(request.GetPolys().IsEmpty()) << "the corridor stays";
    EXPECT_EQ(copy.GetStatus(), qSDetourRequestStatus::PathFound);

    // A mesh going away takes its requests off first.
    request.Attach(floor.mesh.get());
    // The mesh is destroyed while the request lives on, so the request must be left without a
    // pointer to it.
    floor.mesh.reset();
    EXPECT_EQ(request.GetStatus(), qSDetourRequestStatus::NotAvailable);
    EXPECT_EQ(request.GetNavMesh(), nullptr);
}
} // namespace DetourNavMeshRequestTest
