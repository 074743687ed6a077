// The settings profile when the game starts: a saved one is in effect whole (quest hints, render
// switches, the game's options); without one, the window mode is the one the game opened in, so
// the menu shows it and the next start keeps it once any setting is saved.
#include "game/core/TkGameSceneTestSupport.h"

#include "game/core/TkInputSceneContext.h"
#include "kernel/system/LogTestSupport.h"

#include "app/EngineSettings.h"
#include "app/EngineTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/SavesManager.h"
#include "kernel/text/Language.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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
        Scene().SaveSettingsProfile();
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

namespace
{
struct SRequestsSeen
{
    std::vector<std::pair<i32, i32>> m_vSeen;
    void OnStarted(qSSaveRequest* request) { m_vSeen.emplace_back(request->m_eTarget, request->m_eOperation); }
};
} // namespace

// The profile is the saves context's settings object: written and read at the start as its
// "Settings" entry, and put back to its defaults with the other player data.
TEST_F(TkSettingsAtStart, TheProfileIsTheSavesContextsSettingsEntry)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    engine.SetInstance();
    qCTkSavesSceneContext* saves = Scene().GetSavesSceneContext();
    ASSERT_NE(saves->GetSettings(), nullptr);
    EXPECT_EQ(saves->GetSettings()->GetMetaClass(), qCTkSettingsProfile::GetStaticMetaClass());
    EXPECT_EQ(static_cast<qISerializable*>(&Profile()), saves->GetSettings());
    EXPECT_EQ(saves->GetSettingsBuffer().m_pObject, saves->GetSettings());
    SRequestsSeen seen;
    saves->m_oOnRequestStarted.ConnectMember<&SRequestsSeen::OnStarted>(&seen);
    Profile().m_bQuestHints = false;
    Save();
    Profile().SetDefaults();
    Scene().StartGame();
    GetSavesManager().Update({0.02f, 1.0f});
    saves->m_oOnRequestStarted.RemoveMember<&SRequestsSeen::OnStarted>(&seen);
    const std::vector<std::pair<i32, i32>> expected = {{SaveTarget_Settings, SaveOperation_Save},
                                                       {SaveTarget_Settings, SaveOperation_Load}};
    EXPECT_EQ(seen.m_vSeen, expected);
    EXPECT_FALSE(Profile().m_bQuestHints) << "read back at the start";
    Scene().StopGame();
    saves->ResetData();
    EXPECT_TRUE(Profile().m_bQuestHints);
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

namespace TkSettingsAtStartTest
{
// Pads coming or going: the binding listeners hear every action and the input context binds its
// keys again. The menu music stops through the profile, the scene without it saying so.
TEST_F(TkSettingsAtStart, DeviceChangesRebindAndTheMenuMusicStops)
{
    struct SHeard
    {
        std::vector<u32> m_vActions;
        u32 m_uRebinds = 0;
        void OnAction(u32 action) { m_vActions.push_back(action); }
        void OnRebind(bool) { ++m_uRebinds; }
    } heard;
    Profile().m_vListeners.ConnectMember<&SHeard::OnAction>(&heard);
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    input->GetRebindListeners().ConnectMember<&SHeard::OnRebind>(&heard);
    Profile().OnInputDevicesChanged();
    EXPECT_EQ(heard.m_vActions, std::vector<u32>{qCTkSettingsProfile::kAllActions});
    EXPECT_EQ(heard.m_uRebinds, 1u);
    input->GetRebindListeners().RemoveMember<&SHeard::OnRebind>(&heard);
    Profile().m_vListeners.RemoveMember<&SHeard::OnAction>(&heard);

    CLogCapture log;
    Profile().StopMainMenuSounds();
    EXPECT_TRUE(log.Contains("Music: sound object \"MAINMENU\" stopped (not in the scene)")) << log.Text();
}
} // namespace TkSettingsAtStartTest
