// The combat sample level's objects ("Game\Sample_Combat.level.ot", written by qrsc mklevels): a
// wall that blocks line of sight, a hero stand-in whose "Hero" node walks behind the wall and out
// of its shadow at half a unit a second, and a watcher whose detector (a cone query with a
// line-of-sight filter) logs one line when it first sees the hero; its line-of-sight component
// shows what it sees as a fan on the ground. The watcher is an enemy: its melee aggro attacker
// takes the hero as its target, becomes ready a while after the sighting, engages (logged), and
// strikes the hero through its target computer and target attack; the hero's aggro target,
// hittable and three hit points take the blow (logged). Beside them an arena runs two waves (two
// enemies, then one) that its enemies' own timed damage ends, a corrupted zone of three elements
// that timers cleanse one after the other (kept cleared in the saves), a timed zone that spreads
// back, a healable, and a mortar enemy that lobs a shell at a marked point. Behind them three
// villagers gather on a patrol of four points and a beast waits, rises and travels along a path
// of three points.
#include "SampleEntities.h"
#include "SampleTimeline.h"
#include "entity/Entity.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntState.h"
#include "entity/EntityCpntTester.h"
#include "entity/EntityCpntTests.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/Despawn.h"
#include "entity/gameplay/GpnTargetAttack.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/SimpleMove.h"
#include "game/combat/TkBeast.h"
#include "game/combat/TkCorruption.h"
#include "game/combat/TkDamage.h"
#include "game/combat/TkEnemyWaves.h"
#include "game/combat/TkHealable.h"
#include "game/combat/TkHittables.h"
#include "game/combat/TkMortar.h"
#include "game/combat/TkPatrolPath.h"
#include "game/core/TkAggro.h"
#include "game/level_mechanics/TkPnjController.h"
#include "game_objects/StateStore.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTargetComputer.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/los/LineOfSight.h"
#include "navigation/los/LosFilters.h"
#include "navigation/los/LosOccluder.h"
#include "SampleIds.h"
#include "SampleCombat.h"
#include "SampleNavigation.h"
#include "SampleView.h"

#include <string>

void AddCombatSampleObjects(qCGameLevel& level);
void AddCorruptionSampleObjects(qCGameLevel& level);

namespace
{
// Away from the other samples' nodes and walls.
const qCVec3 kCombatCorner(200.0f, 0.0f, -60.0f);
// The villagers' node flag (the hero's is flag 0).
constexpr u32 kVillagerFlag = 1;

constexpr const char* kFlowerName = "Sample corruption flower";

// A timer of the entity that runs once for seconds from the start (never when 0), then activates
// onEnd.
void AddCleansingTimer(qCEntitySettings& entity, f32 seconds, const char* onEnd)
{
    AddDelay(entity, "CleanseTimer", seconds, onEnd, seconds > 0.0f);
}

// The watcher's fight: ready a while after the sighting ("Saw" starts the wait), engaged (told by a
// tester watching the attacker's engaged value), a strike a little later.
void AddCombatEnemy(qCEntitySettings& watcher, qCEntitySettings& hero, qCEntityCpntGameCallSettings& saw)
{
    Pick(saw.m_aoLinkedCpnts[0], "ReadyWait");
    AddDelay(watcher, "ReadyWait", qSampleTimeline::kCombatReadyDelay, "Ready");
    AddCpnt<qCEntityCpntStateSettings>(watcher, "Ready", false);
    auto* aggro = AddCpnt<qCTkEntityCpntAggroAttackerSettings>(watcher, "Aggro", true);
    aggro->m_eAggroType = 2; // "Melee"
    Pick(aggro->m_oDetectorPicker, "Detector");
    aggro->m_bCanEngageValuePicker.SetSource("Ready"_qs, i32(qIEntityCpnt::kActiveValueId));
    auto* engaged = AddCpnt<qCEntityCpntTesterSettings>(watcher, "EngagedTest", true);
    engaged->m_bAutoDeactivate = false;
    auto* isEngaged = new qCEntityCpntSimpleBoolTestSettings();
    isEngaged->m_aoValues[0].SetSource("Aggro"_qs, i32(qCTkEntityCpntAggroAttacker::kEngagedValueId));
    engaged->m_oTest.AddTest(isEngaged);
    Pick(engaged->m_oActivateOnTrueCpnt, "EngagedLog");
    Pick(AddLogCpnt(watcher, "EngagedLog", "Sample combat: the enemy engaged the hero").m_aoLinkedCpnts[0], "StrikeWait");
    AddDelay(watcher, "StrikeWait", qSampleTimeline::kCombatStrikeDelay, "Strike");
    auto* aim = AddCpnt<qCEntityCpntGpnTargetComputerSettings>(watcher, "Aim", true);
    Pick(aim->m_oTraverserCpnt, "Eyes");
    auto* damage = AddCpnt<qCTkEntityCpntDamageSettings>(watcher, "Damage", true);
    damage->m_oAmountValuePicker.m_oDefault.SetFloat(1.0f);
    auto* strike = AddCpnt<qCEntityCpntGpnTargetAttackSettings>(watcher, "Strike", false);
    Pick(strike->m_oTargetComputerPicker, "Aim");
    Pick(strike->m_oDamageCpntPicker, "Damage");

    AddCpnt<qCTkEntityCpntAggroTargetSettings>(hero, "Target", true);
    auto* hittable = AddCpnt<qCTkEntityCpntBaseHittableSettings>(hero, "Hittable", true);
    hittable->m_oBumpMultiplierValuePicker.m_oDefault.SetFloat(0.0f);
    auto* hitPoints = AddCpnt<qCEntityCpntHitPointSettings>(hero, "HitPoints", true);
    hitPoints->m_oMaxHitPointValuePicker.m_oDefault.SetFloat(3.0f);
    Pick(hitPoints->m_oHittableCpnt, "Hittable");
    Pick(hitPoints->m_oActivateOnDamageCpnt, "HurtLog");
    AddLogCpnt(hero, "HurtLog", "Sample combat: the hero was hit, 2 hit points left");
}

// The arena's enemy (a red capsule): its timer hits it, life seconds after it spawns, with a
// damage above its hit points; it then despawns.
void AddWaveEnemy(qCGameLevel& level, const std::string& name, f32 life)
{
    auto* go = new qCEntitySettingsGo();
    go->SetName(qCTStringRef<qChar>(name.c_str()));
    go->m_uPoolSize = 2;
    level.AddGameObject(go);
    qCEntitySettings& enemy = go->GetSettings();
    AddStandingCapsule(enemy, 0.5f, "SampleCineCube.mat.ot", "Look");
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(enemy, "HitTimer", true);
    timer->m_oDuration.m_oDefault.SetFloat(life);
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

} // namespace

qCEntitySettings& AddWaveArena(qCGameLevel& level, const char* prefix, const qCVec3& at, const qCVec3& pointA,
                               const qCVec3& pointB, f32 firstWave, f32 secondWaveDelay, f32 enemyLife)
{
    const std::string name = prefix;
    AddWaveEnemy(level, name + "WaveEnemy", enemyLife);
    for (const auto& [point, place] : {std::pair{name + "WavePointA", pointA}, std::pair{name + "WavePointB", pointB}})
    {
        // A place only: a spawner that never spawns.
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName(qCTStringRef<qChar>(point.c_str()));
        spawner->m_bSpawnAtStart = false;
        spawner->m_bMayBeOutsideSectors = true;
        spawner->SetPosition(place);
        level.AddGameObject(spawner);
    }
    qCEntitySettings& arena = AddEntity(level, (name + "Arena").c_str(), at);
    auto* waves = AddCpnt<qCTkEntityCpntEnemyWaveSettings>(arena, "Waves", true);
    const struct
    {
        i32 m_iCount;
        f32 m_fDelay;
        const char* m_pDone;
    } plan[] = {{2, firstWave, ""}, {1, secondWaveDelay, "Cleared"}};
    for (const auto& step : plan)
    {
        auto* wave = new qCTkWaveSettings();
        Pick(wave->m_oWaveDoneCpntPicker, step.m_pDone);
        auto* type = new qCTkWaveEnemyTypeSettings();
        type->m_oEntitySettingsGo.SetPath(qCTStringRef<qChar>(("level:" + name + "WaveEnemy").c_str()));
        type->m_oSpawnPoints.Append(qCTStringRef<qChar>(("level:" + name + "WavePointA").c_str()));
        type->m_oSpawnPoints.Append(qCTStringRef<qChar>(("level:" + name + "WavePointB").c_str()));
        type->m_fFirstSpawnDelay = step.m_fDelay;
        type->m_iCountValuePicker.m_oDefault.SetInt(step.m_iCount);
        wave->m_vpEnemyTypes.Append(type);
        waves->AddWave(wave);
    }
    return arena;
}

qCEntitySettings& AddLosWall(qCGameLevel& level, const char* name, const qCVec3& at, const qCVec2& size)
{
    qCEntitySettings& wall = AddEntity(level, name, at);
    auto* occluder = AddCpnt<qCEntityCpntLosOccluderSettings>(wall, "Occluder", true);
    occluder->m_eShape = qSLosOccluderShape::Rectangle;
    occluder->m_v2RectangleSize = size;
    occluder->BuildShape();
    return wall;
}

void AddSightFan(qCEntitySettings& watcher, f32 radius, const char* material, f32 lift)
{
    auto* sight = AddCpnt<qCEntityCpntLineOfSightSettings>(watcher, "Sight", true);
    if (lift != 0.0f)
        OffsetLocator(sight->m_oLocator, qCVec3(0.0f, lift, 0.0f));
    sight->m_oRadius.m_oDefault.SetFloat(radius);
    sight->m_bUpdateEveryFrame = true;
    sight->m_rMaterial.Set("Materials"_qs, qCTStringRef<>(material));
}

namespace
{
// Two waves at two spawn points beside the watcher: two enemies after the first delay, then one
// soon after the first wave ends; the second wave's end logs.
void AddCombatWaveSample(qCGameLevel& level)
{
    qCEntitySettings& arena =
        AddWaveArena(level, "SampleCombat", kCombatCorner + qCVec3(-9.0f, 0.0f, -2.0f), kCombatCorner + qCVec3(-8.0f, 0.0f, 0.0f),
                     kCombatCorner + qCVec3(-10.0f, 0.0f, 0.0f), qSampleTimeline::kCombatFirstWave,
                     qSampleTimeline::kCombatSecondWaveDelay, qSampleTimeline::kCombatWaveEnemyLife);
    AddLogCpnt(arena, "Cleared", "Sample combat: wave 2 of 2 cleared");
}

// A corrupted spot: corrupted at first, cleansed by its timer at seconds (never when 0).
void AddElement(qCGameLevel& level, const char* name, const qCVec3& at, f32 seconds)
{
    qCEntitySettings& spot = AddEntity(level, name, at);
    auto* element = AddCpnt<qCTkEntityCpntCorruptionElementSettings>(spot, "Element", true);
    Pick(element->m_oCleansedStateCpnt, "Cleansed");
    Pick(element->m_oCorruptedStateCpnt, "Corrupted");
    AddCpnt<qCEntityCpntStateSettings>(spot, "Cleansed", false);
    AddCpnt<qCEntityCpntStateSettings>(spot, "Corrupted", true);
    AddCleansingTimer(spot, seconds, "Cleansed");
}

void AddZone(qCGameLevel& level, const char* name, const qCVec3& at, bool timed)
{
    qCEntitySettings& zone = AddEntity(level, name, at);
    auto* controller = AddCpnt<qCTkEntityCpntCorruptionControllerSettings>(zone, "Controller", true);
    controller->m_oZone.SetBox(qCVec3(3.0f, 2.0f, 3.0f));
    controller->m_bKeepsPersistentData = true;
    controller->m_uPickupCount = 0;
    controller->m_bTimed = timed;
    AddCpnt<qCEntityCpntConstantValueSettings>(zone, "Flower Odds", true)->m_oValue.SetFloat(1.0f);
    AddCpnt<qCEntityCpntConstantValueSettings>(zone, "Flower Small Share", true)->m_oValue.SetFloat(0.0f);
    for (const char* spawnerName : {"Flower Spawner", "Small Flower Spawner"})
    {
        auto* spawner = AddCpnt<qCEntityCpntEntitySpawnerSettings>(zone, spawnerName, false);
        spawner->m_oEntitySettingsGo.SetPath(qCTStringRef<qChar>(kFlowerName));
        // Each activation request spawns one flower.
        spawner->m_bAutoDeactivate = true;
    }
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

    const qCVec3 at = kCombatCorner + qCVec3(8.0f, 1.0f, -4.0f);
    qCEntitySettings& mortar = AddEntity(level, "SampleCombatMortar", at);
    auto* gun = AddCpnt<qCEntityCpntEntitySpawnerSettings>(mortar, "Gun", false);
    gun->m_eMode = qSEntityCpntEntitySpawnerMode::WorldSpawn;
    gun->m_oEntitySettingsGo.SetPath("level:SampleCombatMortarShell"_qs);
    auto* attack = AddCpnt<qCTkEntityCpntMortarAttackSettings>(mortar, "Mortar", false);
    Pick(attack->m_oSpawnerCpnt, "Gun");
    attack->m_oTargetPositionValuePicker.m_oDefault.SetVec3(at + qCVec3(6.0f, -1.0f, 0.0f));
    attack->m_oFlightTimeValuePicker.m_oDefault.SetFloat(qSampleTimeline::kCombatMortarFlight);
    attack->m_oArcHeightValuePicker.m_oDefault.SetFloat(3.0f);
    AddDelay(mortar, "FireTimer", qSampleTimeline::kCombatMortarFire, "Mortar", true);
}

// Three villagers (spawned first, so that the path adopts them as it starts) on a looping patrol
// of four points, and a beast that leaves each of its three points when its wait runs out. The
// villagers walk (a simple move following their controller's speed and direction) from the
// timeline's start time on; each carries a "Villager" node, and a watcher on the fourth point logs
// when the first comes near it.
void AddCombatPatrolSample(qCGameLevel& level)
{
    const qCVec3 base = kCombatCorner + qCVec3(0.0f, 0.0f, -12.0f);
    const char* const villagers[] = {"SampleCombatVillagerA", "SampleCombatVillagerB", "SampleCombatVillagerC"};
    for (const char* name : villagers)
    {
        qCEntitySettings& villager = AddEntity(level, name, base);
        AddCpnt<qCTkEntityCpntPnjControllerSettings>(villager, "Pnj", true);
        auto* walk = AddCpnt<qCEntityCpntSimpleMoveSettings>(villager, "Walk", false);
        walk->m_oInputPicker.SetSource("Pnj"_qs, i32(qCTkEntityCpntPnjController::kTargetDirectionValueId));
        for (qCEntityCpntValuePicker* speed : {&walk->m_oMinSpeedPicker, &walk->m_oMaxSpeedPicker})
            speed->SetSource("Pnj"_qs, i32(qCTkEntityCpntPnjController::kSpeedValueId));
        walk->m_oAccelerationPicker.m_oDefault.SetFloat(20.0f);
        walk->m_oTurnSpeedPicker.m_oDefault.SetFloat(10.0f);
        walk->m_oFaceInputPicker.m_oDefault.SetBool(true);
        AddDelay(villager, "WalkStart", qSampleTimeline::kCombatPatrolStart, "Walk", true);
        AddBodyNode(villager, "Body", kVillagerFlag);
    }
    qCEntitySettings& patrol = AddEntity(level, "SampleCombatPatrol", base);
    auto* path = AddCpnt<qCTkEntityCpntPatrolPathSettings>(patrol, "Patrol", true);
    path->m_bLoop = true;
    path->m_fSpeed = 2.0f;
    const qCVec3 offsets[] = {qCVec3(0.0f, 0.0f, 0.0f), qCVec3(6.0f, 0.0f, 0.0f), qCVec3(6.0f, 0.0f, -6.0f),
                              qCVec3(0.0f, 0.0f, -6.0f)};
    for (const qCVec3& offset : offsets)
    {
        auto* point = new qCTkPathPoint();
        point->m_v3Position = base + offset;
        point->m_fWidth = 3.0f;
        point->m_fInterestChance = 0.0f;
        path->AddPoint(point);
    }
    for (const char* name : villagers)
        path->m_oSpawners.Append(qCTString<qChar>((std::string("level:") + name).c_str()));

    qCEntitySettings& watch = AddEntity(level, "SampleCombatPatrolWatch", base + offsets[3]);
    const SSampleEyes eyes = AddEyes(watch, "Detector", 1.5f);
    FilterBodies(eyes.m_pEyes->m_oCommon.m_oGpnFilter, kVillagerFlag);
    Pick(eyes.m_pDetector->m_oDetectStartCpnt, "Reached");
    AddLastLogCpnt(watch, "Reached", "Sample combat: the patrol reached its fourth point");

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

// The corruption sample: three elements that timers cleanse at the sample timeline's times clear
// their zone, whose listener logs once the flowers are counted; a timed zone whose one cleansed
// element runs the countdown out and is corrupted again; a healable by the zone.
void AddCorruptionSampleObjects(qCGameLevel& level)
{
    auto* flower = new qCEntitySettingsGo();
    flower->SetName(qCTStringRef<qChar>(kFlowerName));
    level.AddGameObject(flower);
    AddCpnt<qCTkEntityCpntCorruptionElementSettings>(flower->GetSettings(), "Element", true);

    const qCVec3 zone = kCombatCorner + qCVec3(12.0f, 0.0f, 0.0f);
    AddZone(level, "SampleCorruptionZone", zone, false);
    const f32 times[] = {qSampleTimeline::kCorruptionCleansed - 0.2f, qSampleTimeline::kCorruptionCleansed - 0.1f,
                         qSampleTimeline::kCorruptionCleansed};
    const char* names[] = {"SampleCorruptionElementA", "SampleCorruptionElementB", "SampleCorruptionElementC"};
    for (u32 i = 0; i < 3; ++i)
        AddElement(level, names[i], zone + qCVec3(f32(i) - 1.0f, 0.0f, 1.0f), times[i]);
    // The cleared zone goes into the saves: a continued game counts its care once.
    AddObject<qCMonoStateStoreGo>(level, "SampleCorruptionStore")->AddEntryPath("Combat:SampleCorruptionZone"_qs);
    qCEntitySettings& witness = AddEntity(level, "SampleCorruptionWitness", zone);
    auto* listener = AddCpnt<qCTkEntityCpntCorruptionListenerSettings>(witness, "Listener", true);
    Pick(listener->m_oOnCountedCpnt, "Counted");
    AddLogCpnt(witness, "Counted", "Sample combat: the zone was cleansed, 3 flowers in village 0");

    const qCVec3 timed = kCombatCorner + qCVec3(24.0f, 0.0f, 0.0f);
    AddZone(level, "SampleCorruptionTimedZone", timed, true);
    AddElement(level, "SampleCorruptionTimedElementA", timed + qCVec3(-1.0f, 0.0f, 0.0f), 1.0f);
    AddElement(level, "SampleCorruptionTimedElementB", timed + qCVec3(1.0f, 0.0f, 0.0f), 0.0f);

    qCEntitySettings& patient = AddEntity(level, "SampleHealable", zone + qCVec3(0.0f, 0.0f, -2.0f));
    auto* healable = AddCpnt<qCTkEntityCpntHealableSettings>(patient, "Healable", true);
    Pick(healable->m_oFirstStageCpnt, "Wounded");
    Pick(healable->m_oSecondStageCpnt, "Mending");
    Pick(healable->m_oThirdStageCpnt, "Healed");
    AddCpnt<qCEntityCpntStateSettings>(patient, "Wounded", true);
    AddCpnt<qCEntityCpntStateSettings>(patient, "Mending", false);
    AddCpnt<qCEntityCpntStateSettings>(patient, "Healed", false);
}

void AddCombatSampleObjects(qCGameLevel& level)
{
    // The wall: 4 wide along x, 0.2 thick, 5 ahead of the watcher.
    AddLosWall(level, "SampleCombatWall", kCombatCorner + qCVec3(0.0f, 0.0f, 5.0f), qCVec2(4.0f, 0.2f));

    // The hero stand-in, 1 behind the wall, walks along +x from where the wall hides it.
    const f32 start = qSampleTimeline::kCombatHeroStartX;
    qCEntitySettings& hero = AddEntity(level, "SampleCombatHero", kCombatCorner + qCVec3(start, 0.0f, 6.0f));
    AddBodyNode(hero, "Body", 0); // "Hero"
    auto* move = AddCpnt<qCEntityCpntSimpleMoveSettings>(hero, "Walk", true);
    move->m_oInputPicker.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
    for (qCEntityCpntValuePicker* speed : {&move->m_oMinSpeedPicker, &move->m_oMaxSpeedPicker, &move->m_oInitialSpeedPicker})
        speed->m_oDefault.SetFloat(qSampleTimeline::kCombatHeroSpeed);
    move->m_oFaceInputPicker.m_oDefault.SetBool(true);

    // The watcher looks along +z: a cone of 20 and 2 radians for "Hero" nodes, seen past walls only.
    qCEntitySettings& watcher = AddEntity(level, "SampleCombatWatcher", kCombatCorner);
    auto* eyes = AddCpnt<qCEntityCpntGpnTraverserSettings>(watcher, "Eyes", true);
    FilterBodies(eyes->m_oCommon.m_oGpnFilter, 0);
    auto* cone = new qCEntityGpnInConeTraverserSettings();
    cone->m_oMaxDistance.m_oDefault.SetFloat(20.0f);
    cone->m_oAngle.m_oDefault.SetFloat(2.0f);
    eyes->AddTraverser(cone);
    eyes->AddFilter(new qCEntityGpnLosFilterSettings());
    auto* detector = AddCpnt<qCEntityCpntGpnDetectorSettings>(watcher, "Detector", true);
    Pick(detector->m_oTraverserCpnt, "Eyes");
    Pick(detector->m_oDetectStartCpnt, "Saw");
    AddCombatEnemy(watcher, hero,
                   AddLogCpnt(watcher, "Saw", "Sample combat: the watcher saw the hero leave the wall's shadow"));
    AddSightFan(watcher, 8.0f, "Unlit.mat.ot");

    AddCombatWaveSample(level);
    AddCombatMortarSample(level);
    AddCombatPatrolSample(level);
    AddCorruptionSampleObjects(level);
}
