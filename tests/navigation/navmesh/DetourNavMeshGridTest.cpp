/*
 * Exercises the tiled Detour navigation mesh, from laying out its grid to querying and drawing the
 * polygons in it. The first tests work on a bare mesh and its configuration; the later ones start
 * from SGrid, which attaches four ready-made tiles to a 2 x 2 grid. Attaching a tile gives it a
 * slot in the grid, and a separate AddToNavMesh call puts its data into the Detour mesh, so tests
 * that query polygons make that second call first. Drawing is checked through recording renderers,
 * which keep what they are asked to draw for the assertions to read.
 */
#include "navigation/navmesh/DetourMeshTile.h"

#include "maths/ImRenderer.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"

#include "NavTestTiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace DetourNavMeshGridTest
{
TEST(DetourNavMeshGrid, TileCountsAndInsideTest)
{
    qCDetourNavMeshByTiles mesh;
    rcConfig& r = mesh.m_oConfig.m_oRecast;
    r.width = 100;
    r.height = 40;
    r.tileSize = 32;
    // Both quotients round up: 100 / 32 = 3.125 gives 4 columns and 40 / 32 = 1.25 gives 2 rows,
    // so 8 tiles.
    mesh.ComputeTileCounts();
    EXPECT_EQ(mesh.m_iTilesX, 4);
    EXPECT_EQ(mesh.m_iTilesZ, 2);
    EXPECT_EQ(mesh.m_iMaxTiles, 8);
    EXPECT_EQ(mesh.m_iMaxPolysPerTile, 1 << 16);
    r.width = 128;
    // The upper edge counts as inside: 4 * 32 = 128 equals the width, while 5 * 32 = 160 is past
    // it.
    EXPECT_TRUE(mesh.IsInsideGrid(4, 0));
    EXPECT_FALSE(mesh.IsInsideGrid(5, 0));
    EXPECT_FALSE(mesh.IsInsideGrid(-1, 0));
    // More than 2^19 tiles cannot be told apart by 32-bit references.
    r.width = 1 << 20;
    // With one-cell tiles this asks for 2^20 * 2^20 = 2^40 tiles, more than a 32-bit count can
    // hold. The refusal shows as a tile count of 0.
    r.height = 1 << 20;
    r.tileSize = 1;
    mesh.ComputeTileCounts();
    EXPECT_EQ(mesh.m_iMaxTiles, 0);
}

TEST(DetourNavMeshGrid, UnusableConfigurationsAreRefusedAtSetUp)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // A cell of 0.25 splits the 4 m side into 16 cells, which at 8 cells a tile makes 2 tiles a
    // side and 4 slots. At 1e-9 the same side would need about 4e9 cells, beyond a signed 32-bit
    // count.
    for (const f32 cell : {0.25f, nan, 1e-9f})
    {
        qCDetourNavMeshByTiles mesh;
        mesh.m_oLocalBounds = qCBox3(0.0f, -1.0f, 0.0f, 4.0f, 1.0f, 4.0f);
        mesh.m_oConfig.m_oRecast.cs = cell;
        mesh.m_oConfig.m_oRecast.tileSize = 8;
        // NaN compares unequal to everything, so it falls on the unusable side without a case of
        // its own.
        const bool usable = cell == 0.25f;
        EXPECT_EQ(mesh.InitGrid(), usable) << cell;
        EXPECT_EQ(mesh.m_pDetourMesh != nullptr, usable);
        EXPECT_EQ(mesh.m_vTileGrid.GetCount(), usable ? 4u : 0u);
    }
    // The grid-changed callback follows every set-up that ran, with its user value.
    qCDetourNavMeshByTiles told;
    told.m_oLocalBounds = qCBox3(0.0f, -1.0f, 0.0f, 4.0f, 1.0f, 4.0f);
    told.m_oConfig.SetProbeCellWidth(0.25f);
    told.m_oConfig.m_oRecast.tileSize = 8;
    std::vector<u32> slots;
    // The callback captures nothing, so whatever it needs travels through the one user pointer.
    // Both this struct and the vector it points to must outlive the InitGrid call.
    struct SCalls
    {
        qCDetourNavMeshByTiles* mesh;
        std::vector<u32>* slots;
    } calls{&told, &slots};
    told.SetGridChangedCallback([](void* user) {
        auto* c = static_cast<SCalls*>(user);
        // The slot count is read at the moment of the call, which proves that the grid was filled
        // before the callback ran and not after it.
        c->slots->push_back(c->mesh->m_vTileGrid.GetCount());
    }, &calls);
    EXPECT_TRUE(told.InitGrid());
    EXPECT_EQ(slots, std::vector<u32>{4u}) << "called once the slots are laid out";
    qCDetourNavMeshByTiles noTiles;
    EXPECT_FALSE(noTiles.InitGrid()) << "tile size 0";
}

TEST(DetourNavMeshGrid, RemoveAllTilesOnlyCountsAGenerationUnlessBuildingIsOn)
{
    // InitGrid has not run and building is left at its default, so the generation counter is the
    // one thing checked here.
    qCDetourNavMeshByTiles mesh;
    mesh.RemoveAllTiles();
    EXPECT_EQ(mesh.m_iBuildGeneration, 1);
}

// A 2 x 2 grid whose tiles hold data and sit in their slots but are not yet in the Detour mesh.
// Each test decides which of them to add. The mesh keeps pointers to the tiles, so both live in
// the same object.
struct SGrid
{
    qCDetourNavMeshByTiles mesh;
    qCDetourMeshTile tiles[4];

    SGrid()
    {
        mesh.m_oLocalBounds = qCBox3(0.0f, -1.0f, 0.0f, 4.0f, 1.0f, 4.0f);
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        // 4 m / 0.25 m = 16 cells a side, and 16 / 8 = 2 tiles a side, each 2 m wide.
        mesh.m_oConfig.m_oRecast.tileSize = 8;
        mesh.m_bBuildEnabled = true;
        // The checks here are EXPECT because the ASSERT macros return from the function, which
        // does not compile in a constructor.
        EXPECT_TRUE(mesh.InitGrid());
        // The index runs along x first: 0 to 3 become (0, 0), (1, 0), (0, 1) and (1, 1). Tests
        // rely on this when they take tiles[3] for the far corner.
        for (i32 i = 0; i < 4; ++i)
        {
            const std::vector<unsigned char> data = MakeStripTile(i % 2, i / 2);
            tiles[i].SetData(data.data(), i32(data.size()));
            tiles[i].SetCoordinates(i % 2, i / 2);
            // No build runs here, so the built flag and the mesh's count are set by hand and must
            // agree. RemoveAllTiles is later expected to bring them back to false and 0.
            tiles[i].m_bBuilt = true;
            ++mesh.m_iBuiltTileCount;
            EXPECT_TRUE(mesh.AttachTile(tiles[i]));
        }
    }
};

TEST(DetourNavMeshGrid, TilesJoinAndLeaveDetourAndMarksRewriteAreas)
{
    SGrid g;
    qCDetourNavMeshByTiles& mesh = g.mesh;
    qCDetourMeshTile stray;
    // 2 * 8 = 16 cells is exactly the grid's width, so the inside test lets this tile pass and
    // AttachTile has to refuse it on other grounds.
    stray.SetCoordinates(2, 0);
    EXPECT_FALSE(mesh.AttachTile(stray)) << "x * t == W is inside, but has no slot of its own";
    for (qCDetourMeshTile& tile : g.tiles)
        EXPECT_TRUE(tile.AddToNavMesh(mesh));
    EXPECT_FALSE(g.tiles[0].AddToNavMesh(mesh)) << "already added";
    EXPECT_EQ(mesh.m_iTilesInDetourCount, 4);
    EXPECT_EQ(g.tiles[3].GetPolyCount(), 2u);
    EXPECT_FALSE(mesh.InitGrid()) << "tiles are in the Detour mesh";

    u32 ref = 0;
    qCVec3 nearest;
    // The point lies in tile (1, 1), which covers 2 to 4 on both axes. The second vector is the
    // reach of the search to each side.
    ASSERT_TRUE(mesh.FindNearestPoly(qCVec3(2.5f, 0.0f, 2.5f), qCVec3(0.5f, 1.0f, 0.5f), ref, nearest));
    ASSERT_NE(ref, 0u);
    u8 area = 0;
    ASSERT_TRUE(mesh.GetPolyArea(ref, area));
    EXPECT_EQ(area, 1);
    // The second entry did not come from the mesh. It stands in the list to show that the first
    // polygon is still marked beside it.
    const u32 refs[] = {ref, 0xDEADu};
    // The third argument gives the new bits and the fourth says which bits may change. Area 1
    // becomes (0x01 & ~0x06) | 0x06 = 0x07.
    mesh.ApplyMarkToPolys(refs, 2, 0x06, 0x06);
    ASSERT_TRUE(mesh.GetPolyArea(ref, area));
    EXPECT_EQ(area, 0x07);
    // With no new bits and mask 0x04 the call clears that one bit: 0x07 becomes 0x03, and the bits
    // outside the mask stay.
    mesh.ApplyMarkToPolys(refs, 1, 0x00, 0x04);
    ASSERT_TRUE(mesh.GetPolyArea(ref, area));
    EXPECT_EQ(area, 0x03);

    qCTVector<qCDetourMeshTile*> found;
    // The box spans x from 1 to 3 and so crosses the tile border at 2, but its z range ends at
    // 1.5, inside the first row. That leaves tiles (0, 0) and (1, 0).
    mesh.CollectTilesInBox(qCVec3(1.0f, 0.0f, 1.0f), qCVec3(3.0f, 0.0f, 1.5f), found);
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(found[1], &g.tiles[1]);

    // SGrid switched building on, so this call also empties the tiles: they leave Detour, lose
    // their data and are no longer built.
    mesh.RemoveAllTiles();
    EXPECT_EQ(mesh.m_iBuildGeneration, 1);
    EXPECT_EQ(mesh.m_iTilesInDetourCount, 0);
    EXPECT_EQ(mesh.m_iBuiltTileCount, 0);
    EXPECT_FALSE(g.tiles[2].m_bBuilt);
    EXPECT_EQ(g.tiles[2].GetDataSize(), 0);
    // ref still holds the polygon found earlier, so a successful call has to reset it. Both a
    // failure and a success with reference 0 count as nothing found.
    EXPECT_FALSE(mesh.FindNearestPoly(qCVec3(2.5f, 0.0f, 2.5f), qCVec3(0.5f, 1.0f, 0.5f), ref, nearest) && ref != 0);
}

TEST(DetourNavMeshGrid, DamagedTileDataStaysOutAndIsKept)
{
    SGrid g;
    qCDetourMeshTile& tile = g.tiles[1];
    // The bytes are copied out first because SetData below replaces the buffer that GetData points
    // to.
    std::vector<u8> bytes(tile.GetData(), tile.GetData() + tile.GetDataSize());
    bytes[bytes.size() / 2] ^= 0xFF;
    // Besides the inverted byte, the data is now 16 bytes shorter than what was created.
    bytes.resize(bytes.size() - 16);
    tile.SetData(bytes.data(), i32(bytes.size()));
    EXPECT_FALSE(tile.AddToNavMesh(g.mesh));
    // The second attempt shows that the first one left no half-added state behind: the tile is
    // refused again, keeps its bytes and is not counted.
    EXPECT_FALSE(tile.AddToNavMesh(g.mesh));
    EXPECT_FALSE(tile.m_bAddedToDetour);
    EXPECT_EQ(tile.GetDataSize(), i32(bytes.size()));
    EXPECT_EQ(g.mesh.m_iTilesInDetourCount, 0);
    // A refused neighbour must not stop a good tile from joining the same mesh.
    EXPECT_TRUE(g.tiles[0].AddToNavMesh(g.mesh));
}
TEST(DetourNavMeshGrid, PointQueriesAnswerFromTheAddedTiles)
{
    SGrid g;
    qCDetourNavMeshByTiles& mesh = g.mesh;
    for (qCDetourMeshTile& tile : g.tiles)
    {
        ASSERT_TRUE(tile.AddToNavMesh(mesh));
        // SGrid does not fill in the tile boxes, and the GetTileBoxNear checks at the end of this
        // test compare against them.
        tile.m_oTileBox = ComputeDetourTileBox(mesh.m_oConfig, tile.m_iTileX, tile.m_iTileZ);
    }
    qCVec3 closest;
    // The point hovers 0.7 m above the floor, so x and z are kept and the height drops to about 0.
    ASSERT_TRUE(mesh.ProjectPoint(qCVec3(2.5f, 0.7f, 2.25f), closest));
    EXPECT_NEAR(closest[0], 2.5f, 1e-5f);
    EXPECT_NEAR(closest[1], 0.0f, 1e-2f);
    EXPECT_NEAR(closest[2], 2.25f, 1e-5f);
    ASSERT_TRUE(mesh.ProjectPoint(qCVec3(9.0f, 0.0f, 9.0f), closest)) << "nothing there is no failure";
    EXPECT_EQ(closest, qCVec3(9.0f, 0.0f, 9.0f));

    u8 area = 0;
    EXPECT_TRUE(mesh.GetAreaAt(qCVec3(0.5f, 0.0f, 0.5f), qCVec3(0.5f, 1.0f, 0.5f), area));
    EXPECT_EQ(area, 1);
    EXPECT_FALSE(mesh.GetAreaAt(qCVec3(9.0f, 0.0f, 9.0f), qCVec3(0.5f, 1.0f, 0.5f), area));

    // Each reference decodes to the Detour tile and polygon it names.
    for (const qCDetourMeshTile& tile : g.tiles)
        for (u32 i = 0; i < tile.GetPolyCount(); ++i)
        {
            // The base reference carries the tile's salt and index with polygon 0, so OR-ing in i
            // names the tile's polygon i. Encoding the decoded parts again proves that no bits
            // were lost or shifted.
            const u32 base = mesh.m_pDetourMesh->getPolyRefBase(mesh.m_pDetourMesh->getTileByRef(tile.m_uTileRef));
            u32 salt = 0, tileIndex = 0, poly = 0;
            mesh.DecodePolyRef(base | i, salt, tileIndex, poly);
            EXPECT_EQ(poly, i);
            EXPECT_EQ(mesh.m_pDetourMesh->encodePolyId(salt, tileIndex, poly), base | i);
            const dtMeshTile* found = nullptr;
            const dtPoly* polygon = nullptr;
            ASSERT_TRUE(mesh.GetTileAndPoly(base | i, found, polygon));
            EXPECT_EQ(found, mesh.m_pDetourMesh->getTileByRef(tile.m_uTileRef));
        }

    // x outer, z inner: of the four tiles round (0, 0) the last found is (1, 1).
    qCBox3 box;
    mesh.GetTileBoxNear(qCVec3(0.5f, 0.0f, 0.5f), box);
    EXPECT_EQ(box.m_v3Min, g.tiles[3].m_oTileBox.m_v3Min);
    // This point is in tile (1, 0), yet the last tile found in that order is again (1, 1). The
    // result is therefore not simply the tile under the point.
    mesh.GetTileBoxNear(qCVec3(3.5f, 0.0f, 0.5f), box);
    EXPECT_EQ(box.m_v3Min, g.tiles[3].m_oTileBox.m_v3Min);
    const qCBox3 kept(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
    // Six different values fill the box beforehand, so a write by a search that finds no tile
    // would show.
    box = kept;
    mesh.GetTileBoxNear(qCVec3(40.0f, 0.0f, 40.0f), box);
    EXPECT_EQ(box.m_v3Min, kept.m_v3Min);
}

TEST(DetourNavMeshGrid, EnteringTheSceneGivesTheLinksTheirMeshAndKeepsAddedTiles)
{
    SGrid g;
    qCDetourNavMeshByTiles& mesh = g.mesh;
    qCDetourOffMeshLink link;
    // The link is registered before the mesh enters the scene; InitNavMesh then sets its owner.
    ASSERT_TRUE(mesh.AddOffMeshLink(link));
    mesh.m_bActiveAtStart = true;
    mesh.m_bActive = false;
    mesh.InitNavMesh(qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mesh.m_bActive);
    EXPECT_EQ(link.GetOwner(), &mesh);
    EXPECT_EQ(mesh.m_vTileGrid.GetCount(), 4u);
    EXPECT_EQ(mesh.m_vTileGrid[3], &g.tiles[3]) << "registered tiles keep their slots";

    ASSERT_TRUE(g.tiles[0].AddToNavMesh(mesh));
    // The pointer is kept to detect a replaced mesh. InitGrid refuses while tiles are added, so
    // entering a second time must leave this one in place and still answer queries.
    const dtNavMesh* detour = mesh.m_pDetourMesh;
    mesh.InitNavMesh(qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mesh.m_pDetourMesh, detour) << "an added tile keeps the Detour mesh it is in";
    u32 ref = 0;
    qCVec3 nearest;
    EXPECT_TRUE(mesh.FindNearestPoly(qCVec3(0.5f, 0.0f, 0.5f), qCVec3(0.5f, 1.0f, 0.5f), ref, nearest) && ref != 0);

    // The world bounds follow the position the mesh entered at.
    mesh.InitNavMesh(qCVec3(10.0f, 0.0f, -2.0f));
    qCVec3 min, max;
    mesh.GetWorldBounds(min, max);
    EXPECT_EQ(min, qCVec3(10.0f, -1.0f, -2.0f));
    EXPECT_EQ(max, qCVec3(14.0f, 1.0f, 2.0f));
}
// Records the tile drawing's boxes and labels.
class CTileShapes : public qCImRenderer
{
public:
    // Every box adds a colour, so the number of colours is also the number of boxes drawn. The box
    // itself is overwritten each time and the matrix is ignored.
    void DrawBox(const qCBox3& box, const qCMatrix4&, const qSImDrawParams& params) override
    {
        m_vColours.push_back(params.m_oColor);
        m_oLastBox = box;
    }
    void DrawText3d(const qCTString<>& text, const qCVec3& position, f32, const qSImDrawParams&) override
    {
        m_vLabels.push_back(text.CStr());
        m_v3LastLabel = position;
    }
    // Quads are kept apart from boxes, so a highlighted polygon cannot be mistaken for the tile's
    // own box.
    void DrawQuad(const qSImQuad& quad, const qSImDrawParams& params) override
    {
        m_vQuads.push_back(quad);
        m_vQuadColours.push_back(params.m_oColor);
    }
    void DrawPolyline(const qSImPointView&, bool, const qSImDrawParams&) override { ++m_uOutlines; }
    std::vector<qCColor> m_vColours;
    std::vector<std::string> m_vLabels;
    std::vector<qSImQuad> m_vQuads;
    std::vector<qCColor> m_vQuadColours;
    u32 m_uOutlines = 0;
    qCBox3 m_oLastBox;
    qCVec3 m_v3LastLabel;
};

TEST(DetourNavMeshGrid, TilesDrawTheirBoxInTheirStateColour)
{
    SGrid g;
    qCDetourNavMeshByTiles& mesh = g.mesh;
    qCDetourMeshTile& tile = g.tiles[3];
    ASSERT_TRUE(tile.AddToNavMesh(mesh));
    CTileShapes shapes;
    tile.DebugDraw(shapes, mesh);
    ASSERT_EQ(shapes.m_vColours.size(), 1u);
    EXPECT_EQ(shapes.m_vColours[0], qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    // Tile 1 starts at 1 * 8 * 0.25 = 2 m on x and z. Its box reaches to 4, so its centre is (3,
    // 0, 3), and half its height of 2 raises the label to y = 1.
    EXPECT_EQ(shapes.m_oLastBox.m_v3Min, qCVec3(2.0f, -1.0f, 2.0f));
    EXPECT_EQ(shapes.m_vLabels, std::vector<std::string>{"1 ; 1"});
    EXPECT_EQ(shapes.m_v3LastLabel, qCVec3(3.0f, 1.0f, 3.0f)) << "the box centre raised by half its height";

    // A highlighted polygon of four corners is one quad in the highlight colour, nothing more.
    u32 ref = 0;
    qCVec3 nearest;
    ASSERT_TRUE(mesh.FindNearestPoly(qCVec3(2.5f, 0.0f, 2.5f), qCVec3(0.2f, 1.0f, 0.2f), ref, nearest));
    ASSERT_NE(ref, 0u);
    tile.m_uHighlightedPoly = ref;
    tile.m_oHighlightColor = qCColor(0.25f, 0.5f, 0.75f, 1.0f);
    // A fresh recorder starts from zero, so the counts below belong to this one draw.
    CTileShapes lit;
    tile.DebugDraw(lit, mesh);
    EXPECT_EQ(lit.m_vColours.size(), 1u) << "the tile's box alone";
    EXPECT_EQ(lit.m_uOutlines, 0u);
    ASSERT_EQ(lit.m_vQuads.size(), 1u);
    EXPECT_EQ(lit.m_vQuadColours[0], qCColor(0.25f, 0.5f, 0.75f, 1.0f));
    for (const qSImQuadVertex& corner : lit.m_vQuads[0].m_aVertices)
    {
        EXPECT_GE(corner.m_v3Position[0], 2.0f);
        EXPECT_LE(corner.m_v3Position[0], 3.0f);
        EXPECT_EQ(corner.m_v3Position[1], 0.0f) << "on the polygon, not raised";
    }
    // Reference 0 switches the highlight off again.
    tile.m_uHighlightedPoly = 0;

    // The Detour tile's detail triangles, positions only: two quads, four triangles.
    tile.UpdateDebugMesh(*mesh.m_pDetourMesh);
    EXPECT_EQ(tile.GetDebugMesh().GetNbTriangles(), 4u);
    EXPECT_FALSE(tile.m_bDebugMeshDirty);
    // The second mesh beside it stays empty.
    EXPECT_EQ(tile.GetSecondMesh().GetNbTriangles(), 0u);
    EXPECT_EQ(tile.GetSecondMesh().GetNbVertices(), 0u);

    const qCColor green(0.0f, 1.0f, 0.0f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f), cyan(0.0f, 1.0f, 1.0f, 1.0f),
        orange(1.0f, 0.6f, 0.0f, 1.0f), yellow(1.0f, 1.0f, 0.0f, 1.0f), magenta(1.0f, 0.0f, 1.0f, 1.0f);
    struct Case
    {
        const char* what;
        i32 x;
        bool built, added, empty;
        i32 generation;
        qCColor colour;
    };
    // Several rows meet more than one condition and so fix which wins: red beats orange for a
    // built tile outside the grid (5 * 8 = 40 cells against 16), and yellow beats green for an
    // added tile of an older generation.
    const Case cases[] = {
        {"added in this generation", 0, true, true, false, 0, green},
        {"outside the grid", 5, true, false, false, 0, red},
        {"built empty", 0, false, false, true, 0, cyan},
        {"built, not added", 0, true, false, false, 0, orange},
        {"built in an older generation", 0, true, true, false, -1, yellow},
        {"unbuilt", 0, false, false, false, 0, magenta},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qCDetourMeshTile t;
        t.SetCoordinates(c.x, 0);
        t.m_bBuilt = c.built;
        t.m_bAddedToDetour = c.added;
        t.m_bBuiltEmpty = c.empty;
        // The row gives an offset from the mesh's current generation, so -1 means one generation
        // behind whatever the counter holds.
        t.m_iBuildGeneration = mesh.m_iBuildGeneration + c.generation;
        EXPECT_EQ(t.GetStateColour(mesh), c.colour);
    }

    // Every tile removed, none rebuilt: an unbuilt tile, drawn without its owner's label when it
    // has none.
    mesh.RemoveAllTiles();
    EXPECT_EQ(tile.GetStateColour(mesh), magenta);
    qCDetourMeshTile stray;
    CTileShapes none;
    stray.DebugDraw(none, mesh);
    EXPECT_TRUE(none.m_vLabels.empty());
    // The recorder already holds the stray tile's box, so a count that stays at 1 means the hidden
    // tile drew nothing.
    mesh.m_bDrawTiles = false;
    tile.DebugDraw(none, mesh);
    EXPECT_EQ(none.m_vColours.size(), 1u) << "tiles hidden";
}
// Records a polygon's drawing.
class CPolyShapes : public qCImRenderer
{
public:
    void DrawPolyline(const qSImPointView& points, bool closed, const qSImDrawParams&) override
    {
        // The view is just a pointer and a count, so the points are copied out to be read after
        // the call. A later outline replaces an earlier one.
        m_vOutline.assign(points.m_pPoints, points.m_pPoints + points.m_uCount);
        m_bClosed = closed;
    }
    void DrawBox(const qCBox3& box, const qCMatrix4&, const qSImDrawParams& params) override
    {
        // Boxes and colours grow together, so an index into one fits the other.
        m_vBoxes.push_back(box);
        m_vColours.push_back(params.m_oColor);
    }
    std::vector<qCVec3> m_vOutline;
    bool m_bClosed = false;
    std::vector<qCBox3> m_vBoxes;
    std::vector<qCColor> m_vColours;
};

TEST(DetourNavMeshGrid, APolygonDrawsItsOutlineAndQuantisedVertexBoxes)
{
    SGrid g;
    ASSERT_TRUE(g.tiles[1].AddToNavMesh(g.mesh));
    u32 ref = 0;
    qCVec3 nearest;
    ASSERT_TRUE(g.mesh.FindNearestPoly(qCVec3(2.5f, 0.0f, 0.5f), qCVec3(0.2f, 1.0f, 0.2f), ref, nearest));
    ASSERT_NE(ref, 0u);
    CPolyShapes shapes;
    g.mesh.DrawPoly(shapes, qSImDrawParams(), ref, true);
    ASSERT_EQ(shapes.m_vOutline.size(), 4u);
    EXPECT_TRUE(shapes.m_bClosed);
    for (const qCVec3& p : shapes.m_vOutline)
        EXPECT_FLOAT_EQ(p[1], 0.2f) << "raised by twice the debug lift";
    // Cells of 1 m from the tile's minimum (2, 0, 0): a vertex at x = 3 is one step in, and
    // its box runs from the even step below (2) to the odd step above (3).
    ASSERT_EQ(shapes.m_vBoxes.size(), 5u);
    // Corners at x = 2 are zero steps in and corners at x = 3 are one step in. Both ranges widen
    // to steps 0 and 1, so the four boxes all run from 2 to 3. Height 0 widens the same way, to 0
    // and 1.
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(shapes.m_vBoxes[i].m_v3Min[0], 2.0f);
        EXPECT_FLOAT_EQ(shapes.m_vBoxes[i].m_v3Max[0], 3.0f);
        EXPECT_FLOAT_EQ(shapes.m_vBoxes[i].m_v3Max[1], 1.0f);
    }
    EXPECT_EQ(shapes.m_vColours[4], qCColor(1.0f, 1.0f, 0.0f, 1.0f)) << "the box round them";
    EXPECT_FLOAT_EQ(shapes.m_vBoxes[4].m_v3Max[2], 1.0f);
    CPolyShapes none;
    // Reference 0 is Detour's null polygon, so there is nothing to outline or box.
    g.mesh.DrawPoly(none, qSImDrawParams(), 0, true);
    EXPECT_TRUE(none.m_vOutline.empty() && none.m_vBoxes.empty());
}
} // namespace DetourNavMeshGridTest
