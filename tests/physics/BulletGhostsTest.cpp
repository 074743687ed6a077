/*
 * Places ghosts, collision objects that sense overlaps without pushing back, against a floor or a
 * ball and checks the contacts and overlaps they report. A ghost is created outside the library
 * world, so it has to be activated, and Refresh has to run after a move, before its contacts
 * reflect the new place. The base fixture records the objects it makes, destroys them after the
 * test and then expects an empty world. A derived fixture does the same for shape lists, whose
 * child ghosts move, scale and report together.
 */
#include "physics/BulletGhosts.h"
#include "physics/BulletWorld.h"
#include "physics/BulletPhysicModule.h"
#include "partitioning/ShapeList.h"

#include "maths/ExtentUnion.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Builds a placement from a translation alone, which row 3 of the matrix holds. It also serves for
// static boxes. By default the object is neither kinematic nor asleep.
qSPhysicPlacement GhostAt(f32 x, f32 y, f32 z, bool kinematic = false, bool awake = true)
{
    qSPhysicPlacement placement;
    placement.m_bKinematic = kinematic;
    placement.m_bAwake = awake;
    placement.m_mTransform.m_af[3][0] = x;
    placement.m_mTransform.m_af[3][1] = y;
    placement.m_mTransform.m_af[3][2] = z;
    return placement;
}

// Destroys whatever its members still point to, so a test that destroys one of these objects early
// must also clear its pointer. In tests without a floor or ball the destroy calls receive null.
class BulletGhostsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override
    {
        for (qIRigidObject* ghost : m_vGhosts)
            World().DestroyGhost(ghost);
        m_oWorld.DestroyStaticBox(m_pFloor);
        m_oWorld.DestroyDynamicSphere(m_pBall);
        // Catches objects a test made directly in the world and forgot to destroy.
        EXPECT_EQ(m_oWorld.GetObjectCount(), 0u);
    }

    // Creates a ghost and hands it to the fixture, which destroys it. The caller must not destroy
    // it without removing it from the vector.
    qIRigidObject* Ghost(const qCPhysicFilter& filter, const qCExtentUnion& shape, const qSPhysicPlacement& placement)
    {
        m_vGhosts.push_back(World().CreateGhostPrimitive(filter, shape, placement));
        return m_vGhosts.back();
    }
    // Ghosts are made and dropped by the Bullet world itself, not through the engine interface.
    qCBulletWorld& World() { return m_oWorld; }
    // A floor whose top is y = 0, reaching 2 units each way in x and z. Its user data is set so
    // that contacts can be checked for carrying it.
    void Floor(const qCPhysicFilter& filter = kPhysicFilterAll)
    {
        m_pFloor = m_oWorld.CreateStaticBox(filter, {2, 0.5f, 2}, GhostAt(0, -0.5f, 0));
        m_pFloor->SetUserData(&m_iOwner, qCBulletWorld::GetStaticMetaClass());
        m_pFloor->SetActive(true);
    }
    // Broad phase and pair caches brought up to date, as a world step does.
    void Refresh() { m_oWorld.GetDynamicsWorld()->performDiscreteCollisionDetection(); }

    qCBulletWorld m_oWorld;
    // Only the address is used, as a recognisable user pointer. The value is never read.
    int m_iOwner = 0;
    std::vector<qIRigidObject*> m_vGhosts;
    qIStaticBox* m_pFloor = nullptr;
    qIDynamicSphere* m_pBall = nullptr;
};

TEST_F(BulletGhostsTest, EveryShapeValueMakesItsGhostWithItsSizes)
{
    // The expected kind and sizes for one shape value. Zeros stand where a size does not apply,
    // and the box's sizes are checked directly in the switch.
    struct SCase
    {
        qCExtentUnion shape;
        qSPhysicObjectKind::EType kind;
        f32 radius;
        f32 half;
    };
    // A kind that none of the makers above produces, on top of capsule sizes. The last case
    // expects it to be built as a capsule.
    qCExtentUnion other = qCExtentUnion::MakeCapsule(0.25f, 2.0f);
    other.m_uKind = 7;
    // The second argument of MakeCapsule is the full height and that of MakeCylinder the half
    // height. So 2.0 gives a capsule half of 1.0, while 1.5 stays 1.5 for the cylinder.
    const SCase cases[] = {
        {qCExtentUnion(qCVec3(1, 2, 3)), qSPhysicObjectKind::GhostBox, 0, 0},
        {qCExtentUnion::MakeSphere(0.75f), qSPhysicObjectKind::GhostSphere, 0.75f, 0},
        {qCExtentUnion::MakeCylinder(0.5f, 1.5f), qSPhysicObjectKind::GhostCylinder, 0.5f, 1.5f},
        {qCExtentUnion::MakeCapsule(0.25f, 2.0f), qSPhysicObjectKind::GhostCapsule, 0.25f, 1.0f},
        {other, qSPhysicObjectKind::GhostCapsule, 0.25f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        // Created without the fixture's helper and destroyed at the end of each pass, so the
        // fixture does not know of it.
        qIRigidObject* ghost = m_oWorld.CreateGhostPrimitive(kPhysicFilterAll, c.shape, GhostAt(0, 0, 0));
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->GetKind(), c.kind);
        EXPECT_EQ(ghost->GetCachedKind(), c.kind);
        EXPECT_FALSE(ghost->IsActive()) << "a ghost is created out of the library world";
        EXPECT_EQ(ghost->GetCollisionObject()->getInternalType(), btCollisionObject::CO_GHOST_OBJECT);
        // The library object must lead back to its engine object, because contacts and overlaps
        // are reported in terms of engine objects.
        EXPECT_EQ(GetPhysicObject(ghost->GetCollisionObject()), ghost);
        // The expected kind chooses the interface to cast to. The casts are unchecked and rely on
        // the kind comparison above having held.
        switch (c.kind)
        {
        case qSPhysicObjectKind::GhostBox:
            EXPECT_FLOAT_EQ(static_cast<qIGhostBox*>(ghost)->GetHalfExtents().m_fZ, 3.0f);
            EXPECT_FLOAT_EQ(static_cast<qIGhostBox*>(ghost)->GetSize().m_fY, 4.0f);
            break;
        case qSPhysicObjectKind::GhostSphere:
            EXPECT_FLOAT_EQ(static_cast<qIGhostSphere*>(ghost)->GetRadius(), c.radius);
            break;
        case qSPhysicObjectKind::GhostCylinder:
            EXPECT_FLOAT_EQ(static_cast<qIGhostCylinder*>(ghost)->GetRadius(), c.radius);
            EXPECT_FLOAT_EQ(static_cast<qIGhostCylinder*>(ghost)->GetHalfHeight(), c.half);
            break;
        default:
            EXPECT_FLOAT_EQ(static_cast<qIGhostCapsule*>(ghost)->GetRadius(), c.radius);
            EXPECT_FLOAT_EQ(static_cast<qIGhostCapsule*>(ghost)->GetHalfHeight(), c.half);
            EXPECT_FLOAT_EQ(static_cast<qIGhostCapsule*>(ghost)->GetHeight(), 2.0f * c.half);
            break;
        }
        m_oWorld.DestroyGhost(ghost);
    }
    EXPECT_EQ(m_oWorld.GetObjectCount(), 0u);
}

TEST_F(BulletGhostsTest, PlacementSetsFlagsActivationAndScale)
{
    auto* sleeping = static_cast<qCBulletGhostSphere*>(Ghost(
        kPhysicFilterAll, qCExtentUnion::MakeSphere(1), GhostAt(0, 0, 0, false, false)));
    // A placement that is not awake shows up as DISABLE_SIMULATION. This does not keep the ghost
    // out of collision detection, as the contact test below shows.
    EXPECT_EQ(sleeping->GetCollisionObject()->getActivationState(), DISABLE_SIMULATION);
    EXPECT_TRUE(sleeping->GetCollisionObject()->isStaticObject());
    sleeping->SetScale({2, 3, 4});
    EXPECT_FLOAT_EQ(sleeping->GetScale().m_fZ, 2.0f) << "a sphere keeps one scale";
    // Radius 1 times the x factor 2. The factors 3 and 4 are dropped.
    EXPECT_FLOAT_EQ(sleeping->GetRadius(), 2.0f);

    auto* moving = static_cast<qCBulletGhostCapsule*>(Ghost(
        kPhysicFilterAll, qCExtentUnion::MakeCapsule(0.5f, 1), GhostAt(1, 2, 3, true)));
    EXPECT_TRUE(moving->GetCollisionObject()->isKinematicObject());
    EXPECT_NE(moving->GetCollisionObject()->getActivationState(), DISABLE_SIMULATION);
    moving->SetScale({2, 3, 4});
    EXPECT_FLOAT_EQ(moving->GetScale().m_fZ, 2.0f) << "round shapes keep x as their z scale";
    qCMatrix4 m;
    moving->GetTransform(m);
    EXPECT_FLOAT_EQ(m.m_af[3][1], 2.0f);
    // Column 3 must read 0, 0, 0, 1 for a plain transform. These two entries check that
    // GetTransform fills in the parts which the library's own transform does not store.
    EXPECT_FLOAT_EQ(m.m_af[0][3], 0.0f);
    EXPECT_FLOAT_EQ(m.m_af[3][3], 1.0f);
    moving->SetPosition({5, 6, 7});
    moving->GetTransform(m);
    EXPECT_FLOAT_EQ(m.m_af[3][0], 5.0f);
}

TEST_F(BulletGhostsTest, ContactsReportPenetratingPointsOnceAndFromTheGhostSide)
{
    // The floor is put in the group of bit 3, which each contact must hand back in m_uGroup, and
    // its mask admits every group.
    Floor({-1, 1u << 3, ~u64(0)});
    // A box sunk 0.1 into the floor touches it at its four bottom corners; a disabled ghost
    // still lists its overlaps.
    auto* ghost = static_cast<qCBulletGhostBox*>(Ghost(
        kPhysicFilterAll, qCExtentUnion(qCVec3(0.5f, 0.5f, 0.5f)), GhostAt(0, 0.4f, 0, false, false)));
    qCTVector<qSGhostContact> contacts;
    ghost->GetContacts(contacts);
    EXPECT_EQ(contacts.GetCount(), 0u) << "inactive: nothing overlaps";

    ghost->SetActive(true);
    // Activation alone is not enough here. The broad phase and the contact points come from this
    // pass.
    Refresh();
    ghost->GetContacts(contacts);
    ASSERT_EQ(contacts.GetCount(), 4u);
    for (u32 i = 0; i < contacts.GetCount(); ++i)
    {
        const qSGhostContact& c = contacts[i];
        EXPECT_EQ(c.m_apOtherUser[0], &m_iOwner);
        EXPECT_EQ(c.m_apOtherUser[1], qCBulletWorld::GetStaticMetaClass());
        EXPECT_EQ(c.m_uGroup, u64(1) << 3);
        EXPECT_NEAR(c.m_v3Normal.m_fY, -1.0f, 1e-4f) << "from the ghost towards the floor";
        // The ghost's underside is at 0.4 - 0.5 = -0.1, and adding the offset of 0.1 reaches the
        // floor's top at 0. The offset runs against the normal because the distance of a
        // penetrating point is negative: -0.1 times -1 is +0.1.
        EXPECT_NEAR(c.m_v3Point.m_fY, -0.1f, 1e-3f) << "the point lies on the ghost";
        EXPECT_NEAR(c.m_v3Offset.m_fY, 0.1f, 1e-3f) << "up to the floor's top";
        EXPECT_NE(c.m_pOther, nullptr);
        EXPECT_EQ(c.m_pOther, contacts[0].m_pOther);
    }
    ghost->GetContacts(contacts);
    EXPECT_EQ(contacts.GetCount(), 4u) << "a second call replaces, never accumulates";

    // Lifts the underside to 0.6 - 0.5 = 0.1, above the floor's top.
    ghost->SetPosition({0, 0.6f, 0});
    ghost->RefreshAabb();
    Refresh();
    ghost->GetContacts(contacts);
    EXPECT_EQ(contacts.GetCount(), 0u) << "resting on the floor without penetration is no contact";

    // Put back at the height that gave four contacts, but out of the library world, so the list
    // must still come back empty.
    ghost->SetActive(false);
    ghost->SetPosition({0, 0.4f, 0});
    Refresh();
    ghost->GetContacts(contacts);
    EXPECT_EQ(contacts.GetCount(), 0u);
}

// The library names the pair's bodies in the order they joined the world; a record reads the same
// from either side: the point on the ghost, the normal and the offset towards the other object.
TEST_F(BulletGhostsTest, ContactsReadTheSameWhicheverBodyTheGhostIsInItsManifold)
{
    // Both orders of joining the world, with otherwise equal placements, so that the ghost is body
    // 0 of the manifold in one pass and body 1 in the other.
    for (const bool ghostFirst : {true, false})
    {
        SCOPED_TRACE(ghostFirst ? "ghost joined first" : "floor joined first");
        if (!ghostFirst)
            Floor();
        auto* ghost = static_cast<qCBulletGhostBox*>(
            Ghost(kPhysicFilterAll, qCExtentUnion(qCVec3(0.5f, 0.5f, 0.5f)), GhostAt(0, 0.4f, 0)));
        ghost->SetActive(true);
        if (ghostFirst)
            Floor();
        Refresh();
        qCTVector<qSGhostContact> contacts;
        ghost->GetContacts(contacts);

        // Looks at the library's own pair to prove that the two passes really differ. Without this
        // check, both could run on the same side and the test would still pass.
        btBroadphasePairArray& pairs = ghost->GetGhostObject()->getOverlappingPairCache()->getOverlappingPairArray();
        ASSERT_EQ(pairs.size(), 1);
        btManifoldArray manifolds;
        pairs[0].m_algorithm->getAllContactManifolds(manifolds);
        ASSERT_EQ(manifolds.size(), 1);
        EXPECT_EQ(manifolds[0]->getBody0() == ghost->GetGhostObject(), ghostFirst) << "both sides are met";

        ASSERT_EQ(contacts.GetCount(), 4u);
        for (u32 i = 0; i < contacts.GetCount(); ++i)
        {
            // The same numbers are expected in both passes. Values taken from the manifold without
            // swapping sides would have the wrong signs, or the wrong point, in one of them.
            EXPECT_EQ(contacts[i].m_pOther, m_pFloor);
            EXPECT_NEAR(contacts[i].m_v3Normal.m_fY, -1.0f, 1e-4f);
            EXPECT_NEAR(contacts[i].m_v3Point.m_fY, -0.1f, 1e-3f);
            EXPECT_NEAR(contacts[i].m_v3Offset.m_fY, 0.1f, 1e-3f);
        }
        World().DestroyGhost(ghost);
        // Clears the records of what was just destroyed. Otherwise the fixture would destroy the
        // objects a second time, and the next pass would not start from an empty world.
        m_vGhosts.clear();
        m_oWorld.DestroyStaticBox(m_pFloor);
        m_pFloor = nullptr;
    }
}

TEST_F(BulletGhostsTest, EachShapeReportsContactsWithADynamicBody)
{
    // Also stored in the fixture, which destroys it. Refresh only detects collisions and
    // integrates nothing, so the ball stays at the origin without falling.
    qIDynamicSphere* ball = m_pBall = m_oWorld.CreateDynamicSphere(kPhysicFilterAll, 1.0f, 0.5f);
    ball->SetPosition({0, 0, 0});
    ball->SetActive(true);
    const qCExtentUnion shapes[] = {qCExtentUnion(qCVec3(0.5f, 0.5f, 0.5f)), qCExtentUnion::MakeSphere(0.5f),
                                    qCExtentUnion::MakeCylinder(0.5f, 0.5f), qCExtentUnion::MakeCapsule(0.5f, 0.5f)};
    for (const qCExtentUnion& shape : shapes)
    {
        // Each shape reaches 0.5 towards the ball, so its near side is at 0.8 - 0.5 = 0.3. The
        // ball ends at 0.5, which makes the depth 0.2 for all four.
        qIRigidObject* ghost = m_oWorld.CreateGhostPrimitive(kPhysicFilterAll, shape, GhostAt(0.8f, 0, 0, true));
        ghost->SetActive(true);
        Refresh();
        qCTVector<qSGhostContact> contacts;
        ASSERT_TRUE(GetGhostContacts(ghost, contacts));
        ASSERT_GE(contacts.GetCount(), 1u) << "shape " << shape.m_uKind;
        EXPECT_EQ(contacts[0].m_pOther, ball);
        EXPECT_LT(contacts[0].m_v3Normal.m_fX, -0.9f) << "shape " << shape.m_uKind << ": towards the ball";
        EXPECT_NEAR(contacts[0].m_v3Offset.m_fX, 0.2f, 1e-3f) << "shape " << shape.m_uKind << ": the depth, inwards";
        // Removed before the next shape is made, or the two ghosts would overlap at the same spot.
        m_oWorld.DestroyGhost(ghost);
    }
    qCTVector<qSGhostContact> none;
    // The return value tells whether the object is a ghost, not whether it has contacts. A ghost
    // without contacts still gives true.
    EXPECT_FALSE(GetGhostContacts(ball, none));
}

TEST_F(BulletGhostsTest, FilterBitsKeepGhostsFromObjectsTheyDoNotMeet)
{
    // Bits 40 and 41 do not fit in 32 bits, so the groups and masks have to be compared at their
    // full width for this to work.
    Floor({-1, u64(1) << 40, u64(1) << 40});
    // Both ghosts have the same shape and place, sunk 0.3 into the floor, so only their filter
    // bits can make the results differ.
    qIRigidObject* blind = Ghost({-1, u64(1) << 41, u64(1) << 41},
                                                         qCExtentUnion::MakeSphere(0.5f), GhostAt(0, 0.2f, 0));
    qIRigidObject* seeing = Ghost({-1, u64(1) << 40, u64(1) << 40},
                                                          qCExtentUnion::MakeSphere(0.5f), GhostAt(0, 0.2f, 0));
    blind->SetActive(true);
    seeing->SetActive(true);
    Refresh();
    qCTVector<qSGhostContact> contacts;
    GetGhostContacts(blind, contacts);
    EXPECT_EQ(contacts.GetCount(), 0u);
    GetGhostContacts(seeing, contacts);
    EXPECT_EQ(contacts.GetCount(), 1u) << "the floor, not the other ghost";
}

TEST_F(BulletGhostsTest, ListedOverlapsNameTheObjectOnTheOtherSideOfEachPair)
{
    Floor();
    m_pBall = m_oWorld.CreateDynamicSphere(kPhysicFilterAll, 1.0f, 0.3f);
    // The centres of ball and ghost are 0.5 apart (0.3 in y, 0.4 in z) while the radii add up to
    // 0.8, so they overlap. The ball's underside is at 0.2, clear of the floor.
    m_pBall->SetPosition({0, 0.5f, 0.4f});
    m_pBall->SetActive(true);
    // An active object far out of reach, which must not be listed. It is no member of the fixture,
    // so the test destroys it itself.
    qIStaticBox* far = m_oWorld.CreateStaticBox(kPhysicFilterAll, {1, 1, 1}, GhostAt(20, 0, 0));
    far->SetActive(true);
    qIRigidObject* ghost = Ghost(kPhysicFilterAll, qCExtentUnion::MakeSphere(0.5f), GhostAt(0, 0.2f, 0));
    ghost->SetActive(true);
    Refresh();

    qCTVector<qSGhostOverlap> overlaps;
    m_oWorld.ListGhostOverlaps(static_cast<btPairCachingGhostObject*>(ghost->GetCollisionObject()), overlaps);
    ASSERT_EQ(overlaps.GetCount(), 2u);
    // Gathered and searched rather than compared by index, so the test does not depend on the
    // order of the pairs.
    std::vector<qIPhysicObject*> others;
    for (const qSGhostOverlap& o : overlaps)
    {
        others.push_back(o.m_pOther);
        EXPECT_EQ(o.m_pReserved0, nullptr);
        EXPECT_EQ(o.m_apReserved[0], nullptr);
        EXPECT_EQ(o.m_apReserved[1], nullptr);
    }
    EXPECT_NE(std::find(others.begin(), others.end(), m_pFloor), others.end());
    EXPECT_NE(std::find(others.begin(), others.end(), m_pBall), others.end());
    m_oWorld.ListGhostOverlaps(nullptr, overlaps);
    EXPECT_EQ(overlaps.GetCount(), 2u) << "no ghost, nothing appended";
    m_oWorld.DestroyStaticBox(far);
}
} // namespace

namespace
{
// Adds shape lists and the shape set they are built from. m_oShapes has to outlive the set, since
// lists made from the set hand out a pointer to it.
class BulletGhostShapeListTest : public BulletGhostsTest
{
protected:
    // The order matters: first the lists, then the base fixture's objects and its check for an
    // empty world, then the cache count, and last the set, once no list uses it.
    void TearDown() override
    {
        for (qIRigidObject* list : m_vpLists)
            World().DestroyGhost(list);
        m_vpLists.clear();
        BulletGhostsTest::TearDown();
        EXPECT_EQ(m_oWorld.GetShapeCache().GetEntryCount(), 0u) << "every child shape went back to the cache";
        if (m_pSet)
            GetBulletPhysicModule().DestroyShapeSet(m_pSet);
    }
    // Creates a list from the set, which may be null, and records it for destruction. The result
    // belongs to the fixture.
    qCBulletGhostShapeList* Place(qSPhysicShapeSet* set, const qSPhysicPlacement& placement)
    {
        m_vpLists.push_back(World().CreateGhostShapeList(kPhysicFilterAll, set, placement));
        return static_cast<qCBulletGhostShapeList*>(m_vpLists.back());
    }
    static qCVec3 Origin(const btCollisionObject* child) { return FromBt(child->getWorldTransform().getOrigin()); }

    qC3dShapeList m_oShapes;
    qSPhysicShapeSet* m_pSet = nullptr;
    std::vector<qIRigidObject*> m_vpLists;
};

TEST_F(BulletGhostShapeListTest, WithoutASetTheListHasNoChildNorLibraryObject)
{
    qCBulletGhostShapeList* list = Place(nullptr, GhostAt(1, 2, 3));
    EXPECT_EQ(list->GetKind(), qSPhysicObjectKind::GhostShapeList);
    EXPECT_EQ(list->GetChildCount(), 0u);
    EXPECT_EQ(list->GetShapeList(), nullptr);
    // A list is no single library object, so code that takes any ghost must be ready for null
    // here.
    EXPECT_EQ(list->GetCollisionObject(), nullptr);
    EXPECT_EQ(list->GetFriction(), 0.0f);
    EXPECT_EQ(list->GetRestitution(), 0.0f);
    // Activation and the contact query must both cope with a list that has no children.
    list->SetActive(true);
    qCTVector<qSGhostContact> contacts;
    EXPECT_TRUE(GetGhostContacts(list, contacts));
    EXPECT_EQ(contacts.GetCount(), 0u);
}

TEST_F(BulletGhostShapeListTest, ChildrenFollowTheListAndReportTheirContactsInOrder)
{
    Floor();
    // The sphere is added first, yet it becomes child 1 and the box child 0, so children must not
    // be looked up by the order in which shapes were added.
    m_oShapes.AddSphereShape()->m_oSphere = qCSphere(qCVec3(3, 0, 0), 0.5f);
    m_oShapes.AddBoxShape(qCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(GetBulletPhysicModule().CreateShapeSet(m_oShapes, &m_pSet));
    qCBulletGhostShapeList* list = Place(m_pSet, GhostAt(0, 5, 0, false, false));
    ASSERT_EQ(list->GetChildCount(), 2u);
    EXPECT_EQ(list->GetShapeList(), &m_oShapes);
    qCMatrix4 m;
    list->GetTransform(m);
    EXPECT_FLOAT_EQ(m.m_af[3][1], 5.0f);
    // The sphere's own offset (3, 0, 0) added to the list's position (0, 5, 0).
    EXPECT_EQ(Origin(list->GetChild(1)), qCVec3(3, 5, 0));
    list->SetFriction(0.25f);
    EXPECT_FLOAT_EQ(list->GetFriction(), 0.25f);
    // Friction set on the list has to arrive at the children, because they are the objects the
    // library knows.
    EXPECT_FLOAT_EQ(list->GetChild(1)->getFriction(), 0.25f);

    list->SetActive(true);
    Refresh();
    qCTVector<qSGhostContact> contacts;
    list->GetContacts(contacts);
    EXPECT_EQ(contacts.GetCount(), 0u) << "high above the floor";

    // Lowered into the floor: the box's four corners, then the sphere's single point.
    list->SetPosition({-1, 0.4f, 0});
    EXPECT_EQ(Origin(list->GetChild(0)), qCVec3(-1, 0.4f, 0));
    // The offset 3 from x = -1 gives x = 2. Both shapes reach 0.5 below y = 0.4, so each is sunk
    // 0.1 into the floor.
    EXPECT_EQ(Origin(list->GetChild(1)), qCVec3(2, 0.4f, 0));
    Refresh();
    list->GetContacts(contacts);
    // Four corners and one point. The count is asserted because the checks below index up to 4.
    ASSERT_EQ(contacts.GetCount(), 5u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_NEAR(contacts[i].m_v3Point.m_fY, -0.1f, 1e-3f) << "box corner " << i;
    EXPECT_NEAR(contacts[4].m_v3Point.m_fY, -0.1f, 5e-3f);
    EXPECT_EQ(contacts[4].m_pOther, m_pFloor);

    qCMatrix4 turned = qCMatrix4::Identity;
    // Only a translation is set on the identity, so the children's offsets keep their direction.
    turned.SetTranslation(qCVec3(0, 10, 0));
    list->SetTransform(turned);
    list->GetTransform(m);
    EXPECT_FLOAT_EQ(m.m_af[3][1], 10.0f);
    EXPECT_EQ(Origin(list->GetChild(1)), qCVec3(3, 10, 0));
    list->SetScale({2, 2, 2});
    // The offset 3 doubles to 6, while the list's own position at y = 10 is not scaled.
    EXPECT_EQ(Origin(list->GetChild(1)), qCVec3(6, 10, 0)) << "offsets scale with the list";
    EXPECT_EQ(list->GetScale(), qCVec3(2, 2, 2));
    // Brings the pairs up to date after the move, so that contacts from the lowered position are
    // gone.
    Refresh();
    list->GetContacts(contacts);
    EXPECT_EQ(contacts.GetCount(), 0u);
}
} // namespace
