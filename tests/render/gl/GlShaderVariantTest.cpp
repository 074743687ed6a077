/*
 * Checks how a shader resource becomes a GL program: the choice of its GLSL files, the build and
 * reflection, the binding of parameters, and the cache of linked binaries. The file choice is
 * tested on paths alone, without a GL context. The other tests use fixtures that own a render
 * module and a variant, whose GPU object holds the program and its shaders. Such an object has to
 * be destroyed through the module while the module still exists, which sets the order in the
 * teardowns. In the cache tests a vertex shader name of 0 tells a loaded binary from a program
 * compiled from its files.
 */
#include "app/EngineSettings.h"
#include "kernel/system/Progress.h"
#include "kernel/files/File.h"
#include "meta/MetaTestSupport.h"
#include "render/Shader.h"
#include "render/ShaderParamSet.h"
#include "render/ShaderVariant.h"
#include "render/Texture.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTexture.h"
#include "render/RenderDefaults.h"
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlslProgram.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <epoxy/gl.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
namespace fs = std::filesystem;

// The path is made absolute first, since the tests pass paths relative to the working folder as
// well. The result is in the engine's form, which the checks below compare with backslashes.
qCTString<> EnginePath(const fs::path& path)
{
    return FromPosixPath(fs::absolute(path).string().c_str());
}

// A folder that lives as long as the object, so each test starts without files left by another.
struct qSScratch
{
    qSScratch()
    {
        // mkdtemp replaces the six X characters inside the buffer it is given, so the pattern has
        // to be a writable string and holds the real folder name afterwards. On failure m_Path
        // stays empty.
        std::string pattern = (fs::temp_directory_path() / "glsl-files-XXXXXX").string();
        m_Path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~qSScratch()
    {
        // The overload with an error code reports a failure without throwing, which a destructor
        // must not do.
        std::error_code error;
        fs::remove_all(m_Path, error);
    }
    fs::path Touch(const std::string& name) const
    {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the path is returned. A folder within the name must exist already, as for
        // "_Cooking/@shaders/" below.
        std::ofstream(m_Path / name) << "x";
        return m_Path / name;
    }
    fs::path m_Path;
};

// The sample's shader folder, when the test runs from data/ (as CTest runs it).
const fs::path kSampleShaders = "TiklinsResources/@shaders";
} // namespace

TEST(GlslFiles, SourcesCookedFilesAndGeometryStage)
{
    qSScratch scratch;
    const fs::path shader = scratch.Touch("u_Diffuse.px.ot");
    qCGlslRenderModule::qSGlslFiles files;
    // Sources: no own vertex file, so the shader folder's default one.
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), "u_Diffuse.px.ot"_qs, false, "", 5, files));
    // Only u_Diffuse.px.ot exists so far, so the search succeeds on names without the GLSL files
    // being there. The ".px.ot" ending becomes ".gl.px" in the same folder.
    EXPECT_TRUE(files.m_sFragment.EndsWith(qCTStringRef<>("\\u_Diffuse.gl.px"))) << files.m_sFragment.CStr();
    EXPECT_TRUE(files.m_sVertex.EndsWith(qCTStringRef<>("\\_default_vx.gl.vx"))) << files.m_sVertex.CStr();
    EXPECT_TRUE(files.m_sGeometry.IsEmpty());
    EXPECT_TRUE(files.m_bPreprocess);
    // Once a vertex file of the shader's own name lies beside it, the same call picks that one
    // over the default.
    scratch.Touch("u_Diffuse.gl.vx");
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), "u_Diffuse.px.ot"_qs, false, "", 5, files));
    EXPECT_TRUE(files.m_sVertex.EndsWith(qCTStringRef<>("\\u_Diffuse.gl.vx")));
    // A "_GS" shader takes its geometry stage beside the fragment file.
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(scratch.m_Path / "u_Flat_GS.px.ot"), "u_Flat_GS.px.ot"_qs, false, "", 0,
                                                  files));
    // No u_Flat_GS file was made in the folder: the "_GS" in the name is enough to give a geometry
    // path.
    EXPECT_TRUE(files.m_sGeometry.EndsWith(qCTStringRef<>("\\u_Flat_GS.gl.gs"))) << files.m_sGeometry.CStr();

    // Cooked: nothing cooked fails without trying the sources.
    const qCTString<> cookedBase = EnginePath(scratch.m_Path / "u_Diffuse.px.ot.Shader.gls");
    // The u_Diffuse.gl.vx made above is still there, yet the cooked search does not fall back to
    // it.
    EXPECT_FALSE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), "u_Diffuse.px.ot"_qs, true, cookedBase, 5, files));
    // The cooked shader files, in the cooking folder of the shaders under the resource root, are
    // preprocessed.
    SetResourceRoots(EnginePath(scratch.m_Path) + "\\"_qs);
    fs::create_directories(scratch.m_Path / "_Cooking" / "@shaders");
    scratch.Touch("_Cooking/@shaders/u_Diffuse.px.ot.Shader.px.ot.Shader.gls");
    scratch.Touch("_Cooking/@shaders/u_Diffuse.vx.ot.Shader.vx.ot.Shader.gls");
    // The arguments are those of the failed call above; what differs is the resource root and the
    // two files under it.
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), "u_Diffuse.px.ot"_qs, true, cookedBase, 5, files));
    EXPECT_TRUE(files.m_bPreprocess);
    EXPECT_STREQ(files.m_sFragment.CStr(),
                 (GetResourceRoot() + "_Cooking\\@shaders\\u_Diffuse.px.ot.Shader.px.ot.Shader.gls"_qs).CStr());
    EXPECT_STREQ(files.m_sVertex.CStr(),
                 (GetResourceRoot() + "_Cooking\\@shaders\\u_Diffuse.vx.ot.Shader.vx.ot.Shader.gls"_qs).CStr());
    CloseResourceDatabase();
    // Variant files are read as they are.
    scratch.Touch("u_Diffuse.px.ot.Shader.px~UID5.ShaderVariant.gls");
    // The key 5 passed to the search appears as "~UID5". For the vertex stage both "px" parts of
    // the cooked base name become "vx".
    scratch.Touch("u_Diffuse.vx.ot.Shader.vx~UID5.ShaderVariant.gls");
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), "u_Diffuse.px.ot"_qs, true, cookedBase, 5, files));
    // The same object held true after the search before, so this also shows that the flag is
    // written anew.
    EXPECT_FALSE(files.m_bPreprocess);
    EXPECT_TRUE(files.m_sFragment.EndsWith(qCTStringRef<>("u_Diffuse.px.ot.Shader.px~UID5.ShaderVariant.gls")))
        << files.m_sFragment.CStr();
}

TEST(GlslFiles, EmptyFullPathAndIncludeFolders)
{
    ASSERT_TRUE(OpenSampleResourceDatabase());
    // The root ends with a backslash, so folder names are appended to it directly here and below.
    const qCTString<> root(GetResourceRoot());
    qCGlslRenderModule::qSGlslFiles files;
    // No full path: the relative path under the root's shader folder.
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(""_qs, "Lights\\Tk_Spot_GS.px.ot"_qs, false, "", 0, files));
    // The subfolder of the relative path is kept: "Lights\Tk_Spot_GS.px.ot" gives
    // "@shaders\Lights\Tk_Spot_GS.gl.px" under the root.
    EXPECT_STREQ(files.m_sFragment.CStr(), (root + "@shaders\\Lights\\Tk_Spot_GS.gl.px"_qs).CStr());
    EXPECT_STREQ(files.m_sGeometry.CStr(), (root + "@shaders\\Lights\\Tk_Spot_GS.gl.gs"_qs).CStr());
    // Sources take their includes from the shader folder, wherever the shader lies in it.
    ASSERT_EQ(files.m_vIncludeFolders.GetCount(), 1u);
    EXPECT_STREQ(files.m_vIncludeFolders[0].CStr(), (root + "@shaders\\"_qs).CStr());
    // Cooked files are read with no include folder.
    qSScratch scratch;
    scratch.Touch("u_Diffuse.px.ot.Shader.px~UID5.ShaderVariant.gls");
    scratch.Touch("u_Diffuse.vx.ot.Shader.vx~UID5.ShaderVariant.gls");
    const qCTString<> cookedBase = EnginePath(scratch.m_Path / "u_Diffuse.px.ot.Shader.gls");
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(""_qs, "u_Diffuse.px.ot"_qs, true, cookedBase, 5, files));
    // files still held one include folder from the search above, so an empty list shows that a
    // search clears what an earlier one left.
    EXPECT_TRUE(files.m_vIncludeFolders.IsEmpty());
    CloseResourceDatabase();
}

TEST(GlslFiles, EveryShaderFolderSharesTheOneDefaultVertexStage)
{
    ASSERT_TRUE(OpenSampleResourceDatabase());
    qCTString<> expected(GetResourceRoot());
    expected.Append("@shaders\\_default_vx.gl.vx"_qs);
    // Lights\ holds a default vertex stage of its own, which is not the shader folder's.
    for (const char* name : {"u_Diffuse.px.ot", "Lights\\Tk_PBR_AmbLight.px.ot", "PostProcess\\Tk_SsaoFx_RawN_nrml.px.ot"})
    {
        // Adds the shader's name to a failure inside the loop, which would otherwise not tell
        // which of the three it was.
        SCOPED_TRACE(name);
        qCTString<> shader;
        GetResourceFullPath("shaders"_qs, qCTStringRef<>(name), shader);
        // The file search can succeed for names without files, so the sample's presence is checked
        // on its own.
        ASSERT_TRUE(FileExists(shader)) << shader.CStr();
        qCGlslRenderModule::qSGlslFiles files;
        ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(shader, qCTStringRef<>(name), false, "", 0, files));
        EXPECT_STREQ(files.m_sVertex.CStr(), expected.CStr());
        EXPECT_TRUE(FileExists(files.m_sVertex));
    }
    CloseResourceDatabase();
}

namespace
{
// Gives each test a render module, a GL state record and one variant, with the sample's database
// open. A test calls Build first, as DrawQuad and m_pInfo depend on it.
class GlShaderVariant : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        std::string why;
        // A skip in SetUp still runs TearDown. Both skips come before the module is made, which is
        // why TearDown tests m_pModule.
        if (!GetGlTestWindow(&why))
            GTEST_SKIP() << why;
        if (!fs::exists(kSampleShaders / "_default_vx.gl.vx"))
            GTEST_SKIP() << "run from data/ to build the sample's shaders";
        // The shader folder's default vertex stage is found through the sample's database.
        ASSERT_TRUE(OpenSampleResourceDatabase());
        GetRenderFrameCounters().Reset();
        m_pModule = std::make_unique<qCGlslRenderModule>();
        // The module works on a state record of this fixture. The pointer set here has to be
        // cleared again before the fixture is gone.
        SetCurrentGlState(&m_oState);
    }
    void TearDown() override
    {
        if (m_pModule)
        {
            // The program is unbound before its object is destroyed, since GL only marks a program
            // for deletion while it is current.
            m_pModule->UnbindShaderProgram();
            if (m_oVariant.GetGpuObject())
                m_pModule->DestroyShaderVariantGpuObject(m_oVariant);
            // The largest 64-bit value keeps the limit from holding anything back, so that a
            // single release call empties what is waiting before the module goes.
            m_pModule->SetReleaseLimit(~0ull);
            m_pModule->ReleaseGpuObjects();
        }
        m_pModule.reset();
        SetCurrentGlState(nullptr);
        GetRenderFrameCounters().Reset();
        CloseResourceDatabase();
    }

    // Builds the sample shader name into the variant.
    bool Build(const char* name)
    {
        qCGlslRenderModule::qSGlslFiles files;
        const qCTString<> path = EnginePath(kSampleShaders / (std::string(name) + ".px.ot"));
        const std::string relative = std::string(name) + ".px.ot";
        if (!qCGlslRenderModule::FindGlslFiles(path, qCTStringRef<>(relative.c_str()), false, "", 0, files))
            return false;
        qCTVector<qCTString<qChar>> defines;
        defines.Append(qCTString<qChar>("-DQ_GLSL=1"));
        // The context keeps pointers to the name and the defines, so both have to live until
        // BuildProgram returns.
        qSGlslBuildContext context;
        context.m_pName = name;
        context.m_pDefines = &defines;
        // Belongs to this function until SetGpuObject hands it to the variant; a failed build
        // deletes it here and leaves the variant as it was.
        auto* info = new qCGlslShaderInfo;
        if (!BuildProgram(*info, files.m_sFragment, files.m_sVertex, files.m_sGeometry, context, true, false))
        {
            delete info;
            return false;
        }
        // The parameters come from the linked program, so the build has to succeed first.
        m_pModule->ReflectIntoVariant(m_oVariant, info->m_uProgram);
        m_oVariant.SetGpuObject(info);
        m_pInfo = info;
        return true;
    }

    // A quad over the viewport through the program's "position" input.
    void DrawQuad()
    {
        static const f32 s_Corners[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        const i32 position = m_pInfo->m_aiAttributes[0];
        // GL gives location -1 for an input the program lacks. The assertion leaves only DrawQuad,
        // not the test that called it.
        ASSERT_GE(position, 0);
        // With no buffer bound, the last argument of glVertexAttribPointer is an address in client
        // memory. With one bound, s_Corners would be taken as an offset into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(GLuint(position));
        glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 0, s_Corners);
        // The corners run counterclockwise, and the fan makes the triangles 0, 1, 2 and 0, 2, 3
        // from them. Together they cover clip space from -1 to 1, thus the whole viewport if the
        // vertex stage leaves them in place.
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glDisableVertexAttribArray(GLuint(position));
    }

    std::unique_ptr<qCGlslRenderModule> m_pModule;
    qSGlContextState m_oState;
    qCShaderVariant m_oVariant;
    // The object the variant holds, kept with its own type. It does not own it: use it after a
    // successful Build and not past the object's destruction.
    qCGlslShaderInfo* m_pInfo = nullptr;
};

u32 CountColour(const qSGlTestImage& image, u8 r, u8 g, u8 b)
{
    u32 count = 0;
    for (u32 y = 0; y < image.m_uHeight; ++y)
        for (u32 x = 0; x < image.m_uWidth; ++x)
            count += image.At(x, y)[0] == r && image.At(x, y)[1] == g && image.At(x, y)[2] == b;
    return count;
}
} // namespace

TEST_F(GlShaderVariant, SampleShadersBuildAndDraw)
{
    ASSERT_TRUE(Build("u_EmissiveColor"));
    ASSERT_NE(m_oVariant.m_oParams.FindParam(qCHashId("u_EmissiveColor"_qs)), nullptr);
    ASSERT_NE(m_oVariant.m_oParams.FindParam(qCHashId("modelViewProj"_qs)), nullptr);

    qCShaderParamSet values;
    values.AddVec4Param(qCHashId("u_EmissiveColor"_qs))->SetValue(qCVec4(1.0f, 0.0f, 0.0f, 1.0f));
    // The pixel count below holds only if this default matrix leaves the quad's corners where they
    // are.
    values.AddMatrix4Param(qCHashId("modelViewProj"_qs))->SetValue(qCMatrix4());
    // A name the program lacks is skipped.
    values.AddVec4Param(qCHashId("u_absent"_qs))->SetValue(qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 32, 24);
    // The context is shared by the whole test binary, so state that could hide or blend the quad
    // is set here and not taken as given.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The program has to be current before its parameters are applied.
    m_pModule->BindShaderProgram(m_oVariant);
    EXPECT_EQ(m_pModule->GetCurrentProgram(), m_pInfo->m_uProgram);
    m_pModule->ApplyShaderParams(m_oVariant, values, {});
    DrawQuad();
    const qSGlTestImage image = ReadGlTestImage(32, 24);
    // The viewport has 32 * 24 = 768 pixels, and all must be red. The image is written only when
    // the check fails, as the streamed message is not evaluated otherwise.
    EXPECT_EQ(CountColour(image, 255, 0, 0), 768u) << SaveGlTestImage(image);
    // The skipped parameter keeps a binding of 0, so applying it left no trace in the set.
    EXPECT_EQ(values.FindParam(qCHashId("u_absent"_qs))->m_aBinding[0], 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The geometry-stage sample builds with its third shader. The released program is deleted at
    // once, not left for a later frame.
    const u32 program = m_pInfo->m_uProgram;
    // Without the unbinding, GL would keep the current program alive after its deletion and
    // glIsProgram would still answer true.
    m_pModule->UnbindShaderProgram();
    m_pModule->DestroyShaderVariantGpuObject(m_oVariant);
    EXPECT_FALSE(glIsProgram(program));
    ASSERT_TRUE(Build("u_Flat_GS"));
    EXPECT_NE(m_pInfo->m_uGeometryShader, 0u);
}

TEST_F(GlShaderVariant, SamplerUnitsPerBoundProgram)
{
    ASSERT_TRUE(Build("u_Diffuse"));
    qCShaderParamSet values;
    // An empty texture pointer is enough here: the sampler still takes a unit.
    values.AddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(qCTexturePtr());
    values.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    m_pModule->BindShaderProgram(m_oVariant);
    m_pModule->ApplyShaderParams(m_oVariant, values, {});
    // The second call has the same program and set. A unit count that grew with each call would
    // show 2 below.
    m_pModule->ApplyShaderParams(m_oVariant, values, {});
    EXPECT_EQ(m_pModule->GetUsedTextureUnits(), 1u) << "the same sampler keeps its unit";
    m_pModule->UnbindShaderProgram();
    EXPECT_EQ(m_pModule->GetUsedTextureUnits(), 0u);
    EXPECT_EQ(m_pModule->GetCurrentProgram(), 0u);
    m_pModule->BindShaderProgram(m_oVariant);
    m_pModule->ApplyShaderParams(m_oVariant, values, {});
    EXPECT_EQ(m_pModule->GetUsedTextureUnits(), 1u);
    // Starts at -1, which is no unit, so a query that writes nothing fails. After the rebinding,
    // the first sampler gets unit 0 again.
    GLint unit = -1;
    glGetUniformiv(m_pInfo->m_uProgram, glGetUniformLocation(m_pInfo->m_uProgram, "u_diffuse"), &unit);
    EXPECT_EQ(unit, 0);
}

TEST_F(GlShaderVariant, EveryProgramBuildIsALoadStep)
{
    // The callback captures nothing, so it can reach the counter only because it is static. Being
    // static, it outlives a run and is set to 0 on the next line.
    static u32 s_uSteps;
    s_uSteps = 0;
    // The callback is shared by the whole process, so the one found here is put back at the end.
    const qTProgressCallback previous = GetProgressCallback();
    SetProgressCallback([](u32 code, const qSProgressRecord*) {
        s_uSteps += code == qProgressStep;
        return i32(qProgressContinue);
    });
    BeginProgress(100.0f);
    qCShaderVariant orphan;
    // The variant has no shader, so creating it fails, yet each attempt counts as a step: two
    // calls give two callbacks and an accumulated progress of 1 + 1 = 2.
    EXPECT_FALSE(m_pModule->CreateShaderVariantGpuObject(orphan)) << "no shader";
    EXPECT_FALSE(m_pModule->CreateShaderVariantGpuObject(orphan));
    EXPECT_EQ(s_uSteps, 2u);
    EXPECT_FLOAT_EQ(GetProgressAccumulated(), 2.0f);
    EndProgress();
    SetProgressCallback(previous);
}

namespace
{
// A shader resource of a temporary root with its two GLSL files, built by the module with its
// binary cache in that root.
class GlProgramCache : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!GetGlTestWindow(&why))
            GTEST_SKIP() << why;
        // Runs after the window check, so a skipped test does not set up the temporary root.
        ResourceFolderTest::SetUp();
        Write("Root/@shaders/u_Cached.px.ot", "//QPROJECT qCTextSaver\n");
        Write("Root/@shaders/u_Cached.gl.vx", "in vec3 position;\nuniform mat4 u_World;\n"
                                               "void main() { gl_Position = u_World * vec4(position, 1.0); }\n");
        Write("Root/@shaders/u_Cached.gl.px", "uniform vec4 u_Tint;\nout vec4 o_Color;\n"
                                               "void main() { o_Color = u_Tint; }\n");
        // The shader files have to be written by now, as the database is built from what lies in
        // the folders.
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
        // A process-wide setting: its value is kept for TearDown. Off, it makes the module build
        // from the two source files; single tests turn it on.
        m_bCookedVariants = GetFrameSettings().m_bEnableCookedVariants;
        GetFrameSettings().m_bEnableCookedVariants = false;
        SetCurrentGlState(&m_oState);
        m_pModule = std::make_unique<qCGlslRenderModule>();
        m_pModule->Init();
        GetShader("u_Cached"_qs, m_pShader);
        ASSERT_TRUE(m_pShader);
        m_oVariant.m_pShader = m_pShader.Get();
        // An arbitrary key that shows up in file names as "~UID5", both in the cache and among
        // cooked variants.
        m_oVariant.m_uKey = 5;
    }
    void TearDown() override
    {
        // The module is made after the setting was saved, so when it exists there is a value to
        // restore.
        if (m_pModule)
        {
            Release();
            // The variant holds a plain pointer to the shader, so it is cleared before the counted
            // reference that keeps the shader alive is given up.
            m_oVariant.m_pShader = nullptr;
            m_pShader = qCShaderPtr();
            // Resources unloaded here hand their GPU objects to this module: they go with it.
            UnloadAllResources();
            m_pModule->SetReleaseLimit(~0ull);
            m_pModule->ReleaseGpuObjects();
            m_pModule.reset();
            SetCurrentGlState(nullptr);
            GetFrameSettings().m_bEnableCookedVariants = m_bCookedVariants;
        }
        ResourceFolderTest::TearDown();
    }
    // Does nothing on a variant without a GPU object, so tests may call it before each new build
    // and TearDown may call it again.
    void Release()
    {
        if (m_oVariant.GetGpuObject())
            m_pModule->DestroyShaderVariantGpuObject(m_oVariant);
    }
    // Null while nothing is built. Tests read through it only after asserting that a program was
    // created or loaded.
    const qCGlslShaderInfo* Info() const { return static_cast<const qCGlslShaderInfo*>(m_oVariant.GetGpuObject()); }
    std::string CacheFile() const
    {
        qCTString<qChar> path;
        m_pModule->GetCacheFilePath(m_oVariant, path);
        return ToPosixPath(path);
    }

    std::unique_ptr<qCGlslRenderModule> m_pModule;
    qSGlContextState m_oState;
    qCShaderPtr m_pShader;
    qCShaderVariant m_oVariant;
    bool m_bCookedVariants = true;
};

// Read as binary, so no byte is changed. A file that cannot be opened gives an empty string, which
// the size checks of the callers reject.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(GlProgramCache, ALinkedProgramIsKeptAndLoadedAgainAndADamagedFileIsBuiltAgain)
{
    const std::string file = CacheFile();
    // In the resource root's local data folder.
    EXPECT_TRUE(file.starts_with(m_sTemp + "/Root/_LocalData/Glsl_CI-")) << file;
    EXPECT_TRUE(file.ends_with("/u_Cached.px~UID5.bin")) << file;
    if (m_pModule->GetBinaryCache().GetBinaryFormats().IsEmpty())
        GTEST_SKIP() << "the driver lists no program binary formats";

    // Built from its files, then kept.
    ASSERT_TRUE(m_pModule->CreateShaderProgram(m_oVariant));
    // A vertex shader name other than 0 means that the program was compiled from its files; a
    // program loaded from its binary has 0 here.
    EXPECT_NE(Info()->m_uVertexShader, 0u);
    const std::string good = ReadAll(file);
    // The file begins with a format word of 4 bytes, so a useful one has to be longer.
    ASSERT_GT(good.size(), 4u);

    // Loaded again: no shader was compiled, the uniforms are the variant's parameters. An error
    // an earlier call left is not the load's.
    Release();
    // 0x1234 is no texture target, so this leaves GL_INVALID_ENUM waiting in the context. A load
    // that took the waiting error for its own would throw away a good binary.
    glBindTexture(0x1234, 0);
    ASSERT_TRUE(m_pModule->CreateShaderProgram(m_oVariant));
    EXPECT_EQ(Info()->m_uVertexShader, 0u);
    EXPECT_NE(Info()->m_uProgram, 0u);
    EXPECT_NE(m_oVariant.m_oParams.FindParam(qCHashId("u_Tint"_qs)), nullptr);
    EXPECT_GE(Info()->m_aiAttributes[0], 0);

    std::string flipped = good;
    // The byte in the middle lies behind the format word, and the size stays the same. An
    // exclusive or with a value other than 0 changes the byte whatever it was.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5A);
    std::string foreign = good;
    // Changes a byte of the format word itself and leaves the rest of the binary whole.
    foreign[0] = char(foreign[0] ^ 0x7F);
    const struct
    {
        const char* m_pWhat;
        std::string m_sBytes;
        u64 m_uSparseSize; // grown to this size without data when not 0
    } damaged[] = {
        {"the format word alone", good.substr(0, 4), 0},
        {"cut in half", good.substr(0, good.size() / 2), 0},
        {"a flipped byte", flipped, 0},
        {"a format the driver does not list", foreign, 0},
        {"zeros", std::string(good.size(), '\0'), 0},
        {"larger than any program", good, qCGlslBinaryCache::kMaxFileBytes + 1},
    };
    for (const auto& d : damaged)
    {
        Release();
        std::filesystem::remove(file);
        std::ofstream(file, std::ios::binary) << d.m_sBytes;
        // The file starts with the good bytes and is one byte over the limit, so its size alone
        // has to get it refused. The stream above is closed by now, so nothing is left to write.
        if (d.m_uSparseSize)
            std::filesystem::resize_file(file, d.m_uSparseSize);
        ASSERT_TRUE(m_pModule->CreateShaderProgram(m_oVariant)) << d.m_pWhat;
        EXPECT_NE(Info()->m_uVertexShader, 0u) << d.m_pWhat << ": built from its files";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << d.m_pWhat;
        // The damaged file went and the new program was kept in its place.
        const std::string now = ReadAll(file);
        EXPECT_GT(now.size(), 4u) << d.m_pWhat;
        EXPECT_LT(now.size(), qCGlslBinaryCache::kMaxFileBytes) << d.m_pWhat;
        // The oversized case is left out because its written bytes are the good ones: a correct
        // rewrite may well be equal to them.
        if (!d.m_uSparseSize)
        {
            EXPECT_TRUE(now != d.m_sBytes) << d.m_pWhat;
        }
        Release();
        // Loading is called directly here, as CreateShaderProgram would hide a bad file by
        // building from the sources.
        EXPECT_TRUE(m_pModule->LoadCachedProgram(m_oVariant)) << d.m_pWhat << ": the rewritten file loads";
    }

    // Deleting leaves no file; loading then fails and builds nothing.
    Release();
    m_pModule->DeleteCachedProgram(m_oVariant);
    EXPECT_FALSE(std::filesystem::exists(file));
    // Release has emptied the variant before, so the null check below shows that a failed load
    // attaches nothing.
    EXPECT_FALSE(m_pModule->LoadCachedProgram(m_oVariant));
    EXPECT_EQ(m_oVariant.GetGpuObject(), nullptr);
}

TEST_F(GlProgramCache, CookedVariantFilesAreFoundBesideTheShadersCookedCopy)
{
    // The cooked copy of "@shaders\u_Cached.px.ot" is "_Cooking\@shaders\u_Cached.px.ot": its
    // variant files carry ".Shader" and the variant key, read as they are.
    Write("Root/_Cooking/@shaders/u_Cached.px.ot.Shader.px~UID5.ShaderVariant.gls",
          "#version 150\nuniform vec4 u_Tint;\nout vec4 o_Color;\nvoid main() { o_Color = u_Tint; }\n");
    Write("Root/_Cooking/@shaders/u_Cached.vx.ot.Shader.vx~UID5.ShaderVariant.gls",
          "#version 150\nin vec3 position;\nvoid main() { gl_Position = vec4(position, 1.0); }\n");
    // The setting is read when the program is created, so it may change after the module's Init.
    // TearDown puts the old value back.
    GetFrameSettings().m_bEnableCookedVariants = true;
    // A kept binary would be loaded in place of the cooked files, so none may be there.
    m_pModule->DeleteCachedProgram(m_oVariant);
    ASSERT_TRUE(m_pModule->CreateShaderProgram(m_oVariant));
    EXPECT_NE(Info()->m_uVertexShader, 0u);
    EXPECT_NE(m_oVariant.m_oParams.FindParam(qCHashId("u_Tint"_qs)), nullptr);
    // Built from the cooked files, not the sources: their vertex stage has no u_World.
    EXPECT_EQ(m_oVariant.m_oParams.FindParam(qCHashId("u_World"_qs)), nullptr);
}

TEST_F(GlProgramCache, ACachedProgramLoadsWithoutItsCookedFiles)
{
    if (m_pModule->GetBinaryCache().GetBinaryFormats().IsEmpty())
        GTEST_SKIP() << "the driver lists no program binary formats";
    // This build from the sources is what puts the binary into the cache.
    ASSERT_TRUE(m_pModule->CreateShaderProgram(m_oVariant));
    Release();
    // No cooked file exists: the kept binary is the program all the same.
    GetFrameSettings().m_bEnableCookedVariants = true;
    ASSERT_TRUE(m_pModule->CreateShaderProgram(m_oVariant));
    EXPECT_EQ(Info()->m_uVertexShader, 0u);
    EXPECT_NE(Info()->m_uProgram, 0u);
    // Without the binary, nothing cooked fails without trying the sources.
    Release();
    // With the binary gone as well, the failure below can only come from the search for cooked
    // files, since both sources are still in the root.
    m_pModule->DeleteCachedProgram(m_oVariant);
    EXPECT_FALSE(m_pModule->CreateShaderProgram(m_oVariant));
}

namespace
{
class GlDefaultTexture : public qCGlSampleRootTest
{
protected:
    // The GPU object goes first, while the module and the shader are still there. The plain shader
    // pointer is cleared before the counted one.
    void ReleaseHeld() override
    {
        if (m_oVariant.GetGpuObject())
            m_pModule->DestroyShaderVariantGpuObject(m_oVariant);
        m_oVariant.m_pShader = nullptr;
        m_pShader = qCShaderPtr();
    }
    qCShaderPtr m_pShader;
    qCShaderVariant m_oVariant;
};
} // namespace

TEST_F(GlDefaultTexture, ATextureNotOnTheGpuSamplesTheDefaultTexture)
{
    if (!IsReady())
        return;
    m_pModule->CreateDefaultResources();
    const qCTexture* fallback = m_pModule->GetDefaults()->m_pDefaultTexture.Get();
    ASSERT_NE(fallback, nullptr);
    // GPU objects are held by a general type; the cast gives access to the GL name that the
    // binding is compared with.
    const auto* object = static_cast<const qCGlTexture*>(fallback->GetGpuObject());
    ASSERT_NE(object, nullptr) << "the default texture is on the GPU";
    GetShader("u_Diffuse"_qs, m_pShader);
    ASSERT_TRUE(m_pShader);
    m_oVariant.m_pShader = m_pShader.Get();
    ASSERT_TRUE(m_pModule->CreateShaderProgram(m_oVariant));

    // No GPU object yet; a counted reference leaves the deleting to the texture's owner.
    const std::unique_ptr<qCTexture> owned(new qCTexture);
    // Declared after its owner and therefore destroyed before it, so no counted reference is left
    // when the unique_ptr deletes the texture.
    const qCTexturePtr loading(owned.get());
    qCShaderParamSet values;
    qCTextureShaderParam* diffuse = values.AddTextureParam(qCHashId("u_diffuse"_qs));
    for (const bool none : {true, false})
    {
        SCOPED_TRACE(none ? "no texture" : "a texture still loading");
        diffuse->SetValue(none ? qCTexturePtr() : loading);
        m_pModule->BindShaderProgram(m_oVariant);
        m_pModule->ApplyShaderParams(m_oVariant, values, {});
        // Reads the 2D binding of the active texture unit, so the comparison relies on the
        // sampler's unit being the active one after the parameters are applied.
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(u32(bound), object->m_uName);
        // Unbinding gives the units back, so the second round binds its texture anew.
        m_pModule->UnbindShaderProgram();
    }
    // Drops the parameter's reference while the texture's owner is still alive.
    diffuse->SetValue(qCTexturePtr());
}
