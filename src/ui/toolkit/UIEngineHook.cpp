#include "ui/toolkit/UIEngineHook.h"

#include "app/ColorSchemeSettings.h"
#include "app/Engine.h"
#include "app/EngineModule.h"
#include "app/MainWindow.h"
#include "kernel/system/StartHook.h"
#include "render/RenderModule.h"
#include "render/gl/GlRenderWindow.h"
#include "ui/toolkit/UIManager.h"

namespace
{
qCUIManager* g_pToolUiManager = nullptr;
qCUIDesktop* g_pToolUiDesktop = nullptr;
bool g_bToolUiStopped = false;

// The engine stops its modules before it unloads every resource: the manager lets its skin go
// there, while the resources are still alive.
class qCToolUiModule final : public qIEngineModule
{
public:
    const char* GetName() const override { return "Tool UI"; }
    void Stop() override
    {
        g_bToolUiStopped = true;
        if (g_pToolUiManager)
            g_pToolUiManager->Uninit();
    }
};
qCToolUiModule* g_pToolUiModule = nullptr;

qIEngine* FindEngine()
{
    return qIEngine::HasInstance() ? qIEngine::GetInstance() : nullptr;
}

// The engine may hand any desktop; ours are the manager's (the main window's and those of the
// further windows the tools open).
bool IsOurs(const qCUIDesktop* desktop)
{
    if (!g_pToolUiManager || !desktop)
        return false;
    for (u32 i = 0; i < g_pToolUiManager->GetDesktopCount(); ++i)
        if (g_pToolUiManager->GetDesktop(i) == desktop)
            return true;
    return false;
}

void SendCursorCall(qCUIDesktop* desktop, i32 x, i32 y, u32 buttons, u32 doubleClicks, i32 wheel)
{
    if (IsOurs(desktop))
        g_pToolUiManager->SendCursor(desktop, x, y, buttons, doubleClicks, wheel);
}

void SendCharacterCall(qCUIDesktop* desktop, u32 character)
{
    if (IsOurs(desktop))
        g_pToolUiManager->DispatchChar(nullptr, character, 0);
}

bool IsUiMouseTakenCall()
{
    return g_pToolUiManager && g_pToolUiManager->GetCapture();
}

void SendFileDropCall(qCUIDesktop* desktop, i32 x, i32 y, const qSDroppedFile& drop)
{
    if (!IsOurs(desktop))
        return;
    if (qCUIWindow* window = desktop->FindWindowAt(qSUIPoint{x, y}, false))
        window->OnFileDrop(drop);
}

// Queued key codes are presses already seen as transitions; the transitions carry the keys.
void SendKeyCodeCall(qCUIDesktop*, u32) {}

void SendKeyTransitionCall(qCUIDesktop* desktop, u32 key, bool pressed)
{
    if (IsOurs(desktop))
        g_pToolUiManager->DispatchKey(key, !pressed);
}

// The desktop's window captures the system mouse while a tool window holds the capture.
void SystemCapture(qCUIDesktop* desktop, bool capture)
{
    qIEngine* engine = FindEngine();
    qIRenderWindow* window = engine ? engine->GetMainWindow() : nullptr;
    if (window && window->GetUiDesktop() == desktop)
        window->GetNative().SetCapture(capture);
}

void InstallInputCalls(bool install)
{
    qSEngineInputCalls calls = GetEngineInputCalls();
    if (install)
    {
        calls.m_pSendUiCursor = &SendCursorCall;
        calls.m_pSendUiCharacter = &SendCharacterCall;
        calls.m_pSendUiKeyCode = &SendKeyCodeCall;
        calls.m_pSendUiKeyTransition = &SendKeyTransitionCall;
        calls.m_pIsUiMouseTaken = &IsUiMouseTakenCall;
        calls.m_pSendUiFileDrop = &SendFileDropCall;
    }
    else if (calls.m_pSendUiCursor == &SendCursorCall)
    {
        calls.m_pSendUiCursor = nullptr;
        calls.m_pSendUiCharacter = nullptr;
        calls.m_pSendUiKeyCode = nullptr;
        calls.m_pSendUiKeyTransition = nullptr;
        calls.m_pIsUiMouseTaken = nullptr;
        calls.m_pSendUiFileDrop = nullptr;
    }
    SetEngineInputCalls(&calls);
}

// Over the main window's picture, before the engine's overlay texts.
constexpr i32 kToolUiDrawOrder = -1;

// The main window's view runs the manager's frame; every window's view draws its own desktop.
void DrawToolUiStep(void*, qCRenderView& view)
{
    qIEngine* engine = FindEngine();
    if (!engine)
        return;
    for (qIRenderWindow* window : engine->GetWindows())
    {
        if (window->GetRenderView() != &view)
            continue;
        if (window == engine->GetMainWindow())
            UpdateToolUi(window, engine->GetTime().m_fElapsed);
        DrawToolUi(window);
        return;
    }
}

// The 3D picture under a tool UI desktop that an opaque window covers whole cannot be seen. A
// desktop not yet at the window's size (a resize this frame) covers nothing.
bool IsWindowViewCovered(const qIRenderWindow* window)
{
    if (!g_pToolUiManager || !g_pToolUiDesktop || !window || window->GetUiDesktop() != g_pToolUiDesktop)
        return false;
    if (g_pToolUiDesktop->GetRect().m_iWidth != i32(window->m_uClientWidth) ||
        g_pToolUiDesktop->GetRect().m_iHeight != i32(window->m_uClientHeight))
        return false;
    return g_pToolUiDesktop->IsCoveredOpaquely();
}

qCUIDesktop* CreateDesktopCall(qIEngine*)
{
    return CreateToolUiDesktop();
}

// Every window on the desktop but the manager's tooltip is closed and goes.
void ShutDesktopWindowsCall(qCUIDesktop* desktop)
{
    if (!IsOurs(desktop))
        return;
    qCTVector<qCUIWindow*> windows;
    for (qCUIWindow* child = desktop->GetFirstChild(); child; child = child->GetNext())
    {
        if (child != g_pToolUiManager->GetTooltipWindow())
            windows.Append(child);
    }
    for (qCUIWindow* window : windows)
        window->CloseAndDelete();
}

// The engine's teardown deletes the desktop once its main window is gone: the desktop goes now,
// with the windows still on it, while the modules have yet to exit.
void DeleteDesktopCall(qCUIDesktop* desktop)
{
    if (!IsOurs(desktop))
        return;
    if (qIEngine* engine = FindEngine(); engine && engine->GetUiDesktop() == desktop)
        engine->SetUiDesktop(nullptr);
    g_pToolUiManager->DestroyDesktop(desktop);
    g_pToolUiManager->FlushDeletions();
    g_pToolUiDesktop = nullptr;
}

void ResizeDesktopCall(qCUIDesktop* desktop, u32 width, u32 height)
{
    if (IsOurs(desktop))
        desktop->SetSize(i32(width), i32(height));
}

void InstallServiceCalls(bool install)
{
    qSEngineServiceCalls calls = GetEngineServiceCalls();
    if (install)
    {
        calls.m_pIsWindowViewCovered = &IsWindowViewCovered;
        calls.m_pCreateUiDesktop = &CreateDesktopCall;
        calls.m_pShutUiDesktopWindows = &ShutDesktopWindowsCall;
        calls.m_pDeleteUiDesktop = &DeleteDesktopCall;
        calls.m_pResizeUiDesktop = &ResizeDesktopCall;
    }
    else if (calls.m_pIsWindowViewCovered == &IsWindowViewCovered)
    {
        calls.m_pIsWindowViewCovered = nullptr;
        calls.m_pCreateUiDesktop = nullptr;
        calls.m_pShutUiDesktopWindows = nullptr;
        calls.m_pDeleteUiDesktop = nullptr;
        calls.m_pResizeUiDesktop = nullptr;
    }
    else
        return;
    SetEngineServiceCalls(&calls);
}

// Before the engine starts: the engine makes the desktop through the installed call.
void ToolUiHook(bool start)
{
    if (start)
        InstallToolUi();
    else
        StopToolUi();
}

qSInitHook gToolUiHook(&ToolUiHook, 700);
} // namespace

void InstallToolUi()
{
    qIEngine* engine = FindEngine();
    if (g_pToolUiManager || !engine || GetUIManager())
        return;
    g_pToolUiManager = new qCUIManager();
    g_pToolUiModule = new qCToolUiModule();
    g_bToolUiStopped = false;
    // The tool colours start as the default scheme.
    qCColorSchemeSettings().Apply();
    InstallInputCalls(true);
    InstallServiceCalls(true);
    qIRenderModule::AddStandingViewDrawStep(kToolUiDrawOrder, &DrawToolUiStep, nullptr);
    qCRenderViewportDesktop::SetDesktopRecorder(&RecordToolUiDesktop);
}

qCUIDesktop* CreateToolUiDesktop()
{
    qIEngine* engine = FindEngine();
    if (!g_pToolUiManager || g_pToolUiDesktop || !engine)
        return g_pToolUiDesktop;
    g_pToolUiDesktop = g_pToolUiManager->CreateDesktop(engine, "Desktop");
    g_pToolUiDesktop->m_dSystemCapture =
        qCTDelegate<void(bool)>::FromFunction<&SystemCapture>(g_pToolUiDesktop);
    engine->SetUiDesktop(g_pToolUiDesktop);
    return g_pToolUiDesktop;
}

void StartToolUi()
{
    InstallToolUi();
    CreateToolUiDesktop();
}

void StopToolUi()
{
    if (!g_pToolUiManager)
        return;
    qIRenderModule::RemoveStandingViewDrawStep(&DrawToolUiStep, nullptr);
    qCRenderViewportDesktop::SetDesktopRecorder(nullptr);
    InstallInputCalls(false);
    InstallServiceCalls(false);
    if (qIEngine* engine = FindEngine(); engine && g_pToolUiDesktop && engine->GetUiDesktop() == g_pToolUiDesktop)
        engine->SetUiDesktop(nullptr);
    delete g_pToolUiManager;
    g_pToolUiManager = nullptr;
    delete g_pToolUiModule;
    g_pToolUiModule = nullptr;
    g_pToolUiDesktop = nullptr;
}

qCUIManager* GetToolUiManager()
{
    return g_pToolUiManager;
}

qCUIDesktop* GetToolUiDesktop()
{
    return g_pToolUiDesktop;
}

void UpdateToolUi(qIRenderWindow* window, float frameTime)
{
    if (!g_pToolUiManager || !g_pToolUiDesktop || !window || window->GetUiDesktop() != g_pToolUiDesktop)
        return;
    const i32 width = i32(window->m_uClientWidth);
    const i32 height = i32(window->m_uClientHeight);
    if (g_pToolUiDesktop->GetRect().m_iWidth != width || g_pToolUiDesktop->GetRect().m_iHeight != height)
        g_pToolUiDesktop->SetSize(width, height);
    // The skin and the font are loaded once the render module runs (once: the module's stop
    // uninitialises for good).
    if (!g_pToolUiManager->IsInitialised() && !g_bToolUiStopped && qIRenderModule::HasInstance() &&
        qIRenderModule::GetInstance()->IsStarted())
        g_pToolUiManager->Init();
    g_pToolUiManager->Update(frameTime);
}

void DrawToolUi(qIRenderWindow* window)
{
    qCUIDesktop* desktop = window ? window->GetUiDesktop() : nullptr;
    if (!IsOurs(desktop) || !qIRenderModule::HasInstance() || !qIRenderModule::GetInstance()->IsStarted())
        return;
    qIRenderModule* module = qIRenderModule::GetInstance();
    const qCUInt2 size(window->m_uClientWidth, window->m_uClientHeight);
    // The main window's desktop follows its client size in UpdateToolUi; the others here.
    if (desktop != g_pToolUiDesktop && size.m_uX && size.m_uY &&
        (desktop->GetRect().m_iWidth != i32(size.m_uX) || desktop->GetRect().m_iHeight != i32(size.m_uY)))
        desktop->SetSize(i32(size.m_uX), i32(size.m_uY));
    module->Begin2d(size, nullptr);
    desktop->RenderRoot(nullptr, window, nullptr);
    module->End2d();
}

void RecordToolUiDesktop(qCUIDesktop* desktop, qCRenderCommandBuffer& buffer, const qCRenderTarget* target,
                         const qIRenderWindow* window, const qCUInt2&)
{
    if (desktop)
        desktop->RenderRoot(target, window, &buffer);
}
