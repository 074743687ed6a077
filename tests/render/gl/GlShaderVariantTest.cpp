#include "kernel/system/Progress.h"
#include "kernel/files/File.h"
#include "meta/MetaTestSupport.h"
#include "render/ShaderParamSet.h"
#include "render/ShaderVariant.h"
#include "render/Texture.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlslProgram.h"

#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
namespace fs = std::filesystem;

qCTString<> EnginePath(const fs::path& path)
{
    return FromPosixPath(fs::absolute(path).string().c_str());
}

struct qSScratch
{
    qSScratch()
    {
        std::string pattern = (fs::temp_directory_path() / "glsl-files-XXXXXX").string();
        m_Path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~qSScratch()
    {
        std::error_code error;
        fs::remove_all(m_Path, error);
    }
    fs::path Touch(const std::string& name) const
    {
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
    // Sources: no own vertex file, so the default one of the folder.
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), false, "", 5, files));
    EXPECT_TRUE(files.m_sFragment.EndsWith(qCTStringRef<>("\\u_Diffuse.gl.px"))) << files.m_sFragment.CStr();
    EXPECT_TRUE(files.m_sVertex.EndsWith(qCTStringRef<>("\\_default_vx.gl.vx"))) << files.m_sVertex.CStr();
    EXPECT_TRUE(files.m_sGeometry.IsEmpty());
    EXPECT_TRUE(files.m_bPreprocess);
    scratch.Touch("u_Diffuse.gl.vx");
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), false, "", 5, files));
    EXPECT_TRUE(files.m_sVertex.EndsWith(qCTStringRef<>("\\u_Diffuse.gl.vx")));
    // A "_GS" shader takes its geometry stage beside the fragment file.
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(scratch.m_Path / "u_Flat_GS.px.ot"), false, "", 0, files));
    EXPECT_TRUE(files.m_sGeometry.EndsWith(qCTStringRef<>("\\u_Flat_GS.gl.gs"))) << files.m_sGeometry.CStr();

    // Cooked: nothing cooked fails without trying the sources.
    const qCTString<> cookedBase = EnginePath(scratch.m_Path / "u_Diffuse.px.ot.Shader.gls");
    EXPECT_FALSE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), true, cookedBase, 5, files));
    // Variant files are read as they are.
    scratch.Touch("u_Diffuse.px.ot.Shader.px~UID5.ShaderVariant.gls");
    scratch.Touch("u_Diffuse.vx.ot.Shader.vx~UID5.ShaderVariant.gls");
    ASSERT_TRUE(qCGlslRenderModule::FindGlslFiles(EnginePath(shader), true, cookedBase, 5, files));
    EXPECT_FALSE(files.m_bPreprocess);
    EXPECT_TRUE(files.m_sFragment.EndsWith(qCTStringRef<>("u_Diffuse.px.ot.Shader.px~UID5.ShaderVariant.gls")))
        << files.m_sFragment.CStr();
}

namespace
{
class GlShaderVariant : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        std::string why;
        if (!GetGlTestWindow(&why))
            GTEST_SKIP() << why;
        if (!fs::exists(kSampleShaders / "_default_vx.gl.vx"))
            GTEST_SKIP() << "run from data/ to build the sample's shaders";
        GetRenderFrameCounters().Reset();
        m_pModule = std::make_unique<qCGlslRenderModule>();
        SetCurrentGlState(&m_oState);
    }
    void TearDown() override
    {
        if (m_pModule)
        {
            m_pModule->UnbindShaderProgram();
            if (m_oVariant.GetGpuObject())
                m_pModule->DestroyShaderVariantGpuObject(m_oVariant);
            m_pModule->SetReleaseLimit(~0ull);
            m_pModule->ReleaseGpuObjects();
        }
        m_pModule.reset();
        SetCurrentGlState(nullptr);
        GetRenderFrameCounters().Reset();
    }

    // Builds the sample shader name into the variant.
    bool Build(const char* name)
    {
        qCGlslRenderModule::qSGlslFiles files;
        const qCTString<> path = EnginePath(kSampleShaders / (std::string(name) + ".px.ot"));
        if (!qCGlslRenderModule::FindGlslFiles(path, false, "", 0, files))
            return false;
        qCTVector<qCTString<qChar>> defines;
        defines.Append(qCTString<qChar>("-DQ_GLSL=1"));
        qSGlslBuildContext context;
        context.m_pName = name;
        context.m_pDefines = &defines;
        auto* info = new qCGlslShaderInfo;
        if (!BuildGlslProgram(*info, files.m_sFragment, files.m_sVertex, files.m_sGeometry, context, true, nullptr, ""))
        {
            delete info;
            return false;
        }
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
        ASSERT_GE(position, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(GLuint(position));
        glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 0, s_Corners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glDisableVertexAttribArray(GLuint(position));
    }

    std::unique_ptr<qCGlslRenderModule> m_pModule;
    qSGlContextState m_oState;
    qCShaderVariant m_oVariant;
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
    values.AddMatrix4Param(qCHashId("modelViewProj"_qs))->SetValue(qCMatrix4());
    // A name the program lacks is skipped.
    values.AddVec4Param(qCHashId("u_absent"_qs))->SetValue(qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 32, 24);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    m_pModule->BindShaderProgram(m_oVariant);
    EXPECT_EQ(m_pModule->GetCurrentProgram(), m_pInfo->m_uProgram);
    m_pModule->ApplyShaderParams(m_oVariant, values, {});
    DrawQuad();
    const qSGlTestImage image = ReadGlTestImage(32, 24);
    EXPECT_EQ(CountColour(image, 255, 0, 0), 768u) << SaveGlTestImage(image);
    EXPECT_EQ(values.FindParam(qCHashId("u_absent"_qs))->m_aBinding[0], 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The geometry-stage sample builds with its third shader.
    m_pModule->UnbindShaderProgram();
    m_pModule->DestroyShaderVariantGpuObject(m_oVariant);
    ASSERT_TRUE(Build("u_Flat_GS"));
    EXPECT_NE(m_pInfo->m_uGeometryShader, 0u);
}

TEST_F(GlShaderVariant, SamplerUnitsPerBoundProgram)
{
    ASSERT_TRUE(Build("u_Diffuse"));
    qCShaderParamSet values;
    values.AddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(qCTexturePtr());
    values.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    m_pModule->BindShaderProgram(m_oVariant);
    m_pModule->ApplyShaderParams(m_oVariant, values, {});
    m_pModule->ApplyShaderParams(m_oVariant, values, {});
    EXPECT_EQ(m_pModule->GetUsedTextureUnits(), 1u) << "the same sampler keeps its unit";
    m_pModule->UnbindShaderProgram();
    EXPECT_EQ(m_pModule->GetUsedTextureUnits(), 0u);
    EXPECT_EQ(m_pModule->GetCurrentProgram(), 0u);
    m_pModule->BindShaderProgram(m_oVariant);
    m_pModule->ApplyShaderParams(m_oVariant, values, {});
    EXPECT_EQ(m_pModule->GetUsedTextureUnits(), 1u);
    GLint unit = -1;
    glGetUniformiv(m_pInfo->m_uProgram, glGetUniformLocation(m_pInfo->m_uProgram, "u_diffuse"), &unit);
    EXPECT_EQ(unit, 0);
}

TEST_F(GlShaderVariant, EveryProgramBuildIsALoadStep)
{
    static u32 s_uSteps;
    s_uSteps = 0;
    const qTProgressCallback previous = GetProgressCallback();
    SetProgressCallback([](u32 code, const qSProgressRecord*) {
        s_uSteps += code == qProgressStep;
        return i32(qProgressContinue);
    });
    BeginProgress(100.0f);
    qCShaderVariant orphan;
    EXPECT_FALSE(m_pModule->CreateShaderVariantGpuObject(orphan)) << "no shader";
    EXPECT_FALSE(m_pModule->CreateShaderVariantGpuObject(orphan));
    EXPECT_EQ(s_uSteps, 2u);
    EXPECT_FLOAT_EQ(GetProgressAccumulated(), 2.0f);
    EndProgress();
    SetProgressCallback(previous);
}
