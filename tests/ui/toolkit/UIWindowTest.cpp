/*
 * Covers the window tree and the manager that drives it: child order and search, fades, mouse,
 * keyboard and focus, drags, modals, tooltips and deferred deletion. The tests send input through
 * the manager and read back the focus, hover, capture and owner it keeps. Child order is also
 * depth, the last child being in front. Manager.Update moves the fades, runs the callbacks and
 * empties the deletion queue, so a queued window stays allocated until then, and several tests
 * call it with 0 s just to free windows.
 */
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include "game_framework/GameState.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A manager with one 800 x 600 desktop; windows are plain, 0x77 flags, margins 5.
struct UiFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;

    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(800, 600);
        manager.Init();
    }

    // The parent owns the new window. Position is relative to the parent's client area, so under a
    // plain window its margins of 5 come on top.
    qCUIWindow* Add(qCUIWindow* parent, i32 x, i32 y, i32 w, i32 h, const char* name = "")
    {
        qCUIWindow* window = parent->AddWindow();
        window->SetPosition(x, y);
        window->SetSize(w, h);
        window->SetName(name);
        return window;
    }

    // Pressed means the button went down in this event, held that it is down now. A click starts
    // with (true, true), a move during a drag is (false, true), and a release is (false, false,
    // true). The stored order differs: held comes before pressed.
    static qSUIMouseState Buttons(bool pressed, bool held, bool released = false)
    {
        qSUIMouseState state;
        state.m_aButtons[qSUIMouseState::Left] = {u8(held), u8(pressed), u8(released), 0};
        return state;
    }

    // The point is in desktop coordinates; without a state no button is down.
    void Mouse(i32 x, i32 y, const qSUIMouseState& state = {}) { manager.DispatchMouse(desktop, {x, y}, state); }
};

// Logs the keys it receives and answers with the flags set by the test, so one class can play a
// window that lets keys pass, stops them or handles them. It also offers itself as a drag source.
struct Recorder : qCUIWindow
{
    std::vector<u32> keys;
    u32 dragBegins = 0;
    bool stop = false;
    bool handle = false;
    void OnKey(qSUIKeyEvent& event) override
    {
        keys.push_back(event.m_uKeyCode);
        event.m_bStop = stop;
        event.m_bHandled = handle;
    }
    void OnDragDrop(qSUIDragEvent& event) override
    {
        if (event.m_bBegin)
        {
            ++dragBegins;
            // Putting an item into the data is what makes the drag real; the drag test then sees a
            // drag that is not empty.
            event.m_pData->m_vItems.Append(qSUIDragItem{this, nullptr});
        }
    }
};
} // namespace

TEST(UIWindow, StartsDetachedWithItsDefaults)
{
    qCUIWindow window;
    EXPECT_EQ(window.GetTypeId(), 0x168Bu);
    EXPECT_EQ(window.m_iWidth, 5);
    EXPECT_EQ(window.m_iHeight, 5);
    EXPECT_EQ(window.m_iMarginLeft + window.m_iMarginTop + window.m_iMarginRight + window.m_iMarginBottom, 20);
    EXPECT_EQ(window.m_uFlags, 0x77);
    EXPECT_EQ(window.m_uFlags2, 1);
    EXPECT_EQ(window.m_uState, 0);
    EXPECT_EQ(window.GetRoot(), nullptr);
    EXPECT_FLOAT_EQ(window.GetAlpha(), 1.0f);
}

TEST(UIWindow, HitTestExcludesTheNearEdgesAndIncludesTheFarOnes)
{
    qCUIWindow window;
    window.SetSize(20, 10);
    struct Case
    {
        i32 x, y;
        bool inside;
    };
    // Columns 1 to 20 and rows 1 to 10 are inside, so the area still counts 20 x 10 points,
    // shifted by one from the usual 0 to 19 and 0 to 9.
    for (const Case& c : {Case{0, 5, false}, Case{5, 0, false}, Case{1, 1, true}, Case{20, 10, true},
                          Case{21, 10, false}, Case{20, 11, false}})
        EXPECT_EQ(window.HitTest({c.x, c.y}), c.inside) << c.x << "," << c.y;
}

TEST_F(UiFixture, ChildListKeepsOrderAndMovesToFrontAndBack)
{
    qCUIWindow* list = Add(desktop, 0, 0, 100, 100, "list");
    qCUIWindow* a = Add(list, 0, 0, 10, 10, "a");
    qCUIWindow* b = Add(list, 0, 0, 10, 10, "b");
    qCUIWindow* c = Add(list, 0, 0, 10, 10, "c");
    EXPECT_EQ(a->GetRoot(), desktop);
    // The list starts as a, b, c, becomes b, c, a here and c, b, a after SendToBack below.
    a->BringToFront();
    EXPECT_EQ(list->GetFirstChild(), b);
    EXPECT_EQ(list->GetLastChild(), a);
    c->SendToBack();
    EXPECT_EQ(list->GetFirstChild(), c);
    EXPECT_EQ(c->GetNext(), b);
    EXPECT_EQ(b->GetNext(), a);
    EXPECT_EQ(a->GetNext(), nullptr);
    // Moving a window to another parent takes it out of the first list.
    b->AddChild(a);
    EXPECT_EQ(list->GetChildCount(), 2u);
    EXPECT_EQ(list->GetLastChild(), b);
    EXPECT_EQ(a->GetParent(), b);
    // A window never goes under its own subtree.
    a->AddChild(b);
    EXPECT_EQ(b->GetParent(), list);
    b->RemoveChild(a);
    EXPECT_EQ(a->GetRoot(), nullptr);
    // A removed window belongs to nobody, so the test has to free it.
    delete a;
}

TEST_F(UiFixture, SearchesFindByNameAndPath)
{
    qCUIWindow* panel = Add(desktop, 0, 0, 100, 100, "Panel");
    qCUIWindow* deep = Add(Add(panel, 0, 0, 50, 50, "Inner"), 0, 0, 10, 10, "Ok");
    qCUIWindow* other = Add(desktop, 0, 0, 100, 100, "Other");
    qCUIWindow* direct = Add(other, 0, 0, 10, 10, "Ok");
    // Two windows are named "Ok". The deeper one wins because its branch comes first: the search
    // finishes one child's subtree before it tries the next child.
    EXPECT_EQ(desktop->FindDescendant("Ok"), deep);
    EXPECT_EQ(desktop->FindByPath("Other:Ok"), direct);
    // A path part may skip levels: "Ok" lies under "Inner", which the path leaves out.
    EXPECT_EQ(desktop->FindByPath("Panel:Ok"), deep);
    EXPECT_EQ(desktop->FindByPath("Ok"), deep);
    EXPECT_EQ(desktop->FindByPath("Panel:Missing"), nullptr);
    EXPECT_EQ(desktop->FindChild("ok"), nullptr);
    EXPECT_EQ(deep->GetTopAncestor(), desktop);
}

TEST_F(UiFixture, TitleOfAPlainWindowSetsTheTopMargin)
{
    qCUIWindow* window = Add(desktop, 0, 0, 100, 100);
    window->SetText("Title");
    // The title takes 20 pixels on top of the usual margin of 5.
    EXPECT_EQ(window->m_iMarginTop, 25);
    window->SetText("");
    EXPECT_EQ(window->m_iMarginTop, 5);
    qCUIWindow* desk2 = manager.CreateDesktop(nullptr, "Second");
    EXPECT_EQ(desk2->m_iMarginTop, 0);
}

TEST_F(UiFixture, FadesAdvanceThroughTheUpdateList)
{
    qCUIWindow* window = Add(desktop, 0, 0, 10, 10);
    window->m_fFadeTime = 1.0f;
    std::vector<bool> ends;
    // Collects the value passed at the end of a fade; the test expects one entry although three
    // updates run.
    struct Sink
    {
        std::vector<bool>* ends;
        void On(bool visible) { ends->push_back(visible); }
    } sink{&ends};
    window->m_vFadeListeners.ConnectMember<&Sink::On>(&sink);
    // The window counts as hidden from this call on, while its alpha is still 1 and goes down with
    // the updates.
    window->Show(false);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FLOAT_EQ(window->GetAlpha(), 1.0f);
    manager.Update(0.25f);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 0.75f);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 0.25f);
    // 0.25 left minus 0.5 would be below zero: the alpha stops at 0, the listener hears the end
    // once and the window leaves the update list.
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 0.0f);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0]);
    EXPECT_FALSE(window->IsFadeUpdateJoined());
    // Instant without a fade time; the same state with immediate still resets the alpha.
    window->m_fFadeTime = 0.0f;
    window->Show(true);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 1.0f);
    // Set by hand to tell the two calls apart: a plain Show(true) on a visible window changes
    // nothing, the immediate one writes the alpha again.
    window->m_fAlpha = 0.5f;
    window->Show(true);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 0.5f);
    window->Show(true, true);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 1.0f);
    // Without a root a fade jumps at once.
    qCUIWindow loose;
    loose.m_fFadeTime = 1.0f;
    loose.Show(false);
    EXPECT_FLOAT_EQ(loose.GetAlpha(), 0.0f);
}

TEST_F(UiFixture, MouseGoesFrontToBackAndSetsHoverAndClickFocus)
{
    qCUIWindow* back = Add(desktop, 10, 10, 100, 100, "back");
    qCUIWindow* front = Add(desktop, 50, 50, 100, 100, "front");
    qCUIWindow* inner = Add(front, 10, 10, 20, 20, "inner");
    // (70, 70) lies in both; front is last, so it takes the event. Inside front's client area
    // (margins 5) the point is (15, 15), in inner's rectangle (10, 10, 20, 20).
    Mouse(70, 70, Buttons(true, true));
    EXPECT_EQ(manager.GetHover(), inner);
    EXPECT_EQ(manager.GetFocus(), inner);
    EXPECT_TRUE(front->HasFlag(qCUIWindow::Flag_Hovered));
    EXPECT_FALSE(back->HasFlag(qCUIWindow::Flag_Hovered));
    // (30, 30) lies in back alone. The hover flag must leave the whole old chain, parent and
    // child, and not just the innermost window.
    Mouse(30, 30, Buttons(false, false, true));
    EXPECT_EQ(manager.GetHover(), back);
    EXPECT_FALSE(front->HasFlag(qCUIWindow::Flag_Hovered));
    EXPECT_FALSE(inner->HasFlag(qCUIWindow::Flag_Hovered));
    // A window that is not a mouse target lets the event through to the window behind.
    front->SetFlag(qCUIWindow::Flag_MouseTarget, false);
    inner->SetFlag(qCUIWindow::Flag_MouseTarget, false);
    // The point is inside both rectangles, but with its flag off front no longer takes it.
    Mouse(100, 100, Buttons(true, true));
    EXPECT_EQ(manager.GetHover(), back);
    EXPECT_EQ(manager.GetFocus(), back);
}

TEST_F(UiFixture, IsAncestorOfFollowsTheParentChain)
{
    qCUIWindow* outer = Add(desktop, 0, 0, 100, 100, "outer");
    qCUIWindow* inner = Add(outer, 0, 0, 50, 50, "inner");
    qCUIWindow* aside = Add(desktop, 200, 0, 50, 50, "aside");
    EXPECT_TRUE(qCUIWindow::IsAncestorOf(outer, inner));
    EXPECT_TRUE(qCUIWindow::IsAncestorOf(desktop, inner));
    EXPECT_FALSE(qCUIWindow::IsAncestorOf(inner, outer));
    EXPECT_FALSE(qCUIWindow::IsAncestorOf(aside, inner));
    // The chain starts at the parent, so a window is not its own ancestor; a null on either side
    // gives false as well.
    EXPECT_FALSE(qCUIWindow::IsAncestorOf(inner, inner));
    EXPECT_FALSE(qCUIWindow::IsAncestorOf(nullptr, inner));
    EXPECT_FALSE(qCUIWindow::IsAncestorOf(outer, nullptr));
}

TEST_F(UiFixture, CaptureWinsOverHitTesting)
{
    struct Probe : qCUIWindow
    {
        qSUIPoint last = {-1, -1};
        void OnMouseEvent(qSUIMouseEvent& event) override { last = {event.m_iX, event.m_iY}; }
    };
    auto* probe = new Probe();
    desktop->AddChild(probe);
    probe->SetPosition(100, 100);
    probe->SetSize(50, 50);
    // Lies over the whole desktop in front of the probe, so ordinary hit testing would never pick
    // the probe.
    Add(desktop, 0, 0, 800, 600, "cover");
    probe->SetCapture();
    Mouse(10, 20);
    // The captured event comes in the probe's client coordinates: 10 minus its x of 100 and its
    // margin of 5 is -95. Negative values are normal here, as the mouse is outside the window.
    EXPECT_EQ(probe->last.m_iX, 10 - 100 - 5);
    EXPECT_EQ(probe->last.m_iY, 20 - 100 - 5);
    probe->ReleaseCapture();
    probe->last = {-1, -1};
    // Inside the probe's rectangle, but with the capture gone the cover gets the event and the
    // reset value stays.
    Mouse(120, 120);
    EXPECT_EQ(probe->last.m_iX, -1);
}

TEST_F(UiFixture, DragStartsAfterMoreThanThreePixels)
{
    auto* source = new Recorder();
    desktop->AddChild(source);
    source->SetPosition(0, 0);
    source->SetSize(200, 200);
    Mouse(50, 50, Buttons(true, true));
    // Measured from the press at (50, 50), this is 2 across and 1 down, about 2.24 pixels, so no
    // drag yet.
    Mouse(52, 51, Buttons(false, true));
    EXPECT_EQ(source->dragBegins, 0u);
    EXPECT_TRUE(manager.m_oDrag.IsEmpty());
    // Now 3 across and 1 down, about 3.16 pixels. Neither axis alone exceeds 3, so a test of
    // single axes would not start the drag here.
    Mouse(53, 51, Buttons(false, true));
    EXPECT_EQ(source->dragBegins, 1u);
    EXPECT_FALSE(manager.m_oDrag.IsEmpty());
    // While the drag runs, the mouse goes to drop routing; releasing ends it.
    Mouse(60, 60, Buttons(false, false, true));
    EXPECT_TRUE(manager.m_oDrag.IsEmpty());
    EXPECT_EQ(source->dragBegins, 1u);
}

TEST_F(UiFixture, KeysBubbleFromTheFocusUntilStopped)
{
    auto* outer = new Recorder();
    desktop->AddChild(outer);
    auto* inner = new Recorder();
    outer->AddChild(inner);
    inner->SetFocus();
    manager.DispatchKey(65, false);
    EXPECT_EQ(inner->keys, std::vector<u32>{65});
    EXPECT_EQ(outer->keys, std::vector<u32>{65});
    // Stopping ends the walk at the inner window: the outer one still has just the key 65.
    inner->stop = true;
    manager.DispatchKey(66, false);
    EXPECT_EQ(outer->keys.size(), 1u);
    // Once handled, the windows above no longer see it in OnKey.
    inner->stop = false;
    inner->handle = true;
    manager.DispatchKey(67, true);
    EXPECT_EQ(inner->keys.back(), 67u);
    // Neither 66, which was stopped, nor 67, which was handled, reached the outer window, so 65 is
    // still its last key.
    EXPECT_EQ(outer->keys.back(), 65u);
}

TEST_F(UiFixture, KeyDispatchStopsWhenTheVisitedWindowCloses)
{
    struct Closer : Recorder
    {
        void OnKey(qSUIKeyEvent& event) override
        {
            Recorder::OnKey(event);
            // Closing detaches the window during its own callback, but the object lives until the
            // next Update, so returning from here is still valid. The dispatch must notice this
            // and not carry on to the former parent.
            CloseAndQueueDelete();
        }
    };
    auto* outer = new Recorder();
    desktop->AddChild(outer);
    auto* closer = new Closer();
    outer->AddChild(closer);
    closer->SetFocus();
    manager.DispatchKey(13, false);
    EXPECT_TRUE(outer->keys.empty());
    EXPECT_EQ(manager.GetFocus(), nullptr);
    // A step of 0 s empties the deletion queue without moving any time.
    manager.Update(0.0f);
    EXPECT_EQ(outer->GetChildCount(), 0u);
}

TEST_F(UiFixture, TabWalkPassesOverSiblingTabStops)
{
    qCUIWindow* container = Add(desktop, 0, 0, 300, 300);
    qCUIWindow* first = Add(container, 0, 0, 10, 10, "first");
    qCUIWindow* plainStop = Add(container, 0, 0, 10, 10, "plainStop");
    qCUIWindow* group = Add(container, 0, 0, 10, 10, "group");
    qCUIWindow* nested = Add(group, 0, 0, 10, 10, "nested");
    for (qCUIWindow* w : {first, plainStop, nested})
        w->SetFlag(qCUIWindow::Flag_TabStop, true);
    // Forward gives the first stop in child order; backward gives the last one, which sits inside
    // the last child, group.
    EXPECT_EQ(qCUIWindow::FindFirstTabStop(container, false), first);
    EXPECT_EQ(qCUIWindow::FindFirstTabStop(container, true), nested);
    // The next stop in order would be plainStop, but it is a sibling of the start, so the walk
    // passes it and goes down into group.
    EXPECT_EQ(qCUIWindow::FocusNextTabStop(container, first, false), nested);
    EXPECT_EQ(manager.GetFocus(), nested);
    // Nested is the last stop in group, and the walk does not wrap around: null means there is no
    // further stop.
    EXPECT_EQ(qCUIWindow::FocusNextTabStop(group, nested, false), nullptr);
}

TEST_F(UiFixture, DirectionalNavigationKeepsWithinTheCosineCone)
{
    qCUIWindow* container = Add(desktop, 0, 0, 400, 400);
    qCUIWindow* start = Add(container, 100, 100, 20, 20, "start");
    qCUIWindow* right = Add(container, 200, 100, 20, 20, "right");
    qCUIWindow* diagonal = Add(container, 160, 160, 20, 20, "diagonal");
    qCUIWindow* below = Add(container, 100, 300, 20, 20, "below");
    for (qCUIWindow* w : {start, right, diagonal, below})
        w->m_uFlags2 |= qCUIWindow::Flag2_Navigable;
    start->SetFocus();
    // Without a direction nothing moves, and the window that has the focus is returned.
    EXPECT_EQ(qCUIWindow::MoveFocus(container, {0, 0}), start);
    // (1, 0): diagonal is 45 degrees off (cosine 0.707), nearer than right: it wins.
    EXPECT_EQ(qCUIWindow::MoveFocus(container, {1, 0}), diagonal);
    start->SetFocus();
    // (1, 0.7 steep): diagonal lies at 45, right at 0; with direction (2, 1) both pass, nearer wins.
    diagonal->SetPosition(150, 200);
    EXPECT_EQ(qCUIWindow::MoveFocus(container, {1, 0}), right);
    // The step before moved the focus, so this one starts at right. Diagonal and below both have a
    // cosine of 0.894 to straight down; diagonal is nearer, at 112 against 224 pixels.
    EXPECT_EQ(qCUIWindow::MoveFocus(container, {0, 1}), diagonal);
    // From diagonal, start and below have a cosine of just 0.447 to the left and right lies
    // behind, so nothing qualifies and the focus stays.
    EXPECT_EQ(qCUIWindow::MoveFocus(container, {-1, 0}), diagonal);
    EXPECT_EQ(manager.GetFocus(), diagonal);
    EXPECT_FALSE(qCUIWindow::NavigateFocus(container, {0, 0}, false));
    EXPECT_EQ(qCUIWindow::MoveFocus(below, {1, 0}), nullptr);
}

TEST_F(UiFixture, ModalWindowsBlockTheirDesktopAndEndWhenClosed)
{
    qCUIWindow* tool = Add(desktop, 0, 0, 100, 100, "tool");
    auto* dialog = new qCUIWindow();
    dialog->SetSize(200, 100);
    manager.ShowModal(dialog, true, false, desktop);
    EXPECT_EQ(manager.GetTopModal(), dialog);
    EXPECT_TRUE(tool->HasState(qCUIWindow::State_Blocked));
    EXPECT_FALSE(dialog->HasState(qCUIWindow::State_Blocked));
    EXPECT_TRUE(dialog->HasState(qCUIWindow::State_Modal));
    // Centred on the desktop: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250.
    EXPECT_EQ(dialog->m_iX, 300);
    EXPECT_EQ(dialog->m_iY, 250);
    EXPECT_EQ(manager.GetFocus(), dialog);
    // Windows added under the desktop meanwhile are blocked too; the dialog stays in front.
    qCUIWindow* late = Add(desktop, 0, 0, 10, 10, "late");
    EXPECT_TRUE(late->HasState(qCUIWindow::State_Blocked));
    EXPECT_EQ(desktop->GetLastChild(), dialog);
    // Queued while modal: ended, closed, then deleted at the next update.
    dialog->QueueDelete();
    // The repeated call must not add a second entry, or the same window would be freed twice.
    dialog->QueueDelete();
    EXPECT_EQ(manager.GetDeletionQueue().GetCount(), 1u);
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetTopModal(), nullptr);
    // Ending the modal unblocks both windows, including the one that was added while the dialog
    // was open.
    EXPECT_FALSE(tool->HasState(qCUIWindow::State_Blocked));
    EXPECT_FALSE(late->HasState(qCUIWindow::State_Blocked));
    EXPECT_EQ(desktop->FindChild("late"), late);
}

TEST_F(UiFixture, TooltipFollowsItsOwnerAndHidesWithIt)
{
    qCUIWindow* tooltip = manager.GetTooltipWindow();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_FALSE(tooltip->IsVisible());
    qCUIWindow* panel = Add(desktop, 100, 100, 200, 200, "panel");
    qCUIWindow* owner = Add(panel, 10, 10, 50, 50, "owner");
    owner->SetTooltip("Help");
    // Inside panel's client area this is (25, 25), within owner's rectangle from 10 to 60.
    Mouse(130, 130);
    EXPECT_EQ(manager.GetTooltipOwner(), owner);
    EXPECT_TRUE(tooltip->IsVisible());
    EXPECT_EQ(tooltip->GetParent(), desktop);
    EXPECT_EQ(tooltip->GetText(), qCTString<>("Help"));
    // A held button hides it.
    Mouse(131, 131, Buttons(true, true));
    EXPECT_EQ(manager.GetTooltipOwner(), nullptr);
    Mouse(130, 130);
    EXPECT_EQ(manager.GetTooltipOwner(), owner);
    // Hiding the owner that has the focus passes the focus to the root.
    owner->SetFocus();
    owner->Show(false);
    EXPECT_EQ(manager.GetTooltipOwner(), nullptr);
    EXPECT_EQ(manager.GetFocus(), desktop);
    EXPECT_FLOAT_EQ(tooltip->GetAlpha(), 0.0f);
    // Closing the owner hides the shared tooltip at once.
    owner->Show(true);
    // Showing the owner again does not bring the tooltip back by itself; a mouse event has to find
    // the owner first.
    Mouse(131, 130);
    EXPECT_EQ(manager.GetTooltipOwner(), owner);
    // Frees the owner right here, so the manager must drop its pointer during the call and not at
    // the next update.
    owner->CloseAndDelete();
    EXPECT_EQ(manager.GetTooltipOwner(), nullptr);
    EXPECT_FALSE(tooltip->IsVisible());
}

// Hovering makes a mouse target the tooltip owner even without a text to show, so hiding it while
// it has the focus hands the focus to its root; a focused window that was never hovered keeps it.
TEST_F(UiFixture, AHoveredWindowOwnsTheTooltipWithoutTextAndHidingItPassesTheFocus)
{
    qCUIWindow* plain = Add(desktop, 100, 100, 50, 50, "plain");
    qCUIWindow* other = Add(desktop, 300, 300, 50, 50, "other");
    Mouse(120, 120);
    EXPECT_EQ(manager.GetTooltipOwner(), plain);
    plain->SetFocus();
    plain->Show(false);
    EXPECT_EQ(manager.GetTooltipOwner(), nullptr);
    EXPECT_EQ(manager.GetFocus(), desktop);
    other->SetFocus();
    other->Show(false);
    EXPECT_EQ(manager.GetFocus(), other);
}

// An owner whose parent is hidden: the next mouse dispatch hides the tooltip at once and the owner
// stays the owner.
TEST_F(UiFixture, TheDispatchHidesTheTooltipOfAnOwnerWhoseParentIsHiddenAndKeepsTheOwner)
{
    qCUIWindow* tooltip = manager.GetTooltipWindow();
    qCUIWindow* panel = Add(desktop, 100, 100, 200, 200, "panel");
    qCUIWindow* owner = Add(panel, 10, 10, 50, 50, "owner");
    owner->SetTooltip("Help");
    Mouse(130, 130);
    ASSERT_EQ(manager.GetTooltipOwner(), owner);
    // Hides the parent alone; Show is not called on the owner, so the dispatch has to look at the
    // windows above the owner to see that it is gone from the screen.
    panel->Show(false, true);
    Mouse(130, 130);
    EXPECT_FALSE(tooltip->IsVisible());
    EXPECT_FLOAT_EQ(tooltip->GetAlpha(), 0.0f);
    EXPECT_EQ(manager.GetTooltipOwner(), owner);
}

// Closing tells the close delegate with an empty mouse event naming the window: no point, no
// buttons, first set.
TEST_F(UiFixture, TheCloseDelegateGetsAnEmptyMouseEventNamingTheWindow)
{
    struct Seen
    {
        qSUIMouseEvent event;
        u32 calls = 0;
        void On(qSUIMouseEvent& e)
        {
            // Copies the event, since the reference need not stay valid after the callback
            // returns.
            event = e;
            ++calls;
        }
    } seen;
    qCUIWindow* window = Add(desktop, 10, 10, 50, 50, "closing");
    window->m_dClose = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&Seen::On>(&seen);
    // A real press at a real point comes first, so a close event that reused the last mouse state
    // would show up in the checks below.
    Mouse(20, 20, Buttons(true, true));
    window->Close();
    EXPECT_EQ(seen.calls, 1u);
    EXPECT_EQ(seen.event.m_pWindow, window);
    EXPECT_EQ(seen.event.m_iX, 0);
    EXPECT_EQ(seen.event.m_iY, 0);
    EXPECT_TRUE(seen.event.m_bFirst);
    for (const qSUIMouseState::Button& button : seen.event.m_oState.m_aButtons)
        EXPECT_FALSE(button.m_uHeld || button.m_uPressed || button.m_uReleased || button.m_uDoubleClicked);
    EXPECT_EQ(seen.event.m_oState.m_iWheel, 0);
    // Close detaches the window but does not free it, which leaves that to the test.
    delete window;
}

TEST_F(UiFixture, TooltipDelegatePopupIsShownAndQueuedWhenHidden)
{
    struct Maker
    {
        u32 made = 0;
        // Returns a new window and keeps no pointer to it: from here on the tooltip code owns the
        // popup, and the deletion queue frees it.
        qCUIWindow* Make(qSUIWindowEvent&)
        {
            ++made;
            auto* popup = new qCUIWindow();
            popup->SetSize(40, 20);
            return popup;
        }
    } maker;
    qCUIWindow* owner = Add(desktop, 10, 10, 50, 50, "owner");
    owner->m_dTooltip = decltype(owner->m_dTooltip)::FromMember<&Maker::Make>(&maker);
    Mouse(20, 20);
    ASSERT_NE(owner->m_pPopup, nullptr);
    EXPECT_EQ(owner->m_pPopup->GetParent(), desktop);
    EXPECT_TRUE(owner->m_pPopup->IsVisible());
    // As a mouse target the popup could take the hover from its owner and so end itself.
    EXPECT_FALSE(owner->m_pPopup->IsMouseTarget());
    EXPECT_EQ(manager.GetTooltipOwner(), owner);
    Mouse(500, 500);
    EXPECT_EQ(owner->m_pPopup, nullptr);
    EXPECT_EQ(manager.GetDeletionQueue().GetCount(), 1u);
    manager.Update(0.0f);
    // With the popup freed two children remain; one that was never deleted would make three.
    EXPECT_EQ(desktop->GetChildCount(), 2u);
}

TEST_F(UiFixture, UpdateCallbackRemovingItselfDoesNotSkipTheNext)
{
    struct Step
    {
        qCUIDesktop* desktop;
        u32 calls = 0;
        bool leave = false;
        void Run(f32)
        {
            ++calls;
            // Removes the entry while the list is being walked. The next callback moves into the
            // freed place, and a walk that simply stepped on would miss it: b would then have one
            // call after two frames, not two.
            if (leave)
                desktop->m_vUpdates.RemoveMember<&Step::Run>(this);
        }
    };
    Step a{desktop, 0, true};
    Step b{desktop, 0, false};
    desktop->m_vUpdates.ConnectMember<&Step::Run>(&a);
    desktop->m_vUpdates.ConnectMember<&Step::Run>(&b);
    manager.Update(0.016f);
    manager.Update(0.016f);
    EXPECT_EQ(a.calls, 1u);
    EXPECT_EQ(b.calls, 2u);
    // The step is a local of this test and the desktop outlives it, so the callback must be taken
    // out first.
    desktop->m_vUpdates.RemoveMember<&Step::Run>(&b);
}

namespace
{
// Adds nothing, so the test sees the base class's own rules for active states.
class CPlainState : public qIGameState
{
};
} // namespace

// While a tool window is modal every game state counts as active: a covered state's pending
// child is pushed under a message box.
TEST_F(UiFixture, GameStatesActUnderAModalToolWindow)
{
    const qSTime time{0.016f, 1.0f};
    qCGameStateStack stack;
    auto* root = new CPlainState();
    stack.Push(time, root);
    stack.Push(time, new CPlainState());
    EXPECT_FALSE(root->IsActive()) << "covered";
    root->SetPendingChild(new CPlainState());
    // A pending child is pushed only when its parent state is active; root is covered, so the
    // count stays at 2.
    stack.Update(time);
    EXPECT_EQ(stack.GetCount(), 2u) << "still pending while covered";

    qCUIWindow* box = manager.ShowMessage("Saved"_qs);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(root->IsActive());
    stack.Update(time);
    // Root, the state that covers it and the child now make three: the open box made root active
    // although it is still covered.
    EXPECT_EQ(stack.GetCount(), 3u) << "pushed under the modal box";
    box->QueueDelete();
    manager.Update(0.0f);
    EXPECT_FALSE(root->IsActive()) << "the box closed";
    stack.PopAll(time);
}

TEST_F(UiFixture, DestroyingADesktopEndsItsModalsAndMovesTheTooltip)
{
    qCUIDesktop* second = manager.CreateDesktop(nullptr, "Second");
    second->SetSize(400, 300);
    // Moves the shared tooltip under the desktop about to go, so destroying that desktop has to
    // bring it back to the remaining one instead of freeing it.
    qCUIWindow* tooltip = manager.AttachTooltip(second);
    EXPECT_EQ(tooltip->GetParent(), second);
    auto* dialog = new qCUIWindow();
    manager.ShowModal(dialog, false, false, second);
    manager.DestroyDesktop(second);
    EXPECT_EQ(manager.GetTopModal(), nullptr);
    EXPECT_EQ(tooltip->GetParent(), desktop);
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetDesktopCount(), 1u);
    // Destroying the desktop ended the modal state but did not free the dialog, so it is still the
    // test's to delete.
    delete dialog;
}

TEST_F(UiFixture, QueuedWindowsAreFreedOnceAndForgottenWhenFreed)
{
    qCUIWindow* parent = Add(desktop, 0, 0, 100, 100, "parent");
    qCUIWindow* child = Add(parent, 0, 0, 10, 10, "child");
    // Both queued: closing the parent leaves the queued child to the queue.
    child->QueueDelete();
    // Without a check for queued children, the parent would free the child and the queue would
    // free it again.
    parent->QueueDelete();
    manager.Update(0.0f);
    EXPECT_TRUE(manager.GetDeletionQueue().IsEmpty());
    // Looked up by name, because the child's pointer must not be followed after the update.
    EXPECT_EQ(desktop->FindDescendant("child"), nullptr);
    // A closed window that takes the focus while it waits is forgotten when it goes.
    qCUIWindow* waiting = Add(desktop, 0, 0, 10, 10, "waiting");
    waiting->CloseAndQueueDelete();
    // The window is already closed, so the clean-up done on closing is over; the focus and capture
    // taken now have to be cleared when the object is freed, or the manager would keep dangling
    // pointers.
    waiting->SetFocus();
    waiting->SetCapture();
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(manager.GetCapture(), nullptr);
    // Deleting a detached parent leaves its queued child to the queue too.
    auto* loose = new qCUIWindow();
    qCUIWindow* queued = loose->AddWindow();
    queued->QueueDelete();
    delete loose;
    // The child outlives its parent and must have lost its link to it, since the queue frees it
    // later and would otherwise go through a dead parent.
    EXPECT_EQ(queued->GetParent(), nullptr);
    manager.Update(0.0f);
    EXPECT_TRUE(manager.GetDeletionQueue().IsEmpty());
}
