/*
 * Drives the loading screen through its whole life and controls the music around it. Setup finds
 * the windows and Show starts the fade-in; Update then waits out a start delay before running the
 * load, which blocks the main loop. During that time the engine's progress hook animates and draws
 * the screen. Finish removes the hook and hands over to UpdateFadeOut, with m_bActive marking the
 * shown phase and m_bSkipNextRender the fade-out. The functions in qTkMenuMusic look up sound
 * objects by name and pause or resume mixer buses, and they tolerate a missing sound.
 */
#include "game/screens/TkLoadingScreen.h"

#include "app/MainWindow.h"
#include "audio_video/fmod/FModEventGo.h"
#include "audio_video/fmod/FModModule.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGlobalResources.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkRootGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "kernel/system/Log.h"
#include "platform/Clock.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"

namespace
{
// A direct child of that exact name first, then the first hit of a depth-first search of each
// child in turn.
qCUIWindow* FindNamed(const qCUIWindow* window, const char* name)
{
    const qCTString<> wanted(name);
    if (qCUIWindow* child = window->FindChild(wanted))
        return child;
    return window->FindDescendant(wanted);
}

// The engine's clock function is preferred when there is one, and the platform's monotonic clock
// is the fallback. All timing of the screen goes through here, so its readings can be compared
// with each other.
i64 NowMicroseconds()
{
    if (qIEngine::HasInstance() && qIEngine::GetInstance()->GetClock().m_pNowMicroseconds)
        return qIEngine::GetInstance()->GetClock().m_pNowMicroseconds();
    return i64(GetMonotonicMicroseconds());
}

// The seconds since the clock's last reading (at least dt), and the clock read anew: the screen's
// fades keep their own time, since the game's step stops at a tenth of a second however long a
// frame takes (a first frame building its shaders).
f32 OwnStep(f32 dt, i64& clock)
{
    const i64 now = NowMicroseconds();
    // A clock of 0 means not read yet, and a reading that did not advance counts as 0 seconds, so
    // dt is used in both cases. With dt 0.1, a gap of 500000 microseconds gives 0.5, while a gap
    // of 50000 gives 0.05 and so returns 0.1.
    const f32 passed = clock != 0 && now > clock ? f32(now - clock) * 1e-6f : 0.0f;
    clock = now;
    return passed > dt ? passed : dt;
}

void SleepMilliseconds(u32 ms)
{
    if (qIEngine::HasInstance() && qIEngine::GetInstance()->GetClock().m_pSleepMilliseconds)
        qIEngine::GetInstance()->GetClock().m_pSleepMilliseconds(ms);
    else
        SleepPlatformMilliseconds(ms);
}

// Null for a missing scene, an unknown name or an object of another type. Callers treat all three
// alike and carry on without the sound.
qCBasicFModEventGo* FindSound(qCGameScene* scene, const char* name)
{
    if (!scene)
        return nullptr;
    return dynamic_cast<qCBasicFModEventGo*>(scene->FindBasicFModEventGo(qCTStringRef<>(name)));
}

// An empty reference clears the picture, so the one from an earlier showing does not stay.
// Otherwise the path is built as folder, backslash, name.
void SetPictureFrom(qCUIPicture* picture, const qCResourceRef& ref)
{
    if (ref.IsEmpty())
    {
        picture->SetTexture(qCTexturePtr());
        return;
    }
    qCTString<> path(ref.GetFolder());
    path.AppendChar('\\');
    path.Append(ref.GetName());
    // The new texture is referenced before the old one goes.
    qCUIPicture held;
    held.SetTexturePath(path);
    picture->SetTexture(held.m_oTexture);
}
} // namespace

// Construction clears the at-once flag, so whoever wants it must set it after the screen is
// constructed and before Show reads it.
qCTkLoadingScreen::qCTkLoadingScreen()
{
    s_bShowLoadingAtOnce = false;
}

// The engine holds a raw pointer to this object as the callback's argument, so the hook must be
// gone before the object is.
qCTkLoadingScreen::~qCTkLoadingScreen()
{
    RemoveHook();
}

void qCTkLoadingScreen::Setup(qCTkGameScene* scene, qCUIWindow* parent)
{
    Setup(scene, parent, qSResourcePath(g_oTkLoadingScreenLevel.GetFolder(), g_oTkLoadingScreenLevel.GetName()));
}

void qCTkLoadingScreen::Setup(qCTkGameScene* scene, qCUIWindow* parent, const qSResourcePath& description)
{
    m_pScene = scene;
    // The parent's rectangle is only the fallback; the desktop's main rectangle replaces it when
    // there is a desktop.
    qSUIRect rect = parent ? parent->GetRect() : qSUIRect();
    if (const qCGameUiDesktop* desktop = FindGameUiDesktop())
        rect = desktop->GetMainRect();
    Prepare(scene, description, parent, rect);
    qCUIWindow* window = GetWindow();
    // Without a window none of the pointers below are looked up. Later methods test the ones they
    // use.
    if (!window)
        return;
    m_pBackground = static_cast<qCUIPicture*>(window->FindDescendantOfKind("BG"_qs, qCUIPicture::GetStaticMetaClass()));
    m_pLoadingIcon = FindNamed(window, "LOADING_ICON");
    qCUIWindow* progressBar = FindNamed(window, "PROGRESS_BAR");
    m_pLevelNameBg = FindNamed(window, "NAME_BG");
    auto* gauge = static_cast<qCUIGauge*>(window->FindDescendantOfKind(qCUIGauge::GetStaticMetaClass()));
    // Any label will do as a fallback, but one called NAME_LEVEL takes precedence when the first
    // label found has another name.
    m_pLevelName = static_cast<qCUILabel*>(window->FindDescendantOfKind(qCUILabel::GetStaticMetaClass()));
    if (m_pLevelName && m_pLevelName->GetName() != "NAME_LEVEL"_qs)
        if (auto* named = window->FindDescendantOf<qCUILabel>("NAME_LEVEL"_qs))
            m_pLevelName = named;
    // The icon's frames are its direct children in their order. Children beyond kIconFrameCount
    // are ignored, and missing ones stay null, which StepIndicators allows for.
    u32 frames = 0;
    qCUIWindow* icons[kIconFrameCount] = {};
    if (m_pLoadingIcon)
        for (qCUIWindow* child = m_pLoadingIcon->GetFirstChild(); child && frames < kIconFrameCount;
             child = child->GetNext())
            icons[frames++] = child;
    BindIndicators(gauge, progressBar, icons);
    if (frames < kIconFrameCount)
        qLogWarn("%s\\%s: the loading icon has %u of its %u frames", description.GetFolder().CStr(),
                 description.GetName().CStr(), frames, kIconFrameCount);
}

// Resets everything a previous showing left behind, so one screen can be shown repeatedly after a
// single Setup. The load itself does not run here: Update starts it once the delay set below has
// passed.
void qCTkLoadingScreen::Show(f32 fadeIn, bool manualFinish)
{
    m_bManualFinish = manualFinish;
    m_bLoadStarted = false;
    m_fProgressBase = 0.0f;
    m_fLastProgress = 0.0f;
    if (m_pGauge && m_pProgressBar)
    {
        m_pGauge->m_fPrimaryFill = 0.0f;
        m_pProgressBar->Show(m_bShowProgress, true);
    }
    // The last fade-out left the window at no opacity, and a load too short for a second frame
    // never draws it at full: shown again, it fades in, and later out, from full.
    if (qCUIWindow* window = GetWindow())
        window->SetOpacity(1.0f);
    // The base shows the window (faded, or at once) and brings it to the front.
    qCGameLoadingScreen::Show(fadeIn != 0.0f && !s_bShowLoadingAtOnce ? fadeIn : 0.0f, true);
    // The flag keeps a second Show without a Finish in between from registering the callback
    // twice.
    if (!m_bHookRegistered && qIEngine::HasInstance())
    {
        qIEngine::GetInstance()->AddLoadingProgressCallback(&Hook, this);
        m_bHookRegistered = true;
    }
    if (qIEngine::HasInstance())
        qIEngine::GetInstance()->SetLoadingScreenShown(true);
    ShowLevel();
    // Holds the load back until the fade-in is over, since the load then blocks the loop: a fade
    // of 0.5 s gives a delay of 0.6 s.
    m_fStartDelay = fadeIn + 0.1f;
    m_bActive = true;
    m_bFinished = false;
    // Ends a fade-out still running from the previous showing; otherwise UpdateFadeOut would go on
    // lowering the opacity of the window now shown.
    m_bSkipNextRender = false;
    m_fShownTime = 0.0f;
    // The delay counts from this moment, so the time since the screen was last in use is not taken
    // for time shown.
    m_iOwnClock = NowMicroseconds();
    m_uHookCalls = 0;
    qLogInfo("Loading screen (%s): shown, fade %.2f s, %s finish, progress %s%s", m_pName, double(fadeIn),
             manualFinish ? "manual" : "timed", m_bShowProgress ? "shown" : "off",
             s_bShowLoadingAtOnce ? ", at once over black" : "");
    qTkMenuMusic::StartLoadingMusic(m_pScene);
}

// Changes nothing if the settings, the background or the name label is missing.
void qCTkLoadingScreen::ShowLevel()
{
    const qCTkRootSettingsGo* settings = m_pScene ? m_pScene->GetRootSettings() : nullptr;
    if (!settings || !m_pBackground || !m_pLevelName)
        return;
    m_pRootSettings = settings;
    // The current level is the default. A saved level within range comes first, then the settings'
    // start level. A saved level out of range falls through to the next choice.
    u32 level = m_pScene->GetCurrentLevel();
    if (m_bUseSavedLevel && m_uSavedLevel < qCTkRootSettingsGo::kLevelCount)
        level = m_uSavedLevel;
    else if (m_bUseSettingsLevel)
        level = settings->GetStartLevel();
    // Stays at this value unless the branch for a level's own picture is taken, so it tells
    // whether such a picture is on show.
    m_uPictureLevel = kNoPictureLevel;
    if (s_bShowLoadingAtOnce)
    {
        // The render module's black picture (none before it has made its pictures).
        qCTexturePtr black;
        if (qIRenderModule::HasInstance())
            if (const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults())
                black = defaults->m_apColorTextures[qCRenderDefaults::Black];
        m_pBackground->SetTexture(black);
        m_pLevelName->Show(false, true);
        if (m_pLevelNameBg)
            m_pLevelNameBg->Show(false, true);
    }
    else if (level < kPlayLevelCount || m_bUseSettingsLevel)
    {
        const qCTkLevelSettingsItemDesc& item = settings->GetLevel(level);
        m_uPictureLevel = level;
        qLogInfo("Loading screen (%s): the picture and name of level %u", m_pName, level);
        SetPictureFrom(m_pBackground, item.m_PictureLoading);
        m_pLevelName->SetText(item.m_lsZoneName.GetText());
        m_pLevelName->Show(true, true);
        if (m_pLevelNameBg)
            m_pLevelNameBg->Show(true, true);
    }
    else
    {
        // No level of its own to show: a general loading picture is used and the name with its
        // backing is hidden.
        SetPictureFrom(m_pBackground, settings->FindLoadingPicture(nullptr));
        m_pLevelName->Show(false, true);
        if (m_pLevelNameBg)
            m_pLevelNameBg->Show(false, true);
    }
    // Done for all three cases, including the black one.
    if (qCUIWindow* window = GetWindow())
        if (auto* message = window->FindDescendantOf<qCUILabel>("AUTO_SAVE_MSG"_qs))
            message->SetText(settings->GetAutoSaveMessage().GetText());
}

// Returns false while inactive or still waiting, and true from the update that starts the load.
// The load runs inside this call, so it may last many frames' worth of time.
bool qCTkLoadingScreen::Update(const f32& dt)
{
    if (!m_bActive)
        return false;
    const f32 shown = m_fShownTime + OwnStep(dt, m_iOwnClock);
    // Time goes on counting during a hold, so when the hold is lifted after the delay has passed,
    // the load starts at the next update.
    if (m_bHold || shown <= m_fStartDelay)
    {
        m_fShownTime = shown;
        return false;
    }
    // Entered once per Show. With a pre-load step just the callback runs here, and RunLoad follows
    // further down in the same update if m_bAutoFinish is set; without one the load runs at once.
    if (!m_bLoadStarted)
    {
        m_bLoadStarted = true;
        if (qCUIWindow* window = GetWindow())
            window->Show(true, true);
        m_iIconFrame = 0;
        qLogInfo("Loading screen (%s): load starts", m_pName);
        if (m_bPreLoadStep)
            m_oPreLoadCallback(dt);
        else
            RunLoad();
    }
    // The load may have finished the screen already (a manual owner stopping it in its callback).
    if (!m_bActive)
        return true;
    // With m_bAutoFinish off neither branch is taken, and the screen stays up until Finish is
    // called from elsewhere. In manual mode with a pre-load step, RunLoad is called on each update
    // while the screen stays active.
    if (!m_bManualFinish && m_bAutoFinish)
        TimedFinish();
    else if (m_bPreLoadStep && m_bAutoFinish)
        RunLoad();
    return true;
}

// Keeps a very short load from making the screen flash by, by sleeping out the rest of the minimum
// time. The time measured covers a load run here, not one Update has already run.
void qCTkLoadingScreen::TimedFinish()
{
    const i64 start = NowMicroseconds();
    if (m_bPreLoadStep)
        RunLoad();
    const i64 took = NowMicroseconds() - start;
    // Adding 500 rounds to the nearest millisecond: 1499 microseconds left sleep 1 ms, 1500 sleep
    // 2 ms.
    if (took < kMinimumLoadMicroseconds)
        SleepMilliseconds(u32((kMinimumLoadMicroseconds - took + 500) / 1000));
    Finish();
}

// The engine calls a plain function with the pointer given at registration. Function and pointer
// must both match when the hook is removed.
void qCTkLoadingScreen::Hook(void* self, const qIEngine::qSLoadingProgressDraw& frame)
{
    static_cast<qCTkLoadingScreen*>(self)->RenderLoadingFrame(frame);
}

void qCTkLoadingScreen::RenderLoadingFrame(const qIEngine::qSLoadingProgressDraw& frame)
{
    // The hook can be called while the screen is not in use; nothing is counted or drawn then.
    if (!GetWindow() || !m_bActive)
        return;
    ++m_uHookCalls;
    // Microseconds to seconds, capped so that a long gap between two progress calls does not run
    // down the icon's timers in one go. Render still gets the uncapped interval.
    f32 dt = 1e-6f * f32(frame.m_iSincePrevious);
    if (dt > kMaxRenderStep)
        dt = kMaxRenderStep;
    StepIndicators(dt, frame.m_fValue);
    // Three ways to show the frame, in order: the drawer handed in, the main window, or, if
    // neither can be used, just the desktop's update callbacks so that the windows keep advancing.
    if (auto* drawer = static_cast<qCUiDrawer*>(frame.m_p2dDrawer))
        Render(*drawer, u32(drawer->m_rClip.m_iWidth), u32(drawer->m_rClip.m_iHeight), frame.m_iSincePrevious);
    else if (RenderIntoMainWindow(frame.m_iSincePrevious))
        return;
    else if (qCUIDesktop* root = GetWindow()->GetRoot())
        root->m_vUpdates.Invoke(dt);
}

bool qCTkLoadingScreen::RenderIntoMainWindow(i64 sincePrevious)
{
    // The engine opened the main window's frame around its hooks: the screen draws itself into it
    // with the render module's immediate 2D drawing.
    qIEngine* engine = qIEngine::HasInstance() ? qIEngine::GetInstance() : nullptr;
    qIRenderWindow* main = engine ? engine->GetMainWindow() : nullptr;
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    // False sends the caller to its last resort. A window without width or height counts as
    // nothing to draw into.
    if (!main || !module || !module->IsStarted() || main->m_uClientWidth == 0 || main->m_uClientHeight == 0)
        return false;
    // Show resets the counter, so this is logged once per showing and not for every frame.
    if (m_uHookCalls == 1)
        qLogInfo("Loading screen (%s): drawn into the main window (%u x %u) during the load", m_pName,
                 main->m_uClientWidth, main->m_uClientHeight);
    // Begin2d and End2d enclose all of the drawing, so an early return added between them would
    // leave the 2D pass open.
    module->Begin2d(qCUInt2(main->m_uClientWidth, main->m_uClientHeight), nullptr);
    qCUiDrawer drawer;
    Render(drawer, main->m_uClientWidth, main->m_uClientHeight, sincePrevious);
    module->End2d();
    if (m_uHookCalls == 1)
        qLogInfo("Loading screen (%s): its window is %dx%d", m_pName, GetWindow()->m_iWidth, GetWindow()->m_iHeight);
    return true;
}

// A null array clears all the frames; single null entries are allowed as well.
void qCTkLoadingScreen::BindIndicators(qCUIGauge* gauge, qCUIWindow* progressBar,
                                        qCUIWindow* const frames[kIconFrameCount])
{
    m_pGauge = gauge;
    m_pProgressBar = progressBar;
    for (u32 i = 0; i < kIconFrameCount; ++i)
        m_apIconFrames[i] = frames ? frames[i] : nullptr;
}

// Called from the progress hook, once per drawn frame. The icon advances by time, the gauge by the
// engine's progress value.
void qCTkLoadingScreen::StepIndicators(f32 dt, f32 progress)
{
    if (!m_bSkipNextRender)
    {
        // Each call runs down one timer, the pause before the step, and time left over is not
        // carried on: with 0.03 s remaining and a dt of 0.05 the timer ends at 0, and the frame
        // changes at the next call.
        if (m_fIconPauseTimer > 0.0f)
            m_fIconPauseTimer = m_fIconPauseTimer > dt ? m_fIconPauseTimer - dt : 0.0f;
        else if (m_fIconStepTimer > 0.0f)
            m_fIconStepTimer = m_fIconStepTimer > dt ? m_fIconStepTimer - dt : 0.0f;
        else
        {
            // The frame on show is tracked apart from m_iIconFrame, because Update sets the latter
            // to 0 when a load starts. Hiding by m_iIconFrame could then leave the old frame
            // visible under the new one.
            qCUIWindow* shown = GetIconFrame(m_uShownIconFrame);
            if (++m_iIconFrame == i32(kIconFrameCount))
            {
                m_iIconFrame = 0;
                if (shown)
                    shown->Show(false, false);
                if (m_apIconFrames[0])
                    m_apIconFrames[0]->Show(true, false);
                // The step timer is set below as well, so the first frame stays for the pause and
                // a step together after each full round.
                m_fIconPauseTimer = kIconPauseTime;
            }
            else
            {
                if (shown)
                    shown->Show(false, true);
                if (qCUIWindow* next = GetIconFrame(u32(m_iIconFrame)))
                    next->Show(true, true);
            }
            m_uShownIconFrame = u32(m_iIconFrame);
            m_fIconStepTimer = kIconStepTime;
        }
        // The load blocks the main loop: the loading music goes on playing.
        if (qCFModModule* fmod = qCFModModule::GetInstance())
            if (qStudio::StudioSystem* studio = fmod->GetStudioSystem())
                studio->Update();
    }
    if (m_pGauge && m_bShowProgress)
    {
        f32 value = 0.0f;
        // A span of 0 would divide by zero, so the gauge stays empty instead.
        if (m_fGaugeSpan != 0.0f)
        {
            // The engine's counter restarted: what it had counted stays counted.
            if (m_fLastProgress > progress)
                m_fProgressBase += m_fLastProgress;
            m_fLastProgress = progress;
            value = (progress + m_fProgressBase) / m_fGaugeSpan;
            value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        }
        m_pGauge->m_fPrimaryFill = value;
    }
}

// May be called repeatedly: Finish, Unload and the destructor all do. The flag is cleared even
// when the engine no longer exists, since there is nothing left to unregister from.
void qCTkLoadingScreen::RemoveHook()
{
    if (m_bHookRegistered && qIEngine::HasInstance())
    {
        qIEngine::GetInstance()->RemoveLoadingProgressCallback(&Hook, this);
        qIEngine::GetInstance()->SetLoadingScreenShown(false);
    }
    m_bHookRegistered = false;
}

// Ends the shown phase. Setting m_bSkipNextRender stops the icon and lets UpdateFadeOut begin, and
// the clock is read anew so that the load's duration does not count towards the fade.
void qCTkLoadingScreen::Finish()
{
    m_bFinished = true;
    m_bSkipNextRender = true;
    m_iOwnClock = NowMicroseconds();
    RemoveHook();
    // Logged before the gauge is forced to full, so the message reports how far the load's
    // progress really came.
    qLogInfo("Loading screen (%s): finished, drawn %u times during the load, gauge at %.2f, icon frame %u", m_pName,
             m_uHookCalls, double(m_pGauge ? m_pGauge->m_fPrimaryFill : 0.0f), m_uShownIconFrame);
    if (m_pGauge && m_bShowProgress)
        m_pGauge->m_fPrimaryFill = 1.0f;
    // Cleared before Hide, so an owner told of the end already finds the screen inactive.
    m_bActive = false;
    // The base fades the window out and tells the owner.
    Hide();
    // Brings the window back after Hide, so that UpdateFadeOut can fade it. The hold keeps it at
    // its present opacity for one call more.
    if (m_bFadeOutAfterFinish)
    {
        if (qCUIWindow* window = GetWindow())
            window->Show(true, true);
        m_bFadeOutHold = true;
    }
    qTkMenuMusic::StopLoadingMusic(m_pScene);
}

void qCTkLoadingScreen::UpdateFadeOut(f32 dt)
{
    qCUIWindow* window = GetWindow();
    if (!m_bSkipNextRender || !window)
        return;
    // The fade waits while the application is in the background, its clock with it.
    if (const qCTkRootGs* root = qCTkRootGs::GetInstance(); root && root->IsFocusLost())
    {
        // The result is dropped on purpose: reading the clock uses up the time spent in the
        // background, so the fade does not jump on return.
        OwnStep(dt, m_iOwnClock);
        return;
    }
    // Read on the held frame too: the fade counts from the end of the frame drawn under the full screen.
    const f32 step = OwnStep(dt, m_iOwnClock);
    if (window->GetOpacity() > 0.0f && !m_bFadeOutHold)
    {
        // Opacity falls by 1 per second, so a full window takes one second: a step of 0.25 turns
        // 1.0 into 0.75. It is clamped to exactly 0, which the comparison below relies on.
        const f32 opacity = window->GetOpacity() > step ? window->GetOpacity() - step : 0.0f;
        window->SetOpacity(opacity);
        if (opacity == 0.0f)
        {
            // Ends the fade-out phase; later calls return at the top until the next Finish.
            m_bSkipNextRender = false;
            window->Show(false, true);
            qLogInfo("Loading screen (%s): hidden", m_pName);
        }
    }
    else
        m_bFadeOutHold = false;
}

// Forgets the windows and removes the hook before the base's Release, so no progress call arrives
// with the windows going away. Setup has to run again before the screen can be shown with its
// indicators.
void qCTkLoadingScreen::Unload()
{
    m_pBackground = nullptr;
    m_pLoadingIcon = nullptr;
    m_pLevelName = nullptr;
    m_pLevelNameBg = nullptr;
    m_pProgressBar = nullptr;
    m_pGauge = nullptr;
    for (qCUIWindow*& frame : m_apIconFrames)
        frame = nullptr;
    RemoveHook();
    Release();
    m_bActive = false;
}

// ---- music

namespace qTkMenuMusic
{
// Starts the loading sound and then pauses the voice and music buses. The buses are paused even
// when the sound is not in the scene, so StopLoadingMusic must follow to resume them.
void StartLoadingMusic(qCGameScene* scene)
{
    qCBasicFModEventGo* loading = FindLoadingMusic(scene);
    if (loading)
        loading->Play();
    if (qCBasicFModEventGo* menu = FindMainMenuMusic(scene))
        menu->SetParameterByName("loading_menu", 0.0f);
    qLogInfo("Music: sound object \"LOADING\" started%s", loading ? "" : " (not in the scene)");
    PauseBus("Voices");
    PauseBus("Music_Master");
}

// Undoes StartLoadingMusic, resuming the buses in reverse order whether or not the sound was
// found.
void StopLoadingMusic(qCGameScene* scene)
{
    qCBasicFModEventGo* loading = FindLoadingMusic(scene);
    if (loading)
        loading->Stop(true);
    qLogInfo("Music: sound object \"LOADING\" stopped%s", loading ? "" : " (not in the scene)");
    ResumeBus("Music_Master");
    ResumeBus("Voices");
}

namespace
{
void SetBusPaused(const char* name, bool paused)
{
    qCFModModule* module = qCFModModule::GetInstance();
    if (!module)
        return;
    const qStudio::BusHandle bus = module->FindBus(qCTStringRef<qChar>(name));
    // A bus that cannot be found is skipped without a message; the log line appears only when the
    // change was made.
    if (!bus.IsNull() && module->SetBusPaused(bus, paused))
        qLogInfo("Music: bus \"%s\" %s", name, paused ? "paused" : "resumed");
}
} // namespace

void PauseBus(const char* name) { SetBusPaused(name, true); }

void ResumeBus(const char* name) { SetBusPaused(name, false); }

// The message is written even when the sound is missing, and says so, which helps to tell a wrong
// scene from a wrong value.
void SetMainMenuMusicParameter(qCGameScene* scene, const char* name, f32 value)
{
    qCBasicFModEventGo* menu = FindMainMenuMusic(scene);
    if (menu)
        menu->SetParameterByName(name, value);
    qLogInfo("Music: \"MAINMENU\" %s = %g%s", name, double(value), menu ? "" : " (not in the scene)");
}

void SetMusicSequence(qCGameScene* scene, f32 value)
{
    SetMainMenuMusicParameter(scene, "music_sequence", value);
}

// Stopped before it is played, so music already running begins again from the start.
void RestartMainMenuMusic(qCGameScene* scene)
{
    qCBasicFModEventGo* menu = FindMainMenuMusic(scene);
    if (menu)
    {
        menu->Stop(true);
        menu->Play();
    }
    qLogInfo("Music: sound object \"MAINMENU\" started%s", menu ? "" : " (not in the scene)");
    // Heard at the player's volumes from its start.
    auto* tkScene = dynamic_cast<qCTkGameScene*>(scene);
    // Scenes of another type, or without a saves context, simply keep the volumes in force.
    if (qCTkSavesSceneContext* saves = tkScene ? tkScene->GetSavesSceneContext() : nullptr)
        saves->GetSettingsProfile().ApplyVolumes();
}

void StartPauseMusic(qCGameScene* scene)
{
    qCBasicFModEventGo* pause = FindPauseMusic(scene);
    if (pause)
        pause->Play();
    qLogInfo("Music: sound object \"PAUSE\" started%s", pause ? "" : " (not in the scene)");
    // The main menu's sound gets its parameter even if the pause sound is missing, as the two are
    // looked up separately.
    SetMainMenuMusicParameter(scene, "pause_menu", 0.0f);
}

void StopCreditsMusic(qCGameScene* scene)
{
    qCBasicFModEventGo* credits = FindCreditsMusic(scene);
    if (credits)
        credits->Stop(false);
    qLogInfo("Music: sound object \"CREDITS\" stopped%s", credits ? "" : " (not in the scene)");
}

// This and the finders below match the names of sound objects placed in the scene. Renaming an
// object there makes its finder return null, and the music functions then do no more than log it
// as absent.
qCBasicFModEventGo* FindMainMenuMusic(qCGameScene* scene)
{
    return FindSound(scene, "MAINMENU");
}

qCBasicFModEventGo* FindLoadingMusic(qCGameScene* scene)
{
    return FindSound(scene, "LOADING");
}

qCBasicFModEventGo* FindPauseMusic(qCGameScene* scene)
{
    return FindSound(scene, "PAUSE");
}

qCBasicFModEventGo* FindCreditsMusic(qCGameScene* scene)
{
    return FindSound(scene, "CREDITS");
}
} // namespace qTkMenuMusic
