#include "navigation/navmesh/DetourNavMesh.h"

#include "NavTestTiles.h"
#include "OlderMinor.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace DetourNavMeshTest
{
void Fill(qCDetourNavMesh& m)
{
    const std::vector<unsigned char> tile = MakeStripTile();
    EXPECT_EQ(m.AddSlot(tile.data(), i32(tile.size())), nullptr);
    EXPECT_EQ(m.AddSlot(nullptr, 0), nullptr);
    std::vector<unsigned char> bad = MakeStripTile(1, 0);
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
    EXPECT_NE(m.AddSlot(good.data(), i32(good.size())), nullptr);
    EXPECT_EQ(m.GetTilesInMesh(), 0u);
    const std::string binary = SaveAsBinary(m);
    qCDetourNavMesh read;
    ASSERT_TRUE(LoadFromBinary(read, binary));
    EXPECT_EQ(read.GetTilesInMesh(), 0u);
    EXPECT_EQ(read.GetSlot(0).GetCount(), bad.size());
    EXPECT_EQ(SaveAsBinary(read), binary);
    // A slot count far beyond the data fails before making any slot.
    std::string text = SaveAsText(m);
    const std::string count = "i|(null)=2\n";
    const size_t at = text.find(count);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at + count.size() - 2, 1, "900000");
    qCDetourNavMesh huge;
    EXPECT_FALSE(LoadFromText(huge, text));
}
} // namespace DetourNavMeshTest
