// The combat sample's patrols in the game's scene: the patrol adopts its three villagers and steers
// them, the villagers walk it from their start time and the watcher on its fourth point logs the
// first one coming near, and the beast leaves its first point once its wait runs out.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "game/combat/TkBeast.h"
#include "game/combat/TkEnemyWaves.h"
#include "game/combat/TkPatrolPath.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "kernel/system/LogTestSupport.h"
#include "render/scenegraph/Graphic3dObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace TkCombatSampleTest
{
// Loads the combat sample level from its text file into the fixture's scene and plays it by
// advancing a clock and updating the scene with it. Each test finds the spawners it needs by name,
// adds the level, starts the game, and reaches the entities and their components through those
// spawners once updates have run. The level is a local object, so a test ends by stopping the game
// and removing the level from the scene before it goes away.
class TkCombatSample : public TkRootStateFixture
{
};

TEST_F(TkCombatSample, PatrolAdoptsItsVillagersAndTheBeastSetsOff)
{
    const std::string file = SampleDataFile("Levels\\Game\\Sample_Combat.level.ot");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr));
    auto* patrol = level.FindGo<qCEntitySpawnerGo>("SampleCombatPatrol"_qs);
    auto* beast = level.FindGo<qCEntitySpawnerGo>("SampleCombatBeast"_qs);
    auto* beastPath = level.FindGo<qCEntitySpawnerGo>("SampleCombatBeastPath"_qs);
    ASSERT_NE(patrol, nullptr);
    ASSERT_NE(beast, nullptr);
    ASSERT_NE(beastPath, nullptr);

    Scene().AddLevel(&level, true);
    Scene().StartGame();
    qSTime time;
    time.Advance(0.05f);
    Scene().Update(time);
    // The spawners are found in the level before the game starts; their entities are asked for
    // after the first update.
    ASSERT_NE(patrol->GetEntity(), nullptr);
    auto* path = static_cast<qCTkEntityCpntPatrolPath*>(patrol->GetEntity()->FindCpnt(qCTkEntityCpntPatrolPath::s_pMetaClass));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetFollowers().GetCount(), 3u);
    // Followers are the entities adopted and slots are the ones steered, so equal counts show that
    // nobody was adopted too late to be steered.
    EXPECT_EQ(path->GetSlotCount(), 3u) << "adopted before the path started: all three are steered";
    ASSERT_NE(beastPath->GetEntity(), nullptr);
    auto* walk = static_cast<qCTkEntityCpntBeastPatrolPath*>(
        beastPath->GetEntity()->FindCpnt(qCTkEntityCpntBeastPatrolPath::s_pMetaClass));
    ASSERT_NE(walk, nullptr);
    // The path found its beast through the level's data: it is the very entity the beast's spawner
    // made.
    EXPECT_EQ(walk->GetBeast(), beast->GetEntity());
    // 60 frames of 0.05 s are 3 s, more than the longest wait, so the loop also ends if the beast
    // never sets off.
    for (int frame = 0; frame < 60 && walk->GetState() == qCTkEntityCpntBeastPatrolPath::State_Waiting; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
    }
    EXPECT_NE(walk->GetState(), qCTkEntityCpntBeastPatrolPath::State_Waiting) << "a wait of at most 2 s";
    // Setting off makes the second point the current one at once, before the beast gets there.
    EXPECT_EQ(walk->GetCurrentIndex(), 1u);
    Scene().StopGame();
    Scene().RemoveLevel(&level);
}
TEST_F(TkCombatSample, VillagersWalkThePatrolToItsFourthPointFromTheirStartTime)
{
    const std::string file = SampleDataFile("Levels\\Game\\Sample_Combat.level.ot");
    const std::string line = "Sample combat: the patrol reached its fourth point";
    // The same walk at two frame rates, as the demo runs it on a quick or a loaded machine.
    for (const f32 step : {0.05f, 0.1f})
    {
        SCOPED_TRACE(step);
        // The capture and the level are new for each frame rate, so the count of log lines below
        // covers one run only.
        CLogCapture log;
        qCGameLevel level;
        ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr));
        auto* patrol = level.FindGo<qCEntitySpawnerGo>("SampleCombatPatrol"_qs);
        auto* villager = level.FindGo<qCEntitySpawnerGo>("SampleCombatVillagerA"_qs);
        ASSERT_NE(patrol, nullptr);
        ASSERT_NE(villager, nullptr);
        Scene().AddLevel(&level, true);
        Scene().StartGame();
        qSTime time;
        time.Advance(step);
        Scene().Update(time);
        ASSERT_NE(patrol->GetEntity(), nullptr);
        ASSERT_NE(villager->GetEntity(), nullptr);
        auto* path = static_cast<qCTkEntityCpntPatrolPath*>(patrol->GetEntity()->FindCpnt(qCTkEntityCpntPatrolPath::s_pMetaClass));
        ASSERT_NE(path, nullptr);
        const qCVec3 start = villager->GetEntity()->GetPosition();
        // The clock has already had one update, so t starts at one step. A negative reachedAt
        // means the line has not been logged yet.
        f32 t = step, reachedAt = -1.0f;
        u32 highest = 0;
        for (; t < 20.0f; t += step)
        {
            time.Advance(step);
            Scene().Update(time);
            // The villager must stand still up to here; the exact frame in which it starts walking
            // is left open.
            if (t < 9.9f)
            {
                ASSERT_TRUE(villager->GetEntity()->GetPosition().IsNear(start, 1e-4f)) << "walked before its start at " << t;
            }
            // The highest index is kept, not the last, because the patrol may move on to another
            // point before the 20 s are over.
            highest = std::max(highest, path->GetCurrentIndex());
            if (reachedAt < 0.0f && log.Contains(line))
                reachedAt = t;
        }
        // Indexes count from 0, so 3 is the fourth point.
        EXPECT_EQ(highest, 3u) << "the group went on to the fourth point";
        // Accepts 16.6 to 18.2 s, one range for both step lengths.
        EXPECT_NEAR(reachedAt, 17.4f, 0.8f) << log.Text();
        u32 logged = 0;
        for (const CLogCapture::SLine& entry : log.Lines())
            logged += entry.m_sText.find(line) != std::string::npos ? 1u : 0u;
        // The run goes on after the line first appears, so this also shows that the watcher does
        // not repeat it.
        EXPECT_EQ(logged, 1u);
        Scene().StopGame();
        Scene().RemoveLevel(&level);
    }
}
// Two enemies, then one: the pool of two hands the second wave a body the first wave left; it is
// drawn again.
TEST_F(TkCombatSample, TheSecondWavesReusedEnemyShowsItsBody)
{
    const std::string file = SampleDataFile("Levels\\Game\\Sample_Combat.level.ot");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr));
    auto* arena = level.FindGo<qCEntitySpawnerGo>("SampleCombatArena"_qs);
    ASSERT_NE(arena, nullptr);
    Scene().AddLevel(&level, true);
    Scene().StartGame();
    qSTime time;
    // Every enemy seen in the first wave is remembered by its address, which is how the reused one
    // is recognised later.
    std::vector<qCEntity*> firstWave;
    qCTkEntityCpntEnemyWave* waves = nullptr;
    // At most 400 frames of 0.05 s, that is 20 s; the loop normally ends earlier, with the second
    // wave's first enemy.
    for (int frame = 0; frame < 400; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
        // The arena's entity may not exist in the first frames, so it is asked for again until it
        // does.
        if (!waves && arena->GetEntity())
            waves = static_cast<qCTkEntityCpntEnemyWave*>(arena->GetEntity()->FindCpnt(qCTkEntityCpntEnemyWave::s_pMetaClass));
        if (!waves)
            continue;
        // The list holds the enemies alive at this moment, so it is read in each frame and new
        // ones are added once.
        for (qCEntity* enemy : waves->GetWave(0).m_vpAlive)
            if (std::find(firstWave.begin(), firstWave.end(), enemy) == firstWave.end())
                firstWave.push_back(enemy);
        if (!waves->GetWave(1).m_vpAlive.IsEmpty())
            break;
    }
    // The checks from here on do not return on failure, so the game is still stopped and the level
    // removed at the end.
    EXPECT_EQ(firstWave.size(), 2u);
    // Null when no arena was found or the second wave does not have exactly one enemy; the checks
    // on its body are then skipped.
    qCEntity* reused = waves && waves->GetWave(1).m_vpAlive.GetCount() == 1 ? waves->GetWave(1).m_vpAlive[0] : nullptr;
    EXPECT_NE(reused, nullptr) << "the second wave's enemy";
    if (reused)
    {
        EXPECT_NE(std::find(firstWave.begin(), firstWave.end(), reused), firstWave.end()) << "taken from the pool";
        auto* body = static_cast<qCEntityCpnt3dGraphicObject*>(reused->FindCpnt(qCEntityCpnt3dGraphicObject::s_pMetaClass));
        EXPECT_NE(body, nullptr);
        if (body)
        {
            // The body is drawn through a chain, and one link left off from its first use would
            // hide it: the component, the entity's node, the body's own node and its scale node.
            EXPECT_TRUE(body->IsActive());
            EXPECT_TRUE(reused->GetNode().IsActive());
            EXPECT_TRUE(body->GetNode().IsEnabled());
            EXPECT_TRUE(body->GetScaleNode().IsActive());
            // The drawable may be absent, and its visible flag is then not checked.
            if (body->GetDrawable())
            {
                EXPECT_TRUE(body->GetDrawable()->m_bVisible);
            }
        }
    }
    Scene().StopGame();
    Scene().RemoveLevel(&level);
}
} // namespace TkCombatSampleTest
