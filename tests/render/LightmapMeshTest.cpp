#include "render/LightmapMesh.h"

#include "kernel/system/LogTestSupport.h"
#include "render/LightmapTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
u32 LmLiveCharts(const qCLmMeshProcessor& p)
{
    u32 n = 0;
    for (const qSLmChart& c : p.GetCharts())
        n += c.m_vTriangles.IsEmpty() ? 0u : 1u;
    return n;
}
} // namespace

TEST(LightmapMesh, AxisCodesTellEverySignedAxisApart)
{
    struct SCase
    {
        qCVec3 m_v3Normal;
        i32 m_iCode;
    };
    const SCase cases[] = {
        {{1, 0, 0}, 1},    {{-1, 0, 0}, -1},  {{0, 1, 0}, 2},      {{0, -1, 0}, -2},
        {{0, 0, 1}, 3},    {{0, 0, -1}, -3},  {{1, 1, 0}, 2},      {{-1, -1, 0}, -2},
        {{1, 1, 1}, 3},    {{1, 0, -1}, -3},  {{0.6f, 0.5f, 0}, 1}, {{-0.6f, 0.5f, 0.1f}, -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(qCLmMeshProcessor::AxisCode(c.m_v3Normal), c.m_iCode)
            << c.m_v3Normal.m_fX << " " << c.m_v3Normal.m_fY << " " << c.m_v3Normal.m_fZ;
    // Projection axes follow the dominant one.
    EXPECT_EQ(qCLmMeshProcessor::AxisU(-1), 1u);
    EXPECT_EQ(qCLmMeshProcessor::AxisV(-1), 2u);
    EXPECT_EQ(qCLmMeshProcessor::AxisU(2), 2u);
    EXPECT_EQ(qCLmMeshProcessor::AxisV(2), 0u);
    EXPECT_EQ(qCLmMeshProcessor::AxisU(3), 0u);
    EXPECT_EQ(qCLmMeshProcessor::AxisV(3), 1u);
}

TEST(LightmapMesh, CoplanarNeighboursMergeUnlessMaterialsDiffer)
{
    for (u64 second : {u64(5), u64(6)})
    {
        qCLmMeshProcessor p;
        CLmWeldedMesh mesh(p);
        // Two triangles sharing the edge (1,0)-(0,1); materials 5 and `second`.
        const qCVec3 up(0, 0, 1);
        const u32 a = mesh.Vertex({0, 0, 0}, up), b = mesh.Vertex({1, 0, 0}, up), c = mesh.Vertex({0, 1, 0}, up),
                  d = mesh.Vertex({1, 1, 0}, up);
        p.AddTriangle(a, b, c, 5);
        p.AddTriangle(b, d, c, second);
        ASSERT_TRUE(p.Unwrap());
        const auto& t = p.GetTriangles();
        const bool same = second == 5;
        SCOPED_TRACE(same ? "same material" : "different materials");
        EXPECT_EQ(t[0].m_uFloodGroup == t[1].m_uFloodGroup, same);
        EXPECT_EQ(t[0].m_uChartId == t[1].m_uChartId, same);
        EXPECT_EQ(LmLiveCharts(p), same ? 1u : 2u);
        EXPECT_EQ(p.GetGroupCount(), 1u);
        // Each chart has corners of its own: four vertices for one chart, six for two.
        EXPECT_EQ(p.GetVertices().GetCount(), same ? 4u : 6u);
        ASSERT_EQ(p.GetObjects().GetCount(), 1u);
        ASSERT_NE(p.GetObjects()[0]->m_pGrid, nullptr);
    }
}

TEST(LightmapMesh, OppositeFacingNeighboursStayApart)
{
    // A fold: the two triangles share an edge and face +x and -x; their projections would overlap.
    qCLmMeshProcessor p;
    CLmWeldedMesh mesh(p);
    const qCVec3 x(1, 0, 0);
    const u32 a = mesh.Vertex({0, 0, 0}, x), b = mesh.Vertex({0, 1, 0}, x), c = mesh.Vertex({0, 0, 1}, x),
              d = mesh.Vertex({0.01f, 1, 1}, x);
    p.AddTriangle(a, b, c, 0);
    p.AddTriangle(b, d, c, 0);
    ASSERT_TRUE(p.Unwrap());
    const auto& t = p.GetTriangles();
    EXPECT_EQ(qCLmMeshProcessor::AxisCode(t[0].m_v3Normal), 1);
    EXPECT_EQ(qCLmMeshProcessor::AxisCode(t[1].m_v3Normal), 1);
    // Same code so far; now a real fold facing the other way.
    qCLmMeshProcessor q;
    CLmWeldedMesh fold(q);
    const u32 e = fold.Vertex({0, 0, 0}, x), f = fold.Vertex({0, 1, 0}, x), g = fold.Vertex({0, 0, 1}, x),
              h = fold.Vertex({-0.01f, 1, 1}, x);
    q.AddTriangle(e, f, g, 0);
    q.AddTriangle(f, g, h, 0); // wound the other way: faces -x
    ASSERT_TRUE(q.Unwrap());
    const auto& u = q.GetTriangles();
    EXPECT_EQ(qCLmMeshProcessor::AxisCode(u[0].m_v3Normal), 1);
    EXPECT_EQ(qCLmMeshProcessor::AxisCode(u[1].m_v3Normal), -1);
    EXPECT_NE(u[0].m_uFloodGroup, u[1].m_uFloodGroup);
    EXPECT_NE(u[0].m_uChartId, u[1].m_uChartId);
    EXPECT_EQ(t[0].m_uChartId, t[1].m_uChartId);
}

TEST(LightmapMesh, HugeAreaStopsTheMerge)
{
    qCLmMeshProcessor p;
    CLmWeldedMesh mesh(p);
    const qCVec3 up(0, 0, 1);
    // Each triangle 5e7: together above 3.5e7.
    const u32 a = mesh.Vertex({0, 0, 0}, up), b = mesh.Vertex({1e4f, 0, 0}, up), c = mesh.Vertex({0, 1e4f, 0}, up),
              d = mesh.Vertex({1e4f, 1e4f, 0}, up);
    p.AddTriangle(a, b, c, 0);
    p.AddTriangle(b, d, c, 0);
    CLogCapture log;
    ASSERT_TRUE(p.Unwrap());
    EXPECT_EQ(p.GetTriangles()[0].m_uFloodGroup, p.GetTriangles()[1].m_uFloodGroup);
    EXPECT_EQ(LmLiveCharts(p), 2u);
    EXPECT_EQ(p.GetObjects()[0]->m_pGrid, nullptr);
}

TEST(LightmapMesh, ObjectsAboveTheLargestBinGetNoGrid)
{
    struct SCase
    {
        f32 m_fWidth, m_fHeight; // in lumels of size 1
        bool m_bFits;
    };
    // Bins grow 4, 54, ... 1004; a chart is its extent plus two lumels each side.
    const SCase cases[] = {{1000, 2, true}, {1001, 2, false}, {2, 1000, true}, {1100, 1100, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fWidth << " x " << c.m_fHeight);
        qCLmMeshProcessor p;
        p.SetLumelSize(1.0f);
        LmAddQuad(p, {0, 0, 0}, {c.m_fWidth, 0, 0}, {c.m_fWidth, c.m_fHeight, 0}, {0, c.m_fHeight, 0});
        CLogCapture log;
        ASSERT_TRUE(p.Unwrap());
        const qSLmGrid* grid = p.GetObjects()[0]->m_pGrid;
        EXPECT_EQ(grid != nullptr, c.m_bFits);
        EXPECT_EQ(log.Contains({"object 0", "no light map"}, qSLogLevel::Warn), !c.m_bFits) << log.Text();
        if (grid)
        {
            EXPECT_EQ(grid->m_uWidth, u32(c.m_fWidth) + 4);
            EXPECT_EQ(grid->m_uHeight, u32(c.m_fHeight) + 4);
        }
    }
}

TEST(LightmapMesh, SmallChartGetsFiveLumelsAndDilationSpreadsOneCell)
{
    {
        qCLmMeshProcessor p;
        LmAddQuad(p, {0.001f, 0.001f, 0}, {0.011f, 0.001f, 0}, {0.011f, 0.011f, 0}, {0.001f, 0.011f, 0});
        ASSERT_TRUE(p.Unwrap());
        const qSLmGrid* grid = p.GetObjects()[0]->m_pGrid;
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->m_uWidth, 5u);
        EXPECT_EQ(grid->m_uHeight, 5u);
    }
    // A 0.09 square in lumels of 0.025: bounds -0.05 .. 0.15, eight cells each way, centres on the
    // lumel corners; cells 2..6 overlap the square, dilation adds 1 and 7, row and column 0 stay empty.
    qCLmMeshProcessor p;
    LmAddQuad(p, {0, 0, 0}, {0.09f, 0, 0}, {0.09f, 0.09f, 0}, {0, 0.09f, 0});
    ASSERT_TRUE(p.Unwrap());
    const qSLmGrid* grid = p.GetObjects()[0]->m_pGrid;
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->m_uWidth, 8u);
    ASSERT_EQ(grid->m_uHeight, 8u);
    EXPECT_EQ(grid->m_uCellCount, 64u);
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x)
            EXPECT_EQ(grid->At(x, y).m_bFilled != 0, x >= 1 && y >= 1) << x << ", " << y;
    // A rasterised cell holds the surface point under its centre; a dilated one copies its neighbour.
    const qSLmCell& inside = grid->At(3, 4);
    EXPECT_NEAR(inside.m_v3Position.m_fX, 0.025f, 1e-6f);
    EXPECT_NEAR(inside.m_v3Position.m_fY, 0.05f, 1e-6f);
    EXPECT_NEAR(inside.m_v3Normal.m_fZ, 1.0f, 1e-6f);
    // Cells (3, 4) and (4, 3) touch both triangles across the diagonal; the one under the centre
    // fills each, not the first listed.
    EXPECT_EQ(inside.m_uSourceTriangle, 1u);
    EXPECT_EQ(grid->At(4, 3).m_uSourceTriangle, 0u);
    const qSLmCell& corner = grid->At(7, 7);
    EXPECT_EQ(corner.m_v3Position, grid->At(6, 6).m_v3Position);
    const u32 chart = p.GetTriangles()[0].m_uChartId;
    EXPECT_EQ(corner.m_cColor.m_fR, p.GetCharts()[chart].m_cColor.m_fR);
    // Texture coordinates: 2.5 lumels in for the corner at 0, 6.1 for the one at 0.09, over 1024.
    for (const qSLmVertex& v : p.GetVertices())
    {
        const f32 expectedU = (v.m_v3Position.m_fX > 0.05f ? 6.1f : 2.5f) / 1024.0f;
        const f32 expectedV = (v.m_v3Position.m_fY > 0.05f ? 6.1f : 2.5f) / 1024.0f;
        EXPECT_NEAR(v.m_v2LmTexCoord.m_fX, expectedU, 2e-6f);
        EXPECT_NEAR(v.m_v2LmTexCoord.m_fY, expectedV, 2e-6f);
    }
}

TEST(LightmapMesh, CubeUnwrapsIntoSixChartsWithCornersOfTheirOwn)
{
    qCLmMeshProcessor p;
    CLmWeldedMesh mesh(p);
    mesh.Cube(2);
    // A second object: a quad beside the cube.
    const u32 quad = LmAddQuad(p, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0});
    p.GetTriangles()[quad].m_uObjectId = 1;
    p.GetTriangles()[quad + 1].m_uObjectId = 1;
    ASSERT_TRUE(p.Unwrap());
    EXPECT_EQ(LmLiveCharts(p), 7u);
    ASSERT_EQ(p.GetObjects().GetCount(), 2u);
    EXPECT_EQ(p.GetObjects()[0]->m_vCharts.GetCount(), 6u);
    EXPECT_EQ(p.GetObjects()[0]->m_vTriangles.GetCount(), 48u);
    EXPECT_EQ(p.GetObjects()[0]->m_vGroups[0].GetCount(), 48u);
    EXPECT_EQ(p.GetObjects()[1]->m_uObjectId, 1u);
    // Nine vertices per face once corners are split per chart, and the quad's four.
    EXPECT_EQ(p.GetVertices().GetCount(), 6u * 9u + 4u);
    std::set<u32> seen;
    for (const qSLmChart& chart : p.GetCharts())
    {
        std::set<u32> own;
        for (u32 t : chart.m_vTriangles)
            for (u32 corner : p.GetTriangles()[t].m_auCorners)
                own.insert(corner);
        for (u32 corner : own)
            EXPECT_TRUE(seen.insert(corner).second) << "corner " << corner << " shared by two charts";
    }
    // Each grid holds its object's charts without overlap: every filled cell's source triangle
    // belongs to the object.
    for (u32 o = 0; o < 2; ++o)
    {
        const qSLmObjectCharts& object = *p.GetObjects()[o];
        ASSERT_NE(object.m_pGrid, nullptr);
        EXPECT_GT(object.m_pGrid->GetFilledCount(), 0u);
        for (const qSLmCell& cell : object.m_pGrid->m_vCells)
        {
            if (cell.m_bFilled)
            {
                EXPECT_TRUE(object.m_vTriangles.Contains(cell.m_uSourceTriangle));
            }
        }
    }
}

TEST(LightmapMesh, BadInputIsRefusedAndReported)
{
    qCLmMeshProcessor p;
    CLogCapture log;
    qSLmVertex v;
    p.AddVertex(v);
    v.m_v3Position = qCVec3(1, 0, 0);
    p.AddVertex(v);
    EXPECT_EQ(p.AddTriangle(0, 1, 2, 0), kLmNone);
    EXPECT_TRUE(log.Contains("beyond the 2 added", qSLogLevel::Error)) << log.Text();
    EXPECT_EQ(p.AddTriangle(0, 1, 1, 0), kLmNone);
    EXPECT_TRUE(log.Contains("repeats a vertex", qSLogLevel::Error)) << log.Text();
    EXPECT_TRUE(p.GetTriangles().IsEmpty());
    for (f32 size : {0.0f, -1.0f, std::nanf("")})
    {
        p.SetLumelSize(size);
        EXPECT_FALSE(p.Unwrap());
    }
    EXPECT_TRUE(log.Contains("lumel size", qSLogLevel::Error));
    // Positions far out of range give a chart too large for any bin, not a crash.
    qCLmMeshProcessor far;
    LmAddQuad(far, {0, 0, 0}, {3e38f, 0, 0}, {3e38f, 3e38f, 0}, {0, 3e38f, 0});
    ASSERT_TRUE(far.Unwrap());
    EXPECT_EQ(far.GetObjects()[0]->m_pGrid, nullptr);
}

TEST(LightmapMesh, PackerPlacesRightThenBelowOneLumelApart)
{
    qCLmRectPacker packer(0, 0, 10, 10);
    u32 x = 99, y = 99;
    ASSERT_TRUE(packer.FindPlace(4, 4, x, y));
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    packer.Add({0, 0, 4, 4});
    ASSERT_TRUE(packer.FindPlace(5, 3, x, y));
    EXPECT_EQ(x, 5u);
    EXPECT_EQ(y, 0u);
    packer.Add({5, 0, 5, 3});
    // No room right of either: below the first.
    ASSERT_TRUE(packer.FindPlace(4, 4, x, y));
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 5u);
    EXPECT_FALSE(packer.FindPlace(11, 1, x, y));
    qCLmRectPacker empty(0, 0, 3, 3);
    EXPECT_FALSE(empty.FindPlace(4, 1, x, y));
}
