/*
 * Exercises a mesh buffer through its life: filling it with geometry, saving and loading it as
 * text and binary, and building, dropping and restoring its GPU object. Its mesh set keeps
 * geometry in meshes and places them through instances with a matrix, so counts and bounds follow
 * the instances, not the meshes. The helpers build quads and skinned triangles small enough to
 * work out each expected number by hand. Tests that reach the GPU first open a recording render
 * module, which logs back-end calls by name and can be told to fail creation.
 */
#include "render/MeshBuffer.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderTestSupport.h"
#include "render/VertexLayers.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace
{
class MeshBufferTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Returns the summary as a std::string, so that EXPECT_EQ compares characters and prints both
// texts on failure.
std::string Info(const qCMeshBuffer& buffer)
{
    qCTString<> out;
    buffer.GetInfo(out);
    return out.CStr();
}

// A quad of 4 vertices and 2 triangles at x offset dx.
void AddQuadMesh(qSTriangleMesh& mesh, f32 dx)
{
    // AddQuad returns the first of the four new vertices. The pointer is used up here, before the
    // mesh grows again.
    qSVertex* v = mesh.AddQuad();
    const f32 corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 i = 0; i < 4; ++i)
        v[i].m_v3Position = qCVec3(corners[i][0] + dx, corners[i][1], 0.0f);
}

qCMatrix4 Translation(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    // A default matrix is the identity, so setting the three offsets is enough. They go under
    // first index 3.
    m.m_af[3][0] = x;
    m.m_af[3][1] = y;
    m.m_af[3][2] = z;
    return m;
}

// One skinned vertex influenced by bone with weight 1 (slot 0) on a one-triangle mesh.
void AddSkinnedTriangle(qSTriangleMesh& mesh, u8 bone)
{
    mesh.AddTriangle(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0));
    auto* skin = static_cast<qCSkinning8VertexLayer*>(mesh.GetOrAddSkinningLayer());
    // A failed ASSERT_ leaves only this helper; the calling test runs on.
    ASSERT_NE(skin, nullptr);
    // Tying each vertex to bone 0 first leaves vertex 1 as the one that names the requested bone.
    // Expected messages such as "vertex 1 names bone 70" rest on this.
    for (qSSkinningWeights8& w : skin->m_vData)
        w = qSSkinningWeights8(0);
    skin->m_vData[1] = qSSkinningWeights8(bone);
}
} // namespace

TEST_F(MeshBufferTest, CountsFollowTheInstances)
{
    qCMeshBuffer buffer;
    EXPECT_EQ(Info(buffer), "0 Vx 0 Tri");
    EXPECT_EQ(buffer.m_uChannelMask, 0xFFFFFFFFu);
    // On an empty set GetFirstMesh creates a mesh together with one instance of it. Later calls
    // return that same mesh, as the pointer comparison below checks.
    qSTriangleMesh* first = buffer.m_oMeshSet.GetFirstMesh();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(buffer.m_oMeshSet.m_vMeshes.GetCount(), 1u);
    ASSERT_EQ(buffer.m_oMeshSet.m_vInstances.GetCount(), 1u);
    EXPECT_TRUE(IsSimpleMeshSet(buffer.m_oMeshSet));
    EXPECT_EQ(buffer.m_oMeshSet.GetFirstMesh(), first);

    // 8 vertices and 4 triangles, placed twice.
    AddQuadMesh(*first, 0.0f);
    AddQuadMesh(*first, 2.0f);
    buffer.m_oMeshSet.AddMeshInstance(first, Translation(0, 5, 0));
    EXPECT_EQ(Info(buffer), "16 Vx 8 Tri");
    // A second instance is enough to end the simple state, although the set still holds a single
    // mesh.
    EXPECT_FALSE(IsSimpleMeshSet(buffer.m_oMeshSet));

    u64 ram = 0;
    u64 vram = 0;
    buffer.GetMemoryUsage(ram, vram);
    u64 base = 0;
    // An empty buffer gives the fixed cost, so the difference is geometry alone: 16 * 48 + 8 * 12
    // = 864 bytes. The shared mesh is charged once per instance, since it holds just 8 vertices
    // and 4 triangles itself.
    qCMeshBuffer().GetMemoryUsage(base, vram);
    EXPECT_GT(base, 0u);
    EXPECT_EQ(ram - base, 16u * 48 + 8u * 12);
    EXPECT_EQ(vram, 0u);

    buffer.UpdateBounds();
    EXPECT_EQ(buffer.m_oBounds.m_v3Min, qCVec3(0, 0, 0));
    // The two quads span x 0 to 3 and y 0 to 1. The second instance lifts them to y 5 to 6, so the
    // union ends at (3, 6, 0).
    EXPECT_EQ(buffer.m_oBounds.m_v3Max, qCVec3(3, 6, 0));
    buffer.m_oMeshSet.Clear();
    buffer.UpdateBounds();
    // With no instances the box stays inverted, minimum above maximum, which tells an empty box
    // from one around a single point.
    EXPECT_EQ(buffer.m_oBounds.m_v3Min.m_fX, FLT_MAX);
    EXPECT_EQ(buffer.m_oBounds.m_v3Max.m_fX, -FLT_MAX);
}

TEST_F(MeshBufferTest, AddQuadStripAppendsTrianglesThenVertexPairs)
{
    struct Case
    {
        // Must be 0 or 3: a non-zero value adds one triangle, and the expected indices start after
        // its 3 vertices.
        u32 existing;
        u32 n;
        bool doubleSided;
        // Quad i uses vertices b, b+1, b+2 and b+2, b+1, b+3, where b is the strip's start, plus 2
        // for the second triangle on. Double-sided strips follow each triangle with its reverse,
        // so 0, 1, 2 is followed by 2, 1, 0.
        std::vector<u32> indices;
    };
    const Case cases[] = {
        {0, 1, false, {0, 1, 2, 2, 1, 3}},
        {0, 1, true, {0, 1, 2, 2, 1, 0, 2, 1, 3, 3, 1, 2}},
        {3, 2, false, {3, 4, 5, 5, 4, 6, 5, 6, 7, 7, 6, 8}},
        {3, 0, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.existing * 100 + c.n * 10 + c.doubleSided);
        qSTriangleMesh mesh;
        if (c.existing)
            mesh.AddTriangle(qCVec3(1, 1, 1), qCVec3(2, 2, 2), qCVec3(3, 3, 3));
        // The layer exists before the strip is added, so the count check below shows that adding
        // vertices also grows the layers already there.
        qIVertexLayer* tangents = mesh.GetOrAddVec3Layer("tangent"_qs);
        const u32 trianglesBefore = mesh.GetNbTriangles();
        qSVertex* first = mesh.AddQuadStrip(c.n, c.doubleSided);
        // A strip of n quads needs n + 1 vertex pairs. With n = 0 one pair is still added, so 3
        // existing vertices become 5 while no triangle is appended.
        ASSERT_EQ(mesh.GetNbVertices(), c.existing + 2 * c.n + 2);
        EXPECT_EQ(first, &mesh.m_vVertices[c.existing]);
        EXPECT_EQ(first->m_v3Position, qCVec3(0, 0, 0));
        EXPECT_EQ(tangents->GetCount(), mesh.GetNbVertices());
        std::vector<u32> got;
        for (u32 t = trianglesBefore; t < mesh.GetNbTriangles(); ++t)
            for (u32 k = 0; k < 3; ++k)
                got.push_back(mesh.m_vTriangles[t].m_auIndex[k]);
        EXPECT_EQ(got, c.indices);
        EXPECT_TRUE(mesh.IsConsistent());
    }
}

TEST_F(MeshBufferTest, StoredFormsRoundTrip)
{
    struct Case
    {
        const char* name;
        void (*build)(qCMeshBuffer&);
        // True when the whole set is stored, false when one mesh alone is enough. The short form
        // fits only a single mesh with a single, bit-exact identity instance.
        bool setForm;
        u32 meshes;
        u32 instances;
    };
    const Case cases[] = {
        {"one identity instance", [](qCMeshBuffer& b) { AddQuadMesh(*b.m_oMeshSet.GetFirstMesh(), 0.0f); }, false, 1, 1},
        {"a transform that differs in one bit",
         [](qCMeshBuffer& b) {
             AddQuadMesh(*b.m_oMeshSet.GetFirstMesh(), 0.0f);
             // -0.0f compares equal to 0.0f, so a comparison of float values would take this
             // matrix for the identity and the sign bit would be lost on saving.
             b.m_oMeshSet.m_vInstances[0].m_mTransform.m_af[0][1] = -0.0f;
         },
         true, 1, 1},
        {"a mesh placed twice",
         [](qCMeshBuffer& b) {
             qSTriangleMesh* mesh = b.m_oMeshSet.GetFirstMesh();
             AddQuadMesh(*mesh, 0.0f);
             b.m_oMeshSet.AddMeshInstance(mesh, Translation(0, 0, 4));
         },
         true, 1, 2},
        // The first mesh alone would lose the placed one.
        {"an identity instance of a later mesh",
         [](qCMeshBuffer& b) {
             // This mesh is added without an instance, hence two meshes but one instance in the
             // expected counts.
             b.m_oMeshSet.m_vMeshes.Append(qSTriangleMesh::Create());
             qSTriangleMesh* placed = qSTriangleMesh::Create();
             AddQuadMesh(*placed, 1.0f);
             b.m_oMeshSet.AddMeshInstance(placed, qCMatrix4());
         },
         true, 2, 1},
        {"nothing", [](qCMeshBuffer&) {}, false, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCMeshBuffer source;
        c.build(source);
        source.UpdateBounds();
        source.m_fAux = 2.5f;
        const u32 vertices = source.GetVertexCount();
        const std::string text = SaveAsText(source);
        // The form flag is the first value in the object's body, so the opening brace anchors the
        // search to it and not to some later bool.
        EXPECT_NE(text.find(c.setForm ? "{\nb|(null)=1\n" : "{\nb|(null)=0\n"), std::string::npos) << text;
        for (bool binary : {false, true})
        {
            qCMeshBuffer loaded;
            ASSERT_TRUE(binary ? BinaryRoundTrip(source, loaded) : LoadFromText(loaded, text));
            EXPECT_EQ(loaded.m_oMeshSet.m_vMeshes.GetCount(), c.meshes);
            EXPECT_EQ(loaded.m_oMeshSet.m_vInstances.GetCount(), c.instances);
            EXPECT_EQ(loaded.GetVertexCount(), vertices);
            EXPECT_EQ(loaded.m_oBounds.m_v3Min, source.m_oBounds.m_v3Min);
            EXPECT_EQ(loaded.m_oBounds.m_v3Max, source.m_oBounds.m_v3Max);
            EXPECT_EQ(loaded.m_fAux, 2.5f);
            // Saving the copy again must give the same text, which also covers matrices, indices
            // and other data that the counts above don't look at.
            EXPECT_EQ(SaveAsText(loaded), text);
        }
    }
}

TEST_F(MeshBufferTest, OlderVersionsReadTheirOwnFields)
{
    qCMeshBuffer source;
    AddQuadMesh(*source.m_oMeshSet.GetFirstMesh(), 0.0f);
    // This box differs on purpose from the quad's own, (0, 0, 0) to (1, 1, 0), so a box read from
    // the text can be told from one computed from the mesh.
    source.m_oBounds = qCBox3(-1, -2, -3, 4, 5, 6);
    source.m_fAux = 2.5f;
    const std::string current = SaveAsText(source);
    const std::string bounds = "f|(null)=-1\nf|(null)=-2\nf|(null)=-3\nf|(null)=4\nf|(null)=5\nf|(null)=6\n";
    // The replacements below search for exactly this ending. Checking it first makes a change of
    // the stored layout fail here, with the text printed.
    ASSERT_NE(current.find(bounds + "f|(null)=2.5\n}"), std::string::npos) << current;

    struct Case
    {
        const char* version;
        std::string tail; // what follows the mesh
        f32 aux;
        bool storedBounds;
    };
    const Case cases[] = {
        {"1.3", bounds + "f|(null)=2.5\n}", 2.5f, true},
        {"1.2", bounds + "f|=7\n}", 0.0f, true},
        {"1.1", bounds + "}", 0.0f, true},
        {"1.0", "}", 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::string text = Replaced(current, "qCMeshBuffer[5825](1.4)", std::string("qCMeshBuffer[5825](") + c.version + ")");
        // The older layouts have no form flag; the mesh follows the brace directly.
        text = Replaced(text, "{\nb|(null)=0\n", "{\n");
        text = Replaced(text, bounds + "f|(null)=2.5\n}", c.tail);
        qCMeshBuffer loaded;
        ASSERT_TRUE(LoadFromText(loaded, text)) << text;
        EXPECT_EQ(loaded.GetVertexCount(), 4u);
        // Version 1.2 also ends in a float, but its 7 must be read past and not end up in m_fAux,
        // which stays 0.
        EXPECT_EQ(loaded.m_fAux, c.aux);
        // Without a stored box the box is that of the mesh.
        EXPECT_EQ(loaded.m_oBounds.m_v3Min, c.storedBounds ? qCVec3(-1, -2, -3) : qCVec3(0, 0, 0));
        EXPECT_EQ(loaded.m_oBounds.m_v3Max, c.storedBounds ? qCVec3(4, 5, 6) : qCVec3(1, 1, 0));
    }
}

TEST_F(MeshBufferTest, LoadsRefuseWhatTheBackEndCannotIndex)
{
    struct Case
    {
        const char* name;
        u8 bone;
        f32 weight;
        bool loads;
    };
    const Case cases[] = {
        {"bone 63", 63, 1.0f, true},
        {"bone 64", 64, 1.0f, false},
        {"bone 200 with a negative weight", 200, -0.5f, false},
        {"bone 200 in a slot without weight", 200, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCMeshBuffer source;
        AddSkinnedTriangle(*source.m_oMeshSet.GetFirstMesh(), 1);
        auto* skin = static_cast<qCSkinning8VertexLayer*>(source.m_oMeshSet.GetFirstMesh()->FindSkinningLayer());
        // Slot 1 of vertex 2 gets the bone under test. Whether the bone is checked depends on the
        // weight being non-zero, not positive: -0.5 is refused, while 0 lets even bone 200
        // through.
        skin->m_vData[2].m_auBones[1] = c.bone;
        skin->m_vData[2].m_afWeights[1] = c.weight;
        CLogCapture log;
        qCMeshBuffer loaded;
        EXPECT_EQ(BinaryRoundTrip(source, loaded), c.loads);
        EXPECT_EQ(log.Contains({"mesh buffer: mesh 0: vertex 2 names bone", "(at most 64 bones)"}), !c.loads);
    }

    // A skeleton of fewer bones lowers the limit; triangle indices are checked as well.
    qCMeshBuffer buffer;
    qSTriangleMesh* mesh = buffer.m_oMeshSet.GetFirstMesh();
    AddSkinnedTriangle(*mesh, 10);
    qCTString<> reason;
    // The first argument is a count, so valid bones run from 0 to count - 1: bone 10 passes with
    // 11 bones and fails with 10. The reason pointer may be null.
    EXPECT_TRUE(buffer.CheckMeshes(11, nullptr));
    EXPECT_FALSE(buffer.CheckMeshes(10, &reason));
    EXPECT_STREQ(reason.CStr(), "mesh 0: vertex 1 names bone 10 (at most 10 bones)");
    // The mesh has 3 vertices, so 2 is the highest valid index and 3 is one past the end.
    mesh->m_vTriangles[0].m_auIndex[2] = 3;
    EXPECT_FALSE(buffer.CheckMeshes(64, nullptr));
}

TEST_F(MeshBufferTest, EditsRebuildTheGpuObjectOnlyWhenOneExists)
{
    qCRecordingRenderModuleScope module;
    qCMeshBufferPtr buffer;
    const u32 flags = 5;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->HasApiObject());
    EXPECT_NE(buffer->GetGpuObject(), nullptr);

    // Two placements are merged into one mesh before the build.
    buffer->Lock();
    qSTriangleMesh* mesh = buffer->m_oMeshSet.GetFirstMesh();
    AddQuadMesh(*mesh, 0.0f);
    buffer->m_oMeshSet.AddMeshInstance(mesh, Translation(0, 2, 0));
    buffer->MarkDirty(MeshChannel_All);
    // Cleared just before Unlock, so the log shows that Unlock itself does the rebuild, destroying
    // the old object before creating the new one.
    module->m_vCalls.clear();
    buffer->Unlock();
    EXPECT_FALSE(buffer->IsLocked());
    EXPECT_EQ(module->m_vCalls, (std::vector<std::string>{"DestroyMeshBuffer", "CreateMeshBuffer"}));
    EXPECT_TRUE(IsSimpleMeshSet(buffer->m_oMeshSet));
    EXPECT_EQ(buffer->m_oMeshSet.m_vMeshes.GetCount(), 1u);
    // The merge writes both placements out as real vertices: 2 * 4 vertices and 2 * 2 triangles.
    // The GPU memory below follows from that, 8 * 48 + 4 * 12 = 432 bytes.
    EXPECT_EQ(buffer->GetGpuVertexCount(), 8u);
    EXPECT_EQ(buffer->GetGpuTriangleCount(), 4u);
    EXPECT_EQ(buffer->m_uDirtyChannels, 0u);
    EXPECT_EQ(buffer->m_uLockVertexCount, 8u);
    EXPECT_EQ(buffer->m_oBounds.m_v3Max, qCVec3(1, 3, 0));
    u64 ram = 0;
    u64 vram = 0;
    buffer->GetMemoryUsage(ram, vram);
    EXPECT_EQ(vram, 8u * 48 + 4u * 12);

    // Nothing dirty: nothing rebuilt.
    module->m_vCalls.clear();
    buffer->Lock();
    buffer->Unlock();
    EXPECT_TRUE(module->m_vCalls.empty());

    // Everything dirty rebuilds and recomputes the box.
    buffer->m_oBounds = qCBox3();
    // Unlock follows Invalidate without a separate Lock. The box was emptied above, so its old
    // value can only come back by being recomputed.
    buffer->Invalidate();
    EXPECT_EQ(buffer->m_uLockVertexCount, 0u);
    buffer->Unlock();
    EXPECT_EQ(module->m_vCalls.size(), 2u);
    EXPECT_EQ(buffer->m_oBounds.m_v3Max, qCVec3(1, 3, 0));

    // A failing build leaves the restore flag set; a release clears the counts.
    EXPECT_TRUE(buffer->DropApiObject(true));
    EXPECT_EQ(buffer->GetGpuVertexCount(), 0u);
    module->m_bFailCreates = true;
    EXPECT_FALSE(buffer->Restore());
    EXPECT_TRUE(buffer->m_bApiObjectReleased);
    EXPECT_FALSE(buffer->HasApiObject());
    module->m_bFailCreates = false;
    EXPECT_TRUE(buffer->Restore());
    EXPECT_FALSE(buffer->m_bApiObjectReleased);
    EXPECT_TRUE(buffer->HasApiObject());

    // Without a GPU object the dirty channels wait.
    qCMeshBuffer plain;
    plain.Lock();
    AddQuadMesh(*plain.m_oMeshSet.GetFirstMesh(), 0.0f);
    plain.MarkDirty(MeshChannel_Position | MeshChannel_Triangles);
    plain.Unlock();
    // The channels stay marked for a later build, but Unlock still updates the box.
    EXPECT_EQ(plain.m_uDirtyChannels, MeshChannel_Position | MeshChannel_Triangles);
    EXPECT_EQ(plain.m_oBounds.m_v3Max, qCVec3(1, 1, 0));

    // The dynamic buffer and its GPU object go with this test's module.
    buffer.Release();
    GetMeshBufferLibrary().DeleteUnusedResources();
}

TEST_F(MeshBufferTest, BuildsKeepTheCpuGeometryUnlessAskedAndRefuseBadMeshes)
{
    qCRecordingRenderModuleScope module;
    for (u32 flags : {1u, 5u, 0x21u})
    {
        SCOPED_TRACE(flags);
        qCMeshBuffer buffer;
        buffer.m_uLoadFlags = flags;
        AddQuadMesh(*buffer.m_oMeshSet.GetFirstMesh(), 0.0f);
        EXPECT_TRUE(buffer.AcquireApiObject());
        EXPECT_EQ(buffer.GetGpuVertexCount(), 4u);
        // Flag 0x20 gives up the CPU vertices once the build is done, while the GPU count stays 4.
        // Flags 1 and 5 keep them.
        EXPECT_EQ(buffer.GetVertexCount(), (flags & 0x20) ? 0u : 4u);
        buffer.DropApiObject(false);
    }

    // A procedural producer's mistake never reaches the back end.
    qCMeshBuffer bad;
    AddSkinnedTriangle(*bad.m_oMeshSet.GetFirstMesh(), 70);
    module->m_vCalls.clear();
    CLogCapture log;
    EXPECT_FALSE(bad.AcquireApiObject());
    // The bone check comes before the create call, so a refused mesh leaves the log empty.
    EXPECT_TRUE(module->m_vCalls.empty());
    EXPECT_TRUE(log.Contains({"Mesh buffer [dynamic", "cannot be drawn: mesh 0: vertex 1 names bone 70"}));
}

TEST_F(MeshBufferTest, PlaceholderIsAUnitBoxAlone)
{
    qCMeshBuffer buffer;
    qSTriangleMesh* mesh = buffer.m_oMeshSet.GetFirstMesh();
    AddSkinnedTriangle(*mesh, 3);
    buffer.m_oMeshSet.m_vMeshes.Append(qSTriangleMesh::Create());
    buffer.m_oMeshSet.AddMeshInstance(buffer.m_oMeshSet.m_vMeshes[1], Translation(9, 9, 9));
    // Replaces the whole content: the skinning layer, the second mesh and its instance must all be
    // gone. What remains is a box of 6 faces, or 12 triangles.
    buffer.MarkMissing();
    EXPECT_TRUE(buffer.IsMissing());
    ASSERT_EQ(buffer.m_oMeshSet.m_vMeshes.GetCount(), 1u);
    ASSERT_EQ(buffer.m_oMeshSet.m_vInstances.GetCount(), 1u);
    const qSTriangleMesh& box = *buffer.m_oMeshSet.m_vMeshes[0];
    EXPECT_EQ(box.GetNbTriangles(), 12u);
    EXPECT_EQ(box.m_vLayers.GetCount(), 0u);
    EXPECT_EQ(buffer.m_oBounds.m_v3Min, qCVec3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(buffer.m_oBounds.m_v3Max, qCVec3(0.5f, 0.5f, 0.5f));

    buffer.Reset();
    EXPECT_FALSE(buffer.IsMissing());
    EXPECT_EQ(Info(buffer), "0 Vx 0 Tri");
}

TEST_F(MeshBufferTest, DamagedFilesFailCleanly)
{
    // Set form: a skinned mesh placed twice and a second mesh with a layer.
    qCMeshBuffer source;
    qSTriangleMesh* skinned = source.m_oMeshSet.GetFirstMesh();
    AddSkinnedTriangle(*skinned, 2);
    source.m_oMeshSet.AddMeshInstance(skinned, Translation(1, 2, 3));
    qSTriangleMesh* other = qSTriangleMesh::Create();
    AddQuadMesh(*other, 0.0f);
    other->GetOrAddVec3Layer("tangent"_qs);
    source.m_oMeshSet.AddMeshInstance(other, qCMatrix4());
    qCMemoryBinaryStream saved;
    {
        // The inner scope ends the saver before the stream's bytes are copied.
        qCBinarySaver saver;
        ASSERT_TRUE(saver.Open(saved) && saver.SerializeRoot(&source, "Object"));
    }
    const std::vector<u8> bytes(saved.m_Buffer.begin(), saved.m_Buffer.end());

    CLogCapture log;
    auto load = [](const std::vector<u8>& image, qCMeshBuffer& into) {
        qCMemoryBinaryStream stream;
        stream.m_Buffer.Assign(image.data(), u32(image.size()));
        // The write position marks where the data ends, so a shortened image really ends early for
        // the loader.
        stream.SetWritePos(u32(image.size()));
        qCBinaryLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&into, "Object");
    };
    {
        qCMeshBuffer whole;
        // Loading the intact image first proves that the refusals below come from the damage and
        // not from the setup.
        ASSERT_TRUE(load(bytes, whole));
        EXPECT_EQ(whole.GetVertexCount(), 3u + 3u + 4u);
    }
    // Tries each proper prefix, from the empty image up to one byte short. None may load, so a
    // truncated file is never taken for a smaller valid one.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        qCMeshBuffer cut;
        ASSERT_FALSE(load(std::vector<u8>(bytes.begin(), bytes.begin() + length), cut)) << length;
    }
    // A damaged byte anywhere: refused, or read into meshes the back end can use.
    for (size_t at = 0; at < bytes.size(); ++at)
        for (u8 value : {u8(0x40), u8(0xFF)})
        {
            std::vector<u8> damaged = bytes;
            damaged[at] = value;
            qCMeshBuffer loaded;
            // Some changed bytes do no harm, or already had this value, so loading may succeed.
            // The result must then pass the same check of bones and indices that a build relies
            // on.
            if (load(damaged, loaded))
            {
                ASSERT_TRUE(loaded.CheckMeshes(qCMeshBuffer::kMaxBones, nullptr)) << at;
            }
        }
}
