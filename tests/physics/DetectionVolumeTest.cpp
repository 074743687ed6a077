/*
 * Exercises a detection volume, the force field that depends on it and the picker that finds it,
 * against a real Bullet world. The fixture fills two settings objects, and Spawn builds one entity
 * from pointers to them; tests then look up each runtime component by the address of its settings.
 * Frames do not pass by themselves: a test moves the entity on by running the host's phases, and
 * bodies are swept only once the volume is active. Later tests check the debug drawing through a
 * recorder and the saved form of both settings classes.
 */
#include "physics/DetectionVolume.h"

#include "PhysicGameObjectsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "physics/BulletObjects.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A detection box of half size 2 round the entity at the origin, with a force field of radius 2
// and strength 3 centred on it. The short upward sweep reports what lies across its top face.
class DetectionVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The force field's reference below carries this same name, which is how the field finds
        // its volume. Change one without the other and the field has nothing to act on.
        m_oVolume.m_oName.SetNameString("Volume"_qs);
        m_oVolume.m_oFilter = kPhysicFilterAll;
        m_oVolume.m_oShape = qCExtentUnion(qCVec3(2, 2, 2));
        m_oField.m_oDetectionVolume.m_oMainId.SetNameString("Volume"_qs);
        m_oField.m_fRadius = 2.0f;
        m_oField.m_fStrength = 3.0f;
        // Without gravity the dynamic bodies stay where a test puts them, across the top face at y
        // = 2.
        m_oScene.World().SetGravity(qCVec3(0, 0, 0));
    }
    void TearDown() override
    {
        // The entity goes first, while the scene and world it was built in still exist. The second
        // call then clears the bodies that tests created and never destroyed themselves.
        m_pEntity.reset();
        m_oScene.World().DestroyRemainingObjects();
    }
    // The order of the list is the order in which the components are built, which the picker test
    // relies on. The settings are passed by pointer and serve as lookup keys afterwards, so they
    // must outlive the entity.
    void Spawn(std::initializer_list<qIEntityCpntSettings*> list)
    {
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        for (qIEntityCpntSettings* s : list)
            settings.Append(s);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
    }
    qIDynamicBox* AddBody(const qCVec3& at)
    {
        qIDynamicBox* body = m_oScene.World().CreateDynamicBox(kPhysicFilterAll, 1.0f, {0.2f, 0.2f, 0.2f});
        qCMatrix4 m;
        m.SetTranslation(at);
        body->SetTransform(m);
        body->SetActive(true);
        return body;
    }

    CPhysicsScene m_oScene;
    CTestEntityHost m_oHost;
    qCEntityCpntDetectionVolumeSettings m_oVolume;
    qCEntityCpntDetectionVolumeForceFieldSettings m_oField;
    std::unique_ptr<qCEntity> m_pEntity;
};

// Three objects straddle the top face, but only the dynamic box may be listed. The static box, for
// instance, has half size 0.2 and sits at 2.1, so it spans 1.9 to 2.3 and would be reported if the
// kind of object were ignored.
TEST_F(DetectionVolumeTest, ListsRigidBodiesOncePerFrameAndNothingWhileInactive)
{
    qIDynamicBox* body = AddBody({1, 2.1f, 0});
    qSPhysicPlacement inside;
    inside.m_mTransform.SetTranslation(qCVec3(-1, 2.1f, 0));
    m_oScene.World().CreateStaticBox(kPhysicFilterAll, {0.2f, 0.2f, 0.2f}, inside)->SetActive(true);
    inside.m_bKinematic = true;
    m_oScene.World().CreateGhostPrimitive(kPhysicFilterAll, qCExtentUnion::MakeSphere(0.3f), inside)->SetActive(true);
    // Bullet's broadphase boxes are otherwise refreshed during a step. This brings them into line
    // with the transforms just set, so that the sweep does not look for the objects at stale
    // places.
    m_oScene.World().GetDynamicsWorld()->updateAabbs();
    Spawn({&m_oVolume});
    auto* volume = static_cast<qCEntityCpntDetectionVolume*>(m_pEntity->FindCpntBySettings(&m_oVolume));

    volume->Detect();
    EXPECT_TRUE(volume->GetResults().empty()) << "inactive: nothing";
    // PostUpdate is what allows a new sweep. Running it here keeps the Detect made while inactive
    // from counting as this frame's sweep.
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.0f);
    volume->Activate();
    volume->Detect();
    ASSERT_EQ(volume->GetResults().size(), 1u) << "only the rigid body, never the static box or the ghost";
    EXPECT_EQ(volume->GetResults()[0].m_pObject, body->GetCollisionObject());
    // The count is compared relative to this value: a second Detect in the same frame leaves it
    // alone, and one after the next PostUpdate raises it by exactly one.
    const u32 sweeps = volume->GetSweepCount();
    volume->Detect();
    EXPECT_EQ(volume->GetSweepCount(), sweeps) << "one sweep per frame";
    m_oHost.RunPhase(EntityPhase_PostUpdate, 1.0f / 60.0f);
    volume->Detect();
    EXPECT_EQ(volume->GetSweepCount(), sweeps + 1);
}

TEST_F(DetectionVolumeTest, APickerFindsTheEntitysDetectionVolume)
{
    // The field comes first in the list, so a picker that simply took the first component would
    // return the wrong one.
    Spawn({&m_oField, &m_oVolume});
    qCEntityCpntPicker picker;
    EXPECT_EQ(PickDetectionVolume(picker, m_pEntity.get()), nullptr) << "an unnamed picker takes nothing";
    picker.m_bAcceptAny = true;
    qIEntityCpnt* volume = PickDetectionVolume(picker, m_pEntity.get());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetMetaClass(), qCEntityCpntDetectionVolume::GetStaticMetaClass()) << "not the force field";
    EXPECT_EQ(PickDetectionVolume(picker, nullptr), nullptr);
}

// The expected force is strength x (1 - d / radius) x radius along the horizontal direction, d
// being the horizontal distance. For d = 1.5 that is 3 x 0.25 x 2 = 1.5, and from the radius
// outwards it is zero.
TEST_F(DetectionVolumeTest, TheForceFieldPushesBodiesAwayWithALinearFallOff)
{
    Spawn({&m_oVolume, &m_oField});
    auto* field = static_cast<qCEntityCpntDetectionVolumeForceField*>(m_pEntity->FindCpntBySettings(&m_oField));
    struct
    {
        qCVec3 point;
        qCVec3 force;
    } const cases[] = {
        {{0, 1, 0}, {0, 0, 0}},      // on the vertical through the centre: no direction, no force
        {{2, 0, 0}, {0, 0, 0}},      // at the radius
        {{0, 0, -3}, {0, 0, 0}},     // beyond it
        {{1, 5, 0}, {3, 0, 0}},      // half the radius, whatever the height: strength x 0.5 x radius
        {{0, 0, 1.5f}, {0, 0, 1.5f}},
    };
    for (const auto& c : cases)
    {
        const qCVec3 f = field->ComputeForce(qCVec3(0, 0, 0), c.point);
        EXPECT_NEAR(f.m_fX, c.force.m_fX, 1e-5f) << c.point.m_fX << " " << c.point.m_fZ;
        EXPECT_NEAR(f.m_fY, 0.0f, 1e-6f);
        EXPECT_NEAR(f.m_fZ, c.force.m_fZ, 1e-5f) << c.point.m_fX << " " << c.point.m_fZ;
    }

    // In the step phase the bodies in the volume take the force.
    qIDynamicBox* body = AddBody({1, 2.1f, 0});
    body->SetAngularFactor(false, false, false);
    m_oScene.World().GetDynamicsWorld()->updateAabbs();
    auto* volume = static_cast<qCEntityCpntDetectionVolume*>(m_pEntity->FindCpntBySettings(&m_oVolume));
    volume->Activate();
    field->Activate();
    ASSERT_TRUE(field->IsActive());
    // The test never calls Detect itself, yet the volume must hold its result after this phase.
    // The phase only applies the force; Bullet clears accumulated forces at the end of a
    // simulation step, so the total has to be read before the world is stepped.
    m_oHost.RunPhase(EntityPhase_Step, 1.0f / 60.0f);
    const btRigidBody* rigid = btRigidBody::upcast(body->GetCollisionObject());
    ASSERT_EQ(volume->GetResults().size(), 1u);
    // The force is computed from the reported hit point, not from the body's centre. The check
    // that it is above zero keeps the comparison from passing on two zeros.
    const qCVec3 expected = field->ComputeForce(field->GetCentre(), volume->GetResults()[0].m_v3Point);
    EXPECT_GT(expected.m_fX, 0.0f);
    EXPECT_NEAR(rigid->getTotalForce().x(), expected.m_fX, 1e-4f);
}

TEST_F(DetectionVolumeTest, AForceFieldWithoutVolumeSwitchesItselfOff)
{
    m_oField.m_oDetectionVolume.m_oMainId.SetNameString("Elsewhere"_qs);
    Spawn({&m_oVolume, &m_oField});
    qIEntityCpnt* field = m_pEntity->FindCpntBySettings(&m_oField);
    field->Activate();
    // Flushing the host first lets a switch-off that was merely queued take effect before the
    // check.
    m_oHost.Flush();
    EXPECT_FALSE(field->IsActive());
}

namespace
{
// Keeps circles as data instead of passing them to the base class, so their radius, centre and
// axes can be checked one by one.
class CCircleRecorder : public CImRecorder
{
public:
    void DrawCircleAxes(const qCVec3& centre, f32 r, const qCVec3& a, const qCVec3& b, const qSImDrawParams&) override
    {
        m_vCircles.push_back({centre, r, a, b});
    }
    struct SCircle
    {
        qCVec3 m_v3Centre;
        f32 m_fRadius;
        qCVec3 m_v3Axis1, m_v3Axis2;
    };
    std::vector<SCircle> m_vCircles;
};
} // namespace

// The volume draws its extent while active, the field its radius round the centre, each under the
// "Physic" switch or its settings' debug flag.
TEST_F(DetectionVolumeTest, DebugDrawingFollowsThePhysicSwitchAndTheDebugFlag)
{
    // Declared before the flag scopes, so it is destroyed after them.
    qCDebugDrawFlagsMgr flags;
    m_oField.m_v3CentreOffset = qCVec3(1, 0, 0);
    Spawn({&m_oVolume, &m_oField});
    qIEntityCpnt* volume = m_pEntity->FindCpntBySettings(&m_oVolume);
    qIEntityCpnt* field = m_pEntity->FindCpntBySettings(&m_oField);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(field, nullptr);
    volume->Activate();
    const struct
    {
        bool m_bPhysic, m_bDebug, m_bDrawn;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_bPhysic << c.m_bDebug);
        CDebugDrawFlagScope physic(qIPhysicSceneContext::kTypeId, c.m_bPhysic);
        // The flags change after the entity was built, so the components must read them from the
        // live settings at each draw.
        m_oVolume.m_bDebugDraw = m_oField.m_bDebugDraw = c.m_bDebug;
        ASSERT_EQ(qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId), c.m_bPhysic);
        // One recorder takes both draws. Exactly one circle at the end therefore also shows that
        // the volume's own outline adds none.
        CCircleRecorder recorder;
        volume->DebugDraw(&recorder, nullptr);
        EXPECT_EQ(recorder.GetCount() > 0, c.m_bDrawn) << "the volume";
        field->DebugDraw(&recorder, nullptr);
        ASSERT_EQ(recorder.m_vCircles.size(), c.m_bDrawn ? 1u : 0u) << "the field";
        if (c.m_bDrawn)
        {
            EXPECT_EQ(recorder.m_vCircles[0].m_fRadius, 2.0f);
            EXPECT_NEAR((recorder.m_vCircles[0].m_v3Centre - qCVec3(1, 0, 0)).GetNorm(), 0.0f, 1e-6f);
            EXPECT_EQ(recorder.m_vCircles[0].m_v3Axis1.m_fY, 0.0f) << "horizontal";
            EXPECT_EQ(recorder.m_vCircles[0].m_v3Axis2.m_fY, 0.0f) << "horizontal";
        }
    }
    // The last case left both debug flags set and this turns the switch on as well, so an empty
    // recorder can only come from the volume being inactive.
    CDebugDrawFlagScope physic(qIPhysicSceneContext::kTypeId, true);
    volume->Deactivate();
    CImRecorder inactive;
    volume->DebugDraw(&inactive, nullptr);
    EXPECT_EQ(inactive.GetCount(), 0u) << "an inactive volume draws nothing";
    m_oVolume.m_bDebugDraw = m_oField.m_bDebugDraw = false;
}

TEST(DetectionVolumeSettings, RoundTrip)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCEntityCpntDetectionVolumeSettings>([](qCEntityCpntDetectionVolumeSettings& s) {
        s.m_oShape = qCExtentUnion::MakeSphere(2.5f);
        // Group and mask differ, so exchanging them while saving or loading would show.
        s.m_oFilter = qCPhysicFilter(-1, 5, 6);
    });
    ExpectByteIdenticalRoundTrips<qCEntityCpntDetectionVolumeForceFieldSettings>(
        [](qCEntityCpntDetectionVolumeForceFieldSettings& s) {
            s.m_oDetectionVolume.m_oMainId.SetNameString("Volume"_qs);
            s.m_v3CentreOffset = qCVec3(1, 2, 3);
            s.m_fRadius = 4.0f;
            s.m_fStrength = 0.5f;
        });
}
} // namespace
