/*
 * Collects the vertices of each begin/end batch and turns them into calls to the immediate
 * renderer. Line batches are drawn in end, while triangles move into a mesh that waits for Flush.
 * Two separate tools follow: one draws the bounding-volume trees of loaded tiles, the other turns
 * raw tile bytes into a triangle mesh.
 */
#include "navigation/navmesh/DetourDebugDraw.h"

#include "game_framework/navigation/DetourFlags.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "navigation/navmesh/DetourTileCheck.h"

#include <DetourNavMesh.h>

#include <cstring>

// Draws what is still gathered, so the renderer, held by reference, must outlive this object.
qCDetourDebugDraw::~qCDetourDebugDraw()
{
    Flush();
}

void qCDetourDebugDraw::begin(duDebugDrawPrimitives primitive, float size)
{
    // Has to run before the size is replaced, since Flush draws the gathered triangles with
    // m_fSize.
    if (m_ePrimitive == DU_DRAW_TRIS && primitive == DU_DRAW_LINES)
        Flush();
    m_fSize = size;
    m_ePrimitive = primitive;
}

void qCDetourDebugDraw::vertex(const float x, const float y, const float z, unsigned int colour, const float u,
                               const float v)
{
    // Red is the lowest byte of the colour. The alpha byte is ignored and 0.5 used instead:
    // 0xFF0000FF becomes (1, 0, 0, 0.5).
    SVertex out{{x, y + m_fVerticalOffset, z},
                {u, v},
                {f32(colour & 0xFFu) / 255.0f, f32((colour >> 8) & 0xFFu) / 255.0f,
                 f32((colour >> 16) & 0xFFu) / 255.0f, 0.5f}};
    m_vVertices.push_back(out);
}

// Batches of other primitives, such as points and quads, draw nothing, but their vertices are
// still cleared.
void qCDetourDebugDraw::end()
{
    if (m_ePrimitive == DU_DRAW_LINES)
    {
        // A vertex without a partner is dropped: five vertices give two lines.
        for (size_t i = 0; i + 1 < m_vVertices.size(); i += 2)
        {
            const SVertex& a = m_vVertices[i];
            const SVertex& b = m_vVertices[i + 1];
            // A line has one colour, that of its first vertex.
            qSImDrawParams params(qCColor(a.m_afColour[0], a.m_afColour[1], a.m_afColour[2], a.m_afColour[3]));
            params.m_fSize = m_fSize;
            m_rRenderer.DrawLine(qCVec3(a.m_afPosition[0], a.m_afPosition[1], a.m_afPosition[2]),
                                 qCVec3(b.m_afPosition[0], b.m_afPosition[1], b.m_afPosition[2]), params);
        }
    }
    else if (m_ePrimitive == DU_DRAW_TRIS)
    {
        for (size_t i = 0; i + 2 < m_vVertices.size(); i += 3)
        {
            // Vertices are not shared between triangles, so each one's indices start at the
            // current count: with 6 vertices gathered, the next triangle is 6, 7, 8.
            const u32 base = m_oTriangles.GetNbVertices();
            for (size_t k = 0; k < 3; ++k)
            {
                const SVertex& in = m_vVertices[i + k];
                qSVertex v;
                v.m_v3Position = qCVec3(in.m_afPosition[0], in.m_afPosition[1], in.m_afPosition[2]);
                v.m_v2TexCoord = qCVec2(in.m_afUv[0], in.m_afUv[1]);
                v.m_cColor = qCColor(in.m_afColour[0], in.m_afColour[1], in.m_afColour[2], in.m_afColour[3]);
                m_oTriangles.m_vVertices.Append(v);
            }
            m_oTriangles.m_vTriangles.Append(qSTriangle{{base, base + 1, base + 2}});
        }
    }
    // Clearing keeps the vector's storage, so one Reserve serves later batches too.
    m_vVertices.clear();
}

void qCDetourDebugDraw::Flush()
{
    if (m_oTriangles.GetNbTriangles() == 0)
        return;
    qSImDrawParams params;
    params.m_fSize = m_fSize;
    params.m_bDepthTest = !m_bDepthTestOff;
    params.m_bAlphaBlend = true;
    // Filled: the immediate renderer draws a mesh as its wireframe by default.
    params.m_bWireframe = 0;
    m_rRenderer.DrawTriangleMesh(m_oTriangles, params);
    // Emptied after drawing so that no triangle is drawn twice and indices start at 0 again.
    m_oTriangles.m_vVertices.Clear();
    m_oTriangles.m_vTriangles.Clear();
}

unsigned int qCDetourDebugDraw::areaToCol(unsigned int area)
{
    // The library keeps its own colour for unwalkable polygons.
    if (area == 0)
        return duDebugDraw::areaToCol(area);
    // Detour stores a polygon's area in six bits, so the cast to u8 loses nothing.
    return qCDetourFlagsMgr::GetInstance().GetAreaColour(u8(area), 64);
}

namespace
{
void DrawTileBVTree(qCImRenderer& renderer, const dtMeshTile& tile)
{
    // An unused tile slot has no header. The negated comparison also turns away a NaN factor
    // before it is used as a divisor.
    if (!tile.header || !tile.bvTree || !(tile.header->bvQuantFactor > 0.0f))
        return;
    const f32 q = tile.header->bvQuantFactor;
    const f32* origin = tile.header->bmin;
    const qSImDrawParams params(qCColor(1.0f, 0.0f, 1.0f, 1.0f));
    for (i32 i = 0; i < tile.header->bvNodeCount; ++i)
    {
        const dtBVNode& node = tile.bvTree[i];
        // A negative index marks an inner node, where it holds the offset used to skip its
        // subtree.
        if (node.i < 0)
            continue;
        // Node bounds are whole steps from the tile's minimum: with a factor of 2 and an origin of
        // 10, a stored 6 lies at 6 / 2 + 10 = 13.
        const qCVec3 min(f32(node.bmin[0]) / q + origin[0], f32(node.bmin[1]) / q + origin[1],
                         f32(node.bmin[2]) / q + origin[2]);
        const qCVec3 max(f32(node.bmax[0]) / q + origin[0], f32(node.bmax[1]) / q + origin[1],
                         f32(node.bmax[2]) / q + origin[2]);
        renderer.DrawBoxMinMax(min, max, qCMatrix4(), params);
    }
}
} // namespace

void DrawDetourBVTree(qCImRenderer& renderer, const dtNavMesh& mesh, i32 tileIndex)
{
    // An index past the last tile draws nothing rather than falling back to every tile.
    if (tileIndex >= 0)
    {
        if (tileIndex < mesh.getMaxTiles())
            if (const dtMeshTile* tile = mesh.getTile(tileIndex))
                DrawTileBVTree(renderer, *tile);
        return;
    }
    for (i32 i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i))
            DrawTileBVTree(renderer, *tile);
}

bool DetourTileDataToTriangles(const u8* data, i32 size, qSTriangleMesh& out)
{
    // Only data whose layout holds together is walked.
    if (!data || CheckDetourTileData(data, size) != nullptr)
        return false;
    dtMeshHeader header;
    // Copied out because the byte buffer need not be aligned for the struct; vertices and polygons
    // below are read the same way.
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION)
        return false;
    // Rounds up to a multiple of 4, as the library pads each section: 5 becomes 8, 8 stays 8.
    const auto align4 = [](size_t x) { return (x + 3) & ~size_t(3); };
    const u8* verts = data + align4(sizeof(dtMeshHeader));
    const u8* polys = verts + align4(sizeof(f32) * 3 * size_t(header.vertCount));
    // The mesh may already hold vertices, so the tile's own indices are shifted by their number.
    const u32 base = out.GetNbVertices();
    for (i32 v = 0; v < header.vertCount; ++v)
    {
        f32 p[3];
        std::memcpy(p, verts + sizeof(p) * size_t(v), sizeof(p));
        qSVertex vertex;
        vertex.m_v3Position = qCVec3(p[0], p[1], p[2]);
        out.m_vVertices.Append(vertex);
    }
    for (i32 i = 0; i < header.polyCount; ++i)
    {
        dtPoly poly;
        std::memcpy(&poly, polys + sizeof(dtPoly) * size_t(i), sizeof(poly));
        // A polygon with vertices 0 to 3 gives triangles (0, 1, 2) and (0, 2, 3); one with two
        // vertices, as off-mesh links have, gives none.
        for (u32 k = 2; k < poly.vertCount; ++k)
            out.m_vTriangles.Append(qSTriangle{{base + poly.verts[0], base + poly.verts[k - 1], base + poly.verts[k]}});
    }
    return true;
}
