/*
 * Checks conditions at three levels: single value tests, the combiner that joins them, and the
 * tester component that acts on the outcome. Settings objects act as factories: CreateTest yields
 * a runtime test whose Evaluate reads its operator and values from those settings, so the settings
 * must outlive the test. The fixture cases build an entity, publish source values and compare two
 * records, the published values and the journal of component activations. Further cases save and
 * reload test trees, read an older stored layout and clone trees through their meta class, where
 * ownership of the child tests matters.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntTester.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// A test of fixed result that counts its evaluations.
class CFixedTestSettings : public qIEntityCpntTestSettings
{
    Q_META_CLASS(CFixedTestSettings, 0x7E6C0210u)

public:
    CFixedTestSettings() = default;
    explicit CFixedTestSettings(bool result) : m_bResult(result) {}
    qIEntityCpntTest* CreateTest(qCEntity* entity) const override;
    void ResetDefaults(qIEntityCpntSettings*) override {}
    void LoadResources(qIEntityCpntSettings*) override {}
    void UnloadResources() override {}
    // The implicit copy constructor copies m_iEvaluations too, so the clone of a test that was
    // already evaluated does not start counting from zero.
    qIEntityCpntTestSettings* Clone() const override { return new CFixedTestSettings(*this); }

    bool m_bResult = false;
    // Mutable because the test reaches its settings through a const pointer. The count lives here
    // and not in the test, since the test object is destroyed before the count is read.
    mutable int m_iEvaluations = 0;
};

// Runtime half of the fixed test. It keeps only a borrowed pointer to its settings, so Evaluate
// needs a preceding Init and settings that are still alive.
class CFixedTest : public qIEntityCpntTest
{
public:
    void Init(const qIEntityCpntTestSettings* settings, qCEntity*) override { m_pSettings = settings; }
    void Uninit() override { m_pSettings = nullptr; }
    bool Evaluate() const override
    {
        // The unchecked downcast holds because CFixedTestSettings::CreateTest is the one place
        // that creates this class, and it passes itself as the settings.
        const auto* settings = static_cast<const CFixedTestSettings*>(m_pSettings);
        ++settings->m_iEvaluations;
        return settings->m_bResult;
    }
};

// Defined after CFixedTest because the body needs the complete type. The caller owns the returned
// test.
qIEntityCpntTest* CFixedTestSettings::CreateTest(qCEntity* entity) const
{
    auto* test = new CFixedTest();
    test->Init(this, entity);
    return test;
}

// Creates a test without an entity, evaluates it a single time and destroys it. With no entity to
// read from, the value tests in this suite work on the defaults set in their settings.
template <class TSettings>
bool EvaluateOnce(const TSettings& settings)
{
    std::unique_ptr<qIEntityCpntTest> test(settings.CreateTest(nullptr));
    return test->Evaluate();
}

// Fixture for a tester that drives three journal components: A is activated on true, B on false,
// and C is held active while the result is true. Tests may still change m_oTester after SetUp, but
// must do so before Build.
class TesterTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oTester, "Tester");
        PickCpnt(m_oTester.m_oActivateOnTrueCpnt, "A");
        PickCpnt(m_oTester.m_oActivateOnFalseCpnt, "B");
        PickCpnt(m_oTester.m_oActiveWhileTrueCpnt, "C");
        // A and B end themselves on activation, so each trigger leaves a complete pair such as "A+
        // A- " in the journal and a repeated trigger stays visible. C lacks this and remains
        // active, which shows the difference between a trigger and a held state.
        m_oA.m_bAutoDeactivate = true;
        m_oB.m_bAutoDeactivate = true;
        Add(m_oTester);
        Add(m_oA);
        Add(m_oB);
        Add(m_oC);
    }
    qCEntityCpntTester* Tester() const { return Get<qCEntityCpntTester>("Tester"); }
    // The root test: the source's Int >= 3.
    void TestSourceAtLeastThree()
    {
        // Allocated on the heap because the root combiner takes ownership in AddTest. Only the
        // left value is tied to the source; the right one stays a constant, so publishing 5 gives
        // 5 >= 3, true, and publishing 1 gives false.
        auto* test = new qCEntityCpntIntTestSettings();
        PickSource(test->m_aoValues[0], qCEntityValueUnion::Type_Int);
        test->m_aoValues[1].m_oDefault.SetInt(3);
        test->m_iOperator = qSEntityCpntTestOperator::GreaterOrEqual;
        m_oTester.m_oTest.AddTest(test);
    }

    qCEntityCpntTesterSettings m_oTester;
};
} // namespace

Q_META_CLASS_REGISTER(CFixedTestSettings, qIEntityCpntTestSettings, MetaClassOption_None, nullptr)

TEST(EntityCpntTests, ValueTestsApplyTheirOperatorToTheCurrentValues)
{
    EnsureMetaStarted();
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // Operators are given as raw numbers so that the stored values are pinned along with the
    // behaviour. The pairs cover both outcomes of each operator, and the last row uses 7, which is
    // no operator: it must give false even for equal operands.
    const struct
    {
        i32 op;
        f32 left, right;
        bool expected;
    } kCases[] = {
        {0, 2, 2, true},    {0, 2, 3, false},  {1, 2, 3, true},   {1, 2, 2, false},  {2, 3, 2, true},
        {2, 2, 2, false},   {3, -1, 0, true},  {3, 0, 0, false},  {4, 2, 2, true},   {4, 1, 2, false},
        {5, 2, 2, true},    {5, 3, 2, false},  {7, 2, 2, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.op << " " << c.left << " " << c.right);
        qCEntityCpntIntTestSettings ints;
        ints.m_iOperator = c.op;
        // The operands in the table are whole numbers, so the cast loses nothing and the same row
        // can serve both the Int and the Float test.
        ints.m_aoValues[0].m_oDefault.SetInt(static_cast<i32>(c.left));
        ints.m_aoValues[1].m_oDefault.SetInt(static_cast<i32>(c.right));
        EXPECT_EQ(EvaluateOnce(ints), c.expected);
        qCEntityCpntFloatTestSettings floats;
        floats.m_iOperator = c.op;
        floats.m_aoValues[0].m_oDefault.SetFloat(c.left);
        floats.m_aoValues[1].m_oDefault.SetFloat(c.right);
        EXPECT_EQ(EvaluateOnce(floats), c.expected);
    }
    // A NaN on either side: only "!=", "<" and "<=" hold.
    for (i32 op = 0; op < 6; ++op)
        for (int side = 0; side < 2; ++side)
        {
            // Only one side becomes NaN; the other keeps its fresh default. The expected results
            // match !(a >= b) for "<" and !(a > b) for "<=". Written directly as a < b or a <= b,
            // both would be false for NaN, so rewriting the comparisons that way changes the
            // outcome.
            qCEntityCpntFloatTestSettings floats;
            floats.m_iOperator = op;
            floats.m_aoValues[side].m_oDefault.SetFloat(nan);
            EXPECT_EQ(EvaluateOnce(floats), op == 1 || op == 3 || op == 5) << op;
        }

    // A comparison of 0 means equal and any other number means different. The row with -4 shows
    // this: true against true gives false, just as 1 would.
    const struct
    {
        i32 comparison;
        bool left, right, expected;
    } kBools[] = {{0, true, true, true}, {0, false, true, false}, {1, false, true, true}, {-4, true, true, false}};
    for (const auto& c : kBools)
    {
        qCEntityCpntBoolTestSettings bools;
        bools.m_iComparison = c.comparison;
        bools.m_aoValues[0].m_oDefault.SetBool(c.left);
        bools.m_aoValues[1].m_oDefault.SetBool(c.right);
        EXPECT_EQ(EvaluateOnce(bools), c.expected);
        // The simple test looks at one value only. Its expected state runs against intuition: 0
        // expects true and nonzero expects false, so a left value of true passes with 0 and fails
        // with 1.
        qCEntityCpntSimpleBoolTestSettings simple;
        simple.m_iExpectedState = c.comparison;
        simple.m_aoValues[0].m_oDefault.SetBool(c.left);
        EXPECT_EQ(EvaluateOnce(simple), c.comparison == 0 ? c.left : !c.left);
    }
    // A fresh Bool test compares false with true. With the right side defaulting to true, picking
    // a source for the left side is enough to ask whether that source is true.
    qCEntityCpntBoolTestSettings fresh;
    EXPECT_FALSE(fresh.m_aoValues[0].m_oDefault.GetBool());
    EXPECT_TRUE(fresh.m_aoValues[1].m_oDefault.GetBool());
    // A test that never went through Init must answer false.
    EXPECT_FALSE(qCEntityCpntIntTest().Evaluate());
}

TEST(EntityCpntTests, EditorsListTheOperatorsByTheirSigns)
{
    EnsureMetaStarted();
    // The static pointer has a more general type, so the cast also proves that the operator type
    // is registered as an enum.
    const auto* operators = dynamic_cast<const qCEnumMetaClass*>(qSTMetaEnum<qSEntityCpntTestOperator::EType>::s_pMetaClass);
    ASSERT_NE(operators, nullptr);
    // The position in this array is the stored operator value. Reordering the enum would therefore
    // fail here, and would also change the meaning of the numbers used in the other cases and in
    // saved settings.
    const char* const kSigns[] = {"==", "!=", ">", "<", ">=", "<="};
    ASSERT_EQ(operators->GetValueCount(), 6u);
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(operators->GetValueAt(i)->GetValue(), i);
        EXPECT_STREQ(operators->GetValueAt(i)->GetDisplayName().CStr(), kSigns[i]);
    }
}

TEST(EntityCpntTests, LoadingConvertsDefaultsToTheTestType)
{
    EnsureMetaStarted();
    qCEntityCpntIntTestSettings ints;
    // A Float default is planted in an Int test to provoke the conversion during LoadResources.
    // The second value already has the right type and serves as the control.
    ints.m_aoValues[0].m_oDefault.SetFloat(2.5f);
    ints.m_aoValues[1].m_oDefault.SetInt(4);
    ints.LoadResources(nullptr);
    EXPECT_EQ(ints.m_aoValues[0].m_oDefault.GetType(), qCEntityValueUnion::Type_Int);
    // A default of the wrong type is replaced and not rounded: 2.5 becomes 0, not 2, whereas the
    // matching Int 4 survives.
    EXPECT_EQ(ints.m_aoValues[0].m_oDefault.GetInt(), 0);
    EXPECT_EQ(ints.m_aoValues[1].m_oDefault.GetInt(), 4);
    EXPECT_TRUE(ints.m_aoValues[0].m_oDefault.AreResourcesLoaded());
    ints.UnloadResources();
    EXPECT_FALSE(ints.m_aoValues[1].m_oDefault.AreResourcesLoaded());
}

TEST(EntityCpntTests, CombinerStopsAtTheFirstDecidingChild)
{
    EnsureMetaStarted();
    // Each digit in children is the fixed result of one child, and each digit in evaluated tells
    // whether that child was asked. For "1011" under all, the second child decides with 0, so the
    // pattern is "1100" and the result false. An empty combiner gives true even when inverted, so
    // inversion does not apply to it.
    const struct
    {
        bool all, invert;
        const char* children;
        bool expected;
        const char* evaluated;
    } kCases[] = {
        {false, false, "", true, ""},      {false, true, "", true, ""},       {true, false, "1011", false, "1100"},
        {false, false, "0010", true, "1110"}, {true, true, "11", false, "11"}, {false, true, "00", true, "11"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.children);
        qCCombinerCpntTestSettings combiner;
        combiner.m_bAll = c.all;
        combiner.m_bInvert = c.invert;
        // Plain observing pointers: the combiner owns the children, and the list exists only to
        // read their counters after the evaluation.
        std::vector<CFixedTestSettings*> children;
        for (const char* r = c.children; *r; ++r)
        {
            children.push_back(new CFixedTestSettings(*r == '1'));
            combiner.AddTest(children.back());
        }
        EXPECT_EQ(EvaluateOnce(combiner), c.expected);
        std::string evaluated;
        for (const CFixedTestSettings* child : children)
            evaluated += child->m_iEvaluations ? '1' : '0';
        EXPECT_EQ(evaluated, c.evaluated);

        // The copy and the original both go out of scope at the end of the round, each releasing
        // its own children.
        qCCombinerCpntTestSettings copy(combiner);
        ASSERT_EQ(copy.m_vpTests.GetCount(), combiner.m_vpTests.GetCount());
        for (u32 i = 0; i < copy.m_vpTests.GetCount(); ++i)
            EXPECT_NE(copy.m_vpTests[i], combiner.m_vpTests[i]);
    }
}

// No test is added, so the empty root combiner yields true. The tester then runs its whole course
// inside Activate, without any call to the host's queue.
TEST_F(TesterTest, OneShotEvaluatesPublishesAppliesAndEnds)
{
    Build();
    CValueLog log;
    Listen("Tester", qCEntityCpntTester::kResultValueId, log);
    Listen("Tester", qCEntityCpntTester::kInverseValueId, log);
    CJournalCpnt::s_sJournal.clear();
    Tester()->Activate();
    // The result goes out before its inverse, both from a single evaluation.
    EXPECT_EQ(log.Joined(), "b:1 b:0");
    // C, which is held while true, comes before the trigger for A. There is no "C-", so the tester
    // ending by itself does not take C down.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "C+ A+ A- ");
    EXPECT_FALSE(Tester()->IsActive());
    EXPECT_TRUE(m_oTester.m_bAutoDeactivate);
    EXPECT_EQ(Tester()->GetValueListeners(0x103B05B1u), nullptr);
}

TEST_F(TesterTest, WatchingPublishesAtOnceAndAppliesThroughTheDeferredQueue)
{
    TestSourceAtLeastThree();
    // Without this the tester would end after its first evaluation and would not react to later
    // values.
    m_oTester.m_bAutoDeactivate = false;
    Build();
    CValueLog log;
    Listen("Tester", qCEntityCpntTester::kResultValueId, log);
    CJournalCpnt::s_sJournal.clear();
    Tester()->Activate();
    // The evaluation at activation is applied directly, with no flush needed. Only changes that
    // arrive afterwards are deferred.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "B+ B- ");
    // Both values satisfy >= 3, and the result is published and queued each time although it stays
    // true. Results are not filtered for change.
    Source()->Publish(MakeInt(5));
    Source()->Publish(MakeInt(4));
    EXPECT_EQ(log.Joined(), "b:0 b:1 b:1");
    EXPECT_EQ(m_oHost.m_vCalls.size(), 2u);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "B+ B- ");
    m_oHost.Flush();
    // Two queued calls were applied. The first activates C and triggers A; the second finds C
    // active already and triggers only A again.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "B+ B- C+ A+ A- A+ A- ");

    // Deactivated: queued calls find the relay cleared and no input is watched.
    Source()->Publish(MakeInt(1));
    Tester()->Deactivate();
    Source()->Publish(MakeInt(7));
    // Cleared after Deactivate, so whatever the deactivation itself writes is left out. The check
    // is solely that the call queued for the value 1 no longer has any effect.
    CJournalCpnt::s_sJournal.clear();
    m_oHost.Flush();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    // The value 1 was still published before the deactivation, hence the last "b:0". The 7 that
    // followed it left no trace.
    EXPECT_EQ(log.Joined(), "b:0 b:1 b:1 b:0");

    // Unresolving withdraws what is still queued.
    Tester()->Activate();
    Source()->Publish(MakeInt(2));
    EXPECT_EQ(m_oHost.m_vCalls.size(), 1u);
    // The queue must be emptied here, because a call left in it would later run for a tester that
    // is no longer built.
    m_pEntity->Unbuild();
    EXPECT_TRUE(m_oHost.m_vCalls.empty());
}

TEST(TesterStoredForm, RoundTripsItsTestTreeAndDropsSharedChildren)
{
    EnsureMetaStarted();
    qCEntityCpntTesterSettings source;
    // Fields are set to recognisable values at each depth of the tree: the root, a child with
    // operator 4 and constant 12, and an inverted inner combiner with a child of its own.
    source.m_oTest.m_bAll = true;
    auto* ints = new qCEntityCpntIntTestSettings();
    ints->m_iOperator = 4;
    ints->m_aoValues[1].m_oDefault.SetInt(12);
    source.m_oTest.AddTest(ints);
    auto* inner = new qCCombinerCpntTestSettings();
    inner->m_bInvert = true;
    inner->AddTest(new qCEntityCpntSimpleBoolTestSettings());
    source.m_oTest.AddTest(inner);
    PickCpnt(source.m_oActiveWhileFalseCpnt, "Lamp");
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    CRecordingLoader loader(records);
    qCEntityCpntTesterSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    ASSERT_EQ(read.m_oTest.m_vpTests.GetCount(), 2u);
    EXPECT_TRUE(read.m_oTest.m_bAll);
    // The children are stored through their base type, so the dynamic casts check that the loader
    // recreated each concrete class and kept the order.
    auto* readInts = dynamic_cast<qCEntityCpntIntTestSettings*>(read.m_oTest.m_vpTests[0]);
    ASSERT_NE(readInts, nullptr);
    EXPECT_EQ(readInts->m_iOperator, 4);
    EXPECT_EQ(readInts->m_aoValues[1].m_oDefault.GetInt(), 12);
    auto* readInner = dynamic_cast<qCCombinerCpntTestSettings*>(read.m_oTest.m_vpTests[1]);
    ASSERT_NE(readInner, nullptr);
    EXPECT_TRUE(readInner->m_bInvert);
    EXPECT_EQ(readInner->m_vpTests.GetCount(), 1u);
    EXPECT_EQ(read.m_oActiveWhileFalseCpnt.GetEffectiveId(), qCHashId("Lamp"_qs).GetId());

    // One child listed twice is kept once, and the load reports it.
    qCCombinerCpntTestSettings twice;
    auto* child = new qCEntityCpntBoolTestSettings();
    twice.AddTest(child);
    // Appended straight to the vector, past AddTest, to create a tree in which one child has two
    // places.
    twice.m_vpTests.Append(child);
    CRecords twiceRecords;
    CRecordingSaver twiceSaver(twiceRecords);
    // The outcome is kept in a variable and asserted only after the duplicate is removed. A
    // failing ASSERT leaves the function at once, and the combiner's destructor would then delete
    // the same child twice.
    const bool saved = twiceSaver.SerializeRoot(&twice, "Root");
    twice.m_vpTests.RemoveAt(1);
    ASSERT_TRUE(saved);
    CRecordingLoader twiceLoader(twiceRecords);
    qCCombinerCpntTestSettings readTwice;
    // A duplicate is not a load failure: the call still returns true, and the single report is the
    // only sign that an entry was dropped.
    EXPECT_TRUE(twiceLoader.SerializeRoot(&readTwice, "Root"));
    EXPECT_EQ(readTwice.m_vpTests.GetCount(), 1u);
    EXPECT_EQ(twiceLoader.GetReportCount(), 1u);
}

TEST(TesterStoredForm, FirstVersionListsBecomeBoolTestsOfTheNamedComponents)
{
    EnsureMetaStarted();
    CRecords old;
    CRecordingSaver saver(old);
    // Any component settings will do for the base part. The tester's own old fields are then
    // appended to the same records by hand.
    CJournalCpntSettings base("Old");
    ASSERT_TRUE(saver.SerializeRoot(&base, "Root"));
    qCTVector<qCEntityCpntPicker> pickers;
    PickCpnt(*pickers.AppendDefault(), "Door");
    PickCpnt(*pickers.AppendDefault(), "Lamp");
    bool invert = false, all = true;
    qCEntityCpntPicker onTrue, onFalse;
    // The order of these calls is the old layout: pickers, invert, all, on-true picker, on-false
    // picker. The && chain writes from left to right and stops at the first failure.
    ASSERT_TRUE(SerializeVector(saver, pickers) && saver.SerializeBool(invert, "") && saver.SerializeBool(all, "") &&
                saver.SerializeObject(onTrue, "") && saver.SerializeObject(onFalse, ""));
    CRecordingLoader loader(old);
    // Overriding the version of this one type sends the loader down the path for 1.0; the records
    // themselves were made by the present saver.
    loader.m_FileVersions[qCEntityCpntTesterSettings::kTypeId] = {1, 0};
    qCEntityCpntTesterSettings read;
    // Set against its default of true, so that the expectation below proves the load assigned the
    // flag.
    read.m_bAutoDeactivate = false;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    // Equality with the record count shows that the old path consumed every field, with none left
    // over.
    EXPECT_EQ(loader.GetPosition(), old.size());
    EXPECT_TRUE(read.m_bAutoDeactivate);
    EXPECT_TRUE(read.m_oTest.m_bAll);
    EXPECT_FALSE(read.m_oTest.m_bInvert);
    ASSERT_EQ(read.m_oTest.m_vpTests.GetCount(), 2u);
    const char* names[] = {"Door", "Lamp"};
    for (u32 i = 0; i < 2; ++i)
    {
        auto* test = dynamic_cast<qCEntityCpntBoolTestSettings*>(read.m_oTest.m_vpTests[i]);
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->m_aoValues[0].m_oCpntName.GetId(), qCHashId(qCTStringRef<qChar>(names[i])).GetId());
        // Each picker turns into the question "is this component's active value equal to true":
        // the left side reads that value, the right side is the constant true, and comparison 0
        // means equal.
        EXPECT_EQ(test->m_aoValues[0].m_iValueId, static_cast<i32>(qIEntityCpnt::kActiveValueId));
        EXPECT_TRUE(test->m_aoValues[1].m_oDefault.GetBool());
        EXPECT_EQ(test->m_iComparison, 0);
    }
}

// Copies through the meta class: a test settings copy keeps its owner and fields, a combiner's
// copy owns copies of its children (sharing them would free them twice) and belongs to no
// combiner yet; the tester and its settings refuse copying, as every component does.
TEST(EntityCpntTests, CopiesKeepFieldsAndOwnTheirChildren)
{
    EnsureMetaStarted();
    qCEntityCpntTesterSettings owner;
    qCCombinerCpntTestSettings outer;
    outer.m_bAll = true;
    outer.m_bInvert = true;
    outer.m_pOwner = &owner;
    auto* ints = new qCEntityCpntIntTestSettings();
    ints->m_iOperator = qSEntityCpntTestOperator::LessOrEqual;
    ints->m_aoValues[1].m_oDefault.SetInt(7);
    ints->m_pOwner = &owner;
    auto* inner = new qCCombinerCpntTestSettings();
    inner->AddTest(new CFixedTestSettings(true));
    outer.AddTest(ints);
    outer.AddTest(inner);

    // The clone is created on the heap through the meta class and must be released the same way,
    // as happens further down with DeleteInstance.
    auto* copy = static_cast<qCCombinerCpntTestSettings*>(outer.GetMetaClass()->CloneInstance(&outer));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->m_bAll);
    EXPECT_TRUE(copy->m_bInvert);
    EXPECT_EQ(copy->m_pOwner, &owner);
    EXPECT_EQ(copy->m_pHolder, nullptr);
    ASSERT_EQ(copy->m_vpTests.GetCount(), 2u);
    const auto* intsCopy = dynamic_cast<const qCEntityCpntIntTestSettings*>(copy->m_vpTests[0]);
    ASSERT_NE(intsCopy, nullptr);
    EXPECT_NE(intsCopy, ints);
    EXPECT_EQ(intsCopy->m_iOperator, i32(qSEntityCpntTestOperator::LessOrEqual));
    EXPECT_EQ(intsCopy->m_aoValues[1].m_oDefault.GetInt(), 7);
    EXPECT_EQ(intsCopy->m_pOwner, &owner);
    // The children's holder must point to the copy, not to the combiner they were cloned from,
    // while the owner pointer is carried over unchanged.
    EXPECT_EQ(intsCopy->m_pHolder, copy);
    const auto* innerCopy = dynamic_cast<const qCCombinerCpntTestSettings*>(copy->m_vpTests[1]);
    ASSERT_NE(innerCopy, nullptr);
    ASSERT_EQ(innerCopy->m_vpTests.GetCount(), 1u);
    EXPECT_NE(innerCopy->m_vpTests[0], inner->m_vpTests[0]);
    // All of (Int test on no entity, true), inverted: the copy evaluates like the original.
    EXPECT_EQ(EvaluateOnce(*copy), EvaluateOnce(outer));
    copy->GetMetaClass()->DeleteInstance(copy);

    // Must exist before the refused clones below, since it can only collect messages logged during
    // its lifetime.
    CLogCapture log;
    qCEntityCpntTester tester;
    EXPECT_EQ(owner.GetMetaClass()->CloneInstance(&owner), nullptr);
    EXPECT_EQ(tester.GetMetaClass()->CloneInstance(&tester), nullptr);
    EXPECT_TRUE(log.Contains({"Instances of 'qCEntityCpntTester' cannot be copied"})) << log.Text();
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Entity_Conditions, a spawner whose tester holds every kind of test, nested.
TEST(EntityCpntTests, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // This check has to come before the paths are built, because constructing a std::string from a
    // null pointer is undefined behaviour.
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    auto* spawner = new qCEntitySpawnerGo;
    spawner->SetName("Conditions"_qs);
    // The settings are created by the spawner from the meta class, which guarantees the type for
    // the static cast once null is ruled out.
    auto* tester = static_cast<qCEntityCpntTesterSettings*>(
        spawner->GetSettings().CreateCpntSettings(qCEntityCpntTesterSettings::GetStaticMetaClass()));
    ASSERT_NE(tester, nullptr);
    PickCpnt(tester->m_oActivateOnTrueCpnt, "A");
    PickCpnt(tester->m_oDeactivateOnFalseCpnt, "B");
    tester->m_oTest.m_bAll = true;
    auto* ints = new qCEntityCpntIntTestSettings();
    ints->m_iOperator = qSEntityCpntTestOperator::GreaterOrEqual;
    ints->m_aoValues[1].m_oDefault.SetInt(3);
    auto* floats = new qCEntityCpntFloatTestSettings();
    floats->m_iOperator = qSEntityCpntTestOperator::Less;
    floats->m_aoValues[1].m_oDefault.SetFloat(0.5f);
    auto* bools = new qCEntityCpntBoolTestSettings();
    // Nonzero values select the less usual branches: "different" for the Bool test and "expects
    // false" for the simple one.
    bools->m_iComparison = 1;
    auto* simple = new qCEntityCpntSimpleBoolTestSettings();
    simple->m_iExpectedState = 1;
    auto* inner = new qCCombinerCpntTestSettings();
    inner->m_bInvert = true;
    inner->AddTest(bools);
    inner->AddTest(simple);
    tester->m_oTest.AddTest(ints);
    tester->m_oTest.AddTest(floats);
    tester->m_oTest.AddTest(inner);
    level.AddGameObject(spawner);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // Both formats are written from the same level object, so the text and binary seeds describe
    // the same content.
    ASSERT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/Entity_Conditions").c_str(), false,
                                   &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/Entity_Conditions").c_str(), false,
                                     &identifier, &links));
}
