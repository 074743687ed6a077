/*
 * Lets several windows draw through one OpenGL context, moving it from window to window along with
 * a record of its cached state. A window is set up by Create, which makes the context current on
 * it, and then OnCreated, which builds the back-buffer target and view. Each frame runs from
 * BeginFrame through EndFrame to PresentAt, which swaps buffers or, for a window redrawn on
 * demand, only notes an invalidation. The context lock, the current window and the last state
 * record are shared by all windows. A start hook offers the window factory to the engine.
 */
#include "render/gl/GlRenderWindow.h"

#include "app/Engine.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/GoPtr.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "render/RenderModule.h"
#include "render/gl/GlRenderModule.h"

#include <epoxy/gl.h>

#include <mutex>
#include <string>

namespace
{
// Held while the windows' context is switched. The mutex is not recursive: functions ending in
// Locked expect it to be held already, and calling MakeCurrent under it would deadlock.
std::mutex gContextLock;
// Does not own the window; the destructor clears it.
qCGlRenderWindow* gCurrentWindow = nullptr;
// The record that last described the shared context: the windows share one context, so a record
// taking over starts from what the previous one knew (one holding only its own changes would
// disagree with the context after another window changed it).
qSGlContextState* gLastState = nullptr;

qIRenderModule* RenderModule()
{
    return qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
}

// A window without an engine counts as not suppressed.
bool IsRenderingSuppressed(const qIRenderWindow& window)
{
    const qIEngine* engine = window.GetEngine();
    return engine && engine->IsRenderingSuppressed();
}

// Under the lock: the context current on the platform window, and its record with it.
bool MakeCurrentLocked(qSPlatformWindow* handle, qSGlContextState& state)
{
    // The platform switch comes first, so a failure leaves the records as they were.
    if (!MakePlatformGlContextCurrent(handle))
        return false;
    // After MakeNoContextCurrent there is no current record, and gLastState fills in: if window A
    // drew last and B comes next, B still starts from A's record.
    qSGlContextState* previous = GetCurrentGlState() ? GetCurrentGlState() : gLastState;
    if (previous && previous != &state)
        state.TakeOverCache(*previous);
    SetCurrentGlState(&state);
    gLastState = &state;
    return true;
}

// Leaves gCurrentWindow alone, so Create can bind the context without the new window counting as
// current.
bool MakeWindowCurrentLocked(qCGlRenderWindow& window)
{
    return MakeCurrentLocked(window.GetNative().GetHandle(), window.GetContextState());
}
} // namespace

bool MakeViewCurrent(qCGlRenderView& view)
{
    // A view no window has bound yet has nothing to make current.
    if (!view.m_pDeviceContext || !view.m_pContextState)
        return false;
    const std::lock_guard lock(gContextLock);
    return MakeCurrentLocked(static_cast<qSPlatformWindow*>(view.m_pDeviceContext), *view.m_pContextState);
}

qCGlRenderWindow* GetCurrentGlWindow()
{
    return gCurrentWindow;
}

bool IsCurrentWindow(const qIRenderWindow* window)
{
    return window && window == gCurrentWindow;
}

void MakeNoContextCurrent()
{
    const std::lock_guard lock(gContextLock);
    // gLastState is kept, so the next record to become current can still take over what this one
    // knew.
    SetCurrentGlState(nullptr);
    ReleasePlatformGlContext();
    // The window would otherwise count as current and present without its context.
    gCurrentWindow = nullptr;
}

bool CreateMainContext(qSPlatformWindow* deviceContext)
{
    return CreatePlatformGlContext(deviceContext);
}

bool qSGlSharedContext::CreateAndShare(qSPlatformWindow* deviceContext)
{
    // A second context would overwrite the pointer to the first, which could then no longer be
    // deleted.
    if (m_pContext)
        return false;
    const std::lock_guard lock(gContextLock);
    m_pContext = CreatePlatformSharingGlContext(deviceContext);
    return m_pContext != nullptr;
}

// May be called repeatedly: the pointer is cleared, so the destructor finds nothing left to do
// after an explicit Delete.
void qSGlSharedContext::Delete()
{
    if (!m_pContext)
        return;
    DeletePlatformGlContext(m_pContext);
    m_pContext = nullptr;
    m_pOwner = nullptr;
}

bool qSGlSharedContext::MakeCurrent(qSPlatformWindow* deviceContext, const void* owner)
{
    // On failure the owner recorded earlier stays.
    if (!m_pContext || !MakePlatformSharingGlContextCurrent(deviceContext, m_pContext))
        return false;
    m_pOwner = owner;
    return true;
}

void qSGlSharedContext::Release()
{
    // Only the binding ends; the context lives on and can be made current again.
    MakePlatformSharingGlContextCurrent(nullptr, nullptr);
    m_pOwner = nullptr;
}

namespace
{
qCRenderViewportDesktop::qFnRecordDesktop gRecordDesktop = nullptr;
} // namespace

void qCRenderViewportDesktop::SetDesktopRecorder(qFnRecordDesktop record)
{
    gRecordDesktop = record;
}

// The begin and end commands are recorded even without a desktop or recorder, so they stay paired.
// Without a target, the recorder gets a null target and the size the begin command started with.
void qCRenderViewportDesktop::RecordUi(qCRenderCommandBuffer& buffer)
{
    qCBeginUIRenderCommand* begin = buffer.AddBeginUICommand();
    if (m_pView && m_pView->m_pTarget)
    {
        begin->m_pTarget = m_pView->m_pTarget;
        begin->m_vTargetSize = qCUInt2(m_pView->m_pTarget->m_uWidth, m_pView->m_pTarget->m_uHeight);
    }
    if (m_pDesktop && gRecordDesktop)
        gRecordDesktop(m_pDesktop, buffer, begin->m_pTarget.Get(), m_pWindow, begin->m_vTargetSize);
    buffer.AddEndUICommand();
}

qCGlRenderWindow::qCGlRenderWindow(qIEngine* engine, qCUIDesktop* desktop) : qIRenderWindow(engine, desktop)
{
    m_oDesktopViewport.m_pDesktop = desktop;
    // The viewport is a member of this window, so the back pointer cannot outlive it.
    m_oDesktopViewport.m_pWindow = this;
    m_oDesktopViewport.m_pDefaultOwner = GetGoPtrDefaultOwner();
}

qCGlRenderWindow::~qCGlRenderWindow()
{
    // The listeners still find the window whole: its desktop, view and target go after them.
    TellBeforeDestroy();
    ReleaseUIWindow();
    ReleaseDesktop();
    // Taken only after the releases, since the lock is not recursive and a context switch made by
    // them would otherwise block forever.
    const std::lock_guard lock(gContextLock);
    // The record is a member and dies with the window, so neither pointer to it may remain.
    if (GetCurrentGlState() == &m_oContextState)
        SetCurrentGlState(nullptr);
    if (gLastState == &m_oContextState)
        gLastState = nullptr;
    if (gCurrentWindow == this)
        gCurrentWindow = nullptr;
}

bool qCGlRenderWindow::Create(const qCRenderWindowNative::qSCreateParams& params)
{
    if (!qIRenderWindow::Create(params))
        return false;
    m_oContextState.m_sName = params.m_pCaption ? params.m_pCaption : "";
    // Succeeds for later windows too, where the context exists already; it still has to be made
    // current on this window.
    bool current = CreateMainContext(GetDeviceContext());
    if (current)
    {
        const std::lock_guard lock(gContextLock);
        current = MakeWindowCurrentLocked(*this);
    }
    if (!current)
    {
        // The base has already made the native window, so it is taken down again and a failed
        // Create leaves none behind.
        m_oNative.Destroy();
        return false;
    }
    m_oContextState.m_bInitialised = true;
    return true;
}

void qCGlRenderWindow::OnCreated()
{
    // Read before MakeCurrent, which overwrites it. For the first window it is null, and the new
    // window stays current.
    qCGlRenderWindow* previous = gCurrentWindow;
    MakeCurrent();
    // Has to follow MakeCurrent, which may just have copied another window's cache into this
    // record.
    m_oContextState.ResetForNewContext();
    CreateMainView(qCUInt2(m_uClientWidth, m_uClientHeight));
    if (previous && previous != this)
        previous->MakeCurrent();
}

qCRenderView* qCGlRenderWindow::CreateMainView(const qCUInt2& size)
{
    // The old view and target go first, so calling this again does not leave a stale view in the
    // module's list.
    ReleaseMainView();
    // The window's back buffer: no framebuffer is made for it.
    m_pTarget = CreateDynamicRenderTarget();
    if (m_pTarget)
    {
        m_pTarget->Lock();
        m_pTarget->m_uWidth = size.m_uX;
        m_pTarget->m_uHeight = size.m_uY;
        m_pTarget->m_bUsesFramebuffer = true;
        m_pTarget->m_bIsBackBuffer = true;
        m_pTarget->Unlock();
    }
    if (qIRenderModule* module = RenderModule(); module && m_pTarget)
    {
        m_pView = module->CreateRenderView(m_pTarget);
        if (m_pView)
            module->GetViews().Append(m_pView);
        // These two fields are what MakeViewCurrent needs; until they are set it refuses the view.
        if (auto* glView = dynamic_cast<qCGlRenderView*>(m_pView))
        {
            glView->m_pContextState = &m_oContextState;
            glView->m_pDeviceContext = m_oNative.GetHandle();
        }
    }
    // Assigned even when no view was made, so that the viewport does not keep an old one.
    m_oDesktopViewport.m_pView = m_pView;
    if (m_pView)
        m_pView->m_pDesktop = &m_oDesktopViewport;
    return m_pView;
}

void qCGlRenderWindow::ReleaseMainView()
{
    if (m_pView)
    {
        if (qIRenderModule* module = RenderModule())
        {
            // Out of the list before it is destroyed, so the list does not hold a dangling
            // pointer.
            module->GetViews().Remove(m_pView);
            module->DestroyRenderView(m_pView);
        }
        else
        {
            // With the render module gone, the window has to free the view itself.
            m_pView->Release();
            delete m_pView;
        }
        m_pView = nullptr;
    }
    m_oDesktopViewport.m_pView = nullptr;
    // Let go after the view that was made on it.
    m_pTarget = qCRenderTargetPtr();
}

void qCGlRenderWindow::ReleaseDesktop()
{
    qIRenderWindow::ReleaseDesktop();
    // From here on RecordUi skips the desktop recorder.
    m_oDesktopViewport.m_pDesktop = nullptr;
    ReleaseMainView();
}

void qCGlRenderWindow::MakeCurrent()
{
    const std::lock_guard lock(gContextLock);
    // The window counts as current even when the switch fails; the state record stays as it was.
    gCurrentWindow = this;
    MakeWindowCurrentLocked(*this);
}

void qCGlRenderWindow::BeginFrame()
{
    MakeCurrent();
    // Nobody sees a hidden window (a headless run's): its frame goes through every step, so the
    // steps' own work is done, but nothing is rasterised, not even the clear; a screenshot's
    // frame is drawn whole.
    m_bDiscardingFrame = HasPlatformGlContext() && !IsVisible() && !(GetEngine() && GetEngine()->IsScreenshotRequested());
    if (m_bDiscardingFrame)
    {
        // Shared by all windows, so the message is logged once per run.
        static bool s_bLogged = false;
        if (!s_bLogged)
        {
            s_bLogged = true;
            qLogInfo("Render: the frames of a hidden window are not rasterised (a screenshot's frame is)");
        }
        // This is state of the shared context: left on, it would also discard what other windows
        // draw. EndFrame turns it off.
        glEnable(GL_RASTERIZER_DISCARD);
    }
    qIRenderModule* module = RenderModule();
    // Without a module, view or context the base class begins the frame.
    if (module && m_pView && HasPlatformGlContext())
        module->BeginViewFrame(*m_pView);
    else
        qIRenderWindow::BeginFrame();
}

void qCGlRenderWindow::EndFrame()
{
    // The view's drawing ends while the discard is still on; switching it off earlier would
    // rasterise a hidden window's frame.
    if (qIRenderModule* module = RenderModule(); module && m_pView && HasPlatformGlContext())
        module->EndViewFrame(*m_pView);
    if (m_bDiscardingFrame)
    {
        glDisable(GL_RASTERIZER_DISCARD);
        m_bDiscardingFrame = false;
    }
    OnFrameDrawn();
    Present();
}

void qCGlRenderWindow::Present()
{
    PresentAt(i64(GetMonotonicMicroseconds()));
}

// A window drawn every frame swaps its buffers. One drawn on demand is invalidated on each call
// while focused, otherwise only after the interval: last invalidated at 1000000, it is skipped at
// 1500000 and invalidated at 1500001.
void qCGlRenderWindow::PresentAt(i64 now)
{
    if (m_bRenderedEveryFrame)
    {
        if (!IsCurrentWindow(this))
            MakeCurrent();
        // Suppression skips only the swap; the window has still become current.
        if (!IsRenderingSuppressed(*this))
            SwapPlatformWindow(m_oNative.GetHandle());
        return;
    }
    if (HasFocus() || now - m_iLastInvalidation > kInvalidateIntervalMicroseconds)
        InvalidateAt(now);
}

void qCGlRenderWindow::Invalidate()
{
    InvalidateAt(i64(GetMonotonicMicroseconds()));
}

// Both Invalidate and PresentAt end here, so the time and the count change together.
void qCGlRenderWindow::InvalidateAt(i64 now)
{
    m_iLastInvalidation = now;
    ++m_uInvalidations;
}

void qCGlRenderWindow::Flush()
{
    // glFlush acts on whichever context is current, hence the test that this window holds it.
    if (m_bRenderedEveryFrame && !IsRenderingSuppressed(*this) && IsCurrentWindow(this) && HasPlatformGlContext())
        glFlush();
}

void qCGlRenderWindow::OnResize(u32 width, u32 height)
{
    // A zero size, as a minimised window may report, is ignored, so target and viewport keep their
    // last usable size. An unchanged size does no work.
    if (width == 0 || height == 0 || (width == m_uClientWidth && height == m_uClientHeight))
        return;
    qIRenderWindow::OnResize(width, height);
    if (m_pTarget)
        m_pTarget->Resize(qCUInt2(width, height), 1.0f, false);
    if (m_pView)
    {
        m_pView->m_oViewport.m_uX = 0;
        m_pView->m_oViewport.m_uY = 0;
        m_pView->m_oViewport.m_uWidth = width;
        m_pView->m_oViewport.m_uHeight = height;
    }
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (m_pUiDesktop && services.m_pResizeUiDesktop)
        services.m_pResizeUiDesktop(m_pUiDesktop, width, height);
}

void qCGlRenderWindow::SetTitle(const qCTStringRef<>& title)
{
    qIRenderWindow::SetTitle(title);
    // Keeps the record's name in step with the title, as Create did with the caption.
    m_oContextState.m_sName = qCTString<>(title);
}

void qCGlRenderWindow::SetIcon(const qCTStringRef<>& path)
{
    const qEWindowIconFile kind = GetWindowIconFileKind(path);
    if (kind == qEWindowIconFile::None || !m_oNative.GetHandle())
        return;
    // Kept in a variable so that the pointer from c_str stays valid during the call.
    const std::string file = ToPosixPath(path);
    if (!SetPlatformWindowIconFile(m_oNative.GetHandle(), file.c_str(), kind == qEWindowIconFile::Icon))
        qLogWarn("Window icon \"%s\": cannot be read (%s); the icon stays", qCTString<>(path).CStr(),
                 GetPlatformWindowError());
}

namespace
{
qIRenderWindow* MakeGlRenderWindow(qIEngine* engine, qCUIDesktop* desktop)
{
    return new qCGlRenderWindow(engine, desktop);
}

void GlWindowHook(bool start)
{
    // The whole table is copied, one entry changed and the table set again, so the other services
    // survive.
    qSEngineServiceCalls calls = GetEngineServiceCalls();
    if (start)
        calls.m_pMakeRenderWindow = &MakeGlRenderWindow;
    else if (calls.m_pMakeRenderWindow == &MakeGlRenderWindow)
        calls.m_pMakeRenderWindow = nullptr;
    SetEngineServiceCalls(&calls);
}

// Built during static initialisation; this object is what hands GlWindowHook over, as nothing here
// calls it directly.
qSInitHook gGlWindowHook(&GlWindowHook, 3000);
} // namespace
