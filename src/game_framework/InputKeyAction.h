// What the game framework reads of the input module: key actions (one key each, with this frame's
// state), and the current game pad's analog values. The input module lives in a higher layer and
// installs its services at start-up; until it does, no key action reads as pressed and the pad
// state is zeroed.
#pragma once

#include "platform/Types.h"

class qCInputKeyAction;

// The analog values of a game pad: the first pair is the 2D direction, further values are
// addressed in pairs by index.
struct qSPadState
{
    static constexpr u32 kPairCount = 16;
    f32 m_afAnalog[kPairCount * 2] = {};

    // The second value of pair index (0 for an index out of range).
    f32 GetPairSecond(u32 index) const { return index < kPairCount ? m_afAnalog[index * 2 + 1] : 0.0f; }
};

// Implemented by the input module.
class qIInputServices
{
public:
    virtual ~qIInputServices() = default;
    // Puts the action on top of the active actions and registers it; from then on the module
    // keeps its state up to date every frame.
    virtual void ActivateKeyAction(qCInputKeyAction& action) = 0;
    // Stops updating the action.
    virtual void UnregisterKeyAction(qCInputKeyAction& action) = 0;
    // The current pad's state; a zeroed state when no pad is present.
    virtual void GetCurrentPadState(qSPadState& out) const = 0;
    // The key-name table (one name per key code, code 0 "None") and each key's state flags of
    // this frame (0x01 ignored, 0x04 held, 0x08 went down, 0x10 went up).
    virtual u32 GetKeyCount() const { return 0; }
    virtual const char* GetKeyName(u32 code) const { (void)code; return nullptr; }
    virtual u32 GetKeyFlags(u32 code) const { (void)code; return 0; }
    // The mouse position in the main window.
    virtual void GetMousePosition(i32& outX, i32& outY) const { outX = outY = 0; }
};

// Installs the input module's services (null removes them) and returns the previous ones.
qIInputServices* SetInputServices(qIInputServices* services);
qIInputServices* GetInputServices();
// The current pad's state, zeroed without input services.
qSPadState GetCurrentPadState();

class qCInputKeyAction
{
public:
    // State bits of the current frame.
    enum : u32
    {
        kStatePressed = 0x01,  // went down this frame
        kStateDown = 0x02,     // held
        kStateBlocked0 = 0x04, // three ways another action or the module can block this one
        kStateBlocked1 = 0x08,
        kStateBlocked2 = 0x10,
        kStateBlocked = kStateBlocked0 | kStateBlocked1 | kStateBlocked2,
    };

    // A key slot: a key code and its modifier bits (shift, ctrl, alt).
    struct qSKeySlot
    {
        u16 m_uKey = 0;
        u8 m_uModifiers = 0;
    };
    enum : u8
    {
        kModifierShift = 0x01,
        kModifierCtrl = 0x02,
        kModifierAlt = 0x04,
        kModifierMask = 0x07,
    };
    static constexpr u32 kSlotCount = 3;

    qCInputKeyAction(u32 keyCode, u32 source) : m_uKeyCode(keyCode), m_uSource(source)
    {
        m_aSlots[0].m_uKey = static_cast<u16>(keyCode);
    }
    qCInputKeyAction(const qCInputKeyAction&) = delete;
    qCInputKeyAction& operator=(const qCInputKeyAction&) = delete;
    ~qCInputKeyAction() { Unregister(); }

    // Registers with the input services (nothing without them: the action then stays idle).
    void Activate();
    // Leaves the input services and clears the state.
    void Unregister();

    bool IsActive() const { return m_pServices != nullptr; }
    u32 GetKeyCode() const { return m_uKeyCode; }
    u32 GetSource() const { return m_uSource; }

    // Pressed this frame and not blocked.
    bool IsFreshPress() const { return (m_uState & kStatePressed) && !(m_uState & kStateBlocked); }
    // Held and not blocked.
    bool IsHeld() const { return (m_uState & kStateDown) && !(m_uState & kStateBlocked); }

    // Written by the input module every frame.
    void SetState(u32 state) { m_uState = state; }
    u32 GetState() const { return m_uState; }
    qSKeySlot& GetSlot(u32 index) { return m_aSlots[index < kSlotCount ? index : 0]; }
    const qSKeySlot& GetSlot(u32 index) const { return m_aSlots[index < kSlotCount ? index : 0]; }

private:
    u32 m_uKeyCode;
    u32 m_uSource;
    u32 m_uState = 0;
    qSKeySlot m_aSlots[kSlotCount];
    qIInputServices* m_pServices = nullptr; // the services it registered with
};
