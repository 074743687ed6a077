/*
 * Tests the navigation mesh that stores its Detour tiles as raw data slots, both filled by hand
 * and built from triangles. Slots keep their bytes even when the data is refused, so saving and
 * loading reproduces them exactly, and the tiles that can join the Detour mesh are added again on
 * load. The build test follows one moved floor from its source triangles to polygons and the voxel
 * debug mesh.
 */
#include "navigation/navmesh/DetourNavMesh.h"

#include "NavTestTiles.h"
#include "OlderMinor.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/Matrix.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourNavMeshConfig.h"
#include "partitioning/TriangleMesh.h"

#include <gtest/gtest.h>

#include <string>

namespace DetourNavMeshTest
{
// Fills three slots, one good, one empty and one refused. AddSlot returns null when there is
// nothing to report, which includes the empty slot, and non-null for refused data.
void Fill(qCDetourNavMesh& m)
{
    const std::vector<unsigned char> tile = MakeStripTile();
    EXPECT_EQ(m.AddSlot(tile.data(), i32(tile.size())), nullptr);
    EXPECT_EQ(m.AddSlot(nullptr, 0), nullptr);
    std::vector<unsigned char> bad = MakeStripTile(1, 0);
    // A Detour tile header starts with a four-byte magic number followed by the version, so this
    // changes the version's first byte.
    bad[4] = 6; // another data version
    EXPECT_NE(m.AddSlot(bad.data(), i32(bad.size())), nullptr);
}

TEST(DetourNavMesh, SlotsRoundTripAndOnlyGoodTilesJoinTheMesh)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCDetourNavMesh>(&Fill);
    for (u16 minor = 0; minor <= qCDetourNavMesh::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCDetourNavMesh written;
        Fill(written);
        std::string binary;
        {
            // The older minor version applies within this scope, so it covers the saving but not
            // the loading below.
            const COlderMinor<qCDetourNavMesh> older(minor);
            binary = SaveAsBinary(written);
        }
        qCDetourNavMesh read;
        ASSERT_TRUE(LoadFromBinary(read, binary));
        ASSERT_EQ(read.GetSlotCount(), 3u);
        EXPECT_EQ(read.GetSlot(0).GetCount(), written.GetSlot(0).GetCount());
        EXPECT_TRUE(read.GetSlot(1).IsEmpty());
        EXPECT_EQ(read.GetSlot(2).GetCount(), written.GetSlot(2).GetCount());
        EXPECT_EQ(read.GetTilesInMesh(), 1u);
        EXPECT_TRUE(read.m_bPolyDebugMeshDirty && read.m_bVoxelDebugMeshDirty);
        // Detour's public getTile is the const overload, so the mesh is read through a const
        // reference.
        const qCDetourNavMesh& constRead = read;
        const dtMeshTile* tile = constRead.GetDetourMesh().getTile(0);
        ASSERT_NE(tile, nullptr);
        ASSERT_NE(tile->header, nullptr);
        EXPECT_EQ(tile->header->polyCount, 2);
    }
}

TEST(DetourNavMesh, BadFirstSlotLeavesTheMeshEmptyAndCountsMustFit)
{
    EnsureMetaStarted();
    qCDetourNavMesh m;
    std::vector<unsigned char> bad = MakeStripTile();
    bad.resize(bad.size() - 8);
    EXPECT_NE(m.AddSlot(bad.data(), i32(bad.size())), nullptr);
    const std::vector<unsigned char> good = MakeStripTile(1, 0);
    // This data is undamaged, yet it is refused because the slot before it failed to start the
    // mesh.
    EXPECT_NE(m.AddSlot(good.data(), i32(good.size())), nullptr);
    EXPECT_EQ(m.GetTilesInMesh(), 0u);
    const std::string binary = SaveAsBinary(m);
    qCDetourNavMesh read;
    ASSERT_TRUE(LoadFromBinary(read, binary));
    EXPECT_EQ(read.GetTilesInMesh(), 0u);
    EXPECT_EQ(read.GetSlot(0).GetCount(), bad.size());
    // The refused bytes are written out as they were, so a second save matches the first.
    EXPECT_EQ(SaveAsBinary(read), binary);
    // A slot count far beyond the data fails before making any slot.
    std::string text = SaveAsText(m);
    const std::string count = "i|(null)=2\n";
    const size_t at = text.find(count);
    ASSERT_NE(at, std::string::npos) << text;
    // The match ends in the digit and a line break, so its size minus 2 lands on the digit, and 2
    // becomes 900000.
    text.replace(at + count.size() - 2, 1, "900000");
    qCDetourNavMesh huge;
    EXPECT_FALSE(LoadFromText(huge, text));
}
TEST(DetourNavMesh, BuildMakesOneTileOverTheConfigurationsGrid)
{
    qCDetourNavMeshConfig config;
    config.SetProbeCellWidth(0.25f);
    config.Ui_SetBounding(qCBox3(0.0f, -1.0f, 0.0f, 9.0f, 2.0f, 8.0f));
    qSTriangleMesh floor;
    floor.SetBox(qCVec3(0.0f, -0.5f, 0.0f), qCVec3(8.0f, 0.0f, 8.0f));
    qCMatrix4 moved;
    // The floor spans x from 0 to 8 and moves by 1, which gives the source bounds of 1 to 9
    // checked below. Meshes and transforms are paired by index.
    moved.SetTranslation(qCVec3(1.0f, 0.0f, 0.0f));
    qCTVector<qSTriangleMesh*> meshes;
    meshes.Append(&floor);
    qCTVector<const qCMatrix4*> transforms;
    transforms.Append(&moved);

    qCDetourNavMesh single;
    ASSERT_TRUE(single.Build(meshes, transforms, config.m_oRecast));
    EXPECT_EQ(single.GetSlotCount(), 1u);
    EXPECT_EQ(single.GetTilesInMesh(), 1u);
    EXPECT_EQ(single.m_oSourceBounds.m_v3Min, qCVec3(1.0f, -0.5f, 0.0f)) << "the gathered, moved mesh";
    EXPECT_EQ(single.m_oSourceBounds.m_v3Max, qCVec3(9.0f, 0.0f, 8.0f));
    EXPECT_TRUE(single.m_bPolyDebugMeshDirty);
    EXPECT_FALSE(single.m_bVoxelDebugMeshDirty);
    const dtNavMesh& detour = single.GetDetourMesh();
    const dtMeshTile* tile = detour.getTile(0);
    ASSERT_TRUE(tile && tile->header && tile->header->polyCount > 0);
    for (i32 i = 0; i < tile->header->polyCount; ++i)
    {
        EXPECT_EQ(tile->polys[i].flags, 1);
        // 63 is Recast's value for a walkable area.
        EXPECT_EQ(tile->polys[i].getArea(), 63);
    }
    EXPECT_FLOAT_EQ(tile->header->walkableRadius, 4.0f);
    EXPECT_FLOAT_EQ(tile->header->walkableClimb, 0.9f);

    // The walkable spans: blue inside, red where the agent's radius eroded them, lighter on
    // every other cell; each a quad at its span's top.
    const qSTriangleMesh& voxels = single.GetVoxelDebugMesh();
    ASSERT_GT(voxels.GetNbTriangles(), 0u);
    // Each quad has 2 triangles and 4 vertices of its own, hence twice as many vertices as
    // triangles.
    EXPECT_EQ(voxels.GetNbTriangles() * 2, voxels.GetNbVertices());
    bool blue = false, red = false;
    for (const qSVertex& v : voxels.m_vVertices)
    {
        blue = blue || (v.m_cColor.m_fB >= 1.0f && v.m_cColor.m_fR <= 0.1f);
        red = red || (v.m_cColor.m_fR >= 1.0f && v.m_cColor.m_fB <= 0.1f);
    }
    EXPECT_TRUE(blue && red);

    // Nothing to build: the mesh is left empty.
    ASSERT_FALSE(single.Build(qCTVector<qSTriangleMesh*>(), transforms, config.m_oRecast));
    EXPECT_EQ(single.GetSlotCount(), 0u);
    EXPECT_EQ(single.GetTilesInMesh(), 0u);
}
} // namespace DetourNavMeshTest
