// The title menu's rows without a screen: which rows take the selection, the moves with their wrap,
// and the row names the log reports; on the sample screen the game's menu keys move and validate.
#include "game/menus/TkMainMenuGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkGameCreditsGs.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkSaveMenuGs.h"
#include "game/menus/TkUiResources.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/menus/pause/TkPauseMenu.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/InputKeyAction.h"
#include "input/PadManager.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/elements/GameButton.h"
#include "ui/elements/Navigation.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
// The rows met going down (or up) from row, n moves.
std::vector<u32> Walk(const qCTkMainMenuGs& menu, u32 row, bool down, int moves)
{
    std::vector<u32> rows;
    for (int i = 0; i < moves; ++i)
        rows.push_back(row = menu.GetNextRow(row, down));
    return rows;
}
// Lines of the log holding part.
int MainMenuLogLines(const CLogCapture& log, const std::string& part)
{
    int count = 0;
    for (const auto& line : log.Lines())
        count += line.m_sText.find(part) != std::string::npos ? 1 : 0;
    return count;
}
// Counts the runs of a row button's actions (its click sound in the game).
struct CMainMenuClickCount : qIUIGameButtonAction
{
    void Execute(qCUIGameButton*) override { ++m_iRuns; }
    int m_iRuns = 0;
};
} // namespace

TEST(TkMainMenu, RowsWrapToTheFirstAvailableAndSkipWhatIsMissing)
{
    EnsureMetaStarted();
    using M = qCTkMainMenuGs;
    qCTkMainMenuGs menu;
    const struct
    {
        bool m_bSave;
        bool m_bCheat;
        std::vector<u32> m_vDown;
    } cases[] = {
        {false, false, {M::Row_Load, M::Row_Settings, M::Row_Credits, M::Row_Quit, M::Row_NewGame}},
        {false, true, {M::Row_Load, M::Row_Settings, M::Row_Credits, M::Row_Quit, M::Row_CheatSelectSave, M::Row_NewGame}},
        {true, false, {M::Row_Load, M::Row_Settings, M::Row_Credits, M::Row_Quit, M::Row_Continue, M::Row_NewGame}},
    };
    for (const auto& c : cases)
    {
        menu.m_bCurrentSave = c.m_bSave;
        menu.m_bCheat = c.m_bCheat;
        EXPECT_EQ(Walk(menu, M::Row_NewGame, true, int(c.m_vDown.size())), c.m_vDown) << c.m_bSave << c.m_bCheat;
        EXPECT_EQ(menu.IsRowAvailable(M::Row_Continue), c.m_bSave);
        EXPECT_EQ(menu.IsRowAvailable(M::Row_CheatSelectSave), c.m_bCheat);
    }
    // Up stops at the first available row.
    menu.m_bCurrentSave = false;
    EXPECT_EQ(Walk(menu, M::Row_Load, false, 2), (std::vector<u32>{M::Row_NewGame, M::Row_NewGame}));
    menu.m_bCurrentSave = true;
    EXPECT_EQ(Walk(menu, M::Row_Load, false, 2), (std::vector<u32>{M::Row_NewGame, M::Row_Continue}));
    EXPECT_STREQ(qCTkMainMenuGs::GetRowName(M::Row_Load), "MAIN_BT_LOAD");
    EXPECT_STREQ(qCTkMainMenuGs::GetRowName(M::Row_CheatSelectSave), "MAIN_BT_CHEAT_SELECT_SAVE");
    EXPECT_STREQ(qCTkMainMenuGs::GetRowName(M::RowCount), "");
}

TEST(TkMainMenu, SelectionWithoutAScreenStillMoves)
{
    EnsureMetaStarted();
    qCTkMainMenuGs menu;
    menu.Select(qCTkMainMenuGs::Row_Quit);
    EXPECT_EQ(menu.GetSelectedRow(), u32(qCTkMainMenuGs::Row_Quit));
    menu.Select(99);
    EXPECT_EQ(menu.GetSelectedRow(), u32(qCTkMainMenuGs::Row_NewGame));
    EXPECT_EQ(menu.GetRowElement(1, qCTkMainMenuGs::Row_NewGame), nullptr);
}

// The root pushed, the sample title screen loaded and the title menu pushed and entered (null when
// the screen does not load).
class TkTitleMenuFixture : public TkRootStateFixture
{
protected:
    qCTkMainMenuGs* OpenTitleMenu()
    {
        Push();
        if (!LoadSampleScreen(Scene(), "Menus\\MainMenu.level.ot"))
            return nullptr;
        auto* menu = new qCTkMainMenuGs();
        m_pRoot->PushChild(menu);
        m_oGame.GetStateStack().Update(m_oTime);
        return menu;
    }
};

// The rows' zone on the sample screen: each key press moves the focus one row (which selects it),
// up and down, up from New game without a save stays and leaves its press, down from Quit wraps to
// New game, and the validate key runs the focused row.
TEST_F(TkTitleMenuFixture, TheGamesMenuKeysMoveTheTitleMenuRowsAndValidateOne)
{
    qCTkMainMenuGs* menu = OpenTitleMenu();
    ASSERT_NE(menu, nullptr);
    using M = qCTkMainMenuGs;
    ASSERT_EQ(menu->GetSelectedRow(), u32(M::Row_NewGame));
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    const auto press = [&](u32 index) {
        for (u32 i = 0; i < input->GetActionCount(); ++i)
            input->GetAction(i)->Update(m_oTime);
        qCInputKeyAction* action = input->GetAction(index);
        action->RequestSimulatedPress();
        action->Update(m_oTime);
        m_oGame.GetStateStack().Update(m_oTime);
        return action->IsConsumed();
    };
    const u32 down = qSTkInputActions::NavigateDown, up = qSTkInputActions::NavigateUp;
    EXPECT_FALSE(press(up)) << "no save: nothing above New game";
    EXPECT_EQ(menu->GetSelectedRow(), u32(M::Row_NewGame));
    // Without a save Continue and Load are disabled: the moves pass over Load both ways, one row a
    // press, down from Quit wraps to New game and up from New game stays.
    const struct
    {
        u32 m_uKey;
        u32 m_uRow;
    } walk[] = {
        {down, M::Row_Settings}, {down, M::Row_Credits}, {down, M::Row_Quit},    {up, M::Row_Credits},
        {up, M::Row_Settings},   {up, M::Row_NewGame},   {down, M::Row_Settings}, {down, M::Row_Credits},
        {up, M::Row_Settings},   {down, M::Row_Credits}, {down, M::Row_Quit},    {down, M::Row_NewGame},
        {down, M::Row_Settings}, {down, M::Row_Credits}, {down, M::Row_Quit},    {up, M::Row_Credits},
    };
    for (u32 i = 0; i < std::size(walk); ++i)
    {
        EXPECT_TRUE(press(walk[i].m_uKey)) << "move " << i;
        EXPECT_EQ(menu->GetSelectedRow(), walk[i].m_uRow) << "move " << i;
    }
    EXPECT_TRUE(press(up));
    EXPECT_TRUE(press(up));
    EXPECT_EQ(menu->GetSelectedRow(), u32(M::Row_NewGame));
    EXPECT_FALSE(press(up));
    EXPECT_EQ(menu->GetSelectedRow(), u32(M::Row_NewGame));
    EXPECT_TRUE(press(down));
    ASSERT_EQ(menu->GetSelectedRow(), u32(M::Row_Settings));
    qCUIWindow* row = menu->GetRowElement(1, M::Row_Settings);
    auto* button = row ? row->FindDescendantOf<qCUIGameButton>("BUTTON"_qs) : nullptr;
    ASSERT_NE(button, nullptr);
    CMainMenuClickCount clicks;
    button->AddAction(&clicks);
    CLogCapture log;
    EXPECT_TRUE(press(qSTkInputActions::NavigateValidate));
    EXPECT_TRUE(log.Contains("Main menu: row MAIN_BT_SETTINGS validated")) << log.Text();
    const std::string text = log.Text();
    EXPECT_EQ(clicks.m_iRuns, 1) << "the row's button ran its actions once";
    button->ClearActions();
    EXPECT_NE(menu->GetPendingChild(), nullptr) << "the settings open above";
}

// Without any save New game is selected with Continue above it shown greyed and disabled, and Load
// still opens the save menu in load mode.
TEST_F(TkTitleMenuFixture, WithoutASaveContinueShowsGreyedAndLoadOpensTheSaveMenu)
{
    qCTkMainMenuGs* menu = OpenTitleMenu();
    ASSERT_NE(menu, nullptr);
    using M = qCTkMainMenuGs;
    ASSERT_EQ(menu->GetSelectedRow(), u32(M::Row_NewGame));
    qCUIWindow* continueTop = menu->GetRowElement(0, M::Row_Continue);
    ASSERT_NE(continueTop, nullptr);
    EXPECT_TRUE(continueTop->IsVisible()) << "the row before the selection shows its above variant";
    EXPECT_FALSE(continueTop->IsEnabled());
    auto* label = continueTop->FindDescendantOf<qCUILabel>("LABEL"_qs);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->m_cTextColor == qCColor(0.5f, 0.5f, 0.5f, 1.0f));

    menu->Activate(M::Row_Load);
    m_oGame.GetStateStack().Update(m_oTime);
    auto* saves = dynamic_cast<qCTkSaveMenuGs*>(menu->GetChild());
    ASSERT_NE(saves, nullptr) << "Load opens the save menu even with no save";
    EXPECT_FALSE(saves->IsNewGame());
}

// Two rows that take the focus in the same frame (a pointer and a key at a low frame rate): the row
// selected is the one the focus rests on, whose button validate then presses.
TEST_F(TkTitleMenuFixture, TheTitleMenuSelectsTheRowTheFocusRestsOnWithinAFrame)
{
    qCTkMainMenuGs* menu = OpenTitleMenu();
    ASSERT_NE(menu, nullptr);
    using M = qCTkMainMenuGs;
    ASSERT_EQ(menu->GetSelectedRow(), u32(M::Row_NewGame));
    auto* credits = dynamic_cast<qCUINavigable*>(menu->GetRowElement(2, M::Row_Credits));
    auto* settings = dynamic_cast<qCUINavigable*>(menu->GetRowElement(2, M::Row_Settings));
    ASSERT_TRUE(credits && settings && credits->m_pZone && credits->m_pZone == settings->m_pZone);
    qCUINavigableZone* zone = credits->m_pZone;
    m_oTime.m_fTotal += 0.5f;
    m_oGame.GetStateStack().Update(m_oTime);
    zone->SetFocus(credits, true);
    zone->SetFocus(settings, true);
    EXPECT_EQ(menu->GetSelectedRow(), u32(M::Row_Settings));
    EXPECT_EQ(zone->GetFocus(), menu->GetRowElement(1, M::Row_Settings));
}

// Starting a game from the title menu: the scene's loading screen comes up at once (its picture the
// start level's for a new game, the saved level's to continue, the level played last without a
// save), with the play state only waiting above the menu; the next update pushes play, whose level
// request the screen already shown takes over once faded in, without a second show.
TEST_F(TkRootStateFixture, NewGameAndContinueShowTheScenesLoadingScreenBeforePlayIsPushed)
{
    Push();
    qCTkRootSettingsGo settings;
    // Levels the sample root holds already: taking a request over loads nothing.
    const char* const levels[] = {"Game\\Game_Sub.level.ot", "Game\\Sample_Physics.level.ot", "Game\\Sample_Lit.level.ot"};
    for (u32 i = 0; i < qCTkRootSettingsGo::kLevelCount; ++i)
        settings.GetLevel(i).m_oLevelRef.Set("Levels"_qs, qCTStringRef<>(levels[i % 3]));
    settings.m_iStartLevel = 2;
    qCTkRootSettingsGo* const sample = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\LoadingScreen.level.ot"));
    Scene().SetUpLevelLoadingScreen(qIGameState::GetRootWindow());
    qCTkLoadingScreen& screen = Scene().GetLevelLoadingScreen();
    ASSERT_NE(screen.GetWindow(), nullptr);
    qCTkSavesSceneContext* slots = Scene().GetSavesSceneContext();
    ASSERT_NE(slots, nullptr);
    slots->Reload();
    slots->GetSaveData(1)->m_oPlayerProgression.m_eCurrentLevel = 4;
    ASSERT_TRUE(slots->Save(SaveTarget_Slot, true, 1));
    while (slots->GetQueuedCount() > 0 || slots->GetCurrentRequest())
        slots->ProcessRequests();
    slots->Reload();
    ASSERT_TRUE(slots->IsSlotUsed(1));

    auto* menu = new qCTkMainMenuGs();
    m_pRoot->PushChild(menu);
    m_oGame.GetStateStack().Update(m_oTime);
    using M = qCTkMainMenuGs;
    const struct
    {
        u32 m_uRow;
        u32 m_uSlot;
        u32 m_uPicture;
        bool m_bFromSave;
    } cases[] = {
        {M::Row_NewGame, 0, 2, false},
        {M::Row_Continue, 1, 4, true},
        // An empty slot has no saved level: the level played last (none here) gives the picture.
        {M::Row_Continue, 2, qCTkLoadingScreen::kNoPictureLevel, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uRow * 10 + c.m_uSlot);
        Scene().SelectSaveSlot(c.m_uSlot);
        menu->m_bCurrentSave = true;
        CLogCapture log;
        menu->Activate(c.m_uRow);
        if (c.m_uRow == M::Row_NewGame)
        {
            // The save menu opens first; its choice prepares the game.
            m_oGame.GetStateStack().Update(m_oTime);
            auto* saves = dynamic_cast<qCTkSaveMenuGs*>(menu->GetChild());
            ASSERT_NE(saves, nullptr);
            EXPECT_FALSE(screen.IsActive());
            saves->CloseWith(true);
            m_oGame.GetStateStack().Update(m_oTime);
        }
        EXPECT_TRUE(log.Contains(c.m_bFromSave ? "Game: prepare a continued game" : "Game: prepare a new game"))
            << log.Text();
        EXPECT_TRUE(screen.IsActive());
        EXPECT_EQ(screen.GetPictureLevel(), c.m_uPicture);
        EXPECT_TRUE(screen.m_bShowProgress);
        EXPECT_FALSE(screen.m_bUseSavedLevel || screen.m_bUseSettingsLevel) << "the flags steer one show only";
        EXPECT_FLOAT_EQ(screen.GetStartDelay(), 0.6f);
        EXPECT_FLOAT_EQ(screen.m_fGaugeSpan, qCTkGameScene::kLevelGaugeSpan);
        auto* pending = dynamic_cast<const qCTkPlayGs*>(menu->GetPendingChild());
        ASSERT_NE(pending, nullptr) << "play waits above the menu";
        EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()), nullptr);

        m_oGame.GetStateStack().Update(m_oTime);
        auto* play = static_cast<qCTkPlayGs*>(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()));
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(qTkMenus::FindPlayState(m_oGame.GetStateStack()), play);
        EXPECT_EQ(qTkMenus::FindMainMenuState(m_oGame.GetStateStack()), menu);
        EXPECT_TRUE(Scene().IsLevelRequestPending()) << "play asked for its level behind the screen";
        for (int frame = 0; frame < 5 && !screen.IsLoadStarted(); ++frame)
        {
            m_oTime.Advance(0.2f);
            Scene().Update(m_oTime);
        }
        EXPECT_TRUE(screen.IsLoadStarted()) << log.Text();
        EXPECT_FALSE(Scene().IsLevelRequestPending()) << "the shown screen took the request over";
        // The level set applied finishes the screen.
        Scene().Update(m_oTime);
        EXPECT_FALSE(screen.IsActive());
        EXPECT_EQ(MainMenuLogLines(log, "Loading screen (level): shown"), 1) << log.Text();
        play->Close();
        m_oGame.GetStateStack().Update(m_oTime);
    }
    Scene().UnloadLevelLoadingScreen();
    Scene().SetRootSettings(sample);
}

// The menu's own loading screen: set up hidden under the UI's root window without progress; the
// pause's quit to the menu shows it at once over black before play closes, the menu stops it once
// play has gone, and leaving the menu unloads it.
TEST_F(TkRootStateFixture, ThePausesQuitCoversTheWayBackWithTheMenusOwnScreenUntilPlayHasGone)
{
    qCUIWindow root;
    qIGameState::SetUiDesktop(nullptr, &root);
    // The states and their windows go before the root window does.
    struct CStatesFirst
    {
        ~CStatesFirst()
        {
            m_oGame.PopAllStates(m_oTime);
            qIGameState::SetUiDesktop(nullptr, nullptr);
        }
        qCTkGame& m_oGame;
        qSTime& m_oTime;
    } statesFirst{m_oGame, m_oTime};
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\LoadingScreen.level.ot"));
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\GamePause.level.ot"));
    auto* menu = new qCTkMainMenuGs();
    m_pRoot->PushChild(menu);
    const auto walk = [this] { m_oGame.GetStateStack().Update(m_oTime); };
    walk();
    qCTkLoadingScreen& screen = menu->GetLoadingScreen();
    qCUIWindow* window = screen.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), &root);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(screen.IsActive());
    EXPECT_FALSE(screen.m_bShowProgress);
    EXPECT_EQ(screen.m_fGaugeSpan, 0.0f);
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    menu->PushChild(play);
    Scene().SetPauseAllowed(true);
    auto* pause = new qCTkGamePauseGs();
    pause->SetScene(&Scene());
    play->PushChild(pause);
    walk();
    auto* page = dynamic_cast<qCTkPauseMenu*>(pause->GetPage(qSTkGamePauseSubMenus::MenuPause));
    ASSERT_NE(page, nullptr);
    page->Press(qCTkPauseMenu::Button_Quit);
    auto* question = dynamic_cast<qCTkModalSystemMessageGs*>(pause->GetChild());
    ASSERT_NE(question, nullptr);
    CLogCapture log;
    qCGameStateStack::SetLogChanges(true);
    question->Confirm();
    for (int i = 0; i < 100 && m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()); ++i)
        walk();
    qCGameStateStack::SetLogChanges(false);
    ASSERT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()), nullptr) << log.Text();
    const std::string text = log.Text();
    const size_t shown =
        text.find("Loading screen (main menu): shown, fade 0.00 s, manual finish, progress off, at once over black");
    const size_t popped = text.find("Game state popped: qCTkPlayGs");
    const size_t stopped = text.find("Loading screen (main menu): finished");
    ASSERT_NE(shown, std::string::npos) << text;
    ASSERT_NE(stopped, std::string::npos) << text;
    EXPECT_LT(shown, popped) << "shown while play was still there";
    EXPECT_LT(popped, stopped) << "stopped once play had gone";
    EXPECT_FALSE(screen.IsActive());
    EXPECT_FALSE(qCTkLoadingScreen::IsShowLoadingAtOnce()) << "set around the show only";
    EXPECT_EQ(screen.GetPictureLevel(), qCTkLoadingScreen::kNoPictureLevel);

    const qCTString<> name = window->GetName();
    menu->Close();
    walk();
    EXPECT_EQ(root.FindChild(name), nullptr) << "leaving the menu unloads its screen";
}

// Play covering the menu asks for the first pad alone and takes the menu's background level out of
// the scene; once play has gone the first pad alone again, and the background is back. Another
// state covering the menu leaves the background; the credits leaving hide the credits background.
// With the unload flag cleared the background stays through play.
TEST_F(TkRootStateFixture, TheMenuBackgroundLeavesTheSceneForPlayAndComesBackAfter)
{
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\MainMenu.level.ot"));
    TkSampleLevelFiles files(Scene());
    ASSERT_TRUE(files.IsOpen());
    auto* menu = new qCTkMainMenuGs();
    m_pRoot->PushChild(menu);
    const auto walk = [this] { m_oGame.GetStateStack().Update(m_oTime); };
    walk();
    const qSResourcePath& background = qTkUiResources::GetMainMenuBackgroundLevel();
    const auto loaded = [&] { return files.Count(background); };
    ASSERT_TRUE(menu->IsBackgroundLoaded());
    ASSERT_EQ(loaded(), 1u);
    qCInputPadManager& pads = qCInputPadManager::Get();
    const u32 padsBefore = pads.GetRequestedPadCount();

    auto* plain = new qIGameState();
    menu->PushChild(plain);
    EXPECT_EQ(loaded(), 1u) << "only play takes the background away";
    plain->Close();
    walk();
    qCUIWindow* credits = menu->GetCreditsBackground();
    ASSERT_NE(credits, nullptr);
    credits->Show(true, true);
    auto* creditsState = new qCTkGameCreditsGs();
    creditsState->SetupFromMenu(&Scene());
    menu->PushChild(creditsState);
    creditsState->Close();
    walk();
    EXPECT_FALSE(credits->IsVisible());

    CLogCapture log;
    pads.SetPadCount(2);
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    menu->PushChild(play);
    EXPECT_EQ(pads.GetRequestedPadCount(), 1u);
    EXPECT_FALSE(menu->IsBackgroundLoaded());
    EXPECT_EQ(loaded(), 0u);
    // A second player's request during play.
    pads.SetPadCount(2);
    play->Close();
    walk();
    EXPECT_EQ(pads.GetRequestedPadCount(), 1u);
    EXPECT_TRUE(menu->IsBackgroundLoaded());
    EXPECT_EQ(loaded(), 1u);
    EXPECT_FALSE(menu->HasReturnedFromPlay()) << "used up by the load";
    EXPECT_TRUE(log.Contains("Main menu: background level Ui\\Menus\\MainMenuBackground.level.ot unloaded"));
    EXPECT_TRUE(log.Contains("Main menu: background level Ui\\Menus\\MainMenuBackground.level.ot loaded"));

    menu->m_bUnloadBackgroundDuringPlay = false;
    play = new qCTkPlayGs();
    play->SetScene(&Scene());
    menu->PushChild(play);
    EXPECT_EQ(loaded(), 1u);
    play->Close();
    walk();
    EXPECT_EQ(loaded(), 1u) << "loaded once, never twice";
    EXPECT_TRUE(menu->HasReturnedFromPlay()) << "kept while the flag is cleared";

    pads.SetPadCount(padsBefore);
    menu->Close();
    walk();
    EXPECT_EQ(loaded(), 0u) << "leaving the menu unloads its background";
}

// The quit confirmation covers the title menu: the menu's screen fades out under it.
TEST_F(TkTitleMenuFixture, TheQuitConfirmationHidesTheTitleMenu)
{
    qCTkMainMenuGs* menu = OpenTitleMenu();
    ASSERT_NE(menu, nullptr);
    using M = qCTkMainMenuGs;
    menu->Select(M::Row_Quit);
    qCUIWindow* row = menu->GetRowElement(1, M::Row_Quit);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->IsVisibleInTree());
    qCInputKeyAction* validate = Scene().GetInputSceneContext()->GetAction(28);
    validate->RequestSimulatedPress();
    validate->Update(m_oTime);
    m_oGame.GetStateStack().Update(m_oTime);
    ASSERT_NE(dynamic_cast<qCTkModalSystemMessageGs*>(menu->GetChild()), nullptr);
    EXPECT_FALSE(row->IsVisibleInTree());
}

// The Credits row shows the credits background at once and starts the credits music before the
// credits state is pushed.
TEST_F(TkTitleMenuFixture, TheCreditsRowShowsItsBackgroundAndStartsTheCreditsMusic)
{
    qCTkMainMenuGs* menu = OpenTitleMenu();
    ASSERT_NE(menu, nullptr);
    qCUIWindow* background = menu->GetCreditsBackground();
    ASSERT_NE(background, nullptr);
    ASSERT_FALSE(background->IsVisible());
    menu->Select(qCTkMainMenuGs::Row_Credits);
    CLogCapture log;
    qCInputKeyAction* validate = Scene().GetInputSceneContext()->GetAction(28);
    validate->RequestSimulatedPress();
    validate->Update(m_oTime);
    m_oGame.GetStateStack().Update(m_oTime);
    qIGameState* next = menu->GetPendingChild() ? menu->GetPendingChild() : menu->GetChild();
    ASSERT_NE(dynamic_cast<qCTkGameCreditsGs*>(next), nullptr);
    EXPECT_TRUE(background->IsVisible());
    EXPECT_TRUE(log.Contains("Music: sound object \"CREDITS\" started")) << log.Text();
}
