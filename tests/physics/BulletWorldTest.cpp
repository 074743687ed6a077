/*
 * Drives the Bullet world through rays, sweeps, steps, box queries, contacts, ghosts and debug
 * drawing, and compares the results with values that can be worked out by hand. Objects start
 * inactive and meet rays only after SetActive(true), which enters them with the filter they hold
 * at that moment. Calls that may report several hits use callbacks with a void pointer to a
 * collecting object, while the closest-hit calls fill out-parameters. For drawing, a recorder
 * takes the renderer's place and counts the calls.
 */
#include "physics/BulletGhosts.h"
#include "physics/BulletObjects.h"
#include "physics/BulletWorld.h"
#include "physics/PhysicOwner.h"

#include "game_objects/GameObject.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ExtentUnion.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// A placement moved to a point. The translation sits in the matrix's last row, so m_af[3][0] to
// m_af[3][2] are x, y and z.
qSPhysicPlacement At(f32 x, f32 y, f32 z)
{
    qSPhysicPlacement placement;
    placement.m_mTransform.m_af[3][0] = x;
    placement.m_mTransform.m_af[3][1] = y;
    placement.m_mTransform.m_af[3][2] = z;
    return placement;
}

// Collects the hits of a ray. Record is static so that it can serve as a plain callback, with the
// struct itself as user pointer. Equal indices in the two vectors belong to the same hit. It only
// appends, so a struct used again has to be cleared first.
struct SRayHits
{
    std::vector<qIPhysicObject*> objects;
    std::vector<f32> fractions;
    static void Record(qIPhysicObject* object, const qCVec3&, f32 fraction, void* user)
    {
        auto* self = static_cast<SRayHits*>(user);
        self->objects.push_back(object);
        self->fractions.push_back(fraction);
    }
};

class BulletWorldTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    qCBulletWorld m_oWorld;

    // An inserted box, 2 wide and 1 high, centred at height y. Its top face lies at y + 0.5, which
    // the expected ray hits build on.
    qIStaticBox* ActiveBox(const qCPhysicFilter& filter, f32 y)
    {
        qIStaticBox* box = m_oWorld.CreateStaticBox(filter, {1, 0.5f, 1}, At(0, y, 0));
        box->SetActive(true);
        return box;
    }
};

TEST_F(BulletWorldTest, RaysReportEveryObjectAndApplyAll64FilterBits)
{
    // Bit 45 does not fit into 32 bits, so the test fails if the upper half of a filter is dropped
    // on the way.
    const u64 high = u64(1) << 45;
    qIStaticBox* a = ActiveBox({-1, high, high}, 6);
    qIStaticBox* b = ActiveBox({-1, 1, ~u64(0)}, 3);
    qIStaticBox* hidden = m_oWorld.CreateStaticBox(kPhysicFilterAll, {1, 1, 1}, At(0, 1, 0)); // never active

    SRayHits hits;
    // Both sides have to agree. b's mask accepts every group, but the ray's mask holds only bit 45
    // and b's group is bit 0, so b drops out.
    m_oWorld.RayCast({-1, high, high}, {0, 10, 0}, {0, -10, 0}, &SRayHits::Record, &hits, false);
    ASSERT_EQ(hits.objects.size(), 1u) << "only the box whose filter meets bit 45 both ways";
    EXPECT_EQ(hits.objects[0], a);

    hits = {};
    m_oWorld.RayCast(kPhysicFilterAll, {0, 10, 0}, {0, -10, 0}, &SRayHits::Record, &hits, false);
    ASSERT_EQ(hits.objects.size(), 2u) << "both, never the inactive one";
    for (qIPhysicObject* o : hits.objects)
        EXPECT_NE(o, hidden);

    qCVec3 point, normal;
    qIPhysicObject* object = nullptr;
    ASSERT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, {0, 10, 0}, {0, -10, 0}, &point, &normal, &object));
    EXPECT_EQ(object, a);
    EXPECT_NEAR(point.m_fY, 6.5f, 1e-3f);
    EXPECT_NEAR(normal.m_fY, 1.0f, 1e-4f);

    // Masked: an excluded group hides b whatever the required groups say.
    hits = {};
    // Bit 0 is in both the first and the second mask, and the second wins, which removes b. a
    // carries only bit 45 and passes.
    m_oWorld.RayCastMasked(qSPhysicRayMasks(1 | high, 1, ~u64(0)), {0, 10, 0}, {0, -10, 0}, &SRayHits::Record, &hits, false);
    ASSERT_EQ(hits.objects.size(), 1u);
    EXPECT_EQ(hits.objects[0], a);

    m_oWorld.DestroyStaticBox(a);
    m_oWorld.DestroyStaticBox(b);
    m_oWorld.DestroyStaticBox(hidden);
}

TEST_F(BulletWorldTest, AFallingBoxRestsOnTheGroundAndPairsFollowThe64BitRule)
{
    const u64 ground = u64(1) << 40, bodies = u64(1) << 41;
    // The top face is at y = 0. Floor and box name each other's group in their masks. The mask of
    // ghostly is bit 42, which is no object's group here, so the pair fails although the floor
    // would accept it.
    qIStaticBox* floor = m_oWorld.CreateStaticBox({-1, ground, bodies}, {10, 0.5f, 10}, At(0, -0.5f, 0));
    floor->SetActive(true);
    qIDynamicBox* box = m_oWorld.CreateDynamicBox({-1, bodies, ground}, 1.0f, {0.5f, 0.5f, 0.5f});
    box->SetPosition({0, 5, 0});
    box->SetActive(true);
    // A box whose mask misses the ground falls through it.
    qIDynamicBox* ghostly = m_oWorld.CreateDynamicBox({-1, bodies, bodies << 1}, 1.0f, {0.5f, 0.5f, 0.5f});
    // At x = 5 the body is still above the floor, which reaches to 10, so only the filter can let
    // it through.
    ghostly->SetPosition({5, 5, 0});
    ghostly->SetActive(true);

    // dt equals the fixed step, so one sub-step per call uses up all the time passed in, and 240
    // calls simulate four seconds. Under a pull of about 10 the box lands after roughly one; the
    // rest lets it settle.
    m_oWorld.SetMaxSubSteps(1);
    const f32 dt = 1.0f / 60.0f;
    for (int i = 0; i < 240; ++i)
        m_oWorld.Step(&dt);
    EXPECT_NEAR(box->GetPosition().m_fY, 0.5f, 0.02f);
    EXPECT_LT(ghostly->GetPosition().m_fY, -10.0f);

    EXPECT_FLOAT_EQ(box->GetMass(), 1.0f);
    m_oWorld.DestroyDynamicBox(ghostly);
    m_oWorld.DestroyDynamicBox(box);
    m_oWorld.DestroyStaticBox(floor);
}

// The world knows an object by the filter it joined with; a new filter counts from the next activation.
TEST_F(BulletWorldTest, AFilterChangeTakesEffectWhenTheObjectJoinsAgain)
{
    const u64 wall = u64(1) << 50;
    qIStaticBox* box = ActiveBox({-1, wall, wall}, 0);
    // Asks with the box's first filter on each call, so the count shows which filter the world is
    // using for it.
    auto hits = [&] {
        SRayHits found;
        m_oWorld.RayCast({-1, wall, wall}, {0, 10, 0}, {0, -10, 0}, &SRayHits::Record, &found, false);
        return found.objects.size();
    };
    box->SetFilter({-1, 1, 1});
    EXPECT_EQ(box->GetFilter().m_uGroup, 1u);
    EXPECT_EQ(hits(), 1u) << "still in the world with its old filter";
    // Leaving and joining again hands the new filter over; group 1 then no longer meets the ray's
    // bit 50.
    box->SetActive(false);
    box->SetActive(true);
    EXPECT_EQ(hits(), 0u);
    m_oWorld.DestroyStaticBox(box);
}

// The warning names the owner even when the owner itself is already gone.
TEST_F(BulletWorldTest, ObjectsLeftAliveAreDestroyedWithTheirOwnersName)
{
    // Held by pointer so that it can be destroyed while the box lives on. The name is set before
    // SetPhysicOwner, and the warning still shows it when the owner can no longer be asked.
    auto owner = std::make_unique<qCGameObject>();
    owner->SetName("Crate"_qs);
    qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, {1, 1, 1});
    SetPhysicOwner(*box, owner.get(), owner->GetMetaClass());
    box->SetActive(true);
    owner.reset();
    // Capturing begins after the set-up, so the single line counted below comes from the clean-up.
    // The box pointer is dead after that call.
    CLogCapture log;
    m_oWorld.DestroyRemainingObjects();
    EXPECT_EQ(m_oWorld.GetObjectCount(), 0u);
    ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains({"Dynamic box", "qCGameObject \"Crate\"", "still alive"}, qSLogLevel::Warn))
        << log.Text();
}

TEST_F(BulletWorldTest, FixedVariableStretchedAndDisabledSteps)
{
    // The step count runs on through the whole test: 1, 5, 9, unchanged while disabled, then 13.
    const f32 tenth = 0.1f;
    m_oWorld.Step(&tenth);
    EXPECT_EQ(m_oWorld.GetSimulationStepCount(), 1u) << "no sub-steps: one variable step";
    EXPECT_FLOAT_EQ(m_oWorld.GetLastSubStep(), 0.1f);

    m_oWorld.SetMaxSubSteps(4);
    m_oWorld.SetStretchTimeStep(true);
    m_oWorld.Step(&tenth);
    EXPECT_EQ(m_oWorld.GetSimulationStepCount(), 5u);
    // Stretching spreads the time evenly over the allowed sub-steps: 0.1 / 4 = 0.025.
    EXPECT_FLOAT_EQ(m_oWorld.GetLastSubStep(), 0.025f);

    m_oWorld.SetStretchTimeStep(false);
    m_oWorld.Step(&tenth);
    // 0.1 seconds would hold about six steps of 1/60; the limit cuts them to four.
    EXPECT_EQ(m_oWorld.GetSimulationStepCount(), 9u) << "at most four fixed steps";
    EXPECT_FLOAT_EQ(m_oWorld.GetLastSubStep(), 1.0f / 60.0f);

    // One flag: cleared through the interface (as a cinematic does), the world's own Step stops.
    qIPhysicWorld& asInterface = m_oWorld;
    asInterface.SetEnabled(false);
    m_oWorld.Step(&tenth);
    EXPECT_EQ(m_oWorld.GetSimulationStepCount(), 9u);
    asInterface.Step(&tenth);
    EXPECT_EQ(m_oWorld.GetSimulationStepCount(), 9u);
    asInterface.SetEnabled(true);
    m_oWorld.Step(&tenth);
    EXPECT_EQ(m_oWorld.GetSimulationStepCount(), 13u);

    CLogCapture log;
    // NaN fails every ordered comparison, so a test for "<= 0" alone would let it in, and infinity
    // is positive. Each refusal logs one line and leaves the old step in place.
    for (f32 bad : {0.0f, -1.0f, std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity()})
        EXPECT_FALSE(m_oWorld.SetFixedTimeStep(bad));
    EXPECT_FLOAT_EQ(m_oWorld.GetFixedTimeStep(), 1.0f / 60.0f);
    EXPECT_EQ(log.Lines().size(), 4u);
}

TEST_F(BulletWorldTest, StaticShapesReportLibraryDimensionsAndPlacements)
{
    qSPhysicPlacement placement = At(1, 2, 3);
    placement.m_bAwake = false;
    qIStaticBox* box = m_oWorld.CreateStaticBox(kPhysicFilterAll, {1, 1, 1}, placement);
    // The getters report sizes without the library's margin of 0.04: 1 - 0.04 = 0.96, and the full
    // size is 2 * 0.96 = 1.92. The cylinder below loses the same 0.04 from its radius and half
    // height.
    EXPECT_NEAR(box->GetHalfExtents().m_fX, 0.96f, 1e-5f);
    EXPECT_NEAR(box->GetSize().m_fY, 1.92f, 1e-5f);
    EXPECT_EQ(box->GetCollisionObject()->getActivationState(), DISABLE_SIMULATION);
    EXPECT_EQ(box->GetCachedKind(), qSPhysicObjectKind::StaticBox);
    qCMatrix4 m;
    box->GetTransform(m);
    EXPECT_FLOAT_EQ(m.m_af[3][2], 3.0f);
    EXPECT_FLOAT_EQ(m.m_af[3][3], 1.0f);

    qIStaticSphere* sphere = m_oWorld.CreateStaticSphere(kPhysicFilterAll, 2, At(0, 0, 0));
    // A sphere scales evenly: the x factor is taken for all axes, so the radius is 2 * 0.5 = 1 and
    // the 3s are dropped.
    sphere->SetScale({0.5f, 3, 3});
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 1.0f);
    EXPECT_EQ(sphere->GetScale(), qCVec3(0.5f, 0.5f, 0.5f));

    auto* cylinder = static_cast<qIStaticCylinder*>(
        m_oWorld.CreateStaticPrimitive(kPhysicFilterAll, qCExtentUnion::MakeCylinder(1, 2), At(0, 0, 0)));
    EXPECT_NEAR(cylinder->GetRadius(), 0.96f, 1e-5f);
    EXPECT_NEAR(cylinder->GetHalfHeight(), 1.96f, 1e-5f);
    qCExtentUnion cone;
    cone.SetCone(0.5f, 1);
    cone.m_fCapsuleRadius = 1;
    cone.m_fCapsuleHeight = 2;
    qIRigidObject* capsule = m_oWorld.CreateStaticPrimitive(kPhysicFilterAll, cone, At(0, 0, 0));
    // Asserted rather than expected, because the static_cast below does not check the type.
    ASSERT_EQ(capsule->GetKind(), qSPhysicObjectKind::StaticCapsule) << "a cone makes a capsule";
    EXPECT_FLOAT_EQ(static_cast<qIStaticCapsule*>(capsule)->GetHalfHeight(), 1.0f);

    // The largest float as mass gives an inverse mass of 0, so the body cannot be pushed, and
    // GetMass returns the value asked for instead of dividing by zero.
    qIDynamicBox* heavy = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 3.4028235e38f, {1, 1, 1});
    EXPECT_EQ(heavy->GetInverseMass(), 0.0f);
    EXPECT_EQ(heavy->GetMass(), 3.4028235e38f);

    // Uses up the indices 0 to 31. The next slot has index 32, and its bit starts again at 1
    // because bits are counted in groups of 32.
    for (u32 i = 0; i < 32; ++i)
        m_oWorld.NewBitSlot();
    const qSPhysicBitSlot slot = m_oWorld.NewBitSlot();
    EXPECT_EQ(slot.m_uIndex, 32u);
    EXPECT_EQ(slot.m_uBit, 1u);

    m_oWorld.DestroyDynamicBox(heavy);
    m_oWorld.DestroyStaticPrimitive(capsule);
    m_oWorld.DestroyStaticPrimitive(cylinder);
    m_oWorld.DestroyStaticSphere(sphere);
    m_oWorld.DestroyStaticBox(box);
}

// A ray started on a surface does not see it; the backed-off ray does. A surface just behind the
// start is not taken for a hit: the ray comes closer in and goes on to what lies ahead.
TEST_F(BulletWorldTest, BackedOffRaysSeeTheSurfaceTheyStartOn)
{
    ActiveBox(kPhysicFilterAll, 0);                       // top face at 0.5
    qIStaticBox* below = ActiveBox(kPhysicFilterAll, -3); // top face at -2.5
    qCVec3 point, normal;
    EXPECT_FALSE(m_oWorld.RayCastClosest(kPhysicFilterAll, {0, 0.5f, 0}, {0, -1, 0}, &point, &normal, nullptr));
    ASSERT_TRUE(m_oWorld.RayCastClosestBackedOff(kPhysicFilterAll, {0, 0.5f, 0}, {0, -1, 0}, &point, &normal, nullptr));
    EXPECT_NEAR(point.m_fY, 0.5f, 1e-4f);
    EXPECT_NEAR(normal.m_fY, 1.0f, 1e-4f);

    // From 0.04 inside the top face: its hits 0.06 and 0.01 from the moved starts lie behind.
    qIPhysicObject* object = nullptr;
    // The face at 0.5 is 0.06 from a start at 0.56 and 0.01 from one at 0.51, so the ray backs off
    // by 0.1 and then by 0.05. A hit nearer than the back-off lies behind the real start at 0.46
    // and does not count.
    ASSERT_TRUE(m_oWorld.RayCastClosestBackedOff(kPhysicFilterAll, {0, 0.46f, 0}, {0, -4, 0}, &point, nullptr, &object));
    EXPECT_EQ(object, below);
    EXPECT_NEAR(point.m_fY, -2.5f, 1e-4f);
    // This ray ends at 0.2, still inside the upper box, so no face lies ahead of it.
    EXPECT_FALSE(m_oWorld.RayCastClosestBackedOff(kPhysicFilterAll, {0, 0.46f, 0}, {0, 0.2f, 0}, &point, nullptr,
                                                  nullptr));
}

TEST_F(BulletWorldTest, SweepsBoxQueriesAndContacts)
{
    qIStaticBox* wall = ActiveBox(kPhysicFilterAll, 0);
    qCMatrix4 from = qCMatrix4::Identity, to = qCMatrix4::Identity;
    from.m_af[3][1] = 5;
    to.m_af[3][1] = -5;

    // One counter for three callback signatures. The fraction starts at 2, outside a sweep's range
    // of 0 to 1, so a callback that did not run cannot look like a result.
    struct SCount
    {
        int hits = 0;
        f32 fraction = 2;
        static void Box(qIPhysicObject*, const qCVec3&, f32 f, void* u)
        {
            ++static_cast<SCount*>(u)->hits;
            static_cast<SCount*>(u)->fraction = f;
        }
        static void Overlap(qIPhysicObject*, void* u) { ++static_cast<SCount*>(u)->hits; }
        static void Contact(qIPhysicObject*, const qCVec3&, const qCVec3&, void* u) { ++static_cast<SCount*>(u)->hits; }
    };
    SCount sweep;
    m_oWorld.SweepBox(kPhysicFilterAll, {0.5f, 0.5f, 0.5f}, from, to, &SCount::Box, &sweep);
    EXPECT_EQ(sweep.hits, 1);
    // The swept box touches when its centre is at 0.5 + 0.5 = 1, after 4 of 10 units, which is
    // 0.4.
    EXPECT_NEAR(sweep.fraction, 0.4f, 0.01f);

    SCount overlap;
    // Reaches only 0.1 into the wall's corner at (1, 0.5, 1). The next query covers the whole
    // wall, but its mask of 0 accepts no group.
    m_oWorld.QueryAabb(kPhysicFilterAll, {0.9f, 0.4f, 0.9f}, {2, 2, 2}, &SCount::Overlap, &overlap);
    EXPECT_EQ(overlap.hits, 1);
    SCount filtered;
    m_oWorld.QueryAabb({-1, u64(1) << 60, 0}, {-2, -2, -2}, {2, 2, 2}, &SCount::Overlap, &filtered);
    EXPECT_EQ(filtered.hits, 0);

    // A probe never set active still finds the inserted wall.
    qIStaticSphere* probe = m_oWorld.CreateStaticSphere(kPhysicFilterAll, 0.5f, At(0, 0.8f, 0));
    SCount contacts;
    m_oWorld.ContactTest(kPhysicFilterAll, probe, &SCount::Contact, &contacts);
    // The sphere reaches down to 0.8 - 0.5 = 0.3, which is 0.2 below the wall's top face. How many
    // contact points that makes is up to the library, hence at least one.
    EXPECT_GE(contacts.hits, 1);

    qCMatrix4 fromProbe = from, toProbe = to;
    f32 fraction = 0;
    qIPhysicObject* hit = nullptr;
    ASSERT_TRUE(m_oWorld.SweepObjectClosest(kPhysicFilterAll, probe, fromProbe, toProbe, &fraction, nullptr, &hit, nullptr));
    EXPECT_EQ(hit, wall);

    m_oWorld.DestroyStaticSphere(probe);
    m_oWorld.DestroyStaticBox(wall);
}

// A body of the library world that is no engine object (ragdoll bones carry their component as
// user pointer): rays, sweeps, box queries, contact tests and ghost contacts pass it by.
TEST_F(BulletWorldTest, QueriesSkipBodiesThatAreNoEngineObjects)
{
    qIStaticBox* floor = ActiveBox(kPhysicFilterAll, -3);
    int notAnObject = 42;
    btBoxShape shape(btVector3(1, 0.5f, 1));
    btCollisionObject stranger;
    stranger.setCollisionShape(&shape);
    stranger.setUserPointer(&notAnObject);
    // Group and mask have all bits set, so the library's own filter lets the body through and the
    // world's queries have to do the skipping.
    m_oWorld.GetDynamicsWorld()->addCollisionObject(&stranger, -1, -1);

    SRayHits hits;
    m_oWorld.RayCast(kPhysicFilterAll, {0, 10, 0}, {0, -10, 0}, &SRayHits::Record, &hits, false);
    ASSERT_EQ(hits.objects.size(), 1u);
    EXPECT_EQ(hits.objects[0], floor);
    qIPhysicObject* closest = nullptr;
    // The stranger's top at 0.5 is nearer than the floor's at -2.5. It has to be ignored while
    // hits are gathered; dropping it once the nearest was chosen would leave no hit at all.
    ASSERT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, {0, 10, 0}, {0, -10, 0}, nullptr, nullptr, &closest));
    EXPECT_EQ(closest, floor);

    std::vector<qIPhysicObject*> seen;
    auto record = [](qIPhysicObject* o, void* u) { static_cast<std::vector<qIPhysicObject*>*>(u)->push_back(o); };
    m_oWorld.QueryAabb(kPhysicFilterAll, {-2, -4, -2}, {2, 2, 2}, record, &seen);
    EXPECT_EQ(seen, std::vector<qIPhysicObject*>{floor});

    // The ghost spans -0.3 to 0.7 in y, so it overlaps the stranger and stays clear of the floor.
    qSPhysicPlacement kinematic = At(0, 0.2f, 0);
    kinematic.m_bKinematic = true;
    qIRigidObject* ghost = m_oWorld.CreateGhostPrimitive(kPhysicFilterAll, qCExtentUnion::MakeSphere(0.5f), kinematic);
    ghost->SetActive(true);
    // Contacts come out of a collision pass, and no Step runs in this test.
    m_oWorld.GetDynamicsWorld()->performDiscreteCollisionDetection();
    qCTVector<qSGhostContact> contacts;
    static_cast<qCBulletGhostSphere*>(ghost)->GetContacts(contacts);
    EXPECT_EQ(contacts.GetCount(), 0u) << "the stranger overlaps the ghost but is no engine object";

    m_oWorld.DestroyGhost(ghost);
    // Body and shape live on the stack while the fixture's world lives on, so the body must be
    // taken out before the function ends.
    m_oWorld.GetDynamicsWorld()->removeCollisionObject(&stranger);
    m_oWorld.DestroyStaticBox(floor);
}
} // namespace

namespace
{
// Records what the physics debug drawing asks for.
class CPhysicDrawRecorder : public qCImRenderer
{
public:
    int m_iLines = 0, m_iBoxes = 0;
    qCColor m_oLastColour;
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
    {
        ++m_iLines;
        m_oLastColour = params.m_oColor;
    }
    void DrawBox(const qSImBoxDesc&, const qSImDrawParams&) override { ++m_iBoxes; }
    void DrawBoxMinMax(const qCVec3&, const qCVec3&, const qCMatrix4&, const qSImDrawParams&) override { ++m_iOrientedBoxes; }
    int m_iOrientedBoxes = 0;
    void DrawCylinder(const qSImCylinder& cylinder, const qSImDrawParams& params) override
    {
        m_vCylinders.push_back(cylinder);
        m_vCylinderFrames.push_back(params.m_m4Transform);
    }
    void DrawCapsule(f32 radius, f32 height, const qSImDrawParams& params) override
    {
        m_vCapsules.push_back({radius, height});
        m_vCapsuleFrames.push_back(params.m_m4Transform);
    }
    // Shape and frame are pushed in the same call, so equal indices belong together.
    std::vector<qSImCylinder> m_vCylinders;
    std::vector<qCMatrix4> m_vCylinderFrames, m_vCapsuleFrames;
    std::vector<std::pair<f32, f32>> m_vCapsules;
};

// Whatever axis the library names, capsules and cylinders stand on the frame's Y axis, the
// cylinder closed from +half height to -half height in 16 segments.
TEST(BulletDebugDrawerTest, CapsulesAndCylindersStandOnTheFramesYAxis)
{
    CPhysicDrawRecorder recorder;
    qCBulletDebugDrawer drawer;
    drawer.Begin(&recorder, qSImDrawParams::GetDefault());
    // No rotation, so row 1 is the plain Y axis and row 3 the position. A drawer that turned the
    // shape for upAxis 0 or 2 would change row 1.
    const btTransform frame(btQuaternion::getIdentity(), btVector3(1, 2, 3));
    for (int upAxis : {0, 1, 2})
    {
        drawer.drawCylinder(0.5f, 0.75f, upAxis, frame, btVector3(1, 0, 0));
        drawer.drawCapsule(0.25f, 1.5f, upAxis, frame, btVector3(0, 1, 0));
    }
    drawer.End();
    ASSERT_EQ(recorder.m_vCylinders.size(), 3u);
    ASSERT_EQ(recorder.m_vCapsules.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const qSImCylinder& c = recorder.m_vCylinders[i];
        EXPECT_FLOAT_EQ(c.m_fRadius, 0.5f);
        EXPECT_FLOAT_EQ(c.m_fTop, 0.75f);
        EXPECT_FLOAT_EQ(c.m_fBottom, -0.75f);
        EXPECT_TRUE(c.m_bCapped);
        EXPECT_EQ(c.m_uSegments, 16u);
        EXPECT_EQ(recorder.m_vCylinderFrames[i].GetRow(3), qCVec3(1, 2, 3));
        EXPECT_EQ(recorder.m_vCylinderFrames[i].GetRow(1), qCVec3(0, 1, 0));
        EXPECT_FLOAT_EQ(recorder.m_vCapsules[i].first, 0.25f);
        EXPECT_FLOAT_EQ(recorder.m_vCapsules[i].second, 3.0f) << "twice the half height";
        EXPECT_EQ(recorder.m_vCapsuleFrames[i].GetRow(3), qCVec3(1, 2, 3));
    }
}

TEST_F(BulletWorldTest, DebugDrawingGoesThroughTheRendererOnlyWhileEnabled)
{
    qIStaticBox* box = ActiveBox(kPhysicFilterAll, 0);
    CPhysicDrawRecorder recorder;
    m_oWorld.DebugDraw(&recorder, qSImDrawParams::GetDefault());
    EXPECT_EQ(recorder.m_iLines, 0) << "off by default";
    EXPECT_EQ(m_oWorld.GetDynamicsWorld()->getDebugDrawer(), nullptr);

    m_oWorld.SetDebugDrawEnabled(true);
    m_oWorld.DebugDraw(&recorder, qSImDrawParams::GetDefault());
    EXPECT_EQ(recorder.m_iOrientedBoxes, 1) << "the box in its frame";
    EXPECT_EQ(recorder.m_iLines, 3) << "the box's frame axes";
    // The library's colours have three components, so the drawer has to supply the alpha itself.
    EXPECT_FLOAT_EQ(recorder.m_oLastColour.m_fA, 1.0f);
    EXPECT_EQ(m_oWorld.GetDynamicsWorld()->getDebugDrawer(), nullptr) << "attached only while drawing";

    qCBulletDebugDrawer drawer;
    // 0xC001 is bits 0, 14 and 15. With wireframe off and normals hidden, only bit 15 is left
    // below.
    EXPECT_EQ(drawer.getDebugMode(), 0xC001);
    qSImDrawParams params;
    params.m_bWireframe = 0;
    drawer.m_bHideNormals = true;
    drawer.Begin(&recorder, params);
    EXPECT_EQ(drawer.getDebugMode(), 1 << 15);
    // The recorder still holds the lines of the world drawing above, so the count is compared with
    // this value and not with 0.
    const int lines = recorder.m_iLines;
    const f32 inf = std::numeric_limits<f32>::infinity();
    drawer.drawLine(btVector3(0, 0, 0), btVector3(inf, 0, 0), btVector3(1, 0, 0));
    drawer.drawLine(btVector3(std::nanf(""), 0, 0), btVector3(1, 0, 0), btVector3(1, 0, 0));
    EXPECT_EQ(recorder.m_iLines, lines) << "non-finite lines are skipped";
    drawer.drawAabb(btVector3(0, 0, 0), btVector3(1, 1, 1), btVector3(0, 1, 0));
    // Plain boxes arrive through DrawBox; the world's box above went through DrawBoxMinMax and
    // left this count at 0.
    EXPECT_EQ(recorder.m_iBoxes, 1);
    drawer.End();
    m_oWorld.DestroyStaticBox(box);
}
} // namespace
