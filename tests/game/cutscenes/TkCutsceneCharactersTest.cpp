// Cutscene characters: the database's stored entries, the animations handler settings at every
// version and under their old class name, each character's animation list played in turn through
// its play-animation state, and characters of a village found through a database by a real dialog
// core: staged once per line, kept through an interlude, taken out of their greeting.
#include "game/cutscenes/TkCutsceneCharacters.h"

#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/core/TkEnums.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/level_mechanics/TkVillageTestSupport.h"
#include "game/player/states/TkGreetStates.h"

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
// Both entries go out as text and come back into a second database. The checks look at entry 1, so
// they show that the order survives as well as the key and the path.
TEST(TkCutsceneCharactersStoredTest, DatabasesKeepTheirKeysAndSpawnerPaths)
{
    EnsureMetaStarted();
    qCTkCutsceneCharactersDatabaseGo database;
    for (const char* key : {"BRWN", "SPC"})
    {
        // Handed over to the database's list; the test itself never deletes it.
        auto* character = new qCTkCutsceneCharacter();
        character->m_sName = qCTString<>(key);
        // The path is built from more than the key, "SPC" giving "level:SampleSPC", so a reader
        // that mixed up the two fields would be caught.
        character->m_oSpawner.SetPath(qCTString<qChar>((std::string("level:Sample") + key).c_str()));
        database.m_vpCharacters.Append(character);
    }
    const std::string saved = SaveToText(database);
    qCTkCutsceneCharactersDatabaseGo back;
    ASSERT_TRUE(LoadFromText(saved, back)) << saved;
    // Fatal on a wrong count, since the lines below index entry 1.
    ASSERT_EQ(back.m_vpCharacters.GetCount(), 2u);
    EXPECT_EQ(std::string(back.m_vpCharacters[1]->m_sName.CStr()), "SPC");
    EXPECT_EQ(Str(back.m_vpCharacters[1]->m_oSpawner.GetPath()), "level:SampleSPC");
    // Out of a scene nothing resolves, so no key is found.
    EXPECT_EQ(back.Find("SPC"_qs), nullptr);
}

// One object is saved at the current version 1.5, and its text is then patched into what older
// versions wrote: the minor digit, the end of the record and, in one case, the class name. Each
// patched text is loaded into a fresh object.
TEST(TkCutsceneCharactersStoredTest, HandlerSettingsReadEveryVersionAndTheirOldName)
{
    EnsureMetaStarted();
    qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings settings;
    settings.m_oDialogCorePicker.m_oMainId.SetNameString("Core"_qs);
    // False has to come out of the text to be seen: the cases whose text has no flag expect true
    // instead.
    settings.m_bLookAtSpeaker = false;
    const std::string saved = SaveToText(settings);
    const std::string name = "qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings";
    // Stops right before the minor digit, so the found position plus the length of this string is
    // the index of that digit.
    const std::string record = name + "[336821960](1.";
    ASSERT_NE(saved.find(record + "5)"), std::string::npos) << saved;
    // The end of the saved record: the closing brace of what precedes the flag, the flag as 0, and
    // the record's own brace. The cases swap this piece for the ending of their version.
    const std::string tail = "}\nb|=0\n}";
    ASSERT_NE(saved.find(tail), std::string::npos) << saved;
    struct SCase
    {
        const char* m_pName;
        char m_cMinor;
        const char* m_pTail;
        bool m_bLookAt;
    };
    // Version 1.1 ends without a flag, 1.3 has an empty list where the flag now stands, and both
    // come back as true. The two texts at 1.5 hold the 0 and come back as false, whichever class
    // name they carry.
    for (const SCase& c : {SCase{"1.1", '1', "}\n}", true}, SCase{"1.3", '3', "}\nu|Vector.Length=0\n}", true},
                           SCase{"1.5", '5', "}\nb|=0\n}", false}, SCase{"old name", '5', "}\nb|=0\n}", false}})
    {
        // Each case patches its own copy, so no case sees the changes of the one before.
        std::string text = saved;
        // Has to run before the class name is replaced: the searched string begins with the
        // current name and would no longer be found.
        text[text.find(record) + record.size()] = c.m_cMinor;
        text.replace(text.find(tail), tail.size(), c.m_pTail);
        if (std::string(c.m_pName) == "old name")
            text.replace(text.find(name), name.size(), "qCTkEntityCpntCutsceneQuestSettings");
        qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings back;
        ASSERT_TRUE(LoadFromText(text, back)) << c.m_pName << "\n" << text;
        // The picker stands before the patched ending, so its name must be read alike in every
        // case. Names are compared by their hash id.
        EXPECT_EQ(back.m_oDialogCorePicker.m_oMainId.GetId(), qCHashId("Core"_qs).GetId()) << c.m_pName;
        EXPECT_EQ(back.m_bLookAtSpeaker, c.m_bLookAt) << c.m_pName;
    }
}
// A controller whose main machine is one built elsewhere.
class CMachineController : public qCTkEntityCpntBaseController
{
public:
    // The handler reaches a character's play-animation state by way of its controller, so handing
    // out a prepared machine is enough to stand in for a whole NPC.
    qCEntityCpntEnhancedStateMachine* GetMainStateMachine() const override { return m_pMachine; }
    // Not owned: it points at a component of the fixture's entity and must not be used once that
    // entity is gone.
    qCEntityCpntEnhancedStateMachine* m_pMachine = nullptr;
};

// One entity whose machine "main" has the single state "play", and a handler given one record by
// hand. No dialog core takes part: the tests set the record's lists and call the handler directly.
class TkCutsceneCharacterAnimationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oPlay.m_oName.SetNameString("play"_qs);
        m_oMain.m_oName.SetNameString("main"_qs);
        m_oMain.m_vStates.Append(qCEntityCpntPicker());
        // The link is by name alone: it must equal the name given to the state's settings above.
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
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown.
        ASSERT_NE(m_oController.m_pMachine, nullptr);
        qSTkCutsceneRuntimeCharacter& record = m_oHandler.AddRecord(false);
        // Only the controller and the name are filled in; the play-animation state is left for the
        // handler to find.
        record.pController = &m_oController;
        record.sName = "BRWN"_qs;
        // The tests change the record through this address and add no further record while they
        // use it.
        m_pRecord = &record;
    }
    void TearDown() override
    {
        // The handler lets go of the state before the entity goes.
        m_oHandler.OnControllerDeactivating(&m_oController);
        // The record goes together with its controller, so nothing is left that could refer to the
        // entity destroyed next.
        EXPECT_EQ(m_oHandler.GetOtherCount(), 0u);
        m_pEntity.reset();
    }
    // Looked up by class on each call, which is unambiguous as the entity holds just one such
    // state.
    qCTkEntityCpntEnhancedStatePlayAnim* State() const
    {
        return static_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(
            m_pEntity->FindCpnt(qCTkEntityCpntEnhancedStatePlayAnim::GetStaticMetaClass()));
    }
    // Sets only the body animation of each entry; the order of the ids is the order of play.
    static void AddAnimations(qCDialogAnimatedCharacter& character, std::initializer_list<u32> bodies)
    {
        for (u32 body : bodies)
        {
            auto* animation = new qCDialogAnimatedCharacterAnimation();
            animation->m_oLayerAnimation.m_uAnimation = body;
            character.m_vpAnimations.Append(animation);
        }
    }
    // The animation requested and whether it loops, as "body/loop".
    std::string Played() const
    {
        // Three entries 10, 11, 12 start as "10/once". With nothing requested the id is -1.
        return std::to_string(State()->GetRequestedAnimation()) + (State()->GetOptions().m_bLoop ? "/loop" : "/once");
    }

    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    // The settings are passed to the entity by address. Declared before it, they are also
    // destroyed after it.
    qCTkEntityCpntEnhancedStatePlayAnimSettings m_oPlay;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    std::unique_ptr<qCEntity> m_pEntity;
    CMachineController m_oController;
    qCTkEntityCpntCutsceneCharactersAnimationsHandler m_oHandler;
    qSTkCutsceneRuntimeCharacter* m_pRecord = nullptr;
};

// The steps go 10, 11, 12 and then stay: a finish on the last entry requests 12 again and leaves
// the index at 2. Only the last entry loops, because the others have to finish for the list to
// move on.
TEST_F(TkCutsceneCharacterAnimationsTest, EachFinishedAnimationPlaysTheNextAndTheLastLoops)
{
    qCDialogAnimatedCharacter line;
    AddAnimations(line, {10, 11, 12});
    m_pRecord->pLineCharacter = &line;
    // The first step is made by hand; from here on the handler follows the state's finished list.
    m_oHandler.PlayNextAnimation(*m_pRecord, false);
    // SetUp left this field empty, so the call itself has found the state through the controller's
    // machine.
    EXPECT_EQ(m_pRecord->pPlayAnimState, State());
    std::string log = Played();
    // The state's own finished list drives the list; one step per finished animation.
    for (int i = 0; i < 3; ++i)
    {
        // Reports the end of the animation without running any time. A handler registered twice
        // would take two steps here and the log would jump from 10 to 12.
        State()->GetFinishedListeners().Invoke(State());
        log += " " + Played();
    }
    EXPECT_EQ(log, "10/once 11/once 12/loop 12/loop");
    EXPECT_EQ(m_pRecord->iAnimationIndex, 2);
}

// Each source is used only if the ones before it are missing or empty, and a list is taken whole:
// entries of two sources are never mixed in these cases.
TEST_F(TkCutsceneCharacterAnimationsTest, TheListIsTheLinesThenTheDialogDefaultThenIdle)
{
    // The last one stays without entries, to show that an empty list is passed over just like a
    // null pointer.
    qCDialogAnimatedCharacter line, fallback, bare;
    AddAnimations(line, {30, 31});
    AddAnimations(fallback, {20});
    struct SCase
    {
        const qCDialogAnimatedCharacter* m_pLine;
        const qCDialogAnimatedCharacter* m_pDefault;
        const char* m_pPlayed;
    };
    // The line's 30 plays once as 31 follows it. The default's 20 is first and last at the same
    // time, so it loops. Where neither has an entry, the handler's own animation 2 loops.
    for (const SCase& c : {SCase{&line, &fallback, "30/once"}, SCase{&bare, &fallback, "20/loop"},
                           SCase{nullptr, &bare, "2/loop"}, SCase{nullptr, nullptr, "2/loop"}})
    {
        m_pRecord->pLineCharacter = c.m_pLine;
        m_pRecord->pDefaultCharacter = c.m_pDefault;
        // Back to before the first entry, so that the next step lands on entry 0; otherwise the
        // index of the previous case would carry over.
        m_pRecord->iAnimationIndex = -1;
        m_oHandler.PlayNextAnimation(*m_pRecord, false);
        EXPECT_EQ(Played(), c.m_pPlayed);
    }
    // The idle seen in the last two cases comes from this list of one, kept by the handler itself.
    ASSERT_EQ(m_oHandler.GetDefaultAnimations().GetCount(), 1u);
    EXPECT_EQ(m_oHandler.GetDefaultAnimations()[0]->m_eFaceAnim, 0u);
    // An empty record plays nothing.
    qSTkCutsceneRuntimeCharacter empty;
    // Clears the request of the last case first, so the -1 below shows that the empty record
    // started nothing.
    State()->Stop();
    m_oHandler.PlayNextAnimation(empty, false);
    EXPECT_EQ(State()->GetRequestedAnimation(), -1);
}
} // namespace

namespace
{
// Characters of a village found through a characters database: each villager a real NPC
// controller whose main machine "main" holds a play-animation state "play" and a greeting state
// "greet", with a dialog actor "actor"; the cutscene entity "Cutscene" holds the dialog data, the
// core and the animations handler.
class TkCutsceneCharactersSceneTest : public TkVillageFixture
{
protected:
    // Must be called before Start(), since it edits the settings that the villager is spawned
    // from. The name serves three ends: spawner name, key in the database and target of the
    // database's path.
    void AddCharacter(const char* name, f32 x)
    {
        qCTkEntityCpntPnjControllerSettings* controller = AddVillager(name, qCVec3(x, 0.0f, 0.0f));
        // The controller finds its machine by this name, which the machine settings below have to
        // carry.
        TkPick(controller->m_oMainStateMachine, "main");
        qCEntitySettings& owner = m_oLevel.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name))->GetSettings();
        auto* machine = new qCEntityCpntEnhancedStateMachineSettings();
        TkName(*machine, "main");
        machine->m_bInitiallyActive = true;
        // The machine only lists its states by name; the state components themselves are added to
        // the same entity further down.
        for (const char* state : {"play", "greet"})
            TkPick(*machine->m_vStates.AppendDefault(), state);
        auto* play = new qCTkEntityCpntEnhancedStatePlayAnimSettings();
        TkName(*play, "play");
        auto* greet = new qCTkEntityCpntEnhancedStateGreetSettings();
        TkName(*greet, "greet");
        auto* actor = new qCTkEntityCpntDialogActorSettings();
        TkName(*actor, "actor");
        actor->m_bInitiallyActive = true;
        // This name is not given here: it has to be the one AddVillager gives the controller.
        TkPick(actor->m_oControllerPicker, "controller");
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{machine, play, greet, actor})
            owner.AddCpntSettings(settings);
        // Made along with the first character and shared by the later ones, so the level gets a
        // single database.
        if (!m_pDatabase)
        {
            m_pDatabase = new qCTkCutsceneCharactersDatabaseGo();
            m_pDatabase->SetName("Characters"_qs);
            m_oLevel.AddGameObject(m_pDatabase);
        }
        auto* character = new qCTkCutsceneCharacter();
        character->m_sName = qCTString<>(name);
        // Has to lead to the spawner added above: "SPC" gives "level:SPC".
        character->m_oSpawner.SetPath(qCTString<qChar>((std::string("level:") + name).c_str()));
        m_pDatabase->m_vpCharacters.Append(character);
    }
    // The cutscene of type over elements: a line per sentence id, an interlude for "".
    void AddCutscene(u32 type, std::initializer_list<const char*> elements)
    {
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName("Cutscene"_qs);
        qCEntitySettings& owner = spawner->GetSettings();
        auto* data = new qCTkEntityCpntCutsceneDialogDataSettings();
        TkName(*data, "data");
        for (const char* id : elements)
        {
            if (*id)
            {
                auto* line = new qCDialogLine();
                line->m_lsText.m_sId = qCTString<>(id);
                data->m_vpDialogs.Append(line);
            }
            else
                data->m_vpDialogs.Append(new qCDialogInterlude(1.0f));
        }
        // The three components are chained by name within one entity: the handler picks "core" and
        // the core picks "data". Renaming one means changing the picker that names it.
        auto* core = new qCTkEntityCpntCutsceneDialogCoreSettings();
        TkName(*core, "core");
        core->m_eCutsceneType = type;
        TkPick(core->m_oDialogDataPicker, "data");
        auto* handler = new qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings();
        TkName(*handler, "handler");
        // The handler runs from the start and is in place when a test activates the core and the
        // first line is staged.
        handler->m_bInitiallyActive = true;
        TkPick(handler->m_oDialogCorePicker, "core");
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{data, core, handler})
            owner.AddCpntSettings(settings);
        m_oLevel.AddGameObject(spawner);
    }
    // Finds the component of class T on a named entity. An entity that does not exist gives null,
    // so the callers can assert on the result.
    template <class T>
    T* On(const char* entity) const
    {
        return Entity(entity) ? static_cast<T*>(Entity(entity)->FindCpnt(T::GetStaticMetaClass())) : nullptr;
    }
    qCTkEntityCpntCutsceneDialogCore* Core() const { return On<qCTkEntityCpntCutsceneDialogCore>("Cutscene"); }
    qCTkEntityCpntCutsceneCharactersAnimationsHandler* Handler() const
    {
        return On<qCTkEntityCpntCutsceneCharactersAnimationsHandler>("Cutscene");
    }
    qCTkEntityCpntEnhancedStatePlayAnim* Play(const char* name) const
    {
        return On<qCTkEntityCpntEnhancedStatePlayAnim>(name);
    }
    // The speaker's name, then the others', as "speaker|other other".
    std::string Staged() const
    {
        // With DOZL speaking and SPC beside him the result is "DOZL|SPC"; with nobody staged just
        // the bar is left.
        std::string staged = std::string(Handler()->GetSpeaker().sName.CStr()) + "|";
        for (u32 i = 0; i < Handler()->GetOtherCount(); ++i)
            staged += std::string(i ? " " : "") + Handler()->GetOther(i).sName.CStr();
        return staged;
    }

    // Kept only to append further characters; the object is handed to the level.
    qCTkCutsceneCharactersDatabaseGo* m_pDatabase = nullptr;
};

TEST_F(TkCutsceneCharactersSceneTest, EachLineStagesItsCharactersOnceAndAnInterludeKeepsThem)
{
    AddCharacter("SPC", 2.0f);
    AddCharacter("DOZL", 4.0f);
    // The sixth part of a sentence id is the key of its speaker: "M_1_2_3_4_SPC_1" makes SPC
    // speak, and the database's other character joins the others.
    AddCutscene(qSTkCutsceneType::Monologue, {"M_1_2_3_4_SPC_1", "", "M_1_2_3_4_DOZL_2"});
    Start();
    ASSERT_NE(Core(), nullptr);
    ASSERT_NE(Handler(), nullptr);
    ASSERT_NE(Pnj("SPC"), nullptr);
    // Staging happens within this call; no frame has to run before the checks.
    Core()->Activate();
    EXPECT_EQ(Staged(), "SPC|DOZL");
    EXPECT_EQ(Handler()->GetSpeaker().pController, Pnj("SPC"));
    EXPECT_TRUE(On<qCTkEntityCpntDialogActor>("SPC")->IsTalking());
    EXPECT_EQ(On<qCTkEntityCpntDialogActor>("DOZL")->GetPartner(), On<qCTkEntityCpntDialogActor>("SPC"))
        << "the others look at the speaker";
    EXPECT_EQ(Play("DOZL")->GetRequestedAnimation(), 2) << "idle without animations of its own";

    // Through the interlude the characters stay as they are.
    Core()->Advance();
    EXPECT_EQ(Staged(), "SPC|DOZL");
    // Staying on stage is not the same as talking: the interlude ends the speech but keeps SPC in
    // the speaker's place.
    EXPECT_FALSE(On<qCTkEntityCpntDialogActor>("SPC")->IsTalking());
    // The next line stages them afresh: each character once, each state heard once.
    Core()->Advance();
    EXPECT_EQ(Staged(), "DOZL|SPC");
    // Both characters were already followed during the first line. Staging them again must drop
    // the old registration, or the count would be 2.
    for (const char* name : {"SPC", "DOZL"})
        EXPECT_EQ(Play(name)->GetFinishedListeners().GetCount(), 1u) << name;
    // SPC is now the first of the others and plays the handler's idle, a list of one, so a finish
    // has no next entry to go to.
    const i32 before = Handler()->GetOther(0).iAnimationIndex;
    Play("SPC")->GetFinishedListeners().Invoke(Play("SPC"));
    EXPECT_EQ(Handler()->GetOther(0).iAnimationIndex, before) << "the one idle repeats, stepped once";
    // A copy in the middle of a line holds the same links and characters and follows them itself.
    {
        // The scope ends the copy before the count is checked again. Controllers and play states
        // are shared with the original, while the records and default animations are objects of
        // its own, equal in value but at other addresses.
        qCTkEntityCpntCutsceneCharactersAnimationsHandler copy(*Handler());
        EXPECT_EQ(copy.GetProgression(), Scene().GetProgressionSceneContext());
        ASSERT_NE(copy.GetProgression(), nullptr);
        EXPECT_EQ(copy.GetSpeaker().pController, Pnj("DOZL"));
        ASSERT_EQ(copy.GetOtherCount(), 1u);
        EXPECT_EQ(std::string(copy.GetOther(0).sName.CStr()), "SPC");
        EXPECT_NE(&copy.GetOther(0), &Handler()->GetOther(0));
        EXPECT_EQ(copy.GetOther(0).pPlayAnimState, Play("SPC"));
        ASSERT_EQ(copy.GetDefaultAnimations().GetCount(), 1u);
        EXPECT_NE(copy.GetDefaultAnimations()[0], Handler()->GetDefaultAnimations()[0]);
        EXPECT_EQ(copy.GetDefaultAnimations()[0]->m_oLayerAnimation.m_uAnimation, 2u);
        // One registration for the original and one for the copy, each of which follows the state
        // separately.
        EXPECT_EQ(Play("SPC")->GetFinishedListeners().GetCount(), 2u);
    }
    EXPECT_EQ(Play("SPC")->GetFinishedListeners().GetCount(), 1u) << "the copy let go as it went";
    // Ending the dialog clears the stage and takes the handler off every state it followed.
    Core()->Deactivate();
    EXPECT_EQ(Staged(), "|");
    for (const char* name : {"SPC", "DOZL"})
        EXPECT_EQ(Play(name)->GetFinishedListeners().GetCount(), 0u) << name;
}

// The greeting is entered by hand first. Staging then has to put the character into its
// play-animation state, which makes the machine leave the greeting.
TEST_F(TkCutsceneCharactersSceneTest, ASecondaryConversationTakesItsCharactersOutOfTheirGreeting)
{
    AddCharacter("SPC", 2.0f);
    AddCutscene(qSTkCutsceneType::Secondary, {"S_1_2_3_4_SPC_1"});
    Start();
    qCEntityCpntEnhancedStateMachine* machine = Pnj("SPC")->GetMainStateMachine();
    ASSERT_NE(machine, nullptr);
    auto* greet = On<qCTkEntityCpntEnhancedStateGreet>("SPC");
    machine->SetState(greet, true);
    ASSERT_EQ(machine->GetCurrentState(), greet);
    // Entering the state has raised the scene's count of greetings; leaving it must lower the
    // count again, which is checked after the staging.
    EXPECT_EQ(Scene().GetDialogSceneContext()->GetGreetingCount(), 1);
    Core()->Activate();
    EXPECT_EQ(Staged(), "SPC|");
    EXPECT_NE(machine->GetCurrentState(), greet);
    EXPECT_EQ(Scene().GetDialogSceneContext()->GetGreetingCount(), 0) << "bubbles are no longer held back";
    Core()->Deactivate();
}
} // namespace
