// Post-effect layers: input binding, constants, texel size, scaled targets, the variant key, and
// the constants of the down filter, blur and half-size layers; the glow chain.
#include "meta/MetaTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"
#include "render/pipeline/blocs/ShaderReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace
{
// Supplies a 1920 x 1080 view whose target has real colour and depth textures, a pipeline, and
// helpers to make targets and to read back what a layer bound.
class PostFxRenderLayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { m_oView.Init(MakeTarget(1920, 1080)); }
    void TearDown() override { m_oView.Release(); }

    static qCRenderTargetPtr MakeTarget(u32 width, u32 height)
    {
        // The size is written before the textures are created, because the create calls take just
        // a format and have no size argument. Both calls sit between Lock and Unlock.
        qCRenderTargetPtr target = CreateDynamicRenderTarget();
        target->m_uWidth = width;
        target->m_uHeight = height;
        target->Lock();
        target->CreateColorTexture(TextureFormat_RGBA8, 0);
        target->CreateDepthTexture(TextureFormat_Depth);
        target->Unlock();
        return target;
    }
    // Returns null both when the parameter does not exist and when it holds no texture. Tests that
    // must know the parameter was never created ask FindParam directly.
    static const qCTexture* Bound(const qCPostFxRenderLayer& layer, const char* name)
    {
        auto* param = dynamic_cast<qCTextureShaderParam*>(layer.m_oPixelParamSet.FindParam(qCHashId(qCTStringRef<>(name))));
        return param ? param->GetValue().Get() : nullptr;
    }

    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    qCRenderPipeline m_oPipeline;
};
} // namespace

TEST_F(PostFxRenderLayerTest, InputsBindTheirTargetsOrTheExplicitTextures)
{
    auto* first = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    auto* second = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    first->m_oTarget = MakeTarget(64, 32);
    second->m_oTarget = MakeTarget(64, 32);
    // This layer lives on the stack and is never added to the pipeline. Render is called on it
    // directly, so what it binds depends on its own inputs alone.
    qCPostFxRenderLayer layer;
    layer.m_vpInputs.Append(first);
    layer.m_vpInputs.Append(second);
    qCRenderTargetPtr other = MakeTarget(8, 8);
    // An explicit texture replaces the input's output for this slot only. Slot 0 has none and
    // falls back to the first layer's output texture.
    layer.SetInputColorTexture(1, other->m_aColorTextures[0]);
    layer.Render(m_oPipeline, m_oView);
    EXPECT_EQ(Bound(layer, "FxTexture0"), first->GetOutputTexture());
    EXPECT_EQ(Bound(layer, "FxTexture1"), other->m_aColorTextures[0].Get());
    // Two inputs give two texture parameters and no empty third one. Depth parameters are not
    // created until m_bBindInputDepths is set.
    EXPECT_EQ(layer.m_oPixelParamSet.FindParam(qCHashId("FxTexture2"_qs)), nullptr);
    EXPECT_EQ(layer.m_oPixelParamSet.FindParam(qCHashId("FxTextureDepth0"_qs)), nullptr);
    // No target of its own: the texel is the view's.
    const auto* screen = dynamic_cast<qCVec2ShaderParam*>(layer.m_oPixelParamSet.FindParam(qCHashId("ScreenSize"_qs)));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetValue(), qCVec2(1.0f / 1920.0f, 1.0f / 1080.0f));

    layer.m_bBindInputDepths = true;
    layer.SetInputDepthTexture(1, other->m_pDepthTexture);
    // From here the texel comes from the layer's own target: 1 / 100 = 0.01 and 1 / 50 = 0.02.
    layer.m_oTarget = MakeTarget(100, 50);
    layer.Render(m_oPipeline, m_oView);
    EXPECT_EQ(Bound(layer, "FxTextureDepth0"), first->m_oTarget->m_pDepthTexture.Get());
    EXPECT_EQ(Bound(layer, "FxTextureDepth1"), other->m_pDepthTexture.Get());
    // The pointer was fetched before the second Render, so this also shows that the parameter is
    // updated in place and not replaced.
    EXPECT_EQ(screen->GetValue(), qCVec2(0.01f, 0.02f));
}

// A skipped layer clears and draws nothing, and the skip lasts one frame; constants keep the count
// of their first frame (more are dropped, not written past the array).
TEST_F(PostFxRenderLayerTest, SkippedLayersAndConstantCounts)
{
    qCPostFxRenderLayer layer;
    layer.m_oRenderState.m_bSkipDraw = true;
    layer.m_av4PixelConstants.Resize(2);
    layer.Render(m_oPipeline, m_oView);
    // Render clears the flag itself, so a caller that wants to skip several frames must set it
    // before each one.
    EXPECT_FALSE(layer.m_oRenderState.m_bSkipDraw);
    // The skipped call leaves before the constant parameter is made, so the capacity is fixed by
    // the first call that really draws.
    EXPECT_EQ(layer.m_pPixelParamsParam, nullptr);

    layer.Render(m_oPipeline, m_oView);
    ASSERT_NE(layer.m_pPixelParamsParam, nullptr);
    EXPECT_EQ(layer.m_pPixelParamsParam->GetCapacity(), 2u);
    // Growing to five after the first drawn frame does not grow the parameter: its capacity stays
    // 2, so vectors 2 to 4 are dropped while vector 1 still updates.
    layer.m_av4PixelConstants.Resize(5);
    layer.m_av4PixelConstants[1] = qCVec4(1.0f, 2.0f, 3.0f, 4.0f);
    layer.Render(m_oPipeline, m_oView);
    EXPECT_EQ(layer.m_pPixelParamsParam->GetCount(), 2u);
    EXPECT_EQ(*layer.m_pPixelParamsParam->GetAt(1), qCVec4(1.0f, 2.0f, 3.0f, 4.0f));
    // No vertex constants were given, so no parameter is made for them.
    EXPECT_EQ(layer.m_pVertexParamsParam, nullptr);
}

TEST_F(PostFxRenderLayerTest, ScaledTargetsAndTheVariantKey)
{
    // An odd width shows the rounding: 1919 x 0.5 = 959.5 becomes 959.
    m_oView.m_pTarget->m_uWidth = 1919;
    qCPostFxRenderLayer layer;
    // Set before the setup call, which creates the target's colour texture in this format.
    layer.m_uTargetFormat = TextureFormat_RGBA16F;
    SetupScaledPostFx(layer, m_oView, 0.5f, MakeShaderRef("DirectCopy.px.ot"));
    ASSERT_TRUE(layer.m_oTarget);
    EXPECT_EQ(layer.m_oTarget->m_uWidth, 959u);
    EXPECT_EQ(layer.m_oTarget->m_uHeight, 540u);
    // The stored scale is the ratio actually reached, 959 / 1919, and not the 0.5 asked for, so it
    // agrees with the rounded target.
    EXPECT_EQ(layer.m_fSizeScale, 959.0f / 1919.0f);
    EXPECT_FALSE(layer.m_bRoundUpSize);
    ASSERT_NE(layer.GetOutputTexture(), nullptr);
    EXPECT_EQ(layer.GetOutputTexture()->m_eFormat, u32(TextureFormat_RGBA16F));
    EXPECT_FALSE(layer.m_oTarget->m_pDepthTexture);
    ASSERT_TRUE(layer.m_oMaterial);

    layer.m_uVariantFlags = 0x13;
    // Quality is read from the engine, so the expected key holds under whatever setting the tests
    // run with. Its three bits land in bits 4 to 6 of the key, and the 0x1A3 part starts at bit
    // 15.
    const u64 quality = GetEngineShadowQuality() & 7u;
    EXPECT_EQ(layer.GetVariantKey(), ((u64(0x1A3) << 11) | quality) << 4);
}

TEST(PostFxConstantsTest, BlurWeightsAndAspectFactors)
{
    struct qSCase
    {
        u32 m_uViewW, m_uViewH;
        bool m_bVertical;
        f32 m_fAspect;
    };
    // For a wide view the horizontal offsets stretch by width / height and the vertical ones
    // shrink by height / width. For the tall view the horizontal factor is 1, not 9 / 16. A zero
    // width gives factor 0, so all vertical offsets collapse to zero and nothing is divided by it.
    const qSCase cases[] = {{1920, 1080, false, 16.0f / 9.0f},
                            {1920, 1080, true, 9.0f / 16.0f},
                            {1080, 1920, false, 1.0f},
                            {1080, 1920, true, 16.0f / 9.0f},
                            {0, 1080, true, 0.0f}};
    for (const qSCase& c : cases)
    {
        qCTVector<qCVec4> taps;
        qCHorizontalBlurPostFx::ComputeTaps(qCUInt2(c.m_uViewW, c.m_uViewH), qCUInt2(480, 270), 1.0f, 1.0f,
                                            c.m_bVertical, taps);
        ASSERT_EQ(taps.GetCount(), 9u);
        // The step is one texel of the 480 x 270 target along the blur's axis. The view size
        // enters through the aspect factor alone.
        const f32 texel = c.m_bVertical ? 1.0f / 270.0f : 1.0f / 480.0f;
        f32 sum = 0.0f;
        for (u32 i = 0; i < 9; ++i)
        {
            sum += taps[i].m_fY;
            // Tap 4 is the centre. In the first case tap 0 lies at 1 / 480 x -4 x 16 / 9, about
            // -0.0148.
            EXPECT_NEAR(taps[i].m_fX, texel * (f32(i) - 4.0f) * c.m_fAspect, 1e-6f) << i;
            EXPECT_FLOAT_EQ(taps[i].m_fY, taps[8 - i].m_fY);
            EXPECT_LE(taps[i].m_fY, taps[4].m_fY);
        }
        // The weights add up to 1, so blurring keeps the overall brightness.
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
    qCTVector<qCVec4> brighter;
    // The third argument scales the total weight: 2 makes the nine weights add up to 2. It leaves
    // the kernel normalised before scaling.
    qCHorizontalBlurPostFx::ComputeTaps(qCUInt2(64, 64), qCUInt2(64, 64), 2.0f, 1.0f, false, brighter);
    f32 sum = 0.0f;
    for (const qCVec4& tap : brighter)
        sum += tap.m_fY;
    EXPECT_NEAR(sum, 2.0f, 1e-6f);
}

TEST(PostFxConstantsTest, DownFilterOffsetsSpanFourSourceTexels)
{
    qCTVector<qCVec4> offsets;
    qCDownFilterPostFx::ComputeOffsets(100, 50, offsets);
    ASSERT_EQ(offsets.GetCount(), 16u);
    // Column-major: vector 4c + r is column c, row r, both from -2.5 to +0.5 source texels.
    const f32 taps[][3] = {{0, -2.5f, -2.5f}, {15, 0.5f, 0.5f}, {4, -1.5f, -2.5f}, {3, -2.5f, 0.5f}};
    // Each row holds the vector's index, stored as a float, then its x and y in source texels. The
    // source is four times the 100 x 50 target, hence 400 and 200: vector 4 is column 1, row 0, at
    // -1.5 / 400 and -2.5 / 200.
    for (const auto& c : taps)
    {
        EXPECT_FLOAT_EQ(offsets[u32(c[0])].m_fX, c[1] / 400.0f) << c[0];
        EXPECT_FLOAT_EQ(offsets[u32(c[0])].m_fY, c[2] / 200.0f) << c[0];
    }
}

TEST_F(PostFxRenderLayerTest, HalfSizeWritesItsFourConstants)
{
    auto* input = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    input->m_oTarget = MakeTarget(200, 100);
    qCHalfSize half;
    // Render reads the sizes of both the target and the input, so both are set before it is
    // called.
    half.m_oTarget = MakeTarget(100, 50);
    half.m_vpInputs.Append(input);
    half.Render(m_oPipeline, m_oView);
    ASSERT_EQ(half.m_av4VertexConstants.GetCount(), 9u);
    // Half a texel of the 200 x 100 input: 0.5 / 200 = 1 / 400 and 0.5 / 100 = 1 / 200.
    EXPECT_EQ(half.m_av4VertexConstants[0], qCVec4(1.0f / 400.0f, 1.0f / 200.0f, 0.0f, 0.0f));
    EXPECT_EQ(half.m_av4VertexConstants[1], qCVec4(100.0f, 50.0f, 0.0f, 0.0f));
    EXPECT_EQ(half.m_av4VertexConstants[2], qCVec4(200.0f, 100.0f, 0.0f, 0.0f));
    EXPECT_EQ(half.m_av4VertexConstants[3], qCVec4(0.25f, 0.25f, 0.0f, 0.0f));
    ASSERT_NE(half.m_pVertexParamsParam, nullptr);
    // All nine vectors reach the vertex parameter, not just the leading four checked above.
    EXPECT_EQ(half.m_pVertexParamsParam->GetCount(), 9u);
}

TEST_F(PostFxRenderLayerTest, GlowChainFollowsTheSceneLayer)
{
    // With no layer in the pipeline there is nothing to follow, so the call adds nothing.
    AddGlowChain(m_oPipeline, m_oView);
    EXPECT_TRUE(m_oPipeline.GetLayers().IsEmpty());

    qIRenderLayer* scene = m_oPipeline.AddLayer(new qCDependantRenderLayer);
    scene->SetName("scene"_qs);
    // Switched on by hand, so that finding it off afterwards can be put down to AddGlowChain.
    scene->m_bEnabled = true;
    AddGlowChain(m_oPipeline, m_oView);
    const char* names[] = {"scene",             "DownFilterFx",    "DownFilterFx", "HorizontalBlurFx1",
                           "VerticalBlurFx1",   "HorizontalBlurFx2", "VerticalBlurFx2", "CombineFx"};
    const qCTVector<qIRenderLayer*>& layers = m_oPipeline.GetLayers();
    ASSERT_EQ(layers.GetCount(), std::size(names));
    for (u32 i = 0; i < layers.GetCount(); ++i)
        EXPECT_STREQ(layers[i]->GetName().CStr(), names[i]);
    // The scene layer loses its enabled flag and gets its own full-size target with depth, because
    // its image is now an input of the glow. The combine takes over writing to the view's target.
    EXPECT_FALSE(scene->m_bEnabled);
    ASSERT_TRUE(scene->m_oTarget);
    EXPECT_EQ(scene->m_oTarget->m_uWidth, 1920u);
    EXPECT_TRUE(scene->m_oTarget->m_pDepthTexture);
    EXPECT_NE(dynamic_cast<qCDownFilterPostFx*>(layers[1]), nullptr);
    EXPECT_NE(dynamic_cast<qCVerticalBlurPostFx*>(layers[6]), nullptr);
    for (u32 i = 1; i < 7; ++i)
    {
        // The six filter layers run at a quarter of the view's width, 1920 / 4 = 480, and each
        // reads the layer just before it. Inserting a layer between them would break this link.
        EXPECT_EQ(layers[i]->m_oTarget->m_uWidth, 480u);
        EXPECT_EQ(static_cast<qCDependantRenderLayer*>(layers[i])->m_vpInputs[0], layers[i - 1]);
    }
    auto* combine = static_cast<qCPostFxRenderLayer*>(layers[7]);
    EXPECT_EQ(combine->m_oTarget.Get(), m_oView.m_pTarget.Get());
    EXPECT_TRUE(combine->m_bEnabled);
    ASSERT_EQ(combine->m_vpInputs.GetCount(), 2u);
    EXPECT_EQ(combine->m_vpInputs[0], scene);
    EXPECT_EQ(combine->m_vpInputs[1], layers[6]);
    // Seven added layers draw five different shaders, because both horizontal blurs share one and
    // both vertical blurs share another.
    EXPECT_EQ(ExpectShadersOfGlobalReferences(m_oPipeline),
              (std::set<std::string>{"DownFilterFx.px.ot", "BrightPassFx.px.ot", "HorizontalBlurFx.px.ot",
                                     "VerticalBlurFx.px.ot", "CombineFx.px.ot"}));
}

// The abstract pass is a render pass whose draw each kind must give.
static_assert(std::is_base_of_v<qCRenderPass, qCPostFxRenderPass>);
static_assert(std::is_abstract_v<qCPostFxRenderPass>);
