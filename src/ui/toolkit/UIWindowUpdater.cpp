/*
 * Runs timed window animations as a chain of calls: the root desktop calls Tick, Tick calls the
 * subclass's Start once and then Step, and Step turns the elapsed share of the duration into an
 * eased fraction that blends start and target values. Attach and Detach keep two registrations in
 * step, the window's linked chain of updaters and the root's update list. A step can close its own
 * window, so Tick checks the window again after calling out, and the freeing of a self-owned
 * updater waits until Tick is done.
 */
#include "ui/toolkit/UIWindowUpdater.h"

#include "app/Scheduler.h"
#include "maths/Scalar.h"
#include "ui/toolkit/UIManager.h"

#include <cmath>

namespace
{
// Truncated toward zero, held within a billion pixels so that window sums stay inside i32 (a far
// target or a non-number never overflows).
i32 TruncToInt(f32 value)
{
    // Only a non-number differs from itself. It must be caught here, because it would fail both
    // range tests below and reach the cast, which is undefined for it.
    if (!(value == value))
        return 0;
    if (value >= 1e9f)
        return 1000000000;
    if (value <= -1e9f)
        return -1000000000;
    return static_cast<i32>(value);
}

// Start time, end time and the eased fraction; true once the frame reached the end. A duration
// that is not a positive number ends on the first step.
bool EasedFraction(const qSTime& time, f32 startTime, f32 endTime, f32 duration, i32 easing, f32& e)
{
    // Both tests are negated so that a non-number in either also ends the animation. On this path
    // e is left as the caller set it.
    if (!(time.m_fTotal < endTime) || !(duration > 0.0f))
        return true;
    // With start 10, duration 2 and time 10.5, u is 0.25; a linear size from 100 to 300 then
    // stands at 150.
    f32 u = (time.m_fTotal - startTime) / duration;
    // A time before the start would give a negative u, so the fraction is clamped before easing.
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    e = UIUpdaterEasing(easing, u);
    return false;
}
} // namespace

// Every curve maps 0 to 0 and 1 to 1, so easing alters only the pace in between. At u = 0.5 the
// results are 0.5 for case 0, about 0.29 for case 1, about 0.71 for case 2 and 0.5 for the
// default.
f32 UIUpdaterEasing(i32 easing, f32 u)
{
    switch (easing)
    {
    case 0:
        return u;
    case 1:
        return 1.0f - std::cos(kPi * u * 0.5f);
    case 2:
        return std::sin(kPi * u * 0.5f);
    default:
        return (1.0f - std::cos(kPi * u)) * 0.5f;
    }
}

// The derived part is already destroyed here, so the OnDetached call inside Detach reaches this
// class's empty version, not an override.
qIUIWindowUpdater::~qIUIWindowUpdater()
{
    if (m_pWindow)
    {
        // Detach frees a self-owned updater: this one is already going.
        m_bSelfOwned = false;
        Detach();
    }
}

bool qIUIWindowUpdater::Attach(qCUIWindow* window)
{
    if (!window || m_pWindow || !window->GetRoot())
        return false;
    m_bStarted = false;
    m_pWindow = window;
    // Pushed at the head of the chain. In an empty chain m_pNext becomes null, which still counts
    // as linked, since only kUnlinked means otherwise.
    m_pNext = window->m_pUpdaters;
    window->m_pUpdaters = this;
    window->GetRoot()->m_vUpdates.ConnectMember<&qIUIWindowUpdater::Tick>(this);
    OnAttached();
    return true;
}

void qIUIWindowUpdater::Detach()
{
    if (!m_pWindow)
        return;
    // Runs while m_pWindow and both registrations are still in place, so an override can still use
    // the window.
    OnDetached();
    if (qCUIDesktop* root = m_pWindow->GetRoot())
        root->m_vUpdates.RemoveMember<&qIUIWindowUpdater::Tick>(this);
    // Walks the links rather than the nodes, so removing the head and removing a later entry are
    // the same assignment.
    for (qIUIWindowUpdater** link = &m_pWindow->m_pUpdaters; *link; link = &(*link)->m_pNext)
    {
        if (*link == this)
        {
            *link = GetNext();
            break;
        }
    }
    m_pNext = kUnlinked;
    m_pWindow = nullptr;
    m_bStarted = false;
    if (!m_bSelfOwned)
        return;
    // Tick still reads members after its callbacks return, so a delete during it is put off
    // through the flag.
    if (m_bTicking)
        m_bFreeAfterTick = true;
    else
        delete this;
}

void qIUIWindowUpdater::Tick(f32 dt)
{
    if (!m_pWindow)
        return;
    const qCUIDesktop* root = m_pWindow->GetRoot();
    const qSTime time{dt, root ? root->m_fTotalTime : 0.0f};
    // A step may close the window, which detaches this updater meanwhile.
    m_bTicking = true;
    if (!m_bStarted)
    {
        Start(time);
        m_bStarted = true;
    }
    // The first check covers a Start that detached the updater, the last one a Step that did; in
    // both cases OnFinished is skipped.
    if (m_pWindow && Step(time) && m_pWindow)
    {
        m_bStarted = false;
        OnFinished();
        Detach();
    }
    m_bTicking = false;
    // Has to be the last access to the object.
    if (m_bFreeAfterTick)
        delete this;
}

// Either root may be null, which leaves out that half of the move. The window's own chain is not
// touched.
void qIUIWindowUpdater::MoveRoot(qCUIDesktop* oldRoot, qCUIDesktop* newRoot)
{
    if (oldRoot)
        oldRoot->m_vUpdates.RemoveMember<&qIUIWindowUpdater::Tick>(this);
    if (newRoot)
        newRoot->m_vUpdates.ConnectMember<&qIUIWindowUpdater::Tick>(this);
}

void qCSizeWindowUpdater::Start(const qSTime& time)
{
    const qCUIWindow* window = GetWindow();
    // Both values must hold the marker for the window's size to be taken. The size read replaces
    // the marker, so a later run of the same updater begins from that stored size unless the start
    // is set again.
    if (m_aStart[0] == kFromWindow && m_aStart[1] == kFromWindow && window)
        SetStartFromWindow();
    m_aCurrent[0] = m_aStart[0];
    m_aCurrent[1] = m_aStart[1];
    m_fStartTime = time.m_fTotal;
    m_fEndTime = m_fStartTime + m_fDuration;
}

bool qCSizeWindowUpdater::Step(const qSTime& time)
{
    qCUIWindow* window = GetWindow();
    f32 e = 0.0f;
    if (EasedFraction(time, m_fStartTime, m_fEndTime, m_fDuration, m_iEasing, e))
    {
        m_aCurrent[0] = m_aTarget[0];
        m_aCurrent[1] = m_aTarget[1];
        // The final step calls no SetSize; it turns the automatic width and height flags on.
        if (window)
            window->m_uFlags |= qCUIWindow::Flag_AutoWidth | qCUIWindow::Flag_AutoHeight;
        return true;
    }
    for (int i = 0; i < 2; ++i)
        m_aCurrent[i] = m_aStart[i] + (m_aTarget[i] - m_aStart[i]) * e;
    if (window)
        window->SetSize(TruncToInt(m_aCurrent[0]), TruncToInt(m_aCurrent[1]));
    return false;
}

void qCSizeWindowUpdater::SetStartFromWindow()
{
    if (const qCUIWindow* window = GetWindow())
    {
        m_aStart[0] = f32(window->m_iWidth);
        m_aStart[1] = f32(window->m_iHeight);
    }
}

// Works only while attached; without a window the target keeps its old values.
void qCSizeWindowUpdater::SetTargetFromWindow()
{
    if (const qCUIWindow* window = GetWindow())
    {
        m_aTarget[0] = f32(window->m_iWidth);
        m_aTarget[1] = f32(window->m_iHeight);
    }
}

void qCPositionSizeWindowUpdater::Start(const qSTime& time)
{
    if (const qCUIWindow* window = GetWindow())
    {
        // Position and size are resolved as separate pairs. A start of {marker, marker, 200, 100}
        // on a window at (30, 40) becomes {30, 40, 200, 100}.
        if (m_aStart[0] == kFromWindow && m_aStart[1] == kFromWindow)
        {
            m_aStart[0] = f32(window->m_iX);
            m_aStart[1] = f32(window->m_iY);
        }
        if (m_aStart[2] == kFromWindow && m_aStart[3] == kFromWindow)
        {
            m_aStart[2] = f32(window->m_iWidth);
            m_aStart[3] = f32(window->m_iHeight);
        }
    }
    for (int i = 0; i < 4; ++i)
        m_aCurrent[i] = m_aStart[i];
    m_fStartTime = time.m_fTotal;
    m_fEndTime = m_fStartTime + m_fDuration;
}

bool qCPositionSizeWindowUpdater::Step(const qSTime& time)
{
    qCUIWindow* window = GetWindow();
    f32 e = 0.0f;
    if (EasedFraction(time, m_fStartTime, m_fEndTime, m_fDuration, m_iEasing, e))
    {
        for (int i = 0; i < 4; ++i)
            m_aCurrent[i] = m_aTarget[i];
        if (window)
            window->m_uFlags |= qCUIWindow::Flag_AutoWidth | qCUIWindow::Flag_AutoHeight;
        return true;
    }
    for (int i = 0; i < 4; ++i)
        m_aCurrent[i] = m_aStart[i] + (m_aTarget[i] - m_aStart[i]) * e;
    if (window)
    {
        // The previous rectangle gets the same position, so the two stay equal after each step.
        window->m_iX = window->m_rPrevRect.m_iX = TruncToInt(m_aCurrent[0]);
        window->m_iY = window->m_rPrevRect.m_iY = TruncToInt(m_aCurrent[1]);
        // The width is passed on as the minimum width, so it has to be set before ApplyContentSize
        // runs.
        window->m_iMinWidth = TruncToInt(m_aCurrent[2]);
        window->ApplyContentSize();
    }
    return false;
}

void qCPositionSizeWindowUpdater::SetStartFromWindow()
{
    if (const qCUIWindow* window = GetWindow())
    {
        m_aStart[0] = f32(window->m_iX);
        m_aStart[1] = f32(window->m_iY);
        m_aStart[2] = f32(window->m_iWidth);
        m_aStart[3] = f32(window->m_iHeight);
    }
}

void qCPositionSizeWindowUpdater::SetTargetFromWindow()
{
    if (const qCUIWindow* window = GetWindow())
    {
        m_aTarget[0] = f32(window->m_iX);
        m_aTarget[1] = f32(window->m_iY);
        m_aTarget[2] = f32(window->m_iWidth);
        m_aTarget[3] = f32(window->m_iHeight);
    }
}
