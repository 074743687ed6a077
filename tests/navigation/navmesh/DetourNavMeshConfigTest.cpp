/*
 * Tests the navigation mesh configuration, which keeps Recast's values in cells next to the same
 * limits in world units. The setters turn a world value into whole cells and write the rounded
 * result back, so both sides stay in step, and a change of cell size derives them again. Other
 * tests pin the reflected properties and read back data of each stored minor. Versions before 2
 * lack the tile size and region sizes, and the latter are then worked out from the stored areas.
 */
#include "navigation/navmesh/DetourNavMeshConfig.h"

#include "entity/gameplay/StoredLayout.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"
#include "meta/maths/MathsReflection.h"

#include "OlderMinor.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace DetourNavMeshConfigTest
{
using COlderConfig = COlderMinor<qCDetourNavMeshConfig>;

TEST(DetourNavMeshConfig, Defaults)
{
    const qCDetourNavMeshConfig c;
    const rcConfig& r = c.m_oRecast;
    // The default bounds run from -1 to 1 and a cell is 0.3 wide: 2 / 0.3 + 0.5 is 7.17, cut to 7.
    EXPECT_EQ(r.width, 7);
    EXPECT_EQ(r.height, 7);
    EXPECT_EQ(r.tileSize, 0);
    // The border is the radius in cells plus 3, here 2 + 3.
    EXPECT_EQ(r.borderSize, 5);
    // World values are cells times cell size: 10 * 0.2 = 2.0 for the height, 2 * 0.2 = 0.4 for the
    // climb and 2 * 0.3 = 0.6 for the radius.
    EXPECT_EQ(r.walkableHeight, 10);
    EXPECT_FLOAT_EQ(c.m_fWalkableHeight, 2.0f);
    EXPECT_EQ(r.walkableClimb, 2);
    EXPECT_FLOAT_EQ(c.m_fWalkableClimb, 0.4f);
    EXPECT_EQ(r.walkableRadius, 2);
    EXPECT_FLOAT_EQ(c.m_fWalkableRadius, 0.6f);
    EXPECT_EQ(r.maxEdgeLen, 12);
    // The areas are the squares of the region sizes checked below: 8 * 8 = 64 and 20 * 20 = 400.
    EXPECT_EQ(r.minRegionArea, 64);
    EXPECT_EQ(r.mergeRegionArea, 400);
    EXPECT_EQ(r.maxVertsPerPoly, 6);
    EXPECT_EQ(c.m_iRegionMinSize, 8);
    EXPECT_EQ(c.m_iRegionMergeSize, 20);
    EXPECT_FLOAT_EQ(r.detailSampleDist, 0.3f);
    // Compared by bits because 0.2f * 0.2f lands one step above the literal 0.04f, a difference
    // that EXPECT_FLOAT_EQ would let pass.
    EXPECT_EQ(std::bit_cast<u32>(r.detailSampleMaxError), 0x3D23D70Bu);
    EXPECT_EQ(r.bmin[1], -1.0f);
    EXPECT_EQ(r.bmax[2], 1.0f);
}

TEST(DetourNavMeshConfig, SettersKeepCellsAndWorldValuesTogether)
{
    qCDetourNavMeshConfig c;
    // The slope is held between 0 and 89 degrees, so a vertical wall never counts as walkable.
    c.SetWalkableSlopeAngle(120.0f);
    EXPECT_EQ(c.GetWalkableSlopeAngle(), 89.0f);
    c.SetWalkableSlopeAngle(-5.0f);
    EXPECT_EQ(c.GetWalkableSlopeAngle(), 0.0f);

    // 1.9 / 0.2 is 9.5 cells, which becomes 10. The desired height then reads as 10 * 0.2 = 2.0,
    // not as the 1.9 passed in.
    c.SetDesiredWalkableHeight(1.9f);
    EXPECT_EQ(c.GetNormalizedWalkableHeight(), 10u);
    EXPECT_FLOAT_EQ(c.GetDesiredWalkableHeight(), 2.0f);
    c.SetNormalizedWalkableHeight(7);
    EXPECT_FLOAT_EQ(c.GetDesiredWalkableHeight(), 1.4f);
    EXPECT_FLOAT_EQ(c.GetQuantizedWalkableHeight(), 1.4f);
    // The climb is rounded down, 0.5 / 0.2 = 2.5 to 2 cells, so an agent is never promised a
    // higher step than was asked for.
    c.SetWalkableClimb(0.5f);
    EXPECT_EQ(c.m_oRecast.walkableClimb, 2);
    EXPECT_FLOAT_EQ(c.GetWalkableClimb(), 0.4f);
    // The radius is rounded up, 0.7 / 0.3 = 2.33 to 3 cells, which keeps agents at least that far
    // from walls. The border follows to 3 + 3 = 6.
    c.SetWalkableRadius(0.7f);
    EXPECT_EQ(c.m_oRecast.walkableRadius, 3);
    EXPECT_EQ(c.m_oRecast.borderSize, 6);
    EXPECT_FLOAT_EQ(c.GetWalkableRadius(), 0.9f);

    // The counts are taken on the ground plane: 3 / 0.3 = 10 along X and 6 / 0.3 = 20 along Z.
    // Recast's height is the Z count, so the box's 5 units in Y play no part.
    c.Ui_SetBounding(qCBox3(0.0f, 0.0f, 0.0f, 3.0f, 5.0f, 6.0f));
    EXPECT_EQ(c.GetProbeWidthCount(), 10u);
    EXPECT_EQ(c.GetProbeHeightCount(), 20u);
    // The total sizes follow from the bounds and the cell sizes. Setting them leaves the counts at
    // 10 and 20.
    c.SetBoundingVolumeHorizontalSize(100.0f);
    c.SetBoundingVolumeVerticalSize(50.0f);
    EXPECT_EQ(c.GetProbeWidthCount(), 10u);
    EXPECT_FLOAT_EQ(c.GetBoundingVolumeHorizontalSize(), 3.0f);
    EXPECT_FLOAT_EQ(c.GetBoundingVolumeVerticalSize(), 20u * 0.2f);
    c.SetProbeWidthCount(4);
    EXPECT_EQ(c.GetProbeHeightCount(), 20u);
}

TEST(DetourNavMeshConfig, CellSizesRescaleDerivedValues)
{
    struct SCase
    {
        f32 detailCells, width, expectedDist;
    };
    // The sample distance is the number of cells times the cell width, as in 2 * 0.25 = 0.5. The
    // middle case, half a cell, gives 0, which turns detail sampling off in Recast.
    for (const SCase& t : {SCase{1.0f, 0.5f, 0.5f}, SCase{0.5f, 0.5f, 0.0f}, SCase{2.0f, 0.25f, 0.5f}})
    {
        qCDetourNavMeshConfig c;
        c.m_fDetailSampleDistCells = t.detailCells;
        c.SetProbeCellWidth(t.width);
        EXPECT_FLOAT_EQ(c.m_oRecast.detailSampleDist, t.expectedDist) << t.detailCells << " " << t.width;
        // A new cell width recounts the cells over the default 2 units: 2 / 0.5 + 0.5 = 4.5 gives
        // 4, and 2 / 0.25 + 0.5 = 8.5 gives 8.
        EXPECT_EQ(c.m_oRecast.width, i32(2.0f / t.width + 0.5f));
    }
    qCDetourNavMeshConfig c;
    // Zero and negative cell sizes are raised to 1e-7, as the counts divide by them.
    c.SetProbeCellWidth(0.0f);
    EXPECT_EQ(c.GetProbeCellWidth(), 1e-7f);
    qCDetourNavMeshConfig h;
    // The world values are kept and cut into cells again: 2.0 / 0.25 = 8 for the height, while the
    // climb of 0.4 / 0.25 = 1.6 drops to 1 cell and now reads 0.25. The climb loses its old value
    // this way.
    h.SetProbeCellHeight(0.25f);
    EXPECT_EQ(h.GetNormalizedWalkableHeight(), 8u);
    EXPECT_FLOAT_EQ(h.GetDesiredWalkableHeight(), 2.0f);
    EXPECT_EQ(h.m_oRecast.walkableClimb, 1);
    EXPECT_FLOAT_EQ(h.GetWalkableClimb(), 0.25f);
    EXPECT_FLOAT_EQ(h.m_oRecast.detailSampleMaxError, 0.05f);
    h.SetProbeCellHeight(-1.0f);
    EXPECT_EQ(h.GetProbeCellHeight(), 1e-7f);
}

TEST(DetourNavMeshConfig, ReflectionLabelsGroupsAndIds)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCDetourNavMeshConfig::GetStaticMetaClass();
    EXPECT_EQ(meta->GetTypeId(), 0x015FA331u);
    EXPECT_EQ(ToStdString(meta->GetLabel()), "Detour config");
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 2u);
    std::vector<std::string> labels, groups;
    std::vector<u32> ids;
    // Collected in the order of the class, which the checks below compare too. The ids do not
    // simply count up with the position: the tenth property ends in 12 and the last one in 09.
    for (const qIMetaProperty* p : meta->GetProperties())
    {
        labels.push_back(ToStdString(p->GetLabel()));
        groups.push_back(ToStdString(p->GetGroup()));
        ids.push_back(p->GetId());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Slope", "Stair (desired)", "Stair (quantums)", "Stair (quantized)",
                                                "Walkable climb", "Walkable radius", "Bounds", "Cell horizontal size",
                                                "Horizontal resolution", "Total Horizontal size", "Cell vertical size",
                                                "Vertical resolution", "Total Vertical size"}));
    EXPECT_EQ(ids, (std::vector<u32>{55010000u, 55010001u, 55010002u, 55010003u, 55010004u, 55010005u, 55010006u,
                                     55010007u, 55010008u, 55010012u, 55010010u, 55010011u, 55010009u}));
    ASSERT_EQ(groups.size(), 13u);
    EXPECT_EQ(groups[5], "Walkable limits");
    EXPECT_EQ(groups[6], "Volume probing");
    // The quantized height has no setter.
    EXPECT_FALSE(meta->GetProperties()[3]->CanWrite());
    // The bounds are the mesh's: written through the meta class, kept out of synchronisation.
    const qIMetaProperty* bounds = meta->GetProperties()[6];
    EXPECT_TRUE(bounds->CanWrite());
    EXPECT_NE(bounds->GetFlags() & 0x20u, 0u);
    qCDetourNavMeshConfig c;
    qCVariant value;
    ASSERT_TRUE(bounds->GetValue(&c, value));
    qCVariant box;
    ASSERT_TRUE(box.Assign(qCBox3(-4.0f, -1.0f, -2.0f, 12.0f, 3.0f, 9.0f)));
    ASSERT_TRUE(bounds->SetValue(&c, box));
    EXPECT_EQ(c.Ui_GetBounding().m_v3Max[0], 12.0f);
    EXPECT_EQ(c.m_oRecast.width, 53); // (12 - -4) / 0.3 + 0.5
}

// The setters run in a set order: bounds and cell sizes first, then the radius, which is turned
// into cells with the width valid at that moment. 0.8 / 0.25 = 3.2 gives 4 cells.
qCDetourNavMeshConfig Custom()
{
    qCDetourNavMeshConfig c;
    c.Ui_SetBounding(qCBox3(-4.0f, -1.0f, -2.0f, 12.0f, 3.0f, 9.0f));
    c.SetProbeCellWidth(0.25f);
    c.SetProbeCellHeight(0.1f);
    c.SetWalkableRadius(0.8f);
    c.SetWalkableSlopeAngle(30.0f);
    c.m_oRecast.tileSize = 32;
    // The sizes 3 and 5 disagree with the areas 81 and 144 on purpose, whose roots are 9 and 12.
    // The value read back thus tells whether it was stored or worked out.
    c.m_iRegionMinSize = 3;
    c.m_iRegionMergeSize = 5;
    c.m_oRecast.minRegionArea = 81;
    c.m_oRecast.mergeRegionArea = 144;
    return c;
}

TEST(DetourNavMeshConfig, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCDetourNavMeshConfig>([](qCDetourNavMeshConfig& c) { c = Custom(); });
    const qCDetourNavMeshConfig written = Custom();
    for (u16 minor = 0; minor <= qCDetourNavMeshConfig::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCDetourNavMeshConfig saved = written;
        std::string text, binary;
        {
            // The minor applies to saving only; the scope ends before either form is read.
            const COlderConfig older(minor);
            text = SaveAsText(saved);
            binary = SaveAsBinary(saved);
        }
        for (const bool fromText : {true, false})
        {
            qCDetourNavMeshConfig read;
            ASSERT_TRUE(fromText ? LoadFromText(read, text) : LoadFromBinary(read, binary)) << text;
            const rcConfig& r = read.m_oRecast;
            EXPECT_EQ(r.cs, 0.25f);
            EXPECT_EQ(r.width, written.m_oRecast.width);
            EXPECT_EQ(r.height, written.m_oRecast.height);
            EXPECT_EQ(r.walkableRadius, written.m_oRecast.walkableRadius);
            EXPECT_EQ(r.borderSize, written.m_oRecast.borderSize);
            EXPECT_EQ(read.m_fWalkableRadius, written.m_fWalkableRadius);
            EXPECT_EQ(r.tileSize, minor >= 2 ? 32 : 0);
            // Older data rebuilds the sizes from the areas.
            EXPECT_EQ(read.m_iRegionMinSize, minor >= 2 ? 3 : 9);
            EXPECT_EQ(read.m_iRegionMergeSize, minor >= 2 ? 5 : 12);
            EXPECT_FLOAT_EQ(read.m_fDetailSampleDistCells, 1.0f);
            EXPECT_FLOAT_EQ(read.m_fDetailSampleMaxErrorCells, 0.2f);
        }
    }
    qCDetourNavMeshConfig saved = written;
    const std::string binary = SaveAsBinary(saved);
    qCDetourNavMeshConfig read;
    EXPECT_FALSE(LoadFromBinary(read, binary.substr(0, binary.size() - 6)));
}

TEST(DetourNavMeshConfig, OlderDataWithDefaultAreasGetsDefaultRegionSizes)
{
    EnsureMetaStarted();
    qCDetourNavMeshConfig saved;
    std::string binary;
    {
        const COlderConfig older(1);
        binary = SaveAsBinary(saved);
    }
    qCDetourNavMeshConfig read;
    // Cleared first, since a new object already holds 8 and 20 and would pass even if the load
    // left both alone.
    read.m_iRegionMinSize = 0;
    read.m_iRegionMergeSize = 0;
    ASSERT_TRUE(LoadFromBinary(read, binary));
    // The roots of the default areas 64 and 400.
    EXPECT_EQ(read.m_iRegionMinSize, 8);
    EXPECT_EQ(read.m_iRegionMergeSize, 20);

    // Negative areas (no square root) and a zero cell width (an infinite radius in cells) read as
    // 0 and the int's end, not as undefined conversions.
    qCDetourNavMeshConfig odd;
    odd.m_oRecast.minRegionArea = -5;
    odd.m_oRecast.mergeRegionArea = -1;
    odd.m_oRecast.cs = 0.0f;
    {
        const COlderConfig older(1);
        binary = SaveAsBinary(odd);
    }
    ASSERT_TRUE(LoadFromBinary(read, binary));
    EXPECT_EQ(read.m_iRegionMinSize, 0);
    EXPECT_EQ(read.m_iRegionMergeSize, 0);
    // A radius divided by a cell width of zero is infinite. It is held at the largest int before
    // the conversion, so a huge positive number is expected here.
    EXPECT_GT(read.m_oRecast.walkableRadius, 1000000);
}
} // namespace DetourNavMeshConfigTest
