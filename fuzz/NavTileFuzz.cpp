// Detour tile data as stored with a level: the tile check must refuse whatever Detour cannot read
// safely; a tile it accepts joins a mesh and answers nearest-polygon, path and straight-path
// queries without a fault.
#include "FuzzSupport.h"

#include "navigation/navmesh/DetourTileCheck.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    if (size > (1u << 20))
        return 0;
    // Stored blobs reach Detour through an aligned buffer of their own.
    std::vector<float> aligned(size / 4 + 1);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(aligned.data());
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    if (CheckDetourTileData(bytes, int(size)))
        return 0;
    dtNavMesh mesh;
    if (!dtStatusSucceed(mesh.init(bytes, int(size), 0)))
        return 0;
    dtNavMeshQuery query;
    Q_FUZZ_CHECK(dtStatusSucceed(query.init(&mesh, 256)));
    const dtMeshTile* tile = static_cast<const dtNavMesh&>(mesh).getTile(0);
    Q_FUZZ_CHECK(tile && tile->header);
    const float* lo = tile->header->bmin;
    const float* hi = tile->header->bmax;
    float a[3], b[3], extents[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = lo[i] + (hi[i] - lo[i]) * 0.25f;
        b[i] = lo[i] + (hi[i] - lo[i]) * 0.75f;
        extents[i] = std::fabs(hi[i] - lo[i]) + 1.0f;
    }
    dtQueryFilter filter;
    dtPolyRef start = 0, end = 0;
    float nearA[3], nearB[3];
    query.findNearestPoly(a, extents, &filter, &start, nearA);
    query.findNearestPoly(b, extents, &filter, &end, nearB);
    if (!start || !end)
        return 0;
    dtPolyRef path[64];
    int count = 0;
    query.findPath(start, end, nearA, nearB, &filter, path, &count, 64);
    Q_FUZZ_CHECK(count >= 0 && count <= 64);
    if (count == 0)
        return 0;
    float straight[64 * 3];
    unsigned char flags[64];
    dtPolyRef refs[64];
    int corners = 0;
    query.findStraightPath(nearA, nearB, path, count, straight, flags, refs, &corners, 64);
    Q_FUZZ_CHECK(corners >= 0 && corners <= 64);
    return 0;
}
