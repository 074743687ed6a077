// The game's credits above the root state, without a screen: the players' gameplay actions are
// blocked while they run and given back when they close; back closes them at once without the
// fade-out, after the "FADE" element's fade with it; they read the input context's navigation
// keys, and closing stops their music and starts the title menu's again.
#include "game/menus/TkGameCreditsGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/LogTestSupport.h"

#include "ui/GameCredits.h"
#include "ui/game_states/GameCreditsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The title menu's credits on a window made in code: a moving frame at y 50 holding an empty line
// frame at y 100 (so the column is 100 pixels high), fading in over half a second.
class CCodeTkCreditsGs : public qCTkGameCreditsGs
{
public:
    explicit CCodeTkCreditsGs(qCUIWindow* parent) : m_pParent(parent) {}
    void BuildWindows() override
    {
        qCUIWindow* window = MakeCodeCreditsWindow(m_pParent, 100);
        m_oHolder.Attach(nullptr, window);
        AdoptWindow(window);
    }
    using qCTkGameCreditsGs::GetLineUiLevel;

private:
    qCUIWindow* m_pParent;
};

const char* UiLevelName(const qSResourcePath* level)
{
    return level ? level->m_sName.CStr() : "(skipped)";
}
} // namespace

TEST_F(TkRootStateFixture, CreditsBlockGameplayUntilTheyCloseWithOrWithoutTheFade)
{
    Push();
    for (bool fadeOut : {false, true})
    {
        CLogCapture log;
        auto* credits = new qCTkGameCreditsGs();
        credits->SetupFromMenu(&Scene());
        credits->m_bFadeOut = fadeOut;
        m_pRoot->PushChild(credits);
        EXPECT_EQ(qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupPlay, 0u) << fadeOut;
        EXPECT_TRUE(credits->IsScrolling());
        credits->OnBackPressed();
        EXPECT_TRUE(credits->IsExiting());
        EXPECT_EQ(credits->IsClosing(), !fadeOut) << "without the fade-out back closes at once";
        for (int frame = 0; frame < 3; ++frame)
            m_oGame.GetStateStack().Update(m_oTime);
        EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkGameCreditsGs::GetStaticMetaClass()), nullptr) << fadeOut;
        EXPECT_NE(qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupPlay, 0u) << fadeOut;
        EXPECT_TRUE(log.Contains("Credits: closed, the title menu's music starts again"));
    }
}

TEST_F(TkRootStateFixture, CreditsReadTheNavigationKeysAndGiveTheTitleMusicBack)
{
    Push();
    auto* credits = new qCTkGameCreditsGs();
    credits->SetupFromMenu(&Scene());
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    // "Navigate Down" faster, "Navigate Up" slower, "Navigate Cancel" back, with their pad keys.
    EXPECT_EQ(credits->GetFastAction(), input->GetAction(23));
    EXPECT_EQ(credits->GetSlowAction(), input->GetAction(22));
    EXPECT_EQ(credits->GetBackAction(), input->GetAction(29));
    CLogCapture log;
    m_pRoot->PushChild(credits);
    credits->OnBackPressed();
    for (int frame = 0; frame < 200 && m_oGame.GetStateStack().FindStateOfKind(qCTkGameCreditsGs::GetStaticMetaClass()); ++frame)
        m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_TRUE(log.Contains("Music: sound object \"CREDITS\" stopped"));
    EXPECT_TRUE(log.Contains("Music: sound object \"MAINMENU\" started"));
}

// A line's style is the first registered one whose name its text's key holds, whatever the line's
// name; a line named "Image" is built from the picture line description, which is no registered
// style; a line whose key holds no style is left out.
TEST_F(TkRootStateFixture, CreditsStyleTheirLinesByTheTextsKeyAndPictureLinesByTheirName)
{
    qCUIWindow parent;
    CCodeTkCreditsGs credits(&parent);
    credits.SetupFromMenu(&Scene());
    struct
    {
        const char* m_pName;
        const char* m_pKey;
        const char* m_pLevel;
    } cases[] = {{"Name", "Credits_BigTitle_03", "Menus\\CreditsBigTitleUiDesc.level.ot"},
                 {"Name", "CREDITS_Title_Team", "Menus\\CreditsTitleUiDesc.level.ot"},
                 {"Title", "CREDITS_Name1", "Menus\\CreditsNameUiDesc.level.ot"},
                 {"Name", "CREDITS_Team", "(skipped)"},
                 {"Image", "CREDITS_Jandor", "Menus\\CreditsJandorPictureUiDesc.level.ot"},
                 {"Image", "CREDITS_Name1", "Menus\\CreditsJandorPictureUiDesc.level.ot"}};
    for (const auto& c : cases)
    {
        qCGameCreditsLine line;
        line.m_sKind = qCTString<>(c.m_pName);
        line.m_oText.m_sId = qCTString<>(c.m_pKey);
        EXPECT_STREQ(UiLevelName(credits.GetLineUiLevel(line)), c.m_pLevel) << c.m_pName << " " << c.m_pKey;
    }
    EXPECT_STREQ(qCTkGameCreditsGs::GetPictureLineUiLevel().m_sFolder.CStr(), "Ui");
}

// With the fade-in the column waits for the window's fade before it scrolls; without it the window
// shows at once and the column scrolls from the first update.
TEST_F(TkRootStateFixture, CreditsScrollOnTheFirstUpdateWithoutTheFadeIn)
{
    Push();
    qCUIWindow parent;
    for (bool fadeIn : {true, false})
    {
        SCOPED_TRACE(fadeIn);
        auto* credits = new CCodeTkCreditsGs(&parent);
        credits->SetupFromMenu(&Scene());
        credits->m_bFadeIn = fadeIn;
        m_pRoot->PushChild(credits);
        m_oGame.GetStateStack().Update(m_oTime);
        ASSERT_NE(credits->GetWindow(), nullptr);
        EXPECT_TRUE(credits->GetWindow()->IsVisible());
        ASSERT_NE(credits->GetMovingFrame(), nullptr);
        m_oGame.GetStateStack().Update(m_oTime);
        EXPECT_EQ(credits->GetMovingFrame()->m_iY < 50, !fadeIn) << credits->GetMovingFrame()->m_iY;
        credits->m_bFadeOut = false;
        credits->OnBackPressed();
        for (int frame = 0; frame < 3; ++frame)
            m_oGame.GetStateStack().Update(m_oTime);
        ASSERT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkGameCreditsGs::GetStaticMetaClass()), nullptr);
    }
}
