// GLSL programs of shader variants: sources with a generated prolog of #define lines, compiling,
// linking (with the binary cache), reflection of the active uniforms into parameter kinds and
// the locations of the vertex attributes. Failures answer false; their logs are reported once,
// naming the file, the variant key and its defines.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"
#include "render/GpuObject.h"
#include "render/gl/GlslBinaryCache.h"

#include <string>
#include <vector>

// The vertex inputs a program may read, in the order of the info's locations.
inline constexpr u32 kGlslAttributeCount = 10;
inline constexpr u32 kGlslInstanceAttributeCount = 3;
extern const char* const kGlslAttributeNames[kGlslAttributeCount];
extern const char* const kGlslInstanceAttributeNames[kGlslInstanceAttributeCount];

// The GPU object of one shader variant: shaders, program and input locations.
// Never queued: a released program is deleted at once (GL keeps a program still in use alive until
// it is no longer current).
class qCGlslShaderInfo : public qIResourceApiObject
{
public:
    // Deletes the program (when any) and the shaders, unless their context is gone.
    void ReleaseApiObject() override { ReleaseGl(); }
    void ReleaseGl();

    u32 m_uFragmentShader = 0;
    u32 m_uVertexShader = 0;
    u32 m_uGeometryShader = 0;
    u32 m_uProgram = 0;
    bool m_bFailed = false;
    // Bound for a draw once (the program's first use is timed under "-passtimes").
    bool m_bUsed = false;
    i32 m_aiAttributes[kGlslAttributeCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    i32 m_aiInstanceAttributes[kGlslInstanceAttributeCount] = {-1, -1, -1};
};

// The parameter a uniform becomes.
enum class qEGlslParamKind : u8
{
    None, // no parameter (a cube-map sampler array)
    Bool,
    Int,
    Float,
    Vec2,
    Vec3,
    Vec4,
    Matrix4,
    Texture,
    CubeTexture,
    IntArray,
    FloatArray,
    Vec2Array,
    Vec3Array,
    Vec4Array,
    Matrix4Array,
    TextureArray,
};

qEGlslParamKind ClassifyGlslUniform(u32 glType, i32 arraySize);

struct qSGlslUniform
{
    std::string m_sName; // cut at its first "["
    qEGlslParamKind m_eKind = qEGlslParamKind::None;
    i32 m_iArraySize = 1;
    u32 m_uLocationPlusOne = 0; // 0: none
};

// The strings handed to the compiler: "#version 150\n", the prolog (when not empty) and the text;
// a text that starts with "#version" goes alone. Each define "-DNAME=VALUE" becomes a line
// "#define NAME VALUE" (every "=" of the prolog turns into a space).
std::vector<std::string> BuildGlslSourceStrings(const std::string& text, const qCTVector<qCTString<qChar>>& defines);

// What a build is for, named in the reports.
struct qSGlslBuildContext
{
    const char* m_pName = "";
    u64 m_uVariantKey = 0;
    const qCTVector<qCTString<qChar>>* m_pDefines = nullptr;
    // Include folders of the preprocessor (sources only; cooked files are read as they are).
    const qCTVector<qCTString<qChar>>* m_pIncludeFolders = nullptr;
};

// The text of a shader file: through the preprocessor with the defines (includes only inside the
// include folders) when preprocess, else as it is. False when it cannot be read.
bool ReadGlslShaderText(const qCTStringRef<qChar>& path, const qSGlslBuildContext& context, bool preprocess,
                        std::string& outText);
// Reads the file (through the preprocessor with the defines when preprocess) and compiles it
// into shader. False on a read or compile failure (reported).
bool CompileShaderFile(u32 shader, const qCTStringRef<qChar>& path, const qSGlslBuildContext& context,
                           bool preprocess, std::string* outLog = nullptr);
bool CompileGlslShaderText(u32 shader, const std::string& text, const qCTVector<qCTString<qChar>>& defines,
                           std::string& outLog);

// Vertex, fragment and (with geometryPath) geometry shader, linked into info's program; with
// retrievable the driver keeps the program's binary for the cache. False when any step fails;
// info then holds no GL names.
bool BuildProgram(qCGlslShaderInfo& info, const qCTStringRef<qChar>& fragmentPath,
                      const qCTStringRef<qChar>& vertexPath, const qCTStringRef<qChar>& geometryPath,
                      const qSGlslBuildContext& context, bool preprocess, bool retrievable);

// The active uniforms of a linked program.
std::vector<qSGlslUniform> ReflectGlslUniforms(u32 program);
void ReadGlslAttributeLocations(qCGlslShaderInfo& info);
// Compiles one file alone as a vertex or fragment shader: whether it compiles.
bool CheckGlslShaderSource(const qCTStringRef<qChar>& path, const qSGlslBuildContext& context, bool isVertex);

// The binary driver over the current context.
class qCGlslGlBinaryDriver : public qIGlslBinaryDriver
{
public:
    u32 CreateProgram() override;
    void DeleteProgram(u32 program) override;
    bool ProgramBinary(u32 program, u32 format, const u8* data, u32 size) override;
    bool GetProgramBinary(u32 program, qCTVector<u8>& outData, u32& outFormat) override;
};

// The driver's program binary formats; empty when it has none (or raises an error).
qCTVector<i32> ReadGlslBinaryFormats();
