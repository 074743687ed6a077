// The height-map generator: its place in the scene's Detour context while its height map is in the
// scene, the resolution's minimum rule, its stored versions, and the gathering of the enabled
// generators from their map's grid (or selected height layer) with their flags and steps.
#include "navigation/navmesh/DetourHmGenerator.h"

#include "OlderMinor.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "world/BasicHeightMapGo.h"

#include <gtest/gtest.h>

#include <string>

namespace DetourHmGeneratorTest
{
// A flat map of columns x rows heights of 1 over size x size from the origin.
qCBasicHeightMapGo* MakeFlatMap(qCGameLevel& level, u32 columns, u32 rows, f32 size)
{
    auto* map = new qCBasicHeightMapGo();
    map->SetName("Terrain"_qs);
    map->SetSize(qCVec2(size, size));
    map->SetCounts(columns, rows);
    // One height per column and row, so the size must follow the counts set above. The spacing is
    // size over count: 512 over 256 columns gives 2.
    map->GetOwnHeights().Resize(columns * rows);
    for (f32& h : map->GetOwnHeights())
        h = 1.0f;
    level.AddGameObject(map);
    return map;
}

// The request keeps a pointer to the caller's mesh, so that mesh has to outlive it. The function
// also changes the mesh's configuration, which the margin depends on.
qSDetourTileBuildRequest TileAtOrigin(qCDetourNavMeshByTiles& mesh)
{
    // c + r = 1: a margin of 3 around units 0..32.
    mesh.m_oConfig.SetProbeCellWidth(0.5f);
    mesh.m_oConfig.SetWalkableRadius(0.5f);
    qSDetourTileBuildRequest request;
    request.m_pNavMesh = &mesh;
    request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(32.0f, 2.0f, 32.0f));
    return request;
}

TEST(DetourHmGenerator, ListedAtTheContextsHeadWhileItsMapIsInTheScene)
{
    EnsureMetaStarted();
    {
        qCGameScene bare;
        qCGameLevel level;
        auto* generator = new qCDetourHmGenerator();
        // The generator is given to the map before the level enters the scene, so joining a list
        // could only happen on entry.
        MakeFlatMap(level, 4, 4, 8.0f)->AddGenerator(generator);
        bare.AddLevel(&level, true);
        EXPECT_FALSE(generator->IsLinked()) << "no context, no list";
        bare.RemoveLevel(&level);
    }
    qCGameScene scene;
    qCDetourSceneContext* context = scene.CreateContext<qCDetourSceneContext>();
    qCGameLevel level;
    auto* first = new qCDetourHmGenerator();
    auto* second = new qCDetourHmGenerator();
    qCBasicHeightMapGo* map = MakeFlatMap(level, 4, 4, 8.0f);
    map->AddGenerator(first);
    map->AddGenerator(second);
    scene.AddLevel(&level, true);
    ASSERT_EQ(context->m_lHmGenerators.GetCount(), 2u);
    // Each generator enters at the front, so the list runs in the reverse of the order in which
    // they were added to the map. The gathering test below relies on this.
    EXPECT_EQ(context->m_lHmGenerators.GetFirst(), second) << "each at the head";
    EXPECT_EQ(context->m_lHmGenerators.GetLast(), first);
    // Attaching a generator that is already in the list must not link it again, or the list would
    // hold it twice.
    second->Attach(&scene);
    EXPECT_EQ(context->m_lHmGenerators.GetCount(), 2u) << "once in the list";

    second->m_oFlags.Set(0x05);
    second->SetResolution({3, 4});
    second->SetEnabled(false);
    second->SetName("Nav"_qs);
    // A copy takes the settings but neither the list link nor the map, so it stands alone until it
    // is added to a map itself.
    const qCDetourHmGenerator copy(*second);
    EXPECT_FALSE(copy.IsLinked());
    EXPECT_EQ(copy.GetHeightMap(), nullptr);
    EXPECT_EQ(copy.m_oFlags.m_u8Flags, 0x05);
    EXPECT_EQ(copy.GetResolution(), qCUInt2(3, 4));
    EXPECT_FALSE(copy.IsEnabled());

    // Leaving the scene has to unlink both generators, since the context stays alive and would
    // otherwise still list them.
    scene.RemoveLevel(&level);
    EXPECT_TRUE(context->m_lHmGenerators.IsEmpty());
    EXPECT_FALSE(first->IsLinked());
}

TEST(DetourHmGenerator, ResolutionBelowTheMinimumOnEitherAxisBecomesOneByOne)
{
    EnsureMetaStarted();
    const struct
    {
        // An axis below 2 sets both axes to 1, even when the other is large enough: (1, 3) and (0,
        // 5) both become (1, 1). From 2 upwards the pair is kept as given, equal or not.
        qCUInt2 edited, kept;
    } cases[] = {{{1, 3}, {1, 1}}, {{3, 3}, {3, 3}}, {{0, 5}, {1, 1}}, {{2, 4}, {2, 4}}};
    const qIMetaClass* meta = qCDetourHmGenerator::GetStaticMetaClass();
    const qIMetaAttribute* field = nullptr;
    // The field is looked up by name among the class's attributes; the check after the loop stops
    // the test if none matches.
    for (const qIMetaAttribute* attribute : meta->GetAttributes())
        if (attribute->GetName() == "m_u2Resolution"_qs)
            field = attribute;
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->GetLabel() == "Resolution step"_qs);
    EXPECT_EQ(std::string(field->GetDescription().CStr()),
              "The higher resolution step , the faster the navmesh generation\n"
              "1 : native resolution of the heights layer\n"
              "2 : half of the native resolution of the heights layer\n"
              "...")
        << "its help text";
    EXPECT_TRUE(field->GetSubGroup().IsEmpty());
    for (const auto& c : cases)
    {
        qCDetourHmGenerator generator;
        EXPECT_EQ(generator.GetResolution(), qCUInt2(2, 2));
        EXPECT_EQ(generator.m_oFlags.m_u8Flags, 0x3F);
        generator.SetResolution(c.edited);
        EXPECT_EQ(generator.GetResolution(), c.kept) << c.edited.m_uX << "," << c.edited.m_uY;
        // The editor's constrained write follows the same rule.
        qCDetourHmGenerator edited;
        qCVariant value;
        value.Assign(c.edited);
        // The write succeeds even when the value is corrected, so a caller has to read the field
        // back to learn what was kept.
        ASSERT_TRUE(field->SetValueConstrained(&edited, value));
        EXPECT_EQ(edited.GetResolution(), c.kept) << "edited " << c.edited.m_uX << "," << c.edited.m_uY;
    }
}

TEST(DetourHmGenerator, StoredVersionsKeepOrReplaceFlagsAndResolution)
{
    EnsureMetaStarted();
    // Each minor adds to what is stored: 0 has neither flags nor resolution, 1 adds the flags and
    // 2 the resolution. What is missing reads as the value of a new generator, 0x3F or (2, 2).
    const struct
    {
        u16 minor;
        u8 flags;
        qCUInt2 resolution;
    } cases[] = {{0, 0x3F, {2, 2}}, {1, 0x09, {2, 2}}, {2, 0x09, {5, 3}}};
    for (const auto& c : cases)
    {
        qCDetourHmGenerator written;
        // The written values differ from those of a new generator, so a value that was read can be
        // told from one that was left alone.
        written.m_oFlags.Set(0x09);
        written.SetResolution({5, 3});
        written.SetEnabled(false);
        std::string text, binary;
        {
            // Covers both saves and ends before the loads, which therefore read the old forms as
            // the current version does.
            const COlderMinor<qCDetourHmGenerator> older(c.minor);
            text = SaveAsText(written);
            binary = SaveAsBinary(written);
        }
        qCDetourHmGenerator fromText, fromBinary;
        ASSERT_TRUE(LoadFromText(fromText, text)) << text;
        ASSERT_TRUE(LoadFromBinary(fromBinary, binary)) << "minor " << c.minor;
        for (const qCDetourHmGenerator* read : {&fromText, &fromBinary})
        {
            EXPECT_EQ(read->m_oFlags.m_u8Flags, c.flags) << "minor " << c.minor;
            EXPECT_EQ(read->GetResolution(), c.resolution) << "minor " << c.minor;
            EXPECT_FALSE(read->IsEnabled());
        }
    }
    ExpectByteIdenticalRoundTrips<qCDetourHmGenerator>([](qCDetourHmGenerator& g) {
        g.m_oFlags.Set(0x21);
        g.SetResolution({4, 4});
    });
}

TEST(DetourHmGenerator, EnabledGeneratorsGiveTheirMapsGridUnderTheTileWithTheirFlags)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCDetourSceneContext* context = scene.CreateContext<qCDetourSceneContext>();
    qCGameLevel level;
    // 256 heights over 512 units put the columns 2 apart; the triangle counts below follow from
    // that.
    qCBasicHeightMapGo* map = MakeFlatMap(level, 256, 256, 512.0f);
    auto* native = new qCDetourHmGenerator();
    auto* halved = new qCDetourHmGenerator();
    auto* disabled = new qCDetourHmGenerator();
    for (qCDetourHmGenerator* g : {native, halved, disabled})
        map->AddGenerator(g);
    native->SetResolution({1, 1}); // (1, 1) is the minimum itself
    native->m_oFlags.Set(0x05);
    // This one keeps the resolution (2, 2) of a new generator and so takes every second height, 4
    // units apart.
    halved->m_oFlags.Set(0x02);
    disabled->SetEnabled(false);
    scene.AddLevel(&level, true);

    qCDetourNavMeshByTiles mesh;
    const qSDetourTileBuildRequest request = TileAtOrigin(mesh);
    qCDetourTileBuildInput input;
    DetourGather::AddHeightMaps(*context, request, input);
    const auto& sources = input.GetSources();
    ASSERT_EQ(sources.GetCount(), 2u) << "the disabled one adds nothing";
    // From the head: the last entered first.
    EXPECT_EQ(sources[0].m_u8Area, 0x02);
    // The map starts at 0, so only the far margin adds ground: 32 + 3 = 35 units. At a spacing of
    // 4 that is 8.75, rounded up to 9 quads a side, and 9 x 9 x 2 = 162 triangles.
    EXPECT_EQ(sources[0].m_pMesh->GetNbTriangles(), 162u) << "9 x 9 quads";
    EXPECT_EQ(sources[1].m_u8Area, 0x05);
    // At a spacing of 2, 35 units give 17.5, rounded up to 18 quads a side: 18 x 18 x 2 = 648
    // triangles and 19 x 19 = 361 vertices.
    EXPECT_EQ(sources[1].m_pMesh->GetNbTriangles(), 648u) << "18 x 18 quads";
    EXPECT_EQ(sources[1].m_pMesh->GetNbVertices(), 361u);
    EXPECT_EQ(sources[1].m_pTransform, nullptr) << "world coordinates";
    EXPECT_EQ(sources[1].m_pMesh->m_vVertices[0].m_v3Position, qCVec3(0.0f, 1.0f, 0.0f)) << "the map's heights";

    // A map moved away beyond the margin gives nothing.
    scene.RemoveLevel(&level);
    // The map now spans -515.5 to -3.5 on X, while the tile with its margin starts at -3, so it
    // misses by half a unit.
    map->SetPosition(qCVec3(-515.5f, 0.0f, 0.0f));
    scene.AddLevel(&level, true);
    qCDetourTileBuildInput away;
    DetourGather::AddHeightMaps(*context, request, away);
    EXPECT_EQ(away.GetSources().GetCount(), 0u);
    scene.RemoveLevel(&level);
}

TEST(DetourHmGenerator, ASelectedHeightLayerGivesItsOwnGrid)
{
    EnsureMetaStarted();
    qCGameLevel level;
    qCBasicHeightMapGo* map = MakeFlatMap(level, 256, 256, 512.0f);
    // Half as many heights over the same 512 units, so 4 apart. The height 7 against the map's own
    // 1 shows which grid was read.
    auto* layer = new qCHmInputLayerHeight();
    layer->SetCounts(128, 128);
    layer->GetHeights().Resize(128 * 128);
    for (f32& h : layer->GetHeights())
        h = 7.0f;
    map->AddLayer(layer);
    auto* generator = new qCDetourHmGenerator();
    // Index 0 picks the layer just added, so Gather reads that layer's grid in place of the map's
    // own heights.
    generator->GetLayerSelector().m_uLayerIndex = 0;
    map->AddGenerator(generator);
    // With a step of 1 the count of 162 below can only come from the layer's coarser grid, not
    // from skipping heights of the map.
    generator->SetResolution({1, 1});
    ASSERT_EQ(generator->GetSelectedHeightLayer(), layer);

    qCDetourNavMeshByTiles mesh;
    qCDetourTileBuildInput input;
    // Called directly on the generator: its map is enough, and neither a scene nor a context is
    // needed.
    generator->Gather(TileAtOrigin(mesh), input);
    ASSERT_EQ(input.GetSources().GetCount(), 1u);
    // Spacing 4: columns 0..9 (ceil(35 / 4)), 9 x 9 quads at the layer's heights.
    EXPECT_EQ(input.GetSources()[0].m_pMesh->GetNbTriangles(), 162u);
    // Vertex 1 is the next one along X: one spacing of 4 from the origin, at the layer's height.
    EXPECT_EQ(input.GetSources()[0].m_pMesh->m_vVertices[1].m_v3Position, qCVec3(4.0f, 7.0f, 0.0f));

    qCDetourHmGenerator loose;
    qCDetourTileBuildInput none;
    loose.Gather(TileAtOrigin(mesh), none);
    EXPECT_EQ(none.GetSources().GetCount(), 0u) << "no map, nothing";
}
} // namespace DetourHmGeneratorTest
