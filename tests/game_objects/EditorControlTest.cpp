/*
 * Exercises the one shared editor control with and without a behaviour behind it. Without one,
 * calls return fixed defaults and leave their outputs alone; with one, values, commands and
 * questions are passed on, and the typed readers parse the text the behaviour stores. Commands
 * also raise a busy flag that stays up until it is cleared. A behaviour is installed through a
 * scope object, declared after the behaviour it points to. The last test reaches the control
 * indirectly, through an event track that creates keys.
 */
#include "game_objects/EditorControlTestSupport.h"

#include "game_framework/EventTrack.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

TEST(UiEditorControl, WithoutBehaviourEveryCallTakesItsDefault)
{
    qCUiEditorControl& control = qCUiEditorControl::Get();
    ASSERT_EQ(qCUiEditorControl::GetInstance(), &control);
    ASSERT_EQ(control.GetBehaviour(), nullptr);
    // Preset to distinct components, so the comparison after the failed read shows that the output
    // was not touched.
    qCColor colour(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_FALSE(control.GetColor("ColorPickerHistory.0", &colour));
    EXPECT_EQ(colour, qCColor(0.25f, 0.5f, 0.75f, 1.0f));
    control.SetValue("Key", "1");
    qCTString<> text;
    EXPECT_FALSE(control.GetValue("Key", text));
    // With no behaviour the default depends on the slot number: 12 is refused, while 25 and 26 are
    // allowed.
    EXPECT_FALSE(control.Ask(12, "x"));
    EXPECT_TRUE(control.Ask(25, "x"));
    EXPECT_TRUE(control.Ask(26, "x"));
    EXPECT_EQ(control.Query(11, "x"), 0u);
    EXPECT_FALSE(control.IsBusy());
    EXPECT_TRUE(control.GetList().IsEmpty());
    control.RunCommand(false, "c");
}

TEST(UiEditorControl, TypedReadersConvertTheStoredText)
{
    CTestEditorBehaviour behaviour;
    // Declared after the behaviour and so destroyed before it: the control lets go of the pointer
    // while the object still exists.
    CEditorBehaviourScope scope(&behaviour);
    qCUiEditorControl& control = qCUiEditorControl::Get();

    struct ColourCase
    {
        const char* text;
        bool read;
        qCColor expected;
    };
    // Three components are accepted when separated by spaces, and alpha becomes 1; the same three
    // separated by bars fail. On failure the 9s preset below must survive.
    const ColourCase colours[] = {
        {"[1|0.5|0|0.25]", true, {1.0f, 0.5f, 0.0f, 0.25f}},
        {"0.1 0.2 0.3 0.4", true, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"1 0.5 0", true, {1.0f, 0.5f, 0.0f, 1.0f}},
        {"1|0.5|0", false, {9.0f, 9.0f, 9.0f, 9.0f}},
        {"", false, {9.0f, 9.0f, 9.0f, 9.0f}},
    };
    for (const ColourCase& c : colours)
    {
        behaviour.m_oValues["c"] = c.text;
        qCColor out(9.0f, 9.0f, 9.0f, 9.0f);
        EXPECT_EQ(control.GetColor("c", &out), c.read) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }

    struct BoolCase
    {
        const char* text;
        bool expected;
    };
    for (const BoolCase& c : {BoolCase{"true", true}, BoolCase{"false", false}, BoolCase{"TRUE", false},
                              BoolCase{"2", true}, BoolCase{"0", false}, BoolCase{"", false}})
    {
        behaviour.m_oValues["b"] = c.text;
        // Starts as the opposite of the expected value, so a reader that reports success without
        // writing is caught. Even empty text succeeds and reads as false.
        bool out = !c.expected;
        EXPECT_TRUE(control.GetBool("b", &out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }

    struct UIntCase
    {
        const char* text;
        u32 expected;
    };
    // Text above 32 bits gives 0 instead of the maximum. Parsing stops at the first non-digit, so
    // "17x" gives 17 and "abc" gives 0. All of these return true, because the key exists.
    for (const UIntCase& c : {UIntCase{"4294967295", 0xFFFFFFFFu}, UIntCase{"4294967296", 0u}, UIntCase{"abc", 0u},
                              UIntCase{"17x", 17u}, UIntCase{"99999999999999999999999", 0u}})
    {
        behaviour.m_oValues["u"] = c.text;
        u32 out = 5;
        EXPECT_TRUE(control.GetUInt("u", &out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }

    behaviour.m_oValues["f"] = "2.5e1";
    f32 f = 0.0f;
    EXPECT_TRUE(control.GetFloat("f", &f));
    EXPECT_EQ(f, 25.0f);
    behaviour.m_oValues["i"] = "-12";
    i32 i = 0;
    EXPECT_TRUE(control.GetInt("i", &i));
    EXPECT_EQ(i, -12);
    // A missing key is what makes a reader return false; the -12 from the previous read stays.
    EXPECT_FALSE(control.GetInt("missing", &i));
    EXPECT_EQ(i, -12);
}

TEST(UiEditorControl, ForwardsWithTheBusyFlagAndTheList)
{
    CTestEditorBehaviour behaviour;
    CEditorBehaviourScope scope(&behaviour);
    qCUiEditorControl& control = qCUiEditorControl::Get();
    control.SetValue("k", "v");
    EXPECT_EQ(behaviour.m_oValues["k"], "v");
    control.RunForcedCommand("c");
    EXPECT_TRUE(behaviour.m_bLastForced);
    EXPECT_TRUE(control.IsBusy());
    control.ClearBusy();
    EXPECT_FALSE(control.IsBusy());
    control.RunScript("s");
    EXPECT_TRUE(control.IsBusy());
    // One command and one script: the test behaviour counts both in the same counter.
    EXPECT_EQ(behaviour.m_uCommands, 2u);
    // Slot 25 answers true without a behaviour, so false here must come from the behaviour.
    EXPECT_FALSE(control.Ask(25, "x"));
    EXPECT_EQ(control.Query(30, "x"), 30u);
    behaviour.m_vList.Append(new qCTString<>("entry"));
    EXPECT_EQ(&control.GetList(), &behaviour.m_vList);
}

TEST(UiEditorControl, EventTrackKeyMadeByTheToolRunsAForcedBusyCommand)
{
    EnsureMetaStarted();
    qCEventTrack track;
    // Without an editor a key is only added.
    track.Ui_CreateKey(qCEventTrackKeyString::kTypeId);
    ASSERT_EQ(track.m_vpKeys.GetCount(), 1u);

    CTestEditorBehaviour behaviour;
    {
        CEditorBehaviourScope scope(&behaviour);
        qCUiEditorControl& control = qCUiEditorControl::Get();
        // No key class: no key, no command.
        track.Ui_CreateKey(qCEventTrack::kTypeId);
        EXPECT_EQ(behaviour.m_uCommands, 0u);
        EXPECT_FALSE(control.IsBusy());
        track.Ui_CreateKey(qCEventTrackKeyString::kTypeId);
        EXPECT_EQ(track.m_vpKeys.GetCount(), 2u);
        EXPECT_EQ(behaviour.m_uCommands, 1u);
        EXPECT_TRUE(behaviour.m_bLastForced);
        EXPECT_TRUE(control.IsBusy());
        control.ClearBusy();
    }
    // The behaviour is gone: the track no longer calls out.
    track.Ui_CreateKey(qCEventTrackKeyString::kTypeId);
    // The key is still added, while the command count stays at 1. The behaviour outlives its
    // scope, so the counter can still be read.
    EXPECT_EQ(track.m_vpKeys.GetCount(), 3u);
    EXPECT_EQ(behaviour.m_uCommands, 1u);
}
