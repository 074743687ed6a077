/*
 * Stores mesh data in GL buffers and converts a triangle mesh into the records they hold. The fill
 * functions write into arrays sized by the caller, and an upload then refills the existing store
 * or replaces it. A name of ~0u means there is no GL object, and clean-up makes GL calls only
 * while the context can still take them. Vertex arrays are cached in key order and refer to the
 * buffers, so the cache has to be dropped when a buffer is made again.
 */
#include "render/gl/GlMeshBuffer.h"

#include "partitioning/TriangleMesh.h"
#include "platform/Window.h"
#include "render/MeshBuffer.h"
#include "render/VertexLayers.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

// Each row gives name, sub-buffer, feature mask, byte offset and byte size. The offsets must
// follow the vertex structs: in the 80-byte main record the binormal sits at 24 and the tangent at
// 36, although the tangent comes first here. Sizes are divided by 4 at draw time to get the float
// count, so 12 means three floats.
const qSGlMeshAttribute kGlMeshAttributes[10] = {
    {"position", qSGlMeshAttribute::Main, 0, 0, 12},     {"normal", qSGlMeshAttribute::Main, 0, 12, 12},
    {"texCoord", qSGlMeshAttribute::Main, 0, 64, 8},     {"texCoord2", qSGlMeshAttribute::Main, 0, 72, 8},
    {"tangent", qSGlMeshAttribute::Main, 1, 36, 12},     {"binormal", qSGlMeshAttribute::Main, 1, 24, 12},
    {"color", qSGlMeshAttribute::Main, 2, 48, 16},       {"skinWeight", qSGlMeshAttribute::Skinning, 4, 0, 16},
    {"skinBones", qSGlMeshAttribute::Skinning, 4, 16, 16}, {"inBlind0", qSGlMeshAttribute::Blind, 0, 0, 16},
};

namespace
{
bool CanCallGl(bool lost)
{
    return !lost && HasPlatformGlContext();
}

template <class TIndex>
void FillSkin(const qCTVector<qSTSkinningWeights<TIndex>>& elements, qSGlSkinVertex* out)
{
    for (u32 v = 0; v < elements.GetCount(); ++v)
    {
        const qSTSkinningWeights<TIndex>& w = elements[v];
        for (u32 k = 0; k < 4; ++k)
        {
            // A bone index of 64 or more becomes bone 0 with weight 0, so readers can index a
            // table of 64 matrices without a check of their own. The other weights are not
            // rescaled.
            const bool valid = w.m_auBones[k] < kGlMaxBoneMatrices;
            out[v].m_afWeights[k] = valid ? w.m_afWeights[k] : 0.0f;
            out[v].m_afBones[k] = valid ? f32(w.m_auBones[k]) : 0.0f;
        }
    }
}

template <class TIndex>
void FillIndices(const qSTriangleMesh& mesh, TIndex* out)
{
    // Without triangles the output needs one entry per vertex, otherwise three per triangle. Mesh
    // indices are copied without a range check.
    if (mesh.GetNbTriangles() == 0)
    {
        for (u32 v = 0; v < mesh.GetNbVertices(); ++v)
            out[v] = TIndex(v);
        return;
    }
    for (const qSTriangle& t : mesh.m_vTriangles)
        for (u32 k = 0; k < 3; ++k)
            *out++ = TIndex(t.m_auIndex[k]);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Typed buffers

qCGlBuffer::qCGlBuffer(u32 elementSize, u32 target, u32 componentType, bool streamed)
    : m_uTarget(target), m_uComponentType(componentType), m_uElementSize(elementSize),
      m_uSlotCount((elementSize + 15) / 16), m_uSlotBytes(elementSize / ((elementSize + 15) / 16)),
      m_bStreamed(streamed)
{
}

qCGlBuffer::qCGlBuffer(u32 elementSize, bool streamed)
    : qCGlBuffer(elementSize, GL_ARRAY_BUFFER, GL_FLOAT, streamed)
{
}

void qCGlBuffer::Upload(const void* data, u32 count)
{
    const u64 wide = u64(count) * m_uElementSize;
    // The byte count is worked out in 64 bits and capped at the largest whole number of elements
    // below 2 GiB. For 80-byte vertices that is 2147483647 - 47 = 2147483600 bytes.
    const u32 bytes = wide > 0x7FFFFFFFull ? 0x7FFFFFFFu - 0x7FFFFFFFu % m_uElementSize : u32(wide);
    if (m_bStreamed)
    {
        // The caller must have bound the buffer already, as nothing is bound here. Specifying the
        // store with no data first lets the driver hand out fresh memory while earlier draws still
        // read the old contents.
        glBufferData(m_uTarget, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
        glBufferSubData(m_uTarget, 0, GLsizeiptr(bytes), data);
        m_uUsed = bytes;
        return;
    }
    // With a capacity of 800 bytes, an upload of 640 refills the store only if m_bExactSize is
    // off; an exact-size buffer is made again. An upload of 800 refills it in both cases.
    if (HasName() && (bytes == m_uCapacity || (!m_bExactSize && bytes < m_uCapacity)))
    {
        glBindBuffer(m_uTarget, m_uName);
        glBufferSubData(m_uTarget, 0, GLsizeiptr(bytes), data);
        glBindBuffer(m_uTarget, 0);
        m_uUsed = bytes;
        return;
    }
    if (HasName())
        Delete();
    Generate();
    glBindBuffer(m_uTarget, m_uName);
    glBufferData(m_uTarget, GLsizeiptr(bytes), data, m_bDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(m_uTarget, 0);
    m_uCapacity = bytes;
    m_uUsed = bytes;
}

void qCGlBuffer::Bind()
{
    glBindBuffer(m_uTarget, m_uName);
    m_bBound = true;
}

void qCGlBuffer::Generate()
{
    // Any name already held is overwritten, not deleted, so callers test HasName or call Delete
    // first.
    GLuint name = 0;
    glGenBuffers(1, &name);
    m_uName = name;
}

void qCGlBuffer::Delete()
{
    if (HasName())
    {
        const GLuint name = m_uName;
        glDeleteBuffers(1, &name);
    }
    m_uCapacity = 0;
    m_uName = ~0u;
}

void qCGlBuffer::Forget()
{
    m_uName = ~0u;
    m_uCapacity = 0;
}

void qCGlBuffer::SetupAttributes()
{
    if (m_iLocation < 0)
        return;
    // A 64-byte matrix has 4 slots of 16 bytes, so it takes four consecutive locations of 4 floats
    // each, at offsets 0, 16, 32 and 48 with a stride of 64. A 16-byte vector needs one slot.
    const GLint components = GLint((m_uSlotBytes + m_uComponentSize - 1) / m_uComponentSize);
    for (u32 i = 0; i < m_uSlotCount; ++i)
    {
        const GLuint location = GLuint(m_iLocation) + i;
        glVertexAttribPointer(location, components, m_uComponentType, m_bNormalised ? GL_TRUE : GL_FALSE,
                              GLsizei(m_uSlotBytes * m_uSlotCount), reinterpret_cast<const void*>(uintptr_t(i * m_uSlotBytes)));
        if (m_bStreamed)
            glVertexAttribDivisor(location, 1);
        glEnableVertexAttribArray(location);
    }
}

void qCGlBuffer::SetupAttribute(u32 components, u32 offset)
{
    if (m_iLocation < 0)
        return;
    glVertexAttribPointer(GLuint(m_iLocation), GLint(components), m_uComponentType, m_bNormalised ? GL_TRUE : GL_FALSE,
                          GLsizei(m_uElementSize), reinterpret_cast<const void*>(uintptr_t(offset)));
    glEnableVertexAttribArray(GLuint(m_iLocation));
}

void qCGlBuffer::DisableAttribute()
{
    m_bBound = false;
    if (m_iLocation < 0)
        return;
    glDisableVertexAttribArray(GLuint(m_iLocation));
    // The divisor stays with the location after it is disabled, so it is put back to 0 for
    // whatever uses that location next.
    if (m_bStreamed)
        glVertexAttribDivisor(GLuint(m_iLocation), 0);
}

void qCGlBuffer::DisableAttributes()
{
    m_bBound = false;
    if (m_iLocation >= 0)
        for (u32 i = 0; i < m_uSlotCount; ++i)
        {
            glDisableVertexAttribArray(GLuint(m_iLocation) + i);
            if (m_bStreamed)
                glVertexAttribDivisor(GLuint(m_iLocation) + i, 0);
        }
    glBindBuffer(m_uTarget, 0);
    m_iLocation = -1;
}

void qCGlBuffer::SetDynamic(bool dynamic)
{
    if (dynamic == m_bDynamic)
        return;
    m_bDynamic = dynamic;
    Delete();
}

// ---------------------------------------------------------------------------------------------
// Mesh buffers

qCGlMeshBuffer::qCGlMeshBuffer()
    : m_oIndices16(GL_ELEMENT_ARRAY_BUFFER, GL_UNSIGNED_SHORT), m_oIndices32(GL_ELEMENT_ARRAY_BUFFER, GL_UNSIGNED_INT)
{
}

qCGlMeshBuffer::~qCGlMeshBuffer()
{
    // Only the vertex arrays go here; the buffer names are deleted by ReleaseApiObject.
    ForgetVertexArrays();
}

void qCGlMeshBuffer::ForgetVertexArrays()
{
    if (CanCallGl(m_bLost))
        for (const qSGlVertexArrayEntry& entry : m_vVertexArrays)
        {
            const GLuint name = entry.m_uName;
            glDeleteVertexArrays(1, &name);
        }
    // The list is cleared even when no GL call was possible, since its names mean nothing without
    // their context.
    m_vVertexArrays.Clear();
}

void qCGlMeshBuffer::ReleaseApiObject()
{
    if (!CanCallGl(m_bLost))
    {
        MarkApiLost();
        return;
    }
    for (qCGlBuffer* buffer : {static_cast<qCGlBuffer*>(&m_oVertices), static_cast<qCGlBuffer*>(&m_oSkinning),
                               static_cast<qCGlBuffer*>(&m_oIndices16), static_cast<qCGlBuffer*>(&m_oIndices32),
                               static_cast<qCGlBuffer*>(&m_oBlind)})
        if (buffer->HasName())
            buffer->Delete();
}

void qCGlMeshBuffer::MarkApiLost()
{
    // The vertex array list is left alone; with this flag set, ForgetVertexArrays later drops it
    // without calling GL.
    m_bLost = true;
    for (qCGlBuffer* buffer : {static_cast<qCGlBuffer*>(&m_oVertices), static_cast<qCGlBuffer*>(&m_oSkinning),
                               static_cast<qCGlBuffer*>(&m_oIndices16), static_cast<qCGlBuffer*>(&m_oIndices32),
                               static_cast<qCGlBuffer*>(&m_oBlind)})
        buffer->Forget();
}

bool qCGlMeshBuffer::BindVertexArray(u64 key, bool instanced)
{
    // Key 21 becomes 42 for plain draws and 43 for instanced ones, so the two never share a vertex
    // array.
    const u64 cacheKey = key * 2 + (instanced ? 1 : 0);
    // The search ends with low at the first entry whose key is not below cacheKey, which is also
    // where a new entry belongs. With keys 34, 42 and 50, looking for 43 stops at index 2, and
    // inserting there keeps the list sorted.
    u32 low = 0;
    u32 high = m_vVertexArrays.GetCount();
    while (low < high)
    {
        const u32 middle = (low + high) / 2;
        if (m_vVertexArrays[middle].m_uKey < cacheKey)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < m_vVertexArrays.GetCount() && m_vVertexArrays[low].m_uKey == cacheKey)
    {
        glBindVertexArray(m_vVertexArrays[low].m_uName);
        return true;
    }
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    if (m_vVertexArrays.GetCapacity() == m_vVertexArrays.GetCount())
        m_vVertexArrays.Reserve(std::max<u32>(8, m_vVertexArrays.GetCount() * 2));
    const qSGlVertexArrayEntry entry{cacheKey, name};
    m_vVertexArrays.InsertRangeCopyAt(low, &entry, 1);
    glBindVertexArray(name);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Records

void FillGlMeshVertices(const qSTriangleMesh& mesh, qSGlMeshVertex* out)
{
    const u32 n = mesh.GetNbVertices();
    // Zeroing first gives defined values to the binormal, tangent and second texture coordinate
    // when the mesh lacks those layers.
    std::memset(static_cast<void*>(out), 0, sizeof(qSGlMeshVertex) * n);
    const qIVertexLayer* binormalLayer = FindSizedVertexLayer(mesh, kVertexLayerBinormal, 12);
    const qIVertexLayer* tangentLayer = FindSizedVertexLayer(mesh, kVertexLayerTangent, 12);
    const qIVertexLayer* uv1Layer = FindSizedVertexLayer(mesh, kVertexLayerUv1, 8);
    const qIVertexLayer* uv2Layer = FindSizedVertexLayer(mesh, kVertexLayerUv2, 8);
    const auto* binormals = static_cast<const qCVec3*>(binormalLayer ? binormalLayer->GetData() : nullptr);
    const auto* tangents = static_cast<const qCVec3*>(tangentLayer ? tangentLayer->GetData() : nullptr);
    const auto* uv1 = static_cast<const qCVec2*>(uv1Layer ? uv1Layer->GetData() : nullptr);
    const auto* uv2 = static_cast<const qCVec2*>(uv2Layer ? uv2Layer->GetData() : nullptr);
    for (u32 i = 0; i < n; ++i)
    {
        const qSVertex& v = mesh.m_vVertices[i];
        qSGlMeshVertex& r = out[i];
        std::memcpy(r.m_afPosition, &v.m_v3Position, 12);
        std::memcpy(r.m_afNormal, &v.m_v3Normal, 12);
        r.m_afColor[0] = v.m_cColor.m_fR;
        r.m_afColor[1] = v.m_cColor.m_fG;
        r.m_afColor[2] = v.m_cColor.m_fB;
        r.m_afColor[3] = v.m_cColor.m_fA;
        if (binormals)
            std::memcpy(r.m_afBinormal, &binormals[i], 12);
        if (tangents)
            std::memcpy(r.m_afTangent, &tangents[i], 12);
        // The first texture coordinate falls back to the one in the vertex, while a layer takes
        // precedence over it.
        std::memcpy(r.m_afTexCoord, uv1 ? static_cast<const void*>(&uv1[i]) : static_cast<const void*>(&v.m_v2TexCoord), 8);
        if (uv2)
            std::memcpy(r.m_afTexCoord2, &uv2[i], 8);
    }
}

bool FillGlSkinVertices(const qSTriangleMesh& mesh, qSGlSkinVertex* out)
{
    const qIVertexLayer* layer = mesh.FindVertexLayer(kVertexLayerSkinning);
    // FillSkin writes one record per layer element, so a layer longer than the vertex list would
    // run past the end of out.
    if (!layer || layer->GetCount() != mesh.GetNbVertices())
        return false;
    if (const auto* skin8 = dynamic_cast<const qCSkinning8VertexLayer*>(layer))
        FillSkin(skin8->m_vData, out);
    else if (const auto* skin16 = dynamic_cast<const qCSkinning16VertexLayer*>(layer))
        FillSkin(skin16->m_vData, out);
    else
        return false;
    return true;
}

void FillGlIndices(const qSTriangleMesh& mesh, u16* out)
{
    // Values are cut to 16 bits without a check, so the caller picks this overload only up to
    // kGlMaxShortIndexVertices.
    FillIndices(mesh, out);
}

void FillGlIndices(const qSTriangleMesh& mesh, u32* out)
{
    FillIndices(mesh, out);
}
