#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game/cutscenes/TkCutsceneUi.h"

#include "cinematics/EntityCpntCinematic.h"
#include "app/SettingsTestSupport.h"
#include "cameras/CameraSceneContext.h"
#include "audio_video/AudioTestSupport.h"
#include "audio_video/entity/EntityCpntFModEvent.h"
#include "audio_video/fmod/EventProject.h"
#include "audio_video/fmod/FModModule.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkCharacterController.h"
#include "game/player/states/TkPlayAnimState.h"
#include "entity/EntityTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/cameras/TkAnimatedCamera.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/hud/TkHud.h"
#include "game/cutscenes/Dialog.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/StickTimeBloc.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Key states handed to the key actions: pressed this frame, held, released this frame.
class CKeys : public qIInputServices
{
public:
    CKeys() { m_pPrevious = SetInputServices(this); }
    ~CKeys() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    u32 GetKeyFlags(u32 code) const override
    {
        const auto it = m_Flags.find(code);
        return it == m_Flags.end() ? 0u : it->second;
    }
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        m_State.m_uFlags = u8(qSInputKeyState::kExists | GetKeyFlags(code));
        return m_State;
    }
    std::map<u32, u32> m_Flags;
    mutable qSInputKeyState m_State;
    qIInputServices* m_pPrevious = nullptr;
};

void NoteElement(std::string* out, qIDialogBase* element)
{
    *out += element->GetMetaClass() == qCDialogLine::GetStaticMetaClass() ? "line " : "pause ";
}
void NoteProgress(std::vector<f32>* out, f32 fraction)
{
    out->push_back(fraction);
}
void NoteHold(std::string* out)
{
    *out += "hold ";
}
void NoteHoldEnd(std::string* out)
{
    *out += "end ";
}
void NoteSkipOn(std::string* out)
{
    *out += "on ";
}
void NoteSkipOff(std::string* out)
{
    *out += "off ";
}
void NoteValue(std::string* out, const qCEntityValueUnionArg& value)
{
    *out += std::to_string(value.GetValue().GetInt()) + " ";
}

constexpr u32 kNextKey = 'N';
constexpr u32 kSkipKey = 'S';

// One cutscene entity: dialog data, core (the security's registered component), security, the
// actors "A" and "B", the end and aborted components (journal components), and a cinematic
// component.
struct SCutscene
{
    SCutscene(u32 type, const char* prefix) : m_sPrefix(prefix)
    {
        Name(m_oData, "Data");
        Name(m_oCore, "Core");
        Name(m_oSecurity, "Security");
        m_oCore.m_eCutsceneType = type;
        m_oCore.m_bNextInput = true;
        Pick(m_oCore.m_oDialogDataPicker, "Data");
        Pick(m_oCore.m_oEndCpntPicker, "End");
        Pick(m_oSecurity.m_oDialogCorePicker, "Core");
        Pick(m_oSecurity.m_oRegisteredCpntPicker, "Core");
        Pick(m_oSecurity.m_oAbortedCpntPicker, "Aborted");
        Name(m_oUi, "Ui");
        Pick(m_oUi.m_oDialogCorePicker, "Core");
        for (CJournalCpntSettings* journal : {&m_oA, &m_oB, &m_oEnd, &m_oAborted})
            Name(*journal, (std::string(prefix) + journal->m_oName.GetNameString().CStr()).c_str());
        Name(m_oCine, "Cine");
        m_oCine.m_oCinematic.SetDuration(1.0f);
        m_oCine.m_oCinematic.AddBloc(new qCStickTimeBloc);
    }
    void Name(qIEntityCpntSettings& settings, const char* name)
    {
        settings.m_oName.SetNameString(qCTString<qChar>(name));
    }
    void Pick(qCEntityCpntPicker& picker, const char* name)
    {
        const bool journal = std::string(name) == "End" || std::string(name) == "Aborted" ||
                             std::string(name) == "A" || std::string(name) == "B";
        picker.m_oMainId.SetNameString(qCTString<qChar>(journal ? (m_sPrefix + name).c_str() : name));
    }
    qCDialogLine* AddLine(const char* id, std::initializer_list<const char*> actors)
    {
        auto* line = new qCDialogLine;
        line->m_lsText.m_sId = qCTString<>(id);
        AddActors(*line, actors);
        m_oData.m_vpDialogs.Append(line);
        return line;
    }
    void AddInterlude(f32 duration, std::initializer_list<const char*> actors)
    {
        auto* interlude = new qCDialogInterlude(duration);
        AddActors(*interlude, actors);
        m_oData.m_vpDialogs.Append(interlude);
    }
    void AddActors(qIDialogBase& element, std::initializer_list<const char*> actors)
    {
        for (const char* actor : actors)
            Pick(*element.m_vActorPickers.AppendDefault(), actor);
    }
    void Build(qIGameScene* scene, CTestEntityHost& host)
    {
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{
                 &m_oData, &m_oCore, &m_oSecurity, &m_oA, &m_oB, &m_oEnd, &m_oAborted, &m_oCine, &m_oUi})
            list.Append(settings);
        for (qIEntityCpntSettings* settings : m_vpExtra)
            list.Append(settings);
        m_pEntity = std::make_unique<qCEntity>(scene);
        m_pEntity->SetSceneHost(&host);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
    }
    template <class T>
    T* Get(const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return static_cast<T*>(m_pEntity->FindCpntByName(&id));
    }
    qCTkEntityCpntCutsceneDialogCore* Core() const { return Get<qCTkEntityCpntCutsceneDialogCore>("Core"); }
    qCTkEntityCpntCutsceneSecurity* Security() const { return Get<qCTkEntityCpntCutsceneSecurity>("Security"); }
    bool IsActive(const char* journal) const
    {
        return Get<qIEntityCpnt>((m_sPrefix + journal).c_str())->IsActive();
    }

    std::string m_sPrefix;
    qCTkEntityCpntCutsceneDialogDataSettings m_oData;
    qCTkEntityCpntCutsceneDialogCoreSettings m_oCore;
    qCTkEntityCpntCutsceneSecuritySettings m_oSecurity;
    CJournalCpntSettings m_oA{"A"}, m_oB{"B"}, m_oEnd{"End"}, m_oAborted{"Aborted"};
    qCEntityCpntCinematicSettings m_oCine;
    qCTkEntityCpntCutsceneUISettings m_oUi;
    // Further components of the test's own, named as they are.
    std::vector<qIEntityCpntSettings*> m_vpExtra;
    std::unique_ptr<qCEntity> m_pEntity;
};

class TkCutsceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oScene.CreateContexts();
        m_pWorld = m_oScene.GetWorldStateSceneContext();
        m_pCutscenes = m_oScene.GetCutsceneSceneContext();
        m_pValues = m_oScene.GetGlobalValueSceneContext();
        ASSERT_TRUE(m_pWorld && m_pCutscenes && m_pValues);
    }
    // One step of the entity step phase; the key actions see the keys first.
    void Step(f32 dt)
    {
        qSTime time;
        time.Advance(dt);
        m_oNext.Update(time);
        m_oSkip.Update(time);
        m_oHost.RunPhase(EntityPhase_Step, dt);
        m_oKeys.m_Flags.clear();
    }
    void Press(u32 key) { m_oKeys.m_Flags[key] = qSInputKeyState::kDown | qSInputKeyState::kJustPressed; }
    void Hold(u32 key) { m_oKeys.m_Flags[key] = qSInputKeyState::kDown; }
    void Release(u32 key) { m_oKeys.m_Flags[key] = qSInputKeyState::kJustReleased; }
    void Start(SCutscene& cutscene)
    {
        cutscene.Build(&m_oScene, m_oHost);
        cutscene.Core()->SetKeyActions(&m_oNext, &m_oSkip);
    }

    qCTkGameScene m_oScene;
    qCTkWorldStateSceneContext* m_pWorld = nullptr;
    qCTkCutsceneSceneContext* m_pCutscenes = nullptr;
    qCGlobalEntityValueSceneContext* m_pValues = nullptr;
    CTestEntityHost m_oHost;
    CKeys m_oKeys;
    qCInputKeyAction m_oNext{kNextKey, 0};
    qCInputKeyAction m_oSkip{kSkipKey, 0};
};

TEST(TkCutsceneKeysTest, TheSpeakerIsTheSixthFieldAndWalkieTalkieLinesAreMarked)
{
    struct SCase
    {
        const char* m_pId;
        const char* m_pKey;
        bool m_bWalkieTalkie;
    };
    for (const SCase& c : {SCase{"Q_01_02_03_04_BRWN_05", "BRWN", false}, SCase{"Q_01_02_03_04_SPC", "SPC", false},
                           SCase{"Q_01_02_03", "", false}, SCase{"TW_01_02_03_04_ELTIK_x", "ELTIK", true},
                           SCase{"Q_01_02_03_04_DOZL_TW", "DOZL", true}, SCase{"Q_TWX", "", false}})
    {
        EXPECT_STREQ(GetDialogSpeakerKey(qCTString<>(c.m_pId)).CStr(), c.m_pKey) << c.m_pId;
        EXPECT_EQ(IsWalkieTalkieSentence(qCTString<>(c.m_pId)), c.m_bWalkieTalkie) << c.m_pId;
    }
}

TEST(TkCutsceneKeysTest, InternalEntriesBeginWithTheInternalMarkInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"[INTERNAL]", true},       {"[internal]Camera_01", true}, {"[Internal] end", true},
        {"[INTERNAL", false},       {"", false},                   {" [INTERNAL]", false},
        {"INTERNAL]", false},       {"[INTERNAX]", false},
    };
    for (const auto& [name, internal] : cases)
        EXPECT_EQ(IsInternalDialogEntry(qCTString<>(name)), internal) << name;
}

TEST_F(TkCutsceneTest, AQuestDialogWalksItsLinesAndActivatesTheEndOnTheClosingInterlude)
{
    SCutscene cutscene(qSTkCutsceneType::Quest, "");
    cutscene.AddLine("Q_1_2_3_4_BRWN_1", {"A"});
    cutscene.AddLine("Q_1_2_3_4_SPC_2", {"A", "B"})->m_fMinDuration = 1.0f;
    Start(cutscene);
    qCTkEntityCpntCutsceneDialogCore* core = cutscene.Core();
    std::string log;
    core->m_oOnElementStarted.ConnectFunction<&NoteElement>(&log);

    EXPECT_FALSE(core->HasVoiceListener()) << "the voice's stops reach the core only while it is active";
    core->Activate();
    EXPECT_TRUE(core->HasVoiceListener());
    ASSERT_EQ(core->GetPlayList().GetCount(), 4u) << "opening interlude, two lines, closing interlude";
    EXPECT_EQ(core->GetPlayList()[0]->GetDuration(), 0.15f);
    EXPECT_EQ(log, "pause ");
    Step(0.2f);
    EXPECT_EQ(core->GetCurrentIndex(), 1);
    EXPECT_TRUE(cutscene.IsActive("A"));

    // No voice: the line stays 3 s.
    Step(2.9f);
    EXPECT_EQ(core->GetCurrentIndex(), 1);
    Step(0.2f);
    EXPECT_EQ(core->GetCurrentIndex(), 2);
    EXPECT_TRUE(cutscene.IsActive("A")) << "an actor of both lines stays";
    EXPECT_TRUE(cutscene.IsActive("B"));

    // Next ends the line only after max(min duration, 0.5 s).
    Press(kNextKey);
    Step(0.6f);
    EXPECT_EQ(core->GetCurrentIndex(), 2) << "its least time is 1 s";
    Step(0.5f);
    Press(kNextKey);
    Step(0.1f);
    EXPECT_EQ(core->GetCurrentIndex(), 3);
    EXPECT_TRUE(core->IsFinished());
    EXPECT_TRUE(cutscene.IsActive("End"));
    EXPECT_TRUE(cutscene.IsActive("B")) << "the closing interlude holds the last actors";
    EXPECT_EQ(log, "pause line line pause ");

    core->Deactivate();
    EXPECT_FALSE(core->HasVoiceListener());
    EXPECT_FALSE(cutscene.IsActive("A"));
    EXPECT_FALSE(cutscene.IsActive("B"));
    EXPECT_EQ(core->GetCurrentIndex(), -1);
}

TEST_F(TkCutsceneTest, HoldingSkipForOneAndAHalfSecondsEndsTheDialog)
{
    SCutscene cutscene(qSTkCutsceneType::Secondary, "");
    cutscene.AddLine("S_1_2_3_4_BRWN_1", {"A"});
    Start(cutscene);
    qCTkEntityCpntCutsceneDialogCore* core = cutscene.Core();
    std::string log;
    core->m_oOnSkipHoldStarted.ConnectFunction<&NoteHold>(&log);
    core->m_oOnSkipHoldEnded.ConnectFunction<&NoteHoldEnd>(&log);
    core->Activate();
    EXPECT_EQ(core->GetPlayList().GetCount(), 2u) << "no opening interlude for a secondary";
    Press(kSkipKey);
    Step(0.1f);
    Hold(kSkipKey);
    Step(1.0f);
    Release(kSkipKey);
    Step(0.1f);
    EXPECT_FALSE(core->IsFinished());
    Press(kSkipKey);
    Step(0.1f);
    for (int i = 0; i < 4; ++i)
    {
        Hold(kSkipKey);
        Step(0.4f);
    }
    EXPECT_TRUE(core->IsFinished());
    EXPECT_TRUE(cutscene.IsActive("End"));
    EXPECT_EQ(log, "hold end hold end ");
    core->Deactivate();
}

// The scene's game with fast dialogs: a quarter of a second of skip ends the dialog, a fifth
// does not; without them a second and a third of a hold is not enough.
TEST_F(TkCutsceneTest, FastDialogsEndOnAQuarterSecondSkipHold)
{
    qCTkGame game;
    m_oScene.SetGame(&game);
    struct
    {
        bool fast;
        f32 held;
        bool finished;
    } cases[] = {{true, 0.2f, false}, {true, 0.25f, true}, {false, 0.25f, false}, {false, 1.3f, false}};
    const char* names[] = {"a", "b", "c", "d"};
    for (const auto& c : cases)
    {
        game.SetFastDialog(c.fast);
        SCutscene cutscene(qSTkCutsceneType::Secondary, names[&c - cases]);
        cutscene.AddLine("S_1_2_3_4_BRWN_1", {"A"});
        Start(cutscene);
        qCTkEntityCpntCutsceneDialogCore* core = cutscene.Core();
        std::vector<f32> progress;
        core->m_oOnSkipHoldProgress.ConnectFunction<&NoteProgress>(&progress);
        core->Activate();
        Press(kSkipKey);
        Step(0.0f);
        Hold(kSkipKey);
        Step(c.held);
        EXPECT_EQ(core->IsFinished(), c.finished) << c.fast << " " << c.held;
        ASSERT_FALSE(progress.empty());
        EXPECT_NEAR(progress.back(), std::min(c.held / (c.fast ? 0.25f : 1.5f), 1.0f), 1e-5f) << c.fast << " " << c.held;
        Release(kSkipKey);
        Step(0.0f);
        core->Deactivate();
    }
    m_oScene.SetGame(nullptr);
}

TEST_F(TkCutsceneTest, PresentKeysFollowTheTypeAndNeverHoldTheVillain)
{
    struct SCase
    {
        u32 m_uType;
        const char* m_pKeys;
    };
    // The player plays character 0 ("BRWN").
    m_oScene.GetProgressionSceneContext()->SetCurrentCharacter(0);
    for (const SCase& c : {SCase{qSTkCutsceneType::Quest, "SPC ELTIK BRWN "},
                           SCase{qSTkCutsceneType::WalkieTalkie, "ELTIK "}, SCase{qSTkCutsceneType::Monologue, "SPC DOZL ELTIK "},
                           SCase{qSTkCutsceneType::Grimoire, " ELTIK "}})
    {
        SCutscene cutscene(c.m_uType, "");
        cutscene.AddLine("Q_1_2_3_4_SPC_1", {});
        cutscene.AddLine("TW_1_2_3_4_DOZL_2", {});
        cutscene.AddLine("Q_1_2_3_4_MRV_3", {});
        cutscene.m_oData.m_vsCharacterKeys.Append(qCTString<>("ELTIK"));
        cutscene.m_oData.m_vsCharacterKeys.Append(qCTString<>("MRV"));
        Start(cutscene);
        cutscene.Core()->Activate();
        std::string keys;
        for (const qCTString<>& key : cutscene.Core()->GetPresentKeys())
            keys += std::string(key.CStr()) + " ";
        EXPECT_EQ(keys, c.m_pKeys) << c.m_uType;
        cutscene.Core()->Deactivate();
    }
}

TEST_F(TkCutsceneTest, CinematicsAreFittedToTheirElements)
{
    SCutscene cutscene(qSTkCutsceneType::Secondary, "");
    cutscene.m_oCore.m_bFitCinematics = true;
    cutscene.AddInterlude(2.0f, {"Cine"});
    cutscene.AddInterlude(3.0f, {"Cine"});
    Start(cutscene);
    cutscene.Core()->Activate();
    auto* cine = cutscene.Get<qCEntityCpntCinematic>("Cine");
    EXPECT_FLOAT_EQ(cine->GetCinematic().GetDuration(), 5.0f);
    cutscene.Core()->Deactivate();

    SCutscene silent(qSTkCutsceneType::Secondary, "s");
    silent.m_oCore.m_bFitCinematics = true;
    silent.AddInterlude(0.0f, {"Cine"});
    Start(silent);
    silent.Core()->Activate();
    EXPECT_FLOAT_EQ(silent.Get<qCEntityCpntCinematic>("Cine")->GetCinematic().GetDuration(), 1.0f);
    silent.Core()->Deactivate();
}

// Played twice, a cutscene fits its animated camera from the authored timeline each time: the
// camera's endless playing length does not squash the blocs, nor are they scaled twice.
TEST_F(TkCutsceneTest, AReplayedCutsceneFitsItsCameraFromTheAuthoredTimeline)
{
    SCutscene cutscene(qSTkCutsceneType::Secondary, "");
    cutscene.m_oCore.m_bFitCinematics = true;
    qCTkEntityCpntAnimatedCameraSettings camera;
    camera.m_oName.SetNameString("Camera"_qs);
    camera.m_oCinematic.SetDuration(1.0f);
    auto* bloc = new qCStickTimeBloc;
    bloc->m_fStartTime = 0.5f;
    camera.m_oCinematic.AddBloc(bloc);
    cutscene.m_vpExtra = {&camera};
    cutscene.AddInterlude(2.0f, {"Camera"});
    cutscene.AddInterlude(3.0f, {"Camera"});
    Start(cutscene);
    qCCinematic& timeline = cutscene.Get<qCTkEntityCpntAnimatedCamera>("Camera")->GetCinematic();
    ASSERT_EQ(timeline.m_vpBlocs.GetCount(), 1u);
    for (int play = 1; play <= 2; ++play)
    {
        cutscene.Core()->Activate();
        EXPECT_TRUE(cutscene.Get<qCTkEntityCpntAnimatedCamera>("Camera")->IsActive()) << play;
        EXPECT_FLOAT_EQ(timeline.m_vpBlocs[0]->m_fStartTime, 2.5f) << play;
        cutscene.Core()->Deactivate();
    }
}

TEST_F(TkCutsceneTest, TheHigherPriorityCutscenePlaysAndTheLoserIsAborted)
{
    struct SCase
    {
        u32 m_uFirst;
        u32 m_uSecond;
        bool m_bSecondWins;
    };
    using T = qSTkCutsceneType;
    for (const SCase& c : {SCase{T::Quest, T::Monologue, false}, SCase{T::Quest, T::Grimoire, true},
                           SCase{T::Quest, T::Quest, true}, SCase{T::Secondary, T::Secondary, true},
                           SCase{T::Secondary, T::WalkieTalkie, true}, SCase{T::Quest, T::Secondary, false}})
    {
        SCOPED_TRACE(std::to_string(c.m_uFirst) + " then " + std::to_string(c.m_uSecond));
        SCutscene first(c.m_uFirst, "1"), second(c.m_uSecond, "2");
        first.AddInterlude(5.0f, {});
        second.AddInterlude(5.0f, {});
        Start(first);
        Start(second);
        first.Security()->Activate();
        EXPECT_TRUE(first.Core()->IsActive()) << "the registered component";
        EXPECT_EQ(m_pCutscenes->CanPlaySecondary(), c.m_uFirst == T::Secondary);
        second.Security()->Activate();
        EXPECT_EQ(m_pCutscenes->GetPlayingCount(), 1u);
        qCTkEntityCpntCutsceneSecurity* winner = c.m_bSecondWins ? second.Security() : first.Security();
        SCutscene& loser = c.m_bSecondWins ? first : second;
        EXPECT_TRUE(m_pCutscenes->IsPlaying(winner));
        EXPECT_FALSE(loser.Security()->IsActive());
        EXPECT_FALSE(loser.Core()->IsActive());
        EXPECT_TRUE(loser.IsActive("Aborted"));
        m_pCutscenes->StopAll();
        EXPECT_EQ(m_pCutscenes->GetPlayingCount(), 0u);
        EXPECT_FALSE(winner->IsActive());
    }
    EXPECT_EQ(qCTkCutsceneSceneContext::GetCutscenePriority(7), 20u);
}

TEST_F(TkCutsceneTest, NoCutscenePlaysWhileThePlayerIsDeadAndTheCountIsPublished)
{
    SCutscene cutscene(qSTkCutsceneType::Grimoire, "");
    cutscene.AddInterlude(5.0f, {});
    Start(cutscene);
    m_pWorld->SetPlayerDead(true);
    EXPECT_FALSE(m_pCutscenes->CanPlaySecondary());
    cutscene.Security()->Activate();
    EXPECT_FALSE(cutscene.Security()->IsActive());
    EXPECT_TRUE(cutscene.IsActive("Aborted"));
    m_pWorld->SetPlayerDead(false);

    std::string published;
    m_pValues->FindValue(qCTkCutsceneSceneContext::kPlayingCountValueId)
        ->m_vListeners.Append(qCEntityValueListener::FromFunction<&NoteValue>(&published));
    qCTString<> text;
    m_pCutscenes->AppendDebugText(text);
    EXPECT_TRUE(text.IsEmpty());
    cutscene.Security()->Activate();
    m_pCutscenes->_PublishPlayingCount(qSTime());
    m_pCutscenes->_PublishPlayingCount(qSTime());
    m_pCutscenes->AppendDebugText(text);
    EXPECT_STREQ(text.CStr(), "Cutscenes played:\n\t-  ()\n");
    // The scene's fifth debug line shows it.
    m_oScene.FillDebugLines();
    EXPECT_STREQ(m_oScene.GetDebugLine(4).CStr(), "Cutscenes played:\n\t-  ()\n");
    // The security leaves when its core's deactivation ends.
    EXPECT_TRUE(cutscene.Core()->IsActive());
    EXPECT_TRUE(cutscene.Security()->IsDialogStarted());
    cutscene.Core()->Deactivate();
    EXPECT_FALSE(cutscene.Security()->IsActive());
    m_pCutscenes->_PublishPlayingCount(qSTime());
    EXPECT_EQ(published, "1 0 ");
}
TEST_F(TkCutsceneTest, TheCutsceneUiHidesTheGameplayHudWhileActiveUnlessToldNot)
{
    for (bool hide : {true, false})
    {
        SCutscene cutscene(qSTkCutsceneType::Quest, hide ? "h" : "k");
        cutscene.m_oUi.m_bHideHud = hide;
        cutscene.AddLine("Q_1_2_3_4_SPC_1", {});
        Start(cutscene);
        auto* ui = cutscene.Get<qCTkEntityCpntCutsceneUI>("Ui");
        ASSERT_EQ(ui->GetDialogCore(), cutscene.Core());
        m_oScene.GetHud().SetVisible(true);
        ui->Activate();
        cutscene.Core()->Activate(); // lines and frames go to a HUD without a screen: nothing to show
        EXPECT_EQ(m_oScene.GetHud().IsVisible(), !hide);
        cutscene.Core()->Deactivate();
        ui->Deactivate();
        EXPECT_TRUE(m_oScene.GetHud().IsVisible());
    }
}

// On the sample HUD: a secondary line shows in the monologue box, with the box's next-line marker
// while another line follows; the quest frame stays hidden.
TEST_F(TkCutsceneTest, ASecondaryDialogMarksEveryLineButTheLastAsFollowed)
{
    qCTkGame game;
    game.RegisterUiLayers();
    ASSERT_TRUE(LoadSampleScreen(m_oScene, "InGame\\HUD.level.ot"));
    qCTkHud& hud = m_oScene.GetHud();
    hud.Stop();
    hud.Start(&game, &m_oScene);
    ASSERT_TRUE(hud.IsUiLoaded());
    qCUIWindow* box = hud.FindWindow("MONOLOGUE_FRAME");
    qCUIWindow* marker = box ? box->FindDescendant("NEXT_DIAL"_qs) : nullptr;
    qCUIWindow* quest = hud.FindWindow("CUTSCENE_FRAME");
    ASSERT_TRUE(marker && quest) << "missing from the sample HUD";

    SCutscene cutscene(qSTkCutsceneType::Secondary, "");
    for (const char* id : {"S_1_2_3_4_BRWN_1", "S_1_2_3_4_BRWN_2", "S_1_2_3_4_BRWN_3"})
        cutscene.AddLine(id, {});
    Start(cutscene);
    qCTkEntityCpntCutsceneDialogCore* core = cutscene.Core();
    core->Activate();
    ASSERT_EQ(core->GetPlayList().GetCount(), 4u) << "three lines and the closing interlude";
    // Each line as it plays: the marker, on screen, unless the line is the last.
    std::vector<bool> shown;
    for (i32 line = 0; line < 3; ++line)
    {
        ASSERT_EQ(core->GetCurrentIndex(), line);
        EXPECT_TRUE(box->IsVisibleInTree()) << line;
        shown.push_back(marker->IsVisibleInTree());
        EXPECT_FALSE(quest->IsVisible()) << line;
        // Next ends a line once it has stood half a second.
        Step(0.6f);
        Press(kNextKey);
        Step(0.1f);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(core->GetCurrentIndex(), 3);
    EXPECT_FALSE(marker->IsVisible() && !marker->IsFading()) << "the interlude shows no line";
    core->Deactivate();
    hud.Stop();
    m_oScene.GetLevelSet().UnloadAll();
}

TEST_F(TkCutsceneTest, CameraShotsRunTheShotComponentAndMayBeSkippedWhileTheyPlay)
{
    SCutscene cutscene(qSTkCutsceneType::Secondary, "");
    cutscene.m_oCore.m_bSkipInput = false;
    cutscene.m_oCore.m_bFadeOutFModEvents = true;
    qCTkEntityCpntAnimatedCameraSettings camera;
    camera.m_oName.SetNameString("Camera"_qs);
    CJournalCpntSettings shot{"Shot"};
    qCEntityCpntFModEventSettings sound;
    sound.m_oName.SetNameString("Sound"_qs);
    cutscene.m_vpExtra = {&camera, &shot, &sound};
    cutscene.m_oCore.m_oCameraShotCpntPicker.m_oMainId.SetNameString("Shot"_qs);
    cutscene.AddInterlude(1.0f, {"Camera"});
    cutscene.AddInterlude(1.0f, {"Camera"});
    cutscene.AddInterlude(1.0f, {"A"});
    Start(cutscene);
    qCTkEntityCpntCutsceneDialogCore* core = cutscene.Core();
    std::string log;
    core->m_oOnSkipEnabled.ConnectFunction<&NoteSkipOn>(&log);
    core->m_oOnSkipDisabled.ConnectFunction<&NoteSkipOff>(&log);
    core->Activate();
    EXPECT_TRUE(cutscene.Get<qCEntityCpntFModEvent>("Sound")->IsFadeOutOnStop()) << "the cutscene's sounds fade out";
    EXPECT_TRUE(cutscene.IsActive("Shot"));
    EXPECT_TRUE(cutscene.IsActive("Camera"));
    EXPECT_EQ(log, "on ") << "a camera shot may be skipped although the dialog may not";
    Press(kSkipKey);
    Step(0.1f);
    EXPECT_TRUE(core->IsSkipHeld());
    Release(kSkipKey);
    Step(0.1f);

    // Shot to shot: the component and the camera stay.
    Step(0.9f);
    ASSERT_EQ(core->GetCurrentIndex(), 1);
    EXPECT_TRUE(cutscene.IsActive("Shot"));
    EXPECT_TRUE(cutscene.IsActive("Camera"));
    EXPECT_EQ(log, "on on ");
    // Past the last shot: both go and skipping with them.
    Step(1.0f);
    ASSERT_EQ(core->GetCurrentIndex(), 2);
    EXPECT_FALSE(cutscene.IsActive("Shot"));
    EXPECT_FALSE(cutscene.IsActive("Camera"));
    EXPECT_EQ(log, "on on off ");
    Press(kSkipKey);
    Step(0.1f);
    EXPECT_FALSE(core->IsSkipHeld());
    core->Deactivate();
}

TEST_F(TkCutsceneTest, TheEndOfACutsceneStopsThePlayersAnimationInItsMainMachine)
{
    // The player's top-body machine comes first: the main one is its controller's.
    qCEntityCpntEnhancedStateMachineSettings top, main;
    top.m_oName.SetNameString("top"_qs);
    main.m_oName.SetNameString("main"_qs);
    main.m_vStates.AppendDefault()->m_oMainId.SetNameString("play"_qs);
    qCTkEntityCpntEnhancedStatePlayAnimSettings play;
    play.m_oName.SetNameString("play"_qs);
    qCTkEntityCpntCharacterControllerSettings controller;
    controller.m_oName.SetNameString("player"_qs);
    controller.m_oMainStateMachinePicker.m_oMainId.SetNameString("main"_qs);
    qCTVector<qIEntityCpntSettings*> list;
    for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&top, &main, &play, &controller})
        list.Append(settings);
    qCEntity player(&m_oScene);
    player.SetSceneHost(&m_oHost);
    player.Build(list);
    player.EnterScene();
    auto* character = static_cast<qCTkEntityCpntCharacterController*>(
        player.FindCpnt(qCTkEntityCpntCharacterController::GetStaticMetaClass()));
    ASSERT_NE(character, nullptr);
    m_oScene.RegisterPlayer(character);
    auto* state = static_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(
        player.FindCpnt(qCTkEntityCpntEnhancedStatePlayAnim::GetStaticMetaClass()));
    ASSERT_NE(character->GetMainStateMachine(), nullptr);
    state->Play(5, qCTkAnimationOptions());
    character->GetMainStateMachine()->SetState(state, true);
    ASSERT_EQ(character->GetMainStateMachine()->GetCurrentState(), state);

    SCutscene cutscene(qSTkCutsceneType::Quest, "");
    cutscene.AddInterlude(5.0f, {});
    Start(cutscene);
    cutscene.Security()->Activate();
    cutscene.Security()->Deactivate();
    EXPECT_EQ(state->GetRequestedAnimation(), -1) << "its request goes, so the state ends at its next step";
    m_oScene.UnregisterPlayer(character);
}

// A cutscene whose line has a voice: an audio module without output and a bank with the voice
// "Voice_FR/<sentence id>", a tone of 0.3 s.
class TkCutsceneVoiceTest : public TkCutsceneTest
{
protected:
    void SetUp() override
    {
        TkCutsceneTest::SetUp();
        char pattern[] = "/tmp/qCutsceneVoiceXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sFolder = pattern;
        m_oModule.SetOutputType(qStudio::OutputType::Offline);
        m_oModule.EnableStudio();
        m_oModule.Init();
        Write("tone.wav", MakeSineWav(440.0f, 0.3f));
        Write("Voice.bank", "[Bank]\n[event:/Voice_FR/S_1_2_3_4_BRWN_1]\nId={00000000-0000-0000-0000-0000000000F1}\n"
                            "Mode=2D\nClip0=tone.wav,0,1,1\n");
        Write("Voice.bankset", "[BANKSET]\nB=Voice.bank\n");
        std::string path = m_sFolder + "/Voice.bankset";
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        ASSERT_TRUE(m_oProject.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    }
    void TearDown() override
    {
        m_oProject.Unload();
        m_oModule.Exit();
        std::error_code error;
        std::filesystem::remove_all(m_sFolder, error);
    }
    void Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(m_sFolder + "/" + name, std::ios::binary) << bytes;
    }
    // frames steps of 10 ms of the module and its mix.
    void RunAudio(u32 frames)
    {
        std::vector<float> out(480 * 2);
        for (u32 i = 0; i < frames; ++i)
        {
            qSTime time;
            time.Advance(0.01f);
            m_oModule.Execute(time);
            m_oModule.GetCoreSystem()->Render(out.data(), 480);
        }
    }

    std::string m_sFolder;
    qCFModModule m_oModule;
    qCFModEventProject m_oProject;
};

TEST_F(TkCutsceneVoiceTest, AVoicedLinePausesWithTheSceneAndMovesOnWhenItsVoiceEnds)
{
    SCutscene cutscene(qSTkCutsceneType::Secondary, "");
    qCDialogLine* line = cutscene.AddLine("S_1_2_3_4_BRWN_1", {"A"});
    line->m_oVoiceEvent.SetResolvedProject(&m_oProject);
    line->m_oVoiceEvent.SetEventByPath("Voice_FR/S_1_2_3_4_BRWN_1"_qs);
    line->m_oVoiceEvent.Load();
    ASSERT_TRUE(line->HasVoice());
    Start(cutscene);
    qCTkEntityCpntCutsceneDialogCore* core = cutscene.Core();
    core->Activate();
    ASSERT_TRUE(core->IsVoicePlaying());
    const u32 listeners = m_oScene.GetPauseListeners().GetCount();
    RunAudio(5);
    // Paused with the scene, the voice holds: twice its length passes and it still plays.
    m_oScene.GetPauseListeners().Invoke(true);
    RunAudio(60);
    EXPECT_TRUE(core->IsVoicePlaying());
    m_oScene.GetPauseListeners().Invoke(false);
    // Game time alone does not end a voiced line (3 s is the time of a line without voice).
    Step(3.5f);
    EXPECT_EQ(core->GetCurrentIndex(), 0);
    RunAudio(40);
    EXPECT_FALSE(core->IsVoicePlaying());
    Step(0.02f);
    EXPECT_EQ(core->GetCurrentIndex(), 1) << "on the closing interlude";
    core->Deactivate();
    EXPECT_EQ(m_oScene.GetPauseListeners().GetCount(), listeners - 1) << "the scene's pause is no longer heard";
}

TEST(TkCutsceneUiStoredTest, AnOldCutsceneTypeOutOfRangeFailsTheRead)
{
    EnsureMetaStarted();
    qCTkEntityCpntCutsceneUISettings settings;
    settings.m_bHideHud = false;
    const std::string saved = SaveToText(settings);
    const std::string record = "qCTkEntityCpntCutsceneUISettings[336820444](1.4)";
    ASSERT_NE(saved.find(record), std::string::npos) << saved;
    const size_t flag = saved.rfind("b|=0\n}");
    ASSERT_NE(flag, std::string::npos) << saved;
    struct SCase
    {
        const char* m_pVersion;
        const char* m_pTail;
        bool m_bLoads;
        bool m_bHideHud;
    };
    // Only a stored type above 4 fails: the old value is a signed word.
    for (const SCase& c : {SCase{"(1.2)", "i|=3\n}", true, true}, SCase{"(1.2)", "i|=5\n}", false, true},
                           SCase{"(1.2)", "i|=-1\n}", true, true},
                           SCase{"(1.3)", "i|=1\nb|=0\n}", true, false}, SCase{"(1.4)", "b|=0\n}", true, false}})
    {
        std::string text = saved;
        text.replace(flag, 6, c.m_pTail);
        ASSERT_TRUE(ReplaceOnce(text, record, std::string("qCTkEntityCpntCutsceneUISettings[336820444]") + c.m_pVersion));
        qCTkEntityCpntCutsceneUISettings back;
        EXPECT_EQ(LoadFromText(text, back), c.m_bLoads) << text;
        if (c.m_bLoads)
        {
            EXPECT_EQ(back.m_bHideHud, c.m_bHideHud) << text;
        }
    }
}
} // namespace

// With the reset flag the cutscene's end takes the entity's animated camera off the game camera;
// without it the camera keeps its view.
TEST_F(TkCutsceneTest, TheEndReleasesTheAnimatedCamerasWhenAsked)
{
    qCCameraSceneContext* cameras = m_oScene.CreateContext<qCCameraSceneContext>();
    ASSERT_NE(cameras, nullptr);
    for (bool reset : {false, true})
    {
        qCTkEntityCpntAnimatedCameraSettings camera;
        SCutscene cutscene(qSTkCutsceneType::Quest, "");
        cutscene.Name(camera, "Camera");
        cutscene.m_vpExtra = {&camera};
        cutscene.m_oCore.m_bResetAnimatedCameras = reset;
        cutscene.AddLine("Q_1_2_3_4_BRWN_1", {"A"});
        Start(cutscene);
        auto* animated = cutscene.Get<qCTkEntityCpntAnimatedCamera>("Camera");
        animated->Activate();
        ASSERT_TRUE(cameras->GetRootModifier().HasChild(&animated->GetPositionModifier()));
        cutscene.Core()->Activate();
        cutscene.Core()->Deactivate();
        EXPECT_EQ(cameras->GetRootModifier().HasChild(&animated->GetPositionModifier()), !reset) << reset;
        cutscene.m_pEntity.reset();
    }
}
