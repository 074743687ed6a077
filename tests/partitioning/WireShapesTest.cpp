/*
 * Checks the line lists built for wire shapes, first by the number of segments and then by chosen
 * points. The builders append vertices in pairs, so segment n sits at vertices 2n and 2n + 1, and
 * the vertex numbers used in the tests follow from the order in which a builder emits its
 * segments. Changing that order breaks the tests even when the drawing looks the same. Small
 * helper functions supply the shapes and draw parameters with an identity transform, so expected
 * points are in the shape's own space unless a test changes the matrix.
 */
#include "maths/ImRenderer.h"

#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Compares with a tolerance because points that come from sines, cosines or scaled offsets are not
// exact. Points that are merely copied or shifted by whole numbers are compared exactly instead.
void ExpectNear(const qCVec3& a, const qCVec3& b, f32 eps = 1e-5f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, eps);
    EXPECT_NEAR(a.m_fY, b.m_fY, eps);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, eps);
}

qSImDrawParams Params(const qCColor& colour = qCColor(0.5f, 0.25f, 1.0f, 1.0f))
{
    qSImDrawParams p = qSImDrawParams::GetDefault();
    p.m_oColor = colour;
    p.m_m4Transform = qCMatrix4::Identity;
    return p;
}

qSImCylinder Cylinder(u32 segments, u32 rings, bool capped)
{
    qSImCylinder c;
    c.m_fRadius = 1.0f;
    c.m_fTop = 2.0f;
    c.m_fBottom = -1.0f;
    c.m_bCapped = capped;
    c.m_uSegments = segments; // set directly: data may hold any count
    c.m_uRings = rings;
    return c;
}

// Radius 1 around an axis from y = -1 to 1, which puts the poles at y = -2 and 2.
qSImRoundShape Capsule(u32 segments, u32 rings)
{
    qSImRoundShape c(1.0f, 1.0f, -1.0f);
    c.m_uSegments = segments;
    c.m_uRings = rings;
    return c;
}

qSImSphere Sphere(u32 segments, u32 rings)
{
    return qSImSphere(qCVec3(), 2.0f, 4.0f, segments, rings);
}
} // namespace

TEST(WireShapes, SegmentCountsPerBuilder)
{
    const qCVec3 pts[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    qSTriangleMesh mesh;
    mesh.AddBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1), qCColor::White);
    struct SCase
    {
        const char* m_pName;
        std::function<void(qSImLineList&)> m_fnBuild;
        // Counted in lines, not vertices: the list grows by twice this number.
        u32 m_uSegments;
    };
    // With s segments and r rings after clamping, a cylinder has s * (r + 2) lines, or s * (r + 4)
    // with caps: 8 x 3 capped gives 8 * 7. A capsule has s * (r + 2q + 2), where q is a quarter of
    // s rounded down but at least 1: 16 x 4 gives q = 4 and 16 * 14. A sphere has s meridians of r
    // lines and r - 1 parallels of s lines: 16 x 8 gives 16 * 15. A mesh gives three lines per
    // triangle, so an edge shared by two triangles counts twice.
    const SCase cases[] = {
        {"circle 12", [](qSImLineList& l) { l.AddCircle({}, 1, {1, 0, 0}, {0, 0, 1}, qCColor::White, 12); }, 12},
        {"circle 0", [](qSImLineList& l) { l.AddCircle({}, 1, {1, 0, 0}, {0, 0, 1}, qCColor::White, 0); }, 0},
        {"quad outline", [](qSImLineList& l) { l.AddQuadOutline(qSImQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}), Params()); }, 4},
        {"polyline 4", [&](qSImLineList& l) { l.AddPolyline({4, pts}, qCColor::White); }, 3},
        {"polyline 1", [&](qSImLineList& l) { l.AddPolyline({1, pts}, qCColor::White); }, 0},
        {"cylinder 8x3 capped", [](qSImLineList& l) { l.AddWireCylinder(Cylinder(8, 3, true), Params()); }, 8 * 7},
        {"cylinder 8x1 open", [](qSImLineList& l) { l.AddWireCylinder(Cylinder(8, 1, false), Params()); }, 8 * 3},
        {"cylinder 100 segments kept to 64", [](qSImLineList& l) { l.AddWireCylinder(Cylinder(100, 1, false), Params()); }, 64 * 3},
        {"cylinder 0 rings", [](qSImLineList& l) { l.AddWireCylinder(Cylinder(4, 0, false), Params()); }, 4 * 3},
        {"capsule 16x4", [](qSImLineList& l) { l.AddWireCapsule(Capsule(16, 4), Params()); }, 16 * (4 + 8 + 2)},
        {"capsule 5x1 (q 1)", [](qSImLineList& l) { l.AddWireCapsule(Capsule(5, 1), Params()); }, 5 * (1 + 2 + 2)},
        {"capsule 0x0 clamps to 3x1", [](qSImLineList& l) { l.AddWireCapsule(Capsule(0, 0), Params()); }, 3 * (1 + 2 + 2)},
        {"capsule 200x99 clamps to 64x32", [](qSImLineList& l) { l.AddWireCapsule(Capsule(200, 99), Params()); }, 64 * (32 + 32 + 2)},
        {"sphere 16x8", [](qSImLineList& l) { l.AddWireSphere(Sphere(16, 8), Params()); }, 16 * 15},
        {"sphere 1x1 clamps to 3x3", [](qSImLineList& l) { l.AddWireSphere(Sphere(1, 1), Params()); }, 3 * 5},
        {"sphere 99x99 clamps to 64x32", [](qSImLineList& l) { l.AddWireSphere(Sphere(99, 99), Params()); }, 64 * 63},
        {"box", [](qSImLineList& l) { l.AddWireBox(qSImBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1)), Params()); }, 12},
        {"box with corner marks", [](qSImLineList& l) { l.AddWireBox(qSImBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1), 1), Params()); }, 16},
        {"mesh wireframe", [&](qSImLineList& l) { l.AddMeshWireframe(mesh, Params()); }, 3 * mesh.GetNbTriangles()},
        {"segments", [](qSImLineList& l) { l.AddSegments(5); }, 5},
        {"segment", [](qSImLineList& l) { l.AddSegment({0, 0, 0}, {1, 1, 1}, qCColor::White); }, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qSImLineList list;
        // This marker segment must still be at the front afterwards, which shows that a builder
        // neither clears nor overwrites what the list held.
        list.AddSegment({9, 9, 9}, {9, 9, 9}, qCColor::White); // builders append
        c.m_fnBuild(list);
        EXPECT_EQ(list.m_vVertices.GetCount(), 2 + 2 * c.m_uSegments);
        EXPECT_EQ(list.m_vVertices[0].m_v3Position, qCVec3(9, 9, 9));
        // The mesh wireframe is left out because it carries over the normals and texture
        // coordinates of the mesh; the other builders leave both at zero.
        for (u32 i = 2; i < list.m_vVertices.GetCount() && c.m_uSegments && std::string(c.m_pName) != "mesh wireframe"; ++i)
        {
            EXPECT_EQ(list.m_vVertices[i].m_v3Normal, qCVec3(0, 0, 0));
            EXPECT_EQ(list.m_vVertices[i].m_v2TexCoord, qCVec2(0, 0));
        }
    }
}

TEST(WireShapes, CircleAndPolylinePoints)
{
    qSImLineList list;
    const qCColor red(1, 0, 0, 1);
    // The axes have lengths 5 and 0.5, but the points lie 2 from the centre: only their directions
    // count. The start is z = 3 + 2 = 5, and a quarter turn later x = 1 + 2 = 3.
    list.AddCircle(qCVec3(1, 2, 3), 2.0f, qCVec3(5, 0, 0), qCVec3(0, 0, 0.5f), red, 4);
    // P(theta) = centre + cos * B' + sin * A': starts on B, a quarter turn later on A.
    ExpectNear(list.m_vVertices[0].m_v3Position, qCVec3(1, 2, 5));
    ExpectNear(list.m_vVertices[1].m_v3Position, qCVec3(3, 2, 3));
    // The end of the fourth and last segment, back at the starting point, so the circle is closed.
    ExpectNear(list.m_vVertices[7].m_v3Position, qCVec3(1, 2, 5));
    EXPECT_EQ(list.m_vVertices[3].m_cColor, red);

    list.m_vVertices.Clear();
    const qCVec3 pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    qCMatrix4 shift = qCMatrix4::Identity;
    // Row 3 of the matrix holds the translation, here 10 along z.
    shift.m_af[3][2] = 10.0f;
    list.AddTransformedPolyline(shift, {3, pts}, red);
    // Three points make two segments; the middle point is stored twice, as vertices 1 and 2.
    ASSERT_EQ(list.m_vVertices.GetCount(), 4u);
    EXPECT_EQ(list.m_vVertices[1].m_v3Position, qCVec3(1, 0, 10));
    EXPECT_EQ(list.m_vVertices[2].m_v3Position, qCVec3(1, 0, 10));
    EXPECT_EQ(list.m_vVertices[3].m_v3Position, qCVec3(1, 1, 10));

    // The quad outline closes on its first corner and ignores the transform.
    list.m_vVertices.Clear();
    qSImDrawParams p = Params(red);
    p.m_m4Transform = shift;
    list.AddQuadOutline(qSImQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}), p);
    EXPECT_EQ(list.m_vVertices[6].m_v3Position, qCVec3(0, 1, 0));
    EXPECT_EQ(list.m_vVertices[7].m_v3Position, qCVec3(0, 0, 0));
}

TEST(WireShapes, BoxEdgesAndCornerMarks)
{
    qSImLineList list;
    qSImDrawParams p = Params();
    p.m_m4Transform.m_af[3][0] = 100.0f; // transformed corners
    // The three sides differ in length so that mixed-up axes would show. In the corner names the
    // digits stand for x, y and z, with 0 for the minimum and 1 for the maximum.
    list.AddWireBox(qSImBox(qCVec3(0, 0, 0), qCVec3(1, 2, 3)), p);
    ExpectNear(list.m_vVertices[0].m_v3Position, qCVec3(100, 0, 0)); // C000
    ExpectNear(list.m_vVertices[1].m_v3Position, qCVec3(100, 0, 3)); // C001
    ExpectNear(list.m_vVertices[3].m_v3Position, qCVec3(101, 0, 3)); // C101
    ExpectNear(list.m_vVertices[23].m_v3Position, qCVec3(101, 2, 0)); // last edge ends at C110

    list.m_vVertices.Clear();
    // Marks take four vertices per corner, so the second corner starts at 4 and the eighth at 28.
    // They reach 0.2 inwards on sides of length 1, 2 and 3 alike, so their size does not follow
    // the side.
    list.AddWireBox(qSImBox(qCVec3(0, 0, 0), qCVec3(1, 2, 3), 1), p);
    // Corner C100: itself, then inwards along x; inwards along y, then along z.
    ExpectNear(list.m_vVertices[4].m_v3Position, qCVec3(101, 0, 0));
    ExpectNear(list.m_vVertices[5].m_v3Position, qCVec3(100.8f, 0, 0));
    ExpectNear(list.m_vVertices[6].m_v3Position, qCVec3(101, 0.2f, 0));
    ExpectNear(list.m_vVertices[7].m_v3Position, qCVec3(101, 0, 0.2f));
    // The last corner, C011.
    ExpectNear(list.m_vVertices[29].m_v3Position, qCVec3(100.2f, 2, 3));
    ExpectNear(list.m_vVertices[31].m_v3Position, qCVec3(100, 2, 2.8f));
}

TEST(WireShapes, CylinderCapsuleAndSphereGeometry)
{
    qSImLineList list;
    // One side takes six segments, or twelve vertices. Angle 0 points along z and a quarter turn
    // leads to x. Two rings add only one line between top and bottom, halfway at (2 - 1) / 2 =
    // 0.5.
    list.AddWireCylinder(Cylinder(4, 2, true), Params());
    // First side: top edge, bottom edge, vertical, one ring at height 0.5, two cap spokes.
    ExpectNear(list.m_vVertices[0].m_v3Position, qCVec3(0, 2, 1));
    ExpectNear(list.m_vVertices[1].m_v3Position, qCVec3(1, 2, 0));
    ExpectNear(list.m_vVertices[2].m_v3Position, qCVec3(0, -1, 1));
    ExpectNear(list.m_vVertices[5].m_v3Position, qCVec3(0, -1, 1));
    ExpectNear(list.m_vVertices[6].m_v3Position, qCVec3(0, 0.5f, 1));
    ExpectNear(list.m_vVertices[8].m_v3Position, qCVec3(0, 2, 0));
    ExpectNear(list.m_vVertices[9].m_v3Position, qCVec3(0, 2, 1));
    ExpectNear(list.m_vVertices[10].m_v3Position, qCVec3(0, -1, 0));

    list.m_vVertices.Clear();
    list.AddWireCapsule(Capsule(8, 1), Params());
    // Per side: 3 cylinder segments, then q = 2 arcs: (A0, A1), (B'0, B'1), then to the poles.
    ExpectNear(list.m_vVertices[6].m_v3Position, qCVec3(0, 1, 1)); // A0 on the top ring
    // With 8 segments a quarter circle is split in two, so the first arc step ends at 45 degrees:
    // h out from the axis and h beyond the end of the cylinder part.
    const f32 h = std::sqrt(0.5f);
    ExpectNear(list.m_vVertices[7].m_v3Position, qCVec3(0, 1 + h, h));
    ExpectNear(list.m_vVertices[9].m_v3Position, qCVec3(0, -1 - h, h));
    ExpectNear(list.m_vVertices[11].m_v3Position, qCVec3(0, 2, 0)); // top pole
    ExpectNear(list.m_vVertices[13].m_v3Position, qCVec3(0, -2, 0));

    list.m_vVertices.Clear();
    list.AddWireSphere(Sphere(4, 4), Params());
    // Meridian 0 from the south pole upwards, then the parallels.
    ExpectNear(list.m_vVertices[0].m_v3Position, qCVec3(0, -2, 0));
    ExpectNear(list.m_vVertices[7].m_v3Position, qCVec3(0, 2, 0));
    // Four meridians of four segments, two vertices each, come before the parallels, which
    // therefore start at vertex 32.
    const u32 parallels = 2 * 4 * 4;
    // The lowest parallel lies 45 degrees below the equator, so its height and radius are both 2h.
    // It starts on x and turns towards z, unlike the cylinder's rings, which start on z.
    ExpectNear(list.m_vVertices[parallels].m_v3Position, qCVec3(2 * h, -2 * h, 0));
    ExpectNear(list.m_vVertices[parallels + 1].m_v3Position, qCVec3(0, -2 * h, 2 * h));
}

TEST(WireShapes, MeshWireframeCopiesTransformedTintedVertices)
{
    EnsureMetaStarted();
    qSTriangleMesh mesh;
    qSVertex* v = mesh.AddVertices(3);
    for (u32 i = 0; i < 3; ++i)
    {
        v[i].m_v3Position = qCVec3(f32(i), 0, 0);
        v[i].m_v3Normal = qCVec3(0, 1, 0);
        v[i].m_v2TexCoord = qCVec2(f32(i), 0.5f);
        v[i].m_cColor = qCColor(1, 0.5f, 1, 1);
    }
    *mesh.AddTriangles(1) = qSTriangle{{0, 1, 2}};
    qSImDrawParams p = Params(qCColor(0.5f, 0.5f, 0, 1));
    p.m_m4Transform = qCMatrix4::Identity;
    p.m_m4Transform.m_af[3][1] = 4.0f;
    // Positions become y = 0 * 2 + 4 = 4. The normal gets the scale but not the translation and is
    // not normalised again, so it ends with length 2.
    p.m_m4Transform.m_af[1][1] = 2.0f; // a scaled y axis, applied to the normal too
    qSImLineList list;
    list.AddMeshWireframe(mesh, p);
    ASSERT_EQ(list.m_vVertices.GetCount(), 6u);
    // The three edges in winding order, the last one closing the triangle.
    const u32 expected[6] = {0, 1, 1, 2, 2, 0};
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(list.m_vVertices[i].m_v3Position, qCVec3(f32(expected[i]), 4, 0));
        EXPECT_EQ(list.m_vVertices[i].m_v3Normal, qCVec3(0, 2, 0));
        EXPECT_EQ(list.m_vVertices[i].m_v2TexCoord, qCVec2(f32(expected[i]), 0.5f));
        // Vertex colour times draw colour, channel by channel: 1 * 0.5, 0.5 * 0.5, 1 * 0 and 1 *
        // 1.
        EXPECT_EQ(list.m_vVertices[i].m_cColor, qCColor(0.5f, 0.25f, 0, 1));
    }
}
