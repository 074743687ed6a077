// The shop's model of what is for sale: one record per listed upgrade (also the content of each
// of the five visible slots), the ordered list built from the progression's flags and the upgrade
// descriptions, and the affordability rule. The sprint upgrade, when offered, always comes first;
// the second gliding upgrade is never sold.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

#include <type_traits>

class qCTkProgressionSceneContext;
class qCTkUpgradeItemDesc;
class qCUIGameButton;
class qCUILabel;
class qCUIPicture;
class qCUIWindow;

struct qSTkSkinItem
{
    static constexpr u32 kNoUpgrade = 19;
    static constexpr i32 kNoCost = 5;

    // The list index is left to the caller.
    qSTkSkinItem() = default;

    // The slot's windows (null for list entries and for windows the description lacks).
    qCUIWindow* m_pRoot = nullptr;
    u32 m_uListIndex;
    u32 m_uUpgrade = kNoUpgrade;
    qCUIWindow* m_pEnableRoot = nullptr;
    qCUIWindow* m_pFilledFrame = nullptr;
    qCUIPicture* m_pItemPicture = nullptr;
    qCUIPicture* m_pEmptyItemPicture = nullptr;
    qCUIGameButton* m_pButton = nullptr;
    qCUIPicture* m_pAcquiredMark = nullptr;
    qCUIPicture* m_pNewMark = nullptr;
    qCUIWindow* m_pPrices = nullptr;
    qCUIPicture* m_pAcquiredBackground = nullptr;
    qCUIWindow* m_pSoftPrice = nullptr;
    qCUIWindow* m_pFirstHardPrice = nullptr;
    qCUIWindow* m_pSecondHardPrice = nullptr;
    qCUIPicture* m_apBanners[3] = {};
    qCUIPicture* m_pFirstHardIcon = nullptr;
    qCUIPicture* m_pSecondHardIcon = nullptr;
    qCUILabel* m_pSoftPriceLabel = nullptr;
    qCUILabel* m_pFirstHardPriceLabel = nullptr;
    qCUILabel* m_pSecondHardPriceLabel = nullptr;
    qCUIWindow* m_pEmptyFrame = nullptr;

    bool m_bLocked = true;
    bool m_bAcquired = false;
    bool m_bNew = false;
    bool m_bShown = false;
    bool m_bAffordable = true;
    i32 m_iPrice = 0;
    i32 m_iFirstHardAmount = 0;
    i32 m_iSecondHardAmount = 0;
    // Hard-currency kind 0-4 (a zone's currency) or kNoCost.
    i32 m_iFirstHardKind = kNoCost;
    i32 m_iSecondHardKind = kNoCost;
    qCTString<> m_sName;
    qCTString<> m_sDescription;
};
// Its pointers lead to windows, never into the record.
template <>
struct qSIsRelocatable<qSTkSkinItem> : std::true_type
{
};

// What the player holds: the soft currency and the remaining count (collected minus spent) of
// each zone's hard currency.
struct qSTkShopPurse
{
    static constexpr u32 kHardKinds = 5;
    i32 m_iSoft = 0;
    i32 m_aiHard[kHardKinds] = {};
};

struct qSTkShopItems
{
    static constexpr u32 kSprintUpgrade = 9;
    static constexpr u32 kUnsoldUpgrade = 5;
    static constexpr u32 kUpgradeCount = 19;

    // The price parts the purse cannot pay: bit 0 the soft price, bits 1 and 2 the first and the
    // second hard cost. Only a negative remainder refuses; kinds outside 0-4 cost nothing.
    static u32 GetUnpaidParts(const qSTkSkinItem& item, const qSTkShopPurse& purse);
    static bool IsAffordable(const qSTkSkinItem& item, const qSTkShopPurse& purse)
    {
        return GetUnpaidParts(item, purse) == 0;
    }
    // Appends the entries in list order: the sprint upgrade first when offered (affordable, not
    // evaluated), then every sold upgrade that is acquired or offered, locked when not offered.
    static void BuildItemList(qCTVector<qSTkSkinItem>& list, const qCTkProgressionSceneContext& progression,
                              const qCTkUpgradeItemDesc (&upgrades)[kUpgradeCount], const qSTkShopPurse& purse);
};
