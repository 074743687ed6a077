/*
 * Compares the purse with an item's soft price and two optional hard costs, and turns progression
 * flags and upgrade descriptions into list entries. BuildItemList makes entries through MakeEntry,
 * then stores the purse verdict for those that come from its loop. An entry's list index is the
 * list's count at the time it is made, so the list must come in empty for index and position to
 * agree.
 */
#include "game/menus/TkShopItems.h"

#include "game/menus/TkMenuSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkHudSettings.h"

namespace
{
bool CostPaid(i32 kind, i32 amount, const qSTkShopPurse& purse)
{
    if (kind < 0 || kind >= i32(qSTkShopPurse::kHardKinds))
        return true;
    // Computed in 64 bits so the subtraction cannot overflow. Holding 3 against a cost of 3 leaves
    // 0 and passes; a cost of 4 leaves -1 and fails.
    return i64(purse.m_aiHard[kind]) - amount >= 0;
}

qSTkSkinItem MakeEntry(u32 listIndex, u32 upgrade, const qCTkProgressionSceneContext& progression,
                       const qCTkUpgradeItemDesc& desc)
{
    qSTkSkinItem item;
    item.m_uListIndex = listIndex;
    item.m_uUpgrade = upgrade;
    item.m_iPrice = i32(desc.m_uUpgradeValueA);
    // Without its flag a hard cost keeps the default kind 5, which CostPaid accepts as free.
    if (desc.m_bUpgradeFlagA)
    {
        item.m_iFirstHardAmount = i32(desc.m_uUpgradeValueB);
        item.m_iFirstHardKind = i32(desc.m_uUpgradeValueD);
    }
    if (desc.m_bUpgradeFlagB)
    {
        item.m_iSecondHardAmount = i32(desc.m_uUpgradeValueC);
        item.m_iSecondHardKind = i32(desc.m_uUpgradeValueE);
    }
    item.m_bLocked = !progression.IsUpgradeAvailable(upgrade);
    item.m_bAcquired = progression.IsUpgradeAcquired(upgrade);
    item.m_bNew = progression.IsUpgradeEnabled(upgrade);
    item.m_bShown = true;
    item.m_sName = ShownSentenceText(desc.m_lsUpgradeTextA);
    item.m_sDescription = ShownSentenceText(desc.m_lsUpgradeTextB);
    return item;
}
} // namespace

u32 qSTkShopItems::GetUnpaidParts(const qSTkSkinItem& item, const qSTkShopPurse& purse)
{
    // Every part is checked (each colours its own label in the shop).
    u32 unpaid = i64(purse.m_iSoft) - item.m_iPrice >= 0 ? 0u : 1u;
    // With every part short the result is 1 | 2 | 4 = 7; with just the second hard cost short it
    // is 4.
    unpaid |= CostPaid(item.m_iFirstHardKind, item.m_iFirstHardAmount, purse) ? 0u : 2u;
    unpaid |= CostPaid(item.m_iSecondHardKind, item.m_iSecondHardAmount, purse) ? 0u : 4u;
    return unpaid;
}

void qSTkShopItems::BuildItemList(qCTVector<qSTkSkinItem>& list, const qCTkProgressionSceneContext& progression,
                                  const qCTkUpgradeItemDesc (&upgrades)[kUpgradeCount], const qSTkShopPurse& purse)
{
    if (progression.IsUpgradeAvailable(kSprintUpgrade))
        list.Append(MakeEntry(list.GetCount(), kSprintUpgrade, progression, upgrades[kSprintUpgrade]));
    for (u32 upgrade = 0; upgrade < kUpgradeCount; ++upgrade)
    {
        if (upgrade == kSprintUpgrade || upgrade == kUnsoldUpgrade)
            continue;
        if (!progression.IsUpgradeAcquired(upgrade) && !progression.IsUpgradeAvailable(upgrade))
            continue;
        qSTkSkinItem item = MakeEntry(list.GetCount(), upgrade, progression, upgrades[upgrade]);
        item.m_bAffordable = IsAffordable(item, purse);
        list.Append(item);
    }
}
