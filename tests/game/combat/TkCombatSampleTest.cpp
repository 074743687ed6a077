// The combat sample's patrols in the game's scene: the patrol adopts its three villagers and steers
// them, and the beast leaves its first point once its wait runs out.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game/combat/TkBeast.h"
#include "game/combat/TkPatrolPath.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"

#include <gtest/gtest.h>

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
} // namespace TkCombatSampleTest
