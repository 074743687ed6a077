#include "meta/maths/LineAccess.h"

#include "maths/Line.h"
#include "maths/VectorOps.h"
#include "meta/maths/MathsReflection.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr f32 kPickMargin = 0.5f;

void SetInverted(qCBox3& box)
{
    box.m_v3Min = qCVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    box.m_v3Max = qCVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

bool IsPickable(const qCLine3d& line)
{
    return line.m_bVisible && line.m_bOption;
}

// p rotated about c by the unit quaternion (s n, cos(a / 2)), s = sin(a / 2).
void RotatePoint(qCVec3& p, const qCVec3& c, const qCVec3& n, f32 angle)
{
    const f32 s = std::sin(angle * 0.5f);
    const f32 w = std::cos(angle * 0.5f);
    const qCVec3 q = n * s;
    const qCVec3 v = p - c;
    const qCVec3 qv = q.Cross(v);
    p = c + v + qv * (2.0f * w) + q.Cross(qv) * 2.0f;
}

void ScalePoint(qCVec3& p, const qCVec3& k, const qCVec3& c)
{
    const qCVec3 d = p - c;
    p = c + qCVec3(d.GetX() * k.GetX(), d.GetY() * k.GetY(), d.GetZ() * k.GetZ());
}

// The two ends of segment i (one index twice on a one-point line); false past the count.
bool SegmentEnds(const qCLine3d& line, u32 i, u32& a, u32& b)
{
    const u32 count = line.GetPointCount();
    if (i >= count)
        return false;
    a = i;
    b = (i + 1) % count;
    return true;
}

template <class F>
void ForSegmentEnds(const qCSubject& subject, F&& f)
{
    qCLine3d* line = GetSubjectLine(subject);
    u32 a = 0, b = 0;
    if (!line || !SegmentEnds(*line, subject.GetIndex(), a, b))
        return;
    f(line->m_v3Points[a]);
    if (b != a)
        f(line->m_v3Points[b]);
}

template <class F>
void ForPoint(const qCSubject& subject, F&& f)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (line && subject.GetIndex() < line->GetPointCount())
        f(line->m_v3Points[subject.GetIndex()]);
}

const qCSubject& Designate(const qCSubject& subject, qCSubject& out, u32 index)
{
    out = subject;
    out.SetIndex(index);
    return out;
}
} // namespace

qCLine3d* GetSubjectLine(const qCSubject& subject)
{
    const qIMetaType* type = subject.GetValueType();
    void* value = subject.GetValueObject();
    if (!type || !value || !type->IsKindOf(GetMetaType<qCLine3d>()))
        return nullptr;
    return static_cast<qCLine3d*>(value);
}

u32 GetPointCount(const qCSubject& subject)
{
    const qCLine3d* line = GetSubjectLine(subject);
    return line ? line->GetPointCount() : 0;
}

u32 GetSegmentCount(const qCSubject& subject)
{
    const qCLine3d* line = GetSubjectLine(subject);
    if (!line)
        return 0;
    const u32 count = line->GetPointCount();
    return (count < 2 ? 1 : count) - (line->m_bClosed ? 0 : 1);
}

bool GetPointValue(const qCSubject& subject, qCVec3& out)
{
    const qCLine3d* line = GetSubjectLine(subject);
    if (!line || subject.GetIndex() >= line->GetPointCount())
        return false;
    out = line->m_v3Points[subject.GetIndex()];
    return true;
}

bool SetPointValue(const qCSubject& subject, const qCVec3& value)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (!line || subject.GetIndex() >= line->GetPointCount())
        return false;
    line->m_v3Points[subject.GetIndex()] = value;
    return true;
}

// --- Points ------------------------------------------------------------------------------------

void qCLine3dPointAccess::GetPickBox(const qCSubject& subject, qCBox3& out)
{
    const qCLine3d* line = GetSubjectLine(subject);
    const u32 i = subject.GetIndex();
    if (!line || !IsPickable(*line) || i >= line->GetPointCount())
    {
        SetInverted(out);
        return;
    }
    const qCVec3 margin(kPickMargin, kPickMargin, kPickMargin);
    out.m_v3Min = line->m_v3Points[i] - margin;
    out.m_v3Max = line->m_v3Points[i] + margin;
}

void qCLine3dPointAccess::Move(const qCSubject& subject, const qCVec3& delta)
{
    ForPoint(subject, [&](qCVec3& p) { p += delta; });
}

void qCLine3dPointAccess::Rotate(const qCSubject& subject, const qCVec3& centre, const qCVec3& axis, f32 angle)
{
    ForPoint(subject, [&](qCVec3& p) { RotatePoint(p, centre, axis, angle); });
}

void qCLine3dPointAccess::Scale(const qCSubject& subject, const qCVec3& scale, const qCVec3& centre)
{
    ForPoint(subject, [&](qCVec3& p) { ScalePoint(p, scale, centre); });
}

const qCSubject& qCLine3dPointAccess::Duplicate(const qCSubject& subject, qCSubject& out)
{
    qCLine3d* line = GetSubjectLine(subject);
    const u32 i = subject.GetIndex();
    if (!line || i >= line->GetPointCount())
        return Designate(subject, out, i);
    const qCVec3 copy = line->m_v3Points[i];
    if (i + 1 == line->GetPointCount())
    {
        line->AddPoint(copy);
        return Designate(subject, out, i + 1);
    }
    line->InsertPoint(i, copy);
    return Designate(subject, out, i);
}

bool qCLine3dPointAccess::Delete(const qCSubject& subject)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (!line || line->GetPointCount() <= 2 || subject.GetIndex() >= line->GetPointCount())
        return false; // a line keeps at least two points
    line->RemovePoint(subject.GetIndex());
    return true;
}

// --- Segments ----------------------------------------------------------------------------------

void qCLine3dSegmentAccess::Move(const qCSubject& subject, const qCVec3& delta)
{
    ForSegmentEnds(subject, [&](qCVec3& p) { p += delta; });
}

void qCLine3dSegmentAccess::Rotate(const qCSubject& subject, const qCVec3& centre, const qCVec3& axis, f32 angle)
{
    ForSegmentEnds(subject, [&](qCVec3& p) { RotatePoint(p, centre, axis, angle); });
}

void qCLine3dSegmentAccess::Scale(const qCSubject& subject, const qCVec3& scale, const qCVec3& centre)
{
    ForSegmentEnds(subject, [&](qCVec3& p) { ScalePoint(p, scale, centre); });
}

const qCQuaternion& qCLine3dSegmentAccess::GetRotation(const qCSubject& subject, qCQuaternion& out)
{
    out.SetIdentity();
    const qCLine3d* line = GetSubjectLine(subject);
    u32 a = 0, b = 0;
    if (!line || !SegmentEnds(*line, subject.GetIndex(), a, b))
        return out;
    qCVec3 d = line->m_v3Points[b] - line->m_v3Points[a];
    if (!(d.GetSquaredNorm() > kVec3NormalizeLimit))
        return out;
    d.Normalize();
    qCVec3 rows[3] = {qCVec3(1, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 1)};
    if (!qCVec3::IsParallel(d, qCVec3(0, 1, 0)))
    {
        ComputeRightUpAxes(d, qCVec3(0, 1, 0), rows[0], rows[1]);
        rows[2] = d;
    }
    out.SetFromRotationRows(rows[0], rows[1], rows[2]);
    return out;
}

bool qCLine3dSegmentAccess::IsValidSegment(const qCSubject& subject)
{
    const qCLine3d* line = GetSubjectLine(subject);
    if (!line || line->GetPointCount() == 0)
        return false;
    const u32 i = subject.GetIndex();
    const u32 last = line->GetPointCount() - 1;
    return i < last || (i == last && line->m_bClosed);
}

const qCSubject& qCLine3dSegmentAccess::Duplicate(const qCSubject& subject, qCSubject& out)
{
    qCLine3d* line = GetSubjectLine(subject);
    const u32 i = subject.GetIndex();
    if (!line || i >= line->GetPointCount())
        return Designate(subject, out, i);
    const u32 count = line->GetPointCount();
    if (i + 1 < count)
    {
        const qCVec3 start = line->m_v3Points[i];
        const qCVec3 end = line->m_v3Points[i + 1];
        line->InsertPoint(i + 1, end);
        line->InsertPoint(i + 1, start);
    }
    else
    {
        const qCVec3 last = line->m_v3Points[i];
        const qCVec3 first = line->m_v3Points[0];
        line->InsertPoint(i + 1, last);
        line->InsertPoint(i + 2, first);
    }
    return Designate(subject, out, i + 1);
}

bool qCLine3dSegmentAccess::Delete(const qCSubject& subject)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (!line)
        return false;
    const u32 count = line->GetPointCount();
    const u32 i = subject.GetIndex();
    if (line->m_bClosed)
    {
        if (count < 4 || i >= count)
            return false;
        line->RemovePoint(i);
        line->RemovePoint(i == count - 1 ? 0 : i);
        return true;
    }
    if (count < 3 || i >= count - 1)
        return false;
    if (i == 0)
        line->RemovePoint(0);
    else if (i == count - 2)
        line->RemovePoint(count - 1);
    else
    {
        line->RemovePoint(i);
        line->RemovePoint(i);
    }
    return true;
}

// --- Whole line --------------------------------------------------------------------------------

void qCLine3dAccess::GetPickBox(const qCSubject& subject, qCBox3& out)
{
    const qCLine3d* line = GetSubjectLine(subject);
    if (!line || !IsPickable(*line))
    {
        SetInverted(out);
        return;
    }
    line->GetBoundingBox(&out);
    const qCVec3 margin(kPickMargin, kPickMargin, kPickMargin);
    out.m_v3Min -= margin;
    out.m_v3Max += margin;
}

void qCLine3dAccess::Move(const qCSubject& subject, const qCVec3& delta)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (line)
        for (qCVec3& p : line->m_v3Points)
            p += delta;
}
