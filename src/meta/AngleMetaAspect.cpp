/*
 * Turns an angle, a radius, a direction and a centre read from value sources into an arc that can
 * be drawn, picked and dragged in a 3D view. SetOwner attaches three adapters to the class, and
 * each one keeps no state of its own but forwards to the aspect it is attached under. Drawing,
 * picking and moving all start from GetArcFrame, so the pick boxes sit on the ends of the arc that
 * is drawn. A drag ends in SetAngle, which writes through the bound field; the next GetArcFrame
 * reads the sources afresh.
 */
#include "meta/AngleMetaAspect.h"

#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/ShapeRecords.h"
#include "maths/ShapeTests.h"
#include "meta/Access.h"
#include "meta/ClassRegistration.h"
#include "meta/MetaField.h"

#include <cmath>

namespace
{
// Half the edge of the pick cube around a handle. It does not scale with the radius, so a cube is
// 0.2 wide on a small arc and on a large one.
constexpr f32 kAngleHandleHalfSize = 0.1f;

class _qCAngleMetaAspectDraw3dAdapter : public qITMetaAdapterImpl<qIDraw3dAccess, qIDraw3dAccess>
{
public:
    void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) override
    {
        GetAdapterAspect<qCAngleMetaAspect>(this)->Draw(subject, renderer, state);
    }
};

class _qCAngleMetaAspectPick3dAdapter : public qITMetaAdapterImpl<qIPick3dAccess, qIPick3dAccess>
{
public:
    // Always pickable: a missing box is a miss, never "not pickable".
    qEPickResult PickSegment(const qCSubject& subject, void*, const qCVec3& from, const qCVec3& to,
                             f32* t) override
    {
        // GetPickBounds writes only the two box corners, so the transform given here is the one
        // the segment is tested with.
        qCOBox3 bounds{qCMatrix4(), qCBox3{qCVec3(), qCVec3()}};
        GetPickBounds(subject, bounds, nullptr);
        const qCVec3 a = bounds.m_m4Transform.WorldToLocalScaled(from);
        const qCVec3 b = bounds.m_m4Transform.WorldToLocalScaled(to);
        return SegmentIntersectsBox(a, b, bounds.m_b3Box.m_v3Min, bounds.m_b3Box.m_v3Max, t) ? qEPickResult_Hit
                                                                                               : qEPickResult_Missed;
    }
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) override
    {
        GetAdapterAspect<qCAngleMetaAspect>(this)->GetPickBounds(subject, out, user);
    }
};

class _qCAngleMetaAspectMove3dAdapter : public qIMove3dAdapterImpl
{
public:
    qSTransformAxes& GetAllowedAxes(qSTransformAxes& out) override
    {
        out = qSTransformAxes{true, false, true};
        return out;
    }
    void Move(const qCSubject& subject, const qCVec3& delta, void* user) override
    {
        GetAdapterAspect<qCAngleMetaAspect>(this)->Move(subject, delta, user);
    }
};

// SetOwner passes the row count as a literal 3, so a row added or removed here needs that number
// changed too.
const qIAdditionnalMetaAspect::qSAdapterMaker kAngleAdapters[] = {
    {&MakeAspectAdapter<_qCAngleMetaAspectDraw3dAdapter>, "RadiusDraw3d"},
    {&MakeAspectAdapter<_qCAngleMetaAspectPick3dAdapter>, "RadiusPick3d"},
    {&MakeAspectAdapter<_qCAngleMetaAspectMove3dAdapter>, "RadiusMove3d"},
};
} // namespace

qCAngleMetaAspect::qCAngleMetaAspect()
{
    SetName("Angle"_qs);
}

void qCAngleMetaAspect::SetOwner(qIMetaClass* owner)
{
    SetOwnerAndAttach(owner, kAngleAdapters, 3);
}

u32 qCAngleMetaAspect::GetSubjectCount(const qCVariant&, qCTVector<qCSubject>&, u32) const
{
    return 2;
}

bool qCAngleMetaAspect::HandlesMember(const qIMetaMember* member) const
{
    // The null test comes first because a source without a field holds null, which a null member
    // would otherwise equal.
    return (member && member == m_oAngleSource.m_pField) || qIAdditionnalMetaAspect::HandlesMember(member);
}

void qCAngleMetaAspect::SetAngleSource(const qSValueSource<f32>& source)
{
    // A source without a field leaves the name as it was: "Angle" from the constructor, or the
    // name of a field bound earlier.
    m_oAngleSource = source;
    if (source.m_pField)
        SetName(source.m_pField->GetName());
}

void qCAngleMetaAspect::SetAngle(void* object, f32 angle) const
{
    // An angle that is not bound to a field cannot be written, so dragging its handles changes
    // nothing.
    if (!object || !m_oAngleSource.m_pField)
        return;
    qCVariant borrowed;
    // The variant refers to the parameter itself, so it must not be kept beyond this call.
    borrowed.SetReference(&angle, qSTMetaTypeOf<f32>::Get(), false);
    m_oAngleSource.m_pField->SetValueConstrained(object, borrowed, kMetaWholeValue, 0);
}

void qCAngleMetaAspect::GetArcFrame(const qCSubject& subject, qSArcFrame& out, void* user) const
{
    const qCVec3 d = m_oDirectionSource.Get(subject, user);
    const f32 length2 = d.GetSquaredNorm();
    // The limit is on the squared length, about 0.0017 in length, and keeps the division below
    // away from zero. A direction (0, 0, 0.002) gives 4e-6 and is normalised; (0, 0, 0.001) gives
    // 1e-6 and takes the fixed axes instead.
    if (length2 > 3e-6f)
    {
        out.m_v3Forward = d * (1.0f / std::sqrt(length2));
        // Looking straight up or down leaves no horizontal side: world x stands in.
        out.m_v3Side.SetCrossNormalized(qCVec3(0.0f, 1.0f, 0.0f), out.m_v3Forward, qCVec3(1.0f, 0.0f, 0.0f));
    }
    else
    {
        out.m_v3Forward = qCVec3(0.0f, 0.0f, 1.0f);
        out.m_v3Side = qCVec3(1.0f, 0.0f, 0.0f);
    }
    // The source holds the full opening in radians, split evenly around forward: 1.5708 gives ends
    // at -0.7854 and 0.7854.
    const f32 half = m_oAngleSource.Get(subject, user) * 0.5f;
    out.m_fLower = -half;
    out.m_fUpper = half;
    out.m_v3Centre = m_oCentreSource.Get(subject, user);
    out.m_fRadius = m_oRadiusSource.Get(subject, user);
}

qCVec3 qCAngleMetaAspect::GetHandlePosition(const qSArcFrame& frame, u32 handle) const
{
    // Angle 0 lies along forward and positive angles turn towards the side axis. With radius 2 and
    // an opening of pi, handle 1 has a = pi/2 and sits at the centre plus twice the side axis.
    const f32 a = handle != 0 ? frame.m_fUpper : frame.m_fLower;
    return frame.m_v3Centre + frame.m_v3Side * (std::sin(a) * frame.m_fRadius) +
           frame.m_v3Forward * (std::cos(a) * frame.m_fRadius);
}

void qCAngleMetaAspect::Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) const
{
    qSArcFrame frame;
    // The draw state serves as the sources' user pointer, which is not const, hence the cast.
    GetArcFrame(subject, frame, const_cast<qSDraw3dState*>(&state));
    qSImArc arc;
    arc.m_fRadius = frame.m_fRadius;
    arc.m_fStartAngle = frame.m_fLower;
    arc.m_fEndAngle = frame.m_fUpper;
    arc.m_v3Centre = frame.m_v3Centre;
    // Sine goes with the side axis and cosine with forward, as in GetHandlePosition; swapping them
    // would move the arc off its handles.
    arc.m_v3SineAxis = frame.m_v3Side;
    arc.m_v3CosineAxis = frame.m_v3Forward;
    arc.m_fSpokeFactor = 1.0f;
    arc.m_uSegments = 16;
    arc.m_uClosed = 0;
    renderer.DrawArc(arc, state.m_oParams);
}

void qCAngleMetaAspect::GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) const
{
    qSArcFrame frame;
    GetArcFrame(subject, frame, user);
    const qCVec3 h = GetHandlePosition(frame, subject.GetIndex());
    const qCVec3 half(kAngleHandleHalfSize, kAngleHandleHalfSize, kAngleHandleHalfSize);
    out.m_b3Box.m_v3Min = h - half;
    out.m_b3Box.m_v3Max = h + half;
}

void qCAngleMetaAspect::Move(const qCSubject& subject, const qCVec3& delta, void* user) const
{
    qSArcFrame frame;
    GetArcFrame(subject, frame, user);
    // Vector from the centre to where the dragged handle would land, measured on the frame before
    // the change.
    const qCVec3 v = GetHandlePosition(frame, subject.GetIndex()) + delta - frame.m_v3Centre;
    // The arc is symmetric about forward, so the yaw to one end is half the opening: a yaw of 0.5
    // sets an angle of 1.0, and the opposite handle moves as well.
    SetAngle(subject.GetValueObject(), 2.0f * ComputeYawDelta(v, frame.m_v3Forward));
}
