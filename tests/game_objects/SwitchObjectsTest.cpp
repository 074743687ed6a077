/*
 * Tests toggles, dials, conditions, sequences and the objects that read a config file or the
 * command line. Test calls and a test condition write what happens to them into two shared lists,
 * one for calls that ran and one for scene events, which the fixture clears before each test.
 * Start brings the level into the scene and starts the game; Advance runs one update and returns
 * the tags that ran, so a test acts on an object and then advances to see what fired. The
 * environment tests work with a temporary resource root instead of a scene. The last tests compare
 * the registered class data and the order of the fields in the text form.
 */
#include "game_objects/Condition.h"
#include "game_objects/ConfigFileEntry.h"
#include "game_objects/Sequence.h"
#include "game_objects/Toggle.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/GameTest.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "game_objects/ScriptParameter.h"
#include "game_objects/ScriptValue.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

using Lines = std::vector<std::string>;

namespace
{
// Calls belong to game objects and may be created while loading, so they have no way to the
// fixture and write to this one list. It outlives a test, which is why SetUp clears it.
Lines& Ran()
{
    static Lines s_Ran;
    return s_Ran;
}
// What the calls and tests heard of their holder's scene: "<event> <tag>".
Lines& Heard()
{
    static Lines s_Heard;
    return s_Heard;
}
// Example: Hear("enter", "dial.0") adds "enter dial.0". The expected lists are built in the same
// form, with a single space between the two words.
void Hear(const char* event, const qCTString<qChar>& tag)
{
    Heard().push_back(std::string(event) + " " + (tag.IsEmpty() ? "" : tag.CStr()));
}
} // namespace

// A call that records its tag when it runs.
class qCLogicTestCall : public qIGameCall
{
    Q_META_CLASS(qCLogicTestCall, 0x7E5C4701u)

public:
    // Loading creates a call without arguments and fills in the tag afterwards through Serialize,
    // so this constructor has to exist next to the one with a tag.
    qCLogicTestCall() = default;
    explicit qCLogicTestCall(const char* tag) : m_sTag(tag) {}
    // The base data comes first, and a failure there skips the tag. The name "Tag" appears in the
    // text form, where the stored-forms test searches for "Tag=s1" and so on.
    bool Serialize(qISerializer& s) override { return qIGameCall::Serialize(s) && s.SerializeString(m_sTag, "Tag"); }
    // Running is the one event that goes to Ran. Scene events go to Heard, so that entering or
    // leaving a scene never shows up in what Advance returns.
    void Call() override { Ran().push_back(m_sTag.CStr()); }
    void OnEnterScene() override { Hear("enter", m_sTag); }
    void OnSceneChanged() override { Hear("changed", m_sTag); }
    void OnExitScene() override { Hear("exit", m_sTag); }
    void Check(u32, qCCheckReport&, qIGameAtom* atom) override
    {
        Hear("check", m_sTag);
        // Remembers the atom of the latest check, so a test can tell which object its holder named
        // as the subject.
        m_pCheckedFor = atom;
    }

    qCTString<qChar> m_sTag;
    qIGameAtom* m_pCheckedFor = nullptr;
};
Q_META_CLASS_REGISTER(qCLogicTestCall, qIGameCall, MetaClassOption_NoCopy, nullptr)

// A test with a fixed answer; unevaluable on request.
class qCLogicFixedTest : public qIGameTest
{
    Q_META_CLASS(qCLogicFixedTest, 0x7E5C4702u)

public:
    bool Evaluate(bool& raw) override
    {
        // Returning false means that there is no answer, which differs from the answer false: raw
        // is left untouched and the condition fires neither signal. The negation is not applied
        // here; raw is the answer before it.
        if (!m_bEvaluable)
            return false;
        raw = m_bAnswer;
        return true;
    }
    // Start and Stop are written as "enter" and "exit", so that a test and the calls around it can
    // be compared in one list.
    void Start() override { Hear("enter", "test"_qs); }
    void Stop() override { Hear("exit", "test"_qs); }
    void OnSceneChanged() override { Hear("changed", "test"_qs); }
    void Check(u32, qCCheckReport&, qIGameAtom* atom) override
    {
        Hear("check", "test"_qs);
        m_pCheckedFor = atom;
    }
    qIGameAtom* m_pCheckedFor = nullptr;
    bool m_bAnswer = true;
    bool m_bEvaluable = true;
};
Q_META_CLASS_REGISTER(qCLogicFixedTest, qIGameTest, MetaClassOption_NoCopy, nullptr)

namespace
{
class SwitchObjectsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        Ran().clear();
        Heard().clear();
    }
    void TearDown() override
    {
        // Undoes what Start did, the game before the level. A test that brings the level in by
        // itself must also take it out, and one that ends the game after Start has to reset
        // m_bStarted.
        if (m_bStarted)
        {
            m_oScene.StopGame();
            m_oScene.RemoveLevel(&m_oLevel);
        }
    }

    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T;
        object->SetName(qCTStringRef<qChar>(name));
        // From here on the level owns the object. The returned pointer stays usable until the
        // level goes or a test removes the object and deletes it.
        m_oLevel.AddGameObject(object);
        return object;
    }
    static void Record(qCGameCallSignal& signal, const char* tag) { signal.AddCall(new qCLogicTestCall(tag), true); }

    // The level enters the scene and the game starts.
    void Start()
    {
        // The level goes in before the game starts, so the objects added so far take part in the
        // game start and take up their initial values.
        m_oScene.AddLevel(&m_oLevel, true);
        m_oScene.StartGame();
        m_bStarted = true;
    }
    // One update of elapsed seconds; the tags of the calls that ran meanwhile, sorted (calls fired
    // by one action share their trigger time), then forgotten.
    Lines Advance(f32 elapsed = 0.01f)
    {
        // Summed up over the calls, so the scene sees one steady clock however a test divides its
        // time.
        m_fTotal += elapsed;
        qSTime time;
        time.m_fElapsed = elapsed;
        time.m_fTotal = m_fTotal;
        m_oScene.Update(time);
        // Sorting means that expected lists have to be in alphabetical order, with digits before
        // letters: a dial that goes to 0 gives {"0", "toggle"}. The shared list is then emptied,
        // so a later call of Advance reports new tags only.
        Lines ran = Ran();
        std::sort(ran.begin(), ran.end());
        Ran().clear();
        return ran;
    }

    qCGameScene m_oScene;
    // Declared after the scene and so destroyed before it, which is why TearDown has to take the
    // level out of the scene first.
    qCGameLevel m_oLevel;
    f32 m_fTotal = 0.0f;
    bool m_bStarted = false;
};

// Edits the first match only. A missing text marks the test as failed but returns just from this
// helper, so the caller goes on with unedited text.
void ReplaceOnce(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

std::string SaveText(qISerializable& object)
{
    qCTString<qChar> text;
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns a string.
    EXPECT_TRUE(SaveObjectToTextString(&object, text));
    return text.CStr();
}

// The text form of an empty signal.
const std::string kEmptySignal = "u|(null)=1\nu|Vector.Length=0\nu|(null)=1\nb|(null)=0\n";
} // namespace

// ---------------------------------------------------------------------------------------------
// Signals in the scene

TEST_F(SwitchObjectsTest, SignalsFollowTheirObjectIntoAndOutOfTheScene)
{
    auto* toggle = Add<qCToggleGo>("toggle");
    Record(toggle->m_oCallToggle, "toggle.any");
    Record(toggle->m_oCallTrue, "toggle.true");
    Record(toggle->m_oCallFalse, "toggle.false");
    auto* dial = Add<qCMultiToggleGo>("dial");
    // Tag and signal are paired by index. Both arrays follow the field order, in which the signals
    // are expected to be visited below.
    const char* dialTags[] = {"dial.any", "dial.0", "dial.1", "dial.2", "dial.3"};
    qCGameCallSignal* dialSignals[] = {&dial->m_oCallToggle, &dial->m_oCall0, &dial->m_oCall1, &dial->m_oCall2,
                                       &dial->m_oCall3};
    for (int i = 0; i < 5; ++i)
        Record(*dialSignals[i], dialTags[i]);
    auto* gate = Add<qCConditionGo>("gate");
    Record(gate->m_oCallTrue, "gate.true");
    Record(gate->m_oCallFalse, "gate.false");
    auto* test = new qCLogicFixedTest;
    // Set before the level enters the scene, so the condition can start the test on the way in.
    gate->m_oProbe.SetTest(test);
    auto* lock = Add<qCBasicSequenceGo>("lock");
    auto* element = new qCBasicSequenceElement;
    Record(element->m_oSequenceValid, "lock.element");
    // The element's signal belongs to the lock but is visited ahead of the lock's own seven, so
    // its tag leads that group below.
    lock->AppendElement(element);
    const char* lockTags[] = {"lock.valid", "lock.start", "lock.1", "lock.2", "lock.3", "lock.4", "lock.fail"};
    qCGameCallSignal* lockSignals[] = {&lock->m_oCallValid,    &lock->m_oCallStart,    &lock->m_oCallElement1,
                                       &lock->m_oCallElement2, &lock->m_oCallElement3, &lock->m_oCallElement4,
                                       &lock->m_oCallFail};
    for (int i = 0; i < 7; ++i)
        Record(*lockSignals[i], lockTags[i]);

    // Every signal in field order (the sequence's element signals first); the condition's test
    // comes before its signals on the way in and after them on the way out.
    const auto expected = [](const char* event, bool testFirst) {
        // Makes 19 lines for one event: eight for toggle and dial, two for the gate, one for its
        // test and eight for the lock. Objects appear in the order in which they were added to the
        // level, so another order of the Add calls above would need another list.
        Lines tags = {"toggle.any", "toggle.true", "toggle.false", "dial.any", "dial.0", "dial.1", "dial.2",
                      "dial.3"};
        if (testFirst)
            tags.push_back("test");
        tags.insert(tags.end(), {"gate.true", "gate.false"});
        if (!testFirst)
            tags.push_back("test");
        tags.insert(tags.end(), {"lock.element", "lock.valid", "lock.start", "lock.1", "lock.2", "lock.3", "lock.4",
                                 "lock.fail"});
        Lines out;
        for (const std::string& tag : tags)
            out.push_back(std::string(event) + " " + tag);
        return out;
    };

    // Done by hand and not through Start, as the game must not run yet. m_bStarted stays false, so
    // the test itself has to take the level out again.
    m_oScene.AddLevel(&m_oLevel, false);
    EXPECT_EQ(Heard(), expected("enter", true));
    Heard().clear();
    m_oScene.NotifySceneChanged();
    EXPECT_EQ(Heard(), expected("changed", true));
    Heard().clear();
    qCCheckReport report;
    // Check is called directly on each object, in the order of the Add calls, so the same list of
    // tags can serve. Here the gate's test comes after its signals, as it does on the way out.
    for (qCGameObject* object : std::initializer_list<qCGameObject*>{toggle, dial, gate, lock})
        object->Check(0, report);
    EXPECT_EQ(Heard(), expected("check", false));
    EXPECT_EQ(test->m_pCheckedFor, gate) << "the object is the subject of its test's check";
    // The element passes on its lock as the subject, so a message about a call inside an element
    // can name a game object.
    EXPECT_EQ(static_cast<qCLogicTestCall*>(element->m_oSequenceValid.GetAttachedCalls().GetFirst())->m_pCheckedFor,
              lock);
    Heard().clear();

    // A delayed call still pending when its object leaves never runs.
    lock->m_oCallFail.GetAttachedCalls().GetFirst()->m_fDelay = 1.0f;
    m_oScene.StartGame();
    // An abort fires the fail signal even though no sequence is running. With the delay of 1 s its
    // call is still waiting when the level is taken out in the next line.
    lock->Sc_AbortSequence();
    m_oScene.RemoveLevel(&m_oLevel);
    EXPECT_EQ(Heard(), expected("exit", false));
    EXPECT_FALSE(gate->m_oProbe.IsStarted());
    // Two seconds go well past the delay of one, so an empty result means that the waiting call
    // was dropped and not merely late.
    EXPECT_EQ(Advance(2.0f), Lines{});
    m_oScene.StopGame();
}

// ---------------------------------------------------------------------------------------------
// Toggles

TEST_F(SwitchObjectsTest, ToggleFiresOnChangesOnlyWhereScriptsAskForThem)
{
    auto* toggle = Add<qCToggleGo>("lever");
    Record(toggle->m_oCallToggle, "toggle");
    Record(toggle->m_oCallTrue, "true");
    Record(toggle->m_oCallFalse, "false");
    toggle->m_bInitValue = false;
    Start();
    EXPECT_TRUE(toggle->Sc_GetValueIsOff());
    // The toggle started at off, so this is no change and must stay silent.
    toggle->Sc_SetValueOff();
    EXPECT_EQ(Advance(), Lines{});
    toggle->Sc_ToggleValue();
    EXPECT_EQ(Advance(), (Lines{"toggle", "true"}));
    // The value is already on after the toggling above, so neither of these two calls may fire.
    toggle->Sc_SetValue(true);
    toggle->Sc_SetValueOn();
    EXPECT_EQ(Advance(), Lines{}) << "no change, no signal";
    toggle->Sc_SetValue(false);
    EXPECT_EQ(Advance(), (Lines{"false", "toggle"}));
    // Unlike Sc_SetValue, the plain SetValue fires both signals even if the value stays the same.
    // Code that must not fire twice has to go through the Sc_ methods or compare first.
    toggle->SetValue(false);
    EXPECT_EQ(Advance(), (Lines{"false", "toggle"})) << "SetValue fires without a change";

    // A saved value comes back without firing.
    qCToggleGoState state;
    toggle->Sc_SetValueOn();
    Advance();
    toggle->SaveState(&state);
    qCToggleGoState loaded;
    // The state takes the way through bytes, so its own Serialize is tested along with the
    // restoring.
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(state), loaded));
    // Moves the value away from the saved one, or the check for on would pass without any loading.
    // The Advance below drops these tags, so the last one sees what LoadState fires, which is
    // nothing.
    toggle->Sc_SetValueOff();
    Advance();
    toggle->LoadState(&loaded);
    EXPECT_TRUE(toggle->Sc_GetValueIsOn());
    EXPECT_EQ(Advance(), Lines{});
}

TEST_F(SwitchObjectsTest, ToggleDataOfVersion10HasNoToggleSignal)
{
    qCToggleGo toggle;
    toggle.m_bInitValue = true;
    Record(toggle.m_oCallTrue, "true");
    std::string text = SaveText(toggle);
    // The number in brackets is the class's type id in decimal: 6110 is 0x17DE, the id listed in
    // the registration test.
    ReplaceOnce(text, "qCToggleGo[6110](1.1)", "qCToggleGo[6110](1.0)");
    // Cuts out the toggle signal, which is stored first. The line before it serves as an anchor,
    // because the false signal is empty too and has the same text.
    ReplaceOnce(text, "b|Flag=0\n" + kEmptySignal, "b|Flag=0\n");

    qCToggleGo old;
    ASSERT_TRUE(LoadObjectFromTextString(&old, qCTString<qChar>(text.c_str())));
    EXPECT_EQ(old.m_oCallToggle.GetAttachedCalls().GetCount(), 0u);
    // A reader that still expected the toggle signal would take the first stored one for it, and
    // this call would land in the wrong place.
    EXPECT_EQ(old.m_oCallTrue.GetAttachedCalls().GetCount(), 1u);
    EXPECT_EQ(old.m_oCallFalse.GetAttachedCalls().GetCount(), 0u);
    EXPECT_TRUE(old.m_bInitValue);
}

TEST_F(SwitchObjectsTest, MultiToggleStaysWithinItsMaximum)
{
    auto* toggle = Add<qCMultiToggleGo>("dial");
    Record(toggle->m_oCallToggle, "toggle");
    Record(toggle->m_oCall0, "0");
    Record(toggle->m_oCall2, "2");
    Record(toggle->m_oCall3, "3");
    toggle->m_uMaxValue = 2;
    // Starts at the upper end, so the first loop step has to wrap from 2 to 0 and the step back
    // from 0 to 2.
    toggle->m_uInitValue = 2;
    Start();
    EXPECT_TRUE(toggle->Sc_IsValue2());
    EXPECT_FALSE(toggle->Sc_IsValue3());
    toggle->Sc_IncreaseValueLoop();
    EXPECT_EQ(toggle->Sc_GetValue(), 0u);
    EXPECT_EQ(Advance(), (Lines{"0", "toggle"}));
    toggle->Sc_DecreaseValueLoop();
    EXPECT_EQ(toggle->Sc_GetValueInt(), 2);
    EXPECT_EQ(Advance(), (Lines{"2", "toggle"}));

    CLogCapture log;
    // A value that is too high is refused and not lowered to the maximum. The three calls each log
    // a line, leave the value at 2 and fire nothing.
    toggle->Sc_SetValue3();
    toggle->Sc_SetValue(5);
    toggle->Sc_IncreaseValue();
    EXPECT_EQ(toggle->Sc_GetValue(), 2u);
    EXPECT_EQ(Advance(), Lines{});
    EXPECT_TRUE(log.Contains("dial: Value 3 is too high, max 2"));
    EXPECT_TRUE(log.Contains("dial: Value 5 is too high, max 2"));
    EXPECT_TRUE(log.Contains("dial: Cannot increase value, already at 2/2"));
    toggle->Sc_SetValue0();
    Advance();
    toggle->Sc_DecreaseValue();
    EXPECT_TRUE(log.Contains("dial: Cannot decrease value, already at 0/2"));

    // A saved 3 into a maximum of 2: lowered with one warning, nothing fired.
    qCMultiToggleGoState state;
    state.m_uCurrentValue = 3;
    qCMultiToggleGoState loaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(state), loaded));
    // Drops the warnings from above, so that the count of one line covers LoadState alone. Unlike
    // a setter, loading lowers the value from 3 to 2 and goes on.
    log.Clear();
    toggle->LoadState(&loaded);
    EXPECT_EQ(toggle->Sc_GetValue(), 2u);
    EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("dial: Load: Lowering MaxValue from 3 to 2"));
    EXPECT_EQ(Advance(), Lines{});
    toggle->Sc_SetValueMax();
    EXPECT_EQ(Advance(), Lines{}) << "already at the maximum";

    // Maximum 0: the loops and the forced change do nothing; a random draw is 0.
    toggle->m_uMaxValue = 0;
    // The value is still 2 while the maximum is now 0, so it is first brought into range. Advance
    // drops what this change fires before the silent calls are tested.
    toggle->Sc_SetValue(0);
    Advance();
    toggle->Sc_IncreaseValueLoop();
    toggle->Sc_DecreaseValueLoop();
    toggle->Sc_RandomValueForceChange();
    toggle->Sc_RandomValue();
    EXPECT_EQ(toggle->Sc_GetValue(), 0u);
    EXPECT_EQ(Advance(), Lines{});

    toggle->m_uMaxValue = 3;
    // Each try has to end on another value within 0 to 3, whatever the generator draws; the loop
    // repeats it from several starting values.
    for (int i = 0; i < 8; ++i)
    {
        const u32 before = toggle->Sc_GetValue();
        toggle->Sc_RandomValueForceChange();
        EXPECT_NE(toggle->Sc_GetValue(), before);
        EXPECT_LE(toggle->Sc_GetValue(), 3u);
    }
}

TEST_F(SwitchObjectsTest, MultiToggleRandomValuesComeFromTheEngineGenerator)
{
    auto* dial = Add<qCMultiToggleGo>("dial");
    Record(dial->m_oCallToggle, "toggle");
    Start();
    // Seed 1 draws 41, 18467, 6334, 26500: modulo 4 that is 1, 3, 2, 0.
    qSRand(1);
    // The maximum is 3 by default, hence modulo 4. The value goes 0, 1, 3, 2, 0, so each draw is a
    // change, and with one recorded signal the four tags below count the changes.
    for (u32 expected : {1u, 3u, 2u, 0u})
    {
        dial->Sc_RandomValue();
        EXPECT_EQ(dial->Sc_GetValue(), expected);
    }
    EXPECT_EQ(Advance().size(), 4u);
    // Seed 1 with a maximum of 1 draws 1, 1, 0: a forced change from 1 skips the repeated 1.
    dial->m_uMaxValue = 1;
    // A change from 0 to 1, which gives the one tag expected below. The seeded draw is 41 modulo
    // 2, again 1, and so adds none.
    dial->Sc_SetValue1();
    qSRand(1);
    dial->Sc_RandomValue();
    EXPECT_EQ(Advance(), Lines{"toggle"}) << "the set only: the draw repeats the value";
    // The next draw, 18467, gives 1 modulo 2 and is passed over as the current value. The one
    // after it, 6334, gives 0 and is taken, so a forced change may use up more than one draw.
    dial->Sc_RandomValueForceChange();
    EXPECT_EQ(dial->Sc_GetValue(), 0u);
    EXPECT_EQ(Advance(), Lines{"toggle"});
}

TEST_F(SwitchObjectsTest, MultiToggleReadsOutOfRangeDataWithinRange)
{
    qCMultiToggleGo toggle;
    std::string text = SaveText(toggle);
    // Edits the text because the reader's limit is under test: both numbers lie above 3, the
    // highest value that has a signal, and both come back as 3.
    ReplaceOnce(text, "u|m_uInitValue=0", "u|m_uInitValue=5");
    ReplaceOnce(text, "u|m_uMaxValue=3", "u|m_uMaxValue=7");
    qCMultiToggleGo loaded;
    ASSERT_TRUE(LoadObjectFromTextString(&loaded, qCTString<qChar>(text.c_str())));
    EXPECT_EQ(loaded.m_uMaxValue, 3u);
    EXPECT_EQ(loaded.m_uInitValue, 3u);

    // Assigned directly, the two fields can contradict each other, as no reader checks them. The
    // game start settles it by taking the smaller, here 1.
    loaded.m_uInitValue = 3;
    loaded.m_uMaxValue = 1;
    loaded.OnGameStart();
    EXPECT_EQ(loaded.Sc_GetValue(), 1u) << "the start value is held to the maximum";
    loaded.OnGameStop();
}

// ---------------------------------------------------------------------------------------------
// Condition

TEST_F(SwitchObjectsTest, ConditionFiresByItsTestAndItsNegation)
{
    auto* condition = Add<qCConditionGo>("gate");
    Record(condition->m_oCallTrue, "true");
    Record(condition->m_oCallFalse, "false");
    Start();
    condition->Sc_TriggerIn();
    EXPECT_EQ(Advance(), Lines{}) << "no test, no signal";

    auto* test = new qCLogicFixedTest;
    condition->m_oProbe.SetTest(test);
    condition->Sc_TriggerIn();
    // The second request fires again although the answer is the same. A condition reports every
    // request, unlike a toggle, which reports changes.
    condition->Sc_TriggerIn();
    EXPECT_EQ(Advance(), (Lines{"true", "true"})) << "nothing is remembered between requests";
    // The test still answers true; the condition turns that into false and fires the other signal.
    test->m_bNegate = true;
    condition->Sc_TriggerIn();
    EXPECT_EQ(Advance(), Lines{"false"});
    // The negation is still on, but it must not turn a missing answer into true: neither signal
    // fires.
    test->m_bEvaluable = false;
    condition->Sc_TriggerIn();
    EXPECT_EQ(Advance(), Lines{});
}

TEST_F(SwitchObjectsTest, ConditionStartsItsTestAndKeepsAnOwnerItHas)
{
    qCGameProbe other(nullptr);
    auto* condition = Add<qCConditionGo>("gate");
    auto* test = new qCLogicFixedTest;
    // The test has a probe before the condition gets it. SetTest and the game start both have to
    // leave that probe in place, though the condition's own probe still starts.
    test->SetProbe(&other);
    condition->m_oProbe.SetTest(test);
    Start();
    EXPECT_TRUE(condition->m_oProbe.IsStarted());
    EXPECT_EQ(test->GetProbe(), &other);
    // The other probe is local to this function, while the test lives on with the fixture's level.
    // Without this the test would keep a pointer to a destroyed probe.
    test->SetProbe(nullptr);
    m_oScene.StopGame();
    m_oScene.RemoveLevel(&m_oLevel);
    // The game and the level were already wound up here, so TearDown must not do it a second time.
    m_bStarted = false;
    EXPECT_FALSE(condition->m_oProbe.IsStarted());
}

TEST_F(SwitchObjectsTest, ConditionDataOfVersion10ReadsTheProbeAfterTheTrueSignal)
{
    qCConditionGo condition;
    Record(condition.m_oCallTrue, "true");
    condition.m_oProbe.SetTest(new qCLogicFixedTest);
    std::string text = SaveText(condition);
    ReplaceOnce(text, "qCConditionGo[8240](1.1)", "qCConditionGo[8240](1.0)");
    // Takes out the false signal, which stands right before the probe. Including "m_oProbe=" in
    // the search picks that signal and leaves the probe line itself in place.
    ReplaceOnce(text, kEmptySignal + "m_oProbe=", "m_oProbe=");
    qCConditionGo old;
    ASSERT_TRUE(LoadObjectFromTextString(&old, qCTString<qChar>(text.c_str())));
    EXPECT_EQ(old.m_oCallTrue.GetAttachedCalls().GetCount(), 1u);
    EXPECT_EQ(old.m_oCallFalse.GetAttachedCalls().GetCount(), 0u);
    // The cast checks the class of the restored test: the probe has to create the stored type, not
    // just some test.
    EXPECT_NE(dynamic_cast<qCLogicFixedTest*>(old.m_oProbe.GetTest()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Sequence

namespace
{
// Makes an element that matches when the digits entered equal sequence, and whose own signal
// records tag. The caller hands it to AppendElement.
qCBasicSequenceElement* Element(const char* sequence, const char* tag)
{
    auto* element = new qCBasicSequenceElement;
    element->m_sSequence = qCTStringRef<qChar>(sequence);
    element->m_oSequenceValid.AddCall(new qCLogicTestCall(tag), true);
    return element;
}
} // namespace

// Gives the tests a lock on which all seven signals record. The lists from Advance are therefore
// complete, and a signal that fires out of turn breaks the comparison.
class SequenceTest : public SwitchObjectsTest
{
protected:
    qCBasicSequenceGo* Sequence()
    {
        auto* sequence = Add<qCBasicSequenceGo>("lock");
        Record(sequence->m_oCallValid, "valid");
        Record(sequence->m_oCallStart, "start");
        Record(sequence->m_oCallElement1, "e1");
        Record(sequence->m_oCallElement2, "e2");
        Record(sequence->m_oCallElement3, "e3");
        Record(sequence->m_oCallElement4, "e4");
        Record(sequence->m_oCallFail, "fail");
        return sequence;
    }
};

TEST_F(SequenceTest, TheRightCombinationMatchesItsElement)
{
    qCBasicSequenceGo* lock = Sequence();
    lock->AppendElement(Element("1234", "first"));
    lock->AppendElement(Element("4321", "second"));
    Start();
    // The lock is in its step as soon as the game runs, before any sequence has been started.
    EXPECT_TRUE(lock->IsInStep());
    EXPECT_FALSE(lock->Sc_IsSequenceStarted());
    // The first element starts the sequence by itself, without Sc_StartSequence, so "start" comes
    // along with "e1".
    lock->Sc_AddElement1();
    EXPECT_EQ(Advance(0.5f), (Lines{"e1", "start"}));
    lock->Sc_AddElement2();
    EXPECT_EQ(Advance(0.5f), Lines{"e2"});
    // By the next update 1.5 s have passed since the first element, more than the 1.2 s that end a
    // run in the time-out test. The run goes on because each element sets the time back.
    lock->Sc_AddElement3();
    EXPECT_EQ(Advance(0.5f), Lines{"e3"}) << "each element restarts the time";
    lock->Sc_AddElement4();
    // The fourth element completes "1234": the matching element's signal fires together with the
    // lock's valid signal, the second element stays silent, and the run ends with its input
    // cleared.
    EXPECT_EQ(Advance(0.5f), (Lines{"e4", "first", "valid"}));
    EXPECT_FALSE(lock->Sc_IsSequenceStarted());
    EXPECT_TRUE(lock->GetInput().IsEmpty());

    // "1111" matches neither element. It fails only with the fourth digit, and "start" appears
    // once although four elements were added.
    for (int i = 0; i < 4; ++i)
        lock->Sc_AddElement1();
    EXPECT_EQ(Advance(), (Lines{"e1", "e1", "e1", "e1", "fail", "start"}));
    EXPECT_TRUE(lock->GetInput().IsEmpty());

    m_oScene.StopGame();
    EXPECT_FALSE(lock->IsInStep());
    m_oScene.StartGame();
    EXPECT_TRUE(lock->IsInStep());
}

TEST_F(SequenceTest, ASequenceTakenOutOfARunningSceneLeavesItsStep)
{
    qCBasicSequenceGo* first = Sequence();
    qCBasicSequenceGo* second = Sequence();
    Start();
    // The step is looked up by priority and type id, then cast to the array form, which can tell
    // how many objects it serves.
    auto* step = dynamic_cast<qIArrayScheduleStep*>(
        m_oScene.GetScaledSteps().FindStep(qCBasicSequenceGo::kStepPriority, qCBasicSequenceGo::kTypeId));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetObjectCount(), 2u);
    // The game is still running here. Leaving the level has to take the lock out of its step at
    // once, because it is deleted a few lines below.
    m_oLevel.RemoveGameObject(first);
    EXPECT_FALSE(first->IsInStep());
    EXPECT_EQ(step->GetObjectCount(), 1u);
    delete first;
    // Leaves with a sequence running, the harder case: both its time and the call of its start
    // signal are still open when it is deleted.
    second->Sc_StartSequence();
    m_oLevel.RemoveGameObject(second);
    delete second;
    EXPECT_EQ(m_oScene.GetScaledSteps().FindStep(qCBasicSequenceGo::kStepPriority, qCBasicSequenceGo::kTypeId), nullptr)
        << "the last member takes the step away";
    // Would reach the deleted locks if the step or a waiting call still pointed to them.
    Advance(2.0f);
}

TEST_F(SequenceTest, RunningOutOfTimeFailsAndTheNextElementStartsAgain)
{
    qCBasicSequenceGo* lock = Sequence();
    // The time now counts from the first element on: three updates of 0.4 s make 1.2 s, and the
    // third runs out of time.
    lock->m_bRestartTimeOnElement = false;
    lock->AppendElement(Element("1234", "first"));
    Start();
    lock->Sc_AddElement1();
    Advance(0.4f);
    lock->Sc_AddElement2();
    Advance(0.4f);
    lock->Sc_AddElement3();
    EXPECT_EQ(Advance(0.4f), (Lines{"e3", "fail"})) << "the time-out comes with three elements in";
    EXPECT_FALSE(lock->Sc_IsSequenceStarted());
    // Would have completed "1234", but the failed run took its digits along. This element
    // therefore opens a new run with "4" as its whole input.
    lock->Sc_AddElement4();
    EXPECT_EQ(Advance(0.1f), (Lines{"e4", "start"}));
    EXPECT_EQ(lock->GetInput(), "4"_qs);

    lock->Sc_AbortSequence();
    EXPECT_EQ(Advance(), Lines{"fail"});
    lock->Sc_AbortSequence();
    EXPECT_EQ(Advance(), Lines{"fail"}) << "an abort fires even when not started";
}

TEST_F(SequenceTest, ElementsOutsideARunAreIgnoredWithAWarning)
{
    qCBasicSequenceGo* lock = Sequence();
    lock->m_bStartOnElement = false;
    Start();
    CLogCapture log;
    // The element's signal fires although the element is ignored: it tells that the element was
    // entered, not that it was accepted.
    lock->Sc_AddElement2();
    EXPECT_EQ(Advance(), Lines{"e2"});
    EXPECT_TRUE(log.Contains("lock: Adding element 2 to a sequence not started. Ignoring."));
    EXPECT_TRUE(lock->GetInput().IsEmpty());

    lock->Sc_StartSequence();
    // Without any element to match, the fourth digit fills the input and the run fails.
    for (int i = 0; i < 4; ++i)
        lock->Sc_AddElement3();
    EXPECT_EQ(Advance(), (Lines{"e3", "e3", "e3", "e3", "fail", "start"})) << "no element: every full input fails";
}

TEST_F(SequenceTest, CheckingEachElementMatchesEarlyAndKeepsTheInputAtTimeOut)
{
    qCBasicSequenceGo* lock = Sequence();
    // Compares after each digit, so "12" matches with the second one and does not wait for four.
    lock->m_bCheckEachElement = true;
    lock->AppendElement(Element("12", "first"));
    // Equal to the first element. The search stops at the first match in the order of appending,
    // so this one never fires.
    lock->AppendElement(Element("12", "twin"));
    Start();
    lock->Sc_AddElement1();
    lock->Sc_AddElement2();
    EXPECT_EQ(Advance(), (Lines{"e1", "e2", "first", "start", "valid"})) << "only the first of equal elements";

    // Opens a new run with one digit that matches nothing. The Advance after it drops the start
    // tags, so the next one shows the time-out alone.
    lock->Sc_AddElement3();
    Advance();
    EXPECT_EQ(Advance(2.0f), Lines{}) << "the time-out fires nothing";
    EXPECT_FALSE(lock->Sc_IsSequenceStarted());
    // In this mode a run that times out keeps its digits, while the run that failed in the
    // time-out test lost them.
    EXPECT_EQ(lock->GetInput(), "3"_qs);

    lock->Sc_StartSequence();
    lock->Sc_AddElement1();
    EXPECT_EQ(lock->GetInput(), "31"_qs) << "a new start keeps what was left in front";
    m_oScene.StopGame();
    EXPECT_TRUE(lock->GetInput().IsEmpty()) << "the game stop clears the input";
    // Starts the game again because m_bStarted is still set and TearDown will stop it.
    m_oScene.StartGame();
}

TEST_F(SequenceTest, ElementsComeBackFromAFileWithTheirSignals)
{
    qCBasicSequenceGo lock;
    lock.m_uCheckLength = 2;
    lock.m_fDuration = 3.0f;
    lock.m_bCheckEachElement = true;
    lock.AppendElement(Element("21", "first"));
    qCBasicSequenceGo loaded;
    // The temporary string from SaveText lives until the end of this statement, long enough for
    // its characters to be used here.
    ASSERT_TRUE(LoadObjectFromTextString(&loaded, qCTString<qChar>(SaveText(lock).c_str())));
    ASSERT_EQ(loaded.m_vpElements.GetCount(), 1u);
    EXPECT_EQ(loaded.m_vpElements[0]->m_sSequence, "21"_qs);
    // The element has to point at the lock that was read; a pointer to the written lock would
    // outlive its target once that one is gone.
    EXPECT_EQ(loaded.m_vpElements[0]->GetRelayTarget(), &loaded);
    EXPECT_EQ(loaded.m_vpElements[0]->m_oSequenceValid.GetAttachedCalls().GetCount(), 1u);
    EXPECT_EQ(loaded.m_uCheckLength, 2u);
    EXPECT_EQ(loaded.m_fDuration, 3.0f);
    EXPECT_TRUE(loaded.m_bCheckEachElement);
}

// ---------------------------------------------------------------------------------------------
// Environment objects

class EnvironmentObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_sPreviousRoot = GetResourceRoot();
        char pattern[] = "/tmp/qLogicTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sTemp = pattern;
        std::filesystem::create_directories(m_sTemp + "/Root/Settings");
        // In this file Mode stands under Second only. The file written next, outside the root, has
        // it under First, so reading that one by mistake would return "fast" and be noticed.
        std::ofstream(m_sTemp + "/Root/Settings/Game.ini") << "[First]\nOther=1\n[Second]\nMode=fast\nEmpty=\n";
        std::ofstream(m_sTemp + "/Outside.ini") << "[First]\nMode=fast\n";
        SetResourceRoots(FromPosixPath((m_sTemp + "/Root/").c_str()));
    }
    void TearDown() override
    {
        // Puts the previous root back before the folder is deleted, so the root never names a
        // folder that is gone.
        SetResourceRoots(m_sPreviousRoot);
        std::error_code error;
        std::filesystem::remove_all(m_sTemp, error);
    }

    // The value read at game start from that file, section and entry, expecting "fast".
    static std::string Read(const char* file, const char* section, const char* entry, bool* matches = nullptr)
    {
        qCConfigFileEntryGo object;
        object.m_sFileName = qCTStringRef<qChar>(file);
        object.m_sSection = qCTStringRef<qChar>(section);
        object.m_sEntry = qCTStringRef<qChar>(entry);
        object.m_sExpectedValue = "fast"_qs;
        // The object reads its entry when the game starts. It needs no scene for that, so the
        // method is called directly and paired with OnGameStop.
        object.OnGameStart();
        if (matches)
            *matches = object.Sc_HasExpectedValue();
        // Copied into a string of its own while the object still holds the value, because the
        // object ends with this function.
        const std::string value = object.GetReadValue().IsEmpty() ? "" : object.GetReadValue().CStr();
        object.OnGameStop();
        return value;
    }

    std::string m_sTemp;
    qCTString<> m_sPreviousRoot;
};

TEST_F(EnvironmentObjectsTest, ConfigEntryReadsOneKeyOfAFileInsideTheRoot)
{
    bool matches = false;
    // Sections are tried in the order given, separated by a bar. First has no Mode entry, so the
    // search goes on to Second and finds "fast".
    EXPECT_EQ(Read("Settings\\Game.ini", "First|Second", "Mode", &matches), "fast") << "the second section";
    EXPECT_TRUE(matches);
    EXPECT_EQ(Read("Settings\\Game.ini", "Second", "Empty", &matches), "");
    EXPECT_FALSE(matches);
    EXPECT_EQ(Read("Settings\\Missing.ini", "Second", "Mode"), "");
    EXPECT_EQ(Read("Settings", "Second", "Mode"), "") << "a folder is not a file";

    qCConfigFileEntryGo unset;
    unset.m_sFileName = "Settings\\Game.ini"_qs;
    unset.m_sSection = "Second"_qs;
    unset.m_sEntry = "Mode"_qs;
    // No expected value is set, so nothing is read although the entry exists with the value
    // "fast". The comparison then holds between two empty strings.
    unset.OnGameStart();
    EXPECT_TRUE(unset.Sc_HasExpectedValue()) << "nothing read: empty equals empty";
    EXPECT_FALSE(unset.Sc_HasNotExpectedValue());
    qCTString<qChar> label;
    unset.GetClassLabel(label);
    EXPECT_EQ(label, "Second-Mode"_qs);
    unset.OnGameStop();
}

TEST_F(EnvironmentObjectsTest, ConfigEntryRefusesFilesOutsideTheRoot)
{
    const std::string outside = m_sTemp + "/Outside.ini";
    // The names leave the root in different ways: by a parent step with either kind of slash, by
    // going down one folder and up two, by a full path, by a drive letter and by a leading
    // backslash.
    for (const char* name : {"..\\Outside.ini", "Settings\\..\\..\\Outside.ini", "../Outside.ini", outside.c_str(),
                             "C:\\Outside.ini", "\\tmp\\Outside.ini"})
    {
        // One capture for each name, so that the warning for an earlier name cannot stand in for a
        // missing one.
        CLogCapture log;
        EXPECT_EQ(Read(name, "First", "Mode"), "") << name;
        EXPECT_TRUE(log.Contains("is not inside the resource root")) << name;
    }
    // Two dots inside a longer name are no parent step. The check therefore has to look at whole
    // path segments and not search for "..".
    EXPECT_TRUE(qCConfigFileEntryGo::IsFileNameInsideRoot("Settings\\..x\\a..b.ini"_qs));

    qCConfigFileEntryGo object;
    object.SetName("escape"_qs);
    object.m_sFileName = "..\\Outside.ini"_qs;
    qCCheckReport report;
    // The check reports the bad name without the game being started, and names both the object and
    // the file.
    object.Check(0, report);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_NE(std::string(report.GetEntry(0)->m_sMessage.CStr()).find("escape: the file '..\\Outside.ini'"),
              std::string::npos);
}

TEST_F(EnvironmentObjectsTest, CommandLineArgumentTakesTheRestOfTheFirstMatch)
{
    struct SCase
    {
        const char* m_pName;
        const char* m_pExpected;
        const char* m_pValue;
        bool m_bIn;
        bool m_bHasExpected;
    };
    const SCase cases[] = {
        {"-level=", "intro", "intro", true, true},
        {"-level", "", "s", true, false},
        {"-flag", "", "", true, true},
        {"-flag", "x", "", true, false},
        {"-absent=", "", "<not found>", false, false},
        {"", "", "qTest", true, false},
        {"-odd=", "<not found>", "<not found>", false, true},
    };
    // The order matters: "-level" is the beginning of "-levels", which comes first, and so yields
    // "s", while "-level=" passes over it and yields "intro". The value of "-odd=" is the very
    // text that marks a missing argument, so it counts as absent and still equals its expected
    // value.
    ScopedArguments arguments({"-levels", "-level=intro", "-flag", "-odd=<not found>"});
    for (const SCase& c : cases)
    {
        qCCommandLineArgGo object;
        object.m_sArgName = qCTStringRef<qChar>(c.m_pName);
        object.m_sArgExpectedValue = qCTStringRef<qChar>(c.m_pExpected);
        object.OnGameStart();
        EXPECT_EQ(std::string(object.GetArgValue().CStr()), c.m_pValue) << c.m_pName;
        EXPECT_EQ(object.Sc_IsInCommandLine(), c.m_bIn) << c.m_pName;
        EXPECT_EQ(object.Sc_IsNotInCommandLine(), !c.m_bIn) << c.m_pName;
        EXPECT_EQ(object.Sc_HasExpectedValue(), c.m_bHasExpected) << c.m_pName;
        EXPECT_EQ(object.Sc_HasNotExpectedValue(), !c.m_bHasExpected) << c.m_pName;
        object.OnGameStop();
    }
    qCCommandLineArgGo label;
    label.m_sArgName = "-level"_qs;
    qCTString<qChar> text;
    label.GetClassLabel(text);
    EXPECT_EQ(text, "-level="_qs);
}

// ---------------------------------------------------------------------------------------------
// Registration

TEST(SwitchObjectsRegistration, ClassesCarryTheirIdsBasesVersionsAndLabels)
{
    // These tests use no fixture, so they have to start the meta system themselves before they ask
    // for classes.
    EnsureMetaStarted();
    struct SRow
    {
        const qIMetaClass* m_pClass;
        const char* m_pName;
        u32 m_uTypeId;
        const qIMetaClass* m_pBase;
        u16 m_uMinor;
        const char* m_pLabel;
    };
    // The bases are compared by address, so a row passes only if its class names the registered
    // base itself and not one of the same name.
    const qIMetaClass* immaterial = qIImmaterialGo::GetStaticMetaClass();
    const qIMetaClass* state = qIGoState::GetStaticMetaClass();
    const qIMetaClass* serializable = qISerializable::GetStaticMetaClass();
    const qIMetaClass* value = qIScriptValueGO::GetStaticMetaClass();
    const qIMetaClass* parameter = qIScriptParameter::GetStaticMetaClass();
    const SRow rows[] = {
        {value, "qIScriptValueGO", 0x02A15451u, immaterial, 1, "Script value"},
        {qCIntScriptValueGO::GetStaticMetaClass(), "qCIntScriptValueGO", 0x0053BFF1u, value, 0, "Integer script value"},
        {qCFloatScriptValueGOState::GetStaticMetaClass(), "qCFloatScriptValueGOState", 0x0E17F1B8u,
         qCTScriptValueGOState<f32>::GetStaticMetaClass(), 0, "Float script value state"},
        {parameter, "qIScriptParameter", 0x040C0AC4u, serializable, 0, "Script parameter"},
        {qCScriptParameterGoPtr::GetStaticMetaClass(), "qCScriptParameterGoPtr", 0x040C1BD0u, parameter, 0, ""},
        {qCBasicSequenceElement::GetStaticMetaClass(), "qCBasicSequenceElement", 0x1B19B1A7u, serializable, 0,
         "Sequence Element"},
        {qCBasicSequenceGo::GetStaticMetaClass(), "qCBasicSequenceGo", 0x1B19B1A6u, immaterial, 0, "Basic sequence"},
        {qCConditionGo::GetStaticMetaClass(), "qCConditionGo", 0x00002030u, immaterial, 1, "Condition"},
        {qCMultiToggleGo::GetStaticMetaClass(), "qCMultiToggleGo", 0x08338F5Du, immaterial, 0, "Multi Toggle"},
        {qCMultiToggleGoState::GetStaticMetaClass(), "qCMultiToggleGoState", 0x08338FA0u, state, 0, "MultiToggle state"},
        {qCToggleGo::GetStaticMetaClass(), "qCToggleGo", 0x000017DEu, immaterial, 1, "Toggle"},
        {qCToggleGoState::GetStaticMetaClass(), "qCToggleGoState", 0x077183E8u, state, 0, "Toggle state"},
        {qCCommandLineArgGo::GetStaticMetaClass(), "qCCommandLineArgGo", 0x08658A7Cu, immaterial, 0,
         "Command line argument"},
        {qCConfigFileEntryGo::GetStaticMetaClass(), "qCConfigFileEntryGo", 0x08658A83u, immaterial, 0,
         "Config file entry"},
    };
    for (const SRow& row : rows)
    {
        ASSERT_NE(row.m_pClass, nullptr) << row.m_pName;
        EXPECT_EQ(row.m_pClass->GetName(), qCTStringRef<qChar>(row.m_pName));
        EXPECT_EQ(row.m_pClass->GetTypeId(), row.m_uTypeId) << row.m_pName;
        EXPECT_EQ(row.m_pClass->GetBaseClass(), row.m_pBase) << row.m_pName;
        // The major version is 1 in every row, so the table holds the minor version alone. Toggle
        // and condition stand at 1 here, which matches their tests with data of version 1.0.
        EXPECT_EQ(row.m_pClass->GetClassVersion().m_u16Major, 1) << row.m_pName;
        EXPECT_EQ(row.m_pClass->GetClassVersion().m_u16Minor, row.m_uMinor) << row.m_pName;
        EXPECT_EQ(row.m_pClass->GetLabel(), qCTStringRef<qChar>(row.m_pLabel)) << row.m_pName;
        // Finding a class by its id has to lead back to the same object, which would fail if two
        // of these classes shared an id.
        EXPECT_EQ(FindMetaClassById(row.m_uTypeId, false), row.m_pClass) << row.m_pName;
    }
    // Listed game objects carry the flag 0x4; abstract classes cannot be made.
    EXPECT_TRUE(qCToggleGo::GetStaticMetaClass()->HasFlags(MetaItem_Trait2));
    EXPECT_TRUE(parameter->HasFlags(MetaClass_Abstract));
    EXPECT_EQ(parameter->CreateInstance(), nullptr);
    void* made = qCScriptParameterFloat::GetStaticMetaClass()->CreateInstance();
    ASSERT_NE(made, nullptr);
    // CreateInstance returns an untyped pointer to the qIBase part. It has to be cast to qIBase
    // first and then down to the class, as a direct cast would be wrong wherever that part does
    // not lie at the start of the object.
    delete static_cast<qCScriptParameterFloat*>(static_cast<qIBase*>(made));
}

// ---------------------------------------------------------------------------------------------
// Stored forms

TEST(SwitchObjectsStoredForms, FieldsAreWrittenInTheirFileOrder)
{
    EnsureMetaStarted();
    // Each signal gets a call tagged s1, s2... in the order given, which is the file order.
    const auto tagInOrder = [](std::initializer_list<qCGameCallSignal*> signals) {
        // Counts anew for each object and is raised before use, so the first signal always gets
        // "s1".
        int index = 0;
        for (qCGameCallSignal* signal : signals)
            signal->AddCall(new qCLogicTestCall(("s" + std::to_string(++index)).c_str()), true);
    };
    struct SRow
    {
        const char* m_pName;
        // Rows hold functions and not objects, so each object is made, saved and destroyed within
        // its own turn of the loop below.
        std::function<std::unique_ptr<qISerializable>()> m_fnMake;
        Lines m_vInOrder;
    };
    const SRow rows[] = {
        {"toggle",
         [&] {
             auto toggle = std::make_unique<qCToggleGo>();
             tagInOrder({&toggle->m_oCallToggle, &toggle->m_oCallTrue, &toggle->m_oCallFalse});
             return toggle;
         },
         {"Tag=s1", "Tag=s2", "Tag=s3", "m_bInitValue="}},
        {"multi-toggle",
         [&] {
             auto dial = std::make_unique<qCMultiToggleGo>();
             tagInOrder({&dial->m_oCallToggle, &dial->m_oCall0, &dial->m_oCall1, &dial->m_oCall2, &dial->m_oCall3});
             return dial;
         },
         {"Tag=s1", "Tag=s2", "Tag=s3", "Tag=s4", "Tag=s5", "m_uInitValue=", "m_uMaxValue="}},
        {"condition",
         [&] {
             auto gate = std::make_unique<qCConditionGo>();
             tagInOrder({&gate->m_oCallTrue, &gate->m_oCallFalse});
             return gate;
         },
         {"Tag=s1", "Tag=s2", "m_oProbe="}},
        {"sequence",
         [&] {
             auto lock = std::make_unique<qCBasicSequenceGo>();
             // In the file the start signal comes before the valid signal. On scene events the
             // lock visits valid first, so the two orders must not be taken for one another.
             tagInOrder({&lock->m_oCallStart, &lock->m_oCallValid, &lock->m_oCallElement1, &lock->m_oCallElement2,
                         &lock->m_oCallElement3, &lock->m_oCallElement4, &lock->m_oCallFail});
             // Makes the element list one long. Every signal with one call also has a
             // "Vector.Length=1", but the search for it begins after "m_uCheckLength=", so it
             // finds that of the elements.
             lock->AppendElement(new qCBasicSequenceElement);
             return lock;
         },
         {"Tag=s1", "Tag=s2", "Tag=s3", "Tag=s4", "Tag=s5", "Tag=s6", "Tag=s7", "m_bStartOnElement=",
          "m_bCheckEachElement=", "m_bRestartTimeOnElement=", "m_fDuration=", "m_uCheckLength=",
          "Vector.Length=1"}},
        {"sequence element",
         [&] {
             auto element = std::make_unique<qCBasicSequenceElement>();
             tagInOrder({&element->m_oSequenceValid});
             return element;
         },
         {"m_sSequence=", "Vector.Length=1"}},
        {"config entry", [] { return std::make_unique<qCConfigFileEntryGo>(); },
         {"m_sFileName=", "m_sSection=", "m_sEntry=", "m_sExpectedValue="}},
        {"command-line argument", [] { return std::make_unique<qCCommandLineArgGo>(); },
         {"m_sArgName=", "m_sArgExpectedValue="}},
        {"float parameter", [] { return std::make_unique<qCScriptParameterFloat>(); },
         {"m_sName=", "m_bOverride=", "m_fValue="}},
    };
    for (const SRow& row : rows)
    {
        std::unique_ptr<qISerializable> object = row.m_fnMake();
        const std::string text = SaveText(*object);
        // Moves forward only, past each marker found, which turns a plain search into a check of
        // the order. If "Tag=s2" stood before "Tag=s1", the search for it would start behind s1
        // and find nothing.
        size_t at = 0;
        for (const std::string& marker : row.m_vInOrder)
        {
            const size_t found = text.find(marker, at);
            ASSERT_NE(found, std::string::npos) << row.m_pName << ": " << marker << " after " << at << "\n" << text;
            at = found + marker.size();
        }
    }
}
