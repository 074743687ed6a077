// The pause above the play state, without a screen: the start action pauses the scene and blocks
// the gameplay actions; start or cancel closes it in the same frame, the back button 0.4 s later;
// leaving always unpauses, also when the play state below closes; a page past the last opens the
// first one; during a cutscene the cinematic page resumes, skips or quits; the map page travels
// only to a reached, loadable level while travel is not locked; the village page draws each
// district's lock and spray colour; the collection page prices an upgrade on sale against the
// amounts held and changes the spray colour only to an unlocked one after a yes.
#include "game/menus/pause/TkGamePauseGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/quests/TkQuestTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayer2MenuGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkSettingsMenuGs.h"
#include "game/menus/pause/TkPauseMenu.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkHudSettings.h"
#include "game_framework/InputKeyAction.h"
#include "game/menus/TkMenuElements.h"
#include "ui/elements/ElementAnim.h"
#include "ui/elements/Navigation.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/toolkit/UILabel.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

namespace
{
class TkPauseFixture : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Push();
        m_pPlay = new qCTkPlayGs();
        m_pPlay->SetScene(&Scene());
        m_pRoot->PushChild(m_pPlay);
        Scene().SetPauseAllowed(true);
    }
    // One press of the input context's action, seen by the states' next walk.
    void Press(u32 action)
    {
        qCInputKeyAction* key = Scene().GetInputSceneContext()->GetAction(action);
        ASSERT_NE(key, nullptr);
        key->RequestSimulatedPress();
        key->Update(m_oTime);
        Walk();
        key->Update(m_oTime);
    }
    void Walk() { m_oGame.GetStateStack().Update(m_oTime); }
    qCTkGamePauseGs* Pause() const
    {
        return static_cast<qCTkGamePauseGs*>(m_oGame.GetStateStack().FindStateOfKind(qCTkGamePauseGs::GetStaticMetaClass()));
    }
    static bool GameplayEnabled() { return (qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupPlay) != 0; }

    qCTkPlayGs* m_pPlay = nullptr;
};
constexpr u32 kStart = 31, kCancel = 29;
} // namespace

TEST_F(TkPauseFixture, TheStartActionPausesAndStartOrCancelResumesInTheSameFrame)
{
    for (const u32 closer : {kStart, kCancel})
    {
        ASSERT_TRUE(Scene().IsStarted());
        CLogCapture log;
        Press(kStart);
        qCTkGamePauseGs* pause = Pause();
        ASSERT_NE(pause, nullptr) << closer;
        EXPECT_EQ(m_pPlay->GetChild(), pause);
        EXPECT_TRUE(Scene().IsPaused());
        EXPECT_TRUE(Scene().GetWorldStateSceneContext()->GetFlag(1));
        EXPECT_FALSE(GameplayEnabled());
        EXPECT_EQ(pause->GetCurrentIndex(), 0u);
        EXPECT_TRUE(log.Contains("qCTkGamePauseGs: the game is paused on \"Menu Pause\""));
        // The scene's clock stands still; the play time counts the paused frames.
        const f32 sceneTime = Scene().GetSceneTime().m_fTotal;
        const f32 played = *Scene().GetProgressionSceneContext()->GetPlayTimeCounter();
        for (int i = 0; i < 5; ++i)
        {
            Scene().Update(m_oTime);
            Walk();
        }
        EXPECT_EQ(Scene().GetSceneTime().m_fTotal, sceneTime);
        EXPECT_NEAR(*Scene().GetProgressionSceneContext()->GetPlayTimeCounter(), played + 5 * 0.02f, 1e-4f);
        ASSERT_EQ(Pause(), pause);

        Press(closer);
        Walk();
        EXPECT_EQ(Pause(), nullptr) << closer;
        EXPECT_EQ(m_pPlay->GetChild(), nullptr);
        EXPECT_FALSE(Scene().IsPaused());
        EXPECT_FALSE(Scene().GetWorldStateSceneContext()->GetFlag(1));
        EXPECT_TRUE(GameplayEnabled());
    }
}

TEST_F(TkPauseFixture, ThePauseOpensOnlyWhileTheLevelAllowsIt)
{
    Scene().SetPauseAllowed(false);
    Press(kStart);
    EXPECT_EQ(Pause(), nullptr);
    EXPECT_FALSE(Scene().IsPaused());
    Scene().SetPauseAllowed(true);
    Press(kStart);
    EXPECT_NE(Pause(), nullptr);
}

TEST_F(TkPauseFixture, TheBackButtonClosesAfterItsFadeAndLeavingFromBelowUnpauses)
{
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    bool heard = false, result = true;
    std::pair<bool*, bool*> answer(&heard, &result);
    pause->SetCloseCallback(
        [](void* context, bool r) {
            auto* out = static_cast<std::pair<bool*, bool*>*>(context);
            *out->first = true;
            *out->second = r;
        },
        &answer);
    pause->BackPressed();
    EXPECT_TRUE(pause->IsClosingAnimated());
    // 0.4 s of the pause's updates at 0.02 s: open for 19 frames, closed by the 20th.
    for (int i = 0; i < 19; ++i)
        Walk();
    ASSERT_EQ(Pause(), pause);
    Walk();
    Walk();
    EXPECT_EQ(Pause(), nullptr);
    EXPECT_TRUE(heard);
    EXPECT_FALSE(result);
    EXPECT_FALSE(Scene().IsPaused());

    // The play state closing takes the pause with it, and the scene goes on.
    Press(kStart);
    ASSERT_NE(Pause(), nullptr);
    m_pPlay->Close();
    Walk();
    EXPECT_EQ(Pause(), nullptr);
    EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()), nullptr);
    EXPECT_FALSE(Scene().IsPaused());
    EXPECT_TRUE(GameplayEnabled());
}

TEST(TkGamePause, APageOutOfRangeOpensTheFirstOne)
{
    EnsureMetaStarted();
    qCTkGamePauseGs pause;
    CLogCapture log;
    for (const u32 page : {3u, 4u, 0xFFFFFFFFu})
        pause.SetPauseMenuToOpen(page);
    EXPECT_EQ(pause.GetPauseMenuToOpen(), 0u);
    EXPECT_TRUE(log.Contains("page 4 does not exist; the pause opens on \"Menu Pause\""));
    pause.SetPauseMenuToOpen(2);
    EXPECT_EQ(pause.GetPauseMenuToOpen(), 2u);
    EXPECT_STREQ(qSTkGamePauseSubMenus::GetLabel(3), "Menu Village");
    EXPECT_STREQ(qSTkGamePauseSubMenus::GetLabel(4), "");
    EXPECT_EQ(qCTkPauseMenu::GetChapterOfLevel(14), 4u);
    EXPECT_EQ(qCTkPauseMenu::GetChapterOfLevel(15), 5u);
    EXPECT_EQ(qCTkPauseMenu::GetChapterOfLevel(22), 5u);
}

TEST_F(TkPauseFixture, DuringACutsceneTheCinematicPageResumesSkipsOrQuits)
{
    using C = qCTkPauseMenuCinematique;
    // The classic layout: its buttons do nothing.
    Press(kStart);
    ASSERT_NE(Pause(), nullptr);
    EXPECT_FALSE(Pause()->IsCinematic());
    Pause()->GetCinematicPage().Press(C::Button_Resume);
    Walk();
    ASSERT_NE(Pause(), nullptr);
    Press(kStart);
    Walk();
    ASSERT_EQ(Pause(), nullptr);

    Scene().GetWorldStateSceneContext()->AddToCounter(0, 1);
    const qCTkCutsceneSceneContext* cutscenes = Scene().GetCutsceneSceneContext();
    ASSERT_NE(cutscenes, nullptr);
    const struct
    {
        u32 m_uButton;
        u32 m_uSkips;
    } closers[] = {{C::Button_Resume, 0}, {C::Button_Skip, 1}};
    for (const auto& c : closers)
    {
        CLogCapture log;
        Press(kStart);
        ASSERT_NE(Pause(), nullptr);
        EXPECT_TRUE(Pause()->IsCinematic());
        EXPECT_TRUE(log.Contains("(cinematic layout)"));
        Pause()->GetCinematicPage().Press(c.m_uButton);
        Walk();
        EXPECT_EQ(Pause(), nullptr) << C::GetButtonName(c.m_uButton) << ": closed at once";
        EXPECT_EQ(cutscenes->GetSkipRequests(), c.m_uSkips);
        EXPECT_FALSE(Scene().IsPaused());
    }

    // Quit asks; no keeps the pause, yes leaves the play state.
    for (const bool yes : {false, true})
    {
        if (!Pause())
            Press(kStart);
        ASSERT_NE(Pause(), nullptr);
        Pause()->GetCinematicPage().Press(C::Button_Quit);
        auto* message = dynamic_cast<qCTkModalSystemMessageGs*>(Pause()->GetChild());
        ASSERT_NE(message, nullptr) << yes;
        yes ? message->Confirm() : message->Cancel();
        // The message fades out before it leaves.
        for (int i = 0; i < 100 && Pause() && Pause()->GetChild(); ++i)
            Walk();
        Walk();
        EXPECT_EQ(Pause() == nullptr, yes);
        EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()) == nullptr, yes);
    }
    EXPECT_FALSE(Scene().IsPaused());
    // The cutscene blocked the gameplay actions, which are shared by every test: they come back.
    Scene().GetWorldStateSceneContext()->AddToCounter(0, -1);
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, true);
}

namespace
{
template <class T>
T* AddWindow(qCUIWindow* parent, const std::string& name)
{
    T* window = new T;
    window->SetName(qCTString<>(name.c_str()));
    parent->AddChild(window);
    return window;
}

// The map page's elements for levels 0 to 5, the chapter marks and the side panel.
void BuildMap(qCUIWindow& root)
{
    qCUIWindow* page = AddWindow<qCUIWindow>(&root, "SUBMENU_MAP");
    auto* navigation = AddWindow<qCUINavigableZone>(page, "NAVIGATION_FRAME");
    for (u32 i = 0; i < 6; ++i)
    {
        auto* level = AddWindow<qCUINavigable>(navigation, "LEVEL_" + std::to_string(i) + "_BUTTON");
        level->SetMargins(4, 4, 4, 4);
        AddWindow<qCUIGameButton>(level, "BUTTON");
        AddWindow<qCUILabel>(level, "TITLE");
        AddWindow<qCUIPicture>(level, "BG");
        AddWindow<qCUIPicture>(level, "BG_SHADOW");
        AddWindow<qCUIPicture>(level, "ICON_0");
        qCUIPicture* selected = AddWindow<qCUIPicture>(level, "ICON_1");
        AddWindow<qCUIPicture>(selected, "ARROW");
        AddWindow<qCUIPicture>(selected, "BG");
        AddWindow<qCUIPicture>(level, "ICON_2");
    }
    for (u32 c = 0; c < 5; ++c)
        for (const char* mark : {"DISCOVERED", "UNDISCOVERED", "SELECTED", "NAME"})
            AddWindow<qCUIWindow>(page, "CHAPTER_" + std::to_string(c) + "_" + mark);
    auto* chapter = AddWindow<qCUINavigableZone>(page, "CHAPTER");
    AddWindow<qCUILabel>(chapter, "SOFT_CURRENCY");
    AddWindow<qCUILabel>(AddWindow<qCUIWindow>(chapter, "FOREST_CARE"), "LABEL");
}

bool Shown(const qCUIWindow* window)
{
    return window && window->IsVisible();
}
} // namespace

TEST_F(TkPauseFixture, TheMapTravelsOnlyToAReachedLevelWhileTravelIsFree)
{
    qCTkProgressionSceneContext* progression = Scene().GetProgressionSceneContext();
    progression->SetHighestLevelVisited(4);
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    pause->TabPressed(qSTkGamePauseSubMenus::MenuFastTravel, nullptr);
    qCUIWindow root;
    BuildMap(root);
    qCTkMapMenu& map = pause->GetMapPage();
    map.Build(&root);

    // Levels past the highest reached are closed and unmarked; chapters 0 and 1 are discovered.
    for (u32 i = 0; i < 6; ++i)
    {
        ASSERT_NE(map.GetLevel(i).m_pContainer, nullptr) << i;
        EXPECT_EQ(map.GetLevel(i).m_pContainer->IsEnabled(), i <= 4) << i;
        EXPECT_EQ(Shown(map.GetLevel(i).m_apIcons[0]), i <= 4) << i;
        // Each container knows its level and lays its content out from its own corner.
        const qCUINavigable& container = *map.GetLevel(i).m_pContainer;
        EXPECT_EQ(container.GetUserValue(), u64(i));
        EXPECT_EQ(container.m_iMarginLeft + container.m_iMarginTop + container.m_iMarginRight + container.m_iMarginBottom, 0) << i;
    }
    qCUIWindow* page = root.FindChild("SUBMENU_MAP"_qs);
    for (u32 c = 0; c < 5; ++c)
    {
        const std::string chapter = "CHAPTER_" + std::to_string(c);
        EXPECT_EQ(Shown(page->FindChild(qCTString<>((chapter + "_DISCOVERED").c_str()))), c < 2) << c;
        EXPECT_EQ(Shown(page->FindChild(qCTString<>((chapter + "_UNDISCOVERED").c_str()))), c >= 2) << c;
    }

    // The focus moves the highlight and the travel target.
    map.FocusLevel(3);
    map.FocusLevel(1);
    EXPECT_EQ(map.GetTravelTarget(), 1u);
    EXPECT_EQ(map.GetLevel(1).m_pBack->m_cColor, (qCColor{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(map.GetLevel(3).m_pBack->m_cColor, (qCColor{0.0f, 0.0f, 0.0f, 0.6f}));
    EXPECT_TRUE(Shown(map.GetLevel(1).m_apIcons[1]));
    EXPECT_FALSE(Shown(map.GetLevel(3).m_apIcons[1]));

    const struct
    {
        u32 m_uLevel;
        bool m_bLocked;
        bool m_bTravel;
    } cases[] = {{3, false, true}, {5, false, false}, {3, true, false}, {21, false, false}};
    for (const auto& c : cases)
    {
        progression->SetFastTravelBlocked(c.m_bLocked);
        EXPECT_EQ(map.CanTravelTo(c.m_uLevel), c.m_bTravel) << c.m_uLevel << " locked " << c.m_bLocked;
    }
    progression->SetFastTravelBlocked(false);

    // Out of reach: the single-button message, and the pause stays.
    CLogCapture log;
    map.PressLevel(5);
    auto* message = dynamic_cast<qCTkModalSystemMessageGs*>(pause->GetChild());
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(log.Contains("Map: level 5 pressed (travel impossible)"));
    message->Confirm();
    for (int i = 0; i < 100 && pause->GetChild(); ++i)
        Walk();
    ASSERT_EQ(Pause(), pause);

    // A reached level asks; yes travels and closes the pause.
    map.PressLevel(3);
    message = dynamic_cast<qCTkModalSystemMessageGs*>(pause->GetChild());
    ASSERT_NE(message, nullptr);
    message->Confirm();
    for (int i = 0; i < 100 && Pause(); ++i)
        Walk();
    EXPECT_TRUE(log.Contains("Map: travel to level 3"));
    EXPECT_EQ(Pause(), nullptr);
    root.DeleteChildren();
}

TEST_F(TkPauseFixture, TheVillageShowsEachDistrictsLockAndSprayColour)
{
    qCTkProgressionSceneContext* progression = Scene().GetProgressionSceneContext();
    // District 1 open without its colour (2), district 2's colour (3) without the district.
    progression->UnlockVillageDistrict(1);
    progression->SetSprayColourUnlocked(3, true);
    progression->UnlockVillageDistrict(3);
    progression->SetSprayColourUnlocked(4, true);
    Press(kStart);
    ASSERT_NE(Pause(), nullptr);
    qCUIWindow root;
    qCUIWindow* left = AddWindow<qCUIWindow>(AddWindow<qCUIWindow>(&root, "SUBMENU_VILLAGE"), "LEFT");
    for (u32 i = 0; i < 4; ++i)
    {
        qCUIWindow* panel = AddWindow<qCUIWindow>(left, "NEIGHBOURHOOD_" + std::to_string(i));
        AddWindow<qCUIPicture>(AddWindow<qCUIWindow>(panel, "NAME"), "CORRUPTION");
        qCUIWindow* colour = AddWindow<qCUIWindow>(panel, "COLOR");
        for (const char* name : {"SPRAY_UNLOCK", "SPRAY_LOCK", "LOCK"})
            AddWindow<qCUIPicture>(colour, name);
        qCUIWindow* care = AddWindow<qCUIWindow>(panel, "FOREST_CARE");
        AddWindow<qCUIGauge>(care, "GAUGE")->m_fPrimaryFill = 0.0f;
        AddWindow<qCUILabel>(care, "LABEL");
        AddWindow<qCUIPicture>(panel, "NEIGHBOURHOOD_LOCK");
    }
    qCTkVillageMenu& village = Pause()->GetVillagePage();
    village.Build(&root);
    const struct
    {
        bool m_bOpen;
        bool m_bSprayed;
    } districts[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (u32 i = 0; i < 4; ++i)
    {
        const qCTkVillageMenu::SNeighbourhood& n = village.GetNeighbourhood(i);
        EXPECT_EQ(n.m_iColour, i32(i) + 1);
        EXPECT_EQ(Shown(n.m_pNeighbourhoodLock), !districts[i].m_bOpen) << i;
        EXPECT_EQ(Shown(n.m_pCorruption), !districts[i].m_bOpen) << i;
        EXPECT_EQ(Shown(n.m_pSprayUnlocked), districts[i].m_bSprayed) << i;
        EXPECT_EQ(Shown(n.m_pSprayLocked), !districts[i].m_bSprayed) << i;
        EXPECT_EQ(Shown(n.m_pLock), !districts[i].m_bSprayed) << i;
        // No district maximum is kept yet: every district reads as cared for.
        ASSERT_NE(n.m_pGauge, nullptr);
        EXPECT_EQ(n.m_pGauge->m_fPrimaryFill, 1.0f) << i;
    }
    root.DeleteChildren();
}

namespace
{
// The collection page's grid (upgrades 0-4 under "SPRAY", 16 under "HEALTH"), its two panels with
// the three cost rows, the previews and the five colours.
void BuildCollection(qCUIWindow& root)
{
    qCUIWindow* page = AddWindow<qCUIWindow>(&root, "SUBMENU_COLLECTION");
    auto* upgrades = AddWindow<qCUINavigableZone>(page, "UPGRADES");
    qCUIWindow* groups[2] = {AddWindow<qCUIWindow>(upgrades, "SPRAY"), AddWindow<qCUIWindow>(upgrades, "HEALTH")};
    AddWindow<qCUIWindow>(groups[0], "TITLE");
    for (u32 u : {0u, 1u, 2u, 3u, 4u, 16u})
    {
        auto* upgrade = AddWindow<qCUINavigable>(groups[u == 16 ? 1 : 0], "UPGRADE_" + std::to_string(u));
        AddWindow<qCUIGameButton>(upgrade, "BUTTON");
        for (const char* mark : {"ICON_DISCOVERED", "ICON_UNDISCOVERED", "ICON_LOCK", "SELECTED"})
            AddWindow<qCUIPicture>(upgrade, mark);
    }
    for (const char* name : {"SELECTED_UPGRADE", "SELECTED_UNDISCOVERED_UPGRADE"})
    {
        qCUIWindow* panel = AddWindow<qCUIWindow>(page, name);
        AddWindow<qCUILabel>(panel, "TITLE");
        AddWindow<qCUILabel>(panel, "DESCRIPTION");
    }
    qCUIWindow* sale = page->FindChild("SELECTED_UNDISCOVERED_UPGRADE"_qs);
    for (u32 i = 0; i < 3; ++i)
        AddWindow<qCUIPicture>(sale, "BANNER_" + std::to_string(i));
    for (const char* name : {"SOFT_CURRENCY", "HARD_CURRENCY_1", "HARD_CURRENCY_2"})
    {
        qCUIWindow* cost = AddWindow<qCUIWindow>(sale, name);
        AddWindow<qCUILabel>(cost, "LABEL");
        AddWindow<qCUIPicture>(cost, "ICON");
    }
    AddWindow<qCUIWindow>(AddWindow<qCUIWindow>(page, "TIKLINIZERS"), "TIKLINIZERS_SPRAY");
    auto* colours = AddWindow<qCUINavigableZone>(page, "COLOR");
    for (u32 c = 1; c <= 5; ++c)
    {
        auto* colour = AddWindow<qCUINavigable>(colours, "COLOR_" + std::to_string(c));
        AddWindow<qCUIGameButton>(colour, "BUTTON");
        for (const char* mark : {"SELECTED", "ACTIVATED", "ICON_UNDISCOVERED", "ICON_DISCOVERED", "COLOR_INPUT"})
            AddWindow<qCUIPicture>(colour, mark);
    }
}

const qCTString<>& LabelText(const qCUIWindow* panel, const char* name)
{
    static const qCTString<> none;
    const auto* label = qTkMenuUi::FindOf<qCUILabel>(panel, name);
    return label ? label->GetText() : none;
}
} // namespace

TEST_F(TkPauseFixture, TheCollectionDrawsEachUpgradesStateAndPricesAgainstTheAmountsHeld)
{
    qCTkRootSettingsGo settings;
    qCTkRootSettingsGo* sceneSettings = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    // Upgrade 1 costs 40 soft and 3 pieces of chapter 2 (all held); upgrade 2 costs 41 soft, one
    // more than held, and 1 piece of chapter 4 as its second hard cost.
    qCTkUpgradeItemDesc& one = settings.m_aUpgrades[1];
    one.m_uUpgradeValueA = 40;
    one.m_bUpgradeFlagA = true;
    one.m_uUpgradeValueB = 3;
    one.m_uUpgradeValueD = 2;
    qCTkUpgradeItemDesc& two = settings.m_aUpgrades[2];
    two.m_uUpgradeValueA = 41;
    two.m_bUpgradeFlagB = true;
    two.m_uUpgradeValueC = 1;
    two.m_uUpgradeValueE = 4;
    qCTkProgressionSceneContext* progression = Scene().GetProgressionSceneContext();
    progression->SetUpgrade(0, true);
    progression->MakeUpgradeAvailable(1);
    progression->MakeUpgradeAvailable(2);
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    pause->TabPressed(qSTkGamePauseSubMenus::MenuCollection, nullptr);
    qCUIWindow root;
    BuildCollection(root);
    qCTkCollectionMenu& page = pause->GetCollectionPage();
    page.SetAmount(2, 3);
    page.SetAmount(4, 0);
    page.SetAmount(qCTkCollectionMenu::kHardKinds, 40);
    page.Build(&root);
    const auto row = [&](u32 r) { return page.GetCostRow(r); };
    const struct
    {
        u32 m_uUpgrade;
        bool m_bIcons[3]; // discovered, undiscovered, lock
        bool m_bOnSale;
        bool m_bRows[3];
        bool m_bBanners[3];
        bool m_bRed[3];
    } cases[] = {
        {0, {true, false, false}, false, {}, {}, {}},
        {1, {false, true, false}, true, {true, true, false}, {false, true, false}, {false, false, false}},
        {2, {false, true, false}, true, {true, false, true}, {false, false, true}, {true, false, true}},
        // Acquiring upgrade 0 put its next tier on sale: only the soft price, free.
        {3, {false, true, false}, true, {true, false, false}, {true, false, false}, {false, false, false}},
        {4, {false, false, true}, false, {}, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uUpgrade);
        qCUIWindow* upgrade = page.GetUpgrade(c.m_uUpgrade);
        ASSERT_NE(upgrade, nullptr);
        EXPECT_EQ(Shown(upgrade->FindChild("ICON_DISCOVERED"_qs)), c.m_bIcons[0]);
        EXPECT_EQ(Shown(upgrade->FindChild("ICON_UNDISCOVERED"_qs)), c.m_bIcons[1]);
        EXPECT_EQ(Shown(upgrade->FindChild("ICON_LOCK"_qs)), c.m_bIcons[2]);
        page.FocusUpgrade(c.m_uUpgrade);
        EXPECT_EQ(page.GetFocusedUpgrade(), c.m_uUpgrade);
        EXPECT_EQ(Shown(upgrade->FindChild("SELECTED"_qs)), true);
        EXPECT_EQ(Shown(page.GetSalePanel()), c.m_bOnSale);
        EXPECT_EQ(Shown(page.GetAcquiredPanel()), !c.m_bOnSale);
        // Only the spray group has a preview; the first focus (16) sits under "HEALTH".
        EXPECT_TRUE(Shown(root.FindDescendant("TIKLINIZERS_SPRAY"_qs)));
        if (c.m_bOnSale)
            for (u32 r = 0; r < 3; ++r)
            {
                EXPECT_EQ(Shown(row(r).m_pCost), c.m_bRows[r]) << r;
                EXPECT_EQ(Shown(row(r).m_pBanner), c.m_bBanners[r]) << r;
                if (c.m_bRows[r])
                {
                    EXPECT_EQ(row(r).m_pLabel->m_cTextColor,
                              c.m_bRed[r] ? qCColor(0.97f, 0.17f, 0.17f, 1.0f) : qCColor(1.0f, 1.0f, 1.0f, 1.0f))
                        << r;
                }
            }
    }
    // Neither acquired nor on sale: the blocked texts in the acquired panel.
    EXPECT_EQ(LabelText(page.GetAcquiredPanel(), "TITLE"), "MenuText_UpgradeBlocked"_qs);
    EXPECT_EQ(LabelText(page.GetAcquiredPanel(), "DESCRIPTION"), "MenuText_UpgradeBlockedDesc"_qs);
    // The price equal to the amount held reads in white: 40 of 40.
    page.FocusUpgrade(1);
    EXPECT_EQ(row(0).m_pLabel->GetText(), "40"_qs);
    EXPECT_EQ(row(0).m_pLabel->m_cTextColor.m_fG, 1.0f);
    // Back to the health upgrade: the spray preview hides, the health one shows none.
    page.FocusUpgrade(16);
    EXPECT_FALSE(Shown(root.FindDescendant("TIKLINIZERS_SPRAY"_qs)));
    // A pressed upgrade that takes the focus again bounces again, quietly; the next one sounds.
    qC2dElementAnim bouncy;
    bouncy.m_sName = "Bouncy"_qs;
    bouncy.m_fDuration = 0.35f;
    qC2dElementAnimMgr::Get().AddAnim(&bouncy);
    {
        CLogCapture effects;
        page.PressUpgrade();
        page.GetUpgrade(16)->StopAnim();
        page.FocusUpgrade(16);
        EXPECT_EQ(page.GetUpgrade(16)->GetAnim(), &bouncy);
        EXPECT_TRUE(Shown(page.GetUpgrade(16)->FindChild("SELECTED"_qs)));
        EXPECT_TRUE(effects.Contains("UI effect 21"));
        EXPECT_FALSE(effects.Contains("UI effect 0"));
        page.FocusUpgrade(1);
        EXPECT_TRUE(effects.Contains("UI effect 0"));
    }
    qC2dElementAnimMgr::Get().RemoveAnim(&bouncy);
    page.GetUpgrade(16)->StopAnim();
    page.GetUpgrade(1)->StopAnim();
    // The buttons let go of the page before their windows go.
    page.Close(m_oTime);
    root.DeleteChildren();
    Scene().SetRootSettings(sceneSettings);
}

TEST_F(TkPauseFixture, TheCollectionChangesTheSprayColourOnlyToAnUnlockedOneAfterAYes)
{
    qCTkProgressionSceneContext* progression = Scene().GetProgressionSceneContext();
    progression->SetCurrentColour(0);
    progression->SetSprayColourUnlocked(2, true);
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    pause->TabPressed(qSTkGamePauseSubMenus::MenuCollection, nullptr);
    qCUIWindow root;
    BuildCollection(root);
    qCTkCollectionMenu& page = pause->GetCollectionPage();
    page.Build(&root);
    const auto activated = [&](u32 c) { return Shown(page.GetColour(c)->FindChild("ACTIVATED"_qs)); };
    EXPECT_EQ(page.GetFocusedColour(), 0u);
    EXPECT_TRUE(activated(0));
    EXPECT_TRUE(Shown(page.GetColour(0)->FindChild("ICON_DISCOVERED"_qs)));
    EXPECT_TRUE(Shown(page.GetColour(1)->FindChild("ICON_UNDISCOVERED"_qs)));
    // The current colour: nothing.
    page.PressColour();
    EXPECT_EQ(pause->GetChild(), nullptr);
    // A locked colour: the single-button message, and nothing changes.
    page.FocusColour(1);
    EXPECT_TRUE(Shown(page.GetColour(1)->FindChild("COLOR_INPUT"_qs)));
    page.PressColour();
    auto* message = dynamic_cast<qCTkModalSystemMessageGs*>(pause->GetChild());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_uKind, u32(qCModalSystemMessageGs::Kind_OkOnly));
    EXPECT_EQ(message->m_sMessage, "Popup_ColorDescUnknown"_qs);
    message->Confirm();
    for (int i = 0; i < 100 && pause->GetChild(); ++i)
        Walk();
    ASSERT_EQ(pause->GetChild(), nullptr);
    EXPECT_EQ(progression->GetCurrentColour(), 0u);
    // An unlocked one: the question, and the yes moves the mark and the progression's colour.
    page.FocusColour(2);
    page.PressColour();
    message = dynamic_cast<qCTkModalSystemMessageGs*>(pause->GetChild());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_uKind, u32(qCModalSystemMessageGs::Kind_Navigable));
    EXPECT_FALSE(message->m_bMainBackground);
    message->Confirm();
    for (int i = 0; i < 100 && pause->GetChild(); ++i)
        Walk();
    EXPECT_EQ(progression->GetCurrentColour(), 2u);
    EXPECT_EQ(page.GetCurrentColour(), 2);
    EXPECT_FALSE(activated(0));
    EXPECT_TRUE(activated(2));
    page.Close(m_oTime);
    root.DeleteChildren();
}

TEST_F(TkPauseFixture, TheColourPromptsFollowThePadsLayoutUntilTheCollectionCloses)
{
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    qCUIWindow root;
    BuildCollection(root);
    qCUIWindow* colours = root.FindDescendant("COLOR"_qs);
    ASSERT_NE(colours, nullptr);
    qCUIWindow* prompts[2] = {AddWindow<qCUIWindow>(colours, "LEFT_INPUT"), AddWindow<qCUIWindow>(colours, "RIGHT_INPUT")};
    qCTkCollectionMenu& page = pause->GetCollectionPage();
    page.Build(&root);
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    const i32 device = input->GetPlayerDevice(false);
    CTkOpenPads pads(1); // one open pad, in slot 0
    input->SetPadPort(&pads);
    const auto hidden = [&] { return !Shown(prompts[0]) && !Shown(prompts[1]); };
    const auto showBoth = [&] {
        for (qCUIWindow* prompt : prompts)
            prompt->Show(true, true);
    };
    // The layout comes from the input module's pad in the slot: a pad the context has open but the
    // input module knows no layout of counts as the keyboard.
    ASSERT_EQ(qCTkPlayer2MenuGs::GetPadLayout(qCTkInputSceneContext::DevicePad0), nullptr);
    for (i32 kind : {qCTkInputSceneContext::DevicePad0, qCTkInputSceneContext::DeviceKeyboard})
    {
        showBoth();
        input->SetPlayerDevice(0, kind, true);
        EXPECT_TRUE(hidden()) << kind;
    }
    // Closed, the page no longer follows the devices.
    page.Close(m_oTime);
    showBoth();
    input->SetPlayerDevice(0, qCTkInputSceneContext::DevicePad0, true);
    EXPECT_FALSE(hidden());
    input->SetPlayerDevice(0, device, true);
    input->SetPadPort(&GetTkPadManagerPort());
    root.DeleteChildren();
}

// The panels' titles and descriptions lay their icon and colour codes out through the page's own
// modifier while the page is open, and are given back when it closes.
TEST_F(TkPauseFixture, TheCollectionPanelsLayTheirTextCodesOutThroughThePagesModifier)
{
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    qCUIWindow root;
    BuildCollection(root);
    qCTkCollectionMenu& page = pause->GetCollectionPage();
    page.Build(&root);
    std::vector<qCUILabel*> labels;
    for (u32 i = 0; i < qCTkCollectionMenu::kModifiedLabels; ++i)
    {
        qCUILabel* label = page.GetModifiedLabel(i);
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->m_pTextFilter, &page.GetTextModifier()) << i;
        EXPECT_NE(label->m_pOverlay, nullptr) << i;
        labels.push_back(label);
    }
    EXPECT_NE(labels[0], labels[2]) << "both panels' labels";
    page.Close(m_oTime);
    for (qCUILabel* label : labels)
    {
        EXPECT_EQ(label->m_pTextFilter, nullptr);
        EXPECT_EQ(label->m_pOverlay, nullptr);
    }
    root.DeleteChildren();
}

// Over the sample screen, the pause page shows each chapter's hard currency left (the played
// level's chapter highlighted), the soft currency, and the level's pieces over its maximum; the
// map's side panel counts the same pieces and money.
TEST_F(TkPauseFixture, ThePauseAndMapPagesShowTheCurrenciesCollected)
{
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\GamePause.level.ot"));
    qCTkRootSettingsGo settings;
    settings.GetLevel(4).m_oLevelRef.Set("Levels"_qs, "Clearing.level.ot"_qs);
    settings.GetLevel(4).m_iCurrencyMax = 3;
    qCTkRootSettingsGo* sceneSettings = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    Scene().RequestLevel(4);
    ASSERT_EQ(Scene().GetCurrentLevel(), 4u);
    Scene().SetPauseAllowed(true);
    qCTkCollectibleSceneContext& collectibles = *Scene().GetCollectibleSceneContext();
    collectibles.AddHardCurrencyPiece(1, 4);
    collectibles.AddHardCurrencyPiece(1, 4);
    collectibles.AddHardCurrencyPiece(1, 3);
    collectibles.AddHardCurrencyPiece(0, 1);
    ASSERT_TRUE(collectibles.SpendHardCurrency(1, 1));
    collectibles.AddMoney(25);
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    qCUIWindow* page = qTkMenus::FindNamed(pause->GetRootWindow(), "SUBMENU_PAUSE");
    ASSERT_NE(page, nullptr);
    const auto text = [](const qCUIWindow* in, const char* name) {
        const auto* label = qTkMenuUi::FindOf<qCUILabel>(qTkMenus::FindNamed(in, name), "LABEL");
        return label ? std::string(label->GetText().CStr()) : std::string("none");
    };
    const char* const kLeft[5] = {"1", "2", "0", "0", "0"};
    for (u32 c = 0; c < 5; ++c)
    {
        const std::string name = "HARD_CURRENCY_" + std::to_string(c);
        EXPECT_EQ(text(page, name.c_str()), kLeft[c]) << c;
        EXPECT_EQ(Shown(qTkMenus::FindNamed(qTkMenus::FindNamed(page, name.c_str()), "BG")), c == 1) << c;
    }
    EXPECT_EQ(text(page, "SOFT_CURRENCY"), "25");
    EXPECT_EQ(text(qTkMenus::FindNamed(page, "SUB_LAYOUT_CHAPTER"), "HARD_CURRENCY"), "2/3");

    qCUIWindow* side = qTkMenus::FindNamed(qTkMenus::FindNamed(pause->GetRootWindow(), "SUBMENU_MAP"), "CHAPTER");
    const auto* count = qTkMenuUi::FindOf<qCUILabel>(qTkMenus::FindNamed(side, "HARD_CURRENCY"), "NUM_CURRENCY");
    ASSERT_NE(count, nullptr);
    EXPECT_STREQ(count->GetText().CStr(), "2/3");
    const auto* money = qTkMenuUi::FindOf<qCUILabel>(side, "SOFT_CURRENCY");
    ASSERT_NE(money, nullptr);
    EXPECT_STREQ(money->GetText().CStr(), "25");
    pause->Close();
    Walk();
    Scene().SetRootSettings(sceneSettings);
}

// The quest panel shows the running quest while one of its objectives runs; with none running the
// title stays and the panel is hidden.
TEST_F(TkPauseFixture, TheQuestPanelShowsTheRunningQuestWhileAnObjectiveRuns)
{
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\GamePause.level.ot"));
    CTkPlayerHost host;
    CTkQuest quest("Main");
    quest.m_oSettings.m_oTitle.Set("Texts"_qs, "Menus.csv"_qs, "PAUSE_Resume"_qs);
    quest.Objective("go", 1);
    quest.Build(Scene(), host);
    qCTkEntityCpntQuestController* main = quest.Cpnt();
    ASSERT_NE(main, nullptr);
    main->Activate();
    ASSERT_EQ(Scene().GetQuestSceneContext()->GetActiveQuest(), main);
    const auto panel = [&](bool& shown) {
        Press(kStart);
        qCTkGamePauseGs* pause = Pause();
        EXPECT_NE(pause, nullptr);
        if (!pause)
            return std::string();
        qCUIWindow* info = qTkMenus::FindNamed(pause->GetRootWindow(), "MENU_QUEST");
        shown = Shown(qTkMenus::FindNamed(info, "SUB_LAYOUT_QUEST"));
        const auto* title = qTkMenuUi::FindOf<qCUILabel>(info, "QUEST_TITLE");
        std::string text = title ? title->GetText().CStr() : "none";
        pause->Close();
        Walk();
        return text;
    };
    bool shown = false;
    ASSERT_TRUE(quest.Obj(0)->IsActive());
    EXPECT_FALSE(panel(shown).empty());
    EXPECT_TRUE(shown);
    // The objective stopped, the quest still current: its title stays, the panel goes.
    quest.Obj(0)->Reset();
    ASSERT_FALSE(quest.Obj(0)->IsActive());
    EXPECT_FALSE(panel(shown).empty());
    EXPECT_FALSE(shown);
    main->Deactivate();
}

// The character can change unless the main quest under way is the current level's: the quest of
// level 1 holds it in level 1 (not before it starts), not in level 0. Held, its row stays in its
// place, greyed: the rows are the same at each opening.
TEST_F(TkPauseFixture, TheCharacterButtonWaitsForTheLevelsMainQuest)
{
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\GamePause.level.ot"));
    CTkPlayerHost host;
    CTkQuest quest("Main");
    quest.m_oSettings.m_uLevel = 1;
    quest.Objective("go", 1);
    quest.Build(Scene(), host);
    qCTkEntityCpntQuestController* main = quest.Cpnt();
    ASSERT_NE(main, nullptr);
    qCTkRootSettingsGo settings;
    for (u32 level : {0u, 1u})
        settings.GetLevel(level).m_oLevelRef.Set("Levels"_qs, "Village.level.ot"_qs);
    qCTkRootSettingsGo* sceneSettings = Scene().GetRootSettings();
    Scene().SetRootSettings(&settings);
    bool shown = false;
    const auto enabled = [&]() {
        Press(kStart);
        qCTkGamePauseGs* pause = Pause();
        EXPECT_NE(pause, nullptr);
        if (!pause)
            return false;
        auto* zone = qTkMenus::FindNamed(pause->GetRootWindow(), "MENU_BUTTONS");
        const auto* container = qTkMenuUi::FindOf<qCUINavigable>(zone, "BT_CHANGE_TIKLIN");
        const bool on = container && container->IsEnabled();
        shown = container && Shown(container);
        pause->Close();
        Walk();
        return on;
    };
    const struct
    {
        u32 m_uLevel;
        bool m_bActive;
        bool m_bEnabled;
    } cases[] = {{1, false, true}, {1, true, false}, {0, true, true}};
    for (const auto& c : cases)
    {
        Scene().RequestLevel(c.m_uLevel);
        ASSERT_EQ(Scene().GetCurrentLevel(), c.m_uLevel);
        Scene().SetPauseAllowed(true);
        if (c.m_bActive)
            main->Activate();
        ASSERT_EQ(Scene().GetQuestSceneContext()->GetActiveQuest() == main, c.m_bActive);
        EXPECT_EQ(enabled(), c.m_bEnabled) << "level " << c.m_uLevel << (c.m_bActive ? ", quest on" : ", no quest");
        EXPECT_TRUE(shown) << "level " << c.m_uLevel << (c.m_bActive ? ", quest on" : ", no quest");
        if (c.m_bActive)
            main->Deactivate();
    }
    Scene().SetRootSettings(sceneSettings);
}

// The pause page's settings are those of a game under way: its in-game rows, the page's scene.
TEST_F(TkPauseFixture, ThePausePagesSettingsOpenInGame)
{
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\GamePause.level.ot"));
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    auto* page = dynamic_cast<qCTkPauseMenu*>(pause->GetPage(qSTkGamePauseSubMenus::MenuPause));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetButton(qCTkPauseMenu::Button_Settings), nullptr);
    CLogCapture log;
    page->Press(qCTkPauseMenu::Button_Settings);
    Walk();
    auto* settings = static_cast<qCTkSettingsMenuGs*>(
        m_oGame.GetStateStack().FindStateOfKind(qCTkSettingsMenuGs::GetStaticMetaClass()));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->m_bInGame);
    EXPECT_FALSE(settings->m_bFullOptions);
    EXPECT_TRUE(log.Contains("Settings menu: opened (in game)")) << log.Text();
    settings->Close();
    Walk();
    pause->Close();
    Walk();
}

// The category keys move the tab focus along the row and press the tab reached, one tab a press;
// at either end of the row the press is left to the others, with the page unchanged.
TEST_F(TkPauseFixture, TheCategoryKeysStepThroughTheTabsAndStopAtTheEnds)
{
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\GamePause.level.ot"));
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->GetCurrentIndex(), 0u);
    constexpr u32 kLeft = 27, kRight = 26;
    qCInputKeyAction* left = Scene().GetInputSceneContext()->GetAction(kLeft);
    const struct
    {
        u32 m_uKey;
        u32 m_uPage;
    } walk[] = {{kRight, 1}, {kRight, 2}, {kRight, 3}, {kRight, 3}, {kLeft, 2}, {kLeft, 1}, {kLeft, 0}, {kLeft, 0}};
    for (u32 i = 0; i < std::size(walk); ++i)
    {
        Press(walk[i].m_uKey);
        EXPECT_EQ(pause->GetCurrentIndex(), walk[i].m_uPage) << "press " << i;
    }
    // At the left end the press is not taken.
    left->RequestSimulatedPress();
    left->Update(m_oTime);
    Walk();
    EXPECT_FALSE(left->IsConsumed());
    pause->Close();
    Walk();
}
