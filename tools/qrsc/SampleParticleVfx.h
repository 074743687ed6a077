// Shared by the particle samples: one particle visual effect played by a VFX instance from the
// game's start for the whole of its timeline, drawn as billboards with the default particle
// material, each particle leaving a trail.
#pragma once

#include "effects/particles/VisualEffectParticle.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "effects/trails/TrailParticleRenderer.h"
#include "game_framework/GameLevel.h"

template <class T>
T* NewSampleSettings()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

struct SSampleParticleVfx
{
    const char* m_pSettingsName; // the VFX settings object
    const char* m_pSettingsPath; // the instance's pointer to it: "level:" and its name
    const char* m_pInstanceName; // the VFX instance that plays it
    const char* m_pVfxName;      // the particle entry of the settings, named by the timeline
    qCVec3 m_v3Place;
    f32 m_fTimeline;
    u32 m_uRandomSeed;
    // Trails: a point every this many metres, living this many seconds.
    f32 m_fTrailSegment;
    f32 m_fTrailPersistence;
    // The timeline plays again from its start when it ends.
    bool m_bLoop = false;
};

// The effect for the caller's emitters and effectors; its billboards and trails are added.
inline qC3dParticleEffectSetting& AddSampleParticleVfx(qCGameLevel& level, const SSampleParticleVfx& vfx)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName(qCTStringRef<qChar>(vfx.m_pSettingsName));
    settingsGo->SetPosition(vfx.m_v3Place);
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = vfx.m_fTimeline;
    settings.m_bLoop = vfx.m_bLoop;

    auto* particles = NewSampleSettings<qCVisualEffectParticleSetting>();
    particles->m_sName = qCTStringRef<qChar>(vfx.m_pVfxName);
    qC3dParticleEffectSetting& effect = particles->m_oEffectSetting;
    effect.m_uRandomSeed = vfx.m_uRandomSeed;
    auto* billboard = NewSampleSettings<qI3dBillboardParticleRendererSettings>();
    billboard->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(billboard);
    auto* trails = NewSampleSettings<qC3dTrailParticleRendererSettings>();
    trails->m_fSegmentLengthMax = vfx.m_fTrailSegment;
    trails->m_fPersistence = vfx.m_fTrailPersistence;
    trails->m_oTrailSettings.m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(trails);
    settings.m_oSetting.AddSettings(particles);

    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = qCTStringRef<qChar>(vfx.m_pVfxName);
    bloc->m_fStartTime = 0.0f;
    bloc->SetDuration(vfx.m_fTimeline);
    settings.m_oCine.AddBloc(bloc);

    auto* instance = new qCVFxGo;
    instance->SetName(qCTStringRef<qChar>(vfx.m_pInstanceName));
    instance->SetPosition(vfx.m_v3Place);
    instance->m_pSettings.SetPath(qCTStringRef<qChar>(vfx.m_pSettingsPath));
    instance->m_bPlayOnStart = true;
    level.AddGameObject(instance);
    return effect;
}
