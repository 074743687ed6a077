// The beam sample level's objects ("Game\Sample_Beams.level.ot", written by qrsc mklevels): a VFX
// settings object whose one-minute timeline plays a green beam from 2.5 s on, and a VFX instance
// that plays it from the game's start. The sample's own camera looks up at it from low on the far
// side of the beam, far from the root's objects: the beam starts on the left
// and ends as far on the right, against the dark sky. A VFX instance gives its effects no target
// (the identity), so the emitter's end offset, in the target's axes, puts the beam's end across
// the view: a billboard ribbon 0.4 wide drawn with the default particle material, one texture
// repeat every 0.4 units.
#include "effects/TrailBeamVisualEffects.h"
#include "effects/beams/BeamEmitter.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "game_framework/GameLevel.h"
#include "SampleView.h"

void AddBeamsSampleObjects(qCGameLevel& level);

namespace
{
// Where the sample stands in for the root's origin, away from the root's other objects.
const qCVec3 kBeamsViewPlace(0.0f, 0.0f, -1400.0f);
const qCVec3 kBeamStart = kBeamsViewPlace + qCVec3(0.0f, 4.5f, 4.0f);
const qCVec3 kBeamEnd = kBeamsViewPlace + qCVec3(0.0f, 4.5f, -4.0f);
constexpr f32 kBeamsTimeline = 60.0f;
constexpr f32 kBeamFrom = 2.5f;
// Green: no other object of the view has it.
const qCColor kBeamColour(0.0f, 1.0f, 0.0f, 1.0f);

template <class T>
T* NewSettings()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}
} // namespace

void AddBeamsSampleObjects(qCGameLevel& level)
{
    AddSampleView(level, "SampleBeams", kBeamsViewPlace + qCVec3(-3.5f, 1.5f, 0.0f),
                  kBeamsViewPlace + qCVec3(0.0f, 4.5f, 0.0f));
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("SampleBeamSettings"_qs);
    settingsGo->SetPosition(kBeamStart);
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = kBeamsTimeline;

    auto* beam = NewSettings<qCVisualEffectBeamSetting>();
    beam->m_sName = "VFX Beam"_qs;
    qC3dBeamEffectSetting& effect = beam->m_oEffectSetting;
    auto* emitter = NewSettings<qC3dBeamEmitterSettings>();
    emitter->m_fPointSize = 0.4f;
    emitter->m_oColor = kBeamColour;
    emitter->m_uTextureMode = 1;
    emitter->m_fTextureLength = 0.4f;
    emitter->m_fMaxSegmentLength = 0.5f;
    emitter->m_bEndFollowsOrientation = true;
    emitter->m_v3EndOffset = kBeamEnd;
    KeepBeamBend(*emitter, kBeamStart, kBeamsViewPlace);
    effect.m_oEmitters.AddSettings(emitter);
    auto* ribbon = NewSettings<qC3dBillboardBeamRendererSetting>();
    ribbon->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(ribbon);
    settings.m_oSetting.AddSettings(beam);

    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = "VFX Beam"_qs;
    bloc->m_fStartTime = kBeamFrom;
    bloc->SetDuration(kBeamsTimeline - kBeamFrom);
    settings.m_oCine.AddBloc(bloc);

    auto* instance = new qCVFxGo;
    instance->SetName("SampleBeam"_qs);
    instance->SetPosition(kBeamStart);
    instance->m_pSettings.SetPath("level:SampleBeamSettings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
}
