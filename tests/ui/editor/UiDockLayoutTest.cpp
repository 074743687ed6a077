/*
 * Tests saving and restoring dock layouts: CaptureLayout turns the registered docks into records,
 * these go through a file or are written by hand, and ApplyLayout builds the docks back from them.
 * A test window class holds one number, saved as its tab state through one adapter, while a second
 * adapter refuses to let it close at 99. The fixture registers that class as a tab kind and starts
 * each test with a dock named Main. Further tests cover registered class identities and tabs that
 * veto closing.
 */
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "serialisation/MemoryStream.h"
#include "ui/editor/UIDockTabWindow.h"
#include "ui/editor/UiDockLayout.h"
#include "ui/editor/DockWindowTestSupport.h"
#include "ui/toolkit/UIManager.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Refuses to let a window of value 99 close.
template <class W>
class CRefuseNinetyNine : public qIConfirmDestroyAccess
{
public:
    // The cast is unchecked, so this adapter must be attached to the meta class of W and not to an
    // unrelated one.
    bool ConfirmDestroy(const qCSubject& subject) override
    {
        return static_cast<W*>(subject.GetValueObject())->m_iValue != 99;
    }
};

// A tool window whose state is one number.
class qCTestStateWindow : public qCUIWindow
{
    Q_META_CLASS(qCTestStateWindow, 0x7E5D0C01u)

public:
    // The one routine serves saving and loading; the key "Value" is what the capture test looks
    // for in the saved text.
    bool SerializeTabState(qISerializer& s) { return s.SerializeInt(m_iValue, "Value"); }
    // Passed to the class registration below. Without the first adapter a tab is saved with an
    // empty state, as the plain tabs are; without the second nothing here would stop it from
    // closing at 99.
    static void _RegisterMembers(qIMetaClass* meta)
    {
        AttachAdapter<qISaveRestoreAccess, qCTTabStateAccess<qCTestStateWindow>>(static_cast<qCMetaClass*>(meta));
        AttachAdapter<qIConfirmDestroyAccess, CRefuseNinetyNine<qCTestStateWindow>>(static_cast<qCMetaClass*>(meta));
    }
    i32 m_iValue = 0;
};
Q_META_CLASS_REGISTER(qCTestStateWindow, qCUIWindow, MetaClassOption_NoCopy, &qCTestStateWindow::_RegisterMembers)

namespace
{
struct LayoutFixture : ::testing::Test
{
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    qCUIManager manager;
    CDockTestWindowMgr windows;
    qCUIDesktop* desktop = nullptr;
    qCUiDockManager& docks = *GetUiDockManager();
    qCUIDockTabWindow* main = nullptr;

    static qCUIWindow* MakeStateWindow(void*)
    {
        auto* window = new qCTestStateWindow();
        window->m_sText = qCTString<>("State");
        return window;
    }

    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(1600, 1000);
        SetDockDesktop(desktop);
        // Registered anew for each test, because TearDown releases the kinds.
        docks.RegisterTabKind(qCTString<>("StateWnd"), qCTString<>(),
                              qCTDelegate<qCUIWindow*()>::FromFunction<&MakeStateWindow, void>(nullptr),
                              qCTString<>("StateKind"), qCTString<>());
        main = new qCUIDockTabWindow();
        desktop->AddChild(main);
        main->SetName(qCTString<>("Main"));
        main->SetSize(600, 400);
    }
    void TearDown() override
    {
        desktop->DeleteChildren();
        docks.ReleaseTabKinds();
        SetDockDesktop(nullptr);
    }

    // The window comes from the kind's maker, MakeStateWindow, which is what makes the static cast
    // valid.
    qCTestStateWindow* AddStateTab(qCUIDockTabWindow* dock, i32 value)
    {
        auto* window = static_cast<qCTestStateWindow*>(docks.CreateTabWindow(docks.FindTabKind(qCTString<>("StateKind"))));
        window->SetName(qCTString<>("StateWnd"));
        window->m_iValue = value;
        dock->AddTab(window);
        return window;
    }
    // A window with no kind and no adapters of its own: a layout records it by name, and applying
    // one can move it but has no maker to create it from.
    qCUIWindow* AddPlainTab(qCUIDockTabWindow* dock, const char* name)
    {
        auto* window = new qCUIWindow();
        window->SetName(qCTString<>(name));
        dock->AddTab(window);
        return window;
    }
    std::string TempPath(const char* name) const { return ::testing::TempDir() + name; }
};

// Binary mode keeps line ends as they are in the file, so text written back by the version test
// differs just where it was edited. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST_F(LayoutFixture, CaptureRecordsDocksTabsFramesAndStates)
{
    AddStateTab(main, 7);
    AddPlainTab(main, "Plain");
    qCUIDockTabWindow* floating = docks.CreateFloatingDock({300, 200});
    // On a second monitor, right of a 1920-wide first one.
    floating->GetOSWindow()->SetPosition(qCInt2(2000, 100));
    AddPlainTab(floating, "Loose");

    qCUiDockLayout layout;
    CaptureLayout(layout, docks);
    ASSERT_EQ(layout.m_vDocks.GetCount(), docks.GetDocks().GetCount());
    const qCUiDockLayoutDock* saved = nullptr;
    const qCUiDockLayoutDock* savedFloating = nullptr;
    // Records are matched by name, so the order in which docks are captured does not matter. A
    // pointer stays null if its name is missing, which the assertion below catches before use.
    for (const qCUiDockLayoutDock& dock : layout.m_vDocks)
    {
        if (dock.m_sName == qCTString<>("Main"))
            saved = &dock;
        if (dock.m_sName == floating->m_sName)
            savedFloating = &dock;
    }
    ASSERT_TRUE(saved && savedFloating);
    EXPECT_FALSE(saved->m_bFloating);
    // A docked dock leaves the rectangle at its default.
    EXPECT_EQ(saved->m_rRect, qCIntRect());
    ASSERT_EQ(saved->m_vTabs.GetCount(), 2u);
    EXPECT_EQ(saved->m_vTabs[0].m_sKindName, qCTString<>("StateKind"));
    EXPECT_EQ(saved->m_vTabs[0].m_sWindowName, qCTString<>("StateWnd"));
    const std::string state(saved->m_vTabs[0].m_sState.CStr());
    EXPECT_NE(state.find("Value"), std::string::npos);
    EXPECT_TRUE(saved->m_vTabs[1].m_sKindName.IsEmpty());
    EXPECT_TRUE(saved->m_vTabs[1].m_sState.IsEmpty()); // no save-restore access
    EXPECT_TRUE(savedFloating->m_bFloating);
    // Position comes from the OS window and size from its client area: 2000, 100 as set above and
    // 300 x 200 as created.
    EXPECT_EQ(savedFloating->m_rRect, qCIntRect(2000, 100, 300, 200));
}

TEST_F(LayoutFixture, RoundTripsInTextAndBinary)
{
    AddStateTab(main, 7);
    AddPlainTab(main, "Plain");
    qCUiDockLayout layout;
    CaptureLayout(layout, docks);
    for (const bool binary : {false, true})
    {
        const std::string path = TempPath(binary ? "layout.ob" : "layout.ot");
        ASSERT_TRUE(SaveObjectToFile(&layout, qCTString<>(path.c_str()), binary));
        qCUiDockLayout loaded;
        ASSERT_TRUE(LoadObjectFromFile(&loaded, qCTString<>(path.c_str()), binary)) << binary;
        // Counts are asserted before indexing, so a short result ends the test instead of reading
        // past the end.
        ASSERT_EQ(loaded.m_vDocks.GetCount(), layout.m_vDocks.GetCount());
        for (u32 d = 0; d < layout.m_vDocks.GetCount(); ++d)
        {
            const qCUiDockLayoutDock& a = layout.m_vDocks[d];
            const qCUiDockLayoutDock& b = loaded.m_vDocks[d];
            EXPECT_EQ(a.m_sName, b.m_sName);
            EXPECT_EQ(a.m_bFloating, b.m_bFloating);
            EXPECT_EQ(a.m_rRect, b.m_rRect);
            ASSERT_EQ(a.m_vTabs.GetCount(), b.m_vTabs.GetCount());
            for (u32 t = 0; t < a.m_vTabs.GetCount(); ++t)
            {
                EXPECT_EQ(a.m_vTabs[t].m_sKindName, b.m_vTabs[t].m_sKindName);
                EXPECT_EQ(a.m_vTabs[t].m_sWindowName, b.m_vTabs[t].m_sWindowName);
                // The state is itself an object's text stored inside the layout, so it has to come
                // back with every character intact.
                EXPECT_EQ(a.m_vTabs[t].m_sState, b.m_vTabs[t].m_sState);
            }
        }
        std::remove(path.c_str());
    }
}

TEST_F(LayoutFixture, ApplyRebuildsKindsMovesNamedTabsAndRestoresStates)
{
    AddStateTab(main, 7);
    qCUIWindow* plain = AddPlainTab(main, "Plain");
    qCUiDockLayout layout;
    CaptureLayout(layout, docks);
    // The kind's tab goes; the plain tab wanders to another dock.
    main->GetFirstChild()->CloseAndDelete();
    auto* elsewhere = new qCUIDockTabWindow();
    desktop->AddChild(elsewhere);
    elsewhere->SetName(qCTString<>("Elsewhere"));
    // RemoveChild detaches the window without deleting it, so the other dock can take it.
    main->RemoveChild(plain);
    elsewhere->AddTab(plain);

    ApplyLayout(layout, docks);
    ASSERT_EQ(main->GetTabCount(), 2u);
    // The original tab was closed, so this one was made anew by MakeStateWindow, which leaves the
    // value at 0. The 7 therefore shows that the saved state was applied afterwards.
    auto* restored = dynamic_cast<qCTestStateWindow*>(main->GetTab(0));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->m_iValue, 7);
    EXPECT_EQ(main->GetTab(1), plain); // moved, not duplicated
    EXPECT_EQ(elsewhere->GetTabCount(), 0u);
}

// Missing docks come back in OS windows; a saved rectangle is applied only when it lies on one of
// the connected monitors (here two side by side).
TEST_F(LayoutFixture, MissingDocksComeBackFloatingOnlyOnAMonitor)
{
    windows.SetMonitors({qCIntRect(0, 0, 1920, 1080), qCIntRect(1920, 0, 1920, 1080)});
    qCUiDockLayout layout;
    // Neither record is marked floating; each still gets an OS window, because no dock of its name
    // exists. Each record is filled in before the next AppendDefault, so no pointer is used after
    // the vector has grown.
    qCUiDockLayoutDock* gone = layout.m_vDocks.AppendDefault();
    gone->m_sName = qCTString<>("Gone");
    // Spans x 2000 to 2400 and y 100 to 400, inside the second monitor's 1920 to 3840 and 0 to
    // 1080.
    gone->m_rRect = qCIntRect(2000, 100, 400, 300); // on the second monitor
    qCUiDockLayoutDock* straddling = layout.m_vDocks.AppendDefault();
    straddling->m_sName = qCTString<>("FLT~far");
    // Spans x 1800 to 2200, across the border at 1920, so neither monitor holds all of it.
    // Position and size are then both dropped, and the window keeps the 800 x 600 of a new
    // floating dock.
    straddling->m_rRect = qCIntRect(1800, 100, 400, 300); // one corner on each
    ApplyLayout(layout, docks);
    const qCUIDockTabWindow* back = docks.FindDock(qCTString<>("Gone"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetOSWindow(), nullptr);
    EXPECT_EQ(back->GetOSWindow()->GetPosition(), qCInt2(2000, 100));
    EXPECT_EQ(back->GetOSWindow()->m_uClientWidth, 400u);
    EXPECT_EQ(back->GetOSWindow()->m_uClientHeight, 300u);
    const qCUIDockTabWindow* far = docks.FindDock(qCTString<>("FLT~far"));
    ASSERT_NE(far, nullptr);
    ASSERT_NE(far->GetOSWindow(), nullptr);
    EXPECT_EQ(far->GetOSWindow()->GetPosition(), qCInt2(0, 0)); // where the window manager put it
    EXPECT_EQ(far->GetOSWindow()->m_uClientWidth, 800u);
    EXPECT_EQ(far->GetOSWindow()->m_uClientHeight, 600u);

    qCTVector<qCIntRect> monitors;
    monitors.Append(qCIntRect(0, 0, 100, 100));
    monitors.Append(qCIntRect(100, 0, 100, 100));
    // 10 to 60 lies within the first monitor's 0 to 100; the second rectangle runs from 50 to 150
    // and crosses at 100.
    EXPECT_TRUE(FitsInMonitor(qCIntRect(10, 10, 50, 50), monitors));
    EXPECT_FALSE(FitsInMonitor(qCIntRect(50, 10, 100, 50), monitors)); // one corner on each
}

TEST_F(LayoutFixture, DamagedStatesAreIgnoredAndLargeLayoutsApplied)
{
    // Must exist before ApplyLayout runs, to catch the message checked below.
    CLogCapture log;
    qCUiDockLayout layout;
    qCUiDockLayoutDock* dock = layout.m_vDocks.AppendDefault();
    dock->m_sName = qCTString<>("Main");
    qCUiDockLayoutTab* tab = dock->m_vTabs.AppendDefault();
    tab->m_sKindName = qCTString<>("StateKind");
    tab->m_sWindowName = qCTString<>("StateWnd");
    tab->m_sState = qCTString<>("not an object text");
    ApplyLayout(layout, docks);
    auto* window = dynamic_cast<qCTestStateWindow*>(main->GetTab(0));
    ASSERT_NE(window, nullptr);
    // The tab is still made from its kind; the unreadable state is skipped, so the value stays at
    // its initial 0.
    EXPECT_EQ(window->m_iValue, 0);
    EXPECT_TRUE(log.Contains({"StateWnd", "keeps its defaults"}));

    // No count is too large: a dock of 300 tabs of one kind comes back with all of them.
    qCUiDockLayout big;
    qCUiDockLayoutDock* many = big.m_vDocks.AppendDefault();
    many->m_sName = qCTString<>("FLT~Many");
    // Default records that get a kind and nothing else: a tab can be made without a saved window
    // name or state.
    many->m_vTabs.Resize(300);
    for (qCUiDockLayoutTab& each : many->m_vTabs)
        each.m_sKindName = qCTString<>("StateKind");
    ApplyLayout(big, docks);
    qCUIDockTabWindow* made = docks.FindDock(qCTString<>("FLT~Many"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTabCount(), 300u);
}

TEST_F(LayoutFixture, VersionOneZeroFilesHaveNoState)
{
    AddStateTab(main, 7);
    qCUiDockLayout layout;
    CaptureLayout(layout, docks);
    const std::string path = TempPath("layout10.ot");
    ASSERT_TRUE(SaveObjectToFile(&layout, qCTString<>(path.c_str()), false));
    std::string text = ReadAll(path);
    // The class table's record of the tab class, made 1.0 (its state line stays as extra text).
    const size_t at = text.find("qCUiDockLayoutTab");
    ASSERT_NE(at, std::string::npos);
    // The first 1.1 after the class name is taken as that class's version. The new one has the
    // same length, so the rest of the text does not shift.
    const size_t version = text.find("1.1", at);
    ASSERT_NE(version, std::string::npos);
    text.replace(version, 3, "1.0");
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before it is loaded.
    std::ofstream(path, std::ios::binary) << text;
    qCUiDockLayout loaded;
    LoadObjectFromFile(&loaded, qCTString<>(path.c_str()), false);
    ASSERT_FALSE(loaded.m_vDocks.IsEmpty());
    ASSERT_FALSE(loaded.m_vDocks[0].m_vTabs.IsEmpty());
    // The state is still in the file; it is not read because the record now says 1.0, a version
    // without that member.
    EXPECT_TRUE(loaded.m_vDocks[0].m_vTabs[0].m_sState.IsEmpty());
    EXPECT_EQ(loaded.m_vDocks[0].m_vTabs[0].m_sKindName, qCTString<>("StateKind"));
    std::remove(path.c_str());
}

TEST(DockLayoutRegistration, RecordsAndCommandClassesCarryTheirIdentities)
{
    EnsureMetaStarted();
    // Looked up by name, each class must have the id, abstractness and minor version given here.
    // The tab record stands at minor 1, which the 1.0 test above relies on when it searches for
    // 1.1; raising it means changing that search too.
    const struct
    {
        const char* name;
        u32 typeId;
        bool abstract;
        u16 minor;
    } classes[] = {
        {"qCUiDockLayoutTab", 0x5ADB961, false, 1},
        {"qCUiDockLayoutDock", 0x5ADB962, false, 0},
        {"qCUiDockLayout", 0x5ADB963, false, 0},
        {"qIUiCommand", 0x14D108D, true, 0},
        {"qCUICommandBar", 0x1A6B009, false, 0},
    };
    for (const auto& c : classes)
    {
        const qIMetaClass* meta = FindMetaClassByName(c.name, false);
        ASSERT_NE(meta, nullptr) << c.name;
        EXPECT_EQ(meta->GetTypeId(), c.typeId) << c.name;
        EXPECT_EQ(meta->IsAbstract(), c.abstract) << c.name;
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, c.minor) << c.name;
    }
    // The registry lives from start-up on and empties its kinds at the stop hook.
    ASSERT_NE(GetUiDockManager(), nullptr);
}

TEST_F(LayoutFixture, TabsThatRefuseToCloseStay)
{
    // 99 is the value CRefuseNinetyNine turns down, and one such tab is enough to make CanCloseAll
    // false.
    qCTestStateWindow* keep = AddStateTab(main, 99);
    EXPECT_FALSE(docks.CanCloseAll());
    qSUIMouseEvent middle;
    middle.m_iX = 5;
    middle.m_iY = -10;
    middle.m_oState.m_aButtons[qSUIMouseState::Middle].m_uPressed = 1;
    // A middle press on a header would close a willing tab; here the refusal keeps it in place.
    main->OnMouseEvent(middle);
    EXPECT_EQ(keep->GetParent(), main);
    qCTestStateWindow* other = AddStateTab(main, 99);
    main->RemoveChild(other);
    qCUIDockTabWindow* floating = docks.MoveToFloatingDock(other, {200, 100});
    ASSERT_EQ(windows.m_vWindows.size(), 1u);
    CDockTestWindow* window = windows.m_vWindows[0];
    // A close listener sets the refuse flag on behalf of the tab, so the window is not destroyed.
    EXPECT_FALSE(window->AskToClose());
    EXPECT_EQ(floating->GetTabCount(), 1u);
    EXPECT_EQ(windows.m_vWindows.size(), 1u);
    // Both tabs must change, since a single 99 still blocks CanCloseAll.
    keep->m_iValue = 1;
    static_cast<qCTestStateWindow*>(floating->GetTab(0))->m_iValue = 1;
    EXPECT_TRUE(docks.CanCloseAll());
    // Taken before the window closes, for the last check. Root and dock are then queued for
    // deletion and not yet freed, which is why floating can still be read.
    qCUIWindow* root = floating->GetParent();
    // Closed, the window closes its tabs and lets its UI root (and the dock) go.
    EXPECT_TRUE(window->AskToClose());
    EXPECT_TRUE(windows.m_vWindows.empty());
    EXPECT_EQ(floating->GetTabCount(), 0u);
    EXPECT_EQ(floating->GetOSWindow(), nullptr);
    EXPECT_TRUE(manager.IsQueuedForDeletion(root));
}
