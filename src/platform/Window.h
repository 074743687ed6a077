// Windows of the platform layer: desktop windows (SDL2) sharing one OpenGL compatibility context,
// full-screen display modes, and the window events of the calling thread turned into plain
// records. All calls belong to the main thread. The video system starts with the first window and
// runs until the program ends; the OpenGL context goes with the last window. A display mode
// changed for a full-screen window is restored when that window goes.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

struct qSPlatformWindow;

struct qSPlatformWindowParams
{
    const char* m_pCaption = "";
    // The class name desktops group the program's windows by (the X11 class hint).
    const char* m_pClassName = "";
    // Client area size.
    u32 m_uWidth = 640;
    u32 m_uHeight = 480;
    bool m_bFullScreen = false;
    // With full screen: switch the display to a mode of the window's size (32-bit colour); without,
    // a borderless window of that size covers the display's corner.
    bool m_bSwitchDisplayMode = true;
    // The display by name; empty or null: the primary display.
    const char* m_pDisplayName = nullptr;
    bool m_bResizable = true;
    bool m_bHidden = false;
    // Shown maximised (a windowed window with no size of its own).
    bool m_bMaximised = false;
    // The switched mode's refresh rate (Hz); -1 or 0: the display's choice.
    i32 m_iRefreshRate = -1;
    // A window this one belongs to: the desktop keeps it above that one and groups it with it
    // (transient for it). Ignored for full screen.
    qSPlatformWindow* m_pOwner = nullptr;
};

enum class qEPlatformWindowResult : u32
{
    Created,
    // The display has no such full-screen mode: the window was made windowed instead.
    CreatedWindowed,
    Failed,
};

// A window with the shared GL context (made with the first window and current afterwards). Null
// on failure; GetPlatformWindowError then tells why.
qSPlatformWindow* CreatePlatformWindow(const qSPlatformWindowParams& params, qEPlatformWindowResult& outResult);
// Null is ignored.
void DestroyPlatformWindow(qSPlatformWindow* window);
// Names the program's windows' class for the desktop. Call at the program's start, before any
// other thread runs: it sets the environment the video system reads.
void SetPlatformWindowClass(const char* className);
// Starts the video system (the first window does it too); the class name is read only by the
// first start. False when it cannot start; GetPlatformWindowError then tells why.
bool StartPlatformVideo(const char* className);
// For a run without windows to show: with no desktop display and no video driver chosen in the
// environment, the video system will start on the offscreen driver. Call before it starts.
void PreferOffscreenVideo();
// The system's text of the last failure.
const char* GetPlatformWindowError();
// The name of the video driver in use ("x11", "wayland", "offscreen"...); "" while none runs.
// Some drivers (offscreen) take full-screen modes of any size.
const char* GetPlatformVideoDriver();
u32 GetPlatformWindowCount();
// The program's main window: the first of its windows (in the order made) that is shown; null
// when none is.
qSPlatformWindow* FindPlatformMainWindow();
// The gamma ramp of the window's display: 256 red, 256 green, then 256 blue values. False (nothing
// changed) for null or where the video driver keeps no ramp (X servers without the extension,
// offscreen).
bool SetPlatformWindowGammaRamp(qSPlatformWindow* window, const u16* ramp768);
bool GetPlatformWindowGammaRamp(qSPlatformWindow* window, u16* ramp768);
// The size of the display's current mode (by name; empty or null: the primary display); false
// when the video system is not running or there is no such display.
bool GetPlatformDisplaySize(const char* displayName, u32& outWidth, u32& outHeight);

// The display's work area (by name; empty or null: the primary display): its desktop rectangle less
// what the window manager keeps for panels and docks. False (all zero) when the video system is
// not running, there is no such display or the driver tells no usable bounds.
bool GetPlatformDisplayWorkArea(const char* displayName, i32& outX, i32& outY, u32& outWidth, u32& outHeight);

// One display of the desktop (a display is one adapter with one monitor here).
struct qSPlatformMonitor
{
    std::string m_sName;
    u32 m_uWidth = 0; // current mode
    u32 m_uHeight = 0;
    u32 m_uBitsPerPixel = 0;
    u32 m_uRefreshRate = 0; // 0: not reported
    // The display's place and size on the desktop.
    i32 m_iDesktopX = 0;
    i32 m_iDesktopY = 0;
    u32 m_uDesktopWidth = 0;
    u32 m_uDesktopHeight = 0;
    bool m_bHasDesktopRect = false;
};
// The displays in the video system's order, the primary first; empty while the video system is not
// running (headless runs start none).
std::vector<qSPlatformMonitor> EnumeratePlatformMonitors();

// Half-open: x <= px < x + width and y <= py < y + height. A display without a desktop rectangle
// holds no point.
bool IsPointInPlatformMonitor(const qSPlatformMonitor& monitor, i64 x, i64 y);
// Both corners of the rectangle, (x, y) and (x + width, y + height), in the display as above.
bool IsRectInPlatformMonitor(const qSPlatformMonitor& monitor, i32 x, i32 y, i32 width, i32 height);
// Whether some display of the desktop holds the point; false while the video system is not running.
bool IsPointOnPlatformMonitor(i32 x, i32 y);

// A search of the displays by name, one step per display in the video system's order.
struct qSPlatformMonitorSearch
{
    std::string m_sName;
    // Once found: the display's index and its description (rectangles included).
    i32 m_iDisplay = -1;
    qSPlatformMonitor m_oMonitor;
    // The displays passed before it.
    u32 m_uPassed = 0;
};
// One step: takes the display and answers false (stop) when its name is the one searched for;
// otherwise counts it and answers true (go on).
bool VisitPlatformMonitor(const qSPlatformMonitor& monitor, i32 display, qSPlatformMonitorSearch& search);
// The steps over the desktop's displays; whether one had the name.
bool FindPlatformMonitor(qSPlatformMonitorSearch& search);
// The display that holds the desktop point (0, 0), else the primary one (listed first); false while
// the video system is not running.
bool GetPrimaryPlatformMonitor(qSPlatformMonitor& out);

struct qSPlatformDisplayMode
{
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    u32 m_uRefreshRate = 0; // 0: not reported
    u32 m_uBitsPerPixel = 0;
};
// Every mode of the display by name (empty or null: the primary one), as the video system lists
// them; empty when it is not running or there is no such display.
std::vector<qSPlatformDisplayMode> EnumeratePlatformDisplayModes(const char* displayName);
// The colour bits of a mode of bytesPerPixel bytes that the video system says has bitsPerPixel:
// 4-byte pixels count as 32-bit (24-bit colour with an unused byte is still a 32-bit mode).
u32 GetPlatformModeBits(u32 bytesPerPixel, u32 bitsPerPixel);

// The owner's pointer, handed back with every event.
void SetPlatformWindowUserData(qSPlatformWindow* window, void* user);
void* GetPlatformWindowUserData(const qSPlatformWindow* window);

void SetPlatformWindowCaption(qSPlatformWindow* window, const char* caption);
// The window's icon from an image file: a ".bmp" bitmap, or the largest image of an ".ico" file
// (PNG or 32-bit entries). False, the icon unchanged, when the file cannot be read or decoded.
bool SetPlatformWindowIconFile(qSPlatformWindow* window, const char* path, bool icoFile);
// The largest image of an icon file as RGBA8, top row first; false for anything that is not an
// icon file with a PNG or uncompressed 32-bit entry.
bool DecodeIcoRgba8(const u8* data, u64 size, std::vector<u8>& pixels, u32& width, u32& height);
void GetPlatformWindowClientSize(const qSPlatformWindow* window, u32& outWidth, u32& outHeight);
// Resizes so that the client area gets the size.
void SetPlatformWindowClientSize(qSPlatformWindow* window, u32 width, u32 height);
// The client area's position on the desktop.
void GetPlatformWindowPosition(const qSPlatformWindow* window, i32& outX, i32& outY);
void MovePlatformWindow(qSPlatformWindow* window, i32 x, i32 y);
// The frame around the client area (left, top, right, bottom), 0 where the desktop draws none.
void GetPlatformWindowBorders(const qSPlatformWindow* window, i32& outLeft, i32& outTop, i32& outRight,
                              i32& outBottom);
// The window it was made to belong to; null for none, or once that one is destroyed.
qSPlatformWindow* GetPlatformWindowOwner(const qSPlatformWindow* window);
bool IsPlatformWindowShown(const qSPlatformWindow* window);
bool IsPlatformWindowFullScreen(const qSPlatformWindow* window);
// Restores a minimised window and raises it above the others with the input focus.
void RaisePlatformWindow(qSPlatformWindow* window);
void FocusPlatformWindow(qSPlatformWindow* window);
bool HasPlatformWindowFocus(const qSPlatformWindow* window);
// The window with the keyboard focus, and the one under the mouse; null when not one of ours.
qSPlatformWindow* GetPlatformFocusWindow();
qSPlatformWindow* GetPlatformMouseWindow();
// The mouse cursor relative to the client area (not limited to it).
void GetPlatformCursorPosition(const qSPlatformWindow* window, i32& outX, i32& outY);
// Puts the cursor at a client position of the window (nothing while no video system runs).
void WarpPlatformCursor(qSPlatformWindow* window, i32 x, i32 y);
// Whether the video system shows the mouse cursor; false while none runs.
bool IsPlatformCursorShown();
// Keeps the mouse events coming while the cursor is outside the windows.
bool CapturePlatformMouse(bool capture);
// Once the video system runs, the screen saver may run unless the display is kept awake
// (SetPlatformDisplayAwake, which the window layer serves from then on).
bool IsPlatformScreenSaverAllowed();

// ---- OpenGL

bool MakePlatformGlContextCurrent(qSPlatformWindow* window);
// The shared context made on the window when none exists yet (every later window shares it);
// true when it exists.
bool CreatePlatformGlContext(qSPlatformWindow* window);
// No context is current on this thread any more (the context itself stays).
void ReleasePlatformGlContext();
// A second context on the window that shares textures, buffers and programs with the shared
// context, for a thread that renders on a window of its own; null when none can be made. Made on
// the main thread, which keeps its current context.
struct qSPlatformGlContext;
qSPlatformGlContext* CreatePlatformSharingGlContext(qSPlatformWindow* window);
void DeletePlatformGlContext(qSPlatformGlContext* context);
// The second context current on the window for the calling thread; null makes none current.
bool MakePlatformSharingGlContextCurrent(qSPlatformWindow* window, qSPlatformGlContext* context);
// Whether the driver lets the swap interval be set; the interval stays as it was.
bool IsPlatformSwapControlSupported();
// Whether the shared context exists (it goes with the last window, and every GL name with it).
bool HasPlatformGlContext();
// A GL function by name from the driver; null when it has none (or no context exists).
void* GetPlatformGlProcAddress(const char* name);
// Swap interval n waits for the n-th vertical blank (adaptively where the driver offers it: a late
// frame does not wait), 0 does not wait; false when the driver refuses. A driver may accept an
// interval and still not wait (no display, a virtual one).
bool SetPlatformSwapInterval(i32 interval);
// Presents the back buffer and flushes the context's queued commands.
void SwapPlatformWindow(qSPlatformWindow* window);
// Clears the current context's window to a colour over its whole client area.
void ClearPlatformWindow(qSPlatformWindow* window, f32 r, f32 g, f32 b, f32 a);
// The shared context's version and whether it is a compatibility profile; false without a context.
bool GetPlatformGlVersion(i32& outMajor, i32& outMinor, bool& outCompatibility);

// ---- events

enum class qEPlatformWindowEvent : u32
{
    Resized,     // m_iX, m_iY: the new client size
    FocusGained,
    FocusLost,
    Exposed,     // the window must be presented again
    Close,       // the user asked to close the window
    MouseMove,   // m_iX, m_iY: the cursor in client coordinates
    DoubleClick, // m_iValue: 0 left button, 1 right button
    Wheel,       // m_iValue: the vertical wheel movement
    Text,        // m_iValue: one typed character (a Unicode code point)
    FileDropped, // m_pText: the file's path (valid during the call)
    DeviceChanged, // a joystick or pad arrived or left (m_iValue 1 or 0); no window
    // A key pressed or released while Alt is held, or F10: m_iValue the virtual key (F4 115), m_iX
    // 1 pressed, 0 released. The key's level is recorded for the input module all the same.
    SystemKey,
};

struct qSPlatformWindowEvent
{
    qEPlatformWindowEvent m_eType = qEPlatformWindowEvent::Resized;
    qSPlatformWindow* m_pWindow = nullptr;
    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iValue = 0;
    const char* m_pText = nullptr;
};

using qTPlatformWindowEventHandler = void (*)(void* user, const qSPlatformWindowEvent& event);

// Hands every pending event of the program's windows to handler, in order; other events are
// dropped. Returns the number handed over.
u32 PumpPlatformWindowEvents(qTPlatformWindowEventHandler handler, void* user);
// Queues a close request for the window as the desktop would send it.
bool PostPlatformWindowClose(qSPlatformWindow* window);
// Queues a key press or release of the window by its SDL scancode, with or without Alt held, as
// the desktop would send it.
bool PostPlatformWindowKey(qSPlatformWindow* window, i32 scancode, bool down, bool alt);
