// The infinite blur chain: level sizes from the reference resolution, names, inputs and the
// power-law combine weights.
#include "meta/MetaTestSupport.h"
#include "render/pipeline/blocs/BlocSettingsTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/blocs/DistortRenderBloc.h"
#include "render/pipeline/blocs/InfiniteBlurRenderBloc.h"
#include "render/pipeline/blocs/ShaderReferenceTestSupport.h"
#include "meta/MetaRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Gives each test a 1280 x 720 view and one full-size copy layer as the chain's input. The
// infinite blur expects 960 x 540 for its first level, which is not derived from this view, so a
// chain that sized itself from the view would fail.
class InfiniteBlurBlocTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // Init comes first because the size is written through the view's target pointer. The size
        // must then be in place before SetupScaledPostFx, which sizes the layer's target from the
        // view.
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = 1280;
        m_oView.m_pTarget->m_uHeight = 720;
        m_pInput = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
        SetupScaledPostFx(*m_pInput, m_oView, 1.0f, MakeShaderRef("DirectCopy.px.ot"));
    }
    void TearDown() override { m_oView.Release(); }

    // Declared first, so the recording render module is constructed before the view and the
    // pipeline and destroyed after them.
    qCRecordingRenderModuleScope m_oModule;
    qCRenderView m_oView;
    qCRenderPipeline m_oPipeline;
    qCPostFxRenderLayer* m_pInput = nullptr;
};

TEST_F(InfiniteBlurBlocTest, LevelsComeFromTheReferenceSizeWhateverTheView)
{
    qCInfiniteBlurRenderBloc bloc;
    // Set before the build, because the flag decides whether the chain ends in an extra final
    // combine layer or in the last level's combine.
    bloc.m_bFinalCombine = true;
    qCPostFxRenderLayer* output = bloc.BuildChainWithCopy(m_oPipeline, m_pInput, m_oView);
    ASSERT_EQ(bloc.m_uLevelCount, 7u);
    // The first level is half the reference size, and each further level halves the one before
    // with integer division: 135 gives 67, 67 gives 33, 33 gives 16 and 16 gives 8.
    const u32 sizes[7][2] = {{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}, {15, 8}};
    for (u32 i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(bloc.m_apDownSampleLayers[i]->m_oTarget);
        EXPECT_EQ(bloc.m_apDownSampleLayers[i]->m_oTarget->m_uWidth, sizes[i][0]);
        EXPECT_EQ(bloc.m_apDownSampleLayers[i]->m_oTarget->m_uHeight, sizes[i][1]);
        EXPECT_EQ(bloc.m_apVerticalBlurLayers[i]->m_oTarget->m_uWidth, sizes[i][0]);
        EXPECT_EQ(bloc.m_apDownSampleLayers[i]->m_vpInputs[0], i ? bloc.m_apDownSampleLayers[i - 1] : m_pInput);
        // The last level's horizontal blur reads one layer, while the blurs of the other levels
        // read a second one as well.
        EXPECT_EQ(bloc.m_apHorizontalBlurLayers[i]->m_vpInputs.GetCount(), i + 1 < 7 ? 2u : 1u);
        // Slot 0 of the combine array stays null, so code that walks the combines must start at
        // level 1.
        EXPECT_EQ(bloc.m_apCombineLayers[i] == nullptr, i == 0);
        if (i)
        {
            // The combines keep the width of level 0 whatever level they add, so the blurred image
            // is gathered at 960 and not at the 15 of the smallest level.
            EXPECT_EQ(bloc.m_apCombineLayers[i]->m_oTarget->m_uWidth, 960u);
        }
    }
    EXPECT_STREQ(bloc.m_apDownSampleLayers[0]->GetName().CStr(), "Ib/NormalizeSize_0");
    EXPECT_STREQ(bloc.m_apDownSampleLayers[3]->GetName().CStr(), "Ib/DownSample16_3");
    EXPECT_STREQ(bloc.m_apCombineLayers[6]->GetName().CStr(), "Ib/CombinePass16_6");
    EXPECT_NE(dynamic_cast<qCHalfSize*>(bloc.m_apDownSampleLayers[1]), nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->GetName().CStr(), "Ib/FinalCombine16");
    // The final combine reads the unblurred input in slot 0 and the last level's combine in slot
    // 1. Swapping them would change what the shader treats as the scene.
    EXPECT_EQ(output->m_vpInputs[0], m_pInput);
    EXPECT_EQ(output->m_vpInputs[1], bloc.m_apCombineLayers[6]);
    EXPECT_EQ(bloc.GetOutputLayer(), output);
    // Built weights are (j + 1)^3 x 0.2.
    EXPECT_NEAR(bloc.m_apPassWeightParams[1]->GetValue(), 1.6f, 1e-5f);
    // For level 6 this is 7 cubed, 343, times 0.2, which is 68.6. The tolerance is wider than for
    // 1.6 because floats are spaced further apart at this size.
    EXPECT_NEAR(bloc.m_apPassWeightParams[6]->GetValue(), 68.6f, 1e-4f);
    // The threshold is 1 straight after the build. Applying default settings raises it to 10, as
    // the next test shows.
    EXPECT_EQ(bloc.m_pThresholdParam->GetValue(), 1.0f);
    const std::set<std::string> drawn = ExpectShadersOfGlobalReferences(m_oPipeline);
    for (const char* file : {"IbDownSample16.px.ot", "IbHorizontalBlurFx.px.ot", "IbVerticalBlurFx.px.ot",
                             "IbCombinePass16.px.ot", "IbFinalCombine16.px.ot"})
        EXPECT_EQ(drawn.count(file), 1u) << file;
}

TEST_F(InfiniteBlurBlocTest, SettingsSetPowerLawWeightsAndNeverSwitchTheBloc)
{
    qCInfiniteBlurRenderBloc bloc;
    bloc.BuildChain(m_oPipeline, m_pInput, MakeShaderRef("DirectCopy.px.ot"), m_oView);
    ASSERT_EQ(bloc.m_uLevelCount, 7u);
    qCInfiniteBlurRenderBlocSettings settings;
    bloc.ApplySettings(&settings);
    // The weight is (i + offset) ^ exponent x scale. The defaults act as offset 3, exponent 1 and
    // scale 1, so level 6 gets 9, replacing the 68.6 it was built with.
    for (u32 i = 1; i < 7; ++i)
        EXPECT_FLOAT_EQ(bloc.m_apPassWeightParams[i]->GetValue(), f32(i) + 3.0f) << i;
    EXPECT_EQ(bloc.m_pThresholdParam->GetValue(), 10.0f);

    settings.m_fPassWeightOffset = 1.0f;
    settings.m_fPassWeightExponent = 2.0f;
    settings.m_fPassWeightScale = 0.5f;
    settings.m_fThreshold = 0.25f;
    settings.SetActive(false);
    bloc.ApplySettings(&settings);
    // With offset 1, exponent 2 and scale 0.5, level 6 gets 7 x 7 x 0.5 = 24.5.
    for (u32 i = 1; i < 7; ++i)
        EXPECT_FLOAT_EQ(bloc.m_apPassWeightParams[i]->GetValue(), (f32(i) + 1.0f) * (f32(i) + 1.0f) * 0.5f) << i;
    EXPECT_EQ(bloc.m_pThresholdParam->GetValue(), 0.25f);
    // The settings were inactive when applied, yet their weights and threshold arrived and the
    // bloc stayed enabled. This differs from the bloom and occlusion blocs, whose layers go
    // inactive with their settings.
    EXPECT_TRUE(bloc.m_bEnabled);

    settings.ResetToDefaults();
    qCInfiniteBlurRenderBlocSettings other;
    other.m_fPassWeightOffset = 5.0f;
    other.m_fExtra = 2.0f;
    // Lerp changes the object in place, so the reset above matters: offset goes from the default 3
    // halfway to 5, giving 4, and extra from 0 halfway to 2, giving 1.
    settings.Lerp(other, 0.5f);
    EXPECT_FLOAT_EQ(settings.m_fPassWeightOffset, 4.0f);
    EXPECT_FLOAT_EQ(settings.m_fExtra, 1.0f);
}

TEST_F(InfiniteBlurBlocTest, OlderSettingsKeepTheDefaultsTheyLack)
{
    qCInfiniteBlurRenderBlocSettings saved;
    // The three saved values differ from the defaults 3, 0 and 10, so a value that was loaded can
    // be told from one that was left alone.
    saved.m_fPassWeightOffset = 2.0f;
    saved.m_fExtra = 7.0f;
    saved.m_fThreshold = 0.5f;
    const std::string text = SaveSettingsText(saved);
    // Values: 2 flags, offset, exponent, scale, extra (5), threshold (6).
    struct SCase
    {
        const char* m_pVersion;
        // Zero-based positions in the saved value list: the flags take 0 and 1, the offset 2, the
        // exponent 3 and the scale 4.
        std::vector<size_t> m_vDropped;
        f32 m_fExtra, m_fThreshold;
    };
    // Version 1.0 has neither extra nor threshold, 1.1 has extra, and 1.2 has both. A new setting
    // needs a new minor version and a row here.
    const SCase cases[] = {{"1.0", {5, 6}, 0.0f, 10.0f}, {"1.1", {6}, 7.0f, 10.0f}, {"1.2", {}, 7.0f, 0.5f}};
    for (const SCase& c : cases)
    {
        const std::string old =
            DowngradeSettingsText(text, "qCInfiniteBlurRenderBlocSettings", c.m_pVersion, c.m_vDropped);
        // A fresh object for each version, so a value absent from the text shows the constructor's
        // default and nothing left over from the previous round.
        qCInfiniteBlurRenderBlocSettings loaded;
        ASSERT_TRUE(LoadSettingsText(loaded, old)) << old;
        EXPECT_EQ(loaded.m_fPassWeightOffset, 2.0f) << c.m_pVersion;
        EXPECT_EQ(loaded.m_fExtra, c.m_fExtra) << c.m_pVersion;
        EXPECT_EQ(loaded.m_fThreshold, c.m_fThreshold) << c.m_pVersion;
    }
}

TEST_F(InfiniteBlurBlocTest, ALowReferenceSizeStopsAtFourPixels)
{
    qCInfiniteBlurRenderBloc bloc;
    bloc.m_uReferenceWidth = 40;
    bloc.m_uReferenceHeight = 40;
    EXPECT_NE(bloc.BuildChain(m_oPipeline, m_pInput, MakeShaderRef("DirectCopy.px.ot"), m_oView), nullptr);
    // Halving 5 once more would give 2, which is under four pixels, so the chain ends at three
    // levels.
    EXPECT_EQ(bloc.m_uLevelCount, 3u) << "20, 10, 5";
}
TEST_F(InfiniteBlurBlocTest, SettingsClassesRegisterUnderTheirIdsAndRoundTrip)
{
    struct SRow
    {
        u32 m_uId;
        const char* m_pName;
        const char* m_pLabel;
        u16 m_uMinor;
    };
    // The minor version 2 matches the "1.2" that the older-settings test treats as complete. The
    // ids are looked up as literals, so changing a registered id fails here.
    for (const SRow& r : {SRow{0x0F4DAD9Cu, "qCInfiniteBlurRenderBlocSettings", "Infinite Blur Settings", 2},
                          SRow{0x1146876Cu, "qCDistortRenderBlocSettings", "Distort Settings", 0}})
    {
        SCOPED_TRACE(r.m_pName);
        const qIMetaClass* meta = FindMetaClassById(r.m_uId, false);
        ASSERT_NE(meta, nullptr);
        EXPECT_STREQ(meta->GetName().CStr(), r.m_pName);
        EXPECT_STREQ(meta->GetLabel().CStr(), r.m_pLabel);
        EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, r.m_uMinor);
        // Compares metaclass pointers, so both settings classes must derive directly from
        // qIRenderPipelineSettings.
        EXPECT_EQ(meta->GetBaseClass(), qIRenderPipelineSettings::GetStaticMetaClass());
    }
    qCDistortRenderBlocSettings distort;
    distort.SetActive(false);
    qCDistortRenderBlocSettings back;
    ASSERT_TRUE(LoadSettingsText(back, SaveSettingsText(distort)));
    EXPECT_FALSE(back.GetActive());
}
} // namespace

namespace
{
qCFloatShaderParam* PassWeightOf(const qCPostFxRenderLayer* layer)
{
    // Null comes back for a null layer, a layer without a material, an absent parameter or one
    // that is not a float, so callers must check before reading the value.
    return layer && layer->m_oMaterial
               ? dynamic_cast<qCFloatShaderParam*>(layer->m_oMaterial->m_oParams.FindParam(qCHashId("_passWeight"_qs)))
               : nullptr;
}

// Switching the output's shader gives it a new material: its pass weight must come along (else
// the glow disappears), and the bloc must not keep writing the old material's parameter.
TEST_F(InfiniteBlurBlocTest, AlphaOutputKeepsTheOutputsPassWeight)
{
    // Without the final combine the output is level 6's own combine, whose weight the settings
    // drive. With it the output is a separate layer whose weight they leave alone.
    for (const bool finalCombine : {false, true})
    {
        SCOPED_TRACE(finalCombine);
        qCRenderPipeline pipeline;
        qCInfiniteBlurRenderBloc bloc;
        bloc.m_bFinalCombine = finalCombine;
        qCPostFxRenderLayer* output = bloc.BuildChainWithCopy(pipeline, m_pInput, m_oView);
        ASSERT_NE(output, nullptr);
        qCInfiniteBlurRenderBlocSettings settings;
        bloc.ApplySettings(&settings);
        const f32 before = PassWeightOf(output)->GetValue();
        // Level 6 gets 6 + 3 = 9 from the default settings, while the final combine stays at 1.
        EXPECT_EQ(before, finalCombine ? 1.0f : 9.0f);

        bloc.SetAlphaOutput(true);
        ASSERT_NE(PassWeightOf(output), nullptr);
        EXPECT_EQ(PassWeightOf(output)->GetValue(), before);
        EXPECT_STREQ(output->m_oMaterial->m_oShader.GetName().CStr(), "IbFinalCombine16Alpha.px.ot");
        if (!finalCombine)
        {
            // The cached pointer must now name the new material's parameter. Otherwise the next
            // ApplySettings would write to a material that is no longer drawn.
            EXPECT_EQ(bloc.m_apPassWeightParams[6], PassWeightOf(output));
        }
        settings.m_fPassWeightScale = 2.0f;
        bloc.ApplySettings(&settings);
        // A scale of 2 turns 9 into 18, which proves that the write reached the new material. The
        // final combine's weight still does not move.
        EXPECT_EQ(PassWeightOf(output)->GetValue(), finalCombine ? 1.0f : 18.0f);
        // The same value again changes nothing.
        const qCMaterial* material = output->m_oMaterial.Get();
        // The material pointer is compared, so a second switch to the same state must return early
        // and not build another material with equal contents.
        bloc.SetAlphaOutput(true);
        EXPECT_EQ(output->m_oMaterial.Get(), material);
        pipeline.Clear();
    }
}
} // namespace
