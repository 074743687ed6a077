// The skin select screen above the root state (with the sample screen in the last two tests): the set in use decides
// which two sets show and which slot has the focus; pressing a slot dresses the four characters at
// once and closes with a positive result after the confirmation second; scrolling moves one set;
// back closes without a change; on the sample screen the menu keys move the focus and choose.
#include "game/menus/TkSelectSkinMenuGs.h"

#include "game/core/TkGame.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameSceneTestSupport.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class TkSelectSkinMenuTest : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Push();
    }
    qCTkProgressionSceneContext& Progression() { return *Scene().GetProgressionSceneContext(); }
    qCTkSelectSkinMenuGs* Open()
    {
        auto* menu = new qCTkSelectSkinMenuGs();
        menu->SetScene(&Scene());
        menu->SetCloseCallback([](void* context, bool result) { *static_cast<int*>(context) = result ? 1 : 0; },
                               &m_iResult);
        m_pRoot->PushChild(menu);
        return menu;
    }
    bool IsOpen()
    {
        return m_oGame.GetStateStack().FindStateOfKind(qCTkSelectSkinMenuGs::GetStaticMetaClass()) != nullptr;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_oGame.GetStateStack().Update(m_oTime);
    }
    std::vector<i32> Costumes()
    {
        std::vector<i32> costumes;
        for (u32 c = 0; c < qCTkProgressionSceneContext::kPlayableCount; ++c)
            costumes.push_back(Progression().GetCostume(c));
        return costumes;
    }
    int m_iResult = -1;
};
} // namespace

TEST_F(TkSelectSkinMenuTest, TheSetInUsePlacesTheSlotsAndTheFocus)
{
    const struct
    {
        i32 m_iCostume;
        u32 m_uSet, m_uOffset, m_uFocused;
    } cases[] = {{0, 0, 0, 0}, {3, 0, 0, 0}, {1, 1, 1, 0}, {5, 2, 1, 1}};
    for (const auto& c : cases)
    {
        Progression().SetCostume(0, c.m_iCostume);
        qCTkSelectSkinMenuGs* menu = Open();
        SCOPED_TRACE(c.m_iCostume);
        EXPECT_EQ(menu->GetCurrentEntry(), c.m_uSet);
        EXPECT_EQ(menu->GetOffset(), c.m_uOffset);
        EXPECT_EQ(menu->GetFocusedSlot(), c.m_uFocused);
        ASSERT_EQ(menu->GetEntries().GetCount(), 3u);
        for (u32 set = 0; set < 3; ++set)
            EXPECT_EQ(menu->GetEntries()[set].m_bSelected, set == c.m_uSet) << set;
        menu->Back();
        Frames(1);
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(m_iResult, 0);
        EXPECT_EQ(Progression().GetCostume(0), c.m_iCostume) << "back changes nothing";
    }
}

TEST_F(TkSelectSkinMenuTest, APressDressesEveryoneAndClosesAfterTheConfirmation)
{
    qCTkSelectSkinMenuGs* menu = Open();
    // Right from the last slot scrolls one set on; the list's end stops it.
    EXPECT_FALSE(menu->ScrollRight()) << "the focus is on the first slot";
    menu->FocusSlot(1);
    EXPECT_EQ(menu->GetCurrentEntry(), 1u);
    EXPECT_TRUE(menu->ScrollRight());
    Frames(1);
    EXPECT_EQ(menu->GetOffset(), 1u);
    EXPECT_EQ(menu->GetSlot(1).m_uEntry, 2u);
    menu->FocusSlot(1);
    EXPECT_EQ(menu->GetCurrentEntry(), 2u);
    EXPECT_FALSE(menu->ScrollRight());

    CLogCapture log;
    menu->PressSlot(1);
    EXPECT_EQ(Costumes(), (std::vector<i32>{5, 6, 7, 8})) << "characters 0, 2, 1, 3 take 5, 7, 6, 8";
    EXPECT_TRUE(menu->GetEntries()[2].m_bSelected);
    EXPECT_FALSE(menu->GetEntries()[0].m_bSelected);
    ASSERT_TRUE(menu->IsConfirming());
    Frames(40);
    EXPECT_TRUE(IsOpen());
    Frames(15);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(m_iResult, 1);
    EXPECT_TRUE(log.Contains("Skin select: set 2 applied"));

    // Set 1, and set 0 back.
    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 1);
    EXPECT_EQ(Costumes(), (std::vector<i32>{1, 2, 3, 4}));
    EXPECT_EQ(qCTkSelectSkinMenuGs::GetSetInUse(&Scene()), 1u);
    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 0);
    EXPECT_EQ(Costumes(), (std::vector<i32>{0, 0, 0, 0}));
}

// The screen the resource tool writes: every window the state looks for is there, the in-use mark
// shows on the set in use only and moves with a press.
TEST_F(TkSelectSkinMenuTest, BindsTheSampleScreen)
{
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\SelectSkinMenu.level.ot"));

    Progression().SetCostume(0, 5);
    qCTkSelectSkinMenuGs* menu = Open();
    ASSERT_EQ(menu->GetOffset(), 1u);
    ASSERT_EQ(menu->GetFocusedSlot(), 1u);
    for (u32 i = 0; i < qCTkSelectSkinMenuGs::kSlotCount; ++i)
    {
        SCOPED_TRACE(i);
        const qCTkSelectSkinMenuGs::SSlot& slot = menu->GetSlot(i);
        ASSERT_NE(slot.m_pRoot, nullptr);
        EXPECT_NE(slot.m_pButton, nullptr);
        EXPECT_NE(slot.m_pFilledFrame, nullptr);
        EXPECT_NE(slot.m_pName, nullptr);
        EXPECT_NE(slot.m_pPicture, nullptr);
        EXPECT_NE(slot.m_pEmptyFrame, nullptr);
        EXPECT_NE(slot.m_pEmptyName, nullptr);
        EXPECT_NE(slot.m_pEmptyPicture, nullptr);
        ASSERT_NE(slot.m_pActivateFrame, nullptr);
        EXPECT_EQ(slot.m_pActivateFrame->IsVisible(), i == 1) << "set 2 in use, shown in the second slot";
    }
    menu->PressSlot(0);
    EXPECT_EQ(qCTkSelectSkinMenuGs::GetSetInUse(&Scene()), 1u);
    EXPECT_TRUE(menu->GetSlot(0).m_pActivateFrame->IsVisible());
    EXPECT_FALSE(menu->GetSlot(1).m_pActivateFrame->IsVisible());
}


// The game's menu keys on the sample screen: Right moves the zone's focus to the next slot and the
// focused set follows it, Left brings it back, and validate applies the focused slot's set.
TEST_F(TkSelectSkinMenuTest, TheKeysMoveTheFocusAlongTheSlotsAndChooseOne)
{
    const TkSampleScreenDesktop desktop(m_oGame);
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\SelectSkinMenu.level.ot"));
    const auto tap = [&](u32 action) {
        qCInputKeyAction* key = Scene().GetInputSceneContext()->GetAction(action);
        ASSERT_NE(key, nullptr) << action;
        SimulateKey(*key, true);
        Frames(1);
        SimulateKey(*key, false);
        Frames(1);
    };
    qCTkSelectSkinMenuGs* menu = Open();
    Frames(1);
    ASSERT_EQ(menu->GetFocusedSlot(), 0u);
    CLogCapture log;
    tap(qSTkInputActions::NavigateRight);
    EXPECT_EQ(menu->GetFocusedSlot(), 1u);
    EXPECT_EQ(menu->GetCurrentEntry(), 1u);
    EXPECT_TRUE(log.Contains("Skin select: set 1 focused"));
    tap(qSTkInputActions::NavigateLeft);
    EXPECT_EQ(menu->GetFocusedSlot(), 0u);
    EXPECT_TRUE(log.Contains("Skin select: set 0 focused"));
    tap(qSTkInputActions::NavigateRight);
    ASSERT_EQ(menu->GetFocusedSlot(), 1u);

    tap(qSTkInputActions::NavigateValidate);
    EXPECT_TRUE(log.Contains("Skin select: set 1 applied"));
    EXPECT_EQ(qCTkSelectSkinMenuGs::GetSetInUse(&Scene()), 1u);
    EXPECT_FALSE(log.Contains("Skin select: set 0 applied")) << "one press, one set";
    EXPECT_TRUE(menu->IsConfirming());
}

// The sample screen's prompts: the back prompt's press closes without a change; the select prompt
// presses the zone's focused slot.
TEST_F(TkSelectSkinMenuTest, TheSamplePromptsGoBackOrChooseTheFocusedSet)
{
    const TkSampleScreenDesktop desktop(m_oGame);
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\SelectSkinMenu.level.ot"));
    Progression().SetCostume(0, 1);
    qCTkSelectSkinMenuGs* menu = Open();
    ASSERT_NE(menu->GetPrompts().m_pBackButton, nullptr);
    menu->GetPrompts().m_pBackButton->Press();
    Frames(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(m_iResult, 0);
    EXPECT_EQ(Progression().GetCostume(0), 1);

    // Set 2 in use: the focus is on the second slot, which shows it.
    Progression().SetCostume(0, 5);
    menu = Open();
    ASSERT_EQ(menu->GetFocusedSlot(), 1u);
    ASSERT_NE(menu->GetPrompts().m_pSelectButton, nullptr);
    menu->GetPrompts().m_pSelectButton->Press();
    EXPECT_EQ(Costumes(), (std::vector<i32>{5, 6, 7, 8}));
    EXPECT_TRUE(menu->IsConfirming());
}
