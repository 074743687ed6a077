// The key binder game state: pushed by an options menu to assign a key, it waits for the next key,
// mouse button or pad button of the ranges it accepts and hands it back; a cancel key gives up.
// Leaving blocks input for one step so that the chosen key reaches no other action.
#pragma once

#include "game_framework/GameState.h"
#include "kernel/text/String.h"

// The window the binder shows while it waits, filling the area of the window it belongs to.
struct qSKeyBinderWindow
{
    qCTString<> m_sName = "KeyBinder";
    bool m_bFillsParent = true;
};

class qCGameOptionsInputKeyBinderGs : public qIGameState
{
    Q_META_CLASS(qCGameOptionsInputKeyBinderGs, 0x0FBC7F4Cu)

public:
    using KeyCallback = void (*)(void* object, u32 key);
    using CancelCallback = void (*)(void* object);

    // The two keys that cancel: Escape, and the First pad's Back button.
    static constexpr u32 kCancelKeys[2] = {73, 102};

    qCGameOptionsInputKeyBinderGs() = default;
    ~qCGameOptionsInputKeyBinderGs() override;

    void Enter(const qSTime& time) override;
    // The first update only starts; later ones look for a new press of an accepted key.
    void Update(const qSTime& time) override;
    // Hands the captured key (or the cancel) back, closes the window and blocks one input step.
    void Leave(const qSTime& time) override;

    void SetKeyCallback(void* object, KeyCallback callback)
    {
        m_pKeyObject = object;
        m_pKeyCallback = callback;
    }
    void SetCancelCallback(void* object, CancelCallback callback)
    {
        m_pCancelObject = object;
        m_pCancelCallback = callback;
    }

    qSKeyBinderWindow* m_pWindow = nullptr;
    bool m_bStarted = false;
    u32 m_uCapturedKey = 0;
    bool m_bAcceptKeyboard = true;
    bool m_bAcceptMouse = true;
    bool m_bAcceptPad = true;

private:
    void* m_pKeyObject = nullptr;
    KeyCallback m_pKeyCallback = nullptr;
    void* m_pCancelObject = nullptr;
    CancelCallback m_pCancelCallback = nullptr;
};
