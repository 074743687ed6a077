// The game's menu helpers: element animations by index, the menu keys over a navigable zone (each
// press consumed where it moved), the validate key and its feedback, the category keys.
#include "game/core/TkGame.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/InputKeyAction.h"
#include "ui/elements/ElementAnim.h"
#include "ui/elements/Navigation.h"
#include "ui/entity_ui/VfxWindow.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using A = qSTkInputActions;

// Each test starts with a pushed root state and an empty zone on a 320 x 180 desktop. MakeGrid
// fills the zone, Press sets up one frame of input, and the test then calls the m_oGame handler
// itself, so a handler runs exactly as often as the test asks. Validations come back through
// OnValidated.
class TkGameMenusTest : public TkRootStateFixture
{
public:
    // The navigables call this while a validation is in progress. Sampling the watched window
    // here, not after the handler returns, is what lets a test tell whether the feedback came
    // before or after the callbacks.
    void OnValidated(qCUINavigable* navigable)
    {
        m_vValidated.push_back(navigable->GetName().GetData());
        if (m_pWatched)
            m_bWatchedShown = m_pWatched->IsVisible();
    }
    // Optional: while this is null, OnValidated leaves m_bWatchedShown as it was.
    qCUIWindow* m_pWatched = nullptr;
    bool m_bWatchedShown = false;

protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Push();
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetSize(320, 180);
        m_pZone = new qCUINavigableZone();
        m_pDesktop->AddChild(m_pZone);
    }
    void TearDown() override
    {
        // The zone's list of navigables is separate from its children, so it is emptied before the
        // zone is deleted. Both steps come before the base teardown.
        m_pZone->ClearNavigables();
        m_pZone->CloseAndDelete();
        TkRootStateFixture::TearDown();
    }
    // A grid of rows x columns navigables, the first one current; validations are logged by name.
    void MakeGrid(u32 rows, u32 columns)
    {
        // Names follow the index, so a 2 x 2 grid gives A, B, C, D for indices 0 to 3. More than
        // 26 cells would run past the letter Z.
        for (u32 i = 0; i < rows * columns; ++i)
        {
            auto* navigable = new qCUINavigable();
            navigable->SetName(qCTString<>(std::string(1, char('A' + i)).c_str()));
            // Both registrations are needed: AddChild places the element in the UI tree,
            // AddNavigable enters it in the list that focus and the grid work from.
            m_pZone->AddChild(navigable);
            m_pZone->AddNavigable(navigable);
            navigable->m_dValidated.ConnectMember<&TkGameMenusTest::OnValidated>(this);
        }
        // Just the column count is passed, so rows follow from the order of adding: with 2
        // columns, index 2 (C) starts the second row. The grid is therefore built after the last
        // navigable is in.
        m_pZone->BuildGrid(columns);
        m_pZone->FocusFirst();
    }
    qCInputKeyAction* Key(u32 action) { return Scene().GetInputSceneContext()->GetAction(action); }
    // A new frame in which these actions (and no others) are pressed.
    void Press(std::initializer_list<u32> actions)
    {
        // Updating every action first ends presses left from the previous frame; the requested
        // ones then get a second update that turns the simulated press into a stroke.
        for (u32 i = 0; i < Scene().GetInputSceneContext()->GetActionCount(); ++i)
            Key(i)->Update(m_oTime);
        for (u32 action : actions)
        {
            Key(action)->RequestSimulatedPress();
            Key(action)->Update(m_oTime);
            // A fatal assertion here leaves Press but not the calling test, which goes on with the
            // key unpressed.
            ASSERT_TRUE(Key(action)->IsJustStroke()) << action;
        }
    }
    // The dash stands for no focus and cannot be mistaken for a grid name, since those are
    // letters.
    std::string Current() const { return m_pZone->GetFocus() ? m_pZone->GetFocus()->GetName().GetData() : "-"; }

    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
    qCUINavigableZone* m_pZone = nullptr;
    std::vector<std::string> m_vValidated;
};

// A minimal category row whose current index is meant to stay within 0 to m_uCount - 1.
// MoveCategory does no range check, so the caller has to ask CanMoveCategoryLeft or
// CanMoveCategoryRight first.
class CCategories : public qITkCategoryMenu
{
public:
    u32 GetCategoryCount() const override { return m_uCount; }
    bool CanMoveCategoryLeft() const override { return m_iCurrent > 0; }
    // With 3 categories, index 1 may move (2 < 3) and index 2 may not (3 < 3). With none, 1 < 0
    // already refuses.
    bool CanMoveCategoryRight() const override { return m_iCurrent + 1 < i32(m_uCount); }
    void MoveCategory(i32 step) override { m_iCurrent += step; }
    void RefreshCategory() override { ++m_uRefreshes; }
    u32 m_uCount = 3;
    i32 m_iCurrent = 0;
    u32 m_uRefreshes = 0;
};
} // namespace

TEST_F(TkGameMenusTest, ElementAnimationsAreFoundByTheirTablesName)
{
    EXPECT_STREQ(qCTkGame::GetElementAnimName(0), "Bouncy");
    EXPECT_STREQ(qCTkGame::GetElementAnimName(15), "HorizontalSlideFromLeft");
    EXPECT_STREQ(qCTkGame::GetElementAnimName(21), "DialogueNextIcon");
    // Index 21 is the last name. Past it the result is an empty string and not null, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(qCTkGame::GetElementAnimName(22), "");
    qC2dElementAnim first, second, other;
    first.m_sName = "ErrorShop";
    second.m_sName = "ErrorShop";
    other.m_sName = "errorshop";
    qC2dElementAnimMgr& anims = qC2dElementAnimMgr::Get();
    EXPECT_EQ(qCTkGame::FindUiAnimation(19), nullptr) << "none registered";
    anims.AddAnim(&other);
    EXPECT_EQ(qCTkGame::FindUiAnimation(19), nullptr) << "names match with their case";
    anims.AddAnim(&first);
    anims.AddAnim(&second);
    EXPECT_EQ(qCTkGame::FindUiAnimation(19), &first) << "the earlier of two";
    EXPECT_EQ(qCTkGame::FindUiAnimation(22), nullptr);
    // The manager is shared and holds the addresses of these locals, so they must be taken out
    // before the test returns.
    anims.RemoveAnim(&second);
    anims.RemoveAnim(&first);
    anims.RemoveAnim(&other);
}

TEST_F(TkGameMenusTest, TheMenuKeysMoveOnceAndConsumeWhatMoved)
{
    MakeGrid(2, 2); // A B / C D
    // Left and category left together: only the first is consumed, one move.
    m_pZone->SetFocus(m_pZone->GetNavigables()[1], true);
    Press({A::NavigateLeft, A::NavigateCategLeft});
    m_oGame.HandleMenuNavigationInputs(m_pZone, 0, true);
    // Either key alone would lead from B to A, so the consumed flags are what show which one made
    // the move.
    EXPECT_EQ(Current(), "A");
    EXPECT_TRUE(Key(A::NavigateLeft)->IsConsumed());
    EXPECT_FALSE(Key(A::NavigateCategLeft)->IsConsumed());

    // Up and down together: up first, then down from there.
    m_pZone->SetFocus(m_pZone->GetNavigables()[2], true);
    Press({A::NavigateUp, A::NavigateDown});
    m_oGame.HandleMenuNavigationInputs(m_pZone, 0, true);
    // The order matters: C goes up to A, then down to C again. With down tried first, C would be
    // blocked on the bottom row and the focus would end on A.
    EXPECT_EQ(Current(), "C");
    EXPECT_TRUE(Key(A::NavigateUp)->IsConsumed());
    EXPECT_TRUE(Key(A::NavigateDown)->IsConsumed());

    // The category key alone moves right; a key with nowhere to go stays for others.
    m_pZone->SetFocus(m_pZone->GetNavigables()[0], true);
    Press({A::NavigateCategRight, A::NavigateUp});
    m_oGame.HandleMenuNavigationInputs(m_pZone, 0, true);
    EXPECT_EQ(Current(), "B");
    EXPECT_TRUE(Key(A::NavigateCategRight)->IsConsumed());
    EXPECT_FALSE(Key(A::NavigateUp)->IsConsumed()) << "nothing above";
    // Moving through this handler does not validate the navigable it reaches, unlike
    // NavigateCategoryZone.
    EXPECT_TRUE(m_vValidated.empty());
}

TEST_F(TkGameMenusTest, ValidateIsHandledOnlyWhenAskedAndNeverOnAnEmptyZone)
{
    // This one press serves the next three calls, because the empty zone and the call with false
    // both leave it unconsumed.
    Press({A::NavigateValidate, A::NavigateDown});
    m_oGame.HandleMenuNavigationInputs(m_pZone, 1, true);
    EXPECT_FALSE(Key(A::NavigateValidate)->IsConsumed()) << "an empty zone ignores everything";
    EXPECT_FALSE(Key(A::NavigateDown)->IsConsumed());

    MakeGrid(1, 2);
    // The last argument decides whether validate is handled here. Down has nowhere to go in a
    // single row, so this call changes nothing.
    m_oGame.HandleMenuNavigationInputs(m_pZone, 1, false);
    EXPECT_FALSE(Key(A::NavigateValidate)->IsConsumed()) << "left to the menu";
    EXPECT_TRUE(m_vValidated.empty());
    m_oGame.HandleMenuNavigationInputs(m_pZone, 1, true);
    EXPECT_TRUE(Key(A::NavigateValidate)->IsConsumed());
    EXPECT_EQ(m_vValidated, std::vector<std::string>{"A"});
    // Consumed: a second handling the same frame validates nothing.
    m_oGame.HandleMenuValidateInput(m_pZone, 0);
    EXPECT_EQ(m_vValidated.size(), 1u);

    // No current navigable: the press is still consumed.
    auto* unfocused = new qCUINavigableZone();
    m_pDesktop->AddChild(unfocused);
    auto* lone = new qCUINavigable();
    unfocused->AddChild(lone);
    unfocused->AddNavigable(lone);
    lone->m_dValidated.ConnectMember<&TkGameMenusTest::OnValidated>(this);
    // Adding a navigable does not focus it; that takes FocusFirst or SetFocus, neither of which
    // was called on this zone.
    ASSERT_EQ(unfocused->GetFocus(), nullptr);
    Press({A::NavigateValidate});
    m_oGame.HandleMenuNavigationInputs(unfocused, 3, true);
    EXPECT_TRUE(Key(A::NavigateValidate)->IsConsumed());
    EXPECT_EQ(m_vValidated.size(), 1u);
    // TearDown knows just m_pZone, so this second zone is emptied and deleted here, in the same
    // order.
    unfocused->ClearNavigables();
    unfocused->CloseAndDelete();
    // Feedback beyond the kinds plays nothing and is no fault; without the HUD's screen nothing plays.
    for (u32 feedback : {0u, 24u, 25u, 0xFFFFFFFFu})
    {
        // A new press is needed each round, since the handler consumed the last one and would
        // otherwise stop before the feedback. The argument is one above the name's index: 1 plays
        // name 0 and 3 plays name 2. So 0 has no name, 24 is the last kind and 25 the first
        // beyond.
        Press({A::NavigateValidate});
        m_oGame.HandleMenuValidateInput(m_pZone, feedback);
    }
    EXPECT_STREQ(qCTkGame::GetUiFeedbackName(0), "BUTTON_SELECTED");
    EXPECT_STREQ(qCTkGame::GetUiFeedbackName(2), "BUTTON_BACK");
    EXPECT_STREQ(qCTkGame::GetUiFeedbackName(23), "CATEG");
    EXPECT_STREQ(qCTkGame::GetUiFeedbackName(24), "");
}

TEST_F(TkGameMenusTest, CategoryKeysStepEachWayTheMenuCanGo)
{
    CCategories menu;
    Press({A::NavigateCategLeft, A::NavigateCategRight});
    m_oGame.HandleMenuCategoryInputs(menu);
    // Left is tried before right. The other way round, right would reach 1 and left would then
    // step back to 0 in the same call.
    EXPECT_EQ(menu.m_iCurrent, 1) << "left is blocked at the first category";
    EXPECT_EQ(menu.m_uRefreshes, 1u);
    EXPECT_FALSE(Key(A::NavigateCategLeft)->IsConsumed());
    EXPECT_TRUE(Key(A::NavigateCategRight)->IsConsumed());
    // No new Press: right was consumed by the first call, while left is still pressed and is now
    // allowed, as 1 > 0.
    m_oGame.HandleMenuCategoryInputs(menu);
    EXPECT_EQ(menu.m_iCurrent, 0) << "the left press, still unused, steps back";
    EXPECT_EQ(menu.m_uRefreshes, 2u);

    CCategories none;
    none.m_uCount = 0;
    Press({A::NavigateCategRight});
    m_oGame.HandleMenuCategoryInputs(none);
    EXPECT_EQ(none.m_iCurrent, 0);
    EXPECT_FALSE(Key(A::NavigateCategRight)->IsConsumed());
}

TEST_F(TkGameMenusTest, ValidateFeedbackReplaysTheHudsWindowAfterTheCallbacks)
{
    m_oGame.RegisterUiLayers();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "InGame\\HUD.level.ot"));
    qCTkHud& hud = Scene().GetHud();
    // The push in SetUp started the HUD before this screen was loaded, so it is restarted to pick
    // up the screen's windows.
    hud.Stop();
    hud.Start(&m_oGame, &Scene());
    ASSERT_TRUE(hud.IsUiLoaded());
    // Searches the HUD's effect windows by name, skipping empty slots, and gives null when none
    // matches.
    const auto find = [&](const char* name) -> qCUIVfxWindow* {
        for (u32 i = 0; i < qCTkHud::kUiEffectCount; ++i)
            if (qCUIVfxWindow* window = hud.GetUiEffectWindow(i); window && window->GetName() == qCTString<>(name))
                return window;
        return nullptr;
    };
    qCUIVfxWindow* selected = find("BUTTON_SELECTED");
    qCUIVfxWindow* back = find("BUTTON_BACK");
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_FALSE(selected->IsVisible());
    MakeGrid(1, 1);
    m_pWatched = selected;
    // Preset to true so that false can only come from a callback that ran and saw the window
    // hidden.
    m_bWatchedShown = true;
    Press({A::NavigateValidate});
    m_oGame.HandleMenuValidateInput(m_pZone, 1);
    ASSERT_EQ(m_vValidated.size(), 1u);
    EXPECT_FALSE(m_bWatchedShown) << "the feedback follows the validation";
    EXPECT_TRUE(selected->IsVisible());
    EXPECT_FALSE(back->IsVisible());
    Press({A::NavigateValidate});
    m_oGame.HandleMenuValidateInput(m_pZone, 3);
    EXPECT_TRUE(back->IsVisible());
    // Stopped while the loaded screen still exists, before the fixture takes the scene down.
    hud.Stop();
}

// Tabs A B C in a row: a category key moves the focus one tab and activates the tab it reached; a
// key that cannot move (the first tab, or a hidden tab only beyond) stays unused.
TEST_F(TkGameMenusTest, CategoryKeysMoveTheTabFocusAndActivateTheNewTab)
{
    MakeGrid(1, 3);
    Press({A::NavigateCategLeft, A::NavigateCategRight});
    m_oGame.NavigateCategoryZone(m_pZone);
    EXPECT_EQ(Current(), "B");
    // Exactly one entry: the focus MakeGrid gave to A did not count as an activation.
    EXPECT_EQ(m_vValidated, (std::vector<std::string>{"B"}));
    EXPECT_FALSE(Key(A::NavigateCategLeft)->IsConsumed()) << "left is blocked at the first tab";
    EXPECT_TRUE(Key(A::NavigateCategRight)->IsConsumed());

    Press({A::NavigateCategLeft});
    m_oGame.NavigateCategoryZone(m_pZone);
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(m_vValidated, (std::vector<std::string>{"B", "A"}));

    m_pZone->GetNavigables()[1]->Show(false, true);
    m_pZone->GetNavigables()[2]->Show(false, true);
    Press({A::NavigateCategRight, A::NavigateLeft});
    m_oGame.NavigateCategoryZone(m_pZone);
    EXPECT_EQ(Current(), "A");
    EXPECT_FALSE(Key(A::NavigateCategRight)->IsConsumed()) << "no shown tab to the right";
    EXPECT_FALSE(Key(A::NavigateLeft)->IsConsumed()) << "the row keys are not the tabs'";
    // B stays hidden. The right press from before is still unspent, so this second call takes the
    // focus from A straight to C.
    m_pZone->GetNavigables()[2]->Show(true, true);
    m_oGame.NavigateCategoryZone(m_pZone);
    EXPECT_EQ(Current(), "C") << "a hidden tab is passed over";
    EXPECT_EQ(m_vValidated.back(), "C");

    m_pZone->ClearNavigables();
    Press({A::NavigateCategRight});
    m_oGame.NavigateCategoryZone(m_pZone);
    EXPECT_FALSE(Key(A::NavigateCategRight)->IsConsumed()) << "an empty zone";
    // A null zone must be accepted as well; returning without a crash is the whole check.
    m_oGame.NavigateCategoryZone(nullptr);
}
