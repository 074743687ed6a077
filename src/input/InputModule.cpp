#include "input/InputModule.h"

#include "app/Engine.h"
#include "platform/Keyboard.h"

namespace
{
qCInputModule* gpInputModule = nullptr;

void* RegisterActionCall(const char* label, const u32* keys, u32 keyCount, u32 modifiers, void (*callback)(void*),
                         void* user)
{
    return gpInputModule ? gpInputModule->RegisterEngineAction(label, keys, keyCount, modifiers, callback, user)
                         : nullptr;
}

void UnregisterActionCall(void* action)
{
    if (gpInputModule)
        gpInputModule->UnregisterEngineAction(static_cast<qCInputModule::SEngineAction*>(action));
}

bool GetKeyTransitionCall(u32 key, bool& outPressed)
{
    if (!gpInputModule || key >= qSInputKeyCode::Count)
        return false;
    const qSInputKeyState& state = gpInputModule->GetKeyState(key);
    if (!state.IsJustPressed() && !state.IsJustReleased())
        return false;
    outPressed = state.IsJustPressed();
    return true;
}

u32 GetMouseButtonsCall()
{
    return gpInputModule ? gpInputModule->GetMouseButtons() : 0;
}

void SetMainWindowStateCall(u32 width, u32 height, i32 cursorX, i32 cursorY)
{
    if (gpInputModule)
        gpInputModule->SetMainWindowState(width, height, cursorX, cursorY);
}

// Built before the program's entry runs, so that the engine collects it with the other modules.
qCInputModule gInputModule;
} // namespace

qCInputModule::qCInputModule() : qIScheduleStep(kStepPriority)
{
    gpInputModule = this;
}

qCInputModule::~qCInputModule()
{
    for (SEngineAction* action : m_vEngineActions)
        delete action;
    if (gpInputModule == this)
        gpInputModule = nullptr;
}

qCInputModule* qCInputModule::GetInstance()
{
    return gpInputModule;
}

void qCInputModule::MarkExistingKeys()
{
    for (u32 code = 0; code < qSInputKeyCode::NoKey; ++code)
    {
        const bool exists = qSInputKeyCode::GetVirtualKey(code) != 0 ||
                            (code >= qSInputKeyCode::FirstPad && code < qSInputKeyCode::PhoneBack) ||
                            code == qSInputKeyCode::MouseWheelUp || code == qSInputKeyCode::MouseWheelDown;
        m_aKeys[code].m_uFlags = u8((m_aKeys[code].m_uFlags & ~qSInputKeyState::kExists) |
                                    (exists ? qSInputKeyState::kExists : 0));
    }
}

void qCInputModule::Init()
{
    MarkExistingKeys();
    m_iBlockCounter = 0;
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        scheduler->AddStep(this);
    qSEngineInputCalls calls = GetEngineInputCalls();
    calls.m_pRegisterKeyAction = &RegisterActionCall;
    calls.m_pUnregisterKeyAction = &UnregisterActionCall;
    calls.m_pGetKeyTransition = &GetKeyTransitionCall;
    calls.m_pGetMouseButtons = &GetMouseButtonsCall;
    calls.m_pSetMainWindowState = &SetMainWindowStateCall;
    SetEngineInputCalls(&calls);
    m_pPreviousServices = SetInputServices(this);
    m_bInstalled = true;
}

void qCInputModule::Exit()
{
    if (!m_bInstalled)
        return;
    m_bInstalled = false;
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        scheduler->UnlinkStep(this);
    qSEngineInputCalls calls = GetEngineInputCalls();
    if (calls.m_pRegisterKeyAction == &RegisterActionCall)
    {
        calls.m_pRegisterKeyAction = nullptr;
        calls.m_pUnregisterKeyAction = nullptr;
        calls.m_pGetKeyTransition = nullptr;
        calls.m_pGetMouseButtons = nullptr;
        calls.m_pSetMainWindowState = nullptr;
        SetEngineInputCalls(&calls);
    }
    if (GetInputServices() == this)
        SetInputServices(m_pPreviousServices);
    m_pPreviousServices = nullptr;
    for (SEngineAction* action : m_vEngineActions)
        delete action;
    m_vEngineActions.Clear();
    for (qCInputKeyAction* action : m_vGameActions)
        action->SetState(0);
    m_vGameActions.Clear();
}

qCInputModule::SEngineAction* qCInputModule::RegisterEngineAction(const char* label, const u32* keys, u32 keyCount,
                                                                  u32 modifiers, void (*callback)(void*), void* user)
{
    auto* action = new SEngineAction;
    action->m_sLabel = label ? label : "";
    for (u32 i = 0; i < keyCount && i < kMaxActionKeys; ++i)
        action->m_auKeys[i] = u16(keys[i] < qSInputKeyCode::Count ? keys[i] : 0);
    action->m_uModifiers = u8(modifiers & 0xF);
    action->m_pCallback = callback;
    action->m_pUser = user;
    // A key already held when the action arrives does not count as a press.
    for (u16 key : action->m_auKeys)
        action->m_bHeld = action->m_bHeld || (key && m_aKeys[key].IsDown());
    m_vEngineActions.InsertAt(0);
    m_vEngineActions[0] = action;
    return action;
}

void qCInputModule::UnregisterEngineAction(SEngineAction* action)
{
    if (action && m_vEngineActions.Remove(action))
        delete action;
}

void qCInputModule::ActivateKeyAction(qCInputKeyAction& action)
{
    if (!m_vGameActions.Contains(&action))
        m_vGameActions.Append(&action);
}

void qCInputModule::UnregisterKeyAction(qCInputKeyAction& action)
{
    m_vGameActions.Remove(&action);
}

u32 qCInputModule::GetMouseButtons() const
{
    static constexpr u32 kButtons[] = {qSInputKeyCode::MouseLeft, qSInputKeyCode::MouseRight, qSInputKeyCode::MouseMiddle,
                                       qSInputKeyCode::MouseBack, qSInputKeyCode::MouseForward};
    u32 mask = 0;
    for (u32 i = 0; i < 5; ++i)
        mask |= m_aKeys[kButtons[i]].IsDown() ? 1u << i : 0u;
    return mask;
}

void qCInputModule::SetMainWindowState(u32 width, u32 height, i32 cursorX, i32 cursorY)
{
    m_uWindowWidth = width;
    m_uWindowHeight = height;
    m_iCursorX = cursorX;
    m_iCursorY = cursorY;
}

void qCInputModule::Execute(const qSTime& time)
{
    const bool blocked = m_iBlockCounter > 0;
    // Keyboard and mouse buttons at their level as of this step; keys without a source stay up.
    for (u32 code = 1; code < qSInputKeyCode::NoKey; ++code)
    {
        qSInputKeyState& state = m_aKeys[code];
        if (!(state.m_uFlags & qSInputKeyState::kExists))
            continue;
        const u32 virtualKey = qSInputKeyCode::GetVirtualKey(code);
        state.Update(virtualKey != 0 && IsPlatformKeyDown(virtualKey), blocked, time.m_fElapsed, time.m_fTotal);
    }
    m_uModifiers = u8((m_uModifiers & ~0x7) | (m_aKeys[qSInputKeyCode::Shift].IsDown() ? InputModifier_Shift : 0) |
                      (m_aKeys[qSInputKeyCode::Ctrl].IsDown() ? InputModifier_Ctrl : 0) |
                      (m_aKeys[qSInputKeyCode::Alt].IsDown() ? InputModifier_Alt : 0));

    // Engine actions, newest first; a callback may unregister actions, itself included.
    qCTVector<SEngineAction*> actions = m_vEngineActions;
    for (SEngineAction* action : actions)
    {
        if (!m_vEngineActions.Contains(action))
            continue;
        bool heldNow = false;
        bool keyBlocked = false;
        for (u16 key : action->m_auKeys)
        {
            if (!key)
                continue;
            keyBlocked = keyBlocked || m_aKeys[key].IsBlocked();
            heldNow = heldNow || (m_aKeys[key].IsDown() && AcceptsModifiers(action->m_uModifiers, m_uModifiers));
        }
        const bool stroke = heldNow && !action->m_bHeld;
        action->m_bHeld = heldNow;
        if (stroke && !keyBlocked && action->m_pCallback)
            action->m_pCallback(action->m_pUser);
    }

    // The game framework's actions read their key's state of this step.
    for (qCInputKeyAction* action : m_vGameActions)
    {
        const qSInputKeyState& state = GetKeyState(action->GetKeyCode());
        action->SetState((state.IsJustPressed() ? qCInputKeyAction::kStatePressed : 0u) |
                         (state.IsDown() ? qCInputKeyAction::kStateDown : 0u) |
                         (state.IsBlocked() ? qCInputKeyAction::kStateBlocked0 : 0u));
    }

    if (m_iBlockCounter > 0)
        --m_iBlockCounter;
}
