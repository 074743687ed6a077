// The mortar attack and its shell: the arc's two halves, the end of the flight activating the
// impact (and again each step after), a flight time of 0, the launch from the spawned shell, and
// the stored forms.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "game/combat/TkMortar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TkMortarTests
{

namespace
{
class TkMortarShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        CJournalCpnt::s_sJournal.clear();
        m_oShell.m_oActivateOnImpactCpnt.m_oMainId.SetNameString("boom"_qs);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oShell);
        list.Append(&m_oBoom);
        m_oEntity.SetSceneHost(&m_oHost);
        m_oEntity.Build(list);
        m_oEntity.EnterScene();
    }
    void TearDown() override { m_oEntity.LeaveScene(); }
    qCTkEntityCpntMortarProjectile* Shell() { return static_cast<qCTkEntityCpntMortarProjectile*>(m_oEntity.GetCpnts()[0]); }
    void Aim(const qCVec3& start, const qCVec3& end, f32 apex, f32 time)
    {
        Shell()->SetStart(start);
        Shell()->SetTarget(end);
        Shell()->SetApexHeight(apex);
        Shell()->SetFlightTime(time);
    }

    CTestEntityHost m_oHost;
    qCTkEntityCpntMortarProjectileSettings m_oShell;
    CJournalCpntSettings m_oBoom{"boom"};
    qCEntity m_oEntity;
};
} // namespace

TEST_F(TkMortarShellTest, ArcHalvesMeetAtTheApex)
{
    struct Case
    {
        f32 m_fStartY, m_fEndY, m_fApex, m_fD, m_fWantY;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 5.0f, 0.25f, 3.75f}, {0.0f, 0.0f, 5.0f, 0.5f, 5.0f}, {0.0f, 0.0f, 5.0f, 1.0f, 0.0f},
        // A higher target: the apex comes after half the flight, the shell lands at its height.
        {0.0f, 4.0f, 9.0f, 9.0f / 14.0f, 9.0f}, {0.0f, 4.0f, 9.0f, 1.0f, 4.0f},
        // No arc above equal ends (0 / 0): a straight line.
        {2.0f, 2.0f, 2.0f, 0.3f, 2.0f},
        // No arc height towards a higher target: the apex is the end, reached without a 0 / 0.
        {0.0f, 4.0f, 4.0f, 0.5f, 3.0f}, {0.0f, 4.0f, 4.0f, 1.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        Aim(qCVec3(0.0f, c.m_fStartY, 0.0f), qCVec3(10.0f, c.m_fEndY, 20.0f), c.m_fApex, 2.0f);
        const qCVec3 p = Shell()->ArcPoint(c.m_fD);
        EXPECT_NEAR(p.m_fY, c.m_fWantY, 1e-4f) << c.m_fEndY << " at " << c.m_fD;
        EXPECT_NEAR(p.m_fX, 10.0f * c.m_fD, 1e-4f);
        EXPECT_NEAR(p.m_fZ, 20.0f * c.m_fD, 1e-4f);
    }
}

TEST_F(TkMortarShellTest, FlightEndsOnTheTargetAndImpacts)
{
    Aim(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(4.0f, 0.0f, 0.0f), 5.0f, 1.0f);
    Shell()->Activate();
    std::string journal;
    for (int i = 0; i < 5; ++i)
    {
        Shell()->Fly(0.25f);
        journal += CJournalCpnt::s_sJournal.empty() ? "." : CJournalCpnt::s_sJournal;
        CJournalCpnt::s_sJournal.clear();
        m_oEntity.GetCpnts()[1]->Deactivate();
        CJournalCpnt::s_sJournal.clear();
    }
    // No physics world, so nothing is hit on the way; at the end the impact comes every step.
    EXPECT_EQ(journal, "...boom+ boom+ ");
    EXPECT_EQ(m_oEntity.GetPosition().m_fX, 4.0f);
    EXPECT_EQ(m_oEntity.GetPosition().m_fY, 0.0f);

    // A flight time of 0 lands at once and impacts.
    Aim(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(-3.0f, 1.0f, 0.0f), 5.0f, 0.0f);
    Shell()->Activate();
    Shell()->Fly(0.02f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "boom+ ");
    EXPECT_EQ(m_oEntity.GetPosition().m_fX, -3.0f);
    EXPECT_EQ(m_oEntity.GetPosition().m_fY, 1.0f);
}

namespace
{
class TkMortarAttackTest : public SpawnerScene
{
};
} // namespace

TEST_F(TkMortarAttackTest, LaunchesTheSpawnedShellAtTheAimedPoint)
{
    auto* shooter = new qCEntitySpawnerGo;
    shooter->SetName("Shooter"_qs);
    shooter->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    auto* gun = new qCEntityCpntEntitySpawnerSettings;
    gun->m_oName.SetNameString("Gun"_qs);
    gun->m_eMode = qSEntityCpntEntitySpawnerMode::WorldSpawn;
    gun->m_oEntitySettingsGo.SetPath("level:Shell"_qs);
    shooter->GetSettings().AddCpntSettings(gun);
    auto* attack = new qCTkEntityCpntMortarAttackSettings;
    attack->m_oName.SetNameString("Mortar"_qs);
    attack->m_oSpawnerCpnt.m_oMainId.SetNameString("Gun"_qs);
    attack->m_oTargetPositionValuePicker.m_oDefault.SetVec3(qCVec3(9.0f, 1.0f, 3.0f));
    attack->m_oArcHeightValuePicker.m_oDefault.SetFloat(4.0f);
    attack->m_oFlightTimeValuePicker.m_oDefault.SetFloat(1.5f);
    shooter->GetSettings().AddCpntSettings(attack);
    auto* shell = new qCEntitySettingsGo;
    shell->SetName("Shell"_qs);
    shell->m_uPoolSize = 1;
    auto* projectile = new qCTkEntityCpntMortarProjectileSettings;
    projectile->m_bInitiallyActive = true;
    shell->GetSettings().AddCpntSettings(projectile);
    Add(shell);
    Add(shooter);
    Start();
    ASSERT_NE(shooter->GetEntity(), nullptr);
    qIEntityCpnt* mortar = shooter->GetEntity()->FindCpnt(qCTkEntityCpntMortarAttack::GetStaticMetaClass());
    ASSERT_NE(mortar, nullptr);
    mortar->Activate();
    auto* spawner = static_cast<qCEntityCpntEntitySpawner*>(
        shooter->GetEntity()->FindCpnt(qCEntityCpntEntitySpawner::GetStaticMetaClass()));
    ASSERT_EQ(spawner->m_vpSpawnedEntities.GetCount(), 1u);
    auto* flying = static_cast<qCTkEntityCpntMortarProjectile*>(
        spawner->m_vpSpawnedEntities[0]->FindCpnt(qCTkEntityCpntMortarProjectile::GetStaticMetaClass()));
    ASSERT_NE(flying, nullptr);
    // Nothing below the aimed point in this scene: the aimed point is kept.
    EXPECT_EQ(flying->GetEnd().m_fX, 9.0f);
    EXPECT_EQ(flying->GetEnd().m_fY, 1.0f);
    EXPECT_EQ(flying->GetStart().m_fY, 2.0f);
    EXPECT_EQ(flying->GetApexHeight(), 6.0f) << "above the higher end";
    EXPECT_EQ(flying->GetFlightTime(), 1.5f);
}

TEST(TkMortarSettings, StoredForms)
{
    EnsureMetaStarted();
    qCTkEntityCpntMortarAttackSettings written;
    written.m_oSpawnerCpnt.m_oMainId.SetNameString("Gun"_qs);
    written.m_oFlightTimeValuePicker.m_oDefault.SetFloat(2.5f);
    written.m_oArcHeightValuePicker.m_oDefault.SetFloat(7.0f);
    const std::string text = SaveToText(written);
    qCTkEntityCpntMortarAttackSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_oFlightTimeValuePicker.m_oDefault.GetFloat(), 2.5f);
    EXPECT_EQ(read.m_oArcHeightValuePicker.m_oDefault.GetFloat(), 7.0f);
    EXPECT_EQ(read.m_oSpawnerCpnt.m_oMainId.GetId(), written.m_oSpawnerCpnt.m_oMainId.GetId());
    EXPECT_TRUE(read.GetDefaultAutoDeactivate());
}
} // namespace TkMortarTests
