// The OpenGL back end of the engine: render windows on desktop windows that share one OpenGL
// context, VSync, the focus test, and the frame's message pump and window rendering.
#pragma once

#include "app/Engine.h"
#include "app/EngineSettings.h"

class qGlEngine : public qIEngine
{
    Q_META_CLASS(qGlEngine, 6004u)

public:
    qGlEngine() = default;

    // Shown unless the run is headless ("-cmdline"), when the window is made hidden.
    qIRenderWindow* CreateRenderWindow(qCUIDesktop* desktop, const qSRenderWindowParams& params) override;
    // Starts the video system a shown window needs ahead of the main window, so that the desktop's
    // monitors and their modes can be read before its size is chosen. False headless ("-cmdline",
    // no window to show) or when it cannot start.
    static bool StartVideoForWindows();
    void DestroyRenderWindow(qIRenderWindow* window) override;
    bool GetEngineFlag() const override { return m_bEngineFlag; }
    // The base drawing, then the GPU objects of finished frames go.
    void DrawLoadingProgress(const qSLoadingProgress& progress) override;
    void CreateRenderModule() override;
    void DestroyRenderModule() override;
    void InstallFocusHook() override;
    void RemoveFocusHook() override;
    // Pumps the window events, applies a changed VSync, then the base step; then renders every
    // window unless a render skip is pending.
    bool UpdateAndRender(const qSTime& time) override;

    // The swap interval last applied: -1 before the first frame and while the driver refuses it.
    i32 GetAppliedVSync() const { return m_iAppliedVSync; }
    // How the interval is set (the platform's by default); false when the driver refused it.
    bool (*m_pSetSwapInterval)(i32 interval) = nullptr;
    // The clock and the sleep of the VSync wait (the platform's monotonic ones by default).
    u64 (*m_pVSyncNow)() = nullptr;
    void (*m_pVSyncSleepUntil)(u64 deadline) = nullptr;

    // The swap interval and the shortest frame (microseconds) the frame settings ask for: 0 and 0
    // without VSync; 1, 2 or 3 blanks and 60, 30 or 20 frames a second by the profile's choice.
    static i32 GetVSyncInterval(const qSFrameSettings& frame);
    static i64 GetVSyncPeriod(const qSFrameSettings& frame);

    // The focus test it installs: true when the system's foreground window is one of the engine's
    // windows (false without any).
    static bool IsApplicationInForeground(const qIEngine* engine);

private:
    // Where the swap did not wait for the blank (no display, a virtual one, a driver without swap
    // control), the rest of the VSync period is slept away; a swap that waited leaves none.
    void WaitOutVSyncPeriod(i64 period);

    static constexpr u64 kVSyncMargin = 1000;

    i32 m_iAppliedVSync = -1;
    // When the next frame may end, on the cadence of the period (0: no frame ended yet).
    u64 m_uNextFrameEnd = 0;
};

// The program's engine, made by a static initialiser.
qIEngine* GetProgramEngine();
