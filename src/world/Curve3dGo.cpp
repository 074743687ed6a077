/*
 * Keeps two world-space lines for one object, an edited control line and a smooth curve sampled
 * from it, and answers points and directions along either by a fraction of its length. Moving or
 * turning the object applies the same change to both lines, so they stay in step without
 * resampling. Loading takes both lines from the stream; RebuildSampledLine derives the curve anew
 * from the control line and the sample count.
 */
#include "world/Curve3dGo.h"

#include "maths/DebugDrawFlags.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCCurve3dGo, qCPosRotGo, MetaClassOption_NoCopy, &qCCurve3dGo::_RegisterMembers)

namespace
{
qCVec3 PointAt(const qCLine3d& line, f32 fraction)
{
    qCVec3 point(0.0f, 0.0f, 0.0f);
    // The fraction is one of length, not of point count: 0.25 on a line of length 8 asks for
    // distance 2. The stored length must therefore match the points.
    line.GetPointAtDistance(&point, fraction * line.GetLength());
    return point;
}

bool AllFinite(const qCLine3d& line)
{
    for (const qCVec3& p : line.m_v3Points)
        if (!p.IsFinite())
            return false;
    return true;
}
} // namespace

void qCCurve3dGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Curve 3D"_qs);
}

qCCurve3dGo::qCCurve3dGo()
{
    m_oControlLine.AddPoint(qCVec3(1.0f, 0.0f, 0.0f));
    m_oControlLine.AddPoint(qCVec3(-1.0f, 0.0f, 0.0f));
    m_oControlLine.UpdateLength();
    // One control segment at 10 samples gives 1 x 10 + 1 = 11 sampled points.
    RebuildSampledLine();
}

qCCurve3dGo::~qCCurve3dGo()
{
    m_oRemovalListeners.Invoke(this);
}

bool qCCurve3dGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !m_oControlLine.Serialize(s))
        return false;
    // Read into a local, so a refused count never reaches the member.
    u32 perSegment = m_uPointsPerSegment;
    if (!s.SerializeUInt(perSegment, "m_uPointsPerSegment"))
        return false;
    if (!s.IsSaving() && perSegment > kMaxPointsPerSegment)
    {
        s.ReportError("Curve 3D '%s': %u points per segment (at most %u)", GetName().GetData(), perSegment,
                      kMaxPointsPerSegment);
        return false;
    }
    m_uPointsPerSegment = perSegment;
    if (!m_oCurve.Serialize(s))
        return false;
    if (!s.IsSaving() && (!AllFinite(m_oControlLine) || !AllFinite(m_oCurve)))
    {
        s.ReportError("Curve 3D '%s': a point is not a finite number", GetName().GetData());
        return false;
    }
    return true;
}

void qCCurve3dGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer || m_oCurve.GetPointCount() == 0)
        return;
    if (!params.m_abRequests[0] && !params.m_abRequests[1] && !qIDebugDrawFlags::IsOn(qDebugDrawFlagId::Lines3d))
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    draw.m_v3CullPosition = GetPosition();
    renderer->DrawLineStrip(qSImPointView{m_oCurve.GetPointCount(), m_oCurve.m_v3Points.GetData()}, draw);
}

void qCCurve3dGo::SetPosition(const qCVec3& position)
{
    // Taken before the base call, which replaces the position the offset is measured from.
    const qCVec3 offset = position - GetPosition();
    qCPosRotGo::SetPosition(position);
    m_oControlLine.Translate(offset);
    m_oCurve.Translate(offset);
}

void qCCurve3dGo::SetRotation(const qCQuaternion& rotation)
{
    qCQuaternion change;
    // The lines hold world points already turned by the old rotation, so they take only the
    // difference between old and new.
    change.SetConjugateProduct(rotation, GetRotation());
    qCPosRotGo::SetRotation(rotation);
    m_oControlLine.Rotate(GetPosition(), change);
    m_oCurve.Rotate(GetPosition(), change);
}

qCVec3 qCCurve3dGo::GetControlPoint(f32 fraction) const
{
    return PointAt(m_oControlLine, fraction);
}

qCVec3 qCCurve3dGo::GetControlDirection(f32 fraction) const
{
    return m_oControlLine.GetDirectionAtFraction(fraction);
}

qCVec3 qCCurve3dGo::GetPoint(f32 fraction) const
{
    return PointAt(m_oCurve, fraction);
}

qCVec3 qCCurve3dGo::GetDirection(f32 fraction) const
{
    return m_oCurve.GetDirectionAtFraction(fraction);
}

void qCCurve3dGo::RebuildSampledLine()
{
    m_oControlLine.ResampleSmooth(m_uPointsPerSegment, &m_oCurve.m_v3Points);
    // Resampling is handed the points alone; GetPoint scales its fraction by the length, which
    // would otherwise still be that of the old curve.
    m_oCurve.UpdateLength();
}
