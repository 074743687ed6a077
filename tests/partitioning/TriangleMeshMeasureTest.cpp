/*
 * Exercises the measuring and rebuilding operations of a triangle mesh: box, convexity, areas,
 * random points, attribute fills, convex hull, skinning weights and ray hits. Small meshes are
 * built from literal points and indices through two helpers, so the expected results can be worked
 * out by hand. The helpers append, so triangle indices refer to the whole mesh and not to the
 * points added last. The fixture starts the meta system once, before the suite's first test.
 */
#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshMeasure.h"

#include "maths/Box.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"
#include "render/VertexLayers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
class TriangleMeshMeasureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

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
} // namespace

TEST_F(TriangleMeshMeasureTest, BoxOfPointsEmptyAndNaN)
{
    qSTriangleMesh mesh;
    qCBox3 box;
    mesh.ComputeBox(box);
    EXPECT_EQ(box.m_v3Min, qCVec3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(box.m_v3Max, qCVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    AddPoints(mesh, {{1, 2, 3}});
    mesh.ComputeBox(box);
    EXPECT_EQ(box.m_v3Min, qCVec3(1, 2, 3));
    EXPECT_EQ(box.m_v3Max, qCVec3(1, 2, 3));
    // A NaN drops only its own component. (NAN, -4, 9) still gives y -4 and z 9, and (-1, 5, NAN)
    // gives x -1 and y 5; with the earlier (1, 2, 3) the ranges are x -1 to 1, y -4 to 5 and z 3
    // to 9.
    AddPoints(mesh, {{NAN, -4, 9}, {-1, 5, NAN}});
    mesh.ComputeBox(box);
    EXPECT_EQ(box.m_v3Min, qCVec3(-1, -4, 3));
    EXPECT_EQ(box.m_v3Max, qCVec3(1, 5, 9));
}

TEST_F(TriangleMeshMeasureTest, ConvexityOfABoxAndItsInsideOut)
{
    qSTriangleMesh box;
    box.AddBox(qCVec3(-1, -1, -1), qCVec3(1, 2, 3), qCColor::White);
    EXPECT_TRUE(box.IsConvex(false, 0.0f));
    qSTriangleMesh inside;
    inside.CopyFrom(box);
    // Swapping two indices reverses a triangle's winding and with it the normal, so the rest of
    // the box now lies in front of each face.
    for (qSTriangle& t : inside.m_vTriangles)
        std::swap(t.m_auIndex[1], t.m_auIndex[2]);
    EXPECT_FALSE(inside.IsConvex(false, 0.0f));
    EXPECT_TRUE(inside.IsConvex(false, 10.0f)); // within a tolerance larger than the box

    // A degenerate triangle: refused unless allowed.
    AddPoints(box, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // Read after the points went in, so n - 3 to n - 1 are the three coincident points, however
    // many vertices AddBox made.
    const u32 n = box.GetNbVertices();
    AddTris(box, {{n - 3, n - 2, n - 1}});
    EXPECT_FALSE(box.IsConvex(false, 0.0f));
    EXPECT_TRUE(box.IsConvex(true, 0.0f));
}

TEST_F(TriangleMeshMeasureTest, AreasAndSmallTriangleRemoval)
{
    qSTriangleMesh mesh;
    // Triangle 0 has legs 2 and 3, hence area 3; triangle 1 has legs of 0.1, hence 0.005. Triangle
    // 3 is triangle 0 wound the other way: same area, but recognisable by its indices after the
    // removal.
    AddPoints(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 0, 3}, {0, 0, 0.1f}, {0.1f, 0, 0}, {4, 4, 4}});
    // Areas 3, 0.005, 0 (degenerate), 3.
    AddTris(mesh, {{0, 1, 2}, {0, 3, 4}, {5, 5, 5}, {0, 2, 1}});
    EXPECT_FLOAT_EQ(mesh.GetTriangleArea(0), 3.0f);
    EXPECT_NEAR(mesh.GetTriangleArea(1), 0.005f, 1e-7f);
    // Without spare capacity here, the capacity of 4 checked below would not show that the call
    // trimmed the storage.
    ASSERT_GT(mesh.m_vTriangles.GetCapacity(), 4u);
    // Even the zero-area triangle survives a limit of 0, so a triangle goes only when its area is
    // strictly below the limit.
    EXPECT_EQ(mesh.RemoveSmallTriangles(0.0f), 0u);
    // The storage fits the triangles left, whether or not any went.
    EXPECT_EQ(mesh.m_vTriangles.GetCapacity(), 4u);
    EXPECT_EQ(mesh.RemoveSmallTriangles(0.01f), 2u);
    EXPECT_EQ(mesh.m_vTriangles.GetCapacity(), 2u);
    // The last triangle moved into the first removed slot, then the next-to-last was re-tested.
    ASSERT_EQ(mesh.GetNbTriangles(), 2u);
    // Slot 1 held {0, 3, 4}; a 2 here shows that it now holds {0, 2, 1}, taken from the end.
    EXPECT_EQ(mesh.m_vTriangles[1].m_auIndex[1], 2u);
    EXPECT_EQ(mesh.RemoveSmallTriangles(100.0f), 2u);
    EXPECT_EQ(mesh.GetNbTriangles(), 0u);
}

TEST_F(TriangleMeshMeasureTest, RandomPointsFollowTheProcessGenerator)
{
    qSTriangleMesh mesh;
    AddPoints(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    AddTris(mesh, {{0, 1, 2}});
    // Seeding twice with the same value lets the test draw the two fractions first and the mesh
    // draw the same pair afterwards. Another draw in between would shift the sequence.
    qSRand(7);
    const f32 r1 = qRandFraction1000();
    const f32 r2 = qRandFraction1000();
    qSRand(7);
    qCVec3 p;
    mesh.GetRandomPointOnTriangle(p, 0);
    // The corner weights are 1 - s, s * (1 - r2) and s * r2, and with these corners the last two
    // are x and y: r1 = 0.25 and r2 = 0.4 give s = 0.5 and the point (0.3, 0.2). The square root
    // spreads the points evenly over the area instead of crowding them at corner 0.
    const f32 s = std::sqrt(r1);
    EXPECT_FLOAT_EQ(p.m_fX, s * (1 - r2));
    EXPECT_FLOAT_EQ(p.m_fY, s * r2);
    for (int i = 0; i < 200; ++i)
    {
        mesh.GetRandomPointOnTriangle(p, 0);
        EXPECT_GE(p.m_fX, 0.0f);
        EXPECT_GE(p.m_fY, 0.0f);
        EXPECT_LE(p.m_fX + p.m_fY, 1.0f + 1e-6f);
    }
}

TEST_F(TriangleMeshMeasureTest, AttributeFillsAndLayerRemoval)
{
    qSTriangleMesh mesh;
    AddPoints(mesh, {{0, 0, 0}, {1, 1, 1}});
    mesh.SetAllTexCoords(qCVec2(0.25f, 0.75f));
    mesh.SetAllColors(qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    for (const qSVertex& v : mesh.m_vVertices)
    {
        EXPECT_EQ(v.m_v2TexCoord, qCVec2(0.25f, 0.75f));
        EXPECT_EQ(v.m_cColor, qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    }
    qIVertexLayer* a = mesh.GetOrAddVec3Layer("a"_qs);
    mesh.GetOrAddVec3Layer("b"_qs);
    mesh.DeleteVertexLayerByName("missing"_qs);
    EXPECT_EQ(mesh.m_vLayers.GetCount(), 2u);
    mesh.DeleteVertexLayer(a);
    ASSERT_EQ(mesh.m_vLayers.GetCount(), 1u);
    EXPECT_EQ(mesh.m_vLayers[0]->GetName(), "b"_qs);
    mesh.DeleteVertexLayerByName("b"_qs);
    EXPECT_EQ(mesh.m_vLayers.GetCount(), 0u);
}

TEST_F(TriangleMeshMeasureTest, ConvexHullReplacesTheMesh)
{
    qSTriangleMesh target;
    AddPoints(target, {{9, 9, 9}});
    target.GetOrAddVec3Layer("tangent"_qs);
    qSTriangleMesh three;
    AddPoints(three, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Three points span no volume, so there is no hull to build and the target keeps its single
    // vertex.
    target.SetConvexHullOf(three);
    EXPECT_EQ(target.GetNbVertices(), 1u);

    qSTriangleMesh corners;
    // Bits 0, 1 and 2 of i pick the x, y and z end of a 1 x 2 x 3 box: i = 5 gives (1, 0, 3).
    for (u32 i = 0; i < 8; ++i)
        AddPoints(corners, {{f32(i & 1), f32((i >> 1) & 1) * 2, f32((i >> 2) & 1) * 3}});
    AddPoints(corners, {{0.5f, 1, 1.5f}}); // an inside point is dropped
    target.SetConvexHullOf(corners);
    EXPECT_EQ(target.GetNbVertices(), 8u);
    EXPECT_EQ(target.GetNbTriangles(), 12u);
    EXPECT_TRUE(target.IsConsistent());
    // The hull comes with the builder's winding flipped: every face turned the same way, so one
    // of the two windings passes the convexity test.
    qSTriangleMesh reversed;
    reversed.CopyFrom(target);
    for (qSTriangle& t : reversed.m_vTriangles)
        std::swap(t.m_auIndex[1], t.m_auIndex[2]);
    EXPECT_NE(target.IsConvex(false, 1e-5f), reversed.IsConvex(false, 1e-5f));
    for (const qSVertex& v : target.m_vVertices)
    {
        EXPECT_EQ(v.m_v3Normal, qCVec3(0, 0, 0));
        EXPECT_EQ(v.m_cColor, qCColor(0, 0, 0, 0));
    }
}

TEST_F(TriangleMeshMeasureTest, SkinningWeightsFromBonePositions)
{
    qSTriangleMesh mesh;
    AddPoints(mesh, {{1, 0, 0}, {0, 0, 0}, {NAN, 0, 0}});
    qCTVector<qCVec3> bones;
    bones.Append(qCVec3(0, 0, 0));
    bones.Append(qCVec3(3, 0, 0));
    bones.Append(qCVec3(10, 0, 0));
    mesh.ComputeSkinningWeights(bones, 1.0f, 2);
    const auto* skin = dynamic_cast<qCSkinning8VertexLayer*>(mesh.FindSkinningLayer());
    ASSERT_NE(skin, nullptr);
    // Distances 1 and 2: weights 1 and 0.5, normalised to 2/3 and 1/3; unused slots bone 0, weight 0.
    const qSSkinningWeights8& w = skin->m_vData[0];
    EXPECT_EQ(w.m_auBones[0], 0);
    EXPECT_EQ(w.m_auBones[1], 1);
    EXPECT_FLOAT_EQ(w.m_afWeights[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(w.m_afWeights[1], 1.0f / 3.0f);
    EXPECT_EQ(w.m_auBones[2], 0);
    EXPECT_EQ(w.m_afWeights[2], 0.0f);
    // On a bone point: that bone alone.
    const qSSkinningWeights8& on = skin->m_vData[1];
    EXPECT_EQ(on.m_auBones[0], 0);
    EXPECT_EQ(on.m_afWeights[0], 1.0f);
    EXPECT_EQ(on.m_afWeights[1], 0.0f);

    // More influences than bones, and no bones: no read past the list.
    mesh.ComputeSkinningWeights(bones, 2.0f, 4);
    // skin is still the pointer found before the recomputation, so this relies on the weights
    // being refilled in the same layer.
    EXPECT_EQ(skin->m_vData[0].m_afWeights[3], 0.0f);
    mesh.ComputeSkinningWeights(qCTVector<qCVec3>(), 1.0f, 4);
    EXPECT_EQ(skin->m_vData[0].m_afWeights[0], 0.0f);
}

TEST_F(TriangleMeshMeasureTest, RayTriangleResults)
{
    const qCVec3 a(0, 0, 0), b(1, 0, 0), c(0, 0, 1);
    struct SCase
    {
        const char* m_pName;
        qCVec3 m_v3Origin, m_v3Through;
        int m_iResult;
        f32 m_fT;
    };
    // t counts steps from the origin to the through point: from y = 2 through y = 1, the plane y =
    // 0 is reached after 2 steps. The triangle behind would need t = -1 and so counts as a miss.
    const SCase cases[] = {
        {"straight down", {0.25f, 2, 0.25f}, {0.25f, 1, 0.25f}, 1, 2.0f},
        {"at corner B", {1, 1, 0}, {1, 0, 0}, 1, 1.0f},
        {"triangle behind", {0.25f, -1, 0.25f}, {0.25f, -2, 0.25f}, 0, 0.0f},
        {"outside", {2, 1, 2}, {2, 0, 2}, 0, 0.0f},
        {"just outside, within 0.01", {-0.005f, 1, 0.5f}, {-0.005f, 0, 0.5f}, 1, 1.0f},
        {"in the plane", {-1, 0, 0.2f}, {2, 0, 0.2f}, 2, 0.0f},
        {"parallel above", {-1, 1, 0.2f}, {2, 1, 0.2f}, 0, 0.0f},
    };
    for (const SCase& k : cases)
    {
        SCOPED_TRACE(k.m_pName);
        // -5 is a marker: t may be written only for result 1, so after results 0 and 2 the marker
        // must still be there.
        f32 t = -5.0f;
        EXPECT_EQ(IntersectRayTriangle(k.m_v3Origin, k.m_v3Through, a, b, c, t), k.m_iResult);
        EXPECT_FLOAT_EQ(t, k.m_iResult == 1 ? k.m_fT : -5.0f);
    }
    f32 t = 0;
    // Naming corner b twice leaves a segment without a normal; the result -1 keeps that apart from
    // a plain miss.
    EXPECT_EQ(IntersectRayTriangle({0, 1, 0}, {0, 0, 0}, a, b, b, t), -1);
}
