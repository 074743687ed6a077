#include "app/Engine.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/VirtualPadSwitch.h"
#include "kernel/system/BuildInfo.h"
#include "kernel/system/Cursor.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "maths/Random.h"
#include "platform/Clock.h"
#include "platform/Window.h"

#include <cfloat>

namespace
{
qSEngineGameCalls gGameCalls;
qSEngineServiceCalls gServiceCalls;
qSEngineInputCalls gInputCalls;

// The frame clock keeps the millisecond steps of the timer it was made for, on a 64-bit count
// that never wraps.
i64 ReadFrameClock()
{
    return i64(GetMonotonicMicroseconds() / 1000) * 1000;
}

void SleepFrameMilliseconds(u32 ms)
{
    SleepPlatformMilliseconds(ms);
}

qFnEnumerateMonitors gMonitorSource = &::EnumerateMonitors;

// The test pad of "-virtualpad=": one per program, attached once the modules run.
qCVirtualPadSwitch& VirtualPad()
{
    static qCVirtualPadSwitch pad;
    return pad;
}
} // namespace

qFnEnumerateMonitors SetMonitorSource(qFnEnumerateMonitors source)
{
    const qFnEnumerateMonitors old = gMonitorSource;
    gMonitorSource = source ? source : &::EnumerateMonitors;
    return old;
}

void EnumerateConnectedMonitors(qCTVector<qSMonitorInfo>& out)
{
    gMonitorSource(out);
}

void SetEngineGameCalls(const qSEngineGameCalls* calls)
{
    gGameCalls = calls ? *calls : qSEngineGameCalls{};
}

const qSEngineGameCalls& GetEngineGameCalls()
{
    return gGameCalls;
}

void SetEngineServiceCalls(const qSEngineServiceCalls* calls)
{
    gServiceCalls = calls ? *calls : qSEngineServiceCalls{};
}

const qSEngineServiceCalls& GetEngineServiceCalls()
{
    return gServiceCalls;
}

void SetEngineInputCalls(const qSEngineInputCalls* calls)
{
    gInputCalls = calls ? *calls : qSEngineInputCalls{};
}

const qSEngineInputCalls& GetEngineInputCalls()
{
    return gInputCalls;
}

Q_META_CLASS_REGISTER(qIEngine, qCNullClass, MetaClassOption_Abstract, nullptr)

// ---------------------------------------------------------------------------------------------

qIEngine::qIEngine()
{
    qIRenderWindowMgr::SetInstance();
    m_oClock.m_pNowMicroseconds = &ReadFrameClock;
    m_oClock.m_pSleepMilliseconds = &SleepFrameMilliseconds;
    qSRand(u32(GetWallClockMicroseconds() / 1000000));
}

qIEngine::~qIEngine()
{
    // The input module must not call back into a gone engine.
    UnregisterScreenshotKey();
    UnregisterWatermarkKeys();
    ReleaseEngineSettingsIni();
    if (qIRenderWindowMgr::GetInstance() == this)
        qIRenderWindowMgr::ResetInstance();
}

const qCTVector<qSMonitorInfo>& qIEngine::EnumerateMonitors()
{
    m_vMonitors.Clear();
    EnumerateConnectedMonitors(m_vMonitors);
    return m_vMonitors;
}

i64 qIEngine::Now() const
{
    return m_oClock.m_pNowMicroseconds ? m_oClock.m_pNowMicroseconds() : ReadFrameClock();
}

void qIEngine::SetTitle(const qCTStringRef<>& title)
{
    m_sTitle.Assign(title);
    if (qIRenderWindow* window = GetMainWindow())
        window->SetTitle(m_sTitle);
}

bool qIEngine::IsGameRunning() const
{
    return m_pGame && gGameCalls.m_pIsRunning && gGameCalls.m_pIsRunning(m_pGame);
}

// ---- render windows ---------------------------------------------------------------------------

qIRenderWindow* qIEngine::CreateWindow(qCUIDesktop* desktop, u32 width, u32 height, bool fullScreen,
                                       const qCTStringRef<>& displayName, bool resizable, u32 flags)
{
    qSRenderWindowParams params;
    params.m_uWidth = width;
    params.m_uHeight = height;
    params.m_bFullScreen = fullScreen;
    params.m_sDisplayName.Assign(displayName);
    params.m_bResizable = resizable;
    params.m_uFlags = flags;
    qIRenderWindow* window = CreateRenderWindow(desktop, params);
    if (window)
        m_vWindows.Append(window);
    return window;
}

void qIEngine::DestroyWindow(qIRenderWindow* window)
{
    if (!window)
        return;
    if (m_bIteratingWindows || m_uWindowRenderDepth != 0)
    {
        QueueWindowRemoval(window);
        return;
    }
    RemoveWindow(window);
}

void qIEngine::RemoveWindow(qIRenderWindow* window)
{
    if (!m_vWindows.Remove(window))
        return;
    m_vWindowsToDestroy.Remove(window);
    DestroyRenderWindow(window);
}

void qIEngine::QueueWindowRemoval(qIRenderWindow* window)
{
    if (window && !m_vWindowsToDestroy.Contains(window))
        m_vWindowsToDestroy.Append(window);
}

qIRenderWindow* qIEngine::FindWindow(const void* nativeHandle) const
{
    if (!nativeHandle)
        return nullptr;
    for (qIRenderWindow* window : m_vWindows)
    {
        if (window->GetNative().GetHandle() == nativeHandle)
            return window;
    }
    return nullptr;
}

void qIEngine::DestroySecondaryWindows()
{
    // Last first, so that the indices of the windows still to visit stay valid.
    for (u32 i = m_vWindows.GetCount(); i > 1; --i)
        DestroyWindow(m_vWindows[i - 1]);
}

void qIEngine::DestroyQueuedWindows()
{
    while (!m_vWindowsToDestroy.IsEmpty())
    {
        qIRenderWindow* window = m_vWindowsToDestroy[m_vWindowsToDestroy.GetCount() - 1];
        m_vWindowsToDestroy.RemoveAt(m_vWindowsToDestroy.GetCount() - 1);
        RemoveWindow(window);
    }
}

void qIEngine::SetEngineFlag(bool option)
{
    m_bEngineFlag = option;
    OnEngineFlagChanged();
}

void qIEngine::RenderView(qIRenderWindow* window)
{
    // The window's render pipeline draws its picture; the 2D overlay and the debug pass are steps
    // of the render module's window views, drawn over it when the window's frame ends.
    if (window && gServiceCalls.m_pRenderWindowView)
        gServiceCalls.m_pRenderWindowView(window);
}

// ---- life cycle -----------------------------------------------------------------------------

void qIEngine::CollectModules()
{
    if (qIEngineModule::GlobalList* list = qIEngineModule::GetModuleList())
    {
        for (qIEngineModule* module : *list)
            m_vModules.Append(module);
    }
}

void qIEngine::Start()
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    CreateRenderModule();
    for (qSEngineOverlayText& text : m_aOverlayTexts)
        text.m_bVisible = true;
    if (gServiceCalls.m_pShowAllWatermarks)
        gServiceCalls.m_pShowAllWatermarks(true);

    const qCIniFile& ini = GetEngineSettingsIni();
    if (gServiceCalls.m_pOpenResourceSystem)
        gServiceCalls.m_pOpenResourceSystem(ini);

    CollectModules();

    qSFrameSettings& frame = GetFrameSettings();
    frame.m_bEnableCookedVariants = true;
    ini.GetBool("Debug", "EnableCookedVariants", &frame.m_bEnableCookedVariants);
    const qSApplicationArgs* args = qSApplicationArgs::GetInstance();
    if (HasCommandLineSwitch(args, "-enablecookedvariants"))
        frame.m_bEnableCookedVariants = true;
    else if (HasCommandLineSwitch(args, "-disablecookedvariants"))
        frame.m_bEnableCookedVariants = false;
    if (i64 step = 0; GetFixedFrameTimeSwitch(args, kMaxElapsedMicroseconds, step))
    {
        SetFixedFrameTime(step);
        qLogInfo("Engine: every frame advances the game by %.6f s", f64(step) * 1e-6);
    }
    if (i64 delay = 0; GetFrameDelaySwitch(args, delay))
    {
        SetFrameDelay(delay);
        qLogInfo("Engine: every frame sleeps %.6f s more", f64(delay) * 1e-6);
    }
    if (u32 fps = 0; GetLowFpsSwitch(args, fps))
    {
        m_uLowFpsSwitch = fps;
        qLogInfo("Engine: frames paced to %u a second", fps);
    }

    for (qIEngineModule* module : m_vModules)
    {
        module->SetSettingsIni(&ini);
        AddSettingsListener(module, &qIEngineModule::RelaySettings);
    }
    for (qIEngineModule* module : m_vModules)
    {
        if (module->IsDeferred())
            continue;
        module->Init();
        module->ReadSettings();
    }
    VirtualPad().ReadSwitch(args);

    AddSettingsListener(this, &qIEngine::ApplyFrameSettings);
    ApplyFrameSettings(this, ini);

    qCTString<> build;
    AppendBuildText(build);
    m_aOverlayTexts[qSEngineOverlayText::Build].SetText(build);
    LayOutOverlayTexts();
    ReadInternalSettings();
    InstallFocusHook();
    if (gServiceCalls.m_pReadCookingSwitches)
        gServiceCalls.m_pReadCookingSwitches();
    if (gServiceCalls.m_pCreateUiDesktop)
        m_pUiDesktop = gServiceCalls.m_pCreateUiDesktop(this);

    CreateMainWindow();
    for (qIEngineModule* module : m_vModules)
        module->Start();

    if (qIRenderWindow* mainWindow = GetMainWindow(); mainWindow && m_pGame && gGameCalls.m_pRenderFirstView)
        gGameCalls.m_pRenderFirstView(m_pGame, mainWindow);
    RegisterScreenshotKey();
    CallLoadingProgress(2, qSLoadingProgress{0.0f, 2});
}

void qIEngine::CreateMainWindow()
{
    BeforeMainWindowCreation();
    qIRenderWindow* window = CreateWindow(m_pUiDesktop, m_uDisplayWidth, m_uDisplayHeight, m_bFullScreen,
                                          m_sDisplayDeviceName, m_bResizable, 0);
    if (window)
    {
        window->SetTitle(m_sTitle);
        qLogInfo("Engine: main window open (%ux%u)", window->m_uClientWidth, window->m_uClientHeight);
    }
    else
    {
        // The back end reported why. Nothing can be shown or closed: the run ends after its
        // first frame.
        m_bDone = true;
    }
    for (qIEngineModule* module : m_vModules)
    {
        if (module->IsDeferred())
            module->Init();
    }
    AfterMainWindowCreation();
}

void qIEngine::Frame()
{
    // 1. The target rate.
    const i64 period = GetFramePeriod();

    // 2. Pacing: sleep away all but the last millisecond of the period.
    i64 now = Now();
    if (period > 0 && now < m_iLastFrameTime + period)
    {
        const i64 remaining = m_iLastFrameTime + period - now;
        if (remaining > 1000 && m_oClock.m_pSleepMilliseconds)
        {
            m_oClock.m_pSleepMilliseconds(u32((remaining - 1000 + 500) / 1000));
            now = Now();
        }
    }

    // 3-5. Elapsed and total time, the elapsed time clamped after stalls.
    i64 elapsed = now - m_iLastFrameTime;
    m_iLastFrameTime = now;
    if (m_iFixedFrameTime > 0)
        elapsed = m_iFixedFrameTime;
    if (elapsed > kMaxElapsedMicroseconds)
        elapsed = kMaxElapsedMicroseconds;
    if (elapsed < 0)
        elapsed = 0;
    m_iTotalTime += elapsed;
    ++m_iFrameCounter;
    m_oTime.m_fElapsed = f32(f64(elapsed) * 0.000001);
    m_oTime.m_fTotal = f32(f64(m_iTotalTime) * 0.000001);

    // 6. Frames per second, once a second.
    if (now - m_iFpsWindowStart >= kFpsWindowMicroseconds)
    {
        m_fFps = f32(i64(m_uFpsFrames) * 100000000 / (now - m_iFpsWindowStart)) * 0.01f;
        m_iFpsWindowStart = now;
        m_uFpsFrames = 0;
        UpdateFpsText();
    }
    ++m_uFpsFrames;

    // 7. Every step of the main scheduler, after the test pad took its buttons.
    VirtualPad().Update();
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        scheduler->Update(m_oTime);

    // 8. Update and render, or stop.
    if (m_bDone || (m_pGame && !IsGameRunning()))
        Stop(true);
    else if (!UpdateAndRender(m_oTime))
        Stop(true);

    // 9. Per-frame counters and one pass over the unreferenced resources.
    if (gServiceCalls.m_pResetFrameCounters)
        gServiceCalls.m_pResetFrameCounters();
    if (gServiceCalls.m_pDeleteUnreferencedResources)
        gServiceCalls.m_pDeleteUnreferencedResources();

    // 10. Blink colours and the cheats text. A changed settings file is picked up when its owners
    // next ask for it, not by the frame.
    UpdateBlinkColors(m_oTime.m_fElapsed);
    m_aOverlayTexts[qSEngineOverlayText::Cheats].SetText(m_oInternalSettings.m_bCheatsAllowed ? "Cheats ON"_qs
                                                                                              : "Cheats OFF"_qs);

    // 11. A slow machine, as a test asks for it.
    if (m_iFrameDelay > 0 && m_oClock.m_pSleepMilliseconds)
        m_oClock.m_pSleepMilliseconds(u32((m_iFrameDelay + 500) / 1000));
}

i64 qIEngine::GetFramePeriod() const
{
    const qSFrameSettings& frame = GetFrameSettings();
    u32 target = 0;
    if (m_pFocusTest && !m_pFocusTest(this) && !frame.m_bRunIfNoFocus)
        target = frame.m_uFpsIfNoFocus;
    else if (m_bSimulateLowFps)
        target = m_uLowFps;
    const i64 period = target ? 1000000 / i64(target) : 0;
    // A fixed step is never taken sooner than the clock allows: the game then never runs ahead of
    // the clock, and a key held for some time of the clock is held for as much game time or less.
    return period > m_iFixedFrameTime ? period : m_iFixedFrameTime;
}

bool qIEngine::UpdateAndRender(const qSTime& time)
{
    // With the cursor-hidden request at 2 the cursor is parked at the main window's far corner,
    // unless a tool UI window holds the mouse.
    if (qIRenderWindow* mainWindow = GetMainWindow();
        mainWindow && IsCursorHidden() == 2 && !(gInputCalls.m_pIsUiMouseTaken && gInputCalls.m_pIsUiMouseTaken()))
    {
        mainWindow->m_iCursorX = i32(mainWindow->m_uClientWidth);
        mainWindow->m_iCursorY = i32(mainWindow->m_uClientHeight);
    }
    // The input module takes the main window's client size and cursor; each window's mouse delta
    // follows.
    if (qIRenderWindow* mainWindow = GetMainWindow(); mainWindow && gInputCalls.m_pSetMainWindowState)
    {
        gInputCalls.m_pSetMainWindowState(mainWindow->m_uClientWidth, mainWindow->m_uClientHeight,
                                          mainWindow->m_iCursorX, mainWindow->m_iCursorY);
    }
    for (qIRenderWindow* window : m_vWindows)
    {
        window->m_iMouseDeltaX = window->m_iCursorX - window->m_iPreviousCursorX;
        window->m_iMouseDeltaY = window->m_iCursorY - window->m_iPreviousCursorY;
        window->m_iPreviousCursorX = window->m_iCursorX;
        window->m_iPreviousCursorY = window->m_iCursorY;
    }
    if (gServiceCalls.m_pBeginImmediateFrame)
        gServiceCalls.m_pBeginImmediateFrame(time);
    UpdateUiInput();

    if (!m_pGame)
        return true;
    if (!IsGameRunning())
        return false;
    if (!gGameCalls.m_pUpdate || !gGameCalls.m_pUpdate(m_pGame, time))
        return false;
    if (gGameCalls.m_pRender)
        gGameCalls.m_pRender(m_pGame, time);
    // An empty game-state stack ends the run.
    return gGameCalls.m_pGetStateCount && gGameCalls.m_pGetStateCount(m_pGame) != 0;
}

void qIEngine::UpdateUiInput()
{
    m_bIteratingWindows = true;
    // Each visible window's desktop receives the cursor and mouse buttons when the window has the
    // focus or the cursor.
    const u32 buttons = gInputCalls.m_pGetMouseButtons ? gInputCalls.m_pGetMouseButtons() : 0;
    for (qIRenderWindow* window : m_vWindows)
    {
        if (!window->IsVisible() || !(window->HasFocus() || window->IsCursorInside()))
            continue;
        if (window->GetUiDesktop() && gInputCalls.m_pSendUiCursor)
        {
            const u32 doubleClicks = (window->m_abDoubleClick[0] ? 1u : 0u) | (window->m_abDoubleClick[1] ? 2u : 0u);
            gInputCalls.m_pSendUiCursor(window->GetUiDesktop(), window->m_iCursorX, window->m_iCursorY, buttons,
                                        doubleClicks, window->m_iWheel);
        }
    }
    // Each window's double clicks and wheel step reach its desktop once.
    for (qIRenderWindow* window : m_vWindows)
    {
        window->m_abDoubleClick[0] = window->m_abDoubleClick[1] = false;
        window->m_iWheel = 0;
    }
    // Then the typed characters and the key codes go to the tool UI desktop, and the keys that
    // changed this frame as presses or releases.
    if (m_pUiDesktop)
    {
        if (gInputCalls.m_pSendUiCharacter)
        {
            for (u32 character : m_vTypedCharacters)
                gInputCalls.m_pSendUiCharacter(m_pUiDesktop, character);
        }
        if (gInputCalls.m_pSendUiKeyCode)
        {
            for (u32 code : m_vKeyCodes)
                gInputCalls.m_pSendUiKeyCode(m_pUiDesktop, code);
        }
    }
    m_vTypedCharacters.Clear();
    m_vKeyCodes.Clear();
    if (m_pUiDesktop && gInputCalls.m_pGetKeyTransition && gInputCalls.m_pSendUiKeyTransition)
    {
        for (u32 key = 0; key < kKeyCount; ++key)
        {
            bool pressed = false;
            if (key != kKeyWithoutTransitions && gInputCalls.m_pGetKeyTransition(key, pressed))
                gInputCalls.m_pSendUiKeyTransition(m_pUiDesktop, key, pressed);
        }
    }
    m_bIteratingWindows = false;
    DestroyQueuedWindows();
}

void qIEngine::Stop(bool full)
{
    m_bDone = true;
    if (full)
    {
        if (IsGameRunning() && gGameCalls.m_pStopScenes)
            gGameCalls.m_pStopScenes(m_pGame);
        DestroySecondaryWindows();
        if (IsGameRunning())
        {
            if (gGameCalls.m_pPopAllStates)
                gGameCalls.m_pPopAllStates(m_pGame);
            if (gGameCalls.m_pEndPlay)
                gGameCalls.m_pEndPlay(m_pGame);
        }
    }
    PurgeResources();
}

void qIEngine::OnMainWindowClosed()
{
    // The close waits for the resource loaders' pending requests; loading here finishes before
    // a load call returns, so none is ever pending. The stop that follows purges the resources.
    m_bDone = true;
}

void qIEngine::PurgeResources()
{
    // Deleting one resource can release others: repeat until a pass deletes none.
    if (!gServiceCalls.m_pDeleteUnreferencedResources)
        return;
    while (gServiceCalls.m_pDeleteUnreferencedResources() != 0)
    {
    }
}

void qIEngine::Teardown()
{
    if (!m_bStarted)
        return;
    UnregisterScreenshotKey();
    UnregisterWatermarkKeys();
    m_oInternalSettings.Reset();
    for (qSEngineOverlayText& text : m_aOverlayTexts)
        text.m_bVisible = false;
    if (gServiceCalls.m_pShowAllWatermarks)
        gServiceCalls.m_pShowAllWatermarks(false);

    RemoveSettingsListener(this, &qIEngine::ApplyFrameSettings);
    RemoveFocusHook();

    VirtualPad().Detach();
    for (u32 i = m_vModules.GetCount(); i > 0; --i)
        m_vModules[i - 1]->Stop();

    DestroySecondaryWindows();
    DestroyQueuedWindows();

    if (m_pUiDesktop && gServiceCalls.m_pShutUiDesktopWindows)
        gServiceCalls.m_pShutUiDesktopWindows(m_pUiDesktop);
    if (gServiceCalls.m_pUnloadAllResources)
        gServiceCalls.m_pUnloadAllResources();
    AfterResourcesUnloaded();
    if (qIRenderWindow* mainWindow = GetMainWindow())
        RemoveWindow(mainWindow);
    if (m_pUiDesktop && gServiceCalls.m_pDeleteUiDesktop)
        gServiceCalls.m_pDeleteUiDesktop(m_pUiDesktop);
    m_pUiDesktop = nullptr;

    for (u32 i = m_vModules.GetCount(); i > 0; --i)
        m_vModules[i - 1]->Exit();
    if (gServiceCalls.m_pReleaseResourceApplication)
        gServiceCalls.m_pReleaseResourceApplication();
    while (!m_vModules.IsEmpty())
    {
        m_vModules[m_vModules.GetCount() - 1]->SetSettingsIni(nullptr);
        m_vModules.RemoveAt(m_vModules.GetCount() - 1);
    }

    DestroyRenderModule();
    ReleaseEngineSettingsIni();
    m_vSettingsListeners.Clear();
    m_vWindows.Clear();
    m_vWindowsToDestroy.Clear();
    m_vLoadingCallbacks.Clear();
    m_bStarted = false;
}

void qIEngine::ResetFrameClock()
{
    m_iLastFrameTime = Now();
    m_iTotalTime = 0;
    m_iLastLoadingDraw = -1;
    m_iLastLoadingDrawEnd = -1;
    m_iCurrentLoadingCallback = -1;
    m_bLoadingScreenShown = false;
    SetLoadingProgressFunction(&LoadingProgressCallback);
    // The loads report their steps to the kernel's counter; the engine draws them.
    SetProgressCallback(&ForwardLoadProgress);
    CallLoadingProgress(0, qSLoadingProgress{-FLT_MAX, 0});
}

// ---- screenshot key -------------------------------------------------------------------------

namespace
{
void OnScreenshotAction(void* engine)
{
    static_cast<qIEngine*>(engine)->OnScreenshotKey();
}

void OnWatermarkAction(void* engine)
{
    static_cast<qIEngine*>(engine)->ToggleWatermarks();
}

void* RegisterKeyAction(const char* label, const u32* keys, u32 keyCount, u32 modifiers, void (*callback)(void*),
                        void* user)
{
    return gInputCalls.m_pRegisterKeyAction
               ? gInputCalls.m_pRegisterKeyAction(label, keys, keyCount, modifiers, callback, user)
               : nullptr;
}

void UnregisterKeyAction(void*& action)
{
    if (action && gInputCalls.m_pUnregisterKeyAction)
        gInputCalls.m_pUnregisterKeyAction(action);
    action = nullptr;
}
} // namespace

void qIEngine::RegisterScreenshotKey()
{
    // "Take screen shot" on key 82 of the input module's numbering, without modifiers.
    UnregisterKeyAction(m_oKeyActions.m_pScreenshot);
    const u32 key = kScreenshotKey;
    m_oKeyActions.m_pScreenshot = RegisterKeyAction("Take screen shot", &key, 1, 0, &OnScreenshotAction, this);
    m_oKeyActions.m_bScreenshotRegistered = true;
}

void qIEngine::UnregisterScreenshotKey()
{
    UnregisterKeyAction(m_oKeyActions.m_pScreenshot);
    m_oKeyActions.m_bScreenshotRegistered = false;
}

void qIEngine::RegisterWatermarkKeys()
{
    // Two "Show/Hide Watermarks" actions: key 23 with modifier bits 6, and keys 100, 101 and 103
    // without modifiers. Each press flips whether the watermarks are shown.
    UnregisterWatermarkKeys();
    static constexpr u32 kModifiedKey = 23;
    static constexpr u32 kPlainKeys[] = {100, 101, 103};
    m_oKeyActions.m_apWatermarks[0] =
        RegisterKeyAction("Show/Hide Watermarks", &kModifiedKey, 1, 6, &OnWatermarkAction, this);
    m_oKeyActions.m_apWatermarks[1] =
        RegisterKeyAction("Show/Hide Watermarks", kPlainKeys, 3, 0, &OnWatermarkAction, this);
    m_oKeyActions.m_bWatermarksRegistered = true;
}

void qIEngine::UnregisterWatermarkKeys()
{
    for (void*& action : m_oKeyActions.m_apWatermarks)
        UnregisterKeyAction(action);
    m_oKeyActions.m_bWatermarksRegistered = false;
}

// ---- loading progress -----------------------------------------------------------------------

void qIEngine::AddLoadingProgressCallback(qTLoadingProgressDraw callback, void* user)
{
    const qSLoadingProgressEntry entry{callback, user};
    if (callback && !m_vLoadingCallbacks.Contains(entry))
        m_vLoadingCallbacks.Append(entry);
}

void qIEngine::RemoveLoadingProgressCallback(qTLoadingProgressDraw callback, void* user)
{
    m_vLoadingCallbacks.Remove(qSLoadingProgressEntry{callback, user});
}

void qIEngine::SetLoadingScreenShown(bool shown)
{
    if (shown && !m_bLoadingScreenShown)
    {
        m_iLastLoadingDraw = Now();
        m_iLastLoadingDrawEnd = -1;
    }
    m_bLoadingScreenShown = shown;
}

void qIEngine::DrawLoadingProgress(const qSLoadingProgress& progress)
{
    // The setting alone decides, a loading screen being up or not: a game whose loading screens
    // draw themselves through blocking loads turns "ShowLoadingProgress" on in its settings file.
    if (!GetFrameSettings().m_bShowLoadingProgress)
        return;
    // A step inside a window's frame (a program built while the view draws) would open a frame
    // inside that one.
    if (m_uWindowRenderDepth > 0)
        return;
    const i64 now = Now();
    if (m_iLastLoadingDraw < 0)
    {
        m_iLastLoadingDraw = now;
        m_iLastLoadingDrawEnd = -1;
        return;
    }
    const i64 since = now - m_iLastLoadingDraw;
    // The interval counts from the end of the last draw: on a slow renderer a draw longer than
    // the interval would otherwise come at every step and take the load's time. The first draw
    // builds the screen's pictures once: the next counts from its start.
    const i64 last = m_iLastLoadingDrawEnd > m_iLastLoadingDraw ? m_iLastLoadingDrawEnd : m_iLastLoadingDraw;
    if (now - last < kLoadingProgressIntervalMicroseconds || m_vLoadingCallbacks.IsEmpty())
        return;
    qIRenderWindow* mainWindow = GetMainWindow();
    if (!mainWindow)
        return;
    m_iLastLoadingDraw = now;
    mainWindow->BeginFrame();
    qSLoadingProgressDraw draw;
    draw.m_fValue = progress.m_fValue;
    draw.m_uState = progress.m_uState;
    draw.m_iNow = now;
    draw.m_iSincePrevious = since;
    for (u32 i = 0; i < m_vLoadingCallbacks.GetCount(); ++i)
    {
        m_iCurrentLoadingCallback = i32(i);
        m_vLoadingCallbacks[i].m_pCallback(m_vLoadingCallbacks[i].m_pUser, draw);
    }
    m_iCurrentLoadingCallback = -1;
    mainWindow->EndFrame();
    PumpWindowMessages(m_oTime);
    m_iLastLoadingDrawEnd = m_iLastLoadingDrawEnd < 0 ? 0 : Now();
}

i32 ForwardLoadProgress(u32 code, const qSProgressRecord* record)
{
    const qSLoadingProgress progress{record ? record->m_fAccumulated : 0.0f, code};
    return CallLoadingProgress(code, progress) == 2 ? qProgressCancel : qProgressContinue;
}

u32 LoadingProgressCallback(u32, const qSLoadingProgress& progress)
{
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine)
        return 0;
    if (engine->IsDone() && engine->IsLoadingAbort())
        return 2;
    if (engine->GetMainWindow())
        engine->DrawLoadingProgress(progress);
    return 0;
}
