// The visual-effect sample level's objects ("Game\Sample_Vfx.level.ot", written by qrsc mklevels):
// a VFX settings object whose looping 6 s timeline sounds the 440 Hz tone (2D) at 0 s and shakes
// the view from 2 to 4 s, and a VFX instance that plays it from the game's start. It stands apart
// from the other samples' places.
#include "effects/framework/VisualEffectCameraShake.h"
#include "effects/framework/VisualEffectSound.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "game_framework/GameLevel.h"

void AddVfxSampleObjects(qCGameLevel& level);

namespace
{
const qCVec3 kVfxPlace(-60.0f, 0.0f, 20.0f);

void AddControl(qCScheduledVfxSettings& settings, const char* name, f32 start, f32 duration)
{
    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = qCTStringRef<qChar>(name);
    bloc->m_fStartTime = start;
    bloc->SetDuration(duration);
    settings.m_oCine.AddBloc(bloc);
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
}
