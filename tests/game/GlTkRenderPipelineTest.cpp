// The lit sample level through the game's own pipeline on the GL module into a 320 x 180 view:
// the picture reaches the view, and a dark height fog over the ground darkens the far ground more
// than the near ground.
#include "game/core/TkRenderPipeline.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/LevelTestSupport.h"
#include "render/Camera.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;

f32 Luminance(const u8* p)
{
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

class GlTkRenderPipeline : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_oView.Init(CreateDynamicRenderTarget());
        qCRenderTarget& target = *m_oView.m_pTarget;
        target.m_uWidth = kWidth;
        target.m_uHeight = kHeight;
        target.m_bUsesFramebuffer = true;
        ASSERT_TRUE(target.CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(target));
        m_pModule->CreateDefaultResources();
        m_pPipeline = std::make_unique<qCTkRenderPipeline>();
        m_pPipeline->Setup(&m_oView);
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
            if (layer->m_oTarget && layer->m_oTarget.Get() != m_oView.m_pTarget.Get())
                m_pModule->CreateRenderTargetGpuObject(*layer->m_oTarget);
        m_pPipeline->CreateGlobalParams();

        m_pScene = std::make_unique<qCGameScene>();
        ASSERT_TRUE(m_pScene->InstallScenePartitions());
        AddEntitySceneContext(*m_pScene);
        qCLevelRecord* record = nullptr;
        ASSERT_TRUE(m_pScene->GetLevelSet().LoadLevel(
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
            m_pScene->GetLevelSet().UnloadAll();
            m_pScene.reset();
        }
        m_pOutput.Release();
        m_oView.Release();
        if (m_pModule)
            m_pModule->ReleaseDefaultResources();
    }

    qSGlTestImage Frame()
    {
        for (u32 frame = 0; frame < 2; ++frame)
            m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
        return Read(m_oView.m_pTarget.Get());
    }

    // A 320 x 180 target's pixels, alpha set opaque.
    qSGlTestImage Read(qCRenderTarget* target) const
    {
        qSGlTestImage view;
        view.m_uWidth = kWidth;
        view.m_uHeight = kHeight;
        view.m_vPixels.resize(kWidth * kHeight * 4);
        m_pModule->ReadRenderTargetPixels(target, view.m_vPixels.data());
        for (u32 i = 3; i < view.m_vPixels.size(); i += 4)
            view.m_vPixels[i] = 255;
        return view;
    }

    // Mean luminance of the 5 x 5 pixels around the ground point's image.
    f32 MeanAround(const qSGlTestImage& image, const qCVec3& point) const
    {
        qCMatrix4 viewProjection;
        m_oCamera.GetViewProjMatrix(qCUInt2(kWidth, kHeight), viewProjection);
        qCVec3 clip;
        viewProjection.TransformPointsProjective(&point, &clip, 1);
        const i32 cx = i32((clip.m_fX * 0.5f + 0.5f) * f32(kWidth));
        const i32 cy = i32((0.5f - clip.m_fY * 0.5f) * f32(kHeight));
        f32 sum = 0.0f;
        for (i32 dy = -2; dy <= 2; ++dy)
            for (i32 dx = -2; dx <= 2; ++dx)
                sum += Luminance(image.At(u32(std::clamp(cx + dx, 0, i32(kWidth) - 1)),
                                          u32(std::clamp(cy + dy, 0, i32(kHeight) - 1))));
        return sum / 25.0f;
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCTkRenderPipeline> m_pPipeline;
    std::unique_ptr<qCGameScene> m_pScene;
    qCTexturePtr m_pOutput;
};
} // namespace

TEST_F(GlTkRenderPipeline, HeightFogDarkensTheFarGround)
{
    ASSERT_TRUE(IsReady());
    const qSGlTestImage clear = Frame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(m_pOutput.Get(), m_pPipeline->GetOutputTexture());
    EXPECT_GT(m_pPipeline->GetPov().GetSeenObjects().GetCount(), 0u);
    u32 lit = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
            lit += Luminance(clear.At(x, y)) > 8.0f;
    ASSERT_GT(lit, kWidth * kHeight / 10) << SaveGlTestImage(clear);

    const qCVec3 nearGround(2.0f, 0.0f, -5.5f), farGround(1.5f, 0.0f, 1.0f);
    const f32 nearClear = MeanAround(clear, nearGround), farClear = MeanAround(clear, farGround);
    EXPECT_GT(nearClear, 8.0f) << SaveGlTestImage(clear);
    EXPECT_GT(farClear, 8.0f) << SaveGlTestImage(clear);

    // Below height 1, thickening from 4 to 8 units away (the near and far ends of the ground): dark blue.
    qCTkHeightFogSettings fog;
    fog.m_oFogColor = qCColor(0.0f, 0.0f, 0.05f, 1.0f);
    fog.m_fHeightStart = 0.0f;
    fog.m_fHeightEnd = 1.0f;
    fog.m_v2DepthRange = qCVec2(4.0f, 8.0f);
    m_pPipeline->ApplySettings(&fog);
    const qSGlTestImage fogged = Frame();
    const f32 nearFogged = MeanAround(fogged, nearGround), farFogged = MeanAround(fogged, farGround);
    EXPECT_LT(farFogged, farClear * 0.75f) << SaveGlTestImage(fogged);
    EXPECT_GT(nearFogged, nearClear * 0.85f) << SaveGlTestImage(fogged);
    EXPECT_LT(farFogged / farClear, nearFogged / nearClear) << SaveGlTestImage(fogged);
}

// An opaque depth fog from 5 to 25 units turns the far ground towards its colour and brings the
// shaders' far plane in to its end.
TEST_F(GlTkRenderPipeline, OpaqueDepthFogTintsTheFarGround)
{
    ASSERT_TRUE(IsReady());
    const qSGlTestImage clear = Frame();
    qCTkDepthFogSettings fog;
    fog.m_oFogColor = qCColor(1.0f, 0.1f, 0.05f, 1.0f);
    fog.m_fStart = 5.0f;
    fog.m_fEnd = 25.0f;
    m_pPipeline->ApplySettings(&fog);
    const qSGlTestImage fogged = Frame();
    EXPECT_FLOAT_EQ(m_pPipeline->GetEffectiveFar(), 25.0f);
    f64 redShareClear = 0.0, redShareFog = 0.0;
    for (u32 x = 0; x < kWidth; ++x)
    {
        const u8* a = clear.At(x, kHeight / 2 + 5);
        const u8* b = fogged.At(x, kHeight / 2 + 5);
        redShareClear += a[0] - 0.5 * (a[1] + a[2]);
        redShareFog += b[0] - 0.5 * (b[1] + b[2]);
    }
    EXPECT_GT(redShareFog, redShareClear + 20.0 * kWidth) << SaveGlTestImage(fogged);
}

// With no occlusion or glow mixed in and no blur (what the sample levels leave), the occlusion,
// bloom and depth-of-field passes only clear and the final compositing reads the distortion's
// picture itself: the view is the one the drawn passes give (occlusion and glow drawn with
// contributions too small to show, the depth-of-field composite drawn over its cleared passes).
TEST_F(GlTkRenderPipeline, SkippedUnusedPassesLeaveThePictureAsDrawingThemDoes)
{
    ASSERT_TRUE(IsReady());
    qCPostFxRenderLayer* occlusion = m_pPipeline->GetSsaoBloc().m_pBlurLayer;
    qCPostFxRenderLayer* composite = m_pPipeline->GetDofBloc().GetOutputLayer();
    ASSERT_TRUE(occlusion && composite);
    const qSGlTestImage skipped = Frame();
    const qSGlTestImage skippedOcclusion = Read(occlusion->m_oTarget.Get());

    qCSsaoRenderBlocSettings ssao;
    ssao.m_fMix = 1e-6f;
    qCBloomRenderBlocSettings bloom;
    bloom.m_fGlowMix = 1e-6f;
    qCDof2RenderBlocSettings dof;
    dof.m_fMaxBlurSize = 4.0f;
    dof.SetActive(false);
    for (qIRenderPipelineSettings* settings : {static_cast<qIRenderPipelineSettings*>(&ssao),
                                               static_cast<qIRenderPipelineSettings*>(&bloom),
                                               static_cast<qIRenderPipelineSettings*>(&dof)})
        m_pPipeline->ApplySettings(settings);
    const qSGlTestImage drawn = Frame();
    EXPECT_NE(Read(occlusion->m_oTarget.Get()).m_vPixels, skippedOcclusion.m_vPixels) << "the occlusion ran this time";

    u32 compared = 0, differing = 0;
    for (size_t i = 0; i < skipped.m_vPixels.size(); ++i)
    {
        if (i % 4 == 3)
            continue;
        ++compared;
        differing += std::abs(i32(skipped.m_vPixels[i]) - i32(drawn.m_vPixels[i])) > 1;
    }
    EXPECT_LT(differing, compared / 1000) << SaveGlTestImage(drawn);
}
