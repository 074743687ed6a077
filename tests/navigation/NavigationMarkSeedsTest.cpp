// Writes the level text and binary seeds of every stored version of the area-mark, off-mesh link,
// mark-area, entity link and rebuilder classes (Q_SEED_DIR: the fuzz corpus folder): marks with an
// unknown preset, links naming missing objects.
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourAreaMarkGo.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourOffMeshLinkGo.h"
#include "navigation/navmesh/EntityCpntDetourMarkArea.h"
#include "navigation/navmesh/EntityCpntDetourOffmeshLink.h"
#include "navigation/navmesh/NavMeshRebuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace NavigationMarkSeeds
{
// Fills a level with a tiled mesh, an area mark, an off-mesh link and a spawner carrying three
// component settings, then lets the seed writer store it for each listed class. The function is
// passed as a callback, so it keeps no state and creates new objects on every call. Objects refer
// to one another by path text, which has to match the names set here. The test only produces files
// and needs the output folder in the environment.
void AddSeedObjects(qCGameLevel& level)
{
    auto* mesh = new qCBasicDetourNavMeshByTilesGo();
    mesh->SetName("Mesh"_qs);
    // The bounds come before InitGrid, which takes no arguments and has only the mesh's own state
    // to work from.
    mesh->GetMesh().m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 8.0f, 4.0f, 8.0f);
    mesh->GetMesh().InitGrid();
    level.AddGameObject(mesh);

    auto* mark = new qCBasicDetourAreaMarkGo();
    mark->SetName("Door"_qs);
    mark->m_bUseRotation = true;
    mark->m_oMark.m_oMark.m_iPreset = 77; // unknown to the flags manager
    mark->m_oMark.m_oMark.m_oValue.Set(0x41);
    mark->m_oMark.m_bRebuildNavMesh = true;
    level.AddGameObject(mark);

    auto* link = new qCBasicDetourOffMeshLinkGo();
    link->SetName("Gap"_qs);
    // Of the three paths, the first and the last name objects added above, while "level:Nowhere"
    // matches none, so the seeds hold both kinds of reference.
    link->m_oLink.m_oNavMeshGo.SetPath("level:Mesh"_qs);
    link->m_oLink.m_oMultiTileNavMeshGo.SetPath("level:Nowhere"_qs);
    link->m_oLink.m_oEndGo.SetPath("level:Door"_qs);
    link->m_oLink.m_bFollowOwner = true;
    link->m_bOpenAtStart = false;
    level.AddGameObject(link);

    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName("Crate"_qs);
    auto* area = new qCEntityCpntDetourMarkAreaSettings();
    area->m_oName.SetNameString("Mark"_qs);
    // The mask has bits 0 and 1 set, the input mask below only bit 0.
    area->m_oMask.Set(0x03);
    area->m_oInputMask.Set(0x01);
    spawner->GetSettings().AddCpntSettings(area);
    auto* links = new qCEntityCpntDetourOffmeshLinkSettings();
    links->m_oName.SetNameString("Links"_qs);
    links->m_oFlags.Set(0x3F);
    spawner->GetSettings().AddCpntSettings(links);
    auto* rebuilder = new qCEntityCpntNavMeshRebuilderSettings();
    rebuilder->m_oName.SetNameString("Rebuilder"_qs);
    rebuilder->m_v3HalfExtents = qCVec3(2.0f, 1.0f, 2.0f);
    spawner->GetSettings().AddCpntSettings(rebuilder);
    level.AddGameObject(spawner);
}

// The DISABLED_ prefix keeps this out of normal runs; GoogleTest runs it only when disabled tests
// are asked for.
TEST(NavigationMarkSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Stops here when the variable is unset, so a null folder never reaches the writer.
    ASSERT_NE(dir, nullptr);
    // Settings stored inside the spawner are listed as classes of their own, beside the game
    // objects that the level holds directly.
    WriteEveryMinorSeeds(dir, "NavMarks",
                         {
                             {qCDetourAreaMarkGoCpt::GetStaticMetaClass(), "AreaMarkCpt"},
                             {qCBasicDetourAreaMarkGo::GetStaticMetaClass(), "AreaMarkGo"},
                             {qCDetourOffMeshLinkGoCpt::GetStaticMetaClass(), "OffMeshLinkCpt"},
                             {qCBasicDetourOffMeshLinkGo::GetStaticMetaClass(), "OffMeshLinkGo"},
                             {qCEntityCpntDetourMarkAreaSettings::GetStaticMetaClass(), "MarkArea"},
                             {qCEntityCpntDetourOffmeshLinkSettings::GetStaticMetaClass(), "EntityOffmeshLink"},
                             {qCEntityCpntNavMeshRebuilderSettings::GetStaticMetaClass(), "NavMeshRebuilder"},
                         },
                         &AddSeedObjects);
}
} // namespace NavigationMarkSeeds
