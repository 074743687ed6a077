// Scattered geometry over a height map: the per-tile sequence, the mask's keep chance, scale and
// yaw draws, the tile count, the meta copy and the stored versions.
#include "world/HmGeneratorTileGeom.h"

#include "game_objects/RoundTripTestSupport.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "resources/Library.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "world/BasicHeightMapGo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class TileGeomTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        RegisterLibraries();
        // A unit box standing on the ground, 16 vertices.
        const u32 flags = 1;
        GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pBuffer);
        GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pMesh);
        GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pGeometry);
        ASSERT_TRUE(m_pBuffer && m_pMesh && m_pGeometry);
        m_pBuffer->m_oMeshSet.GetFirstMesh()->AddTransformedBox(qCMatrix4::Identity, qCVec3(-0.5f, 0.0f, -0.5f),
                                                                 qCVec3(0.5f, 1.0f, 0.5f), qCColor());
        m_uBoxVertices = m_pBuffer->m_oMeshSet.GetFirstMesh()->GetNbVertices();
        m_pMesh->m_pMeshBuffer = m_pBuffer;
        m_pGeometry->AddMesh(m_pMesh);
    }
    // The fixture's references go first: unloading destroys a resource still referenced at once,
    // whatever references it (here the mesh its buffer, in whichever order the libraries stand).
    void TearDown() override
    {
        m_pGeometry.Release();
        m_pMesh.Release();
        m_pBuffer.Release();
        UnloadAllResources();
    }

    // A flat map 2 high of 17 x 17 points over 16 x 16 units, a mask of one value, and the
    // generator on it.
    qCHmGeneratorTileGeom* MakeMap(qCBasicHeightMapGo& map, u8 maskValue, f32 density = 1.0f)
    {
        map.SetSize(qCVec2(16.0f, 16.0f));
        auto* heights = new qCHmInputLayerHeight;
        heights->SetCounts(16, 16);
        heights->GetHeights().Resize(256);
        for (f32& h : heights->GetHeights())
            h = 2.0f;
        map.AddLayer(heights);
        auto* mask = new qCHmInputLayerByteColorChannel;
        mask->SetCounts(16, 16);
        mask->GetBytes().Resize(256);
        for (u8& b : mask->GetBytes())
            b = maskValue;
        map.AddLayer(mask);
        auto* generator = new qCHmGeneratorTileGeom;
        generator->m_fDensity = density;
        generator->m_v2ScaleRange = qCVec2(1.0f, 1.0f);
        generator->GetLayerSelector().m_uLayerIndex = 0;
        generator->m_oMaskSelector.m_uLayerIndex = 1;
        map.AddGenerator(generator);
        generator->m_oGeometry.GetPointer() = m_pGeometry;
        return generator;
    }

    qCMeshBufferPtr m_pBuffer;
    qCMeshPtr m_pMesh;
    qCGeometryPtr m_pGeometry;
    u32 m_uBoxVertices = 0;
};

// Copy k of a tile mesh: its vertices' X-Z extent and lowest Y.
struct SCopy
{
    f32 m_fMinX = 1e30f, m_fMaxX = -1e30f, m_fMinZ = 1e30f, m_fMaxZ = -1e30f, m_fMinY = 1e30f;
};
SCopy CopyOf(const qSTriangleMesh& mesh, u32 perCopy, u32 k)
{
    SCopy c;
    for (u32 i = k * perCopy; i < (k + 1) * perCopy; ++i)
    {
        const qCVec3& p = mesh.m_vVertices[i].m_v3Position;
        c.m_fMinX = std::min(c.m_fMinX, p.m_fX);
        c.m_fMaxX = std::max(c.m_fMaxX, p.m_fX);
        c.m_fMinZ = std::min(c.m_fMinZ, p.m_fZ);
        c.m_fMaxZ = std::max(c.m_fMaxZ, p.m_fZ);
        c.m_fMinY = std::min(c.m_fMinY, p.m_fY);
    }
    return c;
}

TEST_F(TileGeomTest, TheMaskGivesEachCandidateItsChance)
{
    struct SCase
    {
        u8 m_uMask;
        u32 m_uSampled; // what the byte sampler gives inside the grid
    };
    for (const SCase& c : {SCase{255, 253}, SCase{128, 127}, SCase{0, 0}})
    {
        qCBasicHeightMapGo map;
        qCHmGeneratorTileGeom* generator = MakeMap(map, c.m_uMask, 1.0f);
        // 16 x 16 units at density 1 and 16 vertices: sqrt(256 * 16 / 16000) gives one tile.
        ASSERT_EQ(generator->GetTilesPerSide(), 1u);
        generator->Generate(qSHmGenerateFlags{true, false});
        ASSERT_EQ(generator->GetTileCount(), 1u);
        // 256 candidates, three draws each: the third, modulo 255, must fall below the mask.
        u32 state = 0;
        u32 kept = 0;
        for (u32 i = 0; i < 256; ++i)
        {
            RandomStep(state);
            RandomStep(state);
            kept += RandomStep(state) % 255u < c.m_uSampled;
        }
        const qSTriangleMesh& mesh = generator->GetTile(0).m_oMesh;
        EXPECT_EQ(mesh.GetNbVertices(), kept * m_uBoxVertices) << int(c.m_uMask);
        if (c.m_uMask == 255)
        {
            EXPECT_LT(kept, 256u) << "draws of 253 and 254 fail even under a full mask";
        }
        for (u32 k = 0; k < kept; ++k)
        {
            const SCopy copy = CopyOf(mesh, m_uBoxVertices, k);
            EXPECT_FLOAT_EQ(copy.m_fMinY, 2.0f) << "on the ground";
            EXPECT_NEAR(copy.m_fMaxX - copy.m_fMinX, 1.0f, 1e-5f) << "unscaled";
        }
    }
}

TEST_F(TileGeomTest, TilesRepeatOneLayoutAndDrawHalfTheRanges)
{
    qCBasicHeightMapGo map;
    qCHmGeneratorTileGeom* generator = MakeMap(map, 255, 8.0f);
    generator->m_v2ScaleRange = qCVec2(0.9f, 1.1f);
    generator->m_v2YawRange = qCVec2(0.0f, 3.1415927f);
    // sqrt(256 * 8 * 16 / 16000) = 1.43: still one tile; a larger map splits (2.86).
    EXPECT_EQ(generator->GetTilesPerSide(), 1u);
    map.SetSize(qCVec2(32.0f, 32.0f));
    ASSERT_EQ(generator->GetTilesPerSide(), 2u);
    map.SetSize(qCVec2(16.0f, 16.0f));
    generator->m_fDensity = 40.0f; // sqrt(256 * 40 * 16 / 16000) = 3.2
    ASSERT_EQ(generator->GetTilesPerSide(), 3u);
    generator->Generate(qSHmGenerateFlags{true, false});
    ASSERT_EQ(generator->GetTileCount(), 9u);
    const qSTriangleMesh& a = generator->GetTile(0).m_oMesh;
    const qSTriangleMesh& b = generator->GetTile(1).m_oMesh;
    ASSERT_GT(a.GetNbVertices(), 0u);
    // Tiles 0 and 1 (6 points wide each, from x 0 and x 5) draw the same sequence.
    const qSHmGeometryTile& second = generator->GetTile(1);
    ASSERT_EQ(second.m_aiPoints[2], generator->GetTile(0).m_aiPoints[2]);
    ASSERT_EQ(a.GetNbVertices(), b.GetNbVertices());
    const f32 shift = f32(second.m_aiPoints[0]);
    for (u32 i = 0; i < a.GetNbVertices(); i += 7)
    {
        EXPECT_NEAR(b.m_vVertices[i].m_v3Position.m_fX - a.m_vVertices[i].m_v3Position.m_fX, shift, 1e-4f);
        EXPECT_NEAR(b.m_vVertices[i].m_v3Position.m_fZ, a.m_vVertices[i].m_v3Position.m_fZ, 1e-4f);
    }
    // Heights 0.9 to 1.0, half the scale range (0.9, 1.1); footprints up to a turn's widest, sqrt 2.
    bool turned = false;
    bool enlarged = false;
    for (u32 k = 0; k < a.GetNbVertices() / m_uBoxVertices; ++k)
    {
        const SCopy copy = CopyOf(a, m_uBoxVertices, k);
        f32 top = -1e30f;
        for (u32 i = k * m_uBoxVertices; i < (k + 1) * m_uBoxVertices; ++i)
            top = std::max(top, a.m_vVertices[i].m_v3Position.m_fY);
        const f32 scale = top - 2.0f;
        EXPECT_GE(scale, 0.9f - 1e-5f);
        EXPECT_LE(scale, 1.0f + 1e-5f);
        enlarged = enlarged || scale > 0.97f;
        const f32 width = (copy.m_fMaxX - copy.m_fMinX) / scale;
        EXPECT_LE(width, std::sqrt(2.0f) + 1e-4f);
        turned = turned || width > 1.01f;
    }
    EXPECT_TRUE(turned) << "some yaw drawn";
    EXPECT_TRUE(enlarged) << "the top of the half range drawn too";
}

// The drawn yaw is multiplied by 57.29578 before it becomes the Y angle: a range of one value, 0.5,
// turns every copy by 28.64789 rad, a unit box's footprint |cos| + |sin| = 1.2959642 wide.
TEST_F(TileGeomTest, TheYawIsScaledIntoTheAngle)
{
    qCBasicHeightMapGo map;
    qCHmGeneratorTileGeom* generator = MakeMap(map, 255, 1.0f);
    generator->m_v2YawRange = qCVec2(0.5f, 0.5f);
    generator->Generate(qSHmGenerateFlags{true, false});
    const qSTriangleMesh& mesh = generator->GetTile(0).m_oMesh;
    ASSERT_GT(mesh.GetNbVertices(), 0u);
    for (u32 k = 0; k < mesh.GetNbVertices() / m_uBoxVertices; ++k)
    {
        const SCopy copy = CopyOf(mesh, m_uBoxVertices, k);
        EXPECT_NEAR(copy.m_fMaxX - copy.m_fMinX, 1.2959642f, 1e-4f) << k;
        EXPECT_NEAR(copy.m_fMaxZ - copy.m_fMinZ, 1.2959642f, 1e-4f) << k;
    }
}

TEST_F(TileGeomTest, NothingToScatter)
{
    struct SCase
    {
        const char* m_pWhat;
        f32 m_fDensity;
        u32 m_uMaskIndex;
        bool m_bGeometry;
    };
    const SCase cases[] = {
        {"density 0", 0.0f, 1, true},
        {"a mask selector that does not resolve", 4.0f, qCHmInputLayerSelector::kNone, true},
        {"a height layer as mask", 4.0f, 0, true},
        {"no geometry", 4.0f, 1, false},
    };
    for (const SCase& c : cases)
    {
        qCBasicHeightMapGo map;
        qCHmGeneratorTileGeom* generator = MakeMap(map, 255, c.m_fDensity);
        generator->m_oMaskSelector.m_uLayerIndex = c.m_uMaskIndex;
        if (!c.m_bGeometry)
            generator->m_oGeometry.Release();
        generator->Generate(qSHmGenerateFlags{true, false});
        ASSERT_GE(generator->GetTileCount(), 1u) << c.m_pWhat;
        for (u32 i = 0; i < generator->GetTileCount(); ++i)
            EXPECT_EQ(generator->GetTile(i).m_oMesh.GetNbVertices(), 0u) << c.m_pWhat;
    }
    // A density far past what the tiles can hold is cut to a share per tile, and logged once.
    qCBasicHeightMapGo map;
    qCHmGeneratorTileGeom* generator = MakeMap(map, 0, 1e12f);
    EXPECT_EQ(generator->GetTilesPerSide(), qIHmGeneratorTiledGeometry::kMaxTilesPerSide);
    CLogCapture log;
    generator->Generate(qSHmGenerateFlags{true, false});
    ASSERT_EQ(generator->GetTileCount(), 256u * 256u);
    EXPECT_TRUE(log.Contains("candidates; 244 are drawn")) << log.Text();
    EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
}

// A copy made through the meta class keeps the settings and the built tile meshes, but no render
// objects: its own map generates them, and both generators go without touching the other's.
TEST_F(TileGeomTest, AMetaCopyKeepsTheBuiltTilesAndMakesItsOwnObjects)
{
    qCBasicHeightMapGo map;
    qCHmGeneratorTileGeom* generator = MakeMap(map, 255, 4.0f);
    generator->m_oMaskSelector.m_uChannel = 0;
    generator->Generate(qSHmGenerateFlags{true, false});
    ASSERT_GE(generator->GetTileCount(), 1u);
    ASSERT_TRUE(generator->GetTile(0).m_bCreated);
    qIMetaClass* meta = qCHmGeneratorTileGeom::GetStaticMetaClass();
    auto* copy = static_cast<qCHmGeneratorTileGeom*>(meta->CloneInstance(generator));
    ASSERT_NE(copy, nullptr) << "copyable through its meta class";
    EXPECT_EQ(copy->m_fDensity, 4.0f);
    EXPECT_EQ(copy->m_oMaskSelector.m_uLayerIndex, 1u);
    EXPECT_EQ(copy->GetHeightMap(), nullptr);
    ASSERT_EQ(copy->GetTileCount(), generator->GetTileCount());
    for (u32 i = 0; i < copy->GetTileCount(); ++i)
    {
        const qSHmGeometryTile& tile = copy->GetTile(i);
        EXPECT_FALSE(tile.m_bCreated);
        EXPECT_EQ(tile.m_pObject, nullptr);
        EXPECT_EQ(tile.m_pNode, nullptr);
        EXPECT_TRUE(tile.m_bBuilt);
        EXPECT_EQ(tile.m_oMesh.GetNbVertices(), generator->GetTile(i).m_oMesh.GetNbVertices());
    }
    {
        qCBasicHeightMapGo other;
        MakeMap(other, 255, 4.0f);
        other.AddGenerator(copy);
        copy->Generate(qSHmGenerateFlags{false, false});
        for (u32 i = 0; i < copy->GetTileCount(); ++i)
            EXPECT_TRUE(copy->GetTile(i).m_bCreated);
    }
    generator->Generate(qSHmGenerateFlags{true, false});
    EXPECT_TRUE(generator->GetTile(0).m_bCreated);
}

// The layout of 1.0: no ranges.
class COldGeom : public qCHmGeneratorTileGeom
{
public:
    bool Serialize(qISerializer& s) override
    {
        f32 density = 3.0f;
        return qIHmGeneratorTiledGeometry::Serialize(s) && m_oGeometry.Serialize(s) &&
               s.SerializeFloat(density, nullptr) && s.SerializeObject(m_oMaskSelector, nullptr);
    }
};

TEST_F(TileGeomTest, StoredVersionsAndLabel)
{
    ExpectByteIdenticalRoundTrips<qCHmGeneratorTileGeom>([](qCHmGeneratorTileGeom& g) {
        g.m_oGeometry.Set("Meshes"_qs, "Stones\\Pebble.ogeo"_qs);
        g.m_fDensity = 0.25f;
        g.m_v2ScaleRange = qCVec2(0.5f, 2.0f);
        g.m_v2YawRange = qCVec2(-1.0f, 1.0f);
        g.m_oMaskSelector.m_uLayerIndex = 2;
        g.m_oMaskSelector.m_uChannel = 1;
    });
    COldGeom old;
    old.m_oGeometry.Set("Meshes"_qs, "Stones\\Pebble.ogeo"_qs);
    old.m_oMaskSelector.m_uChannel = 3;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
    CRecordingLoader loader(records);
    loader.m_FileVersions[qCHmGeneratorTileGeom::kTypeId] = {1, 0};
    loader.m_FileVersions[qIHmGeneratorTiledGeometry::kTypeId] = {1, 7};
    loader.m_FileVersions[qIHmGenerator::kTypeId] = {1, 2};
    qCHmGeneratorTileGeom read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_fDensity, 3.0f);
    EXPECT_EQ(read.m_oMaskSelector.m_uChannel, 3u);
    EXPECT_EQ(read.m_v2ScaleRange, qCVec2(0.9f, 1.1f));
    EXPECT_EQ(read.m_v2YawRange, qCVec2(0.0f, 0.0f));

    qCTString<qChar> label;
    read.GetClassLabel(label);
    EXPECT_EQ(std::string(label.GetData()), "Pebble.ogeo");
    read.SetName("Stones"_qs);
    read.GetClassLabel(label);
    EXPECT_EQ(std::string(label.GetData()), "Stones - Pebble.ogeo");
    EXPECT_EQ(std::string(qCHmGeneratorTileGeom::GetStaticMetaClass()->GetLabel().GetData()), "Tiled geometry");
}
} // namespace
