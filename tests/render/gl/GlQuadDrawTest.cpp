#include "app/EngineSettings.h"
#include "kernel/color/Color.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/2dQuad.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/RenderDefaults.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <epoxy/gl.h>

#include <memory>

namespace
{
constexpr u32 kQuadWidth = 320;
constexpr u32 kQuadHeight = 180;

// The module's own quads drawn into the back buffer, with its defaults on the sample root.
class GlQuadDraw : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_pModule->CreateDefaultResources();
        ASSERT_NE(m_pModule->GetDefaults(), nullptr);
        glViewport(0, 0, kQuadWidth, kQuadHeight);
        m_pModule->Clear(qCColor(0.0f, 0.0f, 1.0f, 1.0f), true, true);
    }
    void ReleaseHeld() override
    {
        if (m_pModule)
            m_pModule->ReleaseDefaultResources();
        m_pMaterial.Release();
    }

    qCMaterialPtr m_pMaterial;
};

bool IsColour(const qSGlTestImage& image, u32 x, u32 y, u8 r, u8 g, u8 b, i32 tolerance = 0)
{
    const u8* p = image.At(x, y);
    return std::abs(i32(p[0]) - r) <= tolerance && std::abs(i32(p[1]) - g) <= tolerance &&
           std::abs(i32(p[2]) - b) <= tolerance;
}
} // namespace

// A textured quad lands on its pixel rectangle with the texture's colour and blends by the
// material's alpha; the next frame writes the other quad buffer, leaving the first one's vertices.
TEST_F(GlQuadDraw, TexturedQuadCoversItsRectangleAndBlends)
{
    m_pMaterial = CreateDynamicMaterial();
    m_pMaterial->Lock();
    m_pMaterial->SetShader("u_Diffuse"_qs);
    m_pMaterial->Unlock();
    ASSERT_NE(m_pMaterial->UiGetShader(), nullptr);
    // Pixel rows run downwards: the quad's corners turn clockwise on screen.
    m_pMaterial->m_eCullMode = 0;
    qCVec4ShaderParam* tint = m_pMaterial->m_oParams.AddVec4Param(qCHashId("u_color"_qs));
    tint->SetValue(qCVec4(1.0f, 1.0f, 1.0f, 1.0f));
    // Pixels (top row first) to clip space, in the engine's row-vector form.
    qCMatrix4 pixels;
    pixels.m_af[0][0] = 2.0f / f32(kQuadWidth);
    pixels.m_af[1][1] = -2.0f / f32(kQuadHeight);
    pixels.m_af[3][0] = -1.0f;
    pixels.m_af[3][1] = 1.0f;
    GetGlobalShaderParams().AddMatrix4Param(qCHashId("modelViewProj"_qs))->SetValue(pixels);

    const qCRenderDefaults& defaults = *m_pModule->GetDefaults();
    const qCTexturePtr& red = defaults.m_apColorTextures[qCRenderDefaults::Red0];
    qS2dSimpleQuad quad;
    quad.m_vPosition0 = qCVec2(40.0f, 30.0f);
    quad.m_vPosition1 = qCVec2(120.0f, 90.0f);
    ASSERT_TRUE(defaults.m_apQuadMeshBuffers[0]->HasApiObject());
    {
        const qCShaderVariantPtr* slot = m_pMaterial->UiGetShader()->GetVariant(GetTexturedQuadVariantKey(), nullptr);
        ASSERT_TRUE(slot && *slot && (*slot)->GetGpuObject());
    }
    m_pModule->DrawTexturedQuad(red, quad, m_pMaterial.Get());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const u32 parity = GetRenderFrameCounters().m_uParity;
    m_pModule->BeginFrame();
    tint->SetValue(qCVec4(1.0f, 1.0f, 1.0f, 0.5f));
    qS2dSimpleQuad half = quad;
    half.m_vPosition0 = qCVec2(200.0f, 100.0f);
    half.m_vPosition1 = qCVec2(260.0f, 160.0f);
    m_pModule->DrawTexturedQuad(red, half, m_pMaterial.Get());

    const qSGlTestImage image = ReadGlTestImage(kQuadWidth, kQuadHeight);
    const auto row = [](u32 y) { return kQuadHeight - 1 - y; };
    struct qSCase
    {
        u32 m_uX, m_uY;
        u8 m_aColour[3];
    };
    const qSCase cases[] = {
        {40, 30, {255, 0, 0}},   {119, 89, {255, 0, 0}},  {80, 60, {255, 0, 0}},  {39, 60, {0, 0, 255}},
        {120, 60, {0, 0, 255}},  {80, 29, {0, 0, 255}},   {80, 90, {0, 0, 255}},  {230, 130, {128, 0, 128}},
        {199, 130, {0, 0, 255}}, {300, 170, {0, 0, 255}},
    };
    for (const qSCase& c : cases)
        EXPECT_TRUE(IsColour(image, c.m_uX, row(c.m_uY), c.m_aColour[0], c.m_aColour[1], c.m_aColour[2], 2))
            << c.m_uX << "," << c.m_uY << " " << SaveGlTestImage(image);

    const qSTriangleMesh& first = *defaults.m_apQuadMeshBuffers[parity & 1u]->m_oMeshSet.m_vMeshes[0];
    const qSTriangleMesh& second = *defaults.m_apQuadMeshBuffers[(parity ^ 1u) & 1u]->m_oMeshSet.m_vMeshes[0];
    EXPECT_EQ(first.m_vVertices[2].m_v3Position, qCVec3(120.0f, 90.0f, 0.0f));
    EXPECT_EQ(second.m_vVertices[2].m_v3Position, qCVec3(260.0f, 160.0f, 0.0f));
}

// Without a program the full-screen quad covers the whole target in its white material's colour.
TEST_F(GlQuadDraw, FullScreenQuadCoversTheTarget)
{
    m_pModule->UnbindShaderProgram();
    m_pModule->SetViewMatrix(qCMatrix4());
    m_pModule->SetProjectionMatrix(qCMatrix4());
    m_pModule->DrawFullScreenQuad();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const qSGlTestImage image = ReadGlTestImage(kQuadWidth, kQuadHeight);
    u32 white = 0;
    for (u32 y = 0; y < kQuadHeight; ++y)
        for (u32 x = 0; x < kQuadWidth; ++x)
            white += IsColour(image, x, y, 255, 255, 255) ? 1u : 0u;
    EXPECT_EQ(white, kQuadWidth * kQuadHeight) << SaveGlTestImage(image);
}

// The sample root holds every material the defaults name: a start logs no missing one, and the
// immediate renderer's fallback draws lines.
TEST_F(GlQuadDraw, SampleRootHoldsTheDefaultMaterials)
{
    m_pModule->ReleaseDefaultResources();
    CLogCapture log;
    m_pModule->CreateDefaultResources();
    EXPECT_FALSE(log.Contains("is not in the resources")) << log.Text();
    const qCMaterialPtr& wireframe = m_pModule->GetDefaults()->m_pWireframeMaterial;
    ASSERT_TRUE(wireframe);
    EXPECT_TRUE(wireframe->m_bWireframe);
    EXPECT_NE(wireframe->UiGetShader(), nullptr);
}
