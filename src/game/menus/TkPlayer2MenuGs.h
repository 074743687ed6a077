// The second player's menu, opened by the play state when a newly joined second player's companion
// is free: it lies above the play state for the popup duration its creator gives it (game time, so
// the same at any frame rate) and then closes itself. While it is on the stack a modal message
// leaves the game scene's pause alone. Its pages (presentation, the second player's controls) are
// not built yet: it shows nothing.
#pragma once

#include "game/menus/TkStateMenu.h"

class qCTkPlayer2MenuGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkPlayer2MenuGs, 0x15E23C52u)

public:
    qCTkPlayer2MenuGs() = default;

    // Set by the creator before the push; a negative or non-finite duration closes at the first update.
    void SetPopupDuration(f32 seconds);
    f32 GetPopupDuration() const { return m_fPopupDuration; }
    f32 GetPopupTimer() const { return m_fPopupTimer; }

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void OnCovered(const qSTime&) override {}
    void OnUncovered(const qSTime&) override {}

private:
    f32 m_fPopupDuration = 0.0f;
    f32 m_fPopupTimer = 0.0f;
};
