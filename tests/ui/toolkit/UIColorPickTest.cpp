/*
 * Checks the colour picker, the swatch and the control that opens the picker, along with the
 * colour search and hex text beneath them. A picker keeps a colour scaled into 0 to 1 and a
 * separate multiplier for brighter colours, and GetColor joins the two again. Edits reach it by
 * direct handler calls with a built event, and it reports each accepted one to a listener, marked
 * as final or not. Pickers and swatches live in the fixture's manager, and a picker that closes is
 * only queued, so Update has to run before it is gone.
 */
#include "UiDrawTestSupport.h"

#include "game_objects/EditorControlTestSupport.h"
#include "ui/toolkit/UIColorCtrl.h"
#include "ui/toolkit/UIColorPickWindow.h"
#include "ui/toolkit/UIColorZoneWindow.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

namespace
{
struct PickFixture : UiFontFixture
{
    // The picker's reports in order; a rejected edit leaves the count unchanged.
    std::vector<qSColorPickEvent> events;
    void OnPick(const qSColorPickEvent& event) { events.push_back(event); }
    qCColorPickWindow* Open(const qCColor& colour)
    {
        auto* picker = new qCColorPickWindow();
        picker->SetColor(colour);
        // Bound after SetColor, so that events holds what happens once the picker is set up.
        picker->m_dListener = qCTDelegate<void(const qSColorPickEvent&)>::FromMember<&PickFixture::OnPick>(this);
        manager.ShowModal(picker, true, false, desktop);
        return picker;
    }
    // The colour with its multiplier applied, unlike m_cColor: (1, 0.5, 0, 1) with multiplier 2
    // comes back as (2, 1, 0, 1).
    static qCColor Result(const qCColorPickWindow* picker)
    {
        qCColor c;
        picker->GetColor(&c);
        return c;
    }
    // Acts as a finished edit: it sets the text, then calls the handler that belongs to the field
    // with the final flag true. The hex and multiplier fields have handlers of their own, and any
    // other field goes to OnFieldChange, so a field passed here must belong to the given picker.
    static void Type(qCUIWindow* field, const char* text, qCColorPickWindow* picker)
    {
        field->SetText(text);
        const qSUIChangeEvent event{field, true};
        if (field == picker->GetHexEdit())
            picker->OnHexChange(event);
        else if (field == picker->GetMultiplierField())
            picker->OnMultiplierChange(event);
        else
            picker->OnFieldChange(event);
    }
};

// Compares each channel on its own. Checks on colours that went through hue, saturation, light or
// value pass a wider tolerance for the rounding of that conversion.
void ExpectColour(const qCColor& actual, const qCColor& expected, f32 tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.m_fR, expected.m_fR, tolerance);
    EXPECT_NEAR(actual.m_fG, expected.m_fG, tolerance);
    EXPECT_NEAR(actual.m_fB, expected.m_fB, tolerance);
    EXPECT_NEAR(actual.m_fA, expected.m_fA, tolerance);
}
} // namespace

TEST_F(PickFixture, SwatchesNormaliseHdrShowTheCheckerAndGreyWhenDisabled)
{
    struct Case
    {
        qCColor colour;
        bool enabled;
        u32 fills;       // checker adds three
        qCColor shown;   // last fill
        qCColor inner;   // second outline, alpha 0 when none
    };
    const qCColor none(0, 0, 0, 0);
    const qCColor white(1, 1, 1, 1);
    const qCColor grey(0.5f, 0.5f, 0.5f, 1);
    // A colour with a channel above 1 is divided by its largest one, so (2, 1, 0.5) shows as (1,
    // 0.5, 0.25), and a second outline marks it. That outline is white, or grey when the swatch is
    // disabled. Alpha 0.99 is already enough to bring in the checker.
    const Case cases[] = {
        {{2, 1, 0.5f, 1}, true, 1, {1, 0.5f, 0.25f, 1}, white},
        {{1, 1, 1, 1}, true, 1, {1, 1, 1, 1}, none},
        {{1, 0, 0, 0.99f}, true, 4, {1, 0, 0, 0.99f}, none},
        {{4, 2, 0, 1}, false, 1, {1, 0.5f, 0, 1}, grey},
    };
    for (const Case& c : cases)
    {
        auto* swatch = new qCUIColorZoneWindow();
        desktop->AddChild(swatch);
        swatch->SetPosition(10, 20);
        swatch->SetSize(15, 9);
        swatch->m_cColor = c.colour;
        swatch->SetEnabled(c.enabled);
        DrawRecorder drawer;
        Draw(drawer);
        ASSERT_EQ(drawer.fills.size(), c.fills);
        ExpectColour(drawer.fills.back().colour, c.shown);
        // Half of 15 by 9 is 7 by 4 in whole pixels, so the two checker tiles lie on a diagonal
        // from (10, 20) to (17, 24).
        if (c.fills == 4)
        {
            EXPECT_EQ(drawer.fills[1].rect, (qSUIRect{10, 20, 7, 4}));
            EXPECT_EQ(drawer.fills[2].rect, (qSUIRect{17, 24, 7, 4}));
        }
        ASSERT_EQ(drawer.outlines.size(), c.inner.m_fA == 0 ? 1u : 2u);
        if (c.inner.m_fA != 0)
        {
            // The second outline sits one pixel inside the first: 15 - 2 is 13 and 9 - 2 is 7.
            EXPECT_EQ(drawer.outlines[1], (qSUIRect{11, 21, 13, 7}));
            ExpectColour(drawer.outlineColours[1], c.inner);
        }
        // Takes the swatch away so that the next case records the fills of its own swatch alone.
        swatch->CloseAndDelete();
    }
}

TEST_F(PickFixture, SetColorSplitsHdrAndFillsTheFields)
{
    // The largest channel is 2, so that becomes the multiplier and the channels are halved.
    qCColorPickWindow* picker = Open({2, 1, 0, 1});
    ExpectColour(picker->m_cColor, {1, 0.5f, 0, 1});
    EXPECT_EQ(picker->m_fMultiplier, 2.0f);
    ExpectColour(Result(picker), {2, 1, 0, 1});
    EXPECT_STREQ(picker->GetMultiplierField()->GetText().CStr(), "2");
    // The fields asked for with true show 0 to 255, cut and not rounded: 0.5 * 255 is 127.5 and
    // reads 127.
    EXPECT_STREQ(picker->GetField(qCColorPickWindow::Field_Green, true)->GetText().CStr(), "127");
    EXPECT_TRUE(events.empty()) << "SetColor does not notify";

    // No channel is above 1, so the multiplier returns to 1. A grey has no hue of its own, and
    // both hue and saturation must read 0.
    picker->SetColor({0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(picker->m_fMultiplier, 1.0f);
    EXPECT_EQ(picker->m_fSaturation, 0.0f);
    EXPECT_EQ(picker->m_fHue, 0.0f);
    EXPECT_FLOAT_EQ(picker->m_fValue, 0.5f);
    EXPECT_FLOAT_EQ(picker->m_fLight, 0.5f);
    EXPECT_STREQ(picker->GetHexEdit()->GetText().CStr(), "7f7f7f7f");
    EXPECT_STREQ(picker->GetField(qCColorPickWindow::Field_Value)->GetText().CStr(), "0.50");
    EXPECT_EQ(picker->GetMultiplierField()->GetRight() + 0, picker->GetMultiplierField()->GetX() + 40);
}

TEST_F(PickFixture, FieldsHexAndMultiplierEditTheColourLive)
{
    qCColorPickWindow* picker = Open({0, 0, 0, 1});
    Type(picker->GetField(qCColorPickWindow::Field_Red, true), "300", picker);
    EXPECT_EQ(picker->m_cColor.m_fR, 1.0f) << "300 / 255 clamped";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].m_bFinal);

    // Eight digits set alpha as well: 80 is 128, so alpha becomes 128 / 255.
    Type(picker->GetHexEdit(), "00ff0080", picker);
    ExpectColour(picker->m_cColor, {0, 1, 0, 128.0f / 255.0f});
    // Only "12" can be read as a channel here. The picker then turns white and does not keep the
    // green from before.
    Type(picker->GetHexEdit(), "12zz", picker);
    // Fewer than three fields: opaque white.
    ExpectColour(picker->m_cColor, {1, 1, 1, 1});
    // Six digits leave alpha out, and it is taken as 1.
    Type(picker->GetHexEdit(), "0000ff", picker);
    ExpectColour(picker->m_cColor, {0, 0, 1, 1});
    const size_t before = events.size();
    // "inf" and "nan" are spellings that the standard number parsers accept, so they need a
    // refusal of their own beside empty and plain wrong text.
    for (const char* bad : {"inf", "nan", "", "x"})
        Type(picker->GetMultiplierField(), bad, picker);
    EXPECT_EQ(picker->m_fMultiplier, 1.0f);
    Type(picker->GetField(qCColorPickWindow::Field_Alpha), "junk", picker);
    EXPECT_EQ(events.size(), before) << "rejected texts change nothing";

    // The multiplier scales the result and leaves m_cColor alone, so blue 1 comes out of GetColor
    // as 3 with alpha still 1.
    Type(picker->GetMultiplierField(), "3", picker);
    ExpectColour(Result(picker), {0, 0, 3, 1});
    // A fully saturated blue at light 0.25 has its largest channel at 2 * 0.25, which is 0.5.
    // Setting the value to 1 afterwards brings back full blue.
    Type(picker->GetField(qCColorPickWindow::Field_Light), "0.25", picker);
    ExpectColour(picker->m_cColor, {0, 0, 0.5f, 1}, 1e-5f);
    Type(picker->GetField(qCColorPickWindow::Field_Value), "1", picker);
    ExpectColour(picker->m_cColor, {0, 0, 1, 1}, 1e-5f);

    // A change that is not final (typing in progress) is ignored.
    picker->GetField(qCColorPickWindow::Field_Red)->SetText("1");
    picker->OnFieldChange({picker->GetField(qCColorPickWindow::Field_Red), false});
    EXPECT_EQ(picker->m_cColor.m_fR, 0.0f);
}

// Drags through the handlers with hand-made states: LeftButton(true, true, false) is the press,
// (true, false, false) a move while held and (false, false, true) the release. Columns of the zone
// run from no saturation to full, and row 0 is full value.
TEST_F(PickFixture, ZoneAndStripsPickWhileDragging)
{
    qCColorPickWindow* picker = Open({1, 0, 0, 1});
    qSUIMouseEvent event;
    event.m_pWindow = picker->GetZone();
    event.m_iX = 400; // beyond the right edge: column 255
    event.m_iY = -20; // above the top: row 0
    event.m_oState = LeftButton(true, true, false);
    picker->OnZoneMouse(event);
    EXPECT_TRUE(picker->m_bZoneDragging);
    // The capture keeps the drag with the zone when the pointer leaves it, which is why positions
    // outside are pulled to the nearest edge and not ignored.
    EXPECT_EQ(manager.GetCapture(), picker->GetZone());
    ExpectColour(picker->m_cColor, {1, 0, 0, 1});
    ASSERT_EQ(events.size(), 1u);
    // Column 0 has no saturation and row 0 has full value, so any hue gives white here.
    event.m_iX = 0;
    event.m_oState = LeftButton(true, false, false);
    picker->OnZoneMouse(event);
    ExpectColour(picker->m_cColor, {1, 1, 1, 1});
    event.m_oState = LeftButton(false, false, true);
    picker->OnZoneMouse(event);
    EXPECT_FALSE(picker->m_bZoneDragging);
    EXPECT_EQ(manager.GetCapture(), nullptr);

    // Picking a grey moves the hue to 0 but leaves the zone as shown: the next pick reads what is
    // drawn (blue at column 255, row 0), not a red zone.
    picker->SetColor({0, 0, 1, 1});
    event.m_pWindow = picker->GetZone();
    event.m_iX = 0;
    event.m_iY = 0;
    event.m_oState = LeftButton(true, true, false);
    picker->OnZoneMouse(event);
    ExpectColour(picker->m_cColor, {1, 1, 1, 1});
    event.m_iX = 255;
    event.m_oState = LeftButton(true, false, false);
    picker->OnZoneMouse(event);
    ExpectColour(picker->m_cColor, {0, 0, 1, 1});
    event.m_oState = LeftButton(false, false, true);
    picker->OnZoneMouse(event);

    // Hue row 255 is hue 1, which wraps to red.
    picker->SetColor({0, 0, 1, 1});
    event.m_pWindow = picker->GetHueStrip();
    event.m_iY = 255;
    event.m_oState = LeftButton(true, true, false);
    picker->OnHueStripMouse(event);
    ExpectColour(picker->m_cColor, {1, 0, 0, 1}, 1e-5f);

    event.m_pWindow = picker->GetAlphaStrip();
    // Alpha falls from top to bottom: 1 - 51 / 255 is 0.8. The event still holds the press set for
    // the hue strip, so this counts as a press too.
    event.m_iY = 51;
    picker->OnAlphaStripMouse(event);
    EXPECT_NEAR(picker->m_cColor.m_fA, 0.8f, 1e-6f);

    qSUIMouseEvent click;
    click.m_pWindow = picker->GetBasicSwatches()[17 + 8];
    click.m_oState = LeftButton(true, true, false);
    picker->OnSwatchMouse(click);
    ExpectColour(picker->m_cColor, {0, 1, 1, 1}, 1e-5f);
}

TEST_F(PickFixture, OkStoresTheHistoryThroughTheEditorAndCancelRestores)
{
    CTestEditorBehaviour behaviour;
    // Has to be in place before a picker opens, because the picker fills its history from these
    // values.
    CEditorBehaviourScope scope(&behaviour);
    behaviour.m_oValues["ColorPickerHistory.0"] = "[0|0|1|1]";
    behaviour.m_oValues["ColorPickerHistory.1"] = "[1|0.5|0|1]";
    qCColorPickWindow* picker = Open({1, 0.5f, 0, 1});
    ExpectColour(picker->m_vHistory[1], {1, 0.5f, 0, 1});
    // No value is stored for entry 2, and such an entry is white.
    ExpectColour(picker->m_vHistory[2], {1, 1, 1, 1});
    qSUIMouseEvent click;
    picker->OnOk(click);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].m_bFinal);
    // The chosen colour was entry 1 and moves to 0, which pushes blue from 0 to 1. It is moved and
    // not added a second time.
    ExpectColour(picker->m_vHistory[0], {1, 0.5f, 0, 1});
    // Moved to the front, the others keep their order.
    ExpectColour(picker->m_vHistory[1], {0, 0, 1, 1});
    EXPECT_EQ(behaviour.m_oValues["ColorPickerHistory.0"], "[1|0.5|0|1]");
    EXPECT_EQ(behaviour.m_oValues["ColorPickerHistory.31"], "[1|1|1|1]");
    EXPECT_TRUE(manager.IsQueuedForDeletion(picker));
    // Carries out the queued deletion, so picker must not be touched from here on.
    manager.Update(0.0f);
    EXPECT_TRUE(manager.GetModalStack().IsEmpty());

    qCColorPickWindow* second = Open({4, 0, 0, 0.5f});
    // Changes the colour first, so that Cancel has something to undo. Both the colour and the
    // multiplier of 4 must come back.
    Type(second->GetField(qCColorPickWindow::Field_Green), "1", second);
    second->OnCancel(click);
    ExpectColour(Result(second), {4, 0, 0, 0.5f});
    EXPECT_EQ(behaviour.m_oValues.size(), 32u);
    // A value the search cannot leave behind unnoticed: the colour is at the front, so 9 has to
    // become 0. Being off by 1e-6 in green still counts as a match.
    u32 index = 9;
    EXPECT_TRUE(second->FindColor({1, 0.5f + 1e-6f, 0, 1}, &index));
    EXPECT_EQ(index, 0u);
    manager.Update(0.0f);
}

TEST_F(PickFixture, ColourControlOpensOnePickerAndFollowsIt)
{
    auto* control = new qCUIColorCtrl();
    desktop->AddChild(control);
    control->SetSize(40, 16);
    // One entry for each notification, holding its final flag.
    std::vector<bool> finals;
    struct Listener
    {
        std::vector<bool>* finals;
        // The delegate's signature returns a window, and this listener has none to give.
        qCUIWindow* On(const qSUIChangeEvent& e)
        {
            finals->push_back(e.m_bFinal);
            return nullptr;
        }
    } listener{&finals};
    control->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&Listener::On>(&listener);
    // The control already has this red. A set that is not final then stays silent, while a final
    // one notifies even though the colour is the same.
    control->SetColor({1, 0, 0, 1}, false);
    EXPECT_TRUE(finals.empty()) << "same colour, not final";
    control->SetColor({1, 0, 0, 1}, true);
    EXPECT_EQ(finals.size(), 1u);

    qSUIMouseEvent press;
    press.m_pWindow = control;
    press.m_oState = LeftButton(true, true, false);
    control->OnMouseEvent(press);
    qCColorPickWindow* picker = control->GetPicker();
    ASSERT_NE(picker, nullptr);
    // A second press while the picker is open must keep the one there is and not stack another.
    control->OnMouseEvent(press);
    EXPECT_EQ(control->GetPicker(), picker);
    // The edit goes from the field to the picker and on to the control, which takes the colour at
    // once and passes it on as not final.
    Type(picker->GetField(qCColorPickWindow::Field_Blue), "1", picker);
    ExpectColour(control->GetColor(), {1, 0, 1, 1});
    EXPECT_FALSE(finals.back());
    picker->OnOk(press);
    EXPECT_TRUE(finals.back());
    manager.Update(0.0f);
    EXPECT_EQ(control->GetPicker(), nullptr) << "the picker's close made the control forget it";

    // Destroyed with its picker open: the picker closes without notifying.
    control->OnMouseEvent(press);
    ASSERT_NE(control->GetPicker(), nullptr);
    const size_t count = finals.size();
    // Destroying the control has to close its picker as well, or the picker would stay modal and
    // report to a control that is gone.
    control->CloseAndDelete();
    manager.Update(0.0f);
    EXPECT_TRUE(manager.GetModalStack().IsEmpty());
    EXPECT_EQ(finals.size(), count);

    auto* disabled = new qCUIColorCtrl();
    desktop->AddChild(disabled);
    disabled->SetSize(20, 10);
    disabled->SetEnabled(false);
    disabled->OnMouseEvent(press);
    EXPECT_EQ(disabled->GetPicker(), nullptr);
}

TEST(ColorVector, FindTakesTheFirstColourWhoseSummedDifferenceIsBelowTheTolerance)
{
    qCTVector<qCColor> colours;
    u32 index = 7;
    EXPECT_FALSE(colours.Find({1, 1, 1, 1}, &index));
    colours.Append({1, 0.5f, 0, 1});
    colours.Append({0, 0, 1, 1});
    colours.Append({0, 0, 1, 1});

    struct FindCase
    {
        qCColor colour;
        bool found;
        u32 index;
    };
    // Differences are added over the four channels: 2e-6 + 1.5e-6 is 3.5e-6 and matches, 2e-6 +
    // 2.5e-6 is 4.5e-6 and does not. An index of 7 means the search left it untouched.
    const FindCase cases[] = {
        {{1, 0.5f, 0, 1}, true, 0},
        {{1, 0.5f, 3.5e-6f, 1}, true, 0},
        {{1, 0.5f, 4.5e-6f, 1}, false, 7},
        {{0, 0, 1, 1}, true, 1}, // the first of two equal entries
        {{2e-6f, 1.5e-6f, 1, 1}, true, 1},
        {{2e-6f, 2.5e-6f, 1, 1}, false, 7}, // each channel near, their sum not
        {{0, 0, 1, 0.5f}, false, 7},
    };
    for (const FindCase& c : cases)
    {
        index = 7;
        EXPECT_EQ(colours.Find(c.colour, &index), c.found) << c.colour.m_fR << " " << c.colour.m_fB;
        EXPECT_EQ(index, c.index) << c.colour.m_fR << " " << c.colour.m_fB;
    }
    // The index is optional, and null only asks whether the colour is there.
    EXPECT_TRUE(colours.Find({0, 0, 1, 1}, nullptr));
}

TEST(ColorHexText, ChannelsAreClampedAndFieldsReadAsScanned)
{
    struct WriteCase
    {
        qCColor colour;
        const char* text;
    };
    // Channels are clamped and then cut to a byte: 2 gives ff, -1 gives 00, 0.999 * 255 is 254.7
    // and gives fe, and 0.004 * 255 is 1.02 and gives 01.
    const WriteCase written[] = {
        {{2.0f, -1.0f, 0.5f, 1.0f}, "#ff007fff"},
        {{0.5f, 0.5f, 0.5f, 0.5f}, "#7f7f7f7f"},
        {{0.999f, 0.004f, 0, 0}, "#fe010000"},
    };
    for (const WriteCase& w : written)
    {
        // Begins with "#" to show that ToHexString appends to the text and does not replace it.
        qCTString<> text("#");
        w.colour.ToHexString(text);
        EXPECT_STREQ(text.CStr(), w.text);
    }

    struct HexCase
    {
        const char* text;
        qCColor expected;
    };
    // A field is up to two digits and blanks may part them. "80ff00zz" yields three fields, so
    // alpha is 1, while "f0f" yields just f0 and f, which is too few and leaves the colour as it
    // was.
    const HexCase cases[] = {
        {"ff ff 00", {1, 1, 0, 1}},
        {"1 2 3 4", {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}},
        {"80ff00zz", {128 / 255.0f, 1, 0, 1}},
        {"00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"f0f", {0.5f, 0.5f, 0.5f, 0.5f}},
        {"", {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const HexCase& c : cases)
    {
        // Starts as a grey that differs from the other results, so a text that is refused can be
        // told from one that was read.
        qCColor out(0.5f, 0.5f, 0.5f, 0.5f);
        out.FromHexString(c.text);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(ColorZoneWindow, AddColorZoneAppendsAWhiteSwatch)
{
    qCUIWindow parent;
    // An earlier child, so that being the last child says something about where the swatch was
    // added.
    parent.AddWindow();
    qCUIColorZoneWindow* zone = parent.AddColorZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetParent(), &parent);
    EXPECT_EQ(parent.GetLastChild(), zone);
    EXPECT_EQ(zone->m_cColor, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
}
