/*
 * Makes one float field editable as a circle in the 3D view. SetOwner attaches three adapters,
 * which only forward drawing, picking and dragging to the aspect that owns them. Those paths read
 * the radius through GetRadius and the centre through m_oCentreSource on each call, so nothing is
 * cached between them. A drag ends in SetRadius, which writes the field that the next draw or pick
 * reads.
 */
#include "meta/RadiusMetaAspect.h"

#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/ShapeTests.h"
#include "meta/Access.h"
#include "meta/ClassRegistration.h"
#include "meta/MetaField.h"

#include <algorithm>

namespace
{
constexpr f32 kRadiusHandleHalfSize = 0.1f;
constexpr f32 kRingTolerance = 0.1f;

class _qCRadiusMetaAspectDraw3dAdapter : public qITMetaAdapterImpl<qIDraw3dAccess, qIDraw3dAccess>
{
public:
    void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) override
    {
        GetAdapterAspect<qCRadiusMetaAspect>(this)->Draw(subject, renderer, state);
    }
};

class _qCRadiusMetaAspectPick3dAdapter : public qITMetaAdapterImpl<qIPick3dAccess, qIPick3dAccess>
{
public:
    qEPickResult PickSegment(const qCSubject& subject, void*, const qCVec3& from, const qCVec3& to,
                             f32* t) override
    {
        return GetAdapterAspect<qCRadiusMetaAspect>(this)->PickRing(subject, from, to, t) ? qEPickResult_Hit
                                                                                          : qEPickResult_Missed;
    }
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) override
    {
        GetAdapterAspect<qCRadiusMetaAspect>(this)->GetPickBounds(subject, out, user);
    }
};

class _qCRadiusMetaAspectMove3dAdapter : public qIMove3dAdapterImpl
{
public:
    qSTransformAxes& GetAllowedAxes(qSTransformAxes& out) override
    {
        // Only the third flag is set, because the handle is offset from the centre along z.
        out = qSTransformAxes{false, false, true};
        return out;
    }
    void Move(const qCSubject& subject, const qCVec3& delta, void* user) override
    {
        GetAdapterAspect<qCRadiusMetaAspect>(this)->Move(subject, delta, user);
    }
};

const qIAdditionnalMetaAspect::qSAdapterMaker kRadiusAdapters[] = {
    {&MakeAspectAdapter<_qCRadiusMetaAspectDraw3dAdapter>, "RadiusDraw3d"},
    {&MakeAspectAdapter<_qCRadiusMetaAspectPick3dAdapter>, "RadiusPick3d"},
    {&MakeAspectAdapter<_qCRadiusMetaAspectMove3dAdapter>, "RadiusMove3d"},
};
} // namespace

void qCRadiusMetaAspect::SetOwner(qIMetaClass* owner)
{
    // The count must stay equal to the number of entries in kRadiusAdapters.
    SetOwnerAndAttach(owner, kRadiusAdapters, 3);
}

bool qCRadiusMetaAspect::HandlesMember(const qIMetaMember* member) const
{
    // The null test matters while m_pRadiusField is unset: a null member would otherwise compare
    // equal to it and be claimed.
    return (member && member == m_pRadiusField) || qIAdditionnalMetaAspect::HandlesMember(member);
}

f32 qCRadiusMetaAspect::GetRadius(void* object) const
{
    qCVariant value;
    // The type is checked before the cast below, so a field of another type reads as 0 instead of
    // having its bytes taken for a float.
    if (!object || !m_pRadiusField || !m_pRadiusField->GetValue(object, value, kMetaWholeValue, 0) ||
        !value.GetValue() || value.GetType() != qSTMetaTypeOf<f32>::Get())
        return 0.0f;
    return *static_cast<const f32*>(value.GetValue());
}

void qCRadiusMetaAspect::SetRadius(void* object, f32 radius) const
{
    if (!object || !m_pRadiusField)
        return;
    qCVariant borrowed;
    // borrowed is given the address of the parameter, which lives only until this method returns,
    // so the write has to finish here.
    borrowed.SetReference(&radius, qSTMetaTypeOf<f32>::Get(), false);
    m_pRadiusField->SetValueConstrained(object, borrowed, kMetaWholeValue, 0);
}

qCVec3 qCRadiusMetaAspect::GetHandlePosition(const qCSubject& subject, void* user) const
{
    return m_oCentreSource.Get(subject, user) + qCVec3(0.0f, 0.0f, GetRadius(subject.GetValueObject()));
}

void qCRadiusMetaAspect::Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) const
{
    const qCVec3 c = m_oCentreSource.Get(subject, const_cast<qSDraw3dState*>(&state));
    const f32 r = GetRadius(subject.GetValueObject());
    const qCVec3 h = c + qCVec3(0.0f, 0.0f, r);
    const qSImDrawParams params(qSImDrawParams::GetDefault(),
                                *GetHandleColor(subject, state, const_cast<qSDraw3dState*>(&state)));
    renderer.DrawCircle(c, r, qCVec3(0.0f, 1.0f, 0.0f), params);
    // The arrow heads take a quarter of the radius, capped at 0.3: radius 0.8 gives 0.2, while
    // radius 2 would give 0.5 and gets 0.3.
    const f32 head = std::min(r * 0.25f, 0.3f);
    renderer.DrawArrow(c, h, head, params);
    renderer.DrawArrow(h, c, head, params);
}

bool qCRadiusMetaAspect::PickRing(const qCSubject& subject, const qCVec3& from, const qCVec3& to, f32* t) const
{
    f32 fraction = 0.0f;
    const bool hit = SegmentCrossesRing(from, to, m_oCentreSource.Get(subject, nullptr),
                                        GetRadius(subject.GetValueObject()), kRingTolerance, &fraction);
    // t is optional and keeps its old value on a miss.
    if (hit && t)
        *t = fraction;
    return hit;
}

void qCRadiusMetaAspect::GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) const
{
    const qCVec3 h = GetHandlePosition(subject, user);
    const qCVec3 half(kRadiusHandleHalfSize, kRadiusHandleHalfSize, kRadiusHandleHalfSize);
    // Only m_b3Box is written. With the centre at (1, 2, 0) and radius 3 it spans (0.9, 1.9, 2.9)
    // to (1.1, 2.1, 3.1).
    out.m_b3Box.m_v3Min = h - half;
    out.m_b3Box.m_v3Max = h + half;
}

void qCRadiusMetaAspect::Move(const qCSubject& subject, const qCVec3& delta, void* user) const
{
    const qCVec3 dragged = GetHandlePosition(subject, user) + delta;
    const qCVec3 centre = m_oCentreSource.Get(subject, user);
    // A distance has no sign, so dragging through the centre grows the circle again: radius 2
    // moved by -5 in z puts the handle at -3 and stores 3.
    SetRadius(subject.GetValueObject(), (dragged - centre).GetNorm());
}
