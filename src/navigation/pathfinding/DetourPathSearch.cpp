/*
 * Turns a start and an end position into a request's list of corner points with Detour's query
 * object, which belongs to the mesh and is shared by its searches. Each stage feeds the next:
 * nearest polygons, polygon corridor, then straight path through it. A failed stage returns no
 * path before the request's points are touched.
 */
#include "navigation/pathfinding/DetourPathSearch.h"

#include "navigation/navmesh/DetourNavMeshByTiles.h"

#include <DetourNavMeshQuery.h>

namespace
{
void ToFloats(const qCVec3& v, float* out)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}
} // namespace

u32 qCDetourPathSearch::SearchPath(qCDetourRequest& request, const qCVec3& from, const qCVec3& to,
                                   const qSNavQueryProfile& profile)
{
    if (!m_rMesh.m_pDetourMesh)
        return qCDetourRequest::Status_NoPath;
    dtNavMeshQuery& query = m_rMesh.m_oQuery;
    dtQueryFilter filter;
    // Detour keeps 16 flag bits per polygon, so only the low half of the mask counts: 0x10003
    // filters as 0x0003. A mask of 0 lets no polygon through.
    filter.setIncludeFlags(u16(profile.m_uAreaFilter & 0xFFFFu));
    filter.setExcludeFlags(0);
    float start[3], end[3], startExtents[3], endExtents[3], nearStart[3], nearEnd[3];
    ToFloats(from, start);
    ToFloats(to, end);
    ToFloats(profile.m_v3ExtendMaxStartPoint, startExtents);
    ToFloats(profile.m_v3ExtendMaxEndPoint, endExtents);
    dtPolyRef startRef = 0, endRef = 0;
    // The lookup also succeeds when the box holds no polygon, and then leaves the reference at 0,
    // so both are tested.
    if (!dtStatusSucceed(query.findNearestPoly(start, startExtents, &filter, &startRef, nearStart)) || !startRef ||
        !dtStatusSucceed(query.findNearestPoly(end, endExtents, &filter, &endRef, nearEnd)) || !endRef)
        return qCDetourRequest::Status_NoPath;
    dtPolyRef corridor[kMaxCorridor];
    i32 count = 0;
    const dtStatus found = query.findPath(startRef, endRef, nearStart, nearEnd, &filter, corridor, &count, kMaxCorridor);
    if (!dtStatusSucceed(found) || count == 0)
        return qCDetourRequest::Status_NoPath;
    // A corridor that stops short ends at its last polygon's point nearest the goal.
    float goal[3] = {nearEnd[0], nearEnd[1], nearEnd[2]};
    const bool reached = corridor[count - 1] == endRef;
    if (!reached)
        query.closestPointOnPoly(corridor[count - 1], nearEnd, goal, nullptr);
    float corners[kMaxPoints * 3];
    u8 flags[kMaxPoints];
    dtPolyRef refs[kMaxPoints];
    i32 cornerCount = 0;
    if (!dtStatusSucceed(query.findStraightPath(nearStart, goal, corridor, count, corners, flags, refs, &cornerCount,
                                                i32(kMaxPoints))) ||
        cornerCount == 0)
        return qCDetourRequest::Status_NoPath;
    qCTVector<qCVec3>& points = request.EditPoints();
    for (i32 i = 0; i < cornerCount; ++i)
        points.Append(qCVec3(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]));
    // A path cut at the point limit still ends at its goal.
    if (cornerCount == i32(kMaxPoints) && !(flags[cornerCount - 1] & DT_STRAIGHTPATH_END))
        points[points.GetCount() - 1] = qCVec3(goal[0], goal[1], goal[2]);
    // These details come along with a success status, so the points found so far are kept. They
    // are tested before the end polygon, and so outrank both complete results.
    if (dtStatusDetail(found, DT_OUT_OF_NODES) || (dtStatusDetail(found, DT_BUFFER_TOO_SMALL)))
        return qCDetourRequest::Status_Partial;
    return reached ? qCDetourRequest::Status_Complete : qCDetourRequest::Status_CompleteElsewhere;
}
