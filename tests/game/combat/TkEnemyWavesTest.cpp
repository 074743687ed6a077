// Enemy waves in a running scene: batches after the first delay and at the interval, a wave ended
// by deaths and departures (each enemy counted once), the follow-up components, kinds without hit
// points or without settings, and the stored forms of older versions.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/DrawnSpawnableTestSupport.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/SpawnData.h"
#include "entity/Spawner.h"
#include "game/combat/TkEnemyWaves.h"
#include "game_objects/PosRotGo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TkEnemyWavesTests
{

namespace
{
class TkEnemyWavesTest : public SpawnerScene
{
protected:
    // An arena spawner whose entity holds the wave component and the follow-up journals, two
    // spawn points and an enemy kind with hit points (or without).
    qCTkEntityCpntEnemyWaveSettings* AddArena(bool enemyHitPoints = true, bool enemyBody = false)
    {
        m_pArena = new qCEntitySpawnerGo;
        m_pArena->SetName("Arena"_qs);
        m_pWaves = new qCTkEntityCpntEnemyWaveSettings;
        m_pWaves->m_oName.SetNameString("Waves"_qs);
        m_pWaves->m_oAllWavesDoneCpntPicker.m_oMainId.SetNameString("all"_qs);
        m_pArena->GetSettings().AddCpntSettings(m_pWaves);
        m_pArena->GetSettings().AddCpntSettings(new CJournalCpntSettings("all"));
        m_pArena->GetSettings().AddCpntSettings(new CJournalCpntSettings("w0"));
        m_pArena->GetSettings().AddCpntSettings(new CJournalCpntSettings("w1"));
        for (const char* name : {"P0", "P1"})
        {
            auto* point = new qCPosRotGo;
            point->SetName(qCTString<qChar>(name));
            point->SetPosition(qCVec3(name[1] == '0' ? 5.0f : -5.0f, 0.0f, 1.0f));
            Add(point);
        }
        auto* enemy = new qCEntitySettingsGo;
        enemy->SetName("Enemy"_qs);
        enemy->m_uPoolSize = 2;
        if (enemyHitPoints)
        {
            auto* hitPoints = new qCEntityCpntHitPointSettings;
            hitPoints->m_bInitiallyActive = true;
            enemy->GetSettings().AddCpntSettings(hitPoints);
        }
        else
            enemy->GetSettings().AddCpntSettings(new CJournalCpntSettings("plain"));
        if (enemyBody)
        {
            auto* body = new qCEntityCpnt3dNodeSettings;
            body->m_oName.SetNameString("Body"_qs);
            body->m_bInitiallyActive = true;
            enemy->GetSettings().AddCpntSettings(body);
        }
        Add(enemy);
        return m_pWaves;
    }
    qCTkWaveSettings* AddWave(i32 count, const char* kind = "level:Enemy", const char* done = "w0")
    {
        auto* wave = new qCTkWaveSettings;
        wave->m_oWaveDoneCpntPicker.m_oMainId.SetNameString(qCTString<qChar>(done));
        auto* type = new qCTkWaveEnemyTypeSettings;
        type->m_oEntitySettingsGo.SetPath(qCTString<qChar>(kind));
        type->m_oSpawnPoints.Append("level:P0"_qs);
        type->m_oSpawnPoints.Append("level:P1"_qs);
        type->m_fFirstSpawnDelay = 0.05f;
        type->m_fSpawnInterval = 0.05f;
        type->m_iCountValuePicker.m_oDefault.SetInt(count);
        wave->m_vpEnemyTypes.Append(type);
        m_pWaves->AddWave(wave);
        return wave;
    }
    // The level takes the arena once its waves are set.
    void StartArena()
    {
        Add(m_pArena);
        Start();
        ASSERT_NE(m_pArena->GetEntity(), nullptr);
        m_pWave = static_cast<qCTkEntityCpntEnemyWave*>(
            m_pArena->GetEntity()->FindCpnt(qCTkEntityCpntEnemyWave::GetStaticMetaClass()));
        ASSERT_NE(m_pWave, nullptr);
        CJournalCpnt::s_sJournal.clear();
        m_pWave->Activate();
    }
    qCTkWave& Wave(u32 i)
    {
        EXPECT_LT(i, m_pWave->GetWaveCount());
        return m_pWave->GetWave(i);
    }
    void Kill(qCEntity* enemy)
    {
        auto* hitPoint = static_cast<qCEntityCpntHitPoint*>(enemy->FindCpnt(qCEntityCpntHitPoint::GetStaticMetaClass()));
        ASSERT_NE(hitPoint, nullptr);
        hitPoint->SetHitPoints(0.0f);
    }

    qCEntitySpawnerGo* m_pArena = nullptr;
    qCTkEntityCpntEnemyWaveSettings* m_pWaves = nullptr;
    qCTkEntityCpntEnemyWave* m_pWave = nullptr;
};
} // namespace

TEST_F(TkEnemyWavesTest, BatchesFillTheSpawnPointsAtTheInterval)
{
    AddArena();
    AddWave(5);
    StartArena();
    // Frames of 0.02 s, delay and interval 0.05 s: each batch fills the two points in order.
    std::vector<u32> alive;
    for (int i = 0; i < 9; ++i)
    {
        Frame();
        alive.push_back(Wave(0).m_vpAlive.GetCount());
    }
    EXPECT_EQ(alive, (std::vector<u32>{0, 0, 2, 2, 2, 4, 4, 4, 5}));
    EXPECT_EQ(Wave(0).m_vpAlive[0]->GetPosition().m_fX, 5.0f);
    EXPECT_EQ(Wave(0).m_vpAlive[1]->GetPosition().m_fX, -5.0f);
    EXPECT_EQ(Wave(0).m_iTotal, 5);
    // Everything is spawned only in the update after the last spawn.
    EXPECT_FALSE(Wave(0).m_bAllSpawned);
    Frame();
    EXPECT_TRUE(Wave(0).m_bAllSpawned);
}

TEST_F(TkEnemyWavesTest, DeathsAndDeparturesEndTheWavesThenTheFollowUp)
{
    AddArena();
    AddWave(2, "level:Enemy", "w0");
    AddWave(1, "level:Enemy", "w1");
    StartArena();
    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_EQ(Wave(0).m_vpAlive.GetCount(), 2u);
    qCEntity* first = Wave(0).m_vpAlive[0];
    qCEntity* second = Wave(0).m_vpAlive[1];
    // Death, then the same enemy leaving: gone once.
    Kill(first);
    EXPECT_EQ(Wave(0).m_iGone, 1);
    first->RequestDespawn(true);
    EXPECT_EQ(Wave(0).m_iGone, 1);
    EXPECT_EQ(m_pWave->GetCurrent(), 0);
    second->RequestDespawn(true);
    EXPECT_EQ(Wave(0).m_iGone, 2);
    EXPECT_TRUE(Wave(0).m_bFinished);
    EXPECT_EQ(m_pWave->GetCurrent(), 1);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "w0+ ");

    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_EQ(Wave(1).m_vpAlive.GetCount(), 1u);
    Kill(Wave(1).m_vpAlive[0]);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "w0+ w1+ all+ ");
    EXPECT_FALSE(m_pWave->IsActive()) << "the component ends after the last wave";
}

TEST_F(TkEnemyWavesTest, ReusedEnemiesShowTheirBodiesAgain)
{
    AddArena(true, true);
    // A pool of two: each later wave takes the two bodies of the one before.
    for (const char* done : {"w0", "w1", "w0"})
        AddWave(2, "level:Enemy", done);
    StartArena();
    for (u32 wave = 0; wave < 3; ++wave)
    {
        for (int i = 0; i < 4; ++i)
            Frame();
        ASSERT_EQ(Wave(wave).m_vpAlive.GetCount(), 2u) << "wave " << wave;
        const std::vector<qCEntity*> alive(Wave(wave).m_vpAlive.begin(), Wave(wave).m_vpAlive.end());
        for (qCEntity* enemy : alive)
        {
            auto* node = static_cast<qCEntityCpnt3dNode*>(enemy->FindCpnt(qCEntityCpnt3dNode::GetStaticMetaClass()));
            ASSERT_NE(node, nullptr) << "wave " << wave;
            EXPECT_TRUE(enemy->GetNode().IsActive()) << "wave " << wave;
            EXPECT_TRUE(node->GetNode().IsEnabled()) << "wave " << wave << ": the body is hidden";
        }
        for (qCEntity* enemy : alive)
            enemy->RequestDespawn(true);
        Frame();
    }
}

TEST_F(TkEnemyWavesTest, KindsWithoutHitPointsOrSettingsStillEnd)
{
    // Without hit points each enemy is handed back at once: it never counts as alive.
    AddArena(false);
    AddWave(2);
    AddWave(3, "level:Missing", "w1");
    StartArena();
    for (int i = 0; i < 6 && m_pWave->GetCurrent() == 0; ++i)
        Frame();
    EXPECT_EQ(m_pWave->GetCurrent(), 1);
    EXPECT_TRUE(Wave(0).m_vpAlive.IsEmpty());
    // A kind that cannot be found completes without spawning.
    for (int i = 0; i < 6 && m_pWave->IsActive(); ++i)
        Frame();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "w0+ w1+ all+ ");
    EXPECT_EQ(Wave(1).m_iGone, 0);
}

TEST_F(TkEnemyWavesTest, AnArenaBeingDestroyedEndsNoWave)
{
    // Kinds without hit points: the wave ends in its own update once all are spawned; here that
    // update runs while the arena's entity goes.
    AddArena(false);
    AddWave(1, "level:Enemy", "w0");
    StartArena();
    const u32 id = CJournalCpntSettings("all").m_oName.GetId();
    auto* all = static_cast<CJournalCpnt*>(m_pArena->GetEntity()->FindCpnt(CJournalCpnt::GetStaticMetaClass(), &id));
    ASSERT_NE(all, nullptr);
    all->Activate();
    CJournalCpnt::s_sJournal.clear();
    all->m_fnOnDeactivate = [this](CJournalCpnt*) {
        for (int i = 0; i < 3; ++i)
            m_pWave->PreUpdate(qSTime{0.1f, 1.0f});
    };
    m_pArena->GetEntity()->RequestDespawn(true);
    EXPECT_EQ(CJournalCpnt::s_sJournal.find("w0+"), std::string::npos) << CJournalCpnt::s_sJournal;
    EXPECT_EQ(m_pWave->GetCurrent(), 0);
    EXPECT_FALSE(Wave(0).m_bFinished);
}

TEST_F(TkEnemyWavesTest, HintMarkersFollowTheEnemiesLeftAfterTheIdleDelay)
{
    AddArena();
    auto* hints = new qCEntityCpntEntitySpawnerSettings;
    hints->m_oName.SetNameString("Hint Spawner"_qs);
    hints->m_oEntitySettingsGo.SetPath("level:Marker"_qs);
    m_pArena->GetSettings().AddCpntSettings(hints);
    auto* delay = new qCEntityCpntConstantValueSettings;
    delay->m_oName.SetNameString("Hint Timer Spawn"_qs);
    delay->m_oValue.SetFloat(0.1f);
    m_pArena->GetSettings().AddCpntSettings(delay);
    auto* marker = new qCEntitySettingsGo;
    marker->SetName("Marker"_qs);
    marker->m_uPoolSize = 1;
    marker->GetSettings().AddCpntSettings(new CJournalCpntSettings("marker"));
    Add(marker);
    AddWave(2);
    StartArena();
    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_EQ(Wave(0).m_vpAlive.GetCount(), 2u);
    EXPECT_FALSE(Wave(0).m_bHintsShown);
    // 0.1 s without a beaten enemy: the spawner's activation spawns one marker (further requests
    // are only counted), which then rides above the first enemy left.
    for (int i = 0; i < 6 && !Wave(0).m_bHintsShown; ++i)
        Frame();
    ASSERT_TRUE(Wave(0).m_bHintsShown);
    ASSERT_EQ(Wave(0).m_vpMarkers.GetCount(), 1u);
    Frame();
    const qCVec3 above = Wave(0).m_vpAlive[0]->GetPosition() + qCVec3(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(Wave(0).m_vpMarkers[0]->GetPosition().m_fY, above.m_fY);
    EXPECT_EQ(Wave(0).m_vpMarkers[0]->GetPosition().m_fX, above.m_fX);
    // The wave's end hands the markers back.
    Kill(Wave(0).m_vpAlive[1]);
    Kill(Wave(0).m_vpAlive[0]);
    EXPECT_TRUE(Wave(0).m_bFinished);
    EXPECT_TRUE(Wave(0).m_vpMarkers.IsEmpty());
    EXPECT_FALSE(Wave(0).m_bHintsShown);
}

TEST(TkEnemyWavesSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u, 3u})
    {
        qCTkEntityCpntEnemyWaveSettings written;
        written.m_oAllWavesDoneCpntPicker.m_oMainId.SetNameString("done"_qs);
        auto* wave = new qCTkWaveSettings;
        wave->m_uMaxHintMarkers = 9;
        auto* type = new qCTkWaveEnemyTypeSettings;
        type->m_oEntitySettingsGo.SetPath("level:Enemy"_qs);
        type->m_oSpawnPoints.Append("level:P0"_qs);
        type->m_iCountValuePicker.m_oDefault.SetInt(4);
        type->m_fFirstSpawnDelay = 2.5f;
        type->m_bSpareFlag = true;
        wave->m_vpEnemyTypes.Append(type);
        written.AddWave(wave);
        std::string text;
        {
            // The enemy type at this minor; the wave and the component at the newest they have.
            const qIMetaClass* typeClass[] = {qCTkWaveEnemyTypeSettings::GetStaticMetaClass()};
            const qIMetaClass* waveClass[] = {qCTkWaveSettings::GetStaticMetaClass()};
            const CMetaOlderVersions olderType(typeClass, 1, minor);
            const CMetaOlderVersions olderWave(waveClass, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntEnemyWaveSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        ASSERT_EQ(read.m_vpWaves.GetCount(), 1u);
        const qCTkWaveSettings& w = *read.m_vpWaves[0];
        EXPECT_EQ(w.m_uMaxHintMarkers, minor >= 1 ? 9u : 5u) << minor;
        ASSERT_EQ(w.m_vpEnemyTypes.GetCount(), 1u);
        const qCTkWaveEnemyTypeSettings& t = *w.m_vpEnemyTypes[0];
        EXPECT_EQ(t.m_iCountValuePicker.m_oDefault.GetInt(), 4) << "count stored either way, minor " << minor;
        EXPECT_EQ(t.m_fFirstSpawnDelay, minor >= 2 ? 2.5f : 1.0f) << minor;
        EXPECT_EQ(t.m_bSpareFlag, minor >= 1) << minor;
        EXPECT_EQ(t.m_oSpawnPoints.GetCount(), 1u);
        EXPECT_EQ(t.m_oEntitySettingsGo.GetOwner(), &read) << "linked to the component settings";
    }
    // Component data before minor 2 starts with a dropped list and holds no waves.
    for (u32 minor : {0u, 1u})
    {
        qCTkEntityCpntEnemyWaveSettings written;
        written.m_oAllWavesDoneCpntPicker.m_oMainId.SetNameString("done"_qs);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntEnemyWaveSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        // Written at an old minor the layout starts with the empty legacy list.
        qCTkEntityCpntEnemyWaveSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_TRUE(read.m_vpWaves.IsEmpty());
        EXPECT_EQ(read.m_oAllWavesDoneCpntPicker.m_oMainId.GetId() != 0, minor >= 1) << minor;
    }
}
// The wave component's debug drawing reaches the debug slot of every object each wave's spawner
// has spawned.
TEST_F(TkEnemyWavesTest, DebugDrawReachesWhatEveryWaveSpawned)
{
    AddArena();
    AddWave(1);
    AddWave(1, "level:Enemy", "w1");
    StartArena();
    ASSERT_EQ(m_pWave->GetWaveCount(), 2u);
    CDrawnSpawnableSettings settings;
    qCSpawnData data;
    ASSERT_NE(Wave(0).m_oSpawner.Spawn(settings, data), nullptr);
    ASSERT_NE(Wave(1).m_oSpawner.Spawn(settings, data), nullptr);
    ASSERT_NE(Wave(1).m_oSpawner.Spawn(settings, data), nullptr);
    m_pWave->DebugDraw(nullptr, nullptr);
    EXPECT_EQ(settings.m_iDraws, 3);
    Wave(0).m_oSpawner.DespawnAll();
    Wave(1).m_oSpawner.DespawnAll();
}

} // namespace TkEnemyWavesTests

