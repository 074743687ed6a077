/*
 * Mirrors a particle tank's vertex and index vectors in a pair of GL buffers and draws them as
 * indexed triangles. Upload has to run before Draw has something to show: it makes or refills the
 * buffers and records their sizes in bytes, and Draw limits its index count and vertex range by
 * those sizes. Vertex inputs are matched to the program by name at each draw, so programs that
 * read different parts of the vertex share one layout table. Upload and Draw unbind both buffers
 * when they finish.
 */
#include "render/gl/GlParticleTankBuffer.h"

#include "platform/Window.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace
{
// The particle-vertex inputs a program may read: name, float count and offset.
struct qSParticleAttribute
{
    const char* m_pName;
    GLint m_iComponents;
    u32 m_uOffset;
};

// Names must equal the attribute names in the GLSL sources. The offsets follow the vertex struct
// by themselves, but a changed component count has to be changed here too.
constexpr qSParticleAttribute kParticleAttributes[] = {
    {"color", 4, offsetof(qSParticleDrawVertex, m_vColor)},
    {"normal", 3, offsetof(qSParticleDrawVertex, m_vNormal)},
    {"texCoord", 2, offsetof(qSParticleDrawVertex, m_vTexCoord)},
    {"position", 3, offsetof(qSParticleDrawVertex, m_vPosition)},
    {"texCoord2", 2, offsetof(qSParticleDrawVertex, m_vTexCoord2)},
    {"tangent", 3, offsetof(qSParticleDrawVertex, m_vTangent)},
    {"binormal", 3, offsetof(qSParticleDrawVertex, m_vBinormal)},
};
} // namespace

void qCGlParticleTankApiBuffer::ReleaseApiObject()
{
    if (m_uVertexBufferId && !IsApiLost() && HasPlatformGlContext())
    {
        const GLuint names[2] = {m_uVertexBufferId, m_uIndexBufferId};
        // The vertex name comes first in the array, so a count of 1 leaves out an index name of 0.
        glDeleteBuffers(m_uIndexBufferId ? 2 : 1, names);
    }
    m_uVertexBufferId = m_uIndexBufferId = 0;
    m_uVertexCapacity = m_uIndexCapacity = 0;
}

void qCGlParticleTankApiBuffer::Upload()
{
    const u64 vertexBytes = u64(m_vVertices.GetCount()) * sizeof(qSParticleDrawVertex);
    const u64 indexBytes = u64(m_vIndices.GetCount()) * sizeof(u32);
    // Capacities are bytes. A shrinking tank keeps its buffers, and if one is too small both are
    // made again: an index capacity of 400 bytes serves 100 indices, while 101 need 404 and start
    // over.
    if (!m_uVertexBufferId || m_uIndexCapacity < indexBytes || m_uVertexCapacity < vertexBytes)
    {
        ReleaseApiObject();
        GLuint names[2] = {0, 0};
        glGenBuffers(2, names);
        m_uVertexBufferId = names[0];
        m_uIndexBufferId = names[1];
        const GLenum usage = m_uUpdateMode == 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        glBindBuffer(GL_ARRAY_BUFFER, m_uVertexBufferId);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), nullptr, usage);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uIndexBufferId);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), nullptr, usage);
        m_uVertexCapacity = vertexBytes;
        m_uIndexCapacity = indexBytes;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_uVertexBufferId);
    // Overwrites the front of the buffer only; bytes behind it may be left from a larger upload.
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), m_vVertices.GetData());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uIndexBufferId);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), m_vIndices.GetData());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void qCGlParticleTankApiBuffer::Draw(u32 program)
{
    if (!m_uVertexBufferId || !program)
        return;
    // Indices past what the buffer holds would read outside it.
    const u64 vertexCount = m_uVertexCapacity / sizeof(qSParticleDrawVertex);
    const u32 indexCount = u32(m_uIndexCapacity / sizeof(u32));
    // The vector may have grown since the last Upload, so the smaller count is drawn.
    const u32 drawn = m_vIndices.GetCount() < indexCount ? m_vIndices.GetCount() : indexCount;
    for (u32 i = 0; i < drawn; ++i)
        if (m_vIndices[i] >= vertexCount)
            return;
    // glVertexAttribPointer takes the buffer bound at the time of its call, so this bind must come
    // before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, m_uVertexBufferId);
    GLint enabled[std::size(kParticleAttributes)];
    u32 count = 0;
    for (const qSParticleAttribute& attribute : kParticleAttributes)
    {
        const GLint location = glGetAttribLocation(program, attribute.m_pName);
        if (location < 0)
            continue;
        glVertexAttribPointer(GLuint(location), attribute.m_iComponents, GL_FLOAT, GL_FALSE, GLsizei(sizeof(qSParticleDrawVertex)),
                              reinterpret_cast<const void*>(uintptr_t(attribute.m_uOffset)));
        glEnableVertexAttribArray(GLuint(location));
        // Kept so that exactly the arrays enabled here are disabled after the draw.
        enabled[count++] = location;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uIndexBufferId);
    glDrawElements(GL_TRIANGLES, GLsizei(drawn), GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (u32 i = 0; i < count; ++i)
        glDisableVertexAttribArray(GLuint(enabled[i]));
}
