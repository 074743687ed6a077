// The cutscene sample level's objects ("Game\Sample_Cutscene.level.ot", written by qrsc mklevels,
// loaded with -withlevel=): a cinematic object that plays a 1 s timeline on game start, with a
// condition that, asked at 1.5 s, logs "Sample cinematic: ended" once the cinematic no longer
// plays; and a quest cutscene entity (security, dialog data and core, UI hiding the gameplay HUD)
// whose security activates on start and whose three lines, without voices, stay 3 s each; its end
// component, a timer, logs "Sample cutscene: dialog ended" and half a second later ends the dialog,
// which ends the cutscene.
#include "SampleEntities.h"

#include "cinematics/CinematicGo.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game/cutscenes/TkCutsceneUi.h"
#include "entity/EntityCpntTimer.h"
#include "game_objects/Condition.h"
#include "game_objects/GoDelegate.h"

void AddCutsceneSampleObjects(qCGameLevel& level);
void AddTimedCall(qCGameLevel& level, const char* timerName, f32 seconds, const char* target, u32 method);

namespace
{
// Sentence ids: the sixth "_" field is the speaker's key.
const char* const kLines[] = {"CUT_SAMPLE_Q01_L01_X_BRWN", "CUT_SAMPLE_Q01_L02_X_SPC", "CUT_SAMPLE_Q01_L03_X_BRWN"};

void AddCinematic(qCGameLevel& level)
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
} // namespace

void AddCutsceneSampleObjects(qCGameLevel& level)
{
    AddCinematic(level);
    qCEntitySettings& entity = AddEntity(level, "SampleCutscene", qCVec3(0.0f, 0.0f, -4.0f));
    auto* data = AddCpnt<qCTkEntityCpntCutsceneDialogDataSettings>(entity, "Data", false);
    for (const char* id : kLines)
    {
        auto* line = new qCDialogLine();
        line->m_lsText.Set(qCTStringRef<>(), qCTStringRef<>(), qCTStringRef<>(id));
        data->m_vpDialogs.Append(line);
    }
    auto* core = AddCpnt<qCTkEntityCpntCutsceneDialogCoreSettings>(entity, "Core", false);
    core->m_eCutsceneType = 0;
    Pick(core->m_oDialogDataPicker, "Data");
    Pick(core->m_oEndCpntPicker, "End");
    auto* end = AddCpnt<qCEntityCpntTimerSettings>(entity, "End", false);
    end->m_oDuration.m_oDefault.SetFloat(0.5f);
    Pick(end->m_oOnLoop, "EndLog");
    Pick(end->m_oDeactivateOnEnd, "Core");
    AddLogCpnt(entity, "EndLog", "Sample cutscene: dialog ended");
    auto* ui = AddCpnt<qCTkEntityCpntCutsceneUISettings>(entity, "Ui", true);
    Pick(ui->m_oDialogCorePicker, "Core");
    // The gameplay HUD goes while the lines show.
    ui->m_bHideHud = true;
    auto* security = AddCpnt<qCTkEntityCpntCutsceneSecuritySettings>(entity, "Security", true);
    Pick(security->m_oDialogCorePicker, "Core");
    Pick(security->m_oRegisteredCpntPicker, "Core");
}
