// Path requests on a navigation mesh: one request holds one path between a start and an end,
// computed synchronously on the mesh it is attached to under a request profile: at most 250
// corners with their straight-path flags, the polygon corridor, and a status. A cursor walks the
// points with rounded corners. The mesh's Detour steps sit behind qIDetourRequestMesh, which the
// tiled navigation mesh implements.
#pragma once

#include "game_framework/navigation/DetourRequestProfile.h"
#include "game_framework/navigation/PathFindingWorld.h"
#include "kernel/color/Color.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class dtNavMeshQuery;
class qCDetourRequest;
class qCImRenderer;
struct qSImDrawParams;
struct qSImPointView;

struct qSDetourRequestStatus
{
    enum EType : u32
    {
        NotAvailable = 0,         // not attached to a mesh
        Available = 1,            // attached, nothing computed since
        PathNotFound = 2,         // no points
        PathFound = 3,            // the last point is the requested end
        PathFoundNearEndNode = 4, // the search was complete, the last point lies elsewhere
        PathFoundCantReach = 5,   // leads to the reachable polygon nearest the end
        Count = 6,
    };
    // "NotAvailable"..., and the display colour of each; a value past the table reads as 0's.
    static const char* GetName(EType status);
    static const qCColor& GetColour(EType status);
};

// What a request needs of the mesh it is attached to. The queries return the navigation
// library's status word; all use the mesh's one query object.
class qIDetourRequestMesh
{
public:
    static constexpr u32 kStatusSuccess = 1u << 30;
    static constexpr u32 kStatusInvalidParam = 0x08;
    static constexpr u32 kStatusBufferTooSmall = 0x10;
    static constexpr u32 kStatusPartialResult = 0x40;
    // Area and all crossings along the straight path.
    static constexpr i32 kStraightPathOptions = 3;

    virtual ~qIDetourRequestMesh() = default;
    // The list of attached requests: append; remove the first equal entry.
    virtual void AddRequest(qCDetourRequest& request) = 0;
    virtual void RemoveRequest(qCDetourRequest& request) = 0;
    virtual u32 QueryNearestPoly(const qCVec3& centre, const qCVec3& halfExtents, const qSDetourQueryFilter& filter,
                                 u32& ref) = 0;
    virtual u32 QueryPath(u32 startRef, u32 endRef, const qCVec3& start, const qCVec3& end,
                          const qSDetourQueryFilter& filter, u32* path, i32& count, i32 maxPath) = 0;
    virtual u32 QueryStraightPath(const qCVec3& start, const qCVec3& end, const u32* path, i32 pathCount, f32* points,
                                  u8* flags, i32& count, i32 maxPoints, i32 options) = 0;
    // The closest point on the nearest polygon within (1, 1, 1) under a default filter.
    virtual bool ProjectPoint(const qCVec3& point, qCVec3& closest) const = 0;
    virtual void DrawPoly(qCImRenderer& renderer, const qSImDrawParams& params, u32 ref, bool withBounds) const = 0;
    // The navigation library's query object the queries run on; none for a mesh without one.
    virtual dtNavMeshQuery* GetQuery() { return nullptr; }
};

class qCDetourRequest : public qIPathFindingRequest, public qCTNodeListNode<qCDetourRequest>
{
public:
    static constexpr u32 kMaxPoints = 250;
    // Straight-path flag of a point that starts an off-mesh connection.
    static constexpr u8 kOffMeshConnectionPoint = 0x04;
    static constexpr f32 kResampleStep = 2.0f;

    qCDetourRequest();
    // The copy keeps the links, points, status and a corridor of its own, but is in no mesh's
    // list: neither the mesh's notices nor its detaching reach it.
    qCDetourRequest(const qCDetourRequest& other);
    qCDetourRequest& operator=(const qCDetourRequest&) = delete;
    // An attached request leaves its mesh's list first, so the mesh never keeps a dangling entry.
    ~qCDetourRequest() override;

    // Available, in the mesh's list, changed flag cleared; always true.
    bool Attach(qIDetourRequestMesh* mesh);
    // When attached: out of the mesh's list, no points, not available. The corridor stays.
    void Detach();
    // Detached, then attached to the mesh when there is one (a profile's mesh changed).
    void MoveTo(qIDetourRequestMesh* mesh);
    void SetNavMeshChanged() { m_bNavMeshChanged = true; }
    // No points, changed flag cleared.
    void ClearPath();
    // The path from start to end on the attached mesh; resampling puts a point every 2 m. Without
    // a mesh: PathNotFound.
    qSDetourRequestStatus::EType ComputePath(const qCVec3& start, const qCVec3& end,
                                             const qCDetourRequestProfile& profile, bool resample);

    qSDetourRequestStatus::EType GetStatus() const { return m_eStatus; }
    u32 GetPointCount() const { return m_uPointCount; }
    const qCVec3& GetPoint(u32 i) const { return m_aPoints[i < kMaxPoints ? i : 0]; }
    u8 GetPointFlags(u32 i) const { return m_aPointFlags[i < kMaxPoints ? i : 0]; }
    const qCVec3* GetPoints() const { return m_aPoints; }
    // {point count, first point}: the form the polyline drawing takes.
    qSImPointView GetPointsView() const;
    const qCVec3& GetFirstPoint() const { return m_aPoints[0]; }
    const qCVec3& GetLastPoint() const { return m_aPoints[m_uPointCount ? m_uPointCount - 1 : 0]; }
    bool IsNavMeshChanged() const { return m_bNavMeshChanged; }
    const qCTVector<u32>& GetPolys() const { return m_aPolys; }
    qIDetourRequestMesh* GetNavMesh() const { return m_pNavMesh; }
    // The query object of the attached mesh; null when not attached.
    dtNavMeshQuery* GetQuery() const { return m_pNavMesh ? m_pNavMesh->GetQuery() : nullptr; }
    f32 GetSegmentLength(u32 i) const;
    // 0 for a single point.
    f32 GetPathLength() const;
    qCVec3 GetSegmentDirection(u32 i) const;

    // The cursor's steps on three values of the caller: segment length L, distance along a and
    // segment index i. Advancing past the end rests on the end of the last segment.
    void AdvanceCursor(f32 distance, f32& segmentLength, f32& distanceAlong, u32& segment) const;
    qCVec3 GetCursorPosition(f32 cornerRadius, f32 segmentLength, f32 distanceAlong, u32 segment) const;
    qCVec3 GetCursorDirection(f32 cornerRadius, f32 segmentLength, f32 distanceAlong, u32 segment) const;
    // How far a rounded corner pulls a position inwards at distance x from it, over length m.
    static f32 CornerOffset(f32 x, f32 m);

    // The path in red; with points, a sphere and a vertical line at each; with polygons, the
    // corridor's; with distances, each segment's length and the running total. Nothing without
    // points.
    void DebugDraw(qCImRenderer& renderer, const qSImDrawParams& params, bool drawPoints, bool drawPolygons,
                   bool drawDistances) const;

    qIPathFindingWorld* m_pWorld = nullptr;

private:
    void Resample();

    qIDetourRequestMesh* m_pNavMesh = nullptr;
    qCVec3 m_aPoints[kMaxPoints];
    u8 m_aPointFlags[kMaxPoints] = {};
    u32 m_uPointCount = 0;
    bool m_bNavMeshChanged = false;
    qSDetourRequestStatus::EType m_eStatus = qSDetourRequestStatus::NotAvailable;
    qCTVector<u32> m_aPolys;
    // In the mesh's list: a copy is not, even when attached.
    bool m_bListed = false;
};

// A position on a request's path, held by value by its user. The request must hold at least
// two points.
struct qSDetourPathCursor
{
    qCDetourRequest* m_pRequest = nullptr;
    f32 m_fSegmentLength = -1.0f;
    f32 m_fDistanceAlong = -1.0f;
    u32 m_uSegment = 0xFFFFFFFFu;

    void Unset() { *this = qSDetourPathCursor(); }
    void Reset(qCDetourRequest& request);
    bool HasPath() const { return m_pRequest && m_pRequest->GetPointCount() >= 1; }
    bool IsAtEnd() const;
    bool IsAtStart() const { return m_fDistanceAlong == 0.0f && m_uSegment == 0; }
    bool IsOnOffMeshConnection() const;
    qCVec3 GetDirection(f32 cornerRadius) const;
    void Advance(f32 distance);
    qCVec3 GetPosition(f32 cornerRadius) const;
    // The position distance further on; the cursor stays.
    qCVec3 PeekPosition(f32 distance, f32 cornerRadius) const;
};
