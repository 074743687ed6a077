/*
 * Looks up driver functions by name, answers feature questions about the current context, and
 * keeps the last GL error and a GPU identity string. The lookup table, the error code and the
 * identity are file-level globals: the table and identity stay empty until LoadGlEntryPoints and
 * BuildGpuIdString fill them. Errors go in two steps: FetchGlError moves GL's flag into
 * gLastGlError, and AppendLastGlErrorText turns that stored code into text without asking GL
 * again.
 */
#include "render/gl/GlEntryPoints.h"

#include "platform/Window.h"

#include <epoxy/gl.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <mutex>

// The position of a name is also its slot in qSGlEntryPoints, so adding or removing one means
// changing kGlEntryPointCount as well.
const char* const kGlEntryPointNames[kGlEntryPointCount] = {
    "glGetProgramiv", "glGetProgramInfoLog", "glGetShaderiv", "glShaderSource", "glCompileShader",
    "glDeleteShader", "glCreateShader", "glDeleteProgram", "glDetachShader", "glGetShaderInfoLog",
    "glGetUniformLocation", "glUniform1i", "glUniform1iv", "glUniform1f", "glUniform1fv",
    "glUniform2fv", "glUniform3fv", "glUniform4fv", "glUniformMatrix4fv", "glActiveTexture",
    "glGetAttribLocation", "glUseProgram", "glCreateProgram", "glAttachShader", "glLinkProgram",
    "glGetActiveUniform", "glQueryCounter", "glGetQueryObjectui64v", "glGenQueries", "glDeleteQueries",
    "glIsQuery", "glBeginQuery", "glEndQuery", "glGetQueryiv", "glGetQueryObjectiv",
    "glGetQueryObjectuiv", "glBlendEquation", "glBlendEquationi", "glBlendFunci", "glGenBuffers",
    "glBufferData", "glBindBuffer", "glDeleteBuffers", "glMapBuffer", "glUnmapBuffer",
    "glCompressedTexImage2D", "glEnableVertexAttribArray", "glDisableVertexAttribArray",
    "glVertexAttribPointer", "glBufferSubData", "glDrawBuffers", "glGenFramebuffers",
    "glBindFramebuffer", "glDeleteFramebuffers", "glFramebufferTexture2D", "glGenRenderbuffers",
    "glBindRenderbuffer", "glDeleteRenderbuffers", "glRenderbufferStorage", "glCheckFramebufferStatus",
    "glGenerateMipmap", "glGenVertexArrays", "glBindVertexArray", "glDeleteVertexArrays",
    "glIsVertexArray", "glBindFragDataLocation", "glGetActiveUniformsiv", "glDrawArraysInstanced",
    "glDrawElementsInstanced", "glVertexAttribDivisor", "glGetProgramBinary", "glProgramBinary",
    "glProgramParameteri",
};

namespace
{
qSGlEntryPoints gEntryPoints;
u32 gLastGlError = 0;
qCTString<qChar> gGpuId;
} // namespace

void* LoadGlEntryPoint(qFnGlProcLookup lookup, const char* name)
{
    if (!lookup || !name)
        return nullptr;
    char buffer[128];
    // Leaves four bytes for a suffix and its terminator: a name of 124 characters plus "ARB" and
    // the null fills the 128 exactly. Longer names are cut.
    const size_t length = strnlen(name, sizeof(buffer) - 4);
    memcpy(buffer, name, length);
    buffer[length] = '\0';
    void* pointer = lookup(buffer);
    for (const char* suffix : {"ARB", "EXT"})
    {
        if (pointer)
            break;
        // Four bytes copy the terminator too. Writing at length each time replaces "ARB" with
        // "EXT" instead of adding to it.
        memcpy(buffer + length, suffix, 4);
        pointer = lookup(buffer);
    }
    return pointer;
}

void LoadGlEntryPoints(qFnGlProcLookup lookup, qSGlEntryPoints& out)
{
    for (u32 i = 0; i < kGlEntryPointCount; ++i)
        out.m_apPointers[i] = LoadGlEntryPoint(lookup, kGlEntryPointNames[i]);
}

qSGlEntryPoints& GetGlEntryPoints()
{
    return gEntryPoints;
}

i32 FindGlEntryPoint(const char* name)
{
    // A null name fails the loop condition at once and gives -1.
    for (u32 i = 0; name && i < kGlEntryPointCount; ++i)
        if (strcmp(kGlEntryPointNames[i], name) == 0)
            return i32(i);
    return -1;
}

bool IsExtensionInString(const char* extensions, const char* name)
{
    if (!extensions || !name || !*name)
        return false;
    const size_t length = strlen(name);
    // A hit inside a longer word does not end the search. For "GL_EXT_texture" in
    // "GL_EXT_texture3D GL_EXT_texture", the hit at 0 is followed by '3' and fails; the search
    // resumes one character on and accepts the hit at 17.
    for (const char* at = strstr(extensions, name); at; at = strstr(at + 1, name))
    {
        // The comparison with the start comes first, so at[-1] is not read in front of the string.
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

bool ContainsNoCase(const char* text, const char* what)
{
    if (!text || !what)
        return false;
    const size_t length = strlen(what);
    for (; *text; ++text)
    {
        size_t i = 0;
        // The test of text[i] stops the comparison at the end of the text. The casts are needed
        // because tolower is undefined for negative char values.
        while (i < length && text[i] &&
               tolower(static_cast<unsigned char>(text[i])) == tolower(static_cast<unsigned char>(what[i])))
            ++i;
        if (i == length)
            return true;
    }
    // Reached with an empty text or no match; an empty search string therefore counts as contained
    // even in an empty text.
    return length == 0;
}

bool IsGlExtensionSupported(const char* name)
{
    // A 3.0+ context lists its extensions one by one; the single string may be absent.
    if (epoxy_gl_version() >= 30)
    {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i)
        {
            const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (extension && name && strcmp(extension, name) == 0)
                return true;
        }
        return false;
    }
    return IsExtensionInString(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

bool IsAnisotropicFilteringSupportedUncached()
{
    return IsGlExtensionSupported("GL_EXT_texture_filter_anisotropic");
}

bool IsGlProgramBinarySupported(i32 glVersion, bool hasExtension)
{
    // glVersion is in epoxy's packed form: 41 passes by itself, 33 needs the extension.
    return glVersion >= 41 || hasExtension;
}

bool IsGlProgramBinarySupported()
{
    return IsGlProgramBinarySupported(epoxy_gl_version(), IsGlExtensionSupported("GL_ARB_get_program_binary"));
}

bool IsAnisotropicFilteringSupported()
{
    static std::once_flag s_Once;
    static bool s_bSupported = false;
    // The first call fixes the answer for the rest of the process, so a context must be current by
    // then. call_once also makes concurrent first callers wait for the result.
    std::call_once(s_Once, [] { s_bSupported = IsAnisotropicFilteringSupportedUncached(); });
    return s_bSupported;
}

void AppendGlErrorText(qCTString<qChar>& out, u32 code)
{
    static const struct
    {
        u32 m_uCode;
        const char* m_pName;
    } s_Names[] = {
        {1280, "GL_INVALID_ENUM"},      {1281, "GL_INVALID_VALUE"},    {1282, "GL_INVALID_OPERATION"},
        {1283, "GL_STACK_OVERFLOW"},    {1284, "GL_STACK_UNDERFLOW"},  {1285, "GL_OUT_OF_MEMORY"},
        {1286, "GL_INVALID_FRAMEBUFFER_OPERATION"}, {32817, "GL_TABLE_TOO_LARGE"},
    };
    // Stays in place when no entry matches. Code 1282 appends " GL_INVALID_OPERATION (1282)" and
    // the fixed tail, with the leading space separating it from text already in out.
    const char* name = "<unknown error value>";
    for (const auto& entry : s_Names)
        if (entry.m_uCode == code)
            name = entry.m_pName;
    out.AppendFormat(" %s (%u) <no GLU for GL error texts>", name, code);
}

u32 FetchGlError()
{
    // glGetError also resets the flag it returns. With no error pending this stores 0, so an
    // earlier stored code is lost.
    gLastGlError = glGetError();
    return gLastGlError;
}

u32 GetLastGlError()
{
    return gLastGlError;
}

void ClearLastGlError()
{
    // Resets the stored copy; an error still pending in GL stays there for the next fetch.
    gLastGlError = 0;
}

void SetLastGlError(u32 code)
{
    gLastGlError = code;
}

bool AppendGlErrorTextIfAny(u32 code, qCTString<qChar>& out)
{
    if (code == 0)
        return false;
    AppendGlErrorText(out, code);
    return true;
}

bool AppendLastGlErrorText(qCTString<qChar>& out)
{
    return AppendGlErrorTextIfAny(gLastGlError, out);
}

void ComposeGpuIdString(const char* version, const char* renderer, qCTString<qChar>& out)
{
    // out is rebuilt from scratch, so repeated calls do not pile up.
    out.Clear();
    out.AppendCStr("CI-");
    if (version)
    {
        out.AppendCStr(version);
        out.AppendChar('-');
    }
    if (renderer)
        out.AppendCStr(renderer);
    // Runs last, over the joined text, and leaves the dashes: version "4.6/A" with renderer "R 9"
    // gives "CI-4.6A-R9". With a null version the result starts "CI-" followed directly by the
    // renderer.
    for (const char c : {' ', '/', '\\', '@', '?', '<', '>', '|', '*'})
        out.RemoveChar(c);
}

void BuildGpuIdString()
{
    // Needs a current context: glGetString returns null without one, and both parts are then left
    // out, leaving "CI-".
    ComposeGpuIdString(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                       reinterpret_cast<const char*>(glGetString(GL_RENDERER)), gGpuId);
}

const qCTString<qChar>& GetGpuIdString()
{
    return gGpuId;
}

bool IsSwapControlSupported()
{
    return IsPlatformSwapControlSupported();
}
