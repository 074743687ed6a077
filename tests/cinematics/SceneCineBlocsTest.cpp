/*
 * Runs the cinematic blocs that act on a whole scene: one blends render settings into the main
 * pipeline, one switches lights off, one puts the physics world to sleep. The fixture supplies a
 * scene with one empty level, a cinematic pointed at both, and a pipeline installed as the main
 * one. The tests call OnStart, OnUpdate and OnStop themselves and compare the state of pipeline,
 * lights or world before and after.
 */
#include "cinematics/SceneCineBlocs.h"

#include "game_framework/Cinematic.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/BaseLightGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "physics/FakePhysicWorldTestSupport.h"
#include "render/DebugDrawFlags.h"
#include "render/pipeline/RenderPipeline.h"

#include <gtest/gtest.h>

// Hands the scene a fake world held by value, so the pointer from GetWorld is good for as long as
// the context lives.
class qCSleepTestPhysicContext : public qIPhysicSceneContext
{
    Q_META_CLASS(qCSleepTestPhysicContext, 0x7E5C0A01u)

public:
    qCFakePhysicWorld m_oWorld;
    qIPhysicWorld* GetWorld() override { return &m_oWorld; }
};
Q_META_CLASS_REGISTER(qCSleepTestPhysicContext, qIPhysicSceneContext, MetaClassOption_NoCopy, nullptr)

namespace
{
class SceneCineBlocs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // The main pipeline is global state shared with other tests, so the one found here is kept
        // for TearDown to put back.
        m_pPrevious = GetMainViewPipeline();
        SetMainViewPipeline(&m_oPipeline);
        m_pRecord = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_pRecord->m_oLevel;
    }
    void TearDown() override
    {
        // Deactivation and clearing come before the pipeline is put back, so that blocs still in
        // play withdraw their users while the fixture's pipeline is the main one.
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        SetMainViewPipeline(m_pPrevious);
    }
    // The name is what a pointer text finds: an object added as grade answers to level:grade.
    template <class T>
    T* AddGo(const char* name)
    {
        auto* object = new T;
        object->SetName(qCTStringRef<qChar>(name));
        m_pRecord->m_oLevel.AddGameObject(object);
        return object;
    }
    u32 UserCount() { return m_oPipeline.GetSettingsStack().GetUsers().GetCount(); }

    // Members are destroyed in reverse order, so the pipeline outlives the scene and the cinematic
    // declared after it.
    qCRenderPipeline m_oPipeline;
    qCRenderPipeline* m_pPrevious = nullptr;
    qCGameScene m_oScene;
    qCLevelRecord* m_pRecord = nullptr;
    qCCinematic m_oCinematic;
};

TEST(RenderSettingsBlocWeight, FadesInAndOutWithTheFadeOutWinningWhereTheyMeet)
{
    struct SCase
    {
        f32 m_fDuration, m_fIn, m_fOut, m_fTime, m_fWeight;
    };
    // In the fourth case both fades cover 0.75 s: the fade-in would give 0.75 / 1.5 = 0.5, the
    // fade-out gives (2 - 0.75) / 1.5 = 0.833, and the fade-out is the one expected. With both
    // fades at zero the weight is 1 even at the two ends.
    for (const SCase& c : {SCase{4.0f, 1.0f, 1.0f, 0.5f, 0.5f}, SCase{4.0f, 1.0f, 1.0f, 2.0f, 1.0f},
                           SCase{4.0f, 1.0f, 1.0f, 3.5f, 0.5f}, SCase{2.0f, 1.5f, 1.5f, 0.75f, 0.8333333f},
                           SCase{2.0f, 0.0f, 0.0f, 0.0f, 1.0f}, SCase{2.0f, 0.0f, 0.0f, 2.0f, 1.0f}})
    {
        qCCineBlocRenderSettings bloc;
        bloc.SetDuration(c.m_fDuration);
        bloc.m_fFadeInDuration = c.m_fIn;
        bloc.m_fFadeOutDuration = c.m_fOut;
        EXPECT_NEAR(bloc.GetWeightAt(c.m_fTime), c.m_fWeight, 1e-5f) << c.m_fDuration << " " << c.m_fTime;
    }
    qCCineBlocRenderSettings bloc;
    bloc.SetDuration(4.0f);
    bloc.m_fFadeInDuration = 1.0f;
    bloc.m_fFadeOutDuration = 0.5f;
    qCTVector<qCVec2> points;
    bloc.GetDisplayCurve(points);
    ASSERT_EQ(points.GetCount(), 4u);
    // The middle points mark where the fade-in ends, at 1, and where the fade-out begins, at 4 -
    // 0.5 = 3.5.
    EXPECT_EQ(points[1], qCVec2(1.0f, 1.0f));
    EXPECT_EQ(points[2], qCVec2(3.5f, 1.0f));
    EXPECT_TRUE(bloc.IsIgnoredOnSkip());
}

TEST_F(SceneCineBlocs, RenderSettingsJoinTheMainStackFromTheFirstUpdateToTheStop)
{
    qCRenderSettingsGo* settings = AddGo<qCRenderSettingsGo>("grade");
    auto* bloc = new qCCineBlocRenderSettings;
    bloc->SetDuration(4.0f);
    bloc->m_fFadeInDuration = 1.0f;
    bloc->m_oRenderSettingsGos.Append("level:grade"_qs);
    bloc->m_oRenderSettingsGos.Append("level:missing"_qs);
    m_oCinematic.AddBloc(bloc);
    m_oCinematic.Activate();
    const u32 before = UserCount();
    bloc->OnStart({});
    ASSERT_EQ(bloc->GetUsers().GetCount(), 2u);
    EXPECT_EQ(UserCount(), before) << "not before the first update";
    bloc->OnUpdate({0.0f, 0.5f});
    EXPECT_EQ(UserCount(), before + 1) << "the pointer without a target contributes nothing";
    EXPECT_EQ(bloc->GetUsers()[0].m_pOwner, settings);
    EXPECT_EQ(bloc->GetUsers()[0].GetWeight(), 0.5f);
    // The unresolved pointer keeps its place in the list with a null owner, so users and pointers
    // stay index for index.
    EXPECT_EQ(bloc->GetUsers()[1].m_pOwner, nullptr);
    bloc->OnUpdate({0.0f, 2.0f});
    EXPECT_EQ(bloc->GetUsers()[0].GetWeight(), 1.0f);
    bloc->OnStop({});
    EXPECT_EQ(UserCount(), before);
    EXPECT_EQ(bloc->GetUsers().GetCount(), 0u);

    // A copy starts without users, whatever the bloc it was made from holds.
    bloc->OnStart({});
    bloc->OnUpdate({0.0f, 2.0f});
    const qCCineBlocRenderSettings copy(*bloc);
    EXPECT_EQ(copy.GetUsers().GetCount(), 0u);
    EXPECT_EQ(copy.m_oRenderSettingsGos.GetCount(), 2u);
    m_oCinematic.Deactivate();
    EXPECT_EQ(UserCount(), before) << "deactivation withdraws them too";
}

TEST_F(SceneCineBlocs, DisablingLightsRestoresOnlyThoseItSwitchedOff)
{
    auto* a = AddGo<qCOmniLightGo>("a");
    auto* b = AddGo<qCOmniLightGo>("b");
    auto* off = AddGo<qCOmniLightGo>("off");
    for (qCBaseLightGo* light : {static_cast<qCBaseLightGo*>(a), static_cast<qCBaseLightGo*>(b)})
        light->SetActive(true);
    off->SetActive(false);
    qCLightOverrideCineBloc bloc;
    // The bloc lives on the stack and is only pointed at the cinematic. AddBloc would put it among
    // the blocs that TearDown clears, after it is gone.
    bloc.SetCinematic(&m_oCinematic);
    bloc.OnStart({});
    EXPECT_EQ(bloc.GetDisabledLights().GetCount(), 2u);
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    bloc.OnStop({});
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
    // This light was off at the start, so it never entered the list that the stop switches back
    // on.
    EXPECT_FALSE(off->IsActive());
    EXPECT_EQ(bloc.GetDisabledLights().GetCount(), 0u);
}

TEST_F(SceneCineBlocs, PhysicsSleepsForTheSpanAndWakesEvenIfItSleptBefore)
{
    qCPreventPhysicWorldUpdateCineBloc bloc;
    bloc.SetCinematic(&m_oCinematic);
    bloc.OnStart({});
    EXPECT_EQ(bloc.GetPhysicWorld(), nullptr) << "no physics context: nothing";
    bloc.OnStop({});

    qCDebugDrawFlagsMgr flags;
    auto* context = m_oScene.CreateContext<qCSleepTestPhysicContext>();
    ASSERT_NE(context, nullptr);
    qCFakePhysicWorld* world = &context->m_oWorld;
    // Asleep before the start, yet awake after the stop: the bloc does not bring back the earlier
    // state.
    world->SetEnabled(false);
    bloc.OnStart({});
    EXPECT_EQ(bloc.GetPhysicWorld(), world);
    EXPECT_FALSE(world->IsEnabled());
    qSTime time;
    time.Advance(0.1f);
    m_oScene.GetScaledSteps().Update(time);
    EXPECT_TRUE(world->m_vSteps.empty()) << "the scene's step leaves a sleeping world alone";
    bloc.OnStop({});
    EXPECT_TRUE(world->IsEnabled());
    m_oScene.GetScaledSteps().Update(time);
    EXPECT_EQ(world->m_vSteps.size(), 1u);
}

TEST(SceneCineBlocsStore, TheRenderSettingsBlocStoresItsFadesAndList)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCCineBlocRenderSettings>([](qCCineBlocRenderSettings& bloc) {
        bloc.SetDuration(3.0f);
        bloc.m_fFadeInDuration = 0.5f;
        bloc.m_fFadeOutDuration = 0.25f;
        bloc.m_oRenderSettingsGos.Append("level:grade"_qs);
    });
    ExpectByteIdenticalRoundTrips<qCLightOverrideCineBloc>([](qCLightOverrideCineBloc& bloc) { bloc.SetDuration(2.0f); });
    ExpectByteIdenticalRoundTrips<qCPreventPhysicWorldUpdateCineBloc>(
        [](qCPreventPhysicWorldUpdateCineBloc& bloc) { bloc.SetDuration(2.0f); });
}
} // namespace
