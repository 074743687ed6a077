// The blocs' parameters: SSAO kernel and noise, SSGI ray directions, blur kernel and matrices,
// bloom levels and kernels, depth-of-field planes, fog holders and colour tables.
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/RenderSettings.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/SsgiRenderBloc.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/blocs/DofRenderBloc.h"
#include "render/pipeline/blocs/FogSettings.h"
#include "render/pipeline/blocs/ShaderReferenceTestSupport.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Supplies a view of 1920 x 1080, a scene layer named "Forward" that the blocs take as input, and
// a dynamic texture used as the scene depth.
class RenderBlocsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oView.Init(CreateDynamicRenderTarget());
        // Must follow Init, since Resize writes through the view's target, and come before the
        // scene layer is set up, since that layer takes its size from the view.
        Resize(1920, 1080);
        m_pScene = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
        m_pScene->SetName("Forward"_qs);
        SetupScaledPostFx(*m_pScene, m_oView, 1.0f, MakeShaderRef("DirectCopy.px.ot"));
        GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, m_oDepth);
    }
    void TearDown() override
    {
        m_oDepth.Release();
        m_oView.Release();
    }
    // Writes only the two size fields of the view's target. Layers that were already built keep
    // their own targets, so a test must call this before building the bloc it is meant to affect.
    void Resize(u32 width, u32 height)
    {
        m_oView.m_pTarget->m_uWidth = width;
        m_oView.m_pTarget->m_uHeight = height;
    }
    template <class T>
    static T Value(const qCPostFxRenderLayer* layer, const char* name)
    {
        // The cast needs the exact value type: asking for f32 where the parameter holds i32 counts
        // as not found. That records a failure but lets the test go on with a default value.
        auto* param = dynamic_cast<qCTShaderParam<T>*>(layer->m_oPixelParamSet.FindParam(qCHashId(qCTStringRef<>(name))));
        EXPECT_NE(param, nullptr) << name;
        return param ? param->GetValue() : T();
    }

    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    qCRenderPipeline m_oPipeline;
    qCPostFxRenderLayer* m_pScene = nullptr;
    qCTexturePtr m_oDepth;
};

// Compares each component on its own with an absolute tolerance.
void ExpectNear(const qCVec3& v, f32 x, f32 y, f32 z, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(v.m_fX, x, tolerance);
    EXPECT_NEAR(v.m_fY, y, tolerance);
    EXPECT_NEAR(v.m_fZ, z, tolerance);
}
} // namespace

// The generator's first draws after seeding are 7719 and 21238.
TEST(SsaoKernelTest, SeedZeroGivesTheKnownSamplesAndNoise)
{
    qCTVector<qCVec3> kernel;
    // 0.5235988 is 30 degrees in radians. The seed fixes the sequence, so the exact first sample
    // can be checked.
    qCSsaoRenderBloc::ComputeKernel(0, 32, 0.5235988f, kernel);
    ASSERT_EQ(kernel.GetCount(), 32u);
    ExpectNear(kernel[0], -0.030408f, -0.002764f, 0.095225f);
    EXPECT_NEAR(std::sqrt(kernel[0].GetSquaredNorm()), 0.1f, 1e-5f);
    // The bound is 0.1 x sin(30 degrees) = 0.05. Each sample stays at least that far above the z =
    // 0 plane, so none lies in the surface it is tested against.
    for (const qCVec3& sample : kernel)
        EXPECT_GE(sample.m_fZ, 0.1f * std::sin(0.5235988f) - 1e-6f);

    // Room for sixteen texels of four bytes. That is the 4 x 4 tile that the noise scale of the
    // next test assumes.
    u8 texels[64];
    qCSsaoRenderBloc::ComputeNoise(0, texels);
    EXPECT_EQ(texels[0], 16);
    EXPECT_EQ(texels[1], 189);
    EXPECT_EQ(texels[2], 127);
    EXPECT_EQ(texels[3], 255);
}

TEST_F(RenderBlocsTest, SsaoLayersParametersAndCaps)
{
    qSSsaoBlocDesc desc(m_oDepth);
    desc.m_fScale = 0.5f;
    qCSsaoRenderBloc bloc;
    bloc.CreateLayers(m_oView, m_oPipeline, m_pScene, desc);
    ASSERT_NE(bloc.m_pAoLayer, nullptr);
    EXPECT_STREQ(bloc.m_pAoLayer->GetName().CStr(), "Ssao PostFx");
    EXPECT_STREQ(bloc.m_pBlurLayer->GetName().CStr(), "Ssao Blur PostFx");
    EXPECT_EQ(bloc.GetOutputLayer(), bloc.m_pBlurLayer);
    // The blur reads the raw occlusion as its input 0, while slot 1 is overridden with the scene
    // depth texture.
    EXPECT_EQ(bloc.m_pBlurLayer->m_vpInputs[0], bloc.m_pAoLayer);
    EXPECT_EQ(bloc.m_pBlurLayer->m_vInputColorTextures[1].Get(), m_oDepth.Get());
    // A skipped layer clears its target to this colour, so with the bloc off later passes read
    // white from it.
    EXPECT_EQ(bloc.m_pAoLayer->m_cLayerClearColor, qCColor::White);
    // Comes after CreateLayers, because the parameters are added to the parameter sets of the
    // layers made there.
    bloc.CreateShaderParams();
    EXPECT_EQ(bloc.m_uTargetWidth, 960u);
    // The noise tile is 4 texels wide and repeats over the target: 960 / 4 = 240 and 540 / 4 =
    // 135.
    EXPECT_EQ(Value<qCVec2>(bloc.m_pAoLayer, "v2NoiseScale"), qCVec2(240.0f, 135.0f));
    EXPECT_EQ(Value<i32>(bloc.m_pAoLayer, "iKernelCount"), 32);

    // A request above 32 is cut to 32, the size of the kernel array.
    bloc.GenerateKernel(0, 40, 0.5f);
    EXPECT_EQ(Value<i32>(bloc.m_pAoLayer, "iKernelCount"), 32);
    bloc.GenerateKernel(0, 8, 0.5f);
    EXPECT_EQ(Value<i32>(bloc.m_pAoLayer, "iKernelCount"), 8);
    // With 8 samples the array parameter still holds 32 entries. The count parameter alone tells
    // the shader how many to use.
    EXPECT_EQ(bloc.m_pKernelParam->GetCount(), 32u);
    // A negative request becomes zero samples and does not reach the shader as a negative loop
    // count.
    bloc.GenerateKernel(0, -3, 0.5f);
    EXPECT_EQ(Value<i32>(bloc.m_pAoLayer, "iKernelCount"), 0);

    // Inactive settings switch the bloc off; the layers only clear.
    qCSsaoRenderBlocSettings settings;
    settings.m_fRadius = 2.0f;
    settings.m_fBlurRadius = 4.0f;
    settings.SetActive(false);
    bloc.ApplySettings(&settings);
    EXPECT_FALSE(bloc.m_bEnabled);
    EXPECT_FALSE(bloc.m_pAoLayer->m_bActive);
    EXPECT_FALSE(bloc.m_pBlurLayer->m_bActive);
    // Values are written even while the settings are inactive, so switching the bloc back on does
    // not start from stale radii.
    EXPECT_EQ(Value<f32>(bloc.m_pAoLayer, "fRadius"), 2.0f);
    EXPECT_EQ(Value<f32>(bloc.m_pBlurLayer, "fRadius"), 4.0f);
    // The output layer stays the same when the bloc is off, so layers that read it need no
    // rewiring.
    EXPECT_EQ(bloc.GetOutputLayer(), bloc.m_pBlurLayer);

    // The occlusion target shrinks: the noise follows on the next view update.
    settings.SetActive(true);
    bloc.ApplySettings(&settings);
    EXPECT_TRUE(bloc.m_bEnabled);
    bloc.m_pAoLayer->m_oTarget->m_uWidth = 640;
    bloc.m_pAoLayer->m_oTarget->m_uHeight = 360;
    qCCamera camera;
    camera.m_fFov = 90.0f;
    // UpdateView looks at the target's present size, now 640 x 360, and derives the scale again:
    // 640 / 4 = 160 and 360 / 4 = 90.
    bloc.UpdateView(camera);
    EXPECT_EQ(Value<qCVec2>(bloc.m_pAoLayer, "v2NoiseScale"), qCVec2(160.0f, 90.0f));
    // The shader gets the tangent of half the field of view: tan(45 degrees) = 1.
    EXPECT_NEAR(Value<f32>(bloc.m_pAoLayer, "fTanHalfFov"), 1.0f, 1e-6f);
    EXPECT_EQ(Value<qCVec2>(bloc.m_pBlurLayer, "v2NearFar"), qCVec2(0.1f, 5000.0f));
    const qCMatrix4 view = Value<qCMatrix4>(bloc.m_pAoLayer, "mView");
    EXPECT_EQ(view.m_af[3][0], 0.0f);
    EXPECT_EQ(view.m_af[3][2], 0.0f);

    // The occlusion pass draws over what its target held: only a skipped layer clears.
    m_oModule.Get().m_iClears = 0;
    bloc.m_pAoLayer->Render(m_oPipeline, m_oView);
    EXPECT_EQ(m_oModule.Get().m_iClears, 0);
    bloc.m_pAoLayer->m_bActive = false;
    bloc.m_pAoLayer->Render(m_oPipeline, m_oView);
    EXPECT_EQ(m_oModule.Get().m_iClears, 1);
    // Switched back on after the clear was counted, so the layer is left as the settings had it.
    bloc.m_pAoLayer->m_bActive = true;

    // Takes the parameters out of the layers' sets and lets go of the bloc's own references and
    // the noise texture. The layers themselves remain and can still be asked.
    bloc.ReleaseShaderParams();
    EXPECT_EQ(bloc.m_pAoLayer->m_oPixelParamSet.FindParam(qCHashId("mView"_qs)), nullptr);
    EXPECT_EQ(bloc.m_oViewParam.Get(), nullptr);
    EXPECT_FALSE(bloc.m_oNoiseTexture);
}

TEST(SsgiRayTest, DirectionsLieOnTheSpiralInReverseOrder)
{
    qCTVector<qCVec3> one;
    qCSsgiRenderBloc::ComputeRayDirections(1, one);
    ASSERT_EQ(one.GetCount(), 1u);
    // With one ray the height is the middle of the range 0 to 1, so z = 0.5 and the rest of the
    // unit length, sqrt(0.75) = 0.8660, goes to y.
    ExpectNear(one[0], 0.0f, 0.8660254f, 0.5f);
    qCTVector<qCVec3> two;
    qCSsgiRenderBloc::ComputeRayDirections(2, two);
    ASSERT_EQ(two.GetCount(), 2u);
    // With two rays the heights are 0.25 and 0.75. Element 1 is the spiral's start at angle zero,
    // and element 0 is one golden angle, about 137.5 degrees, further on: its radius is sqrt(1 -
    // 0.0625) = 0.9682, and 0.9682 x sin(137.5 degrees) gives 0.654.
    ExpectNear(two[0], 0.65404f, -0.71395f, 0.25f, 1e-4f);
    ExpectNear(two[1], 0.0f, 0.66144f, 0.75f, 1e-4f);
}

TEST_F(RenderBlocsTest, SsgiKernelsCachesAndMatrices)
{
    qSSsgiBlocDesc desc;
    desc.SetStandardShaders();
    qCSsgiRenderBloc bloc;
    bloc.CreateLayers(m_oView, m_oPipeline, m_pScene, desc);
    // Gives starting values before settings arrive: the horizontal blur begins with 6 taps, and
    // the first ApplySettings makes it 7.
    bloc.CreateShaderParams();
    EXPECT_EQ(Value<i32>(bloc.m_pHBlurLayer, "uBlurKernelCount"), 6);
    // The ray pass runs at half the view, 960 x 540, and its noise tile is 128 texels wide, so the
    // scale is 7.5 by about 4.2 and the tile is cut off at the far edges.
    EXPECT_EQ(Value<qCVec2>(bloc.m_pRayLayer, "v2NoiseScale"), qCVec2(960.0f / 128.0f, 540.0f / 128.0f));

    qCSsgiRenderBlocSettings settings;
    bloc.ApplySettings(&settings);
    // The first apply changes the kernel and marks it dirty. Applying equal settings again must
    // clear the mark, so that an unchanged kernel is not rebuilt each frame.
    EXPECT_TRUE(bloc.m_bBlurDirty);
    EXPECT_EQ(Value<i32>(bloc.m_pVBlurLayer, "uBlurKernelCount"), 7);
    ASSERT_NE(bloc.m_pHBlurWeights, nullptr);
    // 0.0664904 is 1 / (6 x sqrt(2 x pi)), the centre value of a Gaussian with standard deviation
    // 6.
    EXPECT_NEAR(*bloc.m_pHBlurWeights->GetAt(0), 0.0664904f, 1e-6f);
    // The offsets rise by one texel per tap, so the seventh entry is 6.
    EXPECT_EQ(*bloc.m_pVBlurOffsets->GetAt(6), 6.0f);
    bloc.ApplySettings(&settings);
    EXPECT_FALSE(bloc.m_bBlurDirty);

    struct qSCase
    {
        i32 m_iRequested, m_iTaps;
    };
    // Large requests stop at 15 taps. Zero still leaves one tap, while a negative request leaves
    // none.
    for (const qSCase& c : {qSCase{20, 15}, qSCase{0, 1}, qSCase{-4, 0}})
    {
        settings.m_iBlurKernelCount = c.m_iRequested;
        bloc.ApplySettings(&settings);
        EXPECT_EQ(Value<i32>(bloc.m_pHBlurLayer, "uBlurKernelCount"), c.m_iTaps) << c.m_iRequested;
    }
    // Rays have their own limit: 12 requested gives 8.
    settings.m_iRayCount = 12;
    bloc.ApplySettings(&settings);
    EXPECT_EQ(Value<i32>(bloc.m_pRayLayer, "iKernelCount"), 8);

    // Fog shortens only the projection of the ray pass.
    qCCamera camera;
    // The fog end of 400 is well inside the far plane of 5000, so a projection shortened by fog is
    // clearly different from the plain one.
    camera.m_oFog.m_bEnabled = true;
    camera.m_oFog.m_fEnd = 400.0f;
    bloc.UpdateView(camera);
    const qCMatrix4 first = Value<qCMatrix4>(bloc.m_pRayLayer, "mInvViewProj");
    // On the first update there is no earlier frame, so the temporal pass gets the identity.
    EXPECT_EQ(Value<qCMatrix4>(bloc.m_pTemporalLayer, "mPreviousInvViewProj"), qCMatrix4::Identity);
    // The near and far values passed to the shaders stay those of the camera and ignore the fog's
    // end.
    EXPECT_EQ(Value<qCVec2>(bloc.m_pHistoryLayer, "v2NearFar"), qCVec2(0.1f, 5000.0f));
    qCMatrix4 fogProjection, view, expected;
    camera.GetProjMatrix(qCUInt2(960, 540), fogProjection, true);
    camera.GetViewMatrix(view);
    // The view is applied first and the projection second. The last argument of GetProjMatrix
    // above asks for the projection shortened by fog.
    expected.SetProduct(fogProjection, view);
    EXPECT_EQ(Value<qCMatrix4>(bloc.m_pRayLayer, "mViewProj"), expected);
    qCMatrix4 clipToWorld;
    // The inverse is compared with the camera's own, requested without the fog flag. With fog on,
    // mInvViewProj is therefore not the inverse of mViewProj.
    camera.GetInvViewProjMatrix(qCUInt2(960, 540), clipToWorld);
    EXPECT_EQ(first, clipToWorld);
    // Moving the eye makes the second frame's matrix differ from the first, so passing the current
    // matrix as the previous one would be noticed.
    camera.m_v3Eye = qCVec3(3.0f, 4.0f, 5.0f);
    bloc.UpdateView(camera);
    // Each UpdateView hands the matrix of the call before to the temporal pass. Calling it twice
    // in one frame would lose the real previous frame.
    EXPECT_EQ(Value<qCMatrix4>(bloc.m_pTemporalLayer, "mPreviousInvViewProj"), first);
    EXPECT_EQ(Value<qCVec4>(bloc.m_pVBlurLayer, "v4ScreenSizeInfo"), qCVec4(960.0f, 540.0f, 1.0f / 960.0f, 1.0f / 540.0f));

    bloc.ReleaseShaderParams();
    EXPECT_EQ(bloc.m_pRayLayer->m_oPixelParamSet.FindParam(qCHashId("av3Kernel"_qs)), nullptr);
    EXPECT_EQ(bloc.m_pHBlurWeights, nullptr);
}

TEST(BloomKernelTest, PairedTapsOfThreeAndTheLevelSequence)
{
    qCTVector<f32> weights, offsets;
    // Neighbouring taps are merged into one sample placed between them. The numbers fit a Gaussian
    // of deviation 0.5: taps 1 and 2 weigh 0.1080 and 0.0003, which makes 0.1082 at their weighted
    // mean, 1.0025.
    ComputeBloomKernel(3, weights, offsets);
    ASSERT_EQ(weights.GetCount(), 2u);
    EXPECT_NEAR(weights[0], 0.7979f, 1e-4f);
    EXPECT_NEAR(weights[1], 0.1082f, 1e-4f);
    EXPECT_NEAR(offsets[1], 1.0025f, 1e-4f);
    // The same vectors are passed again and end with 3 and then 5 entries, so the function
    // replaces their contents and does not append. n taps give (n + 1) / 2 entries.
    ComputeBloomKernel(5, weights, offsets);
    EXPECT_EQ(weights.GetCount(), 3u);
    ComputeBloomKernel(9, weights, offsets);
    EXPECT_EQ(weights.GetCount(), 5u);
}

TEST_F(RenderBlocsTest, BloomChainLevelsWeightsAndSwitching)
{
    qCBloomRenderBloc bloc;
    // Scale and level limit are read during the build, so they are set first.
    bloc.m_fScale = 0.5f;
    bloc.m_uMaxLevels = 3;
    qCPostFxRenderLayer* output = bloc.BuildChain(m_oPipeline, m_pScene,
                                                  MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_16bBloomBrightPass.px.ot"),
                                                  m_oView, TextureFormat_RGBA16F, false);
    ASSERT_EQ(bloc.m_uLevelCount, 3u);
    // No final combine was requested, so the last level's combine is the output.
    ASSERT_EQ(output, bloc.m_apCombineLayers[2]);
    // Here the sizes do come from the view: 1920 x 0.5 = 960, halved for each further level.
    const u32 sizes[3][2] = {{960, 540}, {480, 270}, {240, 135}};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(bloc.m_apDownSampleLayers[i]->m_oTarget->m_uWidth, sizes[i][0]);
        EXPECT_EQ(bloc.m_apHorizontalBlurLayers[i]->m_oTarget->m_uHeight, sizes[i][1]);
    }
    EXPECT_STREQ(bloc.m_apDownSampleLayers[0]->GetName().CStr(), "Ib/NormalizeSize_0");
    EXPECT_STREQ(bloc.m_apDownSampleLayers[2]->GetName().CStr(), "Ib/DownSample16_2");
    EXPECT_STREQ(bloc.m_apHorizontalBlurLayers[1]->GetName().CStr(), "glowHBlur1");
    // As in the infinite blur, the combines stay at the size of level 0.
    EXPECT_EQ(bloc.m_apCombineLayers[1]->m_oTarget->m_uWidth, 960u);
    // The built weight is (i + 1) cubed x 0.2: 8 x 0.2 = 1.6 for level 1 and 27 x 0.2 = 5.4 for
    // level 2.
    EXPECT_EQ(bloc.m_apPassWeightParams[1]->GetValue(), 1.6f);
    EXPECT_NEAR(bloc.m_apPassWeightParams[2]->GetValue(), 5.4f, 1e-5f);
    // Level 0's blur reads the last down-sample too; the last level only its own.
    EXPECT_EQ(bloc.m_apHorizontalBlurLayers[0]->m_vpInputs.GetCount(), 2u);
    EXPECT_EQ(bloc.m_apHorizontalBlurLayers[2]->m_vpInputs.GetCount(), 1u);

    bloc.InitParams();
    // Two taps at first (one paired tap), then 3 and 5; default settings ask for 2, made odd: 3, 5, 9.
    EXPECT_EQ(Value<i32>(bloc.m_apHorizontalBlurLayers[0], "uBlurKernelCount"), 1);
    EXPECT_EQ(Value<i32>(bloc.m_apHorizontalBlurLayers[2], "uBlurKernelCount"), 3);
    qCBloomRenderBlocSettings defaults;
    bloc.ApplySettings(&defaults);
    struct qSCase
    {
        u32 m_uLevel;
        i32 m_iPaired;
    };
    // The tap counts 3, 5 and 9 become 2, 3 and 5 paired taps, so smaller levels blur with wider
    // kernels.
    for (const qSCase& c : {qSCase{0, 2}, qSCase{1, 3}, qSCase{2, 5}})
        EXPECT_EQ(Value<i32>(bloc.m_apVerticalBlurLayers[c.m_uLevel], "uBlurKernelCount"), c.m_iPaired);
    EXPECT_EQ(Value<qCVec2>(bloc.m_apVerticalBlurLayers[0], "v2Direction"), qCVec2(0.0f, 1.0f));
    bloc.UpdateScreenSizeInfo();
    // Level 2's own target is 240 x 135, yet its blur is given the texel of 960 x 540, the size of
    // level 0 and of the output.
    EXPECT_EQ(Value<qCVec2>(bloc.m_apHorizontalBlurLayers[2], "v2ScreenSizeInfo"), qCVec2(1.0f / 960.0f, 1.0f / 540.0f));

    qCBloomRenderBlocSettings settings;
    settings.m_fThreshold = 0.5f;
    settings.m_uTapCount = 400;
    bloc.ApplySettings(&settings);
    // The settings replace the built 1.6 with a flat 1.
    EXPECT_EQ(bloc.m_apPassWeightParams[1]->GetValue(), 1.0f);
    EXPECT_EQ(bloc.m_pThresholdParam->GetValue(), 0.5f);
    // 401 taps would pair into more than the arrays hold: they stop at 128.
    EXPECT_EQ(Value<i32>(bloc.m_apHorizontalBlurLayers[0], "uBlurKernelCount"), 128);

    settings.SetActive(false);
    bloc.ApplySettings(&settings);
    // Inactive settings stop the down-sample layers of all three levels and the last combine too,
    // and active ones bring the layers back without a new build.
    for (u32 i = 0; i < 3; ++i)
        EXPECT_FALSE(bloc.m_apDownSampleLayers[i]->m_bActive);
    EXPECT_FALSE(bloc.m_apCombineLayers[2]->m_bActive);
    settings.SetActive(true);
    bloc.ApplySettings(&settings);
    EXPECT_TRUE(bloc.m_apVerticalBlurLayers[1]->m_bActive);

    // Removes the blur parameters from the layers' sets. The layers stay in the pipeline.
    bloc.ReleaseParams();
    EXPECT_EQ(bloc.m_apHorizontalBlurLayers[0]->m_oPixelParamSet.FindParam(qCHashId("avBlurWeights"_qs)), nullptr);
}

TEST_F(RenderBlocsTest, BloomScaleFollowsTheOutputAndTheLevels)
{
    qCBloomRenderBloc bloc;
    bloc.m_fScale = 0.5f;
    bloc.BuildChain(m_oPipeline, m_pScene, MakeShaderRef("x.px.ot"), m_oView, TextureFormat_RGBA16F, false);
    ASSERT_EQ(bloc.m_uLevelCount, 3u);
    // Remembered before the call, because this combine is expected to come through SetScale
    // untouched.
    const f32 combine1 = bloc.m_apCombineLayers[1]->m_fSizeScale;
    bloc.SetScale(0.8f);
    // 0.8 x 0.5 = 0.4 for the output and for level 0. The blurs of levels 1 and 2 halve that to
    // 0.2 and 0.1.
    EXPECT_FLOAT_EQ(bloc.m_apCombineLayers[2]->m_fSizeScale, 0.4f);
    // A combine that is not the output keeps its scale.
    EXPECT_EQ(bloc.m_apCombineLayers[1]->m_fSizeScale, combine1);
    EXPECT_FLOAT_EQ(bloc.m_apDownSampleLayers[0]->m_fSizeScale, 0.4f);
    EXPECT_FLOAT_EQ(bloc.m_apHorizontalBlurLayers[1]->m_fSizeScale, 0.2f);
    EXPECT_FLOAT_EQ(bloc.m_apVerticalBlurLayers[2]->m_fSizeScale, 0.1f);
}

TEST_F(RenderBlocsTest, BloomNeedsFourPixelsAtItsScale)
{
    // 7 x 0.5 = 3.5 is under four pixels, and the narrow side decides even though the height would
    // give 50. Without a final combine the build then returns null, so callers must test the
    // result.
    Resize(7, 100);
    qCBloomRenderBloc bloc;
    bloc.m_fScale = 0.5f;
    EXPECT_EQ(bloc.BuildChain(m_oPipeline, m_pScene, MakeShaderRef("x.px.ot"), m_oView, TextureFormat_RGBA16F, false),
              nullptr);
    EXPECT_EQ(bloc.m_uLevelCount, 0u);
}

TEST_F(RenderBlocsTest, Dof2PlanesNormalisersAndScreenSizes)
{
    qCDof2RenderBloc bloc;
    bloc.BuildLayers(m_oView, m_oPipeline, m_pScene, m_oDepth, TextureFormat_RGBA12);
    const char* names[] = {"Dof-InfoPass", "Dof-Depth", "Dof-MaskPass", "Dof Post Fx", "DoF composite"};
    const qCTVector<qIRenderLayer*>& layers = m_oPipeline.GetLayers();
    // The scene layer comes first and the five layers of the bloc follow, hence the i + 1 below.
    ASSERT_EQ(layers.GetCount(), 6u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_STREQ(layers[i + 1]->GetName().CStr(), names[i]);
    // The mask is made at a sixteenth of the view: 1920 / 16 = 120.
    EXPECT_EQ(bloc.m_pMaskLayer->m_oTarget->m_uWidth, 120u);
    // The depth layer uses RGBA16F, although the bloc was asked to build with RGBA12.
    EXPECT_EQ(bloc.m_pDepthLayer->GetOutputTexture()->m_eFormat, u32(TextureFormat_RGBA16F));
    // The composite takes the sharp scene in slot 1 to mix it with the blurred image.
    EXPECT_EQ(bloc.m_pCompositeLayer->m_vInputColorTextures[1].Get(), m_pScene->GetOutputTexture());
    bloc.BindParams();
    EXPECT_EQ(Value<f32>(bloc.m_pInfoLayer, "g_fNearNormalize"), 0.1f);

    qCDof2RenderBlocSettings settings;
    bloc.ApplySettings(&settings);
    EXPECT_EQ(Value<f32>(bloc.m_pInfoLayer, "g_fNearBlurryPlaneZ"), -10.0f);
    // The normaliser is one over the distance between the blurry and the sharp plane, so a blend
    // range of 10 gives 0.1 and one of 100 gives 0.01.
    EXPECT_EQ(Value<f32>(bloc.m_pInfoLayer, "g_fNearNormalize"), 0.1f);
    EXPECT_EQ(Value<f32>(bloc.m_pInfoLayer, "g_fFarNormalize"), 0.01f);
    settings.m_fNearFactor = 0.5f;
    settings.m_fNearBlurryPlane = 2.0f;
    settings.m_fNearSharpPlane = 5.0f;
    bloc.ApplySettings(&settings);
    // The factor divides the blurry distance and multiplies the sharp one: -(2 / 0.5) = -4 and 5 x
    // 0.5 = 2.5.
    EXPECT_EQ(Value<f32>(bloc.m_pInfoLayer, "g_fNearBlurryPlaneZ"), -4.0f);
    EXPECT_EQ(Value<f32>(bloc.m_pInfoLayer, "g_fNearSharpPlaneZ"), 2.5f);

    qCCamera camera;
    bloc.UpdateFromCamera(camera);
    EXPECT_EQ(Value<qCVec2>(bloc.m_pOnePassLayer, "v2ScreenSize"), qCVec2(1.0f / 1920.0f, 1.0f / 1080.0f));
    // Each layer gets the texel of its own target. For the mask that is sixteen view texels.
    EXPECT_EQ(Value<qCVec2>(bloc.m_pMaskLayer, "v2ScreenSize"), qCVec2(16.0f / 1920.0f, 16.0f / 1080.0f));

    settings.SetActive(false);
    bloc.ApplySettings(&settings);
    EXPECT_FALSE(bloc.m_pInfoLayer->m_bActive);
    EXPECT_FALSE(bloc.m_pOnePassLayer->m_bActive);
    // The composite keeps running when the effect is off, since it is what passes the scene on.
    // The info and blur passes stop.
    EXPECT_TRUE(bloc.m_pCompositeLayer->m_bActive);
    // With this flag off the bloc ignores settings, so the active ones applied next must not wake
    // the mask layer.
    bloc.m_bFollowSettings = false;
    settings.SetActive(true);
    bloc.ApplySettings(&settings);
    EXPECT_FALSE(bloc.m_pMaskLayer->m_bActive);
    bloc.UnbindParams();
    EXPECT_EQ(bloc.m_pInfoLayer->m_oPixelParamSet.FindParam(qCHashId("v2NearFar"_qs)), nullptr);
}

TEST_F(RenderBlocsTest, DofCircleOfConfusionInPixels)
{
    qCDofRenderBloc bloc;
    bloc.BuildLayers(m_oView, m_oPipeline, m_pScene, true, TextureFormat_RGBA8);
    ASSERT_TRUE(bloc.m_pFirstBlurLayer->m_oTarget);
    EXPECT_EQ(bloc.m_pFirstBlurLayer->m_oTarget->m_uHeight, 1080u);
    // The first blur writes two colour textures. The second blur does so too, and the composite
    // reads that layer's second texture in slot 2.
    EXPECT_TRUE(bloc.m_pFirstBlurLayer->m_oTarget->m_aColorTextures[1]);
    EXPECT_EQ(bloc.m_pCompositeLayer->m_vInputColorTextures[2].Get(),
              bloc.m_pSecondBlurLayer->m_oTarget->m_aColorTextures[1].Get());
    bloc.BindParams();
    // Before settings arrive the radius is already one pixel.
    EXPECT_EQ(Value<i32>(bloc.m_pFirstBlurLayer, "g_iMaxCoCRadiusPixels"), 1);
    qCDofRenderBlocSettings settings;
    struct qSCase
    {
        f32 m_fRadius;
        i32 m_iPixels;
    };
    // 1080 x r: 2.16 gives 2, 2.7 gives 3, 0.54 gives 1.
    for (const qSCase& c : {qSCase{0.002f, 2}, qSCase{0.0025f, 3}, qSCase{0.0005f, 1}})
    {
        // The radius is a fraction of the target's height. It is rounded to the nearest pixel and
        // not cut off, as 2.7 becoming 3 shows.
        settings.m_fMaxCoCRadius = c.m_fRadius;
        bloc.ApplySettings(&settings);
        EXPECT_EQ(Value<i32>(bloc.m_pSecondBlurLayer, "g_iMaxCoCRadiusPixels"), c.m_iPixels) << c.m_fRadius;
    }
}

TEST(FogHolderTest, DefaultsAndPacking)
{
    qCShaderParamSet set;
    qCDepthFogShaderParamHolder depth;
    qCHeightFogShaderParamHolder height;
    qCDepthFogSettings unboundSettings;
    // Without bound parameters this call has nothing to write to. It must neither fail nor add
    // parameters to the set.
    depth.SetFromSettings(unboundSettings);
    EXPECT_EQ(set.UiGetParams().GetCount(), 0u);
    // Each holder adds three parameters of its own to the shared set.
    depth.BindParams(set);
    height.BindParams(set);
    EXPECT_EQ(depth.m_oColorParam.Get()->GetValue(), qCVec4(0.0f, 0.0f, 0.0f, 1.0f));
    // The range is packed as the start and one over the length, so the shader multiplies and need
    // not divide.
    EXPECT_EQ(depth.m_oRangeParam.Get()->GetValue(), qCVec2(5000.0f, 1.0f));
    EXPECT_EQ(depth.m_oFalloffParam.Get()->GetValue(), qCVec2(1.0f, 1.0f));
    EXPECT_EQ(height.m_oRangeParam.Get()->GetValue(), qCVec2(-5001.0f, 1.0f));
    EXPECT_NE(set.FindParam(qCHashId("s_FogHeightFalloffPower"_qs)), nullptr);

    qCDepthFogSettings settings;
    settings.m_oColor = qCColor(0.5f, 0.25f, 0.125f, 0.75f);
    settings.m_fRangeStart = 10.0f;
    // Start and end are equal, so the length is zero. The packed factor becomes 0 instead of the
    // result of a division by zero.
    settings.m_fRangeEnd = 10.0f;
    depth.SetFromSettings(settings);
    EXPECT_EQ(depth.m_oColorParam.Get()->GetValue(), qCVec4(0.5f, 0.25f, 0.125f, 0.75f));
    EXPECT_EQ(depth.m_oRangeParam.Get()->GetValue(), qCVec2(10.0f, 0.0f));
    settings.m_fRangeEnd = 14.0f;
    depth.SetFromSettings(settings);
    // The length is 14 - 10 = 4, and 1 / 4 = 0.25.
    EXPECT_EQ(depth.m_oRangeParam.Get()->GetValue(), qCVec2(10.0f, 0.25f));

    depth.UnbindParams(set);
    EXPECT_EQ(depth.m_oColorParam.Get(), nullptr);
    EXPECT_EQ(set.FindParam(qCHashId("s_FogColor"_qs)), nullptr);
    // Unbinding the depth fog removes just its own three parameters and leaves the three of the
    // height fog.
    EXPECT_EQ(set.UiGetParams().GetCount(), 3u);
}

namespace
{
// An RGBA8 table of width x 1 texels, every byte value.
qCTexturePtr MakeTable(u32 width, u8 value, bool loaded = true)
{
    qCTexturePtr table;
    // The table is requested with the same load flags that the settings class declares for its
    // tables.
    const u32 flags = qCColorGradingSettings::kTableLoadFlags;
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, table);
    table->Lock();
    table->SetFormat(TextureFormat_RGBA8);
    table->SetSize(qCUInt2(width, 1));
    u8* pixels = table->GetPixelsForWrite(u64(width) * 4u, 4);
    for (u32 i = 0; i < width * 4; ++i)
        pixels[i] = value;
    table->Unlock();
    // Set by hand, since a dynamic texture is filled here and not loaded. Passing false gives a
    // table that the settings must treat as not ready.
    table->m_uLoaded = loaded ? 1 : 0;
    return table;
}
} // namespace

TEST_F(RenderBlocsTest, ColourTablesBlendTexelByTexel)
{
    qCColorGradingSettings effective;
    effective.m_oNeutralTable = MakeTable(4, 255);
    EXPECT_FALSE(effective.m_oTable);
    // ResetToDefaults makes the table as a copy of the neutral one. The pointers must differ,
    // because blending writes into the table and would otherwise spoil the neutral values for
    // later resets.
    effective.ResetToDefaults();
    ASSERT_TRUE(effective.m_oTable);
    EXPECT_NE(effective.m_oTable.Get(), effective.m_oNeutralTable.Get());
    EXPECT_EQ(effective.m_oTable->m_pPixels[0], 255);

    qCColorGradingSettings zone;
    zone.m_oTable = MakeTable(4, 0);
    effective.Lerp(zone, 0.5f);
    // Halfway from 255 to 0 is 127.5, which is cut to 127. Byte 15 is the last one of the four
    // texels, so the whole table was blended.
    EXPECT_EQ(effective.m_oTable->m_pPixels[0], 127);
    EXPECT_EQ(effective.m_oTable->m_pPixels[15], 127);

    // Another size starts from the neutral table, not from an undefined buffer.
    qCColorGradingSettings wide;
    wide.m_oTable = MakeTable(8, 0);
    effective.ResetToDefaults();
    // The table has 4 texels and the source 8, so it is rebuilt at 8. All 32 bytes then go from
    // 255 halfway to 0, including texels 4 to 7, which the neutral table does not have.
    effective.Lerp(wide, 0.5f);
    EXPECT_EQ(effective.m_oTable->GetWidth(), 8u);
    for (u32 i = 0; i < 32; ++i)
        EXPECT_EQ(effective.m_oTable->m_pPixels[i], 127) << i;

    // Weights past 1 extrapolate, and the bytes saturate instead of wrapping.
    qCColorGradingSettings white;
    white.m_oTable = MakeTable(8, 255);
    // 127 + (255 - 127) x 2 = 383, which is held at 255.
    effective.Lerp(white, 2.0f);
    EXPECT_EQ(effective.m_oTable->m_pPixels[0], 255);
    // The zone's table is 4 wide, so the condition picks the 8-wide one and no resize interferes.
    // 255 + (0 - 255) x 3 = -510 is held at 0.
    effective.Lerp(zone.m_oTable->GetWidth() == 8 ? zone : wide, 3.0f);
    EXPECT_EQ(effective.m_oTable->m_pPixels[0], 0);

    // A source of another format is ignored.
    qCColorGradingSettings other;
    other.m_oTable = MakeTable(8, 0);
    // The size matches, so the format alone makes this source unsuitable.
    other.m_oTable->m_eFormat = TextureFormat_RGBA16F;
    effective.Lerp(white, 0.5f);
    // The step before raised the bytes from 0 to 127. Had this source been used, its weight of 1
    // would have pulled them back to 0.
    effective.Lerp(other, 1.0f);
    EXPECT_EQ(effective.m_oTable->m_pPixels[0], 127);

    // Before the neutral table is loaded there is nothing to copy.
    qCColorGradingSettings early;
    early.m_oNeutralTable = MakeTable(4, 255, false);
    // The neutral table exists but is not loaded, so the reset leaves the table empty. Code that
    // uses it must expect null after a reset.
    early.ResetToDefaults();
    EXPECT_FALSE(early.m_oTable);
}

namespace
{
// Returns a fixed list whatever stack is asking. It holds plain pointers and hands out a reference
// to its own member, so both the settings and the owner must outlive their use by the pipeline.
class CBlocSettingsOwner : public qIRenderPipelineSettingsOwner
{
public:
    const qCTVector<qIRenderPipelineSettings*>& GetSettings(qCRenderPipelineSettingsStack&, bool) override
    {
        return m_vSettings;
    }
    qCTVector<qIRenderPipelineSettings*> m_vSettings;
};
} // namespace

// Zones blend in order of priority, each by its weight, and the blocs registered with the pipeline
// receive the effective objects.
TEST_F(RenderBlocsTest, BlocsFollowTheBlendedSettingsOfThePipeline)
{
    qCBloomRenderBloc bloom;
    bloom.m_fScale = 0.5f;
    bloom.BuildChain(m_oPipeline, m_pScene, MakeShaderRef("x.px.ot"), m_oView, TextureFormat_RGBA16F, false);
    bloom.InitParams();
    qCDof2RenderBloc dof;
    dof.BuildLayers(m_oView, m_oPipeline, m_pScene, m_oDepth, TextureFormat_RGBA12);
    dof.BindParams();
    // Registered blocs receive the blended settings during BeginFrame, so the test never calls
    // ApplySettings itself.
    m_oPipeline.AddBloc(&bloom);
    m_oPipeline.AddBloc(&dof);

    qCBloomRenderBlocSettings strong, soft;
    strong.m_fThreshold = 0.2f;
    soft.m_fThreshold = 0.6f;
    qCDof2RenderBlocSettings inactive;
    inactive.m_fFarSharpPlane = 50.0f;
    inactive.SetActive(false);
    CBlocSettingsOwner first, second;
    first.m_vSettings.Append(&strong);
    second.m_vSettings.Append(&soft);
    second.m_vSettings.Append(&inactive);
    qCRenderPipelineSettingsUser users[2];
    users[0].m_pOwner = &first;
    users[0].m_fWeight = 1.0f;
    users[1].m_pOwner = &second;
    users[1].m_fWeight = 0.5f;
    // The other user keeps the default priority and is blended before this one. The order matters
    // for the result checked below.
    users[1].m_iPriority = 1;
    m_oPipeline.GetSettingsStack().AddUser(&users[0]);
    m_oPipeline.GetSettingsStack().AddUser(&users[1]);
    m_oPipeline.BeginFrame();
    // The default 1.0 goes fully to 0.2 and then halfway to 0.6, giving 0.4. In the opposite order
    // it would be 1.0, then 0.8, then 0.2.
    EXPECT_NEAR(bloom.m_pThresholdParam->GetValue(), 0.4f, 1e-6f);
    EXPECT_TRUE(bloom.m_bEnabled);
    // The plane goes from its default 100 halfway to 50. The value is blended although these
    // settings are inactive.
    EXPECT_EQ(Value<f32>(dof.m_pInfoLayer, "g_fFarSharpPlaneZ"), 75.0f);

    // Every user gone: the defaults come back.
    for (qCRenderPipelineSettingsUser& user : users)
        m_oPipeline.ReleaseUser(user);
    // The defaults show up only after another BeginFrame, because releasing a user does not itself
    // push values to the blocs.
    m_oPipeline.BeginFrame();
    EXPECT_EQ(bloom.m_pThresholdParam->GetValue(), 1.0f);
    EXPECT_EQ(Value<f32>(dof.m_pInfoLayer, "g_fFarSharpPlaneZ"), 100.0f);
}

// The render section's caps of the current performance profile bound the requests.
TEST_F(RenderBlocsTest, PerformanceProfileCapsBoundKernelsAndRadius)
{
    qCRenderApplicationSettingsSection section;
    // SetAll gives every performance profile the same cap, so the result does not depend on which
    // profile is current.
    section.m_oSsaoSampleCap.SetAll(8);
    section.m_oSsaoDistanceCap.SetAll(0.5f);
    section.m_oBloomTapCap.SetAll(6);

    qSSsaoBlocDesc desc(m_oDepth);
    qCSsaoRenderBloc ssao;
    // The section is attached before the layers and parameters are made, and its caps bound the
    // values passed later.
    ssao.m_pRenderSection = &section;
    ssao.CreateLayers(m_oView, m_oPipeline, m_pScene, desc);
    ssao.CreateShaderParams();
    qCSsaoRenderBlocSettings settings;
    settings.m_fRadius = 2.0f;
    settings.m_fBlurRadius = 2.0f;
    ssao.ApplySettings(&settings);
    EXPECT_EQ(Value<i32>(ssao.m_pAoLayer, "iKernelCount"), 8);
    // The occlusion radius of 2 is cut to the distance cap of 0.5. The blur radius has no cap here
    // and stays 2.
    EXPECT_EQ(Value<f32>(ssao.m_pAoLayer, "fRadius"), 0.5f);
    EXPECT_EQ(Value<f32>(ssao.m_pBlurLayer, "fRadius"), 2.0f);

    // 20 taps capped to 6, made odd: 7 taps, four paired.
    qCBloomRenderBloc bloom;
    bloom.m_pRenderSettings = &section;
    bloom.m_fScale = 0.5f;
    bloom.BuildChain(m_oPipeline, m_pScene, MakeShaderRef("x.px.ot"), m_oView, TextureFormat_RGBA16F, false);
    bloom.InitParams();
    qCBloomRenderBlocSettings bloomSettings;
    bloomSettings.m_uTapCount = 20;
    bloom.ApplySettings(&bloomSettings);
    // The cap is applied before the count is made odd, so the result may exceed the cap by one. (7
    // + 1) / 2 = 4 entries.
    EXPECT_EQ(Value<i32>(bloom.m_apHorizontalBlurLayers[0], "uBlurKernelCount"), 4);
}

TEST_F(RenderBlocsTest, BloomFinalCombineAndAlphaOutput)
{
    qCBloomRenderBloc bloom;
    bloom.m_fScale = 0.5f;
    bloom.m_bFinalCombine = true;
    qCPostFxRenderLayer* output = bloom.BuildChainWithCopy(m_oPipeline, m_pScene, m_oView);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->GetName().CStr(), "Bloom/FinalCombine16");
    ASSERT_EQ(output->m_vpInputs.GetCount(), 2u);
    // The final combine reads the scene first and the blurred sum second, in the same order as the
    // infinite blur's.
    EXPECT_EQ(output->m_vpInputs[0], m_pScene);
    EXPECT_EQ(output->m_vpInputs[1], bloom.m_apCombineLayers[2]);
    EXPECT_STREQ(output->m_oMaterial->m_oShader.m_sName.CStr(), "IbFinalCombine16.px.ot");
    const qCMaterial* before = output->m_oMaterial.Get();
    bloom.SetAlphaOutput(false);
    // Alpha output is already off, so asking for that state again must keep the same material.
    EXPECT_EQ(output->m_oMaterial.Get(), before);
    bloom.SetAlphaOutput(true);
    EXPECT_STREQ(output->m_oMaterial->m_oShader.m_sName.CStr(), "IbFinalCombine16Alpha.px.ot");
    // Disabling leaves the final combine on.
    bloom.SetEnabled(false);
    // The final combine still has to deliver the scene when the glow is off, so only the layers
    // that make the blur stop.
    EXPECT_TRUE(output->m_bActive);
    EXPECT_FALSE(bloom.m_apVerticalBlurLayers[0]->m_bActive);

    // Too small a view: only the final combine, reading the chain's input.
    Resize(6, 6);
    // 6 x 0.5 = 3 is under four pixels, so no level is built. Because a final combine is wanted,
    // the build returns that layer and not null, and layers after it still have something to read.
    qCBloomRenderBloc tiny;
    tiny.m_fScale = 0.5f;
    tiny.m_bFinalCombine = true;
    qCPostFxRenderLayer* alone = tiny.BuildChain(m_oPipeline, m_pScene, MakeShaderRef("x.px.ot"), m_oView);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(tiny.m_uLevelCount, 0u);
    ASSERT_EQ(alone->m_vpInputs.GetCount(), 1u);
    EXPECT_EQ(alone->m_vpInputs[0], m_pScene);
}

// Every bloc draws shaders that global references of its own name: the bloom's two blurs hold one
// each, and the alpha form of its final combine is one too.
TEST_F(RenderBlocsTest, BlocShadersAreNamedByGlobalReferences)
{
    qCBloomRenderBloc bloom;
    bloom.m_fScale = 0.5f;
    bloom.m_bFinalCombine = true;
    bloom.BuildChainWithCopy(m_oPipeline, m_pScene, m_oView);
    // Switched before the shaders are collected, so the alpha form is the one counted as drawn by
    // the final combine.
    bloom.SetAlphaOutput(true);
    qSSsaoBlocDesc ssao(m_oDepth);
    // Asks the occlusion bloc for its additional copy layer as well, so the shader check covers
    // that layer too.
    ssao.m_bWithCopyLayer = true;
    qCSsaoRenderBloc occlusion;
    occlusion.CreateLayers(m_oView, m_oPipeline, m_pScene, ssao);
    qCDof2RenderBloc dof2;
    dof2.BuildLayers(m_oView, m_oPipeline, m_pScene, m_oDepth, TextureFormat_RGBA12);
    qCDofRenderBloc dof;
    dof.BuildLayers(m_oView, m_oPipeline, m_pScene, true, TextureFormat_RGBA8);

    // All blocs share one pipeline, so this single call covers them together and must come after
    // the last build.
    const std::set<std::string> drawn = ExpectShadersOfGlobalReferences(m_oPipeline);
    for (const char* file : {"16bBloomDownSample.px.ot", "Directional_Gaussian_Blur.px.ot", "IbCombinePass16.px.ot",
                             "IbFinalCombine16Alpha.px.ot", "DirectCopy.px.ot", "SsaoFx.px.ot", "SsaoBlurFx.px.ot",
                             "DoFInfo.px.ot", "DoFMask.px.ot", "DoFOnePass.px.ot", "DoFCompo.px.ot", "DepthToCoC.px.ot",
                             "DoFBlurPassHorizontal.px.ot", "DoFBlurPassVertical.px.ot", "DoFComposite.px.ot"})
        EXPECT_EQ(drawn.count(file), 1u) << file;
    EXPECT_GE(CountGlobalShaderReferences(MakeShaderRef("Directional_Gaussian_Blur.px.ot")), 2u);
    // No layer draws the plain final combine any more, yet its global reference is still counted,
    // since the count does not depend on what the pipeline draws.
    EXPECT_GE(CountGlobalShaderReferences(MakeShaderRef("IbFinalCombine16.px.ot")), 1u);
}

// Switching the output's shader gives it a new material: its pass weight must come along, and the
// bloc must not go on writing the old material's parameter when settings arrive.
TEST_F(RenderBlocsTest, BloomAlphaOutputKeepsTheOutputsPassWeight)
{
    // Null stands for a null layer, an absent material or a parameter that is not found as a
    // float, so the result is asserted before it is read.
    const auto passWeightOf = [](const qCPostFxRenderLayer* layer) {
        return layer && layer->m_oMaterial ? dynamic_cast<qCFloatShaderParam*>(
                                                 layer->m_oMaterial->m_oParams.FindParam(qCHashId("_passWeight"_qs)))
                                           : nullptr;
    };
    for (const bool finalCombine : {false, true})
    {
        SCOPED_TRACE(finalCombine);
        // Each round has its own pipeline for the chain, while the input layer belongs to the
        // fixture's pipeline and serves both rounds.
        qCRenderPipeline pipeline;
        qCBloomRenderBloc bloc;
        bloc.m_fScale = 0.5f;
        bloc.m_uMaxLevels = 3;
        bloc.m_bFinalCombine = finalCombine;
        qCPostFxRenderLayer* output = bloc.BuildChainWithCopy(pipeline, m_pScene, m_oView);
        ASSERT_NE(output, nullptr);
        ASSERT_NE(passWeightOf(output), nullptr);
        // Read before settings are applied, so without the final combine this is the built weight
        // of level 2, 5.4.
        const f32 before = passWeightOf(output)->GetValue();

        bloc.SetAlphaOutput(true);
        EXPECT_STREQ(output->m_oMaterial->m_oShader.GetName().CStr(), "IbFinalCombine16Alpha.px.ot");
        ASSERT_NE(passWeightOf(output), nullptr);
        EXPECT_EQ(passWeightOf(output)->GetValue(), before);
        if (!finalCombine)
        {
            // The bloc's cached pointer must follow the output to its new material.
            EXPECT_EQ(bloc.m_apPassWeightParams[2], passWeightOf(output));
        }
        qCBloomRenderBlocSettings settings;
        bloc.ApplySettings(&settings);
        // Without the final combine the default settings take the weight from 5.4 to 1. A write to
        // the old material's parameter would leave 5.4 here.
        EXPECT_EQ(passWeightOf(output)->GetValue(), 1.0f);
        pipeline.Clear();
    }
}
