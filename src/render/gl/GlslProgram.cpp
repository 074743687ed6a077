/*
 * Turns shader files into linked GL programs and reads back the inputs and uniforms they ended up
 * with. BuildProgram drives the main path: each stage is read, given its #define prolog and
 * compiled by CompileShaderFile, then the stages are linked and the attribute locations fetched.
 * The resulting names belong to the qCGlslShaderInfo until ReleaseGl. ReflectGlslUniforms works on
 * any linked program, and the binary driver converts programs to and from the bytes
 * qCGlslBinaryCache stores. The GL calls act on the current context, so one has to be current.
 */
#include "render/gl/GlslProgram.h"

#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/files/Preprocessor.h"
#include "kernel/system/Log.h"
#include "platform/Window.h"
#include "render/gl/GlEntryPoints.h"

#include <epoxy/gl.h>

#include <cinttypes>

// The order is a contract with m_aiAttributes: "texCoord" stands at index 2, so its location lands
// in m_aiAttributes[2]. Moving a name moves its slot for every reader of that array.
const char* const kGlslAttributeNames[kGlslAttributeCount] = {
    "position", "normal", "texCoord", "texCoord2", "tangent", "binormal", "color", "skinWeight", "skinBones", "inBlind0",
};
const char* const kGlslInstanceAttributeNames[kGlslInstanceAttributeCount] = {"world", "instColor", "instAnimUv"};

namespace
{
constexpr GLsizei kMaxLogLength = 2048;
constexpr GLsizei kMaxUniformName = 511;

std::string DefinesText(const qCTVector<qCTString<qChar>>* defines)
{
    std::string text;
    for (u32 i = 0; defines && i < defines->GetCount(); ++i)
    {
        if (i)
            text += ' ';
        text += (*defines)[i].CStr();
    }
    return text;
}

void ReportFailure(const char* what, const char* file, const qSGlslBuildContext& context, const std::string& log)
{
    // The temporary string from DefinesText lives until this whole call has ended, so its c_str()
    // stays valid while the message is formatted.
    qLogError("GLSL %s failed: '%s' (%s, variant %" PRIu64 ", defines \"%s\"):\n%s", what, file, context.m_pName,
              context.m_uVariantKey, DefinesText(context.m_pDefines).c_str(), log.c_str());
}

// The info log of a shader or a program (at most 2048 characters); empty below 2.
template <class TGetValue, class TGetLog>
std::string InfoLog(u32 object, TGetValue getValue, TGetLog getLog)
{
    GLint length = 0;
    getValue(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in this length, so 1 still means an empty log.
    if (length < 2)
        return std::string();
    // A reported length of 5000 gives a buffer of 2048, which GL fills with at most 2047
    // characters and the terminator. The written count leaves the terminator out, so the resize
    // below cuts it off.
    std::string log(size_t(std::min<GLint>(length, kMaxLogLength)), '\0');
    GLsizei written = 0;
    getLog(object, GLsizei(log.size()), &written, log.data());
    log.resize(size_t(std::max<GLsizei>(written, 0)));
    return log;
}

std::string ShaderLog(u32 shader)
{
    return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string ProgramLog(u32 program)
{
    return InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

void DeleteShaders(qCGlslShaderInfo& info)
{
    // Going through pointers lets the loop zero the fields themselves, so a second call finds
    // nothing to delete.
    for (u32* shader : {&info.m_uVertexShader, &info.m_uFragmentShader, &info.m_uGeometryShader})
    {
        if (*shader)
            glDeleteShader(*shader);
        *shader = 0;
    }
}
} // namespace

void qCGlslShaderInfo::ReleaseGl()
{
    // Without a live context there is nothing to delete the names with, so they are only
    // forgotten. The fields are zeroed in both cases, which makes a repeated release harmless.
    if (!IsApiLost() && HasPlatformGlContext())
    {
        if (m_uProgram)
            glDeleteProgram(m_uProgram);
        DeleteShaders(*this);
    }
    m_uProgram = 0;
    m_uFragmentShader = m_uVertexShader = m_uGeometryShader = 0;
}

bool ReadGlslShaderText(const qCTStringRef<qChar>& path, const qSGlslBuildContext& context, bool preprocess,
                        std::string& outText)
{
    qCTString<qChar> text;
    if (!preprocess)
    {
        if (!ReadTextFile(path, text))
            return false;
    }
    else
    {
        std::vector<const char*> options;
        for (u32 i = 0; context.m_pDefines && i < context.m_pDefines->GetCount(); ++i)
            options.push_back((*context.m_pDefines)[i].CStr());
        // The null pointer marks the end of the option list. The pointers before it borrow from
        // the strings of context.m_pDefines, which must stay unchanged until Preprocess returns.
        options.push_back(nullptr);
        qCTextPreprocessor preprocessor;
        // When the context names no include folders, the shader file's own folder is the only one.
        qCTVector<qCTString<qChar>> folders;
        if (context.m_pIncludeFolders)
            folders = *context.m_pIncludeFolders;
        else
            folders.Append(GetFolder(path));
        if (!preprocessor.Preprocess(options.data(), folders, true, path, text))
            return false;
    }
    // An empty text may have no data pointer, and std::string::assign must not be given null.
    outText.assign(text.GetData() ? text.GetData() : "", text.GetLength());
    return true;
}

// Maps a GL type and its reported size to a parameter kind. A size of 1 or less takes the scalar
// table, so a caller that knows better about a one-element array has to pass at least 2.
qEGlslParamKind ClassifyGlslUniform(u32 glType, i32 arraySize)
{
    if (arraySize <= 1)
    {
        switch (glType)
        {
        case GL_FLOAT_MAT4: return qEGlslParamKind::Matrix4;
        case GL_SAMPLER_2D: return qEGlslParamKind::Texture;
        case GL_SAMPLER_CUBE: return qEGlslParamKind::CubeTexture;
        case GL_BOOL: return qEGlslParamKind::Bool;
        case GL_INT: return qEGlslParamKind::Int;
        case GL_FLOAT: return qEGlslParamKind::Float;
        case GL_FLOAT_VEC2: return qEGlslParamKind::Vec2;
        case GL_FLOAT_VEC3: return qEGlslParamKind::Vec3;
        // This relies on the numeric order of the GL enums: GL_FLOAT_VEC4 (0x8B52) lies below
        // GL_BOOL (0x8B56) and becomes Vec4, while GL_SAMPLER_3D (0x8B5F) lies above it and
        // becomes Texture.
        default: return glType > GL_BOOL ? qEGlslParamKind::Texture : qEGlslParamKind::Vec4;
        }
    }
    switch (glType)
    {
    case GL_FLOAT_VEC4: return qEGlslParamKind::Vec4Array;
    case GL_INT: return qEGlslParamKind::IntArray;
    case GL_FLOAT: return qEGlslParamKind::FloatArray;
    case GL_FLOAT_VEC2: return qEGlslParamKind::Vec2Array;
    case GL_FLOAT_MAT4: return qEGlslParamKind::Matrix4Array;
    case GL_SAMPLER_2D: return qEGlslParamKind::TextureArray;
    case GL_SAMPLER_CUBE: return qEGlslParamKind::None;
    // The same ordering decides here: GL_FLOAT_VEC3 (0x8B51) is below GL_FLOAT_VEC4 and becomes
    // Vec3Array, while GL_SAMPLER_3D is above and becomes TextureArray.
    default: return glType <= GL_FLOAT_VEC4 ? qEGlslParamKind::Vec3Array : qEGlslParamKind::TextureArray;
    }
}

std::vector<std::string> BuildGlslSourceStrings(const std::string& text, const qCTVector<qCTString<qChar>>& defines)
{
    // GLSL allows only white space and comments before #version, so neither the prolog nor a
    // second version line can precede such a text. Its defines therefore do not reach the compiler
    // from here.
    if (text.rfind("#version", 0) == 0)
        return {text};
    std::string prolog;
    for (const qCTString<qChar>& define : defines)
    {
        prolog += "#define ";
        // Skips the leading "-D": "-DMAX_BONES=4" becomes "#define MAX_BONES 4" once the loop
        // below has run, and "-DFOO" becomes "#define FOO" with an empty value.
        if (define.GetLength() > 2)
            prolog.append(define.GetData() + 2, define.GetLength() - 2);
        prolog += '\n';
    }
    for (char& c : prolog)
        if (c == '=')
            c = ' ';
    std::vector<std::string> strings{"#version 150\n"};
    if (!prolog.empty())
        strings.push_back(prolog);
    strings.push_back(text);
    return strings;
}

bool CompileGlslShaderText(u32 shader, const std::string& text, const qCTVector<qCTString<qChar>>& defines,
                           std::string& outLog)
{
    const std::vector<std::string> strings = BuildGlslSourceStrings(text, defines);
    // The pointers borrow from strings, which must not change before glShaderSource. That call
    // copies the text, so the locals may go afterwards.
    std::vector<const GLchar*> pointers;
    std::vector<GLint> lengths;
    for (const std::string& s : strings)
    {
        pointers.push_back(s.data());
        lengths.push_back(GLint(s.size()));
    }
    glShaderSource(shader, GLsizei(pointers.size()), pointers.data(), lengths.data());
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    // The log is fetched only on failure; after a success outLog is left as it was.
    outLog = ShaderLog(shader);
    return false;
}

bool CompileShaderFile(u32 shader, const qCTStringRef<qChar>& path, const qSGlslBuildContext& context,
                           bool preprocess, std::string* outLog)
{
    const qCTString<qChar> file(path);
    std::string text;
    if (!ReadGlslShaderText(path, context, preprocess, text))
    {
        ReportFailure("read", file.CStr(), context, "the file cannot be read");
        return false;
    }
    // The compile step takes its defines by reference, so a context without any needs an empty
    // list to refer to.
    static const qCTVector<qCTString<qChar>> s_NoDefines;
    std::string log;
    if (CompileGlslShaderText(shader, text, context.m_pDefines ? *context.m_pDefines : s_NoDefines, log))
        return true;
    ReportFailure("compile", file.CStr(), context, log);
    // Only a compile failure fills outLog. After a read failure the caller's string is unchanged.
    if (outLog)
        *outLog = log;
    return false;
}

bool BuildProgram(qCGlslShaderInfo& info, const qCTStringRef<qChar>& fragmentPath,
                      const qCTStringRef<qChar>& vertexPath, const qCTStringRef<qChar>& geometryPath,
                      const qSGlslBuildContext& context, bool preprocess, bool retrievable)
{
    // The names in info are overwritten here without being deleted, so an info that already holds
    // a program has to go through ReleaseGl first.
    info.m_uProgram = 0;
    info.m_bFailed = false;
    info.m_uVertexShader = glCreateShader(GL_VERTEX_SHADER);
    if (!CompileShaderFile(info.m_uVertexShader, vertexPath, context, preprocess))
    {
        DeleteShaders(info);
        return false;
    }
    info.m_uFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    if (!CompileShaderFile(info.m_uFragmentShader, fragmentPath, context, preprocess))
    {
        DeleteShaders(info);
        return false;
    }
    if (!geometryPath.IsEmpty())
    {
        if (!FileExists(geometryPath))
        {
            ReportFailure("read", qCTString<qChar>(geometryPath).CStr(), context, "the geometry shader is missing");
            DeleteShaders(info);
            return false;
        }
        info.m_uGeometryShader = glCreateShader(GL_GEOMETRY_SHADER);
        if (!CompileShaderFile(info.m_uGeometryShader, geometryPath, context, preprocess))
        {
            DeleteShaders(info);
            return false;
        }
    }

    const u32 program = glCreateProgram();
    // The hint takes effect at the next link, so it must be set before glLinkProgram.
    if (retrievable)
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    for (const u32 shader : {info.m_uVertexShader, info.m_uFragmentShader, info.m_uGeometryShader})
        if (shader)
            glAttachShader(program, shader);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        ReportFailure("link", qCTString<qChar>(fragmentPath).CStr(), context, ProgramLog(program));
        FetchGlError();
        // Shaders still attached are only marked for deletion by this call; deleting the program
        // right after detaches them and lets them go.
        DeleteShaders(info);
        glDeleteProgram(program);
        // Only a failed link sets this flag. The read and compile failures above return with it
        // false.
        info.m_bFailed = true;
        return false;
    }
    info.m_uProgram = program;
    info.m_bFailed = false;
    // The linked program no longer needs its shaders. Detaching does not delete them: their names
    // stay in info until ReleaseGl.
    for (const u32 shader : {info.m_uVertexShader, info.m_uFragmentShader, info.m_uGeometryShader})
        if (shader)
            glDetachShader(program, shader);
    // Has to follow the assignment of m_uProgram, since without a program it would set every
    // location to -1.
    ReadGlslAttributeLocations(info);
    return true;
}

std::vector<qSGlslUniform> ReflectGlslUniforms(u32 program)
{
    std::vector<qSGlslUniform> uniforms;
    if (!program)
        return uniforms;
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[kMaxUniformName + 1] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), kMaxUniformName, &length, &size, &type, name);
        qSGlslUniform uniform;
        uniform.m_sName.assign(name, size_t(std::max<GLsizei>(length, 0)));
        // "u_Bones[0]" is stored as "u_Bones". glGetUniformLocation accepts that form too and
        // answers with the location of the first element.
        const size_t bracket = uniform.m_sName.find('[');
        if (bracket != std::string::npos)
            uniform.m_sName.resize(bracket);
        // The driver may report a declared array of which only the first element is read with
        // size 1; its "[0]" name still makes it an array, as the sets that fill it expect.
        uniform.m_eKind = ClassifyGlslUniform(type, bracket != std::string::npos && size == 1 ? 2 : size);
        if (uniform.m_eKind == qEGlslParamKind::None)
            continue;
        // Keeps the size the driver reported, so an array that was classified with 2 above still
        // has size 1 here.
        uniform.m_iArraySize = size;
        // GL answers -1 for a uniform without a location, such as a member of a uniform block,
        // which becomes 0; location 0 becomes 1.
        uniform.m_uLocationPlusOne = u32(glGetUniformLocation(program, uniform.m_sName.c_str()) + 1);
        uniforms.push_back(std::move(uniform));
    }
    // No program is current afterwards, whatever was bound before, so a caller in the middle of
    // drawing has to bind its own again.
    glUseProgram(0);
    return uniforms;
}

void ReadGlslAttributeLocations(qCGlslShaderInfo& info)
{
    // Names that are not active inputs of the program give -1, as does an info without a program,
    // so old locations do not survive.
    for (u32 i = 0; i < kGlslAttributeCount; ++i)
        info.m_aiAttributes[i] = info.m_uProgram ? glGetAttribLocation(info.m_uProgram, kGlslAttributeNames[i]) : -1;
    for (u32 i = 0; i < kGlslInstanceAttributeCount; ++i)
        info.m_aiInstanceAttributes[i] =
            info.m_uProgram ? glGetAttribLocation(info.m_uProgram, kGlslInstanceAttributeNames[i]) : -1;
}

bool CheckGlslShaderSource(const qCTStringRef<qChar>& path, const qSGlslBuildContext& context, bool isVertex)
{
    const u32 shader = glCreateShader(isVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    // The stage is compiled but not linked, so a mismatch between vertex and fragment stage does
    // not show here. The result is the answer alone; the log goes to the report.
    const bool compiled = CompileShaderFile(shader, path, context, true);
    glDeleteShader(shader);
    return compiled;
}

namespace
{
// Errors left by earlier calls are not the next call's.
void DrainGlErrors()
{
    // The bound ends the loop even if glGetError keeps returning an error.
    for (u32 i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}
} // namespace

u32 qCGlslGlBinaryDriver::CreateProgram()
{
    return glCreateProgram();
}

void qCGlslGlBinaryDriver::DeleteProgram(u32 program)
{
    glDeleteProgram(program);
}

bool qCGlslGlBinaryDriver::ProgramBinary(u32 program, u32 format, const u8* data, u32 size)
{
    // Without this, an error left by an earlier call would be taken for a refusal of the binary.
    DrainGlErrors();
    glProgramBinary(program, format, data, GLsizei(size));
    if (FetchGlError() != GL_NO_ERROR)
        return false;
    // GL can reject a binary without raising an error, for instance after a driver change, and
    // then only the link status is false.
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

bool qCGlslGlBinaryDriver::GetProgramBinary(u32 program, qCTVector<u8>& outData, u32& outFormat)
{
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return false;
    outData.Resize(u32(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, outData.GetData());
    // On this path outData has already been resized, so callers must go by the return value and
    // not by the size of the data.
    if (written <= 0)
        return false;
    outData.Resize(u32(written));
    outFormat = format;
    return true;
}

qCTVector<i32> ReadGlslBinaryFormats()
{
    qCTVector<i32> formats;
    ClearLastGlError();
    DrainGlErrors();
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    // An empty list makes qCGlslBinaryCache::LoadBytes refuse every binary, since no format is
    // listed.
    if (FetchGlError() != GL_NO_ERROR || count <= 0)
        return formats;
    // GL writes count values through the pointer without knowing the size of the array, so the
    // room must exist first.
    formats.Resize(u32(count));
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.GetData());
    if (FetchGlError() != GL_NO_ERROR)
        formats.Clear();
    return formats;
}
