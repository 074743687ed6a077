// Render windows and the message pump: every window of the engine (the main window and any tool
// windows) is a qIRenderWindow whose native part (qCRenderWindowNative) is a platform window made
// with the engine's window class, full-screen mode and style, and whose events become engine
// state: client size, cursor, activation, typed characters, wheel, double clicks, dropped files.
// The render back end derives its own window (its context, view and target) from qIRenderWindow;
// the plain one only clears and swaps.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/system/Desktop.h"
#include "kernel/text/String.h"
#include "maths/IntVector.h"
#include "platform/Types.h"

struct qSPlatformCursor;
struct qSPlatformWindow;
struct qSPlatformWindowEvent;
class qIRenderWindow;
class qCRenderView;
class qCUIDesktop;
class qCUIWindow;
class qIEngine;
struct qSTime;

// The window class every render window is made with (the desktop's class hint).
inline constexpr const char* kWindowClassName = kDesktopWindowClassName;
inline constexpr const char* kFullScreenModeRefused =
    "The Requested Fullscreen Mode Is Not Supported. Use Windowed Mode Instead.";

// The native window of a render window.
class qCRenderWindowNative
{
public:
    struct qSCreateParams
    {
        const char* m_pCaption = "";
        u32 m_uWidth = 0;
        u32 m_uHeight = 0;
        bool m_bFullScreen = false;
        bool m_bSwitchDisplayMode = true;
        const char* m_pDisplayName = "";
        bool m_bResizable = true;
        bool m_bShow = true;
        bool m_bMaximised = false;
        // The full-screen mode's refresh rate; -1 leaves it to the display.
        i32 m_iRefreshRate = -1;
        // A tool window of the primary window: resizable, kept above it by the desktop. Ignored
        // for full screen.
        bool m_bOwnedByPrimary = false;
    };

    qCRenderWindowNative() = default;
    qCRenderWindowNative(const qCRenderWindowNative&) = delete;
    qCRenderWindowNative& operator=(const qCRenderWindowNative&) = delete;
    ~qCRenderWindowNative() { Destroy(); }

    // Makes the window for owner. An unsupported full-screen mode is reported in a message box
    // and the window is made windowed. False (no window) when the window or its OpenGL context
    // cannot be made. The first window made while there is no primary window becomes it.
    bool Create(const qSCreateParams& params, qIRenderWindow* owner);
    // The primary window is cleared when it is this one.
    void Destroy();
    // The first render window made; null once it is destroyed.
    static qCRenderWindowNative* GetPrimary();

    // The window procedure: one event of this window.
    void HandleEvent(const qSPlatformWindowEvent& event);
    // Events stop reaching the owner (the window is being closed).
    void Detach() { m_bAttached = false; }

    qSPlatformWindow* GetHandle() const { return m_pHandle; }
    bool IsFullScreen() const { return m_bFullScreen; }
    qIRenderWindow* GetOwner() const { return m_pOwner; }

    void SetCaption(const char* caption);
    // A full-screen window can be neither resized nor moved: both do nothing for it.
    void SetClientSize(u32 width, u32 height);
    void GetBorderSizes(i32& outLeft, i32& outTop, i32& outRight, i32& outBottom) const;
    void GetPosition(i32& outX, i32& outY) const;
    void Move(i32 x, i32 y);
    bool SetCapture(bool capture);
    void BringToFront();
    void SetFocus();
    bool HasFocus() const;
    bool IsShown() const;
    // The cursor position read into the owner, limited to its client size.
    void ReadCursorPosition();

private:
    qIRenderWindow* m_pOwner = nullptr;
    bool m_bFullScreen = false;
    bool m_bAttached = false;
    qSPlatformWindow* m_pHandle = nullptr;
};

// A file dropped on a window: the cursor position and the path.
struct qSDroppedFile
{
    i32 m_iX = 0;
    i32 m_iY = 0;
    const char* m_pPath = "";
};

class qIRenderWindow
{
public:
    qIRenderWindow(qIEngine* engine, qCUIDesktop* desktop);
    qIRenderWindow(const qIRenderWindow&) = delete;
    qIRenderWindow& operator=(const qIRenderWindow&) = delete;
    // Tells the before-destroy listeners when the platform window still exists.
    virtual ~qIRenderWindow();

    // Makes the native window; false (no window) when it or its context cannot be made.
    virtual bool Create(const qCRenderWindowNative::qSCreateParams& params);
    // After creation and the first context's checks: the back end binds its view and target.
    virtual void OnCreated() {}
    // Makes the shared context current on this window.
    virtual void MakeCurrent();
    virtual void Flush() {}
    // A new client size: zero sides (a minimised window) and the same size change nothing.
    virtual void OnResize(u32 width, u32 height);

    qCRenderWindowNative& GetNative() { return m_oNative; }
    const qCRenderWindowNative& GetNative() const { return m_oNative; }
    qIEngine* GetEngine() const { return m_pEngine; }
    // The view the render back end draws the window with; none without a back end.
    virtual qCRenderView* GetRenderView() const { return nullptr; }
    qCUIDesktop* GetUiDesktop() const { return m_pUiDesktop; }
    // The window lets its UI desktop go (the tool UI that made it destroys it); the back end's
    // window releases its view and target with it.
    virtual void ReleaseDesktop() { m_pUiDesktop = nullptr; }
    // The tool UI window shown in the window (not owned; null: none). The window forgets it after
    // the before-destroy listeners were told, before its view goes.
    qCUIWindow* GetUIWindow() const { return m_pUIWindow; }
    void SetUIWindow(qCUIWindow* window) { m_pUIWindow = window; }
    virtual void ReleaseUIWindow() { m_pUIWindow = nullptr; }

    // The frame of one window: make the context current and clear; present.
    virtual void BeginFrame();
    virtual void EndFrame();
    // Called by EndFrame once the frame is drawn and before it is shown (the screenshot is taken here).
    void OnFrameDrawn();
    // Presents the last frame again (the desktop asked for a repaint).
    virtual void Present();
    // The desktop asks to close the window: the close listeners may refuse; another window is
    // then destroyed through the engine; for the main window the game may refuse, otherwise the
    // window stops taking events and the engine is done. True when the close was accepted.
    virtual bool OnClose();

    // The window's icon from an image file (the back end's window reads ".ico" and ".bmp").
    virtual void SetIcon(const qCTStringRef<>& path) { (void)path; }
    // Focus changes: the state flips and its listeners are told, only on a change.
    void Activate();
    void Deactivate();
    // The size asked for; a window smaller than it in both sides cuts it to its own size.
    void SetRequestedSize(u32 width, u32 height);
    u32 GetRequestedWidth() const { return m_uRequestedWidth; }
    u32 GetRequestedHeight() const { return m_uRequestedHeight; }

    // The title is the window's name too.
    virtual void SetTitle(const qCTStringRef<>& title);
    void SetName(const qCTStringRef<>& name) { m_sName = qCTString<>(name); }
    const qCTString<>& GetName() const { return m_sName; }
    // The flag, and the platform's mouse capture while the window has one.
    virtual void SetMouseCapture(bool capture);
    bool HasMouseCapture() const { return m_bMouseCapture; }
    bool GetMouseCapture() const { return HasMouseCapture(); }
    // The cursor shown over the window; null is the standard arrow. 0, or the platform's failure
    // code (1).
    virtual u32 SetCursor(qSPlatformCursor* cursor);
    // Moves the outer window without resizing it.
    virtual void SetPosition(const qCInt2& position);
    // Brings the window above the others (restored first when minimised).
    virtual void Raise() { m_oNative.BringToFront(); }
    // The distances from the outer rectangle to the client area: left and top, right and bottom.
    virtual void GetFrameThickness(qCInt2& outLeftTop, qCInt2& outRightBottom) const;
    // The interface's resize hook: no window kind acts on it.
    virtual void Resize(const qCUInt2& size) { (void)size; }
    bool IsVisible() const;
    virtual bool HasFocus() const;
    // The outer window's top-left corner and its size with the borders.
    virtual qCInt2 GetPosition() const;
    virtual qCInt2 GetOuterSize() const;
    bool IsCursorInside() const;
    // Limits a point to the client area.
    void ClampToClient(i32& x, i32& y) const;
    virtual void SetClientSize(u32 width, u32 height);

    u32 m_uClientWidth = 0;
    u32 m_uClientHeight = 0;
    i32 m_iCursorX = 0;
    i32 m_iCursorY = 0;
    i32 m_iPreviousCursorX = 0;
    i32 m_iPreviousCursorY = 0;
    i32 m_iMouseDeltaX = 0;
    i32 m_iMouseDeltaY = 0;
    bool m_bActive = false;
    bool m_bPainting = false;
    // Alt+F4 does not close the window; the other system keys (with Alt, F10) are the window's
    // own too, which changes nothing here: this desktop gives them no default action.
    bool m_bSwallowAltF4 = false;
    bool m_bSwallowSystemKeys = false;
    // False: the window is redrawn on demand, not every frame.
    bool m_bRenderedEveryFrame = true;
    // The input the window received since the input module last read it.
    i32 m_iWheel = 0;
    bool m_abDoubleClick[2] = {false, false};

    qCDelegateList<void(qIRenderWindow*)> m_ActivationListeners;
    qCDelegateList<void(qIRenderWindow*)> m_DeactivationListeners;
    // Each listener is called, in order, with the refuse flag; any listener that sets it keeps the
    // window open. A listener may remove itself meanwhile.
    qCDelegateList<void(qIRenderWindow*, bool&)> m_CloseListeners;
    // One call per dropped file, in order.
    qCDelegateList<void(qIRenderWindow*, const qSDroppedFile&)> m_DropListeners;
    // Told just before the platform window is destroyed.
    qCDelegateList<void(qIRenderWindow*)> m_BeforeDestroyListeners;

protected:
    // The listeners are told once, and only while a platform window exists.
    void TellBeforeDestroy();

    u32 m_uRequestedWidth = 0;
    u32 m_uRequestedHeight = 0;
    qIEngine* m_pEngine = nullptr;
    qCUIDesktop* m_pUiDesktop = nullptr;
    qCUIWindow* m_pUIWindow = nullptr;
    qCTString<> m_sName;
    bool m_bMouseCapture = false;
    bool m_bDestroyTold = false;
    qCRenderWindowNative m_oNative;
};

// The window of a run that shows nothing: no platform window, no context; every platform
// operation does nothing and its focus is the active flag.
class qCNullRenderWindow : public qIRenderWindow
{
public:
    using qIRenderWindow::qIRenderWindow;

    bool Create(const qCRenderWindowNative::qSCreateParams&) override { return true; }
    void MakeCurrent() override {}
    void BeginFrame() override {}
    void EndFrame() override {}
    void Present() override {}
    void SetTitle(const qCTStringRef<>& title) override { SetName(title); }
    bool HasFocus() const override { return m_bActive; }
    void SetMouseCapture(bool capture) override { m_bMouseCapture = capture; }
    u32 SetCursor(qSPlatformCursor*) override { return 0; }
    void SetPosition(const qCInt2&) override {}
    void GetFrameThickness(qCInt2& outLeftTop, qCInt2& outRightBottom) const override
    {
        outLeftTop = qCInt2(0, 0);
        outRightBottom = qCInt2(0, 0);
    }
    qCInt2 GetPosition() const override { return qCInt2(0, 0); }
    qCInt2 GetOuterSize() const override { return qCInt2(0, 0); }
    void SetClientSize(u32, u32) override {}
};

// What a window icon file is, by its extension (without case): ".ico" an icon, ".bmp" a bitmap;
// anything else, or a path shorter than four characters, is none.
enum class qEWindowIconFile : u32
{
    None,
    Icon,
    Bitmap,
};
qEWindowIconFile GetWindowIconFileKind(const qCTStringRef<>& path);

// Pumps the pending window events to their windows; then, while the tool UI desktop is active,
// gives the focus to the engine window under the cursor.
void PumpWindowMessages(const qSTime& time);
// The render frame over every window in the engine's order: begin, render the view, present.
void RenderAllWindows();
