/*
 * Decides whether a block of bytes can be used as one Detour tile, answering null when it can and
 * otherwise a fixed message for the first rule it breaks. The work runs from the outside in: a
 * copy of the header is checked alone, its counts then give the place of each section, and the
 * section contents are read last. That order matters, because the helpers index the data without
 * testing its size and rely on the header checks having passed. Nothing is written to the data and
 * no state is kept between calls.
 */
#include "navigation/navmesh/DetourTileCheck.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>

// dtLink holds a dtPolyRef, so 64-bit references would change its size and shift each section that
// follows the links.
static_assert(sizeof(dtPolyRef) == 4 && sizeof(dtTileRef) == 4, "the navigation data uses 32-bit references");
static_assert(DT_VERTS_PER_POLYGON == 6, "tiles are built with six vertices per polygon");
static_assert(DT_NAVMESH_MAGIC == 0x444E4156 && DT_NAVMESH_VERSION == 7, "stored tiles are 'DNAV' version 7");

namespace
{
// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
constexpr i64 Align4(i64 x)
{
    return (x + 3) & ~i64(3);
}

bool Finite(const float* values, i64 count)
{
    for (i64 i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Detour squares coordinate differences: beyond this its distances overflow and its closest-point
// searches find no edge (and read through a null pointer). No level comes near it.
constexpr float kMaxCoordinate = 1e9f;

// The least width and depth of a tile's bounds (a centimetre).
constexpr float kMinTileExtent = 0.01f;

// The negated comparison also refuses NaN, for which a plain "greater than" test would be false.
bool InRange(const float* values, i64 count)
{
    for (i64 i = 0; i < count; ++i)
        if (!(std::fabs(values[i]) <= kMaxCoordinate))
            return false;
    return true;
}

// The sections of the data, as Detour lays them out after the header.
struct SLayout
{
    i64 verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, end;
};

// Needs non-negative counts no larger than the data size; the 64-bit products then cannot
// overflow. Each offset is the previous one plus that section's padded size: the 100-byte header
// puts the vertices at 100, and five vertices of 12 bytes put the polygons at 160.
SLayout Lay(const dtMeshHeader& h)
{
    SLayout l{};
    l.verts = Align4(sizeof(dtMeshHeader));
    l.polys = l.verts + Align4(i64(sizeof(float)) * 3 * h.vertCount);
    l.links = l.polys + Align4(i64(sizeof(dtPoly)) * h.polyCount);
    l.detailMeshes = l.links + Align4(i64(sizeof(dtLink)) * h.maxLinkCount);
    l.detailVerts = l.detailMeshes + Align4(i64(sizeof(dtPolyDetail)) * h.detailMeshCount);
    l.detailTris = l.detailVerts + Align4(i64(sizeof(float)) * 3 * h.detailVertCount);
    // A detail triangle takes four bytes: three vertex indices and one of edge flags.
    l.bvTree = l.detailTris + Align4(i64(4) * h.detailTriCount);
    l.offMeshCons = l.bvTree + Align4(i64(sizeof(dtBVNode)) * h.bvNodeCount);
    l.end = l.offMeshCons + Align4(i64(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    return l;
}

template <class T>
const T* At(const u8* data, i64 offset)
{
    return reinterpret_cast<const T*>(data + offset);
}

const char* CheckPolys(const u8* data, const dtMeshHeader& h, const SLayout& l)
{
    const dtPoly* polys = At<dtPoly>(data, l.polys);
    const dtPolyDetail* details = At<dtPolyDetail>(data, l.detailMeshes);
    const u8* tris = data + l.detailTris;
    for (i32 i = 0; i < h.polyCount; ++i)
    {
        const dtPoly& p = polys[i];
        const bool offMesh = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        // Off-mesh polygons must fill the tail of the array. With a base of 10 and 12 polygons, 0
        // to 9 are ground and 10 and 11 are off-mesh.
        if (p.getType() > DT_POLYTYPE_OFFMESH_CONNECTION || offMesh != (i >= h.offMeshBase))
            return "a polygon has the wrong type for its place";
        if (offMesh ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON))
            return "a polygon has a wrong vertex count";
        for (u32 k = 0; k < p.vertCount; ++k)
        {
            if (p.verts[k] >= h.vertCount)
                return "a polygon vertex index is out of range";
            const u16 nei = p.neis[k];
            // Zero means no neighbour and other values are the index plus one, so with 12 polygons
            // 12 passes (index 11) and 13 fails. Values with the external-link bit name a tile
            // side instead and are not indices.
            if (!(nei & DT_EXT_LINK) && nei != 0 && i32(nei - 1) >= h.polyCount)
                return "a polygon neighbour index is out of range";
        }
        if (offMesh)
            continue;
        // Ground polygons find their height in the detail mesh of the same index.
        if (i >= h.detailMeshCount)
            return "a polygon has no detail mesh";
        const dtPolyDetail& d = details[i];
        // The bases are unsigned 32-bit values; widening them first keeps a huge base from
        // wrapping round to a small sum that would pass.
        if (i64(d.vertBase) + d.vertCount > h.detailVertCount || i64(d.triBase) + d.triCount > h.detailTriCount)
            return "a detail mesh is out of range";
        // Detour's closest point on a polygon takes its detail triangles' edges: none is a fault.
        if (d.triCount == 0)
            return "a polygon's detail mesh has no triangle";
        // The closest point off a polygon comes from its detail triangles' boundary edges.
        constexpr u8 kAnyBoundaryEdge = DT_DETAIL_EDGE_BOUNDARY | (DT_DETAIL_EDGE_BOUNDARY << 2) | (DT_DETAIL_EDGE_BOUNDARY << 4);
        // Each edge has two flag bits in the triangle's fourth byte, so the mask is 1 + 4 + 16 =
        // 0x15. One flagged edge in the whole detail mesh is enough.
        bool boundary = false;
        for (u32 t = 0; t < d.triCount; ++t)
        {
            const u8* tri = tris + (i64(d.triBase) + t) * 4;
            // Indices below the polygon's vertex count mean its own vertices, and higher ones the
            // extra detail vertices. With 4 and 3 of them, 0 to 6 are valid.
            for (u32 k = 0; k < 3; ++k)
                if (tri[k] >= p.vertCount + d.vertCount)
                    return "a detail triangle vertex is out of range";
            boundary = boundary || (tri[3] & kAnyBoundaryEdge) != 0;
        }
        if (!boundary)
            return "a polygon's detail mesh has no boundary edge";
    }
    return nullptr;
}

const char* CheckTreeAndLinks(const u8* data, const dtMeshHeader& h, const SLayout& l)
{
    const dtBVNode* nodes = At<dtBVNode>(data, l.bvTree);
    // A non-negative value is a leaf's polygon index; a negative one is an escape offset, the
    // number of nodes to skip when the box is missed.
    for (i32 i = 0; i < h.bvNodeCount; ++i)
        if (nodes[i].i >= h.polyCount || nodes[i].i < -h.bvNodeCount)
            return "a bounding-volume node index is out of range";
    const dtOffMeshConnection* cons = At<dtOffMeshConnection>(data, l.offMeshCons);
    for (i32 i = 0; i < h.offMeshConCount; ++i)
    {
        // Connection i belongs to the i-th polygon of the off-mesh tail.
        if (cons[i].poly != h.offMeshBase + i)
            return "an off-mesh connection names the wrong polygon";
        // The six floats are the two end points. Testing for finite values first keeps this
        // message apart from the range one.
        if (!Finite(cons[i].pos, 6) || !std::isfinite(cons[i].rad))
            return "an off-mesh connection has a non-finite value";
        if (!InRange(cons[i].pos, 6) || !InRange(&cons[i].rad, 1))
            return "a tile coordinate is out of range";
    }
    return nullptr;
}
} // namespace

// The size is in bytes, and a polygon limit of zero or less means no limit. The returned message
// is a string literal, so the caller must not free it.
const char* CheckDetourTileData(const u8* data, i32 size, i32 maxPolys)
{
    if (!data || size < i32(sizeof(dtMeshHeader)))
        return "the data is shorter than a tile header";
    // Stored buffers need not be aligned for the header's fields.
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof(h));
    if (h.magic != DT_NAVMESH_MAGIC)
        return "the data is not Detour tile data";
    if (h.version != DT_NAVMESH_VERSION)
        return "the tile data has another version";
    const i32 counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase};
    // Bounding each count by the byte size comes before any arithmetic on them, as the layout
    // depends on it.
    for (i32 count : counts)
        if (count < 0 || count > size)
            return "a count of the tile header is out of range";
    // Polygons store vertex indices in 16 bits, hence the vertex limit.
    if (h.vertCount > 0xFFFF || h.offMeshBase > h.polyCount || h.offMeshConCount != h.polyCount - h.offMeshBase)
        return "the tile header's polygon counts disagree";
    if (maxPolys > 0 && h.polyCount > maxPolys)
        return "the tile has more polygons than the mesh allows";
    if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || !std::isfinite(h.walkableHeight) ||
        !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb) || !std::isfinite(h.bvQuantFactor) ||
        h.bvQuantFactor < 0.0f)
        return "the tile header has a non-finite value";
    // A mesh of this one tile takes its cell sizes from these bounds: a flat tile makes every
    // query walk an enormous grid of empty cells.
    if (!(h.bmax[0] - h.bmin[0] >= kMinTileExtent) || !(h.bmax[2] - h.bmin[2] >= kMinTileExtent) ||
        !(h.bmax[1] >= h.bmin[1]))
        return "the tile's bounds are flat or inverted";
    const SLayout l = Lay(h);
    // Extra bytes after the last section are accepted.
    if (l.end > size)
        return "the tile data is shorter than its header says";
    // Detour reads the sections in place; they must be aligned for their fields.
    if (reinterpret_cast<std::uintptr_t>(data) % alignof(float) != 0)
        return "the tile data is not aligned";
    if (!Finite(At<float>(data, l.verts), i64(h.vertCount) * 3) ||
        !Finite(At<float>(data, l.detailVerts), i64(h.detailVertCount) * 3))
        return "a tile vertex is not finite";
    if (!InRange(h.bmin, 3) || !InRange(h.bmax, 3) || !InRange(At<float>(data, l.verts), i64(h.vertCount) * 3) ||
        !InRange(At<float>(data, l.detailVerts), i64(h.detailVertCount) * 3))
        return "a tile coordinate is out of range";
    if (const char* error = CheckPolys(data, h, l))
        return error;
    return CheckTreeAndLinks(data, h, l);
}
