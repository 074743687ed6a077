// The lit sample level through the whole deferred chain on the GL module: G-buffer, lights,
// compositing, forward, bloom, depth of field and final compositing into a 320 x 180 view.
#include "game_framework/GameScene.h"
#include "game_framework/LevelManager.h"
#include "game_framework/LevelTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "render/Camera.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/scenegraph/SceneGraph.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr u32 kLitWidth = 320;
constexpr u32 kLitHeight = 180;

class GlDeferredLitFrame : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_oView.Init(CreateDynamicRenderTarget());
        qCRenderTarget& target = *m_oView.m_pTarget;
        target.m_uWidth = kLitWidth;
        target.m_uHeight = kLitHeight;
        target.m_bUsesFramebuffer = true;
        ASSERT_TRUE(target.CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(target));
        // Made before the level so that the level's materials get their pass tables.
        m_pPipeline = std::make_unique<qCDefaultDeferredPBRRenderPipeline>();
        m_pPipeline->Setup(&m_oView);
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
            if (layer->m_oTarget && layer->m_oTarget.Get() != m_oView.m_pTarget.Get())
                m_pModule->CreateRenderTargetGpuObject(*layer->m_oTarget);
        m_pPipeline->CreateGlobalParams();

        m_pScene = std::make_unique<qCGameScene>();
        ASSERT_TRUE(m_pScene->InstallScenePartitions());
        AddEntitySceneContext(*m_pScene);
        qCLevelRecord* record = nullptr;
        ASSERT_TRUE(m_pScene->GetLevelManager().LoadLevel(
            qSResourcePath("Levels"_qs, "Game\\Sample_Lit.level.ot"_qs), &record, true));
        const bool noFlags[2] = {false, false};
        m_pScene->StartGame();
        m_pScene->Frame(qSTime{0.02f, 0.02f}, noFlags);
        m_pPipeline->SetScene(0, &m_pScene->GetSceneGraph());

        m_oCamera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
        m_oCamera.SetFov(70.0f);
        m_oCamera.SetNear(0.1f);
        m_oCamera.SetFar(500.0f);
    }
    void ReleaseHeld() override
    {
        if (m_pPipeline)
        {
            m_pPipeline->SetScene(0, nullptr);
            m_pModule->SetRenderTarget(nullptr);
            m_pPipeline.reset();
        }
        if (m_pScene)
        {
            m_pScene->StopGame();
            m_pScene->GetLevelManager().UnloadAll();
            m_pScene.reset();
        }
        m_pOutput.Release();
        m_oView.Release();
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCDefaultDeferredPBRRenderPipeline> m_pPipeline;
    std::unique_ptr<qCGameScene> m_pScene;
    qCTexturePtr m_pOutput;
};

f32 Luminance(const u8* p)
{
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}
} // namespace

// The HDR scene that captures read: the level's lights reach the G-buffer's geometry (lit pixels)
// while the sky behind it stays dark, so the picture is not uniform.
TEST_F(GlDeferredLitFrame, SampleLitGeometryReceivesTheLevelLights)
{
    ASSERT_TRUE(IsReady());
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(m_pOutput.Get(), m_pPipeline->GetCompositingLayer()->GetOutputTexture());
    EXPECT_GT(m_pPipeline->GetPov().GetSeenObjects().GetCount(), 0u);

    auto read = [&](const qIRenderLayer* layer) {
        qSGlTestImage image;
        image.m_uWidth = kLitWidth;
        image.m_uHeight = kLitHeight;
        image.m_vPixels.resize(kLitWidth * kLitHeight * 4);
        m_pModule->ReadRenderTargetPixels(layer->m_oTarget.Get(), image.m_vPixels.data());
        return image;
    };
    const qSGlTestImage lights = read(m_pPipeline->GetLightsLayer());
    qSGlTestImage scene = read(m_pPipeline->GetCompositingLayer());
    u32 lit = 0, dark = 0, litScene = 0;
    for (u32 y = 0; y < kLitHeight; ++y)
        for (u32 x = 0; x < kLitWidth; ++x)
        {
            const bool diffuse = Luminance(lights.At(x, y)) > 2.0f;
            lit += diffuse;
            dark += !diffuse;
            litScene += Luminance(scene.At(x, y)) > 2.0f;
        }
    for (u32 i = 3; i < scene.m_vPixels.size(); i += 4)
        scene.m_vPixels[i] = 255;
    EXPECT_GT(lit, kLitWidth * kLitHeight / 100) << SaveGlTestImage(scene);
    EXPECT_GT(dark, kLitWidth * kLitHeight / 4) << SaveGlTestImage(scene);
    EXPECT_GT(litScene, kLitWidth * kLitHeight / 200) << SaveGlTestImage(scene);
}
