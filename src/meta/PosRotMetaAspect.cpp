/*
 * Lets 3D tools pick, move and turn a value through three small adapters that forward to the
 * aspect owning them. The aspect stores no position or rotation itself: each call reads the
 * subject through the source links, and Move and Rotate write back through the sinks. Position and
 * rotation are local to a reference frame, which picking and GetWorldRotation combine with the
 * local values. The setup functions bind the local links and leave the reference links alone.
 */
#include "meta/PosRotMetaAspect.h"

#include "maths/Matrix.h"
#include "maths/OBox.h"
#include "maths/ShapeTests.h"
#include "meta/Access.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
qCMatrix4 FrameMatrix(const qCQuaternion& rotation, const qCVec3& position)
{
    qCMatrix4 m;
    m.SetRotationFromQuaternion(rotation);
    m.SetTranslation(position);
    return m;
}

class _qCPosRotMetaAspectPick3dAdapter : public qITMetaAdapterImpl<qIPick3dAccess, qIPick3dAccess>
{
public:
    qEPickResult PickSegment(const qCSubject& subject, void*, const qCVec3& from, const qCVec3& to,
                             f32* t) override
    {
        qCOBox3 bounds{qCMatrix4(), qCBox3{qCVec3(), qCVec3()}};
        if (!GetAdapterAspect<qCPosRotMetaAspect>(this)->ComputePickBounds(subject, bounds, nullptr))
            return qEPickResult_Missed;
        // Both ends go into the box's own frame, where the box is axis-aligned. A fraction along
        // the segment is the same there as in world space.
        const qCVec3 a = bounds.m_m4Transform.WorldToLocalScaled(from);
        const qCVec3 b = bounds.m_m4Transform.WorldToLocalScaled(to);
        return SegmentIntersectsBox(a, b, bounds.m_b3Box.m_v3Min, bounds.m_b3Box.m_v3Max, t) ? qEPickResult_Hit
                                                                                               : qEPickResult_Missed;
    }
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) override
    {
        // The result is dropped: when an extent is not positive, out keeps what the caller put in
        // it.
        GetAdapterAspect<qCPosRotMetaAspect>(this)->ComputePickBounds(subject, out, user);
    }
};

class _qCPosRotMetaAspectMove3dAdapter : public qIMove3dAdapterImpl
{
public:
    void Move(const qCSubject& subject, const qCVec3& delta, void* user) override
    {
        GetAdapterAspect<qCPosRotMetaAspect>(this)->Move(subject, delta, user);
    }
};

class _qCPosRotMetaAspectRotate3dAdapter : public qIRotate3dAdapterImpl
{
public:
    // The unnamed vector is ignored and only the rotation is written, so the value turns in place.
    void Rotate(const qCSubject& subject, const qCVec3&, const qCVec3& axis, f32 angle) override
    {
        GetAdapterAspect<qCPosRotMetaAspect>(this)->Rotate(subject, axis, angle);
    }
    const qCQuaternion& GetRotation(const qCSubject& subject, qCQuaternion& out) override
    {
        // The returned reference is to the caller's out, so it lives only as long as that does.
        out = GetAdapterAspect<qCPosRotMetaAspect>(this)->GetWorldRotation(subject);
        return out;
    }
};

const qIAdditionnalMetaAspect::qSAdapterMaker kPosRotAdapters[] = {
    {&MakeAspectAdapter<_qCPosRotMetaAspectPick3dAdapter>, "PosRotPick3d"},
    {&MakeAspectAdapter<_qCPosRotMetaAspectMove3dAdapter>, "PosRotMove3d"},
    {&MakeAspectAdapter<_qCPosRotMetaAspectRotate3dAdapter>, "PosRotRotate3d"},
};
} // namespace

qCPosRotMetaAspect::qCPosRotMetaAspect()
{
    SetName("PosRot"_qs);
}

void qCPosRotMetaAspect::SetOwner(qIMetaClass* owner)
{
    // The count must match the length of kPosRotAdapters; a new adapter needs both changed.
    SetOwnerAndAttach(owner, kPosRotAdapters, 3);
}

bool qCPosRotMetaAspect::HandlesMember(const qIMetaMember* member) const
{
    // A link without a field can hold null, which a null member would otherwise match in the loop
    // below.
    if (!member)
        return false;
    const qIMetaMember* own[] = {m_oPositionSink.m_pField, m_oRotationSink.m_pField, m_oPositionSource.m_pField,
                                 m_oRotationSource.m_pField, m_oExtentsSource.m_pField};
    for (const qIMetaMember* field : own)
        if (field == member)
            return true;
    return qIAdditionnalMetaAspect::HandlesMember(member);
}

void qCPosRotMetaAspect::SetupPosRot(const qIMetaField* position, const qIMetaField* rotation,
                                     const qIMetaField* extents)
{
    m_oPositionSink = qSValueSink<qCVec3>(position);
    m_oPositionSource = qSValueSource<qCVec3>(position);
    m_oRotationSink = qSValueSink<qCQuaternion>(rotation);
    m_oRotationSource = qSValueSource<qCQuaternion>(rotation);
    m_oExtentsSource = qSValueSource<qCVec3>(extents);
}

void qCPosRotMetaAspect::SetupPosRotExtents(const qIMetaField* position, const qIMetaField* rotation,
                                            const qCVec3& extents)
{
    SetupPosRot(position, rotation, nullptr);
    // Has to follow SetupPosRot, which rebinds the extents link and would replace this constant.
    m_oExtentsSource = qSValueSource<qCVec3>(extents);
}

void qCPosRotMetaAspect::SetupPosition(const qCTStringRef<qChar>& label, const qIMetaField* position)
{
    SetLabel(label);
    m_oPositionSink = qSValueSink<qCVec3>(position);
    m_oPositionSource = qSValueSource<qCVec3>(position);
    m_oExtentsSource = qSValueSource<qCVec3>(qCVec3(1.0f, 1.0f, 1.0f));
}

bool qCPosRotMetaAspect::ComputePickBounds(const qCSubject& subject, qCOBox3& out, void* user) const
{
    const qCVec3 e = m_oExtentsSource.Get(subject, user);
    // Written as a negated comparison so that NaN is refused along with zero and negative extents.
    // Extents are half sizes: (1, 2, 3) gives a box from (-1, -2, -3) to (1, 2, 3).
    if (!(e.m_fX > 0.0f) || !(e.m_fY > 0.0f) || !(e.m_fZ > 0.0f))
        return false;
    const qCMatrix4 reference = FrameMatrix(m_oReferenceRotationSource.Get(subject, user),
                                            m_oReferencePositionSource.Get(subject, user));
    const qCMatrix4 local = FrameMatrix(m_oRotationSource.Get(subject, user), m_oPositionSource.Get(subject, user));
    out.m_m4Transform.SetProduct(reference, local);
    out.m_b3Box.m_v3Min = qCVec3(-e.m_fX, -e.m_fY, -e.m_fZ);
    out.m_b3Box.m_v3Max = e;
    return true;
}

void qCPosRotMetaAspect::Move(const qCSubject& subject, const qCVec3& delta, void* user) const
{
    const qCQuaternion q = m_oReferenceRotationSource.Get(subject, user);
    const qCVec3 p = m_oPositionSource.Get(subject, user);
    // The world delta taken into the reference frame: rotated by the inverse of q.
    const qCVec3 u(-q.m_fX, -q.m_fY, -q.m_fZ);
    // Rotates a vector by a unit quaternion without building a matrix. With the reference turned
    // 90 degrees about Z, q is (0, 0, 0.707, 0.707); delta (1, 0, 0) gives t = (0, -0.707, 0), and
    // the sum (1, 0, 0) + (0, -1, 0) + (-1, 0, 0) is (0, -1, 0).
    const qCVec3 t = u.Cross(delta);
    const qCVec3 local = delta + t * (2.0f * q.m_fW) + u.Cross(t) * 2.0f;
    m_oPositionSink.Set(subject, p + local);
}

void qCPosRotMetaAspect::Rotate(const qCSubject& subject, const qCVec3& axis, f32 angle) const
{
    // The angle is in radians and the axis must have unit length, or r is not a unit quaternion. A
    // quarter turn about Z gives s = 0.707 and r = (0, 0, 0.707, 0.707).
    const f32 s = std::sin(angle * 0.5f);
    const qCQuaternion r(axis.m_fX * s, axis.m_fY * s, axis.m_fZ * s, std::cos(angle * 0.5f));
    const qCQuaternion q = m_oRotationSource.Get(subject, nullptr);
    // The quaternion product r * q: the new turn is applied after the current rotation. Swapping
    // the operands would turn about the value's own axes instead.
    const qCQuaternion result(r.m_fW * q.m_fX + r.m_fX * q.m_fW + r.m_fY * q.m_fZ - r.m_fZ * q.m_fY,
                              r.m_fW * q.m_fY - r.m_fX * q.m_fZ + r.m_fY * q.m_fW + r.m_fZ * q.m_fX,
                              r.m_fW * q.m_fZ + r.m_fX * q.m_fY - r.m_fY * q.m_fX + r.m_fZ * q.m_fW,
                              r.m_fW * q.m_fW - r.m_fX * q.m_fX - r.m_fY * q.m_fY - r.m_fZ * q.m_fZ);
    m_oRotationSink.Set(subject, result);
}

qCQuaternion qCPosRotMetaAspect::GetWorldRotation(const qCSubject& subject) const
{
    qCQuaternion out;
    // Reference first, then local, the same order as the matrices in ComputePickBounds.
    out.SetProduct(m_oReferenceRotationSource.Get(subject, nullptr), m_oRotationSource.Get(subject, nullptr));
    return out;
}

qCPosRotMetaAspect* AddPositionAspect(qCMetaClass* meta, const qCTStringRef<qChar>& label,
                                      const qIMetaField* position)
{
    if (!meta)
        return nullptr;
    auto* aspect = new qCPosRotMetaAspect();
    // Bound before attaching: the adapters are made as the aspect joins the class.
    aspect->SetupPosition(label, position);
    meta->AddAspect(aspect, NextMemberId(), qCTStringRef<qChar>());
    aspect->SetLabel(label);
    return aspect;
}
