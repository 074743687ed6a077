// The game's modal message without its screen: each answer plays its effect once and the first
// answer wins, focus moves play theirs until then, and the callback hears the answer on Leave.
// Over the root with a window: the gameplay input is off while any message is shown, and the
// backdrop is filled when asked.
#include "game/menus/TkModalSystemMessageGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkRootSettingsGo.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
int Count(const CLogCapture& log, const std::string& text)
{
    int count = 0;
    for (const auto& line : log.Lines())
        count += line.m_sText == text ? 1 : 0;
    return count;
}

struct Heard
{
    void OnResult(qCModalSystemMessageGs*, bool yes) { m_vAnswers.push_back(yes); }
    std::vector<bool> m_vAnswers;
};
} // namespace

TEST(TkModalSystemMessage, TheFirstAnswerWinsAndPlaysItsEffectOnce)
{
    EnsureMetaStarted();
    const struct
    {
        bool m_bOkFirst;
        const char* m_pEffect;
        const char* m_pOther;
    } cases[] = {{true, "UI effect 1", "UI effect 7"}, {false, "UI effect 7", "UI effect 1"}};
    for (const auto& c : cases)
    {
        CLogCapture log;
        Heard heard;
        qCTkModalSystemMessageGs message;
        message.SetTexts("PopUp_Quit"_qs, "PopUp_QuitDesc"_qs, qCModalSystemMessageGs::Kind_Navigable);
        message.m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&Heard::OnResult>(&heard);
        qSTime time;
        message.Enter(time);
        // No screen: none of the game's additions, the message still answers.
        EXPECT_EQ(Count(log, "UI effect 20"), 0);
        message.OnButtonFocused();
        EXPECT_EQ(Count(log, "UI effect 18"), 1);
        for (int twice = 0; twice < 2; ++twice)
            c.m_bOkFirst ? message.Confirm() : message.Cancel();
        c.m_bOkFirst ? message.Cancel() : message.Confirm();
        EXPECT_TRUE(message.IsAnswered());
        EXPECT_EQ(Count(log, c.m_pEffect), 1);
        EXPECT_EQ(Count(log, c.m_pOther), 0);
        // Focus moves after the answer are silent.
        message.OnButtonFocused();
        EXPECT_EQ(Count(log, "UI effect 18"), 1);
        EXPECT_EQ(message.IsConfirmed(), c.m_bOkFirst);
        message.Leave(time);
        EXPECT_EQ(heard.m_vAnswers, std::vector<bool>{c.m_bOkFirst});
    }
}

namespace
{
// A message whose window the test builds.
class CShownMessage : public qCTkModalSystemMessageGs
{
public:
    explicit CShownMessage(qCUIWindow* window) : m_pShown(window) {}

protected:
    qCUIWindow* LoadWindow() override { return m_pShown; }
    void UnloadWindow() override {}

private:
    qCUIWindow* m_pShown;
};

class TkModalMessageOverRoot : public TkRootStateFixture
{
protected:
    // A message window with its backdrop picture, hidden.
    qCUIPicture* AddBackdrop(qCUIWindow& window)
    {
        auto* backdrop = new qCUIPicture();
        backdrop->SetName("MAIN_BG"_qs);
        window.AddChild(backdrop);
        backdrop->Show(false, true);
        return backdrop;
    }
    CShownMessage* Show(qCUIWindow* window, bool backdrop)
    {
        auto* message = new CShownMessage(window);
        message->SetTexts("PopUp_Quit"_qs, "PopUp_QuitDesc"_qs, qCModalSystemMessageGs::Kind_Navigable);
        message->m_bMainBackground = backdrop;
        m_oGame.GetStateStack().Push(m_oTime, message);
        return message;
    }
    void PopTop() { m_oGame.GetStateStack().Pop(m_oTime); }
};
} // namespace

// Every message shown keeps the players' gameplay actions and the cutscene skips off; they come
// back when the last one leaves; the backdrop is the menus' picture unless the message asks none.
TEST_F(TkModalMessageOverRoot, GameplayInputIsOffWhileAnyMessageIsShown)
{
    CLogCapture log;
    qCTkRootSettingsGo settings;
    qCTkRootSettingsGo* sceneSettings = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    Push();
    constexpr u32 kBlocked = qSTkInputActions::kGroupPlay | qSTkInputActions::kGroupCutscene;
    const u32 before = qCInputKeyAction::GetEnabledCategories();
    qCInputKeyAction::EnableCategories(kBlocked | qSTkInputActions::kGroupMenu, true);

    qCUIWindow first;
    qCUIPicture* firstBackdrop = AddBackdrop(first);
    Show(&first, true);
    EXPECT_EQ(qCInputKeyAction::GetEnabledCategories() & kBlocked, 0u);
    EXPECT_NE(qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupMenu, 0u) << "menus keep their keys";
    EXPECT_TRUE(firstBackdrop->IsVisible());
    EXPECT_EQ(Count(log, "Menus: background of the menus"), 1);

    // A second message over the first, without a backdrop: its leaving keeps the actions off.
    qCUIWindow second;
    qCUIPicture* secondBackdrop = AddBackdrop(second);
    Show(&second, false);
    EXPECT_FALSE(secondBackdrop->IsVisible());
    EXPECT_EQ(Count(log, "Menus: background of the menus"), 1);
    EXPECT_EQ(qCTkModalSystemMessageGs::GetBlockingCount(), 2u);
    PopTop();
    EXPECT_EQ(qCInputKeyAction::GetEnabledCategories() & kBlocked, 0u);
    PopTop();
    EXPECT_EQ(qCInputKeyAction::GetEnabledCategories() & kBlocked, kBlocked);
    EXPECT_EQ(qCTkModalSystemMessageGs::GetBlockingCount(), 0u);

    // A message without its window adds nothing, and its leaving turns them on as any does.
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupCutscene, false);
    Show(nullptr, true);
    EXPECT_EQ(qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupPlay, qSTkInputActions::kGroupPlay);
    PopTop();
    EXPECT_EQ(qCInputKeyAction::GetEnabledCategories() & kBlocked, kBlocked);

    Scene().SetRootSettings(sceneSettings);
    qCInputKeyAction::SetEnabledCategories(before);
}
