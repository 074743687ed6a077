// Bullets (life, damping, drift, size and motion curves) and the weapon's shot (rate, assistance
// toward a target, spread).
#include "TkPlayerTestSupport.h"

#include "game/player/TkBullet.h"
#include "game/player/TkWeapon.h"
#include "maths/Random.h"

#include <cmath>

namespace
{
class TkBulletTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oBullet, "bullet");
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

f32 AngleBetween(const qCVec3& a, const qCVec3& b)
{
    return std::acos(std::clamp(a.Dot(b) / std::sqrt(a.Dot(a) * b.Dot(b)), -1.0f, 1.0f));
}
} // namespace

TEST_F(TkBulletTest, DampingActsOnTheHorizontalOrEveryAxisAndDriftAddsUp)
{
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
        m_pEntity.reset();
    }
}

TEST_F(TkBulletTest, LivesItsDrawnLifeAndTheLastUpdateMovesNothing)
{
    Build();
    qSRand(7);
    Bullet()->Activate();
    EXPECT_FLOAT_EQ(Bullet()->GetTotalLife(), 4.0f);
    for (int i = 0; i < 7; ++i)
        Step(0.5f);
    EXPECT_EQ(m_pEntity->GetDeferredNotifyCount(), 0u);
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
    Step(1.0f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(m_pEntity->GetPosition().m_fZ, 0.0f);
    EXPECT_NEAR(Bullet()->GetSize(), 0.5f, 0.02f);
    EXPECT_NEAR(m_pEntity->GetScale().m_fX, Bullet()->GetSize(), 1e-6f);
}

TEST(TkWeaponShot, AssistanceTurnsTowardTheTargetByAtMostItsAngle)
{
    const qCQuaternion base;
    const qCVec3 origin(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    const f32 kDegree = 0.017453292f;
    const struct
    {
        f32 offDegrees, turnDegrees;
    } kCases[] = {{45.0f, 30.0f}, {10.0f, 10.0f}};
    for (const auto& c : kCases)
    {
        const qCVec3 target(std::sin(c.offDegrees * kDegree) * 10.0f, 0.0f, std::cos(c.offDegrees * kDegree) * 10.0f);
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
    EXPECT_NEAR(AngleBetween(wide.Rotate(forward), forward), std::atan(std::atan(0.3926991f * 0.999f)), 2e-3f);
}

namespace
{
class TkWeaponTest : public TkPlayerEntityTest
{
protected:
    qCTkEntityCpntWeaponSettings m_oWeapon;
};
} // namespace

TEST_F(TkWeaponTest, UseFiresAtTheRateScaledByTheInput)
{
    TkName(m_oWeapon, "weapon");
    Add(m_oWeapon);
    Build();
    auto* weapon = Get<qCTkEntityCpntWeapon>("weapon");
    qSTime time;
    weapon->Use(1.0f, time);
    EXPECT_EQ(weapon->GetShotCount(), 1u);
    time.m_fTotal = 1.0f;
    weapon->Use(1.0f, time); // three shots a second
    EXPECT_EQ(weapon->GetShotCount(), 4u);
    time.m_fTotal = 2.0f;
    weapon->Use(0.5f, time); // at half input one shot every 2/3 s
    EXPECT_GE(weapon->GetShotCount(), 5u);
    EXPECT_LE(weapon->GetShotCount(), 6u);
    time.m_fTotal = 3.0f;
    weapon->Use(0.0f, time);
    const u32 shots = weapon->GetShotCount();
    time.m_fTotal = 10.0f;
    weapon->Use(1.0f, time); // a new burst starts with one shot, not the missed ones
    EXPECT_EQ(weapon->GetShotCount(), shots + 1);
}
