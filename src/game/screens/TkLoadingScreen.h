// The game's loading screen: a described window ("Menus\LoadingScreen.level.ot") shown over the
// UI while a blocking load runs. Its owners (the root state's boot and data screens, the main
// menu) show it, update it each frame, and are called back when it is fully shown (to start the
// load) and when it has finished. While a load blocks the main loop the engine calls its render
// hook at most every 50 ms: the six-frame icon animates, the gauge follows the load progress and
// the sound system keeps running. Showing it starts the loading music; finishing stops it.
#pragma once

#include "app/Engine.h"
#include "ui/game_states/LoadingScreen.h"

class qCBasicFModEventGo;
class qCTkGameScene;
class qCTkRootSettingsGo;
class qCUIGauge;
class qCUILabel;
class qCUIPicture;
class qCGameScene;

class qCTkLoadingScreen : public qCGameLoadingScreen
{
public:
    static constexpr u32 kIconFrameCount = 6;
    static constexpr f32 kIconStepTime = 0.2f;
    static constexpr f32 kIconPauseTime = 0.5f;
    // Levels 0 to 14 have their own loading picture and zone name.
    static constexpr u32 kPlayLevelCount = 15;

    using PreLoadCallback = qCTDelegate<void(f32)>;

    qCTkLoadingScreen();
    qCTkLoadingScreen(const qCTkLoadingScreen&) = default;
    qCTkLoadingScreen& operator=(const qCTkLoadingScreen&) = default;
    ~qCTkLoadingScreen() override;

    // Loads the description under parent against the game UI desktop's rect (the parent's without
    // one), hidden, and finds its elements. The scene is the one the description loads into and
    // whose root settings give the level picture.
    void Setup(qCTkGameScene* scene, qCUIWindow* parent, const qSResourcePath& description);
    // The same with "Menus\LoadingScreen.level.ot".
    void Setup(qCTkGameScene* scene, qCUIWindow* parent);
    // Fades in over fadeIn seconds (at once for 0 or while s_bShowLoadingAtOnce is set) and arms
    // the load, which starts fadeIn + 0.1 s later; manual: the owner stops the screen itself.
    void Show(f32 fadeIn, bool manualFinish);
    // True from the frame on which the load has started.
    bool Update(const f32& dt);
    void Stop() override { Finish(); }
    // The render hook during a blocking load.
    void RenderLoadingFrame(const qIEngine::qSLoadingProgressDraw& frame);
    // The hook's icon and gauge step over dt seconds at the engine's load progress.
    void StepIndicators(f32 dt, f32 progress);
    // The gauge, its bar and the icon's frames (Setup finds them in the description).
    void BindIndicators(qCUIGauge* gauge, qCUIWindow* progressBar, qCUIWindow* const frames[kIconFrameCount]);
    void Finish();
    void Unload();
    // After a finish with m_bFadeOutAfterFinish: fades the window out over one second, of frames or
    // of the clock when frames are slower than the game's step; the start delay counts alike.
    void UpdateFadeOut(f32 dt);

    static void SetShowLoadingAtOnce(bool atOnce) { s_bShowLoadingAtOnce = atOnce; }
    static bool IsShowLoadingAtOnce() { return s_bShowLoadingAtOnce; }

    bool IsActive() const { return m_bActive; }
    bool IsFinished() const { return m_bFinished; }
    bool IsLoadStarted() const { return m_bLoadStarted; }
    bool IsHookRegistered() const { return m_bHookRegistered; }
    f32 GetStartDelay() const { return m_fStartDelay; }
    u32 GetHookCalls() const { return m_uHookCalls; }
    u32 GetShownIconFrame() const { return m_uShownIconFrame; }
    f32 GetIconStepTimer() const { return m_fIconStepTimer; }
    f32 GetIconPauseTimer() const { return m_fIconPauseTimer; }
    qCUIGauge* GetGauge() const { return m_pGauge; }
    qCUIWindow* GetProgressBar() const { return m_pProgressBar; }
    qCUIWindow* GetIconFrame(u32 i) const { return i < kIconFrameCount ? m_apIconFrames[i] : nullptr; }
    qCUILabel* GetLevelName() const { return m_pLevelName; }
    qCUIPicture* GetBackground() const { return m_pBackground; }
    const qCTkRootSettingsGo* GetRootSettings() const { return m_pRootSettings; }
    // The level whose picture and name the last Show put up; kNoPictureLevel for the default
    // picture or black.
    static constexpr u32 kNoPictureLevel = 22;
    u32 GetPictureLevel() const { return m_uPictureLevel; }

    PreLoadCallback m_oPreLoadCallback;
    f32 m_fGaugeSpan = 0.0f;
    bool m_bHold = false;
    bool m_bAutoFinish = true;
    bool m_bPreLoadStep = false;
    bool m_bShowProgress = false;
    bool m_bFadeOutAfterFinish = false;
    bool m_bUseSavedLevel = false;
    bool m_bUseSettingsLevel = false;
    // The level the saved game continues on; none until the saves say.
    u32 m_uSavedLevel = 22;
    // The game's own label for its log lines ("boot", "data"…).
    const char* m_pName = "loading screen";

private:
    static void Hook(void* self, const qIEngine::qSLoadingProgressDraw& frame);
    void RemoveHook();
    // Draws the screen into the main window's open frame; false without a started render module.
    bool RenderIntoMainWindow(i64 sincePrevious);
    void TimedFinish();
    void ShowLevel();

    qCTkGameScene* m_pScene = nullptr;
    qCUIPicture* m_pBackground = nullptr;
    qCUIWindow* m_pLoadingIcon = nullptr;
    qCUIWindow* m_apIconFrames[kIconFrameCount] = {};
    qCUILabel* m_pLevelName = nullptr;
    qCUIWindow* m_pLevelNameBg = nullptr;
    i32 m_iIconFrame = 0;
    u32 m_uShownIconFrame = 0;
    f32 m_fIconStepTimer = 0.0f;
    f32 m_fIconPauseTimer = 0.0f;
    f32 m_fProgressBase = 0.0f;
    f32 m_fLastProgress = 0.0f;
    qCUIWindow* m_pProgressBar = nullptr;
    qCUIGauge* m_pGauge = nullptr;
    bool m_bFinished = false;
    bool m_bLoadStarted = false;
    bool m_bFadeOutHold = false;
    bool m_bManualFinish = false;
    bool m_bActive = false;
    bool m_bHookRegistered = false;
    // Set by Finish: the fade-out after it is pending.
    bool m_bSkipNextRender = false;
    f32 m_fShownTime = 0.0f;
    f32 m_fStartDelay = 0.0f;
    // The microsecond clock at the last step of the start delay or the fade-out (0: none yet).
    i64 m_iOwnClock = 0;
    // Hook calls since Show (reported at Finish).
    u32 m_uHookCalls = 0;
    const qCTkRootSettingsGo* m_pRootSettings = nullptr;
    u32 m_uPictureLevel = kNoPictureLevel;
    static inline bool s_bShowLoadingAtOnce = false;
};

// The menus' music: sound objects of the root state's scene by name. Each change is logged; a
// missing object changes nothing else.
namespace qTkMenuMusic
{
void StartLoadingMusic(qCGameScene* scene);
void StopLoadingMusic(qCGameScene* scene);
// The studio bus of that name ("bus:/" added) pauses or resumes; nothing when there is none.
void PauseBus(const char* name);
void ResumeBus(const char* name);
// "music_sequence" on "MAINMENU": 0 while the root level loads, 1 in the main menu.
void SetMusicSequence(qCGameScene* scene, f32 value);
void SetMainMenuMusicParameter(qCGameScene* scene, const char* name, f32 value);
// "MAINMENU" stops and plays anew, and the settings profile's volumes apply.
void RestartMainMenuMusic(qCGameScene* scene);
// "PAUSE" starts and the menu music's "pause_menu" goes to 0.
void StartPauseMusic(qCGameScene* scene);
// "CREDITS" stops, fading out.
void StopCreditsMusic(qCGameScene* scene);
// The sound objects themselves; null without a scene or without that object.
qCBasicFModEventGo* FindMainMenuMusic(qCGameScene* scene);
qCBasicFModEventGo* FindLoadingMusic(qCGameScene* scene);
qCBasicFModEventGo* FindPauseMusic(qCGameScene* scene);
qCBasicFModEventGo* FindCreditsMusic(qCGameScene* scene);
} // namespace qTkMenuMusic
