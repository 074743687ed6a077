// Patrol paths: the walk over the points (turning back or looping), the group step's steering
// (simple mode, cohesion-free single follower, separation, waiting for stragglers), followers
// dropped as their entity leaves, and the stored forms per minor version.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/combat/TkPatrolPath.h"
#include "game/core/TkEntityCpntLod.h"
#include "game/level_mechanics/TkPnjController.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace TkPatrolPathTests
{

namespace
{
// The last target, direction and speed a controller published.
struct SOutputs
{
    // Each handler overwrites the value before it, so a test reads what was published last and not
    // how often.
    void OnTarget(const qCEntityValueUnionArg& arg) { m_v3Target = arg.GetValue().GetVec3(); }
    void OnDirection(const qCEntityValueUnionArg& arg) { m_v3Direction = arg.GetValue().GetVec3(); }
    void OnSpeed(const qCEntityValueUnionArg& arg) { m_fSpeed = arg.GetValue().GetFloat(); }
    // The listeners keep a pointer to this object, so it must stay at its address while the
    // controller can publish. The fixture holds its followers by unique_ptr, which lets the vector
    // grow without moving them.
    void Listen(qIEntityCpnt* cpnt)
    {
        cpnt->GetValueListeners(qCTkEntityCpntPnjController::kTargetPositionValueId)
            ->Append(qCEntityValueListener::FromMember<&SOutputs::OnTarget>(this));
        cpnt->GetValueListeners(qCTkEntityCpntPnjController::kTargetDirectionValueId)
            ->Append(qCEntityValueListener::FromMember<&SOutputs::OnDirection>(this));
        cpnt->GetValueListeners(qCTkEntityCpntPnjController::kSpeedValueId)
            ->Append(qCEntityValueListener::FromMember<&SOutputs::OnSpeed>(this));
    }
    // No test expects -99, so an output that was never published fails its comparison instead of
    // passing by chance.
    qCVec3 m_v3Target{-99.0f, -99.0f, -99.0f};
    qCVec3 m_v3Direction{-99.0f, -99.0f, -99.0f};
    f32 m_fSpeed = -99.0f;
};

// An entity with one controller and, on request, a level-of-detail component, entered into the
// scene and listening to its own controller.
struct SFollower
{
    SFollower(CTestEntityHost& host, qCTkEntityCpntPnjControllerSettings& controller, qCTkEntityCpntLodSettings* lod)
    {
        qCTVector<qIEntityCpntSettings*> list;
        // The order in the list fixes the component indices used below: the controller is 0, the
        // level-of-detail component 1.
        list.Append(&controller);
        if (lod)
            list.Append(lod);
        m_oEntity.SetSceneHost(&host);
        m_oEntity.Build(list);
        m_oEntity.EnterScene();
        Controller()->Activate();
        if (lod)
            static_cast<qCTkEntityCpntLod*>(m_oEntity.GetCpnts()[1])->SetLevel(0);
        // Listening begins before the follower is given to the path, so the values published
        // during AssignFollowers() are caught as well.
        m_oOutputs.Listen(Controller());
    }
    ~SFollower()
    {
        // A test may already have taken the entity out of the scene, hence the check.
        if (m_oEntity.IsInScene())
            m_oEntity.LeaveScene();
    }
    qCTkEntityCpntPnjController* Controller()
    {
        return static_cast<qCTkEntityCpntPnjController*>(m_oEntity.GetCpnts()[0]);
    }
    qCEntity m_oEntity;
    SOutputs m_oOutputs;
};

// The points lie in the horizontal plane at height 0. The callers pass the result straight to
// AddPoint() and never delete it themselves.
qCTkPathPoint* Point(f32 x, f32 z, f32 width = 1.0f)
{
    auto* point = new qCTkPathPoint();
    point->m_v3Position = qCVec3(x, 0.0f, z);
    point->m_fWidth = width;
    // Set to 0 in place of the default 0.5, so the expected walks do not hang on a random draw.
    point->m_fInterestChance = 0.0f;
    return point;
}

void ExpectNear(const qCVec3& got, const qCVec3& want, const char* what)
{
    EXPECT_NEAR(got.m_fX, want.m_fX, 1e-4f) << what;
    EXPECT_NEAR(got.m_fY, want.m_fY, 1e-4f) << what;
    EXPECT_NEAR(got.m_fZ, want.m_fZ, 1e-4f) << what;
}

// The path sits on an entity of its own, and the followers are handed to it by AssignFollowers().
// Nothing here moves them along their published targets; the tests put them in place by hand and
// then run one step.
class TkPatrolPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // A fixed seed makes the random draws repeat from run to run.
        qSRand(1);
        m_oSettings.m_bFedByNpcManager = true;
        // The single level picks the level-of-detail component itself, so SetLevel(0) has an entry
        // without a further component being needed.
        m_oLod.m_vLevelCpnts.Append(qCEntityCpntPicker(&m_oLod));
    }
    void TearDown() override
    {
        // The followers go first and leave the scene while the path is still there to drop them.
        // Both steps do nothing when repeated, which matters because one test calls TearDown()
        // itself between its cases.
        m_vFollowers.clear();
        if (m_oPath.IsInScene())
            m_oPath.LeaveScene();
    }
    // Builds the path and its followers. Points are added to those already in the settings, so a
    // second call within one test needs ClearPoints() first. The second coordinate of each point
    // is its z.
    void Make(u32 followers, bool lod, const std::vector<qCVec2>& points)
    {
        for (const qCVec2& p : points)
            m_oSettings.AddPoint(Point(p.m_fX, p.m_fY));
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_oPath.SetSceneHost(&m_oHost);
        m_oPath.Build(list);
        m_oPath.EnterScene();
        // The path is in the scene and active before it gets followers, since AssignFollowers()
        // already places them and publishes their first target.
        Path()->Activate();
        qCTkEntityCpntPatrolPath::Followers controllers;
        for (u32 i = 0; i < followers; ++i)
        {
            m_vFollowers.push_back(std::make_unique<SFollower>(m_oHost, m_oController, lod ? &m_oLod : nullptr));
            controllers.Append(m_vFollowers.back()->Controller());
        }
        Path()->AssignFollowers(controllers);
    }
    // Builds an entity with two controllers and hands both over, entered first or not.
    void HandOverWithTwoControllers(qCEntity& entity, bool entered)
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oController);
        // The second controller comes from settings of its own, which gives one entity two
        // separate controllers.
        list.Append(&m_oSecondController);
        entity.SetSceneHost(&m_oHost);
        entity.Build(list);
        if (entered)
            entity.EnterScene();
        qCTkEntityCpntPatrolPath::Followers controllers;
        // Both entries belong to the same entity, so the path meets that entity twice in a single
        // call.
        controllers.Append(static_cast<qCTkEntityCpntPnjController*>(entity.GetCpnts()[0]));
        controllers.Append(static_cast<qCTkEntityCpntPnjController*>(entity.GetCpnts()[1]));
        Path()->AssignFollowers(controllers);
    }
    // The path component is the only one on its entity, so index 0 holds once Make() has built it.
    qCTkEntityCpntPatrolPath* Path() { return static_cast<qCTkEntityCpntPatrolPath*>(m_oPath.GetCpnts()[0]); }
    void Step() { m_oHost.RunPhase(EntityPhase_PostUpdate, 0.02f); }
    void Place(u32 i, const qCVec3& at) { m_vFollowers[i]->m_oEntity.SetPosition(at, "test"); }

    CTestEntityHost m_oHost;
    qCTkEntityCpntPatrolPathSettings m_oSettings;
    qCTkEntityCpntPnjControllerSettings m_oController;
    qCTkEntityCpntPnjControllerSettings m_oSecondController;
    qCTkEntityCpntLodSettings m_oLod;
    qCEntity m_oPath;
    // Declared last and so destroyed first, ahead of the path, the settings and the host that the
    // followers were built with.
    std::vector<std::unique_ptr<SFollower>> m_vFollowers;
};
} // namespace

TEST(TkPatrolPathIndex, TurnsBackOrLoops)
{
    struct Case
    {
        // At an end the direction flips and the end is not visited twice: with four points 3 is
        // followed by 2, and 0 by 1. In a loop 3 is followed by 0. A single point stays at 0
        // either way, and two points alternate.
        u32 m_uCount;
        bool m_bLoop;
        std::vector<u32> m_vWant; // from index 0 going forwards
    };
    const Case cases[] = {
        {4, false, {1, 2, 3, 2, 1, 0, 1, 2}},
        {4, true, {1, 2, 3, 0, 1, 2}},
        {1, false, {0, 0, 0}},
        {1, true, {0, 0}},
        {2, false, {1, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        // Both variables are read and written by the function. They carry the walk from call to
        // call, so they are set once per case and not inside the loop.
        u32 index = 0;
        bool forward = true;
        std::vector<u32> got;
        for (size_t i = 0; i < c.m_vWant.size(); ++i)
        {
            TkAdvancePathIndex(index, forward, c.m_uCount, c.m_bLoop);
            got.push_back(index);
        }
        EXPECT_EQ(got, c.m_vWant) << c.m_uCount << " points, loop " << c.m_bLoop;
    }
}

TEST_F(TkPatrolPathTest, AssignedGroupStartsInARingAndWalksThePoints)
{
    Make(3, false, {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}});
    // Follower i on a ring of radius 1 around the first point, all heading for the second one.
    for (u32 i = 0; i < 3; ++i)
    {
        // The followers share the circle evenly: number 0 stands at (1, 0), number 1 at about
        // (-0.5, 0.87) and number 2 at about (-0.5, -0.87) in x and z.
        const f32 a = 6.2831855f * f32(i) / 3.0f;
        ExpectNear(m_vFollowers[i]->m_oEntity.GetPosition(), qCVec3(std::cos(a), 0.0f, std::sin(a)), "ring");
        ExpectNear(m_vFollowers[i]->m_oOutputs.m_v3Target, qCVec3(10.0f, 0.0f, 0.0f), "first target");
        // 5 is the default speed. It is published on assignment, as no step has run yet.
        EXPECT_EQ(m_vFollowers[i]->m_oOutputs.m_fSpeed, 5.0f);
    }
    EXPECT_EQ(Path()->GetCurrentIndex(), 1u);

    // The group gathered on each target in turn: the index turns back at the last point.
    std::vector<u32> got;
    for (u32 step = 0; step < 6; ++step)
    {
        // Copied before the step, because the step moves the target on.
        const qCVec3 target = Path()->GetTarget();
        // Offsets of 0, 0.1 and 0.2 keep the whole group well inside the default arrival radius of
        // 3, so each step advances the index by exactly one.
        for (u32 i = 0; i < 3; ++i)
            Place(i, target + qCVec3(0.1f * f32(i), 0.0f, 0.0f));
        Step();
        got.push_back(Path()->GetCurrentIndex());
    }
    EXPECT_EQ(got, (std::vector<u32>{2, 3, 2, 1, 0, 1}));

    // Far from the target nothing advances.
    for (u32 i = 0; i < 3; ++i)
        Place(i, qCVec3(-20.0f, 0.0f, 0.0f));
    // The group is now 30 units from point 1 at (10, 0), so the index has to stay where the loop
    // left it.
    Step();
    EXPECT_EQ(Path()->GetCurrentIndex(), 1u);
}

TEST_F(TkPatrolPathTest, SingleFollowerSteersAlongThePath)
{
    // Without a level-of-detail component a follower walks 4 units along d; with one at level 0
    // a lone follower (always at its centroid) gets neither cohesion nor jitter: one unit along d.
    struct Case
    {
        bool m_bLod;
        bool m_bSteering;
        f32 m_fAhead;
    };
    // The short reach of 1 needs both the level-of-detail component and enabled steering; with
    // either one missing the follower gets the simple reach of 4.
    const Case cases[] = {{false, true, 4.0f}, {true, true, 1.0f}, {true, false, 4.0f}};
    for (const Case& c : cases)
    {
        // Takes down the path and follower of the case before, so that Make() can build them again
        // with other settings; in the first case there is nothing to remove.
        TearDown();
        m_oSettings.ClearPoints();
        m_oSettings.m_oSteeringEnabled.m_oDefault.SetBool(c.m_bSteering);
        Make(1, c.m_bLod, {{0.0f, 0.0f}, {0.0f, 20.0f}});
        // The follower is 15 units short of the second point and so has not arrived. Its target
        // becomes z 5 + 4 = 9 or 5 + 1 = 6, depending on the case.
        Place(0, qCVec3(0.0f, 0.0f, 5.0f));
        Step();
        const SOutputs& out = m_vFollowers[0]->m_oOutputs;
        ExpectNear(out.m_v3Target, qCVec3(0.0f, 0.0f, 5.0f + c.m_fAhead), "move target");
        ExpectNear(out.m_v3Direction, qCVec3(0.0f, 0.0f, 1.0f), "facing");
        EXPECT_EQ(out.m_fSpeed, 5.0f);
    }
}

TEST_F(TkPatrolPathTest, SeparationPushesFollowersApartAndStragglersWait)
{
    // Cohesion would pull the two towards their centroid, against the separation, so it is
    // switched off to let the push show on its own.
    m_oSettings.m_fCohesion = 0.0f;
    Make(2, true, {{0.0f, 0.0f}, {0.0f, 20.0f}});
    // Side by side across the path, 0.6 apart (radius 1): each is pushed away from the other.
    Place(0, qCVec3(-0.3f, 0.0f, 5.0f));
    Place(1, qCVec3(0.3f, 0.0f, 5.0f));
    Step();
    const qCVec3 left = m_vFollowers[0]->m_oOutputs.m_v3Direction;
    const qCVec3 right = m_vFollowers[1]->m_oOutputs.m_v3Direction;
    // Bounds instead of exact values: what counts is that the two turn away from each other while
    // both still head along the path.
    EXPECT_LT(left.m_fX, -0.1f);
    EXPECT_GT(right.m_fX, 0.1f);
    EXPECT_GT(left.m_fZ, 0.0f);

    // Spread out along the path (spread above 9): the one more than a unit ahead waits (speed 0,
    // target its own place); the one behind the centroid runs faster by the speed variation.
    Place(0, qCVec3(0.0f, 0.0f, 10.0f));
    Place(1, qCVec3(0.0f, 0.0f, 2.0f));
    Step();
    // The centroid is at z 6. The first follower is 4 ahead of it, more than the one unit allowed,
    // and stops. The second is 4 behind and gets the base speed 5 raised by the default variation
    // 0.1, so 5 x 1.1 = 5.5.
    EXPECT_EQ(m_vFollowers[0]->m_oOutputs.m_fSpeed, 0.0f);
    ExpectNear(m_vFollowers[0]->m_oOutputs.m_v3Target, qCVec3(0.0f, 0.0f, 10.0f), "waits");
    EXPECT_FLOAT_EQ(m_vFollowers[1]->m_oOutputs.m_fSpeed, 5.5f);
}

TEST_F(TkPatrolPathTest, FollowerLeavingTheSceneIsDropped)
{
    Make(2, false, {{0.0f, 0.0f}, {5.0f, 0.0f}});
    // Fatal, because the counts and the index used below only make sense with both followers
    // adopted.
    ASSERT_EQ(Path()->GetFollowers().GetCount(), 2u);
    // Only the entity is told to leave. The path has to notice this itself and remove the follower
    // together with its slot, so that the other one moves up to index 0.
    m_vFollowers[0]->m_oEntity.LeaveScene();
    EXPECT_EQ(Path()->GetFollowers().GetCount(), 1u);
    EXPECT_EQ(Path()->GetSlotCount(), 1u);
    EXPECT_EQ(Path()->GetFollowers()[0], m_vFollowers[1]->Controller());
    Step(); // the remaining follower is still steered
    // The second of two followers starts half a turn round the ring, at about (-1, 0). That lies
    // on the line through both points, so the direction is plain +x.
    ExpectNear(m_vFollowers[1]->m_oOutputs.m_v3Direction, qCVec3(1.0f, 0.0f, 0.0f), "steered");
}

// An entity carrying two controllers, handed over with both, is adopted once per controller;
// each adoption leaves its own release behind, so leaving drops all four entries.
TEST_F(TkPatrolPathTest, AnEntityAdoptedTwiceIsDroppedWholeWhenItLeaves)
{
    // No followers of its own, so each entry counted below comes from the entity handed over next.
    Make(0, false, {{0.0f, 0.0f}, {5.0f, 0.0f}});
    qCEntity entity;
    HandOverWithTwoControllers(entity, true);
    // Each of the two adoptions takes in both controllers of the entity: 2 x 2 = 4 entries.
    EXPECT_EQ(Path()->GetFollowers().GetCount(), 4u);
    entity.LeaveScene();
    EXPECT_EQ(Path()->GetFollowers().GetCount(), 0u);
}

// Handed over before it enters, it gets two entered listeners: the first adoption removes one
// and ends that walk, and the other adopts it again when it comes back.
TEST_F(TkPatrolPathTest, AnEntityHandedOverBeforeItEntersIsAdoptedOnEachOfTwoEntries)
{
    Make(0, false, {{0.0f, 0.0f}, {5.0f, 0.0f}});
    qCEntity entity;
    HandOverWithTwoControllers(entity, false);
    // Nothing is adopted while the entity is outside the scene.
    EXPECT_EQ(Path()->GetFollowers().GetCount(), 0u);
    for (u32 entry = 0; entry < 2; ++entry)
    {
        entity.EnterScene();
        // One adoption per entry brings in both controllers, so the count is 2; if both listeners
        // ran on the first entry it would be 4.
        EXPECT_EQ(Path()->GetFollowers().GetCount(), 2u) << entry;
        entity.LeaveScene();
        EXPECT_EQ(Path()->GetFollowers().GetCount(), 0u) << entry;
    }
    // The two listeners are used up after two entries, so a third entry adopts nothing.
    entity.EnterScene();
    EXPECT_EQ(Path()->GetFollowers().GetCount(), 0u) << "no listener left";
    // The entity is a local and is destroyed before the fixture's host, so it leaves the scene
    // first.
    entity.LeaveScene();
}

TEST(TkPatrolPathSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    // Minor 3 is left out, as none of the checks below changes its result there.
    for (u32 minor : {0u, 1u, 2u, 4u, 5u, 6u})
    {
        qCTkEntityCpntPatrolPathSettings written;
        // As with the other fields, the width differs from its default, so the checks can tell a
        // stored value from a fallback.
        qCTkPathPoint* point = Point(3.0f, 4.0f, 2.5f);
        point->m_fInterestChance = 0.25f;
        point->m_oInterestSpawner.SetPath("level:Spot"_qs);
        written.AddPoint(point);
        written.m_fSpeed = 7.0f;
        written.m_bLoop = true;
        written.m_oSpawners.Append("level:Villager"_qs);
        written.m_bFedByNpcManager = true;
        written.m_fArrivalRadius = 1.5f;
        written.m_v2SeparationRange = qCVec2(0.5f, 4.0f);
        written.m_fSpeedVariation = 0.3f;
        written.m_oSteeringEnabled.m_oDefault.SetBool(false);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntPatrolPathSettings::GetStaticMetaClass(),
                                            qCTkPathPoint::GetStaticMetaClass()};
            // The older versions apply only within this block. The settings class and the point
            // class are set separately, the second through the pointer to the next array element;
            // only the saving runs under them, and the loading below uses the current ones.
            const CMetaOlderVersions olderSettings(classes, 1, minor);
            const CMetaOlderVersions olderPoint(classes + 1, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntPatrolPathSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << "\n" << text;
        // Fatal, since the next line takes a reference to the first point.
        ASSERT_EQ(read.m_vpPoints.GetCount(), 1u) << minor;
        const qCTkPathPoint& got = *read.m_vpPoints[0];
        ExpectNear(got.m_v3Position, qCVec3(3.0f, 0.0f, 4.0f), "position");
        // A field absent from the stored form takes its default: text of minor 0 gives width 1
        // although 2.5 was set.
        EXPECT_EQ(got.m_fWidth, minor >= 1 ? 2.5f : 1.0f) << minor;
        EXPECT_EQ(got.m_fInterestChance, minor >= 2 ? 0.25f : 0.5f) << minor;
        EXPECT_EQ(ToStdString(got.m_oInterestSpawner.GetPath()), minor >= 2 ? "level:Spot" : "") << minor;
        // Checked for each version, including those that store no spawner path. The owner has to
        // be the object just loaded and not the one that was saved.
        EXPECT_EQ(got.m_oInterestSpawner.GetOwner(), &read) << "the point's spawner answers to the settings";
        EXPECT_EQ(read.m_fSpeed, minor >= 1 ? 7.0f : 5.0f) << minor;
        EXPECT_EQ(read.m_bLoop, minor >= 1) << minor;
        EXPECT_EQ(read.m_oSpawners.GetCount(), minor >= 2 ? 1u : 0u) << minor;
        EXPECT_EQ(read.m_bFedByNpcManager, minor >= 4) << minor;
        EXPECT_EQ(read.m_fArrivalRadius, minor >= 5 ? 1.5f : 3.0f) << minor;
        EXPECT_EQ(read.m_v2SeparationRange.m_fY, minor >= 5 ? 4.0f : 2.5f) << minor;
        EXPECT_EQ(read.m_fSpeedVariation, minor >= 5 ? 0.3f : 0.1f) << minor;
        // Runs the other way round from the checks above: false was written and the default is
        // true, so the older forms read back as enabled.
        EXPECT_EQ(read.m_oSteeringEnabled.m_oDefault.GetBool(), minor < 6) << minor;
    }
}
} // namespace TkPatrolPathTests

TEST(TkPatrolPathSettings, PathPointRegistration)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCTkPathPoint::GetStaticMetaClass();
    EXPECT_STREQ(meta->GetLabel().CStr(), "Tiklins Path Point");
    EXPECT_EQ(meta->GetVersion().m_u16Major, 1);
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 2);
    const qCMetaClassCategory* category = FindCategory(meta);
    // Stops the test before a missing category would be dereferenced.
    ASSERT_NE(category, nullptr);
    EXPECT_STREQ(category->GetName().CStr(), "Tiklins");
}
