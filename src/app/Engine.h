// The engine singleton: it owns the engine modules, the render windows, the engine settings files,
// the overlay texts and the frame clock, and it runs one frame per application frame (pacing,
// clamped elapsed time, frames per second, the main scheduler, update and render). The back end
// (qGlEngine, EngineGl.h) supplies window creation, buffer swaps and VSync.
//
// The game and the neighbouring services (resources, render module, tool UI) live in higher
// layers: they are reached through the call tables below, which their owners install. A call that
// is not installed does nothing.
#pragma once

#include "app/EngineModule.h"
#include "app/EngineSettings.h"
#include "app/Monitor.h"
#include "app/Scheduler.h"
#include "kernel/containers/Singleton.h"
#include "kernel/files/IniFile.h"
#include "meta/ClassRegistration.h"

class qIRenderWindow;
class qCUIDesktop;
class qIEngine;
class qIGame;
class qIGameState;
struct qSDroppedFile;

// What the engine and the engine application ask of the game.
struct qSEngineGameCalls
{
    bool (*m_pIsRunning)(const qIGame* game) = nullptr;
    bool (*m_pUpdate)(qIGame* game, const qSTime& time) = nullptr;
    void (*m_pRender)(qIGame* game, const qSTime& time) = nullptr;
    // Game states on the stack; the run ends when it is empty.
    u32 (*m_pGetStateCount)(const qIGame* game) = nullptr;
    void (*m_pStopScenes)(qIGame* game) = nullptr;
    void (*m_pPopAllStates)(qIGame* game) = nullptr;
    void (*m_pEndPlay)(qIGame* game) = nullptr;
    void (*m_pRenderFirstView)(qIGame* game, qIRenderWindow* mainWindow) = nullptr;
    // The top game state may refuse the main window's close.
    bool (*m_pAcceptsMainWindowClose)(qIGame* game) = nullptr;
    // Start-up, driven by the engine application.
    const char* (*m_pGetName)(const qIGame* game) = nullptr;
    void (*m_pStartPlay)(qIGame* game) = nullptr;
    void (*m_pStartUp)(qIGame* game) = nullptr;
    void (*m_pSetRootState)(qIGame* game, qIGameState* state) = nullptr;
    void (*m_pReadRenderSettings)(qIGame* game, qIGameState* rootState) = nullptr;
    void (*m_pCreateUiDesktop)(qIGame* game) = nullptr;
    qIMetaClass* (*m_pGetFirstStateMetaClass)(const qIGame* game) = nullptr;
};

// Copies the calls (null removes them).
void SetEngineGameCalls(const qSEngineGameCalls* calls);
const qSEngineGameCalls& GetEngineGameCalls();

// The neighbouring services the engine's start, frame and stop call.
struct qSEngineServiceCalls
{
    // Resources: open the resource system with the settings ini; one pass deleting every resource
    // nobody references, answering how many went; unload everything; release the resource
    // application's own resources; read the cooking switches.
    void (*m_pOpenResourceSystem)(const qCIniFile& ini) = nullptr;
    u32 (*m_pDeleteUnreferencedResources)() = nullptr;
    void (*m_pUnloadAllResources)() = nullptr;
    void (*m_pReleaseResourceApplication)() = nullptr;
    void (*m_pReadCookingSwitches)() = nullptr;
    // The 3D render module, a deferred engine module made at start and destroyed at teardown.
    qIEngineModule* (*m_pCreate3dRenderModule)() = nullptr;
    void (*m_pDestroy3dRenderModule)(qIEngineModule* module) = nullptr;
    // Render frames around all windows, and the per-frame counters.
    void (*m_pBeginRenderFrame)() = nullptr;
    void (*m_pEndRenderFrame)() = nullptr;
    void (*m_pResetFrameCounters)() = nullptr;
    // The immediate renderer starts its frame with the frame's time.
    void (*m_pBeginImmediateFrame)(const qSTime& time) = nullptr;
    void (*m_pPublishFrameCounters)() = nullptr;
    // After the windows were presented: GPU objects queued for frames that are done go.
    void (*m_pReleaseSwappedGpuObjects)() = nullptr;
    // The "Render" application settings values of a performance profile.
    bool (*m_pReadRenderProfileValues)(u32 profile, u8& outByte, i32& outValue) = nullptr;
    // Its V-sync choice (qSVSync) for a performance profile.
    bool (*m_pReadRenderVSyncChoice)(u32 profile, u32& outChoice) = nullptr;
    // Once, when the first window has made the OpenGL context current: reads what the context
    // offers; false when it cannot run the renderers (the run then ends).
    bool (*m_pInitContextCaps)() = nullptr;
    // The back end's render window (not yet created); without it the engine makes a plain one.
    qIRenderWindow* (*m_pMakeRenderWindow)(qIEngine* engine, qCUIDesktop* desktop) = nullptr;
    // Once the main window's frame is drawn, before it is shown (the screenshot is taken here).
    void (*m_pBeforeMainWindowPresent)() = nullptr;
    // The render pipeline of a window's view prepares and draws the view's picture.
    void (*m_pRenderWindowView)(qIRenderWindow* window) = nullptr;
    // True while the UI over a window draws opaque content over its whole view (the UI installs
    // it): the view's 3D picture would not be seen, so it is not drawn.
    bool (*m_pIsWindowViewCovered)(const qIRenderWindow* window) = nullptr;
    // The tool UI desktop (the UI installs them): made at start before the main window, its
    // windows shut before every resource is unloaded, deleted after the main window.
    qCUIDesktop* (*m_pCreateUiDesktop)(qIEngine* engine) = nullptr;
    void (*m_pShutUiDesktopWindows)(qCUIDesktop* desktop) = nullptr;
    void (*m_pDeleteUiDesktop)(qCUIDesktop* desktop) = nullptr;
    // A window's new client size reaches its UI desktop (the UI installs it).
    void (*m_pResizeUiDesktop)(qCUIDesktop* desktop, u32 width, u32 height) = nullptr;
    // Every watermark of the global watermark list shown (true) or hidden (the UI installs it):
    // at start and at teardown.
    void (*m_pShowAllWatermarks)(bool shown) = nullptr;
};

void SetEngineServiceCalls(const qSEngineServiceCalls* calls);
const qSEngineServiceCalls& GetEngineServiceCalls();

// What the engine hands the input module and the tool UI desktops each frame; their owners install
// the calls.
struct qSEngineInputCalls
{
    // The main window's client size and cursor position (client coordinates).
    void (*m_pSetMainWindowState)(u32 width, u32 height, i32 cursorX, i32 cursorY) = nullptr;
    // The five mouse buttons, bit 0 the left one.
    u32 (*m_pGetMouseButtons)() = nullptr;
    // True when the key changed state this frame; outPressed then holds its new state.
    bool (*m_pGetKeyTransition)(u32 key, bool& outPressed) = nullptr;
    // A tool UI desktop's input: the cursor, mouse buttons, double clicks since the last call (bit 0
    // left, bit 1 right) and wheel step (-1, 0, +1); a typed character, a queued key code, a key's
    // press or release.
    void (*m_pSendUiCursor)(qCUIDesktop* desktop, i32 x, i32 y, u32 buttons, u32 doubleClicks, i32 wheel) = nullptr;
    void (*m_pSendUiCharacter)(qCUIDesktop* desktop, u32 character) = nullptr;
    void (*m_pSendUiKeyCode)(qCUIDesktop* desktop, u32 code) = nullptr;
    void (*m_pSendUiKeyTransition)(qCUIDesktop* desktop, u32 key, bool pressed) = nullptr;
    // Registers a key action on top of the input module's: its label, its keys (each with the
    // modifier bits) and what a press calls. The handle unregisters it.
    void* (*m_pRegisterKeyAction)(const char* label, const u32* keys, u32 keyCount, u32 modifiers,
                                  void (*callback)(void* user), void* user) = nullptr;
    void (*m_pUnregisterKeyAction)(void* action) = nullptr;
    // The main window's typed characters, double clicks (0 left, 1 right) and wheel direction.
    void (*m_pAddTypedCharacter)(u32 character) = nullptr;
    void (*m_pAddDoubleClick)(i32 kind) = nullptr;
    void (*m_pSetWheelDirection)(i32 direction) = nullptr;
    // True while a tool UI window holds the mouse (the tool UI installs it).
    bool (*m_pIsUiMouseTaken)() = nullptr;
    // A file dropped on a window: the desktop's element at (x, y) receives the drop.
    void (*m_pSendUiFileDrop)(qCUIDesktop* desktop, i32 x, i32 y, const qSDroppedFile& drop) = nullptr;
};

void SetEngineInputCalls(const qSEngineInputCalls* calls);
const qSEngineInputCalls& GetEngineInputCalls();

// Window creation as the engine asks the back end for it.
struct qSRenderWindowParams
{
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    bool m_bFullScreen = false;
    qCTString<> m_sDisplayName; // empty: the primary display
    bool m_bResizable = true;
    u32 m_uFlags = 0;
};

// Where the engine's monitor list comes from: the platform's displays by default; tests install
// their own list. Null restores the platform's. Returns the previous source.
using qFnEnumerateMonitors = void (*)(qCTVector<qSMonitorInfo>& out);
qFnEnumerateMonitors SetMonitorSource(qFnEnumerateMonitors source);
// Appends the connected monitors as the monitor source lists them.
void EnumerateConnectedMonitors(qCTVector<qSMonitorInfo>& out);

class qIRenderWindowMgr : public qCTSingleton<qIRenderWindowMgr>
{
public:
    virtual ~qIRenderWindowMgr() = default;

    virtual qIRenderWindow* CreateWindow(qCUIDesktop* desktop, u32 width, u32 height, bool fullScreen,
                                         const qCTStringRef<>& displayName, bool resizable, u32 flags) = 0;
    virtual void DestroyWindow(qIRenderWindow* window) = 0;
    virtual void QueueWindowRemoval(qIRenderWindow* window) = 0;
    virtual u32 GetWindowCount() const = 0;
    virtual qIRenderWindow* GetMainWindow() const = 0;
    virtual qIRenderWindow* FindWindow(const void* nativeHandle) const = 0;

    // The developer flag, one for the program: the developer keys, debug lines and developer
    // feedback screens answer only while it is set. The engine sets it from its cheat setting.
    static void SetDeveloperFlag(bool on) { s_bDeveloper = on; }
    static bool IsDeveloperFlagSet() { return s_bDeveloper; }

private:
    static inline bool s_bDeveloper = false;
};

// The frame clock: microseconds from a steady millisecond clock, and the millisecond sleep.
struct qSEngineClock
{
    i64 (*m_pNowMicroseconds)() = nullptr;
    void (*m_pSleepMilliseconds)(u32 ms) = nullptr;
};

class qIEngine : public qCTSingleton<qIEngine>, public qIRenderWindowMgr
{
    Q_META_CLASS(qIEngine, 0x1DA1B4u)

public:
    using qCTSingleton<qIEngine>::GetInstance;
    using qCTSingleton<qIEngine>::HasInstance;
    using qCTSingleton<qIEngine>::SetInstance;
    using qCTSingleton<qIEngine>::ResetInstance;

    static constexpr i64 kMaxElapsedMicroseconds = 100000;
    static constexpr i64 kFpsWindowMicroseconds = 1000000;
    static constexpr i64 kLoadingProgressIntervalMicroseconds = 50000;
    static constexpr u32 kScreenshotKey = 82;
    // The input module's keys whose transitions reach the tool UI, all but one.
    static constexpr u32 kKeyCount = 263;
    static constexpr u32 kKeyWithoutTransitions = 85;
    // Display size until the game's render settings say otherwise.
    static constexpr u32 kDefaultWidth = 1280;
    static constexpr u32 kDefaultHeight = 720;

    qIEngine();
    // Takes every member but the key actions (see m_oKeyActions); by the singleton's rule the copy
    // becomes the instance, as a newly made engine does.
    qIEngine(const qIEngine&) = default;
    qIEngine& operator=(const qIEngine&) = delete;
    ~qIEngine() override;

    // ---- render windows (the first window created is the main window)
    qIRenderWindow* CreateWindow(qCUIDesktop* desktop, u32 width, u32 height, bool fullScreen,
                                 const qCTStringRef<>& displayName, bool resizable, u32 flags) override;
    // Queued while the windows are being iterated or rendered; destroyed at once otherwise.
    void DestroyWindow(qIRenderWindow* window) override;
    void QueueWindowRemoval(qIRenderWindow* window) override;
    u32 GetWindowCount() const override { return m_vWindows.GetCount(); }
    qIRenderWindow* GetMainWindow() const override { return m_vWindows.IsEmpty() ? nullptr : m_vWindows[0]; }
    qIRenderWindow* FindWindow(const void* nativeHandle) const override;
    const qCTVector<qIRenderWindow*>& GetWindows() const { return m_vWindows; }
    bool IsIteratingWindows() const { return m_bIteratingWindows; }
    // Raised while the windows render: a window closed meanwhile is queued, not destroyed.
    void EnterWindowRender() { ++m_uWindowRenderDepth; }
    void LeaveWindowRender() { --m_uWindowRenderDepth; }
    u32 GetWindowRenderDepth() const { return m_uWindowRenderDepth; }

    virtual void DrawLoadingProgress(const qSLoadingProgress& progress);
    // Back end: make and destroy one render window.
    virtual qIRenderWindow* CreateRenderWindow(qCUIDesktop* desktop, const qSRenderWindowParams& params) = 0;
    virtual void DestroyRenderWindow(qIRenderWindow* window) = 0;
    virtual void OnEngineFlagChanged() {}
    // Renders the window's view (its render pipeline and the tool UI over it, once they exist).
    virtual void RenderView(qIRenderWindow* window);
    virtual void SetEngineFlag(bool option);
    virtual bool GetEngineFlag() const { return false; }
    virtual void CreateRenderModule() {}
    virtual void DestroyRenderModule() {}
    // Back end: the process-wide focus test (true when the foreground window is one of ours).
    virtual void InstallFocusHook() {}
    virtual void RemoveFocusHook() {}
    virtual void BeforeMainWindowCreation() {}
    virtual void AfterMainWindowCreation() {}
    virtual void AfterResourcesUnloaded() {}
    virtual void RegisterScreenshotKey();
    virtual void UnregisterScreenshotKey();
    // The window input pass and the game; false ends the run.
    virtual bool UpdateAndRender(const qSTime& time);

    // ---- life cycle
    void Start();
    void Frame();
    // Sets done; a full stop also ends the game's play and closes every window but the main one.
    // Either way, unreferenced resources are purged until a pass deletes none.
    void Stop(bool full);
    void Teardown();
    void ResetFrameClock();
    // The main window's close was accepted: done (the purge is the stop's).
    void OnMainWindowClosed();

    bool IsDone() const { return m_bDone; }
    bool IsStarted() const { return m_bStarted; }
    void SetLoadingAbort(bool abort) { m_bLoadingAbort = abort; }
    bool IsLoadingAbort() const { return m_bLoadingAbort; }

    qIGame* GetGame() const { return m_pGame; }
    void SetGame(qIGame* game) { m_pGame = game; }
    // Without a game the run goes on until the main window closes or a stop is asked for.
    bool IsGameRunning() const;
    qCUIDesktop* GetUiDesktop() const { return m_pUiDesktop; }
    // The tool UI desktop the game makes; it receives the typed characters, key codes and keys.
    void SetUiDesktop(qCUIDesktop* desktop) { m_pUiDesktop = desktop; }

    const qCTVector<qIEngineModule*>& GetModules() const { return m_vModules; }

    // ---- display settings (filled by the game's render settings)
    u32 m_uDisplayWidth = kDefaultWidth;
    u32 m_uDisplayHeight = kDefaultHeight;
    qCTString<> m_sDisplayDeviceName;
    bool m_bResizable = true;
    bool m_bFullScreen = false;
    // Refills the monitor list from the desktop (empty when no video system runs) and returns it.
    const qCTVector<qSMonitorInfo>& EnumerateMonitors();
    const qCTVector<qSMonitorInfo>& GetMonitors() const { return m_vMonitors; }

    // ---- title
    const qCTString<>& GetTitle() const { return m_sTitle; }
    // Also shown by the main window when there is one.
    void SetTitle(const qCTStringRef<>& title);

    // ---- frame clock, time and frames per second
    void SetClock(const qSEngineClock& clock) { m_oClock = clock; }
    const qSEngineClock& GetClock() const { return m_oClock; }
    i64 Now() const;
    const qSTime& GetTime() const { return m_oTime; }
    f32 GetFps() const { return m_fFps; }
    i64 GetTotalMicroseconds() const { return m_iTotalTime; }
    // A step above 0 makes every frame advance the time by exactly that many microseconds (the
    // "-fixedframetime=" switch), and a frame starts a step after the last one at the soonest;
    // 0 follows the clock.
    void SetFixedFrameTime(i64 microseconds) { m_iFixedFrameTime = microseconds > 0 ? microseconds : 0; }
    i64 GetFixedFrameTime() const { return m_iFixedFrameTime; }
    // Microseconds every frame sleeps after its work (the "-framedelay=" switch); 0: none.
    void SetFrameDelay(i64 microseconds) { m_iFrameDelay = microseconds > 0 ? microseconds : 0; }
    // The running frame number, for debug log lines.
    i32 GetFrameCounter() const { return m_iFrameCounter; }
    // The next frame's windows are not rendered.
    void SkipNextRender() { m_bSkipNextRender = true; }
    // While rendering is suppressed a frame of the GL engine runs nothing, and windows neither
    // flush nor swap.
    void SuppressRendering(bool suppressed) { m_bRenderingSuppressed = suppressed; }
    bool IsRenderingSuppressed() const { return m_bRenderingSuppressed; }
    bool m_bSimulateLowFps = false;
    u32 m_uLowFps = 8;
    // The "-lowfps=" switch's rate (0: none): slow mode at that rate, over what the settings say.
    u32 m_uLowFpsSwitch = 0;
    // Installed by the back end: true when the foreground window is one of the engine's.
    bool (*m_pFocusTest)(const qIEngine* engine) = nullptr;
    // The frame period in microseconds (0: not paced) for the current focus and settings.
    i64 GetFramePeriod() const;

    // ---- engine settings
    // The settings ini of the resource root ("EngineSettings.ini"), reopened when the file changed
    // (tested at most once a second), every settings listener then being called with it. Reading a
    // key of a missing file finds nothing.
    const qCIniFile& GetEngineSettingsIni();
    void ReleaseEngineSettingsIni();
    const qCTString<>& GetEngineSettingsIniPath() const { return m_sSettingsPath; }
    void AddSettingsListener(void* object, qSEngineSettingsListener::Function function);
    void RemoveSettingsListener(void* object, qSEngineSettingsListener::Function function);
    const qCEngineSettingsListeners& GetSettingsListeners() const { return m_vSettingsListeners; }
    // The engine's own settings listener (object: the engine).
    static void ApplyFrameSettings(void* engine, const qCIniFile& ini);
    // "EngineSettingsInternal.ini" of the resource root, once at start.
    void ReadInternalSettings();
    const EngineInternalSettings& GetInternalSettings() const { return m_oInternalSettings; }

    // ---- overlay texts
    qSEngineOverlayText& GetOverlayText(u32 index) { return m_aOverlayTexts[index]; }
    void UpdateFpsText();
    // The overlay texts are drawn when shown (toggled by the "Show/Hide Watermarks" keys) and
    // enabled ("enableAll").
    void ToggleWatermarks() { m_bWatermarksShown = !m_bWatermarksShown; }
    bool AreWatermarksDrawn() const { return m_bWatermarksShown && m_bWatermarksEnabled; }
    bool AreWatermarkKeysRegistered() const { return m_oKeyActions.m_bWatermarksRegistered; }
    // The "Show/Hide Watermarks" key actions (again, when registered already).
    void RegisterWatermarkKeys();

    // ---- screenshots (the back end takes them)
    void OnScreenshotKey() { m_bScreenshotRequested = true; }
    bool IsScreenshotRequested() const { return m_bScreenshotRequested; }
    void ClearScreenshotRequest() { m_bScreenshotRequested = false; }
    bool IsScreenshotKeyRegistered() const { return m_oKeyActions.m_bScreenshotRegistered; }

    // ---- loading progress
    struct qSLoadingProgressDraw
    {
        void* m_p2dDrawer = nullptr;
        f32 m_fValue = 0.0f;
        u32 m_uState = 0;
        i64 m_iNow = 0;
        i64 m_iSincePrevious = 0;
    };
    using qTLoadingProgressDraw = void (*)(void* user, const qSLoadingProgressDraw& draw);
    void AddLoadingProgressCallback(qTLoadingProgressDraw callback, void* user);
    void RemoveLoadingProgressCallback(qTLoadingProgressDraw callback, void* user);
    i32 GetCurrentLoadingProgressCallback() const { return m_iCurrentLoadingCallback; }
    // Set while a loading screen is up. With "ShowLoadingProgress" on, the blocking loads call the
    // loading hooks, the first time 50 ms after the screen came up.
    void SetLoadingScreenShown(bool shown);
    bool IsLoadingScreenShown() const { return m_bLoadingScreenShown; }

    // ---- input collected from the windows since the last frame, passed to the tool UI desktop
    // (typed characters first, then key codes)
    qCTVector<u32> m_vTypedCharacters;
    qCTVector<u32> m_vKeyCodes;

protected:
    void UpdateUiInput();
    void CollectModules();
    void CreateMainWindow();
    // Destroys every window except the main one (queued while the windows are iterated).
    void DestroySecondaryWindows();
    void DestroyQueuedWindows();
    void PurgeResources();
    void LayOutOverlayTexts();
    void RemoveWindow(qIRenderWindow* window);
    void UnregisterWatermarkKeys();

    bool m_bDone = false;
    bool m_bLoadingAbort = false;
    bool m_bStarted = false;
    qCUIDesktop* m_pUiDesktop = nullptr;
    qIGame* m_pGame = nullptr;
    qCTVector<qIEngineModule*> m_vModules;
    qCTVector<qSMonitorInfo> m_vMonitors;
    qIEngineModule* m_p3dRenderModule = nullptr;
    bool m_bSkipNextRender = false;
    bool m_bRenderingSuppressed = false;

    f32 m_fFps = 0.0f;
    u32 m_uFpsFrames = 0;
    i64 m_iFpsWindowStart = 0;
    i64 m_iLastFrameTime = 0;
    i64 m_iTotalTime = 0;
    i64 m_iFixedFrameTime = 0;
    i64 m_iFrameDelay = 0;
    i32 m_iFrameCounter = 0;
    qSTime m_oTime;
    qSEngineClock m_oClock;

    bool m_bIteratingWindows = false;
    u32 m_uWindowRenderDepth = 0;
    bool m_bEngineFlag = false;
    bool m_bScreenshotRequested = false;

    qCEngineSettingsListeners m_vSettingsListeners;
    qCTString<> m_sTitle = "Lumeth"_qs;

    qCTVector<qIRenderWindow*> m_vWindows;
    qCTVector<qIRenderWindow*> m_vWindowsToDestroy;

    struct qSLoadingProgressEntry
    {
        qTLoadingProgressDraw m_pCallback = nullptr;
        void* m_pUser = nullptr;
        friend bool operator==(const qSLoadingProgressEntry&, const qSLoadingProgressEntry&) = default;
    };
    qCTVector<qSLoadingProgressEntry> m_vLoadingCallbacks;
    i32 m_iCurrentLoadingCallback = -1;
    i64 m_iLastLoadingDraw = -1;
    // When the last loading draw ended: the next waits its interval from there.
    i64 m_iLastLoadingDrawEnd = -1;
    bool m_bLoadingScreenShown = false;

    qSEngineOverlayText m_aOverlayTexts[qSEngineOverlayText::Count];
    bool m_bWatermarksShown = true;
    bool m_bWatermarksEnabled = false;
    // The key actions the input module holds for the engine (null: none). They call the engine that
    // registered them: a copy of the engine starts with none, so that it never unregisters them.
    struct qSKeyActions
    {
        qSKeyActions() = default;
        qSKeyActions(const qSKeyActions&) {}
        qSKeyActions& operator=(const qSKeyActions&) = delete;
        void* m_pScreenshot = nullptr;
        void* m_apWatermarks[2] = {nullptr, nullptr};
        bool m_bScreenshotRegistered = false;
        bool m_bWatermarksRegistered = false;
    };
    qSKeyActions m_oKeyActions;
    EngineInternalSettings m_oInternalSettings;

    // The settings ini and its change test.
    qCIniFile m_oSettingsIni;
    qCTString<> m_sSettingsPath;
    bool m_bSettingsRead = false;
    i64 m_iSettingsFileTime = 0;
    i64 m_iLastSettingsCheck = 0;
};

// The loading-progress function the engine installs: 0 to go on, 2 to abort (done and loading
// abort both set); draws the progress while a main window exists.
u32 LoadingProgressCallback(u32 state, const qSLoadingProgress& progress);
struct qSProgressRecord;
// What the kernel's progress counter reports goes to the loading-progress function (a cancel when
// it answers 2); the engine installs it when its frame clock starts.
i32 ForwardLoadProgress(u32 code, const qSProgressRecord* record);
