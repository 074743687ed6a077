// Writes the level text and binary seeds of every stored version of the height-map navigation
// generator (on a height map with a selected height layer, beside a generator whose layer index
// points past the map's layers) and of the sample's tile-rebuild watcher (Q_SEED_DIR: the fuzz
// corpus folder).
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourHmGenerator.h"
#include "samples/RebuildSampleGo.h"
#include "world/BasicHeightMapGo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace NavigationTerrainSeeds
{
void AddTerrainSeedObjects(qCGameLevel& level)
{
    auto* map = new qCBasicHeightMapGo();
    map->SetName("Terrain"_qs);
    map->SetSize(qCVec2(32.0f, 32.0f));
    map->SetCounts(9, 9);
    map->GetOwnHeights().Resize(81);
    for (u32 i = 0; i < 81; ++i)
        map->GetOwnHeights()[i] = f32(i % 9) * 0.25f;
    auto* layer = new qCHmInputLayerHeight();
    layer->SetCounts(5, 5);
    layer->GetHeights().Resize(25);
    map->AddLayer(layer);
    auto* nav = new qCDetourHmGenerator();
    nav->m_oFlags.Set(0x21);
    nav->SetResolution({3, 1});
    nav->SetName("Nav"_qs);
    map->AddGenerator(nav);
    auto* stray = new qCDetourHmGenerator();
    stray->GetLayerSelector().m_uLayerIndex = 7;
    stray->SetEnabled(false);
    map->AddGenerator(stray);
    level.AddGameObject(map);

    auto* watcher = new qCRebuildSampleGo();
    watcher->SetName("Watcher"_qs);
    watcher->m_oBox = qCBox3(1.0f, -1.0f, 1.0f, 3.0f, 1.0f, 3.0f);
    level.AddGameObject(watcher);
}

TEST(NavigationTerrainSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    WriteEveryMinorSeeds(dir, "NavTerrain",
                         {
                             {qCDetourHmGenerator::GetStaticMetaClass(), "HmGenerator"},
                             {qCRebuildSampleGo::GetStaticMetaClass(), "RebuildSample"},
                         },
                         &AddTerrainSeedObjects);
}
} // namespace NavigationTerrainSeeds
