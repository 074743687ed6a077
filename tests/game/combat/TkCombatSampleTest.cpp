// The combat sample's patrols in the game's scene: the patrol adopts its three villagers and steers
// them, the villagers walk it from their start time and the watcher on its fourth point logs the
// first one coming near, and the beast leaves its first point once its wait runs out.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game/combat/TkBeast.h"
#include "game/combat/TkPatrolPath.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace TkCombatSampleTest
{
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
    ASSERT_NE(patrol->GetEntity(), nullptr);
    auto* path = static_cast<qCTkEntityCpntPatrolPath*>(patrol->GetEntity()->FindCpnt(qCTkEntityCpntPatrolPath::s_pMetaClass));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetFollowers().GetCount(), 3u);
    EXPECT_EQ(path->GetSlotCount(), 3u) << "adopted before the path started: all three are steered";
    ASSERT_NE(beastPath->GetEntity(), nullptr);
    auto* walk = static_cast<qCTkEntityCpntBeastPatrolPath*>(
        beastPath->GetEntity()->FindCpnt(qCTkEntityCpntBeastPatrolPath::s_pMetaClass));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetBeast(), beast->GetEntity());
    for (int frame = 0; frame < 60 && walk->GetState() == qCTkEntityCpntBeastPatrolPath::State_Waiting; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
    }
    EXPECT_NE(walk->GetState(), qCTkEntityCpntBeastPatrolPath::State_Waiting) << "a wait of at most 2 s";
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
        f32 t = step, reachedAt = -1.0f;
        u32 highest = 0;
        for (; t < 20.0f; t += step)
        {
            time.Advance(step);
            Scene().Update(time);
            if (t < 9.9f)
            {
                ASSERT_TRUE(villager->GetEntity()->GetPosition().IsNear(start, 1e-4f)) << "walked before its start at " << t;
            }
            highest = std::max(highest, path->GetCurrentIndex());
            if (reachedAt < 0.0f && log.Contains(line))
                reachedAt = t;
        }
        EXPECT_EQ(highest, 3u) << "the group went on to the fourth point";
        EXPECT_NEAR(reachedAt, 17.4f, 0.8f) << log.Text();
        u32 logged = 0;
        for (const CLogCapture::SLine& entry : log.Lines())
            logged += entry.m_sText.find(line) != std::string::npos ? 1u : 0u;
        EXPECT_EQ(logged, 1u);
        Scene().StopGame();
        Scene().RemoveLevel(&level);
    }
}
} // namespace TkCombatSampleTest
