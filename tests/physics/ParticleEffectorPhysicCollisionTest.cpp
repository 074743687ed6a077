/*
 * Checks how the effector changes the velocity of particles that meet physics geometry, one
 * particle and one 1/60 s update at a time. The fixture binds the settings to the effector once;
 * tests then edit those settings, fill the tank and call Update with a context that supplies scene
 * and tank. A last test covers the binding and the saved form, including data from an older
 * version.
 */
#include "effects/ParticleEffectorPhysicCollision.h"

#include "PhysicGameObjectsTestSupport.h"
#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "effects/PartHolder3dObject.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

namespace
{
// A floor whose top is y = 0 under a tank of particles.
class ParticleEffectorPhysicCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qSPhysicPlacement place;
        // Row 3 of the matrix holds the translation. The box has half height 0.5, so a centre at y
        // = -0.5 puts its top at 0.
        place.m_mTransform.m_af[3][1] = -0.5f;
        m_oScene.World().CreateStaticBox(kPhysicFilterAll, {10, 0.5f, 10}, place)->SetActive(true);
        m_oSettings.m_oColliderFilter = kPhysicFilterAll;
        // Bound once only. Bounce ratio, damping and filter are changed afterwards through the
        // settings object, so the effector must see those values at each update.
        m_oEffector.SetSettings(&m_oSettings);
        m_oContext.m_pScene = &m_oScene.m_oScene;
        m_oContext.m_pTank = &m_oTank;
    }
    void TearDown() override { m_oScene.World().DestroyRemainingObjects(); }

    // Runs a single update on a tank holding just this particle and returns the new velocity. The
    // reference into the tank stays valid because nothing is appended after it is taken.
    qCVec3 Bounce(const qCVec3& position, const qCVec3& velocity)
    {
        m_oTank.m_vParticles.Clear();
        qSParticle& particle = *m_oTank.m_vParticles.AppendDefault();
        particle.m_v3Position = position;
        particle.m_v3Velocity = velocity;
        m_oEffector.Update(m_oContext, m_oTime);
        EXPECT_EQ(particle.m_v3Position, position) << "positions are never touched";
        return particle.m_v3Velocity;
    }

    CPhysicsScene m_oScene;
    qC3dParticleEffectorPhysicCollisionSettings m_oSettings;
    qC3dParticleEffectorPhysicCollision m_oEffector;
    qCParticleTank m_oTank;
    qSParticleUpdateContext m_oContext;
    qSTime m_oTime{1.0f / 60.0f};
};

// The part of the velocity along the normal is reversed and scaled by the bounce ratio, the
// sliding part is kept, and the whole is scaled by 1 - damping, not below zero. With (3, -2),
// bounce 0.5 and damping 0.5 that is (3, 1) x 0.5 = (1.5, 0.5). The reach fits the step's travel
// plus the default radius of 0.1: at height 0.3 a speed of 15 reaches 0.25 + 0.1 = 0.35 and hits,
// while 6 reaches only 0.2.
TEST_F(ParticleEffectorPhysicCollisionTest, ReflectsHittingVelocitiesWithRestitutionAndDamping)
{
    struct
    {
        qCVec3 position, velocity;
        f32 bounce, damping;
        qCVec3 expected;
    } const cases[] = {
        {{0, 0.05f, 0}, {0, -2, 0}, 0.5f, 0.0f, {0, 1, 0}},        // head-on: half the speed back
        {{0, 0.05f, 0}, {3, -2, 0}, 0.5f, 0.0f, {3, 1, 0}},        // the sliding part stays
        {{0, 0.05f, 0}, {3, -2, 0}, 0.0f, 0.0f, {3, 0, 0}},        // no restitution: slides
        {{0, 0.05f, 0}, {3, -2, 0}, 1.0f, 0.0f, {3, 2, 0}},        // full restitution
        {{0, 0.05f, 0}, {3, -2, 0}, 0.5f, 0.5f, {1.5f, 0.5f, 0}},  // half of everything lost
        {{0, 0.05f, 0}, {3, -2, 0}, 0.5f, 1.5f, {0, 0, 0}},        // damping past 1 stops it
        {{0, 0.3f, 0}, {0, -15, 0}, 0.5f, 0.0f, {0, 7.5f, 0}},     // reached within this step
        {{0, 0.3f, 0}, {0, -6, 0}, 0.5f, 0.0f, {0, -6, 0}},        // not yet
        {{0, 5, 0}, {0, -2, 0}, 0.5f, 0.0f, {0, -2, 0}},           // far above
        {{0, 0.05f, 0}, {0.001f, 0, 0}, 0.5f, 0.5f, {0.0005f, 0, 0}}, // resting: looks straight down
        {{0, 0.2f, 0}, {0.001f, 0, 0}, 0.5f, 0.5f, {0.001f, 0, 0}},   // nothing within the radius
    };
    // The library's box normals are good to a few 1e-5.
    const f32 tolerance = 3e-4f;
    // The tolerance still separates the two slow cases: damped 0.0005 and untouched 0.001 lie 5e-4
    // apart, more than the 3e-4 allowed.
    for (const auto& c : cases)
    {
        m_oSettings.m_fBounceRatio = c.bounce;
        m_oSettings.m_fBounceDampingRatio = c.damping;
        const qCVec3 v = Bounce(c.position, c.velocity);
        EXPECT_NEAR(v.m_fX, c.expected.m_fX, tolerance) << c.position.m_fY << " " << c.velocity.m_fX << " " << c.velocity.m_fY;
        EXPECT_NEAR(v.m_fY, c.expected.m_fY, tolerance) << c.position.m_fY << " " << c.velocity.m_fX << " " << c.velocity.m_fY;
        EXPECT_NEAR(v.m_fZ, c.expected.m_fZ, tolerance);
    }
}

TEST_F(ParticleEffectorPhysicCollisionTest, TheDefaultFilterPassesThroughEverythingAndAnEmptyTankIsFine)
{
    m_oSettings.m_oColliderFilter = qC3dParticleEffectorPhysicCollisionSettings().m_oColliderFilter;
    EXPECT_EQ(Bounce({0, 0.05f, 0}, {0, -2, 0}), qCVec3(0, -2, 0));
    // An update on an empty tank has no result to compare; it only has to return.
    m_oTank.m_vParticles.Clear();
    m_oEffector.Update(m_oContext, m_oTime);
    m_oContext.m_pScene = nullptr;
    // The filter accepts everything again, so the absent scene is the only reason left for a miss.
    m_oSettings.m_oColliderFilter = kPhysicFilterAll;
    EXPECT_EQ(Bounce({0, 0.05f, 0}, {0, -2, 0}), qCVec3(0, -2, 0)) << "no scene, no world: nothing to hit";
}

TEST(ParticleEffectorPhysicCollisionSettings, BindsRoundTripsAndReadsVersionZero)
{
    EnsureMetaStarted();
    qC3dParticleEffectorPhysicCollisionSettings settings;
    EXPECT_EQ(settings.GetRuntimeMetaClass(), qC3dParticleEffectorPhysicCollision::GetStaticMetaClass());
    EXPECT_STREQ(qC3dParticleEffectorPhysicCollisionSettings::GetStaticMetaClass()->GetLabel().CStr(), "Physic Collision");
    // Made and copied through its meta class as every effector kind is.
    EXPECT_TRUE(static_cast<const qCMetaClass*>(qC3dParticleEffectorPhysicCollision::GetStaticMetaClass())->CanCopy());
    // Must be cleared before binding, because the flag is copied at that moment.
    settings.m_bActive = false;
    qC3dParticleEffectorPhysicCollision runtime;
    runtime.SetSettings(&settings);
    EXPECT_FALSE(runtime.m_bEnabled) << "binding copies the active flag";

    // No field keeps its default, so one that is skipped shows up. The values are exact in binary
    // and print briefly, which the text edit below depends on, and bit 60 needs a full 64-bit
    // mask.
    const auto fill = [](qC3dParticleEffectorPhysicCollisionSettings& s) {
        s.m_bActive = false;
        s.m_fBounceRatio = 0.25f;
        s.m_fBounceDampingRatio = 0.125f;
        s.m_fRayCastRadius = 0.75f;
        s.m_oColliderFilter = qCPhysicFilter(-1, 6, u64(1) << 60);
    };
    ExpectByteIdenticalRoundTrips<qC3dParticleEffectorPhysicCollisionSettings>(fill);

    qC3dParticleEffectorPhysicCollisionSettings source;
    fill(source);
    std::string text = SaveAsText(source);
    ASSERT_TRUE(SetRecordedVersion(text, "qC3dParticleEffectorPhysicCollisionSettings", "1.0")) << text;
    // Turns current text into version 1.0 text by dropping damping and radius, which that version
    // lacks. The literals repeat the values set in fill and must change with them.
    ASSERT_TRUE(ReplaceOnce(text, "f|(null)=0.125\nf|(null)=0.75\n", "")) << text;
    qC3dParticleEffectorPhysicCollisionSettings old;
    ASSERT_TRUE(LoadFromText(old, text)) << text;
    EXPECT_FALSE(old.m_bActive);
    EXPECT_EQ(old.m_fBounceRatio, 0.25f);
    EXPECT_EQ(old.m_fBounceDampingRatio, 0.0f);
    EXPECT_EQ(old.m_fRayCastRadius, 0.1f);
    // The filter follows the removed lines, so reading it correctly shows that the loader skipped
    // both fields and stayed in step.
    EXPECT_EQ(old.m_oColliderFilter.m_uGroup, 6u);
}
} // namespace
