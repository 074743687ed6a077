// The projectile attack's sweeps against a real physics world: a static box in the step's segment
// of the physic filter's group is reported with its point and normal and activates the reaction;
// a box beyond the segment, one of another group, or one the attack filter meets without an
// entity behind it is not; the next sweep reaches back into the previous segment by the margin.
#include "entity/EntityLogicTestSupport.h"

#include "game/combat/TkProjectileAttack.h"
#include "game_framework/GameScene.h"
#include "physics/BulletWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace TkProjectileSweepWorldTests
{
struct SCollisionLog
{
    void OnArg(const qCEntityValueUnionArg& arg) { m_vValues.push_back(arg.GetValue().GetVec3()); }
    std::vector<qCVec3> m_vValues;
};

class TkProjectileSweepWorld : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oAttack, "Attack");
        m_oAttack.m_AttackCollisionFilter = qCPhysicFilter(-1, 2u, 2u);
        m_oAttack.m_oPhysicCollisionFilter = qCPhysicFilter(-1, 1u, 1u);
        PickCpnt(m_oAttack.m_oActivateOnPhysicCollisionCpnt, "A");
        PickCpnt(m_oAttack.m_oActivateOnAttackCollisionCpnt, "B");
        Add(m_oAttack);
        Add(m_oA);
        Add(m_oB);
        m_oScene.SetPhysicWorld(&m_oWorld);
    }
    void TearDown() override
    {
        EntityLogicTest::TearDown();
        m_oScene.SetPhysicWorld(nullptr);
    }
    qIStaticBox* Box(const qCPhysicFilter& filter, f32 z)
    {
        qSPhysicPlacement at;
        at.m_mTransform.m_af[3][2] = z;
        qIStaticBox* box = m_oWorld.CreateStaticBox(filter, {2.0f, 1.0f, 0.2f}, at);
        box->SetActive(true);
        return box;
    }
    // Starts the sweep at the origin and listens to the collision values.
    qCTkEntityCpntProjectileAttack* Start()
    {
        Build();
        auto* attack = Get<qCTkEntityCpntProjectileAttack>("Attack");
        const qCEntityValueListener point = qCEntityValueListener::FromMember<&SCollisionLog::OnArg>(&m_oPoints);
        attack->GetValueListeners(qCTkEntityCpntProjectileAttack::kCollisionPointValueId)->Append(point);
        attack->GetValueListeners(qCTkEntityCpntProjectileAttack::kCollisionNormalValueId)
            ->Append(qCEntityValueListener::FromMember<&SCollisionLog::OnArg>(&m_oNormals));
        attack->Activate();
        return attack;
    }
    void StepTo(qCTkEntityCpntProjectileAttack* attack, f32 z)
    {
        m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, z), "test");
        attack->Sweep();
    }

    qCBulletWorld m_oWorld;
    qCTkEntityCpntProjectileAttackSettings m_oAttack;
    SCollisionLog m_oPoints, m_oNormals;
};

TEST_F(TkProjectileSweepWorld, ReportsWhatThePhysicFilterMeetsInTheStep)
{
    struct Case
    {
        const char* m_pName;
        qCPhysicFilter m_oBox;
        f32 m_fZ;
        bool m_bReported;
    };
    const Case cases[] = {
        {"a box in the segment", qCPhysicFilter(-1, 1u, 1u), 5.0f, true},
        {"a box beyond the segment", qCPhysicFilter(-1, 1u, 1u), 15.0f, false},
        {"a box of another group", qCPhysicFilter(-1, 4u, 4u), 5.0f, false},
        {"a box only the attack filter meets, no entity behind it", qCPhysicFilter(-1, 2u, 2u), 5.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CJournalCpnt::s_sJournal.clear();
        m_oPoints.m_vValues.clear();
        m_oNormals.m_vValues.clear();
        qIStaticBox* box = Box(c.m_oBox, c.m_fZ);
        qCTkEntityCpntProjectileAttack* attack = Start();
        StepTo(attack, 10.0f);
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.m_bReported ? "A+ " : "");
        ASSERT_EQ(m_oPoints.m_vValues.size(), c.m_bReported ? 1u : 0u);
        ASSERT_EQ(m_oNormals.m_vValues.size(), m_oPoints.m_vValues.size());
        if (c.m_bReported)
        {
            // The near face of the box, facing back along the flight.
            EXPECT_GT(m_oPoints.m_vValues[0].m_fZ, 4.5f);
            EXPECT_LT(m_oPoints.m_vValues[0].m_fZ, 5.0f);
            EXPECT_NEAR(m_oNormals.m_vValues[0].m_fZ, -1.0f, 1e-4f);
        }
        m_pEntity.reset();
        m_oWorld.DestroyStaticBox(box);
    }
}

TEST_F(TkProjectileSweepWorld, NextSweepReachesBackByTheMargin)
{
    m_oAttack.m_fMarginPercentage = 0.2f;
    qCTkEntityCpntProjectileAttack* attack = Start();
    StepTo(attack, 10.0f);
    // Behind the entity but inside the last fifth of the previous step: the next sweep meets it.
    qIStaticBox* inMargin = Box(qCPhysicFilter(-1, 1u, 1u), 9.0f);
    StepTo(attack, 20.0f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ ");
    m_oWorld.DestroyStaticBox(inMargin);
    // Behind the margin: never met again.
    CJournalCpnt::s_sJournal.clear();
    qIStaticBox* behind = Box(qCPhysicFilter(-1, 1u, 1u), 15.0f);
    StepTo(attack, 30.0f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    m_oWorld.DestroyStaticBox(behind);
}
} // namespace TkProjectileSweepWorldTests
