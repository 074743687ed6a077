/*
 * Drives dynamic bodies through the engine interface and compares what it reports with the state
 * of the btRigidBody underneath. Each test makes its bodies in the fixture's own world, and where
 * a simulation matters it activates them first and then advances time with Run. Mass, scale,
 * sleeping states, gravity, motion states and broad phase boxes are each read on both sides where
 * they can differ. Bodies are left in the world at the end of a test, and the fixture destroys
 * them.
 */
#include "physics/BulletObjects.h"
#include "physics/BulletWorld.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// Gives access to library state that the engine interface does not report. upcast returns null for
// anything but a rigid body, and the result is dereferenced unchecked, so pass only bodies backed
// by a btRigidBody.
btRigidBody& Rigid(qIDynamicBody* body)
{
    return *btRigidBody::upcast(body->GetCollisionObject());
}

class BulletDynamicBodyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // The bodies go with the world; their warnings are not this test's concern.
    void TearDown() override
    {
        // The capture has to be alive while the objects are destroyed. Leaving them to the world's
        // destructor would log the warnings after this scope has ended.
        CLogCapture quiet;
        m_oWorld.DestroyRemainingObjects();
    }

    // A floor whose top is y = 0.
    void AddFloor()
    {
        qSPhysicPlacement place;
        // Row 3 of the matrix holds the translation. A centre at -0.5 with a half height of 0.5
        // puts the top at 0.
        place.m_mTransform.m_af[3][1] = -0.5f;
        m_oWorld.CreateStaticBox(kPhysicFilterAll, {20, 0.5f, 20}, place)->SetActive(true);
    }
    // Steps until the summed time reaches seconds, so a duration that is no multiple of 1/60 is
    // rounded up to a whole step. Half a second is about 30 steps.
    void Run(f32 seconds)
    {
        const f32 dt = 1.0f / 60.0f;
        for (f32 t = 0; t < seconds; t += dt)
            m_oWorld.Step(&dt);
    }

    // The test framework builds a new fixture for each test, so no body, gravity or flag carries
    // over from one test to the next.
    qCBulletWorld m_oWorld;
};

TEST_F(BulletDynamicBodyTest, HeavyBodiesStayDynamicThroughScaleAndLand)
{
    AddFloor();
    qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 2000.0f, {0.5f, 0.5f, 0.5f});
    box->SetPosition({0, 5, 0});
    box->SetScale({2, 2, 2});
    box->SetActive(true);
    EXPECT_FLOAT_EQ(box->GetInverseMass(), 1.0f / 2000.0f) << "a scale changes no mass";
    Run(3.0f);
    // The half extent 0.5 doubled by the scale is 1, so the centre rests at y = 1. An unscaled
    // shape would come to rest at 0.5.
    EXPECT_NEAR(box->GetPosition().m_fY, 1.0f, 0.03f) << "fell and rests on the floor at its scaled size";

    // Built with the largest float: immovable, and it reads back as such.
    qIDynamicSphere* anchor = m_oWorld.CreateDynamicSphere(kPhysicFilterAll, 3.4028235e38f, 1.0f);
    // Compared exactly, because plain division would give about 2.9e-39, which is tiny but not
    // zero and would leave the body movable.
    EXPECT_EQ(anchor->GetInverseMass(), 0.0f);
    EXPECT_EQ(anchor->GetMass(), 3.4028235e38f);
    anchor->SetScale({3, 1, 1});
    EXPECT_EQ(anchor->GetInverseMass(), 0.0f);

    // Set later, the largest float also makes the body immovable: as a finite mass its weight
    // would be infinite and its position NaN after one step.
    box->SetMass(3.4028235e38f);
    EXPECT_EQ(box->GetInverseMass(), 0.0f);
    Run(0.1f);
    EXPECT_TRUE(std::isfinite(box->GetPosition().m_fY));
}

TEST_F(BulletDynamicBodyTest, EachShapeKeepsItsScaleFieldAndReportsItsSizes)
{
    // Three different factors, so that a shape which takes the wrong axis for its radius or height
    // shows up.
    const qCVec3 scale(2, 3, 4);
    qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, {1, 2, 3});
    qIDynamicSphere* sphere = m_oWorld.CreateDynamicSphere(kPhysicFilterAll, 1.0f, 1.0f);
    qIDynamicCapsule* capsule = m_oWorld.CreateDynamicCapsule(kPhysicFilterAll, 1.0f, 0.5f, 1.0f);
    qIDynamicCylinder* cylinder = m_oWorld.CreateDynamicCylinder(kPhysicFilterAll, 1.0f, 1.0f, 1.0f);

    EXPECT_EQ(box->GetSize(), qCVec3(2, 4, 6));
    EXPECT_EQ(box->GetHalfExtents(), qCVec3(1, 2, 3));
    // Done before any scaling, so both values belong to the unscaled box. Bullet sweeps a sphere
    // of the given radius once a body moves further in one step than the threshold.
    box->EnableContinuousCollision();
    EXPECT_NEAR(Rigid(box).getCcdMotionThreshold(), 0.6f, 1e-6f);
    EXPECT_NEAR(Rigid(box).getCcdSweptSphereRadius(), 5.196f, 1e-5f);
    EXPECT_FLOAT_EQ(capsule->GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(capsule->GetHeight(), 1.0f);
    EXPECT_FLOAT_EQ(cylinder->GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(cylinder->GetHalfHeight(), 1.0f);

    // The scale each body reports after being given (2, 3, 4). The box keeps all three factors,
    // the sphere uses x everywhere, and the capsule and cylinder use x across and y along their
    // axis.
    const struct
    {
        qIDynamicBody* body;
        qCVec3 kept;
    } cases[] = {{box, {2, 3, 4}}, {sphere, {2, 2, 2}}, {capsule, {2, 3, 2}}, {cylinder, {2, 3, 2}}};
    for (const auto& c : cases)
    {
        c.body->SetScale(scale);
        EXPECT_EQ(c.body->GetScale(), c.kept) << c.body->GetMetaClass()->GetName().CStr();
        EXPECT_EQ(c.body->GetCollisionObject()->getCollisionShape()->getLocalScaling(), btVector3(2, 3, 4))
            << "the shape takes the scale as given";
    }
    // Radius 1 times the kept factor 2. The y and z factors have no part in it.
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 2.0f);
}

TEST_F(BulletDynamicBodyTest, ZeroAndNonFiniteScalesAreRefusedAndTheOldScaleKept)
{
    qIStaticBox* wall = m_oWorld.CreateStaticBox(kPhysicFilterAll, {1, 1, 1}, qSPhysicPlacement());
    qIDynamicSphere* ball = m_oWorld.CreateDynamicSphere(kPhysicFilterAll, 1.0f, 1.0f);
    // Both start from a scale of 2, so that keeping the old scale can be told from falling back to
    // 1.
    wall->SetScale({2, 2, 2});
    ball->SetScale({2, 2, 2});
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    CLogCapture log;
    for (const qCVec3& bad : {qCVec3(0, 1, 1), qCVec3(1, nan, 1), qCVec3(1, 1, -inf)})
        for (qIRigidObject* object : std::initializer_list<qIRigidObject*>{wall, ball})
        {
            object->SetScale(bad);
            EXPECT_EQ(object->GetScale(), qCVec3(2, 2, 2));
            EXPECT_EQ(object->GetCollisionObject()->getCollisionShape()->getLocalScaling(), btVector3(2, 2, 2));
        }
    // Three bad scales on two objects, with one error line for each refusal.
    EXPECT_EQ(log.Lines().size(), 6u) << log.Text();
    EXPECT_TRUE(log.Contains({"qCBulletStaticBox", "(0, 1, 1) refused", "(2, 2, 2) kept"}, qSLogLevel::Error))
        << log.Text();
    EXPECT_TRUE(log.Contains({"qCBulletDynamicSphere", "refused"}, qSLogLevel::Error)) << log.Text();
    // Half extent 1 times scale 2, less 0.04, the size of Bullet's default collision margin.
    EXPECT_NEAR(wall->GetHalfExtents().m_fX, 1.96f, 1e-5f) << "never the collapsed box";
}

// Every operation that moves a body wakes a sleeping one, and none revives states 4 and 5.
TEST_F(BulletDynamicBodyTest, MovingOperationsWakeSleepersButKeepDisabledStates)
{
    const std::vector<std::pair<const char*, std::function<void(qIDynamicBody*)>>> operations = {
        {"SetLinearVelocity", [](qIDynamicBody* b) { b->SetLinearVelocity({1, 0, 0}); }},
        {"SetAngularVelocity", [](qIDynamicBody* b) { b->SetAngularVelocity({0, 1, 0}); }},
        {"Stop", [](qIDynamicBody* b) { b->Stop(); }},
        {"ApplyCentralForce", [](qIDynamicBody* b) { b->ApplyCentralForce({1, 0, 0}); }},
        {"ApplyForce", [](qIDynamicBody* b) { b->ApplyForce({1, 0, 0}, {0, 1, 0}); }},
        {"ApplyCentralImpulse", [](qIDynamicBody* b) { b->ApplyCentralImpulse({1, 0, 0}); }},
        {"ApplyImpulse", [](qIDynamicBody* b) { b->ApplyImpulse({1, 0, 0}, {0, 1, 0}); }},
    };
    // The box is never activated and no step runs, so a change of state can only come from the
    // operation under test.
    qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, {0.5f, 0.5f, 0.5f});
    btRigidBody& rigid = Rigid(box);
    for (const auto& [name, operation] : operations)
    {
        for (int state : {ISLAND_SLEEPING, WANTS_DEACTIVATION})
        {
            // Forced, because the library's plain setter does not leave the two disabled states,
            // and the loop has to get out of them for the next operation.
            rigid.forceActivationState(state);
            operation(box);
            EXPECT_EQ(rigid.getActivationState(), ACTIVE_TAG) << name << " from state " << state;
        }
        for (int state : {DISABLE_DEACTIVATION, DISABLE_SIMULATION})
        {
            rigid.forceActivationState(state);
            operation(box);
            EXPECT_EQ(rigid.getActivationState(), state) << name;
        }
    }

    // Deactivate and Activate leave 4 and 5 alone; the two Disable operations overwrite anything.
    for (int state : {DISABLE_DEACTIVATION, DISABLE_SIMULATION})
    {
        rigid.forceActivationState(state);
        box->Deactivate();
        EXPECT_EQ(rigid.getActivationState(), state);
        box->Activate();
        EXPECT_EQ(rigid.getActivationState(), state);
    }
    // The loop above ends in DISABLE_SIMULATION, which Deactivate would leave as it is.
    rigid.forceActivationState(ACTIVE_TAG);
    box->Deactivate();
    EXPECT_EQ(rigid.getActivationState(), WANTS_DEACTIVATION);
    box->DisableSimulation();
    EXPECT_EQ(rigid.getActivationState(), DISABLE_SIMULATION);
    box->DisableDeactivation();
    EXPECT_EQ(rigid.getActivationState(), DISABLE_DEACTIVATION);

    // Stop on a sleeper: awake, with nothing left moving it.
    rigid.forceActivationState(ISLAND_SLEEPING);
    // Set on the library body directly, since the engine's own setters would wake it before Stop
    // is called.
    rigid.setLinearVelocity({1, 2, 3});
    rigid.setAngularVelocity({1, 0, 0});
    rigid.applyCentralForce({5, 0, 0});
    rigid.applyTorque({0, 5, 0});
    box->Stop();
    EXPECT_EQ(rigid.getActivationState(), ACTIVE_TAG);
    EXPECT_EQ(rigid.getLinearVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid.getAngularVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid.getTotalForce(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid.getTotalTorque(), btVector3(0, 0, 0));
}

TEST_F(BulletDynamicBodyTest, AnImpulseOnASleepingBodyMovesIt)
{
    AddFloor();
    qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, {0.5f, 0.5f, 0.5f});
    // Placed with its underside exactly on the floor, so there is no fall to keep it awake.
    box->SetPosition({0, 0.5f, 0});
    box->SetActive(true);
    // This only asks for sleep. The library's steps turn the request into ISLAND_SLEEPING, which
    // the assertion confirms before the impulse is given.
    box->Deactivate();
    Run(1.0f);
    ASSERT_EQ(Rigid(box).getActivationState(), ISLAND_SLEEPING);
    box->ApplyCentralImpulse({3, 0, 0});
    Run(0.5f);
    // An impulse of 3 on mass 1 gives a speed of 3, at most 1.5 units in half a second. The bound
    // of 0.5 leaves room for friction.
    EXPECT_GT(box->GetPosition().m_fX, 0.5f);
}

TEST_F(BulletDynamicBodyTest, OwnGravitySurvivesTheWorldExceptOnBoxes)
{
    qIDynamicSphere* sphere = m_oWorld.CreateDynamicSphere(kPhysicFilterAll, 2.0f, 0.5f);
    qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 2.0f, {0.5f, 0.5f, 0.5f});
    for (qIDynamicBody* body : std::initializer_list<qIDynamicBody*>{sphere, box})
    {
        body->SetActive(true);
        body->SetGravity({0, 3, 0});
        EXPECT_EQ(Rigid(body).getGravity(), btVector3(0, 3, 0));
    }
    m_oWorld.SetGravity({0, -20, 0});
    for (qIDynamicBody* body : std::initializer_list<qIDynamicBody*>{sphere, box})
    {
        // Takes the body out of the library world and adds it again. Adding is the moment when
        // Bullet hands a body the world's gravity, unless the body is flagged to keep its own.
        body->SetActive(false);
        body->SetActive(true);
    }
    EXPECT_EQ(Rigid(sphere).getGravity(), btVector3(0, 3, 0)) << "the sphere keeps its own";
    EXPECT_EQ(Rigid(box).getGravity(), btVector3(0, -20, 0)) << "the box takes the world's again";
}

TEST_F(BulletDynamicBodyTest, OnlyKinematicBodiesMoveTheirMotionState)
{
    qIDynamicBox* free = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, {0.5f, 0.5f, 0.5f});
    qIDynamicBox* driven = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, {0.5f, 0.5f, 0.5f});
    driven->SetKinematic(true);
    // Clearing the flag has no effect once it has been set, as the next two checks show.
    driven->SetKinematic(false);
    EXPECT_TRUE(driven->GetCollisionObject()->isKinematicObject()) << "kinematic for good";
    EXPECT_EQ(driven->GetCollisionObject()->getActivationState(), DISABLE_DEACTIVATION);

    qCMatrix4 m = qCMatrix4::Identity;
    m.SetTranslation({1, 2, 3});
    for (qIDynamicBox* body : {free, driven})
        body->SetTransform(m);
    btTransform held;
    // The motion state is reached through the concrete class. Nothing has been stepped, so the
    // free body's still holds the origin it was created with.
    static_cast<qCBulletDynamicBox*>(free)->GetMotionState().getWorldTransform(held);
    EXPECT_EQ(held.getOrigin(), btVector3(0, 0, 0));
    EXPECT_EQ(free->GetPosition(), qCVec3(1, 2, 3));
    EXPECT_EQ(free->GetCollisionObject()->getInterpolationWorldTransform().getOrigin(), btVector3(0, 0, 0))
        << "only the world transform is set";
    static_cast<qCBulletDynamicBox*>(driven)->GetMotionState().getWorldTransform(held);
    EXPECT_EQ(held.getOrigin(), btVector3(1, 2, 3));

    // The library reads a kinematic body back from its motion state each step: it stays put.
    driven->SetPosition({4, 5, 6});
    driven->SetActive(true);
    Run(0.1f);
    EXPECT_EQ(driven->GetPosition(), qCVec3(4, 5, 6));
}
TEST_F(BulletDynamicBodyTest, RefreshAabbLeavesTheBroadPhaseToTheNextStep)
{
    // Otherwise the library would recompute the boxes of all objects in a step, not just those of
    // active ones.
    m_oWorld.SetForceUpdateAllAabbs(false);
    qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, {0.5f, 0.5f, 0.5f});
    box->SetActive(true);
    // A copy, not a reference, so the comparison below is with the old value. The handle exists
    // only while the body is in the library world, hence the activation first.
    const btVector3 before = box->GetCollisionObject()->getBroadphaseHandle()->m_aabbMin;
    box->SetPosition({10, 0, 0});
    box->RefreshAabb();
    EXPECT_EQ(box->GetCollisionObject()->getBroadphaseHandle()->m_aabbMin, before);
}
} // namespace
