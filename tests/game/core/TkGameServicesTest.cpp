// The game's services around its scene: the UI layers, localised window variants and the replayed
// show, the voice languages, the checkpoint context's level callbacks, the HUD's level events, the
// end of the game, save slots and achievements, the developer shortcuts, debug lines and statistics
// dumps, the input context's free camera, and the player's registration, teleports and respawn.
#include "app/EngineTestSupport.h"
#include "audio_video/fmod/FModEventGo.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/EntitySettings.h"
#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkGlobalResources.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkGameCreditsGs.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game_framework/AudioListener.h"
#include "game_framework/GameState.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "game_framework/SavesTestSupport.h"
#include "game_objects/DummyGo.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"
#include "meta/MetaTestSupport.h"
#include "physics/FakePhysicWorldTestSupport.h"
#include "render/Camera.h"
#include "cameras/CameraSceneContext.h"
#include "cameras/ThirdPersonCamera.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The fixture adds one thing to the root state fixture: its teardown puts the developer switch
// back. Tests here may therefore turn the developer features on at any point without undoing it
// themselves.
class TkGameServicesTest : public TkRootStateFixture
{
protected:
    void TearDown() override
    {
        // The switch is static, so it outlives the scene of one test and would still be on in the
        // next. Tests such as the free camera's begin by expecting it off.
        qCTkGameScene::SetDeveloperFeatures(false);
        TkRootStateFixture::TearDown();
    }
};

// Keys held and struck this frame, as the input module would report them.
class CHeldKeys : public qIInputServices
{
public:
    CHeldKeys() { m_pPrevious = SetInputServices(this); }
    ~CHeldKeys() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    // A code that was not set gets the idle state rather than a new map entry, so looking a key up
    // changes nothing. The reference into the map holds until ReleaseAll clears it.
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        const auto found = m_mStates.find(code);
        return found != m_mStates.end() ? found->second : m_oIdle;
    }
    // Down without the just-pressed flag: a key that went down in an earlier frame, as the
    // modifier of a shortcut does.
    void Hold(u32 code) { m_mStates[code].m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown; }
    // The just-pressed flag does not wear off by itself. A second scene update without ReleaseAll
    // in between would see the same key struck again, so the tests release everything before the
    // next press.
    void Strike(u32 code)
    {
        m_mStates[code].m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown | qSInputKeyState::kJustPressed;
    }
    void ReleaseAll() { m_mStates.clear(); }

private:
    std::map<u32, qSInputKeyState> m_mStates;
    // Left as constructed, with no flag set by this class; it has to be a member because
    // GetKeyState returns a reference.
    qSInputKeyState m_oIdle;
    qIInputServices* m_pPrevious = nullptr;
};

// Makes a window, names it and hangs it under parent, hidden. The window belongs to the parent's
// tree from AddChild on; callers keep the pointer for checks and do not delete it.
qCUIWindow* AddNamed(qCUIWindow& parent, const char* name)
{
    auto* window = new qCUIWindow();
    window->SetName(qCTString<>(name));
    parent.AddChild(window);
    window->Show(false, true);
    return window;
}
} // namespace

TEST_F(TkGameServicesTest, TheGameDesktopHasItsSixLayersInOrder)
{
    // Asked before RegisterUiLayers, a layer index gives null. After it, an index or id that names
    // no layer gives the main window instead, as the checks further down show.
    EXPECT_EQ(m_oGame.GetLayerWindow(0), nullptr) << "no desktop before the start-up";
    m_oGame.RegisterUiLayers();
    qCUIDesktop* desktop = m_oGame.GetUiDesktop();
    ASSERT_NE(desktop, nullptr);
    qCGameUiDesktop* game = m_oGame.GetGameUiDesktop();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetParent(), desktop);
    EXPECT_EQ(qIGameState::GetRootWindow(), desktop);
    // Index, id and name of a layer have to agree, since screens find their layer by any of them.
    // The order of the rows is also the order of the windows under the main window.
    const struct
    {
        u32 m_uId;
        const char* m_pName;
    } layers[] = {{0x14D1AF4Du, "GameUi"},    {0x137A982Du, "Hud"},         {0x137A982Eu, "Menu"},
                  {0x137A982Fu, "MessageBox"}, {0x137A9830u, "WarnMessage"}, {0x137A9831u, "NowSaving"}};
    // Walks the main window's children beside the table, so a layer that exists but was added in
    // another place fails as well.
    const qCUIWindow* child = game->GetMainWindow()->GetFirstChild();
    for (u32 i = 0; i < qCTkGame::kUiLayerCount; ++i)
    {
        SCOPED_TRACE(layers[i].m_pName);
        EXPECT_EQ(qCTkGame::GetUiLayerId(i), layers[i].m_uId);
        qCUIWindow* layer = m_oGame.GetLayerWindow(i);
        ASSERT_NE(layer, nullptr);
        EXPECT_NE(layer, static_cast<qCUIWindow*>(desktop));
        EXPECT_EQ(layer->GetName(), qCTString<>(layers[i].m_pName));
        EXPECT_EQ(m_oGame.GetLayerWindowById(layers[i].m_uId), layer);
        EXPECT_EQ(child, layer) << "registered in table order";
        // EXPECT lets the loop go on after a failure, so a list that ends too early must not be
        // followed through null.
        child = child ? child->GetNext() : nullptr;
    }
    // Six layers have the indices 0 to 5; 6 is the first index past them and falls back to the
    // main window, just as an unknown id does.
    EXPECT_EQ(m_oGame.GetLayerWindow(6), game->GetMainWindow());
    EXPECT_EQ(m_oGame.GetLayerWindowById(0x12345678u), game->GetMainWindow());
    // A second registration must keep both desktops: the layer windows found above hang under
    // them, and new ones would leave every pointer taken so far behind.
    m_oGame.RegisterUiLayers();
    EXPECT_EQ(m_oGame.GetUiDesktop(), desktop) << "made once";
    EXPECT_EQ(m_oGame.GetGameUiDesktop(), game) << "made once";
}

// 4:3 gets bands above and below, 21:9 none: every layer follows the main area.
TEST_F(TkGameServicesTest, TheGameLayersFollowTheLetterboxedMainArea)
{
    m_oGame.RegisterUiLayers();
    qCUIDesktop* desktop = m_oGame.GetUiDesktop();
    ASSERT_NE(desktop, nullptr);
    // The main area keeps 16:9 by height. At 1024 x 768 it is 1024 * 9 / 16 = 576 high, and the
    // remaining 192 are split into 96 above and 96 below. At 2560 x 1080 the screen is wider than
    // 16:9 and the area stays the full width.
    const struct
    {
        i32 m_iWidth, m_iHeight;
        qSUIRect m_oMain;
    } cases[] = {{1024, 768, {0, 96, 1024, 576}}, {2560, 1080, {0, 0, 2560, 1080}}, {1920, 1080, {0, 0, 1920, 1080}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_iWidth << "x" << c.m_iHeight);
        desktop->SetSize(c.m_iWidth, c.m_iHeight);
        EXPECT_EQ(m_oGame.GetGameUiDesktop()->GetMainRect(), c.m_oMain);
        // A layer's rectangle is relative to the main area, so it starts at 0, 0 even where the
        // area itself starts at 96. Only the size is taken over.
        for (u32 i = 0; i < qCTkGame::kUiLayerCount; ++i)
            EXPECT_EQ(m_oGame.GetLayerWindow(i)->GetRect(), (qSUIRect{0, 0, c.m_oMain.m_iWidth, c.m_oMain.m_iHeight}))
                << qCTkGame::GetUiLayerName(i);
    }
}

// The tool UI's stop deletes its desktop and the game UI desktop under it: the game and the game
// states forget them, and a game that goes before the stop takes its desktop away.
TEST_F(TkGameServicesTest, TheGameForgetsTheDesktopsTheToolUiStopDeletes)
{
    // Declared before the engine so that it is destroyed after it.
    qSEngineTestGuard guard;
    qCTestEngine engine;
    engine.SetInstance();
    StartToolUi();
    ASSERT_NE(GetToolUiDesktop(), nullptr);
    // With the tool UI running the game takes the tool's desktop as its own instead of making one,
    // which is why the stop below can delete a desktop the game still points to.
    m_oGame.RegisterUiLayers();
    ASSERT_EQ(m_oGame.GetUiDesktop(), GetToolUiDesktop());
    ASSERT_NE(m_oGame.GetGameUiDesktop(), nullptr);
    EXPECT_EQ(qIGameState::GetRootWindow(), GetToolUiDesktop());
    StopToolUi();
    // Each way to reach a window is asked after the stop: the game's two desktops, a layer by id
    // and by index, and the static pointers of the game states. One that was kept would point to a
    // deleted window.
    EXPECT_EQ(m_oGame.GetUiDesktop(), nullptr);
    EXPECT_EQ(m_oGame.GetGameUiDesktop(), nullptr);
    EXPECT_EQ(m_oGame.GetLayerWindowById(qCTkGame::GetUiLayerId(1)), nullptr);
    EXPECT_EQ(m_oGame.GetLayerWindow(0), nullptr);
    EXPECT_EQ(qIGameState::GetRootWindow(), nullptr);
    EXPECT_EQ(qIGameState::GetUiDesktop(), nullptr);

    // The other order of ending: the tool UI runs on while a game comes and goes.
    StartToolUi();
    {
        // A second game in a scope of its own, so that its destructor runs at the closing brace
        // with the tool desktop still alive.
        qCTkGame game;
        game.RegisterUiLayers();
        ASSERT_NE(game.GetGameUiDesktop(), nullptr);
        EXPECT_EQ(GetToolUiDesktop()->GetFirstChild(), game.GetGameUiDesktop());
    }
    // The tool desktop had the game's desktop as its child a moment ago. It must be gone from the
    // tree, or StopToolUi would meet a child whose game no longer exists.
    EXPECT_EQ(GetToolUiDesktop()->GetFirstChild(), nullptr);
    EXPECT_EQ(qIGameState::GetRootWindow(), nullptr);
    StopToolUi();
}

TEST_F(TkGameServicesTest, LocalisedVariantsShowTheLanguagesOwnOrItsNearestRelative)
{
    // FR 1, FR-CA 27, EN 0, SK 12 (no variant, no relative).
    const struct
    {
        u32 m_uLanguage;
        bool m_bFrench;
        bool m_bEnglish;
        const char* m_pShown;
    } cases[] = {
        {1, true, true, "Panel.LOC=FR"}, {27, true, true, "Panel.LOC=FR"}, {0, true, true, "Panel.LOC=EN"},
        {0, true, false, "Panel"},       {12, true, true, "Panel"},        {1, false, false, "Panel"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pShown) + " for language " + std::to_string(c.m_uLanguage));
        qCUIDesktop root;
        // The plain window and the French variant are siblings in a group, while the English
        // variant hangs directly under the root. The variants are thus looked for in the whole
        // tree, not just beside the plain window.
        qCUIWindow* group = AddNamed(root, "Group");
        qCUIWindow* plain = AddNamed(*group, "Panel");
        std::vector<qCUIWindow*> windows = {plain};
        if (c.m_bFrench)
            windows.push_back(AddNamed(*group, "Panel.LOC=FR"));
        if (c.m_bEnglish)
            windows.push_back(AddNamed(root, "Panel.LOC=EN"));
        // Starts from the plain window hidden and the variants shown. The call must therefore hide
        // as well as show: for language 12 both variants have to go and the plain window has to
        // come back.
        for (qCUIWindow* window : windows)
            window->Show(window != plain, true);
        // Exactly one window may be left visible. The loop after it compares each window's
        // visibility with whether its name is the expected one, so a second visible variant fails
        // too.
        qCTkGame::ShowLocalisedVariant(&root, qCTString<>("Panel"), c.m_uLanguage);
        for (const qCUIWindow* window : windows)
            EXPECT_EQ(window->IsVisible(), window->GetName() == qCTString<>(c.m_pShown)) << window->GetName().CStr();
    }
}

TEST_F(TkGameServicesTest, AReplayedShowHidesTheWindowAtOnceAndFadesItIn)
{
    qCUIDesktop root;
    qCUIWindow* menu = AddNamed(*AddNamed(root, "Menus"), "Options");
    // A fade time is needed for the replay to have a fade to restart. The window is then shown at
    // once, so it stands fully visible before the replay.
    menu->m_fFadeTime = 0.5f;
    menu->Show(true, true);
    // A name that is not in the tree is reported by false, with nothing else changed; the caller
    // can tell a missing window from a replayed one.
    EXPECT_FALSE(qCTkGame::ReplayWindowShow(qCTString<>("Missing"), &root));
    EXPECT_TRUE(qCTkGame::ReplayWindowShow(qCTString<>("Options"), &root));
    EXPECT_TRUE(menu->IsVisible());
    // Being visible alone would prove nothing, as the window was visible before. The fade's start
    // value of 0 tells that it was hidden first and then shown again.
    EXPECT_FLOAT_EQ(menu->m_fFadeFrom, 0.0f) << "the entry fade starts again from hidden";
}

TEST_F(TkGameServicesTest, TheRenderSettingsOfferTheFiveVoiceLanguagesOnce)
{
    // The slots as the start-up hook leaves them, and again after the test.
    const bool hadSlots = GetLanguageSlotCount() > 0;
    // The slots are global and a test run earlier may have filled them. Starting from none makes
    // the five voice languages countable; hadSlots remembers whether to put the slots back at the
    // end.
    DestroyLanguageSlots();
    LanguageSlotsHook(true);
    m_oGame.ReadRenderSettings();
    const std::vector<u32> voices(GetVoiceLanguages().begin(), GetVoiceLanguages().end());
    // The order counts as well as the content: French comes before English although its number is
    // higher.
    EXPECT_EQ(voices, (std::vector<u32>{1, 0, 2, 3, 10})); // FR, EN, DE, ES, PL
    // Reading the settings again must not append the same five once more, which would give ten.
    m_oGame.ReadRenderSettings();
    EXPECT_EQ(GetVoiceLanguages().GetCount(), 5u);
    // The voice languages go with the slots, so a list read before this call must not be relied on
    // after it.
    DestroyLanguageSlots();
    EXPECT_EQ(GetVoiceLanguages().GetCount(), 0u);
    if (hadSlots)
        LanguageSlotsHook(true);
}

TEST_F(TkGameServicesTest, TheSoundBankSetIsTheGamesAudioReference)
{
    EXPECT_EQ(g_oTkSoundBankSet.GetFolder(), qCTString<>("Audio"));
    EXPECT_EQ(g_oTkSoundBankSet.GetName(), qCTString<>("Bank\\Tiklins.bankset"));
    EXPECT_EQ(g_oTkSoundBankSet.Get(), nullptr) << "held only while play runs";
    // Two different reasons for false are checked. Here no root state is on the stack, so there is
    // no scene to search; after Push there is a scene, but no event object of the wanted name in
    // it.
    EXPECT_FALSE(m_oGame.PlayPauseMenuSound()) << "no root state";
    Push();
    EXPECT_FALSE(m_oGame.PlayCreditsSound()) << "no event object in the scene";
}

// The game's references of its own table are listed, the pause menu's level four times.
TEST(TkGlobalResources, TheGameListsItsReferencesThePauseMenuFourTimes)
{
    // The references are listed without any start-up by this test, which uses no fixture; the
    // assertion guards the loops below against a list that does not exist.
    ASSERT_NE(GetGlobalReferenceList(), nullptr);
    u32 pauseMenus = 0;
    // The list holds pointers to reference objects, not paths. Four separate references to the
    // same level file therefore count as four, and merging them by folder and name would change
    // the result.
    for (qIGlobalResourceRef* ref : *GetGlobalReferenceList())
        if (ref->GetFolder() == qCTString<>("Ui") && ref->GetName() == qCTString<>("Menus\\PauseMenu.level.ot"))
            ++pauseMenus;
    EXPECT_EQ(pauseMenus, 4u);
    // The three references are of different types. The casts to their common base give the braced
    // list one element type, without which the loop would not compile.
    for (qIGlobalResourceRef* ref : {static_cast<qIGlobalResourceRef*>(&g_oTkFinalCopyShader),
                                     static_cast<qIGlobalResourceRef*>(&g_oTkNoBlindChildMaterial),
                                     static_cast<qIGlobalResourceRef*>(&g_oTkLangsTexts)})
        EXPECT_TRUE(GetGlobalReferenceList()->Contains(ref)) << ref->GetName().CStr();
}

// The menu sounds play the root scene's event objects and quiet the menu music's parameter.
TEST_F(TkGameServicesTest, TheMenuSoundsPlayTheirEventObjectsAndSetTheMenuMusicsParameter)
{
    // The services find their scene through the root state on the game's stack, so the push has to
    // come before any of them is called.
    Push();
    qCLevelRecord* level = Scene().GetLevelSet().CreateEmptyLevel();
    // The services find the event objects by these names. All three are in place for each case, so
    // a service that started the wrong one shows up in the log.
    for (const char* name : {"PAUSE", "CREDITS", "MAINMENU"})
    {
        auto* sound = new qCBasicFModEventGo;
        sound->SetName(qCTStringRef<qChar>(name));
        // The level takes the object over; the test does not delete it.
        level->m_oLevel.AddGameObject(sound);
    }
    const struct
    {
        // The services share one signature, so a pointer to member lets one loop call all three.
        bool (qCTkGame::*m_pService)();
        // One string with two lines: the object's start and the music parameter must follow each
        // other directly and in this order. RestartMenuMusic has one line, as it sets no
        // parameter.
        const char* m_pExpected;
    } cases[] = {
        {&qCTkGame::PlayPauseMenuSound,
         "Music: sound object \"PAUSE\" started\nMusic: \"MAINMENU\" pause_menu = 0\n"},
        {&qCTkGame::PlayCreditsSound,
         "Music: sound object \"CREDITS\" started\nMusic: \"MAINMENU\" credits = 0\n"},
        {&qCTkGame::RestartMenuMusic, "Music: sound object \"MAINMENU\" started\n"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so that lines from an earlier case can neither satisfy the
        // search nor spoil the check that nothing was stopped.
        CLogCapture log;
        EXPECT_TRUE((m_oGame.*c.m_pService)());
        EXPECT_NE(log.Text().find(c.m_pExpected), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("stopped"), std::string::npos) << "nothing stops: " << log.Text();
    }
}

TEST_F(TkGameServicesTest, TheCheckpointContextAsksTheSceneForLevels)
{
    qCCheckpointSceneContext* checkpoints = Scene().GetCheckpointSceneContext();
    ASSERT_NE(checkpoints, nullptr);
    qCTVector<qCTString<qChar>> names;
    qCTVector<i32> indices;
    checkpoints->GetLevelChoices(names, indices);
    // The list begins with the entry for no level, so a name's position is its level index plus
    // one: names[22] belongs to level 21. Code that takes a choice has to go through indices, not
    // use the position itself.
    ASSERT_EQ(names.GetCount(), 23u) << "<None> and the 22 levels";
    EXPECT_EQ(names[1], qCTString<qChar>("Village1 - Tuto"));
    EXPECT_EQ(names[22], qCTString<qChar>("Cutscene7 - End"));
    EXPECT_EQ(indices[22], 21);

    // Without root settings there is no table to take a path from, and the key comes back empty
    // instead of failing.
    EXPECT_TRUE(checkpoints->GetLevelKey(3).m_sSecond.IsEmpty()) << "no root settings";
    qCTkRootSettingsGo settings;
    settings.GetLevel(3).m_oLevelRef.Set("Levels"_qs, "Game\\Forest.level.ot"_qs);
    // The scene keeps a pointer to this local object, which is why it is set back to null before
    // the test ends.
    Scene().SetRootSettings(&settings);
    const qSLevelKey key = checkpoints->GetLevelKey(3);
    EXPECT_EQ(key.m_sFirst, qCTString<qChar>("Levels"));
    EXPECT_EQ(key.m_sSecond, qCTString<qChar>("Game\\Forest.level.ot"));
    Push();
    ASSERT_TRUE(checkpoints->m_oLevelRequest.IsBound());
    // Calls the bound request as the checkpoint context would, which shows that it leads to the
    // scene and not just that something is bound.
    checkpoints->m_oLevelRequest(3);
    EXPECT_EQ(Scene().GetCurrentLevel(), 3u) << "a checkpoint's level reached requests it";
    Scene().SetRootSettings(nullptr);

    // The contexts go before the scene does. The getter must then give null, since callers use it
    // to find out whether there is a context.
    Scene().DestroyContexts();
    EXPECT_EQ(Scene().GetCheckpointSceneContext(), nullptr);
}

TEST_F(TkGameServicesTest, HudLevelEventsReachTheHud)
{
    const qCTkHud& hud = Scene().GetHud();
    // The part after the prefix has to be a number in range: 4 is too high, x is no number and the
    // third name has none. All three leave the value at -1, while 3 is accepted.
    Scene().OnLevelEvent("TUTORIAL_4"_qs);
    Scene().OnLevelEvent("TUTORIAL_x"_qs);
    Scene().OnLevelEvent("TUTORIAL_"_qs);
    EXPECT_EQ(hud.GetTutorial(), -1);
    Scene().OnLevelEvent("TUTORIAL_3"_qs);
    EXPECT_EQ(hud.GetTutorial(), 3);

    Scene().OnLevelEvent("GAMEOVER_DEATH_SHOW"_qs);
    EXPECT_TRUE(hud.IsGameOverShown());
    Scene().OnLevelEvent("GAMEOVER_DEATH_HIDE"_qs);
    EXPECT_FALSE(hud.IsGameOverShown());

    // The word after the prefix gives the direction and the rest the seconds. Text that is no
    // number, a negative value and nan give 0 seconds, but the direction still applies:
    // BLACKSCREEN_SHOW_soon turns black at once.
    const struct
    {
        const char* m_pEvent;
        bool m_bBlack;
        float m_fSeconds;
    } fades[] = {{"BLACKSCREEN_SHOW_2", true, 2.0f},
                 {"BLACKSCREEN_HIDE_1.5", false, 1.5f},
                 {"BLACKSCREEN_SHOW_soon", true, 0.0f},
                 {"BLACKSCREEN_HIDE_-3", false, 0.0f},
                 {"BLACKSCREEN_SHOW_nan", true, 0.0f}};
    for (const auto& fade : fades)
    {
        SCOPED_TRACE(fade.m_pEvent);
        Scene().OnLevelEvent(qCTStringRef<qChar>(fade.m_pEvent));
        EXPECT_EQ(hud.IsBlack(), fade.m_bBlack);
        EXPECT_FLOAT_EQ(hud.GetFadeSeconds(), fade.m_fSeconds);
    }
    // The last row left the screen black, so an event with neither word must leave it black.
    Scene().OnLevelEvent("BLACKSCREEN_BLINK_1"_qs);
    EXPECT_TRUE(hud.IsBlack()) << "neither SHOW nor HIDE";
}

TEST_F(TkGameServicesTest, TheGameOverScreensRespawnKeyRespawns)
{
    // Stands in for the keyboard with no key down, so that the press simulated below is the one
    // press the scene can see.
    CHeldKeys keys;
    Push();
    // The death timer gives a running countdown and the catch sets the caught mark. Both must be
    // cleared by the respawn, so both have to be set first.
    Scene().StartDeathTimer();
    Scene().OnPlayerCaught();
    qCInputKeyAction* respawn = Scene().GetInputSceneContext()->GetAction(qSTkInputActions::Respawn);
    ASSERT_NE(respawn, nullptr);
    Scene().OnLevelEvent("GAMEOVER_DEATH_SHOW"_qs);
    EXPECT_GT(Scene().GetRespawnCountdown(), 0.0f) << "no press, no respawn";
    // The request alone is not yet a press: the action turns it into a stroke in its next update.
    // Sending the event before that update would respawn nothing.
    respawn->RequestSimulatedPress();
    respawn->Update(qSTime{0.02f, 1.0f});
    ASSERT_TRUE(respawn->IsJustStroke());
    // The same event as before, now with the key struck. A countdown of -1 means that none is
    // running.
    Scene().OnLevelEvent("GAMEOVER_DEATH_SHOW"_qs);
    EXPECT_FLOAT_EQ(Scene().GetRespawnCountdown(), -1.0f);
    EXPECT_FALSE(Scene().IsPlayerCaught());
    // The press is used up, so other readers of the action in this frame do not act on it too.
    EXPECT_TRUE(respawn->IsConsumed());
}

TEST_F(TkGameServicesTest, TheEndOfTheGameCompletesTheLowestDifficultysAchievements)
{
    qCTkGameScene::SetDeveloperFeatures(true); // the save log
    // Without a play state EndGame returns with nothing changed; 22 is the value for no level, one
    // past the last index 21. The loop calls FinishGame instead, which needs no play state.
    Scene().EndGame();
    EXPECT_EQ(Scene().GetCurrentLevel(), 22u) << "no play state: nothing happens";
    // Achievement i of the first three is reached when i is at most the lowest difficulty chosen.
    // With {0, 2} the lowest is 0, so the later choice of 2 does not help; with {1} the first two
    // are reached; with no choice all three are.
    const struct
    {
        std::vector<u32> m_vDifficulties;
        std::vector<bool> m_vReached;
    } cases[] = {{{}, {true, true, true}}, {{1}, {true, true, false}}, {{0, 2}, {true, false, false}}};
    for (const auto& c : cases)
    {
        // New contexts for each case. Achievements reached and the lowest difficulty remembered
        // from the case before would otherwise carry over and hide a wrong result.
        Scene().DestroyContexts();
        Scene().CreateContexts();
        for (u32 difficulty : c.m_vDifficulties)
            Scene().SetDifficulty(difficulty);
        Scene().FinishGame();
        const qCTkAchievementProgression* achievements = Scene().GetAchievementProgression();
        ASSERT_NE(achievements, nullptr);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_EQ(achievements->IsReached(i), c.m_vReached[i]) << "achievement " << i;
        EXPECT_FALSE(achievements->IsReached(3));
        EXPECT_EQ(Scene().GetCurrentLevel(), 1u);
        EXPECT_FALSE(Scene().IsSaveRequested()) << "the end's save ran at once";
        EXPECT_NE(Scene().GetSaveLog().back().find("End Game"), std::string::npos);
    }
}

TEST_F(TkGameServicesTest, SaveSlotsAndAchievementsGoToTheSavesContext)
{
    // The chosen slot is written to the profile as well, and the profile is marked as changed.
    Scene().SelectSaveSlot(2);
    qCTkAchievementProgression* achievements = Scene().GetAchievementProgression();
    ASSERT_NE(achievements, nullptr);
    EXPECT_EQ(Scene().GetSavesSceneContext()->GetCurrentSlot(), 2u);
    const qCTkPlayerProfile* profile = Scene().GetSavesSceneContext()->GetPlayerProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->m_uLastSlot, 2u);
    EXPECT_TRUE(profile->m_bChanged);

    // A flag takes neither progress nor counts; the counter counts until reached.
    Scene().AddAchievementProgress(5, 0.5f);
    // Achievement 5 is a flag: neither half a step nor a count moves it from 0, and
    // UnlockAchievement takes it straight to 1.
    Scene().IncrementAchievementCounter(5);
    EXPECT_FLOAT_EQ(Scene().GetAchievementValue(5, -1.0f), 0.0f);
    Scene().UnlockAchievement(5);
    EXPECT_FLOAT_EQ(Scene().GetAchievementValue(5, -1.0f), 1.0f);
    Scene().IncrementAchievementCounter(10);
    EXPECT_FLOAT_EQ(Scene().GetAchievementValue(10, -1.0f), 1.0f);
    // Traced for the counter: one increment gives 1, setting 100 reaches the achievement, and the
    // next increment leaves 100 instead of 101.
    Scene().SetAchievementCounter(10, 100);
    Scene().IncrementAchievementCounter(10);
    EXPECT_FLOAT_EQ(Scene().GetAchievementValue(10, -1.0f), 100.0f) << "a reached achievement takes no more";
    EXPECT_TRUE(achievements->IsReached(10));
    // An index that is no achievement returns the value passed in. The calls above pass -1 for
    // this reason: a real value of 0 can be told from no value.
    EXPECT_FLOAT_EQ(Scene().GetAchievementValue(28, -1.0f), -1.0f);
    Scene().ResetSaveSlots();
    EXPECT_FALSE(achievements->IsReached(5));

    CLogCapture log;
    // A file that does not exist makes the load return false and writes an error line; the test
    // goes on with the same scene.
    EXPECT_FALSE(Scene().LoadSaveFile("Saves\\Slot0.sav"_qs));
    // Named with the system's separators.
    EXPECT_TRUE(log.Contains({"Saves/Slot0.sav", "missing"}, qSLogLevel::Error)) << log.Text();
    Scene().DestroyContexts();
    // Without a saves context the call does nothing and the getter hands back its default; 7 is
    // used because no achievement value in this test could equal it.
    Scene().UnlockAchievement(1);
    EXPECT_FLOAT_EQ(Scene().GetAchievementValue(1, 7.0f), 7.0f) << "no saves context";
}

TEST_F(TkGameServicesTest, DeveloperShortcutsAndDebugLinesNeedTheDeveloperFeatures)
{
    using K = qSInputKeyCode;
    CHeldKeys keys;
    Push();
    // The shortcut is complete but the developer features are still off, so the difficulty must
    // stay at 2 and the debug line empty.
    keys.Hold(K::A + 2); // C
    keys.Strike(K::N0 + 8);
    Scene().Update(m_oTime);
    EXPECT_EQ(Scene().GetDifficulty(), 2u) << "off without the developer features";
    EXPECT_TRUE(Scene().GetDebugLine(3).IsEmpty());

    qCTkGameScene::SetDeveloperFeatures(true);
    qCTkProgressionSceneContext* progression = Scene().GetProgressionSceneContext();
    ASSERT_NE(progression, nullptr);
    const u32 start = progression->GetCurrentCharacter();
    ASSERT_EQ(start, 1u) << "a fresh progression plays character 1";
    // Each row gives both values after the press, so it also shows that the other one was left
    // alone. C+8, C+9 and C+0 choose difficulty 0, 1 and 2; C+3, C+4 and C+1 choose character 2, 3
    // and 0. The rows build on each other and cannot be reordered freely.
    const struct
    {
        u32 m_uKey;
        u32 m_uDifficulty;
        u32 m_uCharacter;
    } presses[] = {{K::N0 + 8, 0, 1}, {K::N0 + 9, 1, 1}, {K::N0, 2, 1}, {K::N0 + 3, 2, 2}, {K::N0 + 4, 2, 3}, {K::N0 + 1, 2, 0}};
    for (const auto& press : presses)
    {
        // A struck key stays struck until it is released here, so each press needs a clean start
        // and then C held again.
        keys.ReleaseAll();
        keys.Hold(K::A + 2);
        keys.Strike(press.m_uKey);
        Scene().Update(m_oTime);
        EXPECT_EQ(Scene().GetDifficulty(), press.m_uDifficulty) << press.m_uKey;
        EXPECT_EQ(progression->GetCurrentCharacter(), press.m_uCharacter) << press.m_uKey;
        EXPECT_EQ(Scene().GetPlayableCharacter(), press.m_uCharacter) << press.m_uKey;
    }
    // C+5 and C+6 toggle the four costumes between a set and the default.
    const struct
    {
        u32 m_uKey;
        i32 m_aiCostumes[4];
    } skins[] = {{K::N0 + 5, {1, 2, 3, 4}}, {K::N0 + 5, {0, 0, 0, 0}}, {K::N0 + 6, {5, 6, 7, 8}}, {K::N0 + 5, {1, 2, 3, 4}}};
    for (const auto& press : skins)
    {
        keys.ReleaseAll();
        keys.Hold(K::A + 2);
        keys.Strike(press.m_uKey);
        Scene().Update(m_oTime);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(progression->GetCostume(i), press.m_aiCostumes[i]) << press.m_uKey << " character " << i;
    }
    // C+N: the display flag toggles and the statistics window shows at once.
    keys.ReleaseAll();
    keys.Hold(K::A + 2);
    // Thirteen letters after A is N.
    keys.Strike(K::A + 13);
    Scene().Update(m_oTime);
    EXPECT_TRUE(Scene().IsStatisticsDisplayOn());
    EXPECT_TRUE(Scene().GetStatisticsWindow().m_bShown);
    EXPECT_EQ(Scene().GetStatisticsWindow().m_sText, qCTString<>("Statistics : 0 samples"));
    EXPECT_FLOAT_EQ(Scene().GetStatisticsWindowTime(), 0.0f);
    keys.ReleaseAll();
    // The same key that chose difficulty 1 together with C. Struck alone it must leave 2.
    keys.Strike(K::N0 + 9);
    Scene().Update(m_oTime);
    EXPECT_EQ(Scene().GetDifficulty(), 2u) << "C is not held";
    // Hard is the current difficulty 2 from C+0. Easy is the lowest one picked, from C+8 in the
    // first row of the table; choosing a higher one later does not raise it.
    EXPECT_EQ(Scene().GetDebugLine(3), qCTString<qChar>("Difficulty : Hard | Lowest Selected Difficulty : Easy"));
    EXPECT_EQ(Scene().GetDebugLine(6), qCTString<qChar>("Current checkpoint : NO_CHECKPOINT_ERROR"));
    EXPECT_EQ(Scene().GetDebugLine(5), qCTString<qChar>("Current PlayState : Exploration"));
    EXPECT_EQ(Scene().GetDebugLine(8).GetLength(), 0u);

    keys.ReleaseAll();
    keys.Hold(K::A + 2);
    keys.Strike(K::Backspace);
    Scene().Update(m_oTime);
    // The save log records why a save was made, and the newest entry is at the back.
    EXPECT_NE(Scene().GetSaveLog().back().find("Forced Save"), std::string::npos);
}

// Uses the saves folder fixture because the test has to find the written file in m_sFolder. The
// root state is constructed but not put on a game's stack, so its scene is not started and the
// fixture deletes the root itself.
class TkStatisticsDumpTest : public SavesFolderFixture
{
protected:
    void SetUp() override
    {
        // The folder is set up before the root state and goes after it, so the scene has its saves
        // folder for its whole life.
        SavesFolderFixture::SetUp();
        EnsureMetaStarted();
        // The meta class makes the object in two steps, memory first and then the constructor, and
        // DeleteInstance in TearDown is the matching end.
        m_pRoot = static_cast<qCTkRootGs*>(qCTkRootGs::GetStaticMetaClass()->Allocate());
        ASSERT_TRUE(qCTkRootGs::GetStaticMetaClass()->Construct(m_pRoot));
    }
    void TearDown() override
    {
        qCTkRootGs::GetStaticMetaClass()->DeleteInstance(m_pRoot);
        SavesFolderFixture::TearDown();
    }
    qCTkRootGs* m_pRoot = nullptr;
};

TEST_F(TkStatisticsDumpTest, ADumpWritesTheSamplesOnceAndNeedsSamples)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    // Without a sample the dump is refused, and a refused dump must not open the statistics
    // window.
    EXPECT_FALSE(scene.DumpStatistics()) << "no sample";
    EXPECT_FALSE(scene.GetStatisticsWindow().m_bShown);
    scene.TakeStatisticsSample();
    scene.TakeStatisticsSample();
    ASSERT_EQ(scene.GetStatistics().GetCount(), 2u);
    // Each sample shows the statistics window at once.
    EXPECT_TRUE(scene.GetStatisticsWindow().m_bShown);
    EXPECT_EQ(scene.GetStatisticsWindow().m_sText, qCTString<>("Statistics : 2 samples"));
    EXPECT_FLOAT_EQ(scene.GetStatisticsWindowTime(), 0.0f);
    CLogCapture log;
    ASSERT_TRUE(scene.DumpStatistics());
    // The samples leave the scene when the dump starts, not when the file is finished. Samples
    // taken while it is being written would belong to the next dump.
    EXPECT_EQ(scene.GetStatistics().GetCount(), 0u);
    const std::string name = scene.GetLastDumpName().CStr();
    EXPECT_EQ(std::string(scene.GetStatisticsWindow().m_sText.CStr()), name) << "the dump shows its file";
    EXPECT_EQ(name.rfind("StatDump_LVL23_", 0), 0u) << name; // no level: 22 + 1
    // The file is written while the saves manager is updated. The dump counts as running until the
    // manager reports the end, so a caller must keep updating it.
    GetSavesManager().Update(qSTime{0.02f, 1.0f});
    EXPECT_FALSE(scene.IsStatisticsDumpRunning()) << "the saves manager told the end";
    bool written = false;
    // Looks through all subfolders and compares the start of the file name, because neither the
    // folder below the saves root nor the file's ending is part of the dump's name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_sFolder))
        written = written || entry.path().filename().string().rfind(name, 0) == 0;
    EXPECT_TRUE(written) << log.Text();
    EXPECT_FALSE(scene.DumpStatistics()) << "the samples went with the dump";
}

// While the saves manager writes another save, a dump would take its buffer list: the samples
// wait, and go once the manager is free.
TEST_F(TkStatisticsDumpTest, ADumpWaitsWhileTheSavesManagerIsBusy)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    scene.TakeStatisticsSample();
    // An empty collection under another name is enough to occupy the manager. It and its buffer
    // are locals that last to the end of the test, beyond the end of that save.
    qCStatisticsCollection other;
    qSSaveBuffer buffer;
    buffer.Setup(&other, "OtherSave"_qs);
    qISavesManager& saves = GetSavesManager();
    saves.StartSaveOne(buffer, 5.0f);
    ASSERT_FALSE(saves.IsIdle());
    // Refused, but unlike a dump without samples this one can be tried again: the sample is still
    // counted and no dump is marked as running.
    EXPECT_FALSE(scene.DumpStatistics());
    EXPECT_EQ(scene.GetStatistics().GetCount(), 1u);
    EXPECT_FALSE(scene.IsStatisticsDumpRunning());
    // The count bounds the wait, so a manager that does not become idle fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 10 && !saves.IsIdle(); ++i)
        saves.Update(qSTime{1.0f, 1.0f});
    ASSERT_TRUE(saves.IsIdle());
    EXPECT_TRUE(scene.DumpStatistics());
    // Lets the dump finish before TearDown deletes the root state whose scene started it.
    for (int i = 0; i < 5 && scene.IsStatisticsDumpRunning(); ++i)
        saves.Update(qSTime{0.02f, 1.0f});
}

TEST_F(TkGameServicesTest, ALevelRequestDumpsTheStatisticsOfTheLevelLeft)
{
    qCTkRootSettingsGo settings;
    Scene().SetRootSettings(&settings);
    Push();
    // Levels 0 and 3 get a stream and level 5 stays without one, which is what makes the request
    // for 5 fail further down.
    settings.GetLevel(0).m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
    settings.GetLevel(3).m_oLevelRef.Set("Levels"_qs, "Game\\Sample_World.level.ot"_qs);
    Scene().TakeStatisticsSample();
    // Makes level 0 the current one. The sample stays, as a level change dumps statistics with the
    // developer features only.
    Scene().RequestLevel(0);
    EXPECT_EQ(Scene().GetStatistics().GetCount(), 1u) << "no developer features";
    qCTkGameScene::SetDeveloperFeatures(true);
    Scene().RequestLevel(5);
    EXPECT_EQ(Scene().GetStatistics().GetCount(), 1u) << "level 5 has no stream";
    // The first request that both has the developer features and names a level with a stream. The
    // dump has to be made before the current level changes, or its name would carry the new
    // level's number.
    Scene().RequestLevel(3);
    EXPECT_EQ(Scene().GetStatistics().GetCount(), 0u);
    const std::string name = Scene().GetLastDumpName().CStr();
    EXPECT_EQ(name.rfind("StatDump_LVL1_", 0), 0u) << name; // level 0 + 1, before the change
    for (int i = 0; i < 5 && Scene().IsStatisticsDumpRunning(); ++i)
        GetSavesManager().Update(qSTime{0.02f, 1.0f});
    Scene().SetRootSettings(nullptr);
}

// Takes the place of the audio listener for its scope, keeps the last position, axes and velocity
// it was given, and counts the calls. The former listener comes back at the end.
class CHeardFrom : public qIAudioListener
{
public:
    CHeardFrom() { m_pPrevious = SetAudioListener(this); }
    ~CHeardFrom() override { SetAudioListener(m_pPrevious); }
    void SetListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up, const qCVec3& velocity) override
    {
        m_av[0] = position;
        m_av[1] = forward;
        m_av[2] = up;
        m_av[3] = velocity;
        ++m_uCalls;
    }
    qCVec3 m_av[4];
    u32 m_uCalls = 0;
    qIAudioListener* m_pPrevious = nullptr;
};

TEST_F(TkGameServicesTest, EachUpdateHearsFromTheNodeOfTheCameraObjectInUse)
{
    Push();
    CHeardFrom heard;
    Scene().Update(m_oTime);
    EXPECT_EQ(heard.m_uCalls, 0u) << "no camera object frames the scene";

    // A camera object whose node stands at (1, 2, 5), turned a quarter about +y: its Z axis is +x.
    qCBasicCameraGo camera;
    camera.SetWorldPosition(qCVec3(1.0f, 2.0f, 5.0f));
    qCQuaternion turn;
    turn.SetLookRotation(qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f));
    camera.SetWorldRotation(turn);
    qCCameraSceneContext* cameras = Scene().GetCameraSceneContext();
    ASSERT_NE(cameras, nullptr);
    // Filled with another value first, so the expected zero velocity proves that it was really
    // passed and not just left over.
    heard.m_av[3] = qCVec3(9.0f, 9.0f, 9.0f);
    // The request takes effect in the scene's next update, so the active camera is asked for after
    // that update.
    cameras->RequestCamera(&camera);
    Scene().Update(m_oTime);
    ASSERT_EQ(cameras->GetActiveCamera(), &camera);
    ASSERT_GE(heard.m_uCalls, 1u);
    // Position, forward, up and velocity, in the order of SetListener. The quarter turn takes the
    // forward axis from +z to +x and leaves up at +y.
    const qCVec3 expected[4] = {{1.0f, 2.0f, 5.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (u32 i = 0; i < 4; ++i)
        for (u32 axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(heard.m_av[i][axis], expected[i][axis], 1e-5f) << "entry " << i << " axis " << axis;
    // The camera is a local object. The context has to let go of it before it is destroyed, as the
    // scene lives on until TearDown.
    cameras->OnCameraRemoved(&camera);
}

TEST_F(TkGameServicesTest, TheFreeCameraLeavesOnlyTheCameraInputs)
{
    Push();
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    // Three switches must agree before the free camera is on: this request of the game, the
    // developer features and the scene's own switch. The steps below turn them on or off one at a
    // time.
    m_oGame.SetFreeCamera(true, true, false);
    input->Update(m_oTime);
    EXPECT_FALSE(input->IsFreeCameraOn()) << "off without the developer features";
    qCTkGameScene::SetDeveloperFeatures(true);
    input->Update(m_oTime);
    EXPECT_TRUE(input->IsFreeCameraOn());
    EXPECT_TRUE(input->IsCameraOnly());
    // The scene's switch goes off while the game's request stays, and that is enough to end both
    // the free camera and the restriction to camera inputs.
    Scene().SetFreeCameraSwitch(false);
    input->Update(m_oTime);
    EXPECT_FALSE(input->IsFreeCameraOn());
    EXPECT_FALSE(input->IsCameraOnly());
    Scene().SetFreeCameraSwitch(true);
    m_oGame.SetFreeCamera(false, false, false);
    EXPECT_FALSE(qCTkInputSceneContext::IsModalMessageOpen(&m_oGame)) << "no modal message class yet";
}

namespace
{
// An entity of the scene made of one component's settings, in the scene at position until the end.
struct SOneCpntEntity
{
    SOneCpntEntity(qCGameScene& scene, qIEntityCpntSettings& settings, const qCVec3& position) : m_oEntity(&scene)
    {
        // The entity is built from a pointer to the caller's settings. Callers declare the
        // settings before this object, so that they are destroyed after it.
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        // The host has to be known before the entity is built and enters the scene.
        m_oEntity.SetSceneHost(&m_oHost);
        m_oEntity.Build(list);
        m_oEntity.EnterScene();
        m_oEntity.SetPosition(position, "test");
    }
    // The entity leaves the scene before the members are destroyed; as the host is declared first,
    // it also outlives the entity.
    ~SOneCpntEntity() { m_oEntity.LeaveScene(); }
    CTkPlayerHost m_oHost;
    qCEntity m_oEntity;
};

// A player entity with a controller and hit points (at most 10).
struct SHealthyPlayer
{
    explicit SHealthyPlayer(qCGameScene& scene) : m_oEntity(&scene)
    {
        TkName(m_oController, "player");
        TkName(m_oLife, "life");
        // The controller finds its hit points by name, so this name has to match the one given to
        // the life settings above. The scene's health values depend on this link.
        TkPick(m_oController.m_oHitPointPicker, "life");
        m_oLife.m_oMaxHitPointValuePicker.m_oDefault.SetFloat(10.0f);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oLife);
        list.Append(&m_oController);
        m_oEntity.SetSceneHost(&m_oHost);
        m_oEntity.Build(list);
        m_oEntity.EnterScene();
    }
    ~SHealthyPlayer() { m_oEntity.LeaveScene(); }
    // Gives the component of type T. The cast is not checked at run time, but FindCpnt is asked
    // for T's own meta class; a component the entity lacks comes back as null, which the tests
    // assert against.
    template <class T>
    T* Get() const
    {
        return static_cast<T*>(m_oEntity.FindCpnt(T::s_pMetaClass));
    }
    qCEntityCpntHitPointSettings m_oLife;
    qCTkEntityCpntCharacterControllerSettings m_oController;
    CTkPlayerHost m_oHost;
    qCEntity m_oEntity;
};

// Keeps every player it was told of, so a test sees how often it was called and with whom.
struct SPlayerCount
{
    void OnPlayer(qCTkEntityCpntCharacterController* player) { m_vPlayers.push_back(player); }
    std::vector<qCTkEntityCpntCharacterController*> m_vPlayers;
};
} // namespace

TEST_F(TkGameServicesTest, ThePlayerRegistersFollowsTeleportsAndRespawns)
{
    const qCVec3 somewhere(4.0f, 1.0f, -2.0f);
    // Without a player the question is answered with false whatever the radius, and the teleport
    // below does nothing.
    EXPECT_FALSE(Scene().IsPlayerNear(somewhere, 100.0f)) << "no player";
    Scene().TeleportPlayer(somewhere, qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));

    qCTkEntityCpntCharacterControllerSettings settings;
    TkName(settings, "player");
    SOneCpntEntity made(Scene(), settings, qCVec3(1.0f, 2.0f, 3.0f));
    qCEntity& entity = made.m_oEntity;
    auto* player = static_cast<qCTkEntityCpntCharacterController*>(
        entity.FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    ASSERT_NE(player, nullptr);

    SPlayerCount told;
    Scene().GetPlayerRegisteredListeners().ConnectMember<&SPlayerCount::OnPlayer>(&told);
    // Registering the same player twice must tell the listeners once and take one subscription on
    // the entity. The first registration also makes the entity's place the respawn position.
    Scene().RegisterPlayer(player);
    Scene().RegisterPlayer(player);
    EXPECT_EQ(told.m_vPlayers, std::vector<qCTkEntityCpntCharacterController*>{player}) << "told once";
    EXPECT_EQ(Scene().GetPlayerEntity(), &entity);
    EXPECT_EQ(Scene().GetRespawnPosition(), qCVec3(1.0f, 2.0f, 3.0f));

    // Near by X and Z each; the slab bounds the height too.
    EXPECT_TRUE(Scene().IsPlayerNear(qCVec3(2.5f, 50.0f, 1.5f), 1.5f));
    // The player stands at (1, 2, 3). The point before is 1.5 away on X and on Z, which is still
    // near although it is more than 2 away in a straight line and 48 in height. Here X differs by
    // 1.6 and that alone is too far.
    EXPECT_FALSE(Scene().IsPlayerNear(qCVec3(2.6f, 2.0f, 3.0f), 1.5f));
    // The player is 1 above this point and inside the slab; the next point is 2 below the player
    // and outside, though X and Z match in both.
    EXPECT_TRUE(Scene().IsPlayerInSlab(qCVec3(1.0f, 1.0f, 3.0f), 1.0f, 0.5f, 1.5f));
    EXPECT_FALSE(Scene().IsPlayerInSlab(qCVec3(1.0f, 0.0f, 3.0f), 1.0f, 0.5f, 1.5f));

    // Counted while the player is registered, so the number includes the scene's own subscription;
    // after the unregistration it must be one less.
    const u32 listeners = entity.m_vTeleportListeners.GetCount();
    // Setting the respawn point moves the player there as well, not just the stored position.
    Scene().SetRespawnPoint(somewhere, qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(entity.GetPosition(), somewhere);
    EXPECT_EQ(Scene().GetRespawnPosition(), somewhere);
    // Moves the player away without a teleport of the scene, so the respawn point stays behind and
    // the respawn has somewhere to bring it back to.
    entity.SetPosition(qCVec3(9.0f, 9.0f, 9.0f), "test");
    Scene().StartDeathTimer();
    Scene().Respawn();
    EXPECT_EQ(entity.GetPosition(), somewhere) << "back at the respawn point";
    EXPECT_FLOAT_EQ(Scene().GetRespawnCountdown(), -1.0f);

    // The values follow the player's entity each frame.
    Push();
    m_oGame.Update(m_oTime);
    const qCGlobalEntityValue* position =
        GetGlobalValueContext(&Scene())->FindValue(qCTkGameScene::ValuePlayerPosition);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->m_oValue.GetVec3(), somewhere);

    Scene().UnregisterPlayer(player);
    EXPECT_EQ(Scene().GetPlayer(), nullptr);
    EXPECT_EQ(entity.m_vTeleportListeners.GetCount(), listeners - 1) << "the subscription goes";
    // The listener is a local object while the scene's list lasts until TearDown, so it has to be
    // taken out here.
    Scene().GetPlayerRegisteredListeners().RemoveMember<&SPlayerCount::OnPlayer>(&told);
}

// The quest's first start point becomes where the player stands and respawns, the camera freed;
// during a cutscene nothing moves and the cutscene keeps its value.
TEST_F(TkGameServicesTest, ThePlayerIsPlacedAtTheQuestsFirstStartPoint)
{
    qCTkEntityCpntCharacterControllerSettings settings;
    TkName(settings, "player");
    SOneCpntEntity made(Scene(), settings, qCVec3(1.0f, 2.0f, 3.0f));
    auto* player = static_cast<qCTkEntityCpntCharacterController*>(
        made.m_oEntity.FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    ASSERT_NE(player, nullptr);
    Scene().RegisterPlayer(player);
    qCTkQuestSceneContext* quests = Scene().GetQuestSceneContext();
    qCTkWorldStateSceneContext* world = Scene().GetWorldStateSceneContext();
    qCTkCutsceneSceneContext* cutscenes = Scene().GetCutsceneSceneContext();
    ASSERT_TRUE(quests && world && cutscenes);

    Scene().PlacePlayerAtQuestStart(4); // no start point: the value goes, the player stays
    EXPECT_EQ(cutscenes->GetValue(), 4u);
    EXPECT_EQ(made.m_oEntity.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));

    // Two points are given, so that taking any but the first would show in the position.
    qCTVector<qCVec3> points;
    points.Append(qCVec3(7.0f, 0.5f, -3.0f));
    points.Append(qCVec3(-1.0f, 0.0f, 0.0f));
    quests->SetStartPoints(points);
    const qCVec3 away(0.0f, 0.0f, 1.0f);
    // Forces a camera direction so that the placement has one to remove; without it the last
    // checks would pass for a placement that leaves the camera alone.
    Scene().SetCameraDirection(&away);
    world->RequestPlayState(qCTkWorldStateSceneContext::PlayState_Cutscene);
    ASSERT_EQ(world->GetPlayState(), u32(qCTkWorldStateSceneContext::PlayState_Cutscene));
    // The value stays at 4 from the call before and the player does not move: during a cutscene
    // the whole call is dropped, not just the teleport. It is not made up for later, so the same
    // call is repeated after the release.
    Scene().PlacePlayerAtQuestStart(9);
    EXPECT_EQ(cutscenes->GetValue(), 4u);
    EXPECT_EQ(made.m_oEntity.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));

    world->ReleasePlayState(qCTkWorldStateSceneContext::PlayState_Cutscene);
    Scene().PlacePlayerAtQuestStart(9);
    EXPECT_EQ(cutscenes->GetValue(), 9u);
    EXPECT_EQ(made.m_oEntity.GetPosition(), points[0]);
    EXPECT_EQ(Scene().GetRespawnPosition(), points[0]);
    // The output is filled with a value the scene does not use. True with the value untouched
    // means that the camera should look again but has no forced direction to take.
    qCVec3 direction(5.0f, 5.0f, 5.0f);
    EXPECT_TRUE(Scene().GetCameraDirection(direction)) << "the camera re-evaluates";
    EXPECT_EQ(direction, qCVec3(5.0f, 5.0f, 5.0f)) << "no forced direction is left";
    Scene().UnregisterPlayer(player);
}

// The cheat teleport casts from the camera through the cursor and puts the player on the closest
// hit; with nothing hit, no world or no player it moves nothing.
TEST_F(TkGameServicesTest, TheCheatTeleportPutsThePlayerWhereTheCursorsRayHits)
{
    qCCamera camera;
    // The camera looks straight down, so the usual up along y would be parallel to the view. Up is
    // set to -z, which puts x across the window.
    camera.SetEye(qCVec3(0.0f, 10.0f, 0.0f));
    camera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
    camera.SetUp(qCVec3(0.0f, 0.0f, -1.0f));
    // The middle of a 320 x 180 window, so the ray runs along the view axis and hits directly
    // below the eye.
    const qCVec2 centre(160.0f, 90.0f);
    EXPECT_FALSE(Scene().TeleportPlayerUnderCursor(camera, 320, 180, centre)) << "no player";

    qCTkEntityCpntCharacterControllerSettings settings;
    TkName(settings, "player");
    SOneCpntEntity made(Scene(), settings, qCVec3(5.0f, 1.0f, 5.0f));
    auto* player = static_cast<qCTkEntityCpntCharacterController*>(
        made.m_oEntity.FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    ASSERT_NE(player, nullptr);
    Scene().RegisterPlayer(player);
    // The conditions are met one after another: first a player, then a physics world, then
    // something to hit. Each missing one returns false and leaves the player in place.
    EXPECT_FALSE(Scene().TeleportPlayerUnderCursor(camera, 320, 180, centre)) << "no physics world";

    qCFakePhysicWorld world;
    Scene().SetPhysicWorld(&world);
    EXPECT_FALSE(Scene().TeleportPlayerUnderCursor(camera, 320, 180, centre)) << "nothing hit";
    EXPECT_EQ(made.m_oEntity.GetPosition(), qCVec3(5.0f, 1.0f, 5.0f));

    qCFakePhysicObject ground, nearer;
    // The farther hit comes first in the list, so the closest one has to be searched for and is
    // not simply the first.
    world.m_vHits.push_back({&ground, qCVec3(0, 1, 0), 0.6f});
    world.m_vHits.push_back({&nearer, qCVec3(0, 1, 0), 0.2f});
    CLogCapture log;
    // A window without width gives the cursor no position to turn into a ray, so the call is
    // refused although player, world and hits are all there.
    EXPECT_FALSE(Scene().TeleportPlayerUnderCursor(camera, 0, 180, centre)) << "no window";
    ASSERT_TRUE(Scene().TeleportPlayerUnderCursor(camera, 320, 180, centre));
    const qCVec3 down = made.m_oEntity.GetPosition();
    EXPECT_NEAR(down.m_fX, 0.0f, 1e-3f) << "straight below the eye";
    EXPECT_NEAR(down.m_fZ, 0.0f, 1e-3f);
    EXPECT_LT(down.m_fY, 10.0f);
    EXPECT_TRUE(log.Contains("Game: cheat teleport of the player to (0.00, "));

    // Off the centre the point moves with the cursor: left and right of the window go opposite ways.
    ASSERT_TRUE(Scene().TeleportPlayerUnderCursor(camera, 320, 180, qCVec2(40.0f, 90.0f)));
    // The cursor at 40 and at 280 is 120 to either side of the centre. A negative product of the
    // two x values means that they lie on opposite sides of the eye; which side is which is left
    // open.
    const f32 left = made.m_oEntity.GetPosition().m_fX;
    ASSERT_TRUE(Scene().TeleportPlayerUnderCursor(camera, 320, 180, qCVec2(280.0f, 90.0f)));
    const f32 right = made.m_oEntity.GetPosition().m_fX;
    EXPECT_LT(left * right, 0.0f);
    EXPECT_NEAR(made.m_oEntity.GetPosition().m_fZ, 0.0f, 1e-3f);

    // The world is a local object, so the scene must drop its pointer before it goes.
    Scene().SetPhysicWorld(nullptr);
    Scene().UnregisterPlayer(player);
}

TEST_F(TkGameServicesTest, ACheckpointMadeCurrentIsTheRespawnPointAndAsksForASave)
{
    qCEntityCpntCheckpointSettings settings;
    settings.m_oName.SetNameString("Camp"_qs);
    SOneCpntEntity made(Scene(), settings, qCVec3(5.0f, 0.5f, -7.0f));
    qCEntity& entity = made.m_oEntity;
    auto* checkpoint = static_cast<qCEntityCpntCheckpoint*>(entity.FindCpnt(qCEntityCpntCheckpoint::GetStaticMetaClass()));
    ASSERT_NE(checkpoint, nullptr);
    Scene().GetCheckpointSceneContext()->SetCurrentCheckpoint(checkpoint);
    EXPECT_EQ(Scene().GetRespawnPosition(), qCVec3(5.0f, 0.5f, -7.0f));
    EXPECT_TRUE(Scene().IsSaveRequested());
    // Makes the save the checkpoint asked for, which starts the cooldown the next part is about.
    Scene().PerformPendingSave();
    // Within the cooldown a further checkpoint becomes current without a save.
    Scene().GetCheckpointSceneContext()->ResetCurrentCheckpoint();
    // The reset before lets the same checkpoint become current afresh, this time within the
    // cooldown, so that the one thing that differs is the missing save request.
    Scene().GetCheckpointSceneContext()->SetCurrentCheckpoint(checkpoint);
    EXPECT_FALSE(Scene().IsSaveRequested());
    // The checkpoint's entity ends with this test, so the context has to give it up first.
    Scene().GetCheckpointSceneContext()->ResetCurrentCheckpoint();
}

TEST_F(TkGameServicesTest, TheHealthValuesFollowTheRegisteredPlayersHitPoints)
{
    Push();
    SHealthyPlayer made(Scene());
    auto* life = made.Get<qCEntityCpntHitPoint>();
    auto* player = made.Get<qCTkEntityCpntCharacterController>();
    ASSERT_NE(life, nullptr);
    ASSERT_NE(player, nullptr);
    life->Activate();
    ASSERT_FLOAT_EQ(life->GetMaxHitPoints(), 10.0f);
    // A value with a fraction shows the rounding: 3.75 becomes 3 and the missing 10 - 3.75 = 6.25
    // becomes 6. The two whole numbers therefore need not add up to the maximum.
    life->SetHitPoints(3.75f);
    // Reads a global value as a whole number. -999 stands for a value that does not exist and
    // cannot be mistaken for a health.
    const auto value = [&](u32 id) {
        const qCGlobalEntityValue* found = GetGlobalValueContext(&Scene())->FindValue(i32(id));
        return found ? found->m_oValue.GetInt() : -999;
    };
    Scene().RegisterPlayer(player);
    EXPECT_EQ(value(qCTkGameScene::ValueCurrentHealth), 3) << "truncated";
    EXPECT_EQ(value(qCTkGameScene::ValueMissingHealth), 6) << "6.25 truncated";
    // Nothing but the damage happens here: the values must follow by themselves. 2.75 becomes 2
    // and the missing 7.25 becomes 7.
    life->ApplyDamage(1.0f);
    EXPECT_EQ(value(qCTkGameScene::ValueCurrentHealth), 2);
    EXPECT_EQ(value(qCTkGameScene::ValueMissingHealth), 7);
    Scene().UnregisterPlayer(player);
    // Back to full health after the player was unregistered. The value stays at 2, which shows
    // that the scene no longer listens to these hit points.
    life->SetHitPoints(10.0f);
    EXPECT_EQ(value(qCTkGameScene::ValueCurrentHealth), 2) << "no longer followed";
    life->Deactivate();
}

TEST_F(TkGameServicesTest, TheEndOfTheGameClosesThePlayStateAndOpensTheCredits)
{
    Push();
    // The play state has to sit above the main menu, because the credits are opened as a child of
    // the menu once play closes. The states are handed to the stack and not deleted here.
    auto* menu = new qCTkMainMenuGs();
    m_pRoot->PushChild(menu);
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    menu->PushChild(play);
    Scene().EndGame();
    EXPECT_TRUE(play->IsClosing());
    // The credits are pending and not yet a running child: EndGame asks for both changes, and the
    // stack carries them out in a later update.
    ASSERT_NE(menu->GetPendingChild(), nullptr);
    EXPECT_TRUE(menu->GetPendingChild()->GetMetaClass()->IsKindOf(qCTkGameCreditsGs::GetStaticMetaClass()));
    EXPECT_EQ(Scene().GetCurrentLevel(), 1u);
}

TEST_F(TkGameServicesTest, TheMessageBoxHidesItsDebugWindowAndFlashesTheCheatFeedback)
{
    // The layers have to exist before the holder is initialised, as its window is put under the
    // message box layer.
    m_oGame.RegisterUiLayers();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "InGame\\HudMessageBoxUiDesc.level.ot"));
    qCTkHudMessageBox holder;
    holder.Init(&Scene(), &m_oGame, false);
    ASSERT_TRUE(holder.IsLoaded());
    EXPECT_EQ(holder.GetWindow()->GetParent(), m_oGame.GetLayerWindow(3)) << "the MessageBox layer";
    ASSERT_NE(holder.GetHelpControlPanel(), nullptr);
    const qCUIWindow* sixaxis = holder.GetWindow()->FindDescendant("SIXAXIS_DEBUG"_qs);
    ASSERT_NE(sixaxis, nullptr);
    EXPECT_FALSE(sixaxis->IsVisible());
    EXPECT_EQ(holder.GetFeedbackCheat(), nullptr) << "kept with the developer features only";
    // Without the developer features there is no feedback window, and a press must simply do
    // nothing.
    holder.UpdateCheatFeedback(0.1f, true);

    // The second Init on the same holder replaces the first and turns the developer features on.
    holder.Init(&Scene(), &m_oGame, true);
    qCUIWindow* cheat = holder.GetFeedbackCheat();
    ASSERT_NE(cheat, nullptr);
    // The time starts above the limit of 0.2 s, so the feedback counts as already over and stays
    // hidden until the first press.
    EXPECT_FLOAT_EQ(holder.GetDisplayTime(), 0.4f);
    EXPECT_FALSE(cheat->IsVisible());
    // A press sets the time to 0 and shows the window, then the frame is added: 0.1 s here, 0.15 s
    // after the next call and 0.25 s after the third, which is over 0.2 s and hides it.
    holder.UpdateCheatFeedback(0.1f, true);
    EXPECT_TRUE(cheat->IsVisible());
    holder.UpdateCheatFeedback(0.05f, false);
    EXPECT_TRUE(cheat->IsVisible()) << "0.15 s";
    holder.UpdateCheatFeedback(0.1f, false);
    EXPECT_FALSE(cheat->IsVisible()) << "shown longer than 0.2 s";
    holder.UpdateCheatFeedback(std::numeric_limits<f32>::quiet_NaN(), true);
    EXPECT_TRUE(cheat->IsVisible()) << "a new press shows it again; a bad frame time adds nothing";
    EXPECT_FLOAT_EQ(holder.GetDisplayTime(), 0.0f);
    holder.Reset();
    EXPECT_FALSE(holder.IsLoaded());
    EXPECT_EQ(holder.GetFeedbackCheat(), nullptr);
}

namespace
{
// A play state above the root with two levels to play and a checkpoint "Camp" of level 3 that the
// current slot's save names; the registered player stands away from it.
class TkRespawnTest : public TkGameServicesTest
{
protected:
    void SetUp() override
    {
        TkGameServicesTest::SetUp();
        // The push starts the scene, which has to run before levels, play state and player are
        // added to it.
        Push();
        // Levels 0 and 3 get a stream: 0 is the one a new game asks for and 3 the one the
        // checkpoint belongs to. Both must be set before the play state is pushed.
        m_oSettings.GetLevel(0).m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
        m_oSettings.GetLevel(3).m_oLevelRef.Set("Levels"_qs, "Game\\Later.level.ot"_qs);
        Scene().SetRootSettings(&m_oSettings);
        m_pPlay = new qCTkPlayGs();
        m_pPlay->SetScene(&Scene());
        m_pRoot->PushChild(m_pPlay);
        qCTkSavesSceneContext* saves = Scene().GetSavesSceneContext();
        ASSERT_NE(saves, nullptr);
        m_pData = saves->GetSaveData(saves->GetCurrentSlot());
        ASSERT_NE(m_pData, nullptr);
        // Written straight into the current slot's data, as if a save had been made at the camp.
        // The flag and the progress value are there so that a test can see that this data was
        // applied again.
        m_pData->m_oPlayerProgression.m_sCheckpointName = "Camp"_qs;
        m_pData->m_oPlayerProgression.m_abSceneFlags[1] = true;
        m_pData->m_oPlayerProgression.m_fProgressValue = 5.0f;
        // A checkpoint is named after the game object that owns its settings.
        m_oCampObject.SetName("Camp"_qs);
        m_oCampSettings.SetOwnerGo(&m_oCampObject);
        auto* checkpoint = new qCEntityCpntCheckpointSettings();
        // Ties the checkpoint to level 3, so a respawn from level 0 has to ask for another level.
        checkpoint->m_iLevelIndex = 3;
        m_pCampCheckpoint = checkpoint;
        m_oCampSettings.AddCpntSettings(checkpoint);
        // The entity is built from the settings that m_oCampSettings holds, so it has to go before
        // them; TearDown resets it explicitly.
        m_pCamp = std::make_unique<SOneCpntEntity>(Scene(), *checkpoint, kCamp);
        m_pPlayer = std::make_unique<SHealthyPlayer>(Scene());
        ASSERT_NE(Player(), nullptr);
        Scene().RegisterPlayer(Player());
        *Scene().GetProgressionSceneContext()->GetPlayTimeCounter() = 42.0f;
        // Moved after the registration, so the player stands neither at the camp nor at the place
        // it registered from, and a respawn that does nothing is noticed.
        m_pPlayer->m_oEntity.SetPosition(qCVec3(9.0f, 9.0f, 9.0f), "test");
        Scene().StartDeathTimer();
    }
    void TearDown() override
    {
        // A test may have unregistered the player itself. The rest follows in order: the entities
        // leave the scene while it still exists, the scene forgets the settings, and the base
        // fixture takes the states down.
        if (Scene().GetPlayer())
            Scene().UnregisterPlayer(Player());
        m_pPlayer.reset();
        m_pCamp.reset();
        Scene().SetRootSettings(nullptr);
        TkGameServicesTest::TearDown();
    }
    qCTkEntityCpntCharacterController* Player() const { return m_pPlayer->Get<qCTkEntityCpntCharacterController>(); }
    // The player's controller goes away (as with its level's restart) and comes back.
    void Leave()
    {
        Scene().UnregisterPlayer(Player());
        Player()->Deactivate();
    }
    // The reverse of Leave: the component has to be active before the scene takes it as its
    // player.
    void Come()
    {
        Player()->Activate();
        Scene().RegisterPlayer(Player());
    }
    qCEntityCpntCheckpoint* CurrentCheckpoint() { return Scene().GetCheckpointSceneContext()->GetCurrentCheckpoint(); }
    // Tells the scene's listeners that the requested level is now the master level, as happens at
    // the end of loading, without loading any file. The path is a local copy, so it lasts for the
    // call.
    void ApplyLevelSet()
    {
        const qSResourcePath path = Scene().GetRequestedLevelPath();
        Scene().GetMasterLevelChangedListeners().Invoke(&path);
    }

    const qCVec3 kCamp{5.0f, 0.5f, -7.0f};
    qCTkRootSettingsGo m_oSettings;
    qCDummyGo m_oCampObject;
    qCEntitySettings m_oCampSettings;
    qCEntityCpntCheckpointSettings* m_pCampCheckpoint = nullptr;
    std::unique_ptr<SOneCpntEntity> m_pCamp;
    std::unique_ptr<SHealthyPlayer> m_pPlayer;
    qCTkPlayGs* m_pPlay = nullptr;
    qCTkPlayerSaveData* m_pData = nullptr;
};
} // namespace

TEST_F(TkRespawnTest, TheSceneRestartsAppliesTheSaveAndPutsThePlayerAtItsCheckpoint)
{
    ASSERT_EQ(Scene().GetCurrentLevel(), 0u) << "the new game asked for level 0";
    CLogCapture log;
    // The player stays registered here, so restart, save data and placement all happen within this
    // one call and nothing is left pending afterwards.
    Scene().Respawn();
    EXPECT_TRUE(log.Contains("Game: play level 3 requested")) << "the checkpoint's level: " << log.Text();
    // The restart begins at level 0 and the checkpoint then asks for level 3. A previous level of
    // 0 shows that the request came after the levels were restored, and not the other way round.
    EXPECT_EQ(Scene().GetPreviousLevel(), 0u) << "the levels were restored after the restart";
    EXPECT_EQ(Scene().GetRequestedLevelPath().GetName(), "Game\\Later.level.ot"_qs);
    EXPECT_TRUE(Scene().IsTutorialShown(1)) << "the save data applied again";
    EXPECT_FLOAT_EQ(*Scene().GetProgressionSceneContext()->GetPlayTimeCounter(), 42.0f) << "the play time kept";
    EXPECT_EQ(m_pPlayer->m_oEntity.GetPosition(), kCamp);
    EXPECT_EQ(Scene().GetRespawnPosition(), kCamp);
    EXPECT_FLOAT_EQ(Scene().GetRespawnCountdown(), -1.0f);
    EXPECT_FALSE(Scene().IsRespawnPending());
    EXPECT_FALSE(qCTkGameScene::IsRespawning());
    EXPECT_TRUE(Scene().IsStarted());
    EXPECT_TRUE(Scene().GetHud().IsVisible());
    EXPECT_TRUE(log.Contains("Game: respawn with the play state: the scene restarted at level 0, save data applied, "
                             "checkpoint 'Camp', player at (5.00, 0.50, -7.00)"))
        << log.Text();

    // The level request cleared the checkpoint: no save names none meanwhile, and the applied level
    // set makes it current again without a save of its own. An earlier failed write session's mark
    // stays until the slot's save is made.
    EXPECT_EQ(CurrentCheckpoint(), nullptr);
    qSSaveRequest failed{SaveTarget_Slot, SaveOperation_Save, 0, false, SaveResult_WriteSessionFailed};
    // Reports a failed write session by hand, which sets the mark that saves are aborted.
    Scene().OnSavesOperationDone(&failed);
    ASSERT_TRUE(Scene().AreSavesAborted());
    // A forced save still waits: saving now would store an empty checkpoint name over the camp.
    // The request is kept and goes through in the second PerformPendingSave, after the level set
    // has brought the checkpoint back.
    Scene().RequestSave(qCTkGameScene::SaveForced);
    Scene().PerformPendingSave();
    EXPECT_TRUE(Scene().IsSaveRequested()) << "kept until the checkpoint is back";
    EXPECT_TRUE(Scene().AreSavesAborted());
    ApplyLevelSet();
    ASSERT_NE(CurrentCheckpoint(), nullptr);
    EXPECT_EQ(Scene().GetCheckpointName(), "Camp"_qs);
    Scene().PerformPendingSave();
    EXPECT_FALSE(Scene().IsSaveRequested());
    EXPECT_FALSE(Scene().AreSavesAborted()) << "the slot's save runs again";
    EXPECT_EQ(m_pData->m_oPlayerProgression.m_sCheckpointName, "Camp"_qs);
    EXPECT_EQ(m_pData->m_oPlayerProgression.m_eCurrentLevel, 3u);
}

// With the game's loading screen, a respawn covers its restart at once over black without the
// gauge, and the checkpoint's level it asks for comes up the same way; a level asked for later in
// play fades in over half a second with the gauge.
TEST_F(TkRespawnTest, ARespawnsLevelRequestShowsTheLoadingScreenAtOnceWithoutProgress)
{
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\LoadingScreen.level.ot"));
    // The screen's window has to be loaded before this call, which finds it in the scene's level
    // set.
    Scene().SetUpLevelLoadingScreen(qIGameState::GetRootWindow());
    qCTkLoadingScreen& screen = Scene().GetLevelLoadingScreen();
    ASSERT_NE(screen.GetWindow(), nullptr);
    ASSERT_NE(screen.GetProgressBar(), nullptr);
    CLogCapture log;
    Scene().Respawn();
    ASSERT_TRUE(log.Contains("Game: play level 3 requested")) << log.Text();
    // Counts the log lines because the two shows follow each other within one call, and the
    // screen's state afterwards would tell of the last one only.
    int atOnce = 0;
    for (const auto& line : log.Lines())
        atOnce += line.m_sText.find("Loading screen (level): shown, fade 0.00 s, manual finish, progress off, at once "
                                    "over black") != std::string::npos;
    EXPECT_EQ(atOnce, 2) << "the restart and the checkpoint's level: " << log.Text();
    EXPECT_FALSE(log.Contains("fade 0.50 s")) << log.Text();
    EXPECT_TRUE(screen.IsActive());
    EXPECT_FALSE(screen.m_bShowProgress);
    EXPECT_FALSE(screen.GetProgressBar()->IsVisible());
    // The delay is the fade plus 0.1 s: 0.1 s here without a fade, 0.6 s below with the fade of
    // half a second.
    EXPECT_FLOAT_EQ(screen.GetStartDelay(), 0.1f);
    EXPECT_EQ(screen.GetPictureLevel(), qCTkLoadingScreen::kNoPictureLevel) << "black, no level name";
    EXPECT_FALSE(qCTkLoadingScreen::IsShowLoadingAtOnce()) << "set around the shows only";
    EXPECT_EQ(m_pPlayer->m_oEntity.GetPosition(), kCamp);

    // The applied level set ends the loading screen, so the next request starts from a screen that
    // is not active.
    ApplyLevelSet();
    EXPECT_FALSE(screen.IsActive());
    auto* message = screen.GetWindow()->FindDescendantOf<qCUILabel>("AUTO_SAVE_MSG"_qs);
    ASSERT_NE(message, nullptr);
    // Puts in a text that must not survive, so the check below notices a screen that keeps its old
    // message.
    message->SetText("left from before"_qs);
    // An ordinary request during play, with no respawn around it: the gauge comes back and the
    // picture is that of level 0.
    Scene().RequestLevel(0);
    // The auto-save warning comes from the root settings' sentence.
    EXPECT_EQ(message->GetText(), m_oSettings.GetAutoSaveMessage().GetText());
    EXPECT_NE(message->GetText(), "left from before"_qs);
    EXPECT_TRUE(screen.IsActive());
    EXPECT_TRUE(screen.m_bShowProgress);
    EXPECT_TRUE(screen.GetProgressBar()->IsVisible());
    EXPECT_FLOAT_EQ(screen.GetStartDelay(), 0.6f);
    EXPECT_EQ(screen.GetPictureLevel(), 0u);
    // Stopped and unloaded here, before the fixture unregisters the player and takes the scene
    // down.
    screen.Stop();
    Scene().UnloadLevelLoadingScreen();
}

TEST_F(TkRespawnTest, AMovingCheckpointIsActivatedAgainWhereItIsNowWithoutALevelRequest)
{
    // Tied to no level, the camp travels: it became current at one place and stands at another by
    // the time the player respawns.
    m_pCampCheckpoint->m_iLevelIndex = qCEntityCpntCheckpointSettings::kNoLevel;
    // The entity was built in SetUp with level 3, so the changed setting has to be resolved again
    // before the component sees it.
    m_pCampCheckpoint->Reresolve();
    const qCVec3 moved{-4.0f, 2.0f, 11.0f};
    m_pCamp->m_oEntity.SetPosition(moved, "test");
    CLogCapture log;
    Scene().Respawn();
    // Without a level request nothing clears the checkpoint, so it is current directly after the
    // respawn. A checkpoint tied to a level has to wait for the level set instead.
    EXPECT_FALSE(log.Contains("play level 3 requested")) << log.Text();
    ASSERT_NE(CurrentCheckpoint(), nullptr);
    EXPECT_EQ(Scene().GetCheckpointName(), "Camp"_qs);
    EXPECT_EQ(m_pPlayer->m_oEntity.GetPosition(), moved);
    EXPECT_EQ(Scene().GetRespawnPosition(), moved);
    EXPECT_EQ(Scene().GetCheckpointSceneContext()->GetPlayerEntity(), &m_pPlayer->m_oEntity)
        << "the respawned player is the one a moving checkpoint takes";
    EXPECT_TRUE(log.Contains("Game: respawn: moving checkpoint 'Camp' activated again where it is, (-4.00, 2.00, 11.00)"))
        << log.Text();

    // Activated again later, farther on: the respawn point follows it.
    const qCVec3 farther{-6.0f, 2.0f, 15.0f};
    m_pCamp->m_oEntity.SetPosition(farther, "test");
    // The checkpoint is already the current one, yet activating it again must take the new place,
    // and the player moves with the respawn point.
    EXPECT_TRUE(Scene().GetCheckpointSceneContext()->ActivateMovingCheckpoint(CurrentCheckpoint()));
    EXPECT_EQ(Scene().GetRespawnPosition(), farther);
    EXPECT_EQ(m_pPlayer->m_oEntity.GetPosition(), farther);
    EXPECT_TRUE(log.Contains("checkpoint: 'Camp' activated again, respawn point (-6.00, 2.00, 15.00)")) << log.Text();

    // The player leaves: the checkpoint context lets its entity go.
    Scene().UnregisterPlayer(Player());
    EXPECT_EQ(Scene().GetCheckpointSceneContext()->GetPlayerEntity(), nullptr);
}

TEST_F(TkRespawnTest, ATimedRespawnWaitsForTheUpdatesEndAndAPlayerThatComesBack)
{
    // A quarter second per update, a value that adds up without rounding, so the update in which
    // the respawn falls due is exact.
    const qSTime step{0.25f, 0.0f};
    // The loading screen takes the level request over, then the level set is applied.
    for (int frame = 0; frame < 4 && (Scene().IsLevelRequestPending() || Scene().AreLevelsLoading()); ++frame)
        Scene().Update(step);
    ASSERT_FALSE(Scene().AreLevelsLoading());
    ASSERT_TRUE(Scene().HasCurrentLevel());
    // The level's own save (the highest level visited) goes first; the slot still names the camp.
    Scene().PerformPendingSave();
    // That save wrote the state of the running game into the slot, so the camp's name has to be
    // put back.
    m_pData->m_oPlayerProgression.m_sCheckpointName = "Camp"_qs;
    qCTVector<f64> times;
    // Half a second from now is two steps of 0.25 s: after the first update the time is not
    // reached, after the second it is.
    times.Append(Scene().GetLevelTime() + 0.5);
    Scene().SetRespawnTimes(times);
    // With the player away the respawn can restart the scene but has no one to place, which is
    // what keeps it pending.
    Leave();
    CLogCapture log;
    Scene().Update(step);
    EXPECT_FALSE(Scene().IsRespawnPending()) << "not yet due";
    Scene().Update(step);
    EXPECT_TRUE(log.Contains("respawn at")) << log.Text();
    EXPECT_TRUE(Scene().IsRespawnPending()) << "restarted, waiting for the player";
    EXPECT_TRUE(Scene().IsStarted());
    // The player comes back where its entity stands; the next update takes it to the checkpoint.
    Come();
    // Normally a registration makes the entity's own place the respawn position, here (9, 9, 9).
    // While a respawn is pending it must not, or the checkpoint's place would be lost before the
    // player is moved.
    EXPECT_EQ(Scene().GetRespawnPosition(), kCamp) << "registering kept the respawn point";
    Scene().Update(step);
    EXPECT_FALSE(Scene().IsRespawnPending());
    EXPECT_EQ(m_pPlayer->m_oEntity.GetPosition(), kCamp);
    EXPECT_TRUE(log.Contains("checkpoint 'Camp', player at (5.00, 0.50, -7.00)")) << log.Text();
}

TEST_F(TkRespawnTest, LeavingPlayWhileTheRespawnWaitsDropsIt)
{
    Leave();
    Scene().Respawn();
    ASSERT_TRUE(Scene().IsRespawnPending());
    // Closing marks the play state; the stack's update is what really leaves it, and the pending
    // respawn is dropped then.
    m_pPlay->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_FALSE(Scene().IsRespawnPending());
    // The counterpart of the timed respawn: the same player registers from the same place, but
    // with nothing pending its own position counts and not the camp's.
    Come();
    EXPECT_EQ(Scene().GetRespawnPosition(), qCVec3(9.0f, 9.0f, 9.0f)) << "a new registration takes its place again";
}
