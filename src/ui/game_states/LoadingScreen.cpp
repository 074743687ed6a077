/*
 * Shows a screen while a blocking load runs. Prepare loads the window hidden, Show brings it up
 * and starts a delay, and Tick runs the load delegate once the delay is over, then holds the
 * screen for a minimum time and hides it. Render draws the screen directly to a target of given
 * size and advances the UI itself, for the time when the normal loop stands still. A file-wide
 * flag, shared by all instances, tells whether a screen is up.
 */
#include "ui/game_states/LoadingScreen.h"

#include "platform/Clock.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"

namespace
{
bool s_bLoadingScreenUp = false;

i64 PlatformMicroseconds()
{
    // Wraps the platform clock so that its result and signature fit the clock's function pointer.
    return i64(GetMonotonicMicroseconds());
}
} // namespace

qCGameLoadingScreen::qCGameLoadingScreen()
{
    if (qIEngine::HasInstance())
        m_oClock = qIEngine::GetInstance()->GetClock();
    // The two functions are filled in separately, so an engine clock that has just one keeps it.
    // Tick calls both without checking for null.
    if (!m_oClock.m_pNowMicroseconds)
        m_oClock.m_pNowMicroseconds = &PlatformMicroseconds;
    if (!m_oClock.m_pSleepMilliseconds)
        m_oClock.m_pSleepMilliseconds = &SleepPlatformMilliseconds;
}

bool qCGameLoadingScreen::IsLoadingScreenUp()
{
    return s_bLoadingScreenUp;
}

void qCGameLoadingScreen::Prepare(qCGameScene* scene, const qSResourcePath& level, qCUIWindow* parent,
                                  const qSUIRect& rect)
{
    if (!m_oHolder.Load(scene, level, parent, rect))
        return;
    // Remembers the rectangle used, so that FollowDesktop lays out again only after a change.
    m_rLaidOut = rect;
    qCUIWindow* window = m_oHolder.GetWindow();
    window->Show(false, true);
    m_oHolder.OnShowChanged();
    m_pDebugTimerLabel = window->FindDescendantOf<qCUILabel>(m_sDebugTimerLabelName);
    if (m_pDebugTimerLabel)
    {
        if (m_pDebugTimerLabel->IsTooltipShowing())
            m_pDebugTimerLabel->HideTooltip();
        m_pDebugTimerLabel->Show(false, true);
    }
}

void qCGameLoadingScreen::Show(f32 fadeTime, bool immediate)
{
    // This flag does not concern the fade: it selects the path in Tick that neither times the load
    // nor hides the screen.
    m_bImmediate = immediate;
    if (qCUIWindow* window = m_oHolder.GetWindow())
    {
        FollowDesktop();
        if (fadeTime != 0.0f)
        {
            // Hidden at once first, so that the fade starts from hidden even if the window was
            // already visible.
            window->Show(false, true);
            m_oHolder.OnShowChanged();
            window->SetFadeTime(fadeTime);
        }
        window->Show(true, fadeTime == 0.0f);
        m_oHolder.OnShowChanged();
        window->BringToFront();
    }
    // Set even without a window, so the load still runs when no screen could be prepared.
    s_bLoadingScreenUp = true;
    m_fElapsed = 0.0f;
    // The extra tenth of a second lets the fade finish before the load blocks the loop.
    m_fDelay = fadeTime + 0.1f;
    m_bShown = true;
}

void qCGameLoadingScreen::FollowDesktop()
{
    // Screens are prepared at start-up, when the desktop may still have its first small size.
    const qCGameUiDesktop* desktop = FindGameUiDesktop();
    if (!desktop)
        return;
    const qSUIRect main = desktop->GetMainRect();
    // The new rectangle is stored only if the relayout worked; otherwise the next call tries
    // again.
    if (!(main == m_rLaidOut) && m_oHolder.Relayout(main))
        m_rLaidOut = main;
}

void qCGameLoadingScreen::Release()
{
    m_oHolder.Unload();
    m_pDebugTimerLabel = nullptr;
    m_bShown = false;
}

bool qCGameLoadingScreen::Tick(const qSTime& time)
{
    if (!m_bShown)
        return false;
    m_fElapsed += time.m_fElapsed;
    // Looks one frame ahead, assuming the next lasts as long as this one. With no fade the delay
    // is 0.1: at 0.016 per frame the load starts in the sixth, where 0.096 + 0.016 exceeds it.
    if (m_fDelay >= m_fElapsed + time.m_fElapsed)
        return false;
    if (m_bImmediate)
    {
        RunLoad();
        return true;
    }
    const i64 start = m_oClock.m_pNowMicroseconds();
    RunLoad();
    const i64 took = m_oClock.m_pNowMicroseconds() - start;
    if (took < m_iMinimumLoadDuration)
    {
        // Rounded up: the screen stays at least the minimum.
        const i64 rest = m_iMinimumLoadDuration - took;
        // A rest of 1500 microseconds becomes 2 milliseconds; plain division would give 1 and end
        // too early.
        m_oClock.m_pSleepMilliseconds(u32((rest + 999) / 1000));
    }
    Hide();
    return true;
}

void qCGameLoadingScreen::RunLoad()
{
    m_dLoad(qSLoadingScreenArgs());
    m_bLoaded = true;
}

void qCGameLoadingScreen::Hide()
{
    if (qCUIWindow* window = m_oHolder.GetWindow())
    {
        window->SetFadeTime(kHideFadeTime);
        window->Show(false, false);
        m_oHolder.OnShowChanged();
    }
    // All flags are reset before the finished delegate runs, so a handler that calls Show again
    // does not have its new state overwritten.
    m_bShown = false;
    m_bLoaded = false;
    m_bFirstFrame = true;
    s_bLoadingScreenUp = false;
    m_dFinished(qSLoadingScreenArgs());
}

void qCGameLoadingScreen::Render(qCUiDrawer& drawer, u32 targetWidth, u32 targetHeight, i64 frameMicroseconds)
{
    if (!m_bShown)
        return;
    f32 dt = 1e-6f * f32(frameMicroseconds);
    // Caps the step, so that a long gap between two calls does not make animations jump.
    if (dt > kMaxRenderStep)
        dt = kMaxRenderStep;
    qCUIWindow* window = m_oHolder.GetWindow();
    if (window)
    {
        // The loop may be blocked before the UI tree took the window's size (the boot load, in
        // the first frame): it takes it now, as the next frame would, and the window follows.
        qCUIDesktop* top = window->GetRoot();
        if (top && (top->m_iWidth != i32(targetWidth) || top->m_iHeight != i32(targetHeight)))
            top->SetSize(i32(targetWidth), i32(targetHeight));
        FollowDesktop();
    }
    // The first call after a Hide draws nothing and merely advances the UI; drawing starts with
    // the second.
    if (m_bFirstFrame)
        m_bFirstFrame = false;
    else
    {
        const i32 width = i32(targetWidth);
        const i32 height = i32(targetHeight);
        drawer.m_oOrigin = {0, 0};
        drawer.m_rClip = {0, 0, width, height};
        drawer.UiFillRect({0, 0, width, height}, qCColor(0.0f, 0.0f, 0.0f, 1.0f));
        drawer.Flush();
        if (window)
        {
            // Centres the window on the target: 1600 wide on 1920 gives x 160.
            const i32 x = (width - window->m_iWidth) / 2;
            const i32 y = (height - window->m_iHeight) / 2;
            drawer.m_oOrigin = {x, y};
            drawer.m_oContentOrigin = {x, y};
            drawer.m_rClip = {x, y, width, height};
            // Drawn fully opaque, whatever point a fade has reached.
            window->SetOpacity(1.0f);
            window->Render(drawer);
            drawer.Flush();
        }
    }
    // Runs the UI updates by hand after drawing, so animations show their new state in the next
    // call.
    if (window)
        if (qCUIDesktop* root = window->GetRoot())
            root->m_vUpdates.Invoke(dt);
}
