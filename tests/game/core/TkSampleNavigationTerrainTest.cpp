// The navigation sample's terrain in the game's scene: the tiles made from its height map's
// navigation generator join the scene's Detour world, the generator is listed in the scene's Detour
// context, and its walker sets off at its time, crosses to its target and logs its arrival once.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/navigation/GameDetourFlagsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourSceneContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace TkSampleNavigationTerrainTest
{
class TkSampleNavigationTerrain : public TkRootStateFixture
{
};

TEST_F(TkSampleNavigationTerrain, TilesBuiltFromTheHeightMapCarryTheWalkerToItsTarget)
{
    const CGameDetourFlagsForm gameForm;
    const std::string file = SampleDataFile("Levels\\Game\\Sample_Navigation.level.ot");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
    CLogCapture log;
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr)) << log.Text();
    auto* mesh = level.FindGo<qCBasicDetourNavMeshByTilesGo>("SampleTerrainNavMesh"_qs);
    auto* walker = level.FindGo<qCEntitySpawnerGo>("SampleTerrainWalker"_qs);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(walker, nullptr);

    Scene().AddLevel(&level, true);
    const qCDetourSceneContext* context = FindDetourSceneContext(&Scene());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->m_lHmGenerators.GetCount(), 1u) << "the height map's generator is listed";
    EXPECT_EQ(mesh->GetMesh().m_iTilesInDetourCount, 4) << log.Text();
    Scene().StartGame();
    const std::string arrived = "Sample navigation: the walker crossed the terrain";
    qSTime time;
    f32 t = 0.0f, arrivedAt = -1.0f;
    qCVec3 start;
    for (; t < 20.0f && arrivedAt < 0.0f; t += 0.05f)
    {
        time.Advance(0.05f);
        Scene().Update(time);
        ASSERT_NE(walker->GetEntity(), nullptr);
        if (t < 0.06f)
            start = walker->GetEntity()->GetPosition();
        if (t < 16.3f)
        {
            ASSERT_TRUE(walker->GetEntity()->GetPosition().IsNear(start, 1e-4f)) << "set off early at " << t;
        }
        if (log.Contains(arrived))
            arrivedAt = t;
    }
    EXPECT_NEAR(arrivedAt, 18.6f, 0.6f) << log.Text();
    EXPECT_NEAR(walker->GetEntity()->GetPosition()[0] - start[0], 4.0f, 0.3f);
    Scene().StopGame();
    Scene().RemoveLevel(&level);
}
} // namespace TkSampleNavigationTerrainTest
