// The OpenGL render window: a platform window bound to the one OpenGL context the program shares,
// with its own state record, its back-buffer target and its render view. Every switch of the
// current window goes through the context lock, so the current context and the current state
// record always change together.
#pragma once

#include "app/MainWindow.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlContextState.h"

class qCGlRenderView;
class qCGlRenderWindow;
class qIGoPtrOwner;
struct qSPlatformGlContext;
struct qSPlatformWindow;

// The window's UI as its view records it: a begin-UI command at the size of the view's target,
// what the tool UI draws of the desktop, an end-UI command.
class qCRenderViewportDesktop : public qIRenderViewportDesktop
{
public:
    // The tool UI's recording of a desktop's windows into a buffer, for the view's target (null
    // without one) of that size, with the window that gives the pointer and focus.
    using qFnRecordDesktop = void (*)(qCUIDesktop* desktop, qCRenderCommandBuffer& buffer, const qCRenderTarget* target,
                                      const qIRenderWindow* window, const qCUInt2& size);
    static void SetDesktopRecorder(qFnRecordDesktop record);

    void RecordUi(qCRenderCommandBuffer& buffer) override;

    qCUIDesktop* m_pDesktop = nullptr;
    qCRenderView* m_pView = nullptr;
    qCGlRenderWindow* m_pWindow = nullptr;
    // The owner new game-object pointers start with (GetGoPtrDefaultOwner).
    qIGoPtrOwner* m_pDefaultOwner = nullptr;
};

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
    // The desktop goes, and the view and target with it.
    void ReleaseDesktop() override;
    // One platform window serves as the native window and as the device context the shared
    // context is made current on.
    qSPlatformWindow* GetNativeHandle() const { return m_oNative.GetHandle(); }
    qSPlatformWindow* GetDeviceContext() const { return m_oNative.GetHandle(); }
    qCRenderViewportDesktop& GetDesktopViewport() { return m_oDesktopViewport; }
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

    qCRenderViewportDesktop m_oDesktopViewport;
    qSGlContextState m_oContextState;
    qCRenderTargetPtr m_pTarget;
    qCRenderView* m_pView = nullptr;
    i64 m_iLastInvalidation = 0;
    u32 m_uInvalidations = 0;
    // This frame's drawing is discarded before rasterisation: the window is hidden and no
    // screenshot is due.
    bool m_bDiscardingFrame = false;
};

// A second context sharing the shared context's textures, buffers and programs, for a thread
// that renders on a window of its own (a worker cannot use the windows' context while the main
// thread does).
struct qSGlSharedContext
{
    qSGlSharedContext() = default;
    qSGlSharedContext(const qSGlSharedContext&) = delete;
    qSGlSharedContext& operator=(const qSGlSharedContext&) = delete;
    ~qSGlSharedContext() { Delete(); }

    // Main thread: made on the device context, sharing with the shared context; false when it
    // cannot be made or one exists already.
    bool CreateAndShare(qSPlatformWindow* deviceContext);
    bool Exists() const { return m_pContext != nullptr; }
    void Delete();
    // Current on the device context for the calling thread; the owner is recorded on success.
    bool MakeCurrent(qSPlatformWindow* deviceContext, const void* owner);
    // No context current on the calling thread; the owner is forgotten.
    void Release();

    qSPlatformGlContext* m_pContext = nullptr;
    const void* m_pOwner = nullptr;
};

// The window the shared context was last made current on (null before the first, or once it is
// gone).
qCGlRenderWindow* GetCurrentGlWindow();
bool IsCurrentWindow(const qIRenderWindow* window);
// Under the context lock: no context and no state record are current any more, and no window
// either (the next MakeCurrent or Present makes one current again).
void MakeNoContextCurrent();
// The shared context made on the window's device context unless it exists already (the first
// window makes it; every later one shares it). True when it exists.
bool CreateMainContext(qSPlatformWindow* deviceContext);
// Under the context lock: the shared context current on the view's window and the window's state
// record with it; false when the view has no window yet or the switch fails.
bool MakeViewCurrent(qCGlRenderView& view);
