// Beam effectors on a small graphic object: shading by place along the beam, the fades and when
// they let the effect end, the handle displacements, and settings refusing bad enumerations.
#include "effects/BeamEffector.h"
#include "effects/beams/BeamEmitter.h"

#include "app/Scheduler.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// One beam whose points lie at the given distances along X.
class BeamEffectors : public ::testing::Test
{
protected:
    void SetBeam(std::vector<f32> distances)
    {
        m_oObject.ClearBeams();
        qSBeam& beam = m_oObject.m_vSegments[m_oObject.AddBeam()];
        for (f32 d : distances)
        {
            qCBeamPoint p;
            p.m_v3Position = qCVec3(d, 0, 0);
            p.m_fSize = 2.0f;
            p.m_fDistance = d;
            beam.m_vPoints.Append(p);
        }
        m_oContext.m_pGraphic = &m_oObject;
    }
    void Run(qI3dBeamEffector& effector, f32 dt)
    {
        qSTime time;
        time.m_fElapsed = dt;
        effector.Update(m_oContext, time);
    }
    std::vector<f32> Alphas() const
    {
        std::vector<f32> out;
        for (const qCBeamPoint& p : m_oObject.m_vSegments[0].m_vPoints)
            out.push_back(p.m_oColor.m_fA);
        return out;
    }
    void ExpectAlphas(std::vector<f32> expected) const
    {
        std::vector<f32> got = Alphas();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-5f) << "point " << i;
    }
    void ResetAlphas()
    {
        for (qCBeamPoint& p : m_oObject.m_vSegments[0].m_vPoints)
            p.m_oColor.m_fA = 1.0f;
    }
    const qSBeam& Beam() const { return m_oObject.m_vSegments[0]; }

    qCBeamGraphic3dObject m_oObject;
    qSBeamUpdateContext m_oContext;
};
} // namespace

TEST_F(BeamEffectors, ShadingFollowsThePlaceAlongTheBeam)
{
    SetBeam({0.0f, 1.0f, 4.0f}); // t = 0, 0.25, 1
    qC3dBeamEffectorAlphaRampSetting alphaSetting;
    qC3dBeamEffectorAlphaRamp alpha;
    alpha.SetSettings(&alphaSetting);
    Run(alpha, 0.1f);
    ExpectAlphas({1, 1, 1}); // the default curve is 1
    alphaSetting.m_oAlpha.ResetToLinear();
    Run(alpha, 0.1f);
    ExpectAlphas({0, 0.25f, 1});

    qC3dBeamEffectorSizeRampSetting sizeSetting;
    qC3dBeamEffectorSizeRamp size;
    size.SetSettings(&sizeSetting);
    Run(size, 0.1f);
    EXPECT_EQ(Beam().m_vPoints[1].m_fSize, 2.0f);
    sizeSetting.m_oSize.ResetToLinear();
    Run(size, 0.1f);
    EXPECT_NEAR(Beam().m_vPoints[1].m_fSize, 0.5f, 1e-4f); // multiplied, not replaced

    qC3dBeamEffectorUvOffsetSetting uvSetting;
    uvSetting.m_oV.ResetToLinear();
    qC3dBeamEffectorUvOffset uv;
    uv.SetSettings(&uvSetting);
    Run(uv, 0.1f);
    EXPECT_NEAR(Beam().m_vPoints[2].m_v2TextureOffset.m_fX, 0.0f, 1e-5f);
    EXPECT_NEAR(Beam().m_vPoints[2].m_v2TextureOffset.m_fY, 1.0f, 1e-5f);

    qC3dBeamEffectorColorRampSetting colorSetting;
    colorSetting.m_oColor.SetKey(0.0f, qCColor(0, 0, 0, 0));
    colorSetting.m_oColor._SelectEvaluator();
    qC3dBeamEffectorColorRamp color;
    color.SetSettings(&colorSetting);
    Run(color, 0.1f);
    EXPECT_NEAR(Beam().m_vPoints[1].m_oColor.m_fR, 0.25f, 1e-5f);
    EXPECT_NEAR(Beam().m_vPoints[2].m_oColor.m_fA, 1.0f, 1e-5f);

    // A beam of length 0 is at t = 0 throughout; one without points is skipped.
    SetBeam({0.0f, 0.0f});
    Run(alpha, 0.1f);
    ExpectAlphas({0, 0});
    m_oObject.AddBeam();
    Run(color, 0.1f);
    EXPECT_TRUE(m_oObject.m_vSegments[1].m_vPoints.IsEmpty());
}

TEST_F(BeamEffectors, AppearFadeScalesTheWholeBeamAndEndsOnlyWhenFadedOut)
{
    SetBeam({0.0f, 2.0f});
    qC3dBeamEffectorFadeSetting setting;
    setting.m_fFadeInTime = 1.0f;
    setting.m_fFadeOutTime = 1.0f;
    qC3dBeamEffectorFade fade;
    fade.SetSettings(&setting);
    fade.Start();
    Run(fade, 0.5f);
    ExpectAlphas({0.5f, 0.5f});
    // Stopped halfway through the fade in: fades out from the factor reached.
    fade.RequestStop();
    EXPECT_FALSE(fade.IsFinished());
    ResetAlphas();
    Run(fade, 0.25f);
    ExpectAlphas({0.25f, 0.25f});
    EXPECT_FALSE(fade.IsFinished());
    ResetAlphas();
    Run(fade, 0.5f);
    ExpectAlphas({0, 0});
    EXPECT_TRUE(fade.IsFinished());

    // Both times 0: shown at once, and a stop ends on the next update.
    setting.m_fFadeInTime = setting.m_fFadeOutTime = 0.0f;
    fade.Start();
    ResetAlphas();
    Run(fade, 0.1f);
    ExpectAlphas({1, 1});
    fade.RequestStop();
    Run(fade, 0.1f);
    EXPECT_TRUE(fade.IsFinished());
}

TEST_F(BeamEffectors, SlideFadeRunsAFrontFromStartToEnd)
{
    SetBeam({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    struct Case
    {
        f32 elapsed, duration, behind, ahead;
        std::vector<f32> alphas;
    } cases[] = {
        {0.75f, 2.0f, 1, 0, {1, 0.5f, 0, 0, 0}}, // front at 1.5, smoothed over the second segment
        {0.75f, 2.0f, 0, 1, {0, 0, 1, 1, 1}},    // fading out hides from the start
        {0.0f, 2.0f, 1, 0, {0, 0, 0, 0, 0}},     // nothing revealed yet
        {0.0f, 0.0f, 1, 0, {1, 1, 1, 1, 0}},     // a zero duration has run its course
    };
    for (const Case& c : cases)
    {
        ResetAlphas();
        SlideBeamAlpha(m_oObject.m_vSegments[0], c.elapsed, c.duration, c.behind, c.ahead);
        ExpectAlphas(c.alphas);
    }
    // A beam of length 0 has a zero-length boundary segment: no smoothing, no NaN.
    SetBeam({0.0f, 0.0f});
    SlideBeamAlpha(m_oObject.m_vSegments[0], 0.5f, 1.0f, 1, 0);
    ExpectAlphas({0, 0});

    // Through the effector: a zero fade in time ends the fade in at once.
    SetBeam({0.0f, 4.0f});
    qC3dBeamEffectorFadeSetting setting;
    setting.m_eType = qSBeamEffectorFadeType::Slide;
    setting.m_fFadeOutTime = 2.0f;
    qC3dBeamEffectorFade fade;
    fade.SetSettings(&setting);
    fade.Start();
    Run(fade, 0.1f);
    EXPECT_FALSE(fade.m_bFadingIn);
    fade.RequestStop();
    ResetAlphas();
    Run(fade, 1.0f);
    EXPECT_FALSE(fade.IsFinished());
    ResetAlphas();
    Run(fade, 1.5f);
    EXPECT_TRUE(fade.IsFinished());
}

TEST_F(BeamEffectors, OscillationAddsTheCurveAlongItsAxisToOneHandle)
{
    SetBeam({0.0f, 1.0f});
    qC3dBeamEffectorOscillationSetting setting;
    setting.m_oOffset.ResetToLinear();
    setting.m_fPeriod = 2.0f;
    setting.m_uAxis = 1;
    qC3dBeamEffectorOscillation oscillation;
    oscillation.SetSettings(&setting);
    oscillation.Start();
    Run(oscillation, 5.0f);
    EXPECT_FLOAT_EQ(oscillation.m_fPhaseTime, 1.0f);
    EXPECT_NEAR(Beam().m_v3StartOffset.m_fY, 0.5f, 1e-4f);
    EXPECT_EQ(Beam().m_v3StartOffset.m_fX, 0.0f);

    setting.m_bApplyToStart = false;
    setting.m_uAxis = 2;
    m_oObject.BeginUpdate();
    EXPECT_EQ(Beam().m_v3StartOffset, qCVec3(0, 0, 0));
    Run(oscillation, 0.5f);
    EXPECT_NEAR(Beam().m_v3EndOffset.m_fZ, 0.75f, 1e-4f);

    setting.m_fPeriod = 0.0f; // does nothing
    m_oObject.BeginUpdate();
    Run(oscillation, 0.5f);
    EXPECT_EQ(Beam().m_v3EndOffset, qCVec3(0, 0, 0));
}

TEST_F(BeamEffectors, RandomOffsetDrawsZYXThenTheIntervalAndKeepsTheDraw)
{
    SetBeam({0.0f, 1.0f});
    qC3dBeamEffectorRandomOffsetSetting setting;
    setting.m_v3StartRange = qCVec3(1, 2, 3);
    setting.m_v3EndRange = qCVec3(4, 5, 6);
    qC3dBeamEffectorRandomOffset effector;
    effector.SetSettings(&setting);
    u32 state = 7;
    effector.SetRandomState(&state);
    effector.Start();

    u32 expected = 7;
    RandomRange(expected, 0, 0); // the interval drawn at the start
    auto drawn = [&](f32 r) { return RandomRange(expected, -r, r); };
    const f32 sz = drawn(3), sy = drawn(2), sx = drawn(1), ez = drawn(6), ey = drawn(5), ex = drawn(4);
    RandomRange(expected, 0, 0);
    Run(effector, 0.1f); // an interval of (0, 0) draws on every update
    EXPECT_EQ(Beam().m_v3StartOffset, qCVec3(sx, sy, sz));
    EXPECT_EQ(Beam().m_v3EndOffset, qCVec3(ex, ey, ez));
    EXPECT_EQ(state, expected);

    // A long interval keeps the drawn offsets, added again to the cleared beam offsets.
    setting.m_v2Interval = qCVec2(10, 10);
    Run(effector, 0.1f);
    m_oObject.BeginUpdate();
    const u32 before = state;
    Run(effector, 0.1f);
    EXPECT_EQ(state, before);
    EXPECT_NE(Beam().m_v3StartOffset, qCVec3(0, 0, 0));

    effector.SetRandomState(nullptr);
    EXPECT_EQ(effector.m_pRandomState, &GetSharedBeamEffectorRandomState());
}

// A part made outside an effect draws from the shared states until it is given its own.
TEST_F(BeamEffectors, NewPartsDrawFromTheSharedStates)
{
    SetBeam({0.0f, 1.0f});
    qC3dBeamEffectorRandomOffsetSetting setting;
    setting.m_v3StartRange = qCVec3(1, 1, 1);
    qC3dBeamEffectorRandomOffset effector;
    effector.SetSettings(&setting);
    ASSERT_EQ(effector.m_pRandomState, &GetSharedBeamEffectorRandomState());
    const u32 before = GetSharedBeamEffectorRandomState();
    effector.Start();
    Run(effector, 0.1f);
    u32 expected = before;
    for (int i = 0; i < 8; ++i) // the interval at the start, then six offsets and the interval
        RandomRange(expected, 0, 0);
    EXPECT_EQ(GetSharedBeamEffectorRandomState(), expected);
    EXPECT_NE(Beam().m_v3StartOffset, qCVec3(0, 0, 0));

    qC3dBeamEmitter emitter;
    EXPECT_EQ(emitter.m_pRandomState, &GetSharedBeamEmitterRandomState());
}

TEST(BeamEffectorSettings, ReadBackAndRefuseOutOfRangeEnumerations)
{
    EnsureMetaStarted();
    qC3dBeamEffectorOscillationSetting written;
    written.m_fPeriod = 3.0f;
    written.m_uAxis = 2;
    written.m_bApplyToStart = false;
    CRecords records;
    {
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&written, "Root"));
    }
    qC3dBeamEffectorOscillationSetting read;
    {
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    }
    EXPECT_EQ(read.m_fPeriod, 3.0f);
    EXPECT_EQ(read.m_uAxis, 2u);
    EXPECT_FALSE(read.m_bApplyToStart);

    // Files holding an axis above 2 or a fade type of 2 are refused (and never written).
    auto refused = [](qISerializable& valid, qISerializable& target, i64 bad) {
        CRecords out;
        {
            CRecordingSaver saver(out);
            ASSERT_TRUE(saver.SerializeRoot(&valid, "Root"));
        }
        auto it = std::find_if(out.rbegin(), out.rend(), [](const CRecord& r) { return r.m_cKind == 'I'; });
        ASSERT_NE(it, out.rend());
        it->m_iValue = bad;
        CRecordingLoader loader(out);
        EXPECT_FALSE(loader.SerializeRoot(&target, "Root"));
    };
    qC3dBeamEffectorOscillationSetting oscillation;
    refused(written, oscillation, 3);
    qC3dBeamEffectorFadeSetting fade, readFade;
    readFade.m_eType = qSBeamEffectorFadeType(2);
    refused(fade, readFade, 2);
    EXPECT_EQ(oscillation.m_uAxis, 0u); // a refused value is not taken
    CRecords out;
    CRecordingSaver saver(out);
    EXPECT_FALSE(saver.SerializeRoot(&readFade, "Root"));
}

TEST(BeamGraphicObject, BeamsAreAddedByIndexAndClearedToAnEmptyBox)
{
    qCBeamGraphic3dObject object;
    for (u32 i = 0; i < 9; ++i) // past the first 8: the list moves, indices stay good
        EXPECT_EQ(object.AddBeam(), i);
    EXPECT_EQ(object.GetLocalBox().m_v3Min, qCVec3(0, 0, 0));
    EXPECT_EQ(object.GetLocalBox().m_v3Max, qCVec3(0, 0, 0));
    const qSBeam& fresh = object.m_vSegments[8];
    EXPECT_FALSE(fresh.m_bTextureLengthMode);
    EXPECT_EQ(fresh.m_fTextureLength, 1.0f);

    object.ClearBeams();
    EXPECT_TRUE(object.m_vSegments.IsEmpty());
    EXPECT_TRUE(object.IsLocalBoxEmpty());
    object._SetBoxStale(false);
    object.EndUpdate(); // no beams: the inverted box, set once
    object._SetBoxStale(false);
    object.EndUpdate();
    EXPECT_FALSE(object.IsBoxStale());
}
