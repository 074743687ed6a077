// The particle sample level's objects ("Game\Sample_Particles.level.ot", written by qrsc
// mklevels): a VFX settings object whose one-minute timeline plays a particle fountain from its
// start (a point-shaped emitter: a burst of 20, then 60 a second, each living 1.5 s and rising at
// 3 m/s, magenta, drawn as billboards with the default particle material and followed by trails
// half a second long, as wide as two billboards), and a VFX instance
// that plays it from the game's start, in front of the lit prop, in the first sample camera's view.
#include "effects/particles/VisualEffectParticle.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "effects/trails/TrailParticleRenderer.h"
#include "game_framework/GameLevel.h"

void AddParticlesSampleObjects(qCGameLevel& level);

namespace
{
const qCVec3 kFountainPlace(0.0f, 0.0f, 2.5f);
constexpr f32 kTimeline = 60.0f;

template <class T>
T* NewSettings()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}
} // namespace

void AddParticlesSampleObjects(qCGameLevel& level)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName("SampleParticlesSettings"_qs);
    settingsGo->SetPosition(kFountainPlace);
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = kTimeline;

    auto* particles = NewSettings<qCVisualEffectParticleSetting>();
    particles->m_sName = "VFX Fountain"_qs;
    qC3dParticleEffectSetting& effect = particles->m_oEffectSetting;
    effect.m_uRandomSeed = 114;
    auto* emitter = NewSettings<qC3dParticleEmitterSettings>();
    emitter->m_eShapeType = EmitterShape_Point;
    emitter->m_uEmissionBurst = 20;
    emitter->m_uEmissionBurstBias = 0;
    emitter->m_fEmissionRate = 60.0f;
    emitter->m_v2LifeTime = qCVec2(1.5f, 1.5f);
    emitter->m_v3SpeedMean = qCVec3(0.0f, 3.0f, 0.0f);
    emitter->m_v3SpeedBias = qCVec3(0.3f, 0.0f, 0.3f);
    emitter->m_v2Size = qCVec2(0.6f, 0.6f);
    emitter->m_oColor = qCColorValueCompute::MakeWhite();
    emitter->m_oColor.m_oInterval.m_cMin = qCColor(1.0f, 0.0f, 1.0f, 1.0f);
    emitter->m_oColor.m_oInterval.m_cMax = qCColor(1.0f, 0.0f, 1.0f, 1.0f);
    effect.m_oEmitters.AddSettings(emitter);
    auto* billboard = NewSettings<qI3dBillboardParticleRendererSettings>();
    billboard->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(billboard);
    // Each particle leaves a trail: a point every 0.1 m, each living half a second, four times the
    // particle's half size wide (thinner ribbons lose the soft round's alpha at this distance).
    auto* trails = NewSettings<qC3dTrailParticleRendererSettings>();
    trails->m_fSegmentLengthMax = 0.1f;
    trails->m_fPersistence = 0.5f;
    trails->m_fSizeFactor = 4.0f;
    trails->m_oTrailSettings.m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(trails);
    settings.m_oSetting.AddSettings(particles);

    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = "VFX Fountain"_qs;
    bloc->m_fStartTime = 0.0f;
    bloc->SetDuration(kTimeline);
    settings.m_oCine.AddBloc(bloc);

    auto* instance = new qCVFxGo;
    instance->SetName("SampleParticles"_qs);
    instance->SetPosition(kFountainPlace);
    instance->m_pSettings.SetPath("level:SampleParticlesSettings"_qs);
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
}
