// The trail sample level's objects ("Game\Sample_Trails.level.ot", written by qrsc mklevels): a VFX
// settings object whose looping one-minute timeline plays three magenta particles every 3 s, and a VFX
// instance about 3 m in front of the sample's own camera that plays it: the first sample camera's
// view mirrored about the particles, so the root's player sample stays behind it. Three point emitters side
// by side, 0.3 m apart, each let go one particle 0.12 m across at the start and every 3 s after it
// that rises straight up at 1.5 m/s and stays magenta for its 3 s, with no force on it (out of view
// before the next one sets off, so that each shows the climb again); each leaves a trail, a point every 5 cm, its points living
// 0.6 s. Until 0.6 s a trail reaches down from its particle to its emitter; from then on its oldest
// end climbs behind the particle, 0.9 m below it: the only magenta in the column below a particle
// is its trail.
#include "SampleParticleVfx.h"
#include "SampleView.h"

void AddTrailsSampleObjects(qCGameLevel& level);

namespace
{
// Where the sample stands in for the root's origin, away from the root's other objects: its
// camera keeps the view it had there, the particles at the height of the far wall's foot below
// the line of sight of the first sample camera's.
const qCVec3 kTrailsViewPlace(0.0f, 0.0f, -1200.0f);
const qCVec3 kTrailsPlace = kTrailsViewPlace + qCVec3(0.0f, 2.4f, -5.25f);
constexpr f32 kTrailsTimeline = 60.0f;
constexpr f32 kClimbEvery = 3.0f;
constexpr f32 kEmitterSpacing = 0.3f;
constexpr f32 kRiseSpeed = 1.5f;
constexpr f32 kParticleSize = 0.12f;

} // namespace

void AddTrailsSampleObjects(qCGameLevel& level)
{
    AddSampleView(level, "SampleTrails", kTrailsViewPlace + qCVec3(0.0f, 3.0f, -2.5f),
                  kTrailsViewPlace + qCVec3(0.0f, 1.0f, -10.5f));
    const SSampleParticleVfx vfx{"SampleTrailsSettings", "level:SampleTrailsSettings", "SampleTrails", "VFX Trails",
                                 kTrailsPlace, kTrailsTimeline, 118, 0.05f, 0.6f, true};
    qC3dParticleEffectSetting& effect = AddSampleParticleVfx(level, vfx);
    const qCColor magenta(1.0f, 0.0f, 1.0f, 1.0f);
    for (const f32 x : {-kEmitterSpacing, 0.0f, kEmitterSpacing})
    {
        auto* emitter = NewSampleSettings<qC3dParticleEmitterSettings>();
        emitter->m_eShapeType = EmitterShape_Point;
        emitter->m_uEmissionBurst = 1;
        emitter->m_uEmissionBurstBias = 0;
        emitter->m_fEmissionRate = 1.0f / kClimbEvery;
        emitter->m_v2LifeTime = qCVec2(kClimbEvery, kClimbEvery);
        emitter->m_v3SpeedMean = qCVec3(0.0f, kRiseSpeed, 0.0f);
        emitter->m_v3SpeedBias = qCVec3(0.0f, 0.0f, 0.0f);
        emitter->m_v2Size = qCVec2(kParticleSize, kParticleSize);
        emitter->m_v3LocalOffset = qCVec3(x, 0.0f, 0.0f);
        emitter->m_oColor = qCColorValueCompute::MakeWhite();
        emitter->m_oColor.m_oInterval.m_cMin = magenta;
        emitter->m_oColor.m_oInterval.m_cMax = magenta;
        effect.m_oEmitters.AddSettings(emitter);
    }
}
