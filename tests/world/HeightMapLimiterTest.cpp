// Limiters that cut tiles out of height maps, and the layer effectors game code finds under a
// position.
#include "world/BasicHeightMapLimiterGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/MeshBuffer.h"
#include "resources/Library.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "world/BasicHeightMapGo.h"
#include "world/HmGeneratorTileMesh.h"
#include "world/HmLayerEffector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
class HeightMapLimiterTest : public ::testing::Test
{
protected:
    // googletest runs this once before the first test of a suite. LimitedMapTest inherits it, so
    // the meta system is up before that suite's first object is made too.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Writes the layout of older files: 1.1 ends after the size; "bad mode" stores mode 2.
class COldLimiter : public qCBasicHeightMapLimiterGo
{
public:
    // False gives the three floats of a 1.1 file; true appends the mode word, which ReadAs then
    // presents as a 1.2 file.
    bool m_bBadMode = false;
    bool Serialize(qISerializer& s) override
    {
        f32 x = 4.0f, y = 5.0f, z = 6.0f;
        u32 mode = 2;
        // The order is the file format: the base object, then X, Y and Z of the size, then the
        // mode. The && chain stops at the first value that fails to write.
        return qCDynPosRotGo::Serialize(s) && s.SerializeFloat(x, nullptr) && s.SerializeFloat(y, nullptr) &&
               s.SerializeFloat(z, nullptr) && (!m_bBadMode || s.SerializeUInt(mode, nullptr));
    }
};

// Records the old layout through its own Serialize, then replays the records into the current
// class. The loader is told which minor version the data have, so the current class takes the
// reading path for that version.
bool ReadAs(qCBasicHeightMapLimiterGo& read, COldLimiter& old, u16 minor)
{
    CRecords records;
    CRecordingSaver saver(records);
    if (!saver.SerializeRoot(&old, "Root"))
        return false;
    CRecordingLoader loader(records);
    // This must be set before SerializeRoot, because the class's reading code depends on the
    // stored version. The entry is keyed by the type id of the current class, from which
    // COldLimiter derives.
    loader.m_FileVersions[qCBasicHeightMapLimiterGo::kTypeId] = {1, minor};
    return loader.SerializeRoot(&read, "Root");
}

TEST_F(HeightMapLimiterTest, StoredVersions)
{
    // Every value set here differs from the default (box mode, a 10 x 3 x 10 box), so a field
    // dropped by saving or loading can't pass unnoticed as its default.
    ExpectByteIdenticalRoundTrips<qCBasicHeightMapLimiterGo>([](qCBasicHeightMapLimiterGo& limiter) {
        limiter.SetName("Cut"_qs);
        limiter.SetPosition(qCVec3(3.0f, 1.0f, -2.0f));
        limiter.SetMode(qCBasicHeightMapLimiterGo::Mode_Line);
        limiter.SetBoxSize(qCVec3(7.0f, 2.0f, 9.0f));
        limiter.m_fBandHalfHeight = 12.0f;
    });
    qCBasicHeightMapLimiterGo written;
    // The mode is set before the position, and the position carries the line along. The default
    // square reaches 5 to each side, so its first corner goes to X 10 - 5 = 5 and Z 0 - 5 = -5.
    written.SetMode(qCBasicHeightMapLimiterGo::Mode_Line);
    written.SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    written.m_fBandHalfHeight = 12.0f;
    qCBasicHeightMapLimiterGo read;
    ASSERT_TRUE(LoadFromBinary(read, SaveAsBinary(written)));
    EXPECT_TRUE(read.IsLineMode());
    EXPECT_EQ(read.m_fBandHalfHeight, 12.0f);
    ASSERT_EQ(read.GetLine().GetPointCount(), 4u);
    EXPECT_EQ(read.GetLine().m_v3Points[0], qCVec3(5.0f, 2.0f, -5.0f)) << "the line moved with the object";
    EXPECT_EQ(read.GetBoxMatrix().GetRow(3), qCVec3(10.0f, 0.0f, 0.0f)) << "recomputed after reading";

    // 1.1: no mode and no line; a box limiter with the default square.
    COldLimiter old;
    qCBasicHeightMapLimiterGo legacy;
    ASSERT_TRUE(ReadAs(legacy, old, 1));
    // With no mode stored the limiter stays a box. The stored size 4 x 5 x 6 gives a local box of
    // half that to each side, hence the maximum of (2, 2.5, 3), and the line keeps its four
    // default points.
    EXPECT_TRUE(legacy.IsBoxMode());
    EXPECT_EQ(legacy.GetBoxSize(), qCVec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(legacy.GetLine().GetPointCount(), 4u);
    EXPECT_EQ(legacy.GetLocalBox().m_v3Max, qCVec3(2.0f, 2.5f, 3.0f));

    // The same object now also writes a mode, read as minor version 2. The load has to fail, and
    // the rejected value must not stay in the object, which is still a box limiter afterwards.
    old.m_bBadMode = true;
    qCBasicHeightMapLimiterGo refused;
    EXPECT_FALSE(ReadAs(refused, old, 2)) << "mode 2 is not a mode";
    EXPECT_TRUE(refused.IsBoxMode());

    // The id and the label are written out as literals, so a change to the class's registration
    // shows here instead of being followed silently.
    EXPECT_EQ(qCBasicHeightMapLimiterGo::GetStaticMetaClass()->GetTypeId(), 0x11E23861u);
    EXPECT_EQ(std::string(qCBasicHeightMapLimiterGo::GetStaticMetaClass()->GetLabel().GetData()),
              "Basic HeightMap Limiter");
}

TEST_F(HeightMapLimiterTest, BoxAndLineContainment)
{
    // A 10 x 3 x 10 box at (100, 0, 0): X and Z from 95 to 105.
    qCBasicHeightMapLimiterGo box;
    box.SetPosition(qCVec3(100.0f, 0.0f, 0.0f));
    struct SCase
    {
        qCBox3 m_oBox;
        bool m_bLimited;
        const char* m_pWhat;
    };
    // The box's own height of 3 takes no part: the first row is 2000 high and still limited.
    // Height is checked against the band, which reaches 100000 up and down here, and bounds that
    // just touch count as inside, as the second row shows.
    const SCase boxCases[] = {
        {qCBox3(96, -1000, -4, 104, 1000, 4), true, "inside in X and Z, any height in the band"},
        {qCBox3(95, -100000, -5, 105, 100000, 5), true, "edges touch"},
        {qCBox3(94.99f, 0, -4, 104, 1, 4), false, "pokes out in -X"},
        {qCBox3(96, 0, -4, 104, 1, 5.01f), false, "pokes out in +Z"},
        {qCBox3(96, 0, -4, 104, 100001, 4), false, "above the band"},
        {qCBox3(96, -100001, -4, 104, 0, 4), false, "below the band"},
    };
    for (const SCase& c : boxCases)
        EXPECT_EQ(box.IsLimited(c.m_oBox), c.m_bLimited) << c.m_pWhat;

    // Turned 45 degrees about Y the box's bounds widen to about +-7.07.
    qCQuaternion turn;
    // Half the diagonal of a 10 x 10 square is 5 * 1.4142 = 7.07, so the bounds run from 92.93 to
    // 107.07 in X. The first tile's corner (93.5, -6.5) lies outside the turned square itself but
    // within these bounds, so it is the bounds that decide.
    turn.SetFromAxisAngle(0.78539816f, qCVec3(0.0f, 1.0f, 0.0f));
    box.SetRotation(turn);
    EXPECT_TRUE(box.IsLimited(qCBox3(93.5f, 0, -6.5f, 106.5f, 1, 6.5f)));
    EXPECT_FALSE(box.IsLimited(qCBox3(92.5f, 0, 0, 99, 1, 1)));

    // Line mode: the default square (+-5) at (100, 0, 0); all four bottom corners must be inside.
    qCBasicHeightMapLimiterGo line;
    line.SetMode(qCBasicHeightMapLimiterGo::Mode_Line);
    line.SetPosition(qCVec3(100.0f, 0.0f, 0.0f));
    // Heights of 1e9 lie far beyond the band of box mode, so the band doesn't apply to lines. In
    // the second row the two corners at X 106 are past the square's edge at 105, and that is
    // enough to refuse the tile.
    const SCase lineCases[] = {
        {qCBox3(96, -1e9f, -4, 104, 1e9f, 4), true, "inside whatever the height"},
        {qCBox3(96, 0, -4, 106, 1, 4), false, "straddles the line"},
        {qCBox3(0, 0, 0, 1, 1, 1), false, "outside"},
    };
    for (const SCase& c : lineCases)
        EXPECT_EQ(line.IsLimited(c.m_oBox), c.m_bLimited) << c.m_pWhat;
    // Rotating a quarter turn leaves the square where it is; the world setters leave the line.
    qCQuaternion quarter;
    quarter.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 1.0f, 0.0f));
    line.SetRotation(quarter);
    EXPECT_TRUE(line.IsLimited(qCBox3(96, 0, -4, 104, 1, 4)));
    // SetPosition carries the line with the object, SetWorldPosition does not. The object is now
    // at the origin while its square still surrounds (100, 0, 0), so the tile there stays limited
    // and one around the origin is not.
    line.SetWorldPosition(qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(line.IsLimited(qCBox3(96, 0, -4, 104, 1, 4)));
    EXPECT_FALSE(line.IsLimited(qCBox3(-1, 0, -1, 1, 1, 1)));
}

TEST_F(HeightMapLimiterTest, ScaleKeepsEveryAxisAtLeastOne)
{
    qCBasicHeightMapLimiterGo limiter;
    // The default size 10 x 3 x 10 times 0.2 is 2 x 0.6 x 2, and the 0.6 is raised to 1. The local
    // box follows at once, with half the new size to each side.
    limiter.Scale(qCVec3(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(limiter.GetBoxSize(), qCVec3(2.0f, 1.0f, 2.0f));
    EXPECT_EQ(limiter.GetLocalBox().m_v3Min, qCVec3(-1.0f, -0.5f, -1.0f));
    // Scaling starts from the raised size: Y goes from 1 to 4, not from 0.6 to 2.4. A factor of 0
    // in Z gives 0, which is raised to 1 again.
    limiter.Scale(qCVec3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(limiter.GetBoxSize(), qCVec3(6.0f, 4.0f, 1.0f));
}

// A 16 x 16 map of four 8-unit tiles in a level with a limiter.
class LimitedMapTest : public HeightMapLimiterTest
{
protected:
    void SetUp() override
    {
        RegisterLibraries();
        // A fatal failure here makes googletest skip the test body, so no test runs on a scene
        // without its partitions.
        ASSERT_TRUE(m_oScene.InstallScenePartitions());
        m_pMap = new qCBasicHeightMapGo;
        m_pMap->SetSize(qCVec2(16.0f, 16.0f));
        auto* layer = new qCHmInputLayerHeight;
        layer->SetCounts(16, 16);
        layer->GetHeights().Resize(256);
        // Heights run from 1.0 to 2.5. They stay above 0, where the tile mesh drops triangles, so
        // a tile without triangles can only come from the limiter.
        for (u32 i = 0; i < 256; ++i)
            layer->GetHeights()[i] = 1.0f + 0.1f * f32(i % 16);
        m_pMap->AddLayer(layer);
        m_pTiles = new qCHmGeneratorTileMesh;
        m_pTiles->m_uTileSize = 8;
        m_pMap->AddGenerator(m_pTiles);
        m_pLimiter = new qCBasicHeightMapLimiterGo;
        m_oLevel.AddGameObject(m_pLimiter);
        m_oLevel.AddGameObject(m_pMap);
    }
    // googletest also runs this after a failed ASSERT, when the level may still be in the scene.
    // The flag keeps a level that the test has already removed from being removed twice.
    void TearDown() override
    {
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
    }
    // Entering the scene makes the map gather its limiters and build its tiles, so a test places
    // and sizes the limiter before calling this.
    void Enter()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bEntered = true;
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCBasicHeightMapGo* m_pMap = nullptr;
    qCHmGeneratorTileMesh* m_pTiles = nullptr;
    qCBasicHeightMapLimiterGo* m_pLimiter = nullptr;
    bool m_bEntered = false;
};

TEST_F(LimitedMapTest, TilesInsideALimiterAreHiddenAndNeverMeshed)
{
    struct SCase
    {
        u32 m_uMode;
        qCVec3 m_v3Position;
        qCVec3 m_v3Size;
        u32 m_uCutTile; // 4: none
    };
    // The first box covers X 7.25 to 16.75 and holds tile 1; the second covers 8.25 to 15.75 and
    // misses both of its edges. The third row's square covers X -0.5 to 9.5 and holds tile 2; in
    // the fourth it starts at X 1, past the tile's edge at 0. The box size of 1 in the line rows
    // could hold no tile, so there the line alone decides.
    const SCase cases[] = {
        // Tile 1 spans X 8-16 and Z 0-9 (neighbours share their border points).
        {qCBasicHeightMapLimiterGo::Mode_Box, qCVec3(12.0f, 0.0f, 4.5f), qCVec3(9.5f, 3.0f, 9.5f), 1},
        {qCBasicHeightMapLimiterGo::Mode_Box, qCVec3(12.0f, 0.0f, 4.5f), qCVec3(7.5f, 3.0f, 9.5f), 4},
        // The default square is 10 wide: around tile 2 (X 0-9, Z 8-16) it holds all four corners.
        {qCBasicHeightMapLimiterGo::Mode_Line, qCVec3(4.5f, 0.0f, 12.0f), qCVec3(1.0f, 1.0f, 1.0f), 2},
        {qCBasicHeightMapLimiterGo::Mode_Line, qCVec3(6.0f, 0.0f, 12.0f), qCVec3(1.0f, 1.0f, 1.0f), 4},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.m_uMode << " at " << c.m_v3Position.m_fX);
        m_pLimiter->SetMode(c.m_uMode);
        m_pLimiter->SetPosition(c.m_v3Position);
        m_pLimiter->SetBoxSize(c.m_v3Size);
        Enter();
        ASSERT_EQ(m_pMap->GetLimiters().GetCount(), 1u);
        ASSERT_EQ(m_pTiles->GetTileCount(), 4u);
        for (u32 i = 0; i < 4; ++i)
        {
            // A cut tile still counts as built: it is hidden and has no triangles. Both
            // comparisons work in both directions, and with a cut tile of 4 no index matches, so
            // all four tiles must be shown and meshed.
            const qSHmGeometryTile& tile = m_pTiles->GetTile(i);
            EXPECT_TRUE(tile.m_bBuilt) << i;
            EXPECT_EQ(tile.m_bVisible, i != c.m_uCutTile) << i;
            EXPECT_EQ(tile.m_oMesh.GetNbTriangles() == 0, i == c.m_uCutTile) << i;
        }
        // Leaving the scene lets the next row enter it afresh with new limiter settings. The flag
        // is cleared so that TearDown doesn't remove the level again.
        m_oScene.RemoveLevel(&m_oLevel);
        m_bEntered = false;
        EXPECT_TRUE(m_pMap->GetLimiters().IsEmpty()) << "emptied on leaving";
        m_pLimiter->SetRotation(qCQuaternion());
    }
}

// The tiles' memory: each tile's mesh (12 bytes a triangle, 48 a vertex) and what its buffer holds.
TEST_F(LimitedMapTest, TileMemoryCountsTheMeshesAndTheirBuffers)
{
    // Moves the limiter far from the map, so that no tile is cut and all four carry a mesh and a
    // buffer.
    m_pLimiter->SetPosition(qCVec3(500.0f, 0.0f, 500.0f));
    Enter();
    ASSERT_EQ(m_pTiles->GetTileCount(), 4u);
    u64 meshes = 0;
    u64 buffers = 0;
    for (u32 i = 0; i < 4; ++i)
    {
        const qSHmGeometryTile& tile = m_pTiles->GetTile(i);
        // A tile of 9 x 9 points has 8 x 8 cells of two triangles, so it counts 81 * 48 + 128 * 12
        // = 3888 + 1536 = 5424 bytes.
        meshes += u64(tile.m_oMesh.GetNbTriangles()) * 12u + u64(tile.m_oMesh.GetNbVertices()) * 48u;
        ASSERT_TRUE(tile.m_pMeshBuffer) << i;
        u64 ram = 0;
        u64 vram = 0;
        tile.m_pMeshBuffer->GetMemoryUsage(ram, vram);
        buffers += ram + vram;
    }
    // Tiles of 9 x 9, 8 x 9, 9 x 8 and 8 x 8 points (neighbours share their border points).
    EXPECT_EQ(meshes, (81u + 72u + 72u + 64u) * 48u + (128u + 112u + 112u + 98u) * 12u);
    EXPECT_GT(buffers, 0u);
    EXPECT_EQ(m_pTiles->GetMemoryUsage(), meshes + buffers);
}

// The 1.0 layout: the selector and the two values, no switch.
class COldEffector : public qCHmCharacterInteractionLayerEffector
{
public:
    bool Serialize(qISerializer& s) override
    {
        // The second value comes before the first in the file. The two numbers differ so that
        // reading them in the wrong order would show.
        i32 second = -7;
        i32 first = 20;
        return qIHmLayerEffector::Serialize(s) && s.SerializeInt(second, nullptr) && s.SerializeInt(first, nullptr);
    }
};

TEST_F(HeightMapLimiterTest, EffectorsOfTheGroundChannel)
{
    // Red ground (channel 1) on the left column of points, green (2) on the right.
    auto fill = [](qCBasicHeightMapGo& map) {
        map.SetSize(qCVec2(30.0f, 30.0f));
        auto* heights = new qCHmInputLayerHeight;
        heights->SetCounts(2, 2);
        heights->GetHeights().Resize(4);
        map.AddLayer(heights);
        auto* colors = new qCHmInputLayerColor;
        colors->SetCounts(2, 2);
        colors->GetPixels().Resize(4);
        // Pixels are indexed x + 2 * z, so 0 and 2 form the left column and 1 and 3 the right one.
        // Red is the lowest byte.
        colors->GetPixels()[0] = colors->GetPixels()[2] = 0x000000FFu;
        colors->GetPixels()[1] = colors->GetPixels()[3] = 0x0000FF00u;
        map.AddLayer(colors);
        // The count is read before each effector is added, so the first values are 20, 11 and 12.
        // Two effectors share channel 1, which lets the lookup below show that it takes the
        // earlier one, 11.
        for (u32 channel : {2u, 1u, 1u})
        {
            auto* effector = new qCHmCharacterInteractionLayerEffector;
            effector->GetLayerSelector().m_uLayerIndex = 1;
            effector->GetLayerSelector().m_uChannel = channel;
            effector->m_iFirstValue = i32(channel * 10 + map.GetEffectorCount());
            effector->m_iSecondValue = -7;
            effector->m_bEnabled = channel == 1;
            map.AddEffector(effector);
        }
    };
    ExpectByteIdenticalRoundTrips<qCBasicHeightMapGo>(fill);
    qCBasicHeightMapGo written;
    fill(written);
    qCBasicHeightMapGo map;
    ASSERT_TRUE(LoadFromBinary(map, SaveAsBinary(written)));
    ASSERT_EQ(map.GetEffectorCount(), 3u);
    EXPECT_EQ(map.GetEffector(0)->GetHeightMap(), &map);
    EXPECT_NE(map.GetEffector(0)->GetLayerSelector().Resolve(), nullptr) << "attached after reading";
    EXPECT_EQ(map.FindEffectorForChannel(1.0f, 1.0f), nullptr) << "no colour before the first refresh";
    map.UpdateColorTexture();
    qCHmCharacterInteractionLayerEffector* red = map.FindEffectorForChannel(0.0f, 0.0f);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->m_iFirstValue, 11) << "the first of the channel in list order";
    EXPECT_EQ(red->m_iSecondValue, -7);
    EXPECT_TRUE(red->m_bEnabled);
    // Two points over 30 units lie 15 apart, so X 29 is past the last point and the right column's
    // green decides. The effector found is switched off: the lookup doesn't filter by m_bEnabled,
    // so that is left to its caller.
    qCHmCharacterInteractionLayerEffector* green = map.FindEffectorForChannel(29.0f, 1.0f);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->m_iFirstValue, 20);
    EXPECT_FALSE(green->m_bEnabled);

    // Copies keep the values and the selection; 1.0 data have no switch and load switched on.
    std::unique_ptr<qISerializable> copy(static_cast<qISerializable*>(
        qCHmCharacterInteractionLayerEffector::GetStaticMetaClass()->CloneInstance(green)));
    ASSERT_NE(copy, nullptr);
    auto* copied = static_cast<qCHmCharacterInteractionLayerEffector*>(copy.get());
    EXPECT_EQ(copied->m_iFirstValue, 20);
    EXPECT_EQ(copied->GetLayerSelector().m_uChannel, 2u);
    // The clone belongs to no map until it is added to one; here the unique_ptr owns it.
    EXPECT_EQ(copied->GetHeightMap(), nullptr);

    COldEffector oldLayout;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&oldLayout, "Root"));
    CRecordingLoader loader(records);
    loader.m_FileVersions[qCHmCharacterInteractionLayerEffector::kTypeId] = {1, 0};
    qCHmCharacterInteractionLayerEffector old;
    ASSERT_TRUE(loader.SerializeRoot(&old, "Root"));
    EXPECT_TRUE(old.m_bEnabled);
    EXPECT_EQ(old.m_iFirstValue, 20);
    EXPECT_EQ(old.m_iSecondValue, -7);
}
} // namespace
