/*
 * Checks the behaviours that a description's class id attaches to a built element: check box,
 * slider, scrollable panel and multiple choice. A behaviour finds its parts by name among the
 * child descriptions, puts its handlers on them and is absent when a required part is missing.
 * Clicks and presses are raised straight on the windows' delegates, then the state, the change
 * calls and the windows are compared. The last tests cover building twice and windows that
 * outlive, or are closed before, the link to their descriptions.
 */
#include "ui/elements/ElementClass.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/elements/ButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
struct ElementClassTest : ::testing::Test
{
    // Done once for the suite: the behaviours are looked up by type id, which needs their meta
    // classes to be registered.
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }

    // The fractions in the descriptions become pixels of this 400 x 200 desktop, and the expected
    // numbers below depend on it.
    void SetUp() override
    {
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetSize(400, 200);
    }

    // A button description of that name at (x, y) with that size, as fractions of its parent.
    static qC2dButtonDesc* Button(const char* name, f32 x = 0.5f, f32 y = 0.5f, f32 w = 0.2f, f32 h = 0.2f)
    {
        // On the heap, because the caller passes it on to a parent description.
        auto* button = new qC2dButtonDesc();
        button->m_sName = name;
        button->m_fPositionX = x;
        button->m_fPositionY = y;
        button->m_fSizeX = w;
        button->m_fSizeY = h;
        return button;
    }

    // The order of the list is the order of GetChildren(). A failed assertion returns from this
    // helper only, not from the calling test.
    static void Add(qC2dElementDesc& parent, std::initializer_list<qC2dElementDesc*> children)
    {
        for (qC2dElementDesc* child : children)
            ASSERT_TRUE(parent.AddChild(child));
    }

    // The class id has to be set before the windows are created, since the behaviour is bound
    // during the build. The layout follows, because clicks on the slider and the scroll range
    // depend on the final window sizes.
    void Build(qC2dElementDesc& desc, u32 classId)
    {
        desc.m_uElementClassId = classId;
        desc.CreateWindows(m_pDesktop);
        desc.UpdateLayout(m_pDesktop->GetRect());
    }

    // A click at x (fraction of the window's width) on the description's window.
    static void Click(const qC2dElementDesc* desc, f32 x = 0.5f)
    {
        ASSERT_NE(desc, nullptr);
        // The cast holds only for button descriptions, whose windows are picture buttons. Raising
        // the delegate directly skips hit testing, so a window is clicked even if it is hidden or
        // covered.
        auto* window = static_cast<qCUIPictureButton*>(desc->GetWindow());
        ASSERT_NE(window, nullptr);
        qSUIMouseEvent event;
        event.m_pWindow = window;
        event.m_iX = i32(f32(window->m_iWidth) * x);
        event.m_iY = window->m_iHeight / 2;
        window->m_dClick(event);
    }

    static void Changed(int* calls, qI2dElementClass&) { ++*calls; }

    // The delegate holds the counter's address, so the counter must live as long as a change can
    // still be reported.
    static qTElementClassChange Counter(int& calls) { return qTElementClassChange::FromFunction<&Changed>(&calls); }

    // Fixture members outlive the locals of a test body, so the descriptions in the tests are
    // destroyed while the manager and its desktop still exist.
    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
};

// False also for a missing description or window, so a false result alone does not prove that a
// window exists and is hidden.
bool Visible(const qC2dElementDesc* desc)
{
    return desc && desc->GetWindow() && desc->GetWindow()->IsVisible();
}
} // namespace

TEST_F(ElementClassTest, ClassesAreFoundByTypeIdWithTheirNames)
{
    struct SCase
    {
        u32 id;
        const char* label;
    };
    // The ids are spelled out instead of taken from kTypeId, so that changing a class's id fails
    // here: descriptions choose their behaviour by this number.
    const SCase cases[] = {{0x079FA826u, "UiClass Checkbox"},
                           {0x079FAF07u, "UiClass Slider"},
                           {0x085A4E23u, "UiClass Scrollable"},
                           {0x079FB174u, "UiClass Multi Choice"}};
    for (const SCase& c : cases)
    {
        const qIMetaClass* meta = FindMetaClassById(c.id, false);
        ASSERT_NE(meta, nullptr) << c.label;
        EXPECT_TRUE(meta->IsKindOf(qI2dElementClass::s_pMetaClass)) << c.label;
        EXPECT_EQ(meta->GetLabel(), qCTString<>(c.label));
    }
    EXPECT_EQ(qI2dElementClass::kTypeId, 0x079FA7CDu);
}

TEST_F(ElementClassTest, CheckBoxFlipsOnAClickOnTheVisibleState)
{
    qC2dElementDesc missing;
    // With one of the two parts missing, the button that is there must get no handler either, and
    // clicking it must do nothing.
    Add(missing, {Button("CHECKBOX_ON")});
    Build(missing, qC2dCheckboxClass::kTypeId);
    EXPECT_EQ(missing.GetElementClass(), nullptr) << "no CHECKBOX_OFF: no behaviour";
    EXPECT_FALSE(missing.GetChildren()[0]->GetClickHandler().IsSet());
    Click(missing.GetChildren()[0]);

    qC2dElementDesc box;
    qC2dButtonDesc* on = Button("CHECKBOX_ON");
    qC2dButtonDesc* off = Button("CHECKBOX_OFF");
    // A handler already there is kept.
    qC2dButtonDesc* label = Button("Label");
    int foreign = 0;
    // Set before the build, so that the binding meets a description that already has a handler.
    // The lambda captures nothing and reaches the counter through the context pointer.
    label->SetClickHandler({&foreign, [](void* c, const qC2dElementDesc::SClick&, qC2dElementDesc&, qSUIMouseEvent&) { ++*static_cast<int*>(c); }}, {}, false);
    on->AddChild(label);
    Add(box, {on, off});
    Build(box, qC2dCheckboxClass::kTypeId);
    auto* check = dynamic_cast<qC2dCheckboxClass*>(box.GetElementClass());
    ASSERT_NE(check, nullptr);
    int calls = 0;
    // The behaviour exists only after the build, so its delegate cannot be connected earlier.
    check->m_dChange = Counter(calls);

    check->SetChecked(true);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_FALSE(Visible(off));
    EXPECT_EQ(calls, 0) << "setters do not call the delegate";
    // A click on the ON picture unchecks the box: OFF becomes visible, and the focus moves to it,
    // as ON is now the hidden one. The click on OFF below goes the opposite way.
    Click(on);
    EXPECT_FALSE(check->IsChecked());
    EXPECT_TRUE(Visible(off));
    EXPECT_EQ(m_oManager.GetFocus(), off->GetWindow());
    EXPECT_EQ(calls, 1);
    Click(off);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_EQ(m_oManager.GetFocus(), on->GetWindow());
    EXPECT_EQ(calls, 2);
    // The label lies inside ON but has its own handler: that one runs, and the box neither flips
    // nor reports a change.
    Click(label);
    EXPECT_EQ(foreign, 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(ElementClassTest, SliderStepsAndPointsWithinZeroToOne)
{
    qC2dElementDesc missing;
    Add(missing, {Button("SL_MOUSE_ZONE"), Button("SL_CURSORBG")});
    Build(missing, qC2dSliderClass::kTypeId);
    EXPECT_EQ(missing.GetElementClass(), nullptr) << "no SL_CURSOR under the background";

    // The background spans 0.2 to 0.8 of the slider; the zone covers all of it.
    qC2dElementDesc slider;
    qC2dButtonDesc* zone = Button("SL_MOUSE_ZONE", 0.5f, 0.5f, 1.0f, 1.0f);
    qC2dButtonDesc* bg = Button("SL_CURSORBG", 0.2f, 0.5f, 0.6f, 0.5f);
    bg->m_fPivotX = 0.0f;
    // The cursor sits one level further down, inside a frame that fills the background, so it has
    // to be found at any depth below the background and not just among its direct children.
    qC2dButtonDesc* frame = Button("Frame", 0.5f, 0.5f, 1.0f, 1.0f);
    qC2dButtonDesc* cursor = Button("SL_CURSOR", 0.7f);
    frame->AddChild(cursor);
    bg->AddChild(frame);
    // Under the zone a button would take the zone's handler: the step buttons sit apart.
    qC2dButtonDesc* less = Button("SL_LESS");
    qC2dButtonDesc* more = Button("SL_MORE");
    qC2dButtonDesc* group = Button("Steps");
    group->AddChild(less);
    Add(slider, {zone, bg, group, more});
    Build(slider, qC2dSliderClass::kTypeId);
    auto* s = dynamic_cast<qC2dSliderClass*>(slider.GetElementClass());
    ASSERT_NE(s, nullptr);
    // The description asked for 0.7; binding overwrites it with the slider's initial value.
    EXPECT_EQ(cursor->m_fPositionX, 0.0f) << "the cursor starts at the left";
    EXPECT_FALSE(zone->GetWindow()->HasFlag(qCUIWindow::Flag_AutoHeight));
    int calls = 0;
    s->m_dChange = Counter(calls);

    struct SCase
    {
        const char* what;
        f32 start;
        const qC2dElementDesc* target;
        f32 clickX;
        f32 expected;
        int calls;
    };
    // A step is 0.1 and the result is clamped: 0.05 - 0.1 gives 0, 0.95 + 0.1 gives 1. A click
    // that leaves the value as it was reports no change. For the zone, the background covers
    // pixels 80 to 320 of 400, so a click at 200 gives (200 - 80) / 240 = 0.5, while 40 and 360
    // fall outside and end at 0 and 1.
    const SCase cases[] = {
        {"less from 0.05 gives exactly 0", 0.05f, less, 0.5f, 0.0f, 1},
        {"less at 0 does nothing", 0.0f, less, 0.5f, 0.0f, 0},
        {"more at 1 does nothing", 1.0f, more, 0.5f, 1.0f, 0},
        {"more from 0.95 stops at 1", 0.95f, more, 0.5f, 1.0f, 1},
        {"a click left of the background gives 0", 0.5f, zone, 0.1f, 0.0f, 1},
        {"a click right of it gives 1", 0.5f, zone, 0.9f, 1.0f, 1},
        {"a click in its middle gives 0.5", 0.0f, zone, 0.5f, 0.5f, 1},
    };
    for (const SCase& c : cases)
    {
        s->SetValue(c.start);
        // Reset after the starting value is set, so that only the click is counted.
        calls = 0;
        Click(c.target, c.clickX);
        EXPECT_NEAR(s->GetValue(), c.expected, 1e-5f) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(cursor->m_fPositionX, s->GetValue()) << c.what;
    }
    const i32 frameWidth = frame->GetWindow()->m_iWidth;
    s->SetValue(1.0f);
    // The cursor is centred on its value: in a frame 240 wide, a cursor 48 wide ends up at 240 -
    // 24 = 216.
    EXPECT_EQ(cursor->GetWindow()->m_iX, frameWidth - cursor->GetWindow()->m_iWidth / 2) << "laid out at the value";
    s->SetValue(1.5f);
    EXPECT_EQ(s->GetValue(), 1.5f) << "the setter stores the value unclamped";
}

TEST_F(ElementClassTest, ScrollableFollowsItsContent)
{
    qC2dElementDesc missing;
    Add(missing, {Button("CONTENT"), Button("UP")});
    Build(missing, qC2dScrollableClass::kTypeId);
    EXPECT_EQ(missing.GetElementClass(), nullptr) << "no DOWN";

    // The panel is 100 pixels high (half the desktop); the content is 1.5 or 3 times that.
    struct SCase
    {
        f32 contentHeight;
        f32 maximum;
    };
    // The scroll range is the content height minus the panel height, never below 0: a content of
    // 50 pixels in the panel of 100 gives 0, one of 300 gives 200.
    for (const SCase c : {SCase{0.5f, 0.0f}, SCase{3.0f, 200.0f}})
    {
        qC2dElementDesc panel;
        panel.m_fSizeX = 0.5f;
        panel.m_fSizeY = 0.5f;
        qC2dButtonDesc* content = Button("CONTENT", 0.5f, 0.0f, 1.0f, c.contentHeight);
        // With position and pivot both at the top, the content's window y is simply the negated
        // offset.
        content->m_fPivotY = 0.0f;
        qC2dButtonDesc* up = Button("UP");
        qC2dButtonDesc* down = Button("DOWN");
        qC2dButtonDesc* ifScroll = Button("IF_SCROLL");
        Add(panel, {content, up, down, ifScroll});
        Build(panel, qC2dScrollableClass::kTypeId);
        auto* s = dynamic_cast<qC2dScrollableClass*>(panel.GetElementClass());
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(panel.GetWindow()->HasFlag(qCUIWindow::Flag_ClipChildren));
        EXPECT_FLOAT_EQ(s->GetMaximum(), c.maximum);
        const bool scrolls = c.maximum > 0.0f;
        // The arrows are shown and hidden by the frame update, so one has to run before they are
        // checked. At the top UP is hidden, and DOWN and IF_SCROLL show only if there is something
        // to scroll.
        m_pDesktop->RunUpdates(0.1f);
        EXPECT_FALSE(Visible(up));
        EXPECT_EQ(Visible(down), scrolls);
        EXPECT_EQ(Visible(ifScroll), scrolls);
        EXPECT_FLOAT_EQ(down->GetWindow()->m_fFadeTime, 0.5f);

        // With false the view jumps, so the offset changes at once; with true only the target
        // changes and later frames move the offset. Both ways are clamped: 500 becomes the
        // maximum, -3 becomes 0.
        s->SetScroll(500.0f, false);
        EXPECT_FLOAT_EQ(s->GetOffset(), c.maximum) << "clamped to the maximum";
        s->SetScroll(-3.0f, true);
        EXPECT_FLOAT_EQ(s->GetTarget(), 0.0f);
        EXPECT_FLOAT_EQ(s->GetOffset(), c.maximum) << "the view glides there";

        // A held press on DOWN asks for one step; the view moves toward it frame by frame.
        s->SetScroll(0.0f, false);
        qSUIMouseEvent press;
        press.m_oState.m_aButtons[qSUIMouseState::Left].m_uHeld = 1;
        down->GetWindow()->m_dMouse(press);
        m_pDesktop->RunUpdates(0.1f);
        // One step is 75 pixels here, and a frame of 0.1 covers half the remaining distance, 37.5,
        // which the window's whole-pixel position shows as -37. Without a scroll range the step is
        // clamped back to 0.
        EXPECT_FLOAT_EQ(s->GetTarget(), scrolls ? 75.0f : 0.0f);
        EXPECT_FLOAT_EQ(s->GetOffset(), scrolls ? 37.5f : 0.0f);
        EXPECT_EQ(content->GetWindow()->m_iY, scrolls ? -37 : 0);
        EXPECT_EQ(Visible(up), scrolls);

        panel.UpdateLayout(m_pDesktop->GetRect());
        EXPECT_FLOAT_EQ(s->GetOffset(), 0.0f) << "a relayout goes back to the top";
        EXPECT_FLOAT_EQ(s->GetTarget(), 0.0f);
        m_pDesktop->RunUpdates(0.1f);
        EXPECT_FALSE(Visible(up));
        // The windows go first; the class outlives them and must not touch them.
        panel.DestroyWindows(false);
        m_pDesktop->RunUpdates(0.1f);
        s->OnLayout();
    }
}

TEST_F(ElementClassTest, MultiChoiceWrapsAndShowsItsValue)
{
    qC2dElementDesc missing;
    Add(missing, {Button("ENUM_PREV"), Button("VALUE")});
    Build(missing, qC2dMultiChoiceClass::kTypeId);
    EXPECT_EQ(missing.GetElementClass(), nullptr) << "no ENUM_NEXT";

    qC2dElementDesc choice;
    qC2dButtonDesc* prev = Button("ENUM_PREV");
    qC2dButtonDesc* next = Button("ENUM_NEXT");
    auto* value = new qC2dLabelDesc();
    value->m_sName = "VALUE";
    // This text is the label's own; it comes back when the list of choices is emptied.
    value->m_sText = "Pick one";
    Add(choice, {prev, next, value});
    Build(choice, qC2dMultiChoiceClass::kTypeId);
    auto* m = dynamic_cast<qC2dMultiChoiceClass*>(choice.GetElementClass());
    ASSERT_NE(m, nullptr);
    int calls = 0;
    m->m_dChange = Counter(calls);
    const auto shown = [&] { return value->GetWindow()->GetText(); };

    // AddChoice returns the index of the new entry.
    EXPECT_EQ(m->AddChoice("Low", 10), 0);
    m->SetIndex(0);
    Click(next);
    Click(prev);
    EXPECT_EQ(m->GetIndex(), 0) << "one choice: the buttons do nothing";
    EXPECT_EQ(calls, 0);

    m->AddChoice("Mid", 20);
    m->AddChoice("High", 30);
    m->SetIndex(2);
    EXPECT_EQ(shown(), qCTString<>("High"));
    EXPECT_EQ(calls, 0);
    // Both ends wrap: from 2 the next of three choices is 0, and the one before 0 is 2 again. Each
    // click reports one change, whereas SetIndex reported none.
    Click(next);
    EXPECT_EQ(m->GetIndex(), 0);
    EXPECT_EQ(shown(), qCTString<>("Low"));
    Click(prev);
    EXPECT_EQ(m->GetIndex(), 2);
    EXPECT_EQ(m->GetCurrentValue(), 30);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(m->FindChoice("Mid"), 1);
    EXPECT_EQ(m->FindChoice("mid"), -1);
    // Renaming the choice on display must refresh the label at once, without a new selection.
    m->SetChoiceText(2, "Top");
    EXPECT_EQ(shown(), qCTString<>("Top"));
    m->SetIndex(7);
    EXPECT_EQ(m->GetIndex(), 2) << "an index past the choices is refused";

    m->ClearChoices();
    EXPECT_EQ(shown(), qCTString<>("Pick one"));
    EXPECT_EQ(m->GetCurrentText(), qCTString<>()) << "the index is left past the emptied list";
    // With no choices left, a click must not step the stale index or report a change.
    Click(next);
    EXPECT_EQ(calls, 2);
}

TEST_F(ElementClassTest, ABuildAgainBindsAFreshInstance)
{
    qC2dElementDesc box;
    qC2dButtonDesc* on = Button("CHECKBOX_ON");
    Add(box, {on, Button("CHECKBOX_OFF")});
    Build(box, qC2dCheckboxClass::kTypeId);
    // The description still carries the first instance's click handler here. Since existing
    // handlers are kept, the second build would leave a pointer to a deleted object if that one
    // were not dropped or replaced.
    box.DestroyWindows(false);
    Build(box, qC2dCheckboxClass::kTypeId);
    ASSERT_NE(box.GetElementClass(), nullptr);
    EXPECT_EQ(on->GetClickHandler().m_pContext, box.GetElementClass()) << "not the deleted one's";
    Click(on);
    EXPECT_FALSE(static_cast<qC2dCheckboxClass*>(box.GetElementClass())->IsChecked());
}

TEST_F(ElementClassTest, ClassesKeepWorkingOnceTheScreenOwnsTheWindows)
{
    // A screen builds the tree and takes the windows: the descriptions forget them.
    qC2dElementDesc screen;
    auto* box = new qC2dElementDesc();
    box->m_uElementClassId = qC2dCheckboxClass::kTypeId;
    Add(*box, {Button("CHECKBOX_ON"), Button("CHECKBOX_OFF")});
    auto* slider = new qC2dElementDesc();
    slider->m_uElementClassId = qC2dSliderClass::kTypeId;
    qC2dButtonDesc* bg = Button("SL_CURSORBG", 0.0f, 0.5f, 1.0f, 0.5f);
    bg->m_fPivotX = 0.0f;
    qC2dButtonDesc* cursor = Button("SL_CURSOR");
    bg->AddChild(cursor);
    qC2dButtonDesc* more = Button("SL_MORE");
    Add(*slider, {Button("SL_MOUSE_ZONE", 0.5f, 0.5f, 1.0f, 1.0f), bg, more});
    auto* choice = new qC2dElementDesc();
    choice->m_uElementClassId = qC2dMultiChoiceClass::kTypeId;
    qC2dButtonDesc* next = Button("ENUM_NEXT");
    qC2dButtonDesc* value = Button("VALUE");
    Add(*choice, {Button("ENUM_PREV"), next, value});
    Add(screen, {box, slider, choice});
    // BuildWindows creates, lays out and hands over the windows in one go, so the behaviours must
    // hold on to the windows themselves and cannot go through their descriptions.
    qCUIWindow* built = screen.BuildWindows(m_pDesktop, m_pDesktop->GetRect());
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(box->GetChildren()[0]->GetWindow(), nullptr) << "the descriptions let go of the windows";

    // The clicks reach the windows the classes kept.
    auto click = [&](const char* name)
    {
        auto* window = static_cast<qCUIPictureButton*>(built->FindDescendant(qCTString<>(name)));
        ASSERT_NE(window, nullptr) << name;
        qSUIMouseEvent event;
        event.m_pWindow = window;
        event.m_iX = window->m_iWidth / 2;
        window->m_dClick(event);
    };
    auto* check = static_cast<qC2dCheckboxClass*>(box->GetElementClass());
    ASSERT_NE(check, nullptr);
    check->SetChecked(true);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_FALSE(built->FindDescendant(qCTString<>("CHECKBOX_OFF"))->IsVisible());
    click("CHECKBOX_ON");
    EXPECT_FALSE(check->IsChecked());
    EXPECT_TRUE(built->FindDescendant(qCTString<>("CHECKBOX_OFF"))->IsVisible());

    auto* s = static_cast<qC2dSliderClass*>(slider->GetElementClass());
    ASSERT_NE(s, nullptr);
    qCUIWindow* cursorWindow = built->FindDescendant(qCTString<>("SL_CURSOR"));
    // The background is 400 wide and the cursor 80, so the step from 0 to 0.1 moves the cursor
    // from -40 to 0.
    const i32 before = cursorWindow->m_iX;
    click("SL_MORE");
    EXPECT_FLOAT_EQ(s->GetValue(), 0.1f);
    EXPECT_GT(cursorWindow->m_iX, before) << "the cursor moves with the value";

    auto* m = static_cast<qC2dMultiChoiceClass*>(choice->GetElementClass());
    ASSERT_NE(m, nullptr);
    m->AddChoice("A", 1);
    m->AddChoice("B", 2);
    m->SetIndex(0);
    click("ENUM_NEXT");
    EXPECT_EQ(built->FindDescendant(qCTString<>("VALUE"))->GetText(), qCTString<>("B"));

    // Once the windows close the classes touch none of them.
    built->CloseAndDelete();
    // Without windows the box reports unchecked even right after being set; the two setters below
    // only have to return without using a window.
    check->SetChecked(true);
    EXPECT_FALSE(check->IsChecked());
    s->SetValue(0.5f);
    m->SetIndex(1);
}
