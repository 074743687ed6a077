// Path searches of the requests on one tiled navigation mesh: the start and end are looked up in
// the profile's boxes, Detour finds the polygon corridor and its straight path, and the request
// gets at most 250 corners, the end last.
#pragma once

#include "game_framework/navigation/DetourRequest.h"

class qCDetourNavMeshByTiles;

class qCDetourPathSearch : public qINavigationWorld
{
public:
    static constexpr u32 kMaxPoints = 250;
    static constexpr i32 kMaxCorridor = 256;

    explicit qCDetourPathSearch(qCDetourNavMeshByTiles& mesh) : m_rMesh(mesh) {}

    // No path without a grid or without polygons in both boxes; complete when the corridor
    // reaches the end's polygon, complete elsewhere when it stops at the reachable point nearest
    // it, partial when the search ran out of nodes or corridor.
    u32 SearchPath(qCDetourRequest& request, const qCVec3& from, const qCVec3& to,
                   const qSNavQueryProfile& profile) override;

private:
    qCDetourNavMeshByTiles& m_rMesh;
};
