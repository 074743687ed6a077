/*
 * Computes a path in three stages, the nearest polygon to each end, the polygon corridor between
 * them and the corner points through it, and lets cursors walk the resulting polyline. A request
 * needs a mesh from Attach before ComputePath can find anything, and a cursor needs a Reset after
 * each new path, because its length, distance and segment describe the points as they were. The
 * request keeps no walking state: a cursor passes its three values in, so several can walk one
 * path. Fixed arrays of 250 points bound the work.
 */
#include "game_framework/navigation/DetourRequest.h"

#include "kernel/text/Format.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Serves both as a length and, in DirectionTo, as a squared length, where it means about 0.0003 m.
constexpr f32 kTiny = 1e-7f;

// Indexed by the status value, as are the colours below, so both tables must keep the order of
// EType.
const char* const kStatusNames[qSDetourRequestStatus::Count] = {
    "NotAvailable", "Available", "PathNotFound", "PathFound", "PathFoundNearEndNode", "PathFoundCantReach"};
const qCColor kStatusColours[qSDetourRequestStatus::Count] = {
    {1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f}};
const qCColor kPathDetailColour(0.34f, 0.16f, 0.0f, 1.0f);

// Tests the one bit rather than the whole word, because a successful query can carry detail bits
// too, such as the partial result.
bool Succeeded(u32 status)
{
    return (status & qIDetourRequestMesh::kStatusSuccess) != 0;
}

// The unit vector from a to b, or +x when they nearly coincide.
qCVec3 DirectionTo(const qCVec3& a, const qCVec3& b)
{
    qCVec3 d = b - a;
    const f32 squared = d.GetSquaredNorm();
    if (squared < kTiny)
        return qCVec3(1.0f, 0.0f, 0.0f);
    return d * (1.0f / std::sqrt(squared));
}
} // namespace

const char* qSDetourRequestStatus::GetName(EType status)
{
    return kStatusNames[status < Count ? u32(status) : 0u];
}

const qCColor& qSDetourRequestStatus::GetColour(EType status)
{
    return kStatusColours[status < Count ? u32(status) : 0u];
}

qCDetourRequest::qCDetourRequest()
{
    for (qCVec3& p : m_aPoints)
        p = qCVec3(1.0f, 1.0f, 1.0f);
}

// The list node base starts fresh, so the copy is not linked where the source is, and m_bListed
// keeps its default of false although the mesh pointer is copied.
qCDetourRequest::qCDetourRequest(const qCDetourRequest& other)
    : qIPathFindingRequest(other), qCTNodeListNode<qCDetourRequest>(), m_pWorld(other.m_pWorld),
      m_pNavMesh(other.m_pNavMesh), m_uPointCount(other.m_uPointCount), m_bNavMeshChanged(other.m_bNavMeshChanged),
      m_eStatus(other.m_eStatus), m_aPolys(other.m_aPolys)
{
    std::memcpy(static_cast<void*>(m_aPoints), other.m_aPoints, sizeof(m_aPoints));
    std::memcpy(m_aPointFlags, other.m_aPointFlags, sizeof(m_aPointFlags));
}

qCDetourRequest::~qCDetourRequest()
{
    // The mesh pointer alone is not enough: a copy has one without being in the mesh's list.
    if (m_bListed && m_pNavMesh)
        m_pNavMesh->RemoveRequest(*this);
}

// Points and corridor of an earlier path stay; MoveTo goes through Detach and so starts without
// points. A null mesh also gives Available, with no list joined.
bool qCDetourRequest::Attach(qIDetourRequestMesh* mesh)
{
    // Must come before m_pNavMesh is overwritten, or the old mesh would keep an entry for this
    // request. It also prevents a second entry when the same mesh is attached again.
    if (m_bListed && m_pNavMesh)
        m_pNavMesh->RemoveRequest(*this);
    m_bListed = false;
    m_eStatus = qSDetourRequestStatus::Available;
    m_pNavMesh = mesh;
    if (mesh)
    {
        mesh->AddRequest(*this);
        m_bListed = true;
    }
    m_bNavMeshChanged = false;
    return true;
}

void qCDetourRequest::MoveTo(qIDetourRequestMesh* mesh)
{
    Detach();
    if (mesh)
        Attach(mesh);
}

void qCDetourRequest::Detach()
{
    if (m_eStatus == qSDetourRequestStatus::NotAvailable)
        return;
    if (m_bListed && m_pNavMesh)
        m_pNavMesh->RemoveRequest(*this);
    m_bListed = false;
    m_pNavMesh = nullptr;
    m_uPointCount = 0;
    m_bNavMeshChanged = false;
    m_eStatus = qSDetourRequestStatus::NotAvailable;
}

// Status, corridor and attachment stay as they are, so a status of PathFound can go with zero
// points afterwards.
void qCDetourRequest::ClearPath()
{
    m_uPointCount = 0;
    m_bNavMeshChanged = false;
}

qSDetourRequestStatus::EType qCDetourRequest::ComputePath(const qCVec3& start, const qCVec3& end,
                                                          const qCDetourRequestProfile& profile, bool resample)
{
    m_bNavMeshChanged = false;
    // Emptied and its buffer freed; the corridor found below gets one of its own length.
    m_aPolys.Shrink(0);
    // Set before the first query, so that each early return below reports a failure with no
    // points.
    m_eStatus = qSDetourRequestStatus::PathNotFound;
    m_uPointCount = 0;
    if (!m_pNavMesh)
        return m_eStatus;
    const qSDetourQueryFilter& filter = profile.m_oFilter;
    u32 startRef = 0, endRef = 0;
    // The library reports success with a reference of 0 when no polygon lies within the extents,
    // so both the status and the reference are checked.
    if (!Succeeded(m_pNavMesh->QueryNearestPoly(start, profile.m_v3ExtendMaxStartPoint, filter, startRef)) || !startRef)
        return m_eStatus;
    if (!Succeeded(m_pNavMesh->QueryNearestPoly(end, profile.m_v3ExtendMaxEndPoint, filter, endRef)) || !endRef)
        return m_eStatus;
    u32 corridor[kMaxPoints];
    i32 n = 0;
    const u32 found = m_pNavMesh->QueryPath(startRef, endRef, start, end, filter, corridor, n, i32(kMaxPoints));
    if (!Succeeded(found) || (found & qIDetourRequestMesh::kStatusInvalidParam) || n < 1)
        return m_eStatus;
    n = std::min(n, i32(kMaxPoints));
    // A partial result still counts as success; it is remembered here and decides the status once
    // the points are known.
    const bool partial = (found & qIDetourRequestMesh::kStatusPartialResult) != 0;
    // Stored before the corners are asked for, so the corridor remains even if the straight path
    // then fails and the status is PathNotFound.
    m_aPolys.Reserve(u32(n));
    for (i32 i = 0; i < n; ++i)
        m_aPolys.Append(corridor[i]);

    f32 straight[kMaxPoints * 3];
    u8 flags[kMaxPoints];
    i32 m = 0;
    if (!Succeeded(m_pNavMesh->QueryStraightPath(start, end, corridor, n, straight, flags, m, i32(kMaxPoints),
                                                 qIDetourRequestMesh::kStraightPathOptions)) ||
        m < 1)
        return m_eStatus;
    m = std::min(m, i32(kMaxPoints));
    m_aPoints[0] = qCVec3(straight[0], straight[1], straight[2]);
    u32 c = 1;
    for (i32 i = 1; i < m; ++i)
    {
        const qCVec3 p(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
        // Neighbours that coincide would make a segment without length or direction. Each point is
        // compared with the last one kept, so A, A, B becomes A, B, and a dropped point's flags go
        // with it.
        if (p.IsNear(m_aPoints[c - 1], kTiny))
            continue;
        m_aPoints[c] = p;
        m_aPointFlags[c] = flags[i];
        ++c;
    }
    // Start and end coincide. A second point is stored all the same, because a cursor needs one
    // segment, here of length near 0.
    if (c == 1)
    {
        m_aPoints[1] = qCVec3(straight[(m - 1) * 3], straight[(m - 1) * 3 + 1], straight[(m - 1) * 3 + 2]);
        c = 2;
    }
    m_uPointCount = c;
    const qCVec3& last = m_aPoints[c - 1];
    // Partial is tested first, since such a path ends short of the goal whatever its last point.
    // The comparison after it is exact: an end the mesh moved even slightly counts as near the
    // end. Resampling keeps the last point, so the status stays true.
    if (partial)
        m_eStatus = qSDetourRequestStatus::PathFoundCantReach;
    else if (last[0] == end[0] && last[1] == end[1] && last[2] == end[2])
        m_eStatus = qSDetourRequestStatus::PathFound;
    else
        m_eStatus = qSDetourRequestStatus::PathFoundNearEndNode;
    if (resample)
        Resample();
    return m_eStatus;
}

// Replaces the corners between first and last by samples every 2 m along the path, each projected
// onto the mesh so that heights follow its surface. A straight path of 5 m gets samples at 2 and
// 4, giving points at 0, 2, 4 and 5.
void qCDetourRequest::Resample()
{
    if (m_uPointCount < 2 || !m_pNavMesh)
        return;
    const qCVec3 first = m_aPoints[0];
    const qCVec3 last = m_aPoints[m_uPointCount - 1];
    const qSDetourQueryFilter filter;
    // The last point always follows the samples, so at most 248 of them fit.
    constexpr u32 kMaxSamples = kMaxPoints - 2;
    // Kept apart from m_aPoints, which the cursor steps below still read as the old path.
    qCVec3 samples[kMaxSamples];
    u32 k = 0;
    f32 along = kResampleStep;
    const f32 firstLength = m_aPoints[0].GetDistance(m_aPoints[1]);
    const f32 total = GetPathLength();
    for (u32 s = 0; s + 1 < m_uPointCount && k < kMaxSamples; ++s)
    {
        qCVec3 p = first;
        const f32 e = m_aPoints[s].GetDistance(m_aPoints[s + 1]);
        while (k < kMaxSamples)
        {
            const f32 f = p.GetDistance(m_aPoints[s + 1]);
            if (f < kResampleStep && e < along)
                break;
            // One sample at or past the end (the end itself) and no more: on a path that folds
            // back a segment's end can stay 2 m from every later sample, and the loop would not let go.
            if (along >= total + kResampleStep)
                break;
            // Each sample is measured afresh from the path's start, so projecting one sample does
            // not shift the next.
            f32 length = firstLength, distance = 0.0f;
            u32 segment = 0;
            AdvanceCursor(along, length, distance, segment);
            p = GetCursorPosition(0.0f, length, distance, segment);
            u32 ref = 0;
            qCVec3 projected;
            // A sample with no polygon near it is dropped, while the distance still moves on.
            if (Succeeded(m_pNavMesh->QueryNearestPoly(p, qCVec3(1.0f, 1.0f, 1.0f), filter, ref)) && ref &&
                m_pNavMesh->ProjectPoint(p, projected))
                samples[k++] = projected;
            along += kResampleStep;
        }
    }
    for (u32 i = 0; i < k; ++i)
        m_aPoints[1 + i] = samples[i];
    // At most index 249, as k is at most 248.
    m_aPoints[k + 1] = last;
    m_uPointCount = k + 2;
}

qSImPointView qCDetourRequest::GetPointsView() const
{
    return qSImPointView{m_uPointCount, m_aPoints};
}

// Bounded by the array and not by the point count, so callers must stay below the count less one
// to measure the current path.
f32 qCDetourRequest::GetSegmentLength(u32 i) const
{
    return i + 1 < kMaxPoints ? m_aPoints[i].GetDistance(m_aPoints[i + 1]) : 0.0f;
}

f32 qCDetourRequest::GetPathLength() const
{
    f32 total = 0.0f;
    for (u32 i = 0; i + 1 < m_uPointCount; ++i)
        total += GetSegmentLength(i);
    return total;
}

qCVec3 qCDetourRequest::GetSegmentDirection(u32 i) const
{
    return i + 1 < kMaxPoints ? DirectionTo(m_aPoints[i], m_aPoints[i + 1]) : qCVec3(1.0f, 0.0f, 0.0f);
}

// Uses up the rest of the current segment, then whole segments, until the distance fits. With
// segments of 3 and 4, from 1 along the first, advancing by 5 takes 2 to the corner and leaves 3,
// so the result is length 4, distance 3, segment 1.
void qCDetourRequest::AdvanceCursor(f32 distance, f32& segmentLength, f32& distanceAlong, u32& segment) const
{
    f32 l = segmentLength;
    u32 i = segment;
    f32 r = l - distanceAlong;
    if (distance <= r)
    {
        distanceAlong += distance;
        // Kept above 0 because GetCursorPosition divides by it.
        segmentLength = std::max(l, kTiny);
        return;
    }
    const u32 n = m_uPointCount;
    for (;;)
    {
        distance -= r;
        if (n < 2 || i >= n - 2)
        {
            // Both get the same value, so that IsAtEnd can compare them exactly.
            segmentLength = l;
            distanceAlong = l;
            segment = n >= 2 ? n - 2 : 0;
            return;
        }
        ++i;
        l = m_aPoints[i].GetDistance(m_aPoints[i + 1]);
        r = l;
        if (l <= 0.0f || distance <= l)
            break;
    }
    segmentLength = std::max(l, kTiny);
    distanceAlong = l - (r - distance);
    segment = i;
}

// Largest at the corner and 0 at distance m, where the rounding meets the straight line. The angle
// runs from 45 degrees down to 0, so for m = 1 the offset at x = 0 is 1 - cos 45°, about 0.29.
f32 qCDetourRequest::CornerOffset(f32 x, f32 m)
{
    return (1.0f - std::cos((1.0f - x / m) * 0.78539816f)) * m;
}

// Interpolates along the segment, then near a corner shifts the point back along the incoming
// direction and forward along the outgoing one, which cuts the corner.
qCVec3 qCDetourRequest::GetCursorPosition(f32 cornerRadius, f32 l, f32 a, u32 i) const
{
    if (l < kTiny || i + 1 >= m_uPointCount)
        return qCVec3(0.0f, 0.0f, 0.0f);
    const f32 t = a / l;
    qCVec3 pos = m_aPoints[i] * (1.0f - t) + m_aPoints[i + 1] * t;
    if (!(cornerRadius > kTiny))
        return pos;
    const qCVec3 dir = DirectionTo(m_aPoints[i], m_aPoints[i + 1]);
    // Half the segment at most, so the roundings at its two ends do not overlap. The neighbour's
    // half limits it further, which gives both sides of a corner the same length and lets the
    // position pass it without a jump. Radius 1 between segments of 10 and 1.2 becomes 0.6.
    const f32 r = std::min(cornerRadius, l * 0.5f);
    if (i > 0)
    {
        f32 m = std::min(r, m_aPoints[i - 1].GetDistance(m_aPoints[i]) * 0.5f);
        if (a < m)
        {
            const qCVec3 prev = DirectionTo(m_aPoints[i - 1], m_aPoints[i]);
            if (m == 0.0f)
                m = 0.01f;
            const f32 s = CornerOffset(a, m);
            pos = pos - prev * s + dir * s;
        }
    }
    if (i + 2 < m_uPointCount)
    {
        f32 k = std::min(r, m_aPoints[i + 1].GetDistance(m_aPoints[i + 2]) * 0.5f);
        const f32 b = l - a;
        if (k > b)
        {
            const qCVec3 next = DirectionTo(m_aPoints[i + 1], m_aPoints[i + 2]);
            if (k == 0.0f)
                k = 0.01f;
            const f32 s = CornerOffset(b, k);
            pos = pos + next * s - dir * s;
        }
    }
    return pos;
}

// Blends in the neighbour's direction with a weight e that rises from 0 at distance m to 0.5 at
// the corner, so both sides meet in the mean of the two directions. Halfway there e is 0.25.
qCVec3 qCDetourRequest::GetCursorDirection(f32 cornerRadius, f32 l, f32 a, u32 i) const
{
    if (i + 1 >= m_uPointCount)
        return qCVec3(1.0f, 0.0f, 0.0f);
    const qCVec3 dir = DirectionTo(m_aPoints[i], m_aPoints[i + 1]);
    if (!(cornerRadius > kTiny))
        return dir;
    const f32 m = std::min(cornerRadius, l * 0.5f);
    qCVec3 v;
    if (i > 0 && m > a)
    {
        const qCVec3 prev = DirectionTo(m_aPoints[i - 1], m_aPoints[i]);
        const f32 e = 0.5f - (a / m) * 0.5f;
        v = dir * (1.0f - e) + prev * e;
    }
    else if (i + 2 < m_uPointCount && m > l - a)
    {
        const qCVec3 next = DirectionTo(m_aPoints[i + 1], m_aPoints[i + 2]);
        const f32 e = 0.5f - ((l - a) / m) * 0.5f;
        v = dir * (1.0f - e) + next * e;
    }
    else
        return dir;
    // On a path that turns straight back the two directions cancel at the corner, and a vector
    // near 0 cannot be normalised.
    if (!(v.GetSquaredNorm() > 3e-6f))
        return qCVec3(1.0f, 0.0f, 0.0f);
    v.Normalize();
    return v;
}

void qCDetourRequest::DebugDraw(qCImRenderer& renderer, const qSImDrawParams& params, bool drawPoints,
                                bool drawPolygons, bool drawDistances) const
{
    if (m_uPointCount == 0)
        return;
    qSImDrawParams path(params, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    path.m_fSize = 2.0f;
    renderer.DrawPolyline(GetPointsView(), false, path);
    const qSImDrawParams detail(kPathDetailColour);
    if (drawPoints)
    {
        qSImDrawParams sphereParams(path, kPathDetailColour);
        for (u32 i = 0; i < m_uPointCount; ++i)
        {
            qSImSphere sphere;
            sphere.m_v3Centre = m_aPoints[i];
            sphere.m_fRadius = 0.1f;
            // The square of the radius above; change both together.
            sphere.m_fRadiusSq = 0.01f;
            sphere.m_uSegments = 16;
            sphere.m_uRings = 8;
            renderer.DrawSphere(sphere, sphereParams);
            renderer.DrawLine(m_aPoints[i] - qCVec3(0.0f, 1.0f, 0.0f), m_aPoints[i] + qCVec3(0.0f, 1.0f, 0.0f), detail);
        }
    }
    // The corridor outlives Detach, but its references can be drawn only through a mesh.
    if (drawPolygons && m_pNavMesh)
        for (u32 ref : m_aPolys)
            m_pNavMesh->DrawPoly(renderer, detail, ref, false);
    // Segment lengths stand above the midpoints, running totals above the end points: segments of
    // 3 and 4 show +3 and =3, then +4 and =7.
    if (drawDistances)
    {
        f32 total = 0.0f;
        const qCVec3 up(0.0f, 1.0f, 0.0f);
        for (u32 i = 0; i + 1 < m_uPointCount; ++i)
        {
            const f32 d = GetSegmentLength(i);
            total += d;
            qCTString<qChar> text;
            FormatText(text, "(+{}m)", d);
            renderer.DrawText3d(text, (m_aPoints[i] + m_aPoints[i + 1]) * 0.5f + up, 0.5f, detail);
            text.Clear();
            FormatText(text, "={}m", total);
            renderer.DrawText3d(text, m_aPoints[i + 1] + up, 1.0f, detail);
        }
    }
}

// Keeps a plain pointer, so the request must outlive the cursor's use of it.
void qSDetourPathCursor::Reset(qCDetourRequest& request)
{
    m_pRequest = &request;
    m_fSegmentLength = request.GetPoint(0).GetDistance(request.GetPoint(1));
    m_fDistanceAlong = 0.0f;
    m_uSegment = 0;
}

bool qSDetourPathCursor::IsAtEnd() const
{
    // The last segment of n points has index n - 2. The exact comparison holds once an advance has
    // run past the end.
    return m_pRequest && m_fDistanceAlong == m_fSegmentLength && m_pRequest->GetPointCount() == m_uSegment + 2;
}

bool qSDetourPathCursor::IsOnOffMeshConnection() const
{
    // Looks at the point where the current segment starts and compares its whole flag byte, not
    // just the one bit.
    return m_pRequest && m_pRequest->GetPointFlags(m_uSegment) == qCDetourRequest::kOffMeshConnectionPoint;
}

qCVec3 qSDetourPathCursor::GetDirection(f32 cornerRadius) const
{
    return m_pRequest ? m_pRequest->GetCursorDirection(cornerRadius, m_fSegmentLength, m_fDistanceAlong, m_uSegment)
                      : qCVec3(1.0f, 0.0f, 0.0f);
}

void qSDetourPathCursor::Advance(f32 distance)
{
    if (m_pRequest)
        m_pRequest->AdvanceCursor(distance, m_fSegmentLength, m_fDistanceAlong, m_uSegment);
}

qCVec3 qSDetourPathCursor::GetPosition(f32 cornerRadius) const
{
    return m_pRequest ? m_pRequest->GetCursorPosition(cornerRadius, m_fSegmentLength, m_fDistanceAlong, m_uSegment)
                      : qCVec3(0.0f, 0.0f, 0.0f);
}

qCVec3 qSDetourPathCursor::PeekPosition(f32 distance, f32 cornerRadius) const
{
    // Only the three position values are duplicated; the copy reads the same request.
    qSDetourPathCursor copy = *this;
    copy.Advance(distance);
    return copy.GetPosition(cornerRadius);
}
