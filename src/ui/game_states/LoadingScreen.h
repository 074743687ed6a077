// The engine base of a loading screen: a described window shown while a blocking load runs. It
// keeps itself up at least half a second (the rest of a shorter load is slept on the engine's
// frame clock), draws its window itself onto black while the main loop is blocked and keeps the
// window's per-frame updates running. Not a game state: the game derives its loading screen from
// it and calls it.
#pragma once

#include "app/Engine.h"
#include "kernel/containers/Delegate.h"
#include "resources/ResourceRef.h"
#include "ui/game_states/WindowDesc.h"

class qCGameScene;
class qCUiDrawer;
class qCUILabel;

// The argument record of the load and finished delegates (zeroed).
struct qSLoadingScreenArgs
{
    u8 m_auBytes[32] = {};
};

class qCGameLoadingScreen
{
public:
    static constexpr i64 kMinimumLoadMicroseconds = 500000;
    static constexpr f32 kHideFadeTime = 0.5f;
    static constexpr f32 kMaxRenderStep = 0.1f;

    // The engine's frame clock when there is an engine, else the platform's.
    qCGameLoadingScreen();
    qCGameLoadingScreen(const qCGameLoadingScreen&) = default;
    qCGameLoadingScreen& operator=(const qCGameLoadingScreen&) = default;
    virtual ~qCGameLoadingScreen() = default;

    virtual void Release();
    // True once the load ran this call.
    virtual bool Tick(const qSTime& time);
    virtual void Stop() { Hide(); }
    // One drawn frame while the main loop is blocked: frameMicroseconds is the frame's time.
    virtual void Render(qCUiDrawer& drawer, u32 targetWidth, u32 targetHeight, i64 frameMicroseconds);
    virtual void Hide();
    virtual void RunLoad();

    void Prepare(qCGameScene* scene, const qSResourcePath& level, qCUIWindow* parent, const qSUIRect& rect);
    // A window built before the game UI desktop took the window's size is laid out again first.
    void Show(f32 fadeTime, bool immediate);
    // The clock the minimum time is measured and slept on.
    void SetClock(const qSEngineClock& clock) { m_oClock = clock; }
    static bool IsLoadingScreenUp();

    qCUIWindow* GetWindow() const { return m_oHolder.GetWindow(); }
    // Takes a window built elsewhere, released with the screen.
    void AdoptWindow(qCUIWindow* window) { m_oHolder.Attach(nullptr, window); }
    bool IsShown() const { return m_bShown; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsFirstFrame() const { return m_bFirstFrame; }
    f32 GetDelay() const { return m_fDelay; }
    qCUILabel* GetDebugTimerLabel() const { return m_pDebugTimerLabel; }

    qCTDelegate<void(const qSLoadingScreenArgs&)> m_dLoad;
    qCTDelegate<void(const qSLoadingScreenArgs&)> m_dFinished;
    i64 m_iMinimumLoadDuration = kMinimumLoadMicroseconds;
    qCTString<> m_sDebugTimerLabelName = "DEBUG_TIMER";

private:
    // Lays the window out again on the game UI desktop's area when that changed since.
    void FollowDesktop();

    qC2dWindowDescHolder m_oHolder;
    // The root rectangle the window was last laid out against.
    qSUIRect m_rLaidOut;
    f32 m_fElapsed = 0.0f;
    f32 m_fDelay = 0.0f;
    bool m_bImmediate = false;
    bool m_bShown = false;
    bool m_bLoaded = false;
    bool m_bFirstFrame = false;
    qCUILabel* m_pDebugTimerLabel = nullptr;
    qSEngineClock m_oClock;
};
