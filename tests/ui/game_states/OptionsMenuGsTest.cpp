/*
 * Drives the rows of an options menu (ratio, toggle, multiple choice, screen, resolution,
 * language, confirmation, key binding) through a real state stack. The fixture writes a level
 * describing one row, pushes the menu over a bottom state and builds the rows from that level into
 * a shared column. Setup hands a value row the address of a variable in the test body, so a test
 * can compare that variable with the value label, the arrows and the listener counts. Moves come
 * from tapped keys, pressed buttons or direct calls. New states wait as the menu's pending child
 * until a frame puts them on the stack.
 */
#include "ui/game_states/OptionElements.h"

#include "EngineStatesTestSupport.h"
#include "game_framework/InputKeyAction.h"
#include "ui/KeyBinder.h"
#include "ui/game_states/ModalMessageGs.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <vector>

namespace
{
// Two monitors; the first offers 1920x1080 and 1280x720, the second 1024x768 only.
class qCTestResolutionRow : public qCOptionsMenuDisplayResolutionElementGameUi
{
protected:
    // Replaces the query of the real monitors, so the results do not depend on the machine. The
    // order counts: DISPLAY1 gets index 0 and DISPLAY2 index 1.
    void ListMonitors(qCTVector<qSMonitorInfo>& out) override
    {
        qSMonitorInfo a, b;
        a.m_sDeviceName = "DISPLAY1";
        b.m_sDeviceName = "DISPLAY2";
        out.Append(a);
        out.Append(b);
    }
    void ListModes(const qSMonitorInfo& monitor, qCTVector<qSDisplayMode>& out) override
    {
        // The order of appending fixes the raw indices the test expects: 1920x1080 is 0 and
        // 1280x720 is 1 on the first monitor.
        if (monitor.m_sDeviceName == qCTString<>("DISPLAY1"))
        {
            out.Append({1920, 1080, 60, 32});
            out.Append({1280, 720, 60, 32});
        }
        else
            out.Append({1024, 768, 60, 32});
    }
};

class qCTestScreenRow : public qCOptionsMenuDisplayScreenElementGameUi
{
protected:
    void ListMonitors(qCTVector<qSMonitorInfo>& out) override
    {
        qSMonitorInfo a, b;
        a.m_sDeviceName = "DISPLAY1";
        // The row shows a monitor by its one-based number and its description, so DISPLAY2 reads
        // "2:Right".
        a.m_sDescription = "Left";
        b.m_sDeviceName = "DISPLAY2";
        b.m_sDescription = "Right";
        out.Append(a);
        out.Append(b);
    }
};

struct SCounts
{
    u32 values = 0;
    // Shared by the rows a test builds: Row connects them to the same object, so two rows add to
    // one count.
    u32 changes = 0;
    u32 results = 0;
    bool confirmed = false;
    std::vector<u32> bindings;
    void OnValue(qCOptionsMenuElementGameUi*) { ++values; }
    void OnChange(qCOptionsMenuElementGameUi*) { ++changes; }
    // Counts the answers as well as keeping the last one, because confirmed starts as false and a
    // refusal would otherwise look like no answer.
    void OnResult(qCOptionsMenuConfirmationButtonElementGameUi*, bool c)
    {
        ++results;
        confirmed = c;
    }
};

// A free function with an untyped pointer, as the input module takes its listener in that form.
// The pointer has to be the SCounts that was registered with it.
void RecordBinding(void* counts, u32 value)
{
    static_cast<SCounts*>(counts)->bindings.push_back(value);
}

class OptionsMenuTest : public EngineStatesTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, since the desktop, the stack and the scene used below are
        // inherited.
        EngineStatesTest::SetUp();
        // One row: a main button in a navigable (of the menu's zone), the title, the value, two
        // arrows and an input display.
        WriteScreen("Row.level.ot", [](qC2dElementDesc& root) {
            root.AddChild(ButtonFrame("Main", "MAIN_BUTTON", 0, 0, 1, 1));
            root.AddChild(Label("TITLE_LABEL", 0, 0, 0.4f, 1));
            root.AddChild(Label("VALUE_LABEL", 0.5f, 0, 0.3f, 1));
            // Has the same rectangle as the value label. A key binding row shows one of the two at
            // a time.
            root.AddChild(Desc<qCUIGameInputDisplayDesc>("INPUT_DISPLAY", 0.5f, 0, 0.3f, 1));
            // The arrows enclose the value: on a row 1000 wide the left one covers 450 to 500, the
            // value 500 to 800 and the right one 800 to 850.
            root.AddChild(Desc<qCUIGameButtonDesc>("LEFT_BUTTON", 0.45f, 0, 0.05f, 1));
            root.AddChild(Desc<qCUIGameButtonDesc>("RIGHT_BUTTON", 0.8f, 0, 0.05f, 1));
        });
        // The level is written before Open, and Row loads it afterwards.
        Open();
        PushBottom();
        menu = new qCGameOptionsMenuGs();
        // The menu receives the addresses of the fixture's own actions, so a test can ask the same
        // objects whether a tap was consumed.
        menu->SetKeyActions(&previous, &next);
        previous.Register();
        next.Register();
        stack.Push(time, menu);
        // The rows' column is the menu's navigation zone.
        column = new qCUINavigableZone();
        desktop->AddChild(column);
        column->SetSize(1000, 500);
    }
    // Builds a row of the given class from the level and connects the counters before the test
    // calls Setup, so notifications sent during Setup are counted too.
    template <class T>
    T* Row()
    {
        // Each row asks for the same rectangle at the top. That the second one still lands below
        // the first is the menu's work.
        T* row = menu->CreateElement<T>(&scene, LevelPath("Row.level.ot"), column, {0, 0, 1000, 50});
        // The template keyword is required because the type of row depends on T; without it the
        // angle bracket would be read as a comparison.
        row->m_dValueListeners.template ConnectMember<&SCounts::OnValue>(&counts);
        row->m_dChangeListeners.template ConnectMember<&SCounts::OnChange>(&counts);
        return row;
    }
    static qCTString<> ValueText(qCOptionsMenuElementGameUi* row) { return row->m_pValueLabel->GetText(); }
    static bool LeftOn(qCOptionsMenuElementGameUi* row) { return !row->m_pLeftButton->IsDisabled(); }
    static bool RightOn(qCOptionsMenuElementGameUi* row) { return !row->m_pRightButton->IsDisabled(); }
    // Sets the focus through the zone the button's navigable reports, not through column. A
    // failing ASSERT_NE leaves this helper alone; the calling test goes on.
    static void Focus(qCOptionsMenuElementGameUi* row)
    {
        qCUINavigable* navigable = row->m_pMainButton->m_pNavigable;
        ASSERT_NE(navigable, nullptr);
        navigable->m_pZone->SetFocus(navigable, true);
    }

    // Made with new and pushed on the stack in SetUp; the fixture does not delete it.
    qCGameOptionsMenuGs* menu = nullptr;
    // Points to a qCUINavigableZone although typed as a plain window; the cast in the first test
    // relies on that.
    qCUIWindow* column = nullptr;
    qCInputKeyAction previous{qSInputKeyCode::Left, 0};
    qCInputKeyAction next{qSInputKeyCode::Right, 0};
    SCounts counts;
};
} // namespace

// Rows stack downwards; the focused row's value moves with the menu's keys and marks the menu
// modified; a move the row cannot make leaves the key unconsumed; code changes call only the
// value listeners.
TEST_F(OptionsMenuTest, RowsStackAndTheFocusedRowMovesWithTheKeys)
{
    f32 ratio = 0.5f;
    auto* first = Row<qCOptionsMenuRatioElementGameUi>();
    // The row works on ratio by address: the tap further down changes the local variable itself.
    first->Setup("Volume", &ratio, 0.0f, 1.0f, 0.05f);
    auto* second = Row<qCOptionsMenuRatioElementGameUi>();
    f32 other = 1.0f;
    second->Setup("Music", &other, 0.0f, 1.0f, 0.05f);
    ASSERT_NE(first->GetWindow(), nullptr);
    EXPECT_EQ(first->GetWindow()->m_iY, 0);
    EXPECT_EQ(second->GetWindow()->m_iY, second->GetWindow()->m_iHeight);
    // A ratio row is changed by its arrows and slider, so its main button is locked. Confirmation
    // and key binding rows leave theirs unlocked.
    EXPECT_TRUE(first->m_pMainButton->m_bLocked);
    EXPECT_FALSE(menu->IsModified()) << "Setup calls no change listener";
    EXPECT_EQ(counts.changes, 0u);

    auto* zone = static_cast<qCUINavigableZone*>(column);
    ASSERT_EQ(zone->GetNavigables().GetCount(), 2u);
    zone->BuildColumn();
    zone->FocusFirst();
    EXPECT_TRUE(zone->CanMoveDown()) << "the rows form a column";
    Focus(first);
    // One step of 0.05 from 0.5 gives 0.55, shown as a rounded percentage.
    Tap(kScanRight);
    EXPECT_FLOAT_EQ(ratio, 0.55f);
    EXPECT_EQ(ValueText(first), qCTString<>("55%"));
    EXPECT_TRUE(menu->IsModified());
    EXPECT_EQ(counts.changes, 1u);
    EXPECT_FLOAT_EQ(other, 1.0f) << "only the focused row moves";

    // The second row starts at its maximum of 1, so Right has nowhere to go, its arrow is disabled
    // and the key stays unconsumed.
    Focus(second);
    EXPECT_FALSE(second->CanSelectNext());
    EXPECT_FALSE(RightOn(second)) << "at the maximum";
    Tap(kScanRight);
    EXPECT_FALSE(next.IsConsumed()) << "the key is left to others";
    // A value set by code updates the label but leaves the change count at 1, unlike the tap
    // before it.
    first->SetValue(0.25f);
    EXPECT_EQ(counts.changes, 1u);
    EXPECT_EQ(ValueText(first), qCTString<>("25%"));
}

TEST_F(OptionsMenuTest, RatioSnapsAndTheSliderSettlesOnAStep)
{
    // Snap rounds to the nearest multiple of the step: 0.333 / 0.05 is about 6.7, so 7 steps make
    // 0.35; 0.32 / 0.05 is 6.4, so 6 steps make 0.3. The half case 7 / 2 = 3.5 goes up to 4 steps,
    // hence 8.
    const struct
    {
        f32 value, step, snapped;
    } snaps[] = {{0.333f, 0.05f, 0.35f}, {0.32f, 0.05f, 0.3f}, {0.5f, 0.05f, 0.5f}, {7.0f, 2.0f, 8.0f}};
    for (const auto& s : snaps)
        EXPECT_FLOAT_EQ(qCOptionsMenuRatioElementGameUi::Snap(s.value, s.step), s.snapped) << s.value;
    f32 value = 0.5f;
    auto* row = Row<qCOptionsMenuRatioElementGameUi>();
    row->Setup("Volume", &value, 0.0f, 1.0f, 0.05f);
    // While the slider is dragged the raw 0.333 is stored; releasing it snaps to 0.35. Both calls
    // notify the change listeners, which makes two.
    row->OnSliderMoved(0.333f);
    EXPECT_FLOAT_EQ(value, 0.333f);
    row->OnSliderMoveEnded(0.333f);
    EXPECT_FLOAT_EQ(value, 0.35f);
    EXPECT_EQ(counts.changes, 2u);
    EXPECT_EQ(ValueText(row), qCTString<>("35%"));
}

TEST_F(OptionsMenuTest, TogglesAndChoicesMoveWithinTheirEnds)
{
    bool on = true;
    auto* toggle = Row<qCOptionsMenuToggleElementGameUi>();
    // The "On" text lies on the left and "Off" on the right, so with the value true the left arrow
    // is the one at its end.
    toggle->Setup("Subtitles", &on, "On", "Off");
    EXPECT_FALSE(LeftOn(toggle));
    EXPECT_TRUE(RightOn(toggle));
    toggle->m_pRightButton->Press();
    EXPECT_FALSE(on);
    EXPECT_EQ(ValueText(toggle), qCTString<>("Off"));
    EXPECT_TRUE(LeftOn(toggle));
    EXPECT_FALSE(RightOn(toggle));
    // The lock is lifted first, so the press reaches the row whatever state Setup left the button
    // in.
    toggle->m_pMainButton->SetLocked(false);
    toggle->m_pMainButton->Press();
    EXPECT_TRUE(on) << "the main button flips too";

    i32 index = 0;
    bool custom = false;
    const qCTString<> choices[] = {"Low", "Medium", "High"};
    auto* choice = Row<qCOptionsMenuMultiChoiceElementGameUi>();
    choice->Setup("Quality", &index, choices, 3);
    EXPECT_FALSE(LeftOn(choice));
    // Two moves take the index from 0 through 1 to 2, the last of three choices, where the right
    // arrow goes off.
    choice->SelectNext();
    choice->SelectNext();
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(RightOn(choice));
    choice->m_pCustom = &custom;
    choice->m_sCustomText = "Custom";
    // With the custom text up both arrows work, even though index 2 is the last choice. The next
    // move merely leaves the custom text: it clears the flag and shows choice 2 again.
    choice->ShowCustom();
    EXPECT_EQ(ValueText(choice), qCTString<>("Custom"));
    EXPECT_TRUE(LeftOn(choice) && RightOn(choice));
    choice->SelectNext();
    EXPECT_FALSE(custom);
    EXPECT_EQ(index, 2) << "leaving the custom text keeps the index";
    EXPECT_EQ(ValueText(choice), qCTString<>("High"));
}

// The resolution follows the chosen monitor; a value the monitor lacks falls back to the default.
TEST_F(OptionsMenuTest, ScreenAndResolutionRowsFollowTheMonitors)
{
    // Names a monitor that is in neither list. Setup then picks the default, raw index -1, and
    // clears the bound variable too.
    qCTString<> device = "DISPLAY9";
    auto* screen = Row<qCTestScreenRow>();
    screen->Setup("Screen", &device, "Default");
    EXPECT_EQ(screen->GetRawIndex(), -1);
    EXPECT_TRUE(device.IsEmpty()) << "no such monitor";
    EXPECT_EQ(ValueText(screen), qCTString<>("Default"));
    i32 size[2] = {1280, 720};
    auto* resolution = Row<qCTestResolutionRow>();
    // The row takes the screen row as its source of the monitor. While that one stands on its
    // default, 1280x720 is still found, at index 1 of the first monitor's modes.
    resolution->Setup("Resolution", size, screen, "Desktop");
    EXPECT_EQ(resolution->GetRawIndex(), 1);
    EXPECT_EQ(ValueText(resolution), qCTString<>("1280x720"));
    // Next lowers the raw index here, from 1 to 0 and then to -1, the desktop default, which is
    // stored as width 0 and ends the row.
    resolution->SelectNext();
    EXPECT_EQ(ValueText(resolution), qCTString<>("1920x1080"));
    resolution->SelectNext();
    EXPECT_EQ(size[0], 0);
    EXPECT_EQ(ValueText(resolution), qCTString<>("Desktop"));
    EXPECT_FALSE(resolution->CanSelectNext());

    size[0] = 1280;
    size[1] = 720;
    // Puts the row back on a real mode, so that the fallback after the monitor change is visible.
    resolution->SelectFromValue(1280, 720);
    // The screen row runs the other way: from -1 to 0 and then to 1, which is DISPLAY2.
    screen->SelectNext();
    screen->SelectNext();
    EXPECT_EQ(device, qCTString<>("DISPLAY2"));
    EXPECT_EQ(ValueText(screen), qCTString<>("2:Right"));
    EXPECT_EQ(resolution->GetRawIndex(), -1) << "the second monitor has no 1280x720";
    EXPECT_EQ(size[0], 0);
}

// Language ids (0, 1): the default sits right of them; every refresh notifies both lists.
TEST_F(OptionsMenuTest, TheLanguageRowWrapsThroughTheDefaultAndEveryRefreshNotifies)
{
    qCTVector<u32> ids;
    ids.Append(0u);
    ids.Append(1u);
    u32 language = qLanguageNone;
    auto* row = Row<qCOptionsMenuLanguageElementGameUi>();
    // With two ids the default takes index 2, one past the last id, and qLanguageNone in the
    // variable selects it.
    row->Setup("Language", 0, &language, qCLocalTextPtr(), "Auto", &ids);
    EXPECT_EQ(row->m_iIndex, 2);
    EXPECT_EQ(ValueText(row), qCTString<>("Auto"));
    EXPECT_TRUE(menu->IsModified()) << "the row's refresh called the change listeners";
    row->SelectPrevious();
    EXPECT_EQ(row->m_iIndex, 1);
    EXPECT_EQ(language, 1u);
    EXPECT_EQ(ValueText(row), qCTString<>("FR *!*"));
    row->SelectNext();
    EXPECT_EQ(row->m_iIndex, 2);
    EXPECT_EQ(language, qLanguageNone);
    EXPECT_FALSE(row->CanSelectNext());
    // Index 5 lies beyond the default at 2: the refresh shows the error text and leaves the change
    // listeners uncalled.
    row->m_iIndex = 5;
    const u32 before = counts.changes;
    row->RefreshValue();
    EXPECT_EQ(ValueText(row), qCTString<>("# ERROR #"));
    EXPECT_EQ(counts.changes, before);
}

TEST_F(OptionsMenuTest, ConfirmationRowsAskFirstAndReportTheAnswer)
{
    // The message settings are shared by the whole process, so they are reset before the test and
    // again at its end.
    qCModalSystemMessageGs::GetSettings() = qSModalMessageSettings();
    qCInputKeyAction confirm{qSInputKeyCode::Return, 0}, cancel{qSInputKeyCode::Escape, 0};
    confirm.Register();
    cancel.Register();
    qCModalSystemMessageGs::SetKeys(&confirm, &cancel);
    auto* row = Row<qCOptionsMenuConfirmationButtonElementGameUi>();
    row->Setup("Defaults", "Reset?", "All settings return to their defaults.");
    row->m_dResultListeners.ConnectMember<&SCounts::OnResult>(&counts);
    EXPECT_FALSE(row->CanSelectPrevious() || row->CanSelectNext());
    EXPECT_FALSE(row->m_pMainButton->m_bLocked) << "the row acts through its main button";
    // The press merely queues the message as the menu's pending child; the next frame makes it the
    // top of the stack.
    row->m_pMainButton->Press();
    auto* message = dynamic_cast<qCModalSystemMessageGs*>(menu->GetPendingChild());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_sTitle, qCTString<>("Reset?"));
    Frame();
    EXPECT_EQ(stack.GetTop(), message);
    Tap(kScanReturn);
    // Several frames pass so that the message can leave the stack before the menu is expected on
    // top.
    Frames(4);
    EXPECT_EQ(stack.GetTop(), menu);
    EXPECT_EQ(counts.results, 1u);
    EXPECT_TRUE(counts.confirmed);
    // The answer reaches the change listeners as well as the result listeners, once each.
    EXPECT_EQ(counts.changes, 1u);
    qCModalSystemMessageGs::GetSettings() = qSModalMessageSettings();
}

// The main button opens the binder over the menu (the prompt shows in place of the input display
// meanwhile); the next key is stored, the input module is told, and a key on the excluded list is
// passed over. The input display shows the action's keyboard key whatever the device.
TEST_F(OptionsMenuTest, TheKeyBindingRowRebindsThroughTheBinder)
{
    // Has to be matched by the removal at the end, with the same pointer and function, since
    // counts goes away with the fixture.
    input->AddBindingListener(&counts, &RecordBinding);
    i32 key = qSInputKeyCode::Space;
    auto* row = Row<qCOptionsMenuKeyBindingElementGameUi>();
    ASSERT_NE(row->m_pInputDisplay, nullptr);
    // Switched on beforehand to show that Setup turns it off.
    row->m_pInputDisplay->m_bPadGlyphs = true;
    row->Setup("Jump", &key, "Player Jump", "Press a key");
    row->m_vExcludedKeys.Append(qSInputKeyCode::A);
    EXPECT_FALSE(row->m_bAcceptPad);
    EXPECT_EQ(row->m_pInputDisplay->m_sActionName, qCTString<>("Player Jump"));
    EXPECT_TRUE(row->m_pInputDisplay->m_bKeyboardGlyphs);
    EXPECT_FALSE(row->m_pInputDisplay->m_bPadGlyphs);
    EXPECT_TRUE(row->m_pInputDisplay->IsVisible());
    EXPECT_FALSE(row->m_pValueLabel->IsVisible());
    EXPECT_TRUE(row->m_pMainButton->m_pNavigable->m_bClickOnPress);
    EXPECT_FALSE(row->m_pMainButton->m_bLocked);
    row->m_pMainButton->Press();
    ASSERT_NE(dynamic_cast<qCGameOptionsInputKeyBinderGs*>(menu->GetPendingChild()), nullptr);
    EXPECT_EQ(ValueText(row), qCTString<>("Press a key"));
    EXPECT_TRUE(row->m_pValueLabel->IsVisible());
    EXPECT_FALSE(row->m_pInputDisplay->IsVisible());
    Frame();
    EXPECT_NE(dynamic_cast<qCGameOptionsInputKeyBinderGs*>(stack.GetTop()), nullptr);
    Tap(kScanA); // excluded
    EXPECT_NE(dynamic_cast<qCGameOptionsInputKeyBinderGs*>(stack.GetTop()), nullptr);
    Tap(kScanF);
    EXPECT_EQ(stack.GetTop(), menu);
    // F is the fifth letter after A and the key codes of the letters are consecutive. The single
    // recorded binding also shows that the excluded key was not announced.
    EXPECT_EQ(key, i32(qSInputKeyCode::A + 5));
    EXPECT_TRUE(row->m_pInputDisplay->IsVisible());
    EXPECT_EQ(counts.bindings, std::vector<u32>{u32(qSInputKeyCode::A + 5)});
    EXPECT_TRUE(menu->IsModified());
    input->RemoveBindingListener(&counts, &RecordBinding);
}
