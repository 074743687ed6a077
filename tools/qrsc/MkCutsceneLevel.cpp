// The cutscene sample level's objects ("Game\Sample_Cutscene.level.ot", written by qrsc mklevels,
// loaded with -withlevel=): a cinematic object that plays a 1 s timeline on game start, with a
// condition that, asked at 1.5 s, logs "Sample cinematic: ended" once the cinematic no longer
// plays; and a quest cutscene entity (security, dialog data and core, UI hiding the gameplay HUD)
// whose security activates on start and whose three lines, without voices, stay 3 s each; its end
// component, a timer, logs "Sample cutscene: dialog ended" and half a second later ends the dialog,
// which ends the cutscene. Two villagers hold a conversation of two sentences from 2 s, and its end
// logs "Sample cutscene: villagers talked"; a third character's quick bubble says its two remarks
// in turn from 5 s, its speech window's first showing logging "Sample cutscene: bubble shown". A
// two-page grimoire turns to its second page at 6.5 s, a cinematic bloc asking; the page's turning
// state logs "Sample cutscene: grimoire page 2". The second and third lines and the first remark
// are voiced ("Voice_FR/<sentence id>" events of the sample bank, qrsc mkaudio): those lines move
// on when their voice ends. A villager offers a secondary group of two conversations of two lines
// each, shown in the HUD's monologue box with its next-line marker on the first, a second of
// game time after the quest cutscene's end (told by a scene event) and half a second after the
// first conversation's end: the first played to its end moves the group on, so the second plays
// next and its end logs "Sample cutscene: second secondary conversation". A voice ends in audio
// time, which a loaded machine stretches against game time: the offers follow the ends they wait
// for rather than fixed times. Texts are "Texts\Cutscenes.csv".
#include "SampleEntities.h"
#include "SampleView.h"
#include "SampleUiDesc.h"

#include "audio_video/studio/StudioTypes.h"
#include "cinematics/CinematicGo.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game/cutscenes/TkCutsceneUi.h"
#include "game/cutscenes/TkConversation.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkQuickBubbleCpnt.h"
#include "game/cutscenes/TkCutsceneGrimoire.h"
#include "game/cutscenes/TkCutsceneSecondary.h"
#include "game/core/TkEnums.h"
#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntNamedEventListener.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityCpntState.h"
#include "entity/EntityEventTarget.h"
#include "ui/elements/LabelDesc.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "entity/EntityCpntTimer.h"
#include "game_objects/Condition.h"
#include "game_objects/GoDelegate.h"
#include "SampleIds.h"
#include "SampleSpeech.h"

void AddCutsceneSampleObjects(qCGameLevel& level);
void AddTimedCall(qCGameLevel& level, const char* timerName, f32 seconds, const char* target, u32 method);

namespace
{
// Far from the root's player sample, under the sample's own camera: the speakers light-blue
// capsules, the grimoire an amber cube, on a grey ground.
const qCVec3 kCutscenePlace(0.0f, 0.0f, -1100.0f);
// Sentence ids: the sixth "_" field is the speaker's key. The voiced ones name their event's id in
// the sample bank (qrsc mkaudio).
struct SSampleLine
{
    const char* m_pId;
    const char* m_pVoice;
};
const SSampleLine kLines[] = {{"CUT_SAMPLE_Q01_L01_X_BRWN", nullptr},
                              {"CUT_SAMPLE_Q01_L02_X_SPC", "{6a1c0001-0000-4000-8000-000000000020}"},
                              {"CUT_SAMPLE_Q01_L03_X_BRWN", "{6a1c0001-0000-4000-8000-000000000021}"}};
constexpr const char* kTexts = "Texts";
constexpr const char* kTextFile = "Cutscenes.csv";

qCDialogLine* MakeLine(const char* id, const char* voice)
{
    auto* line = new qCDialogLine();
    line->m_lsText.Set(qCTStringRef<>(kTexts), qCTStringRef<>(kTextFile), qCTStringRef<>(id));
    if (voice)
    {
        line->m_oVoiceEvent.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
        qStudio::ParseGuid(voice, line->m_oVoiceEvent.m_oId);
    }
    return line;
}

void AddCutsceneCinematic(qCGameLevel& level)
{
    auto* go = new qCCinematicGo();
    go->SetName("SampleCinematic"_qs);
    level.AddGameObject(go);
    qCGoCptCinematic& component = go->GetComponent();
    component.m_bPlayOnStart = true;
    component.GetCinematic().SetDuration(1.0f);
    auto* ramp = new qCBasicFloatRampCineBloc();
    ramp->SetDuration(0.5f);
    component.GetCinematic().AddBloc(ramp);

    auto* condition = new qCConditionGo();
    condition->SetName("SampleCinematicEnded"_qs);
    level.AddGameObject(condition);
    auto* test = new qCBoolGoDelegateGameTest();
    test->m_bNegate = true;
    test->m_oDelegate.m_uMethodId = qCCinematicGo::kIsPlayingMethodId;
    test->m_oDelegate.m_pTarget.SetPath("SampleCinematic"_qs);
    condition->m_oProbe.SetTest(test);
    auto* log = new qCLogGameCall();
    log->m_sMsg = "Sample cinematic: ended"_qs;
    log->m_eLevel = qSLogLevel::Info;
    condition->m_oCallTrue.AddCall(log, true);
    // 0x2033: the condition's "Sc_TriggerIn".
    AddTimedCall(level, "SampleCinematicCheck", 1.5f, "SampleCinematicEnded", 0x2033u);
}
constexpr f32 kTalkStart = 2.0f;
constexpr f32 kBubbleStart = 5.0f;

// Two actors of one entity say two sentences of a second each, in turn.
void AddVillagers(qCGameLevel& level)
{
    qCEntitySettings& entity = AddEntity(level, "SampleVillagers", kCutscenePlace + qCVec3(3.0f, 1.0f, -4.0f));
    AddSampleBody(entity, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    AddCpnt<qCTkEntityCpntDialogActorSettings>(entity, "VillagerA", true);
    AddCpnt<qCTkEntityCpntDialogActorSettings>(entity, "VillagerB", true);
    auto* talk = AddCpnt<qCTkEntityCpntConversationSettings>(entity, "Talk", false);
    Pick(talk->m_oFirstActorPicker, "VillagerA");
    Pick(talk->m_oSecondActorPicker, "VillagerB");
    for (const char* id : {"VIL_SAMPLE_D01_L01_X_VILA", "VIL_SAMPLE_D01_L02_X_VILB"})
    {
        auto* sentence = new qCTkSentenceItem();
        sentence->m_lsSentence.Set(qCTStringRef<>(kTexts), qCTStringRef<>(kTextFile), qCTStringRef<>(id));
        sentence->m_fDuration = 1.0f;
        talk->m_pItem->m_voSentences.Append(sentence);
    }
    // The conversation's end ends the component, whose deactivation link logs.
    Pick(talk->m_aoLinkedCpnts[1], "TalkLog");
    AddLogCpnt(entity, "TalkLog", "Sample cutscene: villagers talked");
    AddDelay(entity, "TalkDelay", kTalkStart, "Talk", true);
}

// A speaking character whose bubble shows two remarks in turn, a second each.
void AddBubbler(qCGameLevel& level)
{
    qCEntitySettings& entity = AddEntity(level, "SampleBubbler", kCutscenePlace + qCVec3(-3.0f, 1.0f, -4.0f));
    AddSampleBody(entity, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    AddCpnt<qCEntityCpntStateSettings>(entity, "Always", true);
    qCEntityCpntGameUiSettings* speech = nullptr;
    AddSampleLabelUi(entity, "Speech", "Bubble", 0.3f, qCTkEntityCpntDialogActor::kTextWindowName, 0.04f, &speech);
    // A line shows by activating the speech window: its first activation logs.
    Pick(speech->m_aoLinkedCpnts[0], "BubbleLog");
    AddLogCpnt(entity, "BubbleLog", "Sample cutscene: bubble shown");
    auto* actor = AddCpnt<qCTkEntityCpntDialogActorSettings>(entity, "Actor", true);
    Pick(actor->m_oUiPicker, "Speech");
    auto* bubble = AddCpnt<qCTkEntityCpntQuickBubbleSettings>(entity, "Bubble", false);
    Pick(bubble->m_oUiPicker, "Speech");
    Pick(bubble->m_oActorPicker, "Actor");
    bubble->m_bSequential = true;
    bubble->m_fDisplayDuration = 1.0f;
    for (const char* id : {"BUB_SAMPLE_B01_L01_X_VILC", "BUB_SAMPLE_B01_L02_X_VILC"})
    {
        auto* item = new qCTkQuickBubbleItem();
        item->m_lsSentence.Set(qCTStringRef<>(kTexts), qCTStringRef<>(kTextFile), qCTStringRef<>(id));
        item->m_oValuePicker.SetSource("Always"_qs, i32(qIEntityCpnt::kActiveValueId));
        bubble->m_avpItems[qCTkEntityCpntQuickBubble::kDefaultCharacterType].Append(item);
    }
    AddDelay(entity, "BubbleDelay", kBubbleStart, "Bubble", true);
}
constexpr f32 kGrimoireTurn = 6.5f;

// A page entity of the book: its three states, the turning one of the second page logging.
void AddGrimoirePage(qCGameLevel& level, const char* name, bool logs)
{
    auto* go = new qCEntitySettingsGo();
    go->SetName(qCTStringRef<qChar>(name));
    go->m_uPoolSize = 1;
    level.AddGameObject(go);
    qCEntitySettings& page = go->GetSettings();
    using G = qCTkEntityCpntCutsceneGrimoire;
    for (const char* state : {G::kStateOpenIdle, G::kStateCloseIdle, G::kStateTurn})
    {
        auto* settings = AddCpnt<qCEntityCpntStateSettings>(page, state, false);
        if (logs && state == G::kStateTurn)
            Pick(settings->m_aoLinkedCpnts[0], "TurnLog");
    }
    if (logs)
        AddLogCpnt(page, "TurnLog", "Sample cutscene: grimoire page 2");
}

// The book spawns its two pages; a cinematic's bloc turns to the second.
void AddGrimoire(qCGameLevel& level)
{
    const char* const pages[] = {"SampleGrimoirePage1", "SampleGrimoirePage2"};
    for (const char* page : pages)
        AddGrimoirePage(level, page, page == pages[1]);
    qCEntitySettings& book = AddEntity(level, "SampleGrimoire", kCutscenePlace + qCVec3(1.5f, 0.5f, -8.0f));
    AddSampleBody(book, "Cube.ogeo", 1.0f, "SampleAspirableProp.mat.ot");
    auto* grimoire = AddCpnt<qCTkEntityCpntCutsceneGrimoireSettings>(book, "Book", true);
    for (u32 i = 0; i < 2; ++i)
    {
        const char* spawnerName = i == 0 ? "Page0" : "Page1";
        auto* spawner = AddCpnt<qCEntityCpntEntitySpawnerSettings>(book, spawnerName, true);
        spawner->m_eMode = qSEntityCpntEntitySpawnerMode::WorldSpawn;
        qCTString<qChar> path("level:"_qs);
        path.Append(qCTStringRef<qChar>(pages[i]));
        spawner->m_oEntitySettingsGo.SetPath(path);
        Pick(*grimoire->m_vPagePickers.AppendDefault(), spawnerName);
    }

    auto* go = new qCCinematicGo();
    go->SetName("SampleGrimoireCinematic"_qs);
    level.AddGameObject(go);
    qCGoCptCinematic& component = go->GetComponent();
    component.m_bPlayOnStart = true;
    component.GetCinematic().SetDuration(kGrimoireTurn + 1.0f);
    auto* turn = new qCTkGrimoireCineBloc();
    turn->m_fStartTime = kGrimoireTurn;
    turn->m_uPage = 1;
    component.GetCinematic().AddBloc(turn);
}
// The scene event of the quest cutscene's end, and the offers' delays after the ends they follow.
constexpr const char* kQuestDialogEnded = "SAMPLE_QUEST_DIALOG_ENDED";
constexpr f32 kFirstOfferDelay = 1.0f;
constexpr f32 kSecondOfferDelay = 0.5f;

// One secondary conversation, spawned when offered: its security starts its two lines, shown in
// the HUD's monologue box (the first with the box's next-line marker), the first voiced or not,
// the second without a voice standing a second; the end of the second ends the dialog half a
// second later (and logs when a message is given).
void AddSecondaryCutscene(qCGameLevel& level, const char* name, const char* first, const char* voice,
                          const char* second, const char* message)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTStringRef<qChar>(name));
    spawner->m_bSpawnAtStart = false;
    spawner->m_bMayBeOutsideSectors = true;
    level.AddGameObject(spawner);
    qCEntitySettings& entity = spawner->GetSettings();
    auto* data = AddCpnt<qCTkEntityCpntCutsceneDialogDataSettings>(entity, "Data", false);
    data->m_vpDialogs.Append(MakeLine(first, voice));
    data->m_vpDialogs.Append(MakeLine(second, nullptr));
    auto* core = AddCpnt<qCTkEntityCpntCutsceneDialogCoreSettings>(entity, "Core", false);
    core->m_eCutsceneType = qSTkCutsceneType::Secondary;
    core->m_fNoVoiceLineDuration = 1.0f;
    Pick(core->m_oDialogDataPicker, "Data");
    Pick(core->m_oEndCpntPicker, "End");
    auto* end = AddCpnt<qCEntityCpntTimerSettings>(entity, "End", false);
    end->m_oDuration.m_oDefault.SetFloat(0.5f);
    Pick(end->m_oDeactivateOnEnd, "Core");
    if (message)
    {
        Pick(end->m_oOnLoop, "EndLog");
        AddLogCpnt(entity, "EndLog", message);
    }
    auto* ui = AddCpnt<qCTkEntityCpntCutsceneUISettings>(entity, "Ui", true);
    Pick(ui->m_oDialogCorePicker, "Core");
    auto* security = AddCpnt<qCTkEntityCpntCutsceneSecuritySettings>(entity, "Security", true);
    Pick(security->m_oDialogCorePicker, "Core");
    Pick(security->m_oRegisteredCpntPicker, "Core");
}

// A villager whose secondary group holds two conversations, offered twice: once the quest
// cutscene, which a secondary one may not replace, has ended, and once the first conversation has.
void AddSecondaryVillager(qCGameLevel& level)
{
    AddSecondaryCutscene(level, "SampleSecondary1", "SEC_SAMPLE_S01_L01_X_VILD", "{6a1c0001-0000-4000-8000-000000000023}",
                         "SEC_SAMPLE_S01_L02_X_VILD", nullptr);
    AddSecondaryCutscene(level, "SampleSecondary2", "SEC_SAMPLE_S02_L01_X_VILD", nullptr, "SEC_SAMPLE_S02_L02_X_VILD",
                         "Sample cutscene: second secondary conversation");
    qCEntitySettings& entity = AddEntity(level, "SampleSecondaryVillager", kCutscenePlace + qCVec3(6.0f, 1.0f, -4.0f));
    AddSampleBody(entity, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    auto* secondary = AddCpnt<qCTkEntityCpntCutsceneSecondarySettings>(entity, "Secondary", false);
    auto* group = new qCTkCutsceneSecondaryGroup();
    group->m_oCutsceneSpawners.Append("level:SampleSecondary1"_qs);
    group->m_oCutsceneSpawners.Append("level:SampleSecondary2"_qs);
    secondary->m_vpGroups.Append(group);
    secondary->AdoptGroups();
    // The quest cutscene's end event, heard once.
    auto* heard = AddCpnt<qCEntityCpntNamedEventListenerSettings>(entity, "OnQuestEnded", true);
    heard->m_eSource = qSEntityEventListenerScope::EntitySceneContext;
    heard->m_sEventName = qCTStringRef<qChar>(kQuestDialogEnded);
    Pick(heard->m_oCpntToActivate, "FirstOffer");
    Pick(heard->m_oCpntToDeactivate, "OnQuestEnded");
    AddDelay(entity, "FirstOffer", kFirstOfferDelay, "Secondary");
    // The offer's end (its conversation's) starts the second offer; the state, once active, lets
    // the second conversation's end start nothing more.
    Pick(secondary->m_aoLinkedCpnts[1], "FirstOfferDone");
    auto* done = AddCpnt<qCEntityCpntStateSettings>(entity, "FirstOfferDone", false);
    Pick(done->m_aoLinkedCpnts[0], "SecondOffer");
    AddDelay(entity, "SecondOffer", kSecondOfferDelay, "Secondary");
}
} // namespace

void AddCutsceneSampleObjects(qCGameLevel& level)
{
    // Looking along -z, away from the root, at the speakers standing in a row and the grimoire
    // behind them.
    AddSampleView(level, "SampleCutscene", kCutscenePlace + qCVec3(1.5f, 3.5f, 4.0f),
                  kCutscenePlace + qCVec3(1.5f, 1.0f, -5.0f));
    AddSampleGround(level, "SampleCutscene", kCutscenePlace + qCVec3(1.5f, 0.0f, -5.0f), 14.0f);
    AddSecondaryVillager(level);
    AddGrimoire(level);
    AddCutsceneCinematic(level);
    AddVillagers(level);
    AddBubbler(level);
    qCEntitySettings& entity = AddEntity(level, "SampleCutscene", kCutscenePlace + qCVec3(0.0f, 1.0f, -4.0f));
    AddSampleBody(entity, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    auto* data = AddCpnt<qCTkEntityCpntCutsceneDialogDataSettings>(entity, "Data", false);
    for (const SSampleLine& line : kLines)
        data->m_vpDialogs.Append(MakeLine(line.m_pId, line.m_pVoice));
    auto* core = AddCpnt<qCTkEntityCpntCutsceneDialogCoreSettings>(entity, "Core", false);
    core->m_eCutsceneType = 0;
    Pick(core->m_oDialogDataPicker, "Data");
    Pick(core->m_oEndCpntPicker, "End");
    auto* end = AddCpnt<qCEntityCpntTimerSettings>(entity, "End", false);
    end->m_oDuration.m_oDefault.SetFloat(0.5f);
    Pick(end->m_oOnLoop, "EndLog");
    Pick(end->m_oOnEnd, "SayEnded");
    Pick(end->m_oDeactivateOnEnd, "Core");
    AddLogCpnt(entity, "EndLog", "Sample cutscene: dialog ended");
    // The villager's secondary conversations wait for this.
    auto* say = AddCpnt<qCEntityCpntNamedEventSenderSettings>(entity, "SayEnded", false);
    say->m_sEventName = qCTStringRef<qChar>(kQuestDialogEnded);
    say->AddTarget(new qCEntityEventTargetSceneSettings());
    auto* ui = AddCpnt<qCTkEntityCpntCutsceneUISettings>(entity, "Ui", true);
    Pick(ui->m_oDialogCorePicker, "Core");
    // The gameplay HUD goes while the lines show.
    ui->m_bHideHud = true;
    auto* security = AddCpnt<qCTkEntityCpntCutsceneSecuritySettings>(entity, "Security", true);
    Pick(security->m_oDialogCorePicker, "Core");
    Pick(security->m_oRegisteredCpntPicker, "Core");
}
