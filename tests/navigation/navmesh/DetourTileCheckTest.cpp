/*
 * Feeds a Detour tile blob, whole and then damaged in one place at a time, to CheckDetourTileData,
 * which returns null for a sound tile and a text naming the reason otherwise. STile builds a fresh
 * blob and finds each section from the counts in its header, so a damage function can reach one
 * field directly. The whole tile must also load into a real dtNavMesh and answer a query, which
 * shows that what the check accepts is usable.
 */
#include "navigation/navmesh/DetourTileCheck.h"

#include "NavTestTiles.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace DetourTileCheckTest
{
// Rounds up to a multiple of four, the alignment Detour gives each section of a tile: 13 becomes
// 16, and 16 stays 16.
int Align4(int x)
{
    return (x + 3) & ~3;
}

// Sections lie back to back: header, vertices, polygons, links, detail meshes, detail vertices,
// detail triangles, tree nodes. Each accessor starts from the one before it and reads the header's
// counts again, so a changed count moves the sections behind it. Pointers hold only until bytes is
// resized.
struct STile
{
    std::vector<unsigned char> bytes = MakeStripTile();
    dtMeshHeader* Header() { return reinterpret_cast<dtMeshHeader*>(bytes.data()); }
    unsigned char* Verts() { return bytes.data() + Align4(sizeof(dtMeshHeader)); }
    // A vertex is three floats, hence 12 bytes each.
    dtPoly* Polys() { return reinterpret_cast<dtPoly*>(Verts() + Align4(12 * Header()->vertCount)); }
    unsigned char* Links() { return reinterpret_cast<unsigned char*>(Polys()) + Align4(sizeof(dtPoly) * Header()->polyCount); }
    dtPolyDetail* Details() { return reinterpret_cast<dtPolyDetail*>(Links() + Align4(sizeof(dtLink) * Header()->maxLinkCount)); }
    unsigned char* Tris()
    {
        unsigned char* detailVerts = reinterpret_cast<unsigned char*>(Details()) + Align4(sizeof(dtPolyDetail) * Header()->detailMeshCount);
        return detailVerts + Align4(12 * Header()->detailVertCount);
    }
    // A detail triangle takes four bytes: three vertex indices and one byte of edge flags.
    dtBVNode* Nodes() { return reinterpret_cast<dtBVNode*>(Tris() + Align4(4 * Header()->detailTriCount)); }
    // No edge of the polygon's detail triangles lies on its boundary.
    void ClearDetailEdgeFlags(int poly)
    {
        const dtPolyDetail& d = Details()[poly];
        // The flags are the fourth byte of each triangle; with triBase 2 the first one cleared is
        // byte 2 * 4 + 3 = 11.
        for (unsigned t = 0; t < d.triCount; ++t)
            Tris()[(d.triBase + t) * 4 + 3] = 0;
    }
};

TEST(DetourTileCheck, BuiltTileIsAcceptedAndAnswersQueries)
{
    STile tile;
    ASSERT_FALSE(tile.bytes.empty());
    EXPECT_EQ(CheckDetourTileData(tile.bytes.data(), int(tile.bytes.size())), nullptr);
    // The third argument acts as an inclusive bound: 2 still takes this tile, 1 refuses it.
    EXPECT_EQ(CheckDetourTileData(tile.bytes.data(), int(tile.bytes.size()), 2), nullptr);
    EXPECT_NE(CheckDetourTileData(tile.bytes.data(), int(tile.bytes.size()), 1), nullptr);

    dtNavMesh mesh;
    dtNavMeshParams params{};
    params.tileWidth = 2.0f;
    params.tileHeight = 2.0f;
    params.maxTiles = 4;
    params.maxPolys = 16;
    ASSERT_TRUE(dtStatusSucceed(mesh.init(&params)));
    // Flags of 0 leave the buffer with STile, since DT_TILE_FREE_DATA is not given. The tile is
    // declared before the mesh and so outlives it.
    ASSERT_TRUE(dtStatusSucceed(mesh.addTile(tile.bytes.data(), int(tile.bytes.size()), 0, 0, nullptr)));
    dtNavMeshQuery query;
    ASSERT_TRUE(dtStatusSucceed(query.init(&mesh, 64)));
    dtQueryFilter filter;
    const float centre[3] = {1.5f, 0.0f, 0.5f}, extents[3] = {0.5f, 1.0f, 0.5f};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success even when the box holds no polygon, so only the reference below
    // proves a hit.
    ASSERT_TRUE(dtStatusSucceed(query.findNearestPoly(centre, extents, &filter, &ref, nearest)));
    EXPECT_NE(ref, 0u);
}

TEST(DetourTileCheck, DamagedTilesAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        const char* name;
        // Part of the expected message, so that a tile refused for another reason fails the case.
        const char* reason;
        std::function<void(STile&)> damage;
    };
    // Most values sit just past a limit: a polygon has at most 6 vertices, so 7 is refused, and
    // 5e19 is finite although its square overflows a float. The leaf case picks a node whose index
    // is not negative, because a negative one is an escape offset.
    const SCase cases[] = {
        {"cut by four bytes", "shorter than its header", [](STile& t) { t.bytes.resize(t.bytes.size() - 4); }},
        {"shorter than a header", "shorter than a tile header", [](STile& t) { t.bytes.resize(sizeof(dtMeshHeader) - 1); }},
        {"other magic", "not Detour", [](STile& t) { t.Header()->magic = 0x12345678; }},
        {"other version", "version", [](STile& t) { t.Header()->version = 6; }},
        {"negative count", "count", [](STile& t) { t.Header()->detailTriCount = -1; }},
        {"huge count", "count", [](STile& t) { t.Header()->maxLinkCount = 1 << 28; }},
        {"off-mesh base past the polygons", "disagree", [](STile& t) { t.Header()->offMeshBase = 3; }},
        {"non-finite bounds", "header has a non-finite", [nan](STile& t) { t.Header()->bmax[1] = nan; }},
        {"flat bounds", "flat or inverted", [](STile& t) { t.Header()->bmax[2] = t.Header()->bmin[2] + 1e-8f; }},
        {"inverted bounds", "flat or inverted", [](STile& t) { t.Header()->bmax[1] = t.Header()->bmin[1] - 1.0f; }},
        {"non-finite vertex", "vertex is not finite", [nan](STile& t) { std::memcpy(t.Verts() + 4, &nan, 4); }},
        {"far vertex", "coordinate is out of range", [](STile& t) { const float far = 5e19f; std::memcpy(t.Verts(), &far, 4); }},
        {"vertex index", "vertex index", [](STile& t) { t.Polys()[1].verts[2] = 6; }},
        {"vertex count", "vertex count", [](STile& t) { t.Polys()[0].vertCount = 7; }},
        {"neighbour index", "neighbour", [](STile& t) { t.Polys()[0].neis[0] = 3; }},
        {"polygon type", "type", [](STile& t) { t.Polys()[1].setType(DT_POLYTYPE_OFFMESH_CONNECTION); }},
        {"detail triangles", "detail", [](STile& t) { t.Details()[1].triBase = 1000; }},
        {"detail mesh without triangles", "no triangle", [](STile& t) { t.Details()[0].triCount = 0; }},
        {"detail mesh without boundary", "no boundary edge", [](STile& t) { t.ClearDetailEdgeFlags(1); }},
        {"tree leaf", "bounding-volume", [](STile& t) { t.Nodes()[0].i >= 0 ? t.Nodes()[0].i = 2 : t.Nodes()[1].i = 2; }},
        {"tree escape", "bounding-volume", [](STile& t) { t.Nodes()[0].i = std::numeric_limits<int>::min(); }},
    };
    for (const SCase& c : cases)
    {
        STile tile;
        // The leaf case may write to node 1, so the tree needs at least two nodes.
        ASSERT_GT(tile.Header()->bvNodeCount, 1);
        c.damage(tile);
        const char* error = CheckDetourTileData(tile.bytes.data(), int(tile.bytes.size()));
        // Stops here on null, as the next line builds a string from the pointer.
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_NE(CheckDetourTileData(nullptr, 100), nullptr);
}
} // namespace DetourTileCheckTest
