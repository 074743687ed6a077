/*
 * Tests a height map's geometry, its stored forms and its editing hooks. A grid of tiles has one
 * more vertex than tiles along each axis, heights lie row by row along x, and they are relative to
 * the corner. Lookups first turn a point into a cell with four vertex indices and two fractions,
 * and sampling then works from that cell. The extents are stored apart from tile count and tile
 * size and may disagree with them, so many cases check that indices still stay inside the heights.
 * Loading is driven by an in-memory tape as well as by the real savers and loaders.
 */
#include "maths/Box.h"
#include "maths/ImRecorderTestSupport.h"
#include "maths/OBox.h"
#include "meta/Access.h"
#include "meta/Aspect.h"
#include "meta/MetaAdapter.h"
#include "meta/maths/HeightMap.h"
#include "meta/MetaTestSupport.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Records floats, u32s, comments and data blocks with their labels, and reads them back in order.
// Operation number m_iFailAt fails.
class CTape : public qISerializer
{
public:
    struct Entry
    {
        char kind; // f, u, d
        std::string label;
        // The raw bytes of the value, whose size is also checked on reading.
        std::vector<u8> bytes;
    };
    std::vector<Entry> m_aEntries;
    std::vector<std::string> m_aComments;
    size_t m_uRead = 0;
    bool m_bSaving = true;
    // Operations are numbered from 0, so -1 never fails.
    int m_iFailAt = -1;
    int m_iOps = 0;

    // Keeps the entries, the class table and m_iFailAt. Counting restarts, so a failure number
    // means the same operation on each reading pass.
    void Rewind()
    {
        m_bSaving = false;
        m_uRead = 0;
        m_iOps = 0;
    }
    // Makes the tape answer class version queries for the height map.
    void RecordVersion(u16 major, u16 minor)
    {
        qSClassTableEntry entry;
        entry.m_uId = qCHeightMap::kTypeId;
        entry.m_uVersionMaj = major;
        entry.m_uVersionMin = minor;
        // Entries are appended and never replaced; to switch to another version, clear the table
        // first.
        GetClassTable().Append(entry);
    }
    std::string Kinds() const
    {
        std::string k;
        for (const Entry& e : m_aEntries)
            k += e.kind;
        return k;
    }
    // Builds input by hand: it adds an unlabelled entry without counting an operation, so it
    // cannot be made to fail.
    void PutFloat(f32 v) { Put('f', &v, 4); }
    void PutUInt(u32 v) { Put('u', &v, 4); }

    bool IsSaving() const override { return m_bSaving; }
    // Only floats, u32s and data blocks are supported. The other calls return false, so a map that
    // used one of them would fail to serialize.
    bool SerializeRoot(qISerializable*, const char*) override { return false; }
    void Comment(const char* text) override { m_aComments.emplace_back(text); }
    bool SerializeFloat(float& v, const char* label) override { return Op('f', &v, 4, label); }
    bool SerializeUInt(u32& v, const char* label) override { return Op('u', &v, 4, label); }
    bool SerializeData(void* data, u32 size, const char* label) override { return Op('d', data, size, label); }
    bool SerializeInt(i32&, const char*) override { return false; }
    bool SerializeWideChars(qCharW*, u32, const char*) override { return false; }
    bool SerializeChars(qChar*, u32, const char*) override { return false; }
    bool SerializeWideString(qCTString<qCharW>&, const char*) override { return false; }
    bool SerializeString(qCTString<qChar>&, const char*) override { return false; }
    bool SerializeUChar(u8&, const char*) override { return false; }
    bool SerializeBool(bool&, const char*) override { return false; }
    bool SerializeUInt64(u64&, const char*) override { return false; }
    bool SerializeInt64(i64&, const char*) override { return false; }
    bool SerializeObject(qISerializable&, const char*) override { return false; }
    bool SerializeReference(qISerializable**, const char*) override { return false; }
    qSClassVersion GetVersion() const override { return {1, 15}; }

private:
    void Put(char kind, const void* data, u32 size)
    {
        const u8* p = static_cast<const u8*>(data);
        m_aEntries.push_back({kind, "", std::vector<u8>(p, p + size)});
    }
    bool Op(char kind, void* data, u32 size, const char* label)
    {
        // The counter also advances for the operation that fails, so after a failure m_iOps is
        // m_iFailAt + 1 if nothing more was tried.
        if (m_iOps++ == m_iFailAt)
            return false;
        if (m_bSaving)
        {
            const u8* p = static_cast<const u8*>(data);
            m_aEntries.push_back({kind, label ? label : "", std::vector<u8>(p, p + size)});
            return true;
        }
        if (m_uRead >= m_aEntries.size())
            return false;
        const Entry& e = m_aEntries[m_uRead++];
        // Reading must ask for the same kind and size that was stored. That is how a reader that
        // expects another layout is caught.
        if (e.kind != kind || e.bytes.size() != size)
            return false;
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (size)
            std::memcpy(data, e.bytes.data(), size);
        return true;
    }
};

// A (2, 1) map with heights 0..5 along the vertex order and a corner at (10, 1, 20).
qCHeightMap MakeRamp()
{
    // 2 by 1 tiles give 3 * 2 = 6 vertices: heights 0, 1, 2 in row 0 and 3, 4, 5 in row 1.
    qCHeightMap map(qCUInt2(2, 1));
    map.m_v3Corner.Set(10, 1, 20);
    for (u32 i = 0; i < map.GetHeightsCount(); ++i)
        *map.GetHeightPtr(i) = f32(i);
    return map;
}

// A stored object that holds a height map as a member.
class qCHeightMapTestHolder : public qISerializable
{
    Q_META_CLASS(qCHeightMapTestHolder, 0x7E5B0001u)

public:
    bool Serialize(qISerializer& s) override
    {
        // The integers around the map show that it reads exactly what it wrote: one value too many
        // or too few would spoil "After".
        return qISerializable::Serialize(s) && s.SerializeInt(m_iBefore, "Before") &&
               s.SerializeObject(m_oMap, "Map") && s.SerializeInt(m_iAfter, "After");
    }

    i32 m_iBefore = 0;
    qCHeightMap m_oMap;
    i32 m_iAfter = 0;
};

// Through the real savers and loaders of both formats.
bool RoundTrip(qISerializable& saved, qISerializable& loaded, bool binary, std::string* text = nullptr)
{
    if (binary)
    {
        qCTVector<u8> bytes;
        return SaveObjectToBinaryBuffer(&saved, bytes) && LoadObjectFromBinaryBuffer(bytes, &loaded);
    }
    qCMemoryTextStream out;
    qCTextSaver saver;
    if (!(saver.Open(out) && saver.SerializeRoot(&saved, "Object")))
        return false;
    // Only the text format fills this in; a binary run leaves the caller's string as it was.
    if (text)
        text->assign(out.m_sText.CStr(), out.m_sText.GetLength());
    qCMemoryTextStream in;
    in.m_sText = out.m_sText;
    qCTextLoader loader;
    return loader.Open(in) && loader.SerializeRoot(&loaded, "Object");
}

void ExpectSameMap(const qCHeightMap& a, const qCHeightMap& b)
{
    EXPECT_EQ(a.m_v3Corner, b.m_v3Corner);
    EXPECT_EQ(a.m_v2Size, b.m_v2Size);
    EXPECT_EQ(a.m_v2TileSize, b.m_v2TileSize);
    EXPECT_EQ(a.m_u2TilesCount, b.m_u2TilesCount);
    // Ends the helper when the counts differ, since the loop below indexes both maps with the
    // first one's count.
    ASSERT_EQ(a.GetHeightsCount(), b.GetHeightsCount());
    for (u32 i = 0; i < a.GetHeightsCount(); ++i)
        EXPECT_EQ(*a.GetHeightPtr(i), *b.GetHeightPtr(i)) << i;
}
} // namespace

Q_META_CLASS_REGISTER(qCHeightMapTestHolder, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class HeightMapFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(HeightMapFiles, RegisteredWithItsIdLabelAndVersion)
{
    const qIMetaClass* meta = qCHeightMap::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta, FindMetaClassById(0x002442C8u));
    EXPECT_EQ(meta, FindMetaClassByName("qCHeightMap"));
    EXPECT_EQ(Str(meta->GetLabel()), "Heightmap");
    EXPECT_EQ(meta->GetVersion().m_u16Major, 1u);
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 1u);
    ASSERT_NE(meta->GetBaseClass(), nullptr);
    EXPECT_EQ(meta->GetBaseClass(), qISerializable::GetStaticMetaClass());
    qCHeightMap map;
    EXPECT_EQ(map.GetMetaClass(), meta);
    EXPECT_EQ(map.GetTypeId(), 0x002442C8u);
}

// The editing hooks, reached the way the editor does: through the class's accesses, one subject
// per vertex under the vertex aspect and the whole map under the default one.
TEST_F(HeightMapFiles, EditingHooksMoveDrawAndBoundVerticesAndTheMap)
{
    qIMetaAspect* vertices = GetHeightMapVertexAspect();
    ASSERT_NE(vertices, nullptr);
    qCHeightMap map(qCUInt2(2, 1));
    map.m_vfHeights[4] = 3.0f;
    qCVariant value;
    // A reference, not a copy, so the moves below change map itself.
    value.SetReference(&map, GetMetaType<qCHeightMap>());
    qCTVector<qCSubject> subjects;
    EXPECT_EQ(CollectAspectSubjects(*vertices, value, subjects, 0), 6u);

    const qIMetaType* type = GetMetaType<qCHeightMap>();
    auto* vertexMove = FindAccess<qIMove3dAccess>(type, vertices);
    auto* vertexPick = FindAccess<qIPick3dAccess>(type, vertices);
    auto* vertexDraw = FindAccess<qIDraw3dAccess>(type, vertices);
    auto* mapMove = FindAccess<qIMove3dAccess>(type, type->GetDefaultAspect());
    auto* mapPick = FindAccess<qIPick3dAccess>(type, type->GetDefaultAspect());
    auto* mapDraw = FindAccess<qIDraw3dAccess>(type, type->GetDefaultAspect());
    ASSERT_TRUE(vertexMove && vertexPick && vertexDraw && mapMove && mapPick && mapDraw);

    // Vertex 4 sits at (1, h4, 1); a drag of (3, 0.5, 2) raises it by 0.5 and nothing else.
    const qCSubject vertex(value, vertices, 4);
    // Only the y part of the drag counts for a vertex, because x and z follow from its place in
    // the grid.
    vertexMove->Move(vertex, qCVec3(3.0f, 0.5f, 2.0f), nullptr);
    EXPECT_EQ(map.m_vfHeights[4], 3.5f);
    EXPECT_EQ(map.m_v3Corner, qCVec3(0.0f, 0.0f, 0.0f));
    qCOBox3 bounds;
    vertexPick->GetPickBounds(vertex, bounds, nullptr);
    // The pick box reaches 0.2 to each side of the vertex at (1, 3.5, 1). The drawn box checked
    // below reaches only 0.1, so picking is more generous than the picture.
    EXPECT_EQ(bounds.m_b3Box.m_v3Min, qCVec3(0.8f, 3.3f, 0.8f));
    EXPECT_EQ(bounds.m_b3Box.m_v3Max, qCVec3(1.2f, 3.7f, 1.2f));
    CImCallRecorder r;
    qSDraw3dState state;
    // A vertex draws nothing unless the state marks it as selected or highlighted.
    state.m_uSelected = 1;
    vertexDraw->Draw(vertex, r, state);
    ASSERT_EQ(r.Count("SolidBox"), 1u);
    EXPECT_EQ(r.Last()->m_vPoints[0], qCVec3(0.9f, 3.4f, 0.9f));
    // The valid indices are 0 to 5; a move of index 6 must be ignored and must not enlarge the
    // array.
    vertexMove->Move(qCSubject(value, vertices, 6), qCVec3(0, 1, 0), nullptr); // past the heights
    EXPECT_EQ(map.m_vfHeights.GetCount(), 6u);

    // The map moves its corner by the whole drag, picks by its bounds and draws its grid.
    const qCSubject whole(value, nullptr, 0);
    mapMove->Move(whole, qCVec3(3.0f, 0.5f, 2.0f), nullptr);
    EXPECT_EQ(map.m_v3Corner, qCVec3(3.0f, 0.5f, 2.0f));
    // Heights are relative to the corner, so moving the whole map leaves them alone.
    EXPECT_EQ(map.m_vfHeights[4], 3.5f);
    mapPick->GetPickBounds(whole, bounds, nullptr);
    EXPECT_EQ(bounds.m_b3Box.m_v3Min, qCVec3(3.0f, 0.5f, 2.0f));
    // The corner plus 2 tiles along x, the tallest height 3.5 and 1 tile along z: (3 + 2, 0.5 +
    // 3.5, 2 + 1).
    EXPECT_EQ(bounds.m_b3Box.m_v3Max, qCVec3(5.0f, 4.0f, 3.0f));
    r.m_vCalls.clear();
    mapDraw->Draw(whole, r, state);
    // Three lines along z, one per vertex column, and two along x, one per row.
    EXPECT_EQ(r.Count("Polyline"), 5u);
}

TEST_F(HeightMapFiles, RoundTripsThroughBothFormatsAsRootAndAsMember)
{
    for (const bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        qCHeightMap map = MakeRamp();
        map.m_v2TileSize.Set(2, 0.5f);
        map.m_v2Size.Set(4, 0.5f);
        // Starts with another tile count, so the loaded shape can only come from the stored data.
        qCHeightMap root(qCUInt2(1, 1));
        std::string text;
        ASSERT_TRUE(RoundTrip(map, root, binary, &text)) << text;
        ExpectSameMap(root, map);
        if (!binary)
        {
            // The type id 0x002442C8 in decimal, followed by the class version.
            EXPECT_NE(text.find("qCHeightMap[2376392](1.1)"), std::string::npos) << text;
        }

        qCHeightMapTestHolder holder;
        holder.m_iBefore = 7;
        holder.m_oMap = map;
        holder.m_iAfter = 9;
        qCHeightMapTestHolder loaded;
        ASSERT_TRUE(RoundTrip(holder, loaded, binary, &text)) << text;
        EXPECT_EQ(loaded.m_iBefore, 7);
        EXPECT_EQ(loaded.m_iAfter, 9);
        ExpectSameMap(loaded.m_oMap, map);
    }
}

TEST(HeightMap, ConstructionAndVertexIndexing)
{
    const qCHeightMap def;
    EXPECT_EQ(def.GetTilesCount(), qCUInt2(4, 4));
    EXPECT_EQ(def.m_v2Size, qCVec2(4, 4));
    EXPECT_EQ(def.GetTileSize(), qCVec2(1, 1));
    EXPECT_EQ(def.m_v3Corner, qCVec3(0, 0, 0));
    // 4 by 4 tiles have 5 * 5 vertices.
    ASSERT_EQ(def.GetHeightsCount(), 25u);
    for (u32 i = 0; i < 25; ++i)
        EXPECT_EQ(*def.GetHeightPtr(i), 0.0f);

    const qCHeightMap map(qCUInt2(2, 3));
    EXPECT_EQ(map.GetHeightsCount(), 12u);
    // The index is row * (tiles along x + 1) + column: 3 * 3 + 2 = 11, and below 2 * 3 + 1 = 7.
    EXPECT_EQ(map.GetVertexIndex(qCUInt2(2, 3)), 11u);
    EXPECT_EQ(map.GetVertexIndex(qCUInt2(1, 2)), 7u);
    EXPECT_EQ(map.m_v2Size, qCVec2(2, 3));
}

TEST(HeightMap, VertexAndGridPositions)
{
    qCHeightMap map = MakeRamp();
    map.m_v2TileSize.Set(2, 3);
    // Vertex 4 is column 1 of row 1.
    EXPECT_EQ(map.GetVertexPosition(4), qCVec3(12, 5, 23));
    EXPECT_EQ(map.GetGridPoint(qCUInt2(1, 1)), qCVec3(12, 5, 23));
    EXPECT_EQ(map.GetVertexPosition(2), qCVec3(14, 3, 20));
    EXPECT_EQ(map.GetGridPointXZ(qCUInt2(2, 1)), qCVec2(14, 23));
}

TEST(HeightMap, SetTilesCountClampsTheCountButSizesFromTheRequest)
{
    qCHeightMap map(qCUInt2(2, 2));
    map.m_v2TileSize.Set(2, 0.5f);
    // The count is raised to (1, 3), which gives 2 * 4 = 8 heights, but the extents use the
    // requested 0: (0 * 2, 3 * 0.5).
    map.SetTilesCount(qCUInt2(0, 3), 7);
    EXPECT_EQ(map.GetTilesCount(), qCUInt2(1, 3));
    EXPECT_EQ(map.m_v2Size, qCVec2(0, 1.5f));
    ASSERT_EQ(map.GetHeightsCount(), 8u);
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(*map.GetHeightPtr(i), 7.0f);

    // The editor's count change flattens every height, old or new.
    qCHeightMap edited;
    edited.m_v2TileSize.Set(2, 2);
    *edited.GetHeightPtr(0) = 5;
    // The extents become (3 * 2, 1 * 2) and the heights 4 * 2 = 8; the 5 written above must not
    // survive.
    edited._UiSetTilesCount(qCUInt2(3, 1));
    EXPECT_EQ(edited.m_v2Size, qCVec2(6, 2));
    ASSERT_EQ(edited.GetHeightsCount(), 8u);
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(*edited.GetHeightPtr(i), 0.0f);
}

TEST(HeightMap, TileSizeAndCopyLeaveTheExtents)
{
    qCHeightMap map(qCUInt2(4, 2));
    // 0.05 is raised to the floor of 0.1. The extents are not recomputed, so from here on they no
    // longer match the tiles.
    map.SetTileSize(qCVec2(0.05f, 2));
    EXPECT_EQ(map.GetTileSize(), qCVec2(0.1f, 2));
    EXPECT_EQ(map.m_v2Size, qCVec2(4, 2));
    // Bounds follow the tile size at once.
    qCBox3 box;
    map.GetBounds(&box);
    // 4 tiles * 0.1; the bounds come from tiles and tile size, not from m_v2Size, which is still
    // 4.
    EXPECT_FLOAT_EQ(box.m_v3Max.m_fX, 0.4f);
    EXPECT_EQ(box.m_v3Max.m_fZ, 4.0f);

    qCHeightMap target(qCUInt2(1, 1));
    // CopyFrom takes tiles, corner and heights but leaves the target's extents at (1, 1), unlike
    // the copy constructor below, which takes them as well.
    target.CopyFrom(MakeRamp());
    EXPECT_EQ(target.m_v2Size, qCVec2(1, 1));
    EXPECT_EQ(target.GetTilesCount(), qCUInt2(2, 1));
    EXPECT_EQ(target.m_v3Corner, qCVec3(10, 1, 20));
    ASSERT_EQ(target.GetHeightsCount(), 6u);
    EXPECT_EQ(*target.GetHeightPtr(5), 5.0f);

    qCHeightMap resized = MakeRamp();
    resized.m_v2Size.Set(9, 9);
    const qCHeightMap copy(resized);
    ExpectSameMap(copy, resized);
}

TEST(HeightMap, LocateCellClampsOutsidePoints)
{
    const qCHeightMap map(qCUInt2(2, 1));
    struct Case
    {
        qCVec2 xz;
        u32 cellX, cellZ;
        f32 fracX, fracZ;
        bool outside;
    };
    // The far edge already counts as outside: x = 2 lands in the last cell with fraction 1, while
    // x = 0 is inside with fraction 0. An inside point splits into cell and rest, so 1.25 gives
    // cell 1 and 0.25.
    const Case cases[] = {
        {{-1, 0.5f}, 0, 0, 0, 0.5f, true},  {{2, 0.5f}, 1, 0, 1, 0.5f, true},
        {{1.25f, 0.5f}, 1, 0, 0.25f, 0.5f, false}, {{0.5f, 7}, 0, 0, 0.5f, 1, true},
        {{0, 0}, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        qSHeightMapCell cell;
        EXPECT_EQ(map.LocateCell(c.xz, &cell), c.outside) << c.xz.m_fX << "," << c.xz.m_fY;
        EXPECT_EQ(cell.m_uCellX, c.cellX);
        EXPECT_EQ(cell.m_uCellZ, c.cellZ);
        EXPECT_EQ(cell.m_fFracX, c.fracX);
        EXPECT_EQ(cell.m_fFracZ, c.fracZ);
        // A vertex row holds 3 heights, so +1 steps along x and +3 along z.
        EXPECT_EQ(cell.m_uI00, 3 * c.cellZ + c.cellX);
        EXPECT_EQ(cell.m_uI10, cell.m_uI00 + 1);
        EXPECT_EQ(cell.m_uI01, cell.m_uI00 + 3);
        EXPECT_EQ(cell.m_uI11, cell.m_uI00 + 4);
    }
}

TEST(HeightMap, LocateCellStaysInsideTheTilesWhenExtentsAreStale)
{
    // Shrinking the tile size keeps the old, larger extents: points past the tiles must still
    // land in the last cell.
    qCHeightMap map(qCUInt2(4, 4));
    map.m_v2TileSize.Set(2, 2);
    map.SetTilesCount(qCUInt2(4, 4), 0);
    // The extents stay at 4 * 2 = 8 while the tiles now end at 4, so 6.5 lies within the extents
    // but past the last tile.
    map.SetTileSize(qCVec2(1, 1));
    for (f32 x : {4.0f, 6.5f, NAN})
    {
        qSHeightMapCell cell;
        EXPECT_TRUE(map.LocateCell(qCVec2(x, 1.5f), &cell));
        EXPECT_EQ(cell.m_uCellX, 3u);
        EXPECT_EQ(cell.m_fFracX, 1.0f);
        // The far corner has the largest of the four indices, so checking it covers the others.
        EXPECT_LT(cell.m_uI11, map.GetHeightsCount());
    }
}

TEST(HeightMap, SamplingInsideACell)
{
    qCHeightMap map(qCUInt2(1, 1));
    map.m_v3Corner.Set(0, 10, 0);
    // Order matters: SetTileSize leaves the extents, SetTilesCount then recomputes them as (2, 4)
    // and resets the heights, so the heights are written last.
    map.SetTileSize(qCVec2(2, 4));
    map.SetTilesCount(qCUInt2(1, 1), 0);
    // h00 = 0, h10 = 2, h01 = 4, h11 = 10.
    *map.GetHeightPtr(1) = 2;
    *map.GetHeightPtr(2) = 4;
    *map.GetHeightPtr(3) = 10;
    qSHeightMapCell cell;
    ASSERT_FALSE(map.LocateCell(qCVec2(0.5f, 1), &cell));
    // The fractions are relative to the tile size: 0.5 / 2 and 1 / 4.
    EXPECT_EQ(cell.m_fFracX, 0.25f);
    EXPECT_EQ(cell.m_fFracZ, 0.25f);
    // (0.75*0 + 0.25*2)*0.75 + (0.75*4 + 0.25*10)*0.25 + 10
    EXPECT_FLOAT_EQ(map.GetHeight(cell), 0.375f + 1.375f + 10);
    // dh/dx = (0.75*2 + 0.25*6)/2, dh/dz = (0.75*4 + 0.25*8)/4
    EXPECT_EQ(map.GetSlope(cell), qCVec2(1.5f, 1.25f));
    // The way back from LocateCell returns the point it was given.
    EXPECT_EQ(map.GetCellPosition(cell), qCVec2(0.5f, 1));

    qCHeightMap flat(qCUInt2(2, 2));
    ASSERT_FALSE(flat.LocateCell(qCVec2(1.5f, 0.5f), &cell));
    EXPECT_EQ(flat.GetNormal(cell), qCVec3(0, 1, 0));

    // Rising by 1 per unit along x.
    for (u32 i = 0; i < flat.GetHeightsCount(); ++i)
        *flat.GetHeightPtr(i) = f32(i % 3);
    const f32 r = 1.0f / std::sqrt(2.0f);
    // The cell found above can be used again, because it holds indices and fractions but no
    // heights. A slope of 1 along x gives the direction (-1, 1, 0), scaled to unit length.
    const qCVec3 n = flat.GetNormal(cell);
    EXPECT_FLOAT_EQ(n.m_fX, -r);
    EXPECT_FLOAT_EQ(n.m_fY, r);
    EXPECT_EQ(n.m_fZ, 0.0f);
    qCVec3 alongX, alongZ;
    flat.GetTangents(cell, &alongX, &alongZ);
    EXPECT_FLOAT_EQ(alongX.m_fX, r);
    EXPECT_FLOAT_EQ(alongX.m_fY, r);
    EXPECT_EQ(alongZ, qCVec3(0, 0, 1));
}

TEST(HeightMap, BoundsSpanTheHeightsAndTiles)
{
    qCHeightMap map = MakeRamp();
    *map.GetHeightPtr(3) = -4;
    qCBox3 box;
    map.GetBounds(&box);
    // The lowest y is the corner's 1 plus the height -4, the highest is 1 + 5.
    EXPECT_EQ(box.m_v3Min, qCVec3(10, -3, 20));
    EXPECT_EQ(box.m_v3Max, qCVec3(12, 6, 21));
}

TEST(HeightMap, WritesTheCompactFormAndReadsItBack)
{
    qCHeightMap map = MakeRamp();
    map.m_v2Size.Set(1.5f, 1); // extents are stored as they are, not recomputed
    CTape tape;
    ASSERT_TRUE(map.Serialize(tape));
    // Seven floats for corner, extents and tile size, three counts for the tiles along x and z and
    // the number of heights, then one block with all the heights.
    EXPECT_EQ(tape.Kinds(), "fffffffuuud");
    ASSERT_EQ(tape.m_aComments.size(), 1u);
    EXPECT_EQ(tape.m_aComments[0], "typeof(qCTVector<t_Object>)");
    EXPECT_EQ(tape.m_aEntries[10].label, "Bytes");
    EXPECT_EQ(tape.m_aEntries[10].bytes.size(), 24u);
    u32 storedCount = 0;
    std::memcpy(&storedCount, tape.m_aEntries[9].bytes.data(), 4);
    EXPECT_EQ(storedCount, 6u);

    tape.Rewind();
    // The layout to read is chosen by the stored class version, so it has to be on record before
    // loading.
    tape.RecordVersion(1, 1);
    qCHeightMap read(qCUInt2(7, 7));
    ASSERT_TRUE(read.Serialize(tape));
    ExpectSameMap(read, map);

    // Stops at the first failure, whichever operation it is.
    for (int failAt = 0; failAt < 11; ++failAt)
    {
        tape.Rewind();
        tape.m_iFailAt = failAt;
        qCHeightMap partial;
        EXPECT_FALSE(partial.Serialize(tape)) << failAt;
        // Nothing more may be tried after the failed operation.
        EXPECT_EQ(tape.m_iOps, failAt + 1);
    }
}

TEST(HeightMap, ReadsVersionOneZeroAsAnElementList)
{
    CTape tape;
    // The head is the same as in the newer form, but here each height follows the count as a float
    // of its own.
    for (f32 v : {1.0f, 2.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f})
        tape.PutFloat(v);
    tape.PutUInt(1);
    tape.PutUInt(1);
    tape.PutUInt(4);
    for (f32 v : {5.0f, 6.0f, 7.0f, 8.0f})
        tape.PutFloat(v);
    tape.Rewind();
    tape.RecordVersion(1, 0);
    qCHeightMap map;
    ASSERT_TRUE(map.Serialize(tape));
    EXPECT_EQ(map.m_v3Corner, qCVec3(1, 2, 3));
    EXPECT_EQ(map.GetTilesCount(), qCUInt2(1, 1));
    ASSERT_EQ(map.GetHeightsCount(), 4u);
    EXPECT_EQ(*map.GetHeightPtr(3), 8.0f);

    // The same data under version 1.1 expects the raw block and fails.
    tape.Rewind();
    // The old entry has to go first, as RecordVersion only appends. The reader then asks for a
    // data block where the tape holds a float, and the kind check in the tape refuses it.
    tape.GetClassTable().Clear();
    tape.RecordVersion(1, 1);
    qCHeightMap compact;
    EXPECT_FALSE(compact.Serialize(tape));
}

TEST(HeightMap, RefusesLoadsWhoseHeightsDisagreeWithTheTiles)
{
    struct Case
    {
        const char* what;
        f32 extentX;
        f32 tileX;
        u32 countX, countZ;
        u32 storedHeights;
    };
    const f32 nan = NAN;
    // A (2, 1) grid needs exactly 6 heights, and an axis with 0 tiles still has one line of
    // vertices: 1 * 2 = 2. In "count wraps", 0xFFFFFFFF + 1 is 0 in 32 bits and would agree with
    // the 0 stored heights, so the vertex count must not be computed in u32.
    const Case cases[] = {
        {"fits", 2, 1, 2, 1, 6},
        {"too few heights", 2, 1, 2, 1, 5},
        {"too many heights", 2, 1, 2, 1, 7},
        {"extent past the tiles", 2.5f, 1, 2, 1, 6},
        {"nan extent", nan, 1, 2, 1, 6},
        {"nan tile size", 2, nan, 2, 1, 6},
        {"no tiles", 0, 1, 0, 1, 2},
        {"huge count", 1, 1, 0xFFFFu, 0xFFFFu, 6},
        {"count wraps", 1, 1, 0xFFFFFFFFu, 1, 0},
    };
    for (const Case& c : cases)
    {
        CTape tape;
        for (f32 v : {0.0f, 0.0f, 0.0f, c.extentX, 1.0f, c.tileX, 1.0f})
            tape.PutFloat(v);
        tape.PutUInt(c.countX);
        tape.PutUInt(c.countZ);
        tape.PutUInt(c.storedHeights);
        std::vector<f32> heights(c.storedHeights, 1.0f);
        tape.m_aEntries.push_back({'d', "Bytes", std::vector<u8>(reinterpret_cast<const u8*>(heights.data()),
                                                                 reinterpret_cast<const u8*>(heights.data()) +
                                                                     heights.size() * 4)});
        tape.Rewind();
        tape.RecordVersion(1, 1);
        qCHeightMap map;
        // A zero tiles count, which the constructor allows, loads with its one column of heights.
        const bool loads = std::string(c.what) == "fits" || std::string(c.what) == "extent past the tiles" ||
                           std::string(c.what) == "no tiles";
        EXPECT_EQ(map.Serialize(tape), loads) << c.what;
    }
}

// A zero or negative stored tile size gets the floor edited ones get (slopes divide by it); a
// positive one, even below the floor, stays as stored.
TEST(HeightMap, LoadedTileSizesGetTheFloorOnlyWhenNotPositive)
{
    struct SCase
    {
        f32 stored;
        f32 loaded;
    };
    // Negative zero is not greater than zero, so it gets the floor too. 0.05 stays, although
    // SetTileSize would raise it to 0.1.
    const SCase cases[] = {{0.0f, 0.1f}, {-2.0f, 0.1f}, {-0.0f, 0.1f}, {1e-30f, 1e-30f}, {0.05f, 0.05f},
                           {0.1f, 0.1f}};
    for (const SCase& c : cases)
    {
        const f32 tile = c.stored;
        CTape tape;
        for (f32 v : {0.0f, 0.0f, 0.0f, 2.0f, 1.0f, tile, 0.25f})
            tape.PutFloat(v);
        tape.PutUInt(2);
        tape.PutUInt(1);
        tape.PutUInt(6);
        const std::vector<f32> heights = {0, 1, 2, 3, 4, 5};
        const u8* bytes = reinterpret_cast<const u8*>(heights.data());
        tape.m_aEntries.push_back({'d', "Bytes", std::vector<u8>(bytes, bytes + 24)});
        tape.Rewind();
        tape.RecordVersion(1, 1);
        qCHeightMap map;
        ASSERT_TRUE(map.Serialize(tape)) << tile;
        EXPECT_EQ(map.GetTileSize(), qCVec2(c.loaded, 0.25f)) << tile;
        EXPECT_EQ(map.m_v2Size, qCVec2(2, 1)) << tile; // the extents stay as stored
        qCBox3 bounds;
        map.GetBounds(&bounds);
        EXPECT_EQ(bounds.m_v3Max.m_fX, 2.0f * c.loaded) << tile; // 0.1 for a stored 0.05

        // Points inside the extents lie in the grid's cells.
        for (f32 x : {0.0f, 0.05f, 0.15f, 1.5f})
        {
            qSHeightMapCell cell;
            // With a tile size of 1e-30 the quotient for x = 1.5 is about 1.5e30, far beyond u32,
            // so it has to be limited before it becomes a cell number.
            map.LocateCell(qCVec2(x, 0.1f), &cell);
            EXPECT_LT(cell.m_uCellX, 2u) << tile << " " << x;
            EXPECT_LT(cell.m_uCellZ, 1u) << tile << " " << x;
            EXPECT_LT(cell.m_uI11, map.GetHeightsCount()) << tile << " " << x;
            EXPECT_TRUE(std::isfinite(map.GetHeight(cell))) << tile << " " << x;
        }
    }
}

namespace
{
// A tape that says how many bytes its input still holds.
class CBoundedTape : public CTape
{
public:
    // A fixed figure that does not shrink while entries are read. Until a test sets it, the size
    // is reported as unknown.
    u64 m_uRemaining = kUnknownSize;
    u64 GetBytesRemaining() override { return m_uRemaining; }
};

// Stores a flat map with tile size 1 and extents equal to the tile counts, and leaves the tape
// rewound and marked as version 1.1, ready for loading.
void PutMap(CTape& tape, u32 countX, u32 countZ, u32 storedHeights, f32 height)
{
    for (f32 v : {0.0f, 0.0f, 0.0f, f32(countX), f32(countZ), 1.0f, 1.0f})
        tape.PutFloat(v);
    tape.PutUInt(countX);
    tape.PutUInt(countZ);
    tape.PutUInt(storedHeights);
    std::vector<f32> heights(storedHeights, height);
    const u8* bytes = reinterpret_cast<const u8*>(heights.data());
    tape.m_aEntries.push_back({'d', "Bytes", std::vector<u8>(bytes, bytes + heights.size() * 4)});
    tape.Rewind();
    tape.RecordVersion(1, 1);
}
} // namespace

// The count is bounded by the bytes the input holds, not by a fixed vertex cap: a map of 4096 x
// 4096 tiles (4097^2 vertices) loads, a count the input cannot back is refused before allocating.
TEST(HeightMap, LoadsAreBoundedByTheBytesLeft)
{
    const u32 n = 4096;
    const u32 vertices = (n + 1) * (n + 1);
    {
        CBoundedTape tape;
        PutMap(tape, n, n, vertices, 2.0f);
        // The heights need 16785409 * 4 bytes, and four more are left over.
        tape.m_uRemaining = u64(vertices) * 4 + 4;
        qCHeightMap map;
        ASSERT_TRUE(map.Serialize(tape));
        EXPECT_EQ(map.GetHeightsCount(), vertices);
    }
    CBoundedTape tape;
    PutMap(tape, 2, 1, 6, 1.0f);
    // One byte short of the 24 that six heights need.
    tape.m_uRemaining = 6 * 4 - 1;
    // Must be in place before loading, since the refusal is checked by its log message too.
    CLogCapture log;
    qCHeightMap map;
    EXPECT_FALSE(map.Serialize(tape));
    EXPECT_TRUE(log.Contains({"qCHeightMap"}));
}

// Zero tiles on an axis: the loaded map's lookups stay on its heights, whatever the point.
TEST(HeightMap, ZeroTilesCountLoadsAndLooksUpInside)
{
    // These maps hold 4, 3 and 1 heights. With a single row or column there is no neighbour to
    // step to, and for (0, 0) all four indices have to be 0.
    for (const qCUInt2 count : {qCUInt2(0, 3), qCUInt2(2, 0), qCUInt2(0, 0)})
    {
        CTape tape;
        PutMap(tape, count.m_uX, count.m_uY, (count.m_uX + 1) * (count.m_uY + 1), 3.0f);
        qCHeightMap map;
        ASSERT_TRUE(map.Serialize(tape)) << count.m_uX << " " << count.m_uY;
        for (const qCVec2 p : {qCVec2(-5, -5), qCVec2(0.5f, 0.5f), qCVec2(1.5f, 2.5f), qCVec2(50, 50)})
        {
            qSHeightMapCell cell;
            map.LocateCell(p, &cell);
            for (u32 i : {cell.m_uI00, cell.m_uI10, cell.m_uI01, cell.m_uI11})
                ASSERT_LT(i, map.GetHeightsCount()) << count.m_uX << " " << count.m_uY;
            // The heights are all 3 and the corner is at 0, so any blend of the four must give 3.
            EXPECT_EQ(map.GetHeight(cell), 3.0f);
        }
    }
}

TEST(HeightMap, DrawsItsGridAndMarkedVertices)
{
    qCHeightMap map(qCUInt2(3, 2));
    map.m_v3Corner = qCVec3(10.0f, 1.0f, 0.0f);
    // The last of 4 * 3 = 12 vertices, index 2 * 4 + 3 = 11; with the corner's y of 1 it is drawn
    // at 6.
    map.m_vfHeights[map.GetVertexIndex(qCUInt2(3, 2))] = 5.0f;
    CImCallRecorder r;
    qSImDrawParams params;
    params.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    map.Draw(r, params);
    // Four polylines of three vertices along z, then three of four along x, all open.
    ASSERT_EQ(r.Count("Polyline"), 7u);
    for (u32 i = 0; i < 7; ++i)
    {
        // Calls 0 to 3 are the columns with 3 points each, calls 4 to 6 the rows with 4 points
        // each.
        EXPECT_EQ(r.m_vCalls[i].m_vPoints.size(), i < 4 ? 3u : 4u) << i;
        EXPECT_FALSE(r.m_vCalls[i].m_bFlag);
        EXPECT_EQ(r.m_vCalls[i].m_oParams.m_oColor, params.m_oColor);
    }
    EXPECT_EQ(r.m_vCalls[1].m_vPoints[2], qCVec3(11.0f, 1.0f, 2.0f)) << "column 1, row 2";
    EXPECT_EQ(r.m_vCalls[6].m_vPoints[3], qCVec3(13.0f, 6.0f, 2.0f)) << "row 2, column 3";

    // A vertex draws its box when the view marks it, in the view's colour.
    qSDraw3dState state;
    state.m_oColor = qCColor(1.0f, 0.0f, 1.0f, 1.0f);
    r.m_vCalls.clear();
    // The state marks nothing yet, so nothing is drawn.
    map.DrawVertex(r, 11, state);
    EXPECT_TRUE(r.m_vCalls.empty());
    state.m_uHighlighted = 1;
    map.DrawVertex(r, 11, state);
    map.DrawVertex(r, 12, state); // past the heights
    ASSERT_EQ(r.Count("SolidBox"), 1u);
    // The first point is the box's low corner, 0.1 below the vertex on each axis.
    EXPECT_EQ(r.Last()->m_vPoints[0], qCVec3(13.0f, 6.0f, 2.0f) - qCVec3(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(r.Last()->m_vValues[0], 0.25f);
    EXPECT_EQ(r.Last()->m_oParams.m_oColor, state.m_oColor);

    // A height that is not a number draws as any other; heights that do not match the tiles
    // (they would be read past their end) draw nothing.
    r.m_vCalls.clear();
    map.m_vfHeights[0] = std::numeric_limits<f32>::infinity();
    map.Draw(r, params);
    map.DrawVertex(r, 0, state);
    EXPECT_EQ(r.Count("Polyline"), 7u);
    EXPECT_EQ(r.Count("SolidBox"), 1u);
    r.m_vCalls.clear();
    // 5 heights where the tiles need 12.
    map.m_vfHeights.Resize(5);
    map.Draw(r, params);
    EXPECT_TRUE(r.m_vCalls.empty());
}
