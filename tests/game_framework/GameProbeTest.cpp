#include "game_framework/GameProbe.h"
#include "GameSceneTestSupport.h"
#include "GameTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

// Registered as not copyable, which the copy test at the end depends on to get a sub-test that
// cannot be cloned.
Q_META_CLASS_REGISTER(qCFixedGameTest, qIGameTest, MetaClassOption_NoCopy, nullptr)

namespace
{
using A = qCFixedGameTest::EAnswer;

class GameProbe : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // The list of evaluated names is static, so it is emptied before each test.
    void SetUp() override { qCFixedGameTest::Evaluated().clear(); }
};

// Evaluates a combiner of the given sub-tests; -1 when not evaluable.
int Combine(bool isAnd, std::initializer_list<qCFixedGameTest*> tests)
{
    qCCombinerGameTest combiner;
    combiner.SetAnd(isAnd);
    for (qCFixedGameTest* test : tests)
        combiner.AddSubTest(test);
    bool raw = false;
    // The raw value is used only when Evaluate reports success; its initial false is never
    // mistaken for an answer.
    return combiner.Evaluate(raw) ? int(raw) : -1;
}

TEST_F(GameProbe, CombinerTruthTables)
{
    struct SCase
    {
        bool m_bAnd;
        A m_eFirst;
        bool m_bNegateFirst;
        A m_eSecond;
        int m_iExpected;
        // The names of the sub-tests asked, in order. "a" alone proves that the first one settled
        // the result and the second was never evaluated.
        const char* m_pEvaluated;
    };
    // An unevaluable sub-test spoils the result only if it is reached. False AND it gives 0
    // because the first already decides, while true AND it gives -1; OR mirrors this with true and
    // false exchanged.
    const SCase cases[] = {
        {true, A::True, false, A::True, 1, "ab"},
        {true, A::True, false, A::False, 0, "ab"},
        {true, A::False, false, A::NotEvaluable, 0, "a"}, // short-circuit before the unevaluable one
        {true, A::True, false, A::NotEvaluable, -1, "ab"},
        {true, A::True, true, A::True, 0, "a"}, // a negated sub-test counts by its final value
        {false, A::True, false, A::NotEvaluable, 1, "a"},
        {false, A::False, false, A::NotEvaluable, -1, "ab"},
        {false, A::False, false, A::False, 0, "ab"},
        {false, A::False, true, A::False, 1, "a"},
    };
    for (const SCase& c : cases)
    {
        qCFixedGameTest::Evaluated().clear();
        const int result = Combine(c.m_bAnd, {new qCFixedGameTest(c.m_eFirst, c.m_bNegateFirst, "a"),
                                              new qCFixedGameTest(c.m_eSecond, false, "b")});
        std::string evaluated;
        for (const std::string& name : qCFixedGameTest::Evaluated())
            evaluated += name;
        EXPECT_EQ(result, c.m_iExpected) << (c.m_bAnd ? "AND " : "OR ") << int(c.m_eFirst) << int(c.m_eSecond);
        EXPECT_EQ(evaluated, c.m_pEvaluated);
    }
    EXPECT_EQ(Combine(true, {}), 1) << "an empty AND is true";
    EXPECT_EQ(Combine(false, {}), 0) << "an empty OR is false";
}

TEST_F(GameProbe, CombinerLabels)
{
    qCCombinerGameTest combiner;
    // Negation wraps the label in NOT(...) only when there is a label to wrap, so the two
    // sub-tests added below make it appear.
    combiner.m_bNegate = true;
    qCTString<qChar> label;
    combiner.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "") << "empty even when negated";
    combiner.AddSubTest(new qCFixedGameTest(A::True, false, "x"));
    combiner.AddSubTest(new qCFixedGameTest(A::True, false, "y"));
    combiner.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "NOT(x AND y)");
    combiner.SetAnd(false);
    combiner.m_bNegate = false;
    combiner.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "x OR y");
}

TEST_F(GameProbe, EvaluationAppliesNegation)
{
    qCGameProbe probe(nullptr);
    EXPECT_TRUE(probe.Test()) << "a probe without a test passes";
    bool value = true;
    // Test and Evaluate differ for an empty probe: the first passes, the second reports that there
    // is no value.
    EXPECT_FALSE(probe.Evaluate(value));
    qCTString<qChar> label;
    probe.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "None");

    probe.SetTest(new qCFixedGameTest(A::NotEvaluable, true));
    EXPECT_FALSE(probe.Test()) << "not evaluable fails even when negated";
    EXPECT_FALSE(probe.Evaluate(value));

    probe.SetTest(new qCFixedGameTest(A::True, true));
    EXPECT_FALSE(probe.Test());
    // The return value is true because the test could be evaluated; the negation of its true
    // answer arrives in value.
    ASSERT_TRUE(probe.Evaluate(value));
    EXPECT_FALSE(value);
}

TEST_F(GameProbe, StartGivesTheProbeOnceAndSubTestsFollowTheCombiner)
{
    qCGameProbe first(nullptr);
    qCGameProbe second(nullptr);
    auto* combiner = new qCCombinerGameTest;
    auto* early = new qCFixedGameTest(A::True);
    combiner->AddSubTest(early);
    // Set before the combiner joins the first probe, so that Start finds a probe already there and
    // must leave it alone.
    combiner->SetProbe(&second);
    first.SetTest(combiner);
    first.Start();
    EXPECT_EQ(combiner->GetProbe(), &second) << "a test keeps the probe it has";
    EXPECT_EQ(early->m_iStarts, 1);
    auto* late = new qCFixedGameTest(A::True);
    // This probe holds no test itself. Starting it matters because the combiner points to it, and
    // AddSubTest starts a new sub-test at once when that probe is running.
    second.Start();
    combiner->AddSubTest(late);
    EXPECT_EQ(late->GetProbe(), &second);
    EXPECT_EQ(late->m_iStarts, 1) << "added to a started probe's combiner: started at once";
    // Stopping goes down through the combiner to both sub-tests, including the one added after the
    // start, although their probe is the second one.
    first.Stop();
    EXPECT_EQ(early->m_iStops, 1);
    EXPECT_EQ(late->m_iStops, 1);
    EXPECT_FALSE(first.IsStarted());
}

TEST_F(GameProbe, StoredFormAndAssignTest)
{
    qCGameProbe probe(nullptr);
    auto* combiner = new qCCombinerGameTest;
    combiner->SetAnd(false);
    combiner->m_bNegate = true;
    combiner->AddSubTest(new qCFixedGameTest(A::False, false, "p"));
    combiner->AddSubTest(new qCFixedGameTest(A::NotEvaluable, true, "q"));
    probe.SetTest(combiner);

    qCGameProbe loaded(nullptr);
    // The label checked next covers operator, negation, order and names of the loaded tree in one
    // comparison.
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(probe), loaded));
    qCTString<qChar> label;
    loaded.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "NOT(p OR q)");
    auto* read = dynamic_cast<qCCombinerGameTest*>(loaded.GetTest());
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsAnd());
    EXPECT_TRUE(read->GetSubTests()[1]->m_bNegate);

    qCGameProbe copy(nullptr);
    copy.AssignTest(loaded);
    copy.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "NOT(p OR q)");
    // Assigning from a probe without a test must clear the present one, not keep it.
    copy.AssignTest(qCGameProbe(nullptr));
    EXPECT_EQ(copy.GetTest(), nullptr);
}

TEST_F(GameProbe, InputTesterSeesNoKeyYetAndLabelsKeysAndMode)
{
    qCInputTesterGameTest input;
    // Starts as true so that the false below proves Evaluate wrote it. No input services exist
    // here, yet the condition still counts as evaluable.
    bool raw = true;
    ASSERT_TRUE(input.Evaluate(raw));
    EXPECT_FALSE(raw);
    qCTString<qChar> label;
    input.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "SpcJust stroke");
    // A second key puts both names in brackets, and mode 9 is labelled like "Pressed", matching
    // how it is evaluated.
    input.m_uSecondKey = 5;
    input.m_uMode = 9;
    input.m_bNegate = true;
    input.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "NOT (Spc OR E)Pressed");
}

// Space (78) and E (5) through the input module's key states: a fresh stroke or release counts
// only while fresh events are not ignored, holding counts whatever; the second key is asked when the
// first does not match; key 0 never matches; a mode above 2 acts as "Pressed".
TEST_F(GameProbe, InputTesterMatchesKeysByMode)
{
    struct SCase
    {
        const char* m_pName;
        // The space key's state before and after, whether fresh events are ignored during the
        // change, and whether E is held.
        bool m_bSpaceWasDown, m_bSpaceDown, m_bBlocked, m_bEDown;
        u32 m_uKey, m_uSecondKey, m_uMode;
        bool m_bRaw;
    };
    const SCase cases[] = {
        {"space goes down, just stroke", false, true, false, false, 78, 0, 0, true},
        {"space goes down, just released", false, true, false, false, 78, 0, 1, false},
        {"space goes down, pressed", false, true, false, false, 78, 0, 2, true},
        {"space held, just stroke", true, true, false, false, 78, 0, 0, false},
        {"space held, pressed", true, true, false, false, 78, 0, 2, true},
        {"space goes up, just released", true, false, false, false, 78, 0, 1, true},
        {"space goes up, just stroke", true, false, false, false, 78, 0, 0, false},
        {"space goes up, pressed", true, false, false, false, 78, 0, 2, false},
        {"space goes down while ignored, just stroke", false, true, true, false, 78, 0, 0, false},
        {"space goes up while ignored, just released", true, false, true, false, 78, 0, 1, false},
        {"space goes down while ignored, pressed", false, true, true, false, 78, 0, 2, true},
        {"E held as the second key", false, false, false, true, 78, 5, 2, true},
        {"E held, no second key", false, false, false, true, 78, 0, 2, false},
        {"mode 9 acts as pressed", true, true, false, false, 78, 0, 9, true},
        {"key 0 with E held as second key", false, false, false, true, 0, 5, 2, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // Built anew for each case, so no key state carries over from the one before.
        CTestInputServices input(nullptr);
        // The first update sets the earlier state and the second, one frame of 1/60 s later, the
        // current one. Up then down is a stroke, down then up a release, and down twice a held
        // key.
        input.m_aKeys[78].Update(c.m_bSpaceWasDown, false, 1.0f / 60.0f, 0.0f);
        input.m_aKeys[78].Update(c.m_bSpaceDown, c.m_bBlocked, 1.0f / 60.0f, 1.0f / 60.0f);
        input.m_aKeys[5].Update(c.m_bEDown, c.m_bBlocked, 1.0f / 60.0f, 1.0f / 60.0f);
        // Key 0 is held too: it must never match.
        input.m_aKeys[0].Update(true, false, 1.0f / 60.0f, 1.0f / 60.0f);
        qCInputTesterGameTest tester;
        tester.m_uKey = c.m_uKey;
        tester.m_uSecondKey = c.m_uSecondKey;
        tester.m_uMode = c.m_uMode;
        // Starts as the opposite of the expected answer, so an output left unwritten fails the
        // case.
        bool raw = !c.m_bRaw;
        ASSERT_TRUE(tester.Evaluate(raw));
        EXPECT_EQ(raw, c.m_bRaw);
    }
    // The table's case for key 0 is answered by E, so it cannot show what key 0 does by itself.
    // Here key 0 is the single key held and there is no second key, and the answer must be false.
    CTestInputServices input(nullptr);
    input.m_aKeys[0].Update(true, false, 1.0f / 60.0f, 1.0f / 60.0f);
    qCInputTesterGameTest keyZero;
    keyZero.m_uKey = 0;
    keyZero.m_uMode = 2;
    bool raw = true;
    ASSERT_TRUE(keyZero.Evaluate(raw));
    EXPECT_FALSE(raw) << "key 0 is none, even when its state says held";
}

TEST_F(GameProbe, ConditionCopiesKeepTheirFieldsAndOwnTheirOwnSubTests)
{
    qCInputTesterGameTest input;
    input.m_uKey = 12;
    input.m_uSecondKey = 34;
    input.m_uMode = qCInputTesterGameTest::Mode_Pressed;
    input.m_bNegate = true;
    // Cloning goes through the meta class and returns a new object that the caller owns.
    auto* inputCopy = static_cast<qCInputTesterGameTest*>(input.GetMetaClass()->CloneInstance(&input));
    ASSERT_NE(inputCopy, nullptr);
    EXPECT_EQ(inputCopy->m_uKey, 12u);
    EXPECT_EQ(inputCopy->m_uSecondKey, 34u);
    EXPECT_EQ(inputCopy->m_uMode, u32(qCInputTesterGameTest::Mode_Pressed));
    EXPECT_TRUE(inputCopy->m_bNegate);

    // The combiner's copy owns copies of its sub-tests (both combiners free theirs); a sub-test
    // that cannot be copied is left out, and said so.
    CLogCapture log;
    qCCombinerGameTest combiner;
    combiner.SetAnd(false);
    combiner.m_bNegate = true;
    // The clone is added, not the original: the combiner frees its sub-tests, and the original
    // lives on the stack.
    combiner.AddSubTest(inputCopy);
    combiner.AddSubTest(new qCFixedGameTest(A::True));
    {
        auto* copy = static_cast<qCCombinerGameTest*>(combiner.GetMetaClass()->CloneInstance(&combiner));
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->IsAnd());
        EXPECT_TRUE(copy->m_bNegate);
        // Two sub-tests went in and one comes out, because the fixed one cannot be cloned. The
        // copy itself still succeeds.
        ASSERT_EQ(copy->GetSubTests().GetCount(), 1u);
        EXPECT_NE(copy->GetSubTests()[0], inputCopy);
        EXPECT_EQ(static_cast<qCInputTesterGameTest*>(copy->GetSubTests()[0])->m_uSecondKey, 34u);
        // Deleting the copy frees its own sub-test. The original must still hold both of its
        // sub-tests afterwards.
        copy->GetMetaClass()->DeleteInstance(copy);
    }
    EXPECT_TRUE(log.Contains("Combine: a sub-test of class qCFixedGameTest cannot be copied"));
    EXPECT_EQ(combiner.GetSubTests().GetCount(), 2u);
}

} // namespace
