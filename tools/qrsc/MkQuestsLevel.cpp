// The quests sample level's objects ("Game\Sample_Quests.level.ot", written by qrsc mklevels,
// linked from the root level): the quest "SampleQuest" (its spawner's name), started by a timer
// of its entity, with the objectives
// "collect" (a count of 3) and "deliver" (1), fed by two timers through objective progressions;
// an objective listener logs the first objective's completion and the quest's completion link logs
// the quest's. Beside it, three platforms: a lift going back and forth (waiting 1 s at each end)
// that logs its first arrival, a turner and a rider following a curve at the speed the difficulty
// gives it ("Difficulty Speed Modifier").
#include "SampleEntities.h"
#include "SampleTimeline.h"

#include "entity/EntityCpntTimer.h"
#include "game/level_mechanics/TkPlatformController.h"
#include "game/quests/TkDifficulty.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game/quests/TkQuestObjectiveListener.h"
#include "game_objects/StateStore.h"
#include "world/Curve3dGo.h"

void AddQuestsSampleObjects(qCGameLevel& level);

namespace
{
// Away from the other samples.
const qCVec3 kQuestsCorner(260.0f, 0.0f, 60.0f);

void Name(qCTkQuestObjectivePicker& picker, const char* objective)
{
    picker.m_oQuestName.SetNameString("SampleQuest"_qs);
    picker.m_oObjectiveName.SetNameString(qCTString<qChar>(objective));
}

void AddQuest(qCGameLevel& level)
{
    using namespace qSampleTimeline;
    qCEntitySettings& quest = AddEntity(level, "SampleQuest", kQuestsCorner);
    // A quest's saved entry starts inactive: a timer of its entity starts it at once.
    auto* controller = AddCpnt<qCTkEntityCpntQuestControllerSettings>(quest, "Quest", false);
    auto* start = AddCpnt<qCEntityCpntTimerSettings>(quest, "StartTimer", true);
    start->m_oDuration.m_oDefault.SetFloat(kQuestStart);
    start->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(start->m_oOnLoop, "Quest");
    Pick(controller->m_oCompletionLink, "QuestDone");
    // The HUD's quest panel shows the title and each objective's description; the pause page the
    // quest's details under them.
    controller->m_oTitle.Set("Texts"_qs, "Menus.csv"_qs, "QUEST_SampleTitle"_qs);
    controller->m_oDetails.Set("Texts"_qs, "Menus.csv"_qs, "QUEST_SampleDetails"_qs);
    for (const char* id : {"collect", "deliver"})
    {
        auto* objective = new qCTkEntityCpntQuestObjectiveSettings();
        objective->m_sIdentifier = qCTString<qChar>(id);
        objective->m_oDescription.Set("Texts"_qs, "Menus.csv"_qs,
                                      id[0] == 'c' ? "QUEST_SampleCollect"_qs : "QUEST_SampleDeliver"_qs);
        objective->m_uTargetCount = id[0] == 'c' ? kQuestCollectCount : 1;
        controller->AddObjective(objective);
    }
    AddLogCpnt(quest, "QuestDone", "Sample quests: quest completed");

    qCEntitySettings& feeder = AddEntity(level, "SampleQuestFeeder", kQuestsCorner + qCVec3(2.0f, 0.0f, 0.0f));
    auto* collectTimer = AddCpnt<qCEntityCpntTimerSettings>(feeder, "CollectTimer", true);
    collectTimer->m_oDuration.m_oDefault.SetFloat(kQuestObjectiveDone / f32(kQuestCollectCount));
    collectTimer->m_oLoopCount.m_oDefault.SetInt(i32(kQuestCollectCount));
    Pick(collectTimer->m_oOnLoop, "Collect");
    auto* collect = AddCpnt<qCTkEntityCpntQuestObjectiveProgressionSettings>(feeder, "Collect", false);
    collect->m_bAutoDeactivate = true;
    Name(collect->m_oObjective, "SampleQuest - collect");

    auto* deliverTimer = AddCpnt<qCEntityCpntTimerSettings>(feeder, "DeliverTimer", true);
    deliverTimer->m_oDuration.m_oDefault.SetFloat(kQuestCompleted);
    deliverTimer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(deliverTimer->m_oOnLoop, "Deliver");
    auto* deliver = AddCpnt<qCTkEntityCpntQuestObjectiveProgressionSettings>(feeder, "Deliver", false);
    deliver->m_bAutoDeactivate = true;
    Name(deliver->m_oObjective, "SampleQuest - deliver");

    auto* listener = AddCpnt<qCTkEntityCpntQuestObjectiveListenerSettings>(feeder, "CollectListener", true);
    Name(listener->m_oObjective, "SampleQuest - collect");
    Pick(listener->m_oOnCompleted, "ObjectiveDone");
    AddLogCpnt(feeder, "ObjectiveDone", "Sample quests: objective 1 done");
}

void AddPlatforms(qCGameLevel& level)
{
    using namespace qSampleTimeline;
    const qCVec3 liftStart = kQuestsCorner + qCVec3(0.0f, 0.0f, 10.0f);
    qCEntitySettings& lift = AddEntity(level, "SamplePlatformLift", liftStart);
    auto* slide = AddCpnt<qCTkEntityCpntPlatformControllerSettings>(lift, "Platform", true);
    slide->m_oWaitDuration.m_oDefault.SetFloat(kPlatformWait);
    slide->m_oSpeed.m_oDefault.SetFloat(1.0f);
    slide->m_v3Destination = liftStart + qCVec3(kPlatformArrived - kPlatformWait, 0.0f, 0.0f);
    Pick(slide->m_oArrivalTarget, "Arrived");
    // Stays active after its first call: later arrivals log nothing.
    AddLogCpnt(lift, "Arrived", "Sample platforms: arrived").m_bAutoDeactivate = false;

    qCEntitySettings& turner = AddEntity(level, "SamplePlatformTurner", kQuestsCorner + qCVec3(0.0f, 0.0f, 20.0f));
    auto* turn = AddCpnt<qCTkEntityCpntPlatformControllerSettings>(turner, "Platform", true);
    turn->m_eMovementMode = qCTkEntityCpntPlatformControllerSettings::Mode_Rotating;

    const qCVec3 curveStart = kQuestsCorner + qCVec3(0.0f, 0.0f, 30.0f);
    auto* curve = new qCCurve3dGo();
    curve->SetName("SamplePlatformCurve"_qs);
    curve->m_oControlLine.Clear();
    curve->m_oControlLine.AddPoint(curveStart);
    curve->m_oControlLine.AddPoint(curveStart + qCVec3(4.0f, 0.0f, 4.0f));
    curve->m_oControlLine.AddPoint(curveStart + qCVec3(8.0f, 0.0f, 0.0f));
    curve->RebuildSampledLine();
    level.AddGameObject(curve);
    qCEntitySettings& rider = AddEntity(level, "SamplePlatformRider", curveStart);
    auto* ride = AddCpnt<qCTkEntityCpntPlatformControllerSettings>(rider, "Platform", true);
    ride->m_eMovementMode = qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow;
    ride->m_oCurve.SetPath("level:SamplePlatformCurve"_qs);
    ride->m_bOrientAlongCurve = true;
    auto* modifier = AddCpnt<qCTkEntityCpntDifficultyBasedValueSettings>(rider, "Difficulty Speed Modifier", true);
    const f32 factors[3] = {0.5f, 1.0f, 1.5f};
    for (u32 i = 0; i < 3; ++i)
        modifier->m_aoValues[i].SetFloat(factors[i]);
}
} // namespace

void AddQuestsSampleObjects(qCGameLevel& level)
{
    AddQuest(level);
    AddPlatforms(level);
    // The quest's progress goes into the saves.
    auto* store = new qCMonoStateStoreGo();
    store->SetName("SampleQuestStore"_qs);
    store->AddEntryPath("Quests:SampleQuest"_qs);
    level.AddGameObject(store);
}
