#include "partitioning/TriangleMesh.h"

#include "maths/Box.h"
#include "meta/MetaTestSupport.h"
#include "render/VertexLayers.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
class TriangleMeshGeometryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

void ExpectNear(const qCVec3& a, const qCVec3& b, f32 eps = 1e-5f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, eps);
    EXPECT_NEAR(a.m_fY, b.m_fY, eps);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, eps);
}

void AddPoints(qSTriangleMesh& mesh, std::initializer_list<qCVec3> points)
{
    qSVertex* v = mesh.AddVertices(u32(points.size()));
    for (const qCVec3& p : points)
        (v++)->m_v3Position = p;
}

void AddTris(qSTriangleMesh& mesh, std::initializer_list<std::array<u32, 3>> tris)
{
    qSTriangle* t = mesh.AddTriangles(u32(tris.size()));
    for (const auto& tri : tris)
        *t++ = qSTriangle{{tri[0], tri[1], tri[2]}};
}

// The horizontal unit quad at y = 0, facing up (+y) unless flipped.
void MakeQuad(qSTriangleMesh& mesh, bool flipped = false, f32 y = 0.0f)
{
    const u32 base = mesh.GetNbVertices();
    AddPoints(mesh, {{0, y, 0}, {0, y, 1}, {1, y, 1}, {1, y, 0}});
    if (flipped)
        AddTris(mesh, {{base + 0, base + 2, base + 1}, {base + 2, base + 0, base + 3}});
    else
        AddTris(mesh, {{base + 0, base + 1, base + 2}, {base + 2, base + 3, base + 0}});
}

const qCVec3* Vec3Layer(const qSTriangleMesh& mesh, const char* name)
{
    const qIVertexLayer* layer = mesh.FindVertexLayer(qCTStringRef<qChar>(name));
    return layer ? static_cast<const qCVec3*>(layer->GetData()) : nullptr;
}
} // namespace

TEST_F(TriangleMeshGeometryTest, NormalsAverageFacesAndLeaveDegenerateOnesOut)
{
    qSTriangleMesh mesh;
    MakeQuad(mesh);
    // A vertex used only by a degenerate triangle ends with a zero normal.
    AddPoints(mesh, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}});
    AddTris(mesh, {{4, 5, 6}});
    mesh.m_vVertices[4].m_v3Normal = qCVec3(3, 3, 3);
    mesh.ComputeNormals();
    for (u32 i = 0; i < 4; ++i)
        ExpectNear(mesh.m_vVertices[i].m_v3Normal, qCVec3(0, 1, 0));
    ExpectNear(mesh.m_vVertices[4].m_v3Normal, qCVec3(0, 0, 0));

    // Two faces at a right angle: the shared edge gets their normalised sum.
    qSTriangleMesh corner;
    AddPoints(corner, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
    AddTris(corner, {{0, 1, 2}, {0, 3, 1}});
    corner.ComputeNormals();
    const f32 h = std::sqrt(0.5f);
    ExpectNear(corner.m_vVertices[0].m_v3Normal, qCVec3(h, h, 0));
    ExpectNear(corner.m_vVertices[2].m_v3Normal, qCVec3(0, 1, 0));

    // No triangles: normals keep their values.
    qSTriangleMesh bare;
    AddPoints(bare, {{1, 2, 3}});
    bare.m_vVertices[0].m_v3Normal = qCVec3(7, 0, 0);
    bare.ComputeNormals();
    ExpectNear(bare.m_vVertices[0].m_v3Normal, qCVec3(7, 0, 0));
}

TEST_F(TriangleMeshGeometryTest, TangentsFollowTextureAxesAndFallBackWhenFlat)
{
    qSTriangleMesh mesh;
    MakeQuad(mesh);
    for (qSVertex& v : mesh.m_vVertices)
        v.m_v2TexCoord = qCVec2(v.m_v3Position.m_fZ, v.m_v3Position.m_fX);
    mesh.ComputeTangents();
    const qCVec3* tangents = Vec3Layer(mesh, "tangent");
    const qCVec3* binormals = Vec3Layer(mesh, "binormal");
    ASSERT_TRUE(tangents && binormals);
    // T = e2 dv1 - e1 dv2 and B = e2 du1 - e1 du2: with u along z and v along x, T runs along -z
    // and B along +x (neither orthogonalised nor weighted).
    for (u32 i = 0; i < 4; ++i)
    {
        ExpectNear(tangents[i], qCVec3(0, 0, -1));
        ExpectNear(binormals[i], qCVec3(1, 0, 0));
    }

    // All texture coordinates equal: every triangle is skipped, the layers get their defaults,
    // including a layer that already held values.
    for (qSVertex& v : mesh.m_vVertices)
        v.m_v2TexCoord = qCVec2(0.5f, 0.5f);
    mesh.ComputeTangents();
    EXPECT_EQ(mesh.m_vLayers.GetCount(), 2u);
    for (u32 i = 0; i < 4; ++i)
    {
        ExpectNear(tangents[i], qCVec3(1, 0, 0));
        ExpectNear(binormals[i], qCVec3(0, 1, 0));
    }

    // An empty mesh gets no layers.
    qSTriangleMesh empty;
    empty.ComputeTangents();
    EXPECT_EQ(empty.m_vLayers.GetCount(), 0u);
}

TEST_F(TriangleMeshGeometryTest, BakedLightLitAndUnlitSides)
{
    qSTriangleMesh mesh;
    AddPoints(mesh, {{0, 0, 0}, {0, 0, 0}});
    mesh.m_vVertices[0].m_v3Normal = qCVec3(0, 1, 0);  // faces the light coming down
    mesh.m_vVertices[1].m_v3Normal = qCVec3(0, -1, 0); // turned away
    for (qSVertex& v : mesh.m_vVertices)
        v.m_cColor = qCColor(0.5f, 1.0f, 0.8f, 0.25f);
    mesh.BakeDirectionalLight(qCVec3(0.5f, 0.5f, 2.0f), qCVec3(1.0f, 2.0f, 1.0f), qCVec3(0, -1, 0));
    const qCColor& lit = mesh.m_vVertices[0].m_cColor;
    EXPECT_FLOAT_EQ(lit.m_fR, 0.75f);      // 0.5 * 1 * 1 + 0.5 * 0.5
    EXPECT_FLOAT_EQ(lit.m_fG, 1.0f);       // 2 + 0.5, clamped
    EXPECT_FLOAT_EQ(lit.m_fB, 1.0f);       // 0.8 + 1.6, clamped
    EXPECT_FLOAT_EQ(lit.m_fA, 0.25f);
    const qCColor& unlit = mesh.m_vVertices[1].m_cColor;
    EXPECT_FLOAT_EQ(unlit.m_fR, 0.25f);
    EXPECT_FLOAT_EQ(unlit.m_fB, 1.6f); // ambient alone is not clamped
}

TEST_F(TriangleMeshGeometryTest, RayTestsPerWindingAndTolerance)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bFlipped;
        qCVec3 m_v3From, m_v3Through;
        bool m_bClosest, m_bFirst, m_bFacing;
    };
    const SCase cases[] = {
        {"down onto the front", false, {0.5f, 1, 0.5f}, {0.5f, 0, 0.5f}, true, true, true},
        {"down onto the back", true, {0.5f, 1, 0.5f}, {0.5f, 0, 0.5f}, true, true, false},
        {"beyond the through point", false, {0.5f, 2, 0.5f}, {0.5f, 1, 0.5f}, true, true, true},
        {"start behind the plane", false, {0.5f, -1, 0.5f}, {0.5f, -2, 0.5f}, false, false, false},
        {"0.5 % outside an edge", false, {1.005f, 1, 0.5f}, {1.005f, 0, 0.5f}, true, true, true},
        {"5 % outside an edge", false, {1.05f, 1, 0.5f}, {1.05f, 0, 0.5f}, false, false, false},
        {"parallel to the plane", false, {0.5f, 0, -1}, {0.5f, 0, 2}, false, false, false},
        {"NaN ray", false, {NAN, 1, 0.5f}, {0.5f, 0, 0.5f}, false, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qSTriangleMesh mesh;
        MakeQuad(mesh, c.m_bFlipped);
        qCVec3 hit(9, 9, 9);
        EXPECT_EQ(mesh.RaycastClosest(c.m_v3From, c.m_v3Through, hit), c.m_bClosest);
        if (c.m_bClosest)
            ExpectNear(hit, qCVec3(c.m_v3From.m_fX, 0, 0.5f));
        else
            ExpectNear(hit, qCVec3(9, 9, 9));
        EXPECT_EQ(mesh.RaycastFirst(c.m_v3From, c.m_v3Through, hit), c.m_bFirst);
        EXPECT_EQ(mesh.RaycastFirstFacing(c.m_v3From, c.m_v3Through), c.m_bFacing);
        qCVec3 facingHit;
        if (c.m_bFacing && mesh.RaycastFirstFacing(c.m_v3From, c.m_v3Through, &facingHit))
            ExpectNear(facingHit, qCVec3(c.m_v3From.m_fX, 0, 0.5f));
    }

    // Stacked quads listed lower first: the first test stops at the lower one, the closest test
    // finds the upper one.
    qSTriangleMesh stack;
    MakeQuad(stack, false, -1.0f);
    MakeQuad(stack, false, 0.0f);
    qCVec3 hit;
    ASSERT_TRUE(stack.RaycastFirst({0.5f, 1, 0.5f}, {0.5f, 0, 0.5f}, hit));
    ExpectNear(hit, qCVec3(0.5f, -1, 0.5f));
    ASSERT_TRUE(stack.RaycastClosest({0.5f, 1, 0.5f}, {0.5f, 0, 0.5f}, hit));
    ExpectNear(hit, qCVec3(0.5f, 0, 0.5f));

    qSTriangleMesh empty;
    EXPECT_FALSE(empty.RaycastClosest({0, 1, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(empty.RaycastFirstFacing({0, 1, 0}, {0, 0, 0}));
}

TEST_F(TriangleMeshGeometryTest, GroundHeightTakesTheHighestFloor)
{
    qSTriangleMesh mesh;
    MakeQuad(mesh, false, 1.0f);
    MakeQuad(mesh, true, 3.0f); // winding does not matter
    // A wall through the query point never counts.
    AddPoints(mesh, {{0.5f, 0, 0}, {0.5f, 10, 0}, {0.5f, 0, 1}});
    AddTris(mesh, {{8, 9, 10}});
    qCVec3 out;
    // Off the diagonal: a point on an edge fails the strict side test of one winding.
    ASSERT_TRUE(mesh.GetGroundHeight(0.25f, 0.5f, qCMatrix4::Identity, out));
    ExpectNear(out, qCVec3(0.25f, 3, 0.5f));

    // The transform moves the floors: translated by 10 along y.
    qCMatrix4 lift = qCMatrix4::Identity;
    lift.m_af[3][1] = 10.0f;
    ASSERT_TRUE(mesh.GetGroundHeight(0.25f, 0.5f, lift, out));
    EXPECT_NEAR(out.m_fY, 13.0f, 1e-4f);

    // Outside every floor, and on an empty mesh: false, out.y at the lowest float.
    EXPECT_FALSE(mesh.GetGroundHeight(5, 5, qCMatrix4::Identity, out));
    EXPECT_EQ(out.m_fY, -FLT_MAX);
    qSTriangleMesh empty;
    EXPECT_FALSE(empty.GetGroundHeight(0, 0, qCMatrix4::Identity, out));
    EXPECT_EQ(out.m_fY, -FLT_MAX);
    EXPECT_FALSE(mesh.GetGroundHeight(NAN, 0.5f, qCMatrix4::Identity, out));
}

TEST_F(TriangleMeshGeometryTest, GroundHeightCountsOnlyTakenHeights)
{
    // A long thin floor: the containment test's fixed 0.01 margin reaches 0.0008 past the long
    // edge, where the vertical segment misses (weight about -0.04). That triangle gives no height,
    // and so nothing is found.
    qSTriangleMesh mesh;
    AddPoints(mesh, {{0, 2, 0}, {0, 2, 0.02f}, {10, 2, 0}});
    AddTris(mesh, {{0, 1, 2}});
    qCVec3 out;
    EXPECT_FALSE(mesh.GetGroundHeight(1.0f, -0.0008f, qCMatrix4::Identity, out));
    EXPECT_EQ(out.m_fY, -FLT_MAX);
    ASSERT_TRUE(mesh.GetGroundHeight(1.0f, 0.005f, qCMatrix4::Identity, out));
    EXPECT_NEAR(out.m_fY, 2.0f, 1e-5f);
}

TEST_F(TriangleMeshGeometryTest, EveryOperationOnBrokenMeshes)
{
    // Empty, NaN positions, degenerate triangles, a skinning name on a foreign layer: every
    // operation gives a defined result (the sanitizers watch the rest).
    auto empty = [](qSTriangleMesh&) {};
    auto nan = [](qSTriangleMesh& m)
    {
        AddPoints(m, {{NAN, 0, 0}, {0, NAN, 0}, {0, 0, NAN}, {NAN, NAN, NAN}});
        AddTris(m, {{0, 1, 2}, {1, 2, 3}});
    };
    auto degenerate = [](qSTriangleMesh& m)
    {
        AddPoints(m, {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
        AddTris(m, {{0, 1, 2}, {0, 2, 3}, {3, 3, 3}});
        m.GetOrAddVec3Layer("skinning"_qs);
        m.m_vNames.Append(qCTString<qChar>("bone"));
    };
    for (auto build : {std::function<void(qSTriangleMesh&)>(empty), std::function<void(qSTriangleMesh&)>(nan),
                       std::function<void(qSTriangleMesh&)>(degenerate)})
    {
        qSTriangleMesh mesh;
        build(mesh);
        mesh.ComputeNormals();
        mesh.ComputeTangents();
        mesh.BakeDirectionalLight(qCVec3(1, 1, 1), qCVec3(1, 1, 1), qCVec3(0, -1, 0));
        qCVec3 hit(7, 7, 7);
        EXPECT_FALSE(mesh.RaycastClosest({0.5f, 5, 0.5f}, {0.5f, 0, 0.5f}, hit));
        EXPECT_FALSE(mesh.RaycastFirst({0.5f, 5, 0.5f}, {0.5f, 0, 0.5f}, hit));
        EXPECT_FALSE(mesh.RaycastFirstFacing({0.5f, 5, 0.5f}, {0.5f, 0, 0.5f}, &hit));
        EXPECT_EQ(hit, qCVec3(7, 7, 7));
        EXPECT_FALSE(mesh.GetGroundHeight(0.5f, 0.5f, qCMatrix4::Identity, hit));
        EXPECT_FALSE(mesh.IsSkinned());
        EXPECT_FALSE(mesh.ConvertSkinning16To8());
        EXPECT_EQ(mesh.RemoveUnusedBones(), 0u);
        qCTVector<qSTriangleMesh*> parts;
        EXPECT_FALSE(mesh.SplitByBonePalette(1, parts));
        qCBox3 box;
        mesh.ComputeBox(box);
        mesh.IsConvex(true, 0.0f);
        mesh.SetConvexHullOf(mesh.GetNbVertices() ? mesh : qSTriangleMesh());
        qSTriangleMesh copy(mesh);
        EXPECT_EQ(copy.WeldVerticesDirect(), mesh.WeldVerticesHashed());
        EXPECT_TRUE(mesh.IsConsistent());
        const u32 before = mesh.GetNbTriangles(); // the hull may have replaced them
        EXPECT_LE(mesh.RemoveSmallTriangles(0.01f), before);
    }
}
