// The combat sample level in the game's scene: the watcher's detector sees nothing while the wall
// hides the walking hero, then sees it once it leaves the wall's shadow and logs that once; the
// watcher, an enemy, then takes the hero as its target, engages it and strikes it once.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "kernel/files/File.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/LogTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/HitPoint.h"
#include "game/core/TkAggro.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace TkSampleCombatTest
{
// Loads the combat sample level from disk into the fixture's scene and steps it in fixed ticks of
// 0.05 s, judging the outcome from component state and captured log text. Both tests open a log
// capture, run the start helper under ASSERT_NO_FATAL_FAILURE, then advance a qSTime before each
// scene update. The spawners are found in the level member and keep their place for the whole
// test, while the entities are asked from them again as the frames pass. Teardown undoes the start
// only if it ran to its end.
class TkSampleCombat : public TkRootStateFixture
{
protected:
    // The sample level read, its hero and watcher found, the level in the scene and the game on.
    void StartSample()
    {
        // Built from the executable's folder, so the working directory does not matter, but the
        // executable must sit three folders below the one that holds data.
        qCTString<> path;
        AppendExecutableFolder(path);
        path.Append("..\\..\\..\\data\\TiklinsResources\\Levels\\Game\\Sample_Combat.level.ot"_qs);
        NormalisePath(path, false);
        const std::string file = ToPosixPath(path);
        // A failed ASSERT returns from this helper only, not from the test that called it, which
        // is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
        ASSERT_TRUE(ReadLevelTextFile(&m_oLevel, file.c_str(), nullptr, nullptr));
        m_pHero = m_oLevel.FindGo<qCEntitySpawnerGo>("SampleCombatHero"_qs);
        m_pWatcher = m_oLevel.FindGo<qCEntitySpawnerGo>("SampleCombatWatcher"_qs);
        // Checked before the level joins the scene, so an object renamed in the level data stops
        // the test with nothing to undo.
        ASSERT_NE(m_pHero, nullptr);
        ASSERT_NE(m_pWatcher, nullptr);
        Scene().AddLevel(&m_oLevel, true);
        Scene().StartGame();
        // Set last: if an assertion above returns early, it stays false and TearDown leaves the
        // scene alone.
        m_bStarted = true;
    }
    void TearDown() override
    {
        if (m_bStarted)
        {
            // The reverse of the start order. The scene was handed the address of m_oLevel, a
            // member that dies with the fixture, so the level has to come out here, before the
            // base class tears down its own state.
            Scene().StopGame();
            Scene().RemoveLevel(&m_oLevel);
        }
        TkRootStateFixture::TearDown();
    }

    qCGameLevel m_oLevel;
    qCEntitySpawnerGo* m_pHero = nullptr;
    qCEntitySpawnerGo* m_pWatcher = nullptr;
    bool m_bStarted = false;
};

TEST_F(TkSampleCombat, TheWatcherSeesTheHeroOnlyOutOfTheWallsShadow)
{
    // Opened before the start, so lines logged during loading are captured too.
    CLogCapture log;
    ASSERT_NO_FATAL_FAILURE(StartSample());
    qCEntitySpawnerGo* hero = m_pHero;
    qCEntitySpawnerGo* watcher = m_pWatcher;
    const std::string saw = "Sample combat: the watcher saw the hero leave the wall's shadow";
    qSTime time;
    f32 seenAt = -1.0f, heroAtSight = 0.0f;
    u32 hiddenFrames = 0;
    // Ends at the first sighting, or after 300 frames, which is 15 s of game time.
    for (int frame = 0; frame < 300 && seenAt < 0.0f; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
        const qCEntity* heroEntity = hero->GetEntity();
        const qCEntity* watcherEntity = watcher->GetEntity();
        ASSERT_NE(heroEntity, nullptr);
        ASSERT_NE(watcherEntity, nullptr);
        // The component is looked up by its meta class, which is what justifies the static_cast; a
        // null result stays null through the cast and is caught below.
        const auto* detector = static_cast<const qCEntityCpntGpnDetector*>(
            watcherEntity->FindCpnt(qCEntityCpntGpnDetector::s_pMetaClass));
        ASSERT_NE(detector, nullptr);
        // Relative to the watcher: the hero walks along x at z = 6 behind the wall.
        const f32 x = heroEntity->GetPosition()[0] - watcherEntity->GetPosition()[0];
        // The sighting is expected at 2.4 give or take 0.15, so from 2.25 on; this bound tightens
        // the near end to 2.3, since a detection below it fails at once.
        if (x < 2.3f)
        {
            EXPECT_EQ(detector->GetDetectedCount(), 0u) << "seen behind the wall at x = " << x;
            EXPECT_FALSE(log.Contains(saw));
            ++hiddenFrames;
        }
        if (detector->GetDetectedCount() > 0)
        {
            // Frames count from 0 but time has already advanced, hence the + 1: frame 229 gives
            // 230 * 0.05 = 11.5 s.
            seenAt = f32(frame + 1) * 0.05f;
            heroAtSight = x;
        }
    }
    // More than 7.5 s of hidden frames, so the checks in that branch cannot pass merely by never
    // running.
    EXPECT_GT(hiddenFrames, 150u) << "the hero walked in the shadow for most of its way";
    ASSERT_GT(seenAt, 0.0f) << log.Text();
    EXPECT_NEAR(heroAtSight, 2.4f, 0.15f);
    EXPECT_NEAR(seenAt, 11.5f, 0.3f);
    // One more second, as the log line need not appear in the same frame as the detection.
    for (int frame = 0; frame < 20; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
    }
    EXPECT_TRUE(log.Contains(saw)) << log.Text();
}

TEST_F(TkSampleCombat, TheEnemyEngagesTheHeroThenStrikesItOnce)
{
    CLogCapture log;
    ASSERT_NO_FATAL_FAILURE(StartSample());
    qCEntitySpawnerGo* hero = m_pHero;
    qCEntitySpawnerGo* watcher = m_pWatcher;
    const std::string engagedLine = "Sample combat: the enemy engaged the hero";
    const std::string hitLine = "Sample combat: the hero was hit, 2 hit points left";
    qSTime time;
    f32 engagedAt = -1.0f, hitAt = -1.0f, assignedAt = -1.0f;
    // All 320 frames run, 16 s in total, with no early exit: a second strike within that time
    // would still reach the log and fail the check at the end.
    for (int frame = 0; frame < 320; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
        const f32 now = f32(frame + 1) * 0.05f;
        const auto* attacker = static_cast<const qCTkEntityCpntAggroAttacker*>(
            watcher->GetEntity()->FindCpnt(qCTkEntityCpntAggroAttacker::s_pMetaClass));
        ASSERT_NE(attacker, nullptr);
        // The three times start at -1 and are set once, in the first frame that shows the event;
        // one that never happens stays negative and fails its range check below.
        if (assignedAt < 0.0f && attacker->HasTarget())
            assignedAt = now;
        if (engagedAt < 0.0f && log.Contains(engagedLine))
        {
            engagedAt = now;
            EXPECT_TRUE(attacker->IsEngaged());
            EXPECT_FALSE(log.Contains(hitLine)) << "the strike comes later";
        }
        if (hitAt < 0.0f && log.Contains(hitLine))
            hitAt = now;
    }
    EXPECT_NEAR(assignedAt, 11.5f, 0.3f) << "assigned as the detector first sees the hero";
    EXPECT_NEAR(engagedAt, 13.1f, 0.3f) << log.Text();
    EXPECT_NEAR(hitAt, 13.7f, 0.3f) << log.Text();
    // The two ranges alone would accept both events at 13.4 s; this demands a real delay between
    // engaging and striking.
    EXPECT_GE(hitAt - engagedAt, 0.5f);
    const auto* hitPoints = static_cast<const qCEntityCpntHitPoint*>(
        hero->GetEntity()->FindCpnt(qCEntityCpntHitPoint::s_pMetaClass));
    ASSERT_NE(hitPoints, nullptr);
    EXPECT_EQ(hitPoints->GetHitPoints(), 2.0f) << "one strike of 1 of 3";
    // First and last occurrence coincide when the line appears once. They would also match if it
    // were absent, but then hitAt is still -1 and has failed above.
    EXPECT_EQ(log.Text().find(hitLine), log.Text().rfind(hitLine)) << "struck once";
    const qCGlobalEntityValue* count =
        GetGlobalValueContext(&Scene())->FindValue(qCTkAggroSceneContext::kAssignedValueId);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->m_oValue.GetInt(), 1) << "\"Ennemy count in aggro\"";
}
} // namespace TkSampleCombatTest
