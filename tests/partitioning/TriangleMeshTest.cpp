/*
 * Exercises qSTriangleMesh in memory and in its stored forms. A holder carries the mesh as its
 * serialised body, so a test saves one holder to bytes or text, loads the result into a fresh one
 * and compares the two. Where a stored layout itself is under test, a CMeshTape replaces the
 * holder's body on saving, and the normal loader then reads it into a mesh. Some tests go the
 * other way and compare the saved bytes with a tape. The meta system must be started before any of
 * this, which the fixture does.
 */
#include "partitioning/TriangleMesh.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Variant.h"
#include "meta/MetaTestSupport.h"
#include "maths/RangeQuantizer.h"
#include "partitioning/TriangleMeshStorage.h"
#include "partitioning/TriangleMeshTestSupport.h"
#include "render/RenderTestSupport.h"
#include "render/VertexLayers.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

Q_TEST_MESH_HOLDER_REGISTER()
Q_TEST_MESH_SET_HOLDER_REGISTER()
Q_TEST_MESH_REF_ROOT_REGISTER()

namespace
{
class TriangleMeshTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. The fixture has no members, so the started
    // meta system is the one thing it shares between tests.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

std::vector<u8> SaveBinary(qISerializable& object)
{
    // An empty result is recorded as a failure but does not stop the caller, which goes on with
    // the empty vector.
    std::vector<u8> bytes = SaveBinaryBytes(object);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

bool LoadBinary(qISerializable& object, const std::vector<u8>& bytes) { return LoadBinaryBytes(bytes, object); }

// The tape written as a holder's body, then read into target.
bool LoadTape(const CMeshTape& tape, qCTestMeshHolder& target)
{
    // The writer's own mesh stays empty and unused, because a holder with a tape writes the tape
    // when saving. Loading ignores m_pTape, so the target reads the bytes as a mesh. The writer
    // only borrows the tape, which must outlive the save.
    qCTestMeshHolder writer;
    writer.m_pTape = &tape;
    return LoadBinary(target, SaveBinary(writer));
}

// The bytes of a holder whose body is the tape.
std::vector<u8> TapeBytes(const CMeshTape& tape)
{
    qCTestMeshHolder writer;
    writer.m_pTape = &tape;
    return SaveBinary(writer);
}

// Copies the objects' memory as it stands, so T must be a plain type whose memory layout equals
// the stored one. A count of 0 gives an empty vector, even from the null data() of an empty
// vector.
template <class T>
std::vector<u8> Bytes(const T* data, u32 count)
{
    const u8* b = reinterpret_cast<const u8*>(data);
    return std::vector<u8>(b, b + sizeof(T) * count);
}

// Comparing bit patterns tells -0.0 (0x80000000) from 0.0, which the float == treats as equal. The
// memcpy reads the bits without breaking the aliasing rules.
u32 Bits(f32 v)
{
    u32 u;
    std::memcpy(&u, &v, 4);
    return u;
}

// One number spreads over position and texture coordinates: base 1 gives position (1, 1.25, -2.5)
// and coordinates (0.125, 0). Normal and colour are the same for each vertex, so tests that need
// variety there overwrite them.
qSVertex MakeVertex(f32 base)
{
    qSVertex v;
    v.m_v3Position = qCVec3(base, base + 0.25f, base - 3.5f);
    v.m_v3Normal = qCVec3(0.0f, -1.0f, 0.0f);
    v.m_v2TexCoord = qCVec2(base * 0.125f, 1.0f - base);
    v.m_cColor = qCColor(1.0f, 0.5f, 0.0f, 1.0f);
    return v;
}

// A mesh of three vertices and one triangle with a "uv1" and a "skinning" layer.
void FillSample(qSTriangleMesh& mesh)
{
    // The vertices come first because both layers must match their count: "uv1" is sized by hand
    // below, and the skinning layer takes the mesh's current count when it is created.
    qSVertex* v = mesh.AddVertices(3);
    v[0] = MakeVertex(1.0f);
    v[1] = MakeVertex(-2.75f);
    v[2] = MakeVertex(1e-30f);
    // Negative zero and the smallest denormal are values that a lossy text conversion or a flush
    // to zero would change without a visible difference in ordinary comparisons.
    v[2].m_v3Normal = qCVec3(-0.0f, std::numeric_limits<f32>::denorm_min(), 0.6f);
    *mesh.AddTriangles(1) = qSTriangle{{2, 0, 1}};
    mesh.m_vNames.Append(qCTString<qChar>("root"_qs));
    // The mesh takes over the layer from the raw pointer, so nothing here deletes it. Its count is
    // set before it is added, which keeps the mesh consistent.
    auto* uv = new qCVec2VertexLayer;
    uv->SetName("uv1"_qs);
    uv->SetCount(3);
    uv->m_vData[1] = qCVec2(0.5f, -7.0f);
    mesh.AddVertexLayer(uv);
    qIVertexLayer* skin = mesh.GetOrAddSkinningLayer();
    // Element 2 exists because GetOrAddSkinningLayer returns a layer already sized to the three
    // vertices.
    static_cast<qCSkinning8VertexLayer*>(skin)->m_vData[2] = qSSkinningWeights8(4);
}

// The stored body before the layer list for a mesh without names: version 7, both forms Plain.
CMeshTape& PlainBody(CMeshTape& t, const std::vector<qSVertex>& vertices, const std::vector<qSTriangle>& triangles)
{
    // The triangle part comes first and carries the vertex count too, so that count appears twice
    // in the body: here and in the vertex part. The body stops before the layer count, so each
    // caller must append U(count) and one Ref per layer, or U(0) for none.
    t.U(7).B(0).U(u32(vertices.size())).U(u32(triangles.size())).Blob(Bytes(triangles.data(), u32(triangles.size())));
    t.B(0).U(u32(vertices.size())).Blob(Bytes(vertices.data(), u32(vertices.size())));
    return t.U(0).S("");
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Records, layers and copies

TEST_F(TriangleMeshTest, VertexCountKeepsEveryLayerInStep)
{
    qSTriangleMesh mesh;
    FillSample(mesh);
    // Going through zero drops the sample's contents, so the zero checks below also prove that old
    // vertex or layer data does not show through when the mesh grows again.
    mesh.SetVertexCount(0);
    for (qIVertexLayer* layer : mesh.m_vLayers)
        EXPECT_EQ(layer->GetCount(), 0u);
    qSVertex* v = mesh.AddVertices(2);
    ASSERT_EQ(mesh.GetNbVertices(), 2u);
    const qSVertex zero{{}, {}, {}, qCColor(0, 0, 0, 0)};
    EXPECT_EQ(v[0], zero); // new vertices are all zero, colour included
    EXPECT_EQ(v[1], zero);
    for (qIVertexLayer* layer : mesh.m_vLayers)
    {
        ASSERT_EQ(layer->GetCount(), 2u);
        // Reading the elements as bytes lets one loop cover both layer types, whatever their
        // element size.
        const auto* bytes = static_cast<const u8*>(layer->GetData());
        for (u32 b = 0; b < 2 * layer->GetElementSize(); ++b)
            ASSERT_EQ(bytes[b], 0u);
    }
    // Appends grow by doubling from 8; set counts reallocate exactly, past the capacity or below it.
    EXPECT_EQ(mesh.m_vVertices.GetCapacity(), 8u);
    // Going from 2 to 5 fits in the 8 and keeps the block, 5 to 3 cuts it to exactly 3, and 20
    // reallocates to exactly 20. A pointer from AddVertices can therefore go stale on shrinking as
    // well as on growing.
    mesh.SetVertexCount(5);
    EXPECT_EQ(mesh.m_vVertices.GetCapacity(), 8u);
    mesh.SetVertexCount(3);
    EXPECT_EQ(mesh.m_vVertices.GetCapacity(), 3u);
    mesh.SetVertexCount(20);
    EXPECT_EQ(mesh.m_vVertices.GetCapacity(), 20u);
    mesh.SetTriangleCount(3);
    // 48 is the twelve floats of a vertex and 12 the three indices of a triangle, so this is 960 +
    // 36 = 996. The mesh still has its two layers, and their bytes are not part of the sum.
    EXPECT_EQ(mesh.GetByteSize(), 48u * 20 + 12u * 3);
}

TEST_F(TriangleMeshTest, LayersAreFoundByExactName)
{
    qSTriangleMesh mesh;
    EXPECT_EQ(mesh.FindVertexLayer("tangent"_qs), nullptr);
    mesh.AddVertices(4);
    // The layer is created with one element for each existing vertex; asking again for the same
    // name returns the same object instead of adding another.
    qIVertexLayer* tangent = mesh.GetOrAddVec3Layer("tangent"_qs);
    ASSERT_NE(tangent, nullptr);
    EXPECT_EQ(tangent->GetCount(), 4u);
    EXPECT_EQ(tangent->GetMetaClass(), qCVec3VertexLayer::GetStaticMetaClass());
    EXPECT_EQ(mesh.GetOrAddVec3Layer("tangent"_qs), tangent);
    // A prefix, a different case and a longer name must all miss, so the lookup compares whole
    // names.
    EXPECT_EQ(mesh.FindVertexLayer("tang"_qs), nullptr);
    EXPECT_EQ(mesh.FindVertexLayer("Tangent"_qs), nullptr);
    EXPECT_EQ(mesh.FindVertexLayer("tangents"_qs), nullptr);
    // The first of two layers of one name is the one found.
    auto* second = new qCVec3VertexLayer;
    // AddVertexLayer accepts a name that is already taken, so names are not unique in a mesh. The
    // second layer then cannot be reached by FindVertexLayer, only through m_vLayers.
    second->SetName("tangent"_qs);
    second->SetCount(4);
    mesh.AddVertexLayer(second);
    EXPECT_EQ(mesh.FindVertexLayer("tangent"_qs), tangent);
    qIVertexLayer* skin = mesh.GetOrAddSkinningLayer();
    EXPECT_EQ(skin->GetMetaClass(), qCSkinning8VertexLayer::GetStaticMetaClass());
    EXPECT_EQ(skin->GetCount(), 4u);
}

TEST_F(TriangleMeshTest, CopiesAndMovesOwnTheirLayers)
{
    // Held by pointer so that the source can be destroyed halfway through the test while its
    // copies are still in use.
    auto source = std::make_unique<qSTriangleMesh>();
    FillSample(*source);
    source->SetVertexStorageForm(2);
    qSTriangleMesh copy;
    // CopyFrom must replace what the target holds: the count of 2 below fails if "old" survives
    // beside the two copied layers.
    copy.GetOrAddVec3Layer("old"_qs);
    copy.CopyFrom(*source);
    EXPECT_EQ(copy.GetVertexStorageForm(), 0u); // storage forms are not copied
    ASSERT_EQ(copy.m_vLayers.GetCount(), 2u);
    EXPECT_EQ(copy.m_vLayers[0]->GetName(), "uv1"_qs);
    EXPECT_EQ(copy.m_vLayers[0]->GetMetaClass(), qCVec2VertexLayer::GetStaticMetaClass());
    EXPECT_EQ(copy.m_vLayers[1]->GetName(), "skinning"_qs);
    EXPECT_EQ(copy.m_vLayers[1]->GetMetaClass(), qCSkinning8VertexLayer::GetStaticMetaClass());
    // The pointers differ while type, name and data agree, so layers are copied deeply and each
    // mesh owns its own set.
    EXPECT_NE(copy.m_vLayers[0], source->m_vLayers[0]);
    EXPECT_EQ(static_cast<qCVec2VertexLayer*>(copy.m_vLayers[0])->m_vData[1], qCVec2(0.5f, -7.0f));

    // The meta class copies through CopyFrom too.
    auto* meta = static_cast<qCMetaClass*>(qSTriangleMesh::GetStaticMetaClass());
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x001DA1E3u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 1u);
    EXPECT_EQ(meta->GetLabel(), "Triangle Mesh"_qs);
    u32 counts = 0;
    // The two properties may come in either order, so each is recognised by its label. Both are
    // read-only, and each value is reached through a pointer to a u32.
    for (qIMetaProperty* property : meta->GetProperties())
    {
        qCVariant value;
        ASSERT_TRUE(property->GetValue(source.get(), value));
        EXPECT_FALSE(property->CanWrite());
        const bool vertices = property->GetLabel() == "Vertex count"_qs;
        EXPECT_TRUE(vertices || property->GetLabel() == "Triangle count"_qs);
        EXPECT_EQ(*static_cast<const u32*>(value.GetValue()), vertices ? 3u : 1u);
        ++counts;
    }
    EXPECT_EQ(counts, 2u);
    // The instance comes from the meta class and goes back to it through DeleteInstance below; it
    // is not deleted directly.
    auto* clone = static_cast<qSTriangleMesh*>(meta->CloneInstance(source.get()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetNbVertices(), 3u);
    ASSERT_EQ(clone->m_vLayers.GetCount(), 2u);
    EXPECT_NE(clone->m_vLayers[1], source->m_vLayers[1]);
    source.reset(); // the copies stay valid without it
    EXPECT_EQ(clone->m_vLayers[1]->GetCount(), 3u);
    meta->DeleteInstance(clone);

    // MoveFrom takes vertices, layers and names, and leaves the source empty but still usable.
    qSTriangleMesh moved;
    moved.MoveFrom(copy);
    EXPECT_EQ(moved.GetNbVertices(), 3u);
    EXPECT_EQ(moved.m_vLayers.GetCount(), 2u);
    EXPECT_EQ(copy.GetNbVertices(), 0u);
    EXPECT_EQ(copy.m_vLayers.GetCount(), 0u);
    EXPECT_EQ(copy.m_vNames.GetCount(), 0u);

    // Clear keeps the bone names.
    moved.Clear();
    EXPECT_EQ(moved.GetNbVertices(), 0u);
    EXPECT_EQ(moved.GetNbTriangles(), 0u);
    EXPECT_EQ(moved.m_vLayers.GetCount(), 0u);
    EXPECT_EQ(moved.m_vNames.GetCount(), 1u);
}

// -------------------------------------------------------------------------------------------------
// Stored forms

TEST_F(TriangleMeshTest, NewMeshStoresTheEmptyVersion7Form)
{
    qCTestMeshHolder holder;
    CMeshTape tape;
    // In order: version 7, triangle form 0, no vertices, no triangles and an empty blob; then
    // vertex form 0, no vertices and an empty blob; then no names, an empty string and no layers.
    tape.U(7).B(0).U(0).U(0).Blob({}).B(0).U(0).Blob({}).U(0).S("").U(0);
    // A tape is written without the base class's Serialize call, which a normal holder makes
    // first. Equal bytes therefore also show that this call adds nothing to the body.
    EXPECT_EQ(SaveBinary(holder), TapeBytes(tape));
    qCTestMeshHolder back;
    // Loading must replace the names and not append to them, so this one has to be gone
    // afterwards.
    back.m_oMesh.m_vNames.Append(qCTString<qChar>("stale"_qs));
    ASSERT_TRUE(LoadBinary(back, SaveBinary(holder)));
    EXPECT_EQ(back.m_oMesh.GetNbVertices(), 0u);
    EXPECT_EQ(back.m_oMesh.m_vNames.GetCount(), 0u);
}

TEST_F(TriangleMeshTest, PlainFormsRoundTripBitForBit)
{
    qCTestMeshHolder holder;
    FillSample(holder.m_oMesh);
    // NaN is unequal to itself, so the vertices are compared with memcmp below rather than with
    // ==.
    holder.m_oMesh.m_vVertices[1].m_v3Position.m_fX = std::numeric_limits<f32>::quiet_NaN();
    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        qCTestMeshHolder back;
        if (binary)
            ASSERT_TRUE(LoadBinary(back, SaveBinary(holder)));
        else
            ASSERT_TRUE(LoadFromText(back, SaveAsText(holder)));
        const qSTriangleMesh& m = back.m_oMesh;
        ASSERT_EQ(m.GetNbVertices(), 3u);
        EXPECT_EQ(std::memcmp(m.m_vVertices.GetData(), holder.m_oMesh.m_vVertices.GetData(), 3 * sizeof(qSVertex)), 0);
        EXPECT_EQ(Bits(m.m_vVertices[2].m_v3Normal.m_fX), 0x80000000u);
        ASSERT_EQ(m.GetNbTriangles(), 1u);
        EXPECT_EQ(m.m_vTriangles[0].m_auIndex[0], 2u);
        ASSERT_EQ(m.m_vNames.GetCount(), 1u);
        ASSERT_EQ(m.m_vLayers.GetCount(), 2u);
        EXPECT_EQ(m.m_vLayers[1]->GetName(), "skinning"_qs);
        EXPECT_TRUE(m.IsConsistent());
        // Saving the loaded mesh again and comparing the whole output covers what is not checked
        // one by one above, such as the layers' contents.
        if (binary)
            EXPECT_EQ(SaveBinary(back), SaveBinary(holder));
        else
            EXPECT_EQ(SaveAsText(back), SaveAsText(holder));
    }
}

TEST_F(TriangleMeshTest, MeshOfASharedObjectKeepsItsLayers)
{
    // The holder's body is read before the bodies of the layers it lists.
    qCTestMeshRefRoot root;
    // The root's destructor deletes the holder, so neither this one nor the one created by loading
    // is freed by the test.
    root.m_pHolder = new qCTestMeshHolder;
    FillSample(root.m_pHolder->m_oMesh);
    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        qCTestMeshRefRoot back;
        if (binary)
            ASSERT_TRUE(LoadBinary(back, SaveBinary(root)));
        else
            ASSERT_TRUE(LoadFromText(back, SaveAsText(root)));
        ASSERT_NE(back.m_pHolder, nullptr);
        const qSTriangleMesh& m = back.m_pHolder->m_oMesh;
        ASSERT_EQ(m.m_vLayers.GetCount(), 2u);
        EXPECT_EQ(m.m_vLayers[0]->GetCount(), 3u);
        EXPECT_EQ(m.m_vLayers[0]->GetName(), "uv1"_qs);
        EXPECT_TRUE(m.IsConsistent());
    }

    // A layer read after its mesh with another count is reported once the file is read, and sized
    // to the vertices.
    auto layer = std::make_unique<qCVec3VertexLayer>();
    layer->SetName("tangent"_qs);
    layer->SetCount(5);
    CMeshTape tape;
    PlainBody(tape, {MakeVertex(1.0f)}, {}).U(1).Ref(layer.get());
    qCTestMeshRefRoot bad;
    bad.m_pHolder = new qCTestMeshHolder;
    bad.m_pHolder->m_pTape = &tape;
    CLogCapture log;
    qCTestMeshRefRoot back;
    // The load succeeds here, although the same kind of mismatch fails it when the holder is the
    // file's root (see "layer of another count" below). Through a reference the layer's count is
    // not yet known while the mesh is read, so the check has to wait and then resizes the layer.
    ASSERT_TRUE(LoadBinary(back, SaveBinary(bad)));
    EXPECT_TRUE(log.Contains({"triangle mesh", "'tangent' holds 5 elements for 1 vertices"}));
    ASSERT_EQ(back.m_pHolder->m_oMesh.m_vLayers.GetCount(), 1u);
    EXPECT_TRUE(back.m_pHolder->m_oMesh.IsConsistent());
}

TEST_F(TriangleMeshTest, QuantisedVertexFormsComeBackWithinOneStep)
{
    for (u8 form : {u8(1), u8(2)})
    {
        SCOPED_TRACE(form);
        qCTestMeshHolder holder;
        qSTriangleMesh& mesh = holder.m_oMesh;
        qSVertex* v = mesh.AddVertices(4);
        // Three unit normals lie along or between different axes, and the last has length zero,
        // which a packing that normalises or rebuilds an axis has to survive.
        const qCVec3 normals[4] = {{0, -1, 0}, {0.6f, 0.8f, 0}, {0, 0.8f, -0.6f}, {0, 0, 0}};
        for (u32 i = 0; i < 4; ++i)
        {
            // The bases are -2, -0.5, 1 and 2.5, so each position axis spans 4.5, which is the
            // range used for the step below.
            v[i] = MakeVertex(f32(i) * 1.5f - 2.0f);
            v[i].m_v3Normal = normals[i];
        }
        v[3].m_cColor = qCColor(2.0f, -0.5f, 0.25f, 0.0f); // out of range: low 8 bits of the product
        *mesh.AddTriangles(1) = qSTriangle{{0, 1, 3}};
        mesh.SetVertexStorageForm(form);
        qCTestMeshHolder back;
        ASSERT_TRUE(LoadBinary(back, SaveBinary(holder)));
        const qSTriangleMesh& m = back.m_oMesh;
        ASSERT_EQ(m.GetNbVertices(), 4u);
        EXPECT_EQ(m.GetVertexStorageForm(), form);
        // Codes run from 0 to 65534, so one step is the range over 65534, about 0.00007. The extra
        // one percent on the tolerance allows for float rounding.
        const f32 step = 4.5f / 65534.0f;
        for (u32 i = 0; i < 4; ++i)
        {
            for (u32 k = 0; k < 3; ++k)
                EXPECT_NEAR(m.m_vVertices[i].m_v3Position[k], v[i].m_v3Position[k], step * 1.01f);
            EXPECT_NEAR(m.m_vVertices[i].m_v2TexCoord.m_fX, v[i].m_v2TexCoord.m_fX, 1e-4f);
        }
        // The maximum comes back exactly; the minimum too.
        EXPECT_EQ(m.m_vVertices[3].m_v3Position.m_fX, v[3].m_v3Position.m_fX);
        EXPECT_EQ(m.m_vVertices[0].m_v3Position.m_fX, v[0].m_v3Position.m_fX);
        EXPECT_NEAR(m.m_vVertices[0].m_v3Normal.m_fY, -1.0f, 1e-4f);
        EXPECT_NEAR(m.m_vVertices[1].m_v3Normal.m_fX, 0.6f, 1e-3f);
        EXPECT_NEAR(m.m_vVertices[2].m_v3Normal.m_fZ, -0.6f, 1e-3f);
        const qCColor& c = m.m_vVertices[0].m_cColor;
        EXPECT_EQ(c.m_fR, 1.0f);
        // Colours lose more than positions: 0.5 x 255 = 127.5 is cut to 127, and 127 / 255 is
        // 0.498.
        EXPECT_NEAR(c.m_fG, 0.498f, 1e-3f);
        EXPECT_EQ(c.m_fB, 0.0f);
        EXPECT_EQ(c.m_fA, 1.0f);
        EXPECT_NEAR(m.m_vVertices[3].m_cColor.m_fR, 254.0f / 255.0f, 1e-6f); // 510 & 0xFF
        EXPECT_NEAR(m.m_vVertices[3].m_cColor.m_fG, 129.0f / 255.0f, 1e-6f); // -127 & 0xFF
        if (form == 2)
        {
            for (u32 k = 0; k < 3; ++k)
                EXPECT_FALSE(std::isnan(m.m_vVertices[3].m_v3Normal[k])); // zero-length normal packs
        }
        EXPECT_EQ(m.m_vTriangles[0].m_auIndex[2], 3u);
    }
}

// Stored codes decode as code x step + minimum with nothing held in range: the largest code is one
// rounding away from the maximum, and a normal code above the largest reads past 1.
TEST_F(TriangleMeshTest, QuantisedVerticesDecodeWithoutClamping)
{
    for (u8 form : {u8(1), u8(2)})
    {
        SCOPED_TRACE(int(form));
        qCTestMeshHolder holder;
        qSVertex* v = holder.m_oMesh.AddVertices(2);
        // The range -3.3 to 7.9 is one where 65534 x step + minimum does not round back to the
        // maximum: it gives 7.8999996. The minimum is code 0 and returns exactly.
        v[0].m_v3Position = qCVec3(-3.3f, -3.3f, -3.3f);
        v[0].m_v2TexCoord = qCVec2(-3.3f, -3.3f);
        v[0].m_v3Normal = qCVec3(0, 1, 0);
        v[1].m_v3Position = qCVec3(7.9f, 7.9f, 7.9f);
        v[1].m_v2TexCoord = qCVec2(7.9f, 7.9f);
        v[1].m_v3Normal = qCVec3(1, 0, 0);
        holder.m_oMesh.SetVertexStorageForm(form);
        std::vector<u8> bytes = SaveBinary(holder);
        if (form == 1)
        {
            // The second record's normal x (65534), y and z (32767 each): stored as 65535.
            const u8 normal[6] = {0xFE, 0xFF, 0xFF, 0x7F, 0xFF, 0x7F};
            auto at = std::search(bytes.begin(), bytes.end(), normal, normal + 6);
            ASSERT_NE(at, bytes.end());
            // The pattern must occur exactly once, or the patch below could change some other
            // value.
            ASSERT_EQ(std::search(at + 1, bytes.end(), normal, normal + 6), bytes.end());
            // Only the low byte changes, 0xFFFE to 0xFFFF. Code 65535 then decodes as 65535 x 2 /
            // 65534 - 1 = 1.0000305.
            at[0] = 0xFF;
        }
        qCTestMeshHolder back;
        ASSERT_TRUE(LoadBinary(back, bytes));
        const qSVertex& read = back.m_oMesh.m_vVertices[1];
        EXPECT_EQ(read.m_v3Position.m_fX, 7.8999996f);
        EXPECT_EQ(read.m_v3Position.m_fZ, 7.8999996f);
        EXPECT_EQ(read.m_v2TexCoord.m_fY, 7.8999996f);
        EXPECT_EQ(back.m_oMesh.m_vVertices[0].m_v3Position.m_fX, -3.3f);
        if (form == 1)
        {
            EXPECT_FLOAT_EQ(read.m_v3Normal.m_fX, 1.0000305f);
        }
    }
}

TEST_F(TriangleMeshTest, QuantiserAndNormalPacking)
{
    qSRangeQuantizer q;
    q.Set(-2.0f, 2.5f, 65534);
    // Encoding does hold its input in range, unlike decoding: values below the minimum become code
    // 0, and so does NaN, which has no meaningful conversion to an integer.
    EXPECT_EQ(q.Quantize(-3.0f), 0u);
    EXPECT_EQ(q.Quantize(std::numeric_limits<f32>::quiet_NaN()), 0u);
    EXPECT_EQ(q.Quantize(2.5f), 65534u);
    EXPECT_EQ(q.Dequantize(65534), 2.5f);
    // As floats both bounds are exactly 1, so the range has no width. The step must become 0,
    // because dividing by the width would give no usable code.
    q.Set(1.0f, 1.00000001f, 65534); // narrower than 1e-7: every code is the minimum
    EXPECT_EQ(q.m_fStep, 0.0f);
    EXPECT_EQ(q.Dequantize(1234), 1.0f);

    // Mostly along y: A and B are x and z, y is rebuilt.
    qCTestMeshHolder holder;
    qSVertex* v = holder.m_oMesh.AddVertices(2);
    v[0].m_v3Normal = qCVec3(0.1f, 0.99f, 0.0f);
    // Not of unit length on purpose of the check below: only the sign of the rebuilt y is tested,
    // and it must stay negative. A square root alone would lose it, so the sign has to be stored.
    v[1].m_v3Normal = qCVec3(0.0f, -1.0f, 0.2f);
    holder.m_oMesh.SetVertexStorageForm(2);
    const std::vector<u8> bytes = SaveBinary(holder);
    qCTestMeshHolder back;
    ASSERT_TRUE(LoadBinary(back, bytes));
    EXPECT_LT(back.m_oMesh.m_vVertices[1].m_v3Normal.m_fY, 0.0f);

    // The first two entries are the stored axes, x and z, and the last is the rebuilt one, y.
    const qSNormalAxes axes{0, 2, 1};
    u16 words[2];
    EncodeNormal(qCVec3(0, -1, 0), axes, words);
    const qCVec3 n = DecodeNormal(words, axes);
    EXPECT_NEAR(n.m_fX, 0.0f, 1e-4f);
    EXPECT_NEAR(n.m_fY, -1.0f, 1e-6f);
    EXPECT_NEAR(n.m_fZ, 0.0f, 1e-4f);
    EncodeNormal(qCVec3(0, 0, 0), axes, words);
    // A zero component is the middle code of its range: 32767 out of 65534 in the first word. The
    // second word gives one bit to the sign, so its range is half as large and the middle is
    // 16383.
    EXPECT_EQ(words[0], 32767u);
    EXPECT_EQ(words[1], 16383u); // sign clear
}

TEST_F(TriangleMeshTest, IndexFormsRoundTripAndPackAsSpecified)
{
    using namespace qTriangleMeshStorage;
    struct Width
    {
        u32 n, bytes, bits;
    };
    // The byte width follows the vertex count, not the highest index: 256 vertices take two bytes
    // although index 255 would fit in one. The bit width is the smallest that holds n - 1, so 256
    // still needs 8 bits, 257 needs 9, and a single vertex needs none.
    for (const Width& w : {Width{1, 1, 0}, Width{2, 1, 1}, Width{255, 1, 8}, Width{256, 2, 8}, Width{257, 2, 9},
                           Width{65535, 2, 16}, Width{65536, 4, 16}})
    {
        EXPECT_EQ(SmallestIndexBytes(w.n), w.bytes) << w.n;
        EXPECT_EQ(MinimumBitsPerIndex(w.n), w.bits) << w.n;
    }

    // N = 5, triangles (0, 1, 2), (2, 3, 4): 18 bits 0x88, 0x34, 0x02.
    qCTestMeshHolder holder;
    qSTriangleMesh& mesh = holder.m_oMesh;
    mesh.AddVertices(5);
    qSTriangle* t = mesh.AddTriangles(2);
    t[0] = qSTriangle{{0, 1, 2}};
    t[1] = qSTriangle{{2, 3, 4}};
    mesh.SetTriangleStorageForm(2);
    std::vector<qSVertex> zeros(5);
    // Vertices added to a mesh are all zero, so the expected ones are cleared byte by byte to
    // match them exactly.
    std::memset(static_cast<void*>(zeros.data()), 0, sizeof(qSVertex) * 5);
    CMeshTape tape;
    // Five vertices need 3 bits per index, and 6 indices make 18 bits. They are packed from the
    // lowest bit up: 0, 1 << 3, 2 << 6, 2 << 9, 3 << 12 and 4 << 15 add up to 0x23488, stored low
    // byte first as 88 34 02.
    tape.U(7).B(2).U(5).U(18).Blob({0x88, 0x34, 0x02}).B(0).U(5).Blob(Bytes(zeros.data(), 5)).U(0).S("").U(0);
    EXPECT_EQ(SaveBinary(holder), TapeBytes(tape));
    // A fresh mesh gets its triangle count from the bit count.
    qCTestMeshHolder back;
    // This form stores the number of bits and not of triangles: 18 / (3 x 3) = 2.
    ASSERT_TRUE(LoadBinary(back, SaveBinary(holder)));
    ASSERT_EQ(back.m_oMesh.GetNbTriangles(), 2u);
    EXPECT_EQ(back.m_oMesh.m_vTriangles[1].m_auIndex[2], 4u);

    // Larger meshes in both compact forms, indices at the top of their range.
    for (u8 form : {u8(1), u8(2)})
        for (u32 n : {255u, 256u, 65536u})
        {
            SCOPED_TRACE(n);
            qCTestMeshHolder big;
            big.m_oMesh.SetVertexCount(n);
            qSTriangle* tri = big.m_oMesh.AddTriangles(2);
            tri[0] = qSTriangle{{n - 1, 0, n / 2}};
            tri[1] = qSTriangle{{1, n - 1, n - 2}};
            big.m_oMesh.SetTriangleStorageForm(form);
            qCTestMeshHolder again;
            ASSERT_TRUE(LoadBinary(again, SaveBinary(big)));
            ASSERT_EQ(again.m_oMesh.GetNbTriangles(), 2u);
            // tri still points into the first mesh, whose triangles have not been resized since;
            // 24 bytes are two triangles of three 32-bit indices.
            EXPECT_EQ(std::memcmp(again.m_oMesh.m_vTriangles.GetData(), tri, 24), 0);
        }

    // N = 1: no bits, no blob; the triangles the mesh holds read as zeros.
    qCTestMeshHolder one;
    one.m_oMesh.AddVertices(1);
    *one.m_oMesh.AddTriangles(1) = qSTriangle{{0, 0, 0}};
    one.m_oMesh.SetTriangleStorageForm(2);
    qCTestMeshHolder oneBack;
    *oneBack.m_oMesh.AddTriangles(1) = qSTriangle{{7, 7, 7}};
    ASSERT_TRUE(LoadBinary(oneBack, SaveBinary(one)));
    ASSERT_EQ(oneBack.m_oMesh.GetNbTriangles(), 1u);
    EXPECT_EQ(oneBack.m_oMesh.m_vTriangles[0].m_auIndex[0], 0u);
}

TEST_F(TriangleMeshTest, OldVersionsRead)
{
    // Position, normal and texture coordinates of one vertex. Vertex i adds i to each value, so
    // vertex 2 has coordinates (2.5, 2.25).
    const std::vector<f32> v1Vertex = {1, 2, 3, 0, 1, 0, 0.5f, 0.25f};
    auto v1Body = [&](CMeshTape& t, bool names) {
        t.U(1).U(1).U(0).U(1).U(2);               // version, one triangle
        t.U(3);                                   // three version-1 vertices
        for (u32 i = 0; i < 3; ++i)
        {
            for (f32 f : v1Vertex)
                t.F(f + f32(i));
            // Four pairs of a bone byte and a weight. The first bone is i + 1, so vertex 2 must
            // come back with bone 3 and then bone 9 at weight 0.25.
            t.B(u8(i + 1)).F(0.75f).B(9).F(0.25f).B(0).F(0).B(0).F(0); // bones and weights
            t.Floats({0, 0, 1});                                       // binormal
            t.Floats({1, 0, 0});                                       // tangent
            t.Floats({0.1f, 0.2f, 0.3f, 0.4f});                        // colour
        }
        t.U(names ? 1 : 0);
        if (names)
            t.S("hip");
        t.S("");
    };
    for (bool names : {false, true})
    {
        SCOPED_TRACE(names);
        CMeshTape tape;
        v1Body(tape, names);
        qCTestMeshHolder holder;
        ASSERT_TRUE(LoadTape(tape, holder));
        const qSTriangleMesh& m = holder.m_oMesh;
        ASSERT_EQ(m.GetNbVertices(), 3u);
        EXPECT_EQ(m.m_vVertices[2].m_v2TexCoord, qCVec2(2.5f, 2.25f));
        EXPECT_EQ(m.m_vVertices[0].m_cColor.m_fA, 0.4f);
        // Version 1 keeps tangent and binormal inside each vertex, and loading turns them into
        // layers in both cases. The bones and weights become a skinning layer only when the mesh
        // has bone names; otherwise they are read and dropped.
        ASSERT_EQ(m.m_vLayers.GetCount(), names ? 3u : 2u);
        const auto* tangent = static_cast<const qCVec3VertexLayer*>(m.FindVertexLayer("tangent"_qs));
        const auto* binormal = static_cast<const qCVec3VertexLayer*>(m.FindVertexLayer("binormal"_qs));
        ASSERT_TRUE(tangent && binormal);
        EXPECT_EQ(tangent->m_vData[1], qCVec3(1, 0, 0));
        EXPECT_EQ(binormal->m_vData[1], qCVec3(0, 0, 1));
        const qIVertexLayer* skin = m.FindVertexLayer("skinning"_qs);
        EXPECT_EQ(skin != nullptr, names);
        if (skin)
        {
            const auto& w = static_cast<const qCSkinning8VertexLayer*>(skin)->m_vData[2];
            EXPECT_EQ(w.m_auBones[0], 3u);
            EXPECT_EQ(w.m_auBones[1], 9u);
            EXPECT_EQ(w.m_afWeights[1], 0.25f);
        }
        EXPECT_TRUE(m.IsConsistent());
    }

    // Versions 2 to 6: per-element forms up to 4, "Bytes" blobs from 5, a matrix after version 4.
    qSVertex vertex = MakeVertex(3.0f);
    auto perElementVertex = [&](CMeshTape& t) {
        const qSVertex& v = vertex;
        t.Floats({v.m_v3Position.m_fX, v.m_v3Position.m_fY, v.m_v3Position.m_fZ, v.m_v3Normal.m_fX, v.m_v3Normal.m_fY,
                  v.m_v3Normal.m_fZ, v.m_v2TexCoord.m_fX, v.m_v2TexCoord.m_fY, v.m_cColor.m_fR, v.m_cColor.m_fG,
                  v.m_cColor.m_fB, v.m_cColor.m_fA});
    };
    // All indices are 0 because the mesh has a single vertex, and an index past the vertices fails
    // the load.
    const qSTriangle tri{{0, 0, 0}};
    for (u32 version = 2; version <= 6; ++version)
    {
        SCOPED_TRACE(version);
        CMeshTape t;
        t.U(version);
        // Form bytes appear from version 3 on. None of versions 2 to 6 stores a vertex count ahead
        // of the triangles, as version 7 does.
        if (version >= 3)
            t.B(0);
        if (version <= 4)
        {
            t.U(1).U(0).U(0).U(0);
        }
        else
        {
            t.U(1).Blob(Bytes(&tri, 1));
        }
        if (version >= 3)
            t.B(0);
        if (version <= 4)
        {
            t.U(1);
            perElementVertex(t);
        }
        else
            t.U(1).Blob(Bytes(&vertex, 1));
        t.U(0).S("").U(0);
        if (version == 4)
            for (u32 i = 0; i < 16; ++i)
                t.F(i % 5 == 0 ? 1.0f : 0.0f);
        qCTestMeshHolder holder;
        ASSERT_TRUE(LoadTape(t, holder));
        ASSERT_EQ(holder.m_oMesh.GetNbVertices(), 1u);
        EXPECT_EQ(holder.m_oMesh.m_vVertices[0], vertex);
        EXPECT_EQ(holder.m_oMesh.GetNbTriangles(), 1u);
        // Only version 4 takes the sixteen floats after the layers.
        CMeshTape other = t;
        if (version == 4)
            other.Floats({}); // unchanged: the same tape without its matrix is built below
        else
            for (u32 i = 0; i < 16; ++i)
                other.F(0.0f);
        if (version != 4)
        {
            // For these versions the sixteen floats are left over after the layers, and a body
            // that is not read to its end makes the load fail. The capture takes in the messages
            // this logs.
            CLogCapture log;
            qCTestMeshHolder extra;
            EXPECT_FALSE(LoadTape(other, extra));
        }
    }
}

TEST_F(TriangleMeshTest, BrokenDataFailsNamingTheMesh)
{
    const qSVertex vertex = MakeVertex(0.0f);
    auto layer = std::make_unique<qCVec3VertexLayer>();
    layer->SetName("tangent"_qs);
    layer->SetCount(2); // for a one-vertex mesh

    // Each case pairs a faulty body with a part of the message it must log, so a load that fails
    // for another reason does not pass.
    struct Case
    {
        const char* name;
        CMeshTape tape;
        const char* message;
    };
    std::vector<Case> cases;
    {
        CMeshTape t;
        PlainBody(t, {vertex}, {qSTriangle{{0, 1, 0}}}).U(0);
        cases.push_back({"index past the vertices", t, "names vertex 1 of 1"});
    }
    {
        CMeshTape t;
        PlainBody(t, {vertex}, {}).U(1).Ref(layer.get());
        cases.push_back({"layer of another count", t, "holds 2 elements for 1 vertices"});
    }
    {
        CMeshTape t;
        PlainBody(t, {vertex}, {}).U(1).Ref(nullptr);
        cases.push_back({"null layer", t, "vertex layer 0 is missing"});
    }
    {
        CMeshTape t;
        PlainBody(t, {vertex}, {}).U(2).Ref(layer.get()).Ref(layer.get());
        cases.push_back({"layer listed twice", t, "triangle mesh"});
    }
    {
        CMeshTape t;
        // With 3 bits per index a triangle takes 9 bits, and 17 is not a multiple of 9.
        t.U(7).B(2).U(5).U(17).Blob({0x88, 0x34, 0x02});
        cases.push_back({"bits not whole triangles", t, "not whole triangles"});
    }
    {
        CMeshTape t;
        // Quantised vertices take their count from the triangle part, which holds it in version 7
        // but not in version 5.
        t.U(5).B(0).U(0).Blob({}).B(1);
        cases.push_back({"quantised vertices without a count", t, "without a stored vertex count"});
    }
    {
        CMeshTape t;
        // The size a count asks for must be compared with the remaining input before memory is
        // taken for it: this one means 3 GB of triangles against three bytes. The next two cases
        // claim large blocks and end where the data would begin.
        t.U(7).B(0).U(0).U(0x10000000u).Blob({1, 2, 3});
        cases.push_back({"count beyond the input", t, "more than the input holds"});
    }
    {
        CMeshTape t;
        t.U(7).B(1).U(300).U(0x7FFFFFFFu);
        cases.push_back({"index block beyond the input", t, "more than the input holds"});
    }
    {
        CMeshTape t;
        t.U(7).B(0).U(0x1000000u).U(0).Blob({}).B(2).U(0).U(0);
        cases.push_back({"quantised block beyond the input", t, "more than the input holds"});
    }
    {
        CMeshTape t;
        t.U(7).B(0).U(3).U(0).Blob({}).B(2).B(0);
        for (u32 k = 0; k < 3; ++k)
            t.B(0).F(0).F(1).U(65534);
        t.B(0).B(1).B(1).Blob(std::vector<u8>(64));
        cases.push_back({"normal axes not distinct", t, "not two different axes"});
    }
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture and holder for each case keep messages and mesh contents of one case out
        // of the next.
        CLogCapture log;
        qCTestMeshHolder holder;
        EXPECT_FALSE(LoadTape(c.tape, holder));
        EXPECT_TRUE(log.Contains({"triangle mesh", c.message})) << (log.Lines().empty() ? "" : log.Lines()[0].m_sText);
    }

    // A layer listed twice by a read that fails after the list (a version-4 mesh without its
    // matrix) is still freed once.
    CMeshTape t;
    // Version 4 has no vertex count in its triangle part and needs sixteen floats after the
    // layers. The body ends without them, so the failure comes when the mesh already holds its
    // list.
    t.U(4).B(0).U(0).B(0).U(0).U(0).S("").U(2).Ref(layer.get()).Ref(layer.get());
    CLogCapture log;
    qCTestMeshHolder holder;
    EXPECT_FALSE(LoadTape(t, holder));
    EXPECT_EQ(holder.m_oMesh.m_vLayers.GetCount(), 2u);
    // The list keeps its length, but the repeated entry is set to null, so destroying the mesh
    // deletes the shared layer once.
    EXPECT_EQ(holder.m_oMesh.m_vLayers[1], nullptr);
}

// Writes the fuzz targets' seeds (run by hand with --gtest_also_run_disabled_tests and
// Q_MESH_SEED_DIR set): meshes in every storage form, binary and text, and sets of them.
TEST_F(TriangleMeshTest, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("Q_MESH_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // The first byte of each file tells binary ('0') from text ('1'), and the saved data follows
    // it. A failed open leaves only this lambda, so the remaining files are still tried.
    auto write = [&](const std::string& name, char selector, const std::vector<u8>& bytes) {
        FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputc(selector, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    // Three triangle forms times three vertex forms, each saved both ways, make 18 files; the mesh
    // set below adds two more.
    for (u8 tf = 0; tf < 3; ++tf)
        for (u8 vf = 0; vf < 3; ++vf)
        {
            qCTestMeshHolder holder;
            FillSample(holder.m_oMesh);
            holder.m_oMesh.SetTriangleStorageForm(tf);
            holder.m_oMesh.SetVertexStorageForm(vf);
            const std::string name = "mesh_t" + std::to_string(tf) + "_v" + std::to_string(vf);
            write(name + ".ob", '0', SaveBinary(holder));
            const std::string text = SaveAsText(holder);
            write(name + ".ot", '1', std::vector<u8>(text.begin(), text.end()));
        }
    qCTestMeshSetHolder set;
    qSTriangleMesh* a = set.m_oSet.CreateMesh();
    FillSample(*a);
    qCMatrix4 moved;
    moved.SetTranslation(qCVec3(1, 2, 3));
    // The first mesh is placed by a translated instance, while the box mesh is added without one
    // here, so the seed holds both kinds. The set owns both meshes.
    set.m_oSet.AddMeshInstance(a, moved);
    set.m_oSet.CreateMesh()->AddUnitBox();
    write("set.ob", '0', SaveBinary(set));
    const std::string text = SaveAsText(set);
    write("set.ot", '1', std::vector<u8>(text.begin(), text.end()));
}
