/*
 * Builds or borrows a linked GLSL program and draws lines and triangles with it from arrays in
 * client memory. Build compiles its own program and Adopt takes one from a shader variant; both
 * end in TakeProgram, which caches the locations that SetTransform and Draw rely on. Drawing calls
 * and uniform setters act on whichever program is current in GL, so Use has to come first whenever
 * another program was made current in between. Releasing an owned program, from the destructor
 * too, needs a current GL context.
 */
#include "render/gl/GlSimpleProgram.h"

#include "render/GpuResource.h"
#include "render/gl/GlslProgram.h"

#include <epoxy/gl.h>

#include <vector>

namespace
{
// The shader's name, or 0 when it does not compile (its log is read and dropped).
GLuint CompileShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one char is kept, so log.data() points to real storage even when the driver reports
    // an empty log.
    std::vector<char> log(size_t(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    glDeleteShader(shader);
    return 0;
}
} // namespace

bool qCGlSimpleProgram::Build(const char* vertexSource, const char* fragmentSource)
{
    // Holds for an adopted program too: the sources are ignored until Release has been called.
    if (m_bInitialised)
        return true;
    if (!vertexSource || !fragmentSource)
        return false;
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource);
    if (!vertex)
        return false;
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragment)
    {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps what it needs of the shaders.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != 1)
    {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length > 0 ? length : 1));
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        glDeleteProgram(program);
        return false;
    }
    // Only a linked program gets here; the failure paths above leave the members untouched.
    TakeProgram(program);
    return true;
}

bool qCGlSimpleProgram::Adopt(const qIGpuResource& shader)
{
    const auto* info = static_cast<const qCGlslShaderInfo*>(shader.GetGpuObject());
    // Tested before Release, so a refused shader leaves the current program in place.
    if (!info || info->m_bFailed || info->m_uProgram == 0)
        return false;
    Release();
    TakeProgram(info->m_uProgram);
    // Set after Release, which clears it. From here on Release forgets the program without
    // deleting it.
    m_bAdopted = true;
    return true;
}

void qCGlSimpleProgram::TakeProgram(u32 program)
{
    m_uProgram = program;
    // GL answers -1 for a name the program lacks or the linker dropped as unused. SetTransform and
    // Draw test for that, so a shader without colours or texture coordinates still works.
    m_iTexture0 = glGetUniformLocation(program, "Texture0");
    m_iPosition = glGetAttribLocation(program, "vPosition");
    m_iColor = glGetAttribLocation(program, "vColor");
    m_iTexCoord = glGetAttribLocation(program, "vTexCoord");
    m_iTransform = glGetUniformLocation(program, "m4transform");
    // Must precede the two calls below, which do nothing while the flag is false. Use in turn must
    // precede SetTransform, because glUniform calls write to the current program.
    m_bInitialised = true;
    Use();
    SetTransform(qCMatrix4::Identity);
}

void qCGlSimpleProgram::Use() const
{
    if (m_bInitialised)
        glUseProgram(m_uProgram);
}

void qCGlSimpleProgram::Release()
{
    // An adopted program belongs to its shader.
    if (m_bInitialised && !m_bAdopted)
        glDeleteProgram(m_uProgram);
    // Back to the constructed state: a second Release, such as the destructor's, leaves GL alone,
    // and Build can run again.
    m_bInitialised = false;
    m_bAdopted = false;
    m_uProgram = ~0u;
    m_iTexture0 = m_iPosition = m_iColor = m_iTexCoord = m_iTransform = -1;
}

void qCGlSimpleProgram::SetTransform(const qCMatrix4& m) const
{
    // Not transposed: each row of m_af becomes a column in GLSL, so the translation in m_af[3]
    // lands in the fourth column.
    if (m_bInitialised && m_iTransform >= 0)
        glUniformMatrix4fv(m_iTransform, 1, GL_FALSE, &m.m_af[0][0]);
}

void qCGlSimpleProgram::SetTransform2D(f32 a, f32 b, f32 c, f32 d, f32 tx, f32 ty) const
{
    // The entries not written here keep their default-constructed values. With a = d = 2, b = c =
    // 0, tx = 5 and ty = 1, a shader computing matrix * position takes (3, 4) to (11, 9).
    qCMatrix4 m;
    m.m_af[0][0] = a, m.m_af[0][1] = b;
    m.m_af[1][0] = c, m.m_af[1][1] = d;
    m.m_af[3][0] = tx, m.m_af[3][1] = ty;
    SetTransform(m);
}

void qCGlSimpleProgram::SetUniformVec2(const char* name, const qCVec2& value) const
{
    if (!m_bInitialised)
        return;
    // Location 0 is valid, hence the test for >= 0; an unknown name is ignored.
    const GLint location = glGetUniformLocation(m_uProgram, name);
    if (location >= 0)
        glUniform2f(location, value.m_fX, value.m_fY);
}

void qCGlSimpleProgram::Draw(u32 mode, u32 vertices, u32 components, const f32* positions, const f32* colours,
                             const f32* uvs) const
{
    if (!m_bInitialised || m_iPosition < 0 || !positions || vertices == 0)
        return;
    // The arrays are client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed. With two components GL fills in z = 0 and w = 1. GL keeps
    // just the pointer, so the array must stay alive until glDrawArrays.
    glVertexAttribPointer(GLuint(m_iPosition), GLint(components), GL_FLOAT, GL_FALSE, 0, positions);
    glEnableVertexAttribArray(GLuint(m_iPosition));
    const bool withColours = colours && m_iColor >= 0;
    if (withColours)
    {
        glVertexAttribPointer(GLuint(m_iColor), 4, GL_FLOAT, GL_FALSE, 0, colours);
        glEnableVertexAttribArray(GLuint(m_iColor));
    }
    const bool withUvs = uvs && m_iTexCoord >= 0;
    if (withUvs)
    {
        glVertexAttribPointer(GLuint(m_iTexCoord), 2, GL_FLOAT, GL_FALSE, 0, uvs);
        glEnableVertexAttribArray(GLuint(m_iTexCoord));
    }
    glDrawArrays(GLenum(mode), 0, GLsizei(vertices));
    // An array left enabled would still point into the caller's memory, and a later draw could
    // read it after it is gone.
    if (withUvs)
        glDisableVertexAttribArray(GLuint(m_iTexCoord));
    if (withColours)
        glDisableVertexAttribArray(GLuint(m_iColor));
    glDisableVertexAttribArray(GLuint(m_iPosition));
}

void qCGlSimpleProgram::DrawLines3D(u32 count, const f32* positions, const f32* colours, const f32* uvs) const
{
    // Three lines are 6 vertices: 18 position floats, plus 24 colour floats and 12 texture
    // coordinate floats where given.
    Draw(GL_LINES, count * 2, 3, positions, colours, uvs);
}

void qCGlSimpleProgram::DrawTriangles3D(u32 count, const f32* positions, const f32* colours, const f32* uvs) const
{
    Draw(GL_TRIANGLES, count * 3, 3, positions, colours, uvs);
}

void qCGlSimpleProgram::DrawLines2D(u32 count, const f32* positions, const f32* colours, const f32* uvs) const
{
    Draw(GL_LINES, count * 2, 2, positions, colours, uvs);
}

void qCGlSimpleProgram::DrawTriangles2D(u32 count, const f32* positions, const f32* colours, const f32* uvs) const
{
    // Two triangles are 6 vertices and, at two components each, 12 position floats.
    Draw(GL_TRIANGLES, count * 3, 2, positions, colours, uvs);
}
