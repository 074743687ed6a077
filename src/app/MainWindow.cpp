/*
 * Connects platform windows to the engine: creates them, routes their events and draws them. The
 * message pump hands each event to a dispatcher, which finds the native window through the
 * platform window's user data; that object updates its owner, the render window, which tells
 * listeners and the engine. A close event is the delicate path, since it can destroy the window in
 * the middle of handling. Rendering walks the engine's windows, each with its own begin, view and
 * end step, between the services' frame calls.
 */
#include "app/MainWindow.h"

#include "app/DeviceChange.h"

#include "app/Engine.h"
#include "kernel/system/Log.h"
#include "kernel/system/MessageBox.h"
#include "platform/Display.h"
#include "platform/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{
// The first window created while there is no primary. Destroying it clears the pointer without
// promoting another window; the next successful Create fills it.
qCRenderWindowNative* gPrimaryWindow = nullptr;
// The virtual key F4.
constexpr i32 kVirtualKeyF4 = 115;
} // namespace

qCRenderWindowNative* qCRenderWindowNative::GetPrimary()
{
    return gPrimaryWindow;
}

// Can be called again: the old window goes first, which also clears gPrimaryWindow if this was the
// primary, so a window is never made its own owner. On failure the handle stays null and false is
// returned.
bool qCRenderWindowNative::Create(const qSCreateParams& params, qIRenderWindow* owner)
{
    Destroy();
    m_pOwner = owner;
    m_bFullScreen = params.m_bFullScreen;
    const char* caption = params.m_pCaption ? params.m_pCaption : "";

    qSPlatformWindowParams platformParams;
    platformParams.m_pCaption = caption;
    platformParams.m_pClassName = kWindowClassName;
    platformParams.m_uWidth = params.m_uWidth;
    platformParams.m_uHeight = params.m_uHeight;
    platformParams.m_bFullScreen = params.m_bFullScreen;
    platformParams.m_bSwitchDisplayMode = params.m_bSwitchDisplayMode;
    platformParams.m_pDisplayName = params.m_pDisplayName;
    platformParams.m_bResizable = params.m_bResizable;
    platformParams.m_bHidden = !params.m_bShow;
    platformParams.m_bMaximised = params.m_bMaximised;
    platformParams.m_iRefreshRate = params.m_iRefreshRate;
    // An owned window is always resizable, whatever params say, and is attached to the primary;
    // with no primary it has no owner. A full-screen request skips this.
    if (params.m_bOwnedByPrimary && !params.m_bFullScreen)
    {
        platformParams.m_bResizable = true;
        platformParams.m_pOwner = gPrimaryWindow ? gPrimaryWindow->GetHandle() : nullptr;
    }
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    m_pHandle = CreatePlatformWindow(platformParams, result);
    if (!m_pHandle)
    {
        qLogError("Window \"%s\" (%ux%u): cannot be created: %s", caption, params.m_uWidth, params.m_uHeight,
                  GetPlatformWindowError());
        return false;
    }
    // The platform fell back to a window, so the flag is cleared; otherwise SetClientSize and Move
    // would go on ignoring calls.
    if (result == qEPlatformWindowResult::CreatedWindowed)
    {
        ShowMessageBox(kFullScreenModeRefused, caption, qMessageBoxInformation);
        m_bFullScreen = false;
    }
    if (!gPrimaryWindow)
        gPrimaryWindow = this;
    // The pointer stored here is what DispatchWindowEvent casts back, so it must be a
    // qCRenderWindowNative. HandleEvent acts on events only while m_bAttached is set.
    SetPlatformWindowUserData(m_pHandle, this);
    m_bAttached = true;
    if (m_pOwner)
        GetPlatformWindowClientSize(m_pHandle, m_pOwner->m_uClientWidth, m_pOwner->m_uClientHeight);
    return true;
}

void qCRenderWindowNative::Destroy()
{
    if (!m_pHandle)
        return;
    if (gPrimaryWindow == this)
        gPrimaryWindow = nullptr;
    // Cleared before the platform window goes, so that an event sent during the destruction does
    // not reach the owner.
    m_bAttached = false;
    DestroyPlatformWindow(m_pHandle);
    m_pHandle = nullptr;
}

void qCRenderWindowNative::ReadCursorPosition()
{
    if (!m_pOwner || !m_pHandle)
        return;
    i32 x = 0;
    i32 y = 0;
    GetPlatformCursorPosition(m_pHandle, x, y);
    m_pOwner->ClampToClient(x, y);
    m_pOwner->m_iCursorX = x;
    m_pOwner->m_iCursorY = y;
}

void qCRenderWindowNative::HandleEvent(const qSPlatformWindowEvent& event)
{
    if (!m_bAttached || !m_pOwner)
        return;
    qIRenderWindow* owner = m_pOwner;
    switch (event.m_eType)
    {
    case qEPlatformWindowEvent::Resized:
        // A negative size becomes 0, which qIRenderWindow::OnResize ignores. The cursor is read
        // afterwards because it is clamped to the new size.
        owner->OnResize(u32(std::max(event.m_iX, 0)), u32(std::max(event.m_iY, 0)));
        ReadCursorPosition();
        break;
    case qEPlatformWindowEvent::FocusGained:
        ReadCursorPosition();
        owner->Activate();
        break;
    case qEPlatformWindowEvent::FocusLost:
        owner->Deactivate();
        break;
    case qEPlatformWindowEvent::Exposed:
        // The flag stops a second Present when presenting itself leads to another exposure event.
        if (!owner->m_bPainting)
        {
            owner->m_bPainting = true;
            owner->Present();
            owner->m_bPainting = false;
        }
        break;
    case qEPlatformWindowEvent::Close:
        // The owner may be destroyed here: nothing may follow.
        owner->OnClose();
        return;
    case qEPlatformWindowEvent::MouseMove:
    {
        i32 x = event.m_iX;
        i32 y = event.m_iY;
        owner->ClampToClient(x, y);
        owner->m_iCursorX = x;
        owner->m_iCursorY = y;
        break;
    }
    case qEPlatformWindowEvent::DoubleClick:
        if (event.m_iValue == 0 || event.m_iValue == 1)
        {
            owner->m_abDoubleClick[event.m_iValue] = true;
            if (GetEngineInputCalls().m_pAddDoubleClick)
                GetEngineInputCalls().m_pAddDoubleClick(event.m_iValue);
        }
        break;
    case qEPlatformWindowEvent::Wheel:
        // A sideways scroll moves nothing vertically.
        if (event.m_iValue != 0)
        {
            // Only the direction is kept: a step of 3 becomes 1, a step of -2 becomes -1.
            owner->m_iWheel = event.m_iValue >= 1 ? 1 : -1;
            if (GetEngineInputCalls().m_pSetWheelDirection)
                GetEngineInputCalls().m_pSetWheelDirection(owner->m_iWheel);
        }
        break;
    case qEPlatformWindowEvent::Text:
        // A character goes both to the engine's list and to the input callback, each if present; 0
        // goes to neither.
        if (event.m_iValue != 0 && owner->GetEngine())
            owner->GetEngine()->m_vTypedCharacters.Append(u32(event.m_iValue));
        if (event.m_iValue != 0 && GetEngineInputCalls().m_pAddTypedCharacter)
            GetEngineInputCalls().m_pAddTypedCharacter(u32(event.m_iValue));
        break;
    case qEPlatformWindowEvent::FileDropped:
    {
        // The drop point is the last cursor position stored in the owner, not one from the event.
        // Listeners hear of the file before the tool UI does.
        qSDroppedFile drop;
        drop.m_iX = owner->m_iCursorX;
        drop.m_iY = owner->m_iCursorY;
        drop.m_pPath = event.m_pText ? event.m_pText : "";
        owner->m_DropListeners.Invoke(owner, drop);
        // The tool UI element 20 pixels above the cursor takes the file.
        if (owner->GetUiDesktop() && GetEngineInputCalls().m_pSendUiFileDrop)
            GetEngineInputCalls().m_pSendUiFileDrop(owner->GetUiDesktop(), drop.m_iX, drop.m_iY - 20, drop);
        break;
    }
    case qEPlatformWindowEvent::DeviceChanged:
        break;
    case qEPlatformWindowEvent::SystemKey:
        // Alt+F4 closes the window, as the desktop's own Alt+F4 does, unless the window swallows
        // it. The owner may be destroyed here: nothing may follow.
        if (event.m_iValue == kVirtualKeyF4 && event.m_iX != 0 && !owner->m_bSwallowAltF4)
        {
            owner->OnClose();
            return;
        }
        break;
    }
}

void qCRenderWindowNative::SetCaption(const char* caption)
{
    SetPlatformWindowCaption(m_pHandle, caption);
}

void qCRenderWindowNative::SetClientSize(u32 width, u32 height)
{
    if (!m_bFullScreen)
        SetPlatformWindowClientSize(m_pHandle, width, height);
}

void qCRenderWindowNative::GetBorderSizes(i32& outLeft, i32& outTop, i32& outRight, i32& outBottom) const
{
    GetPlatformWindowBorders(m_pHandle, outLeft, outTop, outRight, outBottom);
}

void qCRenderWindowNative::GetPosition(i32& outX, i32& outY) const
{
    GetPlatformWindowPosition(m_pHandle, outX, outY);
}

void qCRenderWindowNative::Move(i32 x, i32 y)
{
    if (!m_bFullScreen)
        MovePlatformWindow(m_pHandle, x, y);
}

bool qCRenderWindowNative::SetCapture(bool capture)
{
    return m_pHandle && CapturePlatformMouse(capture);
}

void qCRenderWindowNative::BringToFront()
{
    RaisePlatformWindow(m_pHandle);
}

void qCRenderWindowNative::SetFocus()
{
    FocusPlatformWindow(m_pHandle);
}

bool qCRenderWindowNative::HasFocus() const
{
    return HasPlatformWindowFocus(m_pHandle);
}

bool qCRenderWindowNative::IsShown() const
{
    return IsPlatformWindowShown(m_pHandle);
}

// ---------------------------------------------------------------------------------------------

qIRenderWindow::qIRenderWindow(qIEngine* engine, qCUIDesktop* desktop) : m_pEngine(engine), m_pUiDesktop(desktop)
{
}

qIRenderWindow::~qIRenderWindow()
{
    TellBeforeDestroy();
    ReleaseUIWindow();
}

void qIRenderWindow::TellBeforeDestroy()
{
    // The flag makes this a one-time message, whether an explicit call or the destructor comes
    // first. A window without a handle tells nobody.
    if (m_bDestroyTold || !m_oNative.GetHandle())
        return;
    m_bDestroyTold = true;
    m_BeforeDestroyListeners.Invoke(this);
}

bool qIRenderWindow::Create(const qCRenderWindowNative::qSCreateParams& params)
{
    return m_oNative.Create(params, this);
}

void qIRenderWindow::MakeCurrent()
{
    MakePlatformGlContextCurrent(m_oNative.GetHandle());
}

void qIRenderWindow::OnResize(u32 width, u32 height)
{
    if (width == 0 || height == 0 || (width == m_uClientWidth && height == m_uClientHeight))
        return;
    m_uClientWidth = width;
    m_uClientHeight = height;
}

void qIRenderWindow::Activate()
{
    if (m_bActive)
        return;
    m_bActive = true;
    m_ActivationListeners.Invoke(this);
}

void qIRenderWindow::Deactivate()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    m_DeactivationListeners.Invoke(this);
}

void qIRenderWindow::SetRequestedSize(u32 width, u32 height)
{
    m_uRequestedWidth = width;
    m_uRequestedHeight = height;
    // The request is replaced only when it exceeds the client size in both directions. With a
    // client of 800x600, 1024x768 becomes 800x600, while 1024x500 is kept as it is.
    if (m_uClientWidth < width && m_uClientHeight < height)
    {
        m_uRequestedWidth = m_uClientWidth;
        m_uRequestedHeight = m_uClientHeight;
    }
}

void qIRenderWindow::BeginFrame()
{
    if (MakePlatformGlContextCurrent(m_oNative.GetHandle()))
        ClearPlatformWindow(m_oNative.GetHandle(), 0.0f, 0.0f, 0.0f, 1.0f);
}

void qIRenderWindow::OnFrameDrawn()
{
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    if (services.m_pBeforeMainWindowPresent && m_pEngine && m_pEngine->GetMainWindow() == this)
        services.m_pBeforeMainWindowPresent();
}

void qIRenderWindow::EndFrame()
{
    // The hook must run before the swap, while the finished frame is still unshown. Present swaps
    // without it, so an exposure event does not trigger the hook.
    OnFrameDrawn();
    SwapPlatformWindow(m_oNative.GetHandle());
}

void qIRenderWindow::Present()
{
    SwapPlatformWindow(m_oNative.GetHandle());
}

// False means refused, by a listener or by the game. An engine's secondary window is destroyed,
// the main window is detached and reported to the engine, and a window without an engine is only
// detached.
bool qIRenderWindow::OnClose()
{
    // Every listener hears the close, and any may refuse it.
    bool refuse = false;
    m_CloseListeners.Invoke(this, refuse);
    if (refuse)
        return false;
    if (m_pEngine && m_pEngine->GetMainWindow() != this)
    {
        // This object may be gone after DestroyWindow, so only the return may follow.
        m_pEngine->DestroyWindow(this);
        return true;
    }
    if (m_pEngine)
    {
        const qSEngineGameCalls& game = GetEngineGameCalls();
        if (m_pEngine->GetGame() && game.m_pAcceptsMainWindowClose &&
            !game.m_pAcceptsMainWindowClose(m_pEngine->GetGame()))
            return false;
    }
    m_oNative.Detach();
    if (m_pEngine)
        m_pEngine->OnMainWindowClosed();
    return true;
}

void qIRenderWindow::SetTitle(const qCTStringRef<>& title)
{
    // SetName comes first: the caption is taken from m_sName, not from the title argument.
    SetName(title);
    m_oNative.SetCaption(m_sName.CStr());
}

void qIRenderWindow::SetMouseCapture(bool capture)
{
    m_bMouseCapture = capture;
    m_oNative.SetCapture(capture);
}

u32 qIRenderWindow::SetCursor(qSPlatformCursor* cursor)
{
    const bool shown = cursor ? SetPlatformImageCursor(cursor) : SetPlatformCursorShape(qEPlatformCursorShape::Arrow);
    return shown ? 0u : 1u;
}

void qIRenderWindow::SetPosition(const qCInt2& position)
{
    m_oNative.Move(position.m_iX, position.m_iY);
}

void qIRenderWindow::GetFrameThickness(qCInt2& outLeftTop, qCInt2& outRightBottom) const
{
    i32 left = 0, top = 0, right = 0, bottom = 0;
    m_oNative.GetBorderSizes(left, top, right, bottom);
    outLeftTop = qCInt2(std::abs(left), std::abs(top));
    outRightBottom = qCInt2(std::abs(right), std::abs(bottom));
}

bool qIRenderWindow::IsVisible() const
{
    return m_oNative.IsShown();
}

bool qIRenderWindow::HasFocus() const
{
    return m_oNative.HasFocus();
}

qCInt2 qIRenderWindow::GetPosition() const
{
    qCInt2 position;
    m_oNative.GetPosition(position.m_iX, position.m_iY);
    return position;
}

qCInt2 qIRenderWindow::GetOuterSize() const
{
    i32 left = 0, top = 0, right = 0, bottom = 0;
    m_oNative.GetBorderSizes(left, top, right, bottom);
    // With a client of 800x600 and borders of 8, 31, 8 and 8 the result is 816x639.
    return qCInt2(i32(m_uClientWidth) + left + right, i32(m_uClientHeight) + top + bottom);
}

bool qIRenderWindow::IsCursorInside() const
{
    // The comparisons are strict because a cursor outside is stored clamped to the edge: in a
    // window 800 wide, -5 is kept as 0 and 900 as 800, and both must count as outside.
    return m_iCursorX > 0 && m_iCursorY > 0 && m_iCursorX < i32(m_uClientWidth) && m_iCursorY < i32(m_uClientHeight);
}

void qIRenderWindow::ClampToClient(i32& x, i32& y) const
{
    // The upper limit is the size itself, not one less. The inner max guards std::clamp, whose
    // behaviour is undefined when the upper bound is below the lower one, as for a width that
    // turns negative as i32.
    x = std::clamp(x, 0, std::max(i32(m_uClientWidth), 0));
    y = std::clamp(y, 0, std::max(i32(m_uClientHeight), 0));
}

void qIRenderWindow::SetClientSize(u32 width, u32 height)
{
    m_oNative.SetClientSize(width, height);
}

// ---------------------------------------------------------------------------------------------

qEWindowIconFile GetWindowIconFileKind(const qCTStringRef<>& path)
{
    if (path.GetLength() < 4)
        return qEWindowIconFile::None;
    char extension[5] = {};
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char;
    // the fifth array element stays 0 and ends the string for strcmp.
    for (u32 i = 0; i < 4; ++i)
        extension[i] = char(std::tolower(static_cast<unsigned char>(path.GetData()[path.GetLength() - 4 + i])));
    if (std::strcmp(extension, ".ico") == 0)
        return qEWindowIconFile::Icon;
    if (std::strcmp(extension, ".bmp") == 0)
        return qEWindowIconFile::Bitmap;
    return qEWindowIconFile::None;
}

namespace
{
void DispatchWindowEvent(void*, const qSPlatformWindowEvent& event)
{
    // Handled before the window lookup, so a device change is passed on even when no engine window
    // belongs to the event.
    if (event.m_eType == qEPlatformWindowEvent::DeviceChanged)
    {
        DispatchDeviceChange(event.m_iValue != 0);
        return;
    }
    if (qCRenderWindowNative* native = static_cast<qCRenderWindowNative*>(GetPlatformWindowUserData(event.m_pWindow)))
        native->HandleEvent(event);
}
} // namespace

void PumpWindowMessages(const qSTime&)
{
    PumpPlatformWindowEvents(&DispatchWindowEvent, nullptr);
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine || !engine->GetUiDesktop())
        return;
    // The tool UI follows the mouse: the engine window under the cursor takes the focus.
    qSPlatformWindow* under = GetPlatformMouseWindow();
    // The user data test leaves out windows that carry no engine object, and the focus test avoids
    // repeating the request on every call.
    if (under && GetPlatformWindowUserData(under) && !HasPlatformWindowFocus(under))
        FocusPlatformWindow(under);
}

void RenderAllWindows()
{
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine)
        return;
    const qSEngineServiceCalls& services = GetEngineServiceCalls();
    engine->EnterWindowRender();
    if (services.m_pBeginRenderFrame)
        services.m_pBeginRenderFrame();
    const qCTVector<qIRenderWindow*>& windows = engine->GetWindows();
    for (u32 i = 0; i < windows.GetCount(); ++i)
    {
        qIRenderWindow* window = windows[i];
        window->BeginFrame();
        engine->RenderView(window);
        window->EndFrame();
    }
    if (services.m_pEndRenderFrame)
        services.m_pEndRenderFrame();
    engine->LeaveWindowRender();
    // Each BeginFrame asked for its own window's context, so with several windows the first one's
    // is made current again; a single window needs no switch back.
    if (windows.GetCount() > 1)
        windows[0]->MakeCurrent();
}
