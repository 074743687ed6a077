// The play state above the root state: a new game plays in the first slot at difficulty 1 from the
// first level with the HUD shown and the mouse captured; leaving hides the HUD, releases the mouse
// and starts the scene's game again for the menus.
#include "game/menus/TkPlayGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

TEST_F(TkRootStateFixture, ANewGamePlaysWithTheHudAndLeavingGivesTheMenusTheirScene)
{
    Push();
    qCTkGameScene& scene = Scene();
    scene.GetHud().SetVisible(false, true);
    CLogCapture log;
    auto* play = new qCTkPlayGs();
    play->SetScene(&scene);
    m_pRoot->PushChild(play);
    EXPECT_EQ(qCTkPlayGs::GetInstance(), play);
    EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()), play);
    EXPECT_EQ(play->GetChosenLevel(), 0u);
    EXPECT_EQ(scene.GetDifficulty(), qCTkPlayGs::kNewGameDifficulty);
    EXPECT_TRUE(scene.GetHud().IsVisible());
    EXPECT_TRUE(log.Contains("HUD shown"));
    EXPECT_TRUE(log.Contains("a new game in save slot 1 at difficulty 1"));
    EXPECT_EQ(play->GetCursorMode(), qIGameState::CursorHide);
    EXPECT_TRUE(play->IsMouseCaptured());

    play->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_EQ(qCTkPlayGs::GetInstance(), nullptr);
    EXPECT_TRUE(log.Contains("HUD hidden"));
    // The scene's game runs again for the menu background (whose start shows the HUD at once
    // while no main menu exists).
    EXPECT_TRUE(scene.IsStarted());
    EXPECT_TRUE(scene.GetHud().IsInitialised());
}

TEST_F(TkRootStateFixture, ContinuingKeepsTheDifficulty)
{
    Push();
    Scene().SetDifficulty(2);
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    play->SetLoadFromSave(true);
    m_pRoot->PushChild(play);
    EXPECT_EQ(Scene().GetDifficulty(), 2u);
    EXPECT_LT(play->GetChosenLevel(), 15u);
}
