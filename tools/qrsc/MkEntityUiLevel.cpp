// The entity-UI sample level's objects ("Game\Sample_EntityUi.level.ot", written by qrsc mklevels):
// an entity whose game UI component puts a small screen in the "GameUi" layer, kept over a point
// above the entity: a label showing a counter's filling ratio in percent, a linear gauge filled by
// the same ratio, and a game button. The counter starts at 1 of 4; each fresh press of G, seen by the
// level's input tester, posts "COUNTER_INC" to the entity, which raises the ratio by a quarter. A
// button UI component drives the screen's game button; a render-to-texture component stays idle.
// Right of the label, a VFX window plays the level's "SampleUiSparks" effect: one violet particle
// that never dies, drawn as a flat square in the window's centre.
#include "SampleEntities.h"
#include "SampleView.h"
#include "SampleParticleVfx.h"
#include "SampleUiDesc.h"

#include "entity/EntityCategories.h"
#include "entity/EntityCpntCounter.h"
#include "effects/particles/ParticleEmitter.h"
#include "entity/EntityEventCall.h"
#include "game_framework/GameTest.h"
#include "game_framework/InputKeys.h"
#include "game_objects/Timer.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/entity_ui/EntityCpntButtonUi.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/entity_ui/EntityCpntGaugeUi.h"
#include "ui/entity_ui/EntityCpntLabelUi.h"
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/entity_ui/VfxWindow.h"
#include "SampleIds.h"

void AddEntityUiSampleObjects(qCGameLevel& level);

namespace
{
// Where the entity stands, a light-blue capsule on a grey ground far from the root's player sample,
// and the point its screen is kept over.
const qCVec3 kEntityPlace(0.0f, 0.0f, -800.0f);
const qCVec3 kScreenPoint = kEntityPlace + qCVec3(0.0f, 4.0f, 0.0f);
constexpr const char* kCounterName = "Raise";
constexpr const char* kPressMessage = "Sample entity UI: G pressed";
constexpr const char* kSparksName = "SampleUiSparks";

qCTextureRef UiTexture(const char* name)
{
    qCTextureRef ref;
    ref.Set(qCTStringRef<>("Ui"), qCTStringRef<>(name));
    return ref;
}

void BuildScreen(qC2dElementDesc& root)
{
    // A quarter of the main rectangle's width, an eighth of its height.
    Place(&root, "EntityScreen", 0.5f, 0.5f, 0.25f, 0.125f);
    auto* label = Place(new qC2dLabelDesc(), "Value", 0.5f, 0.2f, 1.0f, 0.4f);
    label->m_sText = qCTString<>("--");
    label->m_oStyle.m_oFont.Set(qCTStringRef<>("Ui"), qCTStringRef<>("SystemFont.fnt"));
    label->m_oStyle.m_fRelativeHeight = 0.05f;
    label->m_oStyle.m_cColor = {1.0f, 1.0f, 0.0f, 1.0f};
    root.AddChild(label);
    auto* gauge = Place(new qCUIGaugeDesc(), "Gauge", 0.5f, 0.6f, 1.0f, 0.3f);
    gauge->m_aoTextures[qCUIGauge::Back] = UiTexture("SampleIcon.png");
    gauge->m_aoTextures[qCUIGauge::Primary] = UiTexture("SampleIcon.png");
    gauge->m_acColors[qCUIGauge::Back] = {0.1f, 0.1f, 0.4f, 1.0f};
    gauge->m_acColors[qCUIGauge::Primary] = {0.0f, 1.0f, 0.0f, 1.0f};
    root.AddChild(gauge);
    auto* sparks = Place(new qCUIVfxWindowDesc(), "Sparks", 0.9f, 0.2f, 0.2f, 0.4f);
    sparks->m_oVfxSettingsGo.SetPath("level:SampleUiSparks"_qs);
    root.AddChild(sparks);
    auto* button = Place(new qCUIGameButtonDesc(), "Button", 0.5f, 0.9f, 0.3f, 0.2f);
    button->m_sRawText = qCTString<>("Raise");
    root.AddChild(button);
}

// The VFX window's effect: one particle at the origin, violet, living for ever, with no
// renderer (the window draws it flat), over a timeline longer than any run.
void AddSparks(qCGameLevel& level)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName(qCTStringRef<qChar>(kSparksName));
    settingsGo->SetPosition(qCVec3(0.0f, -50.0f, 0.0f));
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = 100000.0f;
    auto* particles = NewSampleSettings<qCVisualEffectParticleSetting>();
    particles->m_sName = "Sparks"_qs;
    auto* emitter = NewSampleSettings<qC3dParticleEmitterSettings>();
    emitter->m_uEmissionBurst = 1;
    emitter->m_uEmissionBurstBias = 0;
    emitter->m_fEmissionRate = 0.0f;
    emitter->m_bInfiniteLifeTime = true;
    emitter->m_v2LifeTime = qCVec2(100000.0f, 100000.0f);
    emitter->m_v2Size = qCVec2(0.5f, 0.5f);
    emitter->m_oColor.m_oInterval.m_cMin = emitter->m_oColor.m_oInterval.m_cMax = qCColor(0.5f, 0.0f, 1.0f, 1.0f);
    particles->m_oEffectSetting.m_oEmitters.AddSettings(emitter);
    settings.m_oSetting.AddSettings(particles);
    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = "Sparks"_qs;
    bloc->m_fStartTime = 0.0f;
    bloc->SetDuration(100000.0f);
    settings.m_oCine.AddBloc(bloc);
}
} // namespace

void AddEntityUiSampleObjects(qCGameLevel& level)
{
    AddSparks(level);
    AddSampleView(level, "SampleEntityUi", kEntityPlace + qCVec3(0.0f, 3.0f, 8.0f), kEntityPlace + qCVec3(0.0f, 2.0f, 0.0f));
    AddSampleGround(level, "SampleEntityUi", kEntityPlace, 8.0f);
    qCEntitySettings& entity = AddEntity(level, "SampleUiEntity", kEntityPlace + qCVec3(0.0f, 1.0f, 0.0f));
    AddSampleBody(entity, "Capsule.ogeo", 1.0f, "SampleSprayDrop.mat.ot");
    auto* counter = AddCpnt<qCEntityCpntCounterSettings>(entity, kCounterName, true);
    counter->m_oStartValue.m_oDefault.SetInt(1);
    counter->m_oMaximum.m_oDefault.SetInt(4);

    auto* gameUi = AddCpnt<qCEntityCpntGameUiSettings>(entity, "Screen", true);
    gameUi->m_iLayerId = i32(kGameUiLayer);
    gameUi->m_bFollowLocator = true;
    gameUi->m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
    gameUi->m_oLocator.m_oPositionValue.m_oDefault.SetVec3(kScreenPoint);
    BuildScreen(gameUi->m_oRootDesc);

    auto* label = AddCpnt<qCEntityCpntLabelUiSettings>(entity, "ValueLabel", true);
    label->m_sWindowName = qCTString<>("Value");
    label->SetValueType(qSLabelValueType::Float);
    label->m_oFloat.SetSource(qCTStringRef<qChar>(kCounterName), i32(qCEntityCpntCounter::kRatioValueId));
    label->m_eFloatDisplay = qSFloatDisplay::Percent;

    auto* gauge = AddCpnt<qCEntityCpntGaugeUiSettings>(entity, "ValueGauge", true);
    gauge->m_sWindowName = qCTString<>("Gauge");
    gauge->m_oValue.SetSource(qCTStringRef<qChar>(kCounterName), i32(qCEntityCpntCounter::kRatioValueId));

    // The screen's game button publishes its state; a small off-screen texture stays idle.
    auto* button = AddCpnt<qCEntityCpntButtonUiSettings>(entity, "RaiseButton", true);
    button->m_sWindowName = qCTString<>("Button");
    auto* texture = AddCpnt<qCEntityCpntRenderUiToTextureSettings>(entity, "Snapshot", false);
    texture->m_uWidth = 64;
    texture->m_uHeight = 64;

    // Every frame the input tester looks at G; a fresh press raises the counter and is logged.
    auto* timer = new qCTimerGo();
    timer->SetName("SampleUiInputTimer"_qs);
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = 0.001f;
    timer->m_uLoopsCount = 1000000000u;
    level.AddGameObject(timer);
    auto* onG = new qCConditionalGameCall();
    auto* tester = new qCInputTesterGameTest();
    tester->m_uKey = qSInputKeyCode::A + ('G' - 'A');
    tester->m_uMode = qCInputTesterGameTest::Mode_JustStroke;
    onG->m_oProbe.SetTest(tester);
    auto* raise = new qCEntitySpawnerEventCall();
    raise->m_pSpawner.SetPath("level:SampleUiEntity"_qs);
    raise->m_sEventName = "COUNTER_INC"_qs;
    onG->m_oSignalSuccess.AddCall(raise, true);
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(kPressMessage);
    log->m_eLevel = qSLogLevel::Info;
    onG->m_oSignalSuccess.AddCall(log, true);
    timer->m_oOneLoopEndSignal.AddCall(onG, true);
}
