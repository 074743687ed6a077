/*
 * Checks the cinematic blocs that act on the camera through modifiers: a fov curve, a shake, a
 * noise and a root that blends child modifiers. The fixture gives a cinematic a scene with a
 * camera context. A test activates the cinematic, starts a bloc to hook its modifier into the
 * context's tree, updates it at a local time, and then runs the tree over a fresh camera to see
 * the effect. The shake and the root fade out after their stop, so the tree has to run on before
 * it drops them. The remaining tests cover stored versions and the names, units and limits the
 * reflection shows to editors.
 */
#include "cinematics/CameraModifierCineBlocs.h"

#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "cameras/CameraSceneContext.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"
#include "meta/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Walks the attributes of the class and returns the first with this name, or null. A nested field
// is found under its full dotted name.
qIMetaField* FieldNamed(const qIMetaClass* meta, const std::string& name)
{
    for (qIMetaAttribute* field : meta->GetAttributes())
        if (Str(field->GetName()) == name)
            return field;
    return nullptr;
}

// A float written as editors write it: through the field's constraints.
f32 WrittenThroughConstraints(const qIMetaClass* meta, const char* name, f32 given)
{
    // A fresh axis per call, so no earlier write shows through. The result of -1000 lies outside
    // the expected values, so a missing field or a value of another type fails the caller's
    // comparison.
    qCCameraShakeAxis axis;
    qIMetaField* field = FieldNamed(meta, name);
    if (!field)
        return -1000.0f;
    qCVariant v;
    v.Attach(&given, GetMetaType<f32>(), false);
    EXPECT_TRUE(field->SetValueConstrained(&axis, v)) << name;
    qCVariant out;
    EXPECT_TRUE(field->GetValue(&axis, out)) << name;
    const f32* stored = out.GetValueAs<f32>();
    return stored ? *stored : -1000.0f;
}

// A cinematic in a scene with a camera context; the test runs the context's modifier tree over a
// camera of its own.
class CameraModifierCineBlocsTest : public ::testing::Test
{
protected:
    // The context has to exist before a test activates the cinematic, as the blocs look for it
    // then.
    CameraModifierCineBlocsTest()
    {
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCCameraSceneContext>();
        m_oCinematic.m_pScene = &m_oScene;
    }

    // Sets the start time before the bloc joins the cinematic. The returned pointer is good until
    // ClearBlocs() or the end of the fixture.
    template <class T>
    T* Add(f32 start = 0.0f)
    {
        auto* bloc = new T;
        bloc->m_fStartTime = start;
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }
    // One frame of the modifier tree over a fresh camera.
    qCCamera Apply(f32 dt = 0.0f)
    {
        qCCamera camera;
        qSTime time;
        time.m_fElapsed = dt;
        m_pContext->GetRootModifier().Update(time, camera, 1.0f);
        return camera;
    }
    qCCameraModifier& Root() { return m_pContext->GetRootModifier(); }

    qCGameScene m_oScene;
    qCCameraSceneContext* m_pContext = nullptr;
    qCCinematic m_oCinematic;
};

// The total is the local time in the bloc and the elapsed part the length of the frame.
qSTime CamModAt(f32 local, f32 elapsed = 0.0f)
{
    qSTime time;
    time.m_fElapsed = elapsed;
    time.m_fTotal = local;
    return time;
}

TEST_F(CameraModifierCineBlocsTest, TheFovBlocFollowsItsCurveWhileItPlays)
{
    auto* fov = Add<qCCineBlocCamFov>();
    qCTVector<qCVec2> points;
    fov->SetDuration(2.0f);
    fov->GetDisplayCurve(points);
    // 17 points are 16 equal steps over the 2 s, so index 8 sits at 1 s and index 16 at the end.
    ASSERT_EQ(points.GetCount(), 17u);
    EXPECT_EQ(points[0], qCVec2(0.0f, 70.0f));
    EXPECT_EQ(points[16].m_fX, 2.0f);
    EXPECT_NEAR(points[8].m_fY, 70.0f, 1e-4f) << "flat by default";

    // The curve runs over 0 to 1, not over seconds, so x = 1 is the end of the 2 s span.
    fov->m_oFovCurve.GetControlPoint(1).MoveTo(qCVec2(1.0f, 35.0f));
    fov->m_oFovCurve.GetControlPoint(1).m_v2InHandle = qCVec2(0.9f, 35.0f);
    // The handle was written directly, so the samples are rebuilt by hand before the curve is
    // read.
    fov->m_oFovCurve._RebuildSamples();
    m_oCinematic.Activate();
    fov->OnStart(CamModAt(0.0f));
    EXPECT_TRUE(Root().HasChild(&fov->m_oModifier));
    // The update only sets the modifier; Apply() then carries its fov to a camera. 2 s of 2 s is
    // position 1 on the curve, where the value is now 35.
    fov->OnUpdate(CamModAt(2.0f));
    EXPECT_NEAR(Apply().m_fFov, 35.0f, 1e-3f);
    fov->OnUpdate(CamModAt(0.0f));
    EXPECT_NEAR(Apply().m_fFov, 70.0f, 1e-3f);
    fov->OnStop(CamModAt(2.0f));
    EXPECT_FALSE(Root().HasChild(&fov->m_oModifier)) << "the effect ends at the stop";

    // A span of no length normalises by 0.01 s; without a context nothing is hooked.
    fov->SetDuration(0.0f);
    // 0.005 / 0.01 is position 0.5, already on the way down from 70. The modifier is read directly
    // because the stop has taken it out of the tree.
    fov->OnUpdate(CamModAt(0.005f));
    EXPECT_LT(fov->m_oModifier.m_fFov, 70.0f);
    // The context is looked up at activation, so the scene is taken away between a deactivation
    // and a new activation.
    m_oCinematic.Deactivate();
    m_oCinematic.m_pScene = nullptr;
    m_oCinematic.Activate();
    fov->OnStart(CamModAt(0.0f));
    EXPECT_EQ(Root().m_vpChildren.GetCount(), 0u);
    // A stop has to cope with a start that hooked nothing.
    fov->OnStop(CamModAt(0.0f));
}

TEST(CameraShakeAxisTest, AnAxisIsASineOfItsDrawnAmplitudeAndFrequency)
{
    EnsureMetaStarted();
    qCCameraShakeAxis axis;
    qCTString<qChar> label;
    axis.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "No");
    // The default amplitude is 0, which the label shows as "No" and which makes the axis give 0 at
    // any time.
    EXPECT_EQ(axis.Evaluate(0.5f, 1.0f, 1.0f), 0.0f);

    struct SCase
    {
        f32 m_fMean, m_fFrequency, m_fT, m_fIntensity, m_fScale;
        bool m_bInverted;
        f32 m_fExpected;
    };
    // A frequency of 1 completes one period in 2 s.
    const SCase cases[] = {
        {2.0f, 1.0f, 0.5f, 1.0f, 1.0f, false, 2.0f}, {2.0f, 1.0f, 1.5f, 1.0f, 1.0f, false, -2.0f},
        {2.0f, 1.0f, 2.0f, 1.0f, 1.0f, false, 0.0f}, {2.0f, 1.0f, 0.5f, 0.5f, 1.0f, false, 1.0f},
        {2.0f, 1.0f, 0.5f, 1.0f, 1.0f, true, -2.0f}, {2.0f, 0.5f, 0.5f, 1.0f, 2.0f, false, 2.0f},
    };
    for (const SCase& c : cases)
    {
        axis.m_fAmplitudeMean = c.m_fMean;
        axis.m_fFrequenceMean = c.m_fFrequency;
        axis.m_bInverted = c.m_bInverted;
        EXPECT_NEAR(axis.Evaluate(c.m_fT, c.m_fIntensity, c.m_fScale), c.m_fExpected, 1e-5f) << c.m_fT;
    }
    label.Clear();
    axis.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Yes (amplitude > 0)");

    // Amplitude, frequency, then the sign, each from the shared generator.
    axis.m_fAmplitudeBias = 1.0f;
    axis.m_fFrequenceBias = 0.5f;
    // The same seed is used twice: first to take the three numbers by hand, then to let
    // Randomize() take them. This pins the order of the draws as well as their use.
    qSRand(7);
    const u32 a = qRand(), f = qRand(), sign = qRand();
    qSRand(7);
    axis.Randomize();
    // A remainder of 0 to 999 is spread over -bias to just under +bias. With a bias of 1, a
    // remainder of 250 gives 0.25 * 2 - 1 = -0.5.
    EXPECT_FLOAT_EQ(axis.m_fAmplitudeOffset, f32(a % 1000) * 0.001f * 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(axis.m_fFrequencyOffset, f32(f % 1000) * 0.001f * 1.0f - 0.5f);
    EXPECT_EQ(axis.m_bInverted, (sign & 1u) != 0);
    axis.m_bInverseSinRand = false;
    qSRand(7);
    axis.Randomize();
    EXPECT_FALSE(axis.m_bInverted);
    // After two draws the generator has to stand at the third number.
    EXPECT_EQ(qRand(), sign) << "no third draw without the sign flag";
}

TEST_F(CameraModifierCineBlocsTest, TheShakeFadesOverItsSpanAndWithDistance)
{
    auto* shake = Add<qCCineBlocCamShake>();
    shake->SetDuration(4.0f);
    shake->m_oShake.m_oMoveX.m_fAmplitudeMean = 1.0f;
    shake->m_oShake.m_oMoveX.m_fFrequenceMean = 1.0f;
    // Keeps the start from drawing a sign that could turn the offset of +1 expected below into -1.
    shake->m_oShake.m_oMoveX.m_bInverseSinRand = false;
    m_oCinematic.Activate();
    shake->OnStart(CamModAt(0.0f));
    qCTransformCameraModifier& modifier = shake->m_oShake.m_oModifier;
    ASSERT_TRUE(Root().HasChild(&modifier));
    EXPECT_EQ(modifier.m_fWeight, 1.0f) << "a shake begins at full weight";

    struct SCase
    {
        f32 m_fFadeOutStart, m_fT, m_fIntensity;
    };
    // Fade-out start 0: the whole span fades; at or past the duration: full to the end.
    for (const SCase& c : {SCase{0.0f, 1.0f, 0.75f}, SCase{0.0f, 3.0f, 0.25f}, SCase{2.0f, 1.0f, 1.0f},
                           SCase{2.0f, 3.0f, 0.5f}, SCase{4.0f, 3.5f, 1.0f}, SCase{6.0f, 3.5f, 1.0f}})
    {
        shake->m_fFadeOutStart = c.m_fFadeOutStart;
        shake->OnUpdate(CamModAt(c.m_fT));
        EXPECT_FLOAT_EQ(shake->m_oShake.m_fIntensity, c.m_fIntensity) << c.m_fFadeOutStart << " " << c.m_fT;
    }
    // Fading is switched off for the rest of the test. At 0.5 s a frequency of 1 is at the top of
    // its sine, so the x offset equals the amplitude of 1.
    shake->m_fFadeOutStart = 4.0f;
    shake->OnUpdate(CamModAt(0.5f));
    EXPECT_NEAR(modifier.m_v3Offset.m_fX, 1.0f, 1e-5f);

    // Distance: full up to the near distance, gone from the far one.
    shake->m_bDistanceAttenuation = true;
    // Near is 10 and far is 20, so 15 lies half way and gives 0.5. The values at 10 and 20 check
    // both borders, and 25 that the factor does not go below 0.
    for (const auto& [x, factor] : {std::pair{15.0f, 0.5f}, {20.0f, 0.0f}, {10.0f, 1.0f}, {25.0f, 0.0f}})
    {
        // Starts from identity on each pass, so the translation is the whole transform.
        m_oCinematic.m_mTransform = qCMatrix4::Identity;
        m_oCinematic.m_mTransform.SetTranslation(qCVec3(x, 0.0f, 0.0f));
        EXPECT_FLOAT_EQ(shake->GetDistanceFactor(), factor) << x;
    }
    // The context's planar flag drops the height; its own distances serve when asked for.
    m_oCinematic.m_mTransform.SetTranslation(qCVec3(0.0f, 15.0f, 0.0f));
    EXPECT_EQ(shake->GetDistanceFactor(), 0.5f);
    // With the height of 15 dropped, the distance is 0 and the shake is at full strength.
    m_pContext->m_uShakePlanarDistance = 1;
    EXPECT_EQ(shake->GetDistanceFactor(), 1.0f);
    m_pContext->m_uShakePlanarDistance = 0;
    shake->m_bUseContextDistances = false;
    // At the same distance of 15 the context's own range would give 0.5, so a factor of 1 shows
    // that the bloc's range is in use.
    shake->m_fNearDistance = 15.0f;
    shake->m_fFarDistance = 30.0f;
    EXPECT_EQ(shake->GetDistanceFactor(), 1.0f);
    // The context's scale multiplies what the fade and the distance leave: 1 * 1 * 0.5.
    m_pContext->m_fShakeIntensityScale = 0.5f;
    shake->OnUpdate(CamModAt(1.0f));
    EXPECT_FLOAT_EQ(shake->m_oShake.m_fIntensity, 0.5f);

    // The stop fades it out over 0.1 s, then the context drops it.
    shake->OnStop(CamModAt(4.0f));
    // After 0.05 s of the 0.1 s the modifier is still listed with some weight. Another 0.06 s
    // passes the end, and that run of the tree drops it.
    Apply(0.05f);
    EXPECT_TRUE(Root().HasChild(&modifier));
    EXPECT_GT(modifier.m_fWeight, 0.0f);
    Apply(0.06f);
    EXPECT_FALSE(Root().HasChild(&modifier));
}

TEST_F(CameraModifierCineBlocsTest, ARestartedShakeMovesToTheEndWithNewOffsets)
{
    auto* fov = Add<qCCineBlocCamFov>();
    auto* shake = Add<qCCineBlocCamShake>();
    shake->m_oShake.m_oRollZ.m_fAmplitudeBias = 1.0f;
    m_oCinematic.Activate();
    shake->OnStart(CamModAt(0.0f));
    // The tree does not run between this stop and the restart, so the shake is still listed and
    // the fov comes in behind it. The restart has to move the shake, not add it a second time.
    shake->OnStop(CamModAt(1.0f));
    fov->OnStart(CamModAt(0.0f));
    qSRand(3);
    shake->OnStart(CamModAt(0.25f));
    ASSERT_EQ(Root().m_vpChildren.GetCount(), 2u);
    EXPECT_EQ(Root().m_vpChildren[1], &shake->m_oShake.m_oModifier) << "listed once, last";
    EXPECT_EQ(shake->m_oShake.m_fStartTime, 0.25f);
    // The restart also takes back the fade-out that the stop had begun.
    EXPECT_EQ(shake->m_oShake.m_oModifier.m_fWeight, 1.0f);
    fov->OnStop(CamModAt(1.0f));
    // Destroyed while listed: the shake takes its modifier out.
    m_oCinematic.ClearBlocs();
    EXPECT_EQ(Root().m_vpChildren.GetCount(), 0u);
}

TEST_F(CameraModifierCineBlocsTest, TheNoiseEasesItsWeightInAndOut)
{
    auto* noise = Add<qCCineBlocCamNoise>();
    noise->m_fMaxIntensity = 0.8f;
    // An ease length in seconds, a local time, and the weight expected at a maximum intensity of
    // 0.8.
    struct SCase
    {
        f32 m_fEase, m_fT, m_fWeight;
    };
    // The bloc lasts 5 s. With an ease of 3 s the two ends overlap, and at 2.5 s both stand at (1
    // + cos(30 degrees)) / 2 = 0.933. They are not multiplied, which would give 0.87. An ease of 0
    // is at full weight from the first moment.
    const SCase cases[] = {{1.0f, 0.0f, 0.0f},  {1.0f, 0.5f, 0.4f}, {1.0f, 1.0f, 0.8f}, {1.0f, 4.0f, 0.8f},
                           {1.0f, 4.5f, 0.4f},  {1.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.8f}, {3.0f, 2.5f, 0.8f * 0.9330127f},
                           {3.0f, 1.5f, 0.4f}};
    for (const SCase& c : cases)
    {
        noise->m_fEaseInOut = c.m_fEase;
        EXPECT_NEAR(noise->GetIntensityAt(c.m_fT), c.m_fWeight, 1e-5f) << c.m_fEase << " " << c.m_fT;
    }
    qCTVector<qCVec2> points;
    noise->GetDisplayCurve(points);
    // Easing gives the display a rise, a level part and a fall, hence four points; without it two
    // points are enough.
    EXPECT_EQ(points.GetCount(), 4u);
    noise->m_fEaseInOut = 0.0f;
    // The same vector is passed again, so a count of 2 also shows that it is refilled and not
    // appended to.
    noise->GetDisplayCurve(points);
    ASSERT_EQ(points.GetCount(), 2u);
    // The display runs up to 1 and does not take in the maximum intensity of 0.8.
    EXPECT_EQ(points[1], qCVec2(5.0f, 1.0f));

    m_oCinematic.Activate();
    noise->OnStart(CamModAt(0.0f));
    EXPECT_TRUE(Root().HasChild(&noise->m_oCamModifier));
    noise->OnUpdate(CamModAt(2.0f));
    EXPECT_FLOAT_EQ(noise->m_oCamModifier.m_fWeight, 0.8f);
    noise->OnStop(CamModAt(5.0f));
    // Unlike the shake, the noise leaves the tree at the stop itself, as its easing already ended
    // inside the span.
    EXPECT_FALSE(Root().HasChild(&noise->m_oCamModifier));
}

TEST_F(CameraModifierCineBlocsTest, TheCameraRootBlendsItsChildrenTogether)
{
    auto* root = Add<qCCamRootCineBloc>();
    EXPECT_EQ(qCCamRootCineBloc::FindFirstIn(&m_oCinematic), root);
    // A modifier of the test's own placed under the root's modifier. It sets the fov to 30, so the
    // weight of the root can be read from the camera: 70 at none, 50 at half, 30 at full.
    qCFovCameraModifier child;
    child.m_fFov = 30.0f;
    root->m_oModifier.AddChild(&child);
    m_oCinematic.Activate();

    // Blend time 0: on and off at once.
    root->m_fBlendTime = 0.0f;
    root->m_iBlendMode = 1;
    root->OnStart(CamModAt(0.0f));
    EXPECT_FLOAT_EQ(Apply(0.01f).m_fFov, 30.0f);
    root->OnStop(CamModAt(1.0f));
    // The run of the tree after the stop takes the root out, since a blend time of 0 leaves
    // nothing to fade.
    EXPECT_FLOAT_EQ(Apply(0.01f).m_fFov, 70.0f);
    EXPECT_FALSE(Root().HasChild(&root->m_oModifier));

    // A linear blend of 1 s: half way after half a second, and the same on the way out.
    root->m_fBlendTime = 1.0f;
    root->OnStart(CamModAt(0.0f));
    root->OnStart(CamModAt(0.0f));
    EXPECT_EQ(Root().m_vpChildren.GetCount(), 1u) << "a restart lists it once";
    // 0.5 s of a 1 s blend is weight 0.5, and 70 + (30 - 70) * 0.5 = 50. The second half brings it
    // to 30.
    EXPECT_NEAR(Apply(0.5f).m_fFov, 50.0f, 1e-3f);
    EXPECT_NEAR(Apply(0.5f).m_fFov, 30.0f, 1e-3f);
    root->OnStop(CamModAt(1.0f));
    EXPECT_NEAR(Apply(0.5f).m_fFov, 50.0f, 1e-3f);
    EXPECT_TRUE(Root().HasChild(&root->m_oModifier));
    // The fade-out is only half done here. Deactivation does not wait for the rest of it.
    m_oCinematic.Deactivate();
    EXPECT_FALSE(Root().HasChild(&root->m_oModifier));

    // Mode 0 keeps the weight it has.
    root->m_iBlendMode = 0;
    root->m_oModifier.m_fWeight = 0.5f;
    m_oCinematic.Activate();
    root->OnStart(CamModAt(0.0f));
    // A blend would have reached 30 or started from 70; with mode 0 the weight of 0.5 set above is
    // used as it is.
    EXPECT_NEAR(Apply(0.5f).m_fFov, 50.0f, 1e-3f);
    // Done while the local child still exists, because the root's modifier keeps a pointer to it.
    root->Deactivate();
}

TEST(CameraModifierCineBlocsStoredTest, EveryBlocRoundTripsAndReadsItsOlderVersions)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCCineBlocCamFov>([](qCCineBlocCamFov& b) { b.SetDuration(3.0f); });
    ExpectByteIdenticalRoundTrips<qCCineBlocCamShake>([](qCCineBlocCamShake& b) {
        b.m_fFadeOutStart = 1.0f;
        b.m_bDistanceAttenuation = true;
        b.m_oShake.m_oFov.m_fAmplitudeMean = 2.0f;
    });
    ExpectByteIdenticalRoundTrips<qCCineBlocCamNoise>([](qCCineBlocCamNoise& b) {
        b.m_fEaseInOut = 1.0f;
        b.m_oCamModifier.m_v3RotFrequency = qCVec3(1.0f, 2.0f, 3.0f);
    });
    ExpectByteIdenticalRoundTrips<qCCamRootCineBloc>([](qCCamRootCineBloc& b) { b.m_iBlendMode = 4; });

    // The shake bloc: the fade-out start from 1.1, the distances from 1.2; its axes of 1.0 hold
    // no sign flag, those of 1.1 a minimum and a range.
    qCCineBlocCamShake shake;
    // Values that differ from the defaults, so that a field missing from an older text can be told
    // from one that was read.
    shake.m_fFadeOutStart = 1.5f;
    shake.m_bDistanceAttenuation = true;
    shake.m_oShake.m_oMoveY.m_fAmplitudeMean = 2.0f;
    shake.m_oShake.m_oMoveY.m_fAmplitudeBias = 4.0f;
    const std::string saved = SaveToText(shake);
    // The end of the stored bloc. The older versions are made by cutting it short, so the text has
    // to end in just these fields.
    const std::string tail = "f|=1\nf|=1.5\nb|=1\nb|=1\nf|=10\nf|=20\n";
    ASSERT_NE(saved.find(tail), std::string::npos) << saved;
    const std::string axis = "f|m_fAmplitudeMean=2\nf|m_fAmplitudeBias=4\nf|m_fFrequenceMean=1\n"
                             "f|m_fFrequenceBias=0\nb|m_bInverseSinRand=1\n";
    ASSERT_NE(saved.find(axis), std::string::npos) << saved;
    // Each pass makes two separate texts: one with an older bloc and current axes, and one with a
    // current bloc and older axes.
    for (u32 minor : {0u, 1u, 2u})
    {
        SCOPED_TRACE(minor);
        std::string text = saved;
        ASSERT_TRUE(ReplaceOnce(text, "qCCineBlocCamShake[277917759](1.2)",
                                "qCCineBlocCamShake[277917759](1." + std::to_string(minor) + ")"));
        // Version 1.0 ends before the fade-out start and 1.1 right after it, while 1.2 keeps the
        // whole tail.
        ASSERT_TRUE(ReplaceOnce(text, tail, minor == 0 ? "f|=1\n" : minor == 1 ? "f|=1\nf|=1.5\n" : tail));
        qCCineBlocCamShake back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_fFadeOutStart, minor >= 1 ? 1.5f : 0.0f);
        EXPECT_EQ(back.m_bDistanceAttenuation, minor >= 2);
        EXPECT_EQ(back.m_oShake.m_oMoveY.m_fAmplitudeMean, 2.0f);

        std::string old = saved;
        ASSERT_TRUE(ReplaceOnce(old, "qCCameraShakeAxis[278172385](1.2)",
                                "qCCameraShakeAxis[278172385](1." + std::to_string(minor) + ")"));
        if (minor == 0)
        {
            // The flag has to go from all the axes of the shake, so this runs until no more is
            // found.
            while (ReplaceOnce(old, "b|m_bInverseSinRand=1\n", ""))
            {
            }
        }
        qCCineBlocCamShake fromOld;
        ASSERT_TRUE(LoadFromText(old, fromOld)) << old;
        // In 1.1 the stored 2 and 4 are a minimum and a range. They turn into a mean of 2 + 4 / 2
        // = 4 and a bias of 4 / 2 = 2.
        EXPECT_EQ(fromOld.m_oShake.m_oMoveY.m_fAmplitudeMean, minor == 1 ? 4.0f : 2.0f);
        EXPECT_EQ(fromOld.m_oShake.m_oMoveY.m_fAmplitudeBias, minor == 1 ? 2.0f : 4.0f);
    }

    // The fov bloc of 1.0 holds one more float before its curve.
    qCCineBlocCamFov fov;
    fov.SetDuration(2.0f);
    std::string text = SaveToText(fov);
    ASSERT_TRUE(ReplaceOnce(text, "qCCineBlocCamFov[293632184](1.2)", "qCCineBlocCamFov[293632184](1.0)"));
    // The extra 9 goes in right behind the duration of 2. If it were not skipped, it would be
    // taken for the start of the curve and the point count would not come out as 2.
    ASSERT_TRUE(ReplaceOnce(text, "f|=2\n", "f|=2\nf|=9\n")) << text;
    qCCineBlocCamFov back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_EQ(back.GetDuration(), 2.0f);
    EXPECT_EQ(back.m_oFovCurve.GetPointCount(), 2u);
}
} // namespace

TEST(CameraShakeAxisTest, ReflectionKeepsBiasesAndFrequencyAboveTheirMinimums)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCCameraShakeAxis::GetStaticMetaClass();
    struct SCase
    {
        const char* m_pName;
        f32 m_fGiven, m_fStored;
    };
    // A mean amplitude may be negative and stays at -3. Both biases stop at 0 and the mean
    // frequency at 0.1, so 0.05 is raised to 0.1.
    const SCase cases[] = {
        {"m_fAmplitudeMean", -3.0f, -3.0f}, {"m_fAmplitudeBias", -1.0f, 0.0f}, {"m_fAmplitudeBias", 0.5f, 0.5f},
        {"m_fFrequenceMean", 0.05f, 0.1f},  {"m_fFrequenceMean", 2.0f, 2.0f},  {"m_fFrequenceBias", -0.2f, 0.0f},
    };
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(WrittenThroughConstraints(meta, c.m_pName, c.m_fGiven), c.m_fStored) << c.m_pName;
    // A frequency carries no unit. The unit objects are shared, so comparing addresses is enough.
    for (const char* name : {"m_fFrequenceMean", "m_fFrequenceBias"})
        EXPECT_EQ(FieldNamed(meta, name)->GetUnitConvert().GetUnit(), &qUnits::NoUnit) << name;
}

TEST(CameraShakeTest, EachAxisCarriesTheUnitOfWhatItMoves)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCCameraShake::GetStaticMetaClass();
    struct SCase
    {
        const char* m_pName;
        const qCUnit* m_pStorage;
        const qCUnit* m_pDisplay; // null: not checked
    };
    const SCase cases[] = {
        {"m_oMoveX", &qUnits::Meters, &qUnits::Centimeters}, {"m_oMoveY", &qUnits::Meters, &qUnits::Centimeters},
        {"m_oMoveZ", &qUnits::Meters, &qUnits::Centimeters}, {"m_oRollX", &qUnits::Radians, nullptr},
        {"m_oRollY", &qUnits::Radians, nullptr},             {"m_oRollZ", &qUnits::Radians, nullptr},
        {"m_oFov", &qUnits::Degrees, nullptr},
    };
    // Movements are stored in metres and shown in centimetres, rolls are stored in radians and the
    // fov in degrees.
    for (const SCase& c : cases)
    {
        const qIMetaField* field = FieldNamed(meta, c.m_pName);
        ASSERT_NE(field, nullptr) << c.m_pName;
        EXPECT_EQ(field->GetUnitConvert().GetStorageUnit(), c.m_pStorage) << c.m_pName;
        if (c.m_pDisplay)
        {
            EXPECT_EQ(field->GetUnitConvert().GetDisplayUnit(), c.m_pDisplay) << c.m_pName;
        }
    }
}

TEST(CameraNoiseBlocTest, TheModifierVectorsAreReflectedThroughTheBloc)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCCineBlocCamNoise::GetStaticMetaClass();
    qCCineBlocCamNoise bloc;
    // Ties the dotted name and the label an editor sees to the member of the modifier that must
    // receive the value.
    struct SCase
    {
        const char* m_pName;
        const char* m_pLabel;
        qCVec3 qCNoiseCameraModifier::*m_pMember;
        const qCUnit* m_pStorage;
        const qCUnit* m_pDisplay;
    };
    // The reflected names differ from the members behind them, for example MoveAmount for
    // m_v3PosAmplitude. A null storage unit is an expectation here and is checked; a null display
    // unit is skipped.
    const SCase cases[] = {
        {"m_oCamModifier.m_v3MoveAmount", "Move magnitude", &qCNoiseCameraModifier::m_v3PosAmplitude, &qUnits::Meters,
         &qUnits::Centimeters},
        {"m_oCamModifier.m_v3MoveFrequency", "Move frequency", &qCNoiseCameraModifier::m_v3PosFrequency, nullptr, nullptr},
        {"m_oCamModifier.m_v3RollAmount", "Roll magnitude", &qCNoiseCameraModifier::m_v3RotAmplitude, &qUnits::Radians,
         nullptr},
        {"m_oCamModifier.m_v3RollFrequency", "Roll frequency", &qCNoiseCameraModifier::m_v3RotFrequency, nullptr, nullptr},
    };
    // Grows by 10 per field, giving (1, 2, 3), then (11, 12, 13) and so on. A name bound to the
    // wrong vector would leave the member read below without its value.
    f32 k = 1.0f;
    for (const SCase& c : cases)
    {
        qIMetaField* field = FieldNamed(meta, c.m_pName);
        ASSERT_NE(field, nullptr) << c.m_pName;
        EXPECT_EQ(Str(field->GetLabel()), c.m_pLabel);
        EXPECT_EQ(field->GetUnitConvert().GetStorageUnit(), c.m_pStorage) << c.m_pName;
        if (c.m_pDisplay)
        {
            EXPECT_EQ(field->GetUnitConvert().GetDisplayUnit(), c.m_pDisplay) << c.m_pName;
        }
        qCVec3 given{k, k + 1.0f, k + 2.0f};
        qCVariant v;
        v.Attach(&given, GetMetaType<qCVec3>(), false);
        // Written through the bloc's own class and read back from the nested modifier, which shows
        // that the dotted name reaches into it.
        ASSERT_TRUE(field->SetValue(&bloc, v)) << c.m_pName;
        const qCVec3& held = bloc.m_oCamModifier.*c.m_pMember;
        EXPECT_EQ(held.m_fX, k);
        EXPECT_EQ(held.m_fZ, k + 2.0f);
        k += 10.0f;
    }
    EXPECT_EQ(FieldNamed(meta, "m_fEaseInOut")->GetUnitConvert().GetStorageUnit(), &qUnits::Seconds);
    EXPECT_EQ(FieldNamed(meta, "m_fMaxIntensity")->GetUnitConvert().GetStorageUnit(), &qUnits::RatioUnit);
}
