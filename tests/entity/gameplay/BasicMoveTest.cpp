// The basic move and basic dynamic components, stepped through a test host over a world with a
// ground plane.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/BasicMove.h"
#include "entity/gameplay/GameplayPhysicsTestSupport.h"
#include "entity/gameplay/Hittable.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Checks how the move component lends its entity a constant velocity, and how the dynamic
// component turns forces, impulses, ground hits and contacts into speed. Make builds an entity
// from the settings passed to it; the test activates the components, feeds in impulses, contacts
// or hits, and lets Step advance the time. Results are read from the entity's position and the
// component's velocity, or from small recorders hooked up before activation. Numeric cases switch
// off influences they do not measure, so that an expected speed can be worked out by hand.
void ExpectMoveVec(const qCVec3& a, const qCVec3& b, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, tolerance);
    EXPECT_NEAR(a.m_fY, b.m_fY, tolerance);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, tolerance);
}

// Listen has to run before the component is activated: the first velocity, direction and speed are
// published during Activate, and the test reads them as entry 0 of the lists.
struct CMotionLog
{
    void OnVelocity(const qCEntityValueUnionArg& value) { m_vVelocity.push_back(value.GetValue().GetVec3()); }
    void OnDirection(const qCEntityValueUnionArg& value) { m_vDirection.push_back(value.GetValue().GetVec3()); }
    void OnSpeed(const qCEntityValueUnionArg& value) { m_vSpeed.push_back(value.GetValue().GetFloat()); }
    void Listen(qIEntityCpnt* cpnt)
    {
        cpnt->GetValueListeners(qCEntityMotionValues::kVelocityValueId)
            ->Append(qCEntityValueListener::FromMember<&CMotionLog::OnVelocity>(this));
        cpnt->GetValueListeners(qCEntityMotionValues::kDirectionValueId)
            ->Append(qCEntityValueListener::FromMember<&CMotionLog::OnDirection>(this));
        cpnt->GetValueListeners(qCEntityMotionValues::kSpeedValueId)
            ->Append(qCEntityValueListener::FromMember<&CMotionLog::OnSpeed>(this));
    }
    std::vector<qCVec3> m_vVelocity;
    std::vector<qCVec3> m_vDirection;
    std::vector<f32> m_vSpeed;
};

struct CMoveImpulses
{
    void On(const qCVec3& velocity, const qCVec3& origin) { m_vImpulses.emplace_back(velocity, origin); }
    std::vector<std::pair<qCVec3, qCVec3>> m_vImpulses;
};

class BasicMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oScene.SetPhysicWorld(&m_oWorld);
    }
    void TearDown() override { m_pEntity.reset(); }

    qCEntity* Make(std::initializer_list<qIEntityCpntSettings*> settings, const qCVec3& position = {})
    {
        // The old entity goes before the new one is constructed. Leaving this to the assignment
        // below would construct the new one first, with both alive in the same scene for a moment.
        m_pEntity.reset();
        m_vpSettings.Clear();
        for (qIEntityCpntSettings* s : settings)
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->OnCreated(); // the velocity holder moves it
        m_pEntity->SetPositionRaw(position, "");
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        return m_pEntity.get();
    }
    void Step(f32 dt = 0.1f, u32 count = 1)
    {
        for (u32 i = 0; i < count; ++i)
            m_oHost.RunPhase(EntityPhase_Step, dt);
    }
    // The index has to name a dynamic component, counted in the order of the settings given to
    // Make, since the cast does not check the type.
    qCEntityCpntBasicDynamic* Dynamic(u32 index = 0) const
    {
        return static_cast<qCEntityCpntBasicDynamic*>(m_pEntity->GetCpnts()[index]);
    }

    CTestEntityHost m_oHost;
    qCGameScene m_oScene;
    CGameplayWorld m_oWorld;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(BasicMoveTest, MoveGivesAConstantVelocityAlongTheForwardAxis)
{
    // Sine and cosine of 45 degrees. A quaternion holds half the angle, so (0, half, 0, half) in
    // x, y, z, w order turns by 90 degrees.
    const f32 half = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        f32 speed;
        qCQuaternion rotation;
        qCVec3 velocity;
        qCVec3 direction;
    };
    const Case cases[] = {
        {"forward", 2.0f, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}},
        // A quarter turn about Y: +Z goes to +X.
        {"turned", 3.0f, {0.0f, half, 0.0f, half}, {3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        // Standing still: the direction is the entity's forward axis.
        {"still", 0.0f, {0.0f, half, 0.0f, half}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntBasicMoveSettings settings;
        settings.m_oSpeedPicker.m_oDefault.SetFloat(c.speed);
        qCEntity* entity = Make({&settings});
        // Turned before the activation, because the velocity and direction published there are
        // taken from the rotation the entity has at that moment.
        entity->SetRotation(c.rotation);
        CMotionLog log;
        log.Listen(entity->GetCpnts()[0]);
        entity->GetCpnts()[0]->Activate();
        ASSERT_EQ(log.m_vVelocity.size(), 1u);
        ExpectMoveVec(log.m_vVelocity[0], c.velocity);
        ExpectMoveVec(log.m_vDirection[0], c.direction);
        EXPECT_NEAR(log.m_vSpeed[0], c.speed, 1e-5f);
        // The entity moves itself by the lent velocity.
        Step(0.5f);
        ExpectMoveVec(entity->GetPosition(), c.velocity * 0.5f);
        entity->GetCpnts()[0]->Deactivate();
        // Deactivating takes the lent velocity back; left in the list, it would go on moving the
        // entity.
        EXPECT_FALSE(entity->GetVelocityModifiers().HasAnyModifier());
    }
}

TEST_F(BasicMoveTest, AutoDeactivatingMoveSendsOneImpulseInstead)
{
    qCEntityCpntBasicMoveSettings settings;
    settings.m_oSpeedPicker.m_oDefault.SetFloat(4.0f);
    settings.m_bAutoDeactivate = true;
    qCEntity* entity = Make({&settings}, qCVec3(1.0f, 2.0f, 3.0f));
    CMoveImpulses impulses;
    entity->m_vImpulseListeners.Append(qCEntity::ImpulseListener::FromMember<&CMoveImpulses::On>(&impulses));
    entity->GetCpnts()[0]->Activate();
    ASSERT_EQ(impulses.m_vImpulses.size(), 1u);
    ExpectMoveVec(impulses.m_vImpulses[0].first, qCVec3(0.0f, 0.0f, 4.0f));
    ExpectMoveVec(impulses.m_vImpulses[0].second, qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(entity->GetVelocityModifiers().HasAnyModifier());
    // The impulse is only announced to listeners. This entity has no dynamic component to turn it
    // into speed, so the step leaves it in place.
    Step();
    ExpectMoveVec(entity->GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
}

TEST_F(BasicMoveTest, DynamicFallsOntoTheGroundAndStands)
{
    m_oWorld.m_bGround = true;
    qCEntityCpntBasicDynamicSettings settings;
    settings.m_oGroundFilter.m_uMask = CGameplayWorld::kGroundBit;
    qCEntity* entity = Make({&settings}, qCVec3(0.0f, 1.0f, 0.0f));
    qCEntityCpntBasicDynamic* dynamic = Dynamic();
    dynamic->Activate();
    EXPECT_FALSE(dynamic->IsGrounded());
    ASSERT_TRUE(dynamic->GetForces().HasModifier(&dynamic->GetGravityForce()));
    // -1000 / 100, with the air drag of the speed before the step (0).
    Step();
    EXPECT_NEAR(dynamic->GetVelocity().m_fY, -1.0f, 1e-5f);
    // A free fall of 1 at 10 per second squared takes about 0.45 s, so these 2 s leave ample time
    // to land and come to rest.
    Step(0.1f, 20);
    EXPECT_TRUE(dynamic->IsGrounded());
    EXPECT_NEAR(entity->GetPosition().m_fY, 0.0f, 1e-4f);
    // Gravity leaves the force list once the entity stands, so it does not build up downward speed
    // step after step.
    EXPECT_FALSE(dynamic->GetForces().HasModifier(&dynamic->GetGravityForce()));
    // Bounce 0: the vertical speed is gone and stays gone.
    Step(0.1f, 3);
    EXPECT_EQ(dynamic->GetVelocity().m_fY, 0.0f);
    EXPECT_NEAR(entity->GetPosition().m_fY, 0.0f, 1e-4f);
    dynamic->Deactivate();
}

TEST_F(BasicMoveTest, GroundHitsAndContactsBounce)
{
    m_oWorld.m_bGround = true;
    struct Case
    {
        const char* name;
        bool vertical;
        f32 bounce;
        f32 speedAfterHit; // vertical speed
    };
    // Falling at 10 onto the ground: the vertical ray reverses the vertical speed times the
    // bounce; the ray along the move reflects by the normal times the bounce.
    const Case cases[] = {
        {"vertical ray, no bounce", true, 0.0f, 0.0f},
        {"vertical ray, half", true, 0.5f, 5.0f},
        {"along the move, half", false, 0.5f, -5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntBasicDynamicSettings settings;
        settings.m_oGroundFilter.m_uMask = CGameplayWorld::kGroundBit;
        settings.m_bVerticalGroundRay = c.vertical;
        settings.m_fBounce = c.bounce;
        settings.m_fGravity = 0.0f;
        settings.m_fAirFriction = 0.0f;
        // In one step the entity would fall 10 x 0.1 = 1, from 0.5 to -0.5, so it has to hit the
        // ground on the way. The vertical ray turns the speed round to 10 x 0.5 = 5 upwards. The
        // ray along the move only takes bounce times the normal part off the speed: -10 + 0.5 x 10
        // = -5, slower but still downwards.
        qCEntity* entity = Make({&settings}, qCVec3(0.0f, 0.5f, 0.0f));
        Dynamic()->Activate();
        // The impulse is a velocity and is not divided by the mass: the entity falls at 10 from
        // here on.
        entity->NotifyImpulse(qCVec3(0.0f, -10.0f, 0.0f), qCVec3());
        Step();
        EXPECT_NEAR(Dynamic()->GetVelocity().m_fY, c.speedAfterHit, 1e-4f);
        EXPECT_NEAR(entity->GetPosition().m_fY, 0.0f, 1e-4f) << "snapped onto the ground";
        Dynamic()->Deactivate();
    }
    // A contact with bounce 1 reflects the motion into the normal; moving away, nothing changes.
    qCEntityCpntBasicDynamicSettings settings;
    settings.m_bGroundCollision = false;
    settings.m_fBounce = 1.0f;
    settings.m_fGravity = 0.0f;
    qCEntity* entity = Make({&settings});
    Dynamic()->Activate();
    entity->NotifyImpulse(qCVec3(2.0f, 0.0f, 0.0f), qCVec3());
    // With bounce 1 the contact removes the whole part of the velocity along the normal. For (2,
    // 0, 0) against (-1, 0, 0) that part is -2, and taking it away leaves 0 rather than a rebound
    // of -2.
    entity->NotifyContact(qCVec3(-1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(Dynamic()->GetVelocity(), qCVec3(0.0f, 0.0f, 0.0f));
    entity->NotifyContact(qCVec3(-1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(Dynamic()->GetVelocity(), qCVec3(0.0f, 0.0f, 0.0f));
    Dynamic()->Deactivate();
}

TEST_F(BasicMoveTest, DynamicSpeedStopsClampsAndDrags)
{
    struct Case
    {
        const char* name;
        qCVec3 impulse;
        f32 airFriction;
        f32 speed;
    };
    // In the first two cases only the default limits act: 0.005 is under the stop speed and
    // becomes 0, and 300 is cut to 100. In the third, drag takes 10 / 100 x 0.1 = 0.01 off the
    // speed of 10.
    const Case cases[] = {
        {"below the stop speed", {0.005f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"above the maximum", {300.0f, 0.0f, 0.0f}, 0.0f, 100.0f},
        // Drag -V |V| 0.1 = -10 on mass 100 for 0.1 s.
        {"air drag", {10.0f, 0.0f, 0.0f}, 0.1f, 9.99f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntBasicDynamicSettings settings;
        settings.m_fGravity = 0.0f;
        settings.m_fAirFriction = c.airFriction;
        settings.m_bGroundCollision = false;
        qCEntity* entity = Make({&settings});
        Dynamic()->Activate();
        entity->NotifyImpulse(c.impulse, qCVec3());
        Step();
        EXPECT_NEAR(Dynamic()->GetVelocity().GetNorm(), c.speed, 1e-4f);
        Dynamic()->Deactivate();
    }
}

TEST_F(BasicMoveTest, GroundFrictionNeverReversesTheVelocity)
{
    m_oWorld.m_bGround = true;
    qCEntityCpntBasicDynamicSettings settings;
    settings.m_oGroundFilter.m_uMask = CGameplayWorld::kGroundBit;
    // With the stop speed at 0, the final zero has to come from friction and not from the rule
    // that halts slow movement.
    settings.m_fStopSpeed = 0.0f;
    qCEntity* entity = Make({&settings});
    qCEntityCpntBasicDynamic* dynamic = Dynamic();
    dynamic->Activate();
    // Activation already looks for the ground: at height 0 the entity stands before a step has
    // run, so friction acts in the first one.
    ASSERT_TRUE(dynamic->IsGrounded());
    entity->NotifyImpulse(qCVec3(0.005f, 0.0f, 0.0f), qCVec3());
    Step();
    // min(0.005 / 0.1, 0.1) x mass 100, against the motion: the speed ends at 0, not beyond.
    ExpectMoveVec(dynamic->GetFrictionForce().m_v3Value, qCVec3(-5.0f, 0.0f, 0.0f), 1e-4f);
    // A deceleration of 0.1 would take 0.01 off in this step and leave -0.005. Limited to 0.05, it
    // takes off just the 0.005 there is.
    EXPECT_NEAR(dynamic->GetVelocity().m_fX, 0.0f, 1e-6f);
    dynamic->Deactivate();
}

TEST_F(BasicMoveTest, HitsEjectByForceRadiusAndDuration)
{
    struct Case
    {
        const char* name;
        f32 radius;
        f32 distance;
        f32 duration;
        f32 speed; // along -attack direction after the hit (impulses) or after 0.5 s (timed)
    };
    // Force 100 on mass 100: an impulse of 1 at full strength.
    const Case cases[] = {
        {"no radius", 0.0f, 1.0f, 0.0f, 1.0f},
        {"half way out", 2.0f, 1.0f, 0.0f, 0.5f},
        {"beyond the radius", 2.0f, 3.0f, 0.0f, 0.0f},
        {"reversed falloff", -2.0f, 1.0f, 0.0f, 0.5f},
        {"reversed near", -2.0f, 0.5f, 0.0f, 0.25f},
        // 100 / 100 per second, over five steps of 0.1 s.
        {"timed", 0.0f, 1.0f, 0.45f, 0.5f},
    };
    // The share of the force is 1 - distance / radius for a positive radius, here 1 - 1 / 2 = 0.5,
    // and 0 beyond it. A negative radius turns this round to distance / |radius|, so the push
    // grows with the distance: 0.5 / 2 = 0.25 near by, 1 / 2 = 0.5 further out. A radius of 0
    // means full strength at the distance tried.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntHittableSettings hittable;
        hittable.m_oName.SetNameString("hittable"_qs);
        qCEntityCpntBasicDynamicSettings settings;
        // The picker has to bear the name given to the hittable settings. That component comes
        // first in Make, which puts the dynamic one at index 1.
        settings.m_oHittablePicker.m_oMainId.SetNameString("hittable"_qs);
        settings.m_fGravity = 0.0f;
        settings.m_fAirFriction = 0.0f;
        settings.m_fStopSpeed = 0.0f;
        settings.m_bGroundCollision = false;
        qCEntity* entity = Make({&hittable, &settings});
        entity->GetCpnts()[0]->Activate();
        qCEntityCpntBasicDynamic* dynamic = Dynamic(1);
        dynamic->Activate();

        qCBasicDamage damage;
        damage.m_fEjectionForce = 100.0f;
        damage.m_fEjectionRadius = c.radius;
        damage.m_fEjectionDuration = c.duration;
        qSEntityHitEvent event;
        event.m_pDamage = &damage;
        event.m_v3AttackDirection = qCVec3(-1.0f, 0.0f, 0.0f);
        event.m_oAttackTransform = qCMatrix4::Identity;
        // The entity stands at the origin, so this translation sets the distance that the radius
        // is compared with. The push goes to +X, against the attack direction.
        event.m_oAttackTransform.SetTranslation(qCVec3(-c.distance, 0.0f, 0.0f));
        ASSERT_TRUE(SendEntityHit(*entity, event));
        if (c.duration > 0.0f)
        {
            EXPECT_EQ(dynamic->GetForces().GetTempCount(), 1);
            // The duration of 0.45 s runs out inside the fifth step, which still counts in full: 5
            // x 0.1 x 1 = 0.5. The two steps after it add nothing, so 0.5 is also the speed found
            // at the end.
            Step(0.1f, 5);
            Step(0.1f, 2);
            EXPECT_EQ(dynamic->GetForces().GetTempCount(), 0) << "the timed force ends";
        }
        EXPECT_NEAR(dynamic->GetVelocity().m_fX, c.speed, 1e-4f);
        dynamic->Deactivate();
    }
}

TEST_F(BasicMoveTest, ReactivationKeepsOneOfEachForce)
{
    qCEntityCpntBasicDynamicSettings settings;
    settings.m_bGroundCollision = false;
    Make({&settings});
    qCEntityCpntBasicDynamic* dynamic = Dynamic();
    // With the activation after the loop there are four in all. The count of 3 then shows that the
    // forces of earlier rounds have not piled up.
    for (int i = 0; i < 3; ++i)
    {
        dynamic->Activate();
        dynamic->Deactivate();
    }
    dynamic->Activate();
    EXPECT_EQ(dynamic->GetForces().GetModifiers().GetCount(), 3u);
    dynamic->Deactivate();
    EXPECT_EQ(dynamic->GetForces().GetModifiers().GetCount(), 0u);
}

TEST_F(BasicMoveTest, StoredForms)
{
    qCEntityCpntBasicDynamicSettings written;
    written.m_fBounce = 0.5f;
    written.m_fGroundRayHeight = 20.0f;
    written.m_oGroundFilter.m_uMask = 6;
    written.m_oForceScalePicker.m_oDefault.SetFloat(3.0f);
    const std::string text = SaveToText(written);
    qCEntityCpntBasicDynamicSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_fBounce, 0.5f);
    EXPECT_EQ(read.m_fGroundRayHeight, 20.0f);
    EXPECT_EQ(read.m_oGroundFilter.m_uMask, 6u);
    EXPECT_EQ(read.m_oForceScalePicker.m_oDefault.GetFloat(), 3.0f);
}
