/*
 * Samples keyboard, mouse and pads into one key-state table once per scheduler step and lets the
 * registered key actions react to it. Between steps the window side feeds typed characters, double
 * clicks, wheel direction and cursor position through free functions that forward to the one
 * module behind gpInputModule. Execute then turns those feeds and the polled devices into key
 * states, refreshes the modifier bits, runs the actions and discards the one-step events. Init
 * installs the forwarding functions, the input services and the step; Exit takes them out again
 * and restores the previous services. The scan and query methods read what the latest step left in
 * the table.
 */
#include "input/InputModule.h"

#include "app/Engine.h"
#include "app/MainWindow.h"
#include "input/PadManager.h"
#include "kernel/files/IniFile.h"
#include "platform/Display.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Constant-initialised, so it is already null when the constructor of the static module below sets
// it during dynamic initialisation. The forwarding functions test it because they can be called
// when no module is alive.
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

// Returns false for an unknown key, a missing module or a key whose state did not change in the
// latest step, and then leaves outPressed untouched. Callers must read outPressed only after a
// true result.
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

void AddTypedCharacterCall(u32 character)
{
    if (gpInputModule)
        gpInputModule->AddTypedCharacter(character);
}

void AddDoubleClickCall(i32 kind)
{
    if (gpInputModule)
        gpInputModule->AddDoubleClick(kind);
}

void SetWheelDirectionCall(i32 direction)
{
    if (gpInputModule)
        gpInputModule->SetWheelDirection(direction);
}

// The context is the SEngineAction that RegisterEngineAction passed to SetStrokeCallback, so this
// cast relies on that pairing. It bridges the key action's callback signature to the plain
// one-pointer callback of the engine.
void EngineActionStroke(void* context, qCInputKeyAction&)
{
    auto* action = static_cast<qCInputModule::SEngineAction*>(context);
    if (action->m_pCallback)
        action->m_pCallback(action->m_pUser);
}

// Yields null if the engine, its main window or the native handle is missing, so the result has to
// be treated as optional.
qSPlatformWindow* MainWindowHandle()
{
    const qIEngine* engine = qIEngine::GetInstance();
    qIRenderWindow* window = engine ? engine->GetMainWindow() : nullptr;
    return window ? window->GetNative().GetHandle() : nullptr;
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
    // Exit empties this list when the module was installed, so what is left here are actions
    // registered outside an installed period.
    for (SEngineAction* action : m_vEngineActions)
        delete action;
    // Cleared only if it still points here, so that destroying one instance does not cut off
    // another that has since taken the pointer.
    if (gpInputModule == this)
        gpInputModule = nullptr;
}

qCInputModule* qCInputModule::GetInstance()
{
    return gpInputModule;
}

// Rewrites only the kExists bit and keeps the other flags, so it can run again on a table in use.
// The wheel codes are named explicitly because their state comes from a window feed and not from a
// polled virtual key. The scans, the keyboard polling and ReleaseAllKeys skip codes without this
// bit.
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

void qCInputModule::ReadIgnoreJoysticks()
{
    // A missing file, section or key, or a value that is no integer, allows pads.
    i32 value = 0;
    const qCIniFile* ini = GetSettingsIni();
    qChar text[64] = {};
    // The scan accepts a leading integer and any non-zero one ignores pads: "1" and "-1" both give
    // true, "0" and "yes" give false.
    if (ini && ini->GetString("Inputs", "IgnoreJoysticks", text, sizeof(text)) && std::sscanf(text, "%d", &value) != 1)
        value = 0;
    m_bIgnoreJoysticks = value != 0;
    qCInputPadManager::Get().SetIgnorePads(m_bIgnoreJoysticks);
}

void qCInputModule::ReadSettings()
{
    ReadIgnoreJoysticks();
    MarkExistingKeys();
}

// Expects to be balanced by Exit before it runs again, since a second run would record this module
// as its own previous services.
void qCInputModule::Init()
{
    qCInputKeyAction::SetEnabledCategories(~0u);
    m_fLastStepTime = 0.0f;
    m_fLastMouseMoveTime = m_fTimeSinceMouseMove = 0.0f;
    ReadIgnoreJoysticks();
    qCInputPadManager::Get().ClearSlots();
    MarkExistingKeys();
    SetPriority(kStepPriority);
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        scheduler->AddStep(this);
    // Starts from a copy of the current table so that entries other than these eight survive when
    // the whole table is written back.
    qSEngineInputCalls calls = GetEngineInputCalls();
    calls.m_pRegisterKeyAction = &RegisterActionCall;
    calls.m_pUnregisterKeyAction = &UnregisterActionCall;
    calls.m_pGetKeyTransition = &GetKeyTransitionCall;
    calls.m_pGetMouseButtons = &GetMouseButtonsCall;
    calls.m_pSetMainWindowState = &SetMainWindowStateCall;
    calls.m_pAddTypedCharacter = &AddTypedCharacterCall;
    calls.m_pAddDoubleClick = &AddDoubleClickCall;
    calls.m_pSetWheelDirection = &SetWheelDirectionCall;
    SetEngineInputCalls(&calls);
    m_pPreviousServices = SetInputServices(this);
    m_bInstalled = true;
}

void qCInputModule::Exit()
{
    // Done before the installed check, so queued double clicks are dropped even if Init never ran.
    m_vDoubleClicks.Clear();
    if (!m_bInstalled)
        return;
    m_bInstalled = false;
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        scheduler->UnlinkStep(this);
    qSEngineInputCalls calls = GetEngineInputCalls();
    // Init sets the eight entries together, so one comparison tells whether they are still this
    // module's. If someone else has installed other functions since, the table is left as it is.
    if (calls.m_pRegisterKeyAction == &RegisterActionCall)
    {
        calls.m_pRegisterKeyAction = nullptr;
        calls.m_pUnregisterKeyAction = nullptr;
        calls.m_pGetKeyTransition = nullptr;
        calls.m_pGetMouseButtons = nullptr;
        calls.m_pSetMainWindowState = nullptr;
        calls.m_pAddTypedCharacter = nullptr;
        calls.m_pAddDoubleClick = nullptr;
        calls.m_pSetWheelDirection = nullptr;
        SetEngineInputCalls(&calls);
    }
    // The previous services come back only if this module is still the current one; a later
    // replacement stays in place.
    if (GetInputServices() == this)
        SetInputServices(m_pPreviousServices);
    m_pPreviousServices = nullptr;
    // Every handle given out by RegisterEngineAction becomes invalid here.
    for (SEngineAction* action : m_vEngineActions)
        delete action;
    m_vEngineActions.Clear();
    qCInputPadManager::Get().CloseAllPads();
}

// Keys beyond the first kMaxActionKeys are dropped and a code outside the table is stored as 0;
// with five keys given, only the first three are used. Only the low four modifier bits are kept,
// and all the keys share them. The module owns the returned action; it lives until
// UnregisterEngineAction, Exit or the destructor deletes it.
qCInputModule::SEngineAction* qCInputModule::RegisterEngineAction(const char* label, const u32* keys, u32 keyCount,
                                                                  u32 modifiers, void (*callback)(void*), void* user)
{
    auto* action = new SEngineAction;
    action->m_oAction.SetName(label);
    for (u32 i = 0; i < keyCount && i < kMaxActionKeys; ++i)
        action->m_oAction.SetKey(i, keys[i] < qSInputKeyCode::Count ? keys[i] : 0, u8(modifiers & 0xF));
    action->m_pCallback = callback;
    action->m_pUser = user;
    action->m_oAction.SetStrokeCallback(action, &EngineActionStroke);
    action->m_oAction.Register();
    // Opens a slot at the front and fills it on the next line, which keeps the list newest first.
    m_vEngineActions.InsertAt(0);
    m_vEngineActions[0] = action;
    return action;
}

void qCInputModule::UnregisterEngineAction(SEngineAction* action)
{
    // Membership in the list is tested before the pointer is followed, so null or a handle that
    // Exit has already freed does nothing. The action must leave the registered set before its
    // memory goes, since UpdateAll would otherwise still visit it.
    if (action && m_vEngineActions.Remove(action))
    {
        action->m_oAction.Unregister();
        delete action;
    }
}

void qCInputModule::GetCurrentPadState(qSPadState& out) const
{
    out = qSPadState();
    const qSInputPadState& pad = qCInputPadManager::Get().GetMainState();
    // Pair 0 carries the two axes of the left stick. Each later pair carries one analog value in
    // both halves, so pair 1 fills entries 2 and 3 from m_aAnalogs[1].
    out.m_afAnalog[0] = pad.m_oLeftStick.m_fX;
    out.m_afAnalog[1] = pad.m_oLeftStick.m_fY;
    for (u32 i = 1; i < qSPadState::kPairCount; ++i)
        out.m_afAnalog[i * 2] = out.m_afAnalog[i * 2 + 1] = pad.m_aAnalogs[i].m_fValue;
}

const char* qCInputModule::GetMainDeviceName() const
{
    const qIInputPadDriver* device = GetMainInputDevice();
    if (!device || device->m_sModelId.GetLength() == 0)
        return nullptr;
    // The pointer refers to the device's own string, so it should not be kept beyond the life of
    // that device.
    return device->m_sModelId.CStr();
}

// The selector is one of the two named pads or a slot index. The main pad and the slots report
// false with a zero vector when no pad is there. The tool pad falls back to the main pad and then
// to the neutral state, so that selector returns true even with nothing connected.
bool qCInputModule::GetPadStick(i32 selector, bool left, qCVec2& out) const
{
    qCInputPadManager& pads = qCInputPadManager::Get();
    const qSInputPadState* state = nullptr;
    if (selector == qSInputStickBinding::kPadMain)
        state = pads.GetMainPad() ? &pads.GetMainPad()->m_oState : nullptr;
    else if (selector == qSInputStickBinding::kPadTool)
    {
        const qCInputPadManager::SPadNode* node = pads.GetToolPad() ? pads.GetToolPad() : pads.GetMainPad();
        state = node ? &node->m_oState : &pads.GetNeutralState();
    }
    else if (selector >= 0 && selector < i32(qCInputPadManager::kSlotCount))
        state = pads.GetSlot(u32(selector)) ? &pads.GetSlot(u32(selector))->m_oState : nullptr;
    if (!state)
    {
        out = qCVec2(0.0f, 0.0f);
        return false;
    }
    out = (left ? state->m_oLeftStick : state->m_oRightStick).Get();
    return true;
}

// Returns the lowest matching code, so the order of the code table decides between keys hit in the
// same step. Both ends of the range are inclusive, and a range reaching past the table is cut at
// its end.
bool qCInputModule::ScanRange(EScan scan, u32 first, u32 last, u32& outCode) const
{
    for (u32 code = first; code <= last && code < qSInputKeyCode::Count; ++code)
    {
        const qSInputKeyState& k = m_aKeys[code];
        if (!(k.m_uFlags & qSInputKeyState::kExists))
            continue;
        // Blocking hides transitions only: a blocked key that is down is still found by a Held
        // scan.
        const bool hit = scan == EScan::Held ? k.IsDown()
                         : scan == EScan::JustPressed ? (k.IsJustPressed() && !k.IsBlocked())
                                                      : (k.IsJustReleased() && !k.IsBlocked());
        if (hit)
        {
            outCode = code;
            return true;
        }
    }
    outCode = 0;
    return false;
}

// Short-circuits at the first device with a hit. Each failed scan writes 0 to outCode, so a false
// result leaves it at 0.
bool qCInputModule::ScanAny(EScan scan, u32& outCode, bool padButtonsOnly) const
{
    return ScanKeyboard(scan, outCode) || ScanMouse(scan, outCode) ||
           ScanUnionPad(scan, scan == EScan::JustPressed || padButtonsOnly, outCode);
}

// The text receives only the low byte while the code point list keeps the full value: 0x20AC adds
// 0xAC to the text and 0x20AC to the list. Both grow until ClearTypedText is called; the step does
// not empty them.
void qCInputModule::AddTypedCharacter(u32 value)
{
    m_sTypedText.AppendChar(qChar(value & 0xFF));
    m_vCodePoints.Append(value);
}

void qCInputModule::AddDoubleClick(i32 kind)
{
    m_vDoubleClicks.Append(kind);
}

void qCInputModule::AddBindingListener(void* context, BindingListener function)
{
    m_vBindingListeners.emplace_back(context, function);
}

// Matches context and function together and erases one entry, so a listener added twice has to be
// removed twice.
void qCInputModule::RemoveBindingListener(void* context, BindingListener function)
{
    const auto found =
        std::find(m_vBindingListeners.begin(), m_vBindingListeners.end(), std::make_pair(context, function));
    if (found != m_vBindingListeners.end())
        m_vBindingListeners.erase(found);
}

void qCInputModule::NotifyBindingChanged(u32 value)
{
    // Iterates over a copy, since a listener may add or remove listeners and so invalidate
    // iterators into the member. One removed during the round is still called in it, so its
    // context must live until the round ends.
    const auto listeners = m_vBindingListeners;
    for (const auto& [context, function] : listeners)
        function(context, value);
}

u32 qCInputModule::GetMouseButtons() const
{
    static constexpr u32 kButtons[] = {qSInputKeyCode::MouseLeft, qSInputKeyCode::MouseRight, qSInputKeyCode::MouseMiddle,
                                       qSInputKeyCode::MouseBack, qSInputKeyCode::MouseForward};
    // Bit i stands for kButtons[i]: left and middle held together give 1 + 4 = 5.
    u32 mask = 0;
    for (u32 i = 0; i < 5; ++i)
        mask |= m_aKeys[kButtons[i]].IsDown() ? 1u << i : 0u;
    return mask;
}

bool qCInputModule::HasInputFocus() const
{
    const qIEngine* engine = qIEngine::GetInstance();
    // Without an engine or a focus test the input counts as focused, so the step still polls.
    return !engine || !engine->m_pFocusTest || engine->m_pFocusTest(engine);
}

// Derives the movement from the previous position. With the lock at (400, 300), a cursor at (410,
// 295) and an 800 by 600 window, the delta is (10, -5) and the normalised delta about (0.0125,
// -0.0083). The cursor is then put back at (400, 300), so the next call measures from there again.
void qCInputModule::SetMainWindowState(u32 width, u32 height, i32 cursorX, i32 cursorY)
{
    const bool relock = m_bCursorLocked && HasInputFocus();
    if (relock)
    {
        // The cursor moved away from the centre since the last frame: that move is the delta.
        m_iCursorX = m_iLockX;
        m_iCursorY = m_iLockY;
    }
    m_uWindowWidth = width;
    m_uWindowHeight = height;
    if (cursorX != m_iCursorX || cursorY != m_iCursorY)
    {
        m_iDeltaX = cursorX - m_iCursorX;
        m_iDeltaY = cursorY - m_iCursorY;
        m_iCursorX = cursorX;
        m_iCursorY = cursorY;
        // The feed carries no time of its own, so the total time of the latest step stands in for
        // it.
        m_fLastMouseMoveTime = m_fLastStepTime;
        m_fTimeSinceMouseMove = 0.0f;
    }
    else
        m_iDeltaX = m_iDeltaY = 0;
    // A zero size, as a minimised window can have, is replaced by 1 to avoid dividing by zero.
    const f32 w = width ? f32(width) : 1.0f, h = height ? f32(height) : 1.0f;
    m_v2NormalisedPosition = qCVec2(f32(m_iCursorX) / w, f32(m_iCursorY) / h);
    m_v2NormalisedDelta = qCVec2(f32(m_iDeltaX) / w, f32(m_iDeltaY) / h);
    // Comes after the normalised values are computed, so these reflect where the cursor really was
    // and not the lock point.
    if (relock)
    {
        WarpPlatformCursor(MainWindowHandle(), m_iLockX, m_iLockY);
        m_iCursorX = m_iLockX;
        m_iCursorY = m_iLockY;
    }
}

void qCInputModule::SetCursorLock(bool locked)
{
    // A repeated request must not pass, because locking again would overwrite the lock point with
    // the current position.
    if (locked == m_bCursorLocked)
        return;
    m_bCursorLocked = locked;
    if (locked)
    {
        m_iLockX = m_iCursorX;
        m_iLockY = m_iCursorY;
        if (m_bCursorShown)
        {
            ShowPlatformCursor(false);
            m_bCursorShown = false;
        }
        m_bCursorHidden = true;
    }
    else
    {
        m_bCursorHidden = false;
        if (!m_bCursorShown)
        {
            ShowPlatformCursor(true);
            m_bCursorShown = true;
        }
    }
}

// Sends an up state through Update instead of clearing the entries, so the elapsed and total times
// reach each key just as for a polled release.
void qCInputModule::ReleaseAllKeys(const qSTime& time, bool blocked)
{
    for (u32 code = 0; code < qSInputKeyCode::NoKey; ++code)
    {
        if (m_aKeys[code].m_uFlags & qSInputKeyState::kExists)
            m_aKeys[code].Update(false, blocked, time.m_fElapsed, time.m_fTotal);
    }
}

void qCInputModule::UpdatePadGroup(u32 first, const qSInputPadState& state, const qSTime& time, bool blocked)
{
    // Bit b of the button mask drives the key first + b, so the pad's bit order and the key codes
    // of each group must stay aligned.
    for (u32 b = 0; b < qSInputKeyCode::kPadKeyCount; ++b)
        m_aKeys[first + b].Update((state.m_uButtons >> b) & 1, blocked, time.m_fElapsed, time.m_fTotal);
}

// One pad can drive several groups in the same step: the main pad feeds FirstPad, its own slot,
// and ToolPad when no tool pad is set. Absent pads are fed the neutral state, so keys held at
// disconnection are released and do not stay down.
void qCInputModule::UpdatePadKeys(const qSTime& time, bool blocked)
{
    qCInputPadManager& pads = qCInputPadManager::Get();
    const qSInputPadState& neutral = pads.GetNeutralState();
    const qCInputPadManager::SPadNode* main = pads.GetMainPad();
    const qCInputPadManager::SPadNode* tool = pads.GetToolPad() ? pads.GetToolPad() : main;
    UpdatePadGroup(qSInputKeyCode::FirstPad, main ? main->m_oState : neutral, time, blocked);
    UpdatePadGroup(qSInputKeyCode::ToolPad, tool ? tool->m_oState : neutral, time, blocked);
    UpdatePadGroup(qSInputKeyCode::UnionPad, pads.GetUnionState(), time, blocked);
    for (u32 slot = 0; slot < qCInputPadManager::kSlotCount; ++slot)
    {
        const qCInputPadManager::SPadNode* node = pads.GetSlot(slot);
        UpdatePadGroup(qSInputKeyCode::GetPadKey(slot, 0), node ? node->m_oState : neutral, time, blocked);
    }
}

void qCInputModule::Execute(const qSTime& time)
{
    m_fLastStepTime = time.m_fTotal;
    // Taken once so that all keys of a step agree. A counter of 2 blocks this step and the next,
    // and the third runs free.
    const bool blocked = m_iBlockCounter > 0;
    qCInputPadManager& pads = qCInputPadManager::Get();

    if (!HasInputFocus())
    {
        // Everything is released; held keys give a fresh press when the focus comes back.
        ReleaseAllKeys(time, blocked);
    }
    else
    {
        m_fTimeSinceMouseMove += time.m_fElapsed;
        // Code 0 is left out; it is what the scans report for no hit and what registration stores
        // for an invalid key.
        for (u32 code = 1; code <= qSInputKeyCode::MouseForward; ++code)
        {
            const u32 virtualKey = qSInputKeyCode::GetVirtualKey(code);
            if (virtualKey && (m_aKeys[code].m_uFlags & qSInputKeyState::kExists))
                m_aKeys[code].Update(IsPlatformKeyDown(virtualKey), blocked, time.m_fElapsed, time.m_fTotal);
        }
        // Kind 0 is the left button and 1 the right. Several double clicks of one kind between two
        // steps count as one.
        const bool leftDouble = m_vDoubleClicks.Contains(0), rightDouble = m_vDoubleClicks.Contains(1);
        m_aKeys[qSInputKeyCode::MouseDoubleLeft].Update(leftDouble, blocked, time.m_fElapsed, time.m_fTotal);
        m_aKeys[qSInputKeyCode::MouseDoubleRight].Update(rightDouble, blocked, time.m_fElapsed, time.m_fTotal);
        m_aKeys[qSInputKeyCode::MouseWheelUp].Update(m_iWheel == 1, blocked, time.m_fElapsed, time.m_fTotal);
        m_aKeys[qSInputKeyCode::MouseWheelDown].Update(m_iWheel == -1, blocked, time.m_fElapsed, time.m_fTotal);

        // Reading, detection and trimming precede UpdatePadKeys, so the key groups are built from
        // the pads that remain after the count is cut to the effective limit.
        pads.ReadAllPads();
        pads.DetectPads(false);
        while (pads.GetConnectedCount() > pads.GetEffectivePadCount())
            pads.TrimToCount();
        UpdatePadKeys(time, blocked);

        const qSInputPadState& main = pads.GetMainState();
        // The array belongs to the caller and must outlive its registration. An entry with an axis
        // out of range keeps its value, as do all entries while the focus is away.
        for (u32 i = 0; m_pReadouts && i < m_uReadoutCount; ++i)
        {
            const i32 axis = m_pReadouts[i].m_iAxis;
            if (axis >= 0 && axis < i32(qSInputPadState::AnalogCount))
                m_pReadouts[i].m_fValue = main.m_aAnalogs[axis].m_fValue;
        }
    }

    // Recomputed after the keys and before the actions, so actions see the modifiers of this step.
    // Only bits 0 to 2 are replaced; the higher ones pass through.
    m_uModifiers = u8((m_uModifiers & ~0x7) | (m_aKeys[qSInputKeyCode::Shift].IsDown() ? InputModifier_Shift : 0) |
                      (m_aKeys[qSInputKeyCode::Ctrl].IsDown() ? InputModifier_Ctrl : 0) |
                      (m_aKeys[qSInputKeyCode::Alt].IsDown() ? InputModifier_Alt : 0));

    qCInputKeyAction::UpdateAll(time);

    // Wheel and double clicks last for one step. They are dropped without focus too, so they do
    // not fire later when it returns.
    m_iWheel = 0;
    m_vDoubleClicks.Clear();
    // Runs after the actions, so a count set by an action's callback already loses one in the same
    // step.
    if (m_iBlockCounter > 0)
        --m_iBlockCounter;
}

namespace
{
void FillInputEventKind(qIMetaClass* meta)
{
    using K = qSInputKeyEventKind;
    // Static, so the table stays valid after the function returns. The count passed to
    // FillEnumMetaClass has to match its number of rows.
    static const qSMetaEnumValueDesc kValues[] = {
        {K::JustStroke, "JustStroke", K::GetName(K::JustStroke)},
        {K::JustReleased, "JustReleased", K::GetName(K::JustReleased)},
        {K::Pressed, "Pressed", K::GetName(K::Pressed)},
    };
    FillEnumMetaClass(meta, "qSInputKeyEventKind::EType", "Input Event Kind", kValues, 3);
}
} // namespace

Q_META_ENUM_REGISTER(qSInputKeyEventKind::EType, &FillInputEventKind)
