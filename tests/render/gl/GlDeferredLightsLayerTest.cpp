// The plain deferred lights layer on the GL module, wired by a test pipeline into a 320 x 180
// target: a flat G-buffer facing the camera is lit around the light and stays dark far from it,
// and a light whose sphere reaches the near plane is drawn as a disc that still lands on it.
#include "render/Camera.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/deferred/DeferredLightsLayer.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"

#include <epoxy/gl.h>

#include <memory>
#include <vector>

namespace
{
constexpr u32 kLightsWidth = 320;
constexpr u32 kLightsHeight = 180;

class GlDeferredLightsLayer : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_oCamera.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.0f, -1.0f));
        m_oCamera.m_fFov = 60.0f;
        m_oCamera.m_fNear = 0.5f;
        m_oCamera.m_fFar = 100.0f;

        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = kLightsWidth;
        m_oView.m_pTarget->m_uHeight = kLightsHeight;
        m_pPipeline = std::make_unique<qCRenderPipeline>();
        m_pLayer = new qCDeferredLightsRenderLayer;
        m_pLayer->m_bEnabled = true;
        m_pLayer->m_oTarget = MakeTarget(TextureFormat_RGBA8);
        m_pPipeline->AddLayer(m_pLayer);
        m_pPipeline->Setup(&m_oView);
        m_pPipeline->SortLayers();

        // The G-buffer: normals towards the camera and the depth of a wall 10 away; white albedo.
        m_oNZ = MakeTarget(TextureFormat_RGBA16F);
        m_oAS = MakeTarget(TextureFormat_RGBA16F);
        qCMatrix4 viewProj;
        m_oCamera.GetViewProjMatrix(qCUInt2(kLightsWidth, kLightsHeight), viewProj);
        const qCVec3 wall(0.0f, 0.0f, -10.0f);
        const f32 w = wall.m_fZ * viewProj.m_af[2][3] + viewProj.m_af[3][3];
        const f32 depth = viewProj.TransformPoint(wall).m_fZ / w;
        m_pModule->SetRenderTarget(m_oNZ.Get());
        m_pModule->Clear(qCColor(0.5f, 0.5f, 1.0f, depth * 0.5f + 0.5f), true, false);
        m_pModule->SetRenderTarget(m_oAS.Get());
        m_pModule->Clear(qCColor(1.0f, 1.0f, 1.0f, 1.0f), true, false);
        m_pModule->SetRenderTarget(nullptr);
        m_pLayer->m_pNZ->SetValue(m_oNZ->m_aColorTextures[0]);
        m_pLayer->m_pAS->SetValue(m_oAS->m_aColorTextures[0]);
        m_pLayer->SetSceneLights(&m_oGraph.GetPartitionSet());
        m_pLayer->SetCamera(&m_oCamera);
    }
    qCRenderTargetPtr MakeTarget(u32 format)
    {
        qCRenderTargetPtr target = CreateDynamicRenderTarget();
        target->m_uWidth = kLightsWidth;
        target->m_uHeight = kLightsHeight;
        EXPECT_TRUE(target->CreateColorTexture(format, 0));
        EXPECT_TRUE(m_pModule->CreateRenderTargetGpuObject(*target));
        m_vTargets.push_back(target);
        return target;
    }
    void ReleaseHeld() override
    {
        if (!m_pModule)
            return;
        m_pModule->SetRenderTarget(nullptr);
        if (m_pLayer)
        {
            m_pLayer->m_pNZ->SetValue(qCTexturePtr());
            m_pLayer->m_pAS->SetValue(qCTexturePtr());
        }
        for (qCRenderTargetPtr& target : m_vTargets)
        {
            m_pModule->DestroyRenderTargetGpuObject(*target);
            if (target->m_aColorTextures[0])
                m_pModule->DestroyTextureGpuObject(*target->m_aColorTextures[0]);
        }
        m_vTargets.clear();
        m_oNZ.Release();
        m_oAS.Release();
        if (m_pPipeline)
        {
            m_pPipeline->Clear();
            m_pPipeline.reset();
        }
        m_oView.Release();
        m_oGraph.GetRoot().DeleteChildren();
    }
    void Hang(const qCVec3& at, f32 range)
    {
        auto* light = new qC3dOmniLight;
        light->m_fDistMax = range;
        qCMatrix4 m;
        m.SetTranslation(at);
        light->SetLocalMatrix(m);
        m_oGraph.GetRoot().AddChild(light);
        m_oGraph.UpdateDirtyNodes();
    }
    std::vector<u8> Render()
    {
        m_pPipeline->Execute();
        std::vector<u8> pixels(kLightsWidth * kLightsHeight * 4);
        m_pModule->ReadRenderTargetPixels(m_pLayer->m_oTarget.Get(), pixels.data());
        return pixels;
    }
    static u32 Red(const std::vector<u8>& pixels, u32 x, u32 y) { return pixels[(y * kLightsWidth + x) * 4]; }

    qCSceneGraph m_oGraph;
    qCCamera m_oCamera;
    qCRenderView m_oView;
    std::unique_ptr<qCRenderPipeline> m_pPipeline;
    qCDeferredLightsRenderLayer* m_pLayer = nullptr;
    qCRenderTargetPtr m_oNZ;
    qCRenderTargetPtr m_oAS;
    std::vector<qCRenderTargetPtr> m_vTargets;
};
} // namespace

TEST_F(GlDeferredLightsLayer, LightsTheWallAroundTheLightOnly)
{
    ASSERT_TRUE(IsReady());
    const std::vector<u8> dark = Render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Red(dark, kLightsWidth / 2, kLightsHeight / 2), 0u) << "no light: only the clear";

    Hang(qCVec3(0.0f, 0.0f, -8.0f), 6.0f);
    const std::vector<u8> lit = Render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(m_pLayer->GetDrawnLights().size(), 1u);
    EXPECT_TRUE(m_pLayer->GetDrawnLights()[0].m_bVolume);
    EXPECT_GT(Red(lit, kLightsWidth / 2, kLightsHeight / 2), 40u) << "in front of the light";
    EXPECT_EQ(Red(lit, 2, 2), 0u) << "beyond its radius";
    EXPECT_GT(Red(lit, kLightsWidth / 2, kLightsHeight / 2), Red(lit, kLightsWidth / 2 + 40, kLightsHeight / 2));
}

// After a layer that drew at a quarter of the size (its viewport left behind), the lights still
// cover their whole target: the light in front of the wall's middle lights the middle.
TEST_F(GlDeferredLightsLayer, DrawsOverItsWholeTargetAfterASmallerLayer)
{
    ASSERT_TRUE(IsReady());
    Hang(qCVec3(0.0f, 0.0f, -8.0f), 6.0f);
    glViewport(0, 0, GLsizei(kLightsWidth / 4), GLsizei(kLightsHeight / 4));
    const std::vector<u8> lit = Render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(m_pLayer->GetDrawnLights().size(), 1u);
    EXPECT_GT(Red(lit, kLightsWidth / 2, kLightsHeight / 2), 40u) << "in front of the light";
    EXPECT_EQ(Red(lit, 2, 2), 0u) << "beyond its radius";
}

TEST_F(GlDeferredLightsLayer, ADiscDrawnForANearLightLandsOnIt)
{
    ASSERT_TRUE(IsReady());
    // Its sphere reaches the near plane; it sits off-centre to the screen's right.
    Hang(qCVec3(2.0f, 0.0f, -3.0f), 20.0f);
    const std::vector<u8> lit = Render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(m_pLayer->GetDrawnLights().size(), 1u);
    EXPECT_FALSE(m_pLayer->GetDrawnLights()[0].m_bVolume);
    // The wall point nearest the light is lit; the far side of the screen less so.
    u32 brightest = 0, brightestX = 0;
    for (u32 x = 0; x < kLightsWidth; ++x)
        if (Red(lit, x, kLightsHeight / 2) > brightest)
        {
            brightest = Red(lit, x, kLightsHeight / 2);
            brightestX = x;
        }
    EXPECT_GT(brightest, 40u);
    const bool lightOnTheLeft = m_pLayer->GetDrawnLights()[0].m_mWorld.GetTranslation().m_fX < 0.0f;
    EXPECT_EQ(brightestX < kLightsWidth / 2, lightOnTheLeft);
}
