// The game scene's message box: "InGame\HudMessageBoxUiDesc.level.ot" in the "MessageBox" layer,
// loaded while the game runs. It keeps the help panel, hides the motion-sensor debug window and,
// with the developer features, flashes the cheat feedback window when a cheat key is pressed.
#pragma once

#include "meta/ClassRegistration.h"
#include "ui/game_states/WindowDesc.h"

class qCTkGame;
class qCTkInputSceneContext;

class qCTkHudMessageBox
{
    Q_META_VALUE_CLASS(qCTkHudMessageBox, 0x13F9526Cu)

public:
    static constexpr u32 kLayerId = 0x137A982Fu;
    static constexpr const char* kScreenLevel = "InGame\\HudMessageBoxUiDesc.level.ot";
    static constexpr f32 kCheatShownTime = 0.2f;

    // Loads the screen into the game's "MessageBox" layer (the desktop's main window without
    // one); nothing without a game UI desktop or when the scene lacks the screen's level.
    void Init(qCGameScene* scene, qCTkGame* game, bool developer);
    // Forgets the windows and unloads the screen.
    void Reset();
    bool IsLoaded() const { return m_oWindowDesc.IsLoaded(); }

    // One frame of cheat feedback: while a cheat modifier is held (C, or the first pad's two
    // triggers), a cheat key just pressed shows "FEEDBACK_CHEAT" at once; it hides once shown
    // longer than 0.2 s.
    void UpdateCheatFeedback(f32 dt, const qCTkInputSceneContext* input);
    // The same with the modifier and the presses already decided.
    void UpdateCheatFeedback(f32 dt, bool cheatPressed);
    // Shows "FEEDBACK_CHEAT" at once and counts its 0.2 s again; nothing without it.
    void ShowFeedback();

    qCUIWindow* GetWindow() const { return m_oWindowDesc.GetWindow(); }
    qCUIWindow* GetHelpControlPanel() const { return m_pHelpControlPanel; }
    qCUIWindow* GetFeedbackCheat() const { return m_pFeedbackCheat; }
    f32 GetDisplayTime() const { return m_fDisplayTime; }

private:
    qC2dWindowDescHolder m_oWindowDesc;
    qCUIWindow* m_pHelpControlPanel = nullptr;
    qCUIWindow* m_pFeedbackCheat = nullptr;
    f32 m_fDisplayTime = 0.0f;
};
