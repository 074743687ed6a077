// Bullets (life, damping, drift, size and motion curves) and the weapon's shot (rate, assistance
// toward a target, spread, the published aim and the camera lock).
#include "TkDrawRecorder.h"
#include "TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "cameras/CameraSceneContext.h"
#include "entity/EntitySettings.h"
#include "game/cameras/TkCameraTps.h"
#include "game/core/TkAggro.h"
#include "game/level_mechanics/TkIvy.h"
#include "game/player/TkBullet.h"
#include "game/player/TkWeapon.h"
#include "game_framework/GameLevel.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/PosRotGo.h"
#include "maths/Random.h"

#include <cmath>

namespace
{
// Builds an entity with a single bullet and drives it by calling PostUpdate directly, so each Step
// is exactly one update of the length given, with no scheduler in between.
class TkBulletTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oBullet, "bullet");
        // With both ends of the range at 4 s the drawn life is 4 s whatever the random generator
        // returns, so the tests can count on a half-life of 2 s.
        m_oBullet.m_fLifeMin = m_oBullet.m_fLifeMax = 4.0f;
        Add(m_oBullet);
    }
    qCTkEntityCpntBullet* Bullet() const { return Get<qCTkEntityCpntBullet>("bullet"); }
    void Step(f32 dt)
    {
        qSTime time;
        time.m_fElapsed = dt;
        Bullet()->PostUpdate(time);
    }
    qCTkEntityCpntBulletSettings m_oBullet;
};

// Takes the angle from the dot product divided by both lengths, so the vectors need not be
// normalised. The clamp matters for parallel vectors, where rounding can give slightly more than 1
// and acos would return NaN. Neither vector may be zero.
f32 AngleBetween(const qCVec3& a, const qCVec3& b)
{
    return std::acos(std::clamp(a.Dot(b) / std::sqrt(a.Dot(a) * b.Dot(b)), -1.0f, 1.0f));
}
} // namespace

TEST_F(TkBulletTest, DampingActsOnTheHorizontalOrEveryAxisAndDriftAddsUp)
{
    // A step of 0.1 s scales a damped axis by 0.85 and then adds a drift of 0.1 upward. X goes
    // from 2 to 1.7, while the undamped Y gains just the 0.1. With vertical damping, Y gives 1 *
    // 0.85 + 0.1 = 0.95; adding the drift first would give 0.935.
    const struct
    {
        bool dampVertical;
        qCVec3 start, end;
    } kCases[] = {{false, {2.0f, 0.0f, 0.0f}, {1.7f, 0.1f, 0.0f}}, {true, {0.0f, 1.0f, 0.0f}, {0.0f, 0.95f, 0.0f}}};
    for (const auto& c : kCases)
    {
        m_oBullet.m_bDampVertical = c.dampVertical;
        Build();
        Bullet()->Activate();
        Bullet()->SetVelocity(c.start);
        Step(0.1f);
        EXPECT_NEAR(Bullet()->GetVelocity().m_fX, c.end.m_fX, 1e-6f);
        EXPECT_NEAR(Bullet()->GetVelocity().m_fY, c.end.m_fY, 1e-6f);
        // Drops the entity so that the next case is built anew from the changed settings.
        m_pEntity.reset();
    }
}

TEST_F(TkBulletTest, LivesItsDrawnLifeAndTheLastUpdateMovesNothing)
{
    Build();
    qSRand(7);
    Bullet()->Activate();
    EXPECT_FLOAT_EQ(Bullet()->GetTotalLife(), 4.0f);
    // Seven steps of 0.5 s reach 3.5 s, just short of the 4 s life, so no end is announced yet.
    // The eighth step reaches 4 s exactly.
    for (int i = 0; i < 7; ++i)
        Step(0.5f);
    EXPECT_EQ(m_pEntity->GetDeferredNotifyCount(), 0u);
    // Taken right before the last step: the update that ends the life must notify the entity but
    // leave its position alone.
    const qCVec3 before = m_pEntity->GetPosition();
    Step(0.5f);
    EXPECT_EQ(m_pEntity->GetDeferredNotifyCount(), 1u);
    EXPECT_FLOAT_EQ(m_pEntity->GetPosition().m_fZ, before.m_fZ);
}

TEST_F(TkBulletTest, AZeroMotionCurveFreezesTheBulletWhileItsSizeStillChanges)
{
    m_oBullet.m_oMotionCurve.ResetToZero();
    m_oBullet.m_oSizeCurve.ResetToLinear();
    Build();
    Bullet()->Activate();
    // Two steps of 1 s bring the bullet to half its life, where the linear size curve gives about
    // 0.5. The zero motion curve cancels the travel in the same updates, so the two curves act
    // independently.
    Step(1.0f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(m_pEntity->GetPosition().m_fZ, 0.0f);
    EXPECT_NEAR(Bullet()->GetSize(), 0.5f, 0.02f);
    // The size is also written to the entity's scale, so whatever uses the entity's transform sees
    // the bullet grow.
    EXPECT_NEAR(m_pEntity->GetScale().m_fX, Bullet()->GetSize(), 1e-6f);
}

TEST_F(TkBulletTest, DebugDrawingShowsASphereOfItsSizeOnlyWithTheFlag)
{
    m_oBullet.m_oSizeCurve.ResetToLinear();
    Build();
    Bullet()->Activate();
    Step(2.0f);
    CTkDrawRecorder drawn;
    Bullet()->DebugDraw(&drawn, nullptr);
    EXPECT_TRUE(drawn.m_vSpheres.empty());
    // Set on the settings after the entity was built and still effective, so the bullet reads this
    // flag from its settings at each draw and keeps no copy.
    m_oBullet.m_bDebugDraw = true;
    Bullet()->DebugDraw(&drawn, nullptr);
    ASSERT_EQ(drawn.m_vSpheres.size(), 1u);
    EXPECT_FLOAT_EQ(drawn.m_vSpheres[0].m_fRadius, Bullet()->GetSize());
    EXPECT_EQ(drawn.m_vSpheres[0].m_uSegments, 16u);
    EXPECT_EQ(drawn.m_vSpheres[0].m_uRings, 8u);
}

// Files of 0 record the interactor settings as the bullet settings' base: that record is kept
// (its version then answers the bullet's reading); other strangers are refused.
TEST(TkBulletSettings, TheFormerInteractorBaseIsAccepted)
{
    EnsureMetaStarted();
    qCTkEntityCpntBulletSettings settings;
    qSClassInfoUpgrade record;
    record.m_sFileName.Assign("qCTkEntityCpntInteractorSettings"_qs);
    record.m_sExpectedName.Assign("qIEntityCpntSettings"_qs);
    EXPECT_TRUE(settings.UpgradeClassInfo(record));
    // Expects the same base as the accepted record and differs in the name found in the file, so
    // it is that name which decides.
    qSClassInfoUpgrade other;
    other.m_sFileName.Assign("qCTkEntityCpntWeaponSettings"_qs);
    other.m_sExpectedName.Assign("qIEntityCpntSettings"_qs);
    EXPECT_FALSE(settings.UpgradeClassInfo(other));
}

TEST(TkWeaponShot, AssistanceTurnsTowardTheTargetByAtMostItsAngle)
{
    const qCQuaternion base;
    const qCVec3 origin(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    const f32 kDegree = 0.017453292f;
    // The limit is 30 degrees. A target 45 degrees off is approached by 30, leaving 15; one 10
    // degrees off is within reach and is met exactly, leaving 0.
    const struct
    {
        f32 offDegrees, turnDegrees;
    } kCases[] = {{45.0f, 30.0f}, {10.0f, 10.0f}};
    for (const auto& c : kCases)
    {
        // Places the target 10 units away in the horizontal plane, turned from the forward axis by
        // the case's angle.
        const qCVec3 target(std::sin(c.offDegrees * kDegree) * 10.0f, 0.0f, std::cos(c.offDegrees * kDegree) * 10.0f);
        // The tiny spread and the two zero random numbers keep scatter out of the result, so the
        // measured turn is the assistance alone.
        const qCQuaternion shot =
            qCTkEntityCpntWeapon::ComputeShotRotation(base, origin, &target, 30.0f * kDegree, 1e-7f, 0, 0, up);
        const qCVec3 aimed = shot.Rotate(forward);
        EXPECT_NEAR(AngleBetween(aimed, forward), c.turnDegrees * kDegree, 1e-3f) << c.offDegrees;
        EXPECT_NEAR(AngleBetween(aimed, target), (c.offDegrees - c.turnDegrees) * kDegree, 1e-3f) << c.offDegrees;
    }
    // Without a target a tiny spread keeps the forward axis; a wide one scatters within it.
    const qCQuaternion straight = qCTkEntityCpntWeapon::ComputeShotRotation(base, origin, nullptr, 0.5f, 1e-7f, 123, 456, up);
    EXPECT_NEAR(AngleBetween(straight.Rotate(forward), forward), 0.0f, 1e-3f);
    const qCQuaternion wide = qCTkEntityCpntWeapon::ComputeShotRotation(base, origin, nullptr, 0.5f, 0.3926991f, 0, 999, up);
    // The random number 999 enters as the factor 0.999. The spread gives 0.3926991 * 0.999 =
    // 0.3923, and the two arctangents reduce this to about 0.374 and then 0.358 radians, which is
    // inside the spread.
    EXPECT_NEAR(AngleBetween(wide.Rotate(forward), forward), std::atan(std::atan(0.3926991f * 0.999f)), 2e-3f);
}

namespace
{
// A weapon whose bullet settings name a settings object of the scene's level.
class TkWeaponTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
        // Both objects are created here and deleted in TearDown. The level just lists them, which
        // is why they are taken out of it before the deletion.
        m_pBulletGo = new qCEntitySettingsGo;
        m_pBulletGo->SetName("Bullet"_qs);
        m_pBulletGo->GetSettings().AddCpntSettings(new qCTkEntityCpntBulletSettings);
        m_pOwnerGo = new qCEntitySettingsGo;
        m_pOwnerGo->SetName("Owner"_qs);
        for (qCGameObject* go : {static_cast<qCGameObject*>(m_pBulletGo), static_cast<qCGameObject*>(m_pOwnerGo)})
            m_pLevel->m_oLevel.AddGameObject(go);
        // The bullet settings are named by a path, "level:Bullet", and a path needs an object to
        // start from. The owner lies in the same level as the bullet object, so the path can be
        // resolved from it.
        m_oWeapon.SetRelayGo(m_pOwnerGo);
        m_oWeapon.m_oBulletSettings.SetPath("level:Bullet"_qs);
        TkName(m_oWeapon, "weapon");
    }
    void TearDown() override
    {
        // The order matters: the base class is torn down first, then the weapon's reference is
        // unresolved, and after that the objects are removed and deleted. Deleting earlier would
        // leave the reference pointing at freed memory.
        TkPlayerEntityTest::TearDown();
        m_oWeapon.m_oBulletSettings.Unresolve();
        for (qCGameObject* go : {static_cast<qCGameObject*>(m_pBulletGo), static_cast<qCGameObject*>(m_pOwnerGo)})
        {
            m_pLevel->m_oLevel.RemoveGameObject(go);
            delete go;
        }
    }
    qCTkEntityCpntWeapon* Weapon() const { return Get<qCTkEntityCpntWeapon>("weapon"); }
    // Fills in the total time alone, as the rate of fire in these tests follows from the
    // difference between totals and not from the elapsed time.
    static qSTime At(f32 total)
    {
        qSTime time;
        time.m_fTotal = total;
        return time;
    }

    qCTkEntityCpntWeaponSettings m_oWeapon;
    qCLevelRecord* m_pLevel = nullptr;
    qCEntitySettingsGo* m_pBulletGo = nullptr;
    qCEntitySettingsGo* m_pOwnerGo = nullptr;
};
} // namespace

TEST_F(TkWeaponTest, UseFiresAtTheRateScaledByTheInput)
{
    Add(m_oWeapon);
    Build();
    auto* weapon = Get<qCTkEntityCpntWeapon>("weapon");
    qSTime time;
    // The first use of a burst fires at once, without waiting for an interval.
    weapon->Use(1.0f, time);
    EXPECT_EQ(weapon->GetShotCount(), 1u);
    time.m_fTotal = 1.0f;
    // One second at three shots a second adds three to the first one, making 4.
    weapon->Use(1.0f, time); // three shots a second
    EXPECT_EQ(weapon->GetShotCount(), 4u);
    time.m_fTotal = 2.0f;
    weapon->Use(0.5f, time); // at half input one shot every 2/3 s
    // Half input stretches the interval from 1/3 s to 2/3 s. One second then has room for one or
    // two shots, depending on where the last one fell, hence the range of 5 to 6.
    EXPECT_GE(weapon->GetShotCount(), 5u);
    EXPECT_LE(weapon->GetShotCount(), 6u);
    time.m_fTotal = 3.0f;
    // Zero input ends the burst. Without this call the 7 s up to the next use would count as time
    // to catch up.
    weapon->Use(0.0f, time);
    const u32 shots = weapon->GetShotCount();
    time.m_fTotal = 10.0f;
    weapon->Use(1.0f, time); // a new burst starts with one shot, not the missed ones
    EXPECT_EQ(weapon->GetShotCount(), shots + 1);
}

TEST_F(TkWeaponTest, ALongFrameCatchesUpItsShotsUpToTenAndNoBulletFiresNothing)
{
    Add(m_oWeapon);
    Build();
    const f32 a = 1.0f / 3.0f;
    // Each case gives the length of a frame in firing intervals of 1/3 s. Five intervals give 5
    // shots and thirty are cut to 10. The final case shows that the 20 cut off are dropped: one
    // more interval gives just 1 shot.
    struct Case
    {
        f32 frame;
        u32 shots;
    } cases[] = {{5.0f * a, 5}, {30.0f * a, 10}, {a, 1}};
    f32 t = 0.0f;
    // Opens the burst at time 0. Its immediate shot falls before the first count is taken, so the
    // cases measure catching up alone.
    Weapon()->Use(1.0f, At(t));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        const u32 before = Weapon()->GetShotCount();
        t += c.frame;
        Weapon()->Use(1.0f, At(t));
        EXPECT_EQ(Weapon()->GetShotCount() - before, c.shots);
    }
    // Without bullet settings only the firing flag follows the input.
    m_oWeapon.m_oBulletSettings.SetPath(""_qs);
    const u32 shots = Weapon()->GetShotCount();
    // Five seconds at full input would be worth the full ten shots, so an unchanged count cannot
    // be a matter of timing.
    Weapon()->Use(1.0f, At(t + 5.0f));
    EXPECT_EQ(Weapon()->GetShotCount(), shots);
    EXPECT_TRUE(Weapon()->IsFiring());
    Weapon()->Use(0.0f, At(t + 6.0f));
    EXPECT_FALSE(Weapon()->IsFiring());
}

TEST_F(TkWeaponTest, AutomaticFireShootsOnTheFirstStepAfterActivation)
{
    m_oWeapon.m_bAutoFire = true;
    Add(m_oWeapon);
    Build();
    m_oHost.m_fSceneTime = 2.0f;
    Weapon()->Activate();
    qSTime time = At(2.0f);
    time.m_fElapsed = 0.01f;
    // Use is not called in this test: the shot comes from the scheduler's step, for which
    // activation has signed the weapon up.
    m_oHost.m_aoSchedulers[EntityPhase_Step].Update(time);
    EXPECT_EQ(Weapon()->GetShotCount(), 1u);
    Weapon()->Deactivate();
    time.m_fTotal = 5.0f;
    // Three seconds later a weapon still being updated would fire again, so the count of 1 shows
    // that deactivation ended the updates.
    m_oHost.m_aoSchedulers[EntityPhase_Step].Update(time);
    EXPECT_EQ(Weapon()->GetShotCount(), 1u);
}

TEST_F(TkWeaponTest, ShotsTurnTowardTheAimTraversersFirstTargetWithinTheAimAngle)
{
    CTkTraverserSettings assist, aim;
    CTkMarkCpntSettings state, dummy;
    TkName(assist, "assist");
    TkName(aim, "aim");
    TkName(state, "state");
    TkName(dummy, "dummy");
    TkPick(m_oWeapon.m_oAssistAimTraverserPicker, "assist");
    TkPick(m_oWeapon.m_oAimTraverserPicker, "aim");
    TkPick(m_oWeapon.m_oStateCpntPicker, "state");
    // Makes the spread negligible, so that the angle of the shot is the turn toward the target and
    // nothing else.
    m_oWeapon.m_oSpreadValuePicker.m_oDefault.SetFloat(1e-7f);
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oWeapon, &assist, &aim, &state, &dummy})
        Add(*s);
    Build();
    CTkValueLog& direction = m_aoLogs[0];
    Listen(Weapon(), qCTkEntityCpntWeapon::kAimDirectionValueId, direction);
    const qCVec3 forward(0.0f, 0.0f, 1.0f);
    // The first target is atan(1 / 10), about 5.7 degrees, off the axis and is met in full. The
    // second is 90 degrees off, and the turn stops at 0.5235988 radians, which is 30 degrees.
    struct Case
    {
        qCVec3 target;
        f32 turned; // radians
    } cases[] = {{{1.0f, 0.0f, 10.0f}, std::atan(0.1f)}, {{10.0f, 0.0f, 0.0f}, 0.5235988f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target.m_fX);
        // The shot takes the traverser's first target, so the one from the previous case has to be
        // cleared or it would be used again.
        Get<CTkTraverserCpnt>("aim")->Clear();
        Get<CTkTraverserCpnt>("aim")->Find(Get<qIEntityCpnt>("dummy"), &c.target);
        Weapon()->FireOnce();
        EXPECT_NEAR(AngleBetween(Weapon()->GetLastShotRotation().Rotate(forward), forward), c.turned, 2e-3f);
    }
    EXPECT_EQ(direction.m_vValues.size(), 2u);
    // Switched on by hand so that the shot without a target has something to switch off, as the
    // last check requires.
    Get<qIEntityCpnt>("state")->Activate();
    Get<CTkTraverserCpnt>("aim")->Clear();
    Weapon()->FireOnce();
    EXPECT_NEAR(AngleBetween(Weapon()->GetLastShotRotation().Rotate(forward), forward), 0.0f, 2e-3f);
    EXPECT_EQ(direction.m_vValues.size(), 2u); // nothing published without a target
    EXPECT_FALSE(Get<qIEntityCpnt>("state")->IsActive());
}

TEST(TkWeaponSettings, EveryStoredVersionReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntWeaponSettings;
    // Default settings to compare with, so that the expected value for a field absent from an old
    // layout follows the class when its default changes.
    const Settings d;
    // Runs up to the class's own current minor version, so a version added later is covered
    // without changing this loop.
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        const auto from = [minor](u32 v) { return minor >= v; };
        Settings written;
        written.m_oBulletSettings.SetPath("level:Bullet"_qs);
        written.m_fFireRate = 7.0f;
        written.m_bInheritVelocity = true;
        written.m_bAutoFire = true;
        written.m_fMaxAimAngle = 0.25f;
        TkPick(written.m_oStateCpntPicker, "state");
        written.m_oUpgradedBulletSettings.SetPath("level:Big"_qs);
        TkPick(written.m_oAimTraverserPicker, "aim");
        written.m_oSpreadValuePicker.m_oDefault.SetFloat(0.1f);
        written.m_v3SpawnRotation = qCVec3(0.5f, 0.0f, 0.0f);
        std::string text;
        {
            const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
            // Lowers the version just for the writing. The loading below happens after the block,
            // with the current version in force again.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_oBulletSettings.GetPath(), written.m_oBulletSettings.GetPath());
        EXPECT_EQ(read.m_fFireRate, 7.0f);
        EXPECT_EQ(read.m_bInheritVelocity, from(4));
        EXPECT_EQ(read.m_bAutoFire, from(5));
        EXPECT_EQ(read.m_fMaxAimAngle, from(7) ? 0.25f : d.m_fMaxAimAngle);
        EXPECT_EQ(read.m_oStateCpntPicker.m_oMainId.GetId() != 0, from(8));
        EXPECT_EQ(read.m_oUpgradedBulletSettings.IsSet(), from(11));
        EXPECT_EQ(read.m_oAimTraverserPicker.m_oMainId.GetId() != 0, from(12));
        // Before 1.13 there is no stored spread, and the reader supplies 0.3926991. The 0.1
        // written here can therefore come from nowhere but the text.
        EXPECT_EQ(read.m_oSpreadValuePicker.m_oDefault.GetFloat(), from(13) ? 0.1f : 0.3926991f);
        EXPECT_EQ(read.m_v3SpawnRotation.m_fX, from(14) ? 0.5f : 0.0f);
    }
}

// The published aim is the assisted direction before the spread scatters the shot.
TEST_F(TkWeaponTest, ThePublishedAimIsTheAssistedDirectionBeforeTheSpread)
{
    CTkTraverserSettings assist, aim;
    CTkMarkCpntSettings dummy;
    TkName(assist, "assist");
    TkName(aim, "aim");
    TkName(dummy, "dummy");
    TkPick(m_oWeapon.m_oAssistAimTraverserPicker, "assist");
    TkPick(m_oWeapon.m_oAimTraverserPicker, "aim");
    m_oWeapon.m_oSpreadValuePicker.m_oDefault.SetFloat(0.3926991f);
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oWeapon, &assist, &aim, &dummy})
        Add(*s);
    Build();
    CTkValueLog& direction = m_aoLogs[0];
    Listen(Weapon(), qCTkEntityCpntWeapon::kAimDirectionValueId, direction);
    // The target is straight ahead, so the assistance has nothing to turn and the published
    // direction must be exactly (0, 0, 1). A difference in the shot can then come from the spread
    // alone.
    const qCVec3 ahead(0.0f, 0.0f, 10.0f);
    Get<CTkTraverserCpnt>("aim")->Find(Get<qIEntityCpnt>("dummy"), &ahead);
    // Fixes the random sequence, so the scatter is the same in each run and the check for a
    // visible deviation does not depend on luck.
    qSRand(7);
    Weapon()->FireOnce();
    ASSERT_EQ(direction.m_vValues.size(), 1u);
    EXPECT_EQ(direction.m_vValues[0], "(0 0 1)");
    EXPECT_GT(AngleBetween(Weapon()->GetLastShotRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f)), qCVec3(0.0f, 0.0f, 1.0f)),
              1e-3f)
        << "the shot itself is scattered";
}

// A found target is locked by the third-person camera in use: an aggressor as an enemy, an ivy
// as not one; anything else, no target or a camera not in use asks for nothing.
TEST_F(TkWeaponTest, TheThirdPersonCameraInUseLocksOnAnEnemyOrAnIvy)
{
    Add(m_oWeapon);
    Build();
    // Each of the three entities carries a single component, and that component is what tells the
    // weapon whether it faces an enemy, a plant or neither.
    qCTkEntityCpntAggroAttackerSettings attacker;
    qCTkEntityCpntIvyControllerSettings ivy;
    CTkMarkCpntSettings plain;
    qCTVector<qIEntityCpntSettings*> enemySettings, plantSettings, otherSettings;
    enemySettings.Append(&attacker);
    plantSettings.Append(&ivy);
    otherSettings.Append(&plain);
    auto enemy = MakeEntity(enemySettings);
    auto plant = MakeEntity(plantSettings);
    auto other = MakeEntity(otherSettings);
    auto* cameras = m_oScene.CreateContext<qCCameraSceneContext>();
    ASSERT_NE(cameras, nullptr);
    qCGameLevel level;
    qCPosRotGo target;
    qCTkCameraTpsGo* camera = TkUseThirdPersonCamera(*cameras, level, target);
    // The weapon reaches the camera through the scene, so the test first makes sure that this
    // camera is the one in use there.
    ASSERT_EQ(qCTkCameraTpsGo::FindActive(&m_oScene), camera);

    Weapon()->LockCameraOnTarget(other.get());
    EXPECT_EQ(camera->GetLockTarget(), nullptr);
    Weapon()->LockCameraOnTarget(enemy.get());
    EXPECT_EQ(camera->GetLockTarget(), enemy.get());
    EXPECT_TRUE(camera->IsLockOnEnemy());
    // A new valid target replaces the lock at once, and the enemy flag changes with it.
    Weapon()->LockCameraOnTarget(plant.get());
    EXPECT_EQ(camera->GetLockTarget(), plant.get());
    EXPECT_FALSE(camera->IsLockOnEnemy());
    // A null target is no request to unlock: the lock on the plant stays as it was.
    Weapon()->LockCameraOnTarget(nullptr);
    EXPECT_EQ(camera->GetLockTarget(), plant.get());
    // The lock ends when the target leaves the scene, while the entity still exists, so the camera
    // does not hold on to something no longer in play.
    plant->LeaveScene();
    EXPECT_EQ(camera->GetLockTarget(), nullptr) << "a target leaving its scene ends the lock";
    camera->SetCameraActive(false);
    // A camera that is switched off refuses the request through its return value and stores no
    // target.
    EXPECT_FALSE(camera->RequestLock(enemy.get(), true));
    EXPECT_EQ(camera->GetLockTarget(), nullptr);
    // The level and the target are locals and go before the fixture's scene. The camera is unbound
    // from the scene's context and its pointer to the target cleared, so that neither keeps an
    // address that is no longer valid.
    cameras->UnbindCamera(camera);
    camera->m_pTargetObject = nullptr;
}
