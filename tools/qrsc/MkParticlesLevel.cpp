// The particle sample level's objects ("Game\Sample_Particles.level.ot", written by qrsc
// mklevels): a VFX settings object whose one-minute timeline plays a particle fountain from its
// start (a point-shaped emitter 1 m above the ground: a burst of 20, then 60 a second, each living
// 1.5 s and rising at 3 m/s, 1.2 m/s sideways, magenta, drawn as billboards with the default
// particle material; gravity pulls them back down in an arc, a colour ramp turns them from magenta
// to yellow, a size ramp shrinks them, and a stop plane 0.2 m above the ground holds them there;
// trails half a second long, half a billboard wide, follow them; the first ten carry point lights
// of their colour; a small sample cube, tinted as its particle, rides in each, all of them drawn
// in one instanced draw), a VFX instance that plays it from the game's start, far from the root's
// objects under the sample's own camera, close in front of it, and a grey ground beside it that the
// lights light.
// "Game\Sample_ParticlesUnlit.level.ot" is the same without the lights.
#include "effects/particles/ParticleEffectorColors.h"
#include "effects/particles/ParticleEffectorConstraints.h"
#include "effects/particles/ParticleEffectorForces.h"
#include "effects/particles/ParticleEffectorSizes.h"
#include "effects/particles/ParticleLightRenderer.h"
#include "effects/particles/ParticleMeshRenderer.h"
#include "SampleParticleVfx.h"
#include "SampleView.h"
#include "world/StaticMeshGo.h"

void AddParticlesSampleObjects(qCGameLevel& level, bool withLights);

namespace
{
// Where the sample stands, away from the root's objects: an unlit checker floor as the root's, with
// a lit cube on the fountain's left.
const qCVec3 kParticlesViewPlace(-1500.0f, 0.0f, 0.0f);
const qCVec3 kFountainPlace = kParticlesViewPlace + qCVec3(0.0f, 0.0f, 2.5f);
constexpr f32 kParticlesTimeline = 60.0f;

// The emitter's height above the holder on the ground, and the stop plane's.
constexpr f32 kEmitterHeight = 1.0f;
constexpr f32 kStopPlaneHeight = 0.2f;
// The grey ground's height above the root's ground, and its centre's offset from the fountain.
constexpr f32 kGroundLift = 0.01f;
constexpr f32 kGroundSide = -3.0f;

// Gravity, then the colour and size ramps, then the stop plane: listed after the pull, it takes
// the speed of a particle that reached it for good.
void AddFountainEffectors(qC3dParticleEffectSetting& effect)
{
    auto* gravity = NewSampleSettings<qC3dParticleEffectorForceFieldSettings>();
    gravity->UiSetForceDir(qCVec3(0.0f, -9.81f, 0.0f));
    effect.m_oEffectors.AddSettings(gravity);

    // Magenta for the first 5 % of the life, yellow from 15 % on: the newest particles at the
    // emitter are magenta, the top of the arc and what falls from it yellow.
    auto* colour = NewSampleSettings<qC3dParticleEffectorColorRampSettings>();
    const qCColor magenta(1.0f, 0.0f, 1.0f, 1.0f), yellow(1.0f, 1.0f, 0.0f, 1.0f);
    colour->m_oColorOverTime.Clear();
    colour->m_oColorOverTime.SetRange(0.0f, 1.0f);
    colour->m_oColorOverTime.SetKey(0.0f, magenta);
    colour->m_oColorOverTime.SetKey(0.05f, magenta);
    colour->m_oColorOverTime.SetKey(0.15f, yellow);
    colour->m_oColorOverTime.SetKey(1.0f, yellow);
    colour->m_oColorOverTime._SelectEvaluator();
    effect.m_oEffectors.AddSettings(colour);

    // Full size at birth, 60 % by a fifth of the life, 40 % at its end.
    auto* size = NewSampleSettings<qC3dParticleEffectorSizeRampSettings>();
    qCControlPointCurve& curve = size->m_oSizeOverTime;
    curve.SetPointPosition(curve.GetPointCount() - 1, qCVec2(1.0f, 0.4f));
    qCControlPoint shrunk(qCVec2(0.2f, 0.6f));
    shrunk.m_eType = qSControlPointControl::Linear;
    curve.InsertPoint(1, shrunk);
    curve.RebuildSamples();
    effect.m_oEffectors.AddSettings(size);

    // The plane's normal is its Z axis: a quarter turn about X points it up.
    auto* plane = NewSampleSettings<qC3dParticleEffectorCollisionPlaneSettings>();
    plane->m_v3Position = qCVec3(0.0f, kStopPlaneHeight, 0.0f);
    plane->m_qOrientation = qCQuaternion(-0.70710678f, 0.0f, 0.0f, 0.70710678f);
    effect.m_oEffectors.AddSettings(plane);
}
} // namespace

void AddParticlesSampleObjects(qCGameLevel& level, bool withLights)
{
    // A grey ground beside the fountain (on the right as the camera sees it) that the deferred
    // lights light at full strength: the root's ground is unlit, and the lit material's G-buffer
    // albedo carries its own ambient term, which dims every deferred light on it to a fifth.
    // The camera stands 4.5 m from the fountain, close enough that the arc and what the stop plane
    // holds fill the middle of the view at every profile.
    AddSampleView(level, withLights ? "SampleParticles" : "SampleParticlesUnlit",
                  kFountainPlace + qCVec3(0.0f, 2.0f, -4.5f), kFountainPlace + qCVec3(0.0f, 0.8f, 0.0f));
    AddSampleGround(level, "SampleParticlesFloor", kParticlesViewPlace, 12.0f, nullptr);
    auto* standIn = new qCStaticMeshGO();
    standIn->SetName(qCTStringRef<qChar>("SampleParticlesStandIn"));
    level.AddGameObject(standIn);
    standIn->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    standIn->SetPosition(kParticlesViewPlace + qCVec3(3.0f, 0.5f, 2.5f));
    auto* ground = new qCStaticMeshGO();
    ground->SetName(qCTStringRef<qChar>("SampleParticlesGround"));
    level.AddGameObject(ground);
    ground->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    ground->GetGeometry().SetMaterialReferenceCount(1);
    ground->GetGeometry().GetMaterialReferenceForWrite(0).Set("Materials"_qs, "SampleDeferredGround.mat.ot"_qs);
    ground->SetPosition(kFountainPlace + qCVec3(kGroundSide, kGroundLift, 0.0f));

    // Each particle leaves a trail: a point every 0.1 m, each living half a second, as wide as the
    // particle's half size.
    const SSampleParticleVfx vfx{"SampleParticlesSettings", "level:SampleParticlesSettings", "SampleParticles",
                                 "VFX Fountain", kFountainPlace, kParticlesTimeline, 114, 0.1f, 0.5f};
    qC3dParticleEffectSetting& effect = AddSampleParticleVfx(level, vfx);
    auto* emitter = NewSampleSettings<qC3dParticleEmitterSettings>();
    emitter->m_eShapeType = EmitterShape_Point;
    emitter->m_uEmissionBurst = 20;
    emitter->m_uEmissionBurstBias = 0;
    emitter->m_fEmissionRate = 60.0f;
    emitter->m_v2LifeTime = qCVec2(1.5f, 1.5f);
    emitter->m_v3SpeedMean = qCVec3(1.2f, 3.0f, 0.0f);
    emitter->m_v3SpeedBias = qCVec3(0.3f, 0.0f, 0.3f);
    emitter->m_v2Size = qCVec2(0.6f, 0.6f);
    emitter->m_v3LocalOffset = qCVec3(0.0f, kEmitterHeight, 0.0f);
    emitter->m_oColor = qCColorValueCompute::MakeWhite();
    emitter->m_oColor.m_oInterval.m_cMin = qCColor(1.0f, 0.0f, 1.0f, 1.0f);
    emitter->m_oColor.m_oInterval.m_cMax = qCColor(1.0f, 0.0f, 1.0f, 1.0f);
    effect.m_oEmitters.AddSettings(emitter);
    AddFountainEffectors(effect);

    // A light as wide as thirty drawn half sizes (3.6 to 9 m as the particles shrink) at each of
    // the first ten particles, twice as bright as their colour: the grey ground and the lit
    // surfaces beside the fountain take their magenta and yellow; brighter, what they light round
    // the fountain would pass for particles in the sample's pictures. The unlit variant leaves
    // them out, for pictures to compare.
    if (withLights)
    {
        auto* lights = NewSampleSettings<qC3dLightParticleRendererSettings>();
        lights->m_fRadiusScale = 30.0f;
        lights->m_fDiffuseIntensity = 2.0f;
        lights->m_iMaxLights = 10;
        effect.m_oRenderers.AddSettings(lights);
    }

    // A cube at each particle, a third of its drawn size, in the particles' material: the sample's
    // render settings draw mesh particles instanced.
    auto* cubes = NewSampleSettings<qI3dMeshParticleRendererSettings>();
    cubes->m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    cubes->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    cubes->m_v3Scale = qCVec3(0.33f, 0.33f, 0.33f);
    effect.m_oRenderers.AddSettings(cubes);
}
