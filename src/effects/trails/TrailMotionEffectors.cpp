/*
 * Changes the motion of trail points: the Updates here fetch their settings, return if there are
 * none, and run over the points through ForEachTrailPoint. The noise effector moves positions
 * directly; the others change velocities, which the trail graphic's update damps and turns into
 * movement. Constant speed and speed norm set the velocity where the rest add to it, so the order
 * in which effectors run matters.
 */
#include "effects/trails/TrailMotionEffectors.h"

#include "effects/ParticleEffector.h"
#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Noise.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
Q_RS_CLASS_FILL(FillGravityPoint, "Gravity point", 1, 0)
Q_RS_CLASS_FILL(FillGravityAxis, "Gravity axis", 1, 0)
Q_RS_CLASS_FILL(FillRandomForce, "Random force", 1, 0)
Q_RS_CLASS_FILL(FillConstantSpeed, "Constant speed", 1, 1)
Q_RS_CLASS_FILL(FillSpeedNorm, "Speed norm", 1, 0)
Q_RS_CLASS_FILL(FillForceField, "Force field", 1, 0)
Q_RS_CLASS_FILL(FillNoise, "Noise", 1, 1)

// Pulls velocities along -direction (or -Z where the direction vanishes) by the curve at each
// point's age.
template <class Away>
void Pull(const qSTrailUpdateContext& context, const qCControlPointCurve& curve, f32 force, f32 dt, Away&& away)
{
    // The pull grows with the length of the matrix's row 2, so a scaled-up emitter pulls harder: a
    // length of 2 doubles it.
    const f32 scale = TrailSimulationMatrix(context).GetRow(2).GetNorm();
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail& trail) {
        qCVec3 d = away(point.m_v3Position);
        const f32 squared = d.GetSquaredNorm();
        const qCVec3 direction = squared > kVec3NormalizeLimit ? d * (1.0f / std::sqrt(squared)) : qCVec3(0, 0, 1);
        // The pull does not weaken with distance. A curve value of 0.5, force 10, scale 1 and a
        // frame of 0.02 seconds take 0.1 from the velocity along the direction; a negative product
        // pushes outwards.
        const f32 k = curve.GetPointAt(TrailPointAge(point, trail)).m_fY * force * scale * dt;
        point.m_v3Velocity -= direction * k;
    });
}

} // namespace

// Registers a settings class with its runtime class and defines the link between them. The Updates
// cast GetSettings() unchecked, so the two names given here must belong together.
#define Q_TRAIL_EFFECTOR_REGISTER(S, R, fill)                                                                       \
    Q_META_CLASS_REGISTER(R, qI3dTrailEffector, MetaClassOption_None, nullptr)                                     \
    Q_META_CLASS_REGISTER(S, qI3dTrailEffectorSetting, MetaClassOption_NoCopy, fill)                               \
    qIMetaClass* S::GetRuntimeMetaClass() const { return R::GetStaticMetaClass(); }

Q_TRAIL_EFFECTOR_REGISTER(qC3dTrailEffectorGravityPointSettings, qC3dTrailEffectorGravityPoint, &FillGravityPoint)
Q_TRAIL_EFFECTOR_REGISTER(qC3dTrailEffectorGravityAxisSettings, qC3dTrailEffectorGravityAxis, &FillGravityAxis)
Q_TRAIL_EFFECTOR_REGISTER(qC3dTrailEffectorRandomForceSettings, qC3dTrailEffectorRandomForce, &FillRandomForce)
Q_TRAIL_EFFECTOR_REGISTER(qC3dTrailEffectorConstantSpeedSetting, qC3dTrailEffectorConstantSpeed, &FillConstantSpeed)
Q_TRAIL_EFFECTOR_REGISTER(qC3dTrailEffectorSpeedNormSetting, qC3dTrailEffectorSpeedNorm, &FillSpeedNorm)
Q_TRAIL_EFFECTOR_REGISTER(qC3dTrailEffectorForceFieldSettings, qC3dTrailEffectorForceField, &FillForceField)
Q_TRAIL_EFFECTOR_REGISTER(qC3dTrailEffectorNoiseSettings, qC3dTrailEffectorNoise, &FillNoise)

f32 TrailPointAge(const qSTrailPoint& point, const qCTrailTank::_qCTrail& trail)
{
    // A lifetime of 0 would divide by zero: such a point is new while it lives.
    if (!(trail.m_fLifetime > 0.0f))
        return point.m_fLife > 0.0f ? 0.0f : 1.0f;
    // Runs from 0 for a new point to 1 at the end of its life: 0.125 left of 0.5 gives 0.75. The
    // clamp holds a life above the lifetime at 0 and one below zero at 1.
    return 1.0f - std::clamp(point.m_fLife / trail.m_fLifetime, 0.0f, 1.0f);
}

// ---- gravity ------------------------------------------------------------------------------------

bool qC3dTrailEffectorGravityPointSettings::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && s.SerializeFloat(m_fGravityForce, nullptr) && m_v3GravityCenter.Serialize(s) &&
           m_oGravityOverAge.Serialize(s);
}

void qC3dTrailEffectorGravityPoint::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    const auto* s = static_cast<const qC3dTrailEffectorGravityPointSettings*>(GetSettings());
    if (!s)
        return;
    // The centre is taken to simulation space, where the points are, before the difference is
    // formed. p - centre points away from it, and Pull subtracts along that direction.
    const qCVec3 centre = TrailSimulationMatrix(context).TransformPoint(s->m_v3GravityCenter);
    Pull(context, s->m_oGravityOverAge, s->m_fGravityForce, time.m_fElapsed,
         [&](const qCVec3& p) { return p - centre; });
}

void qC3dTrailEffectorGravityPoint::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* node, const qCMatrix4& m)
{
    const auto* s = static_cast<const qC3dTrailEffectorGravityPointSettings*>(GetSettings());
    if (!s || !node)
        return;
    renderer.DrawMarker(EditorDrawMatrix(node, m).TransformPoint(s->m_v3GravityCenter), 0.2f, 0.1f,
                        qSImDrawParams(qCColor(1.0f, 1.0f, 1.0f, 1.0f)));
}

bool qC3dTrailEffectorGravityAxisSettings::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && s.SerializeFloat(m_fGravityForce, nullptr) && m_v3AxisDirection.Serialize(s) &&
           m_v3AxisOrigin.Serialize(s) && m_oGravityOverAge.Serialize(s);
}

void qC3dTrailEffectorGravityAxis::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    const auto* s = static_cast<const qC3dTrailEffectorGravityAxisSettings*>(GetSettings());
    if (!s)
        return;
    const qCMatrix4& m = TrailSimulationMatrix(context);
    const qCVec3 origin = m.TransformPoint(s->m_v3AxisOrigin);
    const qCVec3 axis = m.TransformDirection(s->m_v3AxisDirection);
    Pull(context, s->m_oGravityOverAge, s->m_fGravityForce, time.m_fElapsed, [&](const qCVec3& p) {
        const qCVec3 v = p - origin;
        // Drops the part of v along the axis, leaving the way straight out from it: with axis
        // (0,0,1) and v (3,0,5) that is (3,0,0). On the axis nothing is left and Pull uses its
        // fixed direction.
        return v - axis * v.Dot(axis);
    });
}

void qC3dTrailEffectorGravityAxis::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* node, const qCMatrix4& m)
{
    const auto* s = static_cast<const qC3dTrailEffectorGravityAxisSettings*>(GetSettings());
    if (!s || !node)
        return;
    const qCMatrix4 w = EditorDrawMatrix(node, m);
    renderer.DrawLine(w.TransformPoint(s->m_v3AxisOrigin), w.TransformPoint(s->m_v3AxisOrigin + s->m_v3AxisDirection),
                      qSImDrawParams(qCColor(1.0f, 1.0f, 1.0f, 1.0f)));
}

// ---- random force -------------------------------------------------------------------------------

bool qC3dTrailEffectorRandomForceSettings::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && s.SerializeFloat(m_fMeanInterval, nullptr) && m_v3ImpulseMean.Serialize(s) &&
           m_v3ImpulseRange.Serialize(s);
}

void qC3dTrailEffectorRandomForce::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    const auto* s = static_cast<const qC3dTrailEffectorRandomForceSettings*>(GetSettings());
    if (!s)
        return;
    // A reference, so the draws move the chosen state on; effectors without a state of their own
    // share one sequence.
    u32& state = m_pRandomState ? *m_pRandomState : GetSharedTrailEffectorRandomState();
    // The chance of a kick per frame, out of 32768; an interval of 0 or less never kicks.
    const f32 ratio = s->m_fMeanInterval > 0.0f ? time.m_fElapsed / s->m_fMeanInterval * 32767.0f : 0.0f;
    // Capped before the cast because a float beyond the i32 range has no defined conversion. A
    // frame of 0.02 seconds and an interval of 2 give 327, about one kick in 100 draws.
    const i32 threshold = ratio >= 2147483647.0f ? 2147483647 : i32(ratio);
    // A negative range counts as 0, which makes a kick on that axis equal to the mean.
    const qCVec3 range(std::max(s->m_v3ImpulseRange.m_fX, 0.0f), std::max(s->m_v3ImpulseRange.m_fY, 0.0f),
                       std::max(s->m_v3ImpulseRange.m_fZ, 0.0f));
    const qCVec3& mean = s->m_v3ImpulseMean;
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail&) {
        // One draw is spent on a point even when the threshold is 0, so the state moves on with
        // the number of points.
        if (i32(RandomStep(state)) >= threshold)
            return;
        // Drawn in the order z, y, x; another order would give other kicks from the same state.
        const f32 uz = RandomUnit(state);
        const f32 uy = RandomUnit(state);
        const f32 ux = RandomUnit(state);
        // Spans mean minus range to mean plus range: mean 1, range 0.5 and a draw of 0.25 give
        // 0.75. The frame time is left out, as it already sets the chance of a kick.
        point.m_v3Velocity += qCVec3(mean.m_fX - range.m_fX + ux * 2.0f * range.m_fX,
                                     mean.m_fY - range.m_fY + uy * 2.0f * range.m_fY,
                                     mean.m_fZ - range.m_fZ + uz * 2.0f * range.m_fZ);
    });
}

// ---- constant speed, speed norm, force field ----------------------------------------------------

bool qC3dTrailEffectorConstantSpeedSetting::Serialize(qISerializer& s)
{
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (!s.SerializeBool(m_bActive, nullptr) || !m_v3ConstantSpeed.Serialize(s))
        return false;
    return minor < 1 || s.SerializeBool(m_bInEmitterSpace, nullptr);
}

bool qC3dTrailEffectorConstantSpeedSetting::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    static const qCTString<qChar> s_Former("qC3dTrailEffectorForceSpeedNormSetting");
    static const qCTString<qChar> s_Current("qC3dTrailEffectorConstantSpeedSetting");
    // A record under the first name is taken as this class; the base class sees the record only
    // when the rename returns false.
    return RenameLoadedClass(record, s_Former, s_Current) || qI3dTrailEffectorSetting::UpgradeClassInfo(record);
}

void qC3dTrailEffectorConstantSpeed::Update(const qSTrailUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dTrailEffectorConstantSpeedSetting*>(GetSettings());
    if (!s)
        return;
    const qCVec3 v = s->m_bInEmitterSpace ? TrailSimulationMatrix(context).TransformDirection(s->m_v3ConstantSpeed)
                                          : s->m_v3ConstantSpeed;
    // Replaces the velocity, so whatever effectors that ran before it had added is lost.
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail&) { point.m_v3Velocity = v; });
}

bool qC3dTrailEffectorSpeedNormSetting::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && s.SerializeFloat(m_fSpeedNorm, nullptr);
}

void qC3dTrailEffectorSpeedNorm::Update(const qSTrailUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dTrailEffectorSpeedNormSetting*>(GetSettings());
    if (!s)
        return;
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail&) {
        qCVec3::SetScaledTo(point.m_v3Velocity, point.m_v3Velocity, s->m_fSpeedNorm);
    });
}

bool qC3dTrailEffectorForceFieldSettings::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr) && m_v3FieldForce.Serialize(s) && s.SerializeBool(m_bInEmitterSpace, nullptr);
}

void qC3dTrailEffectorForceField::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    const auto* s = static_cast<const qC3dTrailEffectorForceFieldSettings*>(GetSettings());
    if (!s)
        return;
    const qCVec3 f =
        s->m_bInEmitterSpace ? TrailSimulationMatrix(context).TransformDirection(s->m_v3FieldForce) : s->m_v3FieldForce;
    // Worked out once, being the same for all points: a force of 10 over 0.02 seconds adds 0.2.
    const qCVec3 step = f * time.m_fElapsed;
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail&) { point.m_v3Velocity += step; });
}

// ---- noise --------------------------------------------------------------------------------------

bool qC3dTrailEffectorNoiseSettings::Serialize(qISerializer& s)
{
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    // Minor 0 holds the amplitude alone, so the active flag keeps its value.
    if (minor >= 1 && !s.SerializeBool(m_bActive, nullptr))
        return false;
    return s.SerializeFloat(m_fNoiseAmplitude, nullptr);
}

void qC3dTrailEffectorNoise::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    const auto* s = static_cast<const qC3dTrailEffectorNoiseSettings*>(GetSettings());
    if (!s)
        return;
    const f32 amplitude = s->m_fNoiseAmplitude;
    const f32 dt = time.m_fElapsed;
    ForEachTrailPoint(context, [&](qSTrailPoint& point, const qCTrailTank::_qCTrail&) {
        const qCVec3 p = point.m_v3Position;
        // One noise function serves as three by being sampled at shifted places, all from the
        // position before this move.
        const f32 a = SimplexNoise3d(p.m_fX + 100.0f, p.m_fY, p.m_fZ) * amplitude;
        const f32 b = SimplexNoise3d(p.m_fX, p.m_fY + 100.0f, p.m_fZ) * amplitude;
        const f32 c = SimplexNoise3d(p.m_fX, p.m_fY, p.m_fZ) * amplitude;
        // The three parts sum to zero: a = 0.3, b = 0.1 and c = 0.2 over 0.1 seconds move the
        // point by (0.01, 0.01, -0.02). The velocity is left alone, so damping does not act on
        // this drift.
        point.m_v3Position += qCVec3((c - b) * dt, (a - c) * dt, (b - a) * dt);
    });
}
