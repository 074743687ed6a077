// The rebuild sample's watcher reports only when every tile under its box holds Detour data.
#include "samples/RebuildSampleGo.h"

#include "navigation/navmesh/DetourWorld.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <gtest/gtest.h>

// The boxes are read against floors of 16 m a side, each split into two by two tiles that meet 8 m
// from the near corner. The box from 7 to 9 therefore touches all four built tiles, 43 to 45 lies
// in the first unbuilt tile, and 23 to 25 falls in the gap between 16 and 40.
TEST(RebuildSampleGo, TilesUnderTheBoxCountOnlyOnceAllAreInDetour)
{
    CNavFloorBuilder builder;
    qCDetourNavMeshByTiles built;
    qCDetourMeshTile builtTiles[4];
    ASSERT_TRUE(BuildFloorMesh(built, builtTiles, builder));
    // The same grid 40 m further, its tiles attached but never built.
    qCDetourNavMeshByTiles unbuilt;
    unbuilt.m_oLocalBounds = qCBox3(40.0f, -2.0f, 0.0f, 56.0f, 4.0f, 16.0f);
    unbuilt.m_oConfig = built.m_oConfig;
    ASSERT_TRUE(unbuilt.InitGrid());
    qCDetourMeshTile unbuiltTiles[4];
    for (i32 i = 0; i < 4; ++i)
    {
        // The coordinates run (0, 0), (1, 0), (0, 1), (1, 1), so the four tiles fill the grid
        // without a duplicate.
        unbuiltTiles[i].SetCoordinates(i % 2, i / 2);
        unbuilt.AttachTile(unbuiltTiles[i]);
    }
    qCDetourWorld world;
    world.AddNavMesh(built);
    world.AddNavMesh(unbuilt);

    struct Row
    {
        const char* what;
        qCBox3 box;
        bool in;
    };
    const Row rows[] = {
        {"one built tile", qCBox3(3.0f, 0.0f, 3.0f, 5.0f, 1.0f, 5.0f), true},
        {"four built tiles", qCBox3(7.0f, 0.0f, 7.0f, 9.0f, 1.0f, 9.0f), true},
        {"an unbuilt tile", qCBox3(43.0f, 0.0f, 3.0f, 45.0f, 1.0f, 5.0f), false},
        {"no mesh", qCBox3(23.0f, 0.0f, 3.0f, 25.0f, 1.0f, 5.0f), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(qCRebuildSampleGo::AreTilesInDetour(world, row.box), row.in) << row.what;
    world.RemoveNavMesh(unbuilt);
    world.RemoveNavMesh(built);
}
