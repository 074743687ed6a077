// The title menu's rows without a screen: which rows take the selection, the moves with their wrap,
// and the row names the log reports; on the sample screen the game's menu keys move and validate.
#include "game/menus/TkMainMenuGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/elements/GameButton.h"
#include "ui/elements/Navigation.h"

#include <gtest/gtest.h>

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

// The rows' zone on the sample screen: each key press moves the focus one row (which selects it),
// up from New game without a save stays and leaves its press, down from Quit wraps to New game, and
// the validate key runs the focused row.
TEST_F(TkRootStateFixture, TheGamesMenuKeysMoveTheTitleMenuRowsAndValidateOne)
{
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\MainMenu.level.ot"));
    auto* menu = new qCTkMainMenuGs();
    m_pRoot->PushChild(menu);
    m_oGame.GetStateStack().Update(m_oTime);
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
    const u32 expected[] = {M::Row_Load, M::Row_Settings, M::Row_Credits, M::Row_Quit, M::Row_NewGame, M::Row_Load};
    for (u32 row : expected)
    {
        EXPECT_TRUE(press(down)) << row;
        EXPECT_EQ(menu->GetSelectedRow(), row);
    }
    EXPECT_TRUE(press(up));
    EXPECT_EQ(menu->GetSelectedRow(), u32(M::Row_NewGame));
    EXPECT_TRUE(press(down));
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
