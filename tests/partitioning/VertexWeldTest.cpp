/*
 * Checks how a triangle mesh welds its vertices: which ones count as equal, how triangle indices
 * and layer entries follow a merge, and what order the comparison function gives. The small meshes
 * go through a table of three member functions, so the direct search, the hashed search and the
 * dispatching function face the same expectations. The large meshes use only the dispatching
 * function, on both sides of its size limit. In these cases the first copy of a vertex survives
 * and survivors keep their relative order, so a new index is the old one minus the number of
 * vertices removed before it.
 */
#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexWeld.h"

#include "meta/MetaTestSupport.h"
#include "render/VertexLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
class VertexWeldTest : public ::testing::Test
{
protected:
    // gtest runs this once before the first test of the suite, so the meta classes are started
    // before a test asks a mesh for its layers.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

using WeldFn = u32 (qSTriangleMesh::*)();
const std::pair<const char*, WeldFn> kVariants[] = {
    {"direct", &qSTriangleMesh::WeldVerticesDirect},
    {"hashed", &qSTriangleMesh::WeldVerticesHashed},
    {"dispatch", &qSTriangleMesh::WeldVertices},
};

qSVertex Vertex(f32 x, f32 y, f32 z)
{
    // Value-initialised so that two vertices with the same position compare equal in the other
    // attributes too. CompareVertexIndicesOrder also relies on the default alpha being above zero.
    qSVertex v{};
    v.m_v3Position = qCVec3(x, y, z);
    return v;
}
} // namespace

TEST_F(VertexWeldTest, IdentityRulesPerVariant)
{
    for (auto [name, weld] : kVariants)
    {
        SCOPED_TRACE(name);
        // 0 and 2 identical; 3 differs from 0 in alpha only; 4 and 5 hold NaN; 6 is 0 with -0 for 0;
        // 7 and 8 differ only in "uv1"; 9 and 10 only in "skinning"; 11 and 12 only in "uv2".
        qSTriangleMesh mesh;
        std::vector<qSVertex> v(13, Vertex(1, 2, 3));
        v[1] = Vertex(5, 5, 5);
        v[3].m_cColor.m_fA = 0.5f;
        v[4] = v[5] = Vertex(NAN, 0, 0);
        v[6] = Vertex(1, 2, 3);
        v[0].m_v3Normal = qCVec3(0, 0, 0);
        v[6].m_v3Normal = qCVec3(-0.0f, 0, 0);
        for (u32 i = 7; i < 13; ++i)
            v[i] = Vertex(f32(i), 0, 0);
        // From here on each pair is equal as plain vertices, so only a layer entry can keep its
        // two members apart.
        v[8] = v[7];
        v[10] = v[9];
        v[12] = v[11];
        for (const qSVertex& x : v)
            *mesh.AddVertex() = x;
        // The layer pointers are used again after the weld, so welding has to compact the layer
        // objects in place and not replace them.
        auto* uv1 = new qCVec2VertexLayer;
        uv1->SetName("uv1"_qs);
        uv1->SetCount(13);
        uv1->m_vData[8] = qCVec2(1, 0);
        mesh.AddVertexLayer(uv1);
        auto* uv2 = new qCVec2VertexLayer;
        uv2->SetName("uv2"_qs);
        uv2->SetCount(13);
        uv2->m_vData[12] = qCVec2(0, 1);
        mesh.AddVertexLayer(uv2);
        auto* skin = static_cast<qCSkinning8VertexLayer*>(mesh.GetOrAddSkinningLayer());
        skin->m_vData[10].m_auBones[1] = 3;
        // This layer holds a different value for each vertex, yet 0, 2 and 6 are still expected to
        // merge: its data takes no part in the comparison and is only carried along.
        auto* other = static_cast<qCVec3VertexLayer*>(mesh.GetOrAddVec3Layer("tangent"_qs));
        for (u32 i = 0; i < 13; ++i)
            other->m_vData[i] = qCVec3(f32(i), 0, 0);
        // Welding turns this into 0, 1, 0. The collapsed triangle stays in the list, which is why
        // the second one is still read at slot 1 below.
        mesh.AddTriangles(1)[0] = qSTriangle{{0, 1, 2}};
        mesh.AddTriangles(1)[0] = qSTriangle{{6, 12, 8}};

        EXPECT_EQ((mesh.*weld)(), 2u); // 2 into 0, 6 into 0
        EXPECT_EQ(mesh.GetNbVertices(), 11u);
        EXPECT_TRUE(mesh.IsConsistent());
        EXPECT_EQ(mesh.m_vTriangles[0].m_auIndex[2], 0u);
        // Old 12 is now 10, old 8 is now 6; their layer entries moved with them.
        EXPECT_EQ(mesh.m_vTriangles[1].m_auIndex[0], 0u);
        // Of the old vertices before 12, only 2 and 6 are removed, so 12 becomes 10.
        EXPECT_EQ(mesh.m_vTriangles[1].m_auIndex[1], 10u);
        EXPECT_EQ(mesh.m_vTriangles[1].m_auIndex[2], 6u);
        EXPECT_EQ(uv2->m_vData[10], qCVec2(0, 1));
        EXPECT_EQ(uv1->m_vData[6], qCVec2(1, 0));
        EXPECT_EQ(skin->m_vData[8].m_auBones[1], 3);
        EXPECT_EQ(other->m_vData[10].m_fX, 12.0f);
        // The vertex storage is trimmed to the 11 survivors.
        EXPECT_EQ(mesh.m_vVertices.GetCapacity(), 11u);
    }
}

TEST_F(VertexWeldTest, SmallEmptyAndFlatMeshes)
{
    for (auto [name, weld] : kVariants)
    {
        SCOPED_TRACE(name);
        qSTriangleMesh empty;
        EXPECT_EQ((empty.*weld)(), 0u);

        qSTriangleMesh three;
        *three.AddVertex() = Vertex(0, 0, 0);
        *three.AddVertex() = Vertex(1, 0, 0);
        *three.AddVertex() = Vertex(0, 0, 0);
        three.AddTriangles(1)[0] = qSTriangle{{0, 1, 2}};
        EXPECT_EQ((three.*weld)(), 1u);
        EXPECT_EQ(three.m_vTriangles[0].m_auIndex[2], 0u);

        // A flat grid (all z equal) with every point twice: the second copies merge.
        qSTriangleMesh flat;
        // Copy i + 40 merges into i, so the first 40 vertices must come out unchanged and in
        // order. The x steps are tiny and z has no extent at all.
        for (u32 pass = 0; pass < 2; ++pass)
            for (u32 i = 0; i < 40; ++i)
                *flat.AddVertex() = Vertex(f32(i % 8) * 0.001f, f32(i / 8), 7);
        EXPECT_EQ((flat.*weld)(), 40u);
        for (u32 i = 0; i < 40; ++i)
            EXPECT_EQ(flat.m_vVertices[i].m_v3Position, qCVec3(f32(i % 8) * 0.001f, f32(i / 8), 7));
    }
}

TEST_F(VertexWeldTest, LargeMeshesAroundTheVariantLimit)
{
    // Points that share a quantisation cell but differ, plus exact repeats; both sides of the
    // 50 000-vertex limit give the same result as the pairwise search.
    for (u32 count : {50000u, 50001u})
    {
        SCOPED_TRACE(count);
        qSTriangleMesh mesh;
        mesh.SetVertexCount(count);
        for (u32 i = 0; i < count; ++i)
        {
            const u32 k = i % 7; // seven distinct vertices, one very close to another
            mesh.m_vVertices[i] = Vertex(k == 6 ? 1.0000001f : f32(k), f32(k * k), 0);
        }
        // The first seven vertices survive, so old index i becomes i % 7. The first corner becomes
        // 5 for 50000 vertices and 6 for 50001.
        mesh.AddTriangles(1)[0] = qSTriangle{{count - 1, count - 2, count - 3}};
        EXPECT_EQ(mesh.WeldVertices(), count - 7);
        ASSERT_EQ(mesh.GetNbVertices(), 7u);
        EXPECT_EQ(mesh.m_vTriangles[0].m_auIndex[0], (count - 1) % 7);
        EXPECT_EQ(mesh.m_vVertices[6].m_v3Position.m_fX, 1.0000001f);
    }
}

TEST_F(VertexWeldTest, CompareVertexIndicesOrder)
{
    std::vector<qSVertex> v(6, Vertex(0, 0, 0));
    v[1] = Vertex(0, 5, 0);  // y is compared after z
    v[2] = Vertex(0, 0, 1);
    v[3] = Vertex(-1, 9, 9); // x first
    v[4].m_cColor.m_fA = 0.0f;
    v[5] = v[0];
    // CompareVertexIndices takes bare indices and reads the vertices through this global, so it
    // must be set before the first comparison.
    gpCompareVertices = v.data();
    EXPECT_EQ(CompareVertexIndices(0, 5), 0);
    EXPECT_EQ(CompareVertexIndices(1, 2), -1);
    EXPECT_EQ(CompareVertexIndices(2, 1), 1);
    EXPECT_EQ(CompareVertexIndices(3, 0), -1);
    EXPECT_EQ(CompareVertexIndices(4, 0), -1);
    // Index 5 is left out because it equals 0 and std::sort gives equal elements no fixed order.
    // Of the rest, 3 has the lowest x, 2 the highest z, 1 the higher y, and 4 precedes 0 by its
    // alpha.
    std::vector<u32> order{0, 1, 2, 3, 4};
    std::sort(order.begin(), order.end(), [](u32 a, u32 b) { return CompareVertexIndices(a, b) < 0; });
    EXPECT_EQ(order, (std::vector<u32>{3, 4, 0, 1, 2}));
}
