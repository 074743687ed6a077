// The village sample level's objects ("Game\Sample_Village.level.ot", written by qrsc mklevels):
// a villager manager spawning four villagers of the types the progression unlocked (ordinary ones
// in a fresh game), which its first update hands to an interest point of two spots (teleported
// there) and a looping patrol path of three points; a quest that a timer starts through an
// activator and another timer fails through a failure, its listener logging the failure; a
// "Fight" world-state setter and a vibration pulse on timers; a soft checkpoint that records its
// place at once. The manager's dialog item waits for a timer, then two close villagers talk: each
// line shows over its speaker, each speaker tells the scene, and the manager logs the first
// telling. The failure puts up "Quest failed" over the quest's place and logs.
// Lines come from level timers (scene time). The sample's own camera looks down on the lane and
// the square, where the villagers walk in a flat yellow.
#include "SampleEntities.h"
#include "SampleView.h"
#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntNamedEventListener.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityCpntState.h"
#include "entity/EntityCpntTester.h"
#include "entity/EntityCpntTests.h"
#include "entity/EntityEventTarget.h"
#include "entity/EntityCpntTimer.h"
#include "game/combat/TkPatrolPath.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/level_mechanics/TkPnjController.h"
#include "game/level_mechanics/TkPnjInterestPoint.h"
#include "game/level_mechanics/TkPnjManager.h"
#include "game/level_mechanics/TkSoftCheckpoint.h"
#include "game/player/states/TkPlayAnimState.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestListener.h"
#include "game/quests/TkQuestObjective.h"
#include "game/quests/TkWorldStateSetter.h"
#include "SampleSpeech.h"

void AddVillageSampleObjects(qCGameLevel& level);

namespace
{
// Away from the other samples.
const qCVec3 kVillagePlace(-200.0f, 0.0f, 60.0f);
constexpr f32 kPlacedLine = 1.0f;
// The dialog item comes up every tenth of a second; its condition turns true here.
constexpr f32 kTalkTime = 1.6f;
constexpr f32 kTalkInterval = 0.1f;
const char* const kTalkEvent = "SampleVillageTalk";
constexpr f32 kQuestStart = 1.5f;
constexpr f32 kQuestFail = 2.5f;
constexpr f32 kFightStart = 3.0f;
constexpr f32 kPulse = 3.5f;
// Each line of the talk stays up two seconds; the root's player stands about 210 m away.
constexpr f32 kLineTime = 2.0f;
constexpr f32 kLinesHeardFrom = 400.0f;

// One run of a timer from the start, then the end component.
void AddVillageDelay(qCEntitySettings& entity, const char* name, f32 seconds, const char* onEnd)
{
    auto* timer = AddCpnt<qCEntityCpntTimerSettings>(entity, name, true);
    timer->m_oDuration.m_oDefault.SetFloat(seconds);
    timer->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(timer->m_oOnEnd, onEnd);
}

// The villager: its controller and a main machine of a play-animation state and an idle state.
void AddVillager(qCGameLevel& level)
{
    auto* go = new qCEntitySettingsGo();
    go->SetName("SampleVillageVillager"_qs);
    go->m_uPoolSize = 4;
    level.AddGameObject(go);
    qCEntitySettings& villager = go->GetSettings();
    AddCpnt<qCTkEntityCpntPnjControllerSettings>(villager, "Pnj", true);
    AddSampleBody(villager, "Capsule.ogeo", 0.6f, "SampleLosFan.mat.ot");
    auto* machine = AddCpnt<qCEntityCpntEnhancedStateMachineSettings>(villager, "Main", true);
    for (const char* state : {"Play", "Idle"})
    {
        machine->m_vStates.Append(qCEntityCpntPicker());
        Pick(machine->m_vStates[machine->m_vStates.GetCount() - 1], state);
    }
    AddCpnt<qCTkEntityCpntEnhancedStatePlayAnimSettings>(villager, "Play", false);
    AddCpnt<qCEntityCpntEnhancedStateSettings>(villager, "Idle", false);

    // Talking (dialog state 1) tells the scene; each line shows in a white label over the speaker,
    // read from anywhere on the root's ground (the root's player stands far from the village).
    auto* actor = AddCpnt<qCTkEntityCpntDialogActorSettings>(villager, "Actor", true);
    Pick(actor->m_oControllerPicker, "Pnj");
    Pick(actor->m_oUiPicker, "Speech");
    actor->m_fTextMaxDistance = kLinesHeardFrom;
    AddSampleLabelUi(villager, "Speech", "Bubble", 0.3f, qCTkEntityCpntDialogActor::kTextWindowName, 0.05f);
    auto* talking = AddCpnt<qCEntityCpntTesterSettings>(villager, "TalkTest", true);
    talking->m_bAutoDeactivate = false;
    auto* state = new qCEntityCpntIntTestSettings();
    state->m_aoValues[0].SetSource("Actor"_qs, i32(qCTkEntityCpntDialogActor::kDialogStateValueId));
    state->m_aoValues[1].m_oDefault.SetInt(1);
    talking->m_oTest.AddTest(state);
    Pick(talking->m_oActivateOnTrueCpnt, "SayTalk");
    auto* say = AddCpnt<qCEntityCpntNamedEventSenderSettings>(villager, "SayTalk", false);
    say->m_sEventName = qCTStringRef<qChar>(kTalkEvent);
    say->AddTarget(new qCEntityEventTargetSceneSettings());
}

void AddPlaces(qCGameLevel& level)
{
    qCEntitySettings& square = AddEntity(level, "SampleVillageSquare", kVillagePlace + qCVec3(6.0f, 0.0f, 0.0f));
    auto* point = AddCpnt<qCTkEntityCpntPnjInterestPointSettings>(square, "Gathering", true);
    point->m_fCooldown = 30.0f;
    for (f32 x : {1.0f, -1.0f})
    {
        auto* spot = new qCTkPnjSpot();
        spot->m_v3Position = qCVec3(x, 0.0f, 0.0f);
        spot->m_v3Direction = qCVec3(-x, 0.0f, 0.0f);
        spot->m_bMandatory = true;
        point->AddSpot(spot);
    }
    qCEntitySettings& lane = AddEntity(level, "SampleVillageLane", kVillagePlace);
    auto* path = AddCpnt<qCTkEntityCpntPatrolPathSettings>(lane, "Stroll", true);
    path->m_bLoop = true;
    path->m_bFedByNpcManager = true;
    path->m_fSpeed = 1.5f;
    for (const qCVec3& offset : {qCVec3(-6.0f, 0.0f, 0.0f), qCVec3(-6.0f, 0.0f, 6.0f), qCVec3(0.0f, 0.0f, 6.0f)})
    {
        auto* p = new qCTkPathPoint();
        p->m_v3Position = kVillagePlace + offset;
        p->m_fWidth = 2.0f;
        p->m_fInterestChance = 0.0f;
        path->AddPoint(p);
    }
}

void AddManager(qCGameLevel& level)
{
    qCEntitySettings& village = AddEntity(level, "SampleVillageManager", kVillagePlace + qCVec3(0.0f, 0.0f, -4.0f));
    auto* manager = AddCpnt<qCTkEntityCpntPnjManagerSettings>(village, "Villagers", true);
    manager->m_oPnjSettings.SetPath("level:SampleVillageVillager"_qs);
    manager->m_oPnjCountPicker.m_oDefault.SetInt(4);
    manager->m_oInterestPointSpawners.Append("level:SampleVillageSquare"_qs);
    manager->m_oPatrolPathSpawners.Append("level:SampleVillageLane"_qs);
    AddLogCpnt(village, "Placed", "Sample village: four villagers placed");
    AddVillageDelay(village, "PlacedTimer", kPlacedLine, "Placed");

    // One conversation of two sentences between any two villagers closer than 3.5 m, allowed once
    // "TalkTime" is active. The first speaker's telling logs; the listener then stops listening.
    auto* item = new qCTkDialogItem();
    item->m_oValuePicker.SetSource("TalkTime"_qs, i32(qIEntityCpnt::kActiveValueId));
    item->m_fInterval = kTalkInterval;
    item->m_fProbability = 1.0f;
    for (const char* id : {"VIL_SAMPLE_D01_L01_X_VILA", "VIL_SAMPLE_D01_L02_X_VILB"})
    {
        auto* sentence = new qCTkSentenceItem();
        sentence->m_lsSentence.Set(qCTStringRef<>("Texts"), qCTStringRef<>("Cutscenes.csv"), qCTStringRef<>(id));
        sentence->m_fDuration = kLineTime;
        item->m_voSentences.Append(sentence);
    }
    manager->m_vpDialogItems.Append(item);
    AddCpnt<qCEntityCpntStateSettings>(village, "TalkTime", false);
    AddVillageDelay(village, "TalkTimer", kTalkTime, "TalkTime");
    auto* heard = AddCpnt<qCEntityCpntNamedEventListenerSettings>(village, "OnTalk", true);
    heard->m_eSource = qSEntityEventListenerScope::EntitySceneContext;
    heard->m_sEventName = qCTStringRef<qChar>(kTalkEvent);
    Pick(heard->m_oCpntToActivate, "Talk");
    Pick(heard->m_oCpntToDeactivate, "OnTalk");
    AddLogCpnt(village, "Talk", "Sample village: villagers talk");
    AddCpnt<qCTkEntityCpntSoftCheckpointSettings>(village, "Checkpoint", true);
}

void AddQuestLogic(qCGameLevel& level)
{
    qCEntitySettings& quest = AddEntity(level, "SampleVillageQuest", kVillagePlace + qCVec3(0.0f, 0.0f, 8.0f));
    auto* controller = AddCpnt<qCTkEntityCpntQuestControllerSettings>(quest, "Quest", false);
    auto* objective = new qCTkEntityCpntQuestObjectiveSettings();
    objective->m_sIdentifier = "greet"_qs;
    objective->m_uTargetCount = 1;
    controller->AddObjective(objective);

    qCEntitySettings& logic = AddEntity(level, "SampleVillageQuestLogic", kVillagePlace + qCVec3(0.0f, 0.0f, 9.0f));
    auto* listener = AddCpnt<qCTkEntityCpntQuestListenerSettings>(logic, "Listener", true);
    listener->m_oQuest.m_oQuestName.SetNameString("SampleVillageQuest"_qs);
    // The failure puts up a sign over the quest's place, whose showing logs.
    Pick(listener->m_oOnFailed, "FailedSign");
    qCEntityCpntGameUiSettings* sign = nullptr;
    AddSampleLabelUi(logic, "FailedSign", "Sign", 0.2f, "SignText", 0.06f, &sign)->m_sText = "Quest failed"_qs;
    Pick(sign->m_aoLinkedCpnts[0], "Failed");
    AddLogCpnt(logic, "Failed", "Sample village: quest failed");
    auto* activator = AddCpnt<qCTkEntityCpntQuestActivatorSettings>(logic, "Start", false);
    activator->m_oQuest.m_oQuestName.SetNameString("SampleVillageQuest"_qs);
    auto* failure = AddCpnt<qCTkEntityCpntQuestFailureSettings>(logic, "Fail", false);
    failure->m_oQuest.m_oQuestName.SetNameString("SampleVillageQuest"_qs);
    AddVillageDelay(logic, "StartTimer", kQuestStart, "Start");
    AddVillageDelay(logic, "FailTimer", kQuestFail, "Fail");

    auto* fight = AddCpnt<qCTkEntityCpntWorldStateSetterSettings>(logic, "Fight", false);
    fight->m_iPlayState = qCTkWorldStateSceneContext::PlayState_Fight;
    AddVillageDelay(logic, "FightTimer", kFightStart, "Fight");
    auto* pulse = AddCpnt<qCTkEntityCpntVibrationSettings>(logic, "Pulse", false);
    pulse->m_bAutoDeactivate = true;
    pulse->m_oDuration.m_oDefault.SetFloat(0.3f);
    AddVillageDelay(logic, "PulseTimer", kPulse, "Pulse");
}
} // namespace

void AddVillageSampleObjects(qCGameLevel& level)
{
    AddSampleView(level, "SampleVillage", kVillagePlace + qCVec3(0.0f, 10.0f, -14.0f),
                  kVillagePlace + qCVec3(0.0f, 0.0f, 3.0f));
    AddVillager(level);
    AddPlaces(level);
    AddManager(level);
    AddQuestLogic(level);
}
