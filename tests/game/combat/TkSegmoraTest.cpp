// The Segmora: the stack jumping to its resting level, falling under gravity when a segment goes,
// the layout with gaps and its published top height, timed releases of the ready bottom segment,
// the on-empty component once, and deactivation and leaving segments.
#include "game/player/TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntState.h"
#include "game/combat/TkSegmora.h"
#include "meta/RegisteredClassTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// Holds one manager entity and any number of segment entities. The manager's settings are filled
// in before Make builds it, segments are made one by one and handed over with _AddSegment, and
// Step then drives the stack.
class TkSegmoraTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oManager, "manager");
        // Links go by name: "empty" and "spawner" here, and the state names below, have to match
        // the names the linked settings receive.
        TkPick(m_oManager.m_oOnEmptyCpnt, "empty");
        TkPick(m_oManager.m_oSpawnerCpnt, "spawner");
        // With a count of 0 the stack holds just the segments a test adds by hand, which the
        // counts and heights below rely on.
        m_oManager.m_oSegmentCountValuePicker.m_oDefault.SetInt(0);
        m_oManager.m_oReleaseIntervalValuePicker.m_oDefault.SetFloat(2.0f);
        TkName(m_oEmpty, "empty");
        TkName(m_oSpawner, "spawner");
        TkName(m_oSegment, "segment");
        TkPick(m_oSegment.m_oReadyStateCpnt, "ready");
        TkPick(m_oSegment.m_oReleasedStateCpnt, "released");
        TkPick(m_oSegment.m_oBottomStateCpnt, "bottom");
        TkName(m_oReady, "ready");
        TkName(m_oReleased, "released");
        TkName(m_oBottom, "bottom");
    }
    void TearDown() override
    {
        // The manager's entity goes first, while the segment entities it may still list are alive.
        m_pEntity.reset();
        m_vpSegments.clear();
    }
    // Builds and activates the manager. The gap goes into the settings before they are built into
    // the entity.
    qCTkEntityCpntSegmoraSegmentManager* Make(f32 gap = 0.0f)
    {
        m_oManager.m_oSegmentGapValuePicker.m_oDefault.SetFloat(gap);
        Add(m_oManager);
        Add(m_oEmpty);
        Add(m_oSpawner);
        Build();
        auto* manager = Get<qCTkEntityCpntSegmoraSegmentManager>("manager");
        // Attached before the activation, so that the height published by the activation itself is
        // logged too.
        manager->m_vTopHeightListeners.Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&m_aoLogs[0]));
        manager->Activate();
        return manager;
    }
    // Makes a segment in an entity of its own and activates it, but leaves adding it to the
    // manager to the caller. The fixture owns the entity; the returned pointer is valid until
    // teardown.
    qCTkEntityCpntSegmoraSegment* Segment(bool ready = false)
    {
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oSegment, &m_oReady, &m_oReleased, &m_oBottom})
            list.Append(s);
        m_vpSegments.push_back(MakeEntity(list));
        auto* segment = static_cast<qCTkEntityCpntSegmoraSegment*>(
            m_vpSegments.back()->FindCpnt(qCTkEntityCpntSegmoraSegment::s_pMetaClass));
        segment->Activate();
        // A segment that is not ready stays unreleased, which keeps timed releases out of the
        // tests about falling and layout.
        if (ready)
            segment->GetReadyState()->Activate();
        return segment;
    }
    void Step(f32 dt) { m_oHost.RunPhase(EntityPhase_PostUpdate, dt); }
    static f32 Height(const qCTkEntityCpntSegmoraSegment* segment) { return segment->GetEntity()->GetPosition().m_fY; }

    qCTkEntityCpntSegmoraSegmentManagerSettings m_oManager;
    CTkMarkCpntSettings m_oEmpty;
    qCEntityCpntEntitySpawnerSettings m_oSpawner;
    qCTkEntityCpntSegmoraSegmentSettings m_oSegment;
    qCEntityCpntStateSettings m_oReady, m_oReleased, m_oBottom;
    std::vector<std::unique_ptr<qCEntity>> m_vpSegments;
};
} // namespace

// Three segments of 1.5 rest at 4.5; without the bottom one the stack falls from 4.5 onto 3.0:
// the first step of 0.1 s gives a speed of 0.98 and a level of 4.402, the segments laid out above
// the drop; it lands without passing below.
TEST_F(TkSegmoraTest, StackFallsWhenASegmentGoes)
{
    // No gap here, so the resting level is the bare sum of the segments: 3 × 1.5 = 4.5.
    qCTkEntityCpntSegmoraSegmentManager* manager = Make();
    qCTkEntityCpntSegmoraSegment* segments[] = {Segment(), Segment(), Segment()};
    for (qCTkEntityCpntSegmoraSegment* segment : segments)
        manager->_AddSegment(segment);
    Step(0.1f);
    EXPECT_FLOAT_EQ(manager->GetLevel(), 4.5f); // jumped up at once, not laid out
    EXPECT_EQ(Height(segments[2]), 0.0f);
    // Deactivating the segment is enough: the manager drops it from its list without a call from
    // the test.
    segments[0]->Deactivate();
    ASSERT_EQ(manager->GetSegments().GetCount(), 2u);
    Step(0.1f);
    // Speed is raised before the level moves: 9.8 × 0.1 = 0.98, then 4.5 - 0.98 × 0.1 = 4.402. The
    // other order would leave the level at 4.5 in this step.
    EXPECT_NEAR(manager->GetFallSpeed(), 0.98f, 1e-6f);
    EXPECT_NEAR(manager->GetLevel(), 4.402f, 1e-5f);
    // The level is the top of the stack, so the lower of the two segments stands at 4.402 - 2 ×
    // 1.5 = 1.402 and the other 1.5 above it.
    EXPECT_NEAR(Height(segments[1]), 1.402f, 1e-5f);
    EXPECT_NEAR(Height(segments[2]), 2.902f, 1e-5f);
    // Far more steps than needed. After five falling steps the level is 4.5 - 1.47 = 3.03; the
    // sixth would reach 2.442 and has to stop at 3.0.
    for (int i = 0; i < 20; ++i)
    {
        Step(0.1f);
        EXPECT_GE(manager->GetLevel(), 3.0f);
    }
    // Compared exactly: landing sets the level to the resting value and clears the speed.
    EXPECT_EQ(manager->GetLevel(), 3.0f);
    EXPECT_EQ(manager->GetFallSpeed(), 0.0f);
}

// A gap of 0.5 below every segment: moving the base lays out 0.5, 2.5 and 4.5 above it and
// publishes the top at 3 × 0.5 + 4.5.
TEST_F(TkSegmoraTest, GapLayoutAndTopHeight)
{
    qCTkEntityCpntSegmoraSegmentManager* manager = Make(0.5f);
    // The activation publishes the height of the empty stack, the one entry logged so far.
    EXPECT_EQ(m_aoLogs[0].Joined(), "0");
    qCTkEntityCpntSegmoraSegment* segments[] = {Segment(), Segment(), Segment()};
    for (qCTkEntityCpntSegmoraSegment* segment : segments)
        manager->_AddSegment(segment);
    // This step raises the level to its resting value but lays nothing out; the move that follows
    // does that.
    Step(0.1f);
    // No step comes after the move, so the layout and the new top height have to follow from the
    // change of position itself.
    m_pEntity->SetPosition(qCVec3(2.0f, 1.0f, 0.0f), "test");
    // One segment and its gap take 2.0, so the heights go up by that from the base at 1.0 plus the
    // first gap of 0.5.
    const f32 expected[] = {1.5f, 3.5f, 5.5f};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(Height(segments[i]), expected[i]) << i;
        EXPECT_EQ(segments[i]->GetEntity()->GetPosition().m_fX, 2.0f) << i;
    }
    // Measured from the base: in world height the top would be 7, since the base stands at 1.
    EXPECT_EQ(m_aoLogs[0].m_vValues.back(), "6");
}

// The ready bottom segment is released in its first resting step (its bottom state once), then one
// release every interval; the empty stack fires its component once, again only after a new one.
TEST_F(TkSegmoraTest, TimedReleasesAndEmptyOnce)
{
    qCTkEntityCpntSegmoraSegmentManager* manager = Make();
    qCTkEntityCpntSegmoraSegment* bottom = Segment(true);
    // Ready as well, so that it is its place in the stack alone that holds it back.
    qCTkEntityCpntSegmoraSegment* top = Segment(true);
    manager->_AddSegment(bottom);
    manager->_AddSegment(top);
    Step(0.1f);
    EXPECT_TRUE(bottom->GetBottomState()->IsActive());
    EXPECT_TRUE(bottom->GetReleasedState()->IsActive());
    EXPECT_FALSE(bottom->GetReadyState()->IsActive());
    // The timer starts at the full interval; the step that releases takes nothing off it.
    EXPECT_FLOAT_EQ(manager->GetReleaseTimer(), 2.0f);
    bottom->GetReadyState()->Activate(); // ready again: the next release waits for the interval
    bottom->GetReleasedState()->Deactivate();
    // 19 × 0.1 leaves about 0.1 of the 2.0 interval, and the step of 0.15 then passes it clearly.
    // Twenty equal steps would hang on rounding.
    for (int i = 0; i < 19; ++i)
        Step(0.1f);
    EXPECT_FALSE(bottom->GetReleasedState()->IsActive());
    Step(0.15f);
    EXPECT_TRUE(bottom->GetReleasedState()->IsActive());
    // A release switches the segment's states but leaves it in the stack, so the upper one has not
    // become the bottom.
    EXPECT_FALSE(top->GetBottomState()->IsActive());

    bottom->Deactivate();
    top->Deactivate();
    auto* empty = Get<qIEntityCpnt>("empty");
    // Falling from 3.0 to 0 takes eight steps of 0.1; the bound of 30 keeps a stack that never
    // lands from looping forever.
    for (int i = 0; i < 30 && manager->GetLevel() > 0.0f; ++i)
        Step(0.1f);
    Step(0.1f);
    EXPECT_TRUE(empty->IsActive());
    // Switched off by hand, so that a second firing would show as active again.
    empty->Deactivate();
    Step(0.1f);
    EXPECT_FALSE(empty->IsActive()); // fired once
    // Adding a segment and taking it away again, with no step between, is enough for the empty
    // stack to fire once more.
    manager->_AddSegment(Segment());
    m_vpSegments.back()->FindCpnt(qCTkEntityCpntSegmoraSegment::s_pMetaClass)->Deactivate();
    Step(0.1f);
    EXPECT_TRUE(empty->IsActive());
}

// A segment entity leaving the scene is found by its entity; deactivating the manager during a fall
// removes every segment and queues their entities' despawn, top first.
TEST_F(TkSegmoraTest, LeavingSegmentsAndDeactivation)
{
    qCTkEntityCpntSegmoraSegmentManager* manager = Make();
    qCTkEntityCpntSegmoraSegment* segments[] = {Segment(), Segment(), Segment(), Segment()};
    for (qCTkEntityCpntSegmoraSegment* segment : segments)
        manager->_AddSegment(segment);
    Step(0.1f);
    // The listeners are called by hand; the entity itself stays alive and in place.
    segments[1]->GetEntity()->m_oLeftSceneListeners.Invoke(segments[1]->GetEntity());
    ASSERT_EQ(manager->GetSegments().GetCount(), 3u);
    // The order of the others is kept: the third segment moves down to index 1.
    EXPECT_EQ(manager->GetSegments()[1], segments[2]);
    Step(0.1f);
    // The resting level is now 4.5 and one falling step has gone from 6.0 to 5.902, so the manager
    // is deactivated in mid-fall.
    ASSERT_GT(manager->GetLevel(), 4.5f); // falling
    // Emptied so that the calls counted below come from the deactivation alone.
    m_oHost.m_vCalls.clear();
    manager->Deactivate();
    EXPECT_TRUE(manager->GetSegments().IsEmpty());
    ASSERT_EQ(m_oHost.m_vCalls.size(), 3u);
    // From the top down; the segment that left earlier is no longer listed and gets no call.
    const qCEntity* order[] = {segments[3]->GetEntity(), segments[2]->GetEntity(), segments[0]->GetEntity()};
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(m_oHost.m_vCalls[i].m_pObject, order[i]) << i;
    m_oHost.m_vCalls.clear();
    // Removed segments no longer call back.
    segments[0]->Deactivate();
    EXPECT_TRUE(manager->GetSegments().IsEmpty());
}

TEST(TkSegmoraSettingsTest, StoredFormsPerMinorVersion)
{
    EnsureMetaStarted();
    // The settings classes carry a version and an editor label; the component rows leave both
    // empty.
    const qSExpectedClass rows[] = {
        {"qCTkEntityCpntSegmoraSegmentManagerSettings", 0x142A368Cu, "qIEntityCpntSettings", {1, 2},
         "Tiklins SegmoraSegmentManager"},
        {"qCTkEntityCpntSegmoraSegmentManager", 0x142A368Du, "qIEntityCpnt", {}, nullptr},
        {"qCTkEntityCpntSegmoraSegmentSettings", 0x142A368Fu, "qIEntityCpntSettings", {1, 2}, "Tiklins SegmoraSegment"},
        {"qCTkEntityCpntSegmoraSegment", 0x142A368Eu, "qIEntityCpnt", {}, nullptr},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
    // The const is cast away because SetVersion changes the registered class itself. The change
    // holds for all users of the class until it is set back.
    auto* managerMeta = static_cast<qCMetaClass*>(
        const_cast<qIMetaClass*>(qCTkEntityCpntSegmoraSegmentManagerSettings::s_pMetaClass));
    auto* segmentMeta =
        static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkEntityCpntSegmoraSegmentSettings::s_pMetaClass));
    for (u16 minor = 0; minor <= 2; ++minor)
    {
        qCTkEntityCpntSegmoraSegmentManagerSettings manager;
        manager.m_oSegmentCountValuePicker.m_oDefault.SetInt(5);
        manager.m_oReleaseIntervalValuePicker.m_oDefault.SetFloat(4.0f);
        manager.m_oSegmentGapValuePicker.m_oDefault.SetFloat(0.25f);
        qCTkEntityCpntSegmoraSegmentSettings segment;
        TkPick(segment.m_oReadyStateCpnt, "ready");
        TkPick(segment.m_oBottomStateCpnt, "bottom");
        managerMeta->SetVersion(1, minor);
        segmentMeta->SetVersion(1, minor);
        const std::string managerText = SaveToText(manager);
        const std::string segmentText = SaveToText(segment);
        // Set back before loading, so that the old text meets the current reader and a failed
        // ASSERT cannot leave the classes at an older minor.
        managerMeta->SetVersion(1, 2);
        segmentMeta->SetVersion(1, 2);
        qCTkEntityCpntSegmoraSegmentManagerSettings managerRead;
        qCTkEntityCpntSegmoraSegmentSettings segmentRead;
        ASSERT_TRUE(LoadFromText(managerText, managerRead)) << minor << managerText;
        ASSERT_TRUE(LoadFromText(segmentText, segmentRead)) << minor << segmentText;
        EXPECT_EQ(managerRead.m_oSegmentCountValuePicker.m_oDefault.GetInt(), 5) << minor;
        // The interval is stored from minor 1 on and the gap from minor 2; older text leaves the
        // defaults 15 and 0.
        EXPECT_EQ(managerRead.m_oReleaseIntervalValuePicker.m_oDefault.GetFloat(), minor >= 1 ? 4.0f : 15.0f) << minor;
        EXPECT_EQ(managerRead.m_oSegmentGapValuePicker.m_oDefault.GetFloat(), minor >= 2 ? 0.25f : 0.0f) << minor;
        EXPECT_EQ(segmentRead.m_oReadyStateCpnt.m_oMainId.GetId() != 0, minor >= 1) << minor;
        EXPECT_EQ(segmentRead.m_oBottomStateCpnt.m_oMainId.GetId() != 0, minor >= 2) << minor;
    }
}
