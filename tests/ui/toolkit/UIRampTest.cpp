/*
 * Drives the float, Vec2 and colour ramp controls by passing mouse and key events straight to
 * them, then reads back keys, selection, display range, modal editors and recorded draw calls. The
 * fixture gives each control the same size and binds its change delegate to one counter, so a test
 * can tell an edit that notifies from one that does not. The expected positions follow (x + 1) /
 * 100, so x 49 means 0.5 and x 59 means 0.6. Editor edits are made by setting a field's text and
 * then calling its change handler, since the tests run no keyboard input through the fields.
 */
#include "UiDrawTestSupport.h"

#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIColorPickWindow.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UIRamp.h"

#include <gtest/gtest.h>

namespace
{
struct LineRecorder : DrawRecorder
{
    std::vector<std::pair<qCVec2, qCVec2>> lines;
    struct Gradient
    {
        qSUIRect rect;
        qCColor left;
        qCColor right;
    };
    std::vector<Gradient> gradients;
    // Thickness and colour are dropped because the tests compare end points alone.
    void DrawLine(const qCVec2& from, const qCVec2& to, f32, const qCColor&) override { lines.push_back({from, to}); }
    void UiFillGradient(const qSUIRect& rect, const qCColor& left, const qCColor& right) override
    {
        gradients.push_back({rect, left, right});
    }
};

qSUIMouseState Button(u32 button, bool held, bool pressed, bool released, bool dbl = false)
{
    qSUIMouseState state;
    // The order is held, pressed, released, double click. The other buttons keep their default
    // state, so one event concerns one button.
    state.m_aButtons[button] = {u8(held), u8(pressed), u8(released), u8(dbl)};
    return state;
}

// The counter is shared by every control the fixture adds, so a test with two ramps has to reset
// it before counting for one of them.
struct RampFixture : UiFontFixture
{
    u32 changes = 0;
    qCUIWindow* OnChange(const qSUIChangeEvent&)
    {
        ++changes;
        return nullptr;
    }
    template <class T>
    T* Add()
    {
        // The desktop receives the new control and the fixture keeps no pointer to delete it by.
        // Repeated calls stack controls on the same spot, which does not disturb input because the
        // tests call OnMouse on the control itself, without a hit test.
        auto* ramp = new T();
        desktop->AddChild(ramp);
        ramp->SetPosition(10, 10);
        // A margin of 5 on each side turns 110 x 50 into the client size.
        ramp->SetSize(110, 50); // client 100 x 40, key band from y 30
        ramp->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&RampFixture::OnChange>(this);
        return ramp;
    }
    template <class T>
    void Press(T* ramp, i32 x, u32 button = qSUIMouseState::Left, i32 y = 35)
    {
        // A press is held and pressed together. A drag step is held alone and a release is
        // neither, so the tests build those two states themselves. The default y of 35 lies inside
        // the key band.
        ramp->OnMouse({x, y}, Button(button, true, true, false));
    }
};

// The evaluator is selected once, after the last key is in, so the choice is made for the complete
// ramp.
qCFloatRamp MakeFloatRamp(std::initializer_list<std::pair<f32, f32>> keys)
{
    qCFloatRamp ramp;
    for (const auto& [p, v] : keys)
        ramp.SetKey(p, v);
    ramp._SelectEvaluator();
    return ramp;
}
} // namespace

TEST_F(RampFixture, DisplayRangesFollowTheKeys)
{
    qCUIFloatRamp* floats = Add<qCUIFloatRamp>();
    EXPECT_EQ(floats->m_iContentWidth, 100);
    // The largest value becomes the upper limit, but the smallest value, 0.2, does not become the
    // lower one.
    floats->SetRamp(MakeFloatRamp({{0.0f, 0.2f}, {1.0f, 0.8f}}));
    EXPECT_FLOAT_EQ(floats->m_fMax, 0.8f);
    EXPECT_EQ(floats->m_fMin, 0.0f) << "the minimum never exceeds 0";

    qCUIVec2Ramp* vectors = Add<qCUIVec2Ramp>();
    qCVec2Ramp v;
    v.SetKey(0.0f, {0.2f, -1.0f});
    v.SetKey(1.0f, {0.8f, 3.0f});
    vectors->SetRamp(v);
    // Vec2 ranges are kept per component and follow the keys at both ends: the X minimum stays at
    // 0.2 and is not pulled down to 0 as it is for the float ramp.
    EXPECT_FLOAT_EQ(vectors->m_v2Min.m_fX, 0.2f);
    EXPECT_FLOAT_EQ(vectors->m_v2Max.m_fX, 0.8f);
    EXPECT_FLOAT_EQ(vectors->m_v2Min.m_fY, -1.0f);
}

TEST_F(RampFixture, KeyBandSelectsDragsInsertsAndDeletes)
{
    qCUIFloatRamp* ramp = Add<qCUIFloatRamp>();
    ramp->SetRamp(MakeFloatRamp({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}));

    Press(ramp, 49); // t = 0.5
    EXPECT_EQ(ramp->GetSelectedKey(), 0.5f);
    // A move of two pixels stays under the key's tolerance; a larger one moves it.
    ramp->OnMouse({51, 35}, Button(qSUIMouseState::Left, true, false, false));
    EXPECT_EQ(ramp->GetSelectedKey(), 0.5f);
    // x 59 gives 60 / 100 = 0.6, a tenth away from the key and well past the tolerance, so the key
    // moves and the selection follows it to the new position.
    ramp->OnMouse({59, 35}, Button(qSUIMouseState::Left, true, false, false));
    EXPECT_FLOAT_EQ(ramp->GetSelectedKey(), 0.6f);
    EXPECT_TRUE(ramp->m_bMoved);
    EXPECT_EQ(ramp->GetRamp().GetKeyCount(), 3u);
    EXPECT_FLOAT_EQ(ramp->GetRamp().GetKeys()[1].m_fPosition, 0.6f);
    // One notification in total: neither setting the ramp, nor selecting the key, nor the move
    // under the tolerance counts as a change.
    EXPECT_EQ(changes, 1u);
    ramp->OnMouse({59, 35}, Button(qSUIMouseState::Left, false, false, true));
    EXPECT_FALSE(ramp->m_bMoved);

    // End keys never move; Delete on them is swallowed.
    Press(ramp, 0);
    EXPECT_EQ(ramp->GetSelectedKey(), 0.0f);
    // x 30 would be position 0.31, far beyond the tolerance, so it is the rule for end keys that
    // holds this key at 0.
    ramp->OnMouse({30, 35}, Button(qSUIMouseState::Left, true, false, false));
    EXPECT_EQ(ramp->GetRamp().GetKeys()[0].m_fPosition, 0.0f);
    qSUIKeyEvent del;
    del.m_uKeyCode = 68;
    ramp->OnKey(del);
    // The event is consumed although no key was removed, so a parent window does not act on it.
    EXPECT_TRUE(del.m_bStop);
    EXPECT_EQ(ramp->GetRamp().GetKeyCount(), 3u);

    // A right click away from keys inserts the evaluated value and selects it; on a key nothing.
    Press(ramp, 19, qSUIMouseState::Right); // t = 0.2
    ASSERT_EQ(ramp->GetRamp().GetKeyCount(), 4u);
    EXPECT_FLOAT_EQ(ramp->GetSelectedKey(), 0.2f);
    // The neighbours are (0, 0) and (0.6, 1) after the drag above, so linear interpolation at 0.2
    // gives 0.2 / 0.6 = 1/3.
    EXPECT_NEAR(ramp->GetRamp().FindKey(0.2f)->m_Value, 1.0f / 3.0f, 1e-6f);
    // x 20 is position 0.21, within the tolerance of the key just inserted at 0.2, so it counts as
    // a click on that key.
    Press(ramp, 20, qSUIMouseState::Right);
    EXPECT_EQ(ramp->GetRamp().GetKeyCount(), 4u);

    qSUIKeyEvent again;
    again.m_uKeyCode = 68;
    ramp->OnKey(again);
    EXPECT_EQ(ramp->GetRamp().GetKeyCount(), 3u);
    // Deleting the selected key leaves no selection behind, which the next Delete depends on.
    EXPECT_FALSE(ramp->HasSelectedKey());
    qSUIKeyEvent nothing;
    nothing.m_uKeyCode = 68;
    ramp->OnKey(nothing);
    EXPECT_FALSE(nothing.m_bStop) << "no selection: Delete goes on up the chain";

    // A press away from every key clears the selection.
    Press(ramp, 59);
    // The press before this one selects the key at 0.6, so there is a selection to lose. x 80 is
    // position 0.81, far from the keys at 0.6 and 1.
    Press(ramp, 80);
    EXPECT_FALSE(ramp->HasSelectedKey());
}

TEST_F(RampFixture, CopyThenPasteReproducesTheKeysAndBadTextChangesNothing)
{
    qCUIColorRamp* source = Add<qCUIColorRamp>();
    qCColorRamp colours;
    colours.SetKey(0.0f, {1.0f, 0.0f, 0.0f, 1.0f});
    colours.SetKey(0.25f, {4.0f, 0.5f, 0.125f, 0.5f});
    source->SetRamp(colours);
    qCTString<> text;
    ASSERT_TRUE(qCUIColorRamp::WriteRampText(source->m_oRamp, text));
    // Searching backwards from index 0 can match at the very start only, so this is a starts-with
    // check.
    EXPECT_EQ(std::string(text.CStr()).rfind("//QPROJECT qCTextSaver", 0), 0u);
    EXPECT_NE(std::string(text.CStr()).find("//V1.15"), std::string::npos);
    EXPECT_NE(std::string(text.CStr()).find("//FLAGS=0"), std::string::npos);

    qCUIColorRamp* target = Add<qCUIColorRamp>();
    // Both ramps report to the same counter, so it is cleared before the paste is measured.
    changes = 0;
    ASSERT_TRUE(target->PasteText(text.CStr()));
    EXPECT_EQ(changes, 1u);
    ASSERT_EQ(target->GetRamp().GetKeyCount(), 2u);
    // The red value of 4 must come back as it was: the text form does not clamp components to 1.
    EXPECT_EQ(target->GetRamp().GetKeys()[1].m_Value, qCColor(4.0f, 0.5f, 0.125f, 0.5f));

    std::string v2 = text.CStr();
    // 7 is the length of the version mark being replaced, so the rest of the text stays as it was.
    v2.replace(v2.find("//V1.15"), 7, "//V2.0");
    // Dropping the last 12 characters leaves a valid start with an incomplete end, which has to be
    // refused as a whole and not pasted in part.
    std::string cut = std::string(text.CStr()).substr(0, text.GetLength() - 12);
    for (const std::string& bad : {v2, cut, std::string("garbage"), std::string()})
    {
        EXPECT_FALSE(target->PasteText(bad.c_str()));
        EXPECT_EQ(target->GetRamp().GetKeyCount(), 2u);
    }
    // Still the one change from the good paste: a refused paste does not notify.
    EXPECT_EQ(changes, 1u);
}

TEST_F(RampFixture, FloatRampDrawsItsPolylineAndSelectedValue)
{
    qCUIFloatRamp* ramp = Add<qCUIFloatRamp>();
    ramp->SetRamp(MakeFloatRamp({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.5f}}));
    LineRecorder drawer;
    Draw(drawer);
    // Three keys make two segments.
    ASSERT_EQ(drawer.lines.size(), 2u);
    // Client at (15, 15): graph top 25, bottom 25 + 19; x of position 0.5 is 15 + 50.
    EXPECT_EQ(drawer.lines[0].second.m_fX, 65.0f);
    // The largest value, 1, lies on the graph's top row and the value 0 on its bottom row, 44,
    // just above the key band that starts at 15 + 30 = 45.
    EXPECT_EQ(drawer.lines[0].second.m_fY, 25.0f);
    EXPECT_EQ(drawer.lines[0].first.m_fY, 44.0f);
    ramp->SetSelectedKey(0.5f);
    LineRecorder selected;
    Draw(selected);
    bool shown = false;
    for (const auto& text : selected.texts)
        shown |= text.text == "x=0.5 y=1";
    EXPECT_TRUE(shown);

    // Both keys are 0, so minimum and maximum coincide and there is no height to scale the values
    // by.
    ramp->SetRamp(MakeFloatRamp({{0.0f, 0.0f}, {1.0f, 0.0f}}));
    LineRecorder flat;
    Draw(flat);
    EXPECT_TRUE(flat.lines.empty()) << "an empty range draws no polyline";
}

TEST_F(RampFixture, ColourRampGradientsNormaliseAndOneKeyFillsTheBar)
{
    qCUIColorRamp* ramp = Add<qCUIColorRamp>();
    qCColorRamp colours;
    colours.SetKey(0.0f, {4.0f, 0.0f, 0.0f, 1.0f});
    ramp->SetRamp(colours);
    LineRecorder drawer;
    Draw(drawer);
    ASSERT_EQ(drawer.gradients.size(), 2u);
    // The colour is divided by its largest component for display: 4 / 4 = 1. The stored key keeps
    // its 4.
    EXPECT_EQ(drawer.gradients[1].left, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(drawer.gradients[1].rect.m_iWidth, 100);

    // One picker at a time.
    ramp->SetSelectedKey(0.0f);
    ramp->OpenValueEditor();
    qCColorPickWindow* picker = ramp->m_pPicker;
    ASSERT_NE(picker, nullptr);
    ramp->OpenValueEditor();
    EXPECT_EQ(ramp->m_pPicker, picker);
    EXPECT_EQ(manager.GetTopModal(), picker);
    // The field works on the normalised colour, so 0.5 is scaled back by the key's 4 and is stored
    // as green 2, while red stays 4.
    picker->GetField(qCColorPickWindow::Field_Green)->SetText("0.5");
    picker->OnFieldChange({picker->GetField(qCColorPickWindow::Field_Green), true});
    EXPECT_EQ(ramp->GetRamp().GetKeys()[0].m_Value, qCColor(4.0f, 2.0f, 0.0f, 1.0f));
    ramp->CloseAndQueueDelete();
    manager.Update(0.0f);
    // Closing the ramp takes its picker off the modal stack as well.
    EXPECT_TRUE(manager.GetModalStack().IsEmpty());
}

TEST_F(RampFixture, RightClickAboveTheBandOffersCopyAndPaste)
{
    EnsureMetaStarted();
    qCUIFloatRamp* ramp = Add<qCUIFloatRamp>();
    ramp->SetRamp(MakeFloatRamp({{0.0f, 0.0f}, {1.0f, 1.0f}}));
    // x 50 is position 0.51, far from both keys, so the same click inside the band would insert a
    // key. Only y 10 makes it a menu click.
    Press(ramp, 50, qSUIMouseState::Right, 10);
    EXPECT_EQ(ramp->GetRamp().GetKeyCount(), 2u) << "no key inserted above the band";
    auto* menu = static_cast<qCUIMenu*>(desktop->FindDescendantOfKind(qCUIMenu::GetStaticMetaClass()));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 2u);
    EXPECT_STREQ(menu->GetItem(0)->m_sLabel.CStr(), "Copy values");
    EXPECT_STREQ(menu->GetItem(1)->m_sLabel.CStr(), "Paste values");
    EXPECT_EQ(menu->GetItem(1)->m_vSelection.GetCount(), 1u);
    menu->CloseAndDelete();
}

TEST_F(RampFixture, ValueEditorsSetTheSelectedKey)
{
    qCUIFloatRamp* floats = Add<qCUIFloatRamp>();
    floats->SetRamp(MakeFloatRamp({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}));
    Press(floats, 49);
    // The double click arrives on a held button without a new press, after the press above has
    // selected the key.
    floats->OnMouse({49, 35}, Button(qSUIMouseState::Left, true, false, false, true));
    auto* spinner = dynamic_cast<qCUISpinner*>(manager.GetTopModal());
    ASSERT_NE(spinner, nullptr) << "a double click opens the spinner";
    EXPECT_STREQ(spinner->GetText().CStr(), "1");
    spinner->SetText("0.75");
    spinner->OnChange({spinner, true});
    EXPECT_EQ(floats->GetRamp().FindKey(0.5f)->m_Value, 0.75f);
    // The display range is worked out again after the edit, so the maximum drops from 1 to 0.75.
    EXPECT_EQ(floats->m_fMax, 0.75f);
    spinner->SetText("abc");
    spinner->OnChange({spinner, true});
    EXPECT_EQ(floats->GetRamp().FindKey(0.5f)->m_Value, 0.0f) << "text that is no number sets 0";
    floats->SetFocus();
    EXPECT_TRUE(manager.IsQueuedForDeletion(spinner)) << "the spinner goes with the focus";
    manager.Update(0.0f);

    qCUIVec2Ramp* vectors = Add<qCUIVec2Ramp>();
    qCVec2Ramp v;
    v.SetKey(0.0f, {0.0f, 0.0f});
    v.SetKey(1.0f, {1.0f, 2.0f});
    vectors->SetRamp(v);
    vectors->SetSelectedKey(1.0f);
    vectors->OnMouse({99, 35}, Button(qSUIMouseState::Middle, true, true, false));
    qCUIWindow* editor = manager.GetTopModal();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->m_iWidth, 200);
    qCUIWindow* y = editor->FindChild("Y");
    ASSERT_NE(y, nullptr);
    EXPECT_STREQ(y->GetText().CStr(), "2");
    y->SetText("3");
    y->OnChange({y, true});
    // Editing Y leaves the key's X component at 1.
    EXPECT_EQ(vectors->GetRamp().FindKey(1.0f)->m_Value, qCVec2(1.0f, 3.0f));
    EXPECT_EQ(vectors->m_v2Max.m_fY, 3.0f);
    editor->FindChild("X")->SetFocus();
    EXPECT_FALSE(manager.IsQueuedForDeletion(editor)) << "moving between its own fields keeps it";
    vectors->SetFocus();
    EXPECT_TRUE(manager.IsQueuedForDeletion(editor));
    manager.Update(0.0f);
    // The ramp must not keep a pointer to the editor once the manager has deleted it.
    EXPECT_EQ(vectors->m_pValueEditor, nullptr);

    // A control closed under its open editor takes the editor's calls back with it.
    vectors->OnMouse({99, 35}, Button(qSUIMouseState::Middle, true, true, false));
    qCUIWindow* open = manager.GetTopModal();
    ASSERT_NE(open, nullptr);
    vectors->CloseAndDelete();
    // The queued editor lives on until the next Update, so its fields must no longer call into the
    // closed control in the meantime.
    EXPECT_FALSE(open->FindChild("X")->m_dChange.IsBound());
    EXPECT_TRUE(manager.IsQueuedForDeletion(open));
    manager.Update(0.0f);
}
