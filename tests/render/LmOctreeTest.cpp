/*
 * Checks segment queries against an octree of triangles, from the bottom up: the precomputed data
 * of one triangle, the segment tests against a triangle and a box, the way nodes split and share
 * triangles, and finally a whole ray caster. A ray is set up from two end points and a source id,
 * and a successful triangle test writes the hit into it. Queries answer the first hit in walking
 * order rather than the nearest, so the last test compares the caster with a plain recursive walk
 * over the same tree.
 */
#include "render/LmOctree.h"

#include "maths/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const qCVec3 kOctreeUp(0, 0, 1);

// The unit right triangle in the z = 0 plane, facing +z: barycentric (beta, gamma) = (x, y).
qSLmTriangle LmUnitTriangle()
{
    qSLmTriangle t;
    t.Setup(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0), kOctreeUp, kOctreeUp, kOctreeUp);
    return t;
}

qSLmTriangle LmTriangleAt(const qCVec3& a, const qCVec3& b, const qCVec3& c)
{
    // The cross product is not normalised and serves as all three vertex normals. Collinear
    // corners make it zero, which the degenerate case below relies on.
    const qCVec3 n = (b - a).Cross(c - a);
    qSLmTriangle t;
    t.Setup(a, b, c, n, n, n);
    return t;
}

// The first hit a plain walk finds: children in order, each leaf's triangles in order.
const qSLmTriangle* LmScanFirstHit(const qCLmOctreeNode& node, qSLmRay& ray)
{
    // A missed box prunes the whole subtree. On a hit the ray keeps the record written by the
    // triangle test, so the caller can compare coordinates as well as the pointer.
    if (!LmIntersectBox(ray, node.GetBox()))
        return nullptr;
    // A split node hands its triangles down and keeps none, so the children alone decide the
    // answer.
    if (node.GetChildren())
    {
        for (u32 i = 0; i < 8; ++i)
            if (const qSLmTriangle* t = LmScanFirstHit(node.GetChildren()[i], ray))
                return t;
        return nullptr;
    }
    for (const qSLmTriangle& t : node.GetTriangles())
        if (LmIntersectTriangle(ray, t))
            return &t;
    return nullptr;
}

f32 LmRandomIn(u32& state, f32 lo, f32 hi)
{
    return lo + (hi - lo) * RandomUnit(state);
}
} // namespace

TEST(LmOctree, TriangleSetupFixesPlaneAxesAndInverse)
{
    qSLmTriangle t;
    // The vertex normals passed here point along z, yet the plane expected below faces -y: it
    // comes from the corners, (2, 0, 0) x (0, 0, 4) = (0, -8, 0), scaled to unit length.
    t.Setup(qCVec3(1, 2, 3), qCVec3(3, 2, 3), qCVec3(1, 2, 7), kOctreeUp, kOctreeUp, kOctreeUp);
    // Normal (0, -1, 0): dominant y, projection on z and x.
    EXPECT_FLOAT_EQ(t.m_afPlane[1], -1.0f);
    // The fourth plane value is normal . corner, here -1 * 2 = -2, not its negation.
    EXPECT_FLOAT_EQ(t.m_afPlane[3], -2.0f);
    EXPECT_EQ(t.m_uAxisU, 2u);
    EXPECT_EQ(t.m_uAxisV, 0u);
    EXPECT_FLOAT_EQ(t.m_afOrigin[0], 3.0f);
    EXPECT_FLOAT_EQ(t.m_afOrigin[1], 1.0f);
    const f32 box[6] = {1, 2, 3, 3, 2, 7};
    for (u32 k = 0; k < 6; ++k)
        EXPECT_EQ(t.m_afBox[k], box[k]) << k;
    // e1 = (0, 2) and e2 = (4, 0) in (z, x): det = -8.
    EXPECT_FLOAT_EQ(t.m_afBarycentric[0], 0.0f);
    // The entries are edge components over det: 4 / -8 = -0.5 from e2 along z, and below it 2 / -8
    // = -0.25 from e1 along x.
    EXPECT_FLOAT_EQ(t.m_afBarycentric[1], -0.5f);
    EXPECT_FLOAT_EQ(t.m_afBarycentric[2], -0.25f);
    EXPECT_FLOAT_EQ(t.m_afBarycentric[3], 0.0f);
}

TEST(LmOctree, SegmentTriangleCases)
{
    const qSLmTriangle t = LmUnitTriangle();
    struct SCase
    {
        const char* m_pName;
        qCVec3 m_v3Start, m_v3End;
        bool m_bHit;
    };
    // A hit needs a start in front of the plane and an end behind it by more than the tolerance.
    // The edges are not alike: beta = 0 and gamma = 0 are outside, beta + gamma = 1 is inside.
    const SCase cases[] = {
        {"through the front", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, true},
        {"slanted through the front", {0, 0, 2}, {0.5f, 0.5f, -2}, true},
        {"through the back", {0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, false},
        {"ends on the plane", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, false},
        {"ends within the tolerance", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -5e-6f}, false},
        {"starts on the plane", {0.25f, 0.25f, 0}, {0.25f, 0.25f, -1}, false},
        {"stops short", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0.5f}, false},
        {"edge beta = 0", {0, 0.5f, 1}, {0, 0.5f, -1}, false},
        {"edge gamma = 0", {0.5f, 0, 1}, {0.5f, 0, -1}, false},
        {"far edge beta + gamma = 1", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, true},
        {"beyond the far edge", {0.6f, 0.5f, 1}, {0.6f, 0.5f, -1}, false},
        {"in the plane", {-1, 0.25f, 0}, {2, 0.25f, 0}, false},
    };
    for (const SCase& c : cases)
    {
        // Each case gets a fresh ray, so a null hit triangle after a miss shows that nothing was
        // recorded.
        qSLmRay ray;
        ray.Setup(c.m_v3Start, c.m_v3End, 7);
        EXPECT_EQ(LmIntersectTriangle(ray, t), c.m_bHit) << c.m_pName;
        EXPECT_EQ(ray.m_pHitTriangle, c.m_bHit ? &t : nullptr) << c.m_pName;
        EXPECT_EQ(ray.m_uSourceId, 7u);
    }
    qSLmRay ray;
    // The segment crosses z = 0 halfway, at (0.2, 0.3), and on the unit triangle x and y are the
    // hit coordinates themselves.
    ray.Setup(qCVec3(0.2f, 0.3f, 2), qCVec3(0.2f, 0.3f, -2), 0);
    ASSERT_TRUE(LmIntersectTriangle(ray, t));
    EXPECT_NEAR(ray.m_fHitU, 0.2f, 1e-6f);
    EXPECT_NEAR(ray.m_fHitV, 0.3f, 1e-6f);
    EXPECT_NEAR(ray.GetHitPoint().m_fZ, 0.0f, 1e-6f);
}

TEST(LmOctree, DegenerateTriangleAndEmptySegmentNeverHit)
{
    qSLmTriangle flat = LmTriangleAt(qCVec3(0, 0, 0), qCVec3(1, 1, 1), qCVec3(2, 2, 2));
    qSLmRay ray;
    // This segment passes through the corner (1, 1, 1), so only the missing area can make it miss.
    ray.Setup(qCVec3(1, 1, 2), qCVec3(1, 1, -2), 0);
    EXPECT_FALSE(LmIntersectTriangle(ray, flat));
    const qSLmTriangle t = LmUnitTriangle();
    ray.Setup(qCVec3(0.2f, 0.2f, 0), qCVec3(0.2f, 0.2f, 0), 0);
    EXPECT_FALSE(LmIntersectTriangle(ray, t));
    EXPECT_EQ(ray.m_fLength, 0.0f);
}

TEST(LmOctree, SegmentBoxCases)
{
    const f32 box[6] = {0, 0, 0, 1, 1, 1};
    struct SCase
    {
        const char* m_pName;
        qCVec3 m_v3Start, m_v3End;
        bool m_bHit;
    };
    // Unlike the triangle test, the box test counts touching: running along a face or ending on it
    // is a hit. A segment without length acts as a point-in-box test.
    const SCase cases[] = {
        {"through", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
        {"starts inside", {0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, true},
        {"stops before", {-2, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, false},
        {"starts after", {2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, false},
        {"along a face", {-1, 0, 0.5f}, {2, 0, 0.5f}, true},
        {"beside a face", {-1, -0.01f, 0.5f}, {2, -0.01f, 0.5f}, false},
        {"diagonal miss", {-1, 1.5f, 0.5f}, {0.4f, 2.9f, 0.5f}, false},
        {"touches at the end", {-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, true},
        {"no length, inside", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"no length, outside", {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, false},
    };
    for (const SCase& c : cases)
    {
        qSLmRay ray;
        ray.Setup(c.m_v3Start, c.m_v3End, 0);
        EXPECT_EQ(LmIntersectBox(ray, box), c.m_bHit) << c.m_pName;
    }
}

TEST(LmOctree, HitNormalBlendsVertexNormals)
{
    qSLmTriangle t;
    t.Setup(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 1), qCVec3(1, 0, 0), qCVec3(0, 1, 0));
    qSLmRay ray;
    ray.Setup(qCVec3(0.5f, 0.25f, 1), qCVec3(0.5f, 0.25f, -1), 0);
    ASSERT_TRUE(LmIntersectTriangle(ray, t));
    qCVec3 n;
    // The blend is (0.5, 0.25, 0.25). The vector comes back normalised, while the return value is
    // the length before that, about 0.612.
    const f32 len = ray.GetHitNormal(n);
    // Weights 0.25, 0.5, 0.25.
    EXPECT_NEAR(len, std::sqrt(0.25f * 0.25f * 2 + 0.25f), 1e-6f);
    EXPECT_NEAR(n.m_fX, 0.5f / len, 1e-6f);
    EXPECT_NEAR(n.m_fY, 0.25f / len, 1e-6f);
    EXPECT_NEAR(n.m_fZ, 0.25f / len, 1e-6f);
    // A ray without a hit answers length 0, which callers can use to tell that there is no normal.
    qSLmRay none;
    EXPECT_EQ(none.GetHitNormal(n), 0.0f);
}

TEST(LmOctree, RootSplitsOnceAndOctantsKeepTheirTriangles)
{
    // Two small triangles near the low corner and one far away at the high corner: the root's box
    // spans them, octant 0 holds the first two, octant 7 the last, the other six stay empty.
    qCTVector<qSLmTriangle> triangles;
    triangles.Append(LmTriangleAt(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0)));
    triangles.Append(LmTriangleAt(qCVec3(0, 0, 1), qCVec3(1, 0, 1), qCVec3(0, 1, 1)));
    triangles.Append(LmTriangleAt(qCVec3(9, 9, 10), qCVec3(10, 9, 10), qCVec3(9, 10, 10)));
    qCLmOctreeNode root;
    // With no box given, the root takes the bounds of its triangles, here 0 to 10 on each axis, so
    // the split planes lie at 5.
    root.Build(triangles, nullptr);
    ASSERT_NE(root.GetChildren(), nullptr);
    EXPECT_TRUE(root.GetTriangles().IsEmpty());
    const f32 box[6] = {0, 0, 0, 10, 10, 10};
    for (u32 k = 0; k < 6; ++k)
        EXPECT_EQ(root.GetBox()[k], box[k]);
    for (u32 i = 0; i < 8; ++i)
    {
        const qCLmOctreeNode& child = root.GetChildren()[i];
        EXPECT_EQ(child.GetChildren(), nullptr) << i; // two levels
        EXPECT_EQ(child.GetTriangles().GetCount(), i == 0 ? 2u : (i == 7 ? 1u : 0u)) << i;
        // Octant index 4 ix + 2 iy + iz.
        EXPECT_EQ(child.GetBox()[0], (i & 4) ? 5.0f : 0.0f) << i;
        EXPECT_EQ(child.GetBox()[1], (i & 2) ? 5.0f : 0.0f) << i;
        EXPECT_EQ(child.GetBox()[2], (i & 1) ? 5.0f : 0.0f) << i;
    }
    qSLmRay ray;
    // Going down from z = 5 the segment meets the triangle at z = 1 first, but the one at z = 0
    // was appended earlier and leads the leaf.
    ray.Setup(qCVec3(0.2f, 0.2f, 5), qCVec3(0.2f, 0.2f, -1), 0);
    ASSERT_TRUE(root.Intersect(ray));
    // The first triangle in the leaf's order answers, not the nearest.
    EXPECT_EQ(ray.m_pHitTriangle, &root.GetChildren()[0].GetTriangles()[0]);
    // This segment stays inside octant 7 but ends below its triangle at z = 10, so reaching a
    // filled leaf is not yet a hit.
    ray.Setup(qCVec3(7, 7, 7), qCVec3(8, 8, 8), 0);
    EXPECT_FALSE(root.Intersect(ray));

    // A triangle lying across the split planes goes to every octant it touches.
    triangles.Append(LmTriangleAt(qCVec3(4, 4, 4), qCVec3(6, 4, 4), qCVec3(4, 6, 6)));
    // Building again replaces the old tree. The new triangle lies in the plane y = z and meets
    // octant 7 only at the point (5, 5, 5), yet it counts there too: 3 single entries plus 8
    // copies.
    root.Build(triangles, nullptr);
    u32 copies = 0;
    for (u32 i = 0; i < 8; ++i)
        copies += root.GetChildren()[i].GetTriangles().GetCount();
    EXPECT_EQ(copies, 3u + 8u);

    qCLmOctreeNode empty;
    empty.Build(qCTVector<qSLmTriangle>(), nullptr);
    EXPECT_EQ(empty.GetChildren(), nullptr);
    EXPECT_FALSE(empty.Intersect(ray));
}

TEST(LmOctree, GivenBoxSplitsWhileTrianglesSpreadFarBeyondIt)
{
    // A triangle far larger than the box keeps asking for a split at every level: the depth is
    // bounded and queries still find it.
    qCTVector<qSLmTriangle> triangles;
    triangles.Append(LmTriangleAt(qCVec3(-100, -100, 0.5f), qCVec3(100, -100, 0.5f), qCVec3(0, 100, 0.5f)));
    const f32 box[6] = {0, 0, 0, 1, 1, 1};
    qCLmOctreeNode node;
    node.Build(triangles, box);
    u32 depth = 0;
    // Follows the first child only, so this is the depth at the box's low corner.
    for (const qCLmOctreeNode* n = &node; n->GetChildren(); n = &n->GetChildren()[0])
        ++depth;
    EXPECT_GE(depth, 1u);
    EXPECT_LE(depth, 4u);
    qSLmRay ray;
    ray.Setup(qCVec3(0.3f, 0.3f, 1), qCVec3(0.3f, 0.3f, 0), 0);
    EXPECT_TRUE(node.Intersect(ray));
    // A box the triangles stay close to is not split.
    const f32 wide[6] = {-100, -100, 0, 100, 100, 1};
    // The same node is built again with a box that spans the triangle in x and y; it must drop its
    // children and hold the triangle itself.
    node.Build(triangles, wide);
    EXPECT_EQ(node.GetChildren(), nullptr);
    EXPECT_EQ(node.GetTriangles().GetCount(), 1u);
}

TEST(LmOctree, IndexedLeavesAnswerAsAPlainScan)
{
    // A soup dense enough that every leaf is indexed; each query must name the same triangle as a
    // walk of the leaves in order.
    u32 state = 12345;
    qCTVector<qSLmTriangle> triangles;
    for (u32 i = 0; i < 3000; ++i)
    {
        // The order in which constructor arguments are evaluated is unspecified in C++, so the
        // soup may differ between compilers despite the fixed seed. The checks below compare two
        // walks over the same data and do not depend on exact points.
        const qCVec3 c(LmRandomIn(state, 0, 10), LmRandomIn(state, 0, 10), LmRandomIn(state, 0, 10));
        const qCVec3 a = c + qCVec3(LmRandomIn(state, -1, 1), LmRandomIn(state, -1, 1), LmRandomIn(state, -1, 1));
        const qCVec3 b = c + qCVec3(LmRandomIn(state, -1, 1), LmRandomIn(state, -1, 1), LmRandomIn(state, -1, 1));
        triangles.Append(LmTriangleAt(c, a, b));
    }
    qCLmOctreeRayCaster caster;
    caster.Build(triangles);
    u32 hits = 0;
    for (u32 i = 0; i < 3000; ++i)
    {
        const qCVec3 s(LmRandomIn(state, -1, 11), LmRandomIn(state, -1, 11), LmRandomIn(state, -1, 11));
        const f32 reach = i % 2 ? 1.0f : 12.0f; // short and long segments
        const qCVec3 e = s + qCVec3(LmRandomIn(state, -reach, reach), LmRandomIn(state, -reach, reach),
                                    LmRandomIn(state, -reach, reach));
        // Two rays with the same ends keep the hit records of the two walks apart.
        qSLmRay scan, query;
        scan.Setup(s, e, 0);
        query.Setup(s, e, 0);
        // The scan walks the caster's own tree because the pointers are compared: a triangle
        // across several octants has a copy in each, and both walks must name the same copy.
        const qSLmTriangle* expected = LmScanFirstHit(caster.GetRoot(), scan);
        ASSERT_EQ(caster.Intersect(query), expected != nullptr) << i;
        EXPECT_EQ(query.m_pHitTriangle, expected) << i;
        if (expected)
        {
            ++hits;
            // Exact equality is intended: the same ray against the same triangle must give
            // identical coordinates.
            EXPECT_EQ(query.m_fHitU, scan.m_fHitU);
            EXPECT_EQ(query.m_fHitV, scan.m_fHitV);
        }
    }
    // The bounds make sure the comparison covers both outcomes: at least 501 hits and at least 101
    // misses among the 3000 queries.
    EXPECT_GT(hits, 500u);
    EXPECT_LT(hits, 2900u);
}
