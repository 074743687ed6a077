// Rebinding a key from the options menu. The key-binding row shows the key bound to one action;
// its main button opens the key binder, a state that waits for the next key, mouse button or pad
// button of the ranges it accepts and hands it back, or gives up on Escape or the pad's Start.
// The row writes the chosen code into the game's value and tells the input module; conflicts are
// the game's, through the excluded keys and the key listeners.
#pragma once

#include "game_framework/GameState.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "ui/game_states/OptionsMenuGs.h"

class qCUIGameInputDisplay;
class qCUIPicture;

class qCGameOptionsInputKeyBinderGs : public qIGameState
{
    Q_META_CLASS(qCGameOptionsInputKeyBinderGs, 0x0FBC7F4Cu)

public:
    using FilterDelegate = qCTDelegate<bool(u32)>;
    using KeyDelegate = qCTDelegate<void(u32)>;

    // Escape and the first pad's button 9 (Start) cancel.
    static constexpr u32 kCancelKeys[2] = {73, 103};
    // Never bound: Escape, PrintScreen, the two mouse double clicks, the first pad's buttons 8 and 9.
    static constexpr u32 kEngineExcludedKeys[6] = {73, 82, 87, 88, 102, 103};
    // Frames during which presses count as consumed once the binder left.
    static constexpr i32 kInputLockFrames = 1;

    qCGameOptionsInputKeyBinderGs() = default;
    ~qCGameOptionsInputKeyBinderGs() override;

    // Adds the invisible "KeyBinder" layer over the game UI desktop (the tool UI root without one).
    void Enter(const qSTime& time) override;
    // The first update only starts; later ones look for a new press of an accepted key.
    void Update(const qSTime& time) override;
    // Hands the chosen key (or the cancel) back, removes the layer and blocks one input step.
    void Leave(const qSTime& time) override;

    static bool IsEngineExcluded(u32 key);

    qCUIPicture* m_pWindow = nullptr;
    bool m_bStarted = false;
    u32 m_uChosenKey = 0;
    bool m_bAcceptKeyboard = true;
    bool m_bAcceptMouse = true;
    bool m_bAcceptPad = true;
    // Unbound: every key passes.
    FilterDelegate m_dFilter;
    KeyDelegate m_dChosen;
    KeyDelegate m_dCancel;

private:
    // The first newly pressed, unconsumed code of [first, last] that passes; 0 when none.
    u32 Scan(u32 first, u32 last) const;
};

class qCOptionsMenuKeyBindingElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    using KeyListeners = qCDelegateList<void(qCOptionsMenuKeyBindingElementGameUi*, u32)>;

    // Keyboard and mouse, not pads; the input display shows the action's keyboard key, the value
    // label the prompt while the binder is pending.
    void Setup(const qCTString<>& title, i32* value, const qCTString<>& actionName, const qCTString<>& prompt);
    void SetValue(i32 key);
    void OnLoaded(qCUIWindow* window) override;
    void OnUnload() override;
    bool CanSelectPrevious() const override { return false; }
    bool CanSelectNext() const override { return false; }
    void RefreshValue() override;
    // The main button's press: the binder becomes the menu's pending child.
    void StartBinding();
    bool IsKeyAllowed(u32 key) const;
    void OnKeyChosen(u32 key);
    void OnBindingCancelled(u32) { RefreshValue(); }

    i32* m_pValue = nullptr;
    // "INPUT_DISPLAY": the key bound to the action, from the input prompts' table.
    qCUIGameInputDisplay* m_pInputDisplay = nullptr;
    bool m_bAcceptKeyboard = true;
    bool m_bAcceptMouse = true;
    bool m_bAcceptPad = true;
    qCTVector<u32> m_vExcludedKeys;
    KeyListeners m_dKeyListeners;

private:
    void OnMain(const qCUIGameButton::SEvent&) { StartBinding(); }
};
