/*
 * Runs the shop screen from opening to close: it pauses the scene, builds the item list, binds the
 * level's windows and shows a sliding range of that list in a fixed row of slots. Hovering moves
 * the focus, and pressing either refuses the item or opens a confirmation whose answer spends the
 * currency and starts a timed effect. Update drives the delayed work: refilling slots after a
 * scroll, ending the purchase effect and finishing an animated close. Slots hold copies of list
 * entries beside their window pointers, so a changed list or offset reaches the screen through
 * FillSlots. Contexts, list and windows must be ready, in that order, before the slots are bound.
 */
#include "game/menus/TkShopMenuGs.h"

#include "audio_video/fmod/Event.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkHudSettings.h"
#include "game/screens/TkLoadingScreen.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "game_framework/InputKeyAction.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>
#include <string>

Q_META_CLASS_REGISTER(qCTkShopMenuGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

using namespace qTkMenuUi;

namespace
{
constexpr qCColor kRefusedPrice{0.97f, 0.17f, 0.17f, 1.0f};
constexpr qCColor kPaidPrice{1.0f, 1.0f, 1.0f, 1.0f};
constexpr u32 kConfirmTitle = 128;    // "MenuText_ShopConfirm"
constexpr u32 kConfirmMessage = 129;  // "MenuText_ShopConfirmDesc"
constexpr u32 kBlockedTitle = 134;    // "MenuText_UpgradeBlocked"
constexpr u32 kBlockedMessage = 135;  // "MenuText_UpgradeBlockedDesc"
// The shop keeper's lines 2 and 4 name the purchase and the refusal sounds.
constexpr u32 kPurchaseLine = 1;
constexpr u32 kRefusalLine = 3;

qSResourcePath ShopUiLevel()
{
    return qSResourcePath("Ui"_qs, "Menus\\Shop.level.ot"_qs);
}

// A top window of the description first, then any descendant.
qCUIWindow* ShopFindTop(const qCUIWindow* window, const char* name)
{
    return qTkMenus::FindNamed(window, name);
}

void ShopShowNow(qCUIWindow* window, bool visible)
{
    Show(window, visible, true);
}

void ShopSetLabel(qCUILabel* label, const qCTString<>& text)
{
    if (label)
        label->SetText(text);
}

void ShopSetNumber(qCUILabel* label, i64 value)
{
    ShopSetLabel(label, qCTString<>(std::to_string(value).c_str()));
}

void ShopColour(qCUILabel* label, bool paid)
{
    if (label)
        label->SetTextColor(paid ? kPaidPrice : kRefusedPrice);
}

void ShopAnimate(qCUIWindow* window, const char* name)
{
    if (window)
        window->PlayAnimByName(qCTString<>(name), false);
}

void ShopSetPicture(qCUIPicture* picture, const qCTexturePtr& texture)
{
    if (picture)
        picture->SetTexture(texture);
}

// The data of a list entry, leaving the slot's windows.
void ShopCopyEntry(qSTkSkinItem& slot, const qSTkSkinItem& entry)
{
    // Copied field by field because a list entry's window pointers are null, and assigning the
    // whole record would wipe the slot's bindings.
    slot.m_uListIndex = entry.m_uListIndex;
    slot.m_uUpgrade = entry.m_uUpgrade;
    slot.m_bLocked = entry.m_bLocked;
    slot.m_bAcquired = entry.m_bAcquired;
    slot.m_bNew = entry.m_bNew;
    slot.m_bShown = entry.m_bShown;
    slot.m_bAffordable = entry.m_bAffordable;
    slot.m_iPrice = entry.m_iPrice;
    slot.m_iFirstHardAmount = entry.m_iFirstHardAmount;
    slot.m_iSecondHardAmount = entry.m_iSecondHardAmount;
    slot.m_iFirstHardKind = entry.m_iFirstHardKind;
    slot.m_iSecondHardKind = entry.m_iSecondHardKind;
    slot.m_sName = entry.m_sName;
    slot.m_sDescription = entry.m_sDescription;
}
} // namespace

qCTkShopMenuGs::qCTkShopMenuGs()
{
    // The record's own constructor leaves the list index unset, yet scrolling and the badge update
    // read it even from slots that were never filled.
    for (qSTkSkinItem& slot : m_aSlots)
        slot.m_uListIndex = 0;
    for (qSTkSkinItem& slot : m_aAnimationSlots)
        slot.m_uListIndex = 0;
}

qCTkShopMenuGs::~qCTkShopMenuGs()
{
    // After a normal Leave the button pointers and the sound are already null, so this cleanup
    // matters when the menu is destroyed without leaving.
    Disconnect();
    delete m_pShopSound;
}

qSTkShopPurse qCTkShopMenuGs::GetPurse() const
{
    qSTkShopPurse purse;
    if (!m_pCollectibles)
        return purse;
    // Counts are unsigned and the purse is signed. A count of 3,000,000,000 is capped at
    // 2,147,483,647 instead of turning negative, which would make the price checks refuse it. With
    // no collectibles context the purse stays at zero.
    purse.m_iSoft = i32(std::min<u32>(m_pCollectibles->GetCurrency(), 0x7FFFFFFFu));
    for (u32 kind = 0; kind < qSTkShopPurse::kHardKinds; ++kind)
        purse.m_aiHard[kind] = i32(std::min<u32>(m_pCollectibles->GetCollectibleCount(kind), 0x7FFFFFFFu));
    return purse;
}

void qCTkShopMenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    if (!m_pScene && root)
        m_pScene = &root->GetScene();
    if (m_pScene)
        m_oHolder.Load(m_pScene, ShopUiLevel(), qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                       qCTkRootGs::GetLayerRect());
    qCTkStateMenu::Enter(time);
    m_bResult = false;
    if (m_pScene)
    {
        // The flag just avoids pausing a scene twice; Leave does not consult it.
        m_bWasPaused = m_pScene->IsPaused();
        if (!m_bWasPaused)
            m_pScene->SetPaused(true);
        m_pProgression = m_pScene->GetProgressionSceneContext();
        m_pCollectibles = m_pScene->GetCollectibleSceneContext();
        m_pWorldState = m_pScene->GetWorldStateSceneContext();
        m_pRootSettings = m_pScene->GetRootSettings();
    }
    if (m_pWorldState)
        m_pWorldState->SetFlag(kShopFlag, true);
    // The list comes first because the arrows are bound with its size and the slots are filled
    // from it. It needs the progression context and root settings fetched above, and stays empty
    // without them.
    BuildItemList();
    BindWindows();
    qCUIWindow* window = m_oHolder.GetWindow();
    m_oArrows.BindWithCount(ShopFindTop(window, "CENTER_ARROW_FRAME"), i32(m_vItems.GetCount()));
    if (m_oArrows.m_pLeftButton)
        m_oArrows.m_pLeftButton->m_dActivated.ConnectMember<&qCTkShopMenuGs::OnArrowLeft>(this);
    if (m_oArrows.m_pRightButton)
        m_oArrows.m_pRightButton->m_dActivated.ConnectMember<&qCTkShopMenuGs::OnArrowRight>(this);
    // Comes after the arrows are bound, because it ends by selecting slot 0, and that selection
    // updates them.
    BindSlotButtons();
    m_oPrompts.Init(window);
    m_oPrompts.ConnectSelect(m_pTopPanel);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.ConnectMember<&qCTkShopMenuGs::OnBackPressed>(this);
    RefreshCurrencyLabels();
    if (m_bShowMainBackground)
        qTkMenus::ShowLevelBackground(GetGame(), ShopFindTop(window, "MAIN_BG"));
    // The frame is hidden first so that the following show starts from a hidden state.
    ShopShowNow(m_pCenterFrame, false);
    Show(m_pCenterFrame, true, false);
    // Reads the list indices of the first and last slot, so it has to follow the filling done in
    // BindSlotButtons.
    UpdateNewBadges();
    // The menu owns this object: Leave deletes it, or the destructor if Leave did not run.
    m_pShopSound = new qCFModEvent();
    m_pShopSound->m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    m_pShopSound->Load();
    qTkMenuMusic::StartPauseMusic(m_pScene);
    AttachTextModifiers();
    // Both results start at false so that an outcome from an earlier visit is not taken for one
    // from this visit.
    SetBuyValue(kBuySucceedValue, false);
    SetBuyValue(kBuyFailedValue, false);
    qLogInfo("Shop: opened with %u items, soft currency %d", m_vItems.GetCount(), GetPurse().m_iSoft);
}

void qCTkShopMenuGs::Leave(const qSTime& time)
{
    // Must run while the slots still hold their button pointers; once they are reset below, the
    // handlers could no longer be removed.
    Disconnect();
    qCTkStateMenu::Leave(time);
    if (m_pWorldState)
        m_pWorldState->SetFlag(kShopFlag, false);
    // Unpaused even when the scene was paused before the shop opened.
    if (m_pScene)
        m_pScene->SetPaused(false);
    // Unloaded and released before deletion, then nulled, so the destructor's delete does nothing
    // and PlayShopSound returns early.
    if (m_pShopSound)
    {
        m_pShopSound->Unload();
        m_pShopSound->m_rProject.Release();
        delete m_pShopSound;
        m_pShopSound = nullptr;
    }
    StopPauseMusic(m_pScene);
    if (m_pScene)
        m_pScene->RequestSave(qCTkGameScene::SaveExitShop);
    if (m_pProgression)
        m_pProgression->ClearNewUpgrades();
    // Drops the window pointers of the level being left. The temporary is value-initialised, so
    // the list index, which has no default of its own, becomes 0 as well.
    for (qSTkSkinItem& slot : m_aSlots)
        slot = qSTkSkinItem();
    m_aAnimationSlots[0] = m_aAnimationSlots[1] = qSTkSkinItem();
    m_pBoughtSlot = nullptr;
    m_pCenterFrame = m_pBottomPanel = nullptr;
    m_pTopPanel = nullptr;
    qLogInfo("Shop: closed");
}

// Undoes the connections made in Enter and BindSlotButtons. It is reached from both Leave and the
// destructor, so it tests each button for null and clears the arrow, prompt and label pointers as
// it goes, leaving a second run little to do.
void qCTkShopMenuGs::Disconnect()
{
    for (qSTkSkinItem& slot : m_aSlots)
        if (slot.m_pButton)
        {
            slot.m_pButton->m_dHovered.RemoveMember<&qCTkShopMenuGs::OnSlotHovered>(this);
            slot.m_pButton->m_dActivated.RemoveMember<&qCTkShopMenuGs::OnSlotActivated>(this);
        }
    if (m_oArrows.m_pLeftButton)
        m_oArrows.m_pLeftButton->m_dActivated.RemoveMember<&qCTkShopMenuGs::OnArrowLeft>(this);
    if (m_oArrows.m_pRightButton)
        m_oArrows.m_pRightButton->m_dActivated.RemoveMember<&qCTkShopMenuGs::OnArrowRight>(this);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.RemoveMember<&qCTkShopMenuGs::OnBackPressed>(this);
    // Replaced after its handlers are removed, since the pair holds the pointers needed to remove
    // them.
    m_oArrows = qSTkArrowPair();
    m_oPrompts.Disconnect();
    m_oPrompts.m_pBackButton = nullptr;
    DetachTextModifiers();
}

void qCTkShopMenuGs::AttachTextModifiers()
{
    if (m_pScene)
        m_pScene->GetHud().LendTextDrawing(m_oTextModifier, m_oTextPostDrawer);
    // The two labels now point at members of this menu, so DetachTextModifiers has to run before
    // the menu is destroyed.
    for (qCUILabel* label : {m_pItemName, m_pDescription})
        if (label)
        {
            label->m_pTextFilter = &m_oTextModifier;
            label->m_pOverlay = &m_oTextPostDrawer;
        }
}

void qCTkShopMenuGs::DetachTextModifiers()
{
    // A label is cleared only while it still uses this menu's filter, so one set by someone else
    // since then stays in place.
    for (qCUILabel* label : {m_pItemName, m_pDescription})
        if (label && label->m_pTextFilter == &m_oTextModifier)
        {
            label->m_pTextFilter = nullptr;
            label->m_pOverlay = nullptr;
        }
    m_pItemName = m_pDescription = nullptr;
    m_oTextPostDrawer.SetDisplays(nullptr, nullptr);
    m_oTextModifier.ClearIcons();
}

// ------------------------------------------------------------------------------ list and slots

void qCTkShopMenuGs::BuildItemList()
{
    // Entry indices are taken from the list's count while it is built, so the old entries have to
    // go first for numbering to restart at 0. If a context is missing the list stays empty and no
    // slot gets bound to an item.
    m_vItems.Clear();
    if (!m_pProgression || !m_pRootSettings)
        return;
    qSTkShopItems::BuildItemList(m_vItems, *m_pProgression, m_pRootSettings->m_aUpgrades, GetPurse());
}

// Resolves a slot's windows from its root, its filled frame and its empty frame. FillSlots and
// RefreshSlotLook later write to these pointers without searching again, except for windows such
// as CANT_BUY and SPRINT that are looked up when needed.
void qCTkShopMenuGs::BindSlot(qSTkSkinItem& slot, qCUIWindow* root, qCUIWindow* filled, qCUIWindow* empty)
{
    slot.m_pRoot = slot.m_pEnableRoot = root;
    slot.m_pFilledFrame = filled;
    slot.m_pEmptyFrame = empty;
    slot.m_pItemPicture = FindOf<qCUIPicture>(filled, "ITEM");
    slot.m_pEmptyItemPicture = FindOf<qCUIPicture>(empty, "ITEM");
    slot.m_pButton = FindOf<qCUIGameButton>(root, "BUTTON");
    slot.m_pAcquiredMark = FindOf<qCUIPicture>(filled, "GETTED");
    slot.m_pNewMark = FindOf<qCUIPicture>(filled, "NEW");
    slot.m_pPrices = qTkMenus::FindNamed(filled, "PRICES");
    slot.m_pAcquiredBackground = FindOf<qCUIPicture>(filled, "BG_GETTED");
    slot.m_pSoftPrice = qTkMenus::FindNamed(slot.m_pPrices, "SOFT_CURRENCY");
    // Here the suffixes 1 and 2 mean the first and second cost of the item, not a currency kind.
    // The kind comes from the entry and picks the icon.
    slot.m_pFirstHardPrice = qTkMenus::FindNamed(slot.m_pPrices, "HARD_CURRENCY_1");
    slot.m_pSecondHardPrice = qTkMenus::FindNamed(slot.m_pPrices, "HARD_CURRENCY_2");
    static const char* const kBanners[3] = {"BANNER_0", "BANNER_1", "BANNER_2"};
    for (u32 i = 0; i < 3; ++i)
        slot.m_apBanners[i] = FindOf<qCUIPicture>(slot.m_pPrices, kBanners[i]);
    // ICON and LABEL occur under more than one price window, so each is searched inside its own
    // parent; a search from the filled frame could not tell them apart.
    slot.m_pFirstHardIcon = FindOf<qCUIPicture>(slot.m_pFirstHardPrice, "ICON");
    slot.m_pSecondHardIcon = FindOf<qCUIPicture>(slot.m_pSecondHardPrice, "ICON");
    slot.m_pSoftPriceLabel = FindOf<qCUILabel>(slot.m_pSoftPrice, "LABEL");
    slot.m_pFirstHardPriceLabel = FindOf<qCUILabel>(slot.m_pFirstHardPrice, "LABEL");
    slot.m_pSecondHardPriceLabel = FindOf<qCUILabel>(slot.m_pSecondHardPrice, "LABEL");
    slot.m_iPrice = slot.m_iFirstHardAmount = slot.m_iSecondHardAmount = 0;
}

void qCTkShopMenuGs::BindWindows()
{
    qCUIWindow* window = m_oHolder.GetWindow();
    m_pCenterFrame = ShopFindTop(window, "CENTER_FRAME");
    m_pTopPanel = FindOf<qCUINavigableZone>(m_pCenterFrame, "TOP_PANEL");
    m_pBottomPanel = qTkMenus::FindNamed(m_pCenterFrame, "BOTTOM_PANEL");
    qCUIWindow* gold = ShopFindTop(window, "GOLD_FRAME");
    m_pSoftLabel = FindOf<qCUILabel>(qTkMenus::FindNamed(gold, "SOFT_CURRENCY"), "LABEL");
    // In the gold frame the number in the name is the currency kind, 0 to 4, the same index as in
    // the purse.
    for (u32 k = 0; k < qSTkShopPurse::kHardKinds; ++k)
    {
        const std::string name = "HARD_CURRENCY_" + std::to_string(k);
        m_apHardLabels[k] = FindOf<qCUILabel>(qTkMenus::FindNamed(gold, name.c_str()), "LABEL");
    }
    for (u32 i = 0; i < kSlotCount; ++i)
    {
        const std::string name = "SHOP_ITEM_" + std::to_string(i);
        qCUIWindow* root = qTkMenus::FindNamed(m_pTopPanel, name.c_str());
        BindSlot(m_aSlots[i], root, qTkMenus::FindNamed(root, "FILLED_FRAME"), qTkMenus::FindNamed(root, "EMPTY_FRAME"));
    }
    static const char* const kHelpers[2] = {"ANIMATION_HELP_SHOP_LEFT", "ANIMATION_HELP_SHOP_RIGHT"};
    for (u32 i = 0; i < 2; ++i)
    {
        qCUIWindow* root = qTkMenus::FindNamed(m_pTopPanel, kHelpers[i]);
        BindSlot(m_aAnimationSlots[i], root, qTkMenus::FindNamed(root, "FILLED_FRAME"),
                 qTkMenus::FindNamed(root, "EMPTY_FRAME"));
    }
    m_pItemName = FindOf<qCUILabel>(m_pBottomPanel, "ITEM_NAME");
    m_pDescription = FindOf<qCUILabel>(qTkMenus::FindNamed(m_pBottomPanel, "BG_DESCRIPTION"), "LABEL");
    m_pDetailPicture = FindOf<qCUIPicture>(m_pBottomPanel, "ITEM");
    // Index 0 is the left badge and 1 the right one, the order UpdateNewBadges relies on.
    m_apNewBadges[0] = FindOf<qCUIPicture>(ShopFindTop(window, "LEFT"), "NEW");
    m_apNewBadges[1] = FindOf<qCUIPicture>(ShopFindTop(window, "RIGHT"), "NEW");
}

void qCTkShopMenuGs::BindSlotButtons()
{
    // A list shorter than the row leaves the remaining slots without handlers: with 3 items only
    // slots 0 to 2 are bound.
    const u32 shown = std::min<u32>(m_vItems.GetCount(), kSlotCount);
    for (u32 i = 0; i < shown; ++i)
    {
        qSTkSkinItem& slot = m_aSlots[i];
        const bool sold = m_vItems[i].m_uUpgrade < qSTkSkinItem::kNoUpgrade;
        if (slot.m_pEnableRoot)
            slot.m_pEnableRoot->SetEnabled(sold);
        if (!slot.m_pButton)
            continue;
        if (sold)
        {
            slot.m_pButton->m_dActivated.ConnectMember<&qCTkShopMenuGs::OnSlotActivated>(this);
            slot.m_pButton->m_dHovered.ConnectMember<&qCTkShopMenuGs::OnSlotHovered>(this);
            slot.m_pButton->Enable();
            // The button carries its slot index, not a list index, and OnSlotHovered reads it
            // back. It stays valid when the list scrolls, because the buttons do not move.
            slot.m_pButton->SetUserValue(i);
        }
        else
            slot.m_pButton->Disable();
    }
    // Slot 0 with entry 0 is the starting focus, and it is selected directly below. FocusSlot
    // would return early here, since the focused list index would already equal that of the slot.
    m_uFocusedSlot = 0;
    m_uFocusedListIndex = 0;
    FillSlots(0);
    if (m_pTopPanel)
    {
        // The panel collects its navigables again, the slot roots left to right: an empty panel
        // would leave the keys nothing to move along.
        m_pTopPanel->ClearNavigables();
        for (qSTkSkinItem& slot : m_aSlots)
            if (auto* navigable = dynamic_cast<qCUINavigable*>(slot.m_pRoot))
                m_pTopPanel->AddNavigable(navigable);
        m_pTopPanel->BuildRow();
        if (!m_pTopPanel->GetNavigables().IsEmpty())
            m_pTopPanel->FocusFirst(dynamic_cast<qCUINavigable*>(m_aSlots[0].m_pRoot));
    }
    SelectSlot(0, true);
}

// Puts list entries offset, offset + 1 and so on into slots 0, 1 and so on. With 8 items and five
// slots, offset 3 shows entries 3 to 7. It stops at the end of the list, leaving later slots as
// they were.
void qCTkShopMenuGs::FillSlots(u32 offset)
{
    const u32 shown = std::min<u32>(m_vItems.GetCount(), kSlotCount);
    for (u32 i = 0; i < shown && offset + i < m_vItems.GetCount(); ++i)
    {
        qSTkSkinItem& slot = m_aSlots[i];
        const qSTkSkinItem& entry = m_vItems[offset + i];
        slot.m_uListIndex = entry.m_uListIndex;
        slot.m_uUpgrade = entry.m_uUpgrade;
        // A locked entry hands over just its list index and upgrade number here. Its price labels
        // are not rewritten, as the empty frame is shown in place of the filled one.
        if (entry.m_bLocked)
            slot.m_bLocked = true;
        else
        {
            ShopCopyEntry(slot, entry);
            ShopSetNumber(slot.m_pSoftPriceLabel, slot.m_iPrice);
            ShopSetNumber(slot.m_pFirstHardPriceLabel, slot.m_iFirstHardAmount);
            ShopSetNumber(slot.m_pSecondHardPriceLabel, slot.m_iSecondHardAmount);
            const bool first = slot.m_iFirstHardKind != qSTkSkinItem::kNoCost;
            const bool second = slot.m_iSecondHardKind != qSTkSkinItem::kNoCost;
            // The banner follows the highest cost present: soft price alone gives 0, a first hard
            // cost 1, a second hard cost 2.
            const u32 banner = second ? 2u : first ? 1u : 0u;
            for (u32 b = 0; b < 3; ++b)
                ShopShowNow(slot.m_apBanners[b], b == banner);
            // The first hard row also appears when an item has only a second hard cost. Its kind
            // is then 5, which fails the icon's range test, so it gets an empty texture.
            ShopShowNow(slot.m_pFirstHardPrice, first || second);
            ShopShowNow(slot.m_pSecondHardPrice, second);
            // Kind k takes its picture from level k * 3, so kinds 0 to 4 read levels 0, 3, 6, 9
            // and 12. The range test keeps kNoCost from being used as an index.
            const auto icon = [this](i32 kind) {
                return m_pRootSettings && kind >= 0 && kind < i32(qSTkShopPurse::kHardKinds)
                           ? m_pRootSettings->GetLevel(u32(kind) * 3).m_pHardCurrencyPicture
                           : qCTexturePtr();
            };
            if (first || second)
                ShopSetPicture(slot.m_pFirstHardIcon, icon(slot.m_iFirstHardKind));
            if (second)
                ShopSetPicture(slot.m_pSecondHardIcon, icon(slot.m_iSecondHardKind));
            slot.m_sName = entry.m_sName;
            slot.m_sDescription = entry.m_sDescription;
            slot.m_bLocked = false;
        }
        Show(slot.m_pEmptyFrame, slot.m_bLocked, false);
        Show(slot.m_pFilledFrame, !slot.m_bLocked, false);
        // Follows the copy because it reads the slot's prices, and precedes the look because the
        // SPRINT window depends on the affordable flag set here.
        UpdateAffordability(slot);
        RefreshSlotLook(slot);
    }
}

void qCTkShopMenuGs::UpdateAffordability(qSTkSkinItem& item)
{
    // The purse is read anew on each call, so the verdict follows spending since the list was
    // built. Unpaid parts 5, for example, colour the soft and second hard prices as refused and
    // leave the first as paid.
    const u32 unpaid = qSTkShopItems::GetUnpaidParts(item, GetPurse());
    item.m_bAffordable = unpaid == 0;
    ShopColour(item.m_pSoftPriceLabel, !(unpaid & 1u));
    ShopColour(item.m_pFirstHardPriceLabel, !(unpaid & 2u));
    ShopColour(item.m_pSecondHardPriceLabel, !(unpaid & 4u));
    if (!item.m_pFilledFrame)
        return;
    // An acquired item does not show the can't-buy window even if its price is now out of reach;
    // its picture is dimmed instead.
    ShopShowNow(qTkMenus::FindNamed(item.m_pFilledFrame, "CANT_BUY"), !item.m_bAffordable && !item.m_bAcquired);
    if (item.m_pItemPicture)
        item.m_pItemPicture->SetOpacity(item.m_bAcquired ? 0.2f : 1.0f);
}

// Chooses between the acquired look (mark, own background, picture A) and the for-sale look
// (prices, picture B). It reads just the slot's flags, so callers have to update those first.
void qCTkShopMenuGs::RefreshSlotLook(qSTkSkinItem& slot)
{
    const qCTkUpgradeItemDesc* desc =
        m_pRootSettings && slot.m_uUpgrade < qSTkShopItems::kUpgradeCount ? &m_pRootSettings->m_aUpgrades[slot.m_uUpgrade]
                                                                            : nullptr;
    qCUIWindow* sprint = qTkMenus::FindNamed(slot.m_pFilledFrame, "SPRINT");
    const bool acquiredLook = slot.m_bShown && slot.m_bAcquired;
    ShopShowNow(slot.m_pAcquiredMark, acquiredLook);
    ShopShowNow(slot.m_pPrices, !acquiredLook);
    ShopShowNow(slot.m_pAcquiredBackground, acquiredLook);
    if (desc)
        ShopSetPicture(slot.m_pItemPicture, acquiredLook ? desc->m_pUpgradePictureA : desc->m_pUpgradePictureB);
    if (acquiredLook && slot.m_uUpgrade == qSTkShopItems::kSprintUpgrade)
        ShopShowNow(sprint, false);
    else if (!acquiredLook)
        ShopShowNow(sprint, slot.m_uUpgrade == qSTkShopItems::kSprintUpgrade && slot.m_bAffordable);
    ShopShowNow(slot.m_pNewMark, slot.m_bNew);
}

void qCTkShopMenuGs::SelectSlot(u32 index, bool focused)
{
    if (index >= kSlotCount)
        return;
    qSTkSkinItem& slot = m_aSlots[index];
    // A slot without an upgrade, or whose index is past the end of the list, cannot be selected;
    // without this test the lookup below could read outside the list.
    if (slot.m_uUpgrade >= qSTkSkinItem::kNoUpgrade || slot.m_uListIndex >= m_vItems.GetCount())
        return;
    const qSTkSkinItem& entry = m_vItems[slot.m_uListIndex];
    const qCTkUpgradeItemDesc* desc =
        m_pRootSettings && slot.m_uUpgrade < qSTkShopItems::kUpgradeCount ? &m_pRootSettings->m_aUpgrades[slot.m_uUpgrade]
                                                                            : nullptr;
    const char* animation = focused ? "ScaleUp" : "ScaleDown";
    if (focused)
    {
        if (slot.m_bLocked)
        {
            // A locked upgrade shows the generic blocked texts instead of its own name and
            // description, though its picture still appears in the detail panel.
            ShopSetLabel(m_pItemName, UiText(GetGame(), kBlockedTitle, "MenuText_UpgradeBlocked"));
            ShopSetLabel(m_pDescription, UiText(GetGame(), kBlockedMessage, "MenuText_UpgradeBlockedDesc"));
            if (desc)
                ShopSetPicture(m_pDetailPicture, desc->m_pUpgradePictureB);
        }
        else
        {
            ShopShowNow(m_pItemName, true);
            ShopShowNow(m_pDescription, true);
            ShopShowNow(m_pDetailPicture, true);
            ShopSetLabel(m_pItemName, entry.m_sName);
            ShopSetLabel(m_pDescription, entry.m_sDescription);
            if (desc)
                ShopSetPicture(m_pDetailPicture, slot.m_bAcquired ? desc->m_pUpgradePictureA : desc->m_pUpgradePictureB);
            qLogInfo("Shop: upgrade %u shows \"%s\": %s", slot.m_uUpgrade, entry.m_sName.CStr(), entry.m_sDescription.CStr());
        }
        // The arrows take the position in the whole list, not in the row: slot 2 at offset 3
        // reports 5.
        m_oArrows.Update(entry.m_uListIndex);
        qTkMenus::PlayUiEffect(0);
    }
    // Both frames are animated because the locked flag decides which one is visible, so the scale
    // stays right if the slot later switches frames.
    ShopAnimate(slot.m_pEmptyFrame, animation);
    ShopAnimate(slot.m_pFilledFrame, animation);
    RefreshSlotLook(slot);
}

// Writes the new list index and upgrade into the slots at once, since focus handling reads them
// straight away, and leaves texts, prices and pictures to the next Update through the dirty flag.
// With 8 items and offset 3 the slots get 3, 4, 5, 6 and 7; the modulo keeps indices inside the
// list.
void qCTkShopMenuGs::SetOffset(u32 offset)
{
    const u32 count = m_vItems.GetCount();
    for (u32 i = 0; count && i < kSlotCount; ++i)
    {
        m_aSlots[i].m_uListIndex = (offset + i) % count;
        m_aSlots[i].m_uUpgrade = m_vItems[m_aSlots[i].m_uListIndex].m_uUpgrade;
    }
    m_bSlotsDirty = true;
    m_uOffset = offset;
}

// Animates a scroll by one entry. The first helper plays the item that leaves the row, the slot on
// the incoming edge expands into view, and the others slide along. When scrolling right the edge
// is the last slot, otherwise slot 0.
void qCTkShopMenuGs::SlideSlots(bool right)
{
    qSTkSkinItem& helper = m_aAnimationSlots[0];
    ShopShowNow(helper.m_pRoot, true);
    ShopShowNow(helper.m_pEmptyFrame, helper.m_bLocked);
    ShopShowNow(helper.m_pFilledFrame, !helper.m_bLocked);
    ShopAnimate(helper.m_pRoot, right ? "ReduceSizeHideLeft" : "ReduceSizeHideRight");
    const u32 edge = right ? kSlotCount - 1 : 0;
    for (u32 i = 0; i < kSlotCount; ++i)
        ShopAnimate(m_aSlots[i].m_pRoot, i == edge ? (right ? "ExpandSizeShowRight" : "ExpandSizeShowLeft")
                                               : (right ? "HorizontalSlideFromRight" : "HorizontalSlideFromLeft"));
}

// Moves the focus inside the row while it can. The list itself scrolls only when the last slot is
// focused and an entry follows. With 8 items and entry 4 focused in slot 4, the offset goes from 0
// to 1 and slot 4 then holds entry 5. Returns whether anything moved.
bool qCTkShopMenuGs::ScrollRight()
{
    if (m_pTopPanel && m_pTopPanel->CanMoveRight())
    {
        m_pTopPanel->MoveRight();
        return true;
    }
    if (m_vItems.IsEmpty() || m_uFocusedListIndex + 1 >= m_vItems.GetCount() || m_uFocusedSlot != kSlotCount - 1)
        return false;
    SlideSlots(true);
    SetOffset(m_aSlots[0].m_uListIndex + 1);
    if (auto* navigable = dynamic_cast<qCUINavigable*>(m_aSlots[m_uFocusedSlot].m_pRoot))
    {
        // Focus stays on the same window although its entry has changed, so it is announced as
        // lost and regained to make listeners treat it as a new focus.
        navigable->NotifyFocusChanged(false, true);
        navigable->NotifyFocusChanged(true, true);
    }
    return true;
}

bool qCTkShopMenuGs::ScrollLeft()
{
    if (m_pTopPanel && m_pTopPanel->CanMoveLeft())
    {
        m_pTopPanel->MoveLeft();
        return true;
    }
    // Mirrors ScrollRight at slot 0. The test on the slot's own list index also protects the
    // unsigned subtraction below, where 0 - 1 would wrap to a huge offset.
    if (m_vItems.IsEmpty() || m_uFocusedListIndex == 0 || m_uFocusedSlot != 0 || m_aSlots[0].m_uListIndex == 0)
        return false;
    SlideSlots(false);
    SetOffset(m_aSlots[0].m_uListIndex - 1);
    if (auto* navigable = dynamic_cast<qCUINavigable*>(m_aSlots[m_uFocusedSlot].m_pRoot))
    {
        navigable->NotifyFocusChanged(false, true);
        navigable->NotifyFocusChanged(true, true);
    }
    return true;
}

void qCTkShopMenuGs::UpdateNewBadges()
{
    const u32 first = m_aSlots[0].m_uListIndex;
    const u32 last = m_aSlots[kSlotCount - 1].m_uListIndex;
    bool before = false;
    bool after = false;
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
    {
        // Only entries outside the visible range count. With entries 2 to 6 on screen, a new entry
        // 1 lights the left badge and a new entry 7 the right one.
        before = before || (i < first && m_vItems[i].m_bNew);
        after = after || (i > last && m_vItems[i].m_bNew);
    }
    ShopShowNow(m_apNewBadges[0], before);
    ShopShowNow(m_apNewBadges[1], after);
}

// ------------------------------------------------------------------------------------ buying

void qCTkShopMenuGs::OnSlotHovered(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && event.m_pButton)
        FocusSlot(u32(event.m_pButton->GetUserValue()));
}

void qCTkShopMenuGs::OnSlotActivated(const qCUIGameButton::SEvent&)
{
    // The event's button is ignored: the press applies to the slot that FocusSlot recorded last.
    if (IsActive())
        PressSlot();
}

void qCTkShopMenuGs::FocusSlot(u32 index)
{
    if (index >= kSlotCount)
        return;
    // Recorded before the early return below, so a press reaches this slot even when its entry
    // already has the focus.
    m_uPressedSlot = index;
    const qSTkSkinItem& pressed = m_aSlots[index];
    // List indices are compared, not slot indices: after a scroll the same slot holds another
    // entry and must be selected again.
    if (pressed.m_uListIndex == m_uFocusedListIndex)
        return;
    qSTkSkinItem& previous = m_aSlots[m_uFocusedSlot];
    // After a scroll the previous slot can be the same one; it is then scaled down here and up
    // again by SelectSlot.
    if (previous.m_uUpgrade < qSTkSkinItem::kNoUpgrade)
    {
        ShopAnimate(previous.m_pEmptyFrame, "ScaleDown");
        ShopAnimate(previous.m_pFilledFrame, "ScaleDown");
        RefreshSlotLook(previous);
    }
    SelectSlot(index, true);
    m_uFocusedSlot = index;
    m_uFocusedListIndex = pressed.m_uListIndex;
}

void qCTkShopMenuGs::PressSlot()
{
    qSTkSkinItem& slot = m_aSlots[m_uPressedSlot];
    // Locked or empty slots ignore the press without a sound or a failed result.
    if (slot.m_bLocked || slot.m_uUpgrade >= qSTkSkinItem::kNoUpgrade)
        return;
    // Kept because the answer and the end of the effect arrive in later calls, which find the slot
    // through this pointer.
    m_pBoughtSlot = &slot;
    // Checked again at the moment of pressing, so the decision rests on the current purse and not
    // on the flag copied from the list.
    UpdateAffordability(slot);
    if (!slot.m_bAffordable || slot.m_bAcquired)
    {
        ShopAnimate(slot.m_pRoot, "ErrorShop");
        qTkMenus::PlayUiEffect(9);
        if (m_pRootSettings)
            PlayShopSound(m_pRootSettings->m_aShopLines[kRefusalLine].m_sId);
        SetBuyValue(kBuyFailedValue, true);
        qLogInfo("Shop: upgrade %u refused (%s)", slot.m_uUpgrade, slot.m_bAcquired ? "already acquired" : "not affordable");
        return;
    }
    auto* message = new qCTkModalSystemMessageGs();
    message->SetTexts(UiText(GetGame(), kConfirmTitle, "MenuText_ShopConfirm"),
                      UiText(GetGame(), kConfirmMessage, "MenuText_ShopConfirmDesc"), qCModalSystemMessageGs::Kind_Navigable);
    message->m_bMainBackground = false;
    message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&qCTkShopMenuGs::OnBuyAnswer>(this);
    PushChild(message);
    // The other slots stop reacting while the question is open. After a no, OnBuyAnswer enables
    // them again; after a yes they wait for FinishPurchase.
    SetSlotsEnabled(false, &slot);
    qLogInfo("Shop: upgrade %u asks for a confirmation", slot.m_uUpgrade);
}

void qCTkShopMenuGs::SetSlotsEnabled(bool enabled, const qSTkSkinItem* except)
{
    // Slots that hold no upgrade are skipped, so a general re-enable does not switch on empty
    // ones.
    for (qSTkSkinItem& slot : m_aSlots)
        if (&slot != except && slot.m_pButton && slot.m_uUpgrade < qSTkSkinItem::kNoUpgrade)
            enabled ? slot.m_pButton->Enable() : slot.m_pButton->Disable();
}

void qCTkShopMenuGs::OnBuyAnswer(qCModalSystemMessageGs*, bool yes)
{
    qSTkSkinItem* slot = m_pBoughtSlot;
    if (!yes || !slot)
    {
        SetSlotsEnabled(true, nullptr);
        return;
    }
    if (m_pCollectibles)
    {
        // Amounts are clamped at 0 before the conversion to unsigned; a price of -1 would
        // otherwise become 4294967295.
        m_pCollectibles->SpendCurrency(u32(std::max(0, slot->m_iPrice)));
        if (slot->m_iFirstHardKind != qSTkSkinItem::kNoCost)
            m_pCollectibles->SpendCollectibles(u32(slot->m_iFirstHardKind), u32(std::max(0, slot->m_iFirstHardAmount)));
        if (slot->m_iSecondHardKind != qSTkSkinItem::kNoCost)
            m_pCollectibles->SpendCollectibles(u32(slot->m_iSecondHardKind), u32(std::max(0, slot->m_iSecondHardAmount)));
    }
    RefreshCurrencyLabels();
    // Picks the effect by the same rule as the banner: 3 with a second hard cost, 2 with a first
    // one only, 1 with the soft price alone.
    const char* fx = slot->m_iSecondHardKind != qSTkSkinItem::kNoCost  ? "ANIM_FX_3"
                     : slot->m_iFirstHardKind != qSTkSkinItem::kNoCost ? "ANIM_FX_2"
                                                                       : "ANIM_FX_1";
    Show(qTkMenus::FindNamed(slot->m_pFilledFrame, fx), true, false);
    m_bPurchaseEffect = true;
    // From here Update counts down and calls FinishPurchase near the end; until then the slots
    // stay disabled and scrolling is held back.
    m_fPurchaseTimer = kPurchaseTime;
    // Set in both the slot and its list entry, so a further press is refused and a refill before
    // the list is rebuilt still shows the item as acquired.
    slot->m_bAcquired = true;
    if (slot->m_uListIndex < m_vItems.GetCount())
        m_vItems[slot->m_uListIndex].m_bAcquired = true;
    if (m_pProgression)
        m_pProgression->SetUpgrade(slot->m_uUpgrade, true);
    SetBuyValue(kBuySucceedValue, true);
    qTkMenus::PlayUiEffect(8);
    qLogInfo("Shop: upgrade %u bought, soft currency %d left", slot->m_uUpgrade, GetPurse().m_iSoft);
}

void qCTkShopMenuGs::FinishPurchase()
{
    qSTkSkinItem* slot = m_pBoughtSlot;
    const u32 before = m_vItems.GetCount();
    if (slot)
        ShopAnimate(slot->m_pRoot, "Bouncy");
    // Rebuilt because the purchase may have made further upgrades available, and because the
    // remaining entries must be judged against the smaller purse.
    BuildItemList();
    if (m_vItems.GetCount() > before)
    {
        m_oArrows.BindWithCount(ShopFindTop(m_oHolder.GetWindow(), "CENTER_ARROW_FRAME"), i32(m_vItems.GetCount()));
        if (slot)
            m_oArrows.Update(slot->m_uListIndex);
    }
    // Refills from the entry now in slot 0, so the row keeps its scroll position while prices and
    // looks are brought up to date.
    FillSlots(m_aSlots[0].m_uListIndex);
    // Ends the countdown in Update, which would otherwise call this function again on the next
    // frame, and lets the scroll keys work again.
    m_bPurchaseEffect = false;
    if (m_pRootSettings)
        PlayShopSound(m_pRootSettings->m_aShopLines[kPurchaseLine].m_sId);
    SetSlotsEnabled(true, nullptr);
}

void qCTkShopMenuGs::Back()
{
    // With an animated close the frame fades while the timer runs, and Update does the actual
    // closing; otherwise the menu closes at once.
    if (m_bAnimateClose)
    {
        if (m_pCenterFrame)
        {
            m_pCenterFrame->SetFadeTime(kCloseFade);
            m_pCenterFrame->Show(false, false);
        }
        m_bClosing = true;
        m_fCloseTimer = kCloseTime;
        m_bCloseAtEnd = true;
    }
    else
        CloseWith(false);
    qTkMenus::PlayUiEffect(2);
}

void qCTkShopMenuGs::HandleScrollKeys()
{
    if (!m_pTopPanel || m_pTopPanel->GetNavigables().IsEmpty())
        return;
    // The second action is read only if the first was not taken, so pressing both in one frame
    // scrolls one step. Left and right are handled separately, so both can act in the same frame.
    if (Take(Action(m_pScene, kLeft)) || Take(Action(m_pScene, kCategLeft)))
        ScrollLeft();
    if (Take(Action(m_pScene, kRight)) || Take(Action(m_pScene, kCategRight)))
        ScrollRight();
}

void qCTkShopMenuGs::Update(const qSTime& time)
{
    // All timers stand still while the menu is inactive, not just the input.
    if (!IsActive())
        return;
    const f32 dt = time.m_fElapsed;
    if (m_bClosing)
    {
        m_fCloseTimer = std::max(0.0f, m_fCloseTimer - dt);
        // The exact comparison works because the timer is clamped to 0.0f above. The second flag
        // makes the close happen once even if further updates follow.
        if (m_fCloseTimer == 0.0f && m_bCloseAtEnd)
        {
            m_bCloseAtEnd = false;
            CloseWith(false);
        }
    }
    else
    {
        // A frame that refills the row reads no scroll keys, so a scroll is drawn before another
        // can start. The focused slot is selected again after the refill because the first
        // selection still saw the previous entry's locked and acquired flags.
        if (m_bSlotsDirty)
        {
            FillSlots(m_uOffset);
            m_bSlotsDirty = false;
            UpdateNewBadges();
            SelectSlot(m_uFocusedSlot, true);
        }
        else if (!m_bPurchaseEffect)
            HandleScrollKeys();
        // Slot 0 holds an upgrade whenever the list has entries, so an empty shop passes no
        // confirm input on.
        if (m_aSlots[0].m_uUpgrade < qSTkSkinItem::kNoUpgrade)
            if (auto* game = dynamic_cast<qCTkGame*>(GetGame()))
                game->HandleMenuValidateInput(m_pTopPanel, 0);
        // The back prompt is clicked; the key stays for whoever else reads it.
        qCInputKeyAction* cancel = Action(m_pScene, kCancel);
        if (cancel && cancel->IsFreshStroke() && m_oPrompts.m_pBackButton)
            m_oPrompts.m_pBackButton->Press();
    }
    if (!m_bPurchaseEffect)
        return;
    // The effect ends in two stages: between 0.2 and 0.1 seconds left the effect windows are
    // hidden, and at 0.1 the purchase is finished. Steps of 0.033 from 0.187 give 0.154 and 0.121,
    // which hide them, then 0.088, which finishes.
    m_fPurchaseTimer = std::max(0.0f, m_fPurchaseTimer - dt);
    if (m_fPurchaseTimer > 0.1f && m_fPurchaseTimer <= 0.2f && m_pBoughtSlot)
        for (const char* fx : {"ANIM_FX_1", "ANIM_FX_2", "ANIM_FX_3"})
            ShopShowNow(qTkMenus::FindNamed(m_pBoughtSlot->m_pFilledFrame, fx), false);
    if (m_fPurchaseTimer <= 0.1f)
        FinishPurchase();
}

// ------------------------------------------------------------------------------------- helpers

void qCTkShopMenuGs::RefreshCurrencyLabels()
{
    // One purse is read for all labels, so they show the same capped amounts that the price checks
    // use.
    const qSTkShopPurse purse = GetPurse();
    for (u32 k = 0; k < qSTkShopPurse::kHardKinds; ++k)
        ShopSetNumber(m_apHardLabels[k], purse.m_aiHard[k]);
    ShopSetNumber(m_pSoftLabel, purse.m_iSoft);
}

void qCTkShopMenuGs::SetBuyValue(i32 id, bool value)
{
    // Publishes the purchase outcome as a global value; without a value context the call does
    // nothing.
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(m_pScene))
        values->SetValue(id, qCEntityValueUnion(value));
}

void qCTkShopMenuGs::PlayShopSound(const qCTString<>& name)
{
    if (!m_pShopSound || name.IsEmpty())
        return;
    // The line's id from the root settings is the event name inside the Shop folder: an id "abc"
    // is looked up as "Shop/abc".
    const std::string path = std::string("Shop/") + name.CStr();
    qCFModEventProject* project = m_pShopSound->GetProject();
    if (!project || !m_pShopSound->HasEvent(qCTStringRef<qChar>(path.c_str())))
    {
        // Only the first missing event is logged, so repeated refusals do not fill the log.
        if (!m_bMissingSoundLogged)
            qLogInfo("Shop: no sound event %s in the bank set", path.c_str());
        m_bMissingSoundLogged = true;
        return;
    }
    m_pShopSound->SetEventByPath(qCTStringRef<qChar>(path.c_str()));
    m_pShopSound->PlayPooled2d();
}
