/*
 * Files commands in a command bar and follows them through their routes to execution: the
 * shortcut, the toolbar button and the "More..." menu. Slot commands call delegates that note each
 * run in the fixture, and reflexive ones call a method on a target through its metadata.
 * Availability starts from the focused window and reaches the commands with the desktop's updates.
 * The bar builds its buttons and category panels in CreateWindow, so tests that look at windows
 * call that first. Some state is global, such as the input services and the registered key
 * actions, and has to be put back or cleared after use.
 */
#include "app/Scheduler.h"
#include "game_framework/InputKeys.h"
#include "meta/DocWriter.h"
#include "meta/MetaMethod.h"
#include "ui/toolkit/UICommandBar.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UIPictureButton.h"
#include "ui/toolkit/UISplitterWindow.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct CommandFixture : ::testing::Test
{
    // Runs once before the first test of the suite, so the metadata is up before a manager or
    // window is constructed.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    qCUIWindow* tool = nullptr;
    // Declared after the manager and so destroyed before it.
    qCUICommandBar bar;
    int runs = 0;
    std::vector<bool> updates;
    // Kept to be compared with null. It points at an event that belongs to the click, so it must
    // not be read once the run is over.
    qSUIMouseEvent* seenEvent = nullptr;
    bool seenFromUi = false;

    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(800, 600);
        tool = desktop->AddWindow();
        tool->SetSize(400, 300);
    }
    // Clears the bar while the desktop and tool window still exist, since the bar's windows sit
    // below them.
    void TearDown() override { bar.Clear(); }

    // Reads the event and the origin during the run, because the command forgets its event as soon
    // as the run ends.
    static void OnRun(CommandFixture* self, qCUiSlotCommand& command)
    {
        ++self->runs;
        self->seenEvent = command.m_pInvokingEvent;
        self->seenFromUi = command.IsFromUi();
    }
    static void OnUpdate(CommandFixture* self, qCUiSlotCommand&, bool available) { self->updates.push_back(available); }

    // Files a command with an empty third text under the category and binds both delegates to the
    // fixture. The bar keeps the command, and the pointer is for the test to work with.
    qCUiSlotCommand* Slot(const char* name, const char* category)
    {
        qCUiSlotCommand* command = bar.AddSlotCommand(qCTString<>(name), qCTString<>(category), qCTString<>());
        command->m_dRun = qCTDelegate<void(qCUiSlotCommand&)>::FromFunction<&OnRun>(this);
        command->m_dUpdate = qCTDelegate<void(qCUiSlotCommand&, bool)>::FromFunction<&OnUpdate>(this);
        return command;
    }
};

// Records the writer calls as text lines.
struct RecordingDocWriter : qIDocWriter
{
    std::vector<std::string> lines;
    // Copies by range, as a string reference carries its own end and need not be closed by a zero.
    static std::string S(const qCTStringRef<qChar>& t) { return std::string(t.begin(), t.end()); }
    RecordingDocWriter() : qIDocWriter(nullptr) {}
    void BeginDocument(const qCTStringRef<qChar>&) override {}
    void Heading1(const qCTStringRef<qChar>& t) override { lines.push_back("# " + S(t)); }
    void Heading2(const qCTStringRef<qChar>&) override {}
    void Heading3(const qCTStringRef<qChar>&) override {}
    void Heading4(const qCTStringRef<qChar>&) override {}
    // Hands the text back without marks, so that styled and plain text look the same in the
    // recorded lines.
    qCTString<qChar> Bold(const qCTStringRef<qChar>& t) override { return qCTString<qChar>(t); }
    qCTString<qChar> Italic(const qCTStringRef<qChar>& t) override { return qCTString<qChar>(t); }
    void BeginList() override {}
    void ListItem(const qCTStringRef<qChar>&) override {}
    void EndList() override {}
    void Line(const qCTStringRef<qChar>&, const qCColor*) override {}
    void Link(const qCTStringRef<qChar>&, const qCTStringRef<qChar>&) override {}
    void TableHeader(const qCTStringRef<qChar>& a, const qCTStringRef<qChar>& b, const qCTStringRef<qChar>&,
                     const qCTStringRef<qChar>&, const qCTStringRef<qChar>&, const qCTStringRef<qChar>&,
                     const qCTStringRef<qChar>&, const qCTStringRef<qChar>&) override
    {
        // Records the first two column titles and drops the rest.
        lines.push_back("| " + S(a) + " | " + S(b));
    }
    void BeginRow() override { lines.push_back("row"); }
    // Adds to the latest line, so BeginRow has to come first to open one; without a line, back()
    // has nothing to refer to.
    void Cell(const qCTStringRef<qChar>& t) override { lines.back() += " [" + S(t) + "]"; }
    void EndRow() override {}
    void EndTable() override { lines.push_back("end"); }
    void Image(const qCTStringRef<qChar>&, int) override {}
    void EndDocument() override {}
};

// One key held down or not.
class CKeyServices : public qIInputServices
{
public:
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    // Returns a reference to a member, so the object has to outlive whoever reads the state. Any
    // code other than m_uKey reads as up.
    const qSInputKeyState& GetKeyState(u32 code) const override { return code == m_uKey && m_bDown ? m_oDown : m_oUp; }
    u32 m_uKey = 0;
    bool m_bDown = false;
    qSInputKeyState m_oDown{qSInputKeyState::kExists | qSInputKeyState::kDown};
    qSInputKeyState m_oUp;
};

struct Target
{
    int resets = 0;
    void Reset() { ++resets; }
    // Counts in the same field as Reset, so a call that should have been refused shows there too.
    void Move(i32, i32) { ++resets; }
};
} // namespace

TEST_F(CommandFixture, FilingNamesTheKeyActionAndRegistersOnlyValidKeys)
{
    // Pins the defaults of a bar before anything is filed or built.
    const qCUICommandBar fresh;
    EXPECT_TRUE(fresh.m_vCategories.IsEmpty());
    EXPECT_EQ(fresh.m_pBarWindow, nullptr);
    EXPECT_EQ(fresh.m_bEnabled, 1);
    EXPECT_EQ(fresh.m_iBarHeight, 55);
    EXPECT_EQ(fresh.m_bCaptionsBeside, 0);

    qCUiSlotCommand* command = Slot("Reset all", "Timers");
    // The category goes into the action's name and the command's own name becomes the group label.
    EXPECT_EQ(command->GetKeyAction().GetName(), qCTString<>("Editor|Timers"));
    EXPECT_EQ(command->GetKeyAction().GetGroupLabel(), qCTString<>("Reset all"));
    EXPECT_TRUE(command->m_bInToolbar);
    EXPECT_FALSE(command->GetKeyAction().IsRegistered());
    // 0x12 is binary 1 0010, and its low four bits are 0x2, which is the part that has to arrive.
    command->SetShortcut(30, 0x12); // upper modifier bits are not taken
    EXPECT_TRUE(command->GetKeyAction().IsRegistered());
    EXPECT_EQ(command->GetKeyAction().GetKey(0).m_uModifiers & 0xF, 0x2);
    command->SetShortcut(31, 0); // re-registers: linked once
    // Walks the global list and counts this action. A second SetShortcut that linked it again
    // would give 2 and have the shortcut seen twice.
    u32 linked = 0;
    for (qCInputKeyAction* action : qCInputKeyAction::GetRegisteredActions())
        linked += action == &command->GetKeyAction() ? 1 : 0;
    EXPECT_EQ(linked, 1u);
    command->SetShortcut(263, 0); // no key
    EXPECT_FALSE(command->GetKeyAction().IsRegistered());
    EXPECT_EQ(bar.FindCategory(qCTString<>("Timers"))->m_vCommands.GetCount(), 1u);
    // GetCategory must return the category already there and not start another of the same name.
    EXPECT_EQ(bar.GetCategory(qCTString<>("Timers")), bar.FindCategory(qCTString<>("Timers")));
}

TEST_F(CommandFixture, SlotRunsAreGatedByEnabledModalAndAvailability)
{
    qCUiSlotCommand* command = Slot("Go", "Main");
    command->OnShortcut();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(seenFromUi);

    // Availability is stored by Update and read by the next shortcut, so this call alone shuts the
    // shortcut off.
    command->Update(0.0f, false);
    command->OnShortcut(); // not available: the shortcut does nothing
    EXPECT_EQ(runs, 1);
    // Overrides the stored availability, which stays false.
    command->m_bAlwaysActive = true;
    command->OnShortcut();
    EXPECT_EQ(runs, 2);

    qCUIWindow* modal = desktop->AddWindow();
    manager.ShowModal(modal, false, false, desktop);
    command->Run(); // refused under a modal window
    EXPECT_EQ(runs, 2);
    command->RunFromUi(); // the menu path takes no modal test
    EXPECT_EQ(runs, 3);
    // The modal state ends before the window is deleted, so the last check is not blocked by it.
    manager.EndModal(modal);
    modal->CloseAndDelete();

    // Disabling stops both routes, even for a command that is marked as active at all times.
    command->SetEnabled(false);
    command->OnShortcut();
    command->RunFromUi();
    EXPECT_EQ(runs, 3);

    qCTString<> script;
    // There is no method behind a slot command to write out, so the script gets a comment in place
    // of a call.
    command->WriteScript(script);
    EXPECT_EQ(script, qCTString<>("// Unscripted command "));
}

TEST_F(CommandFixture, ButtonClickCarriesItsEventOnlyDuringTheRun)
{
    qCUiSlotCommand* command = Slot("Go", "Main");
    // FindButton has a button to return only once the bar window is built.
    bar.CreateWindow(tool);
    auto* button = static_cast<qCUIPictureButton*>(bar.FindButton(command));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(command->m_pButton, button);
    button->ClickAtCentre();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(seenEvent, nullptr);
    EXPECT_TRUE(seenFromUi);
    EXPECT_EQ(command->m_pInvokingEvent, nullptr);
    // A visible button flashes a highlight on the desktop.
    bool flashed = false;
    // The highlight is a direct child of the desktop and not of the button, so the desktop's
    // children are searched.
    for (qCUIWindow* w = desktop->GetFirstChild(); w; w = w->GetNext())
        flashed |= dynamic_cast<qCUIHighlightWindow*>(w) != nullptr;
    EXPECT_TRUE(flashed);
}

// Display mode 1 is the normal one, 2 is expanded and 0 is collapsed. What does not fit the mode
// moves from the toolbar to the list behind "More...".
TEST_F(CommandFixture, BarGeometryAndDisplayModes)
{
    qCUiSlotCommand* a = Slot("A", "Edit");
    Slot("B", "Edit");
    qCUiReflexiveCommand* r = bar.AddReflexiveCommand(qCTString<>("R"), qCTString<>("Edit"), qCTString<>(), 0, 0);
    Slot("C", "View");
    qCUICommandBarWnd* window = bar.CreateWindow(tool);
    EXPECT_EQ(window->m_iHeight, 55);
    EXPECT_EQ(window->m_uAnchor, 13u);
    qCUICommandCategory* edit = bar.FindCategory(qCTString<>("Edit"));
    qCUICommandCategory* view = bar.FindCategory(qCTString<>("View"));
    qCUIWindow* panel = edit->m_pPanel;
    ASSERT_NE(panel, nullptr);
    const qCUIWindow* caption = panel->FindChild(qCTString<>("CmdBarCatBtn"));
    const qCUIWindow* row = panel->FindChild(qCTString<>("CmdToolBarBtns"));
    ASSERT_TRUE(caption && row);
    // The row gets what the bar height leaves after the panel's margins and the caption, where 5
    // pixels of the caption's height are not taken off. A caption of 18 would cost the row 13.
    const i32 rowHeight = 55 - panel->m_iMarginTop - panel->m_iMarginBottom - (caption->m_iHeight - 5);
    EXPECT_EQ(row->m_iHeight, rowHeight);
    const qCUIWindow* button = bar.FindButton(a);
    // Buttons are square, with a side equal to the row's height inside its margins.
    const i32 g = rowHeight - row->m_iMarginTop - row->m_iMarginBottom;
    EXPECT_EQ(button->m_iWidth, g);
    EXPECT_EQ(button->m_iHeight, g);

    // Mode 1: the reflexive command is out of the toolbar, so "More..." shows and lists it alone.
    const qCUIWindow* more = row->FindChild(qCTString<>("CmdBarMoreBtn"));
    EXPECT_TRUE(more->IsVisible());
    EXPECT_FALSE(bar.FindButton(r)->IsVisible());
    ASSERT_EQ(edit->GetMoreCommands().GetCount(), 1u);
    EXPECT_EQ(edit->GetMoreCommands()[0], r);
    EXPECT_FALSE(view->m_pPanel->FindDescendant(qCTString<>("CmdBarMoreBtn"))->IsVisible());

    // A double click on Edit's caption expands it and collapses View; again: all back to 1.
    qSUIMouseEvent click;
    // The handler is called directly, so the event needs nothing but the mark of a double click.
    click.m_oState.m_aButtons[qSUIMouseState::Left].m_uDoubleClicked = 1;
    edit->OnCaptionMouse(click);
    EXPECT_EQ(edit->m_iDisplayMode, 2);
    EXPECT_EQ(view->m_iDisplayMode, 0);
    EXPECT_FALSE(more->IsVisible());
    EXPECT_TRUE(bar.FindButton(r)->IsVisible());
    EXPECT_EQ(view->GetMoreCommands().GetCount(), 1u); // mode 0 lists everything
    edit->OnCaptionMouse(click);
    EXPECT_EQ(edit->m_iDisplayMode, 1);
    EXPECT_EQ(view->m_iDisplayMode, 1);
}

// "More..." follows the category's commands, also one filed after the window was built.
TEST_F(CommandFixture, MoreShowsForACommandOutOfTheToolbarFiledAfterTheBuild)
{
    Slot("A", "Edit");
    bar.CreateWindow(tool);
    qCUICommandCategory* edit = bar.FindCategory(qCTString<>("Edit"));
    const qCUIWindow* more = edit->m_pPanel->FindDescendant(qCTString<>("CmdBarMoreBtn"));
    EXPECT_FALSE(more->IsVisible());
    // Filed when the category's panel already exists, and reflexive commands start outside the
    // toolbar. "More..." therefore has to appear without the window being built again.
    bar.AddReflexiveCommand(qCTString<>("R"), qCTString<>("Edit"), qCTString<>(), 0, 0);
    bar.SetDisplayMode(edit, 1);
    EXPECT_TRUE(more->IsVisible());
}

TEST_F(CommandFixture, ShortRowHidesTheCaption)
{
    Slot("A", "Edit");
    bar.m_iBarHeight = 12; // below 10 pixels of row even with a caption of no height
    bar.CreateWindow(tool);
    const qCUIWindow* panel = bar.FindCategory(qCTString<>("Edit"))->m_pPanel;
    // The whole height inside the margins goes to the row, with nothing taken off for the caption.
    EXPECT_EQ(panel->FindChild(qCTString<>("CmdToolBarBtns"))->m_iHeight,
              12 - panel->m_iMarginTop - panel->m_iMarginBottom);
}

TEST_F(CommandFixture, AvailabilityFollowsTheFocusScope)
{
    Slot("A", "Edit");
    bar.CreateWindow(tool);
    qCUIWindow* inside = tool->AddWindow();
    qCUIWindow* excluded = tool->AddWindow();
    qCUIWindow* deep = excluded->AddWindow();
    qCUIWindow* outside = desktop->AddWindow();
    qCUIWindow* scope = desktop->AddWindow();
    bar.m_vExcludedWindows.Append(excluded);
    bar.m_vScopeWindows.Append(scope);
    struct Case
    {
        qCUIWindow* focus;
        bool available;
    };
    // The tool window and what lies below it count, and so do the scope windows. An excluded
    // window wins over the tool above it, so deep, two levels down, is out. No focus at all means
    // not available.
    const Case cases[] = {{inside, true}, {tool, true}, {deep, false}, {outside, false}, {scope, true}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(bar.IsAvailableFor(c.focus), c.available);
    bar.SetEnabled(false);
    EXPECT_FALSE(bar.IsAvailableFor(inside));
    bar.SetEnabled(true);

    // Every frame through the desktop: the update delegate sees the result.
    manager.SetFocus(outside);
    // The desktop's update calls the bar window, which passes the availability to its commands and
    // so to OnUpdate. The focus has to be set before it to be seen in this round.
    desktop->RunUpdates(0.016f);
    ASSERT_FALSE(updates.empty());
    EXPECT_FALSE(updates.back());
    manager.SetFocus(inside);
    desktop->RunUpdates(0.016f);
    EXPECT_TRUE(updates.back());
}

TEST_F(CommandFixture, BarWindowJoinsOnlyItsCurrentRootsUpdates)
{
    qCUICommandBarWnd* window = bar.CreateWindow(tool);
    // Delegates compare by object and method, so one built here equals the one that the window
    // registered itself.
    const auto pair = qCTDelegate<void(f32)>::FromMember<&qCUICommandBarWnd::OnUpdate>(window);
    EXPECT_TRUE(desktop->m_vUpdates.Contains(pair));
    qCUIDesktop* other = manager.CreateDesktop(nullptr, "Other");
    // The tool moves, not the bar window. The bar window has to notice that its root changed,
    // leave the old desktop's list and join the new one.
    tool->GetParent()->RemoveChild(tool);
    other->AddChild(tool);
    EXPECT_FALSE(desktop->m_vUpdates.Contains(pair));
    EXPECT_TRUE(other->m_vUpdates.Contains(pair));
    bar.Clear();
    // An entry left behind would have the desktop call a window that no longer exists. The
    // delegate here still names that window, but it is only compared.
    EXPECT_FALSE(other->m_vUpdates.Contains(pair));
    EXPECT_EQ(bar.m_pBarWindow, nullptr);
}

TEST_F(CommandFixture, TooltipsMenuLabelsAndDocumentation)
{
    qCUiSlotCommand* a = Slot("Save", "File");
    a->SetShortcut(30, 0);
    Slot("Close", "File");
    bar.CreateWindow(tool);
    // The expected texts below are built from the command's own shortcut text, so they do not
    // depend on how a key is named.
    const qCTString<> keys = a->GetShortcutText();
    ASSERT_FALSE(keys.IsEmpty());
    qCTString<> tip("Save\n(");
    tip.Append(keys);
    tip.AppendCStr(")");
    EXPECT_EQ(bar.FindButton(a)->m_sTooltip, tip);
    qCTString<> label("Save [");
    label.Append(keys);
    label.AppendCStr("]");
    EXPECT_EQ(qCUICommandCategory::GetMenuLabel(*a), label);

    RecordingDocWriter writer;
    bar.WriteDoc(writer);
    const std::string k(keys.CStr(), keys.GetLength());
    // "Close" has no shortcut, and its row still gets a second cell, an empty one, so that the
    // columns stay in line.
    EXPECT_EQ(writer.lines, (std::vector<std::string>{"# File", "| Command | Shortcut", "row [Save] [" + k + "]",
                                                      "row [Close] []", "end"}));
}

TEST_F(CommandFixture, MoreMenuRunsTheChosenCommand)
{
    qCUiSlotCommand* a = Slot("A", "Edit");
    // Set before the window is built, so the command is left to the "More..." list.
    a->m_bInToolbar = false;
    bar.CreateWindow(tool);
    qCUICommandCategory* edit = bar.FindCategory(qCTString<>("Edit"));
    qSUIMouseEvent click;
    click.m_pWindow = edit->m_pPanel->FindDescendant(qCTString<>("CmdBarMoreBtn"));
    edit->OnMoreClicked(click);
    qCUIMenu* menu = nullptr;
    // The menu opens on the desktop and not inside the tool, so it is looked for among the
    // desktop's children.
    for (qCUIWindow* w = desktop->GetFirstChild(); w; w = w->GetNext())
        if (auto* m = dynamic_cast<qCUIMenu*>(w))
            menu = m;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 1u);
    qSUIMenuEvent chosen;
    chosen.m_pMenu = menu;
    chosen.m_pItem = menu->GetItem(0);
    // The chosen item has to lead back to its command. Item 0 is the only one, and its run is
    // counted by the fixture.
    edit->OnMoreChosen(chosen);
    EXPECT_EQ(runs, 1);
}

TEST(ReflexiveCommand, RunsAndScriptsOnlyWithTargetAndMethod)
{
    Target target;
    qCTMetaMethod<Target, void> reset(&Target::Reset);
    reset.SetName(qCTStringRef<qChar>("Reset"));
    qCUiReflexiveCommand command;
    // A method without a target: Run has to do nothing and WriteScript has to leave the text
    // empty.
    command.SetTarget(nullptr, "Timer", &reset);
    command.Run();
    qCTString<> script;
    command.WriteScript(script);
    EXPECT_TRUE(script.IsEmpty());

    command.SetTarget(&target, "Timer", &reset);
    command.Run();
    EXPECT_EQ(target.resets, 1);
    command.WriteScript(script);
    // The script uses the name given with the target, not the object: "Timer" and "Reset" join
    // into a call with no arguments.
    EXPECT_EQ(script, qCTString<>("Timer.Reset();"));

    qCTMetaMethod<Target, void, i32, i32> move(&Target::Move);
    move.SetName(qCTStringRef<qChar>("Move"));
    // Argument names stand in the script where the values would go, so Move is written as a call
    // with x and y.
    move.SetArgumentNames({qCTStringRef<qChar>("x"), qCTStringRef<qChar>("y")});
    command.SetTarget(&target, "Timer", &move);
    command.Run(); // no arguments to give: the reflection refuses the call
    // Move raises the same counter, so a value of 1 shows that it was not called.
    EXPECT_EQ(target.resets, 1);
    script.Clear();
    command.WriteScript(script);
    EXPECT_EQ(script, qCTString<>("Timer.Move(x, y);"));
}

TEST_F(CommandFixture, ShortcutRunsOnceWhenItsKeyIsReleased)
{
    CKeyServices keys;
    // The services are global and keys is a local, so the earlier ones are kept to be put back at
    // the end.
    qIInputServices* previous = SetInputServices(&keys);
    qCUiSlotCommand* command = Slot("Go", "Main");
    command->SetShortcut(30, 0);
    keys.m_uKey = 30;
    qSTime time;
    // One frame: sets the key, moves the time on by 0.05 seconds and then updates every registered
    // action.
    const auto step = [&](bool down) {
        keys.m_bDown = down;
        time.Advance(0.05f);
        qCInputKeyAction::UpdateAll(time);
    };
    // Begins with the key up, so that the next step is a change from up to down.
    step(false);
    for (int i = 0; i < 5; ++i)
        step(true); // held: nothing yet
    EXPECT_EQ(runs, 0);
    step(false);
    EXPECT_EQ(runs, 1);
    // A second frame with the key up must not run the command again, because the run belongs to
    // the change and not to the state.
    step(false);
    EXPECT_EQ(runs, 1);
    command->SetShortcut(0, 0);
    SetInputServices(previous);
}
