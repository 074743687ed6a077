// Key actions and stick bindings: game code owns one key action per thing the player can do and one
// stick binding per direction the player steers, and reads those instead of keys. A registered
// action is updated once per input step (its callbacks run inside the step); higher-priority
// exclusive actions hide lower ones that share a key. The input module lives in a higher layer and
// installs its services (key states, modifiers, pad sticks) at start-up; until it does every key
// reads as up. Main thread only.
#pragma once

#include "game_framework/InputKeys.h"
#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class qISerializer;
struct qSTime;

// The analog values of the main pad: the first pair is its left stick (x, y), pair i (1 to 15)
// holds its analog value i twice (9 is the right trigger).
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
    // The current pad's state; a zeroed state when no pad is present.
    virtual void GetCurrentPadState(qSPadState& out) const = 0;
    // The key-name table (one name per key code, code 0 "None") and each key's state flags of
    // this frame (0x01 ignored, 0x04 held, 0x08 went down, 0x10 went up).
    virtual u32 GetKeyCount() const { return 0; }
    virtual const char* GetKeyName(u32 code) const { (void)code; return nullptr; }
    virtual u32 GetKeyFlags(u32 code) const { (void)code; return 0; }
    // The name of the current main input device (the one prompts show glyphs of); null without one.
    virtual const char* GetMainDeviceName() const { return nullptr; }
    // The mouse position in the main window.
    virtual void GetMousePosition(i32& outX, i32& outY) const { outX = outY = 0; }
    // The mouse movement of this frame as fractions of the main window's width and height.
    virtual qCVec2 GetMouseMovement() const { return qCVec2(0.0f, 0.0f); }
    // A key's state of this step (codes 0 to 263).
    virtual const qSInputKeyState& GetKeyState(u32 code) const;
    // Bit 0 Shift, 1 Ctrl, 2 Alt, 3 any-modifiers override.
    virtual u8 GetModifiers() const { return 0; }
    // The dead-zoned stick of a pad: selector -2 main pad, -3 tool pad (else the main pad, else a
    // neutral pad), 0 to 3 a slot; false when there is no such pad.
    virtual bool GetPadStick(i32 selector, bool left, qCVec2& out) const
    {
        (void)selector, (void)left;
        out = qCVec2(0.0f, 0.0f);
        return false;
    }
};

// Installs the input module's services (null removes them) and returns the previous ones.
qIInputServices* SetInputServices(qIInputServices* services);
qIInputServices* GetInputServices();
// The current pad's state, zeroed without input services.
qSPadState GetCurrentPadState();
// The key's state through the services; an idle, existing state without them.
const qSInputKeyState& GetInputKeyState(u32 code);
u8 GetInputModifiers();

// One key slot: the code (0 empty, 263 no key) and the modifier nibble.
struct qSInputKeyCombo
{
    u16 m_uKey = 0;
    u8 m_uModifiers = 0;

    // Same code and same four modifier bits; empty slots share nothing.
    bool Matches(const qSInputKeyCombo& other) const
    {
        return m_uKey != 0 && m_uKey == other.m_uKey && (m_uModifiers & 0xF) == (other.m_uModifiers & 0xF);
    }
};

class qCInputKeyAction : public qCTNodeListNode<qCInputKeyAction>
{
public:
    using Callback = void (*)(void* context, qCInputKeyAction& action);
    using ActionList = qCTNodeList<qCInputKeyAction>;

    qCInputKeyAction();
    // One key in slot 0 with its modifier nibble.
    qCInputKeyAction(u32 keyCode, u32 modifiers);
    // Copies the repeat delay, texts, category, priority, exclusive and second flags and the keys;
    // the repeat interval, all-keys-together and the callbacks start afresh, as does the state.
    qCInputKeyAction(const qCInputKeyAction& other);
    qCInputKeyAction& operator=(const qCInputKeyAction&) = delete;
    virtual ~qCInputKeyAction();

    // Three slots; a modifier key gets its own modifier bit; any makes the slot's nibble the any bit.
    void SetKeys(u32 key1, u32 key2, u32 key3, bool any);
    void SetKey(u32 slot, u32 key, u8 modifiers);
    const qSInputKeyCombo& GetKey(u32 slot) const { return m_aKeys[slot < 3 ? slot : 0]; }
    // The first slot's code (0 when empty).
    u32 GetKeyCode() const { return m_aKeys[0].m_uKey; }
    void SetAllKeysTogether(bool on) { m_bAllKeysTogether = on; }
    bool GetAllKeysTogether() const { return m_bAllKeysTogether; }
    void RaiseSecondFlag() { m_bSecondFlag = true; }
    bool GetSecondFlag() const { return m_bSecondFlag; }
    void SetRepeat(f32 delay, f32 interval)
    {
        m_fRepeatDelay = delay;
        m_fRepeatInterval = interval;
    }
    void SetName(const char* name) { m_sName = name ? name : ""; }
    const qCTString<>& GetName() const { return m_sName; }
    void SetGroupLabel(const char* label) { m_sGroupLabel = label ? label : ""; }
    const qCTString<>& GetGroupLabel() const { return m_sGroupLabel; }
    void SetHeldCallback(void* context, Callback callback) { m_aCallbacks[0] = {context, callback}; }
    void SetStrokeCallback(void* context, Callback callback) { m_aCallbacks[1] = {context, callback}; }
    void SetReleaseCallback(void* context, Callback callback) { m_aCallbacks[2] = {context, callback}; }

    // Registration with the module's action list (new ones at the head).
    void Register();
    // Priority becomes the highest registered plus one, then registers.
    void Activate();
    void Unregister();
    bool IsRegistered() const { return GetList() != nullptr; }
    bool IsActive() const { return IsRegistered(); }

    void SetExclusive(bool exclusive);
    bool IsExclusive() const { return m_bExclusive; }
    void SetPriority(u32 priority);
    u32 GetPriority() const { return m_uPriority; }
    void SetCategoryMask(u32 mask);
    u32 GetCategoryMask() const { return m_uCategoryMask; }

    // Marks this action and every registered action sharing one of its key codes consumed until
    // their next update.
    void ConsumeKeys();
    bool ConsumeKeys(bool when)
    {
        if (when)
            ConsumeKeys();
        return when;
    }
    void RequestSimulatedPress() { m_bSimulatedPress = true; }
    // A screen that opens while the key is down: that hold is no press for it, nor are its
    // repeats; the next stroke is the key's next going down.
    void IgnoreUntilReleased();
    // As IgnoreUntilReleased, and a key that goes down before the next update reads the keys is
    // no press either: the frame that shows a new screen first ends after that read, so the player
    // made that press before seeing the screen.
    void IgnoreUntilReleasedFromNextRead();

    bool IsPressed() const { return m_bHeld && Reports(); }
    bool IsJustStroke() const { return m_bStroke && Reports(); }
    bool IsJustReleased() const { return m_bReleased && Reports(); }
    // A stroke of the auto-repeat: a repeat reports a stroke and a release while the key stays down.
    bool IsRepeat() const { return m_bStroke && m_bReleased && m_bHeld; }
    // The key went down this step (no repeat) and nothing consumed, suppressed or disabled it: the
    // press a menu counts.
    bool IsFreshStroke() const { return IsJustStroke() && !IsRepeat(); }
    bool IsBlocked() const { return m_bBlocked; }
    bool IsConsumed() const { return m_bConsumed; }
    bool IsDisabledByCategory() const { return m_bDisabledByCategory; }
    f32 GetHoldTime() const { return m_fHoldTime; }
    f32 GetPressTime() const { return m_fPressTime; }
    f32 GetReleaseTime() const { return m_fReleaseTime; }
    f32 GetTimeSincePress() const { return m_fTimeSincePress; }

    // Each slot with a code 1 to 262 as "Ctrl+Shift+A", joined by " + " (all keys together) or " / ".
    void AppendShortcutText(qCTString<>& out) const;
    void ResetState();
    // One input step: now is the total time, the elapsed time grows the hold time.
    void Update(const qSTime& time);

    // Module-wide: the registered actions, their highest priority and the enabled categories.
    static ActionList& GetRegisteredActions();
    static u32 GetHighestPriority();
    static u32 GetEnabledCategories();
    static void SetEnabledCategories(u32 mask);
    static void EnableCategories(u32 mask, bool on);
    // Updates every registered action in list order; a callback may unregister actions.
    static void UpdateAll(const qSTime& time);

private:
    struct SCallback
    {
        void* m_pContext = nullptr;
        Callback m_pFunction = nullptr;
    };

    bool Reports() const { return !m_bPreviousBlocked && !m_bConsumed && !m_bDisabledByCategory; }
    bool SharesCombo(const qCInputKeyAction& other) const;
    bool ComputeHeld() const;
    void BlockFrom();
    void UnblockFrom();
    void Call(const SCallback& callback)
    {
        if (callback.m_pFunction)
            callback.m_pFunction(callback.m_pContext, *this);
    }
    static void RecomputeHighestPriority();

    qSInputKeyCombo m_aKeys[3];
    f32 m_fRepeatDelay = -1.0f;
    f32 m_fRepeatInterval = -1.0f;
    SCallback m_aCallbacks[3]; // while held, stroke, release
    qCTString<> m_sName;
    qCTString<> m_sGroupLabel;
    u32 m_uCategoryMask = 1;
    u32 m_uPriority = 0;
    bool m_bExclusive = false;
    bool m_bSecondFlag = false;
    bool m_bAllKeysTogether = false;
    bool m_bHeld = false;
    bool m_bStroke = false;
    bool m_bReleased = false;
    bool m_bConsumed = false;
    bool m_bBlocked = false;
    bool m_bPreviousBlocked = false;
    bool m_bSimulatedPress = false;
    bool m_bAwaitRelease = false;
    bool m_bAwaitNextRead = false;
    bool m_bDisabledByCategory = false;
    f32 m_fLastUpdateTime = 0.0f;
    f32 m_fTimeSincePress;
    f32 m_fHoldTime;
    f32 m_fPressTime;
    f32 m_fReleaseTime;
};

// A 2D direction from four pairs of keys or from a pad stick.
struct qSInputStickBinding
{
    enum : i32
    {
        kPadNone = -1,
        kPadMain = -2,
        kPadTool = -3,
    };

    i32 m_aiUp[2] = {qSInputKeyCode::Up, 0};
    i32 m_aiDown[2] = {qSInputKeyCode::Down, 0};
    i32 m_aiLeft[2] = {qSInputKeyCode::Left, 0};
    i32 m_aiRight[2] = {qSInputKeyCode::Right, 0};
    bool m_bOverride = false;
    f32 m_fOverrideX = 0.0f;
    f32 m_fOverrideY = 0.0f;
    bool m_bEngaged = false;
    bool m_bLeftStick = true;
    i32 m_iPad = kPadMain;

    qSInputStickBinding() = default;
    qSInputStickBinding(bool leftStick, i32 pad) : m_bLeftStick(leftStick), m_iPad(pad) {}

    // The override, else the held keys (length at most 1), else the selected stick, else zero.
    qCVec2 GetValue() const;
    // A unit direction once per push (keys: just pressed; stick: past 0.6 after coming back under
    // 0.2), else zero.
    qCVec2 GetJustPushedDirection();
    bool GetSelectedStick(qCVec2& out) const;
    void SetOverride(bool on, const qCVec2& value)
    {
        m_bOverride = on;
        m_fOverrideX = value.m_fX;
        m_fOverrideY = value.m_fY;
    }
    // The left-stick flag, then the first keys up, down, left, right, then the second ones; the
    // pad becomes the main pad after reading.
    bool Serialize(qISerializer& s);
};

class qIGameState;

// A key action a game state keeps in its own list, besides the module's: the state registers its
// actions when it enters the stack and unregisters them when it leaves.
class qCGameStateInputKeyAction : public qCInputKeyAction, public qCTNodeListNode<qCGameStateInputKeyAction, 1>
{
public:
    using qCInputKeyAction::qCInputKeyAction;
    using StateList = qCTNodeList<qCGameStateInputKeyAction, 1>;

    // Joins the head of owner's list (none for a null owner), then takes the name.
    explicit qCGameStateInputKeyAction(qIGameState* owner);
    qCGameStateInputKeyAction(qIGameState* owner, const char* name);
    qCGameStateInputKeyAction(qIGameState* owner, const char* name, u32 keyCode, u32 modifiers);
    qCGameStateInputKeyAction(const qCGameStateInputKeyAction&) = delete;
    qCGameStateInputKeyAction& operator=(const qCGameStateInputKeyAction&) = delete;
    // Leaves the owner's list (the node's own destructor unlinks it).
    ~qCGameStateInputKeyAction() override = default;

    qIGameState* GetOwner() const { return m_pOwner; }

private:
    qIGameState* m_pOwner = nullptr;
};

