/*
 * Builds small meshes, lets the mesh processor work out its list of edge collapses, then walks
 * that list with StepDown and StepUp and compares the triangles at each stop. The helpers copy the
 * mesh state into plain values, so a state taken before the build can be held against the live
 * processor later. The order matters: add triangles, unwrap where charts count, take the snapshot,
 * build, then step.
 */
#include "render/LightmapMesh.h"

#include "maths/Random.h"
#include "render/LightmapTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
// Holds what a collapse may change in a triangle: its position indices, its corner indices and
// whether it is present. The chart id is left out, so a test that cares about charts has to check
// it separately.
struct SPmTriangleState
{
    u32 m_auPositions[3];
    u32 m_auCorners[3];
    u8 m_bRemoved;

    bool operator==(const SPmTriangleState& o) const
    {
        for (u32 k = 0; k < 3; ++k)
            if (m_auPositions[k] != o.m_auPositions[k] || m_auCorners[k] != o.m_auCorners[k])
                return false;
        return m_bRemoved == o.m_bRemoved;
    }
};

// Removed triangles are copied too, so entry i of two snapshots is the same triangle and a vector
// comparison also sees a triangle that vanished or came back.
std::vector<SPmTriangleState> PmSnapshot(const qCLmMeshProcessor& p)
{
    std::vector<SPmTriangleState> out;
    for (const qSLmMeshTriangle& t : p.GetTriangles())
    {
        SPmTriangleState s{};
        for (u32 k = 0; k < 3; ++k)
        {
            s.m_auPositions[k] = t.m_auPositions[k];
            s.m_auCorners[k] = t.m_auCorners[k];
        }
        s.m_bRemoved = t.m_bRemoved;
        out.push_back(s);
    }
    return out;
}

// The lists keep the order in which a vertex holds its triangles, so two results are equal only if
// that order is the same as well.
std::vector<std::vector<u32>> PmAdjacency(const qCLmMeshProcessor& p)
{
    std::vector<std::vector<u32>> out;
    for (const qSLmPositionVertex& v : p.GetPositions())
        out.emplace_back(v.m_vTriangles.begin(), v.m_vTriangles.end());
    return out;
}

// Position vertices the present triangles use, through their corners.
std::set<u32> PmLivePositions(const qCLmMeshProcessor& p)
{
    std::set<u32> out;
    for (const qSLmMeshTriangle& t : p.GetTriangles())
        if (!t.m_bRemoved)
            for (u32 c : t.m_auCorners)
                out.insert(p.GetVertices()[c].m_uPositionIndex);
    return out;
}

u32 PmRemovedCount(const qCLmMeshProcessor& p)
{
    u32 n = 0;
    for (const qSLmMeshTriangle& t : p.GetTriangles())
        n += t.m_bRemoved;
    return n;
}
} // namespace

TEST(ProgressiveMesh, FlatGridKeepsItsBorderAndStepsOneCollapseAtATime)
{
    qCLmMeshProcessor p;
    CLmWeldedMesh mesh(p);
    mesh.Face(qCVec3(0, 0, 0), qCVec3(4, 0, 0), qCVec3(0, 4, 0), 4); // 5 x 5 vertices, 32 triangles
    const auto before = PmSnapshot(p);
    const auto adjacency = PmAdjacency(p);

    p.BuildProgressiveMesh();
    const u32 count = p.GetCollapseCount();
    ASSERT_GT(count, 0u);
    // The full mesh is level count - 1, not count, although no collapse has been applied yet.
    EXPECT_EQ(p.GetCurrentLevel(), count - 1);
    EXPECT_EQ(PmSnapshot(p), before);
    EXPECT_EQ(PmAdjacency(p), adjacency);
    for (const qSLmPositionVertex& v : p.GetPositions())
        EXPECT_FALSE(v.m_bRemoved);
    EXPECT_FALSE(p.StepUp()); // already the full mesh

    // levels[i] is the mesh after i collapses, with the full mesh at index 0.
    std::vector<std::vector<SPmTriangleState>> levels{before};
    for (u32 i = 0; i < count; ++i)
    {
        ASSERT_TRUE(p.StepDown()) << i;
        // Collapsing an inner edge takes away the two triangles that share it, so at i = 2 three
        // collapses have removed 6.
        EXPECT_EQ(PmRemovedCount(p), 2 * (i + 1)) << i;
        levels.push_back(PmSnapshot(p));
        // Down then up then down again: the same triangles each way.
        ASSERT_TRUE(p.StepUp());
        EXPECT_EQ(PmSnapshot(p), levels[i]) << i;
        ASSERT_TRUE(p.StepDown());
        EXPECT_EQ(PmSnapshot(p), levels[i + 1]) << i;
    }
    EXPECT_FALSE(p.StepDown());
    EXPECT_EQ(p.GetAppliedCollapseCount(), count);

    // The coarsest mesh still holds every border vertex; the interior has gone.
    const std::set<u32> live = PmLivePositions(p);
    u32 border = 0;
    for (u32 i = 0; i < p.GetPositions().GetCount(); ++i)
    {
        const qCVec3& pos = p.GetPositions()[i].m_v3Position;
        const bool onBorder = pos.m_fX == 0 || pos.m_fY == 0 || pos.m_fX == 4 || pos.m_fY == 4;
        if (onBorder)
        {
            ++border;
            EXPECT_TRUE(live.count(i)) << "border vertex " << i << " collapsed";
        }
    }
    // Of the 25 vertices 3 x 3 = 9 lie inside, which leaves 16 on the border; the count proves
    // that the loop above really found them.
    EXPECT_EQ(border, 16u);
    EXPECT_LT(live.size(), 25u);

    for (u32 i = count; i > 0; --i)
    {
        ASSERT_TRUE(p.StepUp());
        EXPECT_EQ(PmSnapshot(p), levels[i - 1]) << i;
    }
    EXPECT_EQ(PmSnapshot(p), before);
}

TEST(ProgressiveMesh, CollapsesNeverCrossChartSeams)
{
    qCLmMeshProcessor p;
    CLmWeldedMesh mesh(p);
    mesh.Cube(2);
    ASSERT_TRUE(p.Unwrap());
    // Every corner belongs to one chart after the unwrap.
    std::map<u32, u32> chartOfCorner;
    // The table is filled from the full mesh. A corner that first turned up during a later step
    // would make at() throw and fail the test.
    for (const qSLmMeshTriangle& t : p.GetTriangles())
        for (u32 c : t.m_auCorners)
            chartOfCorner[c] = t.m_uChartId;
    // Cube corners carry three corners each, one per face: no shared pair of triangles maps them all.
    std::vector<u32> cubeCorners;
    for (u32 i = 0; i < p.GetPositions().GetCount(); ++i)
    {
        const qCVec3& pos = p.GetPositions()[i].m_v3Position;
        auto extreme = [](f32 v) { return v == 0.0f || v == 1.0f; };
        if (extreme(pos.m_fX) && extreme(pos.m_fY) && extreme(pos.m_fZ))
            cubeCorners.push_back(i);
    }
    ASSERT_EQ(cubeCorners.size(), 8u);
    // The cube corners are tried against all positions, themselves and distant ones included, and
    // each pair must be refused.
    for (u32 u : cubeCorners)
        for (u32 v = 0; v < p.GetPositions().GetCount(); ++v)
            EXPECT_FALSE(p.CanCollapse(u, v)) << u << " onto " << v;

    const auto before = PmSnapshot(p);
    p.BuildProgressiveMesh();
    EXPECT_EQ(PmSnapshot(p), before);
    ASSERT_GT(p.GetCollapseCount(), 0u);
    // The walk ends when StepDown returns false. After a step the three corners of a remaining
    // triangle must still share one chart, and it must be the chart the triangle itself names.
    while (p.StepDown())
        for (const qSLmMeshTriangle& t : p.GetTriangles())
        {
            if (t.m_bRemoved)
                continue;
            const u32 chart = chartOfCorner.at(t.m_auCorners[0]);
            EXPECT_EQ(chartOfCorner.at(t.m_auCorners[1]), chart);
            EXPECT_EQ(chartOfCorner.at(t.m_auCorners[2]), chart);
            EXPECT_EQ(t.m_uChartId, chart);
        }
    const std::set<u32> live = PmLivePositions(p);
    for (u32 u : cubeCorners)
        EXPECT_TRUE(live.count(u));
    while (p.StepUp())
    {
    }
    EXPECT_EQ(PmSnapshot(p), before);
}

TEST(ProgressiveMesh, NothingToCollapse)
{
    qCLmMeshProcessor p;
    LmAddQuad(p, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    // All four vertices of a single quad lie on its border, so the build finds no collapse.
    p.BuildProgressiveMesh();
    EXPECT_EQ(p.GetCollapseCount(), 0u);
    // Zero collapses give level 0; a plain count - 1 would wrap around to 4294967295 in u32.
    EXPECT_EQ(p.GetCurrentLevel(), 0u);
    EXPECT_FALSE(p.StepDown());
    EXPECT_FALSE(p.StepUp());
    // A vertex no triangle uses has no neighbour: its cost marks it lone.
    qSLmVertex lone;
    p.AddVertex(lone);
    p.ComputeAllBestTargets();
    EXPECT_EQ(p.GetPositions()[4].m_fCollapseCost, -0.01f);
    EXPECT_EQ(p.GetPositions()[4].m_uCollapseTarget, kLmNone);
}

TEST(ProgressiveMesh, RandomMeshesUnwrapAndRestore)
{
    // Welded scraps of random triangles, some repeated, flat or sharing an edge three ways: the
    // unwrap ends, every index stays in range, and the full mesh comes back exactly.
    u32 state = 77;
    // The state is seeded once and carried through the rounds, so a round continues the number
    // sequence instead of repeating the same mesh.
    for (u32 round = 0; round < 400; ++round)
    {
        SCOPED_TRACE(round);
        qCLmMeshProcessor p;
        p.SetLumelSize(0.5f);
        CLmWeldedMesh mesh(p);
        const u32 points = 4 + RandomStep(state) % 12;
        std::vector<u32> vertices;
        for (u32 i = 0; i < points; ++i)
        {
            // Only 5 x 5 x 3 = 75 places exist for up to 15 points, so coinciding points and flat
            // triangles are likely.
            const qCVec3 pos(f32(RandomStep(state) % 5), f32(RandomStep(state) % 5), f32(RandomStep(state) % 3));
            vertices.push_back(mesh.Vertex(pos, qCVec3(0, 0, 1)));
        }
        const u32 triangles = 1 + RandomStep(state) % 30;
        for (u32 t = 0; t < triangles; ++t)
        {
            const u32 a = vertices[RandomStep(state) % vertices.size()];
            const u32 b = vertices[RandomStep(state) % vertices.size()];
            const u32 c = vertices[RandomStep(state) % vertices.size()];
            // Two draws can pick the same vertex; those triples are skipped, so a round can end
            // with fewer triangles than drawn, or with none.
            if (a != b && b != c && a != c)
            {
                const u32 index = p.AddTriangle(a, b, c, RandomStep(state) % 2);
                p.GetTriangles()[index].m_uObjectId = RandomStep(state) % 2;
            }
        }
        ASSERT_TRUE(p.Unwrap());
        for (const qSLmMeshTriangle& t : p.GetTriangles())
        {
            ASSERT_LT(t.m_uChartId, p.GetCharts().GetCount());
            for (u32 c : t.m_auCorners)
                ASSERT_LT(c, p.GetVertices().GetCount());
        }
        for (const qSLmObjectCharts* o : p.GetObjects())
        {
            // An object may have no grid; where there is one, a filled cell must name a triangle
            // of that same object.
            if (!o->m_pGrid)
                continue;
            for (const qSLmCell& cell : o->m_pGrid->m_vCells)
            {
                if (cell.m_bFilled)
                {
                    EXPECT_TRUE(o->m_vTriangles.Contains(cell.m_uSourceTriangle));
                }
            }
        }
        const auto before = PmSnapshot(p);
        p.BuildProgressiveMesh();
        EXPECT_EQ(PmSnapshot(p), before);
        while (p.StepDown())
        {
        }
        while (p.StepUp())
        {
        }
        EXPECT_EQ(PmSnapshot(p), before);
    }
}
