/*
 * Checks that a mesh tile keeps its state through saving, loading and copying, and that damaged
 * input is refused. One helper fills a tile with real strip data and telling field values, and
 * each test starts from such a tile. The stored forms are written at every minor up to the current
 * one and read back by the current version, with fields newer than the stored minor expected at
 * their defaults. A copy is expected to own its data and to keep no tie to the mesh of its source.
 */
#include "navigation/navmesh/DetourMeshTile.h"

#include "NavTestTiles.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include "OlderMinor.h"

#include <gtest/gtest.h>

#include <string>

namespace DetourMeshTileTest
{
using COlderTile = COlderMinor<qCDetourMeshTile>;

void Fill(qCDetourMeshTile& t)
{
    const std::vector<unsigned char> data = MakeStripTile(1, 2);
    // The vector ends with this function, while the tests read the data afterwards, so they count
    // on the tile holding bytes of its own.
    t.SetData(data.data(), i32(data.size()));
    t.m_abStoredFlags[0] = false;
    t.m_abStoredFlags[3] = true;
    t.m_bBuilt = true;
    t.m_bAddedToDetour = true;
    t.m_iTileX = 1;
    t.m_iTileZ = 2;
    t.m_iBuildGeneration = 4;
    t.m_bInsideGrid = true;
    t.m_uHighlightedPoly = 77;
    t.m_oHighlightColor = qCColor(0.5f, 0.25f, 0.0f, 1.0f);
    t.m_bCheckerTest = true;
    t.m_uCheckerSquareSize = 9;
    t.m_uCheckerFlagBit = 2;
    // Matches the coordinates (1, 2) for tiles 2 wide: X starts at 1 x 2 = 2 and Z at 2 x 2 = 4.
    t.m_oTileBox = qCBox3(2.0f, 0.0f, 4.0f, 4.0f, 1.0f, 6.0f);
}

TEST(DetourMeshTile, StoredFormsReadBack)
{
    EnsureMetaStarted();
    EXPECT_EQ(ToStdString(qCDetourMeshTile::GetStaticMetaClass()->GetLabel()), "Mesh tile");
    ExpectByteIdenticalRoundTrips<qCDetourMeshTile>(&Fill);
    ExpectByteIdenticalRoundTrips<qCDetourMeshTile>([](qCDetourMeshTile&) {});
    // The plain tile gives the values expected for fields that a minor lacks, the filled one those
    // for fields it has.
    const qCDetourMeshTile d;
    qCDetourMeshTile c;
    Fill(c);
    for (u16 minor = 0; minor <= qCDetourMeshTile::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCDetourMeshTile written;
        Fill(written);
        std::string text, binary;
        {
            const COlderTile older(minor);
            text = SaveAsText(written);
            binary = SaveAsBinary(written);
        }
        for (const bool fromText : {true, false})
        {
            qCDetourMeshTile read;
            ASSERT_TRUE(fromText ? LoadFromText(read, text) : LoadFromBinary(read, binary));
            ASSERT_EQ(read.GetDataSize(), c.GetDataSize());
            // Null means that the check found nothing wrong with the data.
            EXPECT_EQ(read.CheckData(), nullptr);
            EXPECT_FALSE(read.m_abStoredFlags[0]);
            EXPECT_TRUE(read.m_abStoredFlags[3]);
            EXPECT_TRUE(read.m_bBuilt && read.m_bAddedToDetour && read.m_bInsideGrid);
            EXPECT_EQ(read.m_iTileZ, 2);
            EXPECT_EQ(read.m_iBuildGeneration, 4);
            // From here on each field has the first minor that stores it: 5 for the highlighted
            // polygon, 6 for its colour, 7 for the checker values, 9 for the tile box. A tile read
            // from minor 6 thus has polygon 77 but a checker size of 25.
            EXPECT_EQ(read.m_uHighlightedPoly, minor >= 5 ? 77u : 0u);
            EXPECT_EQ(read.m_oHighlightColor, minor >= 6 ? c.m_oHighlightColor : d.m_oHighlightColor);
            EXPECT_EQ(read.m_uCheckerSquareSize, minor >= 7 ? 9u : 25u);
            EXPECT_EQ(read.m_uCheckerFlagBit, minor >= 7 ? 2u : 5u);
            EXPECT_EQ(read.m_oTileBox.m_v3Max[2], minor >= 9 ? 6.0f : 0.0f);
        }
    }
}

TEST(DetourMeshTile, CutOrOversizedDataFails)
{
    EnsureMetaStarted();
    qCDetourMeshTile written;
    Fill(written);
    const std::string binary = SaveAsBinary(written);
    qCDetourMeshTile read;
    EXPECT_FALSE(LoadFromBinary(read, binary.substr(0, binary.size() - 30)));
    // A size far past what the input holds fails without taking that much memory.
    std::string text = SaveAsText(written);
    const std::string size = std::to_string(written.GetDataSize());
    // The size is found by its digits, so their first match in the text has to be the size field.
    const size_t at = text.find(size);
    ASSERT_NE(at, std::string::npos);
    // Still fits a signed 32-bit number, so the load can't fail merely because the number is out
    // of range.
    text.replace(at, size.size(), "2000000000");
    qCDetourMeshTile huge;
    EXPECT_FALSE(LoadFromText(huge, text));
}

TEST(DetourMeshTile, CopyOwnsItsDataAndBelongsToNoMesh)
{
    qCDetourMeshTile a;
    Fill(a);
    // Set so that the 0 expected in the copy shows a reset and not a value that was never there.
    a.m_uTileRef = 5;
    const qCDetourMeshTile b(a);
    ASSERT_EQ(b.GetDataSize(), a.GetDataSize());
    EXPECT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(b.GetData()[100], a.GetData()[100]);
    EXPECT_FALSE(b.m_bAddedToDetour);
    EXPECT_EQ(b.m_uTileRef, 0u);
    EXPECT_EQ(b.m_iTileX, 1);
    // Once the source's data is gone, the copy's check passes only if it has its own.
    a.FreeData();
    EXPECT_EQ(b.CheckData(), nullptr);
}
} // namespace DetourMeshTileTest
