// The slide, hurt and death states on a body machine: the slide mirrors the controller's flag,
// hits request the hurt state by kind (lethal, harmless, damaging), and death empties the vacuum,
// raises the player-dead flag and starts the scene's countdown, never ending by itself.
#include "TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/gameplay/Hittable.h"
#include "game/combat/TkHittables.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkVacuum.h"
#include "game/player/states/TkBodyStates.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"

namespace
{
using Hurt = qCTkEntityCpntEnhancedStateHurt;
using Death = qCTkEntityCpntEnhancedStateDeath;
using Slide = qCTkEntityCpntEnhancedStateSlide;
// One frame at 60 steps a second; the hurt test counts its frames against this.
constexpr f32 kBodyDt = 1.0f / 60.0f;

// Builds an entity from a hittable, a hurt state listening to it and a state machine. A test first
// names the machine's states with UseStates and then calls Start, since the settings have to be
// complete when the entity is built.
class TkBodyStatesTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oHittable, "hittable");
        TkName(m_oHurt, "hurt");
        TkName(m_oMain, "main");
        TkPick(m_oHurt.m_oHittablePicker, "hittable");
        Add(m_oHittable);
        Add(m_oHurt);
        Add(m_oMain);
    }
    void UseStates(std::initializer_list<const char*> states)
    {
        for (const char* state : states)
        {
            m_oMain.m_vStates.Append(qCEntityCpntPicker());
            // The picker just appended is the last one, hence the count minus one. Calling
            // UseStates again would extend the list rather than replace it.
            TkPick(m_oMain.m_vStates[m_oMain.m_vStates.GetCount() - 1], state);
        }
    }
    void Start()
    {
        Build();
        for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
            if (!cpnt->IsActive() && !cpnt->GetMetaClass()->IsKindOf(qCEntityCpntEnhancedState::GetStaticMetaClass()))
                cpnt->Activate();
    }
    // Null while no state is running, which the slide test relies on before and after the slide.
    qCEntityCpntEnhancedState* Current() const
    {
        return Get<qCEntityCpntEnhancedStateMachine>("main")->GetCurrentState();
    }
    // Moves the scene clock on before the update, so the host's time and the frame's total agree.
    // Just the step phase is run, as that is where the machine is updated.
    void Frame(f32 dt = kBodyDt)
    {
        m_oHost.m_fSceneTime += dt;
        qSTime time;
        time.m_fElapsed = dt;
        time.m_fTotal = m_oHost.m_fSceneTime;
        m_oHost.m_aoSchedulers[EntityPhase_Step].Update(time);
    }
    // A hit of amount on the entity, with its result record (killed or not) or none.
    void Hit(f32 amount, bool withResult, bool killed)
    {
        qCBasicDamage damage;
        damage.m_fAmount = amount;
        qCBasicDamageFeedback feedback;
        feedback.m_bTargetDead = killed;
        qSEntityHitEvent event;
        // The event holds pointers to locals of this function, so they are good for the duration
        // of the dispatch and no longer. A null feedback stands for a hit without a result record.
        event.m_pDamage = &damage;
        event.m_pFeedback = withResult ? &feedback : nullptr;
        ASSERT_TRUE(SendEntityHit(*m_pEntity, event));
    }

    qCTkEntityCpntBaseHittableSettings m_oHittable;
    qCTkEntityCpntEnhancedStateHurtSettings m_oHurt;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
};
} // namespace

TEST_F(TkBodyStatesTest, HitsRequestTheHurtStateByKindAndItLastsItsTime)
{
    UseStates({"hurt"});
    Start();
    auto* hurt = Get<Hurt>("hurt");
    // The cases run on one entity, in order. The first two request nothing and so leave no state
    // behind; each later one runs until its hurt state has ended before the next hit is sent.
    struct Case
    {
        f32 amount;
        bool result, killed;
        bool requested, damaging;
    } cases[] = {
        {5.0f, true, true, false, false},  // lethal: the death state's
        {5.0f, false, false, false, false}, // no result
        {0.0f, true, false, true, false},
        {-2.0f, true, false, true, false}, // a heal
        {5.0f, true, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        Hit(c.amount, c.result, c.killed);
        EXPECT_EQ(hurt->IsRequested(), c.requested);
        EXPECT_EQ(hurt->IsDamagingHit(), c.damaging);
        if (!c.requested)
            continue;
        // A hit just files a request. The machine acts on it in its next update, and entering the
        // state uses the request up.
        Frame();
        ASSERT_EQ(Current(), hurt);
        EXPECT_FALSE(hurt->IsRequested());
        EXPECT_EQ(hurt->IsDamagingHit(), c.damaging); // kept for the animation
        int steps = 1;
        // The limit of 200 frames makes a state that does not end fail the count below instead of
        // hanging the test.
        while (Current() == hurt && steps < 200)
        {
            Frame();
            ++steps;
        }
        // Entered on the first frame, updated from the next: 1 s of updates.
        EXPECT_NEAR(steps - 1, 60, 1);
        // The damaging flag outlives the request but not the state, so the harmless hits of later
        // cases do not inherit it.
        EXPECT_FALSE(hurt->IsDamagingHit());
    }
}

TEST_F(TkBodyStatesTest, AHurtListenerLeavingDuringADispatchSkipsNoOtherListener)
{
    Start();
    auto* hittable = Get<qCTkEntityCpntBaseHittable>("hittable");
    auto* hurt = Get<Hurt>("hurt");
    struct CLeaver
    {
        // Takes the hurt state's listener out of the list while that list is being walked. The
        // entry removed lies before the running one, so the rest move forward by one, and a walk
        // by plain index would then step over the counter.
        void OnHit(const qSEntityHitEvent&) { m_pHurt->UnbindPersistentData(); }
        Hurt* m_pHurt;
    } leaver{hurt};
    struct CCounter
    {
        void OnHit(const qSEntityHitEvent&) { ++m_iCalls; }
        int m_iCalls = 0;
    } counter;
    // The listener list: the hurt state (bound at start), then the leaver, then the counter.
    hittable->m_oPostHitDelegates.ConnectMember<&CLeaver::OnHit>(&leaver);
    hittable->m_oPostHitDelegates.ConnectMember<&CCounter::OnHit>(&counter);
    Hit(1.0f, true, false);
    EXPECT_EQ(counter.m_iCalls, 1);
    // The second hit unbinds a state that is no longer bound, which must be harmless, and the
    // counter must again be reached exactly once.
    Hit(1.0f, true, false);
    EXPECT_EQ(counter.m_iCalls, 2);
    // The two listeners are locals, while the hittable belongs to the fixture's entity and
    // outlives them, so they have to be disconnected before the function returns.
    hittable->m_oPostHitDelegates.RemoveMember<&CLeaver::OnHit>(&leaver);
    hittable->m_oPostHitDelegates.RemoveMember<&CCounter::OnHit>(&counter);
}

// The hurt and death states take the game's hittable: one of the engine's own kind is not theirs,
// and its hits request nothing.
TEST_F(TkBodyStatesTest, OnlyTheGamesHittableFeedsTheHurtState)
{
    EXPECT_EQ(m_oHurt.m_oHittablePicker.m_pRequiredClass, qCTkEntityCpntBaseHittableSettings::GetStaticMetaClass());
    EXPECT_EQ(qCTkEntityCpntEnhancedStateDeathSettings().m_oHittablePicker.m_pRequiredClass,
              qCTkEntityCpntBaseHittableSettings::GetStaticMetaClass());
    qCEntityCpntHittableSettings plain;
    TkName(plain, "plain");
    Add(plain);
    // Points the hurt state away from the fixture's hittable. That one remains on the entity, so
    // the hit below is still delivered, just not through the component the state has picked.
    TkPick(m_oHurt.m_oHittablePicker, "plain");
    UseStates({"hurt"});
    Start();
    Hit(5.0f, true, false);
    EXPECT_FALSE(Get<Hurt>("hurt")->IsRequested());
}

TEST_F(TkBodyStatesTest, TheSlideMirrorsTheControllersSlideFlag)
{
    qCTkEntityCpntCharacterControllerSettings controller;
    qCTkEntityCpntEnhancedStateSlideSettings slide;
    TkName(controller, "ctrl");
    TkName(slide, "slide");
    Add(controller);
    Add(slide);
    UseStates({"slide"});
    Start();
    auto* ctrl = Get<qCTkEntityCpntCharacterController>("ctrl");
    Frame();
    EXPECT_EQ(Current(), nullptr);
    // The test writes the controller's flag directly, so no ground or input is needed to start a
    // slide. The state follows on the next frame, stays through a further one, and ends on the
    // frame after the flag drops.
    ctrl->m_bSliding = true;
    Frame();
    EXPECT_EQ(Current(), Get<Slide>("slide"));
    Frame();
    EXPECT_EQ(Current(), Get<Slide>("slide"));
    ctrl->m_bSliding = false;
    Frame();
    EXPECT_EQ(Current(), nullptr);
}

TEST(TkDeathState, ReleasesTheVacuumRaisesTheFlagAndStartsTheCountdownWithoutEverEnding)
{
    EnsureMetaStarted();
    qCTkGameScene scene;
    // The flag that marks the player as dead lives in this context, so the scene needs it before
    // the player dies.
    auto* world = scene.CreateContext<qCTkWorldStateSceneContext>();
    CTkPlayerHost host;
    qCTkEntityCpntVacuumSettings vacuum;
    qCTkEntityCpntEnhancedStateDeathSettings death;
    qCEntityCpntEnhancedStateMachineSettings main;
    TkName(vacuum, "vacuum");
    TkName(death, "death");
    TkName(main, "main");
    main.m_vStates.Append(qCEntityCpntPicker());
    TkPick(main.m_vStates[0], "death");
    qCTVector<qIEntityCpntSettings*> list;
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&vacuum, &death, &main})
        list.Append(s);
    qCTkEntityCpntAspirableSettings aspirable;
    qCTVector<qIEntityCpntSettings*> itemList;
    itemList.Append(&aspirable);
    // The item is an entity of its own, put into the vacuum below so that there is something for
    // death to release.
    auto item = std::make_unique<qCEntity>(&scene);
    item->SetSceneHost(&host);
    item->Build(itemList);
    item->EnterScene();
    auto player = std::make_unique<qCEntity>(&scene);
    player->SetSceneHost(&host);
    player->Build(list);
    player->EnterScene();
    const u32 vacuumId = qCHashId("vacuum"_qs).GetId();
    auto* vac = static_cast<qCTkEntityCpntVacuum*>(player->FindCpntByName(&vacuumId));
    // Has to succeed for the later check to mean anything: a vacuum that was empty from the start
    // would pass IsEmpty as well.
    ASSERT_TRUE(vac->AddToInventory(static_cast<qCTkEntityCpntAspirable*>(
        item->FindCpnt(qCTkEntityCpntAspirable::s_pMetaClass))));
    const u32 mainId = qCHashId("main"_qs).GetId();
    auto* machine = static_cast<qCEntityCpntEnhancedStateMachine*>(player->FindCpntByName(&mainId));
    machine->Activate();
    qSTime time;
    time.m_fElapsed = kBodyDt;
    CLogCapture log;
    // 600 updates of 1/60 s make 10 s, twice the countdown of 5 s, and the state is still the
    // current one. No hit is sent: death is the machine's single state and is entered without one.
    for (int i = 0; i < 600; ++i)
        host.m_aoSchedulers[EntityPhase_Step].Update(time);
    ASSERT_NE(machine->GetCurrentState(), nullptr);
    EXPECT_EQ(machine->GetCurrentState()->GetMetaClass(), Death::GetStaticMetaClass());
    EXPECT_TRUE(vac->IsEmpty());
    // The count is 1 after 600 updates, so the release happens once on entering the state and is
    // not repeated while it runs.
    EXPECT_EQ(item->GetDeferredNotifyCount(), 1u);
    EXPECT_TRUE(world->IsPlayerDead());
    // Still the full 5 s after 10 s of updates: the state sets the countdown but does not run it
    // down.
    EXPECT_FLOAT_EQ(scene.GetRespawnCountdown(), 5.0f); // no in-game settings
    EXPECT_FALSE(log.Contains("death")) << "the death screen takes over without a log line";
    machine->Deactivate();
    // Leaving the state takes the flag back but does not touch the countdown.
    EXPECT_FALSE(world->IsPlayerDead());
    EXPECT_FLOAT_EQ(scene.GetRespawnCountdown(), 5.0f);
    player.reset();
    item.reset();
}

TEST(TkDeathState, FindsTheWorldStateAmongNewerContextsAndStopsTheCutscenes)
{
    EnsureMetaStarted();
    qCTkGameScene scene;
    auto* world = scene.CreateContext<qCTkWorldStateSceneContext>();
    // Created after the world state, so a search that accepted the newest context, whatever its
    // kind, would end up here and the player-dead flag would stay down.
    auto* cutscenes = scene.CreateContext<qCTkCutsceneSceneContext>(); // the newer context
    // The world state is given the cutscenes explicitly; through this link the death below reaches
    // them with its stop request.
    world->SetCutsceneContext(cutscenes);
    CTkPlayerHost host;
    qCTkEntityCpntEnhancedStateDeathSettings death;
    qCEntityCpntEnhancedStateMachineSettings main;
    TkName(death, "death");
    TkName(main, "main");
    main.m_vStates.Append(qCEntityCpntPicker());
    TkPick(main.m_vStates[0], "death");
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&death);
    list.Append(&main);
    auto player = std::make_unique<qCEntity>(&scene);
    player->SetSceneHost(&host);
    player->Build(list);
    player->EnterScene();
    const u32 mainId = qCHashId("main"_qs).GetId();
    auto* machine = static_cast<qCEntityCpntEnhancedStateMachine*>(player->FindCpntByName(&mainId));
    machine->Activate();
    qSTime time;
    time.m_fElapsed = kBodyDt;
    // A single step is enough, because the flag is raised and the stop request made when the state
    // is entered.
    host.m_aoSchedulers[EntityPhase_Step].Update(time);
    ASSERT_NE(machine->GetCurrentState(), nullptr);
    EXPECT_TRUE(world->IsPlayerDead());
    EXPECT_EQ(cutscenes->GetStopRequests(), 1u);
    machine->Deactivate();
    EXPECT_FALSE(world->IsPlayerDead());
    EXPECT_EQ(cutscenes->GetStopRequests(), 1u); // only dying stops them
    player.reset();
}

// The slide's older layouts carry parameters now the controller's: each is skipped in full.
TEST(TkBodyStateSettings, OlderSlideLayoutsAreSkippedAndHurtDeathRoundTrip)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= 6; ++minor)
    {
        SCOPED_TRACE(minor);
        qCTkEntityCpntEnhancedStateSlideSettings written, read;
        // The flag index is the value that must survive. If a parameter of an older layout were
        // skipped in part, the remainder would be taken for other fields and this number or the
        // load itself would fail.
        written.m_iFlagIndex = 5;
        std::string text;
        {
            const qIMetaClass* classes[] = {written.GetMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_iFlagIndex, 5);
    }
    qCTkEntityCpntEnhancedStateHurtSettings hurt, hurtRead;
    // 0.25 has an exact binary form, so the value read back can be compared for equality without a
    // tolerance.
    hurt.m_fHurtTime = 0.25f;
    TkPick(hurt.m_oHittablePicker, "hittable");
    ASSERT_TRUE(LoadFromText(SaveToText(hurt), hurtRead));
    EXPECT_EQ(hurtRead.m_fHurtTime, 0.25f);
    EXPECT_EQ(hurtRead.m_oHittablePicker.m_oMainId.GetId(), hurt.m_oHittablePicker.m_oMainId.GetId());
    qCTkEntityCpntEnhancedStateDeathSettings death, deathRead;
    TkPick(death.m_oHittablePicker, "hittable");
    ASSERT_TRUE(LoadFromText(SaveToText(death), deathRead));
    EXPECT_EQ(deathRead.m_oHittablePicker.m_oMainId.GetId(), death.m_oHittablePicker.m_oMainId.GetId());
}
