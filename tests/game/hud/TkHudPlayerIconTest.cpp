// The HUD's player portrait on the sample screen: the scene's HUD refresh and a change of the
// current character give "PLAYER_ICON" the icon of the character's key from "PLAYER_ICON_FRAME"
// only (another frame's icon of that key does not count), else the unknown icon.
#include "game/hud/TkHud.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

TEST_F(TkRootStateFixture, ThePlayerIconFollowsTheCurrentCharacter)
{
    m_oGame.RegisterUiLayers();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "InGame\\HUD.level.ot"));
    qCTkHud& hud = Scene().GetHud();
    hud.Stop();
    hud.Start(&m_oGame, &Scene());
    ASSERT_TRUE(hud.IsUiLoaded());
    auto* icon = dynamic_cast<qCUIPicture*>(hud.FindWindow("PLAYER_ICON"));
    auto* brwn = dynamic_cast<qCUIPicture*>(hud.FindWindow("PLAYER_ICON_FRAME")->FindDescendant("TIKLIN_ICON_BRWN"_qs));
    auto* spc = dynamic_cast<qCUIPicture*>(hud.FindWindow("TIKLIN_ICON_SPC"));
    auto* unknown = dynamic_cast<qCUIPicture*>(hud.FindWindow("TIKLIN_ICON_UNKNOWN"));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(brwn, nullptr);
    ASSERT_NE(spc, nullptr);
    ASSERT_NE(unknown, nullptr);
    // No renderer loads the pictures here: textures of the test's own tell them apart.
    qCTexture brwnTexture, spcTexture, unknownTexture;
    brwn->SetTexture(qCTexturePtr(&brwnTexture));
    spc->SetTexture(qCTexturePtr(&spcTexture));
    unknown->SetTexture(qCTexturePtr(&unknownTexture));

    qCTkProgressionSceneContext* progression = Scene().GetProgressionSceneContext();
    ASSERT_NE(progression, nullptr);
    // A new game plays character 1; the case starts from character 0.
    progression->SetCurrentCharacter(0);
    CLogCapture log;
    Scene().RefreshHud();
    EXPECT_EQ(icon->m_oTexture.Get(), &brwnTexture);
    EXPECT_EQ(hud.GetPlayerIconKey(), "BRWN"_qs);
    EXPECT_TRUE(log.Contains(", player icon BRWN")) << log.Text();

    progression->SetCurrentCharacter(1);
    EXPECT_EQ(hud.GetPlayerIconKey(), "SPC"_qs);
    EXPECT_EQ(icon->m_oTexture.Get(), &unknownTexture) << "the death screen's SPC icon is not the player's";
    progression->SetCurrentCharacter(0);
    EXPECT_EQ(icon->m_oTexture.Get(), &brwnTexture);

    hud.ShowPlayerFrame();
    EXPECT_TRUE(hud.FindWindow("PLAYER_FRAME")->IsVisible());
    for (qCUIPicture* held : {brwn, spc, unknown, icon})
        held->SetTexture(qCTexturePtr());
    hud.Stop();
}
