// The navigation sample level's objects ("Game\Sample_Navigation.level.ot", written by qrsc
// mklevels): a tiled navigation mesh object over a 16 m floor with a wall across its middle, its
// four tile objects holding the data the engine's tile build made from that floor and wall, and a
// walker (pathfinding profile of radius 0.4, go-to steering to a point behind the wall, character
// locomotion) whose arrival logs one line; a door sample, a single whole mesh whose crowd walks three
// walkers, a crate whose rebuilder has the game build the tile under it at run time, and a gap that
// a jumper crosses by an off-mesh link once a timer opens it, and a terrain whose tiles the game
// builds from its height map at run time.
#include "entity/gameplay/PathfindingProfile.h"
#include "game_framework/GameLevel.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/movement/BasicPadController.h"
#include "navigation/movement/CharacterLocomotion.h"
#include "navigation/movement/PadSteering.h"
#include "navigation/movement/GoToSteering.h"
#include "navigation/movement/GroupSteering.h"
#include "navigation/navmesh/DetourAreaMarkGo.h"
#include "navigation/navmesh/DetourFlagsFindTestGo.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourNavMeshGo.h"
#include "navigation/navmesh/DetourOffMeshLink.h"
#include "navigation/navmesh/DetourOffMeshLinkGo.h"
#include "navigation/navmesh/DetourRequestTestGo.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/NavMeshRebuilder.h"
#include "game_objects/LocalTransformGo.h"
#include "navigation/navmesh/DetourHmGenerator.h"
#include "world/BasicHeightMapGo.h"
#include "partitioning/TriangleMesh.h"
#include "physics/CollisionVolume.h"
#include "samples/CrowdSampleGo.h"
#include "samples/MovementSampleGo.h"
#include "samples/RebuildSampleGo.h"
#include "entity/EntityCpntValueMixer.h"
#include "SampleEntities.h"
#include "SampleTimeline.h"
#include "SampleIds.h"
#include "SampleNavigation.h"
#include "SampleView.h"

#include <cmath>
#include <cstdio>

void AddNavigationSampleObjects(qCGameLevel& level);
bool NavigationSampleBuilt();
bool AddNavigationDoorObjects(qCGameLevel& level);
bool AddNavigationCrateObjects(qCGameLevel& level);
bool AddPathFindingTestObjects(qCGameLevel& level);
bool AddNavigationGapObjects(qCGameLevel& level);
bool AddNavigationTerrainObjects(qCGameLevel& level);

namespace
{
bool g_bBuilt = false;

// Away from the other samples: the mesh draws only with its debug flag.
const qCVec3 kNavigationCorner(-120.0f, 0.0f, -60.0f);
// The walkers' capsule (1 m wide at scale 1) at their radius of 0.4.
constexpr f32 kWalkerBodyScale = 0.8f;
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
        mesh->SetBox(kNavigationCorner + min, kNavigationCorner + max);
        input.AddMesh(mesh, 0x3F);
    }
};

// A 16 m mesh of 2 x 2 tiles from corner, for an agent of radius 0.5.
void Configure(qCDetourNavMeshByTiles& mesh, const qCVec3& corner)
{
    mesh.m_oLocalBounds = qCBox3(corner + qCVec3(0.0f, -2.0f, 0.0f), corner + qCVec3(16.0f, 4.0f, 16.0f));
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.SetWalkableRadius(0.5f);
    mesh.m_oConfig.m_oRecast.tileSize = 32;
}

} // namespace

bool AddTiledMesh(qCGameLevel& level, qIDetourMeshTileTriangleBuilder* triangles, const qCVec3& corner,
                  const char* meshName, const char* tilePrefix, i32 minBuilt, const char* sample,
                  qCDetourOffMeshLink* link)
{
    qCDetourNavMeshByTiles built;
    Configure(built, corner);
    built.m_bBuildEnabled = true;
    built.m_pTriangleBuilder = triangles;
    if (link && !built.AddOffMeshLink(*link))
    {
        std::fprintf(stderr, "qrsc mklevels: the %s's link was refused\n", sample);
        return false;
    }
    qCDetourMeshTile tiles[4];
    if (!built.InitGrid())
    {
        std::fprintf(stderr, "qrsc mklevels: the %s's grid could not be laid out\n", sample);
        return false;
    }
    for (i32 i = 0; i < 4; ++i)
    {
        tiles[i].SetCoordinates(i % 2, i / 2);
        built.AttachTile(tiles[i]);
    }
    if (triangles)
        built.BuildAllTiles();
    if (built.m_iTilesInDetourCount < minBuilt)
    {
        std::fprintf(stderr, "qrsc mklevels: the %s's tiles did not build\n", sample);
        return false;
    }

    auto* meshGo = new qCBasicDetourNavMeshByTilesGo();
    meshGo->SetName(qCTString<qChar>(meshName));
    Configure(meshGo->GetMesh(), corner);
    meshGo->GetMesh().InitGrid();
    level.AddGameObject(meshGo);
    const qCTString<qChar> meshPath = qCTString<qChar>::FromFormat("level:%s", meshName);
    for (i32 i = 0; i < 4; ++i)
    {
        auto* tile = new qCBasicDetourMeshTileGo();
        tile->SetName(qCTString<qChar>::FromFormat("%s%d", tilePrefix, i));
        if (tiles[i].m_bAddedToDetour)
            tiles[i].RemoveFromNavMesh(built);
        tile->m_oTile = tiles[i];
        tile->m_oMeshGo.SetPath(meshPath);
        level.AddGameObject(tile);
    }
    for (qCDetourMeshTile& tile : tiles)
        built.UnregisterTileFromGrid(tile);
    return true;
}

qCEntityCpntGoToSteeringSettings* AddWalker(qCGameLevel& level, const char* name, const qCVec3& start,
                                            const qCVec3& target, u8 includeFlags, const char* message,
                                            f32 setsOff)
{
    qCEntitySettings& walker = AddEntity(level, name, start);
    AddStandingCapsule(walker, kWalkerBodyScale, "SampleWalkerBody.mat.ot", "Look");
    auto* profile = AddCpnt<qCEntityCpntPathfindingProfileSettings>(walker, "Profile", true);
    profile->m_oAgentRadius.m_oDefault.SetFloat(0.4f);
    if (includeFlags)
        profile->m_oIncludeFlags.Set(includeFlags);
    auto* goTo = AddCpnt<qCEntityCpntGoToSteeringSettings>(walker, "GoTo", true);
    Pick(goTo->m_oProfilePicker, "Profile");
    goTo->m_oTarget.m_oDefault.SetVec3(target);
    goTo->m_oSpeed.m_oDefault.SetFloat(2.0f);
    goTo->m_bDeactivateOnArrival = true;
    if (setsOff > 0.0f)
    {
        goTo->m_bInitiallyActive = false;
        AddDelay(walker, "SetOff", setsOff, "GoTo", true);
    }
    // The walk ends with the go-to: a moving character left without steering walks on.
    Pick(goTo->m_aoLinkedCpnts[2], "Walk");
    auto* walk = AddCpnt<qCEntityCpntCharacterLocomotionSettings>(walker, "Walk", true);
    walk->m_oSteeringValuePicker.SetSource("GoTo"_qs, i32(qCEntityCpntGoToSteering::kSteeringValueId));
    walk->m_oMinMoveSpeed.m_oDefault.SetFloat(0.5f);
    walk->m_oMaxMoveSpeed.m_oDefault.SetFloat(2.0f);
    walk->m_oMoveAcceleration.m_oDefault.SetFloat(8.0f);
    walk->m_oMoveTurningSpeed.m_oDefault.SetFloat(8.0f);
    walk->m_fStaticToMoveSteering = 0.1f;
    if (message)
    {
        Pick(goTo->m_aoLinkedCpnts[1], "Arrived");
        AddLogCpnt(walker, "Arrived", message);
    }
    return goTo;
}

namespace
{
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
// stood, is what the watch left at its start logs, with the way it went on screen. Nothing moves it
// without input.
const qCVec3 kPadWalkerStart = kNavigationCorner + qCVec3(-6.0f, 0.0f, 8.0f);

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
    AddBodyNode(walker, "Body", 0); // "Hero"

    auto* watch = new qCPadWalkSampleGo();
    watch->SetName("SamplePadWalkWatch"_qs);
    watch->SetPosition(kPadWalkerStart);
    watch->m_uGpnWorld = kBodyWorld;
    watch->m_fMoveDistance = 1.0f;
    level.AddGameObject(watch);
}

// The followers, beyond the pad walker: a leader standing still and three followers set 7.4 m
// round it. Each follower finds the nodes within 8 m (the leader and the others), steers by cohesion
// and separation added together, and walks by locomotion; the watch on the leader logs once they
// have gathered round it, and whether any two overlapped.
const qCVec3 kLeaderAt = kNavigationCorner + qCVec3(-6.0f, 0.0f, 30.0f);
constexpr u32 kFollowers = 3;
constexpr f32 kBodyRadius = 0.5f;
// At 0.5 m/s from 7.4 m out they come to rest about 11 s in and the watch logs a second later,
// between the combat watcher's sighting (11.5 s) and the crate's rebuild (12.5 s).
constexpr f32 kFollowerStart = 7.4f;

qCEntitySettings& AddBody(qCGameLevel& level, const char* name, const qCVec3& at)
{
    qCEntitySettings& entity = AddEntity(level, name, at);
    auto* body = AddCpnt<qCEntityCpntGpnSettings>(entity, "Body", true);
    body->m_uGpnId = kBodyWorld;
    body->m_oRadius.m_oDefault.SetFloat(kBodyRadius);
    body->m_bUpdateEveryFrame = true;
    for (u32 i = 0; i < kBodyFlags; ++i)
        body->AddFlagValue().m_oDefault.SetBool(false);
    return entity;
}

void AddGroupSteering(qCEntitySettings& follower, const char* name, u32 behaviour, f32 radius, f32 weight, f32 security)
{
    auto* steering = AddCpnt<qCEntityCpntGroupSteeringSettings>(follower, name, true);
    Pick(steering->m_oTraverserPicker, "Near");
    Pick(steering->m_oGpnPicker, "Body");
    steering->m_eBehaviour = behaviour;
    steering->m_oSteeringDef.m_fRadius = radius;
    steering->m_oSteeringDef.m_fWeight = weight;
    steering->m_oSteeringDef.m_fSecurity = security;
}

void AddFollowerObjects(qCGameLevel& level)
{
    AddBody(level, "SampleLeader", kLeaderAt);
    for (u32 i = 0; i < kFollowers; ++i)
    {
        const f32 angle = f32(i) * 2.0943952f;
        char name[32];
        std::snprintf(name, sizeof(name), "SampleFollower%u", i + 1);
        qCEntitySettings& follower =
            AddBody(level, name, kLeaderAt + qCVec3(std::sin(angle) * kFollowerStart, 0.0f, std::cos(angle) * kFollowerStart));
        auto* near = AddCpnt<qCEntityCpntGpnTraverserSettings>(follower, "Near", true);
        near->m_oCommon.m_oGpnFilter.m_iValue = i32(kBodyWorld);
        auto* ring = new qCEntityGpnAroundPositionTraverserSettings();
        ring->m_oMinRadius.m_oDefault.SetFloat(0.0f);
        ring->m_oMaxRadius.m_oDefault.SetFloat(8.0f);
        near->AddTraverser(ring);
        AddGroupSteering(follower, "Cohesion", SteeringBehaviour_Cohesion, 4.0f, 0.15f, 0.6f);
        AddGroupSteering(follower, "Separation", SteeringBehaviour_Separation, 1.5f, 0.8f, 0.8f);
        auto* mix = AddCpnt<qCEntityCpntValueMixerSettings>(follower, "Mix", true);
        mix->m_uValueType = qCEntityValueUnion::Type_Vec3;
        mix->m_uOperation = qSEntityCpntValueMixerOperation::Add;
        for (const char* part : {"Cohesion", "Separation"})
        {
            qCMixerValue value;
            value.m_oWeight.m_oDefault.SetFloat(1.0f);
            value.m_oValue.SetSource(qCTStringRef<qChar>(part), i32(qCEntityCpntGroupSteering::kSteeringValueId));
            mix->m_vValues.Append(value);
        }
        auto* walk = AddCpnt<qCEntityCpntCharacterLocomotionSettings>(follower, "Walk", true);
        walk->m_oSteeringValuePicker.SetSource("Mix"_qs, i32(qCEntityCpntValueMixer::kResultValueId));
        // Locomotion steers its acceleration: it stops as soon as the pull ahead fades once slowed
        // down, and sets off again only on a clear pull, so the group comes to rest.
        walk->m_oMinMoveSpeed.m_oDefault.SetFloat(0.5f);
        walk->m_oMaxMoveSpeed.m_oDefault.SetFloat(0.5f);
        walk->m_oMoveAcceleration.m_oDefault.SetFloat(4.0f);
        walk->m_oMoveTurningSpeed.m_oDefault.SetFloat(3.0f);
        walk->m_fStaticToMoveSteering = 0.4f;
        walk->m_fMoveToStaticSteering = 0.3f;
    }
    auto* watch = new qCFollowersSampleGo();
    watch->SetName("SampleFollowersWatch"_qs);
    watch->SetPosition(kLeaderAt);
    watch->m_uGpnWorld = kBodyWorld;
    watch->m_uNodeCount = kFollowers + 1;
    watch->m_fGatherRadius = 3.0f;
    level.AddGameObject(watch);
}
} // namespace

bool NavigationSampleBuilt()
{
    return g_bBuilt;
}

void AddNavigationSampleObjects(qCGameLevel& level)
{
    g_bBuilt = false;
    CFloorAndWall triangles;
    if (!AddTiledMesh(level, &triangles, kNavigationCorner, "SampleNavMesh", "SampleNavTile", 4, "navigation sample"))
        return;
    AddWalker(level, "SampleWalker", kNavigationCorner + qCVec3(4.0f, 0.0f, 4.0f),
              kNavigationCorner + qCVec3(12.0f, 0.0f, 4.0f), 0,
              "Sample navigation: the walker went round the wall and arrived");
    AddPadWalkerObjects(level);
    AddFollowerObjects(level);
    const bool door = AddNavigationDoorObjects(level);
    const bool crowd = AddCrowdSampleObjects(level);
    const bool crate = AddNavigationCrateObjects(level);
    const bool tests = AddPathFindingTestObjects(level);
    const bool gap = AddNavigationGapObjects(level);
    const bool terrain = AddNavigationTerrainObjects(level);
    g_bBuilt = door && crowd && crate && tests && gap && terrain;
}

// The door sample, beside the first mesh: a second tiled mesh over an 8 m deep floor whose wall
// across x = 8 leaves a door (z 2 to 4) and a far passage (z 7 to 9). The door is an area mark
// built into the tiles (its polygons lie inside its box): plain it clears flag bit 0, inverted it
// sets it. A timer opens it at once and a second closes it (Sc_ApplyFlags) before the second
// walker, which needs bit 0, reaches it: the walker goes round by the far passage and logs on
// arrival.
namespace
{
const qCVec3 kDoorCorner(-120.0f, 0.0f, -35.0f);
const qCBox3 kDoorBox(7.4f, -1.0f, 1.5f, 8.6f, 1.0f, 4.5f);
// The times are in SampleTimeline.h's notes.
constexpr f32 kDoorOpens = 0.1f;
constexpr f32 kDoorCloses = 0.6f;

class CDoorFloor : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        Add(input, qCVec3(-1.0f, -0.5f, -1.0f), qCVec3(17.0f, 0.0f, 9.0f));
        Add(input, qCVec3(7.5f, 0.0f, -1.0f), qCVec3(8.5f, 3.0f, 2.0f));
        Add(input, qCVec3(7.5f, 0.0f, 4.0f), qCVec3(8.5f, 3.0f, 7.0f));
        qCBox3 door = kDoorBox;
        door.Translate(kDoorCorner);
        input.AddAreaMark(door, 0x00, 0x01);
    }

private:
    static void Add(qCDetourTileBuildInput& input, const qCVec3& min, const qCVec3& max)
    {
        auto* mesh = new qSTriangleMesh();
        mesh->SetBox(kDoorCorner + min, kDoorCorner + max);
        input.AddMesh(mesh, 0x3F);
    }
};
} // namespace

bool AddNavigationDoorObjects(qCGameLevel& level)
{
    CDoorFloor triangles;
    // The far half has no floor: its two tiles hold no polygons.
    if (!AddTiledMesh(level, &triangles, kDoorCorner, "SampleDoorNavMesh", "SampleDoorNavTile", 2,
                      "navigation door sample"))
        return false;

    auto* door = new qCBasicDetourAreaMarkGo();
    door->SetName("SampleDoor"_qs);
    door->SetPosition(kDoorCorner);
    door->m_oMark.m_oLocalBox = kDoorBox;
    door->m_oMark.m_oMark.m_oValue.Set(0x00);
    door->m_oMark.m_oMark.m_oMask.Set(0x01);
    door->m_oMark.m_oMark.m_bGrowByAgentRadius = false;
    level.AddGameObject(door);
    AddTimedCall(level, "SampleDoorOpens", kDoorOpens, "level:SampleDoor", 0x0D0D8071u);
    AddTimedCall(level, "SampleDoorCloses", kDoorCloses, "level:SampleDoor", 0x0D0D8070u);

    AddWalker(level, "SampleDoorWalker", kDoorCorner + qCVec3(1.0f, 0.0f, 2.0f), kDoorCorner + qCVec3(15.5f, 0.0f, 2.0f),
              0x01, "Sample navigation: the door closed, the second walker went the long way");
    return true;
}

// The crate sample: a tiled mesh whose tiles are stored unbuilt, over a floor of static collision
// in the "Path-finding Create" layer. A timer spawns a crate whose rebuilder queues the tile under
// it; the game's tile builder builds it from that floor, and a watcher over the crate's box logs
// once the tile is in Detour.
namespace
{
const qCVec3 kCrateCorner(-150.0f, 0.0f, -35.0f);
const qCVec3 kCrateAt(4.0f, 0.5f, 4.0f);
constexpr u64 kPathFindingCreateLayer = 0x100;
} // namespace

bool AddNavigationCrateObjects(qCGameLevel& level)
{
    if (!AddTiledMesh(level, nullptr, kCrateCorner, "SampleCrateNavMesh", "SampleCrateNavTile", 0,
                      "navigation crate sample"))
        return false;

    qCEntitySettings& floor = AddEntity(level, "SampleCrateFloor", kCrateCorner + qCVec3(8.0f, -0.25f, 8.0f));
    auto* solid = AddCpnt<qCEntityCpntCollisionVolumeSettings>(floor, "Floor", true);
    solid->m_oShape = qCExtentUnion(qCVec3(9.0f, 0.25f, 9.0f));
    solid->m_oFilter = qCPhysicFilter(-1, kPathFindingCreateLayer, ~u64(0));

    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName("SampleNavCrate"_qs);
    spawner->SetPosition(kCrateCorner + kCrateAt);
    spawner->m_bMayBeOutsideSectors = true;
    spawner->m_bSpawnAtStart = false;
    level.AddGameObject(spawner);
    AddCpnt<qCEntityCpntNavMeshRebuilderSettings>(spawner->GetSettings(), "Rebuilder", true);
    AddTimedCall(level, "SampleNavCrateTimer", qSampleTimeline::kNavCrateSpawn, "level:SampleNavCrate", kSpawnMethod);

    auto* watcher = new qCRebuildSampleGo();
    watcher->SetName("SampleCrateRebuildWatcher"_qs);
    watcher->m_oBox = qCBox3(kCrateCorner + kCrateAt - qCVec3(0.5f, 0.5f, 0.5f), kCrateCorner + kCrateAt + qCVec3(0.5f, 0.5f, 0.5f));
    level.AddGameObject(watcher);
    return true;
}

// The path-finding test objects over the first mesh: a request test object whose path goes round
// the wall's far end, walked in a loop and drawn while "Path finders" is on, and a flags tester
// past the wall's end, drawn while "Path finding environment" is on.
namespace
{
const qCVec3 kRequestTestStart(4.0f, 0.0f, 6.0f);
const qCVec3 kRequestTestEnd(12.0f, 0.0f, 6.0f);
} // namespace

bool AddPathFindingTestObjects(qCGameLevel& level)
{
    auto* request = new qCDetourRequestTestGo();
    request->SetName("SampleRequestTest"_qs);
    request->m_pMeshGo.SetPath("level:SampleNavMesh"_qs);
    request->SetStartPosition(kNavigationCorner + kRequestTestStart);
    request->SetEndPosition(kNavigationCorner + kRequestTestEnd);
    request->m_fWalkSpeed = 2.0f;
    level.AddGameObject(request);

    auto* flags = new qCDetourFlagsFindTestGo();
    flags->SetName("SampleFlagsTester"_qs);
    flags->m_pMeshGo.SetPath("level:SampleNavMesh"_qs);
    flags->SetPosition(kNavigationCorner + qCVec3(10.0f, 0.0f, 14.0f));
    flags->m_v3HalfExtent = qCVec3(0.5f, 1.0f, 0.5f);
    flags->m_u8Flags = 0x01;
    level.AddGameObject(flags);
    return true;
}

// The gap sample: a tiled mesh over two floors with a 2 m gap between them (x 7 to 9), which only an
// off-mesh link joins. Its tiles are built with the link closed (flags 0); the link object, whose
// owner a local-transform object places at the first frame (a placed link registers with its mesh
// only when its owner moves), is closed at the start and opened by a timer. The jumper waits at the
// near edge until then, crosses by the link and logs on arrival.
namespace
{
const qCVec3 kGapCorner(-180.0f, 0.0f, -60.0f);
// On the mesh's surface, a cell above the floor: Detour drops connections that start off it.
const qCVec3 kGapLinkStart(6.3f, 0.2f, 4.0f), kGapLinkEnd(9.7f, 0.2f, 4.0f);
// The link object's "Sc_Open".
constexpr u32 kOpenMethod = 0x0000AF29u;

class CGapFloors : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        Add(input, qCVec3(-1.0f, -0.5f, -1.0f), qCVec3(7.0f, 0.0f, 17.0f));
        Add(input, qCVec3(9.0f, -0.5f, -1.0f), qCVec3(17.0f, 0.0f, 17.0f));
    }

private:
    static void Add(qCDetourTileBuildInput& input, const qCVec3& min, const qCVec3& max)
    {
        auto* mesh = new qSTriangleMesh();
        mesh->SetBox(kGapCorner + min, kGapCorner + max);
        input.AddMesh(mesh, 0x3F);
    }
};
} // namespace

bool AddNavigationGapObjects(qCGameLevel& level)
{
    CGapFloors triangles;
    qCDetourOffMeshLink closed;
    closed.SetEnds(kGapCorner + kGapLinkStart, kGapCorner + kGapLinkEnd);
    closed.m_oFlags.SetAll();
    closed.m_bEnabled = false;
    if (!AddTiledMesh(level, &triangles, kGapCorner, "SampleGapNavMesh", "SampleGapNavTile", 4,
                      "navigation gap sample", &closed))
        return false;

    // A place only: a spawner that never spawns.
    auto* end = new qCEntitySpawnerGo();
    end->SetName("SampleGapLinkEnd"_qs);
    end->m_bSpawnAtStart = false;
    end->m_bMayBeOutsideSectors = true;
    end->SetPosition(kGapCorner + kGapLinkEnd);
    level.AddGameObject(end);

    auto* link = new qCBasicDetourOffMeshLinkGo();
    link->SetName("SampleGapLink"_qs);
    link->SetPosition(kGapCorner + kGapLinkStart);
    link->m_bOpenAtStart = false;
    link->m_oLink.m_oNavMeshGo.SetPath("level:SampleGapNavMesh"_qs);
    link->m_oLink.m_oEndGo.SetPath("level:SampleGapLinkEnd"_qs);
    link->m_oLink.m_bFollowOwner = true;
    link->m_oLink.GetLink().m_oFlags.SetAll();
    level.AddGameObject(link);

    auto* placer = new qCLocalTransformGo();
    placer->SetName("SampleGapLinkPlacer"_qs);
    placer->SetPosition(kGapCorner + kGapLinkStart);
    placer->m_pLocalTransformedGo.SetPath("level:SampleGapLink"_qs);
    placer->m_bActiveOnStart = true;
    level.AddGameObject(placer);
    AddTimedCall(level, "SampleGapLinkOpens", qSampleTimeline::kNavGapLinkOpens, "level:SampleGapLink", kOpenMethod);

    // Without a path (while the link is closed) the jumper stays where the near floor ends.
    AddWalker(level, "SampleGapJumper", kGapCorner + qCVec3(5.0f, 0.0f, 4.0f), kGapCorner + qCVec3(12.0f, 0.0f, 4.0f),
              0, "Sample navigation: the link opened, the jumper crossed the gap")
        ->m_bMoveWithoutPath = false;
    return true;
}

// The terrain sample: a height map whose navigation generator gives the engine's tile build here the
// heights of its height layer, and a tiled mesh over it holding those tiles. Its walker sets off
// when its timer starts its go-to steering and logs on arrival.
namespace
{
const qCVec3 kTerrainCorner(-180.0f, 0.0f, -35.0f);

class CTerrainTriangles : public qIDetourMeshTileTriangleBuilder
{
public:
    explicit CTerrainTriangles(const qCDetourHmGenerator& generator) : m_rGenerator(generator) {}
    void BuildTriangles(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) override
    {
        m_rGenerator.Gather(request, input);
    }

private:
    const qCDetourHmGenerator& m_rGenerator;
};
} // namespace

bool AddNavigationTerrainObjects(qCGameLevel& level)
{
    // 21 x 21 samples a metre apart from 2 m outside the mesh, flat but for a low mound between the
    // walker and its target.
    constexpr u32 kSamples = 21;
    auto* map = new qCBasicHeightMapGo();
    map->SetName("SampleTerrainHeights"_qs);
    map->SetPosition(kTerrainCorner + qCVec3(-2.0f, 0.0f, -2.0f));
    map->SetSize(qCVec2(f32(kSamples), f32(kSamples)));
    map->SetCounts(kSamples, kSamples);
    // The heights come with the level in its height layer, which the generator selects (layer 0).
    auto* heights = new qCHmInputLayerHeight();
    heights->SetCounts(kSamples, kSamples);
    heights->GetHeights().Resize(kSamples * kSamples);
    for (u32 z = 0; z < kSamples; ++z)
        for (u32 x = 0; x < kSamples; ++x)
        {
            const i32 dx = i32(x) - 10, dz = i32(z) - 10;
            heights->GetHeights()[z * kSamples + x] = dx * dx + dz * dz <= 4 ? 0.2f : 0.0f;
        }
    map->AddLayer(heights);
    auto* generator = new qCDetourHmGenerator();
    generator->SetName("SampleTerrainNav"_qs);
    generator->SetResolution({1, 1});
    map->AddGenerator(generator);
    level.AddGameObject(map);

    CTerrainTriangles triangles(*generator);
    if (!AddTiledMesh(level, &triangles, kTerrainCorner, "SampleTerrainNavMesh", "SampleTerrainNavTile", 4,
                      "navigation terrain sample"))
        return false;

    AddWalker(level, "SampleTerrainWalker", kTerrainCorner + qCVec3(6.0f, 0.0f, 8.0f),
              kTerrainCorner + qCVec3(10.0f, 0.0f, 8.0f), 0, "Sample navigation: the walker crossed the terrain",
              qSampleTimeline::kNavTerrainWalkerSetsOff);
    return true;
}
