// The height map: its grid samplers, layers, dirty regions and selectors, its stored layouts old
// and new, and its ground queries.
#include "world/BasicHeightMapGo.h"

#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "resources/Library.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include <string>

namespace HeightMapTest
{
// A grid of count points a side, heights h(x, z) = x + 10 z.
qCHmInputLayerHeight* MakeHeights(u32 count)
{
    // Returns a layer that belongs to no map yet: the caller hands it to AddLayer or deletes it
    // itself. Heights are indexed x + count * z, so with four points a side index 6 is x 2, z 1
    // and holds 12.
    auto* layer = new qCHmInputLayerHeight;
    layer->SetCounts(count, count);
    layer->SetName("Ground"_qs);
    layer->GetHeights().Resize(count * count);
    for (u32 z = 0; z < count; ++z)
        for (u32 x = 0; x < count; ++x)
            layer->GetHeights()[x + count * z] = f32(x) + 10.0f * f32(z);
    return layer;
}

qCHmInputLayerColor* MakeColors(u32 count, u32 pixel)
{
    // Every point gets the same pixel, with red in the lowest byte and alpha in the highest. As
    // with MakeHeights, the caller has to pass the layer on or delete it.
    auto* layer = new qCHmInputLayerColor;
    layer->SetCounts(count, count);
    layer->GetPixels().Resize(count * count);
    for (u32& p : layer->GetPixels())
        p = pixel;
    return layer;
}

void FillMap(qCBasicHeightMapGo& map)
{
    // Makes the map most tests here start from: heights as layer 0, red colours as layer 1 and a
    // byte mask as layer 2. Tests rely on this order and on the cell size, 64 / 4 = 16 by 32 / 4 =
    // 8.
    map.SetName("Terrain"_qs);
    map.SetPosition(qCVec3(10.0f, 2.0f, 20.0f));
    map.SetSize(qCVec2(64.0f, 32.0f));
    map.SetCounts(4, 4);
    map.AddLayer(MakeHeights(4));
    map.AddLayer(MakeColors(4, 0x000000FFu));
    auto* mask = new qCHmInputLayerByteColorChannel;
    mask->SetCounts(4, 4);
    mask->GetBytes().Resize(16);
    // Byte 5 of a 4 x 4 grid is the point x 1, z 1, which lies at (16, 8) in the map's own units.
    mask->GetBytes()[5] = 200;
    map.AddLayer(mask);
}

class HeightMapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(HeightMapTest, SamplersBlendTheCellUnderThePosition)
{
    // Two columns of points: 0 on the left, 255 on the right; three rows.
    const u8 bytes[] = {0, 255, 0, 255, 0, 255};
    // Two columns and three rows, 4 units apart, so the last column lies at X 4 and the last row
    // at Z 8.
    const qSHmGrid grid{2, 3, 4.0f, 4.0f};
    struct SCase
    {
        f32 m_fX;
        f32 m_fZ;
        u32 m_uExpected;
    };
    // The blended bytes come out slightly low, and these exact results are pinned: halfway gives
    // 126 rather than 127.5, and a stored 255 reads as 253 at or past the last point. Positions
    // before the first column, and NaN, take the first column.
    const SCase cases[] = {
        {2.0f, 0.0f, 126}, {2.0f, 3.0f, 126}, {2.0f, 7.5f, 126}, // halfway, whatever the row
        {-1.0f, 2.0f, 0},  {-1e30f, 2.0f, 0}, {NAN, 1.0f, 0},    // before the first column
        {4.0f, 2.0f, 253}, {1e30f, 2.0f, 253},                   // at or past the last point
    };
    for (const SCase& c : cases)
        EXPECT_EQ(HmSampleByte(grid, bytes, 1, 6, c.m_fX, c.m_fZ), c.m_uExpected) << c.m_fX << ", " << c.m_fZ;

    // The float sampler at the middle of a 2 x 2 grid gives the mean.
    const f32 values[] = {1.0f, 2.0f, 3.0f, 10.0f};
    // The points lie at X 0 and 6 and Z 0 and 8, so (3, 4) is the middle and gives (1 + 2 + 3 +
    // 10) / 4 = 4. Far past both edges the last point's 10 is returned.
    const qSHmGrid square{2, 2, 6.0f, 8.0f};
    EXPECT_FLOAT_EQ(HmSampleFloat(square, values, 4, 3.0f, 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(HmSampleFloat(square, values, 4, 100.0f, 100.0f), 10.0f);

    // Too few points or too little data sample as 0, never out of bounds.
    EXPECT_EQ(HmSampleFloat(qSHmGrid{1, 4, 1.0f, 1.0f}, values, 4, 0.5f, 0.5f), 0.0f);
    // A grid of 2 x 3 needs six values and only four are given, so the result is 0 even though the
    // position asked for lies in the first cell.
    EXPECT_EQ(HmSampleFloat(qSHmGrid{2, 3, 1.0f, 1.0f}, values, 4, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(HmSampleByte(qSHmGrid{0, 0, 0.0f, 0.0f}, bytes, 1, 6, 0.5f, 0.5f), 0u);

    // Colour: each channel blended.
    const u32 pixels[] = {0x00000000u, 0xFF0000FFu, 0x00000000u, 0xFF0000FFu};
    // The right column is full in the lowest and the highest byte. Halfway, both come to about 127
    // while the two bytes between stay exactly 0, so nothing spills from one channel into the
    // next.
    const u32 mixed = HmSampleRgba8(square, pixels, 4, 3.0f, 4.0f);
    EXPECT_NEAR(f32(mixed & 0xFFu), 127.0f, 1.0f);
    EXPECT_NEAR(f32(mixed >> 24), 127.0f, 1.0f);
    EXPECT_EQ((mixed >> 8) & 0xFFFFu, 0u);
}

// The prepared sampler GetHeightAt uses answers bit for bit as the plain one, on every grid shape
// and position that matters: inside, on and past the edges, before them, not a number, and grids
// too small or with too little data.
TEST_F(HeightMapTest, ThePreparedSamplerAnswersAsThePlainOne)
{
    // 4900 values are enough for each grid below except 70 x 71, which needs 4970 and must
    // therefore sample as 0.
    std::vector<f32> values(70 * 70);
    for (u32 i = 0; i < values.size(); ++i)
        values[i] = std::sin(f32(i) * 0.37f) * 50.0f;
    // Besides ordinary grids there are some with too few points and some whose cell size is zero,
    // NaN, infinite, negative or too small for a normal float. Dividing by such a cell and
    // multiplying by a prepared factor can differ, so these are where the two samplers could part.
    const qSHmGrid grids[] = {{2, 2, 6.0f, 8.0f},  {3, 5, 1.0f, 0.5f},  {65, 65, 4.0f, 4.0f}, {70, 69, 0.3f, 1.7f},
                              {1, 4, 1.0f, 1.0f},  {2, 3, 0.0f, 1.0f},  {65, 2, NAN, 2.0f},   {70, 71, 1.0f, 1.0f},
                              {0, 0, 0.0f, 0.0f},  {64, 64, 1e-20f, 3e20f}, {9, 9, 1e-40f, -2.0f},
                              {9, 9, INFINITY, FLT_MAX}, {20, 3, 1.0f / 3.0f, 0.1f}};
    // Holds both zeros, values too small for a normal float, NaN and both infinities, where
    // comparisons and conversions to an index need care.
    std::vector<f32> positions = {0.0f,     -0.0f, -1e-30f, -1e-45f, -5.0f, NAN, INFINITY, -INFINITY,
                                  1e30f,    0.25f, 0.5f,    1e-45f,  1e-40f, 1e-19f, 2e21f};
    for (f32 p = 0.0f; p < 300.0f; p += 0.731f)
        positions.push_back(p);
    // Every point and cell boundary of the unit and third-unit grids, and their neighbours.
    for (u32 i = 0; i <= 70; ++i)
        for (const f32 cell : {1.0f, 1.0f / 3.0f, 4.0f, 0.3f})
        {
            // Right at a cell boundary one rounding step decides which cell is chosen, so the
            // nearest floats on both sides are sampled as well.
            const f32 at = f32(i) * cell;
            positions.insert(positions.end(), {at, std::nextafter(at, 0.0f), std::nextafter(at, 1e9f)});
        }
    for (const qSHmGrid& grid : grids)
    {
        const qSHmGridSampler sampler = qSHmGridSampler::Make(grid.m_uCountX, grid.m_uCountZ, grid.m_fCellX, grid.m_fCellZ);
        // Just below and at where the last point lies, as the plain sampler computes it.
        for (const f32 cell : {grid.m_fCellX, grid.m_fCellZ})
        {
            const f32 end = cell * f32(grid.m_uCountX) - cell;
            // The list is extended before the loop below walks it, because growing a vector
            // invalidates its iterators. The points stay in it, so later grids are also sampled at
            // the ends of earlier ones.
            positions.push_back(end);
            positions.push_back(std::nextafter(end, 0.0f));
        }
        for (const f32 x : positions)
            for (const f32 z : {0.0f, 1.3f, 7.0f, 40.0f, -2.0f, NAN, 1e9f})
            {
                const f32 plain = HmSampleFloat(grid, values.data(), values.size(), x, z);
                const f32 prepared = sampler.SampleFloat(values.data(), values.size(), x, z);
                // Compares the bits, not the values: == would take 0.0 and -0.0 as equal and would
                // call two identical NaNs different.
                ASSERT_EQ(std::memcmp(&plain, &prepared, sizeof(f32)), 0)
                    << grid.m_uCountX << "x" << grid.m_uCountZ << " at " << x << ", " << z << ": " << plain << " "
                    << prepared;
            }
    }
    // Even the smallest grid that can be blended, 2 x 2, needs four values; with two the sampler
    // must answer 0 without reading on.
    const f32 few[] = {1.0f, 2.0f};
    EXPECT_EQ(qSHmGridSampler::Make(2, 2, 1.0f, 1.0f).SampleFloat(few, 2, 0.5f, 0.5f), 0.0f) << "too little data";
}

TEST_F(HeightMapTest, DirtyRegionsAndSelectorLabels)
{
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(64.0f, 64.0f));
    qCHmInputLayerHeight* heights = MakeHeights(9);
    map.AddLayer(heights);
    map.AddLayer(MakeColors(9, 0));
    // Clears the marks left from building the layer, so that each answer below comes from the
    // region set here.
    heights->ClearDirty();
    struct SArea
    {
        i32 m_iX, m_iZ, m_iW, m_iD;
    };
    for (const SArea& a : {SArea{0, 0, 9, 9}, SArea{-1, -1, 0, 0}, SArea{-1, 0, 1, 1}, SArea{2147483600, 0, 10, 1}})
        EXPECT_FALSE(heights->IsDirtyInCells(a.m_iX, a.m_iZ, a.m_iW, a.m_iD)) << "a cleared region overlaps nothing";

    // A region at 4 with size 1 covers the points 4 to 5 with both ends included. The point (5, 5)
    // therefore touches it and an area starting at x 6 does not.
    heights->SetDirtyRegion(qSHmRect{4, 4, 1, 1});
    EXPECT_TRUE(heights->IsDirtyInCells(5, 5, 0, 0)) << "ends included";
    EXPECT_FALSE(heights->IsDirtyInCells(6, 4, 3, 3));
    // Areas in world units (cell 64 / 9) are widened by a point on each side.
    const f32 cell = 64.0f / 9.0f;
    // An area starting at 6.5 cells begins at point 6, widened to 5, and so touches the region 4
    // to 5. Starting at 7.5 cells it begins at point 7, widened to 6, and misses.
    EXPECT_TRUE(heights->IsDirtyInArea(6.5f * cell, 4.0f * cell, cell, cell));
    EXPECT_FALSE(heights->IsDirtyInArea(7.5f * cell, 4.0f * cell, cell, cell));
    heights->MarkAllDirty();
    EXPECT_TRUE(heights->IsDirtyInArea(60.0f, 60.0f, 1.0f, 1.0f));

    qSHmSelectorList list;
    list.m_pHeightMap = &map;
    qCHmInputLayerSelector selector;
    // Registering ties the selector to the list and to one class of layer. An index that names a
    // layer of another class gets an error label and doesn't resolve.
    selector.Register(list, qCHmInputLayerHeight::GetStaticMetaClass());
    struct SLabel
    {
        u32 m_uIndex;
        u32 m_uChannel;
        const char* m_pLabel;
        bool m_bResolves;
    };
    // The map has the height layer at 0 and the colour layer at 1. So 2 is past the end, 1 exists
    // but has the wrong class, and 0 resolves. Channel 3 doesn't spoil the last row: the label is
    // just the layer's name.
    const SLabel labels[] = {
        {qCHmInputLayerSelector::kNone, 0, "-", false},
        {2, 0, "*** Index 2 invalid ***", false},
        {1, 0, "*** Index 1 is not of type 'Height layer' ***", false},
        {0, 3, "Ground", true},
    };
    for (const SLabel& l : labels)
    {
        selector.m_uLayerIndex = l.m_uIndex;
        selector.m_uChannel = l.m_uChannel;
        qCTString<qChar> label;
        selector.GetLabel(label);
        EXPECT_EQ(std::string(label.GetData()), l.m_pLabel);
        EXPECT_EQ(selector.Resolve() != nullptr, l.m_bResolves) << l.m_pLabel;
    }
    // The colour layer names its channels; a fifth is empty; a plain layer adds the channel.
    qCHmInputLayerSelector any;
    any.Register(list, qCHmInputLayerColor::GetStaticMetaClass());
    any.m_uLayerIndex = 1;
    any.m_uChannel = 2;
    qCTString<qChar> label;
    any.GetLabel(label);
    EXPECT_EQ(std::string(label.GetData()), "Blue");
    EXPECT_EQ(map.GetLayer(1)->GetChannelCount(), 5u);
    EXPECT_TRUE(list.HasLayerIndex(1));
    EXPECT_FALSE(list.HasLayerIndex(2));
    // Both layers have to be clean for the first answer to be false. After that, marking the
    // colour layer alone is enough to make it true.
    heights->ClearDirty();
    map.GetLayer(1)->ClearDirty();
    EXPECT_FALSE(list.IsAnyDirtyInArea(0, 0, 64, 64));
    map.GetLayer(1)->MarkAllDirty();
    EXPECT_TRUE(list.IsAnyDirtyInArea(0, 0, 64, 64));

    // Channels are counted across the layers.
    u32 layer = 9;
    // Both start at 9, so the zeros expected for a number out of range must really have been
    // written.
    u32 channel = 9;
    // The height layer has one channel and the colour layer five, so the valid numbers are 0 to 5.
    // Number 3 is past the height layer's one and becomes 3 - 1 = 2 in layer 1; number 6 is past
    // the end and gives 0 and 0.
    map.FindLayerChannel(3, layer, channel);
    EXPECT_EQ(layer, 1u);
    EXPECT_EQ(channel, 2u);
    map.FindLayerChannel(6, layer, channel);
    EXPECT_EQ(layer, 0u);
    EXPECT_EQ(channel, 0u);
}

TEST_F(HeightMapTest, CurrentLayoutRoundTripsWithItsLayers)
{
    ExpectByteIdenticalRoundTrips<qCBasicHeightMapGo>(&FillMap);

    qCBasicHeightMapGo map;
    FillMap(map);
    qCBasicHeightMapGo read;
    ASSERT_TRUE(LoadFromBinary(read, SaveAsBinary(map)));
    ASSERT_EQ(read.GetLayerCount(), 3u);
    EXPECT_EQ(read.GetCellSize(), qCVec2(16.0f, 8.0f)) << "derived after loading";
    auto* heights = dynamic_cast<qCHmInputLayerHeight*>(read.GetLayer(0));
    ASSERT_NE(heights, nullptr);
    EXPECT_EQ(heights->GetHeightMap(), &read);
    // Index 6 is x 2, z 1, so 2 + 10 * 1 = 12.
    EXPECT_EQ(heights->GetHeights()[6], 12.0f);
    EXPECT_FALSE(heights->IsRangeDirty());
    // The layers need the cell size as well, since they sample for themselves. It is passed down
    // after loading along with the link back to the map.
    EXPECT_EQ(heights->GetCellSize(), qCVec2(16.0f, 8.0f));
    EXPECT_NE(read.GetColorLayer(), nullptr);
    auto* mask = dynamic_cast<qCHmInputLayerByteColorChannel*>(read.GetLayer(2));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetBytes()[5], 200);
    // The position is exactly that of byte 5, whose 200 reads as 198: byte samples come out
    // slightly low, like the 253 for 255 in the sampler test. A wrong cell size in the layer would
    // land on a neighbouring zero.
    EXPECT_EQ(mask->GetByteSampler(0).Sample(16.0f, 8.0f), 198u);
}

// Writes the layout of files of class version 1.3.
class COldMap : public qCBasicHeightMapGo
{
public:
    bool Serialize(qISerializer& s) override
    {
        // Four by two points over 40 x 10 units. All four numbers differ, so a swapped or skipped
        // field would show in the values read back.
        u32 countX = 4;
        u32 countZ = 2;
        qCTString<qChar> legacy("old"_qs);
        f32 sizeX = 40.0f;
        f32 sizeZ = 10.0f;
        // These four belong to the collision filter as it was stored then: its own version, a
        // preset, a group and a mask.
        u32 filterVersion = 1;
        u32 preset = 3;
        u64 group = 7;
        u64 mask = 9;
        u32 word = 5;
        f32 value = 1.5f;
        // Starts at qCPosRotGo, so nothing of the current map layout is written. The order of the
        // fields is the format, and the && chain ends at the first write that fails.
        return qCPosRotGo::Serialize(s) && GetMaterial().Serialize(s) && s.SerializeUInt(countX, nullptr) &&
               s.SerializeUInt(countZ, nullptr) && s.SerializeString(legacy, nullptr) &&
               s.SerializeFloat(sizeX, nullptr) && s.SerializeFloat(sizeZ, nullptr) &&
               s.SerializeUInt(filterVersion, nullptr) && s.SerializeUInt(preset, nullptr) &&
               s.SerializeUInt64(group, nullptr) && s.SerializeUInt64(mask, nullptr) &&
               s.SerializeUInt(word, nullptr) && s.SerializeFloat(value, nullptr);
    }
};

TEST_F(HeightMapTest, AVersionOneThreeFileLoads)
{
    COldMap old;
    old.SetPosition(qCVec3(1, 2, 3));
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
    CRecordingLoader loader(records);
    // Without this entry the reader would not know that the records follow the 1.3 layout. It has
    // to be set before the root is read.
    loader.m_FileVersions[qCBasicHeightMapGo::kTypeId] = {1, 3};
    qCBasicHeightMapGo read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.GetPosition(), qCVec3(1, 2, 3));
    EXPECT_EQ(read.GetCountX(), 4u);
    EXPECT_EQ(read.GetSize(), qCVec2(40.0f, 10.0f));
    // The cell size isn't among the stored fields; it is worked out after loading as 40 / 4 and 10
    // / 2.
    EXPECT_EQ(read.GetCellSize(), qCVec2(10.0f, 5.0f));
    EXPECT_EQ(read.GetLayerCount(), 0u);
    EXPECT_EQ(read.GetGeneratorCount(), 0u);
    EXPECT_TRUE(read.m_bLegacyFlag);
}

TEST_F(HeightMapTest, DamagedGridsFailNamingTheLayer)
{
    qCBasicHeightMapGo map;
    FillMap(map);
    std::string text = SaveAsText(map);
    // The height layer claims more points than its data holds.
    const std::string counts = "u|(null)=4\nu|(null)=4\ns|(null)=Ground";
    // The map stores its own counts of 4 and 4 too. The name Ground that follows in the pattern is
    // what singles out the height layer's pair.
    const size_t at = text.find(counts);
    ASSERT_NE(at, std::string::npos) << text;
    // Four by five points need 20 heights, but the data still hold 16.
    text.replace(at, counts.size(), "u|(null)=4\nu|(null)=5\ns|(null)=Ground");
    // The capture has to exist before the load, whose message must name the damaged layer.
    CLogCapture log;
    qCBasicHeightMapGo read;
    EXPECT_FALSE(LoadFromText(read, text));
    EXPECT_TRUE(log.Contains("the input layer 'Ground'")) << log.Text();

    // Counts whose product cannot be held are refused before anything is allocated.
    text = SaveAsText(map);
    // Multiplied in 32 bits these counts would wrap round to 1, which 16 heights would easily
    // satisfy. The check therefore has to hold for the true product.
    text.replace(text.find(counts), counts.size(), "u|(null)=4294967295\nu|(null)=4294967295\ns|(null)=Ground");
    qCBasicHeightMapGo huge;
    EXPECT_FALSE(LoadFromText(huge, text));
}

TEST_F(HeightMapTest, GroundQueries)
{
    qCBasicHeightMapGo map;
    map.SetPosition(qCVec3(100.0f, 5.0f, 200.0f));
    map.SetSize(qCVec2(30.0f, 30.0f));
    // Three points over 30 units give cells of 10. The map's own heights are still empty here, so
    // the queries have only its position to go by.
    map.SetCounts(3, 3);
    // No own heights: the world Y, and up.
    EXPECT_EQ(map.GetHeightAt(110.0f, 210.0f), 5.0f);
    qCVec3 n, tz, tx;
    map.GetNormalAt(1, 1, n, tz, tx);
    EXPECT_EQ(n, qCVec3(0, 1, 0));

    map.GetOwnHeights().Resize(9);
    for (u32 i = 0; i < 9; ++i)
        map.GetOwnHeights()[i] = f32(i % 3) * 10.0f; // rises by 10 a cell along X
    // World X 105 is 5 units into the first cell, halfway between heights 0 and 10. That gives 5,
    // and the map's world Y of 5 is added for 10.
    EXPECT_FLOAT_EQ(map.GetHeightAt(105.0f, 200.0f), 10.0f);
    // A rise of 10 over a cell of 10 is a slope of 45 degrees. The normal leans back against the
    // rise, so X is -0.707 and Y is 0.707.
    map.GetNormalAt(1, 1, n, tz, tx);
    EXPECT_NEAR(n.m_fX, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(n.m_fY, std::sqrt(0.5f), 1e-5f);
    map.GetNormalAt(0, 1, n, tz, tx);
    EXPECT_EQ(n, qCVec3(0, 1, 0)) << "the border is flat";
    EXPECT_EQ(tx, qCVec3(1, 0, 0));

    // Ground channels from the colour layer: alpha wins, then blue, green, red.
    struct SCase
    {
        u32 m_uPixel;
        u32 m_uChannel;
    };
    // The pixel with both red and blue gives 3 and the one with every channel full gives 4, so the
    // order of priority decides, not the number of channels set. An empty pixel gives 0, meaning
    // no channel.
    const SCase cases[] = {{0x00000000u, 0}, {0x000000FFu, 1}, {0x0000FF00u, 2},
                           {0x00FF00FFu, 3}, {0xFF000000u, 4}, {0xFFFFFFFFu, 4}};
    for (const SCase& c : cases)
    {
        qCBasicHeightMapGo ground;
        ground.SetSize(qCVec2(30.0f, 30.0f));
        ground.AddLayer(MakeHeights(3));
        ground.AddLayer(MakeColors(3, c.m_uPixel));
        EXPECT_EQ(ground.GetGroundChannelAt(10.0f, 10.0f), 0u) << "no colour before the first refresh";
        ground.UpdateColorTexture();
        // Freeing the layer's pixels after the refresh must not change the answer: the lookup uses
        // what UpdateColorTexture kept, not the layer.
        ground.GetColorLayer()->FreePixels();
        EXPECT_EQ(ground.GetGroundChannelAt(10.0f, 10.0f), c.m_uChannel) << std::hex << c.m_uPixel;
    }
    // Layer 1 a height layer: no colour.
    qCBasicHeightMapGo plain;
    plain.AddLayer(MakeHeights(3));
    plain.AddLayer(MakeHeights(3));
    plain.UpdateColorTexture();
    EXPECT_FALSE(plain.HasOwnColor());
    EXPECT_EQ(plain.GetColorLayer(), nullptr);
}

TEST_F(HeightMapTest, SpawnStateAndFixedOrientation)
{
    qCBasicHeightMapGo map;
    EXPECT_TRUE(map.IsSpawned());
    map.ChangeState();
    EXPECT_FALSE(map.IsSpawned());
    map.ChangeState();
    EXPECT_TRUE(map.IsSpawned());
    // A valid unit quaternion (0.36 + 0.64 = 1) is ignored and the rotation stays the identity.
    // World positions are thus turned into grid positions by an offset alone.
    map.SetRotation(qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
    EXPECT_EQ(map.GetRotation(), qCQuaternion(0, 0, 0, 1));
    map.SetPosition(qCVec3(1, 2, 3));
    map.SetSize(qCVec2(10, 20));
    // X and Z run from the position over the size, 1 to 11 and 3 to 23. Y reaches 1000 to each
    // side of the position's 2, whatever the heights are.
    const qCBox3 box = map.GetWorldBox();
    EXPECT_EQ(box, qCBox3(1, -998, 3, 11, 1002, 23));

    const qIMetaClass* meta = FindMetaClassByName("qCBasicHeightMapGo", false);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(std::string(meta->GetLabel().GetData()), "Basic Heightmap");
    EXPECT_EQ(static_cast<const qCMetaClass*>(meta)->GetVersion().m_u16Minor, 12);

    // Heights smooth towards their neighbours; the range follows.
    qCHmInputLayerHeight* layer = MakeHeights(3);
    // The highest point is x 2, z 2, so 2 + 20 = 22.
    EXPECT_EQ(layer->GetHeightRange(), qCVec2(0.0f, 22.0f));
    layer->Smooth();
    // The range is kept apart from the heights and is brought up to date here after smoothing. The
    // lowest corner has only higher neighbours and the highest only lower ones, so the range
    // shrinks at both ends.
    layer->UpdateHeightRange();
    EXPECT_GT(layer->GetHeightRange().m_fX, 0.0f);
    EXPECT_LT(layer->GetHeightRange().m_fY, 22.0f);
    // This layer was not added to a map, so the test has to delete it.
    delete layer;
}
} // namespace HeightMapTest

#include "world/HmGeneratorPhysicTerrain.h"

namespace HeightMapTest
{
TEST_F(HeightMapTest, PhysicTerrainQuantisesAndSteps)
{
    struct SCase
    {
        f32 m_fHeight;
        i16 m_iSample;
    };
    // A height of 200 maps to 32767, about 163.8 steps per unit. So -0.2 gives -32.77 and rounds
    // to -33, and 0.0031 gives 0.51 and rounds to 1. Heights beyond the range stop at the ends of
    // i16 instead of wrapping.
    const SCase cases[] = {{200.0f, 32767}, {-0.2f, -33}, {0.0031f, 1}, {0.0f, 0}, {1000.0f, 32767}, {-1000.0f, -32768}};
    for (const SCase& c : cases)
        EXPECT_EQ(qCHmGeneratorPhysicTerrain::Quantise(c.m_fHeight), c.m_iSample) << c.m_fHeight;

    // An 8 x 8 layer of heights x + 10 z.
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(80.0f, 80.0f));
    map.AddLayer(MakeHeights(8));
    auto* terrain = new qCHmGeneratorPhysicTerrain;
    map.AddGenerator(terrain);

    terrain->m_b16BitHeights = false;
    // The first flag forces the work even when no layer is marked as changed.
    terrain->Generate(qSHmGenerateFlags{true, false});
    ASSERT_EQ(terrain->GetFloatSamples().GetCount(), 64u);
    // Index 13 is x 5, z 1 on eight points a side, so 5 + 10 = 15.
    EXPECT_EQ(terrain->GetFloatSamples()[13], 15.0f) << "step 1 keeps the heights";
    EXPECT_EQ(terrain->GetHeightScale(), 1.0f);
    EXPECT_EQ(terrain->GetSpacing(), qCVec2(10.0f, 10.0f));
    EXPECT_EQ(terrain->GetMinHeight(), 0.0f);
    EXPECT_EQ(terrain->GetMaxHeight(), 77.0f);

    // Step 2 with the maximum folds back to the window's first point; step 4 covers 2 x 2.
    struct SStep
    {
        u32 m_uStep;
        bool m_bMaximum;
        u32 m_uCount;
        f32 m_fSample11;
    };
    // The sample at index 1 + count is x 1, z 1. With step 2 that is point (2, 2), height 22, and
    // with step 4 point (4, 4), height 44. The maximum at step 4 is 55, the height of point (5,
    // 5).
    const SStep steps[] = {{2, true, 4, 22.0f}, {2, false, 4, 22.0f}, {4, true, 2, 55.0f}, {4, false, 2, 44.0f}};
    for (const SStep& c : steps)
    {
        terrain->m_uPointStep = c.m_uStep;
        terrain->m_bUseMaximum = c.m_bMaximum;
        terrain->Generate(qSHmGenerateFlags{true, false});
        ASSERT_EQ(terrain->GetSampleCountX(), c.m_uCount);
        EXPECT_EQ(terrain->GetFloatSamples()[1 + c.m_uCount], c.m_fSample11) << c.m_uStep << c.m_bMaximum;
        EXPECT_EQ(terrain->GetSpacing().m_fX, 10.0f * f32(c.m_uStep));
    }

    // Unchanged data without force keeps the samples.
    terrain->m_uPointStep = 1;
    // The step was changed back to 1, but a changed setting alone doesn't resample: the two
    // samples a side from step 4 remain until a layer is marked dirty or the call is forced.
    terrain->Generate(qSHmGenerateFlags{false, false});
    EXPECT_EQ(terrain->GetSampleCountX(), 2u);
    map.MarkAllDirty();
    terrain->Generate(qSHmGenerateFlags{false, false});
    EXPECT_EQ(terrain->GetSampleCountX(), 8u) << "a layer change resamples";

    terrain->m_b16BitHeights = true;
    terrain->Generate(qSHmGenerateFlags{true, false});
    EXPECT_EQ(terrain->GetShortSamples()[9], qCHmGeneratorPhysicTerrain::Quantise(11.0f));
    // The scale turns a 16-bit sample back into a height: 200 / 32767. With float samples it was
    // 1.
    EXPECT_FLOAT_EQ(terrain->GetHeightScale(), 0.0061037019f);
    terrain->Clear();
    EXPECT_EQ(terrain->GetSampleCountX(), 0u);
    EXPECT_TRUE(terrain->GetShortSamples().IsEmpty());
}

void FillTerrainMap(qCBasicHeightMapGo& map)
{
    FillMap(map);
    auto* terrain = new qCHmGeneratorPhysicTerrain;
    terrain->m_uPointStep = 2;
    // The generator is added before it generates because it reads the heights from the map's
    // layer. It generates here so that the stored map carries samples: four points a side at step
    // 2 give 2 x 2.
    map.AddGenerator(terrain);
    terrain->Generate(qSHmGenerateFlags{true, false});
}

// Files of 1.2 and 1.3 carry both sample arrays as vectors.
class COldTerrain : public qCHmGeneratorPhysicTerrain
{
public:
    bool Serialize(qISerializer& s) override
    {
        u32 step = 1;
        bool maximum = false;
        // The switch for 16-bit heights is stored as off, which goes with the floats below and an
        // empty array of shorts.
        bool shorts = false;
        qCTVector<f32> floats;
        floats.Append(1.5f);
        floats.Append(2.5f);
        // The second array is empty, so its length of 0 is all that is written for it.
        u32 none = 0;
        static qCObjectFlagsMgr s_Form;
        return qIHmGenerator::Serialize(s) && m_oFilter.Serialize(s) && s.SerializeUInt(step, nullptr) &&
               s.SerializeBool(maximum, nullptr) && s_Form.SerializeFlagSet(s, m_oUserFlags, "typeof(_qCTFlagSet)") &&
               s.SerializeBool(shorts, nullptr) && SerializeVector(s, floats) && s.SerializeUInt(none, "Vector.Length");
    }
};

TEST_F(HeightMapTest, PhysicTerrainStoresItsSamples)
{
    ExpectByteIdenticalRoundTrips<qCBasicHeightMapGo>(&FillTerrainMap);
    qCBasicHeightMapGo map;
    FillTerrainMap(map);
    qCBasicHeightMapGo read;
    ASSERT_TRUE(LoadFromBinary(read, SaveAsBinary(map)));
    ASSERT_EQ(read.GetGeneratorCount(), 1u);
    auto* terrain = dynamic_cast<qCHmGeneratorPhysicTerrain*>(read.GetGenerator(0));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetHeightMap(), &read);
    EXPECT_EQ(terrain->GetSampleCountX(), 2u);
    ASSERT_EQ(terrain->GetShortSamples().GetCount(), 4u);
    // Sample 3 of the 2 x 2 is x 1, z 1, which at step 2 is the layer's point (2, 2) with height
    // 22.
    EXPECT_EQ(terrain->GetShortSamples()[3], qCHmGeneratorPhysicTerrain::Quantise(22.0f));

    COldTerrain old;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
    CRecordingLoader loader(records);
    loader.m_FileVersions[qCHmGeneratorPhysicTerrain::kTypeId] = {1, 2};
    qCHmGeneratorPhysicTerrain fromOld;
    ASSERT_TRUE(loader.SerializeRoot(&fromOld, "Root"));
    EXPECT_FALSE(fromOld.m_b16BitHeights);
    // The two floats come back just as stored. The old layout carries each array with its own
    // length, so no grid is needed to size them.
    ASSERT_EQ(fromOld.GetFloatSamples().GetCount(), 2u);
    EXPECT_EQ(fromOld.GetFloatSamples()[1], 2.5f);
    EXPECT_TRUE(fromOld.GetShortSamples().IsEmpty());
}
} // namespace HeightMapTest

#include "world/HmGeneratorTileMesh.h"

namespace HeightMapTest
{
// A map of count x count points whose heights come from f(x, z).
template <class F>
qCHmInputLayerHeight* AddShapedLayer(qCBasicHeightMapGo& map, u32 count, F&& f)
{
    // The heights are complete before the layer joins the map. The returned pointer lets a test
    // change or mark the layer afterwards; it must not be deleted, since the map holds it.
    auto* layer = new qCHmInputLayerHeight;
    layer->SetCounts(count, count);
    layer->GetHeights().Resize(count * count);
    for (u32 z = 0; z < count; ++z)
        for (u32 x = 0; x < count; ++x)
            layer->GetHeights()[x + count * z] = f(x, z);
    map.AddLayer(layer);
    return layer;
}

TEST_F(HeightMapTest, TileMeshesCoverTheGridTileByTile)
{
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(128.0f, 128.0f));
    AddShapedLayer(map, 128, [](u32 x, u32 z) { return 1.0f + 0.01f * f32(x * x + z); });
    auto* tiles = new qCHmGeneratorTileMesh;
    tiles->m_fSlopeLimit = 1.5707964f;
    map.AddGenerator(tiles);
    // With 128 points and two tiles a side, a tile covers 64 points.
    EXPECT_EQ(tiles->GetTilesPerSide(), 2u);
    EXPECT_EQ(std::string(tiles->m_oMaterial.GetName().GetData()), "TestHeightMap\\Brenmark_Test_HM.mat.ot");

    // Step 2: 65 points per side give 33 vertices, the last tile's 64 give 32.
    tiles->m_uStep = 2;
    tiles->Generate(qSHmGenerateFlags{true, false});
    ASSERT_EQ(tiles->GetTileCount(), 4u);
    // 65 rather than 64, because a tile repeats the first points of its neighbour to close the
    // seam. Tile 3 has no neighbour further on and keeps 64.
    EXPECT_EQ(tiles->GetTile(0).m_aiPoints[2], 65);
    EXPECT_EQ(tiles->GetTile(0).m_oMesh.GetNbVertices(), 33u * 33u);
    EXPECT_EQ(tiles->GetTile(3).m_oMesh.GetNbVertices(), 32u * 32u);
    EXPECT_EQ(tiles->GetTile(0).m_oMesh.GetNbTriangles(), 32u * 32u * 2u);
    EXPECT_TRUE(tiles->GetTile(3).m_bBuilt);
    EXPECT_EQ(tiles->GetTile(3).m_afArea[0], 64.0f);
    const qSVertex& corner = tiles->GetTile(3).m_oMesh.m_vVertices[0];
    // Tile 3 starts at point (64, 64). The cell size is 1, so its position equals its index and
    // its height is 1 + 0.01 * (4096 + 64) = 42.6.
    EXPECT_EQ(corner.m_v3Position, qCVec3(64.0f, 1.0f + 0.01f * (64 * 64 + 64), 64.0f));
    EXPECT_NE(tiles->GetTile(0).m_oMesh.FindVertexLayer(kVertexLayerTangent), nullptr);

    // A ray straight down hits the surface at its height.
    qCVec3 hit;
    qCBox3 box;
    // At (10, 20) the height is 1 + 0.01 * (100 + 20) = 2.2. The ray at X 300 passes beside the
    // map, which ends at 128.
    ASSERT_TRUE(map.RayCast(qCVec3(10.0f, 500.0f, 20.0f), qCVec3(10.0f, -500.0f, 20.0f), hit, box));
    EXPECT_NEAR(hit.m_fY, 1.0f + 0.01f * (100 + 20), 0.05f);
    EXPECT_FALSE(map.RayCast(qCVec3(300.0f, 500.0f, 20.0f), qCVec3(300.0f, -500.0f, 20.0f), hit, box));

    // Only a touched tile is rebuilt.
    tiles->GetTile(0).m_oMesh.m_vVertices[0].m_v3Position.m_fY = 99.0f;
    // A height of 99 serves as a marker: it survives in a tile that is kept and disappears in one
    // that is rebuilt.
    tiles->GetTile(3).m_oMesh.m_vVertices[0].m_v3Position.m_fY = 99.0f;
    // Points 100 to 102 lie inside tile 3, which starts at 64, and far from tile 0, so an unforced
    // generation may rebuild only the former.
    map.GetLayer(0)->SetDirtyRegion(qSHmRect{100, 100, 2, 2});
    tiles->Generate(qSHmGenerateFlags{false, false});
    EXPECT_EQ(tiles->GetTile(0).m_oMesh.m_vVertices[0].m_v3Position.m_fY, 99.0f) << "untouched, kept";
    EXPECT_NE(tiles->GetTile(3).m_oMesh.m_vVertices[0].m_v3Position.m_fY, 99.0f) << "touched, rebuilt";

    // Reveal counts.
    qSHmGeometryTile& tile = tiles->GetTile(1);
    // Two reveals and one hide leave a count of 1 and the tile shown. The second hide brings it to
    // 0 and hides the tile. A further hide leaves it at 0, so the next reveal isn't swallowed.
    tiles->RevealTile(tile);
    tiles->RevealTile(tile);
    tiles->HideTile(tile);
    EXPECT_TRUE(tile.m_bVisible);
    tiles->HideTile(tile);
    EXPECT_FALSE(tile.m_bVisible);
    tiles->HideTile(tile);
    EXPECT_EQ(tile.m_iRevealCount, 0);
}

TEST_F(HeightMapTest, TileCornersAndRegeneration)
{
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(128.0f, 128.0f));
    const auto f = [](u32 x, u32 z) { return 0.01f * f32(x) + 0.1f * f32(z); };
    qCHmInputLayerHeight* layer = AddShapedLayer(map, 128, f);
    auto* tiles = new qCHmGeneratorTileMesh;
    tiles->m_fSlopeLimit = 1.5707964f;
    tiles->m_uStep = 8;
    map.AddGenerator(tiles);
    tiles->Generate(qSHmGenerateFlags{true, false});
    ASSERT_EQ(tiles->GetTileCount(), 4u);

    // Tile 0 shares its far border points with its neighbours; the last tile ends on the grid's edge.
    f32 corners[4];
    // The corners come in the order near, far in X, far in Z, far in both. Tile 0 reads point 64,
    // the first of its neighbour; the last tile stops at 127.
    ASSERT_TRUE(tiles->GetTileCornerValues(layer->GetHeights(), tiles->GetTile(0), corners));
    EXPECT_EQ(std::vector<f32>(corners, corners + 4), (std::vector<f32>{f(0, 0), f(64, 0), f(0, 64), f(64, 64)}));
    ASSERT_TRUE(tiles->GetTileCornerValues(layer->GetHeights(), tiles->GetTile(3), corners));
    EXPECT_EQ(std::vector<f32>(corners, corners + 4),
              (std::vector<f32>{f(64, 64), f(127, 64), f(64, 127), f(127, 127)}));
    qSHmGeometryTile outside;
    // From point 120, 20 points would reach 139 on a grid that ends at 127. The call must refuse,
    // and it clears the output, which still held tile 3's corners.
    outside.m_aiPoints[0] = 120;
    outside.m_aiPoints[2] = 20;
    outside.m_aiPoints[3] = 1;
    EXPECT_FALSE(tiles->GetTileCornerValues(layer->GetHeights(), outside, corners));
    EXPECT_EQ(corners[1], 0.0f);

    // Each way of generating again rebuilds a tile whose mesh was changed behind its back.
    struct SCase
    {
        const char* name;
        void (qIHmGeneratorTiledGeometry::*run)();
    } cases[] = {{"regenerate", &qIHmGeneratorTiledGeometry::Regenerate},
                 {"force", &qIHmGeneratorTiledGeometry::ForceRegenerate},
                 {"refresh the map", &qIHmGeneratorTiledGeometry::RefreshHeightMap}};
    for (const SCase& c : cases)
    {
        // The marker of 99 must give way to the real height f(0, 0) = 0. The tile is fetched again
        // after the call, since generating again may rebuild the list of tiles.
        tiles->GetTile(0).m_oMesh.m_vVertices[0].m_v3Position.m_fY = 99.0f;
        (tiles->*c.run)();
        ASSERT_EQ(tiles->GetTileCount(), 4u) << c.name;
        EXPECT_EQ(tiles->GetTile(0).m_oMesh.m_vVertices[0].m_v3Position.m_fY, f(0, 0)) << c.name;
    }
    // A disabled generator is left as it is.
    tiles->GetTile(0).m_oMesh.m_vVertices[0].m_v3Position.m_fY = 99.0f;
    // For a switched-off generator even the forced way does nothing, so the marker stays.
    tiles->SetEnabled(false);
    tiles->Regenerate();
    tiles->ForceRegenerate();
    EXPECT_EQ(tiles->GetTile(0).m_oMesh.m_vVertices[0].m_v3Position.m_fY, 99.0f);
}

// The range is the first lowest and first highest height in point order: a zero extreme keeps the
// sign of the zero met first, NaNs never count, and a count not a multiple of four ends whole.
TEST_F(HeightMapTest, HeightRangeTakesTheFirstExtremeInPointOrder)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct SCase
    {
        std::vector<f32> m_vHeights;
        // The extremes are compared as bits, because == can't tell 0.0 from -0.0 and the sign is
        // the point of the first three rows.
        u32 m_uLowBits;
        u32 m_uHighBits;
    } cases[] = {
        {{3.0f, 4.0f, 0.0f, 6.0f, 7.0f, -0.0f, 8.0f}, 0x00000000u, std::bit_cast<u32>(8.0f)},
        {{3.0f, 4.0f, -0.0f, 6.0f, 7.0f, 0.0f, 8.0f}, 0x80000000u, std::bit_cast<u32>(8.0f)},
        {{-3.0f, -4.0f, -0.0f, -6.0f, -7.0f, 0.0f}, std::bit_cast<u32>(-7.0f), 0x80000000u},
        {{nan, 2.0f, -1.5f, nan, 9.0f}, std::bit_cast<u32>(-1.5f), std::bit_cast<u32>(9.0f)},
    };
    for (const SCase& c : cases)
    {
        qCHmInputLayerHeight layer;
        layer.GetHeights().Resize(u32(c.m_vHeights.size()));
        for (u32 i = 0; i < c.m_vHeights.size(); ++i)
            layer.GetHeights()[i] = c.m_vHeights[i];
        // The heights were written directly through the array, so the range has to be marked
        // before GetHeightRange works it out from them.
        layer.MarkRangeDirty();
        const qCVec2 range = layer.GetHeightRange();
        EXPECT_EQ(std::bit_cast<u32>(range.m_fX), c.m_uLowBits);
        EXPECT_EQ(std::bit_cast<u32>(range.m_fY), c.m_uHighBits);
    }
}

// A tile reaching past the grid (as a damaged file can claim): its points outside repeat the last
// height met walking the tile column by column and face up; the points inside are as in any tile.
TEST_F(HeightMapTest, TilePointsPastTheGridRepeatTheColumnWalksLastHeight)
{
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(8.0f, 8.0f));
    const auto f = [](u32 x, u32 z) { return 1.0f + 0.25f * f32(x) + f32(z * z); };
    AddShapedLayer(map, 8, f);
    auto* tiles = new qCHmGeneratorTileMesh;
    tiles->m_fSlopeLimit = 1.5707964f;
    map.AddGenerator(tiles);
    qSHmGeometryTile tile;
    // The tile starts at point 4 and claims 8 points a side, so it reaches to 11 while the grid
    // ends at 7.
    tile.m_aiPoints[0] = 4;
    tile.m_aiPoints[1] = 4;
    tile.m_aiPoints[2] = 8;
    tile.m_aiPoints[3] = 8;
    qSTriangleMesh mesh;
    // Builds into the mesh it is given, so a tile that isn't in the generator's list can be tried.
    tiles->BuildTileMesh(tile, mesh);
    ASSERT_EQ(mesh.GetNbVertices(), 64u);
    // Turns grid points into the tile's vertex index: the tile starts at 4 and has 8 vertices a
    // row, so (5, 6) is 1 + 8 * 2 = 17.
    auto at = [&](u32 x, u32 z) -> const qSVertex& { return mesh.m_vVertices[(x - 4) + 8 * (z - 4)]; };
    EXPECT_EQ(at(5, 6).m_v3Position, qCVec3(5.0f, f(5, 6), 6.0f));
    EXPECT_EQ(at(5, 10).m_v3Position.m_fY, f(5, 7)) << "below the grid: the column's last height";
    // Not f(7, 5), the nearest point in the row: walking column by column, the last height met
    // inside the grid is (7, 7), which is 1 + 1.75 + 49 = 51.75. X and Z still go on past the
    // edge.
    EXPECT_EQ(at(10, 5).m_v3Position.m_fY, f(7, 7)) << "beside the grid: the last column's last height";
    EXPECT_EQ(at(10, 5).m_v3Position.m_fX, 10.0f);
    EXPECT_EQ(at(5, 10).m_v3Normal, qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_NE(at(5, 6).m_v3Normal, qCVec3(0.0f, 1.0f, 0.0f));

    // The same points of a tile inside the grid come out the same.
    tile.m_aiPoints[2] = 4;
    tile.m_aiPoints[3] = 4;
    qSTriangleMesh inside;
    tiles->BuildTileMesh(tile, inside);
    ASSERT_EQ(inside.GetNbVertices(), 16u);
    // The same point (5, 6) is vertex 1 + 4 * 2 = 9 here, as this tile has only 4 vertices a row.
    const qSVertex& same = inside.m_vVertices[1 + 4 * 2];
    EXPECT_EQ(same.m_v3Position, at(5, 6).m_v3Position);
    EXPECT_EQ(same.m_v3Normal, at(5, 6).m_v3Normal);
}

TEST_F(HeightMapTest, FlatCutAndSteepTiles)
{
    struct SCase
    {
        const char* m_pName;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        f32 (*m_pfShape)(u32, u32);
        // In radians: 1.3089969 is 75 degrees and 1.5707964 is 90, at which no face is too steep.
        f32 m_fSlopeLimit;
        u32 m_uLayers;
        u32 m_uTriangles;
    };
    // A grid of 8 x 8 points has 7 x 7 cells, so 98 triangles, but a flat tile is reduced to 2. In
    // the half cut, cells 3 to 6 along X have a point above 0 and stay: 4 * 7 * 2 = 56. The wall
    // climbs at about 89.4 degrees, between the two limits. Three copies give 3 * 98 = 294.
    const SCase cases[] = {
        {"flat", [](u32, u32) { return 2.0f; }, 1.3089969f, 1, 2},
        {"flat, below the cut", [](u32, u32) { return -2.0f; }, 1.3089969f, 1, 0},
        // Half the grid below 0: the triangles entirely at or below 0 go.
        {"half cut", [](u32 x, u32) { return x < 4 ? -1.0f : 1.0f + 0.001f * f32(x); }, 1.5707964f, 1, 4 * 7 * 2},
        // A wall rising 100 a cell: every face is steeper than 75 degrees, none than 90.
        {"steep", [](u32 x, u32) { return 100.0f * f32(x) + 1.0f; }, 1.3089969f, 1, 0},
        {"steep, no limit", [](u32 x, u32) { return 100.0f * f32(x) + 1.0f; }, 1.5707964f, 1, 7 * 7 * 2},
        {"three copies", [](u32 x, u32 z) { return 1.0f + 0.01f * f32(x + z); }, 1.3089969f, 3, 3 * 7 * 7 * 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCBasicHeightMapGo map;
        map.SetSize(qCVec2(8.0f, 8.0f));
        AddShapedLayer(map, 8, c.m_pfShape);
        auto* tiles = new qCHmGeneratorTileMesh;
        tiles->m_fSlopeLimit = c.m_fSlopeLimit;
        tiles->m_uLayerCount = c.m_uLayers;
        map.AddGenerator(tiles);
        tiles->Generate(qSHmGenerateFlags{true, false});
        ASSERT_EQ(tiles->GetTileCount(), 1u);
        const qSTriangleMesh& mesh = tiles->GetTile(0).m_oMesh;
        EXPECT_EQ(mesh.GetNbTriangles(), c.m_uTriangles);
        if (c.m_uLayers == 3)
        {
            // The copies follow one another with 64 vertices each, so 0, 64 and 128 are the same
            // point in each. Alpha runs from 0 through 0.5 to 1, and the last copy lies 0.1 above
            // the first.
            const qSVertex& top = mesh.m_vVertices[2 * 64];
            EXPECT_NEAR(top.m_v3Position.m_fY, mesh.m_vVertices[0].m_v3Position.m_fY + 0.1f, 1e-5f);
            EXPECT_EQ(top.m_cColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
            EXPECT_EQ(mesh.m_vVertices[64].m_cColor, qCColor(1.0f, 0.0f, 0.0f, 0.5f));
            EXPECT_EQ(mesh.m_vVertices[0].m_cColor, qCColor(1.0f, 0.0f, 0.0f, 0.0f));
        }
        else if (mesh.GetNbVertices())
        {
            EXPECT_EQ(mesh.m_vVertices[0].m_cColor, qCColor(0.0f, 0.0f, 0.0f, 0.0f)) << "a single copy sets no extra";
        }
    }
}

TEST_F(HeightMapTest, BuiltTilesTravelWithTheLevel)
{
    auto fill = [](qCBasicHeightMapGo& map) {
        map.SetSize(qCVec2(16.0f, 16.0f));
        AddShapedLayer(map, 16, [](u32 x, u32 z) { return 1.0f + 0.1f * f32(x + z); });
        auto* tiles = new qCHmGeneratorTileMesh;
        tiles->m_uTileSize = 8;
        // Splits only along X, at 8. Tiles 0 and 2 have their centre at 4.5 and take material 1;
        // tile 1 has its centre beyond 8 and takes 0.
        tiles->m_v2Split = qCVec2(8.0f, qIHmGeneratorTiledGeometry::kNoSplit);
        map.AddGenerator(tiles);
        tiles->Generate(qSHmGenerateFlags{true, false});
    };
    ExpectByteIdenticalRoundTrips<qCBasicHeightMapGo>(fill);
    qCBasicHeightMapGo map;
    fill(map);
    auto* built = static_cast<qCHmGeneratorTileMesh*>(map.GetGenerator(0));
    EXPECT_EQ(built->GetTile(0).m_uMaterial, 1u) << "centre 4.5 before the split at 8";
    EXPECT_EQ(built->GetTile(1).m_uMaterial, 0u);
    EXPECT_EQ(built->GetTile(2).m_uMaterial, 1u);
    qCBasicHeightMapGo read;
    ASSERT_TRUE(LoadFromBinary(read, SaveAsBinary(map)));
    auto* tiles = dynamic_cast<qCHmGeneratorTileMesh*>(read.GetGenerator(0));
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(tiles->GetTileCount(), 4u);
    EXPECT_TRUE(tiles->GetTile(2).m_bBuilt);
    EXPECT_EQ(tiles->GetTile(2).m_oMesh.GetNbTriangles(), built->GetTile(2).m_oMesh.GetNbTriangles());
    // Loaded built tiles keep their meshes: a generation without changes leaves them.
    read.GetLayer(0)->ClearDirty();
    // A marker no height produces (they run from 1 to 4), so finding it after Generate shows that
    // the loaded mesh was not rebuilt.
    tiles->GetTile(2).m_oMesh.m_vVertices[0].m_v3Position.m_fY = 42.0f;
    tiles->Generate(qSHmGenerateFlags{false, false});
    EXPECT_EQ(tiles->GetTile(2).m_oMesh.m_vVertices[0].m_v3Position.m_fY, 42.0f);
}
} // namespace HeightMapTest

namespace HeightMapTest
{
TEST_F(HeightMapTest, CookedMapsWithBuiltTilesLeaveTheHeightsOut)
{
    auto save = [](qCBasicHeightMapGo& map, bool cooked) {
        qCMemoryBinaryStream stream;
        qCBinarySaver saver;
        saver.SetCooked(cooked);
        EXPECT_TRUE(saver.Open(stream) && saver.SerializeRoot(&map, "Object"));
        // The count is passed along because the binary data may contain zero bytes, at which a
        // plain C string would end.
        return std::string(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), stream.m_Buffer.GetCount());
    };
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(16.0f, 16.0f));
    AddShapedLayer(map, 16, [](u32 x, u32) { return 1.0f + f32(x); });
    auto* tiles = new qCHmGeneratorTileMesh;
    map.AddGenerator(tiles);
    EXPECT_FALSE(map.IsAllGeometryBuilt()) << "no tiles yet";
    {
        qCBasicHeightMapGo read;
        // Saving cooked isn't enough to drop the heights: without built tiles they are still
        // needed to make the geometry, so all 256 are stored.
        ASSERT_TRUE(LoadFromBinary(read, save(map, true)));
        EXPECT_EQ(static_cast<qCHmInputLayerHeight*>(read.GetLayer(0))->GetHeights().GetCount(), 256u);
    }
    tiles->Generate(qSHmGenerateFlags{true, false});
    EXPECT_TRUE(map.IsAllGeometryBuilt());
    qCBasicHeightMapGo cooked;
    ASSERT_TRUE(LoadFromBinary(cooked, save(map, true)));
    EXPECT_TRUE(static_cast<qCHmInputLayerHeight*>(cooked.GetLayer(0))->GetHeights().IsEmpty());
    // The flag travels with the layer, so its empty heights after a cooked load are expected and
    // aren't taken for damage.
    EXPECT_TRUE(static_cast<qCHmInputLayerHeight*>(cooked.GetLayer(0))->IsGeometryBuilt());
    EXPECT_TRUE(static_cast<qCHmGeneratorTileMesh*>(cooked.GetGenerator(0))->GetTile(0).m_bBuilt);
    qCBasicHeightMapGo plain;
    // The other half of the rule: the tiles are built but the save isn't cooked, so the heights
    // stay.
    ASSERT_TRUE(LoadFromBinary(plain, save(map, false)));
    EXPECT_EQ(static_cast<qCHmInputLayerHeight*>(plain.GetLayer(0))->GetHeights().GetCount(), 256u);
}
} // namespace HeightMapTest

#include "maths/Line.h"

namespace HeightMapTest
{
TEST_F(HeightMapTest, LinesRevealAndHideTheTilesTheyEnclose)
{
    qCBasicHeightMapGo map;
    map.SetPosition(qCVec3(100.0f, 0.0f, 0.0f));
    map.SetSize(qCVec2(16.0f, 16.0f));
    qCHmInputLayerHeight* heights = AddShapedLayer(map, 16, [](u32 x, u32 z) { return 1.0f + 0.1f * f32(x + z); });
    auto* tiles = new qCHmGeneratorTileMesh;
    tiles->m_uTileSize = 8;
    map.AddGenerator(tiles);
    qCLine3d line;
    // The square covers X 99 to 105 and Z -1 to 5 in world units. The map starts at X 100, so of
    // all tile corners only (100, 0) is inside. One corner is enough here, whereas a limiter's
    // line needs all four.
    for (const qCVec3& p : {qCVec3(99.0f, 0, -1.0f), qCVec3(105.0f, 0, -1.0f), qCVec3(105.0f, 0, 5.0f), qCVec3(99.0f, 0, 5.0f)})
        line.m_v3Points.Append(p);
    EXPECT_FALSE(map.RevealTilesInside(line)) << "no tiles yet";
    tiles->Generate(qSHmGenerateFlags{true, false});
    ASSERT_EQ(tiles->GetTileCount(), 4u);
    // Only the first tile's corner (100, 0) lies inside.
    EXPECT_TRUE(map.RevealTilesInside(line));
    EXPECT_TRUE(map.RevealTilesInside(line));
    EXPECT_EQ(tiles->GetTile(0).m_iRevealCount, 2);
    EXPECT_EQ(tiles->GetTile(1).m_iRevealCount, 0);
    // The tile was revealed twice, so one hide leaves a count of 1 and it stays visible. The next
    // hides it, and a third leaves the count at 0.
    EXPECT_TRUE(map.HideTilesInside(line));
    EXPECT_TRUE(tiles->GetTile(0).m_bVisible);
    map.HideTilesInside(line);
    EXPECT_FALSE(tiles->GetTile(0).m_bVisible);
    map.HideTilesInside(line);
    EXPECT_EQ(tiles->GetTile(0).m_iRevealCount, 0);

    // A layer change rebuilds the hidden tile; without the scene's tile display it stays hidden.
    EXPECT_TRUE(tiles->GetTile(1).m_bVisible);
    heights->MarkAllDirty();
    tiles->Generate(qSHmGenerateFlags{false, false});
    // The hidden tile gets a new mesh all the same, so it is ready when a line reveals it again.
    EXPECT_GT(tiles->GetTile(0).m_oMesh.GetNbTriangles(), 0u);
    EXPECT_FALSE(tiles->GetTile(0).m_bVisible) << "the line hid it";
    EXPECT_TRUE(tiles->GetTile(1).m_bVisible);
}

// The enclosing test counts windings: the centre of a five-pointed star drawn in one stroke is inside
// (it is wound twice), though a crossing count calls it outside.
TEST_F(HeightMapTest, LinesCountWindingsWhenTheyCrossThemselves)
{
    qCBasicHeightMapGo map;
    map.SetPosition(qCVec3(100.0f, 0.0f, 0.0f));
    map.SetSize(qCVec2(16.0f, 16.0f));
    AddShapedLayer(map, 16, [](u32, u32) { return 1.0f; });
    auto* tiles = new qCHmGeneratorTileMesh;
    tiles->m_uTileSize = 8;
    map.AddGenerator(tiles);
    tiles->Generate(qSHmGenerateFlags{true, false});
    ASSERT_EQ(tiles->GetTileCount(), 4u);
    // Star of radius 3 around the first tile's corner (100, 0), every second tip joined.
    qCLine3d star;
    for (const qCVec3& p : {qCVec3(100.0f, 0, 3.0f), qCVec3(101.7634f, 0, -2.4271f), qCVec3(97.1468f, 0, 0.9271f),
                            qCVec3(102.8532f, 0, 0.9271f), qCVec3(98.2366f, 0, -2.4271f)})
        star.m_v3Points.Append(p);
    EXPECT_TRUE(map.RevealTilesInside(star));
    // A tile counts once per line, however often the line winds round its corner. The other tiles
    // start 8 units further on, beyond the star's reach of 3.
    EXPECT_EQ(tiles->GetTile(0).m_iRevealCount, 1);
    for (u32 i = 1; i < 4; ++i)
        EXPECT_EQ(tiles->GetTile(i).m_iRevealCount, 0) << i;
}

// The tile materials find the patch (offset and scale) and its colours ("u_mixmap"): the map's own
// texture from its colour layer, else its material's.
TEST_F(HeightMapTest, TileMaterialsPlaceThePatchAndItsColours)
{
    qCBasicHeightMapGo map;
    FillMap(map);
    EXPECT_EQ(map.GetColorTexture(), nullptr) << "nothing before the first refresh";
    map.UpdateColorTexture();
    qCTexture* colors = map.GetColorTexture();
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->GetWidth(), 4u);
    EXPECT_EQ(colors->GetHeight(), 4u);
    ASSERT_NE(colors->m_pPixels, nullptr) << "kept until uploaded";
    // The texture's pixels are read byte by byte. Byte 0 is red, the lowest byte of the layer's
    // 0x000000FF.
    EXPECT_EQ(colors->m_pPixels[0], 0xFFu) << "red first, as the layer's bytes";
    EXPECT_EQ(colors->m_pPixels[1], 0u);
    map.GetColorLayer()->GetPixels()[0] = 0xFF000000u;
    map.UpdateColorTexture();
    // Keeping the same texture object means that materials already pointing at it see the new
    // colours without being set again.
    EXPECT_EQ(map.GetColorTexture(), colors) << "filled again, not made again";
    EXPECT_EQ(colors->m_pPixels[3], 0xFFu);

    // Parameters are written only where the material has them.
    qCMaterialPtr both = CreateDynamicMaterial();
    both->m_oParams.AddVec2Param(qCBasicHeightMapGo::FloorOffsetParam());
    both->m_oParams.AddVec2Param(qCBasicHeightMapGo::FloorScaleParam());
    both->m_oParams.AddTextureParam(qCBasicHeightMapGo::MixMapParam());
    qCMaterialPtr bare = CreateDynamicMaterial();
    // The bare material comes first, while the map's offset is still 0, so that an offset kept by
    // mistake would show.
    map.ApplyFloorParameters(*bare);
    EXPECT_EQ(map.GetUvOffset(), qCVec2(0.0f, 0.0f)) << "nothing written, nothing kept";
    map.ApplyFloorParameters(*both);
    // The offset is minus the map's position and the scale is one over its size, 64 by 32, so the
    // patch spans 0 to 1 in each direction.
    EXPECT_EQ(map.GetUvOffset(), qCVec2(-10.0f, -20.0f));
    EXPECT_EQ(map.GetUvScale(), qCVec2(1.0f / 64.0f, 1.0f / 32.0f));
    auto* offset = dynamic_cast<qCVec2ShaderParam*>(both->m_oParams.FindParam(qCBasicHeightMapGo::FloorOffsetParam()));
    ASSERT_NE(offset, nullptr);
    EXPECT_TRUE(offset->IsSet());
    EXPECT_EQ(offset->GetValue(), qCVec2(-10.0f, -20.0f));

    auto* tiles = new qCHmGeneratorTileMesh;
    map.AddGenerator(tiles);
    map.SetPosition(qCVec3(-4.0f, 0.0f, 8.0f));
    // The generator works the values out from the map's present position and writes them only into
    // the material. The map keeps the pair from its own ApplyFloorParameters call.
    tiles->ApplyMaterialParameters(*both);
    EXPECT_EQ(offset->GetValue(), qCVec2(4.0f, -8.0f)) << "the moved map";
    EXPECT_EQ(map.GetUvOffset(), qCVec2(-10.0f, -20.0f)) << "the tiles keep nothing in the map";
    auto* mix = dynamic_cast<qCTextureShaderParam*>(both->m_oParams.FindParam(qCBasicHeightMapGo::MixMapParam()));
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->GetValue().Get(), colors);
    tiles->ApplyMaterialParameters(*bare);
    EXPECT_EQ(bare->m_oParams.GetCount(), 0u) << "absent parameters are not made";

    // A reload gives the tiles their own copies, dropped with the tiles.
    RegisterLibraries();
    // The second flag asks for the materials to be reloaded, which is when the per-tile copies are
    // made. Writing patch values into a copy leaves the shared material untouched for other maps.
    tiles->Generate(qSHmGenerateFlags{true, true});
    ASSERT_NE(tiles->GetMaterialInstance(0), nullptr);
    EXPECT_NE(tiles->GetMaterialInstance(0), tiles->m_oMaterial.Get());
    EXPECT_EQ(tiles->GetMaterialInstance(1), nullptr) << "no second material";
    tiles->Clear();
    EXPECT_EQ(tiles->GetMaterialInstance(0), nullptr);

    // Without a colour layer the map's material stands in.
    qCBasicHeightMapGo plain;
    plain.AddLayer(MakeHeights(3));
    plain.UpdateColorTexture();
    EXPECT_EQ(plain.GetColorTexture(), nullptr);
    // This material still holds the first map's texture in its mix map parameter, which is how the
    // plain map finds colours without a colour layer.
    plain.GetMaterial().GetPointer() = both;
    EXPECT_EQ(plain.GetColorTexture(), colors);
}
} // namespace HeightMapTest
