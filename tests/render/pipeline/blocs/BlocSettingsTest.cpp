// Settings classes of the blocs, fog, colour grading and depth of field: their stored forms with
// version gates, their defaults and their blending.
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/SsgiRenderBloc.h"
#include "render/pipeline/blocs/BlocSettingsTestSupport.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/blocs/DofRenderBloc.h"
#include "render/pipeline/blocs/FogSettings.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"

#include <gtest/gtest.h>

namespace
{
// Saves settings objects to text, rewrites that text into the form of an older class version,
// loads it into a fresh object and compares fields, so whatever an old text lacks must come out at
// the class's default. SaveSettingsText, DowngradeSettingsText and LoadSettingsText form that
// path, and a downgrade works on a copy, so one saved text serves several versions. Other tests
// look classes up by id, blend two objects with Lerp and collect the messages of Check. The
// settings objects are local to each test; the started meta system is what the tests have in
// common.
class BlocSettingsTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test, so each body can look up classes and load objects
    // by class name at once.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

// Each class is registered under its id, version and label, and the pipeline lists it.
TEST_F(BlocSettingsTest, ClassesAreRegisteredWithTheirIdsVersionsAndLabels)
{
    struct qSCase
    {
        u32 m_uId;
        u16 m_uMinor;
        const char* m_pLabel;
    };
    // Each row gives id, expected minor version and label; the major version is 1 throughout. A
    // class whose version is raised needs its row raised too: Ssao stands at 3 here, so the forms
    // 1.0, 1.1 and 1.2 tested below are all older ones.
    const qSCase cases[] = {
        {0x113BB573u, 0, "Bloom Settings"},        {0x0F4D9174u, 3, "Ssao Settings"},
        {0x109F7B70u, 4, "Ssgi Settings"},         {0x130AB66Au, 0, "Depth Fog Settings"},
        {0x130AB66Bu, 0, "Height Fog Settings"},   {0x0F7243DAu, 0, "Color Grading Settings"},
        {0x11EB75B3u, 0, "Gamma Settings"},        {0x113FA844u, 2, "Dof2 Settings"},
        {0x0F5BE785u, 1, "Dof Settings"},
    };
    qCRenderPipeline pipeline;
    qCTVector<qIMetaClass*> listed;
    pipeline.GetSettingsClasses(listed);
    for (const qSCase& c : cases)
    {
        qIMetaClass* meta = FindMetaClassById(c.m_uId);
        // Ends the test on a missing class, because the lines below call through meta. The id is
        // printed in hex to match the table.
        ASSERT_NE(meta, nullptr) << std::hex << c.m_uId;
        EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u) << c.m_pLabel;
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, c.m_uMinor) << c.m_pLabel;
        EXPECT_TRUE(meta->IsKindOf(qIRenderPipelineSettings::GetStaticMetaClass())) << c.m_pLabel;
        EXPECT_TRUE(listed.Contains(meta)) << c.m_pLabel;
        auto* object = static_cast<qISerializable*>(meta->CreateInstance());
        ASSERT_NE(object, nullptr) << c.m_pLabel;
        qCTString<qChar> label;
        object->GetClassLabel(label);
        EXPECT_STREQ(label.CStr(), c.m_pLabel);
        // The instance was made through the meta class, so it is destroyed the same way and not
        // with a plain delete.
        meta->DeleteInstance(object);
    }
}

// Unlabelled values after the header: a round trip keeps them, older files keep the defaults of
// what they lack.
TEST_F(BlocSettingsTest, SsaoOldVersionsReadOnlyTheirFields)
{
    qCSsaoRenderBlocSettings saved;
    saved.m_uKernelSeed = 7;
    saved.m_iKernelCount = 9;
    saved.m_fCullDistance = 12.0f;
    saved.m_fBlurRadius = 3.0f;
    saved.m_fMix = 0.25f;
    // Red differs from the default, whose red channel is 0, so a colour that did reach the text
    // would come back as 1.
    saved.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    const std::string text = SaveSettingsText(saved);
    qCSsaoRenderBlocSettings loaded;
    ASSERT_TRUE(LoadSettingsText(loaded, text)) << text;
    EXPECT_EQ(loaded.m_uKernelSeed, 7u);
    EXPECT_EQ(loaded.m_iKernelCount, 9);
    EXPECT_EQ(loaded.m_fCullDistance, 12.0f);
    EXPECT_EQ(loaded.m_fMix, 0.25f);
    // The colour is never stored.
    EXPECT_EQ(loaded.m_oColor.m_fR, 0.0f);

    // Values: 2 flags, kernel seed, noise seed, power, radius, count, angle, cull (8), blur (9), mix (10).
    struct qSCase
    {
        const char* m_pVersion;
        // Indexes refer to the full saved text, and a dropped line still counts: with {8, 10} the
        // line at 9 stays and 10 still means mix.
        std::vector<size_t> m_vDropped;
        f32 m_fCull, m_fMix;
    };
    // Cull distance is absent from all three old forms and mix only from 1.0, so cull falls back
    // to 50 in each row and mix to 1 in the first. Blur radius sits between them in the text and
    // is present in each form, hence the gap in {8, 10}.
    const qSCase cases[] = {{"1.0", {8, 10}, 50.0f, 1.0f}, {"1.1", {8}, 50.0f, 0.25f}, {"1.2", {8}, 50.0f, 0.25f}};
    for (const qSCase& c : cases)
    {
        const std::string old = DowngradeSettingsText(text, "qCSsaoRenderBlocSettings", c.m_pVersion, c.m_vDropped);
        // A fresh object for each row: values left from the row before would hide a default that
        // was not kept.
        qCSsaoRenderBlocSettings fromOld;
        ASSERT_TRUE(LoadSettingsText(fromOld, old)) << old;
        EXPECT_EQ(fromOld.m_fCullDistance, c.m_fCull) << c.m_pVersion;
        EXPECT_EQ(fromOld.m_fBlurRadius, 3.0f) << c.m_pVersion;
        EXPECT_EQ(fromOld.m_fMix, c.m_fMix) << c.m_pVersion;
    }
}

TEST_F(BlocSettingsTest, SsgiOldVersionsAndTheFormerClassName)
{
    qCSsgiRenderBlocSettings saved;
    saved.m_fMix = 0.5f;
    saved.m_iBlurKernelCount = 3;
    saved.m_bLegacyFlag = false;
    const std::string text = SaveSettingsText(saved);
    // Values: 2 flags, then 9 fixed, mix (11), bias (12), noise factor (13), blur count (14),
    // sigma (15), legacy flag (16).
    const std::string old = DowngradeSettingsText(text, "qCSsgiRenderBlocSettings", "1.0", {11, 12, 13, 14, 15, 16});
    // Without 11 to 16 the text ends after value 10, the last of the nine fixed ones. Mix, blur
    // count and legacy flag must then be the defaults 0, 6 and true, and not the saved 0.5, 3 and
    // false.
    qCSsgiRenderBlocSettings fromOld;
    ASSERT_TRUE(LoadSettingsText(fromOld, old)) << old;
    EXPECT_FALSE(fromOld.GetOverrideDefaultValues());
    EXPECT_EQ(fromOld.m_fMix, 0.0f);
    EXPECT_EQ(fromOld.m_iBlurKernelCount, 6);
    EXPECT_TRUE(fromOld.m_bLegacyFlag);

    std::string renamed = text;
    // Both names are 24 characters long, so exactly the name is swapped; the recorded version and
    // the values stay as saved and must all load.
    renamed.replace(renamed.find("qCSsgiRenderBlocSettings"), 24, "qCSsdoRenderBlocSettings");
    qCSsgiRenderBlocSettings fromRenamed;
    ASSERT_TRUE(LoadSettingsText(fromRenamed, renamed)) << renamed;
    EXPECT_EQ(fromRenamed.m_fMix, 0.5f);
    EXPECT_EQ(fromRenamed.m_iBlurKernelCount, 3);
    EXPECT_FALSE(fromRenamed.m_bLegacyFlag);

    qCSsgiRenderBlocSettings own, other;
    other.m_bLegacyFlag = false;
    // A flag cannot be mixed, so it switches at a weight: 0.49 keeps own's value and 0.5 takes the
    // other's. The first call leaves the flag true, so the second starts from the same state.
    own.Lerp(other, 0.49f);
    EXPECT_TRUE(own.m_bLegacyFlag);
    own.Lerp(other, 0.5f);
    EXPECT_FALSE(own.m_bLegacyFlag);
}

TEST_F(BlocSettingsTest, Dof2OldVersionsKeepTheDefaultsTheyLack)
{
    qCDof2RenderBlocSettings saved;
    saved.m_fWorkingScale = 0.5f;
    saved.m_bDebug = true;
    saved.m_fNearFactor = 0.75f;
    saved.m_fSpeed = 4.0f;
    const std::string text = SaveSettingsText(saved);
    // Values: 2 flags, six floats, working scale (8), debug (9), near factor (10).
    struct qSCase
    {
        const char* m_pVersion;
        std::vector<size_t> m_vDropped;
        f32 m_fScale;
        bool m_bDebug;
        f32 m_fNear;
    };
    // The last row drops nothing and serves as the control, since 1.2 is the registered version.
    // The expected 1, false and 0 of the older rows are defaults, each different from the saved
    // 0.5, true and 0.75.
    const qSCase cases[] = {{"1.0", {8, 9, 10}, 1.0f, false, 0.0f}, {"1.1", {10}, 0.5f, true, 0.0f},
                            {"1.2", {}, 0.5f, true, 0.75f}};
    for (const qSCase& c : cases)
    {
        qCDof2RenderBlocSettings loaded;
        const std::string old = DowngradeSettingsText(text, "qCDof2RenderBlocSettings", c.m_pVersion, c.m_vDropped);
        ASSERT_TRUE(LoadSettingsText(loaded, old)) << old;
        EXPECT_EQ(loaded.m_fSpeed, 4.0f) << c.m_pVersion;
        EXPECT_EQ(loaded.m_fWorkingScale, c.m_fScale) << c.m_pVersion;
        EXPECT_EQ(loaded.m_bDebug, c.m_bDebug) << c.m_pVersion;
        EXPECT_EQ(loaded.m_fNearFactor, c.m_fNear) << c.m_pVersion;
    }

    qCDofRenderBlocSettings dof;
    dof.m_fFarMixFactor = 3.0f;
    const std::string dofText = SaveSettingsText(dof);
    qCDofRenderBlocSettings dofOld;
    // Value 7 is the far mix factor, which 1.0 lacks, so the default 10 must remain and the saved
    // 3 must not appear.
    ASSERT_TRUE(LoadSettingsText(dofOld, DowngradeSettingsText(dofText, "qCDofRenderBlocSettings", "1.0", {7})));
    EXPECT_EQ(dofOld.m_fFarMixFactor, 10.0f);
}

// A stored fog object is eight floats after the header; bloom, gamma and depth of field round trip.
TEST_F(BlocSettingsTest, FixedFormsRoundTripExactly)
{
    qCDepthFogSettings fog;
    // Four colour channels, start, end and two falloff powers make up the eight floats counted
    // below.
    fog.m_oColor = qCColor(0.1f, 0.2f, 0.3f, 0.4f);
    fog.m_fRangeStart = 1.5f;
    fog.m_fRangeEnd = 9.25f;
    fog.m_v2FalloffPower = qCVec2(2.0f, 3.0f);
    const std::string text = SaveSettingsText(fog);
    size_t floats = 0;
    // The type letter is part of the pattern, so only float lines count and the header's flags add
    // nothing. Each search starts one past the last match; otherwise it would find the same one
    // forever.
    for (size_t at = text.find("f|(null)="); at != std::string::npos; at = text.find("f|(null)=", at + 1))
        ++floats;
    EXPECT_EQ(floats, 8u) << text;
    qCDepthFogSettings fogLoaded;
    ASSERT_TRUE(LoadSettingsText(fogLoaded, text));
    // 0.4 has no exact binary form, so plain equality demands that the text carry enough digits to
    // restore the very same float.
    EXPECT_EQ(fogLoaded.m_oColor.m_fA, 0.4f);
    EXPECT_EQ(fogLoaded.m_fRangeEnd, 9.25f);
    EXPECT_EQ(fogLoaded.m_v2FalloffPower.m_fY, 3.0f);

    qCBloomRenderBlocSettings bloom;
    bloom.m_uTapCount = 7;
    bloom.m_fGlowMix = 0.5f;
    bloom.m_fThreshold = 0.75f;
    qCBloomRenderBlocSettings bloomLoaded;
    ASSERT_TRUE(LoadSettingsText(bloomLoaded, SaveSettingsText(bloom)));
    EXPECT_EQ(bloomLoaded.m_uTapCount, 7u);
    EXPECT_EQ(bloomLoaded.m_fGlowMix, 0.5f);
    EXPECT_EQ(bloomLoaded.m_fThreshold, 0.75f);

    qCGammaRenderSettings gamma;
    gamma.m_fGammaFactor = 1.25f;
    qCGammaRenderSettings gammaLoaded;
    ASSERT_TRUE(LoadSettingsText(gammaLoaded, SaveSettingsText(gamma)));
    EXPECT_EQ(gammaLoaded.m_fGammaFactor, 1.25f);
}

TEST_F(BlocSettingsTest, BlendingFollowsEachClassRules)
{
    qCDepthFogSettings fog, other;
    other.m_fRangeStart = 0.0f;
    qCDepthFogSettings copy = fog;
    // Weight 0 must leave the default start of 5000 alone, so the next call blends from an
    // unchanged object.
    copy.Lerp(other, 0.0f);
    EXPECT_EQ(copy.m_fRangeStart, 5000.0f);
    copy.Lerp(other, 1.0f);
    EXPECT_EQ(copy.m_fRangeStart, 0.0f);
    // Not clamped: weights past 1 extrapolate.
    qCDepthFogSettings far = fog;
    // 5000 + 2 * (0 - 5000) = -5000. It starts from a new copy of fog, as the earlier copy has
    // already moved to 0.
    far.Lerp(other, 2.0f);
    EXPECT_EQ(far.m_fRangeStart, -5000.0f);

    qCGammaRenderSettings gamma, bright;
    bright.m_fGammaFactor = 1.0f;
    gamma.Lerp(bright, 0.5f);
    // With a linear blend this midpoint implies a default factor of 0.4545: (0.4545 + 1) / 2 =
    // 0.72725. The tolerance absorbs float rounding.
    EXPECT_NEAR(gamma.m_fGammaFactor, 0.72725f, 1e-6f);

    qCSsaoRenderBlocSettings ssao, ssaoOther;
    ssaoOther.m_oColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    // 16777216 is 2 to the power 24, up to which a 32-bit float holds every integer, so a count
    // blended through floats can still arrive exactly at weight 1.
    ssaoOther.m_iKernelCount = 16777216;
    qCSsaoRenderBlocSettings ssaoCopy = ssao;
    ssaoCopy.Lerp(ssaoOther, 0.0f);
    EXPECT_EQ(ssaoCopy.m_oColor.m_fR, 0.0f);
    EXPECT_EQ(ssaoCopy.m_iKernelCount, 16);
    ssaoCopy.Lerp(ssaoOther, 1.0f);
    EXPECT_EQ(ssaoCopy.m_oColor.m_fR, 1.0f);
    EXPECT_EQ(ssaoCopy.m_iKernelCount, 16777216);

    qCDof2RenderBlocSettings dof, debug;
    debug.m_bDebug = true;
    // This flag switches only past one half: 0.5 keeps false and 0.51 takes true. The Ssgi legacy
    // flag already switches at 0.5, so the two rules cannot share one comparison.
    dof.Lerp(debug, 0.5f);
    EXPECT_FALSE(dof.m_bDebug);
    dof.Lerp(debug, 0.51f);
    EXPECT_TRUE(dof.m_bDebug);
}

TEST_F(BlocSettingsTest, ChecksReportTheirWarnings)
{
    qCTVector<qCTString<>> warnings;
    qCDof2RenderBlocSettings dof;
    // Untouched defaults give exactly one warning, for the scale of 1; default speed and debug
    // flag raise none.
    dof.Check(0, "Zone"_qs, warnings);
    ASSERT_EQ(warnings.GetCount(), 1u);
    EXPECT_STREQ(warnings[0].CStr(), "DofRenderSettings Zone has invalid working scale of 1, it should be 50%");
    warnings.Clear();
    // Scale 0.5 silences the first warning, while the low speed and the debug flag add one each,
    // speed first.
    dof.m_fWorkingScale = 0.5f;
    dof.m_fSpeed = 0.25f;
    dof.m_bDebug = true;
    dof.Check(0, "Zone"_qs, warnings);
    ASSERT_EQ(warnings.GetCount(), 2u);
    EXPECT_STREQ(warnings[0].CStr(),
                 "DofRenderSettings Zone has dangerous speed value of 0.25, it should be as high as possible");
    EXPECT_STREQ(warnings[1].CStr(), "DofRenderSettings Zone is in debug mod");
    warnings.Clear();
    // The same settings that gave two warnings give none when the first argument is 1 and not 0.
    dof.Check(1, "Zone"_qs, warnings);
    EXPECT_TRUE(warnings.IsEmpty());

    qCBloomRenderBlocSettings bloom;
    bloom.m_fThreshold = 1.5f;
    bloom.Check(0, "Glow"_qs, warnings);
    ASSERT_EQ(warnings.GetCount(), 1u);
    EXPECT_STREQ(warnings[0].CStr(), "BloomRenderBlocSettings Glow have an extract threshold of 1.5, it should not be "
                                     "superior to 1, or it shoud be disabled");
    warnings.Clear();
    // The threshold stays at 1.5, so being inactive is what silences the warning.
    bloom.SetActive(false);
    bloom.Check(0, "Glow"_qs, warnings);
    EXPECT_TRUE(warnings.IsEmpty());
}
