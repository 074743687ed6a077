// The adventure sample level's objects ("Game\Sample_Adventure.level.ot", written by qrsc mklevels,
// linked from the player sample, play's level 0): a yard of 6 m on from the far end of the player's
// walkway, on the player's ground group, with a floor of its own, where an enemy is fought and a
// quest is played by walking:
// - at the walkway's end the sprayer gives the player the spray ability;
// - in the yard an enemy comes for the player along a path of the yard's navigation mesh, round the
//   rock that stands between them, strikes once it is near, a hit point off the player, and is
//   beaten by the player's spray;
// - a slab across the yard's entrance starts the quest "SampleAdventureQuest" ("Sample adventure:
//   quest started" as it starts; once completed it starts no more);
// - its first objective "tokens" counts the two amber tokens on the way along the yard's middle,
//   each taken as the player's body touches it ("Sample adventure: token taken") and gone;
// - its second, "elder", is done as the player reaches the elder, a light blue figure at the yard's
//   far end ("Sample adventure: the elder reached");
// - the quest's completion ("Sample adventure: quest completed") starts the quest's cutscene once
//   the HUD's quest panel has that completion on show: the elder's two lines (without voices) in the
//   HUD's dialogue box, each moved on by the dialog key (E), standing a minute otherwise; its end
//   logs "Sample adventure: dialog ended";
// - a state store keeps the quest's progress and what the player took or beat in the saves, so a
//   respawn, a Continue or a restart finds the adventure as the player left it.
// Texts are "Texts\Menus.csv" (the quest) and "Texts\Cutscenes.csv" (the lines).
#include "SampleEntities.h"
#include "SampleIds.h"
#include "SampleNavigation.h"
#include "SampleView.h"

#include "entity/EntityCpntGameCall.h"
#include "entity/EntityCpntTimer.h"
#include "entity/EntityCpntValueMixer.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/CollisionAttack.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/SimpleMove.h"
#include "game/core/TkGameCalls.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game/cutscenes/TkCutsceneUi.h"
#include "game/level_mechanics/TkCharacterDetector.h"
#include "game/quests/QuestShownSampleCpnt.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game_framework/GameLevel.h"
#include "game_objects/StateStore.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/movement/PathfindingToDirection.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"

#include <string>
#include <utility>

void AddAdventureSampleObjects(qCGameLevel& level);
bool AdventureSampleBuilt();
// The sensor that the player's sprayed bullets meet and the damage they do (MkPlayerTools.cpp).
void AddPlayerTargetSensor(qCEntitySettings& target);

namespace
{
bool g_bAdventureBuilt = false;
// The yard's middle: on from the walkway's far end (x = -9.5, its middle at z = -1), along -x.
const qCVec3 kAdventureYard(-12.5f, 0.0f, -1.0f);
constexpr f32 kAdventureYardHalf = 3.0f;
constexpr const char* kAdventureQuest = "SampleAdventureQuest";
// The rock, from the yard's middle: a low block across the yard's +z half, beside the player's
// line (z = 0) and 0.8 m off it, between that line and where the enemy stands.
const qCVec3 kAdventureRockMin(-0.25f, 0.0f, 0.8f), kAdventureRockMax(0.25f, 1.0f, kAdventureYardHalf);
// The enemy, from the yard's middle: behind the rock, which stands on its straight line to the
// player at the yard's entrance.
const qCVec3 kAdventureEnemyAt(-1.5f, 0.8f, 2.0f);

// A detection box of the marks' group that the player's body meets, at an offset of the entity,
// whose detector activates target. The detector asks every step, so a target that must act once
// a touch stays on while touched (its auto-deactivation cleared).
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
    // A detector's target: on while touched, one step a touch.
    progression->m_bAutoDeactivate = false;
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
    // Its floor as the walkway's: the sample plane (4 m square) on an entity, scaled to the yard.
    auto* floor = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(yard, "Floor", true);
    floor->m_bUniformScale = false;
    floor->m_v3Scale = qCVec3(0.5f * kAdventureYardHalf, 1.0f, 0.5f * kAdventureYardHalf);
    qC3dGraphicObjectSettings mesh;
    mesh.m_oGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    mesh.m_vrMaterialRef.AppendDefault()->Set("Materials"_qs, "SampleDeferredGround.mat.ot"_qs);
    floor->m_oProfile.SetAll(mesh);
}

// The yard's navigation mesh from its floor (and the walkway's last metre, where the player may
// stand as the enemy sets off), round the rock; and the rock itself, seen and solid.
bool AddAdventureNavigation(qCGameLevel& level)
{
    const qCVec3 floor(kAdventureYardHalf, 0.0f, kAdventureYardHalf);
    const qCVec3 down(0.0f, -0.5f, 0.0f);
    CSampleBoxTriangles triangles({{kAdventureYard - floor + down, kAdventureYard + floor},
                                   {kAdventureYard + qCVec3(kAdventureYardHalf, -0.5f, -1.5f),
                                    kAdventureYard + qCVec3(kAdventureYardHalf + 1.0f, 0.0f, 1.5f)},
                                   {kAdventureYard + kAdventureRockMin, kAdventureYard + kAdventureRockMax}});
    // The mesh's first tile holds the yard.
    const qCVec3 corner = kAdventureYard - floor - qCVec3(1.0f, 0.0f, 1.0f);
    if (!AddTiledMesh(level, &triangles, corner, "SampleAdventureNavMesh", "SampleAdventureNavTile", 1,
                      "adventure sample"))
        return false;

    const qCVec3 half = 0.5f * (kAdventureRockMax - kAdventureRockMin);
    qCEntitySettings& rock = AddEntity(level, "SampleAdventureRock", kAdventureYard + kAdventureRockMin + half);
    auto* solid = AddCpnt<qCEntityCpntCollisionVolumeSettings>(rock, "Solid", true);
    solid->m_oShape = qCExtentUnion(half);
    solid->m_oFilter = qCPhysicFilter(-1, kGroundGroup, ~u64(0));
    // The sample cube (1 m on a side, about its middle) scaled to the rock.
    auto* look = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(rock, "Look", true);
    look->m_bUniformScale = false;
    look->m_v3Scale = 2.0f * half;
    qC3dGraphicObjectSettings mesh;
    mesh.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    // A flat grey, unlike the tokens' amber and the figures.
    mesh.m_vrMaterialRef.AppendDefault()->Set("Materials"_qs, "SampleCineBackdrop.mat.ot"_qs);
    look->m_oProfile.SetAll(mesh);
    return true;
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
    // The lines show in the HUD's dialogue box as the core plays them; the UI's own activation, from
    // the level's start, would hide the HUD for the whole game: it keeps it.
    auto* ui = AddCpnt<qCTkEntityCpntCutsceneUISettings>(quest, "Ui", true);
    Pick(ui->m_oDialogCorePicker, "Core");
    ui->m_bHideHud = false;
    // Inactive until the quest's completion starts it.
    auto* security = AddCpnt<qCTkEntityCpntCutsceneSecuritySettings>(quest, "Security", false);
    Pick(security->m_oDialogCorePicker, "Core");
    Pick(security->m_oRegisteredCpntPicker, "Core");
}

// At the walkway's end, before the yard: the sprayer, a light blue drop that gives the player the
// spray ability as the player's body touches it ("Sample adventure: the sprayer taken"), and goes.
void AddAdventureSprayer(qCGameLevel& level)
{
    qCEntitySettings& sprayer = AddEntity(level, "SampleAdventureSprayer", qCVec3(-9.0f, 0.5f, kAdventureYard.m_fZ));
    AddSampleBody(sprayer, "Sphere.ogeo", 0.3f, "SampleSprayDrop.mat.ot");
    AddAdventureSensor(sprayer, qCVec3(0.2f, 0.5f, 1.5f), qCVec3(0.0f, 0.0f, 0.0f), "Give");
    auto* give = AddCpnt<qCEntityCpntGameCallSettings>(sprayer, "Give", false);
    give->m_bAutoDeactivate = false;
    auto* acquire = new qCTkAcquireAbilityGameCall();
    acquire->m_eAbilityToAcquire = qSTkAbilities::EType(0); // "Spray"
    give->m_oSignal.AddCall(acquire, true);
    Pick(give->m_aoLinkedCpnts[0], "Taken");
    AddLastLogCpnt(sprayer, "Taken", "Sample adventure: the sprayer taken");
}

// The yard's enemy, a teal figure at its far end before the elder, behind the rock. Once the player
// is a metre into the yard, past its entrance (within 3.5 m of the enemy along x), it comes for the
// player at 1.5 m/s ("Sample adventure: the enemy comes for the player"): it finds the player's
// "Hero" node within 10 m, and the yard's navigation mesh gives it the way there round the rock,
// asked for again every half second (the game logs each new path: "Path finding:
// 'SampleAdventureEnemy' follows a path of ..."); within 1.4 m it stops and strikes ("Sample
// adventure: the enemy attacks the player"), taking one of the player's hit points ("Sample
// adventure: the enemy's strike hit the player"). The player's spray beats it: the stream of bullets
// meeting its sensor takes its hit point ("Sample adventure: the spray hit the enemy"), which ends it
// ("Sample adventure: the enemy is beaten"), gone from the yard.
void AddAdventureEnemy(qCGameLevel& level)
{
    qCEntitySettings& enemy = AddEntity(level, "SampleAdventureEnemy", kAdventureYard + kAdventureEnemyAt);
    AddSampleBody(enemy, "Capsule.ogeo", 0.8f, "SampleDummyTarget.mat.ot");
    auto* wake = AddCpnt<qCTkEntityCpntCharacterDetectorSettings>(enemy, "Wake", true);
    wake->m_oShape = qCExtentUnion(qCVec3(3.5f, 3.0f, 5.0f));
    Pick(wake->m_oEnterTarget, "WakeLog");
    Pick(wake->m_oFollowTarget, "Chase");
    AddLogCpnt(enemy, "WakeLog", "Sample adventure: the enemy comes for the player");
    // Where the player stands: its "Hero" node of the bodies' world.
    FilterBodies(AddEyes(enemy, "Seek", 10.0f).m_pEyes->m_oCommon.m_oGpnFilter, 0);
    // The way there on the yard's mesh, for the enemy's girth; the direction to its next corner.
    auto* profile = AddCpnt<qCEntityCpntPathfindingProfileSettings>(enemy, "Profile", true);
    profile->m_oAgentRadius.m_oDefault.SetFloat(0.4f);
    auto* path = AddCpnt<qCEntityCpntPathfindingToDirectionSettings>(enemy, "Path", false);
    Pick(path->m_oProfilePicker, "Profile");
    path->m_oTarget.SetSource("Seek"_qs, i32(qCEntityCpntGpnDetector::kPositionValueId));
    path->m_oRequestOnTargetChange.m_oDefault.SetBool(false);
    // That direction, kept level: the step that passes a corner has a height in it.
    auto* level2d = AddCpnt<qCEntityCpntValueMixerSettings>(enemy, "Level", true);
    level2d->m_uValueType = qCEntityValueUnion::Type_Vec3;
    level2d->m_uOperation = qSEntityCpntValueMixerOperation::Multiply;
    for (const bool along : {true, false})
    {
        qCMixerValue value;
        value.m_oWeight.m_oDefault.SetFloat(1.0f);
        if (along)
            value.m_oValue.SetSource("Path"_qs, i32(qCEntityCpntPathfindingToDirection::kDirectionValueId));
        else
            value.m_oValue.m_oDefault.SetVec3(1.0f, 0.0f, 1.0f);
        level2d->m_vValues.Append(value);
    }
    auto* chase = AddCpnt<qCEntityCpntSimpleMoveSettings>(enemy, "Chase", false);
    chase->m_oInputPicker.SetSource("Level"_qs, i32(qCEntityCpntValueMixer::kResultValueId));
    chase->m_oMinSpeedPicker.m_oDefault.SetFloat(1.5f);
    chase->m_oMaxSpeedPicker.m_oDefault.SetFloat(1.5f);
    chase->m_oAccelerationPicker.m_oDefault.SetFloat(10.0f);
    chase->m_oTurnSpeedPicker.m_oDefault.SetFloat(10.0f);
    chase->m_oFaceInputPicker.m_oDefault.SetBool(true);
    // The path is followed while the enemy walks.
    Pick(chase->m_aoLinkedCpnts[2], "Path");
    auto* near = AddCpnt<qCTkEntityCpntCharacterDetectorSettings>(enemy, "Near", true);
    near->m_oShape = qCExtentUnion::MakeSphere(1.4f);
    Pick(near->m_oEnterTarget, "Attack");
    auto& attack = AddLogCpnt(enemy, "Attack", "Sample adventure: the enemy attacks the player");
    Pick(attack.m_aoLinkedCpnts[0], "Halt");
    Pick(attack.m_aoLinkedCpnts[1], "Strike");
    // The strike: one hit point off the player's body within its reach, once.
    auto* reach = AddCpnt<qCEntityCpntCollisionVolumeSettings>(enemy, "Reach", true);
    reach->m_bDetection = true;
    reach->m_oShape = qCExtentUnion::MakeSphere(1.6f);
    reach->m_oFilter = qCPhysicFilter(-1, kMarkGroup, kBodyGroup);
    auto* strike = AddCpnt<qCEntityCpntCollisionAttackSettings>(enemy, "Strike", false);
    Pick(strike->m_oCollisionVolumePicker, "Reach");
    Pick(strike->m_oDamageCpntPicker, "StrikeDamage");
    Pick(strike->m_oOnHitAcceptedCpntPicker, "StrikeLog");
    strike->m_bSingleHit = true;
    AddCpnt<qCEntityCpntBasicDamageSettings>(enemy, "StrikeDamage", false)->m_oAmountValuePicker.m_oDefault.SetFloat(1.0f);
    AddLogCpnt(enemy, "StrikeLog", "Sample adventure: the enemy's strike hit the player");
    // Halts the walk at once: it stands where it struck.
    auto* halt = AddCpnt<qCEntityCpntTimerSettings>(enemy, "Halt", false);
    halt->m_oDuration.m_oDefault.SetFloat(0.01f);
    halt->m_oLoopCount.m_oDefault.SetInt(1);
    Pick(halt->m_oDeactivateOnEnd, "Chase");

    AddPlayerTargetSensor(enemy);
    auto* hittable = AddCpnt<qCEntityCpntHittableSettings>(enemy, "Hittable", true);
    (void)hittable;
    auto* hitPoints = AddCpnt<qCEntityCpntHitPointSettings>(enemy, "HitPoints", true);
    Pick(hitPoints->m_oHittableCpnt, "Hittable");
    // The sensor tells a hit as the spray's stream first meets it: one hit point.
    hitPoints->m_oMaxHitPointValuePicker.m_oDefault.SetFloat(1.0f);
    Pick(hitPoints->m_oActivateOnDamageCpnt, "HurtLog");
    Pick(hitPoints->m_oActivateOnDeadCpnt, "Beaten");
    AddLogCpnt(enemy, "HurtLog", "Sample adventure: the spray hit the enemy");
    // No targetable: the enemy meets the player's spray where the player faces it, and the tools'
    // aim, which takes the nearest targetable ahead, stays on the player's course's own target.
    AddLastLogCpnt(enemy, "Beaten", "Sample adventure: the enemy is beaten");
}

void AddAdventureQuest(qCGameLevel& level)
{
    // The quest's entity is the entrance's slab: the player's first step into the yard starts it.
    qCEntitySettings& quest = AddEntity(level, kAdventureQuest, kAdventureYard + qCVec3(kAdventureYardHalf - 0.4f, 0.0f, 0.0f));
    auto* controller = AddCpnt<qCTkEntityCpntQuestControllerSettings>(quest, "Quest", false);
    controller->m_oTitle.Set("Texts"_qs, "Menus.csv"_qs, "QUEST_AdventureTitle"_qs);
    controller->m_oDetails.Set("Texts"_qs, "Menus.csv"_qs, "QUEST_AdventureDetails"_qs);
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
    Pick(AddLogCpnt(quest, "QuestDone", "Sample adventure: quest completed").m_aoLinkedCpnts[0], "Shown");
    // The cutscene waits for the HUD to show the completion: its suspension of the quest panel hands
    // the message on show back to the queue, which the panel shows again after it.
    auto* shown = AddCpnt<qCQuestShownSampleCpntSettings>(quest, "Shown", false);
    Pick(shown->m_oQuestPicker, "Quest");
    Pick(shown->m_oTarget, "Security");
    // The slab asks the quest to start (a one-shot between them: the detector's own target would
    // stop as the player leaves the slab); the quest logs its start itself, which a completed quest
    // refuses.
    AddAdventureSensor(quest, qCVec3(0.05f, 1.0f, kAdventureYardHalf), qCVec3(0.0f, 1.0f, 0.0f), "Begin");
    auto* begin = AddCpnt<qCEntityCpntGameCallSettings>(quest, "Begin", false);
    // The slab asks every step while it is touched: the call stays on and asks the quest once.
    begin->m_bAutoDeactivate = false;
    Pick(begin->m_aoLinkedCpnts[0], "Quest");
    Pick(controller->m_oStartLink, "Begun");
    AddLogCpnt(quest, "Begun", "Sample adventure: quest started");
    AddAdventureCutscene(quest);

    // The tokens on the yard's middle line, beyond where the enemy meets the player, 2.5 and 3.5 m in;
    // each counts once and goes.
    for (const auto& [name, x] : {std::pair{"SampleAdventureTokenA", 0.5f}, std::pair{"SampleAdventureTokenB", -0.5f}})
    {
        qCEntitySettings& token = AddEntity(level, name, kAdventureYard + qCVec3(x, 0.5f, 0.0f));
        AddSampleBody(token, "Sphere.ogeo", 0.35f, "SampleAspirableProp.mat.ot");
        AddAdventureSensor(token, qCVec3(0.2f, 0.5f, 0.6f), qCVec3(0.0f, 0.0f, 0.0f), "Count");
        Pick(AddAdventureProgression(token, "Count", "tokens").m_aoLinkedCpnts[0], "Taken");
        AddLastLogCpnt(token, "Taken", "Sample adventure: token taken");
    }

    // The elder at the far end, and the mark before it that the player reaches.
    // A metre apart: the player stops short of the elder's figure, which hides no part of it.
    qCEntitySettings& elder = AddEntity(level, "SampleAdventureElder", kAdventureYard + qCVec3(-2.8f, 1.0f, 0.0f));
    AddSampleBody(elder, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    qCEntitySettings& mark = AddEntity(level, "SampleAdventureElderMark", kAdventureYard + qCVec3(-1.6f, 0.0f, 0.0f));
    AddAdventureSensor(mark, qCVec3(0.05f, 1.0f, kAdventureYardHalf), qCVec3(0.0f, 1.0f, 0.0f), "Reach");
    Pick(AddAdventureProgression(mark, "Reach", "elder").m_aoLinkedCpnts[0], "Reached");
    AddLastLogCpnt(mark, "Reached", "Sample adventure: the elder reached");
}
} // namespace

bool AdventureSampleBuilt()
{
    return g_bAdventureBuilt;
}

void AddAdventureSampleObjects(qCGameLevel& level)
{
    AddAdventureYard(level);
    g_bAdventureBuilt = AddAdventureNavigation(level);
    AddAdventureSprayer(level);
    AddAdventureEnemy(level);
    AddAdventureQuest(level);
    // What the player did here goes into the saves: the quest's progress, and the sprayer, the
    // enemy, the tokens and the elder's mark gone once done with.
    auto* store = AddObject<qCMonoStateStoreGo>(level, "SampleAdventureStore");
    for (const char* name : {kAdventureQuest, "SampleAdventureSprayer", "SampleAdventureEnemy", "SampleAdventureTokenA",
                             "SampleAdventureTokenB", "SampleAdventureElderMark"})
        store->AddEntryPath(qCTStringRef<qChar>((std::string("Adventure:") + name).c_str()));
}
