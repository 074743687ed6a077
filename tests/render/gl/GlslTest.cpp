/*
 * Follows a shader from its text to a linked program and on to the binary kept on disk. Source
 * strings and uniform kinds are checked as plain data, the cache rules against a recording driver
 * without GL, and the whole chain against the real driver. A cache is given its folder and
 * accepted formats by Init before it names a file, and a program has to be saved before it can be
 * loaded. Files go into a temporary folder, whose POSIX paths are converted to engine form for the
 * code under test.
 */
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "platform/FileSystem.h"
#include "render/gl/GlEntryPoints.h"
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlslBinaryCache.h"
#include "render/gl/GlslProgram.h"

#include <epoxy/gl.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

qCTVector<qCTString<qChar>> Defines(std::initializer_list<const char*> texts)
{
    qCTVector<qCTString<qChar>> out;
    for (const char* t : texts)
        out.Append(qCTString<qChar>(t));
    return out;
}

// A private folder for one test, removed with it.
struct qSTempFolder
{
    qSTempFolder()
    {
        // mkdtemp writes the final name over the X's, so it needs a string of its own that it may
        // change.
        std::string pattern = (fs::temp_directory_path() / "glsl-test-XXXXXX").string();
        m_Path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~qSTempFolder()
    {
        // With an error code, remove_all reports a file system failure there instead of throwing
        // out of a destructor.
        std::error_code error;
        fs::remove_all(m_Path, error);
    }
    std::string File(const std::string& name, const std::string& text) const
    {
        const std::string path = m_Path + "/" + name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // anyone gets the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    qCTString<qChar> Engine(const std::string& posix) const { return FromPosixPath(posix.c_str()); }
    std::string m_Path;
};

// The driver as a log of calls; programs "link" when their bytes start with 'P'.
struct qSRecordingDriver : qIGlslBinaryDriver
{
    // Counts from 1, since 0 means no program to the callers.
    u32 CreateProgram() override { return ++m_uNext; }
    void DeleteProgram(u32 program) override { m_vDeleted.push_back(program); }
    bool ProgramBinary(u32, u32 format, const u8* data, u32 size) override
    {
        m_vLoaded.push_back(format);
        // The size is tested first, so an empty binary is refused without reading its first byte.
        return size > 0 && data[0] == 'P';
    }
    bool GetProgramBinary(u32, qCTVector<u8>& out, u32& format) override
    {
        // Starts with 'P', so what Save stores is accepted again by ProgramBinary.
        for (const char c : std::string("PROGRAM"))
            out.Append(u8(c));
        // The same number the load test lists as accepted; with another, its own saved file would
        // count as foreign.
        format = 0x8742;
        return true;
    }
    u32 m_uNext = 0;
    std::vector<u32> m_vDeleted;
    std::vector<u32> m_vLoaded;
};
} // namespace

TEST(GlslSources, PrologAndVersion)
{
    // A text with its own #version goes alone.
    EXPECT_EQ(BuildGlslSourceStrings("#version 330\nvoid main(){}", Defines({"-DQ_GLSL=1"})),
              (std::vector<std::string>{"#version 330\nvoid main(){}"}));
    // No defines: no empty prolog string.
    EXPECT_EQ(BuildGlslSourceStrings("void main(){}", Defines({})),
              (std::vector<std::string>{"#version 150\n", "void main(){}"}));
    // Each -D text becomes one #define line with the '=' turned into a space. An empty value keeps
    // that space, and a name without '=' gets none.
    const std::vector<std::string> usual =
        BuildGlslSourceStrings("x", Defines({"-DSH_LIGHT0=1", "-DSH_EMPTY=", "-DSH_SKINNING", "-DQ_GLSL=1"}));
    // The version line, the defines and the text, in this order: GLSL wants #version ahead of
    // everything but comments and white space.
    ASSERT_EQ(usual.size(), 3u);
    EXPECT_EQ(usual[1], "#define SH_LIGHT0 1\n#define SH_EMPTY \n#define SH_SKINNING\n#define Q_GLSL 1\n");
}

TEST(GlslSources, UniformKinds)
{
    // Size 1 gives the plain kind and a larger size the array kind. The exceptions matter most:
    // GL_INT_VEC3 is taken as Vec4, a 3D sampler shares the kind of a 2D one, and a cube sampler
    // array has no kind at all.
    const struct
    {
        u32 m_uType;
        i32 m_iSize;
        qEGlslParamKind m_eKind;
    } cases[] = {
        {GL_FLOAT_MAT4, 1, qEGlslParamKind::Matrix4},      {GL_SAMPLER_2D, 1, qEGlslParamKind::Texture},
        {GL_SAMPLER_CUBE, 1, qEGlslParamKind::CubeTexture}, {GL_SAMPLER_3D, 1, qEGlslParamKind::Texture},
        {GL_BOOL, 1, qEGlslParamKind::Bool},               {GL_INT, 1, qEGlslParamKind::Int},
        {GL_FLOAT, 1, qEGlslParamKind::Float},             {GL_FLOAT_VEC2, 1, qEGlslParamKind::Vec2},
        {GL_FLOAT_VEC3, 1, qEGlslParamKind::Vec3},         {GL_FLOAT_VEC4, 1, qEGlslParamKind::Vec4},
        {GL_INT_VEC3, 1, qEGlslParamKind::Vec4},           {GL_FLOAT_VEC4, 4, qEGlslParamKind::Vec4Array},
        {GL_INT, 2, qEGlslParamKind::IntArray},            {GL_FLOAT, 8, qEGlslParamKind::FloatArray},
        {GL_FLOAT_VEC2, 2, qEGlslParamKind::Vec2Array},    {GL_FLOAT_VEC3, 2, qEGlslParamKind::Vec3Array},
        {GL_FLOAT_MAT4, 64, qEGlslParamKind::Matrix4Array}, {GL_SAMPLER_2D, 2, qEGlslParamKind::TextureArray},
        {GL_SAMPLER_CUBE, 2, qEGlslParamKind::None},       {GL_SAMPLER_3D, 2, qEGlslParamKind::TextureArray},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyGlslUniform(c.m_uType, c.m_iSize), c.m_eKind) << std::hex << c.m_uType << " " << c.m_iSize;
}

TEST(GlslBinaryCache, FileNameAndFolders)
{
    qSTempFolder temp;
    const std::string stale = temp.m_Path + "/Glsl_CI-old_Dev";
    const std::string other = temp.m_Path + "/Other";
    const std::string outside = temp.m_Path + "/outside";
    fs::create_directories(stale);
    fs::create_directories(other);
    fs::create_directories(outside);
    // A file inside makes the stale folder non-empty, so removing it has to take its contents too.
    temp.File("Glsl_CI-old_Dev/a.bin", "x");
    temp.File("outside/kept.txt", "x");
    // A link named like a cache folder goes as a link; what it points at stays.
    fs::create_directory_symlink(outside, temp.m_Path + "/GlslLinked");

    qCTString<qChar> localData = temp.Engine(temp.m_Path);
    // Engine paths use backslashes, and Init is given the folder with its separator at the end.
    localData.AppendChar('\\');
    qCGlslBinaryCache off;
    // A cache that is switched off leaves old folders alone.
    off.Init(false, localData, "CI-4.5-llvmpipe", "Dev", 0, {});
    EXPECT_TRUE(fs::exists(stale));

    qCGlslBinaryCache cache;
    // With an empty fourth argument the folder still ends in _Dev, as checked below.
    cache.Init(true, localData, "CI-4.5-llvmpipe", "", 0, {});
    EXPECT_TRUE(cache.IsEnabled());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(temp.m_Path + "/GlslLinked"));
    EXPECT_TRUE(fs::exists(outside + "/kept.txt"));
    // A folder without the Glsl prefix isn't part of the cleanup.
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::is_directory(temp.m_Path + "/Glsl_CI-4.5-llvmpipe_Dev"));

    qCTString<qChar> path;
    cache.GetCacheFilePath("shaders\\u_Diffuse.px.ot", 42, path);
    // The source's own folder and its .ot ending are dropped, and the key follows as ~UID42, so
    // variants of one shader get separate files.
    EXPECT_TRUE(path.EndsWith(qCTStringRef<qChar>("Glsl_CI-4.5-llvmpipe_Dev\\u_Diffuse.px~UID42.bin"))) << path.CStr();
}

TEST(GlslBinaryCache, LoadRules)
{
    qSTempFolder temp;
    qCTString<qChar> localData = temp.Engine(temp.m_Path);
    localData.AppendChar('\\');
    qCTVector<i32> formats;
    // Files in a format missing from this list are refused.
    formats.Append(0x8742);
    qCGlslBinaryCache cache;
    cache.Init(true, localData, "CI-x", "Dev", 0, formats);
    qCTString<qChar> path;
    cache.GetCacheFilePath("u_Diffuse.px.ot", 7, path);

    qSRecordingDriver driver;
    ASSERT_TRUE(cache.Save(path, 1, driver));
    EXPECT_FALSE(cache.Save(path, 1, driver)) << "an existing file is never rewritten";
    const u32 program = cache.Load(path, driver);
    EXPECT_NE(program, 0u);
    // One load, with the number Save was given: the format survives the trip through the file.
    EXPECT_EQ(driver.m_vLoaded, std::vector<u32>{0x8742});

    // The file's time equal to the executable's is used, one second older is not.
    qSPlatformFileInfo info;
    ASSERT_TRUE(GetPlatformFileInfo(ToPosixPath(path).c_str(), info));
    // The later of the two times counts. A file whose modification time was set back still has a
    // recent change time.
    const i64 fileTime = std::max(info.m_iModificationSeconds, info.m_iChangeSeconds);
    qCGlslBinaryCache equal;
    equal.Init(true, localData, "CI-x", "Dev", fileTime, formats);
    EXPECT_NE(equal.Load(path, driver), 0u);
    qCGlslBinaryCache newer;
    // Times are compared in whole seconds, so one more is the smallest step that makes the file
    // stale.
    newer.Init(true, localData, "CI-x", "Dev", fileTime + 1, formats);
    EXPECT_EQ(newer.Load(path, driver), 0u);
    // Likewise against the program's sources: one edited after the file was written makes it stale.
    EXPECT_NE(equal.Load(path, driver, fileTime), 0u);
    // Uses the cache that accepted the file above, so the sources' time alone can refuse it here.
    EXPECT_EQ(equal.Load(path, driver, fileTime + 1), 0u);

    // The first four bytes of a file are its format and the rest goes to the driver, so a file of
    // exactly four holds no program. The lengths are spelled out because a string built from a
    // bare literal would end at its first zero byte.
    const struct
    {
        const char* m_pWhat;
        std::string m_sBytes;
        bool m_bUsed;
    } files[] = {
        {"four bytes", std::string("\x42\x87\0\0", 4), false},
        {"empty", std::string(), false},
        {"foreign format", std::string("\x01\x00\x00\x00PROGRAM", 11), false},
        {"refused by the driver", std::string("\x42\x87\x00\x00XROGRAM", 11), false},
        {"good", std::string("\x42\x87\x00\x00P", 5), true},
    };
    for (const auto& f : files)
    {
        // Emptied for each file, so that the count below belongs to this load.
        driver.m_vDeleted.clear();
        const u32 loaded = cache.LoadBytes(reinterpret_cast<const u8*>(f.m_sBytes.data()), f.m_sBytes.size(), driver);
        EXPECT_EQ(loaded != 0, f.m_bUsed) << f.m_pWhat;
        // A program made for a refused file is deleted again.
        if (!f.m_bUsed && f.m_sBytes.size() > 4)
        {
            // This holds for the foreign format too, whose bytes start with 'P' and would pass
            // this driver: there the format list does the refusing, and a program is still made
            // and deleted.
            EXPECT_EQ(driver.m_vDeleted.size(), 1u) << f.m_pWhat;
        }
    }
    cache.Delete(path);
    EXPECT_FALSE(FileExists(path));
    // A file that is gone is an ordinary miss: the result is 0.
    EXPECT_EQ(cache.Load(path, driver), 0u);
}

namespace
{
// Each uniform takes part in the result, since a linker may drop unused ones from the active list.
// The bone index comes from a vertex input, so the linker can't shorten the array to the elements
// a constant index would reach.
const char* const kVertex = "in vec3 position;\nuniform mat4 u_Bones[64];\nuniform mat4 u_World;\n"
                            "void main() { gl_Position = vec4(position, 1) * u_World * u_Bones[int(position.x)]; }\n";
// u_Cubes is used as well, so its absence from the reflected list comes from the reflection and
// not from the linker.
const char* const kFragment = "uniform vec4 u_color;\nuniform sampler2D u_Diffuse;\nuniform samplerCube u_Cubes[2];\n"
                              "out vec4 o_Color;\n"
                              "void main() { o_Color = u_color * texture(u_Diffuse, vec2(0.5)) * "
                              "texture(u_Cubes[1], vec3(1.0)); }\n";
} // namespace

TEST(GlslProgramGl, BuildsReflectsAndCaches)
{
    Q_REQUIRE_GL_CONTEXT();
    qSTempFolder temp;
    const qCTString<qChar> vertex = temp.Engine(temp.File("u_Test.gl.vx", kVertex));
    const qCTString<qChar> fragment = temp.Engine(temp.File("u_Test.gl.px", kFragment));
    const qCTVector<qCTString<qChar>> defines = Defines({"-DQ_GLSL=1"});
    qSGlslBuildContext context;
    context.m_pName = "u_Test";
    context.m_uVariantKey = 3;
    // The context keeps a pointer, so the defines have to live as long as it is in use.
    context.m_pDefines = &defines;

    qCTString<qChar> localData = temp.Engine(temp.m_Path);
    localData.AppendChar('\\');
    qCGlslBinaryCache cache;
    // The formats come from the driver itself, which takes a current GL context.
    cache.Init(true, localData, "CI-test", "Dev", 0, ReadGlslBinaryFormats());
    qCTString<qChar> cachePath;
    cache.GetCacheFilePath("u_Test.px.ot", 3, cachePath);

    qCGlslShaderInfo info;
    // The fragment file goes before the vertex file; the empty path means no geometry shader.
    ASSERT_TRUE(BuildProgram(info, fragment, vertex, "", context, true, cache.IsEnabled()));
    {
        qCGlslGlBinaryDriver saver;
        // The result isn't checked here, because a driver without binary formats gives nothing to
        // save; the file's existence is compared with the format list below.
        cache.Save(cachePath, info.m_uProgram, saver);
    }
    EXPECT_NE(info.m_uProgram, 0u);
    // position is the one attribute of the vertex shader: it gets location 0, and the next slot
    // reads -1 for not present.
    EXPECT_EQ(info.m_aiAttributes[0], 0);
    EXPECT_EQ(info.m_aiAttributes[1], -1);

    std::map<std::string, qSGlslUniform> byName;
    for (const qSGlslUniform& u : ReflectGlslUniforms(info.m_uProgram))
        byName[u.m_sName] = u;
    // GL itself reports an array as "u_Bones[0]"; the reflected name comes without the index.
    ASSERT_EQ(byName.count("u_Bones"), 1u);
    EXPECT_EQ(byName["u_Bones"].m_eKind, qEGlslParamKind::Matrix4Array);
    EXPECT_EQ(byName["u_Bones"].m_iArraySize, 64);
    // 0 is a valid GL location, so the stored value is one higher and 0 is left to mean none.
    EXPECT_NE(byName["u_Bones"].m_uLocationPlusOne, 0u);
    EXPECT_EQ(byName["u_World"].m_eKind, qEGlslParamKind::Matrix4);
    EXPECT_EQ(byName["u_color"].m_eKind, qEGlslParamKind::Vec4);
    EXPECT_EQ(byName["u_Diffuse"].m_eKind, qEGlslParamKind::Texture);
    EXPECT_EQ(byName.count("u_Cubes"), 0u) << "a cube-map array makes no parameter";

    // GL allows a driver to list no binary formats, so an empty list is no failure.
    const bool hasFormats = !cache.GetBinaryFormats().IsEmpty();
    EXPECT_EQ(FileExists(cachePath), hasFormats);
    if (!hasFormats)
        std::printf("the driver lists no program binary formats: cache loads not tried\n");
    if (hasFormats)
    {
        qCGlslGlBinaryDriver driver;
        const u32 loaded = cache.Load(cachePath, driver);
        EXPECT_NE(loaded, 0u);
        EXPECT_EQ(ReflectGlslUniforms(loaded).size(), byName.size());
        // The loaded program is separate from the one info holds, so info's release wouldn't reach
        // it.
        glDeleteProgram(loaded);

        // A flipped byte raises no GL error; the link status refuses it.
        qCTVector<u8> bytes;
        ASSERT_TRUE(ReadBinaryFile(cachePath, bytes));
        // In a file of 8 bytes or more, the middle lies past the four format bytes. The format is
        // still accepted, and the refusal has to come from the driver.
        bytes[bytes.GetCount() / 2] ^= 0xFF;
        cache.Delete(cachePath);
        ASSERT_TRUE(WriteBinaryFile(cachePath, bytes.GetData(), bytes.GetCount()));
        EXPECT_EQ(cache.Load(cachePath, driver), 0u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    info.ReleaseGl();
    EXPECT_EQ(info.m_uProgram, 0u);
}

TEST(GlslProgramGl, FailuresAreReportedWithFileAndDefines)
{
    Q_REQUIRE_GL_CONTEXT();
    qSTempFolder temp;
    const qCTString<qChar> vertex = temp.Engine(temp.File("v.vx", kVertex));
    // The undeclared name fails at compile time, before any linking.
    const qCTString<qChar> broken = temp.Engine(temp.File("broken.px", "void main() { nonsense; }\n"));
    const qCTVector<qCTString<qChar>> defines = Defines({"-DSH_FOG=1", "-DQ_GLSL=1"});
    qSGlslBuildContext context;
    context.m_pName = "u_Broken";
    context.m_uVariantKey = 9;
    context.m_pDefines = &defines;

    CLogCapture log;
    qCGlslShaderInfo info;
    EXPECT_FALSE(BuildProgram(info, broken, vertex, "", context, true, false));
    // The vertex source compiles elsewhere in these tests, yet after the failed build its shader
    // isn't left behind in info.
    EXPECT_EQ(info.m_uVertexShader, 0u);
    // One failure makes one line, which has to name the stage, the file, the variant and the
    // defines together.
    EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains({"compile", "broken.px", "variant 9", "-DSH_FOG=1"}, qSLogLevel::Error)) << log.Text();

    // A geometry-shader resource without its file fails; so does a missing source.
    const qCTString<qChar> fragment = temp.Engine(temp.File("f.px", kFragment));
    // f.gs was not written. A geometry path that is given must exist, unlike the empty one, which
    // asks for no such stage.
    EXPECT_FALSE(BuildProgram(info, fragment, vertex, temp.Engine(temp.m_Path + "/f.gs"), context, true, false));
    EXPECT_FALSE(BuildProgram(info, temp.Engine(temp.m_Path + "/none.px"), vertex, "", context, true, false));
    EXPECT_TRUE(log.Contains({"none.px"}, qSLogLevel::Error)) << log.Text();

    // A source with its own #version compiles without the prolog.
    EXPECT_TRUE(CheckGlslShaderSource(temp.Engine(temp.File("own.vx", "#version 120\nvoid main() { gl_Position = vec4(0.0); }\n")),
                                      context, true));
    // The last argument picks the stage: true went with the vertex source above, false goes with
    // this fragment source.
    EXPECT_FALSE(CheckGlslShaderSource(broken, context, false));
}
