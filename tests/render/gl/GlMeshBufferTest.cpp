/*
 * Checks how triangle meshes become GL vertex, skin and index records, then how buffers holding
 * them are uploaded, cached and drawn. The record tests need no GL context and run without the
 * fixture; the others get a module, a context state and a black 64 x 32 view from it, and are
 * skipped when no test window can be had. Draw tests fill a mesh, bind a small program where one
 * is wanted, draw, read the image back and count pixels of one exact colour in a range of columns.
 * The geometry is chosen to cover whole columns, so the counts are exact numbers.
 */
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/MeshBuffer.h"
#include "render/MeshBufferItem.h"
#include "render/ShaderVariant.h"
#include "render/Skeleton.h"
#include "render/VertexLayers.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlMeshBuffer.h"
#include "render/gl/GlParticleTankBuffer.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlslProgram.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// ---- Records, without a context

TEST(MeshRecords, MainRecordsTakeTheLayersTheirNamesPromise)
{
    // The layers below are created through their meta classes, and this test has no fixture to
    // start the meta system for it.
    EnsureMetaStarted();
    qSTriangleMesh mesh;
    qSVertex* v = mesh.AddVertices(2);
    v[0].m_v3Position = qCVec3(1, 2, 3);
    v[0].m_v3Normal = qCVec3(0, 1, 0);
    v[0].m_v2TexCoord = qCVec2(0.25f, 0.5f);
    v[0].m_cColor = qCColor(0.1f, 0.2f, 0.3f, 0.4f);
    // The fill receives a bare pointer, so the array must already hold one record per mesh vertex.
    std::vector<qSGlMeshVertex> records(2);
    FillGlMeshVertices(mesh, records.data());
    // Without "uv1" the mesh's own coordinates; without "uv2" or tangent layers zeros.
    EXPECT_EQ(records[0].m_afPosition[2], 3.0f);
    EXPECT_EQ(records[0].m_afNormal[1], 1.0f);
    EXPECT_EQ(records[0].m_afColor[3], 0.4f);
    EXPECT_EQ(records[0].m_afTexCoord[1], 0.5f);
    EXPECT_EQ(records[0].m_afTexCoord2[0], 0.0f);
    EXPECT_EQ(records[0].m_afTangent[0], 0.0f);

    // "uv1" and "uv2" are layers of the same class and differ only by name, so the name must be
    // set for the fill to tell them apart.
    auto* uv1 = static_cast<qCVec2VertexLayer*>(qCVec2VertexLayer::GetStaticMetaClass()->CreateInstance());
    uv1->SetName("uv1"_qs);
    // The count matches the mesh's two vertices and has to be set before an element is written.
    uv1->SetCount(2);
    uv1->m_vData[0] = qCVec2(7, 8);
    mesh.AddVertexLayer(uv1);
    auto* uv2 = static_cast<qCVec2VertexLayer*>(qCVec2VertexLayer::GetStaticMetaClass()->CreateInstance());
    uv2->SetName("uv2"_qs);
    uv2->SetCount(2);
    uv2->m_vData[0] = qCVec2(5, 6);
    mesh.AddVertexLayer(uv2);
    static_cast<qCVec3VertexLayer*>(mesh.GetOrAddVec3Layer("tangent"_qs))->m_vData[0] = qCVec3(1, 0, 0);
    static_cast<qCVec3VertexLayer*>(mesh.GetOrAddVec3Layer("binormal"_qs))->m_vData[0] = qCVec3(0, 0, 1);
    // A layer of another size under a known name is not read as that name says.
    auto* blind = static_cast<qCVec3VertexLayer*>(mesh.GetOrAddVec3Layer("blind0"_qs));
    ASSERT_NE(blind, nullptr);
    // The layer exists, as the line above shows, but it was made as a vec3 layer, so a search for
    // 16-byte elements must not return it.
    EXPECT_EQ(FindSizedVertexLayer(mesh, "blind0"_qs, 16), nullptr);
    FillGlMeshVertices(mesh, records.data());
    // The second fill overwrites the same records: 7 from "uv1" takes the place of the mesh's own
    // 0.25.
    EXPECT_EQ(records[0].m_afTexCoord[0], 7.0f);
    EXPECT_EQ(records[0].m_afTexCoord2[1], 6.0f);
    EXPECT_EQ(records[0].m_afTangent[0], 1.0f);
    EXPECT_EQ(records[0].m_afBinormal[2], 1.0f);
}

TEST(MeshRecords, SkinAndIndexRecords)
{
    EnsureMetaStarted();
    qSTriangleMesh mesh;
    mesh.AddTriangle(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0));
    std::vector<qSGlSkinVertex> skin(3);
    // The mesh has no skinning layer yet, which the fill reports by returning false.
    EXPECT_FALSE(FillGlSkinVertices(mesh, skin.data()));
    auto* layer = static_cast<qCSkinning8VertexLayer*>(mesh.GetOrAddSkinningLayer());
    // Built from a single bone index, the weights bind the vertex wholly to that bone: the checks
    // below expect weight 1 on bone 5.
    layer->m_vData[0] = qSSkinningWeights8(5);
    layer->m_vData[1].m_auBones[0] = 2;
    layer->m_vData[1].m_afWeights[0] = 0.75f;
    layer->m_vData[1].m_auBones[1] = 200; // no weight, no bone
    layer->m_vData[1].m_afWeights[1] = 0.0f;
    ASSERT_TRUE(FillGlSkinVertices(mesh, skin.data()));
    EXPECT_EQ(skin[0].m_afWeights[0], 1.0f);
    EXPECT_EQ(skin[0].m_afBones[0], 5.0f);
    EXPECT_EQ(skin[1].m_afWeights[0], 0.75f);
    EXPECT_EQ(skin[1].m_afBones[0], 2.0f);
    // Index 200 has weight zero and is written as bone 0. The skinned shader below looks up a
    // matrix for all four influences, even those without weight, so a leftover index would reach
    // past its 64 matrices.
    EXPECT_EQ(skin[1].m_afBones[1], 0.0f);
    // Vertex 2 was never written, so this relies on a new layer starting with zero weights.
    EXPECT_EQ(skin[2].m_afWeights[0], 0.0f);

    // 16-bit bone indices give the same records.
    mesh.DeleteVertexLayerByName("skinning"_qs);
    // The 8-bit layer was removed first, so the name "skinning" can now only lead to this one.
    auto* wide = static_cast<qCSkinning16VertexLayer*>(qCSkinning16VertexLayer::GetStaticMetaClass()->CreateInstance());
    wide->SetName("skinning"_qs);
    wide->SetCount(3);
    wide->m_vData[0].m_auBones[0] = 63;
    wide->m_vData[0].m_afWeights[0] = 1.0f;
    // 300 does not fit into 8 bits; cut down it would be 44. The 0 expected below therefore comes
    // from the missing weight and not from a narrowed index.
    wide->m_vData[1].m_auBones[0] = 300;
    wide->m_vData[1].m_afWeights[0] = 0.0f;
    mesh.AddVertexLayer(wide);
    ASSERT_TRUE(FillGlSkinVertices(mesh, skin.data()));
    EXPECT_EQ(skin[0].m_afBones[0], 63.0f);
    EXPECT_EQ(skin[1].m_afBones[0], 0.0f);

    std::vector<u16> indices16(3);
    FillGlIndices(mesh, indices16.data());
    EXPECT_EQ(indices16, (std::vector<u16>{0, 1, 2}));
    // The three vertices stay when the triangles go, so the fill has no indices to copy and writes
    // the running sequence 0, 1, 2 instead.
    mesh.SetTriangleCount(0);
    std::vector<u32> sequence(3);
    FillGlIndices(mesh, sequence.data());
    EXPECT_EQ(sequence, (std::vector<u32>{0, 1, 2}));
}

// ---- With a context

const char* const kVertexPlain = R"(
in vec3 position;
in vec4 color;
out vec4 v_color;
void main() { gl_Position = vec4(position, 1.0); v_color = color; }
)";

// A mat4 attribute takes four consecutive vec4 locations. Both world and instColor are meant to
// advance per instance, while position advances per vertex.
const char* const kVertexInstanced = R"(
in vec3 position;
in mat4 world;
in vec4 instColor;
out vec4 v_color;
void main() { gl_Position = world * vec4(position, 1.0); v_color = instColor; }
)";

// Sums the position moved by each of four bones, scaled by its weight. Bone indices arrive as
// floats and are cast back, and each must lie in 0..63 even where the weight is zero. The fixed
// blue output sets this draw apart from the white vertex colour of the quad it is given.
const char* const kVertexSkinned = R"(
in vec3 position;
in vec4 skinWeight;
in vec4 skinBones;
uniform mat4 boneMatrix[64];
out vec4 v_color;
void main()
{
    vec4 p = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        p += skinWeight[i] * (boneMatrix[int(skinBones[i])] * vec4(position, 1.0));
    gl_Position = p;
    v_color = vec4(0.0, 0.0, 1.0, 1.0);
}
)";

// Takes the same two inputs as the plain shader, but they are fed from the particle vertex records
// instead of the mesh records.
const char* const kVertexParticle = R"(
in vec3 position;
in vec4 color;
out vec4 v_color;
void main() { gl_Position = vec4(position, 1.0); v_color = color; }
)";

// The colour passes through untouched, so a quad with equal corner colours gives exact byte values
// in the image.
const char* const kFragment = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Clip space is 2 units wide, so one column is 2/64 = 0.03125 units and a step of 0.25 is exactly
// 8 columns. Changing the size shifts the column numbers used throughout the tests.
constexpr u32 kWidth = 64;
constexpr u32 kHeight = 32;

class GlMeshBuffer : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // The window comes first because every later step needs a current context. A skip returns
    // before the module exists, which is why TearDown tests m_pModule.
    void SetUp() override
    {
        std::string why;
        if (!GetGlTestWindow(&why))
            GTEST_SKIP() << why;
        // The frame counters are reached through a global accessor, so they are reset both here
        // and in TearDown to keep tests independent.
        GetRenderFrameCounters().Reset();
        m_pModule = std::make_unique<qCGlslRenderModule>();
        ASSERT_TRUE(m_pModule->InitContextCaps());
        // Registers the fixture's own state object as the current one, then resets it so that it
        // starts without assumptions about earlier bindings.
        SetCurrentGlState(&m_oState);
        m_oState.ResetForNewContext();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        // With depth test, blending and culling off, every covered pixel takes the drawn colour,
        // whatever the quad's winding or depth.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Works from the users of GL objects down to their owner: the program is unbound, then
    // destroyed, then the module releases what it holds, stops and is deleted.
    void TearDown() override
    {
        if (m_pModule)
        {
            m_pModule->UnbindShaderProgram();
            if (m_oVariant.GetGpuObject())
                m_pModule->DestroyShaderVariantGpuObject(m_oVariant);
            m_pModule->SetReleaseLimit(~0ull);
            m_pModule->ReleaseGpuObjects();
            m_pModule->Stop();
        }
        m_pModule.reset();
        // The registered state is a member of this fixture, so the global pointer must be cleared
        // before the fixture is destroyed. This comes after the module is gone, since the module
        // may still use the state while it shuts down.
        SetCurrentGlState(nullptr);
        GetRenderFrameCounters().Reset();
    }

    // Links the vertex text with the colour fragment and binds it as the module's program.
    bool UseProgram(const char* vertexText)
    {
        // A second call within one test replaces the program: it is unbound before its object is
        // destroyed.
        if (m_oVariant.GetGpuObject())
        {
            m_pModule->UnbindShaderProgram();
            m_pModule->DestroyShaderVariantGpuObject(m_oVariant);
        }
        auto* info = new qCGlslShaderInfo;
        info->m_uVertexShader = glCreateShader(GL_VERTEX_SHADER);
        info->m_uFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
        // The variant gets the info before anything is compiled, so an early return below still
        // leaves the shader names where TearDown finds and destroys them.
        m_oVariant.SetGpuObject(info);
        std::string log;
        const qCTVector<qCTString<qChar>> none;
        if (!CompileGlslShaderText(info->m_uVertexShader, vertexText, none, log) ||
            !CompileGlslShaderText(info->m_uFragmentShader, kFragment, none, log))
        {
            ADD_FAILURE() << log;
            return false;
        }
        info->m_uProgram = glCreateProgram();
        glAttachShader(info->m_uProgram, info->m_uVertexShader);
        glAttachShader(info->m_uProgram, info->m_uFragmentShader);
        glLinkProgram(info->m_uProgram);
        GLint linked = GL_FALSE;
        glGetProgramiv(info->m_uProgram, GL_LINK_STATUS, &linked);
        // glLinkProgram returns nothing, so a failed link shows only in the queried status.
        if (linked != GL_TRUE)
        {
            ADD_FAILURE() << "link failed";
            return false;
        }
        // Attribute locations are settled by linking, so they are read after it and before the
        // program is bound for drawing.
        ReadGlslAttributeLocations(*info);
        m_pModule->BindShaderProgram(m_oVariant);
        // Returns false if the module did not take the program, so callers that assert on the
        // result never draw with another one.
        return m_pModule->GetCurrentProgram() == info->m_uProgram;
    }

    // A buffer made from the library with its GPU object.
    qCMeshBufferPtr MakeBuffer(void (*fill)(qSTriangleMesh&))
    {
        // The mesh is filled before the GPU object is acquired, so the first upload already sees
        // the final contents. The fill is a plain function pointer, so a lambda passed here cannot
        // capture anything.
        qCMeshBufferPtr buffer;
        const u32 flags = 4;
        GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
        fill(*buffer->m_oMeshSet.GetFirstMesh());
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one. Callers that use the GPU object have to reckon with null.
        EXPECT_TRUE(buffer->AcquireApiObject());
        return buffer;
    }

    // An unchecked cast to the GL class; null stays null. The pointer is borrowed from the buffer,
    // so fetch it again after anything that may replace the GPU object, such as an unlock.
    static qCGlMeshBuffer* Gl(const qCMeshBufferPtr& buffer)
    {
        return static_cast<qCGlMeshBuffer*>(buffer->GetGpuObject());
    }

    // Stays null when the test is skipped for want of a window.
    std::unique_ptr<qCGlslRenderModule> m_pModule;
    qSGlContextState m_oState;
    qCShaderVariant m_oVariant;
};

// Counts over all rows and the columns x0 up to but not including x1; x1 must not exceed the image
// width. Red, green and blue must match exactly, alpha is ignored, and each comparison adds 0 or
// 1.
u32 Count(const qSGlTestImage& image, u8 r, u8 g, u8 b, u32 x0 = 0, u32 x1 = kWidth)
{
    u32 count = 0;
    for (u32 y = 0; y < image.m_uHeight; ++y)
        for (u32 x = x0; x < x1; ++x)
            count += image.At(x, y)[0] == r && image.At(x, y)[1] == g && image.At(x, y)[2] == b;
    return count;
}

// A quad from (x0, -1) to (x1, 1) in clip space with one colour.
void AddClipQuad(qSTriangleMesh& mesh, f32 x0, f32 x1, const qCColor& colour)
{
    qSVertex* v = mesh.AddQuad();
    // The corners run anticlockwise from the lower left, so consecutive vertices share an edge and
    // the four points form a proper quad.
    const f32 corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
    for (u32 i = 0; i < 4; ++i)
    {
        v[i].m_v3Position = qCVec3(corners[i][0], corners[i][1], 0.0f);
        v[i].m_cColor = colour;
    }
}

void LeftHalfRed(qSTriangleMesh& mesh)
{
    // x from -1 to 0 covers columns 0..31 of the 64.
    AddClipQuad(mesh, -1.0f, 0.0f, qCColor(1, 0, 0, 1));
}

// The quad's corners: x = 0 .. 0.25 (one eighth of the width).
void NarrowQuad(qSTriangleMesh& mesh)
{
    // x = 0 is the left edge of column 32 and 0.25 lies 8 columns further, so the quad fills
    // columns 32..39. It is white, which lets instance or item colours show unchanged.
    AddClipQuad(mesh, 0.0f, 0.25f, qCColor(1, 1, 1, 1));
}

// Relies on a new matrix being the identity. The offset goes into element [3][0], the 13th float
// in memory, which is where GL's column-major order keeps the x translation.
qCMatrix4 TranslationX(f32 x)
{
    qCMatrix4 m;
    m.m_af[3][0] = x;
    return m;
}

// Reads only the bytes in use, which may be fewer than the store's capacity. For an index buffer
// the binding belongs to the vertex array bound at that moment, so no cached vertex array should
// be bound during the call.
std::vector<u8> ReadBuffer(const qCGlBuffer& buffer)
{
    std::vector<u8> bytes(buffer.m_uUsed);
    glBindBuffer(buffer.m_uTarget, buffer.m_uName);
    glGetBufferSubData(buffer.m_uTarget, 0, GLsizeiptr(bytes.size()), bytes.data());
    glBindBuffer(buffer.m_uTarget, 0);
    return bytes;
}
} // namespace

TEST_F(GlMeshBuffer, StoresAreReusedWhenTheUploadFits)
{
    struct Case
    {
        bool exact;
        u32 first;
        u32 second;
        u32 capacity; // in elements after the second upload
    };
    // An exact buffer always ends with the size of the last upload, smaller or larger. Otherwise
    // the store only grows: 2 elements after 4 keep the 64-byte store and use 32 bytes of it,
    // while 6 after 4 need a new one of 96.
    const Case cases[] = {{true, 4, 4, 4}, {true, 4, 6, 6}, {true, 4, 2, 2}, {false, 4, 2, 4}, {false, 4, 6, 6}};
    for (const Case& c : cases)
    {
        // Packs the case into one number for the failure message: exact with 4 then 6 reads 146,
        // not exact with 4 then 2 reads 42.
        SCOPED_TRACE(c.exact * 100 + c.first * 10 + c.second);
        qCTGlBuffer<qCVec4> buffer;
        buffer.m_bExactSize = c.exact;
        std::vector<qCVec4> data(6, qCVec4(1, 2, 3, 4));
        buffer.Upload(data.data(), c.first);
        ASSERT_TRUE(buffer.HasName());
        EXPECT_EQ(buffer.m_uCapacity, c.first * 16);
        data[0] = qCVec4(9, 9, 9, 9);
        buffer.Upload(data.data(), c.second);
        EXPECT_EQ(buffer.m_uCapacity, c.capacity * 16);
        EXPECT_EQ(buffer.m_uUsed, c.second * 16);
        EXPECT_EQ(ReadBuffer(buffer)[0], reinterpret_cast<const u8*>(&data[0])[0]);
        buffer.Delete();
        EXPECT_FALSE(buffer.HasName());
    }
    // A changed usage hint drops the store.
    qCTGlBuffer<qCVec4> dynamic;
    const qCVec4 one(1, 1, 1, 1);
    dynamic.Upload(&one, 1);
    dynamic.SetDynamic(true);
    EXPECT_FALSE(dynamic.HasName());
    EXPECT_EQ(dynamic.m_uSlotCount, 1u);
    // A GL vertex attribute holds at most four components, so a matrix is spread over four slots
    // while a vec4 needs one.
    EXPECT_EQ(qCTGlBuffer<qCMatrix4>().m_uSlotCount, 4u);
    EXPECT_EQ(qCTGlBuffer<qSGlMeshVertex>().m_uSlotBytes, 16u);
}

TEST_F(GlMeshBuffer, IndexWidthFollowsTheVertexCount)
{
    struct Case
    {
        u32 vertices;
        bool shortIndices;
    };
    // The two counts sit on either side of the switch: 65534 vertices still use 16-bit indices,
    // one more needs 32 bits.
    for (const Case& c : {Case{65534, true}, Case{65535, false}})
    {
        SCOPED_TRACE(c.vertices);
        // This buffer does not come from the library, so the test uploads and releases it through
        // the module itself.
        qCMeshBuffer buffer;
        buffer.m_oMeshSet.GetFirstMesh()->AddVertices(c.vertices);
        ASSERT_TRUE(m_pModule->UploadMeshBuffer(buffer));
        auto* gl = static_cast<qCGlMeshBuffer*>(buffer.GetGpuObject());
        ASSERT_NE(gl, nullptr);
        // Exactly one of the two index stores may exist, and GetIndexBuffer below has to return
        // that one.
        EXPECT_EQ(gl->m_oIndices16.HasName(), c.shortIndices);
        EXPECT_EQ(gl->m_oIndices32.HasName(), !c.shortIndices);
        // Vertices without triangles are drawn as points, with one index for each vertex.
        EXPECT_TRUE(gl->m_bPoints);
        EXPECT_EQ(gl->m_uIndexCount, c.vertices);
        // One main record takes 80 bytes, whatever layers the mesh has.
        EXPECT_EQ(gl->m_oVertices.m_uUsed, c.vertices * 80);
        // Without triangles, the sequence of the vertices.
        const std::vector<u8> bytes = ReadBuffer(gl->GetIndexBuffer());
        // The bytes are read at the width the case expects, so a wrong width gives a wrong last
        // index. For 65534 vertices it must be 65533.
        const u32 last = c.shortIndices ? reinterpret_cast<const u16*>(bytes.data())[c.vertices - 1]
                                        : reinterpret_cast<const u32*>(bytes.data())[c.vertices - 1];
        EXPECT_EQ(last, c.vertices - 1);
        EXPECT_TRUE(m_pModule->ReleaseMeshBuffer(buffer));
        EXPECT_EQ(buffer.GetGpuObject(), nullptr);
    }
}

TEST_F(GlMeshBuffer, GrowingPastShortIndicesLeavesNoStaleBuffers)
{
    qCMeshBuffer buffer;
    qSTriangleMesh* mesh = buffer.m_oMeshSet.GetFirstMesh();
    mesh->AddTriangle(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0));
    ASSERT_TRUE(m_pModule->UploadMeshBuffer(buffer));
    auto* gl = static_cast<qCGlMeshBuffer*>(buffer.GetGpuObject());
    ASSERT_TRUE(gl->m_oIndices16.HasName());
    // False means the vertex array was not cached and has just been made, so one entry now exists
    // that the next upload has to drop.
    EXPECT_FALSE(gl->BindVertexArray(1, false));
    glBindVertexArray(0);

    // The vertex store is made again, so the vertex arrays naming the old one go too.
    mesh->AddVertices(kGlMaxShortIndexVertices + 1 - 3);
    // Three vertices were there already, so the mesh now has one more than short indices allow. No
    // channel is marked dirty here, yet the upload is expected to notice the new size.
    ASSERT_TRUE(m_pModule->UploadMeshBuffer(buffer));
    // The GPU object itself is kept and only its stores change, so the pointer taken above remains
    // valid.
    EXPECT_EQ(buffer.GetGpuObject(), gl);
    EXPECT_FALSE(gl->m_oIndices16.HasName());
    EXPECT_TRUE(gl->m_oIndices32.HasName());
    EXPECT_EQ(&gl->GetIndexBuffer(), &gl->m_oIndices32);
    // The index count follows the one triangle, not the many loose vertices added after it.
    EXPECT_EQ(gl->m_uIndexCount, 3u);
    EXPECT_EQ(gl->GetVertexArrayCount(), 0u);
    m_pModule->ReleaseMeshBuffer(buffer);
}

TEST_F(GlMeshBuffer, UploadsFollowTheDirtyChannels)
{
    qCMeshBufferPtr buffer = MakeBuffer(&LeftHalfRed);
    qCGlMeshBuffer* gl = Gl(buffer);
    ASSERT_NE(gl, nullptr);
    // Stores for optional layers are made only when the mesh has such a layer, and this quad has
    // neither.
    EXPECT_FALSE(gl->HasSkinning());
    EXPECT_FALSE(gl->m_oBlind.HasName());
    const u32 vertices = gl->m_oVertices.m_uName;

    // Same counts, only positions dirty: the vertex store is refilled in place.
    qSVertex& first = buffer->m_oMeshSet.GetFirstMesh()->m_vVertices[0];
    // The reference points into the mesh's vertex array and is used again further down, so no
    // vertices may be added in between. The corner's x was -1 before.
    first.m_v3Position.m_fX = -0.5f;
    buffer->MarkDirty(MeshChannel_Position);
    EXPECT_TRUE(m_pModule->UploadMeshBuffer(*buffer));
    EXPECT_EQ(Gl(buffer), gl);
    EXPECT_EQ(gl->m_oVertices.m_uName, vertices);
    // The position leads the record, so float 0 of the store is the x of vertex 0.
    EXPECT_EQ(reinterpret_cast<const f32*>(ReadBuffer(gl->m_oVertices).data())[0], -0.5f);

    // While the buffer is locked an upload changes nothing; the unlock brings the edit.
    buffer->Lock();
    first.m_v3Position.m_fX = -0.25f;
    buffer->MarkDirty(MeshChannel_Position);
    // Holding back because of the lock counts as success, so the result alone does not tell
    // whether data was sent; the store's contents below do.
    EXPECT_TRUE(m_pModule->UploadMeshBuffer(*buffer));
    EXPECT_EQ(Gl(buffer), gl);
    EXPECT_EQ(reinterpret_cast<const f32*>(ReadBuffer(gl->m_oVertices).data())[0], -0.5f);
    buffer->Unlock();
    // The unlock may have given the buffer another GPU object, so the pointer is fetched again
    // before use.
    gl = Gl(buffer);
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(reinterpret_cast<const f32*>(ReadBuffer(gl->m_oVertices).data())[0], -0.25f);

    // A skinned mesh without its layer fails and keeps no half-made buffers.
    CLogCapture log;
    buffer->Lock();
    // A bone name is enough to make the mesh count as skinned. As it has no skinning layer, the
    // upload brought on by the unlock must fail, and the old GPU object goes too, so gl must not
    // be used from here on.
    buffer->m_oMeshSet.GetFirstMesh()->m_vNames.Append(qCTString<qChar>("root"));
    buffer->MarkDirty(MeshChannel_All);
    buffer->Unlock();
    EXPECT_EQ(buffer->GetGpuObject(), nullptr);
    EXPECT_FALSE(buffer->HasApiObject());
    EXPECT_TRUE(log.Contains("a skinned mesh without its \"skinning\" layer"));

    // An emptied buffer holds no GL buffers.
    buffer->m_oMeshSet.Clear();
    // Having nothing to upload is a success, unlike the failure above, though both leave the GPU
    // object null.
    EXPECT_TRUE(m_pModule->UploadMeshBuffer(*buffer));
    EXPECT_EQ(buffer->GetGpuObject(), nullptr);
}

TEST_F(GlMeshBuffer, VertexArraysAreCachedPerKeyAndInstancing)
{
    qCGlMeshBuffer gl;
    // False reports an array that was just made, true one that was found.
    EXPECT_FALSE(gl.BindVertexArray(7, false));
    EXPECT_FALSE(gl.BindVertexArray(3, false));
    EXPECT_TRUE(gl.BindVertexArray(7, false));
    EXPECT_FALSE(gl.BindVertexArray(7, true));
    EXPECT_TRUE(gl.BindVertexArray(7, true));
    glBindVertexArray(0);
    ASSERT_EQ(gl.GetVertexArrayCount(), 3u);
    // A key is the number times two, plus one for instancing: 3 gives 6, 7 gives 14 and 7 with
    // instancing 15. The entries are sorted by key, although 7 was asked for first.
    EXPECT_EQ(gl.m_vVertexArrays[0].m_uKey, 6u);
    EXPECT_EQ(gl.m_vVertexArrays[1].m_uKey, 14u);
    EXPECT_EQ(gl.m_vVertexArrays[2].m_uKey, 15u);
    const u32 array = gl.m_vVertexArrays[0].m_uName;
    EXPECT_TRUE(glIsVertexArray(array));
    // This also deletes the arrays in GL, not just the list of them, as the check on the saved
    // name shows.
    gl.ForgetVertexArrays();
    EXPECT_FALSE(glIsVertexArray(array));

    // A lost object forgets its names and frees none.
    const qCVec4 one(1, 1, 1, 1);
    gl.m_oBlind.Upload(&one, 1);
    const u32 name = gl.m_oBlind.m_uName;
    // The context is in fact still alive, so the buffer surviving the release proves that no
    // delete call was made. The test therefore has to delete it by hand afterwards.
    gl.MarkApiLost();
    gl.ReleaseApiObject();
    EXPECT_FALSE(gl.m_oBlind.HasName());
    EXPECT_TRUE(glIsBuffer(name));
    glDeleteBuffers(1, &name);
}

TEST_F(GlMeshBuffer, DrawsWithTheBoundProgram)
{
    qCMeshBufferPtr buffer = MakeBuffer(&LeftHalfRed);
    qSRenderItem item;
    item.m_pMeshBuffer = buffer.Get();
    item.m_bVertexColors = true;
    ASSERT_TRUE(UseProgram(kVertexPlain));
    m_pModule->DrawRenderItem(item);
    qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    // Half the view is 32 x 32 = 1024 pixels. Counting red on the left and black on the right
    // accounts for every pixel.
    EXPECT_EQ(Count(image, 255, 0, 0, 0, kWidth / 2), kWidth / 2 * kHeight) << SaveGlTestImage(image);
    EXPECT_EQ(Count(image, 0, 0, 0, kWidth / 2, kWidth), kWidth / 2 * kHeight);
    EXPECT_EQ(Gl(buffer)->GetVertexArrayCount(), 1u);
    // The same draw again finds its vertex array.
    m_pModule->DrawMeshBuffer(item);
    EXPECT_EQ(Gl(buffer)->GetVertexArrayCount(), 1u);

    // No program: the fixed-function path draws the CPU mesh with a given colour.
    m_pModule->UnbindShaderProgram();
    glClear(GL_COLOR_BUFFER_BIT);
    // The fixed-function path transforms by the matrix stacks, so both are set to identity to let
    // mesh positions stand for clip coordinates again.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const qCColor green(0, 1, 0, 1);
    // The item keeps only the address, so the colour must outlive the draw. It has to win over the
    // red vertex colours, although m_bVertexColors is still set.
    item.m_pColor = &green;
    m_pModule->DrawMeshBuffer(item);
    image = ReadGlTestImage(kWidth, kHeight);
    EXPECT_EQ(Count(image, 0, 255, 0, 0, kWidth / 2), kWidth / 2 * kHeight) << SaveGlTestImage(image);
    // GL keeps an error until it is queried, so one check at the end covers the calls before it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlMeshBuffer, InstancesTakeTheirPlacesAndColours)
{
    qCMeshBufferPtr buffer = MakeBuffer(&NarrowQuad);
    ASSERT_TRUE(UseProgram(kVertexInstanced));
    // Three placements one eighth of the width apart: columns 32..39, 40..47, 48..55.
    const qCMatrix4 places[3] = {TranslationX(0.0f), TranslationX(0.25f), TranslationX(0.5f)};
    const qCVec4 colours[3] = {qCVec4(1, 0, 0, 1), qCVec4(0, 1, 0, 1), qCVec4(0, 0, 1, 1)};
    qSRenderItem item;
    item.m_pMeshBuffer = buffer.Get();
    // The matrix and colour arrays are passed as pointers, so each must hold at least this many
    // entries and live until the draw returns.
    item.m_uInstanceCount = 3;
    item.m_pInstanceMatrices = places;
    item.m_pInstanceColors = colours;
    m_pModule->DrawRenderItem(item);
    qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    EXPECT_EQ(Count(image, 255, 0, 0, 32, 40), 8 * kHeight) << SaveGlTestImage(image);
    EXPECT_EQ(Count(image, 0, 255, 0, 40, 48), 8 * kHeight);
    EXPECT_EQ(Count(image, 0, 0, 255, 48, 56), 8 * kHeight);
    // Three quads of 8 columns paint 24 x 32 = 768 of the 2048 pixels; the other 1280 must stay
    // black.
    EXPECT_EQ(Count(image, 0, 0, 0), kWidth * kHeight - 24 * kHeight);

    // Without colours every instance is white.
    glClear(GL_COLOR_BUFFER_BIT);
    item.m_pInstanceColors = nullptr;
    m_pModule->DrawRenderItem(item);
    image = ReadGlTestImage(kWidth, kHeight);
    EXPECT_EQ(Count(image, 255, 255, 255), 24 * kHeight) << SaveGlTestImage(image);

    // 5000 placements draw the first 2048: only those past them would be on screen.
    std::vector<qCMatrix4> many(5000, TranslationX(10.0f));
    // The first 2048 lie at x = 10, far outside the view. The rest would fill columns 0..7, so any
    // pixel that is not black shows that the limit was passed.
    for (u32 i = 2048; i < 5000; ++i)
        many[i] = TranslationX(-1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    item.m_uInstanceCount = 5000;
    item.m_pInstanceMatrices = many.data();
    m_pModule->DrawRenderItem(item);
    image = ReadGlTestImage(kWidth, kHeight);
    EXPECT_EQ(Count(image, 0, 0, 0), kWidth * kHeight) << SaveGlTestImage(image);
    // The last of them is drawn.
    many[2047] = TranslationX(-1.0f);
    // Only an element changed and the vector was not resized, so the pointer in the item still
    // holds.
    m_pModule->DrawRenderItem(item);
    image = ReadGlTestImage(kWidth, kHeight);
    EXPECT_EQ(Count(image, 255, 255, 255, 0, 8), 8 * kHeight) << SaveGlTestImage(image);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlMeshBuffer, SkinnedDrawsFollowTheBoneMatrices)
{
    qCMeshBufferPtr buffer = MakeBuffer([](qSTriangleMesh& mesh) {
        NarrowQuad(mesh);
        mesh.m_vNames.Append(qCTString<qChar>("root"));
        mesh.m_vNames.Append(qCTString<qChar>("arm"));
        // The layer is added after the quad, so that it has an entry for each of the four
        // vertices.
        auto* skin = static_cast<qCSkinning8VertexLayer*>(mesh.GetOrAddSkinningLayer());
        for (qSSkinningWeights8& w : skin->m_vData)
            w = qSSkinningWeights8(1);
    });
    ASSERT_TRUE(Gl(buffer)->HasSkinning());
    ASSERT_TRUE(UseProgram(kVertexSkinned));
    // Bone 1 moves the quad from columns 32..39 to 0..7.
    const qCMatrix4 bones[2] = {qCMatrix4(), TranslationX(-1.0f)};
    qSRenderItem item;
    item.m_pMeshBuffer = buffer.Get();
    // The matrices are indexed by mesh bone. Bone 0 keeps the quad at columns 32..39, so a draw
    // that picked the wrong matrix would show there.
    item.m_pBoneMatrices = bones;
    item.m_uBoneCount = 2;
    m_pModule->DrawRenderItem(item);
    const qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    EXPECT_EQ(Count(image, 0, 0, 255, 0, 8), 8 * kHeight) << SaveGlTestImage(image);
    // The count over the whole image equals the one for columns 0..7, so nothing was drawn
    // anywhere else.
    EXPECT_EQ(Count(image, 0, 0, 255), 8 * kHeight);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlMeshBuffer, ParticleTankBuffersGrowAndDraw)
{
    // The module hands over a new buffer that the test owns; the render item below only borrows
    // it.
    std::unique_ptr<qCGlParticleTankApiBuffer> tank(
        static_cast<qCGlParticleTankApiBuffer*>(m_pModule->CreateParticleTankApiBuffer()));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->m_uUpdateMode, 3u);
    // One quad over the right half.
    const f32 corners[4][2] = {{0, -1}, {1, -1}, {1, 1}, {0, 1}};
    for (const auto& corner : corners)
    {
        qSParticleDrawVertex v;
        v.m_vPosition = qCVec3(corner[0], corner[1], 0.0f);
        v.m_vColor = qCVec4(0, 1, 0, 1);
        tank->m_vVertices.Append(v);
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    for (u32 i : {0u, 1u, 2u, 0u, 2u, 3u})
        tank->m_vIndices.Append(i);
    tank->Upload();
    ASSERT_NE(tank->m_uVertexBufferId, 0u);
    // Capacities are in bytes: 4 vertices of 88 make 352, and 6 indices of 4 bytes make 24.
    EXPECT_EQ(tank->m_uVertexCapacity, 4u * 88);
    EXPECT_EQ(tank->m_uIndexCapacity, 6u * 4);

    ASSERT_TRUE(UseProgram(kVertexParticle));
    qSRenderItem item;
    // No mesh buffer is set, so the particle buffer alone decides what is drawn.
    item.m_pParticleBuffer = tank.get();
    m_pModule->DrawRenderItem(item);
    const qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    EXPECT_EQ(Count(image, 0, 255, 0, kWidth / 2, kWidth), kWidth / 2 * kHeight) << SaveGlTestImage(image);
    EXPECT_EQ(Count(image, 0, 0, 0, 0, kWidth / 2), kWidth / 2 * kHeight);

    // Shrinking keeps both stores; growing makes them again.
    tank->m_vIndices.Resize(3);
    tank->Upload();
    EXPECT_EQ(tank->m_uIndexCapacity, 6u * 4);
    tank->m_vVertices.Append(qSParticleDrawVertex());
    // Five vertices need 440 bytes and the store has 352. Both stores are made anew, so the index
    // store also shrinks to the 12 bytes that its three indices need.
    tank->Upload();
    EXPECT_EQ(tank->m_uVertexCapacity, 5u * 88);
    EXPECT_EQ(tank->m_uIndexCapacity, 3u * 4);
    // Released by hand while the module and context are still there, before the fixture is torn
    // down.
    tank->ReleaseApiObject();
    EXPECT_EQ(tank->m_uVertexBufferId, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlMeshBuffer, ImmediateDrawsSkinOnTheCpu)
{
    // Bone 1's inverse bind moves by 0.25 and its pose by -1: the quad at columns 32..39 moves
    // by -0.75, to columns 8..15; an even blend with the unmoved bone 0 moves it to 20..27.
    qCSkeleton skeleton;
    skeleton.AddBone("root"_qs);
    // AddBone returns the new bone, whose inverse bind is set before the skeleton is finalized.
    skeleton.AddBone("arm"_qs).m_mInverseBind = TranslationX(0.25f);
    skeleton.Finalize();
    struct Case
    {
        const char* name;
        // Entry i names the skeleton bone that mesh bone i follows.
        std::vector<u32> map;
        u32 poseMatrices;
        // Influences per vertex: bone, weight pairs.
        std::vector<std::pair<u8, f32>> influences;
        // The left column where the 8 columns of the quad should land. A shift of -0.75 is 24
        // columns, so 32 becomes 8; half of it is 12, which gives 20.
        u32 firstColumn;
    };
    // In the zero-weight case the third pair would add a second full weight if it were read. The
    // last four cases have no usable matrix for the bone and must leave the quad at column 32.
    // "bone past the skeleton" gets 8 pose matrices so that index 7 is inside the pose, and only
    // the skeleton's own two bones can rule it out.
    const Case cases[] = {
        {"one bone", {0, 1}, 2, {{1, 1.0f}}, 8},
        {"even blend", {0, 1}, 2, {{0, 0.5f}, {1, 0.5f}}, 20},
        {"stops at the first zero weight", {0, 1}, 2, {{1, 1.0f}, {0, 0.0f}, {0, 1.0f}}, 8},
        {"mapping crossed", {1, 0}, 2, {{0, 1.0f}}, 8},
        {"unset bone", {0, qSSkinBoneMap::kUnset}, 2, {{1, 1.0f}}, 32},
        {"map shorter than the mesh bones", {0}, 2, {{1, 1.0f}}, 32},
        {"bone past the skeleton", {0, 7}, 8, {{1, 1.0f}}, 32},
        {"pose shorter than the skeleton", {0, 1}, 1, {{1, 1.0f}}, 32},
    };
    // No program is bound in this test, so the matrix stacks must be the identity for positions to
    // act as clip coordinates.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qSTriangleMesh mesh;
        NarrowQuad(mesh);
        mesh.m_vNames.Append(qCTString<qChar>("root"));
        mesh.m_vNames.Append(qCTString<qChar>("arm"));
        auto* skin = static_cast<qCSkinning8VertexLayer*>(mesh.GetOrAddSkinningLayer());
        // All four vertices get the same influences, so the quad moves as a whole. Slots past the
        // listed ones keep the zero weight of a new layer.
        for (qSSkinningWeights8& w : skin->m_vData)
            for (u32 k = 0; k < c.influences.size(); ++k)
            {
                w.m_auBones[k] = c.influences[k].first;
                w.m_afWeights[k] = c.influences[k].second;
            }
        qSSkinBoneMap map;
        for (u32 bone : c.map)
            map.m_vSkeletonBoneOfMeshBone.Append(bone);
        qSWorldPose pose;
        // Only matrix 1 moves anything. With one pose matrix, bone 1 has none at all.
        for (u32 i = 0; i < c.poseMatrices; ++i)
            pose.m_vMatrices.Append(i == 1 ? TranslationX(-1.0f) : qCMatrix4());
        glClear(GL_COLOR_BUFFER_BIT);
        m_pModule->DrawTriangleMeshImmediate(mesh, 1.0f, &map, &skeleton, &pose, nullptr);
        const qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
        EXPECT_EQ(Count(image, 255, 255, 255, c.firstColumn, c.firstColumn + 8), 8 * kHeight) << SaveGlTestImage(image);
        // The total over the image also catches a quad that was stretched or drawn twice.
        EXPECT_EQ(Count(image, 255, 255, 255), 8 * kHeight);
    }
    // Without a pose the mesh stays where it is.
    qSTriangleMesh mesh;
    NarrowQuad(mesh);
    glClear(GL_COLOR_BUFFER_BIT);
    // A skeleton without a pose must not move anything, not even by the inverse bind of bone 1.
    m_pModule->DrawTriangleMeshImmediate(mesh, 1.0f, nullptr, &skeleton, nullptr, nullptr);
    EXPECT_EQ(Count(ReadGlTestImage(kWidth, kHeight), 255, 255, 255, 32, 40), 8 * kHeight);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
