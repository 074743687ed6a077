/*
 * Checks the solid shape builders of qSTriangleMesh by vertex and triangle counts, then by
 * hand-worked positions, normals, texture coordinates and indices at chosen slots. The Add
 * builders append to what the mesh already holds and offset their indices by the vertices present,
 * while the Set builders start from an emptied mesh. Many expectations name fixed slots, so
 * reordering the vertices or triangles of a shape breaks these tests even when the surface stays
 * the same.
 */
#include "partitioning/TriangleMesh.h"

#include "maths/Cone.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class SolidShapesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Compares component by component with an absolute tolerance, for results that carry rounding from
// trigonometry or normalising. Results expected to be exact use EXPECT_EQ instead.
void ExpectNear(const qCVec3& a, const qCVec3& b, f32 eps = 1e-5f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, eps);
    EXPECT_NEAR(a.m_fY, b.m_fY, eps);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, eps);
}
} // namespace

TEST_F(SolidShapesTest, CountsAndClampedArguments)
{
    const qCColor red(1, 0, 0, 1);
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        void (*build)(qSTriangleMesh&);
        u32 vertices;
        u32 triangles;
    };
    // A sphere of s segments and r rings has s × r + 2 vertices and 2 × s × r triangles: 5 × 3
    // gives 17 and 30, and 0 × 0 is raised to 3 × 1, giving 5 and 6. A cylinder of n segments has
    // two caps of n + 2 vertices and a side of 2 × (n + 1); the counts for 100 match n = 48 and
    // those for 0 match n = 1.
    const Case cases[] = {
        {"box", [](qSTriangleMesh& m) { m.AddBox(qCVec3(0, 0, 0), qCVec3(1, 2, 3), qCColor(1, 0, 0, 1)); }, 16, 12},
        {"unit box", [](qSTriangleMesh& m) { m.AddUnitBox(); }, 16, 12},
        {"sphere 0 × 0", [](qSTriangleMesh& m) { m.AddSphere(1, 0, 0); }, 5, 6},
        {"sphere 5 × 3", [](qSTriangleMesh& m) { m.AddSphere(1, 5, 3); }, 17, 30},
        {"huge sphere clamped", [](qSTriangleMesh& m) { m.AddSphere(1, 0xFFFFFFFFu, 1); }, 4096 + 2, 2 * 4096},
        // Counts whose totals fit are built as given.
        {"sphere 5000 × 2", [](qSTriangleMesh& m) { m.AddSphere(1, 5000, 2); }, 10002, 20000},
        {"icosahedron", [](qSTriangleMesh& m) { m.AddIcosahedron(2); }, 12, 20},
        {"cylinder 100", [](qSTriangleMesh& m) { m.AddCylinder(qCCylinder(qCVec3(), 1, 1, -1), qCMatrix4(), qCColor(), 100); },
         50 + 50 + 98, 48 + 48 + 96},
        {"cylinder 0", [](qSTriangleMesh& m) { m.AddCylinder(qCCylinder(qCVec3(), 1, 1, -1), qCMatrix4(), qCColor(), 0); },
         3 + 3 + 4, 1 + 1 + 2},
        {"tube 2", [](qSTriangleMesh& m) { m.AddTube(1, 1, 2, qCColor()); }, 8, 6},
        {"cone", [](qSTriangleMesh& m) { m.AddCone(1, 0.5f); }, 17, 30},
        {"disc 6", [](qSTriangleMesh& m) { m.AddDisc(qCVec3(), qCVec3(1, 0, 0), qCVec3(0, 0, 1), 6); }, 7, 6},
        {"disc 0: the centre alone", [](qSTriangleMesh& m) { m.AddDisc(qCVec3(), qCVec3(1, 0, 0), qCVec3(0, 0, 1), 0); }, 1, 0},
    };
    (void)red;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qSTriangleMesh mesh;
        // Ten vertices come first, so a builder that numbers its indices from zero instead of from
        // its own first vertex fails the range check below.
        mesh.SetVertexCount(10);
        mesh.GetOrAddVec3Layer("tangent"_qs);
        c.build(mesh);
        EXPECT_EQ(mesh.GetNbVertices(), 10 + c.vertices);
        EXPECT_EQ(mesh.GetNbTriangles(), c.triangles);
        // Indices refer to the vertices of the same call, layers grow alike.
        for (const qSTriangle& t : mesh.m_vTriangles)
            for (u32 k = 0; k < 3; ++k)
            {
                EXPECT_GE(t.m_auIndex[k], 10u);
                EXPECT_LT(t.m_auIndex[k], 10 + c.vertices);
            }
        EXPECT_TRUE(mesh.IsConsistent());
    }

    // Tube and disc counts whose totals fit are built as given, however many.
    {
        qSTriangleMesh big;
        // A tube of n segments has 2n + 2 vertices and 2n triangles. The small case above asks for
        // 2 and gets the 8 and 6 of n = 3, so the count has a lower bound.
        big.AddTube(1, 1, 1048577, qCColor());
        EXPECT_EQ(big.GetNbVertices(), 2097156u);
        EXPECT_EQ(big.GetNbTriangles(), 2097154u);
        big.Clear();
        big.AddDisc(qCVec3(), qCVec3(1, 0, 0), qCVec3(0, 0, 1), 1048577);
        EXPECT_EQ(big.GetNbVertices(), 1048578u);
        EXPECT_EQ(big.GetNbTriangles(), 1048577u);
    }

    // Set builders empty the mesh first, names kept.
    qSTriangleMesh mesh;
    mesh.AddVertices(3);
    mesh.GetOrAddVec3Layer("tangent"_qs);
    mesh.m_vNames.Append(qCTString<qChar>("bone"_qs));
    mesh.SetSphere(1);
    // 194 = 192 + 2 and 384 = 2 × 192 fit the sphere formula with nothing left over from the three
    // earlier vertices.
    EXPECT_EQ(mesh.GetNbVertices(), 194u);
    EXPECT_EQ(mesh.GetNbTriangles(), 384u);
    // The layer itself is removed, not just resized to the new vertex count.
    EXPECT_EQ(mesh.m_vLayers.GetCount(), 0u);
    EXPECT_EQ(mesh.m_vNames.GetCount(), 1u);
    mesh.SetBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1));
    EXPECT_EQ(mesh.GetNbVertices(), 16u);
    // Without a colour argument the box comes out opaque white.
    EXPECT_EQ(mesh.m_vVertices[3].m_cColor, qCColor(1, 1, 1, 1));
    mesh.SetIcosahedron(1);
    EXPECT_EQ(mesh.GetNbVertices(), 12u);
    mesh.SetUnitBox();
    // The unit box is centred on the origin, so its highest corner lies at one half on each axis.
    EXPECT_EQ(mesh.m_vVertices[6].m_v3Position, qCVec3(0.5f, 0.5f, 0.5f));
}

TEST_F(SolidShapesTest, BoxLayout)
{
    qSTriangleMesh mesh;
    mesh.AddVertices(10);
    const qCColor red(1, 0, 0, 1);
    mesh.AddBox(qCVec3(1, 2, 3), qCVec3(2, 4, 6), red);
    const qSVertex* v = mesh.m_vVertices.GetData() + 10;
    // The box measures 1 × 2 × 3 and its texture coordinates are in those units, not scaled to 0
    // to 1. At v[2] the horizontal coordinate has run along dx and dz, 1 + 3 = 4; v[6] is the
    // corner above it, with dy = 2 as the second coordinate.
    EXPECT_EQ(v[2].m_v3Position, qCVec3(2, 2, 6));
    EXPECT_EQ(v[2].m_v2TexCoord, qCVec2(4, 0));  // dx + dz
    EXPECT_EQ(v[6].m_v2TexCoord, qCVec2(4, 2));
    EXPECT_EQ(v[10].m_v2TexCoord, qCVec2(3, 1)); // (dz, dx)
    EXPECT_EQ(v[15].m_v3Position, qCVec3(2, 4, 3));
    EXPECT_EQ(v[9].m_cColor, red);
    // The first triangle starts at the box's own vertex 8, a cap vertex: 10 + 8 = 18.
    EXPECT_EQ(mesh.m_vTriangles[0].m_auIndex[0], 18u);
    EXPECT_EQ(mesh.m_vTriangles[0].m_auIndex[1], 21u);
    EXPECT_EQ(mesh.m_vTriangles[11].m_auIndex[2], 15u);
    u32 lowest = ~0u, highest = 0;
    for (const qSTriangle& t : mesh.m_vTriangles)
        for (u32 i : t.m_auIndex)
        {
            lowest = std::min(lowest, i);
            highest = std::max(highest, i);
        }
    // The lowest and highest index are the first and last of the 16 new vertices, 10 and 10 + 15.
    EXPECT_EQ(lowest, 10u);
    EXPECT_EQ(highest, 25u);

    qSTriangleMesh flat;
    flat.AddBox(qCVec3(1, 1, 1), qCVec3(1, 1, 1), red);
    for (const qSVertex& f : flat.m_vVertices)
        EXPECT_EQ(f.m_v2TexCoord, qCVec2(0, 0));

    qSTriangleMesh moved;
    qCMatrix4 m;
    m.SetTranslation(qCVec3(10, 0, 0));
    moved.AddTransformedBox(m, qCVec3(0, 0, 0), qCVec3(1, 1, 1), red);
    EXPECT_EQ(moved.m_vVertices[6].m_v3Position, qCVec3(11, 1, 1));
    // The matrix moves the positions, while the texture coordinates still come from the box's own
    // size: (1 + 1, 1).
    EXPECT_EQ(moved.m_vVertices[6].m_v2TexCoord, qCVec2(2, 1));
}

TEST_F(SolidShapesTest, CurvedShapes)
{
    qSTriangleMesh sphere;
    qCMatrix4 m;
    m.SetTranslation(qCVec3(0, 5, 0));
    sphere.AddTransformedSphere(m, 2, 4, 1, qCColor(0, 1, 0, 1));
    // The two poles come first, at 5 + 2 and 5 - 2. The ring follows from vertex 2, starting at +x
    // and turning towards +z.
    EXPECT_EQ(sphere.m_vVertices[0].m_v3Position, qCVec3(0, 7, 0));
    EXPECT_EQ(sphere.m_vVertices[1].m_v3Position, qCVec3(0, 3, 0));
    ExpectNear(sphere.m_vVertices[2].m_v3Position, qCVec3(2, 5, 0));
    ExpectNear(sphere.m_vVertices[3].m_v3Position, qCVec3(0, 5, 2));
    EXPECT_EQ(sphere.m_vTriangles[0].m_auIndex[0], 0u); // one ring: only the pole fans
    EXPECT_EQ(sphere.m_vTriangles[0].m_auIndex[1], 3u);
    EXPECT_EQ(sphere.m_vTriangles[0].m_auIndex[2], 2u);

    qSTriangleMesh ico;
    ico.AddIcosahedron(2);
    EXPECT_EQ(ico.m_vVertices[0].m_v3Position, qCVec3(-0.525731f * 2, 0.850651f * 2, 0));
    EXPECT_EQ(ico.m_vVertices[11].m_v3Position, qCVec3(-0.850651f * 2, 0, 0.525731f * 2));
    EXPECT_EQ(ico.m_vTriangles[0].m_auIndex[1], 11u);
    EXPECT_EQ(ico.m_vTriangles[19].m_auIndex[0], 9u);

    qSTriangleMesh cylinder;
    cylinder.AddCylinder(qCCylinder(qCVec3(1, 0, 0), 2, 3, -1), qCMatrix4(), qCColor(1, 1, 1, 1), 4);
    EXPECT_EQ(cylinder.m_vVertices[0].m_v3Position, qCVec3(1, 3, 0));
    ExpectNear(cylinder.m_vVertices[1].m_v3Position, qCVec3(1, 3, 2));
    ExpectNear(cylinder.m_vVertices[2].m_v3Position, qCVec3(3, 3, 0));
    EXPECT_EQ(cylinder.m_vVertices[2].m_v2TexCoord, qCVec2(2, cylinder.m_vVertices[2].m_v2TexCoord.m_fY));
    // With 4 segments each cap takes 6 vertices, so the bottom cap starts at 6 and the side at 12.
    // Slot 2 of the top rim lies at +x, the same slot of the bottom rim at -x.
    ExpectNear(cylinder.m_vVertices[8].m_v3Position, qCVec3(-1, -1, 0)); // bottom rim mirrored
    const qSVertex& side = cylinder.m_vVertices[12 + 3];
    ExpectNear(side.m_v3Position, qCVec3(3, -1, 0));
    EXPECT_EQ(side.m_v2TexCoord.m_fX, -1.0f);

    qSTriangleMesh tube;
    tube.AddTube(1, 2, 4, qCColor(1, 1, 1, 1));
    ExpectNear(tube.m_vVertices[3].m_v3Position, qCVec3(1, 2, 0));
    ExpectNear(tube.m_vVertices[3].m_v3Normal, qCVec3(1, 0, 0));

    qSTriangleMesh cone;
    cone.AddCone(1, 0.5f);
    EXPECT_EQ(cone.m_vVertices[0].m_v3Normal, qCVec3(0, 0, -1));
    ExpectNear(cone.m_vVertices[5].m_v3Position, qCVec3(1, 0, 0.5f));
    EXPECT_EQ(cone.m_vTriangles[15].m_auIndex[1], 16u);
    EXPECT_EQ(cone.m_vTriangles[29].m_auIndex[1], 16u);

    // A normal along (1, 1, 1) falls back to the (0, 1, 0) reference: A = n × y, B = A × n.
    qSTriangleMesh disc;
    disc.AddDiscFacing(qCVec3(0, 0, 0), qCVec3(1, 1, 1), 4);
    const qCVec3 a = qCVec3(1, 1, 1).Cross(qCVec3(0, 1, 0));
    // The cross product is (-1, 0, 1) and is not normalised, so this rim vertex lies √2 from the
    // centre.
    ExpectNear(disc.m_vVertices[1].m_v3Position, a);
    // N = normalise(A × B) with B = A × n points against n here.
    ExpectNear(disc.m_vVertices[0].m_v3Normal, qCVec3(-0.57735f, -0.57735f, -0.57735f), 1e-4f);
    EXPECT_EQ(disc.m_vVertices[0].m_cColor, qCColor(0, 0, 0, 0));
    // The last triangle closes the disc by returning to rim vertex 1; no rim vertex is repeated.
    EXPECT_EQ(disc.m_vTriangles[3].m_auIndex[2], 1u);
}
