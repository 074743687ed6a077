/*
 * Checks a mesh set, which is a list of meshes plus a list of instances that each pair a mesh
 * pointer with a transform, both in memory and through its stored form. Sets are saved from one
 * holder and loaded into another. For layouts written by hand, a holder is given a tape of words
 * that it saves in place of its own set. Broken tapes must make the load fail with a log message
 * that tells the cause.
 */
#include "partitioning/TriangleMeshSet.h"

#include "kernel/system/LogTestSupport.h"
#include "maths/Box.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMeshTestSupport.h"
#include "render/VertexLayers.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{
class TriangleMeshSetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

std::vector<u8> SaveBinary(qISerializable& object)
{
    std::vector<u8> bytes = SaveBinaryBytes(object);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

bool LoadBinary(qISerializable& object, const std::vector<u8>& bytes) { return LoadBinaryBytes(bytes, object); }

bool LoadSetTape(const CMeshTape& tape, qCTestMeshSetHolder& target)
{
    // The writer keeps only a pointer to the tape, so the tape has to outlive the save; the load
    // then works on the finished bytes.
    qCTestMeshSetHolder writer;
    writer.m_pTape = &tape;
    return LoadBinary(target, SaveBinary(writer));
}

// The stored form of an empty version-7 mesh that lists the given layers.
CMeshTape& EmptyMesh(CMeshTape& t, std::initializer_list<qISerializable*> layers)
{
    // The layer count must match the references that follow it. The tape is returned so that calls
    // can nest, one mesh being appended after another.
    t.U(7).B(0).U(0).U(0).Blob({}).B(0).U(0).Blob({}).U(0).S("").U(u32(layers.size()));
    for (qISerializable* layer : layers)
        t.Ref(layer);
    return t;
}

CMeshTape& Identity(CMeshTape& t)
{
    // Among 16 values of a 4 x 4 matrix the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    for (u32 i = 0; i < 16; ++i)
        t.F(i % 5 == 0 ? 1.0f : 0.0f);
    return t;
}
} // namespace

TEST_F(TriangleMeshSetTest, CountsBoxesAndMemory)
{
    qSTriangleMeshSet set;
    qCBox3 box;
    set.ComputeBox(box);
    EXPECT_EQ(box.m_v3Min, qCVec3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(box.m_v3Max, qCVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_EQ(set.GetMemorySize(), 0u);

    qSTriangleMesh* mesh = set.GetFirstMesh(); // made with an identity instance
    ASSERT_EQ(set.m_vInstances.GetCount(), 1u);
    EXPECT_EQ(set.GetFirstMesh(), mesh);
    mesh->AddUnitBox();
    qCMatrix4 up;
    up.SetTranslation(qCVec3(0, 10, 0));
    // The mesh is already listed, so only an instance is added. The counts below go by instance, 2
    // x 12 triangles and 2 x 16 vertices, while the memory size takes the shared mesh once.
    set.AddMeshInstance(mesh, up);
    EXPECT_EQ(set.m_vMeshes.GetCount(), 1u);
    EXPECT_EQ(set.GetTotalTriangleCount(), 24u);
    EXPECT_EQ(set.GetVertexCount(), 32u);
    // Two instance slots used, eight allocated by the appends.
    EXPECT_EQ(set.GetMemorySize(), 72u * 8 + 48u * 16 + 12u * 12);
    set.ComputeBox(box);
    EXPECT_EQ(box.m_v3Min, qCVec3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(box.m_v3Max, qCVec3(0.5f, 10.5f, 0.5f));

    // Read back, the instance storage holds exactly its two slots.
    qCTestMeshSetHolder holder;
    holder.m_oSet.m_vMeshes = set.m_vMeshes;
    holder.m_oSet.m_vInstances = set.m_vInstances;
    // The assignments above copied mesh pointers, so both sets list the same mesh; emptying this
    // one leaves the holder as the only set that does.
    set.m_vMeshes.Clear();
    set.m_vInstances.Clear();
    qCTestMeshSetHolder back;
    back.m_oSet.CreateMesh(); // reading empties the set first
    ASSERT_TRUE(LoadBinary(back, SaveBinary(holder)));
    ASSERT_EQ(back.m_oSet.m_vMeshes.GetCount(), 1u);
    ASSERT_EQ(back.m_oSet.m_vInstances.GetCount(), 2u);
    EXPECT_EQ(back.m_oSet.m_vInstances[1].m_pMesh, back.m_oSet.m_vMeshes[0]);
    EXPECT_EQ(back.m_oSet.m_vInstances[1].m_mTransform, up);
    EXPECT_EQ(back.m_oSet.GetMemorySize(), 72u * 2 + 48u * 16 + 12u * 12);
}

TEST_F(TriangleMeshSetTest, FlattenCollapsesInstances)
{
    qSTriangleMeshSet set;
    set.Flatten(); // no instance: nothing
    EXPECT_EQ(set.m_vMeshes.GetCount(), 0u);
    qSTriangleMesh* mesh = set.CreateMesh();
    mesh->AddTriangle(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0));
    set.Flatten(); // one identity instance: untouched
    EXPECT_EQ(set.m_vMeshes[0], mesh);

    set.m_vInstances[0].m_mTransform.SetTranslation(qCVec3(1, 0, 0));
    qCMatrix4 twice;
    twice.SetTranslation(qCVec3(0, 0, 2));
    set.AddMeshInstance(mesh, twice);
    set.Flatten();
    ASSERT_EQ(set.m_vMeshes.GetCount(), 1u);
    ASSERT_EQ(set.m_vInstances.GetCount(), 1u);
    EXPECT_EQ(set.m_vInstances[0].m_mTransform, qCMatrix4());
    const qSTriangleMesh* flat = set.m_vMeshes[0];
    ASSERT_EQ(flat->GetNbVertices(), 6u);
    // Vertices 0 to 2 come from the first instance, moved by (1, 0, 0), and 3 to 5 from the
    // second, moved by (0, 0, 2). The corner (1, 0, 0) thus becomes (2, 0, 0) at index 1 and (1,
    // 0, 2) at index 4, and the second triangle's indices are shifted by 3.
    EXPECT_EQ(flat->m_vVertices[1].m_v3Position, qCVec3(2, 0, 0));
    EXPECT_EQ(flat->m_vVertices[4].m_v3Position, qCVec3(1, 0, 2));
    EXPECT_EQ(flat->m_vTriangles[1].m_auIndex[0], 3u);
    set.Clear();
    EXPECT_EQ(set.m_vInstances.GetCapacity(), 0u);
}

TEST_F(TriangleMeshSetTest, StoredForm)
{
    // An empty set is the three words 1, 0, 0.
    qCTestMeshSetHolder empty;
    CMeshTape words;
    words.U(1).U(0).U(0);
    qCTestMeshSetHolder writer;
    writer.m_pTape = &words;
    EXPECT_EQ(SaveBinary(empty), SaveBinary(writer));

    // An instance whose mesh is not listed writes the previous index.
    qCTestMeshSetHolder holder;
    holder.m_oSet.CreateMesh();
    holder.m_oSet.CreateMesh();
    qSTriangleMesh stray;
    // The two CreateMesh calls already made instances 0 and 1, so the stray one is the third. It
    // is written with index 1, the one before it, and loads as the second mesh.
    holder.m_oSet.AddInstance().m_pMesh = &stray;
    qCTestMeshSetHolder back;
    ASSERT_TRUE(LoadBinary(back, SaveBinary(holder)));
    ASSERT_EQ(back.m_oSet.m_vInstances.GetCount(), 3u);
    EXPECT_EQ(back.m_oSet.m_vInstances[2].m_pMesh, back.m_oSet.m_vMeshes[1]);
}

TEST_F(TriangleMeshSetTest, BrokenSetsFailCleanly)
{
    // The tapes hold raw pointers to this layer, so it has to live until the loop at the end has
    // saved them all.
    auto layer = std::make_unique<qCVec3VertexLayer>();
    layer->SetName("tangent"_qs);
    struct Case
    {
        const char* name;
        CMeshTape tape;
        const char* message;
    };
    std::vector<Case> cases;
    {
        CMeshTape t;
        // With one mesh, 0 is the only valid index, and the instance names 1. The index comes
        // before the transform.
        EmptyMesh(t.U(1).U(1), {}).U(1).U(1);
        Identity(t);
        cases.push_back({"instance past the meshes", t, "instance 0 names mesh 1 of 1"});
    }
    {
        CMeshTape t;
        t.U(1).U(0x7FFFFFFFu);
        cases.push_back({"mesh count beyond the input", t, "more than the input holds"});
    }
    {
        CMeshTape t;
        t.U(1).U(0).U(0x7FFFFFFFu).U(0);
        cases.push_back({"instance count beyond the input", t, "more than the input holds"});
    }
    {
        CMeshTape t;
        EmptyMesh(EmptyMesh(t.U(1).U(2), {layer.get()}), {layer.get()}).U(0);
        cases.push_back({"meshes sharing a layer", t, "shares a vertex layer"});
    }
    {
        // The later mesh fails after listing the shared layer: still freed once.
        CMeshTape t;
        EmptyMesh(t.U(1).U(2), {layer.get()});
        // The expected message is about the null second reference and not the shared first one, so
        // a missing layer is reported ahead of the sharing.
        t.U(7).B(0).U(0).U(0).Blob({}).B(0).U(0).Blob({}).U(0).S("").U(2).Ref(layer.get()).Ref(nullptr);
        cases.push_back({"failing mesh sharing a layer", t, "vertex layer 1 is missing"});
    }
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a message logged by an earlier case cannot satisfy the
        // check.
        CLogCapture log;
        qCTestMeshSetHolder holder;
        EXPECT_FALSE(LoadSetTape(c.tape, holder));
        EXPECT_TRUE(log.Contains({"triangle mesh", c.message})) << (log.Lines().empty() ? "" : log.Lines()[0].m_sText);
    }
}
