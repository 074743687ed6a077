/*
 * Checks that a tile mesh's settings survive saving and loading, in text and in binary, for each
 * stored minor version. Fill gives the fields known values, and the tests write them as a chosen
 * minor, read them into a fresh mesh and compare. Fields that a minor did not yet store must come
 * back as their defaults. The older minor is in force only while saving, inside its own scope;
 * loading goes by the version found in the data.
 */
#include "navigation/navmesh/DetourNavMeshByTiles.h"

#include "OlderMinor.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace DetourNavMeshByTilesTest
{
// The values are mostly unlike one another, such as 2 tiles in X and 3 in Z, so fields read in the
// wrong order show up. A new stored field needs a value here and a check in the loop over the
// minors.
void Fill(qCDetourNavMeshByTiles& m)
{
    m.m_iBuiltTileCount = 3;
    m.m_iMaxPolysPerTile = 512;
    m.m_bStoredFlagC = true;
    m.m_bGridReady = true;
    m.m_fDebugLift = 0.25f;
    m.m_u8NavMeshDrawFlags = 1;
    m.m_bInitialisedOnce = true;
    m.m_oLocalBounds = qCBox3(-8.0f, -2.0f, -6.0f, 8.0f, 2.0f, 6.0f);
    m.m_bStoredFlagB = false;
    m.m_bStoredFlagE = true;
    m.m_bStoredFlagF = true;
    m.m_bStoredFlagG = true;
    m.m_bStoredFlagH = true;
    m.m_fStoredValueD = 0.5f;
    m.m_bDrawTiles = false;
    m.m_oWorldBounds = qCBox3(2.0f, -2.0f, 4.0f, 18.0f, 2.0f, 16.0f);
    m.m_oConfig.SetProbeCellWidth(0.5f);
    m.m_oConfig.m_oRecast.tileSize = 16;
    m.m_bGatherAllCollision = false;
    m.m_iBuildGeneration = 6;
    m.m_iMaxTiles = 8;
    m.m_iTilesX = 2;
    m.m_iTilesZ = 3;
    m.m_uNextOffMeshLinkId = 41;
    m.m_bBuildEnabled = true;
    m.m_bActiveAtStart = false;
}

TEST(DetourNavMeshByTiles, CurrentFormRoundTripsByteIdentically)
{
    EnsureMetaStarted();
    EXPECT_EQ(ToStdString(qCDetourNavMeshByTiles::GetStaticMetaClass()->GetLabel()), "Tile mesh");
    ExpectByteIdenticalRoundTrips<qCDetourNavMeshByTiles>(&Fill);
    // An untouched mesh has to round-trip too, since defaults such as empty bounds take the same
    // path.
    ExpectByteIdenticalRoundTrips<qCDetourNavMeshByTiles>([](qCDetourNavMeshByTiles&) {});
    qCDetourNavMeshByTiles written;
    Fill(written);
    const std::string binary = SaveAsBinary(written);
    qCDetourNavMeshByTiles cut;
    // Three bytes short of the end, so nearly everything has been read when the data runs out. The
    // load must still report failure.
    EXPECT_FALSE(LoadFromBinary(cut, binary.substr(0, binary.size() - 3)));
}

TEST(DetourNavMeshByTiles, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u16 minor = 0; minor <= qCDetourNavMeshByTiles::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCDetourNavMeshByTiles written;
        Fill(written);
        std::string text, binary;
        {
            // Saving happens as this minor until the guard leaves the scope. The reads below run
            // without it.
            const COlderMinor<qCDetourNavMeshByTiles> older(minor);
            text = SaveAsText(written);
            binary = SaveAsBinary(written);
        }
        for (const bool fromText : {true, false})
        {
            qCDetourNavMeshByTiles r;
            ASSERT_TRUE(fromText ? LoadFromText(r, text) : LoadFromBinary(r, binary)) << text;
            EXPECT_EQ(r.m_iBuiltTileCount, 3);
            EXPECT_EQ(r.m_iMaxPolysPerTile, 512);
            EXPECT_TRUE(r.m_bStoredFlagC && r.m_bGridReady && r.m_bInitialisedOnce);
            EXPECT_EQ(r.m_fDebugLift, 0.25f);
            EXPECT_EQ(r.m_u8NavMeshDrawFlags, 1);
            EXPECT_EQ(r.m_oLocalBounds.m_v3Min[2], -6.0f);
            EXPECT_EQ(r.m_oLocalBounds.m_v3Max[0], 8.0f);
            EXPECT_FALSE(r.m_bStoredFlagB);
            EXPECT_TRUE(r.m_bStoredFlagE && r.m_bStoredFlagF && r.m_bStoredFlagG && r.m_bStoredFlagH);
            EXPECT_EQ(r.m_fStoredValueD, 0.5f);
            EXPECT_FALSE(r.m_bDrawTiles);
            EXPECT_EQ(r.m_oWorldBounds.m_v3Max[2], 16.0f);
            EXPECT_EQ(r.m_oConfig.GetProbeCellWidth(), 0.5f);
            // Minors up to 10 take the tile size from the old block read before the configuration.
            EXPECT_EQ(r.m_oConfig.m_oRecast.tileSize, 16);
            EXPECT_FALSE(r.m_bGatherAllCollision);
            EXPECT_EQ(r.m_iBuildGeneration, 6);
            EXPECT_EQ(r.m_iMaxTiles, 8);
            EXPECT_EQ(r.m_iTilesX, 2);
            EXPECT_EQ(r.m_iTilesZ, 3);
            // Minor 3 has no such field and gives 0; minor 4 is the first to give back 41.
            EXPECT_EQ(r.m_uNextOffMeshLinkId, minor >= 4 ? 41u : 0u);
            EXPECT_EQ(r.m_bBuildEnabled, minor >= 7);
            // Written as false, so data from before minor 8 shows itself by reading as true, the
            // default.
            EXPECT_EQ(r.m_bActiveAtStart, minor < 8);
        }
    }
}

// Data of minor 10: the configuration inside says tile size 0, the old block before it 24.
TEST(DetourNavMeshByTiles, OldParameterBlockGivesTheTileSize)
{
    EnsureMetaStarted();
    qCDetourNavMeshByTiles written;
    written.m_oConfig.m_oRecast.tileSize = 24;
    std::string binary;
    {
        // Both guards are needed. Minor 10 of the mesh writes the old block, and minor 1 of the
        // configuration stores no tile size of its own, so 24 can come only from the block.
        const COlderMinor<qCDetourNavMeshByTiles> olderMesh(10);
        const COlderMinor<qCDetourNavMeshConfig> olderConfig(1);
        binary = SaveAsBinary(written);
    }
    qCDetourNavMeshByTiles r;
    ASSERT_TRUE(LoadFromBinary(r, binary));
    EXPECT_EQ(r.m_oConfig.m_oRecast.tileSize, 24);
}
} // namespace DetourNavMeshByTilesTest
