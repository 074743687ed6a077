// The tutorial page: each of the four tutorials shows once, only above the play state, and a
// number past them shows nothing; the pages follow the abilities, the mega heal's in place of the
// spray's. The scene's screen updates: the HUD refresh and a finished saves operation.
#include "game/menus/TkTutorialGs.h"

#include "game/core/TkEnums.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkUiResources.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UIWindow.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/SavesManager.h"
#include "game_framework/SavesSceneContext.h"
#include "kernel/system/LogTestSupport.h"

#include "game/progression/TkPlayerProfile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

TEST_F(TkRootStateFixture, EachTutorialShowsOnceAndOnlyInPlay)
{
    Push();
    Scene().OnLevelEvent("TUTORIAL_1"_qs);
    EXPECT_FALSE(Scene().IsTutorialShown(1)) << "no play state: left for later";
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    const auto tutorial = [&] {
        return m_oGame.GetStateStack().FindStateOfKind(qCTkTutorialGs::GetStaticMetaClass());
    };
    Scene().OnLevelEvent("TUTORIAL_4"_qs);
    EXPECT_EQ(tutorial(), nullptr);
    Scene().OnLevelEvent("TUTORIAL_1"_qs);
    m_oGame.GetStateStack().Update(m_oTime);
    qIGameState* page = tutorial();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Scene().IsTutorialShown(1));
    page->Close();
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_EQ(tutorial(), nullptr);
    Scene().OnLevelEvent("TUTORIAL_1"_qs);
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_EQ(tutorial(), nullptr) << "once per save";
    Scene().OnLevelEvent("TUTORIAL_0"_qs);
    m_oGame.GetStateStack().Update(m_oTime);
    EXPECT_NE(tutorial(), nullptr);
}

TEST(TkTutorial, ThePagesFollowTheAbilities)
{
    using A = qSTkAbilities;
    const struct
    {
        std::initializer_list<u32> m_lAbilities;
        u32 m_uPages; // bits over SPRAY, FLY, SPRINT, VACCUM, MEGA_HEAL, SPLASH_JUMP
    } cases[] = {
        // The spray's page shows exactly while the mega heal is not available.
        {{}, 0x21},
        {{A::Spray}, 0x21},
        {{A::Fly}, 0x23},
        {{A::Spray, A::Fly, A::Sprint, A::Vacuum}, 0x2F},
        {{A::Spray, A::MegaHeal}, 0x30},
        {{A::Fly, A::MegaHeal}, 0x32},
    };
    for (const auto& c : cases)
    {
        qCTkProgressionSceneContext progression;
        for (u32 ability : c.m_lAbilities)
            progression.AcquireAbility(ability, true);
        EXPECT_EQ(qCTkTutorialGs::GetShownPages(&progression), c.m_uPages) << c.m_uPages;
    }
    EXPECT_EQ(qCTkTutorialGs::GetShownPages(nullptr), 0x21u);
}

// A level counts the items of its chapter's kind, three levels a kind; the cutscene levels none.
// The refresh shows the soft currency (1000 under the developer override) and, with no level, no
// hard currency.
TEST_F(TkRootStateFixture, TheHudRefreshShowsTheLevelsKindAndTheSoftCurrency)
{
    const struct
    {
        u32 m_uLevel, m_uKind;
    } kinds[] = {{0, 0}, {2, 0}, {3, 1}, {8, 2}, {11, 3}, {12, 4}, {14, 4}, {15, 5}, {21, 5}, {40, 5}};
    for (const auto& k : kinds)
        EXPECT_EQ(qCTkGameScene::GetLevelCollectibleKind(k.m_uLevel), k.m_uKind) << k.m_uLevel;
    Push();
    qCTkCollectibleSceneContext* collectibles = Scene().GetCollectibleSceneContext();
    ASSERT_NE(collectibles, nullptr);
    collectibles->AddHardCurrencyPiece(0, 0);
    collectibles->AddMoney(7);
    for (const bool developer : {false, true})
    {
        collectibles->SetDeveloperOverride(developer);
        CLogCapture log;
        Scene().RefreshHud();
        EXPECT_TRUE(log.Contains(developer ? "Game: HUD refreshed for no level: hard currency 0 of 0, soft currency 1000"
                                           : "Game: HUD refreshed for no level: hard currency 0 of 0, soft currency 7"));
    }
}

// A failed save session drops the queued operations and marks the saves aborted; another failure
// drops nothing. A settings record read again reaches the game's options; another record does not.
namespace
{
// While the first request runs, two more wait behind it; a failure then ends the request.
struct SQueueWhileRunning
{
    void OnStarted(qSSaveRequest*)
    {
        if (m_bDone)
            return;
        m_bDone = true;
        m_pSaves->RequestSaveSettings();
        m_pSaves->RequestLoadSettings();
        m_uQueued = m_pSaves->GetQueuedCount();
        qSSaveRequest failed{SaveTarget_Slot, SaveOperation_Save, 0, false, m_eResult};
        m_pScene->OnSavesOperationDone(&failed);
        m_uLeft = m_pSaves->GetQueuedCount();
    }
    qCTkSavesSceneContext* m_pSaves = nullptr;
    qCTkGameScene* m_pScene = nullptr;
    i32 m_eResult = SaveResult_Ok;
    u32 m_uQueued = 0, m_uLeft = 0;
    bool m_bDone = false;
};
} // namespace

TEST_F(TkRootStateFixture, AFinishedSavesOperationDropsTheQueueOrAppliesTheSettings)
{
    Push();
    qCTkSavesSceneContext* saves = Scene().GetSavesSceneContext();
    ASSERT_NE(saves, nullptr);
    for (const i32 result : {i32(SaveResult_WriteOpenFailed), i32(SaveResult_WriteSessionFailed)})
    {
        SCOPED_TRACE(result);
        SQueueWhileRunning run{saves, &Scene(), result};
        saves->m_oOnRequestStarted.ConnectMember<&SQueueWhileRunning::OnStarted>(&run);
        saves->RequestSaveProfile();
        saves->m_oOnRequestStarted.RemoveMember<&SQueueWhileRunning::OnStarted>(&run);
        EXPECT_EQ(run.m_uQueued, 2u);
        const bool session = result == SaveResult_WriteSessionFailed;
        EXPECT_EQ(run.m_uLeft, session ? 0u : 2u);
        EXPECT_EQ(Scene().AreSavesAborted(), session);
    }

    auto& game = static_cast<qCTkGame&>(*Scene().GetGame());
    qCTkSettingsProfile& profile = saves->GetSettingsProfile();
    profile.m_bInvertCameraY = !game.m_bInvertRotationY;
    // The profile read keeps the slot it names: the title menu continues from there.
    qCTkPlayerProfile* player = saves->GetPlayerProfile();
    ASSERT_NE(player, nullptr);
    player->m_uLastSlot = 2;
    player->m_bChanged = false;
    // As the saves context's own listener, which hears the read first, leaves it.
    saves->SetCurrentSlot(2);
    qSSaveRequest read{SaveTarget_Profile, SaveOperation_Load, -1, true, SaveResult_Ok};
    Scene().OnSavesOperationDone(&read);
    EXPECT_NE(game.m_bInvertRotationY, profile.m_bInvertCameraY) << "the player profile is not the settings";
    EXPECT_EQ(player->m_uLastSlot, 2u);
    EXPECT_EQ(saves->GetCurrentSlot(), 2u);
    EXPECT_TRUE(player->m_bChanged) << "the slot selected again";
    read.m_eTarget = SaveTarget_Settings;
    Scene().OnSavesOperationDone(&read);
    EXPECT_EQ(game.m_bInvertRotationY, profile.m_bInvertCameraY);
}

// On the sample screen the tutorial shows the pages of the player's abilities: with no ability,
// the splash jump's and the spray's (which stands where the mega heal's would).
TEST_F(TkRootStateFixture, TheSampleTutorialScreenShowsThePagesOfTheAbilities)
{
    m_oGame.RegisterUiLayers();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\TutorialUiDesc.level.ot"));
    Push();
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    m_oGame.GetStateStack().Update(m_oTime);
    CLogCapture log;
    Scene().ShowTutorial(2);
    EXPECT_NE(dynamic_cast<qCTkTutorialGs*>(play->GetPendingChild()), nullptr) << "pushed on the next frame";
    EXPECT_EQ(play->GetChild(), nullptr);
    m_oGame.GetStateStack().Update(m_oTime);
    ASSERT_TRUE(log.Contains("Tutorial: shown with pages 0x21")) << log.Text();
    qCUIWindow* menus = m_oGame.GetGameUiDesktop()->GetLayer(qTkUiResources::kMenuLayer);
    ASSERT_NE(menus, nullptr);
    qCUIWindow* centre = menus->FindDescendant("CENTER_FRAME"_qs);
    ASSERT_NE(centre, nullptr) << "the sample screen was not loaded";
    for (const char* page : qCTkTutorialGs::kPages)
    {
        qCUIWindow* window = centre->FindDescendant(qCTString<>(page));
        ASSERT_NE(window, nullptr) << page;
        EXPECT_EQ(window->IsVisible(), std::string(page) == "SPLASH_JUMP" || std::string(page) == "SPRAY") << page;
    }
    qCUIWindow* bottom = menus->FindDescendant("BOTTOM_FRAME"_qs);
    ASSERT_NE(bottom, nullptr);
    EXPECT_NE(bottom->FindDescendant("BUTTON"_qs), nullptr);
}
