#include "platform/Window.h"

#include "platform/Keyboard.h"

#include "platform/Display.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/PngImage.h"
#include "platform/Splash.h"
#include "platform/X11Connection.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// SDL's X11 video keeps the desktop bus (libdbus) open and never shuts it down (shutting it
// down is left to the program, and other users of the bus may share it): the leak checker is
// told to ignore what libdbus keeps. The OpenGL driver keeps some memory for the life of the
// process; once the video system has ended at the program's end (qSVideoEnd) the driver is
// unloaded and that memory is no longer reachable: it is the driver's, not the program's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n";
}
#endif

struct qSPlatformWindow
{
    SDL_Window* m_pSdl = nullptr;
    void* m_pUser = nullptr;
    qSPlatformWindow* m_pOwner = nullptr;
};

struct qSPlatformCursor
{
    SDL_Cursor* m_pSdl = nullptr;
};

namespace
{
constexpr const char* kWindowDataName = "qPlatformWindow";

std::vector<qSPlatformWindow*> gWindows;
SDL_GLContext gContext = nullptr;
qSPlatformWindow* gCurrentWindow = nullptr;
const char* gError = "";
// The thread that started the video system; others render with contexts of their own.
std::thread::id gVideoThread;
bool gVideoStarted = false;

bool SetScreenSaverEnabled(bool enabled)
{
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
    return true;
}

bool ShowSystemCursor(bool show)
{
    return SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE) >= 0;
}

// The system's cursors, made together on the first shape request and kept. SDL has no help
// cursor: the arrow stands in for it.
constexpr SDL_SystemCursor kSystemCursorShapes[u32(qEPlatformCursorShape::Count)] = {
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_WAIT,    SDL_SYSTEM_CURSOR_NO,
    SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW,
};
SDL_Cursor* gSystemCursors[u32(qEPlatformCursorShape::Count)] = {};
bool gSystemCursorsMade = false;

bool SetSystemCursor(u32 shape)
{
    if (shape >= u32(qEPlatformCursorShape::Count))
        return false;
    if (!gSystemCursorsMade)
    {
        gSystemCursorsMade = true;
        for (u32 i = 0; i < u32(qEPlatformCursorShape::Count); ++i)
            gSystemCursors[i] = SDL_CreateSystemCursor(kSystemCursorShapes[i]);
    }
    if (!gSystemCursors[shape])
        return false;
    SDL_SetCursor(gSystemCursors[shape]);
    return true;
}

qSPlatformCursor* LoadCursorFile(const char* path)
{
    // Images SDL reads (BMP), the hot spot at the top left corner.
    SDL_Surface* image = SDL_LoadBMP(path);
    if (!image)
        return nullptr;
    SDL_Cursor* sdl = SDL_CreateColorCursor(image, 0, 0);
    SDL_FreeSurface(image);
    return sdl ? new qSPlatformCursor{sdl} : nullptr;
}

bool SetImageCursor(qSPlatformCursor* cursor)
{
    SDL_SetCursor(cursor->m_pSdl);
    return true;
}

void DestroyCursor(qSPlatformCursor* cursor)
{
    // SDL shows its default cursor when the current one goes.
    SDL_FreeCursor(cursor->m_pSdl);
    delete cursor;
}

bool ClipCursor(const i32* rect);
bool GetCursorDesktopPosition(i32& outX, i32& outY);

bool StartVideo(const char* className)
{
    if (gVideoStarted)
        return true;
    // The program handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The screen saver is refused only while the program keeps the display awake (Display.h).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A no-op when the program set the class at its start (SetPlatformWindowClass).
    SetPlatformWindowClass(className);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        gError = SDL_GetError();
        return false;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        EndProcessOnLostXDisplay();
    // The OpenGL library stays loaded with the video system, not just while a window exists.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
    {
        gError = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    static const qSDisplayCalls s_Calls{&SetScreenSaverEnabled, &ShowSystemCursor, &SetSystemCursor,
                                        &LoadCursorFile,        &SetImageCursor,   &DestroyCursor,
                                        &ClipCursor,            &GetCursorDesktopPosition};
    SetDisplayCalls(&s_Calls);
    ApplyRecordedDisplayState();
    gVideoStarted = true;
    gVideoThread = std::this_thread::get_id();
    return true;
}

// The video system, once started, runs until the program ends, and the OpenGL library stays loaded
// with it: a window closed and opened again finds it. At the end the windows still open are closed
// (which restores the display's mode), then the context, the library and the video system go: the
// driver ends the worker threads it keeps for its screen (a software rasterizer keeps two pools of
// one thread a core). None of them may still run while the process exits: a driver thread would
// go on working while the libraries under it are torn down, and the leak checker would stop it and
// scan it mid-work.
struct qSVideoEnd
{
    ~qSVideoEnd()
    {
        if (!gVideoStarted)
            return;
        if (gContext)
        {
            SDL_GL_MakeCurrent(nullptr, nullptr);
            SDL_GL_DeleteContext(gContext);
            gContext = nullptr;
        }
        for (qSPlatformWindow* window : gWindows)
        {
            SDL_DestroyWindow(window->m_pSdl);
            delete window;
        }
        gWindows.clear();
        gCurrentWindow = nullptr;
        SDL_GL_UnloadLibrary();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gVideoStarted = false;
    }
};
qSVideoEnd gVideoEnd;

qSPlatformWindow* FromSdl(SDL_Window* sdl)
{
    return sdl ? static_cast<qSPlatformWindow*>(SDL_GetWindowData(sdl, kWindowDataName)) : nullptr;
}

qSPlatformWindow* FromId(Uint32 id)
{
    return FromSdl(SDL_GetWindowFromID(id));
}

bool ClipCursor(const i32* rect)
{
    if (!rect)
    {
        bool released = true;
        for (qSPlatformWindow* window : gWindows)
            released = SDL_SetWindowMouseRect(window->m_pSdl, nullptr) == 0 && released;
        return released;
    }
    // The desktop keeps the cursor inside a rectangle of one window: the focused one, else the
    // first.
    qSPlatformWindow* window = FromSdl(SDL_GetKeyboardFocus());
    if (!window && !gWindows.empty())
        window = gWindows.front();
    if (!window || rect[2] <= rect[0] || rect[3] <= rect[1])
        return false;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window->m_pSdl, &x, &y);
    const SDL_Rect area{rect[0] - x, rect[1] - y, rect[2] - rect[0], rect[3] - rect[1]};
    return SDL_SetWindowMouseRect(window->m_pSdl, &area) == 0;
}

bool GetCursorDesktopPosition(i32& outX, i32& outY)
{
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    outX = x;
    outY = y;
    return true;
}

// The display whose name matches; the primary display for an empty name; -1 for none.
int FindDisplay(const char* name)
{
    if (!name || !*name)
        return 0;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        const char* displayName = SDL_GetDisplayName(i);
        if (displayName && std::strcmp(displayName, name) == 0)
            return i;
    }
    return -1;
}

// The renderers draw with glBegin and the matrix stacks: a compatibility context, 3.0 asked for.
// Without a version the driver gives what it has, so that a too old one can be named.
void SetContextAttributes(bool withVersion)
{
    SDL_GL_ResetAttributes();
    if (withVersion)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Contexts made later (worker threads) share objects with the main one.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
}

// The one context, made on the first window that asks; a driver refusing the version asked for
// is asked again without one, so that a too old one can be named.
bool CreateSharedContext(SDL_Window* sdl)
{
    if (!gContext)
    {
        gContext = SDL_GL_CreateContext(sdl);
        if (!gContext)
        {
            SetContextAttributes(false);
            gContext = SDL_GL_CreateContext(sdl);
        }
    }
    return gContext != nullptr;
}

// One code point from UTF-8 text; advances text. Broken sequences give U+FFFD.
u32 NextCodePoint(const char*& text)
{
    const u8 lead = u8(*text++);
    if (lead < 0x80)
        return lead;
    u32 extra = 0;
    u32 cp = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = lead & 0x07;
    }
    else
        return 0xFFFD;
    for (u32 i = 0; i < extra; ++i)
    {
        const u8 c = u8(*text);
        if ((c & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
        ++text;
    }
    return cp;
}

void Emit(qTPlatformWindowEventHandler handler, void* user, qEPlatformWindowEvent type, qSPlatformWindow* window,
          i32 x, i32 y, i32 value, const char* text, u32& count)
{
    qSPlatformWindowEvent event;
    event.m_eType = type;
    event.m_pWindow = window;
    event.m_iX = x;
    event.m_iY = y;
    event.m_iValue = value;
    event.m_pText = text;
    handler(user, event);
    ++count;
}
} // namespace

void SetPlatformWindowClass(const char* className)
{
    // The desktop's class hint is read once, when the video system starts; a name the user set
    // in the environment is kept, and a name already set is left alone: a change of the
    // environment races every other thread's getenv (SDL's audio thread reads it).
    if (className && *className)
    {
        setenv("SDL_VIDEO_X11_WMCLASS", className, 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", className, 0);
    }
}

bool StartPlatformVideo(const char* className)
{
    return StartVideo(className);
}

void PreferOffscreenVideo()
{
    if (gVideoStarted || HasPlatformDisplay())
        return;
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen)
        return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

namespace
{
// The program's icon, drawn here so that no image file has to travel with the executable: a
// teal diamond with a light core on a clear ground, 32 x 32 ARGB.
void SetProgramIcon(SDL_Window* sdl)
{
    constexpr int kSize = 32;
    static Uint32 s_Pixels[kSize * kSize];
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const int d = std::abs(2 * x + 1 - kSize) + std::abs(2 * y + 1 - kSize);
            Uint32 pixel = 0;
            if (d < kSize / 2)
                pixel = 0xFFE8F4F2u;
            else if (d < kSize - 2)
                pixel = 0xFF1C8C84u;
            s_Pixels[y * kSize + x] = pixel;
        }
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(s_Pixels, kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    SDL_SetWindowIcon(sdl, icon);
    SDL_FreeSurface(icon);
}

} // namespace

qSPlatformWindow* CreatePlatformWindow(const qSPlatformWindowParams& params, qEPlatformWindowResult& outResult)
{
    outResult = qEPlatformWindowResult::Failed;
    if (!StartVideo(params.m_pClassName))
        return nullptr;

    int display = FindDisplay(params.m_pDisplayName);
    const int width = int(std::clamp<u32>(params.m_uWidth, 1, 16384));
    const int height = int(std::clamp<u32>(params.m_uHeight, 1, 16384));
    Uint32 flags = SDL_WINDOW_OPENGL | (params.m_bHidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (params.m_bMaximised && !params.m_bHidden && !params.m_bFullScreen)
        flags |= SDL_WINDOW_MAXIMIZED;
    bool windowedInstead = false;
    SDL_DisplayMode mode{};
    bool switchMode = false;
    // A hidden window never changes what the user's display shows.
    if (params.m_bFullScreen && !params.m_bHidden)
    {
        if (params.m_bSwitchDisplayMode)
        {
            SDL_DisplayMode wanted{SDL_PIXELFORMAT_RGB888, width, height, std::max(params.m_iRefreshRate, 0), nullptr};
            switchMode = display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &mode) &&
                         mode.w == width && mode.h == height && SDL_BYTESPERPIXEL(mode.format) == 4;
            if (switchMode)
                flags |= SDL_WINDOW_FULLSCREEN;
            else
                windowedInstead = true;
        }
        else
            flags |= SDL_WINDOW_BORDERLESS;
    }
    if (display < 0)
        display = 0;
    if (params.m_bResizable && !(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS)))
        flags |= SDL_WINDOW_RESIZABLE;
    int x = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    int y = x;
    if (flags & SDL_WINDOW_BORDERLESS)
    {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display, &bounds) == 0)
        {
            x = bounds.x;
            y = bounds.y;
        }
    }

    SetContextAttributes(true);
    SDL_Window* sdl = SDL_CreateWindow(params.m_pCaption ? params.m_pCaption : "", x, y, width, height, flags);
    if (!sdl)
    {
        gError = SDL_GetError();
        return nullptr;
    }
    if (switchMode)
        SDL_SetWindowDisplayMode(sdl, &mode);
    SetProgramIcon(sdl);

    const bool ok = CreateSharedContext(sdl) && SDL_GL_MakeCurrent(sdl, gContext) == 0;
    if (!ok)
    {
        gError = SDL_GetError();
        SDL_DestroyWindow(sdl);
        return nullptr;
    }

    qSPlatformWindow* window = new qSPlatformWindow;
    window->m_pSdl = sdl;
    if (params.m_pOwner && !params.m_bFullScreen &&
        std::find(gWindows.begin(), gWindows.end(), params.m_pOwner) != gWindows.end())
    {
        window->m_pOwner = params.m_pOwner;
        // The X11 transient-for hint; drivers without one (offscreen) keep the window on its own.
        SDL_SetWindowModalFor(sdl, params.m_pOwner->m_pSdl);
    }
    SDL_SetWindowData(sdl, kWindowDataName, window);
    gWindows.push_back(window);
    gCurrentWindow = window;
    outResult = windowedInstead ? qEPlatformWindowResult::CreatedWindowed : qEPlatformWindowResult::Created;
    return window;
}

void DestroyPlatformWindow(qSPlatformWindow* window)
{
    const auto at = std::find(gWindows.begin(), gWindows.end(), window);
    if (!window || at == gWindows.end())
        return;
    gWindows.erase(at);
    for (qSPlatformWindow* other : gWindows)
        if (other->m_pOwner == window)
            other->m_pOwner = nullptr;
    if (gWindows.empty())
    {
        SDL_GL_MakeCurrent(window->m_pSdl, nullptr);
        SDL_GL_DeleteContext(gContext);
        gContext = nullptr;
        gCurrentWindow = nullptr;
    }
    else if (gCurrentWindow == window)
    {
        // The context stays current on a window that still exists.
        gCurrentWindow = gWindows.front();
        SDL_GL_MakeCurrent(gCurrentWindow->m_pSdl, gContext);
    }
    SDL_SetWindowData(window->m_pSdl, kWindowDataName, nullptr);
    // Leaving full screen puts the display's own mode back.
    SDL_DestroyWindow(window->m_pSdl);
    delete window;
}

const char* GetPlatformWindowError()
{
    return gError ? gError : "";
}

const char* GetPlatformVideoDriver()
{
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

u32 GetPlatformWindowCount()
{
    return u32(gWindows.size());
}

qSPlatformWindow* FindPlatformMainWindow()
{
    for (qSPlatformWindow* window : gWindows)
    {
        if (IsPlatformWindowShown(window))
            return window;
    }
    return nullptr;
}

bool SetPlatformWindowGammaRamp(qSPlatformWindow* window, const u16* ramp768)
{
    if (!window || !window->m_pSdl || !ramp768)
        return false;
    return SDL_SetWindowGammaRamp(window->m_pSdl, ramp768, ramp768 + 256, ramp768 + 512) == 0;
}

bool GetPlatformWindowGammaRamp(qSPlatformWindow* window, u16* ramp768)
{
    if (!window || !window->m_pSdl || !ramp768)
        return false;
    return SDL_GetWindowGammaRamp(window->m_pSdl, ramp768, ramp768 + 256, ramp768 + 512) == 0;
}

bool GetPlatformDisplaySize(const char* displayName, u32& outWidth, u32& outHeight)
{
    outWidth = 0;
    outHeight = 0;
    const int display = SDL_WasInit(SDL_INIT_VIDEO) ? FindDisplay(displayName) : -1;
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return false;
    outWidth = u32(mode.w);
    outHeight = u32(mode.h);
    return true;
}

bool GetPlatformDisplayWorkArea(const char* displayName, i32& outX, i32& outY, u32& outWidth, u32& outHeight)
{
    outX = outY = 0;
    outWidth = outHeight = 0;
    const int display = SDL_WasInit(SDL_INIT_VIDEO) ? FindDisplay(displayName) : -1;
    SDL_Rect bounds{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return false;
    outX = bounds.x;
    outY = bounds.y;
    outWidth = u32(bounds.w);
    outHeight = u32(bounds.h);
    return true;
}

std::vector<qSPlatformMonitor> EnumeratePlatformMonitors()
{
    std::vector<qSPlatformMonitor> monitors;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        qSPlatformMonitor& monitor = monitors.emplace_back();
        if (const char* name = SDL_GetDisplayName(i))
            monitor.m_sName = name;
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(i, &mode) == 0)
        {
            monitor.m_uWidth = u32(mode.w);
            monitor.m_uHeight = u32(mode.h);
            monitor.m_uBitsPerPixel =
                GetPlatformModeBits(SDL_BYTESPERPIXEL(mode.format), SDL_BITSPERPIXEL(mode.format));
            monitor.m_uRefreshRate = u32(std::max(mode.refresh_rate, 0));
        }
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
        {
            monitor.m_bHasDesktopRect = true;
            monitor.m_iDesktopX = bounds.x;
            monitor.m_iDesktopY = bounds.y;
            monitor.m_uDesktopWidth = u32(std::max(bounds.w, 0));
            monitor.m_uDesktopHeight = u32(std::max(bounds.h, 0));
        }
    }
    return monitors;
}

bool IsPointInPlatformMonitor(const qSPlatformMonitor& monitor, i64 x, i64 y)
{
    const i64 left = monitor.m_iDesktopX;
    const i64 top = monitor.m_iDesktopY;
    return monitor.m_bHasDesktopRect && left <= x && x < left + i64(monitor.m_uDesktopWidth) && top <= y &&
           y < top + i64(monitor.m_uDesktopHeight);
}

bool IsRectInPlatformMonitor(const qSPlatformMonitor& monitor, i32 x, i32 y, i32 width, i32 height)
{
    return IsPointInPlatformMonitor(monitor, x, y) && IsPointInPlatformMonitor(monitor, i64(x) + width, i64(y) + height);
}

bool IsPointOnPlatformMonitor(i32 x, i32 y)
{
    for (const qSPlatformMonitor& monitor : EnumeratePlatformMonitors())
        if (IsPointInPlatformMonitor(monitor, x, y))
            return true;
    return false;
}

bool VisitPlatformMonitor(const qSPlatformMonitor& monitor, i32 display, qSPlatformMonitorSearch& search)
{
    if (monitor.m_sName == search.m_sName)
    {
        search.m_iDisplay = display;
        search.m_oMonitor = monitor;
        return false;
    }
    ++search.m_uPassed;
    return true;
}

bool FindPlatformMonitor(qSPlatformMonitorSearch& search)
{
    search.m_iDisplay = -1;
    search.m_uPassed = 0;
    const std::vector<qSPlatformMonitor> monitors = EnumeratePlatformMonitors();
    for (size_t i = 0; i < monitors.size(); ++i)
        if (!VisitPlatformMonitor(monitors[i], i32(i), search))
            return true;
    return false;
}

bool GetPrimaryPlatformMonitor(qSPlatformMonitor& out)
{
    const std::vector<qSPlatformMonitor> monitors = EnumeratePlatformMonitors();
    if (monitors.empty())
        return false;
    out = monitors[0];
    for (const qSPlatformMonitor& monitor : monitors)
        if (IsPointInPlatformMonitor(monitor, 0, 0))
        {
            out = monitor;
            break;
        }
    return true;
}

std::vector<qSPlatformDisplayMode> EnumeratePlatformDisplayModes(const char* displayName)
{
    std::vector<qSPlatformDisplayMode> modes;
    const int display = SDL_WasInit(SDL_INIT_VIDEO) ? FindDisplay(displayName) : -1;
    if (display < 0)
        return modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        qSPlatformDisplayMode& out = modes.emplace_back();
        out.m_uWidth = u32(std::max(mode.w, 0));
        out.m_uHeight = u32(std::max(mode.h, 0));
        out.m_uRefreshRate = u32(std::max(mode.refresh_rate, 0));
        out.m_uBitsPerPixel = GetPlatformModeBits(SDL_BYTESPERPIXEL(mode.format), SDL_BITSPERPIXEL(mode.format));
    }
    return modes;
}

u32 GetPlatformModeBits(u32 bytesPerPixel, u32 bitsPerPixel)
{
    return bytesPerPixel == 4 ? 32u : bitsPerPixel;
}

void SetPlatformWindowUserData(qSPlatformWindow* window, void* user)
{
    if (window)
        window->m_pUser = user;
}

void* GetPlatformWindowUserData(const qSPlatformWindow* window)
{
    return window ? window->m_pUser : nullptr;
}

void SetPlatformWindowCaption(qSPlatformWindow* window, const char* caption)
{
    if (window)
        SDL_SetWindowTitle(window->m_pSdl, caption ? caption : "");
}

void GetPlatformWindowClientSize(const qSPlatformWindow* window, u32& outWidth, u32& outHeight)
{
    int w = 0;
    int h = 0;
    if (window)
        SDL_GetWindowSize(window->m_pSdl, &w, &h);
    outWidth = u32(std::max(w, 0));
    outHeight = u32(std::max(h, 0));
}

void SetPlatformWindowClientSize(qSPlatformWindow* window, u32 width, u32 height)
{
    if (window)
        SDL_SetWindowSize(window->m_pSdl, int(std::clamp<u32>(width, 1, 16384)), int(std::clamp<u32>(height, 1, 16384)));
}

void GetPlatformWindowPosition(const qSPlatformWindow* window, i32& outX, i32& outY)
{
    int x = 0;
    int y = 0;
    if (window)
        SDL_GetWindowPosition(window->m_pSdl, &x, &y);
    outX = x;
    outY = y;
}

void MovePlatformWindow(qSPlatformWindow* window, i32 x, i32 y)
{
    if (window)
        SDL_SetWindowPosition(window->m_pSdl, x, y);
}

void GetPlatformWindowBorders(const qSPlatformWindow* window, i32& outLeft, i32& outTop, i32& outRight,
                              i32& outBottom)
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (!window || SDL_GetWindowBordersSize(window->m_pSdl, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    outLeft = left;
    outTop = top;
    outRight = right;
    outBottom = bottom;
}

qSPlatformWindow* GetPlatformWindowOwner(const qSPlatformWindow* window)
{
    return window ? window->m_pOwner : nullptr;
}

bool IsPlatformWindowShown(const qSPlatformWindow* window)
{
    return window && (SDL_GetWindowFlags(window->m_pSdl) & SDL_WINDOW_SHOWN) != 0;
}

bool IsPlatformWindowFullScreen(const qSPlatformWindow* window)
{
    return window && (SDL_GetWindowFlags(window->m_pSdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

void RaisePlatformWindow(qSPlatformWindow* window)
{
    if (!window)
        return;
    if (SDL_GetWindowFlags(window->m_pSdl) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window->m_pSdl);
    SDL_RaiseWindow(window->m_pSdl);
}

void FocusPlatformWindow(qSPlatformWindow* window)
{
    if (window)
        SDL_SetWindowInputFocus(window->m_pSdl);
}

bool HasPlatformWindowFocus(const qSPlatformWindow* window)
{
    return window && SDL_GetKeyboardFocus() == window->m_pSdl;
}

qSPlatformWindow* GetPlatformFocusWindow()
{
    return gWindows.empty() ? nullptr : FromSdl(SDL_GetKeyboardFocus());
}

qSPlatformWindow* GetPlatformMouseWindow()
{
    return gWindows.empty() ? nullptr : FromSdl(SDL_GetMouseFocus());
}

void GetPlatformCursorPosition(const qSPlatformWindow* window, i32& outX, i32& outY)
{
    int x = 0;
    int y = 0;
    int left = 0;
    int top = 0;
    if (window)
    {
        SDL_GetGlobalMouseState(&x, &y);
        SDL_GetWindowPosition(window->m_pSdl, &left, &top);
    }
    outX = x - left;
    outY = y - top;
}

void WarpPlatformCursor(qSPlatformWindow* window, i32 x, i32 y)
{
    if (window && gVideoStarted)
        SDL_WarpMouseInWindow(window->m_pSdl, x, y);
}

bool IsPlatformCursorShown()
{
    return gVideoStarted && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

bool CapturePlatformMouse(bool capture)
{
    return SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE) == 0;
}

// ---------------------------------------------------------------------------------------------

bool CreatePlatformGlContext(qSPlatformWindow* window)
{
    return window && CreateSharedContext(window->m_pSdl);
}

void ReleasePlatformGlContext()
{
    if (gContext && gCurrentWindow)
        SDL_GL_MakeCurrent(gCurrentWindow->m_pSdl, nullptr);
    gCurrentWindow = nullptr;
}

qSPlatformGlContext* CreatePlatformSharingGlContext(qSPlatformWindow* window)
{
    if (!window || !gContext)
        return nullptr;
    // Sharing follows the context current at creation, and creating makes the new one current.
    SDL_Window* previous = gCurrentWindow ? gCurrentWindow->m_pSdl : window->m_pSdl;
    if (SDL_GL_MakeCurrent(previous, gContext) != 0)
    {
        gError = SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window->m_pSdl);
    if (!context)
        gError = SDL_GetError();
    SDL_GL_MakeCurrent(previous, gContext);
    return static_cast<qSPlatformGlContext*>(context);
}

void DeletePlatformGlContext(qSPlatformGlContext* context)
{
    if (context && context != static_cast<qSPlatformGlContext*>(gContext))
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool MakePlatformSharingGlContextCurrent(qSPlatformWindow* window, qSPlatformGlContext* context)
{
    if (!context)
    {
        const bool released = SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
        // A thread SDL did not start keeps SDL's per-thread records (its error text among them)
        // until they are let go.
        if (std::this_thread::get_id() != gVideoThread)
            SDL_TLSCleanup();
        return released;
    }
    // The error text stays SDL's own: it goes with the thread's records.
    return window && SDL_GL_MakeCurrent(window->m_pSdl, static_cast<SDL_GLContext>(context)) == 0;
}

bool IsPlatformSwapControlSupported()
{
    if (!gContext)
        return false;
    return SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

bool MakePlatformGlContextCurrent(qSPlatformWindow* window)
{
    if (!window || !gContext)
        return false;
    if (SDL_GL_MakeCurrent(window->m_pSdl, gContext) != 0)
    {
        gError = SDL_GetError();
        return false;
    }
    gCurrentWindow = window;
    return true;
}

bool HasPlatformGlContext()
{
    return gContext != nullptr;
}

void* GetPlatformGlProcAddress(const char* name)
{
    return gContext && name ? SDL_GL_GetProcAddress(name) : nullptr;
}

bool IsPlatformScreenSaverAllowed()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_IsScreenSaverEnabled();
}

bool SetPlatformSwapInterval(i32 interval)
{
    if (!gContext)
        return false;
    // Adaptive first: a late frame is shown at once instead of waiting for the next blank.
    if (interval > 0 && SDL_GL_SetSwapInterval(-interval) == 0)
        return true;
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void SwapPlatformWindow(qSPlatformWindow* window)
{
    if (window && gContext)
    {
        SDL_GL_SwapWindow(window->m_pSdl);
        // A swap of an offscreen surface (no display) presents nothing and flushes nothing: the
        // driver would keep every frame's queued commands and their vertex data.
        glFlush();
    }
}

void ClearPlatformWindow(qSPlatformWindow* window, f32 r, f32 g, f32 b, f32 a)
{
    if (!window || !gContext || gCurrentWindow != window)
        return;
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window->m_pSdl, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool GetPlatformGlVersion(i32& outMajor, i32& outMinor, bool& outCompatibility)
{
    outMajor = 0;
    outMinor = 0;
    outCompatibility = false;
    if (!gContext)
        return false;
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    outMajor = major;
    outMinor = minor;
    // Profiles exist from 3.2 on; earlier versions are compatibility contexts.
    GLint mask = GL_CONTEXT_COMPATIBILITY_PROFILE_BIT;
    if (major > 3 || (major == 3 && minor >= 2))
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    outCompatibility = (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
    return major > 0;
}

// ---------------------------------------------------------------------------------------------

u32 PumpPlatformWindowEvents(qTPlatformWindowEventHandler handler, void* user)
{
    if (gWindows.empty() || !handler)
        return 0;
    u32 count = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        switch (e.type)
        {
        case SDL_WINDOWEVENT:
        {
            qSPlatformWindow* window = FromId(e.window.windowID);
            if (!window)
            {
                // The splash window paints itself again.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    RepaintPlatformSplashWindow(e.window.windowID);
                break;
            }
            switch (e.window.event)
            {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Emit(handler, user, qEPlatformWindowEvent::Resized, window, e.window.data1, e.window.data2, 0, nullptr,
                     count);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                Emit(handler, user, qEPlatformWindowEvent::FocusGained, window, 0, 0, 0, nullptr, count);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Keys released while another window has the focus would stay down.
                ReleasePlatformKeys();
                Emit(handler, user, qEPlatformWindowEvent::FocusLost, window, 0, 0, 0, nullptr, count);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                Emit(handler, user, qEPlatformWindowEvent::Exposed, window, 0, 0, 0, nullptr, count);
                break;
            case SDL_WINDOWEVENT_CLOSE:
                Emit(handler, user, qEPlatformWindowEvent::Close, window, 0, 0, 0, nullptr, count);
                break;
            default:
                break;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (qSPlatformWindow* window = FromId(e.motion.windowID))
                Emit(handler, user, qEPlatformWindowEvent::MouseMove, window, e.motion.x, e.motion.y, 0, nullptr, count);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            RecordPlatformKey(i32(e.key.keysym.scancode), i32(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            // Keys with Alt, and F10, are the desktop's system keys; the window decides what they do.
            if (qSPlatformWindow* window = FromId(e.key.windowID);
                window && ((e.key.keysym.mod & KMOD_ALT) != 0 || e.key.keysym.scancode == SDL_SCANCODE_F10))
            {
                if (const u32 key = GetPlatformVirtualKey(i32(e.key.keysym.scancode)))
                    Emit(handler, user, qEPlatformWindowEvent::SystemKey, window, e.type == SDL_KEYDOWN ? 1 : 0, 0,
                         i32(key), nullptr, count);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            RecordPlatformMouseButton(e.button.button, false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            RecordPlatformMouseButton(e.button.button, true);
            if (qSPlatformWindow* window = FromId(e.button.windowID);
                window && e.button.clicks == 2 && (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT))
            {
                Emit(handler, user, qEPlatformWindowEvent::DoubleClick, window, e.button.x, e.button.y,
                     e.button.button == SDL_BUTTON_LEFT ? 0 : 1, nullptr, count);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (qSPlatformWindow* window = FromId(e.wheel.windowID))
            {
                const i32 y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                Emit(handler, user, qEPlatformWindowEvent::Wheel, window, 0, 0, y, nullptr, count);
            }
            break;
        case SDL_TEXTINPUT:
            if (qSPlatformWindow* window = FromId(e.text.windowID))
            {
                const char* text = e.text.text;
                const char* end = text + std::strlen(text);
                while (text < end)
                    Emit(handler, user, qEPlatformWindowEvent::Text, window, 0, 0, i32(NextCodePoint(text)), nullptr, count);
            }
            break;
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        {
            // A drop without a window goes to the focused window, else the first.
            qSPlatformWindow* window = e.drop.windowID ? FromId(e.drop.windowID) : GetPlatformFocusWindow();
            if (!window && !e.drop.windowID)
                window = gWindows.front();
            if (window && e.type == SDL_DROPFILE && e.drop.file)
                Emit(handler, user, qEPlatformWindowEvent::FileDropped, window, 0, 0, 0, e.drop.file, count);
            SDL_free(e.drop.file);
            break;
        }
        case SDL_JOYDEVICEADDED:
        case SDL_CONTROLLERDEVICEADDED:
            Emit(handler, user, qEPlatformWindowEvent::DeviceChanged, nullptr, 0, 0, 1, nullptr, count);
            break;
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEREMOVED:
            Emit(handler, user, qEPlatformWindowEvent::DeviceChanged, nullptr, 0, 0, 0, nullptr, count);
            break;
        default:
            break;
        }
        // A handler may have destroyed the last window.
        if (gWindows.empty())
            break;
    }
    return count;
}

bool PostPlatformWindowClose(qSPlatformWindow* window)
{
    if (!window)
        return false;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(window->m_pSdl);
    return SDL_PushEvent(&e) == 1;
}

bool PostPlatformWindowKey(qSPlatformWindow* window, i32 scancode, bool down, bool alt)
{
    if (!window || scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
        return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window->m_pSdl);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    return SDL_PushEvent(&e) == 1;
}

namespace
{
u32 ReadLe(const u8* at, u32 bytes)
{
    u32 value = 0;
    for (u32 i = 0; i < bytes; ++i)
        value |= u32(at[i]) << (8 * i);
    return value;
}
} // namespace

bool DecodeIcoRgba8(const u8* data, u64 size, std::vector<u8>& pixels, u32& width, u32& height)
{
    constexpr u64 kHeader = 6;
    constexpr u64 kEntry = 16;
    if (!data || size < kHeader || ReadLe(data, 2) != 0 || ReadLe(data + 2, 2) != 1)
        return false;
    const u32 count = ReadLe(data + 4, 2);
    if (count == 0 || kHeader + u64(count) * kEntry > size)
        return false;
    // The widest entry, the deeper one among equals.
    u32 best = 0;
    for (u32 i = 1; i < count; ++i)
    {
        const u8* entry = data + kHeader + u64(i) * kEntry;
        const u8* chosen = data + kHeader + u64(best) * kEntry;
        const u32 side = entry[0] ? entry[0] : 256;
        const u32 bestSide = chosen[0] ? chosen[0] : 256;
        if (side > bestSide || (side == bestSide && ReadLe(entry + 6, 2) > ReadLe(chosen + 6, 2)))
            best = i;
    }
    const u8* entry = data + kHeader + u64(best) * kEntry;
    const u64 length = ReadLe(entry + 8, 4);
    const u64 offset = ReadLe(entry + 12, 4);
    if (offset > size || length > size - offset || length < 8)
        return false;
    const u8* image = data + offset;
    static const u8 kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(image, kPngSignature, 8) == 0)
    {
        std::string error;
        return DecodePngRgba8(image, length, pixels, width, height, error, 1024);
    }
    // A bitmap without its file header, twice as high (colour rows, then the mask), bottom row first.
    if (length < 40)
        return false;
    const u32 headerSize = ReadLe(image, 4);
    const i32 dibWidth = i32(ReadLe(image + 4, 4));
    const i32 dibHeight = i32(ReadLe(image + 8, 4));
    const u32 bits = ReadLe(image + 14, 2);
    const u32 compression = ReadLe(image + 16, 4);
    if (headerSize < 40 || headerSize > length || bits != 32 || compression != 0 || dibWidth <= 0 || dibWidth > 1024 ||
        dibHeight <= 0 || dibHeight > 2048 || dibHeight % 2 != 0)
        return false;
    width = u32(dibWidth);
    height = u32(dibHeight / 2);
    const u64 rowBytes = u64(width) * 4;
    if (rowBytes * height > length - headerSize)
        return false;
    pixels.assign(size_t(rowBytes * height), 0);
    const u8* rows = image + headerSize;
    for (u32 y = 0; y < height; ++y)
    {
        const u8* from = rows + u64(height - 1 - y) * rowBytes;
        u8* to = pixels.data() + u64(y) * rowBytes;
        for (u32 x = 0; x < width; ++x)
        {
            to[4 * x + 0] = from[4 * x + 2];
            to[4 * x + 1] = from[4 * x + 1];
            to[4 * x + 2] = from[4 * x + 0];
            to[4 * x + 3] = from[4 * x + 3];
        }
    }
    return true;
}

bool SetPlatformWindowIconFile(qSPlatformWindow* window, const char* path, bool icoFile)
{
    if (!window || !path)
        return false;
    // Through the one file reader: a folder or a FIFO in the icon's place is refused at once.
    std::vector<u8> bytes;
    if (!ReadPlatformFileBytes(path, bytes))
    {
        gError = errno == kPlatformNotRegularError ? "not a regular file" : std::strerror(errno);
        return false;
    }
    SDL_Surface* icon = nullptr;
    std::vector<u8> pixels;
    if (icoFile)
    {
        u32 width = 0;
        u32 height = 0;
        if (!DecodeIcoRgba8(bytes.data(), bytes.size(), pixels, width, height))
        {
            gError = "not an icon file";
            return false;
        }
        icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), int(width), int(height), 32, int(width * 4),
                                                  SDL_PIXELFORMAT_RGBA32);
    }
    else
        icon = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!icon)
    {
        gError = SDL_GetError();
        return false;
    }
    SDL_SetWindowIcon(window->m_pSdl, icon);
    SDL_FreeSurface(icon);
    return true;
}
