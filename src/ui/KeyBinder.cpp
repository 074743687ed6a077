/*
 * Captures one key press for the options menu and stores it in a game value. The row's
 * StartBinding creates a binder state, hands it the accept flags and three delegates, and makes it
 * the menu's pending child. Update then polls the input module until a code passes or a cancel key
 * is pressed, and Leave calls back into the row. The delegates point at the row, so it has to
 * outlive a waiting binder. Code 0 stands for no key throughout the binder.
 */
#include "ui/KeyBinder.h"

#include "game_framework/InputKeys.h"
#include "input/InputModule.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UILabel.h"

namespace
{
// A held key does not count, nor does a press that is already blocked, so input consumed elsewhere
// is not bound.
bool JustPressed(const qCInputModule& input, u32 code)
{
    const qSInputKeyState& state = input.GetKeyState(code);
    return (state.m_uFlags & qSInputKeyState::kExists) && state.IsJustPressed() && !state.IsBlocked();
}
} // namespace

Q_META_CLASS_REGISTER(qCGameOptionsInputKeyBinderGs, qIGameState, MetaClassOption_NoCopy, nullptr)

qCGameOptionsInputKeyBinderGs::~qCGameOptionsInputKeyBinderGs()
{
    // Covers a binder destroyed without Leave, as when StartBinding replaces a waiting one. Leave
    // nulls the pointer, so the layer is not closed twice.
    if (m_pWindow)
        m_pWindow->CloseAndDelete();
}

bool qCGameOptionsInputKeyBinderGs::IsEngineExcluded(u32 key)
{
    for (u32 excluded : kEngineExcludedKeys)
        if (key == excluded)
            return true;
    return false;
}

void qCGameOptionsInputKeyBinderGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    qCUIWindow* parent = FindGameUiDesktop();
    if (!parent)
        parent = GetRootWindow();
    // Entering again keeps the layer that is already up. With no parent window there is no layer,
    // and Update still works because it does not use one.
    if (!parent || m_pWindow)
        return;
    m_pWindow = new qCUIPicture();
    parent->AddChild(m_pWindow);
    if (qIRenderModule::HasInstance())
        m_pWindow->SetTexture(qIRenderModule::GetInstance()->GetWhiteTexture());
    m_pWindow->m_cColor = qCColor(0.0f, 0.0f, 0.0f, 0.0f);
    m_pWindow->SetName(qCTString<>("KeyBinder"));
    m_pWindow->SetMargins(0, 0);
    m_pWindow->FillParent(true);
}

u32 qCGameOptionsInputKeyBinderGs::Scan(u32 first, u32 last) const
{
    const qCInputModule* input = qCInputModule::GetInstance();
    // Codes are tried upwards, so the lowest of several pressed in one step wins. The filter can
    // only narrow the choice: an engine-excluded code is refused even if the filter lets it
    // through.
    for (u32 code = first; input && code <= last; ++code)
        if (JustPressed(*input, code) && (!m_dFilter.IsBound() || m_dFilter(code)) && !IsEngineExcluded(code))
            return code;
    return 0;
}

void qCGameOptionsInputKeyBinderGs::Update(const qSTime&)
{
    // The key that opened the binder is still down in the step that pushed it.
    if (!m_bStarted)
    {
        m_bStarted = true;
        return;
    }
    const qCInputModule* input = qCInputModule::GetInstance();
    if (!input || !IsActive())
        return;
    // Both cancel codes are also engine-excluded, so Scan cannot return them; a cancel on its own
    // leaves m_uChosenKey at 0, which Leave reports as cancelled.
    for (u32 cancel : kCancelKeys)
        if (JustPressed(*input, cancel))
            MarkClosing();
    // A later range wins over an earlier one pressed in the same step.
    struct SRange
    {
        bool m_bAccepted;
        u32 m_uFirst;
        u32 m_uLast;
    };
    // With keyboard and mouse accepted, codes 10 and 85 pressed in one step store 10 first, then
    // 85 over it. The pad has two ranges under one flag, so 106 wins over 94 in the same way.
    const SRange ranges[] = {{m_bAcceptKeyboard, 1, 84}, {m_bAcceptMouse, 85, 93}, {m_bAcceptPad, 94, 105},
                             {m_bAcceptPad, 106, 109}};
    for (const SRange& range : ranges)
    {
        if (!range.m_bAccepted)
            continue;
        if (const u32 code = Scan(range.m_uFirst, range.m_uLast))
        {
            m_uChosenKey = code;
            MarkClosing();
        }
    }
}

void qCGameOptionsInputKeyBinderGs::Leave(const qSTime& time)
{
    // One delegate is called per Leave, picked by m_uChosenKey alone; the row's cancel handler
    // ignores the 0 it gets.
    if (m_uChosenKey)
        m_dChosen(m_uChosenKey);
    else
        m_dCancel(0u);
    if (m_pWindow)
    {
        m_pWindow->CloseAndDelete();
        m_pWindow = nullptr;
    }
    // Without this, the press just bound could also act on the UI that takes over.
    if (qCInputModule* input = qCInputModule::GetInstance())
        input->SetInputBlockCounter(kInputLockFrames);
    qIGameState::Leave(time);
}

// ---- the key-binding row

void qCOptionsMenuKeyBindingElementGameUi::Setup(const qCTString<>& title, i32* value, const qCTString<>& actionName,
                                                 const qCTString<>& prompt)
{
    // The address is kept, not the value, so it must stay valid while the row is in use: SetValue
    // and OnKeyChosen write through it.
    m_pValue = value;
    m_bAcceptKeyboard = true;
    m_bAcceptMouse = true;
    m_bAcceptPad = false;
    // OnLoaded finds the display, so it has to run before Setup for the action name and glyph
    // choice to arrive.
    if (m_pInputDisplay)
    {
        m_pInputDisplay->m_bKeyboardGlyphs = true;
        m_pInputDisplay->m_bPadGlyphs = false;
        m_pInputDisplay->m_sActionName = actionName;
    }
    SetValueText(prompt);
    // Puts the current value back unchanged, which serves to notify and refresh. A null pointer
    // passes 0, and nothing is written.
    SetValue(value ? *value : 0);
    if (m_pTitleLabel)
        m_pTitleLabel->SetText(title);
    RefreshValue();
}

void qCOptionsMenuKeyBindingElementGameUi::SetValue(i32 key)
{
    if (m_pValue)
        *m_pValue = key;
    NotifyValue();
    RefreshValue();
}

void qCOptionsMenuKeyBindingElementGameUi::OnLoaded(qCUIWindow* window)
{
    qCOptionsMenuElementGameUi::OnLoaded(window);
    m_pInputDisplay = window->FindDescendantOf<qCUIGameInputDisplay>(qCTString<>("INPUT_DISPLAY"));
    if (m_pMainButton)
    {
        // The row acts through its main button: a row description with arrows must not lock it.
        m_pMainButton->SetLocked(false);
        m_pMainButton->m_dActivated.ConnectMember<&qCOptionsMenuKeyBindingElementGameUi::OnMain>(this);
        if (m_pMainButton->m_pNavigable)
            m_pMainButton->m_pNavigable->m_bClickOnPress = true;
    }
}

void qCOptionsMenuKeyBindingElementGameUi::OnUnload()
{
    // The connection holds this row's address, so it is undone before the base class unloads.
    if (m_pMainButton)
        m_pMainButton->m_dActivated.RemoveMember<&qCOptionsMenuKeyBindingElementGameUi::OnMain>(this);
    m_pInputDisplay = nullptr;
    qCOptionsMenuElementGameUi::OnUnload();
}

void qCOptionsMenuKeyBindingElementGameUi::RefreshValue()
{
    // The prompt and the key display swap places: one is shown exactly when the other is hidden.
    // This depends on the menu's pending child, so a refresh has to follow each change of it.
    const bool pending = m_pMenu && m_pMenu->GetPendingChild();
    if (m_pValueLabel)
        m_pValueLabel->Show(pending, false);
    if (m_pInputDisplay)
        m_pInputDisplay->Show(!pending, false);
    UpdateArrows();
}

bool qCOptionsMenuKeyBindingElementGameUi::IsKeyAllowed(u32 key) const
{
    return !m_vExcludedKeys.Contains(key);
}

void qCOptionsMenuKeyBindingElementGameUi::StartBinding()
{
    if (!m_pMenu)
        return;
    auto* binder = new qCGameOptionsInputKeyBinderGs();
    binder->m_bAcceptKeyboard = m_bAcceptKeyboard;
    binder->m_bAcceptMouse = m_bAcceptMouse;
    binder->m_bAcceptPad = m_bAcceptPad;
    // The row is asked at every candidate press, so a change to m_vExcludedKeys while the binder
    // waits takes effect.
    binder->m_dFilter =
        qCGameOptionsInputKeyBinderGs::FilterDelegate::FromMember<&qCOptionsMenuKeyBindingElementGameUi::IsKeyAllowed>(
            this);
    binder->m_dChosen =
        qCGameOptionsInputKeyBinderGs::KeyDelegate::FromMember<&qCOptionsMenuKeyBindingElementGameUi::OnKeyChosen>(this);
    binder->m_dCancel = qCGameOptionsInputKeyBinderGs::KeyDelegate::FromMember<
        &qCOptionsMenuKeyBindingElementGameUi::OnBindingCancelled>(this);
    // A binder already waiting is replaced, not leaked.
    delete m_pMenu->GetPendingChild();
    m_pMenu->SetPendingChild(binder);
    RefreshValue();
}

void qCOptionsMenuKeyBindingElementGameUi::OnKeyChosen(u32 key)
{
    // Listeners run before the value is written and can still read the old key through m_pValue.
    m_dKeyListeners.Invoke(this, key);
    if (m_pValue)
        *m_pValue = i32(key);
    NotifyChange();
    // The value is read again after NotifyChange, so a correction made there is what the input
    // module hears; without a value pointer it gets the pressed key.
    if (qCInputModule* input = qCInputModule::GetInstance())
        input->NotifyBindingChanged(m_pValue ? u32(*m_pValue) : key);
    RefreshValue();
}
