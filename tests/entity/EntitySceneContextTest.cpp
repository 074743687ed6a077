/*
 * Drives an entity scene context through a real game scene and checks what it adds to the scene's
 * frame. Small recorders join the step phase, the named events or the scene events and write
 * journals, whose text shows both what ran and in which order. Time goes in through Update or
 * Frame, is cut into sub-steps of at most 0.04 s and reaches the recorders and components from
 * there. The fixture creates one context per test. A test that removes it from the scene must also
 * delete it, after its last use of anything the context holds.
 */
#include "EntityTestSupport.h"

#include "app/ApplicationSectionTestSupport.h"
#include "app/PerformanceProfile.h"
#include "entity/EntityModifier.h"
#include "entity/EntitySceneContext.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Together with the priority 0 this id names the recorder's step in the phase scheduler, so adding
// and removing must pass the same pair.
constexpr u32 kRecorderStepTypeId = 0x7E6C0201u;

// Joins the step phase of a context, records each run and queues one deferred call per run.
struct CSubStepRecorder
{
    // The call is queued from inside the run, so a journal of "rfrf" shows a flush after each
    // sub-step, while "rrff" would mean one flush at the end of the frame.
    void Step(const qSTime& time)
    {
        m_vRuns.push_back(time);
        m_sJournal += "r";
        m_pContext->QueueDeferredCall(qIEntitySceneHost::DeferredCall::FromMember<&CSubStepRecorder::Flushed>(this));
    }
    void Flushed() { m_sJournal += "f"; }

    // Used without a check by Step, so it must be set before the scene is first updated.
    qCEntitySceneContext* m_pContext = nullptr;
    std::vector<qSTime> m_vRuns;
    std::string m_sJournal;
};
using CSubStepRecorderStep = qCTArrayScheduleStep<CSubStepRecorder, &CSubStepRecorder::Step>;

// Records named events as "<name" and ">name"; posts "B" from inside "A".
struct CEventRecorder
{
    // The closing mark is written after the post returns. If "B" were delivered from inside "A",
    // the journal would read "<A <B >B >A ".
    void OnEvent(const qCGameNamedEvent& event)
    {
        const std::string name = event.GetName().CStr();
        m_sJournal += "<" + name + " ";
        if (name == "A")
            m_pContext->PostNamedEvent(qCGameNamedEvent("B"_qs));
        m_sJournal += ">" + name + " ";
    }
    qCEntitySceneContext* m_pContext = nullptr;
    std::string m_sJournal;
};

class EntitySceneContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and would otherwise carry entries over from an earlier test.
        CJournalCpnt::s_sJournal.clear();
        m_pContext = m_oScene.CreateContext<qCEntitySceneContext>();
    }

    qCGameScene m_oScene;
    qCEntitySceneContext* m_pContext = nullptr;
};

TEST_F(EntitySceneContextTest, AttachPutsTheFivePhaseStepsInTheSceneListsAndDetachTakesThemOut)
{
    EXPECT_EQ(GetEntitySceneContext(&m_oScene), m_pContext);
    EXPECT_STREQ(qCEntitySceneContext::GetStaticMetaClass()->GetLabel().CStr(), "Entity scene context");
    EXPECT_EQ(qCEntitySceneContext::kTypeId, 0x0E8BB363u);

    struct SRow
    {
        i32 m_iPriority;
        bool m_bScaled;
    };
    // The first four rows are looked up in the scaled list and the last one in the unscaled list,
    // which matches the counts of 4 and 1 checked below.
    const SRow rows[] = {{7000, true}, {6000, true}, {-3000, true}, {-9000, true}, {500, false}};
    const u32 scaledBefore = 4; // the scene's own steps
    EXPECT_EQ(m_oScene.GetScaledSteps().GetStepCount(), scaledBefore + 4);
    EXPECT_EQ(m_oScene.GetUnscaledSteps().GetStepCount(), 1u);
    for (const SRow& row : rows)
    {
        qCScheduler& list = row.m_bScaled ? m_oScene.GetScaledSteps() : m_oScene.GetUnscaledSteps();
        EXPECT_NE(list.FindStep(row.m_iPriority, 0), nullptr) << row.m_iPriority;
    }
    // Taken while the context is attached, so that leaving the scene can be seen to remove exactly
    // one listener.
    const u32 listeners = GetPerformanceProfileListenerCount();

    m_oScene.RemoveContext(m_pContext);
    EXPECT_EQ(m_oScene.GetScaledSteps().GetStepCount(), scaledBefore);
    EXPECT_EQ(m_oScene.GetUnscaledSteps().GetStepCount(), 0u);
    EXPECT_EQ(GetPerformanceProfileListenerCount(), listeners - 1);
    EXPECT_EQ(GetEntitySceneContext(&m_oScene), nullptr);
    // The context outlives its removal and merely has no scene any more; the test owns it from
    // here and deletes it.
    EXPECT_EQ(m_pContext->GetScene(), nullptr);
    delete m_pContext;
}

TEST_F(EntitySceneContextTest, StepPhaseRunsInSubStepsWithAFlushAfterEach)
{
    struct SRow
    {
        f32 m_fElapsed;
        std::vector<f32> m_vRuns;
    };
    // An elapsed time of 0 still gives one run of 0. For 0.1 s the runs are 0.04, 0.04 and the
    // remaining 0.02.
    const SRow rows[] = {
        {0.0f, {0.0f}},
        {0.04f, {0.04f}},
        {0.08f, {0.04f, 0.04f}},
        {0.1f, {0.04f, 0.04f, 0.02f}},
    };
    for (const SRow& row : rows)
    {
        // A scene per row starts from a fresh time, so the totals of one row do not depend on the
        // rows before it.
        qCGameScene scene;
        auto* context = scene.CreateContext<qCEntitySceneContext>();
        CSubStepRecorder recorder;
        recorder.m_pContext = context;
        context->GetPhaseScheduler(EntityPhase_Step)
            ->AddToArrayStep<CSubStepRecorderStep>(&recorder, {0, kRecorderStepTypeId, false, 1});

        scene.Update(qSTime{row.m_fElapsed, 0.0f});
        // The sub-steps count up from the scene's total: with 0.1 s the third run is expected at
        // the total plus 0.08.
        const f32 total = scene.GetSceneTime().m_fTotal;
        ASSERT_EQ(recorder.m_vRuns.size(), row.m_vRuns.size()) << row.m_fElapsed;
        std::string journal;
        for (size_t i = 0; i < row.m_vRuns.size(); ++i)
        {
            EXPECT_NEAR(recorder.m_vRuns[i].m_fElapsed, row.m_vRuns[i], 1e-6f) << row.m_fElapsed << " run " << i;
            EXPECT_NEAR(recorder.m_vRuns[i].m_fTotal, total + 0.04f * static_cast<f32>(i), 1e-6f);
            journal += "rf";
        }
        // Full sub-steps are exactly 0.04 s.
        for (size_t i = 0; i + 1 < row.m_vRuns.size(); ++i)
            EXPECT_EQ(recorder.m_vRuns[i].m_fElapsed, 0.04f);
        EXPECT_EQ(recorder.m_sJournal, journal);
        // The recorder is declared after the scene and so destroyed before it; its step must be
        // taken out while it still exists.
        context->GetPhaseScheduler(EntityPhase_Step)->RemoveFromArrayStep(&recorder, {0, kRecorderStepTypeId});
    }
}

TEST_F(EntitySceneContextTest, AHugeOrNonFiniteTimeScaleEndsTheFrameAndIsReportedOncePerScene)
{
    struct SRow
    {
        f32 m_fScale;
        const char* m_pScaleText;
        size_t m_uRuns;
        f32 m_fLastRun;
        bool m_bReported;
    };
    const f32 inf = std::numeric_limits<f32>::infinity();
    // The longest frame is kMaxSubSteps full sub-steps and one last run, hence the extra 1.
    const size_t capped = qCEntityUpdatePhases::kMaxSubSteps + 1;
    // The reported rows with a finite scale stop at the limit with a full last run of 0.04 s.
    // Infinity and NaN give a single run of 0. A scale of 600 turns 1/60 s into 10 s, which is 250
    // runs of 0.04 s and a last one close to 0; that fits, so nothing is logged.
    const SRow rows[] = {
        {1e30f, "1e+30", capped, 0.04f, true},
        {inf, "inf", 1, 0.0f, true},
        {1e9f, "1e+09", capped, 0.04f, true},
        // The modifiers' product is NaN: nothing to run either.
        {std::numeric_limits<f32>::quiet_NaN(), "nan", 1, 0.0f, true},
        // Ten seconds in one frame still run whole.
        {600.0f, "", capped, 0.0f, false},
    };
    const bool noFlags[2] = {false, false};
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.m_fScale);
        qCGameScene scene;
        scene.SetSceneName("Arena"_qs);
        auto* context = scene.CreateContext<qCEntitySceneContext>();
        CSubStepRecorder recorder;
        recorder.m_pContext = context;
        context->GetPhaseScheduler(EntityPhase_Step)
            ->AddToArrayStep<CSubStepRecorderStep>(&recorder, {0, kRecorderStepTypeId, false, 1});
        qCEntityFloatModifier scale(row.m_fScale);
        // The modifier is handed over by address and lives on the stack, which is why it is
        // removed again at the end of the row.
        context->GetTimeScaleModifiers().AddModifier(&scale);

        CLogCapture log;
        // The scale the modifiers give applies from the next frame on.
        scene.Frame(qSTime{1.0f / 60.0f, 0.0f}, noFlags);
        // Drops the runs of the first frame, which still used the scale from before the modifier.
        recorder.m_vRuns.clear();
        scene.Frame(qSTime{1.0f / 60.0f, 1.0f / 60.0f}, noFlags);
        ASSERT_EQ(recorder.m_vRuns.size(), row.m_uRuns);
        EXPECT_NEAR(recorder.m_vRuns.back().m_fElapsed, row.m_fLastRun, 1e-4f);
        for (size_t i = 0; i + 1 < recorder.m_vRuns.size(); ++i)
            ASSERT_EQ(recorder.m_vRuns[i].m_fElapsed, 0.04f) << i;
        // A third frame with the same scale doubles the runs, yet the log must still hold a single
        // line, which shows that the report is made once for the scene and not once per frame.
        scene.Frame(qSTime{1.0f / 60.0f, 2.0f / 60.0f}, noFlags);
        EXPECT_EQ(recorder.m_vRuns.size(), 2 * row.m_uRuns);

        ASSERT_EQ(log.Lines().size(), row.m_bReported ? 1u : 0u) << log.Text();
        if (row.m_bReported)
        {
            EXPECT_EQ(log.Lines()[0].m_eLevel, qSLogLevel::Warn);
            EXPECT_TRUE(log.Contains({"Scene 'Arena'", std::string("time scale ") + row.m_pScaleText, "dropped"}))
                << log.Text();
        }
        context->GetTimeScaleModifiers().RemoveModifier(&scale);
        context->GetPhaseScheduler(EntityPhase_Step)->RemoveFromArrayStep(&recorder, {0, kRecorderStepTypeId});
    }
}

TEST_F(EntitySceneContextTest, TimeScaleIsTheProductOfTheModifiersFromTheNextFrameOn)
{
    // Two halves multiply to 0.25; a sum would give 1 and the last modifier alone 0.5.
    qCEntityFloatModifier slow(0.5f), slower(0.5f);
    qCEntityModifiersHolder& modifiers = m_pContext->GetTimeScaleModifiers();
    modifiers.AddModifier(&slow);
    modifiers.AddTempModifier(&slower, 10.0f);
    // After attaching, the unscaled list holds one step, at 500. The step at 400 comes with the
    // temporary modifier.
    EXPECT_NE(m_oScene.GetUnscaledSteps().FindStep(400, qCEntityModifiersHolder::kTypeId), nullptr);

    const bool noFlags[2] = {false, false};
    // The first frame already ends with a scale of 0.25 but its own elapsed time is still the full
    // 0.1 s. The second frame runs 0.1 * 0.25 = 0.025 s.
    m_oScene.Frame(qSTime{0.1f, 0.1f}, noFlags);
    EXPECT_EQ(m_oScene.GetTimeScale(), 0.25f);
    EXPECT_FLOAT_EQ(m_oScene.GetSceneTime().m_fElapsed, 0.1f);
    m_oScene.Frame(qSTime{0.1f, 0.2f}, noFlags);
    EXPECT_FLOAT_EQ(m_oScene.GetSceneTime().m_fElapsed, 0.025f);

    // Leaving the scene drops the temporary modifiers and their step.
    m_oScene.RemoveContext(m_pContext);
    EXPECT_EQ(m_oScene.GetUnscaledSteps().FindStep(400, qCEntityModifiersHolder::kTypeId), nullptr);
    EXPECT_FALSE(modifiers.HasTempModifier(&slower));
    // The lasting modifier is not dropped with the temporary ones, so it is taken out by hand
    // before the context is deleted. The modifiers reference points into the context and is valid
    // until then.
    modifiers.RemoveModifier(&slow);
    delete m_pContext;
}

TEST_F(EntitySceneContextTest, WithNoFlagDefinedEveryObjectFlagIsEnabledOnceTheSceneStarts)
{
    EXPECT_EQ(m_pContext->GetEnabledFlags(), 0u);
    m_oScene.StartGame();
    // The mask goes from no bit to all 64 bits at the start, so a check made before the start
    // would find no flag enabled.
    EXPECT_EQ(m_pContext->GetEnabledFlags(), ~u64(0));
    m_oScene.StopGame();
}

// The scene start copies the Game section's animation switch and batch size; the entities' 3D
// graphic components read them through their scene host.
TEST_F(EntitySceneContextTest, TheSceneStartTakesTheAnimationSwitchAndBatchSizeOfTheGameSection)
{
    const qIEntitySceneHost& host = *m_pContext;
    // Before the start the host answers its own defaults, false and 30, whatever the section
    // holds.
    EXPECT_FALSE(host.IsAnimationThreading());
    EXPECT_EQ(host.GetAnimationSplitThreshold(), 30);
    qCTestApplicationSection<qCGameApplicationSettingsSection> section;
    ASSERT_NE(section.Get(), nullptr);
    const bool threading = section->m_bMultithreadedAnimation;
    const u32 batch = section->m_uAnimationBatchSize;
    // Both values must be in place before StartGame, since that is when they are copied. True and
    // 12 differ from the defaults above, so the checks cannot pass without the copy.
    section->m_bMultithreadedAnimation = true;
    section->m_uAnimationBatchSize = 12;
    m_oScene.StartGame();
    EXPECT_TRUE(host.IsAnimationThreading());
    EXPECT_EQ(host.GetAnimationSplitThreshold(), 12);
    m_oScene.StopGame();
    section->m_bMultithreadedAnimation = threading;
    section->m_uAnimationBatchSize = batch;
}

TEST_F(EntitySceneContextTest, NamedEventsPostedDuringADispatchWaitForIt)
{
    CEventRecorder recorder;
    recorder.m_pContext = m_pContext;
    m_pContext->GetNamedEventListeners().ConnectMember<&CEventRecorder::OnEvent>(&recorder);
    m_pContext->PostNamedEvent(qCGameNamedEvent("A"_qs));
    EXPECT_EQ(recorder.m_sJournal, "<A >A <B >B ");
}

TEST_F(EntitySceneContextTest, SceneEventsReachTheirListenersInOrder)
{
    std::string journal;
    // Each instance adds its own digit, so one string shows that the four lists fire in the order
    // start, started, stop, stopped and that each fires once.
    struct CListener
    {
        std::string* m_pJournal;
        const char* m_pName;
        void On(qCEntitySceneContext*) { *m_pJournal += m_pName; }
    } start{&journal, "1"}, started{&journal, "2"}, stop{&journal, "3"}, stopped{&journal, "4"};
    m_pContext->GetSceneStartListeners().ConnectMember<&CListener::On>(&start);
    m_pContext->GetSceneStartedListeners().ConnectMember<&CListener::On>(&started);
    m_pContext->GetSceneStopListeners().ConnectMember<&CListener::On>(&stop);
    m_pContext->GetSceneStoppedListeners().ConnectMember<&CListener::On>(&stopped);
    m_oScene.StartGame();
    m_oScene.StopGame();
    EXPECT_EQ(journal, "1234");
}

TEST_F(EntitySceneContextTest, AComponentsPhaseWorkRunsInTheAttachedScene)
{
    // Declared before the entity, so that the settings are still there when the entity built from
    // them is destroyed.
    CJournalCpntSettings settings("a");
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    std::unique_ptr<qCEntity> entity(m_pContext->CreateEntity(nullptr));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetSceneHost(), m_pContext);
    EXPECT_EQ(entity->GetScene(), &m_oScene);
    // The entity is created, built and put into the scene in this order, and its components exist
    // from Build on.
    entity->OnCreated();
    entity->Build(list);
    entity->EnterScene();
    auto* cpnt = static_cast<CJournalCpnt*>(entity->GetCpnts()[0]);
    // The priority has to be set before Activate, which is the call that joins the component to
    // the step phase.
    cpnt->m_iStepPriority = 1000;
    cpnt->Activate();

    CJournalCpnt::s_sJournal.clear();
    const bool noFlags[2] = {false, false};
    m_oScene.Frame(qSTime{0.1f, 0.1f}, noFlags);
    // One entry covers the whole frame of 100 ms. The step phase then runs in sub-steps of 40, 40
    // and 20 ms.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "a#100 a@40 a@40 a@20 ");

    cpnt->Deactivate();
    // The component was the last one in the phase, so its step goes with it and leaves no empty
    // one behind.
    EXPECT_EQ(m_pContext->GetPhaseScheduler(EntityPhase_Step)->GetStepCount(), 0u);
    entity->LeaveScene();
}

TEST_F(EntitySceneContextTest, PriorityOrdersAPhaseAndJoiningOrderASharedStep)
{
    // Activated in this order; two classes share the step of priority 1000.
    CJournalCpntSettings b("b"), a("a"), c("c");
    COtherCpntSettings d("d");
    const i32 priorities[] = {900, 1000, 950, 1000};
    qCTVector<qIEntityCpntSettings*> list;
    // The casts are needed because the elements of a braced list in a range-based for must share
    // one type, and d has another class than the others.
    for (qIEntityCpntSettings* settings : {static_cast<qIEntityCpntSettings*>(&b), static_cast<qIEntityCpntSettings*>(&a),
                                           static_cast<qIEntityCpntSettings*>(&c), static_cast<qIEntityCpntSettings*>(&d)})
        list.Append(settings);
    std::unique_ptr<qCEntity> entity(m_pContext->CreateEntity(nullptr));
    entity->OnCreated();
    entity->Build(list);
    entity->EnterScene();
    for (u32 i = 0; i < 4; ++i)
    {
        // The component made for d goes through this cast as well, so its class must derive from
        // CJournalCpnt.
        auto* cpnt = static_cast<CJournalCpnt*>(entity->GetCpnts()[i]);
        cpnt->m_iStepPriority = priorities[i];
        cpnt->Activate();
    }
    // Four components make three steps: 1000 is shared by a and d, while 950 and 900 have one
    // component each.
    EXPECT_EQ(m_pContext->GetPhaseScheduler(EntityPhase_Step)->GetStepCount(), 3u);

    CJournalCpnt::s_sJournal.clear();
    // 0.02 s is below the sub-step length, so each component runs once. The higher priority goes
    // first, 1000, 950, 900, and a comes before d because it was activated first.
    m_oScene.Update(qSTime{0.02f, 0.0f});
    EXPECT_EQ(CJournalCpnt::s_sJournal, "a@20 d@20 c@20 b@20 ");
    entity->LeaveScene();
    EXPECT_EQ(m_pContext->GetPhaseScheduler(EntityPhase_Step)->GetStepCount(), 0u);
}

TEST_F(EntitySceneContextTest, TheTurnListRotatesOncePerFrameAndEmptiesWhenTheContextLeaves)
{
    // A context without a scene has a budget of 0 and a limit of 1000; attaching sets them to 16
    // and 3.
    qCEntitySceneContext detached;
    EXPECT_EQ(detached.GetTurnList().GetBudget(), 0u);
    EXPECT_EQ(detached.GetTurnList().GetLimit(), 1000u);

    qCTurnList& turns = m_pContext->GetTurnList();
    EXPECT_EQ(turns.GetBudget(), 16u);
    EXPECT_EQ(turns.GetLimit(), 3u);
    // Twenty clients exceed the budget of 16, so the last four have to wait. The list links the
    // nodes by address, which is why the vector is given its full size before the first Append.
    std::vector<qSTurnNode> clients(20);
    for (qSTurnNode& client : clients)
        turns.Append(client);
    // In frames 1 to 4 the same first 16 clients are served and their counter reaches 4. Going
    // past the limit of 3 has no effect before the next frame's pass.
    for (int frame = 1; frame <= 4; ++frame)
    {
        m_oScene.Update(qSTime{0.02f, 0.0f});
        EXPECT_EQ(clients[0].m_uCounter, u32(frame));
        EXPECT_FALSE(clients[16].m_bActive);
    }
    m_oScene.Update(qSTime{0.02f, 0.0f});
    EXPECT_TRUE(clients[16].m_bActive);
    EXPECT_EQ(turns.GetFirst(), &clients[16]);
    // Aged past 3: to the back with age 0; the same pass then reaches 1 to 12 behind 17 to 20.
    EXPECT_EQ(clients[0].m_uCounter, 1u);
    // The fifth pass serves the four waiting clients and then 12 of the 16 moved to the back,
    // which uses up the budget. Index 11 is the last one served; index 12 stays at 0 and inactive.
    EXPECT_TRUE(clients[0].m_bActive);
    EXPECT_EQ(clients[12].m_uCounter, 0u);
    EXPECT_FALSE(clients[12].m_bActive);
    EXPECT_EQ(turns.GetLast(), &clients[15]);

    m_oScene.RemoveContext(m_pContext);
    // The list belongs to the context, so it can be read after the removal but not after the
    // delete below.
    EXPECT_EQ(turns.GetCount(), 0u);
    EXPECT_FALSE(clients[0].m_bLinked);
    delete m_pContext;
}
} // namespace
