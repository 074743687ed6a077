// Grass over a height map: roots where the mask allows, standing on the ground, the tile count,
// the stored versions and the values the grass material is given per frame.
#include "world/HeightMapGrassTiledGenerator.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "render/ShaderParamSet.h"
#include "resources/Library.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "world/BasicHeightMapGo.h"
#include "world/WeatherSceneContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Base fixture with no per-test state: each test builds its own map through MakeGrass and keeps
// the generator pointer that comes back. GrassSceneValuesTest derives from it to add a scene and a
// level.
class HeightMapGrassTest : public ::testing::Test
{
protected:
    // Runs once per suite before its first test, so the meta classes used for cloning and
    // serialising are up. The derived fixture inherits it and gets the call for its own suite too.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// 17 x 17 points over 16 x 16 units rising 0.5 a unit along X; a mask of one value on the left
// half (x below 8) and 0 beyond.
qCHeightMapGrassTiledGenerator* MakeGrass(qCBasicHeightMapGo& map, u8 maskValue)
{
    // The order of the calls below matters: the heights become layer 0 and the mask layer 1, and
    // the tests address them by these indices.
    map.SetSize(qCVec2(16.0f, 16.0f));
    auto* heights = new qCHmInputLayerHeight;
    heights->SetCounts(16, 16);
    heights->GetHeights().Resize(256);
    // i % 16 is the column, so all 16 rows are alike and the height depends on X alone: column 4
    // holds 2.0, column 15 holds 7.5.
    for (u32 i = 0; i < 256; ++i)
        heights->GetHeights()[i] = 0.5f * f32(i % 16);
    map.AddLayer(heights);
    auto* mask = new qCHmInputLayerByteColorChannel;
    mask->SetCounts(16, 16);
    mask->GetBytes().Resize(256);
    for (u32 i = 0; i < 256; ++i)
        mask->GetBytes()[i] = i % 16 < 8 ? maskValue : 0;
    map.AddLayer(mask);
    auto* grass = new qCHeightMapGrassTiledGenerator;
    // Selects the byte layer added second. Index 0 would name the height layer, which yields no
    // roots.
    grass->m_oMaskSelector.m_uLayerIndex = 1;
    grass->m_oGrassSettings.m_fDensity = 4.0f;
    grass->m_oGrassSettings.m_uSeed = 77;
    // Tests that only generate geometry need no material. The scene fixture sets one again after
    // this call.
    grass->m_oMaterial.Release();
    // The map is handed the generator and the caller gets the same raw pointer back; no test
    // deletes it.
    map.AddGenerator(grass);
    return grass;
}

TEST_F(HeightMapGrassTest, RootsStandWhereTheMaskAllows)
{
    qCBasicHeightMapGo map;
    qCHeightMapGrassTiledGenerator* grass = MakeGrass(map, 255);
    // The root is about 0.18, so this also checks that the count does not fall below one tile.
    ASSERT_EQ(grass->GetTilesPerSide(), 1u) << "sqrt(256 * 4 / 32000)";
    grass->Generate(qSHmGenerateFlags{true, false});
    ASSERT_EQ(grass->GetTileCount(), 1u);
    const qSTriangleMesh& roots = grass->GetTile(0).m_oMesh;
    EXPECT_EQ(roots.GetNbTriangles(), 0u) << "points only";
    // 1024 candidates from the seed: z, x, then the keep draw.
    u32 state = 77;
    // The loop replays the generator's random sequence to get an exact count instead of a range.
    // 256 square units at density 4 give the 1024 candidates.
    u32 expected = 0;
    for (u32 i = 0; i < 1024; ++i)
    {
        // The z draw is thrown away because the mask does not vary along Z, but it still has to be
        // taken: without it, x and the keep draw would come from the wrong places in the sequence.
        RandomStep(state);
        const f32 x = RandomUnit(state) * 16.0f;
        const u32 r = RandomStep(state);
        // The mask falls from 253 to 0 between points 7 and 8; a root beyond 8 never stays.
        if (x < 7.0f && r % 255u < 253u)
            ++expected;
    }
    // Only roots left of point 7 are counted, on both sides of the comparison. Between 7 and 8 the
    // mask is interpolated, so the fixed threshold of 253 does not hold there.
    u32 left = 0;
    for (const qSVertex& v : roots.m_vVertices)
    {
        const qCVec3& p = v.m_v3Position;
        EXPECT_LT(p.m_fX, 8.0f);
        left += p.m_fX < 7.0f;
        // The slope gives the expected height directly: a root at x = 4 stands at y = 2.
        EXPECT_NEAR(p.m_fY, 0.5f * p.m_fX, 1e-4f) << "on the ground";
        EXPECT_NEAR(v.m_v2TexCoord.m_fX, p.m_fX / 16.0f, 1e-6f);
        // A rise of 0.5 per unit gives the direction (-0.5, 1, 0), whose length is sqrt(1.25), so
        // the normal is about (-0.447, 0.894, 0).
        EXPECT_NEAR(v.m_v3Normal.m_fX, -0.5f / std::sqrt(1.25f), 1e-3f) << "the slope's normal";
        EXPECT_NEAR(v.m_v3Normal.m_fY, 1.0f / std::sqrt(1.25f), 1e-3f);
    }
    EXPECT_EQ(left, expected);

    // The same settings give the same roots; no mask, no roots.
    qCBasicHeightMapGo again;
    qCHeightMapGrassTiledGenerator* same = MakeGrass(again, 255);
    same->Generate(qSHmGenerateFlags{true, false});
    EXPECT_EQ(same->GetTile(0).m_oMesh.m_vVertices.GetCount(), roots.m_vVertices.GetCount());
    // The fourth root depends on every draw before it, so equal positions here mean that the
    // sequence ran the same way, not just that the totals agree.
    EXPECT_EQ(same->GetTile(0).m_oMesh.m_vVertices[3].m_v3Position, roots.m_vVertices[3].m_v3Position);
    // The same generator is run again on purpose: its tile already holds roots, and the new run
    // has to replace them with an empty mesh.
    same->m_oMaskSelector.m_uLayerIndex = 0;
    same->Generate(qSHmGenerateFlags{true, false});
    EXPECT_EQ(same->GetTile(0).m_oMesh.GetNbVertices(), 0u) << "a height layer is no mask";
}

TEST_F(HeightMapGrassTest, TileCountFollowsTheDensity)
{
    struct SCase
    {
        f32 m_fSize;
        f32 m_fDensity;
        u32 m_uTiles;
    };
    // Tiles per side are sqrt(size * size * density / 32000), rounded down and kept within 1 to
    // 256. For 256 at 16 that is sqrt(32.768), about 5.7, hence 5. Zero density and NaN both end
    // at the lower bound, and the huge case at the upper one.
    const SCase cases[] = {
        {16.0f, 0.0f, 1}, {256.0f, 16.0f, 5}, {256.0f, 0.1f, 1}, {1e6f, 1e6f, 256}, {16.0f, NAN, 1},
    };
    for (const SCase& c : cases)
    {
        qCBasicHeightMapGo map;
        qCHeightMapGrassTiledGenerator* grass = MakeGrass(map, 255);
        // Replaces the 16 x 16 size set by MakeGrass. The tile count is asked for without
        // generating, so it has to follow the current size and density.
        map.SetSize(qCVec2(c.m_fSize, c.m_fSize));
        grass->m_oGrassSettings.m_fDensity = c.m_fDensity;
        EXPECT_EQ(grass->GetTilesPerSide(), c.m_uTiles) << c.m_fSize << " at " << c.m_fDensity;
    }
    // An area asking past the cap is cut, and logged.
    qCBasicHeightMapGo map;
    qCHeightMapGrassTiledGenerator* grass = MakeGrass(map, 255);
    // Over 256 square units this asks for 25.6 million candidates, far beyond the limit of 1000
    // passed below.
    grass->m_oGrassSettings.m_fDensity = 1e5f;
    // Has to exist before the call whose message it is to catch.
    CLogCapture log;
    qSTriangleMesh roots;
    const qCTVector<f32>& heights = static_cast<qCHmInputLayerHeight*>(map.GetLayer(0))->GetHeights();
    grass->m_oGrassSettings.GenerateOnHeightMap(roots, grass->m_oMaskSelector, heights, 16, 16, qCVec2(1.0f, 1.0f),
                                                qCVec2(16.0f, 16.0f), qCVec2(0.0f, 0.0f), 1000);
    EXPECT_TRUE(log.Contains("cut to 1000")) << log.Text();
    // The limit applies to candidates, not to kept roots: the mask rejects a little over half of
    // the 1000, which leaves roughly 460. The lower bound shows that the cut does not empty the
    // field.
    EXPECT_GT(roots.GetNbVertices(), 300u);
    EXPECT_LE(roots.GetNbVertices(), 1000u);
}

// A copy made through the meta class takes the settings and generates on its own map.
TEST_F(HeightMapGrassTest, AMetaCopyGeneratesOnItsOwnMap)
{
    qCBasicHeightMapGo map;
    qCHeightMapGrassTiledGenerator* grass = MakeGrass(map, 255);
    grass->Generate(qSHmGenerateFlags{true, false});
    qIMetaClass* meta = qCHeightMapGrassTiledGenerator::GetStaticMetaClass();
    auto* copy = static_cast<qCHeightMapGrassTiledGenerator*>(meta->CloneInstance(grass));
    ASSERT_NE(copy, nullptr) << "copyable through its meta class";
    EXPECT_EQ(copy->m_oGrassSettings.m_uSeed, 77u);
    EXPECT_EQ(copy->m_oMaskSelector.m_uLayerIndex, 1u);
    qCBasicHeightMapGo other;
    // Called for the size and layers it gives the second map; the generator it returns is not
    // needed. The copy is then added beside it.
    MakeGrass(other, 255);
    other.AddGenerator(copy);
    copy->Generate(qSHmGenerateFlags{true, false});
    // Fatal on a mismatch, because the loop uses one index for the tiles of both generators.
    ASSERT_EQ(copy->GetTileCount(), grass->GetTileCount());
    for (u32 i = 0; i < copy->GetTileCount(); ++i)
    {
        EXPECT_TRUE(copy->GetTile(i).m_bCreated);
        EXPECT_EQ(copy->GetTile(i).m_oMesh.GetNbVertices(), grass->GetTile(i).m_oMesh.GetNbVertices());
    }
}

// The layout of 1.0: no floor parameter names, no colour switch.
class COldGrass : public qCHeightMapGrassTiledGenerator
{
public:
    // Calls the tiled geometry base directly, skipping the grass generator's own Serialize, which
    // would write the current layout. The order of the calls is the stored order, and the chain
    // stops at the first failure.
    bool Serialize(qISerializer& s) override
    {
        // Locals rather than members, so the values checked after loading can only have come
        // through the records.
        f32 height = 2.0f, width = 0.2f, noise = 0.5f;
        u32 quads = 3;
        bool oriented = true;
        return qIHmGeneratorTiledGeometry::Serialize(s) && s.SerializeObject(m_oMaskSelector, nullptr) &&
               s.SerializeObject(m_oGrassSettings, nullptr) && s.SerializeFloat(height, nullptr) &&
               s.SerializeFloat(width, nullptr) && s.SerializeFloat(noise, nullptr) && s.SerializeUInt(quads, nullptr) &&
               s.SerializeBool(oriented, nullptr);
    }
};

TEST_F(HeightMapGrassTest, StoredVersions)
{
    ExpectByteIdenticalRoundTrips<qCHeightMapGrassTiledGenerator>([](qCHeightMapGrassTiledGenerator& g) {
        g.m_oMaskSelector.m_uChannel = 2;
        g.m_oGrassSettings.m_uSeed = 9;
        g.m_sFloorScaleParamName = "u_scale"_qs;
        g.m_sFloorTexParamName = "u_tex"_qs;
        g.m_bUseColor = true;
        g.m_fGrassHeight = 0.7f;
        g.m_uGrassNbQuad = 2;
    });
    COldGrass old;
    old.m_oGrassSettings.m_uSeed = 5;
    old.m_oMaskSelector.m_uChannel = 1;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
    CRecordingLoader loader(records);
    // Versions are given per type, so the grass part can be read as 1.0 while its bases and the
    // settings carry numbers of their own. They have to be set before SerializeRoot reads the
    // records.
    loader.m_FileVersions[qCHeightMapGrassTiledGenerator::kTypeId] = {1, 0};
    loader.m_FileVersions[qIHmGeneratorTiledGeometry::kTypeId] = {1, 7};
    loader.m_FileVersions[qIHmGenerator::kTypeId] = {1, 2};
    loader.m_FileVersions[qCGrassFieldSettings::kTypeId] = {1, 2};
    qCHeightMapGrassTiledGenerator read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_oGrassSettings.m_uSeed, 5u);
    EXPECT_EQ(read.m_oMaskSelector.m_uChannel, 1u);
    EXPECT_EQ(read.m_fGrassHeight, 2.0f);
    EXPECT_EQ(read.m_uGrassNbQuad, 3u);
    EXPECT_TRUE(read.m_bGrassCameraOriented);
    // The 1.0 layout holds neither the colour switch nor the parameter names, so after loading
    // they are off and empty.
    EXPECT_FALSE(read.m_bUseColor);
    EXPECT_TRUE(read.m_sFloorScaleParamName.IsEmpty());
    EXPECT_EQ(std::string(qCHeightMapGrassTiledGenerator::GetStaticMetaClass()->GetLabel().GetData()),
              "Grass tiled generator");
}

// A map with grass in a scene; the grass material is a placeholder copy.
class GrassSceneValuesTest : public HeightMapGrassTest
{
protected:
    // The level is not added to the scene here: each test first changes the generator's settings
    // and then calls AddLevel itself. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        RegisterLibraries();
        ASSERT_TRUE(m_oScene.InstallScenePartitions());
        m_pMap = new qCBasicHeightMapGo;
        m_pGrass = MakeGrass(*m_pMap, 255);
        m_pGrass->m_oMaterial.Set("Materials"_qs, "Grass.mat.ot"_qs);
        m_oLevel.AddGameObject(m_pMap);
    }
    // Members are destroyed in reverse order, so the level goes before the scene. Removing it
    // first keeps the scene from holding a level that no longer exists.
    void TearDown() override { m_oScene.RemoveLevel(&m_oLevel); }
    // Looks the parameter up anew on each call. The result is null when there is no material
    // instance, no parameter of that name, or one of another type than P.
    template <class P>
    P* Param(const char* name)
    {
        qCMaterial* instance = m_pGrass->GetMaterialInstance(0);
        return instance ? dynamic_cast<P*>(instance->m_oParams.FindParam(qCHashId(qCTStringRef<qChar>(name))))
                        : nullptr;
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCBasicHeightMapGo* m_pMap = nullptr;
    qCHeightMapGrassTiledGenerator* m_pGrass = nullptr;
};

TEST_F(GrassSceneValuesTest, WindAndShapeReachTheMaterialEachFrame)
{
    // Set before AddLevel, because the shape values are checked on the material before the first
    // GameUpdate.
    m_pGrass->m_fGrassHeight = 0.8f;
    m_pGrass->m_uGrassNbQuad = 3;
    m_pGrass->m_sFloorScaleParamName = "u_notThere"_qs;
    m_pGrass->m_bUseColor = true;
    m_oScene.AddLevel(&m_oLevel, true);
    ASSERT_NE(m_pGrass->GetMaterialInstance(0), nullptr);
    // Tiles of points are shown when they hold roots, and upload an index list to draw from.
    ASSERT_EQ(m_pGrass->GetTileCount(), 1u);
    const qSHmGeometryTile& tile = m_pGrass->GetTile(0);
    ASSERT_GT(tile.m_oMesh.GetNbVertices(), 0u);
    EXPECT_TRUE(tile.m_bVisible);
    ASSERT_TRUE(tile.m_pMeshBuffer);
    EXPECT_NE(tile.m_pMeshBuffer->m_uChannelMask & MeshChannel_Triangles, 0u);
    // The mesh draws with the very instance that receives the parameters, so values written there
    // reach the tile.
    EXPECT_EQ(tile.m_pMesh->m_pMaterial.Get(), m_pGrass->GetMaterialInstance(0));
    ASSERT_NE(Param<qCFloatShaderParam>("_grassHeight"), nullptr);
    EXPECT_EQ(Param<qCFloatShaderParam>("_grassHeight")->GetValue(), 0.8f);
    EXPECT_EQ(Param<qCIntShaderParam>("_grassNbQuad")->GetValue(), 3);
    EXPECT_TRUE(Param<qCBoolShaderParam>("_hmUseColor")->GetValue());
    EXPECT_EQ(Param<qCVec2ShaderParam>("_hmFloorScale")->GetValue(), qCVec2(1.0f, 1.0f)) << "absent: (1, 1)";
    for (const char* name : {"_hmPos", "_hmSizeRatio", "_hmFloorTex", "_grassWidthRatio", "_grassHeightNoiseRatio",
                             "_grassCameraOriented", "_windDirection", "_collisionMap", "_topViewProjMat", "_viewProj",
                             "_CamPos"})
        EXPECT_NE(m_pGrass->GetMaterialInstance(0)->m_oParams.FindParam(qCHashId(qCTStringRef<qChar>(name))), nullptr)
            << name;

    // No weather context: the default wind.
    qSTime time;
    m_pGrass->GameUpdate(time);
    // The default speed of 2.5 is passed on multiplied by two pi, while force 1 and frequency 5
    // arrive as they are.
    EXPECT_EQ(Param<qCVec3ShaderParam>("_windSpeedForceFreq")->GetValue(),
              qCVec3(2.5f * qCGrassShading::kTwoPi, 1.0f, 5.0f));
    EXPECT_EQ(Param<qCVec3ShaderParam>("_windDirection")->GetValue(), qCVec3(0.0f, 0.0f, 0.0f));

    // The scene's wind while its settings are active; switched off, the sway stops and the
    // direction stays.
    qCWeatherSceneContext* weather = m_oScene.CreateContext<qCWeatherSceneContext>();
    qSWeatherWind wind;
    // Has length 5, so the normalised direction is (0.6, 0, 0.8).
    wind.m_v3WindDirection = qCVec3(3.0f, 0.0f, 4.0f);
    wind.m_fWindSpeed = 1.0f;
    wind.m_fWindForce = 50.0f;
    wind.m_fWindFrequency = 2.0f;
    weather->Push(wind, true);
    m_pGrass->GameUpdate(time);
    const qCVec3 direction = Param<qCVec3ShaderParam>("_windDirection")->GetValue();
    EXPECT_NEAR(direction.m_fX, 0.6f, 1e-6f);
    EXPECT_NEAR(direction.m_fZ, 0.8f, 1e-6f);
    // Speed 1 becomes two pi, force 50 becomes 0.5, a hundredth, and the frequency stays 2.
    EXPECT_EQ(Param<qCVec3ShaderParam>("_windSpeedForceFreq")->GetValue(),
              qCVec3(qCGrassShading::kTwoPi, 0.5f, 2.0f));
    // The direction is changed along with switching off: were the inactive wind still read, X
    // would become 0 instead of staying at 0.6.
    wind.m_v3WindDirection = qCVec3(0.0f, 0.0f, 1.0f);
    weather->Push(wind, false);
    m_pGrass->GameUpdate(time);
    EXPECT_EQ(Param<qCVec3ShaderParam>("_windSpeedForceFreq")->GetValue(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(Param<qCVec3ShaderParam>("_windDirection")->GetValue().m_fX, 0.6f, 1e-6f);
}
} // namespace

namespace
{
// The named floor parameters come from the height map's material instance, not from its shared
// material: without an instance the scale is (1, 1) and the texture is cleared.
TEST_F(GrassSceneValuesTest, FloorParametersComeFromTheMapsMaterialInstance)
{
    const u32 flags = 1;
    qCMaterialPtr shared;
    qCMaterialPtr instance;
    qCTexturePtr floor;
    GetMaterialLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, shared);
    GetMaterialLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, instance);
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, floor);
    ASSERT_TRUE(shared && instance && floor);
    // The shared material gets 0.25 and the instance later 0.5, so the scale that arrives tells
    // which source was read, with (1, 1) meaning neither.
    shared->m_oParams.AddVec2Param(qCHashId("u_floorscale"_qs))->SetValue(qCVec2(0.25f, 0.25f));
    shared->m_oParams.AddTextureParam(qCHashId("u_floortex"_qs))->SetValue(floor);
    m_pMap->GetMaterial().GetPointer() = shared;
    m_pGrass->m_sFloorScaleParamName = "u_floorscale"_qs;
    m_pGrass->m_sFloorTexParamName = "u_floortex"_qs;
    m_pGrass->m_bUseColor = true;
    m_oScene.AddLevel(&m_oLevel, true);
    ASSERT_NE(Param<qCVec2ShaderParam>("_hmFloorScale"), nullptr);
    EXPECT_EQ(Param<qCVec2ShaderParam>("_hmFloorScale")->GetValue(), qCVec2(1.0f, 1.0f)) << "no instance";
    EXPECT_FALSE(Param<qCTextureShaderParam>("_hmFloorTex")->GetValue());

    instance->m_oParams.AddVec2Param(qCHashId("u_floorscale"_qs))->SetValue(qCVec2(0.5f, 0.5f));
    instance->m_oParams.AddTextureParam(qCHashId("u_floortex"_qs))->SetValue(floor);
    m_pMap->SetMaterialInstance(instance.Get());
    // Applies the parameters directly, so the newly set instance is picked up without a frame
    // update.
    m_pGrass->ApplyMaterialParameters(*m_pGrass->GetMaterialInstance(0));
    EXPECT_EQ(Param<qCVec2ShaderParam>("_hmFloorScale")->GetValue(), qCVec2(0.5f, 0.5f));
    EXPECT_EQ(Param<qCTextureShaderParam>("_hmFloorTex")->GetValue().Get(), floor.Get());
}
} // namespace
