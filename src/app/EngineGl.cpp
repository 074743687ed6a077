#include "app/EngineGl.h"

#include "app/MainWindow.h"
#include "app/PerformanceProfileValue.h"
#include "kernel/system/Process.h"
#include "platform/Clock.h"
#include "platform/Window.h"

Q_META_CLASS_REGISTER(qGlEngine, qIEngine, MetaClassOption_None, nullptr)

bool qGlEngine::StartVideoForWindows()
{
    return !IsHeadless() && StartPlatformVideo(kWindowClassName);
}

qIRenderWindow* qGlEngine::CreateRenderWindow(qCUIDesktop* desktop, const qSRenderWindowParams& params)
{
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    qIRenderWindow* window =
        services.m_pMakeRenderWindow ? services.m_pMakeRenderWindow(this, desktop) : new qIRenderWindow(this, desktop);
    qCRenderWindowNative::qSCreateParams native;
    native.m_pCaption = m_sTitle.CStr();
    native.m_uWidth = params.m_uWidth;
    native.m_uHeight = params.m_uHeight;
    native.m_bFullScreen = params.m_bFullScreen;
    native.m_bSwitchDisplayMode = true;
    native.m_pDisplayName = params.m_sDisplayName.CStr();
    native.m_bResizable = params.m_bResizable;
    native.m_bShow = !IsHeadless();
    // A windowed window without a size of its own opens maximised.
    native.m_bMaximised = !params.m_bFullScreen && (params.m_uWidth == 0 || params.m_uHeight == 0);
    // The highest refresh rate a full-screen mode may take; absent, the display's own.
    i32 maxFrequency = -1;
    GetEngineSettingsIni().GetInt("Render", "MaxScreenFrequency", &maxFrequency);
    // A shown window fits its monitor: full screen without a size takes the monitor's mode, a
    // windowed one without a size 90 % of it, and no side is larger than the monitor.
    if (native.m_bShow && StartVideoForWindows())
    {
        qCInt2 position;
        qCUInt2 size(params.m_uWidth, params.m_uHeight);
        u32 refreshRate = 0;
        bool trueColour = false;
        if (ComputeWindowPlacement(EnumerateMonitors(), position, size, refreshRate, trueColour,
                                   params.m_sDisplayName, params.m_bFullScreen, size))
        {
            native.m_uWidth = size.m_uX;
            native.m_uHeight = size.m_uY;
        }
        native.m_iRefreshRate = ChooseScreenFrequency(maxFrequency, refreshRate);
    }
    // A window whose context could not be made current is not kept: every later frame would draw
    // and swap it without a context.
    if (!window->Create(native))
    {
        delete window;
        return nullptr;
    }
    // The first context of the process is checked once, while it is current.
    static bool s_bContextChecked = false;
    if (!s_bContextChecked && services.m_pInitContextCaps)
    {
        s_bContextChecked = true;
        services.m_pInitContextCaps();
    }
    window->OnCreated();
    return window;
}

void qGlEngine::DestroyRenderWindow(qIRenderWindow* window)
{
    delete window;
}

void qGlEngine::DrawLoadingProgress(const qSLoadingProgress& progress)
{
    qIEngine::DrawLoadingProgress(progress);
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (services.m_pReleaseSwappedGpuObjects)
        services.m_pReleaseSwappedGpuObjects();
}

void qGlEngine::CreateRenderModule()
{
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (!m_p3dRenderModule && services.m_pCreate3dRenderModule)
        m_p3dRenderModule = services.m_pCreate3dRenderModule();
}

void qGlEngine::DestroyRenderModule()
{
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (m_p3dRenderModule && services.m_pDestroy3dRenderModule)
        services.m_pDestroy3dRenderModule(m_p3dRenderModule);
    m_p3dRenderModule = nullptr;
}

bool qGlEngine::IsApplicationInForeground(const qIEngine*)
{
    qSPlatformWindow* focus = GetPlatformFocusWindow();
    return focus && GetPlatformWindowUserData(focus);
}

void qGlEngine::InstallFocusHook()
{
    m_pFocusTest = &IsApplicationInForeground;
}

void qGlEngine::RemoveFocusHook()
{
    m_pFocusTest = nullptr;
}

bool qGlEngine::UpdateAndRender(const qSTime& time)
{
    PumpWindowMessages(time);
    // A main window closed by the messages above has ended the run: nothing is drawn.
    if (m_bDone || m_bRenderingSuppressed || !m_pGame || !IsGameRunning())
        return false;
    const qSFrameSettings& frame = GetFrameSettings();
    const i32 vsync = GetVSyncInterval(frame);
    // A refused interval is asked for again next frame.
    if (vsync != m_iAppliedVSync && (m_pSetSwapInterval ? m_pSetSwapInterval : &SetPlatformSwapInterval)(vsync))
        m_iAppliedVSync = vsync;
    if (qIRenderWindow* mainWindow = GetMainWindow())
        mainWindow->MakeCurrent();

    const bool result = qIEngine::UpdateAndRender(time);
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (m_bSkipNextRender)
        m_bSkipNextRender = false;
    else
    {
        RenderAllWindows();
        if (services.m_pReleaseSwappedGpuObjects)
            services.m_pReleaseSwappedGpuObjects();
    }
    if (services.m_pPublishFrameCounters)
        services.m_pPublishFrameCounters();
    WaitOutVSyncPeriod(GetVSyncPeriod(frame));
    return result;
}

i32 qGlEngine::GetVSyncInterval(const qSFrameSettings& frame)
{
    if (!frame.m_bVSync)
        return 0;
    switch (frame.m_uVSyncChoice)
    {
    case qSVSync::Fps30:
        return 2;
    case qSVSync::Fps20:
        return 3;
    default:
        return 1;
    }
}

i64 qGlEngine::GetVSyncPeriod(const qSFrameSettings& frame)
{
    const i32 interval = GetVSyncInterval(frame);
    return interval ? 1000000 / (60 / interval) : 0;
}

void qGlEngine::WaitOutVSyncPeriod(i64 period)
{
    if (period <= 0)
    {
        m_uNextFrameEnd = 0;
        return;
    }
    const u64 now = m_pVSyncNow ? m_pVSyncNow() : GetMonotonicMicroseconds();
    u64 end = now;
    // Less than a millisecond left: the swap waited for the blank, whose clock is followed then
    // (a display a little faster than the period would otherwise drift into missed blanks).
    if (m_uNextFrameEnd != 0 && now + kVSyncMargin < m_uNextFrameEnd)
    {
        (m_pVSyncSleepUntil ? m_pVSyncSleepUntil : &SleepPlatformUntilMicroseconds)(m_uNextFrameEnd);
        // The cadence follows the deadline, not the wake-up: a late wake does not slow the rate.
        end = m_uNextFrameEnd;
    }
    m_uNextFrameEnd = end + u64(period);
}

namespace
{
qGlEngine gGlEngine;
} // namespace

qIEngine* GetProgramEngine()
{
    return &gGlEngine;
}
