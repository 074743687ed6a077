/*
 * Takes mesh buffers from their CPU meshes to GL buffers, and render items from there to GL draw
 * calls. An upload sends the channels that need it and drops the cached vertex arrays when a
 * buffer name has changed. A draw binds or builds the vertex array for the current program and
 * features, streams the per-instance data, sets the bone matrices and issues one indexed call. If
 * the program or the GL buffers are not ready, the mesh is drawn vertex by vertex instead. The
 * module's three instance buffers are shared by all instanced draws, so each draw refills them and
 * then detaches them.
 */
#include "render/gl/GlRenderModule.h"

#include "kernel/color/Color.h"
#include "kernel/system/Log.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexLayer.h"
#include "platform/Window.h"
#include "render/DrawItem.h"
#include "render/MeshBuffer.h"
#include "render/MeshBufferItem.h"
#include "render/Skeleton.h"
#include "render/VertexLayers.h"
#include "render/gl/GlMeshBuffer.h"
#include "render/gl/GlParticleTankBuffer.h"
#include "render/gl/GlslProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>


namespace
{
// Attachments of the bound framebuffer that the program writes no output for would take undefined
// values (a forward material drawn into the G-buffer leaves random normals): they are left out of
// the draw and given back afterwards. Built-in outputs go to every buffer and change nothing.
class qCUnwrittenBuffersMask
{
public:
    // Collects the output locations of the program as bits, then switches off the draw buffers
    // without a matching bit. An early return leaves m_bMasked false, and the destructor then does
    // nothing. The program's framebuffer has to be bound beforehand and stay bound until
    // destruction, because the saved buffers are written back to the one bound then.
    explicit qCUnwrittenBuffersMask(u32 program)
    {
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        if (!framebuffer || !program)
            return;
        GLint outputs = 0;
        glGetProgramInterfaceiv(program, GL_PROGRAM_OUTPUT, GL_ACTIVE_RESOURCES, &outputs);
        u32 written = 0;
        for (GLint i = 0; i < outputs; ++i)
        {
            const GLenum property = GL_LOCATION;
            GLint location = -1;
            glGetProgramResourceiv(program, GL_PROGRAM_OUTPUT, GLuint(i), 1, &property, 1, nullptr, &location);
            // Built-in outputs report location -1. For those, and for locations outside the four
            // slots, the draw buffers are left as they are.
            if (location < 0 || location >= GLint(kSlots))
                return;
            written |= 1u << u32(location);
        }
        if (outputs == 0)
            return;
        GLenum buffers[kSlots];
        bool masked = false;
        // With outputs at locations 0 and 2, written is 1 + 4 = 5, so slots 1 and 3 become
        // GL_NONE. If both were GL_NONE already, nothing changes and the GL call is skipped.
        for (u32 i = 0; i < kSlots; ++i)
        {
            GLint buffer = GL_NONE;
            glGetIntegerv(GLenum(GL_DRAW_BUFFER0 + i), &buffer);
            m_aSaved[i] = GLenum(buffer);
            buffers[i] = (written & (1u << i)) ? m_aSaved[i] : GLenum(GL_NONE);
            masked |= buffers[i] != m_aSaved[i];
        }
        if (!masked)
            return;
        glDrawBuffers(GLsizei(kSlots), buffers);
        m_bMasked = true;
    }
    ~qCUnwrittenBuffersMask()
    {
        if (m_bMasked)
            glDrawBuffers(GLsizei(kSlots), m_aSaved);
    }
    qCUnwrittenBuffersMask(const qCUnwrittenBuffersMask&) = delete;
    qCUnwrittenBuffersMask& operator=(const qCUnwrittenBuffersMask&) = delete;

private:
    static constexpr u32 kSlots = 4;
    GLenum m_aSaved[kSlots] = {};
    bool m_bMasked = false;
};
} // namespace

namespace
{
// Channels the main vertex record carries.
constexpr u32 kMainChannels = MeshChannel_Position | MeshChannel_Color | MeshChannel_Normal | MeshChannel_TexCoord |
                              MeshChannel_TangentSpace | MeshChannel_TexCoord2;

void ReportMeshBuffer(const qCMeshBuffer& meshBuffer, const char* what)
{
    qCTString<> label;
    meshBuffer.GetClassLabel(label);
    qLogError("Mesh buffer %s: %s", label.CStr(), what);
}

qCGlBuffer* SubBuffer(qCGlMeshBuffer& gl, u32 which)
{
    switch (which)
    {
    case qSGlMeshAttribute::Main: return &gl.m_oVertices;
    case qSGlMeshAttribute::Skinning: return &gl.m_oSkinning;
    default: return &gl.m_oBlind;
    }
}

// Sets a streamed instance buffer at location from count staged elements.
template <class T>
void StreamInstances(qCTGlBuffer<T>& buffer, i32 location, u32 count)
{
    // The location is stored even when it is negative, so that DisableAttributes knows there is
    // nothing to disable.
    buffer.m_iLocation = location;
    if (location < 0 || !buffer.HasName())
        return;
    // Binding comes first for two reasons: a streamed upload writes to whichever buffer is bound,
    // and the attribute pointers record that same binding.
    buffer.Bind();
    buffer.Upload(buffer.m_vStaging.GetData(), count);
    buffer.SetupAttributes();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Upload and release

bool qIGlRenderModule::UploadMeshBuffer(qCMeshBuffer& meshBuffer)
{
    qSTriangleMeshSet& set = meshBuffer.m_oMeshSet;
    // An empty mesh gives up its GL object and counts as success. Only the first mesh of the set
    // is ever uploaded.
    if (set.GetVertexCount() == 0 || set.m_vMeshes.GetCount() == 0 || set.m_vMeshes[0]->GetNbVertices() == 0)
        return ReleaseMeshBuffer(meshBuffer);
    const qSTriangleMesh& mesh = *set.m_vMeshes[0];
    const u32 vertices = mesh.GetNbVertices();
    const u32 triangles = mesh.GetNbTriangles();

    auto* gl = static_cast<qCGlMeshBuffer*>(meshBuffer.GetGpuObject());
    // Starts as the full channel mask and is narrowed to the dirty channels only if all counts
    // match. After an upload of 50 triangles the index count is 150; a 51st triangle makes it 153,
    // and the whole mask is uploaded again.
    u32 flags = meshBuffer.m_uChannelMask;
    // Only what changed, while the buffers keep the counts they were made with.
    if (gl && vertices == meshBuffer.m_uLockVertexCount && triangles == meshBuffer.m_uLockTriangleCount &&
        vertices == gl->m_uVertexCount && (triangles ? 3 * triangles : vertices) == gl->m_uIndexCount)
        flags &= meshBuffer.m_uDirtyChannels;
    // While an edit is open the GL buffers keep what they hold. Unlock makes them again after
    // releasing them, so its own rebuild finds none here and goes on.
    if (gl && meshBuffer.IsLocked())
        return true;
    if (!gl)
    {
        gl = new qCGlMeshBuffer;
        meshBuffer.SetGpuObject(gl);
    }
    // Uploads bind the element-array target, which belongs to the bound vertex array.
    glBindVertexArray(0);
    const u32 before[5] = {gl->m_oVertices.m_uName, gl->m_oSkinning.m_uName, gl->m_oIndices16.m_uName,
                           gl->m_oIndices32.m_uName, gl->m_oBlind.m_uName};

    if ((flags & kMainChannels) != 0 || !gl->m_oVertices.HasName())
    {
        // The channels are interleaved in one record, so a change to one of them rewrites all the
        // vertices in full.
        std::vector<qSGlMeshVertex> records(vertices);
        FillGlMeshVertices(mesh, records.data());
        gl->m_oVertices.Upload(records.data(), vertices);
        gl->m_uVertexCount = vertices;
    }
    if (flags != 0)
    {
        // Blind data have no test for a channel of their own: any flag refreshes them. When the
        // layer is gone its buffer goes too, so that a draw does not read old values.
        if (const qIVertexLayer* blind = FindSizedVertexLayer(mesh, kVertexLayerBlind0, 16))
            gl->m_oBlind.Upload(static_cast<const qCVec4*>(blind->GetData()), vertices);
        else if (gl->m_oBlind.HasName())
            gl->m_oBlind.Delete();
    }
    bool complete = true;
    if ((flags & MeshChannel_Skinning) != 0)
    {
        // Bone names mark a mesh as skinned. A mesh without them loses its skinning buffer, which
        // makes HasSkinning false for later draws.
        if (mesh.m_vNames.GetCount() > 0)
        {
            std::vector<qSGlSkinVertex> records(vertices);
            if (FillGlSkinVertices(mesh, records.data()))
                gl->m_oSkinning.Upload(records.data(), vertices);
            else
            {
                ReportMeshBuffer(meshBuffer, "a skinned mesh without its \"skinning\" layer");
                complete = false;
            }
        }
        else if (gl->m_oSkinning.HasName())
            gl->m_oSkinning.Delete();
    }
    if (complete && (flags & MeshChannel_Triangles) != 0)
    {
        // 50 triangles give 150 indices; a mesh of 100 vertices and no triangles gives 100 and is
        // drawn as points.
        const u32 count = triangles ? 3 * triangles : vertices;
        // The index buffer in use is the 16-bit one whenever it has a name.
        if (vertices > kGlMaxShortIndexVertices)
        {
            // Exactly 65534 vertices still use 16-bit indices, and 65535 are the first to come
            // here. The 16-bit buffer must then go, or it would still be picked for drawing.
            std::vector<u32> indices(count);
            FillGlIndices(mesh, indices.data());
            gl->m_oIndices32.Upload(indices.data(), count);
            if (gl->m_oIndices16.HasName())
                gl->m_oIndices16.Delete();
        }
        else
        {
            std::vector<u16> indices(count);
            FillGlIndices(mesh, indices.data());
            gl->m_oIndices16.Upload(indices.data(), count);
            if (gl->m_oIndices32.HasName())
                gl->m_oIndices32.Delete();
        }
        gl->m_uIndexCount = count;
        gl->m_bPoints = triangles == 0;
    }
    if (!complete)
    {
        // Half-made buffers are never drawn.
        ReleaseMeshBuffer(meshBuffer);
        return false;
    }
    // Vertex arrays name the buffers they were set up with.
    const u32 after[5] = {gl->m_oVertices.m_uName, gl->m_oSkinning.m_uName, gl->m_oIndices16.m_uName,
                          gl->m_oIndices32.m_uName, gl->m_oBlind.m_uName};
    // An upload that only refills existing stores keeps the names, and the vertex arrays set up
    // with them remain usable.
    if (!std::equal(before, before + 5, after))
        gl->ForgetVertexArrays();
    return true;
}

bool qIGlRenderModule::ReleaseMeshBuffer(qCMeshBuffer& meshBuffer)
{
    if (auto* gl = static_cast<qCGlMeshBuffer*>(meshBuffer.GetGpuObject()))
    {
        // The object is handed to the module's release queue instead of being deleted here.
        // Clearing the pointer makes the next upload start with a new object.
        QueueReleasedGpuObject(gl);
        meshBuffer.SetGpuObject(nullptr);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void qIGlRenderModule::DrawTriangleMeshImmediate(qSTriangleMesh& mesh, f32 alpha, const qSSkinBoneMap* boneMap,
                                                 const qCSkeleton* skeleton, const qSWorldPose* pose,
                                                 const qCColor* colour)
{
    // A mesh of bare points draws nothing here; GL_POINTS is used by the indexed path alone.
    if (mesh.GetNbTriangles() == 0)
        return;
    const u32 n = mesh.GetNbVertices();

    // A mesh bone the map leaves unset, or maps outside the skeleton or the pose, draws the mesh
    // unskinned rather than with a matrix from outside them.
    std::vector<qCMatrix4> bones;
    std::vector<qSGlSkinVertex> skin;
    if (boneMap && skeleton && pose)
    {
        // The table has its full 64 entries however few bones the mesh has. FillGlSkinVertices
        // keeps bone indices below 64, so the lookup while drawing stays inside it.
        bones.resize(kGlMaxBoneMatrices);
        bool mapped = true;
        const qCTVector<u32>& map = boneMap->m_vSkeletonBoneOfMeshBone;
        const u32 count = std::min(mesh.m_vNames.GetCount(), kGlMaxBoneMatrices);
        for (u32 i = 0; i < count && mapped; ++i)
        {
            const u32 bone = i < map.GetCount() ? map[i] : qSSkinBoneMap::kUnset;
            mapped = bone < skeleton->GetBoneCount() && bone < pose->m_vMatrices.GetCount();
            // Read from right to left: the inverse bind matrix takes a vertex from the bind pose
            // into the bone's space, and the pose matrix places it from there.
            if (mapped)
                bones[i].SetProduct(pose->m_vMatrices[bone], skeleton->m_vBones[bone].m_mInverseBind);
        }
        skin.resize(n);
        // An empty skin vector is the sign for unskinned drawing in the loop below.
        if (!mapped || !FillGlSkinVertices(mesh, skin.data()))
            skin.clear();
    }

    glBegin(GL_TRIANGLES);
    for (const qSTriangle& t : mesh.m_vTriangles)
    {
        // The triangle is skipped before any of its vertices is sent, since GL groups the stream
        // in threes and a partial triangle would shift all that follow.
        if (t.m_auIndex[0] >= n || t.m_auIndex[1] >= n || t.m_auIndex[2] >= n)
            continue;
        for (u32 k = 0; k < 3; ++k)
        {
            const u32 index = t.m_auIndex[k];
            const qSVertex& v = mesh.m_vVertices[index];
            qCVec3 position = v.m_v3Position;
            qCVec3 normal = v.m_v3Normal;
            if (!skin.empty())
            {
                // Influences end at the first zero weight.
                const qSGlSkinVertex& s = skin[index];
                // The result is a weighted sum that starts at zero. With weights 0.75, 0.25, 0, 0
                // and bones that move x to 4 and 8, x becomes 3 + 2 = 5. With 0.5, 0, 0.5, 0 only
                // the first bone counts.
                position = qCVec3(0.0f, 0.0f, 0.0f);
                normal = qCVec3(0.0f, 0.0f, 0.0f);
                for (u32 b = 0; b < 4 && s.m_afWeights[b] != 0.0f; ++b)
                {
                    const qCMatrix4& m = bones[u32(s.m_afBones[b])];
                    position += m.TransformPoint(v.m_v3Position) * s.m_afWeights[b];
                    normal += m.TransformDirection(v.m_v3Normal) * s.m_afWeights[b];
                }
            }
            // The alpha factor applies to vertex colours only: a vertex alpha of 0.5 with a factor
            // of 0.5 gives 0.25, while an override colour keeps its own alpha.
            const f32 rgba[4] = {colour ? colour->m_fR : v.m_cColor.m_fR, colour ? colour->m_fG : v.m_cColor.m_fG,
                                 colour ? colour->m_fB : v.m_cColor.m_fB,
                                 colour ? colour->m_fA : v.m_cColor.m_fA * alpha};
            glColor4fv(rgba);
            glNormal3fv(&normal.m_fX);
            glTexCoord2fv(&v.m_v2TexCoord.m_fX);
            // glVertex emits the vertex with the current colour, normal and texture coordinate, so
            // it has to come last.
            glVertex3fv(&position.m_fX);
        }
    }
    glEnd();
}

void qCGlslRenderModule::Start()
{
    qIGlRenderModule::Start();
    // Without a context the names stay unset, and DrawMeshBuffer makes them at the first instanced
    // draw.
    if (!HasPlatformGlContext())
        return;
    for (qCGlBuffer* buffer : {static_cast<qCGlBuffer*>(&m_oInstanceMatrices), static_cast<qCGlBuffer*>(&m_oInstanceColors),
                               static_cast<qCGlBuffer*>(&m_oInstanceAnimUvs)})
        if (!buffer->HasName())
            buffer->Generate();
}

void qCGlslRenderModule::Stop()
{
    for (qCGlBuffer* buffer : {static_cast<qCGlBuffer*>(&m_oInstanceMatrices), static_cast<qCGlBuffer*>(&m_oInstanceColors),
                               static_cast<qCGlBuffer*>(&m_oInstanceAnimUvs)})
    {
        // Deleting needs a context, but Forget clears the name either way, so a later Start
        // generates it again.
        if (buffer->HasName() && HasPlatformGlContext())
            buffer->Delete();
        buffer->Forget();
    }
    qIGlRenderModule::Stop();
}

void qCGlslRenderModule::Exit()
{
    // The CPU copies survive Stop and are given up only here.
    m_oInstanceMatrices.m_vStaging.Clear();
    m_oInstanceColors.m_vStaging.Clear();
    m_oInstanceAnimUvs.m_vStaging.Clear();
    qIGlRenderModule::Exit();
}

u32 qCGlslRenderModule::GetInstanceBufferName(u32 index) const
{
    const qCGlBuffer* buffers[3] = {&m_oInstanceMatrices, &m_oInstanceColors, &m_oInstanceAnimUvs};
    return index < 3 ? buffers[index]->m_uName : ~0u;
}

void qCGlslRenderModule::DrawRenderItem(const qSRenderItem& item)
{
    // The mesh wins when an item carries both kinds of buffer.
    if (item.m_pMeshBuffer)
        DrawMeshBuffer(item);
    else if (item.m_pParticleBuffer)
        DrawParticleBuffer(item);
}

void qCGlslRenderModule::Draw(qSDrawItem& item)
{
    // The item's material is not passed on, so the caller must have bound the program and applied
    // the material beforehand. Vertex colours are always requested on this path.
    qSRenderItem render;
    render.m_pMeshBuffer = item.m_pMeshBuffer;
    render.m_pParticleBuffer = item.m_pParticleBuffer;
    render.m_bVertexColors = true;
    render.m_pBoneMatrices = item.m_pBoneMatrices;
    render.m_uBoneCount = item.m_uBoneCount;
    render.m_uInstanceCount = item.m_uInstanceCount;
    render.m_pInstanceMatrices = item.m_pInstanceMatrices;
    render.m_pInstanceColors = item.m_pInstanceColors;
    render.m_pInstanceAnimUvs = item.m_pInstanceAnimUvs;
    DrawRenderItem(render);
}

bool qCGlslRenderModule::ReadsInstanceAttributes() const
{
    return m_uCurrentProgram && m_pCurrentProgramInfo && m_pCurrentProgramInfo->m_aiInstanceAttributes[0] >= 0;
}

void qCGlslRenderModule::DrawParticleBuffer(const qSRenderItem& item)
{
    // A particle buffer of another type is passed over and draws nothing.
    if (auto* buffer = dynamic_cast<qCGlParticleTankApiBuffer*>(item.m_pParticleBuffer))
        buffer->Draw(m_uCurrentProgram);
}

void qCGlslRenderModule::DrawMeshBuffer(const qSRenderItem& item)
{
    qCMeshBuffer* meshBuffer = item.m_pMeshBuffer;
    if (!meshBuffer)
        return;
    auto* gl = static_cast<qCGlMeshBuffer*>(meshBuffer->GetGpuObject());
    const qCGlslShaderInfo* info = m_pCurrentProgramInfo;
    // Any of these gaps leads to immediate drawing of the CPU mesh. That fallback passes no bones
    // and ignores the instance count, so it shows one unskinned copy.
    if (!info || !m_uCurrentProgram || !gl || gl->m_uIndexCount == 0 || !gl->GetIndexBuffer().HasName() ||
        !gl->m_oVertices.HasName())
    {
        if (meshBuffer->m_oMeshSet.m_vMeshes.GetCount() > 0)
            DrawTriangleMeshImmediate(*meshBuffer->m_oMeshSet.m_vMeshes[0], 1.0f, nullptr, nullptr, nullptr, item.m_pColor);
        return;
    }

    // A count of 0 means a plain draw of one copy, not an empty one. A count of 5000 is cut to
    // 2048.
    const u32 instances = std::min(item.m_uInstanceCount, kGlMaxInstances);
    const bool instanced = item.m_uInstanceCount > 0;
    // The bits match m_uMask in the attribute table. A skinned mesh with colours gives 1 + 2 + 4 =
    // 7; under program 5 the key is 5 x 8 + 7 = 47, so different feature sets of a program get
    // separate vertex arrays.
    const u32 mask = 1u | (item.m_bVertexColors ? 2u : 0u) | (item.IsSkinned() ? 4u : 0u);
    // A vertex array holds the attributes of one program and one feature mask.
    if (!gl->BindVertexArray((u64(m_uCurrentProgram) << 3) | mask, instanced))
    {
        // The element-array binding is stored in the vertex array, so a cached array brings its
        // index buffer back without another bind.
        gl->GetIndexBuffer().Bind();
        for (u32 i = 0; i < kGlslAttributeCount; ++i)
        {
            const qSGlMeshAttribute& attribute = kGlMeshAttributes[i];
            qCGlBuffer* buffer = SubBuffer(*gl, attribute.m_uBuffer);
            // All bits an attribute asks for must be in the mask. With mask 3, a skinning
            // attribute fails because 4 & 3 is 0, while one with mask 0 passes in each case.
            if ((attribute.m_uMask & mask) != attribute.m_uMask || !buffer->HasName())
                continue;
            buffer->Bind();
            const i32 location = info->m_aiAttributes[i];
            if (location < 0)
                continue;
            // The pointer call records the array buffer bound at that moment, which is why the
            // sub-buffer is bound in each round.
            glVertexAttribPointer(GLuint(location), GLint(attribute.m_uSize / 4), GL_FLOAT, GL_FALSE,
                                  GLsizei(buffer->m_uElementSize), reinterpret_cast<const void*>(uintptr_t(attribute.m_uOffset)));
            glEnableVertexAttribArray(GLuint(location));
        }
    }

    if (instanced)
    {
        static const qCMatrix4 kIdentity;
        static const qCVec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
        static const qCVec4 kZero(0.0f, 0.0f, 0.0f, 0.0f);
        for (qCGlBuffer* buffer : {static_cast<qCGlBuffer*>(&m_oInstanceMatrices), static_cast<qCGlBuffer*>(&m_oInstanceColors),
                                   static_cast<qCGlBuffer*>(&m_oInstanceAnimUvs)})
            if (!buffer->HasName())
                buffer->Generate();
        // Staging is brought to 2048 elements, so the clamped instance count cannot index past its
        // end. Entries beyond that count may be left from an earlier draw, but they are not
        // uploaded.
        m_oInstanceMatrices.ResizeStaging(kIdentity);
        m_oInstanceColors.ResizeStaging(kWhite);
        m_oInstanceAnimUvs.ResizeStaging(kZero);
        for (u32 i = 0; i < instances; ++i)
        {
            m_oInstanceMatrices.m_vStaging[i] = item.m_pInstanceMatrices ? item.m_pInstanceMatrices[i] : kIdentity;
            m_oInstanceColors.m_vStaging[i] = item.m_pInstanceColors ? item.m_pInstanceColors[i] : kWhite;
            m_oInstanceAnimUvs.m_vStaging[i] = item.m_pInstanceAnimUvs ? item.m_pInstanceAnimUvs[i] : kZero;
        }
        // These pointers are set for each instanced draw, even with a cached vertex array, and go
        // into the array bound above.
        StreamInstances(m_oInstanceMatrices, info->m_aiInstanceAttributes[0], instances);
        StreamInstances(m_oInstanceColors, info->m_aiInstanceAttributes[1], instances);
        StreamInstances(m_oInstanceAnimUvs, info->m_aiInstanceAttributes[2], instances);
    }

    if (item.IsSkinned() && gl->HasSkinning())
    {
        // The location is -1 when the program does not use the uniform. A longer bone list is cut
        // to 64 matrices.
        const GLint location = glGetUniformLocation(m_uCurrentProgram, "boneMatrix");
        if (location >= 0)
            glUniformMatrix4fv(location, GLsizei(std::min(item.m_uBoneCount, kGlMaxBoneMatrices)), GL_FALSE,
                               &item.m_pBoneMatrices[0].m_af[0][0]);
    }

    const GLenum mode = gl->m_bPoints ? GL_POINTS : GL_TRIANGLES;
    // The type follows the same test as GetIndexBuffer, so it agrees with the index buffer bound
    // in the vertex array.
    const GLenum type = gl->m_oIndices16.HasName() ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    {
        // The inner scope gives the draw buffers back straight after the draw.
        const qCUnwrittenBuffersMask mask(m_uCurrentProgram);
        if (instanced)
            glDrawElementsInstanced(mode, GLsizei(gl->m_uIndexCount), type, nullptr, GLsizei(instances));
        else
            glDrawElements(mode, GLsizei(gl->m_uIndexCount), type, nullptr);
    }

    // The vertex array is unbound first. Unbinding the element-array buffer while it was still
    // bound would strip the index buffer from the cached array.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (instanced)
    {
        // The cached vertex array is no longer bound, so it keeps its instance pointers; each
        // stream's location goes back to -1.
        m_oInstanceMatrices.DisableAttributes();
        m_oInstanceColors.DisableAttributes();
        m_oInstanceAnimUvs.DisableAttributes();
    }
}
