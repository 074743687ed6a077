// Writes the level text and binary seeds of every stored version of the path-finding classes that
// levels hold: an A* graph object with its generated grid (nodes and links as object references)
// and one with a stored link to a node no graph lists, the request test object and the flags
// tester, both linked to a tiled-mesh object (Q_SEED_DIR: the fuzz corpus folder).
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourFlagsFindTestGo.h"
#include "navigation/navmesh/DetourRequestTestGo.h"
#include "navigation/pathfinding/PathFindingAstarGraph.h"
#include "navigation/pathfinding/PfAstarGraphGo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace NavigationSeeds
{
void AddSeedObjects(qCGameLevel& level);
} // namespace NavigationSeeds

namespace PathFindingSeeds
{
void AddSeedObjects(qCGameLevel& level)
{
    NavigationSeeds::AddSeedObjects(level);
    auto* graph = new qCPfAstarGraphGO();
    graph->SetName("Graph"_qs);
    graph->m_uGridSize = 3;
    graph->m_fGridSpace = 1.5f;
    graph->m_bCrosses = true;
    graph->_UiSetCreateGraph(true);
    graph->GetGraph().SetColour(qCColor(0.5f, 1.0f, 0.25f, 1.0f));
    graph->GetGraph().GetNodes()[0]->SetConnectionRadius(2.0f);
    level.AddGameObject(graph);
    // A node of a graph that its level no longer holds: the stored link to it is dropped at load.
    auto* broken = new qCPfAstarGraphGO();
    broken->SetName("BrokenGraph"_qs);
    broken->m_uGridSize = 2;
    broken->_UiSetCreateGraph(true);
    static qCPathFindingAstarNode s_Stray(qCVec3(9.0f, 0.0f, 9.0f));
    broken->GetGraph().GetNodes()[0]->AddNeighbour(&s_Stray);
    level.AddGameObject(broken);

    auto* request = new qCDetourRequestTestGo();
    request->SetName("RequestTest"_qs);
    request->m_pMeshGo.SetPath("level:Mesh"_qs);
    request->SetStartPosition(qCVec3(1.0f, 0.0f, 1.0f));
    request->SetEndPosition(qCVec3(6.0f, 0.0f, 6.0f));
    request->m_bDrawStatusTexts = true;
    request->m_bResample = true;
    request->m_oExcludeFlags.Set(0x04);
    request->m_afAreaCosts[2] = 4.0f;
    request->SetStartHalfExtents(qCVec3(0.5f, 2.0f, 0.5f));
    level.AddGameObject(request);

    auto* flags = new qCDetourFlagsFindTestGo();
    flags->SetName("FlagsTester"_qs);
    flags->m_pMeshGo.SetPath("level:Mesh"_qs);
    flags->SetPosition(qCVec3(2.0f, 0.0f, 2.0f));
    flags->m_u8Flags = 0x03;
    flags->m_v3HalfExtent = qCVec3(2.5f, 1.0f, 2.5f);
    flags->m_bWDrawPolyWireframe = false;
    level.AddGameObject(flags);
}

TEST(PathFindingSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    WriteEveryMinorSeeds(dir, "PathFinding",
                         {
                             {qCPfAstarGraphGO::GetStaticMetaClass(), "AstarGraphGo"},
                             {qCGoCptPfAstarGraph::GetStaticMetaClass(), "AstarGraphCpt"},
                             {qCPathFindingAstarGraph::GetStaticMetaClass(), "AstarGraph"},
                             {qCPathFindingAstarNode::GetStaticMetaClass(), "AstarNode"},
                             {qCDetourRequestTestGo::GetStaticMetaClass(), "RequestTestGo"},
                             {qCDetourFlagsFindTestGo::GetStaticMetaClass(), "FlagsFindTestGo"},
                         },
                         &AddSeedObjects);
}

// The written level reads back with every object, the graphs' nodes their own and the stray link
// gone.
TEST(PathFindingSeeds, TheSeedLevelReadsBack)
{
    EnsureMetaStarted();
    qCGameLevel level;
    AddSeedObjects(level);
    const std::string path = testing::TempDir() + "PathFindingSeedLevel";
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    ASSERT_TRUE(WriteLevelBinaryFile(&level, path.c_str(), false, &identifier, &links));
    qCGameLevel read;
    ASSERT_TRUE(ReadLevelBinaryFile(&read, path.c_str(), nullptr, nullptr));
    auto* graph = read.FindGo<qCPfAstarGraphGO>("Graph"_qs);
    auto* broken = read.FindGo<qCPfAstarGraphGO>("BrokenGraph"_qs);
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(graph->GetGraph().GetNodeCount(), 9u);
    EXPECT_EQ(graph->GetGraph().GetColour(), qCColor(0.5f, 1.0f, 0.25f, 1.0f));
    ASSERT_EQ(broken->GetGraph().GetNodeCount(), 4u);
    // Two grid links remain on the first node; the stray one is gone.
    EXPECT_EQ(broken->GetGraph().GetNodes()[0]->GetNeighbours().GetCount(), 2u);
    EXPECT_NE(read.FindGo("RequestTest"_qs), nullptr);
    EXPECT_NE(read.FindGo("FlagsTester"_qs), nullptr);
}
} // namespace PathFindingSeeds
