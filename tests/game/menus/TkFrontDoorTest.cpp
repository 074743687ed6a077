// The root's front door without resources or a window: the splash videos in order, the boot load,
// the engagement, the player's data and the title menu; a second engagement request goes back to
// the engagement without the videos or the boot load; the title menu closing ends the game; the
// root follows the application focus and the first player's device.
#include "game/menus/TkRootGs.h"

#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game_objects/GameInputAtlas.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/SavesTestSupport.h"
#include "game_framework/SavesManager.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"
#include "meta/MetaTestSupport.h"
#include "resources/LocalSentence.h"
#include "ui/game_states/ModalMessageGs.h"
#include "ui/game_states/EngagementGs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// The fixture runs a whole game in code and checks it mostly through its log. Members are
// destroyed in reverse order of declaration, so the game goes before the saves root and the log
// capture, which both still stand while it shuts down.
class TkFrontDoorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests tell states apart by comparing meta class pointers, so the meta system is
        // started before a test pushes its first state.
        EnsureMetaStarted();
        // This switch is static and outlives the fixture, so TearDown has to turn it off again for
        // tests that run later in the same process.
        qCTkRootGs::SetFrontDoorWithoutWindow(true);
    }
    void TearDown() override
    {
        // The states are popped while the switch is still on. A test that has already popped them
        // itself reaches this with an empty stack.
        m_oGame.PopAllStates(m_oTime);
        qCTkRootGs::SetFrontDoorWithoutWindow(false);
    }
    // An empty stack gives null, which equals no real meta class, so RunUntilTop keeps waiting
    // instead of reading through a null state.
    const qIMetaClass* Top() const
    {
        const qIGameState* top = m_oGame.GetStateStack().GetTop();
        return top ? top->GetMetaClass() : nullptr;
    }
    // Frames of a quarter second until the top state is of that class; false after 200.
    bool RunUntilTop(const qIMetaClass* meta)
    {
        // The top is looked at before each frame, so a state already on top costs no frame and no
        // time. The limit is 200 frames of 0.25, which is 50 seconds of game time.
        for (int frame = 0; frame < 200 && Top() != meta; ++frame)
        {
            m_oTime.Advance(0.25f);
            m_oGame.Update(m_oTime);
        }
        // Asked once more because the loop can also end on the frame limit, and the class may have
        // come to the top in the very last update.
        return Top() == meta;
    }
    // Counts log lines and not occurrences: a line that holds the text twice still counts once.
    // The count runs from the start of the test, so a second walk through the front door adds to
    // the first one's.
    int Lines(const std::string& part) const
    {
        int count = 0;
        for (const auto& line : m_oLog.Lines())
            count += line.m_sText.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
    // Gives the index of the first matching line, so comparing two results compares the order of
    // events. A text that is not found gives npos, the largest size_t, which is never less than
    // another index.
    size_t FirstLine(const std::string& part) const
    {
        for (size_t i = 0; i < m_oLog.Lines().size(); ++i)
            if (m_oLog.Lines()[i].m_sText.find(part) != std::string::npos)
                return i;
        return std::string::npos;
    }

    // Declared first so that the capture is already running when the game is constructed.
    CLogCapture m_oLog;
    // The player's data and settings come from a private saves root.
    ScopedSavesRoot m_oSavesRoot;
    // Comes after the saves root, so the private folder is in place for the game's whole life.
    qCTkGame m_oGame;
    qSTime m_oTime{0.25f, 0.0f};
};
} // namespace

TEST_F(TkFrontDoorTest, TheRootWalksToTheTitleMenuAndEndsWithIt)
{
    auto* root = new qCTkRootGs();
    m_oGame.PushState(m_oTime, root);
    ASSERT_TRUE(root->IsFrontDoor());
    ASSERT_TRUE(RunUntilTop(qCEngagementGs::GetStaticMetaClass()));
    // Takes the log index of each video. Every one of the four then stands once on the left of a
    // strict comparison below, where a missing line (npos) fails, so the chain proves that all
    // four were shown as well as their order.
    const size_t videos[] = {FirstLine("Videos\\Farrowgate.ogv shown"), FirstLine("Videos\\Halvard.ogv shown"),
                             FirstLine("Videos\\Lumeth.ogv shown"), FirstLine("Videos\\Aubrel.ogv shown")};
    EXPECT_LT(videos[0], videos[1]);
    EXPECT_LT(videos[1], videos[2]);
    EXPECT_LT(videos[2], videos[3]);
    EXPECT_LT(videos[3], FirstLine("Loading screen (boot): load starts"));
    EXPECT_LT(FirstLine("music_sequence = 0"), FirstLine("Game state pushed: qCEngagementGs"));

    // Stands in for the player's engagement. From here the root goes through the data load to the
    // title menu with nothing but frames passing.
    root->GetEngagementState()->Engage();
    ASSERT_TRUE(RunUntilTop(qCTkMainMenuGs::GetStaticMetaClass()));
    EXPECT_EQ(root->GetFrontPhase(), qCTkRootGs::Front_MainMenu);
    EXPECT_LT(FirstLine("Loading screen (data): load starts"), FirstLine("Game state pushed: qCTkMainMenuGs"));
    // The saves root is private and this test saves nothing, so the load finds no save, and the
    // menu below opens on its new game row.
    EXPECT_EQ(Lines("no save yet"), 1);
    EXPECT_LT(FirstLine("Root: the settings profile applied"), FirstLine("Game state pushed: qCTkMainMenuGs"));
    EXPECT_GT(FirstLine("music_sequence = 1"), FirstLine("Game state pushed: qCTkMainMenuGs"));
    EXPECT_EQ(Lines("Main menu: row MAIN_BT_NEW selected"), 1);

    // A second engagement request: back to the engagement, the videos and the boot load not again.
    root->ReturnToEngagement();
    ASSERT_TRUE(RunUntilTop(qCEngagementGs::GetStaticMetaClass()));
    // Going back to the engagement keeps the same root on the stack, unlike the title menu
    // closing, which ends the game further down.
    EXPECT_FALSE(root->IsClosing());
    root->GetEngagementState()->Engage();
    ASSERT_TRUE(RunUntilTop(qCTkMainMenuGs::GetStaticMetaClass()));
    // These counts cover both walks. Four videos and one boot load come from the first walk alone,
    // while the data load is counted twice because each engagement loads the player's data again.
    EXPECT_EQ(Lines(".ogv shown"), 4);
    EXPECT_EQ(Lines("Loading screen (boot): load starts"), 1);
    EXPECT_EQ(Lines("Loading screen (data): load starts"), 2);

    // The title menu closing ends the game.
    m_oGame.GetStateStack().GetTop()->Close();
    // Update returns false once the game has ended, which stops the loop. Ten frames are the
    // limit, and the time is not advanced, so the ending does not depend on time passing.
    bool running = true;
    for (int frame = 0; frame < 10 && running; ++frame)
        running = m_oGame.Update(m_oTime);
    EXPECT_FALSE(running);
    EXPECT_EQ(Lines("the main menu closed; the game ends"), 1);
}

// Runs the front door twice within one test. Each run has a new root, but the saves root belongs
// to the fixture, so what the first run saves is there for the second.
TEST_F(TkFrontDoorTest, TheTitleMenuContinuesTheLastSlotPlayed)
{
    // Pushes a new root, engages and gives back the title menu, or null when one of the two waits
    // runs out.
    const auto toMenu = [&]() -> qCTkMainMenuGs* {
        auto* root = new qCTkRootGs();
        m_oGame.PushState(m_oTime, root);
        // A plain return is used because the ASSERT macros return without a value and cannot stand
        // in a function that returns one; the callers assert on the null instead.
        if (!RunUntilTop(qCEngagementGs::GetStaticMetaClass()))
            return nullptr;
        root->GetEngagementState()->Engage();
        return RunUntilTop(qCTkMainMenuGs::GetStaticMetaClass())
                   ? static_cast<qCTkMainMenuGs*>(m_oGame.GetStateStack().GetTop())
                   : nullptr;
    };
    // A game saved in slot 2.
    ASSERT_NE(toMenu(), nullptr);
    EXPECT_EQ(Lines("Main menu: row MAIN_BT_NEW selected"), 1);
    // The root pointer is local to the lambda, so the scene is reached through the root's
    // instance.
    qCTkGameScene& scene = qCTkRootGs::GetInstance()->GetScene();
    qCTkSavesSceneContext* saves = scene.GetSavesSceneContext();
    ASSERT_NE(saves, nullptr);
    // Slots are counted from zero here: index 1 is the player's slot 2, and the second run below
    // expects 1 again.
    scene.SelectSaveSlot(1);
    // As the scene saves a game played: the slot, then the profile that names it.
    ASSERT_TRUE(saves->Save(SaveTarget_Slot, true, -1));
    ASSERT_TRUE(saves->Save(SaveTarget_Profile, true, -1));
    // Both conditions are needed, since an empty queue can still leave a request in progress. The
    // states are popped only after the slot and the profile are both done.
    while (saves->GetQueuedCount() > 0 || saves->GetCurrentRequest())
        saves->ProcessRequests();
    m_oGame.PopAllStates(m_oTime);

    // The next run opens on Continue, which plays slot 2.
    qCTkMainMenuGs* menu = toMenu();
    ASSERT_NE(menu, nullptr);
    // The first run had no save and logged no such line, so the one counted here comes from the
    // second run.
    EXPECT_EQ(Lines("Main menu: shown with a current save"), 1);
    EXPECT_EQ(menu->GetSelectedRow(), u32(qCTkMainMenuGs::Row_Continue));
    menu->Activate(qCTkMainMenuGs::Row_Continue);
    // No frame runs after Activate, so the play state is examined while it is still the menu's
    // pending child, before it gets to the stack.
    ASSERT_NE(menu->GetPendingChild(), nullptr);
    EXPECT_EQ(menu->GetPendingChild()->GetMetaClass(), qCTkPlayGs::GetStaticMetaClass());
    // Asked for again because the first run's root has been popped. The test selects no slot in
    // this run, so the selected index 1 comes from what was saved and the Continue row.
    qCTkGameScene& again = qCTkRootGs::GetInstance()->GetScene();
    EXPECT_EQ(again.GetSavesSceneContext()->GetCurrentSlot(), 1u);
    EXPECT_TRUE(again.IsSaveSlotSelected());
}

namespace
{
// The focus query is a plain function without arguments, so the answer it gives has to live
// outside the test.
bool gFrontDoorFocused = true;
bool FrontDoorFocus()
{
    return gFrontDoorFocused;
}
} // namespace

TEST_F(TkFrontDoorTest, TheRootFollowsTheApplicationFocusOneFrameLate)
{
    auto* root = new qCTkRootGs();
    m_oGame.PushState(m_oTime, root);
    // The query is static, so it is set back to null at the end. The test uses only EXPECT checks,
    // which do not leave the function, so that reset is reached.
    qCTkRootGs::s_pFocusQuery = &FrontDoorFocus;
    const auto frame = [this] {
        m_oTime.Advance(0.25f);
        m_oGame.Update(m_oTime);
    };
    frame();
    EXPECT_FALSE(root->IsFocusLost());
    // The play group's state is noted instead of assumed, so the last check holds whether the
    // input context had enabled it or not.
    const u32 playBefore = qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupPlay;
    gFrontDoorFocused = false;
    frame();
    EXPECT_FALSE(root->IsFocusLost()) << "noted on this frame, handled on the next";
    frame();
    EXPECT_TRUE(root->IsFocusLost());
    EXPECT_EQ(Lines("Root: the application lost the focus"), 1);
    EXPECT_EQ(qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupPlay, 0u)
        << "no gameplay actions without the focus";
    // No audio module here: the bus pause waits, and the focus coming back is still followed.
    EXPECT_EQ(Lines("master bus pauses"), 0);
    gFrontDoorFocused = true;
    // Two frames again: the first notes that the focus is back, the second handles it.
    frame();
    frame();
    EXPECT_FALSE(root->IsFocusLost());
    EXPECT_EQ(Lines("Root: the application has the focus"), 1);
    EXPECT_EQ(qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupPlay, playBefore)
        << "the input context decides again, as before the focus went";
    // The enabled categories are shared by the whole process, so the play group is left on for the
    // tests that follow.
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, true);
    qCTkRootGs::s_pFocusQuery = nullptr;
}

TEST_F(TkFrontDoorTest, PromptsFollowTheFirstPlayersDevice)
{
    // The atlas manager is a single shared instance that may exist already. The flag makes the
    // test end it only if the test started it.
    const bool made = qCGameInputAtlasManager::GetInstance() == nullptr;
    if (made)
        qCGameInputAtlasManager::OnInitHook(true);
    qCGameInputAtlasManager& atlases = *qCGameInputAtlasManager::GetInstance();
    // Starts in pad mode, so that the first keyboard frame below is a real change.
    atlases.SetKeyboardMode(false);

    auto* root = new qCTkRootGs();
    m_oGame.PushState(m_oTime, root);
    qCTkInputSceneContext* input = root->GetScene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    // The input context gave the registry its glyph sets: the default pad set and the keyboard's.
    qCGameInputAtlas* padSet = atlases.GetDefaultAtlas();
    qCGameInputAtlas* keyboardSet = atlases.GetKeyboardAtlas();
    ASSERT_NE(padSet, nullptr);
    ASSERT_NE(keyboardSet, nullptr);
    EXPECT_EQ(padSet, atlases.FindAtlas(""_qs));
    EXPECT_EQ(keyboardSet, atlases.FindAtlas("KEYBOARD"_qs));
    const auto frame = [this] {
        m_oTime.Advance(0.25f);
        m_oGame.Update(m_oTime);
    };
    // Sets the device of player 0, the first player. The root picks it up in its update, so each
    // change is followed by a frame before the checks.
    input->SetPlayerDevice(0, qCTkInputSceneContext::DeviceKeyboard, false);
    frame();
    EXPECT_TRUE(atlases.IsKeyboardMode());
    EXPECT_EQ(atlases.GetCurrentAtlas(), keyboardSet);
    input->SetPlayerDevice(0, qCTkInputSceneContext::DevicePad0, false);
    frame();
    EXPECT_FALSE(atlases.IsKeyboardMode());
    EXPECT_EQ(atlases.GetCurrentAtlas(), padSet);
    input->SetPlayerDevice(0, qCTkInputSceneContext::DeviceKeyboard, false);
    frame();
    EXPECT_EQ(atlases.GetCurrentAtlas(), keyboardSet);
    // The devices went keyboard, pad, keyboard, so two of the three changes were to the keyboard.
    EXPECT_EQ(Lines("Root: keyboard prompts"), 2);

    // The root goes before the manager does, because its scene's input context supplied the glyph
    // sets and its update switches between them.
    m_oGame.PopAllStates(m_oTime);
    if (made)
        qCGameInputAtlasManager::OnInitHook(false);
    else
    {
        // The manager was there before the test, so it stays, with the mode set back and the glyph
        // sets of this root removed.
        atlases.SetKeyboardMode(false);
        atlases.Clear();
    }
}

namespace
{
// Stands in for a platform that refuses to open a read session.
bool RefuseReadSession()
{
    return false;
}
} // namespace

// Reads that cannot begin (record status 1): the first one, the settings', drops the rest, and the
// title menu still opens.
TEST_F(TkFrontDoorTest, AReadThatCannotBeginDropsTheOthersAndTheMenuStillOpens)
{
    // A reference to the table of platform functions shared by the process, so the line below it
    // keeps a copy to restore.
    qSSavesPlatform& platform = GetSavesPlatform();
    const qSSavesPlatform saved = platform;
    auto* root = new qCTkRootGs();
    m_oGame.PushState(m_oTime, root);
    ASSERT_TRUE(RunUntilTop(qCEngagementGs::GetStaticMetaClass()));
    // Replaced only after the engagement is on top, so the walk up to there uses the usual
    // functions and only the player's data load is refused.
    platform.m_pBeginReadSession = &RefuseReadSession;
    root->GetEngagementState()->Engage();
    // The result is kept and asserted later, because an ASSERT here would leave the test before
    // the platform's functions are put back.
    const bool menu = RunUntilTop(qCTkMainMenuGs::GetStaticMetaClass());
    platform = saved;
    ASSERT_TRUE(menu);
    EXPECT_TRUE(root->IsDataLoadAborted());
    // The settings are read first and nothing is queued behind them yet, so the line reports zero
    // dropped reads.
    EXPECT_EQ(Lines("could not begin reading (Settings Load, status 1): 0 queued reads dropped"), 1);
    EXPECT_EQ(Lines("Saves: slot"), 0) << "no slot read was asked for";
    EXPECT_LT(FirstLine("loading stopped at a read that could not begin"), FirstLine("Game state pushed: qCTkMainMenuGs"));
    EXPECT_EQ(root->GetScene().GetSavesSceneContext()->GetQueuedCount(), 0u);
}

// The "GAM" bank's changes refresh the disconnection texts from the sentences the root was given:
// empty titles, the sentences' texts (a stand-in text for a sentence without its text).
TEST_F(TkFrontDoorTest, TheTextBankRefreshesTheDisconnectionTexts)
{
    // Without the game's bank here the test makes it and puts the slots back as they were after.
    std::vector<std::pair<qCTString<qChar>, u32>> slotsBefore;
    // Names and languages are copied out, because the slots themselves are destroyed at the end if
    // the test had to make the bank.
    for (u32 i = 0; i < GetLanguageSlotCount(); ++i)
        slotsBefore.emplace_back(GetLanguageSlot(i)->m_sName, GetLanguageSlot(i)->m_uLanguage);
    const bool made = !FindLanguageSlot("GAM"_qs);
    if (made)
        AddLanguageSlot("GAM"_qs, 1);
    qSLanguageSlot* slot = FindLanguageSlot("GAM"_qs);
    ASSERT_NE(slot, nullptr);
    const u32 language = slot->m_uLanguage;
    // The test switches the slot between languages 0 and 1, so both go on its allowed list, except
    // the one it already uses.
    for (u32 other : {0u, 1u})
        if (other != language)
            slot->m_vAllowed.Append(other);
    auto* root = new qCTkRootGs();
    m_oGame.PushState(m_oTime, root);
    EXPECT_TRUE(root->IsListeningToTextBank());
    // Without sentences a change keeps the base's texts.
    SetSlotLanguage("GAM"_qs, language == 0 ? 1 : 0);
    EXPECT_EQ(Lines("disconnection texts refreshed"), 0);
    const qCLocalSentence profile;
    const qCLocalSentence pad;
    // The root gets the addresses of two local sentences, so the states are popped below, before
    // these go out of scope.
    root->SetDisconnectionSentences(&profile, &pad);
    // Going back to the first language is a change as well, and now that the sentences are set it
    // gives the first refresh.
    SetSlotLanguage("GAM"_qs, language);
    EXPECT_EQ(Lines("disconnection texts refreshed"), 1);
    root->ShowProfileDisconnected();
    ASSERT_NE(root->GetProfileMessage(), nullptr);
    EXPECT_STREQ(root->GetProfileMessage()->m_sTitle.CStr(), "");
    EXPECT_EQ(std::string(root->GetProfileMessage()->m_sMessage.CStr()), ShownSentenceText(profile).CStr());

    m_oGame.PopAllStates(m_oTime);
    SetSlotLanguage("GAM"_qs, language == 0 ? 1 : 0);
    EXPECT_EQ(Lines("disconnection texts refreshed"), 1) << "not heard after Leave";
    SetSlotLanguage("GAM"_qs, language);
    if (made)
    {
        // This destroys every slot, not only the one added here, so the others are made again from
        // the list noted at the start.
        DestroyLanguageSlots();
        for (const auto& [name, was] : slotsBefore)
            AddLanguageSlot(name, was);
    }
}

TEST_F(TkFrontDoorTest, ALostProfileTakesItsSaveSlotsAndAchievementsFromMemory)
{
    auto* root = new qCTkRootGs();
    m_oGame.PushState(m_oTime, root);
    qCTkGameScene& scene = root->GetScene();
    ASSERT_NE(scene.GetAchievementProgression(), nullptr);
    scene.UnlockAchievement(5);
    // The same call gives 1 now and has to give 0 after the profile is lost. Neither check expects
    // the -1 passed in.
    ASSERT_FLOAT_EQ(scene.GetAchievementValue(5, -1.0f), 1.0f);
    qCTkSavesSceneContext* saves = scene.GetSavesSceneContext();
    ASSERT_NE(saves, nullptr);
    for (u32 slot = 0; slot < 3; ++slot)
    {
        qCTkPlayerSaveData* data = saves->GetSaveData(slot);
        ASSERT_NE(data, nullptr) << slot;
        // The slots get levels 3, 4 and 5, none of them 0, so each slot's clearing shows on its
        // own.
        data->m_oPlayerProgression.m_eCurrentLevel = 3 + slot;
        data->m_oPlayerProgression.m_sCheckpointName = "Gate"_qs;
        data->m_oPlayerProgression.m_uMoney = 40;
        data->m_oSceneSaveData.GetLevelPaths().Append(qSResourcePath("Levels"_qs, "Game\\Game_Root.level.ot"_qs));
    }
    // A second capture opened after the set-up, so it holds only what the disconnection logs.
    CLogCapture log;
    root->ShowProfileDisconnected();
    EXPECT_NE(root->GetProfileMessage(), nullptr);
    EXPECT_FLOAT_EQ(scene.GetAchievementValue(5, -1.0f), 0.0f);
    for (u32 slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE(slot);
        const qCTkPlayerSaveData* data = saves->GetSaveData(slot);
        EXPECT_EQ(data->m_oPlayerProgression.m_eCurrentLevel, 0u);
        EXPECT_TRUE(data->m_oPlayerProgression.m_sCheckpointName.IsEmpty());
        EXPECT_EQ(data->m_oPlayerProgression.m_uMoney, 0u);
        EXPECT_TRUE(data->m_oSceneSaveData.GetLevelPaths().IsEmpty()) << "its state save goes too";
    }
    EXPECT_TRUE(log.Contains("Root: the profile is gone, its save slots are cleared")) << log.Text();
}

// The modal messages answer the input context's menu actions, so a pad answers them as the keys
// do: validate and cancel are actions 28 and 29, the moves 22 (up), 23 (down), 24 (left), 25 (right).
TEST_F(TkFrontDoorTest, TheMessagesTakeTheInputContextsMenuActions)
{
    auto* root = new qCTkRootGs();
    m_oGame.PushState(m_oTime, root);
    ASSERT_TRUE(RunUntilTop(qCEngagementGs::GetStaticMetaClass()));
    const qCTkInputSceneContext* input = root->GetScene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    const qSModalMessageSettings& keys = qCModalSystemMessageGs::GetSettings();
    // Compares pointers: the messages must use the very action objects of the input context, not
    // others like them.
    EXPECT_EQ(keys.m_pConfirm, input->GetAction(28));
    EXPECT_EQ(keys.m_pCancel, input->GetAction(29));
    const u32 moves[4] = {22, 23, 24, 25};
    // The navigation array is ordered up, down, left, right, so index 2, for example, has to be
    // action 24.
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(keys.m_apNavigation[i], input->GetAction(moves[i])) << i;
    // The pointer comparisons above would also hold if both sides were null, so this is asserted
    // before the name is read.
    ASSERT_NE(keys.m_pCancel, nullptr);
    EXPECT_EQ(std::string(keys.m_pCancel->GetName().CStr()), "Navigate Cancel");
}

// A message opened over the title menu pauses the background game while it is open.
TEST_F(TkFrontDoorTest, AMessageOverTheTitleMenuPausesTheScene)
{
    auto* root = new qCTkRootGs();
    m_oGame.PushState(m_oTime, root);
    ASSERT_TRUE(RunUntilTop(qCEngagementGs::GetStaticMetaClass()));
    root->GetEngagementState()->Engage();
    ASSERT_TRUE(RunUntilTop(qCTkMainMenuGs::GetStaticMetaClass()));
    EXPECT_FALSE(root->GetScene().IsPaused());
    auto* message = new qCTkModalSystemMessageGs();
    message->SetTexts("Title"_qs, "Text"_qs, qCModalSystemMessageGs::Kind_OkOnly);
    // The message becomes a child of the title menu, the state on top, and one frame is enough for
    // the pause to show.
    m_oGame.GetStateStack().GetTop()->PushChild(message);
    m_oTime.Advance(0.25f);
    m_oGame.Update(m_oTime);
    EXPECT_TRUE(root->GetScene().IsPaused());
    message->Close();
    // Closing takes effect as frames run, so the scene is checked only once the title menu is on
    // top again.
    ASSERT_TRUE(RunUntilTop(qCTkMainMenuGs::GetStaticMetaClass()));
    EXPECT_FALSE(root->GetScene().IsPaused());
}
