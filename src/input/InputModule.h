// The input module: the engine module that samples input once per frame. Its step (priority 200 on
// the main scheduler, before the game update) polls the keyboard and mouse buttons the desktop
// reported, turns the double clicks and the wheel into keys, reads the pads, updates the key-state
// table, then every registered key action (whose callbacks therefore run inside the step). It also
// keeps the typed text, the input-block counter, the mouse state and cursor lock. Main thread only.
#pragma once

#include "app/EngineModule.h"
#include "app/Scheduler.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/EnumMetaClass.h"

#include <utility>
#include <vector>

// The key event kinds as level data choose them. No stored data names this enumeration by id: ids
// of the 0x7E51xxxx range are the program's own.
Q_META_ENUM(qSInputKeyEventKind::EType, 0x7E510003u)

struct qSInputPadState;

// An analog readout: each step writes the main pad's analog value of the axis (0 to 15).
struct qSInputAnalogReadout
{
    i32 m_iAxis = -1;
    f32 m_fValue = 0.0f;
};

class qCInputModule : public qIEngineModule, public qIScheduleStep, public qIInputServices
{
public:
    static constexpr i32 kStepPriority = 200;
    static constexpr u32 kMaxActionKeys = 3;

    // An action registered through the engine's input calls: a key action on up to three keys
    // sharing one set of modifier bits, whose stroke calls the callback.
    struct SEngineAction
    {
        qCInputKeyAction m_oAction;
        void (*m_pCallback)(void* user) = nullptr;
        void* m_pUser = nullptr;
    };
    using BindingListener = void (*)(void* context, u32 value);

    qCInputModule();
    ~qCInputModule() override;

    // Reads `IgnoreJoysticks` of section `Inputs`, then marks the keys that exist.
    void ReadSettings() override;
    // Resets the module's times, reads the ini again, empties the pad slots, installs the engine's
    // input calls and the input services, and adds the step.
    void Init() override;
    // Frees the double clicks, removes the step and closes every pad.
    void Exit() override;
    const char* GetName() const override { return "Input module"; }

    void Execute(const qSTime& time) override;

    // qIInputServices.
    void GetCurrentPadState(qSPadState& out) const override;
    u32 GetKeyCount() const override { return qSInputKeyCode::Count; }
    const char* GetKeyName(u32 code) const override { return qSInputKeyCode::GetDisplayName(code); }
    u32 GetKeyFlags(u32 code) const override { return code < qSInputKeyCode::Count ? m_aKeys[code].m_uFlags : 0; }
    void GetMousePosition(i32& outX, i32& outY) const override
    {
        outX = m_iCursorX;
        outY = m_iCursorY;
    }
    qCVec2 GetMouseMovement() const override { return m_v2NormalisedDelta; }
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        return m_aKeys[code < qSInputKeyCode::Count ? code : qSInputKeyCode::NoKey];
    }
    u8 GetModifiers() const override { return m_uModifiers; }
    bool GetPadStick(i32 selector, bool left, qCVec2& out) const override;
    // The main pad's model id ("PAD_XONE", "PAD_DS4", ...): the name prompt atlases are registered
    // under; null without a main pad or when its model has no id.
    const char* GetMainDeviceName() const override;

    // Engine actions; the handle unregisters.
    SEngineAction* RegisterEngineAction(const char* label, const u32* keys, u32 keyCount, u32 modifiers,
                                        void (*callback)(void*), void* user);
    void UnregisterEngineAction(SEngineAction* action);
    u32 GetEngineActionCount() const { return m_vEngineActions.GetCount(); }

    // The key table and the modifier byte (bit 3, the any-modifiers override, belongs to callers).
    qSInputKeyState& GetKeyStateForWrite(u32 code) { return m_aKeys[code < qSInputKeyCode::Count ? code : 263]; }
    u32 GetKeyCode(const qSInputKeyState& state) const { return u32(&state - m_aKeys); }
    void BlockKey(u32 code) { GetKeyStateForWrite(code).m_uFlags |= qSInputKeyState::kBlocked; }
    u8* GetModifiersAddress() { return &m_uModifiers; }
    void ClearModifiers() { m_uModifiers = u8(m_uModifiers & ~0xF); }

    // Scans: the first code of [first, last] that exists and is just released and not blocked,
    // held, or just pressed and not blocked.
    enum class EScan
    {
        JustReleased,
        Held,
        JustPressed,
    };
    bool ScanRange(EScan scan, u32 first, u32 last, u32& outCode) const;
    bool ScanKeyboard(EScan scan, u32& outCode) const { return ScanRange(scan, 1, 84, outCode); }
    bool ScanMouse(EScan scan, u32& outCode) const { return ScanRange(scan, 85, 93, outCode); }
    bool ScanFirstPad(EScan scan, bool buttonsOnly, u32& outCode) const
    {
        return ScanRange(scan, 94, buttonsOnly ? 103 : 117, outCode);
    }
    bool ScanUnionPad(EScan scan, bool buttonsOnly, u32& outCode) const
    {
        return ScanRange(scan, 142, buttonsOnly ? 151 : 165, outCode);
    }
    // The keyboard, then the mouse, then the Union Pad (buttons 0 to 9 only for just pressed).
    bool ScanAny(EScan scan, u32& outCode, bool padButtonsOnly = false) const;

    // While above 0, every key updated by a step is blocked; each step counts it down.
    void SetInputBlockCounter(i32 steps) { m_iBlockCounter = steps; }
    i32 GetInputBlockCounter() const { return m_iBlockCounter; }
    u32 GetCategoryMask() const { return qCInputKeyAction::GetEnabledCategories(); }
    void SetCategoryMask(u32 mask) { qCInputKeyAction::SetEnabledCategories(mask); }
    void EnableCategories(u32 mask, bool on) { qCInputKeyAction::EnableCategories(mask, on); }
    f32 GetLastStepTime() const { return m_fLastStepTime; }
    bool GetIgnoreJoysticks() const { return m_bIgnoreJoysticks; }

    // Window feeds.
    void AddTypedCharacter(u32 value);
    void AddDoubleClick(i32 kind);
    // Frees the double-click queue's storage (shutdown).
    void FreeDoubleClicks() { m_vDoubleClicks = qCTVector<i32>(); }
    void SetWheelDirection(i32 direction) { m_iWheel = direction < 1 ? -1 : 1; }
    i32 GetWheelDirection() const { return m_iWheel; }
    void ClearTypedText()
    {
        m_sTypedText.Clear();
        m_vCodePoints.Clear();
    }
    bool HasTypedText() const { return m_sTypedText.GetLength() != 0 && m_sTypedText[0] != 0; }
    const qCTString<>& GetTypedText() const { return m_sTypedText; }
    const qCTVector<u32>& GetTypedCodePoints() const { return m_vCodePoints; }
    void SetAnalogReadouts(qSInputAnalogReadout* readouts, u32 count)
    {
        m_pReadouts = readouts;
        m_uReadoutCount = count;
    }

    void AddBindingListener(void* context, BindingListener function);
    void RemoveBindingListener(void* context, BindingListener function);
    void NotifyBindingChanged(u32 value);

    // The five mouse buttons, bit 0 the left one.
    u32 GetMouseButtons() const;
    // Once per engine frame: the main window's client size and cursor (client coordinates).
    void SetMainWindowState(u32 width, u32 height, i32 cursorX, i32 cursorY);
    // Locking hides the cursor and keeps it at the position it had; unlocking shows it again.
    void SetCursorLock(bool locked);
    bool IsCursorLocked() const { return m_bCursorLocked; }
    bool IsCursorHidden() const { return m_bCursorHidden; }
    qCVec2 GetMouseDelta() const { return qCVec2(f32(m_iDeltaX), f32(m_iDeltaY)); }
    qCVec2 GetNormalisedMousePosition() const { return m_v2NormalisedPosition; }
    // The main window's client size as the engine last gave it.
    u32 GetWindowWidth() const { return m_uWindowWidth; }
    u32 GetWindowHeight() const { return m_uWindowHeight; }
    qCVec2 GetNormalisedMouseDelta() const { return m_v2NormalisedDelta; }
    f32 GetTimeSinceMouseMove() const { return m_fTimeSinceMouseMove; }
    f32 GetLastMouseMoveTime() const { return m_fLastMouseMoveTime; }

    static qCInputModule* GetInstance();

private:
    void MarkExistingKeys();
    void ReadIgnoreJoysticks();
    bool HasInputFocus() const;
    void ReleaseAllKeys(const qSTime& time, bool blocked);
    void UpdatePadKeys(const qSTime& time, bool blocked);
    void UpdatePadGroup(u32 first, const qSInputPadState& state, const qSTime& time, bool blocked);

    qCTVector<u32> m_vCodePoints;
    f32 m_fLastStepTime = 0.0f;
    i32 m_iBlockCounter = 0;
    f32 m_fLastMouseMoveTime = 0.0f;
    f32 m_fTimeSinceMouseMove = 0.0f;
    qSInputAnalogReadout* m_pReadouts = nullptr;
    u32 m_uReadoutCount = 0;
    qCTString<> m_sTypedText;
    i32 m_iWheel = 0;
    bool m_bIgnoreJoysticks = false;
    qCTVector<i32> m_vDoubleClicks;
    bool m_bCursorLocked = false;
    bool m_bCursorHidden = false;
    bool m_bCursorShown = true;
    std::vector<std::pair<void*, BindingListener>> m_vBindingListeners;

    qSInputKeyState m_aKeys[qSInputKeyCode::Count];
    u8 m_uModifiers = 0;
    u32 m_uWindowWidth = 0;
    u32 m_uWindowHeight = 0;
    i32 m_iCursorX = 0;
    i32 m_iCursorY = 0;
    i32 m_iDeltaX = 0;
    i32 m_iDeltaY = 0;
    i32 m_iLockX = 0;
    i32 m_iLockY = 0;
    qCVec2 m_v2NormalisedPosition;
    qCVec2 m_v2NormalisedDelta;
    bool m_bInstalled = false;
    qIInputServices* m_pPreviousServices = nullptr;
    // Newest first.
    qCTVector<SEngineAction*> m_vEngineActions;
};
