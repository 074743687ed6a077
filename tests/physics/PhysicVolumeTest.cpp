/*
 * Checks a physics component that gives an entity a rigid body at a fixed local offset and moves
 * the entity along with it. The fixture lays a floor and fills one settings object; Spawn builds
 * an entity from those settings, and Run alternates world steps with the entities' last phase.
 * Mass, sleep and axis settings are therefore changed before Spawn, while the debug flag is read
 * at draw time. The last tests cover the debug shapes and the settings' saved versions.
 */
#include "physics/PhysicVolume.h"

#include "PhysicGameObjectsTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// An entity whose physic volume is a box of half size 0.5 one unit above it, over a floor whose
// top is y = 0.
class PhysicVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qSPhysicPlacement place;
        // Row 3 of the matrix holds the translation, so [3][1] is y: a centre at -0.5 plus the
        // half height 0.5 puts the top at 0.
        place.m_mTransform.m_af[3][1] = -0.5f;
        m_pFloor = m_oScene.World().CreateStaticBox(kPhysicFilterAll, {10, 0.5f, 10}, place);
        m_pFloor->SetActive(true);
        m_oSettings.m_oFilter = kPhysicFilterAll;
        m_oSettings.m_oShape = qCExtentUnion(qCVec3(0.5f, 0.5f, 0.5f));
        m_oSettings.m_mLocal.SetTranslation(qCVec3(0, 1, 0));
        m_oScene.World().SetGravity(qCVec3(0, -10, 0));
    }
    void TearDown() override
    {
        m_pEntity.reset();
        m_oScene.World().DestroyStaticBox(m_pFloor);
    }

    qCEntityCpntPhysicVolume* Spawn(const qCVec3& at)
    {
        // The new entity is built before the assignment frees the old one, so a test that spawns
        // twice resets m_pEntity first to keep two bodies from sharing the world.
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        // Passed by address: a later change to the debug flag in m_oSettings reaches the living
        // component, and m_oSettings has to outlive the entity.
        settings.Append(&m_oSettings);
        m_pEntity->Build(settings);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        auto* volume = static_cast<qCEntityCpntPhysicVolume*>(
            m_pEntity->FindCpnt(qCEntityCpntPhysicVolume::GetStaticMetaClass()));
        if (volume && !volume->IsActive())
            volume->Activate();
        return volume;
    }
    // Frames of 1/60 s: the world steps, then the entities' last phase.
    void Run(f32 seconds)
    {
        const f32 dt = 1.0f / 60.0f;
        // 0.5 s is about 30 steps. The world goes first, so the last phase gives the entity this
        // step's pose and not that of the frame before.
        for (f32 t = 0; t < seconds; t += dt)
        {
            m_oScene.World().Step(&dt);
            m_oHost.RunPhase(EntityPhase_Last, dt);
        }
    }

    CPhysicsScene m_oScene;
    CTestEntityHost m_oHost;
    qIStaticBox* m_pFloor = nullptr;
    qCEntityCpntPhysicVolumeSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(PhysicVolumeTest, TheEntityFollowsItsBodyOneLocalOffsetBelow)
{
    qCEntityCpntPhysicVolume* volume = Spawn({0, 3, 0});
    qIDynamicBody* body = volume->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->GetPosition().m_fY, 4.0f) << "placed one unit above the entity";
    EXPECT_EQ(body->GetUserData0(), static_cast<qIEntityCpnt*>(volume));
    Run(3.0f);
    EXPECT_NEAR(body->GetPosition().m_fY, 0.5f, 0.02f) << "resting on the floor";
    EXPECT_NEAR(m_pEntity->GetPosition().m_fY, -0.5f, 0.02f);
    // The offset 1 less the half size 0.5 gives 0.5 in y: the bounds are relative to the entity,
    // not to the body.
    EXPECT_EQ(volume->GetLocalBounds().m_v3Min, qCVec3(-0.5f, 0.5f, -0.5f));

    // An impulse sent to the entity pushes the body.
    m_pEntity->NotifyImpulse(qCVec3(5, 0, 0), body->GetPosition());
    EXPECT_NEAR(body->GetLinearVelocity().m_fX, 5.0f, 1e-3f);

    // Activated again, it restarts at the entity's pose without velocity.
    m_pEntity->SetPositionRaw(qCVec3(2, 3, 0), "");
    volume->Deactivate();
    EXPECT_EQ(volume->GetBody(), nullptr);
    volume->Activate();
    body = volume->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->GetPosition().m_fX, 2.0f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().m_fX, 0.0f);
}

TEST_F(PhysicVolumeTest, AsleepBodiesWaitAndLockedAxesDoNotTurn)
{
    m_oSettings.m_bStartAsleep = true;
    m_oSettings.m_abLockRotation[1] = true;
    qCEntityCpntPhysicVolume* volume = Spawn({0, 3, 0});
    Run(0.5f);
    EXPECT_FLOAT_EQ(volume->GetBody()->GetPosition().m_fY, 4.0f) << "asleep until something wakes it";
    const btRigidBody* rigid = btRigidBody::upcast(volume->GetBody()->GetCollisionObject());
    ASSERT_NE(rigid, nullptr);
    EXPECT_EQ(rigid->getAngularFactor(), btVector3(1, 0, 1));
    volume->GetBody()->Activate();
    Run(0.5f);
    // Half a second of fall covers about 0.5 * 10 * 0.25 = 1.25, from 4 to near 2.75, well past
    // the limit.
    EXPECT_LT(volume->GetBody()->GetPosition().m_fY, 3.5f);
}

TEST_F(PhysicVolumeTest, AHeavyVolumeFallsAndLandsAndASleeperTakesAnImpulse)
{
    m_oSettings.m_fMass = 2000.0f;
    qCEntityCpntPhysicVolume* volume = Spawn({0, 3, 0});
    ASSERT_NE(volume->GetBody(), nullptr);
    EXPECT_FLOAT_EQ(volume->GetBody()->GetInverseMass(), 1.0f / 2000.0f);
    Run(3.0f);
    EXPECT_NEAR(volume->GetBody()->GetPosition().m_fY, 0.5f, 0.02f) << "fell and rests on the floor";

    m_pEntity.reset();
    m_oSettings.m_fMass = 1.0f;
    m_oSettings.m_bStartAsleep = true;
    // The body's underside hangs 0.5 above the floor, so staying there for a second already
    // depends on its being asleep.
    volume = Spawn({0, 0, 0});
    Run(1.0f);
    m_pEntity->NotifyImpulse(qCVec3(4, 0, 0), volume->GetBody()->GetPosition());
    Run(0.5f);
    // At mass 1 the speed starts at 4, so half a second carries the body up to 2 less damping and
    // friction; a body still asleep would stay at 0.
    EXPECT_GT(volume->GetBody()->GetPosition().m_fX, 0.5f) << "the impulse woke the sleeping body";
}

std::string SaveAtMinor(qCEntityCpntPhysicVolumeSettings& settings, u16 minor)
{
    auto* meta = static_cast<qCMetaClass*>(qCEntityCpntPhysicVolumeSettings::GetStaticMetaClass());
    // The meta class is shared, so the current version has to be put back before returning, or
    // later saves would use the old layout too.
    meta->SetVersion(1, minor);
    const std::string text = SaveAsText(settings);
    meta->SetVersion(qCEntityCpntPhysicVolumeSettings::kVersionMajor, qCEntityCpntPhysicVolumeSettings::kVersionMinor);
    return text;
}

namespace
{
// What the volume draws: each shape call with its sizes, where and in which colour.
class CVolumeShapeRecorder : public qCImRenderer
{
public:
    // The two sizes depend on the kind: full x and y extent for a box, radius and height for a
    // capsule or cylinder, radius and 0 for a sphere.
    struct SShape
    {
        std::string m_sKind;
        f32 m_fA, m_fB;
        qCVec3 m_v3At;
        f32 m_fAlpha;
        u32 m_uSegments;
    };
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4& m, const qSImDrawParams& p) override
    {
        m_vShapes.push_back({"box", max.m_fX - min.m_fX, max.m_fY - min.m_fY, m.GetTranslation(), p.m_oColor.m_fA, 0});
    }
    void DrawCapsule(f32 radius, f32 height, const qSImDrawParams& p) override
    {
        m_vShapes.push_back({"capsule", radius, height, p.m_m4Transform.GetTranslation(), p.m_oColor.m_fA, 0});
    }
    void DrawCylinder(const qSImCylinder& c, const qSImDrawParams& p) override
    {
        m_vShapes.push_back(
            {"cylinder", c.m_fRadius, c.m_fTop - c.m_fBottom, p.m_m4Transform.GetTranslation(), p.m_oColor.m_fA, c.m_uSegments});
    }
    void DrawSphere(const qSImSphere& s, const qSImDrawParams& p) override
    {
        m_vShapes.push_back({"sphere", s.m_fRadius, 0.0f, s.m_v3Centre, p.m_oColor.m_fA, 0});
    }
    std::vector<SShape> m_vShapes;
};
} // namespace

// Under the "Physic" switch or the settings' debug flag the body draws as its own shape at the
// body, a quarter opaque; otherwise nothing.
TEST_F(PhysicVolumeTest, TheBodyDrawsAsItsShapeUnderTheSwitchOrTheDebugFlag)
{
    qCDebugDrawFlagsMgr flags;
    // The expected sizes are those drawn, not those stored: a box's half sizes 0.5 and 0.25 double
    // to 1 and 0.5, a cylinder's 0.75 is a half height and becomes 1.5, while a capsule's 1.0 goes
    // through unchanged.
    const struct
    {
        qCExtentUnion m_oShape;
        const char* m_pKind;
        f32 m_fA, m_fB;
        u32 m_uSegments;
    } shapes[] = {
        {qCExtentUnion(qCVec3(0.5f, 0.25f, 0.5f)), "box", 1.0f, 0.5f, 0},
        {qCExtentUnion::MakeSphere(0.75f), "sphere", 0.75f, 0.0f, 0},
        {qCExtentUnion::MakeCapsule(0.25f, 1.0f), "capsule", 0.25f, 1.0f, 0},
        {qCExtentUnion::MakeCylinder(0.5f, 0.75f), "cylinder", 0.5f, 1.5f, 16},
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.m_pKind);
        m_oSettings.m_oShape = shape.m_oShape;
        qCEntityCpntPhysicVolume* volume = Spawn({0, 5, 0});
        ASSERT_NE(volume, nullptr);
        {
            CVolumeShapeRecorder off;
            volume->DebugDraw(&off, nullptr);
            EXPECT_TRUE(off.m_vShapes.empty()) << "neither the switch nor the flag";
        }
        for (int way = 0; way < 2; ++way)
        {
            // Way 0 turns the switch on with the flag off, way 1 the reverse, so either is shown
            // to be enough alone.
            CDebugDrawFlagScope physic(qIPhysicSceneContext::kTypeId, way == 0);
            m_oSettings.m_bDebugDraw = way == 1;
            CVolumeShapeRecorder recorder;
            volume->DebugDraw(&recorder, nullptr);
            ASSERT_EQ(recorder.m_vShapes.size(), 1u) << way;
            const auto& drawn = recorder.m_vShapes[0];
            EXPECT_EQ(drawn.m_sKind, shape.m_pKind);
            EXPECT_NEAR(drawn.m_fA, shape.m_fA, 1e-4f);
            EXPECT_NEAR(drawn.m_fB, shape.m_fB, 1e-4f);
            // The entity's y = 5 plus the offset 1; the world is not stepped here, so the body has
            // not fallen.
            EXPECT_NEAR((drawn.m_v3At - qCVec3(0, 6, 0)).GetNorm(), 0.0f, 1e-4f) << "at the body";
            EXPECT_FLOAT_EQ(drawn.m_fAlpha, 0.25f);
            EXPECT_EQ(drawn.m_uSegments, shape.m_uSegments);
        }
        // The settings object is reused, and the next shape's first draw expects the flag to be
        // off.
        m_oSettings.m_bDebugDraw = false;
        m_pEntity.reset();
    }
}

TEST(PhysicVolumeSettings, RoundTripsAndReadsOlderVersions)
{
    EnsureMetaStarted();
    // The values differ from the defaults checked below, so a field lost in saving shows up, and
    // the fractions are exact in binary.
    const auto fill = [](qCEntityCpntPhysicVolumeSettings& s) {
        s.m_fMass = 3.0f;
        s.m_fFriction = 0.25f;
        s.m_fRestitution = 0.75f;
        s.m_fLinearDamping = 0.125f;
        s.m_fAngularDamping = 0.375f;
        s.m_bStartAsleep = true;
        s.m_oFilter = qCPhysicFilter(-1, 2, 6);
        s.m_oShape = qCExtentUnion::MakeCylinder(0.5f, 1.0f);
        s.m_mLocal.SetTranslation(qCVec3(1, 2, 3));
        s.m_abLockRotation[2] = true;
    };
    ExpectByteIdenticalRoundTrips<qCEntityCpntPhysicVolumeSettings>(fill);

    qCEntityCpntPhysicVolumeSettings source;
    fill(source);
    // Version 0: mass, filter and shape only; the rest keeps its defaults.
    const std::string v0 = SaveAtMinor(source, 0);
    qCEntityCpntPhysicVolumeSettings old;
    ASSERT_TRUE(LoadFromText(old, v0)) << v0;
    EXPECT_EQ(old.m_fMass, 3.0f);
    EXPECT_EQ(old.m_fFriction, 0.5f);
    EXPECT_EQ(old.m_fRestitution, 0.0f);
    EXPECT_EQ(old.m_fLinearDamping, 0.0f);
    EXPECT_EQ(old.m_fAngularDamping, 0.5f);
    EXPECT_FALSE(old.m_bStartAsleep);
    EXPECT_EQ(old.m_oShape.m_uKind, u32(qEExtentKind_Cylinder));
    EXPECT_EQ(old.m_mLocal, qCMatrix4::Identity);
    // Version 3: an old node locator whose offset becomes the local matrix.
    const std::string v3 = SaveAtMinor(source, 3);
    // Finding the locator's class name shows that the save took the old layout, so the load below
    // does go through the conversion.
    EXPECT_NE(v3.find("qCEntity3dNodeCpntLocatorSettings"), std::string::npos) << v3;
    qCEntityCpntPhysicVolumeSettings three;
    ASSERT_TRUE(LoadFromText(three, v3)) << v3;
    EXPECT_TRUE(three.m_abLockRotation[2]);
    EXPECT_TRUE(three.m_bStartAsleep);
}
} // namespace
