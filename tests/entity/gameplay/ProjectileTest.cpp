// Projectiles in flight over a world with a ground plane and sphere-shaped entities, and the
// projectile attack launching them in a running scene.
#include "../SpawnerSceneTestSupport.h"

#include "../EntityLogicTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/GameplayPhysicsTestSupport.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/Projectile.h"
#include "meta/MetaClass.h"
#include "meta/MetaItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Notes where each hit landed and how much damage came with it. Only the amount is copied, so the
// damage object need not outlive the event. An amount of -1 marks a hit that carried no damage.
struct CProjectileHits
{
    void On(const qSEntityHitEvent& event)
    {
        m_vPositions.push_back(event.m_v3Position);
        m_vAmounts.push_back(event.m_pDamage ? event.m_pDamage->m_fAmount : -1.0f);
    }
    std::vector<qCVec3> m_vPositions;
    std::vector<f32> m_vAmounts;
};

class ProjectileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        CJournalCpnt::s_sJournal.clear();
        m_oScene.SetPhysicWorld(&m_oWorld);
        // Without gravity and damping the velocity stays as given, so the tests can work out
        // positions by hand. A test that needs either one sets it before calling Make.
        m_oSettings.m_fGravity = 0.0f;
        m_oSettings.m_fDamping = 0.0f;
        // Separate bits keep the two queries apart: spheres answer only the entity filter, and the
        // plane only the ground filter.
        m_oSettings.m_oChekColliderFilter.m_uMask = CGameplayWorld::kEntityBit;
        m_oSettings.m_oGroundColliderFilter.m_uMask = CGameplayWorld::kGroundBit;
        m_oSettings.m_oActivateOnHitCpnt.m_oMainId.SetNameString("hit"_qs);
        m_oSettings.m_oActivateOnHitGroundCpnt.m_oMainId.SetNameString("ground"_qs);
        m_oDamage.m_oName.SetNameString("damage"_qs);
        m_oDamage.m_oAmountValuePicker.m_oDefault.SetFloat(10.0f);
        // Switching itself off again makes each activation leave a complete pair in the journal,
        // such as "hit+ hit- ", and leaves the component ready for the next hit.
        m_oHit.m_bAutoDeactivate = true;
        m_oGround.m_bAutoDeactivate = true;
    }
    void TearDown() override
    {
        // The entities end before the settings, scene and physics world they were built with.
        m_pProjectileEntity.reset();
        m_pTarget.reset();
    }

    // The projectile entity at position, flying with velocity.
    qCEntityCpntProjectile* Make(const qCVec3& position, const qCVec3& velocity)
    {
        // The projectile settings come first because the component is fetched by index 0 below.
        // Calling Make again replaces the previous projectile entity.
        m_vpSettings.Clear();
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oSettings, &m_oDamage, &m_oHit, &m_oGround})
            m_vpSettings.Append(s);
        m_pProjectileEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pProjectileEntity->SetSceneHost(&m_oHost);
        m_pProjectileEntity->OnCreated(); // the velocity holder moves it
        m_pProjectileEntity->SetPositionRaw(position, "");
        m_pProjectileEntity->Build(m_vpSettings);
        m_pProjectileEntity->EnterScene();
        auto* projectile = static_cast<qCEntityCpntProjectile*>(m_pProjectileEntity->GetCpnts()[0]);
        projectile->Activate();
        // The start velocity arrives as an impulse. Impulses add to the current velocity, which is
        // zero on a new projectile, so it flies at exactly this velocity.
        m_pProjectileEntity->NotifyImpulse(velocity, position);
        return projectile;
    }
    // A hittable entity, a sphere of radius 1 around centre in the world.
    void MakeTarget(const qCVec3& centre)
    {
        m_vpTargetSettings.Clear();
        m_vpTargetSettings.Append(&m_oHittable);
        m_pTarget = std::make_unique<qCEntity>(&m_oScene);
        m_pTarget->SetSceneHost(&m_oHost);
        m_pTarget->Build(m_vpTargetSettings);
        m_pTarget->EnterScene();
        auto* hittable = static_cast<qCEntityCpntHittable*>(m_pTarget->GetCpnts()[0]);
        hittable->Activate();
        hittable->m_oHitListeners.ConnectMember<&CProjectileHits::On>(&m_oHits);
        // The user data, with its meta class, leads from the physics object a ray hits back to the
        // hittable component. Without it a hit on the sphere could not be tied to this entity.
        m_oTargetObject.SetUserData(hittable, qCEntityCpntHittable::s_pMetaClass);
        // The list is replaced and not extended, so the world holds one target at a time. Tests
        // move that target by changing the sphere's centre, not the entity.
        m_oWorld.m_vSpheres = {{&m_oTargetObject, centre, 1.0f}};
    }
    // Each pass runs the step phase once with dt, so the default is one step of 0.1 s.
    void Step(f32 dt = 0.1f, u32 count = 1)
    {
        for (u32 i = 0; i < count; ++i)
            m_oHost.RunPhase(EntityPhase_Step, dt);
    }

    CTestEntityHost m_oHost;
    qCGameScene m_oScene;
    CGameplayWorld m_oWorld;
    qCEntityCpntProjectileSettings m_oSettings;
    qCEntityCpntBasicDamageSettings m_oDamage;
    CJournalCpntSettings m_oHit{"hit"};
    CJournalCpntSettings m_oGround{"ground"};
    qCEntityCpntHittableSettings m_oHittable;
    qCFakePhysicObject m_oTargetObject;
    CProjectileHits m_oHits;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    qCTVector<qIEntityCpntSettings*> m_vpTargetSettings;
    std::unique_ptr<qCEntity> m_pProjectileEntity;
    std::unique_ptr<qCEntity> m_pTarget;
};
} // namespace

TEST_F(ProjectileTest, FlightIntegratesGravityAndDampingAndTurnsAlongTheVelocity)
{
    struct Case
    {
        const char* name;
        f32 damping;
        f32 gravity;
        u32 steps;
        qCVec3 velocity;
    };
    // Gravity takes 9.8 * 0.1 from y in each of 10 steps, giving -9.8, and leaves z at 10. Damping
    // of 1 takes a tenth of the speed in one step of 0.1 s: 10 * (1 - 0.1) = 9.
    const Case cases[] = {
        {"gravity alone, 1 s", 0.0f, 9.8f, 10, {0.0f, -9.8f, 10.0f}},
        {"damping alone, one step", 1.0f, 0.0f, 1, {0.0f, 0.0f, 9.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oSettings.m_fDamping = c.damping;
        m_oSettings.m_fGravity = c.gravity;
        qCEntityCpntProjectile* projectile = Make(qCVec3(0.0f, 100.0f, 0.0f), qCVec3(0.0f, 0.0f, 10.0f));
        Step(0.1f, c.steps);
        EXPECT_NEAR(projectile->GetVelocity().m_fY, c.velocity.m_fY, 1e-3f);
        EXPECT_NEAR(projectile->GetVelocity().m_fZ, c.velocity.m_fZ, 1e-3f);
        // The local z axis follows the velocity.
        const qCVec3 forward = m_pProjectileEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        const qCVec3 along = projectile->GetVelocity() * (1.0f / projectile->GetVelocity().GetNorm());
        // The dot product of two unit vectors is 1 only when they point the same way, so this
        // checks the whole direction at once.
        EXPECT_NEAR(forward.Dot(along), 1.0f, 1e-4f);
    }
    // About no velocity: the rotation stays.
    m_oSettings.m_fGravity = 0.0f;
    qCEntityCpntProjectile* still = Make(qCVec3(), qCVec3(0.001f, 0.0f, 0.0f));
    // This is a half turn about Y. Had the projectile turned to its tiny +X velocity, it would
    // have become a quarter turn with a y part near 0.71, so the exact 1 below shows that the
    // rotation was left alone.
    const qCQuaternion turned(0.0f, 1.0f, 0.0f, 0.0f);
    m_pProjectileEntity->SetRotation(turned);
    Step();
    EXPECT_EQ(m_pProjectileEntity->GetRotation().m_fY, 1.0f);
    still->Deactivate();
}

TEST_F(ProjectileTest, LifeTimeEndsTheFlightUnlessUnlimited)
{
    struct Case
    {
        f32 maxLife;
        bool activeAfterOneSecond;
    };
    // Ten steps make one second. A life of 0.35 s has run out by the fourth step, while 0 means no
    // limit.
    for (const Case& c : {Case{0.35f, false}, Case{0.0f, true}})
    {
        SCOPED_TRACE(c.maxLife);
        m_oSettings.m_fMaxLifeTime = c.maxLife;
        qCEntityCpntProjectile* projectile = Make(qCVec3(), qCVec3(1.0f, 0.0f, 0.0f));
        Step(0.1f, 10);
        EXPECT_EQ(projectile->IsActive(), c.activeAfterOneSecond);
        // The end of the flight also takes the velocity modifier off the entity; if it stayed, the
        // entity would keep moving after the projectile was inactive.
        EXPECT_EQ(m_pProjectileEntity->GetVelocityModifiers().HasAnyModifier(), c.activeAfterOneSecond);
    }
}

TEST_F(ProjectileTest, GroundHitsStickForTheStuckDuration)
{
    m_oWorld.m_bGround = true;
    struct Case
    {
        f32 duration;
        u32 activeSteps; // steps still active after the hit
    };
    // After the hit, 0.25 s lasts through two more steps (0.1 and 0.2) and ends on the third at
    // 0.3. With 0 the projectile is already inactive at the end of the step that hit.
    for (const Case& c : {Case{0.25f, 2}, Case{0.0f, 0}})
    {
        SCOPED_TRACE(c.duration);
        CJournalCpnt::s_sJournal.clear();
        m_oSettings.m_fStuckInGroundDuration = c.duration;
        // One step covers 20 * 0.1 = 2 units, from y = 1 to y = -1. The move crosses the plane at
        // 0, and the entity is put back on it.
        qCEntityCpntProjectile* projectile = Make(qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, -20.0f, 0.0f));
        Step();
        EXPECT_TRUE(projectile->IsStuck());
        EXPECT_NEAR(m_pProjectileEntity->GetPosition().m_fY, 0.0f, 1e-4f);
        // The ground component runs once for the hit, even when the projectile then stays stuck
        // for several steps.
        EXPECT_EQ(CJournalCpnt::s_sJournal, "ground+ ground- ");
        EXPECT_EQ(projectile->IsActive(), c.activeSteps > 0);
        for (u32 i = 0; i < c.activeSteps; ++i)
        {
            EXPECT_TRUE(projectile->IsActive());
            Step();
            EXPECT_EQ(projectile->GetVelocity().GetNorm(), 0.0f);
        }
        Step();
        EXPECT_FALSE(projectile->IsActive());
    }
}

TEST_F(ProjectileTest, GroundRayRunsBackOverTheMoveAndLaterListenersSeeTheStop)
{
    m_oWorld.m_bGround = true;
    m_oWorld.m_fGroundY = 0.5f;
    qCEntityCpntProjectile* projectile = Make(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
    struct Later
    {
        // The next position is passed by reference, so a listener called earlier can change it.
        // The start value of -1 on each axis would show that this listener had not been called.
        void On(const qCVec3&, qCVec3& next) { m_v3Seen = next; }
        qCVec3 m_v3Seen{-1.0f, -1.0f, -1.0f};
    } later;
    // Connected after the projectile's own listener, so it receives the position the projectile
    // has already corrected.
    m_pProjectileEntity->m_oMovedListeners.ConnectMember<&Later::On>(&later);
    // The move comes from a plain SetPosition with zero velocity and no step, which shows that the
    // collision check follows the entity's moves and not the flight itself. Going from y = 0 to 1
    // crosses the plane at 0.5.
    m_pProjectileEntity->SetPosition(qCVec3(0.0f, 1.0f, 0.0f), "");
    // From the end pushed back by 0.1 to the start pushed forward by -0.1, along the local z axis.
    ASSERT_FALSE(m_oWorld.m_vRays.empty());
    EXPECT_EQ(m_oWorld.m_vRays.back().first, qCVec3(0.0f, 1.0f, 0.1f));
    EXPECT_EQ(m_oWorld.m_vRays.back().second, qCVec3(0.0f, 0.0f, -0.1f));
    EXPECT_TRUE(projectile->IsStuck());
    EXPECT_EQ(m_pProjectileEntity->GetPosition(), qCVec3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(later.m_v3Seen, qCVec3(0.0f, 0.5f, 0.0f));
    // The listener is a local object and the entity outlives it, so it has to be disconnected
    // before the test ends.
    m_pProjectileEntity->m_oMovedListeners.RemoveMember<&Later::On>(&later);

    // Impulses add up, component by component.
    m_pProjectileEntity->NotifyImpulse(qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
    m_pProjectileEntity->NotifyImpulse(qCVec3(0.0f, 2.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(projectile->GetVelocity(), qCVec3(1.0f, 2.0f, 0.0f));
    projectile->Deactivate();
}

TEST_F(ProjectileTest, EntityHitsDealDamageOnEveryMoveButSpareTheIgnoredEntity)
{
    // Names the damage component of the projectile's own entity, whose amount is 10, as the source
    // of the damage.
    m_oSettings.m_oDamageSettingsCpnt.m_oMainId.SetNameString("damage"_qs);
    MakeTarget(qCVec3(0.0f, 0.0f, 5.0f));
    // At speed 100 a step covers 10 units, from z = 0 to 10. The sphere at 5 with radius 1 is met
    // at its near side, z = 4.
    qCEntityCpntProjectile* projectile = Make(qCVec3(), qCVec3(0.0f, 0.0f, 100.0f));
    Step();
    ASSERT_EQ(m_oHits.m_vPositions.size(), 1u);
    EXPECT_NEAR(m_oHits.m_vPositions[0].m_fZ, 4.0f, 1e-3f);
    EXPECT_EQ(m_oHits.m_vAmounts[0], 10.0f);
    // Placed at the hit point; the flight goes on.
    EXPECT_NEAR(m_pProjectileEntity->GetPosition().m_fZ, 4.0f, 1e-3f);
    // Unlike a ground hit, an entity hit shortens this move but leaves the velocity whole.
    EXPECT_EQ(projectile->GetVelocity().m_fZ, 100.0f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "hit+ hit- ");

    // The same entity again on the next move.
    m_oWorld.m_vSpheres[0].m_v3Center = qCVec3(0.0f, 0.0f, 8.0f);
    Step();
    EXPECT_EQ(m_oHits.m_vPositions.size(), 2u);

    // The launcher's own entity is passed through.
    projectile->SetIgnoredEntity(m_pTarget.get());
    m_oWorld.m_vSpheres[0].m_v3Center = qCVec3(0.0f, 0.0f, 12.0f);
    // The sphere again lies in the path, so without the ignored entity the move would stop at its
    // near side. The full 10 units and the unchanged hit count show that it was neither hit nor an
    // obstacle.
    const f32 before = m_pProjectileEntity->GetPosition().m_fZ;
    Step();
    EXPECT_EQ(m_oHits.m_vPositions.size(), 2u);
    EXPECT_NEAR(m_pProjectileEntity->GetPosition().m_fZ, before + 10.0f, 1e-3f);
}

TEST_F(ProjectileTest, GivenDamageIsDeliveredAndClonedWithTheComponent)
{
    MakeTarget(qCVec3(0.0f, 0.0f, 5.0f));
    qCEntityCpntProjectile* projectile = Make(qCVec3(), qCVec3(0.0f, 0.0f, 100.0f));
    // The amount of 7 differs from the 10 of the damage component, so the delivered value shows
    // which source was used. The test hands the object over and does not delete it.
    auto* damage = new qCBasicDamage;
    damage->m_fAmount = 7.0f;
    projectile->SetGivenDamage(damage);
    {
        // The copy has a damage object of its own and ends with this block. The hit after it then
        // shows that the original's damage survived the end of the copy.
        const qCEntityCpntProjectile copy(*projectile);
        ASSERT_NE(copy.GetGivenDamage(), nullptr);
        EXPECT_NE(copy.GetGivenDamage(), projectile->GetGivenDamage());
        EXPECT_EQ(copy.GetGivenDamage()->m_fAmount, 7.0f);
    }
    Step();
    ASSERT_EQ(m_oHits.m_vAmounts.size(), 1u);
    EXPECT_EQ(m_oHits.m_vAmounts[0], 7.0f);
}

TEST_F(ProjectileTest, StoredForms)
{
    m_oSettings.m_fMaxLifeTime = 5.0f;
    m_oSettings.m_oCollisionForwardOffset.m_oDefault.SetFloat(-0.5f);
    qCEntityCpntProjectileSettings read;
    ASSERT_TRUE(LoadFromText(SaveToText(m_oSettings), read));
    EXPECT_EQ(read.m_fMaxLifeTime, 5.0f);
    EXPECT_EQ(read.m_fDamping, 0.0f);
    EXPECT_EQ(read.m_oChekColliderFilter.m_uMask, CGameplayWorld::kEntityBit);
    EXPECT_EQ(read.m_oCollisionForwardOffset.m_oDefault.GetFloat(), -0.5f);

    // Minor 2 kept the speed as a plain value in the float slot, and no speed picker.
    qCEntityCpntProjectileAttackSettings attack;
    attack.m_oSpeedPicker.m_oDefault.SetFloat(25.0f);
    attack.m_bHitLauncher = false;
    // The meta class is shared by the whole program. Its version is lowered just while the older
    // text is written and put back before reading, so that the reader sees old data under the
    // current version.
    auto* meta = static_cast<qCMetaClass*>(qCEntityCpntProjectileAttackSettings::GetStaticMetaClass());
    meta->SetVersion(1, 2);
    const std::string older = SaveToText(attack);
    meta->SetVersion(1, 4);
    qCEntityCpntProjectileAttackSettings old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_EQ(old.m_oSpeedPicker.m_oDefault.GetFloat(), 25.0f);
    EXPECT_FALSE(old.m_bHitLauncher);
    EXPECT_TRUE(qCEntityCpntProjectileSettings::GetStaticMetaClass()->HasFlags(MetaClass_Hidden));
}

namespace
{
// Runs the attack as a level would: AddGun places the gun and the entity it launches, Start brings
// up the scene, and only then does the gun have an entity whose attack can fire.
class ProjectileAttackTest : public SpawnerScene
{
protected:
    void SetUp() override
    {
        SpawnerScene::SetUp();
        m_oScene.SetPhysicWorld(&m_oWorld);
    }
    // A gun at (1, 2, 3) whose attack launches entities of the "Arrow" settings object.
    // With aimed, the launch direction is the Vec3 value of an "Aim" component of the gun.
    qCEntityCpntProjectileAttackSettings* AddGun(bool aimed = false)
    {
        m_pGun = new qCEntitySpawnerGo;
        m_pGun->SetName("Gun"_qs);
        m_pGun->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
        auto* damage = new qCEntityCpntBasicDamageSettings;
        damage->m_oName.SetNameString("damage"_qs);
        damage->m_oAmountValuePicker.m_oDefault.SetFloat(4.0f);
        auto* attack = new qCEntityCpntProjectileAttackSettings;
        // The reference is a path by name, so it can be set before the "Arrow" object is created
        // and added further down.
        attack->m_oLaunchedEntityGo.SetPath("level:Arrow"_qs);
        attack->m_oDamageCpntPicker.m_oMainId.SetNameString("damage"_qs);
        m_pGun->GetSettings().AddCpntSettings(damage);
        m_pGun->GetSettings().AddCpntSettings(attack);
        if (aimed)
        {
            m_pGun->GetSettings().AddCpntSettings(new CValueSourceCpntSettings("Aim"));
            // The id names one typed output of the source: the first typed id plus the value type
            // picks its Vec3.
            attack->m_oDirectionPicker.SetSource(
                "Aim"_qs, i32(CValueSourceCpnt::kFirstTypedId + qCEntityValueUnion::Type_Vec3));
        }
        Add(m_pGun);
        auto* arrow = new qCEntitySettingsGo;
        arrow->SetName("Arrow"_qs);
        auto* projectile = new qCEntityCpntProjectileSettings;
        // The launched projectile must be active from the start, since no test activates it after
        // Fire.
        projectile->m_bInitiallyActive = true;
        projectile->m_fGravity = 0.0f;
        projectile->m_fDamping = 0.0f;
        arrow->GetSettings().AddCpntSettings(projectile);
        Add(arrow);
        return attack;
    }
    // Looks the component up by its meta class, because its place in the list depends on what else
    // the gun carries. Call it after Start, once the gun has an entity.
    qCEntityCpntProjectileAttack* Attack() const
    {
        return static_cast<qCEntityCpntProjectileAttack*>(
            m_pGun->GetEntity()->FindCpnt(qCEntityCpntProjectileAttack::GetStaticMetaClass()));
    }

    CGameplayWorld m_oWorld;
    qCEntitySpawnerGo* m_pGun = nullptr;
};
} // namespace

TEST_F(ProjectileAttackTest, FiresAProjectileWithSpeedLauncherAndDamage)
{
    struct Case
    {
        bool hitLauncher;
    };
    qCEntityCpntProjectileAttackSettings* settings = AddGun();
    Start();
    ASSERT_NE(m_pGun->GetEntity(), nullptr);
    ASSERT_NE(Attack(), nullptr);
    for (const Case& c : {Case{true}, Case{false}})
    {
        SCOPED_TRACE(c.hitLauncher);
        // The settings are changed between shots on the running gun, so the attack has to read
        // this flag when it fires and not just when it is built.
        settings->m_bHitLauncher = c.hitLauncher;
        qCEntity* entity = Attack()->Fire();
        ASSERT_NE(entity, nullptr);
        EXPECT_TRUE(entity->IsInScene());
        EXPECT_EQ(entity->GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
        auto* projectile =
            static_cast<qCEntityCpntProjectile*>(entity->FindCpnt(qCEntityCpntProjectile::GetStaticMetaClass()));
        ASSERT_NE(projectile, nullptr);
        // The locator's z axis at the default speed of 10.
        EXPECT_EQ(projectile->GetVelocity(), qCVec3(0.0f, 0.0f, 10.0f));
        // When the launcher may be hit, nothing is ignored; otherwise the gun's entity is, so that
        // a projectile starting inside it does not hit it.
        EXPECT_EQ(projectile->GetIgnoredEntity(), c.hitLauncher ? nullptr : m_pGun->GetEntity());
        ASSERT_NE(projectile->GetGivenDamage(), nullptr);
        // The amount comes from the gun's damage component. The arrow has none, so the damage has
        // to travel with the projectile.
        EXPECT_EQ(projectile->GetGivenDamage()->m_fAmount, 4.0f);
    }
}

TEST_F(ProjectileAttackTest, BoundDirectionIsNotNormalised)
{
    AddGun(true);
    Start();
    ASSERT_NE(Attack(), nullptr);
    CValueSourceCpnt* source = nullptr;
    for (qIEntityCpnt* cpnt : m_pGun->GetEntity()->GetCpnts())
        if (auto* found = dynamic_cast<CValueSourceCpnt*>(cpnt))
            source = found;
    ASSERT_NE(source, nullptr);
    // The value must be published before Fire, which takes the direction from it. Its length of 2
    // is deliberate: times the default speed of 10 it gives 20, where a normalised direction would
    // give 10.
    source->Publish(qCEntityValueUnion(qCVec3(0.0f, 0.0f, 2.0f)));
    qCEntity* entity = Attack()->Fire();
    ASSERT_NE(entity, nullptr);
    auto* projectile =
        static_cast<qCEntityCpntProjectile*>(entity->FindCpnt(qCEntityCpntProjectile::GetStaticMetaClass()));
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->GetVelocity(), qCVec3(0.0f, 0.0f, 20.0f));
    // The projectile faces along the direction.
    EXPECT_NEAR(entity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f)).m_fZ, 1.0f, 1e-5f);
}
