// The combat sample level's objects ("Game\Sample_Combat.level.ot", written by qrsc mklevels): a
// wall that blocks line of sight, a hero stand-in whose "Hero" node walks behind the wall and out
// of its shadow at half a unit a second, and a watcher whose detector (a cone query with a
// line-of-sight filter) logs one line when it first sees the hero.
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/los/LosFilters.h"
#include "navigation/los/LosOccluder.h"
#include "entity/gameplay/SimpleMove.h"
#include "SampleEntities.h"
#include "SampleTimeline.h"

void AddCombatSampleObjects(qCGameLevel& level);

namespace
{
// Away from the other samples' nodes and walls.
const qCVec3 kCorner(200.0f, 0.0f, -60.0f);
constexpr u32 kBodyWorld = 0x13A7A5C6u;
constexpr u32 kBodyFlags = 5;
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
}
