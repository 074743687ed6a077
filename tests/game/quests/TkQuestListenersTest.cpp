// The objective listener, the objective progression and the cheat progression listener: their
// objective found through their own picker or a followed listener, the mirrored values and links,
// progress added only while the quest and objective run, and forced completions heard only while
// active.
#include "TkQuestTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"

namespace
{
void CountActivation(int* count, qIEntityCpnt*)
{
    ++*count;
}

void CountCall(int* count, const qCEntityValueUnionArg&)
{
    ++*count;
}

void Name(qCTkQuestObjectivePicker& picker, const char* quest, const char* objective)
{
    picker.m_oQuestName.SetNameString(qCTString<qChar>(quest));
    picker.m_oObjectiveName.SetNameString(qCTString<qChar>(objective));
}

// An entity of level logic beside the quest: a listener "listener" with its four links to markers,
// a progression "count" on its own picker and one "follow" on the listener, and a cheat listener
// "cheat" following the listener.
struct CTkLogic : CTkQuestEntity
{
    CTkLogic() : CTkQuestEntity("Logic")
    {
        TkName(m_oListener, "listener");
        TkName(m_oCount, "count");
        TkName(m_oFollow, "follow");
        TkName(m_oCheat, "cheat");
        m_oCount.m_bAutoDeactivate = m_oFollow.m_bAutoDeactivate = true;
        m_oFollow.m_bUseListener = true;
        TkPick(m_oFollow.m_oListener, "listener");
        TkPick(m_oCheat.m_oListener, "listener");
        const char* marks[5] = {"on active", "on completed", "active spawned", "completed spawned", "forced"};
        qCEntityCpntPicker* links[5] = {&m_oListener.m_oOnActive, &m_oListener.m_oOnCompleted,
                                        &m_oListener.m_oOnActiveInSpawnedQuest,
                                        &m_oListener.m_oOnCompletedInSpawnedQuest, &m_oCheat.m_oOnForced};
        for (qIEntityCpntSettings* settings :
             std::initializer_list<qIEntityCpntSettings*>{&m_oListener, &m_oCount, &m_oFollow, &m_oCheat})
            Add(*settings);
        for (int i = 0; i < 5; ++i)
        {
            TkName(m_aoMarks[i], marks[i]);
            TkPick(*links[i], marks[i]);
            Add(m_aoMarks[i]);
        }
    }
    ~CTkLogic() { TearDown(); }
    qCTkEntityCpntQuestObjectiveListener* Listener() const
    {
        return Get<qCTkEntityCpntQuestObjectiveListener>("listener");
    }
    std::string Marks() const
    {
        std::string out;
        for (const CTkMarkCpntSettings& mark : m_aoMarks)
            out += Get<qIEntityCpnt>(mark.m_oName.GetNameString().CStr())->IsActive() ? "1" : "0";
        return out;
    }

    qCTkEntityCpntQuestObjectiveListenerSettings m_oListener;
    qCTkEntityCpntQuestObjectiveProgressionSettings m_oCount;
    qCTkEntityCpntQuestObjectiveProgressionSettings m_oFollow;
    qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings m_oCheat;
    CTkMarkCpntSettings m_aoMarks[5];
};
} // namespace

// Progressions add their amount per activation only while the quest and their objective run; the
// one on its own picker and the one following the listener count alike, and the third activation
// of a count of 3 starts the next objective.
TEST_F(TkQuestTest, ProgressionsAddWhileTheirObjectiveRuns)
{
    CTkQuest quest("Main");
    quest.Objective("collect", 3);
    quest.Objective("return", 1);
    quest.Build(m_oScene, m_oHost);
    CTkLogic logic;
    Name(logic.m_oListener.m_oObjective, "Main", "Main - collect");
    Name(logic.m_oCount.m_oObjective, "Main", "Main - collect");
    Name(logic.m_oCheat.m_oObjective, "Main", "Main - return");
    logic.Build(m_oScene, m_oHost);
    auto* count = logic.Get<qIEntityCpnt>("count");
    auto* follow = logic.Get<qIEntityCpnt>("follow");
    count->Activate();
    EXPECT_EQ(quest.Obj(0)->GetProgress(), 0u) << "the quest does not run";
    quest.Cpnt()->Activate();
    count->Activate();
    follow->Activate();
    EXPECT_FALSE(count->IsActive()) << "one-shot";
    EXPECT_EQ(quest.Obj(0)->GetProgress(), 2u);
    follow->Activate();
    EXPECT_TRUE(quest.Obj(0)->IsCompleted());
    EXPECT_TRUE(quest.Obj(1)->IsActive());
    count->Activate();
    EXPECT_EQ(quest.Obj(0)->GetProgress(), 3u) << "its objective no longer runs";
    EXPECT_EQ(quest.Obj(1)->GetProgress(), 0u);

    // Following a listener that is not there: no objective, no progress.
    CTkLogic lost;
    lost.m_oFollow.m_oListener.m_oMainId.SetNameString("nobody"_qs);
    lost.Build(m_oScene, m_oHost);
    lost.Get<qIEntityCpnt>("follow")->Activate();
    EXPECT_EQ(lost.Get<qCTkEntityCpntQuestObjectiveProgression>("follow")->GetObjective(), nullptr);
}

// The listener mirrors its objective: at activation (an objective already completed activates the
// completed link at once, never the spawned-quest one) and on every change, deactivating the active
// link before the completed one starts.
TEST_F(TkQuestTest, TheObjectiveListenerMirrorsItsObjective)
{
    CTkQuest quest("Main");
    quest.Objective("first", 1);
    quest.Objective("second", 1);
    quest.Build(m_oScene, m_oHost);
    CTkLogic logic;
    Name(logic.m_oListener.m_oObjective, "Main", "Main - second");
    logic.Build(m_oScene, m_oHost);
    qCTkEntityCpntQuestObjectiveListener* listener = logic.Listener();
    CTkValueLog active, completed;
    listener->GetValueListeners(qCTkEntityCpntQuestObjectiveListener::kActiveValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&active));
    listener->GetValueListeners(qCTkEntityCpntQuestObjectiveListener::kCompletedValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&completed));
    listener->Activate();
    EXPECT_EQ(active.Joined(), "0");
    EXPECT_EQ(completed.Joined(), "0");
    quest.Cpnt()->Activate();
    quest.Obj(0)->AddProgress(1);
    // The quest's entity is spawned: the change also reaches the spawned-quest link.
    EXPECT_EQ(logic.Marks(), "10100");
    EXPECT_EQ(active.Joined(), "0 1");
    quest.Obj(1)->AddProgress(1);
    EXPECT_EQ(logic.Marks(), "01110") << "the active link asked to stop, the completed ones started";
    EXPECT_EQ(active.Joined(), "0 1 0");
    EXPECT_EQ(completed.Joined(), "0 1");

    // Another listener activated after the completion activates its completed link at once.
    CTkLogic late;
    Name(late.m_oListener.m_oObjective, "Main", "Main - second");
    late.Build(m_oScene, m_oHost);
    late.Listener()->Activate();
    EXPECT_EQ(late.Marks(), "01000");
    // The quest leaving: the listener lets its objective go and keeps its last values.
    quest.TearDown();
    EXPECT_EQ(listener->GetObjective(), nullptr);
    EXPECT_EQ(completed.Joined(), "0 1");
    // With no objective held, activation publishes nothing.
    listener->Deactivate();
    listener->Activate();
    EXPECT_EQ(completed.Joined(), "0 1");
}

// Unloading the settings releases their picker whole, not only its owner: it leaves the quest's and
// the objective's removed signals and the pending list and forgets its context, so a quest leaving
// or registering later never reaches it.
TEST_F(TkQuestTest, UnloadedListenerSettingsReleaseTheirPicker)
{
    qCTkEntityCpntQuestObjectiveListenerSettings held, waiting;
    Name(held.m_oObjective, "Main", "Main - first");
    Name(waiting.m_oObjective, "Later", "Later - only");
    int calls = 0;
    for (qCTkEntityCpntQuestObjectiveListenerSettings* settings : {&held, &waiting})
    {
        settings->m_oObjective.SetOwner(settings);
        settings->m_oObjective.SetContext(m_pContext);
        settings->m_oObjective.GetListeners().Append(
            qCEntityValueListener::FromFunction<&CountCall>(&calls));
    }
    CTkQuest quest("Main");
    quest.Objective("first", 1);
    quest.Build(m_oScene, m_oHost);
    held.m_oObjective.Resolve();
    waiting.m_oObjective.Resolve();
    ASSERT_EQ(held.m_oObjective.GetObjective(), quest.Obj(0));
    ASSERT_TRUE(m_pContext->IsPickerPending(&waiting.m_oObjective));
    held.UnloadResources();
    waiting.UnloadResources();
    for (qCTkEntityCpntQuestObjectiveListenerSettings* settings : {&held, &waiting})
    {
        EXPECT_EQ(settings->m_oObjective.GetOwner(), nullptr);
        EXPECT_EQ(settings->m_oObjective.GetContext(), nullptr);
        EXPECT_EQ(settings->m_oObjective.GetQuest(), nullptr);
        EXPECT_EQ(settings->m_oObjective.GetObjective(), nullptr);
        EXPECT_FALSE(m_pContext->IsPickerPending(&settings->m_oObjective));
    }
    calls = 0;
    quest.TearDown();
    CTkQuest later("Later");
    later.Objective("only", 1);
    later.Build(m_oScene, m_oHost);
    EXPECT_EQ(calls, 0) << "neither the quest leaving nor a later registration reaches a released picker";
    EXPECT_EQ(waiting.m_oObjective.GetObjective(), nullptr);
}

// A listener waiting for its objective learns a restored completion when the quest binds.
TEST_F(TkQuestTest, AWaitingListenerLearnsARestoredCompletion)
{
    CTkLogic logic;
    Name(logic.m_oListener.m_oObjective, "Saved", "Saved - only");
    logic.Build(m_oScene, m_oHost);
    logic.Listener()->Activate();
    EXPECT_EQ(logic.Marks(), "00000");
    CTkQuest quest("Saved");
    quest.Objective("only", 1);
    quest.m_oData.m_bCompleted = true;
    quest.Build(m_oScene, m_oHost);
    EXPECT_EQ(logic.Listener()->GetObjective(), quest.Obj(0));
    EXPECT_EQ(logic.Marks(), "01000");
}

// The cheat listener activates its link once per forced completion while it is active, and moves
// to the listener's new objective when the listener's picker resolves again.
TEST_F(TkQuestTest, TheCheatListenerHearsForcedCompletionsWhileActive)
{
    CTkQuest quest("Main");
    quest.Objective("a", 5);
    quest.Objective("b", 5);
    quest.Objective("c", 5);
    quest.Build(m_oScene, m_oHost);
    CTkLogic logic;
    logic.m_aoMarks[4].m_bAutoDeactivate = true;
    Name(logic.m_oListener.m_oObjective, "Main", "Main - a");
    logic.Build(m_oScene, m_oHost);
    auto* cheat = logic.Get<qCTkEntityCpntQuestObjectiveCheatProgressionListener>("cheat");
    auto* forced = logic.Get<qIEntityCpnt>("forced");
    int activations = 0;
    forced->m_oActivationBeginSignal.ConnectFunction<&CountActivation>(&activations);
    quest.Cpnt()->Activate();
    quest.Obj(0)->ForceComplete();
    EXPECT_EQ(activations, 0) << "inactive: nothing";
    cheat->Activate();
    logic.m_oListener.m_oObjective.m_oObjectiveName.SetNameString("Main - b"_qs);
    logic.m_oListener.m_oObjective.Resolve();
    EXPECT_EQ(cheat->GetObjective(), quest.Obj(1));
    quest.Obj(1)->ForceComplete();
    quest.Obj(1)->ForceComplete();
    EXPECT_EQ(activations, 1) << "once per forced completion";
    EXPECT_EQ(quest.Obj(1)->GetProgress(), 5u);
    cheat->Deactivate();
    logic.m_oListener.m_oObjective.m_oObjectiveName.SetNameString("Main - c"_qs);
    logic.m_oListener.m_oObjective.Resolve();
    quest.Obj(2)->ForceComplete();
    EXPECT_EQ(activations, 1) << "moved while inactive: not subscribed";
}

// Every stored layout of the listener, progression and cheat listener reads back.
TEST(TkQuestStoredForms, ListenerLayoutsReadBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= 1; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        qCTkEntityCpntQuestObjectiveListenerSettings listener;
        Name(listener.m_oObjective, "Q", "Q - o");
        TkPick(listener.m_oOnCompletedInSpawnedQuest, "late");
        qCTkEntityCpntQuestObjectiveProgressionSettings progression;
        Name(progression.m_oObjective, "Q", "Q - o");
        progression.m_oAmount.m_oDefault.SetInt(4);
        progression.m_bUseListener = true;
        qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings cheat;
        cheat.m_bUseListener = false;
        TkPick(cheat.m_oOnForced, "forced");
        const qIMetaClass* classes[] = {listener.GetMetaClass(), progression.GetMetaClass(), cheat.GetMetaClass()};
        std::string texts[3];
        {
            const CMetaOlderVersions older(classes, 3, minor);
            texts[0] = SaveToText(listener);
            texts[1] = SaveToText(progression);
            texts[2] = SaveToText(cheat);
        }
        qCTkEntityCpntQuestObjectiveListenerSettings listenerRead;
        qCTkEntityCpntQuestObjectiveProgressionSettings progressionRead;
        qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings cheatRead;
        ASSERT_TRUE(LoadFromText(texts[0], listenerRead)) << texts[0];
        ASSERT_TRUE(LoadFromText(texts[1], progressionRead)) << texts[1];
        ASSERT_TRUE(LoadFromText(texts[2], cheatRead)) << texts[2];
        EXPECT_EQ(listenerRead.m_oObjective.m_oObjectiveName.GetNameString(), "Q - o"_qs);
        EXPECT_EQ(listenerRead.m_oOnCompletedInSpawnedQuest.m_oMainId.GetId() != 0, minor >= 1);
        EXPECT_EQ(progressionRead.m_oAmount.m_oDefault.GetInt(), 4);
        EXPECT_EQ(progressionRead.m_bUseListener, minor >= 1);
        EXPECT_EQ(cheatRead.m_bUseListener, minor < 1) << "its default is to follow a listener";
        EXPECT_EQ(cheatRead.m_oOnForced.m_oMainId.GetNameString(), "forced"_qs);
    }
}
