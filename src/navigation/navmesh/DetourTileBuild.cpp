/*
 * Turns gathered triangles into Detour mesh data, for one tile or for a single whole mesh.
 * BuildTile fills an input through the mesh's triangle builder unless it is handed one, then
 * BuildTileData merges the sources, runs the Recast steps and packs the polygons for Detour.
 * BuildSingleMeshData takes the same path with its own grid, without marks or connections. A step
 * that fails leads to a result without data, and Recast's working structures are freed on every
 * way out. Area marks act late, on the compact heightfield, in the order they were added.
 */
#include "navigation/navmesh/DetourTileBuild.h"

#include "maths/Matrix.h"
#include "navigation/navmesh/DetourContext.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourWorld.h"
#include "partitioning/TriangleMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

qCDetourTileBuildInput::~qCDetourTileBuildInput()
{
    // Mesh and transform are owned separately, as a source may own its mesh and still borrow its
    // matrix. Borrowed ones are left to their owners.
    for (qSDetourTriangleSource& source : m_vSources)
    {
        if (source.m_bOwnsMesh)
            delete source.m_pMesh;
        if (source.m_bOwnsTransform)
            delete source.m_pTransform;
    }
}

void qCDetourTileBuildInput::AddMesh(qSTriangleMesh* mesh, u8 area)
{
    // For meshes already in world coordinates; the input takes over the mesh.
    AddMesh(mesh, nullptr, area, true, false);
}

void qCDetourTileBuildInput::AddMesh(qSTriangleMesh* mesh, const qCMatrix4* transform, u8 area, bool ownsMesh,
                                     bool copyTransform)
{
    qSDetourTriangleSource source;
    source.m_pMesh = mesh;
    source.m_u8Area = area;
    source.m_bOwnsMesh = ownsMesh;
    // A null transform means world coordinates and is never copied. A matrix that is not copied is
    // only pointed to, so it must outlive the build.
    source.m_bOwnsTransform = copyTransform && transform;
    source.m_pTransform = source.m_bOwnsTransform ? new qCMatrix4(*transform) : transform;
    m_vSources.Append(source);
}

void qCDetourTileBuildInput::AddCountedSource(const qIDetourCountedTriangleSource* source, u8 area)
{
    qSDetourTriangleSource counted;
    // Such a source has no mesh, so it adds to GetTriangleCount while GatherTriangles passes over
    // it.
    counted.m_pCountedSource = source;
    counted.m_u8Area = area;
    m_vSources.Append(counted);
}

void qCDetourTileBuildInput::AddAreaMark(const qCBox3& box, u8 value, u8 mask)
{
    qSDetourAreaMark mark;
    mark.m_oBox = box;
    mark.m_oValue.Set(value);
    mark.m_oMask.Set(mask);
    m_vAreaMarks.push_back(mark);
}

void qCDetourTileBuildInput::AddAreaMark(const qSDetourAreaMark& mark)
{
    m_vAreaMarks.push_back(mark);
}

void qCDetourTileBuildInput::AddCheckerMarks(const qCBox3& box, f32 sizeX, f32 sizeZ, u8 valueEven, u8 maskEven,
                                             u8 valueOdd, u8 maskOdd)
{
    if (!(sizeX > 0.0f) || !(sizeZ > 0.0f))
        return;
    // Rounding up keeps a partial square at the end: a box 10 wide with squares of 4 gets 3
    // columns, the last reaching to 12, past the box.
    const f32 columns = std::ceil((box.m_v3Max[0] - box.m_v3Min[0]) / sizeX);
    const f32 rows = std::ceil((box.m_v3Max[2] - box.m_v3Min[2]) / sizeZ);
    // A tile holds a handful of squares; a box far larger than its squares makes none.
    if (!(columns * rows <= 65536.0f))
        return;
    for (i32 i = 0; i < i32(columns); ++i)
        for (i32 j = 0; j < i32(rows); ++j)
        {
            // Squares alternate like a chessboard: (0,0) and (1,1) are even, (1,0) and (0,1) odd.
            const bool odd = (i & 1) != (j & 1);
            const f32 x = box.m_v3Min[0] + f32(i) * sizeX, z = box.m_v3Min[2] + f32(j) * sizeZ;
            AddAreaMark(qCBox3(x, box.m_v3Min[1], z, x + sizeX, box.m_v3Max[1], z + sizeZ), odd ? valueOdd : valueEven,
                        odd ? maskOdd : maskEven);
        }
}

void qCDetourTileBuildInput::AddAreaMarksInTile(const qSDetourTileBuildRequest& request, const qSDetourAreaMark* first)
{
    // The growth serves only the overlap test below. The mark itself is stored ungrown, because
    // ApplyMark widens it during the build and growing it here as well would count twice.
    f32 grow = 0.0f;
    if (request.m_pNavMesh)
    {
        const qCDetourNavMeshConfig& config = request.m_pNavMesh->m_oConfig;
        grow = config.GetProbeCellWidth() + config.GetWalkableRadius();
    }
    const qSDetourAreaMark* end = qCTNodeList<qSDetourAreaMark>::GetEnd();
    // A null start and the list's end marker both stop the walk, so an empty list adds nothing.
    for (const qSDetourAreaMark* mark = first; mark && mark != end; mark = mark->GetNext())
    {
        qCBox3 local = mark->m_oBox;
        if (mark->m_bGrowByAgentRadius)
        {
            local.m_v3Min = local.m_v3Min - qCVec3(grow, 0.0f, grow);
            local.m_v3Max = local.m_v3Max + qCVec3(grow, 0.0f, grow);
        }
        // The box was grown in the mark's own space, before the transform, so the growth turns
        // with the mark.
        qCBox3 world;
        world.SetTransformed(mark->m_pTransform ? *mark->m_pTransform : qCMatrix4::Identity, local);
        if (world.Intersects(request.m_oTileBox))
            AddAreaMark(*mark);
    }
}

bool qCDetourTileBuildInput::MarkGathered(const void* object)
{
    // The list is kept sorted by address without duplicates, so the search can stop at the first
    // entry that is not smaller.
    u32 at = 0;
    while (at < m_vGathered.GetCount() && m_vGathered[at] < object)
        ++at;
    if (at < m_vGathered.GetCount() && m_vGathered[at] == object)
        return false;
    // Makes room by one, then shifts the tail from the back so that no entry is overwritten before
    // it has moved. Adding 20 to 10, 30 goes through 10, 30, 30 and ends as 10, 20, 30.
    m_vGathered.Append(nullptr);
    for (u32 i = m_vGathered.GetCount() - 1; i > at; --i)
        m_vGathered[i] = m_vGathered[i - 1];
    m_vGathered[at] = object;
    return true;
}

// Changes only the sources added so far; later ones keep the area they come with.
void qCDetourTileBuildInput::SetAllAreas(u8 area)
{
    for (qSDetourTriangleSource& source : m_vSources)
        source.m_u8Area = area;
}

u32 qCDetourTileBuildInput::GetTriangleCount() const
{
    u32 count = 0;
    for (const qSDetourTriangleSource& source : m_vSources)
        if (source.m_pMesh)
            count += source.m_pMesh->GetNbTriangles();
        else if (source.m_pCountedSource)
            count += source.m_pCountedSource->GetTriangleCount();
    return count;
}

bool qIDetourMeshTileTriangleBuilder::GetFlagsFromName(const qCTString<qChar>& name, u8& flags) const
{
    // The prefix must match in case as well. Without it the caller's flags are left untouched,
    // while a name that has the prefix but no known flag still succeeds with flags 0.
    if (name.GetLength() < 7 || std::strncmp(name.CStr(), "Detour_", 7) != 0)
        return false;
    const qCDetourFlagsMgr& manager = qCDetourFlagsMgr::GetInstance();
    u8 found = 0;
    for (u32 i = 0; i < qCDetourFlagsMgr::kFlagCount; ++i)
    {
        const qCTString<qChar>& flag = manager.GetFlagName(i);
        // Flag names are searched for anywhere in the name, so one that is part of a longer word
        // counts too. Unnamed flags are skipped. Finding flags 0 and 3 gives 1 + 8 = 9.
        if (!flag.IsEmpty() && name.IndexOf(flag) >= 0)
            found = u8(found | (1u << i));
    }
    flags = found;
    return true;
}

qCNullDetourMeshTileTriangleBuilder& qCNullDetourMeshTileTriangleBuilder::GetShared()
{
    // Created on first use and shared by the meshes that have no builder of their own.
    static qCNullDetourMeshTileTriangleBuilder s_oShared;
    return s_oShared;
}

qCBox3 ComputeDetourTileBox(const qCDetourNavMeshConfig& config, i32 x, i32 z)
{
    const rcConfig& r = config.m_oRecast;
    // With 64 cells of 0.25 a tile is 16 wide, so on a grid starting at 0 tile (2, 1) covers x
    // 32..48 and z 16..32. Vertically it spans the whole grid. The build's border is not included;
    // BuildTileData adds it.
    const f32 w = f32(r.tileSize) * r.cs;
    const f32 minX = f32(x) * w + r.bmin[0], minZ = f32(z) * w + r.bmin[2];
    return qCBox3(minX, r.bmin[1], minZ, minX + w, r.bmax[1], minZ + w);
}

namespace
{
// Recast's box and polygon markings, writing value under mask instead of one area; spans of area 0
// stay unwalkable.
void MarkMasked(rcCompactHeightfield& chf, i32 x, i32 z, i32 minY, i32 maxY, u8 value, u8 mask)
{
    // Changes only the bits under the mask: area 5 with value 2 and mask 3 becomes (5 & ~3) | 2 =
    // 6. A mark that brings an area down to 0 makes the span unwalkable, and later marks then pass
    // over it, so the order of marks matters.
    const rcCompactCell& cell = chf.cells[x + z * chf.width];
    for (u32 i = cell.index, end = cell.index + cell.count; i < end; ++i)
    {
        const i32 y = i32(chf.spans[i].y);
        if (y >= minY && y <= maxY && chf.areas[i] != RC_NULL_AREA)
            chf.areas[i] = u8((chf.areas[i] & ~mask) | (value & mask));
    }
}

// Cell range of [lo, hi] along one axis, clamped to [0, count - 1]; false when it misses.
bool CellRange(f32 lo, f32 hi, f32 origin, f32 cell, i32 count, i32& from, i32& to)
{
    // With origin 0, cell 0.5 and 4 cells, the range 1.2..2.9 gives cells 2 and 5, cut to 2..3.
    // Clamping happens before the conversion to integers, so far-off values cannot overflow, and
    // the negated tests count NaN as a miss.
    const f32 a = std::floor((lo - origin) / cell), b = std::floor((hi - origin) / cell);
    if (!(b >= 0.0f) || !(a < f32(count)))
        return false;
    from = i32(std::max(a, 0.0f));
    to = i32(std::min(b, f32(count - 1)));
    return true;
}

i32 HeightCell(f32 y, const rcCompactHeightfield& chf)
{
    const f32 cells = std::floor((y - chf.bmin[1]) / chf.ch);
    // The limits lie one step outside the 16-bit heights a span can have. A range wholly below the
    // grid becomes -1..-1 and one wholly above becomes 65536..65536, and neither matches a span.
    return i32(std::clamp(cells, -1.0f, 65536.0f));
}

void MarkBoxMasked(rcCompactHeightfield& chf, const f32* bmin, const f32* bmax, u8 value, u8 mask)
{
    i32 x0, x1, z0, z1;
    if (!CellRange(bmin[0], bmax[0], chf.bmin[0], chf.cs, chf.width, x0, x1) ||
        !CellRange(bmin[2], bmax[2], chf.bmin[2], chf.cs, chf.height, z0, z1))
        return;
    const i32 minY = HeightCell(bmin[1], chf), maxY = HeightCell(bmax[1], chf);
    // Cells that the box merely touches are marked too, unlike MarkQuadMasked, which asks for a
    // cell's centre.
    for (i32 z = z0; z <= z1; ++z)
        for (i32 x = x0; x <= x1; ++x)
            MarkMasked(chf, x, z, minY, maxY, value, mask);
}

bool InsideQuad(const f32 (*quad)[2], f32 x, f32 z)
{
    bool inside = false;
    // Counts the edges crossed by a ray towards +x; an odd number means inside, whichever way the
    // corners run. Comparing both ends with the same test leaves out edges of constant z, so the
    // division never has a zero divisor. Starting j at 3 includes the closing edge.
    for (i32 i = 0, j = 3; i < 4; j = i++)
        if (((quad[i][1] > z) != (quad[j][1] > z)) &&
            (x < (quad[j][0] - quad[i][0]) * (z - quad[i][1]) / (quad[j][1] - quad[i][1]) + quad[i][0]))
            inside = !inside;
    return inside;
}

void MarkQuadMasked(rcCompactHeightfield& chf, const f32 (*quad)[2], f32 minHeight, f32 maxHeight, u8 value, u8 mask)
{
    // The quad's bounds limit the cells visited; the centre test below then decides for each of
    // them.
    f32 lo[2] = {quad[0][0], quad[0][1]}, hi[2] = {quad[0][0], quad[0][1]};
    for (i32 i = 1; i < 4; ++i)
        for (i32 k = 0; k < 2; ++k)
        {
            lo[k] = std::min(lo[k], quad[i][k]);
            hi[k] = std::max(hi[k], quad[i][k]);
        }
    i32 x0, x1, z0, z1;
    if (!CellRange(lo[0], hi[0], chf.bmin[0], chf.cs, chf.width, x0, x1) ||
        !CellRange(lo[1], hi[1], chf.bmin[2], chf.cs, chf.height, z0, z1))
        return;
    const i32 minY = HeightCell(minHeight, chf), maxY = HeightCell(maxHeight, chf);
    for (i32 z = z0; z <= z1; ++z)
        for (i32 x = x0; x <= x1; ++x)
        {
            const f32 px = chf.bmin[0] + (f32(x) + 0.5f) * chf.cs, pz = chf.bmin[2] + (f32(z) + 0.5f) * chf.cs;
            if (InsideQuad(quad, px, pz))
                MarkMasked(chf, x, z, minY, maxY, value, mask);
        }
}

void ApplyMark(rcCompactHeightfield& chf, const qSDetourAreaMark& mark, f32 grow)
{
    qCBox3 box = mark.m_oBox;
    if (mark.m_bGrowByAgentRadius)
    {
        box.m_v3Min = box.m_v3Min - qCVec3(grow, 0.0f, grow);
        box.m_v3Max = box.m_v3Max + qCVec3(grow, 0.0f, grow);
    }
    const u8 value = mark.m_oValue.m_u8Flags, mask = mark.m_oMask.m_u8Flags;
    const qCMatrix4* m = mark.m_pTransform;
    // The shared identity is recognised by its address, which lets untransformed marks take the
    // plain box path without comparing matrices.
    if (!m || m == &qSDetourAreaMark::SharedIdentity())
    {
        const f32 lo[3] = {box.m_v3Min[0], box.m_v3Min[1], box.m_v3Min[2]};
        const f32 hi[3] = {box.m_v3Max[0], box.m_v3Max[1], box.m_v3Max[2]};
        MarkBoxMasked(chf, lo, hi, value, mask);
        return;
    }
    // Only the outline in x and z goes through the transform. Heights are the box's own, shifted
    // by the height of the transformed origin: -1..2 at height 10 gives 9..12.
    const qCVec3 corners[4] = {qCVec3(box.m_v3Min[0], 0.0f, box.m_v3Min[2]), qCVec3(box.m_v3Max[0], 0.0f, box.m_v3Min[2]),
                               qCVec3(box.m_v3Max[0], 0.0f, box.m_v3Max[2]), qCVec3(box.m_v3Min[0], 0.0f, box.m_v3Max[2])};
    f32 quad[4][2];
    for (i32 i = 0; i < 4; ++i)
    {
        const qCVec3 p = m->TransformPoint(corners[i]);
        quad[i][0] = p[0];
        quad[i][1] = p[2];
    }
    const f32 ty = m->TransformPoint(qCVec3(0.0f, 0.0f, 0.0f))[1];
    MarkQuadMasked(chf, quad, ty + box.m_v3Min[1], ty + box.m_v3Max[1], value, mask);
}

// Recast's structures of one build, freed however the build ends.
struct SRecastScratch
{
    rcHeightfield* m_pSolid = nullptr;
    rcCompactHeightfield* m_pCompact = nullptr;
    rcContourSet* m_pContours = nullptr;
    rcPolyMesh* m_pPolys = nullptr;
    rcPolyMeshDetail* m_pDetail = nullptr;
    ~SRecastScratch()
    {
        // Recast's free functions accept null, so a build that stops halfway frees just what it
        // had allocated.
        rcFreeHeightField(m_pSolid);
        rcFreeCompactHeightfield(m_pCompact);
        rcFreeContourSet(m_pContours);
        rcFreePolyMesh(m_pPolys);
        rcFreePolyMeshDetail(m_pDetail);
    }
};
} // namespace

namespace
{
// What differs between a tile's build and a whole single mesh's.
struct SPipeline
{
    // The heightfield's bounds in world units, with its size in cells below. The two must agree
    // with the cell size, since RunRecast passes them on as they are.
    f32 m_afMin[3] = {};
    f32 m_afMax[3] = {};
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
    // Walkable triangles take their source's area (else Recast's walkable area).
    bool m_bSourceAreas = true;
    const std::vector<qSDetourAreaMark>* m_pMarks = nullptr;
    // In world units, and used only by marks that ask to grow by the agent radius.
    f32 m_fMarkGrow = 0.0f;
    // Filled from the compact heightfield when set.
    qSTriangleMesh* m_pVoxelMesh = nullptr;
};

// 1. The sources' triangles in world coordinates, with their areas; false when there are none
// or a vertex is not finite.
struct STriangles
{
    // Three floats for each vertex, three indices for each triangle, and one area for each
    // triangle. RunRecast relies on the areas and triangles staying in step.
    std::vector<f32> verts;
    std::vector<i32> tris;
    std::vector<u8> sourceAreas;
};

bool GatherTriangles(const qCDetourTileBuildInput& input, STriangles& out)
{
    std::vector<f32>& verts = out.verts;
    std::vector<i32>& tris = out.tris;
    std::vector<u8>& sourceAreas = out.sourceAreas;
    for (const qSDetourTriangleSource& source : input.GetSources())
    {
        const qSTriangleMesh* mesh = source.m_pMesh;
        if (!mesh)
            continue;
        // Indices are shifted past the vertices of earlier sources: after a source of 8 vertices,
        // index 2 of the next becomes 10.
        const i32 base = i32(verts.size() / 3);
        for (const qSVertex& v : mesh->m_vVertices)
        {
            const qCVec3 p = source.m_pTransform ? source.m_pTransform->TransformPoint(v.m_v3Position) : v.m_v3Position;
            verts.insert(verts.end(), {p[0], p[1], p[2]});
        }
        for (const qSTriangle& t : mesh->m_vTriangles)
        {
            // A triangle naming a vertex its mesh lacks is dropped.
            if (t.m_auIndex[0] >= mesh->GetNbVertices() || t.m_auIndex[1] >= mesh->GetNbVertices() ||
                t.m_auIndex[2] >= mesh->GetNbVertices())
                continue;
            tris.insert(tris.end(), {base + i32(t.m_auIndex[0]), base + i32(t.m_auIndex[1]), base + i32(t.m_auIndex[2])});
            // Added only for triangles that were kept, so a dropped one cannot shift the areas of
            // those after it.
            sourceAreas.push_back(source.m_u8Area);
        }
    }
    if (tris.empty())
        return false;
    // One bad vertex rejects the whole input, even if no triangle uses it, because rasterizing
    // turns coordinates into cell indices.
    for (f32 v : verts)
        if (!std::isfinite(v))
            return false;
    return true;
}

// One quad per span of the compact heightfield, coloured by its area, lighter on every other cell.
void BuildVoxelDebugMesh(const rcCompactHeightfield& chf, qSTriangleMesh& out)
{
    // Emptied first, so a mesh used for several builds does not pile up old quads.
    out.m_vVertices.Clear();
    out.m_vTriangles.Clear();
    for (i32 z = 0; z < chf.height; ++z)
        for (i32 x = 0; x < chf.width; ++x)
        {
            const rcCompactCell& cell = chf.cells[x + z * chf.width];
            for (u32 i = cell.index; i < u32(cell.index) + u32(cell.count); ++i)
            {
                const u8 area = chf.areas[i];
                // Red is unwalkable, blue is Recast's default walkable area of 63, and grey is any
                // other area.
                qCColor c = area == 0 ? qCColor(1.0f, 0.0f, 0.0f, 1.0f)
                                      : (area == 63 ? qCColor(0.0f, 0.0f, 1.0f, 1.0f) : qCColor(0.5f, 0.5f, 0.5f, 1.0f));
                if ((x & 1) == (z & 1))
                {
                    c.m_fR = std::min(c.m_fR + 0.1f, 1.0f);
                    c.m_fG = std::min(c.m_fG + 0.1f, 1.0f);
                    c.m_fB = std::min(c.m_fB + 0.1f, 1.0f);
                }
                // Drawn one height cell above the span's floor: span height 4 with a cell height
                // of 0.2 over a base of 0 gives 1.0.
                const f32 y = f32(chf.spans[i].y + 1) * chf.ch + chf.bmin[1];
                const f32 x0 = chf.bmin[0] + f32(x) * chf.cs, z0 = chf.bmin[2] + f32(z) * chf.cs;
                const u32 base = out.GetNbVertices();
                const f32 corners[4][2] = {{x0, z0}, {x0 + chf.cs, z0}, {x0 + chf.cs, z0 + chf.cs}, {x0, z0 + chf.cs}};
                for (const auto& corner : corners)
                {
                    qSVertex v;
                    v.m_v3Position = qCVec3(corner[0], y, corner[1]);
                    v.m_cColor = c;
                    out.m_vVertices.Append(v);
                }
                out.m_vTriangles.Append(qSTriangle{{base, base + 2, base + 1}});
                out.m_vTriangles.Append(qSTriangle{{base, base + 3, base + 2}});
            }
        }
}

// 2-13: the heightfield to the detail mesh; false when a Recast step fails.
bool RunRecast(qCDetourContext& context, const rcConfig& r, const SPipeline& pipeline, STriangles& in,
               SRecastScratch& scratch)
{
    std::vector<f32>& verts = in.verts;
    std::vector<i32>& tris = in.tris;
    const std::vector<u8>& sourceAreas = in.sourceAreas;
    const i32 triCount = i32(tris.size() / 3);
    scratch.m_pSolid = rcAllocHeightfield();
    if (!scratch.m_pSolid || !rcCreateHeightfield(&context, *scratch.m_pSolid, pipeline.m_iWidth, pipeline.m_iHeight,
                                                  pipeline.m_afMin, pipeline.m_afMax, r.cs, r.ch))
        return false;
    // Starts at 0, which Recast reads as unwalkable, because the next call writes only the
    // triangles that are flat enough. Steep triangles stay 0 whatever area their source has.
    std::vector<u8> areas(size_t(triCount), 0);
    rcMarkWalkableTriangles(&context, r.walkableSlopeAngle, verts.data(), i32(verts.size() / 3), tris.data(), triCount,
                            areas.data());
    if (pipeline.m_bSourceAreas)
        for (i32 i = 0; i < triCount; ++i)
            if (areas[size_t(i)] == RC_WALKABLE_AREA)
                areas[size_t(i)] = sourceAreas[size_t(i)];
    if (!rcRasterizeTriangles(&context, verts.data(), i32(verts.size() / 3), tris.data(), areas.data(), triCount,
                              *scratch.m_pSolid, r.walkableClimb))
        return false;
    // This filter can make spans walkable again, so it runs before the two that take walkability
    // away.
    rcFilterLowHangingWalkableObstacles(&context, r.walkableClimb, *scratch.m_pSolid);
    rcFilterLedgeSpans(&context, r.walkableHeight, r.walkableClimb, *scratch.m_pSolid);
    rcFilterWalkableLowHeightSpans(&context, r.walkableHeight, *scratch.m_pSolid);
    scratch.m_pCompact = rcAllocCompactHeightfield();
    if (!scratch.m_pCompact ||
        !rcBuildCompactHeightfield(&context, r.walkableHeight, r.walkableClimb, *scratch.m_pSolid, *scratch.m_pCompact))
        return false;
    // Freed early because the compact form replaces it. Setting the pointer to null keeps the
    // scratch destructor from freeing it a second time.
    rcFreeHeightField(scratch.m_pSolid);
    scratch.m_pSolid = nullptr;
    // Erosion runs before the marks, so ground that a mark closes is not widened by the agent
    // radius. A mark that needs this distance asks for it with its grow flag.
    if (!rcErodeWalkableArea(&context, r.walkableRadius, *scratch.m_pCompact))
        return false;
    // 9. Area marks, in input order.
    if (pipeline.m_pMarks)
        for (const qSDetourAreaMark& mark : *pipeline.m_pMarks)
            ApplyMark(*scratch.m_pCompact, mark, pipeline.m_fMarkGrow);
    // 10-13.
    scratch.m_pContours = rcAllocContourSet();
    scratch.m_pPolys = rcAllocPolyMesh();
    scratch.m_pDetail = rcAllocPolyMeshDetail();
    // The steps run left to right, each on the output of those before it, and stop at the first
    // failure. The monotone region split needs no distance field, so none is built.
    if (!scratch.m_pContours || !scratch.m_pPolys || !scratch.m_pDetail ||
        !rcBuildRegionsMonotone(&context, *scratch.m_pCompact, r.borderSize, r.minRegionArea, r.mergeRegionArea) ||
        !rcBuildContours(&context, *scratch.m_pCompact, r.maxSimplificationError, r.maxEdgeLen, *scratch.m_pContours) ||
        !rcBuildPolyMesh(&context, *scratch.m_pContours, r.maxVertsPerPoly, *scratch.m_pPolys) ||
        !rcBuildPolyMeshDetail(&context, *scratch.m_pPolys, *scratch.m_pCompact, r.detailSampleDist,
                               r.detailSampleMaxError, *scratch.m_pDetail))
        return false;
    // Taken after the marks, so the colours show the final areas. A failed build never gets here
    // and leaves the caller's voxel mesh as it was.
    if (pipeline.m_pVoxelMesh)
        BuildVoxelDebugMesh(*scratch.m_pCompact, *pipeline.m_pVoxelMesh);
    return true;
}
// 15-16: Detour's data from the polygon and detail meshes, with the tile's connections when given.
qSDetourTileBuildResult CreateDetourData(const rcPolyMesh& pm, const rcPolyMeshDetail& detail, const rcConfig& r,
                                         f32 walkableHeight, f32 walkableRadius, f32 walkableClimb,
                                         const qSDetourTileBuildParams* params)
{
    qSDetourTileBuildResult result;
    // Detour's polygons hold a fixed number of vertices, so a mesh with larger ones gives an empty
    // result.
    if (pm.nvp > DT_VERTS_PER_POLYGON)
        return result;
    dtNavMeshCreateParams p;
    // Fields not set below must read as zero or null, above all those of the connections when
    // there are none.
    std::memset(&p, 0, sizeof(p));
    p.verts = pm.verts;
    p.vertCount = pm.nverts;
    p.polys = pm.polys;
    p.polyAreas = pm.areas;
    p.polyFlags = pm.flags;
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = detail.meshes;
    p.detailVerts = detail.verts;
    p.detailVertsCount = detail.nverts;
    p.detailTris = detail.tris;
    p.detailTriCount = detail.ntris;
    const i32 connections =
        params ? std::clamp(params->m_iConnectionCount, 0, qSDetourTileBuildParams::kMaxConnections) : 0;
    if (connections > 0)
    {
        p.offMeshConVerts = params->m_afConnectionVerts;
        p.offMeshConRad = params->m_afConnectionRadius;
        p.offMeshConDir = params->m_au8ConnectionDir;
        p.offMeshConAreas = params->m_au8ConnectionArea;
        p.offMeshConFlags = params->m_au16ConnectionFlags;
        p.offMeshConUserID = params->m_auConnectionUserId;
        p.offMeshConCount = connections;
    }
    p.tileX = params ? params->m_iTileX : 0;
    // Detour's second tile axis is called y but counts along z here.
    p.tileY = params ? params->m_iTileZ : 0;
    p.tileLayer = 0;
    // Recast has already taken the border off these bounds. With a border of 4 cells of 0.25, a
    // heightfield that starts at 15 gives a polygon mesh that starts at 16, the tile's own edge.
    rcVcopy(p.bmin, pm.bmin);
    rcVcopy(p.bmax, pm.bmax);
    p.walkableHeight = walkableHeight;
    p.walkableRadius = walkableRadius;
    p.walkableClimb = walkableClimb;
    p.cs = r.cs;
    p.ch = r.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // On failure the result keeps no data. On success the block comes from Detour's allocator, so
    // whoever receives the result must release it with dtFree, as BuildTile does.
    if (dtCreateNavMeshData(&p, &data, &size))
    {
        result.m_pData = data;
        result.m_iDataSize = size;
    }
    return result;
}
} // namespace

qSDetourTileBuildResult BuildTileData(const qCDetourNavMeshConfig& config, const qSDetourTileBuildParams& params,
                                      const qCDetourTileBuildInput& input)
{
    qSDetourTileBuildResult result;
    const rcConfig& r = config.m_oRecast;
    // The comparisons are negated so that a NaN cell size is refused as well.
    if (!params.m_pTileMin || !params.m_pTileMax || r.tileSize <= 0 || !(r.cs > 0.0f) || !(r.ch > 0.0f))
        return result;
    STriangles triangles;
    if (!GatherTriangles(input, triangles))
        return result;
    qCDetourContext context;
    SRecastScratch scratch;
    // 2. The tile's heightfield, with a border of border-size cells on every side.
    SPipeline pipeline;
    // The border lets geometry beyond the edge act on the tile's outer cells. A tile of 64 cells
    // with a border of 4 is built 72 wide, and with cells of 0.25 the range 16..32 becomes 15..33.
    const f32 border = f32(r.borderSize) * r.cs;
    pipeline.m_iWidth = pipeline.m_iHeight = r.tileSize + 2 * r.borderSize;
    for (u32 k = 0; k < 3; ++k)
    {
        // The height range stays as it is; the border lies only sideways.
        const f32 grow = k == 1 ? 0.0f : border;
        pipeline.m_afMin[k] = (*params.m_pTileMin)[k] - grow;
        pipeline.m_afMax[k] = (*params.m_pTileMax)[k] + grow;
    }
    pipeline.m_pMarks = &input.GetAreaMarks();
    // The radius in whole cells turned back into world units: 2 cells of 0.25 grow a mark by 0.5.
    pipeline.m_fMarkGrow = f32(r.walkableRadius) * r.cs;
    if (!RunRecast(context, r, pipeline, triangles, scratch))
        return result;
    rcPolyMesh& pm = *scratch.m_pPolys;
    // 14. A polygon's flags are its area.
    for (i32 i = 0; i < pm.npolys; ++i)
        pm.flags[i] = pm.areas[i];
    // Triangles alone do not ensure polygons: if all of them are too steep nothing walkable
    // remains, and the result is empty.
    if (pm.nverts < 1)
        return result;
    return CreateDetourData(pm, *scratch.m_pDetail, r, f32(r.walkableHeight) * r.ch, config.m_fWalkableRadius,
                            config.m_fWalkableClimb, &params);
}

qSDetourTileBuildResult BuildSingleMeshData(const rcConfig& config, const qCDetourTileBuildInput& input,
                                            qCBox3& sourceBounds, qSTriangleMesh* voxelMesh)
{
    qSDetourTileBuildResult result;
    if (!(config.cs > 0.0f) || !(config.ch > 0.0f) || config.width <= 0 || config.height <= 0)
        return result;
    STriangles triangles;
    if (!GatherTriangles(input, triangles))
        return result;
    // Set once triangles have been gathered, so the caller gets the bounds even if a later step
    // fails. On the earlier returns its box is left unchanged.
    sourceBounds = qCBox3::Empty;
    for (size_t i = 0; i < triangles.verts.size(); ++i)
    {
        sourceBounds.m_v3Min[u32(i % 3)] = std::min(sourceBounds.m_v3Min[u32(i % 3)], triangles.verts[i]);
        sourceBounds.m_v3Max[u32(i % 3)] = std::max(sourceBounds.m_v3Max[u32(i % 3)], triangles.verts[i]);
    }
    qCDetourContext context;
    SRecastScratch scratch;
    SPipeline pipeline;
    pipeline.m_iWidth = config.width;
    pipeline.m_iHeight = config.height;
    rcVcopy(pipeline.m_afMin, config.bmin);
    rcVcopy(pipeline.m_afMax, config.bmax);
    // Source areas are ignored here: flat triangles keep Recast's default walkable area.
    pipeline.m_bSourceAreas = false;
    pipeline.m_pVoxelMesh = voxelMesh;
    if (!RunRecast(context, config, pipeline, triangles, scratch))
        return result;
    rcPolyMesh& pm = *scratch.m_pPolys;
    for (i32 i = 0; i < pm.npolys; ++i)
        pm.flags[i] = 1;
    // The single mesh's own agent: 2 high, 4 wide, climbing 0.9.
    return CreateDetourData(pm, *scratch.m_pDetail, config, 2.0f, 4.0f, 0.9f, nullptr);
}

void FillDetourConnections(const qCDetourNavMeshByTiles& mesh, qSDetourTileBuildParams& params)
{
    for (const qCDetourOffMeshLink* link : mesh.GetOffMeshLinks())
    {
        // Appends after the connections already in the parameters. Once the arrays are full, the
        // remaining links in list order are left out.
        const i32 n = params.m_iConnectionCount;
        if (n >= qSDetourTileBuildParams::kMaxConnections)
            break;
        for (u32 k = 0; k < 3; ++k)
        {
            // Six floats for each connection, start then end: connection 2 has its start at 12..14
            // and its end at 15..17. The mesh's links are offered to each tile, and Detour keeps
            // those that start in it.
            params.m_afConnectionVerts[n * 6 + i32(k)] = link->m_v3Start[k];
            params.m_afConnectionVerts[n * 6 + 3 + i32(k)] = link->m_v3End[k];
        }
        params.m_afConnectionRadius[n] = link->GetEffectiveRadius();
        params.m_au8ConnectionDir[n] = link->m_bBidirectional ? 1 : 0;
        // Area and flags get the same value, in line with BuildTileData, where a polygon's flags
        // are its area.
        params.m_au8ConnectionArea[n] = link->GetEffectiveFlags();
        params.m_au16ConnectionFlags[n] = link->GetEffectiveFlags();
        params.m_auConnectionUserId[n] = link->m_uId;
        params.m_iConnectionCount = n + 1;
    }
}

void GatherDetourTileInput(qCDetourMeshTile& tile, qCDetourNavMeshByTiles& mesh, qCDetourTileBuildInput& input)
{
    const qCDetourNavMeshConfig& config = mesh.m_oConfig;
    // Computed before the request copies it, so the builder does not see an outdated box.
    tile.m_oTileBox = ComputeDetourTileBox(config, tile.m_iTileX, tile.m_iTileZ);
    qSDetourTileBuildRequest request;
    request.m_pNavMesh = &mesh;
    request.m_pTile = &tile;
    request.m_oMeshVolume = config.Ui_GetBounding();
    request.m_oTileBox = tile.m_oTileBox;
    // A mesh in a world asks the world's builder as it stands; one outside any world its own.
    qIDetourMeshTileTriangleBuilder* own = mesh.m_pTriangleBuilder;
    qIDetourMeshTileTriangleBuilder& builder = mesh.GetWorld() ? mesh.GetWorld()->GetTileTriangleBuilder()
                                               : own ? *own
                                                     : qCNullDetourMeshTileTriangleBuilder::GetShared();
    builder.BuildTriangles(request, input);
    // The limit of 8 keeps the shifted bit within the 8-bit area.
    if (tile.m_bCheckerTest && tile.m_uCheckerFlagBit < 8)
    {
        const u8 m = u8(1u << tile.m_uCheckerFlagBit);
        const f32 square = f32(tile.m_uCheckerSquareSize);
        // Even squares clear the bit and odd ones set it, leaving other bits alone: with bit 2,
        // area 1 stays 1 on even squares and becomes 5 on odd ones. Added after the builder's
        // marks, so it has the last word on that bit.
        input.AddCheckerMarks(tile.m_oTileBox, square, square, 0, m, m, m);
    }
}

void BuildTile(qCDetourMeshTile& tile, qCDetourNavMeshByTiles& mesh, qCDetourTileBuildInput* input)
{
    // A built tile is left alone, generation included; its built flag has to be cleared before it
    // can be built again.
    if (!mesh.m_bGridReady || tile.m_bBuilt)
        return;
    const qCDetourNavMeshConfig& config = mesh.m_oConfig;
    const rcConfig& r = config.m_oRecast;
    tile.m_oTileBox = ComputeDetourTileBox(config, tile.m_iTileX, tile.m_iTileZ);
    qCDetourTileBuildInput local;
    // An input gathered earlier is used as it is. Otherwise the tile gathers into a local one,
    // which frees its sources when this function ends.
    if (!input)
    {
        input = &local;
        GatherDetourTileInput(tile, mesh, local);
    }
    // The products are taken in 64 bits so that large tile indices cannot overflow.
    tile.m_bInsideGrid = !(i64(r.tileSize) * tile.m_iTileX > r.width || i64(r.tileSize) * tile.m_iTileZ > r.height ||
                           tile.m_iTileX < 0 || tile.m_iTileZ < 0);
    if (tile.m_bInsideGrid)
    {
        if (input->HasTriangles())
        {
            qSDetourTileBuildParams params;
            params.m_iTileX = tile.m_iTileX;
            params.m_iTileZ = tile.m_iTileZ;
            params.m_pTileMin = &tile.m_oTileBox.m_v3Min;
            params.m_pTileMax = &tile.m_oTileBox.m_v3Max;
            FillDetourConnections(mesh, params);
            const qSDetourTileBuildResult result = BuildTileData(config, params, *input);
            tile.SetData(result.m_pData, result.m_iDataSize);
            // The block is released right after the tile has received it, so the tile must not
            // hold on to this pointer. Freeing null after a failed build does nothing.
            dtFree(result.m_pData);
            // With triangles present the tile counts as built even if the result held no data, so
            // it is not tried again while the flag stands.
            tile.m_bBuilt = true;
            ++mesh.m_iBuiltTileCount;
            mesh.m_bDebugMeshDirty = true;
        }
        else
        {
            tile.m_bBuiltEmpty = true;
            // The built flag stays false, so a later call can build the tile once there are
            // triangles.
            tile.m_bBuilt = false;
        }
    }
    // Stamped for empty tiles and those outside the grid too, which shows that this generation has
    // dealt with them.
    tile.m_iBuildGeneration = mesh.m_iBuildGeneration;
}
