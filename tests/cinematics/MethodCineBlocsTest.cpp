/*
 * Checks the two blocs that call a bound float method while a cinematic plays: a ramp and a noise.
 * The fixture puts one recording object into a level and binds a bloc's delegate to it by path and
 * method id, so a value computed in OnUpdate ends up in the object's vector, where the tests read
 * it. A played bloc needs the cinematic's scene and level set first, then Activate, then its
 * updates. The store tests work without a scene: they edit saved text to imitate older data and
 * clone blocs through their meta class.
 */
#include "cinematics/MethodCineBlocs.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/PosRotGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/Noise.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Records the floats its method is given.
class qCMethodBlocTestGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCMethodBlocTestGo, 0x7E5C0901u)

public:
    static constexpr u32 kSetLevel = 0x7E5C0911u;
    // Appends instead of overwriting, so a test can check how many calls arrived as well as their
    // values. A stray call from OnStart or OnStop would show up as an extra entry.
    void Sc_SetLevel(f32 level) { m_vLevels.push_back(level); }
    static void Fill(qIMetaClass* meta)
    {
        // The delegate finds the method through this id and not through a C++ pointer, so the id
        // registered here and the one written in AddBloc have to be the same constant.
        RegisterMetaMethod<qCMethodBlocTestGo>(meta, kSetLevel, "Sc_SetLevel"_qs, &qCMethodBlocTestGo::Sc_SetLevel,
                                               {"level"_qs});
    }
    std::vector<f32> m_vLevels;
};
Q_META_CLASS_REGISTER(qCMethodBlocTestGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCMethodBlocTestGo::Fill)

namespace
{
class MethodCineBlocs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // The cinematic gets its scene and level before any bloc is added, because a "level:" path is
    // looked up in that level. The name given to the target has to match the "lamp" of the path in
    // AddBloc.
    void SetUp() override
    {
        qCLevelRecord* record = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &record->m_oLevel;
        m_pTarget = new qCMethodBlocTestGo;
        m_pTarget->SetName("lamp"_qs);
        record->m_oLevel.AddGameObject(m_pTarget);
    }
    // Ends playing while the scene and the target still exist. The members are destroyed only
    // after this, the cinematic before the scene because it is declared later.
    void TearDown() override { m_oCinematic.Deactivate(); }
    template <class T>
    T* AddBloc(f32 duration)
    {
        auto* bloc = new T;
        bloc->SetDuration(duration);
        bloc->m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
        bloc->m_oDelegate.m_uMethodId = qCMethodBlocTestGo::kSetLevel;
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }

    qCGameScene m_oScene;
    qCCinematic m_oCinematic;
    qCMethodBlocTestGo* m_pTarget = nullptr;
};

TEST_F(MethodCineBlocs, TheRampPassesTheScaledCurveOnUpdatesOnly)
{
    auto* ramp = AddBloc<qCFloatRampMethodCineBloc>(4.0f);
    ramp->m_fMagnitude = 2.0f;
    m_oCinematic.Activate();
    ramp->OnStart({});
    // The second number is the time inside the bloc. At 2 of 4 seconds the curve stands at 0.5,
    // and times the magnitude 2 that gives 1; at 4 seconds it gives 2. Start and stop must add
    // nothing, hence exactly two entries.
    ramp->OnUpdate({0.0f, 2.0f});
    ramp->OnUpdate({0.0f, 4.0f});
    ramp->OnStop({});
    EXPECT_EQ(m_pTarget->m_vLevels, (std::vector<f32>{1.0f, 2.0f}));

    // A level pointer keeps its target across a scene change; a deactivated bloc invokes nothing.
    ramp->OnSceneChanged();
    ramp->OnUpdate({0.0f, 1.0f});
    EXPECT_EQ(m_pTarget->m_vLevels.size(), 3u);
    m_oCinematic.Deactivate();
    ramp->OnUpdate({0.0f, 1.0f});
    EXPECT_EQ(m_pTarget->m_vLevels.size(), 3u);
}

TEST_F(MethodCineBlocs, TheNoiseFadesToItsMeanAtBothEnds)
{
    auto* noise = AddBloc<qCFloatNoiseMethodCineBloc>(2.0f);
    noise->m_fMagnitude = 3.0f;
    noise->m_fMean = 5.0f;
    m_oCinematic.Activate();
    // The four times are the start, a point just past the fade-in, the middle and the end. At both
    // ends the noise has faded out entirely, so the mean 5 is compared exactly.
    for (f32 t : {0.0f, 0.35f, 1.0f, 2.0f})
        noise->OnUpdate({0.0f, t});
    ASSERT_EQ(m_pTarget->m_vLevels.size(), 4u);
    EXPECT_EQ(m_pTarget->m_vLevels[0], 5.0f);
    EXPECT_EQ(m_pTarget->m_vLevels[3], 5.0f);
    // Past the fades: cosine-interpolated lattice values around the mean.
    const f32 u = 0.35f * 10.0f;
    const f32 w = (1.0f - std::cos((u - 3.0f) * 3.1415927f)) * 0.5f;
    EXPECT_NEAR(m_pTarget->m_vLevels[1], (IntegerNoise(4) * w + IntegerNoise(3) * (1.0f - w)) * 3.0f + 5.0f, 1e-5f);
    EXPECT_NEAR(m_pTarget->m_vLevels[2], IntegerNoise(10) * 3.0f + 5.0f, 1e-5f);

    // Without a fade-out the last update carries full noise; without frequency the noise is flat.
    noise->m_fFadeOutDuration = 0.0f;
    // Evaluate takes time, magnitude and mean as arguments, so the bloc's own magnitude and mean
    // play no part here. Time 2 lands on lattice value 20.
    EXPECT_NEAR(noise->Evaluate(2.0f, 3.0f, 5.0f), IntegerNoise(20) * 3.0f + 5.0f, 1e-5f);
    noise->m_fFrequency = 0.0f;
    noise->m_fPhase = 2.0f;
    // With a frequency of 0 the time drops out and the phase alone picks the lattice value, with
    // its sign turned: 0 - 2 = -2. Two different times therefore give the same result.
    EXPECT_NEAR(noise->Evaluate(1.0f, 1.0f, 0.0f), IntegerNoise(-2), 1e-6f);
    EXPECT_NEAR(noise->Evaluate(1.5f, 1.0f, 0.0f), IntegerNoise(-2), 1e-6f);
}

TEST_F(MethodCineBlocs, TheNoiseCurveIsAppendedATenthOfASecondApart)
{
    struct SCase
    {
        f32 m_fDuration;
        u32 m_uPoints;
    };
    // A bloc of 0.05 s is shorter than one step and gives a single point, at its end. One second
    // gives the times 0, 0.1 and so on up to 1.0, which makes 11.
    for (const SCase& c : {SCase{0.05f, 1u}, SCase{1.0f, 11u}})
    {
        qCFloatNoiseMethodCineBloc noise;
        noise.SetDuration(c.m_fDuration);
        qCTVector<qCVec2> points;
        points.Append(qCVec2(-1.0f, -1.0f));
        noise.GetDisplayCurve(points);
        ASSERT_EQ(points.GetCount(), c.m_uPoints + 1) << c.m_fDuration;
        EXPECT_EQ(points[0], qCVec2(-1.0f, -1.0f)) << "what was there stays";
        // One point was there before, so index m_uPoints is the last one. Its time must equal the
        // duration exactly, without the rounding that adding up tenths would bring.
        EXPECT_EQ(points[c.m_uPoints].m_fX, c.m_fDuration);
        EXPECT_EQ(points[c.m_uPoints].m_fY, noise.Evaluate(c.m_fDuration, 0.5f, 0.5f));
    }
}

TEST(MethodCineBlocsStore, StoredFormsReadBackAndOldNoiseKeepsItsFades)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCFloatRampMethodCineBloc>([](qCFloatRampMethodCineBloc& bloc) {
        bloc.m_fMagnitude = 2.5f;
        bloc.m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
    });
    ExpectByteIdenticalRoundTrips<qCFloatNoiseMethodCineBloc>([](qCFloatNoiseMethodCineBloc& bloc) {
        bloc.m_fPhase = 0.25f;
        bloc.m_fFadeInDuration = 0.1f;
    });
    qCFloatNoiseMethodCineBloc noise;
    // Neither value is 0.3, so the 0.3 expected below can't come from the saved text.
    noise.m_fFadeInDuration = 0.5f;
    noise.m_fFadeOutDuration = 0.75f;
    std::string text = SaveToText(noise);
    const std::string header = "qCFloatNoiseMethodCineBloc[" + std::to_string(qCFloatNoiseMethodCineBloc::kTypeId) + "](1.1)";
    // The last five characters of the header are the version, "(1.1)". Changing it and taking out
    // both fade lines gives the 1.0 form, for which loading has to supply the fades itself.
    ASSERT_TRUE(ReplaceOnce(text, header, header.substr(0, header.size() - 5) + "(1.0)")) << text;
    ASSERT_TRUE(ReplaceOnce(text, "f|m_fFadeInDuration=0.5\nf|m_fFadeOutDuration=0.75\n", "")) << text;
    qCFloatNoiseMethodCineBloc back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_EQ(back.m_fFadeInDuration, 0.3f);
    EXPECT_EQ(back.m_fFadeOutDuration, 0.3f);
}
// A copy made through the meta class keeps the values and the bound method, and its delegate's
// pointer answers to the copy, not to the original.
TEST(MethodCineBlocsStore, CopiesKeepTheirValuesAndHostTheirOwnDelegate)
{
    EnsureMetaStarted();
    qCFloatRampMethodCineBloc ramp;
    ramp.m_fMagnitude = 2.5f;
    ramp.m_oDelegate.m_uMethodId = 0x1234u;
    ramp.m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
    auto* rampCopy = static_cast<qCFloatRampMethodCineBloc*>(ramp.GetMetaClass()->CloneInstance(&ramp));
    ASSERT_NE(rampCopy, nullptr);
    EXPECT_EQ(rampCopy->m_fMagnitude, 2.5f);
    EXPECT_EQ(rampCopy->m_oDelegate.m_uMethodId, 0x1234u);
    EXPECT_STREQ(rampCopy->m_oDelegate.m_pTarget.GetPath().CStr(), "level:lamp");
    // The cast turns the copy into its owner base, whose address may differ from that of the bloc.
    // A host still pointing at the original would dangle as soon as the original was destroyed
    // before the copy.
    EXPECT_EQ(rampCopy->m_oDelegate.GetHost(), static_cast<qIGoPtrOwner*>(rampCopy));
    rampCopy->GetMetaClass()->DeleteInstance(rampCopy);

    qCFloatNoiseMethodCineBloc noise;
    noise.m_fMean = 4.0f;
    noise.m_fPhase = 0.25f;
    noise.m_fFadeOutDuration = 0.75f;
    auto* noiseCopy = static_cast<qCFloatNoiseMethodCineBloc*>(noise.GetMetaClass()->CloneInstance(&noise));
    ASSERT_NE(noiseCopy, nullptr);
    EXPECT_EQ(noiseCopy->m_fMean, 4.0f);
    EXPECT_EQ(noiseCopy->m_fPhase, 0.25f);
    EXPECT_EQ(noiseCopy->m_fFadeOutDuration, 0.75f);
    EXPECT_EQ(noiseCopy->m_oDelegate.GetHost(), static_cast<qIGoPtrOwner*>(noiseCopy));
    noiseCopy->GetMetaClass()->DeleteInstance(noiseCopy);
}
} // namespace
