// The quest listener, the quest activator, the quest failure and the objective force activator:
// values mirrored while active, links activated on rising values, the picked quest relayed to
// followers, quests started only when idle and failed only while running, and the stored layouts.
#include "TkQuestTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "audio_video/BasicSoundGo.h"
#include "game_framework/CheckReport.h"
#include "game/quests/TkQuestListener.h"
#include "meta/MetaTestSupport.h"

namespace
{
struct CTkTextLog
{
    void OnArg(const qCEntityValueUnionArg& arg) { m_vValues.push_back(arg.GetValue().GetString().CStr()); }
    std::vector<std::string> m_vValues;
};

// Level logic following the quest "Main": a listener "listener" with its five links to markers, an
// activator and a failure on their own pickers, an activator "follow" going through the listener and
// an objective force activator "debug".
struct CTkQuestLogic : CTkQuestEntity
{
    CTkQuestLogic() : CTkQuestEntity("Logic")
    {
        TkName(m_oListener, "listener");
        TkName(m_oActivator, "activator");
        TkName(m_oFailure, "failure");
        TkName(m_oFollow, "follow");
        TkName(m_oDebug, "debug");
        for (qCTkQuestPicker* picker : {&m_oListener.m_oQuest, &m_oActivator.m_oQuest, &m_oFailure.m_oQuest,
                                        static_cast<qCTkQuestPicker*>(&m_oDebug.m_oObjective)})
            picker->m_oQuestName.SetNameString("Main"_qs);
        m_oDebug.m_oObjective.m_oObjectiveName.SetNameString("Main - collect"_qs);
        m_oFollow.m_bUseListener = true;
        TkPick(m_oFollow.m_oListener, "listener");
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{
                 &m_oListener, &m_oActivator, &m_oFailure, &m_oFollow, &m_oDebug})
            Add(*settings);
        const char* marks[5] = {"progress", "failed", "spare", "completed", "revealed"};
        qCEntityCpntPicker* links[5] = {&m_oListener.m_oOnInProgress, &m_oListener.m_oOnFailed,
                                        &m_oListener.m_oOnSpareState, &m_oListener.m_oOnCompleted,
                                        &m_oListener.m_oOnRevealed};
        for (int i = 0; i < 5; ++i)
        {
            TkName(m_aoMarks[i], marks[i]);
            TkPick(*links[i], marks[i]);
            Add(m_aoMarks[i]);
        }
    }
    ~CTkQuestLogic() { TearDown(); }
    qCTkEntityCpntQuestListener* Listener() const { return Get<qCTkEntityCpntQuestListener>("listener"); }
    std::string Marks() const
    {
        std::string out;
        for (const CTkMarkCpntSettings& mark : m_aoMarks)
            out += Get<qIEntityCpnt>(mark.m_oName.GetNameString().CStr())->IsActive() ? "1" : "0";
        return out;
    }
    // Every value of the listener, each as its log.
    void LogValues(CTkValueLog (&logs)[6]) const
    {
        const u32 ids[6] = {qCTkEntityCpntQuestListener::kInProgressValueId,
                            qCTkEntityCpntQuestListener::kFailedValueId,
                            qCTkEntityCpntQuestListener::kSpareStateValueId,
                            qCTkEntityCpntQuestListener::kCompletedValueId,
                            qCTkEntityCpntQuestListener::kRevealedValueId,
                            qCTkEntityCpntQuestListener::kNotRevealedValueId};
        for (int i = 0; i < 6; ++i)
            Listener()->GetValueListeners(ids[i])->Append(
                qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&logs[i]));
    }

    qCTkEntityCpntQuestListenerSettings m_oListener;
    qCTkEntityCpntQuestActivatorSettings m_oActivator;
    qCTkEntityCpntQuestFailureSettings m_oFailure;
    qCTkEntityCpntQuestActivatorSettings m_oFollow;
    qCTkEntityCpntQuestObjectiveActivatorDebugSettings m_oDebug;
    CTkMarkCpntSettings m_aoMarks[5];
};

std::string Values(const CTkValueLog (&logs)[6])
{
    std::string out;
    for (const CTkValueLog& log : logs)
        out += (&log == logs ? "" : " | ") + log.Joined();
    return out;
}
} // namespace

// Activated on a running quest, the listener publishes its state without activating links; while
// active, a completion raises the completed value and link once; inactive, it forwards nothing.
TEST_F(TkQuestTest, TheQuestListenerMirrorsItsQuestWhileActive)
{
    CTkQuest quest("Main");
    quest.Objective("collect", 1);
    quest.Build(m_oScene, m_oHost);
    CTkQuestLogic logic;
    logic.Build(m_oScene, m_oHost);
    CTkValueLog logs[6];
    logic.LogValues(logs);
    quest.Cpnt()->Activate();
    EXPECT_EQ(Values(logs), " |  |  |  |  | ") << "inactive: nothing forwarded";

    logic.Listener()->Activate();
    EXPECT_EQ(Values(logs), "1 | 0 | 0 | 0 | 1 | 0") << "revealed and not revealed as a pair";
    EXPECT_EQ(logic.Marks(), "00000") << "publishing activates nothing";

    // Deactivated: the failure reaches neither values nor links.
    logic.Listener()->Deactivate();
    quest.Cpnt()->Fail();
    EXPECT_EQ(Values(logs), "1 | 0 | 0 | 0 | 1 | 0");
    EXPECT_EQ(logic.Marks(), "00000");

    // Active again while the quest restarts and completes: each rising value activates its link once.
    logic.Listener()->Activate();
    EXPECT_EQ(logs[0].m_vValues.back(), "0");
    quest.Cpnt()->Activate();
    EXPECT_EQ(logic.Marks(), "10000");
    quest.Obj(0)->AddProgress(1);
    ASSERT_TRUE(quest.Cpnt()->IsCompleted());
    EXPECT_EQ(logs[3].Joined(), "0 0 1");
    EXPECT_EQ(logs[0].m_vValues.back(), "0") << "the quest stopped";
    EXPECT_EQ(logic.Marks(), "10010");
    // The quest leaving while the listener follows it: let go, nothing published after.
    const std::string last = Values(logs);
    quest.TearDown();
    EXPECT_EQ(logic.Listener()->GetQuest(), nullptr);
    EXPECT_EQ(Values(logs), last);
}

// Failing while the listener is active raises the failed value and link; the failure does nothing
// to a quest that has not started; the activator starts an idle quest once and never a completed one.
TEST_F(TkQuestTest, TheActivatorStartsIdleQuestsAndTheFailureOnlyRunningOnes)
{
    CTkQuest quest("Main");
    quest.Objective("collect", 1);
    quest.Build(m_oScene, m_oHost);
    CTkQuestLogic logic;
    logic.Build(m_oScene, m_oHost);
    ListenToAll();
    auto* activator = logic.Get<qIEntityCpnt>("activator");
    auto* failure = logic.Get<qIEntityCpnt>("failure");
    failure->Activate();
    failure->Deactivate();
    EXPECT_EQ(Events(), "") << "a quest not started is not failed";
    logic.Listener()->Activate();
    activator->Activate();
    activator->Deactivate();
    activator->Activate();
    EXPECT_EQ(Events(), "started Main, obj started Main - collect") << "started once";
    EXPECT_EQ(logic.Marks(), "10000");
    failure->Activate();
    EXPECT_FALSE(quest.Cpnt()->IsActive());
    EXPECT_NE(Events().find("failed Main"), std::string::npos) << Events();
    EXPECT_EQ(logic.Marks().substr(0, 2), "11");

    // Restarted and completed: an activator no longer starts it.
    activator->Deactivate();
    activator->Activate();
    quest.Obj(0)->AddProgress(1);
    ASSERT_TRUE(quest.Cpnt()->IsCompleted());
    activator->Deactivate();
    activator->Activate();
    EXPECT_FALSE(quest.Cpnt()->IsActive());
}

// The follower activator takes its quest from the listener (inactive or not) and moves with it
// when the listener's picker resolves again; the change reaches the followers while the listener
// is inactive.
TEST_F(TkQuestTest, TheActivatorFollowsTheListenersQuest)
{
    CTkQuest first("Main");
    first.Objective("collect", 1);
    first.Build(m_oScene, m_oHost);
    CTkQuest second("Other");
    second.Objective("collect", 1);
    second.Build(m_oScene, m_oHost);
    CTkQuestLogic logic;
    logic.Build(m_oScene, m_oHost);
    auto* follow = logic.Get<qCTkEntityCpntQuestActivator>("follow");
    EXPECT_EQ(follow->GetListener(), logic.Listener());
    EXPECT_EQ(follow->GetQuest(), first.Cpnt());
    logic.m_oListener.m_oQuest.m_oQuestName.SetNameString("Other"_qs);
    logic.m_oListener.m_oQuest.Resolve();
    EXPECT_EQ(follow->GetQuest(), second.Cpnt()) << "relayed while the listener is inactive";
    follow->Activate();
    EXPECT_TRUE(second.Cpnt()->IsActive());
    EXPECT_FALSE(first.Cpnt()->IsActive());
    // The quest leaving: the listener lets it go and so does its follower.
    second.TearDown();
    EXPECT_EQ(logic.Listener()->GetQuest(), nullptr);
    EXPECT_EQ(follow->GetQuest(), nullptr);

    // Set to follow a listener that is not there: never a quest.
    CTkQuestLogic lost;
    lost.m_oFollow.m_oListener.m_oMainId.SetNameString("nobody"_qs);
    lost.Build(m_oScene, m_oHost);
    EXPECT_EQ(lost.Get<qCTkEntityCpntQuestActivator>("follow")->GetQuest(), nullptr);
}

// The force activator publishes its objective's identifier when bound, and nothing without one.
TEST_F(TkQuestTest, TheObjectiveForceActivatorPublishesItsObjectiveId)
{
    CTkQuest quest("Main");
    quest.Objective("collect", 1);
    quest.Build(m_oScene, m_oHost);
    for (const char* objective : {"Main - collect", "Main - missing"})
    {
        CTkQuestLogic logic;
        logic.m_oDebug.m_oObjective.m_oObjectiveName.SetNameString(qCTString<qChar>(objective));
        CTkTextLog ids;
        logic.Build(m_oScene, m_oHost);
        auto* debug = logic.Get<qCTkEntityCpntQuestObjectiveActivatorDebug>("debug");
        debug->GetValueListeners(qCTkEntityCpntQuestObjectiveActivatorDebug::kObjectiveIdValueId)
            ->Append(qCEntityValueListener::FromMember<&CTkTextLog::OnArg>(&ids));
        debug->UnbindPersistentData();
        debug->BindPersistentData();
        if (debug->GetObjective())
            EXPECT_EQ(ids.m_vValues, std::vector<std::string>{"Main - collect"});
        else
            EXPECT_TRUE(ids.m_vValues.empty()) << objective;
        EXPECT_EQ(debug->GetObjective() != nullptr, std::string(objective) == "Main - collect");
    }
}

// Each layout reads back: pickers added later stay empty, and settings of old bases become one-shot.
TEST(TkQuestLinkSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u})
    {
        SCOPED_TRACE(minor);
        qCTkEntityCpntQuestListenerSettings listener;
        listener.m_oQuest.m_oQuestName.SetNameString("Main"_qs);
        TkPick(listener.m_oOnInProgress, "a");
        TkPick(listener.m_oOnCompleted, "b");
        TkPick(listener.m_oOnRevealed, "c");
        qCTkEntityCpntQuestActivatorSettings activator;
        activator.m_oQuest.m_oQuestName.SetNameString("Main"_qs);
        activator.m_bUseListener = true;
        TkPick(activator.m_oListener, "listener");
        std::string listenerText, activatorText;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntQuestListenerSettings::GetStaticMetaClass(),
                                            qCTkEntityCpntQuestActivatorSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 2, minor);
            listenerText = SaveToText(listener);
            activatorText = SaveToText(activator);
        }
        qCTkEntityCpntQuestListenerSettings readListener;
        ASSERT_TRUE(LoadFromText(listenerText, readListener)) << listenerText;
        EXPECT_EQ(ToStdString(readListener.m_oQuest.m_oQuestName.GetNameString()), "Main");
        EXPECT_EQ(ToStdString(readListener.m_oOnInProgress.m_oMainId.GetNameString()), minor >= 1 ? "a" : "");
        EXPECT_EQ(ToStdString(readListener.m_oOnCompleted.m_oMainId.GetNameString()), minor >= 1 ? "b" : "");
        EXPECT_EQ(ToStdString(readListener.m_oOnRevealed.m_oMainId.GetNameString()), minor >= 2 ? "c" : "");
        qCTkEntityCpntQuestActivatorSettings readActivator;
        ASSERT_TRUE(LoadFromText(activatorText, readActivator)) << activatorText;
        EXPECT_EQ(readActivator.m_bUseListener, minor >= 1);
        EXPECT_EQ(ToStdString(readActivator.m_oListener.m_oMainId.GetNameString()), minor >= 1 ? "listener" : "");
        EXPECT_FALSE(readActivator.m_bAutoDeactivate) << "a current base keeps its flag";
    }
    // A settings base of 1.5 or older: quest links act as one-shot triggers.
    for (u32 baseMinor : {5u, u32(qIEntityCpntSettings::kVersionMinor)})
    {
        qCTkEntityCpntQuestFailureSettings failure;
        failure.m_oQuest.m_oQuestName.SetNameString("Main"_qs);
        std::string text = SaveToText(failure);
        if (baseMinor == 5)
        {
            ASSERT_TRUE(ToBaseLayout15(text)) << text;
        }
        qCTkEntityCpntQuestFailureSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_bAutoDeactivate, baseMinor <= 5) << baseMinor;
        EXPECT_EQ(ToStdString(read.m_oQuest.m_oQuestName.GetNameString()), "Main");
    }
}

// Each settings reports its own picker's missing quest where it acts through it: the listeners only
// on a spawner's entity, the objective force activator and the progression only while they follow
// no listener, the activator, the failure and the cheat listener always.
TEST_F(TkQuestTest, SettingsCheckTheirOwnPickerWhereTheyActThroughIt)
{
    qCTkEntityCpntQuestListenerSettings listener;
    qCTkEntityCpntQuestActivatorSettings activator;
    qCTkEntityCpntQuestFailureSettings failure;
    qCTkEntityCpntQuestObjectiveActivatorDebugSettings debug;
    qCTkEntityCpntQuestObjectiveListenerSettings objectiveListener;
    qCTkEntityCpntQuestObjectiveProgressionSettings progression;
    qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings cheat;
    struct Case
    {
        const char* name;
        qCTkQuestPickerSettings* settings;
        bool* useListener;
        bool onSpawnerOnly;
        bool checkedWithListener;
    } cases[] = {
        {"listener", &listener, nullptr, true, false},
        {"activator", &activator, &activator.m_bUseListener, false, true},
        {"failure", &failure, nullptr, false, false},
        {"debug", &debug, &debug.m_bUseListener, false, false},
        {"objective listener", &objectiveListener, nullptr, true, false},
        {"progression", &progression, &progression.m_bUseListener, false, false},
        {"cheat", &cheat, &cheat.m_bUseListener, false, true},
    };
    qCEntitySpawnerGo spawner;
    qCPlainTransformGo plain;
    for (const Case& c : cases)
    {
        TkName(*c.settings, c.name);
        qCTkQuestPicker& picker = c.settings->GetQuestPicker();
        picker.SetOwner(c.settings);
        picker.SetContext(m_pContext);
        picker.m_oQuestName.SetNameString("Nowhere"_qs);
        for (qCGameObject* go : {static_cast<qCGameObject*>(&spawner), static_cast<qCGameObject*>(&plain)})
            for (bool follows : {false, true})
            {
                if (follows && !c.useListener)
                    continue;
                if (c.useListener)
                    *c.useListener = follows;
                SCOPED_TRACE(std::string(c.name) + (go == &spawner ? " on a spawner" : " on an object") +
                             (follows ? ", following a listener" : ""));
                qCEntitySettings owner;
                owner.SetOwnerGo(go);
                qCCheckReport report;
                c.settings->Check(0, report, &owner);
                const bool expected = (go == &spawner || !c.onSpawnerOnly) && (!follows || c.checkedWithListener);
                ASSERT_EQ(report.GetEntryCount() > 0, expected);
                if (expected)
                {
                    EXPECT_EQ(std::string(report.GetEntry(0)->m_sMessage.CStr()).rfind(c.name, 0), 0u)
                        << report.GetEntry(0)->m_sMessage.CStr();
                }
            }
    }
}
