// The OpenGL render window: a platform window bound to the one OpenGL context the program shares,
// with its own state record, its back-buffer target and its render view. Every switch of the
// current window goes through the context lock, so the current context and the current state
// record always change together.
#pragma once

#include "app/MainWindow.h"
#include "render/RenderTarget.h"
#include "render/gl/GlContextState.h"

class qCGlRenderView;
class qCRenderView;

class qCGlRenderWindow : public qIRenderWindow
{
public:
    // A window that is redrawn on demand invalidates itself at most this often when unfocused.
    static constexpr i64 kInvalidateIntervalMicroseconds = 500000;

    qCGlRenderWindow(qIEngine* engine, qCUIDesktop* desktop);
    ~qCGlRenderWindow() override;

    // The native window, then the shared context made current on it; a window whose context
    // cannot be made current is destroyed again.
    bool Create(const qCRenderWindowNative::qSCreateParams& params) override;
    // Resets the state record, makes the back-buffer target and the view at the client size;
    // the window that was current before becomes current again.
    void OnCreated() override;
    void MakeCurrent() override;
    // Current window, then the view's frame begins (its target bound and cleared).
    void BeginFrame() override;
    // The view's draw steps, then Present.
    void EndFrame() override;
    void Present() override;
    void Flush() override;
    void OnResize(u32 width, u32 height) override;
    void SetTitle(const qCTStringRef<>& title) override;
    // An unreadable file or another extension leaves the icon as it is.
    void SetIcon(const qCTStringRef<>& path) override;
    // Records the time; the desktop repaints the window on its next exposure.
    void Invalidate();

    qSGlContextState& GetContextState() { return m_oContextState; }
    qCRenderView* GetRenderView() const override { return m_pView; }
    const qCRenderTargetPtr& GetRenderTarget() const { return m_pTarget; }
    i64 GetLastInvalidation() const { return m_iLastInvalidation; }
    u32 GetInvalidationCount() const { return m_uInvalidations; }

    // Present with the time given (microseconds of the monotonic clock).
    void PresentAt(i64 now);

    // A new back-buffer target of that size replaces the window's, and the render module makes
    // the window's view on it and lists it; null without a render module.
    qCRenderView* CreateMainView(const qCUInt2& size);
    // The view leaves the module's list and is destroyed; the target is let go.
    void ReleaseMainView();

private:
    void InvalidateAt(i64 now);

    qSGlContextState m_oContextState;
    qCRenderTargetPtr m_pTarget;
    qCRenderView* m_pView = nullptr;
    i64 m_iLastInvalidation = 0;
    u32 m_uInvalidations = 0;
};

// The window the shared context was last made current on (null before the first, or once it is
// gone).
qCGlRenderWindow* GetCurrentGlWindow();
bool IsCurrentGlWindow(const qIRenderWindow* window);
// Under the context lock: no state record is current any more.
void MakeNoGlContextCurrent();
// Under the context lock: the shared context current on the view's window and the window's state
// record with it; false when the view has no window yet or the switch fails.
bool MakeViewCurrent(qCGlRenderView& view);
