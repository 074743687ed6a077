// The combat sample level's objects ("Game\Sample_Combat.level.ot", written by qrsc mklevels): a
// wall that blocks line of sight, a hero stand-in whose "Hero" node walks behind the wall and out
// of its shadow at half a unit a second, and a watcher whose detector (a cone query with a
// line-of-sight filter) logs one line when it first sees the hero; its line-of-sight component
// shows what it sees as a fan on the ground. Beside them, a corrupted zone of three elements that
// timers cleanse one after the other, a timed zone that spreads back, and a healable.
#include "entity/Entity.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntState.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntitySettings.h"
#include "game/combat/TkCorruption.h"
#include "game/combat/TkHealable.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/los/LineOfSight.h"
#include "navigation/los/LosFilters.h"
#include "navigation/los/LosOccluder.h"
#include "entity/gameplay/SimpleMove.h"
#include "SampleEntities.h"
#include "SampleTimeline.h"

void AddCombatSampleObjects(qCGameLevel& level);
void AddCorruptionSampleObjects(qCGameLevel& level);

namespace
{
// Away from the other samples' nodes and walls.
const qCVec3 kCorner(200.0f, 0.0f, -60.0f);
constexpr u32 kBodyWorld = 0x13A7A5C6u;
constexpr u32 kBodyFlags = 5;
constexpr const char* kFlowerName = "Sample corruption flower";

// A timer of the entity that runs once for seconds from the start, then activates onEnd.
void AddCleansingTimer(qCEntitySettings& entity, f32 seconds, const char* onEnd)
{
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(entity, "CleanseTimer", seconds > 0.0f);
    timer->m_oDuration.m_oDefault.SetFloat(seconds);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnEnd, onEnd);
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

    const qCVec3 zone = kCorner + qCVec3(12.0f, 0.0f, 0.0f);
    AddZone(level, "SampleCorruptionZone", zone, false);
    const f32 times[] = {qSampleTimeline::kCorruptionCleansed - 0.2f, qSampleTimeline::kCorruptionCleansed - 0.1f,
                         qSampleTimeline::kCorruptionCleansed};
    const char* names[] = {"SampleCorruptionElementA", "SampleCorruptionElementB", "SampleCorruptionElementC"};
    for (u32 i = 0; i < 3; ++i)
        AddElement(level, names[i], zone + qCVec3(f32(i) - 1.0f, 0.0f, 1.0f), times[i]);
    qCEntitySettings& witness = AddEntity(level, "SampleCorruptionWitness", zone);
    auto* listener = AddCpnt<qCTkEntityCpntCorruptionListenerSettings>(witness, "Listener", true);
    Pick(listener->m_oOnCountedCpnt, "Counted");
    AddLogCpnt(witness, "Counted", "Sample combat: the zone was cleansed, 3 flowers in village 0");

    const qCVec3 timed = kCorner + qCVec3(24.0f, 0.0f, 0.0f);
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
    auto* sight = AddCpnt<qCEntityCpntLineOfSightSettings>(watcher, "Sight", true);
    sight->m_oRadius.m_oDefault.SetFloat(8.0f);
    sight->m_bUpdateEveryFrame = true;
    sight->m_rMaterial.Set("Materials"_qs, "Unlit.mat.ot"_qs);

    AddCorruptionSampleObjects(level);
}
