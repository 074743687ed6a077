// The quest scene context, the pickers, the quest controller and its objectives: registration and
// waiting pickers, the signals in their order, save requests, objectives run in order, ending a
// quest every way, and the persistent state a save restores.
#include "TkQuestTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/StateStores.h"
#include "meta/MetaTestSupport.h"

namespace
{
// A quest picker's listener: the quest each call carried.
struct CTkPickerLog
{
    void OnValue(const qCEntityValueUnionArg& value)
    {
        m_vQuests.push_back(static_cast<qCTkEntityCpntQuestController*>(value.GetPointer().m_pObject));
    }
    std::vector<qCTkEntityCpntQuestController*> m_vQuests;
};

void Watch(qCTkQuestPicker& picker, CTkPickerLog& log, qCTkQuestSceneContext* context)
{
    picker.SetContext(context);
    picker.GetListeners().Append(qCEntityValueListener::FromMember<&CTkPickerLog::OnValue>(&log));
}

// A state store listing one object, as a level's store lists a saved quest's spawner.
struct CTkListingStore : qIMonoStateStore
{
    explicit CTkListingStore(qCGameObject* object) : m_pObject(object) {}
    qCGameObject* GetStoreObject() override { return nullptr; }
    const qCTString<qChar>& GetStoreName() const override { return m_sNone; }
    const qCTString<qChar>& GetContextFilter() const override { return m_sNone; }
    u32 GetEntryCount() const override { return 1; }
    const qCTString<qChar>& GetEntryPath(u32) const override { return m_sNone; }
    qCGameObject* FindEntryObject(u32) override { return m_pObject; }
    bool Contains(qCGameObject* object) override { return object == m_pObject; }
    qCGameObject* m_pObject;
    qCTString<qChar> m_sNone;
};
} // namespace

// A picker that resolves before its target binds waits, and the registration resolves it; an
// objective picker waits for its objective, not only its quest; unbinding the quest resolves it
// twice (objective first, then quest).
TEST_F(TkQuestTest, PickersWaitForTheirTargetsAndResolveAgainWhenTheyLeave)
{
    qCTkQuestPicker early;
    qCTkQuestPicker other;
    qCTkQuestObjectivePicker objectivePicker;
    CTkPickerLog earlyLog, otherLog, objectiveLog;
    early.m_oQuestName.SetNameString("Quest A"_qs);
    other.m_oQuestName.SetNameString("Quest A"_qs);
    objectivePicker.m_oQuestName.SetNameString("Quest A"_qs);
    objectivePicker.m_oObjectiveName.SetNameString("Quest A - second"_qs);
    Watch(early, earlyLog, m_pContext);
    Watch(other, otherLog, m_pContext);
    Watch(objectivePicker, objectiveLog, m_pContext);
    early.Resolve();
    early.Resolve();
    other.Resolve();
    objectivePicker.Resolve();
    EXPECT_EQ(m_pContext->GetPendingPickerCount(), 3u) << "one entry each, however often resolved";

    {
        CTkQuest quest("Quest A");
        quest.Objective("first", 1);
        quest.Build(m_oScene, m_oHost);
        // Both quest pickers resolved during the one registration; the objective picker still waits
        // (its objective "second" is not there) but holds the quest.
        ASSERT_EQ(earlyLog.m_vQuests.size(), 3u);
        EXPECT_EQ(earlyLog.m_vQuests[2], quest.Cpnt());
        EXPECT_EQ(otherLog.m_vQuests.back(), quest.Cpnt());
        EXPECT_EQ(early.GetQuest(), quest.Cpnt());
        EXPECT_FALSE(m_pContext->IsPickerPending(&early));
        EXPECT_EQ(objectiveLog.m_vQuests.size(), 1u) << "registering a quest never resolves objective pickers";
        objectivePicker.Resolve();
        EXPECT_EQ(objectivePicker.GetQuest(), quest.Cpnt());
        EXPECT_EQ(objectivePicker.GetObjective(), nullptr);
        EXPECT_TRUE(m_pContext->IsPickerPending(&objectivePicker));
        objectivePicker.m_oObjectiveName.SetNameString("Quest A - first"_qs);
        objectivePicker.Resolve();
        EXPECT_EQ(objectivePicker.GetObjective(), quest.Obj(0));
        EXPECT_FALSE(m_pContext->IsPickerPending(&objectivePicker));
        objectiveLog.m_vQuests.clear();
        earlyLog.m_vQuests.clear();
        quest.m_pEntity->LeaveScene();
        // The objective left first while the quest was still there, then the quest.
        EXPECT_EQ(objectiveLog.m_vQuests, (std::vector<qCTkEntityCpntQuestController*>{quest.Cpnt(), nullptr}));
        EXPECT_EQ(earlyLog.m_vQuests, (std::vector<qCTkEntityCpntQuestController*>{nullptr}));
        EXPECT_EQ(early.GetQuest(), nullptr);
        EXPECT_TRUE(m_pContext->IsPickerPending(&early));
    }
    {
        // A pending picker that goes leaves the list: a later registration never reaches it.
        auto gone = std::make_unique<qCTkQuestPicker>();
        gone->m_oQuestName.SetNameString("Quest B"_qs);
        gone->SetContext(m_pContext);
        gone->Resolve();
        EXPECT_TRUE(m_pContext->IsPickerPending(gone.get()));
        const qCTkQuestPicker* address = gone.get();
        gone.reset();
        EXPECT_FALSE(m_pContext->IsPickerPending(address));
        CTkQuest quest("Quest B");
        quest.Objective("only", 1);
        quest.Build(m_oScene, m_oHost);
        EXPECT_TRUE(m_pContext->IsQuestRegistered(quest.Cpnt()));
    }
}

// A copy made through the meta class takes the names, owner and context but no target: it joined
// none of its source's signals, so the quest going away neither calls it nor leaves it holding a
// freed controller; resolved, it finds the targets itself.
TEST_F(TkQuestTest, APickerCopyHoldsNoTargetUntilItResolves)
{
    qCTkEntityCpntQuestObjectiveListenerSettings owner;
    qCTkQuestObjectivePicker source;
    CTkPickerLog sourceLog, copyLog;
    source.SetOwner(&owner);
    source.m_oQuestName.SetNameString("Quest A"_qs);
    source.m_oObjectiveName.SetNameString("Quest A - first"_qs);
    Watch(source, sourceLog, m_pContext);
    qCTkQuestObjectivePicker* copy = nullptr;
    {
        CTkQuest quest("Quest A");
        quest.Objective("first", 1);
        quest.Build(m_oScene, m_oHost);
        source.Resolve();
        ASSERT_EQ(source.GetObjective(), quest.Obj(0));
        copy = static_cast<qCTkQuestObjectivePicker*>(source.GetMetaClass()->CloneInstance(&source));
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->m_oQuestName.GetNameString().CStr(), "Quest A");
        EXPECT_STREQ(copy->m_oObjectiveName.GetNameString().CStr(), "Quest A - first");
        EXPECT_EQ(copy->GetOwner(), &owner);
        EXPECT_EQ(copy->GetContext(), m_pContext);
        EXPECT_EQ(copy->GetQuest(), nullptr);
        EXPECT_EQ(copy->GetObjective(), nullptr);
        EXPECT_FALSE(m_pContext->IsPickerPending(copy));
        copy->GetListeners().Append(qCEntityValueListener::FromMember<&CTkPickerLog::OnValue>(&copyLog));
        quest.m_pEntity->LeaveScene();
        EXPECT_EQ(sourceLog.m_vQuests.size(), 3u) << "the source resolved, then lost the objective and the quest";
        EXPECT_TRUE(copyLog.m_vQuests.empty()) << "the copy was told nothing";
    }
    EXPECT_EQ(copy->GetQuest(), nullptr);
    CTkQuest again("Quest A");
    again.Objective("first", 1);
    again.Build(m_oScene, m_oHost);
    copy->Resolve();
    EXPECT_EQ(copy->GetQuest(), again.Cpnt());
    EXPECT_EQ(copy->GetObjective(), again.Obj(0));
    copy->GetMetaClass()->DeleteInstance(copy);
}

// Names that match nothing are errors naming the settings; an objective picker whose quest is
// missing reports both.
TEST_F(TkQuestTest, PickerChecksNameWhatTheyCannotFind)
{
    CTkQuest quest("Village");
    quest.Objective("talk", 1);
    quest.Build(m_oScene, m_oHost);
    struct Case
    {
        const char* quest;
        const char* objective;
        std::vector<std::string> errors;
    } cases[] = {
        {"Village", "Village - talk", {}},
        {"Village", "Village - run", {"listener is unable to find a quest objective with name 'Village - run'"}},
        {"Forest",
         "Forest - talk",
         {"listener is unable to find a quest with name 'Forest'",
          "listener is unable to find a quest objective with name 'Forest - talk'"}},
    };
    qCTkEntityCpntQuestObjectiveListenerSettings owner;
    TkName(owner, "listener");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objective);
        qCTkQuestObjectivePicker picker;
        picker.SetOwner(&owner);
        picker.SetContext(m_pContext);
        picker.m_oQuestName.SetNameString(qCTString<qChar>(c.quest));
        picker.m_oObjectiveName.SetNameString(qCTString<qChar>(c.objective));
        qCCheckReport report;
        picker.Check(report, nullptr);
        std::vector<std::string> errors;
        for (u32 i = 0; i < report.GetEntryCount(); ++i)
            errors.push_back(report.GetEntry(i)->m_sMessage.CStr());
        EXPECT_EQ(errors, c.errors);
    }
    // The controller's own checks: no objective, a spawner no state store lists, and a next quest
    // that is not there; once a store lists the spawner the quest counts as saved.
    CTkQuest empty("Empty");
    empty.m_oSettings.m_oNextQuest.m_oQuestName.SetNameString("Nowhere"_qs);
    empty.Build(m_oScene, m_oHost);
    const auto checkErrors = [&] {
        qCCheckReport report;
        empty.m_oSettings.Check(0, report, &empty.m_oEntitySettings);
        std::vector<std::string> errors;
        for (u32 i = 0; i < report.GetEntryCount(); ++i)
            errors.push_back(report.GetEntry(i)->m_sMessage.CStr());
        return errors;
    };
    EXPECT_EQ(checkErrors(), (std::vector<std::string>{"quest - Quest Controller : No Quest Objective",
                                                       "quest - Quest Controller : Quest is not saved",
                                                       "quest is unable to find a quest with name 'Nowhere'"}));
    CTkListingStore store(&empty.m_oSpawner);
    m_oScene.GetMonoStateStores().Append(&store);
    EXPECT_EQ(checkErrors(), (std::vector<std::string>{"quest - Quest Controller : No Quest Objective",
                                                       "quest is unable to find a quest with name 'Nowhere'"}));
    qCMonoStateStoreList::Unlink(&store);
}

// Objectives count up and complete in order; the last completes the quest, which activates the
// next quest before its completion link, and every step reaches the signals and save requests in
// order.
TEST_F(TkQuestTest, ObjectivesRunInOrderAndTheLastCompletesTheQuest)
{
    ListenToAll();
    CTkQuest next("Next");
    next.Objective("wait", 5);
    next.Build(m_oScene, m_oHost);
    CTkQuest quest("Main");
    quest.m_oSettings.m_oNextQuest.m_oQuestName.SetNameString("Next"_qs);
    quest.Objective("collect", 3);
    quest.Objective("return", 1).m_bSaveOnCompletion = false;
    quest.Build(m_oScene, m_oHost);
    CTkValueLog inProgress, completed, failed, objectiveDone;
    qCTkEntityCpntQuestController* main = quest.Cpnt();
    main->GetValueListeners(qCTkEntityCpntQuestController::kInProgressValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&inProgress));
    main->GetValueListeners(qCTkEntityCpntQuestController::kCompletedValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&completed));
    main->GetValueListeners(qCTkEntityCpntQuestController::kFailedValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&failed));
    quest.Obj(0)->m_vCompletedListeners.Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&objectiveDone));
    m_vEvents.clear();

    main->Activate();
    ASSERT_TRUE(main->IsActive());
    EXPECT_EQ(m_pContext->GetActiveQuest(), main);
    EXPECT_TRUE(quest.Mark("start"));
    EXPECT_TRUE(quest.Obj(0)->IsActive());
    EXPECT_EQ(Events(), "started Main, obj started Main - collect");
    EXPECT_EQ(Saves("Quest Scene Context Requested it"), 1);
    m_vEvents.clear();
    quest.Obj(0)->AddProgress(2);
    EXPECT_FALSE(quest.Obj(0)->IsCompleted());
    quest.Obj(0)->AddProgress(1);
    EXPECT_TRUE(quest.Obj(0)->IsCompleted());
    EXPECT_TRUE(quest.Obj(1)->IsActive());
    EXPECT_EQ(quest.m_oData.m_uCurrentObjective, 1u);
    EXPECT_EQ(Saves("Objective Completed"), 1);
    EXPECT_EQ(Events(), "obj progressed Main - collect, obj progressed Main - collect, obj completed Main - collect, "
                        "obj started Main - return");
    m_vEvents.clear();
    completed.m_vValues.clear();
    quest.Obj(1)->AddProgress(1);
    EXPECT_FALSE(main->IsActive());
    EXPECT_TRUE(main->IsCompleted());
    EXPECT_TRUE(quest.Mark("done"));
    // The next quest started (it became the active one) before this one's completed value.
    EXPECT_TRUE(next.Cpnt()->IsActive());
    EXPECT_EQ(m_pContext->GetActiveQuest(), next.Cpnt());
    EXPECT_EQ(Events(), "obj progressed Main - return, obj completed Main - return, completed Main, started Next, "
                        "obj started Next - wait");
    EXPECT_EQ(completed.Joined(), "1");
    EXPECT_EQ(inProgress.Joined(), "1 0");
    EXPECT_EQ(failed.Joined(), "0");
    EXPECT_EQ(objectiveDone.Joined(), "1");
    EXPECT_EQ(Saves("Objective Completed"), 1) << "the second objective does not ask";
    EXPECT_EQ(Saves("Quest Scene Context Requested it"), 3);
    // Stored: completed, and the current objective back to 0.
    EXPECT_TRUE(quest.m_oData.m_bCompleted);
    EXPECT_EQ(quest.m_oData.m_uCurrentObjective, 0u);
    // A completed quest refuses a new start.
    main->Activate();
    EXPECT_FALSE(main->IsActive());
}

// Only one quest (by settings name) runs at a time; an empty or completed quest refuses to start
// without a signal or save; failing and aborting reset the objectives, activate their own link and
// publish failed; only an abort asks for no save.
TEST_F(TkQuestTest, QuestsEndByFailureAndAbortAndRefuseToStartWhenTheyCannot)
{
    CTkQuest a("A");
    a.Objective("one", 2);
    a.Objective("two", 1);
    a.Build(m_oScene, m_oHost);
    CTkQuest b("B");
    TkName(b.m_oSettings, "other");
    b.m_oData.SetName(b.m_oSettings.m_oName);
    b.Objective("one", 1);
    b.Build(m_oScene, m_oHost);
    CTkQuest empty("Empty");
    empty.Build(m_oScene, m_oHost);
    ListenToAll();
    EXPECT_TRUE(m_pContext->CanStartQuest(b.Get<qCTkEntityCpntQuestController>("other")));

    empty.Cpnt()->Activate();
    EXPECT_FALSE(empty.Cpnt()->IsActive());
    EXPECT_EQ(Events(), "");
    a.Cpnt()->Activate();
    qCTkEntityCpntQuestController* other = b.Get<qCTkEntityCpntQuestController>("other");
    EXPECT_FALSE(m_pContext->CanStartQuest(other));
    other->Activate();
    EXPECT_FALSE(other->IsActive()) << "another quest runs";
    a.Obj(0)->AddProgress(2);
    EXPECT_EQ(a.Cpnt()->GetCurrentObjective(), 1u);
    m_vEvents.clear();
    const int saves = Saves("Quest Scene Context Requested it");
    a.Cpnt()->Fail();
    EXPECT_FALSE(a.Cpnt()->IsActive());
    EXPECT_TRUE(a.Mark("fail"));
    EXPECT_FALSE(a.Obj(0)->IsCompleted());
    EXPECT_FALSE(a.Obj(1)->IsActive());
    EXPECT_EQ(m_pContext->GetActiveQuest(), nullptr);
    EXPECT_EQ(Saves("Quest Scene Context Requested it"), saves + 1);
    EXPECT_EQ(Events(), "failed A");
    // A failed quest restarts at its current objective.
    a.Cpnt()->Activate();
    EXPECT_TRUE(a.Obj(1)->IsActive());
    m_vEvents.clear();
    a.Cpnt()->Abort();
    EXPECT_TRUE(a.Mark("abort"));
    EXPECT_EQ(m_pContext->GetActiveQuest(), nullptr);
    EXPECT_EQ(Saves("Quest Scene Context Requested it"), saves + 2) << "the restart asked, the abort did not";
    EXPECT_EQ(Events(), "aborted A");
    // Reset while inactive makes a completed quest startable from objective 0.
    other->Activate();
    b.Obj(0)->AddProgress(1);
    EXPECT_TRUE(other->IsCompleted());
    other->Reset();
    EXPECT_FALSE(other->IsCompleted());
    other->Activate();
    EXPECT_TRUE(b.Obj(0)->IsActive());
    // Deactivated from outside: the objective stops, no end signal, the quest stays the active one.
    m_vEvents.clear();
    other->Deactivate();
    EXPECT_FALSE(b.Obj(0)->IsActive());
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(m_pContext->GetActiveQuest(), other);
    m_oScene.GetQuestSceneContext()->OnSceneStart();
    EXPECT_EQ(m_pContext->GetActiveQuest(), nullptr);
}

// The persistent entry restores the completed objectives, the completed quest and revealed; a
// quest whose current objective is past its last completes as it starts.
TEST_F(TkQuestTest, ThePersistentEntryRestoresObjectivesAndCompletion)
{
    struct Case
    {
        u32 current;
        bool completed;
        const char* done;
        bool starts;
    } cases[] = {
        {0, false, "000", true},
        {2, false, "110", true},
        {0, true, "111", false},
        {3, false, "111", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.done);
        CTkQuest quest("Saved");
        quest.Objective("a", 1);
        quest.Objective("b", 1);
        quest.Objective("c", 1);
        quest.m_oData.m_uCurrentObjective = c.current;
        quest.m_oData.m_bCompleted = c.completed;
        quest.Build(m_oScene, m_oHost);
        EXPECT_TRUE(quest.m_oData.m_bRevealed);
        std::string done;
        for (u32 i = 0; i < 3; ++i)
        {
            done += quest.Obj(i)->IsCompleted() ? "1" : "0";
            EXPECT_TRUE(m_pContext->IsObjectiveRegistered(quest.Obj(i)));
        }
        EXPECT_EQ(done, c.current == 3 ? "111" : c.done);
        quest.Cpnt()->Activate();
        EXPECT_EQ(quest.Cpnt()->IsActive(), c.starts);
        if (c.current == 3)
        {
            EXPECT_TRUE(quest.Cpnt()->IsCompleted()) << "started past its last objective";
        }
        else if (c.starts)
        {
            EXPECT_TRUE(quest.Obj(c.current)->IsActive());
        }
        quest.Cpnt()->Deactivate();
    }
}

// A running objective spawns its "during" spawners and despawns its "outside" ones; stopping it
// does the reverse, keeping the "during" entities when it is told to.
TEST_F(TkQuestTest, ObjectivesSpawnAndDespawnTheirListsWhileTheyRun)
{
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "kept spawned" : "despawned");
        qCGameLevel level;
        auto* guard = new qCEntitySpawnerGo();
        guard->SetName("Guard"_qs);
        auto* gate = new qCEntitySpawnerGo();
        gate->SetName("Gate"_qs);
        level.AddGameObject(guard);
        level.AddGameObject(gate);
        m_oScene.AddLevel(&level, true);
        CTkQuest quest("Watch");
        qCTkEntityCpntQuestObjectiveSettings& objective = quest.Objective("hold", 1);
        objective.m_bKeepSpawned = keep;
        objective.m_oDuringSpawners.Append("scene:Guard"_qs);
        objective.m_oOutsideSpawners.Append("scene:Gate"_qs);
        quest.m_oSettings.SetRelayGo(&quest.m_oSpawner); // as a placed spawner's settings find objects
        quest.Build(m_oScene, m_oHost);
        ASSERT_EQ(objective.m_oDuringSpawners.Get(0), guard);
        ASSERT_EQ(objective.m_oOutsideSpawners.Get(0), gate);
        ASSERT_NE(gate->Spawn(), nullptr);
        ASSERT_EQ(guard->GetEntity(), nullptr);

        quest.Cpnt()->Activate();
        ASSERT_TRUE(quest.Obj(0)->IsActive());
        ASSERT_NE(guard->GetEntity(), nullptr) << "spawned while the objective runs";
        EXPECT_EQ(gate->GetEntity()->GetDeferredNotifyCount(), 1u) << "asked to leave while it runs";
        gate->Despawn();
        quest.Cpnt()->Deactivate();
        EXPECT_EQ(guard->GetEntity()->GetDeferredNotifyCount(), keep ? 0u : 1u);
        EXPECT_NE(gate->GetEntity(), nullptr) << "back once the objective stops";
        quest.TearDown();
        m_oScene.RemoveLevel(&level);
    }
}

// Objective edge cases: a target of 0, overshooting, a timed objective out of time, forced
// completion, the timer events only while running, and jumping to another quest's objective.
TEST_F(TkQuestTest, ObjectivesCountForceAndFollowTheirTimerEvents)
{
    CTkQuest quest("Edges");
    quest.Objective("zero", 0);
    quest.Objective("many", 3);
    qCTkEntityCpntQuestObjectiveSettings& timed = quest.Objective("timed", 1);
    timed.m_bTimed = true;
    timed.m_fTimeLimit = 0.0f;
    quest.Objective("forced", 4);
    quest.Build(m_oScene, m_oHost);
    CTkQuest stranger("Stranger");
    stranger.Objective("x", 1);
    stranger.Build(m_oScene, m_oHost);
    qCTkEntityCpntQuestController* cpnt = quest.Cpnt();
    cpnt->Activate();
    quest.m_pEntity->PostNamedEvent(qCGameNamedEvent("PAUSE_TIMER"_qs));
    EXPECT_TRUE(quest.Obj(0)->IsTimerPaused());
    quest.Obj(0)->AddProgress(0);
    EXPECT_TRUE(quest.Obj(0)->IsCompleted()) << "a target of 0 completes on the first call";
    EXPECT_FALSE(quest.Obj(1)->IsTimerPaused());
    quest.m_pEntity->PostNamedEvent(qCGameNamedEvent("PAUSE_TIMER"_qs));
    quest.m_pEntity->PostNamedEvent(qCGameNamedEvent("PAUSE_TIMERS"_qs));
    EXPECT_TRUE(quest.Obj(1)->IsTimerPaused());
    EXPECT_FALSE(quest.Obj(2)->IsTimerPaused()) << "only the running objective hears the events";
    quest.m_pEntity->PostNamedEvent(qCGameNamedEvent("RESUME_TIMER"_qs));
    EXPECT_FALSE(quest.Obj(1)->IsTimerPaused());
    EXPECT_TRUE(quest.Obj(0)->IsTimerPaused()) << "a stopped objective no longer hears them";
    quest.Obj(1)->AddProgress(5);
    EXPECT_TRUE(quest.Obj(1)->IsCompleted());
    EXPECT_EQ(quest.Obj(1)->GetProgress(), 5u) << "the count keeps the sum";
    // Out of time: neither progress nor force completes it.
    ASSERT_TRUE(quest.Obj(2)->IsActive());
    quest.Obj(2)->AddProgress(1);
    quest.Obj(2)->ForceComplete();
    EXPECT_FALSE(quest.Obj(2)->IsCompleted());
    EXPECT_EQ(quest.Obj(2)->GetProgress(), 0u);
    cpnt->JumpToObjective(stranger.Obj(0));
    EXPECT_FALSE(quest.Obj(2)->IsActive()) << "the current one stops";
    EXPECT_FALSE(stranger.Obj(0)->IsActive());
    EXPECT_EQ(cpnt->IndexOfObjective(stranger.Obj(0)), qCTkEntityCpntQuestController::kNotFound);
    cpnt->JumpToObjective(quest.Obj(3));
    quest.Obj(3)->AddProgress(1);
    quest.Obj(3)->ForceComplete();
    EXPECT_EQ(quest.Obj(3)->GetProgress(), 4u) << "forced to its target";
    EXPECT_TRUE(cpnt->IsCompleted());
}

// A second quest under a held id is registered as well (nothing detects the clash); lookups and
// its pickers keep finding the first, the first registered.
TEST_F(TkQuestTest, ASecondQuestUnderAHeldIdIsRegisteredAndTheFirstIsFound)
{
    CTkQuest first("Twin");
    first.Objective("a", 1);
    first.Build(m_oScene, m_oHost);
    CTkQuest second("Twin");
    second.Objective("a", 1);
    second.Build(m_oScene, m_oHost);
    EXPECT_TRUE(m_pContext->IsQuestRegistered(first.Cpnt()));
    EXPECT_TRUE(m_pContext->IsQuestRegistered(second.Cpnt()));
    EXPECT_TRUE(m_pContext->IsObjectiveRegistered(second.Obj(0)));
    EXPECT_EQ(m_pContext->FindQuest(qCHashId("Twin"_qs)), first.Cpnt());
    EXPECT_EQ(m_pContext->FindObjective(qCHashId("Twin - a"_qs)), first.Obj(0));
    qCTVector<qCHashId> ids;
    m_pContext->GetQuestIds(ids);
    EXPECT_EQ(ids.GetCount(), 2u);
    m_pContext->GetObjectiveIds(first.Cpnt(), ids);
    ASSERT_EQ(ids.GetCount(), 1u);
    EXPECT_EQ(ids[0].GetNameString(), "Twin - a"_qs);
}

// Every stored layout of the controller, its persistent data and the objective reads back; fields
// newer than a layout keep their defaults, and a level past the last fails the read.
TEST(TkQuestStoredForms, EveryLayoutReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntQuestControllerSettings;
    using Objective = qCTkEntityCpntQuestObjectiveSettings;
    using Data = qCTkEntityCpntQuestControllerPersistentData;
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("controller 1." + std::to_string(minor));
        Settings written;
        written.m_bNotifyCompletion = false;
        written.m_uLevel = 7;
        written.m_oNextQuest.m_oQuestName.SetNameString("Later"_qs);
        written.AddObjective(new Objective());
        written.m_vpObjectives[0]->m_sIdentifier = "one"_qs;
        written.m_vpObjectives[0]->m_uTargetCount = 3;
        const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
        std::string text;
        {
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        ASSERT_EQ(read.m_vpObjectives.GetCount(), 1u);
        EXPECT_EQ(read.m_vpObjectives[0]->m_uTargetCount, 3u);
        EXPECT_EQ(read.m_oNextQuest.m_oQuestName.GetNameString(), minor >= 1 ? "Later"_qs : ""_qs);
        EXPECT_EQ(read.m_bNotifyCompletion, minor < 2);
        EXPECT_EQ(read.m_uLevel, minor >= 4 ? 7u : 0u);
        EXPECT_TRUE(read.m_bKeepsPersistentData);
    }
    for (u32 minor = 0; minor <= Objective::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("objective 1." + std::to_string(minor));
        Objective written;
        written.m_sIdentifier = "id"_qs;
        written.m_uTargetCount = 6;
        written.m_bTimed = true;
        written.m_fTimeLimit = 12.0f;
        written.m_bKeepSpawned = true;
        written.m_bShowObjectiveTexts = false;
        written.m_bSaveOnCompletion = false;
        written.m_bShowObjectiveTextsOnCompletion = false;
        const qIMetaClass* classes[] = {Objective::GetStaticMetaClass()};
        std::string text;
        {
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Objective read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_uTargetCount, 6u) << "1.0 keeps it as a value picker's default";
        EXPECT_EQ(read.m_sIdentifier, "id"_qs);
        EXPECT_TRUE(read.m_bTimed);
        EXPECT_EQ(read.m_fTimeLimit, 12.0f);
        EXPECT_TRUE(read.m_bKeepSpawned);
        EXPECT_EQ(read.m_bShowObjectiveTexts, minor < 3);
        EXPECT_EQ(read.m_bSaveOnCompletion, minor < 4);
        EXPECT_EQ(read.m_bShowObjectiveTextsOnCompletion, minor < 5);
    }
    for (u32 minor = 0; minor <= Data::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("data 1." + std::to_string(minor));
        Data written;
        written.SetName(qCHashId("quest"_qs));
        written.SetActive(true);
        written.m_bCompleted = true;
        written.m_bRevealed = true;
        written.m_uCurrentObjective = 2;
        const qIMetaClass* classes[] = {Data::GetStaticMetaClass()};
        std::string text;
        {
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Data read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.GetName().GetId(), written.GetName().GetId());
        EXPECT_TRUE(read.IsActive());
        EXPECT_TRUE(read.m_bCompleted);
        EXPECT_TRUE(read.m_bRevealed);
        EXPECT_EQ(read.m_uCurrentObjective, minor >= 1 ? 2u : 0u);
        // The record keeps no time: a timed objective restarts from its limit.
        EXPECT_EQ(text.find("f|"), std::string::npos) << text;
    }
    Settings bad;
    bad.m_uLevel = 22;
    Settings read;
    EXPECT_FALSE(LoadFromText(SaveToText(bad), read)) << "a level past 21 fails the read";
}

// A quest that starts in its own level marks the scene's quest-level state and has the stored
// selection re-applied; a quest of another level clears the mark and re-applies nothing.
TEST_F(TkQuestTest, AQuestOfTheCurrentLevelReappliesTheStoredSelection)
{
    struct CSelection
    {
        void Reapply() { ++m_uCount; }
        u32 m_uCount = 0;
    } selection;
    m_oScene.SetQuestLevelSelection(qCTkGameScene::QuestLevelSelection::FromMember<&CSelection::Reapply>(&selection));
    m_oScene.FinishGame(); // the village, level 1
    ASSERT_EQ(m_oScene.GetCurrentLevel(), 1u);
    CTkQuest here("Here");
    here.m_oSettings.m_uLevel = 1;
    here.Objective("one", 1);
    here.Build(m_oScene, m_oHost);
    CTkQuest away("Away");
    TkName(away.m_oSettings, "away");
    away.m_oData.SetName(away.m_oSettings.m_oName);
    away.m_oSettings.m_uLevel = 4;
    away.Objective("one", 1);
    away.Build(m_oScene, m_oHost);

    here.Cpnt()->Activate();
    EXPECT_TRUE(m_oScene.IsActiveQuestInLevel());
    EXPECT_EQ(selection.m_uCount, 1u);
    here.Obj(0)->AddProgress(1);
    ASSERT_FALSE(here.Cpnt()->IsActive());
    away.Get<qCTkEntityCpntQuestController>("away")->Activate();
    EXPECT_FALSE(m_oScene.IsActiveQuestInLevel());
    EXPECT_EQ(selection.m_uCount, 1u);
    m_oScene.SetQuestLevelSelection(qCTkGameScene::QuestLevelSelection());
}
