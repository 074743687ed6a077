// The input module: the engine module that samples input once per frame. Its step (priority 200 on
// the main scheduler, before the game update) polls the keyboard and mouse buttons the desktop
// reported, updates the key-state table, then the key actions: the engine's own (registered through
// the engine's input calls, whose press callbacks run inside the step) and the game framework's
// (through qIInputServices). Main thread only.
#pragma once

#include "app/EngineModule.h"
#include "app/Scheduler.h"
#include "game_framework/InputKeyAction.h"
#include "input/InputKeys.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

class qCInputModule : public qIEngineModule, public qIScheduleStep, public qIInputServices
{
public:
    static constexpr i32 kStepPriority = 200;
    static constexpr u32 kMaxActionKeys = 3;

    // An action registered through the engine's input calls: up to three keys sharing one set of
    // modifier bits; a press calls the callback.
    struct SEngineAction
    {
        qCTString<> m_sLabel;
        u16 m_auKeys[kMaxActionKeys] = {};
        u8 m_uModifiers = 0;
        void (*m_pCallback)(void* user) = nullptr;
        void* m_pUser = nullptr;
        bool m_bHeld = false;
    };

    qCInputModule();
    ~qCInputModule() override;

    // Engine module: init marks the existing keys, installs the engine's input calls and the input
    // services, and adds the step; exit undoes it and drops the remaining engine actions.
    void Init() override;
    void Exit() override;
    const char* GetName() const override { return "Input module"; }

    void Execute(const qSTime& time) override;

    // qIInputServices.
    void ActivateKeyAction(qCInputKeyAction& action) override;
    void UnregisterKeyAction(qCInputKeyAction& action) override;
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    u32 GetKeyCount() const override { return qSInputKeyCode::Count; }
    const char* GetKeyName(u32 code) const override { return qSInputKeyCode::GetDisplayName(code); }
    u32 GetKeyFlags(u32 code) const override { return code < qSInputKeyCode::Count ? m_aKeys[code].m_uFlags : 0; }
    void GetMousePosition(i32& outX, i32& outY) const override
    {
        outX = m_iCursorX;
        outY = m_iCursorY;
    }

    // Engine actions; the handle unregisters.
    SEngineAction* RegisterEngineAction(const char* label, const u32* keys, u32 keyCount, u32 modifiers,
                                        void (*callback)(void*), void* user);
    void UnregisterEngineAction(SEngineAction* action);
    u32 GetEngineActionCount() const { return m_vEngineActions.GetCount(); }

    const qSInputKeyState& GetKeyState(u32 code) const { return m_aKeys[code < qSInputKeyCode::Count ? code : 0]; }
    u8 GetModifiers() const { return m_uModifiers; }
    // While above 0, every key updated by a step is blocked; each step counts it down.
    void SetInputBlockCounter(i32 steps) { m_iBlockCounter = steps; }
    // The five mouse buttons, bit 0 the left one.
    u32 GetMouseButtons() const;
    void SetMainWindowState(u32 width, u32 height, i32 cursorX, i32 cursorY);

    static qCInputModule* GetInstance();

private:
    void MarkExistingKeys();

    qSInputKeyState m_aKeys[qSInputKeyCode::Count];
    u8 m_uModifiers = 0;
    i32 m_iBlockCounter = 0;
    u32 m_uWindowWidth = 0;
    u32 m_uWindowHeight = 0;
    i32 m_iCursorX = 0;
    i32 m_iCursorY = 0;
    bool m_bInstalled = false;
    qIInputServices* m_pPreviousServices = nullptr;
    // Newest first.
    qCTVector<SEngineAction*> m_vEngineActions;
    qCTVector<qCInputKeyAction*> m_vGameActions;
};
