/*
 * Checks the sphere's paired radius fields, spherical coordinates, the icosahedron tables and the
 * icospheres built from them. ExpectClosedUnitMesh is the common test for meshes: the tables are
 * copied into vectors for it, and the results of BuildIcosphere go through it as well. The
 * midpoint cache is tested alone on a row of simple points, where the index of each new vertex can
 * be predicted.
 */
#include "maths/Coordinates.h"
#include "maths/Scalar.h"
#include "maths/SmallTypes.h"
#include "maths/Sphere.h"

#include "maths/MathsTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <utility>

TEST(Sphere, RadiusAndSquaredRadiusStayInStep)
{
    const qCSphere zero;
    ExpectVec3Eq(qCVec3(), zero.m_v3Center);
    EXPECT_EQ(zero.m_fRadius, 0.0f);
    EXPECT_EQ(zero.m_fSquaredRadius, 0.0f);

    const qCSphere byRadius({1, 2, 3}, 1.5f);
    ExpectVec3Eq(qCVec3(1, 2, 3), byRadius.m_v3Center);
    EXPECT_EQ(byRadius.m_fSquaredRadius, 2.25f);
    const qCSphere centreOnly(qCVec3(4, 5, 6));
    EXPECT_EQ(centreOnly.m_fRadius, 0.0f);
    EXPECT_EQ(centreOnly.m_fSquaredRadius, 0.0f);
    // The pair form trusts the caller, even when the two disagree.
    const qCSphere pair({}, 2.0f, 5.0f);
    EXPECT_EQ(pair.GetRadius(), 2.0f);
    EXPECT_EQ(pair.m_fSquaredRadius, 5.0f);

    qCSphere s;
    // A negative radius is kept as given, and its square is 4. SetSquaredRadius works the other
    // way and stores the positive root, 3 for 9.
    s.SetRadius(-2.0f);
    EXPECT_EQ(s.GetRadius(), -2.0f);
    EXPECT_EQ(s.m_fSquaredRadius, 4.0f);
    s.SetSquaredRadius(9.0f);
    EXPECT_EQ(s.GetRadius(), 3.0f);
    EXPECT_EQ(s.m_fSquaredRadius, 9.0f);
    EXPECT_EQ(qCSphere::kTypeId, 0x001CBACEu);
}

TEST(Sphere, SphericalToCartesian)
{
    qCSpherical s;
    EXPECT_EQ(s.m_fRadius, 1.0f);
    qCVec3 out(7, 7, 7);
    // The pointer passed in is returned, which lets the calls below dereference the result
    // directly.
    EXPECT_EQ(s.ToCartesian(&out), &out);
    ExpectVec3Eq(qCVec3(0, 0, 1), out);

    s.m_fLongitude = kHalfPi;
    s.m_fRadius = 2.0f;
    ExpectNear(qCVec3(2, 0, 0), *s.ToCartesian(&out));
    s.m_fLongitude = 1.0f;
    // At latitude pi/2 the point lies on the y axis, so the longitude of 1 must have no effect.
    s.m_fLatitude = kHalfPi;
    s.m_fRadius = 3.0f;
    ExpectNear(qCVec3(0, 3, 0), *s.ToCartesian(&out));
    EXPECT_EQ(qCCylindrical().m_fRadius, 0.0f);
}

namespace
{
qCVec3 Cross(const qCVec3& a, const qCVec3& b)
{
    return {a.m_fY * b.m_fZ - a.m_fZ * b.m_fY, a.m_fZ * b.m_fX - a.m_fX * b.m_fZ, a.m_fX * b.m_fY - a.m_fY * b.m_fX};
}

// A closed unit mesh: every vertex on the sphere, every triangle facing outwards and every edge
// used once in each direction (no duplicated midpoints, no cracks, consistent winding).
void ExpectClosedUnitMesh(const qCTVector<qCVec3>& vertices, const qCTVector<qSTriangle>& triangles, u32 base = 0)
{
    // Vertices below base were in the vector before the mesh was added and are not judged.
    for (u32 i = base; i < vertices.GetCount(); ++i)
        EXPECT_NEAR(vertices[i].GetNorm(), 1.0f, 1e-6f) << i;
    std::map<std::pair<u32, u32>, int> edges;
    for (const qSTriangle& t : triangles)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            // These asserts must come before the vertex lookups below, which use the same indices.
            ASSERT_LT(t.m_auIndex[k], vertices.GetCount());
            ASSERT_GE(t.m_auIndex[k], base);
            // Edges are counted with their direction: triangle (0, 11, 5) adds 0-11, 11-5 and 5-0.
            // A neighbour with the same winding runs along a shared edge the other way and so gets
            // a key of its own.
            ++edges[{t.m_auIndex[k], t.m_auIndex[(k + 1) % 3]}];
        }
        const qCVec3& a = vertices[t.m_auIndex[0]];
        const qCVec3& b = vertices[t.m_auIndex[1]];
        const qCVec3& c = vertices[t.m_auIndex[2]];
        const qCVec3 n = Cross(b - a, c - a);
        // The sum of the corners is three times the centroid and points away from the origin. A
        // positive dot product with the normal means that the triangle faces outwards; the lengths
        // do not matter.
        EXPECT_GT(n.m_fX * (a + b + c).m_fX + n.m_fY * (a + b + c).m_fY + n.m_fZ * (a + b + c).m_fZ, 0.0f);
    }
    for (const auto& [edge, count] : edges)
    {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    // Three directed edges per triangle, so 60 for the 20 triangles of the icosahedron.
    EXPECT_EQ(edges.size(), size_t(triangles.GetCount()) * 3);
}
} // namespace

TEST(Sphere, IcosahedronTables)
{
    const auto& vertices = GetIcosahedronVertices();
    const auto& triangles = GetIcosahedronTriangles();
    ASSERT_EQ(vertices.m_uCount, 12u);
    ASSERT_EQ(triangles.m_uCount, 20u);
    // Given as bit patterns, so the expected values do not depend on how a decimal literal is
    // rounded.
    const f32 a = std::bit_cast<f32>(0x3F069650u);
    const f32 b = std::bit_cast<f32>(0x3F59C440u);
    ExpectVec3Eq(qCVec3(-a, b, 0), vertices.m_pEntries[0]);
    ExpectVec3Eq(qCVec3(0, -a, -b), vertices.m_pEntries[6]);
    ExpectVec3Eq(qCVec3(-b, 0, a), vertices.m_pEntries[11]);
    EXPECT_EQ(triangles.m_pEntries[0].m_auIndex[1], 11u);
    EXPECT_EQ(triangles.m_pEntries[19].m_auIndex[0], 9u);

    qCTVector<qCVec3> v;
    qCTVector<qSTriangle> t;
    for (u32 i = 0; i < 12; ++i)
        v.Append(vertices.m_pEntries[i]);
    for (u32 i = 0; i < 20; ++i)
        t.Append(triangles.m_pEntries[i]);
    ExpectClosedUnitMesh(v, t);
}

TEST(Sphere, MidpointCacheSharesEdges)
{
    // The smaller index goes into the upper 32 bits, so both directions of an edge share one key
    // and neighbouring triangles get the same midpoint.
    EXPECT_EQ(qCSphereMidpointCache::MakeEdgeKey(7, 3), (u64(3) << 32) | 7);
    EXPECT_EQ(qCSphereMidpointCache::MakeEdgeKey(3, 7), qCSphereMidpointCache::MakeEdgeKey(7, 3));

    qCTVector<qCVec3> v;
    for (u32 i = 0; i < 8; ++i)
        v.Append(qCVec3(f32(i), 1, 0));
    qCSphereMidpointCache cache;
    const u32 first = cache.GetMidpoint(3, 7, v);
    EXPECT_EQ(first, 8u);
    EXPECT_EQ(cache.GetMidpoint(7, 3, v), 8u);
    ASSERT_EQ(v.GetCount(), 9u);
    // Vertices 3 and 7 are (3, 1, 0) and (7, 1, 0). Their sum is scaled to length 1, not halved,
    // which puts the midpoint on the unit sphere.
    const qCVec3 sum(10, 2, 0);
    ExpectVec3Eq(sum / sum.GetNorm(), v[8]);
    // Vertex 8 is the midpoint just added; it can serve as an end point at once.
    EXPECT_EQ(cache.GetMidpoint(3, 8, v), 9u);

    // Indices past the vertices are refused, not read.
    EXPECT_EQ(cache.GetMidpoint(3, 10, v), qCSphereMidpointCache::kInvalidIndex);
    EXPECT_EQ(cache.GetMidpoint(100, 1, v), qCSphereMidpointCache::kInvalidIndex);
    EXPECT_EQ(v.GetCount(), 10u);
}

TEST(Sphere, BuildIcosphere)
{
    struct Case
    {
        u32 levels;
        u32 vertices;
        u32 triangles;
    };
    // Each level adds one vertex per edge and turns each triangle into four: 12 + 30 = 42 vertices
    // and 80 triangles, then 42 + 120 = 162 and 320.
    for (const Case& c : {Case{0, 12, 20}, Case{1, 42, 80}, Case{2, 162, 320}, Case{3, 642, 1280}})
    {
        qCTVector<qCVec3> v;
        qCTVector<qSTriangle> t;
        BuildIcosphere(c.levels, v, t);
        EXPECT_EQ(v.GetCount(), c.vertices) << c.levels;
        EXPECT_EQ(t.GetCount(), c.triangles) << c.levels;
        ExpectClosedUnitMesh(v, t);
        for (u32 i = 0; i < 12; ++i)
            ExpectVec3Eq(GetIcosahedronVertices().m_pEntries[i], v[i]);
        if (c.levels == 1)
        {
            // (0, 11, 5) becomes its centre triangle in place, and its corners are appended.
            const u32 expected[4][3] = {{12, 13, 14}, {0, 12, 14}, {11, 13, 12}, {5, 14, 13}};
            // The mesh starts with 20 triangles, so the first three appended ones are at 20 to 22.
            // Vertices 12, 13 and 14 are the midpoints of 0-11, 11-5 and 5-0.
            const u32 at[4] = {0, 20, 21, 22};
            for (u32 k = 0; k < 4; ++k)
                for (u32 j = 0; j < 3; ++j)
                    EXPECT_EQ(t[at[k]].m_auIndex[j], expected[k][j]) << k;
        }
    }

    // Appending to non-empty vectors offsets the indices and leaves earlier triangles alone.
    qCTVector<qCVec3> v;
    qCTVector<qSTriangle> t;
    v.Append(qCVec3(9, 9, 9));
    // This triangle has no area and would fail the mesh check, so only the triangles after it are
    // copied and checked, with base 1.
    t.Append(qSTriangle{{0, 0, 0}});
    BuildIcosphere(1, v, t);
    EXPECT_EQ(v.GetCount(), 43u);
    ASSERT_EQ(t.GetCount(), 81u);
    EXPECT_EQ(t[0].m_auIndex[2], 0u);
    qCTVector<qSTriangle> appended;
    for (u32 i = 1; i < t.GetCount(); ++i)
        appended.Append(t[i]);
    ExpectClosedUnitMesh(v, appended, 1);
}
