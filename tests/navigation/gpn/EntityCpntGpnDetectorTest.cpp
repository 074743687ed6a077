// A watcher's traverser component and detector finding a hero's node: the own-entity rule, one
// node found by two queries counted once, the published values, the switched components and the
// delegate lists, and what deactivation resets.
#include "navigation/gpn/EntityCpntGpnDetector.h"

#include "entity/EntityLogicTestSupport.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace EntityCpntGpnDetectorTest
{
// Both delegates write into one list, so a test can check their order against each other, as in
// "list 1" followed by "started". Of a delivered node list only the length is kept.
struct DetectorLog
{
    void OnChanged(bool detected) { m_vEvents.push_back(detected ? "started" : "ended"); }
    void OnList(const qCTVector<qCGpn*>& nodes, const qSTime&) { m_vEvents.push_back("list " + std::to_string(nodes.GetCount())); }
    std::vector<std::string> m_vEvents;
};

struct PositionLog
{
    void OnArg(const qCEntityValueUnionArg& arg) { m_v3Last = arg.GetValue().GetVec3(); }
    // The starting value differs from the mean (2, 0, 0) that a test expects, so a position that
    // was never published cannot pass for a correct one.
    qCVec3 m_v3Last{-1.0f, -1.0f, -1.0f};
};

// One watcher at the origin and one hero that the tests move about. A test changes a position or a
// setting, runs Step and then reads the detector and the logs.
class GpnDetector : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        // The context has to exist first: the flag values of the nodes and the flag ids of the
        // filter are both sized from it further down.
        m_pContext = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pContext->AddBodyWorld();

        // The watcher: its own Hero node, two queries (around 5 and closest 5) for Hero nodes.
        NameSettings(m_oSelf, "Self");
        m_oSelf.m_uGpnId = qCGpnSceneContext::kBodyId;
        // Sizes the flag values to the context, which is what makes entry 0 on the next line
        // valid. Setting that entry to true turns the node into a Hero node.
        m_oSelf.ResizeFlagValues(*m_pContext);
        m_oSelf.m_vpFlagValues[0]->m_oDefault.SetBool(true);
        NameSettings(m_oEyes, "Eyes");
        qCGpnFilter& filter = m_oEyes.m_oCommon.m_oGpnFilter;
        // The same id as in the nodes' m_uGpnId, so both queries search among the body nodes.
        filter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        // Gives the filter its flag entries. It must run before entry 0 of m_viSecondIds is
        // written.
        filter.UpdateFlagCount(m_pContext);
        filter.m_viSecondIds[0] = 1; // Hero set
        // Handed over to m_oEyes by AddTraverser; the fixture keeps no pointer to delete. The
        // closest query below is passed on in the same way.
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        around->m_oMaxRadius.m_oDefault.SetFloat(5.0f);
        m_oEyes.AddTraverser(around);
        auto* closest = new qCEntityGpnClosestTraverserSettings();
        closest->m_oMaxDistance.m_oDefault.SetFloat(5.0f);
        m_oEyes.AddTraverser(closest);
        m_oEyes.LoadResources(nullptr);
        NameSettings(m_oDetector, "Detector");
        // The picks go by component name. In the journal a "+" after the name means switched on
        // and a "-" switched off, so "A+ B+ " reads as start component on, then while-detected
        // component on.
        PickCpnt(m_oDetector.m_oTraverserCpnt, "Eyes");
        PickCpnt(m_oDetector.m_oDetectStartCpnt, "A");
        PickCpnt(m_oDetector.m_oWhileDetectedCpnt, "B");
        PickCpnt(m_oDetector.m_oDetectEndCpnt, "C");
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oSelf, &m_oEyes, &m_oDetector, &m_oA, &m_oB, &m_oC})
            Add(*settings);
        Build();

        // The hero: a Hero node of radius 1.
        NameSettings(m_oHeroBody, "Body");
        m_oHeroBody.m_uGpnId = qCGpnSceneContext::kBodyId;
        m_oHeroBody.ResizeFlagValues(*m_pContext);
        m_oHeroBody.m_vpFlagValues[0]->m_oDefault.SetBool(true);
        m_pHero = std::make_unique<qCEntity>(&m_oScene);
        m_pHero->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> hero;
        hero.Append(&m_oHeroBody);
        m_pHero->Build(hero);
        // Placed before it enters the scene. At 10 m it is out of reach of both 5 m queries, even
        // with its radius of 1 taken off the distance, so the first step must not find it.
        m_pHero->SetPositionRaw({10.0f, 0.0f, 0.0f}, "");
        m_pHero->EnterScene();
        // FindCpntByName takes the address of an id, so the hash needs a variable of its own.
        const u32 body = qCHashId("Body"_qs).GetId();
        m_pHero->FindCpntByName(&body)->Activate();

        Get<qIEntityCpnt>("Self")->Activate();
        Get<qIEntityCpnt>("Eyes")->Activate();
        m_pDetector = Get<qCEntityCpntGpnDetector>("Detector");
        // Delegates and listeners are attached before the detector is activated, because
        // activation already publishes a count and a detected flag. Attached later, the logs would
        // lack the leading "i:0" and "b:0" that the tests compare.
        m_pDetector->m_oOnDetectionChanged.ConnectMember<&DetectorLog::OnChanged>(&m_oLog);
        m_pDetector->m_oOnDetectedList.ConnectMember<&DetectorLog::OnList>(&m_oLog);
        Listen("Detector", qCEntityCpntGpnDetector::kCountValueId, m_oCount);
        Listen("Detector", qCEntityCpntGpnDetector::kDetectedValueId, m_oDetected);
        Listen("Detector", qCEntityCpntGpnDetector::kRadiusValueId, m_oRadius);
        m_pDetector->GetValueListeners(qCEntityCpntGpnDetector::kPositionValueId)
            ->Append(qCEntityValueListener::FromMember<&PositionLog::OnArg>(&m_oPosition));
        m_pDetector->Activate();
    }
    void TearDown() override
    {
        // The hero was built on the base fixture's scene and host, so it goes before the base
        // class tears those down.
        m_pHero.reset();
        EntityLogicTest::TearDown();
    }
    // The detector refreshes its result in this phase, so a moved hero shows up in the count only
    // after a Step.
    void Step() { m_oHost.RunPhase(EntityPhase_Step, 0.1f); }

    qCGpnSceneContext* m_pContext = nullptr;
    qCEntityCpntGpnSettings m_oSelf, m_oHeroBody;
    qCEntityCpntGpnTraverserSettings m_oEyes;
    qCEntityCpntGpnDetectorSettings m_oDetector;
    std::unique_ptr<qCEntity> m_pHero;
    // Points into the watcher entity, which the base fixture holds; not owned here.
    qCEntityCpntGpnDetector* m_pDetector = nullptr;
    DetectorLog m_oLog;
    CValueLog m_oCount, m_oDetected, m_oRadius;
    PositionLog m_oPosition;
};

TEST_F(GpnDetector, DetectsTheHeroOnceAndSwitchesItsComponents)
{
    EXPECT_EQ(m_oCount.Joined(), "i:0") << "activation publishes nothing detected";
    EXPECT_EQ(m_oDetected.Joined(), "b:0");
    // Emptied so that the later journal strings hold only what the detector switches from here on.
    CJournalCpnt::s_sJournal.clear();
    Step();
    // The watcher's node lies at distance 0 and carries the Hero flag, so both range and filter
    // would accept it. Only the own-entity rule keeps the count at 0.
    EXPECT_EQ(m_pDetector->GetDetectedCount(), 0u) << "its own Hero node is not found";
    EXPECT_TRUE(m_oLog.m_vEvents.empty());

    // The distance is sqrt(9 + 16) = 5, just at the range of both queries, so one node comes back
    // twice and has to be merged.
    m_pHero->SetPosition({3.0f, 0.0f, 4.0f}, "");
    Step();
    EXPECT_EQ(m_pDetector->GetDetectedCount(), 1u) << "found by both queries, counted once";
    // The list arrives before the change event. The empty result of the first step sent neither of
    // them.
    EXPECT_EQ(m_oLog.m_vEvents, (std::vector<std::string>{"list 1", "started"}));
    EXPECT_EQ(m_oCount.Joined(), "i:0 i:1");
    EXPECT_EQ(m_oDetected.Joined(), "b:0 b:1");
    // With a single node found, the published radius is that node's own, here the hero's 1.
    EXPECT_EQ(m_oRadius.m_vValues.back(), "f:1");
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ B+ ");
    // Nothing moved, so this step must leave the count log as it was.
    Step();
    EXPECT_EQ(m_oCount.Joined(), "i:0 i:1") << "an unchanged count is not published again";

    m_pHero->SetPosition({30.0f, 0.0f, 0.0f}, "");
    Step();
    EXPECT_EQ(m_oLog.m_vEvents.back(), "ended");
    // The end component is switched on before the while-detected one goes off. There is no "A-":
    // the detector does not switch its start component off again.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ B+ C+ B- ");

    // Deactivated while detecting: the while-detected component goes, the end one is not asked.
    m_pHero->SetPosition({0.0f, 0.0f, 2.0f}, "");
    // Detects the hero again, now 2 m away. The journal is cleared afterwards, so it holds only
    // what the deactivation does.
    Step();
    CJournalCpnt::s_sJournal.clear();
    // Remembered because deactivation must add no event: listeners of the delegate get no "ended",
    // although the published flag does fall back to false.
    const size_t events = m_oLog.m_vEvents.size();
    m_pDetector->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "B- ");
    EXPECT_EQ(m_oLog.m_vEvents.size(), events);
    EXPECT_EQ(m_oDetected.m_vValues.back(), "b:0");
    EXPECT_EQ(m_pDetector->GetDetectedCount(), 0u);
}

// With several nodes the position is their average, (4 + 0) / 2 = 2 on x, and the radius is
// published as 0, since no single node could supply it.
TEST_F(GpnDetector, MeanPositionOfSeveralNodesAndNoRadius)
{
    // The watcher's own node becomes findable by it: the hero and itself are found.
    m_oSelf.m_bFindableByOwnEntity = true;
    m_pHero->SetPosition({4.0f, 0.0f, 0.0f}, "");
    Step();
    EXPECT_EQ(m_pDetector->GetDetectedCount(), 2u);
    EXPECT_EQ(m_oRadius.m_vValues.back(), "f:0");
    EXPECT_EQ(m_oPosition.m_v3Last, qCVec3(2.0f, 0.0f, 0.0f)) << "the mean of the hero and the watcher";
}

// The flag is changed in the settings after the entity was built and activated, so the node has to
// pick it up at the next step instead of keeping a copy from activation.
TEST_F(GpnDetector, OwnNodeFollowsItsSettingsFromStepToStep)
{
    m_pHero->SetPosition({4.0f, 0.0f, 0.0f}, "");
    // Gives counts of 1, 2 and 1. The last pass shows that a node once found by its own entity is
    // dropped again.
    for (const bool findable : {false, true, false})
    {
        m_oSelf.m_bFindableByOwnEntity = findable;
        Step();
        EXPECT_EQ(m_pDetector->GetDetectedCount(), findable ? 2u : 1u) << findable;
    }
}

// A row of watchers 4 m apart, each seeing its neighbours through the last of three queries (the
// first two find nothing); some leave the row between steps.
TEST(GpnDetectorRow, CountsStayRightWhileWatchersLeave)
{
    EnsureMetaStarted();
    // Scene, host and the settings below are declared before the row and so outlive its entities,
    // which are built from them.
    qIGameScene scene;
    CTestEntityHost host;
    auto* context = scene.CreateContext<qCGpnSceneContext>();
    context->AddBodyWorld();
    qCEntityCpntGpnSettings body;
    NameSettings(body, "Body");
    body.m_uGpnId = qCGpnSceneContext::kBodyId;
    body.ResizeFlagValues(*context);
    body.m_vpFlagValues[0]->m_oDefault.SetBool(true);
    body.m_bInitiallyActive = true;
    qCEntityCpntGpnTraverserSettings eyes;
    NameSettings(eyes, "Eyes");
    qCGpnFilter& filter = eyes.m_oCommon.m_oGpnFilter;
    filter.m_iValue = i32(qCGpnSceneContext::kBodyId);
    filter.UpdateFlagCount(context);
    filter.m_viSecondIds[0] = 1;
    // The nearest neighbour stands 4 m away, so the 0.5 m queries stay empty, and with the node
    // radius ignored they cannot reach further. The 5 m query reaches the neighbours at 4 m but
    // not those at 8 m.
    for (const f32 radius : {0.5f, 0.5f, 5.0f})
    {
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        around->m_oMaxRadius.m_oDefault.SetFloat(radius);
        around->m_bIgnoreGpnRadius = radius < 1.0f;
        eyes.AddTraverser(around);
    }
    eyes.LoadResources(nullptr);
    eyes.m_bInitiallyActive = true;
    qCEntityCpntGpnDetectorSettings detector;
    NameSettings(detector, "Detector");
    PickCpnt(detector.m_oTraverserCpnt, "Eyes");
    detector.m_bInitiallyActive = true;
    // One list of settings builds the whole row, so all watchers share the same three settings
    // objects.
    qCTVector<qIEntityCpntSettings*> settings;
    for (qIEntityCpntSettings* one : std::initializer_list<qIEntityCpntSettings*>{&body, &eyes, &detector})
        settings.Append(one);

    constexpr u32 kCount = 14;
    std::vector<std::unique_ptr<qCEntity>> row;
    for (u32 i = 0; i < kCount; ++i)
    {
        auto& entity = row.emplace_back(std::make_unique<qCEntity>(&scene));
        entity->SetSceneHost(&host);
        entity->Build(settings);
        // Puts the entities at x = 0, 4, 8 and so on up to 52.
        entity->SetPositionRaw({f32(i) * 4.0f, 0.0f, 0.0f}, "");
        entity->EnterScene();
    }
    host.Flush();
    const u32 detectorId = qCHashId("Detector"_qs).GetId(), eyesId = qCHashId("Eyes"_qs).GetId();
    const auto* firstEyes = static_cast<qCEntityCpntGpnTraverser*>(row[0]->FindCpntByName(&eyesId));
    // Asserted, not just expected, because the loop below indexes three traversers. The loop then
    // checks that they stand in the order of their settings, which matters here since only the
    // last one finds anything.
    ASSERT_EQ(firstEyes->GetTraverserCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(firstEyes->GetTraverser(i)->GetSettings(), eyes.m_vpTraversers[i]) << i;

    // Kept apart because a stopped detector no longer counts, while the node of its entity is
    // still there for the neighbours to find.
    std::vector<bool> watching(kCount, true), present(kCount, true);
    const auto check = [&](const char* when) {
        for (u32 i = 0; i < kCount; ++i)
        {
            if (!present[i] || !watching[i])
                continue;
            // One for each neighbour still in the row: 2 inside a full row, 1 at its ends. The
            // index tests come first, so i - 1 cannot wrap below zero and i + 1 cannot run past
            // the end.
            const u32 expected = u32(i > 0 && present[i - 1]) + u32(i + 1 < kCount && present[i + 1]);
            auto* cpnt = static_cast<qCEntityCpntGpnDetector*>(row[i]->FindCpntByName(&detectorId));
            EXPECT_EQ(cpnt->GetDetectedCount(), expected) << when << ", watcher " << i;
        }
    };
    host.RunPhase(EntityPhase_Step, 0.1f);
    host.RunPhase(EntityPhase_Step, 0.1f);
    check("whole row");

    // Every third watcher gone, two detectors stopped: the others step on around them.
    for (u32 i = 1; i < kCount; i += 3)
    {
        // Takes out 1, 4, 7, 10 and 13, destroying the entities between two steps while the others
        // remain registered with the host.
        row[i].reset();
        present[i] = false;
    }
    for (const u32 i : {3u, 5u})
    {
        // Both indices survived the loop above. Watcher 6 shows the effect: 7 is gone and the
        // detector of 5 is off, yet the node of 5 still counts, so 6 must report 1. Watcher 0 has
        // lost its only neighbour and must report 0.
        row[i]->FindCpntByName(&detectorId)->Deactivate();
        watching[i] = false;
    }
    for (int step = 0; step < 3; ++step)
        host.RunPhase(EntityPhase_Step, 0.1f);
    check("after leaving");
    row.clear();
    // A step with the whole row destroyed: it has to run without touching any of the former
    // components.
    host.RunPhase(EntityPhase_Step, 0.1f);
}

TEST(GpnDetectorSettings, OlderFormsAndNames)
{
    EnsureMetaStarted();
    qCEntityCpntGpnDetectorSettings source;
    // The editor offers traversers only; the three switched components may be of any class.
    ASSERT_NE(source.m_oTraverserCpnt.m_pRequiredClass, nullptr);
    EXPECT_STREQ(source.m_oTraverserCpnt.m_pRequiredClass->GetName().CStr(), "qCEntityCpntGpnTraverserSettings");
    EXPECT_EQ(source.m_oDetectStartCpnt.m_pRequiredClass, nullptr);
    // Two picks are enough to tell the forms apart: the traverser is read from minor 1 on, the end
    // component from minor 3 on.
    PickCpnt(source.m_oTraverserCpnt, "Eyes");
    PickCpnt(source.m_oDetectEndCpnt, "End");
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    // The same records are read three times, and only the version the loader is told changes. At 0
    // neither pick arrives; at 3 and 4 both do.
    for (u32 minor : {0u, 3u, 4u})
    {
        SCOPED_TRACE(minor);
        qCEntityCpntGpnDetectorSettings read;
        CRecordingLoader loader(records);
        loader.m_FileVersions[qCEntityCpntGpnDetectorSettings::kTypeId] = {1, minor};
        // Older files end earlier: what they lack keeps its default.
        loader.SerializeRoot(&read, "Root");
        // An id of 0 means that nothing was picked, which is the default of a fresh settings
        // object.
        EXPECT_EQ(read.m_oTraverserCpnt.GetEffectiveId() != 0, minor >= 1);
        EXPECT_EQ(read.m_oDetectEndCpnt.GetEffectiveId() != 0, minor >= 3);
    }
    qSClassInfoUpgrade record;
    record.m_sFileName = qCTString<qChar>("qCEntityCpntGpnAutoDetectSettings"_qs);
    record.m_sExpectedName = qCTString<qChar>("qCEntityCpntGpnDetectorSettings"_qs);
    EXPECT_TRUE(source.UpgradeClassInfo(record));
    qCEntityCpntGpnTraverserSettings traverser;
    // The record is reused with both names replaced. The class name expected above is here the
    // former name of the traverser settings, so the expected name has to decide which class a
    // stored one stands for.
    record.m_sFileName = qCTString<qChar>("qCEntityCpntGpnDetectorSettings"_qs);
    record.m_sExpectedName = qCTString<qChar>("qCEntityCpntGpnTraverserSettings"_qs);
    EXPECT_TRUE(traverser.UpgradeClassInfo(record));
}

// Forms before 1.15 held one inline query: written from the first query setting, read back as it.
TEST(GpnTraverserSettings, InlineQueryOfOldForms)
{
    EnsureMetaStarted();
    const auto Float = [](const qCEntityCpntValuePicker& p) { return p.m_oDefault.GetFloat(); };
    // One row of the table: the settings to write, the minor version to write and read them in,
    // and what should come back. Values beyond those a kind compares stay 0 and are not looked at.
    struct Case
    {
        u16 minor;
        qIEntityGpnTraverserSettings* written;
        const char* readAs;
        f32 values[4]; // per kind: the pickers (or weights) that survive
    };
    auto* around = new qCEntityGpnAroundPositionTraverserSettings();
    around->m_oMinRadius.m_oDefault.SetFloat(2.0f), around->m_oMaxRadius.m_oDefault.SetFloat(7.0f);
    auto* cone = new qCEntityGpnInConeTraverserSettings();
    cone->m_oMinDistance.m_oDefault.SetFloat(1.0f), cone->m_oMaxDistance.m_oDefault.SetFloat(9.0f);
    cone->m_oAngle.m_oDefault.SetFloat(45.0f);
    cone->m_bIgnoreGpnRadius = true;
    // Written as a cone in form 3, which stores no kind. It comes back as an around query whose
    // maximum radius is the cone's maximum distance, 5.
    auto* oldCone = new qCEntityGpnInConeTraverserSettings();
    oldCone->m_oMaxDistance.m_oDefault.SetFloat(5.0f);
    auto* line = new qCEntityGpnInLineTraverserSettings();
    line->m_oWidth.m_oDefault.SetFloat(3.0f), line->m_oLength.m_oDefault.SetFloat(8.0f);
    auto* facing = new qCEntityGpnBestFacingTraverserSettings();
    facing->m_oMaxDistance.m_oDefault.SetFloat(6.0f), facing->m_oAngle.m_oDefault.SetFloat(30.0f);
    facing->m_fDistanceWeight = 0.25f, facing->m_fAngleWeight = 0.75f;
    // The written and the expected values differ where a form lacks a field: the minimum radius of
    // 2 returns as 0 in form 3, and the weights 0.25 and 0.75 return as 1 in form 8.
    const Case cases[] = {
        {3, around, "around", {0.0f, 7.0f}},      // no min radius before 8
        {14, cone, "cone", {1.0f, 9.0f, 45.0f}},
        {3, oldCone, "around", {0.0f, 5.0f}},     // no kind before 4: around, P2 its max radius
        {7, line, "line", {3.0f, 8.0f}},
        {9, facing, "facing", {6.0f, 30.0f, 0.25f, 0.75f}},
        {8, facing, "facing", {6.0f, 30.0f, 1.0f, 1.0f}}, // no weights before 9
    };
    // The static accessor gives a const interface, while SetVersion needs the mutable class
    // object.
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCEntityCpntGpnTraverserSettings::GetStaticMetaClass()));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minor);
        SCOPED_TRACE(c.readAs);
        qCEntityCpntGpnTraverserSettings source;
        // Values unlike the defaults, so that a field which was really stored can be told from one
        // that was left alone.
        source.m_oCommon.m_oGpnFilter.m_iValue = 77;
        source.m_oCommon.m_oGpnFilter.m_viFirstIds.Append(1);
        source.m_oCommon.m_oOldLineOfSight.m_oDefault.SetBool(true);
        source.m_oCommon.m_bIgnoreOwnEntity = false;
        source.AddTraverser(c.written);
        CRecords records;
        CRecordingSaver saver(records);
        // Changes the class object shared by the whole process, so the saver writes the old form.
        // It is put back right after saving and before the assertion, which would otherwise leave
        // the test with the old version still set.
        meta->SetVersion(1, c.minor);
        const bool saved = saver.SerializeRoot(&source, "Root");
        meta->SetVersion(1, qCEntityCpntGpnTraverserSettings::kVersionMinor);
        ASSERT_TRUE(saved);
        source.m_vpTraversers.Clear(); // the table's settings outlive one case
        qCEntityCpntGpnTraverserSettings read;
        CRecordingLoader loader(records);
        // Tells the loader which form the records have; the class itself is back at its current
        // version by now.
        loader.m_FileVersions[qCEntityCpntGpnTraverserSettings::kTypeId] = {1, c.minor};
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        // Must hold before entry 0 is used below.
        ASSERT_EQ(read.m_vpTraversers.GetCount(), 1u);
        EXPECT_TRUE(read.m_vpFilters.IsEmpty()) << "the former switch makes no filter in these forms";
        EXPECT_EQ(read.m_oCommon.m_oGpnFilter.m_iValue, 77);
        EXPECT_EQ(read.m_oCommon.m_oGpnFilter.m_viFirstIds.GetCount(), c.minor >= 11 ? 1u : 0u);
        // Every row has minor 3 or higher, so the written false is expected back each time.
        EXPECT_EQ(read.m_oCommon.m_bIgnoreOwnEntity, c.minor < 3);
        // Only the cone row, at 14, carries this switch across; in the older rows it returns as
        // false.
        EXPECT_EQ(read.m_oCommon.m_oOldLineOfSight.m_oDefault.GetBool(), c.minor >= 14);
        qIEntityGpnTraverserSettings* made = read.m_vpTraversers[0];
        // Needs both a form that stores the flag and a written true, which again leaves just the
        // cone row.
        EXPECT_EQ(made->m_bIgnoreGpnRadius, c.minor >= 13 && c.written->m_bIgnoreGpnRadius);
        std::vector<f32> got;
        // Values are collected only if the object's class matches the kind named in the row. A
        // wrong class leaves the list empty and is caught by the assertion below. The std::string
        // makes this a comparison of text, not of pointers.
        if (auto* a = dynamic_cast<qCEntityGpnAroundPositionTraverserSettings*>(made); a && c.readAs == std::string("around"))
            got = {Float(a->m_oMinRadius), Float(a->m_oMaxRadius)};
        else if (auto* k = dynamic_cast<qCEntityGpnInConeTraverserSettings*>(made); k && c.readAs == std::string("cone"))
            got = {Float(k->m_oMinDistance), Float(k->m_oMaxDistance), Float(k->m_oAngle)};
        else if (auto* l = dynamic_cast<qCEntityGpnInLineTraverserSettings*>(made); l && c.readAs == std::string("line"))
            got = {Float(l->m_oWidth), Float(l->m_oLength)};
        else if (auto* f = dynamic_cast<qCEntityGpnBestFacingTraverserSettings*>(made); f && c.readAs == std::string("facing"))
            got = {Float(f->m_oMaxDistance), Float(f->m_oAngle), f->m_fDistanceWeight, f->m_fAngleWeight};
        ASSERT_FALSE(got.empty()) << "read as another kind";
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], c.values[i]) << i;
    }
    // Each object is deleted once here, although the facing one served two rows. That works
    // because every case emptied its source's traverser list first. The casts give the list a
    // single element type.
    for (qIEntityGpnTraverserSettings* written : {static_cast<qIEntityGpnTraverserSettings*>(around),
                                                  static_cast<qIEntityGpnTraverserSettings*>(cone),
                                                  static_cast<qIEntityGpnTraverserSettings*>(oldCone),
                                                  static_cast<qIEntityGpnTraverserSettings*>(line),
                                                  static_cast<qIEntityGpnTraverserSettings*>(facing)})
        delete written;
}
} // namespace EntityCpntGpnDetectorTest
