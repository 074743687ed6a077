// The arrow pair beside a menu list: both ends of the list fade their side, the middle brightens
// both, a vertical list binds "DOWN" and "UP", and each bind hooks the arrow buttons' focus. In the
// save slots and the difficulty select the arrows move the selection and follow it.
#include "game/menus/TkArrowPair.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/menus/TkDifficultySelectMenuGs.h"
#include "game/menus/TkSaveMenuGs.h"
#include "meta/MetaTestSupport.h"
#include "ui/elements/ElementAnim.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

namespace
{
// Non-owning pointers to one side's widgets. They stay valid only until the children of the window
// they hang under are deleted.
struct SSide
{
    qCUIWindow* m_pWindow;
    qCUIPicture* m_pArrow;
    qCUIPicture* m_pShadow;
    qCUIGameButton* m_pButton;
};

// Creates a widget with new, names it and hangs it under parent. The returned pointer is for
// access only: cleanup goes through DeleteChildren on the root window, so callers must not delete
// it.
template <class T>
T* Add(qCUIWindow* parent, const char* name)
{
    T* window = new T;
    window->SetName(qCTString<>(name));
    parent->AddChild(window);
    return window;
}

// A side window holding its arrow and shadow under a plain holder (found depth-first) and its button.
SSide AddSide(qCUIWindow* frame, const char* name, const char* arrow, const char* shadow)
{
    // The arrow and shadow sit one level deeper than the button, so a bind that looked only at the
    // side window's direct children would miss them.
    SSide side;
    side.m_pWindow = Add<qCUIWindow>(frame, name);
    qCUIWindow* holder = Add<qCUIWindow>(side.m_pWindow, "HOLDER");
    side.m_pArrow = Add<qCUIPicture>(holder, arrow);
    side.m_pShadow = Add<qCUIPicture>(holder, shadow);
    side.m_pButton = Add<qCUIGameButton>(side.m_pWindow, "BUTTON");
    return side;
}

// Each test builds its widgets under m_oFrame, and TearDown deletes them even when an ASSERT has
// ended the test early.
class TkArrowPairTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override { m_oFrame.DeleteChildren(); }
    qCUIWindow m_oFrame;
};
} // namespace

TEST_F(TkArrowPairTest, EachEndFadesItsSideAndTheMiddleBrightensBoth)
{
    const SSide left = AddSide(&m_oFrame, "LEFT", "LEFT_INDICATOR", "LEFT_INDICATOR_SHADOW");
    const SSide right = AddSide(&m_oFrame, "RIGHT", "RIGHT_INDICATOR", "RIGHT_INDICATOR_SHADOW");
    // Entry count, selected index, then whether the left and right sides should be bright. With 5
    // entries, index 0 fades the left and index 4 (5 - 1) fades the right. A single entry is both
    // first and last, so both sides fade.
    const struct
    {
        i32 m_iCount;
        u32 m_uIndex;
        bool m_bLeft;
        bool m_bRight;
    } cases[] = {{5, 0, false, true}, {5, 4, true, false}, {5, 2, true, true}, {1, 0, false, false}};
    for (const auto& c : cases)
    {
        // A new pair binds the same widgets on each pass and the colours carry over. After {5, 2}
        // has left both sides bright, {1, 0} passes only if Update writes the faded tints itself.
        qSTkArrowPair pair;
        pair.BindWithCount(&m_oFrame, c.m_iCount);
        ASSERT_EQ(pair.m_pLeftArrow, left.m_pArrow);
        ASSERT_EQ(pair.m_pRightShadow, right.m_pShadow);
        pair.Update(c.m_uIndex);
        const auto tint = [](bool on, bool arrow) {
            return arrow ? (on ? qSTkArrowPair::kArrowEnabled : qSTkArrowPair::kArrowDisabled)
                         : (on ? qSTkArrowPair::kShadowEnabled : qSTkArrowPair::kShadowDisabled);
        };
        EXPECT_EQ(left.m_pArrow->m_cColor, tint(c.m_bLeft, true)) << c.m_iCount << " at " << c.m_uIndex;
        EXPECT_EQ(left.m_pShadow->m_cColor, tint(c.m_bLeft, false)) << c.m_iCount << " at " << c.m_uIndex;
        EXPECT_EQ(right.m_pArrow->m_cColor, tint(c.m_bRight, true)) << c.m_iCount << " at " << c.m_uIndex;
        EXPECT_EQ(right.m_pShadow->m_cColor, tint(c.m_bRight, false)) << c.m_iCount << " at " << c.m_uIndex;
        // Clears the hover handlers before this pass's pair goes out of scope, so none carry over
        // to the next bind on the same buttons.
        left.m_pButton->m_dHovered.RemoveAll();
        right.m_pButton->m_dHovered.RemoveAll();
    }

    // No entries: the tints stay as they were.
    const qCColor marker{0.5f, 0.5f, 0.5f, 0.5f};
    // The last case left both sides faded, so one arrow and the opposite shadow get a different
    // colour here. Any write by Update at count 0 would then show.
    left.m_pArrow->m_cColor = right.m_pShadow->m_cColor = marker;
    qSTkArrowPair empty;
    empty.BindWithCount(&m_oFrame, 0);
    empty.Update(0);
    EXPECT_EQ(left.m_pArrow->m_cColor, marker);
    EXPECT_EQ(right.m_pShadow->m_cColor, marker);
    left.m_pButton->m_dHovered.RemoveAll();
    right.m_pButton->m_dHovered.RemoveAll();
}

TEST_F(TkArrowPairTest, AVerticalListBindsDownAndUpAndEachBindHooksTheButtons)
{
    // Only the side windows' names change for a vertical list. The pictures inside keep their
    // LEFT_ and RIGHT_ names, and "DOWN" fills the pair's left members while "UP" fills the right
    // ones.
    const SSide down = AddSide(&m_oFrame, "DOWN", "LEFT_INDICATOR", "LEFT_INDICATOR_SHADOW");
    const SSide up = AddSide(&m_oFrame, "UP", "RIGHT_INDICATOR", "RIGHT_INDICATOR_SHADOW");
    qSTkArrowPair pair;
    pair.Bind(&m_oFrame, true);
    EXPECT_EQ(pair.m_pLeftArrow, down.m_pArrow);
    EXPECT_EQ(pair.m_pLeftButton, down.m_pButton);
    EXPECT_EQ(pair.m_pRightArrow, up.m_pArrow);
    EXPECT_EQ(pair.m_pRightShadow, up.m_pShadow);
    EXPECT_EQ(up.m_pButton->m_dHovered.GetCount(), 1u);
    // Bind adds its handler without dropping the earlier one, so the count goes from 1 to 2. Code
    // that binds the same buttons again has to clear m_dHovered itself if it wants a single
    // handler.
    pair.Bind(&m_oFrame, true);
    EXPECT_EQ(up.m_pButton->m_dHovered.GetCount(), 2u) << "binding again hooks the focus again";
    // Focusing a button bounces its side's window from the start of "Bouncy"; the other side stays.
    qC2dElementAnim bouncy;
    // Registered only after both binds, so the hover handler has to find the animation by name
    // when the focus arrives, not when it is bound.
    bouncy.m_sName = "Bouncy"_qs;
    bouncy.m_fDuration = 0.35f;
    qC2dElementAnimMgr::Get().AddAnim(&bouncy);
    // A time other than zero, so that the check for 0 below proves a restart.
    down.m_pWindow->m_fAnimTime = 0.2f;
    down.m_pButton->m_dHovered.Invoke({down.m_pButton, true});
    // The manager was given the address of a local, so it must be taken out before the test
    // returns. The window still points at the animation afterwards, which is why StopAnim is
    // called on it below.
    qC2dElementAnimMgr::Get().RemoveAnim(&bouncy);
    EXPECT_EQ(down.m_pWindow->GetAnim(), &bouncy);
    EXPECT_EQ(down.m_pWindow->m_fAnimTime, 0.0f);
    EXPECT_EQ(down.m_pWindow->m_fAnimDuration, 0.35f);
    EXPECT_EQ(up.m_pWindow->GetAnim(), nullptr);
    EXPECT_EQ(down.m_pArrow->GetAnim(), nullptr) << "the side's window bounces, not its arrow";
    down.m_pWindow->StopAnim();

    qSTkArrowPair still;
    still.Bind(&m_oFrame, false);
    // Still the 2 handlers from the earlier binds: passing false added none.
    EXPECT_EQ(down.m_pButton->m_dHovered.GetCount(), 2u) << "no bounce, no hook";
    down.m_pButton->m_dHovered.RemoveAll();
    up.m_pButton->m_dHovered.RemoveAll();

    // Only the right side when "LEFT" is missing.
    m_oFrame.DeleteChildren();
    // The widgets behind down, up and the earlier pairs are gone from here on, so only the new
    // side may be used. A missing side leaves its pointers null and does not stop the other from
    // binding.
    const SSide right = AddSide(&m_oFrame, "RIGHT", "RIGHT_INDICATOR", "RIGHT_INDICATOR_SHADOW");
    qSTkArrowPair one;
    one.Bind(&m_oFrame, false);
    EXPECT_EQ(one.m_pLeftArrow, nullptr);
    EXPECT_EQ(one.m_pRightArrow, right.m_pArrow);
}

namespace
{
// The menu's arrows, bound to a frame under window, pressed left until the list's start, then
// right until its end: the selections met, and whether each arrow was bright before each press.
template <class Menu, class Selected>
void WalkTheArrows(Menu& menu, qCUIWindow& window, Selected selected, u32 count)
{
    qCUIWindow* frame = Add<qCUIWindow>(&window, "CENTER_ARROW_FRAME");
    const SSide left = AddSide(frame, "LEFT", "LEFT_INDICATOR", "LEFT_INDICATOR_SHADOW");
    const SSide right = AddSide(frame, "RIGHT", "RIGHT_INDICATOR", "RIGHT_INDICATOR_SHADOW");
    // The frame and both sides must exist before this call, because the menu is given only the
    // outer window and looks the arrows up beneath it.
    menu.BindArrows(&window);
    ASSERT_EQ(menu.GetArrows().m_pLeftButton, left.m_pButton);
    EXPECT_EQ(left.m_pButton->m_dActivated.GetCount(), 1u);
    const auto bright = [](const SSide& side) { return side.m_pArrow->m_cColor == qSTkArrowPair::kArrowEnabled; };
    // Entering the active state is the press.
    const auto press = [](const SSide& side) {
        // The menu's handler runs inside SetState, so the selection can be read straight after a
        // press. The button must also be back in idle by then, or the next press would not be a
        // change of state.
        side.m_pButton->SetState(qCUIGameButton::State_Active);
        EXPECT_EQ(side.m_pButton->GetState(), qCUIGameButton::State_Idle) << "pressable again";
    };
    // The starting index is left open: a menu that opens on 1 takes one press, and one that opens
    // on 0 skips the loop. The loop ends because each press lowers the selection.
    while (selected() > 0)
    {
        EXPECT_TRUE(bright(left)) << selected();
        press(left);
    }
    EXPECT_FALSE(bright(left));
    EXPECT_TRUE(bright(right));
    // A faded arrow can still be pressed. At index 0 the selection must neither drop below zero
    // nor jump round to the last entry.
    press(left);
    EXPECT_EQ(selected(), 0u) << "nothing before the first";
    // With a count of 3 this visits 1 and 2, and the left arrow is bright from the first step on.
    for (u32 i = 1; i < count; ++i)
    {
        press(right);
        EXPECT_EQ(selected(), i);
        EXPECT_TRUE(bright(left)) << i;
    }
    EXPECT_FALSE(bright(right));
    press(right);
    EXPECT_EQ(selected(), count - 1) << "nothing past the last";
}
} // namespace

TEST_F(TkRootStateFixture, MenuArrowsMoveTheSelectionAndFadeAtEachEnd)
{
    Push();
    // Stands apart from both menus, so the arrow widgets outlive the menu bound to them and are
    // deleted only after it has closed.
    qCUIWindow window;
    auto* difficulty = new qCTkDifficultySelectMenuGs();
    difficulty->SetScene(&Scene());
    m_pRoot->PushChild(difficulty);
    // Opening on the middle of three entries gives the walk a step to take in both directions.
    ASSERT_EQ(difficulty->GetSelectedIndex(), 1u);
    WalkTheArrows(*difficulty, window, [&] { return difficulty->GetSelectedIndex(); }, 3);
    difficulty->Close();
    // The stack update carries out the close. It has to come before the widgets are deleted, since
    // the menu holds pointers to them until it leaves.
    m_oGame.GetStateStack().Update(m_oTime);
    window.DeleteChildren();

    auto* saves = new qCTkSaveMenuGs();
    saves->SetScene(&Scene());
    m_pRoot->PushChild(saves);
    WalkTheArrows(*saves, window, [&] { return saves->GetSelectedSlot(); }, 3);
    // Fetched while the menu is still open, so that the check after the close goes through the
    // button, which window keeps alive, and not through the menu.
    qCUIGameButton* left = saves->GetArrows().m_pLeftButton;
    saves->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_EQ(left->m_dActivated.GetCount(), 0u) << "the menu lets go of its arrows when it leaves";
    window.DeleteChildren();
}
