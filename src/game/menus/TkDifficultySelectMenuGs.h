// The choice of one of three difficulties: after a new game's slot is confirmed, or from the
// pause page for the running game. Choosing sets the scene's difficulty at once; the state then
// closes with a positive result, one second later with the delayed close.
#pragma once

#include "game/menus/TkArrowPair.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkStateMenu.h"
#include "ui/elements/GameButton.h"

class qCTkGameScene;
class qCUILabel;
class qCUINavigable;
class qCUINavigableZone;

class qCTkDifficultySelectMenuGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkDifficultySelectMenuGs, 0x13FC03C0u)

public:
    static constexpr u32 kEntryCount = 3;
    static constexpr f32 kCloseDelay = 1.0f;

    qCTkDifficultySelectMenuGs();
    ~qCTkDifficultySelectMenuGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void OnCovered(const qSTime& time) override;
    void OnUncovered(const qSTime& time) override;
    void Update(const qSTime& time) override;

    void SetScene(qCTkGameScene* scene) { m_pScene = scene; }
    u32 GetSelectedIndex() const { return m_uSelected; }
    bool IsClosingDelayRunning() const { return m_bClosingDelay; }
    // Moves the selection (the entry the focus is on).
    void Focus(u32 index);
    // The next (or previous) difficulty takes the focus; nothing past either end.
    void Move(bool forward);
    // The list arrows, bound to the window's "CENTER_ARROW_FRAME" (count 3): left moves up the
    // list, right down, and both follow the selection.
    void BindArrows(qCUIWindow* window);
    const qSTkArrowPair& GetArrows() const { return m_oArrows; }
    // The entry becomes the scene's difficulty; the state closes, at once or after the delay.
    void Choose(u32 index);
    void Confirm();
    void Back();

    // Cleared by the pause page: the difficulty in force is selected and marked.
    bool m_bNewGame = true;
    bool m_bDelayedClose = false;

private:
    void OnEntryActive(const qCUIGameButton::SEvent& event);
    void OnArrowLeft(const qCUIGameButton::SEvent& event);
    void OnArrowRight(const qCUIGameButton::SEvent& event);
    void OnEntryHovered(const qCUIGameButton::SEvent& event);
    // The zone's focus is the selection; a validated entry is chosen.
    void OnZoneFocus(qCUINavigable* navigable);
    void OnEntryValidated(qCUINavigable* navigable);
    u32 IndexOf(const qCUINavigable* navigable) const;
    void OnSelectPressed(const qCUIGameButton::SEvent&) { Confirm(); }
    void OnBackPressed(const qCUIGameButton::SEvent&) { Back(); }
    void Disconnect();

    qCTkGameScene* m_pScene = nullptr;
    qSTkBackSelectPrompts m_oPrompts;
    qCUINavigableZone* m_pZone = nullptr;
    qCUINavigable* m_apEntries[kEntryCount] = {};
    qCUIGameButton* m_apButtons[kEntryCount] = {};
    qSTkArrowPair m_oArrows;
    u32 m_uSelected = 1;
    u32 m_uDefault = 1;
    bool m_bClosingDelay = false;
    f32 m_fCloseDelay = 0.0f;
};
