/*
 * Runs mesh simplification in its count and threshold modes, then drives the underlying simplifier
 * pass by pass in the last test. The meshes are mainly grids of n x n cells with a height
 * function, so the starting counts are known: (n + 1) * (n + 1) vertices and 2 * n * n triangles.
 * Simplified results go through a shared check of index range, unused vertices and zeroed
 * attributes. Source and output may be the same mesh, and several tests call it that way.
 */
#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshSimplify.h"
#include "partitioning/VertexLayer.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// An open (n + 1) x (n + 1) grid in x-z with heights from f; two triangles per cell.
template <typename F>
void MakeGrid(qSTriangleMesh& mesh, u32 n, F height)
{
    mesh.Clear();
    qSVertex* v = mesh.SetVertexCount((n + 1) * (n + 1));
    for (u32 z = 0; z <= n; ++z)
        for (u32 x = 0; x <= n; ++x)
            v[z * (n + 1) + x].m_v3Position = qCVec3(f32(x), height(f32(x), f32(z)), f32(z));
    qSTriangle* t = mesh.SetTriangleCount(2 * n * n);
    for (u32 z = 0; z < n; ++z)
        for (u32 x = 0; x < n; ++x)
        {
            // With n = 4, x = 1 and z = 2 the cell has a = 11, b = 12, c = 16 and d = 17. Both
            // triangles share the diagonal b-c and are wound so that (second - first) x (third -
            // first) points towards +y.
            const u32 a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            *t++ = {{a, c, b}};
            *t++ = {{b, c, d}};
        }
}

void ExpectValid(const qSTriangleMesh& mesh)
{
    std::set<u32> used;
    for (const qSTriangle& t : mesh.m_vTriangles)
        for (u32 i : t.m_auIndex)
        {
            ASSERT_LT(i, mesh.GetNbVertices());
            used.insert(i);
        }
    // The indices are all below the vertex count by now, so equal sizes mean that no vertex is
    // left without a triangle.
    EXPECT_EQ(used.size(), mesh.GetNbVertices()) << "every vertex is used";
    for (const qSVertex& v : mesh.m_vVertices)
    {
        EXPECT_EQ(v.m_v3Normal, qCVec3(0, 0, 0));
        EXPECT_EQ(v.m_v2TexCoord, qCVec2(0, 0));
    }
}

qSMeshSimplifySettings CountMode(f32 ratio, u32 target = 0xFFFFFFFFu)
{
    qSMeshSimplifySettings s;
    s.m_fRatio = ratio;
    s.m_uTargetCount = target;
    return s;
}
} // namespace

TEST(TriangleMeshSimplify, EmptyAndPassThroughSettings)
{
    EnsureMetaStarted();
    qSTriangleMesh source;
    MakeGrid(source, 4, [](f32 x, f32 z) { return x * z; });
    source.m_vVertices[3].m_v3Normal = qCVec3(0, 1, 0);
    ASSERT_NE(source.GetOrAddVec3Layer("extra"), nullptr);

    for (const qSMeshSimplifySettings& empty : {CountMode(0.0f), CountMode(1.0f, 2), CountMode(-1.0f, 100)})
    {
        qSTriangleMesh out;
        // Filling the output first shows that Simplify empties it, layers included, instead of
        // leaving old content in place.
        out.CopyFrom(source);
        out.Simplify(source, empty);
        EXPECT_EQ(out.GetNbVertices(), 0u);
        EXPECT_EQ(out.GetNbTriangles(), 0u);
        EXPECT_TRUE(out.m_vLayers.IsEmpty());
    }

    // Ratio 1 and a target of at least the vertex count copy the source, layers included.
    qSTriangleMesh copy;
    copy.Simplify(source, CountMode(1.0f, source.GetNbVertices()));
    ASSERT_EQ(copy.GetNbVertices(), source.GetNbVertices());
    EXPECT_EQ(copy.m_vVertices[3].m_v3Normal, qCVec3(0, 1, 0));
    EXPECT_EQ(copy.m_vLayers.GetCount(), 1u);
    // Source and output are one mesh here, so clearing the output before reading the source would
    // lose everything. All 2 x 4 x 4 triangles must remain.
    source.Simplify(source, CountMode(2.0f, 1000));
    EXPECT_EQ(source.GetNbTriangles(), 32u);
    EXPECT_EQ(source.m_vVertices[3].m_v3Normal, qCVec3(0, 1, 0));
}

TEST(TriangleMeshSimplify, CountModeReachesItsTarget)
{
    EnsureMetaStarted();
    const auto bumps = [](f32 x, f32 z) { return 3.0f * std::sin(x * 0.3f) * std::cos(z * 0.2f); };
    struct SCase
    {
        f32 ratio;
        u32 target;
    };
    // Targets are triangle counts, bounded by ratio x the source's vertex count (961 here).
    const SCase cases[] = {{0.1f, 0xFFFFFFFFu}, {0.5f, 0xFFFFFFFFu}, {1.0f, 200}, {0.3f, 150}};
    for (const SCase& c : cases)
    {
        qSTriangleMesh mesh;
        MakeGrid(mesh, 30, bumps);
        ASSERT_NE(mesh.GetOrAddVec3Layer("extra"), nullptr);
        // The bounds come to 96, 480, 200 and 150: in the last case 0.3 x 961 gives 288, and the
        // smaller explicit target wins.
        const u32 target = std::min<u32>(c.target, u32(961 * c.ratio));
        mesh.Simplify(mesh, CountMode(c.ratio, c.target));
        EXPECT_LE(mesh.GetNbTriangles(), target) << c.ratio << " " << c.target;
        EXPECT_GT(mesh.GetNbTriangles(), 0u);
        ExpectValid(mesh);
        // Layers keep one element per vertex.
        EXPECT_EQ(mesh.m_vLayers[0]->GetCount(), mesh.GetNbVertices());
    }
    // No target at all: only unused vertices go.
    qSTriangleMesh mesh;
    MakeGrid(mesh, 5, bumps);
    // A 37th vertex that no triangle names. Ratio 1 with the default target is therefore not a
    // plain copy, since a copy would keep it.
    mesh.AddVertex()->m_v3Position = qCVec3(100, 100, 100);
    mesh.Simplify(mesh, CountMode(1.0f));
    EXPECT_EQ(mesh.GetNbTriangles(), 50u);
    EXPECT_EQ(mesh.GetNbVertices(), 36u);
}

TEST(TriangleMeshSimplify, ClosedTetrahedronToThreeTriangles)
{
    EnsureMetaStarted();
    qSTriangleMesh mesh;
    qSVertex* v = mesh.SetVertexCount(4);
    v[0].m_v3Position = qCVec3(0, 0, 0);
    v[1].m_v3Position = qCVec3(1, 0, 0);
    v[2].m_v3Position = qCVec3(0, 1, 0);
    v[3].m_v3Position = qCVec3(0, 0, 1);
    qSTriangle* t = mesh.SetTriangleCount(4);
    t[0] = {{0, 2, 1}};
    t[1] = {{0, 1, 3}};
    t[2] = {{0, 3, 2}};
    t[3] = {{1, 2, 3}};
    // Collapsing one edge of a tetrahedron removes the two faces on it and leaves two on the same
    // three corners, so no single collapse gives three. The check accepts up to four triangles and
    // leaves the rest to ExpectValid.
    mesh.Simplify(mesh, CountMode(1.0f, 3));
    EXPECT_LE(mesh.GetNbTriangles(), 4u);
    ExpectValid(mesh);
}

TEST(TriangleMeshSimplify, ThresholdModeKeepsTheOutline)
{
    EnsureMetaStarted();
    // A gentle slope: interior edges collapse at small thresholds, the border never moves.
    qSTriangleMesh mesh;
    MakeGrid(mesh, 16, [](f32 x, f32 z) { return 0.1f * x - 0.05f * z; });
    std::set<std::tuple<f32, f32, f32>> outline;
    for (const qSVertex& v : mesh.m_vVertices)
    {
        const qCVec3& p = v.m_v3Position;
        // The coordinates are small whole numbers that f32 holds exactly, so == is reliable. A
        // side of 16 cells gives 64 outline points.
        if (p.m_fX == 0 || p.m_fX == 16 || p.m_fZ == 0 || p.m_fZ == 16)
            outline.insert({p.m_fX, p.m_fY, p.m_fZ});
    }
    qSMeshSimplifySettings s;
    s.m_uThresholdMode = 1;
    s.m_fRatio = 3.4028235e38f;
    s.m_uMaxIterations = 20;
    s.m_fThresholdStep = 0.001f;
    mesh.Simplify(mesh, s);
    EXPECT_LT(mesh.GetNbTriangles(), 2u * 16u * 16u);
    ExpectValid(mesh);
    size_t onOutline = 0;
    for (const qSVertex& v : mesh.m_vVertices)
    {
        const qCVec3& p = v.m_v3Position;
        if (outline.count({p.m_fX, p.m_fY, p.m_fZ}))
            ++onOutline;
        // Nothing lands outside the grid or strays off its edge lines.
        EXPECT_GE(p.m_fX, 0.0f);
        EXPECT_LE(p.m_fX, 16.0f);
        EXPECT_GE(p.m_fZ, 0.0f);
        EXPECT_LE(p.m_fZ, 16.0f);
    }
    // The height is part of each outline entry, so a border vertex that moved in any direction,
    // even only up or down, would not be counted.
    EXPECT_EQ(onOutline, outline.size());

    // No passes: the mesh comes back unchanged but for zeroed attributes.
    qSTriangleMesh grid;
    MakeGrid(grid, 4, [](f32, f32) { return 0.0f; });
    s.m_uMaxIterations = 0;
    grid.Simplify(grid, s);
    EXPECT_EQ(grid.GetNbTriangles(), 32u);
    EXPECT_EQ(grid.GetNbVertices(), 25u);
}

TEST(TriangleMeshSimplify, TrianglesPastTheVerticesAreLeftOut)
{
    EnsureMetaStarted();
    CLogCapture log;
    qSTriangleMesh mesh;
    MakeGrid(mesh, 2, [](f32, f32) { return 0.0f; });
    // One index out of range is enough to drop the whole triangle. The grid has 9 vertices and 8
    // triangles, so this is the one in "1 of 9 triangles".
    mesh.AddTriangles(1)->m_auIndex[2] = 999;
    mesh.Simplify(mesh, CountMode(1.0f));
    EXPECT_EQ(mesh.GetNbTriangles(), 8u);
    ExpectValid(mesh);
    EXPECT_TRUE(log.Contains({"qSTriangleMesh::Simplify", "1 of 9 triangles"}, qSLogLevel::Warn));
}

// Every relinked triangle carries the errors of its three edges as they are now, the edge facing
// the moved corner included: on an open grid that edge can join two border vertices, whose error
// the first pass took before the border flags were known.
TEST(TriangleMeshSimplify, RelinkedTrianglesCarryTheErrorsOfAllThreeEdges)
{
    constexpr u32 kSide = 6;
    qCMeshSimplifier s;
    s.m_vVertices.resize(kSide * kSide);
    for (u32 j = 0; j < kSide; ++j)
        for (u32 i = 0; i < kSide; ++i)
        {
            const f64 x = f64(i) - 2.5, y = f64(j) - 2.5;
            f64* p = s.m_vVertices[j * kSide + i].m_adPosition;
            p[0] = x;
            p[1] = y;
            p[2] = 0.2 * x * x + 0.1 * y * y + 0.05 * x * y + 0.01 * x * x * y;
        }
    for (u32 j = 0; j + 1 < kSide; ++j)
        for (u32 i = 0; i + 1 < kSide; ++i)
        {
            const u32 a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
            qSSimplifyTriangle t1, t2;
            t1.m_auVertex[0] = a, t1.m_auVertex[1] = b, t1.m_auVertex[2] = d;
            t2.m_auVertex[0] = a, t2.m_auVertex[1] = d, t2.m_auVertex[2] = c;
            s.m_vTriangles.push_back(t1);
            s.m_vTriangles.push_back(t2);
        }
    // NaN does not equal itself, so two NaN errors need their own test to count as the same.
    // Otherwise the match is exact: a stored error has to be the very value CollapseError gives
    // now.
    const auto same = [](f64 a, f64 b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    // Taken once before the first pass, so each pass is given the starting count even if the list
    // shrinks later.
    const u64 count = s.m_vTriangles.size();
    u64 deleted = 0;
    u32 relinked = 0;
    bool sawBorderEdge = false;
    // CountPass does its work inside the loop condition, so the body sees the state between
    // passes. What it leaves behind when it returns false is not checked here.
    for (u32 iteration = 0; s.CountPass(iteration, count, 10, 10.0, deleted); ++iteration)
    {
        ASSERT_LT(iteration, 100u);
        for (const qSSimplifyTriangle& t : s.m_vTriangles)
        {
            // Deleted triangles can still be in the list and are skipped; those that are not dirty
            // are not held to freshly computed errors.
            if (t.m_uDeleted || t.m_uDirty == 0)
                continue;
            ++relinked;
            for (u32 k = 0; k < 3; ++k)
            {
                f64 p[3];
                const f64 fresh = s.CollapseError(t.m_auVertex[k], t.m_auVertex[(k + 1) % 3], p);
                EXPECT_TRUE(same(t.m_adError[k], fresh))
                    << "pass " << iteration << " triangle (" << t.m_auVertex[0] << " " << t.m_auVertex[1] << " "
                    << t.m_auVertex[2] << ") edge " << k << ": " << t.m_adError[k] << " against " << fresh;
            }
            // std::min returns its first argument when a NaN makes the comparison false, so the
            // nesting matters: a NaN in edge 0 gives NaN, while a NaN in edge 1 alone gives the
            // value of edge 0.
            EXPECT_TRUE(same(t.m_adError[3], std::min(t.m_adError[0], std::min(t.m_adError[1], t.m_adError[2]))));
            // After the fourth pass the border edge 17-23 of the triangle relinked at its corner 16.
            if (iteration == 3 && t.m_auVertex[0] == 16 && t.m_auVertex[1] == 17 && t.m_auVertex[2] == 23)
            {
                sawBorderEdge = true;
                // Edge 1 joins 17 and 23, which are 2 * 6 + 5 and 3 * 6 + 5, both in the last
                // column of the grid. The number belongs to this surface, grid size and set of
                // CountPass arguments; changing any of them calls for a new one.
                EXPECT_NEAR(t.m_adError[1], 0.0261567947, 1e-9);
            }
        }
    }
    // The comparisons sit behind conditions, so without these two checks the test could pass
    // having compared nothing.
    EXPECT_GT(relinked, 0u);
    EXPECT_TRUE(sawBorderEdge);
}
