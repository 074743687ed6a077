// The Morvask's controller and patrol path: the values the controller publishes, the walk over
// the points from the start point, the marked actions on arrival, and the stored forms.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/combat/TkMorvask.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TkMorvaskTests
{

namespace
{
// Records what the controller publishes. One handler serves both value ids, so the type of the
// value decides the list: a vector is a direction, anything else is read as a float speed.
struct SValues
{
    void OnValue(const qCEntityValueUnionArg& arg)
    {
        if (arg.GetValue().GetType() == qCEntityValueUnion::Type_Vec3)
            m_vDirections.push_back(arg.GetValue().GetVec3());
        else
            m_vSpeeds.push_back(arg.GetValue().GetFloat());
    }
    std::vector<qCVec3> m_vDirections;
    std::vector<f32> m_vSpeeds;
};

// Two entities take part: the Morvask, with its controller and two journal components, and a
// second one that carries the patrol path. Both are built from settings held as fixture members,
// so a test can change m_oSettings before Make.
class TkMorvaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // A fixed seed makes the draw between the two actions repeatable.
        qSRand(1);
        CJournalCpnt::s_sJournal.clear();
        m_oController.m_oFirstActionCpnt.m_oMainId.SetNameString("first"_qs);
        m_oController.m_oSecondActionCpnt.m_oMainId.SetNameString("second"_qs);
    }
    // Tests also call this by hand between cases, and the framework calls it once more at the end.
    // It therefore copes with entities that were not made or have already left the scene. The path
    // goes first because it was handed the Morvask.
    void TearDown() override
    {
        for (std::unique_ptr<qCEntity>* entity : {&m_pPath, &m_pMorvask})
            if (*entity && (*entity)->IsInScene())
                (*entity)->LeaveScene();
        m_pPath.reset();
        m_pMorvask.reset();
        // The settings outlive the entities, so points left here would add to those of the next
        // case: three points would become six and every expected index would be off.
        m_oSettings.ClearPoints();
        m_oValues = SValues();
    }
    void AddPoint(f32 x, f32 z, bool first = false, bool second = false)
    {
        auto* point = new qCTkMvkPathPoint();
        point->m_v3Position = qCVec3(x, 0.0f, z);
        point->m_bFirstAction = first;
        point->m_bSecondAction = second;
        m_oSettings.m_vpPoints.Append(point);
    }
    // Builds and starts both entities. The order matters: the listeners go on before the
    // controller is activated, so its initial zeros are recorded, and the path takes the Morvask
    // before it is activated itself.
    void Make(const qCVec3& start)
    {
        qCTVector<qIEntityCpntSettings*> cpnts;
        cpnts.Append(&m_oController);
        cpnts.Append(&m_oFirst);
        cpnts.Append(&m_oSecond);
        m_pMorvask = std::make_unique<qCEntity>();
        m_pPath = std::make_unique<qCEntity>();
        m_pMorvask->SetSceneHost(&m_oHost);
        m_pMorvask->Build(cpnts);
        m_pMorvask->EnterScene();
        m_pMorvask->SetPosition(start, "test");
        Controller()->GetValueListeners(qCTkEntityCpntMorvaskController::kDirectionValueId)
            ->Append(qCEntityValueListener::FromMember<&SValues::OnValue>(&m_oValues));
        Controller()->GetValueListeners(qCTkEntityCpntMorvaskController::kSpeedValueId)
            ->Append(qCEntityValueListener::FromMember<&SValues::OnValue>(&m_oValues));
        Controller()->Activate();

        qCTVector<qIEntityCpntSettings*> path;
        path.Append(&m_oSettings);
        m_pPath->SetSceneHost(&m_oHost);
        m_pPath->Build(path);
        m_pPath->EnterScene();
        Path()->TakeEntity(m_pMorvask.get());
        Path()->Activate();
        // Drops whatever the setup wrote, so the journal holds just what the steps cause.
        CJournalCpnt::s_sJournal.clear();
    }
    qCTkEntityCpntMorvaskController* Controller()
    {
        // The cast relies on the controller settings being first in the list given to Build.
        return static_cast<qCTkEntityCpntMorvaskController*>(m_pMorvask->GetCpnts()[0]);
    }
    qCTkEntityCpntMorvaskPatrolPath* Path() { return static_cast<qCTkEntityCpntMorvaskPatrolPath*>(m_pPath->GetCpnts()[0]); }
    // The path advances in the host's post-update phase, so a test moves it one step of 0.02 s at
    // a time.
    void Step() { m_oHost.RunPhase(EntityPhase_PostUpdate, 0.02f); }

    CTestEntityHost m_oHost;
    qCTkEntityCpntMorvaskControllerSettings m_oController;
    CJournalCpntSettings m_oFirst{"first"};
    CJournalCpntSettings m_oSecond{"second"};
    qCTkEntityCpntMorvaskPatrolPathSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pMorvask;
    std::unique_ptr<qCEntity> m_pPath;
    SValues m_oValues;
};
} // namespace

TEST_F(TkMorvaskTest, WalksThePointsAndTurnsBack)
{
    struct Case
    {
        bool m_bLoop;
        u32 m_uStart;
        std::vector<u32> m_vWant;
    };
    // With points 0, 1 and 2, a path without a loop turns back at the end (1, 2, 1, 0), while a
    // loop goes from 2 straight to 0. A start of 5 wraps to 5 % 3 = 2, the last point, so that
    // walk begins backwards with 1.
    const Case cases[] = {{false, 0, {1, 2, 1, 0, 1}}, {true, 0, {1, 2, 0, 1}}, {false, 5, {1, 0, 1, 2}}};
    for (const Case& c : cases)
    {
        TearDown();
        AddPoint(10.0f, 0.0f);
        AddPoint(20.0f, 0.0f);
        AddPoint(30.0f, 5.0f);
        m_oSettings.m_bLoop = c.m_bLoop;
        m_oSettings.m_uStartPoint = c.m_uStart;
        // The start lies 5 units from the origin on the ground plane, too far to count as an
        // arrival, so the first step keeps the start point as its target.
        Make(qCVec3(0.0f, 3.0f, 5.0f));
        // Activation zeroed both values before the path spoke.
        ASSERT_EQ(m_oValues.m_vDirections.size(), 1u);
        EXPECT_EQ(m_oValues.m_vDirections[0].GetSquaredNorm(), 0.0f);
        EXPECT_EQ(m_oValues.m_vSpeeds, std::vector<f32>{0.0f});
        EXPECT_EQ(Path()->GetCurrentIndex(), c.m_uStart % 3);

        // The first step aims at the start point, height included.
        Step();
        const qCVec3 start = m_oSettings.m_vpPoints[c.m_uStart % 3]->m_v3Position;
        // For start point 0 this is (10, -3, -5), of length about 11.58, so the expected direction
        // is about (0.864, -0.259, -0.432).
        qCVec3 want = start - qCVec3(0.0f, 3.0f, 5.0f);
        want.Normalize();
        const qCVec3 got = m_oValues.m_vDirections.back();
        EXPECT_NEAR(got.m_fX, want.m_fX, 1e-5f);
        EXPECT_NEAR(got.m_fY, want.m_fY, 1e-5f);
        EXPECT_NEAR(got.m_fZ, want.m_fZ, 1e-5f);
        // No speed is set in this test, so 10 is the default of the path settings.
        EXPECT_EQ(m_oValues.m_vSpeeds.back(), 10.0f);

        std::vector<u32> indices;
        for (size_t i = 0; i < c.m_vWant.size(); ++i)
        {
            // Puts the Morvask about 0.71 units from the target on the ground plane but 4 units
            // above it. The step still counts as an arrival, so height plays no part in that
            // check, although it does in the direction.
            m_pMorvask->SetPosition(Path()->GetTarget() + qCVec3(0.5f, 4.0f, 0.5f), "test");
            Step();
            indices.push_back(Path()->GetCurrentIndex());
        }
        EXPECT_EQ(indices, c.m_vWant) << "loop " << c.m_bLoop << " start " << c.m_uStart;
    }
}

TEST_F(TkMorvaskTest, MarkedPointsFireOneAction)
{
    struct Case
    {
        bool m_bFirst;
        bool m_bSecond;
        const char* m_pWant;
    };
    // With both flags the draw picks: the first fraction after seed 1 is 0.041, the first action.
    const Case cases[] = {
        {false, false, ""}, {true, false, "first+ "}, {false, true, "second+ "}, {true, true, "first+ "}};
    for (const Case& c : cases)
    {
        TearDown();
        // SetUp seeds the generator again, so the case with both flags gets the first draw
        // whatever ran before it. It also empties the shared journal.
        SetUp();
        // The Morvask starts within a unit of the origin, the previous target: it passes the
        // start point at once, with its action.
        AddPoint(0.0f, 0.0f, c.m_bFirst, c.m_bSecond);
        AddPoint(10.0f, 0.0f);
        Make(qCVec3(0.5f, 0.0f, 0.0f));
        Step();
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.m_pWant) << c.m_bFirst << c.m_bSecond;
        // The index moves on to 1 with or without an action, so the flags do not hold up the walk.
        EXPECT_EQ(Path()->GetCurrentIndex(), 1u);
    }
}

// The single speed value is the zero from the controller's activation. If the count stays at 1,
// the path has published nothing.
TEST_F(TkMorvaskTest, IdleWithoutControllerOrPoints)
{
    Make(qCVec3(0.0f, 0.0f, 0.0f));
    Step(); // no points
    EXPECT_EQ(m_oValues.m_vSpeeds.size(), 1u);
    // The point lies right where the Morvask stands and is marked with an action, so a path that
    // still held the entity would have something to fire. After the release neither a value nor an
    // action may come.
    AddPoint(0.0f, 0.0f, true, false);
    Path()->ReleaseEntity(m_pMorvask.get());
    Step();
    EXPECT_EQ(m_oValues.m_vSpeeds.size(), 1u);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
}

TEST(TkMorvaskSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u})
    {
        qCTkEntityCpntMorvaskPatrolPathSettings written;
        auto* point = new qCTkMvkPathPoint();
        point->m_v3Position = qCVec3(1.0f, 2.0f, 3.0f);
        point->m_bSecondAction = true;
        written.m_vpPoints.Append(point);
        written.m_fSpeed = 4.0f;
        written.m_bLoop = true;
        written.m_oSpawner.SetPath("level:Morvask"_qs);
        // Each stored value differs from what a load without it yields, so a field the older form
        // lacks shows up as its default.
        written.m_uStartPoint = 7;
        std::string text;
        {
            const qIMetaClass* settingsClass[] = {qCTkEntityCpntMorvaskPatrolPathSettings::GetStaticMetaClass()};
            const qIMetaClass* pointClass[] = {qCTkMvkPathPoint::GetStaticMetaClass()};
            // Both objects live just for this block, so the text is written in the older form and
            // read back in the current one. The point class needs its own entry because the second
            // action flag is stored with the point, not with the path settings.
            const CMetaOlderVersions olderSettings(settingsClass, 1, minor);
            const CMetaOlderVersions olderPoint(pointClass, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntMorvaskPatrolPathSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        ASSERT_EQ(read.m_vpPoints.GetCount(), 1u);
        EXPECT_EQ(read.m_vpPoints[0]->m_v3Position.m_fZ, 3.0f);
        // Minor 1 adds the second action flag and the spawner path, minor 2 the start point.
        // Position, speed and loop are there from minor 0.
        EXPECT_EQ(read.m_vpPoints[0]->m_bSecondAction, minor >= 1) << minor;
        EXPECT_EQ(read.m_fSpeed, 4.0f);
        EXPECT_TRUE(read.m_bLoop);
        EXPECT_EQ(ToStdString(read.m_oSpawner.GetPath()), minor >= 1 ? "level:Morvask" : "") << minor;
        EXPECT_EQ(read.m_uStartPoint, minor >= 2 ? 7u : 0u) << minor;
    }
    // The controller stores the second action's picker first.
    qCTkEntityCpntMorvaskControllerSettings controller;
    // The two distinct names make the order visible in the text: Beta, the second action, has to
    // appear before Alpha.
    controller.m_oFirstActionCpnt.m_oMainId.SetNameString("Alpha"_qs);
    controller.m_oSecondActionCpnt.m_oMainId.SetNameString("Beta"_qs);
    const std::string text = SaveToText(controller);
    EXPECT_LT(text.find("Beta"), text.find("Alpha")) << text;
    qCTkEntityCpntMorvaskControllerSettings read;
    ASSERT_TRUE(LoadFromText(text, read));
    // Reading must follow the same swapped order, or the first action would come back with the id
    // of Beta.
    EXPECT_EQ(read.m_oFirstActionCpnt.m_oMainId.GetId(), controller.m_oFirstActionCpnt.m_oMainId.GetId());
}
} // namespace TkMorvaskTests
