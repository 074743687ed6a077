// The level-of-detail system: level choice by distance, budgeted re-evaluation of a level's queue,
// forcing, the manager's step, and the entity component that switches its level's components and
// publishes its level.
#include "entity/EntityLogicTestSupport.h"

#include "game/core/TkEntityCpntLod.h"
#include "game/core/TkLod.h"
#include "serialisation/SerializableText.h"

#include <set>
#include <vector>

namespace
{
// Makes a level with the same switch distance in each profile. Nothing here deletes it: callers
// append it straight to a category's m_vLevels. A spread of 1 lets one step visit the whole queue.
qCTkLODSettings* NewLevel(f32 distance, u32 spread = 1)
{
    auto* level = new qCTkLODSettings;
    level->m_oDistance.SetAll(distance);
    level->m_uSpreadSteps = spread;
    return level;
}

// Fixture with one category of three levels at distances 0, 10 and 30, and one LoD component whose
// levels pick A, B and C. A test may still edit m_oLod after SetUp, as long as it does so before
// Build.
class TkLodTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_pContext = m_oScene.CreateContext<qCTkLodSceneContext>();
        auto* category = new qCTkLODCategory;
        // The component finds its category through this id, so it must hash the same name as
        // m_oLod.m_oCategory below.
        category->m_oName = qCHashId("Props"_qs);
        // Near to far: a level's index is its place in this list, so 20 units away means index 1.
        for (f32 distance : {0.0f, 10.0f, 30.0f})
            category->m_vLevels.Append(NewLevel(distance));
        m_oManager.m_vCategories.Append(category);
        m_oManager.m_pComputer = new qCTkLodComputerCameraDistance;
        m_oManager.m_pComputer->SetManager(&m_oManager);
        m_pContext->AddManager(&m_oManager);

        NameSettings(m_oLod, "Lod");
        m_oLod.m_oCategory = qCHashId("Props"_qs);
        for (const char* name : {"A", "B", "C"})
            PickCpnt(*m_oLod.m_vLevelCpnts.AppendDefault(), name);
        Add(m_oLod);
        Add(m_oA);
        Add(m_oB);
        Add(m_oC);
    }
    void TearDown() override
    {
        // The base is torn down while the manager is still registered. The manager is a member of
        // this fixture, so the context must let go of its address before the fixture is destroyed.
        EntityLogicTest::TearDown();
        m_pContext->RemoveManager(&m_oManager);
    }
    qCTkEntityCpntLod* Lod() const { return Get<qCTkEntityCpntLod>("Lod"); }
    qCTkLODCategory& Category() { return *m_oManager.m_vCategories[0]; }

    qCTkLodSceneContext* m_pContext = nullptr;
    qCTkLodManagerGo m_oManager;
    qCTkEntityCpntLodSettings m_oLod;
};

// Visits the components it is handed and queues each again at the level it came from; one may be
// taken out of its queue on a visit.
class CCountingComputer : public qITkLodComputer
{
public:
    explicit CCountingComputer(qCTkLODSettings& level) : m_rLevel(level) {}
    void ComputeLevel(qCTkEntityCpntLod& cpnt) override
    {
        m_vVisits.push_back(&cpnt);
        // Goes to the tail, so the head is the next component due: after visiting 0, 1 and 2 of
        // seven, the next step starts at 3.
        m_rLevel.m_oQueue.Append(&cpnt);
        // The removal waits for a visit to some other component, and clearing the pointer makes it
        // happen once.
        if (m_pRemoveOnVisit && &cpnt != m_pRemoveOnVisit)
        {
            qCTkLODCategory::Dequeue(*m_pRemoveOnVisit);
            m_pRemoveOnVisit = nullptr;
        }
    }
    bool IsWithin(const qCTkLODSettings&, const qCTkEntityCpntLod&) const override { return true; }
    qIMetaClass* GetMetaClass() const override { return qITkLodComputer::GetStaticMetaClass(); }

    qCTkLODSettings& m_rLevel;
    std::vector<qCTkEntityCpntLod*> m_vVisits;
    qCTkEntityCpntLod* m_pRemoveOnVisit = nullptr;
};
} // namespace

TEST_F(TkLodTest, ActivationParksAtTheLastLevelUntilTheGameStarts)
{
    Build();
    ASSERT_EQ(Lod()->GetCategory(), &Category());
    CValueLog level, last;
    Listen("Lod", qCTkEntityCpntLod::kCurrentLevelId, level);
    Listen("Lod", qCTkEntityCpntLod::kIsAtLastLevelId, last);
    // The journal is static, so entries written while building would otherwise show up in the
    // expected text.
    CJournalCpnt::s_sJournal.clear();
    Lod()->Activate();
    EXPECT_EQ(Lod()->GetLevel(), 2u);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "C+ ");
    EXPECT_EQ(level.Joined(), "i:2");
    EXPECT_EQ(last.Joined(), "b:1");
    EXPECT_EQ(Category().m_vLevels[2]->m_oQueue.GetCount(), 1u);

    // A step while the scene's game is not started keeps every component at the last level.
    Category().ForceLevel(0);
    EXPECT_EQ(Lod()->GetLevel(), 0u);
    m_pContext->Update();
    EXPECT_EQ(Lod()->GetLevel(), 2u);
    // C+ is the activation, C- A+ the forced level 0, A- C+ the step back to level 2. The old
    // component goes off before the new one comes on.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "C+ C- A+ A- C+ ");

    // Deactivation: no level, out of every queue.
    level.Clear();
    last.Clear();
    Lod()->Deactivate();
    EXPECT_EQ(Lod()->GetLevel(), qCTkEntityCpntLod::kNoLevel);
    // The level is published as a signed value, so kNoLevel arrives as -1.
    EXPECT_EQ(level.Joined(), "i:-1");
    EXPECT_EQ(last.Joined(), "b:0");
    for (const qCTkLODSettings* l : Category().m_vLevels)
        EXPECT_EQ(l->m_oQueue.GetCount(), 0u);
}

// A copy made through the meta class keeps the level, category and level lists of its source but
// joins no queue.
TEST_F(TkLodTest, AMetaClassCopyTakesTheStateButNotTheQueue)
{
    Build();
    Lod()->Activate();
    ASSERT_EQ(Lod()->GetLevel(), 2u);
    const qIMetaClass* meta = qCTkEntityCpntLod::GetStaticMetaClass();
    // CopyConstruct builds in place, so the copy lives in raw aligned storage and its destructor
    // has to be called by hand.
    alignas(qCTkEntityCpntLod) unsigned char storage[sizeof(qCTkEntityCpntLod)];
    ASSERT_TRUE(meta->CopyConstruct(storage, Lod()));
    auto* copy = reinterpret_cast<qCTkEntityCpntLod*>(storage);
    EXPECT_EQ(copy->GetLevel(), 2u);
    EXPECT_EQ(copy->GetLevelCount(), 3u);
    EXPECT_EQ(copy->GetCategory(), &Category());
    EXPECT_FALSE(copy->IsLinked());
    EXPECT_EQ(Category().m_vLevels[2]->m_oQueue.GetCount(), 1u);
    copy->~qCTkEntityCpntLod();
    // Destroying the copy must leave the source queued. Had the copy taken over the queue links,
    // its destructor would disturb the source's place.
    EXPECT_EQ(Category().m_vLevels[2]->m_oQueue.GetCount(), 1u);
}

TEST_F(TkLodTest, ALevelSwitchPublishesItsValuesAndSwitchesOnlyComponentsThatDiffer)
{
    // Levels 1 and 2 share their component.
    PickCpnt(m_oLod.m_vLevelCpnts[2], "B");
    Build();
    CValueLog level, last, notLast, level1;
    Listen("Lod", qCTkEntityCpntLod::kCurrentLevelId, level);
    Listen("Lod", qCTkEntityCpntLod::kIsAtLastLevelId, last);
    Listen("Lod", qCTkEntityCpntLod::kIsNotAtLastLevelId, notLast);
    // Each level has its own value id, the base plus the level's index; this one is level 1's.
    Listen("Lod", qCTkEntityCpntLod::kIsLevelActiveId + 1, level1);
    // The rows run in order and each starts from the level the previous one left. An empty string
    // means nothing was switched or published.
    struct SCase
    {
        u32 m_uLevel;
        const char* m_pJournal;
        const char* m_pLevel;
        const char* m_pLast;
        const char* m_pNotLast;
        const char* m_pLevel1;
    };
    const u32 none = qCTkEntityCpntLod::kNoLevel;
    // From 1 to 2 the shared B stays on, so the journal is empty although the values change. From
    // 0 to none the two last-level values are published again unchanged, while level 1's value is
    // silent because that level was neither entered nor left.
    for (const SCase& c : {SCase{1, "B+ ", "i:1", "b:0", "b:1", "b:1"}, SCase{1, "", "", "", "", ""},
                           SCase{2, "", "i:2", "b:1", "b:0", "b:0"}, SCase{3, "", "", "", "", ""},
                           SCase{0, "B- A+ ", "i:0", "b:0", "b:1", ""}, SCase{none, "A- ", "i:-1", "b:0", "b:1", ""}})
    {
        CJournalCpnt::s_sJournal.clear();
        for (CValueLog* log : {&level, &last, &notLast, &level1})
            log->Clear();
        Lod()->SetLevel(c.m_uLevel);
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.m_pJournal) << c.m_uLevel;
        EXPECT_EQ(level.Joined(), c.m_pLevel) << c.m_uLevel;
        EXPECT_EQ(last.Joined(), c.m_pLast) << c.m_uLevel;
        EXPECT_EQ(notLast.Joined(), c.m_pNotLast) << c.m_uLevel;
        EXPECT_EQ(level1.Joined(), c.m_pLevel1) << c.m_uLevel;
    }
    // Level 3 of three was refused: the level stayed 2 until the next real change.
    Lod()->SetLevel(2);
    EXPECT_EQ(Lod()->GetLevel(), 2u);
    Lod()->SetLevel(none);
}

TEST_F(TkLodTest, TheFarthestLevelWhoseRadiusTheEntityIsOutsideOf)
{
    Build();
    Lod()->Activate();
    qITkLodComputer& computer = *m_oManager.m_pComputer;
    // Standing exactly on a radius counts as inside it: 10 gives level 0 and 30 gives level 1. At
    // 20 the entity is outside 0 and 10 but inside 30, hence level 1.
    const struct
    {
        f32 m_fDistance;
        u32 m_uLevel;
    } kCases[] = {{5.0f, 0}, {20.0f, 1}, {40.0f, 2}, {10.0f, 0}, {30.0f, 1}};
    for (const auto& c : kCases)
    {
        computer.SetReference(qCVec3(c.m_fDistance, 0.0f, 0.0f));
        // Called directly, because the manager's step would park the component at the last level
        // while the game is not started.
        computer.ComputeLevel(*Lod());
        EXPECT_EQ(Lod()->GetLevel(), c.m_uLevel) << c.m_fDistance;
        // The component has moved to the queue of its new level.
        EXPECT_EQ(Category().m_vLevels[c.m_uLevel]->m_oQueue.GetCount(), 1u);
    }
    // One level or none: always 0.
    qCTkLODCategory single;
    single.m_vLevels.Append(NewLevel(50.0f));
    EXPECT_EQ(single.GetLevelCount(), 1u);
}

TEST(TkLodQueueTest, EachStepVisitsABudgetedSliceOnceAndSkipsRemovedComponents)
{
    // The slice is the count divided by the spread, rounded up: 7 over 3 gives 3, 2 over 3 gives
    // 1, 10 over 4 gives 3.
    const struct
    {
        u32 m_uCount, m_uSpread, m_uPerStep;
    } kCases[] = {{7, 3, 3}, {2, 3, 1}, {10, 4, 3}, {10, 1, 10}};
    for (const auto& c : kCases)
    {
        qCTkLODSettings level;
        level.m_uSpreadSteps = c.m_uSpread;
        // Sized once and never grown, since the queue links the elements by address.
        std::vector<qCTkEntityCpntLod> cpnts(c.m_uCount);
        for (qCTkEntityCpntLod& cpnt : cpnts)
            level.m_oQueue.Append(&cpnt);
        CCountingComputer computer(level);
        level.ProcessQueue(computer, false);
        EXPECT_EQ(computer.m_vVisits.size(), c.m_uPerStep) << c.m_uCount << "/" << c.m_uSpread;
        EXPECT_EQ(std::set<qCTkEntityCpntLod*>(computer.m_vVisits.begin(), computer.m_vVisits.end()).size(),
                  computer.m_vVisits.size());
        // Cyclic: the next step starts where this one stopped.
        computer.m_vVisits.clear();
        level.ProcessQueue(computer, false);
        ASSERT_FALSE(computer.m_vVisits.empty());
        // The modulo covers a step that took the whole queue: 10 % 10 is 0, so the first component
        // is due again.
        EXPECT_EQ(computer.m_vVisits[0], &cpnts[c.m_uPerStep % c.m_uCount]);
        // A full update visits every component once.
        computer.m_vVisits.clear();
        level.ProcessQueue(computer, true);
        EXPECT_EQ(computer.m_vVisits.size(), c.m_uCount);
        // The components are destroyed before the level, so the queue is emptied while both still
        // exist.
        level.m_oQueue.UnlinkAll();
    }

    // A component taken out while the slice runs is not visited; the slice keeps its count of 3,
    // so the first comes round again.
    qCTkLODSettings level;
    std::vector<qCTkEntityCpntLod> cpnts(3);
    for (qCTkEntityCpntLod& cpnt : cpnts)
        level.m_oQueue.Append(&cpnt);
    CCountingComputer computer(level);
    computer.m_pRemoveOnVisit = &cpnts[1];
    level.ProcessQueue(computer, true);
    // After the visit to 0 and the removal of 1 the queue holds 2, 0. Two visits of the three
    // remain, which take 2 and then 0 again.
    EXPECT_EQ(computer.m_vVisits, (std::vector<qCTkEntityCpntLod*>{&cpnts[0], &cpnts[2], &cpnts[0]}));
    level.m_oQueue.UnlinkAll();
}

TEST(TkLodSerializeTest, LevelsAndCategoriesRoundTrip)
{
    // A plain test has no fixture to start the meta system, which saving and loading need.
    EnsureMetaStarted();
    qCTkLODCategory category;
    category.m_oName = qCHashId("Trees"_qs);
    category.m_vLevels.Append(NewLevel(0.0f));
    category.m_vLevels.Append(NewLevel(25.0f, 4));
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&category, text));
    qCTkLODCategory copy;
    ASSERT_TRUE(LoadObjectFromTextString(&copy, text));
    EXPECT_EQ(copy.m_oName.GetId(), category.m_oName.GetId());
    ASSERT_EQ(copy.GetLevelCount(), 2u);
    EXPECT_FLOAT_EQ(copy.m_vLevels[1]->GetDistance(), 25.0f);
    EXPECT_EQ(copy.m_vLevels[1]->m_uSpreadSteps, 4u);
    qCTString<qChar> label;
    copy.m_vLevels[1]->GetClassLabel(label);
    // The label shows the distance without decimals, 25.0 as 25.
    EXPECT_STREQ(label.CStr(), "(PC Medium 25)");
}
