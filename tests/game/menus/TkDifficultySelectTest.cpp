// The difficulty select without a screen: a new game preselects the normal difficulty, the pause
// page the one in force; choosing sets the scene's difficulty at once and closes with a positive
// result, one second later with the delayed close, and nothing can be chosen meanwhile; the menu
// keys move and choose on the sample screen.
#include "game/menus/TkDifficultySelectMenuGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/InputKeyAction.h"

#include <gtest/gtest.h>

namespace
{
struct CResult
{
    bool m_bHeard = false;
    bool m_bValue = false;
    static void Store(void* context, bool value)
    {
        auto* self = static_cast<CResult*>(context);
        self->m_bHeard = true;
        self->m_bValue = value;
    }
};
} // namespace

TEST_F(TkRootStateFixture, DifficultyChoiceSetsTheSceneAndClosesAfterTheDelay)
{
    Push();
    const struct
    {
        bool m_bNewGame;
        bool m_bDelayed;
        u32 m_uInForce;
        u32 m_uPreselected;
    } cases[] = {{true, true, 0, 1}, {false, true, 2, 2}, {false, false, 0, 0}};
    for (const auto& c : cases)
    {
        Scene().SetDifficulty(c.m_uInForce);
        auto* menu = new qCTkDifficultySelectMenuGs();
        menu->SetScene(&Scene());
        menu->m_bNewGame = c.m_bNewGame;
        menu->m_bDelayedClose = c.m_bDelayed;
        CResult result;
        menu->SetCloseCallback(&CResult::Store, &result);
        m_pRoot->PushChild(menu);
        EXPECT_EQ(menu->GetSelectedIndex(), c.m_uPreselected) << c.m_bNewGame;
        menu->Choose(1);
        EXPECT_EQ(Scene().GetDifficulty(), 1u);
        if (c.m_bDelayed)
        {
            menu->Choose(2);
            EXPECT_EQ(Scene().GetDifficulty(), 1u) << "no second choice during the delay";
            // One second of 0.02 s frames: still open after 49, closed by the 50th.
            for (int i = 0; i < 49; ++i)
                m_oGame.GetStateStack().Update(m_oTime);
            EXPECT_FALSE(result.m_bHeard);
            for (int i = 0; i < 2; ++i)
                m_oGame.GetStateStack().Update(m_oTime);
        }
        else
            m_oGame.GetStateStack().Update(m_oTime);
        EXPECT_TRUE(result.m_bHeard);
        EXPECT_TRUE(result.m_bValue);
        EXPECT_EQ(m_pRoot->GetChild(), nullptr);
    }
}

// On the sample screen the game's menu keys move the entries' zone (which selects) and Validate
// chooses the focused entry; Down at the last entry stays and leaves its press.
TEST_F(TkRootStateFixture, TheGamesMenuKeysMoveAndChooseTheDifficulty)
{
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\DifficultySelectMenu.level.ot"));
    auto* menu = new qCTkDifficultySelectMenuGs();
    menu->SetScene(&Scene());
    CResult result;
    menu->SetCloseCallback(&CResult::Store, &result);
    m_pRoot->PushChild(menu);
    ASSERT_EQ(menu->GetSelectedIndex(), 1u);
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
    EXPECT_TRUE(press(qSTkInputActions::NavigateDown));
    EXPECT_EQ(menu->GetSelectedIndex(), 2u);
    EXPECT_FALSE(press(qSTkInputActions::NavigateDown)) << "the last entry: the press stays";
    EXPECT_TRUE(press(qSTkInputActions::NavigateLeft));
    EXPECT_EQ(menu->GetSelectedIndex(), 1u) << "left goes up the list";
    EXPECT_TRUE(press(qSTkInputActions::NavigateUp));
    EXPECT_EQ(menu->GetSelectedIndex(), 0u);
    EXPECT_TRUE(press(qSTkInputActions::NavigateValidate));
    EXPECT_EQ(Scene().GetDifficulty(), 0u);
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_TRUE(result.m_bHeard);
    EXPECT_TRUE(result.m_bValue);
}

// A menu opens in the middle of a frame whose keys were read before, and is first drawn at its
// end: a press read by that frame (a tap the platform kept for it, the press that opened the menu)
// or by the next one was made before the player saw the menu, and is none for it, whichever menu
// key it is; once the key has been seen up, its next press counts.
TEST_F(TkRootStateFixture, APressMadeBeforeAMenuWasDrawnIsNoneForIt)
{
    Push();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\DifficultySelectMenu.level.ot"));
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    // One frame: the keys read (the given action pressed), then the states' walk.
    const auto frame = [&](i32 pressed) {
        for (u32 i = 0; i < input->GetActionCount(); ++i)
        {
            if (i32(i) == pressed)
                input->GetAction(i)->RequestSimulatedPress();
            input->GetAction(i)->Update(m_oTime);
        }
        m_oGame.GetStateStack().Update(m_oTime);
    };
    for (bool inTheOpeningFrame : {true, false})
        for (u32 key : {qSTkInputActions::NavigateDown, qSTkInputActions::NavigateValidate})
        {
            SCOPED_TRACE(testing::Message() << "key " << key << (inTheOpeningFrame ? ", opening frame" : ", next frame"));
            Scene().SetDifficulty(1);
            auto* menu = new qCTkDifficultySelectMenuGs();
            menu->SetScene(&Scene());
            CResult result;
            menu->SetCloseCallback(&CResult::Store, &result);
            for (u32 i = 0; i < input->GetActionCount(); ++i)
            {
                if (inTheOpeningFrame && i == key)
                    input->GetAction(i)->RequestSimulatedPress();
                input->GetAction(i)->Update(m_oTime);
            }
            m_pRoot->PushChild(menu);
            m_oGame.GetStateStack().Update(m_oTime);
            frame(inTheOpeningFrame ? -1 : i32(key));
            EXPECT_EQ(menu->GetSelectedIndex(), 1u) << "the early press moved the menu";
            EXPECT_EQ(Scene().GetDifficulty(), 1u) << "the early press chose";
            EXPECT_FALSE(result.m_bHeard);
            frame(-1);
            frame(i32(qSTkInputActions::NavigateDown));
            EXPECT_EQ(menu->GetSelectedIndex(), 2u) << "a fresh press moves";
            frame(i32(qSTkInputActions::NavigateValidate));
            frame(-1);
            EXPECT_TRUE(result.m_bHeard);
            EXPECT_EQ(Scene().GetDifficulty(), 2u);
            EXPECT_EQ(m_pRoot->GetChild(), nullptr);
        }
}
