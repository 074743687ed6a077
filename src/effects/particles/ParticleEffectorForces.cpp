/*
 * Seven particle effectors that change how particles move, plus three helpers for registration and
 * file layouts. _RegisterMembers publishes a settings class with its version, and where a layout
 * has changed over time Serialize asks EffectorMinor which fields to stream. In each step Update
 * casts m_pSettings to its own settings class, works out what all particles share, then walks the
 * tank once. Six of the effectors write velocity and leave position alone, while the noise
 * effector writes position directly. They build on each other's results, so the order in which
 * they run on a tank matters.
 */
#include "effects/particles/ParticleEffectorForces.h"

#include "app/Scheduler.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Noise.h"
#include "maths/Random.h"
#include "maths/Ramp.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/maths/MathsReflection.h"
#include "meta/Units.h"

#include <algorithm>

Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorGravityPoint)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorGravityAxis)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorForceField)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorRandomForce)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorDamping)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorForceSpeedNorm)
Q_PARTICLE_EFFECTOR_REGISTER(qC3dParticleEffectorNoise)

namespace
{

// Direction handed to UnitOr for a vector with no usable length, such as the offset of a particle
// sitting exactly on a gravity point. Gravity subtracts the direction, so with a positive factor
// that particle is pushed along -Z.
const qCVec3 kForceFallback(0.0f, 0.0f, 1.0f);
} // namespace

// --- shared by the kinds ----------------------------------------------------------------------

void DescribeEffectorClass(qIMetaClass* meta, const qCTStringRef<qChar>& label, u16 major, u16 minor)
{
    // The cast is unchecked, so meta must really be a qCMetaClass. The version set here is the one
    // EffectorMinor looks up when saving, which ties a class's registration to the layout that its
    // Serialize writes.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(label);
    metaClass->SetVersion(major, minor);
}

// Gives the minor version that a Serialize method must branch on, for both directions. Testing
// kVersionMinor directly instead would make a load of an old file read fields it does not hold and
// lose its place in the stream.
u32 EffectorMinor(qISerializer& s, u32 typeId, u32 currentMinor)
{
    if (!s.IsSaving())
        return s.GetClassVersion(typeId).m_uMinor;
    // The meta class's version is the one the file's class table names: write that layout.
    const qIMetaClass* meta = FindMetaClassById(typeId, false);
    // currentMinor is used only when saving a class that is not in the registry.
    return meta ? meta->GetClassVersion().m_u16Minor : currentMinor;
}

// Streams a curve that older layouts stored as a float ramp. With oldRamp false the curve streams
// itself; with it true the data passes through a temporary ramp in both directions, so the caller
// always works with a curve.
bool SerializeLifeCurve(qISerializer& s, qCControlPointCurve& curve, bool oldRamp)
{
    if (!oldRamp)
        return curve.Serialize(s);
    if (s.IsSaving())
    {
        // An older layout (the fuzz seeds): the curve's points as the ramp's keys.
        qCFloatRamp ramp;
        // Only the position of each control point survives: x becomes the key's place and y its
        // value.
        for (u32 i = 0; i < curve.GetPointCount(); ++i)
            ramp.SetKey(curve.GetControlPoint(i).m_v2Position.m_fX, curve.GetControlPoint(i).m_v2Position.m_fY);
        return ramp.Serialize(s);
    }
    // The ramp is read into a local first, so a failed read leaves the curve as it was.
    qCFloatRamp ramp;
    if (!ramp.Serialize(s))
        return false;
    curve.SetFromFloatRamp(ramp);
    return true;
}

// --- "Gravity point" --------------------------------------------------------------------------

qC3dParticleEffectorGravityPointSettings::qC3dParticleEffectorGravityPointSettings()
{
    // A curve of one leaves the force factor unscaled for the whole life of a particle. Files of
    // minor 0 carry no curve, so settings loaded from them keep this one and pull with full force.
    m_oForceOverTime.ResetToOne();
}

void qC3dParticleEffectorGravityPointSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorGravityPointSettings;
    DescribeEffectorClass(meta, "Gravity point"_qs, kVersionMajor, kVersionMinor);
    // Member ids are the type id shifted up by four bits with an index in the freed bits, which
    // leaves room for indices 0 to 15. A type id of 0x06ED0AEE gives 0x6ED0AEE1 for index 1. The
    // indices do not follow the order in Serialize, so the two lists must be kept up separately.
    const u32 base = kTypeId << 4;
    Q_META_ATTRIBUTE(meta, C, m_fForceFactor, base | 0);
    Q_META_ATTRIBUTE(meta, C, m_bUseTargetPosition, base | 1);
    Q_META_ATTRIBUTE(meta, C, m_v3PointPosition, base | 2);
    Q_META_ATTRIBUTE(meta, C, m_oForceOverTime, base | 3);
}

bool qC3dParticleEffectorGravityPointSettings::Serialize(qISerializer& s)
{
    // Stream order is base, factor, point, then the curve from minor 1 and the target flag from
    // minor 2. A minor 1 file therefore ends after the curve and m_bUseTargetPosition keeps the
    // value it had. New fields belong at the end, behind a higher minor.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !s.SerializeFloat(m_fForceFactor, nullptr) ||
        !m_v3PointPosition.Serialize(s))
        return false;
    if (minor >= 1 && !m_oForceOverTime.Serialize(s))
        return false;
    return minor < 2 || s.SerializeBool(m_bUseTargetPosition, nullptr);
}

void qC3dParticleEffectorGravityPoint::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorGravityPointSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    const qCVec3 centre = TargetOrPoint(context, settings->m_bUseTargetPosition, settings->m_v3PointPosition);
    // Everything that is the same for all particles is folded into k once; only the curve value,
    // which depends on age, is looked up per particle.
    const f32 k = settings->m_fForceFactor * EffectScale(context.m_mSimulation) * time.m_fElapsed;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        // Only the direction to the centre counts, so the pull does not weaken with distance. With
        // k = 1 and a curve value of 1, a particle 4 units above the centre loses 1 from its Y
        // velocity, and so does one 40 units above. A negative factor pushes outwards.
        const qCVec3 u = UnitOr(p[i].m_v3Position - centre, kForceFallback);
        p[i].m_v3Velocity -= u * (CurveAt(settings->m_oForceOverTime, ParticleAgeRatio(p[i])) * k);
    }
}

void qC3dParticleEffectorGravityPoint::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* parent,
                                                 const qCMatrix4& simulation)
{
    const auto* settings = static_cast<const qC3dParticleEffectorGravityPointSettings*>(m_pSettings);
    if (!settings || !parent)
        return;
    DrawEffectorPoint(renderer, parent, simulation, settings->m_v3PointPosition);
}

// --- "Gravity axis" ---------------------------------------------------------------------------

qC3dParticleEffectorGravityAxisSettings::qC3dParticleEffectorGravityAxisSettings()
{
    m_oForceOverTime.ResetToOne();
}

void qC3dParticleEffectorGravityAxisSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorGravityAxisSettings;
    DescribeEffectorClass(meta, "Gravity axis"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    Q_META_ATTRIBUTE(meta, C, m_fForceFactor, base | 0);
    Q_META_ATTRIBUTE(meta, C, m_v3Axis, base | 1);
    Q_META_ATTRIBUTE(meta, C, m_bUseTargetPosition, base | 2);
    Q_META_ATTRIBUTE(meta, C, m_v3AxisPosition, base | 3);
    Q_META_ATTRIBUTE(meta, C, m_oForceOverTime, base | 4);
}

bool qC3dParticleEffectorGravityAxisSettings::Serialize(qISerializer& s)
{
    // The flag is streamed last although it is declared before the axis position, because it
    // joined the layout in minor 2, after the curve of minor 1.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !s.SerializeFloat(m_fForceFactor, nullptr) ||
        !m_v3Axis.Serialize(s) || !m_v3AxisPosition.Serialize(s))
        return false;
    if (minor >= 1 && !m_oForceOverTime.Serialize(s))
        return false;
    return minor < 2 || s.SerializeBool(m_bUseTargetPosition, nullptr);
}

void qC3dParticleEffectorGravityAxis::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorGravityAxisSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    const qCVec3 origin = TargetOrPoint(context, settings->m_bUseTargetPosition, settings->m_v3AxisPosition);
    // The axis turns with the simulation matrix, once per step. Its length matters for the
    // projection in the loop, which holds only for a unit axis.
    const qCVec3 axis = CarryDirection(context.m_mSimulation, settings->m_v3Axis);
    const f32 k = settings->m_fForceFactor * EffectScale(context.m_mSimulation) * time.m_fElapsed;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        qCVec3 r = p[i].m_v3Position - origin;
        // Removes the part of the offset that runs along the axis, leaving the shortest way from
        // the axis to the particle. With axis (0,1,0) an offset of (3,5,4) has a dot product of 5
        // and becomes (3,0,4), so the unit direction is (0.6,0,0.8) and the pull never moves a
        // particle along the axis. A particle on the axis itself takes the fallback direction.
        r -= axis * r.Dot(axis);
        const qCVec3 u = UnitOr(r, kForceFallback);
        p[i].m_v3Velocity -= u * (CurveAt(settings->m_oForceOverTime, ParticleAgeRatio(p[i])) * k);
    }
}

void qC3dParticleEffectorGravityAxis::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* parent,
                                                const qCMatrix4& simulation)
{
    const auto* settings = static_cast<const qC3dParticleEffectorGravityAxisSettings*>(m_pSettings);
    if (!settings || !parent)
        return;
    DrawEffectorArrow(renderer, parent, simulation, settings->m_v3AxisPosition, settings->m_v3Axis);
}

// --- "Force field" ----------------------------------------------------------------------------

void qC3dParticleEffectorForceFieldSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorForceFieldSettings;
    DescribeEffectorClass(meta, "Force field"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    // Registered through its accessors rather than as a plain field, so an edit goes through
    // UiSetForceDir.
    if (auto* force = RegisterMetaProperty<C>(meta, base | 0, "GetForceDir/UiSetForceDir"_qs, &C::GetForceDir,
                                              &C::UiSetForceDir))
        force->SetLabel("Force"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bRelativeToEmitMatrix, base | 1);
}

bool qC3dParticleEffectorForceFieldSettings::Serialize(qISerializer& s)
{
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !m_v3ForceDir.Serialize(s))
        return false;
    // Older layouts are written too (the fuzz seeds), their dropped fields empty.
    if (minor == 0)
    {
        // Minor 0 has a ramp after the force. Its content is not used, but it must be consumed so
        // that the stream stands at the right place for whatever follows.
        qCFloatRamp dropped;
        if (!dropped.Serialize(s))
            return false;
    }
    if (minor == 1)
    {
        // The flag of minor 1 is a different one from m_bRelativeToEmitMatrix, which arrived in
        // minor 3, so it goes to a local. Minor 2 has neither and ends after the force.
        bool dropped = false;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    return minor < 3 || s.SerializeBool(m_bRelativeToEmitMatrix, nullptr);
}

void qC3dParticleEffectorForceField::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorForceFieldSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    // With the flag set the force turns with the simulation matrix; otherwise its components are
    // added to the velocity as they stand.
    const qCVec3 force = settings->m_bRelativeToEmitMatrix
                             ? CarryDirection(context.m_mSimulation, settings->m_v3ForceDir)
                             : settings->m_v3ForceDir;
    // The step is the same for every particle, whatever its age or position, so it is computed
    // once. A force of (0,-10,0) over 0.1 seconds adds (0,-1,0) to each velocity.
    const qCVec3 step = force * time.m_fElapsed;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
        p[i].m_v3Velocity += step;
}

// --- "Random force" ---------------------------------------------------------------------------

void qC3dParticleEffectorRandomForceSettings::_UiSetForceBias(const qCVec3& bias)
{
    m_v3ForceBias = qCVec3(std::max(bias.m_fX, 0.0f), std::max(bias.m_fY, 0.0f), std::max(bias.m_fZ, 0.0f));
}

void qC3dParticleEffectorRandomForceSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorRandomForceSettings;
    DescribeEffectorClass(meta, "Random force"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    if (auto* time = Q_META_ATTRIBUTE(meta, C, m_fAverageTime, base | 0))
    {
        time->SetUnit(qUnits::Seconds);
        // The constraint belongs to the registered field. Serialize writes m_fAverageTime
        // directly, which is why Update still has to cope with 0 and less.
        time->AddConstraint(new qCTMinMetaConstraint<f32>(0.1f));
    }
    Q_META_ATTRIBUTE(meta, C, m_v3Force, base | 1);
    if (auto* bias = RegisterMetaProperty<C>(meta, base | 2, "_UiGetForceBias/_UiSetForceBias"_qs,
                                             &C::_UiGetForceBias, &C::_UiSetForceBias))
        bias->SetLabel("Force bias"_qs);
    if (auto* speed = Q_META_ATTRIBUTE(meta, C, m_fRotationSpeed, base | 3))
        speed->SetUnit(qUnits::RadiansPerSecond);
    if (auto* spread = Q_META_ATTRIBUTE(meta, C, m_fRotationSpeedBias, base | 4))
    {
        spread->SetUnit(qUnits::RadiansPerSecond);
        spread->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
    }
}

bool qC3dParticleEffectorRandomForceSettings::Serialize(qISerializer& s)
{
    // Files of minor 0 end after the force bias, and the two rotation values keep what they had,
    // which is 0 in new settings.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s) || !s.SerializeFloat(m_fAverageTime, nullptr) ||
        !m_v3Force.Serialize(s) || !m_v3ForceBias.Serialize(s))
        return false;
    return minor < 1 ||
           (s.SerializeFloat(m_fRotationSpeed, nullptr) && s.SerializeFloat(m_fRotationSpeedBias, nullptr));
}

void qC3dParticleEffectorRandomForce::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorRandomForceSettings*>(m_pSettings);
    if (!settings || !context.m_pTank || !m_pRandomState)
        return;
    // An average time of 0 (below the editor's minimum) kicks every particle on every step.
    const f32 ratio = settings->m_fAverageTime > 0.0f ? time.m_fElapsed / settings->m_fAverageTime * 32767.0f
                                                      : 32768.0f;
    // A particle is kicked when its random draw lies below this threshold, so the chance per step
    // is about elapsed time over average time. With 0.025 s elapsed and an average of 0.25 s the
    // ratio is 3276.7, the threshold 3276 and the chance about one in ten. Capping before the cast
    // keeps a very large ratio from overflowing the integer.
    const i64 threshold = ratio >= 32768.0f ? 32768 : static_cast<i64>(ratio);
    const qCVec3& f = settings->m_v3Force;
    // The biases are clamped again because a loaded value does not pass through _UiSetForceBias. A
    // negative one would put the lower bound of the ranges below above the upper bound.
    const qCVec3 b(std::max(settings->m_v3ForceBias.m_fX, 0.0f), std::max(settings->m_v3ForceBias.m_fY, 0.0f),
                   std::max(settings->m_v3ForceBias.m_fZ, 0.0f));
    const f32 r = settings->m_fRotationSpeed;
    const f32 rb = std::max(settings->m_fRotationSpeedBias, 0.0f);
    // A reference, so the advanced state is written back through m_pRandomState and the next user
    // of that state continues the sequence.
    u32& state = *m_pRandomState;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        // One number is drawn for every particle, kicked or not, and further ones only for those
        // kicked.
        if (static_cast<i64>(RandomStep(state)) >= threshold)
            continue;
        // The kick is a jump in velocity and is not scaled by the elapsed time, since time already
        // decides how often it happens. With a force of 2 and a bias of 0.5 the component gains
        // between 1.5 and 2.5. The draws run Z, Y, X, then rotation; another order would give
        // other results from the same state.
        p[i].m_v3Velocity.m_fZ += RandomRange(state, f.m_fZ - b.m_fZ, f.m_fZ + b.m_fZ);
        p[i].m_v3Velocity.m_fY += RandomRange(state, f.m_fY - b.m_fY, f.m_fY + b.m_fY);
        p[i].m_v3Velocity.m_fX += RandomRange(state, f.m_fX - b.m_fX, f.m_fX + b.m_fX);
        p[i].m_fAngularSpeed += RandomRange(state, r - rb, r + rb);
    }
}

// --- "Damping" --------------------------------------------------------------------------------

qC3dParticleEffectorDampingSettings::qC3dParticleEffectorDampingSettings()
{
    // A level of one takes away a share of the velocity equal to the elapsed time in each step, so
    // new settings damp at once rather than doing nothing.
    m_oForceOverTime.ResetToOne();
}

void qC3dParticleEffectorDampingSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorDampingSettings;
    DescribeEffectorClass(meta, "Damping"_qs, kVersionMajor, kVersionMinor);
    const u32 base = kTypeId << 4;
    Q_META_ATTRIBUTE(meta, C, m_oForceOverTime, base | 0);
    Q_META_ATTRIBUTE(meta, C, m_bApplyX, base | 1);
    Q_META_ATTRIBUTE(meta, C, m_bApplyY, base | 2);
    Q_META_ATTRIBUTE(meta, C, m_bApplyZ, base | 3);
}

bool qC3dParticleEffectorDampingSettings::Serialize(qISerializer& s)
{
    // Four layouts share this method. Minor 0 is one level, minor 1 the level and three axis
    // flags, minor 2 the flags and a ramp, minor 3 the flags and a curve. The level comes before
    // the flags but the ramp or curve after them, so the blocks cannot be swapped.
    const bool saving = s.IsSaving();
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (!qI3dParticleEffectorSetting::Serialize(s))
        return false;
    // Before 1.2 the damping was one level, written as the curve's start.
    const bool single = minor <= 1;
    if (single)
    {
        // When an old layout is saved, only the curve's value at age 0 is kept.
        f32 d = saving ? CurveAt(m_oForceOverTime, 0.0f) : 0.0f;
        if (!s.SerializeFloat(d, nullptr))
            return false;
        if (!saving)
        {
            qCFloatRamp level;
            // Two equal keys at both ends of life make a flat curve, so Update needs no special
            // case for old files: a level of 0.5 reads as 0.5 at any age.
            level.SetKey(0.0f, d);
            level.SetKey(1.0f, d);
            m_oForceOverTime.SetFromFloatRamp(level);
            m_oForceOverTime.SetRange(qCVec2(0.0f, 1.0f));
        }
    }
    if (minor >= 1 && (!s.SerializeBool(m_bApplyX, nullptr) || !s.SerializeBool(m_bApplyY, nullptr) ||
                       !s.SerializeBool(m_bApplyZ, nullptr)))
        return false;
    if (single)
        return true;
    return SerializeLifeCurve(s, m_oForceOverTime, minor == 2);
}

void qC3dParticleEffectorDamping::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorDampingSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        const f32 c = CurveAt(settings->m_oForceOverTime, ParticleAgeRatio(p[i])) * time.m_fElapsed;
        if (c == 0.0f)
            continue;
        // Clamping at 0 stops a particle that would otherwise turn back. A curve value of 2 over
        // 0.1 s gives k = 0.8; a value of 20 gives 1 - 2 = -1, which becomes 0.
        const f32 k = std::max(0.0f, 1.0f - c);
        if (settings->m_bApplyX)
            p[i].m_v3Velocity.m_fX *= k;
        if (settings->m_bApplyY)
            p[i].m_v3Velocity.m_fY *= k;
        if (settings->m_bApplyZ)
            p[i].m_v3Velocity.m_fZ *= k;
    }
}

// --- "Force Speed Norm" -----------------------------------------------------------------------

void qC3dParticleEffectorForceSpeedNormSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorForceSpeedNormSettings;
    DescribeEffectorClass(meta, "Force Speed Norm"_qs, kVersionMajor, kVersionMinor);
    // The id is a fixed number here and not built from the type id as for the other settings, so
    // it must stay as it is for the member to keep its identity.
    if (auto* norm = RegisterMetaAttribute<C, &C::m_fNorm>(meta, 0x04BF3C6Au, "m_fNorm"_qs, "Speed"_qs))
    {
        norm->SetUnit(qUnits::MetersPerSecond);
        norm->AddConstraint(new qCTMinMetaConstraint<f32>(0.01f));
    }
}

bool qC3dParticleEffectorForceSpeedNormSettings::Serialize(qISerializer& s)
{
    return qI3dParticleEffectorSetting::Serialize(s) && s.SerializeFloat(m_fNorm, nullptr);
}

void qC3dParticleEffectorForceSpeedNorm::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorForceSpeedNormSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    const f32 norm = settings->m_fNorm;
    qSParticle* p = FirstParticle(*context.m_pTank);
    // Replaces the speed and keeps the direction, without regard to the elapsed time. With a norm
    // of 10, (3,0,4) becomes (6,0,8), and a particle at rest starts along +Z at full speed. Forces
    // applied before this effector in a step can therefore only change the heading.
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
        p[i].m_v3Velocity = UnitOr(p[i].m_v3Velocity, kForceFallback) * norm;
}

// --- "Noise" ----------------------------------------------------------------------------------

void qC3dParticleEffectorNoiseSettings::_RegisterMembers(qIMetaClass* meta)
{
    DescribeEffectorClass(meta, "Noise"_qs, kVersionMajor, kVersionMinor);
}

bool qC3dParticleEffectorNoiseSettings::Serialize(qISerializer& s)
{
    // Here even the base settings depend on the version: minor 0 streams nothing and succeeds,
    // minor 1 holds the strength alone, and minor 2 puts the base in front of it.
    const u32 minor = EffectorMinor(s, kTypeId, kVersionMinor);
    if (minor >= 2 && !qI3dParticleEffectorSetting::Serialize(s))
        return false;
    return minor < 1 || s.SerializeFloat(m_fStrength, nullptr);
}

void qC3dParticleEffectorNoise::Update(const qSParticleUpdateContext& context, const qSTime& time)
{
    const auto* settings = static_cast<const qC3dParticleEffectorNoiseSettings*>(m_pSettings);
    if (!settings || !context.m_pTank)
        return;
    const f32 k = settings->m_fStrength * time.m_fElapsed;
    qSParticle* p = FirstParticle(*context.m_pTank);
    for (u32 i = 0, n = ParticleCount(*context.m_pTank); i < n; ++i)
    {
        qCVec3& q = p[i].m_v3Position;
        const f32 x = q.m_fX, y = q.m_fY, z = q.m_fZ;
        // One noise function serves as three by sampling it at places 100 units apart. Time is not
        // an input, so a given position always gets the same drift direction.
        const f32 a = SimplexNoise3d(x, y, z);
        const f32 b = SimplexNoise3d(x + 100.0f, y, z);
        const f32 c = SimplexNoise3d(x, y + 100.0f, z);
        // Each axis moves by the difference of two samples, and the three differences add up to 0.
        // With a = 0.5, b = 0.2, c = -0.1 and k = 1 the moves are 0.6, -0.3 and -0.3. Velocity is
        // untouched, so the drift adds no momentum.
        q.m_fX += (a - c) * k;
        q.m_fY += (b - a) * k;
        q.m_fZ += (c - b) * k;
    }
}
