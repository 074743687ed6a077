// Writes the level text and binary seeds of every stored version of the navigation classes that
// levels hold: the tiled-mesh object with a built tile object, and a walker entity with its
// pathfinding profile, go-to steering and character locomotion; a pad walker with the pad
// controller, pad steering, pathfinding to direction, root motion and a nav-mesh distance
// computer; single-mesh objects with their crowd settings and multi-tile objects (Q_SEED_DIR: the
// fuzz corpus folder).
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "navigation/movement/BasicPadController.h"
#include "navigation/movement/CharacterLocomotion.h"
#include "navigation/movement/GoToSteering.h"
#include "navigation/movement/GroupSteering.h"
#include "navigation/movement/NavmeshDistanceComputer.h"
#include "navigation/movement/PadSteering.h"
#include "navigation/movement/PathfindingToDirection.h"
#include "navigation/movement/RootMotion.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourNavMeshGo.h"
#include "navigation/navmesh/DetourMultiTileNavMeshGo.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace NavigationSeeds
{
// Three builder functions each fill a level, and three disabled tests pass them as callbacks to
// the seed writer with the classes to store. Tiles are first built in a scratch mesh that lives
// only inside the builder, then detached and assigned to objects of the level. Components on a
// spawner find each other by name, so the strings in the pickers and sources have to match the
// names given to the settings. Each test needs the output folder in the environment and the meta
// system started.
void AddSeedObjects(qCGameLevel& level)
{
    // Declared before the scratch mesh, which keeps a plain pointer to it, so it is destroyed
    // after that mesh.
    CNavFloorBuilder floor;
    floor.m_bWall = true;
    qCDetourNavMeshByTiles built;
    built.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 8.0f, 4.0f, 8.0f);
    built.m_oConfig.SetProbeCellWidth(0.5f);
    // Recast counts the tile size in cells: 16 cells of 0.5 make a tile 8 units wide, so a single
    // tile covers the 8 by 8 ground of these bounds.
    built.m_oConfig.m_oRecast.tileSize = 16;
    built.m_bBuildEnabled = true;
    built.m_pTriangleBuilder = &floor;
    // A failed assertion returns from this function only, not from the caller, and would leave the
    // level without any of these objects.
    ASSERT_TRUE(built.InitGrid());
    qCDetourMeshTile tile;
    // The tile has to be attached before BuildAllTiles, which takes no tile and works on those the
    // mesh already knows.
    built.AttachTile(tile);
    built.BuildAllTiles();
    // Undoes the attachment in two steps, out of the navigation mesh and then out of the grid,
    // since the tile and the scratch mesh are both locals that end with this function.
    tile.RemoveFromNavMesh(built);
    built.UnregisterTileFromGrid(tile);

    auto* mesh = new qCBasicDetourNavMeshByTilesGo();
    mesh->SetName("Mesh"_qs);
    // The level's mesh repeats the scratch mesh's bounds and configuration, so the tile built
    // there fits its grid. The triangle builder is not handed over, as it is a local here.
    mesh->GetMesh().m_oLocalBounds = built.m_oLocalBounds;
    mesh->GetMesh().m_oConfig = built.m_oConfig;
    mesh->GetMesh().InitGrid();
    level.AddGameObject(mesh);
    auto* tileGo = new qCBasicDetourMeshTileGo();
    tileGo->SetName("Tile"_qs);
    tileGo->m_oTile = tile;
    // The tile object finds its mesh through this path, which has to match the name "Mesh" set
    // above.
    tileGo->m_oMeshGo.SetPath("level:Mesh"_qs);
    level.AddGameObject(tileGo);
    // A tile naming no mesh object.
    auto* stray = new qCBasicDetourMeshTileGo();
    stray->SetName("Stray"_qs);
    stray->m_oMeshGo.SetPath("level:Nowhere"_qs);
    level.AddGameObject(stray);

    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName("Walker"_qs);
    auto* profile = new qCEntityCpntPathfindingProfileSettings();
    profile->m_oName.SetNameString("Profile"_qs);
    profile->m_oExcludeFlags = qCDetourFlagSet{0x04};
    spawner->GetSettings().AddCpntSettings(profile);
    auto* goTo = new qCEntityCpntGoToSteeringSettings();
    goTo->m_oName.SetNameString("GoTo"_qs);
    // The components form a chain by name: the go-to steering picks "Profile", and the locomotion
    // below takes its steering value from "GoTo".
    goTo->m_oProfilePicker.m_oMainId.SetNameString("Profile"_qs);
    goTo->m_fSlowingDistance = 1.0f;
    spawner->GetSettings().AddCpntSettings(goTo);
    auto* walk = new qCEntityCpntCharacterLocomotionSettings();
    walk->m_oName.SetNameString("Walk"_qs);
    // A source is a component name plus a value id. The id comes from the runtime component class,
    // not from its settings class.
    walk->m_oSteeringValuePicker.SetSource("GoTo"_qs, i32(qCEntityCpntGoToSteering::kSteeringValueId));
    spawner->GetSettings().AddCpntSettings(walk);
    level.AddGameObject(spawner);
}

// Builds two spawners. The first holds components wired by name: the pad feeds the pad steering,
// while the direction pathfinding and the distance computer both pick "Profile". The second holds
// a group steering alone, which names no other component.
void AddMovementSeedObjects(qCGameLevel& level)
{
    auto* padWalker = new qCEntitySpawnerGo();
    padWalker->SetName("PadWalker"_qs);
    auto* padProfile = new qCEntityCpntPathfindingProfileSettings();
    padProfile->m_oName.SetNameString("Profile"_qs);
    padWalker->GetSettings().AddCpntSettings(padProfile);
    auto* controller = new qCEntityCpntBasicPadControllerSettings();
    controller->m_oName.SetNameString("Pad"_qs);
    // "Root" is added to this spawner only further down. The reference is just a name, so it can
    // be written before its target exists.
    controller->m_oButton2Cpnt.m_oMainId.SetNameString("Root"_qs);
    padWalker->GetSettings().AddCpntSettings(controller);
    auto* padSteering = new qCEntityCpntPadSteeringSettings();
    padSteering->m_oName.SetNameString("PadSteering"_qs);
    padSteering->m_oPadInput.SetSource("Pad"_qs, i32(qCEntityCpntBasicPadController::kMoveValueId));
    padSteering->m_fDeadZone = 0.2f;
    padWalker->GetSettings().AddCpntSettings(padSteering);
    auto* toDirection = new qCEntityCpntPathfindingToDirectionSettings();
    toDirection->m_oName.SetNameString("ToDirection"_qs);
    toDirection->m_oProfilePicker.m_oMainId.SetNameString("Profile"_qs);
    toDirection->m_fRequestInterval = 0.25f;
    padWalker->GetSettings().AddCpntSettings(toDirection);
    auto* root = new qCEntityCpntRootMotionSettings();
    root->m_oName.SetNameString("Root"_qs);
    root->m_bUseDirection = true;
    padWalker->GetSettings().AddCpntSettings(root);
    auto* onMesh = new qCEntityCpntNavmeshDistanceComputerSettings();
    onMesh->m_oName.SetNameString("OnMesh"_qs);
    onMesh->m_oProfilePicker.m_oMainId.SetNameString("Profile"_qs);
    // A constant default value: 2 vertically against 0.5 along the two ground axes.
    onMesh->m_oExtents.m_oDefault.SetVec3(qCVec3(0.5f, 2.0f, 0.5f));
    padWalker->GetSettings().AddCpntSettings(onMesh);
    level.AddGameObject(padWalker);

    auto* follower = new qCEntitySpawnerGo();
    follower->SetName("Follower"_qs);
    auto* group = new qCEntityCpntGroupSteeringSettings();
    group->m_oName.SetNameString("Group"_qs);
    group->m_eBehaviour = SteeringBehaviour_Cohesion;
    group->m_oSpeed.m_oDefault.SetFloat(2.0f);
    follower->GetSettings().AddCpntSettings(group);
    level.AddGameObject(follower);
}

// Writes files and checks no result beyond the folder being given, so it is disabled and has to be
// asked for explicitly.
TEST(NavigationSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    WriteEveryMinorSeeds(dir, "Navigation",
                         {
                             {qCBasicDetourNavMeshByTilesGo::GetStaticMetaClass(), "NavMeshByTilesGo"},
                             {qCBasicDetourMeshTileGo::GetStaticMetaClass(), "MeshTileGo"},
                             {qCEntityCpntPathfindingProfileSettings::GetStaticMetaClass(), "PathfindingProfile"},
                             {qCEntityCpntGoToSteeringSettings::GetStaticMetaClass(), "GoToSteering"},
                             {qCEntityCpntCharacterLocomotionSettings::GetStaticMetaClass(), "CharacterLocomotion"},
                         },
                         &AddSeedObjects);
}

// Uses its own builder because none of these classes appear in the level of the test above.
TEST(NavigationSeeds, DISABLED_WriteMovementFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    WriteEveryMinorSeeds(dir, "Movement",
                         {
                             {qCEntityCpntBasicPadControllerSettings::GetStaticMetaClass(), "BasicPadController"},
                             {qCEntityCpntPadSteeringSettings::GetStaticMetaClass(), "PadSteering"},
                             {qCEntityCpntPathfindingToDirectionSettings::GetStaticMetaClass(), "PathfindingToDirection"},
                             {qCEntityCpntRootMotionSettings::GetStaticMetaClass(), "RootMotion"},
                             {qCEntityCpntGroupSteeringSettings::GetStaticMetaClass(), "GroupSteering"},
                             {qCEntityCpntNavmeshDistanceComputerSettings::GetStaticMetaClass(),
                              "NavmeshDistanceComputer"},
                         },
                         &AddMovementSeedObjects);
}

// A built single mesh with edited crowd settings, a second one, empty, that would stay out, and a
// multi-tile object.
void AddWholeMeshSeedObjects(qCGameLevel& level)
{
    auto* mesh = new qCBasicDetourNavMeshGo();
    mesh->SetName("Single"_qs);
    // Built straight into the object's own mesh, unlike the tiles, which come from a scratch mesh.
    // On failure the function returns before anything is added to the level.
    ASSERT_TRUE(BuildSingleFloor(mesh->GetMesh(), 4.0f));
    mesh->m_oAgentSettings.SetRadius(0.4f);
    mesh->m_oAgentSettings.SetSpeedMax(2.5f);
    // The lowest five bits are set.
    mesh->m_oAgentSettings.m_oParams.updateFlags = 0x1F;
    mesh->m_sGoSelect = "Floors"_qs;
    mesh->m_bUseCollision = true;
    mesh->m_oExtent.SetCylinder(3.0f, 1.0f);
    level.AddGameObject(mesh);
    auto* second = new qCBasicDetourNavMeshGo();
    second->SetName("Second"_qs);
    level.AddGameObject(second);

    // A whole 2 x 1 grid: one built tile, one beyond the mesh's bounds and its grid.
    CNavFloorBuilder floor;
    qCDetourNavMeshByTiles built;
    built.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 8.0f, 4.0f, 8.0f);
    built.m_oConfig.SetProbeCellWidth(0.5f);
    built.m_oConfig.m_oRecast.tileSize = 16;
    built.m_bBuildEnabled = true;
    built.m_pTriangleBuilder = &floor;
    // Bounds, cell width and tile size have to be set by now, as the grid is laid out from them.
    ASSERT_TRUE(built.InitGrid());
    qCDetourMeshTile tile;
    built.AttachTile(tile);
    built.BuildAllTiles();
    tile.RemoveFromNavMesh(built);
    built.UnregisterTileFromGrid(tile);
    // Done before the tile is assigned into the grid below, so the source has no owner at that
    // moment.
    tile.m_pOwner = nullptr;
    auto* multi = new qCBasicDetourMultiTileNavMeshGo();
    multi->SetName("Multi"_qs);
    multi->GetMesh().m_oLocalBounds = built.m_oLocalBounds;
    multi->GetMesh().m_oConfig = built.m_oConfig;
    multi->m_v3Stored = qCVec3(1.0f, 2.0f, 3.0f);
    // Makes the two slots, (0, 0) and (1, 0), that the lines below fill; GetTile needs them to
    // exist.
    multi->ResizeGrid(2, 1);
    multi->GetTile(0, 0) = tile;
    // Column 5 lies outside a grid two tiles wide. With tiles of 8 units it runs from 40 to 48, as
    // the box below says, while the mesh's bounds end at 8.
    multi->GetTile(1, 0).SetCoordinates(5, 0);
    multi->GetTile(1, 0).m_oTileBox = qCBox3(40.0f, -2.0f, 0.0f, 48.0f, 4.0f, 8.0f);
    level.AddGameObject(multi);
}

TEST(NavigationSeeds, DISABLED_WriteWholeMeshFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // The same label as in the first test of this file, but the class labels of the two lists do
    // not overlap.
    WriteEveryMinorSeeds(dir, "Navigation",
                         {
                             {qCBasicDetourNavMeshGo::GetStaticMetaClass(), "NavMeshGo"},
                             {qCDetourCrowdAgentSettings::GetStaticMetaClass(), "CrowdAgentSettings"},
                             {qCBasicDetourMultiTileNavMeshGo::GetStaticMetaClass(), "MultiTileNavMeshGo"},
                         },
                         &AddWholeMeshSeedObjects);
}
} // namespace NavigationSeeds
