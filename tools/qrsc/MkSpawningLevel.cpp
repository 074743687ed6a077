// The spawning sample level's objects ("Game\Sample_Spawning.level.ot", written by qrsc mklevels,
// run on its own with -withlevel=): a wall of 3 x 2 x 1 bricks built by a timer, whose bricks go
// after a while and so break it; a Brambox cage opened by its two hearts; a Vudu sequence of three
// whose activators, by identifier, also count on an activable that logs the end; a spawn manager
// with two categories, an entities positioner, a character detector and a game sector over a
// corner of the level. Each step logs "Sample spawning: ..." at a time of the level's own timers.
#include "SampleEntities.h"
#include "SampleView.h"

#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntState.h"
#include "entity/EntityCpntTimer.h"
#include "entity/gameplay/Despawn.h"
#include "game/level_mechanics/TkActivators.h"
#include "game/level_mechanics/TkBrambox.h"
#include "game/level_mechanics/TkCharacterDetector.h"
#include "game/level_mechanics/TkEntitiesPositioner.h"
#include "game/level_mechanics/TkEntitySector.h"
#include "game/level_mechanics/TkSpawnManager.h"
#include "game/level_mechanics/TkVudu.h"
#include "game/level_mechanics/TkWall.h"
#include "game_objects/DummyGo.h"

#include <string>

void AddSpawningSampleObjects(qCGameLevel& level);

namespace
{
// Away from the other samples. The sample's own camera looks at the wall, the cage and its hearts,
// drawn in a flat teal.
const qCVec3 kSpawningCorner(320.0f, 0.0f, -120.0f);
// The sample's objects' look.
constexpr const char* kLook = "SampleDummyTarget.mat.ot";

// Scene times of the logged steps, half a second apart at least.
constexpr f32 kWallBuilt = 1.0f;
constexpr f32 kBrickLife = 1.5f; // the wall breaks at 2.5 s
constexpr f32 kFirstHeart = 3.5f;
constexpr f32 kSecondHeart = 4.0f; // the cage opens
constexpr f32 kVuduSteps[3] = {5.0f, 5.5f, 6.0f};
constexpr f32 kPositioning = 7.0f;
constexpr u32 kVuduIdentifier = 3;

std::string LevelPath(const char* name)
{
    return std::string("level:") + name;
}

void AddWall(qCGameLevel& level)
{
    auto* brickGo = new qCEntitySettingsGo();
    brickGo->SetName("SampleSpawningBrick"_qs);
    brickGo->m_uPoolSize = 6;
    level.AddGameObject(brickGo);
    qCEntitySettings& brick = brickGo->GetSettings();
    AddDelay(brick, "Life", kBrickLife, "Despawn", true);
    AddCpnt<qCEntityCpntDespawnSettings>(brick, "Despawn", false);
    AddSampleBody(brick, "Cube.ogeo", 0.45f, kLook);

    qCEntitySettings& wall = AddEntity(level, "SampleSpawningWall", kSpawningCorner);
    auto* settings = AddCpnt<qCTkEntityCpntWallSettings>(wall, "Wall", false);
    settings->m_v3Counts = qCVec3(3.0f, 2.0f, 1.0f);
    settings->m_v3Spacing = qCVec3(0.5f, 0.5f, 1.0f);
    settings->m_uSeed = 7;
    settings->m_uBreakThreshold = 6;
    Pick(settings->m_oBrokenTarget, "Broken");
    Pick(settings->m_aoLinkedCpnts[0], "Built");
    for (u32 i = 0; i < 3; ++i)
    {
        const std::string name = "Bricks" + std::to_string(i);
        Pick(settings->m_aoBrickSpawners[i], name.c_str());
        auto* spawner = AddCpnt<qCEntityCpntEntitySpawnerSettings>(wall, name.c_str(), false);
        spawner->m_oEntitySettingsGo.SetPath(qCTString<qChar>(LevelPath("SampleSpawningBrick").c_str()));
        // Each activation request spawns one brick.
        spawner->m_bAutoDeactivate = true;
    }
    AddDelay(wall, "BuildTimer", kWallBuilt, "Wall", true);
    AddLogCpnt(wall, "Built", "Sample spawning: wall built");
    AddLogCpnt(wall, "Broken", "Sample spawning: wall broken");
}

void AddCage(qCGameLevel& level)
{
    qCEntitySettings& cage = AddEntity(level, "SampleSpawningCage", kSpawningCorner + qCVec3(6.0f, 0.0f, 0.0f));
    AddSampleBody(cage, "Cube.ogeo", 1.0f, kLook);
    auto* body = AddCpnt<qCTkEntityCpntBramboxBodySettings>(cage, "Cage", true);
    body->m_uIdentifier = 1;
    body->m_bUseRequiredCount = true;
    body->m_oRequiredCount.m_oDefault.SetInt(2);
    body->m_oFirstSize.m_oDefault.SetFloat(1.0f);
    body->m_oSecondSize.m_oDefault.SetFloat(0.5f);
    Pick(body->m_oFirstTarget, "Open");
    auto* controller = AddCpnt<qCTkEntityCpntBramboxControllerSettings>(cage, "Controller", true);
    Pick(controller->m_oBody, "Cage");
    Pick(controller->m_oIncompleteState, "Waiting");
    Pick(controller->m_oCompleteState, "Complete");
    qCEntityCpntStateSettings* complete = nullptr;
    for (const char* state : {"Waiting", "Complete"})
    {
        complete = AddCpnt<qCEntityCpntStateSettings>(cage, state, false);
        complete->m_bAutoDeactivate = true;
    }
    // Opened, the cage's block goes: what stood there is free.
    Pick(*complete->m_avLists[qCEntityCpntStateSettings::List_EnterDeactivations].AppendDefault(), "Body");
    AddLogCpnt(cage, "Open", "Sample spawning: cage open");

    const f32 times[2] = {kFirstHeart, kSecondHeart};
    for (u32 i = 0; i < 2; ++i)
    {
        const std::string name = "SampleSpawningHeart" + std::to_string(i + 1);
        qCEntitySettings& heart = AddEntity(level, name.c_str(),
                                            kSpawningCorner + qCVec3(6.0f + 2.0f * f32(i), 0.0f, 3.0f));
        AddSampleBody(heart, "Sphere.ogeo", 0.6f, kLook);
        auto* settings = AddCpnt<qCTkEntityCpntBramboxHeartSettings>(heart, "Heart", false);
        settings->m_uIdentifier = 1;
        settings->m_oAmount.m_oDefault.SetFloat(0.3f);
        settings->m_oSpawners.Append(qCTString<qChar>(LevelPath("SampleSpawningCage").c_str()));
        AddDelay(heart, "HitTimer", times[i], "Heart", true);
    }
}

void AddVudu(qCGameLevel& level)
{
    qCEntitySettings& sequence = AddEntity(level, "SampleSpawningVudu", kSpawningCorner + qCVec3(12.0f, 0.0f, 0.0f));
    auto* controller = AddCpnt<qCTkEntityCpntVuduControllerSettings>(sequence, "Controller", true);
    // Every activator of the three must be on: the count needs all of its links.
    auto* end = AddCpnt<qCTkEntityCpntActivableByIdSettings>(sequence, "Sequence", true);
    end->m_uIdentifier = kVuduIdentifier;
    Pick(end->m_oFirstTarget, "Done");
    AddLogCpnt(sequence, "Done", "Sample spawning: sequence 3 of 3");
    for (u32 i = 0; i < 3; ++i)
    {
        const std::string name = "SampleSpawningVudu" + std::to_string(i + 1);
        controller->m_oSpawners.Append(qCTString<qChar>(LevelPath(name.c_str()).c_str()));
        qCEntitySettings& unit = AddEntity(level, name.c_str(),
                                           kSpawningCorner + qCVec3(12.0f + 2.0f * f32(i), 0.0f, 3.0f));
        auto* activator = AddCpnt<qCTkEntityCpntActivatorByIdSettings>(unit, "Act", false);
        activator->m_uIdentifier = kVuduIdentifier;
        activator->m_oSpawners.Append(qCTString<qChar>(LevelPath("SampleSpawningVudu").c_str()));
        Pick(activator->m_aoLinkedCpnts[0], "Clock");
        auto* clock = AddCpnt<qCEntityCpntTimerSettings>(unit, "Clock", false);
        clock->m_oDuration.m_oDefault.SetFloat(10.0f);
        auto* controllable = AddCpnt<qCTkEntityCpntVuduControllableSettings>(unit, "Vudu", true);
        Pick(controllable->m_oActivator, "Act");
        Pick(controllable->m_oTimer, "Clock");
        controllable->m_oDuration.m_oDefault.SetFloat(2.0f);
        AddDelay(unit, "StepTimer", kVuduSteps[i], "Act", true);
        // Each step of the sequence shows: the unit's post appears as its activator comes on.
        AddSampleBody(unit, "Cube.ogeo", 0.6f, kLook)->m_bInitiallyActive = false;
        AddDelay(unit, "ShowTimer", kVuduSteps[i], "Body", true);
    }
}

// Two categories (the first always passes) over three spawned entities, the last of them for the
// hardest difficulty only; a positioner puts the first on its spot; a detector and a sector.
void AddPlacement(qCGameLevel& level)
{
    for (const char* name : {"SampleSpawningSetA", "SampleSpawningSetB", "SampleSpawningHard"})
        AddCpnt<qCEntityCpntTimerSettings>(AddEntity(level, name, kSpawningCorner + qCVec3(0.0f, 0.0f, 10.0f)),
                                           "Idle", false);
    qCEntitySettings& manager = AddEntity(level, "SampleSpawningManager", kSpawningCorner + qCVec3(0.0f, 0.0f, 8.0f));
    auto* spawns = AddCpnt<qCTkEntityCpntSpawnManagerSettings>(manager, "Spawns", true);
    auto* first = new qCTkSpawnCategorySettings();
    first->m_sName = "Normal set"_qs;
    first->GetTier(0).Append(qCTString<qChar>(LevelPath("SampleSpawningSetA").c_str()));
    first->GetTier(2).Append(qCTString<qChar>(LevelPath("SampleSpawningHard").c_str()));
    spawns->AddCategory(first);
    auto* second = new qCTkSpawnCategorySettings();
    second->m_sName = "Alternative set"_qs;
    second->GetTier(0).Append(qCTString<qChar>(LevelPath("SampleSpawningSetB").c_str()));
    spawns->AddCategory(second);

    auto* spot = new qCDummyGo();
    spot->SetName("SampleSpawningSpot"_qs);
    spot->SetPosition(kSpawningCorner + qCVec3(4.0f, 0.0f, 12.0f));
    level.AddGameObject(spot);
    qCEntitySettings& stage = AddEntity(level, "SampleSpawningPositioner", kSpawningCorner + qCVec3(2.0f, 0.0f, 8.0f));
    auto* positioner = AddCpnt<qCTkEntityCpntEntitiesPositionerSettings>(stage, "Positioner", false);
    positioner->AddEntry(qCTString<qChar>(LevelPath("SampleSpawningSetA").c_str()),
                         qCTString<qChar>(LevelPath("SampleSpawningSpot").c_str()));
    AddDelay(stage, "PlaceTimer", kPositioning, "Positioner", true);

    qCEntitySettings& watch = AddEntity(level, "SampleSpawningDetector", kSpawningCorner + qCVec3(-6.0f, 0.0f, 0.0f));
    AddCpnt<qCTkEntityCpntCharacterDetectorSettings>(watch, "Detector", true)->m_oShape.SetBox(qCVec3(2.0f, 2.0f, 2.0f));

    auto* sector = new qCTkEntitySectorGo();
    sector->SetName("SampleSpawningSector"_qs);
    sector->m_eShape = qCEntitySectorGo::Shape_Line;
    const qCVec3 origin = kSpawningCorner + qCVec3(-20.0f, 0.0f, -20.0f);
    for (const qCVec3& d : {qCVec3(0, 0, 0), qCVec3(8, 0, 0), qCVec3(8, 0, 8), qCVec3(0, 0, 8)})
    {
        sector->m_oActivationOutline.AddPoint(origin + d);
        sector->m_oPolygon.AddPoint(origin + d);
    }
    sector->m_fExitMargin = 2.0f;
    level.AddGameObject(sector);
    // Its entity exists only while the sector is awake.
    auto* crate = new qCEntitySpawnerGo();
    crate->SetName("SampleSpawningSectorCrate"_qs);
    crate->SetPosition(origin + qCVec3(4.0f, 0.0f, 4.0f));
    crate->GetSectorPtr().SetPath(qCTString<qChar>(LevelPath("SampleSpawningSector").c_str()));
    level.AddGameObject(crate);
    AddCpnt<qCEntityCpntTimerSettings>(crate->GetSettings(), "Idle", false);
}
} // namespace

void AddSpawningSampleObjects(qCGameLevel& level)
{
    AddSampleView(level, "SampleSpawning", kSpawningCorner + qCVec3(5.0f, 8.0f, -12.0f),
                  kSpawningCorner + qCVec3(5.0f, 0.5f, 1.5f));
    AddWall(level);
    AddCage(level);
    AddVudu(level);
    AddPlacement(level);
}
