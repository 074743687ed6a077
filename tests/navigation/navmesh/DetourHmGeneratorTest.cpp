// The height-map generator: its place in the scene's Detour context, the resolution's minimum rule
// and the gathering of the enabled generators with their flags and steps.
#include "navigation/navmesh/DetourHmGenerator.h"

#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourTileBuild.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DetourHmGenerator, ListedAtTheContextsHeadWhileInTheScene)
{
    EnsureMetaStarted();
    qCGameScene bare;
    qCDetourHmGenerator first, second;
    first.Attach(&bare);
    EXPECT_FALSE(first.IsLinked()) << "no context, no list";
    first.Detach(&bare);

    qCGameScene scene;
    qCDetourSceneContext* context = scene.CreateContext<qCDetourSceneContext>();
    first.Attach(&scene);
    second.Attach(&scene);
    second.Attach(&scene);
    ASSERT_EQ(context->m_lHmGenerators.GetCount(), 2u);
    EXPECT_EQ(context->m_lHmGenerators.GetFirst(), &second);
    EXPECT_EQ(context->m_lHmGenerators.GetLast(), &first);
    const qCDetourHmGenerator copy(second);
    EXPECT_FALSE(copy.IsLinked());
    second.Detach(&scene);
    EXPECT_EQ(context->m_lHmGenerators.GetCount(), 1u);
    EXPECT_FALSE(second.IsLinked());
    first.Detach(&scene);
    EXPECT_TRUE(context->m_lHmGenerators.IsEmpty());
}

TEST(DetourHmGenerator, ResolutionBelowTheMinimumOnEitherAxisBecomesOneByOne)
{
    const struct
    {
        qCUInt2 edited, kept;
    } cases[] = {{{1, 3}, {1, 1}}, {{3, 3}, {3, 3}}, {{0, 5}, {1, 1}}, {{2, 4}, {2, 4}}};
    for (const auto& c : cases)
    {
        qCDetourHmGenerator generator;
        EXPECT_EQ(generator.GetResolution(), qCUInt2(2, 2));
        EXPECT_EQ(generator.m_oFlags.m_u8Flags, 0x3F);
        generator.SetResolution(c.edited);
        EXPECT_EQ(generator.GetResolution(), c.kept) << c.edited.m_uX << "," << c.edited.m_uY;
    }
}

TEST(DetourHmGenerator, EnabledGeneratorsGiveTheirGridUnderTheTileWithTheirFlags)
{
    EnsureMetaStarted();
    std::vector<f32> heights(256 * 256, 1.0f);
    qCGameScene scene;
    qCDetourSceneContext* context = scene.CreateContext<qCDetourSceneContext>();
    qCDetourHmGenerator native, halved, disabled;
    for (qCDetourHmGenerator* g : {&native, &halved, &disabled})
    {
        g->m_oSamples.m_fSizeX = g->m_oSamples.m_fSizeZ = 512.0f;
        g->m_oSamples.m_uColumns = g->m_oSamples.m_uRows = 256;
        g->m_oSamples.m_pHeights = heights.data();
        g->m_oSamples.m_uHeightCount = u32(heights.size());
        g->Attach(&scene);
    }
    native.SetResolution({1, 1}); // (1, 1) is the minimum itself
    native.m_oFlags.Set(0x05);
    halved.m_oFlags.Set(0x02);
    disabled.m_bEnabled = false;

    qCDetourNavMeshByTiles mesh;
    mesh.m_oConfig.SetProbeCellWidth(0.5f);
    mesh.m_oConfig.SetWalkableRadius(0.5f);
    qSDetourTileBuildRequest request;
    request.m_pNavMesh = &mesh;
    request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(32.0f, 2.0f, 32.0f));
    qCDetourTileBuildInput input;
    DetourGather::AddHeightMaps(*context, request, input);
    const auto& sources = input.GetSources();
    ASSERT_EQ(sources.GetCount(), 2u) << "the disabled one adds nothing";
    // From the head: the last attached first.
    EXPECT_EQ(sources[0].m_u8Area, 0x02);
    EXPECT_EQ(sources[0].m_pMesh->GetNbTriangles(), 162u);
    EXPECT_EQ(sources[1].m_u8Area, 0x05);
    EXPECT_EQ(sources[1].m_pMesh->GetNbTriangles(), 648u);
    EXPECT_EQ(sources[1].m_pTransform, nullptr) << "world coordinates";
    for (qCDetourHmGenerator* g : {&native, &halved, &disabled})
        g->Detach(&scene);
}
