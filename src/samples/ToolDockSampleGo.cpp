/*
 * Puts a command bar and a dock with three coloured tabs on the tool desktop and carries their
 * arrangement from one run to the next. OnGameStart registers the tab kinds and builds the
 * windows, but sizes and layout wait for OnDesktopUpdate, which places the windows, applies the
 * saved layout once, captures the current one and logs rectangles. OnGameStop writes the captured
 * layout to disk before TearDown removes the windows. m_pDesktop marks a successful start: it is
 * set only when both the desktop and the dock manager exist, and the stop and the teardown test
 * it.
 */
#include "samples/ToolDockSampleGo.h"

#include "app/Engine.h"
#include "app/MainWindow.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "platform/UserFolders.h"
#include "ui/editor/UIDockTabWindow.h"
#include "ui/editor/UiDockLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UIManager.h"

#include <string>

Q_META_CLASS_REGISTER(qCDockSampleTabWindow, qCUIWindow, MetaClassOption_NoCopy, &qCDockSampleTabWindow::_RegisterMembers)
Q_META_CLASS_REGISTER(qCToolDockSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCToolDockSampleGo::_RegisterMembers)

namespace
{
constexpr i32 kDockSampleBarHeight = 55;

// A tab goes by three strings: m_pKind is what OpenTab receives, m_pWindow is what FindTabWindow
// looks up, and m_pTitle becomes the tab's text.
struct SDockSampleTab
{
    const char* m_pKind;
    const char* m_pWindow;
    const char* m_pTitle;
};
// The index is shared with kDockSampleColours and TabFactory: entry 1 is Green here, green in the
// colour table and built by MakeTab<1>. Another tab needs an entry in each, and a larger
// kTabCount.
const SDockSampleTab kDockSampleTabs[qCToolDockSampleGo::kTabCount] = {
    {"DockSampleRed", "RedTab", "Red"},
    {"DockSampleGreen", "GreenTab", "Green"},
    {"DockSampleBlue", "BlueTab", "Blue"},
};
// Saturated and far from the scheme's greys, so that a screenshot tells them apart.
const qCColor kDockSampleColours[qCToolDockSampleGo::kTabCount] = {
    {0.85f, 0.15f, 0.15f, 1.0f}, {0.15f, 0.75f, 0.2f, 1.0f}, {0.15f, 0.25f, 0.9f, 1.0f}};

// The unused pointer is the null context that TabFactory binds; the tab's number comes from the
// template argument instead.
template <u32 N>
qCUIWindow* MakeTab(void*)
{
    auto* tab = new qCDockSampleTabWindow();
    tab->m_iColour = i32(N);
    tab->m_sText = qCTString<>(kDockSampleTabs[N].m_pTitle);
    return tab;
}
// FromFunction takes the function as a template argument, so a run-time n cannot select MakeTab<n>
// directly; the switch maps one to the other. The default case stands for tab 2, the last one.
qCTDelegate<qCUIWindow*()> TabFactory(u32 n)
{
    switch (n)
    {
    case 0: return qCTDelegate<qCUIWindow*()>::FromFunction<&MakeTab<0>, void>(nullptr);
    case 1: return qCTDelegate<qCUIWindow*()>::FromFunction<&MakeTab<1>, void>(nullptr);
    default: return qCTDelegate<qCUIWindow*()>::FromFunction<&MakeTab<2>, void>(nullptr);
    }
}

void LogDockRect(const char* what, const char* name, const qCUIWindow& window)
{
    const qSUIPoint at = window.GetPositionInRoot();
    qLogInfo("Tool sample: %s %s at %d,%d %dx%d", what, name, at.m_iX, at.m_iY, window.m_iWidth, window.m_iHeight);
}
} // namespace

void qCDockSampleTabWindow::DrawContent(qCUiDrawer& drawer)
{
    // An index outside the table falls back to the first colour, so a restored state of 7 or -1
    // draws red instead of reading past the array.
    const u32 index = m_iColour >= 0 && m_iColour < i32(qCToolDockSampleGo::kTabCount) ? u32(m_iColour) : 0;
    drawer.UiFillRect({drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth, m_iHeight},
                      qUiFaded(kDockSampleColours[index], GetGlobalAlpha()));
}

bool qCDockSampleTabWindow::SerializeTabState(qISerializer& s)
{
    return s.SerializeInt(m_iColour, "Colour");
}

void qCDockSampleTabWindow::_RegisterMembers(qIMetaClass* meta)
{
    // The adapter makes the tab's state reachable through qISaveRestoreAccess; the colour index is
    // all that SerializeTabState handles.
    AttachAdapter<qISaveRestoreAccess, qCTTabStateAccess<qCDockSampleTabWindow>>(static_cast<qCMetaClass*>(meta));
}

void qCToolDockSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Tool dock sample"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}

qCToolDockSampleGo::~qCToolDockSampleGo()
{
    TearDown();
}

// Creates the folder on the way, so a save can follow at once. Both failures give an empty path,
// which the callers test before touching the disk.
qCTString<> qCToolDockSampleGo::GetLayoutPath()
{
    std::string folder;
    if (!GetPlatformConfigHome(folder))
        return qCTString<>();
    folder += "/qProject";
    if (!CreatePlatformUserFolder(folder))
        return qCTString<>();
    return FromPosixPath((folder + "/DockLayout.ot").c_str());
}

void qCToolDockSampleGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // Drops whatever an earlier start left, so that a repeated start does not connect the update
    // twice or leave a second tool window.
    TearDown();
    qCUIDesktop* desktop = GetToolUiDesktop();
    qCUiDockManager* docks = GetUiDockManager();
    if (!desktop || !docks)
    {
        qLogWarn("Tool sample: the program has no tool desktop, nothing is docked");
        return;
    }
    // From here on TearDown has something to undo; the early return above leaves m_pDesktop null.
    m_pDesktop = desktop;
    SetDockDesktop(desktop);
    // "SampleDock" is also the name given to m_pDock below; the kinds are registered before that
    // dock exists, and before any layout or OpenTab call asks for them.
    for (u32 n = 0; n < kTabCount; ++n)
        docks->RegisterTabKind(qCTString<>(kDockSampleTabs[n].m_pWindow), qCTString<>("SampleDock"),
                               TabFactory(n),
                               qCTString<>(kDockSampleTabs[n].m_pKind), qCTString<>());

    m_pTool = desktop->AddWindow();
    m_pTool->SetName("DockSampleTool");
    m_pTool->SetMargins(0, 0, 0, 0);
    qCUiSlotCommand* gather = m_oBar.AddSlotCommand(qCTString<>("Gather"), qCTString<>("Dock"), qCTString<>());
    gather->m_dRun = qCTDelegate<void(qCUiSlotCommand&)>::FromFunction<&OnGather>(this);
    m_oBar.AddSlotCommand(qCTString<>("Float"), qCTString<>("Dock"), qCTString<>());
    m_oBar.AddSlotCommand(qCTString<>("Pin"), qCTString<>("Tabs"), qCTString<>());

    m_pDock = new qCUIDockTabWindow();
    m_pDock->SetName("SampleDock");
    m_pTool->AddChild(m_pDock);

    // Only marks the layout as due: the first OnDesktopUpdate applies it after Place has given the
    // dock its size.
    m_bLayoutPending = true;
    m_bLayoutSeen = false;
    desktop->m_vUpdates.ConnectFunction<&OnDesktopUpdate>(this);
    // No desktop has a width of -1, so the first Place always runs through.
    m_iPlacedWidth = m_iPlacedHeight = -1;
    m_uFrames = 0;
    m_bLogged = false;
}

void qCToolDockSampleGo::ApplySavedLayout()
{
    // At the first desktop update, once the main window and its desktop are up.
    m_bLayoutPending = false;
    qCUiDockManager* docks = GetUiDockManager();
    bool applied = false;
    const qCTString<> path = GetLayoutPath();
    // A missing file is the normal first run and leads quietly to the default tabs; a file that
    // fails to load is reported and ends in the same default.
    if (!path.IsEmpty() && FileExists(path))
    {
        qCUiDockLayout layout;
        if (!LoadObjectFromFile(&layout, path, false))
            qLogError("Tool sample: the dock layout %s is damaged; the default arrangement is used", path.CStr());
        else
        {
            ApplyLayout(layout, *docks);
            applied = true;
        }
    }
    if (!applied)
        for (const SDockSampleTab& tab : kDockSampleTabs)
            docks->OpenTab(qCTString<>(tab.m_pKind));
    qLogInfo("Tool sample: dock layout %s", applied ? "applied" : "default");
}

void qCToolDockSampleGo::OnGameStop()
{
    if (m_pDesktop && GetUiDockManager())
    {
        // Without an update since the start, m_oLastLayout holds nothing of this run, so the
        // arrangement is taken now, while the docks still exist.
        if (!m_bLayoutSeen)
            CaptureLayout(m_oLastLayout, *GetUiDockManager());
        // An empty path counts as a failed save and is logged as one.
        const qCTString<> path = GetLayoutPath();
        if (path.IsEmpty() || !SaveObjectToFile(&m_oLastLayout, path, false))
            qLogError("Tool sample: the dock layout could not be saved to %s", path.CStr());
        else
            qLogInfo("Tool sample: dock layout saved (%u docks)", m_oLastLayout.m_vDocks.GetCount());
    }
    TearDown();
    qIImmaterialGo::OnGameStop();
}

// Undoes OnGameStart in an order that matters: the update is disconnected first, the windows go
// next, then the tab kinds. A second call finds the pointers null and merely clears the bar again.
void qCToolDockSampleGo::TearDown()
{
    if (m_pDesktop)
        m_pDesktop->m_vUpdates.Remove(qCTDelegate<void(f32)>::FromFunction<&OnDesktopUpdate>(this));
    m_oBar.Clear();
    // Floating docks have windows of their own: those go, and the docks with them.
    if (qCUiDockManager* docks = GetUiDockManager(); docks && m_pDesktop && qIRenderWindowMgr::GetInstance())
    {
        // The windows are collected first because destroying one also removes its dock, which
        // would change the list being walked.
        qCTVector<qIRenderWindow*> windows;
        for (const qCUIDockTabWindow* dock : docks->GetDocks())
            if (dock->GetOSWindow())
                windows.Append(dock->GetOSWindow());
        for (qIRenderWindow* window : windows)
            qIRenderWindowMgr::GetInstance()->DestroyWindow(window);
    }
    if (m_pTool)
        m_pTool->CloseAndDelete();
    m_pTool = nullptr;
    // The dock is a child of the tool window, so it is not closed separately; only the pointer is
    // dropped.
    m_pDock = nullptr;
    if (qCUiDockManager* docks = GetUiDockManager(); docks && m_pDesktop)
        docks->ReleaseTabKinds();
    if (m_pDesktop)
        SetDockDesktop(nullptr);
    // Cleared last, since the steps above use it to tell whether there is anything to release.
    m_pDesktop = nullptr;
}

void qCToolDockSampleGo::Place()
{
    const i32 width = m_pDesktop->m_iWidth;
    const i32 height = m_pDesktop->m_iHeight;
    // Runs on each update but does its work only when the desktop's size has changed.
    if (width == m_iPlacedWidth && height == m_iPlacedHeight)
        return;
    m_iPlacedWidth = width;
    m_iPlacedHeight = height;
    // The tool covers the upper part; the desktop shows below it.
    const i32 toolHeight = height * 2 / 3;
    // For a desktop of 1200x900 the tool is 1200x600 and the dock below the bar 1200x545, which
    // leaves the lower 300 rows of the desktop free.
    m_pTool->SetPosition(0, 0);
    m_pTool->SetSize(width, toolHeight);
    // The bar's window is made at the first placement, when the tool has its size; later calls
    // only stretch it.
    if (!m_oBar.m_pBarWindow)
        m_oBar.CreateWindow(m_pTool);
    m_oBar.m_pBarWindow->FillParentWidth();
    m_pDock->SetPosition(0, kDockSampleBarHeight);
    m_pDock->SetSize(width, toolHeight - kDockSampleBarHeight);
    // The rectangles logged earlier no longer hold, so OnDesktopUpdate is asked to log them again.
    m_bLogged = false;
    qLogInfo("Tool sample: placed for %dx%d", width, height);
}

void qCToolDockSampleGo::LogPlaces()
{
    LogDockRect("dock", "SampleDock", *m_pDock);
    for (const qCUICommandCategory* category : m_oBar.m_vCategories)
        for (const qIUiCommand* command : category->m_vCommands)
            if (const qCUIWindow* button = m_oBar.FindButton(command))
                LogDockRect("command button", command->GetName().CStr(), *button);
    // Tab headers are not windows with a rectangle to ask for; their places are worked out from
    // the dock's corner. Header 2 starts two kHeaderWidth to the right of it.
    const qSUIPoint at = m_pDock->GetPositionInRoot();
    for (u32 i = 0; i < m_pDock->GetTabCount(); ++i)
    {
        const qCUIWindow* tab = m_pDock->GetTab(i);
        qLogInfo("Tool sample: tab %s header at %d,%d %dx%d", tab->m_sName.CStr(),
                 at.m_iX + i32(i) * qCUIDockTabWindow::kHeaderWidth, at.m_iY, qCUIDockTabWindow::kHeaderWidth,
                 qCUIDockTabWindow::kStripHeight);
    }
    if (const qCUiDockManager* docks = GetUiDockManager())
        for (const qCUIDockTabWindow* dock : docks->GetDocks())
            if (const qIRenderWindow* window = dock->GetOSWindow())
            {
                // The window's place on the screen and its client size.
                const qCUIWindow* tab = dock->GetActiveTab();
                const qCInt2 at = window->GetPosition();
                qLogInfo("Tool sample: floating dock %s at %d,%d %ux%u titled \"%s\"", tab ? tab->m_sName.CStr() : "-",
                         at.m_iX, at.m_iY, window->m_uClientWidth, window->m_uClientHeight, window->GetName().CStr());
            }
}

void qCToolDockSampleGo::LogTooltip()
{
    const qCUIManager* manager = GetUIManager();
    const qCUIWindow* owner = manager ? manager->GetTooltipOwner() : nullptr;
    // Logs only when the owner changes to another window. A hidden tooltip stores null, so the
    // same window is logged again when its tooltip returns.
    if (owner != m_pTooltipOwner && owner)
        qLogInfo("Tool sample: tooltip of %s shown", owner->m_sName.CStr());
    m_pTooltipOwner = owner;
}

// The order counts: Place sizes the dock before the layout is applied, and the capture follows the
// layout so that it records the applied arrangement and not the bare dock.
void qCToolDockSampleGo::OnDesktopUpdate(qCToolDockSampleGo* self, f32)
{
    self->Place();
    self->LogTooltip();
    if (self->m_bLayoutPending)
        self->ApplySavedLayout();
    if (qCUiDockManager* docks = GetUiDockManager())
    {
        CaptureLayout(self->m_oLastLayout, *docks);
        self->m_bLayoutSeen = true;
    }
    u32 floating = 0;
    if (const qCUiDockManager* docks = GetUiDockManager())
        for (const qCUIDockTabWindow* dock : docks->GetDocks())
            floating += dock->GetOSWindow() ? 1 : 0;
    // Undocking a tab takes the count from 0 to 1 and restarts the frame count. This update is
    // then the first, and the places are logged at the fourth, when the counter passes 3.
    if (floating != self->m_uFloating)
    {
        self->m_uFloating = floating;
        self->m_bLogged = false;
        self->m_uFrames = 0;
    }
    // Once the first frames have drawn (docks settle their visible tab while drawing).
    if (!self->m_bLogged && ++self->m_uFrames > 3)
    {
        self->m_bLogged = true;
        self->LogPlaces();
    }
}

void qCToolDockSampleGo::OnGather(qCToolDockSampleGo* self, qCUiSlotCommand&)
{
    qCUiDockManager* docks = GetUiDockManager();
    if (!docks || !self->m_pDock)
        return;
    // Tabs are looked up by window name, wherever they are docked; one that is not open gives null
    // and is skipped.
    for (const SDockSampleTab& tab : kDockSampleTabs)
        if (qCUIWindow* window = docks->FindTabWindow(qCTString<>(tab.m_pWindow)))
            docks->CloseTabOfManager(window);
    qLogInfo("Tool sample: tabs gathered");
}
