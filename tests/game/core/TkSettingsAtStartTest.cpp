// The settings profile when the game starts: a saved one is in effect whole (quest hints, render
// switches, the game's options); without one, the window mode is the one the game opened in, so
// the menu shows it and the next start keeps it once any setting is saved.
#include "game/core/TkGameSceneTestSupport.h"

#include "app/EngineSettings.h"
#include "app/EngineTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/SavesManager.h"
#include "kernel/text/Language.h"

#include <gtest/gtest.h>

namespace TkSettingsAtStartTest
{
class TkSettingsAtStart : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Scene().SetGame(&m_oGame);
    }
    qCTkSettingsProfile& Profile() { return Scene().GetSavesSceneContext()->GetSettingsProfile(); }
    void Save()
    {
        ASSERT_TRUE(Scene().GetSavesSceneContext()->SaveSettingsProfile());
        GetSavesManager().Update({0.02f, 1.0f});
    }
};

TEST_F(TkSettingsAtStart, WithoutAProfileTheWindowModeIsTheOneInEffect)
{
    qSEngineTestGuard guard;
    for (const bool fullScreen : {false, true})
    {
        qCTestEngine engine;
        engine.SetInstance();
        engine.m_bFullScreen = fullScreen;
        Scene().StartGame();
        EXPECT_EQ(Profile().m_bWindowed, !fullScreen);
        Scene().StopGame();
    }
    // Saved from a windowed game, the next start opens windowed.
    qCTestEngine engine;
    engine.SetInstance();
    Scene().StartGame();
    Save();
    Scene().StopGame();
    qCTestEngine next;
    next.SetInstance();
    next.m_bFullScreen = true;
    // The start-up adds the game's language slots; a test that found none leaves none.
    const bool hadSlots = GetLanguageSlotCount() > 0;
    qCTkGame game;
    game.ReadRenderSettings();
    EXPECT_FALSE(next.m_bFullScreen);
    if (!hadSlots)
        DestroyLanguageSlots();
}

TEST_F(TkSettingsAtStart, ASavedProfileIsInEffectWhole)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    engine.SetInstance();
    Profile().m_bQuestHints = false;
    Profile().m_bVSync = false;
    Save();
    Profile().SetDefaults();
    GetFrameSettings().m_bVSync = true;
    qCTkQuestSceneContext* quests = Scene().GetQuestSceneContext();
    ASSERT_NE(quests, nullptr);
    quests->SetHintsShown(true);

    Scene().StartGame();
    EXPECT_FALSE(Profile().m_bQuestHints);
    EXPECT_FALSE(quests->AreHintsShown());
    EXPECT_FALSE(GetFrameSettings().m_bVSync);
    Scene().StopGame();
    GetFrameSettings().m_bVSync = true;
}
} // namespace TkSettingsAtStartTest
