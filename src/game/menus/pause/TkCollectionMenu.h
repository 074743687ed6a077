// The pause's collection page: the 19 upgrades grouped under their abilities, each drawn acquired,
// on sale or locked, with a panel naming the focused one and, for one on sale, its prices in red
// where the player cannot pay them; and the five spray colours, of which an unlocked one may be
// made the current colour after a question. It shows upgrades only; the shop sells them.
#pragma once

#include "game/hud/TkTextModifiers.h"
#include "game/menus/pause/TkPauseMenu.h"

class qCTkProgressionSceneContext;
class qCTkRootSettingsGo;
class qCUILabel;
class qCUIPicture;

class qCTkCollectionMenu : public qITkGamePauseMenu
{
    Q_META_CLASS(qCTkCollectionMenu, 0x141E0487u)

public:
    static constexpr u32 kUpgradeCount = 19;
    static constexpr u32 kColourCount = 5;
    static constexpr u32 kCostRows = 3;
    static constexpr u32 kFirstFocus = 16;
    static constexpr u32 kHardKinds = 5;

    struct SCostRow
    {
        qCUIPicture* m_pBanner = nullptr;
        qCUIWindow* m_pCost = nullptr;
        qCUILabel* m_pLabel = nullptr;
        qCUIPicture* m_pIcon = nullptr;
    };

    qCTkCollectionMenu() = default;
    qCTkCollectionMenu(const qCTkCollectionMenu&) = default;
    qCTkCollectionMenu& operator=(const qCTkCollectionMenu&) = default;
    ~qCTkCollectionMenu() override;

    void Open(const qSTime& time) override;
    void Close(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // The amounts taken from the collectibles (1000 each under the currency cheat), then the page
    // built from "SUBMENU_COLLECTION" below the window.
    void TakeAmounts();
    void Build(qCUIWindow* root);
    // An upgrade button gained the focus / was pressed; a colour button likewise.
    void FocusUpgrade(u32 upgrade);
    void PressUpgrade();
    void FocusColour(u32 colour);
    void PressColour();

    qCUIWindow* GetUpgrade(u32 upgrade) const { return upgrade < kUpgradeCount ? m_apUpgradeContainers[upgrade] : nullptr; }
    qCUIWindow* GetColour(u32 colour) const { return colour < kColourCount ? m_apColourContainers[colour] : nullptr; }
    const SCostRow& GetCostRow(u32 row) const { return m_aCostRows[row < kCostRows ? row : 0]; }
    qCUIWindow* GetAcquiredPanel() const { return m_pAcquiredPanel; }
    qCUIWindow* GetSalePanel() const { return m_pSalePanel; }
    u32 GetFocusedUpgrade() const { return m_uFocusedUpgrade; }
    u32 GetFocusedColour() const { return m_uFocusedColour; }
    i32 GetCurrentColour() const { return m_iCurrentColour; }
    // Hard currency of chapters 0 to 4, then the soft currency.
    // The panels' title and description labels that draw their texts' icons and colour codes
    // through the page's own modifier (null until the page is open).
    static constexpr u32 kModifiedLabels = 4;
    qCUILabel* GetModifiedLabel(u32 i) const { return i < kModifiedLabels ? m_apModifiedLabels[i] : nullptr; }
    qCTkTextDrawRectModifier& GetTextModifier() { return m_oTextModifier; }
    i32 GetAmount(u32 index) const { return index <= kHardKinds ? m_aiAmounts[index] : 0; }
    void SetAmount(u32 index, i32 amount)
    {
        if (index <= kHardKinds)
            m_aiAmounts[index] = amount;
    }

private:
    bool MayAct() const;
    void BuildUpgrades();
    void BuildColours();
    void FillPanel(u32 upgrade);
    void ShowCosts(const class qCTkUpgradeItemDesc& desc);
    // The name of the ability group the upgrade sits in (the zone's child above it).
    qCTString<> GroupOf(u32 upgrade) const;
    void ShowPreview(u32 upgrade, bool visible);
    void OnUpgradePressed(const qCUIGameButton::SEvent& event);
    void OnUpgradeHovered(const qCUIGameButton::SEvent& event);
    void OnColourPressed(const qCUIGameButton::SEvent& event);
    void OnColourHovered(const qCUIGameButton::SEvent& event);
    void OnColourAnswer(qCModalSystemMessageGs*, bool yes);
    // The colour zone's trigger prompts are shown only while the first player plays on a pad.
    void OnDevicesChanged(bool);
    void StopListening();
    void Disconnect();
    void AttachTextModifiers();
    void DetachTextModifiers();

    const qCTkRootSettingsGo* m_pRootSettings = nullptr;
    qCTkProgressionSceneContext* m_pProgression = nullptr;
    class qCTkInputSceneContext* m_pListenedInput = nullptr; // not owned
    qCUINavigableZone* m_pUpgradeZone = nullptr;
    qCUINavigableZone* m_pColourZone = nullptr;
    qCUIWindow* m_pAcquiredPanel = nullptr;
    qCUIWindow* m_pSalePanel = nullptr;
    qCUIWindow* m_pPreviews = nullptr;
    SCostRow m_aCostRows[kCostRows];
    qCUIGameButton* m_apUpgradeButtons[kUpgradeCount] = {};
    qCUINavigable* m_apUpgradeContainers[kUpgradeCount] = {};
    qCUIGameButton* m_apColourButtons[kColourCount] = {};
    qCUINavigable* m_apColourContainers[kColourCount] = {};
    u32 m_uFocusedUpgrade = kUpgradeCount;
    u32 m_uFocusedColour = kColourCount;
    i32 m_iCurrentColour = 1;
    bool m_bSilentFocus = false;
    i32 m_aiAmounts[kHardKinds + 1] = {};
    qCTkTextDrawRectModifier m_oTextModifier;
    qCTkTextPostDrawer m_oTextPostDrawer;
    qCUILabel* m_apModifiedLabels[kModifiedLabels] = {};
};
