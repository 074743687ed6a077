/*
 * Shows a message box and carries one answer from a key or button to the result delegate. Enter
 * loads the shared window, fills its labels, binds the buttons and arranges it for the message's
 * kind. Update first waits out the fade-in, then reads keys; Confirm and Cancel merely start a
 * close timer, and when that ends Update either calls the delegate or marks the state as closing.
 * Leave unbinds and unloads the window and delivers the answers that the timer did not. The scene,
 * level, parent and keys sit in one static settings record, which has to be filled before a
 * message is entered.
 */
#include "ui/game_states/ModalMessageGs.h"

#include "game_framework/InputKeyAction.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/elements/Navigation.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILabel.h"

namespace
{
qSModalMessageSettings& Settings()
{
    static qSModalMessageSettings s_Settings;
    return s_Settings;
}

// A key action that went down this step and was not taken by another action; its keys are then
// consumed.
bool TakePress(qCInputKeyAction* action)
{
    // A null action counts as not pressed, so navigation keys that were never set are harmless to
    // poll.
    if (!action || !action->IsJustStroke())
        return false;
    action->ConsumeKeys();
    return true;
}

template <class T>
T* FindNamed(qCUIWindow* window, const char* name)
{
    return window ? window->FindDescendantOf<T>(qCTString<>(name)) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCModalSystemMessageGs, qIGameState, MetaClassOption_NoCopy, nullptr)

qCModalSystemMessageGs::~qCModalSystemMessageGs()
{
    // A virtual call in a destructor reaches this class's UnloadWindow, not an override, so a
    // derived class that loads its window another way has to unload it in its own destructor.
    UnloadWindow();
}

qSModalMessageSettings& qCModalSystemMessageGs::GetSettings()
{
    return Settings();
}

void qCModalSystemMessageGs::SetWindowDesc(qCGameScene* scene, const qSResourcePath& level, qCUIWindow* parent,
                                           const qSUIRect& rect, const qCTDelegate<void(u32)>& openNotifier)
{
    qSModalMessageSettings& settings = Settings();
    settings.m_pScene = scene;
    settings.m_oLevel = level;
    settings.m_pParent = parent;
    settings.m_oRect = rect;
    settings.m_dOpenNotifier = openNotifier;
}

void qCModalSystemMessageGs::SetKeys(qCInputKeyAction* confirm, qCInputKeyAction* cancel)
{
    Settings().m_pConfirm = confirm;
    Settings().m_pCancel = cancel;
}

void qCModalSystemMessageGs::SetNavigationKeys(qCInputKeyAction* up, qCInputKeyAction* down, qCInputKeyAction* right,
                                               qCInputKeyAction* left)
{
    // The slot number is cast to qCUINavigable::EDirection in Navigate, so this order must match
    // that enum. Note that the parameters take right before left while the slots hold left before
    // right.
    qCInputKeyAction** keys = Settings().m_apNavigation;
    keys[0] = up;
    keys[1] = down;
    keys[2] = left;
    keys[3] = right;
}

bool qCModalSystemMessageGs::IsConfigured()
{
    // The navigation keys and the open notifier are not required here.
    const qSModalMessageSettings& s = Settings();
    return s.m_pScene && !s.m_oLevel.IsEmpty() && s.m_pParent && s.m_oRect != qSUIRect{} && s.m_pConfirm &&
           s.m_pCancel;
}

qCModalSystemMessageGs* qCModalSystemMessageGs::FindOpenMessage(const qCGameStateStack& stack)
{
    // The downcast holds because the search is limited to states of this class's kind.
    return static_cast<qCModalSystemMessageGs*>(stack.FindStateOfKind(GetStaticMetaClass()));
}

void qCModalSystemMessageGs::SetTexts(const qCTString<>& title, const qCTString<>& message, u32 kind)
{
    // Only the strings are stored; the labels are written in Enter, so a call made while the box
    // is already open does not change what it shows.
    m_sTitle = title;
    m_sMessage = message;
    m_sSubtitle.Clear();
    m_uKind = kind;
}

qCUIWindow* qCModalSystemMessageGs::LoadWindow()
{
    const qSModalMessageSettings& s = Settings();
    // The rectangle copied when the settings were made can predate the window's size: the desktop's
    // main area at the time the message opens sizes its texts.
    const qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
    // The stored rectangle is used only when there is no desktop or its main area is still empty.
    const qSUIRect rect = desktop && desktop->GetMainRect() != qSUIRect{} ? desktop->GetMainRect() : s.m_oRect;
    if (!s.m_pScene || !m_oHolder.Load(s.m_pScene, s.m_oLevel, s.m_pParent, rect))
        return nullptr;
    return m_oHolder.GetWindow();
}

void qCModalSystemMessageGs::UnloadWindow()
{
    m_oHolder.Unload();
}

void qCModalSystemMessageGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    m_bTakesKeysLogged = false;
    m_pWindow = LoadWindow();
    if (m_pWindow)
    {
        m_pTitleLabel = FindNamed<qCUILabel>(m_pWindow, "TITLE_LABEL");
        m_pSubtitleLabel = FindNamed<qCUILabel>(m_pWindow, "SUBTITLE_LABEL");
        m_pMessageLabel = FindNamed<qCUILabel>(m_pWindow, "MESSAGE_LABEL");
        m_pZone = FindNamed<qCUINavigableZone>(m_pWindow, "NAVIGATION_ZONE");
        // The same frame name is looked up as a plain window here and as a navigable below. A
        // description whose frames are not navigable can therefore still have them moved or hidden
        // by ApplyKind.
        m_pOkFrame = m_pWindow->FindDescendant(qCTString<>("OK_FRAME"));
        m_pCancelFrame = m_pWindow->FindDescendant(qCTString<>("CANCEL_FRAME"));
        m_pOkNavigable = FindNamed<qCUINavigable>(m_pWindow, "OK_FRAME");
        m_pCancelNavigable = FindNamed<qCUINavigable>(m_pWindow, "CANCEL_FRAME");
        m_pOkButton = FindNamed<qCUIGameButton>(m_pWindow, "OK_GAMEBUTTON");
        m_pCancelButton = FindNamed<qCUIGameButton>(m_pWindow, "CANCEL_GAMEBUTTON");
        for (qCUIGameButton* button : {m_pOkButton, m_pCancelButton})
            if (button)
                button->m_dHovered.ConnectMember<&qCModalSystemMessageGs::OnButtonHovered>(this);
        if (m_pOkButton)
            m_pOkButton->m_dActivated.ConnectMember<&qCModalSystemMessageGs::OnOkActivated>(this);
        if (m_pCancelButton)
            m_pCancelButton->m_dActivated.ConnectMember<&qCModalSystemMessageGs::OnCancelActivated>(this);
        if (m_pTitleLabel)
            m_pTitleLabel->SetText(m_sTitle);
        if (m_pSubtitleLabel)
            m_pSubtitleLabel->SetText(m_sSubtitle);
        if (m_pMessageLabel)
            m_pMessageLabel->SetText(m_sMessage);
        ApplyKind();
        // Hidden at once first, so that the second call starts a fade-in from the hidden state.
        m_pWindow->Show(false, true);
        m_pWindow->Show(true, false);
        // Keys wait for as long as the fade-in lasts. Without a window the delay keeps its
        // negative start value and keys are read from the first active update.
        m_fInputDelay = m_pWindow->m_fFadeTime;
    }
    // Sent even when no window could be loaded, so that the 0 sent by Leave has a matching 1.
    Settings().m_dOpenNotifier(1u);
}

void qCModalSystemMessageGs::ApplyKind()
{
    qCUINavigable* target = nullptr;
    if (m_uKind == Kind_OkOnly)
    {
        if (m_pOkFrame && m_pCancelFrame)
        {
            const i32 okX = m_pOkFrame->GetX();
            // With a single button left, OK moves to the midpoint between both frames: OK at 100
            // and Cancel at 300 gives 100 + 200 / 2 = 200.
            m_pOkFrame->SetX(okX + (m_pCancelFrame->GetX() - okX) / 2);
        }
        if (m_pCancelFrame)
            m_pCancelFrame->Show(false, true);
        target = m_pOkNavigable;
    }
    else if (m_uKind == Kind_Navigable)
    {
        for (qCUINavigable* navigable : {m_pOkNavigable, m_pCancelNavigable})
            if (navigable)
                navigable->SetEnabled(true);
        if (m_pZone)
            m_pZone->ResolveLinks();
        // Focus starts on Cancel, so a confirm press made without moving first goes to the Cancel
        // navigable.
        target = m_pCancelNavigable;
    }
    else if (m_uKind == Kind_NoButtons)
    {
        for (qCUIWindow* frame : {m_pOkFrame, m_pCancelFrame})
            if (frame)
                frame->Show(false, true);
    }
    // Kind_OkCancel gets no focus because its keys answer directly in Update. If the wanted frame
    // is not navigable, the zone's first navigable takes the focus instead.
    if ((m_uKind == Kind_OkOnly || m_uKind == Kind_Navigable) && m_pZone && !m_pZone->GetNavigables().IsEmpty())
        m_pZone->SetFocus(target ? target : m_pZone->GetNavigables()[0], true);
}

void qCModalSystemMessageGs::Navigate()
{
    if (!m_pZone || m_pZone->GetNavigables().IsEmpty())
        return;
    const qCInputKeyAction* const* keys = Settings().m_apNavigation;
    for (u32 direction = 0; direction < 4; ++direction)
    {
        const auto d = qCUINavigable::EDirection(direction);
        // CanMove is asked first so that a key pointing nowhere is not consumed.
        if (!m_pZone->CanMove(d) || !TakePress(const_cast<qCInputKeyAction*>(keys[direction])))
            continue;
        const qCUINavigable* before = m_pZone->GetFocus();
        m_pZone->Move(d);
        // A test (and a player's report) sees the key reach the box, not a fixed wait.
        if (const qCUINavigable* focus = m_pZone->GetFocus(); focus && focus != before)
            qLogInfo("Message: \"%s\" focus on %s", m_sTitle.CStr(), focus->GetName().CStr());
    }
    // The press is consumed here, and the focused navigable decides the answer, not the confirm
    // branch in Update.
    if (TakePress(Settings().m_pConfirm))
        if (qCUINavigable* focus = m_pZone->GetFocus())
            focus->Validate();
}

void qCModalSystemMessageGs::Update(const qSTime& time)
{
    // A delay of 0.25 with steps of 0.1 runs out on the third update, and keys are first read on
    // the fourth.
    if (m_fInputDelay > 0.0f)
    {
        m_fInputDelay -= time.m_fElapsed;
        // Keys are read from the next update on: a key pressed before this line is lost.
        if (m_fInputDelay <= 0.0f)
            LogTakesKeys();
    }
    else if (m_fCloseTimer < 0.0f && IsActive())
    {
        // Covers messages that had no delay to count down; the flag keeps it to one line per
        // showing.
        LogTakesKeys();
        if (m_uKind == Kind_Navigable)
            Navigate();
        // A press is consumed before the kind is checked, so a key with no effect here, such as
        // cancel on Kind_OkOnly, does not reach whoever reads it later.
        if (TakePress(Settings().m_pConfirm))
        {
            if (m_uKind == Kind_OkCancel || m_uKind == Kind_OkOnly)
                Confirm();
        }
        else if (TakePress(Settings().m_pCancel))
        {
            if (m_uKind == Kind_OkCancel || m_uKind == Kind_Navigable)
                Cancel();
        }
    }
    // A negative timer means that no answer is pending. A timer started by a key above already
    // loses this update's elapsed time below.
    if (m_fCloseTimer < 0.0f)
        return;
    m_fCloseTimer -= time.m_fElapsed;
    if (m_fCloseTimer > 0.0f)
        return;
    // Once: a delegate that keeps the state open must not hear the answer every frame.
    m_fCloseTimer = -1.0f;
    if (m_uResultMode == Result_OnTimer || (m_uResultMode == Result_ConfirmedOnTimer && m_bConfirmed))
    {
        // The zone is still read after this call, so the delegate may ask for the state to close
        // but must not delete it on the spot.
        m_dResult(this, m_bConfirmed);
        if (m_pZone)
            m_pZone->SetEnabled(false);
    }
    else
        MarkClosing();
}

void qCModalSystemMessageGs::LogTakesKeys()
{
    if (m_bTakesKeysLogged)
        return;
    m_bTakesKeysLogged = true;
    qLogInfo("Message: \"%s\" takes keys", m_sTitle.CStr());
}

void qCModalSystemMessageGs::StartClosing(bool fadeOut)
{
    if (!m_pWindow)
    {
        // There is no fade to wait for, but the answer still goes through the timer, so it arrives
        // from Update and not from inside Confirm or Cancel.
        m_fCloseTimer = kCloseTimeWithoutWindow;
        return;
    }
    m_fCloseTimer = m_pWindow->m_fFadeTime;
    if (fadeOut)
        m_pWindow->Show(false, false);
}

void qCModalSystemMessageGs::Confirm()
{
    // The first confirmation wins: once set, the flag turns away later Confirm and Cancel calls,
    // and it is also the value the delegate receives.
    if (m_bConfirmed)
        return;
    m_bConfirmed = true;
    // In the timer modes the confirmed window stays visible, since the delegate then closes or
    // replaces the state itself. A cancelled message fades out in each mode.
    StartClosing(m_uResultMode == Result_OnLeave);
}

void qCModalSystemMessageGs::Cancel()
{
    if (m_bConfirmed)
        return;
    StartClosing(true);
}

void qCModalSystemMessageGs::Forget()
{
    m_pWindow = nullptr;
    m_pTitleLabel = m_pSubtitleLabel = m_pMessageLabel = nullptr;
    m_pZone = nullptr;
    m_pOkFrame = m_pCancelFrame = nullptr;
    m_pOkNavigable = m_pCancelNavigable = nullptr;
    m_pOkButton = m_pCancelButton = nullptr;
}

void qCModalSystemMessageGs::Leave(const qSTime& time)
{
    if (m_pWindow)
    {
        // The buttons belong to the window, so the handlers come off before it is unloaded.
        for (qCUIGameButton* button : {m_pOkButton, m_pCancelButton})
            if (button)
                button->m_dHovered.RemoveMember<&qCModalSystemMessageGs::OnButtonHovered>(this);
        if (m_pOkButton)
            m_pOkButton->m_dActivated.RemoveMember<&qCModalSystemMessageGs::OnOkActivated>(this);
        if (m_pCancelButton)
            m_pCancelButton->m_dActivated.RemoveMember<&qCModalSystemMessageGs::OnCancelActivated>(this);
        UnloadWindow();
    }
    Forget();
    // This is the complement of the test in Update, so each mode reports from one place. In
    // Result_ConfirmedOnTimer a confirmed answer was already sent by the timer, while a cancelled
    // one is sent here. Forget has run by now, so the delegate sees a message without a window.
    if (m_uResultMode == Result_OnLeave || (m_uResultMode == Result_ConfirmedOnTimer && !m_bConfirmed))
        m_dResult(this, m_bConfirmed);
    Settings().m_dOpenNotifier(0u);
    qIGameState::Leave(time);
}
