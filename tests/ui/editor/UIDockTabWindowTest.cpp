/*
 * Drives dock windows, the dock registry and floating docks with hand-made mouse and drag events,
 * then reads back parents, counts, names and titles. The fixture makes a desktop the dock desktop
 * and hands out docks and tabs; floating docks get their windows from the test window manager,
 * which shows their title, size and raises. The registry is global, so tear-down empties what a
 * test put in it. Several results are read after UpdateDockState, which brings a dock in line with
 * its tabs.
 */
#include "ui/editor/UIDockTabWindow.h"
#include "ui/editor/DockWindowTestSupport.h"
#include "ui/editor/UiDockLayout.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UISplitterWindow.h"

#include "kernel/color/ColorConvert.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// Members are destroyed in reverse order, so the window manager takes down its remaining windows
// while the UI manager still exists. Keep manager declared before windows.
struct DockFixture : ::testing::Test
{
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    qCUIManager manager;
    CDockTestWindowMgr windows;
    qCUIDesktop* desktop = nullptr;
    qCUiDockManager& docks = *GetUiDockManager();

    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(1600, 1000);
        SetDockDesktop(desktop);
    }
    // The children go first, while the registry still has its kinds and its desktop. The desktop
    // pointer is cleared before the manager that made the desktop is destroyed.
    void TearDown() override
    {
        desktop->DeleteChildren();
        docks.ReleaseTabKinds();
        SetDockDesktop(nullptr);
    }

    // Without a parent the dock goes straight onto the desktop. Its width of 480 leaves room for
    // three headers of 160.
    qCUIDockTabWindow* Dock(const char* name, qCUIWindow* parent = nullptr)
    {
        auto* dock = new qCUIDockTabWindow();
        (parent ? parent : desktop)->AddChild(dock);
        dock->SetName(qCTString<>(name));
        dock->SetSize(480, 320);
        return dock;
    }
    static qCUIWindow* Tab(qCUIDockTabWindow* dock, const char* name)
    {
        auto* tab = new qCUIWindow();
        tab->SetName(qCTString<>(name));
        tab->m_sText = qCTString<>(name);
        dock->AddTab(tab);
        return tab;
    }
    // Leaves the window unnamed, so a name found on it later was given by the registered kind.
    static qCUIWindow* MakeToolThunk(void*) { return new qCUIWindow(); }
    // A press at y -10 lies in the header strip, the 20 units above the client area. Headers are
    // 160 apart, so x picks the tab: 5 falls on the first, 170 on the second (160 to 319).
    static qSUIMouseEvent Press(u32 button, i32 x)
    {
        qSUIMouseEvent event;
        event.m_iX = x;
        event.m_iY = -10;
        event.m_oState.m_aButtons[button].m_uPressed = 1;
        event.m_oState.m_aButtons[button].m_uHeld = 1;
        return event;
    }
};
} // namespace

TEST_F(DockFixture, DocksRegisterThemselvesAndTabsFillTheClientArea)
{
    const u32 before = docks.GetDocks().GetCount();
    qCUIDockTabWindow* dock = Dock("Left");
    EXPECT_EQ(docks.GetDocks().GetCount(), before + 1);
    EXPECT_EQ(docks.FindDock(qCTString<>("Left")), dock);
    EXPECT_EQ(dock->m_iMarginTop, 20);
    qCUIWindow* a = Tab(dock, "A");
    EXPECT_EQ(a->m_uAnchor, 15u);
    EXPECT_EQ(a->m_iWidth, 480);
    // The dock is 320 high and its top margin takes 20 for the headers, which leaves 300.
    EXPECT_EQ(a->m_iHeight, 300);
    qCUIWindow* b = Tab(dock, "B");
    // Adding a tab makes it the active one and hides the tab before it.
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(docks.FindDockOf(b), dock);
    EXPECT_EQ(qCUiDockManager::GetTabPath(dock, b), qCTString<>("Left/B/1"));
    dock->CloseAndDelete();
    EXPECT_EQ(docks.GetDocks().GetCount(), before);
}

TEST_F(DockFixture, ClosingTabsPicksTheNextVisibleOne)
{
    qCUIDockTabWindow* dock = Dock("Main");
    qCUIWindow* a = Tab(dock, "A");
    qCUIWindow* b = Tab(dock, "B");
    Tab(dock, "C");
    dock->ShowOnlyTab(b);
    qSUIMouseEvent middle = Press(qSUIMouseState::Middle, 170); // B's header
    dock->OnMouseEvent(middle);
    EXPECT_EQ(dock->GetTabCount(), 2u);
    EXPECT_EQ(dock->GetActiveTab()->m_sName, qCTString<>("C"));
    // With B gone C has moved from 320 to 160, so the same x hits it. No tab follows C, and the
    // choice falls back to A.
    qSUIMouseEvent last = Press(qSUIMouseState::Middle, 170); // C, now the last
    dock->OnMouseEvent(last);
    dock->UpdateDockState();
    EXPECT_EQ(dock->GetActiveTab(), a);
    // Left press activates; presses below the strip are the tab's own.
    Tab(dock, "D");
    // D became active on being added, so activating A by its header is a real change.
    qSUIMouseEvent left = Press(qSUIMouseState::Left, 5);
    dock->OnMouseEvent(left);
    EXPECT_EQ(dock->GetActiveTab(), a);
}

TEST_F(DockFixture, HomeDocksTakeTheirTabsBack)
{
    qCUIDockTabWindow* home = Dock("Home");
    qCUIDockTabWindow* other = Dock("Other");
    // OpenTab asks for the kind by "Tool"; the window it makes is called "ToolWnd" and goes to the
    // dock named "Home".
    docks.RegisterTabKind(qCTString<>("ToolWnd"), qCTString<>("Home"),
                          qCTDelegate<qCUIWindow*()>::FromFunction<&MakeToolThunk, void>(nullptr), qCTString<>("Tool"),
                          qCTString<>());
    qCUIWindow* tool = docks.OpenTab(qCTString<>("Tool"));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetParent(), home);
    EXPECT_EQ(tool->m_sName, qCTString<>("ToolWnd"));
    EXPECT_EQ(docks.OpenTab(qCTString<>("Tool")), tool); // activated, not made again
    EXPECT_EQ(docks.OpenTab(qCTString<>("Nothing")), nullptr);
    // Middle click at home does nothing; elsewhere the tab goes home.
    qSUIMouseEvent middle = Press(qSUIMouseState::Middle, 5);
    home->OnMouseEvent(middle);
    EXPECT_EQ(tool->GetParent(), home);
    home->RemoveChild(tool);
    other->AddTab(tool);
    other->OnMouseEvent(middle);
    EXPECT_EQ(tool->GetParent(), home);
}

// A floating dock fills an OS window of its own: 800 x 600, untitled at first, on a black UI root
// of its own; the title follows the active tab, activating a tab or the window raises it, and the
// window goes once the dock is empty.
TEST_F(DockFixture, UndockingFloatsAndAnEmptyFloatingDockGoes)
{
    qCUIDockTabWindow* dock = Dock("Main");
    qCUIWindow* a = Tab(dock, "A");
    // A right press on the header undocks the tab: A leaves this dock for a new one, which is then
    // found through the tab.
    qSUIMouseEvent right = Press(qSUIMouseState::Right, 5);
    dock->OnMouseEvent(right);
    qCUIDockTabWindow* floating = docks.FindDockOf(a);
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(floating, dock);
    EXPECT_TRUE(floating->IsFloating());
    EXPECT_TRUE(qCUiDockManager::IsFloatingDockName(floating->m_sName));
    ASSERT_EQ(windows.m_vWindows.size(), 1u);
    CDockTestWindow* window = windows.m_vWindows[0];
    EXPECT_EQ(floating->GetOSWindow(), window);
    EXPECT_EQ(window->m_uClientWidth, 800u);
    EXPECT_EQ(window->m_uClientHeight, 600u);
    EXPECT_EQ(window->GetName(), qCTString<>(""));
    qCUIDesktop* root = window->GetUiDesktop();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, desktop);
    EXPECT_EQ(floating->GetParent(), root);
    EXPECT_EQ(root->m_cBackground, (qCColor{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(floating->GetRect(), (qSUIRect{0, 0, 800, 600}));
    EXPECT_EQ(floating->m_uAnchor, 15u);

    floating->UpdateDockState();
    EXPECT_EQ(window->GetName(), qCTString<>("A"));
    qCUIWindow* b = Tab(floating, "B");
    floating->UpdateDockState();
    EXPECT_EQ(window->GetName(), qCTString<>("B"));

    // B is active at this point, so this both switches tabs and raises the window once.
    docks.ActivateTab(a);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_EQ(window->m_uRaised, 1u);
    window->Activate();
    EXPECT_EQ(window->m_uRaised, 2u);
    docks.ActivateTab(dock->GetTab(0)); // a docked dock has no window to raise
    EXPECT_EQ(window->m_uRaised, 2u);

    floating->CloseTab(a);
    floating->CloseTab(b);
    floating->UpdateDockState();
    EXPECT_TRUE(windows.m_vWindows.empty());
    // The root is queued rather than deleted on the spot, so the manager can still be asked about
    // it here.
    EXPECT_TRUE(manager.IsQueuedForDeletion(root));
}

TEST_F(DockFixture, FloatingNamesAreRandomVersionFourIds)
{
    std::set<std::string> names;
    for (int i = 0; i < 8; ++i)
    {
        const qCTString<> name = MakeFloatingDockName();
        // A four-character prefix and a 36-character UUID. The version digit follows 8 digits, a
        // dash, 4 digits and another dash, so it is at offset 14 of the id.
        ASSERT_EQ(name.GetLength(), 4u + 36u);
        EXPECT_EQ(name.CStr()[4 + 14], '4');
        names.insert(name.CStr());
    }
    EXPECT_EQ(names.size(), 8u);
}

TEST_F(DockFixture, EmptyDockCollapsesItsSizeablePaneOnce)
{
    auto* pane = new qCUISizeableWindow();
    desktop->AddChild(pane);
    pane->SetSize(200, 400);
    qCUIDockTabWindow* dock = Dock("Side", pane);
    dock->UpdateDockState();
    // The flag records that the dock itself collapsed the pane; it is cleared when a tab arrives
    // and the pane reopens.
    EXPECT_TRUE(dock->m_bCollapsedByDock);
    const bool collapsed = pane->IsCollapsed();
    EXPECT_TRUE(collapsed);
    dock->UpdateDockState(); // no toggling again
    EXPECT_EQ(pane->IsCollapsed(), collapsed);
    Tab(dock, "A");
    dock->UpdateDockState();
    EXPECT_FALSE(dock->m_bCollapsedByDock);
    EXPECT_FALSE(pane->IsCollapsed());
}

TEST_F(DockFixture, DragsMoveTabsBetweenDocksButNotOntoTheirOwn)
{
    qCUIDockTabWindow* a = Dock("A");
    qCUIDockTabWindow* b = Dock("B");
    qCUIWindow* tab = Tab(a, "T");
    // One data object carries the item from the dock that begins the drag to the docks offered the
    // drop, so the begin event must come first to fill it.
    qSUIDragData data;
    qSUIDragEvent begin;
    begin.m_pData = &data;
    begin.m_bBegin = true;
    begin.m_iY = -5;
    a->OnDragDrop(begin);
    ASSERT_TRUE(begin.m_bAccepted);
    ASSERT_EQ(data.m_vItems.GetCount(), 1u);
    qSUIDragEvent own;
    own.m_pData = &data;
    own.m_bReleased = true;
    a->OnDragDrop(own);
    EXPECT_FALSE(own.m_bAccepted);
    qSUIDragEvent drop;
    drop.m_pData = &data;
    drop.m_bReleased = true;
    b->OnDragDrop(drop);
    EXPECT_TRUE(drop.m_bAccepted);
    EXPECT_EQ(tab->GetParent(), b);
    EXPECT_TRUE(tab->IsVisible());
    // A pinned tab cannot be dragged.
    b->m_vPinned.Append(tab);
    // Fresh data, so the item left from the first drag plays no part.
    qSUIDragData none;
    qSUIDragEvent pinned;
    pinned.m_pData = &none;
    pinned.m_bBegin = true;
    pinned.m_iY = -5;
    b->OnDragDrop(pinned);
    EXPECT_FALSE(pinned.m_bAccepted);
}

TEST_F(DockFixture, AnyDraggedWindowButItsOwnTabsOrHoldersDropsOnADock)
{
    qCUIDockTabWindow* dock = Dock("D");
    Tab(dock, "A");
    auto* loose = desktop->AddWindow();
    // Inner sits inside tab B, so dropping B into it would make B its own descendant.
    qCUIDockTabWindow* inner = Dock("Inner", Tab(dock, "B"));
    const auto dropOn = [](qCUIDockTabWindow* target, void* object, const qIMetaClass* meta) {
        qSUIDragData data;
        data.m_vItems.Append(qSUIDragItem{object, meta});
        qSUIDragEvent drop;
        drop.m_pData = &data;
        drop.m_bReleased = true;
        target->OnDragDrop(drop);
        return drop.m_bAccepted;
    };
    // An entry of another class, or without one, is not a window.
    EXPECT_FALSE(dropOn(dock, loose, qCUiDockLayoutTab::GetStaticMetaClass()));
    EXPECT_FALSE(dropOn(dock, loose, nullptr));
    EXPECT_EQ(loose->GetParent(), desktop);
    // The tab holding the inner dock cannot go into it.
    EXPECT_FALSE(dropOn(inner, dock->GetTab(1), qCUIWindow::GetStaticMetaClass()));
    // A window that is no dock's tab becomes the dock's active tab.
    EXPECT_TRUE(dropOn(dock, loose, qCUIWindow::GetStaticMetaClass()));
    EXPECT_EQ(loose->GetParent(), dock);
    EXPECT_EQ(dock->GetTabCount(), 3u);
    dock->UpdateDockState();
    EXPECT_EQ(dock->GetActiveTab(), loose);
}

TEST_F(DockFixture, FindTabByPathCountsNamesWhateverTheirClass)
{
    qCUIDockTabWindow* dock = Dock("D");
    Tab(dock, "X");
    qCUIWindow* second = Tab(dock, "X");
    const qIMetaClass* window = qCUIWindow::GetStaticMetaClass();
    EXPECT_EQ(docks.FindTabByPath(window, qCTString<>("D/X/1")), second);
    // Empty segments are skipped, leaving D, X and 2; with two tabs named X the number runs past
    // the end and gives the last of them.
    EXPECT_EQ(docks.FindTabByPath(window, qCTString<>("/D//X/2/")), second); // the last match
    EXPECT_EQ(docks.FindTabByPath(window, qCTString<>("D/X")), nullptr);
    EXPECT_EQ(docks.FindTabByPath(window, qCTString<>("E/X/0")), nullptr);
    // A tab named X exists, but it is a plain window and not of the class asked for.
    EXPECT_EQ(docks.FindTabByPath(qCUIDockTabWindow::GetStaticMetaClass(), qCTString<>("D/X/0")), nullptr);
}

TEST_F(DockFixture, TabLetGoOverTheBareDesktopStaysInItsDock)
{
    auto* tool = desktop->AddWindow();
    // With no margins the tool's client area starts at the desktop's origin, so the header strip
    // lies at desktop y 0 to 19 and B's header at x 160 to 319.
    tool->SetMargins(0, 0, 0, 0);
    tool->SetSize(600, 300);
    qCUIDockTabWindow* dock = Dock("Main", tool);
    Tab(dock, "A");
    qCUIWindow* b = Tab(dock, "B");
    const auto frame = [&](i32 x, i32 y, u32 buttons) {
        manager.SendCursor(desktop, x, y, buttons);
        desktop->RunUpdates(0.016f);
    };
    frame(200, 10, 0);
    frame(200, 10, 1); // pressed on B's header
    // Moves in steps of 10 with the button held, from 210, 20 to 240, 50, so the drag gets under
    // way before the cursor leaves the tool window.
    for (i32 step = 1; step <= 4; ++step)
        frame(200 + step * 10, 10 + step * 10, 1);
    frame(900, 800, 1); // over the bare desktop
    frame(900, 800, 0);
    desktop->RunUpdates(0.016f);
    // Only a dock takes a dragged tab; undocking is the right button's.
    EXPECT_EQ(docks.FindDockOf(b), dock);
    EXPECT_EQ(dock->GetTabCount(), 2u);
    EXPECT_EQ(docks.GetDocks().GetCount(), 1u);
}

// Headers: the text box starts at the header's left edge and is 159 wide; the active tab's text is
// the important colour, the others the hidden one.
TEST_F(DockFixture, TabHeaderTextBoxesAndColours)
{
    qCFont font;
    MakeTestUiFont(font);
    desktop->SetFont(qCFontPtr(&font));
    qCUIDockTabWindow* dock = Dock("D");
    Tab(dock, "A");
    qCUIWindow* b = Tab(dock, "B");
    dock->ShowOnlyTab(b);
    DrawRecorder drawer;
    drawer.m_oOrigin = {0, 0};
    dock->DrawContent(drawer);
    // The font is local to the test while the desktop lives until tear-down, so the desktop must
    // let go of it first.
    desktop->SetFont(qCFontPtr());
    ASSERT_EQ(drawer.texts.size(), 2u);
    EXPECT_EQ(drawer.texts[0].box.m_iX, 0);
    // Headers are 160 apart and the box stops one short: 0 to 158, then 160 to 318.
    EXPECT_EQ(drawer.texts[0].box.m_iWidth, 159);
    EXPECT_EQ(drawer.texts[0].box.m_iHeight, 20);
    EXPECT_EQ(drawer.texts[1].box.m_iX, 160);
    EXPECT_EQ(drawer.texts[1].box.m_iWidth, 159);
    // Texts come in tab order: A is inactive and takes scheme colour 19, the active B takes 17.
    EXPECT_EQ(drawer.texts[0].colour, GetSchemeColor(19));
    EXPECT_EQ(drawer.texts[1].colour, GetSchemeColor(17));
}
