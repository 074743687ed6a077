// The visual-effect sample level's objects ("Game\Sample_Vfx.level.ot", written by qrsc mklevels):
// a VFX settings object whose looping 6 s timeline sounds the 440 Hz tone (2D) at 0 s and shakes
// the view from 2 to 4 s, and a VFX instance that plays it from the game's start; level timers on
// the same clock log the tone and the shake as each loop reaches them. It stands apart
// from the other samples' places. Far from the root's player sample, for a minute from the game's
// start and across the view of the sample's own camera (placed and aimed as the second sample
// camera, at (8, 3, 0) looking along -x, is at the root's origin; the places below are from the
// sample's):
// - a VFX plays a green beam between two posts (small cubes) high across the view: a billboard
//   ribbon 0.4 wide, from (0, 4.5, 4) to (0, 4.5, -4) (the instance gives its effects no target:
//   the end offset is in world axes);
// - a VFX plays a particle entry below the beam's middle: a blue column of billboards rising 1 m
//   from (0, 2, 0);
// - a mover carries a VFX's trail entry: an entity walking along +z at 1 m/s, 1.2 m above the
//   ground, from z = -5.5 (under the view's middle at 5.5 s), whose effect component plays a
//   magenta camera-facing trail 0.3 wide whose points live 1.5 s.
#include "effects/EntityCpntFx.h"
#include "effects/TrailBeamVisualEffects.h"
#include "effects/beams/BeamEmitter.h"
#include "effects/framework/VisualEffectCameraShake.h"
#include "effects/framework/VisualEffectSound.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "effects/trails/TrailAppearanceEffectors.h"
#include "effects/trails/TrailEmitters.h"
#include "effects/trails/TrailRenderers.h"
#include "entity/gameplay/BasicMove.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/Timer.h"
#include "SampleEntities.h"
#include "SampleParticleVfx.h"
#include "SampleView.h"

void AddVfxSampleObjects(qCGameLevel& level);

namespace
{
const qCVec3 kVfxPlace(-60.0f, 0.0f, 20.0f);
// Where the beam, the particles and the trail stand in for the root's origin.
const qCVec3 kVfxViewPlace(0.0f, 0.0f, -500.0f);
const qCVec3 kVfxBeamStart = kVfxViewPlace + qCVec3(0.0f, 4.5f, 4.0f);
const qCVec3 kVfxBeamEnd = kVfxViewPlace + qCVec3(0.0f, 4.5f, -4.0f);
constexpr f32 kBeamTimeline = 60.0f;
constexpr f32 kPostSide = 0.3f;

const qCVec3 kParticlesPlace = kVfxViewPlace + qCVec3(0.0f, 2.0f, 0.0f);
const qCVec3 kTrailStart = kVfxViewPlace + qCVec3(0.0f, 1.2f, -5.5f);
constexpr f32 kTrailSpeed = 1.0f;
// The looping timeline's length and where its shake starts.
constexpr f32 kVfxLoop = 6.0f;
constexpr f32 kShakeStart = 2.0f;
// The timer's "Sc_Begin".
constexpr u32 kTimerBeginMethod = 0x1FB3u;

template <class T>
T* NewVfxSettings()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

void AddControl(qCScheduledVfxSettings& settings, const char* name, f32 start, f32 duration)
{
    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = qCTStringRef<qChar>(name);
    bloc->m_fStartTime = start;
    bloc->SetDuration(duration);
    settings.m_oCine.AddBloc(bloc);
}

void AddBeamPost(qCGameLevel& level, const char* name, const qCVec3& at)
{
    auto* post = new qCEntitySpawnerGo();
    post->SetName(qCTStringRef<qChar>(name));
    post->SetPosition(at);
    post->m_bMayBeOutsideSectors = true;
    level.AddGameObject(post);
    auto* body = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(post->GetSettings(), "Body", true);
    body->m_fUniformScale = kPostSide;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    body->m_oProfile.SetAll(entry);
}

// Green: nothing else in the view has it.
void AddVfxBeam(qCGameLevel& level)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("SampleVfxBeamSettings"_qs);
    settingsGo->SetPosition(kVfxBeamStart);
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = kBeamTimeline;

    auto* beam = NewVfxSettings<qCVisualEffectBeamSetting>();
    beam->m_sName = "VFX Beam"_qs;
    qC3dBeamEffectSetting& effect = beam->m_oEffectSetting;
    auto* emitter = NewVfxSettings<qC3dBeamEmitterSettings>();
    emitter->m_fPointSize = 0.4f;
    emitter->m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    emitter->m_uTextureMode = 1;
    emitter->m_fTextureLength = 0.4f;
    emitter->m_fMaxSegmentLength = 0.5f;
    emitter->m_bEndFollowsOrientation = true;
    emitter->m_v3EndOffset = kVfxBeamEnd;
    KeepBeamBend(*emitter, kVfxBeamStart, kVfxViewPlace);
    effect.m_oEmitters.AddSettings(emitter);
    auto* ribbon = NewVfxSettings<qC3dBillboardBeamRendererSetting>();
    ribbon->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(ribbon);
    settings.m_oSetting.AddSettings(beam);
    AddControl(settings, "VFX Beam", 0.0f, kBeamTimeline);

    auto* instance = new qCVFxGo;
    instance->SetName("SampleVfxBeam"_qs);
    instance->SetPosition(kVfxBeamStart);
    instance->m_pSettings.SetPath("level:SampleVfxBeamSettings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
    // Just past the beam's ends, so that the ribbon runs between them.
    AddBeamPost(level, "SampleVfxBeamPostA", kVfxBeamStart + qCVec3(0.0f, 0.0f, kPostSide));
    AddBeamPost(level, "SampleVfxBeamPostB", kVfxBeamEnd - qCVec3(0.0f, 0.0f, kPostSide));
}
// Blue, brighter than the sky behind: nothing else in the view has it. Twenty a second, each
// living a second, rising at 1 m/s.
void AddVfxParticles(qCGameLevel& level)
{
    const SSampleParticleVfx vfx{"SampleVfxParticlesSettings", "level:SampleVfxParticlesSettings", "SampleVfxParticles",
                                 "VFX Particles", kParticlesPlace, kBeamTimeline, 121, 0.1f, 0.3f};
    qC3dParticleEffectSetting& effect = AddSampleParticleVfx(level, vfx);
    auto* emitter = NewVfxSettings<qC3dParticleEmitterSettings>();
    emitter->m_eShapeType = EmitterShape_Point;
    emitter->m_uEmissionBurst = 5;
    emitter->m_uEmissionBurstBias = 0;
    emitter->m_fEmissionRate = 20.0f;
    emitter->m_v2LifeTime = qCVec2(1.0f, 1.0f);
    emitter->m_v3SpeedMean = qCVec3(0.0f, 1.0f, 0.0f);
    emitter->m_v3SpeedBias = qCVec3(0.1f, 0.0f, 0.1f);
    emitter->m_v2Size = qCVec2(0.3f, 0.3f);
    const qCColor blue(0.0f, 0.0f, 1.0f, 1.0f);
    emitter->m_oColor = qCColorValueCompute::MakeWhite();
    emitter->m_oColor.m_oInterval.m_cMin = blue;
    emitter->m_oColor.m_oInterval.m_cMax = blue;
    effect.m_oEmitters.AddSettings(emitter);
}

// The trail's VFX settings, then the entity that walks and plays it through its effect component.
void AddVfxTrail(qCGameLevel& level)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("SampleVfxTrailSettings"_qs);
    settingsGo->SetPosition(kTrailStart);
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = kBeamTimeline;

    auto* trail = NewVfxSettings<qCVisualEffectTrailSetting>();
    trail->m_sName = "VFX Trail"_qs;
    qC3dTrailEffectSetting& effect = trail->m_oEffectSetting;
    // The walk is slower than the default speed that begins a trail.
    effect.m_v2SpeedThresholds = qCVec2(0.2f, 0.5f);
    auto* emitter = NewVfxSettings<qC3dTrailEmitterPointSettings>();
    emitter->m_fPointLifetime = 1.5f;
    emitter->m_fMinSegmentLength = 0.1f;
    emitter->m_fWidth = 0.3f;
    effect.m_oEmitters.AddSettings(emitter);
    auto* colour = NewVfxSettings<qC3dTrailEffectorColorConstantSettings>();
    colour->m_oColor = qCColor(1.0f, 0.0f, 1.0f, 1.0f);
    effect.m_oEffectors.AddSettings(colour);
    auto* ribbon = NewVfxSettings<qC3dSimpleTrailRendererSetting>();
    ribbon->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(ribbon);
    settings.m_oSetting.AddSettings(trail);
    AddControl(settings, "VFX Trail", 0.0f, kBeamTimeline);

    qCEntitySettings& walker = AddEntity(level, "SampleVfxTrailWalker", kTrailStart);
    auto* move = AddCpnt<qCEntityCpntBasicMoveSettings>(walker, "Move", true);
    move->m_oSpeedPicker.m_oDefault.SetFloat(kTrailSpeed);
    auto* fx = AddCpnt<qCEntityCpntFxSettings>(walker, "Trail", true);
    fx->AddSetup()->m_oEffect.SetPath("level:SampleVfxTrailSettings"_qs);
}
qCTimerGo* AddVfxTimer(qCGameLevel& level, const char* name, f32 loop, u32 loops, bool atStart)
{
    auto* timer = new qCTimerGo();
    timer->SetName(qCTStringRef<qChar>(name));
    timer->m_bBeginOnGameStart = atStart;
    timer->m_fLoopDuration = loop;
    timer->m_uLoopsCount = loops;
    level.AddGameObject(timer);
    return timer;
}

void AddVfxLog(qCGameCallSignal& signal, const char* line)
{
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(line);
    log->m_eLevel = qSLogLevel::Info;
    signal.AddCall(log, true);
}

// The timeline's steps in the log, on the game's clock as the timeline runs: the tone at its start
// and every 6 s, the shake from 2 s of each loop. A player without a sound device reads them.
void AddVfxTimelineLog(qCGameLevel& level)
{
    constexpr const char* kTone = "Sample vfx: the 440 Hz tone sounds for 1 s";
    constexpr const char* kShake = "Sample vfx: the view shakes from now for 2 s";
    constexpr u32 kLoops = 1000000u;
    AddVfxLog(AddVfxTimer(level, "SampleVfxFirstTone", 0.05f, 1, true)->m_oAllLoopsEndSignal, kTone);
    AddVfxLog(AddVfxTimer(level, "SampleVfxTones", kVfxLoop, kLoops, true)->m_oOneLoopEndSignal, kTone);
    qCTimerGo* shakes = AddVfxTimer(level, "SampleVfxShakes", kVfxLoop, kLoops, false);
    AddVfxLog(shakes->m_oOneLoopEndSignal, kShake);
    qCTimerGo* firstShake = AddVfxTimer(level, "SampleVfxFirstShake", kShakeStart, 1, true);
    AddVfxLog(firstShake->m_oAllLoopsEndSignal, kShake);
    auto* begin = new qCGoDelegateCall();
    begin->m_oDelegate.m_uMethodId = kTimerBeginMethod;
    begin->m_oDelegate.m_pTarget.SetPath("SampleVfxShakes"_qs);
    firstShake->m_oAllLoopsEndSignal.AddCall(begin, true);
}
} // namespace

void AddVfxSampleObjects(qCGameLevel& level)
{
    AddSampleView(level, "SampleVfx", kVfxViewPlace + qCVec3(8.0f, 3.0f, 0.0f),
                  kVfxViewPlace + qCVec3(0.0f, 1.0f, 0.0f));
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("SampleVfxSettings"_qs);
    settingsGo->SetPosition(kVfxPlace);
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = kVfxLoop;
    settings.m_bLoop = true;

    auto* sound = new qCVisualEffectSoundSetting;
    sound->m_sName = "VFX Sound"_qs;
    sound->m_oSoundDesc.m_rSound.Set("Sounds"_qs, "Tone440.ogg"_qs);
    sound->m_oSoundDesc.m_b2d = true;
    sound->m_oSoundDesc.m_fVolume = 1.0f;
    settings.m_oSetting.AddSettings(sound);
    AddControl(settings, "VFX Sound", 0.0f, 1.0f);

    auto* shake = new qCVisualEffectCameraShakeSetting;
    shake->m_sName = "VFX Camera Shake"_qs;
    // A wobble about the world's X axis and a sway about the vertical one: whichever way a level
    // camera looks, its view moves across by a few degrees.
    shake->m_oNoise.m_v3RotAmplitude = qCVec3(0.08f, 0.1f, 0.0f);
    shake->m_oNoise.m_v3RotFrequency = qCVec3(6.0f, 8.0f, 0.0f);
    shake->m_oNoise.m_v3PosAmplitude = qCVec3(0.0f, 0.15f, 0.0f);
    shake->m_oNoise.m_v3PosFrequency = qCVec3(0.0f, 5.0f, 0.0f);
    settings.m_oSetting.AddSettings(shake);
    AddControl(settings, "VFX Camera Shake", kShakeStart, 2.0f);

    auto* instance = new qCVFxGo;
    instance->SetName("SampleVfx"_qs);
    instance->SetPosition(kVfxPlace);
    instance->m_pSettings.SetPath("level:SampleVfxSettings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
    AddVfxBeam(level);
    AddVfxParticles(level);
    AddVfxTrail(level);
    AddVfxTimelineLog(level);
}
