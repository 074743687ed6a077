#include "app/EngineSettings.h"
#include "kernel/color/Color.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "meta/MetaTestSupport.h"
#include "render/DrawItem.h"
#include "render/LightShaderParams.h"
#include "render/Material.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlslProgram.h"
#include "render/pipeline/layers/RenderPass.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <epoxy/gl.h>

#include <memory>

namespace
{
// The sample materials drawn through the GL module: programs built from the sample root's GLSL.
class GlMaterial : public qCGlSampleRootTest
{
protected:
    static constexpr u32 kWidth = 48;
    static constexpr u32 kHeight = 16;

    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
    }
    void ReleaseHeld() override
    {
        m_vMaterials.Clear();
    }

    qCMaterial* Load(const char* file)
    {
        qCMaterialPtr material;
        GetMaterial(qCResourceRef("Materials"_qs, qCTStringRef<>(file)), material);
        if (!material || material->IsMissing() || !material->UiGetShader())
            return nullptr;
        m_vMaterials.Append(material);
        return material.Get();
    }
    // The material's variant for key, compiled and bound.
    qCShaderVariant* Bind(qCMaterial& material, u64 key)
    {
        const qCShaderVariantPtr* slot = material.UiGetShader()->GetVariant(key, nullptr);
        if (!slot || !*slot || !(*slot)->GetGpuObject())
            return nullptr;
        m_pModule->BindShaderProgram(**slot);
        return slot->Get();
    }

    qCTVector<qCMaterialPtr> m_vMaterials;
};

// A quad from x0 to x1 over the height at depth z, facing +z or -z (wound counter-clockwise).
void DrawQuad(const qCGlslShaderInfo& program, f32 x0, f32 x1, f32 z, f32 facing)
{
    const f32 positions[] = {x0, -1, z, x1, -1, z, x1, 1, z, x0, 1, z};
    const f32 normals[] = {0, 0, facing, 0, 0, facing, 0, 0, facing, 0, 0, facing};
    // One texel for every corner: both faces show the same albedo.
    const f32 uvs[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const void* arrays[3] = {positions, normals, uvs};
    const GLint sizes[3] = {3, 3, 2};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (u32 i = 0; i < 3; ++i)
        if (program.m_aiAttributes[i] >= 0)
        {
            glEnableVertexAttribArray(GLuint(program.m_aiAttributes[i]));
            glVertexAttribPointer(GLuint(program.m_aiAttributes[i]), sizes[i], GL_FLOAT, GL_FALSE, 0, arrays[i]);
        }
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    for (u32 i = 0; i < 3; ++i)
        if (program.m_aiAttributes[i] >= 0)
            glDisableVertexAttribArray(GLuint(program.m_aiAttributes[i]));
}

u32 Brightness(const qSGlTestImage& image, u32 x, u32 y)
{
    return u32(image.At(x, y)[0]) + image.At(x, y)[1] + image.At(x, y)[2];
}
} // namespace

// One directional light shining into the screen: the face turned against it is lit, the face
// turned away gets the ambient light only; the background stays and the nearer face wins.
TEST_F(GlMaterial, LitMaterialFollowsTheLightAndDepth)
{
    qCMaterial* lit = Load("Lit.mat.ot");
    ASSERT_NE(lit, nullptr);
    u64 key = 0;
    qShaderVariantKey::SetField(key, ShaderVariantField_LightCount, 1);
    // The light kind the pipeline writes into the key for a directional light.
    qShaderVariantKey::SetLightType(key, 0, ForwardLightCode_Directional);
    qCShaderVariant* variant = Bind(*lit, key);
    ASSERT_NE(variant, nullptr);
    const auto& program = *static_cast<qCGlslShaderInfo*>(variant->GetGpuObject());
    ASSERT_GE(program.m_aiAttributes[1], 0) << "the lit program reads normals";
    // Only the first light is read, and the driver may report the arrays one element long: they
    // stay arrays, so that the light set reaches them.
    EXPECT_NE(dynamic_cast<qCVec4ArrayShaderParam*>(variant->m_oParams.FindParam(qCHashId("lightsColorArray"_qs))),
              nullptr);

    glViewport(0, 0, kWidth, kHeight);
    m_pModule->Clear(qCColor(0.0f, 0.0f, 1.0f, 1.0f), true, true);
    qSRenderState depth;
    depth.m_iDepthTest = 1;
    depth.m_bDepthWrite = true;
    m_pModule->ApplyRenderState(depth);
    qSDrawContext context;
    context.m_pVariant = variant;
    m_pModule->ApplyMaterialPass(*lit, context);

    qCShaderParamSet transform;
    transform.AddMatrix4Param(qCHashId("modelViewProj"_qs))->SetValue(qCMatrix4());
    transform.AddMatrix4Param(qCHashId("normalWorld"_qs))->SetValue(qCMatrix4());
    m_pModule->ApplyShaderParams(*variant, transform, {});
    qSForwardLight sun;
    sun.m_v4Colour = qCVec4(1.0f, 1.0f, 1.0f, 1.0f);
    sun.m_v3Direction = qCVec3(0.0f, 0.0f, -1.0f);
    qSForwardLightList lights;
    lights.m_apLights[0] = &sun;
    lights.m_uHeader = 1 | ForwardLights_Directions;
    qCShaderParamSet lightSet;
    qCLightShaderParams lightParams;
    lightParams.FillLightParams(lights, lightSet, context);
    m_pModule->ApplyShaderParams(*variant, lightSet, {});

    // Left third: lit face, then a farther dark one behind it. Right third: lit face, then a
    // nearer dark one in front of it. The middle third shows the background.
    DrawQuad(program, -1.0f, -0.34f, 0.0f, 1.0f);
    DrawQuad(program, -1.0f, -0.34f, 0.5f, -1.0f);
    DrawQuad(program, 0.34f, 1.0f, 0.0f, 1.0f);
    DrawQuad(program, 0.34f, 1.0f, -0.5f, -1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    const u32 litFace = Brightness(image, 4, 8);
    const u32 darkFace = Brightness(image, kWidth - 5, 8);
    EXPECT_GT(darkFace, 0u) << SaveGlTestImage(image);
    EXPECT_GT(litFace, darkFace * 3) << SaveGlTestImage(image);
    const u8* middle = image.At(kWidth / 2, 8);
    EXPECT_TRUE(middle[0] == 0 && middle[1] == 0 && middle[2] == 255) << SaveGlTestImage(image);
}

// The material's parameters reach the program, then the global set, then the executing pipeline's
// set; the raster state follows the material's fill mode, binary discard and culling.
TEST_F(GlMaterial, MaterialPassAppliesParametersThenGlobalsThenRasterState)
{
    qCMaterial* transparent = Load("Transparent.mat.ot");
    ASSERT_NE(transparent, nullptr);
    qCShaderVariant* variant = Bind(*transparent, 0);
    ASSERT_NE(variant, nullptr);
    const u32 program = static_cast<qCGlslShaderInfo*>(variant->GetGpuObject())->m_uProgram;
    const GLint location = glGetUniformLocation(program, "u_color");
    ASSERT_GE(location, 0);
    qSDrawContext context;
    context.m_pVariant = variant;

    m_oState.SetCullMode(2);
    m_pModule->ApplyMaterialPass(*transparent, context);
    GLfloat colour[4] = {};
    glGetUniformfv(program, location, colour);
    EXPECT_EQ(colour[3], 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(m_oState.m_uCullMode, 0u);
    EXPECT_FALSE(m_oState.m_bAlphaTest);

    qCVec4ShaderParamHolder global;
    global.AddTo(GetGlobalShaderParams(), qCHashId("u_color"_qs));
    global.Set(qCVec4(0.25f, 0.25f, 0.25f, 0.75f));
    transparent->m_bBinaryDiscard = true;
    transparent->m_eCullMode = 1;
    m_pModule->ApplyMaterialPass(*transparent, context);
    glGetUniformfv(program, location, colour);
    EXPECT_EQ(colour[3], 0.75f);
    EXPECT_TRUE(m_oState.m_bAlphaTest);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GLint(GL_FRONT));
    qCShaderParamSetEx pipeline;
    pipeline.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(0.5f, 0.5f, 0.5f, 0.25f));
    qIRenderModule::SetCurrentParamSet(&pipeline);
    m_pModule->ApplyMaterialPass(*transparent, context);
    qIRenderModule::SetCurrentParamSet(nullptr);
    glGetUniformfv(program, location, colour);
    EXPECT_EQ(colour[3], 0.25f);
    global.RemoveFrom(GetGlobalShaderParams());

    transparent->m_bWireframe = true;
    m_pModule->ApplyMaterialPass(*transparent, context);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GLint(GL_LINE));
    m_pModule->ResetRasterState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every sample material builds its variants: plain, with binary discard, with a light.
TEST_F(GlMaterial, SampleVariantsBuild)
{
    u64 discard = 0;
    qShaderVariantKey::SetField(discard, ShaderVariantField_BinaryDiscard, 1);
    u64 lit = 0;
    qShaderVariantKey::SetField(lit, ShaderVariantField_LightCount, 1);
    qShaderVariantKey::SetLightType(lit, 0, ForwardLightKind_Cascaded);
    for (const char* file : {"Unlit.mat.ot", "Lit.mat.ot", "Transparent.mat.ot"})
    {
        qCMaterial* material = Load(file);
        ASSERT_NE(material, nullptr) << file;
        for (u64 key : {u64(0), discard, lit, discard | lit})
            EXPECT_NE(Bind(*material, key), nullptr) << file << " " << key;
    }
}
