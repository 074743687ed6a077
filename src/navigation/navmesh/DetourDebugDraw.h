// The navigation library's drawing routed into the engine's immediate renderer: line batches are
// drawn at once, triangles are gathered into one mesh drawn before the next line batch (or at the
// end). Polygon colours come from the navigation flag manager. Main thread, one draw call.
#pragma once

#include "partitioning/TriangleMesh.h"
#include "platform/Types.h"

#include <DebugDraw.h>

#include <vector>

class dtNavMesh;
class qCImRenderer;

class qCDetourDebugDraw : public duDebugDraw
{
public:
    qCDetourDebugDraw(qCImRenderer& renderer, f32 verticalOffset) : m_rRenderer(renderer), m_fVerticalOffset(verticalOffset) {}
    qCDetourDebugDraw(const qCDetourDebugDraw&) = delete;
    qCDetourDebugDraw& operator=(const qCDetourDebugDraw&) = delete;
    ~qCDetourDebugDraw() override;

    void depthMask(bool) override {}
    void texture(bool) override {}
    void begin(duDebugDrawPrimitives primitive, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int colour) override { vertex(pos[0], pos[1], pos[2], colour, 0.0f, 0.0f); }
    void vertex(const float x, const float y, const float z, unsigned int colour) override
    {
        vertex(x, y, z, colour, 0.0f, 0.0f);
    }
    void vertex(const float* pos, unsigned int colour, const float* uv) override
    {
        vertex(pos[0], pos[1], pos[2], colour, uv[0], uv[1]);
    }
    void vertex(const float x, const float y, const float z, unsigned int colour, const float u, const float v) override;
    void end() override;
    // The flag manager's colour for the area's flags.
    unsigned int areaToCol(unsigned int area) override;

    void Reserve(u32 vertices) { m_vVertices.reserve(vertices); }
    void SetDepthTestOff(bool off) { m_bDepthTestOff = off; }
    // Draws the gathered triangles, if any, and empties the mesh.
    void Flush();

private:
    struct SVertex
    {
        f32 m_afPosition[3];
        f32 m_afUv[2];
        f32 m_afColour[4];
    };

    qCImRenderer& m_rRenderer;
    f32 m_fVerticalOffset;
    bool m_bDepthTestOff = false;
    // Points before the first begin: switching from them flushes nothing.
    duDebugDrawPrimitives m_ePrimitive = DU_DRAW_POINTS;
    f32 m_fSize = 1.0f;
    std::vector<SVertex> m_vVertices;
    qSTriangleMesh m_oTriangles;
};

// Tools: the leaf nodes of the bounding-volume tree of every tile (tile index -1) or of one tile,
// each a magenta box in world units.
void DrawDetourBVTree(qCImRenderer& renderer, const dtNavMesh& mesh, i32 tileIndex = -1);
// Tools: the vertices and polygons (as fans from their first vertex) of 'DNAV' version 7 tile data
// appended to out; other data adds nothing. False when the data is not such a tile.
bool DetourTileDataToTriangles(const u8* data, i32 size, qSTriangleMesh& out);
