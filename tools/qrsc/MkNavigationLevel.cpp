// The navigation sample level's objects ("Game\Sample_Navigation.level.ot", written by qrsc
// mklevels): a tiled navigation mesh object over a 16 m floor with a wall across its middle, its
// four tile objects holding the data the engine's tile build made from that floor and wall, and a
// walker (pathfinding profile of radius 0.4, go-to steering to a point behind the wall, character
// locomotion) whose arrival logs one line; and a single whole mesh whose crowd walks three walkers.
#include "entity/gameplay/PathfindingProfile.h"
#include "game_framework/GameLevel.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/movement/BasicPadController.h"
#include "navigation/movement/CharacterLocomotion.h"
#include "navigation/movement/PadSteering.h"
#include "navigation/movement/GoToSteering.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourNavMeshGo.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"
#include "samples/CrowdSampleGo.h"
#include "SampleEntities.h"
#include "SampleTimeline.h"

#include <cstdio>

void AddNavigationSampleObjects(qCGameLevel& level);
bool NavigationSampleBuilt();

namespace
{
bool g_bBuilt = false;

// Away from the other samples: the walker draws nothing, the mesh only with its debug flag.
const qCVec3 kCorner(-120.0f, 0.0f, -60.0f);
const qCVec3 kFloorMin(-1.0f, -0.5f, -1.0f), kFloorMax(17.0f, 0.0f, 17.0f);
const qCVec3 kWallMin(7.5f, 0.0f, 0.0f), kWallMax(8.5f, 3.0f, 12.0f);

class CFloorAndWall : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        Add(input, kFloorMin, kFloorMax);
        Add(input, kWallMin, kWallMax);
    }

private:
    static void Add(qCDetourTileBuildInput& input, const qCVec3& min, const qCVec3& max)
    {
        auto* mesh = new qSTriangleMesh();
        mesh->SetBox(kCorner + min, kCorner + max);
        input.AddMesh(mesh, 0x3F);
    }
};

void Configure(qCDetourNavMeshByTiles& mesh)
{
    mesh.m_oLocalBounds = qCBox3(kCorner + qCVec3(0.0f, -2.0f, 0.0f), kCorner + qCVec3(16.0f, 4.0f, 16.0f));
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.SetWalkableRadius(0.5f);
    mesh.m_oConfig.m_oRecast.tileSize = 32;
}

// The crowd sample: a single whole mesh over a 12 m floor of its own, and three walkers that its
// crowd takes across it from one edge to the other, setting off once the walker above is halfway.
const qCVec3 kCrowdCorner(-150.0f, 0.0f, -60.0f);

bool AddCrowdSampleObjects(qCGameLevel& level)
{
    auto* meshGo = new qCBasicDetourNavMeshGo();
    meshGo->SetName("SampleCrowdMesh"_qs);
    meshGo->m_oConfig.SetProbeCellWidth(0.25f);
    meshGo->m_oConfig.SetWalkableRadius(0.4f);
    meshGo->m_oConfig.Ui_SetBounding(qCBox3(kCrowdCorner + qCVec3(-1.0f, -2.0f, -1.0f),
                                            kCrowdCorner + qCVec3(13.0f, 4.0f, 13.0f)));
    qSTriangleMesh floor;
    floor.SetBox(kCrowdCorner + qCVec3(0.0f, -0.5f, 0.0f), kCrowdCorner + qCVec3(12.0f, 0.0f, 12.0f));
    qCTVector<qSTriangleMesh*> meshes;
    meshes.Append(&floor);
    const bool built = meshGo->GetMesh().Build(meshes, qCTVector<const qCMatrix4*>(), meshGo->m_oConfig.m_oRecast);
    meshGo->SetPosition(kCrowdCorner + qCVec3(6.0f, 0.0f, 6.0f));
    meshGo->m_oExtent.SetBox(qCVec3(6.0f, 2.0f, 6.0f));
    meshGo->m_oAgentSettings.SetRadius(0.4f);
    meshGo->m_oAgentSettings.SetSpeedMax(2.5f);
    level.AddGameObject(meshGo);
    if (!built)
    {
        std::fprintf(stderr, "qrsc mklevels: the crowd sample's mesh did not build\n");
        return false;
    }

    auto* crowd = new qCCrowdSampleGo();
    crowd->SetName("SampleCrowd"_qs);
    crowd->m_fStartDelay = qSampleTimeline::kCrowdWalkersStart;
    for (u32 i = 0; i < qCCrowdSampleGo::kWalkers; ++i)
    {
        const f32 z = 3.0f + 3.0f * f32(i);
        crowd->m_av3Start[i] = kCrowdCorner + qCVec3(1.0f, 0.0f, z);
        crowd->m_av3Target[i] = kCrowdCorner + qCVec3(11.0f, 0.0f, z);
    }
    level.AddGameObject(crowd);
    return true;
}
// The pad walker, beside the floor: the arrow keys (or the main pad) walk it through pad steering and
// locomotion; its "Hero" node of the combat sample's world, once a metre or more from where it
// stood, is what a watcher left at its start logs. Nothing moves it without input.
const qCVec3 kPadWalkerStart = kCorner + qCVec3(-6.0f, 0.0f, 8.0f);
constexpr u32 kBodyWorld = 0x13A7A5C6u;
constexpr u32 kBodyFlags = 5;

void AddPadWalkerObjects(qCGameLevel& level)
{
    qCEntitySettings& walker = AddEntity(level, "SamplePadWalker", kPadWalkerStart);
    AddCpnt<qCEntityCpntBasicPadControllerSettings>(walker, "Pad", true);
    auto* steering = AddCpnt<qCEntityCpntPadSteeringSettings>(walker, "Steering", true);
    steering->m_oPadInput.SetSource("Pad"_qs, i32(qCEntityCpntBasicPadController::kMoveValueId));
    auto* walk = AddCpnt<qCEntityCpntCharacterLocomotionSettings>(walker, "Walk", true);
    walk->m_oSteeringValuePicker.SetSource("Steering"_qs, i32(qCEntityCpntPadSteering::kSteeringValueId));
    walk->m_oMinMoveSpeed.m_oDefault.SetFloat(0.5f);
    walk->m_oMaxMoveSpeed.m_oDefault.SetFloat(3.0f);
    walk->m_oMoveAcceleration.m_oDefault.SetFloat(8.0f);
    walk->m_oMoveTurningSpeed.m_oDefault.SetFloat(8.0f);
    walk->m_fStaticToMoveSteering = 0.1f;
    auto* body = AddCpnt<qCEntityCpntGpnSettings>(walker, "Body", true);
    body->m_uGpnId = kBodyWorld;
    body->m_oRadius.m_oDefault.SetFloat(0.0f);
    // Locomotion places its entity without telling the moved listeners.
    body->m_bUpdateEveryFrame = true;
    for (u32 i = 0; i < kBodyFlags; ++i)
        body->AddFlagValue().m_oDefault.SetBool(i == 0); // "Hero"

    qCEntitySettings& watcher = AddEntity(level, "SamplePadWatcher", kPadWalkerStart);
    auto* eyes = AddCpnt<qCEntityCpntGpnTraverserSettings>(watcher, "Eyes", true);
    qCGpnFilter& filter = eyes->m_oCommon.m_oGpnFilter;
    filter.m_iValue = i32(kBodyWorld);
    for (u32 i = 0; i < kBodyFlags; ++i)
    {
        filter.m_viFirstIds.Append(2);
        filter.m_viSecondIds.Append(i == 0 ? 1 : 2);
    }
    auto* ring = new qCEntityGpnAroundPositionTraverserSettings();
    ring->m_oMinRadius.m_oDefault.SetFloat(1.0f);
    ring->m_oMaxRadius.m_oDefault.SetFloat(6.0f);
    eyes->AddTraverser(ring);
    auto* detector = AddCpnt<qCEntityCpntGpnDetectorSettings>(watcher, "Detector", true);
    Pick(detector->m_oTraverserCpnt, "Eyes");
    Pick(detector->m_oDetectStartCpnt, "Moved");
    AddLogCpnt(watcher, "Moved", "Sample movement: the pad walker moved right");
}
} // namespace

bool NavigationSampleBuilt()
{
    return g_bBuilt;
}

void AddNavigationSampleObjects(qCGameLevel& level)
{
    g_bBuilt = false;
    // The tiles are built here, through the engine's own tile build, and stored built.
    CFloorAndWall triangles;
    qCDetourNavMeshByTiles built;
    Configure(built);
    built.m_bBuildEnabled = true;
    built.m_pTriangleBuilder = &triangles;
    qCDetourMeshTile tiles[4];
    if (!built.InitGrid())
    {
        std::fprintf(stderr, "qrsc mklevels: the navigation sample's grid could not be laid out\n");
        return;
    }
    for (i32 i = 0; i < 4; ++i)
    {
        tiles[i].SetCoordinates(i % 2, i / 2);
        built.AttachTile(tiles[i]);
    }
    built.BuildAllTiles();
    if (built.m_iTilesInDetourCount != 4)
    {
        std::fprintf(stderr, "qrsc mklevels: the navigation sample's tiles did not build\n");
        return;
    }

    auto* meshGo = new qCBasicDetourNavMeshByTilesGo();
    meshGo->SetName("SampleNavMesh"_qs);
    qCDetourNavMeshByTiles& mesh = meshGo->GetMesh();
    Configure(mesh);
    mesh.InitGrid();
    level.AddGameObject(meshGo);
    for (i32 i = 0; i < 4; ++i)
    {
        auto* tile = new qCBasicDetourMeshTileGo();
        tile->SetName(qCTString<qChar>::FromFormat("SampleNavTile%d", i));
        tiles[i].RemoveFromNavMesh(built);
        tile->m_oTile = tiles[i];
        tile->m_oMeshGo.SetPath("level:SampleNavMesh"_qs);
        level.AddGameObject(tile);
    }
    for (qCDetourMeshTile& tile : tiles)
        built.UnregisterTileFromGrid(tile);

    qCEntitySettings& walker = AddEntity(level, "SampleWalker", kCorner + qCVec3(4.0f, 0.0f, 4.0f));
    auto* profile = AddCpnt<qCEntityCpntPathfindingProfileSettings>(walker, "Profile", true);
    profile->m_oAgentRadius.m_oDefault.SetFloat(0.4f);
    auto* goTo = AddCpnt<qCEntityCpntGoToSteeringSettings>(walker, "GoTo", true);
    Pick(goTo->m_oProfilePicker, "Profile");
    goTo->m_oTarget.m_oDefault.SetVec3(kCorner + qCVec3(12.0f, 0.0f, 4.0f));
    goTo->m_oSpeed.m_oDefault.SetFloat(2.0f);
    goTo->m_bDeactivateOnArrival = true;
    // Leaving on arrival starts the log.
    Pick(goTo->m_aoLinkedCpnts[1], "Arrived");
    auto* walk = AddCpnt<qCEntityCpntCharacterLocomotionSettings>(walker, "Walk", true);
    walk->m_oSteeringValuePicker.SetSource("GoTo"_qs, i32(qCEntityCpntGoToSteering::kSteeringValueId));
    walk->m_oMinMoveSpeed.m_oDefault.SetFloat(0.5f);
    walk->m_oMaxMoveSpeed.m_oDefault.SetFloat(2.0f);
    walk->m_oMoveAcceleration.m_oDefault.SetFloat(8.0f);
    walk->m_oMoveTurningSpeed.m_oDefault.SetFloat(8.0f);
    walk->m_fStaticToMoveSteering = 0.1f;
    AddLogCpnt(walker, "Arrived", "Sample navigation: the walker went round the wall and arrived");
    AddPadWalkerObjects(level);
    g_bBuilt = AddCrowdSampleObjects(level);
}
