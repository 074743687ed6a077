/*
 * Start places the two handles on their targets and takes a beam slot in the graphic object,
 * remembered by index. Update then recomputes the targets, moves the handles, rebuilds the curve
 * and copies its samples into that slot, where the beam renderers read them. Stop gives up the
 * index and clears the velocities, so updates do nothing until the next Start. The settings are
 * read afresh in every update, except the segment length limit and the texture mode and length,
 * which are taken at Start.
 */
#include "effects/beams/BeamEmitter.h"

#include "app/Scheduler.h"
#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "maths/VectorOps.h"
#include "meta/MetaClass.h"

namespace
{
Q_RS_CLASS_FILL(FillDirect, "Direct", 1, 1)

constexpr f32 kSnap = 0.001f;

qCVec3 InFrame(const qCVec3 frame[3], const qCVec3& v)
{
    return frame[0] * v.m_fX + frame[1] * v.m_fY + frame[2] * v.m_fZ;
}

void BeamFrame(const qCMatrix4& transform, bool follows, const qCVec3& z, const qCVec3& hint, qCVec3 frame[3])
{
    // The rows are copied without normalising, so a scaled transform also scales the offsets and
    // tangents expressed in this frame.
    if (follows)
    {
        for (u32 i = 0; i < 3; ++i)
            frame[i] = transform.GetRow(i);
        return;
    }
    frame[2] = z;
    ComputeRightUpAxes(z, hint, frame[0], frame[1]);
}
} // namespace

Q_META_CLASS_REGISTER(qC3dBeamEmitter, qI3dBeamEmitter, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dBeamEmitterSettings, qI3dBeamEmitterSetting, MetaClassOption_NoCopy, &FillDirect)

qIMetaClass* qC3dBeamEmitterSettings::GetRuntimeMetaClass() const
{
    return qC3dBeamEmitter::GetStaticMetaClass();
}

bool qC3dBeamEmitterSettings::Serialize(qISerializer& s)
{
    if (!qI3dBeamEmitterSetting::Serialize(s) || !s.SerializeFloat(m_fHandleStiffness, nullptr) ||
        !s.SerializeFloat(m_fHandleDamping, nullptr) || !m_v3StartTangent.Serialize(s) || !m_v3StartOffset.Serialize(s) ||
        !m_v3EndTangent.Serialize(s) || !m_v3EndOffset.Serialize(s) ||
        !s.SerializeBool(m_bStartFollowsOrientation, nullptr) || !s.SerializeFloat(m_fMaxSegmentLength, nullptr))
        return false;
    // A class given the older version writes the older layout too.
    if (GetEffectClassMinor(s, GetStaticMetaClass()) < 1)
    {
        // Clears the flag so that settings read into a used object don't keep its earlier value.
        if (!s.IsSaving())
            m_bEndFollowsOrientation = false;
        return true;
    }
    return s.SerializeBool(m_bEndFollowsOrientation, nullptr);
}

// Velocity is changed first and the new value moves the position. With stiffness 30, damping 10,
// dt 0.02 and a target 1 unit away at rest, velocity becomes 0.6, drag takes 0.12, and the handle
// moves 0.48 * 0.02 = 0.0096.
void StepBeamHandle(qCVec3& position, qCVec3& velocity, const qCVec3& target, f32 stiffness, f32 damping, f32 dt)
{
    // The limit applies to squared values, so the handle snaps within about 0.032 units at a speed
    // below about 0.032. Both must be small: a fast handle crossing its target has to swing on.
    if ((position - target).GetSquaredNorm() < kSnap && velocity.GetSquaredNorm() < kSnap)
    {
        position = target;
        velocity.Set(0.0f, 0.0f, 0.0f);
        return;
    }
    velocity += (target - position) * (stiffness * dt);
    const qCVec3 drag = -velocity * (damping * dt);
    // Drag may slow the handle but not reverse it. Once damping * dt reaches 1 the velocity is
    // zeroed and the position holds for this step.
    if (velocity.GetSquaredNorm() > drag.GetSquaredNorm())
    {
        velocity += drag;
        position += velocity * dt;
    }
    else
        velocity.Set(0.0f, 0.0f, 0.0f);
}

void qC3dBeamEmitter::ComputeTargets(const qSBeamUpdateContext& context, qCVec3 out[4]) const
{
    const auto* s = static_cast<const qC3dBeamEmitterSettings*>(GetSettings());
    const qCVec3 start = context.m_pStart->GetTranslation();
    const qCVec3 end = context.m_pTarget->GetTranslation();
    const qCVec3 back = start - end;
    const f32 length = back.GetNorm();
    // Unit vector from target to start. Coincident ends would divide by zero, so Z stands in for
    // the direction.
    const qCVec3 d = back.GetSquaredNorm() < 1e-7f ? qCVec3(0.0f, 0.0f, 1.0f) : back * (1.0f / length);
    // The hint must not be parallel to the beam, or no right axis could be derived from it;
    // vertical beams use X.
    const qCVec3 hint = qCVec3::IsParallel(d, qCVec3(0.0f, 1.0f, 0.0f)) ? qCVec3(1.0f, 0.0f, 0.0f) : qCVec3(0.0f, 1.0f, 0.0f);
    qCVec3 startFrame[3], endFrame[3];
    // Without follow flags both Z axes point inwards, towards the other end. For a beam from
    // (0,0,0) to (0,0,10), the default tangents of 0.5 put both handles at (0,0,5).
    BeamFrame(*context.m_pStart, s->m_bStartFollowsOrientation, -d, hint, startFrame);
    BeamFrame(*context.m_pTarget, s->m_bEndFollowsOrientation, d, hint, endFrame);
    qCVec3 startShift(0.0f, 0.0f, 0.0f), endShift(0.0f, 0.0f, 0.0f);
    // The per-beam shifts live in the graphic object, so they stay zero on a first Start, which
    // computes targets before it has a beam.
    if (HasBeam())
    {
        const qSBeam& beam = context.m_pGraphic->m_vSegments[m_uBeam];
        startShift = beam.m_v3StartOffset;
        endShift = beam.m_v3EndOffset;
    }
    out[0] = start + InFrame(startFrame, s->m_v3StartOffset);
    out[1] = out[0] + InFrame(startFrame, s->m_v3StartTangent + startShift) * length;
    out[3] = end + InFrame(endFrame, s->m_v3EndOffset);
    out[2] = out[3] + InFrame(endFrame, s->m_v3EndTangent + endShift) * length;
}

void qC3dBeamEmitter::Start(const qSBeamUpdateContext& context)
{
    const auto* s = static_cast<const qC3dBeamEmitterSettings*>(GetSettings());
    qCVec3 targets[4];
    ComputeTargets(context, targets);
    m_v3StartHandle = targets[1];
    m_v3EndHandle = targets[2];
    // The curve compares squared lengths; testing the sign first keeps a negative setting from
    // squaring into a real limit.
    m_oCurve.m_fMaxSquaredSegmentLength = s->m_fMaxSegmentLength > 0.0f ? s->m_fMaxSegmentLength * s->m_fMaxSegmentLength : 0.0f;
    // A second start keeps the beam rather than leaving an orphan behind.
    if (!HasBeam() || m_uBeam >= context.m_pGraphic->m_vSegments.GetCount())
        m_uBeam = context.m_pGraphic->AddBeam();
    qSBeam& beam = context.m_pGraphic->m_vSegments[m_uBeam];
    beam.m_bTextureLengthMode = s->m_uTextureMode == 1;
    beam.m_fTextureLength = s->m_fTextureLength;
}

void qC3dBeamEmitter::Stop()
{
    // The beam itself is not removed from the graphic object here; only the index to it is
    // dropped.
    m_oCurve.Invalidate();
    m_v3StartVelocity.Set(0.0f, 0.0f, 0.0f);
    m_v3EndVelocity.Set(0.0f, 0.0f, 0.0f);
    m_uBeam = kNoBeam;
}

void qC3dBeamEmitter::Update(const qSBeamUpdateContext& context, const qSTime& time)
{
    if (!HasBeam())
        return;
    const auto* s = static_cast<const qC3dBeamEmitterSettings*>(GetSettings());
    qCVec3 targets[4];
    ComputeTargets(context, targets);
    if (s->m_fHandleStiffness != 0.0f)
    {
        const f32 dt = time.m_fElapsed;
        StepBeamHandle(m_v3StartHandle, m_v3StartVelocity, targets[1], s->m_fHandleStiffness, s->m_fHandleDamping, dt);
        StepBeamHandle(m_v3EndHandle, m_v3EndVelocity, targets[2], s->m_fHandleStiffness, s->m_fHandleDamping, dt);
    }
    else
    {
        m_v3StartHandle = targets[1];
        m_v3EndHandle = targets[2];
    }
    const qCVec3 control[4] = {targets[0], m_v3StartHandle, m_v3EndHandle, targets[3]};
    for (u32 i = 0; i < 4; ++i)
        m_oCurve.SetControlPoint(i, control[i]);
    // The samples are read below, so all four control points must be set and the curve built
    // first.
    m_oCurve.Build();

    qSBeam& beam = context.m_pGraphic->m_vSegments[m_uBeam];
    const u32 count = m_oCurve.m_v3Samples.GetCount();
    beam.m_vPoints.Resize(count);
    for (u32 i = 0; i < count; ++i)
    {
        qCBeamPoint& p = beam.m_vPoints[i];
        p.m_v3Position = m_oCurve.m_v3Samples[i];
        p.m_v3Tangent = m_oCurve.m_v3SampleDirections[i];
        p.m_fDistance = m_oCurve.m_vfSampleDistances[i];
        p.m_fSize = s->m_fPointSize;
        p.m_oColor = s->m_oColor;
    }
}
