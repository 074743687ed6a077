// The OpenGL back end of the engine: render windows on desktop windows that share one OpenGL
// context, VSync, the focus test, and the frame's message pump and window rendering.
#pragma once

#include "app/Engine.h"

class qGlEngine : public qIEngine
{
    Q_META_CLASS(qGlEngine, 6004u)

public:
    qGlEngine() = default;

    // Shown unless the run is headless ("-cmdline"), when the window is made hidden.
    qIRenderWindow* CreateRenderWindow(qCUIDesktop* desktop, const qSRenderWindowParams& params) override;
    void DestroyRenderWindow(qIRenderWindow* window) override;
    bool GetWindowOption() const override { return m_bWindowOption; }
    // The base drawing, then the GPU objects of finished frames go.
    void DrawLoadingProgress(const qSLoadingProgress& progress) override;
    void Create3dRenderModule() override;
    void Destroy3dRenderModule() override;
    void AddBackEndSettingsListener() override;
    void RemoveBackEndSettingsListener() override;
    // Pumps the window events, applies a changed VSync, then the base step; then renders every
    // window unless a render skip is pending.
    bool UpdateAndRender(const qSTime& time) override;

    // The swap interval last applied: -1 before the first frame and while the driver refuses it.
    i32 GetAppliedVSync() const { return m_iAppliedVSync; }
    // How the interval is set (the platform's by default); false when the driver refused it.
    bool (*m_pSetSwapInterval)(i32 interval) = nullptr;

private:
    static bool IsForegroundWindowOurs(const qIEngine* engine);

    i32 m_iAppliedVSync = -1;
};

// The program's engine, made by a static initialiser.
qIEngine* GetProgramEngine();
