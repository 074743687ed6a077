// The character select over its sample screen: locked characters show their empty frames and only
// say so; another playable character asks first (its index counted from 0) and becomes the
// progression's character only after a yes; the character already played does nothing; the
// current character's view opens selected and the others as the screen made them.
#include "game/menus/TkCharacterSelectMenuGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game_framework/GameSceneTestSupport.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/elements/ElementAnim.h"
#include "ui/toolkit/UIWindow.h"

#include <gtest/gtest.h>

namespace
{
void CountActivation(u32* count, const qCUIGameButton::SEvent&)
{
    ++*count;
}

class TkCharacterSelectTest : public TkRootStateFixture
{
protected:
    // The cases play the first character (a new game plays the second).
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Progression().SetCurrentCharacter(0);
    }
    qCTkCharacterSelectMenuGs* Open()
    {
        Push();
        EXPECT_TRUE(LoadSampleScreen(Scene(), qTkUiResources::GetCharacterSelectLevel().GetName().CStr()));
        auto* menu = new qCTkCharacterSelectMenuGs();
        menu->SetScene(&Scene());
        m_pRoot->PushChild(menu);
        EXPECT_EQ(m_oGame.GetStateStack().GetTop(), menu);
        return menu;
    }
    // The message the menu pushed, or null.
    qCTkModalSystemMessageGs* Asked(qCTkCharacterSelectMenuGs* menu)
    {
        qIGameState* child = menu->GetPendingChild() ? menu->GetPendingChild() : menu->GetChild();
        return dynamic_cast<qCTkModalSystemMessageGs*>(child);
    }
    void CloseAll(qCTkCharacterSelectMenuGs* menu)
    {
        menu->Close();
        m_oGame.GetStateStack().Update(m_oTime);
    }
    qCTkProgressionSceneContext& Progression() { return *Scene().GetProgressionSceneContext(); }
};
} // namespace

TEST_F(TkCharacterSelectTest, LockedCharactersOnlySaySoAndTheCurrentOneDoesNothing)
{
    qCTkCharacterSelectMenuGs* menu = Open();
    for (u32 i = 0; i < qCTkCharacterSelectMenuGs::kViewCount; ++i)
    {
        const auto& view = menu->GetView(i);
        ASSERT_NE(view.m_pFilled, nullptr) << i;
        ASSERT_NE(view.m_pEmpty, nullptr) << i;
        EXPECT_EQ(view.m_bLocked, i != 0) << i;
        EXPECT_EQ(view.m_pFilled->IsVisible(), i == 0) << i;
        EXPECT_EQ(view.m_pEmpty->IsVisible(), i != 0) << i;
    }
    EXPECT_EQ(menu->GetSelectedCharacter(), 0u);
    menu->Choose();
    EXPECT_EQ(Asked(menu), nullptr) << "the character already played";
    menu->Next();
    EXPECT_EQ(menu->GetSelectedCharacter(), 1u);
    menu->Choose();
    qCTkModalSystemMessageGs* message = Asked(menu);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_uKind, u32(qCModalSystemMessageGs::Kind_OkOnly));
    EXPECT_EQ(Progression().GetCurrentCharacter(), 0u);
    CloseAll(menu);
}

TEST_F(TkCharacterSelectTest, AnotherPlayableCharacterIsPlayedAfterAYes)
{
    Progression().SetCharacterUnlocked(2, true);
    qCTkCharacterSelectMenuGs* menu = Open();
    EXPECT_FALSE(menu->GetView(2).m_bLocked);
    EXPECT_TRUE(menu->GetView(3).m_bLocked);
    menu->Next();
    menu->Next();
    menu->Next();
    menu->Next(); // past the last: stays on it
    EXPECT_EQ(menu->GetSelectedCharacter(), 3u);
    menu->Previous();
    ASSERT_EQ(menu->GetSelectedCharacter(), 2u);
    menu->Choose();
    qCTkModalSystemMessageGs* message = Asked(menu);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_uKind, u32(qCModalSystemMessageGs::Kind_Navigable));
    // The second character is announced with 1.
    EXPECT_STREQ(qCTkCharacterSelectMenuGs::ChangeQuestion("Play Tiklin {}?"_qs, 1).CStr(), "Play Tiklin 1?");
    EXPECT_STREQ(qCTkCharacterSelectMenuGs::ChangeQuestion("{} or {}"_qs, 1).CStr(), "{} or {}");

    // No: the menu stays with its selection.
    menu->Change(false);
    EXPECT_EQ(Progression().GetCurrentCharacter(), 0u);
    EXPECT_EQ(menu->GetSelectedCharacter(), 2u);
    CLogCapture log;
    menu->Change(true);
    EXPECT_EQ(Progression().GetCurrentCharacter(), 2u);
    EXPECT_TRUE(log.Contains("Character select: character 2 is played now")) << log.Text();
    m_oGame.GetStateStack().Update(m_oTime);
    m_oGame.GetStateStack().Update(m_oTime);
}

// The select prompt clicks the selected view's button: the view's activation is what chooses, so a
// disabled view refuses the click.
TEST_F(TkCharacterSelectTest, TheSelectPromptClicksTheSelectedViewsButton)
{
    Progression().SetCharacterUnlocked(2, true);
    qCTkCharacterSelectMenuGs* menu = Open();
    menu->Next();
    menu->Next();
    ASSERT_EQ(menu->GetSelectedCharacter(), 2u);
    qCUIGameButton* select = menu->GetPrompts().m_pSelectButton;
    qCUIGameButton* view = menu->GetView(2).m_pButton;
    ASSERT_NE(select, nullptr);
    ASSERT_NE(view, nullptr);
    u32 activations = 0;
    view->m_dActivated.ConnectFunction<&CountActivation>(&activations);

    view->Disable();
    select->Press();
    EXPECT_EQ(activations, 0u);
    EXPECT_EQ(Asked(menu), nullptr) << "a disabled view is not chosen";

    view->Enable();
    select->Press();
    EXPECT_EQ(activations, 1u);
    qCTkModalSystemMessageGs* message = Asked(menu);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_uKind, u32(qCModalSystemMessageGs::Kind_Navigable));
    EXPECT_NE(view->GetState(), qCUIGameButton::State_Active) << "the view's button is put back";
    CloseAll(menu);
}

TEST_F(TkCharacterSelectTest, OnlyTheCurrentCharactersViewOpensSelected)
{
    qC2dElementAnim up, down;
    up.m_sName = "ScaleUp"_qs;
    down.m_sName = "ScaleDown"_qs;
    qC2dElementAnimMgr::Get().AddAnim(&up);
    qC2dElementAnimMgr::Get().AddAnim(&down);
    Progression().SetCharacterUnlocked(2, true);
    Progression().SetCurrentCharacter(2);
    qCTkCharacterSelectMenuGs* menu = Open();
    qC2dElementAnimMgr::Get().RemoveAnim(&up);
    qC2dElementAnimMgr::Get().RemoveAnim(&down);
    for (u32 view = 0; view < 4; ++view)
    {
        const auto& v = menu->GetView(view);
        ASSERT_NE(v.m_pFilled, nullptr) << view;
        EXPECT_EQ(v.m_pFilled->GetAnim(), view == 2 ? &up : nullptr) << view;
        ASSERT_NE(v.m_pNameBackdrop, nullptr) << view;
        EXPECT_EQ(v.m_pNameBackdrop->IsVisible(), view == 2) << view;
        v.m_pFilled->StopAnim();
        if (v.m_pEmpty)
            v.m_pEmpty->StopAnim();
    }
    CloseAll(menu);
}

// The keys move the zone's focus, whose hover selects: one move, one focus effect. A validate
// presses the focused view's button, which chooses.
TEST_F(TkCharacterSelectTest, AKeyMoveSelectsOnceAndAValidatePressesTheViewsButton)
{
    qCTkCharacterSelectMenuGs* menu = Open();
    qCTkInputSceneContext& input = *Scene().GetInputSceneContext();
    qCInputKeyAction& right = *input.GetAction(25); // "Navigate Right"
    qCInputKeyAction& validate = *input.GetAction(28); // "Navigate Validate"
    CLogCapture log;
    SimulateKey(right, true);
    menu->Update(m_oTime);
    SimulateKey(right, false);
    EXPECT_EQ(menu->GetSelectedCharacter(), 1u);
    const std::string text = log.Text();
    size_t effects = 0;
    for (size_t at = text.find("UI effect 0"); at != std::string::npos; at = text.find("UI effect 0", at + 1))
        ++effects;
    EXPECT_EQ(effects, 1u) << text;

    u32 activations = 0;
    menu->GetView(1).m_pButton->m_dActivated.ConnectFunction<&CountActivation>(&activations);
    SimulateKey(validate, true);
    menu->Update(m_oTime);
    SimulateKey(validate, false);
    EXPECT_EQ(activations, 1u);
    qCTkModalSystemMessageGs* message = Asked(menu);
    ASSERT_NE(message, nullptr) << "character 1 is locked";
    EXPECT_EQ(message->m_uKind, u32(qCModalSystemMessageGs::Kind_OkOnly));
    CloseAll(menu);
}
