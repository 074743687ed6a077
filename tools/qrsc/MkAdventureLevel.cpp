// The adventure sample level's objects ("Game\Sample_Adventure.level.ot", written by qrsc mklevels,
// linked from the player sample, play's level 0): a yard of 6 m on from the far end of the player's
// walkway, on the player's ground group, with a floor of its own, where a quest is played by walking:
// - a slab across the yard's entrance starts the quest "SampleAdventureQuest" ("Sample adventure:
//   quest started");
// - its first objective "tokens" counts the two amber tokens on the way along the yard's middle,
//   each taken as the player's body touches it ("Sample adventure: token taken") and gone;
// - its second, "elder", is done as the player reaches the elder, a light blue figure at the yard's
//   far end ("Sample adventure: the elder reached");
// - the quest's completion ("Sample adventure: quest completed") starts the quest's cutscene: the
//   elder's two lines (without voices) in the HUD's dialogue box, each moved on by the dialog key
//   (E), standing a minute otherwise; its end logs "Sample adventure: dialog ended".
// Texts are "Texts\Menus.csv" (the quest) and "Texts\Cutscenes.csv" (the lines).
#include "SampleEntities.h"
#include "SampleIds.h"
#include "SampleView.h"

#include "entity/EntityCpntTimer.h"
#include "entity/EntitySettings.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game/cutscenes/TkCutsceneUi.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game_framework/GameLevel.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"

#include <string>
#include <utility>

void AddAdventureSampleObjects(qCGameLevel& level);

namespace
{
// The yard's middle: on from the walkway's far end (x = -9.5, its middle at z = -1), along -x.
const qCVec3 kAdventureYard(-12.5f, 0.0f, -1.0f);
constexpr f32 kAdventureYardHalf = 3.0f;
constexpr const char* kAdventureQuest = "SampleAdventureQuest";

// A detection box of the marks' group that the player's body meets, at an offset of the entity,
// whose detector activates target.
void AddAdventureSensor(qCEntitySettings& entity, const qCVec3& half, const qCVec3& at, const char* target)
{
    auto* sensor = AddCpnt<qCEntityCpntCollisionVolumeSettings>(entity, "Sensor", true);
    sensor->m_bDetection = true;
    sensor->m_oShape = qCExtentUnion(half);
    sensor->m_oFilter = qCPhysicFilter(-1, kMarkGroup, kBodyGroup);
    OffsetLocator(sensor->m_oLocator, at);
    auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(entity, "Detector", true);
    Pick(detector->m_oCollisionVolume, "Sensor");
    Pick(detector->m_oTarget, target);
}

// One step of the quest's objective, once a time it is activated.
qCTkEntityCpntQuestObjectiveProgressionSettings& AddAdventureProgression(qCEntitySettings& entity, const char* name,
                                                                 const char* objective)
{
    auto* progression = AddCpnt<qCTkEntityCpntQuestObjectiveProgressionSettings>(entity, name, false);
    progression->m_bAutoDeactivate = true;
    progression->m_oObjective.m_oQuestName.SetNameString(qCTString<qChar>(kAdventureQuest));
    progression->m_oObjective.m_oObjectiveName.SetNameString(
        qCTString<qChar>((std::string(kAdventureQuest) + " - " + objective).c_str()));
    return *progression;
}

void AddAdventureYard(qCGameLevel& level)
{
    qCEntitySettings& yard = AddEntity(level, "SampleAdventureYard", kAdventureYard);
    auto* ground = AddCpnt<qCEntityCpntCollisionVolumeSettings>(yard, "Ground", true);
    ground->m_oShape = qCExtentUnion(qCVec3(kAdventureYardHalf, 0.5f, kAdventureYardHalf));
    ground->m_oFilter = qCPhysicFilter(-1, kGroundGroup, ~u64(0));
    OffsetLocator(ground->m_oLocator, qCVec3(0.0f, -0.5f, 0.0f));
    AddSampleGround(level, "SampleAdventureYard", kAdventureYard, 2.0f * kAdventureYardHalf);
}

// The quest's cutscene on the quest's entity: the elder's two lines, each moved on by the dialog key.
void AddAdventureCutscene(qCEntitySettings& quest)
{
    auto* data = AddCpnt<qCTkEntityCpntCutsceneDialogDataSettings>(quest, "Data", false);
    for (const char* id : {"ADV_SAMPLE_Q01_L01_X_BRWN", "ADV_SAMPLE_Q01_L02_X_BRWN"})
    {
        auto* line = new qCDialogLine();
        line->m_lsText.Set("Texts"_qs, "Cutscenes.csv"_qs, qCTStringRef<>(id));
        data->m_vpDialogs.Append(line);
    }
    auto* core = AddCpnt<qCTkEntityCpntCutsceneDialogCoreSettings>(quest, "Core", false);
    core->m_eCutsceneType = 0;
    core->m_bNextInput = true;
    core->m_fNoVoiceLineDuration = 60.0f;
    Pick(core->m_oDialogDataPicker, "Data");
    Pick(core->m_oEndCpntPicker, "End");
    auto* end = AddCpnt<qCEntityCpntTimerSettings>(quest, "End", false);
    end->m_oDuration.m_oDefault.SetFloat(0.5f);
    Pick(end->m_oOnLoop, "EndLog");
    Pick(end->m_oDeactivateOnEnd, "Core");
    AddLogCpnt(quest, "EndLog", "Sample adventure: dialog ended");
    auto* ui = AddCpnt<qCTkEntityCpntCutsceneUISettings>(quest, "Ui", true);
    Pick(ui->m_oDialogCorePicker, "Core");
    ui->m_bHideHud = true;
    // Inactive until the quest's completion starts it.
    auto* security = AddCpnt<qCTkEntityCpntCutsceneSecuritySettings>(quest, "Security", false);
    Pick(security->m_oDialogCorePicker, "Core");
    Pick(security->m_oRegisteredCpntPicker, "Core");
}

void AddAdventureQuest(qCGameLevel& level)
{
    // The quest's entity is the entrance's slab: the player's first step into the yard starts it.
    qCEntitySettings& quest = AddEntity(level, kAdventureQuest, kAdventureYard + qCVec3(kAdventureYardHalf - 0.4f, 0.0f, 0.0f));
    auto* controller = AddCpnt<qCTkEntityCpntQuestControllerSettings>(quest, "Quest", false);
    controller->m_oTitle.Set("Texts"_qs, "Menus.csv"_qs, "QUEST_AdventureTitle"_qs);
    const struct
    {
        const char* m_pId;
        const char* m_pText;
        u32 m_uCount;
    } objectives[] = {{"tokens", "QUEST_AdventureTokens", 2}, {"elder", "QUEST_AdventureElder", 1}};
    for (const auto& step : objectives)
    {
        auto* objective = new qCTkEntityCpntQuestObjectiveSettings();
        objective->m_sIdentifier = qCTString<qChar>(step.m_pId);
        objective->m_oDescription.Set("Texts"_qs, "Menus.csv"_qs, qCTStringRef<>(step.m_pText));
        objective->m_uTargetCount = step.m_uCount;
        controller->AddObjective(objective);
    }
    Pick(controller->m_oCompletionLink, "QuestDone");
    Pick(AddLogCpnt(quest, "QuestDone", "Sample adventure: quest completed").m_aoLinkedCpnts[0], "Security");
    AddAdventureSensor(quest, qCVec3(0.05f, 1.0f, kAdventureYardHalf), qCVec3(0.0f, 1.0f, 0.0f), "Begin");
    Pick(AddLogCpnt(quest, "Begin", "Sample adventure: quest started").m_aoLinkedCpnts[0], "Quest");
    AddAdventureCutscene(quest);

    // The tokens on the yard's middle line, 1.5 and 3 m in; each counts once and goes.
    for (const auto& [name, x] : {std::pair{"SampleAdventureTokenA", 1.5f}, std::pair{"SampleAdventureTokenB", 0.0f}})
    {
        qCEntitySettings& token = AddEntity(level, name, kAdventureYard + qCVec3(x, 0.5f, 0.0f));
        AddSampleBody(token, "Sphere.ogeo", 0.35f, "SampleAspirableProp.mat.ot");
        AddAdventureSensor(token, qCVec3(0.2f, 0.5f, 0.6f), qCVec3(0.0f, 0.0f, 0.0f), "Count");
        Pick(AddAdventureProgression(token, "Count", "tokens").m_aoLinkedCpnts[0], "Taken");
        AddLastLogCpnt(token, "Taken", "Sample adventure: token taken");
    }

    // The elder at the far end, and the mark before it that the player reaches.
    qCEntitySettings& elder = AddEntity(level, "SampleAdventureElder", kAdventureYard + qCVec3(-2.3f, 1.0f, 0.0f));
    AddSampleBody(elder, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    qCEntitySettings& mark = AddEntity(level, "SampleAdventureElderMark", kAdventureYard + qCVec3(-1.5f, 0.0f, 0.0f));
    AddAdventureSensor(mark, qCVec3(0.05f, 1.0f, kAdventureYardHalf), qCVec3(0.0f, 1.0f, 0.0f), "Reach");
    Pick(AddAdventureProgression(mark, "Reach", "elder").m_aoLinkedCpnts[0], "Reached");
    AddLastLogCpnt(mark, "Reached", "Sample adventure: the elder reached");
}
} // namespace

void AddAdventureSampleObjects(qCGameLevel& level)
{
    AddAdventureYard(level);
    AddAdventureQuest(level);
}
