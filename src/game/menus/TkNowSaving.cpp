/*
 * Shows a saving indicator for as long as a request runs, but never for less than its display
 * time. A request's start restarts the countdown and its finish only asks for the hide; whichever
 * comes last, the finish or the end of the countdown, hides the window. UpdateOnClock has to be
 * called regularly, as it moves both the countdown and the dots.
 */
#include "game/menus/TkNowSaving.h"

#include "game_framework/SavesSceneContext.h"
#include "kernel/system/Log.h"
#include "ui/toolkit/UILabel.h"

void qCTkNowSaving::Bind(qCUIWindow* window, qCUILabel* label)
{
    m_pWindow = window;
    m_pLabel = label;
}

void qCTkNowSaving::Listen(qCSavesSceneContext* saves)
{
    // The old context is still used here to remove the handlers, so it must be alive. Listening to
    // the same context twice leaves one connection, not two.
    if (m_pSaves)
    {
        m_pSaves->m_oOnRequestStarted.RemoveMember<&qCTkNowSaving::OnOperationStarted>(this);
        m_pSaves->m_oOnRequestFinished.RemoveMember<&qCTkNowSaving::OnOperationFinished>(this);
    }
    m_pSaves = saves;
    if (m_pSaves)
    {
        m_pSaves->m_oOnRequestStarted.ConnectMember<&qCTkNowSaving::OnOperationStarted>(this);
        m_pSaves->m_oOnRequestFinished.ConnectMember<&qCTkNowSaving::OnOperationFinished>(this);
    }
}

void qCTkNowSaving::OnOperationStarted(qSSaveRequest* request)
{
    if (!request || !m_pWindow)
        return;
    const bool load = request->m_eOperation == SaveOperation_Load;
    if (qCUIWindow* label = m_pWindow->FindDescendant("LOAD_LABEL"_qs))
        label->Show(load, false);
    if (qCUIWindow* label = m_pWindow->FindDescendant("SAVE_LABEL"_qs))
        label->Show(!load, false);
    Show();
    qLogInfo("Now saving: shown for a %s of the %s", load ? "load" : "save",
             qCSavesSceneContext::GetTargetName(request->m_eTarget));
}

void qCTkNowSaving::OnOperationFinished(qSSaveRequest*)
{
    if (m_pWindow)
        RequestHide();
}

void qCTkNowSaving::Show()
{
    // A request that starts while the indicator is up gets the full time again, and a hide still
    // pending from an earlier one is dropped.
    m_fRemaining = kDisplayTime;
    m_fDotsTimer = 0.0f;
    m_iDots = 0;
    m_bHidePending = false;
    m_bShown = true;
    if (m_pWindow)
        m_pWindow->Show(true, false);
}

void qCTkNowSaving::RequestHide()
{
    m_bHidePending = true;
    // A save finished after 0.5 s leaves the hide to Update, 2.5 s later; one finished after 5 s
    // hides here at once.
    if (m_bShown && m_fRemaining <= 0.0f)
        Hide();
}

void qCTkNowSaving::Hide()
{
    m_bHidePending = false;
    m_bShown = false;
    if (m_pWindow)
        m_pWindow->Show(false, false);
}

void qCTkNowSaving::UpdateOnClock(u64 microseconds)
{
    const u64 last = m_bClockStarted ? m_uLastClock : microseconds;
    m_uLastClock = microseconds;
    m_bClockStarted = true;
    // The first call and a clock that went back both give 0; the unsigned difference would
    // otherwise wrap to a huge step. From 1000000 to 1016000 gives 0.016 s.
    Update(microseconds > last ? f32(f64(microseconds - last) * 0.000001) : 0.0f);
}

void qCTkNowSaving::Update(f32 dt)
{
    if (m_fRemaining <= 0.0f)
        return;
    m_fRemaining = m_fRemaining > dt ? m_fRemaining - dt : 0.0f;
    // The line above stores an exact 0 when time runs out, so the equality test holds.
    if (m_fRemaining == 0.0f && m_bHidePending)
    {
        Hide();
        return;
    }
    if (m_fDotsTimer < 0.0f)
        return;
    m_fDotsTimer = m_fDotsTimer > dt ? m_fDotsTimer - dt : 0.0f;
    // Show sets the timer to 0, so the first update writes "." at once, and ".." follows 0.2 s
    // later.
    if (m_fDotsTimer == 0.0f && m_pLabel)
    {
        static const char* const dots[] = {".", "..", "..."};
        m_pLabel->Show(true, true);
        m_pLabel->SetText(qCTString<>(dots[m_iDots]));
        m_iDots = m_iDots == 2 ? 0 : m_iDots + 1;
        m_fDotsTimer = kDotsStep;
    }
}
