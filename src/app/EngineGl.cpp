#include "app/EngineGl.h"

#include "app/MainWindow.h"
#include "kernel/system/Process.h"
#include "platform/Window.h"

Q_META_CLASS_REGISTER(qGlEngine, qIEngine, MetaClassOption_NoCopy, nullptr)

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

void qGlEngine::Create3dRenderModule()
{
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (!m_p3dRenderModule && services.m_pCreate3dRenderModule)
        m_p3dRenderModule = services.m_pCreate3dRenderModule();
}

void qGlEngine::Destroy3dRenderModule()
{
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (m_p3dRenderModule && services.m_pDestroy3dRenderModule)
        services.m_pDestroy3dRenderModule(m_p3dRenderModule);
    m_p3dRenderModule = nullptr;
}

bool qGlEngine::IsForegroundWindowOurs(const qIEngine*)
{
    qSPlatformWindow* focus = GetPlatformFocusWindow();
    return focus && GetPlatformWindowUserData(focus);
}

void qGlEngine::AddBackEndSettingsListener()
{
    m_pFocusTest = &IsForegroundWindowOurs;
}

void qGlEngine::RemoveBackEndSettingsListener()
{
    m_pFocusTest = nullptr;
}

bool qGlEngine::UpdateAndRender(const qSTime& time)
{
    PumpWindowMessages(time);
    if (m_bDone || (m_pGame && !IsGameRunning()))
        return false;
    // Not every driver lets the swap wait for the vertical blank (Xvfb does not): the frame is
    // then paced by the engine's own clock only.
    const i32 vsync = GetFrameSettings().m_bVSync ? 1 : 0;
    if (vsync != m_iAppliedVSync)
    {
        SetPlatformSwapInterval(vsync);
        m_iAppliedVSync = vsync;
    }
    if (qIRenderWindow* mainWindow = GetMainWindow())
        mainWindow->MakeCurrent();

    const bool result = qIEngine::UpdateAndRender(time);
    if (m_bSkipNextRender)
        m_bSkipNextRender = false;
    else
        RenderAllWindows();
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (services.m_pPublishFrameCounters)
        services.m_pPublishFrameCounters();
    return result;
}

namespace
{
qGlEngine gGlEngine;
} // namespace

qIEngine* GetProgramEngine()
{
    return &gGlEngine;
}
