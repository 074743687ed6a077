// The distortion and heat map blocs wired into a test pipeline: passes registered in the "Main"
// family, layer names, targets and states, parameters, and the heat pass's refusals.
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/blocs/DistortRenderBloc.h"
#include "render/pipeline/blocs/HeatmapRenderBloc.h"
#include "render/pipeline/blocs/ShaderReferenceTestSupport.h"
#include "render/pipeline/layers/ViewRenderLayer.h"

#include <gtest/gtest.h>

namespace
{
// Lets each bloc add its layers to a small pipeline and then inspects what it built: passes,
// targets, inputs, clears and shader parameters, without rendering a frame. SetUp supplies what
// the blocs build on, namely a sized view, a "Main" pass family and a scene layer with colour and
// depth. A test first has the bloc create its layers, then its parameters where it needs them, and
// only then applies settings or a camera. The bloc's layer pointers and the pipeline's layer list
// refer to the same objects, so a change made through the bloc is visible in the pipeline.
class DistortHeatmapBlocTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oView.Init(CreateDynamicRenderTarget());
        // The blocs' full-scale targets are expected at this size, and width and height differ so
        // that a swap would be noticed.
        m_oView.m_pTarget->m_uWidth = 1280;
        m_oView.m_pTarget->m_uHeight = 720;
        // The family has to exist before a bloc creates its layers, since the bloc registers its
        // pass there at that moment.
        m_pMain = m_oPipeline.AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
        m_pScene = static_cast<qCViewRenderLayer*>(m_oPipeline.AddLayer(new qCViewRenderLayer));
        m_pScene->m_oTarget = CreateDynamicRenderTarget();
        m_pScene->m_oTarget->m_uWidth = 1280;
        m_pScene->m_oTarget->m_uHeight = 720;
        // The distortion bloc needs both textures: its post effect reads this colour, and its
        // distortion layer shares the depth below.
        m_pScene->m_oTarget->CreateColorTexture(TextureFormat_RGBA8, 0);
        m_pScene->m_oTarget->CreateDepthTexture(TextureFormat_Depth);
    }
    void TearDown() override
    {
        m_oPipeline.Clear();
        m_oView.Release();
    }

    // Declared first, so it is constructed before the view and the pipeline and destroyed after
    // them.
    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    qCRenderPipeline m_oPipeline;
    // Both pointers are obtained from the pipeline in SetUp and are not released separately in
    // TearDown.
    qSRenderPassFamily* m_pMain = nullptr;
    qCViewRenderLayer* m_pScene = nullptr;
};
} // namespace

TEST_F(DistortHeatmapBlocTest, DistortionDrawsOverTheScenesDepthIntoAFloatTarget)
{
    qCDistortRenderBloc bloc;
    bloc.CreateLayers(m_oView, m_oPipeline, m_pScene);
    ASSERT_EQ(m_pMain->m_vpPasses.GetCount(), 1u);
    const qSRenderPassDesc* desc = m_pMain->m_vpPasses[0];
    // In hex this id is 0x140CE858, which lies 0x50 above the heat pass's 0x140CE808.
    EXPECT_EQ(desc->m_uPassId, 336390232u);
    EXPECT_STREQ(desc->m_sName.CStr(), "Distortion");
    EXPECT_EQ(desc->m_iMode, 5);

    qCViewRenderLayer* layer = bloc.m_pDistortionLayer;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(m_oPipeline.FindLayer("Distortions"_qs), layer);
    EXPECT_EQ(m_oPipeline.FindLayer("Distort Post Fx"_qs), bloc.GetOutputLayer());
    EXPECT_TRUE(layer->m_bKeepDepth);
    EXPECT_FALSE(layer->m_bKeepColor);
    ASSERT_EQ(layer->m_vpPasses.GetCount(), 1u);
    EXPECT_EQ(bloc.m_pDistortionPass, layer->m_vpPasses[0]);
    EXPECT_EQ(bloc.m_pDistortionPass->m_pPassDesc, desc);
    // The depth texture belongs to the scene, so a write from this pass would change the scene's
    // own depth.
    EXPECT_FALSE(bloc.m_pDistortionPass->m_oRenderState.m_bDepthWrite);
    EXPECT_EQ(qCBlendStateTable::GetBlendState(bloc.m_pDistortionPass->m_oRenderState.m_uBlendState)
                  .m_aSlots[0]
                  .m_iBlendMode,
              1);
    // Cleared to (0, 0, 0, 1) each frame; the scene's depth is kept and shared, not copied.
    qCColor colour;
    // Both flags start as the opposite of what is expected, so GetClear passes only if it really
    // writes them.
    bool clearColour = false, clearDepth = true;
    EXPECT_TRUE(layer->GetClear(m_oView, colour, clearColour, clearDepth));
    EXPECT_TRUE(clearColour);
    EXPECT_FALSE(clearDepth);
    EXPECT_EQ(colour, qCColor(0.0f, 0.0f, 0.0f, 1.0f));
    const qCRenderTarget& target = *layer->m_oTarget;
    EXPECT_EQ(target.m_uWidth, 1280u);
    EXPECT_EQ(target.m_uHeight, 720u);
    ASSERT_TRUE(target.m_aColorTextures[0]);
    EXPECT_EQ(target.m_aColorTextures[0]->m_eFormat, u32(TextureFormat_RGBA16F));
    // Comparing pointers proves that it is one texture; a copy with equal contents would fail.
    EXPECT_EQ(target.m_pDepthTexture.Get(), m_pScene->m_oTarget->m_pDepthTexture.Get());
    EXPECT_TRUE(target.m_bHasDepth);
    ASSERT_EQ(layer->m_vpInputs.GetCount(), 1u);
    EXPECT_EQ(layer->m_vpInputs[0], m_pScene);

    qCPostFxRenderLayer* post = bloc.GetOutputLayer();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->m_uTargetFormat, u32(TextureFormat_RGBA16F));
    EXPECT_EQ(post->m_oTarget->m_uWidth, 1280u);
    ASSERT_EQ(post->m_vpInputs.GetCount(), 1u);
    EXPECT_EQ(post->m_vpInputs[0], layer);
    // The post effect lists only the distortion layer as input, yet it also reads the scene's
    // colour. The slot order matters: 0 is the scene, 1 the offsets. More textures may follow,
    // hence the lower bound.
    ASSERT_GE(post->m_vInputColorTextures.GetCount(), 2u);
    EXPECT_EQ(post->m_vInputColorTextures[0].Get(), m_pScene->m_oTarget->m_aColorTextures[0].Get());
    EXPECT_EQ(post->m_vInputColorTextures[1].Get(), target.m_aColorTextures[0].Get());
    EXPECT_EQ(ExpectShadersOfGlobalReferences(m_oPipeline), std::set<std::string>{"DistortPass.px.ot"});
}

TEST_F(DistortHeatmapBlocTest, DistortionParametersFollowTheCameraAndIgnoreTheSettings)
{
    qCDistortRenderBloc bloc;
    bloc.CreateLayers(m_oView, m_oPipeline, m_pScene);
    // Comes after CreateLayers because the parameters are placed in the output layer's pixel set,
    // which does not exist before.
    bloc.CreateShaderParams();
    qCShaderParamSet& set = bloc.GetOutputLayer()->m_oPixelParamSet;
    auto* screen = static_cast<qCVec2ShaderParam*>(set.FindParam(qCHashId("v2ScreenSize"_qs)));
    auto* nearFar = static_cast<qCVec2ShaderParam*>(set.FindParam(qCHashId("v2NearFar"_qs)));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(nearFar, nullptr);
    // These are the starting values until the first UpdateView; the camera below uses a different
    // near and far, so an update cannot go unnoticed.
    EXPECT_EQ(screen->GetValue(), qCVec2(1.0f, 1.0f));
    EXPECT_EQ(nearFar->GetValue(), qCVec2(1.0f, 100.0f));

    qCCamera camera;
    camera.m_fNear = 0.5f;
    camera.m_fFar = 250.0f;
    qCDistortRenderBlocSettings settings;
    // Settings and bloc are both switched off before UpdateView, so the values checked next also
    // prove that the parameters are still updated in that state.
    settings.SetActive(false);
    bloc.ApplySettings(&settings);
    bloc.SetEnabled(false);
    bloc.UpdateView(camera);
    // The parameter holds the size of one pixel and not the resolution: 1 / 1280 = 0.00078125 and
    // 1 / 720 = 0.0013888889.
    EXPECT_FLOAT_EQ(screen->GetValue().m_fX, 0.00078125f);
    EXPECT_FLOAT_EQ(screen->GetValue().m_fY, 0.0013888889f);
    EXPECT_EQ(nearFar->GetValue(), qCVec2(0.5f, 250.0f));
    // Neither the settings nor switching the bloc stop the distortion layers.
    EXPECT_TRUE(bloc.m_pDistortionLayer->m_bActive);
    EXPECT_TRUE(bloc.GetOutputLayer()->m_bActive);

    // A copy shares the layers and parameters; releasing empties the holders.
    qCDistortRenderBloc copy(bloc);
    EXPECT_EQ(copy.m_pDistortionLayer, bloc.m_pDistortionLayer);
    EXPECT_EQ(copy.m_oScreenSizeParam.Get(), bloc.m_oScreenSizeParam.Get());
    // Releasing also takes the parameters out of the layer's set, so from here on they are looked
    // up by name again and the pointers screen and nearFar are no longer read.
    bloc.ReleaseShaderParams();
    EXPECT_EQ(set.FindParam(qCHashId("v2ScreenSize"_qs)), nullptr);
    EXPECT_EQ(set.FindParam(qCHashId("v2NearFar"_qs)), nullptr);
    EXPECT_EQ(bloc.m_oNearFarParam.Get(), nullptr);
    bloc.UpdateView(camera); // empty holders are skipped
}

TEST_F(DistortHeatmapBlocTest, WithoutAMainFamilyNoPassIsRegistered)
{
    qCRenderPipeline bare;
    qCDistortRenderBloc distort;
    // No scene is passed either, and the layers must still be created.
    distort.CreateLayers(m_oView, bare, nullptr);
    qCHeatmapRenderBloc heat;
    heat.BuildChain(m_oView, bare);
    // The pass object exists in both blocs; only its descriptor stays null, as there was no family
    // to register it in.
    EXPECT_EQ(distort.m_pDistortionPass->m_pPassDesc, nullptr);
    EXPECT_EQ(heat.m_pHeatPass->m_pPassDesc, nullptr);
    // Two layers from each bloc: distortion and its post effect, heat data and its display.
    EXPECT_EQ(bare.GetLayers().GetCount(), 4u);
    // TearDown clears only the fixture's pipeline, so this local one is cleared here, while the
    // view is still alive.
    bare.Clear();
}

TEST_F(DistortHeatmapBlocTest, HeatMapAddsDrawsIntoAFloatLayerAndShowsThem)
{
    qCHeatmapRenderBloc bloc;
    bloc.BuildChain(m_oView, m_oPipeline);
    ASSERT_EQ(m_pMain->m_vpPasses.GetCount(), 1u);
    EXPECT_EQ(m_pMain->m_vpPasses[0]->m_uPassId, 0x140CE808u);
    EXPECT_STREQ(m_pMain->m_vpPasses[0]->m_sName.CStr(), "Heat data");

    qCViewRenderLayer* data = bloc.m_pDataLayer;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(m_oPipeline.FindLayer("HeatData_Layer"_qs), data);
    EXPECT_EQ(m_oPipeline.FindLayer("HeatDisplay_Layer"_qs), bloc.GetOutputLayer());
    ASSERT_EQ(data->m_vpPasses.GetCount(), 1u);
    EXPECT_EQ(data->m_vpPasses[0], bloc.m_pHeatPass);
    const qSRenderState& state = bloc.m_pHeatPass->m_oRenderState;
    EXPECT_EQ(state.m_iDepthTest, 1);
    // Without depth writes one heat draw cannot hide another, so overlapping draws all add to the
    // sum.
    EXPECT_FALSE(state.m_bDepthWrite);
    EXPECT_EQ(qCBlendStateTable::GetBlendState(state.m_uBlendState).m_aSlots[0].m_iBlendMode, 2);
    EXPECT_EQ(bloc.m_pHeatPass->m_pLayer, data);
    const qCRenderTarget& target = *data->m_oTarget;
    EXPECT_EQ(target.m_uWidth, 1280u);
    // Sums may pass 1, which a float format can hold and an 8-bit one would cut off.
    EXPECT_EQ(target.m_aColorTextures[0]->m_eFormat, u32(TextureFormat_RGBA16F));
    // Unlike the distortion layer, this one has a depth texture of its own, for BuildChain is
    // given no scene to share with.
    ASSERT_TRUE(target.m_pDepthTexture);
    EXPECT_EQ(target.m_pDepthTexture->m_eFormat, u32(TextureFormat_Depth));
    // Heat starts from nothing: a sky-blue camera clear must not read as heat where nothing drew.
    EXPECT_TRUE(data->m_bUseOwnClearColor);
    EXPECT_EQ(data->m_cClearColorOwn, qCColor(0.0f, 0.0f, 0.0f, 0.0f));

    qCPostFxRenderLayer* display = bloc.GetOutputLayer();
    EXPECT_EQ(display->m_uTargetFormat, u32(TextureFormat_RGBA8));
    EXPECT_TRUE(display->m_bBindInputDepths);
    ASSERT_EQ(display->m_vpInputs.GetCount(), 1u);
    EXPECT_EQ(display->m_vpInputs[0], data);

    // Two separate cameras, so that mixing up the render and the cull side would be caught.
    qCCamera render, cull;
    bloc.SetRenderCamera(&render);
    bloc.SetCullCamera(&cull);
    EXPECT_EQ(data->m_pCamera, &render);
    EXPECT_EQ(data->m_pCullCamera, &cull);

    // Half scale: both targets follow at the next preparation.
    bloc.SetLayerScale(0.5f);
    // The data layer is prepared first because the display takes it as input. The sizes follow as
    // 1280 * 0.5 = 640 and 720 * 0.5 = 360.
    data->PrepareFrame(m_oPipeline, m_oView);
    display->PrepareFrame(m_oPipeline, m_oView);
    EXPECT_EQ(data->m_oTarget->m_uWidth, 640u);
    EXPECT_EQ(display->m_oTarget->m_uHeight, 360u);
}

TEST_F(DistortHeatmapBlocTest, HeatPassRefusesDrawsWhenDisabledOrWithoutAccumulator)
{
    qCHeatmapRenderBloc bloc;
    bloc.BuildChain(m_oView, m_oPipeline);
    qSRenderDraw draw;
    // The recording module has no heat accumulator.
    EXPECT_EQ(bloc.m_pHeatPass->m_pAccumulatorMaterial, nullptr);
    // The bloc has not been disabled yet, so the missing material alone accounts for this null
    // result.
    EXPECT_EQ(bloc.m_pHeatPass->AddDraw(draw, 0), nullptr);

    qCMaterialPtr accumulator = CreateDynamicMaterial();
    // With a material in place, the next refusal can come only from the bloc being disabled.
    bloc.m_pHeatPass->m_pAccumulatorMaterial = accumulator.Get();
    bloc.SetEnabled(false);
    EXPECT_FALSE(bloc.m_pDataLayer->m_bActive);
    EXPECT_FALSE(bloc.GetOutputLayer()->m_bActive);
    EXPECT_EQ(bloc.m_pHeatPass->AddDraw(draw, 0), nullptr);
    // Switching back on has to restore both layers, so disabling leaves nothing behind that needs
    // a rebuild.
    bloc.SetEnabled(true);
    EXPECT_TRUE(bloc.m_pDataLayer->m_bActive);
    EXPECT_TRUE(bloc.GetOutputLayer()->m_bActive);
    bloc.m_pHeatPass->Clear();
}
