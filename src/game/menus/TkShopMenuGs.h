// The upgrade shop, opened from play by the scene event "OPEN_SHOP": the game scene paused, the
// upgrades for sale in a window of five slots over the item list, with their prices in the soft
// currency and the chapters' hard currencies. Pressing an affordable slot asks for a confirmation;
// yes spends the currencies, records the upgrade in the progression and runs a one-second purchase
// effect, after which the list is rebuilt (a purchase may offer the next tier). Leaving asks the
// scene for a save ("Exit Shop") and marks every upgrade seen. Missing windows are skipped.
#pragma once

#include "game/hud/TkTextModifiers.h"
#include "game/menus/TkArrowPair.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkShopItems.h"
#include "game/menus/TkStateMenu.h"

class qCFModEvent;
class qCModalSystemMessageGs;
class qCTkCollectibleSceneContext;
class qCTkGameScene;
class qCTkProgressionSceneContext;
class qCTkRootSettingsGo;
class qCTkWorldStateSceneContext;
class qCUINavigableZone;

class qCTkShopMenuGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkShopMenuGs, 0x1466C035u)

public:
    static constexpr u32 kSlotCount = 5;
    static constexpr f32 kPurchaseTime = 1.0f;
    static constexpr f32 kCloseTime = 0.4f;
    static constexpr f32 kCloseFade = 0.5f;
    // The world-state flag raised while the shop is open.
    static constexpr u32 kShopFlag = 2;
    static constexpr i32 kBuySucceedValue = 0x152217A9;
    static constexpr i32 kBuyFailedValue = 0x1522179F;

    qCTkShopMenuGs();
    ~qCTkShopMenuGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void OnCovered(const qSTime&) override {}
    void OnUncovered(const qSTime&) override {}

    void SetScene(qCTkGameScene* scene) { m_pScene = scene; }

    // The list and the five slots (Enter builds them).
    void BuildItemList();
    void BindWindows();
    void BindSlotButtons();
    void FillSlots(u32 offset);
    void SetOffset(u32 offset);
    void SelectSlot(u32 slot, bool focused);
    bool ScrollLeft();
    bool ScrollRight();
    void UpdateNewBadges();
    // Price labels coloured, "CANT_BUY" and the item picture's opacity by the purse.
    void UpdateAffordability(qSTkSkinItem& item);
    void RefreshSlotLook(qSTkSkinItem& slot);

    // The slot's button gained the focus / was pressed.
    void FocusSlot(u32 slot);
    void PressSlot();
    void OnBuyAnswer(qCModalSystemMessageGs*, bool yes);
    // The back prompt: the closing fade, or the close at once without the animated close.
    void Back();
    // The bank set's 2D event "Shop/<name>"; nothing without a bank set or such an event.
    void PlayShopSound(const qCTString<>& name);

    const qCTVector<qSTkSkinItem>& GetItems() const { return m_vItems; }
    const qSTkSkinItem& GetSlot(u32 slot) const { return m_aSlots[slot < kSlotCount ? slot : 0]; }
    u32 GetFocusedSlot() const { return m_uFocusedSlot; }
    u32 GetFocusedListIndex() const { return m_uFocusedListIndex; }
    u32 GetOffset() const { return m_uOffset; }
    bool IsPurchaseRunning() const { return m_bPurchaseEffect; }
    bool IsClosingFadeRunning() const { return m_bClosing; }
    const qSTkArrowPair& GetArrows() const { return m_oArrows; }
    const qSTkBackSelectPrompts& GetPrompts() const { return m_oPrompts; }
    qCUILabel* GetItemNameLabel() const { return m_pItemName; }
    qCUILabel* GetDescriptionLabel() const { return m_pDescription; }
    qSTkShopPurse GetPurse() const;

    bool m_bAnimateClose = true;

private:
    void BindSlot(qSTkSkinItem& slot, qCUIWindow* root, qCUIWindow* filled, qCUIWindow* empty);
    void RefreshCurrencyLabels();
    void SetSlotsEnabled(bool enabled, const qSTkSkinItem* except);
    void SetBuyValue(i32 id, bool value);
    void HandleScrollKeys();
    void FinishPurchase();
    void SlideSlots(bool right);
    void OnSlotHovered(const qCUIGameButton::SEvent& event);
    void OnSlotActivated(const qCUIGameButton::SEvent& event);
    void OnBackPressed(const qCUIGameButton::SEvent&) { Back(); }
    void AttachTextModifiers();
    void DetachTextModifiers();
    void OnArrowLeft(const qCUIGameButton::SEvent&) { ScrollLeft(); }
    void OnArrowRight(const qCUIGameButton::SEvent&) { ScrollRight(); }
    void Disconnect();

    qCTkGameScene* m_pScene = nullptr;
    qCTkProgressionSceneContext* m_pProgression = nullptr;
    qCTkCollectibleSceneContext* m_pCollectibles = nullptr;
    qCTkRootSettingsGo* m_pRootSettings = nullptr;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    qCFModEvent* m_pShopSound = nullptr;
    qCUIWindow* m_pCenterFrame = nullptr;
    qCUINavigableZone* m_pTopPanel = nullptr;
    qCUIWindow* m_pBottomPanel = nullptr;
    qSTkSkinItem m_aAnimationSlots[2];
    qCUILabel* m_pSoftLabel = nullptr;
    qCUILabel* m_apHardLabels[qSTkShopPurse::kHardKinds] = {};
    qCUILabel* m_pItemName = nullptr;
    qCUILabel* m_pDescription = nullptr;
    qCUIPicture* m_pDetailPicture = nullptr;
    qSTkArrowPair m_oArrows;
    qSTkBackSelectPrompts m_oPrompts;
    qSTkSkinItem m_aSlots[kSlotCount];
    u32 m_uFocusedSlot = 0;
    u32 m_uFocusedListIndex = 0;
    bool m_bClosing = false;
    f32 m_fCloseTimer = 0.0f;
    bool m_bCloseAtEnd = false;
    bool m_bSlotsDirty = false;
    u32 m_uOffset = 0;
    u32 m_uPressedSlot = 0;
    qCUIPicture* m_apNewBadges[2] = {};
    qCTVector<qSTkSkinItem> m_vItems;
    qSTkSkinItem* m_pBoughtSlot = nullptr;
    bool m_bPurchaseEffect = false;
    f32 m_fPurchaseTimer = 0.0f;
    // The detail texts' input icons and colour codes.
    qCTkTextDrawRectModifier m_oTextModifier;
    qCTkTextPostDrawer m_oTextPostDrawer;
    bool m_bWasPaused = false;
    bool m_bMissingSoundLogged = false;
};
