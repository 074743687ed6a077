// The choice of the skin set the four playable characters wear: the three sets of the root
// settings shown two at a time, the set in use marked. Pressing a slot applies its set to the
// progression's costumes at once and closes with a positive result after a one-second
// confirmation; back or cancel close without a change. Missing windows are skipped.
#pragma once

#include "game/menus/TkArrowPair.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkStateMenu.h"
#include "render/Texture.h"

#include <type_traits>

class qCTkGameScene;
class qCUILabel;
class qCUINavigableZone;
class qCUIPicture;

class qCTkSelectSkinMenuGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkSelectSkinMenuGs, 0x15A087F9u)

public:
    static constexpr u32 kSlotCount = 2;
    static constexpr u32 kSetCount = 3;
    static constexpr f32 kConfirmTime = 1.0f;

    struct SEntry
    {
        qCTString<> m_sName;
        qCTexturePtr m_pPicture;
        qCTString<> m_sSecondName;
        qCTexturePtr m_pSecondPicture;
        bool m_bSelected = false;
        u32 m_uSet = 0;
    };
    struct SSlot
    {
        u32 m_uEntry = 0;
        qCUIWindow* m_pRoot = nullptr;
        qCUIGameButton* m_pButton = nullptr;
        qCUIWindow* m_pEnableRoot = nullptr;
        qCUIWindow* m_pFilledFrame = nullptr;
        qCUILabel* m_pName = nullptr;
        qCUIPicture* m_pPicture = nullptr;
        qCUIWindow* m_pActivateFrame = nullptr;
        qCUIWindow* m_pEmptyFrame = nullptr;
        qCUILabel* m_pEmptyName = nullptr;
        qCUIPicture* m_pEmptyPicture = nullptr;
    };

    qCTkSelectSkinMenuGs();
    ~qCTkSelectSkinMenuGs() override;

    void Enter(const qSTime& time) override;
    // The listeners let go before the base unloads the screen.
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void OnCovered(const qSTime&) override {}
    void OnUncovered(const qSTime& time) override;

    void SetScene(qCTkGameScene* scene) { m_pScene = scene; }
    // The set of character 0's costume: 1 is set 1, 5 set 2, anything else set 0.
    static u32 GetSetInUse(const qCTkGameScene* scene);
    // Set 0 dresses everyone in costume 0; sets 1 and 2 give characters 0, 2, 1, 3 the costumes
    // 1, 3, 2, 4 or 5, 7, 6, 8; the scene's player refreshes its costume after each.
    static void ApplySkinSet(qCTkGameScene* scene, u32 set);

    // The slot's button gained the focus / was pressed.
    void FocusSlot(u32 slot);
    void PressSlot(u32 slot);
    void Back();
    bool ScrollLeft();
    bool ScrollRight();

    const qCTVector<SEntry>& GetEntries() const { return m_vEntries; }
    const SSlot& GetSlot(u32 slot) const { return m_aSlots[slot < kSlotCount ? slot : 0]; }
    u32 GetFocusedSlot() const { return m_uFocusedSlot; }
    u32 GetCurrentEntry() const { return m_uCurrentEntry; }
    u32 GetOffset() const { return m_uOffset; }
    bool IsConfirming() const { return m_bConfirming; }
    const qSTkBackSelectPrompts& GetPrompts() const { return m_oPrompts; }

    bool m_bAnimateConfirm = true;

private:
    void BuildSkinList();
    void BindWindows();
    void BindSlot(SSlot& slot, qCUIWindow* root);
    void ShowSlot(SSlot& slot, u32 entry);
    void FillSlots(u32 offset);
    void SetSlotFocus(u32 slot, bool focused);
    void BindSlotButtons();
    void Scroll(bool right);
    void OnSlotHovered(const qCUIGameButton::SEvent& event);
    void OnSlotActivated(const qCUIGameButton::SEvent& event);
    void OnBackPressed(const qCUIGameButton::SEvent&) { Back(); }
    void OnArrowLeft(const qCUIGameButton::SEvent&) { ScrollLeft(); }
    void OnArrowRight(const qCUIGameButton::SEvent&) { ScrollRight(); }
    void Disconnect();

    qSTkBackSelectPrompts m_oPrompts;
    qCTkGameScene* m_pScene = nullptr;
    qCUINavigableZone* m_pZone = nullptr;
    qCUIWindow* m_pSkinsFrame = nullptr;
    SSlot m_aAnimationSlots[2];
    SSlot m_aSlots[kSlotCount];
    u32 m_uFocusedSlot = 0;
    u32 m_uCurrentEntry = 0;
    qCTVector<SEntry> m_vEntries;
    qSTkArrowPair m_oArrows;
    bool m_bSlotsDirty = false;
    u32 m_uOffset = 0;
    bool m_bConfirming = false;
    f32 m_fConfirmTimer = 0.0f;
    bool m_bCancelled = false;
};

// Its strings and counted pictures point out of the record, never into it.
template <>
struct qSIsRelocatable<qCTkSelectSkinMenuGs::SEntry> : std::true_type
{
};
