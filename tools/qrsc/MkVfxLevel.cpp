// The visual-effect sample level's objects ("Game\Sample_Vfx.level.ot", written by qrsc mklevels):
// a VFX settings object whose looping 6 s timeline sounds the 440 Hz tone (2D) at 0 s and shakes
// the view from 2 to 4 s, and a VFX instance that plays it from the game's start. It stands apart
// from the other samples' places. Beside it, a second VFX plays a green beam for a minute from the
// game's start between two posts (small cubes) high across the second sample camera's view (the
// camera at (8, 3, 0) looks along -x): a billboard ribbon 0.4 wide, from (0, 4.5, 4) to
// (0, 4.5, -4) (the instance gives its effects no target: the end offset is in world axes).
#include "effects/TrailBeamVisualEffects.h"
#include "effects/beams/BeamEmitter.h"
#include "effects/framework/VisualEffectCameraShake.h"
#include "effects/framework/VisualEffectSound.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/GameLevel.h"
#include "SampleEntities.h"

void AddVfxSampleObjects(qCGameLevel& level);

namespace
{
const qCVec3 kVfxPlace(-60.0f, 0.0f, 20.0f);
const qCVec3 kBeamStart(0.0f, 4.5f, 4.0f);
const qCVec3 kBeamEnd(0.0f, 4.5f, -4.0f);
constexpr f32 kBeamTimeline = 60.0f;
constexpr f32 kPostSide = 0.3f;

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
    settingsGo->SetPosition(kBeamStart);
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
    emitter->m_v3EndOffset = kBeamEnd;
    effect.m_oEmitters.AddSettings(emitter);
    auto* ribbon = NewVfxSettings<qC3dBillboardBeamRendererSetting>();
    ribbon->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(ribbon);
    settings.m_oSetting.AddSettings(beam);
    AddControl(settings, "VFX Beam", 0.0f, kBeamTimeline);

    auto* instance = new qCVFxGo;
    instance->SetName("SampleVfxBeam"_qs);
    instance->SetPosition(kBeamStart);
    instance->m_pSettings.SetPath("level:SampleVfxBeamSettings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
    // Just past the beam's ends, so that the ribbon runs between them.
    AddBeamPost(level, "SampleVfxBeamPostA", kBeamStart + qCVec3(0.0f, 0.0f, kPostSide));
    AddBeamPost(level, "SampleVfxBeamPostB", kBeamEnd - qCVec3(0.0f, 0.0f, kPostSide));
}
} // namespace

void AddVfxSampleObjects(qCGameLevel& level)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("SampleVfxSettings"_qs);
    settingsGo->SetPosition(kVfxPlace);
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = 6.0f;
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
    AddControl(settings, "VFX Camera Shake", 2.0f, 2.0f);

    auto* instance = new qCVFxGo;
    instance->SetName("SampleVfx"_qs);
    instance->SetPosition(kVfxPlace);
    instance->m_pSettings.SetPath("level:SampleVfxSettings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
    AddVfxBeam(level);
}
