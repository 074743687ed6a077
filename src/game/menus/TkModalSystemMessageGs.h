// The game's modal message box: the engine's message with the game's feedback (effect 20 when
// shown, 1 on OK, 7 on cancel, 18 when the focus moves between the buttons), its black layer and
// box fading in, the back and select prompts, and "Name_OK" on the only button of an OK message.
// Pushed above whatever state asks; the close callback hears the answer when it leaves.
#pragma once

#include "game/menus/TkMenuSupport.h"
#include "ui/game_states/ModalMessageGs.h"

class qCTkModalSystemMessageGs : public qCModalSystemMessageGs
{
    Q_META_CLASS(qCTkModalSystemMessageGs, 0x13D41DE4u)

public:
    qCTkModalSystemMessageGs() = default;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Confirm() override;
    void Cancel() override;
    void OnButtonFocused() override;

    bool IsAnswered() const { return m_bAnswered; }
    // Messages shown now that keep the gameplay and cutscene-skip actions off.
    static u32 GetBlockingCount() { return s_uBlockingMessages; }
    const qSTkBackSelectPrompts& GetPrompts() const { return m_oPrompts; }

    bool m_bMainBackground = true;
    bool m_bBackPrompt = true;

private:
    void OnBackPressed(const qCUIGameButton::SEvent&) { Cancel(); }

    qSTkBackSelectPrompts m_oPrompts;
    bool m_bAnswered = false;
    bool m_bBackConnected = false;
    bool m_bBlocksInput = false;
    static inline u32 s_uBlockingMessages = 0;
};
