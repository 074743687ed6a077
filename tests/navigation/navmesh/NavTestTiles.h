// Detour tile data for tests: a strip of two 1 m quads at the origin, as Detour's own builder
// lays it out.
#pragma once

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>

#include <cstring>
#include <vector>

inline std::vector<unsigned char> MakeStripTile(int tileX = 0, int tileY = 0)
{
    static const unsigned short verts[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 1, 2, 0, 1};
    const unsigned short n = 0xFFFF;
    // Six vertex slots, then six neighbour slots, per polygon.
    static const unsigned short polys[] = {0, 3, 4, 1, n, n, n, n, 1, n, n, n, 1, 4, 5, 2, n, n, 0, n, n, n, n, n};
    static const unsigned short flags[] = {1, 1};
    static const unsigned char areas[] = {1, 1};
    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = verts;
    p.vertCount = 6;
    p.polys = polys;
    p.polyFlags = flags;
    p.polyAreas = areas;
    p.polyCount = 2;
    p.nvp = 6;
    p.tileX = tileX;
    p.tileY = tileY;
    const float bmin[3] = {float(tileX) * 2.0f, 0.0f, float(tileY) * 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        p.bmin[i] = bmin[i];
        p.bmax[i] = bmin[i] + 2.0f;
    }
    p.walkableHeight = 2.0f;
    p.walkableRadius = 0.3f;
    p.walkableClimb = 0.4f;
    p.cs = 1.0f;
    p.ch = 0.2f;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size))
        return {};
    std::vector<unsigned char> out(data, data + size);
    dtFree(data);
    return out;
}
