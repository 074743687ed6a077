// The combat sample level's objects ("Game\Sample_Combat.level.ot", written by qrsc mklevels): a
// wall that blocks line of sight, a hero stand-in whose "Hero" node walks behind the wall and out
// of its shadow at half a unit a second, and a watcher whose detector (a cone query with a
// line-of-sight filter) logs one line when it first sees the hero. Beside them an arena runs two
// waves (two enemies, then one) that its enemies' own timed damage ends, and a mortar enemy lobs a
// shell at a marked point. Behind them three villagers gather on a patrol of four points and a
// beast waits, rises and travels along a path of three points.
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/los/LosFilters.h"
#include "navigation/los/LosOccluder.h"
#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntTimer.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/Despawn.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/SimpleMove.h"
#include "game/combat/TkBeast.h"
#include "game/combat/TkEnemyWaves.h"
#include "game/combat/TkMortar.h"
#include "game/combat/TkPatrolPath.h"
#include "game/level_mechanics/TkPnjController.h"
#include "SampleEntities.h"
#include "SampleTimeline.h"

#include <string>

void AddCombatSampleObjects(qCGameLevel& level);

namespace
{
// Away from the other samples' nodes and walls.
const qCVec3 kCorner(200.0f, 0.0f, -60.0f);
constexpr u32 kBodyWorld = 0x13A7A5C6u;
constexpr u32 kBodyFlags = 5;

// The arena's enemy: its timer hits it, a while after it spawns, with a damage above its hit
// points; it then despawns.
void AddWaveEnemy(qCGameLevel& level)
{
    auto* go = new qCEntitySettingsGo();
    go->SetName("SampleCombatWaveEnemy"_qs);
    go->m_uPoolSize = 2;
    level.AddGameObject(go);
    qCEntitySettings& enemy = go->GetSettings();
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(enemy, "HitTimer", true);
    timer->m_oDuration.m_oDefault.SetFloat(qSampleTimeline::kCombatWaveEnemyLife);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnEnd, "Damage");
    AddCpnt<qCEntityCpntBasicDamageSettings>(enemy, "Damage", false)->m_oAmountValuePicker.m_oDefault.SetFloat(50.0f);
    AddCpnt<qCEntityCpntHittableSettings>(enemy, "Hittable", true);
    auto* hitPoints = AddCpnt<qCEntityCpntHitPointSettings>(enemy, "HitPoints", true);
    hitPoints->m_oMaxHitPointValuePicker.m_oDefault.SetFloat(10.0f);
    Pick(hitPoints->m_oHittableCpnt, "Hittable");
    Pick(hitPoints->m_oActivateOnDeadCpnt, "Despawn");
    AddCpnt<qCEntityCpntDespawnSettings>(enemy, "Despawn", false);
}

// Two waves at two spawn points beside the watcher: two enemies after the first delay, then one
// soon after the first wave ends; the second wave's end logs.
void AddCombatWaveSample(qCGameLevel& level)
{
    AddWaveEnemy(level);
    const struct
    {
        const char* m_pName;
        f32 m_fX;
    } points[] = {{"SampleCombatWavePointA", -8.0f}, {"SampleCombatWavePointB", -10.0f}};
    for (const auto& at : points)
    {
        // A place only: a spawner that never spawns.
        auto* point = new qCEntitySpawnerGo();
        point->SetName(qCTStringRef<qChar>(at.m_pName));
        point->m_bSpawnAtStart = false;
        point->m_bMayBeOutsideSectors = true;
        point->SetPosition(kCorner + qCVec3(at.m_fX, 0.0f, 0.0f));
        level.AddGameObject(point);
    }
    qCEntitySettings& arena = AddEntity(level, "SampleCombatArena", kCorner + qCVec3(-9.0f, 0.0f, -2.0f));
    auto* waves = AddCpnt<qCTkEntityCpntEnemyWaveSettings>(arena, "Waves", true);
    const struct
    {
        i32 m_iCount;
        f32 m_fDelay;
        const char* m_pDone;
    } plan[] = {{2, qSampleTimeline::kCombatFirstWave, ""}, {1, qSampleTimeline::kCombatSecondWaveDelay, "Cleared"}};
    for (const auto& step : plan)
    {
        auto* wave = new qCTkWaveSettings();
        Pick(wave->m_oWaveDoneCpntPicker, step.m_pDone);
        auto* type = new qCTkWaveEnemyTypeSettings();
        type->m_oEntitySettingsGo.SetPath("level:SampleCombatWaveEnemy"_qs);
        type->m_oSpawnPoints.Append("level:SampleCombatWavePointA"_qs);
        type->m_oSpawnPoints.Append("level:SampleCombatWavePointB"_qs);
        type->m_fFirstSpawnDelay = step.m_fDelay;
        type->m_iCountValuePicker.m_oDefault.SetInt(step.m_iCount);
        wave->m_vpEnemyTypes.Append(type);
        waves->AddWave(wave);
    }
    AddLogCpnt(arena, "Cleared", "Sample combat: wave 2 of 2 cleared");
}

// A mortar enemy whose timer fires one shell at a mark 6 ahead of it; the shell logs where it
// lands and despawns.
void AddCombatMortarSample(qCGameLevel& level)
{
    auto* go = new qCEntitySettingsGo();
    go->SetName("SampleCombatMortarShell"_qs);
    go->m_uPoolSize = 1;
    level.AddGameObject(go);
    qCEntitySettings& shell = go->GetSettings();
    Pick(AddCpnt<qCTkEntityCpntMortarProjectileSettings>(shell, "Flight", true)->m_oActivateOnImpactCpnt, "Landed");
    Pick(AddLogCpnt(shell, "Landed", "Sample combat: the mortar shell landed on its mark").m_aoLinkedCpnts[0], "Despawn");
    AddCpnt<qCEntityCpntDespawnSettings>(shell, "Despawn", false);

    const qCVec3 at = kCorner + qCVec3(8.0f, 1.0f, -4.0f);
    qCEntitySettings& mortar = AddEntity(level, "SampleCombatMortar", at);
    auto* gun = AddCpnt<qCEntityCpntEntitySpawnerSettings>(mortar, "Gun", false);
    gun->m_eMode = qSEntityCpntEntitySpawnerMode::WorldSpawn;
    gun->m_oEntitySettingsGo.SetPath("level:SampleCombatMortarShell"_qs);
    auto* attack = AddCpnt<qCTkEntityCpntMortarAttackSettings>(mortar, "Mortar", false);
    Pick(attack->m_oSpawnerCpnt, "Gun");
    attack->m_oTargetPositionValuePicker.m_oDefault.SetVec3(at + qCVec3(6.0f, -1.0f, 0.0f));
    attack->m_oFlightTimeValuePicker.m_oDefault.SetFloat(qSampleTimeline::kCombatMortarFlight);
    attack->m_oArcHeightValuePicker.m_oDefault.SetFloat(3.0f);
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(mortar, "FireTimer", true);
    timer->m_oDuration.m_oDefault.SetFloat(qSampleTimeline::kCombatMortarFire);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnEnd, "Mortar");
}

// Three villagers (spawned first, so that the path adopts them as it starts) on a looping patrol
// of four points, and a beast that leaves each of its three points when its wait runs out.
void AddCombatPatrolSample(qCGameLevel& level)
{
    const qCVec3 base = kCorner + qCVec3(0.0f, 0.0f, -12.0f);
    const char* const villagers[] = {"SampleCombatVillagerA", "SampleCombatVillagerB", "SampleCombatVillagerC"};
    for (const char* name : villagers)
        AddCpnt<qCTkEntityCpntPnjControllerSettings>(AddEntity(level, name, base), "Pnj", true);
    qCEntitySettings& patrol = AddEntity(level, "SampleCombatPatrol", base);
    auto* path = AddCpnt<qCTkEntityCpntPatrolPathSettings>(patrol, "Patrol", true);
    path->m_bLoop = true;
    path->m_fSpeed = 2.0f;
    for (const qCVec3& offset : {qCVec3(0.0f, 0.0f, 0.0f), qCVec3(6.0f, 0.0f, 0.0f), qCVec3(6.0f, 0.0f, -6.0f),
                                 qCVec3(0.0f, 0.0f, -6.0f)})
    {
        auto* point = new qCTkPathPoint();
        point->m_v3Position = base + offset;
        point->m_fWidth = 3.0f;
        point->m_fInterestChance = 0.0f;
        path->AddPoint(point);
    }
    for (const char* name : villagers)
        path->m_oSpawners.Append(qCTString<qChar>((std::string("level:") + name).c_str()));

    qCEntitySettings& beast = AddEntity(level, "SampleCombatBeast", base + qCVec3(-6.0f, 0.0f, 0.0f));
    AddCpnt<qCTkEntityCpntBeastControllerSettings>(beast, "Controller", true);
    qCEntitySettings& beastPath = AddEntity(level, "SampleCombatBeastPath", base + qCVec3(-6.0f, 0.0f, 0.0f));
    auto* walk = AddCpnt<qCTkEntityCpntBeastPatrolPathSettings>(beastPath, "BeastPath", true);
    walk->m_oSpawner.SetPath("level:SampleCombatBeast"_qs);
    walk->m_bUseWaitTime = true;
    walk->m_fWaitTime = 2.0f;
    walk->m_fSpeed = 3.0f;
    for (const qCVec3& offset : {qCVec3(-6.0f, 0.0f, 0.0f), qCVec3(-10.0f, 0.0f, -4.0f), qCVec3(-6.0f, 0.0f, -8.0f)})
    {
        auto* point = new qCTkBeastPathPoint();
        point->m_v3Position = base + offset;
        walk->m_vpPoints.Append(point);
    }
}
} // namespace

void AddCombatSampleObjects(qCGameLevel& level)
{
    // The wall: 4 wide along x, 0.2 thick, 5 ahead of the watcher.
    qCEntitySettings& wall = AddEntity(level, "SampleCombatWall", kCorner + qCVec3(0.0f, 0.0f, 5.0f));
    auto* occluder = AddCpnt<qCEntityCpntLosOccluderSettings>(wall, "Occluder", true);
    occluder->m_eShape = qSLosOccluderShape::Rectangle;
    occluder->m_v2RectangleSize = qCVec2(4.0f, 0.2f);
    occluder->BuildShape();

    // The hero stand-in, 1 behind the wall, walks along +x from where the wall hides it.
    const f32 start = qSampleTimeline::kCombatHeroStartX;
    qCEntitySettings& hero = AddEntity(level, "SampleCombatHero", kCorner + qCVec3(start, 0.0f, 6.0f));
    auto* body = AddCpnt<qCEntityCpntGpnSettings>(hero, "Body", true);
    body->m_uGpnId = kBodyWorld;
    body->m_oRadius.m_oDefault.SetFloat(0.0f);
    // The simple move places its entity without telling the moved listeners.
    body->m_bUpdateEveryFrame = true;
    for (u32 i = 0; i < kBodyFlags; ++i)
        body->AddFlagValue().m_oDefault.SetBool(i == 0); // "Hero"
    auto* move = AddCpnt<qCEntityCpntSimpleMoveSettings>(hero, "Walk", true);
    move->m_oInputPicker.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
    for (qCEntityCpntValuePicker* speed : {&move->m_oMinSpeedPicker, &move->m_oMaxSpeedPicker, &move->m_oInitialSpeedPicker})
        speed->m_oDefault.SetFloat(qSampleTimeline::kCombatHeroSpeed);
    move->m_oFaceInputPicker.m_oDefault.SetBool(true);

    // The watcher looks along +z: a cone of 20 and 2 radians for "Hero" nodes, seen past walls only.
    qCEntitySettings& watcher = AddEntity(level, "SampleCombatWatcher", kCorner);
    auto* eyes = AddCpnt<qCEntityCpntGpnTraverserSettings>(watcher, "Eyes", true);
    qCGpnFilter& filter = eyes->m_oCommon.m_oGpnFilter;
    filter.m_iValue = i32(kBodyWorld);
    for (u32 i = 0; i < kBodyFlags; ++i)
    {
        filter.m_viFirstIds.Append(2);
        filter.m_viSecondIds.Append(i == 0 ? 1 : 2);
    }
    auto* cone = new qCEntityGpnInConeTraverserSettings();
    cone->m_oMaxDistance.m_oDefault.SetFloat(20.0f);
    cone->m_oAngle.m_oDefault.SetFloat(2.0f);
    eyes->AddTraverser(cone);
    eyes->AddFilter(new qCEntityGpnLosFilterSettings());
    auto* detector = AddCpnt<qCEntityCpntGpnDetectorSettings>(watcher, "Detector", true);
    Pick(detector->m_oTraverserCpnt, "Eyes");
    Pick(detector->m_oDetectStartCpnt, "Saw");
    AddLogCpnt(watcher, "Saw", "Sample combat: the watcher saw the hero leave the wall's shadow");

    AddCombatWaveSample(level);
    AddCombatMortarSample(level);
    AddCombatPatrolSample(level);
}
