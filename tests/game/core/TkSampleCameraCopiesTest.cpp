// The camera copies level's copies of the navigation and combat subjects, in the game's scene: the
// walker waits until camera B has settled (2 s), then goes round the end of its low wall, never
// through it, and stops at its target; the arena shows two enemies, then one, and then none.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game/combat/TkEnemyWaves.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/navigation/GameDetourFlagsTestSupport.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace TkSampleCameraCopiesTest
{
class TkSampleCameraCopies : public TkRootStateFixture
{
};

u32 Alive(qCTkEntityCpntEnemyWave& waves)
{
    u32 alive = 0;
    for (u32 i = 0; i < waves.GetWaveCount(); ++i)
        alive += waves.GetWave(i).m_vpAlive.GetCount();
    return alive;
}

TEST_F(TkSampleCameraCopies, TheWalkerGoesRoundItsWallAndTheArenaRunsTwoWaves)
{
    const CGameDetourFlagsForm gameForm;
    const std::string file = SampleDataFile("Levels\\Game\\Sample_CameraCopies.level.ot");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr));
    auto* walker = level.FindGo<qCEntitySpawnerGo>("SampleSeenWalker"_qs);
    auto* arena = level.FindGo<qCEntitySpawnerGo>("SampleSeenArena"_qs);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(arena, nullptr);

    CLogCapture log;
    Scene().AddLevel(&level, true);
    Scene().StartGame();
    ASSERT_NE(walker->GetEntity(), nullptr);
    ASSERT_NE(arena->GetEntity(), nullptr);
    auto* waves = static_cast<qCTkEntityCpntEnemyWave*>(
        arena->GetEntity()->FindCpnt(qCTkEntityCpntEnemyWave::GetStaticMetaClass()));
    ASSERT_NE(waves, nullptr);

    // The wall stands from x -6.8 to -4.6 at z 3.0 to 3.3; the walker starts at (-5.7, 4.1) behind
    // it and goes to (-5, 1.6), beside the watcher.
    qSTime time;
    f32 arrived = -1.0f;
    // The number of enemies standing each time it changes, and when.
    std::vector<std::pair<u32, f32>> standing{{0u, 0.0f}};
    while (time.m_fTotal < 11.0f)
    {
        time.Advance(0.05f);
        Scene().Update(time);
        const qCVec3 at = walker->GetEntity()->GetPosition();
        if (time.m_fTotal < 1.9f)
        {
            EXPECT_NEAR(at[0], -5.7f, 0.05f) << "moved before camera B settled, at " << time.m_fTotal << " s";
            EXPECT_NEAR(at[2], 4.1f, 0.05f) << "moved before camera B settled, at " << time.m_fTotal << " s";
        }
        if (at[2] > 2.9f && at[2] < 3.4f)
        {
            EXPECT_TRUE(at[0] > -4.6f || at[0] < -6.8f) << "through the wall at " << at[0] << ", " << at[2];
        }
        if (arrived < 0.0f && std::hypot(at[0] + 5.0f, at[2] - 1.6f) < 0.3f)
            arrived = time.m_fTotal;
        const u32 alive = Alive(*waves);
        if (alive != standing.back().first)
            standing.emplace_back(alive, time.m_fTotal);
    }
    EXPECT_GT(arrived, 3.5f);
    EXPECT_LT(arrived, 6.0f);
    const qCVec3 end = walker->GetEntity()->GetPosition();
    // And stays there.
    EXPECT_NEAR(end[0], -5.0f, 0.3f);
    EXPECT_NEAR(end[2], 1.6f, 0.3f);

    // Two at 2 s for 1.5 s, one half a second later for 1.5 s.
    const std::vector<std::pair<u32, f32>> expected{{0u, 0.0f}, {2u, 2.0f}, {0u, 3.5f}, {1u, 4.0f}, {0u, 5.5f}};
    ASSERT_EQ(standing.size(), expected.size()) << log.Text();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(standing[i].first, expected[i].first) << "change " << i;
        EXPECT_NEAR(standing[i].second, expected[i].second, 0.3f) << "change " << i;
    }
    // The copies log nothing of their own.
    EXPECT_FALSE(log.Contains("Sample navigation:")) << log.Text();
    EXPECT_FALSE(log.Contains("Sample combat:")) << log.Text();
    Scene().StopGame();
    Scene().RemoveLevel(&level);
}
} // namespace TkSampleCameraCopiesTest
