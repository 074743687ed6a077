// The navigation sample level in the game's scene: its tiles join the scene's Detour world, and its
// walker goes round the wall's end to the point behind it, where it logs its arrival once; the
// single mesh's crowd walks three walkers across it.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/navigation/GameDetourFlagsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourNavMeshGo.h"
#include "navigation/navmesh/DetourWorld.h"
#include "navigation/navmesh/DetourSceneContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace TkSampleNavigationTest
{
class TkSampleNavigation : public TkRootStateFixture
{
};

TEST_F(TkSampleNavigation, TheWalkerGoesRoundTheWallsEndAndArrives)
{
    const CGameDetourFlagsForm gameForm;
    const std::string file = SampleDataFile("Levels\\Game\\Sample_Navigation.level.ot");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr));
    auto* mesh = level.FindGo<qCBasicDetourNavMeshByTilesGo>("SampleNavMesh"_qs);
    auto* walker = level.FindGo<qCEntitySpawnerGo>("SampleWalker"_qs);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(walker, nullptr);

    CLogCapture log;
    Scene().AddLevel(&level, true);
    EXPECT_EQ(mesh->GetMesh().m_iTilesInDetourCount, 4) << log.Text();
    Scene().StartGame();
    // The level's corner: the walker starts 4 in from it, the wall stands at 7.5 to 8.5 up to 12.
    const qCVec3 corner = mesh->GetMesh().m_oLocalBounds.m_v3Min + qCVec3(0.0f, 2.0f, 0.0f);
    qSTime time;
    f32 farthest = -1e9f;
    const std::string arrived = "Sample navigation: the walker went round the wall and arrived";
    for (int frame = 0; frame < 400 && !log.Contains(arrived); ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
        if (const qCEntity* entity = walker->GetEntity())
        {
            const qCVec3 at = entity->GetPosition() - corner;
            farthest = std::fmax(farthest, at[2]);
            if (at[2] < 11.5f)
            {
                EXPECT_TRUE(at[0] < 7.5f || at[0] > 8.5f) << "through the wall at " << at[0] << ", " << at[2];
            }
        }
    }
    ASSERT_NE(walker->GetEntity(), nullptr);
    EXPECT_TRUE(log.Contains(arrived)) << log.Text();
    EXPECT_GT(farthest, 12.0f) << "past the wall's end";
    // Two seconds on it still stands there: the walk ends with the arrival.
    for (int frame = 0; frame < 40; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
    }
    const qCVec3 end = walker->GetEntity()->GetPosition() - corner;
    EXPECT_NEAR(end[0], 12.0f, 0.3f);
    EXPECT_NEAR(end[2], 4.0f, 0.3f);
    Scene().StopGame();
    Scene().RemoveLevel(&level);
}
} // namespace TkSampleNavigationTest

namespace TkSampleNavigationTest
{
// The single whole mesh becomes the scene's current one; its crowd takes the three walkers across
// it once they set off, far enough from the other sample events.
TEST_F(TkSampleNavigation, TheCrowdWalksItsThreeWalkersAcross)
{
    const CGameDetourFlagsForm gameForm;
    qCTString<> path;
    AppendExecutableFolder(path);
    path.Append("..\\..\\..\\data\\TiklinsResources\\Levels\\Game\\Sample_Navigation.level.ot"_qs);
    NormalisePath(path, false);
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, ToPosixPath(path).c_str(), nullptr, nullptr));
    auto* mesh = level.FindGo<qCBasicDetourNavMeshGo>("SampleCrowdMesh"_qs);
    ASSERT_NE(mesh, nullptr);

    CLogCapture log;
    Scene().AddLevel(&level, true);
    qCDetourSceneContext* context = FindDetourSceneContext(&Scene());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->m_oWorld.m_pCurrentNavMesh, &mesh->GetMesh());
    ASSERT_NE(mesh->GetCrowd(), nullptr);
    Scene().StartGame();
    qSTime time;
    const std::string arrived = "Sample navigation: the crowd walked its three walkers to their targets";
    for (int frame = 0; frame < 400 && !log.Contains(arrived); ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
    }
    EXPECT_TRUE(log.Contains(arrived)) << log.Text();
    EXPECT_TRUE(log.Contains("Sample navigation: three walkers joined the crowd"));
    // Between the lantern's last pause (about 7.8 s) and the tiled mesh's walker (about 10.5 s).
    EXPECT_GT(time.m_fTotal, 8.4f);
    EXPECT_LT(time.m_fTotal, 9.9f);
    dtCrowd& crowd = mesh->GetCrowd()->GetDetourCrowd();
    u32 active = 0;
    for (i32 i = 0; i < crowd.getAgentCount(); ++i)
        active += crowd.getAgent(i)->active ? 1 : 0;
    EXPECT_EQ(active, 3u);
    Scene().StopGame();
    Scene().RemoveLevel(&level);
    EXPECT_EQ(context->m_oWorld.m_pCurrentNavMesh, nullptr);
}
} // namespace TkSampleNavigationTest

namespace TkSampleNavigationTest
{
// The three followers close in on their leader by cohesion while separation keeps every two of them
// (and each and the leader) apart; the watch logs that once, after they have stayed round the
// leader for a second.
TEST_F(TkSampleNavigation, TheFollowersGatherWithoutOverlapping)
{
    const CGameDetourFlagsForm gameForm;
    const std::string file = SampleDataFile("Levels\\Game\\Sample_Navigation.level.ot");
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr));
    qCEntitySpawnerGo* bodies[4] = {level.FindGo<qCEntitySpawnerGo>("SampleLeader"_qs),
                                    level.FindGo<qCEntitySpawnerGo>("SampleFollower1"_qs),
                                    level.FindGo<qCEntitySpawnerGo>("SampleFollower2"_qs),
                                    level.FindGo<qCEntitySpawnerGo>("SampleFollower3"_qs)};
    for (const qCEntitySpawnerGo* body : bodies)
        ASSERT_NE(body, nullptr);

    CLogCapture log;
    Scene().AddLevel(&level, true);
    Scene().StartGame();
    qSTime time;
    const std::string gathered = "Sample movement: the followers gathered without overlapping";
    f32 closest = 1e9f, farthest = 0.0f;
    for (int frame = 0; frame < 600 && !log.Contains(gathered); ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
        for (u32 i = 0; i < 4; ++i)
            for (u32 j = i + 1; j < 4; ++j)
            {
                if (!bodies[i]->GetEntity() || !bodies[j]->GetEntity())
                    continue;
                const qCVec3 d = bodies[j]->GetEntity()->GetPosition() - bodies[i]->GetEntity()->GetPosition();
                closest = std::fmin(closest, std::hypot(d[0], d[2]));
            }
    }
    EXPECT_TRUE(log.Contains(gathered)) << log.Text();
    EXPECT_FALSE(log.Contains("overlap (")) << log.Text();
    EXPECT_GE(closest, 1.0f) << "two bodies of radius 0.5 touched";
    for (u32 i = 1; i < 4; ++i)
    {
        const qCVec3 d = bodies[i]->GetEntity()->GetPosition() - bodies[0]->GetEntity()->GetPosition();
        farthest = std::fmax(farthest, std::hypot(d[0], d[2]));
    }
    EXPECT_LT(farthest, 3.0f) << "gathered round the leader";
    // Between the combat watcher's sighting (about 11.5 s) and the crate's rebuild (12.5 s).
    EXPECT_GT(time.m_fTotal, 11.8f);
    EXPECT_LT(time.m_fTotal, 12.2f);
    Scene().StopGame();
    Scene().RemoveLevel(&level);
}
} // namespace TkSampleNavigationTest

namespace TkSampleNavigationTest
{
// New bounds through the mesh object's own tool (scale by 1: the same box) build every tile again
// from the level's collision floor, in the scene's Detour world.
TEST_F(TkSampleNavigation, NewBoundsRebuildTheTilesFromTheLevel)
{
    const CGameDetourFlagsForm gameForm;
    const std::string file = SampleDataFile("Levels\\Game\\Sample_Navigation.level.ot");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr));
    auto* meshGo = level.FindGo<qCBasicDetourNavMeshByTilesGo>("SampleCrateNavMesh"_qs);
    ASSERT_NE(meshGo, nullptr);
    qCDetourNavMeshByTiles& mesh = meshGo->GetMesh();

    CLogCapture log;
    Scene().AddLevel(&level, true);
    Scene().StartGame();
    qSTime time;
    for (int frame = 0; frame < 3; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
    }
    ASSERT_NE(mesh.GetWorld(), nullptr);
    const qCVec3 centre = mesh.m_oLocalBounds.GetCenter() + qCVec3(3.0f, 0.0f, 3.0f);
    mesh.m_bBuildEnabled = true;
    const qCBox3 bounds = mesh.m_oLocalBounds;
    meshGo->ScaleBounds(qCVec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(mesh.m_oLocalBounds.m_v3Min, bounds.m_v3Min);
    EXPECT_EQ(mesh.m_iTilesInDetourCount, 4) << log.Text();
    u32 ref = 0;
    qCVec3 nearest;
    EXPECT_TRUE(mesh.FindNearestPoly(qCVec3(centre[0], 0.0f, centre[2]), qCVec3(0.5f, 1.0f, 0.5f), ref, nearest));
    EXPECT_NE(ref, 0u) << "a polygon on the floor";
    Scene().StopGame();
    Scene().RemoveLevel(&level);
}
} // namespace TkSampleNavigationTest
