// The shop above the root state, without its description: opened by the scene event from play, a
// purchase after the confirmation spends both currencies, records the upgrade and, once the
// effect ends, lists the tier it unlocked; refusals change nothing; the window of five slots
// scrolls over a longer list; leaving unpauses, asks for the "Exit Shop" save and marks every
// upgrade seen. The collectible context's currency counters, with the developer override.
#include "game/menus/TkShopMenuGs.h"

#include "entity/GlobalEntityValueSceneContext.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/hud/TkTextModifiers.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkTutorialGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace
{
class TkShopMenuTest : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Push();
        // Upgrade 0 costs 30 and two pieces of chapter 1 and opens upgrade 3; the sprint costs
        // 10; upgrade 2 costs more than the player holds.
        m_oSettings.m_aUpgrades[0].m_uUpgradeValueA = 30;
        m_oSettings.m_aUpgrades[0].m_bUpgradeFlagA = true;
        m_oSettings.m_aUpgrades[0].m_uUpgradeValueB = 2;
        m_oSettings.m_aUpgrades[0].m_uUpgradeValueD = 1;
        m_oSettings.m_aUpgrades[9].m_uUpgradeValueA = 10;
        m_oSettings.m_aUpgrades[2].m_uUpgradeValueA = 500;
        m_pSceneSettings = Scene().GetRootSettings();
        Scene().SetRootSettings(&m_oSettings);
        GrantPurse();
    }
    // The offer and the purse; a new game takes both back.
    void GrantPurse()
    {
        for (u32 upgrade : {0u, 2u, 9u})
            Progression().MakeUpgradeAvailable(upgrade);
        Collectibles().AddCurrency(40);
        for (int i = 0; i < 3; ++i)
            Collectibles().AddHardCurrencyPiece(1, 4);
    }
    void TearDown() override
    {
        Scene().SetRootSettings(m_pSceneSettings);
        TkRootStateFixture::TearDown();
    }
    qCTkProgressionSceneContext& Progression() { return *Scene().GetProgressionSceneContext(); }
    qCTkCollectibleSceneContext& Collectibles() { return *Scene().GetCollectibleSceneContext(); }
    bool Value(i32 id)
    {
        const qCGlobalEntityValue* value = GetGlobalValueContext(&Scene())->FindValue(id);
        return value && value->m_oValue.GetBool();
    }
    qCTkShopMenuGs* Open()
    {
        auto* shop = new qCTkShopMenuGs();
        shop->SetScene(&Scene());
        m_pRoot->PushChild(shop);
        return shop;
    }
    qCTkShopMenuGs* Shop()
    {
        return static_cast<qCTkShopMenuGs*>(m_oGame.GetStateStack().FindStateOfKind(qCTkShopMenuGs::GetStaticMetaClass()));
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_oGame.GetStateStack().Update(m_oTime);
    }
    std::vector<u32> Listed(const qCTkShopMenuGs& shop)
    {
        std::vector<u32> upgrades;
        for (const qSTkSkinItem& item : shop.GetItems())
            upgrades.push_back(item.m_uUpgrade);
        return upgrades;
    }

    qCTkRootSettingsGo m_oSettings;
    qCTkRootSettingsGo* m_pSceneSettings = nullptr;
};

} // namespace

// Without a play state (the root plays the scene itself, as with -skipmenus) no shop opens, and the
// repeated requests say why once.
TEST_F(TkShopMenuTest, WithoutAPlayStateNoShopOpensAndTheReasonIsLoggedOnce)
{
    CLogCapture log;
    for (int i = 0; i < 3; ++i)
        Scene().OnLevelEvent("OPEN_SHOP"_qs);
    EXPECT_EQ(Shop(), nullptr);
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const CLogCapture::SLine& line) { return line.m_sText.find("Shop: not opened") != std::string::npos; }),
              1);
}

// A tutorial only queued on the play state does not keep the shop shut: the shop opens above play
// and the tutorial follows once the shop has closed.
TEST_F(TkShopMenuTest, AQueuedTutorialWaitsForTheShopInsteadOfRefusingIt)
{
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    Scene().OnLevelEvent("TUTORIAL_0"_qs);
    ASSERT_NE(dynamic_cast<qCTkTutorialGs*>(play->GetPendingChild()), nullptr);
    Scene().OnLevelEvent("OPEN_SHOP"_qs);
    qCTkShopMenuGs* shop = Shop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(play->GetChild(), shop);
    Frames(2);
    EXPECT_EQ(play->GetChild(), shop) << "the tutorial waits while the shop is open";
    EXPECT_EQ(shop->GetChild(), nullptr);
    shop->Close();
    for (int frame = 0; frame < 200 && !dynamic_cast<qCTkTutorialGs*>(play->GetChild()); ++frame)
        Frames(1);
    EXPECT_EQ(Shop(), nullptr);
    EXPECT_NE(dynamic_cast<qCTkTutorialGs*>(play->GetChild()), nullptr);
}

TEST_F(TkShopMenuTest, ABuyAfterTheConfirmationSpendsRecordsAndListsTheNextTier)
{
    CLogCapture log;
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    // A new game starts with nothing collected or offered: both are given again once it runs.
    EXPECT_EQ(Collectibles().GetCurrency(), 0u);
    EXPECT_FALSE(Progression().IsUpgradeAvailable(9));
    GrantPurse();
    Scene().OnLevelEvent("OPEN_SHOP"_qs);
    qCTkShopMenuGs* shop = Shop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(play->GetChild(), shop);
    EXPECT_TRUE(Scene().IsPaused());
    EXPECT_TRUE(Scene().GetWorldStateSceneContext()->GetFlag(qCTkShopMenuGs::kShopFlag));
    EXPECT_EQ(Listed(*shop), (std::vector<u32>{9, 0, 2}));
    EXPECT_FALSE(shop->GetSlot(2).m_bAffordable);
    Scene().OnLevelEvent("OPEN_SHOP"_qs);
    EXPECT_EQ(play->GetChild(), shop) << "one shop at a time";
    EXPECT_EQ(shop->GetChild(), nullptr);

    // Upgrade 2: refused, nothing spent.
    shop->FocusSlot(2);
    shop->PressSlot();
    EXPECT_EQ(shop->GetChild(), nullptr);
    EXPECT_TRUE(Value(qCTkShopMenuGs::kBuyFailedValue));
    EXPECT_EQ(Collectibles().GetCurrency(), 40u);

    // Upgrade 0: asked, then bought.
    shop->FocusSlot(1);
    EXPECT_EQ(shop->GetFocusedListIndex(), 1u);
    shop->PressSlot();
    auto* ask = dynamic_cast<qCTkModalSystemMessageGs*>(shop->GetChild());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->m_uKind, u32(qCModalSystemMessageGs::Kind_Navigable));
    EXPECT_FALSE(Value(qCTkShopMenuGs::kBuySucceedValue));
    ask->Confirm();
    for (int frame = 0; frame < 200 && shop->GetChild(); ++frame)
        Frames(1);
    ASSERT_EQ(shop->GetChild(), nullptr);
    EXPECT_TRUE(Value(qCTkShopMenuGs::kBuySucceedValue));
    EXPECT_EQ(Collectibles().GetCurrency(), 10u);
    EXPECT_EQ(Collectibles().GetCollectibleCount(1), 1u);
    EXPECT_TRUE(Progression().IsUpgradeAcquired(0));
    EXPECT_TRUE(shop->GetSlot(1).m_bAcquired);
    // The effect lasts until its timer is at 0.1 s: the list is rebuilt then.
    ASSERT_TRUE(shop->IsPurchaseRunning());
    Frames(30);
    EXPECT_TRUE(shop->IsPurchaseRunning());
    Frames(20);
    EXPECT_FALSE(shop->IsPurchaseRunning());
    EXPECT_EQ(Listed(*shop), (std::vector<u32>{9, 0, 2, 3}));
    EXPECT_EQ(shop->GetArrows().m_iCount, 4);

    // Pressing the bought upgrade again is refused.
    shop->PressSlot();
    EXPECT_EQ(shop->GetChild(), nullptr);
    EXPECT_EQ(Collectibles().GetCurrency(), 10u);
    EXPECT_TRUE(log.Contains("Shop: upgrade 0 refused (already acquired)"));
}

TEST_F(TkShopMenuTest, TheSlotsScrollOverALongerListAndLeavingSavesAndMarksEverythingSeen)
{
    for (u32 upgrade : {1u, 4u, 6u, 7u})
        Progression().MakeUpgradeAvailable(upgrade);
    Scene().SetPaused(true);
    CLogCapture log;
    qCTkShopMenuGs* shop = Open();
    ASSERT_EQ(Listed(*shop), (std::vector<u32>{9, 0, 1, 2, 4, 6, 7}));
    // Right scrolls only from the last slot, one entry at a time; Left only from the first.
    EXPECT_FALSE(shop->ScrollRight());
    shop->FocusSlot(4);
    EXPECT_TRUE(shop->ScrollRight());
    Frames(1);
    EXPECT_EQ(shop->GetOffset(), 1u);
    EXPECT_EQ(shop->GetSlot(0).m_uUpgrade, 0u);
    EXPECT_EQ(shop->GetSlot(4).m_uUpgrade, 6u);
    EXPECT_FALSE(shop->ScrollLeft());
    shop->FocusSlot(0);
    EXPECT_TRUE(shop->ScrollLeft());
    Frames(1);
    EXPECT_EQ(shop->GetSlot(0).m_uUpgrade, 9u);
    EXPECT_FALSE(shop->ScrollLeft()) << "the list's start";

    // Back fades for 0.4 s before the close.
    shop->Back();
    EXPECT_TRUE(shop->IsClosingFadeRunning());
    Frames(15);
    EXPECT_NE(Shop(), nullptr);
    Frames(10);
    EXPECT_EQ(Shop(), nullptr);
    EXPECT_FALSE(Scene().IsPaused()) << "unpaused although paused before";
    EXPECT_FALSE(Scene().GetWorldStateSceneContext()->GetFlag(qCTkShopMenuGs::kShopFlag));
    EXPECT_TRUE(log.Contains("Game: save requested, reason \"Exit Shop\""));
    for (u32 upgrade = 0; upgrade < qSTkShopItems::kUpgradeCount; ++upgrade)
        EXPECT_FALSE(Progression().IsUpgradeEnabled(upgrade)) << upgrade;
}

// The sample screen: the detail texts draw their icons through the shop's own pair; the select
// prompt presses the focused slot, the back prompt's press (as Cancel gives it, the key left for
// others) starts the closing fade.
TEST_F(TkShopMenuTest, TheSampleScreensPromptsActOnTheFocusedSlotAndItsDetailTextsDrawIcons)
{
    const TkSampleScreenDesktop desktop(m_oGame);
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\Shop.level.ot"));
    qCTkShopMenuGs* shop = Open();
    ASSERT_EQ(Listed(*shop), (std::vector<u32>{9, 0, 2}));
    for (qCUILabel* label : {shop->GetItemNameLabel(), shop->GetDescriptionLabel()})
    {
        ASSERT_NE(label, nullptr);
        EXPECT_NE(dynamic_cast<qCTkTextDrawRectModifier*>(label->m_pTextFilter), nullptr);
        EXPECT_NE(dynamic_cast<qCTkTextPostDrawer*>(label->m_pOverlay), nullptr);
        EXPECT_NE(label->m_pTextFilter, &Scene().GetHud().GetTextModifier()) << "the shop's own pair";
    }
    EXPECT_EQ(shop->GetItemNameLabel()->m_pTextFilter, shop->GetDescriptionLabel()->m_pTextFilter);

    const qSTkBackSelectPrompts& prompts = shop->GetPrompts();
    ASSERT_NE(prompts.m_pSelectButton, nullptr);
    ASSERT_NE(prompts.m_pBackButton, nullptr);
    prompts.m_pSelectButton->Press();
    auto* ask = dynamic_cast<qCTkModalSystemMessageGs*>(shop->GetChild());
    ASSERT_NE(ask, nullptr) << "the focused sprint asks for a confirmation";
    ask->Cancel();
    for (int frame = 0; frame < 200 && shop->GetChild(); ++frame)
        Frames(1);
    ASSERT_EQ(shop->GetChild(), nullptr);
    EXPECT_EQ(Collectibles().GetCurrency(), 40u);

    EXPECT_FALSE(PressSceneAction(m_oGame, Scene(), 29, m_oTime)) << "Cancel is left unconsumed";
    EXPECT_TRUE(shop->IsClosingFadeRunning());
    Frames(25);
    ASSERT_EQ(Shop(), nullptr);

    shop = Open();
    ASSERT_NE(shop->GetPrompts().m_pBackButton, nullptr);
    shop->GetPrompts().m_pBackButton->Press();
    EXPECT_TRUE(shop->IsClosingFadeRunning());
}

TEST(TkCollectibleCurrencies, SpendsNeverGoBelowZeroAndTheOverrideChangesNothing)
{
    qCTkCollectibleSceneContext context;
    context.AddCurrency(25);
    context.AddHardCurrencyPiece(0, 2);
    context.AddHardCurrencyPiece(0, 3);
    context.AddHardCurrencyPiece(5, 1); // no such kind
    EXPECT_EQ(context.GetCollectibleCount(0), 2u);
    EXPECT_EQ(context.GetCollectibleCount(5), 0u);
    EXPECT_EQ(context.GetPieceLevels(0).GetCount(), 2u);
    context.SetDeveloperOverride(true);
    context.SpendCurrency(5);
    context.SpendCollectibles(0, 1);
    EXPECT_EQ(context.GetCurrency(), 1000u);
    EXPECT_EQ(context.GetCollectibleCount(0), 1000u);
    context.SetDeveloperOverride(false);
    EXPECT_EQ(context.GetCurrency(), 25u);
    EXPECT_EQ(context.GetCollectibleCount(0), 2u);
    // A spend above what is held is refused whole.
    context.SpendCurrency(30);
    context.SpendCollectibles(0, 3);
    EXPECT_EQ(context.GetCurrency(), 25u);
    EXPECT_EQ(context.GetCollectibleCount(0), 2u);
    context.SpendCurrency(25);
    context.SpendCollectibles(0, 2);
    EXPECT_EQ(context.GetCurrency(), 0u);
    EXPECT_EQ(context.GetCollectibleCount(0), 0u);
    EXPECT_EQ(context.GetSpent(0), 2u);
}
