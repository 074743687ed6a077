/*
 * Feeds debug drawing into renderers that record calls instead of drawing, then checks the order,
 * colours and shapes that arrive. The first tests drive the Detour draw adapter directly, the
 * middle ones draw whole meshes built from a small strip tile of two quads, and the last ones look
 * at the bounding volume tree and at tile data turned into triangles. Polygon colours depend on
 * the shared flags manager, so the tests that compare them with its flags reset it first.
 */
#include "navigation/navmesh/DetourDebugDraw.h"

#include "game_framework/navigation/DetourFlags.h"
#include "maths/ImRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DetourDebugDrawTest
{
// Records what reaches the renderer, in order.
class CRecorder : public qCImRenderer
{
public:
    // Only the height of the line's first end is kept, which is enough to see the lift.
    void DrawLine(const qCVec3& a, const qCVec3&, const qSImDrawParams& params) override
    {
        m_vEvents.push_back("line");
        m_fLastY = a[1];
        m_oLastColour = params.m_oColor;
    }
    void DrawTriangleMesh(const qSTriangleMesh& mesh, const qSImDrawParams& params) override
    {
        // Gives entries such as "tris 2", so one list shows both the order of calls and the size
        // of each batch.
        m_vEvents.push_back((params.m_bWireframe ? "wire " : "tris ") + std::to_string(mesh.GetNbTriangles()));
    }
    std::vector<std::string> m_vEvents;
    f32 m_fLastY = 0.0f;
    qCColor m_oLastColour;
};

TEST(DetourDebugDraw, TrianglesGoBeforeTheNextLinesAndColoursLoseAlpha)
{
    CRecorder recorder;
    {
        // The inner scope matters: the last triangles are sent when the adapter is destroyed, and
        // that is checked after the closing brace. The 0.25 is added to each height, so a line at
        // 1.0 arrives at 1.25.
        qCDetourDebugDraw draw(recorder, 0.25f);
        draw.begin(DU_DRAW_TRIS);
        for (int i = 0; i < 6; ++i)
            draw.vertex(float(i), 0.0f, 0.0f, 0xFF0000FFu);
        draw.end();
        // end() alone sends no triangles; they are held until lines begin or the drawing ends.
        EXPECT_TRUE(recorder.m_vEvents.empty());
        draw.begin(DU_DRAW_LINES, 2.0f);
        draw.vertex(0.0f, 1.0f, 0.0f, 0xFF00FF00u);
        draw.vertex(1.0f, 1.0f, 0.0f, 0u);
        // A third vertex has no partner, so just one line comes out of the three.
        draw.vertex(2.0f, 1.0f, 0.0f, 0u);
        draw.end();
        // Lines then triangles: the triangles wait for the end of the drawing.
        draw.begin(DU_DRAW_TRIS);
        draw.vertex(0.0f, 0.0f, 0.0f, 0u);
        draw.vertex(1.0f, 0.0f, 0.0f, 0u);
        draw.vertex(0.0f, 0.0f, 1.0f, 0u);
        draw.end();
        EXPECT_EQ(recorder.m_vEvents, (std::vector<std::string>{"tris 2", "line"}));
        EXPECT_FLOAT_EQ(recorder.m_fLastY, 1.25f);
        // The line takes the colour of its first vertex, as the second one is 0. Its full alpha of
        // 0xFF is replaced by 0.5.
        EXPECT_FLOAT_EQ(recorder.m_oLastColour.m_fG, 1.0f);
        EXPECT_FLOAT_EQ(recorder.m_oLastColour.m_fA, 0.5f);
    }
    EXPECT_EQ(recorder.m_vEvents.back(), "tris 1");
}

TEST(DetourDebugDraw, PolygonColoursComeFromTheFlags)
{
    qCDetourFlagsMgr::GetInstance().Reset();
    CRecorder recorder;
    qCDetourDebugDraw draw(recorder, 0.0f);
    // Calls go through the library's base class, the way Detour's own drawing code reaches the
    // override.
    duDebugDraw& library = draw;
    EXPECT_EQ(library.areaToCol(0x04), qCDetourFlagsMgr::GetInstance().GetAreaColour(0x04, 64));
    EXPECT_EQ(library.areaToCol(0x3F), qCDetourFlagsMgr::GetInstance().GetAreaColour(0x3F, 64));
}
} // namespace DetourDebugDrawTest

#include "NavTestTiles.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMesh.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"

namespace DetourDebugDrawTest
{
class CColourRecorder : public qCImRenderer
{
public:
    void DrawTriangleMesh(const qSTriangleMesh& mesh, const qSImDrawParams&) override
    {
        for (const qSVertex& v : mesh.m_vVertices)
            m_vColours.push_back(v.m_cColor);
        // Both members add up over all calls, so a fresh recorder is needed for each drawing that
        // is counted.
        m_uTriangles += mesh.GetNbTriangles();
    }
    std::vector<qCColor> m_vColours;
    u32 m_uTriangles = 0;
};

// The strip tile's two polygons carry area 1: they are drawn in flag 0's blue, lifted.
TEST(DetourDebugDraw, TiledMeshDrawsItsPolygonsInTheirFlagColour)
{
    qCDetourFlagsMgr::GetInstance().Reset();
    qCDetourNavMeshByTiles mesh;
    CColourRecorder none;
    mesh.DebugDraw(none);
    EXPECT_EQ(none.m_uTriangles, 0u);
    // Bounds and sizes must be in place before InitGrid. Eight cells of 0.25 m make a tile of 2 m,
    // so the 4 m bounds hold two tiles a side.
    mesh.m_oLocalBounds = qCBox3(0.0f, -1.0f, 0.0f, 4.0f, 1.0f, 4.0f);
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.m_oRecast.tileSize = 8;
    ASSERT_TRUE(mesh.InitGrid());
    qCDetourMeshTile tile;
    const std::vector<unsigned char> data = MakeStripTile();
    // The tile is filled from ready-made data and flagged as built by hand, so no mesh build is
    // needed.
    tile.SetData(data.data(), i32(data.size()));
    tile.m_bBuilt = true;
    ASSERT_TRUE(tile.AddToNavMesh(mesh));
    CColourRecorder recorder;
    mesh.DebugDraw(recorder);
    ASSERT_GE(recorder.m_uTriangles, 2u);
    u32 blue = 0;
    // The limit of 0.9 leaves out the dark blue of the polygon debug mesh, which is near 0.5. Two
    // triangles with three vertices each give the six expected below.
    for (const qCColor& c : recorder.m_vColours)
        if (c.m_fB > 0.9f && c.m_fR < 0.1f && c.m_fG < 0.1f)
            ++blue;
    EXPECT_GE(blue, 6u);
    // The polygon debug mesh: each quad's two detail triangles in dark blue, the second lighter.
    const qSTriangleMesh& debug = mesh.GetPolyDebugMesh();
    ASSERT_EQ(debug.GetNbTriangles(), 4u);
    EXPECT_EQ(debug.m_vVertices[0].m_cColor, qCColor(0.0f, 0.0f, 0.5f, 1.0f));
    // Triangles do not share vertices here, so vertex 3 opens the second triangle. Each channel is
    // 0.02 lighter: 0.5 becomes 0.52.
    EXPECT_EQ(debug.m_vVertices[3].m_cColor, qCColor(0.02f, 0.02f, 0.52f, 1.0f));
    // The second debug mesh beside it stays empty.
    EXPECT_EQ(mesh.GetSecondDebugMesh().GetNbTriangles(), 0u);
    EXPECT_EQ(mesh.GetSecondDebugMesh().GetNbVertices(), 0u);
    tile.RemoveFromNavMesh(mesh);
    CColourRecorder emptied;
    mesh.DebugDraw(emptied);
    EXPECT_EQ(emptied.m_uTriangles, 0u) << "rebuilt once the tile left";
}

TEST(DetourDebugDraw, SingleMeshDrawsItsPolygonDebugMesh)
{
    qCDetourNavMesh single;
    CColourRecorder none;
    single.DebugDraw(none);
    EXPECT_EQ(none.m_uTriangles, 0u);
    const std::vector<unsigned char> data = MakeStripTile();
    // AddSlot returns null when it succeeds.
    ASSERT_EQ(single.AddSlot(data.data(), i32(data.size())), nullptr);
    // Raised by hand so that DebugDraw builds the polygon mesh; drawing must lower it again.
    single.m_bPolyDebugMeshDirty = true;
    CColourRecorder recorder;
    single.DebugDraw(recorder);
    EXPECT_EQ(recorder.m_uTriangles, 4u);
    EXPECT_FALSE(single.m_bPolyDebugMeshDirty);
    ASSERT_FALSE(recorder.m_vColours.empty());
    EXPECT_EQ(recorder.m_vColours[0], qCColor(0.0f, 0.0f, 0.5f, 1.0f));
}
} // namespace DetourDebugDrawTest

namespace DetourDebugDrawTest
{
class CBoxRecorder : public qCImRenderer
{
public:
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4&, const qSImDrawParams& params) override
    {
        m_vBoxes.push_back({min, max});
        m_vColours.push_back(params.m_oColor);
    }
    std::vector<std::pair<qCVec3, qCVec3>> m_vBoxes;
    std::vector<qCColor> m_vColours;
};

// The strip tile at tile (1, 0) (origin x 2, cell 1 m): a magenta box per quad, in world units.
TEST(DetourDebugDraw, BVTreeLeavesAreMagentaWorldBoxes)
{
    qCDetourNavMesh single;
    const std::vector<unsigned char> data = MakeStripTile(1, 0);
    ASSERT_EQ(single.AddSlot(data.data(), i32(data.size())), nullptr);
    CBoxRecorder all;
    DrawDetourBVTree(all, single.GetDetourMesh());
    // The root (both quads) is no leaf; spare zeroed nodes, when the library keeps them, are.
    bool first = false, second = false;
    // The tree's order and node count are left open: both leaves must turn up somewhere, and the
    // root's box from x 2 to 4 must not.
    for (const auto& [min, max] : all.m_vBoxes)
    {
        EXPECT_FALSE(min == qCVec3(2.0f, 0.0f, 0.0f) && max == qCVec3(4.0f, 0.0f, 1.0f));
        first = first || (min == qCVec3(2.0f, 0.0f, 0.0f) && max == qCVec3(3.0f, 0.0f, 1.0f));
        second = second || (min == qCVec3(3.0f, 0.0f, 0.0f) && max == qCVec3(4.0f, 0.0f, 1.0f));
    }
    EXPECT_TRUE(first && second);
    for (const qCColor& c : all.m_vColours)
        EXPECT_EQ(c, qCColor(1.0f, 0.0f, 1.0f, 1.0f));
    CBoxRecorder none;
    DrawDetourBVTree(none, single.GetDetourMesh(), 5);
    EXPECT_TRUE(none.m_vBoxes.empty());
}

// Two quads over six vertices: two triangles each, fanned from each quad's first vertex.
TEST(DetourDebugDraw, TileDataBecomesFannedTriangles)
{
    const std::vector<unsigned char> data = MakeStripTile();
    qSTriangleMesh mesh;
    ASSERT_TRUE(DetourTileDataToTriangles(data.data(), i32(data.size()), mesh));
    ASSERT_EQ(mesh.GetNbVertices(), 6u);
    EXPECT_EQ(mesh.m_vVertices[4].m_v3Position, qCVec3(1.0f, 0.0f, 1.0f));
    ASSERT_EQ(mesh.GetNbTriangles(), 4u);
    // The first quad runs 0, 3, 4, 1, so its fan is (0, 3, 4) and then (0, 4, 1). The six vertices
    // are shared between the quads, not repeated per triangle.
    EXPECT_EQ(mesh.m_vTriangles[0].m_auIndex[0], 0u);
    EXPECT_EQ(mesh.m_vTriangles[0].m_auIndex[1], 3u);
    EXPECT_EQ(mesh.m_vTriangles[0].m_auIndex[2], 4u);
    EXPECT_EQ(mesh.m_vTriangles[1].m_auIndex[0], 0u);
    EXPECT_EQ(mesh.m_vTriangles[1].m_auIndex[2], 1u);
    std::vector<unsigned char> other = data;
    // A tile starts with the header's magic number, so changing the first byte makes the data
    // unrecognisable. The call must fail and leave the four triangles from the earlier call
    // untouched.
    other[0] ^= 0xFF;
    EXPECT_FALSE(DetourTileDataToTriangles(other.data(), i32(other.size()), mesh));
    EXPECT_EQ(mesh.GetNbTriangles(), 4u);
}
} // namespace DetourDebugDrawTest
