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

#include <gtest/gtest.h>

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
