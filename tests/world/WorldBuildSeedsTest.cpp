// Fuzz seeds of the world-building objects at every stored version: limiters
// and decals (plain and cooked) in levels; effectors, scatter and tiled grass
// generators in height maps. The older layouts also read back whole.
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"
#include "world/BasicHeightMapGo.h"
#include "world/BasicHeightMapLimiterGo.h"
#include "world/DecalGo.h"
#include "world/HeightMapGrassTiledGenerator.h"
#include "world/HmGeneratorTileGeom.h"
#include "world/HmLayerEffector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// While it lives, meta is registered at minor (what the writers then write).
class COlderVersion
{
public:
    COlderVersion(const qIMetaClass* meta, u16 minor)
        : m_pMeta(static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(meta))), m_oSaved(m_pMeta->GetVersion())
    {
        m_pMeta->SetVersion(m_oSaved.m_u16Major, minor);
    }
    ~COlderVersion() { m_pMeta->SetVersion(m_oSaved.m_u16Major, m_oSaved.m_u16Minor); }
    COlderVersion(const COlderVersion&) = delete;
    COlderVersion& operator=(const COlderVersion&) = delete;

private:
    qCMetaClass* m_pMeta;
    qSClassVersion m_oSaved;
};

// A box limiter, a line limiter and a decal.
void FillLevel(qCGameLevel& level)
{
    auto* box = new qCBasicHeightMapLimiterGo;
    box->SetName("CutBox"_qs);
    box->SetPosition(qCVec3(4.0f, 0.0f, 4.0f));
    box->SetBoxSize(qCVec3(2.0f, 3.0f, 2.0f));
    level.AddGameObject(box);
    auto* line = new qCBasicHeightMapLimiterGo;
    line->SetName("CutLine"_qs);
    line->SetMode(qCBasicHeightMapLimiterGo::Mode_Line);
    line->m_fBandHalfHeight = 5.0f;
    level.AddGameObject(line);
    auto* decal = new qCDecalGo;
    decal->SetName("Mark"_qs);
    decal->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    decal->m_oTexture.Set("Textures"_qs, "Decals\\Mark.png"_qs);
    decal->m_fAspect = 0.5f;
    decal->m_bUseTargetColor = true;
    level.AddGameObject(decal);
}

void WriteLevels(const std::string& dir, const std::string& name, bool cooked)
{
    qCGameLevel level;
    FillLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    ASSERT_TRUE(WriteLevelTextFile(&level, (dir + "/LevelTextFuzz/" + name).c_str(), cooked, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (dir + "/LevelBinaryFuzz/" + name).c_str(), cooked, &identifier, &links));
}

// A map of 8 x 8 heights and a mask, with an effector, a scatter and a tiled
// grass generator.
void FillMap(qCBasicHeightMapGo& map)
{
    map.SetSize(qCVec2(16.0f, 16.0f));
    auto* heights = new qCHmInputLayerHeight;
    heights->SetCounts(8, 8);
    heights->GetHeights().Resize(64);
    for (u32 i = 0; i < 64; ++i)
        heights->GetHeights()[i] = f32(i % 8) * 0.25f;
    map.AddLayer(heights);
    auto* mask = new qCHmInputLayerByteColorChannel;
    mask->SetCounts(8, 8);
    mask->GetBytes().Resize(64);
    for (u32 i = 0; i < 64; ++i)
        mask->GetBytes()[i] = u8(i * 4);
    map.AddLayer(mask);
    auto* effector = new qCHmCharacterInteractionLayerEffector;
    effector->GetLayerSelector().m_uLayerIndex = 1;
    effector->m_bEnabled = true;
    effector->m_iFirstValue = 3;
    effector->m_iSecondValue = 7;
    map.AddEffector(effector);
    auto* scatter = new qCHmGeneratorTileGeom;
    scatter->m_fDensity = 0.5f;
    scatter->GetLayerSelector().m_uLayerIndex = 0;
    scatter->m_oMaskSelector.m_uLayerIndex = 1;
    map.AddGenerator(scatter);
    auto* grass = new qCHeightMapGrassTiledGenerator;
    grass->GetLayerSelector().m_uLayerIndex = 0;
    grass->m_oMaskSelector.m_uLayerIndex = 1;
    grass->m_fGrassHeight = 0.5f;
    map.AddGenerator(grass);
}

// The height-map corpus takes one selector byte: even for binary, odd for text.
void WriteMap(const std::string& path, bool binary)
{
    qCBasicHeightMapGo map;
    FillMap(map);
    std::string bytes(1, binary ? '\0' : '1');
    if (binary)
    {
        qCTVector<u8> buffer;
        ASSERT_TRUE(SaveObjectToBinaryBuffer(&map, buffer));
        bytes.append(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetCount());
    }
    else
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        ASSERT_TRUE(saver.Open(stream) && saver.SerializeRoot(&map, "Object"));
        saver.Close();
        bytes.append(stream.m_sText.GetData(), stream.m_sText.GetLength());
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// The classes with older layouts, each with its newest minor.
struct SOlder
{
    const qIMetaClass* m_pMeta;
    u16 m_uNewest;
    const char* m_pName;
};
std::vector<SOlder> LevelClasses()
{
    return {
        {qCBasicHeightMapLimiterGo::GetStaticMetaClass(), qCBasicHeightMapLimiterGo::kVersionMinor, "Limiter"},
        {qCDecalGo::GetStaticMetaClass(), qCDecalGo::kVersionMinor, "Decal"},
    };
}
std::vector<SOlder> MapClasses()
{
    return {
        {qCHmCharacterInteractionLayerEffector::GetStaticMetaClass(),
         qCHmCharacterInteractionLayerEffector::kVersionMinor, "effector"},
        {qIHmLayerEffector::GetStaticMetaClass(), qIHmLayerEffector::kVersionMinor, "effectorbase"},
        {qCHmGeneratorTileGeom::GetStaticMetaClass(), qCHmGeneratorTileGeom::kVersionMinor, "scatter"},
        {qCHeightMapGrassTiledGenerator::GetStaticMetaClass(), qCHeightMapGrassTiledGenerator::kVersionMinor, "grass"},
    };
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to
// fuzz/corpus: both level corpora get World_Build (current layouts, plain and
// cooked) and World_Build_<class>_1_<minor> for every older minor of the
// limiter and the decal; the height-map corpus gets world_build.ob and .ot and
// world_<class>_1_<minor>.ob for every older minor of the effector and the
// generators.
TEST(WorldBuildSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* env = std::getenv("Q_SEED_DIR");
    ASSERT_NE(env, nullptr);
    const std::string dir(env);
    WriteLevels(dir, "World_Build", false);
    WriteLevels(dir, "World_Build_Cooked", true);
    for (const SOlder& c : LevelClasses())
        for (u16 minor = 0; minor < c.m_uNewest; ++minor)
        {
            const COlderVersion older(c.m_pMeta, minor);
            WriteLevels(dir, std::string("World_Build_") + c.m_pName + "_1_" + std::to_string(minor), false);
        }
    // Cooked out of a scene: the decal has nothing to project on and stores no
    // mesh.
    for (u16 minor = 0; minor < qCDecalGo::kVersionMinor; ++minor)
    {
        const COlderVersion older(qCDecalGo::GetStaticMetaClass(), minor);
        WriteLevels(dir, "World_Build_Cooked_Decal_1_" + std::to_string(minor), true);
    }

    WriteMap(dir + "/HeightMapFuzz/world_build.ob", true);
    WriteMap(dir + "/HeightMapFuzz/world_build.ot", false);
    for (const SOlder& c : MapClasses())
        for (u16 minor = 0; minor < c.m_uNewest; ++minor)
        {
            const COlderVersion older(c.m_pMeta, minor);
            WriteMap(dir + "/HeightMapFuzz/world_" + c.m_pName + "_1_" + std::to_string(minor) + ".ob", true);
        }
}
// Every older layout of each class saves and reads back with all the objects in
// place.
TEST(WorldBuildSeeds, OlderLayoutsReadBackWhole)
{
    EnsureMetaStarted();
    for (const SOlder& c : LevelClasses())
        for (u16 minor = 0; minor <= c.m_uNewest; ++minor)
        {
            SCOPED_TRACE(std::string(c.m_pName) + " 1." + std::to_string(minor));
            const COlderVersion older(c.m_pMeta, minor);
            qCGameLevel level;
            FillLevel(level);
            qCMemoryBinaryStream stream;
            ASSERT_TRUE(WriteLevelBinaryStream(&level, stream, false, nullptr, nullptr));
            qCGameLevel read;
            ASSERT_TRUE(ReadLevelBinaryStream(&read, stream, nullptr, nullptr));
            const auto* line = dynamic_cast<qCBasicHeightMapLimiterGo*>(read.FindGo("CutLine"_qs));
            ASSERT_NE(line, nullptr);
            // The line mode came with 1.2; before it every limiter is a box.
            EXPECT_EQ(line->IsLineMode(), c.m_pMeta != qCBasicHeightMapLimiterGo::GetStaticMetaClass() || minor >= 2);
            const auto* decal = dynamic_cast<qCDecalGo*>(read.FindGo("Mark"_qs));
            ASSERT_NE(decal, nullptr);
            EXPECT_EQ(decal->GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
        }
    for (const SOlder& c : MapClasses())
        for (u16 minor = 0; minor <= c.m_uNewest; ++minor)
        {
            SCOPED_TRACE(std::string(c.m_pName) + " 1." + std::to_string(minor));
            qCTVector<u8> buffer;
            {
                const COlderVersion older(c.m_pMeta, minor);
                qCBasicHeightMapGo map;
                FillMap(map);
                ASSERT_TRUE(SaveObjectToBinaryBuffer(&map, buffer));
            }
            qCBasicHeightMapGo read;
            ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, buffer));
            EXPECT_EQ(read.GetLayerCount(), 2u);
            ASSERT_EQ(read.GetEffectorCount(), 1u);
            const auto* effector = dynamic_cast<qCHmCharacterInteractionLayerEffector*>(read.GetEffector(0));
            ASSERT_NE(effector, nullptr);
            EXPECT_EQ(effector->m_iFirstValue, 3);
            EXPECT_EQ(effector->m_iSecondValue, 7);
            ASSERT_EQ(read.GetGeneratorCount(), 2u);
            EXPECT_NE(dynamic_cast<qCHmGeneratorTileGeom*>(read.GetGenerator(0)), nullptr);
            const auto* grass = dynamic_cast<qCHeightMapGrassTiledGenerator*>(read.GetGenerator(1));
            ASSERT_NE(grass, nullptr);
            EXPECT_EQ(grass->m_fGrassHeight, 0.5f);
        }
}
} // namespace
