/*
 * Edits, measures and resamples polylines, with an optional thickness per point. The length is
 * cached: removing a point recomputes it, while adding or inserting leaves it stale until
 * UpdateLength runs. Looking up a point by distance measures the segments afresh, but looking up a
 * direction by fraction scales the cached length, so that one needs it current. The thick line
 * repeats each edit of the points on its thickness list at the same index, which keeps the two
 * lists parallel.
 */
#include "maths/Line.h"

#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "maths/Spline.h"

// Copy construction takes the flags along, unlike CopyFrom, which leaves the target's own flags
// alone.
qCLine3d::qCLine3d(const qCLine3d& other)
    : m_v3Points(other.m_v3Points), m_bVisible(other.m_bVisible), m_bClosed(other.m_bClosed),
      m_bOption(other.m_bOption), m_fLength(other.m_fLength)
{
}

void qCLine3d::CopyFrom(const qCLine3d& other)
{
    if (this == &other)
        return;
    m_v3Points = other.m_v3Points;
    m_fLength = other.m_fLength;
}

void qCLine3d::Clear()
{
    m_v3Points.Clear();
    m_fLength = 0.0f;
}

qCVec3* qCLine3d::AddPoint(const qCVec3& p)
{
    // The returned pointer refers to the vector's storage, so use it before the next insertion,
    // which may move the points.
    return m_v3Points.Append(p);
}

qCVec3* qCLine3d::InsertPoint(u32 index, const qCVec3& p)
{
    const u32 count = m_v3Points.GetCount();
    const qCVec3 copy = p; // p may live in the storage that the insertion moves
    qCVec3* at = m_v3Points.InsertAt(index > count ? count : index);
    *at = copy;
    return at;
}

void qCLine3d::RemovePoint(u32 index)
{
    if (index < m_v3Points.GetCount())
        m_v3Points.RemoveAt(index);
    UpdateLength();
}

void qCLine3d::GetBounds(qCBox3* out) const
{
    if (m_v3Points.IsEmpty())
    {
        out->Set(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    out->SetFromPoints(m_v3Points.GetData(), m_v3Points.GetCount());
}

void qCLine3d::UpdateLength()
{
    m_fLength = 0.0f;
    const u32 n = m_v3Points.GetCount();
    const qCVec3* p = m_v3Points.GetData();
    // Writing i + 1 < n rather than i < n - 1 keeps an empty line from wrapping the unsigned
    // count. The edge from the last point back to the first is not counted, even when m_bClosed is
    // set.
    for (u32 i = 0; i + 1 < n; ++i)
        m_fLength += (p[i + 1] - p[i]).GetNorm();
}

void qCLine3d::GetPointAtDistance(qCVec3* out, f32 distance) const
{
    const u32 n = m_v3Points.GetCount();
    if (n == 0)
    {
        *out = qCVec3(0.0f, 0.0f, 0.0f);
        return;
    }
    const qCVec3* p = m_v3Points.GetData();
    if (distance <= 0.0f)
    {
        *out = p[0];
        return;
    }
    // A zero-length segment never qualifies: the sum it leaves was already short of the distance.
    f32 sum = 0.0f;
    for (u32 i = 0; i + 1 < n; ++i)
    {
        const f32 length = (p[i + 1] - p[i]).GetNorm();
        sum += length;
        if (sum >= distance)
        {
            // c is the weight of the segment's start point. With segments of length 4 and 6 and a
            // distance of 7, the sum reaches 10 in the second, c = 3 / 6 = 0.5, and the result is
            // its midpoint.
            const f32 c = (sum - distance) / length;
            *out = p[i] * c + p[i + 1] * (1.0f - c);
            return;
        }
    }
    *out = p[n - 1];
}

void qCLine3d::Translate(const qCVec3& offset)
{
    // Moving all points alike changes no segment length, so the cached length stays valid.
    for (qCVec3& p : m_v3Points)
        p += offset;
}

void qCLine3d::Rotate(const qCVec3& centre, const qCQuaternion& rotation)
{
    qCMatrix4 m;
    m.SetRotationFromQuaternion(rotation);
    // Only the offset from the centre is rotated, so a point at the centre stays where it is.
    for (qCVec3& p : m_v3Points)
        p = centre + m.TransformDirection(p - centre);
}

void qCLine3d::ResampleCatmullRom(const qCVec3& startGhost, const qCVec3& endGhost, u32 samplesPerSegment,
                                  qCTVector<qCVec3>* out) const
{
    // out is emptied before the points are read, so it must not be this line's own m_v3Points.
    out->Clear();
    const u32 n = m_v3Points.GetCount();
    if (n == 0)
        return;
    const qCVec3* p = m_v3Points.GetData();
    if (n == 1)
    {
        out->Append(p[0]);
        return;
    }
    // Sample writes at least one point whatever the count.
    const u32 per = samplesPerSegment ? samplesPerSegment : 1;
    qSCubicSegment segment;
    if (m_bClosed)
    {
        out->Reserve(n * per);
        for (u32 i = 0; i < n; ++i)
        {
            // The curve spans the two middle points, so output starts at point 1, not point 0.
            // With four points the last pass takes 3, 0, 1, 2 and closes the loop from point 0 to
            // point 1.
            segment.SetCatmullRom(p[i], p[(i + 1) % n], p[(i + 2) % n], p[(i + 3) % n]);
            segment.Sample(out->InsertRangeAt(out->GetCount(), per), per);
        }
        return;
    }
    // Each segment contributes per samples and the last point is added once: 4 points at 5 samples
    // need 3 * 5 + 1 = 16.
    out->Reserve((n - 1) * per + 1);
    for (u32 i = 0; i + 1 < n; ++i)
    {
        // The first and last segments lack an outer neighbour, and the ghosts stand in for it.
        // With two points, both are used in the same pass.
        const qCVec3& a = i == 0 ? startGhost : p[i - 1];
        const qCVec3& d = i + 2 < n ? p[i + 2] : endGhost;
        segment.SetCatmullRom(a, p[i], p[i + 1], d);
        segment.Sample(out->InsertRangeAt(out->GetCount(), per), per);
    }
    out->Append(p[n - 1]);
}

void qCLine3d::ResampleSmooth(u32 samplesPerSegment, qCTVector<qCVec3>* out) const
{
    const u32 n = m_v3Points.GetCount();
    // The code below reads p[n - 2], so shorter lines are copied unchanged.
    if (n < 2)
    {
        *out = m_v3Points;
        return;
    }
    const qCVec3* p = m_v3Points.GetData();
    qCVec3 d = p[n - 1] - p[n - 2];
    qCVec3 startGhost, endGhost;
    if (d.Normalize())
    {
        startGhost = p[0] + (p[0] - p[1]) * 0.005f;
        endGhost = p[n - 1] + d * 0.005f;
    }
    else
    {
        // The last two points coincide and give no direction, so the ghosts are set off along the
        // x axis instead.
        startGhost = p[0] - qCVec3(1.0f, 0.0f, 0.0f) * 0.005f;
        endGhost = p[n - 1] + qCVec3(1.0f, 0.0f, 0.0f) * 0.005f;
    }
    ResampleCatmullRom(startGhost, endGhost, samplesPerSegment, out);
}

qCVec3 qCLine3d::GetDirectionAtFraction(f32 fraction) const
{
    const f32 d = fraction * m_fLength;
    qCVec3 direction(0.0f, 0.0f, 0.0f);
    const u32 n = m_v3Points.GetCount();
    if (d >= 0.0f)
    {
        const qCVec3* p = m_v3Points.GetData();
        f32 sum = 0.0f;
        for (u32 i = 0; i + 1 < n; ++i)
        {
            direction = p[i + 1] - p[i];
            sum += direction.GetNorm();
            // The strict comparison sends a shared vertex to the following segment: with two
            // segments of length 5, fraction 0.5 gives d = 5, which is not below 5, so the second
            // is taken.
            if (d < sum)
                break;
        }
    }
    if (!direction.Normalize())
        direction = qCVec3(0.0f, 0.0f, 1.0f);
    return direction;
}

void qCThickLine3d::CopyFrom(const qCLine3d& other)
{
    if (this == &other)
        return;
    qCLine3d::CopyFrom(other);
    // Only an exact type match makes the cast below valid here; any other type id gets default
    // thicknesses.
    if (other.GetTypeId() == kTypeId)
    {
        m_vfThickness = static_cast<const qCThickLine3d&>(other).m_vfThickness;
        return;
    }
    // A plain line has no thicknesses: give every point the default one so both stay in step.
    m_vfThickness.Clear();
    for (u32 i = 0; i < m_v3Points.GetCount(); ++i)
        m_vfThickness.Append(1.0f);
}

void qCThickLine3d::Clear()
{
    qCLine3d::Clear();
    m_vfThickness.Clear();
}

qCVec3* qCThickLine3d::AddPoint(const qCVec3& p)
{
    // New points start with thickness 1; callers wanting another value change m_vfThickness at the
    // same index.
    m_vfThickness.Append(1.0f);
    return qCLine3d::AddPoint(p);
}

qCVec3* qCThickLine3d::InsertPoint(u32 index, const qCVec3& p)
{
    const u32 count = m_vfThickness.GetCount();
    *m_vfThickness.InsertAt(index > count ? count : index) = 1.0f;
    return qCLine3d::InsertPoint(index, p);
}

void qCThickLine3d::RemovePoint(u32 index)
{
    qCLine3d::RemovePoint(index);
    if (index < m_vfThickness.GetCount())
        m_vfThickness.RemoveAt(index);
}

void qCThickLine3d::GetBounds(qCBox3* out) const
{
    const u32 n = m_v3Points.GetCount();
    if (n == 0)
    {
        out->Set(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const qCVec3* p = m_v3Points.GetData();
    const f32* t = m_vfThickness.GetData();
    const u32 thicknesses = m_vfThickness.GetCount();
    qCVec3 mn = p[0], mx = p[0];
    for (u32 i = 0; i < n; ++i)
    {
        // The thickness acts as a radius on every axis. Points (0, 0, 0) with 1 and (5, 0, 0) with
        // 2 give a box from (-1, -2, -2) to (7, 2, 2). A point without a thickness entry counts as
        // a bare point.
        const f32 r = i < thicknesses ? t[i] : 0.0f;
        const qCVec3 lo = p[i] - qCVec3(r, r, r);
        const qCVec3 hi = p[i] + qCVec3(r, r, r);
        mn.Set(lo.m_fX < mn.m_fX ? lo.m_fX : mn.m_fX, lo.m_fY < mn.m_fY ? lo.m_fY : mn.m_fY,
               lo.m_fZ < mn.m_fZ ? lo.m_fZ : mn.m_fZ);
        mx.Set(hi.m_fX > mx.m_fX ? hi.m_fX : mx.m_fX, hi.m_fY > mx.m_fY ? hi.m_fY : mx.m_fY,
               hi.m_fZ > mx.m_fZ ? hi.m_fZ : mx.m_fZ);
    }
    out->Set(mn, mx);
}

f32 qCThickLine3d::GetThickness(u32 segment, f32 fraction) const
{
    // Widened to 64 bits so that the largest segment index cannot wrap to 0 when 1 is added and
    // slip past the check.
    if (u64(segment) + 1 >= m_vfThickness.GetCount())
        return 0.0f;
    const f32* t = m_vfThickness.GetData();
    return (1.0f - fraction) * t[segment] + fraction * t[segment + 1];
}
