// Cutscene characters: the database's stored entries, the animations handler settings at every
// version and under their old class name, and each character's animation list played in turn
// through its play-animation state.
#include "game/cutscenes/TkCutsceneCharacters.h"

#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityTestSupport.h"
#include "game/player/TkCharacterController.h"
#include "game/player/states/TkPlayAnimState.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
TEST(TkCutsceneCharactersStoredTest, DatabasesKeepTheirKeysAndSpawnerPaths)
{
    EnsureMetaStarted();
    qCTkCutsceneCharactersDatabaseGo database;
    for (const char* key : {"BRWN", "SPC"})
    {
        auto* character = new qCTkCutsceneCharacter();
        character->m_sName = qCTString<>(key);
        character->m_oSpawner.SetPath(qCTString<qChar>((std::string("level:Sample") + key).c_str()));
        database.m_vpCharacters.Append(character);
    }
    const std::string saved = SaveToText(database);
    qCTkCutsceneCharactersDatabaseGo back;
    ASSERT_TRUE(LoadFromText(saved, back)) << saved;
    ASSERT_EQ(back.m_vpCharacters.GetCount(), 2u);
    EXPECT_EQ(std::string(back.m_vpCharacters[1]->m_sName.CStr()), "SPC");
    EXPECT_EQ(Str(back.m_vpCharacters[1]->m_oSpawner.GetPath()), "level:SampleSPC");
    // Out of a scene nothing resolves, so no key is found.
    EXPECT_EQ(back.Find("SPC"_qs), nullptr);
}

TEST(TkCutsceneCharactersStoredTest, HandlerSettingsReadEveryVersionAndTheirOldName)
{
    EnsureMetaStarted();
    qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings settings;
    settings.m_oDialogCorePicker.m_oMainId.SetNameString("Core"_qs);
    settings.m_bLookAtSpeaker = false;
    const std::string saved = SaveToText(settings);
    const std::string name = "qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings";
    const std::string record = name + "[336821960](1.";
    ASSERT_NE(saved.find(record + "5)"), std::string::npos) << saved;
    const std::string tail = "}\nb|=0\n}";
    ASSERT_NE(saved.find(tail), std::string::npos) << saved;
    struct SCase
    {
        const char* m_pName;
        char m_cMinor;
        const char* m_pTail;
        bool m_bLookAt;
    };
    for (const SCase& c : {SCase{"1.1", '1', "}\n}", true}, SCase{"1.3", '3', "}\nu|Vector.Length=0\n}", true},
                           SCase{"1.5", '5', "}\nb|=0\n}", false}, SCase{"old name", '5', "}\nb|=0\n}", false}})
    {
        std::string text = saved;
        text[text.find(record) + record.size()] = c.m_cMinor;
        text.replace(text.find(tail), tail.size(), c.m_pTail);
        if (std::string(c.m_pName) == "old name")
            text.replace(text.find(name), name.size(), "qCTkEntityCpntCutsceneQuestSettings");
        qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings back;
        ASSERT_TRUE(LoadFromText(text, back)) << c.m_pName << "\n" << text;
        EXPECT_EQ(back.m_oDialogCorePicker.m_oMainId.GetId(), qCHashId("Core"_qs).GetId()) << c.m_pName;
        EXPECT_EQ(back.m_bLookAtSpeaker, c.m_bLookAt) << c.m_pName;
    }
}
// A controller whose main machine is one built elsewhere.
class CMachineController : public qCTkEntityCpntBaseController
{
public:
    qCEntityCpntEnhancedStateMachine* GetMainStateMachine() const override { return m_pMachine; }
    qCEntityCpntEnhancedStateMachine* m_pMachine = nullptr;
};

class TkCutsceneCharacterAnimationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oPlay.m_oName.SetNameString("play"_qs);
        m_oMain.m_oName.SetNameString("main"_qs);
        m_oMain.m_vStates.Append(qCEntityCpntPicker());
        m_oMain.m_vStates[0].m_oMainId.SetNameString("play"_qs);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oPlay);
        list.Append(&m_oMain);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        m_oController.m_pMachine = static_cast<qCEntityCpntEnhancedStateMachine*>(
            m_pEntity->FindCpnt(qCEntityCpntEnhancedStateMachine::GetStaticMetaClass()));
        ASSERT_NE(m_oController.m_pMachine, nullptr);
        qSTkCutsceneRuntimeCharacter& record = m_oHandler.AddRecord(false);
        record.pController = &m_oController;
        record.sName = "BRWN"_qs;
        m_pRecord = &record;
    }
    void TearDown() override
    {
        // The handler lets go of the state before the entity goes.
        m_oHandler.OnControllerDeactivating(&m_oController);
        EXPECT_EQ(m_oHandler.GetOtherCount(), 0u);
        m_pEntity.reset();
    }
    qCTkEntityCpntEnhancedStatePlayAnim* State() const
    {
        return static_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(
            m_pEntity->FindCpnt(qCTkEntityCpntEnhancedStatePlayAnim::GetStaticMetaClass()));
    }
    static void AddAnimations(qCDialogAnimatedCharacter& character, std::initializer_list<i32> bodies)
    {
        for (i32 body : bodies)
        {
            auto* animation = new qCDialogAnimatedCharacterAnimation();
            animation->m_oLayerAnimation.m_iLayerValue = body;
            character.m_vpAnimations.Append(animation);
        }
    }
    // The animation requested and whether it loops, as "body/loop".
    std::string Played() const
    {
        return std::to_string(State()->GetRequestedAnimation()) + (State()->GetOptions().m_bLoop ? "/loop" : "/once");
    }

    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCTkEntityCpntEnhancedStatePlayAnimSettings m_oPlay;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    std::unique_ptr<qCEntity> m_pEntity;
    CMachineController m_oController;
    qCTkEntityCpntCutsceneCharactersAnimationsHandler m_oHandler;
    qSTkCutsceneRuntimeCharacter* m_pRecord = nullptr;
};

TEST_F(TkCutsceneCharacterAnimationsTest, EachFinishedAnimationPlaysTheNextAndTheLastLoops)
{
    qCDialogAnimatedCharacter line;
    AddAnimations(line, {10, 11, 12});
    m_pRecord->pLineCharacter = &line;
    m_oHandler.PlayNextAnimation(*m_pRecord, false);
    EXPECT_EQ(m_pRecord->pPlayAnimState, State());
    std::string log = Played();
    // The state's own finished list drives the list; one step per finished animation.
    for (int i = 0; i < 3; ++i)
    {
        State()->GetFinishedListeners().Invoke(State());
        log += " " + Played();
    }
    EXPECT_EQ(log, "10/once 11/once 12/loop 12/loop");
    EXPECT_EQ(m_pRecord->iAnimationIndex, 2);
}

TEST_F(TkCutsceneCharacterAnimationsTest, TheListIsTheLinesThenTheDialogDefaultThenIdle)
{
    qCDialogAnimatedCharacter line, fallback, bare;
    AddAnimations(line, {30, 31});
    AddAnimations(fallback, {20});
    struct SCase
    {
        const qCDialogAnimatedCharacter* m_pLine;
        const qCDialogAnimatedCharacter* m_pDefault;
        const char* m_pPlayed;
    };
    for (const SCase& c : {SCase{&line, &fallback, "30/once"}, SCase{&bare, &fallback, "20/loop"},
                           SCase{nullptr, &bare, "2/loop"}, SCase{nullptr, nullptr, "2/loop"}})
    {
        m_pRecord->pLineCharacter = c.m_pLine;
        m_pRecord->pDefaultCharacter = c.m_pDefault;
        m_pRecord->iAnimationIndex = -1;
        m_oHandler.PlayNextAnimation(*m_pRecord, false);
        EXPECT_EQ(Played(), c.m_pPlayed);
    }
    ASSERT_EQ(m_oHandler.GetDefaultAnimations().GetCount(), 1u);
    EXPECT_EQ(m_oHandler.GetDefaultAnimations()[0]->m_uKind, 0u);
    // An empty record plays nothing.
    qSTkCutsceneRuntimeCharacter empty;
    State()->Stop();
    m_oHandler.PlayNextAnimation(empty, false);
    EXPECT_EQ(State()->GetRequestedAnimation(), -1);
}
} // namespace
