// Conventions shared by the particle effector kinds: age over life, the new-particle test, how
// positions and directions enter the simulation space, unit vectors with a fallback, and curves
// read from older float-ramp data.
#pragma once

#include "effects/ParticleEffector.h"
#include "kernel/text/String.h"
#include "maths/ControlPoint.h"
#include "maths/Matrix.h"
#include "render/particles/ParticleTank.h"

#include <cmath>

class qIMetaClass;
class qISerializer;


// 0 at birth, 1 at death; the total life is floored at 1e-7 so it never divides by zero.
inline f32 ParticleAgeRatio(const qSParticle& p)
{
    const f32 total = p.m_fTotalLife > 1e-7f ? p.m_fTotalLife : 1e-7f;
    const f32 t = 1.0f - p.m_fLife / total;
    return t <= 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// True during the step in which the particle was emitted: the tank ages it only after the effectors.
inline bool IsNewParticle(const qSParticle& p)
{
    return p.m_fLife == p.m_fTotalLife;
}

// Rows r0..r2 and translation r3, row-vector convention.
inline qCVec3 CarryPoint(const qCMatrix4& m, const qCVec3& p)
{
    return m.GetRow(0) * p.m_fX + m.GetRow(1) * p.m_fY + m.GetRow(2) * p.m_fZ + m.GetRow(3);
}

// Not renormalised: the direction keeps the matrix's scale.
inline qCVec3 CarryDirection(const qCMatrix4& m, const qCVec3& d)
{
    return m.GetRow(0) * d.m_fX + m.GetRow(1) * d.m_fY + m.GetRow(2) * d.m_fZ;
}

// The target position (the effect transform's translation) or a position of the effect carried
// through the simulation matrix.
inline qCVec3 TargetOrPoint(const qSParticleUpdateContext& context, bool useTarget, const qCVec3& position)
{
    return useTarget ? context.m_mTransform.GetTranslation() : CarryPoint(context.m_mSimulation, position);
}

// The length of the simulation matrix's third row.
inline f32 EffectScale(const qCMatrix4& m)
{
    return m.GetRow(2).GetNorm();
}

// v divided by its length, or the fallback when v is (nearly) zero.
inline qCVec3 UnitOr(const qCVec3& v, const qCVec3& fallback)
{
    const f32 squared = v.Dot(v);
    return squared > 3e-6f ? v * (1.0f / std::sqrt(squared)) : fallback;
}

// The life left times rate in [0, 1]: where the legacy runtimes read their ramp (at 1 minus it).
inline f32 LegacyLifeLeft(const qSParticle& p, f32 rate)
{
    const f32 x = p.m_fLife * rate;
    return x <= 0.0f ? 0.0f : (x < 1.0f ? x : 1.0f);
}

// The rotated X (0), Y (1) or Z (2) axis of a unit quaternion.
inline qCVec3 QuaternionAxis(f32 x, f32 y, f32 z, f32 w, u32 axis)
{
    if (axis == 0)
        return qCVec3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w));
    if (axis == 1)
        return qCVec3(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w));
    return qCVec3(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

inline f32 CurveAt(const qCControlPointCurve& curve, f32 t)
{
    return curve.GetPointAt(t).m_fY;
}

// The records Update visits: the first GetCount of the tank.
inline qSParticle* FirstParticle(qCParticleTank& tank)
{
    return tank.m_vParticles.GetCount() ? &tank.m_vParticles[0] : nullptr;
}
inline u32 ParticleCount(const qCParticleTank& tank)
{
    return tank.GetCount() < tank.m_vParticles.GetCount() ? tank.GetCount() : tank.m_vParticles.GetCount();
}

// The display text and class version of a settings class's meta class.
void DescribeEffectorClass(qIMetaClass* meta, const qCTStringRef<qChar>& label, u16 major, u16 minor);
// A curve over life: the curve's own form, or, when oldRamp, a float ramp converted to points.
bool SerializeLifeCurve(qISerializer& s, qCControlPointCurve& curve, bool oldRamp);
// The class's minor version in the data being read (the current one when writing).
u32 EffectorMinor(qISerializer& s, u32 typeId, u32 currentMinor);
