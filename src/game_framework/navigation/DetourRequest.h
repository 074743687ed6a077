// The path requests that components hold on a navigation world: the world they are registered
// with (none while the entity stands on no navigation mesh), the status of their last search and
// its path points. The navigation meshes implement qINavigationWorld.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

class qCDetourRequest;

// What a path search takes from a path-finding profile.
struct qSNavQueryProfile
{
    // Half extents of the boxes in which the start and end points are looked up on the mesh.
    qCVec3 m_v3ExtendMaxStartPoint{2.0f, 4.0f, 2.0f};
    qCVec3 m_v3ExtendMaxEndPoint{2.0f, 4.0f, 2.0f};
    u32 m_uAreaFilter = 0xFFFFFFFFu;
};

class qINavigationWorld
{
public:
    qINavigationWorld() = default;
    qINavigationWorld(const qINavigationWorld&) = delete;
    qINavigationWorld& operator=(const qINavigationWorld&) = delete;
    // Registered requests are detached first.
    virtual ~qINavigationWorld();

    // Searches synchronously, writes the points into the request; the search status.
    virtual u32 SearchPath(qCDetourRequest& request, const qCVec3& from, const qCVec3& to,
                           const qSNavQueryProfile& profile) = 0;

    const qCTVector<qCDetourRequest*>& GetRequests() const { return m_vpRequests; }

private:
    friend class qCDetourRequest;
    qCTVector<qCDetourRequest*> m_vpRequests;
};

class qCDetourRequest
{
public:
    enum EStatus : u32
    {
        Status_Unbound = 0,
        Status_Bound = 1,
        Status_NoPath = 2,
        Status_Complete = 3,          // ends at the goal
        Status_CompleteElsewhere = 4, // ends at the reachable point nearest the goal
        Status_Partial = 5,
    };

    qCDetourRequest() = default;
    // A copy is unbound: a world lists each request once.
    qCDetourRequest(const qCDetourRequest&) {}
    qCDetourRequest& operator=(const qCDetourRequest&) = delete;
    ~qCDetourRequest() { Detach(); }

    // Joins world's requests (the former world's left first); bound, not yet searched.
    void Attach(qINavigationWorld* world);
    // Leaves the world; unbound, its path cleared.
    void Detach();
    // Forgets the last search's points and status byte.
    void ClearPath();
    // The search status; no path (the status kept) without a world.
    u32 FindPath(const qCVec3& from, const qCVec3& to, const qSNavQueryProfile& profile);

    qINavigationWorld* GetWorld() const { return m_pWorld; }
    u32 GetStatus() const { return m_uStatus; }
    u8 GetStatusByte() const { return m_uStatusByte; }
    u32 GetPointCount() const { return m_vPoints.GetCount(); }
    const qCTVector<qCVec3>& GetPoints() const { return m_vPoints; }
    // For the worlds' searches.
    qCTVector<qCVec3>& EditPoints() { return m_vPoints; }
    void SetStatusByte(u8 value) { m_uStatusByte = value; }

private:
    qINavigationWorld* m_pWorld = nullptr;
    qCTVector<qCVec3> m_vPoints;
    u8 m_uStatusByte = 0;
    u32 m_uStatus = Status_Unbound;
};
