// The shop's item list: the sprint upgrade first, the unsold upgrade never, acquired upgrades no
// longer offered listed as locked, prices and hard costs from the descriptions; and the
// affordability rule, an exact price being affordable.
#include "game/menus/TkShopItems.h"

#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkHudSettings.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TkShopItems, ListOrdersAndFlagsTheOfferedUpgrades)
{
    EnsureMetaStarted();
    qCTkProgressionSceneContext progression;
    for (u32 upgrade : {2u, 5u, 9u, 12u})
        progression.MakeUpgradeAvailable(upgrade);
    progression.SetUpgrade(5, true);
    progression.SetUpgrade(7, true); // acquired, no longer offered
    progression.SetUpgrade(12, true);
    qCTkUpgradeItemDesc upgrades[qSTkShopItems::kUpgradeCount];
    upgrades[2].m_uUpgradeValueA = 40;
    upgrades[2].m_bUpgradeFlagA = true;
    upgrades[2].m_uUpgradeValueB = 3;
    upgrades[2].m_uUpgradeValueD = 1;
    upgrades[2].m_uUpgradeValueC = 8; // no second cost: ignored
    upgrades[12].m_bUpgradeFlagA = upgrades[12].m_bUpgradeFlagB = true;
    upgrades[12].m_uUpgradeValueB = 1;
    upgrades[12].m_uUpgradeValueC = 2;
    upgrades[12].m_uUpgradeValueD = 0;
    upgrades[12].m_uUpgradeValueE = 4;
    upgrades[9].m_uUpgradeValueA = 1000;
    qSTkShopPurse purse;
    purse.m_iSoft = 50;
    purse.m_aiHard[1] = 2;

    qCTVector<qSTkSkinItem> list;
    qSTkShopItems::BuildItemList(list, progression, upgrades, purse);
    struct Expected
    {
        u32 upgrade;
        bool locked, acquired, isNew, affordable;
        i32 price, firstAmount, firstKind, secondAmount, secondKind;
    };
    const std::vector<Expected> expected = {
        {9, false, false, true, true, 1000, 0, 5, 0, 5}, // first, affordability not evaluated
        {2, false, false, true, false, 40, 3, 1, 0, 5},  // one hard coin short
        {7, true, true, true, true, 0, 0, 5, 0, 5}, // new from the start: the shop not seen yet
        {12, false, true, true, false, 0, 1, 0, 2, 4},
    };
    ASSERT_EQ(list.GetCount(), expected.size());
    for (u32 i = 0; i < list.GetCount(); ++i)
    {
        const qSTkSkinItem& item = list[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.upgrade);
        EXPECT_EQ(item.m_uListIndex, i);
        EXPECT_EQ(item.m_uUpgrade, e.upgrade);
        EXPECT_EQ(item.m_bLocked, e.locked);
        EXPECT_EQ(item.m_bAcquired, e.acquired);
        EXPECT_EQ(item.m_bNew, e.isNew);
        EXPECT_EQ(item.m_bAffordable, e.affordable);
        EXPECT_TRUE(item.m_bShown);
        EXPECT_EQ(item.m_iPrice, e.price);
        EXPECT_EQ(item.m_iFirstHardAmount, e.firstAmount);
        EXPECT_EQ(item.m_iFirstHardKind, e.firstKind);
        EXPECT_EQ(item.m_iSecondHardAmount, e.secondAmount);
        EXPECT_EQ(item.m_iSecondHardKind, e.secondKind);
        EXPECT_STREQ(item.m_sName.CStr(), "<local sentence index invalid>");
        EXPECT_EQ(item.m_pRoot, nullptr);
    }
}

TEST(TkShopItems, OnlyANegativeRemainderRefuses)
{
    qSTkShopPurse purse;
    purse.m_iSoft = 30;
    purse.m_aiHard[0] = 2;
    purse.m_aiHard[4] = 1;
    struct Case
    {
        i32 price, firstAmount, firstKind, secondAmount, secondKind;
        bool affordable;
    };
    const Case cases[] = {
        {30, 0, 5, 0, 5, true},   // the exact soft amount
        {31, 0, 5, 0, 5, false},
        {0, 2, 0, 1, 4, true},    // both hard costs exactly
        {0, 3, 0, 0, 5, false},
        {0, 2, 0, 2, 4, false},   // the second cost short
        {0, 99, 5, 99, 5, true},  // no kind: the amounts cost nothing
        {31, 3, 0, 0, 5, false},  // several parts short
    };
    for (const Case& c : cases)
    {
        qSTkSkinItem item;
        item.m_iPrice = c.price;
        item.m_iFirstHardAmount = c.firstAmount;
        item.m_iFirstHardKind = c.firstKind;
        item.m_iSecondHardAmount = c.secondAmount;
        item.m_iSecondHardKind = c.secondKind;
        EXPECT_EQ(qSTkShopItems::IsAffordable(item, purse), c.affordable)
            << c.price << " " << c.firstAmount << "/" << c.firstKind << " " << c.secondAmount << "/" << c.secondKind;
    }
}
