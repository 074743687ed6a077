/*
 * Tests components that draw a random value or pick another component at random, along with their
 * stored forms. Behaviour tests build an entity from local settings, activate the component many
 * times and read the results from a value log or from the journal its targets write. Unseeded
 * draws are checked against ranges wide enough for chance, while seeded ones must repeat exactly.
 * The storage tests save to a list of records, edit or hand-build that list to imitate older
 * versions, and load it again.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntRandom.h"
#include "game_framework/CheckReport.h"
#include "maths/Random.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <algorithm>

namespace
{
// Targets A, B and C switch themselves off after starting, so each pick of a target can start it
// again and leave its own mark in the journal.
class RandomTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_oA.m_bAutoDeactivate = true;
        m_oB.m_bAutoDeactivate = true;
        m_oC.m_bAutoDeactivate = true;
    }
    // Adds a persistent entry of the settings' own kind with that seed.
    void AddData(qIEntityCpntSettings& settings, u32 seed)
    {
        // The settings create the data object, so its concrete type follows the component kind.
        // The casts below find the type that carries a seed, and data of another kind would be
        // added without one.
        qCEntityCpntPersistentData* data = settings.CreatePersistentData();
        settings.FillPersistentData(*data);
        data->SetActive(false);
        if (auto* basic = dynamic_cast<qCEntityCpntBasicRandomPersistentData*>(data))
            basic->m_uRandomSeed = seed;
        if (auto* ranged = dynamic_cast<qCEntityCpntRangedRandomPersistentData*>(data))
            ranged->m_uRandomSeed = seed;
        if (auto* weighted = dynamic_cast<qCEntityCpntWeightedRandomPersistentData*>(data))
            weighted->m_uRandomSeed = seed;
        // The entity side gets a plain pointer while m_vpOwnedData keeps ownership, so the data
        // lives until TearDown.
        m_vpData.Append(data);
        m_vpOwnedData.emplace_back(data);
    }
    // How many activations of the target the journal shows.
    int Count(const char* target) const
    {
        // Counts starts and not stops: for "A+ A- B+ A+ " and target A the result is 2. The search
        // is plain text, so a component whose name ends in another's name, such as BA beside A,
        // would be counted for both.
        const std::string token = std::string(target) + "+";
        int n = 0;
        for (size_t at = CJournalCpnt::s_sJournal.find(token); at != std::string::npos;
             at = CJournalCpnt::s_sJournal.find(token, at + 1))
            ++n;
        return n;
    }
    // Activates the named component n times.
    void ActivateTimes(const char* name, int times)
    {
        // There is no Deactivate between the calls, so this suits components that deactivate
        // themselves.
        for (int i = 0; i < times; ++i)
            Find(name)->Activate();
    }
    void TearDown() override
    {
        // The base tear-down runs first, while the data that m_vpData points at still exists.
        EntityLogicTest::TearDown();
        m_vpOwnedData.clear();
    }

    std::vector<std::unique_ptr<qCEntityCpntPersistentData>> m_vpOwnedData;
};

// A null name leaves the picker empty, which gives an entry without a component. The weight goes
// in as the picker's default Int, so no value source is needed.
qCWeightedRandomPicker Entry(const char* cpnt, i32 weight)
{
    qCWeightedRandomPicker entry;
    if (cpnt)
        PickCpnt(entry.m_oCpnt, cpnt);
    entry.m_oWeight.m_oDefault.SetInt(weight);
    return entry;
}
} // namespace

TEST_F(RandomTest, SeededComponentsReplayTheirSequenceOnEveryBinding)
{
    qCEntityCpntRangedRandomSettings ranged;
    NameSettings(ranged, "Ranged");
    ranged.m_bAutoDeactivate = true;
    ranged.m_oFloatMax.m_oDefault.SetFloat(100.0f);
    // The seed has to be in the persistent data before the entity is built and enters the scene,
    // since the sequence restarts from it on each entry.
    AddData(ranged, 1234);
    Add(ranged);
    Build(false);
    CValueLog first, second;
    // Listening starts before the scene is entered, so values published on entry are logged too.
    Listen("Ranged", CValueSourceCpnt::kFirstTypedId + qCEntityValueUnion::Type_Float, first);
    m_pEntity->EnterScene();
    ActivateTimes("Ranged", 4);
    m_pEntity->LeaveScene();
    // The swap moves the first run into second and leaves first empty to collect the second run,
    // so from here on the names are the reverse of the run order.
    first.m_vValues.swap(second.m_vValues);
    m_pEntity->EnterScene();
    ActivateTimes("Ranged", 4);
    // Four activations log five values. Checking the size also keeps the comparison below from
    // passing on two empty logs.
    ASSERT_EQ(second.m_vValues.size(), 5u);
    EXPECT_EQ(first.m_vValues, second.m_vValues);
    // The seed's first draw: state = seed * 214013 + 2531011, then one step.
    u32 state = 1234u * 214013u + 2531011u;
    // For seed 1234 the state is 264092042 + 2531011 = 266623053, which fits in a u32. RandomUnit
    // takes the step from there, and the result is compared as text in the log's own format.
    char expected[32];
    snprintf(expected, sizeof(expected), "f:%g", static_cast<double>(RandomUnit(state) * 100.0f));
    EXPECT_EQ(second.m_vValues.front(), expected);
}

TEST_F(RandomTest, RangedDrawsStayWithinTheirBounds)
{
    const struct
    {
        // 0 draws a Float and 1 an Int. The same number is added to the first typed id to find the
        // value's source id.
        i32 type;
        f32 fa, fb;
        i32 ia, ib;
        // An f64 holds any i32 exactly, so one pair of bounds serves both kinds. The rows cover
        // swapped bounds (5 and 3 give 3 to 5), equal bounds, and the full Int span, where draws
        // reach at most 32767 above the minimum, that is -2147450881.
        f64 lo, hi;
    } kCases[] = {
        {1, 0, 0, 5, 3, 3, 5},
        {1, 0, 0, -2, -2, -2, -2},
        {1, 0, 0, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN + 32767.0},
        {0, 2.5f, 2.5f, 0, 0, 2.5, 2.5},
        {0, 4.0f, -4.0f, 0, 0, -4.0, 4.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.ia);
        qCEntityCpntRangedRandomSettings ranged;
        NameSettings(ranged, "Ranged");
        ranged.m_iValueType = c.type;
        ranged.m_oFloatMin.m_oDefault.SetFloat(c.fa);
        ranged.m_oFloatMax.m_oDefault.SetFloat(c.fb);
        ranged.m_oIntMin.m_oDefault.SetInt(c.ia);
        ranged.m_oIntMax.m_oDefault.SetInt(c.ib);
        // The ranged settings live for one pass, so the list is refilled each time and the entity
        // is dropped at the end of the pass.
        m_vpSettings.Clear();
        Add(m_oSource);
        Add(ranged);
        Build();
        auto* cpnt = Get<qCEntityCpntRangedRandom>("Ranged");
        EXPECT_EQ(cpnt->GetValueListeners(CValueSourceCpnt::kFirstTypedId + u32(c.type)) != nullptr, true);
        // The value type decides which typed source id exists: the other kind has no listener list
        // at all.
        EXPECT_EQ(cpnt->GetValueListeners(CValueSourceCpnt::kFirstTypedId + u32(1 - c.type)), nullptr);
        f64 seenLo = 1e300, seenHi = -1e300;
        for (int i = 0; i < 300; ++i)
        {
            // These settings do not ask for automatic deactivation, so the component is stopped
            // first to make the next activation a new draw.
            cpnt->Deactivate();
            cpnt->Activate();
            const qCEntityValueUnion& value = cpnt->GetValue();
            ASSERT_EQ(value.GetType(), c.type ? qCEntityValueUnion::Type_Int : qCEntityValueUnion::Type_Float);
            const f64 v = c.type ? static_cast<f64>(value.GetInt()) : static_cast<f64>(value.GetFloat());
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        EXPECT_GE(seenLo, c.lo);
        EXPECT_LE(seenHi, c.hi);
        // The subtraction is done in 64 bits because INT32_MAX - INT32_MIN does not fit in 32.
        // Swapped bounds give -2 and pass the test as well. In so narrow a range 300 draws are
        // expected to hit both ends, which cannot be asked of the full span.
        if (c.type && static_cast<i64>(c.ib) - c.ia < 10)
        {
            EXPECT_EQ(seenLo, c.lo);
            EXPECT_EQ(seenHi, c.hi);
        }
        m_pEntity.reset();
    }
}

TEST_F(RandomTest, BasicRandomChoosesByProbability)
{
    const struct
    {
        f32 probability;
        // Limits for the number of times A is picked in 600 draws. At 0.25 the mean is 150 and the
        // standard deviation about 10.6, so 110 to 190 leaves almost four deviations on either
        // side. At 0 up to two picks of A are accepted.
        int firstMin, firstMax;
    } kCases[] = {{1.0f, 600, 600}, {0.0f, 0, 2}, {0.25f, 110, 190}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.probability);
        qCEntityCpntBasicRandomSettings basic;
        NameSettings(basic, "Basic");
        basic.m_oProbability.m_oDefault.SetFloat(c.probability);
        PickCpnt(basic.m_oFirst, "A");
        PickCpnt(basic.m_oSecond, "B");
        m_vpSettings.Clear();
        for (qIEntityCpntSettings* s : {static_cast<qIEntityCpntSettings*>(&m_oSource), static_cast<qIEntityCpntSettings*>(&basic),
                                        static_cast<qIEntityCpntSettings*>(&m_oA), static_cast<qIEntityCpntSettings*>(&m_oB)})
            Add(*s);
        Build();
        // Clearing after Build leaves just the 600 draws to be counted.
        CJournalCpnt::s_sJournal.clear();
        for (int i = 0; i < 600; ++i)
        {
            Find("Basic")->Deactivate();
            Find("Basic")->Activate();
        }
        // Each activation starts exactly one of the two targets, so the counts must add up to the
        // number of draws.
        EXPECT_EQ(Count("A") + Count("B"), 600);
        EXPECT_GE(Count("A"), c.firstMin);
        EXPECT_LE(Count("A"), c.firstMax);
        m_pEntity.reset();
    }
    EXPECT_TRUE(qCEntityCpntBasicRandomSettings().GetDefaultAutoDeactivate());
}

// The draw runs from 0 to the sum of the weights, both included, and 0 goes to the first entry.
// With weights 0, 5, 0 there are six outcomes: A gets 0, about 200 of 1200, and B gets 1 to 5,
// about 1000. With -3, 2, 1 the sum is 3, so A gets about 300 and B about 600. When the weights
// are all zero, 0 is the one outcome and A wins each time.
TEST_F(RandomTest, WeightedRandomDrawsByWeightAndTheFirstEntryAlsoWinsZero)
{
    const struct
    {
        i32 wa, wb, wc;
        int aMin, aMax, bMin, bMax;
    } kCases[] = {
        {0, 5, 0, 150, 250, 950, 1050}, // 1/6 and 5/6
        {0, 0, 0, 1200, 1200, 0, 0},
        {-3, 2, 1, 220, 380, 520, 680}, // a negative weight counts as 0
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.wa);
        qCEntityCpntWeightedRandomSettings weighted;
        NameSettings(weighted, "Weighted");
        weighted.m_vEntries.Append(Entry("A", c.wa));
        weighted.m_vEntries.Append(Entry("B", c.wb));
        weighted.m_vEntries.Append(Entry("C", c.wc));
        m_vpSettings.Clear();
        for (qIEntityCpntSettings* s :
             {static_cast<qIEntityCpntSettings*>(&m_oSource), static_cast<qIEntityCpntSettings*>(&weighted),
              static_cast<qIEntityCpntSettings*>(&m_oA), static_cast<qIEntityCpntSettings*>(&m_oB),
              static_cast<qIEntityCpntSettings*>(&m_oC)})
            Add(*s);
        Build();
        CJournalCpnt::s_sJournal.clear();
        for (int i = 0; i < 1200; ++i)
        {
            Find("Weighted")->Deactivate();
            Find("Weighted")->Activate();
        }
        EXPECT_EQ(Count("A") + Count("B") + Count("C"), 1200);
        EXPECT_GE(Count("A"), c.aMin);
        EXPECT_LE(Count("A"), c.aMax);
        EXPECT_GE(Count("B"), c.bMin);
        EXPECT_LE(Count("B"), c.bMax);
        m_pEntity.reset();
    }
}

TEST(WeightedRandomCheck, DuplicateEntriesAreWarnedAndLabelled)
{
    EnsureMetaStarted();
    qCEntityCpntWeightedRandomSettings weighted;
    NameSettings(weighted, "W");
    weighted.m_vEntries.Append(Entry("Door", 2));
    weighted.m_vEntries.Append(Entry(nullptr, 1));
    // The weight differs from the first Door entry, so duplicates are told apart by component
    // alone. Two entries without a component count as duplicates of each other too.
    weighted.m_vEntries.Append(Entry("Door", 3));
    weighted.m_vEntries.Append(Entry(nullptr, 1));
    qCCheckReport report;
    weighted.Check(3, report, nullptr);
    ASSERT_EQ(report.GetEntryCount(), 2u);
    EXPECT_EQ(report.GetEntry(0)->m_uSeverity, 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Weighted Random (W) : Door cpnt is already set");
    EXPECT_STREQ(report.GetEntry(1)->m_sMessage.CStr(), "Weighted Random (W) : <None> cpnt is already set");

    const struct
    {
        const char* cpnt;
        const char* source;
        const char* label;
    } kLabels[] = {{"Door", nullptr, "Door (w : 2)"}, {nullptr, nullptr, "<None> (w : 2)"}, {"Door", "Weight", "Door (w : Weight)"}};
    for (const auto& c : kLabels)
    {
        qCWeightedRandomPicker entry = Entry(c.cpnt, 2);
        // Once the weight has a source, the label shows the source's name in place of the number.
        if (c.source)
            entry.m_oWeight.SetSource(qCTStringRef<qChar>(c.source), 0x0FD2C965);
        qCTString<qChar> label;
        entry.GetClassLabel(label);
        EXPECT_STREQ(label.CStr(), c.label);
    }
}

TEST(RandomStoredForm, SettingsEntriesAndSeedsRoundTripAndOldFormsConvert)
{
    EnsureMetaStarted();
    qCEntityCpntWeightedRandomSettings weighted;
    weighted.m_vEntries.Append(Entry("Door", 4));
    weighted.m_vEntries.Append(Entry("Lamp", 7));
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&weighted, "Root"));
    {
        CRecordingLoader loader(records);
        qCEntityCpntWeightedRandomSettings read;
        // An entry present before loading must vanish: the count below is 2 and not 3, so loading
        // replaces the list.
        read.m_vEntries.Append(Entry("Stale", 1));
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        ASSERT_EQ(read.m_vEntries.GetCount(), 2u);
        EXPECT_EQ(read.m_vEntries[1].m_oWeight.m_oDefault.GetInt(), 7);
        EXPECT_EQ(read.m_vEntries[1].m_oCpnt.GetEffectiveId(), qCHashId("Lamp"_qs).GetId());
    }
    {
        // An entry of version 1.0 keeps its weight as a u32.
        CRecords old;
        CRecordingSaver oldSaver(old);
        qCWeightedRandomPicker current = Entry("Door", 1);
        ASSERT_TRUE(oldSaver.SerializeRoot(&current, "Root"));
        auto weightObject = std::find_if(old.begin(), old.end(), [](const CRecord& r) {
            return r.m_cKind == 'O' && r.m_uValue == qCEntityCpntValuePicker::kTypeId;
        });
        ASSERT_NE(weightObject, old.end());
        // The old form is made from the current one by cutting from the weight object to the end
        // and adding a plain u32 of 9. This relies on the weight being the last thing an entry
        // writes.
        old.erase(weightObject, old.end());
        old.push_back(CRecord{'U', "", 9, 0, 0.0f, {}, {}, {}});
        CRecordingLoader loader(old);
        loader.m_FileVersions[qCWeightedRandomPicker::kTypeId] = {1, 0};
        qCWeightedRandomPicker read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_oWeight.m_oDefault.GetInt(), 9);
        // Reaching the end shows that the old path read exactly the records that were there, with
        // none left over.
        EXPECT_EQ(loader.GetPosition(), old.size());
    }
    {
        // Basic random 1.0: a float probability before the two pickers; ranged 1.0: four zero bounds.
        CRecords old;
        CRecordingSaver oldSaver(old);
        CJournalCpntSettings base("Old");
        f32 probability = 0.75f;
        qCEntityCpntPicker first, second;
        // The order of these calls is the stored layout: the base part, the probability, then the
        // two pickers. The && chain stops at the first failure, so a partial record list is not
        // loaded.
        ASSERT_TRUE(oldSaver.SerializeRoot(&base, "Root") && oldSaver.SerializeFloat(probability, "") &&
                    oldSaver.SerializeObject(first, "") && oldSaver.SerializeObject(second, ""));
        CRecordingLoader loader(old);
        loader.m_FileVersions[qCEntityCpntBasicRandomSettings::kTypeId] = {1, 0};
        qCEntityCpntBasicRandomSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_oProbability.m_oDefault.GetFloat(), 0.75f);
        EXPECT_EQ(loader.GetPosition(), old.size());

        CRecords oldRanged;
        CRecordingSaver rangedSaver(oldRanged);
        // Nothing follows the base part here, so the bounds and the value type checked below are
        // set by the loader and not read from records.
        ASSERT_TRUE(rangedSaver.SerializeRoot(&base, "Root"));
        CRecordingLoader rangedLoader(oldRanged);
        rangedLoader.m_FileVersions[qCEntityCpntRangedRandomSettings::kTypeId] = {1, 0};
        qCEntityCpntRangedRandomSettings ranged;
        ASSERT_TRUE(rangedLoader.SerializeRoot(&ranged, "Root"));
        EXPECT_EQ(ranged.m_oFloatMax.m_oDefault.GetFloat(), 0.0f);
        EXPECT_EQ(ranged.m_oIntMax.m_oDefault.GetInt(), 0);
        EXPECT_EQ(ranged.m_iValueType, 0);
    }
    qCEntityCpntRangedRandomPersistentData data;
    data.m_uRandomSeed = 31337;
    data.SetActive(true);
    CRecords dataRecords;
    CRecordingSaver dataSaver(dataRecords);
    ASSERT_TRUE(dataSaver.SerializeRoot(&data, "Root"));
    CRecordingLoader dataLoader(dataRecords);
    qCEntityCpntRangedRandomPersistentData readData;
    ASSERT_TRUE(dataLoader.SerializeRoot(&readData, "Root"));
    EXPECT_EQ(readData.m_uRandomSeed, 31337u);
    EXPECT_TRUE(readData.IsActive());
}
