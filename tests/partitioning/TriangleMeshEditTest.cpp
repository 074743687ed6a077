/*
 * Checks how qSTriangleMesh is edited: appending primitives and whole meshes, splitting edges,
 * unwelding, dropping unused vertices, sweeping a profile and bending a mesh along a line. Small
 * meshes with recognisable values go in, and exact index triples and a few traced vertices are
 * compared afterwards. The thread through the tests is that vertices, triangle indices and vertex
 * layers have to move together, since a layer element belongs to the vertex with the same index.
 * Lines get their UpdateLength call after the last point and before a mesh operation uses them.
 */
#include "partitioning/TriangleMesh.h"

#include "maths/Line.h"
#include "meta/MetaTestSupport.h"
#include "render/VertexLayers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
class TriangleMeshEditTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

using Tris = std::vector<std::array<u32, 3>>;

// Copies the index triples into a type that compares and prints as a whole. With from set, entry 0
// of the result is triangle number from, which lets a test look at just the latest append.
Tris TrianglesOf(const qSTriangleMesh& mesh, u32 from = 0)
{
    Tris out;
    for (u32 i = from; i < mesh.GetNbTriangles(); ++i)
        out.push_back({mesh.m_vTriangles[i].m_auIndex[0], mesh.m_vTriangles[i].m_auIndex[1], mesh.m_vTriangles[i].m_auIndex[2]});
    return out;
}

void ExpectNear(const qCVec3& a, const qCVec3& b, f32 eps = 1e-5f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, eps);
    EXPECT_NEAR(a.m_fY, b.m_fY, eps);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, eps);
}

// The cast is unchecked, so the name must not already belong to a layer of another type.
qCVec3VertexLayer* AddVec3Layer(qSTriangleMesh& mesh, const char* name)
{
    return static_cast<qCVec3VertexLayer*>(mesh.GetOrAddVec3Layer(qCTStringRef<qChar>(name)));
}
} // namespace

TEST_F(TriangleMeshEditTest, PrimitivesAppendTheirTriangles)
{
    struct Case
    {
        const char* name;
        void (*add)(qSTriangleMesh&);
        u32 vertices;
        Tris triangles; // relative to a base of 2 vertices
    };
    // AddQuads winds its quads the opposite way to AddQuad: (0, 2, 1) against (0, 1, 2), counted
    // from the quad's first vertex. A fan of n vertices gives n - 2 triangles, and one of 2 still
    // adds its vertices but no triangle.
    const Case cases[] = {
        {"triangle", [](qSTriangleMesh& m) { m.AddTriangle(); }, 3, {{2, 3, 4}}},
        {"quad", [](qSTriangleMesh& m) { m.AddQuad(); }, 4, {{2, 3, 4}, {4, 5, 2}}},
        {"quads", [](qSTriangleMesh& m) { m.AddQuads(2); }, 8, {{2, 4, 3}, {4, 2, 5}, {6, 8, 7}, {8, 6, 9}}},
        {"fan of 2", [](qSTriangleMesh& m) { m.AddFan(2); }, 2, {}},
        {"fan of 5", [](qSTriangleMesh& m) { m.AddFan(5); }, 5, {{2, 3, 4}, {2, 4, 5}, {2, 5, 6}}},
        {"fan of 0", [](qSTriangleMesh& m) { m.AddFan(0); }, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qSTriangleMesh mesh;
        mesh.AddVertices(2);
        AddVec3Layer(mesh, "tangent");
        c.add(mesh);
        EXPECT_EQ(mesh.GetNbVertices(), 2 + c.vertices);
        EXPECT_EQ(mesh.FindVertexLayer("tangent"_qs)->GetCount(), 2 + c.vertices);
        EXPECT_EQ(TrianglesOf(mesh), c.triangles);
    }

    qSTriangleMesh strip;
    qSTriangle out[8];
    // Step s of a strip writes (2s, 2s + 1, 2s + 2) and (2s + 2, 2s + 1, 2s + 3). The second swaps
    // its leading pair to keep the winding, so out[3], from step 1, is (4, 3, 5).
    qSTriangleMesh::WriteStripTriangles(out, 0, 2, false);
    EXPECT_EQ((Tris{{out[0].m_auIndex[0], out[0].m_auIndex[1], out[0].m_auIndex[2]},
                     {out[3].m_auIndex[0], out[3].m_auIndex[1], out[3].m_auIndex[2]}}),
              (Tris{{0, 1, 2}, {4, 3, 5}}));
    // With the last argument true, a triangle is followed by its reverse: out[1] turns (0, 1, 2)
    // round and out[3] turns (2, 1, 3) round. One step then fills four entries instead of two, so
    // the output array needs double the room.
    qSTriangleMesh::WriteStripTriangles(out, 0, 1, true);
    EXPECT_EQ(out[1].m_auIndex[0], 2u);
    EXPECT_EQ(out[1].m_auIndex[2], 0u);
    EXPECT_EQ(out[3].m_auIndex[0], 3u);
    strip.MakeStrip(2);
    EXPECT_EQ(strip.GetNbVertices(), 6u);
    EXPECT_EQ(TrianglesOf(strip), (Tris{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}}));

    // Triangle lists grow the vertices only, one triangle per complete group of three.
    qSTriangleMesh list;
    AddVec3Layer(list, "tangent");
    // An empty list has no first new vertex to point to, so the result is null.
    EXPECT_EQ(list.AppendTriangleList(qCTVector<qSVertex>()), nullptr);
    qCTVector<qSVertex> seven;
    seven.Resize(7);
    list.AppendTriangleList(seven);
    EXPECT_EQ(list.GetNbVertices(), 7u);
    EXPECT_EQ(TrianglesOf(list), (Tris{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(list.FindVertexLayer("tangent"_qs)->GetCount(), 0u);
}

TEST_F(TriangleMeshEditTest, QuadsInThePlane)
{
    qSTriangleMesh mesh;
    // The size is a half extent: x runs over 1 ± 2 and y over 2 ± 1. The centre's z of 9 is
    // ignored and the quad lies at z = 0.
    qSVertex* v = mesh.AddQuadXY(qCVec3(1, 2, 9), qCVec2(2, 1), 0.0f);
    const qCVec3 straight[4] = {{-1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {-1, 3, 0}};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(v[i].m_v3Position, straight[i]);
    // A quarter turn maps an offset (x, y) to (-y, x), so the first corner (-2, -1) lands on (1,
    // -2). The four texture values are the low corner followed by the high corner, and they stay
    // with their vertices through the turn.
    v = mesh.AddQuadXYWithUV(qCVec3(0, 0, 0), qCVec2(2, 1), qCVec4(0.1f, 0.2f, 0.3f, 0.4f), 1.5707963f);
    const qCVec3 turned[4] = {{1, -2, 0}, {1, 2, 0}, {-1, 2, 0}, {-1, -2, 0}};
    for (u32 i = 0; i < 4; ++i)
        ExpectNear(v[i].m_v3Position, turned[i]);
    EXPECT_EQ(v[1].m_v2TexCoord, qCVec2(0.3f, 0.2f));
    EXPECT_EQ(v[3].m_v2TexCoord, qCVec2(0.1f, 0.4f));
    EXPECT_EQ(TrianglesOf(mesh, 2), (Tris{{4, 5, 6}, {6, 7, 4}}));
}

TEST_F(TriangleMeshEditTest, CombiningMeshes)
{
    qSTriangleMesh quad;
    qSVertex* q = quad.AddQuad();
    for (u32 i = 0; i < 4; ++i)
    {
        q[i].m_v3Position = qCVec3(f32(i), 0, 0);
        q[i].m_v3Normal = qCVec3(0, 1, 0);
    }
    auto* uv = static_cast<qCVec2VertexLayer*>(FindMetaClassByName("qCVec2VertexLayer")->CreateInstance());
    uv->SetName("uv1"_qs);
    // The layer is sized to the quad's four vertices before it joins the mesh, so element 3 exists
    // for the marker value written next.
    uv->SetCount(4);
    uv->m_vData[3] = qCVec2(7, 8);
    quad.AddVertexLayer(uv);
    AddVec3Layer(quad, "tangent")->m_vData[0] = qCVec3(1, 0, 0);
    quad.m_vNames.Append(qCTString<qChar>("bone"_qs));

    // Copies: 10 + 3 × 4 vertices, 5 + 3 × 2 triangles; copy 2 offset by 18.
    qSTriangleMesh many;
    many.SetVertexCount(10);
    many.SetTriangleCount(5);
    many.AppendCopies(quad, 3, false);
    EXPECT_EQ(many.GetNbVertices(), 22u);
    EXPECT_EQ(many.GetNbTriangles(), 11u);
    EXPECT_EQ(TrianglesOf(many, 9)[0], (std::array<u32, 3>{18, 19, 20}));
    ASSERT_EQ(many.m_vLayers.GetCount(), 2u);
    // Element 21 is vertex 3 of copy 2: 10 + 2 × 4 + 3. The marker (7, 8) shows that layer data
    // lands beside its own vertex, past the ten vertices that were there before the layer existed.
    EXPECT_EQ(static_cast<qCVec2VertexLayer*>(many.FindVertexLayer("uv1"_qs))->m_vData[21], qCVec2(7, 8));
    EXPECT_EQ(many.m_vNames.GetCount(), 1u);
    for (qIVertexLayer* layer : many.m_vLayers)
        EXPECT_EQ(layer->GetCount(), 22u);
    qSTriangleMesh bare;
    // The last argument leaves the layers of the source out.
    bare.AppendCopies(quad, 1, true);
    EXPECT_EQ(bare.m_vLayers.GetCount(), 0u);

    // Transformed appends: a pure translation keeps normals; a rotation turns them.
    qSTriangleMesh moved;
    qCMatrix4 shift;
    shift.SetTranslation(qCVec3(0, 0, 5));
    moved.AppendTransformed(quad, shift);
    EXPECT_EQ(moved.m_vVertices[1].m_v3Position, qCVec3(1, 0, 5));
    EXPECT_EQ(moved.m_vLayers.GetCount(), 0u);
    // The rows are the images of the axes, with the translation last: x goes to +y and y goes to
    // -x, a quarter turn about z.
    qCMatrix4 turn(qCVec3(0, 1, 0), qCVec3(-1, 0, 0), qCVec3(0, 0, 1), qCVec3(0, 0, 0));
    moved.AppendTransformed(quad, turn);
    ExpectNear(moved.m_vVertices[5].m_v3Position, qCVec3(0, 1, 0));
    ExpectNear(moved.m_vVertices[5].m_v3Normal, qCVec3(-1, 0, 0));
    EXPECT_EQ(TrianglesOf(moved, 2)[0], (std::array<u32, 3>{4, 5, 6}));

    // Instances: positions by the matrix, normals and tangents by its normal matrix.
    qSTriangleMesh inst;
    qCMatrix4 matrices[2] = {qCMatrix4(), turn};
    matrices[1].m_af[0][0] = 0.0f;
    matrices[1].m_af[1][1] = 0.0f;
    // Vertex 1 at (1, 0, 0) now lands on (0, 2, 0). The tangent (1, 0, 0) must still come out with
    // length one, so directions are normalised after the normal matrix; the normal along y is
    // untouched by the stretch.
    matrices[1].SetRow(0, qCVec3(0, 2, 0)); // stretched x axis
    inst.AppendInstances(quad, matrices, 2, false);
    EXPECT_EQ(inst.GetNbVertices(), 8u);
    ExpectNear(inst.m_vVertices[5].m_v3Position, qCVec3(0, 2, 0));
    ExpectNear(inst.m_vVertices[4].m_v3Normal, qCVec3(-1, 0, 0));
    ExpectNear(static_cast<qCVec3VertexLayer*>(inst.FindVertexLayer("tangent"_qs))->m_vData[4], qCVec3(0, 1, 0));
}

TEST_F(TriangleMeshEditTest, SplittingEdges)
{
    // Two triangles share the edge 1-2 in opposite directions.
    qSTriangleMesh mesh;
    qSVertex* v = mesh.AddVertices(4);
    v[0].m_v3Position = qCVec3(0, 0, 0);
    v[1].m_v3Position = qCVec3(1, 0, 0);
    v[2].m_v3Position = qCVec3(0, 1, 0);
    v[3].m_v3Position = qCVec3(1, 1, 0);
    qSTriangle* t = mesh.AddTriangles(2);
    t[0] = qSTriangle{{0, 1, 2}};
    t[1] = qSTriangle{{2, 1, 3}};
    qSTriangleMesh split;
    split.CopyFrom(mesh);
    split.AddVertices(1);
    // Vertex 4 has to exist before the call, which here just rewires triangles. The halves
    // touching the first listed corner of the edge in each triangle's own direction matter for
    // order: (0, 1, 2) becomes (0, 1, 4) in place and (0, 4, 2) at the end, and its neighbour
    // likewise, with the winding kept.
    split.SplitEdge(1, 2, 4);
    EXPECT_EQ(TrianglesOf(split), (Tris{{0, 1, 4}, {3, 2, 4}, {0, 4, 2}, {3, 4, 1}}));

    // A point at the middle of the shared edge adds one vertex and two triangles.
    qSTriangleMesh middle;
    middle.CopyFrom(mesh);
    middle.InsertPointOnEdges(qCVec3(0.5f, 0.5f, 0));
    EXPECT_EQ(middle.GetNbVertices(), 5u);
    EXPECT_EQ(middle.GetNbTriangles(), 4u);
    EXPECT_EQ(middle.m_vVertices[4].m_v3Position, qCVec3(0.5f, 0.5f, 0));
    // Near an end (0.5 %), at a corner, or off the edges: nothing.
    for (const qCVec3& p : {qCVec3(0.995f, 0.005f, 0), qCVec3(1, 0, 0), qCVec3(3, 3, 3)})
    {
        qSTriangleMesh same;
        same.CopyFrom(mesh);
        same.InsertPointOnEdges(p);
        EXPECT_EQ(same.GetNbVertices(), 4u);
        EXPECT_EQ(same.GetNbTriangles(), 2u);
    }
}

TEST_F(TriangleMeshEditTest, UnweldAndRemoveUnusedVerticesKeepLayersInStep)
{
    qSTriangleMesh quad;
    quad.AddQuad();
    qCVec3VertexLayer* tangent = AddVec3Layer(quad, "tangent");
    for (u32 i = 0; i < 4; ++i)
    {
        quad.m_vVertices[i].m_v3Position = qCVec3(f32(i), 0, 0);
        tangent->m_vData[i] = qCVec3(0, f32(i), 0);
    }
    quad.m_vNames.Append(qCTString<qChar>("bone"_qs));
    // Vertices 0 and 2 are used by both triangles of the quad, which is what makes them shared.
    EXPECT_FALSE(quad.HasUnsharedVertices());
    quad.Unweld();
    EXPECT_EQ(quad.GetNbVertices(), 6u);
    EXPECT_EQ(TrianglesOf(quad), (Tris{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_TRUE(quad.HasUnsharedVertices());
    EXPECT_EQ(quad.m_vNames.GetCount(), 0u); // the names stay behind
    // Looked up again by name, because the pointer taken before Unweld need not refer to the
    // mesh's present layer.
    const auto* moved = static_cast<const qCVec3VertexLayer*>(quad.FindVertexLayer("tangent"_qs));
    ASSERT_EQ(moved->GetCount(), 6u);
    // Second triangle (2, 3, 0): its vertices and elements follow.
    EXPECT_EQ(quad.m_vVertices[4].m_v3Position, qCVec3(3, 0, 0));
    EXPECT_EQ(moved->m_vData[4], qCVec3(0, 3, 0));
    EXPECT_EQ(moved->m_vData[5], qCVec3(0, 0, 0));
    qSTriangleMesh empty;
    empty.Unweld();
    EXPECT_EQ(empty.GetNbVertices(), 0u);

    // Triangles use vertices 1, 3 and 4 of five: two go, the rest are renumbered with their elements.
    qSTriangleMesh sparse;
    sparse.AddVertices(5);
    qCVec3VertexLayer* layer = AddVec3Layer(sparse, "tangent");
    for (u32 i = 0; i < 5; ++i)
    {
        sparse.m_vVertices[i].m_v3Position = qCVec3(f32(i), 0, 0);
        layer->m_vData[i] = qCVec3(f32(i), 1, 1);
    }
    *sparse.AddTriangles(1) = qSTriangle{{4, 1, 3}};
    // The result is the number of vertices removed, here 0 and 2. The others close up in order, 1
    // to 0, 3 to 1 and 4 to 2, so triangle (4, 1, 3) becomes (2, 0, 1).
    EXPECT_EQ(sparse.RemoveUnusedVertices(), 2u);
    EXPECT_EQ(TrianglesOf(sparse), (Tris{{2, 0, 1}}));
    // This pointer dates from before the removal, so the layer must be shrunk in place and not
    // replaced.
    ASSERT_EQ(layer->GetCount(), 3u);
    EXPECT_EQ(sparse.m_vVertices[2].m_v3Position, qCVec3(4, 0, 0));
    EXPECT_EQ(layer->m_vData[0], qCVec3(1, 1, 1));
    EXPECT_EQ(layer->m_vData[2], qCVec3(4, 1, 1));
    // The vertex storage is trimmed to the exact count as well.
    EXPECT_EQ(sparse.m_vVertices.GetCapacity(), 3u);
    EXPECT_TRUE(sparse.IsConsistent());
}

TEST_F(TriangleMeshEditTest, SweepAndBend)
{
    qCLine3d profile;
    profile.AddPoint(qCVec3(0, 0, 0));
    profile.AddPoint(qCVec3(0, 1, 0));
    profile.UpdateLength();
    qCLine3d path;
    for (u32 i = 0; i < 3; ++i)
        path.AddPoint(qCVec3(1.2f * f32(i), 0, 0));
    path.UpdateLength();
    qSTriangleMesh sweep;
    sweep.BuildSweep(profile, path, qCTVector<f32>());
    // Two profile points at three path points make 6 vertices, and two gaps of one quad each make
    // 4 triangles. Vertices are stored ring by ring, so vertex 3 is profile point 1 at path point
    // 1.
    EXPECT_EQ(sweep.GetNbVertices(), 6u);
    EXPECT_EQ(sweep.GetNbTriangles(), 4u);
    for (u32 ring = 0; ring < 3; ++ring)
        EXPECT_FLOAT_EQ(sweep.m_vVertices[2 * ring].m_v2TexCoord.m_fX, f32(ring));
    EXPECT_EQ(sweep.m_vVertices[3].m_v2TexCoord.m_fY, 1.0f);
    EXPECT_EQ(sweep.m_vVertices[3].m_v3Position, qCVec3(1.2f, 1, 0));
    EXPECT_EQ(TrianglesOf(sweep)[0], (std::array<u32, 3>{0, 2, 1}));
    EXPECT_TRUE(sweep.IsConsistent());
    qCLine3d none;
    sweep.BuildSweep(profile, none, qCTVector<f32>());
    // A path without points leaves the mesh empty; the previous sweep does not survive.
    EXPECT_EQ(sweep.GetNbVertices(), 0u);

    // Bending a point along a straight path along z: x becomes distance, y stays up.
    qSTriangleMesh source;
    qSVertex* v = source.AddTriangle();
    v[1].m_v3Position = qCVec3(2, 1, 0);
    v[1].m_v3Normal = qCVec3(0, 1, 0);
    qCLine3d line;
    line.AddPoint(qCVec3(0, 0, 0));
    line.AddPoint(qCVec3(0, 0, 10));
    line.UpdateLength();
    qSLinePathCache cache;
    qSTriangleMesh bent;
    // The third argument is added to x to give the distance along the line: 2 + 1 = 3, hence z =
    // 3. The cache is optional, as the vertical case below passes null.
    bent.BendAlongLine(source, line, 1.0f, &cache);
    ASSERT_EQ(bent.GetNbVertices(), 3u);
    ExpectNear(bent.m_vVertices[1].m_v3Position, qCVec3(0, 1, 3));
    ExpectNear(bent.m_vVertices[1].m_v3Normal, qCVec3(0, 1, 0));
}

// A vertical path has no horizontal side: world X stands in, so a swept ring keeps its width and a
// bent vertex keeps its sideways offset instead of falling onto the path.
TEST_F(TriangleMeshEditTest, VerticalPathsTakeWorldXForTheirSide)
{
    qCLine3d profile;
    profile.AddPoint(qCVec3(0, 0, 0));
    profile.AddPoint(qCVec3(2, 0, 0));
    profile.UpdateLength();
    qCLine3d up;
    up.AddPoint(qCVec3(0, 0, 0));
    up.AddPoint(qCVec3(0, 5, 0));
    up.UpdateLength();
    qSTriangleMesh sweep;
    sweep.BuildSweep(profile, up, qCTVector<f32>());
    ASSERT_EQ(sweep.GetNbVertices(), 4u);
    // Vertices 1 and 3 are the far profile point on the lower and upper ring. Its offset of 2
    // along x must survive on both.
    ExpectNear(sweep.m_vVertices[1].m_v3Position, qCVec3(2, 0, 0));
    ExpectNear(sweep.m_vVertices[3].m_v3Position, qCVec3(2, 5, 0));

    qSTriangleMesh source;
    source.AddTriangle()[1].m_v3Position = qCVec3(1, 0, 2);
    qCLine3d tall;
    tall.AddPoint(qCVec3(0, 0, 0));
    tall.AddPoint(qCVec3(0, 10, 0));
    tall.UpdateLength();
    qSTriangleMesh bent;
    bent.BendAlongLine(source, tall, 0.0f, nullptr);
    ASSERT_EQ(bent.GetNbVertices(), 3u);
    // x = 1 becomes the height along the path, and the sideways z = 2 comes out along world X.
    ExpectNear(bent.m_vVertices[1].m_v3Position, qCVec3(2, 1, 0));
}
